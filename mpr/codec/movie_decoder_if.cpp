#include "mpr/codec/movie_decoder_if.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/codec/codec_ring.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_upcalls.h"

namespace {

constexpr UInt32 kDecIf = CodecMonLib::kMovieDecoder;
constexpr UInt32 kPicSizeEvent = 2;
constexpr UInt32 kSelfCheckDecoder = 4;
using codec_ring::kCommandReturn;
using codec_ring::kObjectCreate;
using codec_ring::kObjectDelete;
using codec_ring::load;
using codec_ring::move;
using codec_ring::step;
using codec_ring::store;
using codec_ring::used;

// Frame-rate codes of the picture-size command by time scale / frame duration.
bool frame_rate_code(UInt32 rate, UInt8* code) {
    switch (rate) {
    case 23: *code = 0; return true;
    case 24: *code = 1; return true;
    case 25: *code = 2; return true;
    case 29: *code = 3; return true;
    case 50: *code = 4; return true;
    case 59: *code = 5; return true;
    default: return false;
    }
}

}  // namespace

MovieDecoderIf* MovieDecoderIf::s_instance = nullptr;

MovieDecoderIf::MovieDecoderIf()
    : mb_tableReady(false), mp_event(nullptr), m_mem{}, m_enter{}, m_runParam{}, m_runMode(0), m_speedM(0),
      m_speedN(0), m_bif{}, m_effect{}, mp_status(&m_localStatus), mp_effectRead(&m_localEffectRead),
      m_localStatus{}, m_localEffectRead(0), mp_videoCtrl(nullptr), m_videoEs{}, m_audioEs{},
      m_videoInfoAccounted(0), m_audioInfoAccounted(0), m_displayedVideoPi(0), m_videoInfoWritten(0),
      m_audioInfoWritten(0), m_payload{}, mb_firstDisplay(false), mb_firstPi(true), m_picVSize(0), m_picHSize(0),
      mp_etcCallback(&DummyMoviePlayEtcCallback), mp_etcContext(nullptr), m_videoPiConsumed(0), m_stopError(0) {
    CodecMonLib::LogEvent(kDecIf, kObjectCreate, 0);
    m_filterState = 0;
    CodecDrv::SetMovieDecoderOwner(this);
    mp_videoPiPlug = new DecodeVideoPiInputPlug(&GetVideoPiWritePointer, &SetVideoPiWriteIndexNum, this);
    mp_audioPiPlug = new DecodeAudioPiInputPlug(&GetAudioPiWritePointer, &SetAudioPiWriteIndexNum, this);
    mp_videoInfoPlug = new DecodeVideoInfoInputPlug(&GetVideoInfoWritePointer, &SetVideoInfoWriteIndexNum, this);
    mp_audioInfoPlug = new DecodeAudioInfoInputPlug(&GetAudioInfoWritePointer, &SetAudioInfoWriteIndexNum, this);
    mp_videoEsPlug = new VideoEsInputPlug(&GetVideoEsWritePointer, &SetVideoEsWriteSize, this);
    mp_audioEsPlug = new AudioEsInputPlug(&GetAudioEsWritePointer, &SetAudioEsWriteSize, this);
    mp_effectPiPlug = new EffectPiInputPlug(&GetEffectPiWritePointer, &SetEffectPiWriteIndexNum, this);
    s_instance = this;
    CodecMonLib::mp_movieDecoderIf = this;
    mp_event = new MprUtil_Event();
}

MovieDecoderIf::~MovieDecoderIf() {
    // Returns only once no completion is being handed to this filter.
    CodecDrv::ClearMovieDecoderOwner();
    PostEtc(EVENT_FACTOR_DECODER_DESTRUCT);
    delete mp_videoPiPlug;
    delete mp_videoInfoPlug;
    delete mp_videoEsPlug;
    delete mp_audioPiPlug;
    delete mp_audioInfoPlug;
    delete mp_audioEsPlug;
    delete mp_effectPiPlug;
    delete mp_event;
    if (s_instance == this) s_instance = nullptr;
    if (CodecMonLib::mp_movieDecoderIf == this) CodecMonLib::mp_movieDecoderIf = nullptr;
    CodecMonLib::LogEvent(kDecIf, kObjectDelete, 0);
}

void MovieDecoderIf::DummyMoviePlayEtcCallback(UInt32, void*) {}

void MovieDecoderIf::SetMoviePlayEtcCallback(EtcCallback callback, void* context) {
    if (callback == nullptr || context == nullptr) {
        mp_etcCallback = &DummyMoviePlayEtcCallback;
        mp_etcContext = nullptr;
        return;
    }
    mp_etcCallback = callback;
    mp_etcContext = context;
}

