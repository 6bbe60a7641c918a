import { $getRoot, $getSelection, $isRangeSelection, $isTextNode, UNDO_COMMAND, type TextNode } from 'lexical';
import { $createInlineCommentNode, $createScriptParagraphNode } from '../../document/nodes/scriptNodes';
import { $writeStoredDocument } from '../../document/stored/writeStoredDocument';
import { describe, expect, it } from 'vitest';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { press, settle, type, type TestKey } from '../../testing/keyboard';
import { readDocument, setDocument } from '../../testing/scriptNotation';
import { registerElementFlow } from './registerElementFlow';

function scriptEditor(blocks: readonly string[]) {
  const { editor, dispose } = createEditingTestEditor((target) => registerElementFlow(target));
  setDocument(editor, blocks);
  return { editor, dispose };
}

interface KeyCase {
  readonly name: string;
  readonly before: readonly string[];
  readonly keys: readonly TestKey[];
  readonly after: readonly string[];
}

async function runKeyCase({ before, keys, after }: KeyCase): Promise<void> {
  const { editor, dispose } = scriptEditor(before);
  for (const key of keys) {
    await press(editor, key);
  }
  expect(readDocument(editor)).toEqual(after);
  dispose();
}

describe('Enter', () => {
  it.each<KeyCase>([
    { name: 'after a character cue opens dialogue', before: ['character:JOHN|'], keys: ['Enter'], after: ['character:JOHN', 'dialogue:|'] },
    { name: 'after a transition opens a scene heading', before: ['transition:CUT TO:|'], keys: ['Enter'], after: ['transition:CUT TO:', 'heading:|'] },
    { name: 'after a scene heading opens action', before: ['heading:INT. HOUSE|'], keys: ['Enter'], after: ['heading:INT. HOUSE', 'action:|'] },
    { name: 'after a subheading opens action', before: ['subheading:LATER|'], keys: ['Enter'], after: ['subheading:LATER', 'action:|'] },
    { name: 'after a parenthetical opens dialogue', before: ['parenthetical:(softly)|'], keys: ['Enter'], after: ['parenthetical:(softly)', 'dialogue:|'] },
    { name: 'after dialogue opens action', before: ['dialogue:Hi.|'], keys: ['Enter'], after: ['dialogue:Hi.', 'action:|'] },
    { name: 'after action keeps action', before: ['action:He runs.|'], keys: ['Enter'], after: ['action:He runs.', 'action:|'] },
    { name: 'in the middle of action splits it', before: ['action:He |runs.'], keys: ['Enter'], after: ['action:He ', 'action:|runs.'] },
    { name: 'in the middle of a cue splits into two cues', before: ['character:JO|HN'], keys: ['Enter'], after: ['character:JO', 'character:|HN'] },
    { name: 'at the start of a cue moves it below', before: ['character:|JOHN'], keys: ['Enter'], after: ['character:', 'character:|JOHN'] },
    { name: 'in an empty dialogue paragraph adds action below', before: ['dialogue:|'], keys: ['Enter'], after: ['dialogue:', 'action:|'] },
    { name: 'keeps an unknown type', before: ['shot:CLOSE ON|'], keys: ['Enter'], after: ['shot:CLOSE ON', 'shot:|'] },
    { name: 'after an outline paragraph opens action', before: ['#1:# Act|'], keys: ['Enter'], after: ['#1:# Act', 'action:|'] },
    { name: 'in a plain paragraph keeps it plain', before: ['p:text|'], keys: ['Enter'], after: ['p:text', 'p:|'] },
    { name: 'Shift+Enter inserts a line break', before: ['dialogue:Hi|there'], keys: ['Shift+Enter'], after: ['dialogue:Hi\n|there'] },
    { name: 'walks a whole scene', before: ['heading:INT. ROOM|'], keys: ['Enter', 'Tab', 'Enter', 'Enter'], after: ['heading:INT. ROOM', 'character:', 'dialogue:', 'action:|'] },
  ])('$name', runKeyCase);
});

