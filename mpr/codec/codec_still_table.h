// The codec's still-information table in shared memory: one 88-byte record per encoded
// still, which the codec writes and the still encoder's interface reads (the simulated codec
// lays them out from the same definition).
#pragma once

#include "mpr/utils/mpr_types.h"

struct StillArea {
    UInt32 topAddress;  // physical
    UInt32 size;
};

// One record of the codec's still-information table.
struct StillInfoRecord {
    UInt32 header;
    UInt32 captureId;
    StillArea exifInfoArea;
    StillArea mainJpegReservedArea;
    StillArea mainJpegArea;
    StillArea vgaJpegReservedArea;
    StillArea vgaJpegArea;
    StillArea thumbnailJpegArea;
    StillArea screenNailJpegArea;
    StillArea rawArea;
    StillArea vgaYuvArea;
    StillArea usedArea;
};
static_assert(sizeof(StillInfoRecord) == 88, "still-information record");
