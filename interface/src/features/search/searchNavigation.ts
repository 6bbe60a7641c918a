// Opening a search hit: the dialog closes, the hit's script is opened if it is not the active one, and once its
// text and saved caret are in place the editor is told to select and flash the match. The caret restore of a
// freshly loaded script runs a moment after loading; the hit waits for it, so the restore never undoes the hit.
import { CONFIG } from '../../config/configuration';
import type { SearchResult } from '../../engine/api';
import { CURSOR_RESTORE_DELAY_MS } from '../../editor/loading/restoreCursor';
import { loadAndActivateScript } from '../../stores/scriptActivation';
import { useScriptStore } from '../../stores/ScriptStore';

export const SEARCH_NAVIGATE_EVENT = 'varlune:search-navigate';

export interface SearchNavigation {
  type: SearchResult['type'];
  scriptId: string;
  matchIndex: number;
  matchedText: string;
  inlineMarkId?: string;
}

function afterFrames(count: number, run: () => void): void {
  if (count === 0) {
    run();
    return;
  }
  requestAnimationFrame(() => afterFrames(count - 1, run));
}

function navigate(detail: SearchNavigation): void {
  window.dispatchEvent(new CustomEvent<SearchNavigation>(SEARCH_NAVIGATE_EVENT, { detail }));
}

export function openSearchResult(result: SearchResult): void {
  const detail: SearchNavigation = {
    type: result.type,
    scriptId: result.scriptId,
    matchIndex: result.matchIndex,
    matchedText: result.matchedText,
    inlineMarkId: result.inlineMarkId,
  };
  if (useScriptStore.getState().activeScriptId === result.scriptId) {
    afterFrames(1, () => navigate(detail));
    return;
  }
  let wasLoading = useScriptStore.getState().isLoadingScript;
  const stop = () => {
    unsubscribe();
    clearTimeout(timer);
  };
  const unsubscribe = useScriptStore.subscribe((state) => {
    const finished = wasLoading && !state.isLoadingScript;
    wasLoading = state.isLoadingScript;
    if (!finished || state.activeScriptId !== result.scriptId) return;
    stop();
    setTimeout(() => afterFrames(2, () => navigate(detail)), CURSOR_RESTORE_DELAY_MS);
  });
  const timer = setTimeout(stop, CONFIG.SEARCH_OPEN_TIMEOUT_MS);
  void loadAndActivateScript(result.scriptId);
}
