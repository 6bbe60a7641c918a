// Commenting mode in the text: hovering a comment run shows its note in a card above it, hovering a paragraph shows
// the round "Add comment" button to its left, and clicking a run opens its note. Neither the card nor the button shows
// while the note input is open. Also the keys of this feature: Ctrl+K opens the note input for the selection (while
// the script text has the focus), Ctrl+Alt+Shift+F and Ctrl+Alt+Shift+M switch focus mode and commenting mode.
import { useLexicalComposerContext } from '@lexical/react/LexicalComposerContext';
import { $getNearestNodeFromDOMNode, $getSelection, $isRangeSelection, type LexicalEditor } from 'lexical';
import { useEffect, useRef, useState, type JSX } from 'react';
import { createPortal } from 'react-dom';
import { Tooltip } from '../../../components/Tooltip';
import { CONFIG } from '../../../config/configuration';
import { COMMENT_ID_ATTRIBUTE, INLINE_COMMENT_CLASS } from '../../../document/nodes/InlineCommentNode';
import type { NoteRecord } from '../../../engine/api';
import { useT } from '../../../i18n';
import { useScriptStore } from '../../../stores/ScriptStore';
import { registerShortcutHandler } from '../../../stores/ShortcutsStore';
import { useUIStore } from '../../../stores/UIStore';
import { SpeechBubblePlusIcon } from '../scenes/sceneIcons';
import { NoteAuthor } from './NoteAuthor';

const CARD_RIGHT_ROOM = 320;
const BUTTON_GAP = 24;
const BUTTON_SIZE = 24;
const WINDOW_MARGIN = 8;
const BELOW = 8;

function noteOfMark(markId: string | null): NoteRecord | undefined {
  if (markId === null) return undefined;
  return useScriptStore.getState().notes.find((note) => note.inlineMarkId === markId);
}

/** Opens the note input for the note of a run, below the run. */
function openForRun(run: HTMLElement, note: NoteRecord): void {
  const rect = run.getBoundingClientRect();
  useScriptStore.getState().openFloatingCommentInput({
    position: { x: rect.left, y: rect.bottom + BELOW },
    editingNoteId: note.id,
    color: note.color,
  });
}

function openForParagraph(editor: LexicalEditor, paragraph: HTMLElement): void {
  const runs = [...paragraph.querySelectorAll<HTMLElement>(`.${INLINE_COMMENT_CLASS}`)];
  for (const run of runs) {
    const note = noteOfMark(run.getAttribute(COMMENT_ID_ATTRIBUTE));
    if (note !== undefined) {
      openForRun(run, note);
      return;
    }
  }
  const key = editor.read(() => {
    const node = $getNearestNodeFromDOMNode(paragraph);
    const block = node?.getTopLevelElement() ?? null;
    return block === null || block.getTextContent().trim() === '' ? null : block.getKey();
  });
  if (key === null) {
    if (paragraph.textContent?.trim() !== '') console.warn('[Notes] The paragraph has no node in the document');
    return;
  }
  const rect = paragraph.getBoundingClientRect();
  useScriptStore.getState().openFloatingCommentInput({
    position: { x: rect.left, y: rect.bottom + BELOW },
    targetNodeKey: key,
    color: useScriptStore.getState().floatingCommentInput.color,
  });
}

