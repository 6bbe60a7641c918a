// The narrow window: a top bar (menu, where the writer is, the scene list), the content, and the sidebars as drawers.
import type { ComponentType, JSX } from 'react';
import { Drawer } from '../components/Drawer';
import { IconButton } from '../components/IconButton';
import { ListIcon, MenuIcon } from '../components/icons';
import { useT, type TextKey } from '../i18n';
import { useUIStore } from '../stores/UIStore';
import { APP_NAME } from './appName';
import { MainContent } from './MainContent';
import { MainSidebarFrame } from './MainSidebarFrame';
import { useShellSlots } from './shellSlots';

export function NarrowLayout({
  SceneSidebar,
  HistoryPanel,
}: {
  SceneSidebar: ComponentType | null;
  HistoryPanel: ComponentType | null;
}): JSX.Element {
  const t = useT();
  const view = useUIStore((state) => state.currentView);
  const mainOpen = useUIStore((state) => state.mobileMainSidebarOpen);
  const sceneOpen = useUIStore((state) => state.mobileSceneSidebarOpen);
  const historyOpen = useUIStore((state) => state.mobileHistoryPanelOpen);
  const slots = useShellSlots((state) => state.slots);
  const activeScript = slots.useActiveScript();
  const actions = useUIStore.getState();
  const TrashList = slots.TrashList;

  const onScript = view === 'script';
  const title = onScript ? (activeScript?.title ?? APP_NAME) : t(`pageTitles.${view}` as TextKey);
  const subtitle = onScript ? (activeScript?.projectName ?? null) : null;

  return (
    <div className="narrow">
      <header className="topbar" data-shell-region="topbar">
        <IconButton
          label={t('mobile.nav.scripts')}
          icon={<MenuIcon />}
          onClick={() => actions.setMobileMainSidebarOpen(true)}
          data-testid="open-main-drawer"
        />
        <div className="topbar__title">
          {subtitle !== null && <span className="topbar__project">{subtitle}</span>}
          <span className="topbar__script">{title}</span>
        </div>
        {onScript && SceneSidebar !== null ? (
          <IconButton
            label={t('mobile.scene.title')}
            icon={<ListIcon />}
            onClick={() => actions.setMobileSceneSidebarOpen(true)}
            data-testid="open-scene-drawer"
          />
        ) : (
          <span className="topbar__spacer" />
        )}
      </header>
      <main className="content" data-testid="content">
        {view === 'trash' && TrashList !== null ? <TrashList /> : <MainContent wide={false} />}
      </main>
      <Drawer side="left" open={mainOpen} onOpenChange={actions.setMobileMainSidebarOpen} title={t('mobile.nav.scripts')} testId="main-drawer">
        <MainSidebarFrame />
      </Drawer>
      {SceneSidebar !== null && (
        <Drawer side="right" open={sceneOpen} onOpenChange={actions.setMobileSceneSidebarOpen} title={t('mobile.scene.title')} testId="scene-drawer">
          <aside className="sidebar secondary-sidebar">
            <SceneSidebar />
          </aside>
        </Drawer>
      )}
      {HistoryPanel !== null && (
        <Drawer side="right" open={historyOpen} onOpenChange={actions.setMobileHistoryPanelOpen} title={t('mobile.history.title')}>
          <aside className="sidebar history-panel">
            <HistoryPanel />
          </aside>
        </Drawer>
      )}
    </div>
  );
}
