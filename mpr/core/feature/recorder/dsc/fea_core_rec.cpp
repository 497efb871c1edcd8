// Movie recording in the feature core: entering and leaving movie recording on a medium,
// recording start and stop, the movie recorder's reports and the emergency path.
#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/core/feature/fea_recovery.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/recorder/avi_thm_info.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kRecWaitBits = 0xF00;
constexpr const char* kRecApiTag = "core/feature/recorder/dsc/feaCoreRecApi";
constexpr const char* kRecMovieTag = "core/feature/recorder/dsc/feaCoreMovieRecApi";

// The recorder records of the event log (item 0x7000 | n).
void rec_log(UInt32 n, UInt32 value) {
    log::Put(mprlog::kKindTrace, mprlog::kMainCore, 0x7000 | (n & 0xFFF), value & 0xFFFF, 0, 0);
}

void rec_warning(UInt32 n, UInt32 value) {
    log::Put(mprlog::kKindTrace, mprlog::kMainCore, 0xA000 | (n & 0xFFF), value & 0xFFFF, 0, 0);
}

UInt32 rec_word(const void* data, UInt32 size, UInt32 index) { return ByteOrder_WordLE32(data, size, index); }

// The operation's error line, tagged as the monitor tags its errors.
void rec_error(const char* name, MPR::ErrCd code) { MprIfMcmd::m_err.PutTaggedError(name, code); }

void rec_receive(const char* name, MPR::ErrCd code) {
    MprIfMcmd::m_dbg.PutStr(" Recieve \"");
    MprIfMcmd::m_dbg.PutStr(name);
    MprIfMcmd::m_dbg.PutStr("\", err = ");
    MprIfMcmd::m_dbg.PutStrLn(MprMonCtrl::GetErrCdName(code));
}

}  // namespace

// ---- recorder instances --------------------------------------------------------------------------

UInt32 FeaCore::SetUpRecorderInstance(UInt32 mode, UInt32 movieId, UInt32 thumbId, MemAreaInfo* table) {
    if (MprIfMcmd::m_frq.GetEnable()) {
        MprIfMcmd::m_frq.PutStrLn(" SetUpRecorderInstance ...");
        MprIfMcmd::m_frq.PutStr(" + SetUp mode       :");
        MprIfMcmd::m_frq.PutDecLn(mode);
        MprIfMcmd::m_frq.PutStr(" + mmgrIdForMovie   :0x");
        MprIfMcmd::m_frq.PutHexLn(8, movieId);
        MprIfMcmd::m_frq.PutStr(" + mmgrIdForThumRec :0x");
        MprIfMcmd::m_frq.PutHexLn(8, thumbId);
    }
    FeaMMgr* manager = nullptr;
    if (mode == 1) {
        if (mp_mediaAcsr->GetMMgr(movieId, &manager) != 0 || mp_movieRecIf != nullptr) return 0;
        mp_movieRecIf = new MovieRecorderIf();
        mp_movieRecIf->SetCallback(MovieRecorderIf::kUserValue, FeaCoreBase::CallbackPoint, this);
        mp_movieRecIf->SetMMgrInfo(manager, 0);
        mp_movieRecIf->SetMemoryTable(table);
        UInt32 kind = 0;
        if (mp_mediaAcsr->GetMediaKind(movieId, &kind) != 0) return 0;
        // A memory card's recording would lend the stream cache its layout's cache area; the
        // movie-record layout here has none (its stream buffer is the writer's ring), so the
        // cache is only taken away from the other kinds.
        if (kind != 2) DropStreamCache();
    } else if (mode == 2) {
        if (mp_mediaAcsr->GetMMgr(thumbId, &manager) != 0 || mp_thumbRecIf != nullptr) return 0;
        mp_thumbRecIf = new ThumbnailRecorderIf();
        mp_thumbRecIf->SetCallback(ThumbnailRecorderIf::kUserValue, FeaCoreBase::CallbackPoint, this);
        mp_thumbRecIf->SetMMgrInfo(manager, 0);
        mp_thumbRecIf->SetMemoryTable(table);
        DropStreamCache();
    } else {
        return 0;
    }
    m_recorderMode = mode;
    return 1;
}

