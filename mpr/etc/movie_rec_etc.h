// MovieRecEtc: the side information of a movie while it is recorded, on its own BaseEtc
// thread: the time code (MovieRecHmsMgr), the GPS sample lists (MovieRecAriMgr), the
// recording limit (MovieRecSeqEvtMgr) and the highlight marks (MovieRecOthersMgr). The
// movie encoder interface posts its events into the queue; the writers push the recorded
// time and fetch and clear the fixed lists on their own threads; the recording media adds
// marks on the recorder's thread. Reports go to the owner's callback:
// 0 MRETC_CB_SET_REC_HMS (RecHmsInfo), 1 MRETC_CB_REC_LIMIT_TIME, 2 MRETC_CB_SET_ARI_MNFI.
//
// Times are 90 kHz ticks; TV system 0 is the 59.94 Hz family, 1 the 50 Hz family.
#pragma once

#include <atomic>

#include "mpr/core/remcap/hms_time_info.h"
#include "mpr/etc/base_etc.h"
#include "mpr/etc/pub_gps.h"
#include "mpr/utils/mpr_types.h"

class MovieEncoderIf;
class MovieRecEtc;
class MprUtil_Lock;
class MdvIf;
class ari;

struct RecHmsInfo {
    UInt32 reserved;     // 0
    UInt32 totalFrames;  // total recorded time in frames
    UInt32 entryFrames;  // entry time in frames
    UInt32 frameDuration;
    UInt32 timeScale;
};

struct RecTime {
    UInt64 first;  // not used here
    UInt64 total;
    UInt64 entryStart;  // total at the start of the current entry
};

enum InfoTblStatus : UInt32 { UNUSED = 0, RECORDING = 1, FIXED = 2 };

class BaseMovieRecEtcMgr {
public:
    explicit BaseMovieRecEtcMgr(MovieRecEtc* owner);
    virtual ~BaseMovieRecEtcMgr();
    BaseMovieRecEtcMgr(const BaseMovieRecEtcMgr&) = delete;
    BaseMovieRecEtcMgr& operator=(const BaseMovieRecEtcMgr&) = delete;

    virtual void SetParam(UInt32) {}
    virtual void Notify(UInt32) {}

    static UInt32 GetFrameDuration(UInt32 tvSystem, bool exact30);
    void ResetFrameCount() { m_lastFrameCount = 0; }
    // Advances with the encoder's frame counter since the last call; 0 and no change
    // without an encoder. 32 bits wide: wraps after 2^32 ticks.
    UInt64 GetRecTime();
    void SetRecTime(const RecTime& time);

protected:
    UInt32 Callback(UInt32 event, void* data, UInt32 size);

    UInt32 m_frameDuration = 0;
    UInt32 m_lastFrameCount = 0;
    UInt32 m_recTime = 0;
    MprUtil_Lock* mp_lock;
    MovieRecEtc* mp_owner;
};

class MovieRecSeqEvtMgr : private BaseMovieRecEtcMgr {
    friend class MovieRecEtc;

public:
    explicit MovieRecSeqEvtMgr(MovieRecEtc* owner) : BaseMovieRecEtcMgr(owner) {}
    void SetParam(UInt32 tvSystem) override;
    // Returns the limit in frames.
    UInt32 SetRecLimitTime(UInt32 hours, UInt32 minutes, UInt32 seconds);
    void Notify(UInt32 event) override;
    void CheckRecLimit(UInt32 frames);
    UInt32 GetRecLimit() const { return m_limit; }

private:
    bool mb_active = false;
    bool mb_reached = false;
    UInt32 m_tvSystem = 0;
    UInt32 m_limit = 0;
};

class MovieRecOthersMgr : public BaseMovieRecEtcMgr {
public:
    static constexpr UInt32 kMax = 100;
    static constexpr UInt32 kErrTableFull = 0x1d000002;
    static constexpr UInt32 kErrNotRecording = 0x1d000004;
    struct Table {
        PubMarking::MarkingInfo* entries;
        UInt32 status, count, lost;
    };
    struct Status {
        UInt32 status[2], count[2], writeIndex;
    };

