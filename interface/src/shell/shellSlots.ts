// What features put into the shell. The shell draws the frame (panels, drawers, toolbars, skeleton, welcome state);
// each feature's registering file (src/features/<feature>/register*.ts[x], imported automatically at start) fills
// slots here, so a feature is added without editing the shell:
//
//   import { registerShellSlots } from '../../shell/shellSlots';
//   registerShellSlots({ ScriptWorkspace, MainSidebar: ProjectTreePanel, useActiveScript: useActiveScriptSummary });
//
// Hooks given here are called on every render of the shell; give stable functions.
import type { ComponentType, ReactNode } from 'react';
import { create } from 'zustand';
import type { View } from '../stores/UIStore';

export interface ActiveScriptSummary {
  id: string;
  title: string;
  projectName: string | null;
}

export interface ShellSlots {
  /** Wraps everything the shell draws: the workspace start-up (AppInitializer) lives here. */
  Initializer: ComponentType<{ children: ReactNode }> | null;
  /** The editor with its title page, on the script view when a script is active. */
  ScriptWorkspace: ComponentType | null;
  /** The main sidebar's header (user, sync state, new project), body (project tree) and footer. */
  MainSidebarHeader: ComponentType | null;
  /** Between the header and the tree: the entries to favourites, trash and settings. */
  MainSidebarQuickAccess: ComponentType | null;
  MainSidebar: ComponentType | null;
  MainSidebarFooter: ComponentType | null;
  /** Buttons the footer's owner shows beside its own (search, ...), in the order registered. */
  mainSidebarFooterButtons: ComponentType[];
  /** The secondary sidebar of the script view (the scene list) and the history panel beside the editor. */
  SceneSidebar: ComponentType | null;
  HistoryPanel: ComponentType | null;
  /** Controls at the start of the script's top toolbar and in its bottom toolbar. */
  ScriptToolbarStart: ComponentType | null;
  ScriptToolbarBottom: ComponentType | null;
  /**
   * Buttons at the end of the script's top toolbar, drawn in the order of `SCRIPT_TOOLBAR_PLACES` (give each its
   * place with `atToolbarPlace`); buttons without a place follow in the order registered.
   */
  scriptToolbarButtons: ComponentType[];
  /**
   * Listeners of the open script's editor (commands, autocomplete, page bands, notes, ...), mounted inside it, in the
   * order registered. Each renders nothing or its own overlay; they meet only through the editor.
   */
  editorPlugins: ComponentType[];
  /** The secondary sidebar of the trash view. */
  TrashList: ComponentType | null;
  /** The main content of views other than "script". */
  views: Partial<Record<Exclude<View, 'script'>, ComponentType>>;
  /** Dialogs of the shell (new project, new script, rename, search, ...), always mounted. */
  dialogs: ComponentType[];
  /** The active script for the page title and the narrow top bar, or null. */
  useActiveScript: () => ActiveScriptSummary | null;
  /** True while the active script is loading (the editor area shows a spinner). */
  useIsLoadingScript: () => boolean;
  /** The current user's name for the welcome greeting, or null for a guest. */
  useCurrentUserName: () => string | null;
}

/** The places of the script toolbar's buttons, left to right. */
export const SCRIPT_TOOLBAR_PLACES = [
  'pageCount',
  'pagination',
  'outlines',
  'commenting',
  'focus',
  'history',
  'statistics',
  'moreOptions',
] as const;
export type ScriptToolbarPlace = (typeof SCRIPT_TOOLBAR_PLACES)[number];

type PlacedComponent = ComponentType & { toolbarPlace?: ScriptToolbarPlace };

/** Marks a toolbar button with its place; returns the same component. */
export function atToolbarPlace<T extends ComponentType>(component: T, place: ScriptToolbarPlace): T {
  (component as PlacedComponent).toolbarPlace = place;
  return component;
}

/** The toolbar buttons in their places; stable for buttons without one. */
export function inToolbarOrder(buttons: readonly ComponentType[]): ComponentType[] {
  const rank = (button: ComponentType): number => {
    const place = (button as PlacedComponent).toolbarPlace;
    return place === undefined ? SCRIPT_TOOLBAR_PLACES.length : SCRIPT_TOOLBAR_PLACES.indexOf(place);
  };
  return [...buttons].sort((a, b) => rank(a) - rank(b));
}

const noActiveScript = (): ActiveScriptSummary | null => null;
const notLoading = (): boolean => false;
const guest = (): string | null => null;

export function emptyShellSlots(): ShellSlots {
  return {
    Initializer: null,
    ScriptWorkspace: null,
    MainSidebarHeader: null,
    MainSidebarQuickAccess: null,
    MainSidebar: null,
    MainSidebarFooter: null,
    mainSidebarFooterButtons: [],
    SceneSidebar: null,
    HistoryPanel: null,
    ScriptToolbarStart: null,
    ScriptToolbarBottom: null,
    scriptToolbarButtons: [],
    editorPlugins: [],
    TrashList: null,
    views: {},
    dialogs: [],
    useActiveScript: noActiveScript,
    useIsLoadingScript: notLoading,
    useCurrentUserName: guest,
  };
}

interface SlotState {
  slots: ShellSlots;
  /** Bumped on each registration: the shell remounts so that registered hooks are called in a stable order. */
  version: number;
}

export const useShellSlots = create<SlotState>()(() => ({ slots: emptyShellSlots(), version: 0 }));

/** The slots that collect what every feature registers instead of keeping the last registration. */
type AdditiveSlot = 'dialogs' | 'scriptToolbarButtons' | 'editorPlugins' | 'mainSidebarFooterButtons';

/** Fills slots; views, dialogs, toolbar and footer buttons and editor plugins are added to those already registered. */
export function registerShellSlots(
  partial: Partial<Omit<ShellSlots, 'views' | AdditiveSlot>> & { views?: ShellSlots['views'] } & Partial<
      Pick<ShellSlots, AdditiveSlot>
    >,
): void {
  const { slots, version } = useShellSlots.getState();
  useShellSlots.setState({
    slots: {
      ...slots,
      ...partial,
      views: { ...slots.views, ...partial.views },
      dialogs: [...slots.dialogs, ...(partial.dialogs ?? [])],
      scriptToolbarButtons: [...slots.scriptToolbarButtons, ...(partial.scriptToolbarButtons ?? [])],
      editorPlugins: [...slots.editorPlugins, ...(partial.editorPlugins ?? [])],
      mainSidebarFooterButtons: [...slots.mainSidebarFooterButtons, ...(partial.mainSidebarFooterButtons ?? [])],
    },
    version: version + 1,
  });
}

export function shellSlots(): ShellSlots {
  return useShellSlots.getState().slots;
}
