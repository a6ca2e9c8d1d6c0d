/*
** Interim services of other subsystems, under their owners' names, until
** those subsystems provide them: the HD renderer's texture-pack listing.
*/
#include "app_standins.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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
