#include "mpr/dfs/dfs_if.h"

#include <cstring>
#include <new>

#include "mpr/codec/dmsg.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_drw.h"
#include "mpr/dfs/dfs_if_local.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/utils/link_list.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"

struct dfs_IfEntry {
    LinkNode link;
    dfs_If* client;
    char drive[3];  // letter, ':' and the end; letter 0 when none was free
    UInt8 madeByConsole;
};

namespace {

constexpr UInt32 kAllDriveLetters = 0x3FFFFFF;

LinkList s_ifList;
dfs_If* s_pCurrentIf = nullptr;
UInt32 s_freeDriveLetters = kAllDriveLetters;

// Look-ups take it shared, registration and removal exclusive; registry lives for the run.
MprUtil_RwLock& if_list_lock() {
    static auto* lock = new MprUtil_RwLock(MprUtil_RwLock::kRecursive);
    return *lock;
}

struct IfListShared {
    IfListShared() { if_list_lock().Lock(0, -1); }
    ~IfListShared() { if_list_lock().Unlock(); }
};
struct IfListExclusive {
    IfListExclusive() { if_list_lock().Lock(1, -1); }
    ~IfListExclusive() { if_list_lock().Unlock(); }
};

dfs_IfEntry* if_entry(LinkNode* node) { return reinterpret_cast<dfs_IfEntry*>(node); }

const char* if_core_name(const dfs_Core* core) {
    return core != nullptr && core->mp_deviceName != nullptr ? core->mp_deviceName : "";
}

dfs_If* if_find_device(const char* name) {
    for (LinkNode* n = s_ifList.GetHead(); n != nullptr; n = n->mp_next) {
        dfs_Core* core = if_entry(n)->client->GetCore();
        if (core != nullptr && std::strcmp(if_core_name(core), name) == 0) return if_entry(n)->client;
    }
    return nullptr;
}

}  // namespace

dfs_Global::DirEntry* dfs_NewDirEntry(UInt8 detail) {
    auto* e = static_cast<dfs_Global::DirEntry*>(dfs_MemManager::Alloc(sizeof(dfs_Global::DirEntry)));
    if (e != nullptr) {
        std::memset(static_cast<void*>(e), 0, sizeof *e);
        e->detail = detail;
    }
    return e;
}

void dfs_FreeDirEntry(dfs_Global::DirEntry* entry) { dfs_MemManager::Free(entry); }

dfs_If::dfs_If(const char* deviceName, Int32 deviceKind, UInt32 busyTimeout) : mp_core(nullptr), mp_entry(nullptr) {
    IfListExclusive hold;
    if (if_find_device(deviceName != nullptr ? deviceName : "") == nullptr) {
        mp_core = new dfs_Core(deviceName, deviceKind, static_cast<Int32>(busyTimeout));
    }
    Register();
}

dfs_If::~dfs_If() {
    if (mp_core != nullptr && mp_core->m_mountState == 1) {
        dfs_Debug::PutMsg(dfs_Debug::m_bError, "### unmount in dfs_If::~dfs_If ###");
        Unmount(2);
    }
    {
        IfListExclusive hold;
        Unregister();
    }
    delete mp_core;
    mp_core = nullptr;
}

void dfs_If::Register() {
    // A registry entry lives as long as its client: from the counted allocation, not from a
    // DFS budget (the local one holds the short-lived buffers of unbound threads only).
    auto* entry = new (std::nothrow) dfs_IfEntry;
    if (entry == nullptr) return;
    std::memset(static_cast<void*>(entry), 0, sizeof *entry);
    entry->client = this;
    for (UInt32 i = 0; i < 26; ++i) {
        if ((s_freeDriveLetters & (1u << i)) != 0) {
            s_freeDriveLetters &= ~(1u << i);
            entry->drive[0] = static_cast<char>('A' + i);
            entry->drive[1] = ':';
            break;
        }
    }
    mp_entry = entry;
    s_ifList.AddTail(&entry->link);
    if (s_pCurrentIf == nullptr) s_pCurrentIf = this;
}

void dfs_If::Unregister() {
    if (mp_entry == nullptr) return;
    if (s_pCurrentIf == this) {
        LinkNode* head = s_ifList.GetHead();
        LinkNode* next = head == &mp_entry->link ? head->mp_next : head;
        s_pCurrentIf = next != nullptr ? if_entry(next)->client : nullptr;
    }
    s_ifList.Remove(&mp_entry->link);
    if (mp_entry->drive[0] >= 'A' && mp_entry->drive[0] <= 'Z') {
        s_freeDriveLetters |= 1u << (mp_entry->drive[0] - 'A');
    }
    delete mp_entry;
    mp_entry = nullptr;
}

UInt32 dfs_If::ChangeDevice(const char* deviceName, Int32 deviceKind, UInt32 busyTimeout) {
    IfListExclusive hold;
    if (mp_core != nullptr && mp_core->m_mountState == 1) return dfs::ER_SEQUENCE;
    if (if_find_device(deviceName != nullptr ? deviceName : "") != nullptr) return dfs::ER_SEQUENCE;
    if (mp_core != nullptr) {
        // A Format may run on the unmounted core in another thread: wait until it is done.
        if (dfs_Core::Enter(mp_core, dfs::kGetDeviceInfo, -1) == dfs::ER_FUNCTION_BUSY) return dfs::ER_FUNCTION_BUSY;
        dfs_Core* old = mp_core;
        mp_core = nullptr;
        old->mp_busyLock->Unlock();
        delete old;
    }
    mp_core = new dfs_Core(deviceName, deviceKind, static_cast<Int32>(busyTimeout));
    return 0;
}

