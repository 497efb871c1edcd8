// The spool header of one captured image: the record the companion processor writes into
// configuration area 3 beside the encoded data, whose address travels in the capture
// messages, and which the capture storage server hands to the file server as its write
// record. One definition for both ends (the simulated companion and the application);
// app/extif/SPOOL_HEADER.md describes who fills what.
//
// Little-endian 32-bit words. Every data area is {physical, logical, size}: the companion
// writes the physical address and the size, EXTIF fills the logical twin on receipt (0 for
// an address outside area 3, see EXTIF_SPOOL_PAIRS). Nothing in the header is trusted: the
// file server checks every pair and size against area 3 before it writes a byte.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t SPOOL_RECORD_TYPE_STILL = 256;

struct SpoolArea {
    uint32_t physical;  // bit 31 set, as every exchanged physical address
    uint32_t logical;
    uint32_t size;      // bytes of the buffer
};
static_assert(sizeof(SpoolArea) == 12, "spool data area layout");

struct SpoolDateTime {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t reserved;
};
static_assert(sizeof(SpoolDateTime) == 8, "spool date layout");

// Bytes of the capture-settings block capture control builds and capture storage copies in.
constexpr uint32_t SPOOL_SETTINGS_SIZE = 128;
// Image slots of one capture: slot 0 for a single image, 1..3 for the images of a bracket
// or an auto HDR sequence.
constexpr uint32_t SPOOL_IMAGE_SLOTS = 4;

struct SpoolHeader {
    uint32_t type;                 // word 0: SPOOL_RECORD_TYPE_STILL for a still
    uint32_t words1_4[4];
    uint32_t object;               // word 5: slot 0's object number; echoed big-endian in every completion
    uint32_t slotObject[3];        // words 6-8: the object numbers of slots 1..3 (0 ends the list)
    uint8_t reserved0[52 - 36];
    // Per slot, what capture storage promised before the capture (bytes): the primary JPEG
    // file (what the remaining-shot estimate reserved clusters for), the screennail and the
    // thumbnail inside it.
    uint32_t primaryLimit[SPOOL_IMAGE_SLOTS];  // words 13-16
    uint32_t screenLimit[SPOOL_IMAGE_SLOTS];   // words 17-20
    uint32_t thumbSize[SPOOL_IMAGE_SLOTS];     // words 21-24
    uint8_t reserved6[148 - 100];
    uint32_t readItem;             // word 37: the data item to read first for a normal capture
    uint32_t reserved7;
    uint32_t readItemAddr;         // word 39: the address the file server gave for it
    uint8_t reserved8[944 - 160];
    uint8_t settings[SPOOL_SETTINGS_SIZE];  // words 236-267: the capture-settings block
    uint8_t hostDbgData[80];       // words 268-287: EXTIF's answer to the start of the capture
    uint8_t reserved1[2580 - 1152];
    SpoolArea jpegArea[2];         // words 645-650
    uint32_t jpegOffset;           // word 651: where the data starts in the first area
    uint8_t reserved2[2644 - 2608];
    uint32_t jpegTotal;            // word 661: bytes of the encoded JPEG
    SpoolArea rawArea[2];          // words 662-667
    uint32_t rawOffset;            // word 668
    uint8_t reserved3[2704 - 2676];
    SpoolArea rawSecond;           // words 676-678: a second contiguous part of the RAW data
    uint32_t rawFirstSize;         // word 679: bytes of the RAW data in the two areas
    uint8_t reserved4[2764 - 2720];
    SpoolDateTime date;            // words 691-692: the capture's date and time
    char model[16];                // words 693-696: the camera's model name, NUL-padded
    char maker[8];                 // words 697-698: the maker name, NUL-padded
    uint8_t reserved9[2820 - 2796];
    uint32_t stepItem;             // word 705: the data item of a multi-frame step
    uint32_t reserved10;
    uint32_t stepItemAddr;         // word 707
    uint32_t endItem;              // word 708: the data item of a multi-frame end
    uint32_t reserved11;
    uint32_t endItemAddr;          // word 710
    uint8_t reserved12[2904 - 2844];
    uint32_t firmVersion;          // word 726: major << 8 | minor
    uint8_t reserved13[3328 - 2908];
    uint16_t temperature[2];       // word 832: the image temperature, then the second value
    uint8_t reserved14[3512 - 3332];
    uint32_t noWrite;              // word 878: not 0: the image is not to be written
    uint8_t reserved5[3652 - 3516];
    SpoolArea mpoArea[2];          // words 913-918
    uint32_t mpoOffset;            // word 919
    uint32_t mpoTotal;             // word 920
};
static_assert(offsetof(SpoolHeader, object) == 20 && offsetof(SpoolHeader, slotObject) == 24, "spool header layout");
static_assert(offsetof(SpoolHeader, primaryLimit) == 52 && offsetof(SpoolHeader, screenLimit) == 68 &&
                  offsetof(SpoolHeader, thumbSize) == 84,
              "spool header layout");
static_assert(offsetof(SpoolHeader, readItem) == 148 && offsetof(SpoolHeader, readItemAddr) == 156, "spool header layout");
static_assert(offsetof(SpoolHeader, settings) == 944 && offsetof(SpoolHeader, hostDbgData) == 1072, "spool header layout");
static_assert(offsetof(SpoolHeader, jpegArea) == 2580 && offsetof(SpoolHeader, jpegOffset) == 2604 &&
                  offsetof(SpoolHeader, jpegTotal) == 2644,
              "spool header layout");
static_assert(offsetof(SpoolHeader, rawArea) == 2648 && offsetof(SpoolHeader, rawOffset) == 2672 &&
                  offsetof(SpoolHeader, rawSecond) == 2704 && offsetof(SpoolHeader, rawFirstSize) == 2716,
              "spool header layout");
static_assert(offsetof(SpoolHeader, date) == 2764 && offsetof(SpoolHeader, model) == 2772 &&
                  offsetof(SpoolHeader, maker) == 2788,
              "spool header layout");
static_assert(offsetof(SpoolHeader, stepItem) == 2820 && offsetof(SpoolHeader, stepItemAddr) == 2828 &&
                  offsetof(SpoolHeader, endItem) == 2832 && offsetof(SpoolHeader, endItemAddr) == 2840,
              "spool header layout");
static_assert(offsetof(SpoolHeader, firmVersion) == 2904 && offsetof(SpoolHeader, temperature) == 3328 &&
                  offsetof(SpoolHeader, noWrite) == 3512,
              "spool header layout");
static_assert(offsetof(SpoolHeader, mpoArea) == 3652 && offsetof(SpoolHeader, mpoOffset) == 3676 &&
                  offsetof(SpoolHeader, mpoTotal) == 3680,
              "spool header layout");

constexpr uint32_t SPOOL_HEADER_SIZE = sizeof(SpoolHeader);
constexpr uint32_t SPOOL_HEADER_WORDS = SPOOL_HEADER_SIZE / 4;
static_assert(SPOOL_HEADER_WORDS == 921, "spool header layout");

// The word of an area's physical address and of its logical twin.
constexpr uint16_t spool_pair_word(size_t area_offset) { return static_cast<uint16_t>(area_offset / 4); }
