#include "mpr/filter/still/still_encoder_if.h"

#include <cstring>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

constexpr UInt32 kStillIf = CodecMonLib::kStillEncoder;

// The encoder's own console slot: slot 0 when it is free, else slot 1 (replacing what
// was there).
void sei_take_slot(StillEncoderIf* self) {
    if (CodecMonLib::mp_stillEncoderIf[0] == nullptr)
        CodecMonLib::mp_stillEncoderIf[0] = self;
    else
        CodecMonLib::mp_stillEncoderIf[1] = self;
}

void sei_free_slot(StillEncoderIf* self) {
    for (void*& slot : CodecMonLib::mp_stillEncoderIf)
        if (slot == self) slot = nullptr;
}

void sei_hex_line(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutHex(8, value);
    MonLib::PutStr("h (");
    MonLib::PutDec(value);
    MonLib::PutStr(")");
    MonLib::PutCrLf();
}

void sei_area(const char* title, uintptr_t top, UInt32 size, uintptr_t offset) {
    MonLib::PutStr(title);
    MonLib::PutCrLf();
    sei_hex_line("  - Top Address          : ", static_cast<UInt32>(top));
    sei_hex_line("  - Size                 : ", size);
    sei_hex_line("  - Offset (V-P)         : ", static_cast<UInt32>(offset));
}

void sei_areas(const void* encoder, UInt32 buffer, UInt8** start, UInt32* extent) {
    static_cast<const StillEncoderIf*>(encoder)->GetArea(buffer, start, extent);
}

void sei_view(const void* encoder, UInt32 view) {
    const auto* self = static_cast<const StillEncoderIf*>(encoder);
    if (view == CodecMonLib::kStillStatus) self->DumpStatus();
    else if (view == CodecMonLib::kStillInit) self->DumpInitParam();
    else self->DumpStillInfo();
}

}  // namespace

StillEncoderIf::StillEncoderIf() : mp_outputPlug(nullptr), m_param(), m_result(0) {
    m_filterState = 0;
    CodecDrv::SetStillEncoderOwner(this);
    sei_take_slot(this);
    CodecMonLib::SetStillEncoderViewer(&sei_view);
    CodecMonLib::SetStillEncoderAreas(&sei_areas);
    mp_outputPlug = new EncodeStillInfoOutputPlug(&StillEncoderIf::GetStillInfoReadPointer,
                                                  &StillEncoderIf::SetStillInfoReadIndexNum, this);
    CodecMonLib::LogEvent(kStillIf, CodecMonLib::kConstruct, 0);
}

StillEncoderIf::~StillEncoderIf() {
    // Waits while the completion thread is inside this owner.
    if (CodecDrv::GetStillEncoderOwner() == this) CodecDrv::ClearStillEncoderOwner();
    mp_outputPlug->Disconnect();  // the peer must not keep a plug that is gone
    delete mp_outputPlug;
    sei_free_slot(this);
    CodecMonLib::LogEvent(kStillIf, CodecMonLib::kDestruct, 0);
}

void StillEncoderIf::CodecEvent(UInt32 factor, UInt32) { Complete(factor); }

void StillEncoderIf::GetArea(UInt32 buffer, UInt8** start, UInt32* extent) const {
    const uintptr_t* w = m_param.w;
    uintptr_t top = 0;
    UInt64 bytes = 0;
    switch (buffer) {
    case CodecMonLib::kStillStream:
        top = w[W_BUFFER];
        bytes = w[W_BUFFER_SIZE];
        break;
    case CodecMonLib::kStillInfoTable:
        top = w[W_TABLE];
        bytes = UInt64{w[W_ENTRIES]} * sizeof(StillInfoRecord);
        break;
    case CodecMonLib::kStillHostStatus:
        top = w[W_READ_INDEX];
        bytes = sizeof(UInt32);
        break;
    default:
        top = w[W_WRITE_INDEX];
        bytes = sizeof(UInt32);
        break;
    }
    *start = reinterpret_cast<UInt8*>(top);
    *extent = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(bytes);
}

