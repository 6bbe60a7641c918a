// Imports and exports against a fake engine: an import never lands in a script other than the one chosen, an export
// takes the words the editor had not handed over yet, and the desktop window's save dialog decides where it goes.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createEngineApi } from '../../engine/api';
import { createFakeEngine, type FakeEngine } from '../../engine/fakeEngine';
import { registerEditorFlush } from '../../stores/editorFlush';
import { resetScriptSaving } from '../../stores/scriptSaving';
import { initialScriptState, useScriptStore } from '../../stores/ScriptStore';
import { setWorkspaceBridge } from '../../stores/workspaceEngine';
import { exportScript } from './exportActions';
import { importIntoScript } from './importActions';

let fake: FakeEngine;

beforeEach(() => {
  fake = createFakeEngine({ 'scripts.saveContent': () => ({ saved: true }) });
  setWorkspaceBridge(fake);
  useScriptStore.setState({
    ...initialScriptState(),
    activeScriptId: 's1',
    activeScript: { id: 's1', title: 'Night Shift', projectId: 'p1' } as never,
    editorContent: '{"root":"typed long ago"}',
  });
});

afterEach(() => resetScriptSaving());

const methods = () => fake.calls.map((call) => call.method);

describe('an import', () => {
  it('writes nothing when another script is opened while the file is read', async () => {
    fake.handle('interchange.importFountain', () => {
      useScriptStore.setState({ activeScriptId: 's2' });
      return { success: true, content: '{"root":{}}', warnings: [], notes: [{ inlineMarkId: 'm', content: 'n', color: 'red' }] };
    });
    const outcome = await importIntoScript(createEngineApi(fake), 'fountain', new File(['INT. HOUSE'], 'a.fountain'), 's1');
    expect(outcome).toEqual({ success: false, error: 'Nothing was imported: another script was opened while the file was being read.' });
    expect(methods()).toEqual(['interchange.importFountain']);
  });

  it('refuses a file that is not UTF-8 before the engine reads it', async () => {
    const file = new File([new Uint8Array([0x49, 0xff, 0x4e])], 'a.fountain');
    expect(await importIntoScript(createEngineApi(fake), 'fountain', file, 's1')).toEqual({ success: false, error: 'Failed to read file' });
    expect(methods()).toEqual([]);
  });
});

describe('an export', () => {
  it('takes the words the editor still held', async () => {
    const unregister = registerEditorFlush(() => useScriptStore.getState().setEditorContent('{"root":"typed just now"}'));
    fake.handle('interchange.exportFdx', (params) => ({ success: true, fileName: 'Night Shift.fdx', mediaType: 'x', content: String(params.document) }));
    const download = vi.fn();
    const outcome = await exportScript('fdx', { api: createEngineApi(fake), desktop: false, download });
    unregister();
    expect(outcome).toEqual({ kind: 'downloaded', fileName: 'Night Shift.fdx' });
    expect(download).toHaveBeenCalledWith('{"root":"typed just now"}', 'Night Shift.fdx');
  });

  it.each([
    ['the writer picks a file', { available: true, path: '/home/w/Night.pdf' }, { target: 'path', path: '/home/w/Night.pdf' }],
    ['the window has no dialog', { available: false, path: null }, { target: 'downloads' }],
  ])('in the desktop window the engine writes it where %s', async (_, choice, target) => {
    fake.handle('interchange.chooseSavePath', () => choice);
    fake.handle('interchange.exportPdf', (params) => ({ success: true, saved: true, fileName: 'Night.pdf', path: `${String(params.target)}`, mediaType: 'application/pdf' }));
    await exportScript('pdf', { api: createEngineApi(fake), desktop: true });
    const exported = fake.calls.find((call) => call.method === 'interchange.exportPdf');
    expect(exported?.params).toMatchObject(target);
  });

  it('writes nothing when the writer cancels the save dialog, and decodes the bytes of a page download', async () => {
    fake.handle('interchange.chooseSavePath', () => ({ available: true, path: null }));
    expect(await exportScript('pdf', { api: createEngineApi(fake), desktop: true })).toEqual({ kind: 'cancelled' });
    expect(methods()).not.toContain('interchange.exportPdf');

    fake.handle('interchange.exportPdf', () => ({ success: true, saved: false, fileName: 'Night Shift.pdf', mediaType: 'application/pdf', data: btoa('%PDF-1.7') }));
    const download = vi.fn();
    await exportScript('pdf', { api: createEngineApi(fake), desktop: false, download });
    expect(new TextDecoder().decode(download.mock.calls[0]?.[0] as Uint8Array)).toBe('%PDF-1.7');
  });

  it('says there is nothing to export without a script or its text', async () => {
    useScriptStore.setState({ editorContent: null });
    expect(await exportScript('fountain', { api: createEngineApi(fake), desktop: false })).toEqual({
      kind: 'failed',
      error: 'No script content to export',
    });
  });
});
