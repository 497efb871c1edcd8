// The Vexa Card host controller as both sides see it: the register map, the bus command
// codes, the card's registers and commands, and the sequencer's instruction set. The
// driver and the simulated controller include this one header.
#pragma once

#include <stdint.h>

#define VX_HOST_PHYS 0x78080000u
#define VX_HOST_SIZE 0x8000u
#define VX_HOST_IRQ 166

// Sequencer half.
#define VX_ICON_CTRL 0x00        // bit 0 start, bit 2 finished (read), bit 3 acknowledge, bits 5-7 mode
#define VX_ICON_ADRS 0x02        // program address; low byte 2 after a stop on a card error
#define VX_ICON_RESET 0x04       // bit 0 reset, bit 2 set after it
#define VX_ICON_STATUS 0x08      // bit 6 ended (code in 0-3), bit 5 bus error stop, bit 7 card answered
#define VX_ICON_UNIT 0x0C        // 32-bit; bit 21: 2 KiB units
#define VX_ICON_COUNT 0x10
#define VX_ICON_PARAM1 0x12
#define VX_ICON_PARAM2 0x14
#define VX_ICON_ERRCODE 0x16
// Older generation's page programs (written; a read of 0x16 gives the error code).
#define VX_ICON_BLOCK 0x14
#define VX_ICON_PAGE 0x16
#define VX_ICON_EXTRA_HI 0x18
#define VX_ICON_EXTRA_LO 0x1A
#define VX_ICON_DATA 0x20        // program memory port
#define VX_ICON_PFIFO 0x24       // 8-bit parameter FIFO: command, count (BE16), address (BE32)
#define VX_ICON_WRITABLE 0x28    // 32-bit; low byte 1 after startup when the card accepts writes
#define VX_ICON_MISC 0x2C

#define VX_ICON_CTRL_START 0x0001u
#define VX_ICON_CTRL_DONE 0x0004u
#define VX_ICON_CTRL_ACK 0x0008u
#define VX_ICON_MODE_STARTUP 0x60u
#define VX_ICON_MODE_WRITE 0x90u
#define VX_ICON_MODE_READ 0xE0u
#define VX_ICON_STATUS_ENDED 0x0040u
#define VX_ICON_STATUS_BUSERR 0x0020u
#define VX_ICON_STATUS_ANSWERED 0x0080u
#define VX_ICON_UNIT_2K (1u << 21)

// Bus-interface half.
#define VX_TPC_CMD 0x30          // bits 15-12 bus code, bits 10-0 data size (0: 2048)
#define VX_TPC_FIFO 0x34         // 32-bit data FIFO, 8-byte units as two words
#define VX_TPC_STATUS 0x38       // write back to clear the latched bits
#define VX_TPC_SYS 0x3C

#define VX_STS_FIFO_READY 0x4000u
#define VX_STS_CARD_INT 0x2000u
#define VX_STS_CMD_END 0x1000u
#define VX_STS_NO_8BIT 0x0400u
#define VX_STS_BUSY_TIMEOUT 0x0200u
#define VX_STS_CRC 0x0100u
#define VX_STS_INTREG 0x00FFu

#define VX_SYS_RESET 0x8000u
#define VX_SYS_RESET_DONE 0x4000u
#define VX_SYS_STARTUP_OFF 0x2000u
#define VX_SYS_SERIAL 0x0080u
#define VX_SYS_PAR8 0x0040u
#define VX_SYS_MODE_MASK 0x00C0u

#define VX_DMA1_ADRS 0x80
#define VX_DMA1_NEXT 0x84
#define VX_DMA1_CTRL 0x88
#define VX_DMA2_ADRS 0x90
#define VX_DMA2_NEXT 0x94
#define VX_DMA2_CTRL 0x98
#define VX_POUT 0xA0             // 32-bit; bits 16-23 card clock delay

// DMA descriptor control word.
#define VX_LL_VALID 0x80000000u
#define VX_LL_CHAIN 0x40000000u
#define VX_LL_BURST_SHIFT 16
#define VX_LL_WORDS_MASK 0xFFFFu
#define VX_LL_MAX_BYTES 0x40000u