dfs_If* dfs_If::Create(const char* deviceName, Int32 deviceKind, UInt32 busyTimeout) {
    auto* client = new dfs_If(deviceName, deviceKind, busyTimeout);
    if (client->mp_entry == nullptr) {
        delete client;
        return nullptr;
    }
    client->mp_entry->madeByConsole = 1;
    return client;
}

int dfs_If::RemoveDrive(dfs_If* client) {
    if (client == nullptr) return 0;
    {
        IfListShared hold;
        if (client->mp_entry == nullptr || client->mp_entry->madeByConsole == 0) return 0;
        if (client->mp_core != nullptr && client->mp_core->m_mountState != 0) return 0;
    }
    if (client->mp_core != nullptr) {
        // Wait for a function still running on the unmounted core before it goes.
        if (dfs_Core::Enter(client->mp_core, dfs::kGetDeviceInfo, -1) == dfs::ER_FUNCTION_BUSY) return 0;
        client->mp_core->mp_busyLock->Unlock();
    }
    delete client;
    return 1;
}

void dfs_If::RemoveConsoleDrives() {
    for (;;) {
        dfs_If* made = nullptr;
        {
            IfListShared hold;
            for (LinkNode* n = s_ifList.GetHead(); n != nullptr && made == nullptr; n = n->mp_next) {
                if (if_entry(n)->madeByConsole != 0) made = if_entry(n)->client;
            }
        }
        if (made == nullptr) return;
        delete made;  // unmounts it first
    }
}

dfs_If* dfs_If::FindByDeviceName(const char* name) {
    if (name == nullptr) return nullptr;
    IfListShared hold;
    return if_find_device(name);
}

dfs_If* dfs_If::FindByDriveLetter(const char* drive) {
    if (drive == nullptr) return nullptr;
    IfListShared hold;
    for (LinkNode* n = s_ifList.GetHead(); n != nullptr; n = n->mp_next) {
        if (if_entry(n)->drive[0] != 0 && MprUtil_StrCaseCmp(if_entry(n)->drive, drive) == 0) return if_entry(n)->client;
    }
    return nullptr;
}

const char* dfs_If::GetDriveLetter(const char* deviceName) {
    dfs_If* client = FindByDeviceName(deviceName);
    return client != nullptr ? client->GetDriveText() : nullptr;
}

int dfs_If::IsValid(const dfs_If* client) {
    IfListShared hold;
    for (LinkNode* n = s_ifList.GetHead(); n != nullptr; n = n->mp_next) {
        if (if_entry(n)->client == client) return 1;
    }
    return 0;
}

dfs_If* dfs_If::GetCurrent() { return s_pCurrentIf; }

int dfs_If::SetCurrent(dfs_If* client) {
    if (client == nullptr) return 0;
    IfListExclusive hold;
    s_pCurrentIf = client;
    return 1;
}

UInt32 dfs_If::SetCallback(dfs_Callback callback, void* user) {
    if (mp_core != nullptr) mp_core->SetCallback(callback, user);
    return 0;
}

UInt32 dfs_If::SetCancelFlag() {
    if (mp_core == nullptr) return dfs::ER_FUNCTION_IMPOSSIBLE;
    mp_core->m_cancelFlag = 1;
    return 0;
}

UInt32 dfs_If::ClearCancelFlag() {
    if (mp_core == nullptr) return dfs::ER_FUNCTION_IMPOSSIBLE;
    mp_core->m_cancelFlag = 0;
    return 0;
}

const char* dfs_If::GetDeviceName() const { return mp_core != nullptr ? mp_core->mp_deviceName : nullptr; }

const char* dfs_If::GetDriveText() const {
    return mp_entry != nullptr && mp_entry->drive[0] != 0 ? mp_entry->drive : nullptr;
}

bool dfs_If::IsMadeByConsole() const { return mp_entry != nullptr && mp_entry->madeByConsole != 0; }

UInt32 dfs_If::InitPackage(void* parameter) {
    dfs_MemManager::Init();
    dfs_MemManager::Start();
    dfs_Mcmd::Register();
    FsExclusiveMcmd::Register();
    dfs_Drw::Init();  // the console's debug file transfer, over the card's client
    dfs_Param::LoadDefaults();
    dfs_Debug::InitSwitches();
    if (dfs_Debug::m_bInfo) dmsg::Print(false);
    dmsg::SetMessage(0, 0xFFFFFFFF, "dfs function id");
    for (const dfs_FTableRow& row : dfs_Core::FTable) row.fpInit(parameter);
    return 0;
}

// ---- the console's view of the registry (dfs_mcmd.cpp) -------------------------------------------

void dfs_ForEachClient(void (*visit)(dfs_If* client, bool current, void* user), void* user) {
    IfListShared hold;
    for (LinkNode* n = s_ifList.GetHead(); n != nullptr; n = n->mp_next) {
        visit(if_entry(n)->client, if_entry(n)->client == s_pCurrentIf, user);
    }
}

UInt32 dfs_ClientCount() {
    IfListShared hold;
    return s_ifList.GetCount();
}
