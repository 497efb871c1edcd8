// The recording-unit record that the transport-stream multiplexers hand to their writers,
// 76 bytes: the fields the multiplexer writes, then the end times the writer completes.
#pragma once

#include "mpr/utils/mpr_types.h"

namespace RuvTable {

struct RuvInfo {
    UInt8 firstRuv;
    UInt8 lastRuv;
    UInt8 divideRuv;
    UInt32 epuNum;
    UInt32 ruvSize;
    UInt32 ruvTopAddress;
    UInt32 errorCode;
    UInt32 videoInputBufferValue;
    UInt32 audioInputBufferValue;
    UInt32 endScrExtension;
    UInt32 targetVbrBufferValue;
    UInt32 guaranteedVbrBufferValue;
    UInt32 videoEndPts31_0;
    UInt32 audioEndPts31_0;
    UInt32 videoEndDts31_0;
    UInt32 endScrBase31_0;
    UInt8 bits;  // bit 0 videoEndPts32, 1 audioEndPts32, 2 videoEndDts32, 3 endScrBase32
    UInt32 videoEndPts;
    UInt32 audioEndPts;
    UInt32 videoEndDts;
    UInt32 endScrBase;
};
static_assert(sizeof(RuvInfo) == 76, "recording-unit record");

}  // namespace RuvTable
