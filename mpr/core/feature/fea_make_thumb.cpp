/*
 * Runs a state machine that gives contents in a medium's AV index their thumbnails, one content
 * after another. FeaMakeThumb::Start stores the parameters. The first StateControl call after it
 * leaves STATE_STANDBY, and later calls bring in the completions the machine waits for. A content
 * passes from STATE_GET_NEXT through index playback, or straight from a supplied picture, to the
 * thumbnail recorder and then back to STATE_GET_NEXT. Command failures reach the machine through
 * SetEndResult, which has to be called before the StateControl call for the same completion,
 * because the waiting handlers read m_endResult there. STATE_POST_PROCESS reports the end and goes
 * back to standby.
 */
#include "mpr/core/feature/fea_make_thumb.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_print.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_lib.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/player/index_player.h"
#include "mpr/recorder/recorder.h"

namespace fea_make_thumb {

constexpr UInt32 kMemIndexPb = 4;    // the memory layout of an index playback
constexpr UInt32 kMemThumbRec = 12;  // and of a thumbnail recording
// Besides a failed allocation, this is the result when the next content cannot be fetched for a
// reason other than the end of the list, and when a content that is not AVCHD comes without a
// supplied thumbnail.
constexpr UInt32 kNoMemory = 8;
// With this factor or the next one, the check of GetPlayMovieStatus before index playback is
// skipped.
constexpr UInt32 kFactorSalvage = 2;
constexpr UInt32 kFactorRepair = 3;
// The index player draws into the work area at this size and the encoder reads the same area back
// at this size, so both must use the same pair. kWorkAreaMin in the header is worked out from its
// own 160 and 120 and has to follow a change here.
constexpr UInt32 kThumbWidth = 160;
constexpr UInt32 kThumbHeight = 120;

void DbgLine(const char* text) { MprIfMcmd::m_dbg.PutStrLn(text); }

void DbgValue(const char* name, UInt32 value) {
    MprIfMcmd::m_dbg.PutStr("  l ");
    MprIfMcmd::m_dbg.PutStr(name);
    MprIfMcmd::m_dbg.PutStr(" :0x");
    MprIfMcmd::m_dbg.PutHexLn(8, value);
}

}  // namespace fea_make_thumb

namespace fmt = fea_make_thumb;

// Static, so it can be set before the maker exists, and it outlives Clear() and each new Start().
FeaMakeThumbCtrl::Callback FeaMakeThumbCtrl::m_callback = {nullptr, 0, nullptr};
FeaMakeThumbCtrl* FeaMakeThumb::mp_makeThumb = nullptr;

FeaMakeThumbCtrl::FeaMakeThumbCtrl() { Clear(); }

