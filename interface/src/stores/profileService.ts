// Changes of the signed-in writer's name, password and email. The checks that need no server run here first; the
// engine then makes the call (under its time limit) and answers a result. Changing the password or the email asks
// for the current password, which the engine verifies before it changes anything: a session left open on a shared
// machine must not be enough to take the account over.
//
// A failure's `error` is one of the codes below or a text from the service; the account feature's
// `profileErrorText` shows either.
import { CONFIG } from '../config/configuration';
import type { AppUser, AuthGateway, ProfileFields, ProfileResult } from './authGateway';

export const PROFILE_ERRORS = {
  networkError: 'networkError',
  invalidPassword: 'invalidPassword',
  weakPassword: 'weakPassword',
  passwordMismatch: 'passwordMismatch',
  emailInUse: 'emailInUse',
  invalidEmail: 'invalidEmail',
  updateFailed: 'updateFailed',
  notAuthenticated: 'notAuthenticated',
} as const;

export type ProfileErrorCode = keyof typeof PROFILE_ERRORS;


// One or more characters that are neither blanks nor at signs, an at sign, the same again, a dot, the same again.
const EMAIL_FORM = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isEmailForm(email: string): boolean {
  return EMAIL_FORM.test(email);
}

export function validatePasswordStrength(password: string): { valid: true } | { valid: false; error: ProfileErrorCode } {
  return password.length >= CONFIG.MIN_PASSWORD_LENGTH ? { valid: true } : { valid: false, error: 'weakPassword' };
}

export interface ProfileContext {
  gateway: AuthGateway;
  isAuthenticated(): boolean;
  /** Adopts the user the server answered with. */
  adopt(user: AppUser): void;
}

const failed = (error: string): ProfileResult => ({ success: false, error });

async function guarded(context: ProfileContext, what: string, run: () => Promise<ProfileResult>): Promise<ProfileResult> {
  try {
    const result = await run();
    if (!result.success) return failed(result.error || 'updateFailed');
    if (result.user !== null) context.adopt(result.user);
    return result;
  } catch (error) {
    console.error(`[ProfileService] Error ${what}:`, error);
    return failed('updateFailed');
  }
}

export function updateUserProfile(context: ProfileContext, fields: ProfileFields): Promise<ProfileResult> {
  if (!context.isAuthenticated()) return Promise.resolve(failed('notAuthenticated'));
  return guarded(context, 'updating profile', () => context.gateway.updateProfile(fields));
}

export function changePassword(
  context: ProfileContext,
  currentPassword: string,
  newPassword: string,
  confirmPassword: string,
): Promise<ProfileResult> {
  if (!context.isAuthenticated()) return Promise.resolve(failed('notAuthenticated'));
  const strength = validatePasswordStrength(newPassword);
  if (!strength.valid) return Promise.resolve(failed(strength.error));
  if (newPassword !== confirmPassword) return Promise.resolve(failed('passwordMismatch'));
  if (currentPassword === '') return Promise.resolve(failed('invalidPassword'));
  return guarded(context, 'changing password', () => context.gateway.changePassword(currentPassword, newPassword, confirmPassword));
}

export function changeEmail(context: ProfileContext, currentPassword: string, email: string): Promise<ProfileResult> {
  if (!context.isAuthenticated()) return Promise.resolve(failed('notAuthenticated'));
  if (!isEmailForm(email)) return Promise.resolve(failed('invalidEmail'));
  if (currentPassword === '') return Promise.resolve(failed('invalidPassword'));
  // The writer sees the address they asked for at once, whatever the server still reports.
  const withRequestedEmail: ProfileContext = { ...context, adopt: (user) => context.adopt({ ...user, email }) };
  return guarded(withRequestedEmail, 'changing email', () => context.gateway.changeEmail(currentPassword, email));
}