void MovieDecoderIf::PostEtc(UInt32 factor) { mp_etcCallback(factor, mp_etcContext); }

void MovieDecoderIf::Raise(UInt32 event, UInt32 logId) {
    CodecMonLib::LogCallback(kDecIf, logId, m_payload.result);
    Payload payload = m_payload;
    Callback(event, &payload, sizeof payload, false);
}

// ---- set-up ---------------------------------------------------------------------------------

UInt32 MovieDecoderIf::InitMemory(const MovieDecoderMemInfo& info) {
    m_mem = info;
    m_bif = {m_mem.videoEs.topAddress + m_mem.videoEs.size - kBifSize, kBifSize, m_mem.videoEs.virtualPhysicalOffset};
    m_mem.videoEs.size -= kBifSize;
    mp_videoCtrl = reinterpret_cast<VideoCtrlEntry*>(m_mem.videoCtrl.topAddress);
    m_picVSize = 0;
    m_picHSize = 0;
    return 0;
}

UInt32 MovieDecoderIf::SetEnterParameters(UInt8 y, UInt8 cb, UInt8 cr) {
    CodecMonLib::LogCommand(kDecIf, 0x100E, 0);
    m_enter[0] = y;
    m_enter[1] = cb;
    m_enter[2] = cr;
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieDecoderEnter();
    return 0;
}

UInt32 MovieDecoderIf::InitTable() {
    CodecMonLib::LogCommand(kDecIf, 0x100D, 0);
    MovieDecoderHostStatus* host = Host();
    store(&host->videoPiWrite, 0);
    store(&host->videoInfoWrite, 0);
    m_videoEs = {m_mem.videoEs.topAddress, m_mem.videoEs.size, m_mem.videoEs.topAddress + m_mem.videoEs.size - 1, 0};
    store(&host->audioPiWrite, 0);
    store(&host->audioInfoWrite, 0);
    m_audioEs = {m_mem.audioEs.topAddress, m_mem.audioEs.size,
                 m_mem.audioEs.size == 0 ? 0 : m_mem.audioEs.topAddress + m_mem.audioEs.size - 1, 0};
    m_localStatus = MovieDecoderStatus{};
    m_videoInfoAccounted = 0;
    m_audioInfoAccounted = 0;
    m_videoEs.consumed = m_videoEs.write;
    m_audioEs.consumed = m_audioEs.write;
    mb_tableReady = true;
    mp_status = &m_localStatus;
    m_displayedVideoPi = 0;
    m_videoInfoWritten = 0;
    m_audioInfoWritten = 0;
    mb_firstDisplay = true;
    mb_firstPi = true;
    m_videoPiConsumed = 0;
    return 0;
}

UInt32 MovieDecoderIf::SetRunParam(const MovieDecoderRunParam& param, UInt32 runMode) {
    CodecMonLib::LogCommand(kDecIf, 0x100F, 0);
    m_runParam = param;
    m_runMode = runMode;
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieDecoderRun();
    return 0;
}

UInt32 MovieDecoderIf::SetChangeSpeedParam(UInt32 m, UInt32 n) {
    CodecMonLib::LogCommand(kDecIf, 0x1010, 0);
    m_speedM = m;
    m_speedN = n;
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieDecoderChangeSpeed();
    return 0;
}

UInt32 MovieDecoderIf::SetEffectParam(const MovieDecoderEffectInfo& info) {
    CodecMonLib::LogCommand(kDecIf, 0x8005, 0);
    m_effect = info;
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieDecoderEffect();
    return 0;
}

VideoPiEntry* MovieDecoderIf::GetVideoPiEntry(const VideoCtrlEntry* slot) const {
    UInt32 top = m_mem.videoPi.PhysicalTop();
    UInt32 at = slot->piEntry - top;
    if (slot->piEntry < top || at % sizeof(VideoPiEntry) != 0 || at / sizeof(VideoPiEntry) >= m_mem.videoPi.size) {
        return nullptr;
    }
    return reinterpret_cast<VideoPiEntry*>(m_mem.videoPi.topAddress + at);
}

UInt32 MovieDecoderIf::GetVideoFrameCounter() const { return load(&mp_status->videoFrameCounter); }

// ---- plugs --------------------------------------------------------------------------------------

