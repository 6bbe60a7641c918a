// Generated from engine/bridge/contract/backup.json by `npm run contract`: edit that file, not this one.
// `backup.*`: the statistics of the store, the last backup time and the reminder, the export of all local data to one
// backup file and its import by merge or by replace.
import { defineMethod, param, type NoParams } from './method';

/** Counts of the records in the store (also the `metadata` of a backup file). */
export interface BackupStatistics {
  totalProjects: number;
  totalScripts: number;
  totalScenes: number;
  totalCharacters: number;
  totalLocations: number;
  totalProps: number;
  totalNotes: number;
  totalVersions: number;
  totalScriptMetadata: number;
}

export interface BackupStatus {
  /** Milliseconds since the epoch of the last successful export, or null before the first. */
  lastBackupAt: number | null;
  /** No backup yet, or the last one is at least REMINDER_DAYS whole days old. */
  reminderDue: boolean;
}

/**
 * - "downloads": the engine writes the file into the writer's Downloads folder (desktop shell); - "folder": into
 * `folder`, a folder the writer chose; - "content": the file's text comes back in `content`, for a page that offers it
 * as a download. A file is never written over an existing one: a taken name gets a number.
 */
export type BackupExportTarget = 'downloads' | 'folder' | 'content';

export interface BackupExportParams {
  target: BackupExportTarget;
  folder?: string | null;
}

/**
 * `path`: where the file was written (targets "downloads" and "folder"); `content`: the file's text (target
 * "content"); `compressionRatio`: the compressed size divided by the document's size.
 */
export type BackupExportResult = { success: true; filename: string; path?: string; content?: string; metadata: BackupStatistics; compressionRatio: number } | { success: false; error: string };

export type BackupImportMode = 'merge' | 'replace';

export interface BackupImportParams {
  /** The file's text. */
  content: string;
  fileName: string;
  mode: BackupImportMode;
  /** The current writer, who receives the imported projects and versions. */
  userId: string;
}

export interface BackupImportCounts {
  projects: number;
  scripts: number;
  scenes: number;
  characters: number;
  locations: number;
  props: number;
  notes: number;
  versions: number;
}

export type BackupImportResult = { success: true; imported: BackupImportCounts & { userPreferences: number }; skipped: BackupImportCounts } | { success: false; error: string };

export const backupMethods = {
  statistics: defineMethod<NoParams, BackupStatistics>('backup.statistics', [], 'BackupStatistics'),
  status: defineMethod<NoParams, BackupStatus>('backup.status', [], 'BackupStatus'),
  export: defineMethod<BackupExportParams, BackupExportResult>(
    'backup.export',
    [param('target', 'string'), param('folder', 'string', { optional: true, nullable: true })],
    'BackupExportResult',
  ),
  import: defineMethod<BackupImportParams, BackupImportResult>(
    'backup.import',
    [param('content', 'string'), param('fileName', 'string'), param('mode', 'string'), param('userId', 'string')],
    'BackupImportResult',
  ),
};
