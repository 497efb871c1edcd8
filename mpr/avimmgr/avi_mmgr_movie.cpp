// The AV-index manager's direct operations for the movie recorders and players: the
// reader and writer counts, the movie-recording mode of the file system and the drive
// monitor, the application types, whether recording and playback are allowed now, the MP4
// recorder's figures (average rate, size limit, threshold, alignment, sector geometry) and
// the card-presence check of the file operations.
#include <cstring>

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"

using namespace MMgrGlobal;

namespace {

// Lets movie readers and writers in and out by changing run counts that AddRunCountsIf tests and
// updates, and wakes those waiting on m_movieEndSignal when a reader or writer leaves. Around a
// recording it moves the drive monitor, and on device type 2 the file system too, into movie mode
// and back under m_stateLock. The codec types stored by SetMovieRec and SetPbMovie choose which
// inhibit bits the two status queries gather. A constant table, keyed by codec, resolution,
// quality and audio, yields the rate, the size limit and the threshold given to the MP4 recorder.
// Codes from the file system go through MMgrErr, which turns them into this manager's error codes.
const char* const kMovieFile = "avimmgr/AviMMgrMovie";
constexpr UInt32 kLogReadStart = 220, kLogReadEnd = 221, kLogWriteStart = 222, kLogWriteEnd = 223,
                 kLogRecMode = 230, kLogClearRecMode = 231, kLogSetPbMovie = 3592, kLogRecStatus = 198,
                 kLogPlayStatus = 196, kLogAverageRate = 3586, kLogLimitSize = 3585, kLogRemcapMode = 3623,
                 kLogAlignment = 233, kLogSecterInfo = 3593, kLogStreamArea = 99, kLogClearStreamArea = 100,
                 kLogDubbingMode = 240;
constexpr UInt32 kIdleMount = 0x4;
constexpr UInt32 kInhCode = 0x2C;
constexpr UInt32 kFormatAvcHd = 20, kFormatMp4 = 40;

// The first four fields are the key and the last two the answers, so the average rate, the size
// limit and the remcap threshold of a setting all come from one row.
struct RateRow {
    UInt32 codec, resolution, quality, audio;
    UInt32 rate;
    UInt64 limit;
};
// Resolution 5 also stands for 7.
constexpr RateRow kRates[] = {
    {3, 3, 0, 6, 3200000, 2028672},  {3, 4, 0, 6, 6200000, 3903672},  {3, 5, 0, 6, 7200000, 5778672},
    {3, 5, 1, 6, 12200000, 7653672}, {4, 3, 0, 5, 3100000, 2591172},  {4, 3, 0, 6, 3200000, 2653672},
    {4, 4, 0, 5, 6100000, 5716172},  {4, 4, 0, 6, 6200000, 5778672},  {4, 4, 1, 5, 9100000, 7591172},
    {4, 4, 1, 6, 9200000, 7653672},
};
// Equal to the largest limit in kRates, so a setting without a row gets the highest threshold in
// use, not a smaller one.
constexpr UInt64 kNoRowLimit = 7653672;

// All four keys must match, after resolution 7 is folded into 5: (3, 7, 1, 6) finds the row {3, 5,
// 1, 6} with rate 12200000, while (4, 7, 0, 6) finds none, as codec 4 has no rows for resolution
// 5. The result points into the constant table, so it stays valid; it is null when nothing
// matches.
const RateRow* movie_rate_row(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio) {
    UInt32 res = resolution == 7 ? 5 : resolution;
    for (const RateRow& row : kRates) {
        if (row.codec == codec && row.resolution == res && row.quality == quality && row.audio == audio) return &row;
    }
    return nullptr;
}

// Rounds up to a whole multiple of unit: 7653672 with unit 512 becomes 14949 * 512 = 7653888, and
// an exact multiple stays as it is. A unit of 0 gives 0, which also keeps the division from
// failing on a volume that reports no sector size.
UInt64 movie_round_up(UInt64 value, UInt32 unit) {
    if (value == 0 || unit == 0) return 0;
    return (value + unit - 1) / unit * unit;
}

// Holds the mutex for the length of a scope, so that each early return releases it. It keeps only
// a reference, so the lock must outlive the guard; copying is deleted because a copy would unlock
// the same mutex a second time.
struct StateGuard {
    explicit StateGuard(MprUtil_Lock& lock) : m_lock(lock) { m_lock.m_mutex.lock(); }
    ~StateGuard() { m_lock.m_mutex.unlock(); }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;
    MprUtil_Lock& m_lock;
};

}  // namespace