const char* FeaMakeThumbCtrl::StateName(UInt32 state) {
    // The order must match enum State, since the state's number is the index. A number past the
    // table, 10 or more, gives STATE_UNKNOWN.
    static const char* const kNames[] = {"STATE_STANDBY",
                                         "STATE_GET_NEXT",
                                         "STATE_ENTER_INDEX_PB",
                                         "STATE_WAIT_CB_ENTER_INDEX_PB",
                                         "STATE_WAIT_CB_INDEX_PB",
                                         "STATE_WAIT_CB_EXIT_INDEX_PB",
                                         "STATE_THUMB_REC",
                                         "STATE_ONLY_AVI_REGIST",
                                         "STATE_WAIT_CB_THUMB_REC",
                                         "STATE_POST_PROCESS"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "STATE_UNKNOWN";
}

// Forgets the player, recorder and memory table pointers without releasing what they point to;
// PostExitForIndexPb() and ReleaseRecorder() do that. The callback is left as it is.
void FeaMakeThumbCtrl::Clear() {
    mp_core = FeaCore::GetInstance();
    mp_mediaAcsr = FeaMediaAcsr::GetInstance();
    mp_indexPlayer = nullptr;
    mp_thumbRecorder = nullptr;
    mp_memTbl = nullptr;
    m_state = STATE_STANDBY;
    m_param = StartParam{};
    m_count = 0;
    m_lastCmdId = 0;
    m_endCmdId = 0;
    m_endResult = 0;
    m_result = 0;
}

UInt32 FeaMakeThumbCtrl::SetMakeThumbCtrl(const StartParam& param) {
    mp_core = FeaCore::GetInstance();
    mp_mediaAcsr = FeaMediaAcsr::GetInstance();
    // When the caller marks no valid entry, the id already stored is put back over the one in
    // param, so the last content worked on stays known. After Clear() that id is zero.
    const MPR::EntryId kept = m_param.entryId;
    m_param = param;
    if (!param.validEntryId) m_param.entryId = kept;
    PrintDebugInfo();
    // Supplied thumbnails are copied from the caller's memory and nothing is played, so the work
    // area is not looked at.
    if (param.pThumbInfo != nullptr) return 0;
    if (param.workAreaPhysAddr == 0) return FeaThumbErr::kParam;
    // One picture takes 160 * 120 * 2 = 38400 bytes: a work area of 38400 passes and one of 38399
    // is refused.
    if (param.contentType == kAvcHd && param.workAreaSize < kWorkAreaMin) return FeaThumbErr::kParam;
    return 0;
}

// The first failure wins and a zero code never erases it. After the calls (5, 0), (6, 0x30000003)
// and (7, 8), the end command is 6, the end result 0x30000003 and the last command 7.
void FeaMakeThumbCtrl::SetEndResult(UInt32 cmdId, UInt32 code) {
    if (m_endResult == 0 && code != 0) {
        m_endCmdId = cmdId;
        m_endResult = code;
    }
    m_lastCmdId = cmdId;
}

void FeaMakeThumbCtrl::PrintDebugInfo() const {
    const MprMonCtrl& d = MprIfMcmd::m_dbg;
    d.PutStrLn(" ### PrintDebugInfo ###");
    auto value = [&](const char* name, UInt32 v) {
        d.PutStr("  ");
        d.PutStr(name);
        d.PutStr(" : 0x");
        d.PutHexLn(8, v);
    };
    value("validEntryId", m_param.validEntryId ? 1 : 0);
    value("mmgrIdForMpb", m_param.mmgrIdForMpb);
    value("mmgrIdForThumRec", m_param.mmgrIdForThumRec);
    value("contentType", m_param.contentType);
    value("contNum", m_param.contNum);
    value("factorOfMakeThum", m_param.factorOfMakeThum);
    d.PutStrLn("  EntryId");
    value("  category", m_param.entryId.entryType);
    value("  groupId", m_param.entryId.groupId);
    value("  contentId", m_param.entryId.contentId);
    value("bForceAviRegist", m_param.bForceAviRegist ? 1 : 0);
    value("workAreaPhysAddr", m_param.workAreaPhysAddr);
    value("workAreaSize", m_param.workAreaSize);
    value("bMemMapChange", m_param.bMemMapChange ? 1 : 0);
    d.PutStr("  pThumbInfo : ");
    d.PutStrLn(m_param.pThumbInfo != nullptr ? "true" : "false");
    d.PutStr("  state : ");
    d.PutStrLn(StateName(m_state));
}

// Only records and traces the new state. Its handler runs in the next turn of the loop in
// MakeThumbStateControl(), or at the next completion.
void FeaMakeThumbCtrl::ChangeMakeThumbState(UInt32 state) {
    m_state = state;
    MprIfMcmd::m_dbg.PutStr(" ChangeMakeThumbState() to ");
    MprIfMcmd::m_dbg.PutStrLn(StateName(state));
}

void FeaMakeThumbCtrl::MakeThumbStateControl(UInt32 channel, UInt32 id, const void* data, UInt32 size) {
    (void)data, (void)size;
    // Each step either goes on at once (the loop) or waits for the next completion.
    for (bool again = true; again;) {
        MprIfMcmd::m_dbg.PutStr(" MakeThumbState : ");
        MprIfMcmd::m_dbg.PutStrLn(StateName(m_state));
        // The channel and id of one completion are handed to each turn of the loop. That works
        // because a handler returns true only after choosing a state that does not wait; a waiting
        // state would otherwise judge a completion that has already been used.
        switch (m_state) {
        case STATE_STANDBY: again = ProcStandby(); break;
        case STATE_GET_NEXT: again = ProcGetNext(); break;
        case STATE_ENTER_INDEX_PB: again = ProcEnterIndexPb(); break;
        case STATE_WAIT_CB_ENTER_INDEX_PB: again = ProcWaitCbEnterIndexPb(channel, id); break;
        case STATE_WAIT_CB_INDEX_PB: again = ProcWaitCbIndexPb(channel, id); break;
        case STATE_WAIT_CB_EXIT_INDEX_PB: again = ProcWaitCbExitIndexPb(channel, id); break;
        case STATE_THUMB_REC: again = ProcThumbRec(); break;
        case STATE_ONLY_AVI_REGIST: again = ProcOnlyAviRegist(); break;
        case STATE_WAIT_CB_THUMB_REC: again = ProcWaitCbThumbRec(channel, id); break;
        case STATE_POST_PROCESS:
            ProcPostProcess();
            again = false;
            break;
        default:
            MprIfMcmd::m_err.PutStrLn(" MakeThumbStateControl() unknown state");
            again = false;
            break;
        }
    }
}

void FeaMakeThumbCtrl::Fail(const char* where, UInt32 e, bool afterIndexPb) {
    FeaPrintErr(where, e);
    // The result of this clean-up is not used, so the sequence goes on with e, the failure that
    // came first.
    if (afterIndexPb) PostExitForIndexPb();
    if (m_param.bForceAviRegist) {
        // ProcWaitCbThumbRec() judges the registration by m_endResult, and SetEndResult() does not
        // overwrite a failure. A code left over from the playback would make a good registration
        // look failed.
        m_endResult = 0;
        ChangeMakeThumbState(STATE_ONLY_AVI_REGIST);
    } else {
        m_result = e;
        ChangeMakeThumbState(STATE_POST_PROCESS);
    }
}

// Undoes ProcEnterIndexPb(): drops the player instance, ends a reading that is still open and
// leaves movie reading. ExitMovieRead() is called even if ending the reading failed, and the
// earlier of the two failures is returned. If the reading was already ended, MovieReadEndIfOpen()
// has nothing to do, so the normal path can come here too.
UInt32 FeaMakeThumbCtrl::PostExitForIndexPb() {
    fmt::DbgLine(" Call PostExitForIndexPb()");
    if (mp_core != nullptr) mp_core->ClearPlayerInstance(2);
    mp_indexPlayer = nullptr;
    const UInt32 end = mp_mediaAcsr->MovieReadEndIfOpen(m_param.mmgrIdForMpb);
    const UInt32 exit = mp_mediaAcsr->ExitMovieRead(m_param.mmgrIdForMpb);
    const UInt32 first = end != 0 ? end : exit;
    if (first == 0) return 0;
    const UInt32 code = MprIf::ConvertErrCd(first);
    FeaPrintErr("PostExitForIndexPb()", code);
    return code;
}

void FeaMakeThumbCtrl::ReleaseRecorder() {
    if (mp_core != nullptr) mp_core->ClearRecorderInstance(2, true);
    // A null pointer makes StartThumbRec() set up a new recorder for the next content.
    mp_thumbRecorder = nullptr;
}

bool FeaMakeThumbCtrl::ProcStandby() {
    m_result = 0;
    m_count = 0;
    // SetEndResult() keeps the first failure it meets, so one left from an earlier sequence would
    // hide those of this one.
    m_endResult = 0;
    m_endCmdId = 0;
    fmt::DbgLine(" Start MakeThumb Sequence ");
    ChangeMakeThumbState(STATE_GET_NEXT);
    return true;
}

bool FeaMakeThumbCtrl::ProcGetNext() {
    // A given entry with no count is one content (it would be made again and again).
    const UInt32 limit = m_param.validEntryId && m_param.contNum == 0 ? 1 : m_param.contNum;
    // A limit of 0 means no limit. With contNum 3 the fourth visit finds m_count at 3 and ends the
    // sequence; a given entry with contNum 0 has limit 1 and ends at the second visit.
    if (limit != 0 && m_count >= limit) {
        // A content registered without a thumbnail may have left its playback failure in m_result;
        // reaching the limit still counts as success.
        m_result = 0;
        ChangeMakeThumbState(STATE_POST_PROCESS);
        return true;
    }
    if (!m_param.validEntryId) {
        const UInt32 r = mp_mediaAcsr->GetNextRepairContent(m_param.mmgrIdForThumRec, m_param.contentType,
                                                            &m_param.entryId);
        if (r == MMgrGlobal::ER_NEXT_NOT_FOUND || r == MMgrGlobal::ER_AVI_FORMAT_LIMIT) {
            // The end of the list goes to the user as the end code, with 0xFFFF in place of a
            // command id. A sequence with contNum 0 that asks the medium for its contents
            // therefore ends with this code and not with 0.
            SetEndResult(0xFFFF, r);
            ChangeMakeThumbState(STATE_POST_PROCESS);
            return true;
        }
        if (r != 0) {
            m_result = fmt::kNoMemory;
            ChangeMakeThumbState(STATE_POST_PROCESS);
            return true;
        }
    }
    // Counted before the thumbnail is made, because ProcThumbRec() takes m_count - 1 as the index
    // into the supplied thumbnails: the first content uses index 0.
    ++m_count;
    // A supplied thumbnail is used whatever the content type is. Without one the picture has to be
    // played, which is done for AVCHD alone.
    if (m_param.pThumbInfo != nullptr) {
        ChangeMakeThumbState(STATE_THUMB_REC);
    } else if (m_param.contentType == kAvcHd) {
        ChangeMakeThumbState(STATE_ENTER_INDEX_PB);
    } else {
        m_result = fmt::kNoMemory;
        ChangeMakeThumbState(STATE_POST_PROCESS);
    }
    return true;
}

// Opens the medium for reading, sets up the index player on the playback memory layout and asks it
// for standby. A failure at any step calls Fail() with afterIndexPb set, which takes down what had
// been set up so far.
bool FeaMakeThumbCtrl::ProcEnterIndexPb() {
    const char* kWhere = "ProcInMakeThumbEnterIPB()";
    if (m_param.contentType != kAvcHd) {
        MprIfMcmd::m_err.PutStrLn(" contentType is invalid");
        Fail(kWhere, FeaThumbErr::kFailed, true);
        return true;
    }
    const UInt32 id = m_param.mmgrIdForMpb;
    UInt32 r = mp_mediaAcsr->SetPbMovie(id, static_cast<MPR::CodecType>(1));
    if (r == 0) r = mp_mediaAcsr->EnterMovieRead(id);
    if (r != 0) {
        Fail(kWhere, MprIf::ConvertErrCd(r), true);
        return true;
    }
    mp_memTbl = FeaMemInfo::GetMemoryInformation(id, fmt::kMemIndexPb, m_param.bMemMapChange);
    // The order of the tests matters: the table must exist before the player is set up on it, and
    // the interface is asked for after the set-up. SetUpPlayerInstance() answers 0 for failure,
    // the reverse of the error codes used around it.
    if (mp_memTbl == nullptr || mp_core == nullptr || mp_core->SetUpPlayerInstance(2, 0, id, mp_memTbl, 0) == 0 ||
        (mp_indexPlayer = mp_core->GetIndexPlayerIf()) == nullptr) {
        Fail(kWhere, FeaThumbErr::kFailed, true);
        return true;
    }
    // Set before the request, so that the completion meets the state that expects it.
    ChangeMakeThumbState(STATE_WAIT_CB_ENTER_INDEX_PB);
    if (mp_indexPlayer->EnterPbStandby() != 0) {
        Fail(kWhere, FeaThumbErr::kFailed, true);
        return true;
    }
    return false;
}

// Has three ways out. If all goes well the playback starts and the machine waits. If the command
// itself failed (m_endResult is set), the player is dropped at once through PostExitForIndexPb().
// If the failure arose here, the player first leaves standby by its normal route, and the failure
// waits in m_result.
bool FeaMakeThumbCtrl::ProcWaitCbEnterIndexPb(UInt32 channel, UInt32 id) {
    UInt32 e = FeaThumbErr::kFailed;
    if (channel == kChannelIndexPlayer && id == IndexPlayer::kCbEnterPbStandby && m_endResult == 0) {
        e = 0;
        if (m_param.factorOfMakeThum != fmt::kFactorSalvage && m_param.factorOfMakeThum != fmt::kFactorRepair &&
            !mp_mediaAcsr->GetPlayMovieStatus(m_param.mmgrIdForMpb)) {
            MprIfMcmd::m_err.PutStrLn(" GetPlayMovieStatus Err!");
            e = FeaThumbErr::kFailed;
        }
        if (e == 0) {
            mp_indexPlayer->ClearCancelFlag();
            // One area and a time offset of 0 ask for a single picture from the start of the
            // movie, drawn into the work area where ProcThumbRec() later finds it.
            const UInt64 offset = 0;
            const IndexPlayer::AreaInfo area = {m_param.workAreaPhysAddr, static_cast<UInt16>(fmt::kThumbWidth),
                                                static_cast<UInt16>(fmt::kThumbHeight)};
            e = mp_indexPlayer->SetIndexPbStartParamListForTimeOffsetOnMemory(&m_param.entryId, &offset, &area, 1,
                                                                              nullptr);
        }
        if (e == 0) {
            // Reading is opened after the parameters are accepted and before the playback starts,
            // since the playback needs the stream.
            const UInt32 r = mp_mediaAcsr->MovieReadStart(m_param.mmgrIdForMpb);
            if (r != 0) e = MprIf::ConvertErrCd(r);
        }
        if (e == 0) {
            ChangeMakeThumbState(STATE_WAIT_CB_INDEX_PB);
            if (mp_indexPlayer->IndexPbStart() == 0) return false;
            // Takes back the MovieReadStart() above, as no playback completion will come to do it.
            mp_mediaAcsr->MovieReadEndIfOpen(m_param.mmgrIdForMpb);
            e = FeaThumbErr::kFailed;
        }
    } else if (channel == kChannelIndexPlayer && id == IndexPlayer::kCbEnterPbStandby) {
        e = m_endResult;
    }
    FeaPrintErr("ProcInMakeThumbWaitCbEnterIPB()", e);
    if (m_endResult != 0) {
        PostExitForIndexPb();
        if (m_param.bForceAviRegist) {
            m_endResult = 0;
            ChangeMakeThumbState(STATE_ONLY_AVI_REGIST);
        } else {
            m_result = e;
            ChangeMakeThumbState(STATE_POST_PROCESS);
        }
        return true;
    }
    // The player is left in order: as if its playback had ended.
    m_result = e;
    ChangeMakeThumbState(STATE_WAIT_CB_INDEX_PB);
    // Called with the playback's own channel and id, so the handler accepts it as a normal end,
    // closes the reading if it is open and requests the exit from standby.
    return ProcWaitCbIndexPb(kChannelIndexPlayer, IndexPlayer::kCbIndexPbStart);
}

bool FeaMakeThumbCtrl::ProcWaitCbIndexPb(UInt32 channel, UInt32 id) {
    if (channel != kChannelIndexPlayer || id != IndexPlayer::kCbIndexPbStart) {
        Fail("ProcInMakeThumbWaitCbIPB()", FeaThumbErr::kFailed, true);
        return true;
    }
    // A failed playback command is not looked at here. m_endResult is judged in
    // ProcWaitCbExitIndexPb(), so the player leaves standby in either case. m_result changes only
    // if ending the reading fails, which keeps a code stored earlier.
    const UInt32 r = mp_mediaAcsr->MovieReadEndIfOpen(m_param.mmgrIdForMpb);
    if (r != 0) m_result = MprIf::ConvertErrCd(r);
    ChangeMakeThumbState(STATE_WAIT_CB_EXIT_INDEX_PB);
    if (mp_indexPlayer == nullptr || mp_indexPlayer->ExitPbStandby() != 0) {
        Fail("ProcInMakeThumbWaitCbIPB()", FeaThumbErr::kFailed, true);
        return true;
    }
    return false;
}

bool FeaMakeThumbCtrl::ProcWaitCbExitIndexPb(UInt32 channel, UInt32 id) {
    if (channel != kChannelIndexPlayer || id != IndexPlayer::kCbExitPbStandby) {
        Fail("ProcInMakeThumbWaitCbExitIPB()", FeaThumbErr::kFailed, true);
        return true;
    }
    PostExitForIndexPb();
    // A command's failure outranks one found by the handlers. Fail() is then called without the
    // playback clean-up, since that has just run.
    const UInt32 e = m_endResult != 0 ? m_endResult : m_result;
    if (e != 0) {
        Fail("ProcInMakeThumbWaitCbExitIPB()", e, false);
        return true;
    }
    ChangeMakeThumbState(STATE_THUMB_REC);
    return true;
}

// Shared by recording with a picture and registration without one; the latter passes 0 for both
// the address and the size. It returns before the recording is done, and the completion goes to
// ProcWaitCbThumbRec().
UInt32 FeaMakeThumbCtrl::StartThumbRec(const void* data, UInt32 physical, UInt32 size) {
    (void)data;
    if (mp_core == nullptr) return FeaThumbErr::kFailed;
    // A recorder still set up is used again. As with the player, a set-up answer of 0 means
    // failure.
    if (mp_thumbRecorder == nullptr) {
        if (mp_core->SetUpRecorderInstance(2, 0, m_param.mmgrIdForThumRec, mp_memTbl) == 0) return FeaThumbErr::kFailed;
        mp_thumbRecorder = mp_core->GetThumbnailRecorderIf();
        if (mp_thumbRecorder == nullptr) return FeaThumbErr::kFailed;
    }
    const UInt32 recParam[5] = {m_param.entryId.entryType, m_param.entryId.groupId, m_param.entryId.contentId, physical,
                                size};
    mp_thumbRecorder->SetThumbnailRecParam(recParam);
    const UInt32 t = mp_mediaAcsr->SetThumAppType(m_param.mmgrIdForThumRec, m_param.contentType);
    if (t != 0) return MprIf::ConvertErrCd(t);
    // Changed before the start for the sake of the completion. If the start fails, the caller
    // moves the state on.
    ChangeMakeThumbState(STATE_WAIT_CB_THUMB_REC);
    const UInt32 r = mp_thumbRecorder->ThumbnailRecStart();
    return r;
}

bool FeaMakeThumbCtrl::ProcThumbRec() {
    const char* kWhere = "ProcInMakeThumbThumbRec()";
    auto fail = [&](UInt32 e) {
        ReleaseRecorder();
        Fail(kWhere, e, false);
        return true;
    };
    // The table for recording replaces the playback one in mp_memTbl; StartThumbRec() sets the
    // recorder up on it.
    mp_memTbl = FeaMemInfo::GetMemoryInformation(m_param.mmgrIdForThumRec, fmt::kMemThumbRec, m_param.bMemMapChange);
    if (mp_memTbl == nullptr) return fail(FeaThumbErr::kFailed);
    MemAreaInfo& buffer = mp_memTbl[kThumbBufferEntry];
    UInt32 size = 0;
    if (m_param.pThumbInfo != nullptr) {
        // The supplied thumbnail goes through the table's thumbnail buffer, where the
        // recorder reads it by its physical address.
        const ThumbInfo& given = m_param.pThumbInfo[m_count - 1];
        size = given.size;
        // Checked before the copy, since the caller's size decides how many bytes are written into
        // the table's buffer.
        if (given.data == nullptr || size == 0 || size > buffer.size || buffer.logical == nullptr)
            return fail(FeaThumbErr::kFailed);
        std::memcpy(buffer.logical, given.data, size);
    } else {
        UInt32 top = 0;
        // Source and target are both 160 x 120, so the picture is encoded without scaling. The
        // encoder gives back the size and the offset at which its data begins in the buffer.
        MprLib_EncodeStillParam encode{m_param.workAreaPhysAddr, fmt::kThumbWidth, fmt::kThumbHeight,
                                       fmt::kThumbWidth,         fmt::kThumbHeight, kEncodeTarget,
                                       buffer.physical,          buffer.size,       &top,
                                       &size};
        const UInt32 r = MprLib_EncodeStillOnMemory(&encode);
        if (r != 0) return fail(FeaThumbErr::kFailed);
        if (top != 0) {
            // Written as a subtraction so that top + size cannot wrap round. In a buffer of 0x3000
            // bytes with top 0x100, a size of 0x2F00 still fits and 0x2F01 is refused.
            if (top >= buffer.size || size > buffer.size - top) return fail(FeaThumbErr::kFailed);
            // The recorder is given the buffer's start, so the data has to begin there. With top
            // 0x100 and size 0x2000, bytes 0x100 to 0x20FF move to 0 to 0x1FFF; the ranges
            // overlap, hence memmove.
            std::memmove(buffer.logical, static_cast<UInt8*>(buffer.logical) + top, size);
        }
    }
    fmt::DbgValue("recParam.pThmbnailData", buffer.physical);
    fmt::DbgValue("recParam.thmbnailSize", size);
    // 0x2FFA is 12282 bytes: that size is accepted, while 12283 and 0 fail.
    if (size < 1 || size > kThumbMax) return fail(FeaThumbErr::kFailed);
    if (m_param.mmgrIdForThumRec == 0) {
        FeaPrintErr("mmgrIdForThumRec isn't set.", fmt::kNoMemory);
        return fail(FeaThumbErr::kFailed);
    }
    const UInt32 r = StartThumbRec(buffer.logical, buffer.physical, size);
    if (r != 0) return fail(r);
    return false;
}

bool FeaMakeThumbCtrl::ProcOnlyAviRegist() {
    const char* kWhere = "ProcInMakeThumbOnlyAviRegist()";
    UInt32 e = 0;
    if (m_param.mmgrIdForThumRec == 0) {
        FeaPrintErr("mmgrIdForThumRec isn't set.", fmt::kNoMemory);
        e = FeaThumbErr::kFailed;
    }
    // Without a recorder, mp_memTbl may still be null or hold the playback layout, so the
    // recording layout is fetched before the set-up.
    if (e == 0 && mp_thumbRecorder == nullptr) {
        mp_memTbl = FeaMemInfo::GetMemoryInformation(m_param.mmgrIdForThumRec, fmt::kMemThumbRec, m_param.bMemMapChange);
        if (mp_memTbl == nullptr) e = FeaThumbErr::kFailed;
    }
    if (e == 0) e = StartThumbRec(nullptr, 0, 0);
    if (e == 0) return false;
    // Fail() is not used here: with bForceAviRegist set it would choose this same state again and
    // the loop would never end.
    FeaPrintErr(kWhere, e);
    ReleaseRecorder();
    m_result = e;
    ChangeMakeThumbState(STATE_POST_PROCESS);
    return true;
}

bool FeaMakeThumbCtrl::ProcWaitCbThumbRec(UInt32 channel, UInt32 id) {
    if (channel != kChannelThumbRec || id != 0) {
        FeaPrintErr("ProcInMakeThumbWaitCbThumbRec()", FeaThumbErr::kFailed);
        m_result = FeaThumbErr::kFailed;
        ChangeMakeThumbState(STATE_POST_PROCESS);
        return true;
    }
    // The recorder goes before the result is judged, so it is released after a failed recording as
    // well as a good one.
    ReleaseRecorder();
    if (m_endResult != 0) {
        FeaPrintErr("ProcInMakeThumbWaitCbThumbRec()", m_endResult);
        m_result = m_endResult;
        ChangeMakeThumbState(STATE_POST_PROCESS);
        return true;
    }
    ChangeMakeThumbState(STATE_GET_NEXT);
    return true;
}

// The state and the parameters are reset before the callback runs, and no member is touched after
// it, so the callback finds the maker in standby and may start a new sequence. A command's failure
// takes precedence over m_result in the report.
void FeaMakeThumbCtrl::ProcPostProcess() {
    ChangeMakeThumbState(STATE_STANDBY);
    fmt::DbgLine(" MakeThumb Sequence done...");
    UInt32 report[2] = {0, m_result};
    if (m_endResult != 0) {
        report[0] = m_endCmdId;
        report[1] = m_endResult;
    }
    // The entry outlives the reset, for a later SetMakeThumbCtrl() that brings no valid entry of
    // its own.
    const MPR::EntryId kept = m_param.entryId;
    m_param = StartParam{};
    m_param.entryId = kept;
    // The report lies on this function's stack, so the receiver must copy what it wants to keep.
    if (m_callback.fn != nullptr) m_callback.fn(m_callback.value, kEvtDone, report, sizeof report, m_callback.user);
}

// ---- the facade ------------------------------------------------------------------------------

UInt32 FeaMakeThumb::Start(const FeaMakeThumbCtrl::StartParam& param) {
    if (mp_makeThumb == nullptr) {
        mp_makeThumb = new (std::nothrow) FeaMakeThumbCtrl();
        if (mp_makeThumb == nullptr) return fmt::kNoMemory;
    } else {
        mp_makeThumb->Clear();
    }
    return mp_makeThumb->SetMakeThumbCtrl(param);
}

void FeaMakeThumb::SetCallback(MprCallbackFunc fn, UInt32 value, void* user) {
    FeaMakeThumbCtrl::m_callback = {fn, value, user};
}

// Completions that come before the first Start() are ignored.
void FeaMakeThumb::StateControl(UInt32 channel, UInt32 id, const void* data, UInt32 size) {
    if (mp_makeThumb != nullptr) mp_makeThumb->MakeThumbStateControl(channel, id, data, size);
}

void FeaMakeThumb::SetEndResult(UInt32 cmdId, UInt32 code) {
    if (mp_makeThumb != nullptr) mp_makeThumb->SetEndResult(cmdId, code);
}

// Gives 0 before the first Start() and again once a sequence has ended, because the parameters are
// reset then.
UInt32 FeaMakeThumb::GetFactor() { return mp_makeThumb != nullptr ? mp_makeThumb->GetFactor() : 0; }

void FeaMakeThumb::Clear() {
    if (mp_makeThumb != nullptr) mp_makeThumb->Clear();
}
