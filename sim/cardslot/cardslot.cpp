/*
 * Simulates the camera's two card slots, each card being an image file of the host, behind
 * character nodes, block nodes and the card-detect lines. Inserting a card opens its image; the
 * mount request on the character node then registers the block nodes, whose files send reads and
 * writes through transfer to the image. The slot's lock guards the state these paths share, and
 * faults and countdowns set by tests are consumed by the transfers that follow. Pulling a mounted
 * card leaves its nodes registered but marks it gone, so transfers fail until the driver unmounts
 * it and mounts again.
 */
#include "sim/cardslot/cardslot.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/bkup/bkup.h"
#include "platform/bytes/byte_order.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/wireless.h"
#include "sim/devices/devices.h"
#include "sim/faults/faults.h"

namespace sim {

namespace {

constexpr uint32_t kSector = 512;

// A fault set on the sectors first to first + count - 1 of one direction. With `once` it switches
// itself off at the first transfer it touches; with `short_transfer` the sectors ahead of it still
// move.
struct Fault {
    bool on = false;
    uint32_t first = 0;
    uint32_t count = 0;
    bool once = false;
    bool short_transfer = false;
};

// One slot: the card in it and the driver's view of that card. `present` follows the card and
// `mounted` the driver, so mounted together with gone means that the driver holds nodes for a card
// it can no longer reach.
struct Slot {
    Slot(CardKind k, const char* c, const char* b) : kind(k), char_node(c), block_node(b) {}
    CardKind kind;
    const char* char_node;
    const char* block_node;
    // Guards everything below; held only for bookkeeping and one host transfer.
    sys::Mutex lock;
    bool present = false;
    bool mounted = false;        // in the driver: the block nodes exist
    bool gone = false;           // rejected or pulled while mounted
    // The open image, owned by the slot while a card is in it; -1 otherwise.
    int fd = -1;
    // Whole sectors only: an image of 1300 bytes counts as 1024.
    uint64_t bytes = 0;
    std::string image;
    CardProfile profile;
    Fault read_fault, write_fault;
    // Writes that still reach the card, -1 for no cut. With 2, two writes are stored and the third
    // is dropped; the value then stays 0, so later writes are dropped as well.
    int64_t crash_after = -1;
    uint32_t generation = 0;  // cards inserted so far
    uint32_t serial = 0;      // the inserted card's serial number
    bool cut_told = false;              // the power cut's hook was called
    std::function<void()> on_cut;       // set by a test before the cut; called without the lock
    std::function<void(uint64_t, const uint8_t*, size_t)> write_observer;
    // Transfers, reads and writes alike, that still pass before the card is pulled; -1 is off.
    int64_t remove_after = -1;
    // Counts writes down to the one that turns the card bad: with 3, the third write sets
    // `badblocks`, and its own data is still stored.
    int64_t badblocks_after = -1;
    bool badblocks = false;
    int32_t condition = 0;       // VX: a card condition its status requests answer (0 none)
    // Settings of the card given while the slot was empty: the next card inserted takes
    // them (over its profile's "wp"), as the switch and the worn blocks are the card's.
    int8_t pending_write_protect = -1;   // -1 none, else 0 or 1
    bool pending_badblocks = false;
    uint32_t errlog_phys = 0, errlog_size = 0;
    // The next mount_fail_times mounts of a present card answer mount_fail_result: with 2, the
    // third mount succeeds.
    int32_t mount_fail_result = 0;
    int32_t mount_fail_times = 0;
    uint32_t format_ms = 0;
    uint32_t format_total = 0, format_done = 0;
    bool formatting = false;
    bool glitch = false;         // the detect lines show the opposite of `present`
    // Simulated time each write transfer takes (a slow card); read without the lock.
    std::atomic<uint32_t> write_ms{0};
    CardSlotCounters counters{};
    std::vector<CardSlotRequest> other_requests;
};

Slot s_vx{CardKind::Vx, "/dev/vx-char", "/dev/vx"};
Slot s_sd{CardKind::Sd, "/dev/mmca-char", "/dev/mmca"};

Slot& slot_of(CardKind kind) { return kind == CardKind::Vx ? s_vx : s_sd; }

// ---- detect lines and the pin-control page --------------------------------------------------

constexpr uint32_t kDetectOffset = kDetectWordPhys - SYS_GPIO_PHYS;
constexpr uint32_t kDetectVxBit = 1u << 27;
constexpr uint32_t kDetectLines = 7u << 20;   // lines 0, 1, 2 at bits 22, 21, 20

// One lock for both slots, because their cards share one input word. It is taken inside a slot's
// lock, so code that holds it must not go on to take a slot's lock.
sys::Mutex s_detect_mutex;
bool s_vx_shown = false, s_sd_shown = false;

// What the detect lines show; called with the slot's own lock held or not, never both
// slot locks.
void show_detect(Slot& s, bool shown) {
    std::lock_guard<sys::Mutex> guard(s_detect_mutex);
    (s.kind == CardKind::Vx ? s_vx_shown : s_sd_shown) = shown;
    // With no card all four bits are high. A Vexa Card pulls bit 27 and bit 21 low (5 is 101 over
    // bits 22 to 20); an SD card leaves bit 27 high and pulls bits 22 and 20 low (2 is 010). With
    // both cards in, the word shows the Vexa Card.
    uint32_t word = kDetectVxBit | kDetectLines;
    if (s_vx_shown) word = (5u << 20);
    else if (s_sd_shown) word = kDetectVxBit | (2u << 20);
    gpio_set_input_word(kDetectOffset, kDetectVxBit | kDetectLines, word);
    // The same lines as pins of "/dev/gpio" (port 3, pins 20 to 22): the drivers' board
    // checks read them there.
    for (int32_t pin = 20; pin <= 22; ++pin) gpio_pin_set_input(3, pin, (word >> pin) & 1);
}

// Plain storage for one page of registers: a word reads back as last written, and the log keeps
// the writes in their order with their physical addresses. Outside the page a read gives 0 and a
// write is dropped.
class PinControlPage : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return offset < 0x1000 ? words_[offset / 4] : 0;
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (offset >= 0x1000) return;
        words_[offset / 4] = value;
        writes_.push_back({kPinControlPhys + offset, value});
    }
    // The page outlives a machine, so cardslot_install calls this to keep one machine's words and
    // log out of the next.
    void reset() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        writes_.clear();
        for (uint32_t& w : words_) w = 0;
    }
    // Hands out a copy made under the lock, so the caller can walk it while device threads go on
    // writing.
    std::vector<PinWrite> writes() {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return writes_;
    }

private:
    sys::Mutex mutex_;
    uint32_t words_[0x400] = {};
    std::vector<PinWrite> writes_;
};

// Lives for the whole process: device threads may still touch it at exit.
PinControlPage& pin_page() {
    static auto* page = new PinControlPage();
    return *page;
}

// Holds the count at the largest 32-bit value instead of letting it wrap: a 4 TiB image has
// 0x200000000 sectors, which the cast alone would turn into 0.
uint32_t total_sectors(const Slot& s) {
    uint64_t n = s.bytes / kSector;
    return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
}


// Two ranges overlap when each starts before the other ends. A fault on sectors 100 to 103 touches
// 8 sectors at 96 (96 < 104 and 100 < 104) but not a transfer at 104.
bool fault_touches(const Fault& f, uint32_t sector, uint32_t count) {
    return f.on && sector < f.first + f.count && f.first < sector + count;
}

