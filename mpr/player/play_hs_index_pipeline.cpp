// The index playback's pipeline: the thumbnail table, the four control lines (read,
// demultiplex, decode, side information), their handlers in the running sub-states, the
// end-of-stage chain and the issue of finished thumbnails in list order.
#include <cstring>
#include <mutex>
#include <vector>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/movie_play_ari_mgr.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/player/play_hs_index.h"
#include "mpr/player/play_hs_index_print.h"
#include "mpr/utils/mpr_log.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

using namespace play_hs_index;

namespace {

sys::Mutex s_frameLock;
std::vector<UInt8> s_frame;  // empty: the grey ramp

void Banner(const char* name) {
    Inf("##############################\r\n");
    Inf(name);
    Inf("##############################\r\n");
}

}  // namespace

bool PlayHSIndex::SetFrame(const UInt8* frame, UInt32 size) {
    if (frame == nullptr || size != kAreaBytes) return false;
    std::lock_guard<sys::Mutex> hold(s_frameLock);
    s_frame.assign(frame, frame + size);
    return true;
}

void PlayHSIndex::ClearFrame() {
    std::lock_guard<sys::Mutex> hold(s_frameLock);
    s_frame.clear();
}

// ---- the table ----------------------------------------------------------------------------------

void PlayHSIndex::initThumbnailTable() {
    for (ThumbInfo& e : m_thumbInfo) {
        std::memset(&e, 0, sizeof e);
        e.status = THUMB_FREE;
        e.errStat = 0xFFFFFFFF;
    }
    m_thumbInfoRd = 0;
    m_thumbInfoWtReader = m_thumbInfoWtDemux = m_thumbInfoWtDecoder = m_thumbInfoWtEtc = 0;
}

void PlayHSIndex::resetThumbnailTableFromReadPointer() {
    for (UInt32 i = m_thumbInfoRd; i < kThumbEntries; ++i) {
        ThumbInfo& e = m_thumbInfo[i];
        e.status = THUMB_FREE;
        e.errStat = 0xFFFFFFFF;
        std::memset(e.faceInfo, 0, sizeof e.faceInfo);
        e.bThumbnailInfoValid = 0;
        std::memset(e.ariPart, 0, sizeof e.ariPart);
        e.protectInfo = e.aspectInfo = e.xSize = e.ySize = 0;
        e.bPhotoMovie = 0;
        std::memset(e.resumeInfo, 0, sizeof e.resumeInfo);
        e.pictureWidth = e.pictureHeight = 0;
    }
    const Int32 at = static_cast<Int32>(m_thumbInfoRd);
    m_thumbInfoWtReader = m_thumbInfoWtDemux = m_thumbInfoWtDecoder = m_thumbInfoWtEtc = at;
}

void PlayHSIndex::CompleteWithError(Int32* pointer, UInt32 code) {
    ThumbInfo& e = m_thumbInfo[*pointer];
    e.status = THUMB_WAIT;
    e.errStat = code;
    *pointer = static_cast<Int32>(nextThumbnailIndex(static_cast<UInt32>(*pointer)));
}

// ---- control lines ----------------------------------------------------------------------------

void PlayHSIndex::initReadCtrl() {
    m_statusReadCtrl = 1;
    mb_execForceStopForReadCtrl = false;
    m_enteredWidth = m_enteredHeight = 0;
}

void PlayHSIndex::initDemuxCtrl() {
    m_statusDemuxCtrl = 0;
    mb_execForceStopForDemuxCtrl = false;
    indexReadEndCount = 0;
    indexReadAllEndFlag = false;
}

void PlayHSIndex::initDecodeCtrl() {
    m_statusDecodeCtrl = 0;
    mb_execForceStopForDecodeCtrl = false;
    indexDemuxEndCount = 0;
    indexDemuxAllEndFlag = false;
    m_indexDecoderWaitPICount = 0;
    m_indexNextThumbAllEndFlag = false;
}