void MovieDecoderIf::AddTableAreas(const CodecAreaInfo& table, UInt32 entrySize, UInt32 readIndex, UInt32 writeIndex,
                                   BaseList* list) {
    list->Clear();
    UInt32 n = table.size;
    if (n == 0) return;
    UInt32 free = n - 1 - used(writeIndex, readIndex, n);
    UInt32 i = step(writeIndex, 1, n);
    for (UInt32 k = 0; k < free && list->GetNum() < list->GetMaxNum(); ++k) {
        list->Add(reinterpret_cast<void*>(table.topAddress + UInt64{i} * entrySize), entrySize);
        i = step(i, 1, n);
    }
}

UInt32 MovieDecoderIf::EsFree(const EsRing& ring) {
    if (ring.size == 0) return 0;
    return ring.write >= ring.consumed ? ring.size - static_cast<UInt32>(ring.write - ring.consumed) - 1
                                       : static_cast<UInt32>(ring.consumed - ring.write) - 1;
}

// A producer reports what it wrote. More than the room it was offered would run the write
// index past what the codec has not read yet, and the codec would lose it: only the room
// counts, and the producer's fault is traced.
UInt32 MovieDecoderIf::Written(unsigned long n, UInt32 room) {
    if (n <= room) return static_cast<UInt32>(n);
    CodecMonLib::LogWarning(kDecIf, codec::ER_INVALID_PARAM, static_cast<UInt32>(n > 0xFFFFFFFFul ? 0xFFFFFFFFul : n));
    return room;
}

void MovieDecoderIf::AddEsAreas(EsRing& ring, BaseList* list) {
    list->Clear();
    if (ring.size == 0) return;
    UInt32 free = EsFree(ring);
    if (list->GetMaxNum() - list->GetNum() <= 1 || free == 0) return;
    uintptr_t start = move(ring.write, 1, ring.top, ring.size);
    uintptr_t end = ring.top + ring.size;  // one past the last byte
    if (start + free <= end) {
        list->Add(reinterpret_cast<void*>(start), free);
    } else {
        auto first = static_cast<UInt32>(end - start);
        list->Add(reinterpret_cast<void*>(start), first);
        list->Add(reinterpret_cast<void*>(ring.top), free - first);
    }
}

void MovieDecoderIf::UpdateEsConsumed(EsRing& ring, const CodecAreaInfo& info, UInt32* accounted, UInt32 readIndex,
                                      bool video) {
    UInt32 n = info.size;
    if (n == 0 || ring.size == 0) return;
    UInt32 pass = used(readIndex, *accounted, n);
    UInt64 sum = 0;
    auto* entries = reinterpret_cast<const CodecInfoEntry*>(info.topAddress);
    for (UInt32 k = 0; k < pass; ++k) {
        *accounted = step(*accounted, 1, n);
        const CodecInfoEntry& e = entries[*accounted];
        if (e.type == kInfoStream || (video && (e.type == kInfoAvcHeader || e.type == kInfoMpeg4Dsi))) sum += e.length;
    }
    // A sum past the ring is a producer's fault: never move past what was written.
    UInt32 usedBytes = ring.write >= ring.consumed ? static_cast<UInt32>(ring.write - ring.consumed)
                                                   : ring.size - static_cast<UInt32>(ring.consumed - ring.write);
    if (sum > usedBytes) sum = usedBytes;
    ring.consumed = move(ring.consumed, static_cast<Int64>(sum), ring.top, ring.size);
}

UInt32 MovieDecoderIf::GetVideoPiWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetVideoPiWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    list->Clear();
    UInt32 n = self->m_mem.videoPi.size;
    if (n == 0 || self->mp_videoCtrl == nullptr) return 0;
    UInt32 write = load(&self->Host()->videoPiWrite);
    UInt32 free = n - 1 - used(write, load(&self->mp_status->videoPiRead), n);
    UInt32 i = step(write, 1, n);
    for (UInt32 k = 0; k < free && list->GetNum() < list->GetMaxNum(); ++k) {
        VideoCtrlEntry& slot = self->mp_videoCtrl[i];
        slot.piEntry = self->m_mem.videoPi.Physical(self->m_mem.videoPi.topAddress + UInt64{i} * sizeof(VideoPiEntry));
        list->Add(&slot, sizeof slot);
        i = step(i, 1, n);
    }
    return 0;
}