// FNV-1a over the profile's card ID when it has one, else over the image's file name.
uint32_t card_serial(const CardProfile& profile, const std::string& path) {
    uint32_t h = 2166136261u;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
    bool any = false;
    for (uint8_t b : profile.id) any = any || b != 0;
    if (any) {
        for (uint8_t b : profile.id) add(b);
    } else {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is then
        // hashed.
        for (char c : path.substr(path.rfind('/') + 1)) add(static_cast<uint8_t>(c));
    }
    return h;
}

// Pulls the card out (slot lock held).
void pull_locked(Slot& s) {
    s.present = false;
    // The block nodes stay registered here; this mark makes files already open on them answer
    // -ENOMEDIUM until the driver unmounts.
    if (s.mounted) s.gone = true;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    // `present` is false by now, so the lines show a card just while a glitch inverts them.
    show_detect(s, s.glitch);
}

ssize_t transfer_locked(Slot& s, bool write, void* buffer, size_t length, uint64_t byte_pos, bool* first_cut);

// A struck fault's words for the transfer it struck: "vx write of 8 sectors at 32".
std::string transfer_said(const Slot& s, bool write, uint64_t sectors, uint64_t sector) {
    return std::string(s.kind == CardKind::Vx ? "vx" : "sd") + (write ? " write of " : " read of ") +
           std::to_string(sectors) + " sectors at " + std::to_string(sector);
}

// One transfer of whole sectors at an absolute sector; answers bytes done or -errno. The
// first write a power cut drops tells the cut's hook, outside the slot lock.
ssize_t transfer(Slot& s, bool write, void* buffer, size_t length, uint64_t byte_pos) {
    // A slow card is busy before it takes the data; the slot stays free for its detect lines.
    uint32_t ms = write ? s.write_ms.load() : 0;
    // The fault's delay comes on top of the slot's own: 30 ms set with cardslot_slow_writes and a
    // strike of 200 ms make 230 ms.
    if (write && fault_strikes(FaultKind::SlowCard)) {
        const uint32_t late = fault_delay_ms(FaultKind::SlowCard);
        fault_report(FaultKind::SlowCard,
                     transfer_said(s, true, length / kSector, byte_pos / kSector) + " takes " + std::to_string(late) + " ms");
        ms += late;
    }
    // Waited out before the lock is taken: a card pulled meanwhile is found missing by
    // transfer_locked below. The widening comes first because 5000 ms is already 5,000,000,000 ns,
    // more than 32 bits hold.
    if (ms != 0) sys::sleep_ns(int64_t(ms) * 1000000);
    bool first_cut = false;
    ssize_t n;
    {
        std::lock_guard<sys::Mutex> guard(s.lock);
        n = transfer_locked(s, write, buffer, length, byte_pos, &first_cut);
    }
    // first_cut is true for one write of each cut, as cut_told stays set until
    // cardslot_crash_after sets up another.
    if (first_cut && s.on_cut) s.on_cut();
    return n;
}

// Slot lock held. The checks run in a fixed order: alignment, the card's presence, the pull
// countdown, the end of the card, the fault ranges, then what is special to a write or a read. A
// touched fault is worked out early but answered last, so that the sectors ahead of it really
// reach or leave the image.
ssize_t transfer_locked(Slot& s, bool write, void* buffer, size_t length, uint64_t byte_pos, bool* first_cut) {
    if (length % kSector != 0 || byte_pos % kSector != 0) return -EINVAL;
    if (!s.present || s.gone || s.fd < 0) return -ENOMEDIUM;
    // The decrement follows the comparison: the transfer that finds 0 pulls the card and leaves
    // -1, so the next card inserted is not pulled too.
    if (s.remove_after >= 0 && s.remove_after-- == 0) {
        pull_locked(s);
        return -ENOMEDIUM;
    }
    uint32_t sector = static_cast<uint32_t>(byte_pos / kSector);
    uint32_t count = static_cast<uint32_t>(length / kSector);
    // A transfer over the end is shortened: on a card of 100 sectors, 8 sectors at 96 become 4.
    // One that starts at the end or behind it answers 0, as an end of file.
    if (byte_pos + length > s.bytes) {
        if (byte_pos >= s.bytes) return 0;
        count = static_cast<uint32_t>((s.bytes - byte_pos) / kSector);
    }
    Fault& fault = write ? s.write_fault : s.read_fault;
    uint32_t done_sectors = count;
    bool fail = false;
    if (fault_touches(fault, sector, count)) {
        fail = true;
        // The sectors ahead of the fault count as done: 8 sectors at 32 with a fault from sector
        // 34 move 2 and answer 1024. The caller's next try at 34 has none ahead of it and gets
        // -EIO, unless the fault was set for once.
        done_sectors = fault.short_transfer && fault.first > sector ? fault.first - sector : 0;
        if (fault.once) fault.on = false;
    }
    size_t bytes = size_t(done_sectors) * kSector;
    if (write) {
        // Counted ahead of the refusals below, so a write to a protected card shows up here but
        // not in sectors_written.
        ++s.counters.write_calls;
        if (s.profile.write_protect) return -EROFS;
        // A write the card fails on its own (a worn cell): the card's error, nothing stored.
        if (fault_strikes(FaultKind::CardWriteFail)) {
            fault_report(FaultKind::CardWriteFail, transfer_said(s, true, count, sector));
            return -EIO;
        }
        // Read before the countdown moves, so that the write which brings it from 1 to 0 is still
        // stored.
        bool cut = s.crash_after == 0;
        if (s.crash_after > 0) --s.crash_after;
        *first_cut = cut && !s.cut_told;
        if (cut) s.cut_told = true;
        if (s.badblocks_after > 0 && --s.badblocks_after == 0) s.badblocks = true;
        // Called with the slot lock held and before the image changes, so the observer can compare
        // the new bytes with the old ones. It hears nothing of writes that the cut drops, and of a
        // struck write just the part that is stored.
        if (!cut && bytes > 0 && s.write_observer) s.write_observer(byte_pos, static_cast<const uint8_t*>(buffer), bytes);
        // When the zeros were punched out, the condition below ends there and pwrite is not run.
        // Data that is not zero, or a host file system that cannot punch holes, goes on to pwrite.
        if (!cut && bytes > 0) {
            // Zeros stay a hole of the sparse image: large empty writes cost no disk.
            if (!(ByteOrder_AllZero(buffer, bytes) &&
                  ::fallocate(s.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(byte_pos),
                              static_cast<off_t>(bytes)) == 0) &&
                ::pwrite(s.fd, buffer, bytes, static_cast<off_t>(byte_pos)) != static_cast<ssize_t>(bytes))
                return -EIO;
            s.counters.sectors_written += done_sectors;
            // After the store, so that the image already holds the new sectors when the wireless
            // part is told of them.
            if (s.profile.wireless) wireless_after_write(s.fd, sector, done_sectors);
        }
    } else {
        ++s.counters.read_calls;
        // A read that fails once (a disturbed cell the card's own retry would not mend).
        if (fault_strikes(FaultKind::CardReadError)) {
            fault_report(FaultKind::CardReadError, transfer_said(s, false, count, sector));
            return -EIO;
        }
        // Ahead of the pread, so that whatever this changes in the image is part of the data
        // returned.
        if (bytes > 0 && s.profile.wireless) wireless_before_read(s.fd, sector, done_sectors);
        if (bytes > 0 && ::pread(s.fd, buffer, bytes, static_cast<off_t>(byte_pos)) != static_cast<ssize_t>(bytes))
            return -EIO;
    }
    if (fail) return fault.short_transfer && bytes > 0 ? static_cast<ssize_t>(bytes) : -EIO;
    // A write dropped by the power cut ends here too and reports its full length: the caller
    // cannot tell that nothing was stored.
    return static_cast<ssize_t>(size_t(count) * kSector);
}

