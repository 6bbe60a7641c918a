// UIStore: which view is shown, which panels are open and how wide, which tree nodes are expanded, the editor's
// display switches, the display order of projects and scripts and the shell's dialogs. Most of it is the user's
// preferences record, so the layout comes back at the next start.
//
// Invariants of the preferences write:
// 1. Nothing is written until the first load for the current user has finished (found or not found), so a start
//    never overwrites a stored layout with defaults.
// 2. A load answer that arrives after another load has started (the user changed) is dropped.
// 3. Fields the writer changed while a load was running keep the writer's value; the rest come from the record.
// 4. Writes go one at a time in call order; calls made while one is running coalesce into one write of the latest
//    state, so a slow engine never reorders two writes.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { CONFIG } from '../config/configuration';
import { createActionLog, labelledSetter, type ActionLog } from './actionLabels';
import { bridgePreferencesGateway, type PreferencesGateway } from './preferencesGateway';
import {
  SAVED_UI_DEFAULTS,
  SAVED_UI_FIELDS,
  fieldsFromRecord,
  recordFromFields,
  type SavedUIField,
  type SavedUIFields,
} from './uiPreferencesRecord';
import { uiStoreLinks } from './uiStoreLinks';
import {
  parseUIOrder,
  serializeUIOrder,
  withProjectAppended,
  withProjectOrder,
  withScriptAppended,
  withScriptOrder,
  withoutProject,
  withoutScript,
  type ProjectSection,
  type UIOrder,
} from './uiOrder';

export type View = 'script' | 'trash' | 'settings' | 'favorites' | 'scenes' | 'characters' | 'locations' | 'project';
export type EntityView = 'scenes' | 'characters' | 'locations';
export type SettingsTab = 'editor' | 'backup' | 'shortcuts' | 'profile';

export interface RenameDialogData {
  kind: 'project' | 'script';
  id: string;
  name: string;
}

export interface SessionUIFields {
  currentView: View;
  showHistoryPanel: boolean;
  isToolbarLocked: boolean;
  mobileMainSidebarOpen: boolean;
  mobileSceneSidebarOpen: boolean;
  mobileHistoryPanelOpen: boolean;
  showNewProjectDialog: boolean;
  showNewScriptDialog: boolean;
  newScriptTargetProjectId: string | null;
  showRenameDialog: boolean;
  renameDialogData: RenameDialogData | null;
  entityViewerScriptId: string | null;
  projectViewerId: string | null;
  settingsTab: SettingsTab;
  currentUserId: string | null;
  preferencesLoaded: boolean;
  /** The last load failed: the shell shows the defaults, but nothing is written over the stored record. */
  preferencesLoadFailed: boolean;
}

export type UIFields = SavedUIFields & SessionUIFields;

const SESSION_DEFAULTS: SessionUIFields = {
  currentView: 'script',
  showHistoryPanel: false,
  isToolbarLocked: false,
  mobileMainSidebarOpen: false,
  mobileSceneSidebarOpen: false,
  mobileHistoryPanelOpen: false,
  showNewProjectDialog: false,
  showNewScriptDialog: false,
  newScriptTargetProjectId: null,
  showRenameDialog: false,
  renameDialogData: null,
  entityViewerScriptId: null,
  projectViewerId: null,
  settingsTab: 'editor',
  currentUserId: null,
  preferencesLoaded: false,
  preferencesLoadFailed: false,
};

export function defaultUIFields(): UIFields {
  return { ...structuredClone(SAVED_UI_DEFAULTS), ...SESSION_DEFAULTS };
}

type DisplaySwitch =
  | 'scrollSyncEnabled'
  | 'showSceneNotes'
  | 'showOutlinesInSidebar'
  | 'focusModeEnabled'
  | 'paginationEnabled'
  | 'commentingModeEnabled'
  | 'outlineVisible';

type OpenList = 'openProjects' | 'openScripts' | 'openScenes' | 'openCharacters' | 'openLocations' | 'openProps';

