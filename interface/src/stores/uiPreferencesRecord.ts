// The interface preferences as they are stored: one record per user ("prefs-" + user id) in the engine's
// user_preferences collection. This file is the one mapping between that record and the UIStore's fields.
import { CONFIG } from '../config/configuration';

export const SIDEBAR_DEFAULT_WIDTHS = { main: 13, scene: 20 } as const;

/** The UIStore fields that the preferences record keeps (the rest of the store lives only for the session). */
export interface SavedUIFields {
  showMainSidebar: boolean;
  showSceneSidebar: boolean;
  mainSidebarWidth: number;
  sceneSidebarWidth: number;
  scrollSyncEnabled: boolean;
  showSceneNotes: boolean;
  showOutlinesInSidebar: boolean;
  focusModeEnabled: boolean;
  paginationEnabled: boolean;
  commentingModeEnabled: boolean;
  outlineVisible: boolean;
  editorFontSize: number;
  lockScriptToolbar: boolean;
  openProjects: string[];
  openScripts: string[];
  openScenes: string[];
  openCharacters: string[];
  openLocations: string[];
  openProps: string[];
  privateOpen: boolean;
  publicOpen: boolean;
  uiOrder: string | null;
  lastActiveScriptId: string | null;
}

export const SAVED_UI_DEFAULTS: SavedUIFields = {
  showMainSidebar: true,
  showSceneSidebar: true,
  mainSidebarWidth: SIDEBAR_DEFAULT_WIDTHS.main,
  sceneSidebarWidth: SIDEBAR_DEFAULT_WIDTHS.scene,
  scrollSyncEnabled: true,
  showSceneNotes: true,
  showOutlinesInSidebar: true,
  focusModeEnabled: false,
  paginationEnabled: false,
  commentingModeEnabled: false,
  outlineVisible: true,
  editorFontSize: CONFIG.DEFAULT_FONT_SIZE,
  lockScriptToolbar: true,
  openProjects: [],
  openScripts: [],
  openScenes: [],
  openCharacters: [],
  openLocations: [],
  openProps: [],
  privateOpen: true,
  publicOpen: true,
  uiOrder: null,
  lastActiveScriptId: null,
};

export type SavedUIField = keyof SavedUIFields;

/** Store field -> record field, where they differ. */
const RECORD_NAMES: Partial<Record<SavedUIField, string>> = {
  openProjects: 'openProjectIds',
  openScripts: 'openScriptIds',
  openScenes: 'openSceneIds',
  openCharacters: 'openCharacterIds',
  openLocations: 'openLocationIds',
  openProps: 'openPropIds',
  privateOpen: 'privateSectionOpen',
  publicOpen: 'publicSectionOpen',
  lastActiveScriptId: 'activeScriptId',
};

export const SAVED_UI_FIELDS = Object.keys(SAVED_UI_DEFAULTS) as SavedUIField[];

export function recordFieldName(field: SavedUIField): string {
  return RECORD_NAMES[field] ?? field;
}

export function preferencesRecordId(userId: string): string {
  return `prefs-${userId}`;
}

type StoredRecord = Record<string, unknown>;

function readValue(field: SavedUIField, stored: unknown): SavedUIFields[SavedUIField] {
  const fallback = SAVED_UI_DEFAULTS[field];
  if (Array.isArray(fallback)) {
    return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === 'string') : [];
  }
  if (typeof fallback === 'boolean') return typeof stored === 'boolean' ? stored : fallback;
  if (typeof fallback === 'number') {
    // A stored 0 (an old or broken record) reads as the default, as a missing value does.
    return typeof stored === 'number' && Number.isFinite(stored) && stored > 0 ? stored : fallback;
  }
  return typeof stored === 'string' && stored !== '' ? stored : null;
}

/** Every saved field from a stored record; a missing or unusable value takes its default. */
export function fieldsFromRecord(record: StoredRecord): SavedUIFields {
  const fields = { ...SAVED_UI_DEFAULTS } as Record<SavedUIField, unknown>;
  for (const field of SAVED_UI_FIELDS) fields[field] = readValue(field, record[recordFieldName(field)]);
  return fields as unknown as SavedUIFields;
}

export interface RecordExtras {
  userId: string;
  activeScriptId: string | null;
  keyboardShortcuts: string | null;
  now: number;
}

/** The record written for a user: the saved fields, the owner, the active script and the custom shortcuts. */
export function recordFromFields(fields: SavedUIFields, extras: RecordExtras): StoredRecord {
  const record: StoredRecord = { id: preferencesRecordId(extras.userId), userId: extras.userId };
  for (const field of SAVED_UI_FIELDS) {
    if (field === 'lastActiveScriptId' || field === 'uiOrder') continue;
    record[recordFieldName(field)] = fields[field];
  }
  if (fields.uiOrder !== null) record.uiOrder = fields.uiOrder;
  // The engine merges a saved record into the stored one field by field and refuses nulls, so "no script" is
  // written as an empty text (read back as none) rather than left out, which would keep the old id.
  record.activeScriptId = extras.activeScriptId ?? '';
  if (extras.keyboardShortcuts !== null) record.keyboardShortcuts = extras.keyboardShortcuts;
  record.localModifiedAt = extras.now;
  record.syncStatus = 'pending';
  return record;
}
