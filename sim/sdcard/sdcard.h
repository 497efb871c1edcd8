// The two SD host controllers (0x78028000 interrupt 218, 0x78030000 interrupt 220) with
// the card of the removable slot: an SD memory card (SD 2.0; SDHC above 1 GiB) over the
// slot's image (sim/cardslot), with its registers, ADMA2 transfers, erase and the
// write-protect pin. The fixed slot's bus carries the MultiMediaCards a test puts on it.
// A card pulled from the slot answers nothing: no command completes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim::sdcard {

// Places both controllers; called again (a fresh machine), it starts afresh.
void install();

struct Counters {
    uint64_t commands;
    uint64_t sectors_read;
    uint64_t sectors_written;
    uint64_t sectors_erased;
};
Counters counters();
// MultiMediaCards on the fixed slot's bus (slot 1), in bus order: each over an image file
// (its size the card's), MMC 4.x (EXT_CSD, sector addressing, CMD6 switches) or 3.x.
struct MmcCard {
    std::string image;  // a host path
    bool v4 = true;
    bool ext_csd = true;  // a 4.x card without it answers no CMD8 and addresses bytes
};
void set_mmc_cards(const std::vector<MmcCard>& cards);  // empty: the bus carries none
// The next `times` block reads of card `card` (0 first) end with a data CRC error.
void fail_mmc_reads(uint32_t card, int times);
struct MmcCounters {
    uint64_t commands = 0;
    uint64_t resets = 0;                  // CMD0s
    uint64_t sleeps_awakes = 0;           // CMD5s a card took
    std::vector<uint32_t> selects;        // the RCA of every CMD7 that selected a card
    uint64_t sectors_read[2] = {0, 0};
    uint64_t sectors_written[2] = {0, 0};
};
MmcCounters mmc_counters();

// An SDIO card on the fixed slot's bus (it takes the place of any MMC cards): CCCR, FBR,
// a common CIS with FUNCID and MANFID at 0x1000 (or a tuple chain that never ends), and
// 64 KiB of function 1 memory that CMD53 reaches.
struct SdioCard {
    uint16_t manufacturer = 0x0296;
    uint16_t card_id = 0x5347;
    int functions = 1;
    uint8_t capability = 0x02;  // CCCR 0x08: multi-block
    bool high_speed = true;     // CCCR 0x13 SHS
    bool endless_cis = false;
};
void set_sdio_card(const SdioCard* card);  // null: none
// The bus voltages a slot's controller offers, as its capabilities' bits 24 (3.3 V), 25
// (3.0 V) and 26 (1.8 V); 3.3 V alone by default, and again at install.
void set_host_voltages(int slot, uint32_t caps_bits);
// Whether the fixed slot's controller has an 8-bit bus (its capabilities' bit 18; on by
// default, and again at install).
void set_fixed_slot_eight_lines(bool on);
// The SDIO card signals function 1's interrupt (when its CCCR enables it): the controller
// takes it at once, or when its status enable next lets the card interrupt through.
void raise_sdio_interrupt();
// The next `times` CMD53 transfers of the SDIO card end with a data CRC error.
void fail_sdio_transfers(int times);
// The SDIO card leaves its next `times` selections (CMD7) unanswered.
void ignore_sdio_selects(int times);
struct SdioState {
    uint8_t cccr[0x100];
    uint16_t block_size;  // function 1's, from its FBR
    std::vector<uint8_t> memory;
    std::vector<uint32_t> cmd53_args;
    uint64_t resets;  // RES writes
};
SdioState sdio_state();

// The SD memory card's own bus settings: the width ACMD6 set and whether a CMD6 set mode
// switched it to high speed.
struct SdBusState {
    int width;
    bool high_speed;
};
SdBusState sd_bus_state();

// How long the card stays in its programming state after an erase command (ms, 0 default):
// the SD card's, and the MultiMediaCards'.
void set_erase_busy(int64_t ms);
void set_mmc_erase_busy(int64_t ms);
// The card's write-protect group (64 KiB each) that is set; -1 (the default): none, and the
// card does not announce group protection.
void set_protected_group(int64_t group);

// The clock controller of both hosts (0x7A420000): gate bits (slot 0 0x100000, slot 1
// 0x200000) and clock-source fields (slot 0 bits 14-12, slot 1 bits 18-16).
constexpr uint32_t kClockPagePhys = 0x7A420000;
struct ClockState {
    uint32_t gates;
    uint32_t sources;
};
ClockState clock_state();
// The busy bits (slot 0 0x1000, slot 1 0x2000) read set until called again with 0.
void hold_clock_busy(uint32_t bits);

}  // namespace sim::sdcard