void StillEncoderIf::DumpInitParam() const {
    const uintptr_t* w = m_param.w;
    MonLib::PutStr("*** Still Encoder Init Parameters ***");
    MonLib::PutCrLf();
    sei_hex_line("+ Type                 : ", static_cast<UInt32>(w[W_MODE]));
    MonLib::PutStr("+ Still Info Table Area");
    MonLib::PutCrLf();
    sei_hex_line("  - Top Address          : ", static_cast<UInt32>(w[W_TABLE]));
    sei_hex_line("  - Entry Count (88 B)   : ", static_cast<UInt32>(w[W_ENTRIES]));
    sei_hex_line("  - Offset (V-P)         : ", static_cast<UInt32>(w[W_TABLE_OFFSET]));
    sei_area("+ Stream Buffer Area", w[W_BUFFER], static_cast<UInt32>(w[W_BUFFER_SIZE]), w[W_BUFFER_OFFSET]);
    sei_area("+ Host Status Area", w[W_READ_INDEX], 4, w[W_READ_INDEX_OFFSET]);
    sei_area("+ Encoder Status Area", w[W_WRITE_INDEX], 4, w[W_WRITE_INDEX_OFFSET]);
    sei_hex_line("+ Block Alignment Size : ", static_cast<UInt32>(w[W_FIFTH]));
    sei_hex_line("+ Exif Additional Size : ", static_cast<UInt32>(w[W_NINTH]));
}

void StillEncoderIf::DumpStatus() const {
    static const char* const kStates[] = {"Stop", "Wait Init. Complete", "Wait Buffer Release Complete"};
    MonLib::PutStr("\r\n*** Still Encoder Status ***\r\n\r\n+ Status               : ");
    if (m_filterState < 3) {
        MonLib::PutStr(kStates[m_filterState]);
    } else {
        MonLib::PutStr("Undefined ( ");
        MonLib::PutHex(8, m_filterState);
        MonLib::PutStr("h )");
    }
    MonLib::PutCrLf();
    if (ReadIndexWord() == nullptr || WriteIndexWord() == nullptr || m_param.w[W_TABLE] == 0) {
        CodecMonLib::PutNotPermitted();
        return;
    }
    MonLib::PutStr("+ Host Read Index Pointer     : ");
    MonLib::PutDec(*ReadIndexWord());
    MonLib::PutCrLf();
    MonLib::PutStr("+ Encoder Write Index Pointer : ");
    MonLib::PutDec(*WriteIndexWord());
    MonLib::PutCrLf();
    MonLib::PutCrLf();
}

void StillEncoderIf::DumpStillInfo() const {
    MonLib::PutStr("*** Encode Still Info. Table ***");
    MonLib::PutCrLf();
    if (ReadIndexWord() == nullptr || WriteIndexWord() == nullptr || m_param.w[W_TABLE] == 0) {
        CodecMonLib::PutNotPermitted();
        return;
    }
    const UInt32 r = *ReadIndexWord(), w = *WriteIndexWord();
    const UInt32 count = static_cast<UInt32>(m_param.w[W_ENTRIES]);
    MonLib::PutStr("Pt Idx C-ID/Head Exif-Info M-J Rsv.  Main-JPEG V-J Rsv.  VGA-JPEG  Thmb-JPEG TIFF      RAW       "
                   "VGA-YUV   Used");
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < count; ++i) {
        const StillInfoRecord* rec = Record(i);
        MonLib::PutStr(i == r && i == w ? "RW" : i == r ? "R " : i == w ? " W" : "  ");
        MonLib::PutSpace();
        MonLib::PutHex(3, i);
        MonLib::PutSpace();
        MonLib::PutHex(8, rec->captureId);
        const StillArea* areas[] = {&rec->exifInfoArea,       &rec->mainJpegReservedArea, &rec->mainJpegArea,
                                    &rec->vgaJpegReservedArea, &rec->vgaJpegArea,         &rec->thumbnailJpegArea,
                                    &rec->screenNailJpegArea,  &rec->rawArea,             &rec->vgaYuvArea,
                                    &rec->usedArea};
        for (const StillArea* a : areas) {
            MonLib::PutSpace();
            MonLib::PutHex(8, a->topAddress);
        }
        MonLib::PutCrLf();
        MonLib::PutStr("       ");
        MonLib::PutHex(8, rec->header);
        for (const StillArea* a : areas) {
            MonLib::PutSpace();
            MonLib::PutHex(8, a->size);
        }
        MonLib::PutCrLf();
    }
    MonLib::PutStr("Host Read Index Pointer     : ");
    MonLib::PutDec(r);
    MonLib::PutCrLf();
    MonLib::PutStr("Encoder Write Index Pointer : ");
    MonLib::PutDec(w);
    MonLib::PutCrLf();
}

