// Search across all the writer's scripts and notes: results grouped by script with the match highlighted; the
// arrows move through them, Enter opens one, Escape closes. Its shortcut (Ctrl+Shift+K) opens it from anywhere.
import * as RadixDialog from '@radix-ui/react-dialog';
import { useEffect, useMemo, useRef, useState, type JSX, type KeyboardEvent } from 'react';
import { Spinner } from '../../components/Spinner';
import type { SearchResult } from '../../engine/api';
import { useT } from '../../i18n';
import { matchParts } from './matchParts';
import { SearchIcon, DocumentIcon, FolderIcon } from './searchIcons';
import { openSearchDialog, useSearchDialog } from './searchDialogStore';
import { openSearchResult } from './searchNavigation';
import { useSearchResults } from './useSearchResults';
import { registerShortcutHandler } from '../../stores/ShortcutsStore';
import { CONFIG } from '../../config/configuration';

/** The footer's key signs (the same on every keyboard) and what they do. */
const KEY_HINTS = [
  { keys: '↑↓', label: 'navigate' },
  { keys: '↵', label: 'open' },
  { keys: 'Esc', label: 'close' },
] as const;

interface ResultGroup {
  scriptId: string;
  scriptTitle: string;
  projectName: string;
  results: { result: SearchResult; position: number }[];
}

function groupByScript(results: readonly SearchResult[]): ResultGroup[] {
  const groups = new Map<string, ResultGroup>();
  results.forEach((result, position) => {
    let group = groups.get(result.scriptId);
    if (group === undefined) {
      group = { scriptId: result.scriptId, scriptTitle: result.scriptTitle, projectName: result.projectName, results: [] };
      groups.set(result.scriptId, group);
    }
    group.results.push({ result, position });
  });
  return [...groups.values()];
}

function Excerpt({ excerpt, matched }: { excerpt: string; matched: string }): JSX.Element {
  const parts = matchParts(excerpt, matched);
  if (parts === null) return <span className="search-result__excerpt">{excerpt}</span>;
  return (
    <span className="search-result__excerpt">
      {parts.before}
      <mark className="search-result__match">{parts.match}</mark>
      {parts.after}
    </span>
  );
}

/** The search action of the shortcut map (Ctrl+Shift+K unless the writer rebound it) opens the dialog. */
function useOpenShortcut(): void {
  useEffect(
    () =>
      registerShortcutHandler('openSearchDialog', () => {
        openSearchDialog();
        return { success: true };
      }),
    [],
  );
}

export function SearchDialog(): JSX.Element {
  const t = useT();
  useOpenShortcut();
  const { open, setOpen } = useSearchDialog();
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const { results, searching, answered } = useSearchResults(open ? query : '');
  const groups = useMemo(() => groupByScript(results), [results]);
  const list = useRef<HTMLDivElement>(null);
  const openedHit = useRef(false);

  useEffect(() => setSelected(0), [results]);
  useEffect(() => {
    list.current?.querySelector(`[data-position="${selected}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [selected]);

  const close = (next: boolean) => {
    setOpen(next);
    if (!next) setQuery('');
  };
  const choose = (result: SearchResult | undefined) => {
    if (result === undefined) return;
    openedHit.current = true;
    close(false);
    openSearchResult(result);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (results.length === 0) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setSelected((current) => (current + step + results.length) % results.length);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      choose(results[selected]);
    }
  };

  const body = () => {
    if (query.length < CONFIG.SEARCH_MIN_QUERY_LENGTH) {
      return (
        <div className="search-dialog__hint">
          <SearchIcon size={40} />
          <span>{t('modals.search.minChars')}</span>
        </div>
      );
    }
    if (searching && results.length === 0) {
      return (
        <div className="search-dialog__hint search-dialog__hint--row">
          <Spinner label={t('modals.search.searching')} />
          <span>{t('modals.search.searching')}</span>
        </div>
      );
    }
    if (results.length === 0 && answered !== null) {
      return (
        <div className="search-dialog__hint" data-testid="search-no-results">
          {`${t('modals.search.noResultsFor')} "${answered}"`}
        </div>
      );
    }
    return groups.map((group) => (
      <div key={group.scriptId} className="search-group" role="group" aria-label={`${group.projectName} • ${group.scriptTitle}`}>
        <div className="search-group__heading">
          <FolderIcon size={13} />
          <span className="search-group__project">{group.projectName}</span>
          <span aria-hidden="true">•</span>
          <DocumentIcon size={13} />
          <span className="search-group__script">{group.scriptTitle}</span>
        </div>
        {group.results.map(({ result, position }) => (
          <div
            key={result.id}
            id={`search-result-${position}`}
            role="option"
            aria-selected={position === selected}
            data-position={position}
            data-testid="search-result"
            className="search-result"
            onMouseMove={() => setSelected(position)}
            onClick={() => choose(result)}
          >
            <div className="search-result__top">
              <span className="search-result__title">{result.title}</span>
              <span className={`search-result__badge search-result__badge--${result.type}`}>
                {t(`modals.search.typeLabels.${result.type}`)}
              </span>
            </div>
            <Excerpt excerpt={result.excerpt} matched={result.matchedText} />
          </div>
        ))}
      </div>
    ));
  };

  return (
    <RadixDialog.Root open={open} onOpenChange={close}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="overlay" />
        <RadixDialog.Content
          className="dialog search-dialog"
          data-testid="search-dialog"
          onCloseAutoFocus={(event) => {
            // Opening a hit puts the focus in the editor; the button that opened the dialog must not take it back.
            if (openedHit.current) event.preventDefault();
            openedHit.current = false;
          }}
        >
          <RadixDialog.Title className="visually-hidden">{t('modals.search.title')}</RadixDialog.Title>
          <RadixDialog.Description className="visually-hidden">{t('modals.search.description')}</RadixDialog.Description>
          <div className="search-dialog__field">
            <SearchIcon size={16} />
            <input
              className="search-dialog__input"
              value={query}
              placeholder={t('modals.search.placeholder')}
              onChange={(event) => setQuery(event.target.value)}
              onKeyDown={onKeyDown}
              role="combobox"
              aria-expanded={results.length > 0}
              aria-controls="search-results"
              aria-activedescendant={results.length > 0 ? `search-result-${selected}` : undefined}
              aria-label={t('modals.search.title')}
              data-testid="search-input"
              autoFocus
            />
            {searching && results.length > 0 && <Spinner label={t('modals.search.searching')} />}
          </div>
          <div id="search-results" ref={list} className="search-dialog__results" role="listbox" aria-label={t('modals.search.title')}>
            {body()}
          </div>
          <footer className="search-dialog__footer">
            {KEY_HINTS.map(({ keys, label }) => (
              <span key={label}>
                <kbd>{keys}</kbd> {t(`modals.search.${label}`)}
              </span>
            ))}
            {results.length > 0 && (
              <span className="search-dialog__count" data-testid="search-count">
                {results.length} {t('modals.search.results')}
              </span>
            )}
          </footer>
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
