// The shapes the project tree and the active script share, as the engine hands them out: a project holds script
// entries, and a script entry carries the derived records the sidebar and the views show (scenes with their
// characters, characters, locations, props).
export type {
  TreeNamedEntry as EntityEntry,
  TreeProjectEntry as ProjectEntry,
  TreeSceneEntry as SceneEntry,
  TreeScriptEntry as ScriptEntry,
} from '../engine/api/projects';
export type { EntityLists as DerivedEntities, OutlineEntity as OutlineEntry } from '../engine/api/types';
