#include "mpr/codec/movie_encoder_if.h"

#include <cstring>

#include "mpr/codec/codec_mon_lib.h"
#include "mpr/codec/codec_ring.h"
#include "mpr/utils/mon_lib.h"

namespace {

constexpr UInt32 kEncIf = CodecMonLib::kMovieEncoder;
constexpr UInt32 kFaceSetEvent = 0;
constexpr UInt16 kMaxPerFrame = 12;
constexpr UInt16 kMaxAvcon = 100;
constexpr UInt16 kMaxTotal = 111;
using codec_ring::kCommandReturn;
using codec_ring::kObjectCreate;
using codec_ring::kObjectDelete;
using codec_ring::load;
using codec_ring::store;

UInt32 next(UInt32 index, UInt32 count) { return codec_ring::step(index, 1, count); }
UInt32 pending(UInt32 write, UInt32 read, UInt32 count) { return codec_ring::used(write, read, count); }
uintptr_t advance(uintptr_t position, UInt64 n, uintptr_t top, UInt32 size) {
    return size == 0 ? position : codec_ring::move(position, static_cast<Int64>(n % size), top, size);
}

bool video_carries_es(UInt8 type) { return type <= 4 || type == 6; }

}  // namespace

MovieEncoderIf* MovieEncoderIf::s_instance = nullptr;
MovieEncoderIf::MdvRecording MovieEncoderIf::s_mdvRecording = nullptr;

MovieEncoderIf::MovieEncoderIf()
    : mp_event(nullptr), m_enter{}, m_run{}, m_face{}, mb_faceEnabled(false), m_lastFaceNum(0),
      mp_status(&m_localStatus), m_localStatus{}, m_videoEs{}, m_audioEs{}, m_result(0),
      mp_etcCallback(&DummyMovieRecEtcCallback), mp_etcContext(nullptr), m_faceInfo{}, m_stopError(0),
      mb_faceSetArrived(false) {
    CodecMonLib::LogEvent(kEncIf, kObjectCreate, 0);
    CodecDrv::SetMovieEncoderOwner(this);
    mp_videoInfoPlug = new EncodeVideoInfoOutputPlug(&GetVideoInfoReadPointer, &SetVideoInfoReadIndexNum, this);
    mp_audioInfoPlug = new EncodeAudioInfoOutputPlug(&GetAudioInfoReadPointer, &SetAudioInfoReadIndexNum, this);
    mp_videoEsPlug = new VideoEsOutputPlug(&GetVideoEsReadPointer, &SetVideoEsReadSize, this);
    mp_audioEsPlug = new AudioEsOutputPlug(&GetAudioEsReadPointer, &SetAudioEsReadSize, this);
    mp_faceInfoPlug = new FaceInfoOutputPlug(&GetFaceInfoReadPointer, &SetFaceInfoReadSize, this);
    s_instance = this;
    CodecMonLib::mp_movieEncoderIf = this;
    mp_event = new MprUtil_Event();
}

MovieEncoderIf::~MovieEncoderIf() {
    CodecDrv::ClearMovieEncoderOwner();  // returns once no completion is handed to this filter
    PostEtc(EVENT_FACTOR_ENCODER_DESTRUCT);
    delete mp_videoInfoPlug;
    delete mp_audioInfoPlug;
    delete mp_videoEsPlug;
    delete mp_audioEsPlug;
    delete mp_faceInfoPlug;
    delete mp_event;
    if (s_instance == this) s_instance = nullptr;
    if (CodecMonLib::mp_movieEncoderIf == this) CodecMonLib::mp_movieEncoderIf = nullptr;
    CodecMonLib::LogEvent(kEncIf, kObjectDelete, 0);
}

void MovieEncoderIf::DummyMovieRecEtcCallback(UInt32, void*) {}

void MovieEncoderIf::SetMovieRecEtcCallback(EtcCallback callback, void* context) {
    if (callback == nullptr || context == nullptr) {
        mp_etcCallback = &DummyMovieRecEtcCallback;
        mp_etcContext = nullptr;
        return;
    }
    mp_etcCallback = callback;
    mp_etcContext = context;
}

void MovieEncoderIf::Raise(UInt32 event, UInt32 logId) {
    CodecMonLib::LogCallback(kEncIf, logId, m_result);
    UInt32 payload = m_result;
    Callback(event, &payload, sizeof payload, false);
}

