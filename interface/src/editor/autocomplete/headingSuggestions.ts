// Completion in scene headings (an option beyond cue completion, off unless the writer turns it on): after the
// heading's prefix (INT., EXT., ...) the script's locations are offered, after " - " the times of day its headings
// already use. Each is offered for the part being typed, from where that part starts.
const PREFIX = /^(INT\.?\/EXT\.?|EXT\.?\/INT\.?|I\/E\.?|INT\.|EXT\.|EST\.)\s+/iu;
const TIME_SEPARATOR = ' - ';

export interface HeadingPart {
  kind: 'location' | 'time';
  /** Where the part starts in the heading's text. */
  from: number;
  query: string;
}

/** The part of a heading the caret is typing, from the text before the caret; null before or without a prefix. */
export function headingPart(beforeCaret: string): HeadingPart | null {
  const prefix = PREFIX.exec(beforeCaret);
  if (prefix === null) return null;
  const separator = beforeCaret.lastIndexOf(TIME_SEPARATOR);
  if (separator >= prefix[0].length) {
    const from = separator + TIME_SEPARATOR.length;
    return { kind: 'time', from, query: beforeCaret.slice(from) };
  }
  return { kind: 'location', from: prefix[0].length, query: beforeCaret.slice(prefix[0].length) };
}

/** The times of day the headings use, upper-cased, in order of first use. */
export function timesOfDay(headings: readonly string[]): string[] {
  const times: string[] = [];
  for (const heading of headings) {
    const separator = heading.lastIndexOf(TIME_SEPARATOR);
    if (separator < 0 || PREFIX.exec(heading) === null) continue;
    const time = heading.slice(separator + TIME_SEPARATOR.length).trim().toLocaleUpperCase();
    if (time !== '' && !times.includes(time)) times.push(time);
  }
  return times;
}

/**
 * On an empty cue after dialogue, the speaker before the last one comes first (the usual answer in a two-hander),
 * then the other names in list order. The speakers are the cues above, nearest first.
 */
export function alternatingSpeakers(names: readonly string[], speakersAbove: readonly string[]): string[] {
  const last = speakersAbove[0]?.toLocaleUpperCase();
  const before = speakersAbove.map((name) => name.toLocaleUpperCase()).find((name) => name !== last);
  const first = names.find((name) => name.toLocaleUpperCase() === before);
  return first === undefined ? [...names] : [first, ...names.filter((name) => name !== first)];
}
