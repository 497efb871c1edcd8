#include "mpr/filter/read/hdavc/hdavc_reader_filter.h"

#include <atomic>
#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/hdavc/hdavc_read_codes.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

constexpr UInt32 HdAvcReaderFilter::kReadPerformanceItems[3];

namespace {

using hd_avc_read::kPacket;
constexpr UInt32 kNone = 0, kSet = 1, kChg = 2, kSetTime = 3;
constexpr UInt32 kEndEpNone = 0xFFFFFFFF;

void hdavcr_log(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, HdAvcReaderFilter::kLogModule, sub, a, b, 0); }

UInt32 RoundUp192(UInt32 size) { return hd_avc_read::RoundUpToPackets(size); }

// The database's codes in the reader's.
UInt32 MapDb(UInt32 code, UInt32 fallback) {
    switch (code) {
    case 0: return 0;
    case 0xA0100006: return 0x51000203;
    case 0xA0200001: return 0x51000201;
    case 0xA0400001: return 0x51000202;
    case 0xA0400002: return 0x51000304;
    case 0xA0800001: return 0x51000204;
    case 0xA0810005: return HdAvcReaderFilter::ER_ENTRY_NOT_FOUND;
    case 0xA0810006:
    case 0xA0F20025: return HdAvcReaderFilter::ER_NOT_PLAYABLE;
    default: return fallback;
    }
}

// The stream cache's codes.
UInt32 MapCache(UInt32 code, UInt32 fallback) {
    return hd_avc_read::MapCacheCode(code, HdAvcReaderFilter::ER_CACHE_FULL, fallback);
}

// The file system's codes.
UInt32 MapDfs(UInt32 code, UInt32 fallback) { return hd_avc_read::MapDfsCode(code, fallback); }

pub_EntryId::EntryId ToDb(const HdAvcEntryId& e) { return pub_EntryId::EntryId{e.category, e.groupId, e.contentId}; }
HdAvcEntryId FromDb(const pub_EntryId::EntryId& e) { return HdAvcEntryId{e.entryType, e.groupId, e.contentId}; }

UInt32 BackupByte(UInt32 item, UInt32 fallback) {
    UInt8 value = 0;
    return BackupLib::GetEepData(item, 1, &value) == 0 && value != 0 ? value : fallback;
}

UInt64 EpAddress(const hdAvcIfo_ReadInfo& r) { return (UInt64{r.epAddress[1]} << 32) | r.epAddress[0]; }
bool NextEp(const hdAvcIfo_ReadInfo& r) { return r.ep[51] != 0; }

}  // namespace

HdAvcReaderFilter::HdAvcReaderFilter(const HdAvcReaderInitParam* p, ThreadInfo::Tid tid)
    : BaseMovieReaderFilter(p != nullptr ? &p->base : nullptr, tid),
      m_initParam(p != nullptr ? *p : HdAvcReaderInitParam{}),
      mp_hdAvcIfo(m_initParam.p_hdAvcIfo),
      mp_playEtc(m_initParam.p_playEtc),
      m_tsOutputPlug(&GetTsReadPointer, &SetTsReadSize, this),
      m_dmxInfoOutputPlug(&GetDmxInfoReadPointer, &SetDmxInfoReadSize, this),
      m_piReadDataOutputPlug(),
      mp_streamAddressList(new BaseList(m_initParam.streamAddressListSize != 0 ? m_initParam.streamAddressListSize : 1)),
      m_streamAddressListOverflowThreshold(m_initParam.streamAddressListSize > 1 ? m_initParam.streamAddressListSize - 1
                                                                                 : 1),
      mp_dmxInfoTable(new HdAvcDmxInfo[m_initParam.dmxInfoListSize != 0 ? m_initParam.dmxInfoListSize : 1]()),
      mp_dmxInfoList(new BaseList(m_initParam.dmxInfoListSize != 0 ? m_initParam.dmxInfoListSize : 1)),
      mp_piReadDataList(new BaseList(1)),
      mp_readInfo(new hdAvcIfo_ReadInfo()) {
    if (m_initParam.dmxInfoListSize == 0) m_initParam.dmxInfoListSize = 1;
    m_epAttribute.endEp = kEndEpNone;
    m_epAttribute.b_lastFullFrame = 1;
    m_epAttribute.updateResume = 1;
    m_numOfEpuForReadTime = BackupByte(kReadTimeCountItem, 32);
    const UInt32 initial = BackupByte(kReadTimeInitialItem, 24) * 10;
    static constexpr UInt32 kDefaults[3] = {8, 10, 12};
    for (int i = 0; i < 3; ++i) m_readPerformance[i] = BackupByte(kReadPerformanceItems[i], kDefaults[i]) * 1000;
    mp_readEpuTimeTable = new UInt32[m_numOfEpuForReadTime];
    for (UInt32 i = 0; i < m_numOfEpuForReadTime; ++i) mp_readEpuTimeTable[i] = initial;
    m_totalReadEpuTime = initial * m_numOfEpuForReadTime;
    // A suspended reader looks twice a second whether the decoder side has room again: not
    // every release of room reaches it as news.
    SetCommandWaitTime(kSuspendPollMs);
    const MonCtrl& msg = HdAvcReaderMcmd::m_msg;
    HdAvcReaderMcmd::Title(msg, "HdAvcReaderInitParam");
    msg.PutStr("  streamBufferOverflowThreshold  : 0x");
    msg.PutHexLn(8, m_initParam.streamBufferOverflowThreshold);
    msg.PutStr("  streamBufferUnderflowThreshold : 0x");
    msg.PutHexLn(8, m_initParam.streamBufferUnderflowThreshold);
    msg.PutStr("  streamAddressListSize          : ");
    msg.PutDecLn(m_initParam.streamAddressListSize);
    msg.PutStr("  dmxInfoListSize                : ");
    msg.PutDecLn(m_initParam.dmxInfoListSize);
    HdAvcReaderMcmd::Title(msg, "HdAvcReader ReadTimeParam");
    msg.PutStr("  numOfEpuForReadTime : ");
    msg.PutDecLn(m_numOfEpuForReadTime);
    msg.PutStr("  readEpuTime         : ");
    msg.PutDecLn(initial);
    hdavcr_log(256, 0, 0);
    HdAvcReaderMcmd::mp_reader = this;
}

HdAvcReaderFilter::~HdAvcReaderFilter() {
    Terminate();
    const UInt32 rc = Clear();
    if (rc != 0) Fail("Clear()", rc, __LINE__);
    if (mb_pbFileOpen && mp_hdAvcIfo != nullptr) mp_hdAvcIfo->ClosePBFile();
    delete mp_streamAddressList;
    delete[] mp_dmxInfoTable;
    delete mp_dmxInfoList;
    delete mp_piReadDataList;
    delete[] mp_readEpuTimeTable;
    delete mp_readInfo;
    if (HdAvcReaderMcmd::mp_reader == this) HdAvcReaderMcmd::mp_reader = nullptr;
    hdavcr_log(257, 0, 0);
}

