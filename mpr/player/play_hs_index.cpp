#include "mpr/player/play_hs_index.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "mpr/player/index_player.h"
#include "mpr/utils/mon_lib.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace {

sys::Mutex s_frameLock;
std::vector<UInt8> s_frame;  // empty: the grey ramp

// The frame of a content into `out` (kFrameBytes).
void hs_frame(UInt8* out) {
    std::lock_guard<sys::Mutex> hold(s_frameLock);
    if (s_frame.size() == PlayHSIndex::kFrameBytes) {
        std::memcpy(out, s_frame.data(), s_frame.size());
        return;
    }
    for (UInt32 y = 0; y < PlayHSIndex::kFrameHeight; ++y) {
        for (UInt32 x = 0; x < PlayHSIndex::kFrameWidth; x += 2) {
            UInt8* at = out + (y * PlayHSIndex::kFrameWidth + x) * 2;
            at[0] = static_cast<UInt8>(16 + x + y / 2);
            at[1] = 128;
            at[2] = static_cast<UInt8>(17 + x + y / 2);
            at[3] = 128;
        }
    }
}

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
    changeState(STATE_INIT, 0);
}

bool PlayHSIndex::SetFrame(const UInt8* frame, UInt32 size) {
    if (frame == nullptr || size != kFrameBytes) return false;
    std::lock_guard<sys::Mutex> hold(s_frameLock);
    s_frame.assign(frame, frame + size);
    return true;
}

void PlayHSIndex::ClearFrame() {
    std::lock_guard<sys::Mutex> hold(s_frameLock);
    s_frame.clear();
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
    const UInt32 refused = kErrSequence;
    switch (m_eventId) {
    case IndexPlayer::kCmdEnterPbStandby: {
        const UInt32 code = m_state == STATE_INIT ? 0 : refused;
        if (code == 0) changeState(STATE_IDLE, 0);
        SendMessage(IndexPlayer::kCbEnterPbStandby, &code, sizeof code, code);
        break;
    }
    case IndexPlayer::kCmdExitPbStandby: {
        const UInt32 code = m_state == STATE_IDLE ? 0 : refused;
        if (code == 0) changeState(STATE_INIT, 0);
        SendMessage(IndexPlayer::kCbExitPbStandby, &code, sizeof code, code);
        break;
    }
    case IndexPlayer::kCmdIndexPbStart:
        if (m_state != STATE_IDLE) {
            SendMessage(IndexPlayer::kCbIndexPbStart, &refused, sizeof refused, refused);
            break;
        }
        PlayList();
        break;
    case IndexPlayer::kCmdCancelIndexPbStart:
        // The list is played within its start: nothing runs to be cancelled.
        break;
    default:
        PlayMedia::ProcessEvent(data);
        return;
    }
    DeliverCallbacks();
}

void PlayHSIndex::PlayList() {
    changeState(STATE_INDEX, 0);
    m_doneCount = 0;
    UInt32 end = 0;
    for (UInt32 i = 0; i < m_startListNum; ++i) {
        if (m_cancelFlag != CANCEL_OFF) {
            end = kErrCancelled;
            break;
        }
        const IndexPlayer::IndexPbStartParam& entry = m_startList[i];
        const IndexPlayer::AreaInfo& area = entry.areaInfo.pPixelBufferArea != 0 || m_bCommonAreaInfo == 0
                                                ? entry.areaInfo
                                                : m_commonAreaInfo;
        MovieThumbnailDecoded decoded{};
        UInt8* out = area.width == kFrameWidth && area.height == kFrameHeight
                         ? static_cast<UInt8*>(hw::ram_ptr(area.pPixelBufferArea, kFrameBytes))
                         : nullptr;
        if (out == nullptr) {
            decoded.errCd = kErrArea;
        } else {
            hs_frame(out);
            decoded.bThumbnailInfoValid = 1;
            decoded.protectInfo = 1;  // read-write
            decoded.aspectInfo = 0;
            decoded.xSize = kFrameWidth;
            decoded.ySize = kFrameHeight;
        }
        ++m_doneCount;
        SendMessage(IndexPlayer::kCbMovieThumbnailDecoded, &decoded, sizeof decoded, decoded.errCd);
    }
    changeState(STATE_IDLE, 0);
    SendMessage(IndexPlayer::kCbIndexPbStart, &end, sizeof end, end);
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
