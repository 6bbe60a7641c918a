// Loads a script's stored document into the editor whenever the content handed in changes, then restores the
// script's saved caret and takes the keyboard focus. Content that cannot be loaded leaves the editor read-only. Null
// content means it is not there yet, so the editor stays without blocks and shows its placeholder.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect, useRef } from 'react';
import { loadScriptContent } from './loading/loadScriptContent';
import { restoreCursorAfterLoad } from './loading/restoreCursor';

export interface ScriptContentProps {
  readonly content: string | null;
  /** The cursor position record saved with the script, if any. */
  readonly cursorPosition?: string | null;
  /** Told why content could not be loaded; the editor is then read-only, so no key press saves over the script. */
  readonly onUnreadable?: (reason: string) => void;
}

export function ScriptContentPlugin({ content, cursorPosition = null, onUnreadable }: ScriptContentProps): null {
  const [editor] = useLexicalComposerContext();
  // The caret record belongs to the content it was loaded with; a later record alone does not reload anything.
  const caret = useRef(cursorPosition);
  caret.current = cursorPosition;
  const unreadable = useRef(onUnreadable);
  unreadable.current = onUnreadable;
  useEffect(() => {
    if (content === null) {
      return undefined;
    }
    const loaded = loadScriptContent(editor, content);
    if (!loaded.success) {
      editor.setEditable(false);
      unreadable.current?.(loaded.error);
      return undefined;
    }
    return restoreCursorAfterLoad(editor, caret.current);
  }, [editor, content]);
  return null;
}
