// The formatting bar below the script text: text formats, the seven element types, the outline and page-break
// commands (while outlines and page breaks are shown) and the editor font size. Buttons act on the open script's
// editor without taking the keyboard focus from it, and show their binding in the tooltip.
import { FORMAT_TEXT_COMMAND, type LexicalEditor } from 'lexical';
import type { JSX, MouseEvent, ReactNode } from 'react';
import { IconButton } from '../../components/IconButton';
import type { IconProps } from '../../components/icons';
import { Tooltip } from '../../components/Tooltip';
import { CONFIG } from '../../config/configuration';
import { SCRIPT_TYPES, type ScriptType } from '../../document/scriptTypes';
import { useActiveEditor } from '../../editor/activeEditor';
import { FORMAT_ACTION_TYPES } from './editorShortcutActions';
import {
  INSERT_PAGE_BREAK_COMMAND,
  REMOVE_OUTLINE_COMMAND,
  SET_OUTLINE_LEVEL_COMMAND,
  SET_SCRIPT_TYPE_COMMAND,
} from '../../editor/formatting/formattingCommands';
import { useT, type TextKey } from '../../i18n';
import type { ShortcutActionId } from '../../stores/ShortcutsStore';
import { useUIStore } from '../../stores/UIStore';
import * as icons from './formattingIcons';
import { useFormattingState } from './useFormattingState';
import { useShortcutHint } from './useShortcutHint';
import './formatting.css';

const ELEMENT_BUTTONS: Record<ScriptType, { tooltip: TextKey; label: TextKey; Icon: (props: IconProps) => JSX.Element }> = {
  heading: { tooltip: 'editor.formatting.sceneHeading', label: 'editor.formatting.sceneLabel', Icon: icons.HeadingIcon },
  subheading: { tooltip: 'editor.formatting.subheading', label: 'editor.formatting.subheadingLabel', Icon: icons.SubheadingIcon },
  action: { tooltip: 'editor.formatting.action', label: 'editor.formatting.actionLabel', Icon: icons.ActionIcon },
  character: { tooltip: 'editor.formatting.character', label: 'editor.formatting.characterLabel', Icon: icons.CharacterIcon },
  dialogue: { tooltip: 'editor.formatting.dialogue', label: 'editor.formatting.dialogueLabel', Icon: icons.DialogueIcon },
  parenthetical: { tooltip: 'editor.formatting.parenthetical', label: 'editor.formatting.parentheticalLabel', Icon: icons.ParentheticalIcon },
  transition: { tooltip: 'editor.formatting.transition', label: 'editor.formatting.transitionLabel', Icon: icons.TransitionIcon },
};

const ACTION_OF_TYPE = Object.fromEntries(
  Object.entries(FORMAT_ACTION_TYPES).map(([id, type]) => [type, id as ShortcutActionId]),
) as Record<ScriptType, ShortcutActionId>;

/** Keeps the caret in the script text: the button acts without taking the focus. */
const keepEditorFocus = (event: MouseEvent) => event.preventDefault();

function LabelledButton(props: {
  tooltip: string;
  hint: string | undefined;
  label: string;
  icon: ReactNode;
  active: boolean;
  onClick: () => void;
  testId: string;
}): JSX.Element {
  const content = props.hint === undefined ? props.tooltip : (
    <>
      {props.tooltip} <kbd className="tooltip__hint">{props.hint}</kbd>
    </>
  );
  return (
    <Tooltip content={content} side="top">
      <button
        type="button"
        className="formatting-bar__button"
        aria-label={props.tooltip}
        aria-pressed={props.active}
        onMouseDown={keepEditorFocus}
        onClick={props.onClick}
        data-testid={props.testId}
      >
        {props.icon}
        <span className="formatting-bar__label">{props.label}</span>
      </button>
    </Tooltip>
  );
}

function ElementButton({ type, editor, active }: { type: ScriptType; editor: LexicalEditor | null; active: boolean }) {
  const t = useT();
  const { tooltip, label, Icon } = ELEMENT_BUTTONS[type];
  const hint = useShortcutHint(ACTION_OF_TYPE[type]);
  return (
    <LabelledButton
      tooltip={t(tooltip)}
      hint={hint}
      label={t(label)}
      icon={<Icon />}
      active={active}
      onClick={() => editor?.dispatchCommand(SET_SCRIPT_TYPE_COMMAND, type)}
      testId={`format-${type}`}
    />
  );
}

