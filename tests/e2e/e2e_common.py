"""What the end-to-end scripts share: the failure list, a folder with its
own copy of the program, reading the program's PNG pictures, a private X
server (Xvfb) for window runs, and finding the program's window in it with
xdotool."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import zlib

failures = []


def check(cond, what):
    """Notes a failure (the scripts exit 1 when any was noted); returns cond."""
    if not cond:
        failures.append(what)
        print("FAIL:", what)
    return cond


class Place:
    """A fresh folder with its own copy of the program, which runs there."""

    def __init__(self, program, prefix="sv-e2e-"):
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self.exe = os.path.join(self.dir, "sandveil-test")
        shutil.copy2(program, self.exe)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def run(self, *args, env=None):
        """(exit code, stdout, stderr) of the program run with `args`."""
        r = subprocess.run([self.exe, *args], cwd=self.dir, capture_output=True, text=True, timeout=300, env=env)
        # A sanitized build's leak checker lists the suppressions it used.
        err = re.sub(r"-+\nSuppressions used:\n.*?-+\n\n", "", r.stderr, flags=re.S)
        return r.returncode, r.stdout, err

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def png_decode(data):
    """An 8-bit RGB or RGBA PNG's bytes to (width, height, bytes a pixel,
    the unfiltered pixel bytes, row after row)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w, h, depth, ctype = 8, b"", 0, 0, 0, 0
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
    raw, stride = zlib.decompress(idat), w * bpp
    out, prev, i = bytearray(), bytearray(stride), 0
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
        out += line
        prev = line
    return w, h, bpp, bytes(out)


def png_bytes(data):
    """(width, height, RGB bytes) of a PNG's bytes."""
    w, h, bpp, px = png_decode(data)
    if bpp == 3:
        return w, h, px
    return w, h, bytes(b for i in range(0, len(px), 4) for b in px[i:i + 3])


def read_png(path):
    """A PNG file to (width, height, rows of (r, g, b))."""
    with open(path, "rb") as f:
        w, h, bpp, px = png_decode(f.read())
    stride = w * bpp
    return w, h, [[tuple(px[y * stride + x * bpp:y * stride + x * bpp + 3]) for x in range(w)]
                  for y in range(h)]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def have_xvfb(*tools):
    """Whether Xvfb and the named other tools are installed."""
    return all(shutil.which(t) for t in ("Xvfb",) + tools)


class XServer:
    """An Xvfb of our own on a display number the server picks itself
    (-displayfd), so parallel tests never share or race for one."""

    def __init__(self, size="1280x1024x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            c = os.read(r, 1)
            if not c:
                break
            number += c
        os.close(r)
        if not number.strip():
            self.proc.wait()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def env(self, base=None):
        """The environment `base` (os.environ) pointed at this server."""
        env = dict(os.environ if base is None else base, DISPLAY=self.display)
        env.pop("SDL_VIDEODRIVER", None)
        return env

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def xdo(env, *args):
    """xdotool's standard output, stripped ("" when it fails)."""
    r = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=60)
    return r.stdout.strip() if r.returncode == 0 else ""


def windows(env, pattern="^Sandveil"):
    """(id, title) of each live window whose title matches. Looked up
    afresh every time: SDL may replace a window while it sets up its
    renderer, and an id found a moment ago can be gone."""
    found = []
    for wid in xdo(env, "search", "--name", pattern).split():
        name = xdo(env, "getwindowname", wid)
        if name:
            found.append((wid, name))
    return found
