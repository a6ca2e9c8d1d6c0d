// Shared set-up of the machine tests.
#include "machine_test_util.h"

#include "bus.h"
#include "instr_hook.h"
#include "io.h"
#include "m68k.h"
#include "machine.h"
#include "recomp.h"
#include "rom.h"
#include "sound.h"
#include "vdp.h"

#include <cstring>
#include <string>

// Brings the emulated console to one repeatable state, then reads, hashes and drives it. A boot
// loads the image first, restores options and hooks next, and resets the machine only after that.
static void drop_hooks(void)
{
    // One element of recomp_overridden covers 16 bytes, so a single zero test skips eight even
    // addresses.
    for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 16)
        if (recomp_overridden[a >> 4])
            for (uint32_t b = a; b < a + 16; b += 2)
                if (recomp_bit(recomp_overridden, b)) machine_override(b, nullptr);
}

bool machine_test_boot(const char *id)
{
    std::string path = std::string(SV_CART_DIR) + "/sandveil-test-" + id + ".bin";
    // A non-null result means the load failed; options and hooks are then left as they were.
    if (bus_load_rom(path.c_str()) != nullptr) return false;
    machine_test_restore();
    std::memset(bus.sram, 0xFF, sizeof bus.sram);
    bus.sram_dirty = 0;
    pad_state[0] = pad_state[1] = 0;
    /* Registers survive a reset; start each run from the same ones. */
    std::memset(m68ki_cpu.da_regs, 0, sizeof m68ki_cpu.da_regs);
    machine_reset();
    /* The resampler's last samples outlive a reset too. */
    sound_prev_l = sound_prev_r = 0;
    machine_cpu_clock = 0;
    return true;
}

void machine_test_restore(void)
{
    if (game) drop_hooks();
    machine_opts = {1, 0, 100};
    pc_profile = nullptr;
    sound_log = 0;
}

uint32_t ram_long(uint32_t address)
{
    uint32_t v = 0;
    // Masking each byte's address wraps the read: 0xFFFE takes bytes 0xFFFE, 0xFFFF, 0 and 1.
    for (uint32_t i = 0; i < 4; i++) v = v << 8 | bus.ram[(address + i) & 0xFFFF];
    return v;
}

uint32_t rom_long(uint32_t address)
{
    uint32_t v = 0;
    // There is no wrap here, so all four bytes must lie inside bus.rom.
    for (uint32_t i = 0; i < 4; i++) v = v << 8 | bus.rom[address + i];
    return v;
}

// The running hash goes through h, so the order of the calls changes the result.
static void fnv(uint64_t &h, const void *data, size_t n)
{
    const uint8_t *p = (const uint8_t *)data;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
}

uint64_t machine_test_hash(bool with_sound)
{
    uint64_t h = 0x14650FB0739D0383ull;
    fnv(h, bus.ram, sizeof bus.ram);
    fnv(h, vdp.vram, sizeof vdp.vram);
    fnv(h, vdp.cram, sizeof vdp.cram);
    fnv(h, m68ki_cpu.da_regs, sizeof m68ki_cpu.da_regs);
    fnv(h, &m68ki_cpu.pc, sizeof m68ki_cpu.pc);
    if (with_sound) {
        fnv(h, &sound_out_count, sizeof sound_out_count);
        fnv(h, sound_out, (size_t)sound_out_count * 4);
    }
    return h;
}

void pad_press_pattern(int f)
{
    static const uint16_t buttons[] = {0, PAD_UP, PAD_RIGHT | PAD_B, 0, PAD_C, PAD_LEFT | PAD_DOWN, PAD_START, PAD_A};
    // Each entry is held for 7 frames and the pattern repeats after 56: frames 14 to 20 press
    // right and B. f must not be negative.
    pad_state[0] = buttons[(f / 7) % 8];
}
