// The account road of the interface: the UserStore's flags and labels, and the checks the profile service makes
// before it asks the engine.
import { describe, expect, it, vi } from 'vitest';
import type { AppUser, AuthGateway, CurrentUser } from './authGateway';
import { anonymousAppUser } from './bridgeAuthGateway';
import { changeEmail, changePassword, updateUserProfile, type ProfileContext } from './profileService';
import { createUserStore } from './UserStore';

const guest = anonymousAppUser('user-1a2b3c4d-5e6', new Date(0));
const ada: AppUser = { id: 'b7f0c1de-0000-4000-8000-000000000001', email: 'ada@example.com', name: 'Ada Lovelace', createdAt: '2026-01-01T00:00:00.000Z', updatedAt: '2026-01-01T00:00:00.000Z' };

function fakeGateway(overrides: Partial<AuthGateway> = {}) {
  const listeners = new Set<(change: CurrentUser) => void>();
  const gateway: AuthGateway = {
    initialize: async () => ({ user: guest, authenticated: false }),
    anonymousUser: async () => guest,
    signIn: async () => ({ success: true, user: ada, isNewUser: false }),
    signUp: async () => ({ success: true, user: ada, isNewUser: true }),
    signOut: async () => guest,
    updateProfile: async () => ({ success: true, user: ada }),
    changePassword: async () => ({ success: true, user: null }),
    changeEmail: async () => ({ success: true, user: ada }),
    onAuthChanged: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    ...overrides,
  };
  return { gateway, listeners, emit: (change: CurrentUser) => [...listeners].forEach((listener) => listener(change)) };
}

const flags = (state: { isAuthenticated: boolean; isAnonymous: boolean; currentUser: AppUser | null }) => ({
  id: state.currentUser?.id ?? null,
  isAuthenticated: state.isAuthenticated,
  isAnonymous: state.isAnonymous,
});

describe('UserStore', () => {
  it('starts with the engine\'s user, follows its events with one listener, and falls back to the guest on failure', async () => {
    const fake = fakeGateway({ initialize: async () => ({ user: ada, authenticated: true }) });
    const store = createUserStore(() => fake.gateway);
    await store.getState().initializeUser();
    await store.getState().initializeUser(); // a second mount of the root
    expect(fake.listeners.size).toBe(1);
    expect(flags(store.getState())).toEqual({ id: ada.id, isAuthenticated: true, isAnonymous: false });
    expect(store.getState().isLoadingUser).toBe(false);

    fake.emit({ user: guest, authenticated: false }); // the session ended elsewhere
    expect(flags(store.getState())).toEqual({ id: guest.id, isAuthenticated: false, isAnonymous: true });
    expect(store.actions.recent.at(-1)).toBe('authStateChange');

    const broken = createUserStore(() => fakeGateway({ initialize: () => Promise.reject(new Error('bridge down')) }).gateway);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await broken.getState().initializeUser();
    expect(flags(broken.getState())).toEqual({ id: guest.id, isAuthenticated: false, isAnonymous: true });
    expect(broken.actions.recent).toEqual(['initializeUser/start', 'initializeUser/error-fallback']);
  });

  it('signs in, reports failures under the form, keeps an unconfirmed sign-up signed out, and signs out to the guest', async () => {
    let answer: Awaited<ReturnType<AuthGateway['signIn']>> = { success: false, error: 'Invalid login credentials' };
    const fake = fakeGateway({
      signIn: async () => answer,
      signUp: async () => ({ success: true, user: null, confirmationSentTo: 'new@example.com' }),
    });
    const store = createUserStore(() => fake.gateway);
    await store.getState().initializeUser();

    await store.getState().login('ada@example.com', 'wrong-password');
    expect(store.getState().loginError).toBe('Invalid login credentials');
    expect(store.getState().isLoggingIn).toBe(false);
    expect(flags(store.getState()).isAuthenticated).toBe(false);

    answer = { success: false, error: '' };
    await store.getState().login('ada@example.com', 'wrong-password');
    expect(store.getState().loginError).toBe('Login failed');

    await store.getState().register('new@example.com', 'secret', null);
    expect(store.getState().pendingConfirmationEmail).toBe('new@example.com');
    expect(flags(store.getState())).toEqual({ id: guest.id, isAuthenticated: false, isAnonymous: true });

    answer = { success: true, user: ada, isNewUser: false };
    await store.getState().login('ada@example.com', 'right-password');
    expect(flags(store.getState())).toEqual({ id: ada.id, isAuthenticated: true, isAnonymous: false });
    expect(store.getState().loginError).toBeNull();

    await store.getState().logout();
    expect(flags(store.getState())).toEqual({ id: guest.id, isAuthenticated: false, isAnonymous: true });
    expect(store.actions.recent.filter((label) => !label.endsWith('/start'))).toEqual([
      'initializeUser/complete',
      'login/failed',
      'login/failed',
      'register/confirmationPending',
      'login/success',
      'logout',
    ]);
  });

  it('turns a thrown sign-up into its message and a failed profile update into the store error', async () => {
    const fake = fakeGateway({
      initialize: async () => ({ user: ada, authenticated: true }),
      signUp: () => Promise.reject(new Error('signUp timed out after 5000ms')),
      updateProfile: async () => ({ success: false, error: '' }),
    });
    const store = createUserStore(() => fake.gateway);
    await store.getState().initializeUser();
    await store.getState().register('x@example.com', 'secret', 'X');
    expect(store.getState().loginError).toBe('signUp timed out after 5000ms');
    await store.getState().updateProfile({ name: 'Ada' });
    expect(store.getState().profileUpdateError).toBe('updateFailed');
    expect(store.getState().isUpdatingProfile).toBe(false);
  });
});

