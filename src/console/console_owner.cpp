/*
** The console's owner: free, lent (not yet taken) or taken by one thread.
*/
#include "console_owner.h"

#include <atomic>
#include <thread>

namespace {

enum { FREE, LENT, TAKEN };
std::atomic<int> state{FREE};
std::atomic<std::thread::id> holder;

} // namespace

void console_lend(void)
{
    state.store(LENT, std::memory_order_release);
}

void console_take(void)
{
    holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    state.store(TAKEN, std::memory_order_release);
}

void console_reclaim(void)
{
    state.store(FREE, std::memory_order_release);
}

bool console_mine(void)
{
    int s = state.load(std::memory_order_acquire);
    return s == FREE || (s == TAKEN && holder.load(std::memory_order_relaxed) == std::this_thread::get_id());
}
