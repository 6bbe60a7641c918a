// The AI assistant in Chromium against `varlune-cli serve` and the cloud stand-in (real PostgreSQL) with its scripted
// model. A guest is asked to sign in and nothing is sent; signed in, three new scenes land at the end, the scene list
// shows them after the save, and one Ctrl+Z takes them all away; a new version of scene 2 replaces it in place
// (outline paragraph included), the history keeps "Before AI: ..." and restoring it brings the old scene back; a
// slow answer lets the writer type on and lands at the end; a failing model shows its text and inserts nothing; an
// answer for a script the writer has left goes into that script, not the open one; switched off, the assistant
// shows no control and the engine sends nothing.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { blocks, CONTENT, documentOf, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const unavailable =
  (existsSync(SERVE) ? false : `the AI tests need varlune-cli serve (${SERVE} is not built)`) || cloudUnavailable();

const PASSWORD = 'screenplay';

const SCRIPT_A = [
  ['heading', 'INT. KITCHEN - NIGHT'],
  ['character', 'MAYA'],
  ['dialogue', 'Where were you?'],
  ['heading', 'EXT. ROOFTOP - DAY'],
  ['action', 'Wind tugs at her coat.'],
  ['#3', 'The confession'],
  ['action', 'She steps closer.'],
  ['heading', 'INT. TRAIN PLATFORM - EVENING'],
  ['action', 'The last train leaves.'],
];
const SCRIPT_B = [
  ['heading', 'EXT. HARBOUR - DAWN'],
  ['action', 'Gulls over grey water.'],
];

let browser;
let cloud;
let server;
let page;
let scriptA;
let scriptB;

/** The stand-in's llm-proxy requests so far. */
function proxyCalls() {
  return readFileSync(cloud.logFile, 'utf8').split('\n').filter((line) => line.includes('POST /functions/v1/llm-proxy')).length;
}

const headings = (pairs) => pairs.filter(([kind]) => kind === 'heading').map(([, text]) => text);

async function waitUntilSaved() {
  await page.waitForFunction(() => document.querySelector('[data-save-status]')?.getAttribute('data-save-status') === 'saved');
}

async function waitForBlocks(predicate, what) {
  for (let waited = 0; waited < 15000; waited += 100) {
    if (predicate(await blocks(page))) return blocks(page);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the editor never showed ${what}: ${JSON.stringify(await blocks(page))}`);
}

async function storedPairs(scriptId) {
  const script = await engineCall(server, 'scripts.load', { id: scriptId });
  return JSON.parse(script.content).root.children.map((block) => {
    const text = (block.children ?? []).map((run) => run.text ?? '').join('');
    return block.type === 'outline' ? [`#${block.outlineLevel}`, text] : [block.scriptType ?? block.type, text];
  });
}

async function toast(text) {
  await page.locator('[data-sonner-toast]').filter({ hasText: text }).first().waitFor({ timeout: 20_000 });
}

async function openGenerateDialog() {
  await page.getByTestId('ai-generate-button').click();
  return page.getByRole('dialog', { name: 'Generate Scenes with AI' });
}

async function openRegenerateDialog(sceneNumber) {
  const row = page.locator('.scene-item[data-scene-number]').nth(sceneNumber - 1);
  await row.hover();
  await row.getByTestId('ai-regenerate-button').click();
  return page.getByRole('dialog', { name: 'Regenerate Scene' });
}

