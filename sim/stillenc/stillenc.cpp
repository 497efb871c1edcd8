#include "sim/stillenc/stillenc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <jpeglib.h>

#include "platform/bytes/byte_order.h"

namespace sim::stillenc {

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kSoi = 0xD8, kSos = 0xDA, kDqt = 0xDB, kDht = 0xC4, kSof0 = 0xC0, kApp1 = 0xE1;
constexpr int kLowestQuality = 1;  // a main picture kept within a size limit goes no coarser

// ---- pictures -----------------------------------------------------------------------------

// A test card: colour ramps with a few bars, moved by the seed so that shots differ. Red
// and blue depend on the column alone, green on the row alone, so the encoder is fed one
// row, worked out once, with the green of each line put in.
class TestCard {
public:
    TestCard(uint32_t width, uint32_t height, uint32_t seed, int32_t flat)
        : height_(height), flat_(flat >= 0), row_(static_cast<size_t>(width) * 3) {
        for (uint32_t x = 0; x < width && flat_; ++x) {
            row_[x * 3] = static_cast<uint8_t>(flat >> 16);
            row_[x * 3 + 1] = static_cast<uint8_t>(flat >> 8);
            row_[x * 3 + 2] = static_cast<uint8_t>(flat);
        }
        for (uint32_t x = 0; x < width && !flat_; ++x) {
            uint32_t bar = (x * 8 / width + seed) % 8;
            row_[x * 3] = static_cast<uint8_t>((x * 255 / width + seed * 37) & 0xFF);
            row_[x * 3 + 2] = static_cast<uint8_t>(bar * 32 + 16);
        }
    }
    uint8_t* line(uint32_t y) {
        if (flat_) return row_.data();
        auto green = static_cast<uint8_t>(y * 255 / height_);
        // A picture of thousands of rows has at most 256 greens: the row is written again
        // only when its green changes.
        if (written_ && green == green_) return row_.data();
        for (size_t i = 1; i < row_.size(); i += 3) row_[i] = green;
        green_ = green;
        written_ = true;
        return row_.data();
    }

private:
    uint32_t height_;
    bool flat_;
    bool written_ = false;
    uint8_t green_ = 0;
    std::vector<uint8_t> row_;
};

struct ErrorExit {
    jpeg_error_mgr manager;
    bool failed = false;
};

void on_jpeg_error(j_common_ptr cinfo) {
    // The encoder's parameters are ours and fixed; a failure here is a size out of range.
    auto* error = reinterpret_cast<ErrorExit*>(cinfo->err);
    error->failed = true;
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    std::fprintf(stderr, "companion: still encoder: %s\n", text);
    std::abort();
}

// libjpeg's destination for a stream written straight into the vector that is returned, from
// `start` on (room for what goes before it), the vector grown as libjpeg asks: no copy of the
// stream into a vector of its own afterwards, and only the pages it writes are touched.
struct VectorDestination {
    jpeg_destination_mgr manager;  // first: libjpeg's pointer to the destination is to it
    std::vector<uint8_t>* out;
    size_t start;
};

constexpr size_t kDestinationStep = size_t{1} << 16;

VectorDestination* vector_destination(j_compress_ptr cinfo) { return reinterpret_cast<VectorDestination*>(cinfo->dest); }

void vector_destination_init(j_compress_ptr cinfo) {
    VectorDestination* d = vector_destination(cinfo);
    d->out->resize(d->start + kDestinationStep);
    d->manager.next_output_byte = d->out->data() + d->start;
    d->manager.free_in_buffer = kDestinationStep;
}

// libjpeg calls it with the whole of what it was given full.
boolean vector_destination_grow(j_compress_ptr cinfo) {
    VectorDestination* d = vector_destination(cinfo);
    const size_t used = d->out->size();
    d->out->resize(used + kDestinationStep);
    d->manager.next_output_byte = d->out->data() + used;
    d->manager.free_in_buffer = kDestinationStep;
    return TRUE;
}

void vector_destination_term(j_compress_ptr cinfo) {
    VectorDestination* d = vector_destination(cinfo);
    d->out->resize(d->out->size() - d->manager.free_in_buffer);
}

// The tables libjpeg writes for the components' choices: one DQT segment for each
// quantisation table and one DHT segment for each Huffman table used.
size_t table_segments(const jpeg_compress_struct& cinfo) {
    bool quant[NUM_QUANT_TBLS] = {}, dc[NUM_HUFF_TBLS] = {}, ac[NUM_HUFF_TBLS] = {};
    size_t segments = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        for (bool* used : {&quant[component.quant_tbl_no], &dc[component.dc_tbl_no], &ac[component.ac_tbl_no]}) {
            segments += *used ? 0 : 1;
            *used = true;
        }
    }
    return segments;
}

