/*
** The product's version table: the six releases of the game. Their SHA-1s,
** titles, header names and routine addresses are release data this build
** does not have, so the SHA-1s stay empty and no file matches them; only
** the sound driver's three entry points are the same in every release.
*/
#include "rom.h"

namespace {

const native_entry *const no_tables[] = {nullptr};

constexpr game_version release(const char *id, const char *language, int region)
{
    game_version v{id, "", language, "", "", region, no_tables, {}};
    v.addresses[ADDR_SOUND_FRAME] = 0x060000;
    v.addresses[ADDR_SOUND_COMMAND] = 0x060004;
    v.addresses[ADDR_SOUND_TITLE_NOTE] = 0x06042A;
    return v;
}

const game_version v_us = release("us", "English", 0);
const game_version v_eu = release("eu", "English (Europe)", 1);
const game_version v_fr = release("fr", "Français", 1);
const game_version v_de = release("de", "Deutsch", 1);
const game_version v_es = release("es", "Español", 1);
const game_version v_jp = release("jp", "日本語", 2);

} // namespace

const game_version *const game_versions[] = {&v_us, &v_eu, &v_fr, &v_de, &v_es, &v_jp};
const int game_version_count = 6;
