/*
 * Gives the host tools one way to print their usage, refuse an operation and read an input; each
 * function that prints or reads returns the exit status its caller can pass on. Refusals all end
 * in refuse, which formats the line.
 */
#include "tools/cli/tool_cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tool {

bool help_asked(int argc, char** argv) {
    return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

int help(UsagePrinter usage) {
    usage(stdout);
    return kDone;
}

int usage_error(UsagePrinter usage, const char* name, const std::string& why) {
    if (name != nullptr && !why.empty()) std::fprintf(stderr, "%s: %s\n", name, why.c_str());
    usage(stderr);
    return kUsage;
}

int refuse(const char* name, const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "%s: %s: %s\n", name, file.c_str(), reason.c_str());
    return kRefused;
}

int refuse_errno(const char* name, const std::string& file, int error) {
    return refuse(name, file, std::strerror(error));
}

int need_input(const char* name, const std::string& path) {
    // O_NONBLOCK keeps this probe from hanging on a pipe that has no writer yet; nothing is read
    // here.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse_errno(name, path, errno);
    ::close(fd);
    return kDone;
}

int read_file(const char* name, const std::string& path, std::string* text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refuse_errno(name, path, errno);
    // A failed open leaves *text as it was; a read error later leaves the part read so far.
    text->clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so the read's error is kept first.
            int error = errno;
            ::close(fd);
            return refuse_errno(name, path, error);
        }
        if (n == 0) break;
        text->append(buffer, size_t(n));
    }
    ::close(fd);
    return kDone;
}

}  // namespace tool
