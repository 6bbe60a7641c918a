// Organising the work in Chromium against `varlune-cli serve`, by keyboard wherever a writer can: creating projects
// and scripts, renaming, favourites, deleting into the trash and restoring, dragging a script to another project and
// a project to another place (both kept after a restart), deleting for good and emptying the trash. Every outcome is
// checked in the engine's store as well as on the screen.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const skip = existsSync(SERVE) ? false : `the project tests need varlune-cli serve (${SERVE} is not built)`;

let dataDir;
let server;
let browser;
let page;

before(async () => {
  if (skip) return;
  dataDir = mkdtempSync(path.join(tmpdir(), 'varlune-projects-'));
  server = await startServe({ dataDir });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

const call = (method, params = {}) => engineCall(server, method, params);

async function openWorkspace() {
  await page?.close();
  page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') console.error('[console]', message.text());
  });
  await page.goto(`${server.url}/#token=${server.token}`);
  await page.waitForSelector('[data-testid="project-tree"]');
  // The reopened script takes the focus once its text is in: wait for that before the keyboard is used.
  await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
  await page.waitForTimeout(300);
}

async function userId() {
  return (await call('identity.anonymousUserId')).userId;
}

async function storedProjects() {
  return call('projects.load', { userId: await userId() });
}

async function storedTree() {
  return call('projects.loadTree', { userId: await userId() });
}

const projectRow = (name) => page.locator('[data-project-id]', { has: page.locator('.tree-node__row--project', { hasText: name }) }).first();
const projectLabel = (name) => projectRow(name).locator('.tree-node__row--project .tree-node__label');
const scriptRow = (title) => page.locator('[data-script-id]', { has: page.locator('.tree-node__row--script', { hasText: title }) }).first();
const scriptLabel = (title) => scriptRow(title).locator('.tree-node__row--script .tree-node__label').first();
const toast = (text) => page.locator('[data-sonner-toast]', { hasText: text }).first().waitFor();

/** Moves the keyboard focus from the element with Tab until the one matching `target`, like a writer would. */
async function tabTo(from, target) {
  // Arrive at `from` by the keyboard (a step on and back), as Tab would bring a writer there.
  await from.focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  assert.ok(await from.evaluate((element) => element === document.activeElement), 'back at the start');
  for (let step = 0; step < 6; step += 1) {
    await page.keyboard.press('Tab');
    if (await target.evaluate((element) => element === document.activeElement)) return;
  }
  assert.fail('Tab did not reach the control');
}

/** Opens a node's actions menu from its label by keyboard and picks the item. */
async function chooseAction(label, row, item) {
  await tabTo(label, row.getByTestId('tree-node-actions').first());
  await page.keyboard.press('Enter');
  const menuItem = page.getByRole('menuitem', { name: item, exact: true });
  await menuItem.waitFor();
  while (!(await menuItem.evaluate((element) => element === document.activeElement))) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
}

async function createProjectByKeyboard(name) {
  await page.getByTestId('header-new-project').focus();
  await page.keyboard.press('Enter');
  await page.locator('#new-project-name').waitFor();
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await projectLabel(name).waitFor();
}

async function createScriptByKeyboard(projectName, title) {
  await tabTo(projectLabel(projectName), projectRow(projectName).getByTestId('tree-new-script').first());
  await page.keyboard.press('Enter');
  await page.locator('#new-script-title').waitFor();
  assert.equal(
    await page.locator('#new-script-project option:checked').textContent(),
    projectName,
    'the project whose "New Script" was used is preselected',
  );
  await page.keyboard.type(title);
  await page.keyboard.press('Enter');
  await scriptLabel(title).waitFor();
  // The new script opens and its editor takes the focus: wait for that before the keyboard is used again.
  await page.locator('.tree-node__row--script.tree-node__row--active', { hasText: title }).waitFor();
  await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
  await page.waitForTimeout(300);
}

