/*
** Texture packs and the tile dump. Owns the loaded images, the key-to-image
** map (open addressing, linear probing, 2^17 slots for at most 65535 keys),
** the per-frame key cache of the VDP's 2048 tiles in 4 palettes, and the
** table of keys dumped in this run. Folder listings are sorted in byte
** order, so a folder gives the same pack on every file system. Pack files
** are read only when they are regular files of a sane size (never waiting
** on a pipe or device) whose PNG header already names a legal side, and the
** images' pixels are held under `texpack_memory_cap`: the header's side
** tells whether a picture still fits before it is decoded.
*/
#include "texpack.h"

#include "file_io.h"
#include "png.h"
#include "vdp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

/* 256 MB: every one of the 65535 images at 32 x 32. */
size_t texpack_memory_cap = (size_t)256 << 20;

namespace {

constexpr int CACHE_ENTRIES = 2048 * 4;
constexpr uint32_t SLOTS = 1u << 17, SLOT_MASK = SLOTS - 1;
constexpr int MAX_IMAGES = 65535;
constexpr int MAX_SIDE = 128;
/* A 128 x 128 RGBA picture stored without compression is about 64 KB; a
** pack file many times that is not a tile picture. */
constexpr uint64_t MAX_FILE = (uint64_t)4 << 20;
constexpr uint64_t KEY_START = 0x14650FB0739D0383ull, KEY_PRIME = 0x100000001B3ull;

struct pack_image {
    uint32_t *pixels;
    int side;
};

struct map_slot {
    uint64_t key;
    uint16_t index; /* 0 = empty */
};

struct texpack_state {
    uint32_t frame_stamp;
    uint32_t cache_stamp[CACHE_ENTRIES];
    uint16_t cache_id[CACHE_ENTRIES];
    pack_image *images;     /* element 0 unused */
    int image_capacity;
    int image_count;
    size_t pixel_bytes;
    map_slot *map;
    uint8_t dumping;
    char dump_dir[1100];
    uint64_t *dumped;       /* keys (0 stored as 1), 0 = empty slot */
    int dumped_count;
    char dump_failed[1200]; /* the first dump file that could not be written */
};

texpack_state packs = {1, {}, {}, nullptr, 0, 0, 0, nullptr, 0, {}, nullptr, 0, {}};

void raise_stamp(void)
{
    /* Stamp 0 is what an entry never filled holds. */
    if (++packs.frame_stamp == 0) {
        std::memset(packs.cache_stamp, 0, sizeof packs.cache_stamp);
        packs.frame_stamp = 1;
    }
}

void unload(void)
{
    for (int i = 1; i <= packs.image_count; i++) std::free(packs.images[i].pixels);
    std::free(packs.images);
    std::free(packs.map);
    packs.images = nullptr;
    packs.map = nullptr;
    packs.image_capacity = packs.image_count = 0;
    packs.pixel_bytes = 0;
    raise_stamp();
}

/* The names in a folder, sorted; empty when it cannot be read. */
std::vector<std::string> folder_names(const char *dir)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(dir);
    if (!d) return names;
    while (const dirent *e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

/* Every pack folder name under base, sorted. */
std::vector<std::string> pack_names(const char *base)
{
    std::vector<std::string> packs_found;
    char root[1100];
    if (std::snprintf(root, sizeof root, "%stexture_packs/", base ? base : "") >= (int)sizeof root)
        return packs_found;
    for (const std::string &name : folder_names(root)) {
        if (name.empty() || name[0] == '.' || name == "dump" || name.size() > 63) continue;
        std::string path = std::string(root) + name;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) packs_found.push_back(name);
    }
    return packs_found;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* The key a pack file's name gives, or false for any other name. */
bool key_of_name(const std::string &name, uint64_t *key)
{
    if (name.size() != 20 || name.compare(16, 4, ".png") != 0) return false;
    uint64_t k = 0;
    for (int i = 0; i < 16; i++) {
        int d = hex_digit(name[(size_t)i]);
        if (d < 0) return false;
        k = k << 4 | (uint64_t)d;
    }
    *key = k;
    return true;
}

uint32_t be32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

bool legal_side(uint32_t w, uint32_t h)
{
    return w == h && w >= 8 && w <= MAX_SIDE && w % 8 == 0;
}

/* The side a pack file's PNG header names, read from its first 24 bytes;
** 0 when the file is no regular file or the side is not a legal one. */
int header_side(const char *path)
{
    static const uint8_t sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    uint64_t size = 0;
    FILE *f = file_open_read(path, &size);
    if (!f) return 0;
    uint8_t head[24];
    bool got = size >= 33 && size <= MAX_FILE && std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!got || std::memcmp(head, sig, 8) != 0 || be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0 ||
        !legal_side(be32(head + 16), be32(head + 20)))
        return 0;
    return (int)be32(head + 16);
}

/* A pack image's pixels when the file decodes to a picture of that side;
** null otherwise. */
uint32_t *read_image(const char *path, int side)
{
    size_t size = 0;
    uint8_t *data = file_read_all(path, 33, MAX_FILE, &size);
    if (!data) return nullptr;
    int w = 0, h = 0;
    uint32_t *pixels = png_decode(data, size, MAX_SIDE, &w, &h);
    std::free(data);
    if (pixels && (w != side || h != side)) {
        std::free(pixels);
        pixels = nullptr;
    }
    return pixels;
}

/* Room for image index image_count + 1; false when it cannot be had. */
bool grow_images(void)
{
    if (packs.image_count + 2 <= packs.image_capacity) return true;
    int capacity = packs.image_capacity ? packs.image_capacity * 2 : 256;
    if (capacity > MAX_IMAGES + 1) capacity = MAX_IMAGES + 1;
    void *p = std::realloc(packs.images, (size_t)capacity * sizeof(pack_image));
    if (!p) return false;
    packs.images = static_cast<pack_image *>(p);
    packs.image_capacity = capacity;
    return true;
}

void map_insert(uint64_t key, uint16_t index)
{
    uint32_t s = (uint32_t)key & SLOT_MASK;
    while (packs.map[s].index != 0 && packs.map[s].key != key) s = (s + 1) & SLOT_MASK;
    packs.map[s] = {key, index};
}

uint16_t map_find(uint64_t key)
{
    for (uint32_t s = (uint32_t)key & SLOT_MASK;; s = (s + 1) & SLOT_MASK) {
        if (packs.map[s].index == 0) return 0;
        if (packs.map[s].key == key) return packs.map[s].index;
    }
}

/* Writes the 8 x 8 picture of the tile in its palette as a new dump file. */
void dump_tile(int tile, int palette, uint64_t key)
{
    uint32_t px[64];
    const uint8_t *pattern = vdp.vram + (size_t)(tile & 0x7FF) * 32;
    const uint16_t *colours = vdp.cram + (palette & 3) * 16;
    for (int i = 0; i < 64; i++) {
        int index = (pattern[i / 2] >> (i & 1 ? 0 : 4)) & 15;
        px[i] = index ? 0xFF000000u | vdp_color_raw(colours[index]) : 0;
    }
    char path[1200];
    if (std::snprintf(path, sizeof path, "%s%016llx.png", packs.dump_dir, (unsigned long long)key) >=
        (int)sizeof path)
        return;
    /* An existing file or link stays as it is; a failed write is not retried. */
    struct stat st;
    if (::lstat(path, &st) == 0) return;
    if (png_write_rgba_new(path, px, 8, 8) != 0 && !packs.dump_failed[0])
        std::memcpy(packs.dump_failed, path, sizeof path);
}

/* Dumps the tile unless its key was dumped in this run. */
void note_dump(int tile, int palette, uint64_t key)
{
    uint64_t d = key ? key : 1;
    for (uint32_t s = (uint32_t)d & SLOT_MASK;; s = (s + 1) & SLOT_MASK) {
        if (packs.dumped[s] == d) return;
        if (packs.dumped[s] == 0) {
            /* At most 65536 keys are kept, so an empty slot always remains. */
            if (packs.dumped_count <= MAX_IMAGES) {
                packs.dumped[s] = d;
                packs.dumped_count++;
            }
            break;
        }
    }
    dump_tile(tile, palette, key);
}

} // namespace