// ---- the card's own format (the VX driver formats a card in place) --------------------------

void zero_range(Slot& s, uint64_t from, uint64_t length) {
    // A punched range reads as zeros and keeps the image's size. Where that fails, zeros are
    // written in blocks of 64 KiB: 150 KiB goes out as 64, 64 and 22.
    if (::fallocate(s.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from), static_cast<off_t>(length)) == 0)
        return;
    static const uint8_t zeros[64 * 1024] = {};
    while (length > 0) {
        size_t n = length < sizeof zeros ? size_t(length) : sizeof zeros;
        if (::pwrite(s.fd, zeros, n, static_cast<off_t>(from)) != static_cast<ssize_t>(n)) return;
        from += n;
        length -= n;
    }
}

// Lays one FAT volume behind a master boot record, starting at the boot-area start (or the
// first erase block); FAT12/16 below 4,194,048 sectors, FAT32 from there (the thresholds of
// the camera's own FAT geometry, where FAT32 has enough clusters to be FAT32 and FAT16 few
// enough to be FAT16: a 2 GiB card's FAT16 of 16 KiB clusters held twice the clusters FAT16
// can). Slot lock held.
int32_t card_format(Slot& s) {
    uint32_t total = total_sectors(s);
    // The volume starts at the profile's boot area, else behind one erase block, else at sector
    // 32.
    uint32_t start = s.profile.boot_start != 0 ? s.profile.boot_start : (s.profile.erase_sectors ? s.profile.erase_sectors : 32);
    // -6 is what cardslot_make_card reports as too small for a volume.
    if (total < start + 128) return -6;
    uint32_t size = total - start;
    bool fat32 = size >= 4194048;
    // Sectors per cluster grow with the volume so that the cluster count stays within what the FAT
    // kind can number. A 64 MiB SD image has 131072 sectors; 8192 of them lie ahead of the volume,
    // which leaves 122880 and so clusters of 4 sectors.
    uint32_t spc = fat32 ? (size >= 4195490 ? 64 : 32)
                         : (size >= 2097152 ? 64 : size >= 262144 ? 32 : (size >= 32768 ? 4 : 1));
    uint32_t reserved = fat32 ? 32 : 1;
    uint32_t root_sectors = fat32 ? 0 : 32;
    uint32_t clusters = (size - reserved - root_sectors) / spc;
    int bits = fat32 ? 32 : (clusters < 4085 ? 12 : 16);
    uint32_t fat_sectors = 0;
    // The FAT's length depends on the number of clusters, and that number on the space the two
    // FATs take, so both are worked out in turns. For the volume of 122880 sectors: 30711 clusters
    // without any FAT give 120 FAT sectors, which leave 30651 clusters, and these need 120 sectors
    // again.
    for (int pass = 0; pass < 3; ++pass) {
        fat_sectors = static_cast<uint32_t>((uint64_t(clusters + 2) * bits / 8 + kSector - 1) / kSector);
        clusters = (size - reserved - root_sectors - 2 * fat_sectors) / spc;
    }
    // Taking the FATs off can bring the count below 4085, and readers tell FAT12 from FAT16 by
    // that count. The FAT keeps the length found for 16-bit entries, which is more than 12-bit
    // ones need.
    if (bits == 16 && clusters < 4085) bits = 12;
    // Clears everything up to the end of the fixed root directory, or on FAT32 up to the end of
    // the first cluster, which holds the root directory. The data behind it stays in the image.
    zero_range(s, 0, uint64_t(start + reserved + 2 * fat_sectors + root_sectors + (fat32 ? spc : 0)) * kSector);
    uint8_t sec[kSector] = {};
    // Master boot record.
    uint8_t* e = sec + 446;
    e[0] = 0x80;  // bootable: the card's own format marks its one partition so
    // Partition types: 0x0C is FAT32 with sector addressing, 0x01 FAT12 and 0x06 FAT16.
    e[4] = fat32 ? 0x0C : (bits == 12 ? 0x01 : 0x06);
    // The cylinder, head and sector fields hold the mark for an address they cannot express, so a
    // reader has to use the sector numbers at e + 8 and e + 12.
    e[1] = 0xFE; e[2] = 0xFF; e[3] = 0xFF; e[5] = 0xFE; e[6] = 0xFF; e[7] = 0xFF;
    ByteOrder_WriteLE32(e + 8, start);
    ByteOrder_WriteLE32(e + 12, size);
    sec[510] = 0x55;
    sec[511] = 0xAA;
    if (::pwrite(s.fd, sec, kSector, 0) != kSector) return -1;
    // Boot sector.
    std::memset(sec, 0, sizeof sec);
    sec[0] = 0xEB; sec[1] = 0x3C; sec[2] = 0x90;
    std::memcpy(sec + 3, "VXCARD  ", 8);
    ByteOrder_WriteLE16(sec + 11, kSector);
    sec[13] = static_cast<uint8_t>(spc);
    ByteOrder_WriteLE16(sec + 14, static_cast<uint16_t>(reserved));
    sec[16] = 2;
    ByteOrder_WriteLE16(sec + 17, fat32 ? 0 : 512);
    // The size goes into one of two fields and the other stays 0: 40000 sectors fit the 16-bit
    // field at 19, while 122880 need the 32-bit one at 32.
    if (size < 0x10000 && !fat32) ByteOrder_WriteLE16(sec + 19, static_cast<uint16_t>(size));
    else ByteOrder_WriteLE32(sec + 32, size);
    sec[21] = 0xF8;
    ByteOrder_WriteLE16(sec + 24, 63);
    ByteOrder_WriteLE16(sec + 26, 255);
    ByteOrder_WriteLE32(sec + 28, start);
    uint8_t* ext = sec + 36;
    if (fat32) {
        // The FAT32 fields: the FAT's length, the root directory at cluster 2, the information
        // sector at 1 and the copy of the boot sector at 6. The last two must agree with the
        // writes at start + 1 and start + 6 below.
        ByteOrder_WriteLE32(sec + 36, fat_sectors);
        ByteOrder_WriteLE32(sec + 44, 2);
        ByteOrder_WriteLE16(sec + 48, 1);
        ByteOrder_WriteLE16(sec + 50, 6);
        ext = sec + 64;
    } else {
        ByteOrder_WriteLE16(sec + 22, static_cast<uint16_t>(fat_sectors));
    }
    ext[0] = 0x80;
    ext[2] = 0x29;
    std::memcpy(ext + 7, "NO NAME    ", 11);
    // Ends up at byte 54 of the sector on FAT12/16 (36 + 18) and at byte 82 on FAT32 (64 + 18),
    // the places where is_volume looks for "FAT".
    std::memcpy(ext + 18, fat32 ? "FAT32   " : (bits == 12 ? "FAT12   " : "FAT16   "), 8);
    sec[510] = 0x55;
    sec[511] = 0xAA;
    // Kept aside because sec is used again for the sectors that follow. The boot sector goes to
    // the volume's start as the last write, when the FATs it describes are in place.
    uint8_t boot[kSector];
    std::memcpy(boot, sec, kSector);
    if (fat32) {
        std::memset(sec, 0, sizeof sec);
        std::memcpy(sec, "RRaA", 4);
        std::memcpy(sec + 484, "rrAa", 4);
        // All ones mean that the number of free clusters is not known; the search for one may
        // begin at 3, since cluster 2 is the root directory.
        ByteOrder_WriteLE32(sec + 488, 0xFFFFFFFF);
        ByteOrder_WriteLE32(sec + 492, 3);
        sec[510] = 0x55;
        sec[511] = 0xAA;
        ::pwrite(s.fd, sec, kSector, off_t(start + 1) * kSector);
        ::pwrite(s.fd, sec, kSector, off_t(start + 7) * kSector);
        ::pwrite(s.fd, boot, kSector, off_t(start + 6) * kSector);
    }
    std::memset(sec, 0, sizeof sec);
    static const uint8_t fat12[] = {0xF8, 0xFF, 0xFF};
    static const uint8_t fat16[] = {0xF8, 0xFF, 0xFF, 0xFF};
    // Entries 0 and 1 are reserved, the first carrying the media byte 0xF8 of the boot sector. The
    // third entry ends the chain of cluster 2, the root directory, which FAT12 and FAT16 do not
    // keep in a cluster.
    static const uint8_t fat32e[] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};
    if (bits == 12) std::memcpy(sec, fat12, sizeof fat12);
    else if (bits == 16) std::memcpy(sec, fat16, sizeof fat16);
    else std::memcpy(sec, fat32e, sizeof fat32e);
    // The second FAT follows the first directly: with the volume at 8192, one reserved sector and
    // 120 FAT sectors they start at 8193 and 8313.
    for (int f = 0; f < 2; ++f)
        ::pwrite(s.fd, sec, kSector, off_t(start + reserved + uint64_t(f) * fat_sectors) * kSector);
    ::pwrite(s.fd, boot, kSector, off_t(start) * kSector);
    ++s.counters.formats;
    return 0;
}

