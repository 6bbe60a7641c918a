// A colour the store refuses goes back in the sidebar, and the writer is told; one it takes stays.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../../components/toast';
import { createFakeEngine, type FakeEngine } from '../../../engine/fakeEngine';
import { initialScriptState, useScriptStore } from '../../../stores/ScriptStore';
import { setWorkspaceBridge } from '../../../stores/workspaceEngine';
import { setOutlineColor, setSceneColor } from './recordColors';

let fake: FakeEngine;

beforeEach(() => {
  fake = createFakeEngine();
  setWorkspaceBridge(fake);
  useScriptStore.setState({
    ...initialScriptState(),
    activeScriptId: 's1',
    scenes: [{ id: 'scene-1', number: 1, title: 'INT. A', documentOrder: 0, characters: [], color: 'red' }],
    outlines: [{ id: 'outline-1', level: 1, title: 'ACT ONE', documentOrder: 1 }],
  });
});

afterEach(() => vi.restoreAllMocks());

describe('colours of scenes and outlines', () => {
  it.each([
    ['a failed call', () => {
      throw new Error('disk full');
    }],
    ['an unknown record', () => false],
  ])('puts the colour back after %s and tells the writer', async (_, answer) => {
    const error = vi.spyOn(toast, 'error').mockImplementation(() => '');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fake.handle('scenes.updateColor', answer);
    fake.handle('outlines.updateColor', answer);
    const scene = setSceneColor('scene-1', 'teal');
    expect(useScriptStore.getState().scenes[0]?.color).toBe('teal');
    await scene;
    await setOutlineColor('outline-1', 'blue');
    expect(useScriptStore.getState().scenes[0]?.color).toBe('red');
    expect(useScriptStore.getState().outlines[0]?.color).toBeUndefined();
    expect(error).toHaveBeenCalledTimes(2);
  });

  it('keeps a colour the store took, and an empty colour removes it', async () => {
    fake.handle('scenes.updateColor', () => true);
    await setSceneColor('scene-1', null);
    expect(useScriptStore.getState().scenes[0]?.color).toBeUndefined();
    expect(fake.calls.at(-1)?.params).toEqual({ id: 'scene-1', color: '' });
  });
});
