"""Packed-decimal arithmetic: ABCD, SBCD (register and -(Ay),-(Ax) forms)
and NBCD. N and V, undefined on the hardware, follow the fixed rules of the
helpers below, and so do results of non-decimal digits. Z is only ever
cleared, so a chain over a multi-byte number ends with Z set only when every
byte was zero.
"""
from core import op, ea_fields, ea_addr, ea_time, DATA_ALT_8

PRELUDE = r'''
// d + s + X in decimal; sets X, C, N, V and clears Z on a non-zero result.
static inline uint32_t bcd_add(uint32_t s, uint32_t d)
{
    uint32_t res = (s & 0x0F) + (d & 0x0F) + ((FLAG_X >> 8) & 1);
    uint32_t v = ~res;
    if (res > 9)
        res += 6;
    res += (s & 0xF0) + (d & 0xF0);
    FLAG_X = FLAG_C = (res > 0x99) ? 0x100 : 0;
    if (FLAG_C)
        res -= 0xA0;
    FLAG_V = v & res;
    FLAG_N = res;
    res &= 0xFF;
    FLAG_Z |= res;
    return res;
}

// d - s - X in decimal; the low digit may go negative, compared unsigned.
static inline uint32_t bcd_sub(uint32_t s, uint32_t d)
{
    uint32_t res = (d & 0x0F) - (s & 0x0F) - ((FLAG_X >> 8) & 1);
    uint32_t v = ~res;
    if (res > 9)
        res -= 6;
    res += (d & 0xF0) - (s & 0xF0);
    FLAG_X = FLAG_C = (res > 0x99) ? 0x100 : 0;
    if (FLAG_C)
        res += 0xA0;
    res &= 0xFF;
    FLAG_V = v & res;
    FLAG_N = res;
    FLAG_Z |= res;
    return res;
}

// 0 - d - X in decimal. Returns false when the operand stays unwritten
// (d + X is 0 modulo 256): then X, C and V are cleared and N is set.
static inline bool bcd_neg(uint32_t d, uint32_t *out)
{
    uint32_t t = (0x9A - d - ((FLAG_X >> 8) & 1)) & 0xFF;
    if (t == 0x9A) {
        FLAG_V = 0;
        FLAG_X = FLAG_C = 0;
        FLAG_N = 0x9A;
        return false;
    }
    uint32_t r = ((t & 0x0F) == 0x0A) ? ((t & 0xF0) + 0x10) & 0xFF : t;
    FLAG_V = ~t & r;
    FLAG_Z |= r;
    FLAG_X = FLAG_C = 0x100;
    FLAG_N = r;
    *out = r;
    return true;
}
'''

# memory-form variants: (suffix, mask, source address, destination address)
MM_FORMS = [
    ("mm", 0xF1F8, 0x0008, "ea_ay_pd_8()", "ea_ax_pd_8()"),
    ("mm_ay7", 0xF1FF, 0x000F, "ea_a7_pd_8()", "ea_ax_pd_8()"),
    ("mm_ax7", 0xFFF8, 0x0E08, "ea_ay_pd_8()", "ea_a7_pd_8()"),
    ("mm_axy7", 0xFFFF, 0x0E0F, "ea_a7_pd_8()", "ea_a7_pd_8()"),
]


def two_operand(mn, base, fn):
    out = [op("%s_8_rr" % mn, 0xF1F8, base, 6,
              "uint32_t res = %s(mask_8(DY), mask_8(DX));\n" % fn +
              "DX = (DX & 0xFFFFFF00u) | res;")]
    for suffix, mask, match, src, dst in MM_FORMS:
        # Source operand first, then the destination's decrement and read.
        body = ("uint32_t s = m68ki_read_8(%s);\n" % src +
                "uint32_t ea = %s;\n" % dst +
                "m68ki_write_8(ea, %s(s, m68ki_read_8(ea)));" % fn)
        out.append(op("%s_8_%s" % (mn, suffix), mask, base | match, 18, body))
    return out


def nbcd_op(mode):
    fm, fx = ea_fields(mode)
    mask = 0xFFC0 | fm
    match = 0x4800 | fx
    if mode == "d":
        body = ("uint32_t r;\n"
                "if (bcd_neg(mask_8(DY), &r))\n"
                "    DY = (DY & 0xFFFFFF00u) | r;")
        return op("nbcd_8_d", mask, match, 6, body)
    body = ("uint32_t ea = %s;\n" % ea_addr(mode, 8) +
            "uint32_t r;\n"
            "if (bcd_neg(m68ki_read_8(ea), &r))\n"
            "    m68ki_write_8(ea, r);")
    return op("nbcd_8_%s" % mode, mask, match, 8 + ea_time(mode, 8), body)


def ops():
    out = two_operand("abcd", 0xC100, "bcd_add")
    out += two_operand("sbcd", 0x8100, "bcd_sub")
    out += [nbcd_op(m) for m in DATA_ALT_8]
    return out
