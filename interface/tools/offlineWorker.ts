// Emits the offline worker as /sw.js with this build's identity (a digest of every file the build emits) and the
// engine's bridge paths from the configuration table, so that each build installs a fresh worker and the worker
// knows which paths are the engine's.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import configuration from '../../engine/config/configuration.json' with { type: 'json' };

const TEMPLATE = fileURLToPath(new URL('../pages/sw.js', import.meta.url));

export function offlineWorker(): Plugin {
  return {
    name: 'varlune-offline-worker',
    apply: 'build',
    generateBundle(_, bundle) {
      const digest = createHash('sha256');
      for (const name of Object.keys(bundle).sort()) digest.update(name).update('\n');
      const source = readFileSync(TEMPLATE, 'utf8')
        .replace('__VARLUNE_BUILD__', digest.digest('hex').slice(0, 16))
        .replace('__VARLUNE_BRIDGE_PATHS__', JSON.stringify([configuration.BRIDGE_CALL_PATH, configuration.BRIDGE_EVENTS_PATH]));
      this.emitFile({ type: 'asset', fileName: 'sw.js', source });
    },
  };
}
