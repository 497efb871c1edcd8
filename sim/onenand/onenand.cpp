/*
 * Models a OneNAND flash chip with its GPIO interrupt block, a memory controller stub and the
 * Assist engine, all as register models under one recursive bus lock. A write to the command
 * register runs the whole operation before it returns: the address registers are decoded, pages
 * move between the buffers and the stored contents, and the result lands in status words that
 * drive the interrupt pin. Changed pages go through to a sparse image file, so contents outlive
 * the process. The Assist engine uses the same load path but feeds the data to DMA. The free
 * functions at the end let a caller install the chip, inject faults, journal operations and replay
 * or cut power; install has to come first, as it sets the geometry everything else divides by.
 */
#include "sim/onenand/onenand.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/dmac/dmac.h"
#include "sim/faults/faults.h"

namespace sim::onenand {

// The stored contents: written pages only (the rest is erased).
struct PageData {
    std::vector<uint8_t> data;
    std::vector<uint8_t> spare;
    // The image file has no room for this, so a sector that was 2 comes back as 1 when the file is
    // loaded again; only a snapshot keeps it.
    uint8_t state[4] = {0, 0, 0, 0};  // per sector: 0 erased, 1 programmed, 2 ECC broken
};

// Copied whole for a snapshot, so it must stay plain data with no pointers into itself.
class Flash {
public:
    // Block 3, page 5 has key 197. The map's order keeps a block's pages together, which
    // block_erased relies on for its range walk.
    std::map<uint32_t, PageData> pages;  // by block * 64 + page
};

namespace {

// Register offsets in the window.
constexpr uint32_t kRam = 0x0000, kRamSize = 0x2000, kDataRam = 0x0400;
// kDataSpare is an offset in the register window, not in the spare buffer; buffer_spare takes
// kSpareRam off again before it indexes.
constexpr uint32_t kSpareRam = 0x10000, kSpareRamSize = 0x200, kDataSpare = 0x10020;
constexpr uint32_t kManufacturer = 0x1E000, kDeviceId = 0x1E002, kVersion = 0x1E004, kBufferSize = 0x1E006;
constexpr uint32_t kSa1 = 0x1E200, kSa3 = 0x1E204, kSa4 = 0x1E206, kSa8 = 0x1E20E, kStartBuffer = 0x1E400;
constexpr uint32_t kCommand = 0x1E440, kSysConf1 = 0x1E442, kStatus = 0x1E480, kIntStatus = 0x1E482;
constexpr uint32_t kStartBlock = 0x1E498, kWpStatus = 0x1E49C, kEccStatus = 0x1FE00;

// A failed command reports the kind of operation together with kStError; success is a plain 0.
constexpr uint16_t kStBusy = 0x8000, kStLock = 0x4000, kStLoad = 0x2000, kStProgram = 0x1000, kStErase = 0x0800,
                   kStError = 0x0400;
// kIntDone alone drives the interrupt pin; the other bits only tell the reader which kind of
// command finished.
constexpr uint16_t kIntDone = 0x8000, kIntRead = 0x0080, kIntWrite = 0x0040, kIntErase = 0x0020,
                   kIntReset = 0x0010;
constexpr uint16_t kSysConf1Default = 0x40C0;
constexpr uint32_t kPages = 64;
// The chip's one pin in the GPIO words; the other bits can be enabled but never become pending.
constexpr uint32_t kPinBit = 1u << 22;

// Whether the bytes are all 0xFF (erased), a word at a time.
bool all_ff(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
        // The copy through a local word lets p have any alignment; a cast pointer would not.
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if (word != ~uint64_t{0}) return false;
    }
    // The tail of fewer than eight bytes. With n of 0 both loops are skipped and the answer is
    // true.
    for (; i < n; ++i) {
        if (p[i] != 0xFF) return false;
    }
    return true;
}

// The image file holds the chip's bytes inverted, so that its holes read as erased: the bytes
// read from it turned into the chip's in place, a word at a time (a byte at a time, through the
// buffer's iterators, it was a fortieth of the AVCHD tool's runs). True when they were all 0:
// nothing programmed.
bool invert_from_image(uint8_t* p, size_t n) {
    // Collects every bit seen, so that one pass both inverts and tests; there is no early exit,
    // because the caller needs the whole buffer inverted.
    uint64_t any = 0;
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        any |= word;
        word = ~word;
        std::memcpy(p + i, &word, sizeof word);
    }
    for (; i < n; ++i) {
        any |= p[i];
        p[i] = static_cast<uint8_t>(~p[i]);
    }
    return any == 0;
}

// An ECC fault set on one sector. A positive count is used up one load at a time, a negative one
// never runs out, and 0 is spent. The nibble is in the form load reports for a sector.
struct Fault {
    int count;
    uint16_t nibble;
};

class Chip;

// The GPIO interrupt block and the free-running counter (page pair at 0x770D0000).
class GpioInt : public hw::RegisterModel {
public:
    // The lock is recursive because the chip, which already holds it, also drives this block's
    // pin.
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        switch (offset) {
        case 0x0624: {
            // The counter runs down: tick 0 reads 0xFFFFFFFF and tick 1 reads 0xFFFFFFFE. The cast
            // to 32 bits makes it wrap by itself.
            auto ticks = static_cast<uint64_t>(sys::monotonic_ns() / (sys::kNsPerSec / kCounterHz));
            return ~static_cast<uint32_t>(ticks);
        }
        case 0x1104: return enabled_;
        case 0x1284: return pending_;
        case 0x1D04: return level_;
        default: return 0;
        }
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        // Enabling and disabling have separate offsets where only the 1 bits act, so a caller can
        // change one pin without reading the others first. Pending bits are cleared by writing 1
        // to them.
        if (offset == 0x1104) enabled_ |= value;
        else if (offset == 0x1184) enabled_ &= ~value;
        else if (offset == 0x1284) pending_ &= ~value;
        // Needed after an enable too: a pin that became pending while disabled has to raise the
        // line at that moment.
        check();
    }
    void set_pin(bool high) {
        bool was = (level_ & kPinBit) != 0;
        level_ = high ? (level_ | kPinBit) : (level_ & ~kPinBit);
        // Only a rising edge latches. Holding the pin high adds nothing, and dropping it does not
        // take the pending bit back; that needs an acknowledging write.
        if (high && !was) pending_ |= kPinBit;
        check();
    }
    // With the level back at 0, the update_pin that follows in power_on counts as a fresh rising
    // edge.
    void reset() {
        enabled_ = pending_ = level_ = 0;
        raised_ = false;
    }

