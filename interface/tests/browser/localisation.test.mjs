// Languages, appearance, the Editor settings and the feedback form in Chromium against `varlune-cli serve`: every
// language's workspace, Settings view and Feedback dialog at 1200 and 700 px (screenshots kept for review, and no
// text cut off or pushing the page wider), the dark appearance and the language on the first frame after a restart
// of serve, "Reset to Defaults" locking an unlocked toolbar again, and a feedback round trip to the stand-in.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const skip = existsSync(SERVE) ? false : `the localisation tests need varlune-cli serve (${SERVE} is not built)`;
const SHOTS = process.env.VARLUNE_SCREENSHOT_DIR ?? path.join(tmpdir(), 'varlune-screenshots');
const LANGUAGES = ['en', 'ru', 'es', 'fr', 'zh', 'tr', 'de', 'pt'];
// Feedback is configured (to an address nothing listens on) so that the form, not the notice, is on the pictures.
const FORM_ENV = { VARLUNE_FEEDBACK_ENDPOINT: 'http://127.0.0.1:9/feedback', VARLUNE_FEEDBACK_FORM_ID: 'screens' };

let browser;
before(async () => {
  if (!skip) browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

async function openWorkspace(server, width) {
  const page = await browser.newPage({ viewport: { width, height: 820 }, reducedMotion: 'reduce' });
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/#token=${server.token}`);
  await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
  return page;
}

/** Texts cut off by their box, and whether anything pushes the page wider than the window. */
async function layoutFaults(page, scope) {
  return page.evaluate((selector) => {
    const faults = [];
    if (document.documentElement.scrollWidth > window.innerWidth + 1) faults.push(`page ${document.documentElement.scrollWidth}px wide`);
    const root = document.querySelector(selector) ?? document.body;
    for (const element of root.querySelectorAll('button, label, legend, h1, h2, h3, p, [role="tab"], option, span')) {
      if (element.closest('.visually-hidden, .feedback__trap') || element.getClientRects().length === 0) continue;
      const style = getComputedStyle(element);
      const clips = style.overflowX === 'hidden' || style.overflow === 'hidden' || style.textOverflow === 'ellipsis';
      if (clips && element.scrollWidth > element.clientWidth + 1) faults.push(`"${element.textContent.trim()}" is cut off`);
      const box = element.getBoundingClientRect();
      if (box.right > window.innerWidth + 1) faults.push(`"${element.textContent.trim().slice(0, 40)}" runs out of the window`);
    }
    return faults;
  }, scope);
}

async function chooseFromUserMenu(page, submenu, item) {
  await page.getByTestId('user-button').click();
  await page.getByRole('menuitem', { name: submenu }).click();
  await page.getByRole('menuitemradio', { name: item }).click();
  await page.keyboard.press('Escape');
}

test('every language: the workspace, Settings and Feedback, at 1200 and 700 px', { skip, timeout: 900_000 }, async () => {
  mkdirSync(SHOTS, { recursive: true });
  const server = await startServe({ env: FORM_ENV });
  try {
    const faults = [];
    for (const width of [1200, 700]) {
      for (const language of LANGUAGES) {
        await engineCall(server, 'kv.set', { key: 'varlune_lang', value: language });
        const page = await openWorkspace(server, width);
        assert.equal(await page.evaluate(() => document.documentElement.lang), language);
        await page.screenshot({ path: path.join(SHOTS, `${language}-${width}-workspace.png`) });

        if (width < 768) await page.getByTestId('open-main-drawer').click();
        await page.getByTestId('quick-access-settings').click();
        await page.waitForSelector('[data-testid="editor-settings"]');
        await page.screenshot({ path: path.join(SHOTS, `${language}-${width}-settings.png`), fullPage: true });
        faults.push(...(await layoutFaults(page, '[data-testid="settings-view"]')).map((fault) => `${language} ${width} settings: ${fault}`));

        if (width < 768) await page.getByTestId('open-main-drawer').click();
        await page.getByTestId('footer-feedback').click();
        await page.waitForSelector('[data-testid="feedback-form"]');
        await page.getByTestId('feedback-type-rating').click();
        await page.screenshot({ path: path.join(SHOTS, `${language}-${width}-feedback.png`) });
        faults.push(...(await layoutFaults(page, '.dialog')).map((fault) => `${language} ${width} feedback: ${fault}`));
        await page.close();
      }
    }
    assert.deepEqual(faults, []);
  } finally {
    await server.close();
  }
});

test('a language chosen in the user menu changes every text at once and is kept', { skip }, async () => {
  const server = await startServe();
  try {
    const page = await openWorkspace(server, 1200);
    await page.getByTestId('quick-access-settings').click();
    await page.getByRole('heading', { name: 'Editor Settings' }).waitFor();
    await page.getByTestId('user-button').click();
    await page.getByRole('menuitem', { name: 'Language' }).click();
    await page.getByRole('menuitemradio', { name: 'Français' }).waitFor();
    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, 'language-menu.png') });
    await page.getByRole('menuitemradio', { name: 'Français' }).click();
    await page.getByRole('heading', { name: 'Réglages de l’éditeur' }).waitFor();
    assert.equal(await page.getByRole('heading', { name: 'Editor Settings' }).count(), 0);
    assert.equal(await page.title().then((title) => title.includes('Réglages')), true, 'the page title follows');
    assert.equal(await engineCall(server, 'kv.get', { key: 'varlune_lang' }), 'fr');
    await page.close();
  } finally {
    await server.close();
  }
});

