/*
** Shared helpers of the CPU core's unit tests: the usual code and stack
** addresses, flag and register names, a fresh core on the flat bus with
** code and chosen vectors in place, single steps, register access, sized
** pokes and the expected bus log of one instruction. A test file pulls
** these in with `using namespace cpu_test;` inside its own anonymous
** namespace, so a file may still declare its own CODE or STACK there and
** have them take precedence.
*/
#ifndef SV_CPU_TEST_H
#define SV_CPU_TEST_H

#include "flat_bus.h"
#include "m68k.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace cpu_test {

inline constexpr uint32_t CODE = 0x1000;
inline constexpr uint32_t STACK = 0x10000;       // supervisor stack after reset
inline constexpr uint32_t USER_STACK = 0x8000;
inline constexpr uint32_t HANDLERS = 0x4000;     // vector v is handled at HANDLERS + 16 v

inline constexpr uint32_t C = 1, V = 2, Z = 4, N = 8, X = 16;

enum : int {
    D0 = M68K_REG_D0, D1, D2, D3, D4, D5, D6, D7,
    A0 = M68K_REG_A0, A1, A2, A3, A4, A5, A6, A7,
};

using regs = std::vector<std::pair<int, uint32_t>>;

struct vector_at {
    uint32_t vector, handler;
};

inline int32_t step(void) { return m68k_execute(1); }
inline uint32_t reg(int id) { return m68k_get_reg(nullptr, id); }
inline void set(int id, uint32_t v) { m68k_set_reg(id, v); }
inline uint32_t ccr(void) { return reg(M68K_REG_SR) & 0x1F; }
inline uint32_t handler_of(uint32_t vector) { return HANDLERS + 16 * vector; }

// Upper-case hex, zero-padded to `width` digits (0: no padding).
inline std::string hex(uint32_t v, int width = 4)
{
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", width, v);
    return b;
}

inline void poke_code(const std::vector<uint16_t> &code, uint32_t at = CODE)
{
    for (size_t i = 0; i < code.size(); i++)
        flat_poke16(at + 2 * (uint32_t)i, code[i]);
}

// Fresh 68000 on a cleared flat bus: reset onto `stack` and `at`, the given
// vectors installed, the code at `at`, then SR.
inline void start_core(const std::vector<uint16_t> &code, uint32_t sr,
                       std::initializer_list<vector_at> vectors = {},
                       uint32_t at = CODE, uint32_t stack = STACK)
{
    flat_bus_reset();
    flat_cpu_start(stack, at);
    for (const vector_at &v : vectors)
        flat_poke32(4 * v.vector, v.handler);
    poke_code(code, at);
    set(M68K_REG_SR, sr);
}

inline void set_regs(const regs &values)
{
    for (const auto &[id, v] : values)
        set(id, v);
}

// From supervisor mode into user mode, the supervisor stack kept.
inline void enter_user_mode(uint32_t sr = 0x0000)
{
    set(M68K_REG_SR, sr);
    set(M68K_REG_ISP, STACK);
    set(M68K_REG_A7, USER_STACK);
}

struct sized_poke {
    int size;  // 8, 16 or 32
    uint32_t address, value;
};

inline void poke_sized(int size, uint32_t address, uint32_t value)
{
    if (size == 8)
        flat_poke8(address, value);
    else if (size == 16)
        flat_poke16(address, value);
    else
        flat_poke32(address, value);
}

inline void poke_sized(const sized_poke &p) { poke_sized(p.size, p.address, p.value); }

inline void poke_all(const std::vector<sized_poke> &mem)
{
    for (const sized_poke &p : mem)
        poke_sized(p);
}

inline uint32_t peek_sized(int size, uint32_t address)
{
    if (size == 8)
        return flat_peek8(address);
    if (size == 16)
        return flat_peek16(address);
    return flat_peek32(address);
}

// The bus log of one instruction: its opcode fetch at `at`, then `rest`.
inline std::vector<bus_access> fetch_then(uint16_t opcode, const std::vector<bus_access> &rest,
                                          uint32_t at = CODE)
{
    std::vector<bus_access> want = {{'r', 16, at, opcode}};
    want.insert(want.end(), rest.begin(), rest.end());
    return want;
}

}  // namespace cpu_test

#endif