private:
    // The line is raised once per pending-and-enabled episode.
    void check() {
        bool active = (pending_ & enabled_ & kPinBit) != 0;
        if (active && !raised_) klib::raise_irq(kIrqLine);
        // Falls back to false once the pending bit is cleared or disabled, which arms the next
        // interrupt. Two writes while the pin stays pending therefore raise the line once.
        raised_ = active;
    }
    uint32_t enabled_ = 0, pending_ = 0, level_ = 0;
    bool raised_ = false;
};

// Remembers what was written and gives it back, with 0 for a word never written. Neither install
// nor a power cycle clears it.
class Emc : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        if (offset == 0x04) return 0;  // the write buffer is always drained
        auto it = words_.find(offset);
        return it != words_.end() ? it->second : 0;
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        words_[offset] = value;
    }

private:
    std::map<uint32_t, uint32_t> words_;
};

// The chip itself: the stored contents, the two buffers, the registers and the command
// interpreter. Register accesses take the bus lock themselves; the private helpers, and public
// ones such as program, erase and apply, expect the caller to hold it.
class Chip : public hw::RegisterModel {
public:
    // Order matters here: the geometry sizes the image file, the empty contents must exist before
    // open_image fills them, and power_on comes last because it sizes the lock table by the block
    // count. The observers are left as they were.
    void configure(const Config& config) {
        config_ = config;
        unsigned d = config.density;
        geo_.pages_per_block = kPages;
        geo_.sectors_per_page = d >= 2 ? 4 : 2;
        // Density 1 gives 512 blocks of two-sector pages and density 2 gives 512 blocks of
        // four-sector pages; density 4 gives 2048 blocks.
        geo_.blocks = d >= 2 ? (1u << (d + 7)) : (1u << (d + 8));
        if (d > 4) geo_.blocks = 1u << 11;  // what the chip stores; the driver refuses it
        flash_ = std::make_shared<Flash>();
        faults_program_.clear();
        faults_erase_.clear();
        faults_ecc_.clear();
        hang_ = 0;
        ops_ = 0;
        journal_on_ = false;
        journal_.clear();
        open_image();
        power_on();
    }

    // Resets what a real chip loses with its supply: buffers, registers, block locks, queued and
    // failed erases. The contents, the injected faults and the journal stay.
    void power_on() {
        ram_.assign(kRamSize, 0xFF);
        spare_ram_.assign(kSpareRamSize, 0xFF);
        // The buffers are plain memory to the DMA controller: a page moves in one copy instead
        // of a register access for every word (the same bytes; neither buffer has side effects
        // on a read or a write).
        dmac::attach_memory(kWindowPhys + kRam, kRamSize, ram_.data());
        // DMA holds raw pointers into both vectors, so nothing else may resize them. They are
        // attached again after each assign, the only place where the storage could move.
        dmac::attach_memory(kWindowPhys + kSpareRam, kSpareRamSize, spare_ram_.data());
        regs_.clear();
        sysconf1_ = kSysConf1Default;
        status_ = 0;
        // An idle chip shows itself as done, so the pin is high after power-on.
        int_status_ = kIntDone;
        ecc_ = 0;
        // Every block starts locked; a program or erase fails until command 0x23 has unlocked its
        // block.
        unlocked_.assign(geo_.blocks, false);
        multi_erase_.clear();
        failed_erase_.clear();
        // Must come before update_pin, or the pin could already count as high and no edge would be
        // latched.
        gpio.reset();
        update_pin();
    }

    // ---- register window --------------------------------------------------------------------

    uint32_t read32(uint32_t offset) override {
        return uint32_t(read16(offset)) | (uint32_t(read16(offset + 2)) << 16);
    }
    void write32(uint32_t offset, uint32_t value) override {
        // The low half goes first. A 32-bit write at kCommand therefore runs the command before
        // the upper half reaches kSysConf1.
        write16(offset, static_cast<uint16_t>(value));
        write16(offset + 2, static_cast<uint16_t>(value >> 16));
    }
    uint8_t read8(uint32_t offset) override {
        uint16_t v = read16(offset & ~1u);
        return static_cast<uint8_t>((offset & 1) != 0 ? v >> 8 : v);
    }
    void write8(uint32_t offset, uint8_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        // Byte writes reach only the buffers; one aimed at a register is dropped.
        if (uint8_t* m = memory(offset, 1)) *m = value;
    }

    uint16_t read16(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        // Put together byte by byte, so the window is little-endian whatever the host is.
        if (uint8_t* m = memory(offset, 2)) return static_cast<uint16_t>(m[0] | (m[1] << 8));
        switch (offset) {
        case kManufacturer: return config_.manufacturer;
        // Density 3 with two dies reads as 0x38.
        case kDeviceId: return static_cast<uint16_t>((config_.density << 4) | (config_.dual_die ? 0x8 : 0));
        case kVersion: return config_.version;
        case kBufferSize: return config_.buffer_size;
        case kSysConf1: return sysconf1_;
        case kStatus: return status_;
        case kIntStatus: return int_status_;
        case kEccStatus: return ecc_;
        case kWpStatus: {
            // The answer is for the block last written to kStartBlock: 0x4 unlocked, 0x2 locked,
            // and 0 for a block the chip does not have.
            uint32_t b = reg(kStartBlock);
            if (b >= geo_.blocks) return 0;
            return unlocked_[b] ? 0x4 : 0x2;
        }
        default: return reg(offset);
        }
    }

    void write16(uint32_t offset, uint16_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        if (uint8_t* m = memory(offset, 2)) {
            m[0] = static_cast<uint8_t>(value);
            m[1] = static_cast<uint8_t>(value >> 8);
            return;
        }
        switch (offset) {
        case kSysConf1: sysconf1_ = value; return;
        case kIntStatus:
            // The value is stored as written, so writing 0 acknowledges: it drops kIntDone and
            // with it the pin.
            int_status_ = value;
            update_pin();
            return;
        case kCommand: command(value); return;
        // The address registers have no effect of their own when written; the next command reads
        // them from here.
        default: regs_[offset] = value; return;
        }
    }

    // ---- contents ----------------------------------------------------------------------------

    PageData* page(uint32_t block, uint32_t page_no, bool create) {
        uint32_t key = block * kPages + page_no;
        auto it = flash_->pages.find(key);
        if (it != flash_->pages.end()) return &it->second;
        // Reads pass false so that looking at an erased page does not add it to the contents.
        if (!create) return nullptr;
        PageData& p = flash_->pages[key];
        // Starts at all ones because programming can only clear bits.
        p.data.assign(geo_.page_bytes(), 0xFF);
        p.spare.assign(geo_.sectors_per_page * 16, 0xFF);
        return &p;
    }

