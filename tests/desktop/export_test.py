#!/usr/bin/env python3
"""The desktop window exports a script to PDF twice to the same file, through the window's save dialog.

The native dialog is answered by VARLUNE_SAVE_DIALOG_ANSWER (the path the writer would pick, and confirm replacing the
second time). Each export is reported only once the file is on disk: the file holds a PDF with the script's words,
the second export replaces the first whole, and nothing else is left in the folder (no numbered copy, no temporary
file). Then the page's process is killed: the window loads the page again and says so. The web view's own context menu is not offered.

Uses the Xvfb, openbox and WebKitWebDriver harness of desktop_test.py.

usage: export_test.py VARLUNE_BINARY
"""
import base64
import os
import shutil
import signal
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

def descendants(parent):
    """The processes below parent, by reading /proc (the test's own processes only)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(entry), name))
    found, queue = [], [parent]
    while queue:
        for pid, name in children.get(queue.pop(), []):
            found.append((pid, name))
            queue.append(pid)
    return found


def page_process(desktop):
    """The web process that draws the application's page."""
    driver = desktop.processes[-1].pid  # WebKitWebDriver, which started the application
    pages = [pid for pid, name in descendants(driver) if name.startswith("WebKitWebProces")]
    return pages[0] if len(pages) == 1 else None


RELOADED_LINE = "The page was loaded again after its process ended"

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
    os.environ["VARLUNE_CONSOLE"] = "1"  # the page's console in the log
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

        # The page's process dies (the driver's session goes with it): the window loads the page again, which tells
        # the writer (its console reaches the log) from a new page process.
        page = page_process(desktop)
        check(page is not None, "the page's process is found")
        if page is not None:
            os.kill(page, signal.SIGKILL)
            log = os.path.join(root, "WebKitWebDriver.log")
            wait_for(lambda: RELOADED_LINE in open(log, errors="replace").read(), 60,
                     "the page loaded again telling the writer")
            check(page_process(desktop) not in (None, page), "a new page process draws the window")
    except Exception:
        log = os.path.join(root, "WebKitWebDriver.log")
        if os.path.exists(log):
            with open(log, errors="replace") as text:
                print("".join(text.readlines()[-30:]))
        raise
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
