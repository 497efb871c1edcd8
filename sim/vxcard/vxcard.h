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

}  // namespace sim::vxcard
