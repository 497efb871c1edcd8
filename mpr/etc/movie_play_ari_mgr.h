// MoviePlayAriMgr: the additional recording information (ARI) of the picture on screen. Each
// unit's V.PI sync state goes into a ring as the unit goes to the decoder; as units are
// shown and consumed the camera data of each is decoded, by the medium's `ari` object
// (play format 0) or its `MdvIf` (format 1, AVCHD), and reported to the player: the ARI
// data set every time, the xvYCC data on AVCHD streams, and the GPS record whenever the
// reading changed.
#pragma once

#include <cstddef>
#include <vector>

#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/pub_gps.h"
#include "mpr/recorder/ari.h"
#include "mpr/utils/mpr_types.h"

// The ARI data set of a unit: the camera-data record up to its GPS part (valid byte, the
// recording date from byte 2, the manufacturer data, the camera values).
struct AriDataSet {
    UInt8 bytes[144];
};
static_assert(offsetof(AriCamData, gpsRecorded) <= sizeof(AriDataSet), "the data set holds the camera values");

// The payload of MPETC_CB_GPS_DATA_UPDATE.
struct PlayGpsRecord {
    UInt32 reserved;  // 0
    UInt32 valid;     // the GPS-present word when the unit has ARI data, else 0
    PubGps::GpsInfo gps;
};

class MoviePlayAriMgr : public BaseMoviePlayEtcMgr {
public:
    static constexpr UInt32 kXvYccBytes = 11;

    explicit MoviePlayAriMgr(MoviePlayEtc* owner);
    ~MoviePlayAriMgr() override;

    using BaseMoviePlayEtcMgr::SetParam;
    // Sizes the ring for 2 x count units and binds the decoding objects (either may be null).
    void SetParam(ari* ariObj, MdvIf* mdv, UInt32 count);
    // 0 `ari`, 1 `MdvIf`.
    void SetPlayFormatType(UInt32 type);
    UInt32 GetPlayFormatType() const { return m_formatType; }

    void Notify(UInt32 event) override;
    void SetVpiSyncInfo(const VpiSyncInfo* info) override;
    void InitVpiSyncInfoTable() override;

    // The ARI data set of the buffer of the current format (the caller's thread; the index
    // player asks only after its flush came back).
    void GetEvtDataSet(AriDataSet* out) const;
    void GetCallbackDataSet(AriDataSet* out, PlayGpsRecord* gps) const;

    // The console's mirror of the table.
    const std::vector<UInt32>& GetStateTable() const { return m_states; }
    UInt32 GetCurrentIndex() const { return m_currentIndex; }
    bool IsActive() const { return mb_active; }
    bool IsUnderflow() const { return mb_underflow; }

private:
    const AriCamData& Buffer() const { return m_formatType == 1 ? m_buffer[1] : m_buffer[0]; }
    PlayGpsRecord TakeGps() const;
    bool GpsChanged(const PlayGpsRecord& before);
    void Decode();
    void Report(const PlayGpsRecord& before);
    void ConsumeStep();
    void DisplayedStep();
    void Line(const char* text) const;
    void Value(const char* label, UInt32 value) const;

    std::vector<UInt32> m_states;
    EtcRingIndex m_ring;
    AriCamData m_buffer[2] = {};  // 0 `ari`'s target, 1 `MdvIf`'s
    UInt8 m_xvYcc[kXvYccBytes] = {};
    ari* mp_ari = nullptr;
    MdvIf* mp_mdv = nullptr;
    bool mb_commMode = false;
    bool mb_underflow = false;
    bool mb_active = false;
    UInt8 m_firstReportDone = 0;
    UInt32 m_formatType = 0;
    UInt32 m_currentIndex = 0;
};
