// Every stored-document fixture shared with the engine is read into an editor and written back byte for byte;
// every invalid one fails as a whole.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { createTestEditor } from '../../testing/headlessEditor';
import { $replaceDocument, readStoredDocument } from './readStoredDocument';
import { $writeStoredDocument } from './writeStoredDocument';

// Tests run in the interface folder; the fixtures live in the repository's shared test folder.
const FIXTURES = path.resolve(process.cwd(), '../tests/fixtures/documents');

function jsonFiles(folder: string): string[] {
  return readdirSync(folder)
    .filter((name) => name.endsWith('.json'))
    .sort();
}

describe('stored-document fixtures', () => {
  it('are present', () => {
    expect(existsSync(FIXTURES)).toBe(true);
    expect(jsonFiles(FIXTURES).length).toBeGreaterThan(0);
    expect(jsonFiles(path.join(FIXTURES, 'invalid')).length).toBeGreaterThan(0);
  });

  it.each(existsSync(FIXTURES) ? jsonFiles(FIXTURES) : [])('%s is written back byte for byte', (name) => {
    const text = readFileSync(path.join(FIXTURES, name), 'utf8');
    const result = readStoredDocument(text);
    if (!result.success) {
      throw new Error(result.error);
    }
    const editor = createTestEditor();
    editor.update(() => $replaceDocument(result.document), { discrete: true });
    expect(editor.getEditorState().read($writeStoredDocument)).toBe(text);
  });

  it.each(existsSync(FIXTURES) ? jsonFiles(path.join(FIXTURES, 'invalid')) : [])('invalid/%s cannot be read', (name) => {
    const result = readStoredDocument(readFileSync(path.join(FIXTURES, 'invalid', name), 'utf8'));
    expect(result.success).toBe(false);
  });
});
