/*
** User files beside the program: their paths and their replacement with
** the report.
*/
#include "user_file.h"

#include "file_io.h"

bool user_file_path(char *out, size_t size, const char *folder, const char *name)
{
    int n = std::snprintf(out, size, "%s%s", folder ? folder : "", name);
    // snprintf returns the length of the whole text without its terminator, so n equal to size is
    // already a cut: 8 characters do not fit in 8 bytes.
    if (n >= 0 && (size_t)n < size) return true;
    // Leaves an empty string instead of the cut path; with size 0 there is no byte to write.
    if (size > 0) out[0] = 0;
    return false;
}

static bool reported(const char *path, bool ok)
{
    if (!ok) std::fprintf(stderr, "could not write %s\n", path ? path : "");
    return ok;
}

bool user_file_write(const char *path, bool (*fill)(FILE *f, void *context), void *context, bool text)
{
    return reported(path, file_replace(path, fill, context, text));
}

bool user_file_write_bytes(const char *path, const void *a, size_t a_size, const void *b, size_t b_size)
{
    return reported(path, file_replace_bytes(path, a, a_size, b, b_size));
}
