// The editor's page count against the engine's on the shared real scripts: the page bands drawn on screen start
// where the engine's on-screen pagination starts pages (same paragraphs, same numbers, same manual marks). Prints,
// per script, the screen pages beside the pages of the exported PDF, and on a generated 300-page script the time
// the engine takes to answer for a whole document.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { engineCall, loadDocument, startSession, storedDocument, CONTENT } from './editorPage.mjs';
import { generatedScreenplay } from './generatedScreenplay.mjs';

const FIXTURES = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../../shared/fixtures/screenplays');
const SCRIPTS = ['brick-and-steel', 'gumshoe', 'mostly-genius', 'vikings'];
const skip = existsSync(FIXTURES) ? false : `the shared screenplays are not at ${FIXTURES}`;

let session;
before(async () => {
  if (!skip) session = await startSession();
});
after(async () => {
  await session?.close();
});

function blockText(block) {
  return (block.children ?? []).map((run) => (run.type === 'linebreak' ? '\n' : (run.text ?? ''))).join('');
}

function pdfPages(base64) {
  const folder = mkdtempSync(path.join(tmpdir(), 'varlune-pages-'));
  try {
    const file = path.join(folder, 'script.pdf');
    writeFileSync(file, Buffer.from(base64, 'base64'));
    return Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [file], { encoding: 'utf8' }))[1]);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

describe('page counts of the shared scripts', { skip }, () => {
  it('draws the engine\'s page starts on screen, and prints screen and PDF pages', async () => {
    const page = await session.openEditor();
    await page.getByTestId('toggle-togglePagination').click();
    for (const name of SCRIPTS) {
      const text = readFileSync(path.join(FIXTURES, name, `${name}.fountain`), 'utf8');
      const imported = await engineCall(session.server, 'interchange.importFountain', { text, fileName: `${name}.fountain` });
      assert.ok(imported.success, `${name} imports`);
      await loadDocument(page, imported.content);
      const document = await storedDocument(page);
      const engine = await engineCall(session.server, 'interchange.paginate', { document: JSON.stringify(document) });
      // A line break has no text in the page's element.
      const expected = engine.pageStarts.map((start) => [start.pageNumber, start.isManualBreak, blockText(document.root.children[start.index]).replaceAll('\n', '')]);
      const last = expected.at(-1)?.[0] ?? 1;
      await page.waitForFunction((count) => document.querySelector('[data-testid="page-count"]')?.textContent?.endsWith(String(count)), last);
      await page.waitForFunction((count) => document.querySelectorAll('.page-band').length === count, expected.length);
      const drawn = await page.evaluate((content) => {
        const starts = [...document.querySelectorAll(`${content} [data-page-start="true"]`)].map((element) => element.textContent);
        const bands = [...document.querySelectorAll('.page-band')].map((band) => [Number(band.dataset.pageNumber), band.textContent.includes('⤓')]);
        return bands.map(([number, manual], index) => [number, manual, starts[index]]);
      }, CONTENT);
      assert.deepEqual(drawn, expected, `${name}: the bands start where the engine starts pages`);
      const pdf = await engineCall(session.server, 'interchange.exportPdf', { document: JSON.stringify(document), title: name });
      console.log(`[pages] ${name}: ${last} on screen, ${pdf.success ? pdfPages(pdf.data) : 'no PDF'} printed`);
    }
    await page.close();
  });

  it('times the engine\'s answer for a 300-page script', async () => {
    const document = generatedScreenplay(300);
    const times = [];
    for (let round = 0; round < 7; round += 1) {
      const start = performance.now();
      await engineCall(session.server, 'interchange.paginate', { document });
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    console.log(`[pages] engine on-screen pagination of 300 pages (${document.length} bytes): median ${times[3].toFixed(1)} ms`);
    assert.ok(times[3] > 0);
  });
});
