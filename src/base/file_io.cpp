/*
** Whole-file reads of regular files and replacement through a temporary
** file beside the target (the end of the path's symbolic links).
*/
#include "file_io.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* Opens without blocking (a FIFO with no writer, a device) and keeps the
** descriptor only when fstat says it is a regular file; blocking reads and
** writes are then put back. */
static int open_regular(const char *path, int flags, mode_t mode, struct stat *st)
{
    int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    int fl = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || fl == -1 ||
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

FILE *file_open_read(const char *path, uint64_t *size)
{
    if (size)
        *size = 0;
    struct stat st;
    int fd = path ? open_regular(path, O_RDONLY, 0, &st) : -1;
    if (fd < 0)
        return nullptr;
    FILE *f = ::fdopen(fd, "r");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (size)
        *size = (uint64_t)st.st_size;
    return f;
}

/* Follows symbolic links from path to the file they end at (which need not
** exist yet), so the rename replaces that file and keeps the links. False
** for a loop or a path that does not fit. */
static bool link_target(const char *path, char *out, size_t size)
{
    std::string p = path;
    for (int hop = 0;; hop++) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (hop == 40)
            return false;
        char link[4096];
        ssize_t n = ::readlink(p.c_str(), link, sizeof link);
        if (n <= 0 || (size_t)n >= sizeof link)
            return false;
        link[n] = 0;
        size_t slash = p.rfind('/');
        p = link[0] == '/' || slash == std::string::npos ? std::string(link) : p.substr(0, slash + 1) + link;
    }
    if (p.size() >= size)
        return false;
    std::memcpy(out, p.c_str(), p.size() + 1);
    return true;
}

bool file_begin(file_out *out, const char *path, bool text)
{
    out->f = nullptr;
    out->temp[0] = 0;
    if (!path || !*path || !link_target(path, out->target, sizeof out->target))
        return false;
    std::snprintf(out->temp, sizeof out->temp, "%s.tmp", out->target);
    struct stat old, st;
    bool keep_mode = ::stat(out->target, &old) == 0 && S_ISREG(old.st_mode);
    int fd = open_regular(out->temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666, &st);
    if (fd < 0)
        return false;
    /* Best effort: a file system without modes still gets the file. */
    if (keep_mode)
        (void)::fchmod(fd, old.st_mode & 0777);
    out->f = ::fdopen(fd, text ? "w" : "wb");
    if (!out->f) {
        ::close(fd);
        std::remove(out->temp);
        return false;
    }
    return true;
}

bool file_commit(file_out *out)
{
    if (!out->f)
        return false;
    FILE *f = out->f;
    out->f = nullptr;
    bool ok = !std::ferror(f);
    ok = std::fflush(f) == 0 && ok;
    ok = ok && ::fsync(fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(out->temp, out->target) == 0)
        return true;
    std::remove(out->temp);
    return false;
}

void file_abandon(file_out *out)
{
    if (!out->f)
        return;
    std::fclose(out->f);
    out->f = nullptr;
    std::remove(out->temp);
}

bool file_replace(const char *path, bool (*fill)(FILE *f, void *context), void *context, bool text)
{
    file_out out;
    if (!file_begin(&out, path, text))
        return false;
    if (!fill(out.f, context)) {
        file_abandon(&out);
        return false;
    }
    return file_commit(&out);
}

bool file_create_new(const char *path, bool (*fill)(FILE *f, void *context), void *context)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    FILE *f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(path);
        return false;
    }
    bool ok = fill(f, context) && !std::ferror(f);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        ::unlink(path);
    return ok;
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
    uint64_t n = 0;
    FILE *f = file_open_read(path, &n);
    if (!f)
        return nullptr;
    *size = (size_t)n;
    uint8_t *buf = nullptr;
    if (n >= min && n <= max && n <= SIZE_MAX - 1) {
        buf = (uint8_t *)std::malloc(n ? (size_t)n : 1);
        if (buf && std::fread(buf, 1, (size_t)n, f) != (size_t)n) {
            std::free(buf);
            buf = nullptr;
        }
    }
    std::fclose(f);
    return buf;
}
