/*
 * Builds EDID bytes from a layout, block by block. make_edid fills the base block, then an
 * optional block map, then one extension per CeaBlock through cea_block; put_timing and the
 * descriptor writers fill 18-byte slots in blocks that start as zeros. A block's checksum is set
 * last, once its other bytes are final. varied_sink only produces layouts, which the caller passes
 * to make_edid.
 */
#include "sim/hdmi/edid_gen.h"

#include <algorithm>
#include <random>

namespace sim::hdmi {

// Interlaced sizes are per field: 540 + 22 = 562 lines, which leaves out the odd line of the
// 1125-line frame.
Timing timing_1080i60() { return {7425, 1920, 280, 88, 44, 540, 22, 2, 5, true}; }
Timing timing_1080i50() { return {7425, 1920, 720, 528, 44, 540, 22, 2, 5, true}; }
// The numbers give the rate: 74.25 MHz / (1280 + 370) / (720 + 30) = 60 frames a second.
Timing timing_720p60() { return {7425, 1280, 370, 110, 40, 720, 30, 5, 5, false}; }
// The 50 Hz form keeps the clock and lengthens the blanking: 1980 pixels a line instead of 1650.
Timing timing_720p50() { return {7425, 1280, 700, 440, 40, 720, 30, 5, 5, false}; }
Timing timing_480p60() { return {2700, 720, 138, 16, 62, 480, 45, 9, 6, false}; }
Timing timing_576p50() { return {2700, 720, 144, 12, 64, 576, 49, 5, 5, false}; }
Timing timing_1080p60() { return {14850, 1920, 280, 88, 44, 1080, 45, 4, 5, false}; }
Timing timing_1080p50() { return {14850, 1920, 720, 528, 44, 1080, 45, 4, 5, false}; }

namespace {

// Bytes 15 and 16 are not written, so d must point at 18 zeroed bytes.
void put_timing(uint8_t* d, const Timing& t) {
    d[0] = uint8_t(t.clock);
    d[1] = uint8_t(t.clock >> 8);
    d[2] = uint8_t(t.h_active);
    d[3] = uint8_t(t.h_blank);
    // Sizes have 12 bits: the low eight get a byte of their own and the high fours share the next.
    // 1920 (0x780) with 280 (0x118) gives 0x80, 0x18, 0x71.
    d[4] = uint8_t((t.h_active >> 8) << 4 | (t.h_blank >> 8));
    d[5] = uint8_t(t.v_active);
    d[6] = uint8_t(t.v_blank);
    d[7] = uint8_t((t.v_active >> 8) << 4 | (t.v_blank >> 8));
    d[8] = uint8_t(t.h_sync_offset);
    d[9] = uint8_t(t.h_sync_width);
    d[10] = uint8_t((t.v_sync_offset & 0xF) << 4 | (t.v_sync_width & 0xF));
    // Collects the top two bits of all four sync values. For 1080i50 the offset 528 (0x210) leaves
    // 0x10 in byte 8 and its 2 here, as 0x80.
    d[11] = uint8_t((t.h_sync_offset >> 8) << 6 | (t.h_sync_width >> 8) << 4 | (t.v_sync_offset >> 4) << 2 |
                    (t.v_sync_width >> 4));
    // Image size in millimetres (a 16:9 panel of about 1 m).
    d[12] = uint8_t(1000 & 0xFF);
    d[13] = uint8_t(563 & 0xFF);
    d[14] = uint8_t((1000 >> 8) << 4 | (563 >> 8));
    d[17] = uint8_t((t.interlaced ? 0x80 : 0) | 0x1E);  // digital separate sync, both polarities +
}

// Bytes 0 to 2 stay zero: a pixel clock of zero is what tells a reader this is no timing.
void put_text_descriptor(uint8_t* d, uint8_t tag, const std::string& text) {
    d[3] = tag;
    size_t n = std::min<size_t>(text.size(), 13);
    // Short text ends with a line feed and is padded with spaces: "SIM TV" has its 0x0A at index
    // 6. Text of 13 or more characters is cut to 13 and has no line feed.
    for (size_t i = 0; i < 13; ++i) d[5 + i] = i < n ? uint8_t(text[i]) : (i == n ? 0x0A : 0x20);
}

void put_range_descriptor(uint8_t* d) {
    d[3] = 0xFD;
    d[5] = 23;   // vertical 23..
    d[6] = 75;   // ..75 Hz
    d[7] = 15;   // horizontal 15..
    d[8] = 80;   // ..80 kHz
    d[9] = 16;   // 160 MHz
    d[10] = 0x00;
    d[11] = 0x0A;
    for (int i = 12; i < 18; ++i) d[i] = 0x20;
}

// The data blocks are gathered first because their total length decides where the detailed timings
// start. The checksum byte is left at zero for make_edid.
std::vector<uint8_t> cea_block(const CeaBlock& c) {
    std::vector<uint8_t> b(128, 0);
    std::vector<uint8_t> data;
    if (!c.vics.empty()) {
        // More than 31 codes go as several video blocks.
        for (size_t i = 0; i < c.vics.size(); i += 31) {
            size_t n = std::min<size_t>(31, c.vics.size() - i);
            // A data block's header is a 3-bit tag over a 5-bit length. 40 codes become 0x5F with
            // 31 of them, then 0x49 with 9.
            data.push_back(uint8_t(2 << 5 | n));
            data.insert(data.end(), c.vics.begin() + long(i), c.vics.begin() + long(i + n));
        }
    }
    if (!c.audio.empty()) {
        // Three bytes a descriptor, so ten are the most that the 5-bit length can hold.
        data.push_back(uint8_t(1 << 5 | (c.audio.size() * 3)));
        for (const auto& a : c.audio) data.insert(data.end(), a.begin(), a.end());
    }
    if (c.vendor || c.other_vendor) {
        std::vector<uint8_t> v;
        // other_vendor wins when both flags are set. The id goes low byte first.
        if (c.other_vendor) {
            v = {0x00, 0x10, 0x18, 0x00, 0x00};  // another IEEE id
        } else {
            v = {0x03, 0x0C, 0x00, uint8_t(c.physical_address >> 8), uint8_t(c.physical_address)};
            // The plain block ends after the physical address; the longer form is written only
            // when a field in it is wanted.
            if (c.video_present || c.content_types != 0 || c.latency_fields != 0) {
                v.push_back(0x00);  // no deep colour
                v.push_back(0x00);  // max TMDS clock not given
                uint8_t flags = uint8_t(c.content_types & 0x0F);
                if (c.latency_fields >= 2) flags |= 0x80;
                if (c.latency_fields >= 4) flags |= 0x40;
                if (c.video_present) flags |= 0x20;
                v.push_back(flags);
                for (int i = 0; i < c.latency_fields; ++i) v.push_back(uint8_t(10 + i));
                if (c.video_present) {
                    v.push_back(uint8_t((c.present3d ? 0x80 : 0) | (c.multi3d & 3) << 5));
                    std::vector<uint8_t> part3d;
                    if (c.multi3d == 1 || c.multi3d == 2) {
                        part3d.push_back(uint8_t(c.structure_all >> 8));
                        part3d.push_back(uint8_t(c.structure_all));
                    }
                    if (c.multi3d == 2) {
                        part3d.push_back(uint8_t(c.mask3d >> 8));
                        part3d.push_back(uint8_t(c.mask3d));
                    }
                    part3d.insert(part3d.end(), c.entries3d.begin(), c.entries3d.end());
                    // One byte holds both lengths, three bits for the HDMI codes and five for the
                    // 3D part: one code and four 3D bytes give 0x24. The 3D part is built
                    // beforehand because its length comes ahead of the codes and its bytes after
                    // them.
                    v.push_back(uint8_t(c.hdmi_vics.size() << 5 | part3d.size()));
                    v.insert(v.end(), c.hdmi_vics.begin(), c.hdmi_vics.end());
                    v.insert(v.end(), part3d.begin(), part3d.end());
                }
            }
        }
        data.push_back(uint8_t(3 << 5 | v.size()));
        data.insert(data.end(), v.begin(), v.end());
    }
    if (c.colorimetry) {
        // Tag 7 means that the real tag is the next byte, which the length of 3 includes.
        data.push_back(uint8_t(7 << 5 | 3));
        data.push_back(0x05);
        data.push_back(c.colorimetry_bits);
        data.push_back(c.metadata);
    }
    b[0] = 0x02;
    b[1] = c.revision;
    size_t dtd_offset = 4 + data.size();
    // Byte 127 is the checksum's, so data beyond 123 bytes is cut off and no timing follows.
    if (dtd_offset > 127) dtd_offset = 127;
    b[2] = uint8_t(dtd_offset);
    b[3] = uint8_t(c.flags | std::min<size_t>(c.timings.size(), 15));
    std::copy(data.begin(), data.begin() + long(std::min<size_t>(data.size(), 123)), b.begin() + 4);
    size_t at = dtd_offset;
    for (const Timing& t : c.timings) {
        // A timing must end before the checksum byte. Without data blocks six fit: the seventh
        // would start at 112 and end at 130.
        if (at + 18 > 127) break;
        put_timing(b.data() + at, t);
        at += 18;
    }
    return b;
}

}  // namespace

void set_checksum(std::vector<uint8_t>& edid, size_t block, uint8_t sum) {
    uint8_t s = 0;
    // The sum is modulo 256: if the first 127 bytes add up to 0xF0, a wanted sum of 0 stores 0x10.
    // A sum other than 0 makes a checksum that readers reject.
    for (size_t i = block * 128; i < block * 128 + 127; ++i) s = uint8_t(s + edid[i]);
    edid[block * 128 + 127] = uint8_t(sum - s);
}

std::vector<uint8_t> make_edid(const EdidLayout& layout) {
    std::vector<uint8_t> e(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(header, header + 8, e.begin());
    // Five bits a letter, A being 1; a missing letter counts as A. "TVS" is 20, 22, 19 and gives
    // 0x52D3, stored high byte first, unlike the product number.
    auto letter = [&](size_t i) { return uint16_t(i < layout.maker.size() ? (layout.maker[i] - 'A' + 1) & 0x1F : 1); };
    uint16_t id = uint16_t(letter(0) << 10 | letter(1) << 5 | letter(2));
    e[8] = uint8_t(id >> 8);
    e[9] = uint8_t(id);
    e[10] = uint8_t(layout.product);
    e[11] = uint8_t(layout.product >> 8);
    e[12] = 1;  // serial number
    e[16] = 10;  // week
    e[17] = 30;  // 2020
    e[18] = 1;
    e[19] = 3;     // EDID 1.3
    e[20] = 0x80;  // digital input
    e[21] = 100;   // 100 x 56 cm
    e[22] = 56;
    e[23] = 120;  // gamma 2.2
    e[24] = 0x0A;  // RGB colour, preferred timing is native
    // Chromaticity of sRGB primaries.
    const uint8_t chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::copy(chroma, chroma + 10, e.begin() + 25);
    e[35] = 0x21;  // 640x480@60, 800x600@60
    e[36] = 0x08;
    for (size_t i = 0; i < 8; ++i) {
        bool given = i < layout.standard.size();
        e[38 + 2 * i] = given ? layout.standard[i].first : 0x01;
        e[39 + 2 * i] = given ? layout.standard[i].second : 0x01;
    }
    size_t d = 0;
    // Four slots of 18 bytes from 54 end right before byte 126. Timings take them first, so a
    // layout with four has neither a name nor a range descriptor.
    for (; d < layout.timings.size() && d < 4; ++d) put_timing(e.data() + 54 + 18 * d, layout.timings[d]);
    if (d < 4) put_text_descriptor(e.data() + 54 + 18 * d++, 0xFC, "SIM TV");
    if (d < 4) put_range_descriptor(e.data() + 54 + 18 * d++);
    while (d < 4) put_text_descriptor(e.data() + 54 + 18 * d++, 0xFE, "");
    size_t extensions = layout.cea.size() + (layout.block_map ? 1 : 0);
    // The count includes the map and must be in place before the checksum is set.
    e[126] = uint8_t(extensions);
    set_checksum(e, 0);
    if (layout.block_map) {
        std::vector<uint8_t> map(128, 0);
        map[0] = 0xF0;
        // Byte i of the map is the tag of block i + 1, itself being block 1, so it has to directly
        // follow the base block.
        for (size_t i = 0; i < layout.cea.size() && i < 126; ++i) map[1 + i] = 0x02;
        e.insert(e.end(), map.begin(), map.end());
        set_checksum(e, 1);
    }
    for (const CeaBlock& c : layout.cea) {
        std::vector<uint8_t> b = cea_block(c);
        e.insert(e.end(), b.begin(), b.end());
        set_checksum(e, e.size() / 128 - 1);
    }
    return e;
}

EdidLayout varied_sink(uint32_t n) {
    // Seeded from n alone, so a number always gives the same sink. A draw added or moved changes
    // every choice after it.
    std::mt19937 random(63 + n);
    const uint8_t vics[] = {2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 31, 1, 32, 34, 95};
    const Timing timings[] = {timing_1080i60(), timing_1080i50(), timing_720p60(), timing_720p50(),
                              timing_480p60(),  timing_576p50(),  timing_1080p60(), timing_1080p50()};
    EdidLayout s;
    s.maker = n % 5 == 0 ? "QRU" : "TVS";
    if (n % 3 == 0) s.standard = {{0x81, 0xC0}, {0xD1, 0xC0}, {0x71, 0x40}};
    for (int i = 0; i < int(random() % 3); ++i) s.timings.push_back(timings[random() % 8]);
    // Every seventh sink, from n = 6 on, has no extension.
    if (n % 7 != 6) {
        CeaBlock c;
        c.flags = n % 2 ? 0x70 : 0x40;
        for (int i = 0; i < int(random() % 12); ++i) c.vics.push_back(vics[random() % sizeof vics]);
        if (n % 2) c.audio.push_back({0x09, 0x07, 0x07});
        // The second descriptor is AC-3: 0x15 is six channels (n = 1, 9), 0x11 two (n = 5, 13).
        if (n % 4 == 1) c.audio.push_back({uint8_t(0x10 | (n % 8 == 1 ? 5 : 1)), 0x07, 0x50});
        c.vendor = n % 6 != 3;
        c.other_vendor = n % 6 == 3;
        // One digit per level: n = 5 gives 0x2200, the address 2.2.0.0.
        c.physical_address = uint16_t(0x1000 * (1 + n % 4) + 0x100 * (n % 3));
        c.content_types = uint8_t(n % 16);
        c.latency_fields = int(n % 3) * 2;
        c.video_present = n % 4 == 2;
        // n % 8 == 2 implies n % 4 == 2, so 3D appears only where the video fields are present.
        c.present3d = n % 8 == 2;
        c.colorimetry = n % 3 == 1;
        c.colorimetry_bits = uint8_t(random() % 32);
        c.metadata = 0x03;
        if (n % 2 == 0) c.timings.push_back(timings[random() % 8]);
        s.cea.push_back(c);
    }
    return s;
}

}  // namespace sim::hdmi
