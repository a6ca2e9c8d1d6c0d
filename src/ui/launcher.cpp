/*
** The launcher screen: its state, rows and values, focus and tab logic,
** drawing, the window loop and the headless launcher picture.
*/
#include "launcher.h"

#include "backdrop.h"
#include "foil.h"
#include "launcher_art.h"
#include "controls.h"
#include "outfit.h"
#include "preview.h"
#include "sound_driver.h"
#include "ui_kit.h"

#include "job_pool.h"

#include "file_dialog.h"
#include "input.h"
#include "option_registry.h"
#include "options.h"
#include "png.h"
#include "rom.h"
#include "settings.h"
#include "sv_util.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// State shared by the input handlers, animate and the drawing. ui.focus is a row index from 0,
// LAUNCHER_PLAY, LAUNCHER_QUIT, or -1 while the tab bar has the focus.
launcher_ui ui;
// Text of the ROM row's value. It is a copy, so launcher_refresh_status must run after each change
// of the ROM state.
char rom_status[64];
char launcher_base[1024];
// The window loop runs while this is negative: 1 leaves to start the game, 0 leaves to quit.
int launcher_result = -1;
const float launcher_hint_size = 14.5f;
const char *const launcher_no_dialog_hint = "No file dialog (zenity or kdialog) to open. Drop the ROM on this "
                                            "window, or put it in the rom folder beside the program and restart.";
static bool no_dialog; /* the ROM row's hint says so until a ROM is taken */

// These surfaces last from frame to frame. The build functions return early when foil_begin gives
// false, and code that changes the ROM or the language frees case_surf, since that panel carries
// the logo, the armlet or the header name.
static foil_surf case_surf, tablet_surf, card_surf;
/* The key hints along the tablet's foot, and where they must end (the
** tablet's rule ends there too). */
static const char *const key_hints[LAUNCHER_KEY_HINTS][2] = {
    {"\xE2\x86\x91\xE2\x86\x93", "select"}, {"\xE2\x86\x90\xE2\x86\x92", "change"}, {"Q  E", "tabs"},
    {"[  ]", "track"},  {"M", "music"},  {"Esc", "quit"}};
static const float HINTS_RIGHT = 1212;

/* The launcher's own rows; the settings' rows come from the option registry. */
static constexpr own_row<launcher_row> own_rows[] = {
    {2, 0, {ROW_ROM, "ROM", -1, "Your cartridge file, or a .zip with it. You can also drop it on this window."}},
    {2, 60, {ROW_CONTROLS, "Controls", -1, "Keyboard keys and controller buttons for every action."}},
    {2, 70, {ROW_OUTFIT, "Ilo's outfit", -1, "Colours and animations for his clothes, hair, skin and jewellery."}},
    {3, 10, {ROW_TRACK, "Track", -1, nullptr}},
};
// Joins the launcher's own rows with the registry's options at compile time. The lambda turns each
// option into a ROW_SETTING row, so a new option in the registry needs no case in row_value or
// launcher_activate unless it has side effects.
static constexpr auto rows_table = build_screen_rows<launcher_row, LAUNCHER_TABS, LAUNCHER_ROWS>(
    SCREEN_LAUNCHER, own_rows, [](const option_row &r) { return launcher_row{ROW_SETTING, r.label, r.id, r.hint}; });
const launcher_row (&tab_rows)[LAUNCHER_TABS][LAUNCHER_ROWS] = rows_table.rows;
const int (&launcher_tab_row_count)[LAUNCHER_TABS] = rows_table.count;
static const char *const tab_names[LAUNCHER_TABS] = {"DISPLAY", "EFFECTS", "GAME", "MUSIC", "CHEATS", "SPEED"};

static const ui_rgb ink = ui_rgb8(232, 228, 218), gold = ui_rgb8(243, 221, 164), gold_dark = ui_rgb8(217, 181, 103),
                    grey = ui_rgb8(138, 132, 118), dim = ui_rgb8(96, 92, 84), tab_grey = ui_rgb8(200, 192, 172);

/* ---- state ---- */

static void sound(int word)
{
    music_queue_sound((uint16_t)word);
}

static int rows_now(void)
{
    return launcher_tab_row_count[ui.tab];
}

void launcher_refresh_status(void)
{
    // A path without rom_ok means that a file was chosen but not accepted. An empty path means
    // that none was chosen.
    const char *s = rom_ok ? "Verified \xE2\x9C\x93" : settings.rom_path[0] ? "Not a version of the game" : "Not selected";
    std::snprintf(rom_status, sizeof rom_status, "%s", s);
}

// Must run before the first render. The base folder is set first, then the art, the preview and
// the status text are prepared.
void launcher_begin(void)
{
    char *base = SDL_GetBasePath();
    launcher_base[0] = 0;
    // A base path that does not fit with its terminator leaves launcher_base empty, as does a null
    // from SDL; it is not cut short.
    if (base && std::strlen(base) < sizeof launcher_base) std::memcpy(launcher_base, base, std::strlen(base) + 1);
    SDL_free(base);
    settings_set_base(launcher_base);
    art_prepare();
    preview_load(launcher_base);
    launcher_refresh_status();
}

// Returns either a fixed string or buf, so the result may be used only while buf lives. Songs
// count from 0: song 4 reads "Track 05".
static const char *song_name(int song, char *buf, size_t size)
{
    if (song == title_song.load()) return "Title Theme";
    std::snprintf(buf, size, "Track %02d", song + 1);
    return buf;
}

/* The song the player shows: the thread's, else the Track setting. */
static int shown_song(const music_player *status)
{
    if (status && status->thread_up) return status->track;
    // A negative Track setting stands for the title song.
    int t = settings_shared(settings.ost_track);
    return t < 0 ? title_song.load() : t;
}

// The value buffer must hold at least 96 bytes, the size passed to each formatter here. The prompt
// stays null for plain settings, which have no Enter text. status may be null when there is no
// player.
void row_value(const launcher_row *row, const music_player *status, char *value, const char **prompt)
{
    *prompt = nullptr;
    value[0] = 0;
    switch (row->kind) {
    case ROW_SETTING:
        settings_option_text(row->option, value, 96);
        break;
    case ROW_ROM:
        std::snprintf(value, 96, "%s", rom_status);
        *prompt = "Enter to choose\xE2\x80\xA6";
        break;
    case ROW_CONTROLS:
        std::snprintf(value, 96, "Keyboard & controller");
        *prompt = "Enter to change\xE2\x80\xA6";
        break;
    case ROW_TRACK: {
        char buf[32];
        std::snprintf(value, 96, "%s", song_name(shown_song(status), buf, sizeof buf));
        *prompt = status && status->playing ? "Enter to stop" : "Enter to play";
        break;
    }
    case ROW_OUTFIT: {
        int n = 0;
        // A negative entry is a part left in its own colour. The count shows only while the outfit
        // switch is on, so recolours that are switched off read as "His own colours".
        for (int c : settings.outfit_colors) n += c >= 0;
        if (settings.outfit && n > 0)
            std::snprintf(value, 96, "%d part%s recoloured", n, n >= 2 ? "s" : "");
        else
            std::snprintf(value, 96, "His own colours");
        *prompt = "Enter to change\xE2\x80\xA6";
        break;
    }
    }
}

