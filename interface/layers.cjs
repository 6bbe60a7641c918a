// The interface's layers, checked by src/layers.test.ts (dependency-cruiser): a room imports only the rooms below it,
// and no files import each other in a circle. From the bottom up:
//   config      the configuration table (engine/config/configuration.json)
//   document    the editor's nodes and the stored document
//   engine      the bridge client and the typed contract
//   stores      the observable stores, one per concern
//   i18n        the text tables and the language store
//   components  the kit on Radix and sonner
//   editor      the rich-text editor and its listeners
//   shell       layout, panels, start-up, theme
//   features    one folder per feature, registering into the shell's slots
//   the entries (main.tsx, App.tsx, authCallback/) compose everything.
const below = {
  config: [],
  document: ['config'],
  engine: ['config', 'document'],
  stores: ['config', 'document', 'engine'],
  i18n: ['config', 'engine', 'stores'],
  components: ['config', 'i18n'],
  editor: ['config', 'document', 'i18n', 'components'],
  shell: ['config', 'document', 'engine', 'stores', 'i18n', 'components', 'editor'],
  features: ['config', 'document', 'engine', 'stores', 'i18n', 'components', 'editor', 'shell'],
};
const rooms = Object.keys(below);

module.exports = {
  forbidden: [
    ...rooms.map((room) => ({
      name: `${room}-imports-only-below`,
      comment: `src/${room} may import only from ${below[room].length ? below[room].join(', ') : 'itself'}`,
      severity: 'error',
      from: { path: `^src/${room}/`, pathNot: '\\.test\\.tsx?$' },
      to: {
        path: `^src/(?!(${[room, ...below[room]].join('|')})/)[^/]+/`,
        pathNot: '^src/testing/',
      },
    })),
    {
      name: 'no-circle',
      comment: 'files that import each other in a loop cannot be understood or tested one at a time',
      severity: 'error',
      from: { path: '^src/' },
      to: { circular: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: 'node_modules' },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: 'tsconfig.json' },
    enhancedResolveOptions: { extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] },
  },
};
