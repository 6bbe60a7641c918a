// The backup file in Chromium against `varlune-cli serve`: a writer exports everything from the Backup tab (the page
// offers the file as a download), then, in a fresh data folder, imports it by replace and sees the script again.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { documentOf, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const noServe = existsSync(SERVE) ? false : `the backup test needs varlune-cli serve (${SERVE} is not built)`;
const HEADING = 'INT. BACKUP VAULT - NIGHT';

let browser;
let folder;
before(async () => {
  if (noServe) return;
  browser = await launchChromium();
  folder = mkdtempSync(path.join(tmpdir(), 'varlune-backup-test-'));
});
after(async () => {
  await browser?.close();
  if (folder !== undefined) rmSync(folder, { recursive: true, force: true });
});

async function openBackupTab(server) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/#token=${server.token}`);
  await page.waitForSelector('.project-tree');
  await page.getByTestId('quick-access-settings').click();
  await page.getByRole('tab', { name: 'Backup' }).click();
  await page.getByTestId('backup-tab').waitFor();
  return page;
}

const toastWith = (page, text) => page.locator('[data-sonner-toast]', { hasText: text }).first();

test('export from the Backup tab, then import by replace in a fresh data folder and see the script', { skip: noServe }, async () => {
  const first = await startServe();
  let file;
  try {
    const { userId } = await engineCall(first, 'identity.anonymousUserId');
    const { scriptId } = await engineCall(first, 'workspace.ensureSampleProject', { userId });
    await engineCall(first, 'scripts.saveContent', {
      scriptId,
      content: documentOf([
        ['heading', HEADING],
        ['action', 'The writer carries everything in one file.'],
      ]),
    });
    const page = await openBackupTab(first);
    await page.getByTestId('backup-reminder').waitFor();
    assert.equal(await page.getByTestId('backup-last').innerText(), 'Never');
    assert.equal(await page.getByTestId('backup-totalScripts').innerText(), '1');

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('backup-export').click()]);
    assert.match(download.suggestedFilename(), /^varlune-backup-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.varlune$/);
    file = path.join(folder, download.suggestedFilename());
    await download.saveAs(file);
    await toastWith(page, 'Backup exported successfully').waitFor();
    await toastWith(page, 'Saved 1 projects, 1 scripts').waitFor();
    // The reminder goes once the file is made.
    await page.getByTestId('backup-reminder').waitFor({ state: 'detached' });
    await page.close();
  } finally {
    await first.close();
  }

  const second = await startServe();
  try {
    const page = await openBackupTab(second);
    // A file of another kind is refused by its name.
    const wrong = path.join(folder, 'notes.json');
    copyFileSync(file, wrong);
    await page.getByTestId('backup-file-input').setInputFiles(wrong);
    await toastWith(page, 'Invalid file type').waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);

    await page.getByTestId('backup-file-input').setInputFiles(file);
    const dialog = page.getByRole('dialog');
    await dialog.getByText(path.basename(file)).waitFor();
    await dialog.getByTestId('backup-mode-replace').check();
    await dialog.getByRole('alert').filter({ hasText: 'permanently delete' }).waitFor();
    await dialog.getByRole('button', { name: 'Replace & Import' }).click();
    await toastWith(page, 'Backup imported successfully').waitFor();
    await toastWith(page, 'Imported 1 projects, 1 scripts').waitFor();

    await toastWith(page, 'Reload recommended').getByRole('button', { name: 'Reload' }).click();
    await page.waitForSelector('.project-tree');
    // The imported project is new to this folder's layout, so it shows closed.
    const scripts = page.getByRole('button', { name: 'Untitled Screenplay', exact: true });
    if ((await scripts.count()) === 0) {
      // Right Arrow on a project expands it (its click shows the project's view).
      await page.getByRole('button', { name: 'Your First Project' }).first().focus();
      await page.keyboard.press('ArrowRight');
    }
    await scripts.first().waitFor();
    assert.equal(await scripts.count(), 1, 'the fresh sample was replaced by the imported script');
    await scripts.click();
    await page.locator('.script-editor__content', { hasText: HEADING }).waitFor();
    await page.close();
  } finally {
    await second.close();
  }
});
