// Cross-checks the engine's coder against the reference lz-string package on fresh random input, in both
// directions: the engine's compressed texts must equal the package's unit for unit, the package must decode what
// the engine wrote, and the engine must decode what the package wrote.
// Run: node crosscheck.mjs <path to lz_string_tool> [rounds]. Exits 77 (skipped) when the package is not installed.
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
if (!existsSync(`${here}/node_modules/lz-string`)) {
  console.log("SKIP: lz-string is not installed here (run npm ci in this folder)");
  process.exit(77);
}
const { default: LZString } = await import("lz-string");

const tool = process.argv[2];
const rounds = Number(process.argv[3] ?? 200);
const seed = Date.now() >>> 0;
let state = seed;
const random = () => {
  state = (state * 1664525 + 1013904223) >>> 0;
  return state / 4294967296;
};

// Alphabets from narrow and repetitive to wide, with characters above U+FFFF as surrogate pairs.
const alphabets = [
  () => "ab"[Math.floor(random() * 2)],
  () => String.fromCharCode(32 + Math.floor(random() * 95)),
  () => String.fromCharCode(Math.floor(random() * 256)),
  () => String.fromCharCode(0x4e00 + Math.floor(random() * 50)),
  () => String.fromCodePoint(0x1f300 + Math.floor(random() * 40)),
  () => {
    const c = Math.floor(random() * 0xfffe);
    return c >= 0xd800 && c <= 0xdfff ? "x" : String.fromCharCode(c);
  },
];
const texts = [];
for (let i = 0; i < rounds; i++) {
  const pick = alphabets.slice(0, 1 + Math.floor(random() * alphabets.length));
  const length = Math.floor(random() * (i % 10 === 0 ? 60000 : 3000));
  // Built from whole characters, repeating earlier stretches now and then, so surrogate pairs are never split.
  const characters = [];
  while (characters.length < length) {
    if (random() < 0.3 && characters.length > 10) {
      const start = Math.floor(random() * characters.length);
      characters.push(...characters.slice(start, start + 40));
    } else {
      characters.push(pick[Math.floor(random() * pick.length)]());
    }
  }
  texts.push(characters.join(""));
}
texts.push("__proto__".repeat(100), "x__proto__y".repeat(300), "", "a");

const reference = texts.map((t) => LZString.compressToUTF16(t));
const run = spawnSync(tool, [], {
  input: JSON.stringify({ compress: texts, decompress: reference }),
  maxBuffer: 1 << 30,
  encoding: "utf8",
});
if (run.status !== 0) {
  console.error(`the tool failed: ${run.stderr}`);
  process.exit(1);
}
const answer = JSON.parse(run.stdout);
let failures = 0;
texts.forEach((text, i) => {
  const ours = answer.compressed[i];
  if (ours !== reference[i]) {
    failures++;
    console.error(`#${i}: compressed forms differ (length ${text.length})`);
  }
  if (LZString.decompressFromUTF16(ours) !== text) {
    failures++;
    console.error(`#${i}: the package does not read back the engine's compressed text`);
  }
  const decoded = answer.decompressed[i];
  const expected = text === "" ? "" : text;
  if (decoded !== expected) {
    failures++;
    console.error(`#${i}: the engine does not read back the package's compressed text`);
  }
});
console.log(`${texts.length} texts, seed ${seed}: ${failures === 0 ? "all agree" : `${failures} failures`}`);
process.exit(failures === 0 ? 0 : 1);
