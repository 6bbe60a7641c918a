#!/usr/bin/env python3
"""Shortcuts on real keyboard layouts, in the real window: X key events through XKB, as a writer's keyboard sends them.

1. On a Russian layout, text typed in Cyrillic stays text; Alt+1 makes the paragraph a scene heading (the digit row
   is the same key), Ctrl+Alt+Shift+G (the physical G, which types "п") shows the page breaks, and Ctrl+B (the
   physical B, "и") bolds what is typed next.
2. On a Polish layout, AltGr+A types "ą" and nothing else, although the writer bound Ctrl+Alt+A (AltGr arrives as a
   level-three shift here); the real Ctrl+Alt+A then runs the bound command.

Uses the Xvfb, openbox and WebKitWebDriver harness of desktop_test.py, with setxkbmap and xdotool.

usage: keyboard_layout_test.py VARLUNE_BINARY
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, check, failures, wait_for  # noqa: E402
from persistence_test import engine_call  # noqa: E402

# The paragraph holding the caret: its element type, its text and its bold text.
CARET_PARAGRAPH = (
    "const node = window.getSelection().anchorNode;"
    "const element = node instanceof Element ? node : node?.parentElement;"
    "const block = element?.closest('[data-script-type]');"
    "return block ? [block.getAttribute('data-script-type'), block.textContent,"
    " block.querySelector('.script-text--bold')?.textContent ?? null] : null;")


# Focuses the script text and puts the caret in its last paragraph (End then goes to that paragraph's end).
CARET_AT_END = (
    "const content = document.querySelector('.script-editor__content'); content.focus();"
    "const last = [...content.querySelectorAll('[data-script-type]')].at(-1);"
    "const range = document.createRange(); range.selectNodeContents(last); range.collapse(false);"
    "const selection = window.getSelection(); selection.removeAllRanges(); selection.addRange(range);")


def keys(desktop, *names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], env=desktop.env, check=True)
    time.sleep(0.4)


def layout(desktop, name):
    subprocess.run(["setxkbmap", name], env=desktop.env, check=True)
    time.sleep(0.3)


def bind_ctrl_alt_a(session):
    """The writer's stored binding: Transition on Ctrl+Alt+A."""
    user = engine_call(session, "identity.anonymousUserId")["userId"]
    stored = engine_call(session, "userPreferences.load", {"userId": user}) or {}
    fields = {key: value for key, value in stored.items()
              if key not in ("syncStatus", "localModifiedAt", "remoteModifiedAt")}
    fields.update(id=f"prefs-{user}", userId=user, keyboardShortcuts=json.dumps(
        {"formatTransition": {"key": "a", "modifiers": ["ctrl", "alt"], "enabled": True}}))
    engine_call(session, "userPreferences.save", {"fields": fields})


def wait_for_editor(session):
    wait_for(lambda: session.script("return document.querySelector('.script-editor__content p') !== null"), 60,
             "the editor")


def main():
    binary = os.path.abspath(sys.argv[1])
    tools = ("Xvfb", "WebKitWebDriver", "openbox", "setxkbmap", "xdotool")
    if not all(shutil.which(tool) for tool in tools):
        print("SKIP: one of " + ", ".join(tools) + " is not installed")
        return 77
    root = tempfile.mkdtemp(prefix="varlune-layout-")
    desktop = None
    try:
        desktop = Desktop(binary, root)
        session = Session(desktop)
        wait_for_editor(session)
        bind_ctrl_alt_a(session)
        session.close_window()

        session = Session(desktop)
        wait_for_editor(session)
        session.script(CARET_AT_END)
        time.sleep(0.3)
        keys(desktop, "End", "Return")

        layout(desktop, "ru")
        keys(desktop, "Cyrillic_de", "Cyrillic_o", "Cyrillic_em")
        check(session.script(CARET_PARAGRAPH)[:2] == ["action", "дом"], f"Cyrillic is typed as text ({session.script(CARET_PARAGRAPH)})")
        keys(desktop, "alt+1")
        check(session.script(CARET_PARAGRAPH)[:2] == ["heading", "дом"], f"Alt+1 makes a scene heading ({session.script(CARET_PARAGRAPH)})")
        keys(desktop, "ctrl+alt+shift+Cyrillic_pe")
        pressed = session.script("return document.querySelector('[data-testid=toggle-togglePagination]')?.getAttribute('aria-pressed')")
        check(pressed == "true", f"Ctrl+Alt+Shift+G on the physical G shows the page breaks ({pressed})")
        keys(desktop, "ctrl+Cyrillic_i", "Cyrillic_ya")
        check(session.script(CARET_PARAGRAPH)[2] == "я", f"Ctrl+B on the physical B bolds ({session.script(CARET_PARAGRAPH)})")
        keys(desktop, "ctrl+Cyrillic_i")

        layout(desktop, "pl")
        keys(desktop, "Return")
        keys(desktop, "ISO_Level3_Shift+a", "ISO_Level3_Shift+l")
        check(session.script(CARET_PARAGRAPH)[:2] == ["action", "ął"],
              f"AltGr letters are text and run no command ({session.script(CARET_PARAGRAPH)})")
        keys(desktop, "ctrl+alt+a")
        check(session.script(CARET_PARAGRAPH)[:2] == ["transition", "ął"],
              f"the real Ctrl+Alt+A runs its command ({session.script(CARET_PARAGRAPH)})")
        session.close_window()
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
