// Writes the interface's typed bridge contract (src/engine/api/<file>.ts) from the engine's contract files
// (engine/bridge/contract/<file>.json), which describe every method's parameters and result and every event's data
// once. The engine reads the same files: its method table takes each method's parameters from them, and in checking
// mode it holds every answer and event to the declared types, so neither side can drift from the description.
//
//   node tools/bridgeContract.mjs           rewrite the generated files
//   node tools/bridgeContract.mjs --check   fail (exit 1) when a generated file is not what the contract gives
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const contractFolder = path.resolve(here, '../../engine/bridge/contract');
export const apiFolder = path.resolve(here, '../src/engine/api');

const notTypeNames = new Set([
  'string', 'number', 'boolean', 'null', 'undefined', 'unknown', 'never', 'true', 'false', 'keyof', 'typeof',
  'Array', 'Record', 'Partial', 'Omit', 'Exclude', 'Pick', 'Readonly',
]);

const defaultTsType = {
  string: 'string', integer: 'number', number: 'number', boolean: 'boolean',
  object: 'Record<string, unknown>', array: 'unknown[]', any: 'unknown',
};

/** Reads every contract file: { file (without .json), contract }. */
export function readContracts(folder = contractFolder) {
  return fs
    .readdirSync(folder)
    .filter((name) => name.endsWith('.json'))
    .sort()
    .map((name) => ({ file: name.slice(0, -'.json'.length), contract: JSON.parse(fs.readFileSync(path.join(folder, name), 'utf8')) }));
}

function paramTsType(param) {
  const base = param.type ?? defaultTsType[param.kind];
  if (!base) throw new Error(`parameter '${param.name}' has no known kind '${param.kind}'`);
  return param.nullable && !param.type ? `${base} | null` : base;
}

function referencedNames(typeText, typeParams = []) {
  const withoutLiterals = typeText.replace(/'[^']*'/g, "''").replace(/\b\w+\??\s*:/g, ':');
  const names = withoutLiterals.match(/\b[A-Za-z_]\w*\b/g) ?? [];
  const own = new Set(typeParams.map((declared) => declared.split(/[\s=]/)[0]));
  return names.filter((name) => !notTypeNames.has(name) && !own.has(name) && !/^\d/.test(name));
}

function docComment(doc, indent) {
  if (!doc) return [];
  const width = 116 - indent.length;
  const words = doc.split(' ');
  const lines = [];
  let line = '';
  for (const word of words) {
    if (line && line.length + 1 + word.length > width) {
      lines.push(line);
      line = word;
    } else line = line ? `${line} ${word}` : word;
  }
  if (line) lines.push(line);
  if (lines.length === 1 && lines[0].length <= width - 4) return [`${indent}/** ${lines[0]} */`];
  return [`${indent}/**`, ...lines.map((text) => `${indent} * ${text}`), `${indent} */`];
}

function wrapComment(text) {
  const words = text.split(' ');
  const lines = [];
  let line = '//';
  for (const word of words) {
    if (line.length + 1 + word.length > 118 && line !== '//') {
      lines.push(line);
      line = `// ${word}`;
    } else line = `${line} ${word}`;
  }
  lines.push(line);
  return lines;
}

function paramsType(method, typesByName) {
  if (typeof method.params === 'string') return method.params;
  if (!method.params?.length) return 'NoParams';
  void typesByName;
  return `{ ${method.params.map((p) => `${p.name}${p.optional ? '?' : ''}: ${paramTsType(p)}`).join('; ')} }`;
}

function paramList(method, typesByName) {
  const params = typeof method.params === 'string' ? typesByName.get(method.params)?.fields : method.params;
  if (params === undefined) throw new Error(`${method.method}: no parameter type '${method.params}'`);
  return (params ?? []).map((p) => {
    const options = [];
    if (p.optional) options.push('optional: true');
    if (p.nullable) options.push('nullable: true');
    return `param('${p.name}', '${p.kind}'${options.length ? `, { ${options.join(', ')} }` : ''})`;
  });
}

