// Puts the formatting commands and the editor route of the shortcuts on the open script's editor; renders nothing.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { mergeRegister } from 'lexical';
import { useEffect } from 'react';
import { registerFormattingCommands } from '../../editor/formatting/registerFormattingCommands';
import { registerEditorShortcutDispatcher } from './editorShortcutDispatcher';
import { useShortcutsStore } from '../../stores/ShortcutsStore';
import { useUIStore } from '../../stores/UIStore';

export function FormattingPlugin(): null {
  const [editor] = useLexicalComposerContext();
  useEffect(
    () =>
      mergeRegister(
        registerFormattingCommands(editor, { onOutlineCreated: () => useUIStore.getState().setOutlineVisible(true) }),
        registerEditorShortcutDispatcher(editor, useShortcutsStore),
      ),
    [editor],
  );
  return null;
}
