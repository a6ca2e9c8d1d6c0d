#!/usr/bin/env python3
"""Builds the test cartridge images and the fixture version table.

Assembles the Z80 stub and the 68000 program, pads the image to 3 MB and
writes one image per version id, each with its own variant byte so each has
its own SHA-1. The fixture table takes its routine addresses from the
program's symbols. One more image, sandveil-test-bare.bin, stands for a
release as the product knows it: its record (id "us") holds 0 in every
address slot and no header name. Extra images (id=path) are appended to the
table like the product's records: the sound driver's slots only, the
header name from the image.

usage: build_cart.py SOURCE_DIR OUT_DIR [id=path ...]
"""
import hashlib
import os
import subprocess
import sys

ROM_SIZE = 3145728
VERSIONS = [  # id, language, region
    ("us", "English", 0),
    ("eu", "English (Europe)", 1),
    ("fr", "Français", 1),
    ("de", "Deutsch", 1),
    ("es", "Español", 1),
    ("jp", "日本語", 2),
]
# Symbol of each address slot, in slot order.
SLOTS = (["sprites_done", "frame_done"] + [f"idle_{i}" for i in range(8)] +
         ["frame_code_start", "unused_11"] + [f"stream_{i}" for i in range(5)] +
         [f"owner_{i}" for i in range(10)] +
         ["sound_frame", "sound_command", "sound_title_note"] +
         [f"cull_{i}" for i in range(10)] + [f"camera_{i}" for i in range(3)] +
         ["hero_damage"] + [f"enemy_damage_{i}" for i in range(4)] +
         [f"speed_{i}" for i in range(4)] + ["drop_item", "placed_item"])
assert len(SLOTS) == 54
SOUND_DRIVER = {27: 0x060000, 28: 0x060004, 29: 0x06042A}
HEADER_NAME = "SANDVEIL TEST CARTRIDGE"


def run(*args):
    subprocess.run(args, check=True)


def c_text(s):
    return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else
                         "".join(f"\\x{b:02x}\"\"" for b in c.encode()) for c in s) + '"'


def record(name, vid, language, region, sha1, addresses, header=HEADER_NAME):
    words = ", ".join(f"0x{a:06X}" for a in addresses)
    return (f"const game_version {name} = {{{c_text(vid)}, {c_text('Sandveil test cartridge')}, "
            f"{c_text(language)}, {c_text(sha1)}, {c_text(header)}, {region}, no_tables,\n"
            f"    {{{words}}}}};\n")


def main():
    src, out = sys.argv[1], sys.argv[2]
    extras = sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    run("z80asm", "-o", os.path.join(out, "z80.bin"), os.path.join(src, "z80.asm"))
    obj, elf = os.path.join(out, "cart.o"), os.path.join(out, "cart.elf")
    run("m68k-linux-gnu-as", "-m68000", "-I", out, "-o", obj, os.path.join(src, "cart.s"))
    patches = os.path.join(out, "patches.o")
    run("m68k-linux-gnu-as", "-m68000", "-o", patches, os.path.join(src, "patches.s"))
    objects = os.path.join(out, "objects.o")
    run("m68k-linux-gnu-as", "-m68000", "-o", objects, os.path.join(src, "objects.s"))
    sound = os.path.join(out, "sound.o")
    run("m68k-linux-gnu-as", "-m68000", "-o", sound, os.path.join(src, "sound.s"))
    art = os.path.join(out, "art.o")
    run("m68k-linux-gnu-as", "-m68000", "-o", art, os.path.join(src, "art.s"))
    water = os.path.join(out, "water.o")
    run("m68k-linux-gnu-as", "-m68000", "-o", water, os.path.join(src, "water.s"))
    run("m68k-linux-gnu-ld", "-T", os.path.join(src, "cart.ld"), "-Map",
        os.path.join(out, "cart.map"), "-o", elf, obj, patches, objects, sound, art, water)
    raw = os.path.join(out, "cart.raw")
    run("m68k-linux-gnu-objcopy", "-O", "binary", elf, raw)

    symbols = {}
    nm = subprocess.run(["m68k-linux-gnu-nm", elf], check=True, capture_output=True, text=True)
    for line in nm.stdout.splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols[parts[2]] = int(parts[0], 16)
    missing = [s for s in SLOTS + ["cart_variant"] if s not in symbols]
    if missing:
        sys.exit("cartridge lacks symbols: " + " ".join(missing))
    addresses = [symbols[s] for s in SLOTS]
    for slot, a in SOUND_DRIVER.items():
        if addresses[slot] != a:
            sys.exit(f"{SLOTS[slot]} at 0x{addresses[slot]:06X}, must be 0x{a:06X}")

    image = bytearray(open(raw, "rb").read())
    # The song detection steps over the command entry's first instruction,
    # which must be a plain BRA.W to the third address.
    entry = SOUND_DRIVER[28]
    bra = int.from_bytes(image[entry:entry + 4], "big")
    if bra != (0x6000 << 16 | (SOUND_DRIVER[29] - entry - 2)):
        sys.exit(f"the command entry does not begin with BRA.W to 0x{SOUND_DRIVER[29]:06X}")
    if len(image) > ROM_SIZE:
        sys.exit("cartridge is larger than 3 MB")
    image += b"\xff" * (ROM_SIZE - len(image))

    def write_image(index, name):
        image[symbols["cart_variant"]] = index
        path = os.path.join(out, f"sandveil-test-{name}.bin")
        with open(path + ".tmp", "wb") as f:
            f.write(image)
        os.replace(path + ".tmp", path)
        return hashlib.sha1(image).hexdigest()

    records, names = [], []
    for index, (vid, language, region) in enumerate(VERSIONS):
        sha1 = write_image(index, vid)
        names.append(f"v_{vid}")
        records.append(record(names[-1], vid, language, region, sha1, addresses))
    sha1 = write_image(len(VERSIONS), "bare")
    names.append("v_bare")
    records.append(record(names[-1], "us", "English", 0, sha1, [0] * 54, ""))

    languages = {v[0]: (v[1], v[2]) for v in VERSIONS}
    for n, entry in enumerate(extras):
        vid, _, path = entry.partition("=")
        if vid not in languages or not os.path.isfile(path):
            sys.exit(f"SANDVEIL_TEST_ROMS entry {entry!r}: want id=path of a 3 MB image")
        data = open(path, "rb").read()
        if len(data) != ROM_SIZE:
            sys.exit(f"SANDVEIL_TEST_ROMS entry {entry!r}: not 3,145,728 bytes")
        extra = [0] * 54
        for slot, a in SOUND_DRIVER.items():
            extra[slot] = a
        names.append(f"v_extra_{n}")
        records.append(record(names[-1], vid, *languages[vid], hashlib.sha1(data).hexdigest(), extra, ""))

    table = ("/* Generated by tests/cart/build_cart.py from the test cartridges: the\n"
             "** fixture version table that test programs link. Do not edit. */\n"
             '#include "rom.h"\n\nnamespace {\n\n'
             "const native_entry *const no_tables[] = {nullptr};\n\n" + "".join(records) +
             "\n} // namespace\n\n"
             f"const game_version *const game_versions[] = {{{', '.join('&' + n for n in names)}}};\n"
             f"const int game_version_count = {len(names)};\n")
    target = os.path.join(out, "fixture_versions.cpp")
    if not os.path.exists(target) or open(target).read() != table:
        with open(target, "w") as f:
            f.write(table)


if __name__ == "__main__":
    main()
