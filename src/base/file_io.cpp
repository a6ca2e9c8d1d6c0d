/*
** Whole-file reads of regular files and replacement through a temporary
** file beside the target (the end of the path's symbolic links). Only a
** regular file or nothing is ever replaced, and a temporary file is always
** created new, so neither a link nor a stale file can be written through.
*/
#include "file_io.h"

#include <cerrno>
#include <cstdio>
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

/* The line for a path (or the end of its links) that is there and is no
** regular file: a FIFO, a device, a socket or a folder is never replaced. */
static void not_regular(const char *path)
{
    std::fprintf(stderr, "could not save %s: not a regular file\n", path);
}

/* Creates a new temporary file beside target: "NAME.tmp", or a fresh name
** when that one is taken and cannot be cleared. A NAME.tmp left by a killed
** run loses only its name (never opened, whatever it is or links to); a
** folder there is nothing a run leaves, and the write fails. The
** descriptor, or -1 with temp cleared. */
static int new_temp(const char *target, char *temp, size_t size, mode_t mode, struct stat *st)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    bool cleared = false;
    for (int attempt = 0; attempt < 100;) {
        int n = attempt == 0 ? std::snprintf(temp, size, "%s.tmp", target)
                             : std::snprintf(temp, size, "%s.%ld-%d.tmp", target, (long)::getpid(), attempt);
        if (n < 0 || (size_t)n >= size)
            break;
        int fd = ::open(temp, flags, mode);
        if (fd >= 0) {
            if (::fstat(fd, st) == 0)
                return fd;
            ::close(fd);
            ::unlink(temp);
            break;
        }
        struct stat stale;
        if (errno != EEXIST || (::lstat(temp, &stale) == 0 && S_ISDIR(stale.st_mode)))
            break;
        if (attempt == 0 && !cleared && ::unlink(temp) == 0) {
            cleared = true;
            continue;
        }
        attempt++;
    }
    temp[0] = 0;
    return -1;
}

/* True while out->temp still names the file file_begin created. */
static bool temp_is_ours(const file_out *out)
{
    struct stat st;
    return ::lstat(out->temp, &st) == 0 && S_ISREG(st.st_mode) && (uint64_t)st.st_dev == out->temp_dev &&
           (uint64_t)st.st_ino == out->temp_ino;
}

static void drop_temp(file_out *out)
{
    if (out->temp[0] && temp_is_ours(out))
        ::unlink(out->temp);
    out->temp[0] = 0;
}

bool file_begin(file_out *out, const char *path, bool text)
{
    out->f = nullptr;
    out->temp[0] = 0;
    out->temp_dev = out->temp_ino = 0;
    if (!path || !*path || !link_target(path, out->target, sizeof out->target))
        return false;
    struct stat old, st;
    bool exists = ::lstat(out->target, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        not_regular(path);
        return false;
    }
    int fd = new_temp(out->target, out->temp, sizeof out->temp, 0666, &st);
    if (fd < 0)
        return false;
    out->temp_dev = (uint64_t)st.st_dev;
    out->temp_ino = (uint64_t)st.st_ino;
    /* Best effort: a file system without modes still gets the file. */
    if (exists)
        (void)::fchmod(fd, old.st_mode & 0777);
    out->f = ::fdopen(fd, text ? "w" : "wb");
    if (!out->f) {
        ::close(fd);
        drop_temp(out);
        return false;
    }
    return true;
}

/* Checks, flushes and closes out->f; with `sync`, the data reaches the
** disk before the close. */
static bool finish_stream(file_out *out, bool sync)
{
    FILE *f = out->f;
    out->f = nullptr;
    bool ok = !std::ferror(f);
    ok = std::fflush(f) == 0 && ok;
    ok = ok && (!sync || ::fsync(fileno(f)) == 0);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool file_commit(file_out *out)
{
    if (!out->f)
        return false;
    /* The target is checked again: what became a FIFO or a folder since
    ** file_begin is not replaced either. */
    struct stat old;
    bool ok = finish_stream(out, true);
    if (ok && ::lstat(out->target, &old) == 0 && !S_ISREG(old.st_mode)) {
        not_regular(out->target);
        ok = false;
    }
    if (ok && temp_is_ours(out) && std::rename(out->temp, out->target) == 0) {
        out->temp[0] = 0;
        return true;
    }
    drop_temp(out);
    return false;
}

void file_abandon(file_out *out)
{
    if (!out->f)
        return;
    std::fclose(out->f);
    out->f = nullptr;
    drop_temp(out);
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

/* Moves temp to path only when path is not there: the kernel's no-replace
** rename, or on a file system without it a hard link and an unlink. */
static bool move_if_absent(const char *temp, const char *path)
{
    if (::renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(temp, path) != 0)
        return false;
    ::unlink(temp);
    return true;
}

bool file_create_new(const char *path, bool (*fill)(FILE *f, void *context), void *context)
{
    if (!path || !*path)
        return false;
    file_out out;
    out.f = nullptr;
    struct stat st;
    if (::lstat(path, &st) == 0 || std::strlen(path) >= sizeof out.target)
        return false;
    std::memcpy(out.target, path, std::strlen(path) + 1);
    int fd = new_temp(out.target, out.temp, sizeof out.temp, 0644, &st);
    if (fd < 0)
        return false;
    out.temp_dev = (uint64_t)st.st_dev;
    out.temp_ino = (uint64_t)st.st_ino;
    out.f = ::fdopen(fd, "wb");
    if (!out.f) {
        ::close(fd);
        drop_temp(&out);
        return false;
    }
    bool ok = fill(out.f, context);
    ok = finish_stream(&out, false) && ok;
    if (ok && temp_is_ours(&out) && move_if_absent(out.temp, path))
        return true;
    drop_temp(&out);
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
