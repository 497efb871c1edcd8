// The movie player's bases, the part the runtime's movie player entries use: the control
// component base with its command queue, the player, the playback media object whose
// parameters the entries set, and the player console's prints.
#pragma once

#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_types.h"

struct MemAreaInfo;

// A control component: its thread takes commands from the command queue when the event
// flag is raised.
class BaseCc {
public:
    BaseCc(UInt32 priority, UInt32 commandCount, UInt32 commandSize, UInt32 callbackCount, UInt32 callbackSize);
    virtual ~BaseCc();
    BaseCc(const BaseCc&) = delete;
    BaseCc& operator=(const BaseCc&) = delete;

    // Queues a command (without waiting) and raises the event flag; the queue's result.
    UInt32 SetCommand(UInt32 code, const void* data, UInt32 size);
    MprUtil_MsgQueue& CommandQueue() { return m_commands; }
    MprUtil_Event& EventFlag() { return m_event; }
    UInt32 GetPriority() const { return m_priority; }

private:
    UInt32 m_priority;
    MprUtil_MsgQueue m_commands;
    MprUtil_MsgQueue m_callbacks;
    MprUtil_Event m_event;
};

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

// A player: thread priority 5, command queue 10 x 128 bytes, callback queue 20 x 292.
class Player : public BaseCc {
public:
    Player();
    ~Player() override;

protected:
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
