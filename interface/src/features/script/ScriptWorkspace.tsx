// The script view's centre: the title page above the script text, in one scrolling column. The
// editor is made afresh for each active script and opened with the content and caret the activation read; later
// changes of the stored content (saves) do not reload it. A script whose stored text cannot be read (by the engine, or
// by the editor) opens read-only.
import { useState, type JSX } from 'react';
import { Spinner } from '../../components/Spinner';
import { ActiveEditorPlugin } from '../../editor/ActiveEditorPlugin';
import { ScriptEditor } from '../../editor/ScriptEditor';
import { useT } from '../../i18n';
import { showUnreadableDocument } from '../../stores/scriptActivation';
import { useShellSlots } from '../../shell/shellSlots';
import { useScriptStore } from '../../stores/ScriptStore';
import { useUIStore } from '../../stores/UIStore';
import { ImportContentPlugin } from './ImportContentPlugin';
import { ScriptStoragePlugin } from './ScriptStoragePlugin';
import { ScrollToScenePlugin } from './ScrollToScenePlugin';
import { TitlePagePanel } from './TitlePagePanel';
import './workspace.css';
import { UnreadableDocumentNotice } from './UnreadableDocumentNotice';

function ActiveScriptEditor({ scriptId }: { scriptId: string }): JSX.Element {
  // What the activation read, taken once: the editor owns the document from here on.
  const [opened] = useState(() => {
    const state = useScriptStore.getState();
    return { content: state.editorContent ?? '', cursor: state.cursorPosition };
  });
  const fontSize = useUIStore((state) => state.editorFontSize);
  const outlineVisible = useUIStore((state) => state.outlineVisible);
  const commenting = useUIStore((state) => state.commentingModeEnabled);
  const focus = useUIStore((state) => state.focusModeEnabled);
  const editorPlugins = useShellSlots((state) => state.slots.editorPlugins);
  return (
    <ScriptEditor
      content={opened.content}
      cursorPosition={opened.cursor}
      fontSize={fontSize}
      outlinesVisible={outlineVisible}
      commentingMode={commenting}
      focusMode={focus}
      onOutlineCreated={() => useUIStore.getState().setOutlineVisible(true)}
      onEscape={() => useScriptStore.getState().setTitlePageCollapsed(true)}
      onUnreadable={(reason) => showUnreadableDocument(scriptId, reason)}
    >
      <ScriptStoragePlugin scriptId={scriptId} openedCursor={opened.cursor} />
      <ScrollToScenePlugin />
      <ImportContentPlugin />
      <ActiveEditorPlugin />
      {editorPlugins.map((EditorPlugin, index) => (
        <EditorPlugin key={index} />
      ))}
    </ScriptEditor>
  );
}

export function ScriptWorkspace(): JSX.Element | null {
  const t = useT();
  const activeScriptId = useScriptStore((state) => state.activeScriptId);
  const isLoading = useScriptStore((state) => state.isLoadingScript);
  const unreadable = useScriptStore((state) => state.unreadableDocumentError);
  if (activeScriptId === null) {
    return isLoading ? (
      <div className="script-workspace__loading">
        <Spinner label={t('common.loading')} />
      </div>
    ) : null;
  }
  return (
    <div className="script-workspace" data-script-id={activeScriptId}>
      <div className="script-workspace__scroll">
        <div className="script-workspace__column">
          <TitlePagePanel />
          {unreadable !== null ? (
            <UnreadableDocumentNotice reason={unreadable} />
          ) : (
            <ActiveScriptEditor key={activeScriptId} scriptId={activeScriptId} />
          )}
        </div>
      </div>
    </div>
  );
}
