#!/usr/bin/env python3
"""What the writer types survives the window: closed at once, or the process killed.

1. First start: the sample script is open. Type a line and close the window within one second; start again: the line
   is there (the window asks the page to save what is pending before it closes).
2. Type without pausing for 30 seconds, then kill the process (SIGKILL): after a restart, everything typed up to
   10 seconds before the kill is there (the page saves at least every 10 seconds while changes keep coming).

Uses the Xvfb, openbox and WebKitWebDriver harness of desktop_test.py.

usage: persistence_test.py VARLUNE_BINARY
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, check, failures, wait_for  # noqa: E402

EDITOR = ".script-editor__content"
SAVE_MAX_WAIT_S = 10
TYPING_S = 30


def editor_text(session):
    return session.script(f"const e = document.querySelector('{EDITOR}'); return e ? e.innerText : null;")


def wait_for_script(session):
    """Waits until the editor shows a script (the sample on the first start)."""
    wait_for(lambda: (editor_text(session) or "").strip() != "", 60, "the script in the editor")


def engine_call(session, method, params=None):
    """One bridge call from the page, as the interface makes it; the answer's result."""
    answer = session.async_script(
        "const done = arguments[arguments.length - 1];"
        "window.webkit.messageHandlers.varlune.postMessage(JSON.stringify({id: 1, method: arguments[0], "
        "params: arguments[1]})).then((text) => done(JSON.parse(text)), (error) => done({error: String(error)}));",
        method, params or {})
    if not isinstance(answer, dict) or "result" not in answer:
        raise RuntimeError(f"{method} failed: {answer}")
    return answer["result"]


def stored_text(session):
    """The open script's text as the engine stores it (the first script of the first project)."""
    user = engine_call(session, "identity.anonymousUserId")["userId"]
    tree = engine_call(session, "projects.loadTree", {"userId": user})
    script = tree["privateProjects"][0]["scripts"][0]["id"]
    return engine_call(session, "scripts.load", {"id": script})["content"]


def type_text(session, text):
    element = session.command("POST", "/element", {"using": "css selector", "value": EDITOR})["value"]
    element_id = next(iter(element.values()))
    session.command("POST", f"/element/{element_id}/value", {"text": text})


CTRL_END = "\uE009\uE010\uE000"  # Control down, End, all keys up
ENTER = "\uE007"


def caret_to_end(session):
    """Moves the caret to the end of the script with the keyboard, as the writer would."""
    type_text(session, CTRL_END)
    time.sleep(0.3)


def application_pid(desktop):
    """The varlune process WebKitWebDriver started (its child)."""
    driver = next(p for p in desktop.processes if "WebKitWebDriver" in " ".join(p.args))
    children = subprocess.run(["pgrep", "-P", str(driver.pid)], capture_output=True, text=True).stdout.split()
    for pid in children:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            if os.path.basename(cmdline.read().split(b"\0")[0]).decode() == os.path.basename(desktop.binary):
                return int(pid)
    raise RuntimeError("the application's process was not found")


def main():
    binary = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("WebKitWebDriver") or not shutil.which("openbox"):
        print("SKIP: Xvfb, openbox or WebKitWebDriver is not installed")
        return 0
    root = tempfile.mkdtemp(prefix="varlune-persistence-")
    desktop = None
    try:
        desktop = Desktop(binary, root)

        # 1. Type, close within one second, start again.
        session = Session(desktop)
        wait_for_script(session)
        check("INT. WRITER'S BRAIN - DAY" in session.script("return document.body.innerText"),
              "the first start opens the sample script")
        caret_to_end(session)
        line = "Kept across a quick close."
        type_text(session, ENTER + line)
        typed_at = time.monotonic()
        session.close_window()
        check(time.monotonic() - typed_at < 6, "the window closed within the save wait")
        session = Session(desktop)
        wait_for_script(session)
        check(line in stored_text(session), "a line typed just before closing the window is kept")

        # 2. Type without pausing, then kill the process.
        caret_to_end(session)
        type_text(session, ENTER)
        typed = []  # (time, text) of each burst
        start = time.monotonic()
        n = 0
        while time.monotonic() - start < TYPING_S:
            word = f"w{n} "
            type_text(session, word)
            typed.append((time.monotonic(), word))
            n += 1
            time.sleep(0.15)
        os.kill(application_pid(desktop), signal.SIGKILL)
        killed_at = time.monotonic()
        wait_for(lambda: desktop.window() is None, 20, "the killed window to vanish")
        desktop.request("DELETE", f"/session/{session.id}")

        kept_prefix = "".join(word for at, word in typed if at <= killed_at - SAVE_MAX_WAIT_S).strip()
        session = Session(desktop)
        wait_for_script(session)
        text = stored_text(session)
        check(kept_prefix != "" and kept_prefix in text,
              f"after a kill at most the last {SAVE_MAX_WAIT_S} s of typing are missing "
              f"({len(kept_prefix.split())} of {len(typed)} words must be kept)")
        check(line in text, "the line saved before the kill is still there")
        session.close_window()
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
