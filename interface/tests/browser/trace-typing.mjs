// Where a key press's time goes on a long script: records Chromium's trace events (through the DevTools protocol)
// while typing in the middle of a generated screenplay with the whole workspace mounted, and prints the main
// thread's time per key by event name (self time, nested events subtracted). BENCH_PAGES sets the length (150).
import { startSession, CONTENT, loadDocument } from './editorPage.mjs';
import { generatedScreenplay } from './generatedScreenplay.mjs';

const PAGES = Number(process.env.BENCH_PAGES ?? 150);
const PRESSES = Number(process.env.BENCH_PRESSES ?? 20);
const KEY = process.env.BENCH_KEY ?? 'x';

const session = await startSession();
try {
  const page = await session.openEditor();
  await loadDocument(page, generatedScreenplay(PAGES));
  const blockCount = await page.locator(`${CONTENT} p`).count();
  const middle = page.locator(`${CONTENT} p[data-script-type="action"]`).nth(Math.floor(blockCount / 14));
  await middle.scrollIntoViewIfNeeded();
  await middle.click();
  await page.keyboard.press('End');
  await page.keyboard.press('x');
  await page.waitForTimeout(3000);

  const client = await page.context().newCDPSession(page);
  const events = [];
  client.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const done = new Promise((resolve) => client.once('Tracing.tracingComplete', resolve));
  await client.send('Tracing.start', {
    traceConfig: { includedCategories: ['devtools.timeline', 'blink', 'v8.execute', 'disabled-by-default-devtools.timeline'] },
  });
  for (let press = 0; press < PRESSES; press += 1) {
    await page.keyboard.press(KEY);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  }
  await client.send('Tracing.end');
  await done;

  const main = events.find((event) => event.name === 'thread_name' && event.args.name === 'CrRendererMain');
  const complete = events
    .filter((event) => event.ph === 'X' && event.tid === main.tid && event.pid === main.pid && event.dur !== undefined)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const self = new Map();
  const stack = [];
  for (const event of complete) {
    while (stack.length > 0 && stack.at(-1).ts + stack.at(-1).dur <= event.ts) stack.pop();
    if (stack.length > 0) {
      const parent = stack.at(-1).name;
      self.set(parent, (self.get(parent) ?? 0) - event.dur);
    }
    self.set(event.name, (self.get(event.name) ?? 0) + event.dur);
    stack.push(event);
  }
  const tasks = complete.filter((event) => event.name === 'RunTask').reduce((sum, event) => sum + event.dur, 0);
  console.log(`[trace:typing] ${PAGES} pages, ${blockCount} blocks, key ${KEY}: main-thread tasks ${(tasks / 1000 / PRESSES).toFixed(2)} ms per key`);
  for (const [name, micros] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 18)) {
    console.log(`  ${(micros / 1000 / PRESSES).toFixed(2).padStart(7)} ms  ${name}`);
  }
} finally {
  await session.close();
}