UInt32 MovieEncoderIf::SetEnterParameters(const MovieEncoderEnterParam& param) {
    CodecMonLib::LogCommand(kEncIf, 0x300B, 0);
    m_enter = param;
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieEncoderEnter();
    return 0;
}

UInt32 MovieEncoderIf::SetFaceParam(const MovieEncoderFaceParam& param) {
    CodecMonLib::LogCommand(kEncIf, 0x3011, 0);
    m_face = param;
    mb_faceEnabled = param.faceRec != 0;
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieEncoderFace();
    return 0;
}

UInt32 MovieEncoderIf::SetRunParam(const MovieEncoderRunParam& param) {
    CodecMonLib::LogCommand(kEncIf, 0x300C, 0);
    m_run = param;
    m_faceInfo = FaceInfoRecord{};
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieEncoderRun();
    // The MDV builder fills its four areas of the host status (AVCHD recording); without one
    // (MP4 recording) nothing is added.
    if (m_run.mdv != nullptr && s_mdvRecording != nullptr && Host() != nullptr)
        s_mdvRecording(m_run.mdv, m_run.photoMovie != 0, m_run.pictureQuality,
                       reinterpret_cast<UInt8*>(m_enter.hostStatus.topAddress), m_enter.hostStatus.size,
                       m_run.gpsDataValid != 0);
    return 0;
}

UInt32 MovieEncoderIf::InitTable() {
    CodecMonLib::LogCommand(kEncIf, 0x300A, 0);
    if (Host() != nullptr) {
        store(&Host()->videoInfoRead, 0);
        store(&Host()->audioInfoRead, 0);
    }
    const CodecAreaInfo& v = m_enter.videoEs;
    const CodecAreaInfo& a = m_enter.audioEs;
    m_videoEs = {v.topAddress, v.size, v.size == 0 ? 0 : v.topAddress + v.size - 1, 0};
    m_videoEs.produced = m_videoEs.read;
    m_audioEs = {a.topAddress, a.size, a.size == 0 ? 0 : a.topAddress + a.size - 1, 0};
    m_audioEs.produced = m_audioEs.read;
    m_localStatus.videoFrameCounter = 0;
    m_localStatus.videoInfoWrite = 0;
    m_localStatus.audioInfoWrite = 0;
    mp_status = &m_localStatus;
    return 0;
}

UInt32 MovieEncoderIf::GetVideoFrameCounter() const { return load(&mp_status->videoFrameCounter); }

// ---- plugs ----------------------------------------------------------------------------------------

namespace {
void info_pieces(const CodecAreaInfo& table, UInt32 entrySize, UInt32 write, UInt32 read, BaseList* list) {
    list->Clear();
    UInt32 n = table.size;
    if (n == 0) return;
    UInt32 count = pending(write, read, n);
    UInt32 i = next(read, n);
    for (UInt32 k = 0; k < count && list->GetNum() < list->GetMaxNum(); ++k) {
        list->Add(reinterpret_cast<void*>(table.topAddress + UInt64{i} * entrySize), entrySize);
        i = next(i, n);
    }
}
}  // namespace

UInt32 MovieEncoderIf::GetVideoInfoReadPointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kEncIf, "GetVideoInfoReadPointer");
    auto* self = static_cast<MovieEncoderIf*>(owner);
    if (self->Host() == nullptr) return list->Clear(), 0;
    info_pieces(self->m_enter.videoInfo, sizeof(EncVideoInfoEntry), load(&self->mp_status->videoInfoWrite),
                load(&self->Host()->videoInfoRead), list);
    return 0;
}

UInt32 MovieEncoderIf::GetAudioInfoReadPointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kEncIf, "GetAudioInfoReadPointer");
    auto* self = static_cast<MovieEncoderIf*>(owner);
    if (self->Host() == nullptr) return list->Clear(), 0;
    info_pieces(self->m_enter.audioInfo, sizeof(EncAudioInfoEntry), load(&self->mp_status->audioInfoWrite),
                load(&self->Host()->audioInfoRead), list);
    return 0;
}

