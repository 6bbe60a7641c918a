// Publishes the editor it is mounted in as the open script's editor, and withdraws it on unmount (a newer editor
// that registered meanwhile is left in place).
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { useActiveEditorStore } from './activeEditor';

export function ActiveEditorPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => {
    useActiveEditorStore.setState({ editor });
    return () => {
      if (useActiveEditorStore.getState().editor === editor) useActiveEditorStore.setState({ editor: null });
    };
  }, [editor]);
  return null;
}
