// The current user. Without an account (the only path so far) the writer is the anonymous local user, whose id the
// engine makes once and keeps; every start hands out the same id, so the writer's projects are found again.
import { create } from 'zustand';
import { createActionLog, labelledSetter } from './actionLabels';
import { workspaceApi } from './workspaceEngine';

export interface AppUser {
  id: string;
  isAnonymous: boolean;
  /** The name shown in greetings; null for the anonymous writer. */
  name: string | null;
}

export interface UserState {
  user: AppUser | null;
  isInitializing: boolean;
  initializeUser(): Promise<AppUser | null>;
}

export const userActionLog = createActionLog();

export const useUserStore = create<UserState>()((setState) => {
  const set = labelledSetter<UserState>(setState, userActionLog);
  return {
    user: null,
    isInitializing: false,
    initializeUser: async () => {
      set('initializeUser/start', { isInitializing: true });
      try {
        const { userId } = await workspaceApi().identity.anonymousUserId();
        const user: AppUser = { id: userId, isAnonymous: true, name: null };
        set('initializeUser/anonymous', { user, isInitializing: false });
        return user;
      } catch (error) {
        console.error('[Auth] Error initializing user:', error);
        set('initializeUser/error', { isInitializing: false });
        return null;
      }
    },
  };
});
