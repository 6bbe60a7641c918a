// Puts the element flow on the editor of the surrounding composer; renders nothing. The callbacks are read through
// a ref, so a parent that passes new functions on each render does not re-register the flow.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect, useRef } from 'react';
import { registerElementFlow, type ElementFlowOptions } from './registerElementFlow';

export function ElementFlowPlugin(options: ElementFlowOptions): null {
  const [editor] = useLexicalComposerContext();
  const latest = useRef(options);
  latest.current = options;
  useEffect(
    () =>
      registerElementFlow(editor, {
        onOutlineCreated: () => latest.current.onOutlineCreated?.(),
        onEscape: () => latest.current.onEscape?.(),
      }),
    [editor],
  );
  return null;
}
