/*
** The headless frame loop and its tools: scripted pads, watched bytes,
** periodic pictures, the WAV of the run's sound, the per-frame hash log,
** the memory dump, the save-state replay and rewind checks, slot saving and
** the summary of the emulated CPU's time. The checks run on a copy of the
** final machine, so what is written after them sees the end of the run.
*/
#include "headless.h"

#include "bus.h"
#include "byte_order.h"
#include "cheats.h"
#include "cli.h"
#include "file_io.h"
#include "instr_hook.h"
#include "io.h"
#include "m68k.h"
#include "machine.h"
#include "options.h"
#include "png.h"
#include "recomp.h"
#include "render_tools.h"
#include "rewind.h"
#include "rom.h"
#include "savestate.h"
#include "settings.h"
#include "shell.h"
#include "slots.h"
#include "sound.h"
#include "sv_util.h"
#include "texpack.h"
#include "vdp.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Runs a fixed number of frames and hangs the tools on the loop in headless_run, which sets the
// pad, takes snapshots, pushes the rewind state, runs the frame and then lets the recorders read
// the result. Snapshots are taken before their frame runs, and the replay and rewind checks depend
// on that. After the loop the counters are copied first, then the checks move the machine and put
// it back, and only then are the dump, pictures and slot written. A failing tool sets a flag and
// the run goes on, so one failure does not hide the others.
uint64_t headless_hash(const uint8_t *bytes, size_t n)
{
    uint64_t h = 0x14650FB0739D0383ull;
    // The byte goes in before the multiply, which is the 1a order of FNV. The unsigned product
    // wraps at 64 bits, and n of 0 returns the start value unchanged.
    for (size_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

void headless_dump(uint8_t out[HEADLESS_DUMP_SIZE])
{
    // Static because of its size, so the function is not reentrant.
    static uint8_t packed[VDP_STATE_SIZE];
    vdp_state_pack(packed);
    std::memcpy(out, bus.ram, BUS_RAM_SIZE);
    /* VRAM, CRAM, VSRAM, the registers and the 8 bytes after them lie in
    ** the saved VDP layout just as the dump wants them. */
    std::memcpy(out + BUS_RAM_SIZE, packed, (size_t)HEADLESS_DUMP_SIZE - (size_t)BUS_RAM_SIZE);
}

// Capacity in bytes of one snapshot, 512 KiB.
enum { SNAP_SIZE = 524288 };

// A size of 0 means there is no usable snapshot, and the checks test it before they use the bytes.
struct snapshot {
    uint8_t bytes[SNAP_SIZE];
    size_t size;
};

// Six of these take 3 MiB, too much to put on a stack. headless_run clears the sizes of snap_a,
// snap_b and snap_ref before the loop, so a size other than 0 proves that this run took them.
static snapshot snap_a, snap_b, snap_ref, again, now, final_state;
static uint32_t final_picture[SHELL_STRIDE * SHELL_ROWS];
static hd_source_frame final_frame;

static void take(snapshot *s) { s->size = state_save(s->bytes, sizeof s->bytes); }

// Two empty snapshots count as different, so a save that gave nothing cannot pass as a match.
static bool same(const snapshot &x, const snapshot &y)
{
    return x.size != 0 && x.size == y.size && std::memcmp(x.bytes, y.bytes, x.size) == 0;
}

// Fills in the 44 bytes reserved at the start of the WAV once the length of the data is known. It
// leaves the file position just behind the header, so it has to be the last write.
static bool wav_header(FILE *f, uint32_t data_bytes)
{
    uint8_t h[44];
    uint32_t rate = (uint32_t)sound_out_rate;
    std::memcpy(h, "RIFF", 4);
    // RIFF counts what follows its first 8 bytes: the other 36 header bytes plus the data.
    le_put32(h + 4, data_bytes + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    le_put32(h + 16, 16);
    le_put16(h + 20, 1);
    le_put16(h + 22, 2);
    le_put32(h + 24, rate);
    // A stereo frame of 16-bit samples takes 4 bytes, so a rate of 44100 gives 176400 bytes a
    // second.
    le_put32(h + 28, rate * 4);
    le_put16(h + 32, 4);
    le_put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    le_put32(h + 40, data_bytes);
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

// Visible pixels of a row, with the widescreen margin on both sides. Rows in framebuffer still lie
// SHELL_STRIDE apart.
static int picture_width(void) { return vdp_screen_width() + 2 * vdp_opts.widescreen; }

static void switch_language(int frame, const char *id)
{
    // Steps the language option until it matches id, at most six times; a language already chosen
    // needs no step. An id that never matches ends the loop too, and switch_version then works
    // with whatever was reached.
    for (int i = 0; i < 6 && std::strcmp(settings.language, id) != 0; i++)
        settings_option_change(OPT_LANGUAGE, 1);
    if (switch_version()) {
        apply_settings();
        machine_reset();
        std::fprintf(stderr, "frame %d: switched to %s\n", frame, game->title);
    } else {
        // Only reported: a failed switch does not change the exit code.
        std::fprintf(stderr, "frame %d: could not switch to %s\n", frame, id);
    }
}

/* Statistics as the run left them, before any check replays frames. */
struct run_counters {
    // Cycle counts are 64-bit and event counts 32-bit. The summary divides wait by total, and
    // native and interp by their own sum.
    uint64_t total, wait, native, interp;
    uint32_t ticks, late, checked, failed;
};

static run_counters counters_now(void)
{
    // The values are matched by position, so their order must follow the members of run_counters.
    return {stat_total_cycles, stat_wait_cycles, stat_native_cycles, stat_interp_cycles,
            stat_ticks, stat_late_ticks, verify_checked, verify_failed};
}

/* False when the replay differed. */
static bool state_check(const cli_options *o)
{
    // Without both snapshots there is nothing to compare and the check passes. That covers a run
    // without the option, whose frames of -1 the loop never reaches, and a frame number past the
    // end.
    if (snap_a.size == 0 || snap_b.size == 0) return true;
    bool loaded = state_load(snap_a.bytes, snap_a.size);
    if (loaded)
        for (int f = o->state_a; f < o->state_b; f++) {
            // Each frame gets the same scripted pad as in the first pass. Snapshot b was taken
            // before frame b ran, so the replay stops short of it: 100 to 160 runs frames 100 to
            // 159.
            pad_state[0] = cli_pad_at(f);
            machine_run_frame(framebuffer, SHELL_STRIDE);
        }
    take(&again);
    bool identical = loaded && same(again, snap_b);
    std::printf("state check %d-%d: snapshot %zu bytes, %s\n", o->state_a, o->state_b, snap_a.size,
                identical ? "replay identical" : "REPLAY DIFFERS");
    return identical;
}

// Prints its verdict only; a difference here does not fail the run.
static void rewind_check(const cli_options *o, bool ref_taken)
{
    std::printf("rewind buffer: %d frames in %.1f MB\n", rewind_frames(),
                (double)rewind_bytes() / 1048576.0);
    // Without a reference snapshot only the buffer line is printed.
    if (!ref_taken) return;
    // The loop pushes before each frame, so the state after the last frame is not in the buffer
    // yet. With it pushed, 60 steps back from the end of 600 frames land on the state before frame
    // 540, where the reference was taken.
    rewind_push(0);
    int steps = 0;
    uint16_t pad;
    while (steps < o->rewind_check && rewind_step(&pad)) steps++;
    // A buffer that runs out early leaves steps below the request, which is reported as a
    // difference whatever the state is.
    take(&now);
    std::printf("rewind check: %d frames back, %s\n", steps,
                steps == o->rewind_check && same(now, snap_ref) ? "state identical" : "STATE DIFFERS");
}

static bool write_dump(const char *file)
{
    static uint8_t out[HEADLESS_DUMP_SIZE];
    headless_dump(out);
    return file_replace_bytes(file, out, sizeof out, nullptr, 0);
}

/* One line for an output that could not be written; the run then ends
** with exit code 1. */
static void not_saved(const char *file, bool *failed)
{
    std::fprintf(stderr, "could not save %s\n", file);
    *failed = true;
}

void headless_objects(void)
{
    // Bounds are inclusive and size is the bytes of one slot. For example 0x2954 to 0x2ABB is 360
    // bytes, which makes 4 slots of 90.
    static const struct { uint16_t lo, hi, size; const char *name; } lists[] = {
        {0x19E8, 0x2953, 188, "19E8"}, {0x2954, 0x2ABB, 90, "2954"}, {0x2ABC, 0x2D8B, 90, "2ABC"},
        {0x2D8C, 0x2FA7, 90, "2D8C"}, {0x19C8, 0x19E7, 8, "19C8"}};
    for (int i = 0; i < HD_SPRITES; i++) {
        const hd_sprite_image &s = hd_frame.sprite[i];
        if (!s.shown) continue;
        std::printf("sprite %2d at %4d,%4d %2dx%-2d attr %04X", i, s.x, s.y, s.width, s.height, s.attr);
        uint32_t object;
        uint16_t kind;
        if (!vdp_hooks.entry_owner(i, &object, &kind)) {
            std::printf("  (no object)\n");
            continue;
        }
        // The low 16 bits of the object's address serve as its offset in work RAM.
        uint16_t off = (uint16_t)object;
        const char *name = "?";
        int slot = -1;
        for (const auto &l : lists)
            if (off >= l.lo && off <= l.hi) {
                name = l.name;
                // Rounds down, so an address inside a slot still names that slot: 0x29AE is 90
                // bytes into list 2954 and gives slot 1.
                slot = (off - l.lo) / l.size;
                break;
            }
        std::printf("  object %06X list %s slot %2d kind %04X:", object & 0xFFFFFF, name, slot, kind);
        for (int w = 0; w < 16; w++) {
            // The casts wrap the address at 64 KiB: from offset 0xFFFE the second word is read at
            // 0. The high byte comes first, as the 68000 stores words.
            uint16_t a = (uint16_t)(off + 2 * w);
            std::printf(" %04X", bus.ram[a] << 8 | bus.ram[(uint16_t)(a + 1)]);
        }
        std::printf("\n");
    }
}

/* The HD picture of the last frame at the chosen internal scale, finished
** as a window run would, to file. False when it could not be made or saved. */
static bool hd_shot(const char *file)
{
    // A fixed effects clock, so the picture does not depend on how long the run took.
    hd_time = 1.0;
    double t0 = sv_ms_now();
    bool composed = hd_compose(settings.internal_scale);
    double ms = sv_ms_since(t0);
    if (!composed) {
        std::fprintf(stderr, "could not compose the HD picture\n");
        return false;
    }
    std::printf("hd frame %dx%d in %.2f ms\n", hd_w, hd_h, ms);
    look_params look;
    // The scale is worked out from the composed width, not taken from the setting.
    finishing(&look, hd_w / picture_width(), 0);
    if (png_write(file, hd_post(hd_px, hd_w, hd_h, hd_w, &look), hd_w, hd_h, hd_w) == 0) return true;
    std::fprintf(stderr, "could not save %s\n", file);
    return false;
}

int headless_run(const cli_options *o)
{
    const int n = o->headless;
    bool failed = false;
    // The buffer gets 512 MiB when the option was given, even with a count of 0, so that its size
    // can still be reported; otherwise it gets none.
    rewind_reset(o->rewind_given ? 536870912ull : 0);
    // Slot 0 means none was asked for. After a failed load the frames still run, from the machine
    // as it stands.
    if (o->load_slot != 0 && !slot_load(o->load_slot)) {
        std::fprintf(stderr, "could not load slot %d\n", o->load_slot);
        failed = true;
    }
    /* Both are written beside their files and renamed over them at the end,
    ** so a killed run or a full disk never leaves half a file in place. */
    static file_out wav_out, log_out;
    // Holds the header's place until wav_header can write the real sizes.
    static const uint8_t no_header[44] = {};
    FILE *wav = nullptr, *hash_log = nullptr;
    bool wav_ok = false, log_ok = false;
    if (o->wav && file_begin(&wav_out, o->wav, false)) {
        wav = wav_out.f;
        wav_ok = std::fwrite(no_header, 1, sizeof no_header, wav) == sizeof no_header;
    }
    uint32_t wav_bytes = 0;
    if (o->hash_log && file_begin(&log_out, o->hash_log, true)) {
        hash_log = log_out.f;
        log_ok = true;
    }
    // The bytes printed last. Frame 0 prints regardless, so these zeros never hide a first value.
    uint8_t last[CLI_WATCH_MAX] = {};
    snap_a.size = snap_b.size = snap_ref.size = 0;
    bool ref_taken = false;
    bool bench_shot = false;

    for (int f = 0; f < n; f++) {
        // The table is allocated when the last pc_profile frames begin, so a run of 600 with 100
        // asked for starts at frame 500. A failed allocation leaves it null and no profile is
        // printed.
        if (o->pc_profile > 0 && f == n - o->pc_profile && !pc_profile)
            pc_profile = static_cast<uint32_t *>(std::calloc(RECOMP_ENTRIES, sizeof(uint32_t)));
        sound_log_frame = f;
        pad_state[0] = cli_pad_at(f);
        // Comes before the snapshots, so one taken on the same frame holds the switched machine.
        if (o->switch_id && f == o->switch_frame) switch_language(f, o->switch_id);
        if (f == o->state_a) take(&snap_a);
        if (f == o->state_b) take(&snap_b);
        if (o->rewind_check > 0 && f == n - o->rewind_check) {
            take(&snap_ref);
            ref_taken = snap_ref.size != 0;
        }
        // Must follow the pad and the reference snapshot and come before the frame runs, so that
        // the stored state is the one rewind_check compares.
        rewind_push(pad_state[0]);
        cheats_frame();
        double game_start = sv_ms_now();
        machine_run_frame(framebuffer, SHELL_STRIDE);
        if (vdp_opts.capture == 1) {
            hd_frame_done();
            fx_after_frame(false);
        }
        if (o->bench > 0) {
            // The time also covers the HD capture work above, not the machine alone.
            double game_ms = sv_ms_since(game_start);
            bench_shot |= render_bench_frame(o, f, game_ms, &failed);
        }
        if (render_frame_tools(o, f, n) != 0) failed = true;
        if (o->watch_count > 0) {
            bool changed = f == 0;
            for (int i = 0; i < o->watch_count; i++) changed |= bus.ram[o->watch[i]] != last[i];
            if (changed) {
                std::printf("%5d", f);
                for (int i = 0; i < o->watch_count; i++) {
                    last[i] = bus.ram[o->watch[i]];
                    std::printf(" %02X", last[i]);
                }
                std::printf("\n");
            }
        }
        if (o->shots_dir && o->shots_every > 0 && f % o->shots_every == 0) {
            char name[16];
            // Sixteen bytes hold the largest int: a slash, ten digits, the extension and the final
            // zero.
            std::snprintf(name, sizeof name, "/%05d.png", f);
            std::string path = std::string(o->shots_dir) + name;
            if (png_write(path.c_str(), framebuffer, picture_width(), vdp_screen_height(), SHELL_STRIDE) != 0)
                not_saved(path.c_str(), &failed);
        }
        if (wav && sound_out_count > 0) {
            // The write stands before the && so that it happens even after an earlier one failed;
            // a failure stays remembered.
            wav_ok = std::fwrite(sound_out, 4, (size_t)sound_out_count, wav) == (size_t)sound_out_count && wav_ok;
            wav_bytes += (uint32_t)sound_out_count * 4;
        }
        if (hash_log)
            log_ok = std::fprintf(hash_log, "%d ram=%016llx vram=%016llx pc=%06x\n", f,
                                  (unsigned long long)headless_hash(bus.ram, sizeof bus.ram),
                                  (unsigned long long)headless_hash(vdp.vram, sizeof vdp.vram),
                                  m68k_get_reg(nullptr, M68K_REG_PC) & 0xFFFFFF) > 0 && log_ok;
    }
    if (o->bench > 0) render_bench_report(o, n);

    // Tests the option, not the file pointer, so a log that could not be opened is reported as
    // well.
    if (o->hash_log) {
        if (!log_ok) file_abandon(&log_out);
        if (!log_ok || !file_commit(&log_out)) not_saved(o->hash_log, &failed);
    }
    run_counters c = counters_now();
    // The final state is copied only when a check is going to move the machine.
    bool checks = (snap_a.size && snap_b.size) || o->rewind_check > 0;
    if (checks) {
        take(&final_state);
        // The replay draws into framebuffer, so the picture and the HD frame are kept beside the
        // machine state and put back with it.
        std::memcpy(final_picture, framebuffer, sizeof framebuffer);
        std::memcpy(&final_frame, &hd_frame, sizeof hd_frame);
    }
    if (!state_check(o)) failed = true;
    /* The rewind check steps back from the end of the run. */
    if (snap_a.size && snap_b.size) state_load(final_state.bytes, final_state.size);
    if (o->rewind_given) rewind_check(o, ref_taken);
    if (checks) {
        state_load(final_state.bytes, final_state.size);
        std::memcpy(framebuffer, final_picture, sizeof framebuffer);
        std::memcpy(&hd_frame, &final_frame, sizeof hd_frame);
    }
    if (o->wav) {
        // When the file was never opened wav_ok is false, which keeps the null pointer away from
        // wav_header.
        wav_ok = wav_ok && wav_header(wav, wav_bytes);
        if (!wav_ok) file_abandon(&wav_out);
        if (!wav_ok || !file_commit(&wav_out)) not_saved(o->wav, &failed);
    }
    if (pc_profile) {
        print_pc_profile();
        std::free(pc_profile);
        pc_profile = nullptr;
    }
    if (o->dump && !write_dump(o->dump)) not_saved(o->dump, &failed);
    // Skipped when a bench frame reported that it had already dealt with the shot.
    if (o->shot && !bench_shot && save_shot(o->shot) != 0) not_saved(o->shot, &failed);
    if (o->filter_shot && render_filter_shot(o) != 0) failed = true;
    if (o->gpu_shot_1 && render_gpu_shot(o) != 0) failed = true;
    if (o->objects) headless_objects();
    if (o->outfit_check && render_outfit_check(o->outfit_check) != 0) failed = true;
    if (o->hd_shot && !hd_shot(o->hd_shot)) failed = true;
    if (o->save_preview && render_save_preview() != 0) failed = true;
    if (o->save_slot != 0 &&
        !slot_save(o->save_slot, framebuffer, picture_width(), vdp_screen_height(), SHELL_STRIDE)) {
        std::fprintf(stderr, "could not save slot %d\n", o->save_slot);
        failed = true;
    }
    if (o->menu_shot && render_menu_shot(o) != 0) failed = true;
    if (const char *tile = texpack_dump_failed()) not_saved(tile, &failed);
    save_coverage(base_dir);

    std::printf("ran %d frames, screen %dx%d\n", n, picture_width(), vdp_screen_height());
    // No cycles counted means no line, which also avoids dividing by zero.
    if (c.total > 0)
        std::printf("68000 at %d%%: %.1f%% of its time spare, %u game ticks, %u late (slowdown)\n",
                    machine_opts.overclock, (double)c.wait * 100.0 / (double)c.total, c.ticks, c.late);
    if (c.native + c.interp > 0) {
        double sum = (double)(c.native + c.interp);
        std::printf("68000 time: %.2f%% native, %.2f%% interpreted\n", (double)c.native * 100.0 / sum,
                    (double)c.interp * 100.0 / sum);
    }
    if (machine_opts.verify) std::printf("verified %u block runs, %u mismatches\n", c.checked, c.failed);
    return failed ? 1 : 0;
}
