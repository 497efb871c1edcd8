#include "mpr/player/play_media.h"

#include <cstring>

#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace play_media {

constexpr const char* kHead = "[PlayMedia] : ";
constexpr UInt32 kLogChangeState = 0xF000;
constexpr UInt32 kLogSetCancel = 0x18E0;
constexpr UInt32 kLogClearCancel = 0x18D0;

// Where each area comes from in the player's memory table; SpuES is never filled.
struct AreaSource {
    PlayMedia::Area area;
    UInt32 entry;
};
constexpr AreaSource kAreaSource[] = {
    {PlayMedia::kVideoES, 0},
    {PlayMedia::kDecVideoPI, 1},
    {PlayMedia::kDecVideoInfo, 2},
    {PlayMedia::kAudioES, 3},
    {PlayMedia::kDecAudioPI, 4},
    {PlayMedia::kDecAudioInfo, 5},
    {PlayMedia::kDecVideoCtrlInfo, 6},
    {PlayMedia::kStreamBuffer, 11},
    {PlayMedia::kUnnamedArea, 12},
    {PlayMedia::kStillStreamBuffer, 13},
    {PlayMedia::kDmxDMALinkListArea, 15},
    {PlayMedia::kAdecHostStatusArea, 20},
    {PlayMedia::kAdecDecoderStatusArea, 21},
    {PlayMedia::kMdecHostStatusArea, 22},
    {PlayMedia::kMdecDecoderStatusArea, 23},
    {PlayMedia::kSdecHostStatusArea, 24},
    {PlayMedia::kSdecDecoderStatusArea, 25},
    {PlayMedia::kMvSearch, 28},
    {PlayMedia::kDcfThmStream, 30},
    {PlayMedia::kEffectPi, 42},
    {PlayMedia::kEffectHost2mdec, 43},
    {PlayMedia::kEffectMdec2host, 44},
};

// The memory dump's names, in the order of the Area enumeration (the unnamed area is not
// dumped).
constexpr const char* kAreaName[PlayMedia::kUnnamedArea] = {
    "VideoES",           "AudioES",          "SpuES",
    "dec_VideoPI",       "dec_AudioPI",      "dec_VideoInfo",
    "dec_AudioInfo",     "dec_VideoCtrlInfo", "dmx_DMALinkListArea",
    "MdecHostStatusArea", "MdecDecoderStatusArea", "SdecHostStatusArea",
    "SdecDecoderStatusArea", "AdecHostStatusArea", "AdecDecoderStatusArea",
    "PS/TS_Stream_Buffer", "Still_Stream_Buffer", "mvSearch",
    "effectPi",          "effectHost2mdec",  "effectMdec2host",
    "dcfThm_Stream",
};

constexpr const char* kSpeedName[] = {
    "FWD       ", "PAUSE     ", "CUE-1     ", "CUE-2     ", "CUE-3     ", "REVIEW-1  ", "REVIEW-2  ",
    "REVIEW-3  ", "SLOW_FWD-1", "SLOW_FWD-2", "SLOW_RVS-1", "SLOW_RVS-2", "STEP_FWD  ", "STEP_RVS  ",
    "ISTEP_FWD ", "ISTEP_RVS ", "RVS       ", "I PAUSE   ", "CUE-4     ", "REVIEW-4  ",
};

PlayMediaCallbackEntry* EntryOf(LinkNode* node) { return reinterpret_cast<PlayMediaCallbackEntry*>(node); }

void Dbg(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::DbgMsgFlag);
}

void Err(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
}

void HexLine(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutStr("0x");
    MonLib::PutHex(8, value);
    MonLib::PutCrLf();
}

UInt32 Address(const void* pointer) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace play_media

using namespace play_media;

PlayMedia::PlayMedia(void* owner, PlayFilterCallback filterCallback)
    : mp_owner(owner), mp_filterCallback(filterCallback) {
    std::memset(m_path, 0, sizeof(m_path));
    for (MemAreaInfo& area : m_area) area = MemAreaInfo{};
    InitCallbackQueue();
}

PlayMedia::~PlayMedia() = default;

