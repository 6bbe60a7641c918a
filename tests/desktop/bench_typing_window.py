#!/usr/bin/env python3
"""Typing in the desktop window (WebKitGTK under Xvfb and openbox) on a generated 150-page screenplay: keys sent to
the window through the X server with xdotool, as a keyboard's would be, timed inside the page from each keydown to
the end of the frame that draws it. The script is stored first through `varlune-cli serve` on the same data folder
and left open, so the window reopens it. Prints median and p95 for characters, Enter and Backspace joining two
paragraphs. Not run by CTest: a benchmark, not a test.

usage: bench_typing_window.py VARLUNE_BINARY VARLUNE_CLI_BINARY [PAGES]
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATE = ("import { generatedScreenplay } from '" + os.path.join(HERE, "..", "..", "interface", "tests", "browser",
                                                                    "generatedScreenplay.mjs") +
            "'; process.stdout.write(generatedScreenplay(Number(process.argv[1])));")

RECORDER = """
window.__keys = [];
document.addEventListener('keydown', (event) => {
  const pressed = event.timeStamp;
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => window.__keys.push([event.key, performance.now() - pressed]);
    channel.port2.postMessage(null);
  });
}, { capture: true });
"""


def store_long_script(cli, data_dir, pages):
    """Stores the generated script through `varlune-cli serve` on the window's data folder and makes it the open one."""
    content = subprocess.run(["node", "--input-type=module", "-e", GENERATE, str(pages)], capture_output=True,
                             text=True, check=True).stdout
    serve = subprocess.Popen([cli, "serve", "--port", "0", "--data-dir", data_dir], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
    try:
        url = token = None
        for line in serve.stdout:
            match = re.search(r"(http://127\.0\.0\.1:\d+)/#token=([0-9a-f]+)", line)
            if match:
                url, token = match.groups()
                break

        def call(method, params):
            request = urllib.request.Request(url + "/bridge/call", method="POST", data=json.dumps(
                {"id": 1, "method": method, "params": params}).encode(), headers={
                "Content-Type": "application/json", "Authorization": "Bearer " + token, "Origin": url})
            with urllib.request.urlopen(request, timeout=60) as answer:
                body = json.loads(answer.read())
            if body.get("error"):
                raise RuntimeError(method + ": " + body["error"]["message"])
            return body.get("result")

        user = call("identity.anonymousUserId", {})["userId"]
        call("projects.save", {"fields": {"id": "project-bench", "name": "Bench", "isPrivate": True, "userId": user}})
        call("scripts.save", {"fields": {"id": "script-bench", "title": "Long script", "projectId": "project-bench"}})
        call("scripts.saveContent", {"scriptId": "script-bench", "content": content})
        preferences = call("userPreferences.load", {"userId": user}) or {}
        fields = {key: value for key, value in preferences.items()
                  if key not in ("syncStatus", "localModifiedAt", "remoteModifiedAt")}
        fields.update({"id": "prefs-" + user, "userId": user, "activeScriptId": "script-bench"})
        call("userPreferences.save", {"fields": fields})
    finally:
        serve.terminate()
        serve.wait(timeout=20)


def summary(label, samples):
    ordered = sorted(samples)
    p95 = ordered[min(len(ordered) - 1, int(0.95 * len(ordered)))]
    return (f"{label:<12} median {statistics.median(ordered):6.1f} ms, p95 {p95:6.1f} ms "
            f"({p95 / (1000 / 60):.2f} frames), n={len(ordered)}")


def main():
    binary, cli = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pages = int(sys.argv[3]) if len(sys.argv) > 3 else 150
    if not shutil.which("xdotool"):
        print("SKIP: xdotool is not installed")
        return 0
    root = tempfile.mkdtemp(prefix="varlune-bench-typing-")
    desktop = Desktop(binary, root)
    try:
        store_long_script(cli, desktop.env["VARLUNE_DATA_DIR"], pages)
        session = Session(desktop)
        count = "return document.querySelectorAll('.script-editor__content p').length"
        wait_for(lambda: (session.script(count) or 0) > 1000, 60, "the long script")
        blocks = session.script(count)
        # The caret at the end of an action paragraph in the middle of the script, clicked as a writer would.
        session.script("""
            const actions = document.querySelectorAll('.script-editor__content p.script-paragraph--action');
            actions[Math.floor(actions.length / 2)].scrollIntoView({ block: 'center' });""")
        time.sleep(1)
        box = session.script("""
            const actions = document.querySelectorAll('.script-editor__content p.script-paragraph--action');
            const rect = actions[Math.floor(actions.length / 2)].getBoundingClientRect();
            return [rect.left + 20, rect.top + rect.height / 2];""")
        x, y, _, _ = desktop.window()
        xdo = lambda *arguments: subprocess.run(["xdotool", *arguments], env=desktop.env, check=True)  # noqa: E731
        xdo("mousemove", str(int(x + box[0])), str(int(y + box[1])), "click", "1")
        time.sleep(0.5)
        xdo("key", "End", "x")
        time.sleep(3)  # the first edit is saved and the scene list fills
        session.script(RECORDER)
        xdo("key", "--delay", "80", *(["x"] * 70))
        for _ in range(20):
            xdo("key", "--delay", "120", "Return", "y", "Left", "BackSpace", "End")
        time.sleep(1)
        keys = session.script("return window.__keys")
        typed = [elapsed for key, elapsed in keys if key == "x"][10:]
        enter = [elapsed for key, elapsed in keys if key == "Enter"]
        join = [elapsed for key, elapsed in keys if key == "Backspace"]
        print(f"[bench:typing-window] {pages} pages ({blocks} paragraphs) in the desktop window (WebKitGTK), keys through xdotool")
        print(summary("character", typed))
        print(summary("Enter", enter))
        print(summary("join", join))
        session.close_window()
    finally:
        desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
