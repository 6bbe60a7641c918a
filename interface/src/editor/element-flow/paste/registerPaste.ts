// Paste into the script text. The editor's own node format (a copy made in a script editor) goes to the default
// handling, which inserts the nodes as they are. Other HTML is cleaned first and converted; when cleaning fails the
// default handling takes the HTML. Plain text is split into paragraphs and tab runs.
import { $generateNodesFromDOM } from '@lexical/html';
import { $insertGeneratedNodes } from '@lexical/clipboard';
import { PASTE_COMMAND, type LexicalEditor, type PasteCommandType } from 'lexical';
import { ELEMENT_FLOW_KEY_PRIORITY } from '../priorities';
import { $rangeSelection } from '../selectionPlace';
import { cleanPastedHtml } from './cleanPastedHtml';
import { $insertPlainText } from './insertPlainText';

const LEXICAL_MIME_TYPE = 'application/x-lexical-editor';

function clipboardOf(event: PasteCommandType): DataTransfer | null {
  if ('clipboardData' in event && event.clipboardData instanceof DataTransfer) {
    return event.clipboardData;
  }
  if ('dataTransfer' in event && event.dataTransfer instanceof DataTransfer) {
    return event.dataTransfer;
  }
  return null;
}

/** True when the clipboard holds nodes copied from an editor of this kind. */
function carriesOwnNodes(editor: LexicalEditor, clipboard: DataTransfer): boolean {
  const data = clipboard.getData(LEXICAL_MIME_TYPE);
  if (data === '') {
    return false;
  }
  try {
    const payload = JSON.parse(data) as { namespace?: unknown };
    return payload.namespace === editor._config.namespace;
  } catch {
    return false;
  }
}

/** Inserts pasted content at the selection; false leaves it to the default handling. */
export function $pasteIntoScript(editor: LexicalEditor, clipboard: DataTransfer): boolean {
  const selection = $rangeSelection();
  if (selection === null || carriesOwnNodes(editor, clipboard)) {
    return false;
  }
  const html = clipboard.getData('text/html');
  if (html.trim() !== '') {
    let cleaned: Document;
    try {
      cleaned = cleanPastedHtml(html);
    } catch (error) {
      console.error('Error cleaning pasted content:', error);
      return false;
    }
    $insertGeneratedNodes(editor, $generateNodesFromDOM(editor, cleaned), selection);
    return true;
  }
  const text = clipboard.getData('text/plain');
  if (text === '') {
    return false;
  }
  $insertPlainText(selection, text);
  return true;
}

export function registerPaste(editor: LexicalEditor): () => void {
  return editor.registerCommand(
    PASTE_COMMAND,
    (event) => {
      const clipboard = clipboardOf(event);
      if (clipboard === null || !$pasteIntoScript(editor, clipboard)) {
        return false;
      }
      event.preventDefault();
      return true;
    },
    ELEMENT_FLOW_KEY_PRIORITY,
  );
}
