#include "mpr/player/player.h"

#include <cstdint>
#include <cstring>

#include "mpr/mmgr/mmgr.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_msgq.h"

namespace player {

constexpr UInt32 kLogKind = PlayMedia::kLogKind;
constexpr UInt32 kLogMain = PlayMedia::kLogMain;

PlayerRcb* RcbOf(LinkNode* node) { return reinterpret_cast<PlayerRcb*>(node); }

PlayerRcb* TakeHead(LinkList& list) {
    LinkNode* node = list.GetHead();
    if (node == nullptr || list.GetCount() == 0) return nullptr;
    list.Remove(node);
    return RcbOf(node);
}

void PrintList(const char* name, const LinkList& list) {
    MonLib::PutStr(name);
    MonLib::PutStr(" : head[0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(&list)));
    MonLib::PutStr("] count[");
    MonLib::PutDec(list.GetCount());
    MonLib::PutStr("] first[0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(list.GetHead())));
    MonLib::PutStr("] last[0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(list.GetTail())));
    MonLib::PutStr("]\r\n");
}

void PrintQueue(const char* name, MprUtil_MsgQueue& queue) {
    const UInt32 count = queue.GetNum();
    MonLib::PutStr("  ");
    MonLib::PutStr(name);
    MonLib::PutStr(" : ");
    MonLib::PutDec(count);
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 id = 0, parameter = 0, size = 0;
        if (queue.Peek(i, &id, &parameter, nullptr, &size) != MprUtil_MsgQueue::kOk) break;
        MonLib::PutStr("    -> Param0[0x");
        MonLib::PutHex(8, id);
        MonLib::PutStr("]: Param1[0x");
        MonLib::PutHex(8, parameter);
        MonLib::PutStr("]: Size[0x");
        MonLib::PutHex(8, size);
        MonLib::PutStr("]\r\n");
    }
}

}  // namespace player

using namespace player;

Player::Player() : Player(20) {}

Player::Player(UInt32 callbackCount) : BaseCc(5, 10, 128, callbackCount, kCallbackDataSize) {
    log::Put(kLogKind, kLogMain, 0x1401, 0, 0, 0);
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("new Player!! ( this = 0x");
    PlayerMcmd::InfHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(this)));
    PlayerMcmd::InfMsg(" )\r\n");
    InitRcb();
    StartThread();
    SetCallback(0, DummyCallbackEntry, this);
    log::Put(kLogKind, kLogMain, 0x1402, 0, 0, 0);
}

Player::~Player() {
    // The subclass stopped the thread already; this only covers a player whose subclass
    // forgot, before the queues go away.
    if (mb_alive) StopThread();
    PlayerMcmd::DbgHead();
    PlayerMcmd::DbgMsg("delete start\r\n");
    log::Put(kLogKind, kLogMain, 0x1411, 0, 0, 0);
    PlayerMcmd::DbgHead();
    PlayerMcmd::DbgMsg("delete end\r\n");
    log::Put(kLogKind, kLogMain, 0x1412, 0, 0, 0);
}

void Player::InitRcb() {
    for (PlayerRcb& rcb : m_rcb) {
        rcb.link.mp_prev = nullptr;
        rcb.link.mp_next = nullptr;
        rcb.Id = 0;
        rcb.data = rcb.buffer;
        rcb.Size = 0;
        rcb.result = 0;
        m_freeRcb.AddTail(&rcb.link);
    }
}

PlayerRcb* Player::TakeFreeRcb() { return TakeHead(m_freeRcb); }
void Player::PutFreeRcb(PlayerRcb* rcb) { m_freeRcb.AddTail(&rcb->link); }

void Player::StopThread() {
    PlayerMcmd::DbgHead();
    PlayerMcmd::DbgMsg("StopThread\r\n");
    mb_alive = false;
    SetCommand(0, nullptr, 0);
    JoinThread();
}