void PlayHSIndex::initEtcCtrl() {
    m_indexEtcBusyFlag = false;
    mb_execForceStopForEtcCtrl = false;
    m_indexDecodeEndCount = 0;
    m_indexDecodeAllEndFlag = false;
    m_indexEtcAllEndFlag = false;
}

void PlayHSIndex::ForceStopReadCtrl() {
    Banner("ForceStopReadCtrl()\r\n");
    mb_execForceStopForReadCtrl = true;
}
void PlayHSIndex::ForceStopDemuxCtrl() {
    Banner("ForceStopDemuxCtrl()\r\n");
    mb_execForceStopForDemuxCtrl = true;
}
void PlayHSIndex::ForceStopDecodeCtrl() {
    Banner("ForceStopDecodeCtrl()\r\n");
    mb_execForceStopForDecodeCtrl = true;
}
void PlayHSIndex::ForceStopEtcCtrl() {
    Banner("ForceStopEtcCtrl()\r\n");
    mb_execForceStopForEtcCtrl = true;
}

bool PlayHSIndex::isReadCtrlStopped() {
    if (m_statusReadCtrl > 2) {
        Rule('#', true);
        Err("m_statusReadCtrl is Illegal!: m_stateSub[");
        ErrValue(m_statusReadCtrl);
        Rule('#', true);
        return true;
    }
    return m_statusReadCtrl != 2;
}

bool PlayHSIndex::isDemuxCtrlStopped() {
    if (m_statusDemuxCtrl > 2) {
        Rule('#', true);
        Err("m_statusDemuxCtrl is Illegal!: m_stateSub[");
        ErrValue(m_statusDemuxCtrl);
        Rule('#', true);
        return true;
    }
    return m_statusDemuxCtrl != 2;
}

bool PlayHSIndex::isDecodeCtrlStopped() {
    if (m_statusDecodeCtrl > 4) {
        Rule('#', true);
        Err("m_statusDecodeCtrl is Illegal!: m_stateSub[");
        ErrValue(m_statusDecodeCtrl);
        Rule('#', true);
        return true;
    }
    return m_statusDecodeCtrl != 1 && m_statusDecodeCtrl != 4;
}

void PlayHSIndex::IllegalValue(const char* name, Int32 value) {
    Err("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\r\n");
    Err("      Illegal Value\r\n");
    Err(name);
    MonLib::PutDec(static_cast<UInt32>(value), PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::ErrMsgFlag);
    Err("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\r\n");
}

// ---- the flow of a content ----------------------------------------------------------------------

void PlayHSIndex::procReadEnd() {
    m_statusReadCtrl = 0;
    if (mb_execForceStopForReadCtrl) {
        Inf("Force Stop!! ( ReadCtrl )\r\n");
        return;
    }
    ThumbInfo& e = m_thumbInfo[m_thumbInfoWtReader];
    PictureSizeOf(&e);
    if (m_enteredWidth == 0 && m_enteredHeight == 0) {
        m_enteredWidth = e.pictureWidth;
        m_enteredHeight = e.pictureHeight;
    } else if (e.pictureWidth != m_enteredWidth || e.pictureHeight != m_enteredHeight) {
        // Another picture size than the run's: the decoder must be entered again for it, so
        // the run ends before this content and a new one starts with it.
        Inf("procReadEnd : another picture size, the run ends before this content\r\n");
        mb_sizeBreak = true;
        e.status = THUMB_FREE;
        setReadAllEnd();
        return;
    }
    if (e.param.btimeOffset == 0) GetFaceInfo(&e);
    e.status = THUMB_BUSY;
    e.errStat = 0;
    m_thumbInfoWtReader = static_cast<Int32>(nextThumbnailIndex(static_cast<UInt32>(m_thumbInfoWtReader)));
    InputDataToDemux();
    if (!indexReadAllEndFlag && indexReadEndCount <= static_cast<Int32>(kListMax)) checkNextIndexContent();
}

