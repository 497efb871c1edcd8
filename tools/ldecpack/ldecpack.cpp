// ldecpack: packs a file for the hardware decompressor ("/dev/ldec"): raw deflate data, as
// zlib writes it with window bits -15, with no header or checksum.
//   ldecpack IN OUT        packs IN into OUT
//   ldecpack -d IN OUT     unpacks OUT from IN (a check of what the engine will produce)
// Exits with status 1 on a failure (with a message), 2 for bad usage.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool read_file(const char* path, std::vector<unsigned char>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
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
    bool unpacking = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !unpacking) {
        std::fprintf(stderr, "usage: ldecpack [-d] IN OUT\n");
        return 2;
    }
    const char* in_path = argv[argc - 2];
    const char* out_path = argv[argc - 1];
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    if (!read_file(in_path, &in)) {
        std::fprintf(stderr, "ldecpack: cannot read %s\n", in_path);
        return 1;
    }
    if (!(unpacking ? unpack(in, &out) : pack(in, &out))) {
        std::fprintf(stderr, "ldecpack: %s is %s\n", in_path, unpacking ? "not raw deflate data" : "too large");
        return 1;
    }
    if (!write_file(out_path, out)) {
        std::fprintf(stderr, "ldecpack: cannot write %s\n", out_path);
        return 1;
    }
    return 0;
}
