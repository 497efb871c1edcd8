// The backup store: non-volatile settings and EEPROM items by 32-bit id.
//
// An id's top byte is its category (0 REG, 1 SYS, 2 USR), the next 16 bits the item's
// offset, the low byte an index. Items are little-endian byte strings (most are one byte).
// The store is usable between Bkup_start and Bkup_stop. A stopped store (the shut-off's
// stop, after its last flush and before the suspend) goes on answering reads from its image
// until Bkup_final, as the wake-up's services read it before the mode task starts it again;
// it takes no change until it is started (a store not started since its init is not ready
// at all). Every write is kept at once in
// $CAMERA_ROOT/nv/bkup.txt (appended to the file's log of changes), so items survive a
// restart, and a write cut by a crash or a power loss reads back as the item's old value. Results: 0 or more on success,
// negative on failure.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t BKUP_E_NOTREADY = -1;  // not started (reads: not started since its init)
constexpr int32_t BKUP_E_PARAM = -2;     // null buffer or bad size
constexpr int32_t BKUP_E_NOITEM = -3;    // no such item
constexpr int32_t BKUP_E_IO = -4;        // the non-volatile file could not be written

// Called by the store's worker thread when a flush or an asynchronous init has ended.
using BkupCallback = int32_t (*)(int32_t error, uint32_t unique_id);

int32_t Bkup_init();
int32_t Bkup_init_async(int32_t mode, BkupCallback callback);
int32_t Bkup_start();
int32_t Bkup_stop();
int32_t Bkup_final();
// The value an item has in a fresh store (its seed; 0 for an item without one), readable
// before the store runs.
int32_t Bkup_default(uint32_t id);

// The value of an item of up to 4 bytes.
int32_t Bkup_read(uint32_t id);
// Stores `value` in the item, in the item's width (one byte for new items unless the value
// needs more).
int32_t Bkup_write(uint32_t id, uint32_t value);
// Copies the item's bytes (at most `size`) into the buffer; returns the item's length.
int32_t Bkup_pread(uint32_t id, void* buffer, uint32_t size);
int32_t Bkup_pwrite(uint32_t id, const void* buffer, uint32_t size);
// Reads `size` consecutive one-byte items starting at `id` (offsets step by 0x100).
int32_t Bkup_mread(uint32_t id, void* buffer, uint32_t size);
// The initial reset of the user area: every item of the tables' reset lists gets its reset
// value (the common part 0, the product part its default).
int32_t Bkup_reset();
// Writes the memory image to the non-volatile medium; returns a unique request id and
// calls the callback with (error, id) from the worker.
int32_t Bkup_flush(int32_t group, BkupCallback callback);

// ---- host tools (tests and the simulator) --------------------------------------------------
// Forgets the memory image and the started state, then reloads it from $CAMERA_ROOT/nv.
void bkup_host_reload();
// Waits until no folding of the file's log runs on its worker (before the file's folder is
// removed, so that nothing is written into it afterwards).
void bkup_host_settle();
// The value an item has in the store's image whether the store runs or not: the image the
// boot loaded, or before any load the one $CAMERA_ROOT/nv would give (nothing is made
// there). For the simulated hardware, which knows its own body before the application
// starts the store.
int32_t bkup_host_peek(uint32_t id);
// Makes the next `reads` Bkup_read calls of `id` give `value`, whatever the item holds.
void bkup_host_force_read(uint32_t id, int32_t value, int32_t reads);
// For a host tool whose store lives in a throwaway root: the store's files are no longer
// put on the medium before they are used (a sync there waits for everything else the host
// has still to write, a second or more behind a large file). Nothing else changes.
void bkup_host_skip_sync();
