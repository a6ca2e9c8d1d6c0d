"""Instructions of the 68010 to 68040. Their words keep a place in the table,
and this core behaves as a 68000 does on them: the integer forms raise the
illegal-instruction exception, the coprocessor, FPU, PMMU and MOVE16 forms in
line 1111 the line-1111 exception. The exceptions are the FPU forms on the
68040 model and the PMMU forms on the models with a PMMU, which run the units
of src/m68k/fpu/. All cost 0 base cycles on the 68000, so the exception's own
cycles are what they cost there; the units' forms cost something in the
columns of the models that run them, so a loop of them ends a slice."""
from core import op, ea_fields, CONTROL

PRELUDE = r"""
#include "fpu/fpu.h"
#include "fpu/pmmu.h"
"""

CONDS = ["t", "f", "hi", "ls", "cc", "cs", "ne", "eq",
         "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"]

ILL = "m68ki_exception_illegal();"
LINEF = "m68ki_exception_1111();"

# CHK.L, MULL and DIVL take every data mode.
DATA = ["d", "ai", "pi", "pd", "di", "ix", "aw", "al", "pcdi", "pcix", "i"]
# MOVES and CAS: memory alterable, plus the A7 byte forms.
MEM_ALT_SIZED = ["ai", "pi", "pd", "di", "ix", "aw", "al"]
SIZES = [8, 16, 32]


def ea_op(name, base, mode, body=ILL, regfield=False):
    """An entry for base | EA, optionally with a free register in bits 9-11."""
    fm, fv = ea_fields(mode)
    mask = 0xFFC0 | fm
    if regfield:
        mask &= ~0x0E00
    return op(name, mask, base | fv, 0, body)


def illegal_forms():
    out = [op("bkpt", 0xFFF8, 0x4848, 0, ILL)]
    for mode in ["d", "ai", "pi", "pd", "di", "ix", "aw", "al"]:
        out.append(ea_op("move_16_frc_%s" % mode, 0x42C0, mode))
    out.append(op("movec_32_cr", 0xFFFF, 0x4E7A, 0, ILL))
    out.append(op("movec_32_rc", 0xFFFF, 0x4E7B, 0, ILL))
    # MOVES: size in bits 6-7 (00 byte, 01 word, 10 long).
    for i, s in enumerate(SIZES):
        modes = MEM_ALT_SIZED + (["pi7", "pd7"] if s == 8 else [])
        for mode in modes:
            out.append(ea_op("moves_%d_%s" % (s, mode), 0x0E00 | (i << 6), mode))
    out.append(op("rtd_32", 0xFFFF, 0x4E74, 0, ILL))
    # CAS: size in bits 9-10 (01 byte, 10 word, 11 long).
    for i, s in enumerate(SIZES):
        modes = MEM_ALT_SIZED + (["pi7", "pd7"] if s == 8 else [])
        for mode in modes:
            out.append(ea_op("cas_%d_%s" % (s, mode), 0x08C0 | ((i + 1) << 9), mode))
    out.append(op("cas2_16", 0xFFFF, 0x0CFC, 0, ILL))
    out.append(op("cas2_32", 0xFFFF, 0x0EFC, 0, ILL))
    for mode in DATA:
        out.append(ea_op("chk_32_%s" % mode, 0x4100, mode, regfield=True))
    # CHK2/CMP2: size in bits 9-10 (00 byte, 01 word, 10 long).
    for i, s in enumerate(SIZES):
        for mode in CONTROL:
            out.append(ea_op("chk2cmp2_%d_%s" % (s, mode), 0x00C0 | (i << 9), mode))
    for mode in CONTROL:
        out.append(ea_op("callm_32_%s" % mode, 0x06C0, mode))
    out.append(op("rtm_32", 0xFFF0, 0x06C0, 0, ILL))
    for i, s in enumerate(SIZES):
        out.append(ea_op("cmpi_%d_pcdi" % s, 0x0C00 | (i << 6), "pcdi"))
        out.append(ea_op("cmpi_%d_pcix" % s, 0x0C00 | (i << 6), "pcix"))
    out.append(ea_op("tst_16_a", 0x4A40, "a"))
    out.append(ea_op("tst_32_a", 0x4A80, "a"))
    for i, s in enumerate(SIZES):
        for mode in ["pcdi", "pcix", "i"]:
            out.append(ea_op("tst_%d_%s" % (s, mode), 0x4A00 | (i << 6), mode))
    out.append(op("extb_32", 0xFFF8, 0x49C0, 0, ILL))
    out.append(op("link_32", 0xFFF8, 0x4808, 0, ILL))
    out.append(op("link_32_a7", 0xFFFF, 0x480F, 0, ILL))
    for mode in DATA:
        out.append(ea_op("mull_32_%s" % mode, 0x4C00, mode))
    for mode in DATA:
        out.append(ea_op("divl_32_%s" % mode, 0x4C40, mode))
    # PACK 0x8140, UNPK 0x8180: X (bits 9-11) the destination, Y the source.
    for name, base in [("pack", 0x8140), ("unpk", 0x8180)]:
        out += [
            op("%s_16_rr" % name, 0xF1F8, base, 0, ILL),
            op("%s_16_mm" % name, 0xF1F8, base | 8, 0, ILL),
            op("%s_16_mm_ax7" % name, 0xFFF8, base | 0x0E08, 0, ILL),
            op("%s_16_mm_ay7" % name, 0xF1FF, base | 0x000F, 0, ILL),
            op("%s_16_mm_axy7" % name, 0xFFFF, base | 0x0E0F, 0, ILL),
        ]
    # TRAPcc: 0x50FC no operand, 0x50FA word, 0x50FB long.
    for i, cc in enumerate(CONDS):
        m = 0x50F8 | (i << 8)
        out.append(op("trap%s" % cc, 0xFFFF, m | 4, 0, ILL))
        out.append(op("trap%s_16" % cc, 0xFFFF, m | 2, 0, ILL))
        out.append(op("trap%s_32" % cc, 0xFFFF, m | 3, 0, ILL))
    # Bit fields: 1110 1ttt 11 EA.
    bf_read = ["d", "ai", "di", "ix", "aw", "al", "pcdi", "pcix"]
    bf_write = ["d", "ai", "di", "ix", "aw", "al"]
    for name, t in [("bftst", 0), ("bfextu", 1), ("bfchg", 2), ("bfexts", 3),
                    ("bfclr", 4), ("bfffo", 5), ("bfset", 6), ("bfins", 7)]:
        modes = bf_write if name in ("bfchg", "bfclr", "bfset", "bfins") else bf_read
        for mode in modes:
            out.append(ea_op("%s_32_%s" % (name, mode), 0xE8C0 | (t << 8), mode))
    return out