    // Programs sectors of one page (bits only clear); torn: every second byte only.
    void program(uint32_t block, uint32_t page_no, uint32_t first, uint32_t count, bool main, const uint8_t* data,
                 const uint8_t* spare, bool torn) {
        // The page is created even if only 0xFF bytes follow, which is why block_erased looks at
        // the bytes and not just at whether a page exists.
        PageData* p = page(block, page_no, true);
        for (uint32_t i = 0; i < count && first + i < geo_.sectors_per_page; ++i) {
            uint32_t s = first + i;
            if (main) {
                const uint8_t* in = data + i * 512;
                uint8_t* out = p->data.data() + s * 512;
                // A sector of all 0xFF changes no cell, so its state stays put and a later real
                // program still counts as the first.
                if (!all_ff(in, 512)) {
                    // Has to be worked out before the bits are merged, while the old contents are
                    // still there to compare.
                    bool same = p->state[s] == 1 && std::memcmp(out, in, 512) == 0;
                    if (!torn) {
                        and_into(out, in, 512);
                    } else {
                        for (int b = 0; b < 512; b += 2) out[b] &= in[b];
                    }
                    // A first whole program makes the sector good. Programming the same bytes
                    // again keeps it good, but different bytes over a programmed sector, or a torn
                    // program, break its ECC.
                    if (torn || (p->state[s] != 0 && !same)) p->state[s] = 2;
                    else if (p->state[s] == 0) p->state[s] = 1;
                }
            }
            uint8_t* sp = p->spare.data() + s * 16;
            for (int b = 0; b < 16; ++b) {
                // Spare bytes have no state of their own, so marks can be added to a programmed
                // sector by clearing further bits.
                if (!torn || (b & 1) == 0) sp[b] &= spare[i * 16 + b];
            }
        }
        persist_page(block, page_no);
    }

    void erase(uint32_t block, bool torn) {
        // A torn erase clears pages 0 to 31 and leaves 32 to 63 as they were.
        for (uint32_t pg = 0; pg < (torn ? kPages / 2 : kPages); ++pg) flash_->pages.erase(block * kPages + pg);
        if (torn) {
            // These pages are gone from the map by now, so each call punches a hole instead of
            // writing.
            for (uint32_t pg = 0; pg < kPages / 2; ++pg) persist_page(block, pg);
        } else {
            punch_block(block);
        }
    }

    // Changes the contents directly: locks, injected faults and the journal play no part, so a
    // recorded operation can be replayed on any snapshot.
    void apply(const Op& op, bool torn) {
        if (op.erase) erase(op.block, torn);
        else program(op.block, op.page, op.first_sector, op.sectors, op.main, op.data.data(), op.spare.data(), torn);
    }

    // Either pointer may be null to skip that half. The sector counts from the start of the block:
    // with four sectors a page, sector 6 is page 1, sector 2. A block out of range or a page never
    // written reads as 0xFF.
    void peek(uint32_t block, uint32_t sector, uint8_t* data, uint8_t* spare) {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        uint32_t spp = geo_.sectors_per_page;
        PageData* p = block < geo_.blocks ? page(block, sector / spp, false) : nullptr;
        if (data != nullptr) {
            if (p != nullptr) std::memcpy(data, p->data.data() + (sector % spp) * 512, 512);
            else std::memset(data, 0xFF, 512);
        }
        if (spare != nullptr) {
            if (p != nullptr) std::memcpy(spare, p->spare.data() + (sector % spp) * 16, 16);
            else std::memset(spare, 0xFF, 16);
        }
    }

    // A null pointer stands for all 0xFF, which leaves that half unchanged. This programs and does
    // not overwrite: a second poke with other data merges the bits and breaks the sector's ECC.
    // The caller must pass a block the chip has.
    void poke(uint32_t block, uint32_t sector, const uint8_t* data, const uint8_t* spare) {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        uint8_t ff_data[512];
        uint8_t ff_spare[16];
        std::memset(ff_data, 0xFF, sizeof ff_data);
        std::memset(ff_spare, 0xFF, sizeof ff_spare);
        uint32_t spp = geo_.sectors_per_page;
        program(block, sector / spp, sector % spp, 1, true, data != nullptr ? data : ff_data,
                spare != nullptr ? spare : ff_spare, false);
    }

    void erase_all() {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        flash_->pages.clear();
        rewrite_image();
    }

    Snapshot snapshot() {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        // A full copy, so later programs cannot change a snapshot already handed out.
        return std::make_shared<const Flash>(*flash_);
    }