UInt32 FeaCore::ClearRecorderInstance(UInt32 mode, bool force) {
    if (!force && (m_mrecCnt != 0 || mb_recording || mb_startInProgress)) return 0;
    if (MprIfMcmd::m_frq.GetEnable()) {
        MprIfMcmd::m_frq.PutStr(" ClearRecorderInstance ... mode:");
        MprIfMcmd::m_frq.PutDecLn(mode);
    }
    UInt32 cleared = 0;
    switch (mode) {
    case 2:
        cleared = mp_thumbRecIf != nullptr ? 1 : 0;
        delete mp_thumbRecIf;
        mp_thumbRecIf = nullptr;
        break;
    case 1:
    case 3:
        cleared = mp_movieRecIf != nullptr ? 1 : 0;
        delete mp_movieRecIf;
        mp_movieRecIf = nullptr;
        // Leaving recording gives the stream memory back even when no recorder is left (a
        // re-entry after a recovery that failed took it away already).
        if (mode == 1) FeaMemInfo::FreeStreamArea();
        break;
    default: MprIfMcmd::m_dbg.PutStrLn(" Are you ClearRecorderInstance ???"); break;
    }
    m_recorderMode = 0;
    return cleared;
}

UInt32 FeaCore::GetRecQuality(UInt32 definition, UInt32 quality) {
    UInt32 codec = 255;
    if (mp_mediaAcsr->GetRecCodecType(m_recMMgrId, &codec) != 0) codec = 255;
    switch (codec) {
    case 0: return quality;
    case 3:
        if ((definition == 3 || definition == 4) && quality == 0) return 1;
        if (definition == 5 && quality == 0) return 1;
        if (definition == 5 && quality == 1) return 2;
        return 255;
    case 4:
        if (definition == 3 && quality == 0) return 1;
        if (definition == 4 && quality == 0) return 1;
        if (definition == 4 && quality == 1) return 2;
        return 255;
    default: return 255;
    }
}

MPR::ErrCd FeaCore::GetMovieRecType(UInt32 mmgrId, UInt32* type) {
    *type = 255;
    UInt32 codec = 0;
    UInt32 result = mp_mediaAcsr->GetRecCodecType(mmgrId, &codec);
    if (result != 0) return MprIf::ConvertErrCd(result);
    if (codec == 0) *type = 2;
    else if (codec == 3 || codec == 4) *type = 3;
    else if (codec == 1) *type = 1;
    else *type = 0;
    return MPR::ER_OK;
}

void FeaCore::PrintRecInfo() const {
    MprIfMcmd::m_dbg.PutStr("[RecInfo] Start:");
    MprIfMcmd::m_dbg.PutDec(mb_startInProgress ? 1 : 0);
    MprIfMcmd::m_dbg.PutStr(", MRecCnt:");
    MprIfMcmd::m_dbg.PutDec(m_mrecCnt);
    MprIfMcmd::m_dbg.PutStr(", MRecErr:");
    MprIfMcmd::m_dbg.PutDecLn(mb_mrecErr ? 1 : 0);
}

// ---- enter and exit ------------------------------------------------------------------------------

