// The remaining-capacity interface a movie writer feeds: it keeps what the writer and its
// write unit hand in (recording mode, the DFS's parameter block, the calculation record,
// the volume excerpt, the bytes still pending) and answers GetRemCap from the volume's free
// space. The calculators by medium come with the feature core.
#pragma once

#include "mpr/utils/mpr_types.h"
#include "platform/sys/sys.h"

struct RemcapResult {
    UInt32 movieRecRemain[8];     // seconds per recording mode FX..LP, 5.1-channel audio
    UInt32 movieRecRemain2ch[8];  // the same with 2-channel audio
    UInt32 movieRecordingStillRecRemain;
    UInt64 remainCapacity;
    UInt64 remainCapacityForHighBitrate;
    UInt64 realRemainCapacity;
    UInt64 realRemainCapacityForHighBitrate;
    UInt32 clusterSize;
};

class RemcapIfForWriter {
public:
    // Volume excerpt: the six words of the volume information from its sectors-per-ECC-block
    // field: ECC sectors, cluster bytes, total clusters, free clusters, free block clusters, 1.
    enum Excerpt : UInt32 { kEccSectors = 0, kClusterBytes = 1, kTotalClusters = 2, kFreeClusters = 3 };
    static constexpr UInt32 kStillBytes = 4u << 20;  // one still while recording

    RemcapIfForWriter();
    virtual ~RemcapIfForWriter();
    RemcapIfForWriter(const RemcapIfForWriter&) = delete;
    RemcapIfForWriter& operator=(const RemcapIfForWriter&) = delete;

    // -1 = none.
    void SetRecParam(Int32 recModeIndex, Int32 audioIndex);
    // Any argument may be null; a null one keeps what was given before.
    void SetDfsRemainCalcParameters(const UInt32 params[11], const UInt32 calcRecord[6], const UInt32 excerpt[6],
                                    const UInt32* pendingBytes);
    // Free bytes of the last excerpt less the pending bytes; times at the modes' rates.
    UInt32 GetRemCap(RemcapResult* result, UInt32 mode);

    // What was handed in (for status dumps and tests).
    Int32 GetRecModeIndex() const;
    UInt32 GetPendingBytes() const;
    UInt32 GetSetCount() const;
    void GetExcerpt(UInt32 excerpt[6]) const;

    // The next `times` GetRemCap calls fail with code.
    void ScriptFailure(UInt32 code, UInt32 times);

private:
    mutable sys::Mutex m_mutex;
    Int32 m_recModeIndex;
    Int32 m_audioIndex;
    UInt32 m_params[11];
    UInt32 m_calcRecord[6];
    UInt32 m_excerpt[6];
    UInt32 m_pendingBytes;
    UInt32 m_setCount;
    UInt32 m_failCode;
    UInt32 m_failTimes;
};
