/*
** Shell services that start-up, the loops and the tools share: applying
** the settings, switching versions, menu sounds, battery RAM, screenshots,
** the finishing parameters and the effects' camera follower. Owns the
** native picture, the menu sound buffers and the follower's state.
*/
#include "shell.h"

#include "byte_order.h"
#include "file_io.h"

#include "automap.h"
#include "bus.h"
#include "combat.h"
#include "game_ram.h"
#include "instr_hook.h"
#include "machine.h"
#include "menu_sounds.h"
#include "png.h"
#include "recomp.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "user_file.h"
#include "vdp.h"
#include "widescreen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Copies the settings into the running renderer, VDP, sound and machine, keeps the files that
// belong to the current game version, and prepares what the effects draw from. The running parts
// hold their own copies, so apply_settings has to run again after a setting changes.
// switch_version saves the old battery RAM, loads the new ROM and refills the menu sounds and
// battery RAM; its caller then applies the settings and resets the machine. After a captured frame
// fx_after_frame moves the follower in shell_fx_camera, which finishing later reads for the look
// parameters.
uint32_t framebuffer[SHELL_STRIDE * SHELL_ROWS];
uint8_t shell_headless;
int16_t *menu_pcm[MENU_SOUND_KINDS];
int menu_pcm_frames[MENU_SOUND_KINDS];
SDL_AudioDeviceID menu_audio;
effects_camera shell_fx_camera;
float shell_camera_was_x, shell_camera_was_y;

static char loaded_pack[64];
// Tells "nothing loaded yet" from "loaded with no pack chosen": loaded_pack starts empty, so an
// empty texture_pack would compare equal and the first load would be skipped.
static uint8_t pack_tried;

void apply_settings(void)
{
    /* The hook needs both ends of the command path; a slot of 0 is unknown. */
    if (game && game->addresses[ADDR_SOUND_COMMAND] && game->addresses[ADDR_SOUND_TITLE_NOTE])
        machine_override(game->addresses[ADDR_SOUND_COMMAND], driver_cmd_hook);
    // The margin on one side, in pixels. It is set before widescreen_patches takes it, so the VDP
    // and the game's patches work with the same width.
    vdp_opts.widescreen = settings_extra_width();
    widescreen_patches(vdp_opts.widescreen);
    vdp_opts.no_sprite_limit = settings.no_sprite_limit;
    vdp_opts.capture = 1;
    machine_set_overclock(settings.overclock);
    cpu_has_avx2 = SDL_HasAVX2() ? 1 : 0;
    // The setting alone must not turn this on: a CPU without AVX2 faults on the first such
    // instruction.
    hd_avx2 = cpu_has_avx2 && settings.avx2;
    hd_merged = settings.merged_pass;
    outfit_apply();
    sound_quality = settings.audio;
    hd_scaler = settings.scaler;
    hd_water = settings.water;
    vdp_opts.color_tone = settings.color_tone;
    vdp_opts.color_blind = settings.color_blind;
    vdp_color_refresh();
    // A pack is loaded again only when its name differs from the last one tried. The name is
    // remembered even when the load gave 0 images, so repeated calls do not retry it.
    if (!pack_tried || std::strcmp(settings.texture_pack, loaded_pack) != 0) {
        int images = texpack_load(base_dir, settings.texture_pack);
        if (settings.texture_pack[0])
            std::fprintf(stderr, "texture pack %s: %d images\n", settings.texture_pack, images);
        std::snprintf(loaded_pack, sizeof loaded_pack, "%s", settings.texture_pack);
        pack_tried = 1;
    }
    texpack_dump(base_dir, settings.dump_tiles);
    // Both pack flags are read after the load above, since before it they would describe the
    // previous pack.
    vdp_opts.texpack = texpack_active();
    hd_texpack = texpack_count() > 0;
}

/* base_dir + the version's form of name; false when it does not fit. */
static bool version_path(char *out, size_t size, const char *name)
{
    char own[1100];
    game_file_name(own, sizeof own, name);
    return user_file_path(out, size, base_dir, own);
}

