// The checks the Register tab makes before it asks the backend, in this order. Sign-up accepts 6 characters; the
// profile's password change asks for 8.
export const MIN_SIGN_UP_PASSWORD_LENGTH = 6;

export type RegistrationProblem = 'passwordMismatch' | 'passwordTooShort';

export function registrationProblem(password: string, confirm: string): RegistrationProblem | null {
  if (password !== confirm) return 'passwordMismatch';
  if (password.length < MIN_SIGN_UP_PASSWORD_LENGTH) return 'passwordTooShort';
  return null;
}