void FeaCore::EnterMovieRec(UInt32 mmgrId) {
    if (m_state != MprFeaStat::kIdle || FeaMemInfo::m_stream.valid == 0) {
        Answer(MprId::kEnterMovieRec, MPR::ER_SEQUENCE);
        return;
    }
    // The result of an earlier enter that failed must not be taken for this one's.
    m_enterExitResult = MPR::ER_OK;
    MPR::ErrCd result = FeaMemInfo::AllocStreamForUse(2);
    if (result == MPR::ER_OK && mp_mediaAcsr->SetStreamArea(mmgrId) != 0) result = MPR::ER_SEQUENCE;
    if (result == MPR::ER_OK) {
        m_recMMgrId = mmgrId;
        if (mp_mediaAcsr->EnterMovieWrite(mmgrId) != 0) result = MPR::ER_SEQUENCE;
    }
    if (result == MPR::ER_OK) {
        mp_memTbl = FeaMemInfo::GetMemoryInformation(mmgrId, 2, false);
        if (mp_memTbl == nullptr) result = MPR::ER_INTERNAL;
    }
    if (result == MPR::ER_OK && SetUpRecorderInstance(1, mmgrId, 0, mp_memTbl) == 0) {
        ClearRecorderInstance(1, false);
        result = MPR::ER_INTERNAL;
    }
    if (result == MPR::ER_OK) {
        UInt32 entered = mp_movieRecIf->Enter(0);
        if (entered != 0) {
            ClearRecorderInstance(1, false);
            result = MprIf::CheckError(entered, kRecApiTag, "void FeaCore::EnterMovieRec(FeaCore::ArgEnterMovieRec*)",
                                       __LINE__);
        }
    }
    if (result == MPR::ER_OK) {
        SetWaitCoreCtrl(kRecWaitBits, true);
        return;
    }
    m_enterExitResult = result;
    CompleteEnterMovieRec();
}

void FeaCore::CompleteEnterMovieRec() {
    if (m_asyncStatus != 0) return;
    MPR::ErrCd result = m_enterExitResult;
    if (result == MPR::ER_OK) {
        if (m_internalApiState == 0) m_internalApiState = 1;
        ChangeState(MprFeaStat::kMRecStby);
        Answer(MprId::kEnterMovieRec, MPR::ER_OK);
        return;
    }
    if (m_recMMgrId != 0) {
        mp_mediaAcsr->ClearStreamArea(m_recMMgrId);
        ClearRecorderInstance(m_recorderMode != 0 ? m_recorderMode : 1, false);
        mp_mediaAcsr->ExitMovieWrite(m_recMMgrId);
    }
    // The stream memory set up for this enter goes too (the recorder's release frees it only
    // when a recorder was made): a set-up left behind would be laid out again later, even
    // after the application lent another area.
    FeaMemInfo::FreeStreamArea();
    m_recMMgrId = 0;
    Answer(MprId::kEnterMovieRec, result);
}

void FeaCore::ExitMovieRec() {
    if (m_state != MprFeaStat::kMRecStby || m_mrecCnt != 0 || mb_recording || mb_startInProgress) {
        rec_error("ExitMovieRec()", MPR::ER_SEQUENCE);
        Answer(MprId::kExitMovieRec, MPR::ER_SEQUENCE);
        return;
    }
    m_enterExitResult = MPR::ER_OK;
    UInt32 result = mp_movieRecIf != nullptr ? mp_movieRecIf->Exit() : 0;
    if (mp_movieRecIf != nullptr && result == 0) {
        SetWaitCoreCtrl(kRecWaitBits, true);
        return;
    }
    m_enterExitResult = MprIf::CheckError(result, kRecApiTag, "void FeaCore::ExitMovieRec()", __LINE__);
    CompleteExitMovieRec();
}

void FeaCore::CompleteExitMovieRec() {
    if (m_asyncStatus != 0) return;
    mp_mediaAcsr->ClearStreamArea(m_recMMgrId);
    ClearRecorderInstance(1, false);
    mp_mediaAcsr->ExitMovieWrite(m_recMMgrId);
    mb_mrecErr = false;
    mb_startReported = false;
    m_recMMgrId = 0;
    ChangeState(MprFeaStat::kIdle);
    Answer(MprId::kExitMovieRec, m_enterExitResult);
}

// ---- start and stop ------------------------------------------------------------------------------

