// Shown instead of the editor when a script's stored text cannot be read: the script stays read-only, so no key press
// can save an empty document over the stored one.
import type { JSX } from 'react';
import { useT } from '../../i18n';

export function UnreadableDocumentNotice({ reason }: { reason: string }): JSX.Element {
  const t = useT();
  return (
    <div className="unreadable-document" role="alert" data-read-only="true">
      <h2 className="unreadable-document__title">{t('workspace.unreadable.title')}</h2>
      <p className="unreadable-document__text">{t('workspace.unreadable.description')}</p>
      <p className="unreadable-document__reason">
        {t('workspace.unreadable.reason')}
        <code>{reason}</code>
      </p>
    </div>
  );
}