void PlayHSIndex::checkNextIndexContent() {
    if (static_cast<UInt32>(m_thumbInfoWtReader) < m_listValidNum) {
        m_statusReadCtrl = 2;
        pauseIndexReaderFilter();
        return;
    }
    Inf("checkNextIndexContent : \r\n");
    Inf("  : m_thumbInfoWtReader >= m_listValidNum\r\n");
    setReadAllEnd();
}

void PlayHSIndex::InputDataToDemux() {
    ++indexReadEndCount;
    if (m_statusDemuxCtrl == 0) {
        m_statusDemuxCtrl = 2;
        runDemuxFilter();
    }
}

void PlayHSIndex::InputDataToDecode() {
    if (mb_execForceStopForDecodeCtrl) {
        Inf("Force Stop (DecodeCtrl): InputDataToDecode is not executed!\r\n");
        return;
    }
    ++indexDemuxEndCount;
    switch (m_statusDecodeCtrl) {
    case 0:
        m_statusDecodeCtrl = 1;
        if (mb_reenter) {
            // The decoder's ready asked for a new enter (another picture size): leave it and
            // enter it again before the run.
            mb_reenter = false;
            m_reenterStep = 1;
            Inf("Player >>> MovieDecoder : CMD_EXIT (picture size)\r\n");
            if (mp_movieDecoder == nullptr || mp_movieDecoder->Control(MovieDecoderIf::CMD_EXIT) != 0) {
                m_reenterStep = 0;
                setRunParamForMovieDecoder();
                runMovieDecoder();
            }
            break;
        }
        setRunParamForMovieDecoder();
        runMovieDecoder();
        break;
    case 3:
        m_statusDecodeCtrl = 4;
        nextThumbnailMovieDecoder();
        break;
    default: break;
    }
}

// The decoder's ready after the first PI of a run: CMD_EXIT as the next command means the
// decoder is entered for another picture size.
void PlayHSIndex::DecoderReady() {
    const UInt32* words = static_cast<const UInt32*>(mp_eventData);
    if (words == nullptr || m_eventSize < 8) return;
    if (words[1] == MovieDecoderIf::CMD_EXIT && m_statusDecodeCtrl == 0) mb_reenter = true;
}

void PlayHSIndex::DecoderReentered(bool entered) {
    if (!entered) {
        ++m_decoderExitCount;
        m_reenterStep = 2;
        Inf("Player >>> MovieDecoder : CMD_ENTER (picture size)\r\n");
        const UInt32 r = mp_movieDecoder->Control(MovieDecoderIf::CMD_ENTER);
        if (r == 0) return;
        m_errCode = r;  // the enter's own answer carries it (or none comes): run anyway
        entered = true;
    } else {
        ++m_decoderEnterCount;
    }
    m_reenterStep = 0;
    if (m_errCode != 0) {
        ErrCode("!!! Error from Movie Decoder : m_eventId[", m_eventId, m_errCode);
        ErrorPath(&m_thumbInfoWtDecoder, ConvertErrorCode(m_errCode), true, true);
        m_statusDecodeCtrl = 3;
        --indexDemuxEndCount;
        setDecodeAllEnd();
        return;
    }
    setRunParamForMovieDecoder();
    runMovieDecoder();
}

void PlayHSIndex::Displayed() {
    m_statusDecodeCtrl = 3;
    --indexDemuxEndCount;
    if (mb_execForceStopForDecodeCtrl) {
        Inf("Force Stop (DecodeCtrl): Displayed is not executed!\r\n");
        return;
    }
    ThumbInfo& e = m_thumbInfo[m_thumbInfoWtDecoder];
    e.status = THUMB_BUSY;
    e.errStat = 0;
    m_thumbInfoWtDecoder = static_cast<Int32>(nextThumbnailIndex(static_cast<UInt32>(m_thumbInfoWtDecoder)));
    InputDataToEtc(true);
    if (indexDemuxEndCount > 0) {
        m_statusDecodeCtrl = 4;
        nextThumbnailMovieDecoder();
    } else if (indexDemuxAllEndFlag) {
        setDecodeAllEnd();
    }
}

