#include "mpr/core/feature/fea_recovery.h"

#include <cstring>

#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_print.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/mprif/mpr_def.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mprif_mcmd.h"

namespace fea_recovery {

constexpr UInt32 kStatusSucceed = 0;
constexpr UInt32 kStatusFailed = 1;
constexpr UInt32 kStatusNeedThumbnail = 3;

void Err(const char* text) { MprIfMcmd::m_err.PutStrLn(text); }

const char* ContentName(UInt32 type) {
    switch (type) {
    case 0: return "Movie(DVD)";
    case 1: return "Movie(M2PS)";
    case 2: return "Movie(AVC)";
    case 3: return "Movie(MP4)";
    case 4: return "Still(JPG)";
    default: return "UNKNOWN";
    }
}

const char* StatusName(UInt32 status) {
    static const char* const kNames[] = {"SUCCEED", "FAILED", "NO_NEED", "NEED_THUMBNAIL"};
    return status < 4 ? kNames[status] : "UNKNOWN";
}

}  // namespace fea_recovery

namespace frc = fea_recovery;

FeaCore* FeaRecovery::mp_core = nullptr;
FeaMediaAcsr* FeaRecovery::mp_mediaAcsr = nullptr;
FeaMakeThumbCtrl::Callback FeaRecovery::m_callback = {nullptr, 0, nullptr};
FeaRecovery::Ctrl FeaRecovery::m_recoveryCtrl = {};
UInt32 FeaRecovery::m_carried = 0;
UInt32 FeaRecovery::m_visited[32] = {};
UInt32 FeaRecovery::m_visitedCount = 0;

