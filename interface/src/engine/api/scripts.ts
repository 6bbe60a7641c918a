// Generated from engine/bridge/contract/scripts.json by `npm run contract`: edit that file, not this one.
// `scripts.*`: script records, activation (`load`) and the save road (`saveContent`, `saveCursor`, `saveTitlePage`).
// Content is always the plain document text here; the engine encodes and decodes it.
import { defineMethod, param, type NoParams } from './method';
import type { EntityLists, Fields, NamedRecord, NoteRecord, OutlineEntity, SceneRecord, ScriptMetadataRecord, ScriptRecord, TitlePage } from './types';

/** A scene as activation builds it: its stored record with `characters` looked up from its `characterIds`. */
export interface LoadedScene extends SceneRecord {
  characterIds: string[];
  characters: NamedRecord[];
}

/**
 * Everything activating a script needs, read in one pass. When the stored document cannot be decoded or read,
 * `documentStatus` is "unreadable", `content` is empty and `documentError` says why: open such a script read-only,
 * never as an empty editor whose next save would overwrite the stored document.
 */
export interface LoadedScript {
  /** The script record without its content. */
  script: Omit<ScriptRecord, 'content'>;
  content: string;
  documentStatus: 'ok' | 'unreadable';
  documentError?: string;
  cursorPosition: string | null;
  /** The title page record's fields, or the default title page with the script's own title. */
  titlePage: TitlePage;
  hasTitlePageRecord: boolean;
  scenes: LoadedScene[];
  outlines: OutlineEntity[];
  characters: NamedRecord[];
  locations: NamedRecord[];
  props: NamedRecord[];
  /** Unresolved notes, newest first. */
  notes: NoteRecord[];
}

/** The answer of a content save, also sent as the event "scripts.saved". */
export interface ScriptSaved {
  scriptId: string;
  /** The script record's localModifiedAt after the save (milliseconds). */
  savedAt: number;
  /** The derived lists now stored for the script (writers' colours and descriptions kept by id). */
  entities: EntityLists;
  /** Notes whose scene changed with this save. */
  reassignedNotes: Array<{ id: string; sceneId: string }>;
  /** Present when the script had been deleted on another device meanwhile: where the text was kept. */
  recovered?: RecoveredScript;
}

/**
 * Text saved into a script another device deleted meanwhile: the script came out of the trash with it
 * (`restoredFromTrash`, same id), or the text went into a copy beside the deleted script (`scriptId` is the copy's).
 */
export interface RecoveredScript {
  scriptId: string;
  fromScriptId: string;
  title: string;
  projectId: string;
  restoredFromTrash: boolean;
}

/**
 * A save built on text that a pull from the cloud replaced after the editor read the script: its text is kept as a
 * "Conflict copy" version and the stored text stays as pulled; the editor reads the script again.
 */
export interface SupersededSave {
  scriptId: string;
  superseded: true;
  versionId: string;
}

/** The fields of the stored text, which only the save road writes. */
export type ScriptEncodingField = 'content' | 'isCompressed' | 'originalSize' | 'compressedSize';

export interface RestoreOutcome {
  success: boolean;
  restoredProjectId?: string;
  recreatedProjectId?: string;
}

export const scriptsMethods = {
  /** Activation's read; null when there is no such script outside the trash. */
  load: defineMethod<{ id: string }, LoadedScript | null>(
    'scripts.load',
    [param('id', 'string')],
    'LoadedScript | null',
  ),
  /**
   * The save road: stores the content, recomputes and stores the derived records and reassigns notes in one
   * transaction; saves of one script run one at a time. Rejects (and keeps the old content and records) on failure.
   */
  saveContent: defineMethod<{ scriptId: string; content: string }, ScriptSaved | SupersededSave>(
    'scripts.saveContent',
    [param('scriptId', 'string'), param('content', 'string')],
    'ScriptSaved | SupersededSave',
  ),
  /** Stores the selection (cursor JSON text) on the script record. */
  saveCursor: defineMethod<{ scriptId: string; cursorPosition: string }, { scriptId: string; savedAt: number }>(
    'scripts.saveCursor',
    [param('scriptId', 'string'), param('cursorPosition', 'string')],
    '{ scriptId: string; savedAt: number }',
  ),
  /** Writes the whole title page record ("metadata-" + script id); answers the stored record. */
  saveTitlePage: defineMethod<{ scriptId: string; titlePage: TitlePage }, ScriptMetadataRecord>(
    'scripts.saveTitlePage',
    [param('scriptId', 'string'), param('titlePage', 'object')],
    'ScriptMetadataRecord',
  ),
  /**
   * Creates, renames or moves a script (title, projectId, isFavorite...); answers the record without content. A
   * script's text is refused here: it goes through saveContent, which stores its derived records with it.
   */
  save: defineMethod<{ fields: Fields<Omit<ScriptRecord, ScriptEncodingField>> }, Omit<ScriptRecord, 'content'>>(
    'scripts.save',
    [param('fields', 'object')],
    "Omit<ScriptRecord, 'content'>",
  ),
  /** The project's scripts outside the trash, without content. */
  list: defineMethod<{ projectId: string }, Array<Omit<ScriptRecord, 'content'>>>(
    'scripts.list',
    [param('projectId', 'string')],
    "Array<Omit<ScriptRecord, 'content'>>",
  ),
  /** The project's scripts, trashed ones included, without content. */
  listAll: defineMethod<{ projectId: string }, Array<Omit<ScriptRecord, 'content'>>>(
    'scripts.listAll',
    [param('projectId', 'string')],
    "Array<Omit<ScriptRecord, 'content'>>",
  ),
  toggleFavorite: defineMethod<{ id: string; isFavorite: boolean }, boolean>(
    'scripts.toggleFavorite',
    [param('id', 'string'), param('isFavorite', 'boolean')],
    'boolean',
  ),
  trash: defineMethod<{ id: string }, boolean>('scripts.trash', [param('id', 'string')], 'boolean'),
  loadTrashed: defineMethod<NoParams, Array<Omit<ScriptRecord, 'content'>>>(
    'scripts.loadTrashed',
    [],
    "Array<Omit<ScriptRecord, 'content'>>",
  ),
  /** A trashed script with its decoded content, for the preview. */
  loadTrashedScript: defineMethod<{ id: string }, ScriptRecord | null>(
    'scripts.loadTrashedScript',
    [param('id', 'string')],
    'ScriptRecord | null',
  ),
  restore: defineMethod<{ id: string }, RestoreOutcome>('scripts.restore', [param('id', 'string')], 'RestoreOutcome'),
  deleteForever: defineMethod<{ id: string }, boolean>('scripts.deleteForever', [param('id', 'string')], 'boolean'),
};