    explicit MovieRecOthersMgr(MovieRecEtc* owner);
    ~MovieRecOthersMgr() override;
    void SetParam(UInt32 tvSystem, bool exact30);
    void Notify(UInt32 event) override;
    UInt32 AddHighlightMark(UInt32 factor);
    void StartMarkingInfoRecording();
    UInt32 FixAndGetMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count);
    UInt32 GetOldestFixedMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count);
    UInt32 ClearMarkingInfo();
    UInt32 ForceClearMarkingInfo();
    void CreateMarkingInfo();
    void DestructMarkingInfo();
    void GetMarkingInfoTblStatus(Status* out);

private:
    using BaseMovieRecEtcMgr::SetParam;  // the one-argument form is not this manager's
    Table m_tbl[2] = {};
    UInt32 m_wp = 0;
    MprUtil_Lock* mp_tblLock;
};

class MovieRecHmsMgr : private BaseMovieRecEtcMgr {
    friend class MovieRecEtc;

public:
    explicit MovieRecHmsMgr(MovieRecEtc* owner);
    ~MovieRecHmsMgr() override;
    void SetParam(UInt32 tvSystem, bool exact30);
    void Notify(UInt32 event) override;
    void Set(UInt64 ignored, const RecTime& time);
    void Add(UInt32 frames);
    void EventProcessTimeOut(UInt32 frameCount);
    const RecHmsInfo& GetReport() const { return m_report; }
    // The running times (total, entry), the entry length and the frame rate, for the console.
    void GetTimes(UInt64 times[2], UInt64* entryLength, HmsTimeInfo::FrameRate* rate) const {
        mp_hms->Get(times, entryLength, rate);
    }

private:
    using BaseMovieRecEtcMgr::SetParam;  // the one-argument form is not this manager's
    void Report(const UInt64 times[2]);

    HmsTimeInfo* mp_hms;
    HmsTimeInfo::FrameRate m_rate = {0xFFFFFFFFu, HmsTimeInfo::kTimeScale};
    UInt32 m_hmsFrameDuration = 0;
    bool mb_active = false;
    UInt32 m_hmsLastFrameCount = 0;
    RecHmsInfo m_report = {};
};

// The receiver record gps_get_rcv_all fills (184 bytes; the offsets are the library's).
struct GPS_ST_RCV_ALL {
    UInt8 bytes[184];
};

class MovieRecAriMgr : public BaseMovieRecEtcMgr {
public:
    static constexpr UInt32 kMainMax = 4800;
    static constexpr UInt32 kSubMax = 12;
    static constexpr UInt32 kSubTables = 3;
    struct Table {
        PubGps::GpsInfoWithTime* entries;
        UInt32 status, count, lost;
    };
    struct TblStatus {
        UInt32 status[4], count[4], lost[4], wp;
    };

    explicit MovieRecAriMgr(MovieRecEtc* owner);
    ~MovieRecAriMgr() override;
    void SetParam(ari* ariObj, MdvIf* mdv, UInt32 ariEntryCount, UInt32 mdvMode, bool gpsEnabled, UInt32 tvSystem,
                  bool exact30);
    void Notify(UInt32 event) override;
    UInt32 GetGpsInfo(PubGps::GpsInfo* out);
    UInt32 SetGpsInfo(const PubGps::GpsInfo& info, UInt64 time);
    void StartGpsInfoRecording();
    UInt32 FixAndGetGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count);
    UInt32 GetCurrentRecordingGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count);
    UInt32 GetOldestFixedGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count);
    UInt32 ClearGpsInfo();
    UInt32 ForceClearGpsInfo();
    void CreateGpsInfoTbl();
    void DestructGpsInfoTbl();
    void GetGpsInfoTblStatus(TblStatus* out);

    // The receiver record in the form of the Exif GPS attributes.
    static void Convert(const GPS_ST_RCV_ALL& rcv, PubGps::GpsInfo* out);

