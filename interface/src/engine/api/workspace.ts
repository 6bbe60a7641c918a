// Generated from engine/bridge/contract/workspace.json by `npm run contract`: edit that file, not this one.
// `workspace.*`: start-up work that must happen once, atomically, in the engine.
import { defineMethod, param } from './method';

export interface EnsureSampleProjectResult {
  /** True only for the call that made the sample; every other call (or a user with projects) answers false. */
  created: boolean;
  /** The sample project and its script when this call created them, else null. */
  projectId: string | null;
  scriptId: string | null;
}

export const workspaceMethods = {
  /**
   * Creates the first-run sample ("Your First Project" with the script "Untitled Screenplay" and its nine scenes,
   * derived records included) when the user has no project outside the trash. Two calls create it once.
   */
  ensureSampleProject: defineMethod<{ userId: string }, EnsureSampleProjectResult>(
    'workspace.ensureSampleProject',
    [param('userId', 'string')],
    'EnsureSampleProjectResult',
  ),
};