// ---- block nodes --------------------------------------------------------------------------

class BlockFile : public posix::File {
public:
    // The file is a window on the card: base is its first byte and limit its length, not its end.
    // Both are fixed at the open, so a format that moves the partition shows in files opened
    // afterwards.
    BlockFile(Slot& slot, uint64_t base, uint64_t limit) : slot_(slot), base_(base), limit_(limit) {}

    ssize_t read(void* buffer, size_t length) override { return move(false, buffer, length); }
    ssize_t write(const void* buffer, size_t length) override { return move(true, const_cast<void*>(buffer), length); }

    // A whence other than SEEK_SET and SEEK_CUR counts from the end of the window: -512 in a
    // partition of 1000 sectors gives 511488. A position behind the end is accepted, and transfers
    // there answer 0.
    off_t lseek(off_t offset, int whence) override {
        int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? pos_ + offset : int64_t(limit_) + offset;
        if (target < 0) return -EINVAL;
        pos_ = target;
        return static_cast<off_t>(pos_);
    }

    int ioctl(unsigned long request, void* argument) override;

private:
    ssize_t move(bool write, void* buffer, size_t length) {
        if (pos_ >= int64_t(limit_)) return 0;
        // Cut at the window's end, so that a write to one partition cannot run into the next.
        if (uint64_t(pos_) + length > limit_) length = size_t(limit_ - uint64_t(pos_));
        ssize_t n = transfer(slot_, write, buffer, length, base_ + uint64_t(pos_));
        // Moves by what was really done: after a short transfer the next one starts at the failing
        // sector, and after an error the position stays.
        if (n > 0) pos_ += n;
        return n;
    }

    Slot& slot_;
    uint64_t base_;
    uint64_t limit_;
    int64_t pos_ = 0;
};

// Slot lock held. A request has two answers: the return value for the call itself and a status
// word at the start of the caller's record, so a missing card is mostly a call that returns 0 with
// -12 in the record.
int vx_block_ioctl(Slot& s, unsigned long request, void* argument) {
    if (request == kBlockFlush) {
        ++s.counters.flushes;
        return 0;
    }
    uint32_t nr = request & 0xFF;
    // Requests numbered outside 5 to 17 are noted with their time for cardslot_other_requests and
    // otherwise accepted without effect.
    if (nr < 5 || nr > 17) {
        s.other_requests.push_back(CardSlotRequest{request, sys::monotonic_ns()});
        return 0;
    }
    if (argument == nullptr && request != kVxStatusPoll) return -EFAULT;
    int32_t status = s.present && !s.gone ? 0 : -12;
    switch (request) {
    case kVxFormat: {
        int32_t mode = 0;
        std::memcpy(&mode, static_cast<uint8_t*>(argument) + 4, 4);
        s.counters.last_format_mode = mode;
        // The mode is only recorded; the format is the same for each mode. A missing card has
        // precedence over a protected one, whose status is -3.
        if (status == 0) status = s.profile.write_protect ? -3 : card_format(s);
        std::memcpy(argument, &status, 4);
        return 0;
    }
    case kVxSleep:
        ++s.counters.sleeps;
        std::memcpy(argument, &status, 4);
        return 0;
    case kVxWake:
        ++s.counters.wakes;
        std::memcpy(argument, &status, 4);
        return 0;
    case kVxInfo: {
        // The record mixes byte orders: little-endian words at the front, big-endian values from
        // byte 32 on. It is filled in even without a card, so a reader has to look at the status
        // first.
        uint8_t rec[kVxInfoSize] = {};
        ByteOrder_WriteLE32(rec + 0, static_cast<uint32_t>(status));
        const CardProfile& p = s.profile;
        ByteOrder_WriteLE32(rec + 4, p.flags);
        ByteOrder_WriteLE32(rec + 8, total_sectors(s));
        ByteOrder_WriteLE32(rec + 16, p.erase_sectors);
        ByteOrder_WriteLE32(rec + 20, p.write_protect ? 1 : 0);
        ByteOrder_WriteBE16(rec + 32, p.unit_size);
        ByteOrder_WriteBE16(rec + 34, p.unit_size);
        std::memcpy(rec + 36, p.id, 16);
        // The boot start appears twice, as its low 16 bits here and whole at byte 71: 0x12000
        // reads 0x2000 here.
        ByteOrder_WriteBE16(rec + 66, static_cast<uint16_t>(p.boot_start));
        ByteOrder_WriteBE16(rec + 68, p.unit_multiplier);
        rec[70] = p.capability;
        ByteOrder_WriteBE32(rec + 71, p.boot_start);
        std::memcpy(rec + 88, p.id, 16);
        std::memcpy(argument, rec, sizeof rec);
        return 0;
    }
    case kVxWriteStatus: {
        // A set condition is the return value of the call and leaves the caller's record
        // untouched, whereas worn blocks are reported as -10 inside the record.
        if (s.condition != 0) return s.condition;
        if (status == 0 && s.badblocks) status = -10;
        std::memcpy(argument, &status, 4);
        return 0;
    }
    case kVxStatusPoll:
        if (s.condition != 0) return s.condition;
        return status == 0 ? 0 : -1;
    default:
        // Bit 31 of a Linux request number says that data comes back to the caller; without it the
        // argument is not written.
        if (request & 0x80000000ul) std::memcpy(argument, &status, 4);
        return 0;
    }
}

