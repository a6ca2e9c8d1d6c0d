// Whole-file reads and replacement: only regular files are read (a FIFO
// or a folder is refused at once), replacing follows symbolic links and
// keeps the mode, and a write that fails part-way keeps the old file.
#include "file_io.h"

#include <gtest/gtest.h>

#include "hostile_fs.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

std::string slurp(const std::string &path)
{
    std::string s;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back((char)c);
    std::fclose(f);
    return s;
}

void spit(const std::string &path, const std::string &text)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

bool is_link(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t mode_of(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(FileIo, OnlyRegularFilesAreRead)
{
    std::string d = hostile_folder("read");
    spit(d + "file", "twelve bytes");
    ASSERT_EQ(::mkfifo((d + "fifo").c_str(), 0644), 0);
    ::mkdir((d + "folder").c_str(), 0755);
    ASSERT_EQ(::symlink("file", (d + "link").c_str()), 0);
    ASSERT_EQ(::symlink("fifo", (d + "fifo-link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (d + "dangling").c_str()), 0);
    struct {
        std::string path;
        bool opens;
    } cases[] = {
        {d + "file", true},       {d + "link", true},      {d + "missing", false},
        {d + "folder", false},    {d + "fifo", false},     {d + "fifo-link", false},
        {d + "dangling", false},  {"/dev/null", false},    {"/dev/zero", false},
    };
    for (const auto &c : cases) {
        // A blocked open shows as a child that never finishes.
        int r = run_apart([&] {
            uint64_t size = 99;
            FILE *f = file_open_read(c.path.c_str(), &size);
            bool ok = f ? size == 12 : size == 0;
            if (f) std::fclose(f);
            size_t all = 99;
            uint8_t *bytes = file_read_all(c.path.c_str(), 0, UINT64_MAX, &all);
            ok = ok && (bytes != nullptr) == c.opens && (bytes ? all == 12 && !std::memcmp(bytes, "twelve", 6) : all == 0);
            std::free(bytes);
            return ok && (f != nullptr) == c.opens;
        });
        EXPECT_EQ(r, 0) << c.path << (r == 2 ? " blocked" : "");
    }
    size_t size;
    EXPECT_EQ(file_read_all((d + "file").c_str(), 13, 100, &size), nullptr);
    EXPECT_EQ(size, 12u);
}

TEST(FileIo, ReplacingFollowsLinksAndKeepsTheMode)
{
    std::string d = hostile_folder("links");
    ::mkdir((d + "real").c_str(), 0755);
    spit(d + "real/settings.ini", "old");
    ::chmod((d + "real/settings.ini").c_str(), 0600);
    ASSERT_EQ(::symlink("real/settings.ini", (d + "relative").c_str()), 0);
    ASSERT_EQ(::symlink((d + "relative").c_str(), (d + "chain").c_str()), 0);
    ASSERT_EQ(::symlink("real/new.ini", (d + "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop-b", (d + "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (d + "loop-b").c_str()), 0);

    ASSERT_TRUE(file_replace_bytes((d + "relative").c_str(), "one", 3, nullptr, 0));
    EXPECT_TRUE(is_link(d + "relative"));
    EXPECT_EQ(slurp(d + "real/settings.ini"), "one");
    EXPECT_EQ(mode_of(d + "real/settings.ini"), 0600u);

    ASSERT_TRUE(file_replace_bytes((d + "chain").c_str(), "two", 3, nullptr, 0));
    EXPECT_TRUE(is_link(d + "chain"));
    EXPECT_TRUE(is_link(d + "relative"));
    EXPECT_EQ(slurp(d + "real/settings.ini"), "two");
    EXPECT_EQ(mode_of(d + "real/settings.ini"), 0600u);

    // A link to a file not there yet makes the file and stays a link.
    ASSERT_TRUE(file_replace_bytes((d + "dangling").c_str(), "new", 3, nullptr, 0));
    EXPECT_TRUE(is_link(d + "dangling"));
    EXPECT_EQ(slurp(d + "real/new.ini"), "new");

    EXPECT_FALSE(file_replace_bytes((d + "loop-a").c_str(), "x", 1, nullptr, 0));
    EXPECT_TRUE(is_link(d + "loop-a"));

    // A plain file keeps its mode too; no temporary file is left.
    spit(d + "plain", "old");
    ::chmod((d + "plain").c_str(), 0640);
    ASSERT_TRUE(file_replace_bytes((d + "plain").c_str(), "abc", 3, "def", 3));
    EXPECT_EQ(slurp(d + "plain"), "abcdef");
    EXPECT_EQ(mode_of(d + "plain"), 0640u);
    EXPECT_NE(::access((d + "plain.tmp").c_str(), F_OK), 0);
}

TEST(FileIo, AFullDiskKeepsTheOldFile)
{
    std::string d = hostile_folder("full");
    std::string big(64 * 1024, 'n');
    spit(d + "whole", "old contents");
    spit(d + "stream", "old stream");
    // The child's files may grow to 16 KB: writing more fails as on a full
    // disk, at a write, the flush or the close.
    int r = run_apart([&] {
        limit_file_size(16 * 1024);
        bool whole = file_replace_bytes((d + "whole").c_str(), big.data(), big.size(), nullptr, 0);
        file_out out;
        bool begun = file_begin(&out, (d + "stream").c_str(), true);
        for (int i = 0; begun && i < 4096; i++) std::fprintf(out.f, "line %d of the log\n", i);
        bool streamed = begun && file_commit(&out);
        return begun && !whole && !streamed;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(slurp(d + "whole"), "old contents");
    EXPECT_EQ(slurp(d + "stream"), "old stream");
    EXPECT_NE(::access((d + "whole.tmp").c_str(), F_OK), 0);
    EXPECT_NE(::access((d + "stream.tmp").c_str(), F_OK), 0);

    // Abandoned, a replacement leaves the old file and no temporary one.
    file_out out;
    ASSERT_TRUE(file_begin(&out, (d + "stream").c_str(), false));
    std::fputs("half", out.f);
    file_abandon(&out);
    EXPECT_EQ(slurp(d + "stream"), "old stream");
    EXPECT_NE(::access((d + "stream.tmp").c_str(), F_OK), 0);
}

} // namespace
