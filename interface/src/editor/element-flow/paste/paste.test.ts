import { describe, expect, it } from 'vitest';
import { createEditingTestEditor } from '../../../testing/headlessEditor';
import { settle } from '../../../testing/keyboard';
import { readDocument, readRuns, setDocument } from '../../../testing/scriptNotation';
import { registerElementFlow } from '../registerElementFlow';
import { cleanPastedHtml } from './cleanPastedHtml';
import { $pasteIntoScript } from './registerPaste';
import { splitPastedLines } from './insertPlainText';

function clipboard(data: Record<string, string>): DataTransfer {
  return {
    getData: (type: string) => data[type] ?? '',
    types: Object.keys(data),
  } as unknown as DataTransfer;
}

async function paste(blocks: readonly string[], data: Record<string, string>) {
  const { editor, dispose } = createEditingTestEditor((target) => registerElementFlow(target));
  setDocument(editor, blocks);
  let handled = false;
  editor.update(() => {
    handled = $pasteIntoScript(editor, clipboard(data));
  });
  await settle();
  const result = { handled, document: readDocument(editor), runs: readRuns(editor) };
  dispose();
  return result;
}

describe('cleaning pasted HTML', () => {
  it('drops presentation and foreign data attributes and marks every paragraph as action', () => {
    const cleaned = cleanPastedHtml(
      '<div class="x" data-outline-level="2" style="color:red"><p data-script-type="dialogue" id="a" ' +
        'data-foo="1" face="Arial">Hi <span class="inline-comment" data-comment-id="c1">there</span></p></div>' +
        '<font color="red" size="3" data-lexical-text="true">t</font><td bgcolor="#fff">c</td>',
    );
    expect(cleaned.body.innerHTML).toBe(
      '<div><p data-script-type="action" id="a">Hi <span>there</span></p></div>' +
        '<font data-lexical-text="true">t</font>c',
    );
  });
});

describe('paste', () => {
  it.each<{ name: string; blocks: string[]; data: Record<string, string>; document: string[] }>([
    {
      name: 'two dialogue paragraphs from HTML become action paragraphs',
      blocks: ['action:|'],
      data: { 'text/html': '<p data-script-type="dialogue">One</p><p data-script-type="dialogue">Two</p>' },
      document: ['action:One', 'action:Two|'],
    },
    {
      name: 'text in other block elements becomes plain paragraphs',
      blocks: ['action:|'],
      data: { 'text/html': '<h1>Title</h1><ul><li>Item</li></ul>' },
      document: ['p:Title', 'p:Item|'],
    },
    {
      name: 'an HTML page break, outline and comment are not recognised',
      blocks: ['action:|'],
      data: {
        'text/html':
          '<p>a</p><div data-page-break="true"></div><div data-outline-level="1"># Act</div>' +
          '<p><span class="inline-comment" data-comment-id="c" data-comment-color="red">b</span></p>',
      },
      document: ['action:a', 'p:# Act', 'action:b|'],
    },
    {
      name: 'three lines of plain text into a character paragraph make three cues',
      blocks: ['character:|'],
      data: { 'text/plain': 'ANNA\r\nBEN\nCARL\n' },
      document: ['character:ANNA', 'character:BEN', 'character:CARL|'],
    },
    {
      name: 'plain text after an outline paragraph continues as action',
      blocks: ['#1:# Act|'],
      data: { 'text/plain': ' One\nTwo' },
      document: ['#1:# Act One', 'action:Two|'],
    },
  ])('$name', async ({ blocks, data, document }) => {
    const result = await paste(blocks, data);
    expect(result.handled).toBe(true);
    expect(result.document).toEqual(document);
  });

  it('keeps bold, italic and underline tags as formats and drops styles', async () => {
    const { runs } = await paste(['action:|'], {
      'text/html': '<p><b>B</b><i>I</i><u>U</u><span style="font-weight:bold">S</span></p>',
    });
    expect(runs.map((run) => [run.text, run.format])).toEqual([['B', 1], ['I', 2], ['U', 8], ['S', 0]]);
  });

  it('turns tabs into tab runs', async () => {
    const { runs, document } = await paste(['action:|'], { 'text/plain': 'a\tb' });
    expect(runs.map((run) => run.type)).toEqual(['text', 'tab', 'text']);
    expect(document).toEqual(['action:a\tb|']);
  });

  it('leaves the editor\'s own node format to the default handling', async () => {
    const { handled } = await paste(['action:|'], {
      'application/x-lexical-editor': JSON.stringify({ namespace: 'varlune-test', nodes: [] }),
      'text/html': '<p>x</p>',
    });
    expect(handled).toBe(false);
  });

  it('splits plain text at line feeds and tabs and drops one trailing break', () => {
    expect(splitPastedLines('a\tb\r\nc\n\n')).toEqual([['a', 'b'], ['c'], ['']]);
  });
});
