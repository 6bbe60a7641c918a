#!/usr/bin/env python3
"""Cold start of the desktop window: from launching `varlune` (through WebKitWebDriver) to the interface's first
contentful paint where the web view reports it, to its DOM content loaded, and to the first answer of the engine
through the bridge (the page's handshake), under Xvfb and openbox. Prints the median of
the runs. Not run by CTest: a benchmark, not a test.

usage: bench_cold_start.py VARLUNE_BINARY [RUNS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, wait_for  # noqa: E402


def main():
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    root = tempfile.mkdtemp(prefix="varlune-bench-")
    desktop = Desktop(binary, root)
    paints, loads, handshakes = [], [], []
    try:
        for _ in range(runs):
            launched = time.time() * 1000
            session = Session(desktop)
            wait_for(lambda: session.script("return document.documentElement.dataset.engineVersion"), 30, "handshake")
            paint, loaded, answered = session.script(
                "const paint = performance.getEntriesByName('first-contentful-paint')[0];"
                "const navigation = performance.getEntriesByType('navigation')[0];"
                "const handshake = performance.getEntriesByName('varlune:engine-handshake')[0];"
                "return [paint ? performance.timeOrigin + paint.startTime : null,"
                "        navigation ? performance.timeOrigin + navigation.domContentLoadedEventEnd : null,"
                "        handshake ? performance.timeOrigin + handshake.startTime : null];")
            if paint is not None:
                paints.append(paint - launched)
            if loaded is not None:
                loads.append(loaded - launched)
            if answered is not None:
                handshakes.append(answered - launched)
            session.close_window()
    finally:
        desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    if paints:
        print(f"cold start to first contentful paint: median {statistics.median(paints):.0f} ms "
              f"(min {min(paints):.0f}, max {max(paints):.0f}, {len(paints)} runs)")
    else:
        print("cold start to first contentful paint: the web view reports no paint timing")
    if loads:
        print(f"cold start to the interface's DOM content loaded: median {statistics.median(loads):.0f} ms "
              f"(min {min(loads):.0f}, max {max(loads):.0f}, {len(loads)} runs)")
    if handshakes:
        print(f"cold start to the engine's first answer: median {statistics.median(handshakes):.0f} ms "
              f"(min {min(handshakes):.0f}, max {max(handshakes):.0f}, {len(handshakes)} runs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
