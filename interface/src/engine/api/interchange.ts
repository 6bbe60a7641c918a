// Generated from engine/bridge/contract/interchange.json by `npm run contract`: edit that file, not this one.
// `interchange.*`: Fountain and Final Draft files in and out, PDF out, and the page starts of a document.
import { defineMethod, param } from './method';
import type { TitlePage } from './types';

export type ImportResult = { success: true; content: string; warnings: string[] } | { success: false; error: string; errorName?: string; code?: string };

export interface ImportParams {
  text: string;
  fileName?: string;
}

export interface ExportParams {
  /** The stored document text. */
  document: string;
  title: string;
  titlePage?: TitlePage | null;
}

export type TextExportResult = { success: true; fileName: string; mediaType: string; content: string } | { success: false; error: string };

/** `data` is the PDF's bytes in base64; `saved` is false: the interface offers the file. */
export type PdfExportResult = { success: true; saved: false; fileName: string; mediaType: string; data: string } | { success: false; saved: false; error: string };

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
  exportFountain: defineMethod<ExportParams, TextExportResult>(
    'interchange.exportFountain',
    [param('document', 'string'), param('title', 'string'), param('titlePage', 'object', { optional: true, nullable: true })],
    'TextExportResult',
  ),
  exportFdx: defineMethod<ExportParams, TextExportResult>(
    'interchange.exportFdx',
    [param('document', 'string'), param('title', 'string'), param('titlePage', 'object', { optional: true, nullable: true })],
    'TextExportResult',
  ),
  exportPdf: defineMethod<ExportParams, PdfExportResult>(
    'interchange.exportPdf',
    [param('document', 'string'), param('title', 'string'), param('titlePage', 'object', { optional: true, nullable: true })],
    'PdfExportResult',
  ),
  paginate: defineMethod<{ document: string }, { pageStarts: PageStart[] }>(
    'interchange.paginate',
    [param('document', 'string')],
    '{ pageStarts: PageStart[] }',
  ),
};
