"""Program control: branches, DBcc, Scc, jumps, returns, traps, STOP, RESET,
NOP and the exception words.

BRA and JMP to their own address and STOP cut the slice short, so that a
program waiting in an idle loop costs no host time; with m68k_slice_cuts at
0 they cost only their own cycles (STOP still ends the slice)."""
from core import op, ea_fields, ea_addr, CONTROL

# Condition codes in opcode order (bits 8-11).
CONDS = ["t", "f", "hi", "ls", "cc", "cs", "ne", "eq",
         "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"]

PRELUDE = r"""
/* The instruction jumped to itself: keep only the remainder of the slice
** below one pass, so the run loop's own subtraction ends it. */
static inline void m68ki_idle_check(void)
{
    if (REG_PC == REG_PPC && m68k_slice_cuts) {
        int32_t c = CPU.cycle_row[REG_IR];
        if (c > 0)
            m68ki_remaining_cycles %= c;
    }
}
"""

SCC_MEM_CYCLES = {"ai": 12, "pi": 12, "pi7": 12, "pd": 14, "pd7": 14,
                  "di": 16, "ix": 18, "aw": 16, "al": 20}
JMP_CYCLES = dict(zip(CONTROL, [8, 10, 14, 10, 12, 10, 14]))
JSR_CYCLES = dict(zip(CONTROL, [16, 18, 22, 18, 20, 18, 22]))

# Byte and word branch bodies (the _32 form is the byte form with d = -1).
B8 = "REG_PC += sext_8(REG_IR);"
B16 = "uint32_t base = REG_PC;\nREG_PC = base + sext_16(m68ki_read_imm_16());"


def branches():
    out = [
        op("bra_8", 0xFF00, 0x6000, 10, B8 + "\nm68ki_idle_check();"),
        op("bra_16", 0xFFFF, 0x6000, 10, B16 + "\nm68ki_idle_check();"),
        op("bra_32", 0xFFFF, 0x60FF, 10, "REG_PC -= 1;"),
        op("bsr_8", 0xFF00, 0x6100, 18, "m68ki_push_32(REG_PC);\n" + B8),
        op("bsr_16", 0xFFFF, 0x6100, 18,
           "uint32_t base = REG_PC;\nuint32_t d = m68ki_read_imm_16();\n"
           "m68ki_push_32(REG_PC);\nREG_PC = base + sext_16(d);"),
        op("bsr_32", 0xFFFF, 0x61FF, 18, "m68ki_push_32(REG_PC);\nREG_PC -= 1;"),
    ]
    for i, cc in enumerate(CONDS):
        if i < 2:
            continue
        m = 0x6000 | (i << 8)
        out.append(op("b%s_8" % cc, 0xFF00, m, 10,
                      "if (cond_%s()) {\n    %s\n    return;\n}\n"
                      "USE_CYCLES(CPU.bcc_b_not_taken_extra);" % (cc, B8)))
        out.append(op("b%s_16" % cc, 0xFFFF, m, 10,
                      "if (cond_%s()) {\n    uint32_t base = REG_PC;\n"
                      "    REG_PC = base + sext_16(m68ki_read_imm_16());\n    return;\n}\n"
                      "REG_PC += 2;\nUSE_CYCLES(CPU.bcc_w_not_taken_extra);" % cc))
        out.append(op("b%s_32" % cc, 0xFFFF, m | 0xFF, 10,
                      "if (cond_%s()) {\n    REG_PC -= 1;\n    return;\n}\n"
                      "USE_CYCLES(CPU.bcc_b_not_taken_extra);" % cc))
    return out


def dbcc():
    out = []
    loop = ("uint32_t r = (DY - 1) & 0xFFFF;\n"
            "DY = (DY & 0xFFFF0000u) | r;\n"
            "if (r != 0xFFFF) {\n"
            "    uint32_t base = REG_PC;\n"
            "    REG_PC = base + sext_16(m68ki_read_imm_16());\n"
            "    USE_CYCLES(CPU.dbcc_loop_extra);\n"
            "    return;\n"
            "}\n"
            "REG_PC += 2;\n"
            "USE_CYCLES(CPU.dbcc_expired_extra);")
    for i, cc in enumerate(CONDS):
        m = 0x50C8 | (i << 8)
        if cc == "t":
            body = "REG_PC += 2;"
        elif cc == "f":
            body = loop
        else:
            body = "if (cond_%s()) {\n    REG_PC += 2;\n    return;\n}\n%s" % (cc, loop)
        out.append(op("db%s_16" % cc, 0xFFF8, m, 12, body))
    return out


