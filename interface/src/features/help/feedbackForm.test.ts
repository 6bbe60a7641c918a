// The feedback form's checks and the body it sends.
import { describe, expect, it } from 'vitest';
import { EMPTY_DRAFT, feedbackBody, operatingSystem, validateFeedback, type FeedbackDraft } from './feedbackForm';

const context = { desktop: false, os: 'Linux', userAgent: 'UA', locale: 'de', now: new Date('2026-01-02T03:04:05Z') };

describe('checking a draft', () => {
  it.each<[string, Partial<FeedbackDraft>, object]>([
    ['a bug report of 9 characters after trimming', { type: 'bug', message: '  123456789  ' }, { message: 'feedback.messageRequired' }],
    ['a suggestion of 10 characters', { message: '1234567890' }, {}],
    ['a rating without stars', { type: 'rating' }, { rating: 'feedback.ratingRequired' }],
    ['a rating with 3 stars and no message', { type: 'rating', rating: 3 }, {}],
    ['an email with a blank inside', { message: 'long enough text', email: 'a b@c.de' }, { email: 'feedback.emailInvalid' }],
    ['an email without a dot after the at sign', { message: 'long enough text', email: 'ab@cde' }, { email: 'feedback.emailInvalid' }],
    ['every error at once', { type: 'bug', message: 'short', email: 'nope' }, { message: 'feedback.messageRequired', email: 'feedback.emailInvalid' }],
  ])('%s', (_, draft, errors) => {
    expect(validateFeedback({ ...EMPTY_DRAFT, ...draft })).toEqual(errors);
  });
});

describe('the body sent', () => {
  it('names the kind in English, trims, writes "not provided" for no email and the rating as n/5, in order', () => {
    const body = feedbackBody({ ...EMPTY_DRAFT, type: 'rating', rating: 3, message: ' ', email: '' }, context);
    expect(Object.keys(body)).toEqual([
      '_gotcha', 'feedbackType', 'message', 'email', 'appVersion', 'source', 'os', 'userAgent', 'locale', 'submittedAt', 'rating',
    ]);
    expect(body).toMatchObject({ feedbackType: 'Rating', message: '', email: 'not provided', rating: '3/5', locale: 'de', source: 'web' });
    expect(body.submittedAt).toBe('2026-01-02T03:04:05.000Z');
    const bug = feedbackBody({ ...EMPTY_DRAFT, type: 'bug', message: ' It crashed on save ', email: ' a@b.co ' }, { ...context, desktop: true });
    expect(bug).toMatchObject({ feedbackType: 'Bug report', message: 'It crashed on save', email: 'a@b.co', source: 'desktop' });
    expect('rating' in bug).toBe(false);
  });

  it.each([
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'macOS'],
    ['Mozilla/5.0 (Linux; Android 14)', 'Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iOS'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Linux'],
    ['curl/8', 'Unknown'],
  ])('reads %s as %s', (userAgent, os) => {
    expect(operatingSystem(userAgent)).toBe(os);
  });

  it('prefers the platform the system reports', () => {
    expect(operatingSystem('Mozilla/5.0 (X11; Linux x86_64)', { platform: 'ChromeOS' })).toBe('ChromeOS');
  });
});
