// The workspace in Chromium against `varlune-cli serve --data-dir D`, restarted on the same data: the first start
// opens the sample project; what the writer types, where the caret was and the title page come back after a restart;
// an edit made just before switching scripts stays in its own script; leaving the page saves at once; a stored
// document that cannot be read opens read-only and is never overwritten.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { blocks, CONTENT, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const SAMPLE_SCENES = 9;
const SAMPLE_TITLE = 'Untitled Screenplay';
const canRun = existsSync(SERVE);

let dataDir;
let server;
let browser;

before(async () => {
  if (!canRun) return;
  dataDir = mkdtempSync(path.join(tmpdir(), 'varlune-workspace-'));
  server = await startServe({ dataDir });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

async function restartServe() {
  await server.close();
  server = await startServe({ dataDir });
}

async function openWorkspace() {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
  await page.waitForSelector(`${CONTENT} p`);
  return page;
}

function call(method, params = {}) {
  return engineCall(server, method, params);
}

async function scriptIdByTitle(title) {
  const { userId } = await call('identity.anonymousUserId');
  const tree = await call('projects.loadTree', { userId });
  const script = tree.privateProjects.flatMap((project) => project.scripts).find((entry) => entry.title === title);
  assert.ok(script, `a script titled ${title}`);
  return script.id;
}

async function storedText(title) {
  const loaded = await call('scripts.load', { id: await scriptIdByTitle(title) });
  return loaded.content;
}

async function waitUntilSaved(page) {
  await page.waitForFunction(() => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === 'saved');
}

/** Turns the paragraph holding the caret into the given element type with Tab. */
async function makeCurrentBlock(page, type) {
  for (let step = 0; step < 5; step += 1) {
    const current = await page.evaluate(() => {
      const node = window.getSelection()?.anchorNode;
      const element = node instanceof Element ? node : node?.parentElement;
      return element?.closest('[data-script-type]')?.getAttribute('data-script-type') ?? null;
    });
    if (current === type) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`could not make the paragraph a ${type}`);
}

async function openScriptInTree(page, title) {
  await page.getByRole('button', { name: title, exact: true }).click();
  await page.waitForFunction((wanted) => document.title === `${wanted} / Varlune`, title);
  await page.waitForSelector(`${CONTENT} p`);
}

describe('the script workspace', { skip: canRun ? false : 'varlune-cli is not built' }, () => {
  it('opens the sample project with its nine scenes on a first start', async () => {
    const page = await openWorkspace();
    await page.waitForFunction((count) => document.querySelectorAll('.scene-item').length === count, SAMPLE_SCENES);
    assert.equal(await page.title(), `${SAMPLE_TITLE} / Varlune`);
    // Without a saved caret the script opens at its top, with the caret in it.
    await page.waitForFunction(() => document.activeElement?.closest('.script-editor__content') !== null);
    assert.equal(await page.evaluate(() => document.querySelector('.script-workspace__scroll').scrollTop), 0);
    const headings = (await blocks(page)).filter(([kind, text]) => kind === 'heading' && text.trim() !== '');
    assert.equal(headings.length, SAMPLE_SCENES);
    assert.equal(headings[0][1], "INT. WRITER'S BRAIN - DAY");
    assert.ok(await page.getByRole('button', { name: 'Your First Project', exact: true }).isVisible());
    assert.equal(await page.getByRole('button', { name: SAMPLE_TITLE, exact: true }).getAttribute('aria-current'), 'page');
    // A second start on the same data makes no second sample.
    await page.close();
    const again = await openWorkspace();
    assert.equal(await again.getByRole('button', { name: 'Your First Project', exact: true }).count(), 1);
    await again.close();
  });

  it('brings back the text, the caret and the title page after a restart', async () => {
    const page = await openWorkspace();
    // The end of the script: its last block, laid out and clicked, then the end of the document.
    const last = page.locator(`${CONTENT} > *`).last();
    await last.scrollIntoViewIfNeeded();
    await last.click();
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Enter');
    await makeCurrentBlock(page, 'heading');
    await page.keyboard.type('INT. GARAGE - NIGHT');
    await page.keyboard.press('Enter');
    await makeCurrentBlock(page, 'action');
    await page.keyboard.type('A car waits in the dark.');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    // The derived scenes follow the save.
    await page.waitForFunction((count) => document.querySelectorAll('.scene-item').length === count, SAMPLE_SCENES + 1);
    await waitUntilSaved(page);

    await page.getByRole('button', { name: 'Expand title page' }).click();
    await page.fill('#title-page-author', 'Ann Writer');
    await page.fill('#title-page-contactInfo', 'ann@example.com\n555 0100');
    // The caret's own pause, then the page goes away.
    await page.waitForTimeout(2500);
    await page.close();

    await restartServe();
    const reopened = await openWorkspace();
    const texts = (await blocks(reopened)).map(([, text]) => text);
    assert.ok(texts.includes('INT. GARAGE - NIGHT'));
    assert.ok(texts.includes('A car waits in the dark.'), JSON.stringify(texts.slice(-4)));
    await reopened.waitForFunction(() => document.activeElement?.closest('.script-editor__content') !== null);
    const caret = await reopened.evaluate(() => {
      const selection = window.getSelection();
      return { text: selection?.anchorNode?.textContent, offset: selection?.anchorOffset };
    });
    assert.deepEqual(caret, { text: 'A car waits in the dark.', offset: 'A car waits in the dark.'.length - 2 });
    await reopened.getByRole('button', { name: 'Expand title page' }).click();
    assert.equal(await reopened.inputValue('#title-page-author'), 'Ann Writer');
    assert.equal(await reopened.inputValue('#title-page-contactInfo'), 'ann@example.com\n555 0100');
    // Escape in a field stays in the field; Escape in the script text collapses the panel.
    await reopened.press('#title-page-draftDate', 'Escape');
    assert.ok(await reopened.getByRole('button', { name: 'Collapse title page' }).isVisible());
    await reopened.click(CONTENT);
    await reopened.keyboard.press('Escape');
    await reopened.getByRole('button', { name: 'Expand title page' }).waitFor();
    await reopened.close();
  });

  it('keeps each edit in its own script when the writer switches within a second, and saves on leaving', async () => {
    const page = await openWorkspace();
    // A project's "New Script" shows when the pointer is over the project.
    await page.locator('.tree-node__row--project', { hasText: 'Your First Project' }).hover();
    await page.getByRole('button', { name: 'New Script: Your First Project' }).click();
    await page.fill('#new-script-title', 'Second Draft');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.title === 'Second Draft / Varlune');
    await page.waitForSelector(`${CONTENT} p`);
    assert.deepEqual(await blocks(page), [['action', '']]);

    await page.click(CONTENT);
    await page.keyboard.type('WRITTEN IN THE SECOND');
    await openScriptInTree(page, SAMPLE_TITLE);
    await page.click(CONTENT);
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' FIRST');
    await openScriptInTree(page, 'Second Draft');
    await waitUntilSaved(page);
    await page.waitForTimeout(500);

    const first = await storedText(SAMPLE_TITLE);
    const second = await storedText('Second Draft');
    assert.match(first, / FIRST/);
    assert.doesNotMatch(first, /WRITTEN IN THE SECOND/);
    assert.match(second, /WRITTEN IN THE SECOND/);
    assert.doesNotMatch(second, / FIRST/);

    // Leaving the page right after typing: the edit is sent as the page goes.
    await page.click(CONTENT);
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' LEFT AT ONCE');
    await page.reload();
    await page.waitForSelector(`${CONTENT} p`);
    await page.waitForTimeout(500);
    assert.match(await storedText('Second Draft'), /LEFT AT ONCE/);
    await page.close();
  });

  it('opens a stored document that cannot be read as read-only and leaves it as it is', async () => {
    const id = await scriptIdByTitle('Second Draft');
    const { file } = await call('store.open');
    await server.close();
    const broken = '{"root":{"children":[';
    const sql = (statement) => execFileSync('sqlite3', [file, statement], { encoding: 'utf8' }).trim();
    sql(`UPDATE scripts SET data = json_set(data, '$.content', '${broken}', '$.isCompressed', json('false')) WHERE id = '${id}'`);
    server = await startServe({ dataDir });

    const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
    await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
    await page.waitForSelector('.project-tree');
    await page.getByRole('button', { name: 'Second Draft', exact: true }).click();
    await page.waitForSelector('[data-read-only="true"]');
    assert.equal(await page.locator(`${CONTENT}`).count(), 0, 'no editor that could save over it');
    await page.keyboard.type('typing anywhere');
    await page.waitForTimeout(2500);
    await page.close();
    await server.close();
    assert.equal(sql(`SELECT json_extract(data, '$.content') FROM scripts WHERE id = '${id}'`), broken);
    server = await startServe({ dataDir });
  });
});
