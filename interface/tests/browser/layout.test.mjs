// The shell's layout in Chromium against `varlune-cli serve`: dragged widths and "Editor Only" come back after a
// restart of serve on the same data, and a narrow window uses drawers instead of side panels.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const skip = existsSync(SERVE) ? false : `the layout tests need varlune-cli serve (${SERVE} is not built)`;

let browser;
before(async () => {
  if (!skip) browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

async function openWorkspace(server, width) {
  // Reduced motion: drawers appear in place instead of sliding, so their boxes can be measured at once.
  const page = await browser.newPage({ viewport: { width, height: 800 }, reducedMotion: 'reduce' });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/#token=${server.token}`);
  // The sample project's script is open once the editor shows.
  await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
  return page;
}

async function widthOf(page, selector) {
  const box = await page.locator(selector).first().boundingBox();
  return box === null ? null : box.width;
}

/** Waits until the stored preferences satisfy `accept` (the write is delayed and not awaited by the page). */
async function storedPreferences(server, accept) {
  const { userId } = await engineCall(server, 'identity.anonymousUserId');
  const deadline = Date.now() + 5000;
  for (;;) {
    const record = await engineCall(server, 'userPreferences.load', { userId });
    if (record !== null && accept(record)) return record;
    if (Date.now() > deadline) throw new Error(`the preferences were not stored as expected: ${JSON.stringify(record)}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function chooseLayout(page, item) {
  await page.getByTestId('layout-menu').click();
  await page.getByRole('menuitemcheckbox', { name: item }).click();
}

test('a dragged sidebar width and "Editor Only" are kept across a restart', { skip }, async () => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'varlune-layout-'));
  let server = await startServe({ dataDir });
  try {
    let page = await openWorkspace(server, 1200);
    const before = await widthOf(page, 'nav.main-sidebar');
    assert.ok(Math.abs(before - 156) <= 2, `the main sidebar starts at 13% of 1200 px, not ${before}`);

    // Drag the handle 60 px to the right, then let the delayed write happen.
    const handle = await page.getByTestId('main-sidebar-handle').boundingBox();
    await page.mouse.move(handle.x + handle.width / 2, handle.y + 200);
    await page.mouse.down();
    await page.mouse.move(handle.x + 30, handle.y + 200, { steps: 5 });
    await page.mouse.move(handle.x + 60, handle.y + 200, { steps: 5 });
    await page.mouse.up();
    const dragged = await widthOf(page, 'nav.main-sidebar');
    assert.ok(Math.abs(dragged - 216) <= 3, `the drag moved the edge to ${dragged}`);
    const widthStored = await storedPreferences(server, (record) => record.mainSidebarWidth > 15);
    assert.ok(Math.abs(widthStored.mainSidebarWidth - 18) < 0.5, `stored ${widthStored.mainSidebarWidth}%`);

    await chooseLayout(page, 'Editor Only');
    await page.waitForSelector('nav.main-sidebar', { state: 'detached' });
    assert.equal(await page.locator('[data-testid="secondary-sidebar"]').count(), 0);
    await storedPreferences(server, (record) => record.showMainSidebar === false && record.showSceneSidebar === false);
    await page.close();

    await server.close();
    server = await startServe({ dataDir });
    page = await openWorkspace(server, 1200);
    assert.equal(await page.locator('nav.main-sidebar').count(), 0, 'the main sidebar stays hidden');
    assert.equal(await page.locator('[data-testid="secondary-sidebar"]').count(), 0, 'the scene sidebar stays hidden');

    // "Editor Only" chosen again shows both sidebars, the main one at its stored width.
    await chooseLayout(page, 'Editor Only');
    await page.waitForSelector('nav.main-sidebar');
    await page.waitForSelector('[data-testid="secondary-sidebar"]');
    const restored = await widthOf(page, 'nav.main-sidebar');
    assert.ok(Math.abs(restored - dragged) <= 3, `the stored width came back as ${restored}, dragged ${dragged}`);
    await page.close();
  } finally {
    await server.close();
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test('a window narrower than 768 px shows the sidebars as drawers', { skip }, async () => {
  const server = await startServe();
  try {
    const page = await openWorkspace(server, 700);
    assert.equal(await page.locator('[role="separator"]').count(), 0, 'no resizable panels');
    assert.equal(await page.locator('nav.main-sidebar').count(), 0, 'no main sidebar beside the content');

    await page.getByTestId('open-main-drawer').click();
    const drawer = page.getByTestId('main-drawer');
    await drawer.locator('nav.main-sidebar').waitFor();
    const box = await drawer.boundingBox();
    assert.equal(Math.round(box.x), 0, 'the main drawer comes from the left');
    assert.ok(Math.abs(box.width - 320) <= 1, `the drawer is at most 320 px wide, not ${box.width}`);
    await page.keyboard.press('Escape');
    await drawer.waitFor({ state: 'detached' });

    await page.getByTestId('open-scene-drawer').click();
    const sceneDrawer = page.getByTestId('scene-drawer');
    await sceneDrawer.waitFor();
    const sceneBox = await sceneDrawer.boundingBox();
    assert.ok(Math.abs(sceneBox.x + sceneBox.width - 700) <= 1, 'the scene drawer comes from the right');
    await page.close();
  } finally {
    await server.close();
  }
});

test('unlocked toolbars hide and come back while the pointer is near the top of the editor', { skip }, async () => {
  const server = await startServe();
  try {
    const page = await openWorkspace(server, 1200);
    const shown = () => page.getByTestId('script-toolbar').getAttribute('data-shown');
    assert.equal(await shown(), 'true');
    await chooseLayout(page, 'Lock Toolbars');
    const editor = await page.locator('[data-testid="script-view"]').boundingBox();
    await page.mouse.move(editor.x + editor.width / 2, editor.y + editor.height / 2);
    await page.waitForTimeout(700);
    assert.equal(await shown(), 'false', 'hidden once the pointer is away from the band');
    await page.mouse.move(editor.x + editor.width / 2, editor.y + 20);
    await page.waitForTimeout(50);
    assert.equal(await shown(), 'true', 'shown at once in the band');
    await page.mouse.move(editor.x + editor.width / 2, editor.y + editor.height / 2);
    await page.waitForTimeout(200);
    assert.equal(await shown(), 'true', 'still shown shortly after leaving');
    await page.waitForTimeout(500);
    assert.equal(await shown(), 'false', 'hidden half a second after leaving');
    await page.close();
  } finally {
    await server.close();
  }
});
