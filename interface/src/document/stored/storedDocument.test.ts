import { $getRoot, $createTextNode, $isTextNode, type LexicalEditor } from 'lexical';
import { describe, expect, it } from 'vitest';
import { createTestEditor } from '../../testing/headlessEditor';
import { $createInlineCommentNode, $createScriptParagraphNode, $isInlineCommentNode } from '../nodes/scriptNodes';
import { $replaceDocument, readStoredDocument } from './readStoredDocument';
import { $writeStoredDocument } from './writeStoredDocument';

function load(editor: LexicalEditor, text: string): void {
  const result = readStoredDocument(text);
  if (!result.success) {
    throw new Error(result.error);
  }
  editor.update(() => $replaceDocument(result.document), { discrete: true });
}

function write(editor: LexicalEditor): string {
  return editor.getEditorState().read($writeStoredDocument);
}

describe('stored document', () => {
  it('writes one empty action paragraph without textFormat and textStyle', () => {
    const editor = createTestEditor();
    editor.update(() => $getRoot().append($createScriptParagraphNode('action')), { discrete: true });
    expect(write(editor)).toBe(
      '{"root":{"children":[{"children":[],"direction":null,"format":"","indent":0,"type":"script-paragraph",' +
        '"version":1,"scriptType":"action"}],"direction":null,"format":"","indent":0,"type":"root","version":1}}',
    );
  });

  it('writes every node kind in its stored form and reads it back unchanged', () => {
    const text = JSON.stringify({
      root: {
        children: [
          {
            children: [
              { detail: 0, format: 1, mode: 'normal', style: '', text: 'int. house', type: 'text', version: 1 },
              { type: 'linebreak', version: 1 },
              { detail: 2, format: 0, mode: 'normal', style: '', text: '\t', type: 'tab', version: 1 },
              {
                detail: 0, format: 2, mode: 'normal', style: 'color: red;', text: 'noted', type: 'inline-comment',
                version: 1, commentId: 'comment-1', color: 'blue',
              },
            ],
            direction: 'ltr', format: 'center', indent: 1, type: 'script-paragraph', version: 1,
            textFormat: 1, textStyle: 'font-size: 10px;', scriptType: 'shot',
          },
          { type: 'page-break', version: 1 },
          {
            children: [{ detail: 0, format: 0, mode: 'normal', style: '', text: '## Seq', type: 'text', version: 1 }],
            direction: null, format: '', indent: 0, type: 'outline', version: 1, outlineLevel: 7,
          },
          {
            children: [], direction: null, format: '', indent: 0, type: 'paragraph', version: 1,
            textFormat: 0, textStyle: '',
          },
        ],
        direction: null, format: '', indent: 0, type: 'root', version: 1,
      },
    });
    const editor = createTestEditor();
    load(editor, text);
    expect(write(editor)).toBe(text);
  });

  it('accepts keys in any order when reading', () => {
    const editor = createTestEditor();
    load(
      editor,
      '{"root":{"type":"root","children":[{"scriptType":"character","type":"script-paragraph","children":' +
        '[{"text":"john","type":"text"}]}]}}',
    );
    expect(JSON.parse(write(editor)).root.children[0]).toEqual({
      children: [{ detail: 0, format: 0, mode: 'normal', style: '', text: 'john', type: 'text', version: 1 }],
      direction: null, format: '', indent: 0, type: 'script-paragraph', version: 1, scriptType: 'character',
    });
  });

  it.each([
    ['invalid JSON', '{"root":'],
    ['an unknown block type', '{"root":{"type":"root","children":[{"type":"heading","children":[]}]}}'],
    ['an unknown run type', '{"root":{"type":"root","children":[{"type":"paragraph","children":[{"type":"mark"}]}]}}'],
    ['a run at the top level', '{"root":{"type":"root","children":[{"type":"text","text":"x"}]}}'],
    ['a block inside a block', '{"root":{"type":"root","children":[{"type":"paragraph","children":[{"type":"page-break"}]}]}}'],
    ['a missing root', '{"children":[]}'],
    ['a text run without text', '{"root":{"type":"root","children":[{"type":"paragraph","children":[{"type":"text"}]}]}}'],
  ])('fails as a whole on %s', (_case, text) => {
    const result = readStoredDocument(text);
    expect(result.success).toBe(false);
  });
});

describe('comment runs', () => {
  it('keep their note and colour when split, and never merge with plain text', () => {
    const editor = createTestEditor();
    editor.update(
      () => {
        const comment = $createInlineCommentNode('abcdef', 'comment-9', 'green').setFormat(1);
        $getRoot().append($createScriptParagraphNode('action').append($createTextNode('plain '), comment));
        comment.splitText(2, 4);
      },
      { discrete: true },
    );
    editor.getEditorState().read(() => {
      const runs = $getRoot().getAllTextNodes();
      expect(runs.map((run) => run.getTextContent())).toEqual(['plain ', 'ab', 'cd', 'ef']);
      for (const run of runs.slice(1)) {
        expect($isInlineCommentNode(run) && [run.getCommentId(), run.getColor(), run.getFormat()]).toEqual([
          'comment-9',
          'green',
          1,
        ]);
      }
      expect($isTextNode(runs[0]) && !$isInlineCommentNode(runs[0])).toBe(true);
    });
  });
});
