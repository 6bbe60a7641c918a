// Character cue completion (and, when the writer turns it on, completion of an empty cue after dialogue and of scene
// heading locations and times). After every change of the editor (selection changes included) the list is active when
// the editor is editable, the selection is a caret inside a plain text run, and its top-level block is a character
// cue. While active it takes Arrow Up and Down (wrapping), Enter (accept) and Escape (close) ahead of the element
// flow, but only Escape when it has no suggestions; Tab stays with the element flow, which changes the type and so
// closes the list. A closed list opens again at the next change of the text.
//
// Accepting writes the name in upper case over the cue's text, caret at the end, in one change. The text up to the
// caret keeps its runs (so a note attached to the typed letters stays attached); the text after it goes.
import {
  $createTextNode,
  $getRoot,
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
import { alternatingSpeakers, headingPart, timesOfDay } from './headingSuggestions';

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
  /** Whether the completion beyond cue names is on (the speaker before the last one, heading locations and times). */
  extended?(): boolean;
  /** The script's location names, for headings. */
  locations?(): readonly string[];
  /** Told whenever the list opens, changes or closes (null). */
  onChange(list: SuggestionList | null): void;
}

export interface CharacterAutocomplete {
  dispose(): void;
  highlight(index: number): void;
  accept(index: number): void;
}

interface Place {
  block: ScriptParagraphNode;
  /** The run holding the caret; null in an empty cue. */
  run: TextNode | null;
  query: string;
  /** Where the completed part starts in the block's text (0 for a cue). */
  from: number;
  suggestions: string[];
}

interface Sources {
  names: readonly string[];
  extended: boolean;
  locations: readonly string[];
}

/** The character cues above a block, nearest first. */
function $speakersAbove(block: ScriptParagraphNode): string[] {
  const speakers: string[] = [];
  for (let node = block.getPreviousSibling(); node !== null; node = node.getPreviousSibling()) {
    if ($isScriptParagraphNode(node) && node.getScriptType() === 'character') speakers.push(node.getTextContent().trim());
  }
  return speakers;
}

/** The texts of the other scene headings (the one being typed offers nothing to itself). */
function $otherHeadingTexts(typing: ScriptParagraphNode): string[] {
  return $getRoot()
    .getChildren()
    .filter((node): node is ScriptParagraphNode => $isScriptParagraphNode(node) && node.getScriptType() === 'heading' && !node.is(typing))
    .map((node) => node.getTextContent());
}

function $completionPlace(sources: Sources): Place | null {
  const selection = $getSelection();
  if (!$isRangeSelection(selection) || !selection.isCollapsed()) return null;
  const anchor = selection.anchor.getNode();
  // An empty cue right after dialogue: the speaker before the last one is offered (only with the option on).
  if (sources.extended && $isScriptParagraphNode(anchor) && anchor.getScriptType() === 'character' && anchor.getTextContentSize() === 0) {
    const previous = anchor.getPreviousSibling();
    if (!$isScriptParagraphNode(previous) || previous.getScriptType() !== 'dialogue') return null;
    const suggestions = alternatingSpeakers(sources.names, $speakersAbove(anchor));
    return { block: anchor, run: null, query: '', from: 0, suggestions };
  }
  if (selection.anchor.type !== 'text' || !$isTextNode(anchor) || anchor.getType() !== 'text') return null;
  const block = anchor.getTopLevelElement();
  if (!$isScriptParagraphNode(block) || block.getTextContentSize() === 0) return null;
  const beforeCaret = block.getTextContent().slice(0, $offsetInBlock(selection.anchor, block));
  if (block.getScriptType() === 'character') {
    return { block, run: anchor, query: beforeCaret, from: 0, suggestions: characterSuggestions(sources.names, beforeCaret) };
  }
  if (!sources.extended || block.getScriptType() !== 'heading') return null;
  const part = headingPart(beforeCaret);
  if (part === null) return null;
  const offered = part.kind === 'location' ? sources.locations : timesOfDay($otherHeadingTexts(block));
  return { block, run: anchor, query: part.query, from: part.from, suggestions: characterSuggestions(offered, part.query) };
}

/**
 * Writes the suggestion in upper case over the part being completed: what lies before the part stays; the typed
 * characters of the part keep their runs (so a note attached to them stays attached), the rest of the suggestion
 * follows in the caret's run, and the text after the caret goes.
 */
function $accept(place: Place, suggestion: string): void {
  const { block, run, from } = place;
  const upper = suggestion.toLocaleUpperCase();
  if (run === null) {
    block.clear();
    const text = $createTextNode(upper);
    block.append(text);
    text.select(upper.length, upper.length);
    return;
  }
  let start = 0;
  let reachedCaret = false;
  for (const node of block.getChildren()) {
    const size = node.getTextContentSize();
    if (reachedCaret) {
      node.remove();
    } else if (node.is(run)) {
      reachedCaret = true;
      const kept = run.getTextContent().slice(0, Math.max(0, from - start));
      run.setTextContent(kept + upper.slice(Math.max(0, start - from)));
      run.select(run.getTextContentSize(), run.getTextContentSize());
    } else if ($isTextNode(node) && start + size > from) {
      const text = node.getTextContent();
      const keep = Math.max(0, from - start);
      node.setTextContent(text.slice(0, keep) + upper.slice(Math.max(0, start - from), start + size - from));
    }
    start += size;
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
    const sources: Sources = {
      names: options.names(),
      extended: options.extended?.() ?? false,
      locations: options.locations?.() ?? [],
    };
    const place = editor.isEditable() ? editor.getEditorState().read(() => $completionPlace(sources)) : null;
    if (place === null) {
      dismissedText = null;
      if (list !== null) publish(null);
      return;
    }
    const text = editor.getEditorState().read(() => place.block.getTextContent());
    if (dismissedText !== null) {
      if (dismissedText === text) {
        if (list !== null) publish(null);
        return;
      }
      dismissedText = null;
    }
    const suggestions = place.suggestions;
    const sameQuery = list !== null && list.query === place.query;
    publish({
      runKey: (place.run ?? place.block).getKey(),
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
    const sources: Sources = { names: options.names(), extended: options.extended?.() ?? false, locations: options.locations?.() ?? [] };
    editor.update(() => {
      const place = $completionPlace(sources);
      if (place !== null) $accept(place, name);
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
        dismissedText = editor.getEditorState().read(() => {
          const selection = $getSelection();
          return $isRangeSelection(selection) ? (selection.anchor.getNode().getTopLevelElement()?.getTextContent() ?? null) : null;
        });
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
