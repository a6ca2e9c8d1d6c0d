"""Shifts and rotates: ASL, ASR, LSL, LSR, ROL, ROR, ROXL and ROXR on a data
register by an immediate count (1 to 8) or by a register count (0 to 63),
in all three sizes, and on a memory word by one bit.

The register forms charge 2 cycles per counted bit themselves, the whole
count even where a rotate reduces it. Counts at or above the operand width
take explicit branches so that no host shift reaches the width of its
operand type; the rotates through X work on a value one bit wider than the
operand (64 bits for the long size).
"""
from core import op, ea_fields, ea_addr, ea_time, MEM_ALT

SIZE_BITS = {8: 0, 16: 1, 32: 2}
MASK = {8: "0xFFu", 16: "0xFFFFu", 32: "0xFFFFFFFFu"}
SIGN = {8: "0x80u", 16: "0x8000u", 32: "0x80000000u"}
# Kind field (bits 3-4 of a register form, 9-10 of a memory form) and direction.
KIND = {"as": 0, "ls": 1, "rox": 2, "ro": 3}
INSNS = [("asr", "as", 0), ("asl", "as", 1), ("lsr", "ls", 0), ("lsl", "ls", 1),
         ("roxr", "rox", 0), ("roxl", "rox", 1), ("ror", "ro", 0), ("rol", "ro", 1)]

PRELUDE = r"""
/* Bit b of v as a flag word with the flag in bit 8 (X, C). */
static inline uint32_t m68ki_bit_to_c(uint32_t v, uint32_t b) { return ((v >> b) & 1) << 8; }
"""


def nz(w):
    return ["FLAG_N = nflag_%d(res);" % w, "FLAG_Z = res;"]


def write(w):
    if w == 32:
        return "dy = res;"
    return "dy = (dy & ~%s) | res;" % MASK[w]


def body_asr(w, imm):
    tab = "m68ki_shift_%d_table" % w
    main = ["uint32_t res = src >> n;",
            "if (src & %s)" % SIGN[w],
            "    res |= %s[n];" % tab,
            "FLAG_X = FLAG_C = m68ki_bit_to_c(src, n - 1);"]
    if imm:
        # n = 8 on a byte: the table fills every bit with the sign.
        return main + [write(w)] + nz(w) + ["FLAG_V = 0;"]
    return (["uint32_t res;",
             "if (n < %d) {" % w,
             "    res = src >> n;",
             "    if (src & %s)" % SIGN[w],
             "        res |= %s[n];" % tab,
             "    FLAG_X = FLAG_C = m68ki_bit_to_c(src, n - 1);",
             "} else {",
             "    bool neg = (src & %s) != 0;" % SIGN[w],
             "    res = neg ? %s : 0;" % MASK[w],
             "    FLAG_X = FLAG_C = neg ? 0x100 : 0;",
             "}"] + [write(w)] + nz(w) + ["FLAG_V = 0;"])


def body_asl(w, imm):
    tab = "m68ki_shift_%d_table" % w
    small = ["res = (src << n) & %s;" % MASK[w],
             "FLAG_X = FLAG_C = m68ki_bit_to_c(src, %d - n);" % w,
             "uint32_t top = src & %s[n + 1];" % tab,
             "FLAG_V = (top != 0 && top != %s[n + 1]) ? 0x80 : 0;" % tab]
    if imm and w > 8:
        return ["uint32_t res;"] + small + [write(w)] + nz(w)
    lines = ["uint32_t res;", "if (n < %d) {" % w] + ["    " + s for s in small]
    lines += ["} else {",
              "    res = 0;",
              # Only the bit shifted out last survives, and only at n = width.
              "    FLAG_X = FLAG_C = (n == %d) ? m68ki_bit_to_c(src, 0) : 0;" % w,
              "    FLAG_V = src ? 0x80 : 0;",
              "}"]
    return lines + [write(w)] + nz(w)