MPR::ErrCd FeaCore::RecStartSteps() {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (mp_movieRecIf == nullptr) return MPR::ER_INTERNAL;
    if (!mp_mediaAcsr->GetRecMovieStatus(m_recMMgrId)) return MPR::ER_FAILED;
    UInt32 type = 255;
    MPR::ErrCd result = GetMovieRecType(m_recMMgrId, &type);
    if (result != MPR::ER_OK) return result;
    MovieRecRequest request = {};
    request.tvSystem = m_tvSystem;
    request.quality = GetRecQuality(m_rec.definition, m_rec.quality);
    request.audio = m_rec.audioType;
    request.aspect = m_rec.aspect;
    request.definition = m_rec.definition;
    request.source = 0;
    if (type == 2) {
        request.subTitleEnable = m_rec.dateCode != 255 ? 1 : 0;
        request.subTitleData = static_cast<UInt8>(m_rec.dateCode);
        request.xvYccWriterEnable = m_rec.xvYccFlag;
        request.xvYccEnable = m_rec.xvYccFlag;
        std::memcpy(request.xvYccData, m_rec.xvYccData, sizeof request.xvYccData);
        std::memcpy(request.mnfiData, m_rec.mnfiHiData, sizeof request.mnfiData);
        request.gpsRecord = MprCore::mb_isGpsModuleExist ? 1 : 0;
    } else if (type == 3) {
        mp_mediaAcsr->SetMp4RemcapMode(m_recMMgrId, m_rec.definition, m_rec.quality, m_rec.audioType);
        char name[32] = {};
        UInt32 code = mp_mediaAcsr->MakeRelativePath(m_recMMgrId, m_rec.accessPath, sizeof name, name);
        if (code == 0) code = mp_movieRecIf->SetAccessPath(name);
        if (code == 0) code = mp_movieRecIf->SetRecDateInfo(m_rec.dateFlag, reinterpret_cast<const UInt8*>(&m_rec.date));
        if (code != 0) return MprIf::CheckError(code, kRecMovieTag, "void FeaCore::RecStart()", __LINE__);
    } else {
        return MPR::ER_SEQUENCE;
    }
    mb_startInProgress = true;
    if (mp_mediaAcsr->MovieWriteStart(m_recMMgrId) != 0) return MPR::ER_SEQUENCE;
    UInt32 code = mp_movieRecIf->SetMovieRecParam(&request);
    if (code == 0) code = mp_movieRecIf->RecStart();
    if (code != 0) return MprIf::CheckError(code, kRecMovieTag, "void FeaCore::RecStart()", __LINE__);
    return MPR::ER_OK;
}

void FeaCore::RecStart() {
    MprIfMcmd::m_dbg.PutStrLn(" API Call RecStart()");
    MPR::ErrCd result = RecStartSteps();
    if (result == MPR::ER_OK) {
        SetWaitCoreCtrl(kRecWaitBits, true);
        return;
    }
    if (mb_startInProgress) {
        mp_mediaAcsr->MovieWriteEndIfOpen(m_recMMgrId);
        mb_startInProgress = false;
    }
    rec_error("RecStart()", result);
    Answer(MprId::kRecStart, result);
}

void FeaCore::RecStop() {
    MprIfMcmd::m_dbg.PutStrLn(" API Call RecStop()");
    MPR::ErrCd result = MPR::ER_OK;
    if (m_state == MprFeaStat::kRecovery) {
        Answer(MprId::kRecStop, MPR::ER_OK);
        return;
    }
    if (m_state != MprFeaStat::kMRecStby && m_state != MprFeaStat::kMRecRun) {
        result = MPR::ER_SEQUENCE;
    } else if (!mb_mrecErr && mp_movieRecIf != nullptr) {
        mb_stopRequested = true;
        UInt32 code = mp_movieRecIf->RecStop();
        if (code == 0) {
            SetWaitCoreCtrl(kRecWaitBits, true);
            return;
        }
        result = MprIf::CheckError(code, kRecMovieTag, "void FeaCore::RecStop()", __LINE__);
    }
    mb_stopRequested = false;
    if (result != MPR::ER_OK) rec_error("RecStop()", result);
    Answer(MprId::kRecStop, result);
}

