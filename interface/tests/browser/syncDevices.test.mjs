// Two devices of one writer (two `varlune-cli serve` engines) against the cloud stand-in, the desktop behind a relay
// the test can cut, no words lost whatever the order of their edits:
// - a rewrite pushed from the laptop while the desktop was offline on the older text is not overwritten by the
//   desktop's later fix: the server refuses it as a conflict, the desktop keeps its text as a version and shows the
//   laptop's, and the text a pull replaces is kept as a version too;
// - a note edited on both devices keeps both texts (the losing one as a marked copy of the note);
// - a delete that a SIGKILL follows at once still reaches the server: the note never comes back;
// - the open script follows the laptop's edit when the desktop's window gains focus (no restart, no sign-in);
// - a large first sync that takes longer than its time limit shows its progress and is never called unavailable.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { CONTENT, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const noCloud = (existsSync(SERVE) ? false : `the sync tests need varlune-cli serve (${SERVE} is not built)`) || cloudUnavailable();
const PASSWORD = 'compiler';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A TCP relay to the backend; `cut()` drops every connection and refuses new ones; `delayMs` holds each chunk. */
async function startRelay(targetUrl) {
  const target = new URL(targetUrl);
  const sockets = new Set();
  let cut = false;
  const relay = {
    delayMs: 0,
    cut() {
      cut = true;
      for (const socket of sockets) socket.destroy();
    },
    restore() {
      cut = false;
    },
  };
  const forward = (from, to) =>
    from.on('data', (chunk) => {
      if (relay.delayMs === 0) return to.write(chunk);
      from.pause();
      setTimeout(() => {
        to.write(chunk);
        from.resume();
      }, relay.delayMs);
    });
  const server = net.createServer((client) => {
    if (cut) return client.destroy();
    const upstream = net.connect(Number(target.port), target.hostname);
    const end = () => {
      client.destroy();
      upstream.destroy();
      sockets.delete(client);
      sockets.delete(upstream);
    };
    for (const socket of [client, upstream]) {
      sockets.add(socket);
      socket.on('error', end);
      socket.on('close', end);
    }
    forward(client, upstream);
    forward(upstream, client);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  relay.url = `http://127.0.0.1:${server.address().port}`;
  relay.close = () => new Promise((resolve) => server.close(resolve));
  return relay;
}

/** A stored script document of one action paragraph per line. */
function documentOf(...lines) {
  const paragraph = (text) => ({
    children: [{ detail: 0, format: 0, mode: 'normal', style: '', text, type: 'text', version: 1 }],
    direction: null, format: '', indent: 0, type: 'script-paragraph', version: 1, scriptType: 'action',
  });
  return JSON.stringify({ root: { children: lines.map(paragraph), direction: null, format: '', indent: 0, type: 'root', version: 1 } });
}

async function waitFor(what, check, attempts = 120) {
  for (let attempt = 0; attempt < attempts; attempt += 1) {
    const value = await check();
    if (value) return value;
    await sleep(500);
  }
  throw new Error(`${what} did not happen`);
}

/** Pushes until the device's queue is empty. */
async function drain(device) {
  return waitFor('the queue draining', async () => {
    const status = await engineCall(device, 'sync.status');
    if (status.pending === 0 && !status.syncInProgress && !status.fullSyncInProgress) return status;
    await engineCall(device, 'sync.run');
    return null;
  });
}

/** Runs `action` and waits for a full sync that completes after it (sign-in, or the pull on focus). */
async function andPull(device, action) {
  const before = (await engineCall(device, 'sync.status')).lastSyncAt;
  const answer = await action();
  await waitFor('the full sync', async () => {
    const status = await engineCall(device, 'sync.status');
    return status.lastSyncAt !== null && status.lastSyncAt !== before && !status.fullSyncInProgress;
  });
  return answer;
}

const signIn = (device, email) =>
  andPull(device, async () => {
    await engineCall(device, 'auth.initialize');
    const answer = await engineCall(device, 'auth.signIn', { email, password: PASSWORD });
    assert.equal(answer.success, true, JSON.stringify(answer));
    return answer;
  });

/** The pull a focused window asks for, waited for to its end (focus pulls are spaced out: wait until it starts). */
async function pullNow(device) {
  await andPull(device, () =>
    waitFor('a pull to start', async () => (await engineCall(device, 'sync.pull')).started, 30));
}

let browser;
before(async () => {
  if (!noCloud) browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

/**
 * The cloud, a desktop behind a relay (on a data folder that survives a kill) and a laptop, one account signed in on
 * both, a project with one script and one note that both devices hold.
 */
async function twoDevices(name) {
  const cloud = await startCloud();
  const relay = await startRelay(cloud.url);
  const env = (url) => ({ VARLUNE_SUPABASE_URL: url, VARLUNE_SUPABASE_KEY: cloud.apiKey, VARLUNE_SECRET_STORE: 'memory' });
  const desktopDir = mkdtempSync(path.join(tmpdir(), 'varlune-desktop-'));
  const world = {
    cloud,
    relay,
    email: `${name}-${process.pid}@example.com`,
    desktop: await startServe({ dataDir: desktopDir, env: env(relay.url) }),
    laptop: await startServe({ env: env(cloud.url) }),
    scriptId: `script-${name}`,
    noteId: `note-${name}`,
    async restartDesktop() {
      await world.desktop.kill();
      world.desktop = await startServe({ dataDir: desktopDir, env: env(relay.url) });
    },
    async close() {
      await world.desktop.close();
      await world.laptop.close();
      await relay.close();
      await cloud.stop();
      rmSync(desktopDir, { recursive: true, force: true });
    },
  };
  const { desktop, laptop } = world;
  await engineCall(desktop, 'auth.initialize');
  const signedUp = await andPull(desktop, () => engineCall(desktop, 'auth.signUp', { email: world.email, password: PASSWORD }));
  assert.equal(signedUp.success, true, JSON.stringify(signedUp));
  const { user } = await engineCall(desktop, 'auth.currentUser');
  world.userId = user.id;
  const projectId = `project-${name}`;
  await engineCall(desktop, 'projects.save', { fields: { id: projectId, name: 'Two devices', isPrivate: true, userId: user.id } });
  await engineCall(desktop, 'scripts.save', { fields: { id: world.scriptId, title: 'Shared', projectId } });
  world.firstDraft = documentOf('The first draft of the scene, on both devices.');
  await engineCall(desktop, 'scripts.saveContent', { scriptId: world.scriptId, content: world.firstDraft });
  const now = Date.now();
  await engineCall(desktop, 'notes.save', {
    fields: { id: world.noteId, scriptId: world.scriptId, content: 'Check the timeline.', color: 'yellow', inlineMarkId: `mark-${name}`,
      createdBy: user.id, createdByName: 'Grace', createdAt: now, updatedAt: now },
  });
  await drain(desktop);
  await signIn(laptop, world.email);
  assert.equal((await engineCall(laptop, 'scripts.load', { id: world.scriptId }))?.content, world.firstDraft);
  assert.ok(await engineCall(laptop, 'records.get', { collection: 'notes', id: world.noteId }), 'the laptop pulled the note');
  return world;
}

/** Every text of the script a device holds: its own and those of its versions. */
async function textsOf(device, scriptId) {
  const script = await engineCall(device, 'scripts.load', { id: scriptId });
  const versions = await engineCall(device, 'versions.list', { scriptId });
  const texts = [script?.content ?? ''];
  for (const summary of versions) {
    const version = await engineCall(device, 'records.get', { collection: 'script_versions', id: summary.id });
    texts.push(version.isCompressed ? '(compressed)' : version.content);
  }
  return texts;
}

test("a rewrite pushed while the other device was offline is never overwritten unseen", { skip: noCloud }, async () => {
  const world = await twoDevices('rewrite');
  const { desktop, laptop, relay, scriptId } = world;
  try {
    // The desktop goes offline on the first draft; the laptop rewrites it (same length, so no automatic version).
    relay.cut();
    const rewrite = documentOf('The rewritten scene: every word chosen again, on the laptop.');
    await engineCall(laptop, 'scripts.saveContent', { scriptId, content: rewrite });
    await drain(laptop);
    // A minute later in the writer's day, the desktop fixes one word of the older text and comes back.
    await sleep(50);
    const fix = documentOf('The first draft of the scene, on both desktops.');
    await engineCall(desktop, 'scripts.saveContent', { scriptId, content: fix });
    relay.restore();
    await drain(desktop);

    // The server kept the rewrite; the desktop shows it and holds its own fix as a version.
    await waitFor('the desktop taking the rewrite', async () =>
      (await engineCall(desktop, 'scripts.load', { id: scriptId })).content === rewrite);
    assert.ok((await textsOf(desktop, scriptId)).includes(fix), "the desktop's fix is kept as a version");
    await pullNow(laptop);
    assert.equal((await engineCall(laptop, 'scripts.load', { id: scriptId })).content, rewrite, 'the rewrite survived');

    // The laptop pulls the versions too: both texts are on both devices.
    assert.ok((await textsOf(laptop, scriptId)).includes(fix));

    // A pull that replaces the laptop's text keeps the text it replaces.
    const later = documentOf('A later pass from the desktop, built on the rewrite.');
    await engineCall(desktop, 'scripts.saveContent', { scriptId, content: later });
    await drain(desktop);
    await pullNow(laptop);
    const onLaptop = await textsOf(laptop, scriptId);
    assert.equal(onLaptop[0], later);
    assert.ok(onLaptop.includes(rewrite), 'the replaced text is a version on the laptop');
  } finally {
    await world.close();
  }
});

test('a note edited on both devices keeps both texts', { skip: noCloud }, async () => {
  const world = await twoDevices('note');
  const { desktop, laptop, relay, noteId, scriptId } = world;
  try {
    relay.cut();
    await engineCall(laptop, 'notes.updateContent', { id: noteId, content: 'Laptop: the timeline holds.' });
    await drain(laptop);
    await engineCall(desktop, 'notes.updateContent', { id: noteId, content: 'Desktop: move the flashback.' });
    relay.restore();
    await drain(desktop);
    await pullNow(laptop);
    for (const device of [desktop, laptop]) {
      const texts = (await engineCall(device, 'notes.load', { scriptId })).map((note) => note.content);
      assert.ok(texts.includes('Laptop: the timeline holds.'), `the laptop's text: ${JSON.stringify(texts)}`);
      assert.ok(texts.some((text) => text.endsWith('Desktop: move the flashback.') && text.startsWith('Conflict copy')),
        `the desktop's text, marked: ${JSON.stringify(texts)}`);
    }
  } finally {
    await world.close();
  }
});

test('a delete followed at once by SIGKILL reaches the server and the note never comes back', { skip: noCloud }, async () => {
  const world = await twoDevices('kill');
  const { laptop, noteId, email } = world;
  try {
    assert.equal(await engineCall(world.desktop, 'notes.delete', { id: noteId }), true);
    await world.restartDesktop(); // SIGKILL within a millisecond or two of the answer
    await signIn(world.desktop, email);
    await drain(world.desktop);
    await pullNow(world.desktop);
    assert.equal(await engineCall(world.desktop, 'records.get', { collection: 'notes', id: noteId }), null);
    await pullNow(laptop);
    assert.equal(await engineCall(laptop, 'records.get', { collection: 'notes', id: noteId }), null, 'the laptop lost it too');
  } finally {
    await world.close();
  }
});

test('the open script follows the other device when the window gains focus', { skip: noCloud }, async () => {
  const world = await twoDevices('focus');
  const { desktop, laptop, scriptId, userId } = world;
  try {
    const preferences = (await engineCall(desktop, 'userPreferences.load', { userId })) ?? {};
    const { syncStatus, localModifiedAt, remoteModifiedAt, ...fields } = preferences;
    await engineCall(desktop, 'userPreferences.save', { fields: { ...fields, id: `prefs-${userId}`, userId, activeScriptId: scriptId } });
    const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' });
    page.on('pageerror', (error) => console.error('[page error]', error.message));
    await page.goto(`${desktop.url}/?test-hooks#token=${desktop.token}`);
    await page.locator(CONTENT).getByText('The first draft of the scene').waitFor({ timeout: 30_000 });
    // The first full sync after the page opened has completed; the focus pulls are spaced out by a few seconds.
    await drain(desktop);
    await engineCall(laptop, 'scripts.saveContent', { scriptId, content: documentOf('Written on the laptop meanwhile.') });
    await drain(laptop);
    await sleep(5500);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await page.locator(CONTENT).getByText('Written on the laptop meanwhile.').waitFor({ timeout: 30_000 });
    await page.close();
  } finally {
    await world.close();
  }
});

test('a large first sync shows its progress and is not called unavailable', { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const relay = await startRelay(cloud.url);
  const device = await startServe({ env: { VARLUNE_SUPABASE_URL: relay.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  try {
    // A guest's work of many records, then a slow network: the first sync takes well over its 10 s limit.
    const { userId } = await engineCall(device, 'identity.anonymousUserId');
    await engineCall(device, 'projects.save', { fields: { id: 'project-large', name: 'Large', isPrivate: true, userId } });
    for (let i = 0; i < 600; i += 1) {
      await engineCall(device, 'scripts.save', { fields: { id: `script-large-${i}`, title: `Script ${i}`, projectId: 'project-large' } });
    }
    const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' });
    page.on('pageerror', (error) => console.error('[page error]', error.message));
    await page.goto(`${device.url}/?test-hooks#token=${device.token}`);
    await page.getByTestId('sync-indicator').waitFor();
    await page.evaluate(() => {
      window.syncToasts = [];
      new MutationObserver((records) => {
        for (const node of records.flatMap((record) => [...record.addedNodes])) {
          if (node instanceof HTMLElement && node.matches('[data-sonner-toast]')) window.syncToasts.push(node.textContent);
        }
      }).observe(document.body, { childList: true, subtree: true });
    });
    relay.delayMs = 1500;
    const started = Date.now();
    await engineCall(device, 'auth.initialize');
    const signedUp = await engineCall(device, 'auth.signUp', { email: `large-${process.pid}@example.com`, password: PASSWORD });
    assert.equal(signedUp.success, true, JSON.stringify(signedUp));
    const indicator = page.locator('[data-testid="sync-indicator"][data-state="syncing"]');
    await waitFor('the progress in the indicator', async () =>
      /^Syncing\.\.\. \d+\/\d+$/.test((await indicator.getAttribute('aria-label', { timeout: 1000 }).catch(() => '')) ?? ''));
    await page.locator('[data-testid="sync-indicator"][data-state="synced"]').waitFor({ timeout: 240_000 });
    const { SYNC_TIMEOUT_MS } = await engineCall(device, 'config.table');
    assert.ok(Date.now() - started > SYNC_TIMEOUT_MS, 'the first sync outlasted its time limit');
    const toasts = await page.evaluate(() => window.syncToasts);
    assert.ok(!toasts.some((text) => text.includes('Cloud sync unavailable')), JSON.stringify(toasts));
    const status = await engineCall(device, 'sync.status');
    assert.equal(status.pending, 0);
    await page.close();
  } finally {
    await device.close();
    await relay.close();
    await cloud.stop();
  }
});
