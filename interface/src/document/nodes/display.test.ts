import { $generateHtmlFromNodes } from '@lexical/html';
import { $createTextNode, $getRoot } from 'lexical';
import { describe, expect, it } from 'vitest';
import { createTestEditor } from '../../testing/headlessEditor';
import { $createInlineCommentNode } from './InlineCommentNode';
import { $createOutlineNode } from './OutlineNode';
import { $createPageBreakNode } from './PageBreakNode';
import { $createScriptParagraphNode } from './ScriptParagraphNode';

function dom(create: () => { createDOM: (config: never) => HTMLElement }): HTMLElement {
  const editor = createTestEditor();
  let element: HTMLElement | null = null;
  editor.update(
    () => {
      element = create().createDOM(editor._config as never);
    },
    { discrete: true },
  );
  return element as unknown as HTMLElement;
}

describe('display of the node kinds', () => {
  it('puts known element types in the column with their styling and leaves unknown ones bare', () => {
    const character = dom(() => $createScriptParagraphNode('character'));
    expect(character.className).toBe('script-block script-paragraph script-paragraph--character');
    expect(character.getAttribute('data-script-type')).toBe('character');
    expect(dom(() => $createScriptParagraphNode('shot')).className).toBe('script-paragraph');
  });

  it('styles outline levels 1 to 3 only, with a neutral border until a record colours it', () => {
    const sequence = dom(() => $createOutlineNode(2));
    expect(sequence.className).toBe('script-block outline outline--level-2');
    expect(sequence.style.getPropertyValue('--outline-color')).toBe('#737373');
    expect(dom(() => $createOutlineNode(5)).className).toBe('script-block outline-unstyled');
  });

  it('marks comment runs with their note and the tint of their colour, falling back to yellow', () => {
    const run = dom(() => $createInlineCommentNode('x', 'comment-1', 'mauve'));
    expect(run.classList.contains('inline-comment')).toBe(true);
    expect(run.getAttribute('data-comment-id')).toBe('comment-1');
    expect(run.style.getPropertyValue('--comment-tint')).toBe('#fff085');
  });

  it('gives an outline its title without the marker of its own level', () => {
    const editor = createTestEditor();
    editor.update(
      () => {
        const beat = $createOutlineNode(3).append($createTextNode('### Key found'));
        const mismatched = $createOutlineNode(1).append($createTextNode('## Seq'));
        $getRoot().append(beat, mismatched);
        expect([beat.getDisplayTitle(), mismatched.getDisplayTitle()]).toEqual(['Key found', '## Seq']);
      },
      { discrete: true },
    );
  });
});

describe('HTML offered to other applications', () => {
  it('writes script paragraphs, outlines, page breaks and bold comment runs with their marks', () => {
    const editor = createTestEditor();
    let html = '';
    editor.update(
      () => {
        $getRoot().append(
          $createOutlineNode(2).append($createTextNode('## Seq')),
          $createPageBreakNode(),
          $createScriptParagraphNode('dialogue').append($createInlineCommentNode('noted', 'comment-2', 'red').setFormat(1)),
        );
        html = $generateHtmlFromNodes(editor);
      },
      { discrete: true },
    );
    const page = new DOMParser().parseFromString(html, 'text/html').body;
    expect(page.querySelector('div[data-outline-level="2"]')?.textContent).toBe('## Seq');
    expect(page.querySelector('div[data-page-break="true"]')?.childNodes.length).toBe(0);
    const comment = page.querySelector('p[data-script-type="dialogue"] b > span.inline-comment');
    expect(comment?.getAttribute('data-comment-id')).toBe('comment-2');
    expect(comment?.getAttribute('data-comment-color')).toBe('red');
  });
});
