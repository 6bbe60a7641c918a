#!/usr/bin/env python3
"""An account's email link finishes the sign-up in the desktop window that is open.

Against the cloud stand-in (which asks for confirmation and writes its emails to VARLUNE_TEST_MAIL_DIR): the window
signs up with the desktop's own link origin; the emailed link, opened as a browser would, answers with a redirect to
"varlune://app/auth/callback#access_token=..."; the desktop starts `varlune <that link>`, which hands it to the open
window and ends at once; the window saves, opens the callback page, which confirms the account and returns to the
workspace signed in. A link to anything else is refused by the start and never reaches the window.

usage: account_link_test.py VARLUNE_BINARY   (under with-mailbox.sh and with-cloud.sh)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_test import Desktop, Session, check, failures, wait_for  # noqa: E402

LINK_ORIGIN = "varlune://app"


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def emailed_link(mail_dir, kind, to):
    def find():
        for name in sorted(os.listdir(mail_dir), reverse=True):
            if name.endswith(".json"):
                with open(os.path.join(mail_dir, name)) as file:
                    mail = json.load(file)
                if mail["kind"] == kind and mail["to"] == to:
                    return mail["link"]
        return None
    return wait_for(find, 10, f"the {kind} email")


def followed_by_browser(link):
    """Where the emailed link sends the browser: the Location of the stand-in's answer."""
    opener = urllib.request.build_opener(NoRedirect)
    try:
        opener.open(link, timeout=10)
    except urllib.error.HTTPError as answer:
        return answer.headers["Location"]
    raise RuntimeError("the link did not redirect")


def bridge_call(session, method, params):
    return session.async_script(
        "const done = arguments[arguments.length - 1];"
        "window.webkit.messageHandlers.varlune.postMessage(JSON.stringify({id: 1, method: arguments[0],"
        " params: arguments[1]})).then((text) => done(JSON.parse(text)), (error) => done(String(error)));",
        method, params)


def main():
    binary = os.path.abspath(sys.argv[1])
    mail_dir = os.environ.get("VARLUNE_TEST_MAIL_DIR")
    if not mail_dir or not os.environ.get("VARLUNE_CLOUD_URL"):
        print("SKIP: needs the cloud stand-in with its mailbox (with-mailbox.sh, with-cloud.sh)")
        return 77
    if not shutil.which("Xvfb") or not shutil.which("WebKitWebDriver") or not shutil.which("openbox"):
        print("SKIP: Xvfb, openbox or WebKitWebDriver is not installed")
        return 77
    os.environ["VARLUNE_SUPABASE_URL"] = os.environ["VARLUNE_CLOUD_URL"]
    os.environ["VARLUNE_SUPABASE_KEY"] = os.environ["VARLUNE_CLOUD_API_KEY"]
    os.environ["VARLUNE_SECRET_STORE"] = "memory"
    root = tempfile.mkdtemp(prefix="varlune-link-")
    desktop = None
    try:
        desktop = Desktop(binary, root)
        session = Session(desktop)
        wait_for(lambda: session.script("return document.querySelector('[data-testid=script-view]') !== null"), 30,
                 "the workspace")
        email = f"desktop-{os.getpid()}@example.com"
        # The interface's gateway gives the desktop's link origin in the window; the call here does the same.
        signed_up = bridge_call(session, "auth.signUp", {"email": email, "password": "engine", "origin": LINK_ORIGIN})
        check(isinstance(signed_up, dict) and signed_up.get("result", {}).get("confirmationPending") is True,
              f"the sign-up waits for its confirmation ({signed_up})")

        link = followed_by_browser(emailed_link(mail_dir, "signup", email))
        check(link.startswith(LINK_ORIGIN + "/auth/callback#access_token="),
              "the emailed link comes back to the desktop program's own scheme")

        refused = subprocess.run([binary, LINK_ORIGIN + "/settings"], env=desktop.env, capture_output=True, timeout=30)
        check(refused.returncode == 2, f"a start with a link to anything else is refused ({refused.returncode})")
        started = time.monotonic()
        handed = subprocess.run([binary, link], env=desktop.env, capture_output=True, timeout=30)
        check(handed.returncode == 0 and time.monotonic() - started < 10,
              f"a start with the link hands it to the open window and ends ({handed.returncode})")

        name = email.split("@")[0]
        def signed_in():
            url = session.command("GET", "/url").get("value")
            label = session.script("const b = document.querySelector('[data-testid=user-button]');"
                                   "return b ? b.innerText : null")
            return url == "app://localhost/" and label is not None and name in label
        check(wait_for(signed_in, 30, "the window back in the workspace, signed in") is True,
              "the window confirmed the account and came back to the workspace signed in")
        current = bridge_call(session, "auth.currentUser", {})
        check(current.get("result", {}).get("user", {}).get("email") == email,
              "the engine's current user is the confirmed account")
        session.close_window()
    finally:
        if desktop is not None:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
