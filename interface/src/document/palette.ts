// The seventeen named colours shared by scenes, outlines, notes, comment runs and characters, from the
// configuration table, with the fallbacks for missing or unknown names.
import { CONFIG } from '../config/configuration';

export interface PaletteColor {
  readonly name: string;
  readonly solid: string;
  readonly tint: string;
  readonly chart: string;
}

export const PALETTE: readonly PaletteColor[] = CONFIG.PALETTE;
export const DEFAULT_COMMENT_COLOR: string = CONFIG.DEFAULT_COMMENT_COLOR;

function findColor(name: string | null | undefined): PaletteColor | undefined {
  return PALETTE.find((color) => color.name === name);
}

function requireColor(name: string): PaletteColor {
  const color = findColor(name);
  if (color === undefined) {
    throw new Error(`The palette has no colour "${name}"`);
  }
  return color;
}

/** The colour for swatches, dots, text accents, outline borders and comment highlights. */
export function swatchColor(name: string | null | undefined): PaletteColor {
  return findColor(name) ?? requireColor(CONFIG.SWATCH_FALLBACK_COLOR);
}

/** The colour for badges. */
export function badgeColor(name: string | null | undefined): PaletteColor {
  return findColor(name) ?? requireColor(CONFIG.BADGE_FALLBACK_COLOR);
}

/** The colour for values drawn in charts. */
export function chartColor(name: string | null | undefined): PaletteColor {
  return findColor(name) ?? requireColor(CONFIG.CHART_FALLBACK_COLOR);
}
