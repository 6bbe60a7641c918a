// The active script's state for the whole interface: which script is open, its stored document and caret, its derived
// records (scenes, outlines, characters, locations, props), versions, comments and title page, and how its saving
// stands. Every change is named after the action that makes it. The store only holds state: activation and the save
// road live in stores/scriptActivation.ts and stores/scriptSaving.ts.
import { create } from 'zustand';
import { CONFIG } from '../config/configuration';
import type { NoteRecord, VersionSummary } from '../engine/api';
import { defaultTitlePage, type TitlePage, type TitlePageField } from '../document/titlePage';
import { createActionLog, labelledSetter } from './actionLabels';
import type { DerivedEntities, EntityEntry, OutlineEntry, SceneEntry, ScriptEntry } from './projectTreeTypes';

export interface RecordWithId {
  id: string;
  [field: string]: unknown;
}

/**
 * A requested move of a scene (positions among the scenes, from 0). `onSettled` hears whether the move was applied
 * and stored, so the list that showed it early can go back when it was not.
 */
export interface SceneReorderRequest {
  fromIndex: number;
  toIndex: number;
  onSettled?: (applied: boolean) => void;
}

export interface FloatingCommentInput {
  isOpen: boolean;
  position: { x: number; y: number } | null;
  editingNoteId: string | null;
  selectedText?: string;
  targetNodeKey?: string;
  color: string;
}

/**
 * Where the active script's edits (text and title page) stand on their way to the store: nothing waiting ("saved"),
 * an edit waiting for the pause ("pending"), a write on its way ("saving"), a write that failed and is being retried
 * ("error"), or a script open read-only because its stored text cannot be read ("readOnly": nothing is written).
 */
export type SaveStatus = 'saved' | 'pending' | 'saving' | 'error' | 'readOnly';

export interface ScriptState {
  activeScript: ScriptEntry | null;
  activeScriptId: string | null;
  isLoadingScript: boolean;
  isSavingScript: boolean;
  isSavingEntities: boolean;
  isCalculatingEntities: boolean;
  editorContent: string | null;
  importContent: string | null;
  cursorPosition: string | null;
  scenes: SceneEntry[];
  outlines: OutlineEntry[];
  characters: EntityEntry[];
  locations: EntityEntry[];
  props: EntityEntry[];
  pendingSceneReorder: SceneReorderRequest | null;
  pendingSidebarReorder: unknown;
  targetSceneIdToScroll: string | null;
  activeSceneId: string | null;
  scriptVersions: VersionSummary[];
  isLoadingVersions: boolean;
  isCreatingVersion: boolean;
  isRestoringVersion: boolean;
  notes: NoteRecord[];
  isLoadingNotes: boolean;
  floatingCommentInput: FloatingCommentInput;
  titlePage: TitlePage | null;
  isTitlePageCollapsed: boolean;
  /** The active script's save state, shown beside the editor. */
  saveStatus: SaveStatus;
  /** Set when the active script's stored document cannot be read: the editor shows it read-only, never empty. */
  unreadableDocumentError: string | null;
}

type Setter<Key extends keyof ScriptState> = (value: ScriptState[Key]) => void;

