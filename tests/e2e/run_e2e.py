#!/usr/bin/env python3
"""End-to-end checks of headless runs and command-line tools.

Every run happens in a fresh folder holding a copy of the program, so its
base folder (settings, slots, coverage) is that folder and never the
user's or another test's.

usage: run_e2e.py PROGRAM CART_DIR CASE
"""
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import time

from e2e_common import Place, check, failures, png_bytes

PROGRAM, CART_DIR, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def full_run(p):
    os.mkdir(p.path("shots"))
    return p.run(CART, "--headless", "600", "--hash-log", "h.txt", "--wav", "a.wav", "--dump", "d.bin",
                 "--shots", "100", "shots", "--shot", "s.png", "--state-check", "100", "300",
                 "--rewind-check", "60")


def case_full():
    outputs = []
    for _ in range(2):
        p = Place(PROGRAM)
        code, out, err = full_run(p)
        check(code == 0, f"exit code {code}, stderr {err!r}")
        lines = out.splitlines()
        check("state check 100-300: snapshot" in out and out.count("replay identical") == 1,
              "state check line")
        check(re.search(r"^rewind buffer: \d+ frames in \d+\.\d MB$", out, re.M), "rewind buffer line")
        check("rewind check: 60 frames back, state identical" in lines, "rewind check line")
        check("ran 600 frames, screen 320x224" in lines, "ran line")
        check(re.search(r"^68000 at 100%: \d+\.\d% of its time spare, \d+ game ticks, \d+ late "
                        r"\(slowdown\)$", out, re.M), "68000 summary line")
        h = p.read("h.txt").decode().splitlines()
        check(len(h) == 600, f"hash log has {len(h)} lines")
        check(all(re.fullmatch(rf"{i} ram=[0-9a-f]{{16}} vram=[0-9a-f]{{16}} pc=[0-9a-f]{{6}}", l)
                  for i, l in enumerate(h)), "hash log line format")
        check(len(set(l.split()[1] for l in h)) > 1, "RAM hash never changes")
        d = p.read("d.bin")
        check(len(d) == 131312, f"dump size {len(d)}")
        # The cartridge counts frames in the long at 0xFF0000.
        check(struct.unpack(">I", d[0:4])[0] > 0, "dump RAM frame counter")
        w = p.read("a.wav")
        fields = struct.unpack("<4sI4s4sIHHIIHH4sI", w[:44])
        check(fields[0] == b"RIFF" and fields[2] == b"WAVE" and fields[3] == b"fmt ", "WAV tags")
        check(fields[4:11] == (16, 1, 2, 48000, 192000, 4, 16), f"WAV format {fields[4:11]}")
        check(fields[11] == b"data" and fields[12] == len(w) - 44 and fields[1] == len(w) - 8,
              "WAV sizes")
        # About ten seconds of NTSC frames at 48000 Hz.
        check(abs(fields[12] / 4 - 600 * 48000 / 59.92) < 2000, f"WAV length {fields[12] / 4} frames")
        shots = sorted(os.listdir(p.path("shots")))
        check(shots == [f"{f:05d}.png" for f in range(0, 600, 100)], f"shots {shots}")
        png = p.read("s.png")
        check(png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (320, 224),
              "shot PNG header")
        outputs.append({n: p.read(n) for n in ["h.txt", "a.wav", "d.bin", "s.png"]} |
                       {"shots/" + s: p.read("shots/" + s) for s in shots} | {"stdout": out.encode()})
        p.close()
    check(outputs[0] == outputs[1], "two runs differ: " +
          ", ".join(k for k in outputs[0] if outputs[0][k] != outputs[1].get(k)))


def case_interpret():
    p = Place(PROGRAM)
    _, _, _ = p.run(CART, "--headless", "300", "--hash-log", "native.txt")
    _, _, _ = p.run(CART, "--headless", "300", "--hash-log", "interp.txt", "--interpret")
    code, out, _ = p.run(CART, "--headless", "300", "--verify")
    check(p.read("native.txt") == p.read("interp.txt"), "--interpret changes the hash log")
    check(code == 0 and re.search(r"^verified \d+ block runs, 0 mismatches$", out, re.M),
          f"verify line in {out!r}")
    p.close()


def case_slots():
    p = Place(PROGRAM)
    p.run(CART, "--headless", "300", "--hash-log", "whole.txt")
    code, _, err = p.run(CART, "--headless", "200", "--save-to", "3")
    check(code == 0 and err == "", f"save-to: {code} {err!r}")
    check(os.path.exists(p.path("states/slot3.state")), "slot file written")
    code, _, err = p.run(CART, "--headless", "100", "--load", "3", "--hash-log", "rest.txt")
    check(code == 0 and "could not load" not in err, f"load: {code} {err!r}")
    whole = [l.split(" ", 1)[1] for l in p.read("whole.txt").decode().splitlines()]
    rest = [l.split(" ", 1)[1] for l in p.read("rest.txt").decode().splitlines()]
    check(rest == whole[200:300], "loaded run does not continue the hash log")
    # --states-base moves the slot folder.
    os.mkdir(p.path("elsewhere"))
    p.run(CART, "--headless", "10", "--states-base", p.path("elsewhere"), "--save-to", "2")
    check(os.path.exists(p.path("elsewhere/states/slot2.state")), "--states-base adds the separator")
    p.close()


def case_failures():
    p = Place(PROGRAM)
    code, out, err = p.run("missing.bin", "--headless", "5")
    check(code == 1 and err.startswith("Could not load the game's ROM:\n") and
          err.endswith("\n\nPath: missing.bin\n"), f"bad ROM: {code} {err!r}")
    # The run goes on from the reset and reports the failure in its exit code.
    code, out, err = p.run(CART, "--headless", "5", "--load", "7")
    check(code == 1 and "could not load slot 7\n" in err and "ran 5 frames" in out,
          f"broken slot: {code} {err!r}")
    # A missing option argument makes the option word the ROM path.
    code, _, err = p.run("--headless", "5", CART, "--shot")
    check(code == 1 and "Path: --shot" in err, f"--shot as ROM path: {err!r}")
    p.close()


