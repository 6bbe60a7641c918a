// @vitest-environment node
// The interface's import rules (layers.cjs) hold for the whole source tree: no room imports a room above it and no
// files import each other in a circle.
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { cruise } from 'dependency-cruiser';
import { describe, expect, it } from 'vitest';

const interfaceFolder = fileURLToPath(new URL('..', import.meta.url));
const rules = createRequire(import.meta.url)('../layers.cjs') as Parameters<typeof cruise>[1];

async function violations(): Promise<string[]> {
  const previous = process.cwd();
  process.chdir(interfaceFolder);
  try {
    const result = await cruise(['src'], { ...rules, validate: true, ruleSet: rules } as Parameters<typeof cruise>[1]);
    const output = result.output as { summary: { violations: Array<{ from: string; to: string; rule: { name: string } }> } };
    return output.summary.violations.map((found) => `${found.rule.name}: ${found.from} -> ${found.to}`);
  } finally {
    process.chdir(previous);
  }
}

describe('the interface layers', () => {
  it('import only downwards and never in a circle', async () => {
    expect(await violations()).toEqual([]);
  }, 60_000);
});
