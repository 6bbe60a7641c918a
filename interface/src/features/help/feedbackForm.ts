// The feedback form's rules, apart from its screen: the three kinds of feedback, checking a draft (every error at
// once), and the body the form-submission service receives. The body names the kind in English whatever the
// interface's language, so the messages read the same at the service.
import { CONFIG } from '../../config/configuration';
import type { TextKey } from '../../i18n';

export type FeedbackType = 'suggestion' | 'bug' | 'rating';

/** In the order shown, with the name sent to the service. */
export const FEEDBACK_TYPES: { value: FeedbackType; sentName: string }[] = [
  { value: 'suggestion', sentName: 'Suggestion' },
  { value: 'bug', sentName: 'Bug report' },
  { value: 'rating', sentName: 'Rating' },
];

export const MESSAGE_MAX_LENGTH = 2000;
export const EMAIL_MAX_LENGTH = 254;
export const MESSAGE_MIN_LENGTH = 10;
export const RATING_STARS = 5;

export interface FeedbackDraft {
  type: FeedbackType;
  /** Stars chosen, 0 for none. */
  rating: number;
  message: string;
  email: string;
  /** The hidden field no person fills. */
  trap: string;
}

export const EMPTY_DRAFT: FeedbackDraft = { type: 'suggestion', rating: 0, message: '', email: '', trap: '' };

export interface FeedbackErrors {
  message?: TextKey;
  rating?: TextKey;
  email?: TextKey;
}

// Characters that are neither blanks nor at signs, an at sign, the same again, a dot, the same again.
const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function validateFeedback(draft: FeedbackDraft): FeedbackErrors {
  const errors: FeedbackErrors = {};
  if (draft.type === 'rating') {
    if (draft.rating < 1) errors.rating = 'feedback.ratingRequired';
  } else if (draft.message.trim().length < MESSAGE_MIN_LENGTH) {
    errors.message = 'feedback.messageRequired';
  }
  const email = draft.email.trim();
  if (email !== '' && !EMAIL_SHAPE.test(email)) errors.email = 'feedback.emailInvalid';
  return errors;
}

export function hasErrors(errors: FeedbackErrors): boolean {
  return Object.keys(errors).length > 0;
}

interface UserAgentData {
  platform?: string;
}

/**
 * The platform the system reports when it does, else read from the user-agent text. iPhones and iPads are looked
 * for before Macs: their user-agent says "like Mac OS X" too.
 */
export function operatingSystem(userAgent: string, userAgentData?: UserAgentData | null): string {
  if (userAgentData?.platform) return userAgentData.platform;
  if (/Windows/.test(userAgent)) return 'Windows';
  if (/iPhone|iPad|iPod/.test(userAgent)) return 'iOS';
  if (/Macintosh|Mac OS X/.test(userAgent)) return 'macOS';
  if (/Android/.test(userAgent)) return 'Android';
  if (/Linux|X11/.test(userAgent)) return 'Linux';
  return 'Unknown';
}

export interface SubmissionContext {
  desktop: boolean;
  os: string;
  userAgent: string;
  locale: string;
  now: Date;
}

/** The fields the service receives, in this order; the spam-protection token is added by the engine. */
export function feedbackBody(draft: FeedbackDraft, context: SubmissionContext): Record<string, string> {
  const body: Record<string, string> = {
    _gotcha: draft.trap,
    feedbackType: FEEDBACK_TYPES.find((type) => type.value === draft.type)!.sentName,
    message: draft.message.trim(),
    email: draft.email.trim() === '' ? 'not provided' : draft.email.trim(),
    appVersion: CONFIG.APP_VERSION,
    source: context.desktop ? 'desktop' : 'web',
    os: context.os,
    userAgent: context.userAgent,
    locale: context.locale,
    submittedAt: context.now.toISOString(),
  };
  if (draft.type === 'rating') body.rating = `${draft.rating}/${RATING_STARS}`;
  return body;
}