UInt32 MovieDecoderIf::SetVideoPiWriteIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetVideoPiWriteIndexNum", n);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    UInt32 count = self->m_mem.videoPi.size;
    if (count == 0) return 0;
    UInt32 write = load(&self->Host()->videoPiWrite);
    UInt32 first = step(write, 1, count);
    n = Written(n, count - 1 - used(write, load(&self->mp_status->videoPiRead), count));
    store(&self->Host()->videoPiWrite, step(write, static_cast<UInt32>(n), count));
    if (n > 0 && self->mb_firstPi) {
        self->mb_firstPi = false;
        CodecMonLib::LogCommand(kDecIf, 0x101A, 0);
        const auto* entry = reinterpret_cast<const VideoPiEntry*>(self->m_mem.videoPi.topAddress +
                                                                  UInt64{first} * sizeof(VideoPiEntry));
        bool unusable = entry->type == kPiTerminate || entry->type == kPiError || entry->type == kPiSkip;
        self->m_payload.result = unusable ? codec::ER_INVALID_PARAM : 0;
        if (self->m_filterState == 0) {
            self->m_payload.nextCommand = CMD_ENTER;
        } else {
            const VideoCtrlEntry& slot = self->mp_videoCtrl[first];
            bool same = slot.vSize == self->m_picVSize && slot.hSize == self->m_picHSize;
            self->m_payload.nextCommand = same ? CMD_RUN : CMD_EXIT;
        }
        self->Raise(IND_READY, 0x101A);
    }
    return 0;
}

UInt32 MovieDecoderIf::GetVideoInfoWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetVideoInfoWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    UInt32 read = load(&self->mp_status->videoInfoRead);
    AddTableAreas(self->m_mem.videoInfo, sizeof(CodecInfoEntry), read, load(&self->Host()->videoInfoWrite), list);
    self->UpdateEsConsumed(self->m_videoEs, self->m_mem.videoInfo, &self->m_videoInfoAccounted, read, true);
    return 0;
}

UInt32 MovieDecoderIf::SetVideoInfoWriteIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetVideoInfoWriteIndexNum", n);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    UInt32 count = self->m_mem.videoInfo.size;
    if (count == 0) return 0;
    UInt32 write = load(&self->Host()->videoInfoWrite);
    n = Written(n, count - 1 - used(write, load(&self->mp_status->videoInfoRead), count));
    store(&self->Host()->videoInfoWrite, step(write, static_cast<UInt32>(n), count));
    self->m_videoInfoWritten += static_cast<UInt32>(n);
    return 0;
}

UInt32 MovieDecoderIf::GetVideoEsWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetVideoEsWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    self->UpdateEsConsumed(self->m_videoEs, self->m_mem.videoInfo, &self->m_videoInfoAccounted,
                           load(&self->mp_status->videoInfoRead), true);
    AddEsAreas(self->m_videoEs, list);
    return 0;
}

UInt32 MovieDecoderIf::SetVideoEsWriteSize(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetVideoEsWriteSize", n, true);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    EsRing& r = self->m_videoEs;
    if (r.size > 0) r.write = move(r.write, Written(n, EsFree(r)), r.top, r.size);
    return 0;
}

UInt32 MovieDecoderIf::GetAudioPiWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetAudioPiWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    AddTableAreas(self->m_mem.audioPi, sizeof(AudioPiEntry), load(&self->mp_status->audioPiRead),
                  load(&self->Host()->audioPiWrite), list);
    return 0;
}

UInt32 MovieDecoderIf::SetAudioPiWriteIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetAudioPiWriteIndexNum", n);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    UInt32 count = self->m_mem.audioPi.size;
    if (count == 0) return 0;
    UInt32 write = load(&self->Host()->audioPiWrite);
    n = Written(n, count - 1 - used(write, load(&self->mp_status->audioPiRead), count));
    store(&self->Host()->audioPiWrite, step(write, static_cast<UInt32>(n), count));
    return 0;
}

UInt32 MovieDecoderIf::GetAudioInfoWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetAudioInfoWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    UInt32 read = load(&self->mp_status->audioInfoRead);
    AddTableAreas(self->m_mem.audioInfo, sizeof(CodecInfoEntry), read, load(&self->Host()->audioInfoWrite), list);
    self->UpdateEsConsumed(self->m_audioEs, self->m_mem.audioInfo, &self->m_audioInfoAccounted, read, false);
    return 0;
}

UInt32 MovieDecoderIf::SetAudioInfoWriteIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetAudioInfoWriteIndexNum", n);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    UInt32 count = self->m_mem.audioInfo.size;
    if (count == 0) return 0;
    UInt32 write = load(&self->Host()->audioInfoWrite);
    n = Written(n, count - 1 - used(write, load(&self->mp_status->audioInfoRead), count));
    store(&self->Host()->audioInfoWrite, step(write, static_cast<UInt32>(n), count));
    self->m_audioInfoWritten += static_cast<UInt32>(n);
    return 0;
}

UInt32 MovieDecoderIf::GetAudioEsWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetAudioEsWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    self->UpdateEsConsumed(self->m_audioEs, self->m_mem.audioInfo, &self->m_audioInfoAccounted,
                           load(&self->mp_status->audioInfoRead), false);
    AddEsAreas(self->m_audioEs, list);
    return 0;
}

