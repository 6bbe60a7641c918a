// Generated from engine/bridge/contract/records.json by `npm run contract`: edit that file, not this one.
// `store.*`, `records.*` and `kv.*`: the local database itself, generic record access by collection name, and the
// key-value settings. The record services (projects, scripts, ...) are the usual road; these are for the rest.
import { defineMethod, param, type NoParams } from './method';

/** The collections the interface may address by name (the replication engine's own are refused). */
export type CollectionName = 'projects' | 'scripts' | 'script_versions' | 'script_metadata' | 'scenes' | 'outlines' | 'characters' | 'locations' | 'props' | 'notes' | 'user_preferences';

export type StoredRecord = { id: string } & Record<string, unknown>;

export const storeMethods = {
  /** Opens the database (a failure is the answer; the next call retries) and names its file. */
  open: defineMethod<NoParams, { file: string }>('store.open', [], '{ file: string }'),
};

export const recordsMethods = {
  /** Insert-or-merge of one record; answers the merged record. */
  save: defineMethod<{ collection: CollectionName; fields: StoredRecord }, StoredRecord>(
    'records.save',
    [param('collection', 'string'), param('fields', 'object')],
    'StoredRecord',
  ),
  /** True when a record was removed, false when there was none. */
  remove: defineMethod<{ collection: CollectionName; id: string }, boolean>(
    'records.remove',
    [param('collection', 'string'), param('id', 'string')],
    'boolean',
  ),
  get: defineMethod<{ collection: CollectionName; id: string }, StoredRecord | null>(
    'records.get',
    [param('collection', 'string'), param('id', 'string')],
    'StoredRecord | null',
  ),
};

export const kvMethods = {
  get: defineMethod<{ key: string }, string | null>('kv.get', [param('key', 'string')], 'string | null'),
  set: defineMethod<{ key: string; value: string }, true>(
    'kv.set',
    [param('key', 'string'), param('value', 'string')],
    'true',
  ),
  remove: defineMethod<{ key: string }, true>('kv.remove', [param('key', 'string')], 'true'),
};