static void set_music_on(void)
{
    // Called when the user picks or starts a song, so that the saved setting agrees with music
    // being on.
    settings_shared_set(settings.launcher_music, (uint8_t)1);
}

void launcher_switch_tab(int tab)
{
    if (tab == ui.tab) return;
    ui.tab_from = ui.tab;
    ui.tab = tab;
    // Both time stamps restart animations: the rows slide in again and the hint fades in anew.
    ui.tab_changed_at = ui.selected_at = ui.now;
    // The switch knobs now belong to other rows, so the next animate puts them in place at once
    // instead of sliding them from the old tab's values.
    ui.snap = 1;
    // A row focus past the end of the new tab moves to its last row: focus 5 on a tab of three
    // rows becomes 2. Play, Quit and the tab bar keep the focus.
    if (ui.focus >= 0 && ui.focus < LAUNCHER_PLAY && ui.focus >= rows_now()) ui.focus = rows_now() - 1;
    sound(OST_FX_MOVE);
}

void move_selection(int dir)
{
    static const int buttons[2] = {LAUNCHER_PLAY, LAUNCHER_QUIT};
    // The row count passed on is at least 1, even on a tab without rows. Sound and hint restart
    // only if the focus really moved.
    int focus = tab_screen_step(ui.focus, std::max(1, rows_now()), dir, buttons, 2);
    if (focus != ui.focus) {
        ui.focus = focus;
        ui.selected_at = ui.now;
        sound(OST_FX_MOVE);
    }
}

static void change_feedback(int d)
{
    ui.changed_row = ui.focus;
    // Enter arrives as 0 and counts as a step forward, so the value's flash nudges to the right.
    ui.change_dir = d ? d : 1;
    ui.changed_at = ui.now;
    sound(OST_FX_SELECT);
}

static void choose_rom(void)
{
    static const file_filter filters[] = {
        {"Genesis / Mega Drive ROM (*.md;*.bin;*.gen;*.zip)", "*.md;*.bin;*.gen;*.zip"},
        {"All files", "*.*"},
    };
    /* Room for any path, so one too long for the settings is refused with
    ** its note instead of vanishing. */
    static char path[4096];
    file_dialog_result r = file_dialog_open("Choose your Sandveil / Story of Varn ROM", filters, 2, path, sizeof path);
    if (r == FILE_DIALOG_CHOSEN) take_rom(path);
    // Without a dialog program, launcher_hint swaps the ROM row's hint for the drop instructions.
    // Resetting selected_at fades that text in.
    if (r == FILE_DIALOG_UNAVAILABLE) {
        no_dialog = true;
        ui.selected_at = ui.now;
    }
}

/* A note for the hint line, shown a while in place of the row's hint. */
static char notice[128];
static float notice_at;
static const float NOTICE_S = 6.0f;

const char *launcher_notice(void)
{
    // A notice counts for six seconds of screen time after it was set; an empty one counts as
    // none.
    return notice[0] && ui.now - notice_at < NOTICE_S ? notice : nullptr;
}

// Entry for both the dialog's choice and a dropped file. It either refuses the path with a notice
// and changes nothing, or takes it and renews what depends on the ROM: music, art, status text and
// the case panel.
void take_rom(const char *path)
{
    /* A path settings.ini cannot hold as it is (a line break or another
    ** control character) or that does not fit the ROM path is refused,
    ** never cut: a cut path can name another file. Nothing changes. */
    size_t n = 0;
    bool control = false;
    // The loop also measures the length into n. The cast matters where char is signed: UTF-8 bytes
    // from 0x80 up would be negative and pass for control characters.
    for (; path[n]; n++) control |= (unsigned char)path[n] < 0x20 || path[n] == 0x7F;
    // Equal to the size is already too long, because the terminator needs the last byte.
    if (control || n >= sizeof settings.rom_path) {
        std::snprintf(notice, sizeof notice, "%s",
                      control ? "Not taken: the file's name holds a line break or control character."
                              : "Not taken: the file's path is longer than 1,023 bytes.");
        notice_at = ui.now;
        sound(OST_FX_REFUSED);
        return;
    }
    // An accepted file clears an earlier refusal from the hint line at once.
    notice[0] = 0;
    settings_use_rom(path);
    no_dialog = false;
    // Music stops before the art and status are renewed and starts again afterwards. Keep this
    // order; the language change in launcher_activate uses the same one.
    music_stop();
    art_prepare();
    launcher_refresh_status();
    // The case shows the old ROM's logo or name. Freeing it lets build_case make it again in the
    // next render.
    foil_free(&case_surf);
    music_start();
    // With a good ROM the next Enter starts the game. Otherwise the focus stays where it was.
    if (rom_ok) ui.focus = LAUNCHER_PLAY;
}

// d is 0 for Enter or a click, and -1 or +1 for a step left or right. Play, Quit and the rows that
// open a dialog or screen ignore steps; the Track row plays or stops on 0 and changes song on a
// step.
void launcher_activate(int d)
{
    if (ui.focus == LAUNCHER_PLAY) {
        if (d) return;
        if (rom_ok) {
            launcher_result = 1;
            sound(OST_FX_SELECT);
        } else {
            sound(OST_FX_REFUSED);
        }
        return;
    }
    if (ui.focus == LAUNCHER_QUIT) {
        if (!d) launcher_result = 0;
        return;
    }
    // Leaves on the tab bar's -1 too, so the row lookup below stays within the tab.
    if (ui.focus < 0 || ui.focus >= rows_now()) return;
    const launcher_row *row = &tab_rows[ui.tab][ui.focus];
    switch (row->kind) {
    case ROW_ROM:
        if (d) return;
        sound(OST_FX_SELECT);
        choose_rom();
        return;
    case ROW_CONTROLS:
        if (d) return;
        sound(OST_FX_SELECT);
        controls_open();
        return;
    case ROW_OUTFIT:
        if (d) return;
        outfit_preview_load(launcher_base);
        sound(OST_FX_SELECT);
        outfit_open(launcher_outfit_sound);
        return;
    case ROW_TRACK:
        if (d) {
            music_track_step(d);
            set_music_on();
        } else {
            music_player st{};
            bool up = music_status(&st);
            // st counts only when music_status returned true; otherwise the song is taken as
            // stopped and Enter starts it. Stopping from this row leaves the launcher music
            // setting on.
            bool playing = up && st.playing;
            music_toggle(!playing, playing);
            if (!playing) set_music_on();
        }
        change_feedback(d);
        return;
    default:
        break;
    }
    // Enter on the volume has no direction and does nothing. Other settings take it as a step
    // forward.
    if (row->option == OPT_VOLUME && d == 0) return;
    settings_option_change(row->option, d ? d : 1);
    // The art and the header name are prepared again for the new language, in the order take_rom
    // uses. The focus stays on the row.
    if (row->option == OPT_LANGUAGE) {
        music_stop();
        art_prepare();
        launcher_refresh_status();
        foil_free(&case_surf);
        music_start();
    } else if (row->option == OPT_LAUNCHER_MUSIC) {
        // Read after the change above, so on is the new value and !on the one before it.
        bool on = settings_shared(settings.launcher_music) != 0;
        music_toggle(on, !on);
    }
    change_feedback(d);
}

