// ldecpack: packs a file for the hardware decompressor ("/dev/ldec"): raw deflate data, as
// zlib writes it with window bits -15, with no header or checksum.
//   ldecpack IN OUT        packs IN into OUT
//   ldecpack -d IN OUT     unpacks OUT from IN (a check of what the engine will produce)
// Exits with status 1 on a failure (the file and the reason on standard error), 2 for bad
// usage (tools/cli).
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/cli/tool_cli.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: ldecpack IN OUT\n"
                 "       ldecpack -d IN OUT\n"
                 "       ldecpack --help\n"
                 "Packs IN into OUT as raw deflate data for the hardware decompressor (\"/dev/ldec\"); -d unpacks\n"
                 "such data (what the engine will produce).\n"
                 "Exit status: 0 written, 1 refused (the file and the reason on standard error), 2 a usage error.\n");
}

bool write_file(const char* path, const std::vector<unsigned char>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

bool pack(const std::vector<unsigned char>& in, std::vector<unsigned char>* out) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out->resize(deflateBound(&z, in.size()) + 16);
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    int rc = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

bool unpack(const std::vector<unsigned char>& in, std::vector<unsigned char>* out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<unsigned char*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    unsigned char buffer[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), buffer, buffer + (sizeof buffer - z.avail_out));
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage);
    bool unpacking = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if ((argc != 3 && !unpacking) || (argc == 3 && argv[1][0] == '-' && argv[1][1] != '\0')) return tool::usage_error(usage);
    const char* in_path = argv[argc - 2];
    const char* out_path = argv[argc - 1];
    std::string text;
    if (tool::read_file("ldecpack", in_path, &text) != tool::kDone) return tool::kRefused;
    std::vector<unsigned char> in(text.begin(), text.end());
    std::vector<unsigned char> out;
    if (!(unpacking ? unpack(in, &out) : pack(in, &out)))
        return tool::refuse("ldecpack", in_path, unpacking ? "not raw deflate data" : "too large");
    if (!write_file(out_path, out)) return tool::refuse_errno("ldecpack", out_path, errno);
    return tool::kDone;
}
