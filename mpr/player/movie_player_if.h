// MoviePlayerIf: the feature core's door to the movie player. Each request stores its
// parameters in the player's playback sequence on the caller's thread, then posts the bare
// command id to the player's thread, which runs it in the sequence; the sequence's
// callbacks come back renumbered as the player's events through the registered callback.
// The feature core keeps one request outstanding at a time.
#pragma once

#include "mpr/player/base_cc.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/utils/mpr_types.h"

class MoviePlayer;
struct MemAreaInfo;

class MoviePlayerIf : public BaseCcIf {
public:
    static constexpr UInt32 kUserValue = 0x1030;
    // The player's events.
    enum Event : UInt32 {
        kEvtEnterPbStandby = 0, kEvtExitPbStandby = 1, kEvtPbStart = 2, kEvtResumePbStart = 3, kEvtPbStop = 4,
        kEvtChangePbSpeed = 5, kEvtChangePbPosition = 6, kEvtGetEditDivideInfo = 7, kEvtMovieDisplayed = 8,
        kEvtInternalPbStop = 9, kEvtMoviePbTime = 10, kEvtChangeStreamAttribute = 11, kEvtChangeEntryId = 12,
        kEvtMovieAriDataSet = 13, kEvtXvYccDataUpdate = 14, kEvtGpsDataUpdate = 15
    };
    static constexpr UInt32 kNoSequencer = 0x1C000003;

    MoviePlayerIf();
    ~MoviePlayerIf() override;
    MoviePlayerIf(const MoviePlayerIf&) = delete;
    MoviePlayerIf& operator=(const MoviePlayerIf&) = delete;

    UInt32 SetCallback(UInt32 user, MprCallbackFunc fn, void* owner) override;
    BaseCc* GetComponent() override;

    // The medium: its playback application type (0 AVCHD, 3 and 4 MP4), device type, file
    // system client and drive monitor; the sequence of the type is made here. 0, or
    // kNoSequencer for a type without one (said on the console).
    UInt32 SetMMgrInfo(UInt32 pbAppType, UInt32 deviceType, void* dfs, void* driveMonitor, UInt32 tvSystem);
    // The medium's AVCHD database (hdAvcIfo_If), which the AVCHD graph's reader asks where
    // each unit lies; null for none. 0, or kNoSequencer before SetMMgrInfo.
    UInt32 SetHdAvcIfo(void* database);
    // 1 once the sequence took the table; 0 without a sequence or table.
    UInt32 SetMemoryTable(MemAreaInfo* table);

    // The requests: 0 posted, kNoSequencer without a sequence.
    UInt32 EnterPbStandby(UInt32 parameter24, bool effectPlay);
    UInt32 ExitPbStandby();
    UInt32 PbStart(const PlayMovieCam::EntryId& entry, UInt32 speed, Int32 offsetMs, Int32 regionId, bool continuous,
                   bool stopWhenTopContIsNoExist, bool playOutValid, const PlayMovieCam::EntryId& playOut);
    UInt32 PbStart(const char* path, UInt32 speed, Int32 offsetMs);
    UInt32 ResumePbStart(const UInt32 resumeInfo[12], UInt32 speed, Int32 regionId, bool continuous,
                         bool stopWhenTopContIsNoExist);
    UInt32 PbStop();
    UInt32 ChangePbSpeed(UInt32 speed);
    UInt32 ChangePbPosition(const PlayMovieCam::EntryId& entry, UInt32 speed, UInt32 offsetMs);
    UInt32 ChangePbPosition(const char* path, UInt32 speed, Int32 offsetMs);
    UInt32 GetEditDivideInfo();
    UInt32 CancelPbStart();
    UInt32 CancelChangePbSpeed();
    UInt32 CancelResumePbStart();
    UInt32 CancelChangePbPosition();
    UInt32 ClearCancelFlag();
    UInt32 PrintPlayerState();
    // The queries of the picture on screen (the sequence's): 0, or 0x1C000010 before the
    // graph exists or without a sequence.
    UInt32 GetResumeInfo(void* buffer);
    UInt32 GetCopyInhibitInfo(bool* inhibit);
    // 1 in *deletable unless the content on screen is delete-prohibited; the edit query's code.
    UInt32 IsDeletable(UInt8* deletable);

    PlayMovieCam* GetSequence() const { return mp_sequence; }
    MoviePlayer* GetPlayer() const { return mp_player; }

    // The player event of a sequence callback type; false outside 0..15.
    static bool ConvertSequenceCallback(UInt32 type, UInt32* event);
    // The sequence's callbacks (user = the player) as player events.
    static UInt32 CallbackFromSequencer(UInt32 type, void* data, UInt32 size, UInt32 result, void* user);

private:
    UInt32 Post(UInt32 command);
    UInt32 Cancel(UInt32 command);

    MoviePlayer* mp_player;
    PlayMovieCam* mp_sequence = nullptr;
};
