/*
** The program's entry: start-up in its fixed order, the hand-over to a
** headless run or to the window run, and the shutdown.
*/
#ifndef SV_STARTUP_H
#define SV_STARTUP_H

struct cli_options;

/* The whole program; its result is the process exit code. */
extern "C" int SDL_main(int argc, char **argv);

/* Loads the ROM of settings.rom_path, or refuses the command line's path
** that was too long to hold. NULL when it loaded; else the error text, and
** *shown is the path the failure message names. */
const char *startup_load_rom(const cli_options *o, const char **shown);

#endif
