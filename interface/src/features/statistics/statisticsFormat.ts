// How the dialog writes its figures: numbers with the grouping of the interface's language, names shortened for a
// chart's axis, and the colour of each bar.
import { PALETTE } from '../../document/palette';

export const CHART_COLOR_COUNT = 8;

export function formatCount(value: number, locale: string): string {
  return new Intl.NumberFormat(locale).format(value);
}

/** A name longer than `length` characters as its first `length` characters and "...". */
export function shortName(name: string, length: number): string {
  const characters = [...name];
  return characters.length > length ? `${characters.slice(0, length).join('')}...` : name;
}

/** The palette's chart value for a named colour, else the theme's chart colour at the bar's position. */
export function barColor(colorName: string | undefined, position: number): string {
  const named = PALETTE.find((color) => color.name === colorName);
  if (named !== undefined) return `hsl(${named.chart})`;
  return `var(--chart-${(position % CHART_COLOR_COUNT) + 1})`;
}
