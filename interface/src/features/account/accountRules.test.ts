// The small rules of the account surfaces: the header's initials, the Register tab's checks and their order, and
// which connection changes a signed-in writer is told about.
import { describe, expect, it } from 'vitest';
import { anonymousAppUser } from '../../stores/bridgeAuthGateway';
import { connectionToast } from './connectionToasts';
import { registrationProblem } from './registrationChecks';
import { userInitials } from './userDisplay';

const account = (name: string) => ({ ...anonymousAppUser('b7f0c1de-0000-4000-8000-000000000001'), email: 'a@b.co', name });

describe('account rules', () => {
  it.each([
    ['Ada Lovelace', true, 'AL'],
    ['  ada   king ', true, 'AK'],
    ['élodie', true, 'É'],
    ['', true, 'U'],
    ['Ada Lovelace', false, 'G'],
  ])('%j (signed in: %s) shows %j', (name, authenticated, initials) => {
    expect(userInitials(account(name), authenticated)).toBe(initials);
  });

  it.each([
    ['secret', 'secreT', 'passwordMismatch'],
    ['12345', '12346', 'passwordMismatch'], // the mismatch is told before the length
    ['12345', '12345', 'passwordTooShort'],
    ['123456', '123456', null],
  ])('register with %j / %j: %s', (password, confirm, problem) => {
    expect(registrationProblem(password, confirm)).toBe(problem);
  });

  it.each([
    ['offline', 'online', true, 'sync.youreOffline'],
    ['offline', 'unknown', true, 'sync.youreOffline'],
    ['online', 'offline', true, 'sync.connectionRestored'],
    ['degraded', 'offline', true, 'sync.connectionRestored'],
    ['online', 'unknown', true, null],
    ['degraded', 'online', true, null],
    ['offline', 'online', false, null],
  ] as const)('%s after %s (signed in: %s) -> %s', (state, previous, signedIn, expected) => {
    expect(connectionToast(state, previous, signedIn)).toBe(expected);
  });
});