UInt32 HdAvcReaderFilter::Fail(const char* what, UInt32 code, UInt32 line) {
    const MonCtrl& err = HdAvcReaderMcmd::m_err;
    err.PutTag();
    err.PutStr(" Error ");
    err.PutStr(what);
    err.PutStr(" errcd : 0x");
    err.PutHex(8, code);
    err.PutStr(" line : ");
    err.PutDecLn(line);
    log::Put(16, kLogModule, line & 0xFFFF, code >> 16, code & 0xFFFF, 0);
    return code;
}

bool HdAvcReaderFilter::Idle() const {
    const UInt32 mode = GetMode();
    return mode == MODE_STOP || mode == MODE_PAUSE;
}

// ---- attributes ------------------------------------------------------------------------------

UInt32 HdAvcReaderFilter::SetReadAttribute(const HdAvcReadAttributeEp* a) {
    if (a == nullptr || m_readAttributeStatus != kNone || !Idle()) {
        Fail("SetReadAttribute() is rejected", ER_REJECTED, __LINE__);
        return ER_REJECTED;
    }
    m_epAttribute = *a;
    m_epOffset = 0;
    m_startTimeOffset = 0;
    if (a->b_endPointValid == 0) {
        m_epAttribute.endEntryId = HdAvcEntryId{};
        m_epAttribute.endEp = kEndEpNone;
    }
    mb_topFullFrame = false;
    m_readAttributeStatus = kSet;
    PrintAttribute();
    hdavcr_log(258, a->entryId.contentId, static_cast<UInt32>(a->skipFrame));
    return 0;
}

UInt32 HdAvcReaderFilter::SetReadAttribute(const HdAvcReadAttributeTime* a) {
    if (a == nullptr || m_readAttributeStatus != kNone || !Idle()) {
        Fail("SetReadAttribute() is rejected", ER_REJECTED, __LINE__);
        return ER_REJECTED;
    }
    HdAvcReadAttributeEp e{};
    e.entryId = a->entryId;
    e.skipFrame = a->skipFrame;
    e.b_no_skip_ep = a->b_no_skip_ep;
    e.codingType = a->codingType;
    e.notifyReadPerformance = a->notifyReadPerformance;
    e.b_lastFullFrame = a->b_lastFullFrame;
    e.updateResume = a->updateResume;
    e.endEp = kEndEpNone;
    m_epAttribute = e;
    m_epOffset = 0;
    m_startTimeOffset = a->startTimeOffset;
    mb_topFullFrame = false;
    m_readAttributeStatus = kSetTime;
    PrintAttribute();
    hdavcr_log(258, a->entryId.contentId, static_cast<UInt32>(a->skipFrame));
    return 0;
}

UInt32 HdAvcReaderFilter::ChgReadAttribute(const HdAvcChgReadAttribute* a) {
    if (a == nullptr || m_readAttributeStatus != kNone || !Idle()) {
        Fail("ChgReadAttribute() is rejected", ER_REJECTED, __LINE__);
        return ER_REJECTED;
    }
    // The entry, the resume flag and the time offset stay; the play type and start EP go.
    m_epAttribute.skipFrame = a->skipFrame;
    m_epAttribute.b_no_skip_ep = a->b_no_skip_ep;
    m_epAttribute.codingType = a->codingType;
    m_epAttribute.notifyReadPerformance = a->notifyReadPerformance;
    m_epAttribute.b_lastFullFrame = a->b_lastFullFrame;
    m_epAttribute.playType = 0;
    m_epAttribute.startEp = 0;
    m_epAttribute.b_endPointValid = 0;
    m_epAttribute.endEntryId = HdAvcEntryId{};
    m_epAttribute.endEp = kEndEpNone;
    m_epAttribute.updateResume = 1;
    m_epOffset = a->epOffset;
    mb_topFullFrame = false;
    m_readAttributeStatus = kChg;
    PrintAttribute();
    hdavcr_log(259, static_cast<UInt32>(a->skipFrame), static_cast<UInt32>(a->epOffset));
    return 0;
}

UInt32 HdAvcReaderFilter::GetNextEntryId(const HdAvcEntryId* entry, bool b_forward, HdAvcEntryId* next) {
    if (next != nullptr) *next = HdAvcEntryId{};
    if (!Idle()) return Fail("GetNextEntryId() is rejected", ER_ENTRY_ID_REJECTED, __LINE__);
    if (entry == nullptr || next == nullptr || mp_hdAvcIfo == nullptr) return ER_ENTRY_ID_REJECTED;
    const pub_EntryId::EntryId from = ToDb(*entry);
    pub_EntryId::EntryId found{};
    const UInt32 rc = mp_hdAvcIfo->GetNextEntryId(&from, b_forward ? 1 : 0, &found);
    if (rc != 0) return Fail("hdAvcIfo_If::GetNextEntryId()", MapDb(rc, ER_ENTRY_ID_REJECTED), __LINE__);
    *next = FromDb(found);
    return 0;
}

UInt32 HdAvcReaderFilter::GetCurrentEntryId(HdAvcEntryId* out) {
    if (out != nullptr) *out = HdAvcEntryId{};
    if (!Idle()) return Fail("GetCurrentEntryId() is rejected", ER_ENTRY_ID_REJECTED, __LINE__);
    if (mp_playEtc == nullptr) return Fail("GetCurrentEntryId() PlayEtc == NULL", ER_NO_PLAY_ETC, __LINE__);
    if (out == nullptr || mp_hdAvcIfo == nullptr) return ER_ENTRY_ID_REJECTED;
    RsmInfo record{};
    mp_playEtc->GetResumeInfo(&record);
    hdAvcIfo_EntryResumeInfo resume{};
    std::memcpy(&resume, record.bytes, sizeof resume < sizeof record.bytes ? sizeof resume : sizeof record.bytes);
    pub_EntryId::EntryId entry{};
    const UInt32 rc = mp_hdAvcIfo->ResumeInfoToPlayPosition(&resume, &entry);
    if (rc != 0) return Fail("hdAvcIfo_If::ResumeInfoToPlayPosition()", MapDb(rc, ER_RESUME_TO_POSITION), __LINE__);
    *out = FromDb(entry);
    return 0;
}

void HdAvcReaderFilter::PrintAttribute() const {
    const MonCtrl& m = HdAvcReaderMcmd::m_msg;
    if (!m.GetEnable()) return;
    const HdAvcReadAttributeEp& a = m_epAttribute;
    HdAvcReaderMcmd::Title(m, "ReadAttribute");
    m.PutStr("m_readAttributeStatus(0=NONE, 1=SET, 2=CHG, 3=SET_TIME) = ");
    m.PutDecLn(m_readAttributeStatus);
    m.PutStr("  m_entryId         : ");
    m.PutHexSp(8, a.entryId.category);
    m.PutHexSp(8, a.entryId.groupId);
    m.PutHexLn(8, a.entryId.contentId);
    m.PutStr("  mb_resumePlay     : ");
    m.PutStrLn(a.b_resumePlay != 0 ? "true" : "false");
    m.PutStr("  m_playbackType    : ");
    m.PutDecLn(a.playType);
    m.PutStr("  m_codingType      : ");
    m.PutDecLn(a.codingType);
    m.PutStr("  m_skipFrame       : 0x");
    m.PutHexLn(8, static_cast<UInt32>(a.skipFrame));
    m.PutStr("  m_startEp         : 0x");
    m.PutHexLn(8, a.startEp);
    m.PutStr("  m_epOffset        : 0x");
    m.PutHexLn(8, static_cast<UInt32>(m_epOffset));
    m.PutStr("  m_startTimeOffset : 0x");
    m.PutHex(8, static_cast<UInt32>(m_startTimeOffset >> 32));
    m.PutHexLn(8, static_cast<UInt32>(m_startTimeOffset));
    m.PutStr("  mb_lastFullFrame  : ");
    m.PutStrLn(a.b_lastFullFrame != 0 ? "true" : "false");
    m.PutStr("  m_endEp           : 0x");
    m.PutHexLn(8, a.endEp);
}

