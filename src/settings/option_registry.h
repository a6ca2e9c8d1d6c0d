/*
** The option registry: one row per option (option_rows.h) holding all that
** is said about it anywhere: how the options model steps and shows it, its
** settings.ini line, whether it has a before/after preview and whether the
** music thread reads it, where the launcher and the pause menu show it, its
** label, the launcher's hint and the menu card's text. The options model,
** settings.ini, the screens' row tables and the card read it; a plain
** switch or choice is one row.
*/
#ifndef SV_OPTION_REGISTRY_H
#define SV_OPTION_REGISTRY_H

#include <cstddef>
#include <cstdint>

#include "options.h"
#include "settings.h"

/* Up to four words, as a constant list. */
struct option_words {
    const char *w[4] = {};
    int n = 0;
    constexpr option_words() = default;
    template <class... T> constexpr option_words(T... words) : w{words...}, n((int)sizeof...(T)) {}
};

enum option_kind : uint8_t { O_TOGGLE, O_MOD, O_OWN };

/* How the options model steps and shows a row. O_MOD with three words and
** middle_default shows the middle word for every value but 0 and 2. */
struct option_model {
    option_kind kind;
    size_t offset;          /* the field in user_settings (O_TOGGLE, O_MOD) */
    option_words names;     /* value texts (O_MOD) */
    bool middle_default;
    bool own_text;          /* a toggle whose text is its own */
    bool is_switch;         /* drawn as an on/off switch */
};

enum ini_kind : uint8_t { K_NONE, K_TEXT, K_BOOL, K_INT, K_U32, K_WORD, K_ROMS, K_ASPECT, K_SCALE, K_CODES };

/* A settings.ini line: its place among the lines, key, kind and field,
** the text field's size, the range a loaded int must fall in (else it
** becomes fallback) and, for words, whether an unknown word keeps the value. */
struct option_ini {
    int order;
    const char *key;
    ini_kind kind;
    size_t offset;
    size_t size;
    int lo, hi, fallback;
    option_words words;
    bool unknown_keeps;
};

enum { OPTION_PREVIEW = 1, OPTION_MUSIC = 2 };
enum { SCREEN_LAUNCHER = 0, SCREEN_MENU = 1 };

/* A row on a screen's tab; rows of a tab are in `order`. */
struct option_place {
    int8_t screen, tab;
    int16_t order;
};

struct option_places {
    option_place at[3] = {};
    int n = 0;
    constexpr option_places() = default;
    template <class... T> constexpr option_places(T... p) : at{p...}, n((int)sizeof...(T)) {}
};

struct option_row {
    option_id id;
    const char *name;       /* the enum name, "OPT_WIDESCREEN" */
    option_model model;
    option_ini ini;
    uint8_t flags;
    option_places places;
    const char *label;
    const char *hint;       /* launcher; null none */
    const char *card;       /* pause menu card; null none */
};