export function CommentingLayer(): JSX.Element | null {
  const [editor] = useLexicalComposerContext();
  const t = useT();
  const commenting = useUIStore((state) => state.commentingModeEnabled);
  const inputOpen = useScriptStore((state) => state.floatingCommentInput.isOpen);
  const [card, setCard] = useState<{ note: NoteRecord; left: number; bottom: number } | null>(null);
  const [button, setButton] = useState<{ paragraph: HTMLElement; left: number; top: number } | null>(null);
  const hideCard = useRef<ReturnType<typeof setTimeout> | null>(null);
  const hideButton = useRef<ReturnType<typeof setTimeout> | null>(null);

  // Quick Note (Ctrl+K unless rebound): a note on the selection, typed in the floating input. The editor's shortcut
  // route runs it only while the script text has the focus.
  useEffect(
    () =>
      registerShortcutHandler('openFloatingCommentInput', () => {
        if (useScriptStore.getState().activeScriptId === null) return { success: false, error: 'No active script' };
        const selectedText = editor.getEditorState().read(() => {
          const selection = $getSelection();
          return $isRangeSelection(selection) ? selection.getTextContent() : '';
        });
        useScriptStore.getState().openFloatingCommentInput({
          position: { x: window.innerWidth / 2, y: window.innerHeight / 3 },
          selectedText,
          color: useScriptStore.getState().floatingCommentInput.color,
        });
        return { success: true };
      }),
    [editor],
  );

  useEffect(() => {
    const root = editor.getRootElement();
    if (!commenting || root === null) return;
    const later = (timer: typeof hideCard, action: () => void): void => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = setTimeout(action, CONFIG.NOTE_HOVER_HIDE_DELAY);
    };
    const stop = (timer: typeof hideCard): void => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
    };
    // What the pointer was last over: the pointer moves often, the card and the button change only with these.
    let overRun: HTMLElement | null = null;
    let overParagraph: HTMLElement | null = null;
    const onMove = (event: MouseEvent): void => {
      if (useScriptStore.getState().floatingCommentInput.isOpen) return;
      const target = event.target instanceof Element ? event.target : null;
      const run = target?.closest<HTMLElement>(`.${INLINE_COMMENT_CLASS}`) ?? null;
      if (run !== overRun) {
        overRun = run;
        const note = noteOfMark(run?.getAttribute(COMMENT_ID_ATTRIBUTE) ?? null);
        if (run !== null && note !== undefined) {
          stop(hideCard);
          const rect = run.getBoundingClientRect();
          setCard({
            note,
            left: Math.min(rect.left, window.innerWidth - CARD_RIGHT_ROOM),
            bottom: window.innerHeight - rect.top + BELOW,
          });
        } else later(hideCard, () => setCard(null));
      }
      const found = target?.closest<HTMLElement>('p, .outline') ?? null;
      const paragraph = found !== null && root.contains(found) ? found : null;
      if (paragraph !== null && paragraph !== overParagraph) {
        stop(hideButton);
        const rect = paragraph.getBoundingClientRect();
        setButton({
          paragraph,
          left: Math.max(WINDOW_MARGIN, rect.left - BUTTON_GAP - BUTTON_SIZE),
          top: rect.top + rect.height / 2 - BUTTON_SIZE / 2,
        });
      }
      overParagraph = paragraph;
    };
    const onLeave = (): void => {
      overRun = null;
      overParagraph = null;
      later(hideCard, () => setCard(null));
      later(hideButton, () => setButton(null));
    };
    const onClick = (event: MouseEvent): void => {
      const run = event.target instanceof Element ? event.target.closest<HTMLElement>(`.${INLINE_COMMENT_CLASS}`) : null;
      const note = noteOfMark(run?.getAttribute(COMMENT_ID_ATTRIBUTE) ?? null);
      if (run !== null && note !== undefined) {
        setCard(null);
        openForRun(run, note);
      }
    };
    const onScroll = (): void => {
      overParagraph = null;
      setButton(null);
    };
    root.addEventListener('mousemove', onMove);
    root.addEventListener('mouseleave', onLeave);
    root.addEventListener('click', onClick);
    window.addEventListener('scroll', onScroll, true);
    return () => {
      root.removeEventListener('mousemove', onMove);
      root.removeEventListener('mouseleave', onLeave);
      root.removeEventListener('click', onClick);
      window.removeEventListener('scroll', onScroll, true);
      stop(hideCard);
      stop(hideButton);
      setCard(null);
      setButton(null);
    };
  }, [editor, commenting]);

  if (!commenting || inputOpen) return null;
  return createPortal(
    <>
      {card !== null ? (
        <div
          className="note-card"
          role="tooltip"
          style={{ left: card.left, bottom: card.bottom }}
          onMouseEnter={() => {
            if (hideCard.current !== null) clearTimeout(hideCard.current);
          }}
          onMouseLeave={() => setCard(null)}
        >
          <NoteAuthor note={card.note} size={22} />
          <p className="note-card__content">{card.note.content}</p>
        </div>
      ) : null}
      {button !== null ? (
        <Tooltip content={t('editor.notes.addComment')} side="left">
          <button
            type="button"
            className="add-comment-button"
            aria-label={t('editor.notes.addComment')}
            style={{ left: button.left, top: button.top }}
            onMouseEnter={() => {
              if (hideButton.current !== null) clearTimeout(hideButton.current);
              button.paragraph.classList.add('comment-target--hovered');
            }}
            onMouseLeave={() => {
              button.paragraph.classList.remove('comment-target--hovered');
              setButton(null);
            }}
            onClick={() => {
              button.paragraph.classList.remove('comment-target--hovered');
              openForParagraph(editor, button.paragraph);
              setButton(null);
            }}
          >
            <SpeechBubblePlusIcon size={14} />
          </button>
        </Tooltip>
      ) : null}
    </>,
    document.body,
  );
}
