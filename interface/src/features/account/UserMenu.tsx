// The user button of the main sidebar's header and its menu: who is signed in ("Guest" without an account) with the
// sync state in a short line, the entry to sign in or to the profile, the theme and language submenus, and "Log out"
// at the bottom for an account.
import type { JSX } from 'react';
import * as RadixMenu from '@radix-ui/react-dropdown-menu';
import { Menu, MenuContent, MenuItem, MenuSeparator, MenuTrigger } from '../../components/Menu';
import { Spinner } from '../../components/Spinner';
import { toast } from '../../components/toast';
import { useT } from '../../i18n';
import { LanguageSubmenu, ThemeSubmenu } from '../../shell/theme/AppearanceMenus';
import { useUIStore } from '../../stores/UIStore';
import { useUserStore } from '../../stores/UserStore';
import { useSyncIndicator } from '../sync/useSyncIndicator';
import { userInitials } from './userDisplay';

export async function logOutFromMenu(): Promise<void> {
  const leaving = useUserStore.getState().currentUser?.name || 'User';
  await useUserStore.getState().logout();
  toast.success([{ value: leaving }, { value: ' ' }, 'auth.loggedOut']);
}

export function openProfile(): void {
  const ui = useUIStore.getState();
  ui.setSettingsTab('profile');
  ui.navigateTo('settings');
}

export function UserMenu(): JSX.Element {
  const t = useT();
  const user = useUserStore((state) => state.currentUser);
  const authenticated = useUserStore((state) => state.isAuthenticated);
  const loading = useUserStore((state) => state.isLoadingUser);
  const name = authenticated && user !== null ? user.name : t('mainSidebar.userMenu.guest');
  const secondLine = authenticated && user !== null ? user.email : t('mainSidebar.userMenu.signInToSync');
  const initials = userInitials(user, authenticated);
  const sync = useSyncIndicator();

  if (loading) {
    return (
      <button type="button" className="user-button" disabled data-testid="user-button">
        <Spinner label={t('mainSidebar.header.loading')} size={14} />
        <span className="user-button__name">{t('mainSidebar.header.loading')}</span>
      </button>
    );
  }
  return (
    <Menu>
      <MenuTrigger asChild>
        <button type="button" className="user-button" data-testid="user-button">
          <span className="avatar" aria-hidden="true">
            {initials}
          </span>
          <span className="user-button__name">{name}</span>
        </button>
      </MenuTrigger>
      <MenuContent align="start" className="menu user-menu">
        <RadixMenu.Label className="menu__label user-menu__label">
          <span className="user-menu__account">
            <span className="avatar avatar--large" aria-hidden="true">
              {initials}
            </span>
            <span className="user-menu__lines">
              <span className="user-menu__name" data-testid="user-menu-name">
                {name}
              </span>
              <span className="user-menu__second">{secondLine}</span>
              <span className={`user-menu__sync user-menu__sync--${sync.state}`} data-testid="user-menu-sync">
                {sync.label}
              </span>
            </span>
          </span>
        </RadixMenu.Label>
        <MenuSeparator />
        {authenticated ? (
          <MenuItem onSelect={openProfile}>{t('mainSidebar.userMenu.profile')}</MenuItem>
        ) : (
          <MenuItem onSelect={() => useUserStore.getState().setShowAuthDialog(true)}>
            {t('mainSidebar.userMenu.signInCreateAccount')}
          </MenuItem>
        )}
        <MenuSeparator />
        <ThemeSubmenu />
        <LanguageSubmenu />
        {authenticated && (
          <>
            <MenuSeparator />
            <MenuItem onSelect={() => void logOutFromMenu()}>{t('mainSidebar.userMenu.logOut')}</MenuItem>
          </>
        )}
      </MenuContent>
    </Menu>
  );
}