int sd_block_ioctl(Slot& s, unsigned long request, void* argument) {
    if (request == kBlockFlush) {
        ++s.counters.flushes;
        return 0;
    }
    // The three requests that carry a record need it; others without an argument succeed without
    // effect.
    if (argument == nullptr) return request == kSdErase || request == kSdInfo || request == kSdExtInfo ? -EFAULT : 0;
    int32_t status = s.present && !s.gone ? 0 : -2;
    switch (request) {
    case kSdErase: {
        uint32_t rec[3];
        std::memcpy(rec, argument, sizeof rec);
        if (status == 0 && s.profile.write_protect) status = -3;
        // Added in 64 bits: 0x20 sectors from 0xFFFFFFF0 would wrap to 0x10 in 32 bits and pass as
        // a range inside the card.
        if (status == 0 && uint64_t(rec[1]) + rec[2] > total_sectors(s)) status = -1;
        if (status == 0) {
            zero_range(s, uint64_t(rec[1]) * kSector, uint64_t(rec[2]) * kSector);
            s.counters.sectors_written += rec[2];
        }
        rec[0] = static_cast<uint32_t>(status);
        std::memcpy(argument, rec, 4);
        return 0;
    }
    case kSdInfo: {
        uint8_t rec[kSdInfoSize] = {};
        ByteOrder_WriteLE32(rec, static_cast<uint32_t>(status));
        // The number of the last sector, not the count: a card of 100 sectors answers 99.
        ByteOrder_WriteLE32(rec + 36, total_sectors(s) - 1);
        uint64_t cap = s.bytes;
        std::memcpy(rec + 40, &cap, 8);
        ByteOrder_WriteLE32(rec + 48, s.profile.erase_sectors);
        rec[59] = s.profile.write_protect ? 1 : 0;
        std::memcpy(argument, rec, sizeof rec);
        return 0;
    }
    case kSdExtInfo: {
        uint8_t rec[kSdExtInfoSize] = {};
        ByteOrder_WriteLE32(rec, static_cast<uint32_t>(status));
        std::memcpy(rec + 8, s.profile.id, 16);
        rec[95] = s.profile.speed_class;
        rec[94] = s.profile.performance_move;
        std::memcpy(argument, rec, sizeof rec);
        return 0;
    }
    default:
        return 0;
    }
}

// A Vexa Card format waits without the slot lock, so that kVxFormatProgress can take it on the
// character node and find `formatting` set. The card is looked at after the wait: one pulled
// meanwhile makes the format answer -12.
int BlockFile::ioctl(unsigned long request, void* argument) {
    if (slot_.kind == CardKind::Vx && request == kVxFormat) {
        // The card formats for a while; its progress is asked from another thread.
        uint32_t ms = 0;
        {
            std::lock_guard<sys::Mutex> guard(slot_.lock);
            ms = slot_.format_ms;
            slot_.formatting = true;
        }
        if (ms) sys::sleep_ns(int64_t(ms) * 1000000);
        std::lock_guard<sys::Mutex> guard(slot_.lock);
        slot_.formatting = false;
        return vx_block_ioctl(slot_, request, argument);
    }
    std::lock_guard<sys::Mutex> guard(slot_.lock);
    return slot_.kind == CardKind::Vx ? vx_block_ioctl(slot_, request, argument) : sd_block_ioctl(slot_, request, argument);
}

// The partition range of MBR entry `n` (1..4); false when the entry is empty.
bool partition_range(Slot& s, int n, uint64_t* base, uint64_t* limit) {
    uint8_t mbr[kSector];
    if (s.fd < 0 || ::pread(s.fd, mbr, kSector, 0) != kSector || mbr[510] != 0x55 || mbr[511] != 0xAA) return false;
    // The four entries of 16 bytes start at byte 446, so entry 2 is at 462.
    const uint8_t* e = mbr + 446 + 16 * (n - 1);
    uint32_t first, count;
    std::memcpy(&first, e + 8, 4);
    std::memcpy(&count, e + 12, 4);
    // An entry may claim more than the image holds, and its length is then cut: on 1000 sectors,
    // an entry of 2000 from sector 100 gets 900. One that starts behind the end counts as empty.
    if (e[4] == 0 || count == 0 || uint64_t(first) * kSector >= s.bytes) return false;
    *base = uint64_t(first) * kSector;
    *limit = std::min<uint64_t>(uint64_t(count) * kSector, s.bytes - *base);
    return true;
}

// One path of a card, partition 0 being the whole card. The node says nothing about whether the
// partition exists: that is decided at each open.
class BlockNode : public posix::Device {
public:
    BlockNode(Slot& slot, int partition) : slot_(slot), partition_(partition) {}
    int open(int, std::unique_ptr<posix::File>* out) override {
        std::lock_guard<sys::Mutex> guard(slot_.lock);
        if (!slot_.mounted) return -ENXIO;
        if (!slot_.present || slot_.gone) return -ENOMEDIUM;
        uint64_t base = 0, limit = slot_.bytes;
        // The partition table is read anew at each open, so a card formatted while mounted needs
        // no new mount for its partition to be found.
        if (partition_ > 0 && !partition_range(slot_, partition_, &base, &limit)) return -ENXIO;
        *out = std::make_unique<BlockFile>(slot_, base, limit);
        return 0;
    }

private:
    Slot& slot_;
    int partition_;
};

BlockNode s_vx_nodes[2] = {{s_vx, 0}, {s_vx, 1}};
BlockNode s_sd_nodes[5] = {{s_sd, 0}, {s_sd, 1}, {s_sd, 2}, {s_sd, 3}, {s_sd, 4}};

// The counts must match the node arrays above. The paths are /dev/vx and /dev/vx1 for the Vexa
// Card, and /dev/mmca with /dev/mmca1 to /dev/mmca4 for the SD card.
void register_block_nodes(Slot& s, bool on) {
    int n = s.kind == CardKind::Vx ? 2 : 5;
    BlockNode* nodes = s.kind == CardKind::Vx ? s_vx_nodes : s_sd_nodes;
    for (int i = 0; i < n; ++i) {
        std::string path = s.block_node;
        if (i > 0) path += std::to_string(i);
        if (on) posix::register_node(path, &nodes[i]);
        else posix::unregister_node(path);
    }
}

// ---- character nodes ------------------------------------------------------------------------

class CharFile : public posix::File {
public:
    explicit CharFile(Slot& slot) : slot_(slot) {}
    int ioctl(unsigned long request, void* argument) override;

private:
    Slot& slot_;
};

int vx_char_ioctl(Slot& s, unsigned long request, void* argument) {
    switch (request) {
    case kVxReject: {
        // Has an effect only while mounted. The card itself stays in the slot, so an unmount
        // followed by a mount makes it usable again.
        s.gone = s.mounted;
        ++s.counters.rejects;
        int32_t zero = 0;
        if (argument) std::memcpy(argument, &zero, 4);
        return 0;
    }
    case kVxMount: {
        if (argument == nullptr) return -EFAULT;
        uint8_t rec[72] = {};
        if (s.mounted) {
            // The call fails with -EBUSY in both cases; the record tells whether the card behind
            // the existing mount is still there.
            if (s.gone || !s.present) ByteOrder_WriteLE32(rec, static_cast<uint32_t>(-12));
            std::memcpy(argument, rec, sizeof rec);
            return -EBUSY;
        }
        if (!s.present) {
            ByteOrder_WriteLE32(rec, static_cast<uint32_t>(-12));
        } else if (s.mount_fail_times > 0) {
            --s.mount_fail_times;
            ByteOrder_WriteLE32(rec, static_cast<uint32_t>(s.mount_fail_result));
        } else {
            s.mounted = true;
            s.gone = false;
            ++s.counters.driver_mounts;
            ByteOrder_WriteLE32(rec + 4, s.profile.flags);
            register_block_nodes(s, true);
        }
        std::memcpy(argument, rec, sizeof rec);
        return 0;
    }
    case kVxUnmount: {
        if (!s.mounted) return -EINVAL;
        s.mounted = false;
        s.gone = false;
        ++s.counters.driver_unmounts;
        register_block_nodes(s, false);
        int32_t zero = 0;
        if (argument) std::memcpy(argument, &zero, 4);
        return 0;
    }
    case kVxFormatProgress: {
        if (argument == nullptr) return -EFAULT;
        // Without a total from cardslot_format_timing the scale is 100, and whenever no format is
        // waiting the done value is 100.
        uint32_t rec[3] = {0, s.format_total ? s.format_total : 100u, s.formatting ? s.format_done : 100u};
        std::memcpy(argument, rec, sizeof rec);
        return 0;
    }
    case kVxErrLogArea: {
        if (argument == nullptr) return -EFAULT;
        uint32_t rec[3];
        std::memcpy(rec, argument, sizeof rec);
        // The area can be set only before the mount (-4 afterwards), and one of size 0 is refused
        // with -1.
        int32_t status = s.mounted ? -4 : (rec[2] == 0 ? -1 : 0);
        if (status == 0) {
            s.errlog_phys = rec[1];
            s.errlog_size = rec[2];
        }
        std::memcpy(argument, &status, 4);
        return 0;
    }
    default:
        return 0;
    }
}

