// The playback graphs the filter control builds for a container format: the MP4 graph
// (the MP4 movie reader and demultiplexer feeding the movie decoder), the AVCHD graph (the
// AVCHD reader and demultiplexer feeding it, with the picture-information maker) and the
// play-etc manager beside them. They live in a library of their own above the filters, which
// link the player library; InstallPlayMovieGraphs hands their makers to the filter control.
#pragma once

#include "mpr/player/play_movie_ft_ctrl.h"

class Mp4MovieReaderFilter;
class Mp4DemultiplexFilter;
class HdAvcReaderFilter;
class HdAvcDemultiplexFilter;
class PiMakeFilter;

// The still camera's AVCHD control that builds its graph.
class PlayMovieFtCtrlHdAvcGraph : public PlayMovieFtCtrlHdAvcDsc {
public:
    explicit PlayMovieFtCtrlHdAvcGraph(PlayMovieFtCtrl* ftCtrl);
    ~PlayMovieFtCtrlHdAvcGraph() override;

    // The reader (thread 38), the demultiplexer (thread 42) and the picture-information
    // maker over the owner's areas; 0.
    UInt32 createFilter() override;
    // The maker's picture information to the decoder; 0.
    UInt32 ConnectFilter(bool effectPlay) override;
    // The maker's table cleared, the read attribute, then CMD_READY: 0, or the converted
    // failure of the clear.
    UInt32 Ready(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum, UInt32 codingType,
                 Int64 start, bool updateResume) override;
    // The EP form (the given EP; a start time of 0 the top EP, all ones the last) or the time
    // form: the reader's answer as it is.
    UInt32 SetReadAttribute(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                            UInt32 codingType, Int64 start, bool updateResume) override;
    // The current speed row's skip with an EP offset: the reader's answer as it is.
    UInt32 ChgReadAttribute(Int32 epOffset) override;
    UInt32 GetCurrentEntryId(EntryId* entry) override;
    UInt32 GetNextEntryId(const EntryId& entryId, bool forward, EntryId* next) override;
    // The entry to the reader's edit-divide query: its answer as it is.
    UInt32 SetEditDivideEntryId(const EntryId& entryId) override;
    // 0x1C000010 without the maker, else the maker's answer.
    UInt32 ClearInfoTable() override;

    HdAvcReaderFilter* GetReader() const { return mp_reader; }
    HdAvcDemultiplexFilter* GetDemultiplexer() const { return mp_dmx; }
    PiMakeFilter* GetPiMake() const { return mp_piMake; }

private:
    Int32 SkipFrame(Int32 skipNum, UInt32 codingType) const;

    HdAvcReaderFilter* mp_reader = nullptr;
    HdAvcDemultiplexFilter* mp_dmx = nullptr;
    PiMakeFilter* mp_piMake = nullptr;
};

// The MP4 control that builds its graph.
class PlayMovieFtCtrlMp4Graph : public PlayMovieFtCtrlMp4Dsc {
public:
    explicit PlayMovieFtCtrlMp4Graph(PlayMovieFtCtrl* ftCtrl);
    ~PlayMovieFtCtrlMp4Graph() override;

    // The reader (thread 0) and the demultiplexer (thread 42) over the owner's areas, each
    // reporting through the filter control; 0.
    UInt32 createFilter() override;
    // Reader to demultiplexer to decoder; effect play is refused with 0x1C000001.
    UInt32 ConnectFilter(bool effectPlay) override;
    // The read attribute, then CMD_READY: 0 or the converted refusal.
    UInt32 Ready(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum, UInt32 codingType,
                 Int64 start, bool updateResume) override;
    // The MP4 read attribute of the owner's path, start time and speed: 0 or converted.
    UInt32 SetReadAttribute(bool useGivenStart, const EntryId& entryId, bool continuous, Int32 skipNum,
                            UInt32 codingType, Int64 start, bool updateResume) override;
    // The skip of the current speed row moved on by `count` groups: 0 or converted.
    UInt32 ChgReadAttribute(Int32 count) override;
    // The MP4 control answers no entry ids: 0, the output untouched.
    UInt32 GetCurrentEntryId(EntryId*) override { return 0; }
    UInt32 GetNextEntryId(const EntryId&, bool, EntryId*) override { return 0; }
    // The entry to the reader's edit-divide query: its answer as it is.
    UInt32 SetEditDivideEntryId(const EntryId& entryId) override;

    Mp4MovieReaderFilter* GetReader() const { return mp_reader; }
    Mp4DemultiplexFilter* GetDemultiplexer() const { return mp_dmx; }

    // The 90 kHz ticks of one frame and the frames of one group of the owner's TV system.
    UInt32 FrameTick() const;
    UInt32 GroupLength() const;

private:
    Mp4MovieReaderFilter* mp_reader = nullptr;
    Mp4DemultiplexFilter* mp_dmx = nullptr;
};

// Installs the MP4 and AVCHD graphs and the play-etc manager as the filter control's makers (once is
// enough; later calls change nothing).
void InstallPlayMovieGraphs();
