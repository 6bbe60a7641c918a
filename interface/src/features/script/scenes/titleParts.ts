// A scene heading split for display: type (INT, EXT, INT./EXT ...), location, time and an extra note in brackets.
// The type is recognised only in upper case (Latin, Latin-1 accented, Cyrillic letters with dots and slashes), so a
// heading typed in lower case shows all of it as the location.
export interface TitleParts {
  type?: string;
  location: string;
  time?: string;
  extra?: string;
}

const EXTRA = /[([]([^()[\]]*)[)\]]$/;
const TIME = /\s-\s([^-]*)$/;
const TYPE = /^([A-ZÀ-ÖØ-ÞЁА-Я][A-ZÀ-ÖØ-ÞЁА-Я./]*)(?:[.\s]+)(.*)$/su;

export function titleParts(title: string): TitleParts {
  let rest = title.trim();
  const parts: TitleParts = { location: '' };
  const extra = EXTRA.exec(rest);
  if (extra !== null) {
    parts.extra = (extra[1] ?? '').trim();
    rest = rest.slice(0, extra.index).trim();
  }
  const time = TIME.exec(rest);
  if (time !== null && (time[1] ?? '').trim() !== '') {
    parts.time = (time[1] ?? '').trim();
    rest = rest.slice(0, time.index).trim();
  }
  const type = TYPE.exec(rest);
  if (type !== null && (type[2] ?? '').trim() !== '') {
    parts.type = (type[1] ?? '').replace(/\.$/, '');
    parts.location = (type[2] ?? '').trim();
  } else {
    parts.location = rest;
  }
  return parts;
}
