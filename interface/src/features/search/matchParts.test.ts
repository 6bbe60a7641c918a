import { describe, expect, it } from 'vitest';
import { findIgnoringCase, matchParts } from './matchParts';

describe('match parts of an excerpt', () => {
  it.each([
    ['...the KITCHEN door...', 'kitchen', { before: '...the ', match: 'KITCHEN', after: ' door...' }],
    ['She waits (beat) and goes', '(beat', { before: 'She waits ', match: '(beat', after: ') and goes' }],
    ['a.*b and a.b', '.*', { before: 'a', match: '.*', after: 'b and a.b' }],
    ['<img src=x onerror=alert(1)>', '<img', { before: '', match: '<img', after: ' src=x onerror=alert(1)>' }],
  ])('%s / %s', (excerpt, matched, parts) => {
    expect(matchParts(excerpt, matched)).toEqual(parts);
  });

  it('gives nothing for an empty or absent match', () => {
    expect(matchParts('kitchen', '')).toBeNull();
    expect(matchParts('kitchen', 'garden')).toBeNull();
    expect(findIgnoringCase('INT. HOUSE', 'house')).toEqual({ start: 5, end: 10 });
    expect(findIgnoringCase('INT. HOUSE', '[')).toBeNull();
  });
});