describe('profile service', () => {
  function context(authenticated: boolean, gateway: Partial<AuthGateway> = {}) {
    const adopted: AppUser[] = [];
    const fake = fakeGateway(gateway);
    const spies = {
      updateProfile: vi.spyOn(fake.gateway, 'updateProfile'),
      changePassword: vi.spyOn(fake.gateway, 'changePassword'),
      changeEmail: vi.spyOn(fake.gateway, 'changeEmail'),
    };
    const value: ProfileContext = { gateway: fake.gateway, isAuthenticated: () => authenticated, adopt: (user) => adopted.push(user) };
    return { value, adopted, spies };
  }

  it.each([
    { what: 'a guest', authenticated: false, run: (c: ProfileContext) => changePassword(c, 'old-secret', 'new-secret', 'new-secret'), error: 'notAuthenticated' },
    { what: 'six characters', authenticated: true, run: (c: ProfileContext) => changePassword(c, 'old-secret', 'secret', 'secret'), error: 'weakPassword' },
    { what: 'a different confirmation', authenticated: true, run: (c: ProfileContext) => changePassword(c, 'old-secret', 'new-secret', 'new-secreT'), error: 'passwordMismatch' },
    { what: 'no current password', authenticated: true, run: (c: ProfileContext) => changePassword(c, '', 'new-secret', 'new-secret'), error: 'invalidPassword' },
    { what: 'an address without a dot', authenticated: true, run: (c: ProfileContext) => changeEmail(c, 'old-secret', 'ada@example'), error: 'invalidEmail' },
    { what: 'an address with a blank', authenticated: true, run: (c: ProfileContext) => changeEmail(c, 'old-secret', 'ada @example.com'), error: 'invalidEmail' },
    { what: 'a guest renaming', authenticated: false, run: (c: ProfileContext) => updateUserProfile(c, { name: 'Ada' }), error: 'notAuthenticated' },
  ])('refuses $what with "$error" before asking the engine', async ({ authenticated, run, error }) => {
    const { value, spies } = context(authenticated);
    expect(await run(value)).toEqual({ success: false, error });
    expect(spies.changePassword).not.toHaveBeenCalled();
    expect(spies.changeEmail).not.toHaveBeenCalled();
    expect(spies.updateProfile).not.toHaveBeenCalled();
  });

  it('shows the requested email at once, passes the service\'s text on, and turns an exception into "updateFailed"', async () => {
    const ok = context(true);
    expect((await changeEmail(ok.value, 'old-secret', 'ada@new.example.com')).success).toBe(true);
    expect(ok.spies.changeEmail).toHaveBeenCalledWith('old-secret', 'ada@new.example.com');
    expect(ok.adopted.map((user) => user.email)).toEqual(['ada@new.example.com']);

    const refused = context(true, { changePassword: async () => ({ success: false, error: 'invalidPassword' }) });
    expect(await changePassword(refused.value, 'wrong', 'new-secret', 'new-secret')).toEqual({ success: false, error: 'invalidPassword' });

    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const thrown = context(true, { updateProfile: () => Promise.reject(new Error('update-profile timed out after 5000ms')) });
    expect(await updateUserProfile(thrown.value, { name: 'Ada' })).toEqual({ success: false, error: 'updateFailed' });
    expect(thrown.adopted).toEqual([]);
  });
});
