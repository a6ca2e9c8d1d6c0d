"""Address and register instructions: LEA, PEA, EXG, SWAP, EXT, LINK, UNLK,
and CLR.

LEA, PEA, LINK, UNLK and EXG leave the condition codes alone. CLR never reads
its destination, although its cycle counts include the read the hardware
makes before the write.
"""
from core import op, ea_fields, ea_addr, ea_time, write_dreg, logic_flags, DATA_ALT_8

LEA_CYCLES = {"ai": 4, "di": 8, "ix": 12, "aw": 8, "al": 12, "pcdi": 8, "pcix": 12}
PEA_CYCLES = {"ai": 12, "di": 16, "ix": 20, "aw": 16, "al": 20, "pcdi": 16, "pcix": 20}
ADDR_MODES = ["ai", "di", "ix", "aw", "al", "pcdi", "pcix"]

SIZE_BITS = {8: 0, 16: 1, 32: 2}


def lea_pea():
    out = []
    for mode in ADDR_MODES:
        fm, fx = ea_fields(mode)
        out.append(op("lea_32_%s" % mode, 0xF1C0 | fm, 0x41C0 | fx, LEA_CYCLES[mode],
                      "AX = %s;" % ea_addr(mode, 32)))
        # The address is taken before the push moves A7.
        out.append(op("pea_32_%s" % mode, 0xFFC0 | fm, 0x4840 | fx, PEA_CYCLES[mode],
                      "uint32_t ea = %s;\nm68ki_push_32(ea);" % ea_addr(mode, 32)))
    return out


def registers():
    return [
        op("exg_32_dd", 0xF1F8, 0xC140, 6, "uint32_t t = DX;\nDX = DY;\nDY = t;"),
        op("exg_32_aa", 0xF1F8, 0xC148, 6, "uint32_t t = AX;\nAX = AY;\nAY = t;"),
        op("exg_32_da", 0xF1F8, 0xC188, 6, "uint32_t t = DX;\nDX = AY;\nAY = t;"),
        op("swap_32", 0xFFF8, 0x4840, 4,
           "uint32_t r = (DY << 16) | (DY >> 16);\nDY = r;\n" + logic_flags(32, "r")),
        op("ext_16", 0xFFF8, 0x4880, 4,
           "uint32_t r = mask_16(sext_8(DY));\n" + write_dreg("DY", 16, "r") + "\n" +
           logic_flags(16, "r")),
        op("ext_32", 0xFFF8, 0x48C0, 4,
           "uint32_t r = sext_16(DY);\nDY = r;\n" + logic_flags(32, "r")),
        # The push is written before the displacement is fetched.
        op("link_16", 0xFFF8, 0x4E50, 16,
           "REG_SP -= 4;\nm68ki_write_32(REG_SP, AY);\nAY = REG_SP;\n"
           "REG_SP += sext_16(m68ki_read_imm_16());"),
        op("link_16_a7", 0xFFFF, 0x4E57, 16,
           "REG_SP -= 4;\nm68ki_write_32(REG_SP, REG_SP);\n"
           "REG_SP += sext_16(m68ki_read_imm_16());"),
        op("unlk_32", 0xFFF8, 0x4E58, 12,
           "uint32_t frame = AY;\nREG_SP = frame + 4;\nAY = m68ki_read_32(frame);"),
        op("unlk_32_a7", 0xFFFF, 0x4E5F, 12, "REG_SP = m68ki_read_32(REG_SP);"),
    ]


def clr():
    out = []
    flags = "FLAG_N = 0; FLAG_Z = 0; FLAG_V = 0; FLAG_C = 0;"
    for size in (8, 16, 32):
        for mode in DATA_ALT_8:
            if mode in ("pi7", "pd7") and size != 8:
                continue
            fm, fx = ea_fields(mode)
            match = 0x4200 | (SIZE_BITS[size] << 6) | fx
            if mode == "d":
                body = write_dreg("DY", size, "0") + "\n" + flags
                cycles = 6 if size == 32 else 4
            else:
                body = "m68ki_write_%d(%s, 0);\n%s" % (size, ea_addr(mode, size), flags)
                cycles = (12 if size == 32 else 8) + ea_time(mode, size)
            out.append(op("clr_%d_%s" % (size, mode), 0xFFC0 | fm, match, cycles, body))
    return out


def ops():
    return lea_pea() + registers() + clr()
