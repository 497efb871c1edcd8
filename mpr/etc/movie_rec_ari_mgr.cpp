#include <cstring>
#include <mutex>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/etc/etc_mcmd.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/gps/gps.h"

namespace movie_rec_ari_mgr {
constexpr UInt32 kAriLog = 41;
constexpr UInt64 kTicksPerSecond = 90000;

Int32 le_rd32(const UInt8* p) { return static_cast<Int32>(ByteOrder_ReadLE32(p)); }
UInt16 le_rd16(const UInt8* p) { return static_cast<UInt16>(ByteOrder_ReadLE16(p)); }

static_assert(sizeof(AriCamInfo) <= kCameraInfoSize, "the camera information fits the encoder's area");

void trace(const char* text) {
    if (!EtcMonLib::IsDebugOn(EtcMonLib::kAri)) return;
    EtcMonLib::DebugHead(EtcMonLib::kAri, 1);
    MonLib::PutStr(text);
    MonLib::PutStr("\r\n");
}

void api_log(UInt32 api, bool end, UInt32 count) {
    log::Put(2, kAriLog, 0x200 + api + (end ? 0x4000 : 0x3000), count, 0, 0);
}

// Degrees x 10^7 as degrees, minutes and thousandths of seconds.
void dms(Int32 value, PubGps::Rational out[3]) {
    UInt32 a = value < 0 ? 0u - static_cast<UInt32>(value) : static_cast<UInt32>(value);
    UInt32 degrees = a / 10000000u;
    UInt32 r = a - degrees * 10000000u;
    UInt32 minutes = static_cast<UInt32>(UInt64{60} * r / 10000000u);
    UInt32 seconds = static_cast<UInt32>(UInt64{36} * (r - UInt64{minutes} * 10000000u / 60) / 100);
    out[0] = {static_cast<UInt16>(degrees), 1};
    out[1] = {static_cast<UInt16>(minutes), 1};
    out[2] = {static_cast<UInt16>(seconds), 1000};
}
}  // namespace movie_rec_ari_mgr
using namespace movie_rec_ari_mgr;

MovieRecAriMgr::MovieRecAriMgr(MovieRecEtc* owner)
    : BaseMovieRecEtcMgr(owner), mp_tblLock(new MprUtil_Lock(false)) {
    // The console's record interval, when one is set, from this manager on.
    if (EtcMcmd::GetGpsInfoRecordInterval() != 0) {
        m_interval = EtcMcmd::GetGpsInfoRecordInterval();
        MonLib::PutStr("[GPS] GpsInfo Record Interval:");
        MonLib::PutDec(m_interval);
        MonLib::PutStr("\r\n");
    }
    CreateGpsInfoTbl();
    ResetFrameCount();
}

MovieRecAriMgr::~MovieRecAriMgr() {
    if (mp_ari != nullptr) mp_ari->ReleaseTables();
    delete mp_tblLock;
    DestructGpsInfoTbl();
}

void MovieRecAriMgr::CreateGpsInfoTbl() {
    m_main = Table{new PubGps::GpsInfoWithTime[kMainMax](), UNUSED, 0, 0};
    for (Table& t : m_sub) t = Table{new PubGps::GpsInfoWithTime[kSubMax](), UNUSED, 0, 0};
    m_wp = 0;
}

void MovieRecAriMgr::DestructGpsInfoTbl() {
    delete[] m_main.entries;
    m_main.entries = nullptr;
    for (Table& t : m_sub) {
        delete[] t.entries;
        t.entries = nullptr;
    }
}

void MovieRecAriMgr::SetParam(ari* ariObj, MdvIf* mdv, UInt32 ariEntryCount, UInt32 mdvMode, bool gpsEnabled,
                              UInt32 tvSystem, bool) {
    trace("Set Param");
    mp_mdv = mdv;
    mp_ari = ariObj;
    if (ariObj != nullptr) ariObj->Init(ariEntryCount, 0);
    mb_gpsEnabled = gpsEnabled;
    m_mdvMode = mdvMode;
    m_frameDuration = GetFrameDuration(tvSystem, false);
}

MovieRecAriMgr::Table* MovieRecAriMgr::RecordingTable(UInt32* id) {
    if (m_main.status == RECORDING) {
        *id = 1;
        return &m_main;
    }
    for (UInt32 k = 0; k < kSubTables; ++k) {
        UInt32 i = (m_wp + k) % kSubTables;
        if (m_sub[i].status == RECORDING) {
            *id = i + 2;
            return &m_sub[i];
        }
    }
    return nullptr;
}

