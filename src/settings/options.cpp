/*
** Options model over `settings`. Plain options are rows of the registry (a
** toggle of a byte field, or a value stepped modulo n with a word per
** value); the few with their own rules (lists of sizes, the display, rewind, texture
** packs, the randomizer's seed, the language) are cases of their own.
** Every word table is indexed through a non-negative modulo, so a stray
** value in `settings` shows a word and one step brings it back in range.
*/
#include "options.h"

#include "option_registry.h"

#include "rom.h"
#include "settings.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// Turns an option id into a change to the global `settings` or into display text. Both paths look
// up the row's model first: toggles and modulo values are reached through the model's offset, and
// the remaining rows go to a switch on the id. When text is asked for, a row's own_text flag is
// tested before its kind, so a row can be stepped generically and still be worded specially. Some
// steps touch several fields together, such as language with rom_path, or the randomizer with its
// seed.
uint8_t cpu_has_avx2;
uint8_t gpu_effects_running;
int (*options_pack_list)(const char *base, char (*names)[64], int max);

/* Non-negative remainder, in 64 bits so no step can overflow. */
static int wrap(long long v, int n)
{
    long long r = v % n;
    // The remainder takes the sign of v, so a negative one is lifted by n: wrap(-1, 5) has r = -1
    // and returns 4. n must be at least 1, as zero would divide by zero.
    return (int)(r < 0 ? r + n : r);
}

int settings_cycle(int value, int count, int step)
{
    if (count < 1)
        return 0;
    long long v = (long long)value + step;
    // Adding count before the second modulo makes a negative remainder positive: value 0, count 3,
    // step -1 gives -1, then 2, then 2.
    return (int)(((v % count) + count) % count);
}

int settings_set_volume_fraction(float f)
{
    int v = 0;
    // The limits of 10 keep the float within int range before the cast. NaN fails both tests and
    // leaves v at 0. Otherwise the fraction is rounded to twentieths: 0.52 gives 10.9, cut to 10,
    // so 50 percent.
    if (f > 10.0f)
        v = 100;
    else if (f > -10.0f)
        v = 5 * (int)(f * 20.0f + 0.5f);
    v = v < 0 ? 0 : v > 100 ? 100 : v;
    settings_shared_set(settings.volume, v);
    return v;
}

static const int aspects[3][2] = {{16, 10}, {16, 9}, {2, 1}};
static const int overclocks[4] = {100, 150, 200, 300};
static const int rewind_sizes[5] = {32, 64, 128, 256, 512};

// The offset counts bytes from the start of `settings`. Callers must check the kind first, because
// this view is only right for one-byte fields and int_field only for 32-bit ones.
static uint8_t *byte_field(const option_model &o)
{
    return reinterpret_cast<uint8_t *>(&settings) + o.offset;
}

static int32_t *int_field(const option_model &o)
{
    return reinterpret_cast<int32_t *>(reinterpret_cast<char *>(&settings) + o.offset);
}

// Must keep the order of version_ids in settings.cpp: version_index returns positions in that
// table, and the same number indexes rom_by_version here.
static const char *const version_order[6] = {"us", "eu", "fr", "de", "es", "jp"};

static char pack_names[32][64];

/* Position of v in list, or fallback when it is not there. */
static int place_in(const int *list, int n, int v, int fallback)
{
    for (int i = 0; i < n; i++)
        if (list[i] == v)
            return i;
    return fallback;
}

static void step_texture_pack(int step)
{
    int n = options_pack_list ? options_pack_list(base_dir, pack_names, 32) : 0;
    if (n < 0)
        n = 0;
    // Position 0 means no pack and the listed packs take 1 to n, hence n + 1 positions. With two
    // packs, a step forwards from the second gives wrap(3, 3) = 0 and clears the name. A stored
    // pack that is no longer listed also counts as position 0.
    int pos = 0;
    for (int i = 0; i < n; i++)
        if (settings.texture_pack[0] && !std::strcmp(pack_names[i], settings.texture_pack))
            pos = i + 1;
    pos = wrap((long long)pos + step, n + 1);
    if (pos == 0)
        settings.texture_pack[0] = 0;
    else
        std::snprintf(settings.texture_pack, sizeof settings.texture_pack, "%s", pack_names[pos - 1]);
}

