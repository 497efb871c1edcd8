// EDIDs for the simulated sinks: a base block (EDID 1.3) and CEA-861 extensions with
// video, audio, HDMI vendor (3D fields included) and colorimetry blocks, optionally behind
// a block map. What it makes reads with edid-decode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim::hdmi {

// A detailed timing: pixel clock in 10 kHz, active and blanking sizes (per field for
// interlaced formats).
struct Timing {
    uint16_t clock;
    uint16_t h_active, h_blank, h_sync_offset, h_sync_width;
    uint16_t v_active, v_blank, v_sync_offset, v_sync_width;
    bool interlaced;
};

// The CEA timings of the camera's formats.
Timing timing_1080i60();
Timing timing_1080i50();
Timing timing_720p60();
Timing timing_720p50();
Timing timing_480p60();
Timing timing_576p50();
Timing timing_1080p60();
Timing timing_1080p50();

struct CeaBlock {
    uint8_t revision = 3;
    uint8_t flags = 0x70;  // byte 3: basic audio, YCbCr 4:4:4, 4:2:2
    std::vector<uint8_t> vics;                    // short video descriptors (bit 7 native)
    std::vector<std::array<uint8_t, 3>> audio;    // short audio descriptors
    bool vendor = true;                           // the HDMI vendor-specific block
    uint16_t physical_address = 0x1000;
    uint8_t content_types = 0;                    // CNC0..3
    int latency_fields = 0;                       // 0, 2 or 4 bytes
    bool video_present = false;                   // HDMI_Video_present and what follows
    bool present3d = false;
    uint8_t multi3d = 0;                          // 3D_Multi_present
    uint16_t structure_all = 0;
    uint16_t mask3d = 0;
    std::vector<uint8_t> hdmi_vics;
    std::vector<uint8_t> entries3d;               // 2D_VIC_order/3D_Structure bytes (and details)
    bool other_vendor = false;                    // a vendor block of another IEEE id instead
    bool colorimetry = false;
    uint8_t colorimetry_bits = 0;                 // byte 2 of the colorimetry block
    uint8_t metadata = 0;                         // byte 3 (MD0..MD3)
    std::vector<Timing> timings;                  // detailed timings after the data blocks
};

struct EdidLayout {
    std::string maker = "ABC";  // three letters; "QRU" is the camera maker's
    uint16_t product = 0x1234;
    std::vector<std::pair<uint8_t, uint8_t>> standard;  // standard timing pairs (unused: 01 01)
    std::vector<Timing> timings;                        // up to 4 in the base block
    std::vector<CeaBlock> cea;                          // extensions
    bool block_map = false;                             // block 1 a map of the CEA blocks after it
};

// The EDID bytes (128 per block), every checksum right.
std::vector<uint8_t> make_edid(const EdidLayout& layout);
// Sink number n of a spread that reaches formats by every route a parser knows (standard
// and detailed timings, video codes), with audio, colorimetry and vendor blocks varied, and
// some without an extension. No 720-wide standard timing: readers differ on its height.
EdidLayout varied_sink(uint32_t n);
// Sets a block's checksum byte so that its bytes sum to `sum`.
void set_checksum(std::vector<uint8_t>& edid, size_t block, uint8_t sum = 0);

}  // namespace sim::hdmi