#define SV_FIELD(f) offsetof(user_settings, f)
#define SWITCH(f) option_model{O_TOGGLE, SV_FIELD(f), {}, false, false, true}
#define SWITCH_OWN(f) option_model{O_TOGGLE, SV_FIELD(f), {}, false, true, true}
#define TOGGLE(f) option_model{O_TOGGLE, SV_FIELD(f), {}, false, false, false}
#define CHOICE(f, ...) option_model{O_MOD, SV_FIELD(f), option_words(__VA_ARGS__), false, false, false}
#define MIDDLE(f, a, b, c) option_model{O_MOD, SV_FIELD(f), option_words(a, b, c), true, false, false}
#define OWN option_model{O_OWN, 0, {}, false, false, false}
#define INI_BOOL(o, f) option_ini{o, #f, K_BOOL, SV_FIELD(f), 0, 0, 0, 0, {}, false}
#define INI_INT(o, f, lo, hi, fb) option_ini{o, #f, K_INT, SV_FIELD(f), 0, lo, hi, fb, {}, false}
#define INI_SCALE(o, f, lo, hi, fb) option_ini{o, #f, K_SCALE, SV_FIELD(f), 0, lo, hi, fb, {}, false}
#define INI_WORD(o, f, keeps, ...)                                                                                 \
    option_ini{o, #f, K_WORD, SV_FIELD(f), 0, 0, option_words(__VA_ARGS__).n - 1, 0, option_words(__VA_ARGS__), keeps}
#define INI_TEXT(o, f) option_ini{o, #f, K_TEXT, SV_FIELD(f), sizeof(user_settings::f), 0, 0, 0, {}, false}
#define INI_ASPECT(o) option_ini{o, "aspect", K_ASPECT, 0, 0, 0, 0, 0, {}, false}
#define NO_INI option_ini{-1, nullptr, K_NONE, 0, 0, 0, 0, 0, {}, false}
#define PREVIEW OPTION_PREVIEW
#define MUSIC OPTION_MUSIC
#define PLACES(...) option_places(__VA_ARGS__)
#define IN_LAUNCHER(tab, order) option_place{SCREEN_LAUNCHER, tab, order}
#define IN_MENU(tab, order) option_place{SCREEN_MENU, tab, order}

inline constexpr option_row option_rows[OPT_COUNT] = {
#define OPTION(id, model, ini, flags, places, label, hint, card) {id, #id, model, ini, flags, places, label, hint, card},
#include "option_rows.h"
#undef OPTION
};

#undef SV_FIELD
#undef SWITCH
#undef SWITCH_OWN
#undef TOGGLE
#undef CHOICE
#undef MIDDLE
#undef OWN
#undef INI_BOOL
#undef INI_INT
#undef INI_SCALE
#undef INI_WORD
#undef INI_TEXT
#undef INI_ASPECT
#undef NO_INI
#undef PREVIEW
#undef MUSIC
#undef PLACES
#undef IN_LAUNCHER
#undef IN_MENU

constexpr bool option_rows_in_order()
{
    for (int i = 0; i < OPT_COUNT; i++)
        if (option_rows[i].id != i) return false;
    return true;
}
static_assert(option_rows_in_order(), "option rows follow option_id");

/* The row of option `id`; null outside 0 to OPT_COUNT - 1. */
constexpr const option_row *option_row_of(int id)
{
    return id >= 0 && id < OPT_COUNT ? &option_rows[id] : nullptr;
}

/* A screen's tabs of rows: the screen's own rows and the registry's rows
** placed on it, each tab in `order`. */
template <class Row, int TABS, int ROWS> struct screen_rows {
    Row rows[TABS][ROWS] = {};
    int count[TABS] = {};
};

/* A row a screen keeps for itself (not an option), with its place. */
template <class Row> struct own_row {
    int tab, order;
    Row row;
};

void option_table_overflow(void); /* never defined: a full tab stops the build */

template <class Row, int TABS, int ROWS, size_t OWN, class Make>
constexpr screen_rows<Row, TABS, ROWS> build_screen_rows(int screen, const own_row<Row> (&own)[OWN], Make make)
{
    screen_rows<Row, TABS, ROWS> s{};
    int order[TABS][ROWS] = {};
    auto add = [&](int tab, int key, const Row &row) {
        if (tab < 0 || tab >= TABS || s.count[tab] >= ROWS) option_table_overflow();
        int i = s.count[tab]++;
        while (i > 0 && order[tab][i - 1] > key) {
            order[tab][i] = order[tab][i - 1];
            s.rows[tab][i] = s.rows[tab][i - 1];
            i--;
        }
        if (i > 0 && order[tab][i - 1] == key) option_table_overflow();
        order[tab][i] = key;
        s.rows[tab][i] = row;
    };
    for (const own_row<Row> &o : own) add(o.tab, o.order, o.row);
    for (const option_row &r : option_rows)
        for (int k = 0; k < r.places.n; k++)
            if (r.places.at[k].screen == screen) add(r.places.at[k].tab, r.places.at[k].order, make(r));
    return s;
}

#endif
