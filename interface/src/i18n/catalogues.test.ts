// @vitest-environment node
// Every language's text table against the English one: the same keys, no empty text, the same placeholders and
// blanks at the joins, and nothing left in English that the language would translate.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { LANGUAGES } from './languages';
import type { TextTable } from './textKeys';

const folder = fileURLToPath(new URL('.', import.meta.url));

function readTable(code: string): TextTable {
  const table: TextTable = {};
  for (const file of readdirSync(join(folder, code))) {
    if (file.endsWith('.json')) table[file.slice(0, -5)] = JSON.parse(readFileSync(join(folder, code, file), 'utf8'));
  }
  return table;
}

function flatten(table: TextTable, prefix = ''): Map<string, unknown> {
  const texts = new Map<string, unknown>();
  for (const [key, value] of Object.entries(table)) {
    if (value !== null && typeof value === 'object') {
      for (const [inner, text] of flatten(value, `${prefix}${key}.`)) texts.set(inner, text);
    } else {
      texts.set(`${prefix}${key}`, value);
    }
  }
  return texts;
}

// Texts that stay as in English, and why. Everywhere: the masked password and the record id label where the
// language writes "ID" too. Per language: words the language shares with English (its writers use them as they
// stand: "Action", "Dialogue" and "Transition" in French scripts, "Beat" in Spanish, German and Portuguese outlines),
// product words used untranslated ("Feedback", "Editor", "Backup"), and the placeholder address where English's
// example.com is what the language uses as well.
const SAME_EVERYWHERE = new Set([
  'modals.auth.signIn.passwordPlaceholder',
  'modals.auth.signUp.passwordPlaceholder',
  'modals.auth.signUp.confirmPasswordPlaceholder',
]);

// Key caps: these keyboards label the keys in English.
const KEY_CAPS = ['editor.notes.ctrlEnter', 'modals.ai.hintEnter', 'modals.ai.hintShiftEnter'];

const SAME_BY_LANGUAGE: Record<string, string[]> = {
  ru: [
    ...KEY_CAPS,
    'viewers.trash.sidebar.deleteScriptTitleEnd',
    'feedback.emailPlaceholder',
    'modals.auth.signIn.emailPlaceholder',
    'modals.auth.signUp.emailPlaceholder',
    'mainSidebar.syncQueue.recordId',
  ],
  es: [
    'viewers.trash.sidebar.deleteScriptTitleEnd',
    'common.error',
    'mainSidebar.syncQueue.error',
    'mainSidebar.syncQueue.recordId',
    'settings.tabs.editor',
    'settings.editor.title',
    'historyPanel.autoSaveBadge',
  ],
  fr: [
    'sceneSidebar.colors.orange',
    'sceneSidebar.colors.cyan',
    'sceneSidebar.colors.indigo',
    'sceneSidebar.colors.violet',
    'feedback.types.suggestion',
    'feedback.messageLabel',
    'mainSidebar.publicSection',
    'mainSidebar.treeItem.actions',
    'modals.statistics.pages',
    'modals.statistics.elementTypes.action',
    'modals.statistics.elementTypes.dialogue',
    'modals.statistics.elementTypes.transition',
    'modals.statistics.dialogue',
    'modals.statistics.action',
    'modals.help.documentation',
    'modals.help.version',
    'settings.backup.notes',
    'settings.backup.versions',
    'settings.shortcuts.actions.formatAction.label',
    'settings.shortcuts.actions.formatDialogue.label',
    'settings.shortcuts.actions.formatTransition.label',
    'settings.shortcuts.actions.togglePagination.label',
    'scriptToolbar.pageCount.label',
    'editor.formatting.dialogueLabel',
    'editor.formatting.transitionLabel',
    'editor.titlePage.contact',
    'editor.formatting.action',
    'editor.formatting.actionLabel',
    'editor.formatting.dialogue',
    'editor.formatting.transition',
    'historyPanel.autoSaveBadge',
  ],
  de: [
    'sceneSidebar.colors.neutral',
    'sceneSidebar.colors.orange',
    'sceneSidebar.colors.cyan',
    'sceneSidebar.colors.indigo',
    'sceneSidebar.colors.pink',
    'modals.rename.nameLabel',
    'viewers.trash.sidebar.deleteScriptTitleEnd',
    'feedback.title',
    'mainSidebar.footer.feedback',
    'mainSidebar.userMenu.syncStatus.offline',
    'mainSidebar.userMenu.theme.system',
    'mainSidebar.syncQueue.disconnected',
    'mainSidebar.syncQueue.recordId',
    'modals.help.support',
    'modals.help.version',
    'modals.ai.optional',
    'modals.auth.signUp.nameLabel',
    'modals.auth.checkEmail.done',
    'settings.tabs.editor',
    'settings.editor.title',
    'settings.profile.name',
    'historyPanel.dialogs.createSnapshot.label',
    'historyPanel.dialogs.renameVersion.label',
  ],
  pt: [
    ...KEY_CAPS,
    'viewers.trash.sidebar.deleteScriptTitleEnd',
    'feedback.title',
    'mainSidebar.footer.feedback',
    'mainSidebar.syncQueue.recordId',
    'settings.tabs.editor',
    'settings.tabs.backup',
    'settings.editor.title',
    'settings.backup.title',
  ],
  tr: [...KEY_CAPS, 'viewers.trash.sidebar.deleteScriptTitleEnd'],
  zh: KEY_CAPS,
};