    // With no file descriptor the persisting methods do nothing. The contents in memory can go on
    // changing while the file stays as it was at this moment, until configure opens it again.
    void close_image() {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    void restore(const Snapshot& contents) {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        // Kept until the image is updated, as it says what the file holds now. The snapshot itself
        // is copied so that it can be restored again.
        std::shared_ptr<Flash> previous = std::move(flash_);
        flash_ = std::make_shared<Flash>(*contents);
        rewrite_changed(*previous);
        power_on();
    }

    // ---- faults and journal ---------------------------------------------------------------------

    std::map<uint32_t, int> faults_program_, faults_erase_;
    std::map<uint32_t, Fault> faults_ecc_;  // by block * 256 + sector
    // Commands left to hang; negative means all of them. The Assist engine draws on the same
    // count.
    int hang_ = 0;
    // Programs and erases that passed the lock and fault checks, counted whether or not the
    // journal is on.
    uint64_t ops_ = 0;
    bool journal_on_ = false;
    std::vector<Op> journal_;
    // Called from record, before the operation changes the contents and with the bus lock held.
    std::function<void()> observer_;
    // Every change of the image file (observe_image).
    std::function<void(uint64_t, const uint8_t*, size_t)> image_observer_;
    Geometry geo_{};
    GpioInt gpio;

    const Flash& contents() const { return *flash_; }
    bool an_erase_failed() const { return !failed_erase_.empty(); }

private:
    uint16_t reg(uint32_t offset) const {
        auto it = regs_.find(offset);
        return it != regs_.end() ? it->second : 0;
    }

    uint8_t* memory(uint32_t offset, uint32_t n) {
        // The length counts as well: a two-byte access at 0x1FFF ends past the buffer, so it gives
        // null and is treated as a register.
        if (offset + n <= kRam + kRamSize) return ram_.data() + offset;
        if (offset >= kSpareRam && offset + n <= kSpareRam + kSpareRamSize) return spare_ram_.data() + (offset - kSpareRam);
        return nullptr;
    }

    static bool take(std::map<uint32_t, int>& faults, uint32_t key) {
        auto it = faults.find(key);
        if (it == faults.end() || it->second == 0) return false;
        // A negative count is left alone and so strikes every time; a positive one strikes that
        // many times.
        if (it->second > 0) it->second--;
        return true;
    }

    void update_pin() { gpio.set_pin((int_status_ & kIntDone) != 0); }

    // The one way a command ends. The status is set before the pin rises, so whoever the interrupt
    // wakes finds the result in place.
    void finish(uint16_t status, uint16_t interrupt) {
        status_ = status;
        int_status_ = static_cast<uint16_t>(kIntDone | interrupt);
        update_pin();
    }

    // Buffer addressing from the start-buffer register.
    uint32_t buffer_data(uint32_t buffer, uint32_t sector) const {
        // With 2048-byte pages, buffer 1 and sector 2 give 0x400 + 0x800 + 0x400 = 0x1000.
        return kDataRam + buffer * geo_.page_bytes() + sector * 512;
    }
    uint32_t buffer_spare(uint32_t buffer, uint32_t sector) const {
        // Relative to the start of spare_ram_: with four sectors a page, buffer 1 and sector 2
        // give 0x20 + 64 + 32 = 0x80.
        return kDataSpare - kSpareRam + buffer * geo_.sectors_per_page * 16 + sector * 16;
    }

    // A decoded address: where in the flash, where in the buffers, and how many sectors. Check ok
    // before using it, since block is used as an index without another test.
    struct Target {
        uint32_t block, page, first, count, buffer, buffer_sector;
        bool ok;
    };

    Target target(uint32_t sa1, uint32_t sa8) const {
        Target t{};
        uint16_t sb = reg(kStartBuffer);
        uint32_t spp = geo_.sectors_per_page;
        t.block = sa1;
        // Page and sector share a register: 0x16 is page 5, sector 2.
        t.page = (sa8 >> 2) & 0x3F;
        t.first = sa8 & 3;
        // A start-buffer value of 0x0C02 gives 0xC here: bit 3 selects the data buffers and must
        // be set, bit 2 picks buffer 1, and the low bits say sector 0. The count is then 2.
        uint32_t bsa = (sb >> 8) & 0xF;
        t.buffer = (bsa >> 2) & 1;
        t.buffer_sector = bsa & 3;
        // A count field of 0 means the whole page.
        t.count = (sb & 3) == 0 ? spp : (sb & 3u);
        t.ok = t.block < geo_.blocks && t.first + t.count <= spp && t.buffer_sector + t.count <= spp && (bsa & 8) != 0;
        return t;
    }

    // Call it before the change is applied, so that an observer still sees the contents as they
    // were.
    void record(const Op& op) {
        ops_++;
        if (!journal_on_) return;
        journal_.push_back(op);
        if (observer_) observer_();
    }

    // Loads sectors into the buffer; returns the ECC status word.
    uint16_t load(const Target& t, bool main) {
        uint16_t ecc = 0;
        PageData* p = page(t.block, t.page, false);
        for (uint32_t i = 0; i < t.count; ++i) {
            uint32_t s = t.first + i;
            uint16_t nibble = 0;
            // A broken sector is reported only when its main data is read; a spare-only load
            // passes over it.
            if (p != nullptr && p->state[s] == 2 && main) nibble |= 0x8;
            // 256 sectors is the most a block holds (64 pages of 4), so keys of different blocks
            // never meet.
            auto f = faults_ecc_.find(t.block * 256 + t.page * geo_.sectors_per_page + s);
            if (f != faults_ecc_.end() && f->second.count != 0) {
                if (f->second.count > 0) f->second.count--;
                nibble |= f->second.nibble;
            }
            // The nibble goes in the place of the buffer sector, not the flash sector: 0x8 for
            // buffer sector 2 becomes 0x0800.
            ecc |= static_cast<uint16_t>(nibble << (4 * (t.buffer_sector + i)));
            if (main) {
                // The bytes are copied even when ECC reports an error; it is for the caller to
                // fail the command.
                uint8_t* d = ram_.data() + buffer_data(t.buffer, t.buffer_sector + i);
                if (p != nullptr) std::memcpy(d, p->data.data() + s * 512, 512);
                else std::memset(d, 0xFF, 512);
            }
            uint8_t* sp = spare_ram_.data() + buffer_spare(t.buffer, t.buffer_sector + i);
            if (p != nullptr) std::memcpy(sp, p->spare.data() + s * 16, 16);
            else std::memset(sp, 0xFF, 16);
        }
        return ecc;
    }

    // Every refusal returns before the operation is recorded, so a failed program neither changes
    // the contents nor appears in the journal.
    uint16_t program_from_buffer(const Target& t, bool main) {
        if (!unlocked_[t.block]) return kStLock | kStProgram | kStError;
        if (take(faults_program_, t.block)) return kStProgram | kStError;
        if (fault_strikes(FaultKind::FlashProgramFail)) {
            fault_report(FaultKind::FlashProgramFail, "program of block " + std::to_string(t.block) + " page " +
                                                          std::to_string(t.page) + " fails");
            return kStProgram | kStError;
        }
        Op op{false, t.block, t.page, t.first, t.count, main, {}, {}};
        // Stays 0xFF for a spare-only program, so the record always holds a full set of data
        // bytes.
        op.data.assign(t.count * 512, 0xFF);
        op.spare.resize(t.count * 16);
        for (uint32_t i = 0; i < t.count; ++i) {
            if (main) std::memcpy(op.data.data() + i * 512, ram_.data() + buffer_data(t.buffer, t.buffer_sector + i), 512);
            std::memcpy(op.spare.data() + i * 16, spare_ram_.data() + buffer_spare(t.buffer, t.buffer_sector + i), 16);
        }
        record(op);
        apply(op, false);
        return 0;
    }

    uint16_t erase_block(uint32_t block) {
        if (block >= geo_.blocks) return kStErase | kStError;
        if (!unlocked_[block]) return kStLock | kStErase | kStError;
        if (take(faults_erase_, block)) {
            // Remembered for command 0x71, which asks about the block later; a successful erase or
            // a power-on forgets it.
            failed_erase_.insert(block);
            return kStErase | kStError;
        }
        failed_erase_.erase(block);
        record(Op{true, block, 0, 0, 0, false, {}, {}});
        erase(block, false);
        return 0;
    }

    void command(uint16_t code) {
        // Dropping the done bit first takes the pin low, so that finish always makes a new rising
        // edge, even if the last interrupt was never acknowledged.
        status_ = kStBusy;
        int_status_ = 0;
        update_pin();
        if (hang_ != 0) {
            if (hang_ > 0) hang_--;
            return;  // never finishes
        }
        // Decoded for every command, though some use only the block; each case that moves data
        // checks ok itself.
        uint32_t sa1 = reg(kSa1);
        Target t = target(sa1, reg(kSa8));
        switch (code) {
        case 0x00:
        case 0x0E:
        case 0x13:
        case 0x0C: {  // 0x0C finishes a cache read: its last page loads like a plain load
            if (!t.ok) return finish(kStLoad | kStError, kIntRead);
            // 0x13 loads the spare bytes only and leaves the main part of the buffer as it was.
            ecc_ = load(t, code != 0x13);
            // Bits 1 and 3 of a nibble fail the load. Bits 0 and 2 let it succeed and show only in
            // the ECC status: 0x4 passes, 0x8 does not.
            bool bad = (ecc_ & 0xAAAA) != 0;
            return finish(bad ? (kStLoad | kStError) : 0, kIntRead);
        }
        case 0x80:
        case 0x1A:
            if (!t.ok) return finish(kStProgram | kStError, kIntWrite);
            return finish(program_from_buffer(t, code == 0x80), kIntWrite);
        case 0x1B: {  // copy-back: source page into the buffer, then to the destination
            // Both targets use the same start-buffer register, so the program takes exactly the
            // sectors the load has just put in the buffer.
            Target dst = target(reg(kSa3), reg(kSa4));
            if (!t.ok || !dst.ok) return finish(kStProgram | kStError, kIntWrite);
            ecc_ = load(t, true);
            // Stops before the destination is touched. Only bit 3 of a nibble counts here, unlike
            // in a plain load.
            if ((ecc_ & 0x8888) != 0) return finish(kStLoad | kStError, kIntWrite);
            return finish(program_from_buffer(dst, true), kIntWrite);
        }
        case 0x94: {
            uint16_t st = 0;
            // One failure does not stop the rest: the statuses are combined and a single interrupt
            // reports them all.
            for (uint32_t b : multi_erase_) st |= erase_block(b);
            multi_erase_.clear();
            st |= erase_block(sa1);
            return finish(st, kIntErase);
        }
        case 0x95:
            if (sa1 >= geo_.blocks || !unlocked_[sa1]) return finish(kStLock | kStErase | kStError, kIntErase);
            // Only queued; the erase happens at the next 0x94. A reset command or a power-on
            // empties the queue.
            multi_erase_.push_back(sa1);
            return finish(0, kIntErase);
        case 0x71:
            // Answers for the addressed block alone, from the failures noted by erase_block.
            return finish(failed_erase_.count(sa1) != 0 ? (kStErase | kStError) : 0, kIntErase);
        case 0x23:
        case 0x2A: {
            uint32_t b = reg(kStartBlock);
            if (b >= geo_.blocks) return finish(kStError, kIntWrite);
            // 0x23 unlocks and 0x2A locks, one block at a time.
            unlocked_[b] = code == 0x23;
            return finish(0, kIntWrite);
        }
        case 0xF0:
        case 0xF3:
            // A reset command is milder than power-on: block locks, buffers and address registers
            // keep their values.
            sysconf1_ = kSysConf1Default;
            multi_erase_.clear();
            return finish(0, kIntReset);
        default:
            // An unknown code still finishes, with an error and no kind bit, so the driver is not
            // left waiting.
            return finish(kStError, 0);
        }
    }

    // ---- the image ---------------------------------------------------------------------------

    uint64_t page_span() const { return geo_.page_bytes() + geo_.sectors_per_page * 16; }

    void open_image() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        std::string path = sys::host_path(config_.image, true);
        uint64_t size = uint64_t(geo_.blocks) * kPages * page_span();
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        bool fresh = fd < 0;
        if (fd >= 0) {
            off_t have = ::lseek(fd, 0, SEEK_END);
            // A file of another size belongs to another geometry, where every page offset would
            // differ, so it is replaced by an empty one.
            if (have != static_cast<off_t>(size)) {
                ::close(fd);
                fd = -1;
                fresh = true;
            }
        }
        if (fd < 0) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, sys::kFileMode);
            if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                ::close(fd);
                // Without a file the chip still works, with its contents in memory only.
                fd = -1;
            }
        }
        // Set before format_new, whose programs write through to the file.
        fd_ = fd;
        if (!fresh) {
            load_image();
        } else {
            format_new();
        }
    }

    void load_image() {
        std::vector<uint8_t> buffer(page_span());
        off_t end = ::lseek(fd_, 0, SEEK_END);
        off_t at = 0;
        while (at < end) {
            off_t data = ::lseek(fd_, at, SEEK_DATA);
            // No data after this point: the rest of the file is a hole, which means erased.
            if (data < 0) break;
            off_t hole = ::lseek(fd_, data, SEEK_HOLE);
            if (hole < 0) hole = end;
            // The data range need not start on a page, so the key is rounded down: with pages of
            // 2112 bytes in the file, data at 4096 starts with key 1. A page met again in the next
            // range is just read again.
            for (uint64_t key = uint64_t(data) / page_span(); key * page_span() < uint64_t(hole); ++key) {
                if (::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(key * page_span())) !=
                    static_cast<ssize_t>(buffer.size())) {
                    // A page that cannot be read in full is left out and so appears erased.
                    continue;
                }
                // Leaves blank pages out of the map; a range the host counts as data may still be
                // all zeros.
                if (invert_from_image(buffer.data(), buffer.size())) continue;
                PageData& p = flash_->pages[static_cast<uint32_t>(key)];
                p.data.assign(buffer.begin(), buffer.begin() + geo_.page_bytes());
                p.spare.assign(buffer.begin() + geo_.page_bytes(), buffer.end());
                for (uint32_t s = 0; s < geo_.sectors_per_page; ++s) p.state[s] = all_ff(&p.data[s * 512], 512) ? 0 : 1;
            }
            at = hole;
        }
    }

    // A new chip as the factory and the boot loader leave it.
    void format_new() {
        uint8_t data[512];
        uint8_t spare[16];
        for (uint32_t block : config_.factory_bad) {
            if (block >= geo_.blocks) continue;
            std::memset(data, 0xFF, sizeof data);
            std::memset(spare, 0xFF, sizeof spare);
            // The first spare word of page 0 carries the bad-block mark; boot_tables takes
            // anything but 0xFFFF there as bad.
            spare[0] = spare[1] = 0x00;
            program(block, 0, 0, 1, false, data, spare, false);
        }
        if (config_.boot_block) {
            std::memset(data, 0xFF, sizeof data);
            std::memset(spare, 0xFF, sizeof spare);
            const uint32_t words[] = {0x4C425845u};
            std::memcpy(data, words, 4);
            // boot_tables reads the user area's first block back from this same offset.
            std::memcpy(data + 20, &config_.user_area, 4);
            const uint32_t image[5] = {kResumeImageFirstSector, kResumeImageSectors, 0, 0, kResumeImagePhys};
            std::memcpy(data + kImageHeaderOffset, image, sizeof image);
            // Must match kBootBlockMark, as the search for the boot block skips a block without
            // it.
            spare[14] = spare[15] = 0x55;
            program(0, 0, 0, 1, true, data, spare, false);
        }
    }

    void persist_page(uint32_t block, uint32_t page_no) {
        if (fd_ < 0) return;
        // Widened to 64 bits before multiplying, as a large chip's offsets would overflow 32 bits.
        off_t at = static_cast<off_t>((uint64_t(block) * kPages + page_no) * page_span());
        PageData* p = page(block, page_no, false);
        if (p == nullptr) {
            // Null bytes tell the observer that the range becomes a hole. It reads back as zeros,
            // which inverted are the 0xFF of an erased page.
            if (image_observer_) image_observer_(uint64_t(at), nullptr, page_span());
            (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(page_span()));
            return;
        }
        // One buffer for every page: a page is written at each program.
        image_page_.resize(p->data.size() + p->spare.size());
        invert_into(image_page_.data(), p->data.data(), p->data.size());
        invert_into(image_page_.data() + p->data.size(), p->spare.data(), p->spare.size());
        // The observer gets the bytes as the file holds them, inverted, and gets them before the
        // write.
        if (image_observer_) image_observer_(uint64_t(at), image_page_.data(), image_page_.size());
        (void)::pwrite(fd_, image_page_.data(), image_page_.size(), at);
    }

    // Bits only clear: `out` and `in`, eight bytes at a time.
    static void and_into(uint8_t* out, const uint8_t* in, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, out + i, 8);
            std::memcpy(&b, in + i, 8);
            a &= b;
            std::memcpy(out + i, &a, 8);
        }
        // Only for lengths that are not a multiple of eight.
        for (; i < n; ++i) out[i] &= in[i];
    }

    // The bytes inverted, eight at a time (a page at each program: a byte at a time was a
    // tenth of a power-cut sweep).
    static void invert_into(uint8_t* out, const uint8_t* in, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            std::memcpy(&word, in + i, 8);
            word = ~word;
            std::memcpy(out + i, &word, 8);
        }
        for (; i < n; ++i) out[i] = static_cast<uint8_t>(~in[i]);
    }

    void punch_block(uint32_t block) {
        if (fd_ < 0) return;
        off_t at = static_cast<off_t>(uint64_t(block) * kPages * page_span());
        if (image_observer_) image_observer_(uint64_t(at), nullptr, kPages * page_span());
        (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(kPages * page_span()));
    }

    // The image as the contents are now, from the image of `previous` (which it holds): only
    // the pages that differ are written or punched. A power-cut sweep restores the same
    // contents hundreds of times, and all but a few pages are as they were.
    void rewrite_changed(const Flash& previous) {
        if (fd_ < 0) return;
        for (const auto& [key, old_page] : previous.pages) {
            // A page the new contents lack: persist_page does not find it and punches its hole.
            if (flash_->pages.count(key) == 0) persist_page(key / kPages, key % kPages);
        }
        for (const auto& [key, p] : flash_->pages) {
            auto it = previous.pages.find(key);
            // The sector states are not compared, since the file does not hold them.
            if (it == previous.pages.end() || it->second.data != p.data || it->second.spare != p.spare)
                persist_page(key / kPages, key % kPages);
        }
    }

    void rewrite_image() {
        if (fd_ < 0) return;
        off_t size = ::lseek(fd_, 0, SEEK_END);
        // The whole file is announced as a hole first, and the pages still held are then written
        // one by one.
        if (image_observer_ && size > 0) image_observer_(0, nullptr, size_t(size));
        (void)::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, size);
        for (const auto& [key, p] : flash_->pages) persist_page(key / kPages, key % kPages);
    }

    Config config_;
    std::shared_ptr<Flash> flash_ = std::make_shared<Flash>();
    std::vector<uint8_t> ram_, spare_ram_;
    std::vector<uint8_t> image_page_;  // persist_page's, under the bus lock
    std::map<uint32_t, uint16_t> regs_;
    uint16_t sysconf1_ = kSysConf1Default, status_ = 0, int_status_ = 0, ecc_ = 0;
    // By block, and sized in power_on; check a block against the geometry before indexing.
    std::vector<bool> unlocked_;
    std::vector<uint32_t> multi_erase_;
    std::set<uint32_t> failed_erase_;
    int fd_ = -1;

    // The engine calls load and finish directly, which skips the address registers and the command
    // decoding.
    friend class Assist;
};