// Rewrites the header of libjpeg's stream (one DQT and one DHT segment per table), which
// begins at `start` of `file`, into SOI, the given segments, one DQT holding every table,
// SOF0 and one DHT holding every table, followed by the stream's SOS .. EOI where they lie:
// when `start` left room for exactly that header, nothing of the scan moves.
void regroup(std::vector<uint8_t>& file, size_t start, const std::vector<uint8_t>& after_soi) {
    std::vector<uint8_t> dqt, dht, sof;
    size_t i = start + 2, scan = file.size();
    bool found_scan = false;
    while (i + 4 <= file.size() && file[i] == kMarker) {
        uint8_t marker = file[i + 1];
        size_t length = (static_cast<size_t>(file[i + 2]) << 8) | file[i + 3];
        if (i + 2 + length > file.size()) break;
        const uint8_t* body = &file[i + 4];
        size_t body_size = length - 2;
        if (marker == kDqt) {
            dqt.insert(dqt.end(), body, body + body_size);
        } else if (marker == kDht) {
            dht.insert(dht.end(), body, body + body_size);
        } else if (marker == kSof0) {
            sof.assign(&file[i], &file[i] + 2 + length);
        } else if (marker == kSos) {
            scan = i;
            found_scan = true;
            break;
        }
        i += 2 + length;
    }
    std::vector<uint8_t> head = {kMarker, kSoi};
    head.reserve(2 + after_soi.size() + 4 + dqt.size() + sof.size() + 4 + dht.size());
    head.insert(head.end(), after_soi.begin(), after_soi.end());
    head.push_back(kMarker);
    head.push_back(kDqt);
    ByteOrder_AppendBE16(head, static_cast<uint32_t>(dqt.size() + 2));
    head.insert(head.end(), dqt.begin(), dqt.end());
    head.insert(head.end(), sof.begin(), sof.end());
    head.push_back(kMarker);
    head.push_back(kDht);
    ByteOrder_AppendBE16(head, static_cast<uint32_t>(dht.size() + 2));
    head.insert(head.end(), dht.begin(), dht.end());
    if (!found_scan) {
        file.swap(head);
        return;
    }
    if (scan > head.size()) {
        file.erase(file.begin(), file.begin() + static_cast<long>(scan - head.size()));
    } else if (scan < head.size()) {
        file.insert(file.begin(), head.size() - scan, 0);
    }
    std::memcpy(file.data(), head.data(), head.size());
}