// Slot lock held. The cases that break share the end, which writes `result` over the first word of
// the argument; those with an answer of their own return directly so that it is not overwritten.
int sd_char_ioctl(Slot& s, unsigned long request, void* argument) {
    int32_t result = 0;
    switch (request) {
    case kSdMount:
        if (s.mounted) return -EBUSY;
        if (!s.present) {
            result = -2;
        } else if (s.mount_fail_times > 0) {
            --s.mount_fail_times;
            result = s.mount_fail_result;
        } else {
            s.mounted = true;
            s.gone = false;
            ++s.counters.driver_mounts;
            register_block_nodes(s, true);
        }
        break;
    case kSdUnmount:
        if (!s.mounted) return -EINVAL;
        s.mounted = false;
        s.gone = false;
        ++s.counters.driver_unmounts;
        register_block_nodes(s, false);
        break;
    case kSdErrLogArea: {
        if (argument == nullptr) return -EFAULT;
        uint32_t rec[3];
        std::memcpy(rec, argument, sizeof rec);
        s.errlog_phys = rec[1];
        s.errlog_size = rec[2];
        break;
    }
    case kSdMediaType: {
        if (argument == nullptr) return -EFAULT;
        int32_t v = s.present ? s.profile.media_type : 0;
        std::memcpy(argument, &v, 4);
        return 0;
    }
    case kSdReject:
        s.gone = s.mounted;
        ++s.counters.rejects;
        break;
    case kSdSetParam:
        if (argument == nullptr) return -EFAULT;
        ++s.counters.set_params;
        // Copied before the shared end puts the result over the first of these words.
        std::memcpy(s.counters.last_params, argument, sizeof s.counters.last_params);
        break;
    default:
        return 0;
    }
    if (argument) std::memcpy(argument, &result, 4);
    return 0;
}

int CharFile::ioctl(unsigned long request, void* argument) {
    std::lock_guard<sys::Mutex> guard(slot_.lock);
    return slot_.kind == CardKind::Vx ? vx_char_ioctl(slot_, request, argument) : sd_char_ioctl(slot_, request, argument);
}

class CharNode : public posix::Device {
public:
    explicit CharNode(Slot& slot) : slot_(slot) {}
    // Opens without a card and without a mount, since the mount request itself comes in through
    // this node.
    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<CharFile>(slot_);
        return 0;
    }

private:
    Slot& slot_;
};

CharNode s_vx_char{s_vx};
CharNode s_sd_char{s_sd};

// ---- profiles ------------------------------------------------------------------------------

bool parse_u32(const std::string& text, uint32_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8. "-1"
    // wraps to the largest 64-bit value and fails the range check.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// Reads "<image>.profile" when it exists; "" or the reason it cannot be used.
std::string read_profile(const std::string& image, CardProfile* p) {
    // A line is a key and a value. Keys that the file leaves out keep what the caller put into *p,
    // so defaults have to be set before the call.
    std::ifstream in(image + ".profile");
    if (!in) return "";
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key) || key[0] == '#') continue;
        words >> value;
        uint32_t v = 0;
        if (key == "kind") {
            if (value == "vx") p->kind = CardKind::Vx;
            else if (value == "sd") p->kind = CardKind::Sd;
            else return "profile: kind must be vx or sd";
            continue;
        }
        if (key == "id") {
            if (value.size() > 32) return "profile: id holds at most 16 bytes";
            for (size_t i = 0; i + 2 <= value.size(); i += 2) {
                uint32_t byte = 0;
                if (!parse_u32("0x" + value.substr(i, 2), &byte)) return "profile: id is hexadecimal";
                p->id[i / 2] = static_cast<uint8_t>(byte);
            }
            continue;
        }
        if (key == "model") {
            // The rest of the line, at most 48 bytes.
            std::string rest;
            // The first word is already in value, and the rest of the line begins with its blank:
            // "model Test Card" joins "Test" and " Card".
            std::getline(words, rest);
            std::string name = value + rest;
            if (name.size() > 48) return "profile: model holds at most 48 bytes";
            p->model_name = name;
            continue;
        }
        // Comes before the key is looked up, so an unknown key followed by text is reported as
        // needing a number.
        if (!parse_u32(value, &v)) return "profile: " + key + " needs a number";
        if (key == "flags") p->flags = v;
        else if (key == "erase") p->erase_sectors = v;
        else if (key == "boot") p->boot_start = v;
        else if (key == "wp") p->write_protect = v != 0;
        else if (key == "speed") p->speed_class = static_cast<uint8_t>(v);
        else if (key == "move") p->performance_move = static_cast<uint8_t>(v);
        else if (key == "locked") p->locked = v != 0;
        else if (key == "capability") p->capability = static_cast<uint8_t>(v);
        else if (key == "unit") p->unit_size = static_cast<uint16_t>(v);
        else if (key == "multiplier") p->unit_multiplier = static_cast<uint16_t>(v);
        else if (key == "mediatype") p->media_type = static_cast<uint8_t>(v);
        else if (key == "wireless") p->wireless = v != 0;
        else if (key == "older") p->older = v != 0;
        else if (key == "iofunction") p->io_function = v != 0;
        else return "profile: unknown key " + key;
    }
    return "";
}

std::string image_path(const std::string& image) {
    // An absolute path outside /media/ is taken as a path of the host. Anything else is a name
    // below the machine's /media, so "a.img" and "/media/a.img" are the same card; names with ".."
    // give the empty answer that callers report as a bad name.
    if (!image.empty() && image[0] == '/' && image.rfind("/media/", 0) != 0) return image;
    std::string name = image.rfind("/media/", 0) == 0 ? image.substr(7) : image;
    if (name.empty() || name.find("..") != std::string::npos) return "";
    return sys::host_path("/media/" + name, true);
}

}  // namespace

