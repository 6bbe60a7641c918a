// Writes ../lz-string-fixtures.json: texts with their compressed form made by the reference lz-string package, and
// compressed texts with what the package decodes them to. The engine's tests read the file in both directions, so
// a stored content written by either side reads the same on the other.
// Run: npm ci && npm run generate
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import LZString from "lz-string";

// A deterministic generator, so that running the script again gives the same file.
function makeRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

function repeat(text, bytes) {
  let out = "";
  while (out.length < bytes) out += text;
  return out.slice(0, bytes);
}

// A stored document of the kind the editor writes: many paragraphs of a screenplay.
function screenplayDocument(paragraphs) {
  const kinds = ["heading", "action", "character", "dialogue", "parenthetical", "transition"];
  const children = [];
  for (let i = 0; i < paragraphs; i++) {
    const kind = kinds[i % kinds.length];
    children.push({
      type: "script-paragraph",
      scriptType: kind,
      version: 1,
      children: [{ type: "text", text: `${kind.toUpperCase()} ${i}: Marguerite crosses the café — "¿Qué?"`, format: 0 }],
    });
  }
  return JSON.stringify({ root: { type: "root", version: 1, children } });
}

function randomText(random, length, alphabet) {
  let out = "";
  for (let i = 0; i < length; i++) out += alphabet[Math.floor(random() * alphabet.length)];
  return out;
}

const random = makeRandom(20240611);
const texts = [
  ["empty", ""],
  ["one letter", "a"],
  ["one character above 255", "é"],
  ["one character above 65535", "😀"],
  ["short word", "hello"],
  ["repeated letter", repeat("a", 1000)],
  ["repeated phrase", repeat("INT. KITCHEN - NIGHT\n", 6000)],
  ["latin text with accents", repeat("Ça déjà vu, naïve façade — “quoted” ", 2000)],
  ["cjk text", repeat("脚本の場面、夜。彼女は窓を開ける。", 500)],
  ["astral characters", repeat("🎬 scene 🎭 drama 𝒜𝒷𝒸 ", 800)],
  ["dictionary key of the object prototype", repeat("__proto__ constructor toString hasOwnProperty ", 300)],
  ["object prototype key as a phrase", repeat("__proto__", 900)],
  ["random bytes below 256", randomText(random, 4000, Array.from({ length: 256 }, (_, i) => String.fromCharCode(i)))],
  ["random letters", randomText(random, 20000, "abcdefghijklmnopqrstuvwxyz ")],
  ["random mixed", randomText(random, 3000, ["a", "b", "ß", "中", "😀", "\n", "\u0000", "\uFFFF", "𝄞"])],
  ["screenplay document", screenplayDocument(400)],
];

const compressed = texts.map(([name, text]) => ({ name, text, compressed: LZString.compressToUTF16(text) }));

// Stored texts that are not well-formed compressed data, with what the package makes of them (null: no result).
const long = LZString.compressToUTF16(screenplayDocument(60));
const decoded = [
  ["truncated before the end code", long.slice(0, Math.floor(long.length / 2))],
  ["end code missing, trailing space only", LZString.compressToUTF16("hello world").slice(0, 2)],
  ["single space", " "],
  ["code above the next free code", String.fromCharCode(32 + (0b110 << 12)) + String.fromCharCode(32 + 0x7fff) + " "],
  ["characters below 32", "\u0001\u0002\u0003\u0004"],
].map(([name, stored]) => ({ name, stored, text: LZString.decompressFromUTF16(stored) }));

const out = fileURLToPath(new URL("../lz-string-fixtures.json", import.meta.url));
writeFileSync(out, JSON.stringify({ generator: "lz-string 1.5.0", compressed, decoded }, null, 1) + "\n");
console.log(`wrote ${compressed.length} + ${decoded.length} fixtures to ${out}`);
