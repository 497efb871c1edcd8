// The two simulated card slots: the Vexa Card slot and the SD/MMC slot. They hold the cards
// (images, profiles, faults, the detect lines) for the controller models that carry the card
// drivers' commands (sim/vxcard, sim/sdcard), and they are also a stand-in for the drivers,
// serving the nodes below as the drivers present them to user space, for the unit tests of
// the file system that run without the drivers; camera_main loads the drivers, whose nodes
// replace these.
//
// Nodes: "/dev/vx-char" and "/dev/mmca-char" always exist. The block nodes "/dev/vx" and
// "/dev/mmca" (with the partitions "/dev/vx1" and "/dev/mmca1" .. "/dev/mmca4") open only
// between the driver's mount request and its unmount. Block nodes move data in whole
// 512-byte sectors at the file position and answer the buffer flush request 0x1261; both
// kinds answer their own control requests, and 0 to requests whose low byte is none of
// theirs.
//
// A card is an image file under $CAMERA_ROOT/media/ with an optional profile beside it
// ("<image>.profile", lines "key value": kind vx|sd, flags, erase, boot, wp, id, speed, move, locked,
// capability, unit, multiplier, mediatype, wireless, older, iofunction, model). Faults can be set from tests and scenarios.
//
// The slots share one card opening, so one set of detect lines: the word at offset 0x304
// of the GPIO page (0x7A400000) reads bit 27 low while a Vexa Card is in, and bits 22, 21,
// 20 as 1,0,1 for a Vexa Card, 0,1,0 for an SD card and 1,1,1 for none (a Vexa Card wins
// when a test puts a card into each slot). The pin-control page at 0x7A410000 keeps the
// words written to it; the power pins (GPIO port 0 pin 6, port 3 pin 2) are the GPIO
// device's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    uint8_t performance_move = 0;    // SD: the SD Status's move performance, MB/s (`move`)
    bool locked = false;             // SD: locked by its password (`locked 1`)
    uint8_t capability = 0;          // VX capability byte
    uint16_t unit_size = 0;          // VX PRO/XC unit size and multiplier
    uint16_t unit_multiplier = 0;
    uint8_t media_type = 3;          // SD media type answered to request 5
    // SD: a wireless card (sim/cardslot/wireless.h): its identification names it, bytes 7-11
    // "IFEYE" (the product name "EYEFI" of its card identification), and it answers the
    // requests written into its control files.
    bool wireless = false;
    // VX: an older-generation card (profile line `older 1`): the image is its raw flash as
    // sim/vxcard/vxcard.h lays it out, and the driver translates its blocks.
    bool older = false;
    // VX: a newer card that also carries the wireless-transfer I/O function (`iofunction 1`).
    bool io_function = false;
    // VX: the model name of the card's own attribute entry (`model NAME`, up to 48 bytes);
    // empty: the card has no such entry.
    std::string model_name;
};

// Registers the character nodes with empty slots. Called again (a fresh machine), it
// starts afresh.
void cardslot_install();
// Adds the verbs "insert card", "remove card" and "card" to the scenario runner.
void cardslot_register_verbs();
// Whether the card the last `insert card` line put in is still in and the camera has logged
// no end of its mount since (what `mounted` waits for).
bool cardslot_mount_awaited();

// Puts a card into a slot: `image` is a file name under $CAMERA_ROOT/media/ or an absolute
// host path. The profile beside it is read; its kind must match the slot. Returns "" or
// the reason.
std::string cardslot_insert(CardKind slot, const std::string& image);
std::string cardslot_insert(CardKind slot, const std::string& image, const CardProfile& profile);
// Makes a new card image of `bytes` (a sparse file, whole sectors) under $CAMERA_ROOT/media/,
// formatted as a card of the kind formats itself; an image already there is refused and
// left as it is. Returns "" or the reason.
std::string cardslot_make_card(CardKind slot, const std::string& image, uint64_t bytes);
// A copy of the card in the slot as it is now, as `image` under $CAMERA_ROOT/media/ (one
// already there is replaced), its profile beside it: what a test keeps of a card at a moment
// it chooses (the machine asleep after a clean power-off). Returns "" or the reason.
std::string cardslot_copy_card(CardKind slot, const std::string& image);
// Takes the card out: the block nodes go away, open files fail every later transfer.
void cardslot_remove(CardKind slot);
bool cardslot_present(CardKind slot);
// Why the camera finds no card to record on, as the slots see it: an empty opening, a card
// with no FAT or exFAT volume, an SD card while media detection watches only the Vexa
// Card's line (adjustment item 195, backup item 0x1031000, at 0 or 1: see docs/host.md), a
// write-protected card. Empty when a watched slot holds a writable card with a volume.
std::string cardslot_recording_problem();
bool cardslot_driver_mounted(CardKind slot);
void cardslot_set_write_protect(CardKind slot, bool on);