def case_battery():
    p = Place(PROGRAM)
    code, _, _ = p.run(CART, "--headless", "120", "--dump", "d.bin")
    check(code == 0, "run")
    left = [n for n in os.listdir(p.dir) if n.endswith(".srm") or n.endswith(".cache") or n == "settings.ini"]
    check(left == [], f"headless run wrote {left}")
    p.close()


def case_checks():
    p = Place(PROGRAM)
    p.run(CART, "--headless", "1", "--shot", "one.png")
    code, out, _ = p.run("--png-check", "one.png")
    check(code == 0 and re.fullmatch(r"png read: 320x224 checksum [0-9A-F]{8}\n", out), f"png-check {out!r}")
    code, out, _ = p.run("--png-check", "none.png")
    check(code == 1 and out == "png NOT read: 0x0 checksum 00000000\n", f"png-check missing {out!r}")
    code, out, _ = p.run("--randomizer-check")
    lines = out.splitlines()
    check(code == 0 and len(lines) == 100 and lines[0] == "mode 1:" and lines[50] == "mode 2:",
          "randomizer-check layout")
    check(all(re.fullmatch(r"  [0-9A-F]{2} -> [0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2}", l)
              for i, l in enumerate(lines) if i % 50), "randomizer-check lines")
    code, out, _ = p.run("--input-check", "bind.ini")
    lines = out.splitlines()
    check(code == 0 and len(lines) == 11, f"input-check: {code} {out!r}")
    # B took J from A, which got B's old key.
    check(re.match(r"  B button +keyboard J +controller", lines[5]) and
          re.match(r"  A button +keyboard J +controller", lines[4]) is None, "input-check swaps J")
    check(re.match(r"  Start +keyboard \S+ +controller Y$", lines[7]), f"input-check start {lines[7]!r}")
    code, out, err = p.run("--input-check", p.path("no/such/dir/bind.ini"))
    check(code == 1 and err != "", f"input-check unwritable: {code}")
    p.close()


def case_watch():
    p = Place(PROGRAM)
    code, out, _ = p.run(CART, "--headless", "10", "--watch", "FF0003,FF0002", "--press", "2:UA:3")
    rows = [l for l in out.splitlines() if re.fullmatch(r" *\d+ [0-9A-F]{2} [0-9A-F]{2}", l)]
    check(code == 0 and len(rows) == 10 and rows[0].split()[0] == "0", f"watch rows {rows}")
    p.close()


def case_language():
    p = Place(PROGRAM)
    de = os.path.join(CART_DIR, "sandveil-test-de.bin")
    with open(p.path("settings.ini"), "w") as f:
        f.write(f"rom_us={CART}\nrom_de={de}\n")
    before = p.read("settings.ini")
    code, out, err = p.run(CART, "--headless", "20", "--switch-language", "10", "de")
    check(code == 0 and err == "frame 10: switched to Sandveil test cartridge\n", f"switch: {err!r}")
    code, out, err = p.run(CART, "--headless", "20", "--switch-language", "10", "fr")
    check(code == 0 and "switched" not in err and "frame 10:" in err, f"no switch: {err!r}")
    check(p.read("settings.ini") == before, "headless run wrote settings.ini")
    check(not [n for n in os.listdir(p.dir) if n.endswith(".srm")], "switch wrote battery RAM")
    p.close()


# The test cartridge's songs (tests/cart/sound.s): the title plays song 0C;
# under the player's end rule song n lasts 60 * (4 + n % 3) frames up to
# the next song and the title song 270; song 1F is silent and 21 never ends.
TITLE_SONG, SILENT_SONG, ENDLESS_SONG = 0x0C, 0x1F, 0x21


def song_cycle(n):
    return 270 if n == TITLE_SONG else 60 * (4 + n % 3)


def user_files(p):
    """What a run wrote besides the launcher art cache, which the checks' art
    capture writes by design."""
    return [n for n in os.listdir(p.dir) if (n.endswith(".srm") or n.endswith(".cache") or n == "settings.ini")
            and not n.startswith("launcher_art")]


