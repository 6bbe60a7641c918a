// Serves the interface on 127.0.0.1 with a free port, for the browser tests and the typing benchmark. This is the
// one place that decides how the interface is served: by `varlune-cli serve` (the embedded assets with their policy
// headers, and the engine bridge) when the C++ build has it ($VARLUNE_BUILD_DIR, default ../../../build), else by
// a plain static server over dist/ with no engine behind it.
import { spawn } from 'node:child_process';
import { createReadStream, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.webmanifest': 'application/manifest+json',
};

async function fileFor(urlPath) {
  const decoded = decodeURIComponent(urlPath.split('?')[0] ?? '/');
  const candidate = path.normalize(path.join(DIST, decoded));
  // Requests outside dist/ and unknown paths get the entry page, as the interface's routes do.
  if (candidate.startsWith(DIST)) {
    const info = await stat(candidate).catch(() => null);
    if (info?.isFile()) {
      return candidate;
    }
  }
  return path.join(DIST, 'index.html');
}

const BUILD_DIR = process.env.VARLUNE_BUILD_DIR ?? fileURLToPath(new URL('../../../build/', import.meta.url));
export const SERVE = path.join(BUILD_DIR, 'cli', 'varlune-cli');

/**
 * `varlune-cli serve` on a free port; resolves once it has printed its address. Without a data folder it uses a
 * fresh one and removes it on close; a given folder is kept (a test restarts serve on the same data). `env` adds
 * environment variables (for example the cloud backend's address and key). Serve holds every answer and event to
 * the bridge contract here: one that differs from its description is answered as an error, so the test sees it.
 */
export async function startServe({ dataDir: givenDataDir, env = {} } = {}) {
  const dataDir = givenDataDir ?? mkdtempSync(path.join(tmpdir(), 'varlune-serve-'));
  const child = spawn(SERVE, ['serve', '--port', '0', '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, VARLUNE_CHECK_BRIDGE_CONTRACT: '1', ...env },
  });
  child.stderr.on('data', (chunk) => process.stderr.write(chunk));
  const address = await new Promise((resolve, reject) => {
    let printed = '';
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      const match = /(http:\/\/127\.0\.0\.1:\d+)\/#token=([0-9a-f]+)/.exec(printed);
      if (match) resolve({ url: match[1], token: match[2] });
    });
    child.on('exit', (code) => reject(new Error(`varlune-cli serve ended early (exit ${code})`)));
  });
  return {
    ...address,
    engine: true,
    dataDir,
    close: () =>
      new Promise((resolve) => {
        child.on('exit', () => {
          if (givenDataDir === undefined) rmSync(dataDir, { recursive: true, force: true });
          resolve();
        });
        child.kill('SIGTERM');
      }),
    /** Ends the engine with SIGKILL (no shutdown of any kind), as a crash or a power cut would. */
    kill: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.on('exit', () => resolve());
        child.kill('SIGKILL');
      }),
  };
}

/**
 * Starts the server; resolves with its origin (`url`), whether an engine answers behind it (`engine`; then `token`
 * is the per-launch token that a page receives as "#token=..."), and a function that stops it.
 */
export async function startInterfaceServer() {
  if (existsSync(SERVE)) {
    return startServe();
  }
  const indexInfo = await stat(path.join(DIST, 'index.html')).catch(() => null);
  if (!indexInfo) {
    throw new Error(`The interface is not built: ${DIST}index.html is missing (run "npm run build")`);
  }
  const server = createServer(async (request, response) => {
    const file = await fileFor(request.url ?? '/');
    response.setHeader('Content-Type', CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream');
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    engine: false,
    token: null,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
