// The file dialog through stand-in dialog programs (small shell scripts
// the test writes): the chosen path, cancel, a missing first program, the
// arguments passed as they are, paths that are no file, and no program at
// all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "file_dialog.h"

namespace {

std::string folder()
{
    static std::string dir;
    if (dir.empty()) {
        char name[] = "/tmp/sv-dialog-XXXXXX";
        dir = std::string(mkdtemp(name)) + "/";
    }
    return dir;
}

// A program that writes its arguments, one a line, to args.txt, prints
// `out` and exits with `code`.
std::string program(const std::string& name, const std::string& out, int code)
{
    std::string path = folder() + name;
    std::ofstream f(path);
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << folder() << "args.txt\n"
      << "printf '%s\\n' '" << out << "'\nexit " << code << "\n";
    f.close();
    chmod(path.c_str(), 0755);
    return path;
}

std::string slurp(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const file_filter filters[] = {{"ROM (*.md;*.bin)", "*.md;*.bin"}, {"All files", "*.*"}};

}  // namespace

TEST(FileDialog, ChosenCancelledMissingAndNotAFile)
{
    std::string rom = folder() + "back\\slash $(x) rom.bin";
    std::ofstream(rom) << "x";
    std::string zenity = program("zenity", rom, 0);
    std::string missing = folder() + "no-such-program";
    std::string kdialog = program("kdialog", rom, 0);
    const char* title = "Choose; $(rm -rf /) `x` 'q'";

    char out[1024] = "unchanged";
    file_dialog_programs[0] = zenity.c_str();
    file_dialog_programs[1] = kdialog.c_str();
    ASSERT_EQ(file_dialog_open(title, filters, 2, out, sizeof out), FILE_DIALOG_CHOSEN);
    EXPECT_EQ(std::string(out), rom);  // the backslash stays
    EXPECT_EQ(slurp(folder() + "args.txt"),
              std::string("--file-selection\n--title=") + title +
                  "\n--file-filter=ROM (*.md;*.bin) | *.md *.bin\n--file-filter=All files | *.*\n");

    // Not installed: the next program answers.
    file_dialog_programs[0] = missing.c_str();
    std::snprintf(out, sizeof out, "unchanged");
    ASSERT_EQ(file_dialog_open(title, filters, 2, out, sizeof out), FILE_DIALOG_CHOSEN);
    EXPECT_EQ(std::string(out), rom);
    EXPECT_EQ(slurp(folder() + "args.txt"),
              std::string("--title\n") + title + "\n--getopenfilename\n.\n*.md *.bin|ROM (*.md;*.bin)\n*.*|All files\n");

    // Cancelled, nothing there, a path that is no file, a path too long.
    struct {
        std::string first, second;
        size_t size;
        file_dialog_result want;
    } cases[] = {
        {program("zenity-cancel", rom, 1), kdialog, sizeof out, FILE_DIALOG_NONE},
        {missing, missing + "2", sizeof out, FILE_DIALOG_UNAVAILABLE},
        {program("zenity-dir", folder(), 0), kdialog, sizeof out, FILE_DIALOG_NONE},
        {program("zenity-gone", folder() + "gone.bin", 0), kdialog, sizeof out, FILE_DIALOG_NONE},
        {zenity, kdialog, 8, FILE_DIALOG_NONE},
    };
    for (auto& c : cases) {
        file_dialog_programs[0] = c.first.c_str();
        file_dialog_programs[1] = c.second.c_str();
        std::snprintf(out, sizeof out, "unchanged");
        EXPECT_EQ(file_dialog_open(title, filters, 2, out, c.size), c.want) << c.first;
        EXPECT_STREQ(out, "unchanged") << c.first;
    }
    file_dialog_programs[0] = "zenity";
    file_dialog_programs[1] = "kdialog";
}
