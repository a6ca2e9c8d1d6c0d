/*
 * Backs the CPU core's memory callbacks and host hooks with one 16 MB byte array held in
 * big-endian order. Pokes and peeks reach the array directly and are not logged; the m68k_read and
 * m68k_write callbacks go through them and also record the access while logging is on.
 * flat_bus_reset belongs before flat_cpu_start, since clearing memory would wipe the two start
 * vectors.
 */
#include "flat_bus.h"

#include "m68k.h"

#include <cstddef>
#include <cstring>

uint8_t flat_mem[1 << 24];
/* Every fetch through the callbacks, so the log sees them; tests of the
** direct fetch set a limit. */
const uint8_t *m68k_fetch_base = flat_mem;
uint32_t m68k_fetch_limit = 0;
uint8_t *m68k_ram_base = flat_mem;
uint32_t m68k_ram_start, m68k_ram_span, m68k_ram_mask;
static std::vector<bus_access> log_entries;
static bool logging;

int32_t (*flat_int_ack)(int32_t level);
void (*flat_instr_hook)(uint32_t pc);
bool (*flat_end_before)(uint32_t pc);

void flat_bus_reset(void)
{
    std::memset(flat_mem, 0, sizeof flat_mem);
    log_entries.clear();
    logging = false;
    flat_int_ack = nullptr;
    flat_instr_hook = nullptr;
    flat_end_before = nullptr;
    m68k_fetch_limit = 0;
    m68k_ram_base = flat_mem;
    m68k_ram_start = m68k_ram_span = m68k_ram_mask = 0;
}

void flat_bus_set_logging(bool on) { logging = on; }
std::vector<bus_access> &flat_bus_log(void) { return log_entries; }

// The mask wraps addresses at 24 bits, so 0x01000000 names byte 0 and a 16-bit poke at 0xFFFFFF
// puts its low byte there.
void flat_poke8(uint32_t a, uint32_t v) { flat_mem[a & 0xFFFFFF] = (uint8_t)v; }
void flat_poke16(uint32_t a, uint32_t v)
{
    flat_poke8(a, v >> 8);
    flat_poke8(a + 1, v);
}
void flat_poke32(uint32_t a, uint32_t v)
{
    flat_poke16(a, v >> 16);
    flat_poke16(a + 2, v);
}
uint32_t flat_peek8(uint32_t a) { return flat_mem[a & 0xFFFFFF]; }
uint32_t flat_peek16(uint32_t a) { return (flat_peek8(a) << 8) | flat_peek8(a + 1); }
uint32_t flat_peek32(uint32_t a) { return (flat_peek16(a) << 16) | flat_peek16(a + 2); }

static inline void note(char kind, int size, uint32_t a, uint32_t v)
{
    if (logging)
        log_entries.push_back({kind, size, a, v});
}

uint32_t m68k_read_memory_8(uint32_t a)
{
    uint32_t v = flat_peek8(a);
    note('r', 8, a, v);
    return v;
}
uint32_t m68k_read_memory_16(uint32_t a)
{
    // An odd address falls back to its word, so 0x4001 reads the word at 0x4000, but the log keeps
    // the address as the core gave it.
    uint32_t v = flat_peek16(a & ~1u);
    note('r', 16, a, v);
    return v;
}
uint32_t m68k_read_memory_32(uint32_t a)
{
    uint32_t v = (flat_peek16(a & ~1u) << 16) | flat_peek16((a + 2) & ~1u);
    note('r', 32, a, v);
    return v;
}
void m68k_write_memory_8(uint32_t a, uint32_t v)
{
    note('w', 8, a, v & 0xFF);
    flat_poke8(a, v);
}
void m68k_write_memory_16(uint32_t a, uint32_t v)
{
    note('w', 16, a, v & 0xFFFF);
    flat_poke16(a & ~1u, v);
}
void m68k_write_memory_32(uint32_t a, uint32_t v)
{
    note('w', 32, a, v);
    flat_poke16(a & ~1u, v >> 16);
    flat_poke16((a + 2) & ~1u, v);
}

int32_t gen_int_ack(int32_t level) { return flat_int_ack ? flat_int_ack(level) : -1; }
bool gen_instr_hook(uint32_t pc)
{
    if (flat_instr_hook)
        flat_instr_hook(pc);
    // The instruction hook has already run here, so it also sees an instruction before which the
    // slice then ends.
    return flat_end_before && flat_end_before(pc);
}

void flat_cpu_start(uint32_t ssp, uint32_t pc)
{
    // The pulse reset below loads SSP and PC from these two longs, so they must be in place first.
    flat_poke32(0, ssp);
    flat_poke32(4, pc);
    /* A reset keeps the flag words, prev_pc and a pending level-7 edge: a
    ** fresh core starts from a zeroed record, not from what ran before. */
    std::memset(&m68ki_cpu, 0, offsetof(m68k_cpu_state, cycle_row));
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_pulse_reset();
    m68ki_cpu.reset_cycles = 0;
}