void MovieRecAriMgr::StartGpsInfoRecording() {
    if (!mb_gpsEnabled) return;
    api_log(1, false, 0);
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    if (m_main.status == UNUSED) {
        m_main.status = RECORDING;
        m_main.count = m_main.lost = 0;
        return;
    }
    for (UInt32 k = 0; k < kSubTables; ++k) {
        Table& t = m_sub[(m_wp + k) % kSubTables];
        if (t.status == UNUSED) {
            t.status = RECORDING;
            t.count = t.lost = 0;
            return;
        }
    }
}

UInt32 MovieRecAriMgr::SetGpsInfo(const PubGps::GpsInfo& info, UInt64 time) {
    if (!mb_gpsEnabled) return 0;
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    UInt32 id = 0;
    Table* t = RecordingTable(&id);
    if (t == nullptr) {
        EtcMonLib::DebugHead(EtcMonLib::kAri, 1);
        MonLib::PutStr("MovieRecAriMgr::SetGpsInfo not accept!!\r\n");
        log::Put(16, kAriLog, 0x200 + 0x1000 + 2, 0, 0, 0);
        return 0;
    }
    UInt32 max = id == 1 ? kMainMax : kSubMax;
    if (t->count >= max) {
        ++t->lost;
        EtcMonLib::DebugHead(EtcMonLib::kAri, 1);
        MonLib::PutStr("MovieRecAriMgr::SetGpsInfo RegistMaxOver!!(MAX:");
        MonLib::PutDec(max);
        MonLib::PutStr(")\r\n");
        log::Put(16, kAriLog, 0x200 + 0x1000 + 1, id, max, 0);
        return 0;
    }
    t->entries[t->count].info = info;
    t->entries[t->count].time = time;
    ++t->count;
    return 0;
}

UInt32 MovieRecAriMgr::FixAndGetGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count) {
    *list = nullptr;
    *count = 0;
    api_log(3, false, 0);
    if (!mb_gpsEnabled) return 0;
    UInt32 lost = 0, id = 0;
    {
        std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
        Table* t = RecordingTable(&id);
        if (t != nullptr) {
            t->status = FIXED;
            *count = t->count;
            if (t->count != 0) *list = t->entries;
            lost = t->lost;
        }
    }
    if (lost != 0) log::Put(16, kAriLog, 0x200 + 0x1000 + 3, lost, id, 0);
    api_log(3, true, *count);
    EtcMonLib::PrintGpsList("MovieRecAriMgr::FixAndGetGpsInfoList()", *list, *count, id, lost);
    return 0;
}

UInt32 MovieRecAriMgr::GetCurrentRecordingGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count) {
    *list = nullptr;
    *count = 0;
    api_log(2, false, 0);
    if (!mb_gpsEnabled) return 0;
    UInt32 id = 0, lost = 0;
    {
        std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
        const Table* t = RecordingTable(&id);
        if (t != nullptr) {
            *count = t->count;
            if (t->count != 0) *list = t->entries;
            lost = t->lost;
        }
    }
    api_log(2, true, *count);
    EtcMonLib::PrintGpsList("MovieRecAriMgr::GetCurrentRecordingGpsInfoList()", *list, *count, id, lost);
    return 0;
}

UInt32 MovieRecAriMgr::GetOldestFixedGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count) {
    *list = nullptr;
    *count = 0;
    api_log(4, false, 0);
    if (!mb_gpsEnabled) return 0;
    UInt32 lost = 0;
    {
        std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
        if (m_main.status == FIXED) {
            *count = m_main.count;
            if (m_main.count != 0) *list = m_main.entries;
            lost = m_main.lost;
        }
    }
    api_log(4, true, *count);
    EtcMonLib::PrintGpsList("MovieRecAriMgr::GetOldestFixedGpsInfoList()", *list, *count, 1, lost);
    return 0;
}

