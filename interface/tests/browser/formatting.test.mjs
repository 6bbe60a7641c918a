// Formatting from the keyboard and the bars in Chromium against `varlune-cli serve`: the element and outline
// bindings, page breaks with their bands, rebinding a command on the Shortcuts tab (kept across a reload), and
// completing a character cue from the script's characters.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { blocks, caretAtStartOf, clickIntoEditor, CONTENT, documentOf, loadDocument, startSession, storedDocument } from './editorPage.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.close();
});

async function caretAtEndOf(page, text) {
  await caretAtStartOf(page, text);
  await page.keyboard.press('End');
}

async function setPagination(page, on) {
  const toggle = page.getByTestId('toggle-togglePagination');
  if ((await toggle.getAttribute('aria-pressed')) !== String(on)) await toggle.click();
}

describe('formatting from the keyboard', () => {
  it('sets element types with Alt+digits, outline levels with Alt+Shift+digits, and page breaks', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.type('int. house - day');
    await page.keyboard.press('Alt+1');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Act Two');
    // Alt+Shift+2 types "@" on this layout: the digit key is what counts, and with no act above it is level 1.
    await page.keyboard.press('Alt+Shift+Digit2');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Anna');
    await page.keyboard.press('Alt+4');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Hello.');
    await page.keyboard.press('Control+Shift+Enter');
    assert.deepEqual(await blocks(page), [
      ['heading', 'int. house - day'],
      ['#1', '# Act Two'],
      ['character', 'Anna'],
      ['page-break', ''],
      ['dialogue', 'Hello.'],
    ]);
    // The formatting bar follows the caret and acts on the paragraph without taking the focus.
    assert.equal(await page.getByTestId('format-dialogue').getAttribute('aria-pressed'), 'true');
    await page.getByTestId('format-parenthetical').click();
    await page.keyboard.type('!');
    assert.deepEqual((await blocks(page)).at(-1), ['parenthetical', 'Hello.!']);
    await page.close();
  });

  it('draws a band with the page number, "⤓" after a manual break, and counts the pages', async () => {
    const page = await session.openEditor();
    await loadDocument(page, documentOf([['heading', 'INT. ROOM'], ['action', 'She waits.'], ['page-break', ''], ['action', 'Later.']]));
    await setPagination(page, true);
    const band = page.locator('.page-band');
    await band.first().waitFor();
    assert.equal((await band.allInnerTexts()).map((text) => text.replace(/\s+/g, ' ').trim()).join('|'), '⤓ 2');
    assert.equal(await page.getByTestId('page-count').innerText().then((text) => text.replace(/\s+/g, ' ')), 'Pages 2');
    // The band fills the room left above the page's first paragraph.
    const [bandBox, paragraphBox] = await Promise.all([
      band.first().boundingBox(),
      page.locator(`${CONTENT} p[data-page-start="true"]`).boundingBox(),
    ]);
    assert.ok(Math.abs(bandBox.y + bandBox.height - paragraphBox.y) <= 1, `band ${bandBox.y} above ${paragraphBox.y}`);
    await setPagination(page, false);
    await band.first().waitFor({ state: 'detached' });
    // The marks go with the next count, in the frame after the switch.
    await page.waitForFunction((content) => document.querySelectorAll(`${content} [data-page-start]`).length === 0, CONTENT, {
      timeout: 2000,
    });
    await page.close();
  });
});