void MovieEncoderIf::EsReadPieces(bool video, BaseList* list) {
    list->Clear();
    EsRing& ring = video ? m_videoEs : m_audioEs;
    const CodecAreaInfo& table = video ? m_enter.videoInfo : m_enter.audioInfo;
    if (ring.size == 0 || table.size == 0 || Host() == nullptr) return;
    UInt32 write = video ? load(&mp_status->videoInfoWrite) : load(&mp_status->audioInfoWrite);
    UInt32 read = video ? load(&Host()->videoInfoRead) : load(&Host()->audioInfoRead);
    UInt32 count = pending(write, read, table.size);
    uintptr_t pos = ring.read;
    UInt32 i = read;
    uintptr_t end = ring.top + ring.size;
    for (UInt32 k = 0; k < count; ++k) {
        if (list->GetMaxNum() - list->GetNum() <= 1) break;
        i = next(i, table.size);
        UInt32 length = 0, padding = 0;
        if (video) {
            const auto& e = reinterpret_cast<const EncVideoInfoEntry*>(table.topAddress)[i];
            if (!video_carries_es(e.type)) continue;
            length = e.length;
            padding = e.padding;
        } else {
            const auto& e = reinterpret_cast<const EncAudioInfoEntry*>(table.topAddress)[i];
            if (e.type != kEncAudioData) continue;
            length = e.length;
        }
        // A length past the ring is the codec's fault: never hand out more than the ring.
        if (length >= ring.size) length = ring.size - 1;
        if (length > 0) {
            uintptr_t start = advance(pos, 1, ring.top, ring.size);
            if (start + length <= end) {
                list->Add(reinterpret_cast<void*>(start), length);
            } else {
                auto first = static_cast<UInt32>(end - start);
                list->Add(reinterpret_cast<void*>(start), first);
                list->Add(reinterpret_cast<void*>(ring.top), length - first);
            }
        }
        pos = advance(pos, UInt64{length} + padding, ring.top, ring.size);
        ring.produced = pos;
    }
}

UInt32 MovieEncoderIf::GetVideoEsReadPointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kEncIf, "GetVideoEsReadPointer");
    static_cast<MovieEncoderIf*>(owner)->EsReadPieces(true, list);
    return 0;
}

UInt32 MovieEncoderIf::GetAudioEsReadPointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kEncIf, "GetAudioEsReadPointer");
    static_cast<MovieEncoderIf*>(owner)->EsReadPieces(false, list);
    return 0;
}

UInt32 MovieEncoderIf::SetVideoInfoReadIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kEncIf, "SetVideoInfoReadIndexNum", n);
    auto* self = static_cast<MovieEncoderIf*>(owner);
    const CodecAreaInfo& table = self->m_enter.videoInfo;
    if (table.size == 0 || self->Host() == nullptr) return 0;
    UInt32 read = load(&self->Host()->videoInfoRead);
    // Never past what the codec wrote: a count beyond the pending entries is cut to them.
    UInt32 count = pending(load(&self->mp_status->videoInfoWrite), read, table.size);
    if (n < count) count = static_cast<UInt32>(n);
    UInt64 sum = 0;
    for (UInt32 k = 0; k < count; ++k) {
        read = next(read, table.size);
        const auto& e = reinterpret_cast<const EncVideoInfoEntry*>(table.topAddress)[read];
        if (video_carries_es(e.type)) sum += UInt64{e.length} + e.padding;
    }
    store(&self->Host()->videoInfoRead, read);
    self->m_videoEs.read = advance(self->m_videoEs.read, sum, self->m_videoEs.top, self->m_videoEs.size);
    return 0;
}

UInt32 MovieEncoderIf::SetAudioInfoReadIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kEncIf, "SetAudioInfoReadIndexNum", n);
    auto* self = static_cast<MovieEncoderIf*>(owner);
    const CodecAreaInfo& table = self->m_enter.audioInfo;
    if (table.size == 0 || self->Host() == nullptr) return 0;
    UInt32 read = load(&self->Host()->audioInfoRead);
    UInt32 count = pending(load(&self->mp_status->audioInfoWrite), read, table.size);
    if (n < count) count = static_cast<UInt32>(n);
    UInt64 sum = 0;
    for (UInt32 k = 0; k < count; ++k) {
        read = next(read, table.size);
        const auto& e = reinterpret_cast<const EncAudioInfoEntry*>(table.topAddress)[read];
        if (e.type == kEncAudioData) sum += e.length;
    }
    store(&self->Host()->audioInfoRead, read);
    self->m_audioEs.read = advance(self->m_audioEs.read, sum, self->m_audioEs.top, self->m_audioEs.size);
    return 0;
}

