// The scene sidebar, notes and focus mode against `varlune-cli serve`, on a script of three scenes with an outline
// heading and an empty heading inside the first: dragging a scene moves its text and its records in one step;
// colours and notes survive a reorder, later edits and a reload; a note and its marks are one unit; focus mode dims
// every paragraph but the caret's.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { blocks, CONTENT, documentOf, engineCall, startSession, storedDocument } from './editorPage.mjs';

const THREE_SCENES = [
  ['action', 'Before the titles.'],
  ['heading', 'INT. KITCHEN - NIGHT'],
  ['action', 'The kettle whistles.'],
  ['#1', 'ACT TWO'],
  ['heading', ''],
  ['heading', 'EXT. GARDEN - DAY'],
  ['action', 'Rain on the roses.'],
  ['heading', 'INT. CAR - DAY'],
  ['action', 'They drive.'],
];

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.close();
});

const call = (method, params) => engineCall(session.server, method, params);

async function open() {
  const page = await session.openEditor({ content: documentOf(THREE_SCENES), viewport: { width: 1200, height: 800 } });
  await page.waitForSelector('.scene-item[data-scene-number="3"]');
  return page;
}

async function reopen(page) {
  const scriptId = page.scriptId;
  await page.close();
  const again = await session.browser.newPage({ viewport: { width: 1200, height: 800 } });
  await again.goto(`${session.server.url}/?test-hooks#token=${session.server.token}`);
  await again.waitForSelector(`.script-workspace[data-script-id="${scriptId}"] ${CONTENT} p`);
  await again.waitForSelector('.scene-item[data-scene-number="3"]');
  again.scriptId = scriptId;
  return again;
}

async function storedScenes(scriptId) {
  const scenes = await call('scenes.load', { scriptId });
  return scenes.sort((a, b) => a.documentOrder - b.documentOrder);
}

async function storedBlocks(scriptId) {
  const { content } = await call('scripts.load', { id: scriptId });
  return JSON.parse(content).root.children.map((block) => [
    block.type === 'outline' ? `#${block.outlineLevel}` : block.scriptType,
    (block.children ?? []).map((run) => run.text).join(''),
  ]);
}

async function sidebarTitles(page) {
  return page.locator('.scene-item .scene-item__location').allTextContents();
}

async function marginNumbers(page) {
  return page.evaluate((selector) =>
    [...document.querySelectorAll(`${selector} [data-script-type="heading"]`)].map((heading) => [
      heading.textContent,
      heading.getAttribute('data-scene-number'),
    ]),
  CONTENT);
}

/** Drags a scene row by its grip onto another row, the way a writer does: press, move past the threshold, drop. */
async function dragScene(page, fromNumber, ontoNumber) {
  const grip = page.locator(`.scene-item[data-scene-number="${fromNumber}"] .scene-item__grip`);
  const target = page.locator(`.scene-item[data-scene-number="${ontoNumber}"]`);
  await page.locator(`.scene-item[data-scene-number="${fromNumber}"]`).hover();
  const from = await grip.boundingBox();
  const onto = await target.boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 - 12, { steps: 3 });
  const downwards = onto.y > from.y;
  await page.mouse.move(from.x + from.width / 2, onto.y + (downwards ? onto.height - 4 : 4), { steps: 12 });
  await page.mouse.up();
}

/** Reads until the value is the wanted one (or two seconds pass) and returns the last reading. */
async function eventually(read, wanted) {
  let value = await read();
  for (let tries = 0; tries < 20 && JSON.stringify(value) !== JSON.stringify(wanted); tries += 1) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = await read();
  }
  return value;
}

async function waitUntilSaved(page) {
  await page.waitForFunction(() => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === 'saved');
}

