// The feedback form: a suggestion, a bug report or a star rating, with an optional email for a reply. The engine
// carries it to the form-submission service set up for this installation; without one only a notice shows. Closing
// the dialog discards the form, so it opens empty next time.
import { useEffect, useId, useRef, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { createEngineApi } from '../../engine/api';
import { engine, isDesktopShell } from '../../engine/engineBridge';
import { useClientLocale, useT, type TextKey } from '../../i18n';
import {
  EMAIL_MAX_LENGTH,
  EMPTY_DRAFT,
  FEEDBACK_TYPES,
  MESSAGE_MAX_LENGTH,
  RATING_STARS,
  feedbackBody,
  hasErrors,
  operatingSystem,
  validateFeedback,
  type FeedbackDraft,
  type FeedbackErrors,
  type FeedbackType,
} from './feedbackForm';
import { useHelpDialogs } from './helpDialogs';
import { BugIcon, BulbIcon, StarIcon } from './helpIcons';
import './help.css';

const TYPE_ICONS: Record<FeedbackType, () => JSX.Element> = {
  suggestion: () => <BulbIcon />,
  bug: () => <BugIcon />,
  rating: () => <StarIcon />,
};

const PLACEHOLDERS: Record<FeedbackType, TextKey> = {
  suggestion: 'feedback.messagePlaceholderSuggestion',
  bug: 'feedback.messagePlaceholderBug',
  rating: 'feedback.messagePlaceholderRating',
};

type Availability = 'checking' | 'ready' | 'notConfigured';

export function FeedbackDialog(): JSX.Element {
  const t = useT();
  const { feedbackOpen, setFeedbackOpen } = useHelpDialogs();
  return (
    <Dialog
      open={feedbackOpen}
      onOpenChange={setFeedbackOpen}
      title={t('feedback.title')}
      description={t('feedback.description')}
      closeLabel={t('feedback.close')}
    >
      {feedbackOpen && <FeedbackContent onClose={() => setFeedbackOpen(false)} />}
    </Dialog>
  );
}

function FeedbackContent({ onClose }: { onClose(): void }): JSX.Element {
  const t = useT();
  const [availability, setAvailability] = useState<Availability>('checking');
  const [sent, setSent] = useState(false);
  useEffect(() => {
    let current = true;
    createEngineApi(engine())
      .feedback.status()
      .then((status) => current && setAvailability(status.configured ? 'ready' : 'notConfigured'))
      .catch(() => current && setAvailability('notConfigured'));
    return () => {
      current = false;
    };
  }, []);

  if (availability === 'checking') return <div className="feedback__checking" />;
  if (availability === 'notConfigured') {
    return (
      <div className="feedback" data-testid="feedback-not-configured">
        <p className="feedback__notice">{t('feedback.notConfigured')}</p>
        <footer className="dialog__footer">
          <Button onClick={onClose}>{t('feedback.close')}</Button>
        </footer>
      </div>
    );
  }
  if (sent) {
    return (
      <div className="feedback feedback__thanks" role="status" data-testid="feedback-thanks">
        <p className="feedback__thanks-title">{t('feedback.successTitle')}</p>
        <p>{t('feedback.successMessage')}</p>
        <footer className="dialog__footer">
          <Button variant="primary" onClick={() => setSent(false)} autoFocus>
            {t('feedback.sendAnother')}
          </Button>
        </footer>
      </div>
    );
  }
  return <FeedbackFormView onSent={() => setSent(true)} />;
}

function FeedbackFormView({ onSent }: { onSent(): void }): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const ids = useId();
  const [draft, setDraft] = useState<FeedbackDraft>(EMPTY_DRAFT);
  const [errors, setErrors] = useState<FeedbackErrors>({});
  const [failed, setFailed] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const running = useRef(false);
  const change = (part: Partial<FeedbackDraft>) => setDraft((previous) => ({ ...previous, ...part }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running.current) return;
    const found = validateFeedback(draft);
    setErrors(found);
    if (hasErrors(found)) return;
    setFailed(false);
    // A filled trap is a robot: it sees the thank-you and nothing leaves.
    if (draft.trap !== '') {
      onSent();
      return;
    }
    running.current = true;
    setSubmitting(true);
    try {
      const navigatorData = (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData;
      const body = feedbackBody(draft, {
        desktop: isDesktopShell(),
        os: operatingSystem(navigator.userAgent, navigatorData),
        userAgent: navigator.userAgent,
        locale,
        now: new Date(),
      });
      const outcome = await createEngineApi(engine()).feedback.submit({ body });
      if (outcome.success) {
        onSent();
        return;
      }
      console.error('[Feedback] Sending failed:', outcome.error);
      setFailed(true);
    } catch (error) {
      console.error('[Feedback] Sending failed:', error);
      setFailed(true);
    } finally {
      running.current = false;
      setSubmitting(false);
    }
  };

  const messageId = `${ids}-message`;
  const emailId = `${ids}-email`;
  return (
    <form className="form feedback" onSubmit={(event) => void submit(event)} noValidate data-testid="feedback-form">
      <input
        className="feedback__trap"
        type="text"
        name="_gotcha"
        tabIndex={-1}
        autoComplete="off"
        aria-hidden="true"
        value={draft.trap}
        onChange={(event) => change({ trap: event.target.value })}
      />
      <fieldset className="feedback__types">
        <legend className="form__label">{t('feedback.typeLabel')}</legend>
        <div className="feedback__type-row">
          {FEEDBACK_TYPES.map(({ value }) => (
            <label key={value} className="feedback__type" data-testid={`feedback-type-${value}`}>
              <input
                type="radio"
                name="feedbackType"
                value={value}
                checked={draft.type === value}
                onChange={() => {
                  change({ type: value });
                  setErrors({});
                }}
              />
              {TYPE_ICONS[value]()}
              <span>{t(`feedback.types.${value}` as TextKey)}</span>
            </label>
          ))}
        </div>
      </fieldset>
      {draft.type === 'rating' && (
        <div className="feedback__rating">
          <span className="form__label" id={`${ids}-rating`}>
            {t('feedback.ratingLabel')}
          </span>
          <div className="feedback__stars" role="group" aria-labelledby={`${ids}-rating`}>
            {Array.from({ length: RATING_STARS }, (_, index) => index + 1).map((stars) => (
              <button
                key={stars}
                type="button"
                className="feedback__star"
                aria-label={`${stars} / ${RATING_STARS}`}
                aria-pressed={draft.rating === stars}
                data-testid={`feedback-star-${stars}`}
                onClick={() => change({ rating: stars })}
              >
                <StarIcon size={22} filled={stars <= draft.rating} />
              </button>
            ))}
          </div>
          {errors.rating !== undefined && <p className="feedback__error">{t(errors.rating)}</p>}
        </div>
      )}
      <label className="form__label" htmlFor={messageId}>
        {t('feedback.messageLabel')}
      </label>
      <textarea
        id={messageId}
        className="form__input feedback__message"
        rows={4}
        maxLength={MESSAGE_MAX_LENGTH}
        placeholder={t(PLACEHOLDERS[draft.type])}
        value={draft.message}
        aria-invalid={errors.message !== undefined}
        data-testid="feedback-message"
        onChange={(event) => change({ message: event.target.value })}
      />
      {errors.message !== undefined && (
        <p className="feedback__error" data-testid="feedback-message-error">
          {t(errors.message)}
        </p>
      )}
      <label className="form__label" htmlFor={emailId}>
        {t('feedback.emailLabel')}
      </label>
      <input
        id={emailId}
        className="form__input"
        type="email"
        maxLength={EMAIL_MAX_LENGTH}
        placeholder={t('feedback.emailPlaceholder')}
        value={draft.email}
        aria-invalid={errors.email !== undefined}
        data-testid="feedback-email"
        onChange={(event) => change({ email: event.target.value })}
      />
      {errors.email !== undefined ? (
        <p className="feedback__error">{t(errors.email)}</p>
      ) : (
        <p className="feedback__hint">{t('feedback.emailHint')}</p>
      )}
      {failed && (
        <p className="feedback__alert" role="alert" data-testid="feedback-failed">
          {t('feedback.errorMessage')}
        </p>
      )}
      <footer className="feedback__footer">
        <p className="feedback__privacy">{t('feedback.privacyNote')}</p>
        <Button type="submit" variant="primary" disabled={submitting} data-testid="feedback-submit">
          {submitting ? t('feedback.submitting') : t('feedback.submit')}
        </Button>
      </footer>
    </form>
  );
}
