// Reading the callback address: where to go afterwards, recovery links, and "already confirmed".
import { describe, expect, it } from 'vitest';
import { failureMessage, looksAlreadyConfirmed, readCallbackLink, safeRedirect } from './callbackLink';

describe('callback link', () => {
  it.each([
    [null, '/'],
    ['/', '/'],
    ['/settings?tab=profile', '/settings?tab=profile'],
    ['//evil.example.com/', '/'],
    ['/\\evil.example.com', '/'],
    ['https://evil.example.com/', '/'],
    ['javascript:alert(1)', '/'],
    ['', '/'],
  ])('redirect_to %j goes to %j', (value, expected) => {
    expect(safeRedirect(value)).toBe(expected);
  });

  it('reads recovery and errors from the query or the fragment', () => {
    expect(readCallbackLink('?type=recovery', '').recovery).toBe(true);
    expect(readCallbackLink('', '#access_token=x&type=recovery').recovery).toBe(true);
    expect(readCallbackLink('?action=recovery&redirect_to=//x', '').redirectTo).toBe('/');
    expect(readCallbackLink('?type=signup', '').recovery).toBe(false);
    const failed = readCallbackLink('', '#error=access_denied&error_description=Email+link+is+invalid+or+has+expired');
    expect(failed).toMatchObject({ error: 'access_denied', errorDescription: 'Email link is invalid or has expired' });
    expect(looksAlreadyConfirmed(failed)).toBe(true);
    expect(failureMessage(failed, 'fallback')).toBe('Email link is invalid or has expired');
  });

  it.each([
    ['?error=access_denied&error_description=Token+has+ALREADY+been+used', true],
    ['?error=otp_expired', true],
    ['?error=server_error&error_description=Database+error', false],
    ['?error_description=already+used', false],
    ['', false],
  ])('%s counts as already confirmed: %s', (search, expected) => {
    expect(looksAlreadyConfirmed(readCallbackLink(search, ''))).toBe(expected);
  });
});
