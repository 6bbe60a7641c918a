// The AuthGateway over the engine bridge.
import type { AppUser, AuthGateway } from './authGateway';
import { workspaceApi } from './workspaceEngine';

const NOT_CONFIGURED = 'Supabase not configured';

/** The anonymous user as the interface shows it: the engine's id, no email, the name "Guest". */
export function anonymousAppUser(id: string, now = new Date()): AppUser {
  const time = now.toISOString();
  return { id, email: '', name: 'Guest', createdAt: time, updatedAt: time };
}

export function bridgeAuthGateway(): AuthGateway {
  const anonymousUser = async () => anonymousAppUser((await workspaceApi().identity.anonymousUserId()).userId);
  return {
    initialize: async () => ({ user: await anonymousUser(), authenticated: false }),
    anonymousUser,
    signIn: async () => ({ success: false, error: NOT_CONFIGURED }),
    signUp: async () => ({ success: false, error: NOT_CONFIGURED }),
    signOut: anonymousUser,
    updateProfile: async () => ({ success: false, error: 'notAuthenticated' }),
    changePassword: async () => ({ success: false, error: 'notAuthenticated' }),
    changeEmail: async () => ({ success: false, error: 'notAuthenticated' }),
    onAuthChanged: () => () => undefined,
  };
}
