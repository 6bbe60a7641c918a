// Generated from engine/bridge/contract/auth.json by `npm run contract`: edit that file, not this one.
// `auth.*`: who the writer is and their account. The engine owns the cloud client, the session and its tokens; the
// interface only ever sees the current user (`AppUser`), results and events. Tokens never cross the bridge.  Pointing
// the program at a backend (the README says more): the environment variables VARLUNE_SUPABASE_URL and
// VARLUNE_SUPABASE_KEY, or the keys "supabaseUrl" and "supabaseKey" of settings.json in the data folder (the
// environment wins). Without both, every call that needs the backend answers { success: false, error: "Supabase not
// configured" } and the writer is the anonymous user. For tests, start the stand-in with cloud/tests/with-cloud.sh
// and run `VARLUNE_SUPABASE_URL=http://127.0.0.1:<port> VARLUNE_SUPABASE_KEY=<api key> varlune-cli serve ...`. 
// Events (see events.ts): "auth.changed" whenever the current user changes or is refreshed, "notice" for the
// once-only messages (for example the session kept in memory only).  Local data: when an account signs in (sign-in,
// sign-up, confirmation link) after the anonymous writer, the engine hands the anonymous writer's local projects
// (trashed ones too) to the account before "auth.changed" fires; another account's projects never move. Signing out
// keeps every local project. Reload the project tree on "auth.changed". The keys "varlune_anonymous_user_id",
// "varlune_auth_user" and "varlune_auth_session" are the engine's: `kv.*` refuses them (use identity.anonymousUserId
// and auth.currentUser).
import { defineMethod, param, type NoParams } from './method';

/** The current user as the interface sees it. Dates are ISO-8601 texts. */
export interface AppUser {
  /** The anonymous user id ("user-" + 12 characters), or the account's user id (a UUID). */
  id: string;
  /** Empty for the anonymous user. */
  email: string;
  /** "Guest" for the anonymous user; else the metadata name, the part of the email before "@", or "User". */
  name: string;
  avatarUrl?: string;
  createdAt: string;
  updatedAt: string;
}

/** Where the current user came from. */
export interface UserState {
  user: AppUser;
  /** A signed-in account is current (validated or taken from the cache). */
  isAuthenticated: boolean;
  /** The account was taken from the cache because the backend did not answer; not yet validated by the server. */
  fromCache: boolean;
  /** The backend address and key are set. */
  configured: boolean;
}

/** A failed operation: the service's own text, one of the fixed texts, or (profile calls) a `ProfileErrorCode`. */
export interface Failure {
  success: false;
  error: string;
}

export type Outcome<T = Record<never, never>> = ({ success: true } & T) | Failure;

/** The error codes of the profile calls; their messages live in the settings texts under `profile.errors`. */
export type ProfileErrorCode = 'networkError' | 'invalidPassword' | 'weakPassword' | 'passwordMismatch' | 'emailInUse' | 'invalidEmail' | 'updateFailed' | 'notAuthenticated';

export type SignInResult = Outcome<{ user: AppUser; isNewUser: false }>;

/**
 * A sign-up either signs the writer in at once (`confirmationPending` false, `user` set) or, when the backend first
 * wants the email confirmed, leaves them signed out: `confirmationPending` true, `user` null; show "check your email"
 * for `email`. The link in that email lands on /auth/callback.
 */
export type SignUpResult = Outcome<{ user: AppUser | null; isNewUser: true; confirmationPending: boolean; email: string }>;

/**
 * What the callback page learnt from the address it was opened with: `event` is "SIGNED_IN" after a confirmation link,
 * "PASSWORD_RECOVERY" after a reset link (then ask for a new password).
 */
export type CallbackResult = Outcome<{ event: 'SIGNED_IN' | 'PASSWORD_RECOVERY'; user: AppUser }>;

export const authMethods = {
  /**
   * Start-up resolution, once per interface: asks the server for the session's user within 2000 ms; without an answer
   * gives the cached account (`fromCache` true) or the anonymous user. Later calls answer the current state.
   */
  initialize: defineMethod<NoParams, UserState>('auth.initialize', [], 'UserState'),
  /** The current state at once, without asking the server. */
  currentUser: defineMethod<NoParams, UserState>('auth.currentUser', [], 'UserState'),
  /** Password sign-in. Failure texts are the service's own, or "Login failed". */
  signIn: defineMethod<{ email: string; password: string }, SignInResult>(
    'auth.signIn',
    [param('email', 'string'), param('password', 'string')],
    'SignInResult',
  ),
  /**
   * Sign-up with an optional display name. `origin` is the interface's origin (location.origin); the confirmation link
   * returns to origin + "/auth/callback". Failure texts are the service's own, or "Registration failed".
   */
  signUp: defineMethod<{ email: string; password: string; name?: string; origin?: string }, SignUpResult>(
    'auth.signUp',
    [param('email', 'string'), param('password', 'string'), param('name', 'string', { optional: true }), param('origin', 'string', { optional: true })],
    'SignUpResult',
  ),
  /**
   * Ends the session (the server is told in the background) and makes the anonymous user current. Local data stays.
   */
  signOut: defineMethod<NoParams, Outcome<{ user: AppUser }>>('auth.signOut', [], 'Outcome<{ user: AppUser }>'),
  /** Sets the display name and/or avatar address; answers the updated user. Errors: a code or the service's text. */
  updateProfile: defineMethod<{ name?: string; avatarUrl?: string }, Outcome<{ user: AppUser }>>(
    'auth.updateProfile',
    [param('name', 'string', { optional: true }), param('avatarUrl', 'string', { optional: true })],
    'Outcome<{ user: AppUser }>',
  ),
  /**
   * New password after checking the current one: "invalidPassword" when it is wrong, "weakPassword" under 8
   * characters, "passwordMismatch" when the confirmation differs.
   */
  changePassword: defineMethod<{ currentPassword: string; newPassword: string; confirmPassword: string }, Outcome>(
    'auth.changePassword',
    [param('currentPassword', 'string'), param('newPassword', 'string'), param('confirmPassword', 'string')],
    'Outcome',
  ),
  /** New email after checking the current password: "invalidEmail", "emailInUse", "invalidPassword". */
  changeEmail: defineMethod<{ email: string; currentPassword: string }, Outcome<{ user: AppUser }>>(
    'auth.changeEmail',
    [param('email', 'string'), param('currentPassword', 'string')],
    'Outcome<{ user: AppUser }>',
  ),
  /** Asks the backend to email a password-reset link that lands on origin + "/auth/callback?type=recovery". */
  requestPasswordReset: defineMethod<{ email: string; origin?: string }, Outcome>(
    'auth.requestPasswordReset',
    [param('email', 'string'), param('origin', 'string', { optional: true })],
    'Outcome',
  ),
  /**
   * Finishes a confirmation or reset link: pass the callback page's `location.search` and `location.hash` as they are.
   * On success the session is stored and "auth.changed" fires. A failure's `error` is the link's own
   * "error_description"/"error" when it carries one.
   */
  completeCallback: defineMethod<{ query: string; fragment: string }, CallbackResult>(
    'auth.completeCallback',
    [param('query', 'string'), param('fragment', 'string')],
    'CallbackResult',
  ),
  /**
   * Sets a new password for the signed-in session without asking for the current one: only right after a reset link (a
   * "PASSWORD_RECOVERY" callback); otherwise "notAuthenticated". Under 8 characters: "weakPassword".
   */
  updatePassword: defineMethod<{ password: string }, Outcome>(
    'auth.updatePassword',
    [param('password', 'string')],
    'Outcome',
  ),
};
