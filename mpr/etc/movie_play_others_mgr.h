// The stream attributes of the picture on screen: video, audio, entry id, file and edit
// information kept in the locked record Others, with a report to the player for each
// change of video, audio or entry.
#pragma once

#include "mpr/etc/movie_play_unit_mgr.h"
#include "mpr/utils/others.h"

struct OthersEntry {
    UInt32 state;
    UInt32 startField;
    Int32 videoCoding;
    UInt32 aspectRatio;
    UInt32 horizontalSize;
    UInt32 verticalSize;
    UInt32 videoFormat;
    Int32 audioCoding;
    UInt32 audioChannels;
    UInt8 photoMovie;
    UInt8 titleProtect;
    UInt32 entryId[3];
    UInt32 position;
    UInt8 deleteProhibit;
    char directoryName[9];
    char fileName[13];
};

// The mappings of the raw values into what the player is told.
namespace OthersMap {
UInt32 VideoCodec(Int32 raw);
UInt32 AspectRatio(UInt32 raw);
UInt32 VideoFormat(UInt32 raw);
UInt32 AudioCodec(Int32 raw);
UInt32 AudioChannels(UInt32 raw);
}  // namespace OthersMap

class MoviePlayOthersMgr : public MoviePlayUnitMgr<OthersEntry> {
public:
    // Positions of the fields in the record's video words.
    enum VideoWord : int { kCodec = 0, kAspect = 1, kHorizontal = 2, kVertical = 3, kFormat = 7 };

    explicit MoviePlayOthersMgr(MoviePlayEtc* owner);
    ~MoviePlayOthersMgr() override;

    Others& Record() { return m_record; }

protected:
    OthersEntry MakeEntry(const VpiSyncInfo& info) override;
    bool Accepts(const OthersEntry& entry) const override { return entry.startField != 0; }
    void TakeCurrent(const OthersEntry& entry) override {
        m_current = entry;
        mb_haveCurrent = true;
    }
    // The report: stores the mapped values and tells the player what changed.
    void Publish() override;
    void OnInit() override {
        m_record.Reset();
        mb_haveCurrent = false;
    }

private:
    Others m_record;
    OthersEntry m_current{};
    bool mb_haveCurrent = false;  // no report before a unit has become current
};
