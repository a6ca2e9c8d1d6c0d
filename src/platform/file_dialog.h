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

enum file_dialog_result {
    FILE_DIALOG_NONE,       /* cancelled, or a path that does not fit or is no file */
    FILE_DIALOG_CHOSEN,
    FILE_DIALOG_UNAVAILABLE /* no dialog program could be started */
};

/* Shows the dialog titled `title` with the filters and writes the chosen
** path (UTF-8, without the trailing newline) into out. Out is unchanged
** unless the result is FILE_DIALOG_CHOSEN. */
file_dialog_result file_dialog_open(const char *title, const file_filter *filters, int filter_count, char *out,
                                    size_t size);

/* The dialog programs tried in order; tests point it elsewhere. */
extern const char *file_dialog_programs[2];

#endif
