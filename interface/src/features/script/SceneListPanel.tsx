// The scene sidebar's simple form: the open script's scenes, numbered, each a button that brings its heading into
// view in the editor. The list follows every save (the derived scenes come back with it).
import * as ContextMenu from '@radix-ui/react-context-menu';
import type { JSX } from 'react';
import { GenerateScenesButton, RegenerateSceneButton, RegenerateSceneMenuItem } from '../ai/entryPoints';
import { useT } from '../../i18n';
import { useScriptStore } from '../../stores/ScriptStore';
import './workspace.css';

export function SceneListPanel(): JSX.Element {
  const t = useT();
  const activeScriptId = useScriptStore((state) => state.activeScriptId);
  const scenes = useScriptStore((state) => state.scenes);
  const activeSceneId = useScriptStore((state) => state.activeSceneId);
  const ordered = [...scenes].sort((a, b) => a.documentOrder - b.documentOrder);
  return (
    <nav className="scene-list" aria-label={t('workspace.sceneList.label')}>
      <h2 className="scene-list__header">{t('sceneSidebar.header')}</h2>
      {activeScriptId === null ? (
        <p className="scene-list__empty">{t('sceneSidebar.emptyState.noScript')}</p>
      ) : ordered.length === 0 ? (
        <p className="scene-list__empty">{t('sceneSidebar.emptyState.noScenes')}</p>
      ) : (
        <ol className="scene-list__items">
          {ordered.map((scene) => (
            <ContextMenu.Root key={scene.id} modal={false}>
              <ContextMenu.Trigger asChild>
            <li className="scene-list__row">
              <button
                type="button"
                className={`scene-list__item${scene.id === activeSceneId ? ' scene-list__item--active' : ''}`}
                onClick={() => useScriptStore.getState().setTargetSceneIdToScroll(scene.id)}
                data-scene-number={scene.number}
              >
                <span className="scene-list__number">{scene.number}</span>
                <span className="scene-list__title">{scene.title || t('workspace.sceneList.untitled')}</span>
              </button>
              <RegenerateSceneButton sceneId={scene.id} />
            </li>
              </ContextMenu.Trigger>
              <ContextMenu.Portal>
                <ContextMenu.Content className="menu" collisionPadding={8}>
                  <RegenerateSceneMenuItem sceneId={scene.id} />
                </ContextMenu.Content>
              </ContextMenu.Portal>
            </ContextMenu.Root>
          ))}
        </ol>
      )}
      {activeScriptId !== null ? (
        <footer className="scene-list__footer">
          <GenerateScenesButton />
        </footer>
      ) : null}
    </nav>
  );
}
