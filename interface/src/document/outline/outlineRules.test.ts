import { describe, expect, it } from 'vitest';
import { displayTitle, markerLevel, stripAnyMarker, stripLeadingHashes } from './outlineMarkers';
import { validatedLevel } from './outlineStructure';

describe('marker level', () => {
  it.each([
    ['# Act', 1],
    ['## ', 2],
    ['### Beat one', 3],
    ['#### Deep', null],
    ['#Act', null],
    [' # Act', null],
    ['', null],
    ['##', null],
  ])('%j has level %s', (text, level) => {
    expect(markerLevel(text)).toBe(level);
  });
});

describe('titles', () => {
  it.each([
    ['## Seq', 2, 'Seq'],
    ['## Seq', 1, '## Seq'],
    ['Plain', 3, 'Plain'],
    ['# ', 1, ''],
  ])('the title of %j at level %i is %j', (text, level, title) => {
    expect(displayTitle(text, level)).toBe(title);
  });

  it('strips whichever marker a text starts with, and leading hashes with their white space', () => {
    expect(stripAnyMarker('### Beat')).toBe('Beat');
    expect(stripAnyMarker('#Beat')).toBe('#Beat');
    expect(stripLeadingHashes('##   Act One')).toBe('Act One');
    expect(stripLeadingHashes('#')).toBe('');
  });
});

describe('validated level', () => {
  it.each<[number[], [number, number, number]]>([
    [[], [1, 1, 1]],
    [[1], [1, 2, 2]],
    [[1, 2], [1, 2, 3]],
    [[1, 2, 1], [1, 2, 2]],
    [[2], [1, 1, 1]],
    [[1, 3], [1, 2, 2]],
    [[2, 3], [1, 1, 1]],
  ])('after levels %j gives %j for requests 1, 2, 3', (preceding, expected) => {
    expect([1, 2, 3].map((requested) => validatedLevel(requested, preceding))).toEqual(expected);
  });

  it('turns any other request into an act', () => {
    expect(validatedLevel(5, [1, 2])).toBe(1);
  });
});
