// Who wrote a note and when: the author's initial in a grey circle (addresses from other accounts are never loaded as
// images: the page loads no remote images, and a name is shown as text only), the name, and the time of the last
// change relative to now, with the exact creation and change times as its tooltip.
import type { JSX } from 'react';
import { formatRelativeTime, useClientLocale, useT } from '../../../i18n';
import type { NoteRecord } from '../../../engine/api';

export function NoteAuthor({ note, size = 24 }: { note: NoteRecord; size?: number }): JSX.Element {
  const t = useT();
  const { locale } = useClientLocale();
  const initial = (note.createdByName.trim()[0] ?? '?').toLocaleUpperCase(locale);
  const created = `${t('editor.notes.created')}${new Date(note.createdAt).toLocaleString(locale)}`;
  const tooltip =
    note.updatedAt > note.createdAt
      ? `${created}\n${t('editor.notes.updated')}${new Date(note.updatedAt).toLocaleString(locale)}`
      : created;
  return (
    <div className="note-author">
      <span className="note-author__avatar" style={{ width: size, height: size }} aria-hidden="true">
        {initial}
      </span>
      <span className="note-author__name">{note.createdByName}</span>
      <time className="note-author__time" dateTime={new Date(note.updatedAt).toISOString()} title={tooltip}>
        {formatRelativeTime(note.updatedAt, locale)}
      </time>
    </div>
  );
}
