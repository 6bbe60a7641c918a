// What the callback page reads from the address it was opened with. A link may carry its values in the query or,
// as auth services do for links that carry a session, in the fragment; both are read, the query first.

export interface CallbackLink {
  error: string | null;
  errorDescription: string | null;
  /** Where to go afterwards: a path of this origin only. */
  redirectTo: string;
  /** A password-reset link ("type" or "action" is "recovery"). */
  recovery: boolean;
}

/** A same-origin path: begins with "/" but not "//" (nor "/\", which browsers read as "//"); anything else is "/". */
export function safeRedirect(value: string | null): string {
  if (value === null || !value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return '/';
  return value;
}

export function readCallbackLink(search: string, hash: string): CallbackLink {
  const query = new URLSearchParams(search);
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const read = (name: string) => query.get(name) ?? fragment.get(name);
  return {
    error: read('error'),
    errorDescription: read('error_description'),
    redirectTo: safeRedirect(read('redirect_to')),
    recovery: read('type') === 'recovery' || read('action') === 'recovery',
  };
}

const ALREADY_DONE = /expired|already|used|invalid/i;

/**
 * A link that failed but whose writer has a session anyway was used before: "already confirmed" when an "error" is
 * present and its description (or, without one, the error itself) speaks of an expired, already used or invalid link.
 */
export function looksAlreadyConfirmed(link: CallbackLink): boolean {
  if (link.error === null) return false;
  return ALREADY_DONE.test(link.errorDescription ?? link.error);
}

/** The message of a failure: the link's own description or error, else the given text. */
export function failureMessage(link: CallbackLink, fallback: string): string {
  return link.errorDescription ?? link.error ?? fallback;
}