void PlayMedia::InitCallbackQueue() {
    for (PlayMediaCallbackEntry& entry : m_callbackEntry) {
        entry.link.mp_prev = nullptr;
        entry.link.mp_next = nullptr;
        entry.Id = 0;
        entry.Size = 0;
        entry.result = 0;
        freeCallbackQue.AddTail(&entry.link);
    }
}

UInt32 PlayMedia::ConvertCallback(UInt32 callbackId, UInt32, void*, UInt32, UInt32* eventId, UInt32* errCode) {
    if (eventId != nullptr) *eventId = callbackId;
    if (errCode != nullptr) *errCode = 0;
    return 0;
}

void PlayMedia::ProcessEvent(void*) { DeliverCallbacks(); }

void PlayMedia::TakeEvent(bool callback, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data,
                          UInt32 size) {
    UInt32 eventId = commandId;
    UInt32 errCode = 0;
    if (callback && ConvertCallback(callbackId, parameter, data, size, &eventId, &errCode) != 0) return;
    SetEventId(eventId);
    SetErrCode(errCode);
    SetEventData(data);
    ProcessEvent(data);
}

void PlayMedia::PrintStateInfo() {
    MonLib::PutStr(kHead);
    MonLib::PutStr("# PlayMedia State Information\r\n");
    MonLib::PutStr("  m_eventId : 0x");
    MonLib::PutHex(8, m_eventId);
    MonLib::PutStr(" : ");
    PrintEventName(m_eventId);
    MonLib::PutStr("  m_cmdId   : ");
    MonLib::PutDec(m_cmdId);
    MonLib::PutStr(" : ");
    PrintCmdName(m_cmdId);
    MonLib::PutStr("  callbackFromReaderOkFlag  : ");
    MonLib::PutDec(callbackFromReaderOkFlag);
    MonLib::PutStr("\r\n  callbackFromDemuxOkFlag   : ");
    MonLib::PutDec(callbackFromDemuxOkFlag);
    MonLib::PutStr("\r\n  callbackFromDecoderOkFlag : ");
    MonLib::PutDec(callbackFromDecoderOkFlag);
    MonLib::PutCrLf();
    HexLine("  m_indicateErrorCode : ", m_indicateErrorCode);
    HexLine("  MMgr instance for Play : ", Address(mp_mmgr));
}

void PlayMedia::PrintEventName(UInt32) { MonLib::PutStr("PrintEventName() is not supported.\r\n"); }
void PlayMedia::PrintCmdName(UInt32) { MonLib::PutStr("PrintCmdName() is not supported.\r\n"); }

void PlayMedia::SetMediaInstance(void* dcf, void* dfs, void* driveMonitor) {
    mp_dcf = dcf;
    mp_dfs = dfs;
    mp_driveMonitor = driveMonitor;
}

void PlayMedia::SetSequenceCallback(PlaySequenceCallback fn, void* user) {
    mp_sequenceCallback = fn;
    mp_sequenceCallbackUser = user;
}

UInt32 PlayMedia::SetMemoryTable(MemAreaInfo* table) {
    if (table == nullptr) {
        Err("Illegal pointer.\r\n");
        return 0;
    }
    for (const AreaSource& source : kAreaSource) m_area[source.area] = table[source.entry];
    m_setMemoryFlag = true;
    return 1;
}

void PlayMedia::SetEnterParameters(const UInt8 parameters[3]) { CopyData(m_enterParam, parameters, 3); }

