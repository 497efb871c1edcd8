// The filter side of one movie playback: the state machine asks it to send commands to
// the reader, demultiplexer and decoder and to turn their result codes into player result
// codes. So far: the media type of a playback application type, the per-format media
// controls with their result-code maps, and the common result-code table in front of them.
#pragma once

#include "mpr/utils/mpr_types.h"

class MovieDecoderIf;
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
    // Opens the read of an entry (use the given start EP, entry, continuous play, skip count,
    // coding type, start EP, update the resume): 0 once the reader was asked; a control
    // without a reader answers 0x1C000003.
    virtual UInt32 Ready(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                         UInt32 codingType, Int64 start, bool updateResume);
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
    // Forwarded to the media control; 0x1C000003 without one.
    UInt32 Ready(bool useGivenStart, const PlayMovieFtCtrlMedia::EntryId& entryId, bool continuous, Int32 skipNum,
                 UInt32 codingType, Int64 start, bool updateResume);
    void SetPlayOutEntryId(bool valid, const PlayMovieFtCtrlMedia::EntryId& entryId);

    // Overrides M, N and SkipNum of the owner's slow, cue and review speeds with the
    // nonzero one-byte EEPROM settings of the device and media type (a REVIEW SkipNum
    // takes the byte's negative); the SkipNum items are those of the owner's TV system.
    void GetSpeedParamFromEeprom(UInt32 deviceType);
    // Backward for the review, reverse-slow, reverse-step and reverse speeds.
    static bool IsBackwardSpeed(UInt32 speed);

    // ---- the movie decoder, owned here ---------------------------------------------------
    // Creates the decoder once and hands it to the owner; always 0.
    UInt32 CreateMovieDecoder();
    MovieDecoderIf* GetMovieDecoder() const { return mp_movieDecoder; }
    // The owner's three enter bytes to the decoder; 0x1C000010 without a decoder.
    UInt32 SetDecoderEnterParam();
    // One decoder command as it is (the machine logs ENTER and EXIT itself); 0x1C000010
    // without a decoder.
    UInt32 MovieDecoderControl(UInt32 command);
    UInt32 MovieDecoderRun();
    UInt32 MovieDecoderNextFrame();
    UInt32 MovieDecoderStop();
    // The effect commands: 0 or the converted decoder result.
    UInt32 EffectClose();
    UInt32 EffectBreak();
    UInt32 EffectRestart();
    // The owner's effect areas to the decoder, then CMD_EFFECT_OPEN; 0 or the converted result.
    UInt32 SetEffectParam();
    // Where the decoder comes from (tests put a scripted one in).
    static MovieDecoderIf* (*mp_makeMovieDecoder)();

private:
    UInt32 EffectCommand(UInt32 command, const char* text, const char* failText);

    MovieDecoderIf* mp_movieDecoder = nullptr;
    PlayMovieCam* mp_playMovie;
    PlayMovieFtCtrlMedia* mp_ftCtrlMedia = nullptr;
    int m_mediaType = kMediaNone;
    int m_prevMediaType = kMediaNone;
};
