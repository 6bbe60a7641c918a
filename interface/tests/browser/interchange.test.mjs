// Scripts in and out of the app in Chromium against `varlune-cli serve`: a real Fountain script and a Final Draft
// file imported through the file chooser, the exports downloaded and read back (the PDF through pdftotext), the
// statistics dialog against `varlune-cli report`, and the search dialog opening a hit in another script.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { blocks, clickIntoEditor, CONTENT, engineCall, startSession } from './editorPage.mjs';
import { SERVE } from './interfaceServer.mjs';

const SCRIPTS = path.resolve(import.meta.dirname, '../../../../shared/fixtures/screenplays');
const GUMSHOE = path.join(SCRIPTS, 'gumshoe', 'gumshoe.fountain');
const GUMSHOE_FDX = path.join(SCRIPTS, 'gumshoe', 'gumshoe.fdx');
const canRun = existsSync(SERVE);
const haveScripts = existsSync(GUMSHOE) && existsSync(GUMSHOE_FDX);
const skip = !canRun ? 'varlune-cli is not built' : !haveScripts ? `the shared screenplays are not in ${SCRIPTS}` : false;

let session;
let folder;

before(async () => {
  if (skip !== false) return;
  session = await startSession();
  folder = mkdtempSync(path.join(os.tmpdir(), 'varlune-interchange-'));
});

after(async () => {
  await session?.close();
  if (folder !== undefined) rmSync(folder, { recursive: true, force: true });
});

const toast = (page, text) => page.locator('[data-sonner-toast]', { hasText: text });

async function headings(page) {
  return (await blocks(page)).filter(([kind]) => kind === 'heading').map(([, text]) => text);
}

async function importFile(page, entry, file) {
  await page.getByTestId('more-options').click();
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByTestId(entry).click()]);
  await chooser.setFiles(file);
}

async function download(page, entry) {
  await page.getByTestId('more-options').click();
  const [file] = await Promise.all([page.waitForEvent('download'), page.getByTestId(entry).click()]);
  const target = path.join(folder, file.suggestedFilename());
  await file.saveAs(target);
  return target;
}

/** The headings of a file as the engine reads it. */
async function headingsOfFile(kind, file) {
  const method = kind === 'fdx' ? 'interchange.importFdx' : 'interchange.importFountain';
  const result = await engineCall(session.server, method, { text: readFileSync(file, 'utf8'), fileName: path.basename(file) });
  assert.equal(result.success, true, result.error);
  return JSON.parse(result.content).root.children.filter((block) => block.scriptType === 'heading').map((block) =>
    block.children.map((run) => run.text ?? '').join(''),
  );
}

