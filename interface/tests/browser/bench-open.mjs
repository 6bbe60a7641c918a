// Opening a long script: from the click on its name in the project tree to its text drawn and the caret placed in
// it (the end of the frame that shows both), in Chromium against `varlune-cli serve`, on a generated screenplay
// (150 pages unless BENCH_PAGES says otherwise). The comparison in the same run: a page of our own on the same
// origin, with the app's style sheet, that on a click asks the engine for the same script (`scripts.load`, the same
// bridge call) and shows its paragraphs in a plain contenteditable with the caret at the start.
import { startSession, CONTENT, engineCall } from './editorPage.mjs';
import { generatedScreenplay } from './generatedScreenplay.mjs';

const PAGES = Number(process.env.BENCH_PAGES ?? 150);
const RUNS = Number(process.env.BENCH_RUNS ?? 8);
const FRAME_MS = 1000 / 60;

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  return { median: at(0.5), p95: at(0.95), n: sorted.length };
}

/** Resolves, in the page, at the end of the first frame after a click on which `ready()` holds. */
async function armClickTimer(page, readySource) {
  await page.evaluate((source) => {
    // eslint-disable-next-line no-new-func
    const ready = new Function(`return (${source})();`);
    window.__opened = new Promise((resolve) => {
      document.addEventListener(
        'pointerdown',
        (event) => {
          const clicked = event.timeStamp;
          const check = () =>
            requestAnimationFrame(() => {
              if (!ready()) return check();
              const channel = new MessageChannel();
              channel.port1.onmessage = () => resolve(performance.now() - clicked);
              channel.port2.postMessage(null);
            });
          check();
        },
        { capture: true, once: true },
      );
    });
  }, readySource);
}

const EDITOR_READY = `() => {
  const editor = document.querySelector('${CONTENT}');
  const heading = editor?.querySelector('p.script-paragraph--heading');
  const selection = window.getSelection();
  return heading?.textContent === 'INT. LIGHTHOUSE ROOM 1 - NIGHT' && document.activeElement === editor &&
    selection.rangeCount > 0 && editor.contains(selection.anchorNode);
}`;

const PLAIN_READY = `() => {
  const editor = document.getElementById('plain');
  const selection = window.getSelection();
  return editor.childElementCount > 1 && document.activeElement === editor && editor.contains(selection.anchorNode);
}`;

function plainPage(styleSheet, server, scriptId) {
  return `<!doctype html><html><head><link rel="stylesheet" href="${styleSheet}"></head><body>
<button id="open">Open</button>
<div class="script-editor"><div id="plain" class="script-editor__content" contenteditable="true"></div></div>
<script>
document.getElementById('open').addEventListener('click', async () => {
  const answer = await fetch('/bridge/call', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: 'Bearer ${server.token}' },
    body: JSON.stringify({ id: 1, method: 'scripts.load', params: { id: '${scriptId}' } }),
  });
  const { result } = await answer.json();
  const editor = document.getElementById('plain');
  const blocks = JSON.parse(result.content).root.children;
  const fragment = document.createDocumentFragment();
  for (const block of blocks) {
    const paragraph = document.createElement('p');
    paragraph.className = 'script-block script-paragraph script-paragraph--' + block.scriptType;
    paragraph.style.contentVisibility = 'auto';
    paragraph.textContent = (block.children ?? []).map((run) => run.text ?? '').join('');
    fragment.append(paragraph);
  }
  editor.replaceChildren(fragment);
  editor.focus();
  window.getSelection().collapse(editor.firstChild.firstChild, 0);
});
</script></body></html>`;
}

const session = await startSession();
try {
  const page = await session.openEditor();
  const shortScript = await page.evaluate(() => document.querySelector('.script-workspace').dataset.scriptId);
  const shortTitle = await page.title();
  const longScript = `script-bench-open-${process.pid}`;
  const longTitle = `Long script ${PAGES}`;
  await engineCall(session.server, 'scripts.save', { fields: { id: longScript, title: longTitle, projectId: 'project-browser-tests' } });
  const document = generatedScreenplay(PAGES);
  await engineCall(session.server, 'scripts.saveContent', { scriptId: longScript, content: document });
  await page.reload();
  await page.waitForSelector(`${CONTENT} p`);
  const project = page.getByRole('button', { name: 'Browser tests', exact: true });
  if ((await project.getAttribute('aria-expanded')) === 'false') await project.click();

  const editorRuns = [];
  for (let run = 0; run < RUNS + 1; run += 1) {
    await page.getByRole('button', { name: longTitle, exact: true }).waitFor();
    await armClickTimer(page, EDITOR_READY);
    await page.getByRole('button', { name: longTitle, exact: true }).click();
    const elapsed = await page.evaluate(() => window.__opened);
    if (run > 0) editorRuns.push(elapsed);
    await page.getByRole('button', { name: shortTitle.replace(' / Varlune', ''), exact: true }).click();
    await page.waitForFunction((id) => document.querySelector(`.script-workspace[data-script-id="${id}"]`), shortScript);
    await page.waitForTimeout(300);
  }

  const styleSheet = await page.evaluate(() => document.querySelector('link[rel="stylesheet"]').href);
  const plainUrl = `${session.server.url}/bench-plain.html`;
  const plain = await session.browser.newPage();
  await plain.route(plainUrl, (route) =>
    route.fulfill({ contentType: 'text/html', body: plainPage(styleSheet, session.server, longScript) }),
  );
  const plainRuns = [];
  for (let run = 0; run < RUNS + 1; run += 1) {
    await plain.goto(plainUrl);
    await armClickTimer(plain, PLAIN_READY);
    await plain.click('#open');
    const elapsed = await plain.evaluate(() => window.__opened);
    if (run > 0) plainRuns.push(elapsed);
  }

  const editor = stats(editorRuns);
  const bare = stats(plainRuns);
  const line = (label, { median, p95, n }) =>
    `${label.padEnd(30)} median ${median.toFixed(0).padStart(5)} ms, p95 ${p95.toFixed(0).padStart(5)} ms (${(median / FRAME_MS).toFixed(1)} frames), n=${n}`;
  console.log(`[bench:open] ${PAGES} pages, ${JSON.parse(document).root.children.length} blocks, ${document.length} bytes`);
  console.log(line('  editor, click to text+caret', editor));
  console.log(line('  plain contenteditable', bare));
  console.log(`[bench:open] editor against plain contenteditable: median x${(editor.median / bare.median).toFixed(2)}`);
} finally {
  await session.close();
}
