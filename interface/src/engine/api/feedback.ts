// Generated from engine/bridge/contract/feedback.json by `npm run contract`: edit that file, not this one.
// `feedback.*`: the feedback form's sending side. The page builds the form's body; the engine posts it to the
// form-submission service configured for this installation (with a spam-protection token when a key is set), so the
// page never talks to another origin.
import { defineMethod, param, type NoParams } from './method';

export interface FeedbackStatus {
  /** A form id and an endpoint are set: the form is offered. */
  configured: boolean;
  /** Submissions carry a spam-protection token. */
  spamProtection: boolean;
}

export type FeedbackOutcome = { success: true } | { success: false; error: string };

export const feedbackMethods = {
  status: defineMethod<NoParams, FeedbackStatus>('feedback.status', [], 'FeedbackStatus'),
  /** Answers once the service has answered (or the transfer failed). */
  submit: defineMethod<{ body: Record<string, string> }, FeedbackOutcome>(
    'feedback.submit',
    [param('body', 'object')],
    'FeedbackOutcome',
  ),
};