before(async () => {
  if (unavailable) return;
  browser = await launchChromium();
  cloud = await startCloud();
  server = await startServe({ env: { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  const { userId } = await engineCall(server, 'identity.anonymousUserId');
  const projectId = 'project-ai-tests';
  await engineCall(server, 'projects.save', { fields: { id: projectId, name: 'AI tests', isPrivate: true, userId } });
  scriptA = 'script-ai-a';
  scriptB = 'script-ai-b';
  await engineCall(server, 'scripts.save', { fields: { id: scriptA, title: 'Rooftops', projectId } });
  await engineCall(server, 'scripts.save', { fields: { id: scriptB, title: 'Harbour', projectId } });
  await engineCall(server, 'scripts.saveContent', { scriptId: scriptA, content: documentOf(SCRIPT_A) });
  await engineCall(server, 'scripts.saveContent', { scriptId: scriptB, content: documentOf(SCRIPT_B) });
  await engineCall(server, 'userPreferences.save', {
    fields: { id: `prefs-${userId}`, userId, activeScriptId: scriptA, openProjectIds: [projectId] },
  });
  page = await browser.newPage({ viewport: { width: 1200, height: 860 }, reducedMotion: 'reduce' });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
  await page.waitForSelector(`.script-workspace[data-script-id="${scriptA}"] ${CONTENT} p`);
});

after(async () => {
  await page?.close();
  await browser?.close();
  await server?.close();
  await cloud?.stop();
});

test('a guest is asked to sign in, and nothing is sent', { skip: unavailable }, async () => {
  await page.getByTestId('ai-generate-button').click();
  await toast('AI features require authorization');
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('tab', { name: 'Register' }).click();
  assert.equal(proxyCalls(), 0);
  assert.equal((await engineCall(server, 'ai.generateScenes', { scriptId: scriptA, count: 1 })).reason, 'notAuthenticated');
  assert.equal(proxyCalls(), 0);

  await dialog.getByLabel('Name (optional)').fill('Nora Ephron');
  await dialog.getByLabel('Email').fill(`ai-${process.pid}@example.com`);
  await dialog.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await dialog.getByLabel('Confirm Password').fill(PASSWORD);
  await dialog.getByRole('button', { name: 'Create Account' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForSelector(`.script-workspace[data-script-id="${scriptA}"] ${CONTENT} p`);
});

test('three new scenes at the end, in the scene list after the save, gone with one Ctrl+Z', { skip: unavailable }, async () => {
  const before = await blocks(page);
  const dialog = await openGenerateDialog();
  assert.equal(await dialog.getByTestId('ai-scene-count').textContent(), '3');
  await dialog.getByLabel(/Additional Instructions/).fill('Keep it tense.');
  await page.keyboard.press('Enter');
  await toast('Generated 3 scenes');
  const after = await waitForBlocks((now) => headings(now).length === headings(before).length + 3, 'three new headings');
  assert.deepEqual(after.slice(0, before.length), before);
  assert.equal(after[before.length][0], 'heading');
  await waitUntilSaved();
  await page.locator('.scene-item[data-scene-number]').nth(5).waitFor();
  assert.equal(await page.locator('.scene-item[data-scene-number]').count(), 6);

  await page.locator(CONTENT).getByText('Where were you?').click();
  await page.keyboard.press('Control+z');
  assert.deepEqual(await waitForBlocks((now) => now.length === before.length, 'the script as it was'), before);
});

test('a new version of scene 2 replaces it in place and the old one waits in the history', { skip: unavailable }, async () => {
  await waitUntilSaved();
  const before = await blocks(page);
  const dialog = await openRegenerateDialog(2);
  await dialog.getByText('EXT. ROOFTOP - DAY').waitFor();
  await dialog.getByLabel(/Additional Instructions/).fill('More wind.');
  await page.keyboard.press('Enter');
  await toast('Scene regenerated');
  const after = await waitForBlocks((now) => !now.some(([kind]) => kind === '#3'), 'scene 2 replaced');
  assert.deepEqual(after.slice(0, 3), before.slice(0, 3));
  assert.deepEqual(after[3], ['heading', 'EXT. ROOFTOP - DAY']);
  assert.ok(!after.some(([, text]) => text === 'She steps closer.'));
  assert.deepEqual(after.slice(-2), before.slice(-2));

  await page.getByTestId('history-button').click();
  const row = page.getByTestId('version-row').filter({ hasText: 'Before AI: EXT. ROOFTOP - DAY' });
  await row.waitFor();
  await row.getByRole('button', { name: 'Version actions' }).click();
  await page.getByRole('menuitem', { name: 'Restore' }).click();
  await page.getByRole('dialog', { name: 'Restore Version' }).getByRole('button', { name: 'Restore' }).click();
  assert.deepEqual(await waitForBlocks((now) => now.some(([kind]) => kind === '#3'), 'the old scene back'), before);
  await page.keyboard.press('Escape');
});

test('a slow answer: the writer types on, and the scene lands at the end', { skip: unavailable }, async () => {
  await waitUntilSaved();
  const dialog = await openGenerateDialog();
  await dialog.getByRole('slider').fill('1');
  await dialog.getByLabel(/Additional Instructions/).fill('SCRIPTED MODEL: wait 3000');
  await page.keyboard.press('Enter');
  await page.getByTestId('ai-generating').waitFor();
  assert.ok(await page.getByTestId('ai-generate-button').isDisabled());
  await page.locator(CONTENT).getByText('The last train leaves.').click();
  await page.keyboard.press('End');
  await page.keyboard.type(' Nobody waves.');
  await toast('Generated 1 scene');
  const after = await waitForBlocks((now) => headings(now).length === 4, 'the new scene');
  const typed = after.findIndex(([, text]) => text === 'The last train leaves. Nobody waves.');
  assert.ok(typed >= 0, 'the typing stays');
  assert.equal(after[typed + 1][0], 'heading', 'the scene comes after the text typed meanwhile');
  await page.getByTestId('ai-generating').waitFor({ state: 'detached' });
});

test('a failing model: its text in the toast, nothing inserted', { skip: unavailable }, async () => {
  await waitUntilSaved();
  const before = await blocks(page);
  const dialog = await openGenerateDialog();
  await dialog.getByLabel(/Additional Instructions/).fill('SCRIPTED MODEL: fail Provider quota exhausted');
  await page.keyboard.press('Enter');
  await toast('Scene generation failed: Provider quota exhausted');
  assert.deepEqual(await blocks(page), before);
});

test('an answer for a script the writer has left goes into that script', { skip: unavailable }, async () => {
  await waitUntilSaved();
  // From the scene's context menu this time.
  await page.locator('.scene-item[data-scene-number]').first().click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Regenerate with AI' }).click();
  const dialog = page.getByRole('dialog', { name: 'Regenerate Scene' });
  await dialog.getByLabel(/Additional Instructions/).fill('SCRIPTED MODEL: wait 2500');
  await page.keyboard.press('Enter');
  await page.getByTestId('ai-regenerating').waitFor();
  await page.locator(`.tree-node[data-script-id="${scriptB}"] .tree-node__row--script .tree-node__label`).first().click();
  await page.waitForSelector(`.script-workspace[data-script-id="${scriptB}"] ${CONTENT} p`);
  await toast('Scene regenerated');
  for (let waited = 0; waited < 10000; waited += 200) {
    if (!(await storedPairs(scriptA)).some(([, text]) => text === 'Where were you?')) break;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  const storedA = await storedPairs(scriptA);
  assert.deepEqual(storedA[0], ['heading', 'INT. KITCHEN - NIGHT']);
  assert.ok(!storedA.some(([, text]) => text === 'Where were you?'), 'scene 1 of the script that asked is replaced');
  assert.deepEqual(await blocks(page), SCRIPT_B);
  assert.deepEqual(await storedPairs(scriptB), SCRIPT_B);
  const versions = await engineCall(server, 'versions.list', { scriptId: scriptA });
  assert.ok(versions.some((version) => version.title === 'Before AI: INT. KITCHEN - NIGHT'));
});

test('switched off: no AI control, and the engine sends nothing', { skip: unavailable }, async () => {
  await page.getByTestId('ai-generate-button').waitFor();
  const calls = proxyCalls();
  await page.getByRole('button', { name: 'Settings' }).first().click();
  await page.getByTestId('switch-aiAssistant').click();
  await page.locator(`.tree-node[data-script-id="${scriptB}"] .tree-node__row--script .tree-node__label`).first().click();
  await page.waitForSelector(`.script-workspace[data-script-id="${scriptB}"] ${CONTENT} p`);
  assert.equal(await page.getByTestId('ai-generate-button').count(), 0);
  assert.equal(await page.getByTestId('ai-regenerate-button').count(), 0);
  const refused = await engineCall(server, 'ai.generateScenes', { scriptId: scriptB, count: 2 });
  assert.equal(refused.reason, 'disabled');
  assert.equal(proxyCalls(), calls);
});
