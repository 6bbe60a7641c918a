// Accounts in Chromium against `varlune-cli serve`: without a backend the writer is the guest and the sign-in dialog
// says why it cannot sign in; against the cloud stand-in (on a real PostgreSQL server) a writer signs up, renames
// themselves, signs out (the local script stays) and signs in again; the links of the confirmation and reset emails,
// opened in new tabs, finish their work. Also the Settings view's tabs by keyboard.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchChromium } from './chromium.mjs';
import { cloudUnavailable, emailLink, startCloud } from './cloudStandIn.mjs';
import { engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const noServe = existsSync(SERVE) ? false : `the account tests need varlune-cli serve (${SERVE} is not built)`;
const noCloud = noServe || cloudUnavailable();

let browser;
before(async () => {
  if (!noServe) browser = await launchChromium();
});
after(async () => {
  await browser?.close();
});

const PAGE_OPTIONS = { viewport: { width: 1200, height: 800 }, reducedMotion: 'reduce' };

/** The workspace in a page of its own, or in a new tab of `context` (a browser window that can hold several). */
async function openWorkspace(server, context = null) {
  const page = context === null ? await browser.newPage(PAGE_OPTIONS) : await context.newPage();
  page.on('pageerror', (error) => console.error('[page error]', error.message));
  await page.goto(`${server.url}/#token=${server.token}`);
  await page.waitForSelector('[data-testid="script-view"] .script-editor__content');
  return page;
}

async function openUserMenuItem(page, item) {
  await page.getByTestId('user-button').click();
  await page.getByRole('menuitem', { name: item }).click();
}

const toastWith = (page, text) => page.locator('[data-sonner-toast]', { hasText: text }).first().waitFor();

test('without a backend: the guest, the settings tabs by keyboard, and a sign-in that says why it fails', { skip: noServe }, async () => {
  const server = await startServe();
  try {
    const page = await openWorkspace(server);
    const userButton = page.getByTestId('user-button');
    assert.equal((await userButton.innerText()).replace(/\s+/g, ' ').trim(), 'G Guest');

    // Settings from the quick access: the Editor tab first; the arrow keys move to the next tab and show it.
    await page.getByTestId('quick-access-settings').click();
    const editorTab = page.getByRole('tab', { name: 'Editor' });
    assert.equal(await editorTab.getAttribute('aria-selected'), 'true');
    await editorTab.focus();
    await page.keyboard.press('End');
    const profileTab = page.getByRole('tab', { name: 'Profile' });
    assert.equal(await profileTab.getAttribute('aria-selected'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Profile');
    await page.getByText('Sign in to manage your profile').waitFor();

    // A font size chosen in the Editor tab is stored with the preferences.
    await page.keyboard.press('Home');
    await page.getByTestId('font-size-list').selectOption('20');
    const { userId } = await engineCall(server, 'identity.anonymousUserId');
    for (let tries = 0; ; tries += 1) {
      const record = await engineCall(server, 'userPreferences.load', { userId });
      if (record?.editorFontSize === 20) break;
      assert.ok(tries < 50, `the font size was not stored: ${JSON.stringify(record)}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }

    await openUserMenuItem(page, 'Sign In / Create Account');
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Email').fill('ada@example.com');
    await dialog.getByLabel('Password').fill('secret-password');
    await dialog.getByRole('button', { name: 'Sign In' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Supabase not configured' }).waitFor();

    await dialog.getByRole('tab', { name: 'Register' }).click();
    await dialog.getByLabel('Email').fill('ada@example.com');
    await dialog.getByLabel('Password', { exact: true }).fill('12345');
    await dialog.getByLabel('Confirm Password').fill('12346');
    await dialog.getByRole('button', { name: 'Create Account' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Passwords do not match' }).waitFor();
    await dialog.getByLabel('Confirm Password').fill('12345');
    await dialog.getByRole('button', { name: 'Create Account' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Password must be at least 6 characters' }).waitFor();

    // An email link opened without a backend: the callback page says so (the page keeps this tab's bridge).
    await page.goto(`${server.url}/auth/callback?type=signup`);
    await page.locator('[data-testid="auth-callback"][data-state="error"]').waitFor();
    await page.getByRole('alert').filter({ hasText: 'Supabase is not configured.' }).waitFor();
    await toastWith(page, 'Failed to confirm: Supabase is not configured.');
    await page.close();
  } finally {
    await server.close();
  }
});

test('against the cloud stand-in: sign up, rename, sign out keeping the script, sign in again', { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const server = await startServe({ env: { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  try {
    const page = await openWorkspace(server);
    const scriptTitle = await page.locator('.tree-node__row--script .tree-node__label').first().innerText();
    const email = `writer-${process.pid}@example.com`;

    await openUserMenuItem(page, 'Sign In / Create Account');
    let dialog = page.getByRole('dialog');
    await dialog.getByRole('tab', { name: 'Register' }).click();
    await dialog.getByLabel('Name (optional)').fill('Ada Lovelace');
    await dialog.getByLabel('Email').fill(email);
    await dialog.getByLabel('Password', { exact: true }).fill('engine');
    await dialog.getByLabel('Confirm Password').fill('engine');
    await dialog.getByRole('button', { name: 'Create Account' }).click();
    await toastWith(page, 'Account created, Ada Lovelace!');
    await dialog.waitFor({ state: 'detached' });
    assert.equal((await page.getByTestId('user-button').innerText()).replace(/\s+/g, ' ').trim(), 'AL Ada Lovelace');
    // The cloud state beside the user menu leaves the guest's "Offline" for a state that needs a status reading with
    // the backend reached (the indicator reads the engine's status, connection included, every few seconds, so a
    // missed event does not leave it behind). The sync test follows it to "Synced".
    await page
      .locator('[data-testid="sync-indicator"]:is([data-state="synced"], [data-state="pending"], [data-state="failed"])')
      .waitFor({ timeout: 30_000 });

    // The Profile tab: a new name reaches the header.
    await openUserMenuItem(page, 'Profile');
    await page.getByTestId('profile-email').filter({ hasText: email }).waitFor();
    await page.getByTestId('profile-change-name').click();
    dialog = page.getByRole('dialog');
    await dialog.getByLabel('Name').fill('Ada King');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await toastWith(page, 'Name updated successfully');
    await page.getByTestId('profile-name').filter({ hasText: 'Ada King' }).waitFor();
    assert.equal((await page.getByTestId('user-button').innerText()).replace(/\s+/g, ' ').trim(), 'AK Ada King');

    // Changing the password asks for the current one, which the backend checks.
    await page.getByTestId('profile-change-password').click();
    dialog = page.getByRole('dialog');
    await dialog.getByLabel('Current Password').fill('not-the-password');
    await dialog.getByLabel('New Password').fill('a-longer-secret');
    await dialog.getByLabel('Confirm Password').fill('a-longer-secret');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.getByRole('alert').filter({ hasText: 'Current password is incorrect.' }).waitFor();
    await dialog.getByLabel('Current Password').fill('engine');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await toastWith(page, 'Password updated successfully');

    // Signing out keeps the local data.
    await openUserMenuItem(page, 'Log out');
    await toastWith(page, 'Ada King logged out');
    assert.equal((await page.getByTestId('user-button').innerText()).replace(/\s+/g, ' ').trim(), 'G Guest');
    await page.locator('.tree-node__row--script .tree-node__label', { hasText: scriptTitle }).first().waitFor();

    // Signing in: a wrong password is refused under the form, the right one greets the writer.
    await openUserMenuItem(page, 'Sign In / Create Account');
    dialog = page.getByRole('dialog');
    await dialog.getByLabel('Email').fill(email);
    await dialog.getByLabel('Password').fill('engine');
    await dialog.getByRole('button', { name: 'Sign In' }).click();
    await dialog.getByRole('alert').waitFor();
    assert.equal(await dialog.count(), 1, 'the dialog stays open after a refused sign-in');
    await dialog.getByLabel('Password').fill('a-longer-secret');
    await dialog.getByRole('button', { name: 'Sign In' }).click();
    await toastWith(page, 'Welcome, Ada King!');
    assert.equal((await page.getByTestId('user-button').innerText()).replace(/\s+/g, ' ').trim(), 'AK Ada King');
    await page.locator('.tree-node__row--script .tree-node__label', { hasText: scriptTitle }).first().waitFor();
    await page.close();
  } finally {
    await server.close();
    await cloud.stop();
  }
});

test('email links: a sign-up waits for its confirmation, the link signs in; a reset link sets a new password', { skip: noCloud }, async () => {
  const mailDir = mkdtempSync(path.join(tmpdir(), 'varlune-mail-'));
  const cloud = await startCloud({ mailDir });
  const server = await startServe({ env: { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey } });
  const context = await browser.newContext(PAGE_OPTIONS);
  try {
    const page = await openWorkspace(server, context);
    const email = `confirm-${process.pid}@example.com`;
    await openUserMenuItem(page, 'Sign In / Create Account');
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('tab', { name: 'Register' }).click();
    await dialog.getByLabel('Email').fill(email);
    await dialog.getByLabel('Password', { exact: true }).fill('engine');
    await dialog.getByLabel('Confirm Password').fill('engine');
    await dialog.getByRole('button', { name: 'Create Account' }).click();
    await page.getByTestId('check-email').filter({ hasText: email }).waitFor();
    await dialog.getByRole('button', { name: 'OK' }).click();
    assert.equal((await page.getByTestId('user-button').innerText()).replace(/\s+/g, ' ').trim(), 'G Guest');

    // The confirmation link opens in a new tab of the same browser, as from a mail program: that tab has no bridge
    // token of its own and borrows the workspace tab's. Confirmed, it goes on to the editor as the new account, and
    // the first tab follows.
    const name = email.split('@')[0];
    const confirmTab = await page.context().newPage();
    await confirmTab.goto(await emailLink(mailDir, 'signup', email));
    await confirmTab.locator('[data-testid="auth-callback"][data-state="success"]').waitFor();
    await toastWith(confirmTab, 'Email confirmed successfully! Welcome!');
    await confirmTab.waitForURL(`${server.url}/`);
    await confirmTab.waitForSelector('[data-testid="script-view"] .script-editor__content');
    await confirmTab.getByTestId('user-button').filter({ hasText: name }).waitFor();
    await page.getByTestId('user-button').filter({ hasText: name }).waitFor();
    await confirmTab.close();

    // A reset link: the page asks for the new password (8 characters at least, twice the same).
    await engineCall(server, 'auth.requestPasswordReset', { email, origin: server.url });
    const resetTab = await page.context().newPage();
    await resetTab.goto(await emailLink(mailDir, 'recovery', email));
    await resetTab.locator('[data-testid="auth-callback"][data-state="recovery"]').waitFor();
    const update = resetTab.getByRole('button', { name: 'Update password' });
    await resetTab.getByLabel('New password').fill('short');
    await resetTab.getByLabel('Confirm password').fill('short');
    assert.equal(await update.isDisabled(), true, 'fewer than 8 characters cannot be sent');
    await resetTab.getByLabel('New password').fill('a-new-long-secret');
    await resetTab.getByLabel('Confirm password').fill('a-new-long-secret');
    await update.click();
    await toastWith(resetTab, 'Password updated successfully!');
    await resetTab.waitForURL(`${server.url}/`);
    const signIn = await engineCall(server, 'auth.signIn', { email, password: 'a-new-long-secret' });
    assert.equal(signIn.success, true, JSON.stringify(signIn));
  } finally {
    await context.close();
    await server.close();
    await cloud.stop();
    rmSync(mailDir, { recursive: true, force: true });
  }
});
