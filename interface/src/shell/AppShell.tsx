// The window's layout. Until the preferences are known (and while the last script is being reopened) a skeleton
// stands in; then the wide layout of resizable panels, or below the breakpoint the narrow layout with drawers.
import { useEffect, useRef, type JSX } from 'react';
import { useUIStore } from '../stores/UIStore';
import { DesktopLayout } from './DesktopLayout';
import { EngineUnreachableNotice } from './EngineUnreachableNotice';
import { LayoutSkeleton } from './LayoutSkeleton';
import { NarrowLayout } from './NarrowLayout';
import { usePageTitle } from './pageTitle';
import { installRegionCycling } from './regionCycling';
import { historyPanelOf, secondarySidebarOf } from './secondarySidebar';
import { useShellSlots } from './shellSlots';
import { useWideWindow } from './useWideWindow';

function Layout(): JSX.Element {
  const wide = useWideWindow();
  const slots = useShellSlots((state) => state.slots);
  const view = useUIStore((state) => state.currentView);
  const loaded = useUIStore((state) => state.preferencesLoaded || state.preferencesLoadFailed);
  const lastActiveScriptId = useUIStore((state) => state.lastActiveScriptId);
  const showSceneSidebar = useUIStore((state) => state.showSceneSidebar);
  const showHistoryPanel = useUIStore((state) => state.showHistoryPanel);
  const activeScript = slots.useActiveScript();
  const shownOnce = useRef(false);
  usePageTitle(view, activeScript?.title ?? null);
  // Drawers belong to the narrow layout: a window widened past the breakpoint leaves none open for later.
  useEffect(() => {
    const state = useUIStore.getState();
    if (wide && (state.mobileMainSidebarOpen || state.mobileSceneSidebarOpen || state.mobileHistoryPanelOpen)) {
      state.closeMobileSidebars();
    }
  }, [wide]);

  // The last script is being reopened: keep the skeleton rather than flash the welcome card. Only at start, and
  // only when a workspace is there to reopen it.
  const reopening = lastActiveScriptId !== null && activeScript === null && slots.ScriptWorkspace !== null;
  if (!shownOnce.current && (!loaded || reopening)) return <LayoutSkeleton wide={wide} />;
  shownOnce.current = true;

  const scriptActive = activeScript !== null;
  if (!wide) {
    return (
      <NarrowLayout
        SceneSidebar={scriptActive ? slots.SceneSidebar : null}
        HistoryPanel={historyPanelOf(view, slots, true, scriptActive)}
      />
    );
  }
  return (
    <DesktopLayout
      SecondarySidebar={secondarySidebarOf(view, slots, showSceneSidebar, scriptActive)}
      HistoryPanel={historyPanelOf(view, slots, showHistoryPanel, scriptActive)}
    />
  );
}

export function AppShell(): JSX.Element {
  const { slots, version } = useShellSlots();
  useEffect(() => installRegionCycling(), []);
  const Initializer = slots.Initializer;
  const dialogs = slots.dialogs;
  const body = (
    <>
      <Layout />
      {dialogs.map((Dialog, index) => (
        <Dialog key={index} />
      ))}
      <EngineUnreachableNotice />
    </>
  );
  // A registration made after the first render remounts the shell, so registered hooks keep a stable call order.
  return <div className="app-shell" key={version}>{Initializer === null ? body : <Initializer>{body}</Initializer>}</div>;
}