// Bus codes (the low four bits of the driver's command numbers).
#define VX_BUS_READ_PAGE 0x2
#define VX_BUS_READ_SHORT 0x3
#define VX_BUS_READ_REG 0x4
#define VX_BUS_READ_QUAD 0x5
#define VX_BUS_GET_INT 0x7
#define VX_BUS_SET_RW_REG_ADRS 0x8
#define VX_BUS_EX_SET_CMD 0x9
#define VX_BUS_WRITE_QUAD 0xA
#define VX_BUS_WRITE_REG 0xB
#define VX_BUS_WRITE_SHORT 0xC
#define VX_BUS_WRITE_PAGE 0xD
#define VX_BUS_SET_CMD 0xE

// Card registers.
#define VX_REG_INT 0x01
#define VX_REG_STATUS0 0x02
#define VX_REG_STATUS1 0x03
#define VX_REG_TYPE 0x04
#define VX_REG_SUBTYPE 0x05
#define VX_REG_CATEGORY 0x06
#define VX_REG_CLASS 0x07
#define VX_REG_SYSPARAM 0x10
#define VX_REG_FORMAT_CTRL 0x17
#define VX_REG_FUNCTION 0x21

#define VX_INT_CED 0x80u
#define VX_INT_ERR 0x40u
#define VX_INT_BREQ 0x20u
#define VX_INT_READY 0x10u
#define VX_INT_CMDNK 0x01u

// Card commands of the newer generation.
#define VX_CMD_FORMAT 0x10
#define VX_CMD_SLEEP 0x11
#define VX_CMD_CHG_POWER 0x16
#define VX_CMD_READ_DATA 0x20
#define VX_CMD_WRITE_DATA 0x21
#define VX_CMD_READ_ATRB 0x24
#define VX_CMD_STOP 0x25
#define VX_CMD_ERASE 0x26
#define VX_CMD_READ_2K 0x27
#define VX_CMD_WRITE_2K 0x28
#define VX_CMD_RESET 0x3C

// Card commands and registers of the older generation (raw flash, host-side translation).
#define VX_V1_BLOCK_READ 0xAA
#define VX_V1_BLOCK_WRITE 0x55
#define VX_V1_BLOCK_ERASE 0x99
#define VX_V1_STOP 0xCC
#define VX_V1_STOP_PAGE 0x33
#define VX_V1_SLEEP 0x5A
#define VX_V1_CLEAR_BUFFER 0xC3
#define VX_V1_RESET 0x3C
#define VX_V1_REG_BLOCK 0x11      // 3 bytes, big-endian
#define VX_V1_REG_MODE 0x14
#define VX_V1_REG_PAGE 0x15
#define VX_V1_REG_EXTRA 0x16      // overwrite flag, management flag, logical address (BE16)
#define VX_V1_MODE_BLOCK 0x00
#define VX_V1_MODE_PAGE 0x20
#define VX_V1_MODE_EXTRA 0x40
#define VX_V1_MODE_OVERWRITE 0x80
#define VX_V1_STATUS1_UNCORRECTABLE 0x15u

// The wireless-transfer I/O function.
#define VX_WL_CMD_READ_ATRB 0xB2
#define VX_WL_CMD_RECEIVE 0xB3
#define VX_WL_CMD_SEND 0xB4
#define VX_WL_CMD_BREAK 0xB8
#define VX_WL_REG_ENABLE 0x25
#define VX_WL_REG_READY_ACK 0x26
#define VX_WL_REG_INT_MASK 0x27
#define VX_WL_REG_TRANSPORT 0x28
#define VX_WL_REG_UNIT 0x30
#define VX_WL_REG_INT_REASON 0x39
#define VX_WL_REG_PARAMS 0x44
#define VX_WL_QUERY_PROGRESS 1
#define VX_WL_QUERY_PROFID 2
#define VX_WL_QUERY_UNIT 3
#define VX_WL_QUERY_INT_TYPE 4

