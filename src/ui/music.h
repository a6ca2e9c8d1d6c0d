/*
** The launcher's music: a thread named "music" that drives the emulated
** console, first to the game's title screen (learning which song the title
** plays), then through the game's own sound driver, playing the 34 songs
** with fades, song-end detection, repeat and shuffle, and the launcher's
** menu sounds as driver effects, on an audio device of its own. The
** launcher and the thread trade requests and status only through `player`
** under `music_lock`. Also the title run and one frame of music, which the
** menu-sound recorder and the command-line checks use on the main thread.
*/
#ifndef SV_MUSIC_H
#define SV_MUSIC_H

#include <SDL.h>

#include <atomic>
#include <cstdint>

enum { MUSIC_EFFECTS = 8, MUSIC_LEVELS = 24, MUSIC_FADE = 15, MUSIC_LONG_FADE = 240 };
enum { MUSIC_FB_W = 320, MUSIC_FB_H = 240 };

/* The block shared by the launcher and the thread; every field only under
** music_lock. */
struct music_player {
    uint8_t stop;              /* launcher: fade out and end */
    int32_t track_request;     /* a song 0..33 to start, -1 none */
    int32_t track_step;        /* launcher: tracks to move by */
    uint8_t play_toggle;       /* launcher: start the song if stopped */
    uint8_t stop_toggle;       /* launcher: fade the song to silence */
    uint16_t effects[MUSIC_EFFECTS]; /* driver command words to play */
    int32_t effect_count;
    uint8_t thread_up;         /* thread: a frame has been played */
    uint8_t playing;           /* thread: a song plays, not fading out */
    int32_t track;             /* thread: the current song */
    int32_t frames;            /* thread: frames the song has played */
    float levels[MUSIC_LEVELS];/* thread: level meter, 0..1 */
};

/* The thread's song, passed to player_frame. */
struct song_state {
    int32_t song;
    int32_t frames;            /* played since the song started */
    uint8_t playing;
    float gain;
    float base_gain;           /* a song's starting level */
    double peak;               /* highest frame level of the song */
    double quiet_frames;       /* consecutive quiet frames */
    int32_t fade_left;         /* fade frames still to run, 0 none */
    int32_t after_fade;        /* song to start when the fade ends, -1 stop */
};

extern music_player player;
extern SDL_mutex *music_lock;
extern SDL_Thread *music_thread;
extern SDL_AudioDeviceID music_dev;
/* The battery RAM and its dirty flag while the thread owns the console. */
extern uint8_t music_sram[16384];
extern uint8_t music_sram_dirty;
/* The title run's check-frame picture, 320 pixels a row. */
extern uint32_t music_fb[MUSIC_FB_W * MUSIC_FB_H];
/* The song the title screen plays, -1 until a title run learns it. The
** launcher reads it while the thread runs. */
extern std::atomic<int32_t> title_song;

/* Starts the thread when none runs and the ROM is verified (`rom_ok`):
** opens the device (48000 Hz, S16, stereo, 1024 frames), sets
** sound_out_rate, clears `player`, keeps the battery RAM and turns the HD
** capture off. No thread when the device does not open. */
void music_start(void);
/* Asks the thread to fade out, joins it and closes the device; then puts
** back battery RAM with its dirty flag, the HD capture, the widescreen width
** and patches, and releases pad 1. Nothing without a thread. */
void music_stop(void);
/* The thread body; returns 0. */
int music_run(void *unused);

/* Resets the console and runs the game (pressing Start from frame 500)
** until its title screen shows, up to 3000 frames, learning title_song
** (when the version knows the driver's command entry and where it goes on).
** True when the title was reached. */
bool music_to_title(void);
/* Native routine on the driver's command entry during the title run: a
** song-start word (high byte 1) gives title_song; continues after the
** entry's first instruction. */
int32_t note_song(uint32_t pc);
/* One emulated frame of music: fade step, driver frame, volume, song-end
** rules. Returns the stereo frames now in sound_out. */
int player_frame(song_state *s);

/* A song state for `song` at `gain`, playing when `playing`; sends the
** driver its stop and song-start words when playing, else stop only. */
void music_song_open(song_state *s, int song, float gain, bool playing);
/* (Re)starts song at the base gain: counters cleared, stop and start sent. */
void music_song_begin(song_state *s, int song);
/* The thread's first song: ost_track when 0..33, else the title song when
** above 0, else 0. */
int music_first_song(int ost_track, int title);
/* A random song other than `song`, 0..33. */
int music_shuffle_pick(int song);

/* One round of launcher requests taken from `player`. */
struct music_requests {
    uint8_t stop;
    int32_t track_request, track_step;
    uint8_t play_toggle, stop_toggle;
};
/* Under the lock: takes the requests, sends the waiting effects to the
** driver queue in order and resets the request fields. */
music_requests music_take_requests(void);
/* Applies one round of requests to the song. *stopping is set once the
** thread is on its way out; returns true when it should end now. */
bool music_apply(song_state *s, const music_requests *r, bool *stopping);
/* Publishes the song's status and the frame's levels (24 values) into
** `player`, under the lock. */
void music_publish(const song_state *s, const float *levels);
/* The 24 level values of n stereo frames. */
void music_levels(const int16_t *frames, int n, float *levels);

/* Launcher-side requests; each does nothing while no thread exists. */
/* Queues a driver effect word; a ninth waiting one is dropped. */
void music_queue_sound(uint16_t word);
/* Moves the song by dir (+1 or -1). */
void music_track_step(int dir);
/* ORs the two toggles in. */
void music_toggle(bool play, bool stop);
/* Copies thread_up, playing, track, frames and levels; false without a
** thread (out untouched). */
bool music_status(music_player *out);
/* The outfit editor's sounds while the launcher runs: kind 0 move, 1
** select, any other back. */
void launcher_outfit_sound(int kind);

#endif
