#!/usr/bin/env python3
"""End-to-end game session through the pause menu, under Xvfb with keys
sent by xdotool: the fixture cartridge runs in a window; Escape opens the
menu, Down and Enter save slot 1, Down and Enter load it (the menu closes),
Escape opens it again, Up twice reaches "Quit game" and two presses of
Enter quit. The run must exit 0 and leave the slot's state file and its
thumbnail. Skipped when Xvfb or xdotool is missing.

usage: menu_session_e2e.py PROGRAM CART_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from e2e_common import XServer, have_xvfb, windows, xdo

PROGRAM, CART_DIR = sys.argv[1], sys.argv[2]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def session(x):
    place = tempfile.mkdtemp(prefix="sv-menu-")
    try:
        exe = os.path.join(place, "sandveil-test")
        shutil.copy2(PROGRAM, exe)
        env = x.env()
        env["SDL_AUDIODRIVER"] = "dummy"
        # The X server's GL driver keeps allocations past exit in a sanitized build.
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        game = subprocess.Popen([exe, CART, "--no-launcher"], cwd=place, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        seen = []

        def titled(want):
            def test():
                found = windows(env)
                if found and (not seen or seen[-1] != found):
                    seen.append(found)
                return any(name == want for _, name in found)
            return test

        def wait_for(what, test, seconds=60):
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                if test():
                    return True
                if game.poll() is not None:
                    break
                time.sleep(0.05)
            print("FAIL: timed out waiting for", what, "; windows seen:", seen[-5:])
            return False

        def keys(*names):
            # The game's window as it is now; focus it, then type.
            found = [wid for wid, name in windows(env) if name.startswith("Sandveil")]
            if found:
                xdo(env, "windowfocus", "--sync", found[0])
            for name in names:
                xdo(env, "key", "--delay", "40", name)

        state = os.path.join(place, "states", "slot1.state")
        thumb = os.path.join(place, "states", "slot1.thumb")
        ok = wait_for("the game", titled("Sandveil"))
        if ok:
            keys("Escape")
            ok = wait_for("the menu", titled("Sandveil - Paused"))
        if ok:
            keys("Down", "Return")
            ok = wait_for("the slot file", lambda: os.path.exists(state) and os.path.exists(thumb))
        if ok:
            keys("Down", "Return")
            ok = wait_for("the game after loading", titled("Sandveil"))
        if ok:
            keys("Escape")
            ok = wait_for("the menu again", titled("Sandveil - Paused"))
        if ok:
            keys("Up", "Up", "Return", "Return")
        try:
            out, _ = game.communicate(timeout=60 if ok else 1)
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
    if not have_xvfb("xdotool"):
        print("skipped: Xvfb or xdotool is not installed")
        return 0
    with XServer() as x:
        return session(x)


sys.exit(main())
