// The Profile tab of Settings. A guest sees a notice (and the way to sign in); a signed-in writer sees the name and
// the security rows, each change in a small dialog. Changing the password or the email asks for the current
// password. Closing a dialog clears its fields and the store's profile error; an error shows under the fields and,
// for the store-driven name change, also as a toast.
import { useEffect, useId, useState, type FormEvent, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { toast } from '../../components/toast';
import { useT, type TextKey } from '../../i18n';
import type { ProfileResult } from '../../stores/authGateway';
import { changeEmail, changePassword, isEmailForm } from '../../stores/profileService';
import { profileErrorText } from './profileErrorText';
import { useUserStore } from '../../stores/UserStore';
import { SettingsCard, SettingsHeading, SettingsRow } from '../settings/settingsParts';

type ChangeKind = 'name' | 'password' | 'email';

interface FieldSpec {
  key: string;
  label: TextKey;
  placeholder: TextKey;
  type: 'text' | 'password' | 'email';
  autoComplete: string;
}

const FIELDS: Record<ChangeKind, FieldSpec[]> = {
  name: [{ key: 'name', label: 'settings.profile.name', placeholder: 'settings.profile.namePlaceholder', type: 'text', autoComplete: 'name' }],
  password: [
    { key: 'current', label: 'settings.profile.currentPassword', placeholder: 'settings.profile.currentPasswordPlaceholder', type: 'password', autoComplete: 'current-password' },
    { key: 'new', label: 'settings.profile.newPassword', placeholder: 'settings.profile.newPasswordPlaceholder', type: 'password', autoComplete: 'new-password' },
    { key: 'confirm', label: 'settings.profile.confirmPassword', placeholder: 'settings.profile.confirmPasswordPlaceholder', type: 'password', autoComplete: 'new-password' },
  ],
  email: [
    { key: 'email', label: 'settings.profile.newEmail', placeholder: 'settings.profile.newEmailPlaceholder', type: 'email', autoComplete: 'email' },
    { key: 'current', label: 'settings.profile.currentPassword', placeholder: 'settings.profile.currentPasswordPlaceholder', type: 'password', autoComplete: 'current-password' },
  ],
};

const TITLES: Record<ChangeKind, { title: TextKey; description: TextKey; done: TextKey }> = {
  name: { title: 'settings.profile.changeName', description: 'settings.profile.changeNameDescription', done: 'settings.profile.nameUpdated' },
  password: {
    title: 'settings.profile.changePassword',
    description: 'settings.profile.changePasswordDescription',
    done: 'settings.profile.passwordUpdated',
  },
  email: { title: 'settings.profile.changeEmail', description: 'settings.profile.changeEmailDescription', done: 'settings.profile.emailUpdated' },
};

/** Checks made before anything is sent: an empty field, then the kind's own rule. Gives an error code or null. */
export function profileFormProblem(kind: ChangeKind, values: Record<string, string>): string | null {
  const filled = (key: string) => (values[key] ?? '').trim() !== '';
  if (!FIELDS[kind].every((field) => filled(field.key))) return 'updateFailed';
  if (kind === 'password' && values.new !== values.confirm) return 'passwordMismatch';
  if (kind === 'email' && !isEmailForm(values.email!.trim())) return 'invalidEmail';
  return null;
}

function submitChange(kind: ChangeKind, values: Record<string, string>): Promise<ProfileResult> {
  const store = useUserStore.getState();
  if (kind === 'name') return store.updateProfile({ name: values.name!.trim() });
  if (kind === 'password') return changePassword(store.profileContext(), values.current!, values.new!, values.confirm!);
  return changeEmail(store.profileContext(), values.current!, values.email!.trim());
}

function ChangeDialog({ kind, open, onClose }: { kind: ChangeKind; open: boolean; onClose: () => void }): JSX.Element {
  const t = useT();
  const idPrefix = useId();
  const [values, setValues] = useState<Record<string, string>>({});
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (open) return;
    setValues({});
    setError(null);
    useUserStore.getState().clearProfileUpdateError();
  }, [open]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const problem = profileFormProblem(kind, values);
    if (problem !== null) {
      setError(problem);
      return;
    }
    setError(null);
    setSaving(true);
    const result = await submitChange(kind, values);
    setSaving(false);
    if (result.success) {
      toast.success([{ value: t(TITLES[kind].done) }]);
      onClose();
    } else {
      setError(result.error);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next && !saving) onClose();
      }}
      title={t(TITLES[kind].title)}
      description={t(TITLES[kind].description)}
      closeLabel={t('common.close')}
    >
      <form className="form" onSubmit={(event) => void submit(event)} data-testid={`profile-${kind}-form`}>
        {FIELDS[kind].map((field, index) => (
          <div key={field.key} className="form">
            <label className="form__label" htmlFor={`${idPrefix}-${field.key}`}>
              {t(field.label)}
            </label>
            <input
              id={`${idPrefix}-${field.key}`}
              className="form__input"
              type={field.type}
              autoComplete={field.autoComplete}
              placeholder={t(field.placeholder)}
              value={values[field.key] ?? ''}
              disabled={saving}
              autoFocus={index === 0}
              onChange={(event) => setValues((current) => ({ ...current, [field.key]: event.target.value }))}
            />
          </div>
        ))}
        {error !== null && (
          <p className="form__error" role="alert">
            {profileErrorText(error, t)}
          </p>
        )}
        <footer className="dialog__footer">
          <Button onClick={onClose} disabled={saving}>
            {t('settings.profile.cancel')}
          </Button>
          <Button variant="primary" type="submit" disabled={saving}>
            {t(saving ? 'settings.profile.saving' : 'settings.profile.save')}
          </Button>
        </footer>
      </form>
    </Dialog>
  );
}

