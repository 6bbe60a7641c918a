// What the UserStore needs from the engine's account services. The engine owns the session, its secrets, the cloud
// calls and their time limits; the interface only asks and listens. Tests hand in a gateway of their own.
import type { AppUser } from '../engine/api/auth';

export type { AppUser };

export interface CurrentUser {
  user: AppUser;
  authenticated: boolean;
}

export type AuthResult =
  | { success: true; user: AppUser; isNewUser: boolean }
  /** The account exists but waits for its email to be confirmed: nobody is signed in yet. */
  | { success: true; user: null; confirmationSentTo: string }
  | { success: false; error: string };

export type ProfileResult = { success: true; user: AppUser | null } | { success: false; error: string };

export interface ProfileFields {
  name?: string;
  avatar_url?: string;
}

export interface AuthGateway {
  /** The start-up user: a validated or cached account, else the anonymous user. */
  initialize(): Promise<CurrentUser>;
  /** The anonymous user as it is now (same id on every call). */
  anonymousUser(): Promise<AppUser>;
  signIn(email: string, password: string): Promise<AuthResult>;
  signUp(email: string, password: string, name: string | null): Promise<AuthResult>;
  /**
   * Ends the session and answers the anonymous user, now current; the server is told behind it (its failures are
   * the engine's to log). Local data stays.
   */
  signOut(): Promise<AppUser>;
  updateProfile(fields: ProfileFields): Promise<ProfileResult>;
  changePassword(currentPassword: string, newPassword: string, confirmPassword: string): Promise<ProfileResult>;
  changeEmail(currentPassword: string, email: string): Promise<ProfileResult>;
  /** The current user changed outside a call of this gateway (a session event); returns the unsubscribe. */
  onAuthChanged(listener: (change: CurrentUser) => void): () => void;
}