// Looks up the areas that the last render registered, so a hit matches what is on screen. Tabs are
// offset by HIT_TAB to keep them apart from rows and buttons. A slider gives its row's index,
// since draw_rows passes that as its id.
int hit_test(float x, float y)
{
    ui_hit h = ui_hit_at(x, y);
    switch (h.kind) {
    case UI_HIT_TAB: return HIT_TAB + h.id;
    case UI_HIT_ROW:
    case UI_HIT_SLIDER:
    case UI_HIT_BUTTON: return h.id;
    default: return HIT_NOTHING;
    }
}

void animate(float dt)
{
    // The targets are the places where the drawing puts things: rows start at 150 and are 40
    // apart, and 722.5 is the centre of the first tab. Tab 2 gives 89 * 2 + 722.5 = 900.5.
    tab_screen_springs(&ui, dt, ui.focus >= 0 && ui.focus < LAUNCHER_PLAY, 150.0f + 40.0f * ui.focus,
                       89.0f * ui.tab + 722.5f);
    /* A switch is on with its setting, whatever the value text adds. */
    tab_screen_knobs(ui.row_on, std::min(rows_now(), 16), dt, ui.snap != 0, [&](int i) {
        const launcher_row &row = tab_rows[ui.tab][i];
        return row.kind == ROW_SETTING && settings_option_is_on(row.option);
    });
    // The snap lasts for one step; after it the knobs slide again.
    ui.snap = 0;
}

/* ---- drawing ---- */

static float clamp01(float v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

static float ease(float p)
{
    p = clamp01(p);
    // Fast at first, then slowing: p = 0.5 gives 0.875. Times before the start are negative and
    // clamp to 0, which is how delayed items stay hidden.
    return 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p);
}

static uint32_t mix_hash(uint32_t x)
{
    // Each shift-xor and each multiplication by an odd number can be undone, so different seeds
    // give different results. Unsigned overflow just wraps.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x;
}

static ui_rgb hue_rgb(float h)
{
    h = h - std::floor(h);
    float r = clamp01(std::fabs(h * 6 - 3) - 1), g = clamp01(2 - std::fabs(h * 6 - 2)),
          b = clamp01(2 - std::fabs(h * 6 - 4));
    // The 0.35 floor keeps the colours pale: hue 0 gives 1, 0.35, 0.35 rather than pure red.
    return ui_rgb{0.35f + 0.65f * r, 0.35f + 0.65f * g, 0.35f + 0.65f * b};
}

/* The scene's seven glows, applied in bands of canvas rows on the job
** pool; each pixel gets them in order, as scene_glow would. */
struct glow_set {
    float cx[7], cy[7], rs[7];
    ui_rgb c[7];
    float strength;
};

// Band callback of hd_rows. It writes canvas rows first to end - 1 only, so bands do not touch
// each other's pixels. The glows form the outer loop, which gives each pixel its glows in a fixed
// order however the rows are split.
static void glow_rows(void *data, int first, int end)
{
    const glow_set *g = static_cast<const glow_set *>(data);
    for (int i = 0; i < 7; i++) {
        float rs = g->rs[i], cx = g->cx[i], cy = g->cy[i];
        // Written as a negation so that NaN is skipped too. A radius of 0 would divide by zero
        // below.
        if (!(rs > 0.0f)) continue;
        // Both ends are inclusive and cut to the band. The box is rounded outwards, and the
        // distance test drops its corners.
        int lo = std::max(first, (int)std::floor(cy - rs)), hi = std::min(end - 1, (int)std::ceil(cy + rs));
        int x0 = std::max(0, (int)std::floor(cx - rs)), x1 = std::min(ui_w - 1, (int)std::ceil(cx + rs));
        float inv = 1.0f / (rs * rs);
        ui_rgb c = g->c[i];
        for (int py = lo; py <= hi; py++) {
            float dy = py + 0.5f - cy;
            uint32_t *row = ui_px + (size_t)py * ui_w;
            for (int px = x0; px <= x1; px++) {
                float dx = px + 0.5f - cx;
                float d2 = (dx * dx + dy * dy) * inv;
                if (d2 >= 1.0f) continue;
                // Smooth falloff to 0 at the rim. With strength 0.06 the centre gets 0.06, and
                // half the radius (d2 = 0.25) about 0.025.
                float k = (1.0f - d2) * (1.0f - d2) * (1.0f - d2) * g->strength;
                uint32_t p = row[px];
                float pr = (p >> 16 & 0xFF) / 255.0f + k * c.r, pg = (p >> 8 & 0xFF) / 255.0f + k * c.g,
                      pb = (p & 0xFF) / 255.0f + k * c.b;
                // Only the upper end needs a clamp: the old channel, k and the glow's colour are
                // not negative.
                auto byte = [](float v) { return (uint32_t)((v > 1 ? 1 : v) * 255.0f + 0.5f); };
                row[px] = byte(pr) << 16 | byte(pg) << 8 | byte(pb);
            }
        }
    }
}

static void scene_glows(float t)
{
    if (!ui_px) return;
    glow_set g{};
    g.strength = 0.06f;
    // A fixed seed makes the glows a function of t alone, so the same time gives the same picture,
    // which the headless screenshot relies on.
    uint32_t seed = 0x2545F491u;
    for (int i = 0; i < 7; i++, seed += 0x9E3779B9u) {
        uint32_t a = mix_hash(seed), b = mix_hash(seed + 0x68E31DA4u), c = mix_hash(seed + 0xB5297A4Du);
        // The low and high halves of each hash serve as separate fractions from 0 to 1. The speed
        // lies in 0.04 to 0.12, the radius in 55 to 90, and the centre stays within x 40 to 1240
        // and y 80 to 680.
        float speed = 0.04f + (a & 0xFFFF) / 65535.0f * 0.08f;
        float phase = (a >> 16) / 65535.0f * 6.2832f;
        float x = 640 + 600 * std::sin(t * speed + phase);
        float y = 380 + 300 * std::cos(t * speed * 1.37f + (b & 0xFFFF) / 65535.0f * 6.2832f);
        float r = 55 + (b >> 16) / 65535.0f * 35;
        g.cx[i] = ui_x(x);
        g.cy[i] = ui_y(y);
        g.rs[i] = r * ui_s;
        g.c[i] = hue_rgb((c & 0xFFFF) / 65535.0f + t * 0.05f);
    }
    hd_rows(glow_rows, &g, ui_h);
}

