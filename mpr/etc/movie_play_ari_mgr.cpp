#include "mpr/etc/movie_play_ari_mgr.h"

#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/utils/mon_lib.h"

namespace movie_play_ari_mgr {

// Every validity flag equal, and every field whose flag is set equal.
bool SameReading(const PubGps::GpsInfo& a, const PubGps::GpsInfo& b) {
    auto same = [](const void* x, const void* y, size_t n) { return std::memcmp(x, y, n) == 0; };
    auto ratio = [](const PubGps::Rational& x, const PubGps::Rational& y) {
        return x.numerator == y.numerator && x.denominator == y.denominator;
    };
    auto ratios = [&](const PubGps::Rational* x, const PubGps::Rational* y) {
        return ratio(x[0], y[0]) && ratio(x[1], y[1]) && ratio(x[2], y[2]);
    };
    const bool flags[2][13] = {
        {a.bVersionIdValid, a.bLatitudeValid, a.bLongitudeValid, a.bAltitudeValid, a.bDateStampValid, a.bTimeStampValid,
         a.bStatusValid, a.bMeasureModeValid, a.bDopValid, a.bSpeedValid, a.bTrackValid, a.bImgDirectionValid,
         a.bMapDatumValid},
        {b.bVersionIdValid, b.bLatitudeValid, b.bLongitudeValid, b.bAltitudeValid, b.bDateStampValid, b.bTimeStampValid,
         b.bStatusValid, b.bMeasureModeValid, b.bDopValid, b.bSpeedValid, b.bTrackValid, b.bImgDirectionValid,
         b.bMapDatumValid}};
    for (int i = 0; i < 13; ++i)
        if (flags[0][i] != flags[1][i]) return false;
    if (a.bVersionIdValid && !same(a.bVersionId, b.bVersionId, sizeof a.bVersionId)) return false;
    if (a.bLatitudeValid && (a.latitudeRef != b.latitudeRef || !ratios(a.latitude, b.latitude))) return false;
    if (a.bLongitudeValid && (a.longitudeRef != b.longitudeRef || !ratios(a.longitude, b.longitude))) return false;
    if (a.bAltitudeValid && (a.altitudeRef != b.altitudeRef || !ratio(a.altitude, b.altitude))) return false;
    if (a.bDateStampValid && (a.dateStamp.year != b.dateStamp.year || a.dateStamp.month != b.dateStamp.month ||
                              a.dateStamp.day != b.dateStamp.day))
        return false;
    if (a.bTimeStampValid && !ratios(a.timeStamp, b.timeStamp)) return false;
    if (a.bStatusValid && a.status != b.status) return false;
    if (a.bMeasureModeValid && a.measureMode != b.measureMode) return false;
    if (a.bDopValid && !ratio(a.dop, b.dop)) return false;
    if (a.bSpeedValid && (a.speed_ref != b.speed_ref || !ratio(a.speed, b.speed))) return false;
    if (a.bTrackValid && (a.track_ref != b.track_ref || !ratio(a.track, b.track))) return false;
    if (a.bImgDirectionValid && (a.imgDirectionRef != b.imgDirectionRef || !ratio(a.imgDirection, b.imgDirection)))
        return false;
    if (a.bMapDatumValid && !same(a.mapDatum, b.mapDatum, 9)) return false;
    return true;
}

}  // namespace movie_play_ari_mgr
using namespace movie_play_ari_mgr;

MoviePlayAriMgr::MoviePlayAriMgr(MoviePlayEtc* owner) : BaseMoviePlayEtcMgr(owner) {}

MoviePlayAriMgr::~MoviePlayAriMgr() {
    m_currentIndex = 0;
    if (mp_ari != nullptr) mp_ari->ReleaseTables();
}

