#include "mpr/etc/movie_play_etc.h"

#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/etc/movie_play_ari_mgr.h"
#include "mpr/etc/movie_play_hms_mgr.h"
#include "mpr/etc/movie_play_others_mgr.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/etc/movie_play_seq_evt_mgr.h"
#include "mpr/utils/mon_lib.h"

MoviePlayEtc* MoviePlayEtc::s_instance = nullptr;

namespace movie_play_etc {

// The name of an operation on the MPETC debug switch.
void debug_line(const char* text) {
    if (!EtcMonLib::IsDebugOn(EtcMonLib::kMoviePlay)) return;
    EtcMonLib::DebugHead(EtcMonLib::kMoviePlay, 1);
    MonLib::PutStr(text);
    MonLib::PutStr("\r\n");
}

}  // namespace movie_play_etc

UInt32 BaseMoviePlayEtcMgr::Callback(UInt32 event, void* data, UInt32 size) {
    return mp_owner->Callback(event, data, size, this);
}

MoviePlayEtc::MoviePlayEtc(ThreadInfo::Tid tid) : BaseEtc(tid) {
    s_instance = this;
    mp_mgr[kSeqEvt] = new MoviePlaySeqEvtMgr(this);
    mp_mgr[kOthers] = new MoviePlayOthersMgr(this);
    mp_mgr[kHms] = new MoviePlayHmsMgr(this);
    mp_mgr[kRsm] = new MoviePlayRsmMgr(this);
    mp_mgr[kAri] = new MoviePlayAriMgr(this);
    SetAccepting(true);
}

MoviePlayEtc::~MoviePlayEtc() {
    SetAccepting(false);
    StopThread();
    if (mp_decoder != nullptr) mp_decoder->SetMoviePlayEtcCallback(nullptr, nullptr);
    for (BaseMoviePlayEtcMgr*& m : mp_mgr) {
        delete m;
        m = nullptr;
    }
    if (s_instance == this) s_instance = nullptr;
}

void MoviePlayEtc::SetManager(Slot slot, BaseMoviePlayEtcMgr* manager) {
    if (slot >= kSlots) {
        delete manager;
        return;
    }
    delete mp_mgr[slot];
    mp_mgr[slot] = manager;
}

void MoviePlayEtc::GetResumeInfo(RsmInfo* out) {
    movie_play_etc::debug_line("GetResumeInfo()");
    if (out == nullptr) return;
    auto* rsm = dynamic_cast<MoviePlayRsmMgr*>(mp_mgr[kRsm]);
    if (rsm != nullptr) {
        rsm->Get(out);
    } else {
        std::memset(out->bytes, 0xFE, sizeof(out->bytes));
    }
}

void MoviePlayEtc::SetResumeInfo(const RsmInfo* info) {
    movie_play_etc::debug_line("SetResumeInfo()");
    auto* rsm = dynamic_cast<MoviePlayRsmMgr*>(mp_mgr[kRsm]);
    if (info != nullptr && rsm != nullptr) rsm->Set(info);
}

namespace movie_play_etc {

// The edit bytes of the others manager; zeros without one.
void EditBytes(BaseMoviePlayEtcMgr* manager, UInt8 out[Others::kEditBytes]) {
    auto* others = dynamic_cast<MoviePlayOthersMgr*>(manager);
    if (others != nullptr) {
        others->Record().GetEditInfo(out);
    } else {
        std::memset(out, 0, Others::kEditBytes);
    }
}

}  // namespace movie_play_etc

void MoviePlayEtc::GetResolution(UInt32* horizontal, UInt32* vertical) {
    movie_play_etc::debug_line("GetResolution()");
    UInt32 video[Others::kVideoWords] = {};
    auto* others = dynamic_cast<MoviePlayOthersMgr*>(mp_mgr[kOthers]);
    if (others != nullptr) others->Record().GetVideoInfo(video);
    if (horizontal != nullptr) *horizontal = video[MoviePlayOthersMgr::kHorizontal];
    if (vertical != nullptr) *vertical = video[MoviePlayOthersMgr::kVertical];
}

UInt32 MoviePlayEtc::GetAspectRatio() {
    movie_play_etc::debug_line("GetAspectRatio()");
    auto* others = dynamic_cast<MoviePlayOthersMgr*>(mp_mgr[kOthers]);
    if (others == nullptr) return 3;
    UInt32 video[Others::kVideoWords] = {};
    others->Record().GetVideoInfo(video);
    const UInt32 aspect = video[MoviePlayOthersMgr::kAspect];
    return aspect <= 2 ? aspect : 3;
}

bool MoviePlayEtc::IsPhotoMoviePb() {
    movie_play_etc::debug_line("IsPhotoMoviePb()");
    UInt8 edit[Others::kEditBytes];
    movie_play_etc::EditBytes(mp_mgr[kOthers], edit);
    return edit[2] != 0;
}

bool MoviePlayEtc::IsTitleProtect() {
    movie_play_etc::debug_line("IsTitleProtect()");
    UInt8 edit[Others::kEditBytes];
    movie_play_etc::EditBytes(mp_mgr[kOthers], edit);
    return edit[3] != 0;
}

