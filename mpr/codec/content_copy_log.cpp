#include "mpr/codec/content_copy_log.h"

#include "mpr/utils/mpr_log.h"

namespace {
constexpr UInt32 kDetail = 1;  // dropped while the log mask is 0
constexpr UInt32 kTrace = 2;
constexpr UInt32 kErrorLevel = 16;
}  // namespace

void ContentCopyLog::Put(UInt32 level, UInt32 sub, UInt32 d0, UInt32 d1, UInt32 d2) {
    log::Put(level, kMain, sub, d0 & 0xFFFF, d1 & 0xFFFF, d2 & 0xFFFF);
}

void ContentCopyLog::PutErrorCode(UInt32 code) { Put(kErrorLevel, kErrorCode, code >> 16, code & 0xFFFF, 0); }
void ContentCopyLog::PutLocation(UInt32 identifier, UInt32 line) { Put(kTrace, kLocation, identifier, line, 0); }
void ContentCopyLog::PutBegin(UInt32 identifier) { Put(kDetail, kBegin, identifier, 0, 0); }
void ContentCopyLog::PutEnd(UInt32 identifier, UInt32 value) { Put(kDetail, kEnd, identifier, value >> 16, value & 0xFFFF); }

void ContentCopyLog::PutError(UInt32 code, UInt32 identifier, UInt32 line) {
    PutErrorCode(code);
    PutLocation(identifier, line);
}
