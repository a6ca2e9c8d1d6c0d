/*
** VDP ports, registers and DMA. Owns `vdp` (VRAM, CRAM, VSRAM, registers
** and the port state), `vdp_opts` and the VRAM write trace window. Every
** DMA completes inside the port write that starts it; nothing is timed,
** so the status word never shows a transfer in progress.
*/
#include "vdp.h"
#include "vdp_outfit.h"

#include "bus.h"
#include "console_devices.h"

#include <cstdio>
#include <cstring>

// Port accesses are decoded from address bits 2 to 4 into data, control/status, counter and sound
// ports. A control write sets a register or supplies half of a two-word command that loads the
// code and address; data accesses then use both and step the address. A command may also run a DMA
// at once or arm a fill that waits for the next data write. The line renderer reads the resulting
// memory and registers and raises the sprite flags that a status read hands out.
vdp_state vdp;
vdp_options vdp_opts;
// Half-open address range; tracing is off while lo is not below hi, as with the initial zeros.
uint32_t vdp_trace_lo, vdp_trace_hi;
uint32_t (*vdp_trace_pc)(void);

namespace {

int dma_length(void)
{
    int n = vdp.reg[VDP_REG_DMA_LEN_LO] | vdp.reg[VDP_REG_DMA_LEN_HI] << 8;
    // A zero count means the full 65536, so a DMA started without reloading the length, which each
    // DMA leaves at zero, runs that long.
    return n ? n : 65536;
}

void advance(void)
{
    vdp.address = (uint16_t)(vdp.address + vdp.reg[VDP_REG_AUTO_INC]);
}

void trace(const char *who, uint32_t dst, uint32_t len, uint32_t src)
{
    // An increment of 0 counts as 1 here so the range tested is not empty; the printed line shows
    // the real value.
    uint32_t inc = vdp.reg[VDP_REG_AUTO_INC] ? vdp.reg[VDP_REG_AUTO_INC] : 1;
    if (dst >= vdp_trace_hi || dst + len * inc <= vdp_trace_lo) return;
    std::fprintf(stderr, "%s dst=%04X len=%u inc=%u src=%06X pc=%06X\n", who, dst, len,
                 vdp.reg[VDP_REG_AUTO_INC], src, vdp_trace_pc ? vdp_trace_pc() & 0xFFFFFF : 0);
}

/* One word stored as a data-port write of the code would store it. */
void store(int code, uint16_t data)
{
    uint32_t a = vdp.address;
    switch (code) {
    case 1:
        // An odd address swaps the bytes within the aligned word: 0x1234 at 0x0101 puts 0x34 at
        // 0x0100 and 0x12 at 0x0101.
        if (a & 1) {
            vdp.vram[a & 0xFFFE] = (uint8_t)data;
            vdp.vram[a | 1] = (uint8_t)(data >> 8);
        } else {
            vdp.vram[a] = (uint8_t)(data >> 8);
            vdp.vram[a | 1] = (uint8_t)data;
        }
        break;
    case 3:
        vdp.cram[(a >> 1) & 0x3F] = data & 0x0EEE;
        break;
    case 5:
        // VSRAM has 40 entries, so indexes 40 to 63 are dropped.
        if (((a >> 1) & 0x3F) < 40) vdp.vsram[(a >> 1) & 0x3F] = data & 0x07FF;
        break;
    default:
        break;
    }
}

void dma_68k(void)
{
    int n = dma_length();
    int code = vdp.code & 0x0F;
    uint32_t src = (uint32_t)(vdp.reg[VDP_REG_DMA_SRC_HI] & 0x7F) << 17 | (uint32_t)vdp.reg[VDP_REG_DMA_SRC_MID] << 9 |
                   (uint32_t)vdp.reg[VDP_REG_DMA_SRC_LO] << 1;
    if (code == 1 && vdp_trace_lo < vdp_trace_hi) trace("dma", vdp.address, (uint32_t)n, src);
    for (int i = 0; i < n; i++) {
        store(code, (uint16_t)bus_read16(src));
        advance();
        // The source wraps inside its 128 KB block: after 0x01FFFE comes 0x000000, not 0x020000.
        src = (src & 0xFE0000) | ((src + 2) & 0x1FFFF);
    }
    vdp.reg[VDP_REG_DMA_LEN_LO] = vdp.reg[VDP_REG_DMA_LEN_HI] = 0;
    // The stepped source goes back into the registers, so a following DMA can carry on by setting
    // only a new length.
    vdp.reg[VDP_REG_DMA_SRC_LO] = (uint8_t)(src >> 1);
    vdp.reg[VDP_REG_DMA_SRC_MID] = (uint8_t)(src >> 9);
    vdp.reg[VDP_REG_DMA_SRC_HI] = (uint8_t)((vdp.reg[VDP_REG_DMA_SRC_HI] & VDP_DMA_FROM_VDP) | ((src >> 17) & 0x7F));
}

void dma_fill(uint16_t data)
{
    int n = dma_length();
    int code = vdp.code & 0x0F;
    vdp.fill_pending = 0;
    // The triggering word is stored whole first; the loop then adds one high byte per count for
    // VRAM, or one whole word for CRAM and VSRAM.
    store(code, data);
    for (int i = 0; i < n; i++) {
        advance();
        uint32_t a = vdp.address;
        if (code == 1) vdp.vram[a ^ 1] = (uint8_t)(data >> 8);
        else if (code == 3 || code == 5) store(code, data);
    }
    advance();
    vdp.reg[VDP_REG_DMA_LEN_LO] = vdp.reg[VDP_REG_DMA_LEN_HI] = 0;
}

void control_write(uint16_t w)
{
    // The register form is recognised only as a first word; a second half with the same top bits
    // is still taken as address and code. For example, 0x4000 then 0x0003 gives code 1 at address
    // 0xC000.
    if (!vdp.second_pending) {
        if ((w & 0xC000) == 0x8000) {
            int r = (w >> 8) & 0x1F;
            if (r < VDP_REGS) vdp.reg[r] = (uint8_t)w;
            vdp.code = 0;
            return;
        }
        vdp.code = (uint8_t)((vdp.code & 0x3C) | (w >> 14));
        vdp.address = (uint16_t)((vdp.address & 0xC000) | (w & 0x3FFF));
        vdp.second_pending = 1;
        return;
    }
    vdp.second_pending = 0;
    vdp.code = (uint8_t)((vdp.code & 0x03) | ((w >> 2) & 0x3C));
    vdp.address = (uint16_t)((vdp.address & 0x3FFF) | (w & 3) << 14);
    // Bit 7 of the second word requests a DMA, which the mode register must also allow.
    if (!(w & 0x80) || !(vdp.reg[VDP_REG_MODE2] & VDP_MODE2_DMA)) return;
    if (!(vdp.reg[VDP_REG_DMA_SRC_HI] & VDP_DMA_FROM_VDP)) dma_68k();
    else if ((vdp.reg[VDP_REG_DMA_SRC_HI] & VDP_DMA_KIND) == VDP_DMA_KIND) dma_copy();
    else vdp.fill_pending = 1;
}

void data_write(uint16_t w)
{
    vdp.second_pending = 0;
    // After a fill command this word is the fill value, not an ordinary write.
    if (vdp.fill_pending) {
        dma_fill(w);
        return;
    }
    int code = vdp.code & 0x0F;
    if (code == 1 && vdp_trace_lo < vdp_trace_hi) trace("cpu", vdp.address, 1, 0);
    store(code, w);
    advance();
}

uint16_t data_read(void)
{
    vdp.second_pending = 0;
    uint32_t a = vdp.address;
    uint16_t v = 0;
    switch (vdp.code & 0x0F) {
    case 0:
        v = (uint16_t)(vdp.vram[a & 0xFFFE] << 8 | vdp.vram[a | 1]);
        break;
    case 4:
        v = ((a >> 1) & 0x3F) < 40 ? vdp.vsram[(a >> 1) & 0x3F] : 0;
        break;
    case 8:
        v = vdp.cram[(a >> 1) & 0x3F];
        break;
    // Other codes read as 0, yet the address still advances.
    default:
        break;
    }
    advance();
    return v;
}

uint16_t status_read(void)
{
    uint16_t v = 0x3600 | (vdp.status & 0x60);
    if (vdp.vint_pending) v |= 0x80;
    if (!(vdp.reg[VDP_REG_MODE2] & VDP_MODE2_DISPLAY) || vdp.line >= vdp_screen_height()) v |= 0x08;
    if (vdp_hooks.cycles_in_line() >= VDP_HBLANK_CYCLE) v |= 0x04;
    // The sprite limit (0x40) and overlap (0x20) flags set by draw_sprites last until read, so
    // each read clears them. It also drops a half-finished command.
    vdp.status &= (uint16_t)~0x60;
    vdp.second_pending = 0;
    return v;
}

uint16_t hv_read(void)
{
    int h = (vdp_hooks.cycles_in_line() * 210 / VDP_LINE_CYCLES) & 0xFF;
    int v = vdp.line <= 234 ? vdp.line & 0xFF : (vdp.line + 250) & 0xFF;
    return (uint16_t)(v << 8 | h);
}

} // namespace

