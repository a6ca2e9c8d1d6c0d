#!/usr/bin/env python3
"""End-to-end sessions of the launcher window under Xvfb, driven by
xdotool, with SDL's disk audio driver.

Session 1 changes the Scaler, plays the next song for a few seconds,
rebinds the first action on the controls screen (when the program has
one) and quits with Escape: settings.ini must hold the new scaler, the
binding and ost_track, and the recorded audio must not be silent.
Session 2 presses PLAY (Enter on the focused button): the game window must
then run the cartridge. Skipped (exit 0 with a note) without Xvfb or xdotool.

usage: launcher_e2e.py PROGRAM CART_DIR [--controls]
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from e2e_common import XServer, check, failures, have_xvfb, windows, xdo

PROGRAM, CART_DIR = sys.argv[1], sys.argv[2]
CONTROLS = "--controls" in sys.argv[3:]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def keys(env, *names):
    for n in names:
        xdo(env, "key", n)
        time.sleep(0.25)


def wait_window(env, proc):
    for _ in range(300):
        found = windows(env, "^Sandveil$")
        if found:
            return found[0][0]
        if proc.poll() is not None:
            return None
        time.sleep(0.1)
    return None


def ini(path):
    values = {}
    with open(path) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                k, v = line.rstrip("\n").split("=", 1)
                values[k] = v
    return values


def loudness(path):
    with open(path, "rb") as f:
        data = f.read()
    n = len(data) // 2
    samples = struct.unpack(f"<{n}h", data[:2 * n]) if n else ()
    return n, max((abs(s) for s in samples), default=0)


def launch(place, env, *args):
    return subprocess.Popen([os.path.join(place, "sandveil-test"), *args], cwd=place, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def session_settings(env, place):
    env = dict(env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(place, "audio.raw"))
    proc = launch(place, env, CART)
    win = wait_window(env, proc)
    check(win is not None, "the launcher window did not open")
    if win is None:
        return
    xdo(env, "mousemove", "560", "700")  # over no target, so the pointer moves no focus
    time.sleep(2.0)
    # PLAY -> Texture pack -> Scaler, one step on.
    keys(env, "Up", "Up", "Right")
    # To MUSIC (the focus lands on its last row), up to Track, next song.
    keys(env, "e", "e", "e", "Up", "Up", "Up", "bracketright")
    time.sleep(3.0)
    if CONTROLS:
        # GAME tab, Controls row, capture the first action and bind K, back.
        keys(env, "q", "Down", "Down", "Down", "Down", "Down", "Return", "Return", "k", "Escape")
    keys(env, "Escape")
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        check(False, "Escape did not close the launcher")
    err = proc.stderr.read().decode(errors="replace")
    check(proc.returncode == 0, f"launcher exit {proc.returncode}: {err!r}")
    s = ini(os.path.join(place, "settings.ini"))
    check(s.get("scaler", "") not in ("", "edge", "0"), f"scaler not changed: {s.get('scaler')!r}")
    check(s.get("ost_track", "-1") not in ("-1", ""), f"ost_track not stored: {s.get('ost_track')!r}")
    if CONTROLS:
        bound = [k for k, v in s.items() if k.startswith("key_") and v == "K"]
        check(bound, "no action bound to K")
    n, peak = loudness(os.path.join(place, "audio.raw"))
    check(n > 48000 and peak > 500, f"the launcher's audio is silent: {n} samples, peak {peak}")


def session_play(env, place):
    env = dict(env, SDL_AUDIODRIVER="dummy")
    proc = launch(place, env, CART)
    win = wait_window(env, proc)
    check(win is not None, "the launcher window did not open for PLAY")
    if win is None:
        return
    xdo(env, "mousemove", "560", "700")
    time.sleep(2.0)
    shutil.rmtree(os.path.join(place, "shots"), ignore_errors=True)
    subprocess.run(["import", "-window", "root", os.path.join(place, "launcher.png")], env=env, timeout=60)
    # The game window shows the cartridge: its picture differs from the
    # launcher's and holds the cartridge's plane colours.
    def colours(name):
        out = subprocess.run(["convert", os.path.join(place, name), "-scale", "320x180!", "-format", "%k", "info:"],
                             capture_output=True, text=True).stdout.strip()
        return int(out) if out.isdigit() else 0

    def differing():
        same = subprocess.run(["compare", "-metric", "AE", os.path.join(place, "launcher.png"),
                               os.path.join(place, "game.png"), "null:"], capture_output=True, text=True)
        return float((same.stderr.split() or ["0"])[0]) if same.stderr else 0

    keys(env, "Return")
    # The first pictures come late in a sanitized build on a busy machine:
    # looked at each second for up to 30 seconds.
    time.sleep(3.0)
    deadline = time.monotonic() + 27
    while True:
        alive = proc.poll() is None
        subprocess.run(["import", "-window", "root", os.path.join(place, "game.png")], env=env, timeout=60)
        if not alive or (differing() > 10000 and colours("game.png") >= 2) or time.monotonic() > deadline:
            break
        time.sleep(1.0)
    check(alive, "the program ended instead of starting the game")
    srm = [n for n in os.listdir(place) if n.endswith(".srm")]
    if alive:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    d = differing()
    check(d > 10000, f"the game window looks like the launcher ({d} pixels differ)")
    check(colours("game.png") >= 2, "the game window is blank")
    keep = os.environ.get("SV_LAUNCHER_SHOTS")
    if keep:
        for n in ("launcher.png", "game.png"):
            shutil.copy(os.path.join(place, n), os.path.join(keep, "window-" + n))
    del srm


def main():
    if not have_xvfb("xdotool", "import"):
        print("launcher sessions skipped: Xvfb, xdotool or ImageMagick missing")
        return 0
    with XServer("1280x720x24") as x:
        # The X server's GL driver and D-Bus keep allocations past exit in a
        # sanitized build; the launcher's own memory is checked by the unit tests.
        env = x.env()
        env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        for session in (session_settings, session_play):
            place = tempfile.mkdtemp(prefix="sv-launcher-")
            shutil.copy2(PROGRAM, os.path.join(place, "sandveil-test"))
            try:
                session(env, place)
            finally:
                shutil.rmtree(place, ignore_errors=True)
    return 1 if failures else 0


sys.exit(main())