// ---- readers and writers --------------------------------------------------------------------

void AviMMgr::SignalMovieEnd() {
    // The broadcast is made with the mutex held so that it cannot fall between a waiter's test
    // under this mutex and its wait. Callers lower the run count first, so a woken waiter sees the
    // new count.
    m_movieEndSignal.m_mutex.lock();
    m_movieEndSignal.m_cond.broadcast();
    m_movieEndSignal.m_mutex.unlock();
}

// The check and the count in one step: a reader and a writer (or a command's busy mark)
// that come at once cannot both pass a check the other then breaks.
bool AviMMgr::MovieStartAllowed(UInt32 mask, int reads, int writes) {
    UInt32 pending = 0;
    {
        // The flag is copied under its own lock, and the inner scope releases that lock before the
        // run counts are touched.
        StateGuard guard(m_pullOutLock);
        pending = m_pullOutNotifyPending;
    }
    // A pending value of 1 refuses the start before AddRunCountsIf runs, so the counts stay as
    // they were.
    return pending != 1 && AddRunCountsIf(mask, true, reads, writes);
}

// A start that returns ER_OK has added one reader and needs one MovieReadEnd to balance it. After
// ER_SEQUENCE nothing was added, so no end may follow.
ErrCd AviMMgr::MovieReadStart() {
    mp_log->PutEntry(kLogReadStart, __LINE__);
    ErrCd rc = ER_OK;
    if (!MovieStartAllowed(kIdleMount, 1, 0)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MovieReadStart : ER_SEQUENCE\\n");
        rc = ER_SEQUENCE;
    }
    mp_log->PutExit(kLogReadStart, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::MovieWriteStart() {
    mp_log->PutEntry(kLogWriteStart, __LINE__);
    ErrCd rc = ER_OK;
    // The mask has WriteRun on top of what a reader's start tests, and the count added is a
    // writer's.
    if (!MovieStartAllowed(kIdleMount | MMgrState::WriteRun, 0, 1)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MovieWriteStart : ER_SEQUENCE\\n");
        rc = ER_SEQUENCE;
    }
    mp_log->PutExit(kLogWriteStart, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::MovieReadEnd() {
    mp_log->PutEntry(kLogReadEnd, __LINE__);
    ErrCd rc = ER_OK;
    // Test and decrement are one call, so two ends racing for the last reader cannot both take it.
    // Only the one that succeeds signals the waiters.
    if (!AddRunCountsIf(MMgrState::ReadRun, false, -1, 0)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MovieReadEnd : ER_SEQUENCE\\n");
        rc = ER_SEQUENCE;
    } else {
        SignalMovieEnd();
    }
    mp_log->PutExit(kLogReadEnd, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::MovieWriteEnd() {
    mp_log->PutEntry(kLogWriteEnd, __LINE__);
    ErrCd rc = ER_OK;
    // Tested before the drive monitor is touched, so that a stray end with no writer running does
    // not stop recordings there. The test alone does not settle it: the count may change before
    // AddRunCountsIf below, which has the last word.
    if (!CheckState(MMgrState::WriteRun)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MovieWriteEnd : ER_SEQUENCE\\n");
        rc = ER_SEQUENCE;
    } else {
        // Recordings the writer left open in the drive monitor are closed in its stead.
        UInt32 open = mp_driveMonitor != nullptr ? mp_driveMonitor->GetMovieRecCount() : 0;
        // The loop runs on the count read beforehand. Were GetMovieRecCount() asked again on each
        // pass while the stops lower it, 4 open recordings would end the loop after 2 stops.
        // Without a drive monitor the count is 0 and the pointer is not used.
        for (UInt32 i = 0; i < open; ++i) {
            mp_driveMonitor->StopMovieRec();
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg,
                              "MovieWriteEnd : Notify : DM->StopMovieRec() instead of MovieWriter.\\n");
        }
        // The writer is counted out only after the stops above, so whoever SignalMovieEnd wakes
        // finds those calls already made.
        if (AddRunCountsIf(MMgrState::WriteRun, false, 0, -1)) {
            SignalMovieEnd();
        } else {
            // Another end took the last writer meanwhile.
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "MovieWriteEnd : ER_SEQUENCE\\n");
            rc = ER_SEQUENCE;
        }
    }
    mp_log->PutExit(kLogWriteEnd, rc, __LINE__);
    return rc;
}

// ---- movie-recording mode ----------------------------------------------------------------------

ErrCd AviMMgr::SetMovieRecMode() {
    mp_log->PutEntry(kLogRecMode, __LINE__);
    // Held to the end of the method, so that the drive monitor and file system steps of a set and
    // a clear cannot interleave.
    StateGuard guard(m_stateLock);
    // The count acts as a flag: only 0 lets the mode be entered, so repeated calls return ER_OK
    // without touching the drive monitor or the file system, and a single ClearMovieRecMode undoes
    // them all.
    if (m_movieRecModeCount != 0) {
        mp_log->PutExit(kLogRecMode, ER_OK, __LINE__);
        return ER_OK;
    }
    ErrCd rc = ER_OK;
    UInt32 code = mp_driveMonitor->EnterMovieRecReady();
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetMovieRecMode : Drive Monitor EnterMovieRecReady Error[%x]\\n",
                          code);
        // An error here is remembered but does not end the method; the file system step is still
        // tried.
        rc = ER_INTERNAL;
    }
    if (mp_msm->GetDeviceType() == 2) {
        UInt32 dfs = mp_dfsIf->EnterMovieRec();
        if (dfs != 0) {
            // The file system refused, so the drive monitor is taken back out of its ready state.
            // A failure of that is only printed; the code returned comes from the steps before it.
            UInt32 exit = mp_driveMonitor->ExitMovieRecReady();
            if (exit != 0)
                MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr,
                                  "SetMovieRecMode : Drive Monitor ExitMovieRecReady Error[%x]\\n", exit);
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetMovieRecMode : DFS EnterMovieRec Error[%x]\\n", dfs);
            ErrCd converted = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRecMode, dfs, kMovieFile,
                                                       "MMgrGlobal::ErrCd AviMMgr::SetMovieRecMode()", __LINE__, this,
                                                       true);
            // The first error wins: ER_INTERNAL from the drive monitor is not replaced by the file
            // system's code, though both are reported.
            if (rc == ER_OK) rc = converted;
        }
    }
    ++m_movieRecModeCount;
    if (rc == ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetMovieRecMode : ER_OK\\n");
    mp_log->PutExit(kLogRecMode, rc, __LINE__);
    return rc;
}

// Leaves the mode in the reverse order of SetMovieRecMode, file system first and drive monitor
// second. Both steps run even if the first fails, the first error is the one returned, and the
// count goes back to 0 either way, so the next set enters the mode afresh.
ErrCd AviMMgr::ClearMovieRecMode() {
    mp_log->PutEntry(kLogClearRecMode, __LINE__);
    StateGuard guard(m_stateLock);
    if (m_movieRecModeCount == 0) {
        mp_log->PutExit(kLogClearRecMode, ER_OK, __LINE__);
        return ER_OK;
    }
    const char* text = "MMgrGlobal::ErrCd AviMMgr::ClearMovieRecMode()";
    ErrCd rc = ER_OK;
    if (mp_msm->GetDeviceType() == 2) {
        UInt32 dfs = mp_dfsIf->ExitMovieRec();
        if (dfs != 0) {
            MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ClearMovieRecMode : DFS ExitMovieRec Error[%x]\\n", dfs);
            rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogClearRecMode, dfs, kMovieFile, text, __LINE__, this,
                                          true);
        }
    }
    UInt32 code = mp_driveMonitor->ExitMovieRecReady();
    if (code != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr,
                          "ClearMovieRecMode : Drive Monitor ExitMovieRecReady Error[%x]\\n", code);
        ErrCd converted =
            MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogClearRecMode, code, kMovieFile, text, __LINE__, this, true);
        if (rc == ER_OK) rc = converted;
    }
    --m_movieRecModeCount;
    if (rc == ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ClearMovieRecMode : ER_OK\\n");
    mp_log->PutExit(kLogClearRecMode, rc, __LINE__);
    return rc;
}