UInt32 MovieDecoderIf::SetAudioEsWriteSize(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetAudioEsWriteSize", n);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    EsRing& r = self->m_audioEs;
    if (r.size > 0) r.write = move(r.write, Written(n, EsFree(r)), r.top, r.size);
    return 0;
}

UInt32 MovieDecoderIf::GetEffectPiWritePointer(BaseList* list, void* owner) {
    CodecMonLib::TraceCallback(kDecIf, "GetEffectPiWritePointer");
    auto* self = static_cast<MovieDecoderIf*>(owner);
    auto* host = reinterpret_cast<UInt32*>(self->m_effect.hostStatus.topAddress);
    if (host == nullptr) {
        list->Clear();
        return 0;
    }
    AddTableAreas(self->m_effect.piTable, sizeof(EffectPiEntry), load(self->mp_effectRead), load(host), list);
    return 0;
}

UInt32 MovieDecoderIf::SetEffectPiWriteIndexNum(unsigned long n, void* owner) {
    CodecMonLib::TraceCount(kDecIf, "SetEffectPiWriteIndexNum", n);
    auto* self = static_cast<MovieDecoderIf*>(owner);
    auto* host = reinterpret_cast<UInt32*>(self->m_effect.hostStatus.topAddress);
    UInt32 count = self->m_effect.piTable.size;
    if (host == nullptr || count == 0) return 0;
    UInt32 write = load(host);
    n = Written(n, count - 1 - used(write, load(self->mp_effectRead), count));
    store(host, step(write, static_cast<UInt32>(n), count));
    return 0;
}

// ---- commands -----------------------------------------------------------------------------------

UInt32 MovieDecoderIf::WaitEvent(int timeout, UInt32 expected) {
    UInt32 value = mp_event->Wait(timeout);
    if (value != expected) {
        CodecMonLib::LogError(kDecIf, codec::ER_INTERNAL_ERROR, value);
        CodecMonLib::PutDebugPrefix(kDecIf, 1);
        MonLib::PutStr("Wait Event Error!!\r\n");
        return codec::ER_INTERNAL_ERROR;
    }
    return 0;
}

UInt32 MovieDecoderIf::SetPicSize() {
    DecPicSizeParam p{1920, 1080, 0, 3};
    bool refused = false;
    if (!mb_firstPi) {
        UInt32 n = m_mem.videoPi.size;
        UInt32 i = step(m_displayedVideoPi, 1, n);
        const VideoCtrlEntry& slot = mp_videoCtrl[i];
        const auto* entry =
            reinterpret_cast<const VideoPiEntry*>(m_mem.videoPi.topAddress + UInt64{i} * sizeof(VideoPiEntry));
        p.hSize = static_cast<UInt16>(slot.hSize);
        p.vSize = static_cast<UInt16>(slot.vSize);
        p.b_isProgressive = (slot.flags & 1) == 0 ? 1 : 0;
        UInt32 rate = entry->frameDuration == 0 ? 0 : entry->timeScale / entry->frameDuration;
        if (entry->frameDuration == 0 || !frame_rate_code(rate, &p.framerate)) {
            CodecMonLib::LogError(kDecIf, codec::ER_INVALID_PARAM, rate);
            refused = true;
        }
    }
    // The record is shown also when its frame rate is refused: that is when it is wanted.
    if (CodecMonLib::CommandDumpsOn()) CodecMonLib::DumpMovieDecoderPicSize(p.hSize, p.vSize, p.framerate, p.b_isProgressive);
    if (refused) return codec::ER_INVALID_PARAM;
    m_picVSize = p.vSize;
    m_picHSize = p.hSize;
    CodecMonLib::LogCommand(kDecIf, 0x101B, 0);
    UInt32 r = CodecDrv::DecSetPicSize(&p);
    CodecMonLib::LogCommand(kDecIf, kCommandReturn, 0);
    if (r != 0) {
        CodecMonLib::LogError(kDecIf, r, 0);
        return codec::ER_CODEC_COMMAND_WAS_REFUSED;
    }
    return 0;
}

