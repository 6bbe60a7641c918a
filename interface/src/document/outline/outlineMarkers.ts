// Outline markers: "# ", "## " and "### " at the start of an outline paragraph's text give its level (1 act,
// 2 sequence, 3 beat). The longest marker is tested first and the space after the hash signs is required.

/** An outline paragraph's level: 1 act, 2 sequence, 3 beat. */
export type OutlineLevel = 1 | 2 | 3;

export function isValidOutlineLevel(level: number): level is OutlineLevel {
  return level === 1 || level === 2 || level === 3;
}

const MARKERS: readonly { level: OutlineLevel; marker: string }[] = [
  { level: 3, marker: '### ' },
  { level: 2, marker: '## ' },
  { level: 1, marker: '# ' },
];

/** The marker text of a level: "# ", "## " or "### ". */
export function markerOf(level: OutlineLevel): string {
  return `${'#'.repeat(level)} `;
}

/** The level of the marker a text starts with, or null when it starts with none. */
export function markerLevel(text: string): OutlineLevel | null {
  return MARKERS.find(({ marker }) => text.startsWith(marker))?.level ?? null;
}

/** The outline's title: its text without the marker of its own level (the whole text when that marker is absent). */
export function displayTitle(text: string, level: number): string {
  if (!isValidOutlineLevel(level)) {
    return text;
  }
  const marker = markerOf(level);
  return text.startsWith(marker) ? text.slice(marker.length) : text;
}

/** The text stripped of whichever marker it starts with; used to compare titles with outline records. */
export function stripAnyMarker(text: string): string {
  const level = markerLevel(text);
  return level === null ? text : text.slice(markerOf(level).length);
}

/** The text without its leading hash signs and the white space after them: an outline turned back into action. */
export function stripLeadingHashes(text: string): string {
  return text.replace(/^#+\s*/u, '');
}
