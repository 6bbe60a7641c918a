// The main sidebar's header: the user button with its menu, beside it the cloud state (not while the user is being
// established), and the "+" that creates a project. The sync indicator is the one cloud state a writer sees: it
// includes a lost connection.
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { PlusIcon } from '../../components/icons';
import { useT } from '../../i18n';
import { useUIStore } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';
import { SyncIndicator } from '../sync/SyncIndicator';
import { UserMenu } from './UserMenu';
import './account.css';

export function SidebarHeader(): JSX.Element {
  const t = useT();
  const loading = useUserStore((state) => state.isLoadingUser);
  return (
    <div className="sidebar-header">
      <UserMenu />
      {!loading && <SyncIndicator />}
      <IconButton
        label={t('mainSidebar.header.createNewProject')}
        icon={<PlusIcon />}
        onClick={() => useUIStore.getState().setShowNewProjectDialog(true)}
        data-testid="header-new-project"
      />
    </div>
  );
}