static const char *const TITLE_FACE = "Palatino Linotype";
/* Names this long or longer are set on two lines. */
enum { TITLE_TWO_LINES = 26 };

/* The widest of the title's lines at this size, in units at the current
** scale. */
static float title_width(const launcher_title *t, float size)
{
    float w = 0;
    for (int i = 0; i < t->lines; i++) w = std::max(w, ui_text_width(t->text[i], TITLE_FACE, size, 700, t->spacing));
    return w;
}

// Chooses lines, size and spacing for the case's title, then shrinks it until the wider line fits
// the box. A null name gives the built-in title at size 36. It measures text, so the result
// depends on the current scale.
void launcher_title_layout(const char *name, launcher_title *out)
{
    launcher_title t{};
    t.lines = 1;
    t.size = 36;
    t.spacing = 4;
    bool given = name != nullptr;
    if (!given) name = "SANDVEIL";
    std::snprintf(t.text[0], sizeof t.text[0], "%s", name);
    int len = (int)std::strlen(t.text[0]);
    // Up to 12 letters get size 44, and 528 / 12 is 44 as well, so the size does not jump at 13. A
    // name of 24 letters gets 22.
    if (given) t.size = len >= 13 ? 528.0f / len : 44;
    if (len >= 13) t.spacing = 0;
    /* A long name goes on two lines, split at the space nearest the middle,
    ** each line sized as a name of half the length. */
    int cut = -1;
    // Comparing 2 * i with len avoids halves. In a name of 30 letters with spaces at 12 and 17 the
    // distances are 6 and 4, so it splits at 17. On a tie the earlier space stays. The loop's
    // bounds leave a letter on both sides of the cut.
    for (int i = 1; len >= TITLE_TWO_LINES && i < len - 1; i++)
        if (t.text[0][i] == ' ' && (cut < 0 || std::abs(2 * i - len) < std::abs(2 * cut - len))) cut = i;
    if (cut > 0) {
        t.lines = 2;
        std::snprintf(t.text[1], sizeof t.text[1], "%s", name + cut + 1);
        t.text[0][cut] = 0;
        // Each line has about half the letters, so it can be twice the size: 30 letters go from
        // 17.6 to 35.2, and never above 44.
        t.size = std::min(44.0f, 2 * t.size);
    }
    /* Then as large as fits the frame. */
    const float box = (float)LAUNCHER_TITLE_BOX;
    // Measures again after each step, since text width need not scale exactly with size. Each turn
    // takes off at least 0.25 until the floor of 4, so the loop ends.
    for (float w = title_width(&t, t.size); w > box && t.size > 4; w = title_width(&t, t.size))
        t.size = std::max(4.0f, std::min(t.size - 0.25f, t.size * box / w));
    *out = t;
}

static void build_case(void)
{
    // False means there is nothing to build, and the surface is left as it is.
    if (!foil_begin(&case_surf, 84, 40, 408, 620, 16, ui_rgb{0.84f, 0.86f, 1.0f})) return;
    foil_frame(&case_surf, 12, 10);
    float top;
    if (logo.width > 0) {
        top = foil_art(&case_surf, &logo, 288, 86, 320, FOIL_PICTURE, 0.6f, 0.4f) + 26;
    } else {
        /* The header name, kept inside the frame at every scale. */
        launcher_title title;
        launcher_title_layout(game_header_name(), &title);
        // Half the distance between the two baselines, applied up and down around 150. At size
        // 35.2 the lines sit about 22 units above and below it.
        float gap = title.lines == 2 ? 0.62f * title.size : 0;
        for (int i = 0; i < title.lines; i++)
            foil_text(&case_surf, title.text[i], TITLE_FACE, title.size, 700, title.spacing, 288,
                      150 + (i ? gap : -gap), -0.9f, FOIL_GOLD);
        top = 216;
    }
    // Both sizes are divided by below, so art that was not drawn is skipped here.
    if (armlet.width > 0 && armlet.height > 0) {
        float h = 544 - top;
        // The armlet fills the height left down to 544 unless that makes it wider than 350. With
        // top = 216, art twice as wide as high is cut from 656 to 350, is then 175 high, and sits
        // 76.5 below top, centred.
        float w = std::min(350.0f, h * armlet.width / armlet.height);
        foil_art(&case_surf, &armlet, 288, top + (h - w * armlet.height / armlet.width) / 2, w, FOIL_PICTURE, 0.6f,
                 0.5f);
    }
    foil_rule(&case_surf, 154, 422, 568, 3);
    /* Pressed in gold like the title: plain plate text vanishes when the
    ** light stands straight above the panel. */
    foil_text(&case_surf, "NATIVE PC EDITION", "Segoe UI Semibold", 13, 600, 4, 288, 608, 0.6f, FOIL_GOLD);
    foil_finish(&case_surf);
}

// Holds nothing that comes from the ROM, so take_rom and the language change leave this surface
// alone.
static void build_tablet(void)
{
    if (!foil_begin(&tablet_surf, 652, 28, 588, 664, 18, ui_rgb{0.86f, 0.88f, 1.0f})) return;
    foil_frame(&tablet_surf, 12, 10);
    foil_rule(&tablet_surf, 680, 1212, 137, 3);
    foil_recess(&tablet_surf, 672, 144, 548, 418, 8, 0.35f);
    foil_finish(&tablet_surf);
}

static void draw_tabs(float t)
{
    for (int k = 0; k < LAUNCHER_TABS; k++) {
        float on = clamp01(ui.tab_on[k]);
        float x = 678 + 89 * k, cx = x + 44.5f;
        // Click areas are registered while drawing, so the area and the picture cannot drift
        // apart. The id is the tab number.
        ui_hit_area(UI_HIT_TAB, k, x, 54, 89, 70, UI_OPEN_RIGHT | UI_OPEN_BOTTOM);
        /* Names and icons of the other tabs in a light grey, readable on the
        ** plate at the sheen's brightest. */
        ui_rgb c{tab_grey.r + (gold.r - tab_grey.r) * on, tab_grey.g + (gold.g - tab_grey.g) * on,
                 tab_grey.b + (gold.b - tab_grey.b) * on};
        ui_icon(k, cx, 76, 1.25f, c, 0.75f + 0.25f * on);
        float w = ui_text_width(tab_names[k], "Segoe UI Semibold", 12, 600, 1);
        ui_draw_text(tab_names[k], "Segoe UI Semibold", 12, 600, 1, cx - w / 2, 94, c, c, 1);
    }
    // Follows ui.ind_x, which animate moves towards the chosen tab, so the mark slides rather than
    // jumps.
    ui_glow(ui.ind_x, 120, 30, gold, 0.35f);
    ui_capsule(ui.ind_x - 24, 120, ui.ind_x + 24, 120, 2, 0, gold, 0.9f + 0.1f * std::sin(t * 3));
}

