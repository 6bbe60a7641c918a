// The main sidebar's header: the user button with its menu, and beside it the cloud state (not while the user is
// being established). The sync indicator is the one cloud state a writer sees: it includes a lost connection.
import type { JSX } from 'react';
import { useUserStore } from '../../stores/UserStore';
import { SyncIndicator } from '../sync/SyncIndicator';
import { UserMenu } from './UserMenu';
import './account.css';

export function SidebarHeader(): JSX.Element {
  const loading = useUserStore((state) => state.isLoadingUser);
  return (
    <div className="sidebar-header">
      <UserMenu />
      {!loading && <SyncIndicator />}
    </div>
  );
}
