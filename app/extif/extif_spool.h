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

struct SpoolHeader {
    uint32_t type;                 // word 0: SPOOL_RECORD_TYPE_STILL for a still
    uint32_t words1_4[4];
    uint32_t object;               // word 5: slot 0's object number; echoed big-endian in every completion
    uint8_t reserved1[2580 - 24];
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
    uint8_t reserved5[3652 - 2772];
    SpoolArea mpoArea[2];          // words 913-918
    uint32_t mpoOffset;            // word 919
    uint32_t mpoTotal;             // word 920
};
static_assert(offsetof(SpoolHeader, object) == 20, "spool header layout");
static_assert(offsetof(SpoolHeader, jpegArea) == 2580 && offsetof(SpoolHeader, jpegOffset) == 2604 &&
                  offsetof(SpoolHeader, jpegTotal) == 2644,
              "spool header layout");
static_assert(offsetof(SpoolHeader, rawArea) == 2648 && offsetof(SpoolHeader, rawOffset) == 2672 &&
                  offsetof(SpoolHeader, rawSecond) == 2704 && offsetof(SpoolHeader, rawFirstSize) == 2716,
              "spool header layout");
static_assert(offsetof(SpoolHeader, date) == 2764, "spool header layout");
static_assert(offsetof(SpoolHeader, mpoArea) == 3652 && offsetof(SpoolHeader, mpoOffset) == 3676 &&
                  offsetof(SpoolHeader, mpoTotal) == 3680,
              "spool header layout");

constexpr uint32_t SPOOL_HEADER_SIZE = sizeof(SpoolHeader);
constexpr uint32_t SPOOL_HEADER_WORDS = SPOOL_HEADER_SIZE / 4;
static_assert(SPOOL_HEADER_WORDS == 921, "spool header layout");

// The word of an area's physical address and of its logical twin.
constexpr uint16_t spool_pair_word(size_t area_offset) { return static_cast<uint16_t>(area_offset / 4); }