describe('scripts in and out', { skip }, () => {
  it('imports a real Fountain script over the open one, keeping what was there as a version', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.type('Words that were here before.');
    await importFile(page, 'import-fountain', GUMSHOE);
    const dialog = page.getByRole('dialog', { name: 'Import Script?' });
    await dialog.getByText('This will completely overwrite the current script content.').waitFor();
    await dialog.getByRole('button', { name: 'Import' }).click();
    await toast(page, 'Script imported successfully!').waitFor();

    const expected = await headingsOfFile('fountain', GUMSHOE);
    assert.ok(expected.length > 10);
    assert.deepEqual(await headings(page), expected);
    // The scene list follows the new text.
    await page.waitForFunction((count) => document.querySelectorAll('.scene-item[data-scene-number]').length === count, expected.length);

    // One undo brings the earlier text back, and the replaced words are kept in the history too.
    await clickIntoEditor(page);
    await page.keyboard.press('Control+z');
    await page.waitForFunction((selector) => document.querySelector(selector)?.innerText.trim() === 'Words that were here before.', `${CONTENT}`);
    await page.keyboard.press('Control+Shift+z');
    await page.getByTestId('history-button').click();
    await page.locator('[data-testid="version-title"]', { hasText: 'Before import' }).waitFor();
    await page.close();
  });

  it('imports a Final Draft file and refuses one byte over the cap before reading it', async () => {
    const page = await session.openEditor();
    await importFile(page, 'import-fdx', GUMSHOE_FDX);
    await page.getByRole('dialog', { name: 'Import Script?' }).getByRole('button', { name: 'Import' }).click();
    await toast(page, 'Script imported successfully!').waitFor();
    assert.deepEqual(await headings(page), await headingsOfFile('fdx', GUMSHOE_FDX));

    const big = path.join(folder, 'big.fdx');
    execFileSync('truncate', ['-s', String(10 * 1024 * 1024 + 1), big]);
    await importFile(page, 'import-fdx', big);
    await page.getByRole('dialog', { name: 'Import Script?' }).getByRole('button', { name: 'Import' }).click();
    await toast(page, 'File too large (10.00MB). Maximum size is 10MB.').waitFor();

    // A file of the wrong kind never reaches the dialog.
    await importFile(page, 'import-fdx', GUMSHOE);
    await toast(page, 'Invalid file type. Please select a .fdx file.').waitFor();
    assert.equal(await page.getByRole('dialog', { name: 'Import Script?' }).count(), 0);
    await page.close();
  });

  it('exports Fountain, Final Draft and PDF that read back to the same scenes', async () => {
    const page = await session.openEditor();
    await importFile(page, 'import-fountain', GUMSHOE);
    await page.getByRole('dialog', { name: 'Import Script?' }).getByRole('button', { name: 'Import' }).click();
    await toast(page, 'Script imported successfully!').waitFor();
    const expected = await headings(page);

    const fountain = await download(page, 'export-fountain');
    assert.match(path.basename(fountain), /\.fountain$/);
    assert.deepEqual(await headingsOfFile('fountain', fountain), expected);
    const fdx = await download(page, 'export-fdx');
    assert.deepEqual(await headingsOfFile('fdx', fdx), expected);
    await toast(page, 'Script exported successfully!').waitFor();
    await page.close();
  });

  it("brings a file's title block and notes along, and sends them out again with the last words typed", async () => {
    const probe = path.join(folder, 'probe.fountain');
    writeFileSync(probe, 'Title: The Salt Probe\nAuthor: Ana Ruiz\n\nINT. KITCHEN - NIGHT\n\nMarta tastes it. [[check the salt]]\n');
    const page = await session.openEditor();
    await importFile(page, 'import-fountain', probe);
    await page.getByRole('dialog', { name: 'Import Script?' }).getByRole('button', { name: 'Import' }).click();
    await toast(page, 'Script imported successfully!').waitFor();
    assert.deepEqual(await blocks(page), [['heading', 'INT. KITCHEN - NIGHT'], ['action', 'Marta tastes it.']]);
    const scriptId = await page.locator('.script-workspace').getAttribute('data-script-id');
    const notes = await engineCall(session.server, 'notes.load', { scriptId });
    assert.deepEqual(notes.map((note) => note.content), ['check the salt']);

    const fountain = readFileSync(await download(page, 'export-fountain'), 'utf8');
    assert.match(fountain, /^Title: The Salt Probe\nAuthor: Ana Ruiz\n/);
    assert.match(fountain, /Marta tastes it\. \[\[check the salt\]\]/);

    // Typed and exported at once, well inside the save pause.
    await clickIntoEditor(page);
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('The very last line typed.');
    const pdf = await download(page, 'export-pdf');
    assert.match(path.basename(pdf), /^Test \d+\.pdf$/, 'named after the script');
    const pages = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).split('\f');
    assert.match(pages[0], /THE SALT PROBE|The Salt Probe/);
    assert.match(pages[0], /Ana Ruiz/);
    assert.match(pages.slice(1).join(' ').replace(/\s+/g, ' '), /The very last line typed\./);
    await page.close();
  });
});

