/*
 * Sets up the playback machine with its own copy of the speed table and keeps its record of stream
 * errors. SetErrInfo files a report as a held error, a retry or a stop; GetErrInfo later turns
 * that record into the action to take, asking CheckReadRetry how a retry is to proceed. The two
 * sides meet through m_errInfoMgrState and m_error, and InitErrInfo or ResetErrInfo clears both
 * for the next stream run.
 */
#include "mpr/player/play_movie_cam.h"

#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_cam {

void Trace(const char* text) {
    MonLib::PutStr("[PlayMovieCam] : ", PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::DbgMsgFlag);
}

void MovieTrace(const char* text) {
    MonLib::PutStr("[PlayMovie] : ", PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::DbgMsgFlag);
}

}  // namespace play_movie_cam

const PlayMovieCam::PlaySpeed PlayMovieCam::PlaySpeedDefaultTbl[kSpeedEnd + 1] = {
    {0, 0, 0, 1},       {0, 255, 255, 1},   {1, 5, 1, 4},       {1, 10, 1, 6},      {1, 30, 1, 10},
    {1, 5, 1, -4},      {1, 10, 1, -6},     {1, 30, 1, -10},    {0, 1, 5, 1},       {0, 1, 10, 1},
    {1, 1, 2, -2},      {1, 1, 4, -1},      {0, 255, 255, 1},   {1, 255, 255, -1},  {1, 255, 255, 1},
    {1, 255, 255, -1},  {1, 1, 1, -1},      {1, 255, 255, 1},   {1, 60, 1, 48},     {1, 60, 1, -48},
    {255, 255, 255, 0},
};

// m_ftCtrl receives this while m_error, m_pendingError and mb_decoderReachedError, declared after
// it, are not yet initialised, so its constructor must not rely on them.
PlayMovieCam::PlayMovieCam(void* owner, PlayFilterCallback filterCallback)
    : PlayMedia(owner, filterCallback), m_ftCtrl(this) {
    play_movie_cam::MovieTrace("new PlayMovieFtCtrl");
    // Copies 21 rows, the one at kSpeedEnd included; the remaining three of the 24 keep their
    // zeros.
    for (UInt32 i = 0; i <= kSpeedEnd; ++i) m_playSpeedTbl[i] = PlaySpeedDefaultTbl[i];
    SetCallbackEntryLimit(kCallbackQueueNum);
    changeState(STATE_INIT, STATE_SUB_INIT);
}

// The filter control (a member) goes after these lines.
PlayMovieCam::~PlayMovieCam() {
    play_movie_cam::Trace("~PlayMovieCam()");
    MonLib::PutStr("End of ~PlayMovie()\r\n", PlayerMcmd::DbgMsgFlag);
    play_movie_cam::MovieTrace("delete PlayMovieFtCtrl");
}

void PlayMovieCam::InitErrInfo() {
    play_movie_cam::Trace("InitErrInfo()");
    m_errInfoMgrState = kErrNone;
    m_error = 0;
    m_pendingError = 0;
    mb_decoderReachedError = false;
}

// m_readRetryCount is left alone, so retries add up across resets.
void PlayMovieCam::ResetErrInfo() {
    play_movie_cam::Trace("ResetErrInfo()");
    m_errInfoMgrState = kErrNone;
    m_error = 0;
    m_pendingError = 0;
    mb_decoderReachedError = false;
}

UInt32 PlayMovieCam::ConvertErrorCode(UInt32 code) { return m_ftCtrl.ConvertErrorCode(code); }

// With m_continuousFlag set, counts 1 to 5 retry, 6 skips, 7 to 11 retry, 12 and 18 skip, and 19
// gives up. Without it the sixth failure already gives up. A missing entry bypasses the count and
// goes straight to skip or give up.
UInt32 PlayMovieCam::CheckReadRetry(UInt32 code) {
    if (code != PlayErr::kEntryNotFound) {
        ++m_readRetryCount;
        MonLib::PutStr("m_readRetryCount[", PlayerMcmd::DbgMsgFlag);
        MonLib::PutDec(m_readRetryCount, PlayerMcmd::DbgMsgFlag);
        MonLib::PutStr("]\r\n", PlayerMcmd::DbgMsgFlag);
        if (m_readRetryCount > 18) return 3;
        if (m_readRetryCount % 6 != 0) return 1;
    }
    return m_continuousFlag ? 2 : 3;
}

