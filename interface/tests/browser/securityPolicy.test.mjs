// The whole interface works under the pages' strict policy (scripts only from the interface's own files and the
// digests of its inline scripts, no eval): every page served by `varlune-cli serve` is loaded and used, and any
// policy violation or policy error in the console fails the test. The same listener must see an injected inline
// script refused, so it cannot pass by hearing nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { CONTENT } from './editorPage.mjs';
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

/** A page that records every policy violation (from the first script on) and every policy error in the console. */
async function watchedPage() {
  const page = await browser.newPage();
  const problems = [];
  await page.addInitScript(() => {
    window.__policyViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__policyViolations.push(`${event.violatedDirective} blocked ${event.blockedURI || 'inline'}`);
    });
  });
  page.on('console', (message) => {
    if (message.type() === 'error' && /Content Security Policy/i.test(message.text())) problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  const violations = async () => [...problems, ...(await page.evaluate(() => window.__policyViolations))];
  return { page, violations };
}

describe('the strict page policy', () => {
  it('forbids inline scripts and eval on the served pages', async (t) => {
    if (!server.engine) return t.skip('varlune-cli is not built: the pages are served without their policy');
    const response = await fetch(`${server.url}/`);
    const policy = response.headers.get('content-security-policy');
    const scriptSources = /script-src ([^;]*)/.exec(policy)?.[1].split(' ');
    assert.equal(scriptSources[0], "'self'");
    for (const source of scriptSources.slice(1)) assert.match(source, /^'sha256-[A-Za-z0-9+/]+=*'$/, policy);
    assert.doesNotMatch(policy, /unsafe-eval/);
  });

  it('runs the whole interface without a single violation', async (t) => {
    if (!server.engine) return t.skip('varlune-cli is not built: the pages are served without their policy');
    const { page, violations } = await watchedPage();
    await page.goto(`${server.url}/?test-hooks#token=${server.token}`);
    await page.waitForFunction(() => document.documentElement.dataset.engineVersion !== undefined);
    await page.waitForFunction(() => window.__varluneEditor !== undefined);
    await page.waitForSelector(`${CONTENT} p`);
    // Use it: type into the editor, walk the focusable controls with the keyboard, open what Enter opens.
    await page.click(CONTENT);
    await page.keyboard.type('INT. HALL - NIGHT');
    await page.keyboard.press('Enter');
    await page.keyboard.type('Rain on the windows.');
    for (let i = 0; i < 25; i++) await page.keyboard.press('Tab');
    await page.keyboard.press('Escape');
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.engineVersion !== undefined);
    for (const route of ['/auth/callback', '/404']) {
      await page.goto(`${server.url}${route}`);
      await page.waitForLoadState('load');
    }
    assert.deepEqual(await violations(), []);
    await page.close();
  });

  it('refuses and reports an injected inline script', async (t) => {
    if (!server.engine) return t.skip('varlune-cli is not built: the pages are served without their policy');
    const { page, violations } = await watchedPage();
    await page.goto(`${server.url}/#token=${server.token}`);
    await page.waitForFunction(() => document.documentElement.dataset.engineVersion !== undefined);
    // (eval cannot be tried from here: code the test runs through the browser's debugging channel is exempt from
    // the policy, so the header check above is what keeps eval out.)
    const injected = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.__injected = true;';
      document.body.append(script);
      await new Promise((resolve) => setTimeout(resolve, 100));
      return window.__injected === true;
    });
    assert.equal(injected, false);
    const seen = await violations();
    assert.ok(seen.some((line) => line.startsWith('script-src')), seen.join('\n'));
    await page.close();
  });
});
