#!/usr/bin/env python3
"""End-to-end check of a window run: `--window-test 2 w.png` on the fixture
cartridge, under Xvfb when xvfb-run is there and on SDL's dummy video
driver otherwise, with the dummy audio driver. The run prints its
"window test: ..." line and writes the window's picture, which must show
the cartridge's picture: scaled down, it equals one of the headless
`--shots` frames around the two seconds the run lasted.

usage: window_e2e.py PROGRAM CART_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

PROGRAM, CART_DIR = sys.argv[1], sys.argv[2]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def read_png(path):
    """8-bit RGB or RGBA PNG to (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    assert depth == 8 and ctype in (2, 6), (depth, ctype)
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(h):
        f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def picture_rect(out_w, out_h, w, h):
    """Where the program places a w x h picture (no integer scaling)."""
    a = w * 0.9333333333333332 / h
    if out_w / out_h > a:
        ph, pw = out_h, int(a * out_h)
    else:
        pw, ph = out_w, int(out_w / a)
    return int((out_w - pw) / 2), int((out_h - ph) / 2), pw, ph


def gpu_runs(place, prefix, exe, env):
    """With the GPU effects on: the "opengl" renderer runs them and shows a
    finished (not blank) picture; a renderer without OpenGL says so once and
    finishes on the CPU."""
    with open(os.path.join(place, "settings.ini"), "w") as f:
        f.write("gpu_effects=1\ninternal_scale=3\nlighting=2\nhdr_look=2\nsharpen=2\n")
    ok = True
    for api, want in (("opengl", "running"), ("software", "off")):
        r = subprocess.run(prefix + [exe, CART, "--window-test", "2", "g.png", "--gpu-api", api], cwd=place,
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
    try:
        exe = os.path.join(place, "sandveil-test")
        shutil.copy2(PROGRAM, exe)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        cmd = [exe, CART, "--window-test", "2", "w.png"]
        if shutil.which("xvfb-run"):
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + cmd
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
        if shutil.which("xvfb-run") and not gpu_runs(place, cmd[:cmd.index(exe)], exe, env):
            return 1
        print("1 passed, 0 failed")
        return 0
    finally:
        shutil.rmtree(place, ignore_errors=True)


sys.exit(main())
