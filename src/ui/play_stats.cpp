/*
** Play statistics: stats.ini and the Stats card's lines. The file is short
** text that a person may edit, so every value is read digit by digit and
** nothing in it can turn into a huge or negative number.
*/
#include "play_stats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_io.h"
#include "user_file.h"

play_totals total;
double session_s;
uint32_t session_defeated;

/* Longest play time read from the file: far beyond any real total, small
** enough that hours fit an int when formatted. */
static const double MAX_PLAY_S = 1e12;

/* Leading decimal digits of text, held at 4294967295; 0 without digits. */
static uint32_t read_count(const char* text)
{
    uint64_t v = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(v);
}

/* Digits with an optional fraction ("3600.7"); 0 without leading digits. */
static double read_seconds(const char* text)
{
    char digits[64];
    size_t n = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        if (n < 40) digits[n++] = *p;
        else return MAX_PLAY_S;
        p++;
    }
    if (n == 0) return 0.0;
    if (*p == '.') {
        digits[n++] = *p++;
        while (*p >= '0' && *p <= '9' && n < sizeof digits - 1) digits[n++] = *p++;
    }
    digits[n] = 0;
    double v = std::strtod(digits, nullptr);
    return v < MAX_PLAY_S ? v : MAX_PLAY_S;
}

struct stat_key {
    const char* key;
    uint32_t play_totals::*field; /* null: play_seconds */
};

static const stat_key keys[] = {
    {"play_seconds", nullptr},
    {"enemies_defeated", &play_totals::defeated},
    {"damage_dealt", &play_totals::dealt},
    {"damage_taken", &play_totals::taken},
    {"hits_taken", &play_totals::hits_taken},
    {"spirits_called", &play_totals::spirits},
    {"biggest_hit", &play_totals::biggest},
};

/* True when fgets got a whole line (it ends in a newline, or the file ends
** after it); otherwise the rest of the line is read and dropped, so a long
** line is skipped whole and its tail never read as a key. */
static bool whole_line(FILE* f, const char* line, size_t size)
{
    size_t n = std::strlen(line);
    if (n < size - 1 || line[n - 1] == '\n') return true;
    int c = std::fgetc(f);
    if (c == '\n' || c == EOF) return true;
    while (c != '\n' && c != EOF) c = std::fgetc(f);
    return false;
}

void combat_stats_load(const char* base)
{
    char path[1200];
    std::snprintf(path, sizeof path, "%sstats.ini", base ? base : "");
    FILE* f = file_open_read(path, nullptr);
    if (!f) return;
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
        if (!whole_line(f, line, sizeof line)) continue;
        char* eq = std::strchr(line, '=');
        if (!eq) continue;
        *eq = 0;
        const char* value = eq + 1;
        for (const stat_key& k : keys) {
            if (std::strcmp(line, k.key) != 0) continue;
            if (k.field)
                total.*k.field = read_count(value);
            else
                total.play_s = read_seconds(value);
            break;
        }
    }
    std::fclose(f);
}

static bool write_stats(FILE* f, void*)
{
    const play_totals& t = total;
    return std::fprintf(f,
                        "# Sandveil play stats, over all sessions\n"
                        "play_seconds=%.0f\n"
                        "enemies_defeated=%u\n"
                        "damage_dealt=%u\n"
                        "damage_taken=%u\n"
                        "hits_taken=%u\n"
                        "spirits_called=%u\n"
                        "biggest_hit=%u\n",
                        t.play_s, t.defeated, t.dealt, t.taken, t.hits_taken, t.spirits, t.biggest) > 0;
}

bool combat_stats_save(const char* base)
{
    char path[1200];
    return user_file_path(path, sizeof path, base, "stats.ini") && user_file_write(path, write_stats, nullptr, true);
}

void stats_time_text(double seconds, char* out, size_t size)
{
    if (!(seconds > 0)) seconds = 0;
    if (seconds > MAX_PLAY_S) seconds = MAX_PLAY_S;
    long long s = static_cast<long long>(seconds);
    std::snprintf(out, size, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

int combat_stats_lines(char (*out)[64], int max)
{
    char session[32], played[32];
    stats_time_text(session_s, session, sizeof session);
    stats_time_text(total.play_s, played, sizeof played);
    char lines[9][64];
    std::snprintf(lines[0], 64, "This session\t%s", session);
    std::snprintf(lines[1], 64, "Enemies defeated this session\t%u", session_defeated);
    std::snprintf(lines[2], 64, "Total play time\t%s", played);
    std::snprintf(lines[3], 64, "Enemies defeated\t%u", total.defeated);
    std::snprintf(lines[4], 64, "Damage dealt\t%u", total.dealt);
    std::snprintf(lines[5], 64, "Biggest hit\t%u", total.biggest);
    std::snprintf(lines[6], 64, "Hits taken\t%u", total.hits_taken);
    std::snprintf(lines[7], 64, "Damage taken\t%u", total.taken);
    std::snprintf(lines[8], 64, "Spirits called\t%u", total.spirits);
    int n = max < 9 ? (max > 0 ? max : 0) : 9;
    for (int i = 0; i < n; i++) std::memcpy(out[i], lines[i], 64);
    return n;
}
