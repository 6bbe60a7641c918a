// The sync screens in Chromium against `varlune-cli serve` and the cloud stand-in (real PostgreSQL), reached through
// a loopback relay the test can cut: the guest's indicator opens the sign-in dialog; signed in, the indicator reaches
// "Synced" and the user menu says so; an edit made while the network is cut stays pending and the "Sync Queue" panel
// lists it; with the network back, "Sync now" sends it and the panel empties.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import net from 'node:net';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { CONTENT, clickIntoEditor } from './editorPage.mjs';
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
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('tab', { name: 'Register' }).click();
    await dialog.getByLabel('Name (optional)').fill('Grace Hopper');
    await dialog.getByLabel('Email').fill(`sync-${process.pid}@example.com`);
    await dialog.getByLabel('Password', { exact: true }).fill('compiler');
    await dialog.getByLabel('Confirm Password').fill('compiler');
    await dialog.getByRole('button', { name: 'Create Account' }).click();
    await dialog.waitFor({ state: 'detached' });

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