const char *launcher_hint(void)
{
    // The tab bar, Play and Quit have no hint.
    if (ui.focus < 0 || ui.focus >= rows_now()) return nullptr;
    const launcher_row *row = &tab_rows[ui.tab][ui.focus];
    return row->kind == ROW_ROM && no_dialog ? launcher_no_dialog_hint : row->hint;
}

// Splits a hint into at most two lines for a box of the given width and returns how many lines
// were filled: 0 for a null or empty hint, else 1 or 2.
int launcher_hint_lines(const char *hint, float box, char lines[2][128])
{
    if (!hint || !*hint) return 0;
    std::snprintf(lines[0], 128, "%s", hint);
    if (ui_text_width(lines[0], "Segoe UI", launcher_hint_size, 400, 0) <= box) return 1;
    /* Break at the last space that leaves the first line within the box. */
    int len = (int)std::strlen(hint), cut = -1;
    // Tries each space in turn and keeps the last that fits. The limit of 127 keeps the measured
    // part within head, terminator included.
    for (int i = 1; i < len && i < 127; i++) {
        if (hint[i] != ' ') continue;
        char head[128];
        std::snprintf(head, sizeof head, "%.*s", i, hint);
        if (ui_text_width(head, "Segoe UI", launcher_hint_size, 400, 0) <= box) cut = i;
    }
    // With no space to break at, the text stays on one line, whatever its width.
    if (cut < 0) return 1;
    std::snprintf(lines[0], 128, "%.*s", cut, hint);
    std::snprintf(lines[1], 128, "%s", hint + cut + 1);
    return 2;
}

enum { HINT_TEXT_X = 712 }; /* 40 into the box */

static void draw_hint(void)
{
    const char *noted = launcher_notice();
    // A notice takes the place of the row's hint until it runs out.
    const char *hint = noted ? noted : launcher_hint();
    if (!hint) return;
    // After a tab switch the hint waits 0.2 s for the rows to arrive. A later selection counts
    // from its own time.
    float from = noted ? notice_at : std::max(ui.tab_changed_at + 0.2f, ui.selected_at);
    float a = ease((ui.now - from) / 0.3f);
    if (a <= 0) return;
    char lines[2][128];
    int n = launcher_hint_lines(hint, LAUNCHER_HINT_TEXT, lines);
    // Two lines start 8 units higher, which keeps the block roughly centred in the same place. The
    // bar beside them grows by 18 per line.
    float y = n == 2 ? 516 : 524;
    ui_glow(697, y + 14, 10, gold, 0.4f * a);
    ui_capsule(694, y + 5, 694, y + 5 + 18 * n, 1.5f, 0, gold, a);
    for (int i = 0; i < n; i++)
        ui_draw_text(lines[i], "Segoe UI", launcher_hint_size, 400, 0, HINT_TEXT_X, y + 19 * i, ink, ink, 0.85f * a);
}

static void draw_rows(float t, const music_player *status)
{
    int n = rows_now();
    if (ui.focus >= 0 && ui.focus < n) {
        float a = ease((ui.now - ui.tab_changed_at - 0.1f) / 0.3f);
        ui_panel(680, ui.hl_y + 2, 524, 36, 8, ui_rgb8(70, 64, 52), ui_rgb8(40, 36, 30), 0.75f * a, gold_dark,
                 0.7f * a);
    }
    // Rows come in from the side of the new tab: from the right when moving to a higher tab, else
    // from the left.
    float side = ui.tab > ui.tab_from ? 1.0f : -1.0f;
    for (int i = 0; i < n; i++) {
        const launcher_row *row = &tab_rows[ui.tab][i];
        // Each row starts 0.035 s after the one above: row 4 begins 0.14 s after the switch and
        // takes 0.3 s, sliding in over 40 units.
        float p = ease((ui.now - ui.tab_changed_at - 0.035f * i) / 0.3f);
        float dx = (1 - p) * 40 * side;
        float y = 150 + 40 * i, cy = y + 20;
        ui_hit_area(UI_HIT_ROW, i, 678, y, 526, 40, UI_OPEN_BOTTOM);
        bool focused = ui.focus == i;
        ui_draw_text(row->name, "Segoe UI", 17, 400, 0, 696 + dx, y + 8, focused ? gold : ink, focused ? gold : ink, p);
        char value[96];
        const char *prompt;
        row_value(row, status, value, &prompt);
        float flash = 0;
        // Falls from 1 to 0 in 0.26 s. It lights the value and pushes it up to 6 units the way it
        // changed. The start value -1 of changed_row matches no row.
        if (ui.changed_row == i && ui.now - ui.changed_at < 0.26f) flash = 1 - (ui.now - ui.changed_at) / 0.26f;
        float vx = 1196 + dx + flash * 6 * ui.change_dir;
        float left;
        if (row->kind == ROW_SETTING && settings_option_is_switch(row->option)) {
            // Draws the knob from row_on, which animate moves, and not from the setting, so the
            // knob slides. left then marks the switch's edge for the glow and prompt.
            ui_switch(vx, cy, ui.row_on[i], t, p);
            left = vx - 46;
        } else {
            const char *face = "Segoe UI Semibold";
            float w = ui_text_width(value, face, 17, 600, 0);
            left = vx - w;
            ui_rgb c = flash > 0 ? ui_rgb{1, 0.95f, 0.8f} : gold;
            ui_draw_text(value, face, 17, 600, 0, left, y + 8, c, gold_dark, p);
            if (row->kind == ROW_SETTING && row->option == OPT_VOLUME)
                ui_slider(946 + dx, cy, 150, settings_shared(settings.volume) / 100.0f, focused, i);
        }
        if (flash > 0) ui_glow(left + (vx - left) / 2, cy, 40, gold, 0.25f * flash);
        if (prompt) {
            float w = ui_text_width(prompt, "Segoe UI", 13, 400, 0);
            ui_draw_text(prompt, "Segoe UI", 13, 400, 0, left - 12 - w, y + 11, grey, grey, p);
        }
    }
}

