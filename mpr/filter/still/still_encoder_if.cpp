#include "mpr/filter/still/still_encoder_if.h"

#include <cstring>

#include "mpr/filter/still/still_codec_drv.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

// The codec monitor's records: main id 0x50 + interface (3, the still encoder), sub id the
// record kind, then the code's low half and the parameter's two halves.
constexpr UInt32 kStillIf = 3;
enum SeiKind : UInt32 { SEI_ERROR = 0, SEI_WARNING = 1, SEI_COMMAND = 2, SEI_CALLBACK = 3, SEI_EVENT = 4 };

void sei_log(UInt32 kind, UInt32 code, UInt32 param) {
    log::Put(1, 0x50 + kStillIf, kind, code & 0xFFFF, param >> 16, param & 0xFFFF);
}

}  // namespace

StillEncoderIf::StillEncoderIf() : mp_outputPlug(nullptr), m_param(), m_result(0) {
    m_filterState = 0;
    StillCodecDrv::mp_stillEncoderOwner = this;
    mp_outputPlug = new EncodeStillInfoOutputPlug(&StillEncoderIf::GetStillInfoReadPointer,
                                                  &StillEncoderIf::SetStillInfoReadIndexNum, this);
    sei_log(SEI_EVENT, 0, 0);  // created
}

StillEncoderIf::~StillEncoderIf() {
    if (StillCodecDrv::mp_stillEncoderOwner == this) StillCodecDrv::mp_stillEncoderOwner = nullptr;
    mp_outputPlug->Disconnect();  // the peer must not keep a plug that is gone
    delete mp_outputPlug;
    sei_log(SEI_EVENT, 1, 0);  // destroyed
}

UInt32 StillEncoderIf::SetParam(const Param* param) {
    if (param != nullptr) m_param = *param;
    sei_log(SEI_COMMAND, 0x4004, 0);
    return 0;
}

volatile UInt32* StillEncoderIf::ReadIndexWord() const {
    return reinterpret_cast<volatile UInt32*>(m_param.w[W_READ_INDEX]);
}

volatile UInt32* StillEncoderIf::WriteIndexWord() const {
    return reinterpret_cast<volatile UInt32*>(m_param.w[W_WRITE_INDEX]);
}

const StillInfoRecord* StillEncoderIf::Record(UInt32 index) const {
    return reinterpret_cast<const StillInfoRecord*>(m_param.w[W_TABLE] + uintptr_t{index} * sizeof(StillInfoRecord));
}

UInt32 StillEncoderIf::Control(UInt32 command) {
    if (command != CMD_ENCODE) {
        sei_log(SEI_ERROR, ER_UNKNOWN_COMMAND, command);
        return ER_UNKNOWN_COMMAND;
    }
    m_filterState = 1;
    const uintptr_t* w = m_param.w;
    auto phys = [](uintptr_t address, uintptr_t offset) { return static_cast<UInt32>(address - offset); };
    StillBufConfigParam config{static_cast<UInt8>(w[W_MODE]),
                               phys(w[W_BUFFER], w[W_BUFFER_OFFSET]),
                               static_cast<UInt32>(w[W_BUFFER_SIZE]),
                               static_cast<UInt32>(w[W_FIFTH]),
                               phys(w[W_BUFFER], w[W_BUFFER_OFFSET]),
                               phys(w[W_TABLE], w[W_TABLE_OFFSET]),
                               static_cast<UInt16>(w[W_ENTRIES]),
                               0,
                               static_cast<UInt32>(w[W_NINTH]),
                               phys(w[W_READ_INDEX], w[W_READ_INDEX_OFFSET]),
                               phys(w[W_WRITE_INDEX], w[W_WRITE_INDEX_OFFSET]),
                               static_cast<UInt32>(w[W_LAST])};
    // The first record to read is record 0.
    if (ReadIndexWord() != nullptr) *ReadIndexWord() = static_cast<UInt32>(w[W_ENTRIES]) - 1;
    sei_log(SEI_COMMAND, 0x4001, 0);
    UInt32 rc = StillCodecDrv::StillBufConfig(&config);
    sei_log(SEI_COMMAND, 0x0001, rc);
    if (rc != 0) {
        sei_log(SEI_ERROR, ER_CODEC_COMMAND, rc);
        rc = ER_CODEC_COMMAND;
    }
    m_filterState = 0;
    m_result = rc;
    sei_log(SEI_CALLBACK, 0x4001, rc);
    UInt32 param = rc;
    Callback(CMD_ENCODE, &param, sizeof param, false);
    return 0;
}

void StillEncoderIf::Complete(UInt32 factor) {
    m_result = 0;
    if (factor == 8) {
        if (m_param.w[W_MODE] != 1) return;
        m_filterState = 0;
        sei_log(SEI_CALLBACK, 0x4003, 0);
        UInt32 param = 0;
        Callback(EVT_ENCODE_COMPLETE, &param, sizeof param, false);
        return;
    }
    sei_log(SEI_ERROR, ER_UNEXPECTED_FACTOR, factor);
    MonLib::PutStr("Get illegal event !!  eventfactor = ");
    MonLib::PutDec(factor);
    MonLib::PutCrLf();
}

