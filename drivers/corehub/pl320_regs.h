// The PL320 inter-processor communications module as wired in this machine: its register
// map and place. Shared by the mailbox driver and the simulated device.
#pragma once

#include <cstdint>

#define PL320_PHYS 0x78078000u
#define PL320_SIZE 0x1000u
#define PL320_IRQ 230            // channel 0: this processor
#define PL320_PERIPH_ID 0x00041320u

#define PL320_MBOX_STRIDE 0x40u  // mailbox x at base + x * 0x40
#define PL320_SOURCE 0x00        // claim with the source mask; 0 releases
#define PL320_DSET 0x04
#define PL320_DCLEAR 0x08
#define PL320_DSTATUS 0x0C
#define PL320_MSET 0x14
#define PL320_MCLEAR 0x18
#define PL320_MSTATUS 0x1C
#define PL320_SEND 0x20          // 1 send, 2 acknowledge
#define PL320_DR0 0x24           // physical address of the payload block
#define PL320_DR_COUNT 7
#define PL320_MIS(ch) (0x800u + 8u * (ch))
#define PL320_RIS(ch) (0x804u + 8u * (ch))
#define PL320_CFGSTAT 0x900      // bits 21..16: mailboxes
#define PL320_MAX_MBOX 32

#define PL320_SEND_MSG 1u
#define PL320_SEND_ACK 2u

// Two byte-wide platform enable registers, written 1 once the interrupt is installed.
#define PL320_ENABLE0_PHYS 0x7A058314u
#define PL320_ENABLE1_PHYS 0x7A05802Cu
