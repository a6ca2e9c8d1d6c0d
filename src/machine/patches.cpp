/*
** The game-patch routines and their parameters. Each stands in for one
** instruction of the game at an address the version record lists: it
** charges that instruction's 68000 cycles, does its work on the CPU record
** and memory, and returns the address of the next instruction. Only the
** culling bound, the camera limits, damage, the hero's speed and items
** differ from the game's instruction, and only when a parameter says so.
*/
#include "patches.h"

#include "cheats.h"
#include "game_ram.h"
#include "machine.h"
#include "native_mem.h"

int patch_cull_left;
int patch_cull_widen;
int patch_cam_margin;
int patch_no_damage;
int patch_attack;
int patch_speed = 100;
int patch_random;

enum : uint32_t {
    HERO_OBJECT = GAME_ACTORS,
    CAMERA_LIMIT = GAME_CAMERA_LIMIT,
    // Byte offsets from the object in a0. The word at OBJ_DAMAGE is written by hit; the two
    // OBJ_KILL words are read only in one-hit mode, and the position words only to salt a random
    // drop.
    OBJ_DAMAGE = 134,
    OBJ_KILL_A = 138,
    OBJ_ITEM = 140,
    OBJ_KILL_B = 146,
    OBJ_X = 8,
    OBJ_Y = 12,
};

static inline uint32_t rom_word(uint32_t a)
{
    a &= 0xFFFFFF;
    // Tests the second byte, so a word straddling the end of the ROM also reads as 0xFFFF instead
    // of running past the array.
    if (a + 1 >= BUS_ROM_SIZE) return 0xFFFF;
    return (uint32_t)bus.rom[a] << 8 | bus.rom[a + 1];
}

/* Charges the replaced instruction's cycles; returns its opcode word. */
static uint32_t charge(uint32_t pc)
{
    uint32_t op = rom_word(pc);
    int c = m68ki_cycles[0][op];
    m68ki_remaining_cycles -= c;
    // machine_cycles_in_line subtracts this amount again, so a bus access made inside the routine
    // still sees the line position at which the instruction began. The dispatcher clears it after
    // a run of native routines.
    machine_recomp_charged = c;
    return op;
}

static inline void set_low_word(uint32_t &reg, uint32_t v)
{
    reg = (reg & 0xFFFF0000u) | (v & 0xFFFF);
}

int patch_camera_margin(void)
{
    int e = (int16_t)nat_read16(CAMERA_LIMIT);
    int half = e / 2;
    // Capping at half keeps the lower bound from passing the upper one: with a limit of 100 and a
    // margin of 64 the result is 50, and both bounds meet at 50.
    if (patch_cam_margin <= half) return patch_cam_margin;
    return e > 0 ? half : 0;
}

uint16_t patch_hit_value(uint16_t d, uint16_t word138, uint16_t word146)
{
    uint32_t g = d & 0xFFF;
    if (g == 0 || patch_attack == 0) return d;
    if (patch_attack == 1)
        g *= 2;
    else if (patch_attack == 2)
        g *= 4;
    else
        g = (uint32_t)word138 + word146 + 1; /* unsigned, so never 0 or negative */
    // The amount is the low 12 bits and must not carry into the top four, which are kept: 0x2900
    // doubled gives 0x1200, capped to 0xFFF, stored as 0x2FFF.
    if (g > 0xFFF) g = 0xFFF;
    return (uint16_t)(g | (d & 0xF000));
}

uint32_t patch_scale_speed(uint32_t v)
{
    // Signed and 64 bits wide, so negative speeds keep their direction and the product cannot
    // overflow: 0xFFFF0000 (-65536) at 125 percent becomes -81920, 0xFFFEC000.
    int64_t s = (int64_t)(int32_t)v * patch_speed / 100;
    return (uint32_t)s;
}

int32_t sprite_cull(uint32_t pc)
{
    uint32_t op = charge(pc);
    // Shifting both sides widens an unsigned range test at both ends. With left 48, widen 96 and
    // an immediate of 320, carry is set for -48 to 367 instead of 0 to 319. The register itself
    // stays unchanged.
    uint32_t d = m68ki_cpu.da_regs[op & 7] + (uint32_t)patch_cull_left;
    uint32_t s = rom_word(pc + 2) + (uint32_t)patch_cull_widen;
    nat_sub16_flags(d, s);
    return (int32_t)((pc + 4) & 0xFFFFFF);
}

int32_t cam_min_test(uint32_t pc)
{
    charge(pc);
    nat_sub16_flags(m68ki_cpu.da_regs[1], (uint32_t)patch_camera_margin());
    return (int32_t)((pc + 2) & 0xFFFFFF);
}

int32_t cam_min_set(uint32_t pc)
{
    charge(pc);
    uint32_t m = (uint32_t)patch_camera_margin() & 0xFFFF;
    set_low_word(m68ki_cpu.da_regs[1], m);
    nat_move_flags(m, 16);
    return (int32_t)((pc + 2) & 0xFFFFFF);
}