// ---- application types --------------------------------------------------------------------------

namespace {
// Codec types other than 1 and 3, 0 included, fall to APP_MPEG4_MP4, so the setters below cannot
// report an unknown codec.
UInt32 movie_app_type(UInt32 codecType) {
    switch (codecType) {
    case 1: return AviMMgr::APP_AVCHD;
    case 3: return AviMMgr::APP_AVC_MP4;
    default: return AviMMgr::APP_MPEG4_MP4;
    }
}
}  // namespace

// Takes effect in any state, unlike SetPbMovie. GetRecMovieStatus judges by this type, so it has
// to be set before that query.
ErrCd AviMMgr::SetMovieRec(UInt32 codecType) {
    m_recAppType = movie_app_type(codecType);
    return ER_OK;
}

ErrCd AviMMgr::SetPbMovie(UInt32 codecType) {
    mp_log->PutEntry(kLogSetPbMovie, __LINE__);
    ErrCd rc = ER_OK;
    // A refused call leaves the former playback type and mode in place.
    if (!CheckState(kIdleMount)) {
        rc = ER_SEQUENCE;
    } else {
        m_pbAppType = movie_app_type(codecType);
        m_pbMode = 0;
    }
    mp_log->PutExit(kLogSetPbMovie, rc, __LINE__);
    return rc;
}

