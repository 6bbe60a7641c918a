// Generated from engine/bridge/contract/scenes.json by `npm run contract`: edit that file, not this one.
// `scenes.*`: a script's stored scenes. They are written by the save road; the writer changes only their colour and,
// through the scene sidebar, their order.
import { defineMethod, param } from './method';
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
  /** Stores the scenes of a reorder in the scene sidebar, in one transaction. */
  saveReordered: defineMethod<{ scriptId: string; scenes: ReorderedScene[] }, SceneRecord[]>(
    'scenes.saveReordered',
    [param('scriptId', 'string'), param('scenes', 'array')],
    'SceneRecord[]',
  ),
};
