// Serves the script font (JetBrains Mono, regular, bold, italic, bold italic) under /fonts/. The font files come from
// the system's font package at build time instead of living in the repository: the dev server streams them, and the
// build copies them into dist/fonts/ beside the rest of the interface.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

const SYSTEM_FONT_FOLDER = '/usr/share/fonts/truetype/jetbrains-mono';
const FONT_FILES = [
  'JetBrainsMono-Regular.ttf',
  'JetBrainsMono-Bold.ttf',
  'JetBrainsMono-Italic.ttf',
  'JetBrainsMono-BoldItalic.ttf',
];

function fontFolder(): string {
  return process.env.VARLUNE_FONT_DIR ?? SYSTEM_FONT_FOLDER;
}

function readFont(fileName: string): Buffer {
  const file = path.join(fontFolder(), fileName);
  if (!existsSync(file)) {
    throw new Error(`Script font ${file} is missing; install the Debian package fonts-jetbrains-mono`);
  }
  return readFileSync(file);
}

export function scriptFonts(): Plugin {
  return {
    name: 'varlune-script-fonts',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const match = /^\/fonts\/([^/?#]+)/.exec(request.url ?? '');
        const fileName = match?.[1];
        if (fileName === undefined || !FONT_FILES.includes(fileName)) {
          next();
          return;
        }
        response.setHeader('Content-Type', 'font/ttf');
        response.end(readFont(fileName));
      });
    },
    generateBundle() {
      for (const fileName of FONT_FILES) {
        this.emitFile({ type: 'asset', fileName: `fonts/${fileName}`, source: readFont(fileName) });
      }
    },
  };
}
