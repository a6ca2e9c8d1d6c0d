"""Data moves: MOVE, MOVEA and MOVEQ; MOVE to and from SR, CCR and USP;
MOVEM and MOVEP.

Every MOVE pair of modes is a handler of its own. The source (extension
words, register step, read) is complete before the destination's address is
formed, so devices see the read first and an index or address register of the
destination already holds the source's step. MOVE.L and MOVEM.L to -(An)
write each long as two words, the higher address first; every other long is
one bus call. MOVEM charges its per-register time itself, after the last
transfer, so all its bus calls see the same remaining time.
"""
from core import (op, ea_fields, ea_fields_dst, ea_addr, ea_time, read_ea,
                  write_dreg, logic_flags)

SIZE_BITS = {8: 0x1000, 16: 0x3000, 32: 0x2000}

MOVE_SRC = {
    8: ["d", "ai", "pi", "pi7", "pd", "pd7", "di", "ix", "aw", "al", "pcdi", "pcix", "i"],
    16: ["d", "a", "ai", "pi", "pd", "di", "ix", "aw", "al", "pcdi", "pcix", "i"],
}
MOVE_SRC[32] = MOVE_SRC[16]
MOVE_DST = {
    8: ["d", "ai", "pi", "pi7", "pd", "pd7", "di", "ix", "aw", "al"],
    16: ["d", "ai", "pi", "pd", "di", "ix", "aw", "al"],
}
MOVE_DST[32] = MOVE_DST[16]

# SR, CCR and MOVEM operate on word operands.
CCR_SRC = ["d", "ai", "pi", "pd", "di", "ix", "aw", "al", "pcdi", "pcix", "i"]
FRS_DST = ["d", "ai", "pi", "pd", "di", "ix", "aw", "al"]


def src_value(mode, size):
    """C++ expression of a MOVE source, zero-extended from its size."""
    if mode == "a":
        return "mask_16(AY)" if size == 16 else "AY"
    return read_ea(mode, size, "y")


def move_op(size, dst, src):
    dm, dx = ea_fields_dst(dst)
    sm, sx = ea_fields(src)
    mask = 0xF000 | dm | sm
    match = SIZE_BITS[size] | dx | sx
    # A -(An) destination costs what (An) does.
    cycles = 4 + ea_time(src, size) + ea_time("ai" if dst in ("pd", "pd7") else dst, size)
    body = ["uint32_t res = %s;" % src_value(src, size)]
    if dst == "d":
        body.append(write_dreg("DX", size, "res"))
    elif size == 32 and dst == "pd":
        body.append("m68ki_write_32_pd(ea_ax_pd_32(), res);")
    else:
        body.append("uint32_t ea = %s;" % ea_addr(dst, size, "x"))
        body.append("m68ki_write_%d(ea, res);" % size)
    body.append(logic_flags(size, "res"))
    return op("move_%d_%s_%s" % (size, dst, src), mask, match, cycles, "\n".join(body))


def movea_op(size, src):
    sm, sx = ea_fields(src)
    base = 0x3040 if size == 16 else 0x2040
    val = src_value(src, size)
    if size == 16:
        val = "sext_16(%s)" % val
    # The loaded value lands after any step of the same register.
    body = "uint32_t res = %s;\nAX = res;" % val
    return op("movea_%d_%s" % (size, src), 0xF1C0 | sm, base | sx,
              4 + ea_time(src, size), body)


def moveq_op():
    body = ("uint32_t res = sext_8(REG_IR);\nDX = res;\n" + logic_flags(32, "res"))
    return op("moveq_32", 0xF100, 0x7000, 4, body)


PRIV = "if (!FLAG_S) {\n    m68ki_exception_privilege_violation();\n    return;\n}"


def sr_ops():
    out = []
    for mode in FRS_DST:
        fm, fx = ea_fields(mode)
        if mode == "d":
            body = write_dreg("DY", 16, "m68ki_get_sr()")
            cycles = 6
        else:
            # The address first, then the SR as it stands; the word is not read.
            body = "uint32_t ea = %s;\nm68ki_write_16(ea, m68ki_get_sr());" % ea_addr(mode, 16)
            cycles = 8 + ea_time(mode, 16)
        out.append(op("move_16_frs_%s" % mode, 0xFFC0 | fm, 0x40C0 | fx, cycles, body))
    for mode in CCR_SRC:
        fm, fx = ea_fields(mode)
        out.append(op("move_16_toc_%s" % mode, 0xFFC0 | fm, 0x44C0 | fx,
                      12 + ea_time(mode, 16), "m68ki_set_ccr(%s);" % read_ea(mode, 16)))
    for mode in CCR_SRC:
        fm, fx = ea_fields(mode)
        # A data register passes all its bits; the mask drops the rest.
        src = "DY" if mode == "d" else read_ea(mode, 16)
        out.append(op("move_16_tos_%s" % mode, 0xFFC0 | fm, 0x46C0 | fx,
                      12 + ea_time(mode, 16), PRIV + "\nm68ki_set_sr(%s);" % src))
    out.append(op("move_32_tou", 0xFFF8, 0x4E60, 4, PRIV + "\nCPU.stack_pointers[0] = AY;"))
    out.append(op("move_32_fru", 0xFFF8, 0x4E68, 4, PRIV + "\nAY = CPU.stack_pointers[0];"))
    return out


