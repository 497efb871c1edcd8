// The filter side of one movie playback: the state machine asks it to send commands to
// the reader, demultiplexer and decoder and to turn their result codes into player result
// codes. So far: the media type of a playback application type, the per-format media
// controls with their result-code maps, and the common result-code table in front of them.
#pragma once

#include "mpr/utils/mpr_types.h"

class PlayMovieCam;
class PlayMovieFtCtrl;

// The format-specific half of the filter control (one per container format).
class PlayMovieFtCtrlMedia {
public:
    struct EntryId {
        UInt32 category;
        UInt32 groupId;
        UInt32 contentId;
    };

    explicit PlayMovieFtCtrlMedia(PlayMovieFtCtrl* ftCtrl) : mp_ftCtrl(ftCtrl) {}
    virtual ~PlayMovieFtCtrlMedia() = default;
    PlayMovieFtCtrlMedia(const PlayMovieFtCtrlMedia&) = delete;
    PlayMovieFtCtrlMedia& operator=(const PlayMovieFtCtrlMedia&) = delete;

    virtual UInt32 SetRegionId(UInt32) { return 0; }
    virtual UInt32 IsReverseStartFromEnd() { return 0; }
    virtual UInt32 ClearInfoTable() { return 0; }
    // The player code of a reader code the filter control's own table leaves open.
    virtual UInt32 ConvertErrorCode(UInt32 code) = 0;

    void SetPlayOutEntryId(bool valid, const EntryId& entryId);
    bool IsPlayOutValid() const { return mb_isPlayOutValid; }
    const EntryId& GetPlayOutEntryId() const { return m_playOutEntryId; }

protected:
    PlayMovieFtCtrl* mp_ftCtrl;
    bool mb_isPlayOutValid = false;
    EntryId m_playOutEntryId = {};
};

class PlayMovieFtCtrlHdAvc : public PlayMovieFtCtrlMedia {
public:
    using PlayMovieFtCtrlMedia::PlayMovieFtCtrlMedia;
    UInt32 ConvertErrorCode(UInt32 code) override;
};

// The still camera's AVCHD control: a backward start begins at the end of the entry.
class PlayMovieFtCtrlHdAvcDsc : public PlayMovieFtCtrlHdAvc {
public:
    using PlayMovieFtCtrlHdAvc::PlayMovieFtCtrlHdAvc;
    UInt32 IsReverseStartFromEnd() override { return 1; }
};

class PlayMovieFtCtrlMp4Dsc : public PlayMovieFtCtrlMedia {
public:
    using PlayMovieFtCtrlMedia::PlayMovieFtCtrlMedia;
    UInt32 ConvertErrorCode(UInt32 code) override;
};

class PlayMovieFtCtrl {
public:
    // Media types: 2 AVCHD, 4 MP4 (the two with a media control), 1 and 3 others.
    enum MediaType : int { kMediaNone = 0, kMediaType1 = 1, kMediaAvcHd = 2, kMediaType3 = 3, kMediaMp4 = 4 };

    explicit PlayMovieFtCtrl(PlayMovieCam* playMovie = nullptr) : mp_playMovie(playMovie) {}
    virtual ~PlayMovieFtCtrl();
    PlayMovieFtCtrl(const PlayMovieFtCtrl&) = delete;
    PlayMovieFtCtrl& operator=(const PlayMovieFtCtrl&) = delete;

    // The media type of a playback application type (0 AVCHD, 1, 2, 3 and 4 MP4); 0 for
    // an unknown type.
    static int MediaTypeOf(UInt32 pbAppType);
    // The media control of a media type, or null where the type has none.
    PlayMovieFtCtrlMedia* NewFtCtrlMedia(int mediaType);
    // Keeps the media control of the media type (the current one when the type is the
    // same, else a new one); 0x1C000003 when the type has none.
    UInt32 SelectFtCtrlMedia(int mediaType);
    PlayMovieFtCtrlMedia* GetFtCtrlMedia() const { return mp_ftCtrlMedia; }

    // The player result code of a filter result code.
    UInt32 ConvertErrorCode(UInt32 code);

    // Overrides M, N and SkipNum of the owner's slow, cue and review speeds with the
    // nonzero one-byte EEPROM settings of the device and media type (a REVIEW SkipNum
    // takes the byte's negative); the SkipNum items are those of the owner's TV system.
    void GetSpeedParamFromEeprom(UInt32 deviceType);
    // Backward for the review, reverse-slow, reverse-step and reverse speeds.
    static bool IsBackwardSpeed(UInt32 speed);

private:
    PlayMovieCam* mp_playMovie;
    PlayMovieFtCtrlMedia* mp_ftCtrlMedia = nullptr;
    int m_mediaType = kMediaNone;
    int m_prevMediaType = kMediaNone;
};