void PlayMovieCam::SetErrInfo(UInt32 errInformant, UInt32 code, bool immediate) {
    play_movie_cam::Trace("SetErrInfo()");
    switch (m_errInfoMgrState) {
    case kErrStop:
        return;
    case kErrRetry:
        // The first decision stands; only a decoder hardware error may still raise a retry to a
        // stop.
        if (errInformant == kDecoderError && code == DecoderErr::ER_MOVIE_DECODER_HW_ERROR) {
            m_errInfoMgrState = kErrStop;
            m_error = ConvertErrorCode(code);
        }
        return;
    case kErrNone:
        break;
    default:
        play_movie_cam::Trace("SetErrInfo(): m_errInfoMgrState == UNKNOWN");
        return;
    }
    switch (errInformant) {
    case kDemuxError:
    case kDemuxScramble: {
        const bool scramble = errInformant == kDemuxScramble;
        const UInt32 converted = scramble ? PlayErr::kScrambled : ConvertErrorCode(code);
        // A held error leaves the state at kErrNone, so GetErrInfo keeps answering kind 0 until
        // the decoder arrives, and a further demultiplexer report replaces the held code.
        if (immediate || mb_decoderReachedError) {
            m_errInfoMgrState = scramble ? kErrStop : kErrRetry;
            m_error = converted;
        } else {
            play_movie_cam::Trace("!!! WAIT [DECODE ERROR] !!!");
            m_pendingError = converted;
        }
        return;
    }
    case kDecoderError:
        if (code == DecoderErr::ER_MOVIE_DECODER_HW_ERROR) {
            m_errInfoMgrState = kErrStop;
            m_error = ConvertErrorCode(code);
        } else if (code == DecoderErr::ER_MOVIE_DECODER_DEMUX_ERROR_STREAM) {
            // Zero means the demultiplexer has not reported yet; the flag then makes its report
            // count on arrival. This way the two reports may come in either order.
            if (m_pendingError == 0) {
                mb_decoderReachedError = true;
            } else {
                m_errInfoMgrState = m_pendingError == PlayErr::kScrambled ? kErrStop : kErrRetry;
                m_error = m_pendingError;
            }
        } else if (code == DecoderErr::ER_MOVIE_DECODE_FAILED) {
            m_errInfoMgrState = kErrRetry;
            m_error = ConvertErrorCode(code);
        } else {
            m_errInfoMgrState = kErrRetry;
            m_error = PlayErr::kDecodeError;
        }
        return;
    default:
        play_movie_cam::Trace("SetErrInfo(): errInformant == UNKNOWN");
        return;
    }
}

// Not a plain read: in kErrRetry each call may count one more retry through CheckReadRetry, so
// fetch once per error. The state is not cleared here.
void PlayMovieCam::GetErrInfo(PlayErrInfo* out) {
    play_movie_cam::Trace("GetErrInfo()");
    switch (m_errInfoMgrState) {
    case kErrNone:
        *out = PlayErrInfo{0, 0, 0};
        return;
    case kErrStop:
        *out = PlayErrInfo{2, m_error, 0};
        return;
    case kErrRetry:
        switch (CheckReadRetry(m_error)) {
        case 1:
            *out = PlayErrInfo{1, m_error, 6};
            return;
        case 2:
            *out = PlayErrInfo{1, m_error, 7};
            return;
        case 3:
            *out = PlayErrInfo{2, m_error, 0};
            return;
        default:
            play_movie_cam::Trace("GetErrInfo(): retryCheck is ILLEGAL !!!");
            *out = PlayErrInfo{2, PlayErr::kIllegalState, 0};
            return;
        }
    default:
        play_movie_cam::Trace("GetErrInfo(): m_errInfoMgrState == UNKNOWN");
        *out = PlayErrInfo{2, PlayErr::kIllegalState, 0};
        return;
    }
}
