"""Addition, subtraction, comparison and test: ADD, ADDA, ADDI, ADDQ, ADDX,
SUB, SUBA, SUBI, SUBQ, SUBX, NEG, NEGX, CMP, CMPA, CMPI, CMPM and TST.

Every handler forms its result on zero-extended 32-bit operands, so the carry
or borrow of a byte or word operation sits just above the operand in the raw
result and the flag words take it from there without masking. The extended
operations only OR their result into the Z word, so Z can go from set to
clear but never back. Address-register destinations change no flag.
"""
from core import (op, ea_fields, ea_addr, ea_time, read_ea, write_dreg, mask_expr, nflag,
                  ALL_8, DATA_ALT_8, MEM_ALT_8)

SIZE_BITS = {8: 0, 16: 1, 32: 2}
SIZES = (8, 16, 32)
WORD_ONLY = ("pi7", "pd7")
ALL_WL = ["d", "a", "ai", "pi", "pd", "di", "ix", "aw", "al", "pcdi", "pcix", "i"]
# The ADDQ/SUBQ destinations: data alterable plus An for word and long.
QUICK_WL = ["d", "a", "ai", "pi", "pd", "di", "ix", "aw", "al"]

SZMASK = {8: "0xFF", 16: "0xFFFF", 32: "0xFFFFFFFFu"}


def er_modes(size):
    if size == 8:
        return ALL_8
    return ALL_WL


def rmw_modes(size):
    if size == 8:
        return DATA_ALT_8
    return [m for m in DATA_ALT_8 if m not in WORD_ONLY]


def mem_modes(size):
    if size == 8:
        return MEM_ALT_8
    return [m for m in MEM_ALT_8 if m not in WORD_ONLY]


def quick_modes(size):
    if size == 8:
        return DATA_ALT_8
    return QUICK_WL


# ---- flag words ----

def zflag(size, r, extend):
    if extend:
        return "FLAG_Z |= %s;" % mask_expr(r, size)
    return "FLAG_Z = %s;" % mask_expr(r, size)


def add_flags(size, s, d, r, extend=False):
    z = zflag(size, r, extend)
    if size == 8:
        return ["FLAG_N = %s;" % r, "FLAG_V = (%s ^ %s) & (%s ^ %s);" % (s, r, d, r),
                "FLAG_X = FLAG_C = %s;" % r, z]
    if size == 16:
        return ["FLAG_N = %s >> 8;" % r, "FLAG_V = ((%s ^ %s) & (%s ^ %s)) >> 8;" % (s, r, d, r),
                "FLAG_X = FLAG_C = %s >> 8;" % r, z]
    return ["FLAG_N = %s >> 24;" % r, "FLAG_V = ((%s ^ %s) & (%s ^ %s)) >> 24;" % (s, r, d, r),
            "FLAG_X = FLAG_C = ((%s & %s) | (~%s & (%s | %s))) >> 23;" % (s, d, r, s, d), z]


def sub_flags(size, s, d, r, extend=False, keep_x=False):
    z = zflag(size, r, extend)
    xc = "FLAG_C = " if keep_x else "FLAG_X = FLAG_C = "
    if size == 8:
        return ["FLAG_N = %s;" % r, "FLAG_V = (%s ^ %s) & (%s ^ %s);" % (s, d, r, d),
                "%s%s;" % (xc, r), z]
    if size == 16:
        return ["FLAG_N = %s >> 8;" % r, "FLAG_V = ((%s ^ %s) & (%s ^ %s)) >> 8;" % (s, d, r, d),
                "%s%s >> 8;" % (xc, r), z]
    return ["FLAG_N = %s >> 24;" % r, "FLAG_V = ((%s ^ %s) & (%s ^ %s)) >> 24;" % (s, d, r, d),
            "%s((%s & %s) | (~%s & (%s | %s))) >> 23;" % (xc, s, r, d, s, r), z]


def neg_flags(size, d, r, extend=False):
    z = zflag(size, r, extend)
    if size == 8:
        return ["FLAG_N = %s;" % r, "FLAG_V = %s & %s;" % (d, r), "FLAG_X = FLAG_C = %s;" % r, z]
    if size == 16:
        return ["FLAG_N = %s >> 8;" % r, "FLAG_V = (%s & %s) >> 8;" % (d, r),
                "FLAG_X = FLAG_C = %s >> 8;" % r, z]
    return ["FLAG_N = %s >> 24;" % r, "FLAG_V = (%s & %s) >> 24;" % (d, r),
            "FLAG_X = FLAG_C = (%s | %s) >> 23;" % (d, r), z]