Chip& chip() {
    static auto* c = new Chip();  // outlives every thread that touches it
    return *c;
}

// The OneNAND Assist engine: runs a request table of page loads, each handed to DMA
// channel 6 through the data window.
class Assist : public hw::RegisterModel, public dmac::PortEngine {
public:
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        auto it = regs_.find(offset);
        return it != regs_.end() ? it->second : 0;
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
        switch (offset) {
        case 0x000:  // RESET: done at once
            regs_.clear();
            fifo_.clear();
            return;
        case 0x204:  // INTCLR
            // Clears the latched interrupt flag that run sets.
            if ((value & 1) != 0) regs_[0x208] &= ~1u;
            return;
        case 0x004:
            regs_[offset] = value;
            // The whole table runs inside this write, so table, address and interrupt enable must
            // be set up before it.
            if ((value & 1) != 0) run();
            return;
        default: regs_[offset] = value; return;
        }
    }
    void reset() {
        regs_.clear();
        fifo_.clear();
    }

    size_t available() override { return fifo_.size(); }
    // The port is a source only: it offers no room, so the write side has nothing to do.
    size_t room() override { return 0; }
    // The caller must not ask for more than available reports, as the count is not checked here.
    void dma_read(uint8_t* out, size_t n) override {
        std::copy(fifo_.begin(), fifo_.begin() + static_cast<long>(n), out);
        fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<long>(n));
    }
    void dma_write(const uint8_t*, size_t) override {}
    uint8_t cpu_read8(uint32_t) override { return 0; }

    // The request table's memory, 512 words. Past the end, reads give 0 and writes are dropped. A
    // reset of the engine does not clear it.
    class Sram : public hw::RegisterModel {
    public:
        uint32_t read32(uint32_t offset) override {
            std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
            return offset / 4 < 512 ? words[offset / 4] : 0;
        }
        void write32(uint32_t offset, uint32_t value) override {
            std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
            if (offset / 4 < 512) words[offset / 4] = value;
        }
        uint32_t words[512] = {};
    } sram;

