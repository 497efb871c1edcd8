/*
 * Builds TIFF, JPEG and multi-picture bytes in memory, and runs the command-line tools that make
 * or read such files. The tag makers describe entries, build_tiff() first places and then writes
 * them, and exif_app1() or mpf_payload() wraps the result for a JPEG segment. The TIFF side takes
 * its byte order as a parameter, while the fields of JPEG segments are written high byte first.
 * Tools exchange data through files in one directory per process, which temp_dir() makes at first
 * use and an exit handler removes.
 */
#include "fs/file_ctrl/tests/stl_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace stlfix {

namespace {

// Bytes for one entry of Tag::values, not for one counted item: the rationals, 5 and 10, give 4
// because numerator and denominator are separate entries.
uint32_t elem_size(uint16_t type) {
    switch (type) {
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 5:
    case 10: return 4;
    default: return 1;
    }
}

// Writes into a buffer that the caller has already sized; nothing here grows it or checks `at`.
struct Writer {
    bool le;
    Bytes out;
    void put16(size_t at, uint32_t v) {
        if (le) {
            out[at] = uint8_t(v);
            out[at + 1] = uint8_t(v >> 8);
        } else {
            out[at] = uint8_t(v >> 8);
            out[at + 1] = uint8_t(v);
        }
    }
    void put32(size_t at, uint32_t v) {
        // 0x12345678 becomes 78 56 34 12 when le is set, and 12 34 56 78 otherwise.
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(le ? v >> (8 * i) : v >> (8 * (3 - i)));
    }
};

Bytes encode(const Tag& t, bool le) {
    // Raw bytes win over values, and the one-byte types have no other source: values set on them
    // are ignored.
    if (!t.raw.empty() || elem_size(t.type) == 1) return t.raw;
    Writer w{le, Bytes(t.values.size() * elem_size(t.type), 0)};
    for (size_t i = 0; i < t.values.size(); ++i) {
        if (elem_size(t.type) == 2) w.put16(i * 2, t.values[i]);
        else w.put32(i * 4, t.values[i]);
    }
    return w.out;
}

// Rounds up to an even length, 5 to 6 while 6 stays, as TIFF wants values to begin on a word
// boundary.
size_t padded(size_t n) { return (n + 1) & ~size_t(1); }

std::string s_dir;
void remove_dir() {
    if (!s_dir.empty()) {
        // The overload with an error code does not throw, which matters in a handler that runs at
        // exit.
        std::error_code ignored;
        std::filesystem::remove_all(s_dir, ignored);
    }
}

}  // namespace

Tag short_tag(uint16_t tag, std::vector<uint32_t> values) {
    Tag t;
    t.tag = tag;
    t.type = 3;
    t.count = static_cast<uint32_t>(values.size());
    t.values = std::move(values);
    return t;
}

Tag long_tag(uint16_t tag, std::vector<uint32_t> values) {
    Tag t = short_tag(tag, std::move(values));
    t.type = 4;
    return t;
}

Tag rational_tag(uint16_t tag, std::vector<uint32_t> pairs, bool is_signed) {
    Tag t;
    t.tag = tag;
    t.type = is_signed ? 10 : 5;
    // The list is flat, numerator then denominator: {1, 50, 3, 2} is a count of 2 and 16 bytes of
    // data.
    t.count = static_cast<uint32_t>(pairs.size() / 2);
    t.values = std::move(pairs);
    return t;
}

Tag ascii_tag(uint16_t tag, const std::string& text) {
    Tag t;
    t.tag = tag;
    t.type = 2;
    t.raw.assign(text.begin(), text.end());
    t.raw.push_back(0);
    // The count includes the closing zero, so "abc" counts 4.
    t.count = static_cast<uint32_t>(t.raw.size());
    return t;
}

Tag undefined_tag(uint16_t tag, const Bytes& bytes) {
    Tag t;
    t.tag = tag;
    t.type = 7;
    t.raw = bytes;
    t.count = static_cast<uint32_t>(bytes.size());
    return t;
}

// `ifd` is an index into the list given to build_tiff(), which puts the offset in its place. It
// may name a later IFD, since all offsets are known before the first byte is written.
Tag link_tag(uint16_t tag, int ifd, uint16_t type, uint32_t count) {
    Tag t;
    t.tag = tag;
    t.type = type;
    t.count = count;
    t.link = ifd;
    return t;
}

// The value field gets `value` as it stands and no data is stored, so type and count need not
// match anything in the file.
Tag fixed_tag(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    Tag t;
    t.tag = tag;
    t.type = type;
    t.count = count;
    t.fixed = true;
    t.fixed_value = value;
    return t;
}