UInt32 MovieDecoderIf::DecOpen() {
    DecOpenParam p{};
    p.videoEsAddr = m_mem.videoEs.PhysicalTop();
    p.videoEsSize = m_mem.videoEs.size;
    p.audioEsAddr = m_mem.audioEs.size == 0 ? 0 : m_mem.audioEs.PhysicalTop();
    p.audioEsSize = m_mem.audioEs.size;
    p.videoPiAddr = m_mem.videoPi.PhysicalTop();
    p.videoPiCount = static_cast<UInt16>(m_mem.videoPi.size);
    p.audioPiAddr = m_mem.audioPi.PhysicalTop();
    p.audioPiCount = static_cast<UInt16>(m_mem.audioPi.size);
    p.videoInfoAddr = m_mem.videoInfo.PhysicalTop();
    p.videoInfoCount = static_cast<UInt16>(m_mem.videoInfo.size);
    p.audioInfoAddr = m_mem.audioInfo.PhysicalTop();
    p.audioInfoCount = static_cast<UInt16>(m_mem.audioInfo.size);
    p.hostStatusAddr = m_mem.hostStatus.PhysicalTop();
    p.decoderStatusAddr = m_mem.decStatus.PhysicalTop();
    p.bifAddr = m_bif.PhysicalTop();
    p.bifSize = kBifSize;
    p.vmuteY = m_enter[0];
    p.vmuteCr = m_enter[2];
    p.vmuteCb = m_enter[1];
    CodecMonLib::LogCommand(kDecIf, 0x1001, 0);
    UInt32 r = CodecDrv::DecOpen(&p);
    CodecMonLib::LogCommand(kDecIf, kCommandReturn, 0);
    if (r != 0) {
        CodecMonLib::LogError(kDecIf, r, 0);
        return codec::ER_CODEC_COMMAND_WAS_REFUSED;
    }
    return 0;
}

UInt32 MovieDecoderIf::DecStart() {
    DecStartParam p{};
    p.videoDecodeType = static_cast<UInt8>(m_runParam.videoDecodeType);
    p.playDirection = static_cast<UInt8>(m_runParam.playDirection);
    p.zero = 0;
    p.continueOnError = (m_runParam.needErrorStop & 0xFF) == 0 ? 1 : 0;
    p.playSpeedM = static_cast<UInt8>(m_runParam.playSpeedM);
    p.playSpeedN = static_cast<UInt8>(m_runParam.playSpeedN);
    p.videoEsAddr = m_mem.videoEs.PhysicalTop();
    bool audio = m_mem.audioEs.size != 0;
    p.audioEsAddr = audio ? m_mem.audioEs.PhysicalTop() : 0;
    p.streamFlag[0] = 1;
    p.streamFlag[1] = audio ? 1 : 0;
    p.streamFlag[2] = 1;
    p.streamFlag[3] = audio ? 1 : 0;
    p.startThreshold = static_cast<UInt16>(m_runParam.startThreshold);
    CodecMonLib::LogCommand(kDecIf, 0x1003, 0);
    UInt32 r = CodecDrv::DecStart(&p);
    CodecMonLib::LogCommand(kDecIf, kCommandReturn, 0);
    return r;
}

UInt32 MovieDecoderIf::Issue(UInt32 logId, UInt32 (*command)(const void*)) {
    UInt32 scratch = 0;
    CodecMonLib::LogCommand(kDecIf, logId, 0);
    UInt32 r = command(&scratch);
    CodecMonLib::LogCommand(kDecIf, kCommandReturn, 0);
    if (r != 0) {
        CodecMonLib::LogError(kDecIf, r, 0);
        return codec::ER_CODEC_COMMAND_WAS_REFUSED;
    }
    return 0;
}

