// Generated from engine/bridge/contract/versions.json by `npm run contract`: edit that file, not this one.
// `versions.*`: the version history of the scripts. Lists never carry contents; a restore answers the text the editor
// is to load. Every change of a script's list is also pushed as the event "versions.changed".
import { defineMethod, param } from './method';

/** A version as lists show it: every stored field but the content. */
export interface VersionSummary {
  id: string;
  scriptId: string;
  versionNumber: number;
  title: string;
  cursorPosition?: string;
  createdAt: number;
  createdBy: string;
  isAutoSave: boolean;
  /** Named by the writer (or kept for them): never thinned. Absent on versions stored before the mark. */
  isNamed?: boolean;
  isCompressed?: boolean;
  originalSize?: number;
  compressedSize?: number;
  sceneCount?: number;
  characterCount?: number;
  wordCount?: number;
  syncStatus?: string;
  localModifiedAt?: number;
  remoteModifiedAt?: number;
  /** The server's version of the copy last pulled or pushed (the engine's own bookkeeping). */
  _serverUpdatedAt?: string;
}

/** The data of "versions.changed": the script's whole list, newest first. */
export interface VersionsChanged {
  scriptId: string;
  versions: VersionSummary[];
}

export interface RestoredVersion {
  version: VersionSummary;
  /** The restored document text, for the editor to load. */
  content: string;
  cursorPosition: string | null;
  /** The version that keeps the text as it was before, or null when the script had no text. */
  backup: VersionSummary | null;
}

export const versionsMethods = {
  /** The script's versions, newest first. */
  list: defineMethod<{ scriptId: string }, VersionSummary[]>(
    'versions.list',
    [param('scriptId', 'string')],
    'VersionSummary[]',
  ),
  /**
   * Activation: automatic versioning leaves the script followed so far (keeping an "Auto-save" when it changed enough)
   * and follows this one; answers its list.
   */
  track: defineMethod<{ scriptId: string; userId?: string | null }, VersionSummary[]>(
    'versions.track',
    [param('scriptId', 'string'), param('userId', 'string', { optional: true, nullable: true })],
    'VersionSummary[]',
  ),
  /** A version of the stored text; a blank title gives "Version {n}". Hand over waiting edits first. */
  createSnapshot: defineMethod<{ scriptId: string; title?: string | null; userId?: string | null }, VersionSummary>(
    'versions.createSnapshot',
    [param('scriptId', 'string'), param('title', 'string', { optional: true, nullable: true }), param('userId', 'string', { optional: true, nullable: true })],
    'VersionSummary',
  ),
  /** Keeps the stored text as a backup version, then replaces it with the version's. Hand over waiting edits first. */
  restore: defineMethod<{ scriptId: string; versionId: string; userId?: string | null }, RestoredVersion>(
    'versions.restore',
    [param('scriptId', 'string'), param('versionId', 'string'), param('userId', 'string', { optional: true, nullable: true })],
    'RestoredVersion',
  ),
  /** False when there is no such version. */
  rename: defineMethod<{ id: string; title: string }, boolean>(
    'versions.rename',
    [param('id', 'string'), param('title', 'string')],
    'boolean',
  ),
  delete: defineMethod<{ id: string }, boolean>('versions.delete', [param('id', 'string')], 'boolean'),
};