// A sub table waiting behind the main table moves into it: a fixed one becomes the oldest
// fixed list, one still recording goes on there.
UInt32 MovieRecAriMgr::ClearGpsInfo() {
    api_log(5, false, 0);
    if (!mb_gpsEnabled) return 0;
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    m_main.status = UNUSED;
    m_main.count = m_main.lost = 0;
    Table& s = m_sub[m_wp];
    if (s.status != UNUSED) {
        std::memcpy(m_main.entries, s.entries, sizeof(PubGps::GpsInfoWithTime) * s.count);
        m_main.status = s.status;
        m_main.count = s.count;
        s.status = UNUSED;
        s.count = s.lost = 0;
    }
    m_wp = m_sub[(m_wp + 1) % kSubTables].status != UNUSED ? (m_wp + 1) % kSubTables : 0;
    return 0;
}

UInt32 MovieRecAriMgr::ForceClearGpsInfo() {
    api_log(6, false, 0);
    if (!mb_gpsEnabled) return 0;
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    m_main.status = UNUSED;
    m_main.count = m_main.lost = 0;
    for (Table& t : m_sub) {
        t.status = UNUSED;
        t.count = t.lost = 0;
    }
    m_wp = 0;
    return 0;
}

void MovieRecAriMgr::GetGpsInfoTblStatus(TblStatus* out) {
    std::lock_guard<sys::Mutex> hold(mp_tblLock->m_mutex);
    const Table* all[4] = {&m_main, &m_sub[0], &m_sub[1], &m_sub[2]};
    for (UInt32 i = 0; i < 4; ++i) {
        out->status[i] = all[i]->status;
        out->count[i] = all[i]->count;
        out->lost[i] = all[i]->lost;
    }
    out->wp = m_wp;
}

UInt32 MovieRecAriMgr::GetGpsInfo(PubGps::GpsInfo* out) {
    GPS_ST_RCV_ALL rcv = {};
    const bool read = mb_gpsEnabled && gps_get_rcv_all(rcv.bytes) == 0;
    if (read || (mb_gpsEnabled && EtcMcmd::IsSampleOn())) {
        EtcMcmd::OverwriteGpsInfo(&rcv);  // the console's sample data in place of the reading
        EtcMonLib::PrintRcvAll(rcv.bytes);
        Convert(rcv, out);
    } else {
        std::memset(out, 0, 13);  // the thirteen validity flags
    }
    return 0;
}

void MovieRecAriMgr::Convert(const GPS_ST_RCV_ALL& rcv, PubGps::GpsInfo* out) {
    const UInt8* r = rcv.bytes;
    *out = PubGps::GpsInfo{};
    if (le_rd32(r + 0) == 0) return;
    out->bStatusValid = true;
    Int32 sts = le_rd32(r + 12);
    bool position = false;
    if (sts == 1 || sts == 2) {
        out->status = PubGps::GPS_STATUS_A;
        position = true;
    } else if (sts == 0) {
        out->status = PubGps::GPS_STATUS_V;
        position = le_rd32(r + 4) == 1;
    } else {
        out->bStatusValid = false;
    }
    if (position) {
        Int32 lat = le_rd32(r + 16), lon = le_rd32(r + 20), alt = le_rd32(r + 24);
        out->bLatitudeValid = out->bLongitudeValid = true;
        out->latitudeRef = lat < 0 ? PubGps::LATITUDE_REF_S : PubGps::LATITUDE_REF_N;
        out->longitudeRef = lon < 0 ? PubGps::LONGITUDE_REF_W : PubGps::LONGITUDE_REF_E;
        dms(lat, out->latitude);
        dms(lon, out->longitude);
        out->bAltitudeValid = true;
        out->altitudeRef = alt < 0 ? PubGps::ALTITUDE_REF_BELOW_SEA_LEVEL : PubGps::ALTITUDE_REF_ABOVE_SEA_LEVEL;
        UInt32 a = alt < 0 ? 0u - static_cast<UInt32>(alt) : static_cast<UInt32>(alt);
        if (a <= 655300) {
            out->altitude = {static_cast<UInt16>(a / 10), 10};
        } else {
            UInt32 m = a / 100;
            out->altitude = {static_cast<UInt16>(m > 65535 ? 65535 : m), 1};
        }
        out->bMeasureModeValid = true;
        Int32 mode = le_rd32(r + 28);
        if (mode == 0) {
            out->measureMode = PubGps::GPS_MEASURE_MODE_2;
            out->bDopValid = true;
            out->dop = {le_rd16(r + 32), le_rd16(r + 34)};
        } else if (mode == 1) {
            out->measureMode = PubGps::GPS_MEASURE_MODE_3;
        } else {
            out->bMeasureModeValid = false;
        }
        out->speed = {le_rd16(r + 40), le_rd16(r + 42)};
        Int32 unit = le_rd32(r + 36);
        if (unit >= 0 && unit <= 2) {
            out->speed_ref = static_cast<UInt32>(unit);
            out->bSpeedValid = true;
        }
        out->track = {le_rd16(r + 48), le_rd16(r + 50)};
        Int32 dir = le_rd32(r + 44);
        if (dir == 0 || dir == 1) {
            out->track_ref = static_cast<UInt32>(dir);
            out->bTrackValid = true;
        }
    }
    if (le_rd32(r + 8) == 1) {
        out->bDateStampValid = out->bTimeStampValid = true;
        out->dateStamp.year = le_rd16(r + 174);
        out->dateStamp.month = r[176];
        out->dateStamp.day = r[177];
        out->timeStamp[0] = {r[178], 1};
        out->timeStamp[1] = {r[179], 1};
        out->timeStamp[2] = {le_rd16(r + 180), 1000};
    }
    out->imgDirectionRef = PubGps::IMG_DIRECTION_REF_T;
    out->imgDirection = {0, 0};
    out->bMapDatumValid = true;
    std::strcpy(out->mapDatum, "WGS-84");
}