ErrCd AviMMgr::SetThumAppType(UInt32 type) {
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetThumAppType : thumAppType = [%x]\\n", type);
    // 0 and 255 lie outside the accepted range of 1 to 254; on refusal the former type is kept.
    if (type < 1 || type > 254) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "SetThumAppType : Invalid thumAppType!!\\n");
        return ER_INVALID_PARAM;
    }
    m_thumAppType = type;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "SetThumAppType : End\\n");
    return ER_OK;
}

// ---- whether recording and playback are allowed now ---------------------------------------------

bool AviMMgr::GetRecMovieStatus() {
    mp_log->PutEntry(kLogRecStatus, __LINE__);
    // Starts out non-zero, so an application type that none of the branches below handles counts
    // as inhibited, not as allowed.
    UInt32 inh = 0x40;
    if (m_recAppType == APP_AVCHD) {
        inh = mp_msm->GetRecMovieInh(kFormatAvcHd);
        // The loaded AVCHD database may have inhibit bits of its own, which are added to those of
        // the medium: word[0] for recording, word[1] for playback. If they cannot be read,
        // recording is refused at once.
        if (mp_msm->GetAvcHdLoad() != 0 && mp_mmgrCommonAvcHd != nullptr) {
            MMgrCommonAvcHd::AvcHdInhInfo avcHd = {};
            if (mp_mmgrCommonAvcHd->GetAvcHdInhInfo(&avcHd) != ER_OK) {
                mp_log->PutExit(kLogRecStatus, ER_FAILED, __LINE__);
                return false;
            }
            inh |= avcHd.word[0];
        }
    } else if (m_recAppType == APP_AVC_MP4 || m_recAppType == APP_MPEG4_MP4) {
        inh = mp_msm->GetRecMovieInh(kFormatMp4);
    }
    if (inh != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetRecMovieStatus : recMovieInh[%x]\\n", inh);
        // The log takes the mask as two 16-bit halves: 0x00050040 is entered as 0x5 and 0x40.
        mp_log->PutValues(kLogRecStatus, inh >> 16, inh & 0xFFFF, 0, __LINE__);
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRecStatus, kInhCode, kMovieFile,
                                 "bool AviMMgr::GetRecMovieStatus()", __LINE__, this, true);
    }
    mp_log->PutExit(kLogRecStatus, inh == 0 ? ER_OK : ER_FAILED, __LINE__);
    return inh == 0;
}