void texpack_frame(void)
{
    raise_stamp();
}

uint64_t texpack_key(int tile, int palette)
{
    uint64_t h = KEY_START;
    const uint8_t *pattern = vdp.vram + (size_t)(tile & 0x7FF) * 32;
    for (int i = 0; i < 32; i++) h = (h ^ pattern[i]) * KEY_PRIME;
    const uint16_t *colours = vdp.cram + (palette & 3) * 16;
    for (int i = 0; i < 16; i++) {
        h = (h ^ (colours[i] & 0xFF)) * KEY_PRIME;
        h = (h ^ (colours[i] >> 8)) * KEY_PRIME;
    }
    return h;
}

uint16_t texpack_tile(int tile, int palette)
{
    tile &= 0x7FF;
    palette &= 3;
    int e = tile * 4 + palette;
    if (packs.cache_stamp[e] == packs.frame_stamp) return packs.cache_id[e];
    uint64_t key = texpack_key(tile, palette);
    if (packs.dumping && packs.dumped) note_dump(tile, palette, key);
    uint16_t id = packs.map ? map_find(key) : 0;
    packs.cache_stamp[e] = packs.frame_stamp;
    packs.cache_id[e] = id;
    return id;
}

const uint32_t *texpack_texels(int index, int *side)
{
    index &= 0xFFFF;
    if (index == 0 || index > packs.image_count) return nullptr;
    *side = packs.images[index].side;
    return packs.images[index].pixels;
}

