// The save road from the editor to the engine. A content save is one engine call (scripts.saveContent) that stores
// the text and the derived records together; the answer (and the "scripts.saved" event) brings the derived lists,
// which the script store and the project tree then show.
//
// Invariants:
// 1. Saves of one script run one at a time and in order; while one runs, newer text waits and only the newest is
//    sent next, so an older text never lands after a newer one.
// 2. A save belongs to the script it was captured for, whatever script is active when it runs.
// 3. A failed save is never dropped: its text stays pending (unless newer text replaced it) and is retried after a
//    growing delay (SAVE_RETRY_BASE_DELAY doubling up to SAVE_RETRY_MAX_DELAY); a new edit retries at once. The
//    writer sees the failure once per streak, and the save state says "error" until a save succeeds.
// 4. Derived lists older than ones already applied for the same script (a late event) are ignored.
// 5. A script open read-only (its stored text cannot be read) is never saved over.
// 6. A scene reorder is one save of its own (text and records together, no recomputation) that takes its turn in the
//    same line: it replaces the text waiting before it (it holds that text too) and runs before text typed after it.
//    It is not retried: the editor puts the scenes back and tells the writer.
import { CONFIG } from '../config/configuration';
import type {
  NoteRecord,
  RecoveredScript,
  ReorderedOutline,
  ReorderedScene,
  ReorderSaved,
  ScriptSaved,
  SupersededSave,
} from '../engine/api';
import { subscribeTo } from '../engine/api';
import type { DerivedEntities, EntityEntry, OutlineEntry, SceneEntry } from './projectTreeTypes';
import { useProjectsStore } from './ProjectsStore';
import { addSaveStatusSource, showSaveStatus, type SaveStatusSource } from './saveStatus';
import { useScriptStore } from './ScriptStore';
import { workspaceApi, workspaceBridge } from './workspaceEngine';

export interface ContentSave {
  readonly scriptId: string;
  readonly content: string;
}

/** A scene reorder on its way: the moved text and the records in their new order. */
export interface SceneReorderSave {
  readonly scriptId: string;
  readonly content: string;
  readonly scenes: ReorderedScene[];
  readonly outlines: ReorderedOutline[];
}

/**
 * A save that carries records with its text (a scene reorder, a note with its marks): one engine call, run in its turn.
 * Resolves with whether it was stored.
 */
type QueuedStep = () => Promise<void>;

interface ScriptSaveState {
  pending: string | null;
  /** Steps (reorders, notes) waiting for their turn, oldest first; each runs before `pending`, which is newer. */
  reorders: QueuedStep[];
  /** The editor holds changes it has not handed over yet (waiting for the pause). */
  editorPending: boolean;
  running: boolean;
  retryTimer: ReturnType<typeof setTimeout> | null;
  failures: number;
  lastAppliedAt: number;
  /** Resolvers of flush() callers waiting for this script to settle. */
  waiters: Array<() => void>;
}

export type SaveFailureNotifier = (scriptId: string, error: unknown) => void;
export type SaveSupersededNotifier = (superseded: SupersededSave) => void;
export type SaveRecoveredNotifier = (recovered: RecoveredScript) => void;

const states = new Map<string, ScriptSaveState>();
let notifyFailure: SaveFailureNotifier = () => {};
let notifySuperseded: SaveSupersededNotifier = () => {};
let notifyRecovered: SaveRecoveredNotifier = () => {};

/**
 * Who follows a save that the engine kept as a version because a pull had replaced the script's text (the sync
 * feature tells the writer and has the editor read the script again).
 */
export function setSaveSupersededNotifier(notifier: SaveSupersededNotifier): void {
  notifySuperseded = notifier;
}

/**
 * Who follows a save whose script another device had deleted meanwhile (the engine kept the text in the script,
 * brought out of the trash, or in a recovered copy): the sync feature tells the writer and opens the script.
 */
export function setSaveRecoveredNotifier(notifier: SaveRecoveredNotifier): void {
  notifyRecovered = notifier;
}

/** Who tells the writer that a save failed (the workspace installs a toast). */
export function setSaveFailureNotifier(notifier: SaveFailureNotifier): void {
  notifyFailure = notifier;
}

/** Tells the writer that a write of a script failed (once per streak of failures; the title page's writes too). */
export function reportSaveFailure(scriptId: string, error: unknown): void {
  notifyFailure(scriptId, error);
}

