// Generated from engine/bridge/contract/interchange.json by `npm run contract`: edit that file, not this one.
// `interchange.*`: Fountain and Final Draft files in and out, PDF out, and the page starts of a document.
import { defineMethod, param } from './method';
import type { TitlePage } from './types';

/** A note the file carried; the imported content marks its text with comment runs of `inlineMarkId`. */
export interface ImportedNote {
  inlineMarkId: string;
  content: string;
  color: string;
}

export type ImportResult = { success: true; content: string; warnings: string[]; titlePage?: TitlePage; notes?: ImportedNote[] } | { success: false; error: string; errorName?: string; code?: string };

export interface ImportParams {
  text: string;
  fileName?: string;
}

/**
 * Where the engine writes the file itself: "downloads" (the writer's Downloads folder, under a name no other file has)
 * or "path" (`path`, chosen in the save dialog, replaced whole). Without a target the bytes come back.
 */
export type ExportTarget = 'downloads' | 'path';

export interface ExportParams {
  /** The stored document text. */
  document: string;
  title: string;
  titlePage?: TitlePage | null;
  target?: ExportTarget;
  path?: string | null;
}

export interface FountainExportParams {
  /** The stored document text. */
  document: string;
  title: string;
  titlePage?: TitlePage | null;
  target?: ExportTarget;
  path?: string | null;
  /** The notes' texts by inline mark id, written where their marks stand. */
  notes?: Record<string, string> | null;
}

/** A file the engine wrote: where it is now. */
export interface SavedExport {
  success: true;
  saved: true;
  fileName: string;
  path: string;
  mediaType: string;
}

export type TextExportResult = { success: true; saved?: undefined; fileName: string; mediaType: string; content: string } | SavedExport | { success: false; saved?: false; error: string };

/** `data` is the PDF's bytes in base64 when the engine did not write the file itself (`saved` false). */
export type PdfExportResult = { success: true; saved: false; fileName: string; mediaType: string; data: string } | SavedExport | { success: false; saved: false; error: string };

export type ExportFormat = 'pdf' | 'fountain' | 'fdx';

/** `available` false where the window has no save dialog; `path` null when the writer cancelled it. */
export interface SavePathChoice {
  available: boolean;
  path: string | null;
}

export interface PageStart {
  key: string;
  index: number;
  pageNumber: number;
  isManualBreak: boolean;
}

export const interchangeMethods = {
  importFountain: defineMethod<ImportParams, ImportResult>(
    'interchange.importFountain',
    [param('text', 'string'), param('fileName', 'string', { optional: true })],
    'ImportResult',
  ),
  importFdx: defineMethod<ImportParams, ImportResult>(
    'interchange.importFdx',
    [param('text', 'string'), param('fileName', 'string', { optional: true })],
    'ImportResult',
  ),
  exportFountain: defineMethod<FountainExportParams, TextExportResult>(
    'interchange.exportFountain',
    [param('document', 'string'), param('title', 'string'), param('titlePage', 'object', { optional: true, nullable: true }), param('target', 'string', { optional: true }), param('path', 'string', { optional: true, nullable: true }), param('notes', 'object', { optional: true, nullable: true })],
    'TextExportResult',
  ),
  exportFdx: defineMethod<ExportParams, TextExportResult>(
    'interchange.exportFdx',
    [param('document', 'string'), param('title', 'string'), param('titlePage', 'object', { optional: true, nullable: true }), param('target', 'string', { optional: true }), param('path', 'string', { optional: true, nullable: true })],
    'TextExportResult',
  ),
  exportPdf: defineMethod<ExportParams, PdfExportResult>(
    'interchange.exportPdf',
    [param('document', 'string'), param('title', 'string'), param('titlePage', 'object', { optional: true, nullable: true }), param('target', 'string', { optional: true }), param('path', 'string', { optional: true, nullable: true })],
    'PdfExportResult',
  ),
  /** The window's own save dialog, suggesting the export's file name. */
  chooseSavePath: defineMethod<{ title: string; format: ExportFormat }, SavePathChoice>(
    'interchange.chooseSavePath',
    [param('title', 'string'), param('format', 'string')],
    'SavePathChoice',
  ),
  paginate: defineMethod<{ document: string }, { pageStarts: PageStart[] }>(
    'interchange.paginate',
    [param('document', 'string')],
    '{ pageStarts: PageStart[] }',
  ),
};
