// Every stored-document fixture shared with the engine is read into an editor and written back byte for byte;
// every invalid one fails as a whole. The documents the engine completes before the editor sees them
// (`completed/*.stored.json`, handed over as `completed/*.editor.json`) are read by the editor with every word.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { $getRoot } from 'lexical';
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

  const completed = path.join(FIXTURES, 'completed');
  const editorForms = existsSync(completed) ? jsonFiles(completed).filter((name) => name.endsWith('.editor.json')) : [];

  it.each(editorForms)('completed/%s is read with every word of the stored document', (name) => {
    const result = readStoredDocument(readFileSync(path.join(completed, name), 'utf8'));
    if (!result.success) {
      throw new Error(result.error);
    }
    const editor = createTestEditor();
    editor.update(() => $replaceDocument(result.document), { discrete: true });
    const shown = editor.getEditorState().read(() => $getRoot().getChildren().map((block) => block.getTextContent()));
    const stored = JSON.parse(readFileSync(path.join(completed, name.replace('.editor.json', '.stored.json')), 'utf8')) as {
      root: { children: Array<{ children?: Array<{ type: string; text?: string }> | null }> };
    };
    const storedWords = stored.root.children.map((block) =>
      (block.children ?? []).map((run) => (run.type === 'linebreak' ? '\n' : run.type === 'tab' ? (run.text ?? '\t') : (run.text ?? ''))).join(''),
    );
    expect(shown).toEqual(storedWords);
  });

  it('include stored documents that the editor alone would refuse', () => {
    const refused = jsonFiles(completed)
      .filter((name) => name.endsWith('.stored.json'))
      .filter((name) => !readStoredDocument(readFileSync(path.join(completed, name), 'utf8')).success);
    expect(refused.length).toBeGreaterThanOrEqual(3);
  });

  it.each(existsSync(FIXTURES) ? jsonFiles(path.join(FIXTURES, 'invalid')) : [])('invalid/%s cannot be read', (name) => {
    const result = readStoredDocument(readFileSync(path.join(FIXTURES, 'invalid', name), 'utf8'));
    expect(result.success).toBe(false);
  });
});