void PlayHSIndex::InputDataToEtc(bool displayed) {
    if (mb_execForceStopForEtcCtrl) {
        Inf("Force Stop (EtcCtrl): InputDataToEtc is not executed!\r\n");
        return;
    }
    ++m_indexDecodeEndCount;
    if (m_indexEtcBusyFlag) return;
    UpdateMoviePlayEtc(displayed);
    flushMoviePlayEtc();
    m_indexEtcBusyFlag = true;
}

void PlayHSIndex::UpdateMoviePlayEtc(bool displayed) {
    Inf("UpdateMoviePlayEtc()\r\n");
    Inf(displayed ? "Player >>> MoviePlayEtc : EVENT_FACTOR_DECODER_DISPLAYED\r\n"
                  : "Player >>> MoviePlayEtc : EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED\r\n");
    if (mp_moviePlayEtc != nullptr) {
        mp_moviePlayEtc->PostEvent(displayed ? MoviePlayEtc::EVENT_FACTOR_DECODER_DISPLAYED
                                             : MoviePlayEtc::EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED);
    }
}

// ---- the end-of-stage chain -----------------------------------------------------------------

void PlayHSIndex::setReadAllEnd() {
    indexReadAllEndFlag = true;
    if (m_statusDemuxCtrl != 1 && m_statusDemuxCtrl != 2 && indexReadEndCount == 0) setDemuxAllEnd();
}

void PlayHSIndex::setDemuxAllEnd() {
    indexDemuxAllEndFlag = true;
    switch (m_statusDecodeCtrl) {
    case 0: setDecodeAllEnd(); break;
    case 2:
        if (indexDemuxEndCount < 0) IllegalValue(" m_indexDemuxEndCount == ", indexDemuxEndCount);
        if (indexDemuxEndCount <= 0) setDecodeAllEnd();
        break;
    case 3:
        if (indexDemuxEndCount < 0) IllegalValue(" m_indexDemuxEndCount == ", indexDemuxEndCount);
        if (indexDemuxEndCount <= 0) {
            m_indexNextThumbAllEndFlag = true;
            if (m_indexDecoderWaitPICount <= 0) setDecodeAllEnd();
        }
        break;
    default: break;
    }
}

void PlayHSIndex::setDecodeAllEnd() {
    m_indexDecodeAllEndFlag = true;
    if (m_indexEtcBusyFlag) return;
    if (m_indexDecodeEndCount < 0) IllegalValue(" m_indexDecodeEndCount == ", m_indexDecodeEndCount);
    if (m_indexDecodeEndCount <= 0) m_indexEtcAllEndFlag = true;
}

// ---- the error path of the running handlers ---------------------------------------------------

void PlayHSIndex::ErrorPath(Int32* pointer, UInt32 code, bool stopRead, bool stopDemux) {
    CompleteWithError(pointer, code);
    if (stopRead) ForceStopReadCtrl();
    if (stopDemux) ForceStopDemuxCtrl();
    if (m_stateSub == STATE_SUB_RUNNING) changeState(STATE_INDEX, STATE_SUB_RUNNING_ERROR);
}