// Gathers the mask as GetRecMovieStatus does, but from the playback type and playback bits. A
// failed AVCHD query is passed over, leaving the medium's bits alone. The mask goes to the log and
// the error report; the value returned is true whatever it holds.
bool AviMMgr::GetPlayMovieStatus() {
    mp_log->PutEntry(kLogPlayStatus, __LINE__);
    UInt32 inh = 0x40;
    if (m_pbAppType == APP_AVCHD) {
        inh = mp_msm->GetPlayMovieInh(kFormatAvcHd);
        if (mp_msm->GetAvcHdLoad() != 0 && mp_mmgrCommonAvcHd != nullptr) {
            MMgrCommonAvcHd::AvcHdInhInfo avcHd = {};
            if (mp_mmgrCommonAvcHd->GetAvcHdInhInfo(&avcHd) == ER_OK) inh |= avcHd.word[1];
        }
    } else if (m_pbAppType == APP_AVC_MP4 || m_pbAppType == APP_MPEG4_MP4) {
        inh = mp_msm->GetPlayMovieInh(kFormatMp4);
    }
    if (inh != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetPlayMovieStatus : playMovieInh[%x]\\n", inh);
        mp_log->PutValues(kLogPlayStatus, inh >> 16, inh & 0xFFFF, 0, __LINE__);
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogPlayStatus, kInhCode, kMovieFile,
                                 "bool AviMMgr::GetPlayMovieStatus()", __LINE__, this, true);
    } else {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "playMovieInh : ER_OK\\n");
    }
    mp_log->PutExit(kLogPlayStatus, ER_OK, __LINE__);
    return true;
}

// ---- the MP4 recorder's figures ----------------------------------------------------------------

ErrCd AviMMgr::GetRecAverageRate(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt32* rate) {
    // A null pointer is refused without a report. Past this point the output is zeroed first, so a
    // setting without a row leaves 0 there and not an old figure.
    if (rate == nullptr) return ER_INVALID_PARAM;
    *rate = 0;
    const RateRow* row = movie_rate_row(codec, resolution, quality, audio);
    if (row == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogAverageRate, ER_INVALID_PARAM, kMovieFile,
                                    "MMgrGlobal::ErrCd AviMMgr::GetRecAverageRate(MPR::CodecType, MPR::VResolution, "
                                    "MPR::VQuality, MPR::ACodec, long unsigned int*)",
                                    __LINE__, this, true);
    }
    *rate = row->rate;
    return ER_OK;
}