// ---- the movie recorder's reports ----------------------------------------------------------------

void FeaCore::ProcCbFromMovieRecorder(UInt32 id, const void* data, UInt32 size) {
    UInt32 word = rec_word(data, size, 0);
    MPR::ErrCd code = MprIf::ConvertErrCd(word);
    switch (id) {
    case 0:  // enter done
        rec_log(0, word);
        if (m_state == MprFeaStat::kRecovery) {
            if (m_enterExitResult == MPR::ER_OK) m_enterExitResult = code;
            SetWaitCoreCtrl(kRecWaitBits, false);
            CompleteEnterRecAtRecovery();
            break;
        }
        if (m_enterExitResult == MPR::ER_OK) m_enterExitResult = code;
        SetWaitCoreCtrl(kRecWaitBits, false);
        CompleteEnterMovieRec();
        break;
    case 1:  // exit done
        rec_log(1, word);
        if (m_state == MprFeaStat::kRecovery) {
            if (m_enterExitResult == MPR::ER_OK) m_enterExitResult = code;
            SetWaitCoreCtrl(kRecWaitBits, false);
            CompleteExitRecAtRecovery();
            break;
        }
        if (m_enterExitResult == MPR::ER_OK) m_enterExitResult = code;
        SetWaitCoreCtrl(kRecWaitBits, false);
        CompleteExitMovieRec();
        break;
    case 2:
        rec_log(2, word);
        rec_receive("CBID_REC_START", code);
        mb_startInProgress = false;
        SetWaitCoreCtrl(kRecWaitBits, false);
        if (code == MPR::ER_OK) {
            ++m_mrecCnt;
            mb_recording = true;
            ChangeState(MprFeaStat::kMRecRun);
        } else {
            mp_mediaAcsr->MovieWriteEndIfOpen(m_recMMgrId);
        }
        mb_startReported = true;
        Answer(MprId::kRecStart, code);
        break;
    case 3:
        rec_log(3, word);
        rec_receive("CBID_REC_STOP", code);
        PrintRecInfo();
        SetWaitCoreCtrl(kRecWaitBits, false);
        if (code == MPR::ER_OK) ChangeState(MprFeaStat::kMRecStby);
        mb_stopRequested = false;
        mb_recording = false;
        mb_startReported = false;
        Answer(MprId::kRecStop, code);
        break;
    case 5: {
        rec_log(4, word);
        rec_receive("EVTID_INTERNAL_REC_STOP", code);
        PrintRecInfo();
        ChangeState(MprFeaStat::kMRecStby);
        mb_startReported = false;
        mb_recording = false;
        Callback(MprId::kEvtInternalRecStop, &code, sizeof code);
        break;
    }
    case 6: {
        rec_log(6, word);
        rec_receive("EV_STREAM_WRITE_COMPLETE", code);
        PrintRecInfo();
        if (m_mrecCnt == 0) {
            MprIfMcmd::m_err.PutStrLn("??? StreamWriteComplete ???");
            break;
        }
        --m_mrecCnt;
        if (!mb_startInProgress) {
            mp_mediaAcsr->MovieWriteEndIfOpen(m_recMMgrId);
            m_emergency = {};
        }
        MPR::ErrCd result =
            MprIf::CheckError(word, kRecApiTag, "void FeaCore::ProcEvtStreamWriteComplete(void*, UInt32)", __LINE__);
        Callback(MprId::kEvtStreamWriteComplete, &result, sizeof result);
        break;
    }
    case 7: {
        UInt32 times[2] = {word, rec_word(data, size, 2)};
        if (MprIfMcmd::m_frq.GetEnable()) {
            MprIfMcmd::m_frq.PutStr("Rec Time ... fps:");
            MprIfMcmd::m_frq.PutDec(times[0]);
            MprIfMcmd::m_frq.PutStr(", in chapter:");
            MprIfMcmd::m_frq.PutDecLn(times[1]);
        }
        Callback(MprId::kEvtRecTime, times, sizeof times);
        break;
    }
    case 9: {
        UInt32 table = m_rec.audioType == 2 ? 0 : 1;
        UInt32 seconds = m_rec.quality <= 9 ? rec_word(data, size, table * 10 + m_rec.quality) : 0;
        if (MprIfMcmd::m_frq.GetEnable()) {
            MprIfMcmd::m_frq.PutStr("Rec Remain (sec)... :");
            MprIfMcmd::m_frq.PutDecLn(seconds);
        }
        Callback(MprId::kEvtMovieRecRemain, &seconds, sizeof seconds);
        break;
    }
    case 12: ProcEvtEmergency(data, size); break;
    case 13: {
        rec_log(5, 0);
        MprIfMcmd::m_dbg.PutStrLn(" Recieve \"EVTID_REC_CREATE_CONTENT\"");
        UInt8 block[24] = {};
        if (data != nullptr) std::memcpy(block, data, size < sizeof block ? size : sizeof block);
        Callback(MprId::kEvtRecCreateContent, block, sizeof block);
        break;
    }
    default: break;
    }
}