describe('Tab and Shift+Tab', () => {
  it.each<KeyCase>([
    { name: 'Tab cycles action through character, transition, heading', before: ['action:x|'], keys: ['Tab'], after: ['character:x|'] },
    { name: 'four Tabs come back to action', before: ['action:x|'], keys: ['Tab', 'Tab', 'Tab', 'Tab'], after: ['action:x|'] },
    { name: 'Tab on character', before: ['character:|'], keys: ['Tab'], after: ['transition:|'] },
    { name: 'Tab on transition', before: ['transition:|'], keys: ['Tab'], after: ['heading:|'] },
    { name: 'Tab on heading', before: ['heading:|'], keys: ['Tab'], after: ['action:|'] },
    { name: 'Tab on subheading', before: ['subheading:|'], keys: ['Tab'], after: ['action:|'] },
    { name: 'Tab swaps dialogue', before: ['dialogue:|'], keys: ['Tab'], after: ['parenthetical:|'] },
    { name: 'Tab swaps parenthetical', before: ['parenthetical:|'], keys: ['Tab'], after: ['dialogue:|'] },
    { name: 'Shift+Tab on action', before: ['action:|'], keys: ['Shift+Tab'], after: ['heading:|'] },
    { name: 'Shift+Tab on heading', before: ['heading:|'], keys: ['Shift+Tab'], after: ['transition:|'] },
    { name: 'Shift+Tab on transition', before: ['transition:|'], keys: ['Shift+Tab'], after: ['character:|'] },
    { name: 'Shift+Tab on character', before: ['character:|'], keys: ['Shift+Tab'], after: ['action:|'] },
    { name: 'Shift+Tab on subheading', before: ['subheading:|'], keys: ['Shift+Tab'], after: ['heading:|'] },
    { name: 'Shift+Tab swaps dialogue', before: ['dialogue:|'], keys: ['Shift+Tab'], after: ['parenthetical:|'] },
    { name: 'Shift+Tab swaps parenthetical', before: ['parenthetical:|'], keys: ['Shift+Tab'], after: ['dialogue:|'] },
    { name: 'an unknown type stays', before: ['shot:|'], keys: ['Tab', 'Shift+Tab'], after: ['shot:|'] },
    { name: 'an outline paragraph is untouched and gets no tab', before: ['#1:# Act|'], keys: ['Tab'], after: ['#1:# Act|'] },
    { name: 'a plain paragraph is untouched', before: ['p:x|'], keys: ['Tab'], after: ['p:x|'] },
    { name: 'only the anchor paragraph changes', before: ['action:a|', 'action:b'], keys: ['Tab'], after: ['character:a|', 'action:b'] },
  ])('$name', runKeyCase);
});

describe('outline markers', () => {
  interface MarkerCase {
    readonly name: string;
    readonly before: readonly string[];
    readonly typed: string;
    readonly after: readonly string[];
  }
  it.each<MarkerCase>([
    { name: '"# " in an empty action paragraph makes an act', before: ['action:|'], typed: '# ', after: ['#1:# |'] },
    { name: '"## " in dialogue becomes an act when no act precedes', before: ['dialogue:|'], typed: '## ', after: ['#1:# |'] },
    { name: '"## " in dialogue after an act makes a sequence', before: ['#1:# Act', 'dialogue:|'], typed: '## ', after: ['#1:# Act', '#2:## |'] },
    { name: '"### " after only an act is lowered to a sequence', before: ['#1:# Act', 'action:|'], typed: '### ', after: ['#1:# Act', '#2:## |'] },
    { name: '"### " after act and sequence makes a beat', before: ['#1:# A', '#2:## S', 'action:|'], typed: '### ', after: ['#1:# A', '#2:## S', '#3:### |'] },
    { name: 'a marker before existing text keeps the text', before: ['action:|Plan'], typed: '# ', after: ['#1:# Plan|'] },
    { name: 'a marker typed after text does nothing', before: ['action:Note |'], typed: '# ', after: ['action:Note # |'] },
    { name: 'a hash followed by a letter is no marker', before: ['action:|'], typed: '#a', after: ['action:#a|'] },
    { name: 'a second hash in an act makes a sequence', before: ['#1:# A', '#1:#| B'], typed: '#', after: ['#1:# A', '#2:##| B'] },
    { name: 'an extra hash without a sequence before is lowered', before: ['#1:# A', '#2:##| B'], typed: '#', after: ['#1:# A', '#2:##| B'] },
  ])('$name', async ({ before, typed, after }) => {
    const { editor, dispose } = scriptEditor(before);
    await type(editor, typed);
    expect(readDocument(editor)).toEqual(after);
    dispose();
  });
});

