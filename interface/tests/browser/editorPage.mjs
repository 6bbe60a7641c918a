// Opening the script editor in a page and talking to it: the stored document through the test hook, blocks in a
// compact form for assertions, and clipboard events carrying given data.
import { launchChromium } from './chromium.mjs';
import { startInterfaceServer } from './interfaceServer.mjs';

export const CONTENT = '.script-editor__content';

/** One call to the engine behind `varlune-cli serve`, as the page makes it. */
export async function engineCall(server, method, params = {}) {
  const answer = await fetch(`${server.url}/bridge/call`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${server.token}`, Origin: server.url },
    body: JSON.stringify({ id: 1, method, params }),
  });
  const body = await answer.json();
  if (body.error) throw new Error(`${method}: ${body.error.message}`);
  return body.result;
}

let scriptsMade = 0;

/**
 * Stores a new, empty script in a project of the test user's and makes it the script the workspace reopens, so the
 * next page opens the editor on one empty action paragraph (the real start-up road, no shortcut).
 */
async function prepareEmptyScript(server, content) {
  const { userId } = await engineCall(server, 'identity.anonymousUserId');
  const projectId = 'project-browser-tests';
  await engineCall(server, 'projects.save', { fields: { id: projectId, name: 'Browser tests', isPrivate: true, userId } });
  scriptsMade += 1;
  const scriptId = `script-test-${process.pid}-${scriptsMade}`;
  await engineCall(server, 'scripts.save', { fields: { id: scriptId, title: `Test ${scriptsMade}`, projectId } });
  if (content !== undefined) await engineCall(server, 'scripts.saveContent', { scriptId, content });
  const preferences = (await engineCall(server, 'userPreferences.load', { userId })) ?? {};
  const { syncStatus, localModifiedAt, remoteModifiedAt, ...fields } = preferences;
  await engineCall(server, 'userPreferences.save', {
    fields: { ...fields, id: `prefs-${userId}`, userId, activeScriptId: scriptId },
  });
  return scriptId;
}

/** Starts the server and the browser once for a test file. */
export async function startSession() {
  const server = await startInterfaceServer();
  const browser = await launchChromium();
  return {
    server,
    browser,
    /**
     * A page with the workspace open on a new script: empty, or stored with `content` (a stored document, saved
     * through the engine's save road first, so its scenes and outlines are there when the page opens).
     */
    async openEditor({ content, viewport } = {}) {
      if (!server.engine) {
        throw new Error('The editor opens on a stored script: build varlune-cli (the static server has no engine)');
      }
      const scriptId = await prepareEmptyScript(server, content);
      const page = await browser.newPage(viewport === undefined ? undefined : { viewport });
      page.on('pageerror', (error) => console.error('[page error]', error.message));
      await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
      await page.waitForSelector(`.script-workspace[data-script-id="${scriptId}"] ${CONTENT} p`);
      await page.waitForFunction(() => window.__varluneEditor !== undefined);
      page.scriptId = scriptId;
      return page;
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

export async function storedDocument(page) {
  return JSON.parse(await page.evaluate(() => window.__varluneEditor.getStoredDocument()));
}

/** The blocks as [kind, text] pairs: the element type, "#<level>" for outlines, or the node type. */
export async function blocks(page) {
  const { root } = await storedDocument(page);
  return root.children.map((block) => {
    const text = (block.children ?? []).map((run) => (run.type === 'linebreak' ? '\n' : run.text)).join('');
    if (block.type === 'script-paragraph') return [block.scriptType, text];
    if (block.type === 'outline') return [`#${block.outlineLevel}`, text];
    return [block.type, text];
  });
}

export async function loadDocument(page, storedText) {
  const result = await page.evaluate((text) => window.__varluneEditor.loadStoredDocument(text), storedText);
  if (!result.success) throw new Error(result.error);
}

/** A stored document built from [kind, text] pairs in the same form `blocks` returns. */
export function documentOf(pairs) {
  const children = pairs.map(([kind, text]) => {
    if (kind === 'page-break') return { type: 'page-break', version: 1 };
    const runs = text === '' ? [] : [{ detail: 0, format: 0, mode: 'normal', style: '', text, type: 'text', version: 1 }];
    const head = { children: runs, direction: null, format: '', indent: 0 };
    return kind.startsWith('#')
      ? { ...head, type: 'outline', version: 1, outlineLevel: Number(kind.slice(1)) }
      : { ...head, type: 'script-paragraph', version: 1, scriptType: kind };
  });
  return JSON.stringify({ root: { children, direction: null, format: '', indent: 0, type: 'root', version: 1 } });
}

/** Dispatches a paste event carrying the given clipboard data into the editor. */
export async function pasteData(page, data) {
  await page.evaluate(
    ({ selector, entries }) => {
      const transfer = new DataTransfer();
      for (const [type, value] of entries) transfer.setData(type, value);
      document.querySelector(selector).dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }),
      );
    },
    { selector: CONTENT, entries: Object.entries(data) },
  );
}

/** Dispatches a copy event and returns what the editor put on the clipboard. */
export async function copySelection(page) {
  return page.evaluate((selector) => {
    const transfer = new DataTransfer();
    document.querySelector(selector).dispatchEvent(
      new ClipboardEvent('copy', { clipboardData: transfer, bubbles: true, cancelable: true }),
    );
    return Object.fromEntries(transfer.types.map((type) => [type, transfer.getData(type)]));
  }, CONTENT);
}

/** Waits until the editor has taken up the page's selection (it follows selection changes asynchronously). */
async function selectionTaken(page) {
  await page.waitForFunction(() => window.__varluneEditor.hasTextSelection());
}

/** Presses a key that moves the caret and waits until the editor holds a plain caret again. */
export async function pressToCaret(page, key) {
  await page.keyboard.press(key);
  await page.waitForFunction(() => window.__varluneEditor.hasCaret());
}

/** Clicks into the script text and waits until the editor holds the caret. */
export async function clickIntoEditor(page) {
  await page.click(CONTENT);
  await selectionTaken(page);
}

/** Puts the caret at the start of the first block whose text contains the given text. */
export async function caretAtStartOf(page, text) {
  // Within the script text: the workspace around it (title page, sidebars) has texts of its own.
  await page.locator(CONTENT).getByText(text, { exact: false }).first().click();
  await page.keyboard.press('Home');
  await selectionTaken(page);
}