describe('organising projects, scripts and the trash', { skip }, () => {
  before(async () => {
    if (!skip) await openWorkspace();
  });

  it('creates one project for a double Enter, and its script from the project\'s "New Script"', async () => {
    await page.getByTestId('header-new-project').focus();
    await page.keyboard.press('Enter');
    await page.locator('#new-project-name').waitFor();
    await page.keyboard.type('  Alpha  ');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await projectLabel('Alpha').waitFor();
    await page.waitForTimeout(300);
    const named = (await storedProjects()).filter((project) => project.name === 'Alpha');
    assert.equal(named.length, 1, 'a second Enter while the first was being stored made no second project');

    await createScriptByKeyboard('Alpha', 'First Draft');
    // The new script is open and highlighted.
    await page.locator('.tree-node__row--script.tree-node__row--active', { hasText: 'First Draft' }).waitFor();
    const alpha = (await storedTree()).privateProjects.find((project) => project.name === 'Alpha');
    assert.deepEqual(alpha.scripts.map((script) => script.title), ['First Draft']);
    // Its editor has the focus: a line typed now is stored with it (the trash preview shows it later).
    await page.locator('.script-editor__content').click();
    await page.keyboard.type('The rain does not stop.');
    await page.waitForFunction(() => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === 'saved');
  });

  it('renames and favourites by keyboard, and Ctrl-click renames instead of opening', async () => {
    await chooseAction(scriptLabel('First Draft'), scriptRow('First Draft'), 'Rename');
    const input = page.locator('#rename-name');
    await input.waitFor();
    assert.equal(await input.inputValue(), 'First Draft');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('S1');
    await page.keyboard.press('Enter');
    await scriptLabel('S1').waitFor();
    assert.ok((await storedTree()).privateProjects.some((project) => project.scripts.some((script) => script.title === 'S1')));

    await projectLabel('Alpha').click({ modifiers: ['Control'] });
    assert.equal(await page.locator('#rename-name').inputValue(), 'Alpha');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('A');
    await page.keyboard.press('Enter');
    await projectLabel('A').waitFor();
    const renamed = (await storedProjects()).find((project) => project.name === 'A');
    assert.equal(renamed.userId, await userId(), 'the renaming writer owns the project');

    await tabTo(scriptLabel('S1'), scriptRow('S1').getByTestId('tree-favorite'));
    await page.keyboard.press('Enter');
    await page.getByTestId('quick-access-favorites').getByText('1').waitFor();
    await page.getByTestId('quick-access-favorites').focus();
    await page.keyboard.press('Enter');
    await page.getByTestId('favorite-card').getByText('S1').waitFor();
    const s1 = (await storedTree()).privateProjects.flatMap((project) => project.scripts).find((script) => script.title === 'S1');
    assert.equal(s1.isFavorite, true);

    // The context menu of a script offers the favourite's opposite, then Rename and Delete; a project's, New Script.
    await scriptLabel('S1').click({ button: 'right' });
    const items = () => page.getByRole('menuitem').allTextContents();
    await page.getByRole('menuitem', { name: 'Remove from favorites' }).waitFor();
    assert.deepEqual(await items(), ['Remove from favorites', 'Rename', 'Delete']);
    await page.keyboard.press('Escape');
    await projectLabel('A').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'New Script' }).waitFor();
    assert.deepEqual(await items(), ['New Script', 'Rename', 'Delete']);
    await page.keyboard.press('Escape');
  });

  it('deletes a project with its script into the trash and brings it back with the restored script', async () => {
    await chooseAction(projectLabel('A'), projectRow('A'), 'Delete');
    await toast('Project moved to trash');
    await projectLabel('A').waitFor({ state: 'detached' });
    await page.getByTestId('quick-access-trash').getByText('1').waitFor();
    assert.ok(!(await storedProjects()).some((project) => project.name === 'A'));

    await page.getByTestId('quick-access-trash').focus();
    await page.keyboard.press('Enter');
    const item = page.getByTestId('trash-item').filter({ hasText: 'S1' });
    await item.getByText('A', { exact: false }).waitFor();
    await item.locator('.trash-row__main').focus();
    await page.keyboard.press('Enter');
    // The preview is an editor that cannot be typed into.
    const preview = page.locator('[data-testid="trash-preview"] .script-editor__content[contenteditable="false"]');
    await preview.getByText('The rain does not stop.').waitFor();
    await tabTo(item.locator('.trash-row__main'), item.getByTestId('trash-restore'));
    await page.keyboard.press('Enter');
    await toast('Script restored');
    await projectLabel('A').waitFor();
    assert.ok((await storedProjects()).some((project) => project.name === 'A'));
    const trash = await call('projects.loadTrash', { userId: await userId() });
    assert.deepEqual(trash, { trashedProjects: [], trashedScripts: [] });
  });

  it('deletes a project without scripts for good', async () => {
    await createProjectByKeyboard('Empty One');
    await chooseAction(projectLabel('Empty One'), projectRow('Empty One'), 'Delete');
    await toast('Project deleted');
    assert.ok(!(await storedProjects()).some((project) => project.name === 'Empty One'));
    const trash = await call('projects.loadTrash', { userId: await userId() });
    assert.equal(trash.trashedProjects.length, 0, 'nothing went to the trash');
  });

  it('keeps a script dragged to another project and a project moved by keyboard after a restart', async () => {
    await page.getByTestId('quick-access-favorites').focus();
    await createProjectByKeyboard('B');
    await createScriptByKeyboard('A', 'S2');

    // S2 dragged by its handle onto project B: it goes to the end of B.
    const handle = scriptRow('S2').locator('.tree-node__handle');
    // The handle shows once the pointer rests on the row.
    await scriptRow('S2').locator('.tree-node__row--script').hover();
    await handle.waitFor({ state: 'visible' });
    await page.waitForTimeout(200);
    const from = await handle.boundingBox();
    const to = await projectRow('B').locator('.tree-node__row--project').boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 10; step += 1) {
      await page.mouse.move(from.x + 2, from.y + ((to.y + to.height / 2 - from.y) * step) / 10);
    }
    await page.locator('.tree-drag-label', { hasText: 'S2' }).waitFor();
    await page.mouse.up();
    await page.waitForFunction(() => document.querySelector('.tree-drag-label') === null);

    let tree = await storedTree();
    const b = tree.privateProjects.find((project) => project.name === 'B');
    assert.deepEqual(b.scripts.map((script) => script.title), ['S2']);

    // B moved above A with the keyboard: Space picks it up, the arrow moves it, Space drops it.
    const names = () => page.locator('.tree-node__row--project .tree-node__name').allTextContents();
    const before = await names();
    const bHandle = projectRow('B').locator('.tree-node__row--project .tree-node__handle');
    await tabTo(projectLabel('B'), bHandle);
    await page.keyboard.press('Space');
    await page.waitForTimeout(100);
    await page.keyboard.press('ArrowUp');
    await page.waitForTimeout(200);
    await page.keyboard.press('Space');
    await page.waitForTimeout(200);
    const after = await names();
    assert.ok(after.indexOf('B') < before.indexOf('B'), `B moved up: ${before} -> ${after}`);

    // The order is stored after its short delay; the page and the engine then start again on the same data.
    await page.waitForTimeout(800);
    await page.close();
    page = undefined;
    await server.close();
    server = await startServe({ dataDir });
    await openWorkspace();
    await projectLabel('B').waitFor();
    assert.deepEqual(await names(), after, 'the project order came back');
    tree = await storedTree();
    assert.deepEqual(
      tree.privateProjects.find((project) => project.name === 'B').scripts.map((script) => script.title),
      ['S2'],
      'S2 is still in B',
    );
  });

  it('deletes a trashed script for good and empties the rest of the trash', async () => {
    const tree = await storedTree();
    const b = tree.privateProjects.find((project) => project.name === 'B');
    const a = tree.privateProjects.find((project) => project.name === 'A');
    // Right Arrow on the label expands the project; a second press leaves it open.
    await projectLabel('B').focus();
    await page.keyboard.press('ArrowRight');
    assert.equal(await projectLabel('B').getAttribute('aria-expanded'), 'true');
    await chooseAction(scriptLabel('S2'), scriptRow('S2'), 'Delete');
    await toast('Script moved to trash');
    await chooseAction(projectLabel('A'), projectRow('A'), 'Delete');
    await toast('Project moved to trash');
    await page.getByTestId('quick-access-trash').getByText('2').waitFor();

    await page.getByTestId('quick-access-trash').focus();
    await page.keyboard.press('Enter');
    await page.getByTestId('trash-item').nth(1).waitFor();
    // Newest first: A's script was trashed last.
    assert.deepEqual(await page.locator('.trash-row__title').allTextContents(), ['S1', 'S2']);

    const s2 = page.getByTestId('trash-item').filter({ hasText: 'S2' });
    await tabTo(s2.locator('.trash-row__main'), s2.getByTestId('trash-delete'));
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Delete Permanently S2?' }).waitFor();
    await page.getByRole('button', { name: 'Delete Permanently', exact: true }).focus();
    await page.keyboard.press('Enter');
    await toast('Script permanently deleted');
    assert.equal(await call('scripts.loadTrashedScript', { id: b.scripts[0].id }), null);

    await page.getByTestId('trash-empty').focus();
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Empty Trash?' }).waitFor();
    await page.getByRole('button', { name: 'Empty Trash', exact: true }).focus();
    await page.keyboard.press('Enter');
    await toast('Trash emptied');
    await page.getByText('Trash is empty').waitFor();
    const trash = await call('projects.loadTrash', { userId: await userId() });
    assert.deepEqual(trash, { trashedProjects: [], trashedScripts: [] });
    assert.equal(await call('projects.get', { id: a.id }), null, 'the emptied project is gone for good');
    assert.equal(await page.getByTestId('quick-access-trash').locator('.quick-access__badge').count(), 0);
  });
});
