// Generated from engine/bridge/contract/projects.json by `npm run contract`: edit that file, not this one.
// `projects.*`: project records and the project tree the sidebar shows.
import { defineMethod, param } from './method';
import type { Fields, ProjectRecord } from './types';

/** A character, location or prop in a tree entry. */
export interface TreeNamedEntry {
  id: string;
  name: string;
  description?: string;
  color: string;
}

export interface TreeSceneEntry {
  id: string;
  documentOrder: number;
  number: number;
  title: string;
  excerpt?: string;
  color?: string;
  /** The scene's characters (its characterIds looked up among the script's characters; unknown ids left out). */
  characters: TreeNamedEntry[];
}

export interface TreeScriptEntry {
  id: string;
  title: string;
  isFavorite: boolean;
  projectId: string;
  scenes: TreeSceneEntry[];
  characters: TreeNamedEntry[];
  locations: TreeNamedEntry[];
  props: TreeNamedEntry[];
}

export interface TreeProjectEntry {
  id: string;
  name: string;
  isPrivate: boolean;
  scripts: TreeScriptEntry[];
}

/**
 * The project tree, read in one pass: projects outside the trash split by `isPrivate`, scripts outside the trash, each
 * list in the display order kept in the user's preferences (`uiOrder`), unknown ids after, in read order.
 */
export interface ProjectTree {
  privateProjects: TreeProjectEntry[];
  publicProjects: TreeProjectEntry[];
}

export interface TrashedScriptEntry {
  id: string;
  title: string;
  projectId: string;
  /** 0 when the record has none. */
  deletedAt: number;
}

/** A trashed script whose project is not in the trash. */
export interface TrashedLooseScript extends TrashedScriptEntry {
  /** "Deleted Project" when the project record is gone. */
  projectName: string;
}

export interface TrashedProjectEntry {
  id: string;
  name: string;
  isPrivate: boolean;
  deletedAt: number;
  /** All the project's scripts. */
  scripts: TrashedScriptEntry[];
}

/** The trash in one read: trashed projects with their scripts, and trashed scripts whose project is not among them. */
export interface TrashLists {
  trashedProjects: TrashedProjectEntry[];
  trashedScripts: TrashedLooseScript[];
}

/** How many projects and scripts went for good. */
export interface EmptiedTrash {
  projects: number;
  scripts: number;
}

export const projectsMethods = {
  loadTree: defineMethod<{ userId: string }, ProjectTree>(
    'projects.loadTree',
    [param('userId', 'string')],
    'ProjectTree',
  ),
  save: defineMethod<{ fields: Fields<ProjectRecord> }, ProjectRecord>(
    'projects.save',
    [param('fields', 'object')],
    'ProjectRecord',
  ),
  /** The user's projects outside the trash. */
  load: defineMethod<{ userId: string }, ProjectRecord[]>(
    'projects.load',
    [param('userId', 'string')],
    'ProjectRecord[]',
  ),
  get: defineMethod<{ id: string }, ProjectRecord | null>(
    'projects.get',
    [param('id', 'string')],
    'ProjectRecord | null',
  ),
  softDelete: defineMethod<{ id: string }, boolean>('projects.softDelete', [param('id', 'string')], 'boolean'),
  loadTrashed: defineMethod<{ userId: string }, ProjectRecord[]>(
    'projects.loadTrashed',
    [param('userId', 'string')],
    'ProjectRecord[]',
  ),
  deleteForever: defineMethod<{ id: string }, boolean>('projects.deleteForever', [param('id', 'string')], 'boolean'),
  /** The whole trash in one read, without any script's content. */
  loadTrash: defineMethod<{ userId: string }, TrashLists>(
    'projects.loadTrash',
    [param('userId', 'string')],
    'TrashLists',
  ),
  /**
   * Deletes for good the given trashed projects (with all their scripts) and trashed scripts, with their dependent
   * records, in one transaction; ids no longer in the trash are left alone. Answers how many went.
   */
  emptyTrash: defineMethod<{ projectIds: string[]; scriptIds: string[] }, EmptiedTrash>(
    'projects.emptyTrash',
    [param('projectIds', 'array'), param('scriptIds', 'array')],
    'EmptiedTrash',
  ),
};
