// PlayHSIndex: the index player's index-playback sequence. Entered (callback 0) and left
// (callback 1) on its player's commands; a start plays its list, for each content a frame
// of 160 x 120 in packed YCbCr 4:2:2 (Y0 Cb Y1 Cr) into the content's output area with one
// callback 3, then callback 2. Until the playback engine reads the movies, the frame is the
// one given by SetFrame (a fixture), or a grey ramp of its own.
#pragma once

#include "mpr/player/index_player.h"
#include "mpr/player/play_media.h"

class PlayHSIndex : public PlayMedia {
public:
    enum State : UInt32 { STATE_INIT = 0, STATE_IDLE = 1, STATE_INDEX = 2 };
    static constexpr UInt32 kFrameWidth = 160;
    static constexpr UInt32 kFrameHeight = 120;
    static constexpr UInt32 kFrameBytes = kFrameWidth * kFrameHeight * 2;
    static constexpr UInt32 kErrSequence = 0x1C000010;
    static constexpr UInt32 kErrArea = 0x1C000001;  // no output area, or one of another size
    static constexpr UInt32 kErrCancelled = 0x1C000004;
    // The data of callback 3, one per content.
    struct MovieThumbnailDecoded {
        UInt32 errCd;
        UInt8 bThumbnailInfoValid;
        UInt32 protectInfo;
        UInt32 aspectInfo;
        UInt32 xSize;
        UInt32 ySize;
        UInt8 bPhotoMovie;
    };
    // The frame every content gives (kFrameBytes); false, the old frame kept, for another size.
    static bool SetFrame(const UInt8* frame, UInt32 size);
    static void ClearFrame();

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
    void PlayList();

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
