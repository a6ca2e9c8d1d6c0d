/*
** ROM search and migration. Listings are sorted by name so results do not
** depend on the order the file system returns entries in. Symbolic links
** are not followed while copying, so a link cycle cannot recurse forever.
*/
#include "rom_search.h"

#include "file_io.h"
#include "rom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> sorted_names(const std::string &folder)
{
    // The listing is complete before the caller acts on it, so files that a copy adds meanwhile
    // are not visited. The error_code calls do not throw: an unreadable folder gives an empty
    // list. Order is by byte value, so "Z" sorts before "a".
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool ends_with_nocase(const std::string &name, const char *suffix, size_t min_length)
{
    size_t n = std::strlen(suffix);
    // min_length must be at least the suffix length, or the subtraction would point before the
    // name. Callers pass one more, which rejects a bare ".zip" or ".md".
    return name.size() >= min_length && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Checks the size only; the content is not hashed here, so a listed file can still be refused when
// it is loaded.
bool raw_rom_size(const char *path)
{
    uint64_t length = 0;
    FILE *f = file_open_read(path, &length);
    if (!f) return false;
    std::fclose(f);
    return length == ROM_SIZE;
}

} // namespace

int rom_files_in(const char *folder, char (*slots)[ROM_PATH_SIZE], int max)
{
    int count = 0;
    std::string base = folder;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    for (const std::string &name : sorted_names(folder)) {
        if (count >= max) break;
        bool zip = ends_with_nocase(name, ".zip", 5);
        if (!zip && !ends_with_nocase(name, ".md", 4) && !ends_with_nocase(name, ".bin", 5) &&
            !ends_with_nocase(name, ".gen", 5))
            continue;
        std::string path = base + name;
        // A path that does not fit a slot with its terminating null is left out, because a
        // shortened one would name another file.
        if (path.size() > ROM_PATH_SIZE - 1) continue;
        bool counts;
        if (zip) {
            size_t size = 0;
            uint8_t *bytes = zip_load(path.c_str(), &size);
            // The null target makes this a check of the zip's headers, with no 3 MB buffer needed.
            counts = bytes && zip_rom(bytes, size, nullptr);
            std::free(bytes);
        } else {
            counts = raw_rom_size(path.c_str());
        }
        if (counts) std::memcpy(slots[count++], path.c_str(), path.size() + 1);
    }
    return count;
}

bool rom_downloads_folder_for(const char *home, const char *user_dirs, char *out, size_t size)
{
    if (!home || !*home || size == 0) return false;
    // The default holds unless the user-dirs file gives a usable value; if several lines do, the
    // last one wins.
    std::string result = std::string(home) + "/Downloads";
    if (FILE *f = user_dirs ? file_open_read(user_dirs, nullptr) : nullptr) {
        char line[1200];
        while (std::fgets(line, sizeof line, f)) {
            const char *key = "XDG_DOWNLOAD_DIR=";
            if (std::strncmp(line, key, std::strlen(key)) != 0) continue;
            std::string v = line + std::strlen(key);
            while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            // With home "/home/u", the value "$HOME/Files/" becomes "/home/u/Files/", and the
            // trailing slash is cut after the loop. A value that is still not an absolute path is
            // ignored.
            if (v.rfind("$HOME", 0) == 0) v = std::string(home) + v.substr(5);
            if (!v.empty() && v[0] == '/') result = v;
        }
        std::fclose(f);
    }
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    // A result that does not fit with its null fails as a whole and leaves out unwritten.
    if (result.size() + 1 > size) return false;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

bool downloads_folder(char *out, size_t size)
{
    struct passwd pw, *found = nullptr;
    // The strings in pw point into scratch, so it must live until pw_dir has been used. getpwuid_r
    // also returns 0 when the user has no entry, hence the separate test of found.
    std::vector<char> scratch(16384);
    if (getpwuid_r(getuid(), &pw, scratch.data(), scratch.size(), &found) != 0 || !found)
        return false;
    std::string dirs = std::string(pw.pw_dir) + "/.config/user-dirs.dirs";
    return rom_downloads_folder_for(pw.pw_dir, dirs.c_str(), out, size);
}

// source and target must end in a slash, since names are appended directly. Errors on single
// entries are passed over, and the rest is still copied.
void bring_over(const char *source, const char *target, const char *pattern)
{
    for (const std::string &name : sorted_names(source)) {
        if (name.empty() || name[0] == '.' || fnmatch(pattern, name.c_str(), 0) != 0) continue;
        std::string from = std::string(source) + name, to = std::string(target) + name;
        // The length limit also bounds how deep the recursion can go.
        if (from.size() > 1400 || to.size() > 1400) continue;
        std::error_code ec;
        // symlink_status describes the link itself, so a link is neither a directory nor a regular
        // file below and is skipped.
        fs::file_status st = fs::symlink_status(from, ec);
        if (ec) continue;
        if (fs::is_directory(st)) {
            fs::create_directory(to, ec);
            // The pattern selects top-level names only; inside a matching folder everything but
            // dot names is taken. A folder that already exists is merged into, and files already
            // there are kept.
            bring_over((from + "/").c_str(), (to + "/").c_str(), "*");
        } else if (fs::is_regular_file(st)) {
            fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
        }
    }
}

void bring_over_old_build(const char *base)
{
    std::string b = base, old = b + "build/cmake/";
    std::error_code ec;
    // base must end in a slash. A settings.ini in base means there is nothing to bring over.
    if (fs::exists(b + "settings.ini", ec) || !fs::exists(old + "settings.ini", ec)) return;
    // settings.ini comes last because its presence in base stops later runs. If copying is
    // interrupted earlier, the next run starts again and skips the files already there.
    static const char *const patterns[] = {"save*.srm",    "states*",  "stats*.ini",
                                           "automap*.bin", "texture*", "settings.ini"};
    for (const char *p : patterns) bring_over(old.c_str(), b.c_str(), p);
}
