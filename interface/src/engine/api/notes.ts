// Generated from engine/bridge/contract/notes.json by `npm run contract`: edit that file, not this one.
// `notes.*`: inline comments. The save road moves a note to another scene when its marked text moves.
import { defineMethod, param } from './method';
import type { ScriptSaved, SupersededSave } from './scripts';
import type { Fields, NoteRecord } from './types';

export const notesMethods = {
  save: defineMethod<{ fields: Fields<NoteRecord> }, NoteRecord>(
    'notes.save',
    [param('fields', 'object')],
    'NoteRecord',
  ),
  /** Unresolved notes, newest first. */
  load: defineMethod<{ scriptId: string }, NoteRecord[]>('notes.load', [param('scriptId', 'string')], 'NoteRecord[]'),
  updateContent: defineMethod<{ id: string; content: string }, boolean>(
    'notes.updateContent',
    [param('id', 'string'), param('content', 'string')],
    'boolean',
  ),
  updateColor: defineMethod<{ id: string; color: string }, boolean>(
    'notes.updateColor',
    [param('id', 'string'), param('color', 'string')],
    'boolean',
  ),
  delete: defineMethod<{ id: string }, boolean>('notes.delete', [param('id', 'string')], 'boolean'),
  /**
   * A note and its marks as one step: the text with the note's comment runs saved like an edit, and in the same
   * transaction the note put (merged over the stored record) or removed. Nothing is stored when it fails.
   */
  saveWithContent: defineMethod<{ scriptId: string; content: string; note?: Fields<NoteRecord>; removeNoteId?: string }, ScriptSaved | SupersededSave>(
    'notes.saveWithContent',
    [param('scriptId', 'string'), param('content', 'string'), param('note', 'object', { optional: true, nullable: true }), param('removeNoteId', 'string', { optional: true })],
    'ScriptSaved | SupersededSave',
  ),
};
