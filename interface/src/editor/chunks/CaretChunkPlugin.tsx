// Keeps the chunk holding the caret drawn (see registerCaretChunk).
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect } from 'react';
import { registerCaretChunk } from './chunkedRootSlot';

export function CaretChunkPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(() => registerCaretChunk(editor), [editor]);
  return null;
}
