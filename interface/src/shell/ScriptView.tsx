// The script view's content column: the top toolbar (feature controls and the layout menu), the editor, the bottom
// toolbar; the welcome card when no script is open and a spinner while one loads.
import type { JSX } from 'react';
import { Spinner } from '../components/Spinner';
import { useT } from '../i18n';
import { useUIStore } from '../stores/UIStore';
import { LayoutMenu } from './LayoutMenu';
import { WelcomeCard } from './WelcomeCard';
import { inToolbarOrder, useShellSlots } from './shellSlots';
import { useToolbarReveal } from './useToolbarReveal';

export function ScriptView({ wide }: { wide: boolean }): JSX.Element {
  const t = useT();
  const slots = useShellSlots((state) => state.slots);
  const activeScript = slots.useActiveScript();
  const isLoading = slots.useIsLoadingScript();
  const lockToolbar = useUIStore((state) => state.lockScriptToolbar);
  const toolbarLocked = useUIStore((state) => state.isToolbarLocked);
  const hiding = wide && !lockToolbar;
  const reveal = useToolbarReveal(hiding);

  if (isLoading) {
    return (
      <div className="script-view script-view--centred">
        <Spinner label={t('common.loading')} size={20} />
      </div>
    );
  }
  if (activeScript === null || slots.ScriptWorkspace === null) return <WelcomeCard />;

  const { ScriptWorkspace, ScriptToolbarStart, ScriptToolbarBottom, scriptToolbarButtons } = slots;
  const topShown = reveal.top || toolbarLocked;
  return (
    <div
      className={`script-view${hiding ? ' script-view--floating-toolbars' : ''}`}
      onPointerMove={reveal.onPointerMove}
      onPointerLeave={reveal.onPointerLeave}
      data-testid="script-view"
    >
      <div className="script-toolbar script-toolbar--top" data-shown={topShown} role="toolbar" data-testid="script-toolbar" data-shell-region="toolbar">
        <div className="script-toolbar__start">
          {wide && <LayoutMenu />}
          {activeScript.projectName !== null && (
            <span className="script-toolbar__place" data-testid="script-toolbar-place">
              <span className="script-toolbar__project">{activeScript.projectName}</span>
              <span className="script-toolbar__separator" aria-hidden="true">/</span>
              <span className="script-toolbar__title">{activeScript.title}</span>
            </span>
          )}
          {ScriptToolbarStart !== null && <ScriptToolbarStart />}
        </div>
        {activeScript.projectName !== null && (
          <div className="script-toolbar__end">
            {inToolbarOrder(scriptToolbarButtons).map((ToolbarButton, index) => (
              <ToolbarButton key={index} />
            ))}
          </div>
        )}
      </div>
      <div className="script-view__editor" data-shell-region="editor">
        <ScriptWorkspace />
      </div>
      {ScriptToolbarBottom !== null && (
        <div className="script-toolbar script-toolbar--bottom" data-shown={reveal.bottom} role="toolbar">
          <ScriptToolbarBottom />
        </div>
      )}
    </div>
  );
}
