/*
** The launcher's command-line checks: the title run and the music player
** (`--launcher-music-check N`) and every song and menu effect through the
** sound driver (`--ost-check N`), without a window, on the main thread.
** Results go to stdout, one line per item.
*/
#ifndef SV_LAUNCHER_CHECKS_H
#define SV_LAUNCHER_CHECKS_H

/* Times the title run, then plays the title song for `seconds` seconds
** through the player with its song-end rules, printing each song change
** and the level every 30 seconds. 0 when the title was reached, 1
** otherwise or without a ROM. Battery RAM and its dirty flag are kept. */
int launcher_music_check(int seconds);

/* Plays each of the 34 songs for `seconds` seconds (at most 600; below 1
** only names them) printing its peak and one digit of level per second,
** then the four menu effects' levels. 0 when the title was reached, 1
** otherwise or without a ROM. Battery RAM and its dirty flag are kept. */
int launcher_ost_check(int seconds);

#endif