// One reading of the receiver and the camera: the camera data goes into the ARI table (and
// the GPS part into the MDV packs) at every update, the reading into the GPS list at the
// start and then on a fix change or on the 10-second grid that the start sample opens.
void MovieRecAriMgr::Sample(bool start) {
    MovieEncoderIf* encoder = mp_owner->GetEncoder();
    if (encoder == nullptr) return;
    AriCamInfo camera;
    std::memcpy(&camera, encoder->GetCameraInfoArea(), sizeof camera);
    PubGps::GpsInfo reading = {};
    if (mb_gpsEnabled) GetGpsInfo(&reading);
    UInt64 t = GetRecTime();
    EtcMonLib::PrintGpsInfo(reading, t);
    bool record = start;
    bool periodic = false;
    if (start) {
        if (!reading.bStatusValid) {
            mb_waiting = true;
            mb_prevStatusValid = false;
            m_prevStatus = reading.status;
        } else if (reading.status == PubGps::GPS_STATUS_A) {
            mb_waiting = false;
        } else {
            mb_waiting = true;
            mb_prevStatusValid = true;
            m_prevStatus = reading.status;
        }
    } else {
        bool fixChange = false;
        if (mb_waiting) {
            if (reading.bStatusValid && reading.status == PubGps::GPS_STATUS_A &&
                (!mb_prevStatusValid || m_prevStatus == PubGps::GPS_STATUS_V)) {
                fixChange = true;
                mb_waiting = false;
            } else {
                mb_prevStatusValid = reading.bStatusValid;
                m_prevStatus = reading.status;
            }
        }
        periodic = t > m_lastSampleTime + UInt64{m_interval} * kTicksPerSecond;
        record = fixChange || periodic;
    }
    if (mp_ari != nullptr) {
        mp_ari->GetCamData(camera, mb_gpsEnabled, &reading, record);
        mp_ari->GetCamDebData(camera);
    }
    if (m_mdvMode == 1 && mp_mdv != nullptr) mp_mdv->SetGPSData(mb_gpsEnabled, &reading, record);
    if (record) SetGpsInfo(reading, t);
    if (start) {
        m_lastSampleTime = t;
    } else if (periodic) {
        m_lastSampleTime += UInt64{m_interval} * kTicksPerSecond;
    }
}

void MovieRecAriMgr::Notify(UInt32 event) {
    if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_START_COMPLETED) {
        trace("Encoder Start");
        if (mp_ari != nullptr) mp_ari->Start();
        ResetFrameCount();
        m_lastSampleTime = 0;
        StartGpsInfoRecording();
        Sample(true);
        Callback(MovieRecEtc::MRETC_CB_SET_ARI_MNFI, nullptr, 0);
    } else if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_CAMERA_INFO_UPDATED) {
        trace("Camera Info. Update");
        Sample(false);
        Callback(MovieRecEtc::MRETC_CB_SET_ARI_MNFI, nullptr, 0);
    } else if (event == MovieRecEtc::EVENT_FACTOR_ENCODER_STOP_COMPLETED) {
        trace("Encoder Stop");
        if (mp_ari != nullptr) mp_ari->Stop();
    }
}
