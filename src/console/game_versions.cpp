/*
** The product's version table: the six releases of the game, known by the
** SHA-1s of their 3,145,728-byte cartridge dumps. Their titles, header
** names and routine addresses are release data this build does not have:
** the header name comes from the loaded ROM itself (game_header_name), and
** every address slot but the sound driver's three entry points, which are
** the same in every release, holds 0, so the features that need one stay
** off.
*/
#include "rom.h"

namespace {

const native_entry *const no_tables[] = {nullptr};

constexpr game_version release(const char *id, const char *language, const char *sha1, int region)
{
    game_version v{id, "", language, sha1, "", region, no_tables, {}};
    v.addresses[ADDR_SOUND_FRAME] = 0x060000;
    v.addresses[ADDR_SOUND_COMMAND] = 0x060004;
    v.addresses[ADDR_SOUND_TITLE_NOTE] = 0x06042A;
    return v;
}

const game_version v_us = release("us", "English", "2944910c07c02eace98c17d78d07bef7859d386a", 0);
const game_version v_eu = release("eu", "English (Europe)", "178ef742dad227d4128fa81dddb116bad0cabe1d", 1);
const game_version v_fr = release("fr", "Français", "677e1fbf2f6f90dd5a016f3bd5f305547249205a", 1);
const game_version v_de = release("de", "Deutsch", "a82ffb7c4bf4b0f89f42a9cdc6600bc5bac1c854", 1);
const game_version v_es = release("es", "Español", "0fcc02355176e1c96043f4d827a3ff88d2d272df", 1);
const game_version v_jp = release("jp", "日本語", "54296f5cf1917c568bb29b0086641c282b8884bd", 2);

} // namespace

const game_version *const game_versions[] = {&v_us, &v_eu, &v_fr, &v_de, &v_es, &v_jp};
const int game_version_count = 6;
