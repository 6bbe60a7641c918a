// The cloud stand-in on a throw-away PostgreSQL server for the browser tests, through cloud/tests/with-cloud.sh: the
// script runs a command that prints the backend's address and key and then waits for its input to close, so closing
// it stops the stand-in and the database and removes their folder.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const BUILD_DIR = process.env.VARLUNE_BUILD_DIR ?? fileURLToPath(new URL('../../../build/', import.meta.url));
const STANDIN = path.join(BUILD_DIR, 'cloud', 'varlune-cloud');
const WITH_CLOUD = fileURLToPath(new URL('../../../cloud/tests/with-cloud.sh', import.meta.url));

function postgresInstalled() {
  const root = '/usr/lib/postgresql';
  if (!existsSync(root)) return false;
  return readdirSync(root).some((version) => existsSync(path.join(root, version, 'bin', 'initdb')));
}

/** Why the stand-in cannot run here, or false when it can. */
export function cloudUnavailable() {
  if (!existsSync(STANDIN)) return `the cloud stand-in is not built (${STANDIN})`;
  if (!postgresInstalled()) return 'PostgreSQL is not installed (the Debian package postgresql), so the cloud stand-in cannot run';
  return false;
}

/** Starts the stand-in; resolves with its `url` and publishable `apiKey`, and `stop()`. */
export async function startCloud() {
  const child = spawn(
    'bash',
    [WITH_CLOUD, STANDIN, 'sh', '-c', 'echo "cloud=$VARLUNE_CLOUD_URL key=$VARLUNE_CLOUD_API_KEY"; cat >/dev/null'],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  const started = await new Promise((resolve, reject) => {
    let printed = '';
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      const match = /cloud=(\S+) key=(\S+)/.exec(printed);
      if (match) resolve({ url: match[1], apiKey: match[2] });
    });
    child.on('exit', (code) => reject(new Error(`the cloud stand-in ended early (exit ${code})`)));
  });
  return {
    ...started,
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.on('exit', () => resolve());
        child.stdin.end();
      }),
  };
}
