// User files beside the program: paths that do not fit are refused, never
// cut; a write replaces the file whole, and one that fails leaves the old
// file and says so in one line.
#include "user_file.h"

#include <gtest/gtest.h>

#include "hostile_fs.h"

#include <string>

namespace {

std::string slurp(const std::string &path)
{
    std::string s;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) s.push_back((char)c);
        std::fclose(f);
    }
    return s;
}

TEST(UserFile, PathsWritesAndTheReport)
{
    const struct { const char *folder, *name; size_t size; bool fits; const char *path; } paths[] = {
        {"/base/", "settings.ini", 64, true, "/base/settings.ini"},
        {nullptr, "save.srm", 64, true, "save.srm"},
        {"", "automap.bin", 12, true, "automap.bin"},
        {"/base/", "automap.bin", 17, false, ""},  // one byte short: refused, not cut
    };
    for (const auto &p : paths) {
        char out[64] = "untouched";
        EXPECT_EQ(user_file_path(out, p.size, p.folder, p.name), p.fits) << p.name;
        EXPECT_STREQ(out, p.path) << p.name;
    }

    std::string d = hostile_folder("user_file");
    char path[256];
    ASSERT_TRUE(user_file_path(path, sizeof path, d.c_str(), "stats.ini"));
    auto fill = [](FILE *f, void *text) { return std::fputs(static_cast<const char *>(text), f) >= 0; };
    testing::internal::CaptureStderr();
    EXPECT_TRUE(user_file_write(path, fill, (void *)"one\n", true));
    EXPECT_TRUE(user_file_write_bytes(path, "two", 3, "\n", 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(slurp(path), "two\n");

    // A folder where the temporary file goes: the old file stays, one line says so.
    ASSERT_EQ(::mkdir((std::string(path) + ".tmp").c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(user_file_write_bytes(path, "three", 5, nullptr, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("could not write ") + path + "\n");
    EXPECT_EQ(slurp(path), "two\n");
}

} // namespace