// One libjpeg compression of three-component rows into memory. `grouped` leaves out the
// JFIF header and the optimised tables (the baseline tables as libjpeg scales them), unless
// `optimised` asks for them (a second pass over the picture: some tenths smaller), and
// writes the stream as `regroup` lays it out, `after_soi` behind its SOI.
std::vector<uint8_t> libjpeg_compress(uint32_t width, uint32_t height, J_COLOR_SPACE space, int quality, bool grouped,
                                      const std::function<JSAMPROW(uint32_t)>& row_of, bool optimised = false,
                                      const std::vector<uint8_t>& after_soi = {}) {
    jpeg_compress_struct cinfo{};
    ErrorExit error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = on_jpeg_error;
    jpeg_create_compress(&cinfo);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);  // baseline tables
    if (grouped) {
        cinfo.write_JFIF_header = FALSE;
        cinfo.optimize_coding = optimised ? TRUE : FALSE;
    }
    // Room before the stream for what regrouping adds (the segments after SOI, the two
    // segments' headers) less what it takes away (a header of each table's segment).
    size_t start = 0;
    if (grouped) {
        const size_t added = after_soi.size() + 8, removed = 4 * table_segments(cinfo);
        start = added > removed ? added - removed : 0;
    }
    // Reserved for half a byte a pixel, more than a photograph takes at the camera's qualities;
    // only what libjpeg writes of it is touched. A larger stream moves once as it grows.
    std::vector<uint8_t> file;
    file.reserve(start + std::max(kDestinationStep, size_t{width} * height / 2));
    VectorDestination destination{{}, &file, start};
    destination.manager.init_destination = vector_destination_init;
    destination.manager.empty_output_buffer = vector_destination_grow;
    destination.manager.term_destination = vector_destination_term;
    cinfo.dest = &destination.manager;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = row_of(cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (grouped) regroup(file, start, after_soi);
    return file;
}

std::vector<uint8_t> libjpeg_encode(uint32_t width, uint32_t height, uint32_t seed, int quality, int32_t flat,
                                    const std::vector<uint8_t>& after_soi) {
    TestCard card(width, height, seed, flat);
    return libjpeg_compress(
        width, height, JCS_RGB, quality, true, [&card](uint32_t y) { return card.line(y); }, false, after_soi);
}

// ---- TIFF structures (little-endian, offsets from the TIFF header) ------------------------

enum : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSRational = 10 };

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> value;  // the value's bytes; more than 4 go behind the IFD
    // For a value that depends on where it lies (an IFD of its own inside the value).
    std::function<std::vector<uint8_t>(uint32_t offset)> place;
};

void set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int s = 0; s < 4; ++s) v[at + s] = static_cast<uint8_t>(x >> (8 * s));
}

Entry ascii(uint16_t tag, const std::string& text) {
    std::string kept = text.substr(0, 31);
    std::vector<uint8_t> v(kept.begin(), kept.end());
    v.push_back(0);
    return {tag, kAscii, static_cast<uint32_t>(v.size()), v, nullptr};
}
Entry short1(uint16_t tag, uint16_t x) {
    std::vector<uint8_t> v;
    ByteOrder_AppendLE16(v, x);
    return {tag, kShort, 1, v, nullptr};
}
Entry long1(uint16_t tag, uint32_t x) {
    std::vector<uint8_t> v;
    ByteOrder_AppendLE32(v, x);
    return {tag, kLong, 1, v, nullptr};
}
Entry rational(uint16_t tag, uint32_t num, uint32_t den, uint16_t type = kRational) {
    std::vector<uint8_t> v;
    ByteOrder_AppendLE32(v, num);
    ByteOrder_AppendLE32(v, den);
    return {tag, type, 1, v, nullptr};
}
Entry undefined(uint16_t tag, const std::vector<uint8_t>& bytes) {
    return {tag, kUndefined, static_cast<uint32_t>(bytes.size()), bytes, nullptr};
}

struct Written {
    std::vector<size_t> value_at;  // where each entry's value field lies (in entry order)
    size_t next_at = 0;            // the next-IFD pointer
};

// Appends an IFD (entries in ascending tag order, as given) and its out-of-line values.
Written write_ifd(std::vector<uint8_t>& t, std::vector<Entry>& entries) {
    Written w;
    if (entries.size() > kIfdEntryLimit) std::abort();
    size_t start = t.size();
    size_t data = start + 2 + 12 * entries.size() + 4;
    ByteOrder_AppendLE16(t, static_cast<uint32_t>(entries.size()));
    t.resize(data);
    size_t at = start + 2;
    for (Entry& e : entries) {
        if (e.place) e.value = e.place(static_cast<uint32_t>(t.size()));
        set32(t, at, 0);
        t[at] = static_cast<uint8_t>(e.tag);
        t[at + 1] = static_cast<uint8_t>(e.tag >> 8);
        t[at + 2] = static_cast<uint8_t>(e.type);
        t[at + 3] = static_cast<uint8_t>(e.type >> 8);
        set32(t, at + 4, e.count);
        w.value_at.push_back(at + 8);
        if (e.value.size() <= 4) {
            for (size_t k = 0; k < e.value.size(); ++k) t[at + 8 + k] = e.value[k];
        } else {
            set32(t, at + 8, static_cast<uint32_t>(t.size()));
            t.insert(t.end(), e.value.begin(), e.value.end());
            if (t.size() % 2 != 0) t.push_back(0);
        }
        at += 12;
    }
    w.next_at = start + 2 + 12 * entries.size();
    set32(t, w.next_at, 0);
    return w;
}

