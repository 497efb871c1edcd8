// Movie object numbers: how a movie is named outside the media core. Bit 31 is 0; bits 29-30
// the kind (1 AVCHD entry, 2 AVC MP4, 3 MPEG-4 MP4); bits 26-28 the medium (bit 26 a card of
// drive 0, bit 27 the built-in medium); bits 14-25 the MP4 folder part (dcfNumber / 10000) or
// the AVCHD group; bits 0-13 the MP4 file part (dcfNumber % 10000) or the AVCHD content.
#pragma once

#include <cstdint>

// The typeCombi values of the AV index that have object numbers.
constexpr uint32_t MPRSRV_TYPECOMBI_MPEG4MP4 = 4;
constexpr uint32_t MPRSRV_TYPECOMBI_AVCMP4 = 8;
constexpr uint32_t MPRSRV_TYPECOMBI_AVCHD = 16;

constexpr uint32_t MPRSRV_OBJNO_KIND_AVCHD = 1;
constexpr uint32_t MPRSRV_OBJNO_KIND_AVCMP4 = 2;
constexpr uint32_t MPRSRV_OBJNO_KIND_MPEG4MP4 = 3;

// The widest fields an object number holds: a group (or MP4 folder part) of 12 bits and a
// content (or file part) of 14 bits.
constexpr uint32_t MPRSRV_OBJNO_GROUP_MAX = 0xFFF;
constexpr uint32_t MPRSRV_OBJNO_CONTENT_MAX = 0x3FFF;
// The most contents one object-number list query takes (its id and attribute buffers).
constexpr uint32_t MPRSRV_OBJNO_LIST_MAX = 25;

struct MprsrvEntryId {
    uint32_t entryType;
    uint32_t groupId;
    uint32_t contentId;
};

// Packs for the medium of drive state `driveState` (the mounted drive's device type code):
// typeCombi 4 and 8 read `number` as a uint32_t dcfNumber, 16 as an MprsrvEntryId. 0 packed;
// 1 for another typeCombi, a drive state with no medium bit, a null argument, or a number
// wider than its fields (a group above 4095, a content above 16383, a dcfNumber above
// 40959999).
int32_t mprsrv_PackObjectNoForState(uint32_t typeCombi, const void* number, uint32_t driveState,
                                    uint32_t* objectNo);
// The same for the device type code the file server reports for the mounted drive (drive 0,
// else the SD/MMC slot's drive 1); a failed read of drive 0 is converted (1 -> 7, 3 -> 5,
// other -> 1).
int32_t mprsrv_PackObjectNo(uint32_t typeCombi, const void* number, uint32_t* objectNo);
// Unpacks: kind 1 fills entryId {0, group, content}, kinds 2 and 3 fill dcfNumber; outputs not
// filled are 0. Kind 0 (or a null output) is failure 1.
int32_t mprsrv_UnpackObjectNo(uint32_t objectNo, uint32_t* kind, uint32_t* dcfNumber, MprsrvEntryId* entryId,
                              uint32_t* medium);
// The medium bits of a drive state; 0 when it names no medium.
uint32_t mprsrv_ObjectNoMediumBits(uint32_t driveState);
// Object numbers of up to `count` contents (at most 25) from `offset` positions after
// contentId within the current content's date, under the play lists' codec filter: 0 with
// resCount the numbers packed (a content whose packing fails leaves its slot as it was); the
// converted failure of the index, or 1 for a start before the date's first content or no
// content there.
int32_t mprsrv_GetObjectNoList(uint32_t contentId, uint32_t count, int32_t offset, uint32_t* resCount,
                               uint32_t* objectNos);
