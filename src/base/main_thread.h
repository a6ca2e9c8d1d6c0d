/*
** The program's main thread, noted while the program starts (static
** initialisation runs on it), for the checks of code only it may run.
*/
#ifndef SV_MAIN_THREAD_H
#define SV_MAIN_THREAD_H

/* True on the thread that started the program. */
bool main_thread_current(void);

#endif
