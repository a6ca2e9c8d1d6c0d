#!/usr/bin/env python3
"""End-to-end check of the window run's sound: `--window-test` on the fixture
cartridge, whose Z80 holds one FM note and one PSG tone for as long as it
runs, under Xvfb (SDL's dummy video driver without it) with SDL's disk audio
driver, which writes what the device plays to a file on its own clock. From
the moment the tone starts, 20 s of it must hold no gap of silence longer
than 2 ms; the headless WAV of the same scene has none either. The window is
the smallest one, so that drawing it in software leaves the game its full
frame rate.

usage: window_audio_e2e.py PROGRAM CART_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from e2e_common import XServer, have_xvfb

PROGRAM, CART_DIR = sys.argv[1], sys.argv[2]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")
RATE, SECONDS, GAP = 48000, 20, 96  # 2 ms at 48000 Hz


def frames_of(raw):
    """Interleaved s16le stereo bytes to (left, right) pairs."""
    n = len(raw) // 4
    v = struct.unpack("<%dh" % (2 * n), raw[:4 * n])
    return list(zip(v[0::2], v[1::2]))


def silent_gaps(frames):
    """Runs of frames that are silent in both channels, longer than GAP,
    from the first sound on, over SECONDS: (count, longest, frames looked at)."""
    start = next((i for i, f in enumerate(frames) if f != (0, 0)), len(frames))
    part = frames[start:start + SECONDS * RATE]
    count = longest = run = 0
    for f in part + [(1, 1)]:
        if f == (0, 0):
            run += 1
            continue
        if run > GAP:
            count += 1
        longest = max(longest, run)
        run = 0
    return count, longest, len(part)


def main():
    place = tempfile.mkdtemp(prefix="sv-audio-")
    x = None
    try:
        exe = os.path.join(place, "sandveil-test")
        shutil.copy2(PROGRAM, exe)
        env = dict(os.environ)
        frames = int((SECONDS + 3) * 59.92)
        h = subprocess.run([exe, CART, "--headless", str(frames), "--wav", "h.wav"], cwd=place,
                           env=dict(env, SDL_VIDEODRIVER="dummy"), capture_output=True, text=True, timeout=300)
        if h.returncode != 0:
            print("FAIL: headless run", h.returncode, h.stderr)
            return 1
        with open(os.path.join(place, "h.wav"), "rb") as f:
            wav = f.read()
        count, longest, looked = silent_gaps(frames_of(wav[44:]))
        print("headless WAV: %d gaps over 2 ms in %.1f s (longest silence %d frames)"
              % (count, looked / RATE, longest))
        if count or looked < SECONDS * RATE:
            print("FAIL: the headless scene is no continuous tone")
            return 1

        # The smallest window: under Xvfb a software rasteriser draws it, and
        # at the default size the drawing alone can keep a busy machine from
        # the console's full frame rate, which the check is about.
        with open(os.path.join(place, "settings.ini"), "w") as f:
            f.write("window_scale=1\nshow_launcher=0\n")
        env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(place, "device.raw"))
        cmd = [exe, CART, "--window-test", str(SECONDS + 4), "w.png"]
        if have_xvfb():
            x = XServer()
            env = x.env(env)
            # The X server's GL driver keeps allocations past exit in a
            # sanitized build.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
        r = subprocess.run(cmd, cwd=place, env=env, capture_output=True, text=True, timeout=180)
        if r.returncode != 0:
            print(r.stdout, r.stderr, sep="")
            print("FAIL: window run exit code", r.returncode)
            return 1
        with open(os.path.join(place, "device.raw"), "rb") as f:
            played = frames_of(f.read())
        count, longest, looked = silent_gaps(played)
        print("window run: %d gaps over 2 ms in %.1f s (longest silence %d frames)"
              % (count, looked / RATE, longest))
        if looked < SECONDS * RATE:
            print("FAIL: the device played %.1f s of the tone" % (looked / RATE))
            return 1
        if count:
            print("FAIL: the window run's sound drops out")
            return 1
        print("1 passed, 0 failed")
        return 0
    finally:
        if x:
            x.close()
        shutil.rmtree(place, ignore_errors=True)


sys.exit(main())
