#!/usr/bin/env python3
"""End-to-end check of a window run: `--window-test 2 w.png` on the fixture
cartridge, under Xvfb when it is installed and on SDL's dummy video
driver otherwise, with the dummy audio driver. The run prints its
"window test: ..." line and writes the window's picture, which must show
the cartridge's picture: scaled down, it equals one of the headless
`--shots` frames around the two seconds the run lasted.

usage: window_e2e.py PROGRAM CART_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from e2e_common import XServer, have_xvfb, read_png

PROGRAM, CART_DIR = sys.argv[1], sys.argv[2]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def picture_rect(out_w, out_h, w, h):
    """Where the program places a w x h picture (no integer scaling)."""
    a = w * 0.9333333333333332 / h
    if out_w / out_h > a:
        ph, pw = out_h, int(a * out_h)
    else:
        pw, ph = out_w, int(out_w / a)
    return int((out_w - pw) / 2), int((out_h - ph) / 2), pw, ph


def gpu_runs(place, exe, env):
    """With the GPU effects on: the "opengl" renderer runs them and shows a
    finished (not blank) picture; a renderer without OpenGL says so once and
    finishes on the CPU."""
    with open(os.path.join(place, "settings.ini"), "w") as f:
        f.write("gpu_effects=1\ninternal_scale=3\nlighting=2\nhdr_look=2\nsharpen=2\n")
    ok = True
    for api, want in (("opengl", "running"), ("software", "off")):
        r = subprocess.run([exe, CART, "--window-test", "2", "g.png", "--gpu-api", api], cwd=place,
                           env=env, capture_output=True, text=True, timeout=120)
        lines = [l for l in r.stderr.splitlines() if l.startswith("GPU effects: ")]
        m = re.search(r"^window test: renderer (\S+), GPU effects (running|off), internal 3x", r.stdout, re.M)
        if r.returncode != 0 or not m or m.group(2) != want or len(lines) != (want == "off"):
            print("FAIL: GPU effects with %s: %r %r" % (api, r.stdout, r.stderr))
            ok = False
            continue
        _, _, rows = read_png(os.path.join(place, "g.png"))
        if len({c for row in rows for c in row}) < 16:
            print("FAIL: GPU effects with %s: a blank picture" % api)
            ok = False
    os.remove(os.path.join(place, "settings.ini"))
    return ok


def main():
    place = tempfile.mkdtemp(prefix="sv-window-")
    server = XServer() if have_xvfb() else None
    try:
        exe = os.path.join(place, "sandveil-test")
        shutil.copy2(PROGRAM, exe)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        cmd = [exe, CART, "--window-test", "2", "w.png"]
        if server:
            env = server.env(env)
            # The X server's GL driver and D-Bus keep allocations past exit in
            # a sanitized build; the window path's own leaks are checked by the
            # unit tests on the dummy driver.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
        r = subprocess.run(cmd, cwd=place, env=env, capture_output=True, text=True, timeout=120)
        print(r.stdout, r.stderr, sep="")
        if r.returncode != 0:
            print("FAIL: exit code", r.returncode)
            return 1
        m = re.search(r"^window test: renderer (\S+), GPU effects (running|off), internal (\d+)x "
                      r"\(auto quality (on|off)\), (\d+)x(\d+) window$", r.stdout, re.M)
        if not m:
            print("FAIL: no window test line")
            return 1
        out_w, out_h = int(m.group(5)), int(m.group(6))
        w, h, rows = read_png(os.path.join(place, "w.png"))
        if (w, h) != (out_w, out_h):
            print("FAIL: picture %dx%d, window %dx%d" % (w, h, out_w, out_h))
            return 1

        os.mkdir(os.path.join(place, "shots"))
        hr = subprocess.run([exe, CART, "--headless", "200", "--shots", "1", "shots"], cwd=place,
                            env=dict(env, SDL_VIDEODRIVER="dummy"), capture_output=True, text=True,
                            timeout=300)
        if hr.returncode != 0:
            print("FAIL: headless run", hr.returncode, hr.stderr)
            return 1
        # two seconds at the console's rate are near frame 120, fewer on a
        # slow (sanitized, busy) machine; the cartridge's scrolling planes
        # make every frame its own picture
        shots = sorted(os.listdir(os.path.join(place, "shots")))[10:]
        best = 0.0
        for name in shots:
            sw, sh, shot = read_png(os.path.join(place, "shots", name))
            if len({c for row in shot for c in row}) < 2:
                continue  # a blank frame would prove nothing
            x0, y0, pw, ph = picture_rect(out_w, out_h, sw, sh)
            same = 0
            for y in range(sh):
                wy = y0 + int((y + 0.5) * ph / sh)
                for x in range(sw):
                    wx = x0 + int((x + 0.5) * pw / sw)
                    same += rows[wy][wx] == shot[y][x]
            best = max(best, same / (sw * sh))
            if best >= 0.99:
                print("window picture matches headless", name)
                break
        if best < 0.99:
            print("FAIL: the window's picture matches no headless frame (best %.3f)" % best)
            return 1
        if server and not gpu_runs(place, exe, env):
            return 1
        print("1 passed, 0 failed")
        return 0
    finally:
        if server:
            server.close()
        shutil.rmtree(place, ignore_errors=True)


sys.exit(main())
