// Generated from engine/bridge/contract/analysis.json by `npm run contract`: edit that file, not this one.
// `analysis.*`: what the engine derives from a document: its entities, the scene of each comment, statistics.
import { defineMethod, param } from './method';
import type { EntityLists, NamedEntity, SceneEntity } from './types';

export interface SceneLength {
  title: string;
  wordCount: number;
}

export interface CharacterFigures {
  id: string;
  name: string;
  dialogueCount: number;
  wordCount: number;
  percentage: number;
  color: string;
}

export interface LocationFigures {
  id: string;
  name: string;
  sceneCount: number;
  percentage: number;
  color: string;
}

export interface ElementTypeFigures {
  type: string;
  count: number;
  wordCount: number;
  percentage: number;
}

export interface ScriptStatistics {
  totalWords: number;
  totalPages: number;
  estimatedRuntime: number;
  runtimeText: string;
  totalScenes: number;
  averageSceneLength: number;
  longestScene: SceneLength | null;
  shortestScene: SceneLength | null;
  dialogueWords: number;
  actionWords: number;
  dialoguePercentage: number;
  actionPercentage: number;
  elementTypeStats: ElementTypeFigures[];
  totalCharacters: number;
  characterDialogueStats: CharacterFigures[];
  topCharactersByDialogue: CharacterFigures[];
  totalLocations: number;
  locationStats: LocationFigures[];
  topLocations: LocationFigures[];
}

export interface StatisticsParams {
  content: string;
  scriptId?: string;
  /** The lists the script store holds; without them the engine computes them from the content. */
  scenes?: SceneEntity[];
  characters?: NamedEntity[];
  locations?: NamedEntity[];
}

export const analysisMethods = {
  /** The lists of a document, computed at once. */
  calculateEntities: defineMethod<{ content: string; scriptId: string }, EntityLists>(
    'analysis.calculateEntities',
    [param('content', 'string'), param('scriptId', 'string')],
    'EntityLists',
  ),
  /** Debounced calculation: null when a newer request replaced this one before it ran. */
  requestEntities: defineMethod<{ content: string; scriptId: string }, EntityLists | null>(
    'analysis.requestEntities',
    [param('content', 'string'), param('scriptId', 'string')],
    'EntityLists | null',
  ),
  /** Comment id (inline mark) -> scene id, for comments from the first scene heading on. */
  commentScenes: defineMethod<{ content: string; scenes: SceneEntity[] }, Record<string, string>>(
    'analysis.commentScenes',
    [param('content', 'string'), param('scenes', 'array')],
    'Record<string, string>',
  ),
  statistics: defineMethod<StatisticsParams, ScriptStatistics>(
    'analysis.statistics',
    [param('content', 'string'), param('scriptId', 'string', { optional: true }), param('scenes', 'array', { optional: true }), param('characters', 'array', { optional: true }), param('locations', 'array', { optional: true })],
    'ScriptStatistics',
  ),
};
