// The wide window: one row of resizable panels with 1 px handles - main sidebar, the view's secondary sidebar, the
// content (with the history panel beside it when open). A dragged width is stored shortly after the last movement.
import { useEffect, useRef, type ComponentType, type JSX } from 'react';
import { Group, Panel, Separator, type Layout } from 'react-resizable-panels';
import { CONFIG } from '../config/configuration';
import { useUIStore } from '../stores/UIStore';
import { CONTENT_MIN_PERCENT, HISTORY_PANEL_PERCENT, MAIN_SIDEBAR_PERCENT, SCENE_SIDEBAR_PERCENT } from './layoutLimits';
import { MainContent } from './MainContent';
import { MainSidebarFrame } from './MainSidebarFrame';

const MAIN_ID = 'main-sidebar';
const SECONDARY_ID = 'secondary-sidebar';

const percent = (value: number) => `${value}%`;

/** Stores the sidebar widths from a finished drag, 300 ms after the last one. */
function useWidthSaver(): (layout: Layout) => void {
  const timer = useRef<number | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
  }, []);
  return (layout) => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => {
      timer.current = null;
      const state = useUIStore.getState();
      const main = layout[MAIN_ID];
      const secondary = layout[SECONDARY_ID];
      if (main !== undefined && Math.abs(main - state.mainSidebarWidth) >= 0.05) state.setMainSidebarWidth(round(main));
      if (secondary !== undefined && Math.abs(secondary - state.sceneSidebarWidth) >= 0.05) {
        state.setSceneSidebarWidth(round(secondary));
      }
    }, CONFIG.UI_CHANGE_DEBOUNCE_TIME);
  };
}

function round(value: number): number {
  return Math.round(value * 100) / 100;
}

export function DesktopLayout({
  SecondarySidebar,
  HistoryPanel,
}: {
  SecondarySidebar: ComponentType | null;
  HistoryPanel: ComponentType | null;
}): JSX.Element {
  const showMain = useUIStore((state) => state.showMainSidebar);
  // The widths are read once per mount of a panel: the panels own their size while the writer drags.
  const { mainSidebarWidth, sceneSidebarWidth } = useUIStore.getState();
  const saveWidths = useWidthSaver();

  return (
    <Group
      orientation="horizontal"
      className="workspace"
      id="workspace"
      onLayoutChanged={(layout, meta) => {
        if (meta.isUserInteraction) saveWidths(layout);
      }}
    >
      {showMain && (
        <>
          <Panel
            id={MAIN_ID}
            className="panel"
            defaultSize={percent(mainSidebarWidth)}
            minSize={percent(MAIN_SIDEBAR_PERCENT.min)}
            maxSize={percent(MAIN_SIDEBAR_PERCENT.max)}
          >
            <MainSidebarFrame />
          </Panel>
          <Separator className="resize-handle" id="main-sidebar-handle" />
        </>
      )}
      {SecondarySidebar !== null && (
        <>
          <Panel
            id={SECONDARY_ID}
            className="panel"
            defaultSize={percent(sceneSidebarWidth)}
            minSize={percent(SCENE_SIDEBAR_PERCENT.min)}
            maxSize={percent(SCENE_SIDEBAR_PERCENT.max)}
          >
            <aside className="sidebar secondary-sidebar" data-testid="secondary-sidebar" data-shell-region="secondary-sidebar">
              <SecondarySidebar />
            </aside>
          </Panel>
          <Separator className="resize-handle" id="secondary-sidebar-handle" />
        </>
      )}
      <Panel id="content" className="panel" minSize={percent(CONTENT_MIN_PERCENT)}>
        {HistoryPanel === null ? (
          <main className="content" data-testid="content">
            <MainContent wide />
          </main>
        ) : (
          <Group orientation="horizontal" id="content-with-history">
            <Panel id="content-main" className="panel" defaultSize={percent(100 - HISTORY_PANEL_PERCENT.initial)}>
              <main className="content" data-testid="content">
                <MainContent wide />
              </main>
            </Panel>
            <Separator className="resize-handle" />
            <Panel
              id="history-panel"
              className="panel"
              defaultSize={percent(HISTORY_PANEL_PERCENT.initial)}
              minSize={percent(HISTORY_PANEL_PERCENT.min)}
              maxSize={percent(HISTORY_PANEL_PERCENT.max)}
            >
              <aside className="sidebar history-panel" data-shell-region="history-panel">
                <HistoryPanel />
              </aside>
            </Panel>
          </Group>
        )}
      </Panel>
    </Group>
  );
}