private:
    void run() {
        Chip& c = chip();
        uint32_t ureg0 = regs_[0x100];
        uint32_t code = ureg0 & 0xFFFF;
        uint32_t steps = ureg0 >> 16;
        uint32_t table = regs_[0x104];
        if (c.hang_ != 0) {  // the chip never finishes the first load: the engine runs on
            if (c.hang_ > 0) c.hang_--;
            return;
        }
        // Makes this engine the data port's source before the first pump, so that DMA draws from
        // this FIFO.
        dmac::data_port_use(this);
        bool failed = false;
        bool corrected = false;
        // Also ends at the last word of the table memory, however many steps were asked for.
        for (uint32_t i = 0; i < steps && table + i < 512; ++i) {
            uint32_t word = sram.words[table + i];
            // With four sectors a page, 0x60002005 is block 5, sector 4 (page 1 from its start),
            // count field 0 for the whole page, and 12 in the top five bits for buffer 1.
            uint32_t block = word & 0x7FF;
            uint32_t sector = (word >> 11) & 0xFF;
            uint32_t spp = c.geo_.sectors_per_page;
            uint32_t count = (word >> 19) & 3;
            if (count == 0) count = spp;
            uint32_t buffer = ((word >> 27) & 0x1F) == 12 ? 1 : 0;
            Chip::Target t{block, sector / spp, sector % spp, count, buffer, 0, block < c.geo_.blocks};
            if (!t.ok || t.first + t.count > spp) {
                failed = true;
                break;
            }
            uint16_t ecc = c.load(t, true);
            c.ecc_ = ecc;
            // The failing page never reaches the FIFO, but the pages before it have already been
            // handed on.
            if ((ecc & 0x8888) != 0) {
                failed = true;
                break;
            }
            if ((ecc & 0x5555) != 0) corrected = true;
            const uint8_t* d = c.ram_.data() + c.buffer_data(buffer, 0);
            fifo_.insert(fifo_.end(), d, d + count * 512);
            // Called after each step so that DMA can take the page before the next one is added.
            dmac::pump();
        }
        (void)code;
        // The chip's own done bit and pin are set once for the whole table, not for each page.
        c.finish(failed ? (kStLoad | kStError) : 0, kIntRead);
        regs_[0x20C] = failed ? 0x2u : (corrected ? 0x9u : 0x1u);  // ERRSTAT
        regs_[0x400] = 0;
        if ((regs_[0x200] & 1) != 0) {
            // Stays set until a write to 0x204 clears it.
            regs_[0x208] |= 1;  // INTOUT
            klib::raise_irq(kAssistIrq);
        }
    }

    std::map<uint32_t, uint32_t> regs_;
    std::vector<uint8_t> fifo_;
};