// A null status draws a stopped player with empty level bars at 0:00. The three hit areas are what
// handle_click turns into track steps and play or pause.
static void draw_player(float t, const music_player *status)
{
    char buf[32];
    int song = shown_song(status);
    bool playing = status && status->playing;
    int frames = status ? status->frames : 0;
    const char *name = song_name(song, buf, sizeof buf);
    ui_draw_text(name, "Palatino Linotype", 22, 700, 1, 696, 356, gold, gold_dark, 1);
    const char *state = playing ? "NOW PLAYING" : "STOPPED";
    ui_draw_text(state, "Segoe UI Semibold", 11, 600, 2, 696, 388, playing ? gold : grey, playing ? gold : grey, 1);
    char count[32];
    // Songs count from 0 and are shown from 1; a negative song shows as 1.
    std::snprintf(count, sizeof count, "%d / %d", std::max(song, 0) + 1, 34);
    float cw = ui_text_width(count, "Segoe UI Semibold", 13, 600, 0);
    ui_draw_text(count, "Segoe UI Semibold", 13, 600, 0, 1196 - cw, 362, grey, grey, 1);
    for (int i = 0; i < MUSIC_LEVELS; i++) {
        float level = status ? clamp01(status->levels[i]) : 0;
        float x = 860 + i * 14, h = 2 + 30 * level;
        ui_capsule(x, 440 - h, x, 440, 3.5f, 0, hue_rgb(i / 24.0f * 0.4f + t * 0.05f), 0.85f);
    }
    char time[32];
    // Counts 60 frames a second: 5430 frames read 1:30.
    std::snprintf(time, sizeof time, "%d:%02d", frames / 3600, frames / 60 % 60);
    ui_draw_text(time, "Segoe UI", 13, 400, 0, 696, 412, ink, ink, 1);
    // The bar is full after 10800 frames, three minutes, and stays full for longer play.
    float prog = std::min(1.0f, frames / 10800.0f);
    ui_capsule(696, 440, 836, 440, 2, 0, dim, 1);
    if (prog > 0) ui_capsule(696, 440, 696 + 140 * prog, 440, 2, 0, gold, 1);
    ui_hit_area(UI_HIT_BUTTON, HIT_TRACK_BACK, 850, 456, 48, 40, UI_OPEN_LEFT | UI_OPEN_RIGHT);
    ui_hit_area(UI_HIT_BUTTON, HIT_PLAY_PAUSE, 916, 456, 56, 40, UI_OPEN_LEFT | UI_OPEN_RIGHT);
    ui_hit_area(UI_HIT_BUTTON, HIT_TRACK_NEXT, 990, 456, 48, 40, UI_OPEN_LEFT | UI_OPEN_RIGHT);
    ui_tri(882, 464, 882, 488, 862, 476, ink, 0.9f);
    if (playing) {
        ui_fill_rect(934, 464, 7, 24, gold, 1);
        ui_fill_rect(947, 464, 7, 24, gold, 1);
    } else {
        ui_tri(934, 462, 934, 490, 958, 476, gold, 1);
    }
    ui_tri(1006, 464, 1006, 488, 1026, 476, ink, 0.9f);
}

static void draw_preview(float t, float lx, float ly);

/* The panels' light at time t: the drift alone, the launcher passes no
** pointer. */
static void panel_light(float t, float *lx, float *ly)
{
    foil_light(t, 0, 0, -1, lx, ly);
}

// Draws a whole frame from back to front: backdrop, glows, panels, then texts and buttons, with
// the preview last because it covers the case side. It moves no springs; animate must run before
// it for that.
void render(float t)
{
    ui.now = t;
    // Must come before the drawing, which registers the areas anew. Otherwise areas of the
    // previous tab would still answer clicks.
    ui_hits_clear();
    float lx, ly;
    panel_light(t, &lx, &ly);
    if (foil_backdrop(t)) {
        foil_shadow(84, 40, 408, 620, 16);
        foil_shadow(652, 28, 588, 664, 18);
    }
    scene_glows(t);
    foil_atmosphere(t, 0.55f);
    // Called each frame so that a surface freed by an event is back before foil_draw needs it.
    build_case();
    build_tablet();
    foil_draw(&case_surf, lx, ly, t);
    foil_draw(&tablet_surf, lx, ly, t);
    draw_tabs(t);
    music_player st{};
    bool up = music_status(&st);
    draw_rows(t, up ? &st : nullptr);
    draw_hint();
    if (ui.tab == LAUNCHER_MUSIC_TAB) draw_player(t, up ? &st : nullptr);
    ui_glow(857, 601, 70, gold, 0.06f + 0.03f * std::sin(t * 2.2f));
    ui_button(692, 574, 330, 54, "PLAY", 20, true, ui.focus == LAUNCHER_PLAY, rom_ok != 0, lx, ly, t,
              LAUNCHER_PLAY);
    ui_button(1046, 574, 150, 54, "QUIT", 20, false, ui.focus == LAUNCHER_QUIT, true, lx, ly, t, LAUNCHER_QUIT);
    float kx[LAUNCHER_KEY_HINTS];
    launcher_key_hints(kx);
    for (int i = 0; i < LAUNCHER_KEY_HINTS; i++) ui_keycap(kx[i], 646, key_hints[i][0], key_hints[i][1], 0.9f);
    draw_preview(t, lx, ly);
}

float launcher_key_hints(float x[LAUNCHER_KEY_HINTS])
{
    /* The hints keep inside the tablet at every scale: the gaps between
    ** them narrow when the texts come out wider. */
    float used = 0;
    for (auto &k : key_hints) used += ui_keycap_width(k[0], k[1]);
    // From 692 to 1212 there are 520 units. With six hints whose texts take 450, the five gaps are
    // 14 each; texts of 400 would allow 24, which is capped at 16.
    float gap = std::min(16.0f, (HINTS_RIGHT - 692 - used) / (LAUNCHER_KEY_HINTS - 1));
    float at = 692;
    for (int i = 0; i < LAUNCHER_KEY_HINTS; i++) {
        x[i] = at;
        // No gap follows the last hint, so the returned value is the right end of the row.
        at += ui_keycap_width(key_hints[i][0], key_hints[i][1]) + (i + 1 < LAUNCHER_KEY_HINTS ? gap : 0);
    }
    return at;
}

/* The preview card's foil, drawn at alpha a over what the canvas holds:
** while it fades in, the canvas under it is blended back by 1 - a. */
static void draw_card(float a, float lx, float ly, float t)
{
    if (foil_begin(&card_surf, 22, 176, 592, 386.75f, 14, ui_rgb{0.86f, 0.88f, 1.0f})) {
        foil_recess(&card_surf, 30, 204, 576, 352, 6, 0.3f);
        foil_finish(&card_surf);
    }
    // The saved area reaches at least a pixel past the card, to cover rounding, and is clipped to
    // the canvas so that the row copies stay inside it.
    int x0 = std::max(0, (int)ui_x(22) - 1), y0 = std::max(0, (int)ui_y(176) - 1);
    int x1 = std::min(ui_w, (int)ui_x(22 + 592) + 2), y1 = std::min(ui_h, (int)ui_y(176 + 386.75f) + 2);
    // Static, so its memory is reused from one fading frame to the next.
    static std::vector<uint32_t> under;
    bool fading = a < 1 && x1 > x0 && y1 > y0;
    if (fading) {
        under.resize((size_t)(x1 - x0) * (size_t)(y1 - y0));
        for (int y = y0; y < y1; y++)
            std::memcpy(&under[(size_t)(y - y0) * (x1 - x0)], ui_px + (size_t)y * ui_w + x0, (size_t)(x1 - x0) * 4);
    }
    foil_draw(&card_surf, lx, ly, t);
    if (!fading) return;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t old = under[(size_t)(y - y0) * (x1 - x0) + (size_t)(x - x0)];
            ui_rgb c{(old >> 16 & 255) / 255.0f, (old >> 8 & 255) / 255.0f, (old & 255) / 255.0f};
            // The card was drawn at full strength, so the old pixel is mixed back over it: at a =
            // 0.25 the result is three quarters old canvas.
            ui_blend_px(x, y, c, 1 - a);
        }
}

