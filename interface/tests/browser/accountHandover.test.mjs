// Changes made on one device while signed out, against `varlune-cli serve` and the cloud stand-in (real PostgreSQL),
// through the engine bridge alone. The guest's edit to a signed-out account's script waits for that account, even
// when another account signs in meanwhile (the server would refuse it from anyone else), and goes up when the owner
// signs in again; the guest's own new project goes to the account that signs in.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { test } from 'node:test';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { documentOf, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const noCloud = (existsSync(SERVE) ? false : `these tests need varlune-cli serve (${SERVE} is not built)`) || cloudUnavailable();
const PASSWORD = 'compiler';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Runs `signIn` on the device and waits for the full sync that follows it. */
async function signInAndSync(server, signIn) {
  const before = (await engineCall(server, 'sync.status')).lastSyncAt;
  const answer = await signIn();
  assert.equal(answer.success, true, JSON.stringify(answer));
  for (let attempt = 0; attempt < 120; attempt += 1) {
    const status = await engineCall(server, 'sync.status');
    if (status.lastSyncAt !== null && status.lastSyncAt !== before && !status.fullSyncInProgress) return answer;
    await pause(500);
  }
  throw new Error('the full sync after the sign-in did not complete');
}

/** Pushes until nothing is pending or `isDone` holds. */
async function pushUntil(server, isDone) {
  for (let attempt = 0; attempt < 60; attempt += 1) {
    const status = await engineCall(server, 'sync.status');
    if (!status.syncInProgress && (await isDone(status))) return status;
    await engineCall(server, 'sync.run');
    await pause(500);
  }
  throw new Error('the push did not settle');
}

/** The queued changes of one record, newest first. */
async function queuedFor(server, recordId) {
  const { items } = await engineCall(server, 'sync.recentItems', { limit: 500 });
  return items.filter((item) => item.recordId === recordId || item.documentId === recordId);
}

test("a guest's edit to an account's script waits for that account, not the next one to sign in", { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const env = { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey };
  const device = await startServe({ env });
  const other = await startServe({ env });
  const owner = `owner-${process.pid}@example.com`;
  const visitor = `visitor-${process.pid}@example.com`;
  try {
    // The owner's script, made as the guest and handed over at the owner's sign-up, is on the server.
    await engineCall(device, 'auth.initialize');
    const { userId: guest } = await engineCall(device, 'identity.anonymousUserId');
    await engineCall(device, 'projects.save', { fields: { id: 'project-owned', name: 'Owned', isPrivate: true, userId: guest } });
    await engineCall(device, 'scripts.save', { fields: { id: 'script-owned', title: 'Owned', projectId: 'project-owned' } });
    await engineCall(device, 'scripts.saveContent', { scriptId: 'script-owned', content: documentOf([['action', 'The owner wrote this.']]) });
    const { user: ownerUser } = await signInAndSync(device, () =>
      engineCall(device, 'auth.signUp', { email: owner, password: PASSWORD }));
    await pushUntil(device, (status) => status.pending === 0);

    // Signed out, the guest types into the owner's script and starts a project of its own.
    await engineCall(device, 'auth.signOut');
    await engineCall(device, 'scripts.saveContent', { scriptId: 'script-owned', content: documentOf([['action', 'The owner wrote this.'], ['action', 'The guest added a line.']]) });
    await engineCall(device, 'projects.save', { fields: { id: 'project-guest', name: 'Guest', isPrivate: true, userId: guest } });

    // Another account signs in here: the guest's project is its now, the owner's script is not, and nothing is refused.
    const { user: visitorUser } = await signInAndSync(device, () =>
      engineCall(device, 'auth.signUp', { email: visitor, password: PASSWORD }));
    const status = await pushUntil(device, async () =>
      (await queuedFor(device, 'project-guest')).length === 0);
    assert.equal(status.failed, 0, JSON.stringify(status.failedItems));
    for (const item of await queuedFor(device, 'script-owned')) {
      assert.equal(item.error ?? null, null, `the owner's change was sent under another account: ${item.error}`);
    }
    const visitorTree = await engineCall(device, 'projects.loadTree', { userId: visitorUser.id });
    assert.deepEqual(visitorTree.privateProjects.map((project) => project.id), ['project-guest']);

    // The owner signs in again: the guest's line goes up, and the owner's other device gets it.
    await engineCall(device, 'auth.signOut');
    await signInAndSync(device, () => engineCall(device, 'auth.signIn', { email: owner, password: PASSWORD }));
    await pushUntil(device, (current) => current.pending === 0);
    await engineCall(other, 'auth.initialize');
    await signInAndSync(other, () => engineCall(other, 'auth.signIn', { email: owner, password: PASSWORD }));
    const onOther = await engineCall(other, 'scripts.load', { id: 'script-owned' });
    assert.match(onOther?.content ?? '', /The guest added a line\./);
    const ownerTree = await engineCall(other, 'projects.loadTree', { userId: ownerUser.id });
    assert.deepEqual(ownerTree.privateProjects.map((project) => project.id), ['project-owned']);
  } finally {
    await device.close();
    await other.close();
    await cloud.stop();
  }
});
