// Key combinations: the stored binding, its normalised form for comparisons, its display form, and how a key press
// is read so that it matches on any keyboard layout.
//
// Reading a key press (the rules every matcher and the recorder share):
// 1. The digit row is identified by its physical key: Alt+Shift+1 types "!" (or "&" on AZERTY) and is still "1".
// 2. A letter key that types a letter of another script (Cyrillic, Greek, ...) is read as the Latin letter of its
//    physical key, so Ctrl+Alt+Shift+P works on a Russian layout.
// 3. A character typed with AltGr is text, never a shortcut: Polish ą ł ż, German @ € {, French € ~ #. Some systems
//    report AltGr as Ctrl+Alt without the AltGraph state, so under Ctrl+Alt a Latin letter other than the key's own,
//    or a symbol typed without Shift, is text too.
//    With Option or Command held (macOS), a letter key counts as its physical letter whatever it types.
// 4. Auto-repeat and IME composition never trigger anything.

/** The platforms whose keyboards the default bindings are written for. */
export type Platform = 'mac' | 'linux' | 'windows';

export type Modifier = 'ctrl' | 'alt' | 'shift' | 'meta';

export interface ShortcutBinding {
  /** A single character in lower case, or a key name such as "Enter" or "F12"; empty when cleared. */
  key: string;
  modifiers: Modifier[];
  enabled: boolean;
}

export const CLEARED_BINDING: ShortcutBinding = { key: '', modifiers: [], enabled: false };

const MODIFIER_ORDER: readonly Modifier[] = ['ctrl', 'alt', 'shift', 'meta'];

/** "alt+ctrl+shift+p": the modifiers sorted alphabetically, then the key in lower case; "" when disabled. */
export function normalisedForm(binding: ShortcutBinding): string {
  if (!binding.enabled || binding.key === '') return '';
  const modifiers = [...new Set(binding.modifiers)].sort();
  return [...modifiers, binding.key.toLowerCase()].join('+');
}

const reservedCtrl = [
  't', 'w', 'n', 'shift+n', 'shift+t', 'tab', 'shift+tab', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'l', 'd', 'h',
  'j', 'f', 'g', 'shift+g', 'r', 'shift+r', 'p', 's', 'o', 'shift+i', 'shift+j',
];
const reservedMeta = [
  't', 'w', 'n', 'shift+n', 'shift+t', 'l', 'd', 'h', 'j', 'r', 'shift+r', 'p', 'o', 'shift+i', 'shift+j', 'q', ',',
];

/** Combinations the web view or the system takes for itself; they can never be bound. */
export const RESERVED_COMBINATIONS: ReadonlySet<string> = new Set([
  ...reservedCtrl.map((rest) => `ctrl+${rest}`),
  'f12',
  ...reservedMeta.map((rest) => `meta+${rest}`),
]);

export function isReserved(binding: ShortcutBinding): boolean {
  return RESERVED_COMBINATIONS.has(normalisedForm(binding));
}

const MAC_MODIFIER_SIGNS: Record<Modifier, string> = { ctrl: '⌃', alt: '⌥', shift: '⇧', meta: '⌘' };
const MODIFIER_NAMES: Record<Modifier, string> = { ctrl: 'Ctrl', alt: 'Alt', shift: 'Shift', meta: 'Win' };
const KEY_NAMES: Record<string, { other: string; mac: string }> = {
  enter: { other: 'Enter', mac: '↵' },
  escape: { other: 'Esc', mac: '⎋' },
  backspace: { other: 'Backspace', mac: '⌫' },
  delete: { other: 'Delete', mac: '⌦' },
  tab: { other: 'Tab', mac: '⇥' },
  space: { other: 'Space', mac: '␣' },
  arrowup: { other: '↑', mac: '↑' },
  arrowdown: { other: '↓', mac: '↓' },
  arrowleft: { other: '←', mac: '←' },
  arrowright: { other: '→', mac: '→' },
};

/**
 * "Ctrl+Shift+Enter" (macOS "⇧⌘↵"), or null for a cleared binding (the caller shows its localised "Not set").
 */
