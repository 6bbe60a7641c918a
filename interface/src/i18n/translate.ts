// Looking a text up: walk the table from the namespace along the key's parts. A missing or empty text shows the key
// itself, unchanged, in every language (English included); there is no fallback to another language.
import type { TextTable } from './textKeys';

export function translate(table: TextTable, key: string): string {
  let node: string | TextTable | undefined = table;
  for (const part of key.split('.')) {
    if (typeof node !== 'object') return key;
    node = node[part];
  }
  return typeof node === 'string' && node !== '' ? node : key;
}
