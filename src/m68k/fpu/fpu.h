/*
** The floating-point unit of the core's 68040 model: the coprocessor-1
** instructions of line 1111 (FMOVE, FMOVEM, the arithmetic group, FScc,
** FBcc, FSAVE, FRESTORE) on the extended registers of `m68ki_cpu`, and the
** operand accessors that the FPU and the PMMU share. The opcode handlers
** call in here only on the models that have the unit; every other model
** takes the line-1111 exception as the 68000 does.
**
** A form this unit does not carry out (an opmode outside its set, an
** addressing mode an operand cannot take, a condition above 31) takes the
** line-1111 exception with the data and address registers as they were
** when the instruction started, so a handler can emulate it. Arithmetic
** exceptions raise nothing.
*/
#ifndef SV_FPU_H
#define SV_FPU_H

#include "m68kcpu.h"
#include "fpu_float.h"

/* FPSR condition bits. */
constexpr uint32_t FPCC_N = 0x08000000;
constexpr uint32_t FPCC_Z = 0x04000000;
constexpr uint32_t FPCC_I = 0x02000000;
constexpr uint32_t FPCC_NAN = 0x01000000;

/* Entries into FPU and PMMU code since the process started; the 68000 model
** never adds to it. */
extern uint64_t m68k_coprocessor_entries;

/* Takes the line-1111 exception for a form the FPU or PMMU does not carry
** out, the data and address registers put back as the instruction found
** them. */
void m68k_coprocessor_refuse(void);

/* The FPU is present on the 68040 model only. */
static inline bool m68k_has_fpu(void) { return m68ki_cpu.cpu_model == 512; }

/* One general F-line instruction of coprocessor 1 (opcode words 0xF200 to
** 0xF2FF): the arithmetic group, FMOVE, FMOVEM, FScc, FBcc. The opcode is
** in `ir`, extension words follow `pc`. */
void m68040_fpu_op0(void);
/* FSAVE and FRESTORE (opcode words 0xF300 to 0xF3FF). */
void m68040_fpu_op1(void);

/* One of the 32 floating-point predicates on FPSR (c and c + 16 alike);
** c must be below 32. */
bool TEST_CONDITION(uint32_t c);

/* Operand accessors by effective-address mode and register. Each takes the
** modes its operand can have, advances An and `pc` as the 68000 does and
** returns true; for any other mode it touches nothing and returns false.
** Reads take data registers (32 bits also address registers), memory,
** PC-relative and immediate operands; writes data registers (32 bits also
** address registers) and alterable memory. The 64-bit, extended (96-bit)
** and packed (96-bit) forms take memory operands only, immediate ones on
** reads. */
bool READ_EA_32(int mode, int reg, uint32_t *value);
bool READ_EA_64(int mode, int reg, uint64_t *value);
bool READ_EA_FPE(int mode, int reg, floatx80 *value);
bool WRITE_EA_32(int mode, int reg, uint32_t value);
bool WRITE_EA_64(int mode, int reg, uint64_t value);
bool WRITE_EA_FPE(int mode, int reg, floatx80 value);
/* Stores a value as packed decimal with k-factor k (-64 to 63). */
bool WRITE_EA_PACK(int mode, int reg, int k, floatx80 value);

/* Packed-decimal operands at an address (12 bytes), in double precision. */
floatx80 load_pack_float80(uint32_t address);
void store_pack_float80(uint32_t address, int k, floatx80 value);

#endif
