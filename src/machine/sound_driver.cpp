/*
** Sound-driver calls. A call pushes the return address OST_RETURN, puts its
** word in D0 and jumps to the driver; the driver's RTS lands on the native
** routine there, which starts the next queued call or parks the CPU in the
** idle loop at OST_IDLE. With the interrupt mask at 7 the game's own
** interrupt handlers never run, so the driver runs only through the queue.
*/
#include "sound_driver.h"

#include "m68kcpu.h"
#include "machine.h"
#include "native_mem.h"
#include "recomp.h"
#include "rom.h"

#include <cstdio>
#include <cstring>

ost_state ost;

/* Takes the oldest call off the queue and enters it. */
static uint32_t start_call(void)
{
    driver_call c = ost.queue[0];
    std::memmove(ost.queue, ost.queue + 1, sizeof(driver_call) * (size_t)(OST_QUEUE - 1));
    ost.queued--;
    uint32_t sp = REG_SP - 4;
    REG_SP = sp;
    nat_write16(sp, OST_RETURN >> 16);
    nat_write16(sp + 2, OST_RETURN & 0xFFFF);
    REG_D[0] = c.d0;
    REG_PC = c.address & 0xFFFFFF;
    ost.running = 1;
    ost.current = c;
    ost.call_began = machine_cpu_clock;
    return REG_PC;
}

static void append(uint32_t address, uint16_t d0)
{
    /* An entry of 0 is one the version does not know: nothing to call. */
    if (!ost.started || ost.queued >= OST_QUEUE || address == 0) return;
    ost.queue[ost.queued++] = driver_call{address, d0, 0};
}

/* Back to the state ost_start leaves: idle loop, mask 7, fresh stack. */
static void park(void)
{
    m68ki_set_sr(OST_SR);
    REG_SP = OST_STACK;
    REG_PC = OST_IDLE;
    CPU.stop_state = 0;
}

void ost_start(void)
{
    machine_override(OST_RETURN, back_from_driver);
    nat_write16(OST_IDLE, OST_IDLE_WORD);
    park();
    ost.queued = 0;
    ost.running = 0;
    ost.started = 1;
}

void ost_command(uint16_t word)
{
    if (game) append(game->addresses[ADDR_SOUND_COMMAND], word);
}

void ost_frame(void)
{
    if (ost.started && ost.running && machine_cpu_clock - ost.call_began > (uint64_t)OST_CALL_LIMIT) {
        /* A routine that never returns would hold the queue forever. */
        std::fprintf(stderr, "sound driver call %06X with D0 %04X did not return; dropped\n",
                     (unsigned)ost.current.address, (unsigned)ost.current.d0);
        ost.running = 0;
        park();
    }
    if (game) append(game->addresses[ADDR_SOUND_FRAME], 0);
    if (ost.started && ost.queued > 0 && !ost.running) start_call();
}

int32_t back_from_driver(uint32_t pc)
{
    (void)pc;
    m68ki_remaining_cycles -= OST_RETURN_CYCLES;
    ost.running = 0;
    if (ost.queued == 0) {
        REG_PC = OST_IDLE;
        return OST_IDLE;
    }
    return (int32_t)start_call();
}

uint32_t ost_entry_d0(void)
{
    return REG_D[0];
}

void ost_end(void)
{
    if (!ost.started) return;
    machine_override(OST_RETURN, nullptr);
    ost.started = 0;
}
