#include "mpr/etc/movie_rec_etc.h"

#include <cstring>
#include <mutex>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

namespace movie_rec_etc {
constexpr UInt32 kLogMain = 41;

void trace(int id, const char* text) {
    if (!EtcMonLib::IsDebugOn(id)) return;
    EtcMonLib::DebugHead(id, 1);
    MonLib::PutStr(text);
    MonLib::PutStr("\r\n");
}

UInt32 default_frame_counter(MovieEncoderIf* encoder) { return encoder->GetVideoFrameCounter(); }
}  // namespace movie_rec_etc
using namespace movie_rec_etc;

MovieRecEtc::FrameCounterFn MovieRecEtc::mp_frameCounter = &default_frame_counter;
MovieRecEtc* MovieRecEtc::s_instance = nullptr;

// ---- the base of the sub-managers --------------------------------------------------------------

BaseMovieRecEtcMgr::BaseMovieRecEtcMgr(MovieRecEtc* owner) : mp_lock(new MprUtil_Lock(false)), mp_owner(owner) {}

BaseMovieRecEtcMgr::~BaseMovieRecEtcMgr() { delete mp_lock; }

UInt32 BaseMovieRecEtcMgr::GetFrameDuration(UInt32 tvSystem, bool exact30) {
    if (tvSystem == 0) return exact30 ? 3000 : 3003;
    return tvSystem == 1 ? 3600 : 0;
}

UInt64 BaseMovieRecEtcMgr::GetRecTime() {
    if (mp_owner->GetEncoder() == nullptr) return 0;
    UInt32 n = mp_owner->ReadFrameCounter();
    std::lock_guard<sys::Mutex> hold(mp_lock->m_mutex);
    m_recTime += m_frameDuration * (n - m_lastFrameCount);
    m_lastFrameCount = n;
    return m_recTime;
}

void BaseMovieRecEtcMgr::SetRecTime(const RecTime& time) {
    std::lock_guard<sys::Mutex> hold(mp_lock->m_mutex);
    m_recTime = static_cast<UInt32>(time.total - time.entryStart);
}

UInt32 BaseMovieRecEtcMgr::Callback(UInt32 event, void* data, UInt32 size) {
    return mp_owner->Callback(event, data, size, this);
}

// ---- the recording limit -------------------------------------------------------------------------

void MovieRecSeqEvtMgr::SetParam(UInt32 tvSystem) {
    m_tvSystem = tvSystem;
    SetRecLimitTime(13, 1, 0);
}

UInt32 MovieRecSeqEvtMgr::SetRecLimitTime(UInt32 hours, UInt32 minutes, UInt32 seconds) {
    UInt64 total = UInt64{3600} * hours + UInt64{60} * minutes + seconds;
    m_limit = static_cast<UInt32>(m_tvSystem != 0 ? total * 25 : total * 90000 / 3003);
    return m_limit;
}

void MovieRecSeqEvtMgr::Notify(UInt32 event) {
    if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_STOP_COMPLETED) {
        mb_active = false;
    } else if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED) {
        mb_reached = false;
        mb_active = true;
    } else if (event == MovieRecEtc::EVENT_FACTOR_TIME_OUT && mb_active && mp_owner->GetEncoder() != nullptr) {
        CheckRecLimit(mp_owner->ReadFrameCounter());
    }
}

void MovieRecSeqEvtMgr::CheckRecLimit(UInt32 frames) {
    if (mb_reached || frames < m_limit) return;
    mb_reached = true;
    EtcMonLib::EventTrace(EtcMonLib::kSequence, EtcMonLib::kRecordingLimitTime);
    if (EtcMonLib::IsDebugOn(EtcMonLib::kSequence)) {
        EtcMonLib::DebugHead(EtcMonLib::kSequence, 1);
        MonLib::PutStr("Video Frame = ");
        MonLib::PutDec(frames);
        MonLib::PutStr(" >= ");
        MonLib::PutDec(m_limit);
        MonLib::PutStr("\r\n");
    }
    Callback(MovieRecEtc::MRETC_CB_REC_LIMIT_TIME, nullptr, 0);
}

