// Puts the element flow on the editor of the surrounding composer; renders nothing.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { registerElementFlow, type ElementFlowOptions } from './registerElementFlow';

export function ElementFlowPlugin(options: ElementFlowOptions): null {
  const [editor] = useLexicalComposerContext();
  const { onOutlineCreated, onEscape } = options;
  useEffect(() => registerElementFlow(editor, { onOutlineCreated, onEscape }), [editor, onOutlineCreated, onEscape]);
  return null;
}
