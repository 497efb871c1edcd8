// The request side of the movie player: each entry hands its parameters to the playback
// media object, then posts its command code to the player's own command queue, where the
// player thread picks it up; the caller returns at once and completions come back as
// events. The parameters are written before the command is queued, so the player thread
// sees them when it handles the code.
#pragma once

#include "mpr/player/player.h"

class MoviePlayer : public Player {
public:
    enum Command : UInt32 {
        kEnterPbStandby = 256,
        kExitPbStandby = 257,
        kPbStart = 258,
        kPbStop = 259,
        kChangePbSpeed = 260,
        kResumePbStart = 261,
        kChangePbPosition = 262,
        kGetEditDivideInfo = 263,
        kCancelPbStart = 384,
        kCancelChangePbSpeed = 385,
        kCancelResumePbStart = 386,
        kCancelChangePbPosition = 387,
    };
    static constexpr UInt32 kNoSequencer = 1;  // an entry without playback media

    MoviePlayer();
    ~MoviePlayer() override;

    // One of the twelve commands of the movie player.
    static bool IsCommand(UInt32 id);
    // The playback media, made by the playback factory once the medium is known.
    void SetSequence(PlayMedia* media) { mp_sequence = media; }

    // 0 posted; kNoSequencer (said on the player console) when there is no playback media.
    UInt32 EnterPbStandby(UInt32 parameter24, void* effect);
    UInt32 ExitPbStandby();
    UInt32 PbStart(UInt32 first, void* path, UInt32 last);
    UInt32 PbStart(void* p1, void* p2, void* p3, void* p4, UInt32 w1, UInt32 w2, UInt8 b1, UInt8 b2, UInt8 b3,
                   void* p5, void* p6, void* p7);
    UInt32 PbStop();
    UInt32 ChangePbSpeed(UInt32 speed);
    UInt32 ResumePbStart(UInt32 word, void* p1, void* p2, UInt8 b1, UInt8 b2, UInt8 b3);
    UInt32 ChangePbPosition(UInt32 first, void* path, UInt32 last);
    UInt32 ChangePbPosition(void* p1, void* p2, void* p3, void* p4, UInt32 word);
    UInt32 GetEditDivideInfo();
    UInt32 CancelPbStart();
    UInt32 CancelChangePbSpeed();
    UInt32 CancelResumePbStart();
    UInt32 CancelChangePbPosition();
    UInt32 ClearCancelFlag();

    UInt32 GetResumeInfo(void* buffer);
    UInt32 GetCopyInhibitInfo();
    UInt32 GetEditInfo(UInt8* flags);
    UInt32 PrintPlayerState();
    // The playback media's result; 0 without one.
    UInt32 SetMemoryTable(MemAreaInfo* table);

protected:
    // Hands each event to the playback media on the player thread.
    void EventProcess(UInt32 kind, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data,
                      UInt32 size) override;

private:
    bool Alive();
    UInt32 Post(UInt32 code);
    UInt32 Cancel(UInt32 code);
};
