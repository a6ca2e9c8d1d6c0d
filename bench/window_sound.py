#!/usr/bin/env python3
"""Sound gaps of a window run with the HD picture at its heaviest: the test
cartridge (one FM note and one PSG tone held for as long as it runs) under
Xvfb with SDL's disk audio driver, at internal scale 4, widescreen, the
Smooth scaler, smooth motion, water, dynamic light, bloom, HDR grade and
sharpening at their strongest, the merged finishing pass on the CPU,
particles and footsteps. Counts the silences of 2 ms or more that the device
played after the first 2 s of the tone, over the next SECONDS (20), and
prints the figure with the load average. A measurement, not a test: a
loaded machine makes pictures late, and late pictures slow the game and its
sound.

The job pool takes the machine's CPU count; --cpus LIST runs the program
under taskset on those CPUs (0-7: eight of them).

--shot PATH keeps the window's last picture.

usage: window_sound.py PROGRAM CART_DIR [--seconds N] [--cpus LIST] [--scale N] [--shot PATH]
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e_common import XServer, have_xvfb  # noqa: E402

RATE, GAP, SETTLE = 48000, 96, 2  # 2 ms at 48000 Hz; the first 2 s are left out


def gaps(raw, seconds):
    """Silent runs of GAP frames or more from SETTLE s after the first sound,
    over `seconds`: (count, longest in frames, seconds looked at)."""
    n = len(raw) // 4
    v = struct.unpack("<%dh" % (2 * n), raw[:4 * n])
    start = next((i for i in range(n) if v[2 * i] or v[2 * i + 1]), n) + SETTLE * RATE
    end = min(n, start + seconds * RATE)
    count = longest = run = 0
    for i in range(start, end + 1):
        if i < end and not v[2 * i] and not v[2 * i + 1]:
            run += 1
            continue
        if run >= GAP:
            count += 1
        longest = max(longest, run)
        run = 0
    return count, longest, max(0, end - start) / RATE


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("cart_dir")
    ap.add_argument("--seconds", type=int, default=20)
    ap.add_argument("--cpus", default="")
    ap.add_argument("--scale", type=int, default=4)
    ap.add_argument("--shot", default="")
    a = ap.parse_args()
    if not have_xvfb():
        print("window_sound: no Xvfb")
        return 1
    place = tempfile.mkdtemp(prefix="sv-sound-")
    x = XServer()
    try:
        exe = os.path.join(place, "sandveil-test")
        shutil.copy2(a.program, exe)
        with open(os.path.join(place, "settings.ini"), "w") as f:
            f.write("window_scale=1\nshow_launcher=0\nwidescreen=1\ninternal_scale=%d\nscaler=smooth\n"
                    "smooth_motion=1\nwater=1\nsharpen=3\nlighting=2\nhdr_look=2\ndynamic_light=2\n"
                    "elements=1\nfootsteps=1\nmerged_pass=1\navx2=1\ngpu_effects=0\nauto_quality=0\n" % a.scale)
        env = x.env(dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(place, "device.raw")))
        cmd = [exe, os.path.abspath(os.path.join(a.cart_dir, "sandveil-test-us.bin")), "--window-test",
               str(a.seconds + SETTLE + 3), "w.png"]
        if a.cpus:
            cmd = ["taskset", "-c", a.cpus] + cmd
        load_before = os.getloadavg()[0]
        r = subprocess.run(cmd, cwd=place, env=env, capture_output=True, text=True, timeout=a.seconds + 120)
        load_after = os.getloadavg()[0]
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            print(r.stderr, end="")
            print("window_sound: exit code", r.returncode)
            return 1
        if a.shot:
            shutil.copyfile(os.path.join(place, "w.png"), a.shot)
        with open(os.path.join(place, "device.raw"), "rb") as f:
            count, longest, looked = gaps(f.read(), a.seconds)
        print("window sound: %d gaps of 2 ms or more in %.1f s after the first %d s (longest silence %.1f ms), "
              "scale %d, CPUs %s, load %.1f before, %.1f after"
              % (count, looked, SETTLE, longest * 1000.0 / RATE, a.scale, a.cpus or "all", load_before,
                 load_after))
        return 0
    finally:
        x.close()
        shutil.rmtree(place, ignore_errors=True)


sys.exit(main())