void FeaCore::ProcEvtEmergency(const void* data, UInt32 size) {
    UInt32 word = rec_word(data, size, 0);
    UInt8 fileOpen = (data != nullptr && size > 4) ? static_cast<const UInt8*>(data)[4] : 0;
    rec_log(12, 0);
    rec_warning(0xF00, 924);
    MprIfMcmd::m_err.PutStr(" Recieve \"EV_EMERGENCY\", err = ");
    MprIfMcmd::m_err.PutStr(MprMonCtrl::GetErrCdName(MprIf::ConvertErrCd(word)));
    MprIfMcmd::m_err.PutStr(", fileOpenStatus = ");
    MprIfMcmd::m_err.PutStrLn(fileOpen != 0 ? "true " : "false ");
    if (word != 0) {
        mb_mrecErr = true;
        m_emergency = {1, word, fileOpen};
        if (mb_startReported) {
            mb_startReported = false;
            MprIfMcmd::m_err.PutStrLn(" change msg, Emergency to InternalRecStop");
            MPR::ErrCd code = MprIf::CheckError(word, kRecApiTag, "void FeaCore::ProcEvtEmergency(void*, UInt32)",
                                                __LINE__);
            Callback(MprId::kEvtInternalRecStop, &code, sizeof code);
        }
    }
    if (mb_startInProgress || mb_recording) SetWaitCoreCtrl(kRecWaitBits, false);
    // An interrupted AVCHD recording is recovered first; every other one is finished now.
    if (StartRecRecovery() == 2) FinishRecAfterRecovery();
}

UInt32 FeaCore::StartRecRecovery() {
    if (m_state == MprFeaStat::kRecovery) return 3;
    const UInt32 ready = CheckIsReadyRecovery();
    if (ready != 1) return ready;
    mp_mediaAcsr->MovieWriteEndIfOpen(m_recMMgrId);
    UInt32 thumbs = 0;
    GetUnregisteredThmInfo(mp_thumbInfo, &thumbs);
    m_stateBeforeRecovery = m_state;
    ChangeState(MprFeaStat::kRecovery);
    FeaRecovery::SetCallback(&FeaCore::CallbackPointForNewRecovery, 0, this);
    const UInt32 ids[1] = {m_recMMgrId};
    // The core keeps one table record (the recording medium's, up to three thumbnails): the
    // recovery scans records, not thumbnails, so it is told of that one record or of none.
    const UInt32 records = mp_thumbInfo->valid != 0 && thumbs != 0 ? 1 : 0;
    FeaRecovery::SetRecoveryCtrl(FeaRecovery::kFactorRec, 1, ids, false, nullptr, records, mp_thumbInfo,
                                 mp_movieRecIf != nullptr);
    FeaRecovery::RecoveryStateCtrl(0, nullptr, 0);
    return 3;
}