// SET and SET_TIME handed to the database (Ready and PauseRelease); `setDefault` is the code
// of a failed SetPBAttribute / SetTimeOffsetPBAttribute.
UInt32 HdAvcReaderFilter::ApplyAttribute(UInt32 setDefault) {
    const HdAvcReadAttributeEp& a = m_epAttribute;
    if (a.b_resumePlay != 0) {
        RsmInfo record{};
        if (mp_playEtc != nullptr) mp_playEtc->GetResumeInfo(&record);
        hdAvcIfo_EntryResumeInfo resume{};
        std::memcpy(&resume, record.bytes, sizeof resume < sizeof record.bytes ? sizeof resume : sizeof record.bytes);
        const UInt32 rc = mp_hdAvcIfo->SetRsmAttribute(a.playType, a.codingType, a.skipFrame, a.b_no_skip_ep, &resume,
                                                       static_cast<Int32>(a.startEp));
        if (rc != 0) return Fail("hdAvcIfo_If::SetRsmAttribute()", MapDb(rc, ER_SET_RSM_ATTRIBUTE), __LINE__);
    } else {
        const pub_EntryId::EntryId entry = ToDb(a.entryId);
        const pub_EntryId::EntryId endEntry = ToDb(a.endEntryId);
        UInt32 rc = 0;
        if (m_readAttributeStatus == kSet) {
            rc = mp_hdAvcIfo->SetPBAttribute(a.playType, a.codingType, a.skipFrame, a.b_no_skip_ep, &entry,
                                             static_cast<Int32>(a.startEp), a.b_endPointValid, &endEntry,
                                             static_cast<Int32>(a.endEp));
        } else {
            rc = mp_hdAvcIfo->SetTimeOffsetPBAttribute(a.codingType, a.skipFrame, a.b_no_skip_ep, &entry,
                                                       m_startTimeOffset, 0);
        }
        if (rc != 0) return Fail("hdAvcIfo_If::SetPBAttribute()", MapDb(rc, setDefault), __LINE__);
        if (a.updateResume != 0 && mp_playEtc != nullptr) {
            hdAvcIfo_EntryResumeInfo resume{};
            rc = mp_hdAvcIfo->GetResumeInfo(&resume);
            if (rc != 0) return Fail("hdAvcIfo_If::GetResumeInfo()", MapDb(rc, ER_GET_RESUME_INFO), __LINE__);
            RsmInfo record{};
            std::memcpy(record.bytes, &resume, sizeof resume < sizeof record.bytes ? sizeof resume : sizeof record.bytes);
            record.bytes[0] = 0xA0;
            mp_playEtc->SetResumeInfo(&record);
        }
    }
    m_readMovieStatus = 0;
    return 0;
}

UInt32 HdAvcReaderFilter::Ready() {
    UInt32 rc = 0;
    if (mp_hdAvcIfo == nullptr || mp_hdAvcIfo->FlushFileInfo() != 0) {
        rc = Fail("hdAvcIfo_If::FlushFileInfo()", ER_UNREADABLE, __LINE__);
    } else if (m_readAttributeStatus != kSet && m_readAttributeStatus != kSetTime) {
        rc = Fail("m_readAttributeStatus != READ_ATTRIBUTE_SET", ER_NO_ATTRIBUTE, __LINE__);
    } else {
        rc = ApplyAttribute(ER_SET_PB_ATTRIBUTE);
        if (rc == 0 && mp_dfs != nullptr) {
            const UInt32 d = mp_dfs->GetEfficFileAccessAlignSize(&m_efficFileAccessAlignSize);
            if (d != 0) rc = Fail("dfs_If::GetEfficFileAccessAlignSize()", MapDfs(d, ER_ALIGN_SIZE), __LINE__);
        }
    }
    m_readAttributeStatus = kNone;
    hdavcr_log(273, rc >> 16, rc & 0xFFFF);
    return rc;
}

UInt32 HdAvcReaderFilter::Run() {
    if (mb_pbFileOpen) return Fail("already opened pbfile !", ER_ALREADY_OPENED, __LINE__);
    const UInt32 rc = mp_hdAvcIfo->OpenPBFile();
    hdavcr_log(274, rc >> 16, rc & 0xFFFF);
    if (rc != 0) return Fail("hdAvcIfo_If::OpenPBFile()", MapDb(rc, ER_OPEN_PB_FILE), __LINE__);
    mb_pbFileOpen = true;
    return 0;
}

UInt32 HdAvcReaderFilter::Stop() {
    m_readAttributeStatus = kNone;
    if (mb_pbFileOpen && mp_hdAvcIfo != nullptr) mp_hdAvcIfo->ClosePBFile();
    mb_pbFileOpen = false;
    hdavcr_log(275, 0, 0);
    return 0;
}

UInt32 HdAvcReaderFilter::PauseRelease() {
    UInt32 rc = 0;
    const UInt32 status = m_readAttributeStatus;
    if (status == kChg) {
        RsmInfo record{};
        if (mp_playEtc != nullptr) mp_playEtc->GetResumeInfo(&record);
        hdAvcIfo_EntryResumeInfo resume{};
        std::memcpy(&resume, record.bytes, sizeof resume < sizeof record.bytes ? sizeof resume : sizeof record.bytes);
        const HdAvcReadAttributeEp& a = m_epAttribute;
        rc = mp_hdAvcIfo->ChgPBAttribute(a.codingType, a.skipFrame, a.b_no_skip_ep, &resume, m_epOffset);
        if (rc != 0) rc = Fail("hdAvcIfo_If::ChgPBAttribute()", MapDb(rc, ER_CHG_PB_ATTRIBUTE), __LINE__);
        m_readMovieStatus = 0;
    } else if (status == kSet || status == kSetTime) {
        if (mb_pbFileOpen) mp_hdAvcIfo->ClosePBFile();
        mb_pbFileOpen = false;
        rc = ApplyAttribute(ER_NO_ATTRIBUTE);
        if (rc == 0) {
            rc = mp_hdAvcIfo->OpenPBFile();
            if (rc != 0) rc = Fail("hdAvcIfo_If::OpenPBFile()", MapDb(rc, ER_OPEN_PB_FILE), __LINE__);
            else mb_pbFileOpen = true;
        }
    }
    m_readAttributeStatus = kNone;
    hdavcr_log(276, rc >> 16, rc & 0xFFFF);
    return rc;
}

