// Sending the open script out as PDF, Fountain or Final Draft. The stored document trails the editor by the save
// pause, so the editor's waiting edit is handed over first: an export made right after typing has the last words.
// In the desktop window the writer picks the file in the window's save dialog and the engine writes it (the web
// view's own downloads refuse to overwrite and land silently elsewhere); success is said only once the file is on
// disk. A page in a browser receives the file and offers it as a download.
import type { EngineApi, ExportFormat, PdfExportResult, TextExportResult } from '../../engine/api';
import { t } from '../../i18n';
import { flushOpenEditors } from '../../stores/editorFlush';
import { useScriptStore } from '../../stores/ScriptStore';
import { offerDownload } from '../backup/backupActions';

export type ExportOutcome =
  | { kind: 'saved'; path: string }
  | { kind: 'downloaded'; fileName: string }
  | { kind: 'cancelled' }
  | { kind: 'failed'; error: string };

export interface ExportDeps {
  api: EngineApi;
  desktop: boolean;
  download?: (content: string | Uint8Array<ArrayBuffer>, fileName: string) => void;
}

function bytesOf(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function failure(format: ExportFormat, error: string | undefined): ExportOutcome {
  const fallback = format === 'pdf' ? 'scriptToolbar.export.pdfFailed' : 'scriptToolbar.export.failed';
  return { kind: 'failed', error: error !== undefined && error !== '' ? error : t(fallback) };
}

/** The notes' texts by the marks in the document, for the Fountain writer. */
function noteTexts(): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const note of useScriptStore.getState().notes) texts[note.inlineMarkId] = note.content;
  return texts;
}

export async function exportScript(format: ExportFormat, deps: ExportDeps): Promise<ExportOutcome> {
  flushOpenEditors();
  const { activeScript, editorContent, titlePage } = useScriptStore.getState();
  if (activeScript === null || editorContent === null || editorContent === '') {
    return { kind: 'failed', error: t('scriptToolbar.export.noContent') };
  }
  const interchange = deps.api.interchange;
  const params = { document: editorContent, title: activeScript.title, titlePage };
  let target: { target?: 'path' | 'downloads'; path?: string } = {};
  if (deps.desktop) {
    const choice = await interchange.chooseSavePath({ title: activeScript.title, format });
    if (choice.available && choice.path === null) return { kind: 'cancelled' };
    target = choice.available && choice.path !== null ? { target: 'path', path: choice.path } : { target: 'downloads' };
  }
  let result: TextExportResult | PdfExportResult;
  if (format === 'pdf') result = await interchange.exportPdf({ ...params, ...target });
  else if (format === 'fountain') result = await interchange.exportFountain({ ...params, ...target, notes: noteTexts() });
  else result = await interchange.exportFdx({ ...params, ...target });
  if (!result.success) return failure(format, result.error);
  if (result.saved === true) return { kind: 'saved', path: result.path };
  const download = deps.download ?? offerDownload;
  download('data' in result ? bytesOf(result.data) : result.content, result.fileName);
  return { kind: 'downloaded', fileName: result.fileName };
}
