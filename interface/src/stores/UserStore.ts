// The current user as the interface sees it. Without an account the writer is the anonymous local user ("Guest");
// with one, the account's user. The engine owns the session and its secrets; this store asks it (through the
// AuthGateway) and follows its "the user changed" events. Every change carries an action label.
//
// Invariant kept by every change of the user: `isAuthenticated` = a user is present and its id is not the anonymous
// one; `isAnonymous` = no user, or the anonymous one.
import { create, type StoreApi, type UseBoundStore } from 'zustand';
import { createActionLog, labelledSetter, type ActionLog } from './actionLabels';
import type { AppUser, AuthGateway, AuthResult, CurrentUser, ProfileFields, ProfileResult } from './authGateway';
import { bridgeAuthGateway } from './bridgeAuthGateway';
import { updateUserProfile, type ProfileContext } from './profileService';

export type { AppUser } from './authGateway';

export interface UserFields {
  currentUser: AppUser | null;
  isAuthenticated: boolean;
  isAnonymous: boolean;
  isLoadingUser: boolean;
  isLoggingIn: boolean;
  loginError: string | null;
  showAuthDialog: boolean;
  isUpdatingProfile: boolean;
  profileUpdateError: string | null;
  /** A sign-up waits for its email to be confirmed: the address the confirmation went to. */
  pendingConfirmationEmail: string | null;
}

export interface UserActions {
  setCurrentUser(user: AppUser | null, authenticated?: boolean): void;
  initializeUser(): Promise<AppUser | null>;
  login(email: string, password: string): Promise<AuthResult>;
  register(email: string, password: string, name: string | null): Promise<AuthResult>;
  logout(): Promise<void>;
  clearLoginError(): void;
  setShowAuthDialog(open: boolean): void;
  updateProfile(fields: ProfileFields): Promise<ProfileResult>;
  clearProfileUpdateError(): void;
  /** Adopts a user handed in by the profile service after a successful change. */
  applyProfileChange(user: AppUser): void;
  /** What the profile service needs: the gateway, whether an account is signed in, and how to adopt its answer. */
  profileContext(): ProfileContext;
}

export type UserState = UserFields & UserActions;
export type UserStoreApi = UseBoundStore<StoreApi<UserState>> & { actions: ActionLog };

const INITIAL: UserFields = {
  currentUser: null,
  isAuthenticated: false,
  isAnonymous: true,
  isLoadingUser: false,
  isLoggingIn: false,
  loginError: null,
  showAuthDialog: false,
  isUpdatingProfile: false,
  profileUpdateError: null,
  pendingConfirmationEmail: null,
};

function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

/** The flags that follow from a user: see the invariant above. */
function userFields(user: AppUser | null, authenticated: boolean): Pick<UserFields, 'currentUser' | 'isAuthenticated' | 'isAnonymous'> {
  const signedIn = user !== null && authenticated;
  return { currentUser: user, isAuthenticated: signedIn, isAnonymous: !signedIn };
}

