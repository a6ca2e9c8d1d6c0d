/*
** Cheats, RAM codes and the randomizer. Once per frame the cheat settings
** become game-patch parameters, the hero's health, spirit and weapons are
** topped up while he is in play, and the RAM codes (from the settings and
** from the command line) are written. random_drop_swap picks an item's
** replacement for the drop and placement patches.
*/
#ifndef SV_CHEATS_H
#define SV_CHEATS_H

#include <cstdint>

struct cheat_code {
    uint16_t offset; /* writes 0xFF0000 + offset */
    uint16_t value;
    uint8_t word;    /* 1: big-endian word, 0: low byte */
};

enum { CHEAT_MAX_CODES = 64, CHEAT_TEXT_SIZE = 512 };

/* Command-line codes. */
extern cheat_code codes[CHEAT_MAX_CODES];
extern int code_count;
/* Codes of the setting cheat_codes, and the text they came from. */
extern cheat_code user_codes[CHEAT_MAX_CODES];
extern int user_count;
extern char user_spec[CHEAT_TEXT_SIZE];
/* Per weapon slot: id and use count of the previous frame. */
extern uint8_t weapon_id[8];
extern uint8_t weapon_uses[8];

/* Parses codes from text and appends them to `codes`; how many it added. */
int cheats_add_codes(const char *text);
/* Forgets the command-line codes. */
void cheats_clear_codes(void);
/* Parses at most max codes of text into out; the count. */
int cheats_parse(const char *text, cheat_code *out, int max);
/* Once per frame, before machine_run_frame. */
void cheats_frame(void);
/* The replacement of a 16-bit item word (id in the high byte). */
uint16_t random_drop_swap(uint16_t item, uint32_t salt);
/* The randomizer table of seed 1234 in both modes, printed to stdout;
** the exit code (0). */
int cheats_randomizer_check(void);

#endif