function stateOf(scriptId: string): ScriptSaveState {
  let state = states.get(scriptId);
  if (state === undefined) {
    state = { pending: null, reorders: [], editorPending: false, running: false, retryTimer: null, failures: 0, lastAppliedAt: 0, waiters: [] };
    states.set(scriptId, state);
  }
  return state;
}

function isActive(scriptId: string): boolean {
  return useScriptStore.getState().activeScriptId === scriptId;
}

function contentStatus(scriptId: string): ReturnType<SaveStatusSource> {
  const state = states.get(scriptId);
  if (state === undefined) return 'saved';
  return state.running
    ? 'saving'
    : state.failures > 0
      ? 'error'
      : state.pending !== null || state.editorPending
        ? 'pending'
        : 'saved';
}
addSaveStatusSource(contentStatus);

function showStatus(scriptId: string): void {
  showSaveStatus(scriptId);
}

function settle(state: ScriptSaveState): void {
  if (state.running || (state.pending !== null && state.failures === 0)) return;
  const waiters = state.waiters.splice(0);
  for (const resolve of waiters) resolve();
}

function retryDelay(failures: number): number {
  return Math.min(CONFIG.SAVE_RETRY_BASE_DELAY * 2 ** (failures - 1), CONFIG.SAVE_RETRY_MAX_DELAY);
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Keeps the writer's colours and descriptions on computed records whose ids match records in the store. */
function keepWritersChoices(computed: DerivedEntities): DerivedEntities {
  const store = useScriptStore.getState();
  const colourOf = (list: Array<SceneEntry | OutlineEntry>) => new Map(list.map((item) => [item.id, item.color]));
  const descriptionOf = (list: EntityEntry[]) => new Map(list.map((item) => [item.id, item.description]));
  const sceneColours = colourOf(store.scenes);
  const outlineColours = colourOf(store.outlines);
  const withColour = <T extends SceneEntry | OutlineEntry>(item: T, colours: Map<string, string | undefined>): T => {
    const kept = colours.get(item.id);
    return item.color === undefined && kept !== undefined ? { ...item, color: kept } : item;
  };
  const withDescription = (item: EntityEntry, descriptions: Map<string, string | undefined>): EntityEntry => {
    const kept = descriptions.get(item.id);
    return (item.description === undefined || item.description === '') && kept !== undefined && kept !== ''
      ? { ...item, description: kept }
      : item;
  };
  const characters = descriptionOf(store.characters);
  const locations = descriptionOf(store.locations);
  const props = descriptionOf(store.props);
  return {
    scenes: computed.scenes.map((scene) => withColour(scene, sceneColours)),
    outlines: computed.outlines.map((outline) => withColour(outline, outlineColours)),
    characters: computed.characters.map((entry) => withDescription(entry, characters)),
    locations: computed.locations.map((entry) => withDescription(entry, locations)),
    props: computed.props.map((entry) => withDescription(entry, props)),
  };
}

/** Puts a save's derived lists where the writer sees them: the project tree always, the script store when active. */
export function applySavedEntities(saved: ScriptSaved): void {
  const state = stateOf(saved.scriptId);
  if (saved.savedAt < state.lastAppliedAt) return;
  state.lastAppliedAt = saved.savedAt;
  const entities = isActive(saved.scriptId) ? keepWritersChoices(saved.entities) : saved.entities;
  if (isActive(saved.scriptId)) {
    const store = useScriptStore.getState();
    store.setDerivedLists(entities);
    // Notes follow their marked text into the scene it now stands in.
    if (saved.reassignedNotes.length > 0) {
      const moved = new Map(saved.reassignedNotes.map((note) => [note.id, note.sceneId]));
      store.setNotes(store.notes.map((note) => (moved.has(note.id) ? { ...note, sceneId: moved.get(note.id) } : note)));
    }
    console.info('[Script Integration] Updated stores with calculated entities:', {
      scenes: entities.scenes.length,
      outlines: entities.outlines.length,
      characters: entities.characters.length,
      locations: entities.locations.length,
      props: entities.props.length,
    });
  }
  useProjectsStore.getState().updateScriptEntities(saved.scriptId, entities);
}

/** Hands a reorder to the engine; true when stored. A failure is logged and not retried. */
async function runReorder(
  scriptId: string,
  state: ScriptSaveState,
  save: SceneReorderSave,
  done: (stored: boolean) => void,
): Promise<void> {
  try {
    const saved: ReorderSaved = await workspaceApi().scenes.saveReordered({
      scriptId,
      content: save.content,
      scenes: save.scenes,
      outlines: save.outlines,
    });
    if ('superseded' in saved) notifySuperseded(saved);
    else if ('entities' in saved) {
      applySavedEntities(saved);
      if (saved.recovered !== undefined) notifyRecovered(saved.recovered);
    } else {
      state.lastAppliedAt = Math.max(state.lastAppliedAt, saved.savedAt);
      if (isActive(scriptId)) {
        const store = useScriptStore.getState();
        useProjectsStore.getState().updateScriptEntities(scriptId, {
          scenes: store.scenes,
          outlines: store.outlines,
          characters: store.characters,
          locations: store.locations,
          props: store.props,
        });
      }
    }
    done(true);
  } catch (error) {
    console.error('[Script Integration] Error saving reordered scenes:', error);
    done(false);
  }
}

async function runSaves(scriptId: string): Promise<void> {
  const state = stateOf(scriptId);
  if (state.running) return;
  while (state.reorders.length > 0) {
    const step = state.reorders.shift() as QueuedStep;
    state.running = true;
    showStatus(scriptId);
    if (isActive(scriptId)) useScriptStore.getState().setIsSavingScript(true);
    await step();
    state.running = false;
    if (isActive(scriptId)) useScriptStore.getState().setIsSavingScript(false);
  }
  while (state.pending !== null) {
    const content = state.pending;
    state.pending = null;
    state.running = true;
    showStatus(scriptId);
    if (isActive(scriptId)) useScriptStore.getState().setIsSavingScript(true);
    console.info('[Script Integration] onEditorContentChange called for script:', scriptId);
    console.info('[Script Integration] Content length:', content.length);
    try {
      // The saving state stays up long enough to be seen.
      const [saved] = await Promise.all([
        workspaceApi().scripts.saveContent({ scriptId, content }),
        delay(CONFIG.SAVE_MIN_VISIBLE_TIME),
      ]);
      state.failures = 0;
      if ('superseded' in saved) notifySuperseded(saved);
      else {
        applySavedEntities(saved);
        if (saved.recovered !== undefined) notifyRecovered(saved.recovered);
      }
    } catch (error) {
      console.error('[Script Integration] Error saving script:', error);
      // Newer text replaces the failed one; otherwise the failed text waits for its retry.
      state.pending ??= content;
      state.failures += 1;
      if (state.failures === 1) notifyFailure(scriptId, error);
      state.running = false;
      if (isActive(scriptId)) useScriptStore.getState().setIsSavingScript(false);
      if (state.reorders.length > 0) {
        // A reorder waits for no retry: it holds the newest text.
        void runSaves(scriptId);
        return;
      }
      scheduleRetry(scriptId);
      showStatus(scriptId);
      settle(state);
      return;
    }
    state.running = false;
    if (isActive(scriptId)) useScriptStore.getState().setIsSavingScript(false);
    if (state.reorders.length > 0) {
      void runSaves(scriptId);
      return;
    }
  }
  showStatus(scriptId);
  settle(state);
}

/**
 * Stores a scene reorder (`saveReorderedScenes`): the moved text with the scene and outline records, in one engine
 * call, in its turn among the script's saves. Resolves true once stored, false when the engine refused it (nothing
 * of it was stored then).
 */
export function saveSceneReorder(save: SceneReorderSave): Promise<boolean> {
  const state = stateOf(save.scriptId);
  return queueStep(save.scriptId, save.content, (done) => runReorder(save.scriptId, state, save, done));
}

/** A note with its marks: the text and the note record in one engine call (see `notes.saveWithContent`). */
export interface NoteSave {
  readonly scriptId: string;
  readonly content: string;
  readonly note?: NoteRecord;
  readonly removeNoteId?: string;
}

/** Stores a note with its marks in its turn among the script's saves; true once stored, false when refused. */
export function saveNoteWithContent(save: NoteSave): Promise<boolean> {
  return queueStep(save.scriptId, save.content, async (done) => {
    try {
      const saved = await workspaceApi().notes.saveWithContent({
        scriptId: save.scriptId,
        content: save.content,
        ...(save.note === undefined ? {} : { note: save.note }),
        ...(save.removeNoteId === undefined ? {} : { removeNoteId: save.removeNoteId }),
      });
      if ('superseded' in saved) notifySuperseded(saved);
      else applySavedEntities(saved);
      done(true);
    } catch (error) {
      console.error('Error saving comment:', error);
      done(false);
    }
  });
}

function queueStep(scriptId: string, content: string, run: (done: (stored: boolean) => void) => Promise<void>): Promise<boolean> {
  const state = stateOf(scriptId);
  // The reorder's text includes whatever was waiting: that older text must not land after it.
  state.pending = null;
  if (state.retryTimer !== null) {
    clearTimeout(state.retryTimer);
    state.retryTimer = null;
  }
  state.failures = 0;
  if (isActive(scriptId)) useScriptStore.getState().setEditorContent(content);
  const stored = new Promise<boolean>((resolve) => state.reorders.push(() => run(resolve)));
  void runSaves(scriptId);
  return stored;
}

function scheduleRetry(scriptId: string): void {
  const state = stateOf(scriptId);
  if (state.retryTimer !== null) clearTimeout(state.retryTimer);
  state.retryTimer = setTimeout(() => {
    state.retryTimer = null;
    void runSaves(scriptId);
  }, retryDelay(state.failures));
}

/**
 * Stores edited content for the script it was captured for (`onEditorContentChange`). The newest text of a script
 * wins; a retry waiting after a failure runs at once.
 */
export function onEditorContentChange(save: ContentSave): void {
  if (isActive(save.scriptId) && useScriptStore.getState().unreadableDocumentError !== null) {
    // Open read-only: its stored text could not be read, and no text from this page may replace it.
    console.error('[Script Integration] Save refused: the stored text of this script cannot be read:', save.scriptId);
    return;
  }
  const state = stateOf(save.scriptId);
  state.pending = save.content;
  state.editorPending = false;
  if (state.retryTimer !== null) {
    clearTimeout(state.retryTimer);
    state.retryTimer = null;
  }
  if (isActive(save.scriptId)) useScriptStore.getState().setEditorContent(save.content);
  void runSaves(save.scriptId);
}

/** Marks the active script as holding edits that wait for the pause. */
export function markContentPending(scriptId: string): void {
  const state = stateOf(scriptId);
  state.editorPending = true;
  showStatus(scriptId);
}

/**
 * Sends every waiting text now (retries included) and resolves when each script has either stored its text or
 * failed once more. Used before the page goes away.
 */
export async function flushContentSaves(): Promise<void> {
  const waits: Promise<void>[] = [];
  for (const [scriptId, state] of states) {
    if (state.pending === null && !state.running) continue;
    if (state.retryTimer !== null) {
      clearTimeout(state.retryTimer);
      state.retryTimer = null;
    }
    // A retry now counts as a fresh attempt: wait for its outcome, not for the earlier failure.
    state.failures = 0;
    waits.push(new Promise((resolve) => state.waiters.push(resolve)));
    void runSaves(scriptId);
  }
  await Promise.all(waits);
}

/** Resolves once the script has no save running or waiting (or its last attempt failed): reads then see its text. */
export function saveSettled(scriptId: string): Promise<void> {
  const state = states.get(scriptId);
  if (
    state === undefined ||
    (!state.running && state.reorders.length === 0 && (state.pending === null || state.failures > 0))
  ) {
    return Promise.resolve();
  }
  return new Promise((resolve) => state.waiters.push(resolve));
}

/** True while the script's last content save failed (and waits for its retry). */
export function contentSaveFailed(scriptId: string): boolean {
  return (states.get(scriptId)?.failures ?? 0) > 0;
}

/** True while some script has text that is not stored yet. */
export function hasUnsavedContent(): boolean {
  return [...states.values()].some((state) => state.pending !== null || state.running || state.reorders.length > 0);
}

/** Stores the selection of a script (`onCursorPositionChange`). */
export async function onCursorPositionChange(cursorPosition: string, scriptId: string): Promise<void> {
  console.info('[Script Integration] onCursorPositionChange called for script:', scriptId);
  if (isActive(scriptId)) useScriptStore.getState().setCursorPosition(cursorPosition);
  try {
    await workspaceApi().scripts.saveCursor({ scriptId, cursorPosition });
  } catch (error) {
    console.error('[Script Integration] Error saving cursor position:', error);
  }
}

/** Follows saves the engine reports (also those this page did not ask for). Returns the unsubscribe function. */
export function followSavedEvents(): () => void {
  return subscribeTo(workspaceBridge(), 'scripts.saved', (saved) => applySavedEntities(saved));
}

/** Forgets every script's save state (tests). */
export function resetScriptSaving(): void {
  for (const state of states.values()) {
    if (state.retryTimer !== null) clearTimeout(state.retryTimer);
  }
  states.clear();
  notifyFailure = () => {};
}