def body_lsr(w, imm):
    if imm or w < 32:
        # n <= 8 or n < 32: a host shift of src by n is defined.
        lines = ["uint32_t res = src >> n;",
                 "FLAG_X = FLAG_C = m68ki_bit_to_c(src, n - 1);"]
        if not imm:
            lines = ["uint32_t res = 0;",
                     "if (n <= %d) {" % w,
                     "    res = src >> n;",
                     "    FLAG_X = FLAG_C = m68ki_bit_to_c(src, n - 1);",
                     "} else {",
                     "    FLAG_X = FLAG_C = 0;",
                     "}"]
        return lines + [write(w)] + nz(w) + ["FLAG_V = 0;"]
    return ["uint32_t res = 0;",
            "if (n < 32) {",
            "    res = src >> n;",
            "    FLAG_X = FLAG_C = m68ki_bit_to_c(src, n - 1);",
            "} else {",
            "    FLAG_X = FLAG_C = (n == 32) ? m68ki_bit_to_c(src, 31) : 0;",
            "}", write(w)] + nz(w) + ["FLAG_V = 0;"]


def body_lsl(w, imm):
    if imm:
        lines = ["uint32_t res = (src << n) & %s;" % MASK[w],
                 "FLAG_X = FLAG_C = m68ki_bit_to_c(src, %d - n);" % w]
    elif w < 32:
        lines = ["uint32_t res = 0;",
                 "if (n <= %d) {" % w,
                 "    res = (src << n) & %s;" % MASK[w],
                 "    FLAG_X = FLAG_C = m68ki_bit_to_c(src, %d - n);" % w,
                 "} else {",
                 "    FLAG_X = FLAG_C = 0;",
                 "}"]
    else:
        lines = ["uint32_t res = 0;",
                 "if (n < 32) {",
                 "    res = src << n;",
                 "    FLAG_X = FLAG_C = m68ki_bit_to_c(src, 32 - n);",
                 "} else {",
                 "    FLAG_X = FLAG_C = (n == 32) ? m68ki_bit_to_c(src, 0) : 0;",
                 "}"]
    return lines + [write(w)] + nz(w) + ["FLAG_V = 0;"]


def body_ro(w, left, imm):
    # C is the bit that last went round: bit 0 of the result going left,
    # the top bit going right; that also holds when the rotation is 0.
    lines = ["uint32_t r = n & %d;" % (w - 1)]
    if left:
        rot = "((src << r) | (src >> (%d - r))) & %s" % (w, MASK[w])
    else:
        rot = "((src >> r) | (src << (%d - r))) & %s" % (w, MASK[w])
    if imm and w > 8:
        lines.append("uint32_t res = %s;" % rot)
    else:
        lines.append("uint32_t res = r ? %s : src;" % rot)
    lines.append("FLAG_C = m68ki_bit_to_c(res, %d);" % (0 if left else w - 1))
    return lines + [write(w)] + nz(w) + ["FLAG_V = 0;"]


def body_rox(w, left, imm):
    # The operand with X above it, w + 1 bits, rotated left by rl.
    lines = []
    if imm:
        lines.append("uint32_t rl = %s;" % ("n" if left else "%d - n" % (w + 1)))
    else:
        # A whole turn leaves the operand and X as they were.
        lines += ["uint32_t r = n %% %d;" % (w + 1),
                  "if (r == 0) {",
                  "    FLAG_C = FLAG_X & 0x100;",
                  "    FLAG_N = nflag_%d(src);" % w,
                  "    FLAG_Z = src;",
                  "    FLAG_V = 0;",
                  "    return;",
                  "}",
                  "uint32_t rl = %s;" % ("r" if left else "%d - r" % (w + 1))]
    lines += ["uint64_t v = ((uint64_t)((FLAG_X >> 8) & 1) << %d) | src;" % w,
              "v = ((v << rl) | (v >> (%d - rl))) & 0x%XULL;" % (w + 1, (1 << (w + 1)) - 1),
              "uint32_t res = (uint32_t)v & %s;" % MASK[w],
              "FLAG_X = FLAG_C = (uint32_t)(v >> %d) << 8;" % w]
    return lines + [write(w)] + nz(w) + ["FLAG_V = 0;"]


