// Whole-file reads and replacement: only regular files are read (a FIFO
// or a folder is refused at once), replacing follows symbolic links and
// keeps the mode but replaces only a regular file or nothing, a stale
// temporary file is never written through, a write that fails part-way
// keeps the old file, and a new file's name only ever holds a whole file.
#include "file_io.h"

#include <gtest/gtest.h>

#include "hostile_fs.h"

#include <cerrno>
#include <cstring>
#include <map>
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

// What is there, for each node kind and a link (or a chain) to it: the
// replacement is refused with its line, and nothing in the folder changes.
TEST(FileIo, OnlyARegularFileOrNothingIsReplaced)
{
    for (const char *kind : {"fifo", "device", "socket", "folder"}) {
        std::string d = hostile_folder("nodes");
        if (!make_node(d + "node", kind)) {
            std::printf("no %s node here: left out\n", kind);
            continue;
        }
        ASSERT_EQ(::symlink("node", (d + "link").c_str()), 0);
        ASSERT_EQ(::symlink((d + "link").c_str(), (d + "chain").c_str()), 0);
        spit(d + "other.ini", "other");
        const auto before = folder_record(d);
        for (const char *name : {"node", "link", "chain"}) {
            std::string path = d + name;
            for (int way = 0; way < 2; way++) {
                testing::internal::CaptureStderr();
                // In a child, so a write that opened the node could not hang the test.
                int r = run_apart([&] {
                    if (way == 0) return !file_replace_bytes(path.c_str(), "new", 3, nullptr, 0);
                    file_out out;
                    return !file_begin(&out, path.c_str(), true);
                });
                std::string err = testing::internal::GetCapturedStderr();
                EXPECT_EQ(r, 0) << kind << " at " << name << (r == 2 ? ": blocked" : ": written");
                EXPECT_EQ(err, "could not save " + path + ": not a regular file\n") << kind << " at " << name;
                EXPECT_EQ(folder_record(d), before) << kind << " at " << name;
            }
        }
    }
}

// A name left at NAME.tmp by a killed run, whatever it is, is never
// written through: a hard link's other name and a link's target keep their
// bytes, and only the stale name goes. A folder there fails the write.
TEST(FileIo, AStaleTemporaryNameIsNeverWrittenThrough)
{
    std::string d = hostile_folder("stale");
    struct {
        const char *what;
        int (*make)(const std::string &dir);
    } stale[] = {
        {"hard link", [](const std::string &dir) { return ::link((dir + "other").c_str(), (dir + "save.srm.tmp").c_str()); }},
        {"symbolic link", [](const std::string &dir) { return ::symlink("other", (dir + "save.srm.tmp").c_str()); }},
        {"dangling link", [](const std::string &dir) { return ::symlink("gone/x", (dir + "save.srm.tmp").c_str()); }},
        {"FIFO", [](const std::string &dir) { return ::mkfifo((dir + "save.srm.tmp").c_str(), 0644); }},
        {"folder", [](const std::string &dir) { return ::mkdir((dir + "save.srm.tmp").c_str(), 0755); }},
    };
    for (const auto &c : stale) {
        std::string rm = "rm -rf '" + d + "'*";
        ASSERT_EQ(std::system(rm.c_str()), 0);
        spit(d + "other", "keep me");
        spit(d + "save.srm", "old");
        ASSERT_EQ(c.make(d), 0) << c.what;
        bool folder = std::strcmp(c.what, "folder") == 0;
        int r = run_apart([&] { return file_replace_bytes((d + "save.srm").c_str(), "new", 3, nullptr, 0); });
        EXPECT_EQ(r, folder ? 1 : 0) << c.what << (r == 2 ? ": blocked" : "");
        EXPECT_EQ(slurp(d + "save.srm"), folder ? "old" : "new") << c.what;
        EXPECT_EQ(slurp(d + "other"), "keep me") << c.what;
        auto after = folder_record(d);
        after.erase("save.srm");
        after.erase("other");
        // Nothing but the folder is left beside them.
        if (folder)
            EXPECT_EQ(after, (std::map<std::string, std::string>{{"save.srm.tmp", "folder"}}));
        else
            EXPECT_TRUE(after.empty()) << c.what << ": " << after.begin()->first;
    }
}

bool write_big(FILE *f, void *context)
{
    const std::string *big = static_cast<const std::string *>(context);
    return std::fwrite(big->data(), 1, big->size(), f) == big->size();
}

// A new file killed in the middle of its write leaves its name free, and
// the next run writes it whole; a taken name (a file, a dangling link)
// stays as it is.
TEST(FileIo, ANewFileTakesItsNameOnlyWhole)
{
    std::string d = hostile_folder("new");
    std::string big(64 * 1024, 'p'), path = d + "0123456789abcdef.png";
    spit(d + "neighbour.png", "neighbour");
    for (rlim_t at : {(rlim_t)0, (rlim_t)16 * 1024}) {
        int r = run_apart([&] {
            kill_at_file_size(at);
            return file_create_new(path.c_str(), write_big, &big);
        });
        EXPECT_EQ(r, 3) << "not killed at " << at;
        EXPECT_NE(::access(path.c_str(), F_OK), 0) << "killed at " << at << " bytes, the name holds a part";
    }
    ASSERT_TRUE(file_create_new(path.c_str(), write_big, &big));
    EXPECT_EQ(slurp(path), big);
    EXPECT_EQ(folder_record(d).size(), 2u) << "a temporary file is left";
    std::string other = "other";
    EXPECT_FALSE(file_create_new(path.c_str(), write_big, &other));
    EXPECT_EQ(slurp(path), big);
    ASSERT_EQ(::symlink("nowhere/x.png", (d + "dangling.png").c_str()), 0);
    EXPECT_FALSE(file_create_new((d + "dangling.png").c_str(), write_big, &other));
    EXPECT_TRUE(is_link(d + "dangling.png"));
    EXPECT_EQ(slurp(d + "neighbour.png"), "neighbour");
    EXPECT_EQ(folder_record(d).size(), 3u);
}

} // namespace