// ---- highlight marks ---------------------------------------------------------------------------

MovieRecOthersMgr::MovieRecOthersMgr(MovieRecEtc* owner)
    : BaseMovieRecEtcMgr(owner), mp_tblLock(new MprUtil_Lock(false)) {
    EtcMonLib::EventTrace(EtcMonLib::kOthers, EtcMonLib::kConstruct);
    CreateMarkingInfo();
    ResetFrameCount();
}

MovieRecOthersMgr::~MovieRecOthersMgr() {
    EtcMonLib::EventTrace(EtcMonLib::kOthers, EtcMonLib::kDestruct);
    delete mp_tblLock;
    DestructMarkingInfo();
}

void MovieRecOthersMgr::CreateMarkingInfo() {
    for (Table& t : m_tbl) t = Table{new PubMarking::MarkingInfo[kMax](), UNUSED, 0, 0};
    m_wp = 0;
}

void MovieRecOthersMgr::DestructMarkingInfo() {
    for (Table& t : m_tbl) {
        delete[] t.entries;
        t.entries = nullptr;
    }
}

void MovieRecOthersMgr::SetParam(UInt32 tvSystem, bool) {
    m_frameDuration = GetFrameDuration(tvSystem, false);
    trace(EtcMonLib::kOthers, "MovieRecOthersMgr::SetParam()");
}

void MovieRecOthersMgr::Notify(UInt32 event) {
    if (event != MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED) return;
    ResetFrameCount();
    StartMarkingInfoRecording();
}

void MovieRecOthersMgr::StartMarkingInfoRecording() {
    log::Put(2, kLogMain, 0x100 + 1 + 0x3000, 0, 0, 0);
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    for (UInt32 k = 0; k < 2; ++k) {
        Table& t = m_tbl[k == 0 ? m_wp : 1 - m_wp];
        if (t.status == UNUSED) {
            t.status = RECORDING;
            t.count = t.lost = 0;
            break;
        }
    }
}

UInt32 MovieRecOthersMgr::AddHighlightMark(UInt32 factor) {
    UInt64 time = GetRecTime();
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    Table* target = nullptr;
    if (m_tbl[m_wp].status == RECORDING) target = &m_tbl[m_wp];
    else if (m_tbl[1 - m_wp].status == RECORDING) target = &m_tbl[1 - m_wp];
    if (target == nullptr) {
        EtcMonLib::DebugHead(EtcMonLib::kOthers, 1);
        MonLib::PutStr("MovieRecOthersMgr::AddHighlightMark not accept!!\r\n");
        log::Put(16, kLogMain, 0x100 + 0x1000 + 2, 0, 0, 0);
        return kErrNotRecording;
    }
    if (target->count >= kMax) {
        ++target->lost;
        EtcMonLib::DebugHead(EtcMonLib::kOthers, 1);
        MonLib::PutStr("MovieRecOthersMgr::AddHighlightMark RegistMaxOver!!(MAX:");
        MonLib::PutDec(kMax);
        MonLib::PutStr(")\r\n");
        log::Put(16, kLogMain, 0x100 + 0x1000 + 1, 0, 0, 0);
        return kErrTableFull;
    }
    target->entries[target->count].time = time;
    target->entries[target->count].factor = factor;
    if (EtcMonLib::IsDebugOn(EtcMonLib::kMark)) {
        EtcMonLib::DebugHead(EtcMonLib::kMark, 1);
        MonLib::PutStr("[MARK] Add HighlightMark Factor:");
        MonLib::PutDec(factor);
        MonLib::PutStr(" Time=");
        MonLib::PutDec(static_cast<UInt32>(time));
        MonLib::PutStr("(@90KHZ)\r\n");
    }
    ++target->count;
    return 0;
}

