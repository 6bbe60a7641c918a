// Generated from engine/bridge/contract/scriptMetadata.json by `npm run contract`: edit that file, not this one.
// `scriptMetadata.*`: the title page record of a script, read and written as a whole record. Opening a script
// (scripts.load) already hands out its title page; scripts.saveTitlePage is the usual write.
import { defineMethod, param } from './method';
import type { Fields, ScriptMetadataRecord } from './types';

export const scriptMetadataMethods = {
  save: defineMethod<{ fields: Fields<ScriptMetadataRecord> }, ScriptMetadataRecord>(
    'scriptMetadata.save',
    [param('fields', 'object')],
    'ScriptMetadataRecord',
  ),
  load: defineMethod<{ scriptId: string }, ScriptMetadataRecord | null>(
    'scriptMetadata.load',
    [param('scriptId', 'string')],
    'ScriptMetadataRecord | null',
  ),
};
