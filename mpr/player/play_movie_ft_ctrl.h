// The filter side of one movie playback: the state machine asks it to send commands to
// the reader, demultiplexer and decoder and to turn their result codes into player result
// codes. So far: the media type of a playback application type, the per-format media
// controls with their result-code maps, and the common result-code table in front of them.
#pragma once

#include "mpr/utils/mpr_types.h"

class BaseFilter;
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

    // Creates the format's reader and demultiplexer (graph-building controls); 0.
    virtual UInt32 createFilter() { return 0; }
    // Connects the reader, demultiplexer and decoder; 0, or the control's refusal.
    virtual UInt32 ConnectFilter(bool effectPlay) {
        (void)effectPlay;
        return 0;
    }
    virtual UInt32 SetRegionId(UInt32) { return 0; }
    virtual UInt32 IsReverseStartFromEnd() { return 0; }
    virtual UInt32 ClearInfoTable() { return 0; }
    // Opens the read of an entry (use the given start EP, entry, continuous play, skip count,
    // coding type, start EP, update the resume): 0 once the reader was asked; a control
    // without a reader answers 0x1C000003.
    virtual UInt32 Ready(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                         UInt32 codingType, Int64 start, bool updateResume);
    // The read of an entry set again without a READY (a restart); 0x1C000003 without a reader.
    virtual UInt32 SetReadAttribute(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                                    UInt32 codingType, Int64 start, bool updateResume);
    // The read moved on by an offset within the entry; 0x1C000003 without a reader.
    virtual UInt32 ChgReadAttribute(Int32 offset);
    // The entry being read; 0x1C000003 when none is.
    virtual UInt32 GetCurrentEntryId(EntryId* entry);
    // The entry after (forward) or before an entry; 0x1C000003 when there is none.
    virtual UInt32 GetNextEntryId(const EntryId& entryId, bool forward, EntryId* next);
    // The entry the reader's edit-divide query answers for: the reader's result. A control
    // that keeps no reader of its own has nothing to hand over and answers 0.
    virtual UInt32 SetEditDivideEntryId(const EntryId& entryId) {
        (void)entryId;
        return 0;
    }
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
    // The graph of the owner's playback application type: the decoder, then the media
    // control of the type (the current one and its filters when the type is the same, else
    // a new one with new filters), then the EEPROM speed settings. 0x1C000003 for an unknown
    // type or a type without a media control.
    UInt32 CreatePlayFilters();
    // The media control's connections (0x1C000003 without one).
    UInt32 ConnectFilter(bool effectPlay);
    // The play-etc manager, made once by the installed maker: 0, or 0x1C00001A when no maker
    // is installed or it makes none.
    UInt32 CreateMoviePlayEtc();
    // The decoder and the entry count to the play-etc manager: 0, or 0x1C000010 without one.
    UInt32 SetMoviePlayEtcParam();
    // Where graph-building media controls come from: the maker gives the control of a media
    // type (null: the plain control of NewFtCtrlMedia).
    typedef PlayMovieFtCtrlMedia* (*MediaMaker)(PlayMovieFtCtrl* ftCtrl, int mediaType);
    static MediaMaker mp_makeFtCtrlMedia;
    // The owner, for the media controls.
    PlayMovieCam* GetPlayMovie() const { return mp_playMovie; }
    // The callback every filter made here reports through (context: this control); it hands
    // the filter's report to the owner's filter callback.
    static Int32 FilterEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                             void* context);
    int GetMediaType() const { return m_mediaType; }
    // The media control of a media type, or null where the type has none.
    PlayMovieFtCtrlMedia* NewFtCtrlMedia(int mediaType);
    // Keeps the media control of the media type (the current one when the type is the
    // same, else a new one); 0x1C000003 when the type has none.
    UInt32 SelectFtCtrlMedia(int mediaType);
    PlayMovieFtCtrlMedia* GetFtCtrlMedia() const { return mp_ftCtrlMedia; }
    // Takes a media control made elsewhere (owned from then on) for the media type.
    void AdoptFtCtrlMedia(PlayMovieFtCtrlMedia* media, int mediaType);

    // The player result code of a filter result code.
    UInt32 ConvertErrorCode(UInt32 code);
    // Forwarded to the media control; 0x1C000003 without one.
    UInt32 Ready(bool useGivenStart, const PlayMovieFtCtrlMedia::EntryId& entryId, bool continuous, Int32 skipNum,
                 UInt32 codingType, Int64 start, bool updateResume);
    void SetPlayOutEntryId(bool valid, const PlayMovieFtCtrlMedia::EntryId& entryId);
    UInt32 GetNextEntryId(const PlayMovieFtCtrlMedia::EntryId& entryId, bool forward,
                          PlayMovieFtCtrlMedia::EntryId* next);
    UInt32 IsReverseStartFromEnd();
    UInt32 SetReadAttribute(bool useGivenStart, const PlayMovieFtCtrlMedia::EntryId& entryId, bool continuous,
                            Int32 skipNum, UInt32 codingType, Int64 start, bool updateResume);
    UInt32 ChgReadAttribute(Int32 offset);
    UInt32 GetCurrentEntryId(PlayMovieFtCtrlMedia::EntryId* entry);
    UInt32 ClearInfoTable();

    // ---- the reader and demultiplexer of the media control --------------------------------
    void SetReadFilters(BaseFilter* reader, BaseFilter* demux);
    BaseFilter* GetMovieReader() const { return mp_movieReader; }
    BaseFilter* GetDemux() const { return mp_demux; }
    // Cancel and clear answer the reader's result; the others 0 (0x1C000010 without the filter).
    UInt32 MovieReaderCancel();
    UInt32 MovieReaderRun();
    UInt32 MovieReaderStop();
    UInt32 MovieReaderPause();
    UInt32 MovieReaderPauseRelease();
    UInt32 MovieReaderClear();
    UInt32 DemuxRun();
    UInt32 DemuxStop();
    // Decoder, demultiplexer, then reader stop; the reader's result.
    UInt32 StopAllFilters();
    // The entry to the reader, then its CMD_GET_EDIT_DIVIDE_INFO: 0, the converted failure
    // of either step, or 0x1C000010 without a reader.
    UInt32 SetEditDivideEntryId(const PlayMovieFtCtrlMedia::EntryId& entryId);

    // ---- the play-etc manager -------------------------------------------------------------
    // The manager lives above this library: its maker hands in the manager with the
    // operations the playback uses on it.
    struct PlayEtcOps {
        void (*postEvent)(void* etc, UInt32 event);
        void (*initVpiSyncInfoTable)(void* etc, bool lastFullFrame);
        void (*setPlayFormat)(void* etc, UInt32 format);
        void (*setResumeInfo)(void* etc, const UInt32 resumeInfo[12]);  // may be null
        // The decoder and the count of entries (may be null).
        void (*setParam)(void* etc, MovieDecoderIf* decoder, UInt32 count);
        // Ends the manager (may be null: the maker keeps it).
        void (*destroy)(void* etc);
        // The queries of the picture on screen (may be null: not answered).
        void (*getResumeInfo)(void* etc, UInt8 out[48]);
        void (*getEditInfo)(void* etc, UInt8 out[5]);
        bool (*isCopyInhibit)(void* etc);
    };
    const PlayEtcOps* GetPlayEtcOps() const { return mp_playEtcOps; }
    // Makes the play-etc manager with the filter callback registered (source id 8) and gives
    // its operations: 0, or the failure code. Installed by the graph library.
    typedef UInt32 (*PlayEtcMaker)(PlayMovieFtCtrl* ftCtrl, void** etc, const PlayEtcOps** ops);
    static PlayEtcMaker mp_makeMoviePlayEtc;
    void SetMoviePlayEtc(void* etc, const PlayEtcOps* ops);
    void* GetMoviePlayEtc() const { return mp_moviePlayEtc; }
    // EVENT_FACTOR_FLUSH to the manager: 0, or 0x1C000010 without one.
    UInt32 FlushMoviePlayEtc();
    void InitVpiSyncInfoTable(bool lastFullFrame);
    // The resume point to the manager; said on the error channel without one.
    void setResumeInfo(const UInt32 resumeInfo[12]);
    // 1 to the manager for AVCHD, 0 for the others; 0x1C000003 outside the media types.
    UInt32 SetPlayFormatType();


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
    // 0 with a decoder: a refused run is answered by the decoder itself.
    UInt32 MovieDecoderRun();
    UInt32 SetDecoderChangeSpeedParam(UInt32 m, UInt32 n);
    // The decoder's tables cleared before a read starts.
    UInt32 InitDecoderTable();
    // The run block of the owner's current speed row (coding type, direction, M, N, start
    // threshold 24), run mode 0.
    UInt32 SetDecoderRunParam();
    // 0 or the decoder's refusal, after which no step answer follows.
    UInt32 MovieDecoderNextFrame();
    // 0 or the decoder's refusal; a refused stop is not waited for (the owner's decoder stop
    // flag set).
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
    BaseFilter* mp_movieReader = nullptr;
    BaseFilter* mp_demux = nullptr;
    void* mp_moviePlayEtc = nullptr;
    const PlayEtcOps* mp_playEtcOps = nullptr;
    bool mb_ownsPlayEtc = false;
    UInt32 ReaderCommand(UInt32 command, const char* text, bool answerResult);
    PlayMovieCam* mp_playMovie;
    PlayMovieFtCtrlMedia* mp_ftCtrlMedia = nullptr;
    int m_mediaType = kMediaNone;
    int m_prevMediaType = kMediaNone;
};