int texpack_load(const char *base, const char *name)
{
    unload();
    if (!name || !name[0]) return 0;
    /* Only a listed pack: never "..", a separator or an absolute path. */
    std::vector<std::string> listed = pack_names(base);
    if (!std::binary_search(listed.begin(), listed.end(), std::string(name))) return 0;
    char dir[1100];
    if (std::snprintf(dir, sizeof dir, "%stexture_packs/%s/", base ? base : "", name) >= (int)sizeof dir) return 0;
    packs.map = static_cast<map_slot *>(std::calloc(SLOTS, sizeof(map_slot)));
    if (!packs.map) return 0;

    int left_out = 0;
    for (const std::string &file : folder_names(dir)) {
        uint64_t key;
        if (!key_of_name(file, &key)) continue;
        if (packs.image_count >= MAX_IMAGES) break;
        std::string path = std::string(dir) + file;
        /* The header's size decides before anything is decoded, so a pack
        ** over the memory limit decodes only what it keeps. */
        int side = header_side(path.c_str());
        if (!side) continue;
        size_t bytes = (size_t)side * (size_t)side * 4;
        if (packs.pixel_bytes + bytes > texpack_memory_cap) {
            left_out++;
            continue;
        }
        uint32_t *pixels = read_image(path.c_str(), side);
        if (!pixels) continue;
        if (!grow_images()) {
            std::free(pixels);
            continue;
        }
        int index = ++packs.image_count;
        packs.images[index] = {pixels, side};
        packs.pixel_bytes += bytes;
        map_insert(key, (uint16_t)index);
    }
    if (left_out)
        std::fprintf(stderr, "texture pack %s: %d images left out, over the %zu MB memory limit\n", name,
                     left_out, (texpack_memory_cap + ((size_t)1 << 20) - 1) >> 20);
    if (packs.image_count == 0) {
        unload();
        return 0;
    }
    return packs.image_count;
}

void texpack_dump(const char *base, bool on)
{
    packs.dumping = on;
    if (!on) return;
    const char *b = base ? base : "";
    char root[1100], dir[sizeof packs.dump_dir] = "";
    bool fits = std::snprintf(root, sizeof root, "%stexture_packs", b) < (int)sizeof root &&
                std::snprintf(dir, sizeof dir, "%stexture_packs/dump/", b) < (int)sizeof dir;
    /* The table says which files the dump folder holds: another folder
    ** starts with none. */
    if (packs.dumped && (!fits || std::strcmp(dir, packs.dump_dir) != 0)) {
        std::memset(packs.dumped, 0, SLOTS * sizeof(uint64_t));
        packs.dumped_count = 0;
    }
    std::memcpy(packs.dump_dir, dir, sizeof dir);
    if (!fits) {
        packs.dump_dir[0] = 0;
        packs.dumping = 0;
        return;
    }
    /* Errors such as an existing folder are of no matter here. */
    ::mkdir(root, 0755);
    std::string dump(packs.dump_dir, std::strlen(packs.dump_dir) - 1);
    ::mkdir(dump.c_str(), 0755);
    if (!packs.dumped) {
        packs.dumped = static_cast<uint64_t *>(std::calloc(SLOTS, sizeof(uint64_t)));
        if (!packs.dumped) {
            packs.dumping = 0;
            return;
        }
    }
    raise_stamp();
}

const char *texpack_dump_failed(void)
{
    return packs.dump_failed[0] ? packs.dump_failed : nullptr;
}

bool texpack_active(void)
{
    return packs.image_count > 0 || packs.dumping;
}

int texpack_count(void)
{
    return packs.image_count;
}

int texpack_list(const char *base, char (*names)[TEXPACK_NAME_SIZE], int max)
{
    int n = 0;
    for (const std::string &name : pack_names(base)) {
        if (n >= max) break;
        std::memcpy(names[n++], name.c_str(), name.size() + 1);
    }
    return n;
}
