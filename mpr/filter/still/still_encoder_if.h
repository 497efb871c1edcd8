// The still graph of movie recording: StillEncoderIf, the passive interface to the codec's
// still encoder, offers the encoded stills as 88-byte still-information records from the
// codec's table in shared memory; StillJointFilter hands them to up to four consumers.
// The read index (the host's) and the write index (the codec's) live in shared memory;
// each side writes only its own.
#pragma once

#include <cstdint>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_still_table.h"
#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_types.h"

// The codec driver's still-encoder owner: its completion thread delivers factor 8 here.
class StillEncoderIf : public BaseFilter, public CodecDrvOwner {
public:
    enum Command : UInt32 { CMD_ENCODE = 3, EVT_ENCODE_COMPLETE = 4 };
    enum Result : UInt32 {
        ER_UNKNOWN_COMMAND = 0x1600EEFE, ER_CODEC_COMMAND = 0x1600EEF0, ER_WRITE_INDEX = 0x16004001,
        ER_READ_INDEX_STUCK = 0x16004002, ER_UNEXPECTED_FACTOR = 0x5000000D
    };
    enum Word : UInt32 {
        W_MODE = 0, W_TABLE = 2, W_ENTRIES = 3, W_TABLE_OFFSET = 4, W_BUFFER = 6, W_BUFFER_SIZE = 7,
        W_BUFFER_OFFSET = 8, W_READ_INDEX = 10, W_READ_INDEX_OFFSET = 12, W_WRITE_INDEX = 14,
        W_WRITE_INDEX_OFFSET = 16, W_FIFTH = 18, W_NINTH = 19, W_LAST = 20, kWords = 24
    };
    // The recorder's parameter record: 24 words, addresses as this process sees them and
    // offsets as virtual minus physical (so words are as wide as an address here).
    struct Param {
        uintptr_t w[kWords];
    };

    StillEncoderIf();
    ~StillEncoderIf() override;

    UInt32 SetParam(const Param* param);
    UInt32 Control(UInt32 command) override;
    // The codec driver's completion thread.
    void Complete(UInt32 factor);
    void CodecEvent(UInt32 factor, UInt32 result) override;
    // The codec monitor's "SENCINIT" and "ENCSINFO" dumps of this encoder.
    void DumpInitParam() const;
    void DumpStatus() const;  // its state, the host's read and the codec's write index
    void DumpStillInfo() const;
    // Where the console's "FILL" and "DUMP" find the shared areas (CodecMonLib::StillBuffer):
    // the stream buffer, the information table and the host's and the codec's index words.
    void GetArea(UInt32 buffer, UInt8** start, UInt32* extent) const;
    EncodeStillInfoOutputPlug* GetOutputPlug() { return mp_outputPlug; }

    static UInt32 GetStillInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetStillInfoReadIndexNum(unsigned long n, void* owner);

private:
    volatile UInt32* ReadIndexWord() const;
    volatile UInt32* WriteIndexWord() const;
    const StillInfoRecord* Record(UInt32 index) const;

    EncodeStillInfoOutputPlug* mp_outputPlug;
    Param m_param;
    UInt32 m_result;
};

class StillJointFilter : public BaseFilter {
public:
    enum Result : UInt32 { ER_OUTPUT_INDEX = 0x69800002, ER_NO_STILL_INFO = 0x69800003 };
    static constexpr UInt32 kOutputs = 4;
    static constexpr UInt32 kLogMain = 110;

    StillJointFilter();
    ~StillJointFilter() override;

    UInt32 Control(UInt32) override { return 0; }
    UInt32 ConnectOutputPlug(EncodeStillInfoInputPlug* consumer, UInt32 index);
    UInt32 DisconnectOutputPlug(UInt32 index);
    EncodeStillInfoInputPlug* GetInputPlug() { return mp_inputPlug; }

    static UInt32 GetInputStillInfoList(BaseList* list, void* owner);
    static UInt32 DestructInputStillInfo(unsigned long n, void* owner);
    static UInt32 GetOutputStillInfoList(BaseList* list, void* owner);
    static UInt32 DestructOutputStillInfo(unsigned long n, void* owner);

private:
    EncodeStillInfoInputPlug* mp_inputPlug;
    EncodeStillInfoOutputPlug* mp_outputPlug[kOutputs];
};