def flags_of(kind, size, s, d, r, extend=False):
    if kind == "add":
        return add_flags(size, s, d, r, extend)
    return sub_flags(size, s, d, r, extend)


OPER = {"add": "+", "sub": "-"}
XIN = "((FLAG_X >> 8) & 1)"


def rmw_dest(size, mode, pre, compute):
    """Destination in Dy or memory, read, combined, written back.

    compute(d) returns (result expression, flag lines)."""
    body = list(pre)
    if mode == "d":
        body.append("uint32_t dst = %s;" % mask_expr("DY", size))
        r, flags = compute("dst")
        body.append("uint32_t res = %s;" % r)
        body += flags
        body.append(write_dreg("DY", size, "res"))
    else:
        body.append("uint32_t ea = %s;" % ea_addr(mode, size))
        body.append("uint32_t dst = m68ki_read_%d(ea);" % size)
        r, flags = compute("dst")
        body.append("uint32_t res = %s;" % r)
        body += flags
        body.append("m68ki_write_%d(ea, res);" % size)
    return "\n".join(body)


# ---- ADD / SUB ----

def er_cycles(size, mode):
    # .L from a register costs 6 and .B/.W immediates 10, not the published
    # 8: the table keeps those counts.
    if size == 32:
        if mode in ("d", "a"):
            return 6
        if mode == "i":
            return 16
        return 6 + ea_time(mode, size)
    if mode == "i":
        return 10
    return 4 + ea_time(mode, size)


def er_op(kind, size, mode):
    base = 0xD000 if kind == "add" else 0x9000
    fm, fx = ea_fields(mode)
    body = ["uint32_t src = %s;" % read_ea(mode, size),
            "uint32_t dst = %s;" % mask_expr("DX", size),
            "uint32_t res = dst %s src;" % OPER[kind]]
    body += flags_of(kind, size, "src", "dst", "res")
    body.append(write_dreg("DX", size, "res"))
    return op("%s_%d_er_%s" % (kind, size, mode), 0xF1C0 | fm, base | (SIZE_BITS[size] << 6) | fx,
              er_cycles(size, mode), "\n".join(body))


def re_op(kind, size, mode):
    base = 0xD100 if kind == "add" else 0x9100
    fm, fx = ea_fields(mode)
    cycles = (12 if size == 32 else 8) + ea_time(mode, size)
    pre = ["uint32_t src = %s;" % mask_expr("DX", size)]
    body = rmw_dest(size, mode, pre,
                    lambda d: ("%s %s src" % (d, OPER[kind]), flags_of(kind, size, "src", d, "res")))
    return op("%s_%d_re_%s" % (kind, size, mode), 0xF1C0 | fm, base | (SIZE_BITS[size] << 6) | fx,
              cycles, body)


def adda_cycles(size, mode):
    if size == 16:
        # ADDA.W/SUBA.W #imm cost 14, not the published 12.
        return 14 if mode == "i" else 8 + ea_time(mode, size)
    if mode in ("d", "a"):
        return 6
    if mode == "i":
        return 16
    return 6 + ea_time(mode, size)


def adda_op(kind, size, mode):
    base = (0xD000 if kind == "add" else 0x9000) | (0x1C0 if size == 32 else 0xC0)
    fm, fx = ea_fields(mode)
    src = read_ea(mode, size)
    if size == 16:
        src = "sext_16(%s)" % src
    body = "uint32_t src = %s;\nAX = AX %s src;" % (src, OPER[kind])
    return op("%sa_%d_%s" % (kind, size, mode), 0xF1C0 | fm, base | fx, adda_cycles(size, mode), body)


# ---- ADDI / SUBI ----

def imm_op(kind, size, mode):
    base = 0x0600 if kind == "add" else 0x0400
    fm, fx = ea_fields(mode)
    if mode == "d":
        cycles = 16 if size == 32 else 8
    else:
        cycles = (20 if size == 32 else 12) + ea_time(mode, size)
    # The immediate precedes the destination's extension words.
    pre = ["uint32_t src = m68ki_read_imm_%d();" % size]
    body = rmw_dest(size, mode, pre,
                    lambda d: ("%s %s src" % (d, OPER[kind]), flags_of(kind, size, "src", d, "res")))
    return op("%si_%d_%s" % (kind, size, mode), 0xFFC0 | fm, base | (SIZE_BITS[size] << 6) | fx,
              cycles, body)


