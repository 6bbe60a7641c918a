// The open script's figures while the statistics dialog is open: computed by the engine from the stored document
// and the entity lists, again whenever either changes. The editor's waiting edit is handed over when the dialog
// opens, so the figures include the last words typed; an answer that arrives after a newer request is dropped.
import { useEffect, useRef, useState } from 'react';
import type { ScriptStatistics } from '../../engine/api';
import { flushOpenEditors } from '../../stores/editorFlush';
import { useScriptStore } from '../../stores/ScriptStore';
import { workspaceApi } from '../../stores/workspaceEngine';

export function useScriptStatistics(open: boolean): ScriptStatistics | null {
  const [figures, setFigures] = useState<ScriptStatistics | null>(null);
  const latest = useRef(0);
  const scriptId = useScriptStore((state) => state.activeScriptId);
  const content = useScriptStore((state) => state.editorContent);
  const scenes = useScriptStore((state) => state.scenes);
  const characters = useScriptStore((state) => state.characters);
  const locations = useScriptStore((state) => state.locations);

  useEffect(() => {
    if (open) flushOpenEditors();
  }, [open]);

  useEffect(() => {
    if (!open) {
      latest.current += 1;
      setFigures(null);
      return;
    }
    const request = ++latest.current;
    workspaceApi()
      .analysis.statistics({
        content: content ?? '',
        scriptId: scriptId ?? undefined,
        scenes: scenes,
        characters: characters,
        locations: locations,
      })
      .then((answer) => {
        if (request === latest.current) setFigures(answer);
      })
      .catch((error: unknown) => console.error('Error parsing editor content for statistics:', error));
  }, [open, scriptId, content, scenes, characters, locations]);

  return figures;
}
