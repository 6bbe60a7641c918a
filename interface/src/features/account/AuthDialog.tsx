// The sign-in dialog: two tabs, "Sign In" and "Register", starting on Sign In; the title and description follow the
// tab. Errors show under the fields (in red) and as a toast; success greets the writer and closes the dialog. A
// sign-up the backend still has to confirm by email shows the "check your email" state instead: nobody is signed in
// until the link is opened.
import { useEffect, useId, useRef, useState, type FormEvent, type JSX, type KeyboardEvent } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { toast } from '../../components/toast';
import { useT } from '../../i18n';
import { useUserStore } from '../../stores/UserStore';
import { registrationProblem } from './registrationChecks';

type AuthTab = 'signIn' | 'register';

function Field({
  label,
  type = 'text',
  value,
  onChange,
  placeholder,
  disabled,
  autoComplete,
  autoFocus,
}: {
  label: string;
  type?: string;
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  disabled: boolean;
  autoComplete: string;
  autoFocus?: boolean;
}): JSX.Element {
  const id = useId();
  return (
    <>
      <label className="form__label" htmlFor={id}>
        {label}
      </label>
      <input
        id={id}
        className="form__input"
        type={type}
        value={value}
        placeholder={placeholder}
        disabled={disabled}
        autoComplete={autoComplete}
        autoFocus={autoFocus}
        onChange={(event) => onChange(event.target.value)}
      />
    </>
  );
}

function SignInForm(): JSX.Element {
  const t = useT();
  const busy = useUserStore((state) => state.isLoggingIn);
  const loginError = useUserStore((state) => state.loginError);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const store = useUserStore.getState();
    store.clearLoginError();
    const result = await store.login(email.trim(), password);
    if (result.success && result.user !== null) {
      toast.success(['auth.welcome', { value: ', ' }, { value: result.user.name }, { value: '!' }]);
      useUserStore.getState().setShowAuthDialog(false);
    } else if (!result.success) {
      toast.error(result.error ? [{ value: result.error }] : 'auth.loginFailed');
    }
  };

  return (
    <form className="form" onSubmit={(event) => void submit(event)} data-testid="sign-in-form">
      <Field
        label={t('modals.auth.signIn.emailLabel')}
        type="email"
        value={email}
        onChange={setEmail}
        placeholder={t('modals.auth.signIn.emailPlaceholder')}
        disabled={busy}
        autoComplete="email"
        autoFocus
      />
      <Field
        label={t('modals.auth.signIn.passwordLabel')}
        type="password"
        value={password}
        onChange={setPassword}
        placeholder={t('modals.auth.signIn.passwordPlaceholder')}
        disabled={busy}
        autoComplete="current-password"
      />
      {loginError !== null && (
        <p className="form__error" role="alert">
          {loginError}
        </p>
      )}
      <Button variant="primary" type="submit" className="auth-dialog__submit" disabled={busy}>
        {t(busy ? 'modals.auth.signIn.signingInButton' : 'modals.auth.signIn.signInButton')}
      </Button>
      <p className="auth-dialog__note">{t('modals.auth.signIn.dataLinkedNote')}</p>
    </form>
  );
}

function RegisterForm(): JSX.Element {
  const t = useT();
  const busy = useUserStore((state) => state.isLoggingIn);
  const loginError = useUserStore((state) => state.loginError);
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [localError, setLocalError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    const problem = registrationProblem(password, confirm);
    if (problem !== null) {
      setLocalError(t(`modals.auth.signUp.${problem}`));
      return;
    }
    setLocalError(null);
    const trimmedName = name.trim();
    const result = await useUserStore.getState().register(email.trim(), password, trimmedName === '' ? null : trimmedName);
    if (result.success && result.user !== null) {
      toast.success(['auth.accountCreated', { value: ', ' }, { value: result.user.name }, { value: '!' }]);
      useUserStore.getState().setShowAuthDialog(false);
    } else if (!result.success) {
      toast.error(result.error ? [{ value: result.error }] : 'auth.registrationFailed');
    }
  };

  const error = localError ?? loginError;
  return (
    <form className="form" onSubmit={(event) => void submit(event)} data-testid="register-form">
      <Field
        label={t('modals.auth.signUp.nameLabel')}
        value={name}
        onChange={setName}
        placeholder={t('modals.auth.signUp.namePlaceholder')}
        disabled={busy}
        autoComplete="name"
        autoFocus
      />
      <Field
        label={t('modals.auth.signUp.emailLabel')}
        type="email"
        value={email}
        onChange={setEmail}
        placeholder={t('modals.auth.signUp.emailPlaceholder')}
        disabled={busy}
        autoComplete="email"
      />
      <Field
        label={t('modals.auth.signUp.passwordLabel')}
        type="password"
        value={password}
        onChange={setPassword}
        placeholder={t('modals.auth.signUp.passwordPlaceholder')}
        disabled={busy}
        autoComplete="new-password"
      />
      <Field
        label={t('modals.auth.signUp.confirmPasswordLabel')}
        type="password"
        value={confirm}
        onChange={setConfirm}
        placeholder={t('modals.auth.signUp.confirmPasswordPlaceholder')}
        disabled={busy}
        autoComplete="new-password"
      />
      {error !== null && (
        <p className="form__error" role="alert">
          {error}
        </p>
      )}
      <Button variant="primary" type="submit" className="auth-dialog__submit" disabled={busy}>
        {t(busy ? 'modals.auth.signUp.signingUpButton' : 'modals.auth.signUp.signUpButton')}
      </Button>
      <p className="auth-dialog__note">{t('modals.auth.signUp.dataLinkedNote')}</p>
    </form>
  );
}