# ---- ADDQ / SUBQ ----

QUICK = "uint32_t src = (((REG_IR >> 9) - 1) & 7) + 1;"


def quick_op(kind, size, mode):
    base = 0x5000 if kind == "add" else 0x5100
    fm, fx = ea_fields(mode)
    if mode == "d":
        cycles = 8 if size == 32 else 4
    elif mode == "a":
        # ADDQ.W to An costs 4 while SUBQ.W to An costs 8.
        cycles = 4 if (kind == "add" and size == 16) else 8
    else:
        cycles = (12 if size == 32 else 8) + ea_time(mode, size)
    if mode == "a":
        body = "%s\nAY = AY %s src;" % (QUICK, OPER[kind])
    else:
        body = rmw_dest(size, mode, [QUICK],
                        lambda d: ("%s %s src" % (d, OPER[kind]),
                                   flags_of(kind, size, "src", d, "res")))
    return op("%sq_%d_%s" % (kind, size, mode), 0xF1C0 | fm, base | (SIZE_BITS[size] << 6) | fx,
              cycles, body)


# ---- ADDX / SUBX ----

def x_ops(kind):
    base = 0xD100 if kind == "add" else 0x9100
    out = []
    for size in SIZES:
        sb = SIZE_BITS[size] << 6
        body = ["uint32_t src = %s;" % mask_expr("DY", size),
                "uint32_t dst = %s;" % mask_expr("DX", size),
                "uint32_t res = dst %s src %s %s;" % (OPER[kind], OPER[kind], XIN)]
        body += flags_of(kind, size, "src", "dst", "res", extend=True)
        body.append(write_dreg("DX", size, "res"))
        out.append(op("%sx_%d_rr" % (kind, size), 0xF1F8, base | sb, 8 if size == 32 else 4,
                      "\n".join(body)))

        forms = [("mm", 0xF1F8, 0, "ea_ay_pd_%d()" % size, "ea_ax_pd_%d()" % size)]
        if size == 8:
            forms += [("mm_ax7", 0xFFF8, 0xE00, "ea_ay_pd_8()", "ea_a7_pd_8()"),
                      ("mm_ay7", 0xF1FF, 7, "ea_a7_pd_8()", "ea_ax_pd_8()"),
                      ("mm_axy7", 0xFFFF, 0xE07, "ea_a7_pd_8()", "ea_a7_pd_8()")]
        for form, mask, fixed, src_ea, dst_ea in forms:
            body = ["uint32_t src = m68ki_read_%d(%s);" % (size, src_ea),
                    "uint32_t ea = %s;" % dst_ea,
                    "uint32_t dst = m68ki_read_%d(ea);" % size,
                    "uint32_t res = dst %s src %s %s;" % (OPER[kind], OPER[kind], XIN)]
            body += flags_of(kind, size, "src", "dst", "res", extend=True)
            body.append("m68ki_write_%d(ea, res);" % size)
            out.append(op("%sx_%d_%s" % (kind, size, form), mask, base | sb | 0x08 | fixed,
                          30 if size == 32 else 18, "\n".join(body)))
    return out


# ---- NEG / NEGX ----

def neg_op(kind, size, mode):
    base = 0x4400 if kind == "neg" else 0x4000
    fm, fx = ea_fields(mode)
    if mode == "d":
        cycles = 6 if size == 32 else 4
    else:
        cycles = (12 if size == 32 else 8) + ea_time(mode, size)
    extend = kind == "negx"
    r = "0 - %s - " + XIN if extend else "0 - %s"
    body = rmw_dest(size, mode, [], lambda d: (r % d, neg_flags(size, d, "res", extend)))
    return op("%s_%d_%s" % (kind, size, mode), 0xFFC0 | fm, base | (SIZE_BITS[size] << 6) | fx,
              cycles, body)


# ---- CMP / CMPA / CMPI / CMPM / TST ----

def cmp_flags(size, s, d, r):
    return sub_flags(size, s, d, r, keep_x=True)


