// The reminder outside the Settings view: once per start, when the last backup is at least REMINDER_DAYS old, a
// warning toast says so. A writer who never made one sees the reminder card on the Backup tab instead of being
// warned at the first start of the program.
import { useEffect, type JSX } from 'react';
import { toast } from '../../components/toast';
import { createEngineApi } from '../../engine/api';
import { engine } from '../../engine/engineBridge';
import { formatRelativeTime, t, type LanguageCode } from '../../i18n';
import { useLocaleStore } from '../../i18n/localeStore';

export async function remindIfDue(api = createEngineApi(engine()).backup, language?: LanguageCode): Promise<boolean> {
  try {
    const status = await api.status({});
    if (!status.reminderDue || status.lastBackupAt === null) return false;
    const when = formatRelativeTime(status.lastBackupAt, language ?? useLocaleStore.getState().locale);
    const message = `${t('settings.backup.reminderLastBackup')}${when}${t('settings.backup.reminderRecommendation')}`;
    toast.warning([{ value: t('settings.backup.reminderTitle') }], { description: { value: message } });
    return true;
  } catch (error) {
    console.error('Failed to load backup statistics:', error);
    return false;
  }
}

export function BackupReminder(): JSX.Element | null {
  useEffect(() => {
    void remindIfDue();
  }, []);
  return null;
}
