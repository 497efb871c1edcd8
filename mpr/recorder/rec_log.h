// RecLog: the binary event records of a recording media object's sequence, written into
// the media core's event log under main id 33. The log kind goes into the top bits of
// each sub id (kind 1: 0x4000, kind 2: 0x8000); the movie media write kind 0, the
// thumbnail recording kind 2. (The recorder interface's own calls are traced by the
// recorder, RecorderMcmd::Trace.) Data words are 16 bits wide, so 32-bit values travel as
// their high and low halves.
#pragma once

#include "mpr/utils/mpr_types.h"

class RecLog {
public:
    static constexpr UInt32 kMain = 33;
    static constexpr UInt32 kMaskTrace = 2;
    static constexpr UInt32 kMaskStep = 16;

    explicit RecLog(UInt32 kind) : m_kind(kind) {}
    virtual ~RecLog() = default;

    UInt32 GetKind() const { return m_kind; }
    // 0x200: the state machine went from one state to another.
    void PutState(UInt32 from, UInt32 to) const;
    // 0x300 + id: an upward callback to the recorder.
    void PutCallback(UInt32 id) const;
    // 0x400 + class + code: a filter's callback taken, with its error code and the state
    // it was taken in.
    void PutFilterCallback(UInt32 target, UInt32 event, UInt32 code, UInt32 state) const;
    // 0x500 + code: an information record of three values.
    void PutInfo(UInt32 code, UInt32 a, UInt32 b, UInt32 c) const;
    // 0x600 + code under mask 16: a thumbnail recording step with a value and the number
    // naming the place that wrote it.
    void PutStep(UInt32 code, UInt32 value, UInt32 place) const;

    // The class (0x10 x target) and code of a filter callback's record; 0 for a target
    // that records none.
    static UInt32 FilterCode(UInt32 target, UInt32 event);
    // The class (0x80) and code of a thumbnail writer's callback in the thumbnail recording
    // (kind 2): ready 1, write 3, stop 6, another event 14.
    static UInt32 ThumbnailWriterCode(UInt32 event);

private:
    UInt32 Sub(UInt32 sub) const;
    UInt32 m_kind;
};
