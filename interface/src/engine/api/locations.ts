// Generated from engine/bridge/contract/locations.json by `npm run contract`: edit that file, not this one.
// `locations.*`: a script's stored locations, written by the save road only.
import { defineMethod, param } from './method';
import type { NamedRecord } from './types';

export const locationsMethods = {
  load: defineMethod<{ scriptId: string }, NamedRecord[]>(
    'locations.load',
    [param('scriptId', 'string')],
    'NamedRecord[]',
  ),
};
