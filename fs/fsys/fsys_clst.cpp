// Cluster-link lists handed to the kit for each open file (shared by opens of one file),
// and the recovery of a file after a failed read.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"

// Keeps two fixed pools of cluster-link lists and ties at most one list to a node per take, so
// that opens with the same PF_SFD count on one list. fsys_ClstTake picks the list under the pool
// lock, the set helpers raise its use count, and the first user passes it to the kit.
// fsys_ClstRelease lowers the count and switches the link off with the last user. A node needs its
// kit file before the take. RecoverySeekPoint stands apart: it closes a node, reopens it for
// reading and seeks back.
FsysClstSmall g_fsysClstSmall[FSYS_CLST_SMALL_POOL];
FsysClstLarge g_fsysClstLarge[FSYS_CLST_LARGE_POOL];

namespace {

// Both drives share the pools; this lock keeps two drives from taking one free list.
sys::Mutex s_pool_mutex;

void pf_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text past 199 characters is cut to fit the buffer. The finished line goes on as an argument of
// "%s", so a percent sign in a path is not read as a format.
void pf_print(const char* format, ...) {
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fsys_TraceTag("[PF] ", "%s", line);
}

template <typename List>
void hand_to_kit(FsysDrive* d, FsysFileNode* node, List* list, uint32_t entries) {
    // Later takes compare this owner with their own PF_SFD to find the list to share.
    list->owner = pf_file_sfd(node->file);
    FsysDevInfo dev{};
    if (PrFILE_getdev(d, &dev) != 0) return;
    uint64_t cluster = uint64_t(dev.bytes_per_sector) * dev.sectors_per_cluster;
    uint64_t clusters = cluster ? (node->size_at_open + cluster - 1) / cluster : 0;
    uint64_t per = (clusters + entries - 1) / entries;
    // The interval spreads the entries over the whole file, with a floor of 63 and a cap of
    // 0xFFFF. For example, 131072 clusters over 1024 entries give per = 128 and an interval of
    // 127; 1000 clusters give per = 1, raised to 64, so 63.
    uint64_t sampling = (per > 64 ? per : 64) - 1;
    list->interval = uint16_t(sampling > 0xFFFF ? 0xFFFF : sampling);
    PF_CLST_FILE req{list->entries, entries, list->interval};
    fsysDep_SetLockContext(&d->ctx);
    if (pf_fsetclstlink(node->file, PF_CLST_LINK_ENABLE, &req) != 0) {
        pf_print("statement = %s\n", "pf_fsetclstlink(p_fileInfo->pFile, PF_CLST_LINK_ENABLE, &clstfile)");
        pf_print("errnum()  = %d\n", static_cast<int>(errnum()));
        fsysDep_KitErrorRecord(d, 163, errnum());
    }
}

int32_t set_small(FsysDrive* d, FsysFileNode* node, FsysClstSmall* list) {
    if (node->small) return FSYS_ERR_DEVICE;
    node->small = list;
    // The kit gets the list just on the step from 0 to 1. A second open of the file raises use to
    // 2 and makes no kit call.
    if (++list->use == 1) hand_to_kit(d, node, list, FSYS_CLST_SMALL_ENTRIES);
    if (g_fsysTrace & 0x10) pf_print("SetSmallClstLinkList   : %s, %d\n", node->path, int(list->use));
    return 0;
}

int32_t set_large(FsysDrive* d, FsysFileNode* node, FsysClstLarge* list) {
    if (node->large) return FSYS_ERR_DEVICE;
    node->large = list;
    if (++list->use == 1) hand_to_kit(d, node, list, FSYS_CLST_LARGE_ENTRIES);
    if (g_fsysTrace & 0x10) pf_print("SetLargeClstLinkList   : %s, %d\n", node->path, int(list->use));
    return 0;
}

void warn_no_large(FsysFileNode* node) {
    pf_print("[WARNING] ### Free LargeClusterLinkList is Empty. ###\n");
    pf_print("[WARNING] Target %s %lld\n", node->path, static_cast<long long>(node->size_at_open));
    for (FsysDrive& d : g_fsys.drives)
        for (FsysFileNode* n = d.open_list; n; n = n->next)
            if (n->large) pf_print("[WARNING] Using  %s %lld\n", n->path, static_cast<long long>(n->size_at_open));
}

}  // namespace