// Looks up the same row as GetRecAverageRate. A setting without a row is an error here, whereas
// SetMp4RemcapMode falls back to kNoRowLimit for it.
ErrCd AviMMgr::GetRecLimitSize(UInt32 codec, UInt32 resolution, UInt32 quality, UInt32 audio, UInt64* size) {
    if (size == nullptr) return ER_INVALID_PARAM;
    *size = 0;
    const RateRow* row = movie_rate_row(codec, resolution, quality, audio);
    if (row == nullptr) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, kLogLimitSize, ER_INVALID_PARAM, kMovieFile,
                                    "MMgrGlobal::ErrCd AviMMgr::GetRecLimitSize(MPR::CodecType, MPR::VResolution, "
                                    "MPR::VQuality, MPR::ACodec, long long unsigned int*)",
                                    __LINE__, this, true);
    }
    *size = row->limit;
    return ER_OK;
}

ErrCd AviMMgr::SetMp4RemcapMode(UInt32 appType, UInt32 resolution, UInt32 quality, UInt32 audio) {
    if (!CheckState(kIdleMount)) return ER_SEQUENCE;
    // Refreshes the shared mp_volumeInfo, which must happen before sectorSize is read below, since
    // the medium may differ from the one last asked about.
    UInt32 code = mp_dfsIf->GetVolumeInfo(mp_volumeInfo);
    if (code != 0) {
        return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogRemcapMode, code, kMovieFile,
                                        "MMgrGlobal::ErrCd AviMMgr::SetMp4RemcapMode(MMgr::PbAppType, "
                                        "MPR::VResolution, MPR::VQuality, MPR::ACodec)",
                                        __LINE__, this, true);
    }
    UInt64 limit = kNoRowLimit;
    bool highRes = resolution == 5 || resolution == 7;
    const RateRow* row = movie_rate_row(appType, resolution, quality, audio);
    // For type 3 at resolution 5 or 7 with a non-zero quality, the fallback stands even if a row
    // exists. The row {3, 5, 1, 6} holds the same 7653672 today; a change to its limit would reach
    // GetRecLimitSize but not this threshold.
    if (row != nullptr && !(appType == 3 && highRes && quality != 0)) limit = row->limit;
    UInt32 unit = mp_volumeInfo->sectorSize;
    // Each part is rounded to whole sectors by itself, not the sum. With 512-byte sectors and a
    // limit of 7653672 this is 7653888 + 524288 + 524288 + 737280 + 16384 = 9456128 bytes.
    UInt64 threshold = movie_round_up(limit, unit) + movie_round_up(0x80000, unit) + movie_round_up(0x80000, unit) +
                       movie_round_up(0xB4000, unit) + movie_round_up(0x4000, unit);
    mp_mp4Remcap->SetMovieThresHold(threshold);
    return ER_OK;
}

// Passes the caller's figure on as it is, without the state check and sector rounding of
// SetMp4RemcapMode.
void AviMMgr::SetMovieThresHold(UInt64 bytes) { mp_mp4Remcap->SetMovieThresHold(bytes); }

// Both pointers must be valid, as they are written without a check. Device types other than 2, 3
// and 6 get size 0 and valid false. For these three valid is true even when the file system query
// fails: the error is reported and 1024 KiB stands in. The size is never below 1024: a realTime of
// 4194304 bytes gives 4096, one of 0x100000 or less gives 1024.
void AviMMgr::GetWriteAlignmentSize(UInt32* sizeKiB, bool* valid) {
    UInt32 device = mp_msm->GetDeviceType();
    if (device != 2 && device != 3 && device != 6) {
        *sizeKiB = 0;
        *valid = false;
    } else {
        UInt32 sector = 0, realTime = 0, third = 0;
        UInt32 code = mp_dfsIf->GetAlignmentSize(&sector, &realTime, &third);
        if (code != 0) {
            MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogAlignment, code, kMovieFile,
                                     "void AviMMgr::GetWriteAlignmentSize(UInt32*, bool*)", __LINE__, this, true);
            *sizeKiB = 1024;
        } else {
            *sizeKiB = realTime > 0x100000 ? realTime / 1024 : 1024;
        }
        mp_log->PutValue(kLogAlignment, static_cast<UInt16>(*sizeKiB), *sizeKiB >> 16, __LINE__);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "AviMMgr : GetAlignmentSize : [%d]KB\\n", *sizeKiB);
        *valid = true;
    }
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "GetAlignmentSize : ER_OK\\n");
}