const PLACEHOLDER = /\{\{?\s*\w+\s*\}?\}|%[sd]|<\/?\w+>/g;
// Where English leaves a blank for the value that follows, a translation leaves a blank or ends on the punctuation
// its language writes there (a full-width colon, an opening quote, an enumeration comma).
const JOIN_AFTER = /[\s：:“「«„、，(（]$/u;

// Chinese writes no blank between words, so a piece may start on a Han character.
const JOIN_BEFORE = /^[\s;,.。，、\p{Script=Han}]/u;

const english = flatten(readTable('en'));
const others = LANGUAGES.filter((language) => language.code !== 'en');

describe.each(others)('the $label table ($code)', ({ code }) => {
  const texts = flatten(readTable(code));

  it('has exactly the keys of English, none of them empty', () => {
    expect([...english.keys()].filter((key) => !texts.has(key))).toEqual([]);
    expect([...texts.keys()].filter((key) => !english.has(key))).toEqual([]);
    expect([...texts].filter(([, text]) => typeof text !== 'string' || text.trim() === '').map(([key]) => key)).toEqual([]);
  });

  it('keeps the placeholders of English and the blanks where values join', () => {
    const faults: string[] = [];
    for (const [key, source] of english) {
      const text = texts.get(key);
      if (typeof source !== 'string' || typeof text !== 'string') continue;
      const wanted = (source.match(PLACEHOLDER) ?? []).sort().join(' ');
      const found = (text.match(PLACEHOLDER) ?? []).sort().join(' ');
      if (wanted !== found) faults.push(`${key}: placeholders "${found}" instead of "${wanted}"`);
      if (/\s$/.test(source) && !JOIN_AFTER.test(text)) faults.push(`${key}: no blank before the value that follows`);
      if (/^\s/.test(source) && !JOIN_BEFORE.test(text)) faults.push(`${key}: no blank after the value before it`);
    }
    expect(faults).toEqual([]);
  });

  it('translates every text except the listed ones', () => {
    const allowed = new Set([...SAME_EVERYWHERE, ...(SAME_BY_LANGUAGE[code] ?? [])]);
    const untranslated = [...english].filter(([key, source]) => texts.get(key) === source && !allowed.has(key));
    expect(untranslated.map(([key]) => key)).toEqual([]);
    // The list itself stays honest: an allowed key that is now translated leaves the list.
    const stale = [...allowed].filter((key) => english.has(key) && texts.get(key) !== english.get(key));
    expect(stale).toEqual([]);
  });
});