Bytes build_tiff(bool le, const std::vector<Ifd>& ifds, std::vector<uint32_t>* offsets_out) {
    // First pass: where each IFD and its data go.
    std::vector<uint32_t> offsets;
    size_t pos = 8;
    for (const Ifd& ifd : ifds) {
        // The offset is that of the prefix, so a link to this IFD leads to the prefix, with the
        // entry count right behind it.
        offsets.push_back(static_cast<uint32_t>(pos));
        // Entry count, 12 bytes per entry and the link to the next IFD: two tags without a prefix
        // take 2 + 24 + 4 = 30 bytes, so an IFD at 8 has its data from 38.
        pos += ifd.prefix.size() + 2 + 12 * ifd.tags.size() + 4;
        for (const Tag& t : ifd.tags) {
            size_t n = encode(t, le).size();
            // Must pick the same tags as the last branch of the writing pass, or the later offsets
            // no longer fit the data.
            if (n > 4 && t.link < 0 && !t.fixed) pos += padded(n);
        }
    }
    Writer w{le, Bytes(pos, 0)};
    w.out[0] = w.out[1] = le ? 'I' : 'M';
    w.put16(2, 42);
    w.put32(4, offsets.empty() ? 0 : offsets[0]);
    for (size_t i = 0; i < ifds.size(); ++i) {
        const Ifd& ifd = ifds[i];
        size_t at = offsets[i];
        std::copy(ifd.prefix.begin(), ifd.prefix.end(), w.out.begin() + static_cast<long>(at));
        at += ifd.prefix.size();
        w.put16(at, static_cast<uint32_t>(ifd.tags.size()));
        size_t data = at + 2 + 12 * ifd.tags.size() + 4;
        for (size_t k = 0; k < ifd.tags.size(); ++k) {
            const Tag& t = ifd.tags[k];
            size_t e = at + 2 + 12 * k;
            w.put16(e, t.tag);
            w.put16(e + 2, t.type);
            w.put32(e + 4, t.count);
            Bytes bytes = encode(t, le);
            if (t.fixed) {
                w.put32(e + 8, t.fixed_value);
            } else if (t.link >= 0) {
                w.put32(e + 8, offsets[static_cast<size_t>(t.link)]);
            } else if (bytes.size() <= 4) {
                // Up to four bytes sit in the entry itself, from its first byte on: a single
                // big-endian short of 1 reads 00 01 00 00.
                std::copy(bytes.begin(), bytes.end(), w.out.begin() + static_cast<long>(e + 8));
            } else {
                w.put32(e + 8, static_cast<uint32_t>(data));
                std::copy(bytes.begin(), bytes.end(), w.out.begin() + static_cast<long>(data));
                data += padded(bytes.size());
            }
        }
        w.put32(at + 2 + 12 * ifd.tags.size(), ifd.next >= 0 ? offsets[static_cast<size_t>(ifd.next)] : 0);
    }
    if (offsets_out != nullptr) *offsets_out = offsets;
    return w.out;
}

