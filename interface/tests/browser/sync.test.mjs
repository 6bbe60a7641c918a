// The sync screens in Chromium against `varlune-cli serve` and the cloud stand-in (real PostgreSQL), reached through
// a loopback relay the test can cut: the guest's indicator opens the sign-in dialog; signed in, the indicator reaches
// "Synced" and the user menu says so; an edit made while the network is cut stays pending and the "Sync Queue" panel
// lists it; with the network back, "Sync now" sends it and the panel empties. Then two devices of one writer: an
// edit on the other device wins over the open script's older edit, the writer is told, the editor shows the winning
// text at once (so its next save cannot write the old text back) and the writer's text is in the history. Last, a
// change the server refuses for good is told once, not at every retry, and waits in the panel as failed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import net from 'node:net';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { CONTENT, clickIntoEditor, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const noCloud = (existsSync(SERVE) ? false : `the sync tests need varlune-cli serve (${SERVE} is not built)`) || cloudUnavailable();

/** A TCP relay to the backend on a free loopback port; `cut()` drops every connection and refuses new ones. */
async function startRelay(targetUrl) {
  const target = new URL(targetUrl);
  const sockets = new Set();
  let cut = false;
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
    client.pipe(upstream);
    upstream.pipe(client);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    cut() {
      cut = true;
      for (const socket of sockets) socket.destroy();
    },
    restore() {
      cut = false;
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

let browser;
before(async () => {
  if (!noCloud) browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

/** Fills and sends the register tab of the open sign-in dialog. */
async function register(page, email) {
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('tab', { name: 'Register' }).click();
  await dialog.getByLabel('Name (optional)').fill('Grace Hopper');
  await dialog.getByLabel('Email').fill(email);
  await dialog.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await dialog.getByLabel('Confirm Password').fill(PASSWORD);
  await dialog.getByRole('button', { name: 'Create Account' }).click();
  await dialog.waitFor({ state: 'detached' });
}

/** Asks the device behind `server` to push until its queue is empty. */
async function drain(server) {
  for (let attempt = 0; attempt < 120; attempt += 1) {
    const status = await engineCall(server, 'sync.status');
    if (status.pending === 0 && !status.syncInProgress && !status.fullSyncInProgress) return status;
    await engineCall(server, 'sync.run');
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  throw new Error('the queue did not drain');
}

/** Runs `signIn` on the device behind `server` and waits for the full sync that follows it to complete. */
async function signInAndPull(server, signIn) {
  const before = (await engineCall(server, 'sync.status')).lastSyncAt;
  const answer = await signIn();
  for (let attempt = 0; attempt < 120; attempt += 1) {
    const status = await engineCall(server, 'sync.status');
    if (status.lastSyncAt !== null && status.lastSyncAt !== before && !status.fullSyncInProgress) return answer;
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
  throw new Error('the full sync after the sign-in did not complete');
}

const PASSWORD = 'compiler';

const indicatorIn = (page, state) => page.locator(`[data-testid="sync-indicator"][data-state="${state}"]`);

test('the sync indicator and the queue panel against the cloud stand-in', { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const relay = await startRelay(cloud.url);
  const server = await startServe({ env: { VARLUNE_SUPABASE_URL: relay.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' });
    page.on('pageerror', (error) => console.error('[page error]', error.message));
    await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
    await page.waitForSelector(`[data-testid="script-view"] ${CONTENT}`);

    // The guest: "Offline", and a click opens the sign-in dialog.
    const indicator = page.getByTestId('sync-indicator');
    await indicatorIn(page, 'offline').waitFor();
    assert.equal(await indicator.getAttribute('aria-label'), 'Offline');
    await indicator.click();
    await register(page, `sync-${process.pid}@example.com`);

    // Signed in: the first sync sends the writer's local work and ends "Synced"; the user menu repeats it.
    await indicatorIn(page, 'synced').waitFor({ timeout: 30_000 });
    assert.equal(await indicator.getAttribute('aria-label'), 'Synced');
    await page.getByTestId('user-button').click();
    assert.equal(await page.getByTestId('user-menu-sync').innerText(), 'Synced');
    await page.keyboard.press('Escape');

    // The network goes: an edit waits in the queue, and the panel lists it with its operation and record id.
    relay.cut();
    await clickIntoEditor(page);
    await page.keyboard.press('End');
    await page.keyboard.type(' The relay is down.');
    await indicatorIn(page, 'pending').or(indicatorIn(page, 'disconnected')).first().waitFor({ timeout: 15_000 });
    if ((await indicator.getAttribute('data-state')) === 'pending') {
      assert.match(await indicator.getAttribute('aria-label'), /^\d+ pending$/);
    }
    await indicator.click();
    const panel = page.getByRole('dialog', { name: 'Sync Queue' });
    const scriptItem = panel.getByTestId('sync-queue-item').filter({ hasText: 'scripts' }).first();
    await scriptItem.waitFor({ timeout: 10_000 });
    const itemText = await scriptItem.innerText();
    assert.match(itemText, /update/i);
    assert.match(itemText, /ID: script-/);
    // The operation's colour comes from the theme (update is the info colour), not from the text's colour.
    const colours = await scriptItem.locator('.sync-item__operation').evaluate((element) => ({
      operation: getComputedStyle(element).color,
      text: getComputedStyle(element.closest('.sync-item')).color,
    }));
    assert.notEqual(colours.operation, colours.text);

    // The network comes back: "Sync now" sends the edit; the panel empties and the indicator says "Synced".
    relay.restore();
    await panel.getByRole('button', { name: 'Sync now' }).click();
    await panel.getByText("Everything's in sync").waitFor({ timeout: 60_000 });
    await page.keyboard.press('Escape');
    await indicatorIn(page, 'synced').waitFor({ timeout: 30_000 });
    await page.close();
  } finally {
    await server.close();
    await relay.close();
    await cloud.stop();
  }
});

test("an edit on another device that wins reloads the open script and keeps the writer's text", { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const relay = await startRelay(cloud.url);
  const desktop = await startServe({ env: { VARLUNE_SUPABASE_URL: relay.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  const laptop = await startServe({ env: { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  const email = `conflict-${process.pid}@example.com`;
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' });
    page.on('pageerror', (error) => console.error('[page error]', error.message));
    await page.goto(`${desktop.url}/?test-hooks#token=${desktop.token}`);
    await page.waitForSelector(`[data-testid="script-view"] ${CONTENT}`);
    await page.getByTestId('sync-indicator').click();
    await register(page, email);
    await indicatorIn(page, 'synced').waitFor({ timeout: 30_000 });

    // The laptop signs in to the same account and pulls the script open on the desktop.
    await engineCall(laptop, 'auth.initialize');
    const signedIn = await signInAndPull(laptop, () => engineCall(laptop, 'auth.signIn', { email, password: PASSWORD }));
    assert.equal(signedIn.success, true, JSON.stringify(signedIn));
    const { activeScriptId: scriptId } = await engineCall(desktop, 'userPreferences.load', { userId: signedIn.user.id });
    const onLaptop = await engineCall(laptop, 'scripts.load', { id: scriptId });
    assert.ok(onLaptop?.content.includes("WRITER'S BRAIN"), 'the laptop pulled the open script');

    // The desktop edits offline; the laptop edits later and gets its text up first: the laptop's is the newer.
    relay.cut();
    await clickIntoEditor(page);
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Typed on the desktop.');
    await indicatorIn(page, 'pending').or(indicatorIn(page, 'disconnected')).first().waitFor({ timeout: 15_000 });
    await page.locator('[data-save-status="saved"]').waitFor({ timeout: 15_000 });
    const laptopText = onLaptop.content.replace("WRITER'S BRAIN", 'LAPTOP ATTIC');
    await engineCall(laptop, 'scripts.saveContent', { scriptId, content: laptopText });
    await drain(laptop);

    // Back online, the desktop's push loses: the writer is told, and the editor shows the laptop's text.
    relay.restore();
    await engineCall(desktop, 'sync.run');
    const notice = page.locator('[data-sonner-toast]').filter({ hasText: 'Edited on another device' });
    await notice.waitFor({ timeout: 60_000 });
    await page.locator(CONTENT).getByText('LAPTOP ATTIC').waitFor({ timeout: 15_000 });
    assert.doesNotMatch(await page.locator(CONTENT).innerText(), /Typed on the desktop/);

    // The writer's text is one click away, in the history.
    await notice.getByRole('button', { name: 'Show history' }).click();
    await page.getByText('Conflict copy').first().waitFor({ timeout: 10_000 });

    // The editor builds on the winning text now: the next edit is stored and reaches the laptop.
    await clickIntoEditor(page);
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Agreed on both.');
    const stored = async () => (await engineCall(desktop, 'scripts.load', { id: scriptId })).content;
    for (let attempt = 0; attempt < 60 && !(await stored()).includes('Agreed on both.'); attempt += 1) {
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    assert.match(await stored(), /LAPTOP ATTIC[\s\S]*Agreed on both\./, 'the edit after the reload is stored');
    await drain(desktop);
    await signInAndPull(laptop, async () => {
      await engineCall(laptop, 'auth.signOut');
      return engineCall(laptop, 'auth.signIn', { email, password: PASSWORD });
    });
    const merged = (await engineCall(laptop, 'scripts.load', { id: scriptId })).content;
    assert.match(merged, /LAPTOP ATTIC/);
    assert.match(merged, /Agreed on both\./);
    await page.close();
  } finally {
    await desktop.close();
    await laptop.close();
    await relay.close();
    await cloud.stop();
  }
});

test('a change the server refuses for good is told once and waits as failed', { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const server = await startServe({ env: { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' });
    page.on('pageerror', (error) => console.error('[page error]', error.message));
    await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
    await page.waitForSelector(`[data-testid="script-view"] ${CONTENT}`);
    await page.getByTestId('sync-indicator').click();
    await register(page, `refused-${process.pid}@example.com`);
    await indicatorIn(page, 'synced').waitFor({ timeout: 30_000 });

    // Every toast that appears is counted (a toast leaves after a few seconds, so counting those on screen would not do).
    await page.evaluate(() => {
      window.failureToasts = 0;
      new MutationObserver((records) => {
        for (const node of records.flatMap((record) => [...record.addedNodes])) {
          if (node instanceof HTMLElement && node.matches('[data-sonner-toast]') && node.textContent.includes('Sync failed')) {
            window.failureToasts += 1;
          }
        }
      }).observe(document.body, { childList: true, subtree: true });
    });

    // The server will never store a project of that name; the writer renames the project to it.
    execFileSync('psql', [cloud.adminDsn, '-X', '-q', '-v', 'ON_ERROR_STOP=1', '-c',
      "ALTER TABLE public.projects ADD CONSTRAINT no_refused_names CHECK (name <> 'Refused by the server')"]);
    const { user } = await engineCall(server, 'auth.currentUser');
    const tree = await engineCall(server, 'projects.loadTree', { userId: user.id });
    const { id, isPrivate, userId } = tree.privateProjects[0];
    await engineCall(server, 'projects.save', { fields: { id, isPrivate, userId, name: 'Refused by the server' } });

    const failures = page.locator('[data-sonner-toast]').filter({ hasText: 'Sync failed: projects' });
    await failures.first().waitFor({ timeout: 30_000 });
    assert.match(await failures.first().innerText(), /no_refused_names/);
    await indicatorIn(page, 'failed').waitFor({ timeout: 10_000 });
    assert.equal(await page.getByTestId('sync-indicator').getAttribute('aria-label'), '1 failed');

    // More runs and readings of the status do not repeat it.
    for (let run = 0; run < 3; run += 1) {
      await engineCall(server, 'sync.run');
      await page.waitForTimeout(2500);
    }
    assert.equal(await page.evaluate(() => window.failureToasts), 1);
    await page.getByTestId('sync-indicator').click();
    const panel = page.getByRole('dialog', { name: 'Sync Queue' });
    await panel.getByTestId('sync-queue-item').filter({ hasText: 'projects' }).first().waitFor();
    await page.close();
  } finally {
    await server.close();
    await cloud.stop();
  }
});
