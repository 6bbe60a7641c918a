import { describe, expect, it } from 'vitest';
import { titleParts } from './titleParts';

describe('titleParts', () => {
  it.each([
    ['INT. KITCHEN - NIGHT (FLASHBACK)', { type: 'INT', location: 'KITCHEN', time: 'NIGHT', extra: 'FLASHBACK' }],
    ['INT./EXT. CAR - DAY', { type: 'INT./EXT', location: 'CAR', time: 'DAY' }],
    ['EXT BEACH', { type: 'EXT', location: 'BEACH' }],
    ['int. kitchen', { location: 'int. kitchen' }],
    ['ИНТ. КУХНЯ - НОЧЬ', { type: 'ИНТ', location: 'КУХНЯ', time: 'НОЧЬ' }],
    ['  EXT. MOUNTAIN-TOP ROAD - LATER [RAIN]  ', { type: 'EXT', location: 'MOUNTAIN-TOP ROAD', time: 'LATER', extra: 'RAIN' }],
    ['MONTAGE', { location: 'MONTAGE' }],
  ])('%s', (title, expected) => {
    expect(titleParts(title)).toEqual(expected);
  });
});
