// Copies the pages that need no script into the build as they stand: the not-found page, under both names the
// routes use ("/404.html" and "/_not-found.html"). Vite would move their inline style into the bundle; the page
// keeps it, with the nonce placeholder that the host fills with a fresh nonce each time it serves the page.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

const NOT_FOUND = fileURLToPath(new URL('../pages/notFound.html', import.meta.url));

export function staticPages(): Plugin {
  return {
    name: 'varlune-static-pages',
    generateBundle() {
      const page = readFileSync(NOT_FOUND, 'utf8');
      for (const fileName of ['404.html', '_not-found.html']) this.emitFile({ type: 'asset', fileName, source: page });
    },
  };
}
