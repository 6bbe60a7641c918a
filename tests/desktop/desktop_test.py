#!/usr/bin/env python3
"""The real `varlune` window under Xvfb and openbox, driven through WebKitWebDriver.

Checks that the first start opens a 1200 x 800 window titled "Varlune" showing the interface, that the interface
reaches the engine through the bridge, that it runs under the strict page policy (which refuses injected scripts),
that a window closed after being moved and resized (or while maximized) comes back so, that the window carries the
application's icon and class and never leaves the application's origin, that a saved position on no connected
monitor is left to the window manager, and that deleting the
window state file restores the first-start geometry. The window is measured from outside with xwininfo and xprop.

usage: desktop_test.py VARLUNE_BINARY
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SCREEN = (1920, 1080)
STATE_FILE = ".window-state.json"
APP_ID = "com.peltrove.varlune"

failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        failures.append(message)


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise TimeoutError("timed out waiting for " + what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Desktop:
    """Xvfb with openbox, and a WebKitWebDriver whose environment the application inherits."""

    def __init__(self, binary, root):
        self.binary = binary
        self.root = root
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(root, "config"),
                        VARLUNE_DATA_DIR=os.path.join(root, "data"), VARLUNE_ALLOW_AUTOMATION="1",
                        HOME=os.path.join(root, "home"), XDG_RUNTIME_DIR=os.path.join(root, "runtime"),
                        GDK_BACKEND="x11", LIBGL_ALWAYS_SOFTWARE="1", NO_AT_BRIDGE="1")
        self.env.pop("WAYLAND_DISPLAY", None)
        for folder in ("config", "data", "home", "runtime"):
            os.makedirs(os.path.join(root, folder), mode=0o700, exist_ok=True)
        self.processes = []
        try:
            self.start()
        except BaseException:
            self.close()
            raise

    def start(self):
        root = self.root
        # Xvfb picks a free display number itself and writes it to the pipe: no race with other X servers.
        read_end, write_end = os.pipe()
        log = open(os.path.join(root, "Xvfb.log"), "wb")
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            env=self.env, stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,)))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = self.env["DISPLAY"] = ":" + number
        wait_for(lambda: subprocess.run(["xprop", "-root"], env=self.env, capture_output=True).returncode == 0, 20,
                 "the X server")
        self.spawn(["openbox", "--sm-disable"])
        try:
            wait_for(lambda: b"_NET_SUPPORTING_WM_CHECK" in subprocess.run(
                ["xprop", "-root"], env=self.env, capture_output=True).stdout, 30, "the window manager")
        except TimeoutError:
            with open(os.path.join(root, "openbox.log"), errors="replace") as log:
                print(log.read())
            raise
        self.port = free_port()
        self.spawn(["WebKitWebDriver", f"--port={self.port}"])
        wait_for(lambda: self.driver_ready(), 20, "WebKitWebDriver")

    def spawn(self, command):
        log = open(os.path.join(self.root, os.path.basename(command[0]) + ".log"), "wb")
        process = subprocess.Popen(command, env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def driver_ready(self):
        try:
            return self.request("GET", "/status")["value"]["ready"]
        except (OSError, urllib.error.URLError, KeyError):
            return False

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            return json.loads(error.read() or b"{}")

    def state_file(self):
        return os.path.join(self.root, "config", APP_ID, STATE_FILE)

    def window(self):
        """The top-level client window titled "Varlune": (x, y, width, height) of its inner area, or None."""
        result = subprocess.run(["xwininfo", "-name", "Varlune"], env=self.env, capture_output=True, text=True)
        if result.returncode != 0:
            return None
        numbers = {key: int(value) for key, value in re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)",
                                                               result.stdout, re.M)}
        if len(numbers) < 4 or "IsViewable" not in result.stdout:
            return None
        return (numbers["Absolute upper-left X"], numbers["Absolute upper-left Y"], numbers["Width"], numbers["Height"])

    def maximized(self):
        result = subprocess.run(["xprop", "-name", "Varlune", "_NET_WM_STATE"], env=self.env, capture_output=True,
                                text=True)
        return "_NET_WM_STATE_MAXIMIZED_VERT" in result.stdout and "_NET_WM_STATE_MAXIMIZED_HORZ" in result.stdout

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


class Session:
    """One run of the application, started by WebKitWebDriver."""

    def __init__(self, desktop):
        self.desktop = desktop
        answer = desktop.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": desktop.binary, "args": []}}}})
        if "sessionId" not in answer.get("value", {}):
            raise RuntimeError("WebDriver could not start the application: " + json.dumps(answer))
        self.id = answer["value"]["sessionId"]
        # Settled geometry: the window manager has placed the window and the page has loaded.
        wait_for(desktop.window, 30, "the main window")
        wait_for(lambda: self.script("return document.readyState") == "complete", 30, "the page")
        time.sleep(0.5)

    def command(self, method, path, body=None):
        return self.desktop.request(method, f"/session/{self.id}{path}", body)

    def script(self, source, *arguments):
        return self.command("POST", "/execute/sync", {"script": source, "args": list(arguments)}).get("value")

    def async_script(self, source, *arguments):
        return self.command("POST", "/execute/async", {"script": source, "args": list(arguments)}).get("value")

    def close_window(self):
        """Closes the window as the user would and waits until the application has written its state and ended."""
        before = os.stat(self.desktop.state_file()).st_mtime_ns if os.path.exists(self.desktop.state_file()) else 0
        self.command("DELETE", "/window")
        wait_for(lambda: os.path.exists(self.desktop.state_file()) and
                 os.stat(self.desktop.state_file()).st_mtime_ns != before, 20, "the window state file")
        wait_for(lambda: self.desktop.window() is None, 20, "the window to close")
        self.desktop.request("DELETE", f"/session/{self.id}")


def settle(predicate, what):
    try:
        return wait_for(predicate, 10, what)
    except TimeoutError:
        return None


def main():
    binary = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("WebKitWebDriver") or not shutil.which("openbox"):
        print("SKIP: Xvfb, openbox or WebKitWebDriver is not installed")
        return 0
    root = tempfile.mkdtemp(prefix="varlune-desktop-")
    desktop = None
    try:
        desktop = Desktop(binary, root)
        # First start: no state file.
        session = Session(desktop)
        geometry = desktop.window()
        check(geometry is not None and geometry[2:] == (1200, 800), f"first start opens 1200 x 800 (got {geometry})")
        check(session.command("GET", "/url").get("value") == "app://localhost/", "the window shows app://localhost/")
        # "Varlune" alone, or "{script} / Varlune" once the last script (the sample on a first start) is open.
        title = session.script("return document.title")
        check(title == "Varlune" or title.endswith(" / Varlune"), f"the page is the interface (title {title!r})")
        version = settle(lambda: session.script("return document.documentElement.dataset.engineVersion"),
                         "the engine handshake")
        check(version == "1.0.9", f"the interface's bridge client reached the engine (version {version})")
        check(session.script("return document.documentElement.dataset.engine") == "desktop",
              "the interface chose the desktop transport")
        table = session.async_script(
            "const done = arguments[arguments.length - 1];"
            "window.webkit.messageHandlers.varlune.postMessage(JSON.stringify({id: 7, method: 'config.table'}))"
            ".then((text) => done(JSON.parse(text)), (error) => done(String(error)));")
        check(isinstance(table, dict) and table.get("id") == 7 and table["result"]["SAVE_DEBOUNCE_TIME"] == 2000,
              "a bridge call is answered through the message handler")
        refused = session.async_script(
            "const done = arguments[arguments.length - 1];"
            "window.webkit.messageHandlers.varlune.postMessage('{\"id\": 8, \"method\": \"engine.format\"}')"
            ".then((text) => done(JSON.parse(text)));")
        check(isinstance(refused, dict) and refused.get("error", {}).get("code") == "unknown_method",
              "an unknown method gets an error answer")
        check(session.script("return document.querySelector('link[rel=manifest]').getAttribute('href')") ==
              "/manifest.webmanifest", "the page links the manifest")
        icon = subprocess.run(["xprop", "-name", "Varlune", "_NET_WM_ICON", "WM_CLASS"], env=desktop.env,
                              capture_output=True, text=True).stdout
        check("_NET_WM_ICON(CARDINAL) = " in icon, "the window has an icon")
        check(f'"{APP_ID}"' in icon, "the window's class is the application's identifier (its .desktop entry)")
        # Neither a dropped file nor a script may take the view away from the application.
        for target in ("file:///etc/hostname", "https://example.com/"):
            session.script("window.location.href = arguments[0];", target)
            time.sleep(1)
            check(session.command("GET", "/url").get("value") == "app://localhost/",
                  f"the view stays on the application when sent to {target}")

        # The strict page policy holds in the window: the interface (which has just reached the engine, so its
        # scripts ran) keeps running without a violation, and an injected inline script is refused. (Scripts run
        # through WebDriver are exempt from the policy, so eval is not tried here; the header check keeps it out.)
        session.script("window.__policyViolations = [];"
                       "document.addEventListener('securitypolicyviolation', (event) => window.__policyViolations"
                       ".push(event.violatedDirective + ' blocked ' + (event.blockedURI || 'inline')));")
        time.sleep(1)
        check(session.script("return window.__policyViolations") == [], "the interface runs without a violation")
        policed = session.async_script(
            "const done = arguments[arguments.length - 1];"
            "const script = document.createElement('script');"
            "script.textContent = 'window.__injected = true;';"
            "document.body.append(script);"
            "setTimeout(() => done({injected: window.__injected === true,"
            " violations: window.__policyViolations}), 300);")
        check(isinstance(policed, dict) and not policed["injected"] and
              any(line.startswith("script-src") for line in policed["violations"]),
              f"an injected inline script is refused ({policed})")

        # Moved and resized, then closed: comes back at that place and size.
        session.command("POST", "/window/rect", {"x": 150, "y": 120, "width": 900, "height": 600})
        moved = settle(lambda: (lambda g: g if g and g[2:] == (900, 600) else None)(desktop.window()), "the resize")
        time.sleep(0.5)
        moved = desktop.window()
        check(moved is not None and moved[2:] == (900, 600), f"the window was resized (got {moved})")
        session.close_window()
        with open(desktop.state_file()) as file:
            saved = json.load(file)
        check(sorted(saved["main"]) == sorted(["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible",
                                              "decorated", "fullscreen"]), "the state file has the ten fields")
        session = Session(desktop)
        restored = desktop.window()
        check(restored == moved, f"a moved and resized window comes back so ({restored} == {moved})")

        # Maximized, then closed: comes back maximized.
        session.command("POST", "/window/maximize", {})
        check(settle(desktop.maximized, "maximizing") is True, "the window was maximized")
        session.close_window()
        session = Session(desktop)
        check(settle(desktop.maximized, "maximized at start") is True, "a window closed maximized comes back maximized")
        session.close_window()
        with open(desktop.state_file()) as file:
            saved = json.load(file)["main"]
        check(saved["maximized"] and (saved["width"], saved["height"]) == (900, 600),
              f"a maximized window keeps the size it returns to ({saved})")

        # A saved place on no connected monitor: the window manager places the window, the size is kept.
        saved.update(x=5000, y=4000, prev_x=5000, prev_y=4000, maximized=False)
        with open(desktop.state_file(), "w") as file:
            json.dump({"main": saved}, file)
        session = Session(desktop)
        placed = desktop.window()
        check(placed is not None and 0 <= placed[0] < SCREEN[0] and 0 <= placed[1] < SCREEN[1] and
              placed[2:] == (900, 600), f"an off-monitor position is left to the window manager (got {placed})")
        session.close_window()

        # No state file: the first-start geometry again.
        os.remove(desktop.state_file())
        session = Session(desktop)
        fresh = desktop.window()
        check(fresh is not None and fresh[2:] == (1200, 800) and not desktop.maximized(),
              f"deleting the state file restores 1200 x 800 (got {fresh})")
        session.close_window()
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
