// Generated from engine/bridge/contract/scenes.json by `npm run contract`: edit that file, not this one.
// `scenes.*`: a script's stored scenes. They are written by the save road; the writer changes only their colour and,
// through the scene sidebar, their order.
import { defineMethod, param } from './method';
import type { ScriptSaved, SupersededSave } from './scripts';
import type { SceneRecord } from './types';

/** A scene as a reorder hands it in (the fields the scene record keeps). */
export interface ReorderedScene {
  id: string;
  number: number;
  title: string;
  excerpt?: string;
  color?: string;
  documentOrder: number;
  characterIds: string[];
}

/** An outline's place after a reorder. */
export interface ReorderedOutline {
  id: string;
  documentOrder: number;
}

/** A reorder stored as it was asked: the moved text with the scene records in their new order. */
export interface ReorderStored {
  scriptId: string;
  savedAt: number;
  scenes: SceneRecord[];
}

/**
 * The answer of a reorder: stored as asked, or (for a script whose text could not be taken as it stood: replaced by a
 * pull, deleted elsewhere) the answer of an ordinary content save of the moved text.
 */
export type ReorderSaved = ReorderStored | ScriptSaved | SupersededSave;

export const scenesMethods = {
  load: defineMethod<{ scriptId: string }, SceneRecord[]>(
    'scenes.load',
    [param('scriptId', 'string')],
    'SceneRecord[]',
  ),
  /** An empty colour removes it. False when there is no such scene. */
  updateColor: defineMethod<{ id: string; color: string }, boolean>(
    'scenes.updateColor',
    [param('id', 'string'), param('color', 'string')],
    'boolean',
  ),
  /**
   * Stores a scene reorder as one step: the moved text, the scenes in their new order and the outlines' new places,
   * without recomputing the derived records. Nothing is stored when it fails.
   */
  saveReordered: defineMethod<{ scriptId: string; content: string; scenes: ReorderedScene[]; outlines: ReorderedOutline[] }, ReorderSaved>(
    'scenes.saveReordered',
    [param('scriptId', 'string'), param('content', 'string'), param('scenes', 'array'), param('outlines', 'array')],
    'ReorderSaved',
  ),
};
