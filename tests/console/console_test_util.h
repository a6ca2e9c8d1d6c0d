/*
** Helpers for the console tests: a scratch folder per test, whole-file
** reads and writes, and Python runs that make archives with its zipfile.
*/
#ifndef SV_CONSOLE_TEST_UTIL_H
#define SV_CONSOLE_TEST_UTIL_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

namespace sv_test {

/* A fresh folder under the system's temporary folder, removed at the end. */
struct scratch_dir {
    std::filesystem::path path;
    scratch_dir()
    {
        const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
        /* Per process: other runs of the same test may be going on. */
        std::string name = std::string("sv_console_") + std::to_string(getpid()) + "_" + t->test_suite_name() + "_" +
                           t->name();
        for (char &c : name)
            if (c == '/') c = '_';
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~scratch_dir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string &name) const { return (path / name).string(); }
};

inline void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

inline std::vector<uint8_t> read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

/* A reproducible image of n bytes that does not compress well. */
inline std::vector<uint8_t> noise(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (auto &b : v) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = (uint8_t)(x >> 24);
    }
    return v;
}

/* Runs a Python body with `rom` (bytes of rom_path), `out` (the path to
** write), `zipfile` and `zlib` at hand. True when it exits with 0. */
inline bool run_python(const scratch_dir &dir, const std::string &body, const std::string &rom_path,
                       const std::string &out)
{
    std::string script = dir / "make.py";
    std::ofstream f(script);
    f << "import struct, sys, zipfile, zlib\n"
         "rom = open(sys.argv[1], 'rb').read()\n"
         "out = sys.argv[2]\n"
         "def central(b):\n"
         "    # offset of the central directory, from the end record\n"
         "    e = b.rfind(b'PK\\x05\\x06')\n"
         "    return struct.unpack('<I', b[e + 16:e + 20])[0]\n"
         "def set_flag(path, bit):\n"
         "    # marks the first entry, local and central header alike\n"
         "    b = bytearray(open(path, 'rb').read())\n"
         "    b[6] |= bit\n"
         "    b[central(b) + 8] |= bit\n"
         "    open(path, 'wb').write(b)\n"
      << body << "\n";
    f.close();
    std::string cmd = std::string("'") + SV_PYTHON + "' '" + script + "' '" + rom_path + "' '" + out + "'";
    return std::system(cmd.c_str()) == 0;
}

} // namespace sv_test

#endif
