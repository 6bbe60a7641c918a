// The connection state beside the user menu. A guest sees "Offline" and a click opens the sign-in dialog; a
// signed-in writer sees whether the backend answers (quickly, slowly, not at all, or not yet known) and a click
// asks for a check now.
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { useT, type TextKey } from '../../i18n';
import { checkConnectionNow, useConnectionStore } from '../../stores/ConnectionStore';
import { useUserStore } from '../../stores/UserStore';
import { CloudAlertIcon, CloudCheckIcon, CloudIcon, CloudOffIcon } from './accountIcons';

const LOOKS = {
  online: { icon: CloudCheckIcon, label: 'mainSidebar.connection.online' },
  degraded: { icon: CloudAlertIcon, label: 'mainSidebar.connection.degraded' },
  offline: { icon: CloudOffIcon, label: 'mainSidebar.syncQueue.disconnected' },
  unknown: { icon: CloudIcon, label: 'mainSidebar.connection.unknown' },
} as const satisfies Record<string, { icon: unknown; label: TextKey }>;

export function ConnectionIndicator(): JSX.Element {
  const t = useT();
  const authenticated = useUserStore((state) => state.isAuthenticated);
  const state = useConnectionStore((store) => store.state);
  if (!authenticated) {
    return (
      <IconButton
        label={t('mainSidebar.userMenu.syncStatus.offline')}
        icon={<CloudOffIcon />}
        className="connection-indicator"
        data-state="guest"
        data-testid="connection-indicator"
        onClick={() => useUserStore.getState().setShowAuthDialog(true)}
      />
    );
  }
  const look = LOOKS[state];
  const Glyph = look.icon;
  return (
    <IconButton
      label={t(look.label)}
      icon={<Glyph />}
      className={`connection-indicator connection-indicator--${state}`}
      data-state={state}
      data-testid="connection-indicator"
      onClick={checkConnectionNow}
    />
  );
}
