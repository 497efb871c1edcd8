/*
 * Replaces stdout with an unbuffered stream whose writes go to the real descriptor and then into
 * one growing string. The kernel lock guards that string, and each append wakes the waiters, which
 * search it again by byte offset.
 */
#include "platform/sys/console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/sys/sys.h"

namespace sys {

namespace {

// Never deleted, so a thread that still prints during exit finds it alive.
std::string& text() {
    static auto* s = new std::string();
    return *s;
}
WaitQueue& watchers() {
    static auto* q = new WaitQueue();
    return *q;
}
bool g_installed = false;

ssize_t console_write(void*, const char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(STDOUT_FILENO, buffer + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    KernelLock lock = kernel_lock();
    text().append(buffer, size);
    watchers().wake_all(lock);
    return static_cast<ssize_t>(size);
}

}  // namespace

void console_install() {
    KernelLock lock = kernel_lock();
    if (g_installed) return;
    g_installed = true;
    lock.unlock();
    std::fflush(stdout);
    cookie_io_functions_t io{};
    io.write = console_write;
    FILE* stream = fopencookie(nullptr, "w", io);
    if (stream == nullptr) return;
    setvbuf(stream, nullptr, _IONBF, 0);
    stdout = stream;
}

std::string console_text() {
    KernelLock lock = kernel_lock();
    return text();
}

std::string console_text_from(size_t from, size_t at_most, size_t* end) {
    KernelLock lock = kernel_lock();
    const std::string& all = text();
    *end = all.size();
    // A `from` past the end gives an empty result. With 100 bytes kept, `from` 20 and `at_most`
    // 30, the start moves up to 70.
    size_t start = from < all.size() ? from : all.size();
    if (all.size() - start > at_most) start = all.size() - at_most;
    return all.substr(start);
}

int64_t console_wait(const std::string& needle, int64_t from, int64_t deadline_ns) {
    KernelLock lock = kernel_lock();
    for (;;) {
        size_t start = from < 0 ? 0 : static_cast<size_t>(from);
        if (start <= text().size()) {
            size_t pos = text().find(needle, start);
            // The end offset serves as the next `from`: a two-byte needle found at 5 returns 7, so
            // the same match is not found twice.
            if (pos != std::string::npos) return static_cast<int64_t>(pos + needle.size());
        }
        // The search comes before the wait, so text already written matches even when the deadline
        // has passed.
        if (!watchers().wait(lock, deadline_ns)) return -1;
    }
}

}  // namespace sys
