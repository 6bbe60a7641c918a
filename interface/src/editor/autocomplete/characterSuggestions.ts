// Which character names a cue offers: those that begin with what was typed, compared without regard to case, in
// the order of the script's character list. A name typed in full that no longer name extends offers nothing.
export function characterSuggestions(names: readonly string[], query: string): string[] {
  if (query === '') return [];
  const wanted = query.toLocaleLowerCase();
  const matches = names.filter((name) => name.toLocaleLowerCase().startsWith(wanted));
  if (matches.length === 1 && matches[0]!.toLocaleLowerCase() === wanted) return [];
  return matches;
}