/* Battery RAM to the current version's save.srm, replaced whole. The
** failure line goes to stderr and, when `alert`, to the window too. */
static bool write_sram(bool report, bool alert)
{
    // Preset so the failure line has a name to print even if version_path leaves the buffer
    // untouched.
    char path[1100] = "save.srm";
    bool ok = version_path(path, sizeof path, "save.srm") &&
              file_replace_bytes(path, bus.sram, sizeof bus.sram, nullptr, 0);
    if (!ok && report) {
        char text[1200];
        std::snprintf(text, sizeof text, "could not write %s", path);
        std::fprintf(stderr, "%s\n", text);
        if (alert && shell_alert) shell_alert(text);
    }
    return ok;
}

static void alert_box(const char *text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Sandveil", text, nullptr);
}

void (*shell_alert)(const char *text) = alert_box;
sram_pacing shell_sram_pace;

void load_sram(void)
{
    // Filled before the early returns, so a missing file or a path that does not fit leaves erased
    // RAM instead of the bytes of the version that ran before.
    std::memset(bus.sram, 0xFF, sizeof bus.sram);
    char path[1100];
    if (!version_path(path, sizeof path, "save.srm")) return;
    if (FILE *f = file_open_read(path, nullptr)) {
        /* A short file leaves 0xFF after its end. */
        size_t got = std::fread(bus.sram, 1, sizeof bus.sram, f);
        (void)got;
        std::fclose(f);
    }
}

void save_sram(void)
{
    // Only the value 1 counts as changed. The flag is cleared after a successful write alone, so a
    // failed one is tried again by the next call.
    if (shell_headless || bus.sram_dirty != 1) return;
    if (write_sram(true, false)) bus.sram_dirty = 0;
}

void shell_save_sram_paced(double seconds)
{
    sram_pacing &p = shell_sram_pace;
    // While writes fail, calls before retry_at return at once. A failure at 12.0 s sets retry_at
    // to 13.0, so the game steps in between cost no disk access.
    if (shell_headless || bus.sram_dirty != 1 || (p.failing && seconds < p.retry_at)) return;
    // Reports only when the previous try had not failed. A success clears failing, so a later run
    // of failures is reported anew.
    if (write_sram(!p.failing, true)) {
        bus.sram_dirty = 0;
        p.failing = 0;
        return;
    }
    p.failing = 1;
    p.retry_at = seconds + 1.0;
}

// Expects settings.rom_path to name the wanted version's ROM already. On true the caller still has
// to call apply_settings and machine_reset; on false after a failed load the settings name the old
// version's ROM again.
bool switch_version(void)
{
    if (!game || std::strcmp(game->id, settings.language) == 0) return false;
    // Has to come before the load: the file name follows the current version, and the RAM is
    // refilled below.
    save_sram();
    const game_version *old = game;
    const char *error = bus_load_rom(settings.rom_path);
    if (!error) {
        if (shell_headless) {
            /* The run stays off the user's files: no cache recording, and a
            ** fresh battery RAM as at start-up. */
            std::memset(bus.sram, 0xFF, sizeof bus.sram);
        } else {
            load_menu_sounds();
            load_sram();
        }
        return true;
    }
    std::fprintf(stderr, "could not switch to %s: %s\n", settings.rom_path, error);
    // The load failed, so the settings go back to the path stored for the old version; otherwise
    // they would go on naming a ROM that is not running.
    int v = version_index(old->id);
    if (v >= 0) settings_use_rom(settings.rom_by_version[v]);
    return false;
}

static void free_menu_sounds(void)
{
    for (int k = 0; k < MENU_SOUND_KINDS; k++) {
        std::free(menu_pcm[k]);
        menu_pcm[k] = nullptr;
        menu_pcm_frames[k] = 0;
    }
}

/* Reads the four records of the cache at path; true when all four are
** there. Kinds before a bad record stay loaded. */
static bool read_menu_sounds(const char *path)
{
    FILE *f = file_open_read(path, nullptr);
    if (!f) return false;
    int k = 0;
    for (; k < MENU_SOUND_KINDS; k++) {
        uint8_t c[4];
        if (std::fread(c, 1, 4, f) != 4) break;
        uint32_t n = le_get32(c);
        // A record is a little-endian frame count and then that many stereo frames of 4 bytes.
        // Checking the count first keeps a damaged file from asking for more than 48000 frames,
        // which is 192000 bytes or one second.
        if (n == 0 || n > MENU_SOUND_MAX) break;
        uint8_t *raw = static_cast<uint8_t *>(std::malloc((size_t)n * 4));
        if (!raw) break;
        if (std::fread(raw, 1, (size_t)n * 4, f) != (size_t)n * 4) {
            std::free(raw);
            break;
        }
        int16_t *pcm = reinterpret_cast<int16_t *>(raw);
        // Converts in place: sample i is built from the same two bytes it is then stored in, so no
        // unread byte is overwritten. The bytes 34 12 become 0x1234 on a host of either byte
        // order.
        for (uint32_t i = 0; i < n * 2; i++)
            pcm[i] = (int16_t)(uint16_t)(raw[i * 2] | raw[i * 2 + 1] << 8);
        menu_pcm[k] = pcm;
        menu_pcm_frames[k] = (int)n;
    }
    std::fclose(f);
    return k == MENU_SOUND_KINDS;
}