def scc():
    out = []
    for i, cc in enumerate(CONDS):
        base = 0x50C0 | (i << 8)
        # Dn
        if cc == "t":
            body, cyc = "DY |= 0xFF;", 6
        elif cc == "f":
            body, cyc = "DY &= 0xFFFFFF00u;", 4
        else:
            body = ("if (cond_%s()) {\n    DY |= 0xFF;\n    USE_CYCLES(CPU.scc_true_extra);\n"
                    "    return;\n}\nDY &= 0xFFFFFF00u;" % cc)
            cyc = 4
        out.append(op("s%s_8_d" % cc, 0xFFF8, base, cyc, body))
        # Memory: written without being read first.
        val = {"t": "0xFF", "f": "0"}.get(cc, "cond_%s() ? 0xFF : 0" % cc)
        for mode in ["ai", "pi", "pi7", "pd", "pd7", "di", "ix", "aw", "al"]:
            fm, fv = ea_fields(mode)
            out.append(op("s%s_8_%s" % (cc, mode), 0xFFC0 | fm, base & ~0x3F | fv,
                          SCC_MEM_CYCLES[mode],
                          "uint32_t ea = %s;\nm68ki_write_8(ea, %s);" % (ea_addr(mode, 8), val)))
    return out


def jumps():
    out = []
    for mode in CONTROL:
        fm, fv = ea_fields(mode)
        out.append(op("jmp_32_%s" % mode, 0xFFC0 | fm, 0x4EC0 | fv, JMP_CYCLES[mode],
                      "REG_PC = %s;\nm68ki_idle_check();" % ea_addr(mode, 32)))
        out.append(op("jsr_32_%s" % mode, 0xFFC0 | fm, 0x4E80 | fv, JSR_CYCLES[mode],
                      "uint32_t ea = %s;\nm68ki_push_32(REG_PC);\nREG_PC = ea;" % ea_addr(mode, 32)))
    return out


def misc():
    return [
        op("rts_32", 0xFFFF, 0x4E75, 16, "REG_PC = m68ki_pull_32();"),
        op("rtr_32", 0xFFFF, 0x4E77, 20,
           "m68ki_set_ccr(m68ki_pull_16() & 0x1F);\nREG_PC = m68ki_pull_32();"),
        op("rte_32", 0xFFFF, 0x4E73, 20,
           "if (!FLAG_S) {\n    m68ki_exception_privilege_violation();\n    return;\n}\n"
           "uint32_t sr = m68ki_pull_16();\n"
           "REG_PC = m68ki_pull_32();\n"
           "/* An interrupt the new mask allows is taken here, stacking the\n"
           "** popped pc. */\n"
           "m68ki_set_sr(sr);\n"
           "CPU.instr_mode = 0;\n"
           "CPU.run_mode = 0;"),
        op("trap", 0xFFF0, 0x4E40, 4, "m68ki_exception_trap(32 + (REG_IR & 15));"),
        op("trapv", 0xFFFF, 0x4E76, 4,
           "if (FLAG_V & 0x80)\n    m68ki_exception_trap(7);"),
        op("stop", 0xFFFF, 0x4E72, 4,
           "if (!FLAG_S) {\n    m68ki_exception_privilege_violation();\n    return;\n}\n"
           "uint32_t v = m68ki_read_imm_16();\n"
           "CPU.stop_state |= 1;\n"
           "m68ki_set_sr(v);\n"
           "/* The slice ends after the STOP, even when an interrupt was just\n"
           "** taken; that interrupt's cycles fall out of this slice. */\n"
           "int32_t c = CPU.cycle_row[REG_IR];\n"
           "if (!m68k_slice_cuts) {\n"
           "    m68k_end_timeslice();\n"
           "    return;\n"
           "}\n"
           "if (m68ki_remaining_cycles >= c)\n"
           "    m68ki_remaining_cycles = c;\n"
           "else if (c > 0)\n"
           "    m68ki_remaining_cycles %= c;"),
        op("reset", 0xFFFF, 0x4E70, 0,
           "if (!FLAG_S) {\n    m68ki_exception_privilege_violation();\n    return;\n}\n"
           "USE_CYCLES(CPU.reset_instr_extra);"),
        op("nop", 0xFFFF, 0x4E71, 4, ""),
    ]


def ops():
    return branches() + dbcc() + scc() + jumps() + misc() + [
        op("1010", 0xF000, 0xA000, 4, "m68ki_exception_1010();"),
        op("1111", 0xF000, 0xF000, 4, "m68ki_exception_1111();"),
        op("illegal", 0xFFFF, 0x4AFC, 4, "m68ki_exception_illegal();"),
    ]