export function ProfileTab(): JSX.Element {
  const t = useT();
  const user = useUserStore((state) => state.currentUser);
  const authenticated = useUserStore((state) => state.isAuthenticated);
  const storeError = useUserStore((state) => state.profileUpdateError);
  const [open, setOpen] = useState<ChangeKind | null>(null);

  // A failed store-driven change is also told as a toast.
  useEffect(() => {
    if (storeError !== null && storeError !== '') toast.error([{ value: profileErrorText(storeError, t) }]);
  }, [storeError, t]);

  if (!authenticated || user === null) {
    return (
      <div className="settings-tab" data-testid="profile-tab">
        <SettingsHeading title={t('settings.profile.title')} description={t('settings.profile.description')} />
        <SettingsCard title={t('settings.profile.anonymousMessage')}>
          <div>
            <Button variant="primary" onClick={() => useUserStore.getState().setShowAuthDialog(true)}>
              {t('mainSidebar.userMenu.signInCreateAccount')}
            </Button>
          </div>
        </SettingsCard>
      </div>
    );
  }
  const openButton = (kind: ChangeKind) => (
    <Button onClick={() => setOpen(kind)} data-testid={`profile-change-${kind}`}>
      {t(TITLES[kind].title)}
    </Button>
  );
  return (
    <div className="settings-tab" data-testid="profile-tab">
      <SettingsHeading title={t('settings.profile.title')} description={t('settings.profile.description')} />
      <SettingsCard title={t('settings.profile.information')}>
        <SettingsRow label={t('settings.profile.name')} description={<span data-testid="profile-name">{user.name || t('settings.profile.notAvailable')}</span>}>
          {openButton('name')}
        </SettingsRow>
      </SettingsCard>
      <SettingsCard title={t('settings.profile.security')}>
        <SettingsRow label={t('settings.profile.password')} description={t('settings.profile.passwordDescription')}>
          {openButton('password')}
        </SettingsRow>
        <SettingsRow label={<span data-testid="profile-email">{user.email}</span>} description={t('settings.profile.emailDescription')}>
          {openButton('email')}
        </SettingsRow>
      </SettingsCard>
      {(['name', 'password', 'email'] as const).map((kind) => (
        <ChangeDialog key={kind} kind={kind} open={open === kind} onClose={() => setOpen(null)} />
      ))}
    </div>
  );
}
