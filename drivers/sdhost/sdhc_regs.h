// The SD host controllers of the two slots as both the driver and the simulated machine
// see them: the standard host register set (ADMA2, 32-bit descriptors) and the commands
// and register fields of the cards the driver speaks to.
#pragma once

#include <stdint.h>

#define SDHC_SLOT0_PHYS 0x78028000u
#define SDHC_SLOT1_PHYS 0x78030000u
#define SDHC_WINDOW 0x200u
#define SDHC_SLOT0_IRQ 218
#define SDHC_SLOT1_IRQ 220

#define SDHC_BLOCK_SIZE 0x04
#define SDHC_BLOCK_COUNT 0x06
#define SDHC_ARGUMENT 0x08
#define SDHC_TRANSFER_MODE 0x0C
#define SDHC_COMMAND 0x0E
#define SDHC_RESPONSE 0x10
#define SDHC_PRESENT_STATE 0x24
#define SDHC_HOST_CONTROL 0x28
#define SDHC_POWER_CONTROL 0x29
#define SDHC_CLOCK_CONTROL 0x2C
#define SDHC_TIMEOUT_CONTROL 0x2E
#define SDHC_SOFTWARE_RESET 0x2F
#define SDHC_INT_STATUS 0x30
#define SDHC_INT_ENABLE 0x34
#define SDHC_SIGNAL_ENABLE 0x38
#define SDHC_CAPABILITIES 0x40
#define SDHC_ADMA_ERROR 0x54
#define SDHC_ADMA_ADDRESS 0x58

#define SDHC_INT_CMD_COMPLETE 0x00000001u
#define SDHC_INT_XFER_COMPLETE 0x00000002u
#define SDHC_INT_CARD 0x00000100u
#define SDHC_INT_REJECT 0x00000080u      // the driver's own event: the card was rejected
#define SDHC_INT_CMD_TIMEOUT 0x00010000u
#define SDHC_INT_CMD_CRC 0x00020000u
#define SDHC_INT_CMD_ERRORS 0x000F0000u
#define SDHC_INT_DATA_TIMEOUT 0x00100000u
#define SDHC_INT_DATA_CRC 0x00200000u
#define SDHC_INT_DATA_ERRORS 0x03700000u
#define SDHC_INT_ADMA 0x02000000u

#define SDHC_PS_CMD_INHIBIT 0x00000001u
#define SDHC_PS_DAT_INHIBIT 0x00000002u
#define SDHC_PS_CARD_INSERTED 0x00010000u
#define SDHC_PS_CARD_STABLE 0x00020000u
#define SDHC_PS_WP_PIN 0x00080000u        // 1: not protected
#define SDHC_PS_DAT_LEVELS 0x00F00000u

#define SDHC_TM_DMA 0x01
#define SDHC_TM_BLOCK_COUNT 0x02
#define SDHC_TM_AUTO_CMD12 0x04
#define SDHC_TM_READ 0x10
#define SDHC_TM_MULTI 0x20

#define SDHC_CMD_DATA 0x20
#define SDHC_CMD_RESP_MASK 0x1B

#define SDHC_ADMA_VALID 0x01u
#define SDHC_ADMA_END 0x02u
#define SDHC_ADMA_TRAN 0x20u
#define SDHC_ADMA_MAX_DESCRIPTORS 512

// Capabilities of the simulated hosts: 52 MHz base clock, 3.3 V, ADMA2.
#define SDHC_CAPS_VALUE ((52u << 8) | (1u << 24) | (1u << 19))

// Card status (R1) fields.
#define SD_STATUS_CARD_IS_LOCKED 0x02000000u
#define SD_STATUS_READY_FOR_DATA 0x00000100u
#define SD_STATUS_APP_CMD 0x00000020u
#define SD_STATE_TRAN 4u
#define SD_STATE_PRG 7u
#define SD_OCR_BUSY_DONE 0x80000000u
#define SD_OCR_CCS 0x40000000u
#define SD_OCR_VOLTAGES 0x00FF8000u
