// Bringing a Fountain or Final Draft file into the open script. The import belongs to the script that was open when
// the writer confirmed: if another script is opened while the file is read, nothing is written anywhere. Before the
// text is replaced, the current one is kept as a version; the replacement itself is one step of the editor's undo.
// What the file carried beside its text follows it: its title block fills the title page, its notes become the
// script's notes on the paragraphs that hold their marks.
import type { EngineApi, ImportedNote, ImportResult } from '../../engine/api';
import type { TitlePage } from '../../document/titlePage';
import { TITLE_PAGE_FIELDS } from '../../document/titlePage';
import { activeEditor } from '../../editor/activeEditor';
import { importScriptContent } from '../../editor/loading/importScriptContent';
import { t } from '../../i18n';
import { flushOpenEditors } from '../../stores/editorFlush';
import { generateId } from '../../stores/generateId';
import { useScriptStore } from '../../stores/ScriptStore';
import { editTitlePageField } from '../../stores/titlePageSaving';
import { useUserStore } from '../../stores/UserStore';
import { createSnapshot } from '../../stores/versionService';
import { oversizeError, readImportText, type ImportKind } from './scriptFiles';

export type ImportOutcome = { success: true } | { success: false; error: string };

function failed(error: string | undefined): ImportOutcome {
  return { success: false, error: error !== undefined && error !== '' ? error : t('scriptToolbar.import.error') };
}

function stillOpen(scriptId: string): boolean {
  return useScriptStore.getState().activeScriptId === scriptId;
}

function fillTitlePage(page: TitlePage): void {
  for (const field of TITLE_PAGE_FIELDS) editTitlePageField(field, page[field] ?? '');
}

async function keepNotes(api: EngineApi, scriptId: string, notes: readonly ImportedNote[]): Promise<void> {
  if (notes.length === 0) return;
  const user = useUserStore.getState().currentUser;
  const now = Date.now();
  for (const note of notes) {
    await api.notes.save({
      fields: {
        id: generateId('note'),
        scriptId,
        content: note.content,
        color: note.color,
        inlineMarkId: note.inlineMarkId,
        createdBy: user?.id ?? '',
        createdByName: user?.name ?? '',
        createdAt: now,
        updatedAt: now,
      },
    });
  }
  const saved = await api.notes.load({ scriptId });
  if (stillOpen(scriptId)) useScriptStore.getState().setNotes(saved);
}

async function read(api: EngineApi, kind: ImportKind, file: File): Promise<ImportResult> {
  const tooLarge = oversizeError(kind, file.size);
  if (tooLarge !== null) return { success: false, error: tooLarge };
  const read = await readImportText(file);
  if ('error' in read) return { success: false, error: read.error };
  const params = { text: read.text, fileName: file.name };
  return kind === 'fountain' ? api.interchange.importFountain(params) : api.interchange.importFdx(params);
}

/** Reads the file and, if the script chosen is still open, replaces its text with it. */
export async function importIntoScript(api: EngineApi, kind: ImportKind, file: File, scriptId: string): Promise<ImportOutcome> {
  const result = await read(api, kind, file);
  if (!result.success) {
    console.error('[ScriptImport] Error importing script:', result.error);
    return failed(result.error);
  }
  for (const warning of result.warnings) console.info('[ScriptImport]', warning);
  if (!stillOpen(scriptId)) return failed(t('scriptToolbar.import.scriptChanged'));
  // The text about to be replaced is kept first (with the words typed a moment ago); without that version nothing
  // is replaced.
  flushOpenEditors();
  const kept = await createSnapshot({ title: t('scriptToolbar.import.versionTitle') });
  if (kept === 'failed' || kept === 'noScript') return failed(undefined);
  const editor = activeEditor();
  if (!stillOpen(scriptId) || editor === null) return failed(t('scriptToolbar.import.scriptChanged'));
  if (!importScriptContent(editor, result.content).success) return failed(undefined);
  if (result.titlePage !== undefined) fillTitlePage(result.titlePage);
  await keepNotes(api, scriptId, result.notes ?? []);
  console.info('[ScriptImport] Successfully imported script');
  return { success: true };
}