describe('outline keys and deletion', () => {
  it.each<KeyCase>([
    {
      name: 'Backspace at the start turns an act back and promotes its section',
      before: ['#1:|# Act One', '#2:## A', 'action:text', '#3:### B', '#1:# Act Two', '#2:## C'],
      keys: ['Backspace'],
      after: ['action:|Act One', '#1:# A', 'action:text', '#2:## B', '#1:# Act Two', '#2:## C'],
    },
    { name: 'Backspace after the only hash turns it back', before: ['#1:#| Act'], keys: ['Backspace'], after: ['action:|Act'] },
    { name: 'Delete in an outline holding only its marker removes it', before: ['action:a', '#1:# |', 'action:b'], keys: ['Delete'], after: ['action:a', 'action:|b'] },
    { name: 'Delete with a trimmed marker removes it', before: ['#1:#|', '#2:## S', 'action:b'], keys: ['Delete'], after: ['#1:|# S', 'action:b'] },
    { name: 'Backspace joins a paragraph to the one above, which keeps its type', before: ['character:JOHN', 'dialogue:|Hi'], keys: ['Backspace'], after: ['character:JOHN|Hi'] },
    { name: 'Backspace in an empty paragraph removes it', before: ['action:text', 'dialogue:|'], keys: ['Backspace'], after: ['action:text|'] },
    { name: 'Delete at the end joins the paragraph below', before: ['heading:INT.|', 'action:Rain'], keys: ['Delete'], after: ['heading:INT.|Rain'] },
    { name: 'Backspace after a page break removes the page break', before: ['action:a', 'page-break', 'heading:|INT.'], keys: ['Backspace'], after: ['action:a', 'heading:|INT.'] },
    { name: 'Delete before a page break removes the page break', before: ['action:a|', 'page-break', 'heading:INT.'], keys: ['Delete'], after: ['action:a|', 'heading:INT.'] },
  ])('$name', runKeyCase);
});

describe('the marker rule after ordinary deletion', () => {
  it('lowers "## Seq" to an act when its first hash sign is deleted', async () => {
    const { editor, dispose } = scriptEditor(['#1:# Act', '#2:#|# Seq']);
    // Ordinary deletion of one character needs a page; removing the hash sign directly stands in for it.
    editor.update(() => {
      const selection = $getSelection();
      if ($isRangeSelection(selection) && $isTextNode(selection.anchor.getNode())) {
        (selection.anchor.getNode() as TextNode).spliceText(0, 1, '', true);
      }
    });
    await settle();
    expect(readDocument(editor)).toEqual(['#1:# Act', '#1:|# Seq']);
    dispose();
  });

  it('leaves an outline whose marker was overwritten at its level', async () => {
    const { editor, dispose } = scriptEditor(['#1:# A', '#2:|## S']);
    await type(editor, 'X');
    expect(readDocument(editor)).toEqual(['#1:# A', '#2:X|## S']);
    dispose();
  });
});

describe('comment runs under Enter', () => {
  it('splits a comment run into two comment runs of the same note, one in each paragraph', async () => {
    const { editor, dispose } = createEditingTestEditor((target) => registerElementFlow(target));
    editor.update(
      () => {
        const comment = $createInlineCommentNode('drops the cup', 'comment-1', 'red');
        $getRoot().clear().append($createScriptParagraphNode('action').append(comment));
        comment.select(6, 6);
      },
      { discrete: true },
    );
    await press(editor, 'Enter');
    const stored = JSON.parse(editor.getEditorState().read($writeStoredDocument));
    const runs = stored.root.children.map((block: { children: Record<string, unknown>[] }) => block.children);
    expect(runs).toEqual([
      [expect.objectContaining({ type: 'inline-comment', text: 'drops ', commentId: 'comment-1', color: 'red' })],
      [expect.objectContaining({ type: 'inline-comment', text: 'the cup', commentId: 'comment-1', color: 'red' })],
    ]);
    dispose();
  });
});

describe('undo', () => {
  it('undoes an outline conversion without the marker rule converting again', async () => {
    const { editor, dispose } = scriptEditor(['dialogue:|']);
    await type(editor, '# ');
    expect(readDocument(editor)).toEqual(['#1:# |']);
    editor.dispatchCommand(UNDO_COMMAND, undefined);
    await settle();
    expect(readDocument(editor)).toEqual(['dialogue:# |']);
    dispose();
  });
});

describe('hidden outlines', () => {
  it('are shown again when a marker turns a paragraph into an outline', async () => {
    const shown: string[] = [];
    const { editor, dispose } = createEditingTestEditor((target) =>
      registerElementFlow(target, { onOutlineCreated: () => shown.push('outlines shown') }),
    );
    setDocument(editor, ['action:|']);
    await type(editor, 'a# ');
    expect(shown).toEqual([]);
    setDocument(editor, ['action:|']);
    await type(editor, '## ');
    expect(shown).toEqual(['outlines shown']);
    dispose();
  });
});
