// The assistant inside the open script's editor: takes the answers meant for this script, and shows what is running
// (the progress block after the end of the script while new scenes are written, the overlay over the scene being
// rewritten). Drawn into the editor's own box so both scroll with the text.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $getRoot } from 'lexical';
import { useEffect, useLayoutEffect, useState, type JSX } from 'react';
import { createPortal } from 'react-dom';
import { Spinner } from '../../components/Spinner';
import { CONFIG } from '../../config/configuration';
import { useT } from '../../i18n';
import { useAIStore } from '../../stores/AIStore';
import { useScriptStore } from '../../stores/ScriptStore';
import { scrollAreaOf, scrollNearTop } from './arrivalEffect';
import { SparkleIcon } from './aiIcons';
import { $findSceneHeading, $isSceneHeading, registerAIInsertion } from './registerAIInsertion';
import './ai.css';

function useEditorBox(): HTMLElement | null {
  const [editor] = useLexicalComposerContext();
  const [box, setBox] = useState<HTMLElement | null>(() => editor.getRootElement()?.parentElement ?? null);
  useEffect(
    () => editor.registerRootListener((root) => setBox(root?.parentElement ?? null)),
    [editor],
  );
  return box;
}

function GeneratingBlock({ box }: { box: HTMLElement }): JSX.Element {
  const t = useT();
  useEffect(() => {
    const timer = setTimeout(() => {
      const area = scrollAreaOf(box);
      area?.scrollTo({ top: area.scrollHeight, behavior: 'smooth' });
    }, CONFIG.AI_PROGRESS_SCROLL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [box]);
  return createPortal(
    <div className="ai-progress" data-testid="ai-generating" role="status">
      <SparkleIcon className="ai-progress__sparkle" />
      <Spinner label={t('editor.ai.generatingNewScenes')} />
      <span>{t('editor.ai.generatingNewScenes')}</span>
    </div>,
    box,
  );
}

interface OverlayBox {
  top: number;
  height: number;
}

function RegeneratingOverlay({ box, sceneId }: { box: HTMLElement; sceneId: string }): JSX.Element | null {
  const t = useT();
  const [editor] = useLexicalComposerContext();
  const scene = useScriptStore((state) => state.scenes.find((entry) => entry.id === sceneId));
  const [place, setPlace] = useState<OverlayBox | null>(null);
  const [scrolled, setScrolled] = useState(false);

  useLayoutEffect(() => {
    if (scene === undefined) return;
    const scenes = [...useScriptStore.getState().scenes].sort((a, b) => a.documentOrder - b.documentOrder);
    const position = scenes.findIndex((entry) => entry.id === sceneId);
    const measure = () => {
      const keys = editor.getEditorState().read(() => {
        const heading = $findSceneHeading(position, scene.title);
        if (heading === null) return null;
        let next = heading.getNextSibling();
        while (next !== null && !$isSceneHeading(next)) next = next.getNextSibling();
        return { heading: heading.getKey(), next: next?.getKey() ?? null, last: $getRoot().getLastChild()?.getKey() };
      });
      if (keys === null) return setPlace(null);
      const headingElement = editor.getElementByKey(keys.heading);
      if (headingElement === null) return setPlace(null);
      const boxTop = box.getBoundingClientRect().top;
      const top = headingElement.getBoundingClientRect().top - boxTop;
      const nextElement = keys.next === null ? null : editor.getElementByKey(keys.next);
      const lastElement = keys.last === undefined ? null : editor.getElementByKey(keys.last);
      const bottom =
        nextElement !== null
          ? nextElement.getBoundingClientRect().top - boxTop
          : (lastElement?.getBoundingClientRect().bottom ?? headingElement.getBoundingClientRect().bottom) - boxTop;
      setPlace({ top, height: Math.max(CONFIG.AI_OVERLAY_MIN_HEIGHT, bottom - top) });
      if (!scrolled) {
        scrollNearTop(headingElement);
        setScrolled(true);
      }
    };
    measure();
    const unregister = editor.registerUpdateListener(() => measure());
    const resize = new ResizeObserver(() => measure());
    resize.observe(box);
    return () => {
      unregister();
      resize.disconnect();
    };
  }, [box, editor, scene, sceneId, scrolled]);

  if (place === null) return null;
  return createPortal(
    <div
      className="ai-scene-overlay"
      data-testid="ai-regenerating"
      role="status"
      style={{ top: place.top, height: place.height }}
    >
      <div className="ai-scene-overlay__label">
        <SparkleIcon className="ai-progress__sparkle" />
        <Spinner label={t('editor.ai.regenerating')} />
        <span>{t('editor.ai.regenerating')}</span>
        <span className="ai-scene-overlay__title">{scene?.title || t('editor.ai.scene')}</span>
      </div>
    </div>,
    box,
  );
}

export function AIEditorPlugin(): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  // The editor is made afresh for each script: the script open when it mounted is the one it holds.
  const [scriptId] = useState(() => useScriptStore.getState().activeScriptId);
  const box = useEditorBox();
  const enabled = useAIStore((state) => state.assistantEnabled);
  const generating = useAIStore((state) => state.isGenerating && state.requestScriptId === scriptId);
  const regenerating = useAIStore((state) => (state.requestScriptId === scriptId ? state.regeneratingSceneId : null));

  useEffect(() => {
    if (scriptId === null) return;
    return registerAIInsertion(editor, scriptId);
  }, [editor, scriptId]);

  if (box === null || !enabled) return null;
  return (
    <>
      {generating ? <GeneratingBlock box={box} /> : null}
      {regenerating !== null ? <RegeneratingOverlay box={box} sceneId={regenerating} /> : null}
    </>
  );
}