def cmp_op(size, mode):
    fm, fx = ea_fields(mode)
    cycles = (6 if size == 32 else 4) + ea_time(mode, size)
    body = ["uint32_t src = %s;" % read_ea(mode, size),
            "uint32_t dst = %s;" % mask_expr("DX", size),
            "uint32_t res = dst - src;"]
    body += cmp_flags(size, "src", "dst", "res")
    return op("cmp_%d_%s" % (size, mode), 0xF1C0 | fm, 0xB000 | (SIZE_BITS[size] << 6) | fx,
              cycles, "\n".join(body))


def cmpa_op(size, mode):
    fm, fx = ea_fields(mode)
    src = read_ea(mode, size)
    if size == 16:
        src = "sext_16(%s)" % src
    body = ["uint32_t src = %s;" % src, "uint32_t dst = AX;", "uint32_t res = dst - src;"]
    body += cmp_flags(32, "src", "dst", "res")
    base = 0xB1C0 if size == 32 else 0xB0C0
    return op("cmpa_%d_%s" % (size, mode), 0xF1C0 | fm, base | fx, 6 + ea_time(mode, size),
              "\n".join(body))


def cmpi_op(size, mode):
    fm, fx = ea_fields(mode)
    if mode == "d":
        cycles = 14 if size == 32 else 8
    else:
        cycles = (12 if size == 32 else 8) + ea_time(mode, size)
    body = ["uint32_t src = m68ki_read_imm_%d();" % size,
            "uint32_t dst = %s;" % read_ea(mode, size),
            "uint32_t res = dst - src;"]
    body += cmp_flags(size, "src", "dst", "res")
    return op("cmpi_%d_%s" % (size, mode), 0xFFC0 | fm, 0x0C00 | (SIZE_BITS[size] << 6) | fx,
              cycles, "\n".join(body))


def cmpm_ops():
    out = []
    for size in SIZES:
        sb = SIZE_BITS[size] << 6
        forms = [("", 0xF1F8, 0, "ea_ay_pi_%d()" % size, "ea_ax_pi_%d()" % size)]
        if size == 8:
            forms += [("_ax7", 0xFFF8, 0xE00, "ea_ay_pi_8()", "ea_a7_pi_8()"),
                      ("_ay7", 0xF1FF, 7, "ea_a7_pi_8()", "ea_ax_pi_8()"),
                      ("_axy7", 0xFFFF, 0xE07, "ea_a7_pi_8()", "ea_a7_pi_8()")]
        for form, mask, fixed, src_ea, dst_ea in forms:
            body = ["uint32_t src = m68ki_read_%d(%s);" % (size, src_ea),
                    "uint32_t dst = m68ki_read_%d(%s);" % (size, dst_ea),
                    "uint32_t res = dst - src;"]
            body += cmp_flags(size, "src", "dst", "res")
            out.append(op("cmpm_%d%s" % (size, form), mask, 0xB108 | sb | fixed,
                          20 if size == 32 else 12, "\n".join(body)))
    return out


def tst_op(size, mode):
    fm, fx = ea_fields(mode)
    body = "uint32_t v = %s;\nFLAG_N = %s;\nFLAG_Z = v;\nFLAG_V = 0;\nFLAG_C = 0;" % (
        read_ea(mode, size), nflag(size, "v"))
    return op("tst_%d_%s" % (size, mode), 0xFFC0 | fm, 0x4A00 | (SIZE_BITS[size] << 6) | fx,
              4 + ea_time(mode, size), body)


def ops():
    out = []
    for kind in ("add", "sub"):
        for size in SIZES:
            out += [er_op(kind, size, m) for m in er_modes(size)]
            out += [re_op(kind, size, m) for m in mem_modes(size)]
        for size in (16, 32):
            out += [adda_op(kind, size, m) for m in ALL_WL]
        for size in SIZES:
            out += [imm_op(kind, size, m) for m in rmw_modes(size)]
            out += [quick_op(kind, size, m) for m in quick_modes(size)]
        out += x_ops(kind)
    for kind in ("neg", "negx"):
        for size in SIZES:
            out += [neg_op(kind, size, m) for m in rmw_modes(size)]
    for size in SIZES:
        out += [cmp_op(size, m) for m in er_modes(size)]
    for size in (16, 32):
        out += [cmpa_op(size, m) for m in ALL_WL]
    out += cmpm_ops()
    for size in SIZES:
        out += [cmpi_op(size, m) for m in rmw_modes(size)]
        out += [tst_op(size, m) for m in rmw_modes(size)]
    return out
