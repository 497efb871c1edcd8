#include "ifo/hdavc/CMN/hdavc_packet.h"

#include <cstring>

namespace {
constexpr UInt32 kPacketBadArgument = 0xa0810001;

UInt64 time_stamp(const UInt8* p) {
    return static_cast<UInt64>(p[0] >> 1 & 7) << 30 | static_cast<UInt64>(p[1]) << 22 |
           static_cast<UInt64>(p[2] >> 1) << 15 | static_cast<UInt64>(p[3]) << 7 | static_cast<UInt64>(p[4] >> 1);
}

void put_time_stamp(UInt8 prefix, UInt32 high, UInt32 low, UInt8* p) {
    UInt64 v = static_cast<UInt64>(high & 1) << 32 | low;
    p[0] = static_cast<UInt8>(prefix << 4 | (v >> 30 & 7) << 1 | 1);
    p[1] = static_cast<UInt8>(v >> 22);
    p[2] = static_cast<UInt8>((v >> 15 & 0x7f) << 1 | 1);
    p[3] = static_cast<UInt8>(v >> 7);
    p[4] = static_cast<UInt8>((v & 0x7f) << 1 | 1);
}
}  // namespace

const UInt16 hdAvcIfo_PacketLib::m_pidTable[kKeptPids] = {0x0000, 0x0100, 0x001F, 0x1001, 0x1FFF};

UInt32 hdAvcIfo_PacketLib::NullUnknownPidPackets(UInt32 count, UInt8* buffer) {
    if (buffer == nullptr) return kPacketBadArgument;
    for (UInt32 i = 0; i < count; ++i) {
        UInt8* p = buffer + static_cast<size_t>(i) * kSourcePacketSize;
        UInt16 pid = static_cast<UInt16>((p[5] & 0x1f) << 8 | p[6]);
        bool kept = false;
        for (UInt16 k : m_pidTable) kept = kept || pid == k;
        if (kept) continue;
        p[4] = 0x47;
        p[5] = 0x1F;
        p[6] = 0xFF;
        p[7] = 0x10;
        std::memset(p + 8, 0xFF, kSourcePacketSize - 8);
    }
    return 0;
}

UInt32 hdAvcIfo_PacketLib::GetPtsDts(const UInt8* p, UInt64* pts, UInt64* dts) {
    if (p == nullptr || pts == nullptr || dts == nullptr) return kPacketBadArgument;
    *pts = *dts = ~0ull;
    if (p[4] != 0x47 || (p[5] & 0x40) == 0 || (p[7] & 0x10) == 0) return kPacketBadArgument;
    UInt32 at = 8;
    if ((p[7] & 0x20) != 0) {
        if (p[8] > 183) return kPacketBadArgument;
        at += 1u + p[8];
    }
    // The PES header up to its time stamps must lie inside the packet.
    if (at + 9 > kSourcePacketSize) return kPacketBadArgument;
    const UInt8* pes = p + at;
    static constexpr UInt8 kNoHeader[] = {0xBC, 0xBE, 0xBF, 0xF0, 0xF1, 0xF2, 0xF8, 0xFF};
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return kPacketBadArgument;
    for (UInt8 id : kNoHeader)
        if (pes[3] == id) return kPacketBadArgument;
    if ((pes[7] & 0x80) == 0) return kPacketBadArgument;
    bool withDts = pes[7] >= 0xC0;
    if (at + (withDts ? 19u : 14u) > kSourcePacketSize) return kPacketBadArgument;
    *pts = time_stamp(pes + 9);
    *dts = withDts ? time_stamp(pes + 14) : *pts;
    return 0;
}

UInt32 hdAvcIfo_PESHeader::MakeHeader(const PESHeaderInfo* info, UInt8* b) {
    if (info == nullptr || b == nullptr) return kPacketBadArgument;
    UInt8 dataLength = info->timeStampMode == 0 ? 5 : info->timeStampMode == 1 ? 10 : 0;
    UInt64 packetLength = static_cast<UInt64>(dataLength) + info->payloadLength + 3;
    if (packetLength >= 65536) packetLength = 0;
    b[0] = 0;
    b[1] = 0;
    b[2] = 1;
    b[3] = info->streamId;
    b[4] = static_cast<UInt8>(packetLength >> 8);
    b[5] = static_cast<UInt8>(packetLength);
    b[6] = 0x85;
    b[7] = info->timeStampMode == 0 ? 0x80 : info->timeStampMode == 1 ? 0xC0 : 0x00;
    b[8] = dataLength;
    if (dataLength >= 5) put_time_stamp(info->timeStampMode == 1 ? 3 : 2, info->ptsHigh, info->pts, b + 9);
    if (dataLength == 10) put_time_stamp(1, info->dtsHigh, info->dts, b + 14);
    return 0;
}