export interface UIActions {
  setShowMainSidebar(show: boolean): void;
  setShowSceneSidebar(show: boolean): void;
  setMainSidebarWidth(width: number): void;
  setSceneSidebarWidth(width: number): void;
  setLayout(showMain: boolean, showScene: boolean): void;
  setShowHistoryPanel(show: boolean): void;
  toggleHistoryPanel(): void;
  toggleProject(id: string): void;
  toggleScript(id: string): void;
  toggleScenes(scriptId: string): void;
  toggleCharacters(scriptId: string): void;
  toggleLocations(scriptId: string): void;
  toggleProps(scriptId: string): void;
  /**
   * Closes the given project nodes and, for each given script, its own node and its scenes, characters, locations
   * and props nodes (a node that goes away must not come back open). Closed nodes stay closed.
   */
  collapseNodes(projectIds: string[], scriptIds: string[]): void;
  setPrivateOpen(open: boolean): void;
  setPublicOpen(open: boolean): void;
  setScrollSyncEnabled(on: boolean): void;
  toggleScrollSync(): void;
  setShowSceneNotes(on: boolean): void;
  toggleShowSceneNotes(): void;
  setShowOutlinesInSidebar(on: boolean): void;
  toggleShowOutlinesInSidebar(): void;
  setFocusModeEnabled(on: boolean): void;
  toggleFocusMode(): void;
  setPaginationEnabled(on: boolean): void;
  togglePagination(): void;
  setCommentingModeEnabled(on: boolean): void;
  toggleCommentingMode(): void;
  setOutlineVisible(on: boolean): void;
  toggleOutlineVisible(): void;
  setEditorFontSize(size: number): void;
  setLockScriptToolbar(lock: boolean): void;
  setToolbarLocked(locked: boolean): void;
  setMobileMainSidebarOpen(open: boolean): void;
  setMobileSceneSidebarOpen(open: boolean): void;
  setMobileHistoryPanelOpen(open: boolean): void;
  closeMobileSidebars(): void;
  navigateTo(view: View): void;
  navigateToEntityViewer(view: EntityView, scriptId: string): void;
  navigateToProject(id: string): void;
  navigateToScript(): void;
  initializeOpenProjects(ids: string[]): void;
  resetUI(): void;
  savePreferences(): void;
  setUIOrder(text: string): void;
  setUIOrderDebounced(text: string): void;
  getUIOrder(): string | null;
  getUIOrderObject(): UIOrder;
  updateProjectOrder(section: ProjectSection, ids: string[]): void;
  updateScriptOrder(projectId: string, ids: string[]): void;
  moveScriptBetweenProjects(fromId: string, fromIds: string[], toId: string, toIds: string[]): void;
  addProjectToOrder(section: ProjectSection, id: string): void;
  addScriptToOrder(projectId: string, id: string): void;
  removeProjectFromOrder(id: string): void;
  removeScriptFromOrder(projectId: string, id: string): void;
  clearLastActiveScript(): void;
  setSettingsTab(tab: SettingsTab): void;
  loadPreferencesFromDB(userId: string): Promise<void>;
  /**
   * A new owner for the current layout (sign-in or sign-out keeps what the writer sees): the preferences count as
   * loaded for that user and are saved under the new id. `label` is "login/preserveUIState" or
   * "logout/preserveUIState".
   */
  adoptPreferences(userId: string, label: string): void;
  /** Writes a pending delayed save at once (before the page goes away); resolves when the write has finished. */
  flushPreferences(): Promise<void>;
  setShowNewProjectDialog(show: boolean): void;
  setShowNewScriptDialog(show: boolean): void;
  openNewScriptDialog(projectId: string | null): void;
  setShowRenameDialog(show: boolean, data?: RenameDialogData | null): void;
}

export type UIState = UIFields & UIActions;

export interface UIStoreOptions {
  gateway?: PreferencesGateway;
  now?: () => number;
}

export type UIStoreApi = UseBoundStore<StoreApi<UIState>> & { actions: ActionLog };

const OPEN_LIST_LABELS: Record<OpenList, string> = {
  openProjects: 'toggleProject',
  openScripts: 'toggleScript',
  openScenes: 'toggleScenes',
  openCharacters: 'toggleCharacters',
  openLocations: 'toggleLocations',
  openProps: 'toggleProps',
};

