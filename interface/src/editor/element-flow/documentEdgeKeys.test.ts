import { KEY_DOWN_COMMAND } from 'lexical';
import { describe, expect, it } from 'vitest';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { settle, type } from '../../testing/keyboard';
import { readDocument, setDocument } from '../../testing/scriptNotation';
import { registerElementFlow } from './registerElementFlow';

async function pressWithControl(editor: Parameters<typeof type>[0], key: 'Home' | 'End', shiftKey = false): Promise<void> {
  const event = new KeyboardEvent('keydown', { key, ctrlKey: true, shiftKey, cancelable: true });
  editor.update(() => {
    editor.dispatchCommand(KEY_DOWN_COMMAND, event);
  });
  await settle();
}

describe('Ctrl+Home and Ctrl+End', () => {
  it.each([
    {
      name: 'Ctrl+End then typing lands after the last character, past a closing page break',
      keys: [['End', false]] as const,
      after: ['heading:INT. HOUSE', 'action:He runs.', 'action:The end.!|', 'page-break'],
    },
    {
      name: 'Ctrl+Home then typing lands before the first character',
      keys: [['Home', false]] as const,
      after: ['heading:!|INT. HOUSE', 'action:He runs.', 'action:The end.', 'page-break'],
    },
    {
      name: 'Ctrl+Shift+End selects to the end, and typing replaces it',
      keys: [['End', true]] as const,
      after: ['heading:INT. HOUSE', 'action:He !|', 'page-break'],
    },
  ])('$name', async ({ keys, after }) => {
    const { editor, dispose } = createEditingTestEditor((target) => registerElementFlow(target));
    setDocument(editor, ['heading:INT. HOUSE', 'action:He |runs.', 'action:The end.', 'page-break']);
    for (const [key, shift] of keys) await pressWithControl(editor, key, shift);
    await type(editor, '!');
    expect(readDocument(editor)).toEqual(after);
    dispose();
  });
});
