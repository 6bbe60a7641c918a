// Shows "Please wait..." while the editor holds no block at all, which is the state before a script's content has
// been loaded. An empty paragraph is content, so it hides the placeholder.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $getRoot } from 'lexical';
import { useEffect, useState, type JSX } from 'react';

export const EMPTY_DOCUMENT_PLACEHOLDER = 'Please wait...';

export function EmptyDocumentPlaceholder(): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  const [empty, setEmpty] = useState(() => editor.getEditorState().read(() => $getRoot().getChildrenSize() === 0));
  useEffect(
    () =>
      editor.registerUpdateListener(({ editorState }) => {
        setEmpty(editorState.read(() => $getRoot().getChildrenSize() === 0));
      }),
    [editor],
  );
  return empty ? <div className="script-editor__placeholder">{EMPTY_DOCUMENT_PLACEHOLDER}</div> : null;
}
