import { $createTextNode, $getRoot, $isElementNode, KEY_ARROW_DOWN_COMMAND, KEY_ARROW_UP_COMMAND, type LexicalEditor } from 'lexical';
import { describe, expect, it } from 'vitest';
import { $createInlineCommentNode } from '../../document/nodes/scriptNodes';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { press, settle, type } from '../../testing/keyboard';
import { readDocument, readRuns, setDocument } from '../../testing/scriptNotation';
import { registerElementFlow } from '../element-flow/registerElementFlow';
import { characterSuggestions } from './characterSuggestions';
import { registerCharacterAutocomplete, type SuggestionList } from './registerCharacterAutocomplete';

describe('character suggestions', () => {
  it.each<[string, string[], string, string[]]>([
    ['a lower-case letter offers the names it begins', ['JOHN', 'MARY'], 'j', ['JOHN']],
    ['list order is kept', ['JOHNNY', 'JOHN', 'MARY'], 'jo', ['JOHNNY', 'JOHN']],
    ['a full name that only matches itself offers nothing', ['JOHN', 'MARY'], 'John', []],
    ['a full name that longer names extend offers them all', ['JOHN', 'JOHNNY'], 'JOHN', ['JOHN', 'JOHNNY']],
    ['an unknown name offers nothing', ['JOHN'], 'ZED', []],
    ['nothing is offered before a letter', ['JOHN'], '', []],
  ])('%s', (_name, names, query, expected) => {
    expect(characterSuggestions(names, query)).toEqual(expected);
  });
});

function completingEditor(blocks: readonly string[], names: readonly string[], extras: { extended?: boolean; locations?: readonly string[] } = {}) {
  let shown: SuggestionList | null = null;
  let completion: ReturnType<typeof registerCharacterAutocomplete> | null = null;
  const { editor, dispose } = createEditingTestEditor((target) => {
    const flow = registerElementFlow(target);
    completion = registerCharacterAutocomplete(target, {
      names: () => names,
      extended: () => extras.extended === true,
      locations: () => extras.locations ?? [],
      onChange: (list) => (shown = list),
    });
    return () => {
      completion?.dispose();
      flow();
    };
  });
  setDocument(editor, blocks);
  return { editor, dispose, shown: () => shown, completion: () => completion! };
}

async function arrow(editor: LexicalEditor, command: typeof KEY_ARROW_DOWN_COMMAND): Promise<void> {
  editor.update(() => {
    editor.dispatchCommand(command, new KeyboardEvent('keydown', { cancelable: true }));
  });
  await settle();
}

describe('completing a cue', () => {
  it('accepts with Enter, re-opens for longer names, wraps with the arrows, and a second Enter opens dialogue', async () => {
    const { editor, dispose, shown } = completingEditor(['heading:INT. ROOM', 'character:|'], ['JOHN', 'JOHNNY', 'MARY']);
    await type(editor, 'jo');
    expect(shown()?.suggestions).toEqual(['JOHN', 'JOHNNY']);
    await arrow(editor, KEY_ARROW_UP_COMMAND);
    expect(shown()?.highlighted).toBe(1);
    await arrow(editor, KEY_ARROW_DOWN_COMMAND);
    expect(shown()?.highlighted).toBe(0);
    await press(editor, 'Enter');
    expect(readDocument(editor)).toEqual(['heading:INT. ROOM', 'character:JOHN|']);
    expect(shown()?.suggestions).toEqual(['JOHN', 'JOHNNY']);
    await press(editor, 'Escape');
    expect(shown()).toBeNull();
    await press(editor, 'Enter');
    expect(readDocument(editor)).toEqual(['heading:INT. ROOM', 'character:JOHN', 'dialogue:|']);
    dispose();
  });

  it('replaces the text after the caret, keeps a note on the typed letters, and offers nothing outside cues', async () => {
    const { editor, dispose, shown } = completingEditor(['character:|', 'action:|'], ['MARY', 'MARTHA']);
    editor.update(
      () => {
        const cue = $getRoot().getFirstChild();
        if (!$isElementNode(cue)) throw new Error('no cue');
        const typed = $createTextNode('axx');
        cue.append($createInlineCommentNode('m', 'note-1', 'yellow'), typed);
        typed.select(1, 1);
      },
      { discrete: true },
    );
    await settle();
    expect(shown()?.suggestions).toEqual(['MARY', 'MARTHA']);
    await press(editor, 'Enter');
    expect(readDocument(editor)[0]).toBe('character:MARY|');
    expect(readRuns(editor).slice(0, 2)).toMatchObject([{ type: 'inline-comment', text: 'M' }, { type: 'text', text: 'ARY' }]);

    editor.update(() => $getRoot().getLastChild()?.selectEnd(), { discrete: true });
    await type(editor, 'ma');
    expect(shown()).toBeNull();
    dispose();
  });

  it('lets Tab change the type, which closes the list', async () => {
    const { editor, dispose, shown } = completingEditor(['character:|'], ['JOHN']);
    await type(editor, 'j');
    expect(shown()?.suggestions).toEqual(['JOHN']);
    await press(editor, 'Tab');
    expect(readDocument(editor)).toEqual(['transition:j|']);
    expect(shown()).toBeNull();
    dispose();
  });
});

describe('completion beyond cue names (an option)', () => {
  const twoHander = ['character:MARY', 'dialogue:Well?', 'character:JOHN', 'dialogue:Not yet.', 'character:|'];

  it('offers the speaker before the last one first on an empty cue after dialogue', async () => {
    const { editor, dispose, shown } = completingEditor(twoHander, ['JOHN', 'MARY', 'ZOE'], { extended: true });
    await settle();
    expect(shown()?.suggestions).toEqual(['MARY', 'JOHN', 'ZOE']);
    await press(editor, 'Enter');
    expect(readDocument(editor).at(-1)).toBe('character:MARY|');
    dispose();
  });

  it('completes heading locations after the prefix and times after the dash', async () => {
    const { editor, dispose, shown } = completingEditor(['heading:INT. HALL - NIGHT', 'heading:ext. gar|'], [], {
      extended: true,
      locations: ['HALL', 'GARDEN', 'GARAGE'],
    });
    await settle();
    expect(shown()?.suggestions).toEqual(['GARDEN', 'GARAGE']);
    await press(editor, 'Enter');
    expect(readDocument(editor)[1]).toBe('heading:ext. GARDEN|');
    await type(editor, ' - n');
    expect(shown()?.suggestions).toEqual(['NIGHT']);
    await press(editor, 'Enter');
    expect(readDocument(editor)[1]).toBe('heading:ext. GARDEN - NIGHT|');
    dispose();
  });

  it('offers neither while the option is off', async () => {
    const cue = completingEditor(twoHander, ['JOHN', 'MARY']);
    await settle();
    expect(cue.shown()).toBeNull();
    cue.dispose();
    const heading = completingEditor(['heading:INT. GA|'], [], { locations: ['GARDEN'] });
    await settle();
    expect(heading.shown()).toBeNull();
    heading.dispose();
  });
});
