// Serves the script font (JetBrains Mono, regular, bold, italic, bold italic) and its stylesheet under /fonts/. The
// font files come from the system's font package at build time instead of living in the repository: the dev server
// streams them, and the build copies them into dist/fonts/ beside the rest of the interface. The stylesheet with
// the @font-face rules is linked from the entry page, so the bundled CSS never refers to files it cannot see.
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

const SYSTEM_FONT_FOLDER = '/usr/share/fonts/truetype/jetbrains-mono';
const FAMILY = 'JetBrains Mono';
const FACES = [
  { file: 'JetBrainsMono-Regular.ttf', weight: 400, style: 'normal' },
  { file: 'JetBrainsMono-Bold.ttf', weight: 700, style: 'normal' },
  { file: 'JetBrainsMono-Italic.ttf', weight: 400, style: 'italic' },
  { file: 'JetBrainsMono-BoldItalic.ttf', weight: 700, style: 'italic' },
] as const;
const STYLESHEET = 'fonts.css';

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

function stylesheet(): string {
  return FACES.map(
    (face) =>
      `@font-face{font-family:'${FAMILY}';src:url('/fonts/${face.file}') format('truetype');` +
      `font-weight:${face.weight};font-style:${face.style};font-display:block}`,
  ).join('\n');
}

export function scriptFonts(): Plugin {
  return {
    name: 'varlune-script-fonts',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const fileName = /^\/fonts\/([^/?#]+)/.exec(request.url ?? '')?.[1];
        if (fileName === STYLESHEET) {
          response.setHeader('Content-Type', 'text/css');
          response.end(stylesheet());
        } else if (FACES.some((face) => face.file === fileName)) {
          response.setHeader('Content-Type', 'font/ttf');
          response.end(readFont(fileName as string));
        } else {
          next();
        }
      });
    },
    transformIndexHtml() {
      return [{ tag: 'link', attrs: { rel: 'stylesheet', href: `/fonts/${STYLESHEET}` }, injectTo: 'head-prepend' }];
    },
    generateBundle() {
      for (const face of FACES) {
        this.emitFile({ type: 'asset', fileName: `fonts/${face.file}`, source: readFont(face.file) });
      }
      this.emitFile({ type: 'asset', fileName: `fonts/${STYLESHEET}`, source: stylesheet() });
    },
  };
}
