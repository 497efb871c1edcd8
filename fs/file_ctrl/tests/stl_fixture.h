// Test fixtures for the Exif parser: a small TIFF writer (IFDs with their out-of-line
// data), JPEG assembly from segments, and helpers around cjpeg and exiftool.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace stlfix {

using Bytes = std::vector<uint8_t>;

struct Tag {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    Bytes raw;                     // BYTE, ASCII, UNDEFINED
    std::vector<uint32_t> values;  // SHORT and LONG values, rationals as pairs
    int link = -1;                 // the value is the offset of IFD `link`
    bool fixed = false;            // the value field is `fixed_value` as given
    uint32_t fixed_value = 0;
};

struct Ifd {
    std::vector<Tag> tags;
    Bytes prefix;    // bytes before the entry count (a maker-note header)
    int next = -1;   // IFD whose offset goes into the next-IFD field
};

Tag short_tag(uint16_t tag, std::vector<uint32_t> values);
Tag long_tag(uint16_t tag, std::vector<uint32_t> values);
Tag rational_tag(uint16_t tag, std::vector<uint32_t> pairs, bool is_signed = false);
Tag ascii_tag(uint16_t tag, const std::string& text);  // counted with its NUL
Tag undefined_tag(uint16_t tag, const Bytes& bytes);
Tag link_tag(uint16_t tag, int ifd, uint16_t type = 4, uint32_t count = 1);
Tag fixed_tag(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);

// A TIFF structure with IFD 0 first; the offsets of all IFDs come back in `offsets`.
Bytes build_tiff(bool little_endian, const std::vector<Ifd>& ifds, std::vector<uint32_t>* offsets = nullptr);

// A segment: marker, big-endian length (payload + 2), payload.
Bytes segment(uint16_t marker, const Bytes& payload);
Bytes exif_app1(const Bytes& tiff);
// DQT, SOF0 of the given size, DHT and SOS: the minimum a baseline header needs.
Bytes baseline_tail(uint16_t width, uint16_t height);
Bytes soi();
Bytes cat(std::initializer_list<Bytes> parts);

std::string temp_dir();                 // made once per process, removed at exit
bool have_tool(const char* name);
int run(const std::string& command);    // the shell's status
Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);
// A gradient PPM compressed by cjpeg; empty when cjpeg fails.
Bytes make_jpeg(const std::string& name, int width, int height, int quality = 90);
// exiftool -j -n of a file, as text.
std::string exiftool_json(const std::string& path, const std::string& options = "");
// A top-level value of a one-object exiftool JSON text: a string without quotes, or a
// number's text; empty when absent.
std::string json_value(const std::string& json, const std::string& key);

// A two-image MPO-style file: two JPEGs, the first with an MPF APP2 after its APP0 naming
// both images with the given attributes (0x20020002/0x00020002 stereo views; 0x20030000/
// 0x40010001 a primary and its large thumbnail, the screennail).
struct Mpo {
    Bytes file;
    uint32_t mp_header = 0;   // position of the MP header in the file
    uint32_t second = 0;      // position of the second image
};
Bytes mpf_payload(bool le, const std::vector<std::array<uint32_t, 5>>& entries);
Mpo build_mpo(const Bytes& first, const Bytes& second, uint32_t first_attr, uint32_t second_attr);

}  // namespace stlfix
