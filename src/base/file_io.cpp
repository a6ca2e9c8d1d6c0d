/*
** Whole-file reads and replacement through a temporary file.
*/
#include "file_io.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

bool file_replace(const char *path, bool (*fill)(FILE *f, void *context), void *context, bool text)
{
    std::string tmp = std::string(path) + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), text ? "w" : "wb");
    if (!f)
        return false;
    bool ok = fill(f, context) && !std::ferror(f);
    ok = std::fflush(f) == 0 && ok;
    ok = ok && ::fsync(fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(tmp.c_str(), path) == 0)
        return true;
    std::remove(tmp.c_str());
    return false;
}

namespace {
struct two_parts {
    const void *a;
    size_t a_size;
    const void *b;
    size_t b_size;
};

bool write_parts(FILE *f, void *context)
{
    const two_parts *p = static_cast<const two_parts *>(context);
    return (p->a_size == 0 || std::fwrite(p->a, 1, p->a_size, f) == p->a_size) &&
           (p->b_size == 0 || std::fwrite(p->b, 1, p->b_size, f) == p->b_size);
}
} // namespace

bool file_replace_bytes(const char *path, const void *a, size_t a_size, const void *b, size_t b_size)
{
    two_parts p = {a, a_size, b, b_size};
    return file_replace(path, write_parts, &p, false);
}

uint8_t *file_read_all(const char *path, uint64_t min, uint64_t max, size_t *size)
{
    *size = 0;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    uint8_t *buf = nullptr;
    long n = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        n = std::ftell(f);
    if (n >= 0)
        *size = (size_t)n;
    if (n >= 0 && (uint64_t)n >= min && (uint64_t)n <= max && std::fseek(f, 0, SEEK_SET) == 0) {
        buf = (uint8_t *)std::malloc(n ? (size_t)n : 1);
        if (buf && std::fread(buf, 1, (size_t)n, f) != (size_t)n) {
            std::free(buf);
            buf = nullptr;
        }
    }
    std::fclose(f);
    return buf;
}
