/*
 * Finds the NAL units of an H.264 byte stream by their start codes and reads just enough of their
 * bits to group them into access units, tell intra pictures and work out the picture size. The
 * three public functions walk the list from find_nals and skip empty units. Slice types and
 * parameter set fields go through Bits, which remembers a read past the end, so one ok() after a
 * run of reads covers them all.
 */
#include "tools/codecrun/annexb.h"

namespace annexb {

namespace {

struct Nal {
    size_t start;    // first byte of the start code
    size_t payload;  // first byte after it (the NAL header)
    // One past the last byte: the next unit's start, or the stream's size for the last unit.
    size_t end;
};

std::vector<Nal> find_nals(const std::vector<uint8_t>& s) {
    std::vector<Nal> nals;
    size_t n = s.size();
    for (size_t i = 0; i + 3 <= n;) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            // A zero before 00 00 01 counts as part of the start code: 00 00 00 01 at offset 10 is
            // matched at 11 and gives start 10, payload 14.
            size_t start = i > 0 && s[i - 1] == 0 ? i - 1 : i;
            if (!nals.empty()) nals.back().end = start;
            nals.push_back({start, i + 3, n});
            i += 3;
        } else {
            ++i;
        }
    }
    return nals;
}

// Exp-Golomb reader over a NAL payload with the emulation-prevention bytes removed.
class Bits {
public:
    Bits(const std::vector<uint8_t>& s, size_t from, size_t to) {
        int zeros = 0;
        for (size_t i = from; i < to; ++i) {
            // A 3 after two zeros is stuffing and is dropped: 00 00 03 01 is read as 00 00 01.
            if (zeros >= 2 && s[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = s[i] == 0 ? zeros + 1 : 0;
            m_rbsp.push_back(s[i]);
        }
    }
    bool ok() const { return m_ok; }
    uint32_t u(int n) {
        uint32_t v = 0;
        for (int k = 0; k < n; ++k) v = (v << 1) | bit();
        return v;
    }
    // Counts the zero bits before the first 1, then reads as many bits after it: 00101 has two
    // zeros, so 3 + 1 = 4. Returns 0 and fails the reader at the data's end or at 32 zeros, which
    // would overflow the shift.
    uint32_t ue() {
        int zeros = 0;
        while (bit() == 0 && m_ok && zeros < 32) ++zeros;
        if (zeros >= 32) m_ok = false;
        return m_ok ? ((1u << zeros) - 1 + u(zeros)) : 0;
    }
    // Codes 1, 2, 3, 4 stand for 1, -1, 2, -2.
    int32_t se() {
        uint32_t k = ue();
        return (k & 1) != 0 ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
    }

private:
    uint32_t bit() {
        if (m_pos >= m_rbsp.size() * 8) {
            m_ok = false;
            return 0;
        }
        uint32_t b = (m_rbsp[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return b;
    }
    std::vector<uint8_t> m_rbsp;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Moves the reader past one list without keeping its values. Once next is 0 the stream holds no
// more deltas for the list, so the remaining rounds read nothing.
void skip_scaling_list(Bits& b, int size) {
    int32_t last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) next = (last + b.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

}  // namespace

bool IsIntraUnit(const std::vector<uint8_t>& stream, const AccessUnit& unit) {
    std::vector<uint8_t> bytes(stream.begin() + static_cast<std::ptrdiff_t>(unit.offset),
                               stream.begin() + static_cast<std::ptrdiff_t>(unit.offset + unit.length));
    for (const Nal& nal : find_nals(bytes)) {
        if (nal.payload >= nal.end) continue;
        uint8_t type = bytes[nal.payload] & 0x1F;
        // An IDR slice settles it at once; otherwise the first slice of type 1 decides for the
        // whole unit.
        if (type == 5) return true;
        if (type != 1) continue;
        Bits b(bytes, nal.payload + 1, nal.end);
        b.ue();  // first_mb_in_slice
        uint32_t sliceType = b.ue() % 5;
        return b.ok() && (sliceType == 2 || sliceType == 4);
    }
    return false;
}

std::vector<AccessUnit> SplitAccessUnits(const std::vector<uint8_t>& stream) {
    std::vector<AccessUnit> units;
    bool haveSlice = false;
    size_t unitStart = 0;
    bool open = false;
    for (const Nal& nal : find_nals(stream)) {
        if (nal.payload >= nal.end) continue;
        uint8_t type = stream[nal.payload] & 0x1F;
        bool vcl = type >= 1 && type <= 5;
        // A leading 1 bit is the Exp-Golomb code of 0, so the top bit alone tells
        // first_mb_in_slice 0.
        bool firstSlice = vcl && nal.payload + 1 < nal.end && (stream[nal.payload + 1] & 0x80) != 0;
        // Without haveSlice the parameter sets ahead of a picture would each open a unit; with it,
        // types 7, 8, 5 stay together.
        bool starts = type == 9 || (haveSlice && (type == 6 || type == 7 || type == 8 || (type >= 14 && type <= 18))) ||
                      (haveSlice && firstSlice);
        if (open && starts) {
            units.push_back({unitStart, static_cast<uint32_t>(nal.start - unitStart)});
            open = false;
            haveSlice = false;
        }
        if (!open) {
            unitStart = nal.start;
            open = true;
        }
        haveSlice = haveSlice || vcl;
    }
    if (open) units.push_back({unitStart, static_cast<uint32_t>(stream.size() - unitStart)});
    return units;
}

bool FindPictureSize(const std::vector<uint8_t>& stream, PictureSize* out) {
    for (const Nal& nal : find_nals(stream)) {
        if (nal.payload >= nal.end || (stream[nal.payload] & 0x1F) != 7) continue;
        Bits b(stream, nal.payload + 1, nal.end);
        uint32_t profile = b.u(8);
        b.u(16);  // constraint flags, level
        b.ue();   // seq_parameter_set_id
        uint32_t chroma = 1;
        // Only these profiles carry the chroma, bit depth and scaling list fields; reading them
        // for another profile would shift every field after them.
        static const uint32_t kHigh[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
        bool high = false;
        for (uint32_t p : kHigh) high = high || p == profile;
        if (high) {
            chroma = b.ue();
            if (chroma == 3) b.u(1);
            b.ue();
            b.ue();
            b.u(1);
            if (b.u(1) != 0) {
                for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i) {
                    if (b.u(1) != 0) skip_scaling_list(b, i < 6 ? 16 : 64);
                }
            }
        }
        b.ue();  // log2_max_frame_num_minus4
        uint32_t pocType = b.ue();
        if (pocType == 0) {
            b.ue();
        } else if (pocType == 1) {
            b.u(1);
            b.se();
            b.se();
            uint32_t n = b.ue();
            // At most 256 offsets are read, so a huge count cannot hold up the loop.
            for (uint32_t i = 0; i < n && i < 256; ++i) b.se();
        }
        b.ue();  // max_num_ref_frames
        b.u(1);
        uint32_t widthMbs = b.ue() + 1;
        uint32_t heightMaps = b.ue() + 1;
        uint32_t frameMbsOnly = b.u(1);
        if (frameMbsOnly == 0) b.u(1);
        b.u(1);  // direct_8x8_inference_flag
        uint32_t cropL = 0, cropR = 0, cropT = 0, cropB = 0;
        if (b.u(1) != 0) {
            cropL = b.ue();
            cropR = b.ue();
            cropT = b.ue();
            cropB = b.ue();
        }
        // *out is written only after this check.
        if (!b.ok()) return false;
        uint32_t unitX = chroma == 0 || chroma == 3 ? 1 : 2;
        // Cropping counts in chroma rows, doubled when frames may be field coded: 68 map units
        // with cropB 4 give 1088 - 2 * 4 = 1080 for progressive 4:2:0.
        uint32_t unitY = (chroma == 1 ? 2 : 1) * (2 - frameMbsOnly);
        out->width = widthMbs * 16 - unitX * (cropL + cropR);
        out->height = (2 - frameMbsOnly) * heightMaps * 16 - unitY * (cropT + cropB);
        out->progressive = frameMbsOnly != 0;
        return true;
    }
    return false;
}

}  // namespace annexb