UInt32 HdAvcReaderFilter::Suspend() {
    const UInt32 rc = BaseMovieReaderFilter::Suspend();
    if (rc == 0) mb_cacheFullSuspend = false;
    hdavcr_log(277, rc >> 16, rc & 0xFFFF);
    return rc;
}

void HdAvcReaderFilter::FreeAreas(BaseList* list) {
    if (list->GetNum() > 0) StreamCache::Free(list);
    list->Clear();
}

UInt32 HdAvcReaderFilter::Clear() {
    UInt32 rc = 0;
    if (mp_streamAddressList->GetNum() > 0) {
        const UInt32 f = StreamCache::Free(mp_streamAddressList);
        if (f != 0) rc = Fail("StreamCache::Free()", MapCache(f, ER_FREE_CLEAR), __LINE__);
    }
    if (mp_streamAddressList->Clear() != 0 && rc == 0) rc = Fail("mp_streamAddressList->Clear()", ER_LIST_CLEAR, __LINE__);
    m_streamAddressListDmxReadSize = 0;
    if (mp_dmxInfoList->Clear() != 0 && rc == 0) rc = Fail("mp_dmxInfoList->Clear()", ER_DMX_INFO_CLEAR, __LINE__);
    m_totalReadCnt = 0;
    m_readMovieStatus = 0;
    mb_cacheFullSuspend = false;
    mb_restRead = false;
    return rc;
}

UInt32 HdAvcReaderFilter::CheckNewReadAttribute(bool* pb_new) {
    *pb_new = m_readAttributeStatus != kNone;
    return 0;
}

UInt32 HdAvcReaderFilter::GetEditDivideInfo(bool* pb_protect) {
    *pb_protect = false;
    if (mp_hdAvcIfo == nullptr) return ER_EDIT_DIVIDE;
    UInt8 divisible = 0;
    const UInt32 rc = mp_hdAvcIfo->GetEditDivideInfo(&m_editDivideEntryId, &divisible);
    if (rc != 0) return Fail("hdAvcIfo_If::GetEditDivideInfo()", MapDb(rc, ER_EDIT_DIVIDE), __LINE__);
    *pb_protect = divisible != 0;
    return 0;
}

// ---- suspend and resume --------------------------------------------------------------------

UInt32 HdAvcReaderFilter::CachedBytes(UInt32* p_held, UInt32 fallback) {
    UInt32 remain = 0, total = 0;
    const UInt32 rc = StreamCache::GetRemainSize(&remain, &total);
    if (rc != 0) return Fail("StreamCache::GetRemainSize()", MapCache(rc, fallback), __LINE__);
    *p_held = total - remain;
    return 0;
}

// Whether the maker offers a free PiReadData entry (into mp_piReadDataList).
bool HdAvcReaderFilter::PiEntryOffered(bool* pb_askFailed) {
    *pb_askFailed = false;
    mp_piReadDataList->Clear();
    if (m_piReadDataOutputPlug.GetWritePointer(mp_piReadDataList) != 0) {
        *pb_askFailed = true;
        return false;
    }
    return mp_piReadDataList->GetNum() > 0;
}

void HdAvcReaderFilter::PrintNeedCheck(const char* title, const char* label, bool need, UInt32 held,
                                       UInt32 errCd) const {
    const MonCtrl& m = HdAvcReaderMcmd::m_msg;
    if (!m.GetEnable()) return;
    HdAvcReaderMcmd::Title(m, title);
    m.PutStr(label);
    m.PutStrLn(need ? "true" : "false");
    m.PutStr("cacheFull   : ");
    m.PutStrLn(mb_cacheFullSuspend ? "true" : "false");
    m.PutStr("buffer      : ");
    m.PutDecLn(held);
    m.PutStr("dmxInfo     : ");
    m.PutDecLn(mp_dmxInfoList->GetNum());
    m.PutStr("pireadData  : ");
    m.PutDecLn(mp_piReadDataList->GetNum());
    m.PutStr("streamList  : ");
    m.PutDecLn(mp_streamAddressList->GetNum());
    m.PutStr("errCd       : 0x");
    m.PutHexLn(8, errCd);
}

UInt32 HdAvcReaderFilter::CheckNeedToSuspend(bool* pb_need) {
    *pb_need = false;
    UInt32 reason = 0;
    if (mb_cacheFullSuspend) reason = 6;
    UInt32 held = 0;
    const UInt32 rc = CachedBytes(&held, ER_REMAIN_SIZE_CHECK);
    if (rc != 0) {
        PrintNeedCheck("CheckNeedToSuspend", "needSuspent : ", reason != 0, 0, rc);
        return rc;
    }
    if (reason == 0 && held >= m_initParam.streamBufferOverflowThreshold) reason = 1;
    if (reason == 0 && mp_dmxInfoList->GetNum() >= m_initParam.dmxInfoListOverflowThreshold) reason = 2;
    bool askFailed = false;
    if (reason == 0 && !PiEntryOffered(&askFailed) && !askFailed) reason = 4;
    if (reason == 0 && mp_streamAddressList->GetNum() >= m_streamAddressListOverflowThreshold) reason = 5;
    if (reason != 0 && mb_topFullFrame && askFailed) reason = 0;
    if (reason != 0) {
        // The demultiplexer's next release looks whether the reading may go on.
        mb_wakeWhenDrained = true;
        hdavcr_log(280, reason, held);
    }
    *pb_need = reason != 0;
    PrintNeedCheck("CheckNeedToSuspend", "needSuspent : ", *pb_need, held, 0);
    return 0;
}

UInt32 HdAvcReaderFilter::CheckNeedToResume(bool* pb_need) {
    *pb_need = false;
    UInt32 held = 0;
    const UInt32 rc = CachedBytes(&held, ER_REMAIN_SIZE_CHECK);
    if (rc != 0) {
        PrintNeedCheck("CheckNeedToResume", "needResume  : ", false, 0, rc);
        return rc;
    }
    bool resume = true;
    bool askFailed = false;
    if (held > m_initParam.streamBufferUnderflowThreshold) resume = false;
    else if (mp_dmxInfoList->GetNum() > m_initParam.dmxInfoListUnderflowThreshold) resume = false;
    else if (!PiEntryOffered(&askFailed) && !askFailed) resume = false;
    else if (mp_streamAddressList->GetNum() >= m_streamAddressListOverflowThreshold) resume = false;
    if (mb_topFullFrame && askFailed) resume = true;
    if (resume) {
        mb_wakeWhenDrained = false;
        hdavcr_log(281, held, 0);
    }
    *pb_need = resume;
    PrintNeedCheck("CheckNeedToResume", "needResume  : ", resume, held, 0);
    return 0;
}