void PlayHSIndex::RunningEvent() {
    switch (m_eventId) {
    case CB_READER_PAUSE: ProcInIndexCbMovieReaderPause(); break;
    case CB_READER_PAUSE_RELEASE: ProcInIndexCbMovieReaderPauseRelease(); break;
    case IND_READER_READ_END: ProcInIndexEvMovieReaderReadEnd(); break;
    case IND_READER_ERROR: ProcInIndexEvMovieReaderError(); break;
    case CB_DEMUX_RUN: ProcInIndexCbDemuxRun(); break;
    case CB_DEMUX_END: ProcInIndexCbDemuxEnd(); break;
    case IND_DEMUX_ERROR: ProcInIndexEvDemuxError(false); break;
    case IND_DEMUX_SCRAMBLE: ProcInIndexEvDemuxError(true); break;
    case CB_DECODER_RUN: ProcInIndexCbMovieDecoderRun(); break;
    case CB_DECODER_NEXT_THUMBNAIL:
        Inf("CB : \"NEXT THUMBNAIL\" from MovieDecoder\r\n");
        CbNextThumbnail();
        break;
    case IND_DECODER_DISPLAYED: m_handlerResult = ProcInIndexEvDecoderDisplayed(); break;
    case IND_DECODER_VIDEO_PI_CONSUMED:
        Inf("EVENT : \"Video PI Consumed\" from MovieDecoder\r\n");
        m_handlerResult = CbVideoPIConsumed();
        break;
    case IND_DECODER_READY:
        Inf("EVENT : \"Decode Ready\" from MovieDecoder  ----> Ignore\r\n");
        DecoderReady();
        break;
    case IND_DECODER_ERROR: ProcInIndexEvMovieDecoderError(); break;
    case IND_ETC_FLUSH: CbEtcFlush(); break;
    case CB_DECODER_EXIT:
        if (m_reenterStep == 1) DecoderReentered(false);
        else ProcIllegalSequence();
        break;
    case CB_DECODER_ENTER:
        if (m_reenterStep == 2) DecoderReentered(true);
        else ProcIllegalSequence();
        break;
    case CMD_CANCEL_INDEX_PB_START: break;
    case 1536:
    case 1537:
    case 1538:
    case 1539:
    case 1540:
    case 1543:
    case 1544: break;
    default: ProcIllegalSequence(); break;
    }
}

void PlayHSIndex::ProcInIndexCbMovieReaderPause() {
    m_statusReadCtrl = 0;
    if (mb_execForceStopForReadCtrl) {
        Inf("PAUSE Callback from Index Reader\r\n");
        Inf("Force Stop!! ( ReadCtrl )\r\n");
        return;
    }
    if (m_errCode != 0) {
        Check(false, "PAUSE from Index Reader", m_eventId, m_errCode, "m_eventId[");
        ErrorPath(&m_thumbInfoWtReader, ConvertErrorCode(m_errCode), false, false);
        mb_execForceStopForReadCtrl = true;
        setReadAllEnd();
        return;
    }
    Check(true, "PAUSE from Index Reader", m_eventId, 0, "");
    m_statusReadCtrl = 2;
    pauseReleaseIndexReaderFilter(m_thumbInfo[m_thumbInfoWtReader]);
}

void PlayHSIndex::ProcInIndexCbMovieReaderPauseRelease() {
    const bool good = m_errCode == 0;
    m_statusReadCtrl = good ? 1 : 0;
    if (mb_execForceStopForReadCtrl) {
        Inf("PauseRelease Callback from Index Reader )\r\n");
        Inf("Force Stop!! ( ReadCtrl )\r\n");
        return;
    }
    if (!good) {
        Check(false, "PAUSE-RELEASE from Index Reader", m_eventId, m_errCode, "m_eventId[");
        ErrorPath(&m_thumbInfoWtReader, ConvertErrorCode(m_errCode), false, false);
        mb_execForceStopForReadCtrl = true;
        setReadAllEnd();
        return;
    }
    Check(true, "PAUSE-RELEASE from Index Reader", m_eventId, 0, "");
}

void PlayHSIndex::ProcInIndexEvMovieReaderError() {
    m_statusReadCtrl = 0;
    ErrCode("!!! ERROR !!!  from Index Reader ) : m_eventId[", m_eventId, m_errCode);
    if (mb_execForceStopForReadCtrl) {
        Inf("Force Stop!! ( ReadCtrl )\r\n");
        return;
    }
    ErrorPath(&m_thumbInfoWtReader, ConvertErrorCode(m_errCode), false, false);
    mb_execForceStopForReadCtrl = true;
    setReadAllEnd();
}

void PlayHSIndex::ProcInIndexEvMovieReaderReadEnd() {
    Check(m_errCode == 0, "READ-END from Index Reader", m_eventId, m_errCode, "m_eventId[");
    procReadEnd();
}

