// The list of character names under a cue being typed. It is anchored to the text from the start of the caret's run
// up to the caret, opens below it (above it when there is no room below in the window or the editor and there is
// above), never sticks out past the editor's right edge, and follows the text when the view scrolls or resizes.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect, useLayoutEffect, useRef, useState, type JSX } from 'react';
import { createPortal } from 'react-dom';
import { registerCharacterAutocomplete, type CharacterAutocomplete, type SuggestionList } from '../../editor/autocomplete/registerCharacterAutocomplete';
import { useScriptStore } from '../../stores/ScriptStore';
import { completionOption } from './completionOption';

/** The list's height limit; it scrolls beyond. */
const MAX_LIST_HEIGHT_PX = 300;
const GAP_PX = 4;

interface Placement {
  left: number;
  top: number;
}

function anchorRect(root: HTMLElement | null, runElement: HTMLElement | null, caretOffset: number): DOMRect | null {
  const text = runElement?.firstChild;
  if (root === null || text === null || text === undefined || text.nodeType !== Node.TEXT_NODE) return null;
  const range = document.createRange();
  range.setStart(text, 0);
  range.setEnd(text, Math.min(caretOffset, text.textContent?.length ?? 0));
  const rect = range.getBoundingClientRect();
  return rect.height === 0 ? runElement!.getBoundingClientRect() : rect;
}

function place(anchor: DOMRect, list: HTMLElement, editorBox: DOMRect): Placement {
  const width = list.offsetWidth;
  const height = Math.min(list.offsetHeight, MAX_LIST_HEIGHT_PX);
  const left = Math.max(editorBox.left, Math.min(anchor.left, editorBox.right - width));
  const below = anchor.bottom + GAP_PX;
  const bottomLimit = Math.min(window.innerHeight, editorBox.bottom);
  const roomAbove = anchor.top - GAP_PX - height >= 0;
  const top = below + height > bottomLimit && roomAbove ? anchor.top - GAP_PX - height : below;
  return { left, top };
}

export function CharacterSuggestionList(): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  const [list, setList] = useState<SuggestionList | null>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);
  const completion = useRef<CharacterAutocomplete | null>(null);
  const listElement = useRef<HTMLUListElement | null>(null);

  useEffect(() => {
    const registered = registerCharacterAutocomplete(editor, {
      names: () => useScriptStore.getState().characters.map((entry) => entry.name),
      extended: () => completionOption().getState().extended,
      locations: () => useScriptStore.getState().locations.map((entry) => entry.name),
      onChange: setList,
    });
    completion.current = registered;
    return () => {
      completion.current = null;
      registered.dispose();
    };
  }, [editor]);

  const shown = list !== null && list.suggestions.length > 0 ? list : null;

  useLayoutEffect(() => {
    if (shown === null) {
      setPlacement(null);
      return undefined;
    }
    const measure = () => {
      const element = listElement.current;
      const root = editor.getRootElement();
      const anchor = anchorRect(root, editor.getElementByKey(shown.runKey), shown.caretOffset);
      if (element === null || root === null || anchor === null) return;
      setPlacement(place(anchor, element, root.getBoundingClientRect()));
    };
    measure();
    window.addEventListener('scroll', measure, true);
    window.addEventListener('resize', measure);
    return () => {
      window.removeEventListener('scroll', measure, true);
      window.removeEventListener('resize', measure);
    };
  }, [editor, shown]);

  useEffect(() => {
    const element = listElement.current;
    if (shown === null || element === null) return;
    const entry = element.children[shown.highlighted];
    if (!(entry instanceof HTMLElement)) return;
    const box = element.getBoundingClientRect();
    const offScreen = box.bottom < 0 || box.top > window.innerHeight;
    entry.scrollIntoView({ block: offScreen ? 'center' : 'nearest' });
  }, [shown]);

  if (shown === null) return null;
  return createPortal(
    <ul
      ref={listElement}
      className="character-suggestions"
      role="listbox"
      data-testid="character-suggestions"
      style={placement === null ? { visibility: 'hidden', left: 0, top: 0 } : { left: placement.left, top: placement.top }}
    >
      {shown.suggestions.map((name, index) => (
        <li
          key={name}
          role="option"
          aria-selected={index === shown.highlighted}
          className="character-suggestions__entry"
          onPointerEnter={() => completion.current?.highlight(index)}
          onMouseDown={(event) => {
            event.preventDefault();
            completion.current?.highlight(index);
            completion.current?.accept(index);
          }}
        >
          {name}
        </li>
      ))}
    </ul>,
    document.body,
  );
}
