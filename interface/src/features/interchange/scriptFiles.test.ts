import { describe, expect, it } from 'vitest';
import { hasImportExtension, oversizeError, readImportText } from './scriptFiles';

describe('import file checks', () => {
  it.each([
    ['fountain', 'Draft.FOUNTAIN', true],
    ['fountain', 'draft.fdx', false],
    ['fdx', 'draft.fdx', true],
    ['fdx', 'draft.fdx.txt', false],
  ] as const)('%s accepts %s: %s', (kind, name, accepted) => {
    expect(hasImportExtension(kind, name)).toBe(accepted);
  });

  it('refuses a Final Draft file one byte above the cap with the size in two decimals', () => {
    expect(oversizeError('fdx', 10_485_760)).toBeNull();
    expect(oversizeError('fdx', 10_485_761)).toBe('File too large (10.00MB). Maximum size is 10MB.');
    expect(oversizeError('fdx', 13_107_200)).toBe('File too large (12.50MB). Maximum size is 10MB.');
    expect(oversizeError('fountain', 20_000_000)).toBeNull();
  });

  it('reads UTF-8 and refuses bytes that are not', async () => {
    expect(await readImportText(new Blob(['INT. CAFÉ - DAY']))).toEqual({ text: 'INT. CAFÉ - DAY' });
    expect(await readImportText(new Blob([new Uint8Array([0x49, 0x4e, 0xe9, 0x54])]))).toEqual({ error: 'Failed to read file' });
  });
});