def reg_body(mn, kind, left, w, imm):
    lines = ["uint32_t &dy = DY;"]
    if imm:
        lines += ["uint32_t n = (((REG_IR >> 9) - 1) & 7) + 1;",
                  "uint32_t src = dy & %s;" % MASK[w]]
    else:
        # Only the low six bits of the count register count.
        zero_c = "FLAG_X & 0x100" if kind == "rox" else "0"
        lines += ["uint32_t n = DX & 0x3F;",
                  "uint32_t src = dy & %s;" % MASK[w],
                  "if (n == 0) {",
                  "    FLAG_C = %s;" % zero_c,
                  "    FLAG_N = nflag_%d(src);" % w,
                  "    FLAG_Z = src;",
                  "    FLAG_V = 0;",
                  "    return;",
                  "}"]
    lines.append("USE_CYCLES(n << CPU.shift_count_shift);")
    if kind == "as":
        lines += (body_asl if left else body_asr)(w, imm)
    elif kind == "ls":
        lines += (body_lsl if left else body_lsr)(w, imm)
    elif kind == "ro":
        lines += body_ro(w, left, imm)
    else:
        lines += body_rox(w, left, imm)
    return "\n".join(lines)


# One-bit shifts of a memory word: result and flags from src.
MEM = {
    "asr": ["uint32_t res = (src >> 1) | (src & 0x8000);",
            "FLAG_X = FLAG_C = m68ki_bit_to_c(src, 0);",
            "FLAG_V = 0;"],
    "asl": ["uint32_t res = (src << 1) & 0xFFFF;",
            "FLAG_X = FLAG_C = m68ki_bit_to_c(src, 15);",
            "FLAG_V = ((src ^ (src << 1)) >> 8) & 0x80;"],
    "lsr": ["uint32_t res = src >> 1;",
            "FLAG_X = FLAG_C = m68ki_bit_to_c(src, 0);",
            "FLAG_V = 0;"],
    "lsl": ["uint32_t res = (src << 1) & 0xFFFF;",
            "FLAG_X = FLAG_C = m68ki_bit_to_c(src, 15);",
            "FLAG_V = 0;"],
    "roxr": ["uint32_t res = (src >> 1) | ((FLAG_X & 0x100) << 7);",
             "FLAG_X = FLAG_C = m68ki_bit_to_c(src, 0);",
             "FLAG_V = 0;"],
    "roxl": ["uint32_t res = ((src << 1) | ((FLAG_X >> 8) & 1)) & 0xFFFF;",
             "FLAG_X = FLAG_C = m68ki_bit_to_c(src, 15);",
             "FLAG_V = 0;"],
    "ror": ["uint32_t res = ((src >> 1) | (src << 15)) & 0xFFFF;",
            "FLAG_C = m68ki_bit_to_c(src, 0);",
            "FLAG_V = 0;"],
    "rol": ["uint32_t res = ((src << 1) | (src >> 15)) & 0xFFFF;",
            "FLAG_C = m68ki_bit_to_c(src, 15);",
            "FLAG_V = 0;"],
}


def mem_body(mn, mode):
    lines = ["uint32_t ea = %s;" % ea_addr(mode, 16),
             "uint32_t src = m68ki_read_16(ea);"]
    lines += MEM[mn]
    lines += ["m68ki_write_16(ea, res);"] + nz(16)
    return "\n".join(lines)


def ops():
    out = []
    for mn, kind, left in INSNS:
        for w in (8, 16, 32):
            for imm in (True, False):
                match = 0xE000 | (left << 8) | (SIZE_BITS[w] << 6) | ((0 if imm else 1) << 5) | \
                    (KIND[kind] << 3)
                out.append(op("%s_%d_%s" % (mn, w, "s" if imm else "r"), 0xF1F8, match,
                              8 if w == 32 else 6, reg_body(mn, kind, left, w, imm)))
    for mn, kind, left in INSNS:
        base = 0xE0C0 | (KIND[kind] << 9) | (left << 8)
        for mode in MEM_ALT:
            fm, fx = ea_fields(mode)
            out.append(op("%s_16_%s" % (mn, mode), 0xFFC0 | fm, base | fx,
                          8 + ea_time(mode, 16), mem_body(mn, mode)))
    return out