bool MoviePlayEtc::IsDeleteProhibit() {
    movie_play_etc::debug_line("IsDeleteProhibit()");
    UInt8 edit[Others::kEditBytes];
    movie_play_etc::EditBytes(mp_mgr[kOthers], edit);
    return edit[4] != 0;
}

void MoviePlayEtc::GetEditInfo(UInt8 out[5]) {
    movie_play_etc::debug_line("GetEditInfo()");
    movie_play_etc::EditBytes(mp_mgr[kOthers], out);
}

void MoviePlayEtc::GetEditDivideInfo(UInt8 out[4]) {
    movie_play_etc::debug_line("GetEditDivideInfo()");
    UInt8 edit[Others::kEditBytes];
    movie_play_etc::EditBytes(mp_mgr[kOthers], edit);
    std::memcpy(out, edit, 4);
}

MoviePlayAriMgr* MoviePlayEtc::GetAriMgr() const { return dynamic_cast<MoviePlayAriMgr*>(mp_mgr[kAri]); }

void MoviePlayEtc::SetPlayFormatType(UInt32 type) {
    m_formatType = type;
    if (GetAriMgr() != nullptr) GetAriMgr()->SetPlayFormatType(type);
}

void MoviePlayEtc::GetAriDataSet(AriDataSet* out) {
    movie_play_etc::debug_line("GetAriDataSet()");
    if (out == nullptr) return;
    if (GetAriMgr() != nullptr) GetAriMgr()->GetEvtDataSet(out);
    else std::memset(out->bytes, 0, sizeof out->bytes);
}

// The rings hold 2 x count units; a decoder may hold as many units as its video PI table
// has entries, and each of them is written here before it is consumed: rings no longer than
// that table are made longer.
void MoviePlayEtc::SetParam(MovieDecoderIf* decoder, ari* ariObj, MdvIf* mdv, UInt32 count) {
    movie_play_etc::debug_line("SetParam()");
    // A decoder bound before and not now posts nothing here any more.
    if (mp_decoder != nullptr && mp_decoder != decoder) mp_decoder->SetMoviePlayEtcCallback(nullptr, nullptr);
    mp_decoder = decoder;
    const UInt32 entries = decoder != nullptr ? static_cast<UInt32>(decoder->GetMemInfo().videoPi.size) : 0;
    if (entries != 0 && UInt64{2} * count <= entries) {
        EtcMonLib::DebugHead(EtcMonLib::kMoviePlay, 1);
        MonLib::PutStr("MoviePlayEtc::SetParam V.PI Sync Info. Table of ");
        MonLib::PutDec(2 * count);
        MonLib::PutStr(" not above the decoder's ");
        MonLib::PutDec(entries);
        MonLib::PutStr(" V.PI entries\r\n");
        count = entries / 2 + 1;
    }
    static const Slot kOrder[kSlots] = {kSeqEvt, kHms, kRsm, kAri, kOthers};
    for (Slot s : kOrder) {
        if (s == kAri) {
            if (GetAriMgr() != nullptr) GetAriMgr()->SetParam(ariObj, mdv, count);
        } else if (mp_mgr[s] != nullptr) {
            mp_mgr[s]->SetParam(count);
        }
    }
    if (decoder != nullptr) decoder->SetMoviePlayEtcCallback(&BaseEtc::Event, this);
}

void MoviePlayEtc::InitVpiSyncInfoTable(bool endUpdate) {
    movie_play_etc::debug_line("InitVpiSyncInfoTable()");
    m_vpiConsumed = 0;
    static const Slot kOrder[kSlots] = {kSeqEvt, kHms, kRsm, kAri, kOthers};
    for (Slot s : kOrder) {
        auto* hms = s == kHms ? dynamic_cast<MoviePlayHmsMgr*>(mp_mgr[s]) : nullptr;
        if (hms != nullptr) {
            hms->InitVpiSyncInfoTable(endUpdate);
        } else if (mp_mgr[s] != nullptr) {
            mp_mgr[s]->InitVpiSyncInfoTable();
        }
    }
}

void MoviePlayEtc::SetVpiSyncInfo(const VpiSyncInfo* info) {
    movie_play_etc::debug_line("SetVpiSyncInfo()");
    static const Slot kOrder[kSlots] = {kSeqEvt, kHms, kRsm, kAri, kOthers};
    for (Slot s : kOrder)
        if (mp_mgr[s] != nullptr) mp_mgr[s]->SetVpiSyncInfo(info);
}

void MoviePlayEtc::EventProcess(UInt32 event) {
    if (event >= kEventNum) return;
    ++m_eventCount[event];
    if (event == EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED) ++m_vpiConsumed;
    if (event == EVENT_FACTOR_DECODER_DESTRUCT) mp_decoder = nullptr;
    if (event == EVENT_FACTOR_FLUSH) {
        Callback(MPETC_CB_CHANGE_ETC_FLUSH, nullptr, 0);
        return;
    }
    for (BaseMoviePlayEtcMgr* m : mp_mgr)
        if (m != nullptr) m->Notify(event);
}
