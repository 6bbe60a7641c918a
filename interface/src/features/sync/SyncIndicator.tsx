// The cloud state beside the user menu, for every writer: a guest sees "Offline" and a click opens the sign-in
// dialog; a signed-in writer sees the sync state (which includes a lost connection) and a click opens the queue.
import { useState, type JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { useSyncStore } from '../../stores/SyncStore';
import { useUserStore } from '../../stores/UserStore';
import { CloudAlertIcon, CloudCheckIcon, CloudOffIcon } from '../account/accountIcons';
import { CloudSyncIcon, CloudUploadIcon } from './syncIcons';
import { useSyncIndicator } from './useSyncIndicator';
import { SyncQueuePanel } from './SyncQueuePanel';
import type { SyncIndicatorState } from './syncIndicatorRules';
import './sync.css';

const ICONS: Record<SyncIndicatorState, typeof CloudCheckIcon> = {
  offline: CloudOffIcon,
  disconnected: CloudOffIcon,
  syncing: CloudSyncIcon,
  failed: CloudAlertIcon,
  pending: CloudUploadIcon,
  synced: CloudCheckIcon,
};

export function SyncIndicator(): JSX.Element {
  const { state, label } = useSyncIndicator();
  const signedIn = useUserStore((store) => store.isAuthenticated);
  const pending = useSyncStore((store) => store.status?.pending ?? 0);
  const [panelOpen, setPanelOpen] = useState(false);
  const Glyph = ICONS[state];
  return (
    <>
      <IconButton
        label={label}
        icon={<Glyph />}
        className={`sync-indicator sync-indicator--${state}`}
        data-state={state}
        data-pending={pending}
        data-testid="sync-indicator"
        onClick={() => (signedIn ? setPanelOpen(true) : useUserStore.getState().setShowAuthDialog(true))}
      />
      {signedIn && <SyncQueuePanel open={panelOpen} onOpenChange={setPanelOpen} />}
    </>
  );
}
