#include "mpr/player/play_media_info.h"

#include <cstdint>
#include <cstring>

#include "mpr/mmgr/mmgr.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_media_info {
const char kMediaHead[] = "[PlayMediaInfo] : ";
const char kMemHead[] = "[PlayMemInfo] : ";

void Dbg(const char* head, const char* text) {
    MonLib::PutStr(head, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::DbgMsgFlag);
    MonLib::PutCrLf(PlayerMcmd::DbgMsgFlag);
}

void Err(const char* head, const char* text) {
    MonLib::PutStr(head, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
    MonLib::PutCrLf(PlayerMcmd::ErrMsgFlag);
}

// Addresses are shown in the console's eight digits: the low word on this host.
void PutAddress(const void* p) { MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(p))); }

// Null names an area the dump leaves out.
const char* const kAreaName[PlayMemInfo::kAreaNum] = {
    "decVideoEs", "decVideoPi", "decVideoInfo", "decAudioEs", "decAudioPi", "decAudioInfo",
    "decVideoCtrlInfo", "PS/TS_Stream_Buffer", "stillInfo", "Still_Stream_Buffer", "dmx_DMALinkListArea",
    "AdecHostStatusArea", "AdecDecoderStatusArea", "MdecHostStatusArea", "MdecDecoderStatusArea",
    "SdecHostStatusArea", "SdecDecoderStatusArea", "mvSearch", nullptr, nullptr, nullptr, "effectPi",
    "effectHost2mdec", "effectMdec2host"};

void PutRule() {
    MonLib::PutStr("  ");
    for (int i = 0; i < 65; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
}
}  // namespace play_media_info

namespace pmi = play_media_info;

// ---- PlayMediaInfo ----------------------------------------------------------------------

PlayMediaInfo::PlayMediaInfo() {
    pmi::Dbg(pmi::kMediaHead, "new PlayMediaInfo");
    pmi::Dbg(pmi::kMediaHead, "End of new PlayMediaInfo");
}

PlayMediaInfo::~PlayMediaInfo() {
    pmi::Dbg(pmi::kMediaHead, "delete PlayMediaInfo");
    pmi::Dbg(pmi::kMediaHead, "End of delete PlayMediaInfo");
}

UInt32 PlayMediaInfo::SetMediaInfo(MMgr* mmgr) {
    pmi::Dbg(pmi::kMediaHead, "SetMediaInfo");
    if (mmgr == nullptr) {
        pmi::Err(pmi::kMediaHead, "SetMediaInfo(): mmgr == NULL");
        return PlayErr::kInvalidArg;
    }
    mp_mmgr = mmgr;
    mp_bgmIfo = mmgr->GetBgmIfo();
    mp_dfs = static_cast<dfs_If*>(mmgr->GetDfsIf());
    mpp_dcf = mmgr->GetDcf();
    mp_driveMonitor = mmgr->GetDriveMonitor();
    mb_setMediaInfoFlag = true;
    return 0;
}

DriveMonitor* PlayMediaInfo::GetDriveMonitorInstance() {
    pmi::Dbg(pmi::kMediaHead, "GetDriveMonitorInstance");
    if (!mb_setMediaInfoFlag) {
        pmi::Err(pmi::kMediaHead, "GetDriveMonitorInstance(): mb_setMediaInfoFlag == false");
        return nullptr;
    }
    if (mp_driveMonitor == nullptr) pmi::Err(pmi::kMediaHead, "GetDriveMonitorInstance(): mp_driveMonitor == NULL");
    return mp_driveMonitor;
}

void** PlayMediaInfo::GetDcfInstance() {
    pmi::Dbg(pmi::kMediaHead, "GetDcfInstance");
    if (!mb_setMediaInfoFlag) {
        pmi::Err(pmi::kMediaHead, "GetDcfInstance(): mb_setMediaInfoFlag == false");
        return nullptr;
    }
    if (mpp_dcf == nullptr || *mpp_dcf == nullptr) {
        pmi::Err(pmi::kMediaHead, "GetDcfInstance(): mpp_dcf == NULL");
        return nullptr;
    }
    return mpp_dcf;
}

dfs_If* PlayMediaInfo::GetDfsInstance() {
    pmi::Dbg(pmi::kMediaHead, "GetDfsInstance");
    if (!mb_setMediaInfoFlag) {
        pmi::Err(pmi::kMediaHead, "GetDfsInstance(): mb_setMediaInfoFlag == false");
        return nullptr;
    }
    if (mp_dfs == nullptr) pmi::Err(pmi::kMediaHead, "GetDfsInstance(): mp_dfs == NULL");
    return mp_dfs;
}

