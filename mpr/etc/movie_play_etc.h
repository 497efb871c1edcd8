// MoviePlayEtc: the playback side information on its BaseEtc thread. The decoder
// interface and the player post event factors; V.PI sync records describe each unit handed
// to the decoder. The sub-managers (time code, resume point, ARI, sequence events, others)
// sit in their slots when they exist; a flush (event 11) comes back to the owner as
// MPETC_CB_CHANGE_ETC_FLUSH once every event posted before it has been handled.
#pragma once

#include "mpr/etc/base_etc.h"
#include "mpr/utils/mpr_types.h"

class MovieDecoderIf;
class MoviePlayAriMgr;
class MoviePlayEtc;
class MdvIf;
class ari;
struct AriDataSet;
struct RsmInfo;

// One video presentation unit as its producer describes it (times in 90 kHz ticks).
struct VpiSyncInfo {
    UInt32 state;  // 1 valid, 2 terminal, other: cancel
    UInt32 fieldCount;
    UInt32 videoCoding;
    UInt32 aspectRatio;
    Int16 horizontalSize;
    Int16 verticalSize;
    UInt32 videoFormat;
    UInt16 startField;
    UInt16 endField;
    UInt32 audioCoding;
    UInt8 audioChannels;
    UInt32 frameRateDenominator;
    UInt32 frameRateNumerator;
    UInt32 picturePeriod;
    UInt64 entryLength;
    UInt64 entryStart;
    UInt64 presentationTime;
    UInt32 entryId[3];
    void* resume;
    UInt8 photoMovie;
    UInt8 titleProtect;
    UInt32 position;  // bit 0 first, bit 1 last
    UInt8 deleteProhibit;
    char directoryName[9];
    char fileName[13];
    UInt32 contentNumber;
};

// The ring index of a sub-manager's table: both indices start at size - 1 (empty).
class EtcRingIndex {
public:
    void Init(UInt32 size) {
        m_size = size;
        Reset();
    }
    void Reset() { m_write = m_read = m_size == 0 ? 0 : m_size - 1; }
    UInt32 Next(UInt32 i) const { return i < m_size ? i : i - m_size; }
    bool HasData(UInt32* next) const {
        *next = Next(m_read + 1);
        return m_write != m_read;
    }
    void AdvanceRead(UInt32 n) {
        for (UInt32 i = 0; i < n; ++i) m_read = Next(m_read + 1);
    }
    UInt32 NextWrite() const { return Next(m_write + 1); }
    void AdvanceWrite(UInt32 n) {
        for (UInt32 i = 0; i < n; ++i) m_write = Next(m_write + 1);
    }
    UInt32 GetWrite() const { return m_write; }
    UInt32 GetRead() const { return m_read; }

private:
    UInt32 m_size = 0, m_write = 0, m_read = 0;
};

// The contract of a playback sub-manager; every operation does nothing in the base.
class BaseMoviePlayEtcMgr {
public:
    explicit BaseMoviePlayEtcMgr(MoviePlayEtc* owner) : mp_owner(owner) {}
    virtual ~BaseMoviePlayEtcMgr() = default;
    BaseMoviePlayEtcMgr(const BaseMoviePlayEtcMgr&) = delete;
    BaseMoviePlayEtcMgr& operator=(const BaseMoviePlayEtcMgr&) = delete;
    virtual void SetParam(UInt32) {}
    virtual void Notify(UInt32) {}
    virtual void SetVpiSyncInfo(const VpiSyncInfo*) {}
    virtual void InitVpiSyncInfoTable() {}

protected:
    UInt32 Callback(UInt32 event, void* data, UInt32 size);
    MoviePlayEtc* mp_owner;
};

