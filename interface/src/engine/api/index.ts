// The typed engine contract: every engine area as an object of typed calls over one bridge.
//   const api = createEngineApi(bridge); const { userId } = await api.identity.anonymousUserId();
// Each area file also exports its method descriptions; contract.test.ts checks them against manifest.json, which
// the engine build generates from its method table.
import type { EngineBridge } from '../bridgeTypes';
import { aiMethods } from './ai';
import { analysisMethods } from './analysis';
import { authMethods } from './auth';
import { backupMethods } from './backup';
import { charactersMethods } from './characters';
import { connectionMethods } from './connection';
import { configMethods, engineMethods } from './engine';
import { feedbackMethods } from './feedback';
import { identityMethods } from './identity';
import { interchangeMethods } from './interchange';
import { locationsMethods } from './locations';
import { bindArea, type BoundArea, type MethodDescription } from './method';
import { notesMethods } from './notes';
import { outlinesMethods } from './outlines';
import { projectsMethods } from './projects';
import { propsMethods } from './props';
import { kvMethods, recordsMethods, storeMethods } from './records';
import { scenesMethods } from './scenes';
import { scriptMetadataMethods } from './scriptMetadata';
import { scriptsMethods } from './scripts';
import { searchMethods } from './search';
import { syncMethods } from './sync';
import { userPreferencesMethods } from './userPreferences';
import { versionsMethods } from './versions';
import { workspaceMethods } from './workspace';

export const engineAreas = {
  engine: engineMethods,
  config: configMethods,
  store: storeMethods,
  records: recordsMethods,
  kv: kvMethods,
  identity: identityMethods,
  auth: authMethods,
  connection: connectionMethods,
  workspace: workspaceMethods,
  projects: projectsMethods,
  scripts: scriptsMethods,
  scriptMetadata: scriptMetadataMethods,
  userPreferences: userPreferencesMethods,
  scenes: scenesMethods,
  outlines: outlinesMethods,
  characters: charactersMethods,
  locations: locationsMethods,
  props: propsMethods,
  notes: notesMethods,
  analysis: analysisMethods,
  search: searchMethods,
  interchange: interchangeMethods,
  versions: versionsMethods,
  backup: backupMethods,
  sync: syncMethods,
  feedback: feedbackMethods,
  ai: aiMethods,
} as const;

type Areas = typeof engineAreas;

export type EngineApi = { [Area in keyof Areas]: BoundArea<Areas[Area]> };

export function createEngineApi(bridge: EngineBridge): EngineApi {
  const api: Record<string, unknown> = {};
  for (const [name, area] of Object.entries(engineAreas)) api[name] = bindArea(bridge, area);
  return api as EngineApi;
}

/** Every method the contract names, across all areas. */
export function contractMethods(): MethodDescription[] {
  return Object.values(engineAreas).flatMap((area) => Object.values(area) as MethodDescription[]);
}

export type * from './types';
export type { EngineEvents, EngineEventName, AuthChanged, AuthEvent, Notice, NoticeKey } from './events';
export type {
  AppUser, UserState, Outcome, Failure, ProfileErrorCode, SignInResult, SignUpResult, CallbackResult,
} from './auth';
export type { ConnectionState } from './connection';
export type { AIOutcome, AIRefusal, ParsedLine } from './ai';
export type { FeedbackOutcome, FeedbackStatus } from './feedback';
export { subscribeTo, engineEventNames } from './events';
export type { ProjectTree, TreeProjectEntry, TreeScriptEntry, TreeSceneEntry, TreeNamedEntry } from './projects';
export type { LoadedScript, LoadedScene, ScriptSaved, SupersededSave, RecoveredScript, RestoreOutcome } from './scripts';
export type { EnsureSampleProjectResult } from './workspace';
export type { EngineVersion } from './engine';
export type { ReorderedScene, ReorderedOutline, ReorderSaved, ReorderStored } from './scenes';
export type { VersionSummary, VersionsChanged, RestoredVersion } from './versions';
export type {
  BackupStatistics,
  BackupStatus,
  BackupExportResult,
  BackupImportMode,
  BackupImportResult,
} from './backup';
export type {
  SyncStatus,
  SyncFailedItem,
  SyncOperation,
  SyncQueueItem,
  SyncConflict,
  SyncFullSyncEvent,
} from './sync';
export type { ImportedNote, ImportResult, ExportFormat, PdfExportResult, TextExportResult } from './interchange';
export type { ScriptStatistics, CharacterFigures, LocationFigures, ElementTypeFigures } from './analysis';
export type { SearchResult } from './search';
