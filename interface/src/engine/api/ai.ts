// Generated from engine/bridge/contract/ai.json by `npm run contract`: edit that file, not this one.
// `ai.*`: the AI assistant. The page asks for new scenes or a new version of one scene and hears back the parsed
// lines, or why there are none; prompts, context and the call to the model stay in the engine.
import { defineMethod, param } from './method';
import type { VersionSummary } from './versions';

export type AIElementType = 'heading' | 'subheading' | 'action' | 'character' | 'dialogue' | 'parenthetical' | 'transition';

/** One paragraph of the model's answer. */
export interface ParsedLine {
  type: AIElementType;
  content: string;
}

/** Why an action gave no lines. */
export type AIRefusal = 'disabled' | 'notAuthenticated' | 'busy' | 'missingScene' | 'noContent' | 'noContext' | 'failed' | 'emptyReply';

/** The scene a regeneration was asked for. */
export interface AISceneFields {
  sceneId?: string;
  sceneTitle?: string;
  sceneIndex?: number;
}

export interface AILines extends AISceneFields {
  success: true;
  lines: ParsedLine[];
}

export interface AIFailure extends AISceneFields {
  success: false;
  reason: AIRefusal;
  error: string;
}

export type AIOutcome = AILines | AIFailure;

export interface AppliedLines {
  scriptId: string;
  applied: true;
  versionId?: string;
}

export const aiMethods = {
  generateScenes: defineMethod<{ scriptId: string; count: number; instructions?: string | null }, AIOutcome>(
    'ai.generateScenes',
    [param('scriptId', 'string'), param('count', 'integer'), param('instructions', 'string', { optional: true, nullable: true })],
    'AIOutcome',
  ),
  regenerateScene: defineMethod<{ scriptId: string; sceneId: string; instructions?: string | null }, AIOutcome>(
    'ai.regenerateScene',
    [param('scriptId', 'string'), param('sceneId', 'string'), param('instructions', 'string', { optional: true, nullable: true })],
    'AIOutcome',
  ),
  /** Puts an answer into a stored script (one no editor holds): appended, or in place of the scene. */
  applyLines: defineMethod<{ scriptId: string; lines: ParsedLine[]; sceneId?: string | null; userId?: string | null }, AppliedLines>(
    'ai.applyLines',
    [param('scriptId', 'string'), param('lines', 'array'), param('sceneId', 'string', { optional: true, nullable: true }), param('userId', 'string', { optional: true, nullable: true })],
    'AppliedLines',
  ),
  /** Keeps the open editor's text as the version "Before AI: {sceneTitle}" before it replaces the scene. */
  keepBeforeRegeneration: defineMethod<{ scriptId: string; content: string; sceneTitle: string; userId?: string | null }, VersionSummary>(
    'ai.keepBeforeRegeneration',
    [param('scriptId', 'string'), param('content', 'string'), param('sceneTitle', 'string'), param('userId', 'string', { optional: true, nullable: true })],
    'VersionSummary',
  ),
};
