// Generated from engine/bridge/contract/outlines.json by `npm run contract`: edit that file, not this one.
// `outlines.*`: a script's stored outline headings (written by the save road; the writer changes their colour).
import { defineMethod, param } from './method';
import type { OutlineRecord } from './types';

export const outlinesMethods = {
  load: defineMethod<{ scriptId: string }, OutlineRecord[]>(
    'outlines.load',
    [param('scriptId', 'string')],
    'OutlineRecord[]',
  ),
  updateColor: defineMethod<{ id: string; color: string }, boolean>(
    'outlines.updateColor',
    [param('id', 'string'), param('color', 'string')],
    'boolean',
  ),
};