static void step_language(int step)
{
    /* The versions in their fixed order us, eu, fr, de, es, jp, each once,
    ** whatever order the version table keeps. */
    int list[6], n = 0;
    for (int v = 0; v < 6; v++)
        if (game_version_by_id(version_order[v]) && settings.rom_by_version[v][0])
            list[n++] = v;
    // With fewer than two playable versions there is nothing to switch to, so language and
    // rom_path stay as they are.
    if (n < 2)
        return;
    // A current language that is unknown or has no ROM leaves pos at 0, so the step counts from
    // the first listed version.
    int current = version_index(settings.language), pos = 0;
    for (int i = 1; i < n; i++)
        if (list[i] == current)
            pos = i;
    int v = list[wrap((long long)pos + step, n)];
    std::snprintf(settings.language, sizeof settings.language, "%s", version_order[v]);
    // rom_path has to follow the language; settings_load restores the same pairing when it reads
    // the file.
    std::memcpy(settings.rom_path, settings.rom_by_version[v], sizeof settings.rom_path);
}

static void change_own(int id, int s)
{
    switch (id) {
    case OPT_ASPECT: {
        // A ratio other than 2:1 or 16:10 counts as 16:9, so 4:3 steps forwards to 2:1.
        int pos = settings.aspect_w == 2 && settings.aspect_h == 1     ? 2
                  : settings.aspect_w == 16 && settings.aspect_h == 10 ? 0
                                                                       : 1;
        pos = wrap((long long)pos + s, 3);
        settings.aspect_w = aspects[pos][0];
        settings.aspect_h = aspects[pos][1];
        break;
    }
    case OPT_WINDOW_SCALE:
        // The range is 2 to 6, shifted to 0 to 4 for the wrap: 6 plus 1 gives wrap(5, 5) = 0,
        // which is stored as 2.
        settings.window_scale = wrap((long long)settings.window_scale + s - 2, 5) + 2;
        break;
    case OPT_REWIND_MB:
        // A size not in the list counts as 64, so one step forwards from it gives 128.
        settings.rewind_mb = rewind_sizes[wrap((long long)place_in(rewind_sizes, 5, settings.rewind_mb, 1) + s, 5)];
        break;
    case OPT_INTERNAL_SCALE:
        settings.internal_scale = settings_scale_steps[wrap(
            (long long)place_in(settings_scale_steps, SETTINGS_SCALE_STEPS, settings.internal_scale, 0) + s,
            SETTINGS_SCALE_STEPS)];
        break;
    case OPT_REWIND_SIZE: {
        // Off is position 0 and the five sizes are 1 to 5. Switching off keeps rewind_mb, but a
        // step forwards from off starts at 32 whatever size was kept.
        int pos = settings.rewind ? place_in(rewind_sizes, 5, settings.rewind_mb, 1) + 1 : 0;
        pos = wrap((long long)pos + s, 6);
        settings.rewind = pos != 0;
        if (pos)
            settings.rewind_mb = rewind_sizes[pos - 1];
        break;
    }
    case OPT_DISPLAY: {
        // Position 0 is fullscreen and 1 to 5 are windows of 2× to 6×. A window scale of 1 shares
        // position 0, so it steps forwards to 2×; a scale outside 1 to 6 counts as 4×. Going
        // fullscreen leaves window_scale alone.
        int pos = settings.fullscreen ? 0
                  : (settings.window_scale >= 1 && settings.window_scale <= 6) ? settings.window_scale - 1
                                                                               : 3;
        pos = wrap((long long)pos + s, 6);
        settings.fullscreen = pos == 0;
        if (pos)
            settings.window_scale = pos + 1;
        break;
    }
    case OPT_OVERCLOCK:
        settings.overclock = overclocks[wrap((long long)place_in(overclocks, 4, settings.overclock, 0) + s, 4)];
        break;
    case OPT_VOLUME: {
        // Volume stops at its ends instead of wrapping: 95 stepped forwards gives 100 and stays
        // there.
        long long v = (long long)settings.volume + 10LL * s;
        settings_shared_set(settings.volume, (int32_t)(v < 0 ? 0 : v > 100 ? 100 : v));
        break;
    }
    case OPT_TEXTURE_PACK:
        step_texture_pack(s);
        break;
    case OPT_FAST_SPEED:
        settings.fast_speed = wrap((long long)settings.fast_speed + s, 3);
        break;
    case OPT_RANDOMIZER: {
        // A new seed, 1000 to 9999, is drawn only on leaving 0. Stepping between the two active
        // modes keeps the seed.
        int old = settings.randomizer;
        settings.randomizer = wrap((long long)old + s, 3);
        if (old == 0 && settings.randomizer != 0)
            settings.randomizer_seed = (uint32_t)(SDL_GetPerformanceCounter() % 9000) + 1000;
        break;
    }
    case OPT_LANGUAGE:
        step_language(s);
        break;
    default:
        break;
    }
}

// A toggle flips whatever the step is, so both directions do the same.
void settings_option_change(int id, int step)
{
    if (id < 0 || id >= OPT_COUNT)
        return;
    const option_model &o = option_rows[id].model;
    /* Whole stores: the music thread may be reading some of these. */
    if (o.kind == O_TOGGLE)
        settings_shared_set(*byte_field(o), (uint8_t)(*byte_field(o) ^ 1));
    else if (o.kind == O_MOD)
        settings_shared_set(*int_field(o), wrap((long long)*int_field(o) + step, o.names.n));
    else
        change_own(id, step);
}

