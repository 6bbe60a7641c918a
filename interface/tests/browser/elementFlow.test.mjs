// The element flow in a real Chromium page: typing a screenplay with Enter, Tab and Shift+Tab, outline markers and
// outline keys, undo, Escape, and what the page shows for the stored text.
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

describe('typing a screenplay', () => {
  it('moves between elements with Enter, Tab and Shift+Tab and stores the text as typed', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    const { keyboard } = page;
    await keyboard.press('Shift+Tab'); // action -> scene heading
    await keyboard.type('int. kitchen - night');
    await keyboard.press('Enter'); // -> action
    await keyboard.type('Rain hammers the window.');
    await keyboard.press('Enter'); // -> action
    await keyboard.press('Tab'); // -> character
    await keyboard.type('anna');
    await keyboard.press('Enter'); // -> dialogue
    await keyboard.type('Who is there?');
    await keyboard.press('Tab'); // dialogue -> parenthetical
    await keyboard.press('Tab'); // and back to dialogue
    await keyboard.press('Shift+Enter');
    await keyboard.type('Hello?');
    await keyboard.press('Enter'); // -> action
    await keyboard.press('Tab'); // -> character
    await keyboard.press('Tab'); // -> transition
    await keyboard.type('cut to:');
    await keyboard.press('Enter'); // -> scene heading
    await keyboard.type('ext. street');

    assert.deepEqual(await blocks(page), [
      ['heading', 'int. kitchen - night'],
      ['action', 'Rain hammers the window.'],
      ['character', 'anna'],
      ['dialogue', 'Who is there?\nHello?'],
      ['transition', 'cut to:'],
      ['heading', 'ext. street'],
    ]);
    const first = (await storedDocument(page)).root.children[0];
    assert.deepEqual(Object.keys(first), ['children', 'direction', 'format', 'indent', 'type', 'version', 'scriptType']);

    // Upper case is display only.
    assert.equal(await page.locator(`${CONTENT} p[data-script-type="character"]`).innerText(), 'ANNA');
    assert.equal(
      await page.locator(`${CONTENT} p[data-script-type="heading"]`).first().evaluate((element) => getComputedStyle(element).textTransform),
      'uppercase',
    );
    await page.close();
  });

  it('stores the format of a bold first run as the paragraph\'s textFormat', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.press('Control+b');
    await page.keyboard.type('Bold');
    await page.keyboard.press('Control+b');
    await page.keyboard.type(' plain');
    const [paragraph] = (await storedDocument(page)).root.children;
    assert.equal(paragraph.textFormat, 1);
    assert.deepEqual(paragraph.children.map((run) => [run.text, run.format]), [['Bold', 1], [' plain', 0]]);
    assert.deepEqual(Object.keys(paragraph), ['children', 'direction', 'format', 'indent', 'type', 'version', 'textFormat', 'scriptType']);
    await page.close();
  });

  it('never leaves the script without a block', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.press('Backspace');
    assert.deepEqual(await blocks(page), [['action', '']]);
    await loadDocument(page, documentOf([['#1', '# Act'], ['character', 'BOB'], ['page-break', ''], ['dialogue', 'Hi']]));
    await caretAtStartOf(page, 'BOB');
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Backspace');
    const remaining = await blocks(page);
    assert.equal(remaining.length, 1);
    assert.equal(remaining[0][1], '');
    await page.keyboard.type('x');
    assert.equal((await blocks(page))[0][1], 'x');
    await page.close();
  });

  it('deletes a selection and splits the paragraph on Enter, keeping its type', async () => {
    const page = await session.openEditor();
    await loadDocument(page, documentOf([['character', 'ANNA'], ['dialogue', 'Stay here tonight.']]));
    await caretAtStartOf(page, 'Stay here');
    for (let step = 0; step < 5; step += 1) await page.keyboard.press('ArrowRight');
    for (let step = 0; step < 5; step += 1) await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Enter');
    assert.deepEqual(await blocks(page), [['character', 'ANNA'], ['dialogue', 'Stay '], ['dialogue', 'tonight.']]);
    await page.close();
  });

  it('ignores text dropped onto the script', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.type('Kept');
    const prevented = await page.evaluate((selector) => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', 'dropped');
      const target = document.querySelector(`${selector} p`);
      const box = target.getBoundingClientRect();
      const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true, clientX: box.left + 2, clientY: box.top + 2 });
      target.dispatchEvent(drop);
      return drop.defaultPrevented;
    }, CONTENT);
    assert.equal(prevented, true);
    assert.deepEqual(await blocks(page), [['action', 'Kept']]);
    await page.close();
  });

  it('keeps the focus in the text on Tab and gives it up on Escape', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate((selector) => document.activeElement === document.querySelector(selector), CONTENT), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate((selector) => document.activeElement === document.querySelector(selector), CONTENT), false);
    await page.close();
  });

  it('undoes a burst of typing in one step', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.type('First burst');
    await page.waitForTimeout(1300);
    await page.keyboard.type(' second');
    await page.keyboard.press('Control+z');
    assert.deepEqual(await blocks(page), [['action', 'First burst']]);
    await page.keyboard.press('Control+y');
    assert.deepEqual(await blocks(page), [['action', 'First burst second']]);
    await page.close();
  });

  it('draws the script in the script font served with the interface', async () => {
    const page = await session.openEditor();
    const loaded = await page.evaluate(async () => {
      await document.fonts.load('700 16px "JetBrains Mono"');
      await document.fonts.ready;
      return ['400', '700'].every((weight) => document.fonts.check(`${weight} 16px "JetBrains Mono"`)) &&
        [...document.fonts].filter((face) => face.status === 'loaded').length >= 2;
    });
    assert.equal(loaded, true);
    await page.close();
  });
});