UInt32 MovieRecOthersMgr::FixAndGetMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count) {
    *list = nullptr;
    *count = 0;
    log::Put(2, kLogMain, 0x100 + 2 + 0x3000, 0, 0, 0);
    UInt32 lost = 0;
    {
        std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
        Table* t = nullptr;
        if (m_tbl[m_wp].status == RECORDING) t = &m_tbl[m_wp];
        else if (m_tbl[1 - m_wp].status == RECORDING) t = &m_tbl[1 - m_wp];
        if (t != nullptr) {
            t->status = FIXED;
            *count = t->count;
            if (t->count != 0) *list = t->entries;
            lost = t->lost;
        }
    }
    if (lost != 0) log::Put(16, kLogMain, 0x100 + 0x1000 + 3, lost, 0, 0);
    log::Put(2, kLogMain, 0x100 + 2 + 0x4000, *count, 0, 0);
    EtcMonLib::PrintMarkingList("MovieRecOthersMgr::FixAndGetMarkingInfoList()", *list, *count, lost);
    return 0;
}

UInt32 MovieRecOthersMgr::GetOldestFixedMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count) {
    *list = nullptr;
    *count = 0;
    log::Put(2, kLogMain, 0x100 + 3 + 0x3000, 0, 0, 0);
    UInt32 lost = 0;
    {
        std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
        const Table& t = m_tbl[m_wp];
        if (t.status == FIXED) {
            *count = t.count;
            if (t.count != 0) *list = t.entries;
            lost = t.lost;
        }
    }
    log::Put(2, kLogMain, 0x100 + 3 + 0x4000, *count, 0, 0);
    EtcMonLib::PrintMarkingList("MovieRecOthersMgr::GetOldestFixedMarkingInfoList()", *list, *count, lost);
    return 0;
}

UInt32 MovieRecOthersMgr::ClearMarkingInfo() {
    log::Put(2, kLogMain, 0x100 + 4 + 0x3000, 0, 0, 0);
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    Table& t = m_tbl[m_wp];
    t.status = UNUSED;
    t.count = t.lost = 0;
    m_wp = 1 - m_wp;
    return 0;
}

UInt32 MovieRecOthersMgr::ForceClearMarkingInfo() {
    log::Put(2, kLogMain, 0x100 + 5 + 0x3000, 0, 0, 0);
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    for (Table& t : m_tbl) {
        t.status = UNUSED;
        t.count = t.lost = 0;
    }
    m_wp = 0;
    return 0;
}

void MovieRecOthersMgr::GetMarkingInfoTblStatus(Status* out) {
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    for (UInt32 i = 0; i < 2; ++i) {
        out->status[i] = m_tbl[i].status;
        out->count[i] = m_tbl[i].count;
    }
    out->writeIndex = m_wp;
}

// ---- the time code -------------------------------------------------------------------------------

MovieRecHmsMgr::MovieRecHmsMgr(MovieRecEtc* owner) : BaseMovieRecEtcMgr(owner), mp_hms(new HmsTimeInfo()) {
    EtcMonLib::EventTrace(EtcMonLib::kHmsId, EtcMonLib::kConstruct);
}

MovieRecHmsMgr::~MovieRecHmsMgr() {
    delete mp_hms;
    EtcMonLib::EventTrace(EtcMonLib::kHmsId, EtcMonLib::kDestruct);
}

void MovieRecHmsMgr::SetParam(UInt32 tvSystem, bool exact30) {
    HmsTimeInfo::SetFrameRate(&m_rate, tvSystem, exact30);
    m_hmsFrameDuration = HmsTimeInfo::GetFrameDuration(tvSystem, exact30);
}

void MovieRecHmsMgr::Notify(UInt32 event) {
    if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_STOP_COMPLETED) {
        mb_active = false;
    } else if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_START_ACCEPTED) {
        mb_active = true;
        m_hmsLastFrameCount = 0;
    } else if (event == MovieRecEtc::EVENT_FACTOR_TIME_OUT && mb_active && mp_owner->GetEncoder() != nullptr) {
        const UInt32 frames = mp_owner->ReadFrameCounter();
        if (EtcMonLib::IsDebugOn(EtcMonLib::kHmsId)) {
            EtcMonLib::DebugHead(EtcMonLib::kHmsId, 1);
            MonLib::PutStr("Time Out - Encoder Frame Counter : ");
            MonLib::PutDec(frames);
            MonLib::PutStr("\r\n");
        }
        EventProcessTimeOut(frames);
    }
}