Emc& emc() {
    static auto* e = new Emc();
    return *e;
}

Assist& assist() {
    static auto* a = new Assist();
    return *a;
}

}  // namespace

void install(const Config& config) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    // The chip is configured before its window is mapped, so that the first access finds buffers
    // and geometry ready.
    chip().configure(config);
    assist().reset();
    hw::map_registers(kWindowPhys, kWindowSize, &chip());
    hw::map_registers(kGpioIntPhys, 0x2000, &chip().gpio);
    hw::map_registers(kEmcPhys, 0x1000, &emc());
    hw::map_registers(kAssistPhys, 0x1000, &assist());
    hw::map_registers(kAssistSramPhys, 0x1000, &assist().sram);
}

Geometry geometry() { return chip().geo_; }

void peek(uint32_t block, uint32_t sector, uint8_t* data, uint8_t* spare) { chip().peek(block, sector, data, spare); }
void poke(uint32_t block, uint32_t sector, const uint8_t* data, const uint8_t* spare) {
    chip().poke(block, sector, data, spare);
}
void erase_all() { chip().erase_all(); }

namespace {

constexpr uint32_t kBootDataSignature = 0x314C4254u;
constexpr uint32_t kBootBlockWord = 0x4C425845u;
constexpr uint16_t kBootBlockMark = 0x5555;
constexpr uint32_t kBootBlockSearch = 14;
constexpr uint16_t kNoBlock = 0xFFFF;

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A block that holds nothing: no page, or only pages of which nothing was programmed.
bool block_erased(const Flash& flash, uint32_t block) {
    // Starts at the block's first stored page and stops at the next block's first key, so the cost
    // depends on the pages held and not on the chip's size.
    for (auto it = flash.pages.lower_bound(block * kPages); it != flash.pages.end() && it->first < (block + 1) * kPages; ++it) {
        const PageData& p = it->second;
        if (!all_ff(p.data.data(), p.data.size()) || !all_ff(p.spare.data(), p.spare.size())) return false;
        for (uint8_t s : p.state)
            if (s != 0) return false;
    }
    return true;
}

// The tables, as the driver's scan builds them from the blocks' spare words (a factory or
// bad-block mark; the valid, written, logical and origin words of sectors 0-3); false where
// the scan would change the chip or cannot be foreseen.
struct BootTables {
    // The tables hold block numbers. lpt is indexed by logical block and gives the physical one,
    // or kNoBlock where there is none.
    uint32_t user_area = 0;
    std::vector<uint16_t> bad, lpt, free;
};

bool boot_tables(Chip& c, BootTables* t) {
    // Any fault entry, even one whose count is used up, is enough to refuse, because the driver's
    // own scan might meet it.
    if (!c.faults_program_.empty() || !c.faults_erase_.empty() || !c.faults_ecc_.empty() || c.hang_ != 0 ||
        c.an_erase_failed())
        return false;
    const Geometry& g = c.geo_;
    const uint32_t spp = g.sectors_per_page;
    uint8_t data[512], spare[4][16], spare_page1[16];
    auto factory_bad = [&](uint32_t block) {
        c.peek(block, 0, nullptr, spare[0]);
        // Sector spp is the first of page 1: a bad mark may be in either of the first two pages.
        c.peek(block, spp, nullptr, spare_page1);
        return word_at(spare[0]) != 0xFFFF || word_at(spare_page1) != 0xFFFF;
    };
    bool found = false;
    for (uint32_t block = 0; block < kBootBlockSearch && block < g.blocks && !found; ++block) {
        if (factory_bad(block)) continue;
        c.peek(block, 0, data, spare[0]);
        if (word_at(spare[0] + 14) != kBootBlockMark) continue;
        const PageData* p = c.page(block, 0, false);
        if (p != nullptr && p->state[0] == 2) continue;  // the sector does not read
        uint32_t word = 0, user = 0;
        std::memcpy(&word, data, 4);
        if (word != kBootBlockWord) continue;
        std::memcpy(&user, data + 20, 4);
        // A boot block that names an area outside the chip ends the attempt; the search does not
        // go on to a later one.
        if (user >= g.blocks) return false;
        t->user_area = user;
        found = true;
    }
    if (!found || t->user_area == 0) return false;
    t->lpt.assign(g.blocks, kNoBlock);
    // Blocks below the user area appear in none of the tables.
    for (uint32_t b = t->user_area; b < g.blocks; ++b) {
        if (factory_bad(b)) {
            t->bad.push_back(static_cast<uint16_t>(b));
            continue;
        }
        // On a chip with two sectors a page, sectors 2 and 3 are in page 1; peek sorts that out.
        for (uint32_t s = 0; s < 4; ++s) c.peek(b, s, nullptr, spare[s]);
        if (spare[2][4] != 0xFF) {
            t->bad.push_back(static_cast<uint16_t>(b));
            continue;
        }
        const uint16_t valid = word_at(spare[0] + 2), written = word_at(spare[1] + 2), logical = word_at(spare[2] + 2);
        // No written mark: the block is free, but only if it is truly blank.
        if (written == 0xFFFF) {
            if (!block_erased(c.contents(), b)) return false;  // the scan's erase would clear it
            t->free.push_back(static_cast<uint16_t>(b));
            continue;
        }
        if (logical >= g.blocks || valid == 0xFFFF) return false;  // a block the scan mends
        t->lpt[logical] = static_cast<uint16_t>(b);
    }
    return true;
}

}  // namespace

