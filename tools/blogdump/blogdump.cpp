// blogdump: prints the records of binary log files ($CAMERA_ROOT/dev/blog_*), one a line:
// "<microseconds since start> <length>: <bytes in hex>".
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "platform/posix/blog.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: blogdump FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::filesystem::exists(argv[i])) {
            std::fprintf(stderr, "blogdump: %s: no such file\n", argv[i]);
            status = 1;
            continue;
        }
        if (argc > 2) std::printf("%s:\n", argv[i]);
        for (const posix::BlogRecord& r : posix::blog_read_file(argv[i])) {
            std::printf("%" PRIu64 " %zu:", r.microseconds, r.bytes.size());
            for (uint8_t b : r.bytes) std::printf(" %02x", b);
            std::printf("\n");
        }
    }
    return status;
}
