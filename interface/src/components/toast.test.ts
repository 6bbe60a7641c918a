// Toast texts are put together from the toasts table's pieces and the values between them.
import { describe, expect, it } from 'vitest';
import { toastText } from './toast';

describe('toast texts', () => {
  it.each([
    { message: 'trash.trashEmptied', text: 'Trash emptied' },
    { message: ['ai.generated', 3, 'ai.scenes'], text: 'Generated 3 scenes' },
    { message: ['ai.generated', 1, 'ai.scene'], text: 'Generated 1 scene' },
    { message: ['sync.syncFailed', { value: 'timeout' }], text: 'Sync failed: timeout' },
  ] as const)('$text', ({ message, text }) => {
    expect(toastText(message)).toBe(text);
  });
});
