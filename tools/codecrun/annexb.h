// An H.264 Annex B byte stream as codecrun feeds it to the decoder: its
// access units, which of them are intra pictures, and the picture size of its first
// sequence parameter set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace annexb {

struct AccessUnit {
    size_t offset;  // of its first start code
    uint32_t length;
};

// A new access unit starts at an access unit delimiter, at a parameter set or SEI that
// follows a picture's slices, and at a slice with first_mb_in_slice 0 after slices.
std::vector<AccessUnit> SplitAccessUnits(const std::vector<uint8_t>& stream);

struct PictureSize {
    uint32_t width, height;
    bool progressive;  // frame_mbs_only_flag
};
// From the first sequence parameter set; false when there is none or it is cut short.
bool FindPictureSize(const std::vector<uint8_t>& stream, PictureSize* out);

// True when the unit holds an IDR slice or an I (or SI) slice.
bool IsIntraUnit(const std::vector<uint8_t>& stream, const AccessUnit& unit);

}  // namespace annexb