int32_t fsys_ClstTake(FsysDrive* d, FsysFileNode* node) {
    if (node->file == nullptr) return FSYS_ERR_DEVICE;
    PF_SFD* sfd = pf_file_sfd(node->file);
    s_pool_mutex.lock();
    FsysClstSmall* shared_small = nullptr;
    FsysClstSmall* free_small = nullptr;
    // One pass finds both the first shared and the first free list. The owner counts just while
    // use is above 0, because a released list keeps its old owner.
    for (FsysClstSmall& l : g_fsysClstSmall) {
        if (l.use > 0 && l.owner == sfd && !shared_small) shared_small = &l;
        if (l.use == 0 && !free_small) free_small = &l;
    }
    FsysClstLarge* shared_large = nullptr;
    FsysClstLarge* free_large = nullptr;
    for (FsysClstLarge& l : g_fsysClstLarge) {
        if (l.use > 0 && l.owner == sfd && !shared_large) shared_large = &l;
        if (l.use == 0 && !free_large) free_large = &l;
    }
    int32_t r = 0;
    if (shared_small == nullptr) {
        if (shared_large) {
            r = set_large(d, node, shared_large);
        } else if (node->size_at_open >= FSYS_CLST_LARGE_FILE && free_large) {
            r = set_large(d, node, free_large);
        } else {
            if (node->size_at_open >= FSYS_CLST_LARGE_FILE) warn_no_large(node);
            // With no free list in either pool r stays 0: the file is open without a list, which
            // is not an error here.
            if (free_small) r = set_small(d, node, free_small);
        }
    } else if (shared_large == nullptr) {
        // A list already shared wins over the size test, so a large file stays on its small list
        // even when a large one is free.
        r = set_small(d, node, shared_small);
    } else {
        r = set_large(d, node, shared_large);
    }
    s_pool_mutex.unlock();
    return r;
}

// Nodes and kit are not told. A node that still points to a list finds use 0, so its release skips
// the decrement and the kit call.
void fsys_ClstReset() {
    s_pool_mutex.lock();
    for (FsysClstSmall& l : g_fsysClstSmall) l = FsysClstSmall{};
    for (FsysClstLarge& l : g_fsysClstLarge) l = FsysClstLarge{};
    s_pool_mutex.unlock();
}

int32_t fsys_ClstRelease(FsysDrive* d, FsysFileNode* node) {
    s_pool_mutex.lock();
    int32_t r = 0;
    if (node->small) {
        FsysClstSmall* l = node->small;
        node->small = nullptr;
        // The count before the decrement shows the last user: 1 switches the link off, 2 leaves it
        // on for the other open.
        uint32_t was = l->use;
        if (l->use) --l->use;
        if (was == 1 && node->file) {
            fsysDep_SetLockContext(&d->ctx);
            pf_fsetclstlink(node->file, PF_CLST_LINK_DISABLE, nullptr);
        }
        if (g_fsysTrace & 0x10) pf_print("UnsetSmallClstLinkList : %s, %d\n", node->path, int(l->use));
    } else if (node->large) {
        FsysClstLarge* l = node->large;
        node->large = nullptr;
        uint32_t was = l->use;
        if (l->use) --l->use;
        if (was == 1 && node->file) {
            fsysDep_SetLockContext(&d->ctx);
            pf_fsetclstlink(node->file, PF_CLST_LINK_DISABLE, nullptr);
        }
        if (g_fsysTrace & 0x10) pf_print("UnsetLargeClstLinkList : %s, %d\n", node->path, int(l->use));
    } else {
        r = FSYS_ERR_DEVICE;
    }
    s_pool_mutex.unlock();
    return r;
}

void RecoverySeekPoint(FsysFileNode* node, int64_t position) {
    if (g_fsysTrace & 0x10)
        pf_print("RecoverySeekPoint: path=%s offset=%016llX\n", node->path, static_cast<unsigned long long>(position));
    FsysDrive* d = node->drive;
    node->flags &= uint16_t(~FSYS_NODE_OPEN);
    PrFILE_fclose(node);
    char path[FSYS_PATH_COPY + 1];
    // The node itself is handed to the open as its target, so the path is passed from a copy
    // outside it.
    std::memcpy(path, node->path, sizeof path);
    if (PrFILE_fopen(d, path, "r", node) != 0) return;
    // The file was reopened with "r", so the node loses its write flag whatever mode it had
    // before.
    node->flags = uint16_t((node->flags & ~FSYS_NODE_WRITE) | FSYS_NODE_OPEN);
    PrFILE_fseek(d, node, position, PF_SEEK_SET);
}