function quoted(text) {
  return text.includes("'") ? JSON.stringify(text) : `'${text}'`;
}

function methodLines(method, typesByName) {
  const params = paramList(method, typesByName);
  const head = `  ${method.key}: defineMethod<${paramsType(method, typesByName)}, ${method.result}>(`;
  const args = [`'${method.method}'`, `[${params.join(', ')}]`, quoted(method.result)];
  const oneLine = `${head}${args.join(', ')}),`;
  if (oneLine.length <= 120) return [oneLine];
  return [head, ...args.map((arg) => `    ${arg},`), '  ),'];
}

function typeLines(type) {
  const lines = docComment(type.doc, '');
  const typeParams = type.typeParams ? `<${type.typeParams.join(', ')}>` : '';
  if (type.fields) {
    const heritage = type.extends?.length ? ` extends ${type.extends.join(', ')}` : '';
    lines.push(`export interface ${type.name}${typeParams}${heritage} {`);
    for (const field of type.fields) {
      lines.push(...docComment(field.doc, '  '));
      const fieldType = field.kind ? paramTsType(field) : field.type;
      lines.push(`  ${field.name}${field.optional ? '?' : ''}: ${fieldType};`);
    }
    if (type.otherFields) lines.push(`  [field: string]: ${type.otherFields};`);
    lines.push('}');
  } else {
    lines.push(`export type ${type.name}${typeParams} = ${type.type};`);
  }
  return lines;
}

/** The text of one generated file. `owners` maps every declared type name to the file declaring it. */
export function generateFile(file, contract, owners) {
  const types = contract.types ?? [];
  const typesByName = new Map(types.map((type) => [type.name, type]));
  const used = new Set();
  const use = (text, typeParams) => referencedNames(text, typeParams).forEach((name) => used.add(name));
  for (const type of types) {
    if (type.type) use(type.type, type.typeParams);
    for (const field of type.fields ?? []) use(field.kind ? paramTsType(field) : field.type, type.typeParams);
    for (const parent of type.extends ?? []) use(parent, type.typeParams);
    if (type.otherFields) use(type.otherFields, type.typeParams);
  }
  let needsNoParams = false;
  let needsParam = false;
  for (const area of contract.areas ?? []) {
    for (const method of area.methods) {
      if (paramList(method, typesByName).length) needsParam = true;
      const params = paramsType(method, typesByName);
      if (params === 'NoParams') needsNoParams = true;
      else use(params);
      use(method.result);
    }
  }
  for (const event of contract.events ?? []) use(event.data);

  const imported = new Map();
  for (const entry of contract.imports ?? []) for (const name of entry.names) imported.set(name, entry.from);
  const fromFiles = new Map();
  for (const name of [...used, ...(contract.reexports ?? [])].sort()) {
    if (typesByName.has(name)) continue;
    const from = imported.get(name) ?? (owners.has(name) ? `./${owners.get(name)}` : undefined);
    if (!from) throw new Error(`${file}.json: unknown type '${name}'`);
    if (!fromFiles.has(from)) fromFiles.set(from, new Set());
    fromFiles.get(from).add(name);
  }

  const lines = [
    `// Generated from engine/bridge/contract/${file}.json by \`npm run contract\`: edit that file, not this one.`,
    ...(contract.about ? wrapComment(contract.about) : []),
  ];
  if (contract.events) lines.push("import type { EngineBridge } from '../bridgeTypes';");
  if (contract.areas) lines.push(`import { ${['defineMethod', needsParam && 'param', needsNoParams && 'type NoParams'].filter(Boolean).join(', ')} } from './method';`);
  const importLines = [...fromFiles.entries()]
    .sort(([a], [b]) => (a.startsWith('.') && b.startsWith('.') ? a.localeCompare(b) : a.startsWith('./') ? 1 : -1))
    .map(([from, names]) => `import type { ${[...names].sort().join(', ')} } from '${from}';`);
  lines.push(...importLines);
  for (const type of types) lines.push('', ...typeLines(type));
  if (contract.reexports) lines.push('', `export type { ${contract.reexports.join(', ')} };`);
  for (const area of contract.areas ?? []) {
    lines.push('', ...docComment(area.doc, ''), `export const ${area.export} = {`);
    for (const method of area.methods) lines.push(...docComment(method.doc, '  '), ...methodLines(method, typesByName));
    lines.push('};');
  }
  if (contract.events) lines.push('', ...eventLines(contract.events));
  return `${lines.join('\n')}\n`;
}

