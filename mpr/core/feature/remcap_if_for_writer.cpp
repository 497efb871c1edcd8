/*
 * Keeps the latest figures a writer hands in and turns them into remaining space and recording
 * times on request. The setters only store; GetRemCap does the arithmetic on the stored excerpt
 * and pending bytes at each call. One mutex guards all the state, so a query sees the values of a
 * whole setter call.
 */
#include "mpr/core/feature/remcap_if_for_writer.h"

#include <cstring>

namespace {
// Stream rates of the recording modes FX, FH, FS, XP, HQ+, HQ, SP, LP in bytes per second.
constexpr UInt64 kRemcapModeBytesPerSecond[8] = {3000000, 2125000, 1500000, 1125000, 1000000, 750000, 625000, 312500};
}  // namespace

// With the excerpt zeroed, GetRemCap succeeds but reports no space until an excerpt is set.
RemcapIfForWriter::RemcapIfForWriter()
    : m_recModeIndex(-1), m_audioIndex(-1), m_params(), m_calcRecord(), m_excerpt(), m_pendingBytes(0),
      m_setCount(0), m_failCode(0), m_failTimes(0) {}

RemcapIfForWriter::~RemcapIfForWriter() = default;

void RemcapIfForWriter::SetRecParam(Int32 recModeIndex, Int32 audioIndex) {
    m_mutex.lock();
    m_recModeIndex = recModeIndex;
    m_audioIndex = audioIndex;
    m_mutex.unlock();
}

void RemcapIfForWriter::SetDfsRemainCalcParameters(const UInt32 params[11], const UInt32 calcRecord[6],
                                                   const UInt32 excerpt[6], const UInt32* pendingBytes) {
    m_mutex.lock();
    // The size comes from the member because an array parameter is really a pointer.
    if (params != nullptr) std::memcpy(m_params, params, sizeof m_params);
    if (calcRecord != nullptr) std::memcpy(m_calcRecord, calcRecord, sizeof m_calcRecord);
    if (excerpt != nullptr) std::memcpy(m_excerpt, excerpt, sizeof m_excerpt);
    if (pendingBytes != nullptr) m_pendingBytes = *pendingBytes;
    ++m_setCount;
    m_mutex.unlock();
}

UInt32 RemcapIfForWriter::GetRemCap(RemcapResult* result, UInt32) {
    if (result == nullptr) return 1;
    m_mutex.lock();
    // A scripted failure leaves the result untouched; a null result returns earlier and uses none
    // up.
    if (m_failTimes != 0) {
        --m_failTimes;
        UInt32 code = m_failCode;
        m_mutex.unlock();
        return code;
    }
    std::memset(static_cast<void*>(result), 0, sizeof *result);
    // Widened before multiplying: 200,000 clusters of 32,768 bytes are 6,553,600,000, beyond 32
    // bits.
    UInt64 free = static_cast<UInt64>(m_excerpt[kFreeClusters]) * m_excerpt[kClusterBytes];
    // Unsigned subtraction would wrap to a huge value if more were pending than free, so it stops
    // at 0.
    UInt64 usable = free > m_pendingBytes ? free - m_pendingBytes : 0;
    for (int i = 0; i < 8; ++i) {
        UInt64 seconds = usable / kRemcapModeBytesPerSecond[i];
        // Whole seconds, rounded down and capped at 32 bits: 6,553,600,000 bytes give 2184 at
        // index 0 and 20971 at index 7.
        result->movieRecRemain[i] = seconds > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(seconds);
        result->movieRecRemain2ch[i] = result->movieRecRemain[i];
    }
    result->movieRecordingStillRecRemain = static_cast<UInt32>(usable / kStillBytes);
    result->remainCapacity = usable;
    result->remainCapacityForHighBitrate = usable;
    // The real figures leave the pending bytes in.
    result->realRemainCapacity = free;
    result->realRemainCapacityForHighBitrate = free;
    result->clusterSize = m_excerpt[kClusterBytes];
    m_mutex.unlock();
    return 0;
}

Int32 RemcapIfForWriter::GetRecModeIndex() const {
    m_mutex.lock();
    Int32 v = m_recModeIndex;
    m_mutex.unlock();
    return v;
}

UInt32 RemcapIfForWriter::GetPendingBytes() const {
    m_mutex.lock();
    UInt32 v = m_pendingBytes;
    m_mutex.unlock();
    return v;
}

UInt32 RemcapIfForWriter::GetSetCount() const {
    m_mutex.lock();
    UInt32 v = m_setCount;
    m_mutex.unlock();
    return v;
}

void RemcapIfForWriter::GetExcerpt(UInt32 excerpt[6]) const {
    m_mutex.lock();
    std::memcpy(excerpt, m_excerpt, sizeof m_excerpt);
    m_mutex.unlock();
}

// Replaces any failures still outstanding; times 0 cancels them.
void RemcapIfForWriter::ScriptFailure(UInt32 code, UInt32 times) {
    m_mutex.lock();
    m_failCode = code;
    m_failTimes = times;
    m_mutex.unlock();
}
