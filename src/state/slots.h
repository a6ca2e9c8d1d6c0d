/*
** Save slots: per slot a state file, exactly the bytes of state_save, and
** a half-size "THMB" thumbnail, in a folder per game version (states,
** states-eu, ...). Files are replaced whole, through a temporary file.
*/
#ifndef SV_SLOTS_H
#define SV_SLOTS_H

#include <cstdint>

struct slot_info {
    bool exists;
    int64_t modified;   /* the state file's modification time, Unix seconds */
    int32_t width;      /* thumbnail size; 0 without a usable thumbnail */
    int32_t height;
    uint32_t *pixels;   /* 0x00RRGGBB, row-major, owned by the record; or NULL */
};

/* The slot folder prefix becomes base + "states" (base ends in '/'). */
void savestate_init(const char *base);

/* Saves the machine into the slot, with a thumbnail of pixels (0x00RRGGBB,
** stride pixels per row) when not NULL. True when the state file was
** written completely; a thumbnail that cannot be written does not count. */
bool savestate_save(int slot, const uint32_t *pixels, int width, int height, int stride);

/* Loads the slot; false when it is missing or refused, machine unchanged. */
bool savestate_load(int slot);

/* Fills info; true when the slot's state file exists. A missing or bad
** thumbnail leaves no pixels and does not change the result. */
bool savestate_info(int slot, slot_info *info);

/* Frees the thumbnail pixels; safe on a record without them. */
void savestate_info_free(slot_info *info);

#endif