void* PlayMediaInfo::GetBgmIfoInstance() {
    pmi::Dbg(pmi::kMediaHead, "GetBgmIfoInstance");
    if (!mb_setMediaInfoFlag) {
        pmi::Err(pmi::kMediaHead, "GetBgmIfoInstance(): mb_setMediaInfoFlag == false");
        return nullptr;
    }
    if (mp_bgmIfo == nullptr) pmi::Err(pmi::kMediaHead, "GetBgmIfoInstance(): mp_bgmIfo == NULL");
    return mp_bgmIfo;
}

void PlayMediaInfo::ShowDebugInfo() {
    pmi::Dbg(pmi::kMediaHead, "ShowDebugInfo");
    MonLib::PutStr(pmi::kMediaHead);
    MonLib::PutCrLf();
    MonLib::PutStr("  : mb_setMediaInfoFlag [");
    MonLib::PutStr(mb_setMediaInfoFlag ? "true" : "false");
    MonLib::PutStr("]");
    MonLib::PutCrLf();
    const struct {
        const char* label;
        const void* value;
    } rows[] = {{"  : mp_mmgr         0x", mp_mmgr},
                {"  : mp_bgmIfo       0x", mp_bgmIfo},
                {"  : mp_dfs          0x", mp_dfs},
                {"  : mpp_dcf         0x", mpp_dcf},
                {"  : mp_driveMonitor 0x", mp_driveMonitor}};
    for (const auto& row : rows) {
        MonLib::PutStr(row.label);
        pmi::PutAddress(row.value);
        MonLib::PutCrLf();
    }
}

// ---- PlayMemInfo ------------------------------------------------------------------------

const UInt32 PlayMemInfo::kTableEntry[kAreaNum] = {0,  1,  2,  3,  4,  5,  6,  11, 12, 13, 15, 20,
                                                   21, 22, 23, 24, 25, 28, 39, 40, 41, 42, 43, 44};

PlayMemInfo::PlayMemInfo() {
    pmi::Dbg(pmi::kMemHead, "new PlayMemInfo");
    for (MemAreaInfo& area : m_area) area.Init(false);
    pmi::Dbg(pmi::kMemHead, "End of new PlayMemInfo");
}

PlayMemInfo::~PlayMemInfo() {
    pmi::Dbg(pmi::kMemHead, "delete PlayMemInfo");
    pmi::Dbg(pmi::kMemHead, "End of delete PlayMemInfo");
}

void PlayMemInfo::SetMemInfo(const MemInfo::MemTbl& table) {
    pmi::Dbg(pmi::kMemHead, "SetMemInfo");
    for (UInt32 i = 0; i < kAreaNum; ++i) m_area[i] = table[kTableEntry[i]];
    mb_setMemInfoFlag = true;
}

UInt32 PlayMemInfo::GetMemInfo(MemAreaInfo (&out)[kAreaNum]) {
    pmi::Dbg(pmi::kMemHead, "GetMemInfo");
    if (!mb_setMemInfoFlag) {
        pmi::Err(pmi::kMemHead, "GetMemInfo(): mb_setMemInfoFlag == false");
        return PlayErr::kNotReady;
    }
    for (UInt32 i = 0; i < kAreaNum; ++i) out[i] = m_area[i];
    return 0;
}

void PlayMemInfo::PrintMemInfo() {
    pmi::Dbg(pmi::kMemHead, "PrintMemInfo");
    MonLib::PutStr(pmi::kMemHead);
    MonLib::PutStr("\r\n ### Play Memory Information ###");
    MonLib::PutCrLf();
    MonLib::PutStr("  : mb_setMemInfoFlag [");
    MonLib::PutStr(mb_setMemInfoFlag ? "true" : "false");
    MonLib::PutStr("]");
    MonLib::PutCrLf();
    pmi::PutRule();
    MonLib::PutStr("  Name                  L.addr     P.addr     size       offset");
    MonLib::PutCrLf();
    pmi::PutRule();
    for (UInt32 i = 0; i < kAreaNum; ++i) {
        if (pmi::kAreaName[i] == nullptr) continue;
        const MemAreaInfo& area = m_area[i];
        MonLib::PutStr(pmi::kAreaName[i]);
        for (std::size_t n = std::strlen(pmi::kAreaName[i]); n < 22; ++n) MonLib::PutChar('.');
        MonLib::PutStr("[");
        pmi::PutAddress(area.logical);
        MonLib::PutStr("] [");
        MonLib::PutHex(8, area.physical);
        MonLib::PutStr("] [");
        MonLib::PutHex(8, area.size);
        MonLib::PutStr("] [");
        MonLib::PutHex(8, static_cast<UInt32>(area.offset));
        MonLib::PutStr("]");
        MonLib::PutCrLf();
    }
}
