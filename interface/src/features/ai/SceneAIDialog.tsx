// The one dialog of the assistant, in two modes: "Generate Scenes with AI" (how many new scenes, 1 to 10, and
// optional instructions) and "Regenerate Scene" (instructions for a new version of one scene). The instructions
// field has the focus; Enter starts, Shift+Enter breaks the line. While an AI action runs every control is disabled.
import { useEffect, useId, useRef, useState, type JSX, type KeyboardEvent } from 'react';
import { Button } from '../../components/Button';
import { Dialog } from '../../components/Dialog';
import { CONFIG } from '../../config/configuration';
import { useT } from '../../i18n';
import { useAIStore, useIsAIBusy } from '../../stores/AIStore';
import { generateScenes, regenerateScene } from './aiActions';

type Mode = 'generate' | 'regenerate';

function KeyHint(): JSX.Element {
  const t = useT();
  return (
    <p className="ai-dialog__hint">
      {t('modals.ai.hintPress')} <kbd className="ai-dialog__key">{t('modals.ai.hintEnter')}</kbd>{' '}
      {t('modals.ai.hintToGenerate')} <kbd className="ai-dialog__key">{t('modals.ai.hintShiftEnter')}</kbd>{' '}
      {t('modals.ai.hintForNewLine')}
    </p>
  );
}

function SceneAIDialog({ mode }: { mode: Mode }): JSX.Element {
  const t = useT();
  const open = useAIStore((state) => (mode === 'generate' ? state.showGenerateDialog : state.regenerateTarget !== null));
  const target = useAIStore((state) => state.regenerateTarget);
  const generating = useAIStore((state) => state.isGenerating);
  const busy = useIsAIBusy();
  const [count, setCount] = useState<number>(CONFIG.AI_DEFAULT_SCENE_COUNT);
  const [instructions, setInstructions] = useState('');
  const field = useRef<HTMLTextAreaElement>(null);
  const countId = useId();
  const instructionsId = useId();

  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => field.current?.focus(), 0);
    return () => clearTimeout(timer);
  }, [open]);

  const reset = () => {
    setInstructions('');
    if (mode === 'generate') setCount(CONFIG.AI_DEFAULT_SCENE_COUNT);
  };
  const close = () => {
    reset();
    if (mode === 'generate') useAIStore.getState().setShowGenerateDialog(false);
    else useAIStore.getState().setRegenerateTarget(null);
  };
  const start = () => {
    if (busy) return;
    const text = instructions;
    const sceneId = target?.sceneId ?? null;
    reset();
    if (mode === 'generate') void generateScenes(count, text);
    else void regenerateScene(sceneId, text);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      start();
    }
  };

  const action = mode === 'generate' ? t('modals.ai.generate') : t('modals.ai.regenerate');
  const busyLabel = generating ? t('modals.ai.generatingButton') : t('modals.ai.busyButton');
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => (next ? undefined : close())}
      title={mode === 'generate' ? t('modals.ai.generateScenesWithAITitle') : t('modals.ai.regenerateSceneTitle')}
      description={mode === 'generate' ? t('modals.ai.generateDescription') : t('modals.ai.regenerateDescription')}
      closeLabel={t('modals.ai.cancel')}
      footer={
        <>
          <Button onClick={close} disabled={busy}>
            {t('modals.ai.cancel')}
          </Button>
          <Button variant="primary" onClick={start} disabled={busy} data-testid="ai-dialog-start">
            {busy ? busyLabel : action}
          </Button>
        </>
      }
    >
      <div className="ai-dialog" data-testid={`ai-dialog-${mode}`}>
        {mode === 'regenerate' && target !== null ? <p className="ai-dialog__scene">{target.title}</p> : null}
        {mode === 'generate' ? (
          <div className="ai-dialog__field">
            <div className="ai-dialog__row">
              <label htmlFor={countId} className="ai-dialog__label">
                {t('modals.ai.numberOfScenes')}
              </label>
              <output htmlFor={countId} className="ai-dialog__count" data-testid="ai-scene-count">
                {count}
              </output>
            </div>
            <input
              id={countId}
              type="range"
              className="ai-dialog__slider"
              min={1}
              max={CONFIG.AI_MAX_SCENE_COUNT}
              step={1}
              value={count}
              disabled={busy}
              onChange={(event) => setCount(Number(event.target.value))}
            />
            <p className="ai-dialog__note">{t('modals.ai.scenesAppended')}</p>
          </div>
        ) : null}
        <div className="ai-dialog__field">
          <label htmlFor={instructionsId} className="ai-dialog__label">
            {t('modals.ai.additionalInstructions')} <span className="ai-dialog__optional">{t('modals.ai.optional')}</span>
          </label>
          <textarea
            id={instructionsId}
            ref={field}
            className="form__input ai-dialog__instructions"
            rows={4}
            value={instructions}
            disabled={busy}
            placeholder={mode === 'generate' ? t('modals.ai.generatePlaceholder') : t('modals.ai.regeneratePlaceholder')}
            onChange={(event) => setInstructions(event.target.value)}
            onKeyDown={onKeyDown}
          />
          <KeyHint />
        </div>
      </div>
    </Dialog>
  );
}

export function GenerateScenesDialog(): JSX.Element {
  return <SceneAIDialog mode="generate" />;
}

export function RegenerateSceneDialog(): JSX.Element {
  return <SceneAIDialog mode="regenerate" />;
}
