// "3 minutes ago" in the date conventions of the language in use (the sync queue, the trash and the history lists).
import { dateLocaleOf, type LanguageCode } from './languages';

const STEPS: [Intl.RelativeTimeFormatUnit, number][] = [
  ['second', 60],
  ['minute', 60],
  ['hour', 24],
  ['day', 7],
  ['week', 4.345],
  ['month', 12],
  ['year', Number.POSITIVE_INFINITY],
];

export function formatRelativeTime(thenMs: number, language: LanguageCode, nowMs: number = Date.now()): string {
  const format = new Intl.RelativeTimeFormat(dateLocaleOf(language), { numeric: 'auto' });
  let amount = (thenMs - nowMs) / 1000;
  for (const [unit, size] of STEPS) {
    if (Math.abs(amount) < size) return format.format(Math.round(amount), unit);
    amount /= size;
  }
  return format.format(Math.round(amount), 'year');
}
