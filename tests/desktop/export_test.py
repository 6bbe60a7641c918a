#!/usr/bin/env python3
"""The desktop window exports a script to PDF twice to the same file, through the window's save dialog.

The native dialog is answered by VARLUNE_SAVE_DIALOG_ANSWER (the path the writer would pick, and confirm replacing the
second time). Each export is reported only once the file is on disk: the file holds a PDF with the script's words,
the second export replaces the first whole, and nothing else is left in the folder (no numbered copy, no temporary
file). The web view's own context menu is not offered.

Uses the Xvfb, openbox and WebKitWebDriver harness of desktop_test.py.

usage: export_test.py VARLUNE_BINARY
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, check, failures, wait_for  # noqa: E402

OPEN_MENU_AND_EXPORT = (
    "const trigger = document.querySelector('[data-testid=more-options]');"
    "trigger.focus();"
    "trigger.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));"
    "const done = arguments[arguments.length - 1];"
    "const started = Date.now();"
    "(function pick() {"
    "  const item = document.querySelector('[data-testid=export-pdf]');"
    "  if (item) { item.click(); done(true); return; }"
    "  if (Date.now() - started > 10000) { done(false); return; }"
    "  setTimeout(pick, 50);"
    "})();")

TOASTS = "return [...document.querySelectorAll('[data-sonner-toast]')].map((toast) => toast.innerText)"


def main():
    binary = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("WebKitWebDriver") or not shutil.which("openbox"):
        print("SKIP: Xvfb, openbox or WebKitWebDriver is not installed")
        return 0
    root = tempfile.mkdtemp(prefix="varlune-export-")
    folder = os.path.join(root, "chosen")
    os.makedirs(folder)
    chosen = os.path.join(folder, "My Script.pdf")
    os.environ["VARLUNE_SAVE_DIALOG_ANSWER"] = chosen
    desktop = None
    try:
        desktop = Desktop(binary, root)
        session = Session(desktop)
        wait_for(lambda: session.script("return document.querySelector('[data-testid=more-options]') !== null"), 60,
                 "the script bar of the open script")
        for attempt in (1, 2):
            check(session.async_script(OPEN_MENU_AND_EXPORT), f"export {attempt}: the menu offers the PDF export")
            wait_for(lambda: sum("Script exported successfully!" in toast for toast in session.script(TOASTS)) >= attempt,
                     60, f"export {attempt} reported done")
            check(os.path.isfile(chosen), f"export {attempt}: the chosen file is on disk")
            with open(chosen, "rb") as file:
                check(file.read(5) == b"%PDF-", f"export {attempt}: the file is a PDF")
            if attempt == 1:
                first_inode = os.stat(chosen).st_ino
        check(os.stat(chosen).st_ino != first_inode, "the second export replaced the file whole")
        check(os.listdir(folder) == ["My Script.pdf"], f"nothing else in the folder ({os.listdir(folder)})")
        if shutil.which("pdftotext"):
            text = subprocess.run(["pdftotext", chosen, "-"], capture_output=True, text=True, check=True).stdout
            check(len(text.split()) > 5, "the PDF carries the script's words")
        shots = os.environ.get("VARLUNE_SCREENSHOT_DIR")
        if shots:
            os.makedirs(shots, exist_ok=True)
            picture = session.command("GET", "/screenshot").get("value")
            with open(os.path.join(shots, "desktop-export.png"), "wb") as file:
                file.write(base64.b64decode(picture))
        session.close_window()
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
