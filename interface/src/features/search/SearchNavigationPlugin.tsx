// In the open script's editor: on a search hit, select the matched text (within the run where it starts), scroll
// its paragraph to the middle and flash it; a comment hit flashes the comment's mark.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $createRangeSelection, $getRoot, $isElementNode, $isTextNode, $setSelection, type LexicalEditor, type LexicalNode } from 'lexical';
import { useEffect } from 'react';
import { CONFIG } from '../../config/configuration';
import { COMMENT_ID_ATTRIBUTE } from '../../document/nodes/InlineCommentNode';
import { useScriptStore } from '../../stores/ScriptStore';
import { findIgnoringCase } from './matchParts';
import { SEARCH_NAVIGATE_EVENT, type SearchNavigation } from './searchNavigation';

const FLASH_CLASS = 'search-highlight-temp';
const SEARCHABLE_TYPES = new Set(['script-paragraph', 'paragraph', 'outline']);

let flashing: { element: HTMLElement; timer: ReturnType<typeof setTimeout> } | null = null;

function clearFlash(): void {
  if (flashing === null) return;
  clearTimeout(flashing.timer);
  flashing.element.classList.remove(FLASH_CLASS);
  flashing = null;
}

function flash(element: HTMLElement): void {
  clearFlash();
  element.scrollIntoView({ behavior: 'smooth', block: 'center' });
  // Restarting the animation on an element that flashed a moment ago needs a style flush in between.
  void element.offsetWidth;
  element.classList.add(FLASH_CLASS);
  flashing = { element, timer: setTimeout(clearFlash, CONFIG.SEARCH_FLASH_DURATION_MS) };
}

function textRuns(node: LexicalNode): LexicalNode[] {
  if ($isTextNode(node)) return [node];
  return $isElementNode(node) ? node.getChildren().flatMap(textRuns) : [];
}

/** Selects the match in the paragraph at `matchIndex`; answers the paragraph's key, or null when it is not there. */
function selectMatch(editor: LexicalEditor, { matchIndex, matchedText }: SearchNavigation): string | null {
  let key: string | null = null;
  editor.update(
    () => {
      const paragraph = $getRoot()
        .getChildren()
        .filter((node) => SEARCHABLE_TYPES.has(node.getType()))[matchIndex];
      if (paragraph === undefined) return;
      key = paragraph.getKey();
      const runs = textRuns(paragraph).filter($isTextNode);
      const span = findIgnoringCase(runs.map((run) => run.getTextContent()).join(''), matchedText);
      if (span === null) return; // a match across paragraphs: the paragraph flashes, nothing is selected
      let offset = 0;
      for (const run of runs) {
        const length = run.getTextContentSize();
        if (span.start < offset + length) {
          const selection = $createRangeSelection();
          selection.anchor.set(run.getKey(), span.start - offset, 'text');
          selection.focus.set(run.getKey(), Math.min(span.end - offset, length), 'text');
          $setSelection(selection);
          return;
        }
        offset += length;
      }
    },
    { discrete: true, tag: 'search-navigate' },
  );
  return key;
}

export function SearchNavigationPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => {
    const onNavigate = (event: Event) => {
      const detail = (event as CustomEvent<SearchNavigation>).detail;
      if (useScriptStore.getState().activeScriptId !== detail.scriptId) {
        console.warn('[SearchNavigationPlugin] Script mismatch, navigation cancelled');
        return;
      }
      clearFlash();
      if (detail.type === 'note' && detail.inlineMarkId !== undefined) {
        const markId = detail.inlineMarkId;
        requestAnimationFrame(() => {
          const mark = [...(editor.getRootElement()?.querySelectorAll<HTMLElement>(`[${COMMENT_ID_ATTRIBUTE}]`) ?? [])].find(
            (element) => element.getAttribute(COMMENT_ID_ATTRIBUTE) === markId,
          );
          if (mark === undefined) console.warn('[SearchNavigationPlugin] Comment element not found:', markId);
          else flash(mark);
        });
        return;
      }
      const key = selectMatch(editor, detail);
      if (key === null) return;
      editor.focus();
      requestAnimationFrame(() => {
        const element = editor.getElementByKey(key);
        if (element !== null) flash(element);
      });
    };
    window.addEventListener(SEARCH_NAVIGATE_EVENT, onNavigate);
    return () => {
      window.removeEventListener(SEARCH_NAVIGATE_EVENT, onNavigate);
      clearFlash();
    };
  }, [editor]);
  return null;
}
