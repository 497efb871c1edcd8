#include "mpr/codec/codec_mon_lib.h"

#include "mpr/utils/mpr_log.h"

namespace {
constexpr UInt32 kTraceKind = 2;
constexpr UInt32 kErrorKind = 16;
constexpr UInt32 kSubCommand = 0x0000;
constexpr UInt32 kSubCallback = 0x1000;
constexpr UInt32 kSubError = 0x4000;
constexpr UInt32 kSubWarning = 0x3000;
constexpr UInt32 kSubEvent = 0x2000;

void put(UInt32 kind, UInt32 interfaceId, UInt32 sub, UInt32 id, UInt32 data) {
    log::Put(kind, CodecMonLib::kMainBase + interfaceId, sub, id, data >> 16, data & 0xFFFF);
}
}  // namespace

UInt32 CodecMonLib::s_drvDebugSwitch = 2;

void CodecMonLib::LogCommand(UInt32 interfaceId, UInt32 logId, UInt32 data) {
    put(kTraceKind, interfaceId, kSubCommand, logId, data);
}

void CodecMonLib::LogCallback(UInt32 interfaceId, UInt32 logId, UInt32 data) {
    put(kTraceKind, interfaceId, kSubCallback, logId, data);
}

void CodecMonLib::LogError(UInt32 interfaceId, UInt32 code, UInt32 data) {
    put(kErrorKind, interfaceId, kSubError, code >> 16, (code & 0xFFFF) << 16 | (data & 0xFFFF));
}

void CodecMonLib::LogWarning(UInt32 interfaceId, UInt32 code, UInt32 data) {
    put(kErrorKind, interfaceId, kSubWarning, code >> 16, (code & 0xFFFF) << 16 | (data & 0xFFFF));
}

void CodecMonLib::LogEvent(UInt32 interfaceId, UInt32 eventId, UInt32 data) {
    put(kTraceKind, interfaceId, kSubEvent, eventId, data);
}
