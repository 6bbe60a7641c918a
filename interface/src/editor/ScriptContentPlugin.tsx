// Loads a script's stored document into the editor whenever the content handed in changes. Null means the content
// is not there yet, so the editor stays without blocks and shows its placeholder.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { loadScriptContent } from './loading/loadScriptContent';

export function ScriptContentPlugin({ content }: { content: string | null }): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => {
    if (content !== null) {
      loadScriptContent(editor, content);
      editor.focus();
    }
  }, [editor, content]);
  return null;
}
