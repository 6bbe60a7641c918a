// The checks on a file the writer chose for an import, before anything is parsed: its name's extension, its size
// (a Final Draft file above the cap is refused before it is read) and its text, which must be UTF-8.
import { CONFIG } from '../../config/configuration';

export type ImportKind = 'fountain' | 'fdx';

export const IMPORT_EXTENSIONS: Record<ImportKind, string> = { fountain: '.fountain', fdx: '.fdx' };

/** The chooser offers both kinds; the entry chosen decides which the name must carry. */
export const IMPORT_ACCEPT = `${IMPORT_EXTENSIONS.fountain},${IMPORT_EXTENSIONS.fdx}`;

export function hasImportExtension(kind: ImportKind, fileName: string): boolean {
  return fileName.toLowerCase().endsWith(IMPORT_EXTENSIONS[kind]);
}

const MEBIBYTE = 1024 * 1024;

/** The engine's wording for a Final Draft file above the cap, said before the file is read. */
export function oversizeError(kind: ImportKind, size: number): string | null {
  if (kind !== 'fdx' || size <= CONFIG.FDX_MAX_FILE_SIZE) return null;
  return `File too large (${(size / MEBIBYTE).toFixed(2)}MB). Maximum size is ${CONFIG.FDX_MAX_FILE_SIZE / MEBIBYTE}MB.`;
}

export const READ_FAILED = 'Failed to read file';

/** The file's text; a file that is not valid UTF-8 is not guessed at. */
export async function readImportText(file: Blob): Promise<{ text: string } | { error: string }> {
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(await file.arrayBuffer()) };
  } catch {
    return { error: READ_FAILED };
  }
}
