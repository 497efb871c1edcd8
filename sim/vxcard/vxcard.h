// The Vexa Card host controller (0x78080000, interrupt 166) with the card in its slot.
//
// The bus interface runs one bus command at a time through its 8-byte FIFO; the sequencer
// runs the programs the driver loads (the instruction set of drivers/cardslot/vx_regs.h)
// and moves sector data through channel 2's descriptor list in the simulated RAM. The card
// is a newer-generation Vexa Card over the slot's image (sim/cardslot): its registers,
// attribute area (system information from the image's size), sector commands, its own
// format and sleep. A card pulled from the slot, or a silent one, never answers: the
// driver's waits run out, or end at its reject.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::vxcard {

// Places the controller; called again (a fresh machine), it starts afresh.
void install();

struct Counters {
    uint64_t bus_commands;
    uint64_t programs;
    uint64_t sectors_read;
    uint64_t sectors_written;
    uint64_t formats;
    uint64_t host_resets;
};
Counters counters();
// The next `times` bus commands of `bus_code` end with `status_bits` in the host status as
// well (VX_STS_CRC a data error, VX_STS_BUSY_TIMEOUT the card's busy time-out).
void fail_bus_commands(uint32_t bus_code, int times, uint16_t status_bits);

// The wireless-transfer I/O function of a card whose profile has `iofunction 1`: one
// function (index 0, type 3) whose attribute block lies at byte 128 of its attribute sector.
// What the driver sent, as the card saw it.
struct IoFunction {
    std::vector<std::vector<uint8_t>> commands;  // the 32-byte control commands, oldest first
    std::vector<uint8_t> sent;                   // the data sent, every transfer appended
    uint8_t send_values[2];                      // the two values of the last send
    uint32_t send_units, send_last;              // its units and the last unit's bytes
    uint8_t enable, mask;                        // registers 0x25 and 0x27
    uint32_t power_class;                        // the function's power class (0x80 | class)
    uint32_t breaks;                             // break commands
};
IoFunction io_function();
// Bytes the peer has for the next receives; a receive takes at most what it asks for.
void io_queue_receive(const std::vector<uint8_t>& bytes);
// The function raises its interrupt (reason bit 0 in register 0x39).
void io_raise_interrupt();

// An older-generation card (profile line `older 1`) is raw flash: blocks of `pages` pages of
// 512 bytes (16 or 32 pages: the profile's "erase"), the data of block b's page p at byte
// (b * pages + p) * 512, then the extra data, 4 bytes a page (overwrite flag, management
// flag, logical address big-endian) at data size + (b * pages + p) * 4, the image rounded up
// to whole sectors. Erased flash reads 0xFF; writes clear bits of the extra data only.
struct OlderGeometry {
    uint32_t pages;   // a block's pages
    uint32_t blocks;  // physical blocks, a multiple of 512
    uint64_t extra_at() const { return uint64_t(blocks) * pages * 512; }
    uint64_t image_bytes() const { return (extra_at() + uint64_t(blocks) * pages * 4 + 511) / 512 * 512; }
};
// Writes a factory-fresh older card: its boot block and the backup at physical blocks 0 and
// 1 (geometry, the disabled blocks in page 1, assembly time 2026-03-01 10:20:30, parallel
// transfer), the disabled blocks marked bad, every other block erased. `disabled` must not
// be empty (a card lists at least one). Returns "" or the reason.
std::string write_older_image(const std::string& path, uint32_t block_kib, uint32_t blocks,
                              const std::vector<uint16_t>& disabled);

}  // namespace sim::vxcard