// The sequencer's instructions: 16-bit words, op in bits 15-12.
//   NOP              0x0000
//   STARTUP          0x1000  first contact: the card answers, 0x28 shows whether it writes
//   ISSUE            0x2000  send the parameter FIFO's command to the card
//   DATA_IN          0x3000  move the counted units from the card into channel 2's list
//   DATA_OUT         0x4000  move the counted units from channel 2's list to the card
//   WAIT_READY       0x5000  wait for the card's ready state; a card error stops the program
//   PAGES_IN         0x6000  older generation: read the pages [VX_ICON_PAGE, + VX_ICON_COUNT) of
//                            block VX_ICON_BLOCK into channel 2's list, their extra data (4
//                            bytes a page) into channel 1's one descriptor; an uncorrectable
//                            page ends the program with code 13, the page in VX_ICON_PARAM1
//   PAGES_OUT        0x7000  older generation: write the pages from channel 2's list, each with
//                            the extra data VX_ICON_EXTRA_HI/LO (big-endian words); a page the
//                            flash cannot store ends the program with code 14
//   CTRL_OUT         0x8000  wireless-transfer function: the 32-byte control command in channel
//                            1's one descriptor to the card
//   IO_OUT           0x9000  send VX_ICON_COUNT sectors from channel 2's list; parameter FIFO:
//                            two values, the last unit's bytes (BE16), 0xB4, units (BE16), 4 zeros;
//                            VX_ICON_COUNT is left at the sectors not sent
//   IO_IN            0xA000  receive into channel 2's list; FIFO: 0xB3, units (BE16), 4 zeros;
//                            then VX_ICON_COUNT the sectors not filled, 0x14 (high byte) and 0x1A
//                            the card's two status bytes, 0x18 the bytes past the last whole
//                            group of 8 sectors; a function not enabled ends with code 13
//   QUERY n          0xB000 | n  the answer in VX_ICON_COUNT: 1 progress, 2 profile id (high
//                            byte), 3 data-unit size, 4 interrupt type (its nibble in 0x12)
//   EXTRA_IN         0xC000  older generation: page 0's extra data of the VX_ICON_COUNT blocks
//                            from VX_ICON_BLOCK into channel 1's one descriptor (4 bytes a
//                            block); a block that cannot be read ends with code 13, its index
//                            in VX_ICON_PARAM1
//   END code         0xF000 | code (bits 0-3): end with status bit 6 and that code
#define VX_OP_NOP 0x0000u
#define VX_OP_STARTUP 0x1000u
#define VX_OP_ISSUE 0x2000u
#define VX_OP_DATA_IN 0x3000u
#define VX_OP_DATA_OUT 0x4000u
#define VX_OP_WAIT_READY 0x5000u
#define VX_OP_PAGES_IN 0x6000u
#define VX_OP_PAGES_OUT 0x7000u
#define VX_OP_CTRL_OUT 0x8000u
#define VX_OP_IO_OUT 0x9000u
#define VX_OP_IO_IN 0xA000u
#define VX_OP_QUERY 0xB000u
#define VX_OP_EXTRA_IN 0xC000u
#define VX_OP_END 0xF000u
#define VX_OP_MASK 0xF000u
#define VX_PROGRAM_WORDS 256

// End codes a program reports for the card's own failures: the driver returns them negated.
#define VX_END_OK 0
#define VX_END_WRITE_FAILED 10   // the card has become read-only
#define VX_END_READ_FAILED 11    // uncorrectable read
#define VX_END_REJECTED 3        // the card failed the command
#define VX_END_PAGE_ERROR 13     // older generation: an uncorrectable page (VX_ICON_PARAM1)
#define VX_END_PAGE_WRITE 14     // older generation: a page the flash could not store

// The attribute area's first sector.
#define VX_ATRB_SIGNATURE0 0xA5
#define VX_ATRB_SIGNATURE1 0xC3
#define VX_ATRB_ID_SYSINFO 0x10
#define VX_ATRB_ID_SYSINFO_X 0x13
#define VX_ATRB_ID_MODEL 0x15
#define VX_SYSINFO_OFFSET 416
#define VX_SYSINFO_SIZE 96
