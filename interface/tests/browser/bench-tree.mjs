// The project tree with many projects: 200 projects of 10 scripts each (BENCH_PROJECTS, BENCH_SCRIPTS), stored through
// the engine, then the workspace opened in Chromium against `varlune-cli serve`. Measures, over BENCH_RUNS page loads:
// the time from navigation to the tree drawn with every project, the same time counted from the answer of the
// preferences read (what the tree waits for), and expanding a closed project (click to its scripts drawn, in frames).
import { engineCall } from './editorPage.mjs';
import { launchChromium } from './chromium.mjs';
import { startServe } from './interfaceServer.mjs';

const PROJECTS = Number(process.env.BENCH_PROJECTS ?? 200);
const SCRIPTS = Number(process.env.BENCH_SCRIPTS ?? 10);
const RUNS = Number(process.env.BENCH_RUNS ?? 7);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `median ${median(values).toFixed(1)} ms (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}, n=${values.length})`;

const server = await startServe({});
const call = (method, params = {}) => engineCall(server, method, params);
const { userId } = await call('identity.anonymousUserId');
for (let p = 0; p < PROJECTS; p += 1) {
  const projectId = `bench-project-${String(p).padStart(3, '0')}`;
  await call('projects.save', { fields: { id: projectId, name: `Project ${p + 1}`, isPrivate: true, userId } });
  for (let s = 0; s < SCRIPTS; s += 1) {
    await call('scripts.save', { fields: { id: `${projectId}-script-${s}`, title: `Episode ${s + 1}`, projectId } });
  }
}

const browser = await launchChromium();
const drawn = [];
const afterPreferences = [];
const afterTreeRead = [];
const expanding = [];
const frames = [];
for (let run = 0; run < RUNS; run += 1) {
  const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  let preferencesAnswered = null;
  let treeAnswered = null;
  page.on('requestfinished', (request) => {
    if (!request.url().endsWith('/bridge/call')) return;
    const timing = request.timing();
    const body = request.postData() ?? '';
    if (body.includes('"userPreferences.load"')) preferencesAnswered = timing.startTime + timing.responseEnd;
    if (body.includes('"projects.loadTree"')) treeAnswered = timing.startTime + timing.responseEnd;
  });
  // Inside the page: the moment the tree holds every project, in the page's own clock and in wall time.
  await page.addInitScript((count) => {
    const observer = new MutationObserver(() => {
      if (document.querySelectorAll('[data-project-id]').length >= count) {
        window.__treeDrawn = { at: performance.now(), wall: performance.timeOrigin + performance.now() };
        observer.disconnect();
      }
    });
    document.addEventListener('DOMContentLoaded', () => observer.observe(document.body, { childList: true, subtree: true }));
  }, PROJECTS);
  await page.goto(`${server.url}/#token=${server.token}`);
  await page.waitForFunction(() => window.__treeDrawn !== undefined, null, { timeout: 60000 });
  const tree = await page.evaluate(() => window.__treeDrawn);
  drawn.push(tree.at);
  if (preferencesAnswered !== null) afterPreferences.push(tree.wall - preferencesAnswered);
  if (treeAnswered !== null) afterTreeRead.push(tree.wall - treeAnswered);

  // Expanding a closed project: click to the frame after its scripts are in the page.
  const result = await page.evaluate(async (scripts) => {
    const closed = [...document.querySelectorAll('[data-project-id] .tree-node__row--project .tree-node__label[aria-expanded="false"]')];
    const chevron = closed[Math.floor(closed.length / 2)].parentElement.querySelector('.tree-node__chevron');
    const project = chevron.closest('[data-project-id]');
    let frameCount = 0;
    const counting = () => {
      frameCount += 1;
      if (project.querySelectorAll('[data-script-id]').length < scripts) requestAnimationFrame(counting);
    };
    const start = performance.now();
    chevron.click();
    await new Promise((resolve) => {
      const check = () => (project.querySelectorAll('[data-script-id]').length >= scripts ? resolve() : requestAnimationFrame(check));
      check();
    });
    requestAnimationFrame(counting);
    const painted = await new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
    return { ms: painted - start, frames: frameCount };
  }, SCRIPTS);
  expanding.push(result.ms);
  frames.push(result.frames);
  // Leave the tree as it was for the next run.
  await page.close();
}
await browser.close();
await server.close();

console.log(`${PROJECTS} projects of ${SCRIPTS} scripts, ${RUNS} page loads in Chromium`);
console.log(`navigation to tree drawn: ${spread(drawn)}`);
if (afterPreferences.length > 0) console.log(`preferences answered to tree drawn: ${spread(afterPreferences)}`);
if (afterTreeRead.length > 0) console.log(`tree read answered to tree drawn: ${spread(afterTreeRead)}`);
console.log(`expanding a project, click to the next frame with its scripts: ${spread(expanding)}; frames waited: ${[...new Set(frames)].join(', ')}`);