// Runs at the boot of each machine. The slots are static and outlive the one before, so its block
// nodes are taken away and its image closed before the state is set back.
void cardslot_install() {
    for (Slot* s : {&s_vx, &s_sd}) {
        std::lock_guard<sys::Mutex> guard(s->lock);
        if (s->mounted) register_block_nodes(*s, false);
        if (s->fd >= 0) ::close(s->fd);
        s->fd = -1;
        s->present = s->mounted = s->gone = false;
        s->read_fault = s->write_fault = Fault{};
        s->crash_after = s->remove_after = s->badblocks_after = -1;
        s->on_cut = nullptr;
        s->badblocks = false;
        s->condition = 0;
        s->pending_write_protect = -1;
        s->pending_badblocks = false;
        s->mount_fail_result = s->mount_fail_times = 0;
        s->format_ms = s->format_total = s->format_done = 0;
        s->formatting = s->glitch = false;
        s->counters = CardSlotCounters{};
        // -1 stands for no format request yet, as 0 could be a mode that was asked for.
        s->counters.last_format_mode = -1;
        s->other_requests.clear();
        s->profile = CardProfile{};
        s->profile.kind = s->kind;
        show_detect(*s, false);
    }
    wireless_reset();
    posix::register_node(s_vx.char_node, &s_vx_char);
    posix::register_node(s_sd.char_node, &s_sd_char);
    pin_page().reset();
    hw::map_registers(kPinControlPhys, 0x1000, &pin_page());
}

std::string cardslot_insert(CardKind kind, const std::string& image) {
    CardProfile profile;
    profile.kind = kind;
    // A default for SD cards, which an "erase" line of the profile replaces.
    if (kind == CardKind::Sd) profile.erase_sectors = 8192;
    std::string path = image_path(image);
    if (path.empty()) return "bad image name " + image;
    if (std::string e = read_profile(path, &profile); !e.empty()) return e;
    if (profile.kind != kind) return "the profile of " + image + " names the other card kind";
    return cardslot_insert(kind, image, profile);
}

std::string cardslot_insert(CardKind kind, const std::string& image, const CardProfile& profile) {
    Slot& s = slot_of(kind);
    std::string path = image_path(image);
    if (path.empty()) return "bad image name " + image;
    std::lock_guard<sys::Mutex> guard(s.lock);
    if (s.present) return "the slot already holds a card";
    if (profile.wireless && kind != CardKind::Sd) return "only an SD card is a wireless card";
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
    struct stat st {};
    ::fstat(fd, &st);
    s.fd = fd;
    s.bytes = uint64_t(st.st_size) / kSector * kSector;
    s.image = path;
    s.profile = profile;
    if (s.profile.wireless) {
        std::memcpy(s.profile.id + 7, "IFEYE", 5);
        wireless_card_inserted();
    }
    if (s.pending_write_protect >= 0) s.profile.write_protect = s.pending_write_protect != 0;
    s.present = true;
    // A card put in while the driver still has the previous one mounted cannot be reached through
    // the old mount; it takes an unmount and a mount.
    s.gone = s.mounted;
    // cardslot_install does not set this back, so a changed number tells of another insertion even
    // when the image is the same.
    ++s.generation;
    // Follows the wireless change to the ID above, because the serial number is hashed from the
    // ID.
    s.serial = card_serial(s.profile, path);
    s.badblocks = s.pending_badblocks;
    s.pending_write_protect = -1;
    s.pending_badblocks = false;
    show_detect(s, !s.glitch);
    return "";
}

std::string cardslot_make_card(CardKind kind, const std::string& image, uint64_t bytes) {
    std::string path = image_path(image);
    if (path.empty()) return "bad image name " + image;
    // A card of the kind as it comes new: the slot's own layout of its volume.
    Slot card(kind, "", "");
    if (kind == CardKind::Sd) card.profile.erase_sectors = 8192;
    // O_EXCL makes an existing image an error, so no card is overwritten and the unlink below
    // removes just a file made here.
    card.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, sys::kFileMode);
    if (card.fd < 0) return "cannot make " + image + ": " + std::strerror(errno);
    card.bytes = bytes / kSector * kSector;
    int32_t rc = ::ftruncate(card.fd, static_cast<off_t>(card.bytes)) == 0 ? card_format(card) : -1;
    ::close(card.fd);
    if (rc == 0) return "";
    ::unlink(path.c_str());
    return "cannot make " + image + (rc == -6 ? ": too small for a volume" : ": the image could not be written");
}

std::string cardslot_copy_card(CardKind kind, const std::string& image) {
    std::string path = image_path(image);
    if (path.empty()) return "bad image name " + image;
    Slot& s = slot_of(kind);
    // Held for the whole copy: transfers wait, and the copy shows the card at one moment.
    std::lock_guard<sys::Mutex> guard(s.lock);
    if (!s.present || s.fd < 0) return "no card in the slot to copy";
    if (path == s.image) return "a card cannot be copied onto itself";
    // Written beside the target and renamed when complete, so a failed copy leaves an earlier
    // image of that name as it was.
    const std::string partial = path + ".partial";
    const int to = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sys::kFileMode);
    if (to < 0) return "cannot make " + image + ": " + std::strerror(errno);
    // Only the image's data is copied: its holes (the sectors never written) stay holes.
    bool ok = ::ftruncate(to, static_cast<off_t>(s.bytes)) == 0;
    std::vector<uint8_t> buffer(1 << 20);
    const off_t end = static_cast<off_t>(s.bytes);
    for (off_t at = 0; ok && at < end;) {
        // Goes from data to data: SEEK_DATA finds the next stored byte and SEEK_HOLE the end of
        // that stretch. With data in the first 64 KiB and again from 1 MiB, the space between is
        // skipped and stays a hole.
        const off_t data = ::lseek(s.fd, at, SEEK_DATA);
        if (data < 0) break;  // a hole to the end
        off_t hole = ::lseek(s.fd, data, SEEK_HOLE);
        if (hole < 0 || hole > end) hole = end;
        for (off_t pos = data; ok && pos < hole;) {
            const size_t want = static_cast<size_t>(std::min<off_t>(hole - pos, static_cast<off_t>(buffer.size())));
            const ssize_t n = ::pread(s.fd, buffer.data(), want, pos);
            ok = n > 0 && ::pwrite(to, buffer.data(), static_cast<size_t>(n), pos) == n;
            pos += n > 0 ? n : 0;
        }
        at = hole;
    }
    // The close comes first in the expression so that it runs after a failed copy too; its error
    // counts, as a late write error can show up there.
    ok = ::close(to) == 0 && ok;
    if (ok) ok = ::rename(partial.c_str(), path.c_str()) == 0;
    if (ok) {
        // The profile goes with the copy, so that the copy inserted is the same kind of card.
        std::ifstream profile(s.image + ".profile", std::ios::binary);
        // Without a profile beside the source, one left from an earlier image at the target is
        // deleted, since it would describe the wrong card.
        if (profile) {
            std::ofstream out(path + ".profile", std::ios::binary | std::ios::trunc);
            out << profile.rdbuf();
        } else {
            ::unlink((path + ".profile").c_str());
        }
        return "";
    }
    ::unlink(partial.c_str());
    return "cannot copy the card to " + image;
}

void cardslot_remove(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    pull_locked(s);
}

bool cardslot_present(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    return s.present;
}

