// The AuthGateway over the engine bridge (`auth.*` and the "auth.changed" event). The engine holds the session and
// its tokens; nothing secret crosses the bridge except the passwords the writer types, on their way in.
import { CONFIG } from '../config/configuration';
import { subscribeTo } from '../engine/api';
import { isDesktopShell } from '../engine/engineBridge';
import type { AppUser, AuthGateway, AuthResult, ProfileResult } from './authGateway';
import { workspaceApi, workspaceBridge } from './workspaceEngine';

/** Where the backend's email links come back to: the desktop program's own origin in the window, else this page's. */
function linkOrigin(): string {
  return isDesktopShell() ? CONFIG.DESKTOP_LINK_ORIGIN : window.location.origin;
}

/** The anonymous user as the interface shows it: the engine's id, no email, the name "Guest". */
export function anonymousAppUser(id: string, now = new Date()): AppUser {
  const time = now.toISOString();
  return { id, email: '', name: 'Guest', createdAt: time, updatedAt: time };
}

type EngineOutcome = { success: true; user?: AppUser } | { success: false; error: string };

function profileResult(outcome: EngineOutcome): ProfileResult {
  return outcome.success ? { success: true, user: outcome.user ?? null } : { success: false, error: outcome.error };
}

export function bridgeAuthGateway(): AuthGateway {
  const api = workspaceApi();
  const anonymousUser = async () => anonymousAppUser((await api.identity.anonymousUserId()).userId);
  return {
    initialize: async () => {
      const state = await api.auth.initialize();
      return { user: state.user, authenticated: state.isAuthenticated };
    },
    anonymousUser,
    signIn: async (email, password): Promise<AuthResult> => {
      const result = await api.auth.signIn({ email, password });
      return result.success ? { success: true, user: result.user, isNewUser: false } : result;
    },
    signUp: async (email, password, name): Promise<AuthResult> => {
      const result = await api.auth.signUp({
        email,
        password,
        ...(name === null ? {} : { name }),
        origin: linkOrigin(),
      });
      if (!result.success) return result;
      if (result.confirmationPending || result.user === null) {
        return { success: true, user: null, confirmationSentTo: result.email };
      }
      return { success: true, user: result.user, isNewUser: true };
    },
    signOut: async () => {
      const result = await api.auth.signOut();
      return result.success ? result.user : anonymousUser();
    },
    updateProfile: async (fields) =>
      profileResult(
        await api.auth.updateProfile({
          ...(fields.name === undefined ? {} : { name: fields.name }),
          ...(fields.avatar_url === undefined ? {} : { avatarUrl: fields.avatar_url }),
        }),
      ),
    changePassword: async (currentPassword, newPassword, confirmPassword) =>
      profileResult(await api.auth.changePassword({ currentPassword, newPassword, confirmPassword })),
    changeEmail: async (currentPassword, email) => profileResult(await api.auth.changeEmail({ email, currentPassword })),
    onAuthChanged: (listener) =>
      subscribeTo(workspaceBridge(), 'auth.changed', ({ user, isAuthenticated }) =>
        listener({ user, authenticated: isAuthenticated }),
      ),
  };
}
