// The count on the history button: nothing without versions, "99" above 99.
export const MAX_BADGE_COUNT = 99;

export function versionBadgeText(count: number): string | null {
  if (count <= 0) return null;
  return String(Math.min(count, MAX_BADGE_COUNT));
}
