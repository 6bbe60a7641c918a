// Typing latency with the editor's features switched on (bench-typing.mjs measures the bare workspace on long
// scripts against a plain contenteditable): the time from a key press to the editor's committed change (and to the
// next frame after it), measured inside the page with performance.now(), on a generated screenplay (300 pages unless
// BENCH_PAGES says otherwise) in Chromium, with the whole workspace mounted: both sidebars with the project tree and
// the script's scene list, the toolbars and the title page. Prints the median and spread for plain characters and
// for Enter (the element flow's busiest key), the same for characters with focus mode and commenting mode on, the
// longest frame while a save's scenes are drawn in the scene sidebar, then, in the same run, with the page bands
// drawn and in a character cue whose suggestion list opens and closes on every key (beside the figure without them).
import { startSession, CONTENT, loadDocument } from './editorPage.mjs';
import { generatedScreenplay } from './generatedScreenplay.mjs';

const PAGES = Number(process.env.BENCH_PAGES ?? 300);
const PRESSES = Number(process.env.BENCH_PRESSES ?? 50);

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, p90 ${at(0.9).toFixed(2)} ms, p95 ${at(0.95).toFixed(2)} ms, max ${sorted.at(-1).toFixed(2)} ms (n=${sorted.length})`;
}

async function measure(page, key) {
  await page.evaluate(() => {
    const editor = window.__varluneEditor;
    window.__bench = { pressed: null, committed: editor.nextCommit() };
    document.addEventListener('keydown', (event) => (window.__bench.pressed = event.timeStamp), { capture: true, once: true });
  });
  await page.keyboard.press(key);
  return page.evaluate(async () => {
    const committed = await window.__bench.committed;
    const painted = await new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    // A second frame lets work deferred to the next frames (counting and measuring pages) finish and be counted.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const work = window.__frameWork?.take() ?? 0;
    return { commit: committed - window.__bench.pressed, frame: painted - window.__bench.pressed, work };
  });
}

/** The longest frame from a key press until its save has come back and been drawn, over a few saves. */
async function saveFrames(page) {
  const longest = [];
  for (let round = 0; round < 5; round += 1) {
    await page.evaluate(() => {
      window.__frames = { longest: 0, last: performance.now(), running: true };
      const tick = () => {
        const now = performance.now();
        window.__frames.longest = Math.max(window.__frames.longest, now - window.__frames.last);
        window.__frames.last = now;
        if (window.__frames.running) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.keyboard.press('z');
    const status = (value) =>
      page.waitForFunction((wanted) => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === wanted, value, { timeout: 30000 });
    await status('saving');
    await status('saved');
    await page.waitForTimeout(200);
    longest.push(await page.evaluate(() => {
      window.__frames.running = false;
      return window.__frames.longest;
    }));
  }
  return longest;
}

const session = await startSession();
try {
  const page = await session.openEditor();
  const document = generatedScreenplay(PAGES);
  const loadStart = Date.now();
  await loadDocument(page, document);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  const loadMs = Date.now() - loadStart;
  const blockCount = await page.locator(`${CONTENT} > *`).count();

  // The caret goes into the middle of the script, where typing reflows the most text below it.
  const middle = page.locator(`${CONTENT} p[data-script-type="action"]`).nth(Math.floor(blockCount / 14));
  await middle.scrollIntoViewIfNeeded();
  await middle.click();
  await page.keyboard.press('End');

  // One key makes the loaded text an edit: it is saved after the save delay and its scenes fill the scene sidebar.
  // Measure with all of it on screen, as a writer works.
  await page.keyboard.press('x');
  await page
    .waitForFunction(() => document.querySelectorAll('[data-testid="secondary-sidebar"] .scene-item').length > 10, undefined, {
      timeout: 30000,
    })
    .catch(() => console.log('[bench:typing] the scene sidebar did not fill; measuring anyway'));
  const sceneItems = await page.locator('[data-testid="secondary-sidebar"] .scene-item').count();
  const panels = await page.locator('[data-panel]').count();

  for (let warmUp = 0; warmUp < 5; warmUp += 1) await measure(page, 'x');
  const typing = [];
  for (let press = 0; press < PRESSES; press += 1) typing.push(await measure(page, 'x'));
  const enter = [];
  for (let press = 0; press < Math.max(10, Math.floor(PRESSES / 2)); press += 1) {
    enter.push(await measure(page, 'Enter'));
    await measure(page, 'y');
  }

  // Drawing the scene list after a save: the longest frame from a key press until its save has come back and the
  // list is drawn (the save delay included, so the key press and the list's redraw are both inside).
  const listFrames = await saveFrames(page);

  // Characters again with focus mode and commenting mode on, in the same run.
  await page.keyboard.press('Control+Alt+Shift+F');
  await page.keyboard.press('Control+Alt+Shift+M');
  for (let warmUp = 0; warmUp < 5; warmUp += 1) await measure(page, 'x');
  const modesOn = [];
  for (let press = 0; press < PRESSES; press += 1) modesOn.push(await measure(page, 'x'));
  await page.keyboard.press('Control+Alt+Shift+F');
  await page.keyboard.press('Control+Alt+Shift+M');

  // The same keys with both sidebars hidden ("Editor Only"), in the same run: what the workspace around the editor
  // adds to a key press.
  await page.getByTestId('layout-menu').click();
  await page.getByRole('menuitemcheckbox', { name: 'Editor Only' }).click();
  await middle.click();
  await page.keyboard.press('End');
  for (let warmUp = 0; warmUp < 5; warmUp += 1) await measure(page, 'x');
  const editorOnly = [];
  for (let press = 0; press < PRESSES; press += 1) editorOnly.push(await measure(page, 'x'));
  const editorOnlySaveFrames = await saveFrames(page);

  // The page bands on (recounted and re-measured after every key), then a cue whose suggestion list opens with
  // each letter and closes with each Backspace. Builds without these parts skip them.
  await page.getByTestId('layout-menu').click();
  await page.getByRole('menuitemcheckbox', { name: 'Editor Only' }).click();
  await middle.click();
  await page.keyboard.press('End');
  // From here on, the time spent in frame callbacks (the page bands count and measure there) is added up per key.
  await page.evaluate(() => {
    let total = 0;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
      request((time) => {
        const start = performance.now();
        try {
          callback(time);
        } finally {
          total += performance.now() - start;
        }
      });
    window.__frameWork = { take: () => { const value = total; total = 0; return value; } };
  });
  const withoutBands = [];
  for (let warmUp = 0; warmUp < 5; warmUp += 1) await measure(page, 'x');
  for (let press = 0; press < PRESSES; press += 1) withoutBands.push(await measure(page, 'x'));
  const bandsToggle = page.getByTestId('toggle-togglePagination');
  const withBands = [];
  const inCue = [];
  if ((await bandsToggle.count()) > 0) {
    await bandsToggle.click();
    await page.locator('.page-band').first().waitFor();
    const bandCount = await page.locator('.page-band').count();
    await middle.click();
    await page.keyboard.press('End');
    for (let warmUp = 0; warmUp < 5; warmUp += 1) await measure(page, 'x');
    for (let press = 0; press < PRESSES; press += 1) withBands.push(await measure(page, 'x'));
    console.log(`[bench:typing] page bands drawn: ${bandCount}`);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.type('m');
    const listed = await page.getByTestId('character-suggestions').isVisible();
    console.log(`[bench:typing] suggestion list open in the cue: ${listed}`);
    await page.keyboard.press('Backspace');
    for (let press = 0; press < PRESSES; press += 1) {
      inCue.push(await measure(page, 'm'));
      inCue.push(await measure(page, 'Backspace'));
    }
  }

  console.log(`[bench:typing] ${PAGES} pages, ${blockCount} blocks, ${document.length} bytes, loaded in ${loadMs} ms`);
  console.log(`[bench:typing] workspace: ${panels} panels, ${sceneItems} items in the scene sidebar`);
  console.log(`[bench:typing] character, key to committed change: ${summary(typing.map((s) => s.commit))}`);
  console.log(`[bench:typing] character, key to next frame:       ${summary(typing.map((s) => s.frame))}`);
  console.log(`[bench:typing] Enter, key to committed change:     ${summary(enter.map((s) => s.commit))}`);
  console.log(`[bench:typing] Enter, key to next frame:           ${summary(enter.map((s) => s.frame))}`);
  console.log(`[bench:typing] Editor Only, character to next frame: ${summary(editorOnly.map((s) => s.frame))}`);
  console.log(`[bench:typing] toolbars, no bands, to next frame:   ${summary(withoutBands.map((s) => s.frame))}`);
  if (withBands.length > 0) {
    console.log(`[bench:typing] toolbars and bands, to next frame:   ${summary(withBands.map((s) => s.frame))}`);
    console.log(`[bench:typing] frame callbacks per key, no bands:   ${summary(withoutBands.map((s) => s.work))}`);
    console.log(`[bench:typing] frame callbacks per key, with bands: ${summary(withBands.map((s) => s.work))}`);
    console.log(`[bench:typing] cue with suggestions, to next frame: ${summary(inCue.map((s) => s.frame))}`);
  }
  console.log(`[bench:typing] focus + commenting mode, character to next frame: ${summary(modesOn.map((s) => s.frame))}`);
  console.log(`[bench:typing] longest frame while a save's scenes are drawn: ${summary(listFrames)}`);
  console.log(`[bench:typing] the same with the scene sidebar hidden (Editor Only): ${summary(editorOnlySaveFrames)}`);
} finally {
  await session.close();
}