describe('outline markers and keys', () => {
  it('turns a dialogue paragraph into a sequence when "## " is typed at its start', async () => {
    const page = await session.openEditor();
    await loadDocument(page, documentOf([['#1', '# Act One'], ['character', 'BOB'], ['dialogue', 'Hi']]));
    await caretAtStartOf(page, 'Hi');
    await page.keyboard.type('## ');
    assert.deepEqual(await blocks(page), [['#1', '# Act One'], ['character', 'BOB'], ['#2', '## Hi']]);
    await page.keyboard.type('x');
    assert.deepEqual((await blocks(page))[2], ['#2', '## Hix']); // the caret goes to the end of the new outline
    await page.close();
  });

  it('makes an act of "## " when no act comes before it', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.type('## Opening');
    assert.deepEqual(await blocks(page), [['#1', '# Opening']]);
    await page.close();
  });

  it('turns an act back into action with Backspace and promotes its section', async () => {
    const page = await session.openEditor();
    await loadDocument(
      page,
      documentOf([['#1', '# Act One'], ['#2', '## A'], ['action', 'text'], ['#3', '### B'], ['#1', '# Act Two'], ['#2', '## C']]),
    );
    await caretAtStartOf(page, 'Act One');
    await page.keyboard.press('Backspace');
    assert.deepEqual(await blocks(page), [
      ['action', 'Act One'],
      ['#1', '# A'],
      ['action', 'text'],
      ['#2', '## B'],
      ['#1', '# Act Two'],
      ['#2', '## C'],
    ]);
    await page.keyboard.type('Now ');
    assert.deepEqual((await blocks(page))[0], ['action', 'Now Act One']);
    await page.close();
  });

  it('lowers "## Seq" to an act when its first hash sign is deleted with Backspace', async () => {
    const page = await session.openEditor();
    await loadDocument(page, documentOf([['#1', '# Act'], ['#2', '## Seq']]));
    await caretAtStartOf(page, 'Seq');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Backspace');
    assert.deepEqual(await blocks(page), [['#1', '# Act'], ['#1', '# Seq']]);
    await page.close();
  });

  it('removes an outline paragraph holding only its marker with Delete', async () => {
    const page = await session.openEditor();
    await loadDocument(page, documentOf([['action', 'before'], ['#1', '# '], ['#2', '## Seq'], ['action', 'after']]));
    await caretAtStartOf(page, 'before');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Delete');
    assert.deepEqual(await blocks(page), [['action', 'before'], ['#1', '# Seq'], ['action', 'after']]);
    await page.close();
  });

  it('removes a page break with Backspace at the start of the paragraph after it', async () => {
    const page = await session.openEditor();
    await loadDocument(page, documentOf([['action', 'one'], ['page-break', ''], ['heading', 'INT. TWO']]));
    await caretAtStartOf(page, 'INT. TWO');
    await page.keyboard.press('Backspace');
    assert.deepEqual(await blocks(page), [['action', 'one'], ['heading', 'INT. TWO']]);
    await page.keyboard.press('Backspace');
    assert.deepEqual(await blocks(page), [['action', 'oneINT. TWO']]);
    await page.close();
  });
});

describe('sticky outline header', () => {
  it('repeats the last outline scrolled past and scrolls back to it on click', async () => {
    const page = await session.openEditor();
    const filler = Array.from({ length: 40 }, (_, index) => ['action', `Line ${index}`]);
    await loadDocument(page, documentOf([['#1', '# Act One'], ...filler, ['#2', '## Middle'], ...filler]));
    const header = page.locator('.outline-sticky-header__outline');
    assert.equal(await header.count(), 0);
    await page.getByText('Line 20', { exact: true }).first().scrollIntoViewIfNeeded();
    // The script scrolls in the nearest scrolling box around it.
    await page.evaluate(() => {
      let box = document.querySelector('.script-editor').parentElement;
      while (box !== null && !['auto', 'scroll'].includes(getComputedStyle(box).overflowY)) box = box.parentElement;
      box.setAttribute('data-script-scroller', '');
      box.scrollBy(0, 300);
    });
    await page.waitForFunction(() => document.querySelector('.outline-sticky-header__outline')?.textContent === '# Act One');
    assert.equal(await header.getAttribute('class').then((name) => name.includes('outline--level-1')), true);

    await header.click();
    await page.waitForFunction(() => {
      const outline = document.querySelector('[data-outline-level="1"].outline:not(.outline-sticky-header__outline)');
      const scroller = document.querySelector('[data-script-scroller]');
      return Math.abs(outline.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 32) < 2;
    });
    await page.close();
  });
});