export function displayForm(binding: ShortcutBinding, platform: Platform): string | null {
  if (!binding.enabled || binding.key === '') return null;
  const mac = platform === 'mac';
  const modifiers = MODIFIER_ORDER.filter((modifier) => binding.modifiers.includes(modifier));
  const named = KEY_NAMES[binding.key.toLowerCase()];
  const key = named !== undefined ? (mac ? named.mac : named.other) : binding.key.toUpperCase();
  if (mac) return modifiers.map((modifier) => MAC_MODIFIER_SIGNS[modifier]).join('') + key;
  return [...modifiers.map((modifier) => MODIFIER_NAMES[modifier]), key].join('+');
}

/** What matching needs of a key press; a DOM KeyboardEvent has it all. */
export interface KeyPress {
  readonly key: string;
  readonly code: string;
  readonly ctrlKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
  readonly metaKey: boolean;
  readonly repeat?: boolean;
  readonly isComposing?: boolean;
  getModifierState?(key: string): boolean;
}

const LATIN_LETTER = /^\p{Script=Latin}$/u;
/** A letter of a script other than Latin (Cyrillic, Greek...); µ and other shared signs belong to none. */
const OTHER_SCRIPT_LETTER = /^(?!\p{Script=Latin})(?!\p{Script=Common})\p{L}$/u;
const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta', 'AltGraph', 'OS', 'Super', 'Hyper', 'CapsLock']);

function physicalDigit(code: string): string | null {
  const digit = /^Digit([0-9])$/.exec(code);
  return digit === null ? null : digit[1]!;
}

function physicalLetter(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  return letter === null ? null : letter[1]!.toLowerCase();
}

/** True when the press types a character through AltGr (or Ctrl+Alt standing in for it): text, not a command. */
export function typesAltGrCharacter(press: KeyPress): boolean {
  if ([...press.key].length !== 1 || press.key === ' ') return false;
  if (press.getModifierState?.('AltGraph') === true) return true;
  if (!press.ctrlKey || !press.altKey || press.metaKey) return false;
  const character = press.key.toLowerCase();
  const letter = physicalLetter(press.code);
  const digit = physicalDigit(press.code);
  if (character === letter || character === digit) return false;
  if (LATIN_LETTER.test(press.key)) return true;
  if (OTHER_SCRIPT_LETTER.test(press.key)) return false; // the layout's own letter (rule 2)
  // A symbol: with Shift it is the key's shifted face (Ctrl+Alt+Shift+1 gives "!"), without it AltGr made it.
  return !press.shiftKey;
}

/**
 * The key of a press as bindings store it: digits of the digit row, Latin letters (the physical letter on layouts of
 * other scripts), other single characters in lower case, named keys as named. Null when the press is no candidate
 * at all (a modifier alone, an empty name, composition, or an AltGr character).
 */
export function pressedKey(press: KeyPress): string | null {
  if (press.isComposing === true || press.key === 'Process' || press.key === 'Dead') return null;
  if (press.key === '' || press.key === 'Unidentified' || MODIFIER_KEYS.has(press.key)) return null;
  if (typesAltGrCharacter(press)) return null;
  const digit = physicalDigit(press.code);
  if (digit !== null) return digit;
  if ([...press.key].length === 1) {
    const character = press.key.toLowerCase();
    const letter = physicalLetter(press.code);
    // Another script's letter, or what Option or Command make of a letter key on macOS: the physical letter.
    const otherScript = OTHER_SCRIPT_LETTER.test(character);
    const optionFace = press.metaKey || (press.altKey && !press.ctrlKey);
    if (letter !== null && (otherScript || optionFace)) return letter;
    return character;
  }
  return press.key;
}

export function pressedModifiers(press: KeyPress): Modifier[] {
  const states: [Modifier, boolean][] = [
    ['ctrl', press.ctrlKey],
    ['alt', press.altKey],
    ['shift', press.shiftKey],
    ['meta', press.metaKey],
  ];
  return states.filter(([, on]) => on).map(([modifier]) => modifier);
}

/** The press as a binding (for recording), or null when it is no candidate. */
export function bindingOfPress(press: KeyPress): ShortcutBinding | null {
  const key = pressedKey(press);
  return key === null ? null : { key, modifiers: pressedModifiers(press), enabled: true };
}

/** Whether a press triggers a binding: same key (letters without regard to case), same four modifier states. */
export function pressMatches(press: KeyPress, binding: ShortcutBinding): boolean {
  if (!binding.enabled || binding.key === '' || press.repeat === true) return false;
  const pressed = bindingOfPress(press);
  return pressed !== null && normalisedForm(pressed) === normalisedForm(binding);
}
