#!/usr/bin/env python3
"""Cold start of the window to the workspace drawn with the last script open, next to a bare WebKitGTK window of
our own showing a static page, with the same harness in the same run (Xvfb, openbox, WebKitWebDriver). Both are
timed from the launch request to the moment the editor element shows text. The first start of `varlune` (which
creates the sample script) is not timed: every timed start reopens the script that was open last. Prints medians.
Not run by CTest: a benchmark, not a test.

usage: bench_workspace_start.py VARLUNE_BINARY BARE_WINDOW_BINARY [RUNS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, wait_for  # noqa: E402

EDITOR_TEXT = ("const e = document.querySelector('.script-editor__content');"
               "return e !== null && e.innerText.trim().length > 0;")


def start(desktop, binary):
    """Launches the binary and waits until its editor shows text; returns (session id, milliseconds)."""
    launched = time.monotonic()
    answer = desktop.request("POST", "/session", {"capabilities": {"alwaysMatch": {
        "webkitgtk:browserOptions": {"binary": binary, "args": []}}}})
    session = answer["value"]["sessionId"]
    wait_for(lambda: desktop.request("POST", f"/session/{session}/execute/sync",
                                     {"script": EDITOR_TEXT, "args": []}).get("value") is True, 60, "the editor")
    return session, (time.monotonic() - launched) * 1000


def stop(desktop, session):
    desktop.request("DELETE", f"/session/{session}/window")
    wait_for(lambda: desktop.window() is None, 20, "the window to close")
    desktop.request("DELETE", f"/session/{session}")


def main():
    application = os.path.abspath(sys.argv[1])
    bare = os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    root = tempfile.mkdtemp(prefix="varlune-bench-start-")
    desktop = Desktop(application, root)
    timings = {application: [], bare: []}
    try:
        session, _ = start(desktop, application)  # the first start: the sample project is created and opened
        time.sleep(3)
        stop(desktop, session)
        for _ in range(runs):
            for binary in (application, bare):  # interleaved, so both see the same machine load
                session, elapsed = start(desktop, binary)
                timings[binary].append(elapsed)
                stop(desktop, session)
    finally:
        desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    app_median = statistics.median(timings[application])
    bare_median = statistics.median(timings[bare])
    print(f"varlune to the workspace with the last script: median {app_median:.0f} ms "
          f"(min {min(timings[application]):.0f}, max {max(timings[application]):.0f}, {runs} runs)")
    print(f"bare WebKitGTK window to a static page: median {bare_median:.0f} ms "
          f"(min {min(timings[bare]):.0f}, max {max(timings[bare]):.0f}, {runs} runs)")
    print(f"ratio: {app_median / bare_median:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
