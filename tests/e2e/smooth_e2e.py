#!/usr/bin/env python3
"""End-to-end checks of smooth motion and water on the fixture cartridge.

Case "tools": --motion-check, --sprite-check and --smooth-check print their
lines and write their pictures; the lake of the cartridge (button C) with
--water on changes the --hd-shot picture. Case "window": a window run with
smooth motion and water on (under Xvfb when Xvfb and xdotool are there,
else on SDL's dummy video driver without the key press) draws the lake
after C is pressed and writes the window's picture.

usage: smooth_e2e.py PROGRAM CART_DIR CASE
"""
import os
import re
import shutil
import subprocess
import sys
import time

from e2e_common import Place, XServer, check, failures, have_xvfb, png_size, read_png, windows, xdo

PROGRAM, CART_DIR, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
CART = os.path.abspath(os.path.join(CART_DIR, "sandveil-test-us.bin"))


def case_tools():
    p = Place(PROGRAM, "sv-smooth-")
    try:
        code, out, _ = p.run(CART, "--headless", "700", "--motion-check")
        m = re.search(r"^motion check: (\d+) frames, (\d+) with sprites not found in a tick, (\d+) with moving "
                      r"objects; ([\d.]+)% of sprites follow an object; largest move (\d+) px$", out, re.M)
        check(code == 0 and m, "motion check line")
        if m:
            print(m.group(0))
            check(int(m.group(1)) == 400, "motion check counts the frames after the first 300")
            check(int(m.group(2)) == 0, "a frame's sprites found in no record")
            check(int(m.group(3)) > 300, "objects hardly move")
            check(float(m.group(4)) == 100.0, "not every sprite follows its object")
            check(0 < int(m.group(5)) <= 48, "largest move out of range")

        os.mkdir(p.path("sprites"))
        code, out, _ = p.run(CART, "--headless", "700", "--press", "320:C:2", "--water", "1",
                             "--sprite-check", "9", "sprites", "3")
        m = re.search(r"^sprite check: (\d+) frames, (\d+) differ by more than 0\.5%; worst frame (\d+): "
                      r"([\d.]+)% of pixels$", out, re.M)
        check(code == 0 and m, "sprite check line")
        if m:
            print(m.group(0))
            check(int(m.group(1)) == 44, "sprite check every 9 frames from frame 306")
            check(int(m.group(2)) == 0, "frames differ by more than 0.5%")
            worst = float(m.group(4))
            pictures = sorted(os.listdir(p.path("sprites")))
            check(pictures in ([], ["layers.png", "sprites.png"]) and (pictures or worst == 0),
                  "sprite check pictures: %s" % pictures)
            for name in pictures:
                check(png_size(p.path("sprites/" + name)) == (960, 672), name + " size")

        for frames in ("300", "200"):
            code, out, _ = p.run(CART, "--headless", frames, "--motion-check", "--sprite-check", "5", ".", "2")
            check(code == 0 and "check:" not in out, "checks print in a run of %s frames" % frames)

        os.mkdir(p.path("smooth"))
        code, out, _ = p.run(CART, "--headless", "40", "--smooth-check", "smooth", "3")
        lines = re.findall(r"^frame (\d+) \+(0\.0|0\.5): t=([\d.]+)  (\d+) of (\d+) sprites follow objects  "
                           r"[\d.]+ ms \(layers [\d.]+, sprites [\d.]+ \+ [\d.]+, compose [\d.]+\)$", out, re.M)
        check(code == 0 and len(lines) == 16, "16 smooth check lines")
        check([int(l[0]) for l in lines] == [f for f in range(32, 40) for _ in (0, 1)], "smooth check frames")
        check(all(l[3] == l[4] and int(l[4]) > 0 for l in lines), "sprites that follow no object")
        check(all(0 <= float(l[2]) <= 1 for l in lines), "sprite fraction out of 0..1")
        names = sorted(os.listdir(p.path("smooth")))
        check(names == ["%02d.png" % i for i in range(16)], "smooth check pictures: %s" % names)
        check(all(png_size(p.path("smooth/" + n)) == (960, 672) for n in names), "smooth check picture size")
        shutil.rmtree(p.path("smooth"))
        os.mkdir(p.path("smooth"))
        code, out, _ = p.run(CART, "--headless", "5", "--smooth-check", "smooth", "2")
        check(sorted(os.listdir(p.path("smooth"))) == ["%02d.png" % i for i in range(6, 16)],
              "a run of 5 frames names its pictures from 06")

        shots = {}
        for water in ("0", "1"):
            code, out, _ = p.run(CART, "--headless", "120", "--press", "10:C:2", "--water", water,
                                 "--hd-shot", "lake%s.png" % water, "4")
            check(code == 0 and "hd frame 1280x896" in out, "lake shot with water " + water)
            with open(p.path("lake%s.png" % water), "rb") as f:
                shots[water] = f.read()
        check(shots["0"] != shots["1"], "water changes nothing on the lake")
    finally:
        p.close()