// Transfers that touch [first, first + count) fail: with EIO, or (short) with the sectors
// before the first failing one done. Once: the first failure clears the fault.
void cardslot_fail(CardKind slot, bool write, uint32_t first, uint32_t count, bool once, bool short_transfer);
// After `writes` more write calls the card stores nothing (a power cut): later writes are
// answered as done and dropped. Negative: off. `on_cut`, when given, is called once, on the
// thread of the first dropped write (a test cuts the rest of the machine with it).
void cardslot_crash_after(CardKind slot, int64_t writes, std::function<void()> on_cut = nullptr);
// What a scenario's cut (`card vx|sd crash-after N`) cuts besides the card, as its `on_cut`:
// the machine's power sets it (the internal flash keeps what it held at the card's first
// dropped write, as a battery taken out then would leave it). None: the card alone.
void cardslot_set_scenario_cut(std::function<void()> cut);
std::function<void()> cardslot_scenario_cut();
// Every write the card stores from now on (none: null), with its byte position and data,
// in the order the card takes them; called with the slot's lock held (the observer calls no
// other cardslot function). A power-cut test journals a card's writes this way.
void cardslot_observe_writes(CardKind slot,
                             std::function<void(uint64_t byte_pos, const uint8_t* data, size_t bytes)> observer);
// The card is pulled out during the transfer after `transfers` more transfers.
void cardslot_remove_after(CardKind slot, int64_t transfers);
// The bad-block state request answers -10 once `writes` more write calls happened.
void cardslot_badblocks_after(CardKind slot, int64_t writes);
// The Vexa Card's status requests (its write-status and status-poll requests) answer
// `condition` as their return value, a card condition such as 0x4D47FFFF, until it is set
// back to 0 or the faults are cleared.
void cardslot_card_condition(CardKind slot, int32_t condition);
// The next `times` mount requests of the driver answer `result` (and mount nothing).
void cardslot_mount_fails(CardKind slot, int32_t result, int32_t times);
// The Vexa Card's own format takes `milliseconds` (simulated time) and reports `done` of
// `total` while it runs; with total 0 the driver's default {100, done %}.
void cardslot_format_timing(CardKind slot, uint32_t milliseconds, uint32_t total, uint32_t done);
// The detect lines show the slot's card gone (or, when it is empty, a card of its kind)
// for `milliseconds` less a microsecond, then what the slot really holds again. Blocks the
// caller.
void cardslot_detect_glitch(CardKind slot, uint32_t milliseconds);
// Each write transfer of the slot's card takes `milliseconds` of simulated time before it is
// done (a slow card); 0: at once.
void cardslot_slow_writes(CardKind slot, uint32_t milliseconds);
// Clears every fault of the slot.
void cardslot_clear_faults(CardKind slot);

// The card itself, for the controller models that carry the card drivers' commands: whole
// sectors at an absolute byte position, with the slot's faults. Answers the bytes moved or
// -errno (-ENOMEDIUM: no card, or it was pulled; -EROFS: the switch is on; -EIO: a fault).
long cardslot_card_io(CardKind slot, bool write, void* buffer, size_t length, uint64_t byte_pos);
struct CardState {
    bool present;
    bool badblocks;          // the card has run out of spare blocks
    uint64_t sectors;
    CardProfile profile;
    // Counts the cards put into the slot: a card of another count than the one the host last
    // reset its interface for has just been inserted and has not been spoken to yet.
    uint32_t generation;
    // The card's serial number (its system information): from its profile's "id", else from
    // its image's name, so that two cards are told apart.
    uint32_t serial;
};
CardState cardslot_card_state(CardKind slot);
// The card's own format (a newer Vexa Card formats itself): one FAT volume behind a master
// boot record whose entry is marked bootable, FAT16 below 4,194,048 sectors (clusters of 32 KiB
// from 1 GiB), FAT32 from there. 0, -3 write-protected, -6 too small, -12 no card.
int32_t cardslot_card_self_format(CardKind slot);
// Counts what the card saw of the driver's power states.
void cardslot_card_note(CardKind slot, bool sleep);

// Words written to the pin-control page, oldest first: {physical address, value}.
struct PinWrite {
    uint32_t phys;
    uint32_t value;
};
std::vector<PinWrite> cardslot_pin_writes();

struct CardSlotCounters {
    uint64_t read_calls;
    uint64_t write_calls;
    uint64_t sectors_written;
    uint64_t flushes;
    uint64_t sleeps;
    uint64_t wakes;
    uint64_t formats;
    uint64_t driver_mounts;
    uint64_t driver_unmounts;
    uint64_t rejects;
    int32_t last_format_mode;    // the value of the last format request, -1 before any
    uint64_t set_params;         // interface-parameter records received (SD)
    uint8_t last_params[36];
};
CardSlotCounters cardslot_counters(CardKind slot);
// The requests to the block node that are none of the card's own (the card tester's and the
// card-format driver's JET requests, which the driver's test hook answers with 0), oldest
// first, with the machine's monotonic time of each.
struct CardSlotRequest {
    unsigned long request;
    int64_t at_ns;
};
std::vector<CardSlotRequest> cardslot_other_requests(CardKind slot);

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
constexpr uint32_t kDetectWordPhys = 0x7A400304;
constexpr uint32_t kPinControlPhys = 0x7A410000;

}  // namespace sim