UInt32 StillEncoderIf::GetStillInfoReadPointer(BaseList* list, void* owner) {
    StillEncoderIf* self = static_cast<StillEncoderIf*>(owner);
    if (list == nullptr) return BaseFilter::E_INVALID_ARG;
    list->Clear();
    if (self == nullptr || self->ReadIndexWord() == nullptr || self->WriteIndexWord() == nullptr) return 0;
    UInt32 count = static_cast<UInt32>(self->m_param.w[W_ENTRIES]);
    UInt32 w = *self->WriteIndexWord();
    UInt32 r = *self->ReadIndexWord();
    if (count == 0 || w >= count || r >= count) {
        sei_log(SEI_ERROR, ER_WRITE_INDEX, w);
        return 0;
    }
    UInt32 n = (w + count - r) % count;
    for (UInt32 k = 1; k <= n && !list->IsFull(); ++k) {
        UInt32 index = (r + k) % count;
        list->Add(const_cast<StillInfoRecord*>(self->Record(index)), sizeof(StillInfoRecord));
    }
    return 0;
}

UInt32 StillEncoderIf::SetStillInfoReadIndexNum(unsigned long n, void* owner) {
    StillEncoderIf* self = static_cast<StillEncoderIf*>(owner);
    if (self == nullptr || self->ReadIndexWord() == nullptr || self->WriteIndexWord() == nullptr) {
        return BaseFilter::E_INVALID_ARG;
    }
    UInt32 count = static_cast<UInt32>(self->m_param.w[W_ENTRIES]);
    UInt32 result = 0;
    for (unsigned long i = 0; i < n; ++i) {
        UInt32 r = *self->ReadIndexWord();
        if (count == 0 || r == *self->WriteIndexWord()) {
            sei_log(SEI_WARNING, ER_READ_INDEX_STUCK, static_cast<UInt32>(n));
            return result != 0 ? result : static_cast<UInt32>(ER_READ_INDEX_STUCK);
        }
        r = (r + 1) % count;
        *self->ReadIndexWord() = r;
        self->m_filterState = 2;
        UInt32 captureId = self->Record(r)->captureId;
        sei_log(SEI_COMMAND, 0x4002, (r << 16) | (captureId & 0xFFFF));
        StillBufReleaseParam release{static_cast<UInt8>(self->m_param.w[W_MODE]), r, captureId};
        UInt32 rc = StillCodecDrv::StillBufRelease(&release);
        sei_log(SEI_COMMAND, 0x0001, rc);
        if (rc != 0) {
            sei_log(SEI_ERROR, ER_CODEC_COMMAND, rc);
            result = ER_CODEC_COMMAND;
        }
        self->m_filterState = 0;
    }
    return result;
}

// ---- the joint ------------------------------------------------------------------------------------

StillJointFilter::StillJointFilter() : mp_inputPlug(nullptr), mp_outputPlug() {
    mp_inputPlug = new EncodeStillInfoInputPlug(&StillJointFilter::GetInputStillInfoList,
                                                &StillJointFilter::DestructInputStillInfo, this);
    log::Put(2, kLogMain, 256, 0, 0, 0);
}

StillJointFilter::~StillJointFilter() {
    for (UInt32 i = 0; i < kOutputs; ++i) {
        if (mp_outputPlug[i] != nullptr) mp_outputPlug[i]->Disconnect();
        delete mp_outputPlug[i];
    }
    mp_inputPlug->Disconnect();
    delete mp_inputPlug;
    log::Put(2, kLogMain, 257, 0, 0, 0);
}

UInt32 StillJointFilter::ConnectOutputPlug(EncodeStillInfoInputPlug* consumer, UInt32 index) {
    if (index >= kOutputs || mp_outputPlug[index] != nullptr) {
        log::Put(0x10, kLogMain, 513, 0, ER_OUTPUT_INDEX >> 16, ER_OUTPUT_INDEX & 0xFFFF);
        return ER_OUTPUT_INDEX;
    }
    EncodeStillInfoOutputPlug* plug = new EncodeStillInfoOutputPlug(&StillJointFilter::GetOutputStillInfoList,
                                                                    &StillJointFilter::DestructOutputStillInfo, this);
    UInt32 rc = plug->Connect(consumer);
    if (rc != 0) {
        delete plug;
        return rc;
    }
    mp_outputPlug[index] = plug;
    return 0;
}

// A free slot is refused rather than disconnected through a plug that is not there.
UInt32 StillJointFilter::DisconnectOutputPlug(UInt32 index) {
    if (index >= kOutputs || mp_outputPlug[index] == nullptr) {
        log::Put(0x10, kLogMain, 513, 0, ER_OUTPUT_INDEX >> 16, ER_OUTPUT_INDEX & 0xFFFF);
        return ER_OUTPUT_INDEX;
    }
    UInt32 rc = mp_outputPlug[index]->Disconnect();
    delete mp_outputPlug[index];
    mp_outputPlug[index] = nullptr;
    return rc;
}

UInt32 StillJointFilter::GetInputStillInfoList(BaseList* list, void*) {
    if (list != nullptr) list->Clear();
    return 0;
}

UInt32 StillJointFilter::DestructInputStillInfo(unsigned long, void*) { return 0; }
UInt32 StillJointFilter::DestructOutputStillInfo(unsigned long, void*) { return 0; }

UInt32 StillJointFilter::GetOutputStillInfoList(BaseList* list, void* owner) {
    StillJointFilter* self = static_cast<StillJointFilter*>(owner);
    if (list == nullptr || self == nullptr) return BaseFilter::E_INVALID_ARG;
    list->Clear();
    UInt32 rc = self->mp_inputPlug->GetReadPointer(list);
    if (rc != 0) list->Clear();
    if (list->GetNum() == 0) {
        log::Put(0x10, kLogMain, 514, 0, ER_NO_STILL_INFO >> 16, ER_NO_STILL_INFO & 0xFFFF);
        return ER_NO_STILL_INFO;
    }
    return rc;
}