describe('the scene sidebar', () => {
  it('moves scene 3 above scene 1 with its text, and stores the order, the numbers and the outline with it', async () => {
    const page = await open();
    assert.deepEqual(await sidebarTitles(page), ['KITCHEN', 'GARDEN', 'CAR']);
    assert.deepEqual(await marginNumbers(page), [
      ['INT. KITCHEN - NIGHT', '1'],
      ['', null],
      ['EXT. GARDEN - DAY', '2'],
      ['INT. CAR - DAY', '3'],
    ]);
    const before = await storedScenes(page.scriptId);

    await dragScene(page, 3, 1);
    const moved = [
      ['action', 'Before the titles.'],
      ['heading', 'INT. CAR - DAY'],
      ['action', 'They drive.'],
      ['heading', 'INT. KITCHEN - NIGHT'],
      ['action', 'The kettle whistles.'],
      ['#1', 'ACT TWO'],
      ['heading', ''],
      ['heading', 'EXT. GARDEN - DAY'],
      ['action', 'Rain on the roses.'],
    ];
    await page.waitForFunction(() => document.querySelector('.scene-item[data-scene-number="1"] .scene-item__location')?.textContent === 'CAR');
    assert.deepEqual(await blocks(page), moved);
    await waitUntilSaved(page);
    assert.deepEqual(await storedBlocks(page.scriptId), moved);
    const after = await storedScenes(page.scriptId);
    assert.deepEqual(after.map((scene) => [scene.title, scene.number]), [
      ['INT. CAR - DAY', 1],
      ['INT. KITCHEN - NIGHT', 2],
      ['EXT. GARDEN - DAY', 3],
    ]);
    // The records moved: same ids, no new ones.
    assert.deepEqual(after.map((scene) => scene.id).sort(), before.map((scene) => scene.id).sort());
    const [outline] = await call('outlines.load', { scriptId: page.scriptId });
    const kitchen = after.find((scene) => scene.title === 'INT. KITCHEN - NIGHT');
    const garden = after.find((scene) => scene.title === 'EXT. GARDEN - DAY');
    assert.ok(kitchen.documentOrder < outline.documentOrder && outline.documentOrder < garden.documentOrder);
    await page.waitForFunction(
      (selector) => document.querySelector(`${selector} [data-script-type="heading"]`)?.getAttribute('data-scene-number') === '1',
      CONTENT,
    );
    assert.deepEqual((await marginNumbers(page)).map(([, number]) => number), ['1', '2', null, '3']);
    await page.close();
  });

  it('keeps a scene colour through typing, a reorder, a scene inserted above and a reload', async () => {
    let page = await open();
    await page.locator('.scene-item[data-scene-number="2"] .scene-strip').click();
    await page.locator('.color-swatches__swatch[data-color="red"]').click();
    await page.waitForSelector('.scene-item[data-scene-number="2"] .scene-strip__bar');
    const garden = (await storedScenes(page.scriptId))[1];
    assert.equal(garden.color, 'red');

    await page.locator(CONTENT).getByText('Rain on the roses.').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' Thunder.');
    await dragScene(page, 2, 1);
    await page.waitForFunction(() => document.querySelector('.scene-item[data-scene-number="1"] .scene-item__location')?.textContent === 'GARDEN');
    // A new scene at the very top, typed as a writer would.
    await page.locator(CONTENT).getByText('Before the titles.').click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.type('EXT. ROAD - DAWN');
    await waitUntilSaved(page);
    await page.waitForSelector('.scene-item[data-scene-number="4"]');

    page = await reopen(page);
    const scenes = await storedScenes(page.scriptId);
    assert.deepEqual(scenes.map((scene) => [scene.title, scene.color ?? null]), [
      ['EXT. ROAD - DAWN', null],
      ['EXT. GARDEN - DAY', 'red'],
      ['INT. KITCHEN - NIGHT', null],
      ['INT. CAR - DAY', null],
    ]);
    assert.equal(scenes[1].id, garden.id);
    assert.equal(await page.locator('.scene-item[data-scene-number="2"] .scene-strip__bar').count(), 1);
    assert.ok((await storedBlocks(page.scriptId)).some(([, text]) => text === 'Rain on the roses. Thunder.'));
    await page.close();
  });

  it('refuses a drag while the list has not caught up with a heading just typed, and moves nothing', async () => {
    const page = await open();
    await page.locator(CONTENT).getByText('Before the titles.').click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.type('EXT. ROAD - DAWN');
    // The list still shows three scenes: its scene 3 is no longer the text's third scene.
    await dragScene(page, 3, 1);
    await page.waitForSelector('[data-sonner-toast] >> text=The scene list is catching up');
    assert.deepEqual((await blocks(page)).filter(([type, text]) => type === 'heading' && text !== '').map(([, text]) => text), [
      'EXT. ROAD - DAWN',
      'INT. KITCHEN - NIGHT',
      'EXT. GARDEN - DAY',
      'INT. CAR - DAY',
    ]);
    // The text was handed over at once: the list catches up without waiting for the pause.
    await page.waitForSelector('.scene-item[data-scene-number="4"]', { timeout: 1500 });
    assert.deepEqual(await sidebarTitles(page), ['ROAD', 'KITCHEN', 'GARDEN', 'CAR']);
    await page.close();
  });

  it('keeps a reorder made a moment after typing, once the saves have settled', async () => {
    let page = await open();
    await page.locator(CONTENT).getByText('The kettle whistles.').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' Loudly.');
    await dragScene(page, 1, 3);
    await page.waitForTimeout(3000);
    page = await reopen(page);
    assert.deepEqual(await sidebarTitles(page), ['GARDEN', 'CAR', 'KITCHEN']);
    const stored = await storedBlocks(page.scriptId);
    assert.deepEqual(stored.filter(([type, text]) => type === 'heading' && text !== '').map(([, text]) => text), [
      'EXT. GARDEN - DAY',
      'INT. CAR - DAY',
      'INT. KITCHEN - NIGHT',
    ]);
    assert.ok(stored.some(([, text]) => text === 'The kettle whistles. Loudly.'));
    await page.close();
  });
});