int32_t cam_max_load(uint32_t pc)
{
    charge(pc);
    uint32_t v = (nat_read16(CAMERA_LIMIT) - (uint32_t)patch_camera_margin()) & 0xFFFF;
    set_low_word(m68ki_cpu.da_regs[0], v);
    nat_move_flags(v, 16);
    return (int32_t)((pc + 6) & 0xFFFFFF);
}

int32_t player_damage(uint32_t pc)
{
    charge(pc);
    // Zero damage still goes through the subtraction, so the flags describe the unchanged d1 and
    // carry and X come out clear.
    uint32_t s = patch_no_damage ? 0 : m68ki_cpu.da_regs[0] & 0xFFFF;
    uint32_t r = nat_sub16_flags(m68ki_cpu.da_regs[1], s);
    set_low_word(m68ki_cpu.da_regs[1], r);
    m68ki_cpu.x_word = m68ki_cpu.c_word;
    return (int32_t)((pc + 2) & 0xFFFFFF);
}

int32_t hit(uint32_t pc)
{
    uint32_t op = charge(pc);
    uint32_t a0 = m68ki_cpu.da_regs[8];
    uint32_t d, len;
    // Source mode 0 is a data register and makes a 4-byte instruction; otherwise the source is a
    // displacement from a6, whose extra word makes it 6 bytes.
    if (((op >> 3) & 7) == 0) {
        d = m68ki_cpu.da_regs[op & 7] & 0xFFFF;
        len = 4;
    } else {
        uint32_t disp = (uint32_t)(int32_t)(int16_t)rom_word(pc + 2);
        d = nat_read16(m68ki_cpu.da_regs[14] + disp);
        len = 6;
    }
    uint32_t v = d;
    if ((a0 & 0xFFFFFF) != HERO_OBJECT && (d & 0xFFF) != 0 && patch_attack != 0) {
        bool one_hit = patch_attack != 1 && patch_attack != 2;
        uint16_t a = one_hit ? (uint16_t)nat_read16(a0 + OBJ_KILL_A) : 0;
        uint16_t b = one_hit ? (uint16_t)nat_read16(a0 + OBJ_KILL_B) : 0;
        v = patch_hit_value((uint16_t)d, a, b);
    }
    nat_write16(a0 + OBJ_DAMAGE, v);
    // Flags come from the source word, not the scaled one, as the replaced move would set them.
    nat_move_flags(d, 16);
    return (int32_t)((pc + len) & 0xFFFFFF);
}

int32_t player_speed(uint32_t pc)
{
    charge(pc);
    uint32_t a6 = m68ki_cpu.da_regs[14];
    uint32_t disp = (uint32_t)(int32_t)(int16_t)rom_word(pc + 2);
    uint32_t v = nat_read32(a6 + disp);
    if ((a6 & 0xFFFFFF) == HERO_OBJECT && patch_speed != 100) v = patch_scale_speed(v);
    m68ki_cpu.da_regs[0] = v;
    nat_move_flags(v, 32);
    return (int32_t)((pc + 4) & 0xFFFFFF);
}

int32_t item_drop(uint32_t pc)
{
    charge(pc);
    uint32_t a0 = m68ki_cpu.da_regs[8];
    uint32_t v = nat_read16(a0 + OBJ_ITEM);
    if (patch_random) {
        // Built from the object's two position words, so the same item at the same spot passes the
        // same salt.
        uint32_t salt = (nat_read16(a0 + OBJ_X) << 16) + nat_read16(a0 + OBJ_Y);
        v = random_drop_swap((uint16_t)v, salt);
    }
    set_low_word(m68ki_cpu.da_regs[0], v);
    nat_move_flags(v, 16);
    return (int32_t)((pc + 4) & 0xFFFFFF);
}

int32_t item_place(uint32_t pc)
{
    charge(pc);
    uint32_t a0 = m68ki_cpu.da_regs[8];
    uint32_t v = nat_read16(a0);
    // The salt is the list address before the increment, so equal items in different entries get
    // different salts.
    if (patch_random) v = random_drop_swap((uint16_t)v, a0);
    m68ki_cpu.da_regs[8] = a0 + 2;
    set_low_word(m68ki_cpu.da_regs[1], v);
    nat_move_flags(v, 16);
    return (int32_t)((pc + 2) & 0xFFFFFF);
}

native_routine patched_fn(uint32_t address)
{
    /* A slot of 0 names no instruction (address 0 holds the reset vector). */
    if (!game || address == 0) return nullptr;
    const uint32_t *s = game->addresses;
    for (int i = 30; i <= 39; i++)
        if (s[i] == address) return sprite_cull;
    for (int i = 44; i <= 47; i++)
        if (s[i] == address) return hit;
    for (int i = 48; i <= 51; i++)
        if (s[i] == address) return player_speed;
    if (s[40] == address) return cam_min_test;
    if (s[41] == address) return cam_min_set;
    if (s[42] == address) return cam_max_load;
    if (s[43] == address) return player_damage;
    if (s[52] == address) return item_drop;
    if (s[53] == address) return item_place;
    return nullptr;
}
