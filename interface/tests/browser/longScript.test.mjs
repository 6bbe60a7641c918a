// A feature-length script in the editor: its blocks are drawn in chunk boxes, and what a writer does with the whole
// script (select all and copy, replace it, come back to the caret on a late page) still works across them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession, CONTENT, loadDocument, blocks, copySelection, pasteData } from './editorPage.mjs';
import { generatedScreenplay } from './generatedScreenplay.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.close();
});

/** Every block's element in page order, with the chunk it sits in, and what the chunks look like. */
async function pageLayout(page) {
  return page.evaluate((selector) => {
    const root = document.querySelector(selector);
    const chunks = [...root.children].filter((child) => child.classList.contains('script-chunk'));
    return {
      strays: [...root.children].filter((child) => !child.classList.contains('script-chunk') && child.tagName === 'P').length,
      chunkSizes: chunks.map((chunk) => chunk.children.length),
      firstTypes: chunks.map((chunk) => chunk.firstElementChild?.dataset.scriptType ?? null),
      texts: chunks.flatMap((chunk) => [...chunk.children].map((block) => block.textContent)),
    };
  }, CONTENT);
}

async function storedTexts(page) {
  return (await blocks(page)).map(([, text]) => text);
}

test('a 300-page script sits in chunks that start at a heading or action, in the order of the document', async () => {
  const page = await session.openEditor();
  await loadDocument(page, generatedScreenplay(300));
  const layout = await pageLayout(page);
  assert.equal(layout.strays, 0);
  assert.ok(layout.chunkSizes.length > 50, `${layout.chunkSizes.length} chunks`);
  assert.ok(Math.max(...layout.chunkSizes) <= 72);
  assert.deepEqual([...new Set(layout.firstTypes)].sort(), ['action', 'heading'].filter((type) => layout.firstTypes.includes(type)));
  assert.deepEqual(layout.texts, await storedTexts(page));

  // Select all and copy: every paragraph is on the clipboard, chunk edges or not.
  await page.click(CONTENT);
  await page.keyboard.press('Control+a');
  await page.waitForFunction(() => window.__varluneEditor.hasTextSelection());
  const copied = await copySelection(page);
  const plain = copied['text/plain'].split('\n').filter((text) => text.trim() !== '');
  const paragraphs = (await storedTexts(page)).filter((text) => text.trim() !== '');
  assert.equal(plain.length, paragraphs.length);
  assert.equal(plain.at(-1), paragraphs.at(-1));
  assert.equal(plain[Math.floor(plain.length / 2)], paragraphs[Math.floor(paragraphs.length / 2)]);

  // Pasted back over the whole script, it gives the same script, drawn in chunks again.
  const before = await blocks(page);
  await pasteData(page, copied);
  await page.waitForFunction((count) => window.__varluneEditor.getStoredDocument().length > count, before.length);
  assert.deepEqual(await blocks(page), before);
  const again = await pageLayout(page);
  assert.equal(again.strays, 0);
  assert.ok(Math.max(...again.chunkSizes) <= 72);
  assert.deepEqual(again.texts, await storedTexts(page));
  await page.close();
});

test('replacing the whole script from the middle, then Enter, Backspace and undo, keep the page and document equal', async () => {
  const page = await session.openEditor();
  await loadDocument(page, generatedScreenplay(150));
  const middle = page.locator(`${CONTENT} p`, { hasText: 'room 140.' }).first();
  await middle.scrollIntoViewIfNeeded();
  await middle.click();
  await page.keyboard.press('End');
  await page.keyboard.press('Control+Shift+Home');
  await page.keyboard.type('GONE');
  // Every key lands at the caret (the start of the script is drawn again for it) and the page shows the document.
  const [first] = await storedTexts(page);
  assert.match(first, /^GONE\S/);
  let layout = await pageLayout(page);
  assert.equal(layout.strays, 0);
  assert.deepEqual(layout.texts, await storedTexts(page));

  // Paragraphs made and joined at a chunk's edge land where the document has them.
  await page.keyboard.press('Enter');
  await page.keyboard.type('NEW');
  await page.keyboard.press('Home');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Control+z');
  await page.keyboard.press('Control+z');
  layout = await pageLayout(page);
  assert.deepEqual(layout.texts, await storedTexts(page));
  await page.keyboard.press('Control+z');
  layout = await pageLayout(page);
  assert.deepEqual(layout.texts, await storedTexts(page));
  await page.close();
});