const BOLD = 1;

function paragraphWithBoldRun() {
  const run = (text, format) => ({ detail: 0, format, mode: 'normal', style: '', text, type: 'text', version: 1 });
  const document = JSON.parse(documentOf(THREE_SCENES));
  document.root.children[6].children = [run('Rain on ', 0), run('the roses', BOLD), run('.', 0)];
  return JSON.stringify(document);
}

describe('notes', () => {
  it('marks a paragraph as one note, recolours it and deletes it, the record and the marks always together', async () => {
    const page = await session.openEditor({ content: paragraphWithBoldRun(), viewport: { width: 1200, height: 800 } });
    await page.waitForSelector('.scene-item[data-scene-number="3"]');
    await page.locator(CONTENT).getByText('Rain on').click();
    await page.keyboard.press('Control+Alt+Shift+M');
    await page.waitForSelector('.script-editor--commenting');

    await page.locator(CONTENT).getByText('Rain on').hover();
    await page.locator('.add-comment-button').click();
    await page.locator('.note-input textarea').fill('Too wet for a picnic?');
    await page.keyboard.press('Control+Enter');
    await page.waitForSelector('.note-input', { state: 'detached' });

    const paragraph = () => storedDocument(page).then((document) => document.root.children[6].children);
    const marked = await paragraph();
    assert.deepEqual(marked.map((run) => [run.type, run.text, run.format]), [
      ['inline-comment', 'Rain on ', 0],
      ['inline-comment', 'the roses', BOLD],
      ['inline-comment', '.', 0],
    ]);
    assert.equal(new Set(marked.map((run) => run.commentId)).size, 1);
    const [note] = await call('notes.load', { scriptId: page.scriptId });
    assert.equal(note.content, 'Too wet for a picnic?');
    assert.equal(note.inlineMarkId, marked[0].commentId);
    const garden = (await storedScenes(page.scriptId))[1];
    assert.equal(note.sceneId, garden.id, 'the note is filed under the scene of its text');
    await page.waitForSelector(`.scene-item[data-scene-id="${garden.id}"] .scene-note`);
    // The stored text carries the marks: nothing waits for another save.
    assert.equal((await storedBlocks(page.scriptId))[6][1], 'Rain on the roses.');
    const storedRuns = JSON.parse((await call('scripts.load', { id: page.scriptId })).content).root.children[6].children;
    assert.deepEqual(storedRuns.map((run) => run.type), ['inline-comment', 'inline-comment', 'inline-comment']);

    // Recolour from the note input: every run and the record.
    await page.locator(CONTENT).locator('.inline-comment').first().click();
    await page.locator('.note-input__swatch[data-color="blue"]').click();
    await page.waitForFunction(() => [...document.querySelectorAll('.inline-comment')].every((run) => run.getAttribute('data-comment-color') === 'blue'));
    await waitUntilSaved(page);
    assert.equal((await call('notes.load', { scriptId: page.scriptId }))[0].color, 'blue');

    // A move of the scene keeps the note with its scene.
    await page.keyboard.press('Escape');
    await page.waitForSelector('.note-input', { state: 'detached' });
    await dragScene(page, 2, 1);
    await page.waitForFunction(() => document.querySelector('.scene-item[data-scene-number="1"] .scene-item__location')?.textContent === 'GARDEN');
    await waitUntilSaved(page);
    assert.equal((await call('notes.load', { scriptId: page.scriptId }))[0].sceneId, garden.id);

    // Delete: the runs turn plain, their format kept, and the record goes.
    await page.locator(CONTENT).locator('.inline-comment').first().click();
    await page.locator('.note-input__delete').click();
    await page.waitForSelector('.note-input', { state: 'detached' });
    const plain = (await storedDocument(page)).root.children.find((block) =>
      (block.children ?? []).some((run) => run.text === 'the roses'),
    ).children;
    assert.deepEqual(plain.map((run) => [run.type, run.text, run.format]), [
      ['text', 'Rain on ', 0],
      ['text', 'the roses', BOLD],
      ['text', '.', 0],
    ]);
    await waitUntilSaved(page);
    assert.deepEqual(await call('notes.load', { scriptId: page.scriptId }), []);
    await page.close();
  });

  it('asks before throwing away typed text, and saves nothing from blank text', async () => {
    const page = await open();
    await page.locator(CONTENT).getByText('They drive.').click();
    await page.keyboard.press('Control+k');
    await page.waitForSelector('.note-input');
    const add = page.locator('.note-input button', { hasText: 'Add' });
    await page.locator('.note-input textarea').fill('   ');
    assert.equal(await add.isDisabled(), true);
    await page.locator('.note-input textarea').fill('Who drives?');
    await page.keyboard.press('Escape');
    await page.waitForSelector('[role="dialog"] >> text=Discard this comment?');
    await page.locator('[role="dialog"] button', { hasText: 'Keep editing' }).click();
    assert.equal(await page.locator('.note-input textarea').inputValue(), 'Who drives?');
    await page.keyboard.press('Control+Enter');
    await page.waitForSelector('.note-input', { state: 'detached' });
    const runs = (await storedDocument(page)).root.children[8].children;
    assert.deepEqual(runs.map((run) => [run.type, run.text]), [['inline-comment', 'They drive.']], 'a caret marks its whole run');

    // Undo takes the marks and the note away together; redo brings both back.
    const runTypes = async () => (await storedDocument(page)).root.children[8].children.map((run) => run.type);
    const storedNotes = async () => (await call('notes.load', { scriptId: page.scriptId })).map((note) => note.content);
    await page.keyboard.press('Control+z');
    assert.deepEqual(await runTypes(), ['text']);
    assert.deepEqual(await eventually(storedNotes, []), []);
    await page.keyboard.press('Control+Shift+z');
    assert.deepEqual(await runTypes(), ['inline-comment']);
    assert.deepEqual(await eventually(storedNotes, ['Who drives?']), ['Who drives?']);
    await page.close();
  });
});

