#!/usr/bin/env python3
"""The desktop window opens in the writer's language and appearance, with real glyphs.

1. The writer chose Simplified Chinese and the dark appearance (kept in the engine's key-value store). After a restart
   the page the window is served already carries both on its <html> element (so its first frame is dark and Chinese,
   before any script of the interface runs), the page is dark, and the sidebar speaks Chinese.
2. Chinese and Russian text are drawn with real glyphs: two different characters of each script, drawn in the page's
   own interface font, give different pixels (a missing font draws the same empty box for both).
3. With VARLUNE_SCREENSHOT_DIR set, the window is saved there as a PNG, to be looked at.

Uses the Xvfb, openbox and WebKitWebDriver harness of desktop_test.py.

usage: locale_theme_test.py VARLUNE_BINARY
"""
import base64
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, check, failures, wait_for  # noqa: E402
from persistence_test import engine_call  # noqa: E402

# Two characters of one script that no font draws alike; a missing font draws both as the same box.
GLYPH_PAIRS = {"Chinese": ("剧", "本"), "Russian": ("Ж", "Щ")}

SERVED_PAGE = (
    "const done = arguments[arguments.length - 1];"
    "fetch(location.href).then((answer) => answer.text()).then(done, (error) => done('failed: ' + error));")

# Draws each character alone on a canvas in the font the interface's body uses and returns the pixels' checksum.
GLYPH_PIXELS = (
    "const font = getComputedStyle(document.body).fontFamily;"
    "return arguments[0].map((character) => {"
    "  const canvas = document.createElement('canvas'); canvas.width = 64; canvas.height = 64;"
    "  const context = canvas.getContext('2d'); context.font = '40px ' + font; context.fillStyle = '#000';"
    "  context.fillText(character, 8, 48);"
    "  const data = context.getImageData(0, 0, 64, 64).data; let sum = 0, inked = 0;"
    "  for (let i = 3; i < data.length; i += 4) { sum = (sum * 31 + data[i] * (i + 1)) % 1000000007;"
    "    if (data[i] > 0) inked++; }"
    "  return [sum, inked];"
    "});")


def wait_for_workspace(session):
    wait_for(lambda: session.script("return document.querySelector('[data-testid=footer-help]') !== null"), 60,
             "the workspace")


def main():
    binary = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("WebKitWebDriver") or not shutil.which("openbox"):
        print("SKIP: Xvfb, openbox or WebKitWebDriver is not installed")
        return 0
    root = tempfile.mkdtemp(prefix="varlune-locale-")
    desktop = None
    try:
        desktop = Desktop(binary, root)
        session = Session(desktop)
        wait_for_workspace(session)
        engine_call(session, "kv.set", {"key": "varlune_lang", "value": "zh"})
        engine_call(session, "kv.set", {"key": "theme", "value": "dark"})
        session.close_window()

        session = Session(desktop)
        served = session.async_script(SERVED_PAGE)
        opening = served[:served.find(">", served.find("<html")) + 1] if "<html" in served else served[:200]
        check('lang="zh"' in opening, f"the served page carries the language ({opening})")
        check('data-theme-choice="dark"' in opening, f"the served page carries the appearance ({opening})")
        check(session.script("return document.documentElement.dataset.theme") == "dark", "the page is dark")
        background = session.script("return getComputedStyle(document.body).backgroundColor")
        channels = [int(part) for part in background[background.find("(") + 1:background.find(")")].split(",")[:3]]
        check(sum(channels) < 120, f"the page's background is dark ({background})")
        wait_for_workspace(session)
        label = session.script("return document.querySelector('[data-testid=footer-help]').getAttribute('aria-label')")
        check(label == "帮助", f"the sidebar speaks Chinese (help button {label!r})")

        for script_name, pair in GLYPH_PAIRS.items():
            drawn = session.script(GLYPH_PIXELS, list(pair))
            inked = all(pixels[1] > 20 for pixels in drawn)
            check(inked and drawn[0][0] != drawn[1][0], f"{script_name} is drawn with real glyphs ({drawn})")

        folder = os.environ.get("VARLUNE_SCREENSHOT_DIR")
        if folder:
            os.makedirs(folder, exist_ok=True)
            picture = session.command("GET", "/screenshot").get("value")
            with open(os.path.join(folder, "desktop-zh-dark.png"), "wb") as file:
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