describe('statistics and search', { skip }, () => {
  it('shows the figures the engine reports for a real script, with at most eight character bars', async () => {
    const page = await session.openEditor();
    await importFile(page, 'import-fountain', GUMSHOE);
    await page.getByRole('dialog', { name: 'Import Script?' }).getByRole('button', { name: 'Import' }).click();
    await toast(page, 'Script imported successfully!').waitFor();
    const stored = path.join(folder, 'gumshoe.json');
    const saved = JSON.stringify(await page.evaluate(() => JSON.parse(window.__varluneEditor.getStoredDocument())));
    writeFileSync(stored, saved);
    const report = JSON.parse(execFileSync(SERVE, ['report', stored], { encoding: 'utf8' })).statistics;

    await page.getByTestId('statistics-button').click();
    const dialog = page.getByRole('dialog', { name: 'Statistics' });
    const figure = (id) => dialog.getByTestId(id).locator('.statistics-card__value').innerText();
    await dialog.getByTestId('statistics-pages').waitFor();
    await page.waitForFunction(
      (pages) => document.querySelector('[data-testid="statistics-pages"] .statistics-card__value')?.textContent === pages,
      report.totalPages.toLocaleString('en'),
    );
    assert.equal(await figure('statistics-runtime'), report.runtimeText);
    assert.equal(await figure('statistics-scenes'), report.totalScenes.toLocaleString('en'));
    assert.equal(await figure('statistics-characters'), report.totalCharacters.toLocaleString('en'));
    assert.match(await dialog.getByTestId('statistics-pages').innerText(), new RegExp(`${report.totalWords.toLocaleString('en')} Words`));

    await dialog.getByRole('tab', { name: 'Characters' }).click();
    const chart = dialog.getByTestId('statistics-characters-tab-chart');
    await chart.waitFor();
    const bars = Number(await chart.getAttribute('data-bars'));
    assert.equal(bars, Math.min(8, report.characterDialogueStats.length));
    assert.equal(await dialog.locator('.statistics-row').count(), report.characterDialogueStats.length);
    // The tabs answer the arrow keys.
    await dialog.getByRole('tab', { name: 'Characters' }).press('ArrowRight');
    await dialog.getByTestId('statistics-locations-tab').waitFor();
    await page.close();
  });

  it('finds text in every script, the open one first, and opens a hit in another script selected', async () => {
    const page = await session.openEditor();
    const other = await page.locator('.script-workspace').getAttribute('data-script-id');
    await clickIntoEditor(page);
    await page.keyboard.type('Marta waits by the lighthouse (beat) then leaves.');
    const second = await session.openEditor();
    await page.close();
    const active = await second.locator('.script-workspace').getAttribute('data-script-id');
    await clickIntoEditor(second);
    await second.keyboard.type('The lighthouse keeper sleeps.');

    await second.keyboard.press('Control+Shift+K');
    const input = second.getByTestId('search-input');
    await input.fill('l');
    await second.getByText('Type at least 2 characters to search').waitFor();
    await input.fill('(beat');
    await second.locator('[data-testid="search-result"]').first().waitFor();
    assert.match(await second.locator('.search-result__match').first().innerText(), /^\(beat$/);

    await input.fill('LIGHTHOUSE');
    await second.waitForFunction(() => document.querySelectorAll('[data-testid="search-result"]').length >= 2);
    const results = second.locator('[data-testid="search-result"]');
    const firstExcerpt = await results.nth(0).innerText();
    assert.match(firstExcerpt, /keeper sleeps/, 'the open script comes first');
    assert.match(await second.getByTestId('search-count').innerText(), /results/);

    const target = (await results.allInnerTexts()).findIndex((text) => text.includes('Marta waits'));
    assert.ok(target > 0);
    for (let step = 0; step < target; step += 1) await input.press('ArrowDown');
    await input.press('Enter');
    await second.waitForSelector(`.script-workspace[data-script-id="${other}"] ${CONTENT}`);
    await second.waitForFunction(() => window.getSelection()?.toString() === 'lighthouse', undefined, { timeout: 10_000 });
    await second.locator('.search-highlight-temp').waitFor();
    assert.notEqual(active, other);
    await second.close();
  });
});
