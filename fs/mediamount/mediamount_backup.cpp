// Backup-store glue of the Fsys device layer: numbered sets of one-byte backup items, read and
// written in one backup-store session each, stored big-endian and handed to callers in host
// order. Fsys, the card glue and the mount sequences read their switches through it, so it
// sits at the lowest of them.
#include <cstdio>
#include <cstring>
#include <utility>

#include "fs/mediamount/mediamount.h"
#include "platform/bkup/bkup.h"

namespace {

constexpr int32_t kMaxItems = 4;
constexpr int32_t kSetLimit = 242;

// Runs of sets: sets first..last, each of `items` one-byte items starting at
// first_item + (set - first) * step, the items of a set 0x100 apart.
struct SetRun {
    int32_t first;
    int32_t last;
    uint32_t first_item;
    int32_t items;
    uint32_t step;
    uint8_t area;
};

const SetRun kSets[] = {
    {37, 37, 0x01030000, 1, 0, 2},
    {38, 38, 0x01030100, 4, 0, 2},
    {42, 42, 0x01030900, 4, 0, 2},
    {43, 43, 0x01030500, 4, 0, 2},
    {195, 204, 0x01031000, 1, 0x100, 2},
    {206, 206, 0x01031C00, 4, 0, 2},
    {207, 207, 0x01032000, 4, 0, 2},
    {208, 209, 0x01032400, 1, 0x100, 2},
    {210, 210, 0x01032800, 4, 0, 2},
    {211, 211, 0x01032C00, 4, 0, 2},
    {212, 213, 0x01033000, 1, 0x100, 2},
    {214, 214, 0x01033400, 4, 0, 2},
    {215, 215, 0x01033800, 4, 0, 2},
    {216, 217, 0x01033C00, 1, 0x100, 2},
    {218, 223, 0x01034000, 1, 0x100, 2},
    {225, 232, 0x02020000, 4, 0x400, 3},
    {233, 233, 0x02022000, 1, 0, 3},
    {234, 234, 0x02022100, 2, 0, 3},
    {235, 235, 0x02022300, 1, 0, 3},
    {236, 241, 0x01034600, 1, 0x100, 2},
};

struct Set {
    uint32_t items[kMaxItems];
    int32_t count;
    uint8_t area;
};

// Filled from kSets on first use.
Set s_lookup[kSetLimit];
bool s_ready = false;

const Set* find_set(int32_t set) {
    if (!s_ready) {
        for (const SetRun& r : kSets)
            for (int32_t n = r.first; n <= r.last; ++n) {
                Set& s = s_lookup[n];
                s.count = r.items;
                s.area = r.area;
                for (int32_t i = 0; i < r.items; ++i)
                    s.items[i] = r.first_item + uint32_t(n - r.first) * r.step + uint32_t(i) * 0x100;
            }
        s_ready = true;
    }
    if (set < 1 || set >= kSetLimit || s_lookup[set].count == 0) return nullptr;
    return &s_lookup[set];
}

// Stored order <-> host order: the stored bytes are a big-endian number at the start of
// the buffer; the host number fills the buffer little-endian.
void to_host(uint8_t* buffer, uint32_t size, uint32_t n) {
    std::memmove(buffer + size - n, buffer, n);
    std::memset(buffer, 0, size - n);
    for (uint32_t i = 0; i < size / 2; ++i) std::swap(buffer[i], buffer[size - 1 - i]);
}

void to_stored(uint8_t* buffer, uint32_t size, uint32_t n) {
    for (uint32_t i = 0; i < size / 2; ++i) std::swap(buffer[i], buffer[size - 1 - i]);
    std::memmove(buffer, buffer + size - n, n);
    std::memset(buffer + n, 0, size - n);
}

// A session of the store is Bkup_init ... Bkup_final; on this platform Bkup_final ends the
// store for every user, so the session ends without it and the store stays as it was.
void session_end() {}

}  // namespace

int32_t fsysDepBackup_Read(int32_t set_number, void* buffer, uint32_t size) {
    const Set* set = find_set(set_number);
    if (set == nullptr) return -2;
    uint8_t* b = static_cast<uint8_t*>(buffer);
    std::memset(b, 0, size);
    int32_t ec = Bkup_init();
    if (ec < 0) {
        std::printf("depend_backup:%d:Bkup_init Err!  ec = %08ld\n", __LINE__, static_cast<long>(ec));
        return -1;
    }
    uint32_t n = 0;
    int32_t read = 0;
    for (int32_t i = 0; i < set->count && n + 1 <= size; ++i) {
        ec = Bkup_pread(set->items[i], b + n, 1);
        if (ec != 1) {
            std::printf("depend_backup:%d:Bkup_mread Err! Id = %ld, len = %ld, ec = %08ld\n", __LINE__,
                        static_cast<long>(set->items[i]), 1L, static_cast<long>(ec));
            break;
        }
        ++n;
        ++read;
    }
    session_end();
    if (read != set->count) return -1;
    to_host(b, size, n);
    return static_cast<int32_t>(n);
}

int32_t fsysDepBackup_Write(int32_t set_number, void* buffer, uint32_t size) {
    const Set* set = find_set(set_number);
    if (set == nullptr) return -2;
    uint32_t n = static_cast<uint32_t>(set->count);
    if (size < n) return -1;
    int32_t ec = Bkup_init();
    if (ec < 0) {
        std::printf("depend_backup:%d:Bkup_init Err!  ec = %08ld\n", __LINE__, static_cast<long>(ec));
        return -1;
    }
    uint8_t* b = static_cast<uint8_t*>(buffer);
    to_stored(b, size, n);
    int32_t written = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Every item write is a write to the store's file; a byte it already holds (an
        // item never written reads as 0) is left alone. The boot information is
        // stored after each change of a volume, and only its free counts' low bytes and
        // its check word usually change.
        uint8_t stored = 0;
        if (Bkup_pread(set->items[i], &stored, 1) == 1 && stored == b[i]) {
            ++written;
            continue;
        }
        ec = Bkup_pwrite(set->items[i], b + i, 1);
        if (ec != 1) {
            std::printf("depend_backup:%d:Bkup_mwrite Err! Id = %ld, len = %ld, ec = %08ld\n", __LINE__,
                        static_cast<long>(set->items[i]), 1L, static_cast<long>(ec));
            break;
        }
        ++written;
    }
    session_end();
    to_host(b, size, n);
    return written == set->count ? written : -1;
}

int32_t fsysDepBackup_Flush(int32_t set_number) {
    static const int32_t kAreaOfCode[4] = {-1, 0, 1, 2};
    const Set* set = find_set(set_number);
    if (set == nullptr) return -2;
    if (set->area > 3 || kAreaOfCode[set->area] < 0) return -1;
    int32_t ec = Bkup_init();
    if (ec < 0) {
        std::printf("depend_backup:%d:Bkup_init Err!  ec = %08ld\n", __LINE__, static_cast<long>(ec));
        return -1;
    }
    int32_t result = 0;
    ec = Bkup_flush(kAreaOfCode[set->area], nullptr);
    if (ec < 0) {
        std::printf("depend_backup:%d:Bkup_flush Err!  ec = %08ld\n", __LINE__, static_cast<long>(ec));
        result = -1;
    }
    session_end();
    return result;
}