describe('Settings > Shortcuts', () => {
  it('warns about reserved combinations, rebinds Bold to Alt+B across a reload, and Ctrl+B still bolds', async () => {
    const page = await session.openEditor();
    await page.getByTestId('quick-access-settings').click();
    await page.getByRole('tab', { name: 'Shortcuts' }).click();
    const bold = page.getByTestId('shortcut-formatBold');
    await bold.click();
    assert.equal(await bold.innerText(), 'Press keys...');
    await page.keyboard.press('Control+t');
    await page.getByTestId('shortcut-warning').waitFor();
    assert.equal(await page.getByTestId('shortcut-warning').getAttribute('aria-label'), 'This shortcut is reserved by the browser');
    await page.keyboard.press('Control+k');
    assert.equal(await page.getByTestId('shortcut-warning').getAttribute('aria-label'), 'Already used by "Quick Note"');
    await page.keyboard.press('Alt+b');
    assert.equal(await bold.innerText(), 'Alt+B');
    assert.equal(await bold.getAttribute('aria-pressed'), 'false', 'recording stopped');
    // Backspace while recording clears a binding; the row's reset brings its default back.
    const focus = page.getByTestId('shortcut-toggleFocusMode');
    await focus.click();
    await page.keyboard.press('Backspace');
    assert.equal(await focus.innerText(), 'Not set');
    await page.getByTestId('shortcut-reset-toggleFocusMode').click();
    assert.equal(await focus.innerText(), 'Ctrl+Alt+Shift+F');

    await page.reload();
    await page.getByTestId('quick-access-settings').click();
    await page.getByRole('tab', { name: 'Shortcuts' }).click();
    assert.equal(await page.getByTestId('shortcut-formatBold').innerText(), 'Alt+B');

    // Back in the script (the view is not kept across a reload), the new binding bolds.
    await page.reload();
    await page.waitForSelector(`${CONTENT} p`);
    await page.waitForFunction(() => window.__varluneEditor !== undefined);
    await clickIntoEditor(page);
    await page.keyboard.press('Alt+b');
    await page.keyboard.type('Loud');
    await page.keyboard.press('Alt+b');
    await page.keyboard.type(' and ');
    await page.keyboard.press('Control+b');
    await page.keyboard.type('clear');
    const runs = (await storedDocument(page)).root.children[0].children.map((run) => [run.text, run.format]);
    assert.deepEqual(runs, [['Loud', 1], [' and ', 0], ['clear', 1]]);

    // "Reset All to Defaults" asks first, then restores every default.
    await page.getByTestId('quick-access-settings').click();
    await page.getByRole('tab', { name: 'Shortcuts' }).click();
    await page.getByTestId('shortcuts-reset-all').click();
    await page.getByRole('dialog').getByText('Are you sure you want to reset all shortcuts to defaults?').waitFor();
    await page.getByTestId('shortcuts-reset-all-confirm').click();
    assert.equal(await page.getByTestId('shortcut-formatBold').innerText(), 'Ctrl+B');
    await page.close();
  });
});

describe('completing a character cue', () => {
  it('lists JOHN and JOHNNY for "jo", wraps with Arrow Up, and Enter twice opens an empty dialogue', async () => {
    const page = await session.openEditor();
    await loadDocument(
      page,
      documentOf([['character', 'JOHN'], ['dialogue', 'Hi.'], ['character', 'JOHNNY'], ['dialogue', 'Yo.'], ['character', 'MARY'], ['dialogue', 'Hey.'], ['action', 'They wait.']]),
    );
    // The names come from the entity computation that follows the save.
    await caretAtEndOf(page, 'They wait.');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    const list = page.getByTestId('character-suggestions');
    for (let attempt = 0; attempt < 50 && !(await list.isVisible()); attempt += 1) {
      await page.keyboard.type('j');
      await page.waitForTimeout(200);
      if (!(await list.isVisible())) await page.keyboard.press('Backspace');
    }
    await page.keyboard.type('o');
    assert.deepEqual(await list.getByRole('option').allInnerTexts(), ['JOHN', 'JOHNNY']);
    await page.keyboard.press('ArrowUp');
    assert.equal(await list.getByRole('option', { selected: true }).innerText(), 'JOHNNY');
    await page.keyboard.press('Enter');
    await list.waitFor({ state: 'detached' });
    await page.keyboard.press('Enter');
    assert.deepEqual((await blocks(page)).slice(-2), [['character', 'JOHNNY'], ['dialogue', '']]);
    await page.close();
  });
});
