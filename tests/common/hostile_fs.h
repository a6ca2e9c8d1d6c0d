// Hostile files for the tests of the readers and writers: FIFOs and
// folders where a file is wanted, a work that must finish instead of
// blocking, and a disk that fills up.
#ifndef SV_TEST_HOSTILE_FS_H
#define SV_TEST_HOSTILE_FS_H

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

/* A fresh folder of its own under the test temp folder, ending in '/'. */
inline std::string hostile_folder(const char *name)
{
    std::string d = std::string(::testing::TempDir()) + "sv_" + name + "_" + std::to_string(getpid()) + "/";
    std::string rm = "rm -rf '" + d + "'";
    if (std::system(rm.c_str()) != 0) return d;
    ::mkdir(d.c_str(), 0755);
    return d;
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

#endif
