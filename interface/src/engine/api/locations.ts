// `locations.*`: a script's stored locations, written by the save road only.
import { defineMethod, param } from './method';
import type { NamedRecord } from './types';

export const locationsMethods = {
  load: defineMethod<{ scriptId: string }, NamedRecord[]>('locations.load', [param('scriptId', 'string')]),
};