UInt32 MovieDecoderIf::Control(UInt32 command) {
    switch (command) {
    case CMD_ENTER: {
        // A picture-size completion that came after an earlier wait gave up is not this
        // enter's: taken for it, every later enter would go on one completion early.
        mp_event->Wait(MPRUTIL_NO_WAIT);
        UInt32 r = SetPicSize();
        if (r == 0) r = WaitEvent(kPicSizeWaitMs, kPicSizeEvent);
        if (r != 0) {
            m_payload.result = r;
            Raise(CB_ENTER, 0x1015);
            return r;
        }
        if (m_payload.result != 0) return m_payload.result;
        return DecOpen();
    }
    case CMD_RUN: {
        // The run's completion goes out before the codec is started: the codec may show its
        // first picture at once, and the owner waits for the run before it takes a shown
        // picture. A refused start follows as a decode error.
        UInt32 pending = m_payload.result;
        m_payload.result = 0;
        Raise(CB_RUN, 0x1003);
        UInt32 r = 0;
        if (pending == 0) {
            r = DecStart();
            // The codec's status area from here on, also when the start was refused.
            mp_status = reinterpret_cast<MovieDecoderStatus*>(m_mem.decStatus.topAddress);
            if (r != 0) CodecMonLib::LogError(kDecIf, r, 0);
            PostEtc(EVENT_FACTOR_DECODER_START_ACCEPTED);
        }
        if (pending == 0 && r == 0) return 0;
        m_payload.result = pending != 0 ? pending : codec::ER_CODEC_COMMAND_WAS_REFUSED;
        Raise(IND_DECODE_ERROR, 0x1015);
        return m_payload.result;
    }
    case CMD_NEXT_THUMBNAIL: {
        UInt32 error = m_payload.result;
        if (error == 0) error = Issue(0x1016, &CodecDrv::DecNextThumbnail);
        if (error == 0) return 0;
        m_payload.result = error;
        Raise(CB_NEXT_THUMBNAIL, 0x1016);
        return error;
    }
    case CMD_CHANGE_SPEED: {
        DecChangeSpeedParam p{static_cast<UInt8>(m_speedM), static_cast<UInt8>(m_speedN)};
        CodecMonLib::LogCommand(kDecIf, 0x1005, 0);
        UInt32 r = CodecDrv::DecChangeSpeed(&p);
        CodecMonLib::LogCommand(kDecIf, kCommandReturn, 0);
        if (r != 0) {
            CodecMonLib::LogError(kDecIf, r, 0);
            return codec::ER_CODEC_COMMAND_WAS_REFUSED;
        }
        return 0;
    }
    case CMD_NEXT_FRAME:
        return Issue(0x1006, &CodecDrv::DecNextFrame);
    case CMD_EFFECT_OPEN: {
        auto* host = reinterpret_cast<UInt32*>(m_effect.hostStatus.topAddress);
        if (host != nullptr) store(host, 0);
        EffectOpenParam p{};
        p.piAddr = m_effect.piTable.PhysicalTop();
        p.piCount = static_cast<UInt16>(m_effect.piTable.size);
        p.hostStatusAddr = m_effect.hostStatus.PhysicalTop();
        p.decoderStatusAddr = m_effect.decoderStatus.PhysicalTop();
        CodecMonLib::LogCommand(kDecIf, 0x8001, 0);
        UInt32 r = CodecDrv::EffectOpen(&p);
        CodecMonLib::LogCommand(kDecIf, kCommandReturn, 0);
        if (r != 0) {
            CodecMonLib::LogError(kDecIf, r, 0);
            return codec::ER_CODEC_COMMAND_WAS_REFUSED;
        }
        return 0;
    }
    case CMD_EFFECT_CLOSE:
        return Issue(0x8002, &CodecDrv::EffectClose);
    case CMD_EFFECT_BREAK:
        return Issue(0x8003, &CodecDrv::EffectBreak);
    case CMD_EFFECT_RESTART:
        return Issue(0x8004, &CodecDrv::EffectRestart);
    case CMD_STOP: {
        UInt32 r = Issue(0x1008, &CodecDrv::DecStop);
        PostEtc(EVENT_FACTOR_DECODER_STOP_ACCEPTED);
        return r;
    }
    case CMD_EXIT:
        return Issue(0x1009, &CodecDrv::DecClose);
    default:
        CodecMonLib::LogError(kDecIf, codec::ER_INTERFACE_ERROR, command);
        return codec::ER_INTERFACE_ERROR;
    }
}

// ---- completions ----------------------------------------------------------------------------

bool MovieDecoderIf::CheckDemuxErrorTable(const CodecAreaInfo& table, UInt32 readIndex, UInt32 writeIndex,
                                          UInt32 written) {
    UInt32 n = table.size;
    if (n == 0 || readIndex != writeIndex || written <= 1 || readIndex >= n) return false;
    const auto* entries = reinterpret_cast<const CodecInfoEntry*>(table.topAddress);
    UInt32 before = readIndex == 0 ? n - 1 : readIndex - 1;
    if (entries[readIndex].type != kInfoPiMarker || entries[before].type != kInfoError) return false;
    CodecMonLib::LogWarning(kDecIf, ER_MOVIE_DECODER_DEMUX_ERROR_STREAM, readIndex);
    return true;
}

bool MovieDecoderIf::CheckDemuxErrorStream() {
    if (!mb_tableReady) return false;
    bool video = CheckDemuxErrorTable(m_mem.videoInfo, load(&mp_status->videoInfoRead),
                                      load(&Host()->videoInfoWrite), m_videoInfoWritten);
    bool audio = CheckDemuxErrorTable(m_mem.audioInfo, load(&mp_status->audioInfoRead),
                                      load(&Host()->audioInfoWrite), m_audioInfoWritten);
    return video || audio;
}

