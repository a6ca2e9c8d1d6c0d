/*
** The patch check tool: each game-patch routine against the version's
** translated code for the same instruction, on random registers, flags,
** work RAM and patch settings, with a generator of our own so the trials
** are the same on every platform.
*/
#include "patch_check.h"

#include "bus.h"
#include "game_ram.h"
#include "m68k.h"
#include "patches.h"
#include "recomp.h"
#include "rom.h"

#include <cstdio>
#include <cstring>

/* The patch check's generator: a seeded 15-bit linear congruential
** generator of our own (0 to 32767, the C library's range), so the trial
** set-ups are the same on every platform. */
static uint32_t check_seed = 1;
static void check_srand(uint32_t seed) { check_seed = seed; }
static int check_rand(void)
{
    check_seed = check_seed * 214013u + 2531011u;
    return (int)((check_seed >> 16) & 0x7FFF);
}

/* One random trial input of the patch check, in the generator's order. */
static uint32_t random_long(void)
{
    uint32_t a = (uint32_t)check_rand(), b = (uint32_t)check_rand(), c = (uint32_t)check_rand();
    return (a << 17) ^ (b << 4) ^ c;
}

int machine_patch_check(void)
{
    if (recomp_no_tables()) {
        std::printf("patch check: this build has no recompiled code to compare with\n");
        return 1;
    }
    static uint8_t ram[BUS_RAM_SIZE], after[BUS_RAM_SIZE];
    check_srand(1);
    int count = 0, differing = 0;
    for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 2) {
        native_routine patch = patched_fn(a);
        if (!patch) continue;
        count++;
        native_routine t = recomp_translated(a);
        if (!t || t == patch) {
            std::printf("patch check: $%06X is not in the recompiled code (its stand-in runs)\n",
                        (unsigned)a);
            continue;
        }
        for (int j = 0; j < 5000; j++) {
            if (j % 50 == 0)
                for (uint32_t k = 0; k < BUS_RAM_SIZE; k++) ram[k] = (uint8_t)((check_rand() >> 4) & 0xFF);
            for (int r = 0; r < 16; r++) m68ki_cpu.da_regs[r] = random_long();
            static const uint32_t bases[4] = {GAME_ACTORS, 0xFF2000, 0xFF4100, 0xFF7F00};
            m68ki_cpu.da_regs[8] = bases[check_rand() & 3];
            m68ki_cpu.da_regs[14] = bases[check_rand() & 3];
            m68ki_cpu.n_word = (uint32_t)check_rand() & 0x80;
            m68ki_cpu.v_word = (uint32_t)check_rand() & 0x80;
            m68ki_cpu.nonzero_word = (uint32_t)check_rand() & 1;
            m68ki_cpu.c_word = (uint32_t)check_rand() & 0x100;
            m68ki_cpu.x_word = (uint32_t)check_rand() & 0x100;
            patch_cull_left = check_rand() % 64;
            patch_cull_widen = check_rand() % 128;
            patch_cam_margin = check_rand() % 64;
            patch_no_damage = check_rand() & 1;
            patch_attack = check_rand() & 3;
            patch_speed = (check_rand() % 5) * 25 + 100;
            patch_random = check_rand() % 3;
            m68k_cpu_state copy = m68ki_cpu;
            std::memcpy(bus.ram, ram, sizeof ram);
            m68ki_remaining_cycles = 1;
            int32_t r1 = t(a);
            int32_t left1 = m68ki_remaining_cycles;
            m68k_cpu_state cpu1 = m68ki_cpu;
            std::memcpy(after, bus.ram, sizeof after);
            m68ki_cpu = copy;
            std::memcpy(bus.ram, ram, sizeof ram);
            m68ki_remaining_cycles = 1;
            int32_t r2 = patch(a);
            if (r1 != r2 || left1 != m68ki_remaining_cycles ||
                std::memcmp(&cpu1, &m68ki_cpu, sizeof cpu1) != 0 ||
                std::memcmp(after, bus.ram, sizeof after) != 0) {
                std::printf("patch check: $%06X differs\n", (unsigned)a);
                differing++;
                break;
            }
        }
    }
    std::printf("patch check, %s: %d patched instructions, %d differ\n", game->title, count, differing);
    return differing > 0 ? 1 : 0;
}
