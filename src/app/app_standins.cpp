/*
** Interim services of other subsystems, under their owners' names, until
** those subsystems provide them: the console's version table, ROM
** identification and ROM folder listing, the HD renderer's texture-pack
** listing, and the shell globals set at start-up. The version table keeps
** ids and language names only; ROMs are told apart by a leading tag that
** tests set, since the real identification goes by SHA-1.
*/
#include "app_standins.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

static const game_version versions[6] = {
    {"us", "", "English", 0},  {"eu", "", "English (Europe)", 1}, {"fr", "", "Français", 1},
    {"de", "", "Deutsch", 1},  {"es", "", "Español", 1},          {"jp", "", "日本語", 2},
};
const game_version *const game_versions[] = {&versions[0], &versions[1], &versions[2],
                                             &versions[3], &versions[4], &versions[5]};
const int game_version_count = 6;

char standin_rom_tags[6][16];

uint8_t cpu_has_avx2;
uint8_t gpu_effects_running;

const game_version *bus_rom_version(const char *path)
{
    FILE *f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return nullptr;
    char head[16] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    for (int v = 0; v < 6; v++) {
        size_t len = strnlen(standin_rom_tags[v], sizeof standin_rom_tags[v]);
        if (len && len <= n && !std::memcmp(head, standin_rom_tags[v], len))
            return game_versions[v];
    }
    return nullptr;
}

static bool has_rom_extension(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    for (const char *ext : {".md", ".bin", ".gen"}) {
        size_t k = std::strlen(ext);
        if (name.size() >= k && !name.compare(name.size() - k, k, ext))
            return true;
    }
    return false;
}

int rom_files_in(const char *folder, char (*out)[1024], int max)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!folder || max <= 0)
        return 0;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code size_ec;
        if (has_rom_extension(name) && it->is_regular_file(size_ec) && fs::file_size(it->path(), size_ec) == 3145728)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string base = folder;
    if (!base.empty() && base.back() != '/' && base.back() != '\\')
        base += '/';
    int n = 0;
    for (const std::string &name : names) {
        std::string path = base + name;
        if (path.size() > 1023 || n >= max)
            continue;
        std::memcpy(out[n], path.c_str(), path.size() + 1);
        n++;
    }
    return n;
}

int texpack_list(const char *base, char (*names)[64], int max)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> found;
    std::string dir = std::string(base ? base : "") + "texture_packs";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code dir_ec;
        if (name[0] != '.' && name != "dump" && name.size() <= 63 && it->is_directory(dir_ec))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    int n = 0;
    for (const std::string &name : found) {
        if (n >= max)
            break;
        std::memcpy(names[n++], name.c_str(), name.size() + 1);
    }
    return n;
}
