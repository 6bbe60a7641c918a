#!/usr/bin/env python3
"""Sync soak: two devices of one account (two `varlune-cli serve` engines) against the cloud stand-in, each behind a
relay the soak can cut. For the given time they make random edits, renames, creations and deletes of scripts and
notes, while the soak cuts and restores their networks, kills them with SIGKILL and restarts them (signing in
again), and asks them to push and pull. Then the networks come back, both devices sync until nothing moves, and the
soak checks that:
- both devices and the server hold the same records (ids of every replicated table, and the text of every script
  and note; of the versions, the server holds every one a device holds, as thinning removes automatic versions on a
  device alone);
- every script text any device ever saved (each carries a unique mark) is in a script or a version somewhere, and
  every note text is in a note, unless that note was deleted by the writer;
- both databases pass SQLite's integrity check.

Usage: sync_soak.py [--seconds N] [--seed N] [--cli PATH] [--standin PATH] [--journal FILE] [--keep]
Prints its figures (operations, cuts, kills, records compared, texts recovered) and exits 0 when every check held,
1 with the failing checks printed otherwise.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lz_text import stored_text  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("VARLUNE_BUILD_DIR", os.path.join(ROOT, "build"))
PASSWORD = "soak-password"
TABLES = ["projects", "scripts", "script_metadata", "scenes", "outlines", "characters", "locations", "props",
          "notes", "script_versions"]
MARK = re.compile(r"\bT(\d+)x\b")


def document(lines):
    def paragraph(text):
        run = {"detail": 0, "format": 0, "mode": "normal", "style": "", "text": text, "type": "text", "version": 1}
        return {"children": [run], "direction": None, "format": "", "indent": 0, "type": "script-paragraph",
                "version": 1, "scriptType": "action"}
    root = {"children": [paragraph(line) for line in lines], "direction": None, "format": "", "indent": 0,
            "type": "root", "version": 1}
    return json.dumps({"root": root}, separators=(",", ":"))


class Relay:
    """A TCP relay to the backend; cut() drops every connection and refuses new ones until restore()."""

    def __init__(self, port):
        self.target = port
        self.cut_now = False
        self.sockets = set()
        self.lock = threading.Lock()
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(64)
        self.url = "http://127.0.0.1:%d" % self.server.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            if self.cut_now:
                client.close()
                continue
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target))
            except OSError:
                client.close()
                continue
            with self.lock:
                self.sockets.update([client, upstream])
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self.pipe, args=(a, b), daemon=True).start()

    def pipe(self, source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()
            with self.lock:
                self.sockets.discard(s)

    def cut(self):
        self.cut_now = True
        with self.lock:
            sockets = list(self.sockets)
        for s in sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def restore(self):
        self.cut_now = False


class BridgeError(RuntimeError):
    pass


class Device:
    def __init__(self, name, cli, relay, api_key, rng):
        self.name = name
        self.cli = cli
        self.relay = relay
        self.api_key = api_key
        self.rng = rng
        self.data_dir = tempfile.mkdtemp(prefix="varlune-soak-%s-" % name)
        self.process = None
        self.needs_sign_in = True
        self.start()

    def start(self):
        env = dict(os.environ, VARLUNE_SUPABASE_URL=self.relay.url, VARLUNE_SUPABASE_KEY=self.api_key,
                   VARLUNE_SECRET_STORE="memory")
        self.log = open(os.path.join(self.data_dir, "serve.log"), "a")
        self.process = subprocess.Popen([self.cli, "serve", "--port", "0", "--data-dir", self.data_dir],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True, env=env)
        line = self.process.stdout.readline()
        match = re.search(r"(http://127\.0\.0\.1:\d+)/#token=([0-9a-f]+)", line)
        if not match:
            self.process.kill()
            raise RuntimeError("varlune-cli serve did not print its address: %r" % line)
        self.url, self.token = match.group(1), match.group(2)

    def call(self, method, params=None, timeout=60):
        body = json.dumps({"id": 1, "method": method, "params": params or {}}).encode()
        request = urllib.request.Request(self.url + "/bridge/call", data=body, method="POST", headers={
            "Content-Type": "application/json", "Authorization": "Bearer " + self.token, "Origin": self.url})
        with urllib.request.urlopen(request, timeout=timeout) as response:
            answer = json.loads(response.read())
        if "error" in answer:
            raise BridgeError("%s: %s" % (method, answer["error"]))
        return answer["result"]

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        self.log.close()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()

    def database(self):
        return os.path.join(self.data_dir, "varlunedb.sqlite")

    def sign_in(self, email, sign_up=False):
        self.call("auth.initialize")
        self.needs_sign_in = False
        for attempt in range(30):
            try:
                answer = self.call("auth.signUp" if sign_up else "auth.signIn", {"email": email, "password": PASSWORD})
            except (BridgeError, OSError) as error:
                answer = {"success": False, "error": str(error)}
            if answer.get("success"):
                return answer
            time.sleep(1)
        raise RuntimeError("%s could not sign in: %s" % (self.name, answer))

    def status(self):
        return self.call("sync.status")


def start_cloud(standin):
    command = ["bash", os.path.join(ROOT, "cloud", "tests", "with-cloud.sh"), standin, "sh", "-c",
               'echo "cloud=$VARLUNE_CLOUD_URL key=$VARLUNE_CLOUD_API_KEY admin=$VARLUNE_CLOUD_ADMIN_DSN"; '
               "cat >/dev/null"]
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    line = process.stdout.readline()
    match = re.match(r"cloud=(\S+) key=(\S+) admin=(.+)", line.strip())
    if not match:
        process.kill()
        raise RuntimeError("the cloud stand-in did not start: %r" % line)
    return process, match.group(1), match.group(2), match.group(3)


def server_rows(admin_dsn, table, columns):
    query = "select coalesce(json_agg(json_build_object(%s)), '[]') from public.%s" % (
        ", ".join("'%s', %s" % (c, c) for c in columns), table)
    out = subprocess.run(["psql", admin_dsn, "-X", "-q", "-At", "-c", query], check=True, capture_output=True,
                         text=True).stdout
    return json.loads(out)


def device_rows(path, table):
    connection = sqlite3.connect(path)
    try:
        rows = connection.execute('SELECT id, data FROM "%s" WHERE deleted_at IS NULL' % table).fetchall()
        integrity = connection.execute("PRAGMA integrity_check").fetchall()
    finally:
        connection.close()
    return {row[0]: json.loads(row[1]) for row in rows}, [r[0] for r in integrity]


def text_of(record):
    return stored_text(str(record.get("content") or ""), bool(record.get("isCompressed")))


class Soak:
    def __init__(self, args):
        self.rng = random.Random(args.seed)
        self.args = args
        self.counts = {"operations": 0, "answered": 0, "cuts": 0, "kills": 0, "pulls": 0}
        self.script_texts = {}   # mark -> script id, for every answered script save
        self.note_texts = {}     # mark -> note id, for every answered note save
        self.deleted_notes = set()
        self.next_mark = 0
        self.scripts = []
        self.notes = {}          # note id -> script id
        self.project_id = "project-soak"

    def journal(self, device, what, **fields):
        if self.args.journal:
            self.args.journal.write(json.dumps(dict(fields, t=round(time.time(), 3), device=device.name, what=what))
                                    + "\n")

    def mark(self):
        self.next_mark += 1
        return "T%dx" % self.next_mark

    def safely(self, device, method, params):
        self.counts["operations"] += 1
        try:
            answer = device.call(method, params, timeout=30)
        except (BridgeError, OSError) as error:
            self.journal(device, method, id=params.get("id") or params.get("scriptId") or params.get("fields", {}).get("id"), error=str(error))
            return None, error
        self.counts["answered"] += 1
        if method != "scripts.saveContent":
            self.journal(device, method, id=params.get("id") or params.get("scriptId") or params.get("fields", {}).get("id"), answer=answer)
        return answer, None

    def operation(self, device):
        roll = self.rng.random()
        if roll < 0.40 and self.scripts:
            # The writer types on: the new text is the device's current text with one more line.
            script_id = self.rng.choice(self.scripts)
            mark = self.mark()
            try:
                loaded = device.call("scripts.load", {"id": script_id})
                if loaded is None:
                    # Trashed (here or by a pull): an editor still open on it holds its text, and typing goes on
                    # from there, not from an empty page.
                    loaded = device.call("scripts.loadTrashedScript", {"id": script_id})
                current = json.loads((loaded or {}).get("content") or "{}")
                lines = [p["children"][0]["text"] for p in current.get("root", {}).get("children", [])
                         if p.get("children")]
            except (BridgeError, OSError, ValueError, KeyError, IndexError):
                return
            lines.append("%s %s on %s." % (mark, self.rng.choice(["Rain falls", "She waits", "The door opens",
                                                                   "He laughs", "Night comes"]), device.name))
            answer, _ = self.safely(device, "scripts.saveContent",
                                    {"scriptId": script_id, "content": document(lines)})
            if answer is not None:
                self.script_texts[mark] = script_id
            self.journal(device, "save", script=script_id, mark=mark, loaded=loaded is not None,
                         base=MARK.findall(" ".join(lines[:-1])), answered=answer is not None)
        elif roll < 0.48 and self.scripts:
            script_id = self.rng.choice(self.scripts)
            self.safely(device, "scripts.save", {"fields": {"id": script_id, "title": "Renamed %d" % self.next_mark,
                                                             "projectId": self.project_id}})
        elif roll < 0.53 or not self.scripts:
            script_id = "script-soak-%d" % (len(self.scripts) + 1)
            answer, _ = self.safely(device, "scripts.save", {"fields": {"id": script_id, "title": script_id,
                                                                         "projectId": self.project_id}})
            if answer is not None:
                self.scripts.append(script_id)
        elif roll < 0.58 and self.scripts:
            # A trashed script keeps its text; another device may be editing it meanwhile.
            script_id = self.rng.choice(self.scripts)
            self.safely(device, "scripts.trash" if self.rng.random() < 0.5 else "scripts.restore", {"id": script_id})
        elif roll < 0.68 and self.scripts:
            note_id = "note-soak-%d" % (len(self.notes) + 1)
            script_id = self.rng.choice(self.scripts)
            mark = self.mark()
            now = int(time.time() * 1000)
            answer, _ = self.safely(device, "notes.save", {"fields": {
                "id": note_id, "scriptId": script_id, "content": "%s note" % mark, "color": "yellow",
                "inlineMarkId": "mark-" + note_id, "createdBy": "soak", "createdByName": "Soak",
                "createdAt": now, "updatedAt": now}})
            if answer is not None:
                self.notes[note_id] = script_id
                self.note_texts[mark] = note_id
        elif roll < 0.85 and self.notes:
            note_id = self.rng.choice(sorted(self.notes))
            mark = self.mark()
            try:
                note = device.call("records.get", {"collection": "notes", "id": note_id})
            except (BridgeError, OSError):
                return
            if not note:
                return
            text = "%s %s note edit" % (note.get("content", ""), mark)
            answer, _ = self.safely(device, "notes.updateContent", {"id": note_id, "content": text})
            if answer:
                self.note_texts[mark] = note_id
        elif roll < 0.90 and self.notes:
            note_id = self.rng.choice(sorted(self.notes))
            self.deleted_notes.add(note_id)  # the writer meant it gone, whatever answer comes back
            self.safely(device, "notes.delete", {"id": note_id})
        else:
            self.counts["pulls"] += 1
            self.safely(device, "sync.pull" if self.rng.random() < 0.5 else "sync.run", {})

    def disturb(self, device):
        roll = self.rng.random()
        if roll < 0.5:
            if device.relay.cut_now:
                device.relay.restore()
                self.journal(device, "restore")
            else:
                device.relay.cut()
                self.journal(device, "cut")
                self.counts["cuts"] += 1
        else:
            # A kill right after an operation (its change just committed) or a little later.
            if self.rng.random() < 0.5:
                self.operation(device)
            else:
                time.sleep(self.rng.uniform(0, 0.3))
            device.kill()
            self.journal(device, "kill")
            self.counts["kills"] += 1
            device.start()
            device.needs_sign_in = True  # the session lived in memory: the writer signs in again once online

    def step(self, device):
        if device.needs_sign_in and not device.relay.cut_now:
            device.sign_in(self.email)
        if self.rng.random() < self.args.disturbance:
            self.disturb(device)
        else:
            self.operation(device)

    def settle(self, devices, quiet=3):
        """Networks back, signed in, pushes and pulls until `quiet` rounds in a row leave nothing pending (a device's
        pull is refused for a few seconds after the last, so each round takes that long)."""
        for device in devices:
            device.relay.restore()
            if device.needs_sign_in:
                device.sign_in(self.email)
        deadline = time.time() + 600
        quiet_rounds = 0
        while time.time() < deadline and quiet_rounds < quiet:
            moved = False
            for device in devices:
                for _ in range(1200):
                    status = device.status()
                    if status["pending"] == 0 and not status["syncInProgress"] and not status["fullSyncInProgress"]:
                        break
                    if status["failed"]:
                        moved = True
                    device.call("sync.run")
                    time.sleep(0.1)
                before = device.status().get("lastSyncAt")
                while not device.call("sync.pull")["started"]:
                    time.sleep(0.1)
                for _ in range(1200):
                    status = device.status()
                    if status["lastSyncAt"] != before and not status["fullSyncInProgress"]:
                        break
                    time.sleep(0.1)
                if device.status()["pending"] > 0:
                    moved = True
            quiet_rounds = 0 if moved else quiet_rounds + 1

    def compare(self, devices, admin_dsn):
        problems = []
        compared = 0
        recovered = 0
        holdings = {}
        for device in devices:
            held = {}
            for table in TABLES:
                rows, integrity = device_rows(device.database(), table)
                if integrity != ["ok"]:
                    problems.append("%s: integrity_check says %s" % (device.name, integrity[:3]))
                held[table] = rows
            holdings[device.name] = held
        server = {}
        for table in TABLES:
            columns = ["id"] + (["content"] if table == "notes" else [])
            columns += ["content", "is_compressed"] if table in ("scripts", "script_versions") else []
            server[table] = {row["id"]: dict(row, isCompressed=row.get("is_compressed"))
                             for row in server_rows(admin_dsn, table, columns)}
        for table in TABLES:
            ids = {name: set(held[table]) for name, held in holdings.items()}
            ids["server"] = set(server[table])
            reference = ids["server"]
            for name, found in ids.items():
                # Thinning removes automatic versions on the device alone (the server keeps its copies).
                if table == "script_versions" and found <= reference:
                    continue
                if found != reference:
                    problems.append("%s: %s holds %d ids, the server %d (only here: %s; missing: %s)" % (
                        table, name, len(found), len(reference), sorted(found - reference)[:3],
                        sorted(reference - found)[:3]))
            compared += len(reference)
            if table in ("scripts", "notes"):
                for record_id in reference:
                    texts = {name: text_of(held[table].get(record_id, {})) for name, held in holdings.items()}
                    texts["server"] = text_of(server[table][record_id])
                    if len(set(json.dumps(t) for t in texts.values())) != 1:
                        problems.append("%s/%s: the texts differ between %s" % (table, record_id, sorted(texts)))
        # Every saved text somewhere.
        script_haystack = []
        version_haystack = []
        note_haystack = []
        for held in list(holdings.values()) + [server]:
            # Long texts are stored compressed: look inside them as the writer would see them.
            script_haystack += [text_of(r) for r in held["scripts"].values()]
            version_haystack += [text_of(r) for r in held["script_versions"].values()]
            note_haystack += [str(r.get("content", "")) for r in held["notes"].values()]
        in_scripts = set(m for text in script_haystack for m in MARK.findall(text))
        in_versions = set(m for text in version_haystack for m in MARK.findall(text))
        in_notes = set(m for text in note_haystack for m in MARK.findall(text))
        lost = []
        for mark in self.script_texts:
            number = mark[1:-1]
            if number in in_scripts:
                continue
            if number in in_versions:
                recovered += 1
                continue
            lost.append(mark)
        lost_notes = [mark for mark, note in self.note_texts.items()
                      if note not in self.deleted_notes and mark[1:-1] not in in_notes]
        if lost:
            problems.append("%d script texts are nowhere: %s" % (len(lost), lost[:10]))
        if lost_notes:
            problems.append("%d note texts are nowhere: %s" % (len(lost_notes), lost_notes[:10]))
        return problems, compared, recovered

    def run(self):
        args = self.args
        cloud, url, api_key, admin_dsn = start_cloud(args.standin)
        port = int(url.rsplit(":", 1)[1])
        devices = []
        try:
            devices = [Device(name, args.cli, Relay(port), api_key, self.rng) for name in ("desktop", "laptop")]
            self.email = "soak-%d-%d@example.com" % (os.getpid(), args.seed)
            devices[0].sign_in(self.email, sign_up=True)
            user = devices[0].call("auth.currentUser")["user"]
            devices[0].call("projects.save", {"fields": {"id": self.project_id, "name": "Soak", "isPrivate": True,
                                                          "userId": user["id"]}})
            for _ in range(3):
                self.operation(devices[0])
            self.settle(devices[:1], quiet=1)
            devices[1].sign_in(self.email)
            self.settle(devices, quiet=1)
            end = time.time() + args.seconds
            while time.time() < end:
                self.step(self.rng.choice(devices))
            settling = time.time()
            self.settle(devices)
            settling = time.time() - settling
            problems, compared, recovered = self.compare(devices, admin_dsn)
            figures = dict(self.counts, records_compared=compared, texts_saved=len(self.script_texts) +
                           len(self.note_texts), texts_recovered_from_versions=recovered, seed=args.seed,
                           seconds=args.seconds, seconds_settling=round(settling, 1))
            print("[Soak] " + json.dumps(figures))
            for problem in problems:
                print("[Soak] FAILED: " + problem)
            if problems and args.keep:
                print("[Soak] data kept in: " + ", ".join(d.data_dir for d in devices))
            return 1 if problems else 0
        finally:
            for device in devices:
                device.stop()
                if not args.keep:
                    shutil.rmtree(device.data_dir, ignore_errors=True)
            cloud.stdin.close()
            cloud.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--disturbance", type=float, default=0.06,
                        help="share of steps that cut or restore a network or kill a device")
    parser.add_argument("--cli", default=os.path.join(BUILD, "cli", "varlune-cli"))
    parser.add_argument("--standin", default=os.path.join(BUILD, "cloud", "varlune-cloud"))
    parser.add_argument("--journal", type=argparse.FileType("w"), help="write every operation to this file")
    parser.add_argument("--keep", action="store_true", help="keep the devices' data folders (named when a check fails)")
    args = parser.parse_args()
    for path in (args.cli, args.standin):
        if not os.path.exists(path):
            print("[Soak] not built: " + path)
            return 77
    versions = os.listdir("/usr/lib/postgresql") if os.path.isdir("/usr/lib/postgresql") else []
    if shutil.which("psql") is None or not any(os.path.exists("/usr/lib/postgresql/%s/bin/initdb" % v)
                                               for v in versions):
        print("[Soak] PostgreSQL is not installed: the cloud stand-in cannot run")
        return 77
    return Soak(args).run()


if __name__ == "__main__":
    sys.exit(main())
