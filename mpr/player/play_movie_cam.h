// The still camera's movie playback sequence, so far its error-information manager: the
// stream errors of the demultiplexer and the decoder turned into one decision (nothing,
// restart, stop) that the state machine fetches at its next step. A demultiplexer error
// is held back until the decoder reaches it, so the good pictures before it are shown.
#pragma once

#include "mpr/player/play_media.h"
#include "mpr/player/play_movie_ft_ctrl.h"

// Movie playback result codes.
namespace PlayErr {
constexpr UInt32 kInvalidArg = 0x1C000001;
constexpr UInt32 kIllegalState = 0x1C000003;
constexpr UInt32 kDecoderHwError = 0x1C000007;
constexpr UInt32 kReadAccessError = 0x1C00000B;
constexpr UInt32 kMediaError = 0x1C00000F;
constexpr UInt32 kNotReady = 0x1C000010;  // refused in this state, or what it needs is not set
constexpr UInt32 kDecodeError = 0x1C00001A;
constexpr UInt32 kScrambled = 0x1C000029;
constexpr UInt32 kFileNotPlayable = 0x1C00002F;
constexpr UInt32 kEntryNotFound = 0x1C000030;
constexpr UInt32 kUnsupportedStream = 0x1C000032;
constexpr UInt32 kEntryUnreadable = 0x1C000033;
}  // namespace PlayErr

namespace DecoderErr {
constexpr UInt32 ER_MOVIE_DECODE_FAILED = 0x16001001;
constexpr UInt32 ER_MOVIE_DECODER_HW_ERROR = 0x16001002;
constexpr UInt32 ER_MOVIE_DECODER_DEMUX_ERROR_STREAM = 0x16001003;
}  // namespace DecoderErr

// What the state machine acts on: kind 0 nothing, 1 restart, 2 stop; restart kind 6 or 7
// for a restart, else 0.
struct PlayErrInfo {
    UInt32 kind;
    UInt32 code;
    UInt32 restartKind;
};

class PlayMovieCam : public PlayMedia {
public:
    enum ErrInformant : UInt32 { kDemuxError = 0, kDemuxScramble = 1, kDecoderError = 2 };
    enum ErrState : UInt32 { kErrNone = 0, kErrRetry = 1, kErrStop = 2 };

    // The play speeds by index (a row of the speed table).
    enum PlaySpeedId : UInt32 {
        FWD = 0, PAUSE = 1, CUE_1 = 2, CUE_2 = 3, CUE_3 = 4, REVIEW_1 = 5, REVIEW_2 = 6, REVIEW_3 = 7,
        SLOW_FWD_1 = 8, SLOW_FWD_2 = 9, SLOW_RVS_1 = 10, SLOW_RVS_2 = 11, STEP_FWD = 12, STEP_RVS = 13,
        ISTEP_FWD = 14, ISTEP_RVS = 15, RVS = 16, I_PAUSE = 17, CUE_4 = 18, REVIEW_4 = 19, kSpeedEnd = 20
    };
    // codingType 0 decodes every picture, 1 only I pictures; M/N the speed (255/255 a
    // still); SkipNum negative backward.
    struct PlaySpeed {
        UInt32 codingType;
        UInt32 M;
        UInt32 N;
        Int32 SkipNum;
    };
    static constexpr UInt32 kSpeedTblNum = 24;
    static const PlaySpeed PlaySpeedDefaultTbl[kSpeedEnd + 1];
    enum TvSystem : UInt32 { kNtsc = 0, kPal = 1 };

    explicit PlayMovieCam(void* owner = nullptr, PlayFilterCallback filterCallback = nullptr);

    const PlaySpeed& GetPlaySpeed(UInt32 index) const { return m_playSpeedTbl[index]; }
    void SetTvSystem(UInt32 tvSystem) { m_tvSystem = tvSystem; }
    UInt32 GetTvSystem() const { return m_tvSystem; }
    PlayMovieFtCtrl& GetFtCtrl() { return m_ftCtrl; }

    void InitErrInfo();
    void ResetErrInfo();
    void SetErrInfo(UInt32 errInformant, UInt32 code, bool immediate);
    void GetErrInfo(PlayErrInfo* out);
    UInt32 GetErrState() const { return m_errInfoMgrState; }

protected:
    // The player result code of a filter result (the filter control's table).
    virtual UInt32 ConvertErrorCode(UInt32 code);
    // 1 or 2: restart (kind 6 or 7); 3: no retry left.
    virtual UInt32 CheckReadRetry(UInt32 code);

    UInt32 m_errInfoMgrState = kErrNone;
    PlaySpeed m_playSpeedTbl[kSpeedTblNum] = {};
    UInt32 m_tvSystem = kNtsc;
    PlayMovieFtCtrl m_ftCtrl;

    friend class PlayMovieFtCtrl;  // overrides speed rows from the EEPROM settings

private:
    UInt32 m_error = 0;
    UInt32 m_pendingError = 0;
    bool mb_decoderReachedError = false;
};
