// Imports every feature's registering file (src/features/<feature>/register*.ts or .tsx) once, before the first
// render, so each feature fills its shell slots without the shell naming it. A module that exports a function named
// `register` (or a default function) has it called; others register by being imported.
const modules = import.meta.glob<Record<string, unknown>>(
  ['../features/*/register*.ts', '../features/*/register*.tsx', '!../features/**/*.test.*'],
  { eager: true },
);

export function registerFeatures(): void {
  for (const path of Object.keys(modules).sort()) {
    const module = modules[path]!;
    const register = module.register ?? module.default;
    if (typeof register === 'function') (register as () => void)();
  }
}