/* The before/after preview of the focused setting over the case side. */
static void draw_preview(float t, float lx, float ly)
{
    // Shows nothing for the tab bar, Play or Quit. The next test also needs a setting row, an
    // option with a preview and a loaded frame.
    if (ui.focus < 0 || ui.focus >= rows_now()) return;
    const launcher_row *row = &tab_rows[ui.tab][ui.focus];
    if (row->kind != ROW_SETTING || !preview_supported(row->option) || !preview_ready()) return;
    float a = ease((ui.now - ui.selected_at) / 0.3f);
    if (a <= 0) return;
    ui_fill_rect(0, 0, 632, 720, ui_rgb{0, 0, 0}, 0.55f * a);
    draw_card(a, lx, ly, t);
    ui_draw_text("PREVIEW  \xC2\xB7  YOUR LAST GAME FRAME", "Segoe UI Semibold", 12, 600, 1, 40, 186, gold, gold, a);
    preview_draw(row->option, 34, 210, 568, 340, ui.now);
}

/* ---- headless picture ---- */

/* 0, or 1 after "could not save" on stderr. */
static int saved(const char *file, bool ok)
{
    if (ok) return 0;
    std::fprintf(stderr, "could not save %s\n", file);
    return 1;
}

/* path + suffix, when the art was drawn; 0, or 1 when it could not be saved. */
static int write_art(const char *path, const char *suffix, const art_image *art)
{
    // Art that was not drawn is not a failure; there is just nothing to write.
    if (art->width <= 0) return 0;
    char name[1200];
    int n = std::snprintf(name, sizeof name, "%s%s", path, suffix);
    // A name that did not fit counts as a failed save, so no file is written under a shortened
    // name.
    if (n < 0 || n >= (int)sizeof name) return saved(path, false);
    return saved(name, png_write(name, art->pixels, art->width, art->height, art->width) == 0);
}

static void start_state(void)
{
    ui = launcher_ui{};
    ui.focus = LAUNCHER_PLAY;
    // The entry animation starts 0.35 s into the run; until then ease gives 0 and the rows stay
    // hidden.
    ui.tab_changed_at = 0.35f;
    ui.changed_row = -1;
    ui.snap = 1;
    ui.hl_y = 150;
    ui.ind_x = 722.5f;
    if (!rom_ok) {
        // Without a valid ROM the launcher opens on the ROM row, tab 2, row 0. The tab mark starts
        // at its resting place there, 89 * 2 + 722.5.
        ui.tab = ui.tab_from = 2;
        ui.focus = 0;
        ui.ind_x = 900.5f;
    }
}

// Runs the animation up to the given second without a window, then saves the picture and prints
// the mean time of ten more renders. Returns 0, or 1 if any file could not be saved.
int launcher_screenshot(const char *path, int width, int tab, double seconds)
{
    launcher_begin();
    // The single | calls write_art twice in any case, so a failed first file does not stop the
    // second.
    int failed = write_art(path, ".armlet.png", &armlet) | write_art(path, ".logo.png", &logo);
    if (!ui_begin(width, (int)(width / 1280.0 * 720 + 0.5))) return saved(path, false);
    foil_free(&case_surf);
    foil_free(&tablet_surf);
    ui = launcher_ui{};
    ui.tab = ui.tab_from = settings_cycle(tab, LAUNCHER_TABS, 0);
    ui.focus = 1;
    ui.hl_y = 190;
    ui.ind_x = 89.0f * ui.tab + 722.5f;
    ui.tab_changed_at = 0.35f;
    ui.snap = 1;
    ui.changed_row = -1;
    /* Whole frames, counted in an integer: a sum of 1/60 steps would stop
    ** growing long before a large count. NaN and negatives draw none. */
    double steps = std::ceil(seconds * 60);
    // The range is tested before the cast because converting a double that does not fit is
    // undefined. A NaN fails the first comparison and gives 0; 0.5 seconds gives 30 frames.
    int64_t frames = steps > 0 ? (steps < 9e18 ? (int64_t)steps : INT64_MAX) : 0;
    for (int64_t i = 0; i < frames; i++) {
        ui.now = (float)((double)i / 60);
        animate(1.0f / 60);
    }
    // This render builds the freed surfaces. It stands outside the timing, so the mean shows the
    // cost of a normal frame.
    render((float)seconds);
    double start = sv_ms_now();
    for (int i = 0; i < 10; i++) render((float)seconds);
    double ms = sv_ms_since(start) / 10;
    std::printf("launcher frame: %.1f ms at %dx%d\n", ms, ui_w, ui_h);
    return saved(path, png_write(path, ui_px, ui_w, ui_h, ui_w) == 0) | failed;
}

/* ---- window ---- */

/* What the screens' shared keys and buttons do here. */
static void navigate(tab_nav nav)
{
    switch (nav) {
    case NAV_DOWN: move_selection(+1); break;
    case NAV_UP: move_selection(-1); break;
    case NAV_ACTIVATE: launcher_activate(0); break;
    case NAV_BACK: launcher_result = 0; break;
    case NAV_LEFT:
        // On the tab bar left and right change the tab and wrap around at the ends; elsewhere they
        // step the focused row's value.
        if (ui.focus == -1) launcher_switch_tab(settings_cycle(ui.tab, LAUNCHER_TABS, -1)); else launcher_activate(-1);
        break;
    case NAV_RIGHT:
        if (ui.focus == -1) launcher_switch_tab(settings_cycle(ui.tab, LAUNCHER_TABS, +1)); else launcher_activate(+1);
        break;
    case NAV_PREV_TAB: launcher_switch_tab(settings_cycle(ui.tab, LAUNCHER_TABS, -1)); break;
    case NAV_NEXT_TAB: launcher_switch_tab(settings_cycle(ui.tab, LAUNCHER_TABS, +1)); break;
    case NAV_NONE: break;
    }
}

// Letter keys are handled here first; the remaining keys go through the shared tab_nav_key table.
static void handle_key(const SDL_Event &e)
{
    switch (e.key.keysym.sym) {
    case SDLK_s: navigate(NAV_DOWN); break;
    case SDLK_w: navigate(NAV_UP); break;
    case SDLK_a: navigate(NAV_LEFT); break;
    case SDLK_d: navigate(NAV_RIGHT); break;
    case SDLK_LEFTBRACKET: case SDLK_RIGHTBRACKET:
        music_track_step(e.key.keysym.sym == SDLK_LEFTBRACKET ? -1 : 1);
        set_music_on();
        break;
    case SDLK_m: {
        bool old = settings_shared(settings.launcher_music) != 0;
        // Flips the saved setting as well as the sound, so the switch row and the music agree.
        settings_shared_set(settings.launcher_music, (uint8_t)!old);
        music_toggle(!old, old);
        break;
    }
    default: navigate(tab_nav_key(e.key.keysym.sym)); break;
    }
}

