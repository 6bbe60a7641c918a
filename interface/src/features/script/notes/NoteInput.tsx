// The note input: a floating panel to write a new note or read, edit, recolour and delete one. Ctrl+Enter (or
// Cmd+Enter) saves; Escape, "Cancel" or a press outside closes it, asking first when typed text would be lost. A note
// of another writer opens read-only. A new note over text that already carries another note asks before taking it.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { useEffect, useRef, useState, type JSX, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { Button } from '../../../components/Button';
import { Dialog } from '../../../components/Dialog';
import { Tooltip } from '../../../components/Tooltip';
import { CONFIG } from '../../../config/configuration';
import { PALETTE } from '../../../document/palette';
import { useT, type TextKey } from '../../../i18n';
import { useScriptStore } from '../../../stores/ScriptStore';
import { useUserStore } from '../../../stores/UserStore';
import { TrashIcon } from '../scenes/sceneIcons';
import { addNote, deleteNote, recolorNote, updateNoteText } from './noteActions';
import { $marksTakenOver } from './noteMarks';
import { NoteAuthor } from './NoteAuthor';

const PANEL_RIGHT_ROOM = 340;
const PANEL_BOTTOM_ROOM = 250;

type Confirm = 'discard' | 'replace' | null;

export function NoteInput(): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  const t = useT();
  const input = useScriptStore((state) => state.floatingCommentInput);
  const scriptId = useScriptStore((state) => state.activeScriptId);
  const notes = useScriptStore((state) => state.notes);
  const userId = useUserStore((state) => state.currentUser?.id ?? null);
  const editing = input.editingNoteId === null ? undefined : notes.find((note) => note.id === input.editingNoteId);
  const readOnly = editing !== undefined && editing.createdBy !== userId;
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const [confirm, setConfirm] = useState<Confirm>(null);
  const panel = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const openedAt = useRef(0);

  useEffect(() => {
    if (!input.isOpen) return;
    setText(editing?.content ?? '');
    setSaving(false);
    setConfirm(null);
    openedAt.current = performance.now();
    const focus = setTimeout(() => area.current?.focus(), CONFIG.NOTE_INPUT_FOCUS_DELAY);
    return () => clearTimeout(focus);
    // A new opening (another note, another place) starts afresh; edits of the loaded note do not.
  }, [input.isOpen, input.editingNoteId, input.position, input.targetNodeKey]);

  const changed = text.trim() !== (editing?.content ?? '').trim() && text.trim() !== '';
  const close = (): void => {
    useScriptStore.getState().closeFloatingCommentInput();
    editor.focus();
  };
  const askToClose = (): void => {
    if (changed && !readOnly) setConfirm('discard');
    else close();
  };

  useEffect(() => {
    if (!input.isOpen) return;
    const onPress = (event: PointerEvent): void => {
      if (performance.now() - openedAt.current < CONFIG.NOTE_INPUT_OUTSIDE_PRESS_GRACE || confirm !== null) return;
      if (event.target instanceof Node && panel.current?.contains(event.target)) return;
      askToClose();
    };
    const onKey = (event: globalThis.KeyboardEvent): void => {
      if (event.key === 'Escape' && confirm === null) {
        event.preventDefault();
        askToClose();
      }
    };
    document.addEventListener('pointerdown', onPress, true);
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('pointerdown', onPress, true);
      document.removeEventListener('keydown', onKey, true);
    };
  });

  if (!input.isOpen || input.position === null || scriptId === null) return null;

  const save = async (takeOver: boolean): Promise<void> => {
    if (text.trim() === '' || saving || readOnly) return;
    if (editing === undefined && !takeOver) {
      const others = editor.getEditorState().read(() => $marksTakenOver(input.targetNodeKey));
      if (others.length > 0) {
        setConfirm('replace');
        return;
      }
    }
    setSaving(true);
    const stored =
      editing === undefined
        ? await addNote(editor, scriptId, { content: text, color: input.color, targetNodeKey: input.targetNodeKey })
        : await updateNoteText(editor, scriptId, editing.id, text);
    setSaving(false);
    if (stored) close();
  };
  const chooseColor = (color: string): void => {
    useScriptStore.getState().setFloatingCommentColor(color);
    if (editing !== undefined && !readOnly) void recolorNote(editor, scriptId, editing.id, color);
  };
  const remove = async (): Promise<void> => {
    if (editing === undefined) return;
    setSaving(true);
    const removed = await deleteNote(editor, scriptId, editing.id);
    setSaving(false);
    if (removed) close();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>): void => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void save(false);
    }
  };

  const left = Math.max(8, Math.min(input.position.x, window.innerWidth - PANEL_RIGHT_ROOM));
  const top = Math.max(8, Math.min(input.position.y, window.innerHeight - PANEL_BOTTOM_ROOM));
  return createPortal(
    <>
      <div
        ref={panel}
        className="note-input"
        role="dialog"
        aria-label={t('editor.notes.panelLabel')}
        style={{ left, top }}
        data-editing={editing?.id}
      >
        {editing !== undefined ? <NoteAuthor note={editing} /> : null}
        <div className="note-input__colors" role="radiogroup" aria-label={t('editor.notes.panelLabel')}>
          {PALETTE.map((color) => {
            const label = t(`sceneSidebar.colors.${color.name}` as TextKey);
            return (
              <Tooltip key={color.name} content={label}>
                <button
                  type="button"
                  role="radio"
                  aria-checked={input.color === color.name}
                  aria-label={label}
                  data-color={color.name}
                  disabled={readOnly || saving}
                  className={`note-input__swatch${input.color === color.name ? ' note-input__swatch--chosen' : ''}`}
                  style={{ background: color.solid }}
                  onClick={() => chooseColor(color.name)}
                />
              </Tooltip>
            );
          })}
        </div>
        <textarea
          ref={area}
          className="note-input__text"
          placeholder={t('editor.notes.placeholder')}
          value={text}
          disabled={readOnly || saving}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {readOnly ? <p className="note-input__read-only">{t('editor.notes.readOnly')}</p> : null}
        <div className="note-input__footer">
          {editing !== undefined && !readOnly ? (
            <Tooltip content={t('editor.notes.delete')}>
              <button
                type="button"
                className="icon-button note-input__delete"
                aria-label={t('editor.notes.delete')}
                disabled={saving}
                onClick={() => void remove()}
              >
                <TrashIcon size={15} />
              </button>
            </Tooltip>
          ) : null}
          <span className="note-input__hint">
            {t('editor.notes.press')} <kbd>{t('editor.notes.ctrlEnter')}</kbd> {t('editor.notes.toSave')}
          </span>
          <Button variant="ghost" size="sm" onClick={askToClose}>
            {t('editor.notes.cancel')}
          </Button>
          {readOnly ? null : (
            <Button variant="primary" size="sm" disabled={text.trim() === '' || saving} onClick={() => void save(false)}>
              {saving ? t('editor.notes.saving') : editing === undefined ? t('editor.notes.add') : t('editor.notes.update')}
            </Button>
          )}
        </div>
      </div>
      <Dialog
        open={confirm !== null}
        onOpenChange={(open) => {
          if (open) return;
          setConfirm(null);
          setTimeout(() => area.current?.focus(), 0);
        }}
        title={confirm === 'replace' ? t('editor.notes.replaceTitle') : t('editor.notes.discardTitle')}
        description={confirm === 'replace' ? t('editor.notes.replaceDescription') : t('editor.notes.discardDescription')}
        closeLabel={t('editor.notes.cancel')}
        footer={
          <>
            <Button
              variant="ghost"
              onClick={() => {
                setConfirm(null);
                setTimeout(() => area.current?.focus(), 0);
              }}
            >
              {confirm === 'replace' ? t('editor.notes.cancel') : t('editor.notes.keepEditing')}
            </Button>
            <Button
              variant={confirm === 'replace' ? 'primary' : 'danger'}
              onClick={() => {
                const wanted = confirm;
                setConfirm(null);
                if (wanted === 'replace') void save(true);
                else close();
              }}
            >
              {confirm === 'replace' ? t('editor.notes.replace') : t('editor.notes.discard')}
            </Button>
          </>
        }
      />
    </>,
    document.body,
  );
}