void MovieRecHmsMgr::EventProcessTimeOut(UInt32 frameCount) {
    trace(EtcMonLib::kHmsId, "MovieRecHmsMgr::EventProcessTimeOut()");
    Add(frameCount - m_hmsLastFrameCount);
    m_hmsLastFrameCount = frameCount;
}

void MovieRecHmsMgr::Add(UInt32 frames) {
    trace(EtcMonLib::kHmsId, "MovieRecHmsMgr::Add()");
    mp_hms->Add(UInt64{frames} * m_hmsFrameDuration, m_rate.frameDuration, m_rate.timeScale);
    if (frames == 0) return;
    UInt64 times[2] = {};
    UInt64 length = 0;
    HmsTimeInfo::FrameRate rate = {};
    mp_hms->Get(times, &length, &rate);
    Report(times);
}

void MovieRecHmsMgr::Set(UInt64, const RecTime& time) {
    EtcMonLib::EventTrace(EtcMonLib::kHmsId, EtcMonLib::kSetRecHms);
    trace(EtcMonLib::kHmsId, "MovieRecHmsMgr::Set()");
    UInt64 before[2] = {};
    UInt64 length = 0;
    HmsTimeInfo::FrameRate rate = {};
    mp_hms->Get(before, &length, &rate);
    UInt64 entry = time.total - time.entryStart;
    mp_hms->Set(time.total, entry, entry, m_rate.frameDuration, m_rate.timeScale);
    if (before[0] == time.total && before[1] == entry) return;
    UInt64 after[2] = {time.total, entry};
    Report(after);
}

void MovieRecHmsMgr::Report(const UInt64 times[2]) {
    m_report.reserved = 0;
    if (m_hmsFrameDuration == 0) {
        m_report.totalFrames = m_report.entryFrames = 0xFFFFFFFFu;
    } else {
        m_report.totalFrames = static_cast<UInt32>(times[0] / m_hmsFrameDuration);
        m_report.entryFrames = static_cast<UInt32>(times[1] / m_hmsFrameDuration);
    }
    m_report.frameDuration = m_rate.frameDuration;
    m_report.timeScale = m_rate.timeScale;
    if (EtcMonLib::m_filterFlag[EtcMonLib::kHms]) {
        UInt64 now[2] = {};
        UInt64 length = 0;
        HmsTimeInfo::FrameRate rate = {};
        mp_hms->Get(now, &length, &rate);
        MonLib::PutStr("[HMS] Total : ");
        EtcMonLib::PutDec64(times[0]);
        MonLib::PutStr(", Entry : ");
        EtcMonLib::PutDec64(times[1]);
        MonLib::PutStr(" of ");
        EtcMonLib::PutDec64(length);
        MonLib::PutStr(" ( @90kHz ), Framerate : ");
        MonLib::PutDec(m_rate.timeScale);
        MonLib::PutStr("/");
        MonLib::PutDec(m_rate.frameDuration);
        MonLib::PutStr(" ( fps )\r\n");
    }
    RecHmsInfo copy = m_report;
    Callback(MovieRecEtc::MRETC_CB_SET_REC_HMS, &copy, sizeof copy);
}

// ---- the manager ----------------------------------------------------------------------------------

MovieRecEtc::MovieRecEtc(ThreadInfo::Tid tid) : BaseEtc(tid) {
    EtcMonLib::EventTrace(EtcMonLib::kMovieRec, EtcMonLib::kConstruct);
    s_instance = this;
    mp_hms = new MovieRecHmsMgr(this);
    mp_ari = new MovieRecAriMgr(this);
    mp_seq = new MovieRecSeqEvtMgr(this);
    mp_others = new MovieRecOthersMgr(this);
    SetAccepting(true);
}

MovieRecEtc::~MovieRecEtc() {
    SetAccepting(false);
    StopThread();
    MovieEncoderIf* encoder = mp_encoder.load();
    if (encoder != nullptr) encoder->SetMovieRecEtcCallback(nullptr, nullptr);
    delete mp_hms;
    delete mp_ari;
    delete mp_seq;
    delete mp_others;
    if (s_instance == this) s_instance = nullptr;
    EtcMonLib::EventTrace(EtcMonLib::kMovieRec, EtcMonLib::kDestruct);
}

