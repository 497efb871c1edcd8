// blogdump: prints the records of binary log files ($CAMERA_ROOT/dev/blog_*), one a line:
// "<microseconds since start> <length>: <bytes in hex>"; the scene engine's text lines
// (blog_tavrin) as "<microseconds> "<text>"", and the start of each run as a line of its own.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/port/port.h"
#include "platform/posix/blog.h"

namespace {

// Exit statuses: every file printed whole, a file could not be read or holds no log, usage.
constexpr int kPrinted = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: blogdump [--hex] FILE...\n"
                 "       blogdump --help\n"
                 "Prints the records of the camera's binary logs ($CAMERA_ROOT/dev/blog_<module>), one a line:\n"
                 "  <microseconds since the run's start> <length>: <bytes in hex>\n"
                 "The scene engine's log (blog_tavrin) holds text: its lines print as\n"
                 "  <microseconds> \"<text>\"\n"
                 "A log grows across runs; each run starts with the line\n"
                 "  ---- run of process <pid>, started <host time> UTC ----\n"
                 "  --hex  every record in hex, the text lines too\n"
                 "Exit status: 0 every file printed, 1 a file could not be read or is not a whole binary log\n"
                 "(what could be read is printed), 2 a usage error.\n");
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A text for a quoted line: printable ASCII as it is, the rest as C escapes.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c > 0x7e) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void print_hex(const posix::BlogRecord& r) {
    std::printf("%" PRIu64 " %zu:", r.microseconds, r.bytes.size());
    for (uint8_t b : r.bytes) std::printf(" %02x", b);
    std::printf("\n");
}

void print_run(const posix::BlogRecord& r) {
    std::printf("---- %s ----\n", std::string(r.bytes.begin(), r.bytes.end()).c_str());
}

// The scene engine's records: {0 for a line's first piece, 1 for a continuation; up to 27
// bytes of text, NUL-padded}. A line is printed with the time of its first piece; a record
// of another shape is printed in hex.
void print_text_log(const std::vector<posix::BlogRecord>& records) {
    std::string line;
    uint64_t line_time = 0;
    bool open = false;
    auto flush = [&] {
        if (!open) return;
        while (!line.empty() && line.back() == '\n') line.pop_back();
        std::printf("%" PRIu64 " %s\n", line_time, quoted(line).c_str());
        line.clear();
        open = false;
    };
    for (const posix::BlogRecord& r : records) {
        bool text = !r.run_mark && r.bytes.size() == BLOG_RECORD_SIZE && (r.bytes[0] == 0 || r.bytes[0] == 1);
        if (!text || r.bytes[0] == 0 || !open) flush();
        if (r.run_mark) {
            print_run(r);
            continue;
        }
        if (!text) {
            print_hex(r);
            continue;
        }
        const char* piece = reinterpret_cast<const char*>(r.bytes.data() + 1);
        if (!open) line_time = r.microseconds;
        open = true;
        line.append(piece, strnlen(piece, BLOG_TEXT_PER_RECORD));
    }
    flush();
}

}  // namespace

int main(int argc, char** argv) {
    bool hex = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return kPrinted;
        }
        if (std::strcmp(argv[i], "--hex") == 0) {
            hex = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "blogdump: unknown option %s\n", argv[i]);
            usage(stderr);
            return kUsage;
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        usage(stderr);
        return kUsage;
    }
    int status = kPrinted;
    for (const std::string& file : files) {
        posix::BlogFileRead read = posix::blog_read_whole(file);
        if (!read.opened) {
            std::fprintf(stderr, "blogdump: %s: %s\n", file.c_str(), std::strerror(read.error));
            status = kRefused;
            continue;
        }
        if (files.size() > 1) std::printf("%s:\n", file.c_str());
        if (!hex && base_name(file) == "blog_tavrin") {
            print_text_log(read.records);
        } else {
            for (const posix::BlogRecord& r : read.records) r.run_mark ? print_run(r) : print_hex(r);
        }
        if (read.read < read.size) {
            std::fflush(stdout);
            if (read.read == 0)
                std::fprintf(stderr, "blogdump: %s: not a binary log (its first %" PRIu64 " bytes hold no record)\n",
                             file.c_str(), read.size);
            else
                std::fprintf(stderr, "blogdump: %s: the last %" PRIu64 " of %" PRIu64 " bytes hold no whole record\n",
                             file.c_str(), read.size - read.read, read.size);
            status = kRefused;
        }
    }
    return status;
}
