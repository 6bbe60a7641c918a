// Character cue completion. After every change of the editor (selection changes included) the list is active when
// the editor is editable, the selection is a caret inside a plain text run, and its top-level block is a character
// cue. While active it takes Arrow Up and Down (wrapping), Enter (accept) and Escape (close) ahead of the element
// flow, but only Escape when it has no suggestions; Tab stays with the element flow, which changes the type and so
// closes the list. A closed list opens again at the next change of the text.
//
// Accepting writes the name in upper case over the cue's text, caret at the end, in one change. The text up to the
// caret keeps its runs (so a note attached to the typed letters stays attached); the text after it goes.
import {
  $getSelection,
  $isRangeSelection,
  $isTextNode,
  KEY_ARROW_DOWN_COMMAND,
  KEY_ARROW_UP_COMMAND,
  KEY_ENTER_COMMAND,
  KEY_ESCAPE_COMMAND,
  mergeRegister,
  type LexicalEditor,
  type TextNode,
} from 'lexical';
import { $isScriptParagraphNode, type ScriptParagraphNode } from '../../document/nodes/ScriptParagraphNode';
import { AUTOCOMPLETE_KEY_PRIORITY } from '../element-flow/priorities';
import { $offsetInBlock } from '../element-flow/selectionPlace';
import { characterSuggestions } from './characterSuggestions';

export interface SuggestionList {
  /** The key of the run holding the caret and the caret's offset in it: the list is anchored to that text. */
  runKey: string;
  caretOffset: number;
  query: string;
  suggestions: string[];
  highlighted: number;
}

export interface CharacterAutocompleteOptions {
  /** The script's character names, in list order (read at every change). */
  names(): readonly string[];
  /** Told whenever the list opens, changes or closes (null). */
  onChange(list: SuggestionList | null): void;
}

export interface CharacterAutocomplete {
  dispose(): void;
  highlight(index: number): void;
  accept(index: number): void;
}

interface Place {
  cue: ScriptParagraphNode;
  run: TextNode;
  query: string;
}

function $caretInCue(): Place | null {
  const selection = $getSelection();
  if (!$isRangeSelection(selection) || !selection.isCollapsed() || selection.anchor.type !== 'text') return null;
  const run = selection.anchor.getNode();
  if (!$isTextNode(run) || run.getType() !== 'text') return null;
  const cue = run.getTopLevelElement();
  if (!$isScriptParagraphNode(cue) || cue.getScriptType() !== 'character' || cue.getTextContentSize() === 0) return null;
  const offset = $offsetInBlock(selection.anchor, cue);
  return { cue, run, query: cue.getTextContent().slice(0, offset) };
}

/** Writes the name over the cue: runs before the caret keep their marks (upper-cased), the rest of the name follows. */
function $acceptName(place: Place, name: string): void {
  const { cue, run } = place;
  const upper = name.toLocaleUpperCase();
  let written = 0;
  let reachedCaret = false;
  for (const node of cue.getChildren()) {
    if (reachedCaret) {
      node.remove();
    } else if (node.is(run)) {
      reachedCaret = true;
      run.setTextContent(upper.slice(written));
      run.select(run.getTextContentSize(), run.getTextContentSize());
    } else if ($isTextNode(node)) {
      const size = node.getTextContentSize();
      node.setTextContent(upper.slice(written, written + size));
      written += size;
    } else {
      written += node.getTextContentSize();
    }
  }
}

export function registerCharacterAutocomplete(editor: LexicalEditor, options: CharacterAutocompleteOptions): CharacterAutocomplete {
  let list: SuggestionList | null = null;
  /** Escape closed the list for this text; the next change of the text opens it again. */
  let dismissedText: string | null = null;

  const publish = (next: SuggestionList | null): void => {
    list = next;
    options.onChange(next);
  };

  const evaluate = (): void => {
    const place = editor.isEditable() ? editor.getEditorState().read($caretInCue) : null;
    if (place === null) {
      dismissedText = null;
      if (list !== null) publish(null);
      return;
    }
    const text = editor.getEditorState().read(() => place.cue.getTextContent());
    if (dismissedText !== null) {
      if (dismissedText === text) {
        if (list !== null) publish(null);
        return;
      }
      dismissedText = null;
    }
    const suggestions = characterSuggestions(options.names(), place.query);
    const sameQuery = list !== null && list.query === place.query;
    publish({
      runKey: place.run.getKey(),
      caretOffset: editor.getEditorState().read(() => {
        const selection = $getSelection();
        return $isRangeSelection(selection) ? selection.anchor.offset : 0;
      }),
      query: place.query,
      suggestions,
      highlighted: sameQuery && list !== null ? Math.min(list.highlighted, Math.max(0, suggestions.length - 1)) : 0,
    });
  };

  const accept = (index: number): boolean => {
    const current = list;
    const name = current?.suggestions[index];
    if (current === null || name === undefined) return false;
    editor.update(() => {
      const place = $caretInCue();
      if (place !== null) $acceptName(place, name);
    });
    return true;
  };

  const withSuggestions = (): SuggestionList | null => (list !== null && list.suggestions.length > 0 ? list : null);

  const move = (step: number) => (event: KeyboardEvent | null) => {
    const current = withSuggestions();
    if (current === null) return false;
    event?.preventDefault();
    const count = current.suggestions.length;
    publish({ ...current, highlighted: (current.highlighted + step + count) % count });
    return true;
  };

  const dispose = mergeRegister(
    editor.registerUpdateListener(() => evaluate()),
    editor.registerEditableListener(() => evaluate()),
    editor.registerCommand(KEY_ARROW_DOWN_COMMAND, move(1), AUTOCOMPLETE_KEY_PRIORITY),
    editor.registerCommand(KEY_ARROW_UP_COMMAND, move(-1), AUTOCOMPLETE_KEY_PRIORITY),
    editor.registerCommand(
      KEY_ENTER_COMMAND,
      (event) => {
        const current = withSuggestions();
        // A composing IME owns Enter; it never accepts a suggestion.
        if (current === null || event?.isComposing === true || event?.repeat === true) return false;
        event?.preventDefault();
        return accept(current.highlighted);
      },
      AUTOCOMPLETE_KEY_PRIORITY,
    ),
    editor.registerCommand(
      KEY_ESCAPE_COMMAND,
      () => {
        if (list === null) return false;
        dismissedText = editor.getEditorState().read(() => $caretInCue()?.cue.getTextContent() ?? null);
        publish(null);
        return true;
      },
      AUTOCOMPLETE_KEY_PRIORITY,
    ),
  );

  return {
    dispose: () => {
      dispose();
      if (list !== null) publish(null);
    },
    highlight: (index) => {
      const current = withSuggestions();
      if (current !== null && index >= 0 && index < current.suggestions.length) publish({ ...current, highlighted: index });
    },
    accept: (index) => {
      accept(index);
    },
  };
}
