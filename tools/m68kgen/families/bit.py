"""Single-bit instructions BTST, BCHG, BCLR, BSET in the dynamic form (bit
number in Dx) and the static form (bit number in an extension word), and TAS.

A data-register destination works on all 32 bits with the bit number modulo
32; memory works on one byte with the bit number modulo 8. Only Z is written
by the bit instructions. A register destination always costs the published
maximum, whatever the bit number.
"""
from core import op, ea_fields, ea_addr, ea_time, DATA_ALT_8

# tt field value of each instruction (bits 6-7)
KINDS = [("btst", 0), ("bchg", 1), ("bclr", 2), ("bset", 3)]

# Register-destination cycles: (dynamic, static)
REG_CYCLES = {"btst": (6, 10), "bchg": (8, 12), "bclr": (10, 14), "bset": (8, 12)}

BTST_MODES = DATA_ALT_8 + ["pcdi", "pcix"]

# The new operand from the old one and the mask; None for BTST.
UPDATE = {"btst": None, "bchg": "v ^ mask", "bclr": "v & ~mask", "bset": "v | mask"}


def bit_op(kind, tt, static, mode):
    fm, fx = ea_fields(mode)
    if static:
        mask = 0xFFC0 | fm
        match = 0x0800 | (tt << 6) | fx
        form = "s"
        bitnum = "m68ki_read_imm_16()"
    else:
        mask = 0xF1C0 | fm
        match = 0x0100 | (tt << 6) | fx
        form = "r"
        bitnum = "DX"
    upd = UPDATE[kind]
    if mode == "d":
        name = "%s_32_%s_d" % (kind, form)
        cycles = REG_CYCLES[kind][1 if static else 0]
        body = ["uint32_t mask = 1u << (%s & 31);" % bitnum]
        if upd:
            body += ["uint32_t v = DY;", "FLAG_Z = v & mask;", "DY = %s;" % upd]
        else:
            body += ["FLAG_Z = DY & mask;"]
        return op(name, mask, match, cycles, "\n".join(body))
    name = "%s_8_%s_%s" % (kind, form, mode)
    base = (4 if kind == "btst" else 8) + (4 if static else 0)
    cycles = base + ea_time(mode, 8)
    # The bit number (register or extension word) comes before the
    # destination's own extension words.
    body = ["uint32_t mask = 1u << (%s & 7);" % bitnum]
    if mode == "i":
        body += ["FLAG_Z = m68ki_read_imm_8() & mask;"]
    elif upd:
        body += ["uint32_t ea = %s;" % ea_addr(mode, 8),
                 "uint32_t v = m68ki_read_8(ea);",
                 "FLAG_Z = v & mask;",
                 "m68ki_write_8(ea, %s);" % upd]
    else:
        body += ["FLAG_Z = m68ki_read_8(%s) & mask;" % ea_addr(mode, 8)]
    return op(name, mask, match, cycles, "\n".join(body))


def tas_op(mode):
    fm, fx = ea_fields(mode)
    mask = 0xFFC0 | fm
    match = 0x4AC0 | fx
    name = "tas_8_%s" % mode
    if mode == "d":
        body = ["uint32_t v = mask_8(DY);",
                "FLAG_N = v; FLAG_Z = v; FLAG_V = 0; FLAG_C = 0;",
                "DY |= 0x80;"]
        return op(name, mask, match, 4, "\n".join(body))
    # The write always takes place: no bus hook may veto it.
    body = ["uint32_t ea = %s;" % ea_addr(mode, 8),
            "uint32_t v = m68ki_read_8(ea);",
            "FLAG_N = v; FLAG_Z = v; FLAG_V = 0; FLAG_C = 0;",
            "m68ki_write_8(ea, v | 0x80);"]
    return op(name, mask, match, 14 + ea_time(mode, 8), "\n".join(body))


def ops():
    out = []
    for kind, tt in KINDS:
        modes = BTST_MODES if kind == "btst" else DATA_ALT_8
        for mode in modes + (["i"] if kind == "btst" else []):
            out.append(bit_op(kind, tt, False, mode))
        for mode in modes:
            out.append(bit_op(kind, tt, True, mode))
    for mode in DATA_ALT_8:
        out.append(tas_op(mode))
    return out
