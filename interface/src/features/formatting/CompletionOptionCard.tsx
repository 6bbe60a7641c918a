// Settings > Editor: the switch for completion beyond cue names.
import type { JSX } from 'react';
import { useT } from '../../i18n';
import { SettingSwitch, SettingsCard } from '../settings/settingsParts';
import { completionOption, useExtendedCompletion } from './completionOption';

export function CompletionOptionCard(): JSX.Element {
  const t = useT();
  const extended = useExtendedCompletion();
  return (
    <SettingsCard title={t('settings.editor.completionCardTitle')} description={t('settings.editor.completionCardDescription')}>
      <SettingSwitch
        label={t('settings.editor.extendedCompletion')}
        description={t('settings.editor.extendedCompletionDescription')}
        checked={extended}
        testId="switch-extendedCompletion"
        onChange={(on) => completionOption().getState().setExtended(on)}
      />
    </SettingsCard>
  );
}
