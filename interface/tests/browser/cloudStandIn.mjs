// The cloud stand-in on a throw-away PostgreSQL server for the browser tests, through cloud/tests/with-cloud.sh: the
// script runs a command that prints the backend's address and key and then waits for its input to close, so closing
// it stops the stand-in and the database and removes their folder.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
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

/**
 * Starts the stand-in; resolves with its `url`, publishable `apiKey`, `logFile` (its request log, one line a request),
 * `adminDsn` (a superuser connection, for changes behind the API's back) and `stop()`. With `mailDir`, sign-ups wait
 * for their confirmation link and every email is written to that folder (read them with `emailLink`); with
 * `feedbackDir`, the feedback endpoint (POST /feedback/<form id>) stores each submission there.
 */
export async function startCloud({ mailDir, feedbackDir } = {}) {
  const env = { ...process.env };
  if (mailDir !== undefined) {
    env.VARLUNE_CLOUD_STANDIN_ARGS = `${env.VARLUNE_CLOUD_STANDIN_ARGS ?? ''} --confirm-email on --mail-dir ${mailDir}`;
  }
  if (feedbackDir !== undefined) {
    env.VARLUNE_CLOUD_STANDIN_ARGS = `${env.VARLUNE_CLOUD_STANDIN_ARGS ?? ''} --feedback-dir ${feedbackDir}`;
  }
  const child = spawn(
    'bash',
    [
      WITH_CLOUD,
      STANDIN,
      'sh',
      '-c',
      'echo "cloud=$VARLUNE_CLOUD_URL key=$VARLUNE_CLOUD_API_KEY log=$VARLUNE_CLOUD_STANDIN_LOG admin=$VARLUNE_CLOUD_ADMIN_DSN"; cat >/dev/null',
    ],
    { stdio: ['pipe', 'pipe', 'inherit'], env },
  );
  const started = await new Promise((resolve, reject) => {
    let printed = '';
    child.stdout.on('data', (chunk) => {
      printed += chunk;
      const match = /cloud=(\S+) key=(\S+) log=(\S+) admin=(.+)\n/.exec(printed);
      if (match) resolve({ url: match[1], apiKey: match[2], logFile: match[3], adminDsn: match[4] });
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

/** The link of the newest email of `kind` ("signup", "recovery"...) sent to `to`, waiting up to 10 s for it. */
export async function emailLink(mailDir, kind, to) {
  for (let waited = 0; waited < 10000; waited += 100) {
    const mails = readdirSync(mailDir)
      .filter((name) => name.endsWith('.json'))
      .sort()
      .reverse()
      .map((name) => JSON.parse(readFileSync(path.join(mailDir, name), 'utf8')));
    const mail = mails.find((each) => each.kind === kind && each.to === to);
    if (mail !== undefined) return mail.link;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no ${kind} email reached ${to}`);
}