test('the caret saved on page 140 of a 150-page script is restored on its line, in view', async () => {
  const page = await session.openEditor();
  await loadDocument(page, generatedScreenplay(150));
  // Scenes are about 31 lines at 56 lines a page: scene 253 starts on page 140.
  const target = page.locator(`${CONTENT} p`, { hasText: 'Line 3 of scene 253:' }).first();
  await target.scrollIntoViewIfNeeded();
  await target.click();
  await page.keyboard.press('End');
  await page.keyboard.type(' MARK');
  const caretAt = () =>
    page.evaluate(() => {
      const selection = window.getSelection();
      const block = selection.anchorNode?.parentElement?.closest('p');
      const box = block?.getBoundingClientRect();
      return {
        text: block?.textContent ?? null,
        offset: selection.anchorOffset,
        inView: box !== undefined && box.bottom > 0 && box.top < window.innerHeight,
      };
    });
  const saved = await caretAt();
  assert.ok(saved.text.includes(' MARK'));
  const scriptId = await page.evaluate(() => document.querySelector('.script-workspace').dataset.scriptId);
  const index = (await storedTexts(page)).findIndex((text) => text.startsWith('Line 3 of scene 253:'));
  await page.waitForFunction(
    async ({ id, url, token, index }) => {
      const answer = await fetch(`${url}/bridge/call`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: JSON.stringify({ id: 1, method: 'scripts.load', params: { id } }),
      });
      const { result } = await answer.json();
      const cursor = result?.cursorPosition ? JSON.parse(result.cursorPosition) : null;
      return cursor?.anchorPath?.[0] === index && (result?.content ?? '').includes('MARK');
    },
    { id: scriptId, url: session.server.url, token: session.server.token, index },
    { timeout: 20000, polling: 250 },
  );

  await page.reload();
  await page.waitForSelector(`${CONTENT} p`);
  await page.waitForFunction((selector) => document.activeElement === document.querySelector(selector), CONTENT);
  // The caret is put back shortly after the text is drawn (a loaded two-core machine takes seconds to draw 150 pages).
  await page
    .waitForFunction((text) => window.getSelection().anchorNode?.parentElement?.closest('p')?.textContent === text, saved.text, {
      timeout: 30000,
    })
    .catch(() => {});
  const placed = await caretAt();
  assert.ok(placed.text?.startsWith('Line 3 of scene 253:'), placed.text);
  assert.deepEqual({ text: placed.text, offset: placed.offset }, { text: saved.text, offset: saved.offset });
  assert.ok(placed.inView, 'the restored caret is on screen');
  await page.close();
});

test('the caret steps over a page break in the middle of a long script and types where it stands', async () => {
  const page = await session.openEditor();
  const document = JSON.parse(generatedScreenplay(150));
  document.root.children.splice(1500, 0, { type: 'page-break', version: 1 });
  document.root.children.push({ type: 'page-break', version: 1 });
  await loadDocument(page, JSON.stringify(document));
  const before = document.root.children[1499].children[0].text;
  // The paragraph after the break (page breaks are not paragraphs on the page).
  const after = page.locator(`${CONTENT} p`).nth(1500);
  await after.scrollIntoViewIfNeeded();
  await after.click();
  // Keys a frame or two apart, as a writer's are: the editor follows the page's caret between them.
  for (const key of ['Home', 'ArrowLeft', 'ArrowLeft']) {
    await page.keyboard.press(key);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }
  // The caret is at the end of the paragraph before the break before the writer types.
  await page.waitForFunction(
    (text) => {
      const selection = window.getSelection();
      return selection.anchorNode?.parentElement?.closest('p')?.textContent === text && selection.anchorOffset === text.length;
    },
    before,
    { timeout: 10000 },
  );
  await page.keyboard.type('Q');
  const stored = await blocks(page);
  assert.deepEqual(stored[1499], ['dialogue', `${before}Q`]);
  assert.equal(stored[1500][0], 'page-break');
  assert.deepEqual((await pageLayout(page)).texts, await storedTexts(page));
  await page.close();
});