static void handle_button(int button)
{
    if (button == SDL_CONTROLLER_BUTTON_START) {
        // Start works from any focus, but like the Play button it needs a valid ROM.
        if (rom_ok) launcher_result = 1; else sound(OST_FX_REFUSED);
        return;
    }
    navigate(tab_nav_button(button));
}

static void handle_click(float x, float y, int button)
{
    int hit = hit_test(x, y);
    bool row = hit >= 0 && hit < LAUNCHER_PLAY;
    if (button == SDL_BUTTON_RIGHT) {
        // A right click steps a row's value back; on Play, Quit, tabs and player buttons it does
        // nothing.
        if (row) {
            ui.focus = hit;
            launcher_activate(-1);
        }
        return;
    }
    if (button != SDL_BUTTON_LEFT) return;
    // hit_test drops the kind and position of the area, which the slider case below needs.
    ui_hit area = ui_hit_at(x, y);
    // Any value from HIT_TAB up is taken as a tab, so the other ids must stay below it.
    if (hit >= HIT_TAB) {
        launcher_switch_tab(hit - HIT_TAB);
        ui.focus = -1;
    } else if (hit == HIT_TRACK_BACK || hit == HIT_TRACK_NEXT) {
        music_track_step(hit == HIT_TRACK_BACK ? -1 : 1);
        set_music_on();
        sound(OST_FX_SELECT);
    } else if (hit == HIT_PLAY_PAUSE) {
        music_player st{};
        bool playing = music_status(&st) && st.playing;
        settings_shared_set(settings.launcher_music, (uint8_t)!playing);
        music_toggle(!playing, playing);
        sound(OST_FX_SELECT);
    } else if (row && area.kind == UI_HIT_SLIDER) {
        ui.focus = hit;
        // Sets the volume from the click position. It does not go through launcher_activate, which
        // ignores a plain activation of the volume row.
        settings_set_volume_fraction(ui_hit_slider_value(area, x));
        sound(OST_FX_MOVE);
    } else if (hit >= 0) {
        ui.focus = hit;
        launcher_activate(0);
    }
}

static void handle_motion(float x, float y)
{
    int hit = hit_test(x, y);
    // Focus follows the pointer over rows, Play and Quit. The comparison with the current focus
    // keeps small movements from repeating the sound and restarting the hint.
    if ((hit >= 0 && hit < LAUNCHER_PLAY) || hit == LAUNCHER_PLAY || hit == LAUNCHER_QUIT) {
        if (hit != ui.focus) {
            ui.focus = hit;
            ui.selected_at = ui.now;
            sound(OST_FX_MOVE);
        }
    } else if (hit == HIT_TAB + ui.tab && ui.focus != -1) {
        ui.focus = -1;
        ui.selected_at = ui.now;
        sound(OST_FX_MOVE);
    }
}

static void handle_event(const SDL_Event &e)
{
    // Comes first so that the pads see each event, even while the controls or outfit screen takes
    // the input.
    pads_event(&e);
    if (e.type == SDL_QUIT) {
        launcher_result = 0;
        return;
    }
    // While one of these screens is open, events other than quit go to it and the launcher beneath
    // does not react. The position stays 0, 0 for events that are not from the mouse.
    if (controls_is_open() || outfit_is_open()) {
        float px = 0, py = 0;
        if (e.type == SDL_MOUSEMOTION) px = e.motion.x, py = e.motion.y;
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) px = e.button.x, py = e.button.y;
        if (controls_is_open()) {
            controls_event(&e, px, py);
            // The event just passed on may have closed the screen; the sound marks that step back.
            if (!controls_is_open()) sound(OST_FX_BACK);
        } else {
            outfit_event(&e, px, py);
        }
        return;
    }
    switch (e.type) {
    case SDL_KEYDOWN: handle_key(e); break;
    case SDL_CONTROLLERBUTTONDOWN: handle_button(e.cbutton.button); break;
    case SDL_MOUSEMOTION: handle_motion((float)e.motion.x, (float)e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN: handle_click((float)e.button.x, (float)e.button.y, e.button.button); break;
    case SDL_DROPFILE:
        if (e.drop.file) take_rom(e.drop.file);
        // SDL hands over the dropped file's name, and the program must free it.
        SDL_free(e.drop.file);
        break;
    default: break;
    }
}

int launcher_run(const char *settings_path)
{
    launcher_begin();
    SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Window *window = SDL_CreateWindow("Sandveil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 1;
    SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer with vsync, any renderer SDL can offer will do.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return 1;
    }
    int ow = 1280, oh = 720;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // The canvas is at most 1920 wide at 16:9. An output 2560 wide gets a 1920 by 1080 canvas,
    // which SDL_RenderCopy stretches to the window.
    int cw = std::min(ow, 1920), ch = (int)(cw / 1280.0 * 720 + 0.5);
    ui_begin(cw, ch);
    // This format is 32 bits with red, green and blue in the low 24, the layout of the canvas
    // words, so frames are copied without conversion.
    SDL_Texture *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, cw, ch);
    foil_free(&case_surf);
    foil_free(&tablet_surf);
    start_state();
    launcher_result = -1;
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    music_start();
    uint64_t start = SDL_GetPerformanceCounter(), last = start;
    double freq = (double)SDL_GetPerformanceFrequency();
    while (launcher_result < 0) {
        uint64_t now = SDL_GetPerformanceCounter();
        // Counted from the start in whole ticks, so rounding does not add up. It is set before the
        // events because their handlers stamp times with ui.now.
        ui.now = (float)((now - start) / freq);
        SDL_Event e;
        while (launcher_result < 0 && SDL_PollEvent(&e)) handle_event(e);
        animate((float)((now - last) / freq));
        last = now;
        render(ui.now);
        // The controls and outfit screens are drawn after the launcher, so they lie over it.
        controls_render(ui.now);
        float lx, ly;
        panel_light(ui.now, &lx, &ly);
        outfit_render(ui.now, lx, ly);
        if (texture && ui_px) SDL_UpdateTexture(texture, nullptr, ui_px, ui_w * 4);
        SDL_RenderClear(renderer);
        if (texture) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    music_player st{};
    // The song must be read before music_stop, while the thread still reports it, and stored
    // before the settings are saved.
    if (music_status(&st) && st.thread_up) settings_shared_set(settings.ost_track, st.track);
    music_stop();
    settings_save(settings_path);
    // Released in reverse order of creation, because the texture belongs to the renderer and the
    // renderer to the window.
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return launcher_result;
}
