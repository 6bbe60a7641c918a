import { describe, expect, it } from 'vitest';
import { PALETTE } from '../../document/palette';
import { barColor, formatCount, shortName } from './statisticsFormat';

describe('statistics formatting', () => {
  it('groups digits by the interface language', () => {
    expect(formatCount(15000, 'en')).toBe('15,000');
    expect(formatCount(15000, 'de')).toBe('15.000');
  });

  it('shortens long names for the axis only past the limit', () => {
    expect(shortName('BARTHOLOMEW J', 12)).toBe('BARTHOLOMEW ...');
    expect(shortName('BARTHOLOMEW', 12)).toBe('BARTHOLOMEW');
  });

  it('takes the palette colour of a named character, else cycles the eight chart colours', () => {
    const red = PALETTE.find((color) => color.name === 'red');
    expect(barColor('red', 3)).toBe(`hsl(${red?.chart})`);
    expect(barColor(undefined, 0)).toBe('var(--chart-1)');
    expect(barColor('no-such-colour', 9)).toBe('var(--chart-2)');
  });
});
