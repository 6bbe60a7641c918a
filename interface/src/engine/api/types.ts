// Generated from engine/bridge/contract/types.json by `npm run contract`: edit that file, not this one.
// The shapes of the records and derived lists the engine hands out, shared by the api areas. Records carry the fields
// of their collection; fields the engine may add later are allowed through the index signature of `Fields`.
import type { TitlePage } from '../../document/titlePage';

/** Fields every replicated record carries; the engine sets them on every write, whatever the caller passes. */
export interface SyncedRecord {
  id: string;
  syncStatus: 'pending' | 'synced' | 'conflict' | 'error';
  localModifiedAt: number;
  remoteModifiedAt?: number;
  /** The server's version of the copy last pulled or pushed (the engine's own bookkeeping). */
  _serverUpdatedAt?: string;
}

/** What a caller hands to a save: the record's own fields; the engine merges them into the stored record. */
export type Fields<T> = Partial<Omit<T, keyof SyncedRecord>> & { id: string };

export interface ProjectRecord extends SyncedRecord {
  name: string;
  isPrivate: boolean;
  userId: string;
  deletedAt?: number;
}

/** A script record. `content` is the plain document text when the engine hands it out (never the stored form). */
export interface ScriptRecord extends SyncedRecord {
  title: string;
  projectId: string;
  content?: string;
  isCompressed?: boolean;
  originalSize?: number;
  compressedSize?: number;
  cursorPosition?: string;
  deletedAt?: number;
  isFavorite?: boolean;
}

/** The title page record of one script: id "metadata-" + script id. */
export interface ScriptMetadataRecord extends SyncedRecord, TitlePage {
  scriptId: string;
}

export type ColorName = 'neutral' | 'red' | 'orange' | 'amber' | 'yellow' | 'lime' | 'green' | 'emerald' | 'teal' | 'cyan' | 'sky' | 'blue' | 'indigo' | 'violet' | 'purple' | 'pink' | 'rose';

export interface SceneRecord extends SyncedRecord {
  number: number;
  title: string;
  excerpt?: string;
  characterIds?: string[];
  color?: string;
  documentOrder: number;
  scriptId: string;
}

export interface OutlineRecord extends SyncedRecord {
  level: 1 | 2 | 3;
  title: string;
  documentOrder: number;
  color?: string;
  scriptId: string;
}

/** A character, location or prop record. */
export interface NamedRecord extends SyncedRecord {
  name: string;
  description?: string;
  color: string;
  scriptId: string;
}

export interface NoteRecord extends SyncedRecord {
  scriptId: string;
  sceneId?: string;
  content: string;
  color: string;
  inlineMarkId: string;
  createdBy: string;
  createdByName: string;
  createdByAvatar?: string;
  createdAt: number;
  updatedAt: number;
  isResolved?: boolean;
}

export interface UserPreferencesRecord extends SyncedRecord {
  userId: string;
  openProjectIds?: string[];
  openScriptIds?: string[];
  openSceneIds?: string[];
  openCharacterIds?: string[];
  openLocationIds?: string[];
  openPropIds?: string[];
  privateSectionOpen?: boolean;
  publicSectionOpen?: boolean;
  showMainSidebar?: boolean;
  showSceneSidebar?: boolean;
  mainSidebarWidth?: number;
  sceneSidebarWidth?: number;
  activeScriptId?: string;
  focusModeEnabled?: boolean;
  paginationEnabled?: boolean;
  commentingModeEnabled?: boolean;
  showSceneNotes?: boolean;
  showOutlinesInSidebar?: boolean;
  scrollSyncEnabled?: boolean;
  outlineVisible?: boolean;
  lockScriptToolbar?: boolean;
  editorFontSize?: number;
  /** The customised shortcuts as JSON text. */
  keyboardShortcuts?: string;
  /** JSON text: { privateProjects: string[], publicProjects: string[], scripts: { [projectId]: string[] } }. */
  uiOrder?: string;
  [field: string]: unknown;
}

/** A character, location or prop of a calculation. `description` is present when the writer gave one. */
export interface NamedEntity {
  id: string;
  name: string;
  color: string;
  description?: string;
}

export interface SceneEntity {
  id: string;
  number: number;
  title: string;
  excerpt?: string;
  /** Who speaks in the scene, in order of first appearance. */
  characters: NamedEntity[];
  documentOrder: number;
  /** The writer's colour, kept across edits by the scene's id. */
  color?: string;
}

export interface OutlineEntity {
  id: string;
  level: 1 | 2 | 3;
  title: string;
  documentOrder: number;
  color?: string;
}

export interface EntityLists {
  scenes: SceneEntity[];
  outlines: OutlineEntity[];
  characters: NamedEntity[];
  locations: NamedEntity[];
  props: NamedEntity[];
}

export type { TitlePage };