void HdAvcReaderFilter::WakeIfDrained() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!mb_wakeWhenDrained) return;
    if (mp_dmxInfoList->GetNum() > m_initParam.dmxInfoListUnderflowThreshold) return;
    UInt32 remain = 0, total = 0;
    if (StreamCache::GetRemainSize(&remain, &total) != 0 || total - remain > m_initParam.streamBufferUnderflowThreshold)
        return;
    CutCommandWait();
}

// ---- the plug callbacks (the demultiplexer's thread) -----------------------------------------

UInt32 HdAvcReaderFilter::GetTsReadPointer(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcReaderFilter*>(owner);
    if (self->mp_streamAddressList->CopyTo(list) != 0)
        return self->Fail("mp_streamAddressList->CopyTo()", ER_TS_COPY, __LINE__);
    if (self->m_streamAddressListDmxReadSize != 0 && list->DelByLen(self->m_streamAddressListDmxReadSize) != 0)
        return self->Fail("p_destList->DelByLen()", ER_TS_TRIM, __LINE__);
    return 0;
}

UInt32 HdAvcReaderFilter::SetTsReadSize(unsigned long n, void* owner) {
    auto* self = static_cast<HdAvcReaderFilter*>(owner);
    UInt32 held = 0;
    UInt32 rc = self->CachedBytes(&held, ER_REMAIN_SIZE);
    if (rc != 0) return rc;
    if (n > held) return self->Fail("SetTsReadSize", ER_TS_READ_SIZE, __LINE__);
    UInt64 consumed = UInt64{self->m_streamAddressListDmxReadSize} + n;
    const UInt32 count = self->mp_streamAddressList->GetNum();
    BaseList done(count != 0 ? count : 1);
    UInt32 moved = 0;
    while (moved < count) {
        void* p = nullptr;
        UInt32 size = 0;
        if (self->mp_streamAddressList->Get(moved, &p, &size) != 0)
            return self->Fail("mp_streamAddressList->Get()", ER_TS_GET, __LINE__);
        if (size > consumed) break;
        if (done.Add(p, size) != 0) return self->Fail("p_srcStreamAddrList->Get()", ER_TS_COLLECT, __LINE__);
        consumed -= size;
        ++moved;
    }
    if (moved > 0) {
        rc = StreamCache::Free(&done);
        if (rc != 0) return self->Fail("StreamCache::Free()", MapCache(rc, ER_FREE), __LINE__);
        if (self->mp_streamAddressList->Del(moved) != 0)
            return self->Fail("mp_streamAddressList->Del()", ER_TS_DELETE, __LINE__);
    }
    self->m_streamAddressListDmxReadSize = static_cast<UInt32>(consumed);
    const MonCtrl& b = HdAvcReaderMcmd::m_buffer;
    if (b.GetEnable()) {
        b.PutStr(" Stream  buffer Dec:0x");
        b.PutHex(8, static_cast<UInt32>(n));
        b.PutStr(" Remain:0x");
        b.PutHexLn(8, held - static_cast<UInt32>(n));
    }
    if (moved > 0) self->WakeIfDrained();
    return 0;
}

UInt32 HdAvcReaderFilter::GetDmxInfoReadPointer(BaseList* list, void* owner) {
    auto* self = static_cast<HdAvcReaderFilter*>(owner);
    if (self->mp_dmxInfoList->CopyTo(list) != 0) return self->Fail("mp_dmxInfoList->CopyTo()", ER_DMX_INFO_COPY, __LINE__);
    return 0;
}

UInt32 HdAvcReaderFilter::SetDmxInfoReadSize(unsigned long n, void* owner) {
    auto* self = static_cast<HdAvcReaderFilter*>(owner);
    const UInt32 held = self->mp_dmxInfoList->GetNum();
    if (n > held) {
        const MonCtrl& err = HdAvcReaderMcmd::m_err;
        err.PutStr("\t readNum    = ");
        err.PutDecLn(static_cast<UInt32>(n));
        err.PutStr("\t dmxInfoNum = ");
        err.PutDecLn(held);
        return self->Fail("SetDmxInfoReadSize", ER_DMX_INFO_READ_SIZE, __LINE__);
    }
    if (self->mp_dmxInfoList->Del(static_cast<UInt32>(n)) != 0)
        return self->Fail("mp_dmxInfoList->Del()", ER_DMX_INFO_DELETE, __LINE__);
    const MonCtrl& b = HdAvcReaderMcmd::m_buffer;
    b.PutStr(" DmxInfo buffer Dec:0x");
    b.PutHex(8, static_cast<UInt32>(n));
    b.PutStr(" Remain:0x");
    b.PutHexLn(8, self->mp_dmxInfoList->GetNum());
    if (n > 0) self->WakeIfDrained();
    return 0;
}

// ---- the read cycle ----------------------------------------------------------------------------

Int32 HdAvcReaderFilter::SetReadStreamTime(UInt32 ms) {
    m_totalReadEpuTime -= mp_readEpuTimeTable[m_readEpuTimeTableWriteIndex];
    mp_readEpuTimeTable[m_readEpuTimeTableWriteIndex] = ms;
    m_totalReadEpuTime += ms;
    m_readEpuTimeTableWriteIndex = (m_readEpuTimeTableWriteIndex + 1) % m_numOfEpuForReadTime;
    Int32 level = 3;
    if (m_epAttribute.notifyReadPerformance == 0) level = -2;
    else if (m_totalReadEpuTime < m_readPerformance[0]) level = 0;
    else if (m_totalReadEpuTime < m_readPerformance[1]) level = 1;
    else if (m_totalReadEpuTime < m_readPerformance[2]) level = 2;
    const MonCtrl& t = HdAvcReaderMcmd::m_time;
    HdAvcReaderMcmd::Title(t, "ReadTime");
    t.PutHexLn(8, ms);
    t.PutStr("m_totalReadEpuTime : 0x");
    t.PutHexLn(8, m_totalReadEpuTime);
    t.PutStr("readPerformance    : 0x");
    t.PutHexLn(8, static_cast<UInt32>(level));
    return level;
}

UInt32 HdAvcReaderFilter::ReadBytes(UInt64 address, UInt32 size, BaseList* local, UInt32* p_read) {
    *p_read = 0;
    if (size == 0) return 0;
    UInt32 remain = 0, total = 0;
    UInt32 rc = StreamCache::GetRemainSize(&remain, &total);
    if (rc != 0) return Fail("StreamCache::GetRemainSize()", MapCache(rc, ER_REMAIN_SIZE), __LINE__);
    if (size > total) return Fail("readSize > bufferTotalSize", ER_UNIT_TOO_LARGE, __LINE__);
    char dir[8] = {};
    char file[16] = {};
    std::memcpy(dir, mp_readInfo->dirName, sizeof mp_readInfo->dirName);
    std::memcpy(file, mp_readInfo->fileName, sizeof mp_readInfo->fileName);
    const StreamCache::FileRef ref{mp_readInfo->fileHandle, dir, file, address};
    rc = StreamCache::Read(mp_dfs, &ref, size, 1, 1, m_efficFileAccessAlignSize, local, p_read);
    if (rc == 0) return 0;
    const UInt32 mapped = MapCache(rc, ER_CACHE_READ);
    FreeAreas(local);
    if (mapped == ER_CACHE_FULL) return mapped;
    const MonCtrl& err = HdAvcReaderMcmd::m_err;
    Fail("StreamCache::Read()", mapped, __LINE__);
    err.PutStr("      file_handle : 0x");
    err.PutHexLn(8, ref.handle);
    err.PutStr("      dir_name    : ");
    err.PutStrLn(dir);
    err.PutStr("      file_name   : ");
    err.PutStrLn(file);
    err.PutStr("      file_ofset_H: 0x");
    err.PutHexLn(8, static_cast<UInt32>(address >> 32));
    err.PutStr("      file_ofset_L: 0x");
    err.PutHexLn(8, static_cast<UInt32>(address));
    err.PutStr("readSize          : ");
    err.PutDecLn(size);
    return mapped;
}