def case_music():
    p = Place(PROGRAM)
    seconds = 40
    code, out, err = p.run(CART, "--launcher-music-check", str(seconds))
    lines = out.splitlines()
    check(code == 0 and lines and re.fullmatch(r"title reached in \d+ ms: yes; the title theme is song 0C", lines[0]),
          f"music check: {code} {lines[:1]} {err!r}")
    # Play all from the title song: each song gives way in the middle of the
    # second its length sets.
    want, song, frame = [(0, TITLE_SONG)], TITLE_SONG, 0
    while True:
        frame += song_cycle(song)
        song = (song + 1) % 34
        if frame // 60 >= seconds:
            break
        want.append((frame // 60, song))
    got = [(int(a), int(b, 16)) for a, b in re.findall(r"^  second (\d+): song ([0-9A-F]{2})$", out, re.M)]
    check(got == want, f"song changes {got}, want {want}")
    levels = [(int(a), int(b)) for a, b in re.findall(r"^second +(\d+): level +(\d+) rms$", out, re.M)]
    check([s for s, _ in levels] == [0, 30] and all(l > 0 for _, l in levels), f"levels {levels}")
    check(len(lines) == 1 + len(want) + 2, f"{len(lines)} lines")
    check(user_files(p) == [], f"the check wrote {user_files(p)}")

    # No ROM: a message and 1.
    q = Place(PROGRAM)
    code, out, err = q.run("--launcher-music-check", "3")
    check(code == 1 and out == "" and err == "could not load the ROM: no ROM path in settings\n",
          f"music check without ROM: {code} {err!r}")
    code, out, err = q.run("missing.bin", "--launcher-music-check", "3")
    check(code == 1 and err.startswith("could not load the ROM: ") and err.count("\n") == 1,
          f"music check with a missing ROM: {code} {err!r}")
    code, out, err = q.run("--ost-check", "3")
    check(code == 1 and out == "" and err == "could not load the ROM\n", f"ost check without ROM: {code} {err!r}")
    p.close()
    q.close()


def case_ost():
    p = Place(PROGRAM)
    code, out, _ = p.run(CART, "--ost-check", "0")
    check(code == 0 and out.splitlines() == [f"song {n:02X} peak     0: " for n in range(34)], f"--ost-check 0: {out!r}")
    seconds = 5
    code, out, err = p.run(CART, "--ost-check", str(seconds))
    lines = out.splitlines()
    check(code == 0 and len(lines) == 38, f"ost check: {code}, {len(lines)} lines, {err!r}")
    songs = [re.fullmatch(r"song ([0-9A-F]{2}) peak +(\d+): ([0-9.]*)", l) for l in lines[:34]]
    check(all(songs) and [int(m.group(1), 16) for m in songs] == list(range(34)), "song lines")
    if all(songs):
        for n, m in enumerate(songs):
            peak, digits = int(m.group(2)), m.group(3)
            if n == SILENT_SONG:
                want = "." * seconds
            elif n == ENDLESS_SONG:
                want = "9" * seconds
            else:
                # Sounding for its length less the 91 quiet frames: full
                # seconds read 9, the part-second less, then silence.
                sounding = song_cycle(n) - 91
                want = "9" * (sounding // 60)
                want = (want + digits[len(want)] + "0" * seconds)[:seconds]
            check(digits == want and (peak > 0) == (n != SILENT_SONG), f"song {n:02X}: peak {peak}, {digits!r}")
        # Every song reads differently.
        check(len({(m.group(2), m.group(3)) for m in songs}) == 34, "two songs read alike")
    effects = [re.fullmatch(r"sound effect ([0-9A-F]{4}): level (\d+)", l) for l in lines[34:]]
    check(all(effects) and [m.group(1) for m in effects] == ["0256", "0347", "03AA", "0253"] and
          all(int(m.group(2)) > 0 for m in effects), f"effect lines {lines[34:]}")
    check(user_files(p) == [], f"the check wrote {user_files(p)}")
    p.close()


def slot_addresses(vid):
    """The address slots of a version record in the fixture table."""
    with open(os.path.join(CART_DIR, "fixture_versions.cpp")) as f:
        m = re.search(rf"game_version v_{vid} = .*?\{{(0x[^}}]*)\}}", f.read(), re.S)
    return [int(a, 16) for a in m.group(1).split(",")]


def verify_summary(out, err):
    """Block runs and mismatches counted, and the blocks reported with what differed."""
    m = re.search(r"^verified (\d+) block runs, (\d+) mismatches$", out, re.M)
    reports = {int(a, 16): (what, native) for a, what, native in
               re.findall(r"^MISMATCH block \$([0-9A-F]{6}): (.+?) native=([0-9A-F]{8}) ", err, re.M)}
    return (int(m.group(1)), int(m.group(2))) if m else (0, -1), reports


def case_verify():
    frames, patches = 150, 24
    p = Place(PROGRAM)
    for vid in ["us", "eu"]:
        cart = os.path.join(CART_DIR, f"sandveil-test-{vid}.bin")
        logs = {}
        for name, opts in [("native", []), ("interp", ["--interpret"]),
                           ("wide", ["--widescreen", "1"]), ("wide-interp", ["--widescreen", "1", "--interpret"])]:
            code, _, _ = p.run(cart, "--headless", str(frames), "--hash-log", name + ".txt", *opts)
            check(code == 0, f"{vid} {name}: exit code {code}")
            logs[name] = p.read(name + ".txt")
        check(logs["native"] == logs["interp"], f"{vid}: --interpret changes the hash log")
        # Widescreen streams the map natively, so the two runs part.
        check(logs["wide"] != logs["wide-interp"], f"{vid}: the widescreen map routines never ran")
        # The frame runs every patched instruction; with no cheats each native
        # routine matches the game's instruction, widened culling and camera too.
        for opts in [[], ["--widescreen", "1"]]:
            code, out, err = p.run(cart, "--headless", str(frames), "--verify", *opts)
            (runs, mismatches), reports = verify_summary(out, err)
            check(code == 0 and runs >= (patches - 4) * frames and mismatches == 0 and not reports,
                  f"{vid} verify {opts}: {runs} runs, {mismatches} mismatches, {err!r}")

    # Cheats change what some patches do on purpose: exactly those blocks
    # differ, every frame, in the way the cheat means.
    slots = slot_addresses("us")
    hero, enemy, speed, items = [43], [44, 45, 46, 47], [48, 49, 50, 51], [52, 53]
    cases = [
        (["--cheat", "health"], hero, "d reg", None),
        (["--cheat", "double"], enemy, "ram byte", "00FF2087"),
        (["--cheat", "quadruple"], enemy, "ram byte", "00FF2087"),
        (["--cheat", "onehit"], enemy, "ram byte", "00FF2087"),
        (["--cheat", "fast"], speed, "d reg", None),
        (["--cheat", "veryfast"], speed, "d reg", None),
        (["--randomizer", "1", "5"], items, "d reg", None),
        (["--cheat", "spirit"], [], None, None),
        (["--cheat", "weapons"], [], None, None),
    ]
    for opts, changed, what, native in cases:
        code, out, err = p.run(CART, "--headless", str(frames), "--verify", *opts)
        (runs, mismatches), reports = verify_summary(out, err)
        want = {slots[s] for s in changed}
        check(code == 0 and runs >= (patches - 4) * frames, f"{opts}: {code}, {runs} runs")
        check(set(reports) == want, f"{opts}: blocks {sorted(map(hex, reports))}, want {sorted(map(hex, want))}")
        check(all(r == (what, native or r[1]) for r in reports.values()), f"{opts}: reports {reports}")
        check(len(want) * (frames - 10) <= mismatches <= len(want) * frames, f"{opts}: {mismatches} mismatches")
    p.close()


def case_hd():
    p = Place(PROGRAM)
    pictures = {}
    for scaler in ("0", "1", "2"):
        code, out, err = p.run(CART, "--headless", "120", "--scaler", scaler, "--hd-shot", f"hd{scaler}.png", "4")
        check(code == 0 and re.search(r"^hd frame 1280x896 in \d+\.\d\d ms$", out, re.M), f"hd-shot {scaler}: {out!r} {err!r}")
        png = p.read(f"hd{scaler}.png")
        check(png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (1280, 896),
              f"hd-shot {scaler} PNG header")
        pictures[scaler] = png
    check(len(set(pictures.values())) == 3, "the three scalers give the same picture")
    # At 1x the composed picture is the VDP's own, widescreen on or off.
    for wide in ("0", "1"):
        code, out, _ = p.run(CART, "--headless", "60", "--widescreen", wide, "--hd-shot", "one.png", "1",
                             "--shot", "native.png")
        check(code == 0 and p.read("one.png") == p.read("native.png"), f"1x picture differs, widescreen {wide}")


def case_bare():
    """The bare cartridge's record holds 0 in every address slot, as the
    releases' routine slots do: every tool runs, nothing native runs or is
    checked, nothing counts game ticks or idle time, widescreen stays off,
    and the run is the interpreter's byte for byte."""
    cart = os.path.join(CART_DIR, "sandveil-test-bare.bin")
    # The cheats that act only through game patches come along; those that
    # write RAM each frame would make the state-check replay differ.
    tools = ["--cheat", "onehit", "--cheat", "veryfast", "--randomizer", "2", "9",
             "--hash-log", "h.txt", "--wav", "a.wav", "--dump", "d.bin", "--shots", "150", "shots",
             "--shot", "s.png", "--hd-shot", "hd.png", "2", "--state-check", "100", "300",
             "--rewind-check", "60", "--pc-profile", "20", "--objects", "--sound-log",
             "--watch", "FF0000,FF000C", "--press", "30:UA:20,200:SC", "--save-to", "2", "--widescreen", "1"]
    runs = {}
    for mode in ["native", "interpret", "verify"]:
        p = Place(PROGRAM)
        os.mkdir(p.path("shots"))
        code, out, err = p.run(cart, "--headless", "600", *tools, *([f"--{mode}"] if mode != "native" else []))
        check(code == 0 and err == "", f"{mode}: exit code {code}, stderr {err!r}")
        lines = out.splitlines()
        check("ran 600 frames, screen 320x224" in lines, f"{mode}: widescreen not off")
        check("rewind check: 60 frames back, state identical" in lines, f"{mode}: rewind check")
        check("state check 100-300: snapshot" in out and "replay identical" in out, f"{mode}: state check")
        check("sound command" not in out, f"{mode}: the sound-command hook ran")
        if mode == "native":
            check("68000 at 100%: 0.0% of its time spare, 0 game ticks, 0 late (slowdown)" in lines and
                  "68000 time: 0.00% native, 100.00% interpreted" in lines, f"statistics {out!r}")
        if mode == "verify":
            check("verified 0 block runs, 0 mismatches" in lines, f"verify line in {out!r}")
        # The profile, the object list and the watch rows must agree across
        # the modes; the summary and the timed lines do not.
        body = [l for l in lines if not l.startswith(("68000 ", "verified ", "hd frame "))]
        runs[mode] = {n: p.read(n) for n in ["h.txt", "a.wav", "d.bin", "s.png", "hd.png",
                                             "states/slot2.state"]} | \
                     {"shots/" + s: p.read("shots/" + s) for s in sorted(os.listdir(p.path("shots")))} | \
                     {"stdout": "\n".join(body).encode()}
        p.close()
    for mode in ["native", "verify"]:
        check(runs[mode] == runs["interpret"], f"{mode} differs from the interpreter: " +
              ", ".join(k for k in runs[mode] if runs[mode][k] != runs["interpret"].get(k)))
    p = Place(PROGRAM)
    code, out, _ = p.run(cart, "--headless", "1", "--patch-check")
    check(code == 1 and "no recompiled code" in out, f"patch check: {code} {out!r}")
    p.close()


def case_bench():
    """--bench times the pictures of every frame at the internal scale and,
    with --shot, writes the last finished HD picture instead of the native
    frame."""
    p = Place(PROGRAM)
    with open(p.path("settings.ini"), "w") as f:
        f.write("internal_scale=2\n")
    code, out, _ = p.run(CART, "--headless", "30", "--bench", "4", "--shot", "b.png")
    check(code == 0 and re.search(r"^bench 640x448: game [0-9.]+ ms a frame; a picture: layers together [0-9.]+ "
                                  r"\(scaling layers [0-9.]+, sprites [0-9.]+ \+ [0-9.]+, compositing [0-9.]+\), "
                                  r"finishing [0-9.]+$", out, re.M), f"bench: {code} {out!r}")
    check(struct.unpack(">II", p.read("b.png")[16:24]) == (640, 448), "the bench shot is not the HD picture")
    # Finished: the strong HDR grade is in it, as in --hd-shot's picture.
    shots = {}
    for hdr in ("0", "2"):
        code, _, err = p.run(CART, "--headless", "30", "--bench", "4", "--shot", "b.png", "--hd-shot", "h.png", "2",
                             "--hdr", hdr)
        shots[hdr] = p.read("b.png")
        check(code == 0 and shots[hdr] == p.read("h.png"), f"bench shot with --hdr {hdr} is not the finished one")
    check(shots["0"] != shots["2"], "the bench shot is the same with and without the HDR grade")
    p.close()


def case_exitcodes():
    """Every failure of a headless run shows in its exit status."""
    p = Place(PROGRAM)
    with open(p.path("blocker"), "w") as f:
        f.write("a file where the slot folder would be")
    cases = [
        ([], 0, None),
        (["--save-to", "2", "--shot", "ok.png", "--wav", "ok.wav", "--dump", "ok.bin"], 0, None),
        (["--load", "7"], 1, "could not load slot 7\n"),
        (["--load", "-1"], 1, "could not load slot -1\n"),
        (["--load", "10"], 1, "could not load slot 10\n"),
        (["--save-to", "-1"], 1, "could not save slot -1\n"),
        (["--save-to", "10"], 1, "could not save slot 10\n"),
        (["--states-base", p.path("blocker"), "--save-to", "3"], 1, "could not save slot 3\n"),
        (["--shot", "nodir/s.png"], 1, "could not save nodir/s.png\n"),
        (["--shot", "nodir/s.bmp"], 1, "could not save nodir/s.bmp\n"),
        (["--shots", "2", "nodir"], 1, "could not save nodir/00000.png\n"),
        (["--wav", "nodir/a.wav"], 1, "could not save nodir/a.wav\n"),
        (["--dump", "nodir/d.bin"], 1, "could not save nodir/d.bin\n"),
        (["--hash-log", "nodir/h.txt"], 1, "could not save nodir/h.txt\n"),
        # The replay applies no RAM codes: holding the frame counter's low
        # byte makes it differ.
        (["--poke", "FF0003:00", "--state-check", "1", "4"], 1, None),
    ]
    for opts, want, message in cases:
        code, out, err = p.run(CART, "--headless", "5", *opts)
        check(code == want and "ran 5 frames" in out, f"{opts}: exit code {code}, stderr {err!r}")
        if message:
            check(message in err, f"{opts}: stderr {err!r}")
        if "--state-check" in opts:
            check("REPLAY DIFFERS" in out, f"{opts}: {out!r}")
    left = sorted(os.listdir(p.path("states")))
    check(left == ["slot2.state", "slot2.thumb"], f"slot files {left}")
    p.close()


def in_full_disk(p, kib, script):
    """Runs a shell script with $D a folder on a tmpfs of that many KiB (a
    mount namespace of its own, so nothing needs cleaning up), from p's
    folder; False when the machine allows no such mount."""
    probe = subprocess.run(["unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=4k tmpfs /mnt"],
                           capture_output=True)
    if probe.returncode != 0:
        return False
    full = f'D=$(mktemp -d) && mount -t tmpfs -o size={kib}k tmpfs "$D" && {script}'
    subprocess.run(["unshare", "-rm", "sh", "-c", full], cwd=p.dir, timeout=300)
    return True


def case_outputs():
    """--wav, --dump and --hash-log replace their files whole: a killed run
    or a full disk leaves the old files as they were."""
    p = Place(PROGRAM)
    old = {"a.wav": b"old WAV", "h.txt": b"old log\n", "d.bin": b"old dump"}
    for name, data in old.items():
        with open(p.path(name), "wb") as f:
            f.write(data)
    # Killed in the middle of a long run.
    proc = subprocess.Popen([p.exe, CART, "--headless", "1000000", "--wav", "a.wav", "--hash-log", "h.txt",
                             "--dump", "d.bin"], cwd=p.dir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.5)  # well under way
    proc.kill()
    proc.wait()
    for name, data in old.items():
        check(p.read(name) == data, f"killed run: {name} is {len(p.read(name))} bytes")

    # A full disk: a 128 KiB tmpfs holds none of the three.
    os.mkdir(p.path("old"))
    for name, data in old.items():
        with open(p.path("old/" + name), "wb") as f:
            f.write(data)
    script = ('cp old/* "$D"/ && '
              f'"{p.exe}" "{CART}" --headless 600 --wav "$D/a.wav" --hash-log "$D/h.txt" --dump "$D/d.bin" '
              '>out.txt 2>err.txt; echo $? >rc.txt; mkdir -p after && cp "$D"/* after/; ls -A "$D" >left.txt')
    if in_full_disk(p, 128, script) and check(os.path.exists(p.path("rc.txt")), "full disk: no run"):
        code = int(p.read("rc.txt"))
        err = p.read("err.txt").decode()
        check(code == 1, f"full disk: exit code {code}")
        for name, data in old.items():
            check(re.search(rf"^could not save \S+/{re.escape(name)}$", err, re.M),
                  f"full disk: no message for {name} in {err!r}")
            check(p.read("after/" + name) == data, f"full disk: {name} changed")
        check(sorted(p.read("left.txt").decode().split()) == sorted(old), "full disk: temporary files left")
    else:
        print("no tmpfs mount here: the full disk is left to the unit tests")
    p.close()


def case_paths():
    """Paths longer than their buffers are refused with a message, never cut
    to name another file or folder."""
    p = Place(PROGRAM)
    # A ROM path of 1,033 characters whose first 1,023 name the cartridge.
    deep = p.dir
    while len(deep) < 1023 - 220:
        deep = os.path.join(deep, "r" * 200)
    deep = os.path.join(deep, "r" * (1023 - len(deep) - 1 - len("/game.bin")))
    os.makedirs(deep)
    cut = os.path.join(deep, "game.bin")
    check(len(cut) == 1023, f"cut path is {len(cut)} long")
    shutil.copy(CART, cut)
    rom = cut + "0123456789"
    code, out, err = p.run(rom, "--headless", "5")
    check(code == 1 and err == "Could not load the game's ROM:\nthe path is longer than 1023 bytes\n\nPath: "
          + rom + "\n", f"long ROM path: {code} {err[:120]!r}")
    check("ran 5 frames" not in out, "long ROM path: the cut path ran")

    # A program folder 1,129 characters deep.
    folder = p.dir
    while len(folder) < 1129 - 210:
        folder = os.path.join(folder, "p" * 200)
    folder = os.path.join(folder, "p" * (1129 - len(folder) - 1))
    os.makedirs(folder)
    exe = os.path.join(folder, "sandveil-test")
    shutil.copy2(PROGRAM, exe)
    before = sorted(os.path.relpath(os.path.join(d, n), p.dir) for d, _, ns in os.walk(p.dir) for n in ns)
    r = subprocess.run([exe, CART, "--headless", "5", "--save-to", "1"], cwd=p.dir, capture_output=True,
                       text=True, timeout=300)
    after = sorted(os.path.relpath(os.path.join(d, n), p.dir) for d, _, ns in os.walk(p.dir) for n in ns)
    check(r.returncode == 1 and r.stderr.startswith("The program's folder path is longer than 1023 bytes: "),
          f"deep program folder: {r.returncode} {r.stderr[:100]!r}")
    check(after == before, f"deep program folder wrote {sorted(set(after) - set(before))}")

    # A slot folder too long for the slot paths.
    code, _, err = p.run(CART, "--headless", "5", "--states-base", p.dir + "/" + "s" * 1100, "--save-to", "1")
    check(code == 1 and "--states-base: the folder's path is too long" in err and "could not save slot 1" in err,
          f"long --states-base: {code} {err[:200]!r}")
    check(not os.path.exists(p.path("states")) or os.listdir(p.path("states")) == [],
          "long --states-base wrote into the default slot folder")
def case_finish():
    """--hd-shot finishes the composed picture: the merged pass with the AVX2
    loops and the separate scalar passes write the same file, and the
    effects change the plain picture."""
    p = Place(PROGRAM)
    effects = ["--lighting", "2", "--hdr", "2", "--sharpen", "3"]
    runs = {
        "plain": [],
        "merged": effects + ["--merged", "1", "--avx2", "1"],
        "separate": effects + ["--merged", "0", "--avx2", "0"],
    }
    for name, opts in runs.items():
        code, out, err = p.run(CART, "--headless", "60", "--hd-shot", name + ".png", "4", *opts)
        check(code == 0 and re.search(r"^hd frame 1280x896 in [0-9.]+ ms$", out, re.M), f"{name}: {code} {out!r}")
    check(p.read("merged.png") == p.read("separate.png"), "merged and separate passes differ")
    check(p.read("merged.png") != p.read("plain.png"), "the effects changed nothing")
    p.close()
def case_launcher():
    """--launcher-shot on every tab with no ROM, a file that is not the game
    and the cartridge: the same bytes from two places, the art beside the
    cartridge's pictures, the cache written once and read on the next run."""
    tabs = ["0", "1", "2", "3", "4", "5", "-1"]
    keep = os.environ.get("SV_LAUNCHER_SHOTS")
    pictures = {}
    for run in range(2):
        p = Place(PROGRAM)
        with open(p.path("junk.bin"), "wb") as f:
            f.write(bytes(range(256)) * 64)
        for rom, args in (("none", []), ("junk", [p.path("junk.bin")]), ("cart", [CART])):
            for tab in tabs:
                name = f"{rom}-{tab}.png"
                code, out, err = p.run(*args, "--launcher-shot", name, "640", tab, "1.5")
                check(code == 0 and re.fullmatch(r"launcher frame: \d+\.\d ms at 640x360\n", out),
                      f"shot {name}: {code} {out!r} {err!r}")
                data = p.read(name)
                check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{name} is a PNG")
                if run == 0:
                    pictures[name] = data
                else:
                    check(pictures[name] == data, f"{name} differs between two runs")
                if keep and run == 0:
                    shutil.copy(p.path(name), os.path.join(keep, name))
                art = [n for n in os.listdir(p.dir) if n.startswith(name + ".")]
                check(sorted(art) == ([name + ".armlet.png", name + ".logo.png"] if rom == "cart" else []),
                      f"art beside {name}: {art}")
            if rom == "cart":
                check(os.path.exists(p.path("launcher_art.cache")), "no art cache after the cartridge")
        check(pictures["none-5.png"] == pictures["none--1.png"], "tab -1 is not the SPEED tab")
        check(pictures["none-2.png"] != pictures["junk-2.png"], "no ROM and a wrong file draw alike")
        check(pictures["junk-2.png"] != pictures["cart-2.png"], "a wrong file and the cartridge draw alike")
        p.close()


def case_gpu():
    """--gpu-shot on SDL's offscreen driver: the GPU effects finish the
    composed picture like the CPU pass within the float-against-fixed-point
    tolerance, particles drawn into both; without a GL renderer nothing is
    written."""
    p = Place(PROGRAM)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    looks = [["--lighting", "2"], ["--hdr", "2"], ["--sharpen", "3"], ["--lighting", "2", "--hdr", "2"],
             ["--hdr", "2", "--sharpen", "3"], ["--lighting", "1", "--hdr", "1", "--sharpen", "1"]]
    for look in looks:
        r = subprocess.run([p.exe, CART, "--headless", "120", "--gpu-shot", "g.png", "c.png",
                            "--hd-shot", "h.png", "3", *look], cwd=p.dir, capture_output=True, text=True,
                           timeout=300, env=env)
        if "no OpenGL renderer" in r.stderr:
            print("skipped: no OpenGL renderer on the offscreen driver")
            break
        check(re.search(r"^GPU effects: [0-9.]+ ms a picture at 960x672 with reading it back", r.stdout, re.M),
              f"{look}: {r.stdout!r} {r.stderr!r}")
        (w, h, g), (_, _, c) = png_bytes(p.read("g.png")), png_bytes(p.read("c.png"))
        diffs = [abs(x - y) for x, y in zip(g, c)]
        near = sum(d <= 2 for d in diffs) / len(diffs)
        check((w, h) == (960, 672) and near >= 0.99 and max(diffs) <= 8,
              f"{look}: {near:.4f} within 2, largest {max(diffs)}")
    else:
        # In play with particles: both pictures get them, in the same places.
        shots = {}
        for fx in ("0", "1"):
            r = subprocess.run([p.exe, CART, "--headless", "150", "--poke", "173D:01", "--footsteps", fx,
                                "--elements", fx, "--fx-stress", "--lighting", "2", "--gpu-shot", "g.png", "c.png",
                                "--hd-shot", "h.png", "3"], cwd=p.dir, capture_output=True, text=True,
                               timeout=300, env=env)
            shots[fx] = [png_bytes(p.read(n))[2] for n in ("g.png", "c.png")]
        (g0, c0), (g1, c1) = shots["0"], shots["1"]

        def moved(a, b, i):
            return max(abs(a[k] - b[k]) for k in range(3 * i, 3 * i + 3)) > 16
        drawn = [i for i in range(len(c0) // 3) if moved(c0, c1, i)]
        on_gpu = sum(moved(g0, g1, i) for i in drawn)
        check(len(drawn) > 1000 and on_gpu >= 0.9 * len(drawn),
              f"particles: {len(drawn)} pixels in the CPU picture, {on_gpu} of them in the GPU one")
    os.remove(p.path("g.png"))
    r = subprocess.run([p.exe, CART, "--headless", "10", "--gpu-shot", "g.png", "c.png"], cwd=p.dir,
                       capture_output=True, text=True, timeout=300, env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    check("no OpenGL renderer for --gpu-shot" in r.stderr and not os.path.exists(p.path("g.png")),
          f"without GL: {r.stderr!r}")


def case_outfit():
    """The hero as the VDP captured him on the cartridge, six times as large,
    and the preview frame written beside the program only when asked."""
    p = Place(PROGRAM)
    code, out, err = p.run(CART, "--headless", "200", "--outfit-check", "hero.png")
    check(code == 0 and err == "", f"outfit check: {code} {err!r}")
    lines = out.splitlines()
    check("player: 16x24 pixels" in lines, f"hero size in {out!r}")
    check(any(l.startswith("  index 36 (palette 2 colour  4):") for l in lines), f"hero colours in {out!r}")
    png = p.read("hero.png")
    check(png[16:24] == (96).to_bytes(4, "big") + (144).to_bytes(4, "big"), "hero picture not 96x144")
    check(not os.path.exists(p.path("preview_frame.cache")), "preview frame written unasked")
    code, out, err = p.run(CART, "--headless", "200", "--save-preview")
    data = p.read("preview_frame.cache")
    check(code == 0 and len(data) == 3425412 and data[:4] == b"PRE2" and
          int.from_bytes(data[4:8], "little") == 3425384, "preview frame file")
    p.close()


def case_menu():
    """--menu-shot over every tab with the strip and each row focused, and
    --controls-shot: canvas-sized pictures, byte-identical over two runs,
    different wherever the focus differs."""
    from concurrent.futures import ThreadPoolExecutor
    rows = [9, 10, 9, 6, 9, 6]
    shots = [(f"m{t}_{r}.png", ["--menu-tab", str(t), str(r)]) for t in range(6) for r in range(-1, rows[t])]
    shots += [("controls.png", ["--controls-shot", "--menu-tab", "4", "3"]), ("plain.png", [])]
    workers = 6
    places = [[Place(PROGRAM) for _ in range(workers)] for _ in range(2)]

    def work(job):
        run, k = job
        p, got = places[run][k], {}
        for name, extra in shots[k::workers]:
            code, _, err = p.run(CART, "--headless", "30", "--menu-shot", name, "640", "360", *extra)
            check(code == 0 and err == "", f"{name}: {code} {err!r}")
            got[name] = p.read(name) if os.path.exists(p.path(name)) else b""
        return got

    with ThreadPoolExecutor(workers) as pool:
        parts = list(pool.map(work, [(run, k) for run in range(2) for k in range(workers)]))
    a = {n: b for part in parts[:workers] for n, b in part.items()}
    b = {n: b for part in parts[workers:] for n, b in part.items()}
    check(len(a) == len(shots), f"{len(a)} of {len(shots)} pictures")
    check(all(png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (640, 360)
              for png in a.values()), "640 x 360 PNGs")
    check(a == b, "two runs differ: " + ", ".join(n for n in a if a[n] != b.get(n)))
    check(len(set(a.values())) == len(a), "two focuses give the same picture")
    for run in places:
        for p in run:
            p.close()


def case_unsaved():
    """Every picture, sound or dump output that cannot be written, into a
    missing folder or a read-only one, prints "could not save" with its path
    and makes the run exit 1; the outputs that could be written stay."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    # Options with D for the folder, frames, the files that fail, and a
    # line in stderr that means the tool has no renderer here (skipped).
    shots = [f"D/{f:05d}.png" for f in range(0, 20, 5)]
    smooth = [f"D/{i:02d}.png" for i in range(16)]
    tools = [
        (["--shot", "D/s.png"], 20, ["D/s.png"], None),
        (["--shot", "D/s.bmp"], 20, ["D/s.bmp"], None),
        (["--shots", "5", "D"], 20, shots, None),
        (["--wav", "D/a.wav"], 20, ["D/a.wav"], None),
        (["--dump", "D/d.bin"], 20, ["D/d.bin"], None),
        (["--hash-log", "D/h.txt"], 20, ["D/h.txt"], None),
        (["--hd-shot", "D/h.png", "2"], 20, ["D/h.png"], None),
        (["--filter-shot", "D/f.png", "640", "480", "1"], 20, ["D/f.png"], "no GPU renderer"),
        (["--gpu-shot", "D/g.png", "D/c.png"], 20, ["D/g.png", "D/c.png"], "no OpenGL renderer"),
        (["--menu-shot", "D/m.png", "640", "360"], 20, ["D/m.png"], None),
        (["--controls-shot", "--menu-shot", "D/m.png", "640", "360"], 20, ["D/m.png"], None),
        (["--outfit-shot", "--menu-shot", "D/m.png", "640", "360"], 20, ["D/m.png"], None),
        (["--outfit-check", "D/o.png"], 20, ["D/o.png"], None),
        (["--smooth-check", "D", "2"], 20, smooth, None),
        (["--sprite-check", "10", "D", "2"], 320, ["D/layers.png", "D/sprites.png"], None),
        (["--bench", "4", "--shot", "D/b.png"], 20, ["D/b.png"], None),
        # A written output stays beside one that fails.
        (["--shot", "ok.png", "--wav", "D/a.wav"], 20, ["D/a.wav"], None),
    ]
    p = Place(PROGRAM)
    os.mkdir(p.path("ro"))
    os.chmod(p.path("ro"), 0o555)
    folders = ["missing"] + (["ro"] if os.geteuid() != 0 else [])
    if os.geteuid() == 0:
        print("running as root: the read-only folders are left out")

    def run(*args):
        r = subprocess.run([p.exe, *args], cwd=p.dir, capture_output=True, text=True, timeout=300, env=env)
        return r.returncode, r.stdout, r.stderr

    def want(what, code, err, files):
        lines = err.splitlines()
        check(code == 1, f"{what}: exit code {code}, stderr {err!r}")
        for f in files:
            check(any(l == "could not save " + f or l.startswith("could not save " + f + ": ") for l in lines),
                  f"{what}: no line for {f} in {err!r}")

    for folder in folders:
        for opts, frames, files, absent in tools:
            opts = [o.replace("D/", folder + "/").replace("D", folder) if "D" in o else o for o in opts]
            files = [f.replace("D/", folder + "/") for f in files]
            code, out, err = run(CART, "--headless", str(frames), *opts)
            if absent and absent in err:
                print(f"skipped {opts[0]}: {absent} here")
                continue
            want(f"{opts} into {folder}", code, err, files)
            check(f"ran {frames} frames" in out, f"{opts} into {folder}: the run did not finish")
        code, _, err = run("--launcher-shot", folder + "/l.png", "640", "0", "0")
        want(f"--launcher-shot into {folder}", code, err, [folder + "/l.png"])
    check(not os.path.exists(p.path("missing")), "a missing folder was made")
    check(os.path.exists(p.path("ok.png")), "the shot beside the failed WAV is gone")
    check(os.listdir(p.path("ro")) == [], f"read-only folder holds {os.listdir(p.path('ro'))}")

    # The base folder's outputs: a folder where the preview file goes and a
    # file where the texture_packs folder goes; then the base folder read-only.
    os.mkdir(p.path("preview_frame.cache"))
    with open(p.path("texture_packs"), "w") as f:
        f.write("not a folder")
    base = [(["--save-preview"], "preview_frame.cache"), (["--dump-tiles", "1"], "texture_packs/dump/")]
    for opts, name in base:
        code, _, err = run(CART, "--headless", "20", *opts)
        m = re.search(r"^could not save (\S+)$", err, re.M)
        check(code == 1 and m and m.group(1).startswith(p.path(name)), f"{opts}: {code} {err!r}")
    os.rmdir(p.path("preview_frame.cache"))
    os.remove(p.path("texture_packs"))
    if os.geteuid() != 0:
        os.chmod(p.dir, 0o555)
        try:
            for opts, name in base:
                code, _, err = run(CART, "--headless", "20", *opts)
                m = re.search(r"^could not save (\S+)$", err, re.M)
                check(code == 1 and m and m.group(1).startswith(p.path(name)), f"{opts}, read-only: {code} {err!r}")
        finally:
            os.chmod(p.dir, 0o755)
    os.chmod(p.path("ro"), 0o755)
    p.close()


def case_nodisplay():
    """A window run with no display and no video driver asked for: one line
    that says so and exit 1 at once, with nothing written."""
    p = Place(PROGRAM)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    # No Wayland socket in the runtime folder either.
    env["XDG_RUNTIME_DIR"] = p.path("runtime")
    os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
    for args in ([], [CART], [CART, "--no-launcher"], [CART, "--window-test", "2", "w.png"]):
        start = time.monotonic()
        r = subprocess.run([p.exe, *args], cwd=p.dir, env=env, capture_output=True, text=True, timeout=30)
        took = time.monotonic() - start
        lines = [l for l in r.stderr.splitlines() if l.startswith("no display: ")]
        check(r.returncode == 1 and len(lines) == 1 and lines[0].endswith("; use --headless for runs without a window"),
              f"{args}: exit {r.returncode}, stderr {r.stderr!r}")
        check(took < 1.0, f"{args}: took {took:.2f} s")
    left = sorted(n for n in os.listdir(p.dir) if n not in ("sandveil-test", "runtime"))
    check(left == [], f"files written: {left}")
    p.close()


def folder_record(top):
    """Every entry under top with what it is: a file's bytes, a link's
    target, a node's kind and device numbers. coverage.bin, which every run
    merges into, is left out."""
    out = {}
    for d, dirs, files in os.walk(top):
        for n in dirs + files:
            path = os.path.join(d, n)
            if path == os.path.join(top, "coverage.bin"):
                continue
            st = os.lstat(path)
            key = os.path.relpath(path, top)
            if stat.S_ISLNK(st.st_mode):
                out[key] = ("link", os.readlink(path))
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    out[key] = ("file", f.read())
            else:
                out[key] = (stat.S_IFMT(st.st_mode), st.st_rdev)
    return out


def case_hostile():
    """Hostile paths end at once with their message and exit code, and leave
    every other file in the folder as it was: outputs linked to a FIFO or a
    device node, seconds that never end, a pack name or a check folder that
    does not fit."""
    p = Place(PROGRAM)

    def run(*args, timeout=120):
        try:
            r = subprocess.run([p.exe, *args], cwd=p.dir, capture_output=True, text=True, timeout=timeout,
                               stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return None, "", "timed out"
        return r.returncode, r.stdout, r.stderr

    with open(p.path("other.ini"), "w") as f:
        f.write("mine\n")
    os.mkfifo(p.path("fifo"))
    nodes = ["fifo"]
    try:
        os.mknod(p.path("device"), 0o666 | stat.S_IFCHR, os.makedev(1, 5))  # in our own folder only
        nodes.append("device")
    except OSError:
        print("no device node here: left out")
    for node in nodes:
        for opts, name in ((["--wav", "a.wav"], "a.wav"), (["--shot", "s.png"], "s.png")):
            for f in ("a.wav", "s.png"):
                if os.path.lexists(p.path(f)):
                    os.remove(p.path(f))
            os.symlink(node, p.path(name))
            before = folder_record(p.dir)
            code, out, err = run(CART, "--headless", "20", *opts)
            check(code == 1 and f"could not save {name}: not a regular file\n" in err,
                  f"{name} linked to a {node}: {code} {err!r}")
            check(folder_record(p.dir) == before, f"{name} linked to a {node}: the folder changed")
            os.remove(p.path(name))

    before = folder_record(p.dir)
    for seconds in ("inf", "1e308", "1e999", "-inf"):
        for opts in (["--launcher-shot", "l.png", "640", "0", seconds], ["--window-test", seconds, "w.png"]):
            code, out, err = run(CART, *opts, timeout=60)
            want = f"{opts[0]}: the seconds must be a finite number up to 1.5e+17: {seconds}\n"
            check(code == 1 and err == want, f"{opts}: {code} {err!r}")
    check(folder_record(p.dir) == before, "endless seconds: the folder changed")

    # A 64-byte pack name whose first 63 bytes name a pack: no pack at all.
    short = "p" * 63
    os.makedirs(p.path("texture_packs", short))
    code, out, err = run(CART, "--headless", "5", "--texture-pack", short + "q")
    check(code == 0 and "--texture-pack: the name is longer than 63 bytes: no texture pack\n" in err and
          "texture pack " + short not in err, f"64-byte pack name: {code} {err!r}")

    # Check folders of 1,097 bytes: DIR/NAME does not fit, nothing is written.
    deep = p.dir
    while len(deep) < 1097 - 210:
        deep = os.path.join(deep, "c" * 200)
    deep = os.path.join(deep, "c" * (1097 - len(deep) - 1))
    os.makedirs(deep)
    check(len(deep) == 1097, f"check folder is {len(deep)} long")
    before = folder_record(p.dir)
    for opts, names in ((["--sprite-check", "10", deep, "2"], ["layers.png", "sprites.png"]),
                        (["--smooth-check", deep, "2"], ["00.png"])):
        code, out, err = run(CART, "--headless", "320" if opts[0] == "--sprite-check" else "20", *opts)
        for name in names:
            check(f"could not save {deep}/{name}: the path is longer than 1099 bytes\n" in err,
                  f"{opts[0]}: no line for {name} in {err[:300]!r}")
        check(code == 1, f"{opts[0]} into a 1,097-byte folder: exit code {code}")
        check(folder_record(p.dir) == before, f"{opts[0]}: the folder changed")
    p.close()


globals()["case_" + CASE]()
sys.exit(1 if failures else 0)