std::string exif_date(const StillDate& d) {
    char text[24];
    std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", d.year % 10000u, d.month % 100u, d.day % 100u,
                  d.hour % 100u, d.minute % 100u, d.second % 100u);
    return text;
}

std::vector<uint8_t> maker_note(uint32_t offset, const std::vector<uint8_t>& screennail) {
    static const char kHeader[] = "QIRU DSC ";  // followed by three NUL bytes
    std::vector<uint8_t> note(kHeader, kHeader + 9);
    note.insert(note.end(), 3, 0);
    // One IFD after the header: tag 0x2001 holds 32 bytes of picture information, then the
    // screennail. Its offsets count from the TIFF header, as the main IFDs' do.
    uint32_t data_offset = offset + 12 + 2 + 12 + 4;
    ByteOrder_AppendLE16(note, 1);
    ByteOrder_AppendLE16(note, 0x2001);
    ByteOrder_AppendLE16(note, kUndefined);
    ByteOrder_AppendLE32(note, static_cast<uint32_t>(32 + screennail.size()));
    ByteOrder_AppendLE32(note, data_offset);
    ByteOrder_AppendLE32(note, 0);
    std::vector<uint8_t> info(32, 0);
    info[0] = 1;  // information version
    set32(info, 4, static_cast<uint32_t>(screennail.size()));
    info[8] = static_cast<uint8_t>(kScreennailWidth);
    info[9] = static_cast<uint8_t>(kScreennailWidth >> 8);
    info[10] = static_cast<uint8_t>(kScreennailHeight);
    info[11] = static_cast<uint8_t>(kScreennailHeight >> 8);
    note.insert(note.end(), info.begin(), info.end());
    note.insert(note.end(), screennail.begin(), screennail.end());
    return note;
}

