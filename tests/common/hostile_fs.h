// Hostile files for the tests of the readers and writers: FIFOs, device
// nodes, sockets and folders where a file is wanted, a work that must
// finish instead of blocking, a disk that fills up, a run killed in the
// middle of a write, and a record of a folder to compare before and after.
#ifndef SV_TEST_HOSTILE_FS_H
#define SV_TEST_HOSTILE_FS_H

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* Removes path and everything below it, never following a link. */
inline void hostile_remove(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR *dir = ::opendir(path.c_str())) {
            while (struct dirent *e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                    hostile_remove(path + "/" + e->d_name);
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

/* A fresh, empty folder of its own under the test temp folder, ending in
** '/'. A folder of an earlier process with the same pid is removed first;
** one that cannot be made fails the test with the reason. */
inline std::string hostile_folder(const char *name)
{
    std::string d = std::string(::testing::TempDir()) + "sv_" + name + "_" + std::to_string(getpid());
    hostile_remove(d);
    if (::mkdir(d.c_str(), 0755) != 0)
        ADD_FAILURE() << "cannot make " << d << ": " << std::strerror(errno);
    return d + "/";
}

/* Runs work in a child process: 0 when it returned true within the time,
** 1 when it returned false, 2 when it was still running (blocked) and was
** killed, 3 when it died otherwise. The parent's state is untouched. */
inline int run_apart(const std::function<bool()> &work, double seconds = 10.0)
{
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    if (pid < 0) return 3;
    for (int waited = 0; waited < (int)(seconds * 100); waited++) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : 3;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 2;
}

/* In a child: every file write past `bytes` fails as on a full disk. */
inline void limit_file_size(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &r);
}

/* In a child: the write that would take a file past `bytes` kills the
** process (SIGXFSZ), as a kill in the middle of a write would. */
inline void kill_at_file_size(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit r = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &r);
}

/* Makes a node that is no regular file at path: "fifo", "folder",
** "socket", or "device" (a character device node of the zero device's
** numbers, made in the test's own folder; needs root). False when it
** cannot be made here. */
inline bool make_node(const std::string &path, const std::string &kind)
{
    if (kind == "fifo") return ::mkfifo(path.c_str(), 0644) == 0;
    if (kind == "folder") return ::mkdir(path.c_str(), 0755) == 0;
    if (kind == "device") return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    if (kind == "socket") {
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        if (path.size() >= sizeof a.sun_path) return false;
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool ok = s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        if (s >= 0) ::close(s);
        return ok;
    }
    return false;
}

/* Every entry under dir (recursively) with what it is: a regular file's
** bytes, a link's target, a node's kind and device numbers. */
inline std::map<std::string, std::string> folder_record(const std::string &dir, const std::string &prefix = "")
{
    std::map<std::string, std::string> out;
    DIR *d = ::opendir(dir.c_str());
    if (!d) return out;
    while (const dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name, key = prefix + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            std::string bytes = "file ";
            if (FILE *f = std::fopen(path.c_str(), "rb")) {
                char buf[4096];
                size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
                std::fclose(f);
            }
            out[key] = bytes;
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            ssize_t n = ::readlink(path.c_str(), target, sizeof target);
            out[key] = "link " + std::string(target, n > 0 ? (size_t)n : 0);
        } else if (S_ISDIR(st.st_mode)) {
            out[key] = "folder";
            for (const auto &kv : folder_record(path, key + "/")) out.insert(kv);
        } else {
            out[key] = (S_ISFIFO(st.st_mode) ? "fifo " : S_ISSOCK(st.st_mode) ? "socket " : "node ") +
                       std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_rdev);
        }
    }
    ::closedir(d);
    return out;
}

#endif
