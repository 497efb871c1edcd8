// The two simulated card slots: the Vexa Card slot and the SD/MMC slot, as the card drivers
// present them to user space.
//
// Nodes: "/dev/vx-char" and "/dev/mmca-char" always exist. The block nodes "/dev/vx" and
// "/dev/mmca" (with the partitions "/dev/vx1" and "/dev/mmca1" .. "/dev/mmca4") open only
// between the driver's mount request and its unmount. Block nodes move data in whole
// 512-byte sectors at the file position and answer the buffer flush request 0x1261; both
// kinds answer their own control requests, and 0 to requests whose low byte is none of
// theirs.
//
// A card is an image file under $CAMERA_ROOT/media/ with an optional profile beside it
// ("<image>.profile", lines "key value": kind vx|sd, flags, erase, boot, wp, id, speed,
// capability, unit, multiplier, mediatype). Faults can be set from tests and scenarios.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

enum class CardKind { Vx, Sd };

struct CardProfile {
    CardKind kind = CardKind::Vx;
    // VX: the card flags of the information record (0x0001 writable, 0x0010 standard,
    // 0x0020 PRO, 0x0100 XC, 0x0800/0x2000 high-speed). SD: unused.
    uint32_t flags = 0x0011;
    uint32_t erase_sectors = 32;     // VX block size / SD erase-block size, in sectors
    uint32_t boot_start = 0;         // VX boot-area start
    bool write_protect = false;
    uint8_t id[16] = {};
    uint8_t speed_class = 2;         // SD speed class code
    uint8_t capability = 0;          // VX capability byte
    uint16_t unit_size = 0;          // VX PRO/XC unit size and multiplier
    uint16_t unit_multiplier = 0;
    uint8_t media_type = 3;          // SD media type answered to request 5
};

// Registers the character nodes with empty slots. Called again (a fresh machine), it
// starts afresh.
void cardslot_install();
// Adds the verbs "insert card", "remove card" and "card" to the scenario runner.
void cardslot_register_verbs();

// Puts a card into a slot: `image` is a file name under $CAMERA_ROOT/media/ or an absolute
// host path. The profile beside it is read; its kind must match the slot. Returns "" or
// the reason.
std::string cardslot_insert(CardKind slot, const std::string& image);
std::string cardslot_insert(CardKind slot, const std::string& image, const CardProfile& profile);
// Takes the card out: the block nodes go away, open files fail every later transfer.
void cardslot_remove(CardKind slot);
bool cardslot_present(CardKind slot);
bool cardslot_driver_mounted(CardKind slot);
void cardslot_set_write_protect(CardKind slot, bool on);

// Transfers that touch [first, first + count) fail: with EIO, or (short) with the sectors
// before the first failing one done. Once: the first failure clears the fault.
void cardslot_fail(CardKind slot, bool write, uint32_t first, uint32_t count, bool once, bool short_transfer);
// After `writes` more write calls the card stores nothing (a power cut): later writes are
// answered as done and dropped. Negative: off.
void cardslot_crash_after(CardKind slot, int64_t writes);
// The card is pulled out during the transfer after `transfers` more transfers.
void cardslot_remove_after(CardKind slot, int64_t transfers);
// The bad-block state request answers -10 once `writes` more write calls happened.
void cardslot_badblocks_after(CardKind slot, int64_t writes);
// Clears every fault of the slot.
void cardslot_clear_faults(CardKind slot);

struct CardSlotCounters {
    uint64_t read_calls;
    uint64_t write_calls;
    uint64_t sectors_written;
    uint64_t flushes;
    uint64_t sleeps;
    uint64_t wakes;
    uint64_t formats;
    uint64_t driver_mounts;
    uint64_t rejects;
};
CardSlotCounters cardslot_counters(CardKind slot);

// Request codes of the card drivers as the slots serve them.
constexpr unsigned long kVxReject = 0x80047601;
constexpr unsigned long kVxMount = 0x80047602;
constexpr unsigned long kVxUnmount = 0x80047603;
constexpr unsigned long kVxFormat = 0xC0047605;
constexpr unsigned long kVxSleep = 0x80047606;
constexpr unsigned long kVxWake = 0x80047607;
constexpr unsigned long kVxInfo = 0x8004760A;
constexpr unsigned long kVxWriteStatus = 0x8004760B;
constexpr unsigned long kVxStatusPoll = 0x8004760C;
constexpr unsigned long kVxFormatProgress = 0x80047666;
constexpr unsigned long kVxErrLogArea = 0x80047667;
constexpr unsigned long kSdMount = 1;
constexpr unsigned long kSdUnmount = 2;
constexpr unsigned long kSdErrLogArea = 4;
constexpr unsigned long kSdMediaType = 5;
constexpr unsigned long kSdReject = 245;
constexpr unsigned long kSdSetParam = 246;
constexpr unsigned long kSdErase = 257;
constexpr unsigned long kSdInfo = 260;
constexpr unsigned long kSdExtInfo = 270;
constexpr unsigned long kBlockFlush = 0x1261;
constexpr uint32_t kVxInfoSize = 120;
constexpr uint32_t kSdInfoSize = 64;
constexpr uint32_t kSdExtInfoSize = 112;

}  // namespace sim
