// The title page above the script text: a bar that expands and collapses the panel (click, or Enter, Space and Arrow
// Down while it has the focus), and the seven fields in two columns. Keys typed into a field stay in it; Escape
// pressed anywhere else collapses the panel. Every edit goes to the title page writer, which writes the record a
// moment after the last edit, for the script the edit was made in.
import { useEffect, useRef, type JSX, type KeyboardEvent } from 'react';
import { ChevronRightIcon } from '../../components/icons';
import type { TitlePageField } from '../../document/titlePage';
import { useT, type TextKey } from '../../i18n';
import { useScriptStore } from '../../stores/ScriptStore';
import { editTitlePageField } from '../../stores/titlePageSaving';
import { TitlePageIcon } from './titlePageIcons';

interface FieldText {
  field: TitlePageField;
  label: TextKey;
  placeholder: TextKey;
  multiline?: boolean;
}

const LEFT_COLUMN: readonly FieldText[] = [
  { field: 'title', label: 'editor.titlePage.title', placeholder: 'editor.titlePage.placeholders.title' },
  { field: 'author', label: 'editor.titlePage.author', placeholder: 'editor.titlePage.placeholders.author' },
  { field: 'writtenBy', label: 'editor.titlePage.credit', placeholder: 'editor.titlePage.placeholders.credit' },
  { field: 'basedOn', label: 'editor.titlePage.basedOn', placeholder: 'editor.titlePage.placeholders.basedOn' },
];

const RIGHT_COLUMN: readonly FieldText[] = [
  { field: 'draftDate', label: 'editor.titlePage.draftDate', placeholder: 'editor.titlePage.placeholders.draftDate' },
  { field: 'copyright', label: 'editor.titlePage.copyright', placeholder: 'editor.titlePage.placeholders.copyright' },
  {
    field: 'contactInfo',
    label: 'editor.titlePage.contact',
    placeholder: 'editor.titlePage.placeholders.contact',
    multiline: true,
  },
];

const CONTACT_ROWS = 3;

function TitlePageInput({ text, value }: { text: FieldText; value: string }): JSX.Element {
  const t = useT();
  const id = `title-page-${text.field}`;
  const onChange = (next: string) => editTitlePageField(text.field, next);
  // Keys typed here belong to the field: they neither toggle the panel nor reach the script editor.
  const keepKeys = (event: KeyboardEvent) => event.stopPropagation();
  return (
    <div className="title-page__field">
      <label className="title-page__label" htmlFor={id}>
        <TitlePageIcon of={text.field} />
        {t(text.label)}
      </label>
      {text.multiline === true ? (
        <textarea
          id={id}
          className="title-page__input title-page__input--multiline"
          rows={CONTACT_ROWS}
          value={value}
          placeholder={t(text.placeholder)}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={keepKeys}
        />
      ) : (
        <input
          id={id}
          className="title-page__input"
          value={value}
          placeholder={t(text.placeholder)}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={keepKeys}
        />
      )}
    </div>
  );
}

export function TitlePagePanel(): JSX.Element | null {
  const t = useT();
  const titlePage = useScriptStore((state) => state.titlePage);
  const collapsed = useScriptStore((state) => state.isTitlePageCollapsed);
  const setCollapsed = useScriptStore((state) => state.setTitlePageCollapsed);
  const area = useRef<HTMLElement>(null);

  // Escape anywhere but in the fields collapses the open panel (the fields keep their keys to themselves).
  useEffect(() => {
    if (collapsed) return undefined;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') setCollapsed(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [collapsed, setCollapsed]);

  if (titlePage === null) return null;

  const onBarKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      setCollapsed(!collapsed);
    } else if (event.key === 'ArrowDown' && collapsed) {
      event.preventDefault();
      setCollapsed(false);
    }
  };
  const onAreaKey = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' && collapsed) {
      event.preventDefault();
      setCollapsed(false);
    }
  };

  return (
    <section ref={area} className="title-page" aria-label={t('workspace.titlePage.region')} onKeyDown={onAreaKey}>
      <div
        className={`title-page__panel${collapsed ? '' : ' title-page__panel--open'}`}
        aria-hidden={collapsed}
        inert={collapsed}
      >
        <div className="title-page__columns">
          <div className="title-page__column">
            {LEFT_COLUMN.map((text) => (
              <TitlePageInput key={text.field} text={text} value={titlePage[text.field]} />
            ))}
          </div>
          <div className="title-page__column">
            {RIGHT_COLUMN.map((text) => (
              <TitlePageInput key={text.field} text={text} value={titlePage[text.field]} />
            ))}
          </div>
        </div>
      </div>
      <button
        type="button"
        className="title-page__bar"
        aria-expanded={!collapsed}
        aria-label={t(collapsed ? 'editor.titlePage.expandTitlePage' : 'editor.titlePage.collapseTitlePage')}
        onClick={() => setCollapsed(!collapsed)}
        onKeyDown={onBarKey}
      >
        <span className={`title-page__chevron${collapsed ? '' : ' title-page__chevron--open'}`}>
          <ChevronRightIcon size={14} />
        </span>
        <TitlePageIcon of="page" />
        <span>{t('editor.titlePage.titlePageLabel')}</span>
      </button>
    </section>
  );
}