static const char *language_name(void)
{
    for (int i = 0; i < game_version_count; i++)
        if (!std::strcmp(game_versions[i]->id, settings.language))
            return game_versions[i]->language;
    return "English";
}

// An id without a case leaves buf unwritten, so a row that is sent here by its own_text flag or
// its kind needs a case.
static void own_text(int id, char *buf, size_t size)
{
    switch (id) {
    case OPT_ASPECT:
        std::snprintf(buf, size, "%d:%d", settings.aspect_w, settings.aspect_h);
        break;
    case OPT_WINDOW_SCALE:
        std::snprintf(buf, size, "%d×", settings.window_scale);
        break;
    case OPT_REWIND_MB:
        std::snprintf(buf, size, "%d MB", settings.rewind_mb);
        break;
    case OPT_INTERNAL_SCALE:
        if (settings.internal_scale <= 1)
            std::snprintf(buf, size, "Native");
        else if (settings.internal_scale == 6)
            std::snprintf(buf, size, "6× (4K)");
        else
            std::snprintf(buf, size, "%d×", settings.internal_scale);
        break;
    case OPT_REWIND_SIZE:
        if (settings.rewind)
            std::snprintf(buf, size, "%d MB", settings.rewind_mb);
        else
            std::snprintf(buf, size, "Off");
        break;
    case OPT_DISPLAY:
        if (settings.fullscreen == 1)
            std::snprintf(buf, size, "Fullscreen");
        else
            std::snprintf(buf, size, "Window %d×", settings.window_scale);
        break;
    case OPT_OVERCLOCK:
        if (settings.overclock > 100)
            std::snprintf(buf, size, "%d%% CPU", settings.overclock);
        else
            std::snprintf(buf, size, "Off");
        break;
    case OPT_VOLUME:
        std::snprintf(buf, size, "%d%%", settings.volume);
        break;
    case OPT_TEXTURE_PACK:
        std::snprintf(buf, size, "%s", settings.texture_pack[0] ? settings.texture_pack : "None");
        break;
    case OPT_FAST_SPEED:
        // Stored values 0 to 2 show as 2× to 4×; the sum is made in 64 bits so a large stray value
        // cannot overflow.
        std::snprintf(buf, size, "%lld×", (long long)settings.fast_speed + 2);
        break;
    case OPT_RANDOMIZER:
        if (settings.randomizer == 0)
            std::snprintf(buf, size, "Off");
        else
            std::snprintf(buf, size, "%s (seed %u)", settings.randomizer == 2 ? "Items + weapons" : "Items",
                          settings.randomizer_seed);
        break;
    case OPT_AVX2:
        /* The setting takes effect only where the processor has AVX2. */
        std::snprintf(buf, size, "%s",
                      settings.avx2 != 1 ? "Off" : cpu_has_avx2 ? "On" : "On (not on this CPU)");
        break;
    case OPT_GPU_EFFECTS:
        std::snprintf(buf, size, "%s",
                      !settings.gpu_effects ? "Off" : gpu_effects_running ? "On" : "On (from the next start)");
        break;
    case OPT_LANGUAGE:
        std::snprintf(buf, size, "%s", language_name());
        break;
    default:
        break;
    }
}

void settings_option_text(int id, char *buf, size_t size)
{
    if (id < 0 || id >= OPT_COUNT || !buf || size == 0)
        return;
    const option_model &o = option_rows[id].model;
    if (o.own_text) {
        own_text(id, buf, size);
    } else if (o.kind == O_TOGGLE) {
        std::snprintf(buf, size, "%s", *byte_field(o) ? "On" : "Off");
    } else if (o.kind == O_MOD) {
        int v = *int_field(o);
        // With middle_default, values other than 0 and 2 show the middle word, as word_of does
        // when saving. Other rows wrap: a stray 5 among three words shows index 2, where
        // middle_default would show index 1.
        int i = o.middle_default ? (v == 0 ? 0 : v == 2 ? 2 : 1) : wrap(v, o.names.n);
        std::snprintf(buf, size, "%s", o.names.w[i]);
    } else {
        own_text(id, buf, size);
    }
}

bool settings_option_is_switch(int id)
{
    return id >= 0 && id < OPT_COUNT && option_rows[id].model.is_switch;
}

bool settings_option_is_on(int id)
{
    // This call also checks the id's range, so it has to come before option_rows is indexed.
    if (!settings_option_is_switch(id)) return false;
    const option_model &o = option_rows[id].model;
    return o.kind == O_TOGGLE && *byte_field(o) != 0;
}
