// What the Backup tab's buttons do, apart from the screen: export (the engine writes the file into Downloads inside
// the desktop shell; a page in a browser receives the file's text and offers it as a download), the checks on a
// chosen file, and the import with its toasts. Each returns whether it succeeded, so the tab can refresh itself.
import { CONFIG } from '../../config/configuration';
import type { BackupImportMode, EngineApi } from '../../engine/api';
import { toast, toastText } from '../../components/toast';

export type BackupApi = EngineApi['backup'];

/** Offers text (or bytes) as a file download in the page. */
export function offerDownload(content: string | Uint8Array<ArrayBuffer>, fileName: string, target: Document = document): void {
  const url = URL.createObjectURL(new Blob([content], { type: 'application/octet-stream' }));
  const link = target.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  target.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken the data by the next turn of the loop.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

function errorDescription(error: string | undefined): { value: string } | 'backup.unknownError' {
  return error !== undefined && error !== '' ? { value: error } : 'backup.unknownError';
}

export async function exportBackup(
  api: BackupApi,
  desktop: boolean,
  download: (content: string, fileName: string) => void = offerDownload,
): Promise<boolean> {
  try {
    const result = await api.export({ target: desktop ? 'downloads' : 'content' });
    if (!result.success) {
      toast.error('backup.backupExportFailed', { description: errorDescription(result.error) });
      return false;
    }
    if (!desktop && result.content !== undefined) download(result.content, result.filename);
    const counts = [
      'backup.savedToDownloads',
      result.metadata.totalProjects,
      'backup.projects',
      result.metadata.totalScripts,
      'backup.scripts',
    ] as const;
    const description = desktop
      ? toastText([...counts, 'backup.toDownloadsFolderAs', { value: result.filename }])
      : toastText(counts);
    toast.success('backup.backupExported', { description: { value: description } });
    return true;
  } catch (error) {
    console.error('[Backup] Export failed:', error);
    toast.error('backup.backupExportFailed', { description: 'backup.unexpectedError' });
    return false;
  }
}

/** A chosen file is taken only by its name's extension; anything else is refused before it is read. */
export function acceptBackupFile(file: File): boolean {
  if (file.name.toLowerCase().endsWith(CONFIG.FILE_EXTENSION)) return true;
  toast.error('backup.invalidFileType', { description: 'backup.pleaseSelectFile' });
  return false;
}

export async function importBackup(
  api: BackupApi,
  file: File,
  mode: BackupImportMode,
  userId: string,
  reload: () => void = () => window.location.reload(),
): Promise<boolean> {
  try {
    // The size is known before reading: a file above the cap is never read into memory.
    if (file.size > CONFIG.BACKUP_MAX_FILE_BYTES) {
      const error = `The backup file is too large (${file.size} bytes; at most ${CONFIG.BACKUP_MAX_FILE_BYTES} bytes)`;
      toast.error('backup.importFailed', { description: { value: error } });
      return false;
    }
    const content = await file.text();
    const result = await api.import({ content, fileName: file.name, mode, userId });
    if (!result.success) {
      toast.error('backup.importFailed', { description: errorDescription(result.error) });
      return false;
    }
    const description = toastText([
      'backup.imported',
      result.imported.projects,
      'backup.projects',
      result.imported.scripts,
      'backup.scripts',
    ]);
    toast.success('backup.backupImported', { description: { value: description } });
    toast.info('backup.reloadRecommended', {
      description: 'backup.reloadPageSeeChanges',
      action: { label: 'backup.reload', onClick: reload },
    });
    return true;
  } catch (error) {
    console.error('[Backup] Import failed:', error);
    toast.error('backup.importFailed', { description: 'backup.unexpectedError' });
    return false;
  }
}