// The space goes back with the info read counts; these only trace.
UInt32 MovieEncoderIf::SetVideoEsReadSize(unsigned long n, void*) {
    CodecMonLib::TraceCount(kEncIf, "SetVideoEsReadSize", n);
    return 0;
}
UInt32 MovieEncoderIf::SetAudioEsReadSize(unsigned long n, void*) {
    CodecMonLib::TraceCount(kEncIf, "SetAudioEsReadSize", n);
    return 0;
}
UInt32 MovieEncoderIf::SetFaceInfoReadSize(unsigned long n, void*) {
    CodecMonLib::TraceCount(kEncIf, "SetFaceInfoReadSize", n);
    return 0;
}

UInt32 MovieEncoderIf::GetFaceInfoReadPointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kEncIf, "GetFaceInfoReadPointer");
    auto* self = static_cast<MovieEncoderIf*>(owner);
    list->Clear();
    self->m_faceInfo = FaceInfoRecord{};
    if (self->mb_faceEnabled && self->m_face.faceStatus.topAddress != 0) {
        static_assert(sizeof(FaceStatusAreaInfo) == sizeof(FaceStatusInfo), "the codec's face status area");
        std::memcpy(&self->m_faceInfo.status, reinterpret_cast<const void*>(self->m_face.faceStatus.topAddress),
                    sizeof(FaceStatusAreaInfo));
        self->m_faceInfo.faceData = reinterpret_cast<FaceEntry*>(self->m_face.faceData.topAddress);
        // The count comes from the codec's memory: the reader copies that many faces, so it
        // never names more than the face data area holds.
        const UInt32 room = self->m_faceInfo.faceData != nullptr ? self->m_face.faceData.size / sizeof(FaceEntry) : 0;
        if (self->m_faceInfo.status.totalFaceNum > room) self->m_faceInfo.status.totalFaceNum = static_cast<UInt16>(room);
    }
    if (CodecMonLib::DebugOn(kEncIf)) {
        const FaceInfoRecord& f = self->m_faceInfo;
        MonLib::PutStr(" *** Face Info ***\r\n FaceStatusAreaInfo \r\n");
        for (UInt32 i = 0; i < sizeof f.status.faceVersion; ++i) {
            MonLib::PutStr("  faceVersion[ ");
            MonLib::PutDec(i);
            MonLib::PutStr(" ] = ");
            MonLib::PutHex(2, static_cast<UInt8>(f.status.faceVersion[i]));
            MonLib::PutCrLf();
        }
        MonLib::PutStr("  totalFaceNum =  ");
        MonLib::PutDec(f.status.totalFaceNum);
        MonLib::PutStr("\r\n  totalFaceNumMax =  ");
        MonLib::PutDec(f.status.totalFaceNumMax);
        MonLib::PutStr("\r\n FaceDataAreaAddress ");
        MonLib::PutHex(8, f.faceData != nullptr ? self->m_face.faceData.PhysicalTop() : 0);
        MonLib::PutCrLf();
    }
    list->Add(&self->m_faceInfo, sizeof self->m_faceInfo);
    return 0;
}

// ---- commands -----------------------------------------------------------------------------------

UInt32 MovieEncoderIf::WaitEvent(int timeout, UInt32 expected) {
    // The face-set completion sets the event to 0, the value an expired wait reads too: the
    // arrival flag tells them apart.
    UInt32 value = mp_event->Wait(timeout);
    bool arrived = __atomic_exchange_n(&mb_faceSetArrived, false, __ATOMIC_ACQ_REL);
    if (!arrived || value != expected) {
        CodecMonLib::LogError(kEncIf, codec::ER_INTERNAL_ERROR, value);
        CodecMonLib::PutDebugPrefix(kEncIf, 1);
        MonLib::PutStr("Error!!\r\n");
        return codec::ER_INTERNAL_ERROR;
    }
    return 0;
}

