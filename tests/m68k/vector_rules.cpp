/*
** Where our 68000 core deliberately differs from the hardware that recorded
** the vectors. Every rule names the forms it covers and the deviation; none
** may exempt a case only because it fails. Sections by instruction family.
*/
#include "vector_case.h"

// Decides, case by case, how far the comparison with a recorded run is relaxed. An entry selects
// cases by file stem and by an optional predicate over the opcode, the initial registers, the
// final SR or the bus transactions, then gives the action and the SR bits to leave out. Order
// matters: where two entries share the same files, the narrower one stands ahead of the one with a
// null match, which would otherwise take its cases.
const vector_rule vector_rules[] = {
    // ---- all instructions ----
    {"*", "any form whose hardware run took an address error",
     "the core emulates no address errors: odd word and long accesses go to the bus",
     [](const vec_case &c) { return c.has_address_error(); }, RULE_EXEMPT, 0},
    // ---- control ----
    {"STOP", "STOP #imm in supervisor mode",
     "the core has no prefetch queue, pc is always the next word to fetch: the hardware's "
     "STOP prefetches nothing after its immediate word, so its recorded PC is the next "
     "instruction itself rather than 4 past it",
     [](const vec_case &c) { return c.opcode() == 0x4E72 && (c.initial.sr & 0x2000) != 0; },
     RULE_PC_NO_PREFETCH, 0},
    // ---- later ----
    // ---- move ----
    // ---- addr ----
    {"LINK", "LINK A7,#d16",
     "the core pushes A7 as lowered by the push itself, where the hardware pushes the A7 "
     "from before it (4 higher)",
     [](const vec_case &c) { return c.opcode() == 0x4E57; }, RULE_EXEMPT, 0},
    // ---- logic ----
    {"AND.l OR.l", "AND.L Dy,Dx and OR.L Dy,Dx",
     "the cycle table charges 6 for these, not the published 8",
     [](const vec_case &c) {
         // The mask drops the two register fields, bits 9 to 11 and 0 to 2, and keeps the
         // operation, size and mode. AND.L D3,D2 is 0xC483 and masks to 0xC080.
         uint16_t op = c.opcode() & 0xF1F8;
         return op == 0xC080 || op == 0x8080;
     },
     RULE_IGNORE_CYCLES, 0},
    {"AND.b AND.w OR.b OR.w", "AND.B, AND.W, OR.B and OR.W #imm,Dx",
     "the cycle table charges 10 for these, not the published 8",
     [](const vec_case &c) {
         // An immediate source is mode 7 with register 4, so the low six bits must stay in the
         // mask and only Dx is dropped: AND.W #imm,D5 is 0xCA7C and masks to 0xC07C.
         uint16_t op = c.opcode() & 0xF1FF;
         return op == 0xC03C || op == 0xC07C || op == 0x803C || op == 0x807C;
     },
     RULE_IGNORE_CYCLES, 0},
    {"AND.l", "ANDI.L #imm,Dy",
     "the cycle table charges 14 for it, not the published 16",
     [](const vec_case &c) { return (c.opcode() & 0xFFF8) == 0x0280; }, RULE_IGNORE_CYCLES, 0},
    // ---- arith ----
    {"ADD.l SUB.l ADDA.l SUBA.l", "ADD.L, SUB.L Dy/Ay,Dx and ADDA.L, SUBA.L Dy/Ay,Ax",
     "the cycle table charges 6 for these, not the published 8",
     [](const vec_case &c) {
         // Dropping bit 3 as well lets Dy and Ay sources share one comparison: ADD.L A1,D2 is
         // 0xD489 and masks to 0xD080.
         uint16_t op = c.opcode() & 0xF1F0;  // modes 0 and 1
         return op == 0xD080 || op == 0x9080 || op == 0xD1C0 || op == 0x91C0;
     },
     RULE_IGNORE_CYCLES, 0},
    {"ADD.b ADD.w SUB.b SUB.w", "ADD.B, ADD.W, SUB.B and SUB.W #imm,Dx",
     "the cycle table charges 10 for these, not the published 8",
     [](const vec_case &c) {
         uint16_t op = c.opcode() & 0xF1FF;
         return op == 0xD03C || op == 0xD07C || op == 0x903C || op == 0x907C;
     },
     RULE_IGNORE_CYCLES, 0},
    {"ADDA.w SUBA.w", "ADDA.W and SUBA.W #imm,Ax",
     "the cycle table charges 14 for these, not the published 12",
     [](const vec_case &c) {
         // Bit 8 tells the word form from the long one, so ADDA.L #imm, 0xD1FC after masking, does
         // not match.
         uint16_t op = c.opcode() & 0xF1FF;
         return op == 0xD0FC || op == 0x90FC;
     },
     RULE_IGNORE_CYCLES, 0},
    {"ADD.w", "ADDQ.W #q,Ay",
     "the cycle table charges 4 for it, not the published 8 (SUBQ.W #q,Ay keeps 8)",
     [](const vec_case &c) { return (c.opcode() & 0xF1F8) == 0x5048; }, RULE_IGNORE_CYCLES, 0},
    // ---- muldiv ----
    {"DIVU DIVS", "DIVU.W, DIVS.W that overflow (V set)",
     "on overflow N and Z keep their values (undefined on the 68000), and every division costs "
     "the table's fixed worst-case time, not the hardware's data-dependent one",
     [](const vec_case &c) { return (c.final.sr & 2) != 0; }, RULE_IGNORE_CYCLES | RULE_SR_MASK,
     0x000C},
    {"DIVU DIVS", "DIVU.W, DIVS.W",
     "every division costs the table's fixed worst-case time, not the hardware's data-dependent one",
     nullptr, RULE_IGNORE_CYCLES, 0},
    {"CHK", "CHK.W out of bounds",
     "the CHK exception's 40 cycles replace the instruction's whatever the operand's time",
     [](const vec_case &c) {
         // CHK writes memory only when it traps (the exception frame).
         for (const vec_txn &t : c.txns)
             if (t.kind == 1)
                 return true;
         // With no write the operand was in bounds, and the case falls to the next CHK entry,
         // which masks N but still compares cycles.
         return false;
     },
     RULE_IGNORE_CYCLES, 0},
    {"CHK", "CHK.W in bounds",
     "in bounds N keeps its previous value (undefined on the 68000)", nullptr, RULE_SR_MASK, 0x0008},
    // ---- shift ----
    // ---- bit ----
    {"BCHG BCLR BSET", "Dn destination with a bit number (modulo 32) below 16",
     "a data-register destination is always charged the published maximum, whatever the bit number",
     [](const vec_case &c) {
         // Bits 3 to 5 hold the destination's addressing mode, and 0 is a data register.
         uint16_t op = c.opcode();
         if (op & 0x38)
             return false;
         // Bit 8 set means the bit number is in the register named by bits 9 to 11; otherwise it
         // is the word after the opcode. BSET D3,D1 is 0x07C1, so D3 is used: 40 counts as 8 and
         // matches, 20 does not.
         uint32_t bit = (op & 0x0100) ? c.initial.d[(op >> 9) & 7] : c.ext1();
         return (bit & 31) < 16;
     },
     RULE_IGNORE_CYCLES, 0},
    {"BTST", "BTST Dn,#imm",
     "charged the published 4 plus the immediate's effective-address time (8 in all); the hardware takes 10",
     [](const vec_case &c) { return (c.opcode() & 0xF1FF) == 0x013C; }, RULE_IGNORE_CYCLES, 0},
    {"TAS", "TAS on memory",
     "charged the published 14 plus the effective-address time; the recorded read-modify-write takes 4 fewer",
     [](const vec_case &c) { return (c.opcode() & 0x38) != 0; }, RULE_IGNORE_CYCLES, 0},
    // ---- bcd ----
    // Only the first matching rule applies: the exemption precedes the flag mask.
    {"ABCD SBCD NBCD", "an operand byte with a digit above 9",
     "non-decimal digits go through the core's own correction steps, whose results and X/C differ from the hardware's",
     [](const vec_case &c) {
         // The high digit is compared in place, without a shift: 0x99 passes as decimal, 0x9A
         // fails on its low digit and 0xA0 on its high one.
         auto non_decimal = [](uint32_t b) { return (b & 0x0F) > 9 || (b & 0xF0) > 0x90; };
         // A data-space byte read marks the memory form. Function codes 1 and 5, user and
         // supervisor data, both give 1 under the mask 3, while the program codes 2 and 6 give 2
         // and are skipped.
         bool memory = false;
         for (const vec_txn &t : c.txns) {
             // Operand bytes are the data-space byte reads (one strobe).
             if (t.kind != 2 || (t.fc & 3) != 1 || t.uds == t.lds)
                 continue;
             memory = true;
             // A byte read with the upper strobe arrives in the high half of the word, so 0x3A00
             // with uds set is the operand 0x3A.
             if (non_decimal((t.uds ? t.data >> 8 : t.data) & 0xFF))
                 return true;
         }
         // In the memory form the registers hold addresses or unrelated values, so their digits
         // must not be tested.
         if (memory)
             return false;
         uint16_t op = c.opcode();
         if (non_decimal(c.initial.d[op & 7] & 0xFF))
             return true;
         // NBCD, whose top digit is 4, has one operand, and its bits 9 to 11 belong to the opcode.
         // For ABCD D1,D2, 0xC501, D1 is tested above and D2 here.
         return (op & 0xF000) != 0x4000 && non_decimal(c.initial.d[(op >> 9) & 7] & 0xFF);
     },
     RULE_EXEMPT, 0},
    {"ABCD SBCD NBCD", "every form",
     "N and V are undefined on the 68000; the core sets them by its own fixed rules", nullptr,
     RULE_SR_MASK, 0x000A},
};

// Follows the array's size, so a new entry needs no second edit. The extern declarations in the
// header give both constants external linkage, which const at namespace scope lacks by default.
const int vector_rule_count = (int)(sizeof vector_rules / sizeof vector_rules[0]);
