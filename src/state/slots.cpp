/*
** Save slots and thumbnails. Owns the slot folder prefix and the two
** state-sized buffers for saving and loading. The folder follows the
** current version at every call, so each version keeps its own slots.
*/
#include "slots.h"

#include "file_io.h"
#include "byte_order.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rom.h"
#include "savestate.h"
#include "user_file.h"

enum { SLOT_DIR_SIZE = 1100, SLOT_PATH_SIZE = 1200, THUMB_MAX_W = 256, THUMB_MAX_H = 128 };

static char dir[SLOT_DIR_SIZE] = "states";
static const uint8_t thumb_magic[4] = {'T', 'H', 'M', 'B'};

bool slot_init(const char *base)
{
    int k = base ? std::snprintf(dir, sizeof dir, "%sstates", base) : -1;
    if (k >= 0 && (size_t)k < sizeof dir) return true;
    /* Never a cut folder name: no slot can be used until a base fits. */
    dir[0] = 0;
    return false;
}

/* The version's folder. The version suffix goes on the last component
** only, so dots in the base folder's name do not move it. */
static bool slot_folder(char *out, size_t size)
{
    if (!dir[0]) return false;
    const char *slash = std::strrchr(dir, '/');
    const char *leaf = slash ? slash + 1 : dir;
    char name[SLOT_DIR_SIZE];
    int k = game_file_name(name, sizeof name, leaf);
    if (k < 0 || (size_t)k >= sizeof name) return false;
    k = std::snprintf(out, size, "%.*s%s", (int)(leaf - dir), dir, name);
    if (k < 0 || (size_t)k >= size) return false;
    ::mkdir(out, 0777);
    return true;
}

static bool slot_path(char *out, int slot, const char *kind)
{
    if (slot < SLOT_FIRST || slot > SLOT_LAST) return false;
    char folder[SLOT_PATH_SIZE];
    if (!slot_folder(folder, sizeof folder)) return false;
    int k = std::snprintf(out, SLOT_PATH_SIZE, "%s/slot%d.%s", folder, slot, kind);
    return k >= 0 && k < SLOT_PATH_SIZE;
}

/* Writes head then body to path through a temporary file in the same
** folder; the old file stays when anything fails, and a line on stderr
** says so. */
static bool write_replacing(const char *path, const uint8_t *head, size_t head_n,
                            const uint8_t *body, size_t body_n)
{
    return user_file_write_bytes(path, head, head_n, body, body_n);
}

/* A new state never stands beside the thumbnail of an older one: when no
** new thumbnail was written the old one goes, and when even that fails a
** line on stderr says the slot's picture is stale. */
static void drop_thumbnail(const char *path)
{
    if (std::remove(path) != 0 && errno != ENOENT)
        std::fprintf(stderr, "Could not remove %s: it shows an older state\n", path);
}

/* Mean of a 2x2 block per colour byte, truncated; the top byte is 0. */
static uint32_t thumb_pixel(const uint32_t *p, int stride)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sum = ((p[0] >> shift) & 0xFF) + ((p[1] >> shift) & 0xFF) +
                       ((p[stride] >> shift) & 0xFF) + ((p[stride + 1] >> shift) & 0xFF);
        out |= (sum / 4) << shift;
    }
    return out;
}

static void write_thumbnail(const char *path, const uint32_t *pixels, int width, int height, int stride)
{
    int w = width > 0 ? width / 2 : 0, h = height > 0 ? height / 2 : 0;
    size_t count = (size_t)w * (size_t)h;
    uint8_t *body = count ? static_cast<uint8_t *>(std::malloc(count * 4)) : nullptr;
    if (count && !body) {
        std::fprintf(stderr, "could not write %s\n", path);
        drop_thumbnail(path);
        return;
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            le_put32(body + 4 * ((size_t)y * w + x),
                     thumb_pixel(pixels + (size_t)2 * y * stride + 2 * x, stride));
    uint8_t header[12];
    std::memcpy(header, thumb_magic, 4);
    le_put32(header + 4, (uint32_t)w);
    le_put32(header + 8, (uint32_t)h);
    if (!write_replacing(path, header, 12, body, count * 4)) drop_thumbnail(path);
    std::free(body);
}

bool slot_save(int slot, const uint32_t *pixels, int width, int height, int stride)
{
    static uint8_t buf[STATE_BUFFER_SIZE];
    size_t n = state_save(buf, sizeof buf);
    char path[SLOT_PATH_SIZE], thumb[SLOT_PATH_SIZE];
    if (!slot_path(path, slot, "state") || !slot_path(thumb, slot, "thumb") || n == 0) return false;
    if (!write_replacing(path, buf, n, nullptr, 0)) return false;
    if (pixels)
        write_thumbnail(thumb, pixels, width, height, stride);
    else
        drop_thumbnail(thumb);
    return true;
}

bool slot_load(int slot)
{
    static uint8_t buf[STATE_BUFFER_SIZE];
    char path[SLOT_PATH_SIZE];
    if (!slot_path(path, slot, "state")) return false;
    FILE *f = file_open_read(path, nullptr);
    if (!f) return false;
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return state_load(buf, n);
}

/* The thumbnail of a slot, or NULL when it is missing or unusable. */
static uint32_t *read_thumbnail(const char *path, int32_t *width, int32_t *height)
{
    FILE *f = file_open_read(path, nullptr);
    if (!f) return nullptr;
    uint8_t header[12];
    uint32_t *pixels = nullptr;
    if (std::fread(header, 1, 12, f) == 12 && std::memcmp(header, thumb_magic, 4) == 0) {
        uint32_t w = le_get32(header + 4), h = le_get32(header + 8);
        if (w >= 1 && w <= THUMB_MAX_W && h >= 1 && h <= THUMB_MAX_H) {
            size_t count = (size_t)w * h;
            pixels = static_cast<uint32_t *>(std::malloc(count * 4));
            if (pixels && std::fread(pixels, 4, count, f) == count) {
                const uint8_t *raw = reinterpret_cast<const uint8_t *>(pixels);
                for (size_t i = 0; i < count; i++) {
                    uint32_t v = le_get32(raw + 4 * i);
                    std::memcpy(pixels + i, &v, 4);
                }
                *width = (int32_t)w;
                *height = (int32_t)h;
            } else {
                std::free(pixels);
                pixels = nullptr;
            }
        }
    }
    std::fclose(f);
    return pixels;
}

bool slot_read_info(int slot, slot_info *info)
{
    *info = slot_info{};
    char path[SLOT_PATH_SIZE];
    struct stat st;
    if (!slot_path(path, slot, "state") || ::stat(path, &st) != 0) return false;
    info->exists = true;
    info->modified = (int64_t)st.st_mtime;
    if (slot_path(path, slot, "thumb"))
        info->pixels = read_thumbnail(path, &info->width, &info->height);
    return true;
}

void slot_info_free(slot_info *info)
{
    std::free(info->pixels);
    info->pixels = nullptr;
}
