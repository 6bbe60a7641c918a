// `outlines.*`: a script's stored outline headings (written by the save road; the writer changes their colour).
import { defineMethod, param } from './method';
import type { OutlineRecord } from './types';

export const outlinesMethods = {
  load: defineMethod<{ scriptId: string }, OutlineRecord[]>('outlines.load', [param('scriptId', 'string')]),
  updateColor: defineMethod<{ id: string; color: string }, boolean>('outlines.updateColor', [
    param('id', 'string'),
    param('color', 'string'),
  ]),
};
