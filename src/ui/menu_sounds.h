/*
** Menu-sound recording: the pause menu's four sounds are effects of the
** game's own sound driver, recorded once from the emulated console into
** menu_sounds.cache (per game version): four records, move, select, back
** and refused, each a little-endian u32 count n and n stereo frames of
** signed 16-bit samples at 48000 Hz, and nothing else.
*/
#ifndef SV_MENU_SOUNDS_H
#define SV_MENU_SOUNDS_H

#include <cstdint>

enum { MENU_RECORD_FRAMES = 48000, MENU_RECORD_PRE = 20, MENU_RECORD_LEN = 36, MENU_RECORD_FADE = 960 };

/* The effects' driver words in file order. */
extern const uint16_t menu_sound_words[4];

/* Records the four effects (title run, then each effect after 20 frames of
** quiet, 36 frames, finished by menu_sound_finish) and replaces the file at
** path with them. False, the file untouched, when no ROM loads, the title
** is not reached or the file cannot be written (one line on stderr). Keeps
** battery RAM and its dirty flag, the output rate and the sound quality;
** leaves the console in driver-call state. */
bool launcher_make_menu_sounds(const char *path);

/* Finishes n recorded stereo frames (interleaved) into out: each channel's
** mean removed, the last 960 frames faded towards 0, saturated to 16 bits. */
void menu_sound_finish(const int16_t *in, int n, int16_t *out);

#endif
