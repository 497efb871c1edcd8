#include "mpr/dfs/fs_exclusive.h"

#include "platform/sys/sys.h"

namespace {

struct FsExclusiveEntry {
    dfs_If* client;
    UInt32 status;
};

// One lock guards the table and every status word; the waiters of all entries wait on the
// condition under it, each re-testing its own entry's bits when woken.
sys::Mutex s_fsExclusiveLock;
sys::CondVar s_fsExclusiveChanged;
bool s_fsExclusiveInit = false;
FsExclusiveEntry s_fsExclusiveTable[FsExclusive::kEntries];

FsExclusiveEntry* fs_exclusive_find(dfs_If* client) {
    if (client == nullptr) return nullptr;
    for (FsExclusiveEntry& e : s_fsExclusiveTable)
        if (e.client == client) return &e;
    return nullptr;
}

constexpr UInt32 kFsExclusiveMovieSide = FsExclusive::WRITE_MOVIE | FsExclusive::FLUSH_IFO | FsExclusive::BUFF_OVER;

}  // namespace

UInt32 FsExclusive::SetDfsInstance(dfs_If* client) {
    s_fsExclusiveLock.lock();
    if (!s_fsExclusiveInit) {
        s_fsExclusiveInit = true;
        for (FsExclusiveEntry& e : s_fsExclusiveTable) e = FsExclusiveEntry{nullptr, 0};
    }
    UInt32 rc = E_NOT_READY;
    if (fs_exclusive_find(client) != nullptr) {
        rc = E_INVALID;
    } else if (client != nullptr) {
        for (FsExclusiveEntry& e : s_fsExclusiveTable) {
            if (e.client == nullptr) {
                e = FsExclusiveEntry{client, 0};
                rc = 0;
                break;
            }
        }
    }
    s_fsExclusiveLock.unlock();
    return rc;
}

UInt32 FsExclusive::ClearDfsInstance(dfs_If* client) {
    s_fsExclusiveLock.lock();
    FsExclusiveEntry* e = s_fsExclusiveInit ? fs_exclusive_find(client) : nullptr;
    UInt32 rc = E_NOT_READY;
    if (e != nullptr) {
        *e = FsExclusiveEntry{nullptr, 0};
        s_fsExclusiveChanged.broadcast();
        rc = 0;
    }
    s_fsExclusiveLock.unlock();
    return rc;
}

UInt32 FsExclusive::WriteLock(dfs_If* client, UInt32 kind) {
    s_fsExclusiveLock.lock();
    if (!s_fsExclusiveInit) {
        s_fsExclusiveLock.unlock();
        return E_NOT_READY;
    }
    FsExclusiveEntry* e = fs_exclusive_find(client);
    if (e == nullptr || (kind != WRITE_MOVIE && kind != FLUSH_IFO && kind != BUFF_OVER && kind != WRITE_FILE)) {
        s_fsExclusiveLock.unlock();
        return E_INVALID;
    }
    UInt32 blocking = kind == WRITE_FILE ? kFsExclusiveMovieSide : kind == BUFF_OVER ? 0u : UInt32{WRITE_FILE};
    // The entry may be cleared while a writer waits: then the wait ends with E_INVALID.
    while (e->client == client && (e->status & blocking) != 0) s_fsExclusiveChanged.wait(s_fsExclusiveLock);
    UInt32 rc = E_INVALID;
    if (e->client == client) {
        e->status |= kind;
        rc = 0;
    }
    s_fsExclusiveLock.unlock();
    return rc;
}

UInt32 FsExclusive::WriteUnLock(dfs_If* client, UInt32 kind) {
    s_fsExclusiveLock.lock();
    if (!s_fsExclusiveInit) {
        s_fsExclusiveLock.unlock();
        return E_NOT_READY;
    }
    FsExclusiveEntry* e = fs_exclusive_find(client);
    if (e == nullptr) {
        s_fsExclusiveLock.unlock();
        return E_INVALID;
    }
    e->status &= ~kind;
    UInt32 rc = 0;
    if (kind == WRITE_FILE || ((kind == WRITE_MOVIE || kind == FLUSH_IFO || kind == BUFF_OVER) &&
                               (e->status & kFsExclusiveMovieSide) == 0)) {
        // Every waiter wakes and re-tests: movie and file writers wait on one condition for
        // different bits, so a single wake-up could reach the wrong kind and be lost.
        s_fsExclusiveChanged.broadcast();
    } else if (kind != WRITE_MOVIE && kind != FLUSH_IFO && kind != BUFF_OVER) {
        rc = E_INVALID;
    }
    s_fsExclusiveLock.unlock();
    return rc;
}

UInt32 FsExclusive::GetStatus(dfs_If* client) {
    s_fsExclusiveLock.lock();
    FsExclusiveEntry* e = s_fsExclusiveInit ? fs_exclusive_find(client) : nullptr;
    UInt32 status = e != nullptr ? e->status : 0;
    s_fsExclusiveLock.unlock();
    return status;
}