ErrCd AviMMgr::GetDfsSecterInfo(UInt32* sectorsPerBlock, UInt32* bytesPerSector) {
    // The state is tested before the pointers, so a null pointer in the wrong state yields
    // ER_SEQUENCE, not ER_INVALID_PARAM.
    if (!CheckState(kIdleMount)) return ER_SEQUENCE;
    if (sectorsPerBlock == nullptr || bytesPerSector == nullptr) return ER_INVALID_PARAM;
    mp_dfsIf->GetVolumeInfo(mp_volumeInfo);
    *sectorsPerBlock = mp_volumeInfo->eccSectors;
    *bytesPerSector = mp_volumeInfo->sectorSize;
    mp_log->PutValues(kLogSecterInfo, *sectorsPerBlock, *bytesPerSector, 0, __LINE__);
    return ER_OK;
}

// A file system code of 0 is success; any other is reported under this operation's log number, and
// its converted form is what the caller gets.
ErrCd AviMMgr::SetStreamArea() {
    UInt32 code = mp_dfsIf->SetStreamArea();
    if (code == 0) return ER_OK;
    return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogStreamArea, code, kMovieFile,
                                    "MMgrGlobal::ErrCd AviMMgr::SetStreamArea()", __LINE__, this, true);
}

ErrCd AviMMgr::ClearStreamArea() {
    UInt32 code = mp_dfsIf->ClearStreamArea();
    if (code == 0) return ER_OK;
    return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogClearStreamArea, code, kMovieFile,
                                    "MMgrGlobal::ErrCd AviMMgr::ClearStreamArea()", __LINE__, this, true);
}

ErrCd AviMMgr::SetFsDubbingMode(bool mode) {
    UInt32 code = mp_dfsIf->SetDubbingStatus(mode ? 1 : 0, 0);
    if (code == 0) return ER_OK;
    return MMgrErr::ReportConvError(MMgrErr::kKindAvi, kLogDubbingMode, code, kMovieFile,
                                    "MMgrGlobal::ErrCd AviMMgr::SetFsDubbingMode(bool)", __LINE__, this, true);
}

// Gives a failed file operation the more telling ER_NO_MEDIUM when the card is gone. Only device
// type 3 is examined; for others err comes back untouched. The caller's logNumber is used, so the
// report appears under the operation that failed.
ErrCd AviMMgr::ErrorConvByCheckVxExist(UInt32 logNumber, ErrCd err) {
    if (mp_msm->GetDeviceType() != 3) return err;
    UInt32 mediaType = 255, accessType = 0;
    ErrCd info = GetDeviceInfo(&mediaType, &accessType);
    if (info != ER_OK) MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ErrorConvByCheckVxExist : GetDeviceInfo Error [%x]\\n", info);
    // Media type 0 counts only if the query itself succeeded, so a failed query is not taken for a
    // missing card. The test does not look at whether err is an error: ER_OK also turns into
    // ER_NO_MEDIUM when the media type is 0.
    if ((info == ER_OK && mediaType == 0) || err == ER_NO_MEDIUM) {
        return MMgrErr::ReportError(MMgrErr::kKindAvi, logNumber, ER_NO_MEDIUM, kMovieFile,
                                    "MMgrGlobal::ErrCd AviMMgr::ErrorConvByCheckVxExist(UInt32, MMgrGlobal::ErrCd)",
                                    __LINE__, this, true);
    }
    return err;
}

// Null when the accessor or its AviCtrl does not exist, so callers must test the result before
// use.
avi_DscApi* AviMMgr::GetAviIndex() const {
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    return ctrl != nullptr ? ctrl->GetApi() : nullptr;
}