UInt32 MovieEncoderIf::Issue(UInt32 logId, UInt32 (*command)(const void*)) {
    UInt32 scratch = 0;
    CodecMonLib::LogCommand(kEncIf, logId, 0);
    UInt32 r = command(&scratch);
    CodecMonLib::LogCommand(kEncIf, kCommandReturn, 0);
    if (r != 0) {
        CodecMonLib::LogError(kEncIf, r, 0);
        return codec::ER_CODEC_COMMAND_WAS_REFUSED;
    }
    return 0;
}

UInt32 MovieEncoderIf::EncFaceSet() {
    EncFaceSetParam p{};
    p.faceRec = 1;
    UInt16 perFrame = m_face.maxFaceNum1Frame > kMaxPerFrame ? kMaxPerFrame : m_face.maxFaceNum1Frame;
    if (m_face.maxFaceNumAvcon > kMaxAvcon) m_face.maxFaceNumAvcon = kMaxAvcon;
    auto total = static_cast<UInt16>(perFrame + m_face.maxFaceNumAvcon - 1);
    if (total > kMaxTotal) total = kMaxTotal;
    p.perFrameMax = perFrame;
    p.total = total;
    p.faceDataAddr = m_face.faceData.PhysicalTop();
    p.faceDataSize = m_face.faceData.size;
    p.faceStatusAddr = m_face.faceStatus.PhysicalTop();
    if (m_face.faceData.size < UInt32{total} * kFaceEntrySize) return codec::ER_INTERNAL_ERROR;
    CodecMonLib::LogCommand(kEncIf, 0x3011, 0);
    UInt32 r = CodecDrv::EncFaceSet(&p);
    CodecMonLib::LogCommand(kEncIf, kCommandReturn, 0);
    if (r != 0) {
        CodecMonLib::LogError(kEncIf, r, 0);
        return codec::ER_CODEC_COMMAND_WAS_REFUSED;
    }
    return 0;
}

UInt32 MovieEncoderIf::EncStart() {
    const MovieEncoderRunParam& r = m_run;
    UInt32 d = FrameDuration();
    EncStartParam p{};
    p.videoCodec = static_cast<UInt8>(r.videoCodec);
    p.frameRate = r.tvSystem == 0 ? 3 : 2;
    p.tvSystem = static_cast<UInt8>(r.tvSystem);
    p.aspectRatio = r.aspectRatioInfo == 0 ? 2 : r.aspectRatioInfo == 1 ? 3 : r.aspectRatioInfo == 2 ? 1 : 0;
    bool avcSet = r.avcQualitySet != 0 && (r.videoCodec == 3 || r.videoCodec == 4);
    p.pictureType = static_cast<UInt8>(r.pictureType);
    p.hSize = r.hSize;
    p.vSize = r.vSize;
    p.displayHSize = r.displayHSize;
    p.line21 = r.line21;
    p.sequenceEndCode = r.sequenceEndCode;
    p.photoMovie = r.photoMovie;
    p.videoEsAddr = m_enter.videoEs.PhysicalTop();
    if (r.photoMovie == 0) {
        UInt32 q = r.pictureQuality >= 16 && r.pictureQuality <= 23 ? r.pictureQuality - 16 : 2;
        p.quality = static_cast<UInt8>(q + (avcSet ? 16 : 0));
        p.fastRecording = r.fastRecording == 1 || r.fastRecording == 2 ? 1 : 0;
        p.videoOnly = r.fastRecording == 1 ? 1 : 0;
        p.audioCodec = static_cast<UInt8>(r.audioCodec);
        p.audioChannels = static_cast<UInt8>(r.audioChannels);
        p.audioNotStereo = r.audioChannels == 2 ? 0 : 1;
        p.audioEsAddr = m_enter.audioEs.size == 0 ? 0 : m_enter.audioEs.PhysicalTop();
        p.streamFlag[0] = 1;
        p.streamFlag[1] = 1;
        if (r.syncStill != 0) {
            auto kind = static_cast<UInt8>(r.syncStill);
            p.syncStill = kind;
            p.mainJpeg = r.mainJpeg != 0 ? kind : 0;
            p.vgaJpeg = r.vgaJpeg != 0 ? kind : 0;
            p.vgaYuv = r.vgaYuv != 0 ? kind : 0;
            if (r.mainJpeg != 0) {
                p.mainJpegSize = r.mainJpegSize;
                p.mainJpegHSize = static_cast<UInt16>(r.mainJpegHSize);
                p.mainJpegVSize = static_cast<UInt16>(r.mainJpegVSize);
            }
            if (r.vgaJpeg != 0) p.vgaJpegSize = r.vgaJpegSize;
        }
        p.seamless = r.seamless;
        p.videoStartPts = r.seamless != 0 ? r.videoStartPts : d;
        p.audioStartPts = r.seamless != 0 ? r.audioStartPts : d;
        if (r.seamless != 0) {
            p.vbvBuffer = r.vbvBuffer;
            p.vbrInfoG = r.vbrInfoG;
            p.vbrInfoT = r.vbrInfoT;
        }
    } else {
        p.quality = avcSet ? 16 : 0;
        p.videoOnly = 1;
        p.streamFlag[0] = 1;
        p.streamFlag[1] = 0;
        p.videoStartPts = d;
        p.audioStartPts = d;
        p.photoMovieEsSize = r.photoMovieEsSize;
    }
    m_lastFaceNum = 0;
    if (CodecMonLib::DebugOn(kEncIf)) {
        MonLib::PutStr("aspect_ratio_information = ");
        MonLib::PutDec(p.aspectRatio);
        MonLib::PutStr("\r\ndisplay_horizontal_size = ");
        MonLib::PutDec(p.displayHSize);
        MonLib::PutCrLf();
    }
    CodecMonLib::LogCommand(kEncIf, 0x3005, 0);
    UInt32 result = CodecDrv::EncStart(&p);
    CodecMonLib::LogCommand(kEncIf, kCommandReturn, 0);
    if (result != 0) {
        CodecMonLib::LogError(kEncIf, result, 0);
        return codec::ER_CODEC_COMMAND_WAS_REFUSED;
    }
    PostEtc(EVENT_FACTOR_ENCODER_START_ACCEPTED);
    return 0;
}