export function createUIStore(options: UIStoreOptions = {}): UIStoreApi {
  const gateway = options.gateway ?? bridgePreferencesGateway();
  const now = options.now ?? Date.now;
  const log = createActionLog();

  // Internal bookkeeping of the preferences road; none of it is state the interface draws.
  let loadGeneration = 0;
  let loadRunning = false;
  const touchedWhileLoading = new Set<SavedUIField>();
  let saveWantedWhileLoading = false;
  let orderTimer: ReturnType<typeof setTimeout> | null = null;
  let writing: Promise<void> | null = null;
  let writeQueued = false;

  const store = create<UIState>()((rawSet, get) => {
    const set = labelledSetter(rawSet, log);

    const writeOnce = async (): Promise<void> => {
      const state = get();
      if (state.currentUserId === null) return;
      const links = uiStoreLinks();
      const fields = Object.fromEntries(SAVED_UI_FIELDS.map((field) => [field, state[field]])) as unknown as SavedUIFields;
      const record = recordFromFields(fields, {
        userId: state.currentUserId,
        activeScriptId: links.activeScriptId() ?? state.lastActiveScriptId,
        keyboardShortcuts: links.keyboardShortcuts(),
        now: now(),
      });
      try {
        await gateway.save(record);
      } catch (error) {
        console.error('Failed to save user preferences:', error);
      }
    };

    const runWrites = (): Promise<void> => {
      if (writing !== null) {
        writeQueued = true;
        return writing;
      }
      writing = (async () => {
        do {
          writeQueued = false;
          await writeOnce();
        } while (writeQueued);
        writing = null;
      })();
      return writing;
    };

    const save = (): void => {
      const state = get();
      if (state.currentUserId === null) return;
      if (loadRunning) {
        saveWantedWhileLoading = true;
        return;
      }
      if (!state.preferencesLoaded) return;
      void runWrites();
    };

    /** Sets saved fields by the writer's hand, remembering them when a load is running (invariant 3). */
    const change = (label: string, partial: Partial<UIFields>, andSave = true): void => {
      if (loadRunning) {
        for (const field of Object.keys(partial)) {
          if (field in SAVED_UI_DEFAULTS) touchedWhileLoading.add(field as SavedUIField);
        }
      }
      set(label, partial);
      if (andSave) save();
    };

    const toggleIn = (list: OpenList, id: string): void => {
      const current = get()[list];
      const next = current.includes(id) ? current.filter((other) => other !== id) : [...current, id];
      change(OPEN_LIST_LABELS[list], { [list]: next });
    };

    const displaySwitch = (field: DisplaySwitch, label: string, value: boolean): void => {
      change(label, { [field]: value });
    };

    const orderChanged = (label: string, order: UIOrder): void => {
      change(label, { uiOrder: serializeUIOrder(order) }, false);
      if (orderTimer !== null) clearTimeout(orderTimer);
      orderTimer = setTimeout(() => {
        orderTimer = null;
        save();
      }, CONFIG.UI_CHANGE_DEBOUNCE_TIME);
    };

    const closedDrawers = { mobileMainSidebarOpen: false, mobileSceneSidebarOpen: false, mobileHistoryPanelOpen: false };

    return {
      ...defaultUIFields(),

      setShowMainSidebar: (show) => change('setShowMainSidebar', { showMainSidebar: show }),
      setShowSceneSidebar: (show) => change('setShowSceneSidebar', { showSceneSidebar: show }),
      setMainSidebarWidth: (width) => change('setMainSidebarWidth', { mainSidebarWidth: width }),
      setSceneSidebarWidth: (width) => change('setSceneSidebarWidth', { sceneSidebarWidth: width }),
      setLayout: (showMain, showScene) =>
        change('setLayout', { showMainSidebar: showMain, showSceneSidebar: showScene }),
      setShowHistoryPanel: (show) => set('setShowHistoryPanel', { showHistoryPanel: show }),
      toggleHistoryPanel: () => set('toggleHistoryPanel', { showHistoryPanel: !get().showHistoryPanel }),

      toggleProject: (id) => toggleIn('openProjects', id),
      toggleScript: (id) => toggleIn('openScripts', id),
      toggleScenes: (id) => toggleIn('openScenes', id),
      toggleCharacters: (id) => toggleIn('openCharacters', id),
      toggleLocations: (id) => toggleIn('openLocations', id),
      toggleProps: (id) => toggleIn('openProps', id),
      collapseNodes: (projectIds, scriptIds) => {
        const state = get();
        const closing = (list: OpenList, ids: string[]) => state[list].filter((id) => !ids.includes(id));
        const next: Partial<Record<OpenList, string[]>> = { openProjects: closing('openProjects', projectIds) };
        for (const list of ['openScripts', 'openScenes', 'openCharacters', 'openLocations', 'openProps'] as const) {
          next[list] = closing(list, scriptIds);
        }
        const changed = (Object.keys(next) as OpenList[]).some((list) => next[list]!.length !== state[list].length);
        if (changed) change('collapseNodes', next);
      },
      setPrivateOpen: (open) => change('setPrivateOpen', { privateOpen: open }),
      setPublicOpen: (open) => change('setPublicOpen', { publicOpen: open }),

      setScrollSyncEnabled: (on) => displaySwitch('scrollSyncEnabled', 'setScrollSyncEnabled', on),
      toggleScrollSync: () => displaySwitch('scrollSyncEnabled', 'toggleScrollSync', !get().scrollSyncEnabled),
      setShowSceneNotes: (on) => displaySwitch('showSceneNotes', 'setShowSceneNotes', on),
      toggleShowSceneNotes: () => displaySwitch('showSceneNotes', 'toggleShowSceneNotes', !get().showSceneNotes),
      setShowOutlinesInSidebar: (on) => displaySwitch('showOutlinesInSidebar', 'setShowOutlinesInSidebar', on),
      toggleShowOutlinesInSidebar: () =>
        displaySwitch('showOutlinesInSidebar', 'toggleShowOutlinesInSidebar', !get().showOutlinesInSidebar),
      setFocusModeEnabled: (on) => displaySwitch('focusModeEnabled', 'setFocusModeEnabled', on),
      toggleFocusMode: () => displaySwitch('focusModeEnabled', 'toggleFocusMode', !get().focusModeEnabled),
      setPaginationEnabled: (on) => displaySwitch('paginationEnabled', 'setPaginationEnabled', on),
      togglePagination: () => displaySwitch('paginationEnabled', 'togglePagination', !get().paginationEnabled),
      setCommentingModeEnabled: (on) => displaySwitch('commentingModeEnabled', 'setCommentingModeEnabled', on),
      toggleCommentingMode: () =>
        displaySwitch('commentingModeEnabled', 'toggleCommentingMode', !get().commentingModeEnabled),
      setOutlineVisible: (on) => displaySwitch('outlineVisible', 'setOutlineVisible', on),
      toggleOutlineVisible: () => displaySwitch('outlineVisible', 'toggleOutlineVisible', !get().outlineVisible),

      setEditorFontSize: (size) => {
        const whole = Math.round(size);
        const bounded = Math.min(CONFIG.MAX_FONT_SIZE, Math.max(CONFIG.MIN_FONT_SIZE, whole));
        change('setEditorFontSize', { editorFontSize: bounded });
      },
      setLockScriptToolbar: (lock) => change('setLockScriptToolbar', { lockScriptToolbar: lock, isToolbarLocked: false }),
      setToolbarLocked: (locked) => set('setToolbarLocked', { isToolbarLocked: locked }),

      setMobileMainSidebarOpen: (open) => set('setMobileMainSidebarOpen', { mobileMainSidebarOpen: open }),
      setMobileSceneSidebarOpen: (open) => set('setMobileSceneSidebarOpen', { mobileSceneSidebarOpen: open }),
      setMobileHistoryPanelOpen: (open) => set('setMobileHistoryPanelOpen', { mobileHistoryPanelOpen: open }),
      closeMobileSidebars: () => set('closeMobileSidebars', closedDrawers),

      navigateTo: (view) => {
        if (get().currentView === view) return;
        // The script closed by leaving the script view stays the one reopened at the next start.
        const closing = view !== 'script' ? uiStoreLinks().activeScriptId() : null;
        if (view !== 'script') {
          uiStoreLinks().clearActiveScript();
          uiStoreLinks().clearActiveItem();
        }
        set(`navigateTo/${view}`, {
          currentView: view,
          ...closedDrawers,
          ...(closing !== null ? { lastActiveScriptId: closing } : {}),
        });
      },
      navigateToEntityViewer: (view, scriptId) =>
        set(`navigateToEntityViewer/${view}`, { currentView: view, entityViewerScriptId: scriptId, ...closedDrawers }),
      navigateToProject: (id) =>
        set(`navigateToProject/${id}`, { currentView: 'project', projectViewerId: id, ...closedDrawers }),
      navigateToScript: () => set('navigateToScript', { currentView: 'script', ...closedDrawers }),
      initializeOpenProjects: (ids) => set('initializeOpenProjects', { openProjects: [...ids] }),

      resetUI: () => {
        if (orderTimer !== null) clearTimeout(orderTimer);
        orderTimer = null;
        loadGeneration += 1;
        loadRunning = false;
        touchedWhileLoading.clear();
        saveWantedWhileLoading = false;
        set('resetUI', defaultUIFields());
      },
      savePreferences: () => {
        log.record('savePreferences');
        save();
      },

      setUIOrder: (text) => change('setUIOrder', { uiOrder: text }),
      setUIOrderDebounced: (text) => orderChanged('setUIOrderDebounced', parseUIOrder(text)),
      getUIOrder: () => get().uiOrder,
      getUIOrderObject: () => parseUIOrder(get().uiOrder),
      updateProjectOrder: (section, ids) =>
        orderChanged('updateProjectOrder', withProjectOrder(get().getUIOrderObject(), section, ids)),
      updateScriptOrder: (projectId, ids) =>
        orderChanged('updateScriptOrder', withScriptOrder(get().getUIOrderObject(), projectId, ids)),
      moveScriptBetweenProjects: (fromId, fromIds, toId, toIds) =>
        orderChanged(
          'moveScriptBetweenProjects',
          withScriptOrder(withScriptOrder(get().getUIOrderObject(), fromId, fromIds), toId, toIds),
        ),
      addProjectToOrder: (section, id) =>
        orderChanged('addProjectToOrder', withProjectAppended(get().getUIOrderObject(), section, id)),
      addScriptToOrder: (projectId, id) =>
        orderChanged('addScriptToOrder', withScriptAppended(get().getUIOrderObject(), projectId, id)),
      removeProjectFromOrder: (id) => orderChanged('removeProjectFromOrder', withoutProject(get().getUIOrderObject(), id)),
      removeScriptFromOrder: (projectId, id) =>
        orderChanged('removeScriptFromOrder', withoutScript(get().getUIOrderObject(), projectId, id)),

      clearLastActiveScript: () => {
        console.info('[UIStore] Clearing lastActiveScriptId (script was deleted or not found)');
        change('clearLastActiveScript', { lastActiveScriptId: null });
      },
      setSettingsTab: (tab) => set('setSettingsTab', { settingsTab: tab }),

      loadPreferencesFromDB: async (userId) => {
        // A delayed write still pending belongs to the user who made it: write it before the owner changes.
        const previousUser = get().currentUserId;
        if (previousUser !== null && previousUser !== userId && orderTimer !== null) {
          clearTimeout(orderTimer);
          orderTimer = null;
          await runWrites();
        }
        loadGeneration += 1;
        const generation = loadGeneration;
        loadRunning = true;
        touchedWhileLoading.clear();
        saveWantedWhileLoading = false;
        set('loadPreferencesFromDB/start', { currentUserId: userId });
        let record: Record<string, unknown> | null;
        try {
          record = await gateway.load(userId);
        } catch (error) {
          if (generation !== loadGeneration) return;
          loadRunning = false;
          console.error('Error loading preferences:', error);
          set('loadPreferencesFromDB/error', { preferencesLoadFailed: true });
          return;
        }
        // Another load started meanwhile (the user changed): this answer is not about the current user any more.
        if (generation !== loadGeneration || get().currentUserId !== userId) return;
        loadRunning = false;
        const links = uiStoreLinks();
        if (record === null) {
          set('loadPreferencesFromDB/notFound', { preferencesLoaded: true, preferencesLoadFailed: false });
          links.preferencesLoaded(userId, null);
        } else {
          const stored = fieldsFromRecord(record);
          const current = get();
          const kept = Object.fromEntries([...touchedWhileLoading].map((field) => [field, current[field]]));
          set('loadPreferencesFromDB/complete', {
            ...stored,
            ...kept,
            preferencesLoaded: true,
            preferencesLoadFailed: false,
          });
          const shortcuts = record.keyboardShortcuts;
          links.preferencesLoaded(userId, typeof shortcuts === 'string' && shortcuts !== '' ? shortcuts : null);
        }
        const writerChanged = touchedWhileLoading.size > 0 || saveWantedWhileLoading;
        touchedWhileLoading.clear();
        saveWantedWhileLoading = false;
        if (writerChanged) save();
      },

      adoptPreferences: (userId, label) => {
        loadGeneration += 1;
        loadRunning = false;
        set(label, { currentUserId: userId, preferencesLoaded: true, preferencesLoadFailed: false });
        save();
      },

      flushPreferences: async () => {
        if (orderTimer !== null) {
          clearTimeout(orderTimer);
          orderTimer = null;
          save();
        }
        if (writing !== null) await writing;
      },

      setShowNewProjectDialog: (show) => set('setShowNewProjectDialog', { showNewProjectDialog: show }),
      setShowNewScriptDialog: (show) =>
        set('setShowNewScriptDialog', show ? { showNewScriptDialog: true } : { showNewScriptDialog: false, newScriptTargetProjectId: null }),
      openNewScriptDialog: (projectId) =>
        set('openNewScriptDialog', { showNewScriptDialog: true, newScriptTargetProjectId: projectId }),
      setShowRenameDialog: (show, data = null) =>
        set('setShowRenameDialog', { showRenameDialog: show, renameDialogData: show ? data : null }),
    };
  });
  return Object.assign(store, { actions: log });
}

/** The interface's one UIStore. */
export const useUIStore = createUIStore();
