#!/usr/bin/env python3
"""Holds the C++ code to its layers: each library includes only itself and the layers below it.

The table below is the layering of the engine (common at the bottom, the bridge on top) and of the programs over it.
A source file of a layer may include a project header only from the layers its row names; tests, benchmarks and
test helpers of a layer may also reach the layers they exercise, so folders named tests, benchmarks, bench and
testing are not checked. Prints every include that crosses a layer the wrong way and exits 1 when there is one.

    python3 tools/layers/check_includes.py [repository root]
"""
import pathlib
import re
import sys

# layer -> the layers its code may include (itself always). A folder under engine/ is a layer of the engine.
ALLOWED = {
    "engine/config": [],
    "engine/common": ["engine/config"],
    "engine/document": ["engine/common", "engine/config"],
    "engine/analysis": ["engine/document", "engine/common", "engine/config"],
    "engine/interchange": ["engine/document", "engine/common", "engine/config"],
    "engine/store": ["engine/document", "engine/common", "engine/config"],
    "engine/account": ["engine/store", "engine/document", "engine/common", "engine/config"],
    "engine/sync": ["engine/account", "engine/store", "engine/document", "engine/common", "engine/config"],
    "engine/app": ["engine/sync", "engine/account", "engine/store", "engine/interchange", "engine/analysis",
                   "engine/document", "engine/common", "engine/config"],
    "engine/bridge": ["engine/app", "engine/sync", "engine/account", "engine/store", "engine/interchange",
                      "engine/analysis", "engine/document", "engine/common", "engine/config"],
    # The fuzz harnesses drive the readers of outside input, wherever they live.
    "engine/fuzz": ["engine/store", "engine/interchange", "engine/document", "engine/common", "engine/config"],
    "host": ["engine/bridge", "engine/common", "engine/config"],
    # The embedded interface's files, which varlune-cli serve hands out as the window does.
    "host/assets": ["engine/bridge", "engine/common", "engine/config"],
    "cli": ["host/assets", "engine/bridge", "engine/interchange", "engine/analysis", "engine/document",
            "engine/common", "engine/config"],
    "cloud": ["engine/bridge", "engine/sync", "engine/store", "engine/document", "engine/common", "engine/config"],
    "tools": ["engine/common", "engine/config"],
}
NOT_CHECKED = {"tests", "benchmarks", "bench", "testing"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".cpp", ".hpp", ".h", ".cc")


def layer_of(path: str):
    """The longest row of the table that path lies in."""
    best = None
    for layer in ALLOWED:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def crossings(root: pathlib.Path):
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        relative = file.relative_to(root).as_posix()
        parts = relative.split("/")
        if parts[0] in {"build", "build-fuzz", "node_modules"} or NOT_CHECKED & set(parts[:-1]):
            continue
        own = layer_of(relative)
        if own is None:
            continue
        for included in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
            target = layer_of(included)
            if target is None or target == own or target in ALLOWED[own]:
                continue
            # A program's own folders (host/assets from host/window) are one layer.
            if target.split("/")[0] == own.split("/")[0] and not own.startswith("engine/"):
                continue
            yield relative, included, own, target


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    found = list(crossings(root))
    for relative, included, own, target in found:
        print(f"{relative}: includes {included}, but {own} may not see {target}")
    if found:
        print(f"{len(found)} include(s) cross a layer; the layers are in tools/layers/check_includes.py")
        return 1
    print("Every include stays within its layer or below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
