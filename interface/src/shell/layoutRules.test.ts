// The small rules of the shell: "Editor Only", the page title, and which side panels a view has.
import { describe, expect, it } from 'vitest';
import { afterEditorOnly, isEditorOnly } from './editorOnly';
import { pageTitle } from './pageTitle';
import { historyPanelOf, secondarySidebarOf } from './secondarySidebar';
import { emptyShellSlots } from './shellSlots';

describe('Editor Only', () => {
  it.each([
    { main: true, scene: true, checked: false, after: [false, false] },
    { main: true, scene: false, checked: false, after: [false, false] },
    { main: false, scene: true, checked: false, after: [false, false] },
    { main: false, scene: false, checked: true, after: [true, true] },
  ])('main $main, scene $scene', ({ main, scene, checked, after }) => {
    expect(isEditorOnly(main, scene)).toBe(checked);
    expect(afterEditorOnly(main, scene)).toEqual(after);
  });
});

describe('page title', () => {
  const viewName = (view: string) => `<${view}>`;
  it.each([
    { view: 'script', script: 'The Long Night', title: 'The Long Night / Varlune' },
    { view: 'script', script: null, title: 'Varlune' },
    { view: 'trash', script: 'The Long Night', title: '<trash> / Varlune' },
    { view: 'settings', script: null, title: '<settings> / Varlune' },
  ] as const)('$view with $script', ({ view, script, title }) => {
    expect(pageTitle(view, script, viewName)).toBe(title);
  });
});

describe('side panels of a view', () => {
  const SceneList = () => null;
  const Trash = () => null;
  const History = () => null;
  const slots = { ...emptyShellSlots(), SceneSidebar: SceneList, TrashList: Trash, HistoryPanel: History };
  it.each([
    { view: 'script', show: true, active: true, sidebar: SceneList, history: History },
    { view: 'script', show: false, active: true, sidebar: null, history: History },
    { view: 'script', show: true, active: false, sidebar: null, history: null },
    { view: 'trash', show: false, active: false, sidebar: Trash, history: null },
    { view: 'settings', show: true, active: true, sidebar: null, history: null },
  ] as const)('$view (shown $show, script active $active)', ({ view, show, active, sidebar, history }) => {
    expect(secondarySidebarOf(view, slots, show, active)).toBe(sidebar);
    expect(historyPanelOf(view, slots, true, active)).toBe(history);
  });
});