const char* FeaRecovery::StateName(UInt32 state) {
    static const char* const kNames[] = {"STATE_STANDBY",     "STATE_MMGR_STANDBY",    "STATE_NEED_THUMBNAIL",
                                         "STATE_WAIT_COMP_EXIT", "STATE_REC_STANDBY",  "STATE_MMGR_REMOUNT",
                                         "STATE_WAIT_COMP_ENTER", "STATE_POST_PROCESS", "STATE_ERROR"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "STATE_UNKNOWN";
}

const UInt32* FeaRecovery::GetVisited(UInt32* count) {
    *count = m_visitedCount;
    return m_visited;
}

void FeaRecovery::Init() {
    mp_core = FeaCore::GetInstance();
    mp_mediaAcsr = FeaMediaAcsr::GetInstance();
    MprIfMcmd::m_dbg.PutStrLn(" FeaRecovery Init...");
    m_recoveryCtrl = Ctrl{};
    m_carried = 0;
    m_visitedCount = 0;
}

void FeaRecovery::SetCallback(MprCallbackFunc fn, UInt32 value, void* user) { m_callback = {fn, value, user}; }

UInt32 FeaRecovery::TakeIds(UInt32 count, const UInt32* mmgrIds) {
    if (count == 0 || mmgrIds == nullptr) return FeaThumbErr::kParam;
    Init();
    for (UInt32 i = 0; i < count; ++i) {
        bool seen = false;
        for (UInt32 k = 0; k < m_recoveryCtrl.mediaCount; ++k) seen = seen || m_recoveryCtrl.mmgrId[k] == mmgrIds[i];
        if (seen) continue;
        if (m_recoveryCtrl.mediaCount == kMaxMedia) {
            frc::Err(" ### SetRecoveryCtrl() Over Media Num ###");
            m_recoveryCtrl = Ctrl{};
            return FeaThumbErr::kParam;
        }
        m_recoveryCtrl.mmgrId[m_recoveryCtrl.mediaCount++] = mmgrIds[i];
    }
    return 0;
}

UInt32 FeaRecovery::SetRecoveryCtrl(UInt32 factor, UInt32 count, const UInt32* mmgrIds, bool validOfMakeThumbCtrl,
                                    const FeaMakeThumbCtrl::StartParam* makeThumb, UInt32 thumMediaNum,
                                    void* pThumbData, bool bNeedExitEnter) {
    const UInt32 r = TakeIds(count, mmgrIds);
    if (r != 0) return r;
    Ctrl& c = m_recoveryCtrl;
    c.factor = factor;
    c.valid = true;
    c.validOfMakeThumbCtrl = validOfMakeThumbCtrl && makeThumb != nullptr;
    if (c.validOfMakeThumbCtrl) {
        c.makeThumb = *makeThumb;
        c.makeThumb.bMemMapChange = true;
        if (!makeThumb->validEntryId) c.makeThumb.entryId = MPR::EntryId{};
    }
    c.bNeedExitEnter = bNeedExitEnter;
    c.pThumbData = static_cast<UInt8*>(pThumbData);
    c.thumMediaNum = thumMediaNum;
    c.state = STATE_STANDBY;
    MprIfMcmd::m_dbg.PutStrLn(" Call SetRecoveryCtrl()");
    return 0;
}

UInt32 FeaRecovery::ExecInstantRecovery(UInt32 count, const UInt32* mmgrIds) {
    const UInt32 r = TakeIds(count, mmgrIds);
    if (r != 0) return r;
    m_recoveryCtrl.factor = kFactorOther;
    m_recoveryCtrl.valid = true;
    m_recoveryCtrl.state = STATE_STANDBY;
    MprIfMcmd::m_dbg.PutStrLn(" Call ExecInstantRecovery()");
    const UInt32 word = 0;
    RecoveryStateCtrl(0, &word, 4);
    return 0;
}

void FeaRecovery::ChangeRecoveryState(UInt32 state) {
    m_recoveryCtrl.state = state;
    MprIfMcmd::m_dbg.PutStr(" ChangeRecoveryState() to ");
    MprIfMcmd::m_dbg.PutStrLn(StateName(state));
}

void FeaRecovery::SetMediaResult(UInt32 mmgrId, UInt32 code) {
    const UInt32 converted = MprIf::ConvertErrCd(code);
    for (UInt32 i = 0; i < m_recoveryCtrl.mediaCount; ++i) {
        if (m_recoveryCtrl.mmgrId[i] == mmgrId && m_recoveryCtrl.mediaResult[i] == 0)
            m_recoveryCtrl.mediaResult[i] = converted != 0 ? kMediaFailed : 0;
    }
}

void FeaRecovery::RecoveryStateCtrl(UInt32 eventId, const UInt32* data, UInt32 size) {
    if (!m_recoveryCtrl.valid) {
        frc::Err("### m_recoveryCtrl.valid is false ! ###");
        return;
    }
    const UInt32 word = data != nullptr && size >= 4 ? data[0] : 0;
    // Each step either goes on at once (the loop) or waits for the next event.
    for (bool again = true; again;) {
        MprIfMcmd::m_dbg.PutStr(" RecoveryState : ");
        MprIfMcmd::m_dbg.PutStrLn(StateName(m_recoveryCtrl.state));
        if (m_visitedCount < sizeof m_visited / sizeof m_visited[0]) m_visited[m_visitedCount++] = m_recoveryCtrl.state;
        switch (m_recoveryCtrl.state) {
        case STATE_STANDBY: again = Standby(); break;
        case STATE_MMGR_STANDBY: again = MMgrStandby(); break;
        case STATE_NEED_THUMBNAIL: again = NeedThumbnail(); break;
        case STATE_WAIT_COMP_EXIT: again = WaitCompExit(eventId, &word); break;
        case STATE_REC_STANDBY: again = RecStandby(); break;
        case STATE_MMGR_REMOUNT: again = MMgrRemount(); break;
        case STATE_WAIT_COMP_ENTER: again = WaitCompEnter(eventId, &word); break;
        case STATE_ERROR:
            Error();
            again = false;
            break;
        case STATE_POST_PROCESS:
            PostProcess();
            again = false;
            break;
        default:
            frc::Err(" RecoveryStateCtrl() unknown state");
            again = false;
            break;
        }
        eventId = 0;  // later steps of this run see no event
    }
}

bool FeaRecovery::Standby() {
    Ctrl& c = m_recoveryCtrl;
    MprIfMcmd::m_dbg.PutStrLn(" Start Recovery Sequence ... ");
    if (StreamCache::IsSetArea()) {
        if (StreamCache::GetArea(&c.savedCacheAddr, &c.savedCacheSize) != 0) {
            c.savedCacheAddr = nullptr;
            c.savedCacheSize = 0;
        }
        StreamCache::UnsetArea();
    }
    for (UInt32 i = 0; i < c.mediaCount; ++i) mp_mediaAcsr->NotifyMMgrIf(c.mmgrId[i], kEvtRecoveryStart, nullptr, 0);
    mp_mediaAcsr->EnterRecovery(c.mediaCount, c.mmgrId);
    if (c.bNeedExitEnter) {
        // Waiting before the request: its completion may come before the request returns.
        ChangeRecoveryState(STATE_WAIT_COMP_EXIT);
        FeaCore* core = FeaCore::GetInstance();
        const UInt32 r = core != nullptr ? core->CallExitRecAtRecovery() : MPR::ER_SEQUENCE;
        if (r == 0) return false;
        FeaPrintErr("RequestInternalExit()", r);
        m_carried = r;
        ChangeRecoveryState(STATE_ERROR);
        return true;
    }
    ChangeRecoveryState(STATE_MMGR_STANDBY);
    return true;
}

bool FeaRecovery::WaitCompExit(UInt32 eventId, const UInt32* data) {
    if (eventId == kEvtExitDone && *data == 0) {
        ChangeRecoveryState(STATE_MMGR_STANDBY);
    } else {
        m_carried = eventId == kEvtExitDone ? *data : FeaThumbErr::kFailed;
        ChangeRecoveryState(STATE_ERROR);
    }
    return true;
}

bool FeaRecovery::MMgrStandby() {
    Ctrl& c = m_recoveryCtrl;
    bool needThumbnail = false;
    MprIfMcmd::m_dbg.PutStrLn(" --- MMgrRecovery Result ---");
    for (UInt32 i = 0; i < c.mediaCount; ++i) {
        MMgrResult& m = c.mmgrResult[i];
        m = MMgrResult{};
        m.result = mp_mediaAcsr->Recovery(c.mmgrId[i], true, m.list, kListMax, &m.count);
        if (m.count > kListMax) m.count = kListMax;
        MprIfMcmd::m_dbg.PutStr(" mmgrId:0x");
        MprIfMcmd::m_dbg.PutHexLn(8, c.mmgrId[i]);
        if (m.result != 0) {
            SetMediaResult(c.mmgrId[i], m.result);
            FeaPrintErr("MMgrRecovery Return Err!", m.result);
            continue;
        }
        for (UInt32 k = 0; k < m.count; ++k) {
            MprIfMcmd::m_dbg.PutStr(" list[");
            MprIfMcmd::m_dbg.PutDec(k);
            MprIfMcmd::m_dbg.PutStr("]: content:");
            MprIfMcmd::m_dbg.PutStr(frc::ContentName(m.list[k].contentType));
            MprIfMcmd::m_dbg.PutStr(", status:");
            MprIfMcmd::m_dbg.PutStrLn(frc::StatusName(m.list[k].status));
            if (m.list[k].status == frc::kStatusFailed) {
                SetMediaResult(c.mmgrId[i], kErrMedium);
                frc::Err("MMgrRecovery Failed!");
            } else {
                SetMediaResult(c.mmgrId[i], 0);
            }
            needThumbnail = needThumbnail || m.list[k].status == frc::kStatusNeedThumbnail;
        }
    }
    MprIfMcmd::m_dbg.PutStrLn(needThumbnail ? " bNeedThumbnail true" : " bNeedThumbnail false");
    ChangeRecoveryState(needThumbnail ? STATE_NEED_THUMBNAIL : STATE_MMGR_REMOUNT);
    return true;
}

bool FeaRecovery::NeedThumbnail() {
    Ctrl& c = m_recoveryCtrl;
    if (c.factor != kFactorRec) return CallMakeThumb(false);
    if (c.pThumbData != nullptr) return CallMakeThumb(true);
    for (UInt32 i = 0; i < c.mediaCount; ++i) {
        const MMgrResult& m = c.mmgrResult[i];
        if (m.result != 0) continue;
        for (UInt32 k = 0; k < m.count; ++k) {
            if (m.list[k].status != frc::kStatusNeedThumbnail) continue;
            SetMediaResult(c.mmgrId[i], kErrMedium);
            mp_mediaAcsr->SetForcedSalvageReset(c.mmgrId[i], true);
        }
    }
    ChangeRecoveryState(STATE_REC_STANDBY);
    return true;
}

bool FeaRecovery::CallMakeThumb(bool atRec) {
    Ctrl& c = m_recoveryCtrl;
    for (UInt32 i = 0; i < c.mediaCount; ++i) {
        MMgrResult& m = c.mmgrResult[i];
        if (m.result != 0) continue;
        for (UInt32 k = 0; k < m.count; ++k) {
            if (m.list[k].status != frc::kStatusNeedThumbnail) continue;
            FeaMakeThumbCtrl::StartParam start{};
            UInt8* record = nullptr;
            if (atRec) {
                for (UInt32 r = 0; r < c.thumMediaNum && record == nullptr; ++r) {
                    UInt8* at = c.pThumbData + static_cast<size_t>(r) * kThumbRecordStride;
                    UInt32 id = 0;
                    std::memcpy(&id, at + kThumbRecordStride - 4, 4);
                    if (at[0] != 0 && id == c.mmgrId[i]) record = at;
                }
                if (record == nullptr) continue;
                UInt32 count = 0;
                std::memcpy(&count, record + 4, 4);
                if (count > kListMax) count = kListMax;
                for (UInt32 t = 0; t < count; ++t) {
                    UInt8* entry = record + 8 + static_cast<size_t>(t) * kThumbEntryBytes;
                    UInt32 size = 0;
                    std::memcpy(&size, entry + kThumbEntryBytes - 4, 4);
                    c.thumbInfo[t] = {entry + 1, size};
                }
                start.mmgrIdForMpb = c.mmgrId[i];
                start.mmgrIdForThumRec = c.mmgrId[i];
                start.contentType = m.list[k].contentType;
                start.contNum = count;
                start.pThumbInfo = c.thumbInfo;
                start.factorOfMakeThum = 4;
                start.bMemMapChange = true;
            } else {
                start = c.makeThumb;
            }
            const UInt32 r = FeaMakeThumb::Start(start);
            if (r != 0) {
                SetMediaResult(c.mmgrId[i], r);
                mp_mediaAcsr->SetForcedSalvageReset(c.mmgrId[i], true);
                m.list[k].status = frc::kStatusFailed;
                if (!atRec) break;  // on with the next medium
                continue;
            }
            FeaMakeThumb::SetCallback(&FeaRecovery::CallbackPointForMakeThumb, c.mmgrId[i], nullptr);
            if (record != nullptr) record[0] = 0;
            m.list[k].status = frc::kStatusSucceed;
            FeaMakeThumb::StateControl(0, 0, nullptr, 0);
            return false;  // the maker's completion runs this state again
        }
    }
    ChangeRecoveryState(STATE_MMGR_REMOUNT);
    return true;
}

UInt32 FeaRecovery::CallbackPointForMakeThumb(UInt32 mmgrId, UInt32 eventId, void* data, UInt32 size, void*) {
    UInt32 words[2] = {};
    if (data != nullptr) std::memcpy(words, data, size < sizeof words ? size : sizeof words);
    const UInt32 errStat = words[1];
    MprIfMcmd::m_dbg.PutStrLn(" Call CallbackPointForMakeThumb()");
    if (errStat != MMgrGlobal::ER_NEXT_NOT_FOUND) SetMediaResult(mmgrId, errStat);
    if (errStat != 0 && errStat != MMgrGlobal::ER_NEXT_NOT_FOUND) mp_mediaAcsr->SetForcedSalvageReset(mmgrId, true);
    RecoveryStateCtrl(eventId, &errStat, 4);
    return 0;
}

bool FeaRecovery::MMgrRemount() {
    Ctrl& c = m_recoveryCtrl;
    UInt32 ids[kMaxMedia] = {};
    UInt32 n = 0;
    for (UInt32 i = 0; i < c.mediaCount; ++i) {
        if (c.mediaResult[i] != 0) continue;
        bool changed = false;
        for (UInt32 k = 0; k < c.mmgrResult[i].count; ++k) changed = changed || c.mmgrResult[i].list[k].status == 0;
        if (changed) ids[n++] = c.mmgrId[i];
    }
    if (n == 0) {
        MprIfMcmd::m_dbg.PutStrLn(" ### No Remount Media ###");
    } else {
        FeaMMgrCtrl::RemountInfo info[kMaxMedia] = {};
        for (UInt32 i = 0; i < n; ++i) info[i].mmgrId = ids[i];
        const UInt32 r = mp_mediaAcsr->Remount(n, ids, info);
        for (UInt32 i = 0; i < n; ++i) SetMediaResult(ids[i], r != 0 ? r : info[i].result);
        if (r != 0) FeaPrintErr("MMgrRemount Return Err!", r);
    }
    ChangeRecoveryState(c.factor != kFactorRec ? STATE_POST_PROCESS : STATE_REC_STANDBY);
    return true;
}

bool FeaRecovery::RecStandby() {
    if (!m_recoveryCtrl.bNeedExitEnter) {
        ChangeRecoveryState(STATE_POST_PROCESS);
        return true;
    }
    ChangeRecoveryState(STATE_WAIT_COMP_ENTER);
    FeaCore* core = FeaCore::GetInstance();
    const UInt32 r = core != nullptr ? core->CallEnterRecAtRecovery() : MPR::ER_SEQUENCE;
    if (r == 0) return false;
    FeaPrintErr("RequestInternalEnter()", r);
    ChangeRecoveryState(STATE_ERROR);
    return true;
}

bool FeaRecovery::WaitCompEnter(UInt32 eventId, const UInt32* data) {
    if (eventId == kEvtEnterDone && *data == 0) {
        ChangeRecoveryState(STATE_POST_PROCESS);
    } else {
        m_carried = eventId == kEvtEnterDone ? *data : FeaThumbErr::kFailed;
        ChangeRecoveryState(STATE_ERROR);
    }
    return true;
}

void FeaRecovery::Error() {
    Ctrl& c = m_recoveryCtrl;
    for (UInt32 i = 0; i < c.mediaCount; ++i) {
        SetMediaResult(c.mmgrId[i], kErrMedium);
        mp_mediaAcsr->SetForcedSalvageReset(c.mmgrId[i], true);
    }
    PostProcess();
}

void FeaRecovery::PostProcess() {
    Ctrl& c = m_recoveryCtrl;
    mp_mediaAcsr->ExitRecovery(c.mediaCount, c.mmgrId);
    for (UInt32 i = 0; i < c.mediaCount; ++i) {
        const UInt32 result = c.mediaResult[i];
        mp_mediaAcsr->NotifyMMgrIf(c.mmgrId[i], kEvtRecoveryComplete, &result, sizeof result);
        MprIfMcmd::m_dbg.PutStrLn(result != 0 ? " Recovery failed." : " Recovery success.");
    }
    if (c.savedCacheAddr != nullptr && c.savedCacheSize != 0) StreamCache::SetArea(c.savedCacheAddr, c.savedCacheSize);
    c.savedCacheAddr = nullptr;
    c.savedCacheSize = 0;
    FeaMakeThumb::Clear();
    c.state = STATE_STANDBY;
    MprIfMcmd::m_dbg.PutStrLn(" Recovery Sequence done...");
    if (c.factor == kFactorRec || c.factor == 1) {
        if (m_callback.fn != nullptr) m_callback.fn(m_callback.value, kEvtDone, nullptr, 0, m_callback.user);
    }
}
