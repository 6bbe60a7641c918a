// Generated from engine/bridge/contract/props.json by `npm run contract`: edit that file, not this one.
// `props.*`: a script's stored props, written by the save road only.
import { defineMethod, param } from './method';
import type { NamedRecord } from './types';

export const propsMethods = {
  load: defineMethod<{ scriptId: string }, NamedRecord[]>('props.load', [param('scriptId', 'string')], 'NamedRecord[]'),
};
