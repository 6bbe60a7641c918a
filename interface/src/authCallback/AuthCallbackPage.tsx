// The page an email link opens ("/auth/callback"): it hands the link to the engine, which finishes the email
// confirmation or opens the password-reset session, and then shows the outcome. Only the first outcome counts; a
// link that gives none within the request time limit is reported as timed out. After a confirmation the page goes
// on to the editor; after a reset link it asks for the new password first.
import { useEffect, useRef, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../components/Button';
import { Spinner } from '../components/Spinner';
import { CONFIG } from '../config/configuration';
import { createEngineApi, type CallbackResult } from '../engine/api';
import { MIN_PROFILE_PASSWORD_LENGTH } from '../stores/profileService';
import { engine } from '../engine/engineBridge';
import { readCallbackLink, failureMessage, looksAlreadyConfirmed } from './callbackLink';
import { CALLBACK_TEXTS as T } from './callbackTexts';
import { toast } from './callbackToast';

type PageState =
  | { kind: 'loading' }
  | { kind: 'success' }
  | { kind: 'recovery' }
  | { kind: 'error'; message: string | null };

const REDIRECT_AFTER_CONFIRM_MS = 1200;
const REDIRECT_AFTER_RESET_MS = 1000;

const api = () => createEngineApi(engine());

/** Waits for `promise`, or gives `null` after `ms`. */
async function within<T>(promise: Promise<T>, ms: number): Promise<T | null> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<null>((resolve) => {
    timer = setTimeout(() => resolve(null), ms);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

function PasswordForm({ redirectTo, onFatal }: { redirectTo: string; onFatal: (message: string) => void }): JSX.Element {
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [visible, setVisible] = useState(false);
  const [busy, setBusy] = useState(false);
  const tooShort = password.length < MIN_PROFILE_PASSWORD_LENGTH;
  const differs = password !== confirm;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (tooShort) {
      toast.error(T.tooShort);
      return;
    }
    if (differs) {
      toast.error(T.mismatch);
      return;
    }
    setBusy(true);
    try {
      const result = await api().auth.updatePassword({ password });
      if (!result.success) {
        toast.error(result.error || T.updateFailed);
        setBusy(false);
        return;
      }
      toast.success(T.passwordUpdated);
      setTimeout(() => window.location.replace(redirectTo), REDIRECT_AFTER_RESET_MS);
    } catch (error) {
      setBusy(false);
      onFatal(error instanceof Error && error.message !== '' ? error.message : T.passwordUpdateError);
    }
  };

  const type = visible ? 'text' : 'password';
  return (
    <form className="form callback__form" onSubmit={(event) => void submit(event)} data-testid="reset-form">
      <label className="form__label" htmlFor="callback-new-password">
        {T.newPassword}
      </label>
      <input
        id="callback-new-password"
        className="form__input"
        type={type}
        autoComplete="new-password"
        placeholder={T.newPasswordPlaceholder}
        value={password}
        disabled={busy}
        autoFocus
        onChange={(event) => setPassword(event.target.value)}
      />
      <label className="form__label" htmlFor="callback-confirm-password">
        {T.confirmPassword}
      </label>
      <input
        id="callback-confirm-password"
        className="form__input"
        type={type}
        autoComplete="new-password"
        placeholder={T.confirmPasswordPlaceholder}
        value={confirm}
        disabled={busy}
        onChange={(event) => setConfirm(event.target.value)}
      />
      <Button variant="ghost" size="sm" className="callback__toggle" aria-pressed={visible} onClick={() => setVisible(!visible)}>
        {visible ? T.hidePassword : T.showPassword}
      </Button>
      <Button variant="primary" type="submit" disabled={busy || tooShort || differs}>
        {busy ? T.updating : T.updatePassword}
      </Button>
    </form>
  );
}

export function AuthCallbackPage(): JSX.Element {
  const link = useRef(readCallbackLink(window.location.search, window.location.hash)).current;
  const [state, setState] = useState<PageState>({ kind: 'loading' });

  useEffect(() => {
    let live = true;
    let settled = false;
    let redirectTimer: ReturnType<typeof setTimeout> | undefined;
    const settle = (next: PageState, announce: () => void) => {
      if (!live || settled) return;
      settled = true;
      announce();
      setState(next);
    };
    const succeed = (event: 'SIGNED_IN' | 'PASSWORD_RECOVERY', alreadyConfirmed: boolean) => {
      if (event === 'PASSWORD_RECOVERY' || link.recovery) {
        settle({ kind: 'recovery' }, () => toast.info(T.recoveryToast));
        return;
      }
      settle({ kind: 'success' }, () => {
        toast.success(alreadyConfirmed ? T.alreadyConfirmedToast : T.confirmedToast);
        redirectTimer = setTimeout(() => window.location.replace(link.redirectTo), REDIRECT_AFTER_CONFIRM_MS);
      });
    };
    const fail = (message: string | null) =>
      settle({ kind: 'error', message }, () => {
        console.error('[AuthCallback] Error:', message);
        toast.error(`${T.failedToConfirm}${message ?? T.failedFallback}`);
      });

    void (async () => {
      try {
        const current = await api().auth.currentUser();
        if (!current.configured) {
          fail(T.notConfigured);
          return;
        }
        const result: CallbackResult | null = await within(
          api().auth.completeCallback({ query: window.location.search, fragment: window.location.hash }),
          CONFIG.REQUEST_TIMEOUT_MS,
        );
        if (result === null) {
          fail(failureMessage(link, T.timedOut));
        } else if (result.success) {
          succeed(result.event, false);
        } else {
          // A link used before, opened by a writer who already has the session it gave: nothing is wrong.
          const now = await api().auth.currentUser();
          if (now.isAuthenticated) succeed('SIGNED_IN', looksAlreadyConfirmed(link) || link.error !== null);
          else fail(result.error || failureMessage(link, T.failedFallback));
        }
      } catch (error) {
        fail(error instanceof Error && error.message !== '' ? error.message : null);
      }
    })();
    return () => {
      live = false;
      clearTimeout(redirectTimer);
    };
  }, [link]);

  return (
    <main className="callback" data-testid="auth-callback" data-state={state.kind}>
      <div className="callback__card">
        {state.kind === 'loading' && (
          <>
            <Spinner label={link.recovery ? T.recoveryLoadingTitle : T.loadingTitle} size={24} />
            <h1 className="callback__title">{link.recovery ? T.recoveryLoadingTitle : T.loadingTitle}</h1>
            <p className="callback__text">{link.recovery ? T.recoveryLoadingDescription : T.loadingDescription}</p>
          </>
        )}
        {state.kind === 'success' && (
          <>
            <h1 className="callback__title">{T.confirmedTitle}</h1>
            <p className="callback__text">{T.redirecting}</p>
          </>
        )}
        {state.kind === 'recovery' && (
          <>
            <h1 className="callback__title">{T.recoveryTitle}</h1>
            <p className="callback__text">{T.recoveryDescription}</p>
            <PasswordForm redirectTo={link.redirectTo} onFatal={(message) => setState({ kind: 'error', message })} />
          </>
        )}
        {state.kind === 'error' && (
          <>
            <h1 className="callback__title">{T.failedTitle}</h1>
            <p className="callback__text" role="alert">
              {state.message ?? T.failedFallback}
            </p>
            <div className="callback__actions">
              <Button onClick={() => window.location.assign('/')}>{T.goHome}</Button>
              <Button variant="primary" onClick={() => window.location.reload()}>
                {T.tryAgain}
              </Button>
            </div>
          </>
        )}
      </div>
    </main>
  );
}