UInt32 MovieEncoderIf::Control(UInt32 command) {
    switch (command) {
    case CMD_ENTER: {
        EncOpenParam p{};
        p.videoEsAddr = m_enter.videoEs.PhysicalTop();
        p.videoEsSize = m_enter.videoEs.size;
        p.audioEsAddr = m_enter.audioEs.size == 0 ? 0 : m_enter.audioEs.PhysicalTop();
        p.audioEsSize = m_enter.audioEs.size;
        p.videoInfoAddr = m_enter.videoInfo.PhysicalTop();
        p.videoInfoCount = static_cast<UInt16>(m_enter.videoInfo.size);
        p.audioInfoAddr = m_enter.audioInfo.PhysicalTop();
        p.audioInfoCount = static_cast<UInt16>(m_enter.audioInfo.size);
        p.hostStatusAddr = m_enter.hostStatus.PhysicalTop();
        p.encoderStatusAddr = m_enter.encStatus.PhysicalTop();
        CodecMonLib::LogCommand(kEncIf, 0x3001, 0);
        UInt32 r = CodecDrv::EncOpen(&p);
        CodecMonLib::LogCommand(kEncIf, kCommandReturn, 0);
        if (r != 0) {
            CodecMonLib::LogError(kEncIf, r, 0);
            return codec::ER_CODEC_COMMAND_WAS_REFUSED;
        }
        return 0;
    }
    case CMD_RUN: {
        if (mb_faceEnabled) {
            // A face-set completion that came after an earlier wait gave up is not this
            // run's: left set, it would end every later wait at once, before its own.
            mp_event->Wait(MPRUTIL_NO_WAIT);
            __atomic_store_n(&mb_faceSetArrived, false, __ATOMIC_RELEASE);
            UInt32 r = EncFaceSet();
            if (r != 0) {
                m_result = r;
                Raise(CB_RUN, 0x3003);
                return r;
            }
            if (WaitEvent(kFaceSetWaitMs, kFaceSetEvent) != 0) return codec::ER_INTERNAL_ERROR;
            if (m_result != 0) return m_result;  // the face set completed with an error
        }
        return EncStart();
    }
    case CMD_NEXT_FRAME: {
        EncNextFrameParam p{FrameDuration()};
        CodecMonLib::LogCommand(kEncIf, 0x3004, 0);
        UInt32 r = CodecDrv::EncNextFrame(&p);
        CodecMonLib::LogCommand(kEncIf, kCommandReturn, 0);
        if (r != 0) {
            CodecMonLib::LogError(kEncIf, r, 0);
            return codec::ER_CODEC_COMMAND_WAS_REFUSED;
        }
        return 0;
    }
    case CMD_STOP: {
        UInt32 r = Issue(0x3007, &CodecDrv::EncStop);
        PostEtc(EVENT_FACTOR_ENCODER_STOP_ACCEPTED);
        return r;
    }
    case CMD_EXIT:
        return Issue(0x3008, &CodecDrv::EncClose);
    default:
        CodecMonLib::LogError(kEncIf, codec::ER_INTERFACE_ERROR, command);
        return codec::ER_INTERFACE_ERROR;
    }
}