describe('focus mode', () => {
  it('dims every script paragraph but the caret\'s, and leaves outlines as they are', async () => {
    const page = await open();
    await page.locator(CONTENT).getByText('Rain on the roses.').click();
    // The editor's own caret stands where the text's caret is.
    await page.waitForSelector('.custom-caret:not([hidden])');
    const caret = await page.locator('.custom-caret').boundingBox();
    const line = await page.locator(CONTENT).getByText('Rain on the roses.').boundingBox();
    assert.ok(caret.y >= line.y - 2 && caret.y + caret.height <= line.y + line.height + 2, 'the caret sits on the clicked line');
    await page.keyboard.press('Control+Alt+Shift+F');
    await page.waitForSelector('.script-editor--focus');
    await page.waitForTimeout(400);
    const opacities = () =>
      page.evaluate((selector) =>
        Object.fromEntries(
          [...document.querySelectorAll(`${selector} > *, ${selector} [data-script-type], ${selector} .outline`)]
            .filter((element) => element.textContent !== '')
            .map((element) => [element.textContent, getComputedStyle(element).opacity]),
        ),
      CONTENT);
    const focused = await opacities();
    assert.equal(focused['Rain on the roses.'], '1');
    assert.equal(focused['The kettle whistles.'], '0.4');
    assert.equal(focused['EXT. GARDEN - DAY'], '0.4');
    assert.equal(focused['ACT TWO'], '1');
    await page.keyboard.press('Control+Alt+Shift+F');
    await page.waitForTimeout(400);
    assert.equal((await opacities())['The kettle whistles.'], '1');
    await page.close();
  });
});
