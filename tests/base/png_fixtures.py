"""Independent PNG and deflate fixtures for the PNG and inflate tests.

  png_fixtures.py make OUTDIR   writes deflate streams (several levels and
                                strategies) with their inputs, and PNGs of
                                every colour type and filter with the pixels
                                they must decode to (little-endian 0xAARRGGBB)
  png_fixtures.py check FILE PIXELS
                                decodes FILE as a strict PNG reader would
                                (CRCs and Adler-32 checked) and compares it
                                with the pixels; exit 0 when equal
"""
import os
import random
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_rows(rows, bpp, filters):
    out = bytearray()
    prev = bytes(len(rows[0]))
    for y, row in enumerate(rows):
        f = filters[y % len(filters)]
        out.append(f)
        for i, v in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pred = [0, a, b, (a + b) // 2, paeth(a, b, c)][f]
            out.append((v - pred) & 0xFF)
        prev = row
    return bytes(out)


def image(ctype, w, h, rnd):
    """Raw rows and the ARGB pixels they stand for."""
    bpp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    palette = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(6)]
    alphas = [rnd.randrange(256) for _ in range(4)]  # shorter than the palette
    rows, pixels = [], []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            vals = [rnd.randrange(256) if rnd.random() < 0.5 else (x * 37 + y * 11) & 0xFF
                    for _ in range(bpp)]
            if ctype == 3:
                vals = [rnd.randrange(7)]  # index 6 lies past the palette
            row += bytes(vals)
            if ctype == 0:
                g = vals[0]
                pixels.append(0xFF000000 | g * 0x010101)
            elif ctype == 2:
                pixels.append(0xFF000000 | vals[0] << 16 | vals[1] << 8 | vals[2])
            elif ctype == 3:
                i = vals[0]
                if i < len(palette):
                    r, g, b = palette[i]
                    a = alphas[i] if i < len(alphas) else 0xFF
                    pixels.append(a << 24 | r << 16 | g << 8 | b)
                else:
                    pixels.append(0xFF000000)
            elif ctype == 4:
                pixels.append(vals[1] << 24 | vals[0] * 0x010101)
            else:
                pixels.append(vals[3] << 24 | vals[0] << 16 | vals[1] << 8 | vals[2])
        rows.append(bytes(row))
    extra = b""
    if ctype == 3:
        extra = chunk(b"PLTE", b"".join(bytes(p) for p in palette)) + chunk(b"tRNS", bytes(alphas))
    return rows, pixels, bpp, extra


def make(outdir):
    os.makedirs(outdir, exist_ok=True)
    rnd = random.Random(1951)
    inputs = {
        "text": b" ".join(rnd.choice([b"sand", b"veil", b"dune", b"wind", b"glass"]) for _ in range(4000)),
        "noise": bytes(rnd.randrange(256) for _ in range(20000)),
        "runs": b"".join(bytes([rnd.randrange(4)]) * rnd.randrange(1, 300) for _ in range(400)),
        "empty": b"",
    }
    strategies = {"default": zlib.Z_DEFAULT_STRATEGY, "filtered": zlib.Z_FILTERED,
                  "huffman": zlib.Z_HUFFMAN_ONLY, "rle": zlib.Z_RLE, "fixed": zlib.Z_FIXED}
    for name, data in inputs.items():
        with open(os.path.join(outdir, "in_%s.bin" % name), "wb") as f:
            f.write(data)
        for level in (0, 1, 6, 9):
            for sname, strat in strategies.items():
                c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strat)
                z = c.compress(data) + c.flush()
                with open(os.path.join(outdir, "deflate_%s_%d_%s.raw" % (name, level, sname)), "wb") as f:
                    f.write(z)
    for ctype in (0, 2, 3, 4, 6):
        for fname, filters in (("0", [0]), ("1", [1]), ("2", [2]), ("3", [3]), ("4", [4]),
                               ("mixed", [0, 1, 2, 3, 4])):
            w, h = 7, 6
            rows, pixels, bpp, extra = image(ctype, w, h, rnd)
            raw = filter_rows(rows, bpp, filters)
            png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0))
            png += extra
            z = zlib.compress(raw, 9)
            # Split the stream over two IDAT chunks, as encoders may.
            png += chunk(b"IDAT", z[: len(z) // 2]) + chunk(b"IDAT", z[len(z) // 2:]) + chunk(b"IEND", b"")
            base = os.path.join(outdir, "png_%d_%s" % (ctype, fname))
            with open(base + ".png", "wb") as f:
                f.write(png)
            with open(base + ".argb", "wb") as f:
                f.write(struct.pack("<II", w, h) + struct.pack("<%dI" % len(pixels), *pixels))


def check(path, pixpath):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "bad signature"
    off, idat, hdr = 8, b"", None
    while off < len(data):
        n, kind = struct.unpack(">I4s", data[off:off + 8])
        body = data[off + 4:off + 8 + n]
        (crc,) = struct.unpack(">I", data[off + 8 + n:off + 12 + n])
        if zlib.crc32(body) & 0xFFFFFFFF != crc:
            return "bad CRC in %s" % kind
        if kind == b"IHDR":
            hdr = struct.unpack(">IIBBBBB", body[4:])
        elif kind == b"IDAT":
            idat += body[4:]
        off += 12 + n
    w, h, depth, ctype = hdr[0], hdr[1], hdr[2], hdr[3]
    raw = zlib.decompress(idat)  # checks the Adler-32
    bpp = {2: 3, 6: 4}[ctype]
    want = open(pixpath, "rb").read()
    ww, wh = struct.unpack("<II", want[:8])
    if (ww, wh, depth) != (w, h, 8):
        return "size"
    pix = struct.unpack("<%dI" % (w * h), want[8:])
    stride = w * bpp + 1
    for y in range(h):
        if raw[y * stride] != 0:
            return "filter"
        for x in range(w):
            p = raw[y * stride + 1 + x * bpp:y * stride + 1 + (x + 1) * bpp]
            v = p[0] << 16 | p[1] << 8 | p[2] | ((p[3] << 24) if bpp == 4 else 0)
            exp = pix[y * w + x] if bpp == 4 else pix[y * w + x] & 0xFFFFFF
            if v != exp:
                return "pixel %d,%d" % (x, y)
    return None


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        err = check(sys.argv[2], sys.argv[3])
        if err:
            print(err)
            sys.exit(1)
