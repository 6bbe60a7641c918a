// Paste in a real Chromium page: HTML from another application is cleaned, and a copy made in the editor comes
// back with its element types, outline levels and comment marks.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { blocks, caretAtStartOf, clickIntoEditor, CONTENT, copySelection, loadDocument, pasteData, pressToCaret, startSession, storedDocument } from './editorPage.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(async () => {
  await session?.close();
});

describe('paste', () => {
  it('cleans HTML from another application into action paragraphs with tag formatting', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await pasteData(page, {
      'text/html':
        '<meta charset="utf-8"><p data-script-type="dialogue" style="font-weight:bold" class="MsoNormal">' +
        '<b>Bold</b> and <i>italic</i></p><p data-script-type="dialogue"><span style="font-style:italic">Styled</span>' +
        '<br>next line</p><h2>Heading text</h2>',
      'text/plain': 'Bold and italic\nStyled\nnext line\nHeading text',
    });
    assert.deepEqual(await blocks(page), [
      ['action', 'Bold and italic'],
      ['action', 'Styled\nnext line'],
      ['paragraph', 'Heading text'],
    ]);
    const [first, second] = (await storedDocument(page)).root.children;
    assert.deepEqual(first.children.map((run) => [run.text, run.format]), [['Bold', 1], [' and ', 0], ['italic', 2]]);
    assert.equal(second.children[0].format, 0);
    await page.close();
  });

  it('pastes plain text lines as paragraphs of the type pasted into', async () => {
    const page = await session.openEditor();
    await clickIntoEditor(page);
    await page.keyboard.press('Tab');
    await pasteData(page, { 'text/plain': 'ANNA\nBEN\nCARL\n' });
    assert.deepEqual(await blocks(page), [['character', 'ANNA'], ['character', 'BEN'], ['character', 'CARL']]);
    await page.close();
  });

  it('brings back its own copy with element types, outline levels and comment marks', async () => {
    const page = await session.openEditor();
    const comment = {
      detail: 0, format: 0, mode: 'normal', style: '', text: 'noted', type: 'inline-comment', version: 1,
      commentId: 'comment-7', color: 'green',
    };
    const text = (value) => ({ detail: 0, format: 0, mode: 'normal', style: '', text: value, type: 'text', version: 1 });
    const block = (extra, children) => ({ children, direction: null, format: '', indent: 0, ...extra });
    await loadDocument(
      page,
      JSON.stringify({
        root: {
          children: [
            block({ type: 'outline', version: 1, outlineLevel: 1 }, [text('# Act')]),
            block({ type: 'script-paragraph', version: 1, scriptType: 'character' }, [text('BOB')]),
            block({ type: 'script-paragraph', version: 1, scriptType: 'dialogue' }, [text('Well '), comment]),
            block({ type: 'script-paragraph', version: 1, scriptType: 'action' }, []),
          ],
          direction: null, format: '', indent: 0, type: 'root', version: 1,
        },
      }),
    );
    await caretAtStartOf(page, 'Act');
    await page.keyboard.press('Control+a');
    const clipboard = await copySelection(page);
    assert.ok(clipboard['application/x-lexical-editor'], 'the copy carries the editor node format');
    assert.match(clipboard['text/html'], /data-script-type="character"/);
    assert.match(clipboard['text/html'], /data-outline-level="1"/);
    assert.match(clipboard['text/html'], /class="inline-comment"/);

    // The editor takes up the moved caret asynchronously; pasting before it would replace the whole selection.
    await pressToCaret(page, 'Control+End');
    await pasteData(page, clipboard);
    const pasted = await blocks(page);
    assert.deepEqual(pasted.slice(0, 3), [['#1', '# Act'], ['character', 'BOB'], ['dialogue', 'Well noted']]);
    assert.deepEqual(pasted.slice(3).filter(([, value]) => value !== ''), [['#1', '# Act'], ['character', 'BOB'], ['dialogue', 'Well noted']]);
    const comments = JSON.stringify(await storedDocument(page)).match(/"commentId":"comment-7","color":"green"/g);
    assert.equal(comments?.length, 2);
    await page.close();
  });
});
