// The image cache header: one record per cached object, in a small memory block that the
// playback side hands to the file server. The file server fills it as it reads the object's
// file (header block, screennail, primary and, for MPO files, the second image), the
// still-play server fills its decode parameter area, and the companion processor reads the
// areas and the decode parameters when it decodes. Its layout is shared with the companion
// processor (the draw-cache header of the EXTIF still-play commands has the same one), so
// every offset below is fixed.
//
// Addresses: the *_host words are logical addresses of this process (the blocks come from
// shared RAM, mapped below 4 GiB); the companion-side words are carried for the companion
// and converted by the EXTIF layer when a header is sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fs/file_ctrl/stl_parse.h"

// Image memory block: image data and file headers are read into blocks of this size.
constexpr uint32_t FILE_IMG_BLOCK_SIZE = 0x100000;
constexpr uint32_t FILE_IMG_SCREEN_SLOTS = 5;    // 4 used, the fifth stays 0
constexpr uint32_t FILE_IMG_PRIMARY_SLOTS = 33;  // 32 used, the last stays 0
constexpr uint32_t FILE_IMG_SBLK_IN_USE = 0x200;

// cache_type bits.
constexpr uint8_t FILE_IMG_PRI = 0x01;
constexpr uint8_t FILE_IMG_SCN = 0x02;
constexpr uint8_t FILE_IMG_THM = 0x04;
constexpr uint8_t FILE_IMG_PRI_R = 0x08;
constexpr uint8_t FILE_IMG_SCN_R = 0x10;
constexpr uint8_t FILE_IMG_THM_R = 0x20;
constexpr uint8_t FILE_IMG_ALL = 0x3f;

// mem_type and img_fmt values.
constexpr uint16_t FILE_IMG_MEM_BLOCK = 0;
constexpr uint16_t FILE_IMG_MEM_FLAT = 1;
constexpr uint16_t FILE_IMG_FMT_JPEG = 0;
constexpr uint16_t FILE_IMG_FMT_YCC = 1;
constexpr uint16_t FILE_IMG_FMT_ADRC_RAW = 2;
constexpr uint16_t FILE_IMG_FMT_PACKED_RAW = 3;

// The file's leading bytes (header block).
struct CacheHeaderBlock {
    uint32_t offset;
    uint32_t addr;       // companion-side address
    uint32_t addr_host;  // the block in this process
    uint32_t size;       // bytes held
};

struct ScreenArea {
    uint16_t mem_type;
    uint16_t img_fmt;
    uint32_t offset;  // where the image starts inside the first block
    uint32_t blk_list[FILE_IMG_SCREEN_SLOTS];
    uint32_t blk_list_host[FILE_IMG_SCREEN_SLOTS];
    uint32_t size;  // bytes
};

struct PrimaryArea {
    uint16_t mem_type;
    uint16_t img_fmt;
    uint32_t raw;  // 1 when the area holds the primary of a RAW object
    uint32_t offset;
    uint32_t blk_list[FILE_IMG_PRIMARY_SLOTS];
    uint32_t blk_list_host[FILE_IMG_PRIMARY_SLOTS];
    uint32_t size;
};

// The decode parameter area: what the companion processor decodes and where it draws it.
// Rectangles are {x, y, width, height}; 16-bit fields little-endian.
struct DecParamArea {
    uint8_t reserved0[2];
    uint8_t mode;         // 0; 1 for the magnified view of the zoom draw
    uint8_t select;       // DEC_SELECT_*
    uint8_t reserved4[8];
    uint16_t src_width;   // rounded up to a multiple of 16
    uint16_t src_height;  // rounded up to a multiple of 8
    uint16_t src_crop[4];
    uint16_t panel_crop[4];
    uint16_t ext_crop[4];
    uint8_t flag40;       // word 12 of the draw request
    uint8_t dest;         // DEC_DEST_*
    uint8_t reserved42[6];
    uint8_t panel_rotation;  // DEC_ROT_*
    uint8_t reserved49;
    uint16_t panel_plane_width;
    uint16_t panel_plane_height;
    uint16_t panel_dst[4];
    uint16_t panel_frame_outer[4];
    uint16_t panel_frame_inner[4];
    uint8_t ext_rotation;
    uint8_t reserved79;
    uint16_t ext_plane_width;
    uint16_t ext_plane_height;
    uint16_t ext_dst[4];
    uint16_t ext_frame_outer[4];
    uint16_t ext_frame_inner[4];
    uint8_t byte108;
    uint8_t byte109;     // 3 for draw kind 1
    uint8_t tone[10];    // written as given, read by the companion
    uint8_t reserved120[12];
    uint8_t work[40];    // cleared before every build
};
static_assert(sizeof(DecParamArea) == 172, "the decode parameter area is 172 bytes");
static_assert(offsetof(DecParamArea, src_width) == 12 && offsetof(DecParamArea, panel_crop) == 24 &&
                  offsetof(DecParamArea, ext_crop) == 32 && offsetof(DecParamArea, flag40) == 40 &&
                  offsetof(DecParamArea, panel_rotation) == 48 && offsetof(DecParamArea, panel_plane_width) == 50 &&
                  offsetof(DecParamArea, panel_dst) == 54 && offsetof(DecParamArea, panel_frame_outer) == 62 &&
                  offsetof(DecParamArea, panel_frame_inner) == 70 && offsetof(DecParamArea, ext_rotation) == 78 &&
                  offsetof(DecParamArea, ext_plane_width) == 80 && offsetof(DecParamArea, ext_dst) == 84 &&
                  offsetof(DecParamArea, ext_frame_outer) == 92 && offsetof(DecParamArea, ext_frame_inner) == 100 &&
                  offsetof(DecParamArea, byte108) == 108 && offsetof(DecParamArea, tone) == 110 &&
                  offsetof(DecParamArea, work) == 132,
              "decode parameter offsets");

