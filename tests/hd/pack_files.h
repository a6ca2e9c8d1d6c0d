// Texture-pack folders for tests: a fresh base folder per test, pack images
// written under their key names, and the pack loaded from there.
#ifndef SV_TEST_PACK_FILES_H
#define SV_TEST_PACK_FILES_H

#include "png.h"
#include "texpack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

// A base folder (ending in "/") of its own, removed with the object.
struct pack_base {
    std::string dir;
    explicit pack_base(const char *tag)
    {
        dir = std::string(::testing::TempDir()) + "sv_pack_" + tag + "_" + std::to_string(getpid()) + "/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "texture_packs");
    }
    ~pack_base()
    {
        texpack_load("", "");
        texpack_dump("", false);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string pack(const char *name) const
    {
        std::string p = dir + "texture_packs/" + name + "/";
        std::filesystem::create_directories(p);
        return p;
    }
    std::string dump_dir() const { return dir + "texture_packs/dump/"; }
};

inline std::string key_name(uint64_t key)
{
    char name[24];
    std::snprintf(name, sizeof name, "%016llx.png", (unsigned long long)key);
    return name;
}

// A side x side RGBA picture into folder under the key's name.
inline void write_pack_image(const std::string &folder, uint64_t key, const uint32_t *pixels, int side)
{
    ASSERT_EQ(png_write_rgba((folder + key_name(key)).c_str(), pixels, side, side), 0);
}

#endif
