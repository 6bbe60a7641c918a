// Where a hit's matched text stands in its excerpt, found as plain text: the query is never turned into a pattern
// (a query like "(beat" is just those five characters) and the excerpt is never parsed as markup.
export interface MatchParts {
  before: string;
  match: string;
  after: string;
}

/** The excerpt split around the first occurrence of `matched` (ignoring case), or null when it holds none. */
export function matchParts(excerpt: string, matched: string): MatchParts | null {
  if (matched === '') return null;
  const at = excerpt.toLowerCase().indexOf(matched.toLowerCase());
  if (at < 0) return null;
  // Lower-casing can change a string's length (İ); take the excerpt's own characters over the same span.
  const end = at + matched.length;
  return { before: excerpt.slice(0, at), match: excerpt.slice(at, end), after: excerpt.slice(end) };
}

/** The span of `matched` inside `text` ignoring case, as offsets, or null. */
export function findIgnoringCase(text: string, matched: string): { start: number; end: number } | null {
  if (matched === '') return null;
  const start = text.toLowerCase().indexOf(matched.toLowerCase());
  return start < 0 ? null : { start, end: start + matched.length };
}
