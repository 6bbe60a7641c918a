// Which secondary sidebar and right panel a view has, and when they are shown.
import type { ComponentType } from 'react';
import type { View } from '../stores/UIStore';
import type { ShellSlots } from './shellSlots';

export function secondarySidebarOf(
  view: View,
  slots: ShellSlots,
  showSceneSidebar: boolean,
  scriptActive: boolean,
): ComponentType | null {
  if (view === 'script') return showSceneSidebar && scriptActive ? slots.SceneSidebar : null;
  if (view === 'trash') return slots.TrashList;
  return null;
}

export function historyPanelOf(view: View, slots: ShellSlots, showHistoryPanel: boolean, scriptActive: boolean): ComponentType | null {
  return view === 'script' && showHistoryPanel && scriptActive ? slots.HistoryPanel : null;
}
