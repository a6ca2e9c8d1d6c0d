/*
** File dialog through zenity or kdialog: fork, exec with a fixed argument
** vector (the title and filters are single arguments, never parsed by a
** shell), read the path from the child's stdout and wait for it.
*/
#include "file_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

const char *file_dialog_programs[2] = {"zenity", "kdialog"};

/* Runs argv with stdout into a pipe; the output in *text, the exit status
** returned (-1 when it could not start). */
static int run_capture(const std::vector<std::string> &args, std::string *text)
{
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[512];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (text->size() < 8192) text->append(buf, (size_t)n);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

/* "*.md;*.bin" as space-separated patterns. */
static std::string spaced(const char *patterns)
{
    std::string s = patterns;
    for (char &c : s)
        if (c == ';') c = ' ';
    return s;
}

static std::vector<std::string> zenity_args(const char *program, const char *title, const file_filter *f, int n)
{
    std::vector<std::string> a = {program, "--file-selection", std::string("--title=") + title};
    for (int i = 0; i < n; i++) a.push_back(std::string("--file-filter=") + f[i].label + " | " + spaced(f[i].patterns));
    return a;
}

static std::vector<std::string> kdialog_args(const char *program, const char *title, const file_filter *f, int n)
{
    std::string filter;
    for (int i = 0; i < n; i++) {
        if (i) filter += "\n";
        filter += spaced(f[i].patterns) + "|" + f[i].label;
    }
    return {program, "--title", title, "--getopenfilename", ".", filter};
}

file_dialog_result file_dialog_open(const char *title, const file_filter *filters, int filter_count, char *out,
                                    size_t size)
{
    for (int k = 0; k < 2; k++) {
        const char *program = file_dialog_programs[k];
        if (!program || !*program) continue;
        std::string text;
        std::vector<std::string> args = k == 0 ? zenity_args(program, title, filters, filter_count)
                                               : kdialog_args(program, title, filters, filter_count);
        int status = run_capture(args, &text);
        if (status == 127 || status < 0) continue; /* not installed: try the next */
        if (status != 0) return FILE_DIALOG_NONE; /* cancelled */
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        struct stat st;
        if (text.empty() || text.size() >= size || stat(text.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return FILE_DIALOG_NONE;
        std::memcpy(out, text.c_str(), text.size() + 1);
        return FILE_DIALOG_CHOSEN;
    }
    return FILE_DIALOG_UNAVAILABLE;
}
