#include "mpr/filter/write/base/flt_config.h"

#include "flashbackup/backuplib/backup_lib.h"

UInt32 FltConfig::m_default[kFormats][kModes][6] = {
    {{1, 1, 0, 0x18000, 0x18000, 0x18000},
     {4, 0x380000, 0x400000, 0, 0, 0x400000},
     {4, 0x680000, 0x400000, 0, 0, 0},
     {4, 0x680000, 0x400000, 0, 0, 0}},
    {{1, 1, 0, 0x8000, 0x8000, 0x8000},
     {1, 0x600000, 0x800000, 0, 0, 0x400000},
     {1, 0xA00000, 0x800000, 0, 0, 0},
     {1, 0xA00000, 0x800000, 0, 0, 0}},
    {{1, 1, 0, 0x18000, 0x18000, 0x18000},
     {6, 0x380000, 0x400000, 0, 0, 0x400000},
     {6, 0x680000, 0x400000, 0, 0, 0},
     {6, 0x680000, 0x400000, 0, 0, 0}},
};

FltConfig::WriteParam FltConfig::m_writeParam{};

namespace {

// The backup-store items of intervalWriteAndFlush, per format and mode.
constexpr UInt32 kIntervalItems[FltConfig::kFormats][FltConfig::kModes] = {
    {0x101FF00, 0x101FF00, 0x1016B00, 0x1016C00},
    {0x101FF00, 0x101FF00, 0x1016700, 0x1016800},
    {0x101FF00, 0x101FF00, 0x1015100, 0x1015200},
};

}  // namespace

const FltConfig::WriteParam* FltConfig::GetWriteParam(UInt32 format, UInt32 mode, UInt32 size, UInt32 clusterSize) {
    if (format >= kFormats) format = 0;
    if (mode >= kModes) mode = kModeCard;  // no row of its own: the camera's usual medium
    const UInt32* row = m_default[format][mode];
    WriteParam& p = m_writeParam;
    p.intervalWriteAndFlush = row[0];
    p.inhibitWriteStillBufSize = row[1];
    p.ruvLimitSize = row[2];
    p.streamBufferAlignmentSize = row[3];
    p.blockSizeOfWriting = row[4];
    p.alignmentSizeOfWriting = row[5];
    p.b_nextRuvWriteAlignment = 0;
    p.nextRuvWriteAlignmentSize = 0;
    if (mode == kModeDvd) {
        p.b_extraFlag = 0;
        p.ruvLimitSize = size - 0x500000;
        p.b_enableUnderAlignmentSize = 0;
        p.b_openFileForHddRec = 0;
    } else {
        p.b_extraFlag = 1;
        p.blockSizeOfWriting = size;
        if (mode == kModeHdd) {
            p.streamBufferAlignmentSize = size;
        } else {
            p.alignmentSizeOfWriting = clusterSize;
            p.streamBufferAlignmentSize = clusterSize;
        }
        p.b_enableUnderAlignmentSize = 1;
        p.b_openFileForHddRec = 1;
    }
    return &m_writeParam;
}

void FltConfig::LoadDefaults() {
    // Each load starts from the table's own intervals: a store read again after a start that
    // changed them (or that cannot be read now) gives what it holds, not what an earlier load
    // left.
    static const auto kBuiltIn = [] {
        struct Intervals {
            UInt32 value[kFormats][kModes];
        } intervals{};
        for (UInt32 format = 0; format < kFormats; ++format)
            for (UInt32 mode = 0; mode < kModes; ++mode) intervals.value[format][mode] = m_default[format][mode][0];
        return intervals;
    }();
    UInt8 buffer = 0;  // one buffer for every read, as the store's items are one byte
    for (UInt32 format = 0; format < kFormats; ++format)
        for (UInt32 mode = 0; mode < kModes; ++mode) {
            m_default[format][mode][0] = kBuiltIn.value[format][mode];
            // A failed read keeps the default, whatever the buffer holds from before.
            if (BackupLib::GetEepData(kIntervalItems[format][mode], 1, &buffer) == BackupLib::kOk)
                m_default[format][mode][0] = buffer;
        }
}