function eventLines(events) {
  return [
    'export interface EngineEvents {',
    ...events.flatMap((event) => [...docComment(event.doc, '  '), `  '${event.name}': ${event.data};`]),
    '}',
    '',
    'export type EngineEventName = keyof EngineEvents;',
    '',
    '/** The names the interface listens to, with the type of each one\'s data as the contract writes it. */',
    'export const engineEventData: Readonly<Record<EngineEventName, string>> = {',
    ...events.map((event) => `  '${event.name}': ${quoted(event.data)},`),
    '};',
    '',
    'export const engineEventNames = Object.keys(engineEventData) as readonly EngineEventName[];',
    '',
    'export function subscribeTo<Name extends EngineEventName>(',
    '  bridge: EngineBridge,',
    '  event: Name,',
    '  listener: (data: EngineEvents[Name]) => void,',
    '): () => void {',
    '  return bridge.subscribe(event, (data) => listener(data as EngineEvents[Name]));',
    '}',
  ];
}

/** A contract file's text as the tree keeps it: each field, parameter, method and event on one line where it fits. */
export function formatContract(value, indent = '') {
  const oneLine = JSON.stringify(value);
  if (value === null || typeof value !== 'object') return oneLine;
  const flat = Object.values(value).every((item) => item === null || typeof item !== 'object');
  if (flat && indent.length + oneLine.length <= 200) return oneLine;
  const inner = `${indent}  `;
  if (Array.isArray(value)) {
    if (!value.length) return '[]';
    return `[\n${value.map((item) => inner + formatContract(item, inner)).join(',\n')}\n${indent}]`;
  }
  const entries = Object.entries(value).map(([key, item]) => `${inner}${JSON.stringify(key)}: ${formatContract(item, inner)}`);
  return `{\n${entries.join(',\n')}\n${indent}}`;
}

/** Every generated file: { path, text }. */
export function generateAll(folder = contractFolder, output = apiFolder) {
  const contracts = readContracts(folder);
  const owners = new Map();
  for (const { file, contract } of contracts) {
    for (const type of contract.types ?? []) {
      if (owners.has(type.name)) throw new Error(`type '${type.name}' is declared in ${owners.get(type.name)} and ${file}`);
      owners.set(type.name, file);
    }
    for (const name of contract.reexports ?? []) owners.set(name, file);
  }
  return contracts.map(({ file, contract }) => ({
    path: path.join(output, `${file}.ts`),
    text: generateFile(file, contract, owners),
  }));
}

/** The generated files whose text on disk differs from what the contract gives. */
export function staleFiles(folder = contractFolder, output = apiFolder) {
  return generateAll(folder, output)
    .filter(({ path: file, text }) => !fs.existsSync(file) || fs.readFileSync(file, 'utf8') !== text)
    .map(({ path: file }) => path.relative(output, file));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  if (process.argv.includes('--check')) {
    const stale = staleFiles();
    if (stale.length) {
      console.error(`The bridge contract's interface files are out of date (${stale.join(', ')}): run npm run contract`);
      process.exit(1);
    }
  } else {
    for (const { file, contract } of readContracts()) {
      fs.writeFileSync(path.join(contractFolder, `${file}.json`), `${formatContract(contract)}\n`);
    }
    for (const { path: file, text } of generateAll()) fs.writeFileSync(file, text);
  }
}
