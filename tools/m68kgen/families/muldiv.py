"""Word multiply, divide and bounds check: MULU, MULS, DIVU, DIVS and CHK,
each with the eleven data source modes.

The source word is fetched (with its extension words and register steps)
before anything else happens, so a trap stacks the address after the
operand. MULU and MULS charge their bit-dependent time here; the divisions
always cost their table time. Division overflow and CHK set the flags the
68000 leaves undefined by fixed rules: overflow keeps N and Z, CHK clears V
and C and sets Z from the register whatever follows.
"""
from core import op, ea_fields, ea_time, read_ea

SRC_MODES = ["d", "ai", "pi", "pd", "di", "ix", "aw", "al", "pcdi", "pcix", "i"]

PRELUDE = r"""
#include <bit>

/* Divide overflow: V set, C clear, Dn, N and Z untouched. */
static inline void m68ki_div_overflow(void)
{
    FLAG_V = 0x80;
    FLAG_C = 0;
}
"""

MULU = """\
uint32_t src = {src};
uint32_t &dx = DX;
USE_CYCLES(std::popcount(src) * 2);
uint32_t res = mask_16(dx) * src;
dx = res;
FLAG_N = nflag_32(res);
FLAG_Z = res;
FLAG_V = 0;
FLAG_C = 0;"""

# A bit that differs from the one below it (bit -1 being 0) costs 2 cycles.
MULS = """\
uint32_t src = {src};
uint32_t &dx = DX;
USE_CYCLES(std::popcount((src ^ (src << 1)) & 0xFFFF) * 2);
uint32_t res = (uint32_t)((int32_t)(int16_t)dx * (int32_t)(int16_t)src);
dx = res;
FLAG_N = nflag_32(res);
FLAG_Z = res;
FLAG_V = 0;
FLAG_C = 0;"""

# Both divisions trap on a zero divisor once the operand is fetched.
DIV_START = """\
uint32_t src = {src};
if (src == 0) {{
    m68ki_exception_trap(5);
    return;
}}
uint32_t &dx = DX;
"""

DIVU = DIV_START + """\
uint32_t q = dx / src;
uint32_t r = dx % src;
if (q > 0xFFFF) {{
    m68ki_div_overflow();
    return;
}}
dx = (r << 16) | q;
FLAG_N = nflag_16(q);
FLAG_Z = q;
FLAG_V = 0;
FLAG_C = 0;"""

# 0x80000000 / -1 is caught before the host division, which would trap.
DIVS = DIV_START + """\
if (dx == 0x80000000u && src == 0xFFFF) {{
    m68ki_div_overflow();
    return;
}}
int32_t dividend = (int32_t)dx;
int32_t divisor = (int16_t)src;
int32_t q = dividend / divisor;
int32_t r = dividend % divisor;
if (q < -32768 || q > 32767) {{
    m68ki_div_overflow();
    return;
}}
uint32_t uq = (uint32_t)q & 0xFFFF;
dx = (((uint32_t)r & 0xFFFF) << 16) | uq;
FLAG_N = nflag_16(uq);
FLAG_Z = uq;
FLAG_V = 0;
FLAG_C = 0;"""

CHK = """\
int32_t bound = (int16_t)({src});
uint32_t low = mask_16(DX);
int32_t value = (int16_t)low;
FLAG_Z = low;
FLAG_V = 0;
FLAG_C = 0;
if (value < 0) {{
    FLAG_N = 0x80;
    m68ki_exception_trap(6);
    return;
}}
if (value > bound) {{
    FLAG_N = 0;
    m68ki_exception_trap(6);
}}"""

INSNS = [
    # mnemonic, opcode base, base cycles before the EA time, body
    ("mulu", 0xC0C0, 38, MULU),
    ("muls", 0xC1C0, 38, MULS),
    ("divu", 0x80C0, 140, DIVU),
    ("divs", 0x81C0, 158, DIVS),
    ("chk", 0x4180, 10, CHK),
]


def ops():
    out = []
    for mn, base, cycles, body in INSNS:
        for mode in SRC_MODES:
            fm, fx = ea_fields(mode)
            out.append(op("%s_16_%s" % (mn, mode), 0xF1C0 | fm, base | fx,
                          cycles + ea_time(mode, 16), body.format(src=read_ea(mode, 16))))
    return out