test('dark and German survive a restart of serve, on the very first frame', { skip }, async () => {
  const dataDir = mkdtempSync(path.join(tmpdir(), 'varlune-theme-'));
  let server = await startServe({ dataDir });
  try {
    const page = await openWorkspace(server, 1200);
    await chooseFromUserMenu(page, 'Theme', 'Dark');
    await chooseFromUserMenu(page, 'Language', 'Deutsch');
    assert.equal(await engineCall(server, 'kv.get', { key: 'theme' }), 'dark');
    // The choice is written by a bridge call of its own: wait until the engine holds it before stopping serve.
    for (let tries = 0; tries < 50 && (await engineCall(server, 'kv.get', { key: 'varlune_lang' })) !== 'de'; tries++) {
      await page.waitForTimeout(100);
    }
    assert.equal(await engineCall(server, 'kv.get', { key: 'varlune_lang' }), 'de');
    await page.close();
    await server.close();

    // A new port is a new origin: nothing the browser kept for the old one helps.
    server = await startServe({ dataDir });
    const fresh = await browser.newPage({ viewport: { width: 1200, height: 820 } });
    // The interface's code never runs: what shows is what the page itself carries before any script of ours loads.
    await fresh.route(/\/assets\/.*\.js$/, (route) => route.abort());
    await fresh.goto(`${server.url}/#token=${server.token}`, { waitUntil: 'domcontentloaded' });
    const first = await fresh.evaluate(() => ({
      theme: document.documentElement.dataset.theme,
      lang: document.documentElement.lang,
      background: getComputedStyle(document.body).backgroundColor,
    }));
    assert.equal(first.theme, 'dark');
    assert.equal(first.lang, 'de');
    const [r, g, b] = first.background.match(/\d+/g).map(Number);
    assert.ok(r + g + b < 120, `the first frame's background is dark, not ${first.background}`);
    await fresh.unroute(/\/assets\/.*\.js$/);
    await fresh.reload();
    await fresh.getByTestId('footer-help').waitFor();
    assert.equal(await fresh.getByTestId('footer-help').getAttribute('aria-label'), 'Hilfe');
    await fresh.close();
  } finally {
    await server.close();
    rmSync(dataDir, { recursive: true, force: true });
  }
});

