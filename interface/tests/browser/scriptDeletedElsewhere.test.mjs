// Text typed into a script that another device deletes meanwhile, against two `varlune-cli serve` devices of one
// writer and the cloud stand-in (real PostgreSQL), through the engine bridge: the editor's save after the pull that
// deleted the script is never refused. A script moved to the trash comes back out with the text; one deleted for good
// leaves the text in a recovered copy in the same project, and the saves after it go to that copy. Both devices end
// with the text.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { test } from 'node:test';
import { cloudUnavailable, startCloud } from './cloudStandIn.mjs';
import { documentOf, engineCall } from './editorPage.mjs';
import { SERVE, startServe } from './interfaceServer.mjs';

const noCloud = (existsSync(SERVE) ? false : `these tests need varlune-cli serve (${SERVE} is not built)`) || cloudUnavailable();
const PASSWORD = 'compiler';
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Runs `signIn` on the device and waits for the full sync (push, then pull) that follows it. */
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

async function drain(server) {
  for (let attempt = 0; attempt < 120; attempt += 1) {
    const status = await engineCall(server, 'sync.status');
    if (status.pending === 0 && !status.syncInProgress) return;
    await engineCall(server, 'sync.run');
    await pause(500);
  }
  throw new Error('the queue did not drain');
}

/** Pulls what the other device did: a new sign-in runs a full sync. */
async function pullAgain(server, email) {
  await engineCall(server, 'auth.signOut');
  await signInAndSync(server, () => engineCall(server, 'auth.signIn', { email, password: PASSWORD }));
}

const scriptsOf = async (server, userId, projectId) => {
  const tree = await engineCall(server, 'projects.loadTree', { userId });
  const project = [...tree.privateProjects, ...tree.publicProjects].find((each) => each.id === projectId);
  return project?.scripts ?? [];
};

test('text typed into a script another device deletes meanwhile is kept', { skip: noCloud }, async () => {
  const cloud = await startCloud();
  const env = { VARLUNE_SUPABASE_URL: cloud.url, VARLUNE_SUPABASE_KEY: cloud.apiKey };
  const desk = await startServe({ env });
  const laptop = await startServe({ env });
  const email = `deleted-${process.pid}@example.com`;
  try {
    await engineCall(desk, 'auth.initialize');
    const { userId: guest } = await engineCall(desk, 'identity.anonymousUserId');
    await engineCall(desk, 'projects.save', { fields: { id: 'project-kept', name: 'Kept', isPrivate: true, userId: guest } });
    for (const id of ['script-trashed', 'script-erased']) {
      await engineCall(desk, 'scripts.save', { fields: { id, title: id === 'script-trashed' ? 'Trashed' : 'Erased', projectId: 'project-kept' } });
      await engineCall(desk, 'scripts.saveContent', { scriptId: id, content: documentOf([['action', 'First words.']]) });
    }
    const { user } = await signInAndSync(desk, () => engineCall(desk, 'auth.signUp', { email, password: PASSWORD }));
    await drain(desk);
    await engineCall(laptop, 'auth.initialize');
    await signInAndSync(laptop, () => engineCall(laptop, 'auth.signIn', { email, password: PASSWORD }));

    // The desk's editor has both scripts open; the laptop trashes one and deletes the other for good.
    for (const id of ['script-trashed', 'script-erased']) assert.ok(await engineCall(desk, 'scripts.load', { id }));
    assert.equal(await engineCall(laptop, 'scripts.trash', { id: 'script-trashed' }), true);
    assert.equal(await engineCall(laptop, 'scripts.deleteForever', { id: 'script-erased' }), true);
    await drain(laptop);
    await pullAgain(desk, email);
    assert.equal(await engineCall(desk, 'scripts.load', { id: 'script-erased' }), null, 'the pull deleted it here too');

    // The trashed script comes back out of the trash with the desk's text.
    const typedInTrashed = documentOf([['action', 'First words.'], ['action', 'Typed while it was trashed.']]);
    const restored = await engineCall(desk, 'scripts.saveContent', { scriptId: 'script-trashed', content: typedInTrashed });
    assert.deepEqual(restored.recovered, {
      scriptId: 'script-trashed', fromScriptId: 'script-trashed', title: 'Trashed', projectId: 'project-kept', restoredFromTrash: true,
    });
    assert.match((await engineCall(desk, 'scripts.load', { id: 'script-trashed' }))?.content ?? '', /Typed while it was trashed/);

    // The erased script's text goes into a recovered copy beside it; the next save goes there too, not into a second copy.
    const typedInErased = documentOf([['action', 'First words.'], ['action', 'Typed while it was erased.']]);
    const copied = await engineCall(desk, 'scripts.saveContent', { scriptId: 'script-erased', content: typedInErased });
    assert.equal(copied.recovered.fromScriptId, 'script-erased');
    assert.equal(copied.recovered.restoredFromTrash, false);
    assert.equal(copied.recovered.title, 'Erased (recovered)');
    assert.equal(copied.recovered.projectId, 'project-kept');
    const copyId = copied.recovered.scriptId;
    assert.notEqual(copyId, 'script-erased');
    const again = documentOf([['action', 'First words.'], ['action', 'Typed while it was erased.'], ['action', 'And more.']]);
    const second = await engineCall(desk, 'scripts.saveContent', { scriptId: 'script-erased', content: again });
    assert.equal(second.recovered.scriptId, copyId);
    const deskScripts = (await scriptsOf(desk, user.id, 'project-kept')).map((script) => script.id).sort();
    assert.deepEqual(deskScripts, [copyId, 'script-trashed'].sort());

    // Both texts reach the laptop.
    await drain(desk);
    await pullAgain(laptop, email);
    assert.match((await engineCall(laptop, 'scripts.load', { id: 'script-trashed' }))?.content ?? '', /Typed while it was trashed/);
    assert.match((await engineCall(laptop, 'scripts.load', { id: copyId }))?.content ?? '', /And more\./);
  } finally {
    await desk.close();
    await laptop.close();
    await cloud.stop();
  }
});
