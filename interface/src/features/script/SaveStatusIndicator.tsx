// Where the open script's edits stand: saved, waiting for the pause, on its way, failed and being retried, or none at
// all because the script is open read-only.
// Announced politely to screen readers as it changes.
import type { JSX } from 'react';
import { useT, type TextKey } from '../../i18n';
import { useScriptStore, type SaveStatus } from '../../stores/ScriptStore';

const TEXT: Record<SaveStatus, TextKey> = {
  saved: 'workspace.saveStatus.saved',
  pending: 'workspace.saveStatus.pending',
  saving: 'workspace.saveStatus.saving',
  error: 'workspace.saveStatus.error',
  readOnly: 'workspace.saveStatus.readOnly',
};

export function SaveStatusIndicator(): JSX.Element {
  const t = useT();
  const status = useScriptStore((state) => state.saveStatus);
  return (
    <span className={`save-status save-status--${status}`} role="status" aria-live="polite" data-save-status={status}>
      <span className="save-status__dot" aria-hidden="true" />
      {t(TEXT[status])}
    </span>
  );
}