private:
    using BaseMovieRecEtcMgr::SetParam;  // the one-argument form is not this manager's
    Table* RecordingTable(UInt32* id);
    void Sample(bool start);

    UInt32 m_mdvMode = 0;
    MprUtil_Lock* mp_tblLock;
    ari* mp_ari = nullptr;
    MdvIf* mp_mdv = nullptr;
    bool mb_gpsEnabled = false;
    Table m_main = {};
    Table m_sub[kSubTables] = {};
    UInt32 m_wp = 0;
    UInt64 m_lastSampleTime = 0;
    UInt32 m_interval = 10;
    bool mb_waiting = false;
    bool mb_prevStatusValid = false;
    UInt32 m_prevStatus = 0;
};

class MovieRecEtc : public BaseEtc {
public:
    enum Event : UInt32 {
        EVENT_FACTOR_TIME_OUT = 0,
        EVENT_FACTOR_ENCODER_OPEN_COMPLETED = 1,
        EVENT_FACTOR_ENCODER_START_COMPLETED = 2,
        EVENT_FACTOR_ENCODER_STOP_COMPLETED = 3,
        EVENT_FACTOR_ENCODER_CAMERA_INFO_UPDATED = 4,
        EVENT_FACTOR_ENCODER_START_ACCEPTED = 5,
        EVENT_FACTOR_ENCODER_STOP_ACCEPTED = 6,
        EVENT_FACTOR_ENCODER_DESTRUCT = 7,
        kEventNum = 8,
    };
    enum CallbackEvent : UInt32 { MRETC_CB_SET_REC_HMS = 0, MRETC_CB_REC_LIMIT_TIME = 1, MRETC_CB_SET_ARI_MNFI = 2 };

    // How the managers read the encoder's video frame counter; tests put in their own.
    typedef UInt32 (*FrameCounterFn)(MovieEncoderIf* encoder);
    static FrameCounterFn mp_frameCounter;

    explicit MovieRecEtc(ThreadInfo::Tid tid = 25);
    ~MovieRecEtc() override;

    void SetParam(MovieEncoderIf* encoder, ari* ariObj, MdvIf* mdv, UInt32 tvSystem, UInt32 ariEntryCount,
                  bool exact30, UInt32 mdvMode, bool gpsEnabled);

    UInt32 UpdateRecTime(UInt64 ignored, RecTime time);
    UInt32 FixAndGetGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count);
    UInt32 GetCurrentRecordingGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count);
    UInt32 GetOldestFixedGpsInfoList(PubGps::GpsInfoWithTime** list, UInt32* count);
    UInt32 ClearGpsInfo();
    UInt32 GetGpsInfo(PubGps::GpsInfo* out);
    UInt32 FixAndGetMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count);
    UInt32 GetOldestFixedMarkingInfoList(PubMarking::MarkingInfo** list, UInt32* count);
    UInt32 ClearMarkingInfo();
    UInt32 ForceClearInfo();
    UInt32 AddHighlightMark(UInt32 factor);

    // The bound encoder (null after its destruct event) and its frame counter.
    MovieEncoderIf* GetEncoder() const { return mp_encoder; }
    UInt32 ReadFrameCounter() const;
    UInt32 GetEventCount(UInt32 event) const { return event < kEventNum ? m_eventCount[event] : 0; }
    MovieRecAriMgr* GetAriMgr() const { return mp_ari; }
    MovieRecOthersMgr* GetOthersMgr() const { return mp_others; }
    MovieRecSeqEvtMgr* GetSeqEvtMgr() const { return mp_seq; }
    MovieRecHmsMgr* GetHmsMgr() const { return mp_hms; }

    static MovieRecEtc* GetInstance() { return s_instance; }

protected:
    void EventProcess(UInt32 event) override;

private:
    MovieRecAriMgr* mp_ari = nullptr;
    MovieRecHmsMgr* mp_hms = nullptr;
    MovieRecSeqEvtMgr* mp_seq = nullptr;
    MovieRecOthersMgr* mp_others = nullptr;
    std::atomic<MovieEncoderIf*> mp_encoder{nullptr};
    UInt32 m_eventCount[kEventNum] = {};

    static MovieRecEtc* s_instance;
};