function CheckEmail({ email }: { email: string }): JSX.Element {
  const t = useT();
  return (
    <div className="auth-dialog__check-email" data-testid="check-email">
      <p>
        {t('modals.auth.checkEmail.before')}
        <strong>{email}</strong>
        {t('modals.auth.checkEmail.after')}
      </p>
      <footer className="dialog__footer">
        <Button variant="primary" onClick={() => useUserStore.getState().setShowAuthDialog(false)}>
          {t('modals.auth.checkEmail.done')}
        </Button>
      </footer>
    </div>
  );
}

const TABS: readonly AuthTab[] = ['signIn', 'register'];

export function AuthDialog(): JSX.Element {
  const t = useT();
  const open = useUserStore((state) => state.showAuthDialog);
  const pendingEmail = useUserStore((state) => state.pendingConfirmationEmail);
  const [tab, setTab] = useState<AuthTab>('signIn');
  const tabButtons = useRef(new Map<AuthTab, HTMLButtonElement>());
  const idPrefix = useId();

  // Each opening starts on Sign In with empty fields (the forms remount) and no error from last time.
  useEffect(() => {
    if (!open) return;
    setTab('signIn');
    useUserStore.getState().clearLoginError();
  }, [open]);

  const choose = (next: AuthTab) => {
    setTab(next);
    useUserStore.getState().clearLoginError();
  };
  const onTabKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(event.key)) return;
    event.preventDefault();
    const next = event.key === 'Home' ? 'signIn' : event.key === 'End' ? 'register' : tab === 'signIn' ? 'register' : 'signIn';
    choose(next);
    tabButtons.current.get(next)?.focus();
  };

  const close = (next: boolean) => {
    if (!next && useUserStore.getState().isLoggingIn) return;
    useUserStore.getState().setShowAuthDialog(next);
  };

  if (pendingEmail !== null) {
    return (
      <Dialog open={open} onOpenChange={close} title={t('modals.auth.checkEmail.title')} closeLabel={t('common.close')}>
        <CheckEmail email={pendingEmail} />
      </Dialog>
    );
  }
  const texts = tab === 'signIn' ? 'signIn' : 'signUp';
  return (
    <Dialog
      open={open}
      onOpenChange={close}
      title={t(`modals.auth.${texts}.title`)}
      description={t(`modals.auth.${texts}.description`)}
      closeLabel={t('common.close')}
    >
      <div role="tablist" className="auth-dialog__tabs" onKeyDown={onTabKey}>
        {TABS.map((id) => (
          <button
            key={id}
            ref={(element) => {
              if (element === null) tabButtons.current.delete(id);
              else tabButtons.current.set(id, element);
            }}
            type="button"
            role="tab"
            id={`${idPrefix}-${id}-tab`}
            aria-selected={tab === id}
            aria-controls={`${idPrefix}-${id}-panel`}
            tabIndex={tab === id ? 0 : -1}
            className="auth-dialog__tab"
            onClick={() => choose(id)}
          >
            {t(id === 'signIn' ? 'modals.auth.signIn.title' : 'modals.auth.signUp.tabLabel')}
          </button>
        ))}
      </div>
      <div role="tabpanel" id={`${idPrefix}-${tab}-panel`} aria-labelledby={`${idPrefix}-${tab}-tab`}>
        {tab === 'signIn' ? <SignInForm /> : <RegisterForm />}
      </div>
    </Dialog>
  );
}
