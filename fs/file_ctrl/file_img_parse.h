// The image file engine's view of an object's file: its type, the byte ranges of its
// header, thumbnail, screennail and primary, the blocks each needs, and the parses that fill
// the parse record of its CacheHeader. Pure work over the header and the bytes read; the
// read sequences call it in the file server's task.
#pragma once

#include <cstdint>

#include "fs/file_ctrl/file_img_cache.h"

// Object types.
constexpr uint16_t FILE_IMG_TYPE_JPEG = 1;
constexpr uint16_t FILE_IMG_TYPE_THM = 2;
constexpr uint16_t FILE_IMG_TYPE_RAW = 4;
constexpr uint16_t FILE_IMG_TYPE_OTHER = 8;
constexpr uint16_t FILE_IMG_TYPE_MPO = 128;

// Results (the file server's).
constexpr uint32_t FILE_IMG_OK = 0;
constexpr uint32_t FILE_IMG_ERR_NG = 2;
constexpr uint32_t FILE_IMG_ERR_PARAM = 3;
constexpr uint32_t FILE_IMG_ERR_PARSE = 20;
constexpr uint32_t FILE_IMG_ERR_NO_SCN = 21;
constexpr uint32_t FILE_IMG_ERR_NO_PRI = 22;
constexpr uint32_t FILE_IMG_ERR_NO_THM = 23;
constexpr uint32_t FILE_IMG_ERR_TOO_LARGE = 25;

// Jobs of the general read sequence.
constexpr uint8_t FILE_IMG_JOB_HEADER = 0x01;
constexpr uint8_t FILE_IMG_JOB_THM = 0x02;
constexpr uint8_t FILE_IMG_JOB_SCN = 0x04;
constexpr uint8_t FILE_IMG_JOB_PRI = 0x08;
constexpr uint8_t FILE_IMG_JOB_THM_R = 0x10;
constexpr uint8_t FILE_IMG_JOB_SCN_R = 0x20;
constexpr uint8_t FILE_IMG_JOB_PRI_R = 0x40;

// What a classic read fetches.
constexpr uint8_t FILE_IMG_PART_SCN = 2;
constexpr uint8_t FILE_IMG_PART_HEADER = 4;
constexpr uint8_t FILE_IMG_PART_PRI = 1;

// The leading bytes read for the header (and an MPO image's thumbnail).
constexpr uint32_t FILE_IMG_HEADER_READ = 0x50000;
// The companion's address conversion covers 29 of a primary area's block pairs: nothing
// larger is read, whatever the largest-read setting says.
constexpr uint32_t FILE_IMG_PRIMARY_LIMIT = 29 * FILE_IMG_BLOCK_SIZE;

struct FileImgReadParam {
    uint32_t offset;   // in the file
    uint32_t size;     // bytes
    uint32_t blocks;   // ceil(size / 1 MiB)
    uint32_t* slots;   // where the blocks go; null: one temporary block
};

// The type from the DCF file manager's kind bits (0x01 .JPG, 0x02 .THM, 0x04 .QRW, 0x80 .MPO).
uint16_t file_img_TypeFromKinds(uint16_t kinds);
// The largest single read in bytes: the setting, capped at FILE_IMG_PRIMARY_LIMIT.
uint32_t file_img_MaxReadSize();
// 25 when size exceeds the largest read; 2 when blocks exceed the maximum; else 0.
uint32_t file_img_CheckReadSize(uint32_t size, uint32_t blocks, uint32_t max_blocks);

// Classic reads: part 4 header, 2 screennail, any other the primary. `file_size` bounds
// every range taken from the file's own header.
uint32_t file_img_ReadParams(uint8_t part, uint16_t type, const STL_ParseData* pd, uint32_t file_size,
                             FileImgReadParam* out);
// The general sequence's reads, by job; the slots are the header's.
uint32_t file_img_ReadGeneral_SetReadParam(CacheHeader* header, uint16_t type, uint8_t job, uint32_t file_size,
                                           FileImgReadParam* out);

// Parses of what was read. `file_size` is the file's size (the primary of a JPEG is the
// whole file). Each answers 0 or 20; ranges of the parse record that do not lie in the file
// (or, for a thumbnail, in the bytes held) are dropped as absent.
uint32_t file_img_HeaderParse(CacheHeader* header, uint16_t type, uint32_t file_size);
uint32_t file_img_ScnParse(CacheHeader* header);
// A QRW file's header read into the header area: 0 parsed, 2 parse failure (printed with
// the header when the detail flag is on), 3 no header held.
uint32_t file_img_RAWHeaderParse(CacheHeader* header);
uint32_t file_img_ParseHeaderForReadGeneral(CacheHeader* header, uint16_t type, uint32_t file_size,
                                            uint8_t* thm_in_header);
// `block` holds `length` bytes read at the image's start (a temporary block).
uint32_t file_img_ParseThmForReadGeneral(CacheHeader* header, uint8_t image_type, const uint8_t* block,
                                         uint32_t length, uint32_t file_size);
uint32_t file_img_ParseScnForReadGeneral(CacheHeader* header, uint8_t image_type);