UInt32 MovieRecEtc::ReadFrameCounter() const {
    MovieEncoderIf* encoder = mp_encoder.load();
    return encoder == nullptr ? 0 : mp_frameCounter(encoder);
}

void MovieRecEtc::SetParam(MovieEncoderIf* encoder, ari* ariObj, MdvIf* mdv, UInt32 tvSystem, UInt32 ariEntryCount,
                           bool exact30, UInt32 mdvMode, bool gpsEnabled) {
    trace(EtcMonLib::kMovieRec, "SetParam()");
    mp_encoder = encoder;
    mp_hms->SetParam(tvSystem, exact30);
    mp_seq->SetParam(tvSystem);
    mp_others->SetParam(tvSystem, exact30);
    if (mp_ari != nullptr) mp_ari->SetParam(ariObj, mdv, ariEntryCount, mdvMode, gpsEnabled, tvSystem, exact30);
    if (encoder != nullptr) encoder->SetMovieRecEtcCallback(&BaseEtc::Event, this);
}

void MovieRecEtc::EventProcess(UInt32 event) {
    static const char* const kText[kEventNum] = {"Time Out",
                                                 "Encoder Open Completed",
                                                 "Encoder Start Completed",
                                                 "Encoder Stop Completed",
                                                 "Encoder Camera Information Updated",
                                                 "Encoder Start Accepted",
                                                 "Encoder Stop Accepted",
                                                 "Encoder Destruct"};
    if (event >= kEventNum) return;
    if (EtcMonLib::m_filterFlag[EtcMonLib::kREvent] && event != EVENT_FACTOR_TIME_OUT) {
        MonLib::PutStr("[RecEvent] ");
        MonLib::PutStr(kText[event]);
        MonLib::PutStr("\r\n");
    }
    ++m_eventCount[event];
    if (event == EVENT_FACTOR_ENCODER_DESTRUCT) mp_encoder = nullptr;
    mp_hms->Notify(event);
    if (mp_ari != nullptr) mp_ari->Notify(event);
    mp_seq->Notify(event);
    mp_others->Notify(event);
}

UInt32 MovieRecEtc::UpdateRecTime(UInt64 ignored, RecTime time) {
    mp_hms->Set(ignored, time);
    if (mp_ari != nullptr) mp_ari->SetRecTime(time);
    mp_others->SetRecTime(time);
    return 0;
}

UInt32 MovieRecEtc::FixAndGetGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count) {
    return mp_ari->FixAndGetGpsInfoList(list, count);
}
UInt32 MovieRecEtc::GetCurrentRecordingGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count) {
    return mp_ari->GetCurrentRecordingGpsInfoList(list, count);
}
UInt32 MovieRecEtc::GetOldestFixedGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count) {
    return mp_ari->GetOldestFixedGpsInfoList(list, count);
}
UInt32 MovieRecEtc::ClearGpsInfo() { return mp_ari->ClearGpsInfo(); }
UInt32 MovieRecEtc::GetGpsInfo(PubGps::GpsInfo* out) { return mp_ari->GetGpsInfo(out); }
UInt32 MovieRecEtc::FixAndGetMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count) {
    return mp_others->FixAndGetMarkingInfoList(list, count);
}
UInt32 MovieRecEtc::GetOldestFixedMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count) {
    return mp_others->GetOldestFixedMarkingInfoList(list, count);
}
UInt32 MovieRecEtc::ClearMarkingInfo() { return mp_others->ClearMarkingInfo(); }
UInt32 MovieRecEtc::ForceClearInfo() {
    if (mp_ari != nullptr) mp_ari->ForceClearGpsInfo();
    mp_others->ForceClearMarkingInfo();
    return 0;
}
UInt32 MovieRecEtc::AddHighlightMark(UInt32 factor) { return mp_others->AddHighlightMark(factor); }
