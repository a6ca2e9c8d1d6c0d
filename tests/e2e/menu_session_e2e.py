#!/usr/bin/env python3
"""End-to-end game session through the pause menu, under Xvfb with keys
sent by xdotool: the fixture cartridge runs in a window; Escape opens the
menu, Down and Enter save slot 1, Down and Enter load it (the menu closes),
Escape opens it again, Up twice reaches "Quit game" and two presses of
Enter quit. The run must exit 0 and leave the slot's state file and its
thumbnail. Skipped when xvfb-run or xdotool is missing.

usage: menu_session_e2e.py PROGRAM CART_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM, CART_DIR = sys.argv[1], sys.argv[2]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def xdo(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    return r.stdout.strip()


def wait_for(what, test, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.05)
    print("FAIL: timed out waiting for", what)
    return False


def session():
    """Runs inside the X server that xvfb-run started."""
    place = tempfile.mkdtemp(prefix="sv-menu-")
    try:
        exe = os.path.join(place, "sandveil-test")
        shutil.copy2(PROGRAM, exe)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        # The X server's GL driver keeps allocations past exit in a sanitized build.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        game = subprocess.Popen([exe, CART, "--no-launcher"], cwd=place, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        window = []

        def found():
            ids = xdo("search", "--name", "^Sandveil").split()
            if ids:
                window[:] = ids[:1]
            return bool(ids)

        def title():
            return xdo("getwindowname", window[0]) if window else ""

        def keys(*names):
            for name in names:
                xdo("key", "--delay", "40", name)

        ok = wait_for("the window", found) and wait_for("the game", lambda: title() == "Sandveil")
        if ok:
            xdo("windowfocus", "--sync", window[0])
            state = os.path.join(place, "states", "slot1.state")
            thumb = os.path.join(place, "states", "slot1.thumb")
            keys("Escape")
            ok = wait_for("the menu", lambda: title() == "Sandveil - Paused")
            if ok:
                keys("Down", "Return")
                ok = wait_for("the slot file", lambda: os.path.exists(state) and os.path.exists(thumb))
            if ok:
                keys("Down", "Return")
                ok = wait_for("the game after loading", lambda: title() == "Sandveil")
            if ok:
                keys("Escape")
                ok = wait_for("the menu again", lambda: title() == "Sandveil - Paused")
            if ok:
                keys("Up", "Up", "Return", "Return")
        try:
            out, _ = game.communicate(timeout=30 if ok else 1)
        except subprocess.TimeoutExpired:
            game.kill()
            out, _ = game.communicate()
            print("FAIL: the game did not quit")
            ok = False
        print(out)
        if ok and game.returncode != 0:
            print("FAIL: exit code", game.returncode)
            ok = False
        for name in ["slot1.state", "slot1.thumb"]:
            if ok and not os.path.getsize(os.path.join(place, "states", name)):
                print("FAIL: empty", name)
                ok = False
        print("1 passed, 0 failed" if ok else "0 passed, 1 failed")
        return 0 if ok else 1
    finally:
        shutil.rmtree(place, ignore_errors=True)


def main():
    if len(sys.argv) > 3 and sys.argv[3] == "--inside":
        return session()
    if not shutil.which("xvfb-run") or not shutil.which("xdotool"):
        print("skipped: xvfb-run or xdotool is not installed")
        return 0
    r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, __file__, PROGRAM,
                        CART_DIR, "--inside"], timeout=240)
    return r.returncode


sys.exit(main())