void MoviePlayAriMgr::Line(const char* text) const {
    if (!EtcMonLib::IsDebugOn(EtcMonLib::kAri)) return;
    EtcMonLib::DebugHead(EtcMonLib::kAri, 1);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void MoviePlayAriMgr::Value(const char* label, UInt32 value) const {
    if (!EtcMonLib::IsDebugOn(EtcMonLib::kAri)) return;
    EtcMonLib::DebugHead(EtcMonLib::kAri, 1);
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void MoviePlayAriMgr::SetParam(ari* ariObj, MdvIf* mdv, UInt32 count) {
    Line("MoviePlayAriMgr::SetParam()");
    m_states.assign(2 * static_cast<size_t>(count), 0);
    m_ring.Init(2 * count);
    mp_mdv = mdv;
    mp_ari = ariObj;
    if (mp_ari != nullptr) mp_ari->Init(count, 0);
    m_currentIndex = 0;
}

void MoviePlayAriMgr::SetPlayFormatType(UInt32 type) {
    Value("SetPlayFormatType ", type);
    m_formatType = type;
}

void MoviePlayAriMgr::InitVpiSyncInfoTable() {
    Line("MoviePlayAriMgr::InitVpiSyncInfoTable()");
    m_ring.Reset();
    if (mp_ari != nullptr) mp_ari->Start();
    mb_underflow = false;
}

// Only the state is kept. A full ring drops the unit rather than overwrite the oldest unread
// one, which would make the ring read as empty.
void MoviePlayAriMgr::SetVpiSyncInfo(const VpiSyncInfo* info) {
    Line("MoviePlayAriMgr::SetVpiSyncInfo()");
    if (info == nullptr || m_states.empty()) return;
    const UInt32 slot = m_ring.NextWrite();
    if (slot == m_ring.GetRead()) {
        Line(" - Table Full");
        return;
    }
    m_states[slot] = info->state;
    m_ring.AdvanceWrite(1);
    Value("Set ARI PI SyncInfoTable = ", info->state);
    Value("Write Index = ", slot);
}

void MoviePlayAriMgr::GetEvtDataSet(AriDataSet* out) const {
    Line("GetEvtDataSet ");
    if (out == nullptr) return;
    std::memset(out->bytes, 0, sizeof out->bytes);
    std::memcpy(out->bytes, &Buffer(), offsetof(AriCamData, gpsRecorded));
}

void MoviePlayAriMgr::GetCallbackDataSet(AriDataSet* out, PlayGpsRecord* gps) const {
    Line("GetCallbackDataSet ");
    if (out != nullptr) {
        std::memset(out->bytes, 0, sizeof out->bytes);
        std::memcpy(out->bytes, &Buffer(), offsetof(AriCamData, gpsRecorded));
    }
    if (gps != nullptr) *gps = TakeGps();
}

PlayGpsRecord MoviePlayAriMgr::TakeGps() const {
    const AriCamData& b = Buffer();
    PlayGpsRecord r{};
    r.valid = b.valid != 0 ? b.gpsRecorded : 0;
    r.gps = b.gps;
    return r;
}

// The reading now in the buffer against the one taken before its decode; the first report
// after a start always counts as a change.
bool MoviePlayAriMgr::GpsChanged(const PlayGpsRecord& before) {
    if (m_firstReportDone == 0) {
        m_firstReportDone = 1;
        return true;
    }
    const AriCamData& now = Buffer();
    const bool nowValid = now.valid != 0 && now.gpsRecorded != 0;
    if (before.valid == 0) return nowValid;
    return !nowValid || !SameReading(before.gps, now.gps);
}

void MoviePlayAriMgr::Decode() {
    if (m_formatType == 0) {
        if (mp_ari != nullptr) mp_ari->PlayNextCamData(&m_buffer[0]);
    } else if (m_formatType == 1 && mp_mdv != nullptr) {
        MovieDecoderIf* decoder = mp_owner->GetDecoder();
        mp_mdv->GetMdvData(decoder != nullptr ? decoder->GetAdditionalInfoArea() : nullptr, &m_buffer[1], m_xvYcc);
    }
}

void MoviePlayAriMgr::Report(const PlayGpsRecord& before) {
    AriDataSet set{};
    PlayGpsRecord gps{};
    GetCallbackDataSet(&set, &gps);
    const bool changed = GpsChanged(before);
    Callback(MoviePlayEtc::MPETC_CB_CHANGE_ARI_DATA, set.bytes, sizeof set.bytes);
    if (m_formatType == 1) Callback(MoviePlayEtc::MPETC_CB_XVYCC_DATA_UPDATE, m_xvYcc, sizeof m_xvYcc);
    if (changed) Callback(MoviePlayEtc::MPETC_CB_GPS_DATA_UPDATE, &gps, sizeof gps);
}

void MoviePlayAriMgr::ConsumeStep() {
    if (!mb_active) return;
    UInt32 next = 0;
    if (!m_ring.HasData(&next)) {
        Line(" - Underflow");
        mb_underflow = true;
        return;
    }
    mb_underflow = false;
    m_currentIndex = next;
    Value("ARI PI SyncInfoTable = ", m_states[next]);
    Value("Read Index = ", next);
    const UInt32 state = m_states[next];
    if (state == 1) {
        Line("Valid PI Sync Info");
        const PlayGpsRecord before = TakeGps();
        Decode();
        Report(before);
    } else if (state == 2) {
        Line("Terminal PI Info");
        mb_active = false;
    } else {
        Line("Invalid PI Sync Info");
    }
    m_ring.AdvanceRead(1);
}

// The picture came on screen: its unit is read here when the hand-over is not yet on. A
// ring without the unit's record is left alone, so the read side never passes the write
// side.
void MoviePlayAriMgr::DisplayedStep() {
    UInt32 next = 0;
    if (!m_ring.HasData(&next)) {
        Line(" - Underflow");
        return;
    }
    m_currentIndex = next;
    Value("ARI PI SyncInfoTable = ", m_states[next]);
    Value("Read Index = ", next);
    if (m_states[next] != 1) {
        Line("Invalid PI Sync Info");
        m_ring.AdvanceRead(1);
        return;
    }
    Line("Valid PI Sync Info");
    const PlayGpsRecord before = TakeGps();
    const UInt8* info = nullptr;
    if (m_formatType == 1 && mp_mdv != nullptr) {
        MovieDecoderIf* decoder = mp_owner->GetDecoder();
        info = decoder != nullptr ? decoder->GetAdditionalInfoArea() : nullptr;
    }
    if (mb_commMode) {
        if (m_formatType == 0 && mp_ari != nullptr) {
            mp_ari->SetAriCommDatMode(true, &m_buffer[0]);
        } else if (m_formatType == 1 && mp_mdv != nullptr) {
            mp_mdv->SetMdvCommDatMode(true, &m_buffer[1]);
            mp_mdv->GetMdvData(info, &m_buffer[1], m_xvYcc);
        }
    } else {
        if (m_formatType == 0 && mp_ari != nullptr) {
            mp_ari->SetAriCommDatMode(true, &m_buffer[0]);
            mp_ari->PlayNextCamData(&m_buffer[0]);
        } else if (m_formatType == 1 && mp_mdv != nullptr) {
            mp_mdv->SetMdvCommDatMode(true, &m_buffer[1]);
            mp_mdv->GetMdvData(info, &m_buffer[1], m_xvYcc);
        }
        mb_commMode = true;
        m_ring.AdvanceRead(1);
    }
    if (mb_active) Report(before);
}

void MoviePlayAriMgr::Notify(UInt32 event) {
    switch (event) {
    case MoviePlayEtc::EVENT_FACTOR_TIME_OUT:
        if (mb_underflow) {
            ConsumeStep();
            if (!mb_underflow) Line("Recovery Underflow");
        }
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED:
        Line("Hide Frame to Show Frame");
        DisplayedStep();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_UNDISPLAYED:
        Line("Show Frame to Hide Frame");
        if (m_formatType == 0 && mp_ari != nullptr) mp_ari->SetAriCommDatMode(false, &m_buffer[0]);
        else if (m_formatType == 1 && mp_mdv != nullptr) mp_mdv->SetMdvCommDatMode(false, &m_buffer[1]);
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_STOP_COMPLETED:
        Line("Decoder Stop Accepted");
        mb_active = false;
        mb_commMode = false;
        if (mp_ari != nullptr) mp_ari->Stop();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_STREAM_END:
        mb_active = false;
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED:
        Line("Video PI Consumed");
        if (mb_underflow) {
            Line("V.PI Consumed although Underflow");
            ConsumeStep();
        }
        ConsumeStep();
        break;
    case MoviePlayEtc::EVENT_FACTOR_DECODER_START_ACCEPTED:
        Line("Dec Start Accepted");
        m_firstReportDone = 0;
        mb_active = true;
        break;
    default:
        break;
    }
}