void PlayHSIndex::ProcInIndexCbDemuxRun() {
    const bool good = m_errCode == 0;
    m_statusDemuxCtrl = good ? 1 : 0;
    if (mb_execForceStopForDemuxCtrl) {
        Inf("Run Callback from Index Demux\r\n");
        Inf("Force Stop!! ( DemuxCtrl )\r\n");
        return;
    }
    if (!good) {
        Check(false, "RUN from Index Demux", m_eventId, m_errCode, "m_eventId[");
        ErrorPath(&m_thumbInfoWtDemux, ConvertErrorCode(m_errCode), true, false);
        mb_execForceStopForDemuxCtrl = true;
        setDemuxAllEnd();
        return;
    }
    Check(true, "RUN from Index Demux", m_eventId, 0, "");
}

void PlayHSIndex::ProcInIndexCbDemuxEnd() {
    m_statusDemuxCtrl = 0;
    if (mb_execForceStopForDemuxCtrl) {
        Inf("DemuxEnd Event from Index Demux\r\n");
        Inf("Force Stop!! ( DemuxCtrl )\r\n");
        return;
    }
    if (m_errCode != 0) {
        Check(false, "DEMUX-END from Index Demux", m_eventId, m_errCode, "m_eventId[");
        ErrorPath(&m_thumbInfoWtDemux, ConvertErrorCode(m_errCode), true, false);
        mb_execForceStopForDemuxCtrl = true;
        setDemuxAllEnd();
        return;
    }
    Check(true, "DEMUX-END from Index Demux", m_eventId, 0, "");
    m_thumbInfoWtDemux = static_cast<Int32>(nextThumbnailIndex(static_cast<UInt32>(m_thumbInfoWtDemux)));
    --indexReadEndCount;
    InputDataToDecode();
    if (indexReadEndCount != 0) {
        m_statusDemuxCtrl = 2;
        runDemuxFilter();
    } else if (indexReadAllEndFlag) {
        setDemuxAllEnd();
    }
    if (indexDemuxFirstFlag) {
        indexDemuxFirstFlag = false;
        if (m_indexDisplayEventFlag) {
            m_indexDisplayEventFlag = false;
            Displayed();
        }
    }
}

void PlayHSIndex::ProcInIndexEvDemuxError(bool scramble) {
    m_statusDemuxCtrl = 0;
    if (!scramble) Err("[ERROR] from Index Demux\r\n");
    if (mb_execForceStopForDemuxCtrl) {
        Inf("Force Stop!! ( DemuxCtrl )\r\n");
        return;
    }
    ErrCode(scramble ? "!!! SCRAMBLE !!!  from Index Demux ) : m_eventId[" : "!!! ERROR !!!  from Index Demux ) : m_eventId[",
            m_eventId, m_errCode);
    ErrorPath(&m_thumbInfoWtDemux, scramble ? ER_SCRAMBLE : ConvertErrorCode(m_errCode), true, false);
    mb_execForceStopForDemuxCtrl = true;
    setDemuxAllEnd();
}

void PlayHSIndex::ProcInIndexCbMovieDecoderRun() {
    Inf("ProcInIndexCbMovieDecoderRun()\r\n");
    m_statusDecodeCtrl = 2;
}

UInt32 PlayHSIndex::ProcInIndexEvDecoderDisplayed() {
    UInt32 result = 0;
    if (m_errCode == 0) {
        Check(true, "DISPLAYED from Movie Decoder", m_eventId, 0, "");
    } else {
        ErrCode("check NG ( DISPLAYED from Movie Decoder ) : m_eventId[", m_eventId, m_errCode);
        result = ER_DISPLAYED;
    }
    if (indexDemuxFirstFlag) {
        Inf("FirstDemux is yet... DISPLAYED EVENT is reserved!!!!!!!!!!!!!!!!!!!!!!!!!\r\n");
        m_indexDisplayEventFlag = true;
        return result;
    }
    Displayed();
    return result;
}

