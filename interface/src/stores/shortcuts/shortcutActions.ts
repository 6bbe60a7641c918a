// The writer's shortcut actions in their fixed order: the order of matching (the first match wins) and of display
// within a category. Default bindings are written for Windows and Linux; on macOS Ctrl becomes Command.
import type { Modifier, Platform, ShortcutBinding } from './keyBindings';

export type ShortcutScope = 'global' | 'editor';
export type ShortcutCategory = 'project' | 'ui' | 'scriptElement' | 'textFormat';

/** The categories in display order. */
export const SHORTCUT_CATEGORIES: readonly ShortcutCategory[] = ['project', 'ui', 'scriptElement', 'textFormat'];

export const SHORTCUT_ACTION_IDS = [
  'createProject',
  'createScript',
  'openSearchDialog',
  'toggleFocusMode',
  'togglePagination',
  'toggleCommentingMode',
  'toggleOutlineVisible',
  'toggleHistoryPanel',
  'toggleScrollSync',
  'toggleShowSceneNotes',
  'toggleShowOutlinesInSidebar',
  'openFloatingCommentInput',
  'setMinimalLayout',
  'formatHeading',
  'formatSubheading',
  'formatAction',
  'formatCharacter',
  'formatDialogue',
  'formatParenthetical',
  'formatTransition',
  'insertPageBreak',
  'applyOutlineLevel1',
  'applyOutlineLevel2',
  'applyOutlineLevel3',
  'removeOutline',
  'formatBold',
  'formatItalic',
  'formatUnderline',
] as const;

export type ShortcutActionId = (typeof SHORTCUT_ACTION_IDS)[number];

export interface ShortcutAction {
  readonly id: ShortcutActionId;
  readonly scope: ShortcutScope;
  readonly category: ShortcutCategory;
  /** The English label, named in conflict warnings whatever the interface language. */
  readonly label: string;
  /** The default on Windows and Linux, as "ctrl+alt+shift+p"; null when the action starts unbound. */
  readonly defaultKeys: string | null;
}

const action = (
  id: ShortcutActionId,
  scope: ShortcutScope,
  category: ShortcutCategory,
  label: string,
  defaultKeys: string | null,
): ShortcutAction => ({ id, scope, category, label, defaultKeys });

export const SHORTCUT_ACTIONS: readonly ShortcutAction[] = [
  action('createProject', 'global', 'project', 'New Project', 'ctrl+alt+shift+p'),
  action('createScript', 'global', 'project', 'New Script', 'ctrl+alt+shift+n'),
  action('openSearchDialog', 'global', 'ui', 'Search', 'ctrl+shift+k'),
  action('toggleFocusMode', 'global', 'ui', 'Focus Mode', 'ctrl+alt+shift+f'),
  action('togglePagination', 'global', 'ui', 'Pagination', 'ctrl+alt+shift+g'),
  action('toggleCommentingMode', 'global', 'ui', 'Commenting Mode', 'ctrl+alt+shift+m'),
  action('toggleOutlineVisible', 'global', 'ui', 'Toggle Outlines', 'ctrl+alt+shift+o'),
  action('toggleHistoryPanel', 'global', 'ui', 'Version History', 'ctrl+alt+shift+y'),
  action('toggleScrollSync', 'global', 'ui', 'Scroll Sync', null),
  action('toggleShowSceneNotes', 'global', 'ui', 'Scene Notes', null),
  action('toggleShowOutlinesInSidebar', 'global', 'ui', 'Sidebar Outlines', null),
  action('openFloatingCommentInput', 'editor', 'ui', 'Quick Note', 'ctrl+k'),
  action('setMinimalLayout', 'global', 'ui', 'Minimal Layout', 'ctrl+alt+shift+e'),
  action('formatHeading', 'editor', 'scriptElement', 'Scene Heading', 'alt+1'),
  action('formatSubheading', 'editor', 'scriptElement', 'Subheading', 'alt+2'),
  action('formatAction', 'editor', 'scriptElement', 'Action', 'alt+3'),
  action('formatCharacter', 'editor', 'scriptElement', 'Character', 'alt+4'),
  action('formatDialogue', 'editor', 'scriptElement', 'Dialogue', 'alt+5'),
  action('formatParenthetical', 'editor', 'scriptElement', 'Parenthetical', 'alt+6'),
  action('formatTransition', 'editor', 'scriptElement', 'Transition', 'alt+7'),
  action('insertPageBreak', 'editor', 'scriptElement', 'Page Break', 'ctrl+shift+enter'),
  action('applyOutlineLevel1', 'editor', 'scriptElement', 'Outline Level 1', 'alt+shift+1'),
  action('applyOutlineLevel2', 'editor', 'scriptElement', 'Outline Level 2', 'alt+shift+2'),
  action('applyOutlineLevel3', 'editor', 'scriptElement', 'Outline Level 3', 'alt+shift+3'),
  action('removeOutline', 'editor', 'scriptElement', 'Remove Outline', 'alt+shift+0'),
  action('formatBold', 'editor', 'textFormat', 'Bold', 'ctrl+b'),
  action('formatItalic', 'editor', 'textFormat', 'Italic', 'ctrl+i'),
  action('formatUnderline', 'editor', 'textFormat', 'Underline', 'ctrl+u'),
];

export function shortcutAction(id: ShortcutActionId): ShortcutAction {
  return SHORTCUT_ACTIONS.find((entry) => entry.id === id)!;
}

export function isShortcutActionId(value: string): value is ShortcutActionId {
  return (SHORTCUT_ACTION_IDS as readonly string[]).includes(value);
}

export type { Platform } from './keyBindings';

/** The binding an action starts with on a platform: Ctrl is Command on macOS. */
export function defaultBinding(entry: ShortcutAction, platform: Platform): ShortcutBinding {
  if (entry.defaultKeys === null) return { key: '', modifiers: [], enabled: false };
  const parts = entry.defaultKeys.split('+');
  const key = parts.pop()!;
  const modifiers = parts.map((part) => (platform === 'mac' && part === 'ctrl' ? 'meta' : part) as Modifier);
  return { key, modifiers, enabled: true };
}

export type ShortcutMap = Record<ShortcutActionId, ShortcutBinding>;

export function defaultBindings(platform: Platform): ShortcutMap {
  return Object.fromEntries(SHORTCUT_ACTIONS.map((entry) => [entry.id, defaultBinding(entry, platform)])) as ShortcutMap;
}
