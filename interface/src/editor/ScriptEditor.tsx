// The script editor: the rich-text editor with the script node kinds, undo history, the element flow, and the
// loading of a script's content. The workspace around it comes from the shell.
import { LexicalComposer, type InitialConfigType } from '@lexical/react/LexicalComposer';
import { ContentEditable } from '@lexical/react/LexicalContentEditable';
import { LexicalErrorBoundary } from '@lexical/react/LexicalErrorBoundary';
import { HistoryPlugin } from '@lexical/react/LexicalHistoryPlugin';
import { RichTextPlugin } from '@lexical/react/LexicalRichTextPlugin';
import { type CSSProperties, type JSX, type ReactNode } from 'react';
import { CONFIG } from '../config/configuration';
import { useT } from '../i18n';
import { SCRIPT_NODES } from '../document/nodes/scriptNodes';
import { CaretChunkPlugin } from './chunks/CaretChunkPlugin';
import { chunkedInitialState } from './chunks/chunkedRootSlot';
import { ElementFlowPlugin } from './element-flow/ElementFlowPlugin';
import { EmptyDocumentPlaceholder } from './EmptyDocumentPlaceholder';
import { ScriptContentPlugin } from './ScriptContentPlugin';
import { StickyOutlineHeader } from './StickyOutlineHeader';
import { TestHookPlugin, testHooksWanted } from './testing/TestHookPlugin';

/** Consecutive typing within this time forms one undo step. */
const UNDO_MERGE_WINDOW_MS = 1000;

export const SCRIPT_EDITOR_NAMESPACE = 'varlune-script';

export interface ScriptEditorProps {
  /** The stored document to show; null while it is being loaded. */
  readonly content: string | null;
  /** The caret saved with the script, restored after its content is loaded. */
  readonly cursorPosition?: string | null;
  readonly fontSize?: number;
  readonly outlinesVisible?: boolean;
  /** Comment runs are highlighted only while commenting mode is on. */
  readonly commentingMode?: boolean;
  /** Every paragraph but the caret's is dimmed while focus mode is on. */
  readonly focusMode?: boolean;
  readonly onOutlineCreated?: () => void;
  readonly onEscape?: () => void;
  /** Told why the content could not be loaded (the editor is then read-only). */
  readonly onUnreadable?: (reason: string) => void;
  /**
   * A preview that cannot be changed: every node kind shows as in the editor, nothing can be typed, and no editing
   * listener (element flow, undo) is mounted.
   */
  readonly readOnly?: boolean;
  /** Further listeners of this editor (storage, navigation...), mounted inside it. */
  readonly children?: ReactNode;
}

const editableConfig: InitialConfigType = {
  namespace: SCRIPT_EDITOR_NAMESPACE,
  nodes: [...SCRIPT_NODES],
  editorState: chunkedInitialState,
  onError: (error: Error) => {
    console.error('[ScriptEditor]', error);
  },
  theme: {
    text: {
      bold: 'script-text--bold',
      italic: 'script-text--italic',
      underline: 'script-text--underline',
      strikethrough: 'script-text--strikethrough',
      underlineStrikethrough: 'script-text--underline-strikethrough',
    },
  },
};

const readOnlyConfig: InitialConfigType = { ...editableConfig, editable: false };

export function ScriptEditor(props: ScriptEditorProps): JSX.Element {
  const t = useT();
  const readOnly = props.readOnly === true;
  const style = { '--script-font-size': `${props.fontSize ?? CONFIG.DEFAULT_FONT_SIZE}px` } as CSSProperties;
  const className = [
    'script-editor',
    props.outlinesVisible === false ? 'script-editor--outlines-hidden' : '',
    props.commentingMode === true ? 'script-editor--commenting' : '',
    props.focusMode === true ? 'script-editor--focus' : '',
    readOnly ? 'script-editor--read-only' : '',
  ]
    .filter((name) => name !== '')
    .join(' ');
  return (
    <LexicalComposer initialConfig={readOnly ? readOnlyConfig : editableConfig}>
      <div className={className} style={style}>
        <StickyOutlineHeader visible={props.outlinesVisible !== false} />
        <RichTextPlugin
          contentEditable={
            <ContentEditable
              className="script-editor__content"
              spellCheck={!readOnly}
              aria-readonly={readOnly || undefined}
              aria-label={t('pageTitles.script')}
            />
          }
          ErrorBoundary={LexicalErrorBoundary}
        />
        {!readOnly && <EmptyDocumentPlaceholder />}
      </div>
      <CaretChunkPlugin />
      {!readOnly && <HistoryPlugin delay={UNDO_MERGE_WINDOW_MS} />}
      {!readOnly && <ElementFlowPlugin onOutlineCreated={props.onOutlineCreated} onEscape={props.onEscape} />}
      <ScriptContentPlugin
        content={props.content}
        cursorPosition={props.cursorPosition ?? null}
        onUnreadable={props.onUnreadable}
      />
      {testHooksWanted() && !readOnly ? <TestHookPlugin /> : null}
      {props.children}
    </LexicalComposer>
  );
}
