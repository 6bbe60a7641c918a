// The main sidebar's frame: header, scrolling body and footer, each filled by the features that own them.
import type { JSX } from 'react';
import { VarluneMark } from '../components/icons';
import { useT } from '../i18n';
import { APP_NAME } from './appName';
import { useShellSlots } from './shellSlots';

export function MainSidebarFrame(): JSX.Element {
  const t = useT();
  const { MainSidebarHeader, MainSidebarQuickAccess, MainSidebar, MainSidebarFooter } = useShellSlots((state) => state.slots);
  return (
    <nav className="sidebar main-sidebar" aria-label={t('mobile.nav.scripts')} data-testid="main-sidebar" data-shell-region="main-sidebar">
      <div className="sidebar__header">
        {MainSidebarHeader !== null ? (
          <MainSidebarHeader />
        ) : (
          <div className="brand">
            <VarluneMark size={18} />
            <span className="brand__name">{APP_NAME}</span>
          </div>
        )}
      </div>
      {MainSidebarQuickAccess !== null && <MainSidebarQuickAccess />}
      <div className="sidebar__body">{MainSidebar !== null && <MainSidebar />}</div>
      {MainSidebarFooter !== null && (
        <div className="sidebar__footer">
          <MainSidebarFooter />
        </div>
      )}
    </nav>
  );
}