namespace {

constexpr uint32_t kFakeModeItem = 0x1031000;  // adjustment item 195: media detection's fake mode

bool boot_sector_at(int fd, uint64_t sector, uint8_t* out) {
    return ::pread(fd, out, kSector, static_cast<off_t>(sector * kSector)) == static_cast<ssize_t>(kSector);
}

// Wants the sector's end signature, a jump instruction at its start and a file system name in one
// of the three places where exFAT, FAT12/16 and FAT32 keep it.
bool is_volume(const uint8_t* b) {
    if (b[510] != 0x55 || b[511] != 0xAA || (b[0] != 0xEB && b[0] != 0xE9)) return false;
    return std::memcmp(b + 3, "EXFAT   ", 8) == 0 || std::memcmp(b + 54, "FAT", 3) == 0 || std::memcmp(b + 82, "FAT", 3) == 0;
}

// Mutex held. A FAT or exFAT volume at the start of the card or of its first partition.
bool has_volume_locked(const Slot& s) {
    uint8_t b[kSector];
    if (s.fd < 0 || !boot_sector_at(s.fd, 0, b)) return false;
    // Tried before the partition table, because a volume that starts at sector 0 ends in the same
    // 55 AA signature as a master boot record.
    if (is_volume(b)) return true;
    if (b[510] != 0x55 || b[511] != 0xAA || b[446 + 4] == 0) return false;
    uint32_t start = 0;
    std::memcpy(&start, b + 446 + 8, 4);
    return start != 0 && boot_sector_at(s.fd, start, b) && is_volume(b);
}

// What a slot offers for recording; empty when it is usable.
std::string slot_problem(Slot& s, const char* name) {
    std::lock_guard<sys::Mutex> guard(s.lock);
    if (!s.present) return std::string("no card in the ") + name + " slot";
    if (!has_volume_locked(s)) return std::string("the card in the ") + name + " slot is not formatted (no FAT or exFAT volume)";
    if (s.profile.write_protect) return std::string("the card in the ") + name + " slot is write-protected";
    return std::string();
}

}  // namespace

std::string cardslot_recording_problem() {
    // The empty answer means that recording can start. A usable Vexa Card settles that at once;
    // the SD slot counts only when the mode is above 1.
    int32_t mode = Bkup_read(kFakeModeItem);
    bool sd_watched = mode > 1;
    std::string vx = slot_problem(s_vx, "Vexa Card");
    if (vx.empty()) return vx;
    bool vx_present = cardslot_present(CardKind::Vx);
    bool sd_present = cardslot_present(CardKind::Sd);
    if (!sd_watched) {
        if (!vx_present && sd_present)
            return "the SD slot is disabled: media detection watches only the Vexa Card's line (adjustment item 195, "
                   "backup item 0x1031000, is " + std::to_string(mode < 0 ? 0 : mode) + "; 3 watches both slots)";
        return vx;
    }
    std::string sd = slot_problem(s_sd, "SD");
    if (sd.empty()) return sd;
    // Names both slots when a Vexa Card is in or when both slots are empty. If the SD card is the
    // only card, its own problem is the one to mend: a protected SD card alone gives just that
    // sentence.
    if (vx_present || !sd_present) return vx + "; " + sd;
    return sd;
}

bool cardslot_driver_mounted(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    return s.mounted;
}

void cardslot_set_write_protect(CardKind kind, bool on) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.profile.write_protect = on;
    // An insertion replaces the whole profile, so the switch set on an empty slot is kept apart
    // for it.
    if (!s.present) s.pending_write_protect = on ? 1 : 0;
}

void cardslot_fail(CardKind kind, bool write, uint32_t first, uint32_t count, bool once, bool short_transfer) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    (write ? s.write_fault : s.read_fault) = Fault{count > 0, first, count, once, short_transfer};
}

void cardslot_crash_after(CardKind kind, int64_t writes, std::function<void()> on_cut) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.crash_after = writes;
    s.cut_told = false;
    s.on_cut = std::move(on_cut);
}

namespace {
sys::Mutex s_scenario_cut_lock;
std::function<void()> s_scenario_cut;
}  // namespace

void cardslot_set_scenario_cut(std::function<void()> cut) {
    std::lock_guard<sys::Mutex> guard(s_scenario_cut_lock);
    s_scenario_cut = std::move(cut);
}

// Gives out a copy, so the caller runs the hook after this lock is released.
std::function<void()> cardslot_scenario_cut() {
    std::lock_guard<sys::Mutex> guard(s_scenario_cut_lock);
    return s_scenario_cut;
}

void cardslot_observe_writes(CardKind kind, std::function<void(uint64_t, const uint8_t*, size_t)> observer) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.write_observer = std::move(observer);
}

void cardslot_remove_after(CardKind kind, int64_t transfers) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.remove_after = transfers;
}

void cardslot_badblocks_after(CardKind kind, int64_t writes) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.badblocks_after = writes;
    // With 0 the card is worn at once; the countdown in transfer_locked acts only on values above
    // 0.
    s.badblocks = writes == 0;
    if (!s.present) s.pending_badblocks = writes == 0;
}

void cardslot_card_condition(CardKind kind, int32_t condition) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.condition = condition;
}

void cardslot_mount_fails(CardKind kind, int32_t result, int32_t times) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.mount_fail_result = result;
    s.mount_fail_times = times;
}

void cardslot_format_timing(CardKind kind, uint32_t milliseconds, uint32_t total, uint32_t done) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.format_ms = milliseconds;
    s.format_total = total;
    s.format_done = done;
}

void cardslot_detect_glitch(CardKind kind, uint32_t milliseconds) {
    Slot& s = slot_of(kind);
    {
        std::lock_guard<sys::Mutex> guard(s.lock);
        s.glitch = true;
        // The lock is released during the wait, so a card may come or go meanwhile; the glitch
        // flag keeps the lines inverted for that too, and the end shows whatever is then true.
        show_detect(s, !s.present);
    }
    // A microsecond short of the time asked: a bounce of one 50 ms sampling period then
    // never shows in two samples, whatever their phase.
    if (milliseconds) sys::sleep_ns(int64_t(milliseconds) * 1000000 - 1000);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.glitch = false;
    show_detect(s, s.present);
}

void cardslot_clear_faults(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    s.read_fault = s.write_fault = Fault{};
    s.crash_after = s.remove_after = s.badblocks_after = -1;
    s.on_cut = nullptr;
    s.badblocks = false;
    s.condition = 0;
    s.pending_badblocks = false;
    s.mount_fail_times = 0;
    s.write_ms = 0;
}

void cardslot_slow_writes(CardKind kind, uint32_t milliseconds) { slot_of(kind).write_ms = milliseconds; }

// The way to the card without the block nodes: no mount is needed, and byte_pos counts from the
// start of the card. Faults, countdowns and counters apply as they do to a node's transfers.
long cardslot_card_io(CardKind kind, bool write, void* buffer, size_t length, uint64_t byte_pos) {
    return static_cast<long>(transfer(slot_of(kind), write, buffer, length, byte_pos));
}

CardState cardslot_card_state(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    // Taken under one lock, so the fields belong to the same card. A card that is rejected, or was
    // put in under an old mount, is reported as not present.
    return CardState{s.present && !s.gone && s.fd >= 0, s.badblocks, s.bytes / kSector, s.profile, s.generation, s.serial};
}

int32_t cardslot_card_self_format(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    // The same status values that kVxFormat writes into its record: -12 without a card, -3 for a
    // protected one.
    if (!s.present || s.fd < 0) return -12;
    if (s.profile.write_protect) return -3;
    return card_format(s);
}

void cardslot_card_note(CardKind kind, bool sleep) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    ++(sleep ? s.counters.sleeps : s.counters.wakes);
}

std::vector<PinWrite> cardslot_pin_writes() { return pin_page().writes(); }

std::vector<CardSlotRequest> cardslot_other_requests(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    return s.other_requests;
}

CardSlotCounters cardslot_counters(CardKind kind) {
    Slot& s = slot_of(kind);
    std::lock_guard<sys::Mutex> guard(s.lock);
    return s.counters;
}

}  // namespace sim
