/*
** Sound-driver calls: the emulated 68000 as a player for the game's own
** sound driver. Calls of the driver's per-frame entry and of its command
** entry (a command word in D0) wait in a queue of 16 and run one after
** another on the emulated CPU; between calls the CPU waits with interrupts
** masked in an idle loop planted in work RAM, while the Z80 and the sound
** chips keep running, so each frame's sound output carries the result.
** The state belongs to whichever thread drives the console.
*/
#ifndef SV_SOUND_DRIVER_H
#define SV_SOUND_DRIVER_H

#include <cstdint>

enum {
    OST_QUEUE = 16,
    OST_RETURN = 0x0001FC,     /* return address pushed for every call */
    OST_IDLE = 0xFFF000,       /* idle loop in work RAM */
    OST_IDLE_WORD = 0x60FE,    /* BRA.S to itself */
    OST_STACK = 0xFFFE00,
    OST_SR = 0x2700,
    OST_RETURN_CYCLES = 8,
    /* A call still running after this many 68000 cycles (four frames of the
    ** 50 Hz machine) is taken to never return and is dropped. */
    OST_CALL_LIMIT = 4 * 313 * 488,
};

/* Driver command words: 0 stops the music, 0x0100 + n starts song n; the
** four effects that serve as menu sounds. */
enum { OST_STOP = 0, OST_SONG = 0x0100, OST_SONGS = 34 };
enum { OST_FX_MOVE = 598, OST_FX_SELECT = 839, OST_FX_BACK = 938, OST_FX_REFUSED = 595 };

/* One queued call. */
struct driver_call {
    uint32_t address;  /* entry point */
    uint16_t d0;       /* command word, 0 for the per-frame entry */
    uint16_t zero;
};

/* The calls' state, owned by the thread that drives the console. */
struct ost_state {
    driver_call queue[OST_QUEUE]; /* oldest first */
    int queued;                   /* 0..16 */
    uint8_t running;              /* a call is executing */
    uint8_t started;              /* between ost_start and ost_end */
    driver_call current;          /* the call running or run last */
    uint64_t call_began;          /* machine_cpu_clock when it began */
};
extern ost_state ost;

/* Prepares the CPU for driver calls (after the title run): installs the
** return routine at OST_RETURN, plants the idle loop, sets SR 0x2700, A7
** and PC, clears a stopped CPU and empties the queue. */
void ost_start(void);
/* Queues a call of the command entry with D0 = word; dropped when not
** started, 16 calls wait or the version's entry is unknown (0). Never
** starts a call itself. */
void ost_command(uint16_t word);
/* Queues a call of the per-frame entry (dropped as above), then starts the
** oldest call unless one is running. Call once before every emulated frame.
** A call that has run past OST_CALL_LIMIT cycles is first dropped, with one
** line on stderr, and the CPU sent back to the idle loop. */
void ost_frame(void);
/* The native routine at OST_RETURN: charges 8 cycles, clears `running` and
** returns the next queued call's address, or parks the CPU in the idle loop
** and returns OST_IDLE. */
int32_t back_from_driver(uint32_t pc);
/* D0 of the 68000 as a call enters the driver's command entry: the command
** word (for a routine overriding that entry). */
uint32_t ost_entry_d0(void);
/* Removes the return routine and clears `started`; the queue and the CPU
** stay as they are. Nothing when not started. */
void ost_end(void);

#endif
