// PlayHSIndex: the index player's index-playback sequence, as far as its player uses it now:
// the filter-id block its filters' callbacks carry, the start list the player hands it for
// the next index playback, and its state print. The index playback itself (reading each
// content's thumbnail frame into its area) comes with the playback engine.
#pragma once

#include "mpr/player/index_player.h"
#include "mpr/player/play_media.h"

class PlayHSIndex : public PlayMedia {
public:
    enum State : UInt32 { STATE_INIT = 0, STATE_IDLE = 1, STATE_INDEX = 2 };

    // The filters the sequence makes take ids from base + 1 up, inside `mask`'s block.
    PlayHSIndex(void* owner, PlayFilterCallback filterCallback, UInt32 filterIdBase, UInt32 filterIdMask);

    // The next start's list: the first listNum entries (at most 32) and the common area,
    // used only when its flag is set.
    void SetStartList(const IndexPlayer::IndexPbStartParam* entries, UInt32 listNum, UInt8 bCommonAreaInfo,
                      const IndexPlayer::AreaInfo& commonAreaInfo);

    // "[PlayHSIndex] : # PlayHSIndex State Information" and the state's lines.
    void PrintStateInfo() override;
    void ProcessEvent(void* data) override;

    UInt32 GetFilterIdBase() const { return m_filterIdBase; }
    UInt32 GetFilterIdMask() const { return m_filterIdMask; }
    UInt32 GetStartListNum() const { return m_startListNum; }
    const IndexPlayer::IndexPbStartParam& GetStartEntry(UInt32 i) const { return m_startList[i]; }
    bool HasCommonArea() const { return m_bCommonAreaInfo != 0; }
    UInt32 GetEventCount() const { return m_eventCount; }
    static const char* GetStateName(UInt32 state);

private:
    UInt32 m_filterIdBase;
    UInt32 m_filterIdMask;
    IndexPlayer::IndexPbStartParam m_startList[IndexPlayer::kListMax] = {};
    UInt32 m_startListNum = 0;
    UInt8 m_bCommonAreaInfo = 0;
    IndexPlayer::AreaInfo m_commonAreaInfo = {0, 0, 0};
    UInt32 m_eventCount = 0;       // events taken since the start
    UInt32 m_waitRunFlag = 0;      // a command waits for the running one
    UInt32 m_doneCount = 0;        // contents played in the running index playback
};
