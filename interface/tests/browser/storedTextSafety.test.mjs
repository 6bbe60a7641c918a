// What the writer has stored is never lost to the editor or hidden by it, in Chromium against `varlune-cli serve`: a
// stored script that the engine reads but that lacks attributes the editor needs (a paragraph without its element
// type, a run in an unknown mode) opens with every word and saves with every word; a script whose stored text
// cannot be read opens read-only with the reason, a save state that is not "Saved", and stays as it is whatever is
// typed; a title page write that the database refuses shows as failed and is written once the database accepts it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { blocks, CONTENT, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const canRun = existsSync(SERVE);

let dataDir;
let server;
let browser;
let databaseFile;
let scriptsMade = 0;

before(async () => {
  if (!canRun) return;
  dataDir = mkdtempSync(path.join(tmpdir(), 'varlune-stored-text-'));
  server = await startServe({ dataDir });
  browser = await launchChromium();
  databaseFile = (await call('store.open')).file;
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

function call(method, params = {}) {
  return engineCall(server, method, params);
}

/** Runs SQL on the engine's database file from another process, as any other program could. */
function sql(statement) {
  return execFileSync('sqlite3', ['-cmd', '.timeout 5000', databaseFile, statement], { encoding: 'utf8' }).trim();
}

/** A new script (stored with the given text) that the workspace opens on its next start. */
async function storedScript(content) {
  const { userId } = await call('identity.anonymousUserId');
  const projectId = 'project-stored-text';
  await call('projects.save', { fields: { id: projectId, name: 'Stored text', isPrivate: true, userId } });
  scriptsMade += 1;
  const scriptId = `script-stored-${scriptsMade}`;
  await call('scripts.save', { fields: { id: scriptId, title: `Stored ${scriptsMade}`, projectId } });
  if (content !== '') await call('scripts.saveContent', { scriptId, content });
  const preferences = (await call('userPreferences.load', { userId })) ?? {};
  const { syncStatus, localModifiedAt, remoteModifiedAt, ...fields } = preferences;
  await call('userPreferences.save', { fields: { ...fields, id: `prefs-${userId}`, userId, activeScriptId: scriptId } });
  return scriptId;
}

async function openPage(scriptId) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
  await page.waitForSelector(`.script-workspace[data-script-id="${scriptId}"]`);
  return page;
}

function saveStatus(page) {
  return page.locator('[data-save-status]').getAttribute('data-save-status');
}

async function waitForStatus(page, status, timeout = 10000) {
  await page.waitForFunction(
    (wanted) => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === wanted,
    status,
    { timeout },
  );
}

function storedContent(scriptId) {
  return sql(`SELECT json_extract(data, '$.content') FROM scripts WHERE id = '${scriptId}'`);
}

// As another program or an older version may have stored it: no element type on the second paragraph, a run in a
// mode the editor does not know, no optional keys.
const INCOMPLETE = JSON.stringify({
  root: {
    type: 'root',
    children: [
      { type: 'script-paragraph', scriptType: 'heading', children: [{ type: 'text', text: 'INT. ATTIC - NIGHT' }] },
      { type: 'script-paragraph', children: [{ type: 'text', text: 'Dust falls like snow over forty old letters.' }] },
      { type: 'script-paragraph', scriptType: 'character', children: [{ type: 'text', text: 'MARA', mode: 'shouting' }] },
      { type: 'script-paragraph', scriptType: 'dialogue', children: [{ type: 'text', text: 'Who kept all of these' }] },
    ],
  },
});

describe('stored text and the editor', { skip: canRun ? false : 'varlune-cli is not built' }, () => {
  it('opens a script whose paragraph lacks its element type with every word, and saves every word', async () => {
    const scriptId = await storedScript(INCOMPLETE);
    assert.equal(storedContent(scriptId), INCOMPLETE, 'stored as the other program wrote it');
    const page = await openPage(scriptId);
    await page.waitForSelector(`${CONTENT} p`);
    assert.deepEqual(await blocks(page), [
      ['heading', 'INT. ATTIC - NIGHT'],
      ['action', 'Dust falls like snow over forty old letters.'],
      ['character', 'MARA'],
      ['dialogue', 'Who kept all of these'],
    ]);
    assert.equal(await page.locator('[data-read-only="true"]').count(), 0);
    assert.equal(await saveStatus(page), 'saved');

    await page.locator(`${CONTENT} p`).last().click();
    await page.keyboard.press('End');
    await page.keyboard.type('?');
    await waitForStatus(page, 'pending');
    await waitForStatus(page, 'saved');
    const saved = JSON.parse(storedContent(scriptId));
    const texts = saved.root.children.map((block) => block.children.map((run) => run.text).join(''));
    assert.deepEqual(texts, ['INT. ATTIC - NIGHT', 'Dust falls like snow over forty old letters.', 'MARA', 'Who kept all of these?']);
    assert.equal(saved.root.children[1].scriptType, 'action');
    await page.close();
  });

  it('opens a script whose stored text cannot be read read-only, with the reason, and never saves over it', async () => {
    const scriptId = await storedScript('');
    const unreadable = JSON.stringify({
      root: {
        type: 'root',
        children: [
          { type: 'script-paragraph', scriptType: 'action', children: [{ type: 'text', text: 'Every word here stays.' }] },
          { type: 'image', src: 'storyboard.png' },
        ],
      },
    });
    sql(`UPDATE scripts SET data = json_set(data, '$.content', '${unreadable}', '$.isCompressed', json('false')) WHERE id = '${scriptId}'`);

    const page = await openPage(scriptId);
    const notice = page.locator('[data-read-only="true"]');
    await notice.waitFor();
    assert.equal(await page.locator(CONTENT).count(), 0, 'no editor that could save over it');
    assert.equal(await notice.locator('.unreadable-document__reason code').textContent(), 'unknown node type "image" at root.children[1]');
    assert.doesNotMatch(await notice.textContent(), /cannot be read:.*cannot be read/i, 'the reason does not repeat the notice');
    assert.equal(await saveStatus(page), 'readOnly');
    assert.notEqual(await page.locator('[data-save-status]').textContent(), 'Saved');

    await page.keyboard.type('typed over it');
    await page.keyboard.press('Enter');
    await page.waitForTimeout(2500);
    assert.equal(await saveStatus(page), 'readOnly');
    assert.equal(storedContent(scriptId), unreadable);
    await page.close();
  });

  it('shows a title page write that the database refuses as failed, and writes it once the database accepts it', async () => {
    const scriptId = await storedScript('');
    const page = await openPage(scriptId);
    await page.waitForSelector(`${CONTENT} p`);
    await page.getByRole('button', { name: 'Expand title page' }).click();
    // The database refuses every write of a title page record, as a full or locked disk would.
    sql(`CREATE TRIGGER refuse_title_page_insert BEFORE INSERT ON script_metadata BEGIN SELECT RAISE(ABORT, 'disk refused'); END;
         CREATE TRIGGER refuse_title_page_update BEFORE UPDATE ON script_metadata BEGIN SELECT RAISE(ABORT, 'disk refused'); END;`);
    try {
      await page.fill('#title-page-author', 'Ann Writer');
      await waitForStatus(page, 'error');
      await page.getByText('Your changes could not be saved').waitFor();
      assert.equal(await page.locator('[data-save-status]').textContent(), 'Not saved - retrying');
      assert.equal(sql(`SELECT count(*) FROM script_metadata WHERE id = 'metadata-${scriptId}'`), '0');
    } finally {
      sql('DROP TRIGGER IF EXISTS refuse_title_page_insert; DROP TRIGGER IF EXISTS refuse_title_page_update;');
    }
    // No further edit: the retry alone writes it.
    await waitForStatus(page, 'saved', 40000);
    assert.equal(sql(`SELECT json_extract(data, '$.author') FROM script_metadata WHERE id = 'metadata-${scriptId}'`), 'Ann Writer');
    await page.close();
  });
});
