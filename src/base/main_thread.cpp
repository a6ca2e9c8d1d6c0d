/*
** The main thread's id, taken during static initialisation.
*/
#include "main_thread.h"

#include <thread>

static const std::thread::id main_id = std::this_thread::get_id();

bool main_thread_current(void)
{
    return std::this_thread::get_id() == main_id;
}