void PlayHSIndex::CbNextThumbnail() {
    m_statusDecodeCtrl = 3;
    --indexDemuxEndCount;
    if (mb_execForceStopForDecodeCtrl) {
        Inf("NextThumbnail Callback from Decoder\r\n");
        Inf("Force Stop (DecodeCtrl): CbNextThumbnail is not executed!\r\n");
        return;
    }
    if (m_errCode != 0) {
        Check(false, "NEXT-THUMBNAIL from Movie Decoder", m_eventId, m_errCode, "m_eventId[");
        ErrorPath(&m_thumbInfoWtDecoder, ConvertErrorCode(m_errCode), true, true);
        m_indexNextThumbAllEndFlag = true;
        if (m_indexDecoderWaitPICount <= 0) setDecodeAllEnd();
        return;
    }
    Check(true, "NEXT-THUMBNAIL from Movie Decoder", m_eventId, 0, "");
    m_thumbInfoWtDecoder = static_cast<Int32>(nextThumbnailIndex(static_cast<UInt32>(m_thumbInfoWtDecoder)));
    ++m_indexDecoderWaitPICount;
    if (indexDemuxEndCount > 0) {
        m_statusDecodeCtrl = 4;
        nextThumbnailMovieDecoder();
    } else if (indexDemuxAllEndFlag) {
        m_indexNextThumbAllEndFlag = true;
        if (m_indexDecoderWaitPICount <= 0) setDecodeAllEnd();
    }
}

UInt32 PlayHSIndex::CbVideoPIConsumed() {
    Inf("[VIDEO PI CONSUMED] from Movie Decoder )\r\n");
    --m_indexDecoderWaitPICount;
    if (mb_execForceStopForDecodeCtrl) {
        Inf("Force Stop (DecodeCtrl): CbVideoPIConsumed is not executed!\r\n");
        return 0;
    }
    if (m_errCode != 0) Check(false, "VIDEO-PI-CONSUMED from Movie Decoder", m_eventId, m_errCode, "m_eventId[");
    if (m_indexDecoderWaitPICount < 0) {
        Err("check NG ( VIDEO-PI-CONSUMED Count Is too much )\r\n");
        m_indexDecoderWaitPICount = 0;
        return ER_ILLEGAL;
    }
    InputDataToEtc(false);
    if (m_indexDecoderWaitPICount <= 0 && m_indexNextThumbAllEndFlag) setDecodeAllEnd();
    return 0;
}

void PlayHSIndex::ProcInIndexEvMovieDecoderError() {
    ErrCode("!!! Error from Movie Decoder : m_eventId[", m_eventId, m_errCode);
    if (m_errCode == 0x16001003) return;
    m_statusDecodeCtrl = 3;
    --indexDemuxEndCount;
    if (mb_execForceStopForDecodeCtrl) {
        Inf("Force Stop (DecodeCtrl): EvDecodeError is not executed!\r\n");
        return;
    }
    ErrorPath(&m_thumbInfoWtDecoder, ConvertErrorCode(m_errCode), true, true);
    mb_execForceStopForDecodeCtrl = true;
    setDecodeAllEnd();
}

