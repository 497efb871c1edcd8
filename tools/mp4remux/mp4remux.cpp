// mp4remux IN OUT [layout]: IN's samples as a camera file (layout 0 moov first, 1 moov last,
// the default, 2 moov only). mp4remux --dump FILE: the records the library read from FILE;
// --samples, --at and --trim: the library's sample queries and its trimming; --frag: a
// fragmented copy.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mp4lib/testfile/mp4_test_file.h"
#include "tools/cli/tool_cli.h"
#include "tools/mp4remux/remux.h"

namespace {

constexpr const char* kUsage =
    "usage: mp4remux IN OUT [0|1|2]   IN's samples as a camera file (layout 0 moov first, 1 moov last, 2 moov only)\n"
    "       mp4remux --dump FILE      the records the MP4 library reads from FILE\n"
    "       mp4remux --samples FILE   every sample: track number size offset dts pts sync\n"
    "       mp4remux --at FILE TRACK TIME   the sample of TRACK (from 1) at TIME (media time scale)\n"
    "       mp4remux --trim IN OUT TRACK FIRST COUNT   IN with TRACK kept to samples FIRST.. (from 1)\n"
    "       mp4remux --frag IN OUT    IN's samples as a fragmented camera file with a random access index\n"
    "       mp4remux --help\n"
    "Exit status: 0 done, 1 refused (the file and the reason on standard error; OUT is left as it was),\n"
    "2 a usage error.\n";

void usage_text(FILE* out) { std::fputs(kUsage, out); }

int usage() { return tool::usage_error(usage_text); }

// A decimal number of at most 32 bits, or false.
bool parse_number(const char* text, UInt32* value) {
    // strtoull leaves errno alone on success, so it is cleared first and a non-zero value
    // afterwards means overflow. `end` shows the other failures: it equals `text` when there are
    // no digits, and stops short of the terminator for input such as "12x".
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(text, &end, 10);
    // strtoull takes a leading minus and negates the value, so a '-' in first place is refused by
    // hand. 4294967295 passes and 4294967296 does not; *value is written only on success.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || n > 0xFFFFFFFFull) return false;
    *value = static_cast<UInt32>(n);
    return true;
}

// Returns 0 with `in` open, or an exit status once the refusal has been reported, so callers can
// return a non-zero result as it is.
int open_input(Mp4HostFile* in, const char* path) {
    if (tool::need_input("mp4remux", path) != tool::kDone) return tool::kRefused;
    if (in->Open(path, "r")) return 0;
    return tool::refuse("mp4remux", path, "cannot be opened");
}

int refused(const char* path, UInt32 result) { return tool::refuse("mp4remux", path, qmf_ResultName(result)); }

// Writes OUT beside itself and names it only when it is whole.
template <class Make>
int make_output(const char* path, Make&& make) {
    // The suffix is added to OUT's own path, so both names are in one directory and the rename
    // never has to cross file systems.
    std::string partial = std::string(path) + ".mp4remux-partial";
    Mp4HostFile out;
    if (!out.Open(partial.c_str(), "w")) return tool::refuse("mp4remux", partial, "cannot be created");
    std::string error;
    UInt32 r = make(&out, &error);
    // Closed even when make failed, and before the name is touched. Buffered data may first fail
    // to reach the disk here, so the result counts as much as make's own.
    bool closed = out.Close();
    // Evaluated left to right: the rename is tried only after make and Close have both succeeded.
    // The message below follows the same order and names the first step that failed.
    if (r != 0 || !closed || std::rename(partial.c_str(), path) != 0) {
        std::remove(partial.c_str());
        return tool::refuse("mp4remux", path, r != 0 ? error : closed ? "cannot be named" : "cannot be written");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage_text);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        Mp4HostFile in;
        if (int r = open_input(&in, argv[2]); r != 0) return r;
        // Mp4Dump prints the read result as the first line of its output, so only the exit status
        // is left to set.
        return Mp4Dump(&in, stdout) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--samples") == 0) {
        Mp4HostFile in;
        if (int r = open_input(&in, argv[2]); r != 0) return r;
        UInt32 r = Mp4PrintSamples(&in, stdout);
        return r == 0 ? 0 : refused(argv[2], r);
    }
    if (argc == 5 && std::strcmp(argv[1], "--at") == 0) {
        UInt32 track = 0, time = 0;
        // Numbers are checked before the file is opened, so a malformed one is a usage error even
        // when FILE does not exist.
        if (!parse_number(argv[3], &track) || !parse_number(argv[4], &time)) return usage();
        Mp4HostFile in;
        if (int r = open_input(&in, argv[2]); r != 0) return r;
        UInt32 r = Mp4PrintSampleAt(&in, track, time, stdout);
        return r == 0 ? 0 : refused(argv[2], r);
    }
    if (argc == 7 && std::strcmp(argv[1], "--trim") == 0) {
        UInt32 track = 0, first = 0, count = 0;
        if (!parse_number(argv[4], &track) || !parse_number(argv[5], &first) || !parse_number(argv[6], &count))
            return usage();
        Mp4HostFile in;
        if (int r = open_input(&in, argv[2]); r != 0) return r;
        // Capturing by reference is fine here: make_output calls the lambda before it returns,
        // while `in` and the numbers are still alive.
        return make_output(argv[3], [&](Mp4FileIf* out, std::string* error) {
            return Mp4Trim(&in, out, track, first, count, error);
        });
    }
    if (argc == 4 && std::strcmp(argv[1], "--frag") == 0) {
        Mp4HostFile in;
        if (int r = open_input(&in, argv[2]); r != 0) return r;
        return make_output(argv[3], [&](Mp4FileIf* out, std::string* error) { return Mp4RemuxFragmented(&in, out, error); });
    }
    if (argc != 3 && argc != 4) return usage();
    UInt32 layout = 1;
    if (argc == 4) {
        // Exactly one character from '0' to '2': "2" gives layout 2, while "02", "3" and an empty
        // argument are usage errors.
        if (std::strlen(argv[3]) != 1 || argv[3][0] < '0' || argv[3][0] > '2') return usage();
        layout = static_cast<UInt32>(argv[3][0] - '0');
    }
    Mp4HostFile in;
    if (int r = open_input(&in, argv[1]); r != 0) return r;
    // A refused input leaves OUT as it was (absent, or the file that was there).
    return make_output(argv[2], [&](Mp4FileIf* out, std::string* error) { return Mp4Remux(&in, out, layout, 0, error); });
}
