/*
** ROM loading and identification. Owns `game` and `rom_buf`. A zip is
** untrusted input: every offset and length from it is checked against the
** buffer in 64-bit arithmetic before use.
*/
#include "rom.h"

#include "byte_order.h"
#include "console_owner.h"
#include "file_io.h"

#include "bus.h"
#include "png.h"
#include "sha1.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const game_version *game;
uint8_t rom_buf[ROM_SIZE];

namespace {

const char *const msg_size = "wrong file size: this is not Sandveil or The Story of Varn";
const char *const msg_zip = "no Sandveil or Story of Varn ROM in that .zip";
// These texts are static so that the returned message pointer stays valid after the call. The next
// failure of the same kind overwrites the text, so a caller that keeps a message must copy it.
char msg_open[1056];
char msg_sha[256];

const uint64_t zip_max = 16777216;


bool is_zip_path(const char *path)
{
    size_t n = std::strlen(path);
    // Five characters are the minimum, so a file named just ".zip" is read as a raw image.
    return n >= 5 && strcasecmp(path + n - 4, ".zip") == 0;
}

} // namespace

uint8_t *zip_load(const char *path, size_t *size)
{
    // 22 bytes is the size of an end record without a comment, so a shorter file cannot be a zip.
    return file_read_all(path, 22, zip_max, size);
}

bool zip_rom(const uint8_t *zip, size_t size, uint8_t *target)
{
    uint64_t n = size;
    if (!zip || n < 22) return false;

    /* The end record sits before a comment of at most 65,535 bytes. */
    uint64_t lowest = n > 65557 ? n - 65557 : 0;
    // The search runs backwards from the last place a 22-byte record fits. For n = 100,000 it goes
    // from 99,978 down to 34,443, which is 65,535 steps. The limit is tested before each
    // decrement, so the unsigned offset cannot wrap below 0.
    uint64_t end = n - 22;
    for (;;) {
        if (le_get32(zip + end) == 0x06054B50) break;
        if (end == lowest) return false;
        end--;
    }
    uint32_t entries = le_get16(zip + end + 10);
    uint64_t p = le_get32(zip + end + 16);
    if (entries == 0) return false;

    for (uint32_t i = 0; i < entries; i++) {
        // Testing p > n first keeps the unsigned n - p from wrapping. 46 is the fixed part of a
        // central directory header.
        if (p > n || n - p < 46) return false;
        const uint8_t *e = zip + p;
        if (le_get32(e) != 0x02014B50) return false;
        uint32_t flags = le_get16(e + 8), method = le_get16(e + 10);
        uint64_t packed = le_get32(e + 20), unpacked = le_get32(e + 24);
        // Sizes come from the central directory, because a local header may hold zeros for them.
        // Entries of another size, with a method other than stored (0) or deflated (8), or
        // encrypted (flag bit 0) are stepped over. A 10-byte name with no extra field or comment
        // moves p by 56.
        if (unpacked != ROM_SIZE || (method != 0 && method != 8) || (flags & 1)) {
            p += 46 + (uint64_t)le_get16(e + 28) + le_get16(e + 30) + le_get16(e + 32);
            continue;
        }
        uint64_t local = le_get32(e + 42);
        if (local > n || n - local < 30) return false;
        const uint8_t *h = zip + local;
        if (le_get32(h) != 0x04034B50) return false;
        // The name and extra lengths are read again from the local header, since its extra field
        // can differ in length from the central one.
        uint64_t data = local + 30 + le_get16(h + 26) + le_get16(h + 28);
        if (data > n || n - data < packed) return false;
        if (method == 0) {
            if (packed != ROM_SIZE) return false;
            if (target) std::memcpy(target, zip + data, ROM_SIZE);
            return true;
        }
        // The first entry that fits decides the result; later ones are not tried if it fails to
        // inflate. With a null target a deflated entry is accepted by its headers alone, without
        // unpacking.
        return target ? inflate_raw(zip + data, (size_t)packed, target, ROM_SIZE) : true;
    }
    return false;
}

