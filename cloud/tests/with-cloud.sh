#!/usr/bin/env bash
# Runs a command against a throw-away cloud backend: a PostgreSQL server from Debian's packages in a temporary folder
# on a free loopback port, with the stand-in's bootstrap and the migrations applied, and the stand-in serving it.
# Both are stopped and the folder removed when the command ends, whatever its outcome.
#
#   with-cloud.sh <varlune-cloud executable> <command> [arguments...]
#
# The command sees VARLUNE_CLOUD_URL, VARLUNE_CLOUD_API_KEY, VARLUNE_CLOUD_JWT_SECRET (to forge tokens in tests) and
# VARLUNE_CLOUD_ADMIN_DSN (a superuser connection, for checks behind the API's back).
# With VARLUNE_CLOUD_FAKE_PROVIDER set to a command, that command is started first with a port-file path appended;
# the stand-in then forwards llm-proxy to it (model "test-model", a random key in VARLUNE_LLM_API_KEY).
set -euo pipefail

STANDIN="$1"
shift
CLOUD_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PG_BIN=""
for candidate in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -rV); do
  if [ -x "$candidate/initdb" ]; then PG_BIN="$candidate"; break; fi
done
if [ -z "$PG_BIN" ]; then
  echo "[Cloud] PostgreSQL server binaries not found (install the Debian package postgresql)" >&2
  exit 1
fi

WORK="$(mktemp -d /tmp/varlune-cloud.XXXXXX)"
STANDIN_PID=""
PROVIDER_PID=""
PG_STARTED=0

# PostgreSQL refuses to run as root: the server runs as the postgres user, who then owns the folder.
as_server_user() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  SERVER_USER="postgres"
  id "$SERVER_USER" >/dev/null 2>&1 || SERVER_USER="nobody"
  chown "$SERVER_USER" "$WORK"
  if command -v runuser >/dev/null 2>&1; then
    as_server_user() { runuser -u "$SERVER_USER" -- "$@"; }
  else
    as_server_user() { setpriv --reuid="$SERVER_USER" --regid="$(id -g "$SERVER_USER")" --clear-groups -- "$@"; }
  fi
fi

cleanup() {
  local status=$?
  if [ -n "$STANDIN_PID" ]; then
    kill "$STANDIN_PID" 2>/dev/null || true
    wait "$STANDIN_PID" 2>/dev/null || true
  fi
  if [ -n "$PROVIDER_PID" ]; then
    kill "$PROVIDER_PID" 2>/dev/null || true
    wait "$PROVIDER_PID" 2>/dev/null || true
  fi
  if [ "$PG_STARTED" -eq 1 ]; then
    as_server_user "$PG_BIN/pg_ctl" -D "$WORK/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [ "$status" -ne 0 ]; then
    [ -f "$WORK/standin.log" ] && { echo "--- stand-in log (last lines)" >&2; tail -n 40 "$WORK/standin.log" >&2; }
    [ -f "$WORK/postgres.log" ] && { echo "--- PostgreSQL log (last lines)" >&2; tail -n 20 "$WORK/postgres.log" >&2; }
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

random_secret() { head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n'; }
SUPERUSER_PASSWORD="$(random_secret)"
AUTHENTICATOR_PASSWORD="$(random_secret)"

(umask 077; printf '%s\n' "$SUPERUSER_PASSWORD" >"$WORK/pwfile")
[ "$(id -u)" -eq 0 ] && chown "$SERVER_USER" "$WORK/pwfile"
as_server_user "$PG_BIN/initdb" -D "$WORK/data" -U postgres --auth=scram-sha-256 --pwfile="$WORK/pwfile" \
  -E UTF8 --no-locale --no-sync >"$WORK/initdb.log" 2>&1 || { cat "$WORK/initdb.log" >&2; exit 1; }
rm -f "$WORK/pwfile"

# A free port: try random ones until the server starts on one.
PG_PORT=""
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  port=$(( 20000 + RANDOM % 30000 ))
  if as_server_user "$PG_BIN/pg_ctl" -D "$WORK/data" -l "$WORK/postgres.log" -w -t 30 \
       -o "-p $port -k $WORK -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
       start >/dev/null 2>&1; then
    PG_PORT="$port"; PG_STARTED=1; break
  fi
done
if [ -z "$PG_PORT" ]; then
  echo "[Cloud] PostgreSQL did not start" >&2
  exit 1
fi

export PGPASSWORD="$SUPERUSER_PASSWORD"
ADMIN_DSN="host=127.0.0.1 port=$PG_PORT dbname=postgres user=postgres"
psql_admin() { PGOPTIONS="-c client_min_messages=warning" psql "$ADMIN_DSN" -X -q -v ON_ERROR_STOP=1 "$@"; }
psql_admin -f "$CLOUD_DIR/standin/bootstrap.sql" >/dev/null
for migration in "$CLOUD_DIR"/migrations/*.sql; do
  psql_admin -f "$migration" >/dev/null
done
psql_admin -v pw="$AUTHENTICATOR_PASSWORD" >/dev/null <<'SQL'
alter role authenticator password :'pw';
SQL
unset PGPASSWORD

wait_for_port_file() {  # <file> <pid> <what>
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || { echo "[Cloud] $3 stopped at start" >&2; exit 1; }
    sleep 0.1
  done
  echo "[Cloud] $3 did not start" >&2
  exit 1
}

if [ -n "${VARLUNE_CLOUD_FAKE_PROVIDER:-}" ]; then
  export VARLUNE_LLM_API_KEY="sk-test-$(random_secret)"
  export VARLUNE_LLM_MODEL="test-model"
  $VARLUNE_CLOUD_FAKE_PROVIDER "$WORK/provider.port" >"$WORK/provider.log" 2>&1 &
  PROVIDER_PID=$!
  wait_for_port_file "$WORK/provider.port" "$PROVIDER_PID" "the fake provider"
  export VARLUNE_LLM_API_URL="http://127.0.0.1:$(cat "$WORK/provider.port")/v1/chat/completions"
fi

export VARLUNE_CLOUD_JWT_SECRET="$(random_secret)"
export VARLUNE_CLOUD_API_KEY="sb_publishable_$(random_secret | head -c 32)"
PGPASSWORD="$AUTHENTICATOR_PASSWORD" "$STANDIN" \
  --database "host=127.0.0.1 port=$PG_PORT dbname=postgres user=authenticator" \
  --listen 127.0.0.1 --port 0 --port-file "$WORK/standin.port" ${VARLUNE_CLOUD_STANDIN_ARGS:-} \
  >"$WORK/standin.log" 2>&1 &
STANDIN_PID=$!
wait_for_port_file "$WORK/standin.port" "$STANDIN_PID" "the stand-in"

export VARLUNE_CLOUD_URL="http://127.0.0.1:$(cat "$WORK/standin.port")"
export VARLUNE_CLOUD_ADMIN_DSN="$ADMIN_DSN password=$SUPERUSER_PASSWORD"
export VARLUNE_CLOUD_STANDIN_LOG="$WORK/standin.log"
"$@"