bool write_boot_data() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    auto* region = static_cast<uint8_t*>(hw::ram_ptr(kBootDataPhys, kBootDataSize));
    if (region == nullptr) return false;
    // Cleared before anything can fail, so that a refusal leaves no signature from an earlier run.
    std::memset(region, 0, kBootDataSize);
    BootTables t;
    if (!boot_tables(chip(), &t)) return false;
    // Rounds up: 1024 bytes take 2 sectors, 1026 take 3 and an empty table takes none.
    const auto sectors = [](size_t bytes) { return static_cast<uint32_t>((bytes + 511) / 512); };
    const uint32_t bad_bytes = static_cast<uint32_t>(t.bad.size() * 2), lpt_bytes = static_cast<uint32_t>(t.lpt.size() * 2),
                   free_bytes = static_cast<uint32_t>(t.free.size() * 2);
    // Sector 0 is the header's. With 2048 blocks and no bad ones, lpt is 4096 bytes and starts at
    // sector 1, and the free table starts at sector 9.
    const uint32_t bad_start = 1, lpt_start = bad_start + sectors(bad_bytes), free_start = lpt_start + sectors(lpt_bytes);
    // Checked before the first copy, so the tables never run past the region.
    if ((free_start + sectors(free_bytes)) * 512 > kBootDataSize) return false;
    const auto put = [&](uint32_t start, const std::vector<uint16_t>& table) {
        if (!table.empty()) std::memcpy(region + start * 512, table.data(), table.size() * 2);
    };
    put(bad_start, t.bad);
    put(lpt_start, t.lpt);
    put(free_start, t.free);
    const uint32_t header[10] = {kBootDataSignature, 1,         bad_bytes + lpt_bytes + free_bytes, bad_start, bad_bytes,
                                 lpt_start,          lpt_bytes, free_start,                         free_bytes, t.user_area};
    std::memcpy(region, header, sizeof header);
    return true;
}

// The count replaces any earlier one for the block: negative fails every program, 0 turns the
// fault off.
void fail_program(uint32_t block, int count) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().faults_program_[block] = count;
}
void fail_erase(uint32_t block, int count) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().faults_erase_[block] = count;
}
// The sector counts from the start of the block. Use a nibble with bit 1 or 3 to make a load fail;
// bits 0 and 2 only mark it as corrected.
void ecc_error(uint32_t block, uint32_t sector, uint16_t nibble, int count) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().faults_ecc_[block * 256 + sector] = Fault{count, nibble};
}
void hang(int count) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().hang_ = count;
}
// A block whose erase has already failed stays noted as failed until it is erased well or the chip
// is powered on again.
void clear_faults() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().faults_program_.clear();
    chip().faults_erase_.clear();
    chip().faults_ecc_.clear();
    chip().hang_ = 0;
}
uint64_t operations() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    return chip().ops_;
}

void journal_start() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().journal_.clear();
    chip().journal_on_ = true;
}
// The observer runs only while the journal is on, and under the bus lock.
void observe_journal(std::function<void()> observer) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().observer_ = std::move(observer);
}
std::vector<Op> journal_take() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().journal_on_ = false;
    // Hands the list over without copying it; journal_start clears the list before it is used
    // again.
    return std::move(chip().journal_);
}
Snapshot snapshot() { return chip().snapshot(); }
void restore(const Snapshot& contents) { chip().restore(contents); }
void apply(const Op& op, bool torn) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().apply(op, torn);
}
// An image file closed by power_cut stays closed through this; only install opens it again.
void power_cycle() {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().power_on();
    assist().reset();
}
void power_cut() { chip().close_image(); }
// The observer gets the file offset, the bytes (null for a range that becomes a hole) and the
// length.
void observe_image(std::function<void(uint64_t, const uint8_t*, size_t)> observer) {
    std::lock_guard<sys::RecursiveMutex> guard(dmac::bus_mutex());
    chip().image_observer_ = std::move(observer);
}

}  // namespace sim::onenand