export interface ScriptActions {
  setActiveScript(entry: ScriptEntry | null): void;
  setActiveScriptId: Setter<'activeScriptId'>;
  setIsLoadingScript: Setter<'isLoadingScript'>;
  setIsSavingScript: Setter<'isSavingScript'>;
  setIsSavingEntities: Setter<'isSavingEntities'>;
  setIsCalculatingEntities: Setter<'isCalculatingEntities'>;
  setEditorContent: Setter<'editorContent'>;
  setImportContent: Setter<'importContent'>;
  setCursorPosition: Setter<'cursorPosition'>;
  setScenes: Setter<'scenes'>;
  setOutlines: Setter<'outlines'>;
  setCharacters: Setter<'characters'>;
  setLocations: Setter<'locations'>;
  setProps: Setter<'props'>;
  /** The five lists derived from the script's text, in one change. */
  setDerivedLists(lists: DerivedEntities): void;
  setPendingSceneReorder: Setter<'pendingSceneReorder'>;
  setPendingSidebarReorder: Setter<'pendingSidebarReorder'>;
  setTargetSceneIdToScroll: Setter<'targetSceneIdToScroll'>;
  setActiveSceneId: Setter<'activeSceneId'>;
  setScriptVersions: Setter<'scriptVersions'>;
  setIsLoadingVersions: Setter<'isLoadingVersions'>;
  setIsCreatingVersion: Setter<'isCreatingVersion'>;
  setIsRestoringVersion: Setter<'isRestoringVersion'>;
  setNotes: Setter<'notes'>;
  setIsLoadingNotes: Setter<'isLoadingNotes'>;
  setTitlePage: Setter<'titlePage'>;
  setTitlePageCollapsed: Setter<'isTitlePageCollapsed'>;
  setFloatingCommentColor(color: string): void;
  setSaveStatus: Setter<'saveStatus'>;
  setUnreadableDocumentError: Setter<'unreadableDocumentError'>;
  getEditorContent(): string | null;
  getCursorPosition(): string | null;
  getSceneById(id: string): SceneEntry | undefined;
  getOutlineById(id: string): OutlineEntry | undefined;
  getCharacterById(id: string): EntityEntry | undefined;
  getLocationById(id: string): EntityEntry | undefined;
  getPropById(id: string): EntityEntry | undefined;
  addScene(scene: SceneEntry): void;
  removeScene(id: string): void;
  updateScene(id: string, changes: Partial<SceneEntry>): void;
  reorderScenes(scenes: SceneEntry[]): void;
  updateOutline(id: string, changes: Partial<OutlineEntry>): void;
  reorderOutlines(outlines: OutlineEntry[]): void;
  addCharacter(entry: EntityEntry): void;
  removeCharacter(id: string): void;
  updateCharacter(id: string, changes: Partial<EntityEntry>): void;
  addLocation(entry: EntityEntry): void;
  removeLocation(id: string): void;
  updateLocation(id: string, changes: Partial<EntityEntry>): void;
  addProp(entry: EntityEntry): void;
  removeProp(id: string): void;
  updateProp(id: string, changes: Partial<EntityEntry>): void;
  addScriptVersion(version: VersionSummary): void;
  removeScriptVersion(id: string): void;
  updateScriptVersionTitle(id: string, title: string): void;
  clearVersions(): void;
  addNote(note: NoteRecord): void;
  removeNote(id: string): void;
  updateNote(id: string, changes: Partial<NoteRecord>): void;
  clearNotes(): void;
  updateTitlePageField(field: TitlePageField, value: string): void;
  clearTitlePage(): void;
  updateScriptMetadata(changes: Partial<ScriptEntry>): void;
  openFloatingCommentInput(input: {
    position: { x: number; y: number };
    editingNoteId?: string | null;
    selectedText?: string;
    targetNodeKey?: string;
    color?: string;
  }): void;
  closeFloatingCommentInput(): void;
  loadScript(entry: ScriptEntry): void;
  clearScript(): void;
}

export type ScriptStoreState = ScriptState & ScriptActions;

const DEFAULT_COMMENT_COLOR = CONFIG.DEFAULT_COMMENT_COLOR;

export function initialScriptState(): ScriptState {
  return {
    activeScript: null,
    activeScriptId: null,
    isLoadingScript: false,
    isSavingScript: false,
    isSavingEntities: false,
    isCalculatingEntities: false,
    editorContent: null,
    importContent: null,
    cursorPosition: null,
    scenes: [],
    outlines: [],
    characters: [],
    locations: [],
    props: [],
    pendingSceneReorder: null,
    pendingSidebarReorder: null,
    targetSceneIdToScroll: null,
    activeSceneId: null,
    scriptVersions: [],
    isLoadingVersions: false,
    isCreatingVersion: false,
    isRestoringVersion: false,
    notes: [],
    isLoadingNotes: false,
    floatingCommentInput: { isOpen: false, position: null, editingNoteId: null, color: DEFAULT_COMMENT_COLOR },
    titlePage: null,
    isTitlePageCollapsed: true,
    saveStatus: 'saved',
    unreadableDocumentError: null,
  };
}