bool HdAvcReaderFilter::FullFrameUnit() const {
    return m_epAttribute.codingType == 0 || mb_topFullFrame ||
           (!NextEp(*mp_readInfo) && m_epAttribute.b_lastFullFrame != 0);
}

UInt32 HdAvcReaderFilter::ReadStream(BaseList* local) {
    const bool full = m_epAttribute.codingType == 0 || mb_topFullFrame;
    UInt32& size = full ? mp_readInfo->sizeOfFullFrame : mp_readInfo->sizeOfOnlyI;
    UInt32 read = 0;
    const UInt32 rc = ReadBytes(EpAddress(*mp_readInfo), size, local, &read);
    if (rc != 0) return rc;
    // The end of the file shortens the unit.
    if (read < size) size = read;
    if (!full && mp_readInfo->sizeOfOnlyI > mp_readInfo->sizeOfFullFrame)
        mp_readInfo->sizeOfOnlyI = mp_readInfo->sizeOfFullFrame;
    return 0;
}

UInt32 HdAvcReaderFilter::ReadStreamRestAll(BaseList* local) {
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    if (r.sizeOfFullFrame <= r.sizeOfOnlyI) return 0;
    const UInt32 size = r.sizeOfFullFrame - r.sizeOfOnlyI;
    UInt32 read = 0;
    const UInt32 rc = ReadBytes(EpAddress(r) + r.sizeOfOnlyI, size, local, &read);
    if (rc != 0) return rc;
    if (read < size) mp_readInfo->sizeOfFullFrame = r.sizeOfOnlyI + read;
    return 0;
}

UInt32 HdAvcReaderFilter::AddStreamAddressList(BaseList* local) {
    const UInt32 n = local->GetNum();
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        if (local->Get(i, &p, &size) != 0 || mp_streamAddressList->Add(p, size) != 0) {
            // What is listed stays for the demultiplexer; the rest goes back.
            BaseList rest(n);
            for (UInt32 k = i; k < n; ++k)
                if (local->Get(k, &p, &size) == 0) rest.Add(p, size);
            FreeAreas(&rest);
            local->Clear();
            return Fail("mp_streamAddressList->Add()", ER_ADD_STREAM, __LINE__);
        }
    }
    if (local->Clear() != 0) return Fail("p_readAddrList->Clear()", ER_LIST_CLEAR, __LINE__);
    const MonCtrl& b = HdAvcReaderMcmd::m_buffer;
    if (b.GetEnable()) {
        UInt32 added = 0, held = 0;
        for (UInt32 i = mp_streamAddressList->GetNum() >= n ? mp_streamAddressList->GetNum() - n : 0;
             i < mp_streamAddressList->GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            if (mp_streamAddressList->Get(i, &p, &size) == 0) added += size;
        }
        CachedBytes(&held, ER_REMAIN_SIZE);
        b.PutStr(" Stream  buffer Add:0x");
        b.PutHex(8, added);
        b.PutStr(" Remain:0x");
        b.PutHexLn(8, held);
    }
    return 0;
}

UInt32 HdAvcReaderFilter::EnterTopFullFrame() {
    mb_topFullFrame = true;
    HdAvcReaderMcmd::m_msg.Log("TopFullFrameMode - On");
    hdavcr_log(294, 0, 0);
    hdAvcIfo_EntryResumeInfo resume{};
    UInt32 rc = mp_hdAvcIfo->GetResumeInfo(&resume);
    if (rc != 0) return Fail("hdAvcIfo_If::GetResumeInfo() TopFullFrameMode", MapDb(rc, ER_GET_RESUME_INFO), __LINE__);
    mp_hdAvcIfo->ClosePBFile();
    mb_pbFileOpen = false;
    pub_EntryId::EntryId entry = ToDb(m_epAttribute.entryId);
    rc = mp_hdAvcIfo->ResumeInfoToPlayPosition(&resume, &entry);
    if (rc != 0)
        return Fail("hdAvcIfoErrCd = hdAvcIfo_If::ResumeInfoToPlayPosition()", MapDb(rc, ER_RESUME_TO_POSITION),
                    __LINE__);
    m_epAttribute.entryId = FromDb(entry);
    const pub_EntryId::EntryId none{};
    rc = mp_hdAvcIfo->SetPBAttribute(m_epAttribute.playType, 0, 0, 1, &entry, 0, 0, &none,
                                     static_cast<Int32>(kEndEpNone));
    if (rc != 0) return Fail("hdAvcIfo_If::SetPBAttribute()", MapDb(rc, ER_SET_PB_ATTRIBUTE), __LINE__);
    rc = mp_hdAvcIfo->OpenPBFile();
    if (rc != 0) return Fail("hdAvcIfo_If::OpenPBFile()", MapDb(rc, ER_OPEN_PB_FILE), __LINE__);
    mb_pbFileOpen = true;
    return 0;
}

