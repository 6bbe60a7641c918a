// Cleans HTML pasted from another application before it becomes script nodes. Presentation attributes and the
// data- attributes of other programs are dropped, so only structure and formatting tags remain; every paragraph
// becomes an action paragraph whatever element type it claimed. Outline levels, comment marks and page breaks of
// foreign HTML therefore lose the attributes that would have carried them, by design.

const REMOVED_ATTRIBUTES = new Set(['style', 'class', 'color', 'face', 'size', 'bgcolor']);
const SCRIPT_TYPE_ATTRIBUTE = 'data-script-type';
/** The attribute the editor puts on its own text runs; kept so the framework still recognises them. */
const TEXT_MARKER_ATTRIBUTE = 'data-lexical-text';
const PASTED_PARAGRAPH_TYPE = 'action';

function keepsAttribute(name: string): boolean {
  const lower = name.toLowerCase();
  if (REMOVED_ATTRIBUTES.has(lower)) {
    return false;
  }
  return !lower.startsWith('data-') || lower === SCRIPT_TYPE_ATTRIBUTE || lower === TEXT_MARKER_ATTRIBUTE;
}

/** Cleans a parsed HTML document in place and returns it. */
export function cleanPastedDocument(document: Document): Document {
  for (const element of Array.from(document.body.querySelectorAll('*'))) {
    for (const attribute of Array.from(element.attributes)) {
      if (!keepsAttribute(attribute.name)) {
        element.removeAttribute(attribute.name);
      }
    }
    if (element.localName === 'p') {
      element.setAttribute(SCRIPT_TYPE_ATTRIBUTE, PASTED_PARAGRAPH_TYPE);
    }
  }
  return document;
}

/** Parses pasted HTML and cleans it. */
export function cleanPastedHtml(html: string): Document {
  return cleanPastedDocument(new DOMParser().parseFromString(html, 'text/html'));
}
