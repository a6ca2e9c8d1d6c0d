/*
** The YM2612's saved block: every field the output depends on, written in
** a fixed little-endian order (809 bytes). Restoring reads fields past the
** end of a short block as 0 and masks each value to its range, so no saved
** byte can put the chip outside the states it can reach by itself.
*/
#include "ym2612.h"

#include <cstring>

namespace {

struct writer {
    uint8_t *p;
    size_t at;
    void u8(uint32_t v) { p[at++] = (uint8_t)v; }
    void u16(uint32_t v) { u8(v); u8(v >> 8); }
    void u32(uint32_t v) { u16(v); u16(v >> 16); }
};

struct reader {
    const uint8_t *p;
    size_t n, at;
    uint32_t u8() { uint32_t v = at < n ? p[at] : 0; at++; return v; }
    uint32_t u16() { uint32_t v = u8(); return v | (u8() << 8); }
    uint32_t u32() { uint32_t v = u16(); return v | (u16() << 16); }
};

} // namespace

size_t ym2612_save(const ym2612_chip *chip, uint8_t *out)
{
    writer w{out, 0};
    w.u16(chip->addr);
    w.u16(chip->dac_data);
    w.u8(chip->dac_on);
    w.u32(chip->eg_counter);
    w.u8(chip->status);
    w.u8(chip->prescale);
    w.u8(chip->irq_mask);
    w.u8(chip->irq_state);
    w.u8(chip->timer_a_run);
    w.u8(chip->timer_b_run);
    w.u8(chip->clock_counter);
    w.u32(chip->lfo_counter);
    w.u8(chip->lfo_am);
    for (uint8_t r : chip->regs)
        w.u8(r);
    for (const auto &c : chip->ch) {
        w.u16((uint16_t)c.fb[0]);
        w.u16((uint16_t)c.fb[1]);
        w.u16((uint16_t)c.op2_prev);
    }
    for (int i = 0; i < 24; i++) {
        const ym2612_op &op = chip->op[i];
        w.u32(ym2612_phase(chip, i));
        w.u16(op.att);
        w.u8(op.eg_state);
        w.u8(op.ssg_inv);
        w.u8(op.key);
        w.u8(op.key_live);
    }
    return w.at;
}

/* Clamps a 14-bit operator output read from a block. */
static int16_t op_value(uint32_t v)
{
    int32_t s = (int16_t)(uint16_t)v;
    return (int16_t)(s > 8168 ? 8168 : s < -8168 ? -8168 : s);
}

void ym2612_restore(ym2612_chip *chip, const uint8_t *data, size_t n)
{
    reader r{data, data ? n : 0, 0};
    chip->addr = (uint16_t)(r.u16() & 0x1FF);
    chip->dac_data = (uint16_t)(r.u16() & 0x1FF);
    chip->dac_on = r.u8() & 1;
    chip->eg_counter = r.u32();
    chip->status = r.u8() & 3;
    chip->prescale = (uint8_t)r.u8();
    chip->irq_mask = (uint8_t)r.u8();
    chip->irq_state = r.u8() & 1;
    chip->timer_a_run = r.u8() & 1;
    chip->timer_b_run = r.u8() & 1;
    chip->clock_counter = (uint8_t)(r.u8() % 3);
    uint32_t lfo = r.u32();
    uint32_t div = lfo & 0xFF;
    if (div > 108)
        div = 0;
    chip->lfo_counter = (lfo & 0x7F00) | div;
    uint32_t am = r.u8();
    chip->lfo_am = (uint8_t)(am > 126 ? 126 : am & 0x7E);
    for (auto &reg : chip->regs)
        reg = (uint8_t)r.u8();
    for (auto &c : chip->ch) {
        c.fb[0] = op_value(r.u16());
        c.fb[1] = op_value(r.u16());
        c.op2_prev = op_value(r.u16());
    }
    for (auto &op : chip->op) {
        op.phase = r.u32() & 0xFFFFF;
        op.att = (uint16_t)(r.u16() & 0x3FF);
        op.eg_state = (uint8_t)(r.u8() & 3);
        op.ssg_inv = (uint8_t)(r.u8() & 3);
        op.key = r.u8() & 1;
        op.key_live = (uint8_t)(r.u8() & 3);
    }
    memset(chip->out, 0, sizeof chip->out);
    chip->cache_dirty = YM2612_ALL_OPS;
    chip->quiet = 0;
    chip->quiet_ch = 0;
    chip->still = 0;
    chip->lazy = 0;
}
