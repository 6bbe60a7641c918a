// The title page: seven short text fields kept in their own record beside each script, printed before the script by
// the exporters. An empty string means a field is not filled.

export interface TitlePage {
  title: string;
  author: string;
  writtenBy: string;
  basedOn: string;
  draftDate: string;
  copyright: string;
  contactInfo: string;
}

export type TitlePageField = keyof TitlePage;

/** The fields in the panel's reading order: the left column, then the right. */
export const TITLE_PAGE_FIELDS: readonly TitlePageField[] = [
  'title',
  'author',
  'writtenBy',
  'basedOn',
  'draftDate',
  'copyright',
  'contactInfo',
];

export const DEFAULT_TITLE_PAGE_TITLE = 'UNTITLED';

export function defaultTitlePage(title: string = DEFAULT_TITLE_PAGE_TITLE): TitlePage {
  return { title, author: '', writtenBy: '', basedOn: '', draftDate: '', copyright: '', contactInfo: '' };
}

/** The seven fields of a stored record; a missing or non-text field reads as empty. */
export function titlePageOf(record: Partial<Record<TitlePageField, unknown>>): TitlePage {
  const page = defaultTitlePage('');
  for (const field of TITLE_PAGE_FIELDS) {
    const value = record[field];
    page[field] = typeof value === 'string' ? value : '';
  }
  return page;
}
