#!/usr/bin/env python3
"""Durability soak: kills the engine (`varlune-cli serve`) with SIGKILL at random moments while scripts are being
saved through the bridge, restarts it on the same data folder, and checks after every kill that every save the
engine had answered is there (the script reads back with the content of that save, or of a later save that was
still in flight when the kill came) and that SQLite's `PRAGMA integrity_check` says "ok".

Usage: durability_soak.py [--kills N] [--cli PATH] [--seed N] [--data-dir DIR]
Exit status 0 when every check held; 1 with the failing check printed otherwise.
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT_IDS_PER_WRITER = 8
WRITERS = 2


def stored_document(text):
    run = {"detail": 0, "format": 0, "mode": "normal", "style": "", "text": text, "type": "text", "version": 1}
    block = {"children": [run], "direction": None, "format": "", "indent": 0, "type": "script-paragraph",
             "version": 1, "scriptType": "action"}
    return json.dumps({"root": {"children": [block], "direction": None, "format": "", "indent": 0, "type": "root",
                                "version": 1}}, separators=(",", ":"))


def content_for(script_id, version, rng):
    """A content that names its save; sizes from a line to several hundred kilobytes, so saves take plain,
    compressed and chunked paths."""
    size = rng.choice([50, 2000, 6000, 60000, 200000, 600000] if rng.random() < 0.1 else [50, 2000, 6000, 30000])
    words = "Rain on the windows of the hall, the night is long. "
    return stored_document("%s v%d " % (script_id, version) + (words * (size // len(words) + 1))[:size])


def version_of(content):
    match = re.search(r' v(\d+) ', content or "")
    return int(match.group(1)) if match else None


class BridgeError(RuntimeError):
    def __init__(self, method, error):
        super().__init__("%s failed: %s" % (method, error))
        self.code = error.get("code") if isinstance(error, dict) else None


class Engine:
    def __init__(self, cli, data_dir):
        self.process = subprocess.Popen([cli, "serve", "--port", "0", "--data-dir", data_dir],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"(http://127\.0\.0\.1:\d+)/#token=([0-9a-f]+)", line)
        if not match:
            self.process.kill()
            raise RuntimeError("varlune-cli serve did not print its address: %r" % line)
        self.url, self.token = match.group(1), match.group(2)

    def call(self, method, params, timeout=30):
        body = json.dumps({"id": 1, "method": method, "params": params}).encode()
        request = urllib.request.Request(self.url + "/bridge/call", data=body, method="POST", headers={
            "Content-Type": "application/json", "Authorization": "Bearer " + self.token})
        with urllib.request.urlopen(request, timeout=timeout) as response:
            answer = json.loads(response.read())
        if "error" in answer:
            raise BridgeError(method, answer["error"])
        return answer["result"]

    def save_content(self, script_id, content):
        """The editor's save: scripts.saveContent, or on an engine without it, the record's content field."""
        try:
            return self.call("scripts.saveContent", {"scriptId": script_id, "content": content})
        except BridgeError as error:
            if error.code != "unknown_method":
                raise
        return self.call("scripts.save", {"fields": {"id": script_id, "content": content}})

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()


class Ledger:
    """Per script: the version of the last answered save, and the highest version sent (maybe in flight)."""

    def __init__(self):
        self.answered = {}
        self.sent = {}
        self.lock = threading.Lock()
        self.saves_answered = 0

    def sending(self, script_id, version):
        with self.lock:
            self.sent[script_id] = version

    def answer(self, script_id, version):
        with self.lock:
            self.answered[script_id] = version
            self.saves_answered += 1


def writer(engine, ledger, ids, versions, rng, stop):
    while not stop.is_set():
        script_id = rng.choice(ids)
        versions[script_id] += 1
        version = versions[script_id]
        content = content_for(script_id, version, rng)
        ledger.sending(script_id, version)
        try:
            engine.save_content(script_id, content)
        except Exception:
            return  # the engine was killed mid-call: this save was not answered
        ledger.answer(script_id, version)


def check_database(path):
    connection = sqlite3.connect(path)
    try:
        result = connection.execute("PRAGMA integrity_check").fetchall()
    finally:
        connection.close()
    return [row[0] for row in result]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--cli", default=os.path.join(os.environ.get("VARLUNE_BUILD_DIR", os.path.join(ROOT, "build")),
                                                      "cli", "varlune-cli"))
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--data-dir")
    parser.add_argument("--max-delay", type=float, default=0.6, help="longest time to save before a kill (s)")
    args = parser.parse_args()
    if not os.path.exists(args.cli):
        print("[Soak] %s is missing: build the command line first" % args.cli)
        return 1
    rng = random.Random(args.seed)
    data_dir = args.data_dir or tempfile.mkdtemp(prefix="varlune-soak-")
    print("[Soak] %d kills, seed %d, data in %s" % (args.kills, args.seed, data_dir), flush=True)
    ledger = Ledger()
    ids = [["soak-%d-%d" % (w, i) for i in range(SCRIPT_IDS_PER_WRITER)] for w in range(WRITERS)]
    versions = {script_id: 0 for group in ids for script_id in group}
    database = None
    started = time.monotonic()
    verified = 0
    for kill in range(1, args.kills + 1):
        engine = Engine(args.cli, data_dir)
        if database is None:
            database = engine.call("store.open", {})["file"]
            # The scripts exist before their texts are saved (the records, without a text, as the workspace makes
            # them).
            for script_id in versions:
                engine.call("scripts.save", {"fields": {"id": script_id, "title": script_id,
                                                        "projectId": "soak-project"}})
        # Every answered save is there, at its version or a later one that was in flight at the kill.
        for script_id, answered in sorted(ledger.answered.items()):
            record = engine.call("scripts.load", {"id": script_id})
            found = version_of(record.get("content") if record else None)
            highest = ledger.sent[script_id]
            if found is None or not answered <= found <= highest:
                engine.kill()
                print("[Soak] FAILED after kill %d: %s holds version %s, answered %d, sent up to %d"
                      % (kill - 1, script_id, found, answered, highest))
                return 1
            # What is there now is the script's state: later checks start from it.
            ledger.answered[script_id] = found
            versions[script_id] = max(versions[script_id], highest)
            verified += 1
        stop = threading.Event()
        threads = [threading.Thread(target=writer, args=(engine, ledger, ids[w], versions,
                                                         random.Random(rng.random()), stop))
                   for w in range(WRITERS)]
        for thread in threads:
            thread.start()
        time.sleep(rng.uniform(0, args.max_delay))
        engine.kill()
        stop.set()
        for thread in threads:
            thread.join()
        problems = check_database(database)
        if problems != ["ok"]:
            print("[Soak] FAILED after kill %d: integrity_check says %s" % (kill, problems[:5]))
            return 1
        if kill % 50 == 0 or kill == args.kills:
            print("[Soak] %d kills, %d answered saves, %d records verified, %.0f s" % (
                kill, ledger.saves_answered, verified, time.monotonic() - started), flush=True)
    # The last kill is verified by one more start.
    engine = Engine(args.cli, data_dir)
    for script_id, answered in ledger.answered.items():
        found = version_of((engine.call("scripts.load", {"id": script_id}) or {}).get("content"))
        if found is None or not answered <= found <= ledger.sent[script_id]:
            engine.kill()
            print("[Soak] FAILED after the last kill: %s holds version %s, answered %d" % (script_id, found, answered))
            return 1
    engine.kill()
    print("[Soak] passed: %d kills, %d answered saves, every one there, integrity ok, %.0f s" % (
        args.kills, ledger.saves_answered, time.monotonic() - started))
    if not args.data_dir:
        shutil.rmtree(data_dir, ignore_errors=True)  # a failing run keeps its data folder for a look
    return 0


if __name__ == "__main__":
    sys.exit(main())