void load_menu_sounds(void)
{
    free_menu_sounds();
    char path[1100];
    if (!version_path(path, sizeof path, "menu_sounds.cache")) return;
    if (read_menu_sounds(path)) return;
    /* Missing or damaged: record it again; when that fails, what was read
    ** stays. */
    if (!launcher_make_menu_sounds(path)) return;
    free_menu_sounds();
    // The result is not needed: a kind that is still absent has a null buffer, which
    // play_menu_sound skips.
    read_menu_sounds(path);
}

int shell_menu_sound_render(int kind, int rate, int16_t *out, int capacity)
{
    if (kind < 0 || kind >= MENU_SOUND_KINDS || !menu_pcm[kind] || rate <= 0) return 0;
    int64_t n = menu_pcm_frames[kind];
    // Length at the device rate, computed in 64 bits and rounded down: 4800 frames at 44100 Hz
    // give 4410.
    int64_t m = n * rate / 48000;
    if (m > capacity) m = capacity;
    // Volume as a fraction of 256: 100 gives 256, which leaves samples unchanged, and 50 gives
    // 128, which halves them.
    int64_t k = (int64_t)settings.volume * 256 / 100;
    for (int64_t i = 0; i < m; i++) {
        // Takes the source frame at or before the output time, without interpolation. At 24000 Hz
        // output frame 3 reads source frame 6.
        int64_t src = i * 48000 / rate;
        if (src > n - 1) src = n - 1;
        for (int c = 0; c < 2; c++) {
            int64_t v = k * menu_pcm[kind][src * 2 + c] / 256;
            out[i * 2 + c] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
    }
    return (int)m;
}

void play_menu_sound(int kind)
{
    if (kind < 0 || kind >= MENU_SOUND_KINDS || menu_audio == 0 || !menu_pcm[kind]) return;
    // One frame more than the rounded-down length, so even a very short sound asks malloc for a
    // nonzero size. A frame is two 16-bit samples, hence the 4 bytes below.
    int capacity = (int)((int64_t)menu_pcm_frames[kind] * sound_out_rate / 48000) + 1;
    int16_t *buffer = static_cast<int16_t *>(std::malloc((size_t)capacity * 4));
    if (!buffer) return;
    int m = shell_menu_sound_render(kind, sound_out_rate, buffer, capacity);
    // menu_audio is the device the game's sound is queued on, so this also drops game sound still
    // waiting and the menu sound starts without delay.
    SDL_ClearQueuedAudio(menu_audio);
    SDL_QueueAudio(menu_audio, buffer, (Uint32)m * 4);
    /* The game's sound queue may hold the device paused for its cushion. */
    SDL_PauseAudioDevice(menu_audio, 0);
    std::free(buffer);
}

int save_shot(const char *file)
{
    int w = vdp_screen_width() + 2 * vdp_opts.widescreen, h = vdp_screen_height();
    // The ending is compared case-sensitively and needs a character before it; a name such as
    // "a.PNG" is written as BMP.
    size_t len = std::strlen(file);
    if (len >= 5 && std::strcmp(file + len - 4, ".png") == 0)
        return png_write(file, framebuffer, w, h, SHELL_STRIDE);
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(framebuffer, w, h, 32, SHELL_STRIDE * 4,
                                                        SDL_PIXELFORMAT_RGB888);
    if (!s) return -1;
    /* Made in memory, then replaced whole like every other output. */
    size_t capacity = (size_t)w * (size_t)h * 4 + 1024;
    uint8_t *bmp = static_cast<uint8_t *>(std::malloc(capacity));
    SDL_RWops *rw = bmp ? SDL_RWFromMem(bmp, (int)capacity) : nullptr;
    int r = rw ? SDL_SaveBMP_RW(s, rw, 0) : -1;
    // The position after saving is the file's length, so it has to be read before the stream is
    // closed.
    Sint64 length = rw ? SDL_RWtell(rw) : -1;
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (r == 0 && (length <= 0 || !file_replace_bytes(file, bmp, (size_t)length, nullptr, 0))) r = -1;
    std::free(bmp);
    return r;
}

static int ram_word(uint32_t address)
{
    // The 68000 stores the high byte first. Addresses wrap within the 64 KB of RAM, and the word
    // is signed: FF FE reads as -2.
    return (int16_t)(uint16_t)(bus.ram[address & 0xFFFF] << 8 | bus.ram[(address + 1) & 0xFFFF]);
}

static int game_in_play(void)
{
    return (bus.ram[game_ram_at(GAME_PLAY_FLAGS)] & 1) && !vdp_opts.sides_masked;
}

void finishing(look_params *look, int scale, float seconds)
{
    look->sharpen = settings.sharpen;
    look->lighting = settings.lighting;
    look->elements = settings.elements;
    look->footsteps = settings.footsteps;
    look->in_game = (uint8_t)game_in_play();
    look->zero = 0;
    // The follower is used only while it is valid, which follow_camera sets in play; otherwise the
    // game's own camera words stand in.
    if (shell_fx_camera.valid) {
        look->cam_x = shell_fx_camera.x;
        look->cam_y = shell_fx_camera.y;
    } else {
        look->cam_x = (float)ram_word(GAME_CAMERA_X);
        look->cam_y = (float)ram_word(GAME_CAMERA_Y);
    }
    look->seconds = seconds;
    look->scale = scale < 1 ? 1 : scale;
    look->widescreen = vdp_opts.widescreen;
    look->hdr_look = settings.hdr_look;
    look->dynamic_light = settings.dynamic_light;
}

/* Moves the camera with the frame's middle-line scroll, snapping back to
** the game's camera words on a cut or when nothing moved for a while. */
static void follow_camera(int in_game, float *out_x, float *out_y)
{
    effects_camera &c = shell_fx_camera;
    float gx = (float)ram_word(GAME_CAMERA_X), gy = (float)ram_word(GAME_CAMERA_Y);
    int m = hd_frame.height / 2;
    if (m < 0 || m >= HD_ROWS) m = 0;
    int sx = hd_frame.hscroll_a[m], sy = hd_frame.vscroll_a[m];
    // The low 8 bits of the difference, read as signed, survive a wrap of the scroll value: from
    // 1020 to 4 is -1016, which becomes +8.
    int dx = (int8_t)(uint8_t)(sx - c.last_hscroll);
    int dy = (int8_t)(uint8_t)(sy - c.last_vscroll);
    c.still = (dx == 0 && dy == 0 && gx == shell_camera_was_x && gy == shell_camera_was_y) ? c.still + 1 : 0;
    c.last_hscroll = sx;
    c.last_vscroll = sy;
    shell_camera_was_x = gx;
    shell_camera_was_y = gy;
    // Horizontal scroll runs against the camera: when the camera goes 3 pixels right the scroll
    // drops by 3, dx is -3 and x grows by 3. Vertical scroll runs with it.
    c.x -= (float)dx;
    c.y += (float)dy;
    // A step or a drift of more than 24 pixels counts as a cut. Eight frames without movement also
    // snap, which clears small drift while the jump cannot be seen in motion.
    if (std::abs(dx) > 24 || std::abs(dy) > 24 || std::fabs(c.x - gx) > 24.0f || !c.valid || !in_game ||
        std::fabs(c.y - gy) > 24.0f || c.still >= 8) {
        c.x = gx;
        c.y = gy;
    }
    // Set after the test above, so the first frame in play still finds the follower invalid and
    // starts from the game's camera.
    c.valid = (uint8_t)in_game;
    *out_x = in_game ? c.x : gx;
    *out_y = in_game ? c.y : gy;
}

void fx_after_frame(bool counting)
{
    int in_game = game_in_play();
    float x, y;
    // Runs first because the three overlays draw with the position it returns. hd_frame must
    // already hold the finished frame, as its scroll tables are read here.
    follow_camera(in_game, &x, &y);
    fx_game_frame(&hd_frame, in_game, x, y);
    combat_frame(&hd_frame, in_game, x, y, counting);
    automap_frame(&hd_frame, in_game, x, y);
}

void console_attach(void) {}
