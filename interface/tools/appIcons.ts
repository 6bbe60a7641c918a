// Draws the application's icons and writes the web-app manifest at build time, so no binary image lives in the
// repository: the PNG icons in every size the manifest lists, and favicon.ico (one 48 x 48 PNG image). The dev
// server serves the same files.
import { deflateSync } from 'node:zlib';
import type { Plugin } from 'vite';

export const ICON_SIZES = [72, 96, 128, 144, 152, 192, 384, 512] as const;
const FAVICON_SIZE = 48;
const INK: [number, number, number] = [0x1f, 0x2a, 0x44];
const PAPER: [number, number, number] = [0xff, 0xff, 0xff];

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array): Buffer {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function distanceToSegment(px: number, py: number, ax: number, ay: number, bx: number, by: number): number {
  const dx = bx - ax;
  const dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

/** A rounded ink square with a white "V", anti-aliased by coverage, as an RGBA PNG. */
export function drawIcon(size: number): Buffer {
  const rows: Buffer[] = [];
  const radius = size * 0.2;
  const stroke = size * 0.075;
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) {
      const px = x + 0.5;
      const py = y + 0.5;
      // Rounded-square coverage.
      const cx = Math.max(radius - px, 0, px - (size - radius));
      const cy = Math.max(radius - py, 0, py - (size - radius));
      const inside = Math.max(0, Math.min(1, radius - Math.hypot(cx, cy) + 0.5));
      // The letter: two strokes meeting at the bottom.
      const letter = Math.min(
        distanceToSegment(px / size, py / size, 0.28, 0.27, 0.5, 0.74),
        distanceToSegment(px / size, py / size, 0.72, 0.27, 0.5, 0.74),
      ) * size;
      const ink = Math.max(0, Math.min(1, stroke - letter + 0.5));
      const colour = INK.map((channel, i) => Math.round(channel * (1 - ink) + PAPER[i]! * ink));
      row.set([colour[0]!, colour[1]!, colour[2]!, Math.round(255 * inside)], 1 + x * 4);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', new Uint8Array()),
  ]);
}

/** An ICO file holding one PNG image. */
export function drawFavicon(): Buffer {
  const png = drawIcon(FAVICON_SIZE);
  const header = Buffer.alloc(22);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2); // icon
  header.writeUInt16LE(1, 4); // one image
  header.set([FAVICON_SIZE, FAVICON_SIZE, 0, 0], 6);
  header.writeUInt16LE(1, 10); // colour planes
  header.writeUInt16LE(32, 12); // bits per pixel
  header.writeUInt32LE(png.length, 14);
  header.writeUInt32LE(22, 18);
  return Buffer.concat([header, png]);
}

export function webManifest(): string {
  return `${JSON.stringify(
    {
      name: 'Varlune',
      short_name: 'Varlune',
      description: 'Professional screenwriting editor',
      start_url: '/',
      display: 'standalone',
      background_color: '#ffffff',
      theme_color: '#ffffff',
      orientation: 'any',
      icons: ICON_SIZES.map((size) => ({ src: `/icon-${size}x${size}.png`, sizes: `${size}x${size}`, type: 'image/png' })),
    },
    null,
    2,
  )}\n`;
}

function files(): Map<string, () => Buffer | string> {
  const result = new Map<string, () => Buffer | string>();
  for (const size of ICON_SIZES) result.set(`icon-${size}x${size}.png`, () => drawIcon(size));
  result.set('favicon.ico', drawFavicon);
  result.set('manifest.webmanifest', webManifest);
  return result;
}

export function appIcons(): Plugin {
  return {
    name: 'varlune-app-icons',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const name = (request.url ?? '').replace(/^\//, '').split('?')[0] ?? '';
        const make = files().get(name);
        if (make === undefined) {
          next();
          return;
        }
        response.end(make());
      });
    },
    generateBundle() {
      for (const [fileName, make] of files()) this.emitFile({ type: 'asset', fileName, source: make() });
    },
  };
}
