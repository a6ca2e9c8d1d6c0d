/*
** The VDP record as save states hold it: 65,800 bytes in the record's own
** layout, words little-endian, reserved bytes zero. Unpacking masks every
** field to what the ports could have left in it.
*/
#include "vdp.h"

#include "byte_order.h"
#include "state_stream.h"

#include <cstring>

namespace {

// Copies the live vdp record to and from a fixed byte image for the save-state stream. The pack
// and unpack functions mirror each other, so a field added to one needs the same offset and width
// in the other. vdp_state_io packs before the stream call when saving; when loading it checks the
// buffer first and unpacks last, so a refused state leaves vdp as it was. The offsets follow the
// record's layout, so moving a field changes the saved format.
const size_t o_cram = offsetof(vdp_state, cram), o_vsram = offsetof(vdp_state, vsram);
const size_t o_reg = offsetof(vdp_state, reg), o_addr = offsetof(vdp_state, address);
const size_t o_status = offsetof(vdp_state, status), o_line = offsetof(vdp_state, line);
const size_t o_hint = offsetof(vdp_state, hint_counter);
const size_t o_vpend = offsetof(vdp_state, vint_pending);

} // namespace

void vdp_state_pack(uint8_t out[VDP_STATE_SIZE])
{
    // Clearing first is what makes the reserved gaps zero, since nothing below writes them.
    std::memset(out, 0, VDP_STATE_SIZE);
    std::memcpy(out, vdp.vram, sizeof vdp.vram);
    for (int i = 0; i < 64; i++) le_put16(out + o_cram + 2 * i, vdp.cram[i]);
    for (int i = 0; i < 40; i++) le_put16(out + o_vsram + 2 * i, vdp.vsram[i]);
    std::memcpy(out + o_reg, vdp.reg, sizeof vdp.reg);
    le_put16(out + o_addr, vdp.address);
    // The single-byte fields are reached relative to address, so they must stay right behind it in
    // this order.
    out[o_addr + 2] = vdp.code;
    out[o_addr + 3] = vdp.second_pending;
    out[o_addr + 4] = vdp.fill_pending;
    le_put16(out + o_status, vdp.status);
    le_put16(out + o_line, (uint32_t)vdp.line);
    le_put16(out + o_line + 2, (uint32_t)vdp.line >> 16);
    le_put16(out + o_hint, (uint32_t)vdp.hint_counter);
    le_put16(out + o_hint + 2, (uint32_t)vdp.hint_counter >> 16);
    out[o_vpend] = vdp.vint_pending;
    out[o_vpend + 1] = vdp.hint_pending;
}

void vdp_state_unpack(const uint8_t in[VDP_STATE_SIZE])
{
    std::memcpy(vdp.vram, in, sizeof vdp.vram);
    for (int i = 0; i < 64; i++) vdp.cram[i] = le_get16(in + o_cram + 2 * i) & 0x0EEE;
    for (int i = 0; i < 40; i++) vdp.vsram[i] = le_get16(in + o_vsram + 2 * i) & 0x07FF;
    std::memcpy(vdp.reg, in + o_reg, sizeof vdp.reg);
    vdp.address = le_get16(in + o_addr);
    vdp.code = in[o_addr + 2] & 0x3F;
    // Only bit 0 counts, so a stored 2 loads as 0.
    vdp.second_pending = in[o_addr + 3] & 1;
    vdp.fill_pending = in[o_addr + 4] & 1;
    vdp.status = le_get16(in + o_status) & 0x60;
    // Line and counter are taken unmasked; their range has to be checked before this call, as
    // vdp_state_io does.
    vdp.line = (int32_t)((uint32_t)le_get16(in + o_line) | (uint32_t)le_get16(in + o_line + 2) << 16);
    vdp.hint_counter = (int32_t)((uint32_t)le_get16(in + o_hint) | (uint32_t)le_get16(in + o_hint + 2) << 16);
    std::memset(vdp.reserved0, 0, sizeof vdp.reserved0);
    std::memset(vdp.reserved1, 0, sizeof vdp.reserved1);
    std::memset(vdp.reserved2, 0, sizeof vdp.reserved2);
    vdp.vint_pending = in[o_vpend] & 1;
    vdp.hint_pending = in[o_vpend + 1] & 1;
}

void vdp_state_io(state_stream *stream)
{
    static uint8_t buf[VDP_STATE_SIZE];
    if (stream->direction == STATE_SAVE) {
        vdp_state_pack(buf);
        state_io(stream, buf, sizeof buf);
        return;
    }
    state_io(stream, buf, sizeof buf);
    // After a failed read the buffer may not hold a full state, so vdp stays untouched.
    if (!stream->ok) return;
    /* Between frames the driver leaves the line inside the frame and the
    ** counter at a register 10 value; the counter is decremented as an int. */
    int32_t line = (int32_t)((uint32_t)le_get16(buf + o_line) | (uint32_t)le_get16(buf + o_line + 2) << 16);
    int32_t hint = (int32_t)((uint32_t)le_get16(buf + o_hint) | (uint32_t)le_get16(buf + o_hint + 2) << 16);
    if (line < 0 || line > 312 || hint < 0 || hint > 255) {
        state_fail(stream);
        return;
    }
    vdp_state_unpack(buf);
}
