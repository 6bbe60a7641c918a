// @vitest-environment node
// No visible text is written inline in a component: every word a writer reads comes from the text tables. The
// components are parsed as TSX and searched for text between tags, text given to an attribute a person reads
// (label, title, placeholder, alt) and quoted text placed directly between braces.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const SOURCE = join(process.cwd(), 'src');

// Surfaces that carry fixed English on purpose: the sign-in callback page and the welcome card (their texts are
// defined as fixed English, kept in one module each), and the test helpers.
const EXEMPT = [/^authCallback\//, /^testing\//, /\.test\.tsx$/];

const READ_ATTRIBUTES = new Set(['aria-label', 'aria-description', 'title', 'placeholder', 'alt', 'label', 'aria-valuetext']);
// A word: two letters in a row (one letter alone is an icon glyph or a unit like "x").
const WORD = /\p{L}{2}/u;

function components(folder: string): string[] {
  const files: string[] = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) files.push(...components(path));
    else if (path.endsWith('.tsx')) files.push(path);
  }
  return files;
}

export function inlineTexts(fileName: string, text: string): string[] {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
  const found: string[] = [];
  const where = (node: ts.Node) => `${fileName}:${source.getLineAndCharacterOfPosition(node.getStart()).line + 1}`;
  const visit = (node: ts.Node): void => {
    if (ts.isJsxText(node) && WORD.test(node.text)) {
      found.push(`${where(node)} text "${node.text.trim()}"`);
    } else if (ts.isJsxAttribute(node) && node.initializer !== undefined) {
      const name = node.name.getText(source);
      const value = node.initializer;
      const literal =
        ts.isStringLiteral(value) ? value : ts.isJsxExpression(value) && value.expression !== undefined && ts.isStringLiteralLike(value.expression) ? value.expression : undefined;
      if (READ_ATTRIBUTES.has(name) && literal !== undefined && WORD.test(literal.text)) {
        found.push(`${where(node)} ${name}="${literal.text}"`);
      }
    } else if (
      ts.isJsxExpression(node) &&
      node.expression !== undefined &&
      ts.isStringLiteralLike(node.expression) &&
      !ts.isJsxAttribute(node.parent) &&
      WORD.test(node.expression.text)
    ) {
      found.push(`${where(node)} text {"${node.expression.text}"}`);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

describe('texts in components', () => {
  it('finds text between tags, in read attributes and between braces, and leaves keys and class names alone', () => {
    const sample = `const a = <div className="card-title" data-id="x1">
      <p>Save changes</p>{'Close'}<b title="Reset">{t('common.save')}</b><img alt="Logo" /><span>12</span>{' · '}
    </div>;`;
    expect(inlineTexts('sample.tsx', sample)).toEqual([
      'sample.tsx:2 text "Save changes"',
      'sample.tsx:2 text {"Close"}',
      'sample.tsx:2 title="Reset"',
      'sample.tsx:2 alt="Logo"',
    ]);
  });

  it('no component writes a visible text inline', () => {
    const faults: string[] = [];
    for (const file of components(SOURCE)) {
      const name = relative(SOURCE, file);
      if (EXEMPT.some((pattern) => pattern.test(name))) continue;
      faults.push(...inlineTexts(name, readFileSync(file, 'utf8')));
    }
    expect(faults).toEqual([]);
  });
});
