#include "mpr/player/play_hs_index.h"

#include <cstring>

#include "mpr/utils/mon_lib.h"

namespace {

constexpr const char* kHsHead = "[PlayHSIndex] : ";

void hs_dec_line(const char* label, UInt32 value) {
    MonLib::PutStr(kHsHead);
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void hs_hex_line(const char* label, UInt32 value) {
    MonLib::PutStr(kHsHead);
    MonLib::PutStr(label);
    MonLib::PutHex(8, value);
    MonLib::PutCrLf();
}

}  // namespace

PlayHSIndex::PlayHSIndex(void* owner, PlayFilterCallback filterCallback, UInt32 filterIdBase, UInt32 filterIdMask)
    : PlayMedia(owner, filterCallback), m_filterIdBase(filterIdBase), m_filterIdMask(filterIdMask) {
    changeState(STATE_IDLE, 0);
}

void PlayHSIndex::SetStartList(const IndexPlayer::IndexPbStartParam* entries, UInt32 listNum, UInt8 bCommonAreaInfo,
                               const IndexPlayer::AreaInfo& commonAreaInfo) {
    if (listNum > IndexPlayer::kListMax || (listNum > 0 && entries == nullptr)) return;
    for (UInt32 i = 0; i < listNum; ++i) m_startList[i] = entries[i];
    m_startListNum = listNum;
    m_bCommonAreaInfo = bCommonAreaInfo;
    if (bCommonAreaInfo != 0) m_commonAreaInfo = commonAreaInfo;
}

void PlayHSIndex::ProcessEvent(void* data) {
    ++m_eventCount;
    PlayMedia::ProcessEvent(data);
}

const char* PlayHSIndex::GetStateName(UInt32 state) {
    switch (state) {
    case STATE_INIT: return "INIT";
    case STATE_IDLE: return "IDLE";
    case STATE_INDEX: return "INDEX";
    default: return "unknown";
    }
}

void PlayHSIndex::PrintStateInfo() {
    MonLib::PutStr(kHsHead);
    MonLib::PutStr("# PlayHSIndex State Information\r\n");
    MonLib::PutStr(kHsHead);
    MonLib::PutStr("  m_state          : ");
    MonLib::PutDec(m_state);
    MonLib::PutStr(" (");
    MonLib::PutStr(GetStateName(m_state));
    MonLib::PutStr(")\r\n");
    hs_dec_line("  m_stateSub       : ", m_stateSub);
    hs_dec_line("  m_waitRunFlag    : ", m_waitRunFlag);
    hs_hex_line("  m_errCode        : 0x", m_errCode);
    hs_hex_line("  m_indicateErrCd  : 0x", m_indicateErrorCode);
    hs_dec_line("  m_eventCount     : ", m_eventCount);
    hs_dec_line("  m_doneCount      : ", m_doneCount);
    hs_dec_line("  m_startListNum   : ", m_startListNum);
    hs_dec_line("  m_bCommonArea    : ", m_bCommonAreaInfo);
    hs_dec_line("  m_cancelFlag     : ", m_cancelFlag);
    hs_dec_line("  m_mediaType      : ", m_mediaType);
    hs_hex_line("  m_filterIdBase   : 0x", m_filterIdBase);
}
