/*
** A flat 16 MB big-endian bus for the CPU core's tests, tools and
** benchmarks, with an optional log of every access and replaceable host
** hooks.
*/
#ifndef SV_FLAT_BUS_H
#define SV_FLAT_BUS_H

#include <cstdint>
#include <vector>

struct bus_access {
    char kind;       /* 'r' read, 'w' write */
    int size;        /* 8, 16 or 32 */
    uint32_t address;
    uint32_t value;
    bool operator==(const bus_access &) const = default;
};

extern uint8_t flat_mem[1 << 24];

/* Clears memory and the log, stops logging, restores the default hooks. */
void flat_bus_reset(void);
void flat_bus_set_logging(bool on);
std::vector<bus_access> &flat_bus_log(void);

void flat_poke8(uint32_t a, uint32_t v);
void flat_poke16(uint32_t a, uint32_t v);
void flat_poke32(uint32_t a, uint32_t v);
uint32_t flat_peek8(uint32_t a);
uint32_t flat_peek16(uint32_t a);
uint32_t flat_peek32(uint32_t a);

/* Host hooks the core calls; defaults: autovector, no per-instruction hook,
** no slice ended early. flat_end_before answers the instruction hook's
** "end the slice before this instruction". */
extern int32_t (*flat_int_ack)(int32_t level);
extern void (*flat_instr_hook)(uint32_t pc);
extern bool (*flat_end_before)(uint32_t pc);

/* Starts a fresh core on the flat bus: its record zeroed, m68k_init, 68000,
** pulse reset and the reset cycles taken, with SSP and PC from the two
** longs given. */
void flat_cpu_start(uint32_t ssp, uint32_t pc);

#endif