UInt32 FeaCore::CallbackPointForNewRecovery(UInt32, UInt32, void*, UInt32, void* owner) {
    if (owner != nullptr) static_cast<FeaCore*>(owner)->FinishRecAfterRecovery();
    return 0;
}

UInt32 FeaCore::CallExitRecAtRecovery() {
    if (m_state != MprFeaStat::kRecovery || m_recorderMode != 1 || (m_internalApiState != 1 && m_internalApiState != 3))
        return FeaErr::kWrongState;
    m_internalApiCmd = MprId::kExitMovieRec;
    m_internalApiState = 4;
    MprIfMcmd::m_dbg.PutStrLn(" Internal Call ExitRecAtRecovery() ");
    ExitRecAtRecovery();
    return 0;
}

UInt32 FeaCore::CallEnterRecAtRecovery() {
    if (m_state != MprFeaStat::kRecovery || m_internalApiState != 5 || m_internalApiCmd != MprId::kExitMovieRec)
        return FeaErr::kWrongState;
    m_internalApiState = 2;
    MprIfMcmd::m_dbg.PutStrLn(" Internal Call EnterRecAtRecovery() ");
    EnterRecAtRecovery(GetEnterRecArg());
    return 0;
}

void FeaCore::ExitRecAtRecovery() {
    m_enterExitResult = MPR::ER_OK;
    if (m_state != MprFeaStat::kRecovery) {
        m_enterExitResult = MPR::ER_SEQUENCE;
    } else if (mp_movieRecIf != nullptr) {
        const UInt32 result = mp_movieRecIf->Exit();
        if (result == 0) {
            SetWaitCoreCtrl(kRecWaitBits, true);
            return;
        }
        m_enterExitResult = MprIf::CheckError(result, kRecApiTag, "void FeaCore::ExitRecAtRecovery()", __LINE__);
    }
    CompleteExitRecAtRecovery();
}

void FeaCore::CompleteExitRecAtRecovery() {
    if (m_asyncStatus != 0) return;
    m_internalResult = m_enterExitResult;
    if (m_internalApiState != 4) return;
    ClearRecorderInstance(3, true);
    m_internalApiState = 5;
    const UInt32 word = m_internalResult;
    FeaRecovery::RecoveryStateCtrl(MprId::kExitMovieRec, &word, sizeof word);
}

void FeaCore::EnterRecAtRecovery(UInt32 mmgrId) {
    m_enterExitResult = MPR::ER_OK;
    if (m_state != MprFeaStat::kRecovery) {
        m_enterExitResult = MPR::ER_SEQUENCE;
    } else {
        m_recMMgrId = mmgrId;
        mp_memTbl = FeaMemInfo::GetMemoryInformation(mmgrId, 2, true);
        if (mp_memTbl == nullptr || SetUpRecorderInstance(1, mmgrId, 0, mp_memTbl) == 0) {
            m_enterExitResult = MPR::ER_INTERNAL;
        } else {
            const UInt32 result = mp_movieRecIf->Enter(0);
            if (result == 0) {
                SetWaitCoreCtrl(kRecWaitBits, true);
                return;
            }
            m_enterExitResult = MprIf::CheckError(result, kRecApiTag,
                                                  "void FeaCore::EnterRecAtRecovery(FeaCore::ArgEnterMovieRec*)", __LINE__);
        }
    }
    CompleteEnterRecAtRecovery();
}

void FeaCore::CompleteEnterRecAtRecovery() {
    if (m_asyncStatus != 0) return;
    m_internalResult = m_enterExitResult;
    if (m_internalResult != MPR::ER_OK) ClearRecorderInstance(3, false);
    if (m_internalApiState != 2) return;
    m_internalApiState = 3;
    const UInt32 word = m_internalResult;
    FeaRecovery::RecoveryStateCtrl(MprId::kEnterMovieRec, &word, sizeof word);
}

