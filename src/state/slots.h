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

/* The slots the player has. */
enum { SLOT_FIRST = 1, SLOT_LAST = 9 };

/* The slot folder prefix becomes base + "states" (base ends in '/'). False
** when that does not fit (1099 bytes) or base is NULL: the prefix is never
** cut, and no slot can be used until a base that fits is given. */
bool slot_init(const char *base);

/* Saves the machine into slot 1 to 9, with a thumbnail of pixels
** (0x00RRGGBB, stride pixels per row) when not NULL. True when the state
** file was written completely; a thumbnail that cannot be written does not
** count, but is reported on stderr like the state, and the slot's older
** thumbnail is removed so it never passes for the new state's (also when
** pixels is NULL). False for any other slot number. */
bool slot_save(int slot, const uint32_t *pixels, int width, int height, int stride);

/* Loads slot 1 to 9; false when it is missing, no regular file or refused,
** or for any other slot number; the machine is then unchanged. */
bool slot_load(int slot);

/* Fills info; true when the slot's state file exists. A missing or bad
** thumbnail leaves no pixels and does not change the result. */
bool slot_read_info(int slot, slot_info *info);

/* Frees the thumbnail pixels; safe on a record without them. */
void slot_info_free(slot_info *info);

#endif
