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

    using PlayMedia::PlayMedia;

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
    PlayMovieFtCtrl m_ftCtrl;

private:
    UInt32 m_error = 0;
    UInt32 m_pendingError = 0;
    bool mb_decoderReachedError = false;
};
