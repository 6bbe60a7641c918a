// Generated from engine/bridge/contract/notes.json by `npm run contract`: edit that file, not this one.
// `notes.*`: inline comments. The save road moves a note to another scene when its marked text moves.
import { defineMethod, param } from './method';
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
};