UInt32 FeaCore::CheckIsReadyRecovery() {
    MprIfMcmd::m_dbg.PutStrLn(" Call CheckIsReadyRecovery()");
    PrintRecInfo();
    UInt32 codec = 0;
    if (mp_mediaAcsr->GetRecCodecType(m_recMMgrId, &codec) != 0) {
        MprIfMcmd::m_dbg.PutStrLn(" !GetRecAppType() -> REC_RECOVERY_NO_NEED");
        return 2;
    }
    if (codec != 0) {
        MprIfMcmd::m_dbg.PutStrLn(" MREC NOT APP_TYPE_AVCHD -> REC_RECOVERY_NO_NEED");
        return 2;
    }
    if (!mb_mrecErr) return 2;
    MprIfMcmd::m_dbg.PutStrLn(" MREC ALL REC_STATE_STANDBY -> REC_RECOVERY_READY");
    return 1;
}

void FeaCore::FinishRecAfterRecovery() {
    if (mb_startInProgress) {
        mp_mediaAcsr->MovieWriteEndIfOpen(m_recMMgrId);
        if (m_emergency.flag != 0) {
            rec_warning(0xF04, 0);
            MPR::ErrCd code = MprIf::ConvertErrCd(m_emergency.code);
            if (code == MPR::ER_INTERNAL) code = MPR::ER_ACCESS;
            MprIfMcmd::m_err.PutStrLn(" Emergency was executed while RecStart");
            Answer(MprId::kRecStart, code);
        }
    }
    MPR::ErrCd code = m_emergency.flag != 0 ? MprIf::ConvertErrCd(m_emergency.code) : MPR::ER_OK;
    UInt32 counted = m_mrecCnt;
    bool stopRequested = mb_stopRequested;
    m_mrecCnt = 0;
    mb_startInProgress = false;
    mb_stopRequested = false;
    mb_recording = false;
    mb_startReported = false;
    m_emergency = {};
    ChangeState(MprFeaStat::kMRecStby);
    if (counted != 0) {
        mp_mediaAcsr->MovieWriteEndIfOpen(m_recMMgrId);
        Callback(MprId::kEvtStreamWriteComplete, &code, sizeof code);
    }
    if (stopRequested) Answer(MprId::kRecStop, MPR::ER_OK);
}

// ---- the unregistered thumbnails -----------------------------------------------------------------

UInt32 FeaCore::GetUnregisteredThmInfo(UnregisteredThumbInfo* info, UInt32* count) {
    if (info == nullptr || count == nullptr) {
        rec_error("GetUnregisteredThmInfo()", MPR::ER_INVALID_PARAM);
        return FeaErr::kInvalidArg;
    }
    info->valid = 0;
    *count = 0;
    if (mp_movieRecIf == nullptr) return 0;
    AviThmInfo::Unregistered list[16] = {};  // more than any ring holds
    UInt32 listed = 0;
    UInt32 result = mp_movieRecIf->GetUnregisteredThmInfo(list, &listed);
    if (result != 0 || listed == 0) {
        MprIfMcmd::m_dbg.PutStrLn(" Not Unregistered thumbnail information");
        *count = result != 0 ? 0 : listed;
        return 0;
    }
    // Three slots: a fourth thumbnail, or one larger than a slot, is not taken.
    UInt32 taken = 0;
    MprIfMcmd::m_dbg.PutStr(" thmCount=");
    MprIfMcmd::m_dbg.PutDecLn(listed);
    for (UInt32 i = 0; i < listed && i < kThumbSlots; ++i) {
        if (list[i].data == nullptr || list[i].size > kThumbBytes) continue;
        UnregisteredThumb& entry = info->entries[taken++];
        entry.size = list[i].size;
        entry.valid = 1;
        std::memcpy(entry.data, list[i].data, list[i].size);
    }
    info->count = taken;
    info->mmgrId = m_recMMgrId;
    info->valid = 1;
    *count = taken;
    return 0;
}
