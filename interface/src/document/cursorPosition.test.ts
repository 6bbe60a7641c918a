import { $getSelection } from 'lexical';
import { describe, expect, it } from 'vitest';
import { createTestEditor } from '../testing/headlessEditor';
import { readDocument, setDocument } from '../testing/scriptNotation';
import { $cursorPositionOf, $restoreCursorPosition, readCursorPosition, writeCursorPosition } from './cursorPosition';

describe('cursor position record', () => {
  it('records the caret as paths and offsets and restores it', () => {
    const editor = createTestEditor();
    setDocument(editor, ['heading:INT.', 'action:He ru|ns.']);
    const record = editor.getEditorState().read(() => $cursorPositionOf($getSelection()));
    expect(record).toEqual({ anchorPath: [1, 0], anchorOffset: 5, focusPath: [1, 0], focusOffset: 5 });
    const text = writeCursorPosition(record!);
    expect(text).toBe('{"anchorPath":[1,0],"anchorOffset":5,"focusPath":[1,0],"focusOffset":5}');

    setDocument(editor, ['heading:|INT.', 'action:He runs.']);
    let result = '';
    editor.update(() => {
      result = $restoreCursorPosition(readCursorPosition(text)!);
    }, { discrete: true });
    expect(result).toBe('restored');
    expect(readDocument(editor)).toEqual(['heading:INT.', 'action:He ru|ns.']);
  });

  it.each([
    ['a path past the end of the document', { anchorPath: [5, 0], anchorOffset: 0, focusPath: [5, 0], focusOffset: 0 }, 'nodes-not-found'],
    ['a path through a run', { anchorPath: [0, 0, 0], anchorOffset: 0, focusPath: [0, 0, 0], focusOffset: 0 }, 'nodes-not-found'],
    ['an offset past the run', { anchorPath: [0, 0], anchorOffset: 9, focusPath: [0, 0], focusOffset: 9 }, 'points-do-not-fit'],
  ])('refuses %s', (_case, record, expected) => {
    const editor = createTestEditor();
    setDocument(editor, ['action:ab|c']);
    let result = '';
    editor.update(() => {
      result = $restoreCursorPosition(record);
    }, { discrete: true });
    expect(result).toBe(expected);
    expect(readDocument(editor)).toEqual(['action:ab|c']);
  });

  it('reads only well-formed records', () => {
    expect(readCursorPosition('{"anchorPath":[0],"anchorOffset":0}')).toBeNull();
    expect(() => readCursorPosition('{')).toThrow();
  });
});
