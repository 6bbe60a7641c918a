// Generated from engine/bridge/contract/search.json by `npm run contract`: edit that file, not this one.
// `search.*`: the writer's scripts and notes searched by text.
import { defineMethod, param } from './method';

export interface SearchSelection {
  nodeIndex: number;
  runIndex: number;
  startOffset: number;
  endOffset: number;
}

export interface SearchResult {
  id: string;
  type: 'script' | 'note';
  scriptId: string;
  scriptTitle: string;
  projectId: string;
  projectName: string;
  title: string;
  excerpt: string;
  matchedText: string;
  matchIndex: number;
  inlineMarkId?: string;
  nodeIndex?: number;
  selection?: SearchSelection;
  [field: string]: unknown;
}

export interface SearchParams {
  query: string;
  userId: string;
  limit?: number;
  activeScriptId?: string | null;
}

export const searchMethods = {
  run: defineMethod<SearchParams, SearchResult[]>(
    'search.run',
    [param('query', 'string'), param('userId', 'string'), param('limit', 'integer', { optional: true }), param('activeScriptId', 'string', { optional: true, nullable: true })],
    'SearchResult[]',
  ),
};
