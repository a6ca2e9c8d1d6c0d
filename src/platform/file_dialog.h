/*
** File dialog: asks the desktop for one file to open through the system's
** dialog programs (zenity, else kdialog), started with an argument vector
** and no shell, and reads the chosen path from their output.
*/
#ifndef SV_FILE_DIALOG_H
#define SV_FILE_DIALOG_H

#include <cstddef>

/* One name filter: its label and patterns separated by ';' ("*.md;*.bin"). */
struct file_filter {
    const char *label;
    const char *patterns;
};

/* Shows the dialog titled `title` with the filters and writes the chosen
** path (UTF-8, without the trailing newline) into out. False, with out
** unchanged, on cancel, when no dialog program runs, or when the path does
** not fit or is not an existing file. */
bool file_dialog_open(const char *title, const file_filter *filters, int filter_count, char *out, size_t size);

/* The dialog programs tried in order; tests point it elsewhere. */
extern const char *file_dialog_programs[2];

#endif
