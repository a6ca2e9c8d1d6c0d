"""Shared pieces of the 68000 handler generator.

A family module builds a list of Op records with `op(...)`. Each record is one
entry of the handler table and one C++ handler function. The helpers below
turn an addressing-mode suffix into opcode bits, base cycles and C++
expressions, so that families only say what their instructions do.
"""

GROUP_MASKS = [
    (0xF000, 0xF100, 0xF180, 0xF1C0, 0xFE00),  # group 1
    (0xFF00,),
    (0xF1F8,),
    (0xFFF0,),
    (0xF1FF,),
    (0xFFF8,),
    (0xFFFF,),
]


def group_of(mask):
    for i, masks in enumerate(GROUP_MASKS):
        if mask in masks:
            return i + 1
    raise ValueError("mask %04X fits no group" % mask)


class Op:
    def __init__(self, name, mask, match, cycles, body):
        if not name.startswith("m68k_op_"):
            name = "m68k_op_" + name
        self.name = name
        self.mask = mask
        self.match = match
        # Base cycles of the classes 68000, 68010, 68020, 68030, 68040: one
        # number for all of them, or a tuple of five.
        self.cycles = tuple(cycles) if isinstance(cycles, (tuple, list)) else (cycles,) * 5
        if len(self.cycles) != 5:
            raise ValueError("%s: cycles need five classes" % name)
        self.body = body
        self.group = group_of(mask)
        if match & ~mask & 0xFFFF:
            raise ValueError("%s: match %04X has bits outside mask %04X" % (name, match, mask))


def op(name, mask, match, cycles, body):
    return Op(name, mask, match, cycles, body)


# ---- addressing modes ----
# suffix -> (mode field, fixed register or None)
EA_MODES = {
    "d": (0, None), "a": (1, None), "ai": (2, None), "pi": (3, None), "pi7": (3, 7),
    "pd": (4, None), "pd7": (4, 7), "di": (5, None), "ix": (6, None), "aw": (7, 0),
    "al": (7, 1), "pcdi": (7, 2), "pcix": (7, 3), "i": (7, 4),
}

# Common sets of modes.
ALL = ["d", "a", "ai", "pi", "pd", "di", "ix", "aw", "al", "pcdi", "pcix", "i"]
ALL_8 = ["d", "ai", "pi", "pi7", "pd", "pd7", "di", "ix", "aw", "al", "pcdi", "pcix", "i"]
DATA_ALT = ["d", "ai", "pi", "pd", "di", "ix", "aw", "al"]
DATA_ALT_8 = ["d", "ai", "pi", "pi7", "pd", "pd7", "di", "ix", "aw", "al"]
MEM_ALT = ["ai", "pi", "pd", "di", "ix", "aw", "al"]
MEM_ALT_8 = ["ai", "pi", "pi7", "pd", "pd7", "di", "ix", "aw", "al"]
CONTROL = ["ai", "di", "ix", "aw", "al", "pcdi", "pcix"]


def ea_fields(mode):
    """(mask bits, match bits) of the low six opcode bits for a mode suffix."""
    m, r = EA_MODES[mode]
    if r is None:
        return 0x38, m << 3
    return 0x3F, (m << 3) | r


def ea_fields_dst(mode):
    """The same for MOVE's destination field (register in 9-11, mode in 6-8)."""
    m, r = EA_MODES[mode]
    if r is None:
        return 0x1C0, m << 6
    return 0xFC0, (m << 6) | (r << 9)


# Effective-address times (byte/word, long) of the published 68000 tables.
EA_TIME = {
    "d": (0, 0), "a": (0, 0), "ai": (4, 8), "pi": (4, 8), "pi7": (4, 8), "pd": (6, 10),
    "pd7": (6, 10), "di": (8, 12), "ix": (10, 14), "aw": (8, 12), "al": (12, 16),
    "pcdi": (8, 12), "pcix": (10, 14), "i": (4, 8),
}


def ea_time(mode, size):
    return EA_TIME[mode][1 if size == 32 else 0]


def ea_addr(mode, size, side="y"):
    """C++ expression computing the address of a memory operand (with the
    register update of (An)+ and -(An) and the extension-word fetch)."""
    s = side
    if mode == "ai":
        return "ea_a%s_ai()" % s
    if mode in ("pi", "pd"):
        return "ea_a%s_%s_%d()" % (s, mode, size)
    if mode == "pi7":
        return "ea_a7_pi_8()"
    if mode == "pd7":
        return "ea_a7_pd_8()"
    if mode in ("di", "ix"):
        return "ea_a%s_%s()" % (s, mode)
    if mode in ("aw", "al", "pcdi", "pcix"):
        return "ea_%s()" % mode
    raise ValueError("mode %s has no address" % mode)


def reg_expr(mode, side="y"):
    """C++ lvalue of a register operand (d or a)."""
    r = "D" if mode == "d" else "A"
    return r + side.upper()


def read_ea(mode, size, side="y"):
    """C++ expression for a source operand, zero-extended from its size."""
    if mode == "d":
        return mask_expr("D" + side.upper(), size)
    if mode == "a":
        return mask_expr("A" + side.upper(), size)
    if mode == "i":
        return {8: "m68ki_read_imm_8()", 16: "m68ki_read_imm_16()", 32: "m68ki_read_imm_32()"}[size]
    return "m68ki_read_%d(%s)" % (size, ea_addr(mode, size, side))


def mask_expr(expr, size):
    if size == 32:
        return expr
    return "mask_%d(%s)" % (size, expr)


def is_mem(mode):
    return mode not in ("d", "a", "i")


def size_mask(size):
    return {8: "0xFF", 16: "0xFFFF", 32: "0xFFFFFFFF"}[size]


def write_dreg(reg, size, value):
    """C++ statement writing the low byte/word (or all) of a data register."""
    if size == 8:
        return "%s = (%s & 0xFFFFFF00u) | ((%s) & 0xFF);" % (reg, reg, value)
    if size == 16:
        return "%s = (%s & 0xFFFF0000u) | ((%s) & 0xFFFF);" % (reg, reg, value)
    return "%s = (%s);" % (reg, value)


def nflag(size, r):
    return "nflag_%d(%s)" % (size, r)


def logic_flags(size, r):
    """Flags of a move or logical result r (already masked to size)."""
    return "FLAG_N = %s; FLAG_Z = %s; FLAG_V = 0; FLAG_C = 0;" % (nflag(size, r), r)
