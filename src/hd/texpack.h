/*
** Texture packs: larger pictures that replace the game's 8 x 8 tiles in the
** HD picture, and the dump of the tiles the game shows, from which packs
** are made. A tile drawn with a palette has a 64-bit key over its pattern
** and the palette's 16 colours; a pack is a folder "texture_packs/NAME/"
** of PNG files named by keys in hexadecimal. The VDP asks for the pack
** image of each tile once per frame and palette; the compose reads the
** image's texels. All state belongs to the thread that drives the console
** (the main thread); texels are read by the compose's band jobs while it
** waits.
*/
#ifndef SV_HD_TEXPACK_H
#define SV_HD_TEXPACK_H

#include <cstddef>
#include <cstdint>

/* Bytes of one slot of a pack name list. */
enum { TEXPACK_NAME_SIZE = 64 };

/* Bytes of image pixels a pack may hold (a larger pack loads what fits).
** Tests may lower it. */
extern size_t texpack_memory_cap;

/* Starts a new frame of the key cache; the VDP calls it at line 0 of every
** captured frame while a pack or the dump is on. */
void texpack_frame(void);

/* The key of tile (masked to 0..2047) in palette (masked to 0..3): 64-bit
** FNV-1a from the start value 0x14650FB0739D0383 over the tile's 32 VRAM
** bytes and the palette's 16 CRAM words, each low byte first. */
uint64_t texpack_key(int tile, int palette);

/* The pack image index (0 = none) of the tile's current key, computed at
** most once per tile and palette per frame; dumps the tile while dumping
** is on and it was not dumped in this run. */
uint16_t texpack_tile(int tile, int palette);

/* The pixels (0xAARRGGBB, side x side, rows top to bottom) of image index
** (taken modulo 65536), or null for index 0 or past the loaded images;
** side is set only when there are pixels. */
const uint32_t *texpack_texels(int index, int *side);

/* Unloads the current pack, then loads "texture_packs/NAME/" under base
** (a folder prefix, empty or ending in a separator). The name must be one
** that texpack_list gives; any other (empty, "..", a path) loads nothing.
** Returns the images loaded. Files that are not square PNGs of a side
** 8..128 in steps of 8, named by 16 hex digits and ".png", are skipped. */
int texpack_load(const char *base, const char *name);

/* Switches the tile dump into "texture_packs/dump/" under base; on creates
** the folders and keys every tile afresh, and a folder other than the last
** one forgets which tiles were dumped. Dump files are only ever new files:
** an existing file or link of that name is left alone. */
void texpack_dump(const char *base, bool on);
/* The first dump file of this run that could not be written, or null. */
const char *texpack_dump_failed(void);

/* A pack with images is loaded or tiles are dumped. */
bool texpack_active(void);
/* Images of the loaded pack. */
int texpack_count(void);

/* Writes up to max pack names (folders of base's "texture_packs", without
** "dump", names beginning with "." and names longer than 63 bytes) into
** 64-byte slots of names, in byte order; returns how many. */
int texpack_list(const char *base, char (*names)[TEXPACK_NAME_SIZE], int max);

#endif