test('"Reset to Defaults" locks an unlocked toolbar again', { skip }, async () => {
  const server = await startServe();
  try {
    const page = await openWorkspace(server, 1200);
    await page.getByTestId('layout-menu').click();
    await page.getByRole('menuitemcheckbox', { name: 'Lock Toolbars' }).click();
    await page.keyboard.press('Escape');
    await page.getByTestId('quick-access-settings').click();
    const lock = page.getByTestId('switch-lockScriptToolbar');
    assert.equal(await lock.getAttribute('aria-checked'), 'false', 'the layout menu and the switch are one setting');
    await page.getByRole('button', { name: 'Reset to Defaults' }).click();
    assert.equal(await lock.getAttribute('aria-checked'), 'true');
    const { userId } = await engineCall(server, 'identity.anonymousUserId');
    for (let waited = 0; ; waited += 100) {
      const record = await engineCall(server, 'userPreferences.load', { userId });
      if (record?.lockScriptToolbar === true) break;
      assert.ok(waited < 5000, `the lock was not stored: ${JSON.stringify(record)}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await page.close();
  } finally {
    await server.close();
  }
});

const cloudSkip = skip || cloudUnavailable();

test('feedback in German: a short bug report is refused, a 3-star rating reaches the form service', { skip: cloudSkip }, async () => {
  const feedbackDir = mkdtempSync(path.join(tmpdir(), 'varlune-feedback-'));
  const cloud = await startCloud({ feedbackDir });
  const server = await startServe({
    env: { VARLUNE_FEEDBACK_ENDPOINT: `${cloud.url}/feedback`, VARLUNE_FEEDBACK_FORM_ID: 'varlune-tests' },
  });
  try {
    await engineCall(server, 'kv.set', { key: 'varlune_lang', value: 'de' });
    const page = await openWorkspace(server, 1200);
    await page.getByTestId('footer-feedback').click();
    await page.getByTestId('feedback-type-bug').click();
    await page.getByTestId('feedback-message').fill('  123456789  ');
    await page.getByTestId('feedback-submit').click();
    assert.equal(await page.getByTestId('feedback-message-error').textContent(), 'Bitte gib mindestens 10 Zeichen ein');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(readdirSync(feedbackDir), [], 'nothing was sent');

    await page.getByTestId('feedback-type-rating').click();
    await page.getByTestId('feedback-star-3').click();
    await page.getByTestId('feedback-submit').click();
    await page.getByTestId('feedback-thanks').waitFor();
    const [stored] = readdirSync(feedbackDir).filter((name) => name.endsWith('.json'));
    const submission = JSON.parse(readFileSync(path.join(feedbackDir, stored), 'utf8'));
    assert.equal(submission.formId, 'varlune-tests');
    assert.equal(submission.contentType, 'application/json');
    assert.deepEqual(Object.keys(submission.body), [
      '_gotcha', 'feedbackType', 'message', 'email', 'appVersion', 'source', 'os', 'userAgent', 'locale', 'submittedAt', 'rating',
    ]);
    assert.equal(submission.body.rating, '3/5');
    assert.equal(submission.body.feedbackType, 'Rating');
    assert.equal(submission.body.locale, 'de');
    assert.equal(submission.body.email, 'not provided');
    assert.equal(submission.body.source, 'web');

    // "Send another" brings back an empty form; closing and opening again does too.
    await page.getByRole('button', { name: 'Weiteres senden' }).click();
    assert.equal(await page.getByTestId('feedback-message').inputValue(), '');
    await page.close();
  } finally {
    await server.close();
    await cloud.stop();
    rmSync(feedbackDir, { recursive: true, force: true });
  }
});

test('the offline worker: the page opens from its cache when serve is gone and never answers for the engine', { skip }, async () => {
  const server = await startServe();
  const context = await browser.newContext({ viewport: { width: 1200, height: 820 } });
  let stopped = false;
  try {
    const page = await context.newPage();
    await page.goto(`${server.url}/#token=${server.token}`);
    await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    // Once the worker controls the page, a reload goes through it and leaves the page in its cache.
    await page.reload();
    await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    const cached = await page.evaluate(async () => (await (await caches.open('varlune-v2')).keys()).map((request) => request.url));
    assert.ok(cached.some((url) => new URL(url).pathname === '/'), `the page is cached: ${cached.join(', ')}`);
    assert.ok(cached.some((url) => new URL(url).pathname.startsWith('/assets/')), 'the code is cached');
    assert.deepEqual(cached.filter((url) => url.includes('/bridge/') || url.includes('token')), [], 'nothing of the engine is cached');

    await server.close();
    stopped = true;
    await page.reload();
    await page.getByTestId('engine-unreachable').waitFor({ timeout: 10_000 });
    assert.match(await page.getByTestId('engine-unreachable').textContent(), /The engine is unreachable/);
    const bridge = await page.evaluate(async (token) => {
      const outcomes = [];
      for (const attempt of [
        () => fetch('/bridge/call', { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: '{}' }),
        () => fetch(`/bridge/events?token=${token}`),
      ]) {
        outcomes.push(await attempt().then((response) => `answered ${response.status}`, () => 'failed'));
      }
      return outcomes;
    }, server.token);
    assert.deepEqual(bridge, ['failed', 'failed'], 'bridge calls and the event stream go to the network only');
  } finally {
    await context.close();
    if (!stopped) await server.close();
  }
});