void vdp_reset(void)
{
    std::memset(&vdp, 0, sizeof vdp);
    vdp_hero_reset();
}

uint32_t vdp_read16(uint32_t address)
{
    switch ((address >> 2) & 7) {
    case 0: return data_read();
    case 1: return status_read();
    case 2:
    case 3: return hv_read();
    default: return 0xFFFF;
    }
}

void vdp_write16(uint32_t address, uint32_t value)
{
    uint16_t w = (uint16_t)value;
    switch ((address >> 2) & 7) {
    case 0: data_write(w); break;
    case 1: control_write(w); break;
    case 4:
    case 5: psg_write((uint8_t)w); break;
    default: break;
    }
}

uint32_t vdp_read8(uint32_t address)
{
    // A byte read performs the whole word read with its side effects, such as advancing the
    // address or clearing status flags.
    uint32_t w = vdp_read16(address & ~1u);
    return address & 1 ? w & 0xFF : w >> 8;
}

void vdp_write8(uint32_t address, uint32_t value)
{
    value &= 0xFF;
    if (((address >> 2) & 7) == 4) {
        if (address & 1) psg_write((uint8_t)value);
        return;
    }
    // Multiplying by 257 puts the byte in both halves: 0x12 becomes 0x1212.
    vdp_write16(address, value * 257);
}

