// mp4remux IN OUT [layout]: IN's samples as a camera file (layout 0 moov first, 1 moov last,
// the default, 2 moov only). mp4remux --dump FILE: the records the library read from FILE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mp4lib/testfile/mp4_test_file.h"
#include "tools/mp4remux/remux.h"

namespace {

constexpr const char* kUsage =
    "usage: mp4remux IN OUT [0|1|2]   IN's samples as a camera file (layout 0 moov first, 1 moov last, 2 moov only)\n"
    "       mp4remux --dump FILE      the records the MP4 library reads from FILE\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
        Mp4HostFile in;
        if (!in.Open(argv[2], "r")) {
            std::fprintf(stderr, "mp4remux: cannot open %s\n", argv[2]);
            return 1;
        }
        return Mp4Dump(&in, stdout) == 0 ? 0 : 1;
    }
    if (argc != 3 && argc != 4) return usage();
    UInt32 layout = 1;
    if (argc == 4) {
        if (std::strlen(argv[3]) != 1 || argv[3][0] < '0' || argv[3][0] > '2') return usage();
        layout = static_cast<UInt32>(argv[3][0] - '0');
    }
    Mp4HostFile in, out;
    if (!in.Open(argv[1], "r")) {
        std::fprintf(stderr, "mp4remux: cannot open %s\n", argv[1]);
        return 1;
    }
    // The camera file is made beside OUT and takes its name only when it is whole, so a
    // refused input leaves OUT as it was (absent, or the file that was there).
    std::string partial = std::string(argv[2]) + ".mp4remux-partial";
    if (!out.Open(partial.c_str(), "w")) {
        std::fprintf(stderr, "mp4remux: cannot create %s\n", partial.c_str());
        return 1;
    }
    std::string error;
    UInt32 r = Mp4Remux(&in, &out, layout, 0, &error);
    bool closed = out.Close();
    if (r != 0 || !closed || std::rename(partial.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "mp4remux: %s\n", r != 0 ? error.c_str() : closed ? "cannot name the output" : "write failed");
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
