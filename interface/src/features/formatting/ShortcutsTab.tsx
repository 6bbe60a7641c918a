// Settings > Shortcuts: every action by category with its binding. Clicking a binding records a new one; each row
// resets to its default, and "Reset All to Defaults" resets every row after a confirmation. Changes are stored
// with the user's preferences at once.
import { useState, type JSX } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { IconButton } from '../../components/IconButton';
import { Tooltip } from '../../components/Tooltip';
import { useT, type TextKey } from '../../i18n';
import { useShortcutsStore, type Availability, type ShortcutActionId } from '../../stores/ShortcutsStore';
import { displayForm } from '../../stores/shortcuts/keyBindings';
import { SHORTCUT_ACTIONS, SHORTCUT_CATEGORIES, shortcutAction, type ShortcutAction } from '../../stores/shortcuts/shortcutActions';
import { SettingsCard, SettingsHeading, SettingsRow } from '../settings/settingsParts';
import { ResetIcon, WarningIcon } from './formattingIcons';
import { useBindingRecorder, type Recording } from './useBindingRecorder';

function WarningMark({ warning }: { warning: Availability | null }): JSX.Element | null {
  const t = useT();
  if (warning === null || warning.available) return null;
  const text =
    warning.reason === 'reserved'
      ? t('settings.shortcuts.conflicts.reservedByBrowser')
      : t('settings.shortcuts.conflicts.alreadyUsedBy') +
        t('settings.shortcuts.conflicts.alreadyUsedByPrefix') +
        shortcutAction(warning.actionId).label +
        t('settings.shortcuts.conflicts.alreadyUsedBySuffix');
  return (
    <Tooltip content={text} side="top">
      <span className="shortcut-row__warning" role="img" aria-label={text} tabIndex={0} data-testid="shortcut-warning">
        <WarningIcon />
      </span>
    </Tooltip>
  );
}

function ShortcutRow({ action, recording }: { action: ShortcutAction; recording: Recording }): JSX.Element {
  const t = useT();
  const binding = useShortcutsStore((state) => state.bindings[action.id]);
  const platform = useShortcutsStore((state) => state.platform);
  const isRecording = useShortcutsStore((state) => state.recording === action.id);
  // A reset refused because the default now belongs to another action warns like a refused recording.
  const [resetWarning, setResetWarning] = useState<Availability | null>(null);
  const warning = isRecording ? recording.warning : resetWarning;
  const warned = warning !== null;
  const shown = isRecording
    ? recording.candidate === null
      ? t('settings.shortcuts.recording.pressKeys')
      : displayForm(recording.candidate, platform)
    : (displayForm(binding, platform) ?? t('settings.shortcuts.recording.notSet'));
  const base = `settings.shortcuts.actions.${action.id}`;
  const toggleRecording = () => {
    setResetWarning(null);
    useShortcutsStore.getState().setRecording(isRecording ? null : action.id);
  };
  const reset = () => {
    const result = useShortcutsStore.getState().resetBinding(action.id);
    setResetWarning(result.available ? null : result);
  };
  return (
    <SettingsRow label={t(`${base}.label` as TextKey)} description={t(`${base}.description` as TextKey)}>
      <div className="shortcut-row__control">
        {warned && <WarningMark warning={warning} />}
        <button
          type="button"
          className={`shortcut-row__binding${isRecording ? ' shortcut-row__binding--recording' : ''}${warned ? ' shortcut-row__binding--warned' : ''}`}
          aria-pressed={isRecording}
          data-recording-field
          data-testid={`shortcut-${action.id}`}
          onClick={toggleRecording}
        >
          <kbd>{shown}</kbd>
        </button>
        <IconButton
          label={t('settings.shortcuts.recording.resetToDefault')}
          icon={<ResetIcon />}
          onClick={reset}
          data-testid={`shortcut-reset-${action.id}`}
        />
      </div>
    </SettingsRow>
  );
}

function ResetAllButton(): JSX.Element {
  const t = useT();
  const [asking, setAsking] = useState(false);
  return (
    <>
      <Button onClick={() => setAsking(true)} data-testid="shortcuts-reset-all">
        {t('settings.shortcuts.resetAll.button')}
      </Button>
      <Dialog
        open={asking}
        onOpenChange={setAsking}
        title={t('settings.shortcuts.resetAll.button')}
        description={t('settings.shortcuts.resetAll.confirmMessage')}
        closeLabel={t('common.close')}
        footer={
          <>
            <Button variant="ghost" onClick={() => setAsking(false)}>
              {t('common.cancel')}
            </Button>
            <Button
              variant="danger"
              data-testid="shortcuts-reset-all-confirm"
              onClick={() => {
                useShortcutsStore.getState().resetAll();
                setAsking(false);
              }}
            >
              {t('settings.shortcuts.resetAll.button')}
            </Button>
          </>
        }
      />
    </>
  );
}

export function ShortcutsTab(): JSX.Element {
  const t = useT();
  const loaded = useShortcutsStore((state) => state.loaded);
  const recording = useBindingRecorder();
  if (!loaded) {
    return (
      <div className="settings-tab" data-testid="shortcuts-tab">
        <SettingsHeading title={t('settings.shortcuts.title')} description={t('settings.shortcuts.loading')} />
      </div>
    );
  }
  return (
    <div className="settings-tab" data-testid="shortcuts-tab">
      <SettingsHeading title={t('settings.shortcuts.title')} description={t('settings.shortcuts.headerDescription')} />
      {SHORTCUT_CATEGORIES.map((category) => (
        <SettingsCard key={category} title={t(`settings.shortcuts.categories.${category}` as TextKey)}>
          {SHORTCUT_ACTIONS.filter((action) => action.category === category).map((action) => (
            <ShortcutRow key={action.id as ShortcutActionId} action={action} recording={recording} />
          ))}
        </SettingsCard>
      ))}
      <div className="shortcuts-tab__footer">
        <ResetAllButton />
      </div>
    </div>
  );
}