export function createUserStore(gateway: () => AuthGateway = bridgeAuthGateway): UserStoreApi {
  const log = createActionLog();
  let unsubscribe: (() => void) | null = null;

  const store = create<UserState>()((rawSet, get) => {
    const set = labelledSetter(rawSet, log);

    const follow = () => {
      // One listener for the life of the store: a second initialisation replaces the first.
      unsubscribe?.();
      unsubscribe = gateway().onAuthChanged(({ user, authenticated }: CurrentUser) => {
        console.info('[UserStore] Auth state changed:', authenticated ? user.email : 'anonymous');
        set('authStateChange', { ...userFields(user, authenticated), pendingConfirmationEmail: null });
      });
    };

    const profileContext = (): ProfileContext => ({
      gateway: gateway(),
      isAuthenticated: () => get().isAuthenticated,
      adopt: (user) => get().applyProfileChange(user),
    });

    const signInOrUp = async (
      kind: 'login' | 'register',
      run: () => Promise<AuthResult>,
      fallback: string,
    ): Promise<AuthResult> => {
      set(`${kind}/start`, { isLoggingIn: true, loginError: null, pendingConfirmationEmail: null });
      try {
        const result = await run();
        if (!result.success) {
          set(`${kind}/failed`, { isLoggingIn: false, loginError: result.error || fallback });
        } else if (result.user === null) {
          set(`${kind}/confirmationPending`, { isLoggingIn: false, pendingConfirmationEmail: result.confirmationSentTo });
        } else {
          set(`${kind}/success`, { isLoggingIn: false, ...userFields(result.user, true) });
        }
        return result;
      } catch (error) {
        const message = errorText(error, fallback);
        set(`${kind}/error`, { isLoggingIn: false, loginError: message });
        return { success: false, error: message };
      }
    };

    return {
      ...INITIAL,

      setCurrentUser: (user, authenticated = user !== null) => set('setCurrentUser', userFields(user, authenticated)),

      initializeUser: async () => {
        set('initializeUser/start', { isLoadingUser: true });
        try {
          const { user, authenticated } = await gateway().initialize();
          follow();
          set('initializeUser/complete', { ...userFields(user, authenticated), isLoadingUser: false });
          console.info('[UserStore] Initialized:', authenticated ? user.email : 'anonymous');
          return user;
        } catch (error) {
          console.error('[UserStore] Error initializing user:', error);
          try {
            const user = await gateway().anonymousUser();
            set('initializeUser/error-fallback', { ...userFields(user, false), isLoadingUser: false });
            return user;
          } catch {
            set('initializeUser/error-fallback', { ...userFields(null, false), isLoadingUser: false });
            return null;
          }
        }
      },

      login: (email, password) => signInOrUp('login', () => gateway().signIn(email, password), 'Login failed'),

      register: (email, password, name) =>
        signInOrUp('register', () => gateway().signUp(email, password, name), 'Registration failed'),

      logout: async () => {
        // The engine switches to the anonymous user at once and tells the server behind it.
        let anonymous: AppUser | null = null;
        try {
          anonymous = await gateway().signOut();
        } catch (error) {
          console.error('[Auth] Error signing out from Supabase:', error);
          anonymous = await gateway()
            .anonymousUser()
            .catch(() => null);
        }
        set('logout', {
          ...userFields(anonymous, false),
          isLoadingUser: false,
          isLoggingIn: false,
          loginError: null,
          pendingConfirmationEmail: null,
        });
        console.info('[UserStore] User logged out, reverted to anonymous');
      },

      clearLoginError: () => set('clearLoginError', { loginError: null }),
      setShowAuthDialog: (open) =>
        set('setShowAuthDialog', open ? { showAuthDialog: true } : { showAuthDialog: false, pendingConfirmationEmail: null }),

      updateProfile: async (fields) => {
        set('updateProfile/start', { isUpdatingProfile: true, profileUpdateError: null });
        try {
          const result = await updateUserProfile(profileContext(), fields);
          if (result.success) {
            set('updateProfile/success', { isUpdatingProfile: false });
          } else {
            set('updateProfile/failed', { isUpdatingProfile: false, profileUpdateError: result.error || 'Failed to update profile' });
          }
          return result;
        } catch (error) {
          const message = errorText(error, 'Failed to update profile');
          set('updateProfile/error', { isUpdatingProfile: false, profileUpdateError: message });
          return { success: false, error: message };
        }
      },

      clearProfileUpdateError: () => set('clearProfileUpdateError', { profileUpdateError: null }),

      applyProfileChange: (user) => set('setCurrentUser', userFields(user, get().isAuthenticated)),
      profileContext,
    };
  });
  return Object.assign(store, { actions: log });
}

/** The interface's one UserStore. */
export const useUserStore = createUserStore();
