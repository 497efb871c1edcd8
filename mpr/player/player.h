// The movie player's bases, the part the runtime's movie player entries use: the player on
// the control-component base, the playback media object whose parameters the entries set,
// and the player console's prints.
#pragma once

#include "mpr/player/base_cc.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_types.h"

struct MemAreaInfo;

// The playback media object's parameter setters, cancel flag and queries that the
// movie player's entries call; the concrete playback sequencers override them.
class PlayMedia {
public:
    virtual ~PlayMedia();

    void SetCancelFlag(UInt32 flag) { m_cancel = flag; }
    void ClearCancelFlag() { m_cancel = 0; }
    UInt32 GetCancelFlag() const { return m_cancel; }
    virtual UInt32 SetMemoryTable(MemAreaInfo* table);

    virtual void SetEnterPbStandbyParam(UInt32 parameter24, void* effect);
    virtual void SetPbStartParamByPath(UInt32 first, void* path, UInt32 last);
    virtual void SetPbStartParam(void* p1, void* p2, void* p3, void* p4, UInt32 w1, UInt32 w2, UInt8 b1, UInt8 b2,
                                 UInt8 b3, void* p5, void* p6, void* p7);
    virtual void SetChangePbSpeedParam(UInt32 speed);
    virtual void SetResumePbStartParam(UInt32 word, void* p1, void* p2, UInt8 b1, UInt8 b2, UInt8 b3);
    virtual void SetChangePbPositionParamByPath(UInt32 first, void* path, UInt32 last);
    virtual void SetChangePbPositionParam(void* p1, void* p2, void* p3, void* p4, UInt32 word);

    virtual UInt32 GetResumeInfo(void* buffer);
    virtual UInt32 GetCopyInhibitInfo();
    virtual UInt32 GetEditInfo(UInt8* flags);
    virtual UInt32 PrintPlayerState();

private:
    UInt32 m_cancel = 0;
};

// A player: thread 5, command queue 10 x 128 bytes, callback queue 20 x 292. Its thread
// body comes with the players; until then the thread is not started and the commands stay
// queued.
class Player : public BaseCc {
public:
    Player();
    ~Player() override;

protected:
    void Run() override {}
    PlayMedia* mp_sequence = nullptr;  // null until the playback media exists
};

// The player console's prints, with the "[Player] : " header while their messages are on.
class PlayerMcmd {
public:
    static bool m_infMsg;
    static bool m_errMsg;
    static void InfHead();
    static void InfHex(UInt32 digits, UInt32 value);
    static void InfMsg(const char* text);
    static void NewLine();
    static void ErrHead();
    static void ErrMsg(const char* text);
};
