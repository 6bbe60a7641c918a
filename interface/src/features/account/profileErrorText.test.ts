import { describe, expect, it } from 'vitest';
import type { TextKey } from '../../i18n';
import { english } from '../../i18n/en';
import { translate } from '../../i18n/translate';
import { profileErrorText } from './profileErrorText';

describe('profileErrorText', () => {
  it('shows a code as its message and any other text as it is', () => {
    const t = (key: TextKey) => translate(english, key);
    expect(profileErrorText('weakPassword', t)).toBe('Password must be at least 8 characters.');
    expect(profileErrorText('invalidPassword', t)).toBe('Current password is incorrect.');
    expect(profileErrorText('Email rate limit exceeded', t)).toBe('Email rate limit exceeded');
  });
});
