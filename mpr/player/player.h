// The players' base: one thread that turns every filter callback, then every command, into
// one call of EventProcess, which the subclass hands to its playback sequence.
#pragma once

#include "mpr/player/base_cc.h"
#include "mpr/player/player_mcmd.h"
#include "mpr/player/play_media.h"
#include "mpr/utils/link_list.h"
#include "mpr/utils/mpr_types.h"

// A request block of the player thread; its data pointer always points at its own buffer.
struct PlayerRcb {
    LinkNode link;
    UInt32 Id;  // command id or callback id
    UInt8* data;
    UInt32 Size;  // bytes in the buffer
    UInt32 result;
    UInt8 buffer[292];
};

namespace PlayerErr {
constexpr UInt32 kUnknownMMgr = 0x1C000003;
}  // namespace PlayerErr

// A player: thread 5, command queue 10 x 128 bytes, callback queue 20 x 292. The thread
// runs from construction on; the subclass destructor calls StopThread before anything of
// the subclass is gone.
class Player : public BaseCc {
public:
    static constexpr UInt32 kRcbNum = 32;
    static constexpr UInt32 kCallbackDataSize = 292;
    enum EventKind : UInt32 { kCommand = 0, kFilterCallback = 1 };

    Player();
    ~Player() override;

    // Clears the loop flag, wakes the thread with command 0 and joins it.
    void StopThread();
    bool IsAlive() const { return mb_alive; }
    // The console's way to put a callback in as if a filter had sent it.
    UInt32 CallbackFromFilter(UInt32 id, UInt32 parameter, const void* data, UInt32 size, bool sync);
    // For manager types 1, 2 and 6: the type and the manager's instances, 0. Else
    // 0x1C000003 with the outputs untouched.
    static UInt32 getMediaInstance(MMgr* mmgr, UInt32* type, void** dcf, void** dfs, void** driveMonitor);
    static UInt32 DummyCallbackEntry(UInt32 user, UInt32 eventId, void* data, UInt32 size, void* owner);

    PlayMedia* GetSequence() const { return mp_sequence; }
    void PrintRcbInfo();
    void PrintQueueInfo();
    void PrintAllInfo();
    void PrintMemoryInfo();

protected:
    // A player whose callback queue holds `callbackCount` messages instead of 20.
    explicit Player(UInt32 callbackCount);
    void Run() override;
    // Runs on the player thread. kind kCommand: commandId set, callbackId and parameter 0,
    // size 0. kind kFilterCallback: commandId 0. `data` is the RCB buffer, valid during the
    // call only.
    virtual void EventProcess(UInt32 kind, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data,
                              UInt32 size) = 0;
    // What the players' EventProcess does with an event: converts a filter callback to the
    // sequence's event, then hands id, error code and data to the sequence.
    void PassToSequence(UInt32 kind, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data,
                        UInt32 size);

    PlayMedia* mp_sequence = nullptr;  // null until the sequence exists

private:
    void InitRcb();
    PlayerRcb* TakeFreeRcb();
    void PutFreeRcb(PlayerRcb* rcb);
    bool NotAlive();

    volatile bool mb_alive = true;
    PlayerRcb m_rcb[kRcbNum];
    LinkList m_freeRcb;
    LinkList m_commandRcb;
};

