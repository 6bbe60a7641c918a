// The version history in Chromium against `varlune-cli serve`: a named snapshot, more typing, a restore of the
// snapshot; the editor shows the snapshot's text again, the list holds the backup of the text that was replaced, and
// the toolbar's badge counts both.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { blocks, clickIntoEditor, CONTENT, engineCall, startSession } from './editorPage.mjs';
import { SERVE } from './interfaceServer.mjs';

const canRun = existsSync(SERVE);
let session;

before(async () => {
  if (canRun) session = await startSession();
});

after(async () => {
  await session?.close();
});

async function waitUntilSaved(page) {
  await page.waitForFunction(() => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === 'saved');
}

async function versionTitles(page) {
  return page.locator('[data-testid="version-title"]').allTextContents();
}

describe('the version history', { skip: canRun ? false : 'varlune-cli is not built' }, () => {
  it('restores a named snapshot and keeps the replaced text as a backup version', async () => {
    const page = await session.openEditor();
    const scriptId = await page.locator('.script-workspace').getAttribute('data-script-id');
    await clickIntoEditor(page);
    await page.keyboard.type('The first draft line.');
    await waitUntilSaved(page);

    await page.getByTestId('history-button').click();
    await page.getByText('No versions yet').waitFor();
    await page.getByTestId('create-snapshot').click();
    await page.getByPlaceholder('Snapshot name (optional)').fill('Draft one');
    await page.keyboard.press('Enter');
    await page.getByText('Snapshot created successfully').waitFor();
    assert.deepEqual(await versionTitles(page), ['Draft one']);
    assert.equal(await page.getByTestId('history-badge').textContent(), '1');

    // More words, restored away before their pause is over: the restore stores them first, in the backup.
    await clickIntoEditor(page);
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Rewritten now.');
    await page.getByRole('button', { name: 'Version actions' }).click();
    await page.getByRole('menuitem', { name: 'Restore' }).click();
    await page.getByRole('dialog', { name: 'Restore Version' }).getByRole('button', { name: 'Restore' }).click();
    await page.getByText('Restored to "Draft one"').waitFor();

    await page.waitForFunction(
      (selector) => document.querySelector(selector)?.textContent === 'The first draft line.',
      `${CONTENT} p`,
    );
    assert.deepEqual(await blocks(page), [['action', 'The first draft line.']]);
    assert.deepEqual(await versionTitles(page), ['Autosave', 'Draft one']);
    assert.equal(await page.getByTestId('history-badge').textContent(), '2');

    const versions = await engineCall(session.server, 'versions.list', { scriptId });
    assert.deepEqual(
      versions.map((version) => [version.title, version.isAutoSave, version.wordCount]),
      [
        ['Autosave', false, 6],
        ['Draft one', false, 4],
      ],
    );
    await waitUntilSaved(page);
    const stored = await engineCall(session.server, 'scripts.load', { id: scriptId });
    assert.ok(stored.content.includes('The first draft line.') && !stored.content.includes('Rewritten'));
    await page.close();
  });
});
