// The internal flash: a OneNAND chip in the 128 KiB window at physical 0 (data and spare
// buffers, registers and commands), wired as the board wires it:
// - its interrupt pin on GPIO line 54 (bit 22 of the GPIO interrupt block at 0x770D1000,
//   whose enable, disable, clear and level registers the driver uses), beside the
//   free-running down-counter at 0x770D0624 (2,000,000 counts a second, virtual time);
// - the memory controller's write-buffer and burst registers at 0x78000000;
// - the OneNAND Assist engine at 0x78098000 with its 2 KiB SRAM at 0x7809C000, which runs
//   the driver's request table (the microcode itself is opaque to the model) and hands
//   each loaded page to DMA channel 6 through the shared data window; interrupt 224.
//
// Programs only clear bits; an erase sets a block to 0xFF; locked blocks (all at power-on)
// refuse programs and erases. A sector programmed twice with different data reads with an
// uncorrectable ECC error, as the chip's own ECC would. The contents persist in a sparse
// image in the machine's media folder (bytes stored inverted, so holes read as erased);
// a new image holds a boot block at block 0.
//
// Tests inject factory bad blocks, program, erase and ECC failures and a chip that never
// finishes, and cut the power: the journal of programs and erases lets a test rebuild the
// flash as it stood when power was cut at any of them (that one torn: every second byte of
// a program, the lower half of the pages of an erase).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim::onenand {

constexpr uint32_t kWindowPhys = 0x00000000;
constexpr uint32_t kWindowSize = 0x20000;
constexpr unsigned kIrqLine = 54;
constexpr unsigned kAssistIrq = 224;
constexpr uint32_t kGpioIntPhys = 0x770D0000;
constexpr uint32_t kEmcPhys = 0x78000000;
constexpr uint32_t kAssistPhys = 0x78098000;
constexpr uint32_t kAssistSramPhys = 0x7809C000;
constexpr int64_t kCounterHz = 2000000;

// The boot block's image header at byte 0x80 of its first sector, which the power
// management reads on the way into a suspend: the image's first physical sector, its sector
// count and the RAM it is loaded into.
constexpr uint32_t kImageHeaderOffset = 0x80;
constexpr uint32_t kResumeImageFirstSector = 1;
constexpr uint32_t kResumeImageSectors = 8;
constexpr uint32_t kResumeImagePhys = 0x1F000000;

struct Config {
    // Density code: 2^(density + 8) blocks of 64 KiB with 1 KiB pages (density 0-1),
    // 2^(density + 7) blocks of 128 KiB with 2 KiB pages (2-4): 2048 blocks by default.
    unsigned density = 4;
    bool dual_die = false;
    uint16_t manufacturer = 0x00EC;
    uint16_t version = 0x0200;
    uint16_t buffer_size = 0x0800;
    bool boot_block = true;       // for a new image
    uint32_t user_area = 16;      // the boot block's first user-area block
    std::vector<uint32_t> factory_bad;
    std::string image = "/media/onenand.img";
};

struct Geometry {
    uint32_t blocks;
    uint32_t pages_per_block;  // 64
    uint32_t sectors_per_page;  // 4 or 2
    uint32_t page_bytes() const { return sectors_per_page * 512; }
    uint32_t sectors_per_block() const { return pages_per_block * sectors_per_page; }
};

// One change of the flash, as the journal keeps it.
struct Op {
    bool erase;
    uint32_t block;
    uint32_t page;
    uint32_t first_sector;  // in the page
    uint32_t sectors;
    bool main;              // data programmed (else spare only)
    std::vector<uint8_t> data;   // sectors * 512
    std::vector<uint8_t> spare;  // sectors * 16
};

class Flash;  // the stored contents
using Snapshot = std::shared_ptr<const Flash>;

// Places the chip and its neighbours (the DMA controller must be installed) and loads or
// creates the image. Called again, it starts afresh with the given configuration.
void install(const Config& config = Config());
Geometry geometry();

// ---- contents ---------------------------------------------------------------------------

// Reads a sector's data (512 bytes) and spare (16 bytes) as stored, without the chip.
void peek(uint32_t block, uint32_t sector, uint8_t* data, uint8_t* spare);
// Writes a sector as a boot loader would (no locks, no journal): bits only clear.
void poke(uint32_t block, uint32_t sector, const uint8_t* data, const uint8_t* spare);
void erase_all();

// ---- the boot loader's hand-over ---------------------------------------------------------------

// The board's boot-data region, where the boot loader leaves the flash's tables for the
// driver: a header sector (signature 0x314C4254, 1 for tables that need no scan, their total
// size, then the start sector and byte size of the bad-block, logical-to-physical and free
// tables, and the first user-area block), the tables after it.
constexpr uint32_t kBootDataPhys = 0x10052400;
constexpr uint32_t kBootDataSize = 0x5C00;

// Fills the region as the boot loader does after its own look at the chip: the tables the
// driver's scan would build, when the chip holds nothing the scan would change (every block
// bad, mapped and valid, or wholly erased; no move cut short, no block of an unknown logical
// number, no fault armed). Otherwise, or with no boot block, the region is cleared and the
// driver scans. True when the tables were left. Needs the RAM (hw::ram_init).
bool write_boot_data();

// ---- fault injection ----------------------------------------------------------------------

void fail_program(uint32_t block, int count = -1);  // the next `count` programs fail (-1: all)
void fail_erase(uint32_t block, int count = -1);
// The next `count` loads of the sector report `nibble` (0x4 corrected, 0x8 uncorrectable,
// 0x2 spare uncorrectable) in the ECC status.
void ecc_error(uint32_t block, uint32_t sector, uint16_t nibble, int count = -1);
// The next `count` commands never finish (-1: none does from now on; 0 ends it); a run of
// the Assist engine counts as one, which then never ends either.
void hang(int count);
void clear_faults();
// Program and erase operations since install.
uint64_t operations();

// ---- power -----------------------------------------------------------------------------------

// The journal records every program and erase from now on.
void journal_start();
// Called after each program or erase the journal records (none: null), with the chip's bus
// held: the observer touches no flash. A power-cut test orders the flash's operations among
// another medium's writes with it.
void observe_journal(std::function<void()> observer);
std::vector<Op> journal_take();
Snapshot snapshot();
// Restores the contents (power off and on: registers, buffers and locks start afresh).
void restore(const Snapshot& contents);
// Applies a journalled operation (torn: interrupted by a power cut).
void apply(const Op& op, bool torn);
// Power on after a cut: registers and locks as at power-on, the contents kept.
void power_cycle();
// Called for every change of the image file from now on (none: null), with its byte
// position and the bytes written there, or null data for a hole punched (the bytes read as
// erased), with the chip's bus held: the observer touches no flash. A power-cut journal of
// the machine's media keeps the flash's image this way beside the cards'.
void observe_image(std::function<void(uint64_t byte_pos, const uint8_t* data, size_t bytes)> observer);

}  // namespace sim::onenand
