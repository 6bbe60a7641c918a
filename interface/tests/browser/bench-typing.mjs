// Typing latency on long scripts: from a key press to the end of the frame that draws its change (a task queued
// from the next animation frame runs once that frame's style, layout and paint are done), measured inside the page,
// on generated screenplays of 150 and 300 pages (BENCH_PAGES="150,300") in Chromium against `varlune-cli serve`,
// with the whole workspace mounted: both sidebars with the project tree and the scene list, toolbars, title page.
// Keys: a character, Enter (a new paragraph) and Backspace joining two paragraphs, typed in the middle of the script;
// in the editor also the time to its committed change (its own work, without the browser's drawing or the frame).
// The comparison in the same run: the same paragraphs, classes and styles in a plain contenteditable of the page's
// own, typed into the same way. Prints median and p95 (and p95 in 60 Hz frames), and the longest script's figures
// against the shortest's.
import { startSession, CONTENT, loadDocument } from './editorPage.mjs';
import { generatedScreenplay } from './generatedScreenplay.mjs';

const LENGTHS = (process.env.BENCH_PAGES ?? '150,300').split(',').map(Number);
const PRESSES = Number(process.env.BENCH_PRESSES ?? 60);
const FRAME_MS = 1000 / 60;

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  return { median: at(0.5), p95: at(0.95), max: sorted.at(-1), n: sorted.length };
}

function line(label, { median, p95, max, n }) {
  return `${label.padEnd(34)} median ${median.toFixed(1).padStart(5)} ms, p95 ${p95.toFixed(1).padStart(5)} ms (${(p95 / FRAME_MS).toFixed(2)} frames), max ${max.toFixed(1)} ms, n=${n}`;
}

/**
 * One key press, timed from its keydown to the end of the frame after it; in the editor also to its committed
 * change (the editor's own work, before the browser's style, layout and paint and the wait for the frame).
 */
async function press(page, key, inEditor) {
  await page.evaluate((withCommit) => {
    window.__bench = { pressed: null, committed: withCommit ? window.__varluneEditor.nextCommit() : null };
    document.addEventListener('keydown', (event) => (window.__bench.pressed = event.timeStamp), { capture: true, once: true });
  }, inEditor);
  await page.keyboard.press(key);
  return page.evaluate(async () => {
    const committed = window.__bench.committed === null ? null : await window.__bench.committed;
    const frame = await new Promise((resolve) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(null);
      }),
    );
    const pressed = window.__bench.pressed;
    return { frame: frame - pressed, commit: committed === null ? null : committed - pressed };
  });
}

/** Characters, Enter and Backspace-join at the caret; Enter and the join are paired so the text keeps its length. */
async function typeAtCaret(page, inEditor) {
  const key = (name, changes = true) => press(page, name, inEditor && changes);
  for (let warmUp = 0; warmUp < 8; warmUp += 1) await key('x');
  const samples = { character: [], enter: [], join: [] };
  for (let count = 0; count < PRESSES; count += 1) samples.character.push(await key('x'));
  for (let count = 0; count < Math.max(12, PRESSES / 3); count += 1) {
    samples.enter.push(await key('Enter'));
    await key('y');
    await key('ArrowLeft', false);
    samples.join.push(await key('Backspace'));
    await key('End', false);
  }
  const figures = {};
  for (const [name, list] of Object.entries(samples)) {
    figures[name] = stats(list.map((sample) => sample.frame));
    if (inEditor) figures[`${name}Commit`] = stats(list.map((sample) => sample.commit));
  }
  return figures;
}

/** The script's paragraphs as a plain contenteditable of the page's own, in place of the editor's content. */
async function showPlainCopy(page) {
  await page.evaluate((selector) => {
    const editor = document.querySelector(selector);
    const plain = document.createElement('div');
    plain.className = editor.className;
    plain.contentEditable = 'true';
    for (const block of editor.querySelectorAll('p')) {
      const copy = document.createElement('p');
      copy.className = block.className;
      copy.textContent = block.textContent;
      plain.append(copy);
    }
    plain.id = 'plain-copy';
    editor.parentElement.style.display = 'none';
    editor.parentElement.parentElement.append(plain);
    for (const block of plain.children) block.style.contentVisibility = 'auto';
  }, CONTENT);
}

async function caretInTheMiddle(page, scope) {
  const actions = page.locator(`${scope} p.script-paragraph--action`);
  const middle = actions.nth(Math.floor((await actions.count()) / 2));
  await middle.scrollIntoViewIfNeeded();
  await middle.click();
  await page.keyboard.press('End');
}

const session = await startSession();
const figures = new Map();
try {
  for (const pages of LENGTHS) {
    const page = await session.openEditor();
    const document = generatedScreenplay(pages);
    await loadDocument(page, document);
    const blockCount = JSON.parse(document).root.children.length;
    await caretInTheMiddle(page, CONTENT);
    // One key makes the loaded text an edit: it is saved and its scenes fill the scene sidebar. Measure with all
    // of it on screen, as a writer works.
    await page.keyboard.press('x');
    await page
      .waitForFunction(() => document.querySelectorAll('[data-testid="secondary-sidebar"] li').length > 10, undefined, {
        timeout: 30000,
      })
      .catch(() => console.log('[bench:typing] the scene sidebar did not fill; measuring anyway'));
    await page.waitForTimeout(1500);
    const sceneItems = await page.locator('[data-testid="secondary-sidebar"] li').count();
    const editor = await typeAtCaret(page, true);
    await showPlainCopy(page);
    await caretInTheMiddle(page, '#plain-copy');
    const plain = await typeAtCaret(page, false);
    await page.close();
    figures.set(pages, { editor, plain });
    console.log(`[bench:typing] ${pages} pages: ${blockCount} blocks, ${document.length} bytes, ${sceneItems} scenes in the sidebar`);
    for (const key of ['character', 'enter', 'join']) {
      console.log(line(`  ${key}, editor`, editor[key]));
      console.log(line(`  ${key}, editor's commit`, editor[`${key}Commit`]));
      console.log(line(`  ${key}, plain contenteditable`, plain[key]));
    }
  }
  if (LENGTHS.length > 1) {
    const shortest = figures.get(LENGTHS[0]).editor;
    const longest = figures.get(LENGTHS.at(-1)).editor;
    for (const key of ['character', 'enter', 'join']) {
      const ratio = (figure) => (longest[key][figure] / shortest[key][figure]).toFixed(2);
      console.log(`[bench:typing] ${key}: ${LENGTHS.at(-1)} pages against ${LENGTHS[0]}: median x${ratio('median')}, p95 x${ratio('p95')}`);
    }
  }
} finally {
  await session.close();
}
