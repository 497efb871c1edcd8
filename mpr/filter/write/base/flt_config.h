// FltConfig: the default write parameters of the movie stream writers, per recording
// format and kind of medium: how often a writer writes before it flushes, the buffer it
// keeps back for stills taken while recording, and the sizes and alignments of its writes.
// The record filter managers and the movie recorder ask for the current medium's record and
// copy what they need into the writer's initialisation; a few defaults come from the
// backup store at media-core start-up.
//
// Threads: GetWriteParam fills one shared record, so callers (the managers' and the
// recorder's threads during recording set-up, one at a time) copy it before the next call.
#pragma once

#include "mpr/utils/mpr_types.h"

class FltConfig {
public:
    // Modes by medium kind: DVD, HDD, memory card, internal flash; callers pass kModeOther
    // for any other kind.
    enum Mode : UInt32 { kModeDvd = 0, kModeHdd = 1, kModeCard = 2, kModeFlash = 3, kModeOther = 4 };
    static constexpr UInt32 kFormats = 3;
    static constexpr UInt32 kModes = 4;

    struct WriteParam {
        UInt32 intervalWriteAndFlush;
        UInt32 inhibitWriteStillBufSize;
        UInt32 ruvLimitSize;
        UInt32 streamBufferAlignmentSize;
        UInt32 blockSizeOfWriting;
        UInt32 alignmentSizeOfWriting;
        UInt8 b_enableUnderAlignmentSize;
        UInt8 b_nextRuvWriteAlignment;
        UInt32 nextRuvWriteAlignmentSize;
        UInt8 b_openFileForHddRec;
        UInt8 b_extraFlag;
    };

    // `size` is the stream buffer's size, `clusterSize` the medium's cluster size. A mode
    // or format outside the table is answered as a memory card of format 0.
    static const WriteParam* GetWriteParam(UInt32 format, UInt32 mode, UInt32 size, UInt32 clusterSize);
    // The start-up override of intervalWriteAndFlush from the backup store.
    static void LoadDefaults();
    // The row of the table (for the console and the tests).
    static const UInt32* GetDefault(UInt32 format, UInt32 mode) { return m_default[format][mode]; }

private:
    static UInt32 m_default[kFormats][kModes][6];
    static WriteParam m_writeParam;
};