export const scriptActionLog = createActionLog();

function patchById<T extends { id: string }>(list: T[], id: string, changes: Partial<T>): T[] {
  return list.map((item) => (item.id === id ? { ...item, ...changes } : item));
}

export const useScriptStore = create<ScriptStoreState>()((setState, get) => {
  const set = labelledSetter<ScriptStoreState>(setState, scriptActionLog);
  const setter =
    <Key extends keyof ScriptState>(label: string, key: Key): Setter<Key> =>
    (value) =>
      set(label, { [key]: value } as unknown as Partial<ScriptStoreState>);
  return {
    ...initialScriptState(),
    setActiveScript: (entry) =>
      set('setActiveScript', {
        activeScript: entry,
        activeScriptId: entry?.id ?? null,
        scenes: entry?.scenes ?? [],
        characters: entry?.characters ?? [],
        locations: entry?.locations ?? [],
        props: entry?.props ?? [],
      }),
    setActiveScriptId: setter('setActiveScriptId', 'activeScriptId'),
    setIsLoadingScript: setter('setIsLoadingScript', 'isLoadingScript'),
    setIsSavingScript: setter('setIsSavingScript', 'isSavingScript'),
    setIsSavingEntities: setter('setIsSavingEntities', 'isSavingEntities'),
    setIsCalculatingEntities: setter('setIsCalculatingEntities', 'isCalculatingEntities'),
    setEditorContent: setter('setEditorContent', 'editorContent'),
    setImportContent: setter('setImportContent', 'importContent'),
    setCursorPosition: setter('setCursorPosition', 'cursorPosition'),
    setScenes: setter('setScenes', 'scenes'),
    setOutlines: setter('setOutlines', 'outlines'),
    setCharacters: setter('setCharacters', 'characters'),
    setLocations: setter('setLocations', 'locations'),
    setProps: setter('setProps', 'props'),
    setDerivedLists: ({ scenes, outlines, characters, locations, props }) =>
      set('setDerivedLists', { scenes, outlines, characters, locations, props }),
    setPendingSceneReorder: setter('setPendingSceneReorder', 'pendingSceneReorder'),
    setPendingSidebarReorder: setter('setPendingSidebarReorder', 'pendingSidebarReorder'),
    setTargetSceneIdToScroll: setter('setTargetSceneIdToScroll', 'targetSceneIdToScroll'),
    setActiveSceneId: setter('setActiveSceneId', 'activeSceneId'),
    setScriptVersions: setter('setScriptVersions', 'scriptVersions'),
    setIsLoadingVersions: setter('setIsLoadingVersions', 'isLoadingVersions'),
    setIsCreatingVersion: setter('setIsCreatingVersion', 'isCreatingVersion'),
    setIsRestoringVersion: setter('setIsRestoringVersion', 'isRestoringVersion'),
    setNotes: setter('setNotes', 'notes'),
    setIsLoadingNotes: setter('setIsLoadingNotes', 'isLoadingNotes'),
    setTitlePage: setter('setTitlePage', 'titlePage'),
    setTitlePageCollapsed: setter('setTitlePageCollapsed', 'isTitlePageCollapsed'),
    setFloatingCommentColor: (color) =>
      set('setFloatingCommentColor', (state) => ({ floatingCommentInput: { ...state.floatingCommentInput, color } })),
    setSaveStatus: setter('setSaveStatus', 'saveStatus'),
    setUnreadableDocumentError: setter('setUnreadableDocumentError', 'unreadableDocumentError'),
    getEditorContent: () => get().editorContent,
    getCursorPosition: () => get().cursorPosition,
    getSceneById: (id) => get().scenes.find((scene) => scene.id === id),
    getOutlineById: (id) => get().outlines.find((outline) => outline.id === id),
    getCharacterById: (id) => get().characters.find((entry) => entry.id === id),
    getLocationById: (id) => get().locations.find((entry) => entry.id === id),
    getPropById: (id) => get().props.find((entry) => entry.id === id),
    addScene: (scene) => set('addScene', (state) => ({ scenes: [...state.scenes, scene] })),
    removeScene: (id) => set('removeScene', (state) => ({ scenes: state.scenes.filter((scene) => scene.id !== id) })),
    updateScene: (id, changes) => set('updateScene', (state) => ({ scenes: patchById(state.scenes, id, changes) })),
    reorderScenes: (scenes) => set('reorderScenes', { scenes }),
    updateOutline: (id, changes) =>
      set('updateOutline', (state) => ({ outlines: patchById(state.outlines, id, changes) })),
    reorderOutlines: (outlines) => set('reorderOutlines', { outlines }),
    addCharacter: (entry) => set('addCharacter', (state) => ({ characters: [...state.characters, entry] })),
    removeCharacter: (id) =>
      set('removeCharacter', (state) => ({ characters: state.characters.filter((entry) => entry.id !== id) })),
    updateCharacter: (id, changes) =>
      set('updateCharacter', (state) => ({ characters: patchById(state.characters, id, changes) })),
    addLocation: (entry) => set('addLocation', (state) => ({ locations: [...state.locations, entry] })),
    removeLocation: (id) =>
      set('removeLocation', (state) => ({ locations: state.locations.filter((entry) => entry.id !== id) })),
    updateLocation: (id, changes) =>
      set('updateLocation', (state) => ({ locations: patchById(state.locations, id, changes) })),
    addProp: (entry) => set('addProp', (state) => ({ props: [...state.props, entry] })),
    removeProp: (id) => set('removeProp', (state) => ({ props: state.props.filter((entry) => entry.id !== id) })),
    updateProp: (id, changes) => set('updateProp', (state) => ({ props: patchById(state.props, id, changes) })),
    addScriptVersion: (version) =>
      set('addScriptVersion', (state) => ({ scriptVersions: [version, ...state.scriptVersions] })),
    removeScriptVersion: (id) =>
      set('removeScriptVersion', (state) => ({
        scriptVersions: state.scriptVersions.filter((version) => version.id !== id),
      })),
    updateScriptVersionTitle: (id, title) =>
      set('updateScriptVersionTitle', (state) => ({ scriptVersions: patchById(state.scriptVersions, id, { title }) })),
    clearVersions: () => set('clearVersions', { scriptVersions: [] }),
    addNote: (note) => set('addNote', (state) => ({ notes: [note, ...state.notes] })),
    removeNote: (id) => set('removeNote', (state) => ({ notes: state.notes.filter((note) => note.id !== id) })),
    updateNote: (id, changes) => set('updateNote', (state) => ({ notes: patchById(state.notes, id, changes) })),
    clearNotes: () => set('clearNotes', { notes: [] }),
    updateTitlePageField: (field, value) =>
      set('updateTitlePageField', (state) => ({
        titlePage: { ...(state.titlePage ?? defaultTitlePage()), [field]: value },
      })),
    clearTitlePage: () => set('clearTitlePage', { titlePage: null, isTitlePageCollapsed: true }),
    updateScriptMetadata: (changes) =>
      set('updateScriptMetadata', (state) => ({
        activeScript: state.activeScript === null ? null : { ...state.activeScript, ...changes },
      })),
    openFloatingCommentInput: (input) =>
      set('openFloatingCommentInput', {
        floatingCommentInput: {
          isOpen: true,
          position: input.position,
          editingNoteId: input.editingNoteId ?? null,
          ...(input.selectedText === undefined ? {} : { selectedText: input.selectedText }),
          ...(input.targetNodeKey === undefined ? {} : { targetNodeKey: input.targetNodeKey }),
          color: input.color ?? DEFAULT_COMMENT_COLOR,
        },
      }),
    closeFloatingCommentInput: () =>
      set('closeFloatingCommentInput', (state) => ({
        floatingCommentInput: {
          isOpen: false,
          position: state.floatingCommentInput.position,
          editingNoteId: null,
          color: state.floatingCommentInput.color,
        },
      })),
    loadScript: (entry) =>
      set('loadScript', {
        activeScript: entry,
        activeScriptId: entry.id,
        scenes: entry.scenes,
        characters: entry.characters,
        locations: entry.locations,
        props: entry.props,
      }),
    clearScript: () => set('clearScript', initialScriptState()),
  };
});
