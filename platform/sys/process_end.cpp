/*
 * Keeps a fixed table of hooks that at_end fills without a lock and end_process runs from the
 * newest slot down, before it leaves through _Exit.
 */
#include "platform/sys/process_end.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sys {

namespace {
constexpr int kEndHooks = 8;
std::atomic<void (*)()> g_end_hooks[kEndHooks];
std::atomic<int> g_end_hook_count{0};
std::atomic_flag g_ending = ATOMIC_FLAG_INIT;
}  // namespace

void at_end(void (*fn)()) {
    int slot = g_end_hook_count.fetch_add(1);
    if (slot < kEndHooks) {
        g_end_hooks[slot].store(fn);
    } else {
        std::fprintf(stderr, "sys: more than %d end hooks; one is not run\n", kEndHooks);
    }
}

void end_process(int status) {
    if (g_ending.test_and_set()) {
        for (;;) ::pause();  // the first caller ends the process
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The count keeps rising when the table is full, so it is capped: ten registrations run slots
    // 7 to 0.
    int count = std::min(g_end_hook_count.load(), kEndHooks);
    // A slot is counted before its hook is stored; one still null is skipped.
    for (int i = count - 1; i >= 0; --i)
        if (void (*fn)() = g_end_hooks[i].load()) fn();
    std::_Exit(status);
}

}  // namespace sys
