import {
  $createTextNode,
  $getRoot,
  $getSelection,
  $isElementNode,
  $isRangeSelection,
  KEY_DOWN_COMMAND,
  KEY_ENTER_COMMAND,
  type LexicalCommand,
} from 'lexical';
import { describe, expect, it } from 'vitest';
import { $createInlineCommentNode } from '../../document/nodes/scriptNodes';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { settle } from '../../testing/keyboard';
import { readDocument, readRuns, setDocument } from '../../testing/scriptNotation';
import { registerElementFlow } from '../../editor/element-flow/registerElementFlow';
import {
  INSERT_PAGE_BREAK_COMMAND,
  REMOVE_OUTLINE_COMMAND,
  SET_OUTLINE_LEVEL_COMMAND,
  SET_SCRIPT_TYPE_COMMAND,
} from '../../editor/formatting/formattingCommands';
import { createShortcutsStore } from '../../stores/ShortcutsStore';
import { registerEditorShortcutActions } from './editorShortcutActions';
import { registerFormattingCommands } from '../../editor/formatting/registerFormattingCommands';
import { registerEditorShortcutDispatcher } from './editorShortcutDispatcher';

function formattingEditor(blocks: readonly string[]) {
  let outlinesShown = 0;
  const { editor, dispose } = createEditingTestEditor((target) => {
    const flow = registerElementFlow(target);
    const commands = registerFormattingCommands(target, { onOutlineCreated: () => (outlinesShown += 1) });
    return () => {
      commands();
      flow();
    };
  });
  setDocument(editor, blocks);
  return { editor, dispose, outlinesShown: () => outlinesShown };
}

/** Selects from a character of one top-level block to a character of another. */
function selectAcross(editor: ReturnType<typeof formattingEditor>['editor'], from: [number, number], to: [number, number]): void {
  editor.update(
    () => {
      const blocks = $getRoot().getChildren();
      const point = ([index, offset]: [number, number]) => {
        const block = blocks[index]!;
        const run = $isElementNode(block) ? block.getFirstChild() : null;
        return run === null ? { key: block.getKey(), offset: 0, type: 'element' as const } : { key: run.getKey(), offset, type: 'text' as const };
      };
      const selection = $getRoot().select(0, 0);
      const [a, b] = [point(from), point(to)];
      selection.anchor.set(a.key, a.offset, a.type);
      selection.focus.set(b.key, b.offset, b.type);
    },
    { discrete: true },
  );
}

async function run<T>(editor: ReturnType<typeof formattingEditor>['editor'], command: LexicalCommand<T>, payload: T) {
  editor.update(() => {
    editor.dispatchCommand(command, payload);
  });
  await settle();
}

interface CommandCase {
  readonly name: string;
  readonly before: readonly string[];
  readonly run: (editor: ReturnType<typeof formattingEditor>['editor']) => Promise<void>;
  readonly after: readonly string[];
}

