import { $getRoot, $isElementNode, UNDO_COMMAND } from 'lexical';
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { createFakeEngine, type FakeEngine } from '../../engine/fakeEngine';
import { useAIStore } from '../../stores/AIStore';
import { useScriptStore } from '../../stores/ScriptStore';
import { setWorkspaceBridge } from '../../stores/workspaceEngine';
import { createEditingTestEditor } from '../../testing/headlessEditor';
import { readDocument, setDocument } from '../../testing/scriptNotation';
import { registerAIInsertion } from './registerAIInsertion';

const SCRIPT = 'script-1';
let fake: FakeEngine;

function scene(id: string, title: string, order: number) {
  return { id, title, number: order + 1, documentOrder: order, scriptId: SCRIPT } as never;
}

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => {});

  fake = createFakeEngine({ 'ai.keepBeforeRegeneration': () => ({ id: 'v1' }) });
  setWorkspaceBridge(fake);
  useAIStore.setState({ pendingContent: null, pendingRegeneration: null });
});

afterEach(() => vi.restoreAllMocks());

describe('putting an answer into the open editor', () => {
  it('appends as one undo step, even right after typing, and Ctrl+Z brings back the text and the caret', async () => {
    const { editor, dispose } = createEditingTestEditor((e) => registerAIInsertion(e, SCRIPT));
    onTestFinished(dispose);
    setDocument(editor, ['heading:INT. HALL - DAY', 'action:She wai|']);
    editor.update(() => {
      const last = $getRoot().getLastChild();
      if ($isElementNode(last)) last.selectEnd().insertText('ts.');
    }, { discrete: true });
    const typed = readDocument(editor);

    useAIStore.getState().setPendingContent({ scriptId: 'another-script', lines: [{ type: 'action', content: 'Not here.' }] });
    expect(readDocument(editor)).toEqual(typed);
    useAIStore.getState().setPendingContent(null);

    useAIStore.getState().setPendingContent({
      scriptId: SCRIPT,
      lines: [
        { type: 'heading', content: 'EXT. ROAD - NIGHT' },
        { type: 'action', content: 'Headlights.' },
      ],
    });
    expect(useAIStore.getState().pendingContent).toBeNull();
    expect(readDocument(editor).map((block) => block.replace('|', ''))).toEqual([
      'heading:INT. HALL - DAY',
      'action:She waits.',
      'heading:EXT. ROAD - NIGHT',
      'action:Headlights.',
    ]);
    editor.dispatchCommand(UNDO_COMMAND, undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(readDocument(editor)).toEqual(typed);
  });

  it('replaces the scene the answer was asked for, though a heading was typed above it since the last save', async () => {
    const { editor, dispose } = createEditingTestEditor((e) => registerAIInsertion(e, SCRIPT));
    onTestFinished(dispose);
    // The scene list is from the last save: ROAD is the second scene there, the third in the editor now.
    useScriptStore.setState({ scenes: [scene('s-hall', 'INT. HALL - DAY', 0), scene('s-road', 'EXT. ROAD - NIGHT', 1)] });
    setDocument(editor, [
      'heading:INT. HALL - DAY',
      'heading:INT. CAR - NIGHT',
      'heading:EXT. ROAD - NIGHT',
      '#3:the chase',
      'heading:',
      'action:Tyres.',
      'heading:INT. DINER - DAY|',
    ]);
    const before = fake.calls.length;
    useAIStore.getState().setPendingRegeneration({
      scriptId: SCRIPT,
      sceneId: 's-road',
      sceneTitle: 'EXT. ROAD - NIGHT',
      content: [
        { type: 'heading', content: 'EXT. ROAD - NIGHT' },
        { type: 'action', content: 'Sirens.' },
      ],
    });
    expect(readDocument(editor).map((block) => block.replace('|', ''))).toEqual([
      'heading:INT. HALL - DAY',
      'heading:INT. CAR - NIGHT',
      'heading:EXT. ROAD - NIGHT',
      'action:Sirens.',
      'heading:INT. DINER - DAY',
    ]);
    await Promise.resolve();
    const kept = fake.calls.slice(before).find((call) => call.method === 'ai.keepBeforeRegeneration');
    expect(kept?.params).toMatchObject({ scriptId: SCRIPT, sceneTitle: 'EXT. ROAD - NIGHT' });
    expect(String(kept?.params.content)).toContain('Tyres.');
  });
});