void Player::Run() {
    MprUtil_MsgQueue& callbacks = CallbackQueue();
    while (mb_alive) {
        UInt32 cmd = GetCommand();
        for (;;) {
            while (callbacks.GetNum() != 0) {
                if (cmd != 0) {
                    // At most one command waits here at a time, so an RCB is always free.
                    PlayerRcb* parked = TakeFreeRcb();
                    parked->Id = cmd;
                    parked->Size = 0;
                    parked->result = 0;
                    m_commandRcb.AddTail(&parked->link);
                    cmd = 0;
                }
                PlayerRcb* rcb = TakeFreeRcb();
                UInt32 id = 0, parameter = 0;
                rcb->Size = 0;
                if (callbacks.Receive(&id, &parameter, rcb->buffer, &rcb->Size, MPRUTIL_NO_WAIT) ==
                    MprUtil_MsgQueue::kOk) {
                    EventProcess(kFilterCallback, 0, id, parameter, rcb->buffer, rcb->Size);
                }
                PutFreeRcb(rcb);
            }
            PlayerRcb* parked = TakeHead(m_commandRcb);
            if (parked == nullptr) break;
            if (parked->Id != 0) EventProcess(kCommand, parked->Id, 0, 0, parked->buffer, 0);
            PutFreeRcb(parked);
        }
        PlayerRcb* rcb = TakeFreeRcb();
        rcb->Id = cmd;
        rcb->Size = 0;
        rcb->result = 0;
        if (rcb->Id != 0) EventProcess(kCommand, rcb->Id, 0, 0, rcb->buffer, 0);
        PutFreeRcb(rcb);
    }
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("Exit Player thread!!\r\n");
}

void Player::PassToSequence(UInt32 kind, UInt32 commandId, UInt32 callbackId, UInt32 parameter, void* data,
                            UInt32 size) {
    if (mp_sequence == nullptr) return;
    mp_sequence->TakeEvent(kind == kFilterCallback, commandId, callbackId, parameter, data, size);
}

UInt32 Player::CallbackFromFilter(UInt32 id, UInt32 parameter, const void* data, UInt32 size, bool sync) {
    return BaseCc::CallbackFromFilter(id, parameter, data, size, sync, this);
}

UInt32 Player::getMediaInstance(MMgr* mmgr, UInt32* type, void** dcf, void** dfs, void** driveMonitor) {
    const UInt32 kind = mmgr != nullptr ? mmgr->GetMMgrType() : 0;
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("getMediaInstance() : MMgr Type [");
    MonLib::PutDec(kind, PlayerMcmd::InfMsgFlag);
    PlayerMcmd::InfMsg("]\r\n");
    if (kind != 1 && kind != 2 && kind != 6) {
        PlayerMcmd::PutHead();
        MonLib::PutStr("#####\r\nUnknown MMgr type\r\n#####\r\n");
        return PlayerErr::kUnknownMMgr;
    }
    *type = kind;
    // The managers of this system keep no DCF instance of their own.
    *dcf = nullptr;
    *dfs = mmgr->GetDfsIf();
    *driveMonitor = mmgr->GetDriveMonitor();
    return 0;
}

UInt32 Player::DummyCallbackEntry(UInt32, UInt32 eventId, void*, UInt32, void*) {
    log::Put(kLogKind, kLogMain, 0x1561, eventId >> 16, eventId & 0xFFFF, 0);
    PlayerMcmd::InfHead();
    PlayerMcmd::InfMsg("DummyCallbackEntry()\r\n");
    log::Put(kLogKind, kLogMain, 0x1562, 0, 0, 0);
    return 0;
}

bool Player::NotAlive() {
    if (mb_alive) return false;
    PlayerMcmd::PutHead();
    MonLib::PutStr("Player is not alive.\r\n");
    return true;
}

void Player::PrintRcbInfo() {
    if (NotAlive()) return;
    MonLib::PutStr("# Player RCB Information\r\n");
    PrintList("  free RCB   ", m_freeRcb);
    PrintList("  command RCB", m_commandRcb);
}

void Player::PrintQueueInfo() {
    if (NotAlive()) return;
    MonLib::PutStr("### Player Queue Information ###\r\n");
    PrintQueue("cmdQue", CommandQueue());
    PrintQueue("cbQue", CallbackQueue());
    if (mp_sequence != nullptr) mp_sequence->PrintCallbackQueueInfo();
}

void Player::PrintAllInfo() {
    PrintRcbInfo();
    PrintQueueInfo();
    if (mp_sequence == nullptr) return;
    mp_sequence->PrintStateInfo();
    mp_sequence->PrintControlInfo();
}

void Player::PrintMemoryInfo() {
    if (NotAlive()) return;
    if (mp_sequence != nullptr) mp_sequence->PrintMemoryInfo();
}