MOVEM_RE = {"ai": 8, "pd": 8, "di": 12, "ix": 14, "aw": 12, "al": 16}
MOVEM_ER = {"ai": 12, "pi": 12, "di": 16, "ix": 18, "aw": 16, "al": 20, "pcdi": 16, "pcix": 18}


def movem_op(size, to_mem, mode):
    fm, fx = ea_fields(mode)
    match = (0x4880 if to_mem else 0x4C80) | (0x40 if size == 32 else 0) | fx
    step = size // 8
    shift = "CPU.movem_w_shift" if size == 16 else "CPU.movem_l_shift"
    body = ["uint32_t list = m68ki_read_imm_16();"]
    if mode in ("pi", "pd"):
        body.append("uint32_t ea = AY;")
    else:
        body.append("uint32_t ea = %s;" % ea_addr(mode, size))
    body.append("uint32_t count = 0;")
    body.append("for (int i = 0; i < 16; i++) {")
    body.append("    if (!(list & (1u << i)))")
    body.append("        continue;")
    if to_mem and mode == "pd":
        # The list runs from A7 down to D0 here.
        body.append("    ea -= %d;" % step)
        if size == 32:
            body.append("    m68ki_write_32_pd(ea, REG_DA[15 - i]);")
        else:
            body.append("    m68ki_write_16(ea, REG_DA[15 - i]);")
    elif to_mem:
        body.append("    m68ki_write_%d(ea, REG_DA[i]);" % size)
        body.append("    ea += %d;" % step)
    else:
        if size == 16:
            body.append("    REG_DA[i] = sext_16(m68ki_read_16(ea));")
        else:
            body.append("    REG_DA[i] = m68ki_read_32(ea);")
        body.append("    ea += %d;" % step)
    body.append("    count++;")
    body.append("}")
    if mode in ("pi", "pd"):
        body.append("AY = ea;")
    body.append("USE_CYCLES(count << %s);" % shift)
    name = "movem_%d_%s_%s" % (size, "re" if to_mem else "er", mode)
    cycles = (MOVEM_RE if to_mem else MOVEM_ER)[mode]
    return op(name, 0xFFC0 | fm, match, cycles, "\n".join(body))


MOVEP = [
    ("movep_16_er", 0x0108, 16,
     "uint32_t ea = ea_ay_di();\n"
     "uint32_t hi = m68ki_read_8(ea);\n"
     "uint32_t lo = m68ki_read_8(ea + 2);\n"
     "DX = (DX & 0xFFFF0000u) | (hi << 8) | lo;"),
    ("movep_32_er", 0x0148, 24,
     "uint32_t ea = ea_ay_di();\n"
     "uint32_t r = m68ki_read_8(ea) << 24;\n"
     "r |= m68ki_read_8(ea + 2) << 16;\n"
     "r |= m68ki_read_8(ea + 4) << 8;\n"
     "r |= m68ki_read_8(ea + 6);\n"
     "DX = r;"),
    ("movep_16_re", 0x0188, 16,
     "uint32_t ea = ea_ay_di();\n"
     "uint32_t v = DX;\n"
     "m68ki_write_8(ea, v >> 8);\n"
     "m68ki_write_8(ea + 2, v);"),
    ("movep_32_re", 0x01C8, 24,
     "uint32_t ea = ea_ay_di();\n"
     "uint32_t v = DX;\n"
     "m68ki_write_8(ea, v >> 24);\n"
     "m68ki_write_8(ea + 2, v >> 16);\n"
     "m68ki_write_8(ea + 4, v >> 8);\n"
     "m68ki_write_8(ea + 6, v);"),
]


def ops():
    out = []
    for size in (8, 16, 32):
        for dst in MOVE_DST[size]:
            for src in MOVE_SRC[size]:
                out.append(move_op(size, dst, src))
    for size in (16, 32):
        for src in MOVE_SRC[size]:
            out.append(movea_op(size, src))
    out.append(moveq_op())
    out += sr_ops()
    for size in (16, 32):
        for mode in MOVEM_RE:
            out.append(movem_op(size, True, mode))
        for mode in MOVEM_ER:
            out.append(movem_op(size, False, mode))
    for name, match, cycles, body in MOVEP:
        out.append(op(name, 0xF1F8, match, cycles, body))
    return out