void PlayMedia::changeState(UInt32 state, UInt32 stateSub) {
    m_state = state;
    m_stateSub = stateSub;
    Dbg("changeState() : m_state[");
    MonLib::PutDec(state, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr("] : m_stateSub[", PlayerMcmd::DbgMsgFlag);
    MonLib::PutDec(stateSub, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr("]\r\n", PlayerMcmd::DbgMsgFlag);
    log::Put(kLogKind, kLogMain, kLogChangeState, state & 0xFFFF, stateSub & 0xFFFF, 2);
}

void PlayMedia::SetCancelFlag(bool on) {
    m_cancelFlag = on ? CANCEL_ON : CANCEL_RESERVE;
    log::Put(kLogKind, kLogMain, kLogSetCancel, m_cancelFlag, 0, 0);
    Dbg(on ? "SetCancelFlag() : [CANCEL_ON]\r\n" : "SetCancelFlag() : [CANCEL_RESERVE]\r\n");
}

void PlayMedia::ClearCancelFlag() {
    log::Put(kLogKind, kLogMain, kLogClearCancel, 0, 0, 0);
    m_cancelFlag = CANCEL_OFF;
    Dbg("ClearCancelFlag() : [CANCEL_OFF]\r\n");
}

void PlayMedia::SendMessage(UInt32 id, const void* data, UInt32 size, UInt32 result) {
    if (size > kCallbackDataSize) {
        Err("########## Send Size is Over !!!    #############################\r\n");
        MonLib::PutStr(" > buffer size [", PlayerMcmd::ErrMsgFlag);
        MonLib::PutDec(kCallbackDataSize, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("]\r\n > data size   [", PlayerMcmd::ErrMsgFlag);
        MonLib::PutDec(size, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("]\r\n", PlayerMcmd::ErrMsgFlag);
        return;
    }
    PlayMediaCallbackEntry* entry = nullptr;
    if (sendCallbackQue.GetCount() >= m_callbackEntryLimit || GetFreeCallbackEntry(&entry) == 0) {
        Err("SendMessage() : no free callback entry, the callback is dropped.\r\n");
        return;
    }
    entry->Id = id;
    entry->result = result;
    entry->Size = size;
    if (size != 0 && data != nullptr) CopyData(entry->data, data, size);
    PutSendCallbackEntry(entry);
    m_callbackPendingFlag = true;
}

UInt32 PlayMedia::GetSendCallbackEntry(PlayMediaCallbackEntry** entry) {
    LinkNode* node = sendCallbackQue.GetHead();
    if (node == nullptr || sendCallbackQue.GetCount() == 0) return 0;
    sendCallbackQue.Remove(node);
    *entry = EntryOf(node);
    return 1;
}

UInt32 PlayMedia::GetFreeCallbackEntry(PlayMediaCallbackEntry** entry) {
    LinkNode* node = freeCallbackQue.GetHead();
    if (node == nullptr || freeCallbackQue.GetCount() == 0) return 0;
    freeCallbackQue.Remove(node);
    *entry = EntryOf(node);
    return 1;
}

void PlayMedia::PutFreeCallbackEntry(PlayMediaCallbackEntry* entry) { freeCallbackQue.AddTail(&entry->link); }
void PlayMedia::PutSendCallbackEntry(PlayMediaCallbackEntry* entry) { sendCallbackQue.AddTail(&entry->link); }

void PlayMedia::NotifySequenceCallback(UInt32 id, void* data, UInt32 size, UInt32 result) {
    if (mp_sequenceCallback != nullptr) mp_sequenceCallback(id, data, size, result, mp_sequenceCallbackUser);
}

void PlayMedia::DeliverCallbacks() {
    while (m_callbackPendingFlag) {
        PlayMediaCallbackEntry* entry = nullptr;
        if (GetSendCallbackEntry(&entry) == 0) {
            m_callbackPendingFlag = false;
            break;
        }
        NotifySequenceCallback(entry->Id, entry->data, entry->Size, entry->result);
        PutFreeCallbackEntry(entry);
        if (sendCallbackQue.GetCount() == 0) m_callbackPendingFlag = false;
    }
}

void PlayMedia::PrintEntryId(UInt32 category, UInt32 groupId, UInt32 contentId) {
    static constexpr const char* kCategory[] = {"Original", "PlayList", "Highlight"};
    const bool on = PlayerMcmd::InfMsgFlag;
    MonLib::PutStr("  : entryId\r\n    - category [", on);
    MonLib::PutDec(category, on);
    MonLib::PutStr(".", on);
    MonLib::PutStr(category < 3 ? kCategory[category] : "unknown", on);
    MonLib::PutStr("]\r\n    - groupId [", on);
    MonLib::PutDec(groupId, on);
    MonLib::PutStr("]\r\n    - contentId [", on);
    MonLib::PutDec(contentId, on);
    MonLib::PutStr("]\r\n", on);
}

void PlayMedia::CopyData(void* destination, const void* source, UInt32 length) {
    if (length != 0) std::memcpy(destination, source, length);
}

void PlayMedia::FillData(void* buffer, UInt8 value, UInt32 length) {
    if (length != 0) std::memset(buffer, value, length);
}

const char* PlayMedia::GetSpeedName(UInt32 id) {
    return id < sizeof(kSpeedName) / sizeof(kSpeedName[0]) ? kSpeedName[id] : ".unknown";
}

void PlayMedia::PrintMemoryInfo() {
    MonLib::PutStr(kHead);
    MonLib::PutStr("### Player Memory Information ###\r\n  m_setMemoryFlag : ");
    MonLib::PutStr(m_setMemoryFlag ? "true\r\n" : "false\r\n");
    MonLib::PutStr("  Name                    L.addr     P.addr     size       offset\r\n");
    for (UInt32 i = 0; i < kUnnamedArea; ++i) {
        const MemAreaInfo& area = m_area[i];
        MonLib::PutStr("  ");
        MonLib::PutStr(kAreaName[i]);
        for (size_t pad = std::strlen(kAreaName[i]); pad < 24; ++pad) MonLib::PutSpace();
        const bool shown = area.size != 0 || i == kSpuES;
        if (shown) {
            MonLib::PutHex(8, Address(area.logical));
            MonLib::PutStr("   ");
            MonLib::PutHex(8, area.physical);
        } else {
            MonLib::PutStr("--------   --------");
        }
        MonLib::PutStr("   ");
        MonLib::PutHex(8, area.size);
        MonLib::PutStr("   ");
        if (shown) {
            MonLib::PutHex(8, static_cast<UInt32>(area.offset));
        } else {
            MonLib::PutStr("--------");
        }
        MonLib::PutCrLf();
    }
}

void PlayMedia::PrintCallbackQueueInfo() {
    MonLib::PutStr("  freeCallbackQue count : ");
    MonLib::PutDec(freeCallbackQue.GetCount());
    MonLib::PutStr("\r\n  sendCallbackQue count : ");
    MonLib::PutDec(sendCallbackQue.GetCount());
    MonLib::PutCrLf();
    UInt32 index = 0;
    for (LinkNode* node = sendCallbackQue.GetHead(); node != nullptr && index < sendCallbackQue.GetCount();
         node = node->mp_next, ++index) {
        const PlayMediaCallbackEntry* entry = EntryOf(node);
        MonLib::PutStr("    [");
        MonLib::PutDec(index);
        MonLib::PutStr("] Id[0x");
        MonLib::PutHex(8, entry->Id);
        MonLib::PutStr("] result[0x");
        MonLib::PutHex(8, entry->result);
        MonLib::PutStr("] Size[0x");
        MonLib::PutHex(8, entry->Size);
        MonLib::PutStr("]\r\n");
    }
}

void PlayMedia::PrintFilterInfo() {
    MonLib::PutStr(kHead);
    MonLib::PutStr("# Player Filter Information\r\n");
    HexLine("  1st DCF instance          : ", Address(mp_dcf));
    HexLine("  1st DFS instance          : ", Address(mp_dfs));
    HexLine("  1st DriveMonitor instance : ", Address(mp_driveMonitor));
}

void PlayMedia::PrintControlInfo() {
    MonLib::PutStr(kHead);
    MonLib::PutStr("# Player Control Information\r\n  Path[");
    MonLib::PutStr(m_path);
    MonLib::PutStr("]\r\n");
}

void PlayMedia::SetEnterPbStandbyParam(UInt32, void*) {}
void PlayMedia::SetPbStartParamByPath(UInt32, void*, UInt32) {}
void PlayMedia::SetPbStartParam(void*, void*, void*, void*, UInt32, UInt32, UInt8, UInt8, UInt8, void*, void*, void*) {}
void PlayMedia::SetChangePbSpeedParam(UInt32) {}
void PlayMedia::SetResumePbStartParam(UInt32, void*, void*, UInt8, UInt8, UInt8) {}
void PlayMedia::SetChangePbPositionParamByPath(UInt32, void*, UInt32) {}
void PlayMedia::SetChangePbPositionParam(void*, void*, void*, void*, UInt32) {}
UInt32 PlayMedia::GetResumeInfo(void*) { return 0; }
UInt32 PlayMedia::GetCopyInhibitInfo() { return 0; }
UInt32 PlayMedia::GetEditInfo(UInt8*) { return 0; }
UInt32 PlayMedia::PrintPlayerState() { return 0; }