# Base cycles by class (68000, 68010, 68020, 68030, 68040) of the forms that
# run the FPU (68040) and the PMMU (68030 and 68040 classes).
FPU_CYCLES = (0, 0, 0, 0, 4)
PMMU_CYCLES = (0, 0, 0, 4, 4)


def line_f_forms():
    return [
        # Coprocessor forms: coprocessor id in bits 9-11.
        op("cpbcc_32", 0xF180, 0xF080, 0, LINEF),
        op("cpgen_32", 0xF1C0, 0xF000, 0, LINEF),
        op("cpscc_32", 0xF1C0, 0xF040, 0, LINEF),
        op("cpdbcc_32", 0xF1F8, 0xF048, 0, LINEF),
        op("cptrapcc_32", 0xF1F8, 0xF078, 0, LINEF),
        op("pmmu_32", 0xFE00, 0xF000, PMMU_CYCLES,
           "if (CPU.has_pmmu)\n    m68881_mmu_ops();\nelse\n    " + LINEF),
        op("040fpu0_32", 0xFF00, 0xF200, FPU_CYCLES,
           "if (m68k_has_fpu())\n    m68040_fpu_op0();\nelse\n    " + LINEF),
        op("040fpu1_32", 0xFF00, 0xF300, FPU_CYCLES,
           "if (m68k_has_fpu())\n    m68040_fpu_op1();\nelse\n    " + LINEF),
        op("pflush_32", 0xFFFF, 0xF518, 0, LINEF),
        # MOVE16 (Ax)+,(Ay)+ faults like any other line-1111 word here; a
        # loop of 0-cycle words would otherwise never end a slice.
        op("move16_32", 0xFFF8, 0xF620, 0, LINEF),
    ]


def ops():
    return illegal_forms() + line_f_forms()