Bytes segment(uint16_t marker, const Bytes& payload) {
    // The length counts its own two bytes but not the marker. It is written in 16 bits, so a
    // payload may have at most 65533 bytes.
    size_t length = payload.size() + 2;
    Bytes s = {uint8_t(marker >> 8), uint8_t(marker), uint8_t(length >> 8), uint8_t(length)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes exif_app1(const Bytes& tiff) {
    // The TIFF header follows these six bytes, and the offsets inside count from that header, not
    // from the segment.
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return segment(0xffe1, payload);
}

Bytes soi() { return {0xff, 0xd8}; }

Bytes baseline_tail(uint16_t width, uint16_t height) {
    // One byte for precision and table number, then 64 entries of 1.
    Bytes dqt(65, 1);
    dqt[0] = 0;
    Bytes sof = {8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), 1, 1, 0x11, 0};
    Bytes dht = {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes sos = {1, 1, 0, 0, 63, 0};
    return cat({segment(0xffdb, dqt), segment(0xffc0, sof), segment(0xffc4, dht), segment(0xffda, sos),
                Bytes{0x12, 0x34, 0xff, 0xd9}});
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string temp_dir() {
    if (s_dir.empty()) {
        // The process number keeps test programs that run side by side out of each other's files.
        s_dir = (std::filesystem::temp_directory_path() / ("camera-stl-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(s_dir);
        // std::quick_exit and std::exit each run their own list of handlers, so the removal is
        // registered with both.
        std::at_quick_exit(remove_dir);
        std::atexit(remove_dir);
    }
    return s_dir;
}

bool have_tool(const char* name) {
    return run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// Hands on what std::system returns, which on POSIX is a wait status and not the exit code: an
// exit with 1 shows as 256. Compare it with 0 only.
int run(const std::string& command) { return std::system(command.c_str()); }

// In one read of the file's size (a byte at a time through stream iterators was most of
// a case that made a few pictures).
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opened at its end, the stream's position is the file's size. A missing file gives -1 and,
    // like an empty one, returns no bytes.
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size <= 0) return {};
    Bytes bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes make_jpeg(const std::string& name, int width, int height, int quality) {
    std::string ppm = temp_dir() + "/" + name + ".ppm";
    std::string jpg = temp_dir() + "/" + name + ".jpg";
    std::string head = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
    // A width or height below zero counts as 0, so the size cannot wrap; only the header is left
    // then.
    Bytes pixels(head.size() + size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 3);
    std::copy(head.begin(), head.end(), pixels.begin());
    uint8_t* out = pixels.data() + head.size();
    // A fixed start value, so the same arguments give the same pixels in each run.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            *out++ = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
            *out++ = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
            *out++ = uint8_t(noise >> 24);
        }
    }
    write_file(ppm, pixels);
    if (run("cjpeg -quality " + std::to_string(quality) + " '" + ppm + "' > '" + jpg + "'") != 0) return {};
    return read_file(jpg);
}

std::string exiftool_json(const std::string& path, const std::string& options) {
    std::string out = temp_dir() + "/exiftool.json";
    if (run("exiftool -j -n " + options + " '" + path + "' > '" + out + "' 2>/dev/null") != 0) return {};
    Bytes b = read_file(out);
    return std::string(b.begin(), b.end());
}

std::string json_value(const std::string& json, const std::string& key) {
    // The first match wins. `"ImageWidth": 640,` gives 640, a quoted value comes without its
    // quotes, and an absent key gives an empty string.
    std::string needle = "\"" + key + "\": ";
    size_t p = json.find(needle);
    if (p == std::string::npos) return {};
    p += needle.size();
    if (json[p] == '"') {
        size_t end = json.find('"', p + 1);
        return json.substr(p + 1, end - p - 1);
    }
    size_t end = json.find_first_of(",\n}", p);
    return json.substr(p, end - p);
}

Bytes mpf_payload(bool le, const std::vector<std::array<uint32_t, 5>>& entries) {
    Bytes list;
    for (const auto& e : entries) {
        // An entry is three 32-bit fields and two 16-bit ones, 16 bytes in all, so two views make
        // a list of 32.
        for (int k = 0; k < 3; ++k) {
            uint32_t v = e[k];
            for (int b = 0; b < 4; ++b) list.push_back(uint8_t(le ? v >> (8 * b) : v >> (8 * (3 - b))));
        }
        for (int k = 3; k < 5; ++k) {
            uint32_t v = e[k];
            if (le) list.insert(list.end(), {uint8_t(v), uint8_t(v >> 8)});
            else list.insert(list.end(), {uint8_t(v >> 8), uint8_t(v)});
        }
    }
    Ifd index;
    index.tags = {undefined_tag(0xb000, {'0', '1', '0', '0'}), long_tag(0xb001, {uint32_t(entries.size())}),
                  undefined_tag(0xb002, list)};
    Bytes tiff = build_tiff(le, {index});
    Bytes payload = {'M', 'P', 'F', 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

// Views: JPEG bytes as cjpeg wrote them (SOI, APP0, ...). The MPF APP2 goes right after
// the first view's APP0 and APP1.
Mpo build_mpo(const Bytes& first, const Bytes& second, uint32_t first_attr, uint32_t second_attr) {
    Mpo m;
    // Insert after SOI and the JFIF APP0.
    size_t insert_at = 2;
    // The segment length counts from byte 4: an APP0 of length 16 ends at 20. Without an APP0 the
    // insertion point stays at 2, right after SOI.
    if (first[2] == 0xff && first[3] == 0xe0) insert_at = 4 + (size_t(first[4]) << 8 | first[5]);
    // The first pass finds where the second view starts, and the second pass writes that into the
    // entry. This works because the entries have a fixed width, so the APP2 is as long in both
    // passes.
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t second_rel = m.second - m.mp_header;
        Bytes app2 = segment(0xffe2, mpf_payload(false, {{first_attr, uint32_t(0), 0, 0, 0},
                                                         {second_attr, uint32_t(second.size()), second_rel, 0, 0}}));
        Bytes head(first.begin(), first.begin() + static_cast<long>(insert_at));
        Bytes rest(first.begin() + static_cast<long>(insert_at), first.end());
        m.file = cat({head, app2, rest});
        // Marker, length and the four bytes "MPF\0" come before the TIFF header, from which the
        // second view's offset counts: with the header at 28 and the view at 5000 the entry holds
        // 4972.
        m.mp_header = static_cast<uint32_t>(insert_at + 8);
        m.second = static_cast<uint32_t>(m.file.size());
        // Fix up the first view's size in the entry now that it is known.
        Bytes app2b = segment(0xffe2, mpf_payload(false, {{first_attr, uint32_t(m.file.size()), 0, 0, 0},
                                                          {second_attr, uint32_t(second.size()), second_rel, 0, 0}}));
        m.file = cat({head, app2b, rest, second});
    }
    return m;
}

}  // namespace stlfix
