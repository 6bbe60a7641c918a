// How the current user is shown in the sidebar header and its menu.
import type { AppUser } from '../../stores/authGateway';

/** Signed in: the first letter of each word of the name, upper-cased ("U" when the name gives none); else "G". */
export function userInitials(user: AppUser | null, authenticated: boolean): string {
  if (!authenticated || user === null) return 'G';
  const letters = user.name
    .split(' ')
    .filter((word) => word !== '')
    .map((word) => Array.from(word)[0]!.toUpperCase())
    .join('');
  return letters === '' ? 'U' : letters;
}
