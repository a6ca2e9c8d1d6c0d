/*
** The paged memory-management unit of the core's models that have one
** (`has_pmmu`: the 68030, 68LC040 and 68040): the table walk from TC, CRP
** and SRP, and the PMMU instructions of line 1111 (opcode words 0xF000 to
** 0xF1FF). Bus accesses are not translated; the walk is there for a bus
** path that asks for it.
*/
#ifndef SV_PMMU_H
#define SV_PMMU_H

#include <cstdint>

/* Translates a logical address by walking up to three table levels (A, B,
** C) from SRP (TC's SRE bit set and supervisor mode) or CRP; a page
** descriptor at level A or B ends the walk early. No rights, limits or
** used/modified bits are checked or written. A root or descriptor of an
** invalid type takes the bus-error exception through m68k_pulse_bus_error,
** so a bad table is only to be met from inside a running instruction; the
** logical address comes back when that call returns (the CPU halted). */
uint32_t pmmu_translate_addr(uint32_t logical);

/* Runs one PMMU instruction: PMOVE of TC, SRP, CRP and MMUSR. PLOAD,
** PFLUSH, PVALID, PTEST and unknown registers and modes print a line on
** stderr and go on; PBcc takes the line-1111 exception, and so does an
** operand mode that a PMOVE cannot take. */
void m68881_mmu_ops(void);

#endif