bool rom_file_read(const char *path, uint8_t *target, char hex[41], const char **message)
{
    if (is_zip_path(path)) {
        size_t size = 0;
        uint8_t *zip = zip_load(path, &size);
        bool ok = zip && zip_rom(zip, size, target);
        std::free(zip);
        if (!ok) {
            *message = msg_zip;
            return false;
        }
    } else {
        uint64_t length = 0;
        FILE *f = file_open_read(path, &length);
        if (!f) {
            std::snprintf(msg_open, sizeof msg_open, "cannot open %s", path);
            *message = msg_open;
            return false;
        }
        // The length is compared before reading, so a raw file of the wrong size leaves target
        // untouched.
        bool ok = length == ROM_SIZE && std::fread(target, 1, ROM_SIZE, f) == (size_t)ROM_SIZE;
        std::fclose(f);
        if (!ok) {
            *message = msg_size;
            return false;
        }
    }
    sha1_hex(target, ROM_SIZE, hex);
    return true;
}

const game_version *read_rom(const char *path, const char **message)
{
    char hex[41];
    // rom_buf may be overwritten even when the call fails or the hash is unknown, so its content
    // counts as a known ROM only after a non-null return.
    if (!rom_file_read(path, rom_buf, hex, message)) return nullptr;
    for (int i = 0; i < game_version_count; i++)
        if (std::strcmp(game_versions[i]->sha1, hex) == 0) return game_versions[i];
    std::snprintf(msg_sha, sizeof msg_sha, "SHA-1 %s is not a version of the game", hex);
    *message = msg_sha;
    return nullptr;
}

const game_version *bus_rom_version(const char *path)
{
    const char *message = nullptr;
    return read_rom(path, &message);
}

const char *bus_load_rom(const char *path)
{
    CONSOLE_OWNED();
    const char *message = nullptr;
    // Reading goes to rom_buf first and bus.rom is filled only after the SHA-1 matches. Reading
    // straight into bus.rom would damage the running game's image on a failure.
    const game_version *v = read_rom(path, &message);
    if (!v) return message;
    std::memcpy(bus.rom, rom_buf, ROM_SIZE);
    game = v;
    return nullptr;
}

const game_version *game_version_by_id(const char *id)
{
    if (!id) return nullptr;
    for (int i = 0; i < game_version_count; i++)
        if (std::strcmp(game_versions[i]->id, id) == 0) return game_versions[i];
    return nullptr;
}

const char *game_header_name(void)
{
    enum { NAME_AT = 0x150, NAME_SIZE = 48 };
    static char name[NAME_SIZE + 1];
    if (!game) return nullptr;
    if (game->header_name && game->header_name[0]) return game->header_name;
    int n = 0;
    for (int i = 0; i < NAME_SIZE; i++) {
        uint8_t c = bus.rom[NAME_AT + i];
        name[i] = c > 0x20 && c < 0x7F ? (char)c : ' ';
        // n ends one past the last character that is not blank, so spaces inside the name stay and
        // trailing ones are cut. It stays 0 for a blank header, which selects the fallback.
        if (name[i] != ' ') n = i + 1;
    }
    name[n] = 0;
    return n ? name : "SANDVEIL";
}

int game_file_name(char *out, size_t size, const char *name)
{
    if (!game || std::strcmp(game->id, "us") == 0) return std::snprintf(out, size, "%s", name);
    /* Only a dot in the last path component starts the extension. */
    const char *slash = std::strrchr(name, '/');
    const char *dot = std::strrchr(slash ? slash + 1 : name, '.');
    // Without a dot the whole name is the stem: for `fr`, "states" becomes "states-fr".
    int stem = dot ? (int)(dot - name) : (int)std::strlen(name);
    return std::snprintf(out, size, "%.*s-%s%s", stem, name, game->id, dot ? dot : "");
}