UInt32 HdAvcReaderFilter::ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) {
    *pb_readEnd = false;
    *p_readPerformance = -2;
    bool askFailed = false;
    if (mb_topFullFrame) {
        PiEntryOffered(&askFailed);
        if (askFailed) {
            *pb_readEnd = true;
            m_readMovieStatus = 0;
            hdavcr_log(295, 0, 0);
            return 0;
        }
    }
    BaseList local(m_initParam.streamAddressListSize != 0 ? m_initParam.streamAddressListSize : 1);
    UInt32 rc = 0;
    const char* step = nullptr;
    bool earlyStep = false;
    if (m_readMovieStatus == 0) {
        rc = mp_hdAvcIfo->GetReadInfo(mp_readInfo);
        if (rc != 0) {
            rc = MapDb(rc, ER_GET_READ_INFO);
            step = "hdAvcIfo_If::GetReadInfo()";
            earlyStep = true;
        } else {
            mp_readInfo->sizeOfFullFrame = RoundUp192(mp_readInfo->sizeOfFullFrame);
            mp_readInfo->sizeOfOnlyI = RoundUp192(mp_readInfo->sizeOfOnlyI);
            if (mp_readInfo->sizeOfOnlyI > mp_readInfo->sizeOfFullFrame)
                mp_readInfo->sizeOfOnlyI = mp_readInfo->sizeOfFullFrame;
            m_readMovieStatus = 1;
            mb_restRead = false;
        }
    }
    if (rc == 0 && m_readMovieStatus == 1) {
        const Int64 start = sys::monotonic_ns();
        rc = ReadStream(&local);
        if (rc == 0) {
            const Int64 elapsed = (sys::monotonic_ns() - start) / 1000000;
            *p_readPerformance = SetReadStreamTime(static_cast<UInt32>(elapsed > 0 ? elapsed : 0));
            // The presentation parts came with the description: the unit is described.
            ++m_totalReadCnt;
            m_readMovieStatus = 2;
            PrintReadInfo();
        } else {
            step = "ReadStream()";
            earlyStep = true;
        }
    }
    bool topSwitched = false;
    if (rc == 0 && m_readMovieStatus == 2 && m_epAttribute.codingType != 0 && m_epAttribute.skipFrame < 0 &&
        m_epAttribute.b_lastFullFrame != 0 && !mb_topFullFrame && !NextEp(*mp_readInfo)) {
        // The top of the stream in reverse I-picture play: full frames from here on.
        FreeAreas(&local);
        rc = EnterTopFullFrame();
        if (rc != 0) step = "EnterTopFullFrame()";
        topSwitched = true;
        if (rc == 0) m_readMovieStatus = 0;
    }
    if (rc == 0 && !topSwitched) {
        rc = AddStreamAddressList(&local);
        if (rc != 0) step = "AddStreamAddressList()";
    }
    if (rc == 0 && !topSwitched && m_epAttribute.codingType != 0 && !mb_topFullFrame && !NextEp(*mp_readInfo) &&
        m_epAttribute.b_lastFullFrame != 0 && !mb_restRead) {
        rc = ReadStreamRestAll(&local);
        if (rc == 0) {
            mb_restRead = true;
            rc = AddStreamAddressList(&local);
            if (rc != 0) step = "AddStreamAddressList()";
        } else {
            step = "ReadStreamRestAll()";
        }
    }
    if (rc == 0 && !topSwitched) {
        rc = SetStreamInfo(false);
        if (rc != 0) step = "SetStreamInfo()";
        else if (!NextEp(*mp_readInfo) && !mb_topFullFrame) *pb_readEnd = true;
        m_readMovieStatus = 0;
    }
    if (rc == ER_CACHE_FULL) {
        FreeAreas(&local);
        mb_cacheFullSuspend = true;
        hdavcr_log(0x603, m_readMovieStatus, 0);
        return 0;
    }
    if (rc != 0) {
        FreeAreas(&local);
        if (earlyStep) *p_readPerformance = -2;
        Fail(step != nullptr ? step : "ReadMovie()", rc, __LINE__);
        if (step == nullptr || std::strcmp(step, "SetStreamInfo()") != 0) SetStreamInfo(true);
        m_readMovieStatus = 0;
        return rc;
    }
    return 0;
}

// ---- what goes to the demultiplexer and the maker ------------------------------------------------

UInt32 HdAvcReaderFilter::SetStreamInfo(bool error) {
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    const bool onlyI = !FullFrameUnit();
    const bool audio = m_epAttribute.codingType == 0;
    const int records = error && audio ? 2 : 1;
    for (int i = 0; i < records; ++i) {
        // With the list full every record of the ring is still the demultiplexer's: the one at
        // the write index is the oldest it has not taken.
        if (mp_dmxInfoList->IsFull()) return Fail("mp_dmxInfoList->Add()", ER_DMX_INFO_ADD, __LINE__);
        HdAvcDmxInfo& d = mp_dmxInfoTable[m_dmxInfoTableWriteIndex];
        if (!error) {
            d = HdAvcDmxInfo();
            d.InfoType = HdAvcDmxInfo::NORMAL;
            d.size = onlyI ? r.sizeOfOnlyI : r.sizeOfFullFrame;
            d.b_audioEnable = audio;
            d.VideoPid = r.videoPid;
            d.AudioPid = r.audioPid;
            d.m_typeOfVideo = ByteOrder_ReadLE32(r.video);
            d.m_typeOfAudio = ByteOrder_ReadLE32(r.audio);
            d.videoFrameDuration = ByteOrder_ReadLE32(r.ptm + 12);
            d.b_demuxEnd = !NextEp(r) && !mb_topFullFrame;
            d.b_onlyI = onlyI;
            d.b_bufferDiscontinuity = r.ptm[49] != 0;
        } else {
            d.InfoType = HdAvcDmxInfo::ERROR;
            d.b_audioEnable = i == 0 ? audio : true;
            d.b_onlyI = i == 0 ? onlyI : false;
            d.b_bufferDiscontinuity = false;
        }
        if (mp_dmxInfoList->Add(&d, sizeof d) != 0) return Fail("mp_dmxInfoList->Add()", ER_DMX_INFO_ADD, __LINE__);
        PrintDmxInfo(d);
        const MonCtrl& b = HdAvcReaderMcmd::m_buffer;
        b.PutStr(" DmxInfo buffer Add:0x");
        b.PutHex(8, 1);
        b.PutStr(" Remain:0x");
        b.PutHexLn(8, mp_dmxInfoList->GetNum());
        m_dmxInfoTableWriteIndex = (m_dmxInfoTableWriteIndex + 1) % m_initParam.dmxInfoListSize;
    }
    const UInt32 rc = SetPiReadData(error);
    m_dmxInfoOutputPlug.NotifyPeer();
    return rc;
}

UInt32 HdAvcReaderFilter::SetPiReadData(bool error) {
    void* p = nullptr;
    UInt32 size = 0;
    bool askFailed = false;
    if (!PiEntryOffered(&askFailed) || mp_piReadDataList->Get(0, &p, &size) != 0 || p == nullptr ||
        size < sizeof(PiReadData))
        return Fail("mp_piReadDataList->Get()", ER_PI_ENTRY, __LINE__);
    auto* out = static_cast<PiReadData*>(p);
    auto* bytes = static_cast<UInt8*>(p);
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    const UInt32 coding = m_epAttribute.codingType;
    if (!error) {
        // Video, audio, EP and PTM parts; the EP part's last word stays as it was.
        std::memcpy(bytes, r.video, sizeof r.video);
        std::memcpy(bytes + 24, r.audio, sizeof r.audio);
        std::memcpy(bytes + 32, r.ep, sizeof r.ep - 4);
        std::memcpy(bytes + 88, r.ptm, sizeof r.ptm);
        out->codingType = coding != 0 && !mb_topFullFrame && (NextEp(r) || m_epAttribute.b_lastFullFrame == 0) ? 1 : 0;
        out->pbType = coding;
        out->readError = 0;
        std::memcpy(bytes + 160, r.entry, sizeof r.entry);
        std::memcpy(bytes + 172, r.effect1, sizeof r.effect1);
        std::memcpy(bytes + 240, r.effect2, sizeof r.effect2 - 4);
    } else {
        const UInt32 keptEp = out->notRead84, keptEffect = out->notRead308;
        std::memset(out, 0, sizeof *out);
        out->notRead84 = keptEp;
        out->notRead308 = keptEffect;
        out->codingType = coding;
        out->pbType = coding;
        out->readError = 1;
    }
    out->endUnit = mb_topFullFrame ? 1 : 0;
    std::memset(out->pad157, 0, sizeof out->pad157);
    if (m_piReadDataOutputPlug.SetWriteSize(1) != 0)
        return Fail("mp_piReadDataOutputPlug->SetWriteSize()", ER_PI_WRITE_SIZE, __LINE__);
    return 0;
}

