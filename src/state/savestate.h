/*
** Save states: the whole emulated machine as one byte buffer. One walk
** (`state_io_all`) moves every component through a `state_stream` in either
** direction, so saving and loading cannot disagree. Loading is all or
** nothing: a state that does not fit leaves the machine as it was.
*/
#ifndef SV_SAVESTATE_H
#define SV_SAVESTATE_H

#include <cstddef>
#include <cstdint>

#include "state_stream.h"

constexpr uint32_t STATE_VERSION = 1;
constexpr uint32_t STATE_LAYOUT_TAG = 0x4FCD01F5;
constexpr size_t STATE_HEADER_SIZE = 12;
constexpr size_t STATE_CPU_BLOCK_SIZE = 488;
/* Size of a state whose FM block is empty; a state is this plus n. */
constexpr size_t STATE_FIXED_SIZE = 156665;
constexpr size_t STATE_FM_MAX = 4096;
/* Every state fits a buffer of this size. */
constexpr size_t STATE_BUFFER_SIZE = 524288;

/* Offsets of the records in a state. */
enum : size_t {
    STATE_OFF_CPU = 12,
    STATE_OFF_RAM = 500,
    STATE_OFF_ZRAM = 66036,
    STATE_OFF_SRAM = 74228,
    STATE_OFF_SRAM_MAPPED = 90612,
    STATE_OFF_Z80_BUSREQ = 90613,
    STATE_OFF_Z80_RESET = 90614,
    STATE_OFF_VDP = 90615,
    STATE_OFF_IO = 156415,
    STATE_OFF_Z80 = 156421,
    STATE_OFF_FM_LENGTH = 156513,
    STATE_OFF_FM = 156517,
};

/* Walks the whole format; returns the stream's ok flag. On load a wrong
** magic, version or tag fails before any component is touched. */
uint8_t state_io_all(state_stream *stream);

/* Saves the machine; returns the state's size, 0 when it did not fit. */
size_t state_save(uint8_t *buffer, size_t capacity);

/* Loads a state of exactly `size` bytes; true when the machine now holds
** it. On false the machine is as it was before the call. */
bool state_load(const uint8_t *data, size_t size);

/* The 68000 block of a state, field by field little-endian with its
** padding zero; host pointers are not part of it. */
void state_cpu_pack(uint8_t out[STATE_CPU_BLOCK_SIZE]);
/* Checks a block and, when it fits the running core, puts it into
** m68ki_cpu (the host pointers stay); false leaves m68ki_cpu unchanged. */
bool state_cpu_unpack(const uint8_t in[STATE_CPU_BLOCK_SIZE]);

/* Called after a successful load, when set: the trackers above this layer
** (sprite owners, effects, combat numbers) drop what they derived from
** earlier frames. The program sets it at start. */
extern void (*state_loaded_hook)(void);

#endif