// ---- completions ----------------------------------------------------------------------------

void MovieEncoderIf::OnCodecEvent(UInt32 factor, UInt32 result) {
    m_result = 0;
    if (result != 0) {
        m_result = result == codec::E_AVCON_MOVIE_CODEC_EMERGENCY ? ER_MOVIE_ENCODER_HW_ERROR : ER_MOVIE_ENCODE_FAILED;
        CodecMonLib::LogError(kEncIf, m_result, result);
    }
    switch (factor) {
    case codec::ENC_OPEN_COMPLETE:
        PostEtc(EVENT_FACTOR_ENCODER_OPEN_COMPLETED);
        Raise(CB_ENTER, 0x3001);
        return;
    case codec::ENC_START_COMPLETE:
        mp_status = reinterpret_cast<MovieEncoderStatus*>(m_enter.encStatus.topAddress);
        PostEtc(EVENT_FACTOR_ENCODER_START_COMPLETED);
        Raise(CB_RUN, 0x3003);
        return;
    case codec::ENC_NEXT_FRAME_COMPLETE:
        // No side-information factor: "stop completed" here would end the recording's
        // time code after the first photo-movie frame.
        Raise(CB_NEXT_FRAME, 0x3004);
        return;
    case codec::ENC_STOP_COMPLETE:
        PostEtc(EVENT_FACTOR_ENCODER_STOP_COMPLETED);
        if (m_result == ER_MOVIE_ENCODE_FAILED) {
            m_stopError = m_result;
            Issue(0x3007, &CodecDrv::EncStop);
            PostEtc(EVENT_FACTOR_ENCODER_STOP_ACCEPTED);
            return;
        }
        if (m_result == 0 && m_stopError != 0) m_result = m_stopError;
        Raise(CB_STOP, 0x3007);
        m_stopError = 0;
        return;
    case codec::ENC_CLOSE_COMPLETE:
        Raise(CB_EXIT, 0x3008);
        return;
    case codec::CAMERA_DATA_UPDATE:
        PostEtc(EVENT_FACTOR_ENCODER_CAMERA_INFO_UPDATED);
        return;
    case codec::ENCODE_ERROR:
        Raise(IND_ENCODE_ERROR, 0x300E);
        return;
    case codec::FAST_REC_COMPLETE:
        PostEtc(EVENT_FACTOR_ENCODER_STOP_COMPLETED);
        Raise(CB_FAST_REC_COMPLETED, 0x300F);
        return;
    case codec::ENC_FACE_SET_COMPLETE:
        __atomic_store_n(&mb_faceSetArrived, true, __ATOMIC_RELEASE);
        mp_event->Set(kFaceSetEvent);
        return;
    case codec::FACE_NUM_UPDATE: {
        if (m_face.faceStatus.topAddress == 0) return;
        FaceStatusAreaInfo info;
        std::memcpy(&info, reinterpret_cast<const void*>(m_face.faceStatus.topAddress), sizeof info);
        if (info.totalFaceNum == m_lastFaceNum || m_lastFaceNum >= m_face.maxFaceNumApp) return;
        if (info.totalFaceNum > m_face.maxFaceNumApp) info.totalFaceNum = m_face.maxFaceNumApp;
        info.totalFaceNumMax = m_face.maxFaceNumApp;
        m_lastFaceNum = info.totalFaceNum;
        Callback(IND_FACE_INFO, &info, sizeof info, false);
        return;
    }
    default:
        CodecMonLib::LogError(kEncIf, codec::kIllegalEventCode, factor);
        MonLib::PutStr("[MEncI/F] Get illegal event !!  eventfactor = ");
        MonLib::PutDec(factor);
        MonLib::PutCrLf();
        return;
    }
}