void PlayHSIndex::CbEtcFlush() {
    Inf("check OK ( FLUSH from Movie Play Etc )\r\n");
    m_indexEtcBusyFlag = false;
    if (mb_execForceStopForEtcCtrl) {
        Inf("Force Stop (EtcCtrl): CbEtcFlush is not executed!\r\n");
        return;
    }
    ThumbInfo& e = m_thumbInfo[m_thumbInfoWtEtc];
    e.errStat = 0;
    e.status = THUMB_WAIT;
    e.bThumbnailInfoValid = 1;
    if (mp_moviePlayEtc != nullptr) {
        MoviePlayEtc& etc = *mp_moviePlayEtc;
        // Bytes 2-10 of the ARI data set: the recording date of the content's first picture.
        AriDataSet ari{};
        etc.GetAriDataSet(&ari);
        std::memcpy(e.ariPart, ari.bytes + 2, sizeof e.ariPart);
        e.protectInfo = etc.IsDeleteProhibit() ? 0 : 1;
        const UInt32 aspect = etc.GetAspectRatio();
        e.aspectInfo = aspect <= 2 ? static_cast<Int32>(aspect) : 255;
        UInt32 h = 0, v = 0;
        etc.GetResolution(&h, &v);
        // A read description without the picture size (the AVCHD database's): the chapter's.
        if (h == 0 || v == 0) {
            h = e.pictureWidth;
            v = e.pictureHeight;
        }
        e.xSize = static_cast<Int32>(h);
        e.ySize = static_cast<Int32>(v);
        e.bPhotoMovie = etc.IsPhotoMoviePb() ? 1 : 0;
        RsmInfo resume{};
        etc.GetResumeInfo(&resume);
        std::memset(e.resumeInfo, 0, sizeof e.resumeInfo);
        std::memcpy(e.resumeInfo, &resume, sizeof resume < sizeof e.resumeInfo ? sizeof resume : sizeof e.resumeInfo);
    }
    FillArea(e);
    m_thumbInfoWtEtc = static_cast<Int32>(nextThumbnailIndex(static_cast<UInt32>(m_thumbInfoWtEtc)));
    --m_indexDecodeEndCount;
    if (m_indexDecodeEndCount > 0) {
        UpdateMoviePlayEtc(false);
        flushMoviePlayEtc();
        m_indexEtcBusyFlag = true;
    } else if (m_indexDecodeAllEndFlag) {
        m_indexEtcAllEndFlag = true;
    }
}

// A good thumbnail's picture into its content's area (its own or the list's common one).
void PlayHSIndex::FillArea(const ThumbInfo& e) {
    IndexPlayer::AreaInfo area = e.param.areaInfo;
    if (area.pPixelBufferArea == 0 && mb_optionParamCopy) std::memcpy(&area, m_optionParamCopy, sizeof area);
    if (area.width != kAreaWidth || area.height != kAreaHeight || area.pPixelBufferArea == 0) return;
    auto* out = static_cast<UInt8*>(hw::ram_ptr(area.pPixelBufferArea, kAreaBytes));
    if (out == nullptr) return;
    std::lock_guard<sys::Mutex> hold(s_frameLock);
    if (s_frame.size() == kAreaBytes) {
        std::memcpy(out, s_frame.data(), kAreaBytes);
        return;
    }
    for (UInt32 y = 0; y < kAreaHeight; ++y) {
        for (UInt32 x = 0; x < kAreaWidth; x += 2) {
            UInt8* at = out + (y * kAreaWidth + x) * 2;
            at[0] = static_cast<UInt8>(16 + x + y / 2);
            at[1] = 128;
            at[2] = static_cast<UInt8>(17 + x + y / 2);
            at[3] = 128;
        }
    }
}

// ---- issue in list order ----------------------------------------------------------------------

void PlayHSIndex::CheckAndIssueEvThumDecoded() {
    for (UInt32 guard = 0; guard < kThumbEntries; ++guard) {
        ThumbInfo& e = m_thumbInfo[m_thumbInfoRd];
        if (e.status == THUMB_FREE || e.status == THUMB_BUSY) return;
        if (e.status != THUMB_WAIT) {
            Err("CheckAndIssueEvThumDecoded() : Illegal Status\r\n");
            return;
        }
        if (e.errStat != 0 && mb_optionParamCopy) OnThumbnailError(e, m_optionParamCopy);
        MovieThumbnailDecodedInfo info{};
        info.errCd = e.errStat;
        info.bThumbnailInfoValid = e.bThumbnailInfoValid;
        std::memcpy(info.ariDataPart, e.ariPart, sizeof e.ariPart);
        info.protectInfo = e.protectInfo;
        info.aspectInfo = e.aspectInfo;
        info.xSize = e.xSize;
        info.ySize = e.ySize;
        info.bPhotoMovie = e.bPhotoMovie;
        std::memcpy(info.resumeInfo, e.resumeInfo, sizeof info.resumeInfo);
        SendMessage(IndexPlayer::kCbMovieThumbnailDecoded, &info, kInfoSize, e.errStat);
        e.status = THUMB_FREE;
        m_thumbInfoRd = nextThumbnailIndex(m_thumbInfoRd);
    }
}
