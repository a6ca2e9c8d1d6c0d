#!/usr/bin/env python3
"""End-to-end checks of the texture packs and the particles through the
whole program, each run in a fresh folder holding a copy of it.

usage: fx_e2e.py PROGRAM CART_DIR CASE [OUT_DIR]
"""
import os
import shutil
import sys

from e2e_common import Place, check, failures

PROGRAM, CART_DIR, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
OUT_DIR = sys.argv[4] if len(sys.argv) > 4 else None
CART = os.path.join(CART_DIR, "sandveil-test-us.bin")


def case_texpack():
    """Dump the cartridge's tiles, load them back as a pack: the HD shot is
    the same picture; a name that is not a listed pack loads nothing."""
    p = Place(PROGRAM, "sv-fx-e2e-")
    code, _, err = p.run(CART, "--headless", "30", "--dump-tiles", "1")
    check(code == 0, f"dump run: exit code {code}, {err!r}")
    dump = p.path("texture_packs", "dump")
    tiles = sorted(os.listdir(dump)) if os.path.isdir(dump) else []
    check(len(tiles) > 8 and all(len(t) == 20 and t.endswith(".png") for t in tiles), f"dumped {tiles}")
    shutil.copytree(dump, p.path("texture_packs", "rt"))
    shots = {}
    for name, opts in [("plain", []), ("pack", ["--texture-pack", "rt"])]:
        code, _, err = p.run(CART, "--headless", "30", "--scaler", "2", *opts, "--hd-shot", name + ".png", "3")
        check(code == 0, f"{name}: exit code {code}, {err!r}")
        shots[name] = p.read(name + ".png")
        if opts:
            check(f"texture pack rt: {len(tiles)} images" in err, f"pack message: {err!r}")
    check(shots["plain"] == shots["pack"], "the pack's own tiles change the HD picture")
    for name in ["../texture_packs/rt", "dump", p.path("texture_packs", "rt")]:
        code, _, err = p.run(CART, "--headless", "2", "--texture-pack", name)
        check(code == 0 and f"texture pack {name}: 0 images" in err, f"{name}: {code}, {err!r}")
    p.close()


def case_scene():
    """The cartridge in play (its in-play byte poked each frame): footsteps
    and spirit effects are drawn into the finished HD shot at scale 4, and
    --fx-stress fills the screen with particles."""
    p = Place(PROGRAM, "sv-fx-e2e-")
    base = [CART, "--headless", "150", "--poke", "173D:01"]
    shots = {}
    for name, opts in [("plain", ["--footsteps", "0", "--elements", "0"]),
                       ("effects", ["--footsteps", "1", "--elements", "1"]),
                       ("stress", ["--footsteps", "1", "--elements", "1", "--fx-stress"])]:
        code, _, err = p.run(*base, *opts, "--hd-shot", name + ".png", "4")
        check(code == 0, f"{name}: exit code {code}, {err!r}")
        shots[name] = p.read(name + ".png")
        if OUT_DIR:
            shutil.copy(p.path(name + ".png"), os.path.join(OUT_DIR, f"fx_{name}_4x.png"))
    check(shots["effects"] != shots["plain"], "footsteps and spirit effects draw nothing")
    check(shots["stress"] != shots["effects"], "--fx-stress draws nothing more")
    # Out of play nothing is drawn.
    code, _, _ = p.run(CART, "--headless", "150", "--footsteps", "1", "--elements", "1", "--hd-shot", "out.png", "4")
    code2, _, _ = p.run(CART, "--headless", "150", "--footsteps", "0", "--elements", "0", "--hd-shot", "out0.png", "4")
    check(code == 0 and code2 == 0 and p.read("out.png") == p.read("out0.png"), "particles drawn out of play")
    p.close()


globals()["case_" + CASE]()
sys.exit(1 if failures else 0)
