// Where the writer reaches the assistant from the scene sidebar: the footer's sparkle button ("Generate scenes with
// AI"), and for each scene a sparkle button and a context-menu item ("Regenerate with AI"). All of them are gone while
// the assistant is switched off, disabled while an AI action runs, and ask a guest to sign in first.
import * as ContextMenu from '@radix-ui/react-context-menu';
import type { JSX } from 'react';
import { IconButton } from '../../components/IconButton';
import { toast } from '../../components/toast';
import { useT } from '../../i18n';
import { isAIBusy, useAIStore, useIsAIBusy } from '../../stores/AIStore';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUIStore } from '../../stores/UIStore';
import { SparkleIcon } from './aiIcons';

// On a narrow window the scene list is a drawer over the script: it gives way, so the writer sees the dialog and then
// the script where the answer lands.
function closeSceneDrawer(): void {
  useUIStore.getState().setMobileSceneSidebarOpen(false);
}

function passesAuth(): boolean {
  if (useAIStore.getState().requireAuth()) return true;
  toast.info('ai.featuresRequireAuthorization');
  return false;
}

export function openGenerateDialog(): void {
  if (isAIBusy() || !passesAuth()) return;
  closeSceneDrawer();
  useAIStore.getState().setShowGenerateDialog(true);
}

export function openRegenerateDialog(sceneId: string): void {
  if (isAIBusy() || !passesAuth()) return;
  const scene = useScriptStore.getState().getSceneById(sceneId);
  if (scene === undefined) {
    toast.error('ai.missingSceneInfo');
    return;
  }
  closeSceneDrawer();
  useAIStore.getState().setRegenerateTarget({ sceneId, title: scene.title });
}

/** Whether the entry points are drawn at all, and whether they are disabled. */
function useEntryState(): { shown: boolean; busy: boolean } {
  return { shown: useAIStore((state) => state.assistantEnabled), busy: useIsAIBusy() };
}

export function GenerateScenesButton(): JSX.Element | null {
  const t = useT();
  const { shown, busy } = useEntryState();
  if (!shown) return null;
  return (
    <IconButton
      className="ai-entry"
      label={t('sceneSidebar.footer.generateWithAI')}
      icon={<SparkleIcon />}
      tooltipSide="top"
      disabled={busy}
      data-testid="ai-generate-button"
      onClick={openGenerateDialog}
    />
  );
}

export function RegenerateSceneButton({ sceneId }: { sceneId: string }): JSX.Element | null {
  const t = useT();
  const { shown, busy } = useEntryState();
  if (!shown) return null;
  return (
    <IconButton
      className="ai-entry ai-entry--scene"
      label={busy ? t('sceneSidebar.sceneItem.aiBusy') : t('sceneSidebar.sceneItem.regenerateWithAI')}
      icon={<SparkleIcon size={14} />}
      disabled={busy}
      data-testid="ai-regenerate-button"
      onClick={(event) => {
        event.stopPropagation();
        openRegenerateDialog(sceneId);
      }}
    />
  );
}

export function RegenerateSceneMenuItem({ sceneId }: { sceneId: string }): JSX.Element | null {
  const t = useT();
  const { shown, busy } = useEntryState();
  if (!shown) return null;
  return (
    <ContextMenu.Item className="menu__item" disabled={busy} onSelect={() => openRegenerateDialog(sceneId)}>
      <span className="menu__mark">
        <SparkleIcon size={14} />
      </span>
      {t('sceneSidebar.sceneItem.regenerateWithAI')}
    </ContextMenu.Item>
  );
}
