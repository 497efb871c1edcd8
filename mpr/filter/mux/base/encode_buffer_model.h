// The decoder-side buffer models of the transport-stream multiplexers, against the
// multiplexer's 27 MHz system clock: EncodeBufferModel for the video buffer (frame sizes,
// decoding times, bytes buffered) and FrameTimeTable for a stream modelled by times only.
// Times come in 90 kHz units and are kept × 300. On the multiplexer's thread, no locks.
#pragma once

#include "mpr/utils/mpr_types.h"

class EncodeBufferModel {
public:
    enum Result : UInt32 { ER_FRAME_TOO_LARGE = 0x62002004, ER_TABLE_FULL = 0x62002005, ER_OVERFLOW = 0x62002006 };
    static constexpr UInt32 kSlots = 64;

    // The multiplexer's record for the model.
    struct Param {
        UInt32 ebSize;
        UInt32 ebBufferingSize;  // initially buffered bytes
        UInt32 ebFrameLimit;
        const UInt64* p_clock;
    };
    struct FrameTbl {
        UInt32 num;
        UInt32 idx;
        UInt32 size[kSlots];
        UInt64 time[kSlots];
    };

    EncodeBufferModel();
    void Init(const Param* param);
    void Clear();
    UInt32 AddFrame(UInt32 size, UInt64 time90k);
    UInt32 AddBufferingSize(UInt32 size);
    bool CanBuffer(UInt32 size) const;
    bool CanAddFrame(UInt32 size, UInt64 time90k) const;
    UInt32 Update();
    UInt32 GetBufferingSize() const { return m_ebBufferingSize; }
    UInt32 GetFrameNum() const { return m_frameTbl.num; }
    void Dump() const;

private:
    UInt32 m_ebSize;
    UInt32 m_ebFrameLimit;
    UInt32 m_ebBufferingSize;
    const UInt64* mp_clock;
    FrameTbl m_frameTbl;
};

class FrameTimeTable {
public:
    static constexpr UInt32 kSlots = 64;

    FrameTimeTable();
    void Init(UInt32 limit, const UInt64* p_clock);
    UInt32 Add(UInt64 time90k);
    bool CanAdd(UInt64 time90k) const;
    UInt32 Update();
    UInt32 GetNum() const { return m_num; }

private:
    UInt32 m_limit;
    const UInt64* mp_clock;
    UInt32 m_num;
    UInt32 m_idx;
    UInt64 m_time[kSlots];
};