int vdp_screen_width(void)
{
    return vdp.reg[VDP_REG_MODE4] & VDP_MODE4_H40 ? 320 : 256;
}

int vdp_screen_height(void)
{
    return vdp.reg[VDP_REG_MODE2] & VDP_MODE2_V30 ? 240 : 224;
}

int vdp_irq_level(void)
{
    // The vertical interrupt wins when both are pending; neither flag is cleared here.
    if (vdp.vint_pending && (vdp.reg[VDP_REG_MODE2] & VDP_MODE2_VINT)) return 6;
    if (vdp.hint_pending && (vdp.reg[VDP_REG_MODE1] & VDP_MODE1_HINT)) return 4;
    return 0;
}

void dma_copy(void)
{
    int n = dma_length();
    uint32_t src = vdp.reg[VDP_REG_DMA_SRC_LO] | vdp.reg[VDP_REG_DMA_SRC_MID] << 8;
    uint32_t dst = vdp.address;
    uint32_t ahead = (dst - src) & 0xFFFF;
    // Block copying needs step 1, no wrap at 64 KB and a destination not 1 to 31 bytes ahead. With
    // the destination one byte ahead, the byte loop repeats the first byte all along, which a
    // block move would not.
    if (vdp.reg[VDP_REG_AUTO_INC] == 1 && n >= 32 && src + n <= 65536 && dst + n <= 65536 && ahead >= 32) {
        /* Blocks give the byte loop's result: no block reads what it writes. */
        for (; n >= 32; n -= 32, src += 32, dst += 32)
            std::memmove(vdp.vram + dst, vdp.vram + src, 32);
    }
    for (; n > 0; n--) {
        vdp.vram[dst] = vdp.vram[src];
        dst = (dst + vdp.reg[VDP_REG_AUTO_INC]) & 0xFFFF;
        src = (src + 1) & 0xFFFF;
    }
    vdp.address = (uint16_t)dst;
    vdp.reg[VDP_REG_DMA_LEN_LO] = vdp.reg[VDP_REG_DMA_LEN_HI] = 0;
    vdp.reg[VDP_REG_DMA_SRC_LO] = (uint8_t)src;
    vdp.reg[VDP_REG_DMA_SRC_MID] = (uint8_t)(src >> 8);
}