function FormatButton(props: {
  format: 'bold' | 'italic' | 'underline';
  actionId: ShortcutActionId;
  textKey: TextKey;
  Icon: (props: IconProps) => JSX.Element;
  editor: LexicalEditor | null;
  active: boolean;
}): JSX.Element {
  const t = useT();
  const hint = useShortcutHint(props.actionId);
  return (
    <IconButton
      label={t(props.textKey)}
      hint={hint}
      icon={<props.Icon />}
      pressed={props.active}
      tooltipSide="top"
      onMouseDown={keepEditorFocus}
      onClick={() => props.editor?.dispatchCommand(FORMAT_TEXT_COMMAND, props.format)}
      data-testid={`format-${props.format}`}
    />
  );
}

export function FormattingToolbar(): JSX.Element {
  const t = useT();
  const editor = useActiveEditor();
  const state = useFormattingState(editor);
  const outlinesVisible = useUIStore((ui) => ui.outlineVisible);
  const pageBreaksShown = useUIStore((ui) => ui.paginationEnabled);
  const fontSize = useUIStore((ui) => ui.editorFontSize);
  const outlineHint = useShortcutHint(state.inOutline ? 'removeOutline' : 'applyOutlineLevel1');
  const pageBreakHint = useShortcutHint('insertPageBreak');
  const setFontSize = (size: number) => useUIStore.getState().setEditorFontSize(size);
  const sizeText = ` (${fontSize}px)`;
  return (
    <div className="formatting-bar" data-testid="formatting-bar">
      <div className="formatting-bar__group">
        <FormatButton format="bold" actionId="formatBold" textKey="editor.formatting.bold" Icon={icons.BoldIcon} editor={editor} active={state.bold} />
        <FormatButton format="italic" actionId="formatItalic" textKey="editor.formatting.italic" Icon={icons.ItalicIcon} editor={editor} active={state.italic} />
        <FormatButton format="underline" actionId="formatUnderline" textKey="editor.formatting.underline" Icon={icons.UnderlineIcon} editor={editor} active={state.underline} />
        <span className="formatting-bar__separator" aria-hidden="true" />
        {SCRIPT_TYPES.map((type) => (
          <ElementButton key={type} type={type} editor={editor} active={!state.inOutline && state.scriptType === type} />
        ))}
        {outlinesVisible && (
          <LabelledButton
            tooltip={t(state.inOutline ? 'editor.formatting.removeOutline' : 'editor.formatting.convertToOutline')}
            hint={outlineHint}
            label={t('editor.formatting.outlineLabel')}
            icon={<icons.OutlineIcon />}
            active={state.inOutline}
            onClick={() =>
              state.inOutline
                ? editor?.dispatchCommand(REMOVE_OUTLINE_COMMAND, undefined)
                : editor?.dispatchCommand(SET_OUTLINE_LEVEL_COMMAND, 1)
            }
            testId="format-outline"
          />
        )}
        {pageBreaksShown && (
          <LabelledButton
            tooltip={t('editor.formatting.insertPageBreak')}
            hint={pageBreakHint}
            label={t('editor.formatting.pageBreakLabel')}
            icon={<icons.PageBreakIcon />}
            active={false}
            onClick={() => editor?.dispatchCommand(INSERT_PAGE_BREAK_COMMAND, undefined)}
            testId="format-page-break"
          />
        )}
      </div>
      <div className="formatting-bar__group">
        <IconButton
          label={t('editor.formatting.decreaseFontSize') + sizeText}
          icon={<icons.FontSmallerIcon />}
          tooltipSide="top"
          disabled={fontSize <= CONFIG.MIN_FONT_SIZE}
          onMouseDown={keepEditorFocus}
          onClick={() => setFontSize(fontSize - 1)}
          data-testid="font-smaller"
        />
        <IconButton
          label={t('editor.formatting.increaseFontSize') + sizeText}
          icon={<icons.FontLargerIcon />}
          tooltipSide="top"
          disabled={fontSize >= CONFIG.MAX_FONT_SIZE}
          onMouseDown={keepEditorFocus}
          onClick={() => setFontSize(fontSize + 1)}
          data-testid="font-larger"
        />
      </div>
    </div>
  );
}
