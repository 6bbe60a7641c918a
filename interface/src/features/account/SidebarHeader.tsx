// The main sidebar's header: the user button with its menu, and beside it the connection state (not while the
// user is being established).
import type { JSX } from 'react';
import { useUserStore } from '../../stores/UserStore';
import { ConnectionIndicator } from './ConnectionIndicator';
import { UserMenu } from './UserMenu';
import './account.css';

export function SidebarHeader(): JSX.Element {
  const loading = useUserStore((state) => state.isLoadingUser);
  return (
    <div className="sidebar-header">
      <UserMenu />
      {!loading && <ConnectionIndicator />}
    </div>
  );
}
