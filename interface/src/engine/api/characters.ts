// Generated from engine/bridge/contract/characters.json by `npm run contract`: edit that file, not this one.
// `characters.*`: a script's stored characters, written by the save road only.
import { defineMethod, param } from './method';
import type { NamedRecord } from './types';

export const charactersMethods = {
  load: defineMethod<{ scriptId: string }, NamedRecord[]>(
    'characters.load',
    [param('scriptId', 'string')],
    'NamedRecord[]',
  ),
};
