// Serves the built interface (dist/) on 127.0.0.1 with a free port, for the browser tests and the typing benchmark.
// This is the one place that decides how the interface is served: swapping in another server (for example the
// command-line tool's "serve") only changes this module.
import { createReadStream } from 'node:fs';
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

/** Starts the server; resolves with its address and a function that stops it. */
export async function startInterfaceServer() {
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
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