// ---- the prints ----------------------------------------------------------------------------------

void HdAvcReaderFilter::PrintReadInfo() const {
    const MonCtrl& m = HdAvcReaderMcmd::m_msg;
    if (!m.GetEnable()) return;
    const hdAvcIfo_ReadInfo& r = *mp_readInfo;
    char file[16] = {};
    char dir[8] = {};
    std::memcpy(file, r.fileName, sizeof r.fileName);
    std::memcpy(dir, r.dirName, sizeof r.dirName);
    m.PutStr("-- Read Stream Info ----- ");
    m.PutDecLn(m_totalReadCnt.load());
    m.PutStrLn(" [READ_INFO]");
    m.PutStr("  dirName         : ");
    m.PutStrLn(dir);
    m.PutStr("  fileName        : ");
    m.PutStrLn(file);
    m.PutStr("  fileHandle      : 0x");
    m.PutHexLn(8, r.fileHandle);
    m.PutStr("  epAddress       : 0x");
    m.PutHex(8, r.epAddress[1]);
    m.PutHexLn(8, r.epAddress[0]);
    m.PutStr("  sizeOfFullFrame : 0x");
    m.PutHexLn(8, r.sizeOfFullFrame);
    m.PutStr("  sizeOfOnlyI     : 0x");
    m.PutHexLn(8, r.sizeOfOnlyI);
    m.PutStrLn(" [STREAM_INFO]");
    m.PutStr("  pmtPID : 0x");
    m.PutHex(4, r.pmtPid);
    m.PutStr(" videoPID : 0x");
    m.PutHex(4, r.videoPid);
    m.PutStr(" audioPID : 0x");
    m.PutHexLn(4, r.audioPid);
    m.PutStrLn(" [EP_INFO]");
    m.PutStr("  b_nextEP : ");
    m.PutStrLn(NextEp(r) ? "true" : "false");
}

void HdAvcReaderFilter::PrintDmxInfo(const HdAvcDmxInfo& d) {
    const MonCtrl& m = HdAvcReaderMcmd::m_msg;
    if (!m.GetEnable()) return;
    auto flag = [](const char* label, bool value) {
        HdAvcReaderMcmd::m_msg.PutStr(label);
        HdAvcReaderMcmd::m_msg.PutStrLn(value ? "true" : "false");
    };
    HdAvcReaderMcmd::Title(m, "HdAvcDmxInfo");
    m.PutStr("  InfoType              : ");
    m.PutDecLn(d.InfoType);
    m.PutStr("  size                  : 0x");
    m.PutHexLn(8, d.size);
    m.PutStr("  VideoPid              : 0x");
    m.PutHexLn(4, d.VideoPid);
    m.PutStr("  m_typeOfVideo         : ");
    m.PutDecLn(d.m_typeOfVideo);
    m.PutStr("  AudioPid              : 0x");
    m.PutHexLn(4, d.AudioPid);
    m.PutStr("  m_typeOfAudio         : ");
    m.PutDecLn(d.m_typeOfAudio);
    flag("  b_audioEnable         : ", d.b_audioEnable);
    m.PutStr("  videoFrameDuration    : ");
    m.PutDecLn(d.videoFrameDuration);
    flag("  b_demuxEnd            : ", d.b_demuxEnd);
    flag("  b_onlyI               : ", d.b_onlyI);
    flag("  b_bufferDiscontinuity : ", d.b_bufferDiscontinuity);
}

// ---- the dump ----------------------------------------------------------------------------------

namespace {

void dump_line(const MonCtrl& m, const char* label, UInt32 value) {
    m.PutStr(label);
    m.PutStr("0x");
    m.PutHexLn(8, value);
}

void dump_flag(const MonCtrl& m, const char* label, bool value) {
    m.PutStr(label);
    m.PutStrLn(value ? "true" : "false");
}

}  // namespace

void HdAvcReaderFilter::Dump() const {
    const MonCtrl& m = HdAvcReaderMcmd::m_msg;
    HdAvcReaderMcmd::Title(m, "HdAvcReaderFilter Info");
    m.PutStr("  mode                              : ");
    m.PutStrLn(ModeName(GetMode()));
    dump_line(m, "  m_streamBufferOverflowThreshold   : ", m_initParam.streamBufferOverflowThreshold);
    dump_line(m, "  m_streamBufferUnderflowThreshold  : ", m_initParam.streamBufferUnderflowThreshold);
    dump_line(m, "  mp_streamAddressList (num)        : ", mp_streamAddressList->GetNum());
    dump_line(m, "  m_streamAddressListDmxReadSize    : ", m_streamAddressListDmxReadSize);
    dump_line(m, "  m_streamAddressListOverflowThres  : ", m_streamAddressListOverflowThreshold);
    dump_line(m, "  mp_dmxInfoList (num)              : ", mp_dmxInfoList->GetNum());
    dump_line(m, "  m_dmxInfoTableWriteIndex          : ", m_dmxInfoTableWriteIndex);
    dump_line(m, "  m_dmxInfoListSize                 : ", m_initParam.dmxInfoListSize);
    dump_line(m, "  m_dmxInfoListOverflowThreshold    : ", m_initParam.dmxInfoListOverflowThreshold);
    dump_line(m, "  m_dmxInfoListUnderflowThreshold   : ", m_initParam.dmxInfoListUnderflowThreshold);
    m.PutStr("  m_readAttributeStatus(0=NONE, 1=SET, 2=CHG, 3=SET_TIME) = ");
    m.PutDecLn(m_readAttributeStatus);
    dump_line(m, "  m_codingType                      : ", m_epAttribute.codingType);
    dump_line(m, "  m_skipFrame                       : ", static_cast<UInt32>(m_epAttribute.skipFrame));
    dump_line(m, "  m_endEp                           : ", m_epAttribute.endEp);
    dump_flag(m, "  mb_lastFullFrame                  : ", m_epAttribute.b_lastFullFrame != 0);
    dump_line(m, "  m_numOfEpuForReadTime             : ", m_numOfEpuForReadTime);
    dump_line(m, "  m_totalReadEpuTime                : ", m_totalReadEpuTime);
    dump_line(m, "  m_readMovieStatus                 : ", m_readMovieStatus);
    dump_flag(m, "  mb_cacheFullSuspend               : ", mb_cacheFullSuspend);
    dump_line(m, "  m_efficFileAccessAlignSize        : ", m_efficFileAccessAlignSize);
    dump_line(m, "  m_totalReadCnt                    : ", m_totalReadCnt.load());
    dump_flag(m, "  pbFileOpen                        : ", mb_pbFileOpen);
    dump_flag(m, "  TopFullFrameMode                  : ", mb_topFullFrame);
}