std::vector<uint8_t> exif_app1(const StillInfo& info, const std::vector<uint8_t>& thumb,
                               const std::vector<uint8_t>& screennail) {
    std::vector<uint8_t> t = {'I', 'I', 0x2A, 0x00, 8, 0, 0, 0};
    std::string date = exif_date(info.date);

    std::vector<Entry> ifd0 = {ascii(0x010F, info.make),       ascii(0x0110, info.model),
                               short1(0x0112, 1),              rational(0x011A, 72, 1),
                               rational(0x011B, 72, 1),        short1(0x0128, 2),
                               ascii(0x0131, info.software),   ascii(0x0132, date),
                               short1(0x0213, 2),              long1(0x8769, 0)};
    Written w0 = write_ifd(t, ifd0);

    int32_t bias = info.bias_thirds;
    std::vector<uint8_t> bias_value;
    ByteOrder_AppendLE32(bias_value, static_cast<uint32_t>(bias));
    ByteOrder_AppendLE32(bias_value, 3);
    std::vector<Entry> exif = {
        rational(0x829A, info.exposure_num, info.exposure_den),
        rational(0x829D, info.fnumber_tenths, 10),
        short1(0x8827, info.iso),
        undefined(0x9000, {'0', '2', '3', '0'}),
        ascii(0x9003, date),
        ascii(0x9004, date),
        undefined(0x9101, {1, 2, 3, 0}),
        {0x9204, kSRational, 1, bias_value, nullptr},
        {0x927C, kUndefined, static_cast<uint32_t>(12 + 18 + 32 + screennail.size()), {},
         [&screennail](uint32_t offset) { return maker_note(offset, screennail); }},
        undefined(0xA000, {'0', '1', '0', '0'}),
        short1(0xA001, 1),
        long1(0xA002, info.width),
        long1(0xA003, info.height),
        long1(0xA005, 0),
    };
    set32(t, w0.value_at[9], static_cast<uint32_t>(t.size()));
    Written we = write_ifd(t, exif);

    std::vector<Entry> interop = {ascii(0x0001, "R98"), undefined(0x0002, {'0', '1', '0', '0'})};
    set32(t, we.value_at[13], static_cast<uint32_t>(t.size()));
    write_ifd(t, interop);

    std::vector<Entry> ifd1 = {short1(0x0103, 6),       rational(0x011A, 72, 1), rational(0x011B, 72, 1),
                               short1(0x0128, 2),       long1(0x0201, 0),        long1(0x0202, static_cast<uint32_t>(thumb.size()))};
    set32(t, w0.next_at, static_cast<uint32_t>(t.size()));
    Written w1 = write_ifd(t, ifd1);
    set32(t, w1.value_at[4], static_cast<uint32_t>(t.size()));
    t.insert(t.end(), thumb.begin(), thumb.end());

    std::vector<uint8_t> app1 = {kMarker, kApp1};
    ByteOrder_AppendBE16(app1, static_cast<uint32_t>(2 + 6 + t.size()));
    static const uint8_t kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), kExifId, kExifId + 6);
    app1.insert(app1.end(), t.begin(), t.end());
    return app1;
}

}  // namespace

