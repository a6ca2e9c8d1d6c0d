"""Logical instructions: AND and OR in both directions, EOR, NOT, the
immediate forms ANDI, ORI and EORI, and those three on CCR and SR.

Memory destinations read and write back at one address with one size. The
SR forms are privileged and write SR through m68ki_set_sr, so a lowered mask
takes a pending interrupt at once.
"""
from core import (op, ea_fields, ea_addr, ea_time, read_ea, write_dreg, logic_flags,
                  mask_expr, ALL_8, DATA_ALT_8, MEM_ALT_8)

SIZE_BITS = {8: 0, 16: 1, 32: 2}
SIZES = (8, 16, 32)
WORD_ONLY = ("pi7", "pd7")

# C operator of each instruction.
OPS = {"and": "&", "or": "|", "eor": "^", "andi": "&", "ori": "|", "eori": "^"}
BASES = {"or": 0x8000, "and": 0xC000, "eor": 0xB100, "not": 0x4600,
         "ori": 0x0000, "andi": 0x0200, "eori": 0x0A00}


def modes_for(size, modes):
    return [m for m in modes if size == 8 or m not in WORD_ONLY]


def er_cycles(size, mode):
    # AND.L/OR.L Dy,Dx cost 6 and the byte and word immediate forms 10, unlike
    # the published 8: the table keeps those counts.
    if mode == "i":
        return 16 if size == 32 else 10
    return (6 if size == 32 else 4) + ea_time(mode, size)


def rmw_cycles(size, mode):
    return (12 if size == 32 else 8) + ea_time(mode, size)


def er_op(mn, size, mode):
    fm, fx = ea_fields(mode)
    match = BASES[mn] | (SIZE_BITS[size] << 6) | fx
    src = read_ea(mode, size)
    body = ["uint32_t r = %s;" % mask_expr("(%s) %s DX" % (src, OPS[mn]), size)
            if mn == "or" else "uint32_t r = (%s) & DX;" % src,
            write_dreg("DX", size, "r"),
            logic_flags(size, "r")]
    return op("%s_%d_er_%s" % (mn, size, mode), 0xF1C0 | fm, match, er_cycles(size, mode),
              "\n".join(body))


def rmw_body(size, mode, combine, pre=None):
    """Read-modify-write of a destination: combine(v) gives the new value."""
    body = list(pre or [])
    if mode == "d":
        body += ["uint32_t r = %s;" % mask_expr(combine("DY"), size),
                 write_dreg("DY", size, "r")]
    else:
        body += ["uint32_t ea = %s;" % ea_addr(mode, size),
                 "uint32_t r = %s;" % mask_expr(combine("m68ki_read_%d(ea)" % size), size),
                 "m68ki_write_%d(ea, r);" % size]
    body.append(logic_flags(size, "r"))
    return "\n".join(body)


def re_op(mn, size, mode):
    """AND/OR Dx,ea and EOR Dx,ea."""
    fm, fx = ea_fields(mode)
    if mn == "eor":
        match = 0xB100 | (SIZE_BITS[size] << 6) | fx
        name = "eor_%d_%s" % (size, mode)
        cycles = (8 if size == 32 else 4) if mode == "d" else rmw_cycles(size, mode)
    else:
        match = BASES[mn] | 0x100 | (SIZE_BITS[size] << 6) | fx
        name = "%s_%d_re_%s" % (mn, size, mode)
        cycles = rmw_cycles(size, mode)
    body = rmw_body(size, mode, lambda v: "%s %s DX" % (v, OPS[mn]))
    return op(name, 0xF1C0 | fm, match, cycles, body)


def not_op(size, mode):
    fm, fx = ea_fields(mode)
    match = 0x4600 | (SIZE_BITS[size] << 6) | fx
    cycles = (6 if size == 32 else 4) if mode == "d" else rmw_cycles(size, mode)
    body = rmw_body(size, mode, lambda v: "~%s" % v)
    return op("not_%d_%s" % (size, mode), 0xFFC0 | fm, match, cycles, body)


def imm_op(mn, size, mode):
    fm, fx = ea_fields(mode)
    match = BASES[mn] | (SIZE_BITS[size] << 6) | fx
    if mode == "d":
        cycles = 8 if size != 32 else (14 if mn == "andi" else 16)
    else:
        cycles = (20 if size == 32 else 12) + ea_time(mode, size)
    # The immediate comes before the destination's extension words.
    pre = ["uint32_t src = m68ki_read_imm_%d();" % size]
    body = rmw_body(size, mode, lambda v: "%s %s src" % (v, OPS[mn]), pre)
    return op("%s_%d_%s" % (mn, size, mode), 0xFFC0 | fm, match, cycles, body)


def ccr_sr_ops():
    out = []
    for mn in ("andi", "ori", "eori"):
        o = OPS[mn]
        # ANDI keeps the whole word: only bits 4-0 of the result matter.
        src = "m68ki_read_imm_16()" if mn == "andi" else "(m68ki_read_imm_16() & 0xFF)"
        out.append(op("%s_16_toc" % mn, 0xFFFF, BASES[mn] | 0x3C, 20,
                      "m68ki_set_ccr(m68ki_get_ccr() %s %s);" % (o, src)))
        # In user mode the immediate is not fetched.
        out.append(op("%s_16_tos" % mn, 0xFFFF, BASES[mn] | 0x7C, 20,
                      "if (!FLAG_S) {\n"
                      "    m68ki_exception_privilege_violation();\n"
                      "    return;\n"
                      "}\n"
                      "uint32_t src = m68ki_read_imm_16();\n"
                      "m68ki_set_sr(m68ki_get_sr() %s src);" % o))
    return out


def ops():
    out = []
    for mn in ("and", "or"):
        for size in SIZES:
            for mode in modes_for(size, ALL_8):
                out.append(er_op(mn, size, mode))
        for size in SIZES:
            for mode in modes_for(size, MEM_ALT_8):
                out.append(re_op(mn, size, mode))
    for size in SIZES:
        for mode in modes_for(size, DATA_ALT_8):
            out.append(re_op("eor", size, mode))
    for size in SIZES:
        for mode in modes_for(size, DATA_ALT_8):
            out.append(not_op(size, mode))
    for mn in ("andi", "ori", "eori"):
        for size in SIZES:
            for mode in modes_for(size, DATA_ALT_8):
                out.append(imm_op(mn, size, mode))
    return out + ccr_sr_ops()
