// The search behind the dialog: a query of at least two characters is searched 300 ms after the last keystroke;
// each change cancels the waiting search, and an answer that a newer query has overtaken is ignored.
import { useEffect, useRef, useState } from 'react';
import { CONFIG } from '../../config/configuration';
import type { SearchResult } from '../../engine/api';
import { flushOpenEditors } from '../../stores/editorFlush';
import { saveSettled } from '../../stores/scriptSaving';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUserStore } from '../../stores/UserStore';
import { workspaceApi } from '../../stores/workspaceEngine';

export interface SearchState {
  results: SearchResult[];
  searching: boolean;
  /** The query the results answer (shown in "No results found for"). */
  answered: string | null;
}

const IDLE: SearchState = { results: [], searching: false, answered: null };

export function useSearchResults(query: string): SearchState {
  const [state, setState] = useState<SearchState>(IDLE);
  const latest = useRef(0);
  useEffect(() => {
    const request = ++latest.current;
    if (query.length < CONFIG.SEARCH_MIN_QUERY_LENGTH) {
      setState(IDLE);
      return;
    }
    setState((previous) => ({ ...previous, searching: true }));
    const timer = setTimeout(() => {
      const userId = useUserStore.getState().currentUser?.id;
      if (userId === undefined) {
        setState((previous) => ({ ...previous, searching: false }));
        return;
      }
      // The search reads the store: the open script's last words are stored before it is searched.
      const activeScriptId = useScriptStore.getState().activeScriptId;
      flushOpenEditors();
      (activeScriptId === null ? Promise.resolve() : saveSettled(activeScriptId))
        .then(() => workspaceApi().search.run({ query, userId, limit: CONFIG.SEARCH_MAX_RESULTS, activeScriptId }))
        .then((results) => {
          if (request === latest.current) setState({ results, searching: false, answered: query });
        })
        .catch((error: unknown) => {
          console.error('[SearchDialog] Search error:', error);
          if (request === latest.current) setState({ results: [], searching: false, answered: query });
        });
    }, CONFIG.SEARCH_DEBOUNCE_TIME);
    return () => clearTimeout(timer);
  }, [query]);
  return state;
}