def case_window():
    p = Place(PROGRAM, "sv-smooth-")
    try:
        with open(p.path("settings.ini"), "w") as f:
            f.write("smooth_motion=1\nwater=1\ninternal_scale=3\nshow_launcher=0\n")
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        cmd = [p.exe, CART, "--window-test", "6", "w.png"]
        press = have_xvfb("xdotool")
        if press:
            # The test's window stays hidden: C goes to it as a sent event, and
            # the cartridge draws its lake.
            with XServer() as x:
                env = x.env(env)
                env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
                game = subprocess.Popen(cmd, cwd=p.dir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
                end = time.monotonic() + 30
                while time.monotonic() < end and game.poll() is None and not windows(env):
                    time.sleep(0.1)
                time.sleep(0.5)
                # The window as it is now (its set-up may have replaced the first one).
                # The game reads the key's state once a frame: C is held long
                # enough for a frame of a busy machine to see it.
                for wid, _ in windows(env)[:1]:
                    xdo(env, "keydown", "--window", wid, "c")
                    time.sleep(1.5)
                    xdo(env, "keyup", "--window", wid, "c")
                try:
                    out, err = game.communicate(timeout=120)
                except subprocess.TimeoutExpired:
                    game.kill()
                    out, err = game.communicate()
            r = subprocess.CompletedProcess(cmd, game.returncode, out, err)
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
            r = subprocess.run(cmd, cwd=p.dir, env=env, capture_output=True, text=True, timeout=120)
        print(r.stdout, r.stderr, sep="")
        check(r.returncode == 0, "window run exit code %d" % r.returncode)
        m = re.search(r"^window test: renderer \S+, GPU effects (running|off), internal 3x \(auto quality "
                      r"(on|off)\), (\d+)x(\d+) window$", r.stdout, re.M)
        check(m, "window test line at 3x")
        if m:
            check(png_size(p.path("w.png")) == (int(m.group(3)), int(m.group(4))), "window picture size")
            if press:
                # The beach along the lake's foot (line 220 of 224) is sand.
                w, h, rows = read_png(p.path("w.png"))
                a = 320 * 0.9333333333333332 / 224  # where the 320 x 224 picture lies
                pw, ph = (int(a * h), h) if w / h > a else (w, int(w / a))
                y = (h - ph) // 2 + int(220.5 * ph / 224)
                sand = sum(1 for (r, g, b) in rows[y] if r > 200 and 120 < g < 215 and b < 160)
                check(sand > 0.8 * pw, "no lake in the window's picture (%d sand pixels of %d)" % (sand, pw))
            if os.environ.get("SV_KEEP_WINDOW_SHOT"):
                shutil.copy2(p.path("w.png"), os.environ["SV_KEEP_WINDOW_SHOT"])
    finally:
        p.close()


CASES = {"tools": case_tools, "window": case_window}
CASES[CASE]()
print("%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