describe('formatting commands', () => {
  it.each<CommandCase>([
    { name: 'a scene heading from action', before: ['action:INT. HO|USE'], run: (e) => run(e, SET_SCRIPT_TYPE_COMMAND, 'heading'), after: ['heading:INT. HO|USE'] },
    { name: 'a type on a plain paragraph', before: ['p:Hello|'], run: (e) => run(e, SET_SCRIPT_TYPE_COMMAND, 'dialogue'), after: ['dialogue:Hello|'] },
    { name: 'an outline paragraph keeps its marker and its section', before: ['#1:# Act|', '#2:## Seq'], run: (e) => run(e, SET_SCRIPT_TYPE_COMMAND, 'action'), after: ['action:# Act|', '#2:## Seq'] },
    { name: 'a page break before dialogue, caret stays', before: ['character:JOHN', 'dialogue:Hi|'], run: (e) => run(e, INSERT_PAGE_BREAK_COMMAND, undefined), after: ['character:JOHN', 'page-break', 'dialogue:Hi|'] },
    { name: 'no page break in an outline paragraph', before: ['#1:# Act|'], run: (e) => run(e, INSERT_PAGE_BREAK_COMMAND, undefined), after: ['#1:# Act|'] },
    { name: 'level 2 with no outline above gives an act', before: ['action:Act Two|'], run: (e) => run(e, SET_OUTLINE_LEVEL_COMMAND, 2), after: ['#1:# Act Two|'] },
    { name: 'level 2 under an act rewrites the marker', before: ['#1:# One', 'action:x', '#1:# Act |Two'], run: (e) => run(e, SET_OUTLINE_LEVEL_COMMAND, 2), after: ['#1:# One', 'action:x', '#2:## Act |Two'] },
    { name: 'a text that starts with # keeps it', before: ['#1:# One', 'action:#|# Seq'], run: (e) => run(e, SET_OUTLINE_LEVEL_COMMAND, 2), after: ['#1:# One', '#2:#|# Seq'] },
    { name: 'the caret stays on its character', before: ['action:Act| Two'], run: (e) => run(e, SET_OUTLINE_LEVEL_COMMAND, 1), after: ['#1:# Act| Two'] },
    { name: 'remove promotes the section and keeps the title', before: ['#1:# Act', '#2:## Se|q', '#3:### Beat'], run: (e) => run(e, REMOVE_OUTLINE_COMMAND, undefined), after: ['#1:# Act', 'action:Seq|', '#2:## Beat'] },
    { name: 'remove outside an outline does nothing', before: ['action:x|'], run: (e) => run(e, REMOVE_OUTLINE_COMMAND, undefined), after: ['action:x|'] },
  ])('$name', async ({ before, run: act, after }) => {
    const { editor, dispose } = formattingEditor(before);
    await act(editor);
    expect(readDocument(editor)).toEqual(after);
    dispose();
  });

  it('sets the type of every block a selection spans, keeping formats and comment runs', async () => {
    const { editor, dispose } = formattingEditor(['heading:INT. ROOM', 'character:JOHN', 'dialogue:Hi']);
    editor.update(
      () => {
        const cue = $getRoot().getChildAtIndex(1);
        if (!$isElementNode(cue)) throw new Error('no cue');
        cue.clear();
        cue.append($createTextNode('JO').toggleFormat('bold'), $createInlineCommentNode('HN', 'note-1', 'yellow'));
      },
      { discrete: true },
    );
    selectAcross(editor, [2, 1], [0, 2]);
    await run(editor, SET_SCRIPT_TYPE_COMMAND, 'action');
    expect(readDocument(editor)).toEqual(['action:INT. ROOM', 'action:JOHN', 'action:Hi']);
    const runs = readRuns(editor);
    expect(runs.find((entry) => entry.text === 'JO')?.format).toBe(1);
    expect(runs.find((entry) => entry.text === 'HN')?.type).toBe('inline-comment');
    dispose();
  });

  it('makes every spanned block an outline of the validated level, shows outlines and keeps the selection', async () => {
    const { editor, dispose, outlinesShown } = formattingEditor(['action:Part one', 'action:Part two']);
    selectAcross(editor, [0, 2], [1, 4]);
    await run(editor, SET_OUTLINE_LEVEL_COMMAND, 3);
    expect(readDocument(editor)).toEqual(['#1:# Part one', '#1:Part two']);
    expect(outlinesShown()).toBe(1);
    const selected = editor.getEditorState().read(() => {
      const selection = $getSelection();
      return $isRangeSelection(selection) ? selection.getTextContent() : null;
    });
    expect(selected).toBe('rt one');
    dispose();
  });
});

describe('the editor route of the shortcuts', () => {
  it('runs a binding ahead of the element flow, and leaves unbound keys to it', async () => {
    const store = createShortcutsStore({ platform: 'linux' });
    const { editor, dispose } = formattingEditor(['action:INT. HOUSE|']);
    const stopActions = registerEditorShortcutActions(() => editor);
    const stopRoute = registerEditorShortcutDispatcher(editor, store);
    const pressKey = async (init: KeyboardEventInit) => {
      const event = new KeyboardEvent('keydown', { cancelable: true, ...init });
      editor.update(() => {
        if (!editor.dispatchCommand(KEY_DOWN_COMMAND, event) && event.key === 'Enter') editor.dispatchCommand(KEY_ENTER_COMMAND, event);
      });
      await settle();
      return event;
    };
    store.getState().setBinding('formatHeading', { key: 'Enter', modifiers: [], enabled: true });
    expect((await pressKey({ key: 'Enter', code: 'Enter' })).defaultPrevented).toBe(true);
    expect(readDocument(editor)).toEqual(['heading:INT. HOUSE|']);
    store.getState().clearBinding('formatHeading');
    await pressKey({ key: 'Enter', code: 'Enter' });
    expect(readDocument(editor)).toEqual(['heading:INT. HOUSE', 'action:|']);
    stopRoute();
    stopActions();
    dispose();
  });
});