UInt32 StillEncoderIf::SetParam(const Param* param) {
    if (param != nullptr) m_param = *param;
    CodecMonLib::LogCommand(kStillIf, 0x4004, 0);
    if (CodecMonLib::m_filterFlag[CodecMonLib::kFilterCommand]) DumpInitParam();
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
        CodecMonLib::LogError(kStillIf, ER_UNKNOWN_COMMAND, command);
        return ER_UNKNOWN_COMMAND;
    }
    m_filterState = 1;
    const uintptr_t* w = m_param.w;
    auto phys = [](uintptr_t address, uintptr_t offset) { return static_cast<UInt32>(address - offset); };
    StillBufConfigParam config{};
    config.bufferKind = static_cast<UInt8>(w[W_MODE]);
    config.streamAddr = phys(w[W_BUFFER], w[W_BUFFER_OFFSET]);
    config.streamSize = static_cast<UInt32>(w[W_BUFFER_SIZE]);
    config.fifthWord = static_cast<UInt32>(w[W_FIFTH]);
    config.streamStart = config.streamAddr;
    config.infoTableAddr = phys(w[W_TABLE], w[W_TABLE_OFFSET]);
    config.infoTableCount = static_cast<UInt16>(w[W_ENTRIES]);
    config.afterCount = 0;
    config.ninthWord = static_cast<UInt32>(w[W_NINTH]);
    config.hostReadIndexAddr = phys(w[W_READ_INDEX], w[W_READ_INDEX_OFFSET]);
    config.codecWriteIndexAddr = phys(w[W_WRITE_INDEX], w[W_WRITE_INDEX_OFFSET]);
    config.lastWord = static_cast<UInt32>(w[W_LAST]);
    // The first record to read is record 0.
    if (ReadIndexWord() != nullptr) *ReadIndexWord() = static_cast<UInt32>(w[W_ENTRIES]) - 1;
    CodecMonLib::LogCommand(kStillIf, 0x4001, 0);
    UInt32 rc = CodecDrv::StillBufConfig(&config);
    CodecMonLib::LogCommand(kStillIf, 0x0001, rc);
    if (rc != 0) {
        CodecMonLib::LogError(kStillIf, ER_CODEC_COMMAND, rc);
        rc = ER_CODEC_COMMAND;
    }
    m_filterState = 0;
    m_result = rc;
    CodecMonLib::LogCallback(kStillIf, 0x4001, rc);
    UInt32 param = rc;
    Callback(CMD_ENCODE, &param, sizeof param, false);
    return 0;
}

void StillEncoderIf::Complete(UInt32 factor) {
    m_result = 0;
    if (factor == 8) {
        if (m_param.w[W_MODE] != 1) return;
        m_filterState = 0;
        CodecMonLib::LogCallback(kStillIf, 0x4003, 0);
        UInt32 param = 0;
        Callback(EVT_ENCODE_COMPLETE, &param, sizeof param, false);
        return;
    }
    CodecMonLib::LogError(kStillIf, ER_UNEXPECTED_FACTOR, factor);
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
        CodecMonLib::LogError(kStillIf, ER_WRITE_INDEX, w);
        return 0;
    }
    UInt32 n = (w + count - r) % count;
    for (UInt32 k = 1; k <= n && !list->IsFull(); ++k) {
        UInt32 index = (r + k) % count;
        list->Add(const_cast<StillInfoRecord*>(self->Record(index)), sizeof(StillInfoRecord));
    }
    if (CodecMonLib::m_filterFlag[CodecMonLib::kFilterCommand]) self->DumpStillInfo();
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
            CodecMonLib::LogWarning(kStillIf, ER_READ_INDEX_STUCK, static_cast<UInt32>(n));
            return result != 0 ? result : static_cast<UInt32>(ER_READ_INDEX_STUCK);
        }
        r = (r + 1) % count;
        *self->ReadIndexWord() = r;
        self->m_filterState = 2;
        UInt32 captureId = self->Record(r)->captureId;
        CodecMonLib::LogCommand(kStillIf, 0x4002, (r << 16) | (captureId & 0xFFFF));
        StillBufReleaseParam release{};
        release.bufferKind = static_cast<UInt8>(self->m_param.w[W_MODE]);
        release.readIndex = r;
        release.entryWord = captureId;
        UInt32 rc = CodecDrv::StillBufRelease(&release);
        CodecMonLib::LogCommand(kStillIf, 0x0001, rc);
        if (rc != 0) {
            CodecMonLib::LogError(kStillIf, ER_CODEC_COMMAND, rc);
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