std::vector<uint8_t> encode_rgb_words(const uint32_t* pixels, uint32_t width, uint32_t height, int quality) {
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    return libjpeg_compress(width, height, JCS_RGB, quality, false, [&](uint32_t y) {
        const uint32_t* p = pixels + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(p[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(p[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p[x]);
        }
        return row.data();
    });
}

std::vector<uint8_t> encode_plain(uint32_t width, uint32_t height, uint32_t seed, int quality, int32_t flat) {
    if (width < 16 || height < 16 || width > 8192 || height > 8192) return {};
    return libjpeg_encode(width, height, seed, quality, flat, {});
}

namespace {

// The sensor's picture at a size, or null when the shot has none (a test card or one
// colour). The two small sizes each have memory of their own kept from shot to shot (a
// thread of its own each), so a shot does not map and clear it again.
const uint8_t* sensor_picture(const StillInfo& info, uint32_t width, uint32_t height, bool whole,
                              std::vector<uint8_t>& kept) {
    if (info.flat >= 0 || !info.picture) return nullptr;
    kept.resize(size_t{width} * height * 3);
    return info.picture(width, height, whole, kept.data()) ? kept.data() : nullptr;
}

// The companion's frame memory: the main picture of a shot, kept from shot to shot (a thread
// of its own each), so a shot neither maps nor clears the 36 MB of a full frame again.
uint8_t* sensor_frame(const StillInfo& info) {
    thread_local std::unique_ptr<uint8_t[]> frame;
    thread_local size_t frame_size = 0;
    if (info.flat >= 0 || !info.picture) return nullptr;
    const size_t size = size_t{info.width} * info.height * 3;
    if (frame_size < size) {
        frame.reset();
        frame.reset(new uint8_t[size]);
        frame_size = size;
    }
    return info.picture(info.width, info.height, false, frame.get()) ? frame.get() : nullptr;
}

// A JPEG (SOI, `after_soi`, one DQT, one DHT .. EOI) of the sensor's picture `rgb` at the
// size, or of the test card when there is none.
std::vector<uint8_t> encode_shot(const StillInfo& info, const uint8_t* rgb, uint32_t width, uint32_t height,
                                 int quality, const std::vector<uint8_t>& after_soi, bool optimised = false) {
    if (rgb == nullptr) return libjpeg_encode(width, height, info.seed, quality, info.flat, after_soi);
    return libjpeg_compress(
        width, height, JCS_RGB, quality, true,
        [&](uint32_t y) { return const_cast<uint8_t*>(rgb + size_t{y} * width * 3); }, optimised, after_soi);
}

}  // namespace

std::vector<uint8_t> encode_still(const StillInfo& info) {
    if (info.width < 16 || info.height < 16 || info.width > 8192 || info.height > 8192) return {};
    thread_local std::vector<uint8_t> kept_thumb, kept_preview;
    const uint8_t* small = sensor_picture(info, kThumbWidth, kThumbHeight, true, kept_thumb);
    std::vector<uint8_t> thumb = encode_shot(info, small, kThumbWidth, kThumbHeight, 75, {});
    const uint8_t* preview = sensor_picture(info, kScreennailWidth, kScreennailHeight, true, kept_preview);
    std::vector<uint8_t> app1;
    for (int quality = 70; quality >= 10; quality -= 15) {
        std::vector<uint8_t> screennail = encode_shot(info, preview, kScreennailWidth, kScreennailHeight, quality, {});
        app1 = exif_app1(info, thumb, screennail);
        if (app1.size() - 2 <= kApp1Limit) break;
        app1.clear();
    }
    if (app1.empty()) return {};
    const uint8_t* main_picture = sensor_frame(info);
    std::vector<uint8_t> file = encode_shot(info, main_picture, info.width, info.height, info.quality, app1);
    if (info.size_limit == 0 || file.size() <= info.size_limit || main_picture == nullptr) return file;
    // Over the limit: the tables made for the picture, at its quality; then the highest
    // quality that fits with them, found by halving the range (a file's size grows with its
    // quality), or the lowest. (At the baseline tables a picture of 4272 x 2848 takes some
    // 200 KB for its blocks' codes alone, whatever its quality.)
    file = encode_shot(info, main_picture, info.width, info.height, info.quality, app1, true);
    if (file.size() <= info.size_limit) return file;
    int fits = kLowestQuality, over = info.quality;
    std::vector<uint8_t> best = encode_shot(info, main_picture, info.width, info.height, kLowestQuality, app1, true);
    if (best.size() > info.size_limit) return best;
    while (over - fits > 1) {
        const int middle = (fits + over) / 2;
        std::vector<uint8_t> tried = encode_shot(info, main_picture, info.width, info.height, middle, app1, true);
        if (tried.size() <= info.size_limit) {
            fits = middle;
            best.swap(tried);
        } else {
            over = middle;
        }
    }
    return best;
}

std::vector<uint8_t> encode_resized_ycbcr422(const uint8_t* source, uint32_t width, uint32_t height,
                                             uint32_t dstWidth, uint32_t dstHeight, uint32_t targetSize) {
    if (source == nullptr || width < 2 || height < 1 || width > 8192 || height > 8192 || dstWidth < 16 ||
        dstHeight < 16 || dstWidth > 8192 || dstHeight > 8192)
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(dstWidth) * dstHeight * 3);
    for (uint32_t y = 0; y < dstHeight; ++y) {
        const uint8_t* line = source + static_cast<size_t>(y * height / dstHeight) * width * 2;
        for (uint32_t x = 0; x < dstWidth; ++x) {
            uint32_t sx = x * width / dstWidth;
            const uint8_t* pair = line + (sx & ~1u) * 2;  // Y0 Cb Y1 Cr
            uint8_t* out = &pixels[(static_cast<size_t>(y) * dstWidth + x) * 3];
            out[0] = pair[(sx & 1u) != 0 ? 2 : 0];
            out[1] = pair[1];
            out[2] = pair[3];
        }
    }
    std::vector<uint8_t> best;
    for (int quality = 95; quality >= 10; quality -= 5) {
        best = libjpeg_compress(dstWidth, dstHeight, JCS_YCbCr, quality, false,
                                [&](uint32_t y) { return &pixels[static_cast<size_t>(y) * dstWidth * 3]; });
        if (best.size() <= targetSize) break;
    }
    return best;
}

}  // namespace sim::stillenc
