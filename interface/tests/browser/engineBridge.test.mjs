// The interface in Chromium against `varlune-cli serve`: the page receives the token, its bridge client reaches the
// engine over HTTP, the pages carry their security policy, and calls without the token or from another origin are
// refused.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { startInterfaceServer } from './interfaceServer.mjs';

let server;
let browser;
before(async () => {
  server = await startInterfaceServer();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const call = (body, headers) =>
  fetch(`${server.url}/bridge/call`, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body });

describe('the interface served by varlune-cli serve', () => {
  it('talks to the engine through the bridge with the token from the address', async (t) => {
    if (!server.engine) return t.skip('varlune-cli is not built: the interface is served without an engine');
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const response = await page.goto(`${server.url}/#token=${server.token}`);
    assert.match(response.headers()['content-security-policy'], /^default-src 'self'; script-src 'self'/);
    await page.waitForFunction(() => document.documentElement.dataset.engineVersion !== undefined);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.engineVersion), '1.0.9');
    assert.equal(await page.evaluate(() => document.documentElement.dataset.engine), 'http');
    assert.equal(new URL(page.url()).hash, '', 'the token is taken out of the address bar');
    // A reload keeps the bridge: the token stays with the tab.
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.engineVersion === '1.0.9');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('serves the routes, the manifest and the icons', async (t) => {
    if (!server.engine) return t.skip('varlune-cli is not built');
    const callback = await fetch(`${server.url}/auth/callback/`);
    assert.equal(callback.headers.get('content-type'), 'text/html');
    const notFound = await fetch(`${server.url}/404`);
    const text = await notFound.text();
    assert.match(text, /<h1>404<\/h1>/);
    assert.match(text, /This page could not be found\./);
    const nonce = /<style nonce="([0-9a-f]+)">/.exec(text)?.[1];
    assert.ok(nonce, 'the style element carries a fresh nonce');
    assert.ok(notFound.headers.get('content-security-policy').includes(`'nonce-${nonce}'`));
    const manifest = await (await fetch(`${server.url}/manifest.webmanifest`)).json();
    assert.equal(manifest.name, 'Varlune');
    assert.deepEqual(
      manifest.icons.map((icon) => icon.sizes),
      ['72x72', '96x96', '128x128', '144x144', '152x152', '192x192', '384x384', '512x512'],
    );
    for (const icon of manifest.icons) {
      const answer = await fetch(`${server.url}${icon.src}`);
      assert.equal(answer.headers.get('content-type'), 'image/png', icon.src);
    }
  });

  it('refuses calls without the token or from another origin', async (t) => {
    if (!server.engine) return t.skip('varlune-cli is not built');
    const body = JSON.stringify({ id: 1, method: 'engine.version' });
    assert.equal((await call(body, {})).status, 401);
    assert.equal((await call(body, { Authorization: 'Bearer 00' })).status, 401);
    assert.equal((await call(body, { Authorization: `Bearer ${server.token}`, Origin: 'https://evil.example' })).status, 403);
    const answered = await call(body, { Authorization: `Bearer ${server.token}`, Origin: server.url });
    assert.equal((await answered.json()).result.version, '1.0.9');

    // A page of another origin in the same browser cannot call the engine, token or not.
    const page = await browser.newPage();
    await page.route('http://foreign.test/', (route) => route.fulfill({ contentType: 'text/html', body: '<p>x</p>' }));
    await page.goto('http://foreign.test/');
    const status = await page.evaluate(
      async ([url, token]) => {
        try {
          const answer = await fetch(`${url}/bridge/call`, {
            method: 'POST',
            headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
            body: '{"id":1,"method":"engine.version"}',
          });
          return answer.status;
        } catch {
          return 'blocked';
        }
      },
      [server.url, server.token],
    );
    assert.ok(status === 'blocked' || status === 403, `a foreign page's call is refused (${status})`);
    await page.close();
  });
});
