// Stream bytes rather than database files: source packets (192 bytes, a 4-byte arrival
// header before the transport packet) turned into padding except the system packets, the
// PTS and DTS of the PES packet starting in a source packet, and the PES header written
// before a graphics segment.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_PacketLib {
public:
    static constexpr UInt32 kSourcePacketSize = 192;
    static constexpr UInt32 kKeptPids = 5;
    // PAT, PMT, SIT, PCR and null packets are kept.
    static const UInt16 m_pidTable[kKeptPids];

    // Every packet of another PID becomes a null packet; the 4-byte headers stay.
    static UInt32 NullUnknownPidPackets(UInt32 count, UInt8* buffer);
    // The 33-bit PTS and DTS (the PTS when there is none) of the PES packet that starts in
    // the source packet; both all ones when it has none.
    static UInt32 GetPtsDts(const UInt8* packet, UInt64* pts, UInt64* dts);
};

struct PESHeaderInfo {
    UInt8 streamId;
    UInt32 payloadLength;
    UInt32 timeStampMode;  // 0 PTS, 1 PTS and DTS, other none
    UInt32 ptsHigh;        // bit 32 in bit 0
    UInt32 pts;
    UInt32 dtsHigh;
    UInt32 dts;
};

class hdAvcIfo_PESHeader {
public:
    // 9, 14 or 19 bytes into the buffer (room for 19).
    static UInt32 MakeHeader(const PESHeaderInfo* info, UInt8* buffer);
};
