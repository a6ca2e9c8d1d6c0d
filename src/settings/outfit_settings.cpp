/*
** Outfit fields of `settings`: defaults and the three settings.ini lines.
** Colours are Genesis CRAM words (only bits of 0xEEE count); -1 keeps the
** hero's own colour. Animations are 0 still to 4 flame.
*/
#include "outfit_settings.h"

#include "settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

void outfit_defaults(void)
{
    settings.outfit = 0;
    for (int i = 0; i < 8; i++) {
        settings.outfit_colors[i] = -1;
        settings.outfit_anims[i] = 0;
    }
}

/* Copies the next comma-separated item of *text into item (cut to fit) and
** moves past it. False at the end of the text. */
static bool next_item(const char **text, char *item, size_t size)
{
    const char *p = *text;
    if (!p)
        return false;
    const char *comma = std::strchr(p, ',');
    size_t n = comma ? (size_t)(comma - p) : std::strlen(p);
    size_t k = n < size - 1 ? n : size - 1;
    std::memcpy(item, p, k);
    item[k] = 0;
    *text = comma ? comma + 1 : nullptr;
    return true;
}

static int parse_colour(const char *item)
{
    while (*item == ' ' || *item == '\t')
        item++;
    if (!std::isxdigit((unsigned char)*item))
        return -1;
    char *end;
    errno = 0;
    unsigned long long v = std::strtoull(item, &end, 16);
    while (*end == ' ' || *end == '\t')
        end++;
    /* EEF still names EEE once the low bits go; above it the entry is not a colour. */
    if (*end || errno == ERANGE || v > 0xEEF)
        return -1;
    return (int)(v & 0xEEE);
}

static int parse_anim(const char *item)
{
    char *end;
    long long v = std::strtoll(item, &end, 10);
    return (end != item && v >= 0 && v <= 4) ? (int)v : 0;
}

bool outfit_ini_load(const char *key, const char *value)
{
    char item[32];
    if (!std::strcmp(key, "outfit")) {
        settings.outfit = std::strtoll(value, nullptr, 10) != 0;
        return true;
    }
    if (!std::strcmp(key, "outfit_colors")) {
        if (!*value) return true; /* an empty value changes nothing */
        for (int i = 0; i < 8 && next_item(&value, item, sizeof item); i++)
            settings.outfit_colors[i] = parse_colour(item);
        return true;
    }
    if (!std::strcmp(key, "outfit_anims")) {
        for (int i = 0; i < 8 && next_item(&value, item, sizeof item); i++)
            settings.outfit_anims[i] = parse_anim(item);
        return true;
    }
    return false;
}

void outfit_ini_save(FILE *file)
{
    std::fprintf(file, "# Ilo's outfit: trousers, sash, boots, hair, headband, armlet, skin, jewel "
                       "(Genesis CRAM colours, - = his own)\n");
    std::fprintf(file, "outfit=%d\n", settings.outfit);
    std::fprintf(file, "outfit_colors=");
    for (int i = 0; i < 8; i++) {
        int c = settings.outfit_colors[i];
        if (c < 0)
            std::fprintf(file, "%s-", i ? "," : "");
        else
            std::fprintf(file, "%s%03X", i ? "," : "", c & 0xEEE);
    }
    std::fprintf(file, "\n# 0 still, 1 shimmer, 2 pulse, 3 rainbow, 4 flame\n");
    std::fprintf(file, "outfit_anims=");
    for (int i = 0; i < 8; i++)
        std::fprintf(file, "%s%d", i ? "," : "", settings.outfit_anims[i]);
    std::fprintf(file, "\n");
}