void MovieDecoderIf::OnCodecEvent(UInt32 factor, UInt32 result) {
    m_payload.result = 0;
    if (result != 0) {
        m_payload.result = result == codec::E_AVCON_MOVIE_CODEC_EMERGENCY ? ER_MOVIE_DECODER_HW_ERROR
                                                                          : ER_MOVIE_DECODE_FAILED;
        CodecMonLib::LogError(kDecIf, m_payload.result, result);
        UInt8 mode = 0;
        if (BackupLib::GetNormalBackupData(kErrorModeItem, 1, &mode) == 0 && mode == 'D') {
            // The decoder's self-check code, through the media core's sink (MprUpcalls); the
            // completion is dropped either way.
            MprUtil_IssueSelfCheckCode(kSelfCheckDecoder);
            return;
        }
    }
    UInt32 n = m_mem.videoPi.size;
    switch (factor) {
    case codec::HIDE_TO_SHOW:
        if (m_runMode != 1) PostEtc(EVENT_FACTOR_DECODER_DISPLAYED);
        if (mb_firstDisplay) {
            m_displayedVideoPi = step(m_displayedVideoPi, 1, n);
            mb_firstDisplay = false;
            Raise(IND_DISPLAYED, 0x100B);
        }
        return;
    case codec::SHOW_TO_HIDE:
        PostEtc(EVENT_FACTOR_DECODER_UNDISPLAYED);
        return;
    case codec::DEC_OPEN_COMPLETE:
        m_filterState = 3;
        Raise(CB_ENTER, 0x1001);
        return;
    case codec::DEC_START_COMPLETE:
        if (result != 0) Raise(IND_DECODE_ERROR, 0x1015);
        return;
    case codec::DEC_CHANGE_SPEED_COMPLETE:
        PostEtc(EVENT_FACTOR_DECODER_CHANGE_SPEED_COMPLETED);
        Raise(CB_CHANGE_SPEED, 0x1005);
        return;
    case codec::DEC_NEXT_FRAME_COMPLETE:
        PostEtc(EVENT_FACTOR_DECODER_NEXT_FRAME_COMPLETED);
        Raise(CB_NEXT_FRAME, 0x1006);
        return;
    case codec::DEC_STOP_COMPLETE:
        PostEtc(EVENT_FACTOR_DECODER_STOP_COMPLETED);
        if (m_payload.result == ER_MOVIE_DECODE_FAILED) {
            m_stopError = m_payload.result;
            Issue(0x1008, &CodecDrv::DecStop);
            PostEtc(EVENT_FACTOR_DECODER_STOP_ACCEPTED);
            return;
        }
        if (m_payload.result == 0 && m_stopError != 0) m_payload.result = m_stopError;
        Raise(CB_STOP, 0x1008);
        m_stopError = 0;
        return;
    case codec::DEC_CLOSE_COMPLETE:
        m_filterState = 0;
        Raise(CB_EXIT, 0x1009);
        return;
    case codec::VIDEO_PI_CONSUMED:
        ++m_videoPiConsumed;
        if (m_runMode == 1) Raise(IND_VIDEO_PI_CONSUMED, 0x1013);
        else PostEtc(EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
        if (CheckDemuxErrorStream()) {
            m_payload.result = ER_MOVIE_DECODER_DEMUX_ERROR_STREAM;
            Raise(IND_DECODE_ERROR, 0x1015);
        }
        return;
    case codec::STREAM_END:
        PostEtc(EVENT_FACTOR_DECODER_STREAM_END);
        Raise(IND_STREAM_END, 0x100C);
        return;
    case codec::DECODE_ERROR:
        Raise(IND_DECODE_ERROR, 0x1015);
        return;
    case codec::DEC_NEXT_THUMBNAIL_COMPLETE:
        m_displayedVideoPi = step(m_displayedVideoPi, 1, n);
        Raise(CB_NEXT_THUMBNAIL, 0x1016);
        return;
    case codec::EFFECT_OPEN_COMPLETE:
        if (m_effect.decoderStatus.topAddress != 0) {
            mp_effectRead = reinterpret_cast<UInt32*>(m_effect.decoderStatus.topAddress);
        }
        Raise(CB_EFFECT_OPEN, 0x8001);
        return;
    case codec::EFFECT_CLOSE_COMPLETE:
        Raise(CB_EFFECT_CLOSE, 0x8002);
        return;
    case codec::DEC_SET_PIC_SIZE_COMPLETE:
        mp_event->Set(kPicSizeEvent);
        return;
    case codec::EFFECT_BREAK_COMPLETE:
        Raise(CB_EFFECT_BREAK, 0x8003);
        return;
    case codec::EFFECT_RESTART_COMPLETE:
        Raise(CB_EFFECT_RESTART, 0x8004);
        return;
    default:
        return;
    }
}