class MoviePlayEtc : public BaseEtc {
public:
    enum Event : UInt32 {
        EVENT_FACTOR_TIME_OUT = 0,
        EVENT_FACTOR_DECODER_DISPLAYED,
        EVENT_FACTOR_DECODER_UNDISPLAYED,
        EVENT_FACTOR_DECODER_CHANGE_SPEED_COMPLETED,
        EVENT_FACTOR_DECODER_NEXT_FRAME_COMPLETED,
        EVENT_FACTOR_DECODER_STOP_COMPLETED,
        EVENT_FACTOR_DECODER_STREAM_END,
        EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED,
        EVENT_FACTOR_DECODER_START_ACCEPTED,
        EVENT_FACTOR_DECODER_STOP_ACCEPTED,
        EVENT_FACTOR_DECODER_DESTRUCT,
        EVENT_FACTOR_FLUSH,
        kEventNum,
    };
    enum CallbackEvent : UInt32 {
        MPETC_CB_CHANGE_HMS = 0,
        MPETC_CB_CHANGE_VIDEO_INFO,
        MPETC_CB_CHANGE_AUDIO_INFO,
        MPETC_CB_CHANGE_ENTRY_ID,
        MPETC_CB_CHANGE_CONTENT,
        MPETC_CB_CHANGE_ARI_DATA,
        MPETC_CB_CHANGE_ETC_FLUSH,
        MPETC_CB_XVYCC_DATA_UPDATE,
        MPETC_CB_GPS_DATA_UPDATE,
    };
    // The sub-manager slots, in the order events reach them.
    enum Slot : UInt32 { kSeqEvt = 0, kOthers, kHms, kRsm, kAri, kSlots };

    explicit MoviePlayEtc(ThreadInfo::Tid tid = 26);
    ~MoviePlayEtc() override;

    void SetParam(MovieDecoderIf* decoder, ari* ariObj, MdvIf* mdv, UInt32 count);
    void InitVpiSyncInfoTable(bool endUpdate);
    void SetVpiSyncInfo(const VpiSyncInfo* info);
    // Puts a sub-manager into its slot (owned from then on; null empties the slot).
    void SetManager(Slot slot, BaseMoviePlayEtcMgr* manager);
    BaseMoviePlayEtcMgr* GetManager(Slot slot) const { return slot < kSlots ? mp_mgr[slot] : nullptr; }
    // The resume point of the unit on screen (48 bytes), from any thread; 0xFE bytes until
    // one is known.
    void GetResumeInfo(RsmInfo* out);
    void SetResumeInfo(const RsmInfo* info);
    // The attributes of the picture on screen. The video values are read once the flush
    // posted after the last unit has come back, so no report writes them meanwhile.
    void GetResolution(UInt32* horizontal, UInt32* vertical);
    UInt32 GetAspectRatio();
    bool IsPhotoMoviePb();
    bool IsTitleProtect();
    bool IsDeleteProhibit();
    void GetEditInfo(UInt8 out[5]);
    void GetEditDivideInfo(UInt8 out[4]);
    // 1 for an AVCHD stream (its camera data from the MDV packs through `MdvIf`), 0 for the
    // other formats (through `ari`).
    void SetPlayFormatType(UInt32 type);
    bool IsHdAvcFormat() const { return m_formatType == 1; }
    // The ARI data set of the picture on screen (zeros without an ARI manager).
    void GetAriDataSet(AriDataSet* out);
    MoviePlayAriMgr* GetAriMgr() const;
    // The camera's own movies carry no copy inhibition.
    bool IsCoypInhbit() const { return false; }

    MovieDecoderIf* GetDecoder() const { return mp_decoder; }
    UInt32 GetEventCount(UInt32 event) const { return event < kEventNum ? m_eventCount[event] : 0; }
    UInt32 GetVpiConsumedCount() const { return m_vpiConsumed; }
    static MoviePlayEtc* GetInstance() { return s_instance; }

protected:
    void EventProcess(UInt32 event) override;

private:
    BaseMoviePlayEtcMgr* mp_mgr[kSlots] = {};
    MovieDecoderIf* mp_decoder = nullptr;
    UInt32 m_eventCount[kEventNum] = {};
    UInt32 m_vpiConsumed = 0;
    UInt32 m_formatType = 0;

    static MoviePlayEtc* s_instance;
};