constexpr uint8_t DEC_SELECT_PRIMARY = 0;
constexpr uint8_t DEC_SELECT_PREVIEW = 1;  // the screennail
constexpr uint8_t DEC_SELECT_THUMBNAIL = 2;
constexpr uint8_t DEC_SELECT_R_PRIMARY = 3;  // the second picture of a two-picture file
constexpr uint8_t DEC_SELECT_R_PREVIEW = 4;
constexpr uint8_t DEC_DEST_PANEL = 8;
constexpr uint8_t DEC_DEST_EXTERNAL = 9;
constexpr uint8_t DEC_ROT_NONE = 0;
constexpr uint8_t DEC_ROT_90 = 1;  // clockwise
constexpr uint8_t DEC_ROT_180 = 2;
constexpr uint8_t DEC_ROT_270 = 3;

struct CacheHeader {
    uint32_t sblk_type;  // FILE_IMG_SBLK_IN_USE while in use, 0 once freed
    uint16_t command;
    uint16_t ret_val;
    uint8_t cache_type;
    uint8_t reserved[3];
    uint32_t dcf_obj_no;
    CacheHeaderBlock header;
    ScreenArea screen;
    PrimaryArea primary;
    ScreenArea screen_r;
    PrimaryArea primary_r;
    DecParamArea dec_param;
    STL_ParseData parse_data;
};
static_assert(offsetof(CacheHeader, dcf_obj_no) == 12, "the object number is word 3");
static_assert(offsetof(CacheHeader, header) == 16 && offsetof(CacheHeader, screen) == 32 &&
                  offsetof(CacheHeader, primary) == 84 && offsetof(CacheHeader, screen_r) == 364 &&
                  offsetof(CacheHeader, primary_r) == 416,
              "image areas");
// The address pairs {companion word, host word} that the EXTIF layer converts.
static_assert(offsetof(CacheHeader, header.addr) == 5 * 4 && offsetof(CacheHeader, header.addr_host) == 6 * 4 &&
                  offsetof(CacheHeader, screen.blk_list) == 10 * 4 &&
                  offsetof(CacheHeader, screen.blk_list_host) == 15 * 4 &&
                  offsetof(CacheHeader, primary.blk_list) == 24 * 4 &&
                  offsetof(CacheHeader, primary.blk_list_host) == 57 * 4 &&
                  offsetof(CacheHeader, screen_r.blk_list) == 93 * 4 &&
                  offsetof(CacheHeader, screen_r.blk_list_host) == 98 * 4 &&
                  offsetof(CacheHeader, primary_r.blk_list) == 107 * 4 &&
                  offsetof(CacheHeader, primary_r.blk_list_host) == 140 * 4,
              "address pairs");
static_assert(offsetof(CacheHeader, dec_param) == 696 && offsetof(CacheHeader, parse_data) == 868,
              "decode parameters and parse record");
static_assert(offsetof(CacheHeader, parse_data.pri_img) == 872 && offsetof(CacheHeader, parse_data.thm_img) == 892 &&
                  offsetof(CacheHeader, parse_data.scn_img) == 912 && offsetof(CacheHeader, parse_data.make) == 984 &&
                  offsetof(CacheHeader, parse_data.model) == 1016,
              "picture records, maker and model");

// The custom white-balance measurement the companion leaves in the block of a picture it
// decodes, from the picture's mean colour: the colour-temperature code (hundreds of kelvin),
// the colour-filter code (-9..+9), the status (0 measured, 1 out of range) and the red, green
// and blue gains as high and low bytes (256 = 1.0).
constexpr uint32_t CACHE_CWB_MEASURE_OFFSET = 3116;
struct CwbMeasurement {
    uint8_t temperature;
    int8_t filter;
    uint8_t status;
    uint8_t gain[6];
    uint8_t reserved[3];
};
static_assert(sizeof(CwbMeasurement) == 12, "the measurement is 12 bytes");
static_assert(sizeof(CacheHeader) <= CACHE_CWB_MEASURE_OFFSET, "the measurement lies behind the header");

// The histogram of a picture drawn for the histogram page: the companion writes it into the
// histogram area (CNF_HISTOGRAM_BUFFER), behind the live view's 128 bins, when still play
// asks for the histogram of the picture a header drew. `valid` is 1 when it holds the
// histogram of object `object`; the bins count luminance, red, green and blue in 128 steps
// each, scaled so that a bin holding 1/8 of the picture reads 1024.
constexpr uint32_t CACHE_HISTOGRAM_AREA_OFFSET = 256;
constexpr uint32_t CACHE_HISTOGRAM_BINS = 128;
struct CacheHistogram {
    uint32_t valid;
    uint32_t object;
    uint16_t bins[4][CACHE_HISTOGRAM_BINS];
};
static_assert(sizeof(CacheHistogram) == 1032, "the histogram record is 1,032 bytes");

// A host word of the header as a pointer (null for 0).
inline uint8_t* file_img_HostPtr(uint32_t host) {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(host));
}
// A pointer as a host word: 0 for one at or above 4 GiB, which the header cannot carry.
inline uint32_t file_img_HostWord(const void* pointer) {
    auto value = reinterpret_cast<uintptr_t>(pointer);
    return value <= 0xffffffffu ? static_cast<uint32_t>(value) : 0;
}
