// The Vexa Card device glue: the open hook reads the card information of the card-slot
// driver into the device status block and installs the drive hooks; an idle card sleeps
// after ten timer ticks and is woken before the next transfer; a short write asks for the
// bad-block state; the card formats itself in the driver on a thread of its own while the
// caller polls the progress, and is then power-cycled and mounted again.
//
// Hooks run under the device lock of the calling Fsys operation; the sleep callback runs on
// the Fsys timer thread, which takes the same lock first; the status poll has a mutex of
// its own.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fs/fsys/cardglue.h"
#include "fs/fsys/cardglue_common.h"
#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

// Of this word only the bits in kDebugStatusBits reach the device status, and only when
// fill_status runs, so a change takes effect at the next open that reads the card information.
std::atomic<uint32_t> g_mountStatVX{0};

namespace {

constexpr const char* kBlockDevice = "/dev/vx";
constexpr const char* kCharDevice = "/dev/vx-char";
constexpr int32_t kPowerPort = 0;
constexpr int32_t kPowerPin = 6;

constexpr unsigned long kVxdMount = 0x80047602;
constexpr unsigned long kVxdUnmount = 0x80047603;
constexpr unsigned long kVxdFormat = 0xC0047605;
constexpr unsigned long kVxdSleep = 0x80047606;
constexpr unsigned long kVxdWake = 0x80047607;
constexpr unsigned long kVxdInfo = 0x8004760A;
constexpr unsigned long kVxdBadBlock = 0x8004760B;
constexpr int32_t kVxCardGone = -12;  // a record's status once the card was taken out
constexpr unsigned long kVxdFormatProgress = 0x80047666;
constexpr unsigned long kBlockFlush = 0x1261;

// Power-save word of the device state.
constexpr uint32_t kAsleep = 0x1;
constexpr uint32_t kOpened = 0x2;
constexpr uint32_t kKeepDevice = 0x8;    // no remount after a format

constexpr int32_t kSleepTicks = 10;
constexpr int32_t kShortSleepTicks = 2;
constexpr uint32_t kMountShortSleep = 0x4000;
constexpr uint32_t kDebugStatusBits = 0x87;   // wp, ro, bbo, fake
constexpr int32_t kBadBlocksExhausted = -10;
constexpr uint32_t kStatusReadFailure = 0x4D47FFFFu;
constexpr int32_t kAdjBlockSize = 4;
constexpr uint32_t kVxInfoSize = 120;
constexpr uint32_t kMountRecordSize = 72;
constexpr int32_t kFormatAttempts = 3;
constexpr int32_t kVxMountAttempts = 3;
constexpr uint32_t kFormatRetryMs = 1000;
constexpr int64_t kProgressPollNs = 100 * 1000000ll;

// Card flags of the information record.
constexpr uint32_t kWritable = 0x0001;
constexpr uint32_t kStandard = 0x0010;
constexpr uint32_t kPro = 0x0020;
constexpr uint32_t kStatus8000 = 0x0080;
constexpr uint32_t kXc = 0x0100;
constexpr uint32_t kHighSpeedProXc = 0x0800;
constexpr uint32_t kHighSpeedStandard = 0x2000;

sys::Mutex s_poll_mutex;
// Set once by the first accepted fsysDep_RemainSetVX call and not cleared in this glue, so the
// values in s_remain cannot be replaced afterwards.
bool s_remain_set = false;
uint32_t s_remain[2] = {0, 0};

void print_line(const char* format, int line) { std::printf(format, line); }

// A failed driver request: a device-error record and, when the row keeps one, a history entry.
void request_failed(FsysDrive* d, unsigned long code, int err, int32_t result) {
    // Callers pass errno when the ioctl itself failed, and 0 with the driver's result when the
    // ioctl went through but its record reported an error. That is how the two cases are told
    // apart in the logs.
    uint32_t v[3] = {uint32_t(err), uint32_t(code), uint32_t(result)};
    fsysDep_DeviceErrorRecord(d, 5, v, 3);
    if (d->row && (d->row->errlog & 1)) fsysDep_DeviceErrorLog(d->row->name, 5, uint16_t(err), uint32_t(code), uint32_t(result));
}

// For requests whose record is a single result word. A failed ioctl answers FSYS_ERR_DEVICE, a
// nonzero result word FSYS_ERR_READ.
int32_t int_request(FsysDrive* d, int fd, unsigned long code) {
    int32_t result = 0;
    if (posix::ioctl(fd, code, &result) != 0) {
        request_failed(d, code, errno, result);
        return FSYS_ERR_DEVICE;
    }
    if (result != 0) {
        request_failed(d, code, 0, result);
        return FSYS_ERR_READ;
    }
    return 0;
}

int32_t wake(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    // An awake card or a closed descriptor needs no request and counts as success, so callers can
    // call this before any transfer.
    if (!(st->power_save & kAsleep) || st->fd < 0) return 0;
    int32_t r = int_request(d, st->fd, kVxdWake);
    if (r != 0) return r;
    // The bit is cleared only after the driver agreed; after a failed wake the next transfer tries
    // again.
    st->power_save &= ~kAsleep;
    return 0;
}

// Timer callback (Fsys timer thread, device lock held): an idle card goes to sleep.
void sleep_timer(FsysTimerNode* node) {
    FsysDrive* d = node->drive;
    if (d == nullptr || d->state == nullptr) return;
    FsysDepDeviceState* st = d->state;
    // The timer can fire when the card already sleeps or the device has been closed, so both are
    // tested again here.
    if ((st->power_save & kAsleep) || st->fd < 0) return;
    // If the request fails the card is still treated as awake, and no needless wake is sent before
    // the next transfer.
    if (int_request(d, st->fd, kVxdSleep) == 0) st->power_save |= kAsleep;
}

// The capability byte matters only for types 0x8002 and 0x8004: its low three bits below 3 give
// 15, otherwise 32. The other types have a fixed rate.
uint32_t rate_class(uint16_t type, uint8_t capability) {
    if (type == 0x8000 || type == 0x8001 || type == 0x80FF) return 3;
    if (type == 0x8003 || type == 0x8005) return 40;
    return (capability & 7) < 3 ? 15 : 32;
}

// The drive may be null, as when fsysDep_GetFormatTimeVX asks without one; failures are then
// returned but not recorded.
int32_t read_info(FsysDrive* d, int fd, uint8_t info[kVxInfoSize]) {
    std::memset(info, 0, kVxInfoSize);
    if (posix::ioctl(fd, kVxdInfo, info) != 0) {
        if (d) request_failed(d, kVxdInfo, errno, 0);
        return FSYS_ERR_DEVICE;
    }
    int32_t result = int32_t(ByteOrder_ReadLE32(info));
    if (result != 0) {
        if (d) request_failed(d, kVxdInfo, 0, result);
        return FSYS_ERR_READ;
    }
    return 0;
}

// The family bits are tested in a fixed order, standard, then pro, then xc, and the first one set
// wins. The standard family has its own high-speed bit: flags 0x0820 give 0x8003, but 0x0810 give
// 0x8000 because 0x0800 is not looked at there.
uint16_t type_of(uint32_t flags) {
    if (flags & kStandard) return (flags & kHighSpeedStandard) ? 0x8001 : 0x8000;
    if (flags & kPro) return (flags & kHighSpeedProXc) ? 0x8003 : 0x8002;
    if (flags & kXc) return (flags & kHighSpeedProXc) ? 0x8005 : 0x8004;
    return 0x80FF;
}

// Fills the device status block from the card information; the descriptor is open.
int32_t fill_status(FsysDrive* d, int fd) {
    uint8_t info[kVxInfoSize];
    int32_t r = read_info(d, fd, info);
    if (r != 0) return r;
    FsysDeviceStatus* st = d->status;
    uint32_t block_sectors = ByteOrder_ReadLE32(info + 16);
    // This tests the type left in the status block before this call, so it must run before
    // st->type is overwritten below. A missing or zero backup item keeps the block size reported
    // by the card.
    if (st->type == 0x0200) {
        uint8_t item[4] = {};
        if (fsysDepBackup_Read(kAdjBlockSize, item, sizeof item) > 0 && ByteOrder_ReadLE32(item) != 0)
            block_sectors = ByteOrder_ReadLE32(item);
    }
    uint32_t flags = ByteOrder_ReadLE32(info + 4);
    uint16_t type = type_of(flags);
    uint32_t page = 512;
    const uint8_t* id = info + 36;
    uint8_t capability = 0;
    // These types have their identification at offset 88 and compute the page size from two
    // big-endian fields: a unit of 32 times a count of 512 gives 16384. The remaining types keep
    // the identification at offset 36, a page of 512 and capability 0.
    if (type >= 0x8002 && type <= 0x8005) {
        id = info + 88;
        uint32_t unit = ByteOrder_ReadBE16(info + (type <= 0x8003 ? 32 : 34));
        page = unit * ByteOrder_ReadBE16(info + 68);
        capability = info[70];
    }
    uint32_t status = 0;
    // A write-protected card is not asked for its bad-block state. For any other card a failed
    // request fails the whole open.
    if (ByteOrder_ReadLE32(info + 20) == 1) {
        status |= FSYS_STAT_WP;
    } else {
        int32_t bad = 0;
        if (posix::ioctl(fd, kVxdBadBlock, &bad) != 0) {
            request_failed(d, kVxdBadBlock, errno, bad);
            return FSYS_ERR_DEVICE;
        }
        // Only this one value is acted on; other nonzero answers are ignored here.
        if (bad == kBadBlocksExhausted) status |= FSYS_STAT_BBO;
    }
    // A card that cannot be written is reported as read-only and not as out of spare blocks, so
    // the bad-block bit is taken out again.
    if (!(flags & kWritable)) status = (status | FSYS_STAT_WP | FSYS_STAT_RO) & ~uint32_t(FSYS_STAT_BBO);
    if (flags & kStatus8000) status |= 0x8000;
    status |= (g_mountStatVX.load() & kDebugStatusBits) | FSYS_DEV_SELF_FORMAT;
    st->flags = status;
    st->type = type;
    st->part_count = 0;
    st->layout = nullptr;
    // The two xc types keep the start in a 32-bit field at offset 71, all others in a 16-bit field
    // at offset 66.
    st->block_start = (type == 0x8004 || type == 0x8005) ? ByteOrder_ReadBE32(info + 71) : ByteOrder_ReadBE16(info + 66);
    st->block_size = block_sectors * FSYS_SECTOR;
    st->rate = rate_class(type, info[70]);
    // A zero in either factor would give a page size of 0, so 512 stands in and users of the
    // status block do not see zero.
    st->page_size = page ? page : 512;
    st->total_sectors = ByteOrder_ReadLE32(info + 8);
    st->cylinders = st->heads = st->sectors_per_track = 1;
    // Bytes 0 to 15 hold the identification and byte 16 the capability; the clear keeps the rest
    // zero and removes what an earlier card left.
    std::memset(st->id, 0, sizeof st->id);
    std::memcpy(st->id, id, 16);
    st->id[16] = capability;
    st->capability = capability;
    return 0;
}

int32_t vx_open_block(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    // With kKeepDevice set the earlier snapshot stands, and the check below is made against that
    // one.
    if (!(st->power_save & kKeepDevice)) cardglue_TakeSnapshot(st);
    if (cardglue_MediaCheck(d) == 0) return FSYS_ERR_READ;
    int mode = O_RDWR | (g_fsys.direct_flag ? O_DIRECT : 0);
    int fd = posix::open(kBlockDevice, mode);
    if (fd < 0) {
        int err = errno;
        uint32_t v[1] = {uint32_t(err)};
        fsysDep_DeviceErrorRecord(d, 1, v, 1);
        fsysDep_DeviceErrorLog(kBlockDevice, 1, uint16_t(err), uint32_t(mode), 0);
        std::printf("fsys error - depend_vxcore(%d) : %s\n", __LINE__, std::strerror(err));
        return FSYS_ERR_DEVICE;
    }
    st->fd = fd;
    st->cur_sector = 0;
    // A freshly opened card counts as awake; a bit left over from before would send a wake ahead
    // of the first transfer.
    st->power_save &= ~kAsleep;
    int32_t r = fill_status(d, fd);
    if (r != 0) {
        // The state already holds the descriptor, so a failed status read has to close it and put
        // -1 back, or a later open would take the device for usable.
        posix::close(fd);
        st->fd = -1;
        st->cur_sector = -1;
    }
    return r;
}

int32_t vx_close_block(FsysDrive* d) { return cardglue_CloseBlock(d, "fsys error - depend_vxcore(%d)\n", false); }

// The media-status hook. The device layer calls it after a failed transfer: a driver that
// says the medium is gone counts as a removal even before detection has seen it.
int32_t vx_media_status(FsysDrive* d) {
    if (errno == ENOMEDIUM) cardglue_ClearSnapshot(d->state);
    return cardglue_MediaCheck(d);
}

int32_t read_vx(FsysDrive* d, void* buffer, uint32_t sector, uint32_t count) {
    // Presence is tested before the wake, so no request goes to a card that has been removed.
    if (cardglue_MediaCheck(d) == 0) return FSYS_ERR_READ;
    int32_t r = wake(d);
    if (r != 0) return r;
    return fsysDep_ReadSectors(d, buffer, sector, count);
}

int32_t write_vx(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
    if (cardglue_MediaCheck(d) == 0) return FSYS_ERR_WRITE;
    int32_t r = wake(d);
    if (r != 0) return r;
    int index = d->row ? d->row->index : 0;
    r = fsysDep_WriteSectors(d, data, sector, count);
    // Only a write error leads to the bad-block question below; success and every other error go
    // straight back to the caller.
    if (r != FSYS_ERR_WRITE) return r;
    FsysDeviceStatus* st = d->status;
    // The caller's sector is relative to the partition, so part_offset is added to get the device
    // sector. Bit 0x02 says this error was injected, and the driver is not asked; bit 0x04 also
    // simulates exhausted spare blocks.
    uint32_t injected = fsysDep_GetErrGen(index, sector + d->part_offset, count);
    if (injected & 0x02) {
        std::printf("fsys error - depend_core(%d): write ErrGen\n", index);
        if (injected & 0x04) {
            st->flags |= FSYS_STAT_BBO;
            std::printf("fsys error - depend_core(%d): Set_BBO ErrGen\n", index);
        }
        return r;
    }
    // The question is skipped when the card is already protected or exhausted, since the answer
    // could change nothing, and when it is closed or gone.
    if (!(st->flags & (FSYS_STAT_WP | FSYS_STAT_RO | FSYS_STAT_BBO)) && d->state->fd >= 0 && cardglue_MediaCheck(d) != 0) {
        int32_t bad = 0;
        if (posix::ioctl(d->state->fd, kVxdBadBlock, &bad) != 0) {
            request_failed(d, kVxdBadBlock, errno, bad);
        } else if (bad == kBadBlocksExhausted) {
            // The flag marks the card for later callers; this call still returns the write error.
            st->flags |= FSYS_STAT_BBO;
            print_line("fsys warning - depend_vx(%d): Bad block over\n", index);
        }
    }
    return r;
}

// The variants of a drive mounted with direct transfer: the idle time counts from the end
// of each transfer (the timer is off while one runs).
int32_t read_vx_rearm(FsysDrive* d, void* buffer, uint32_t sector, uint32_t count) {
    fsysDep_TimerStop(&d->state->timer);
    int32_t r = read_vx(d, buffer, sector, count);
    // The timer is started again after a failed read as well, so an error does not keep the card
    // from going to sleep.
    fsysDep_TimerStart(&d->state->timer, kSleepTicks, sleep_timer, d);
    return r;
}

int32_t write_vx_rearm(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
    fsysDep_TimerStop(&d->state->timer);
    int32_t r = write_vx(d, data, sector, count);
    // Only writes honour kMountShortSleep, which cuts the idle time from 10 ticks to 2; reads use
    // the full time.
    fsysDep_TimerStart(&d->state->timer, (d->mount_value & kMountShortSleep) ? kShortSleepTicks : kSleepTicks, sleep_timer, d);
    return r;
}

int32_t close_vx(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    // The guard keeps an unbalanced close from taking the count below zero. The device itself is
    // closed only once no reference is left.
    if (st->refcount > 0) --st->refcount;
    if (st->refcount != 0) return 0;
    // The timer goes first so that no sleep request is made on a descriptor about to close. The
    // wake result is ignored because the close has to happen either way.
    fsysDep_TimerStop(&st->timer);
    wake(d);
    return vx_close_block(d);
}

int32_t check_status_vx(FsysDrive* d) {
    // Runs before the FSYS_C_GETDRIVEINFO shortcut so that this operation, which succeeds even
    // with no card, still updates the medium state.
    uint16_t present = uint16_t(cardglue_MediaCheck(d));
    if (d->cur_op == FSYS_C_GETDRIVEINFO) return 0;
    if (present == 0) return FSYS_ERR_READ;
    if (d->state->fd < 0) return 0;
    // The card's state comes from the write-status request: its record says -12 once the
    // card has been taken out (the driver has no request of its own for the poll).
    s_poll_mutex.lock();
    // Cleared because err is also used when the ioctl succeeds but reports kVxCardGone; the record
    // then shows 0 and not a stale error.
    errno = 0;
    int32_t card_status = 0;
    int r = posix::ioctl(d->state->fd, kVxdBadBlock, &card_status);
    int err = errno;
    s_poll_mutex.unlock();
    if (r == 0 && card_status == kVxCardGone) r = -1;
    if (r == -1) {
        request_failed(d, kVxdBadBlock, err, r);
        return FSYS_ERR_DEVICE;
    }
    if (r == 0) return 0;
    // Reached only when the ioctl returned something other than 0 or -1. The card is flagged, yet
    // the poll still succeeds unless the value is kStatusReadFailure.
    d->status->flags |= FSYS_STAT_FAKE;
    request_failed(d, kVxdBadBlock, 0, r);
    return uint32_t(r) == kStatusReadFailure ? FSYS_ERR_READ : 0;
}

// ---- format ----------------------------------------------------------------------------------

int32_t vx_power_cycle(FsysDrive* d) { return cardglue_PowerCycle(d, 0, "fsys error - depend_vxcore(%d)\n"); }

int32_t remount_vx(FsysDrive* d) {
    FsysDepDeviceState* st = d->state;
    int32_t r = vx_close_block(d);
    if (r != 0) return r;
    int cfd = posix::open(st->char_device, O_RDWR);
    if (cfd < 0) {
        request_failed(d, kVxdUnmount, errno, 0);
        return FSYS_ERR_DEVICE;
    }
    int32_t result = 0;
    // An unmount failure does not stop the remount: EINVAL is passed over in silence, anything
    // else is recorded, and the power cycle follows in both cases.
    if (posix::ioctl(cfd, kVxdUnmount, &result) != 0 && errno != EINVAL) request_failed(d, kVxdUnmount, errno, result);
    r = FSYS_ERR_READ;
    for (int32_t attempt = 0; attempt < kVxMountAttempts; ++attempt) {
        r = vx_power_cycle(d);
        if (r == FSYS_ERR_READ) break;   // the card went during a wait
        // A power-cycle failure other than removal uses up one of the three attempts; after the
        // last one its code is what the function returns.
        if (r != 0) continue;
        uint8_t record[kMountRecordSize] = {};
        if (posix::ioctl(cfd, kVxdMount, record) != 0) {
            // A busy answer is taken to mean the card is already mounted, so it ends the loop as a
            // success.
            if (errno == EBUSY) {
                r = 0;
                break;
            }
            request_failed(d, kVxdMount, errno, 0);
            r = FSYS_ERR_DEVICE;
            continue;
        }
        int32_t mounted = int32_t(ByteOrder_ReadLE32(record));
        if (mounted == 0) {
            r = 0;
            break;
        }
        request_failed(d, kVxdMount, 0, mounted);
        r = FSYS_ERR_READ;
    }
    // The block device is opened only after a successful mount. fill_status is not called here, so
    // the status block keeps what it held before the format.
    if (r == 0) {
        int fd = posix::open(kBlockDevice, O_RDWR | (g_fsys.direct_flag ? O_DIRECT : 0));
        if (fd < 0) {
            uint32_t v[1] = {uint32_t(errno)};
            fsysDep_DeviceErrorRecord(d, 1, v, 1);
            r = FSYS_ERR_DEVICE;
        } else {
            st->fd = fd;
            st->cur_sector = 0;
            st->power_save &= ~kAsleep;
        }
    }
    posix::close(cfd);
    return r;
}

// Lives on the stack of format_vx, which has to join the thread before it returns. The thread
// stores result before done, so whoever sees done set can read the final result.
struct FormatJob {
    FsysDrive* drive;
    int32_t selector;
    std::atomic<int32_t> result{0};
    std::atomic<bool> done{false};
};

void* format_thread(void* arg) {
    FormatJob* job = static_cast<FormatJob*>(arg);
    FsysDrive* d = job->drive;
    int32_t r = FSYS_ERR_WRITE;
    for (int32_t attempt = 0; attempt < kFormatAttempts; ++attempt) {
        // Built afresh for each attempt, because the driver puts its result in element 0.
        int32_t record[2] = {0, job->selector};
        if (posix::ioctl(d->state->fd, kVxdFormat, record) != 0) {
            request_failed(d, kVxdFormat, errno, record[0]);
            r = FSYS_ERR_DEVICE;
        } else if (record[0] != 0) {
            request_failed(d, kVxdFormat, 0, record[0]);
            r = FSYS_ERR_WRITE;
        } else {
            r = 0;
            break;
        }
        // Waits a second between attempts but not after the last one. An interrupted wait ends the
        // format with FSYS_ERR_READ, whatever the failed attempt had answered.
        if (attempt + 1 < kFormatAttempts && fsysDep_DeviceWait(d, kFormatRetryMs) != 0) {
            r = FSYS_ERR_READ;
            break;
        }
    }
    job->result.store(r);
    job->done.store(true);
    return nullptr;
}

int32_t format_vx(FsysDrive* d, const FsysPartition*, int32_t mode) {
    FsysDepDeviceState* st = d->state;
    if (cardglue_MediaCheck(d) == 0) return FSYS_ERR_WRITE;
    // The card must not be put to sleep while it formats. The timer is not started again here; the
    // next transfer through a rearming hook does that.
    fsysDep_TimerStop(&st->timer);
    int32_t r = wake(d);
    if (r != 0) return r;
    // Buffered data is flushed before the card is wiped. With direct_flag the device was opened
    // with O_DIRECT and the step is skipped.
    if (!g_fsys.direct_flag && posix::ioctl(st->fd, kBlockFlush, nullptr) != 0) {
        int err = errno;
        fsysDep_DeviceErrorLog(kBlockDevice, 8, uint16_t(err), 0, 0);
        std::printf("fsys error - depend_vxcore(%d): 0x%08x\n", __LINE__, unsigned(err));
        return FSYS_ERR_DEVICE;
    }
    // Progress is asked for on a descriptor of its own, because the worker is inside the format
    // request on the block device. It is opened before the thread starts, so a failure here means
    // no format has begun.
    int cfd = posix::open(st->char_device, O_RDWR);
    if (cfd < 0) {
        request_failed(d, kVxdFormatProgress, errno, 0);
        return FSYS_ERR_DEVICE;
    }
    FormatJob job;
    job.drive = d;
    job.selector = mode == 1 ? 1 : 0;
    sys::ThreadHandle thread = nullptr;
    sys::ThreadAttr attr;
    attr.name = "vxformat";
    int e = sys::thread_create(&thread, attr, format_thread, &job);
    if (e != 0) {
        std::printf("fsys error(create thread) - depend_vxcore(%d): 0x%08x\n", __LINE__, unsigned(e));
        posix::close(cfd);
        return FSYS_ERR_DEVICE;
    }
    int32_t last = -1;
    while (!job.done.load()) {
        sys::sleep_ns(kProgressPollNs);
        // Tested again after the sleep so that a format which ended meanwhile is not asked for
        // progress.
        if (job.done.load()) break;
        uint32_t progress[3] = {0, 0, 0};
        if (posix::ioctl(cfd, kVxdFormatProgress, progress) != 0 || progress[0] != 0) {
            // A failed progress request is logged and polling goes on; only the worker's result
            // decides whether the format succeeded.
            fsysDep_DeviceErrorLog(kCharDevice, 5, uint16_t(errno), uint32_t(kVxdFormatProgress), progress[0]);
            continue;
        }
        int32_t percent = cardglue_FormatPercent(progress[1], progress[2]);
        // Repeated values are not reported. Starting last at -1 lets a first value of 0 through.
        if (percent != last && d->progress) {
            d->progress(mode, percent, d->progress_user);
            last = percent;
        }
    }
    sys::thread_join(thread);
    posix::close(cfd);
    r = job.result.load();
    // With kKeepDevice set the card stays open as it is, with no power cycle and no new mount.
    if (r == 0 && !(st->power_save & kKeepDevice)) r = remount_vx(d);
    st->cur_sector = -1;
    return r;
}

int32_t init_vx(const FsysTypeHandler*) {
    for (const FsysDepDevice& row : g_fsysDepDevices) {
        if (std::strcmp(row.name, kBlockDevice) != 0) continue;
        row.state->card_record = MediaDetect_VxMediaRecord();
        // remount_vx and format_vx open this path from the state, so the init hook has to run
        // before any format.
        row.state->char_device = kCharDevice;
        row.state->power_port = kPowerPort;
        row.state->power_pin = kPowerPin;
    }
    return 0;
}

}  // namespace

const FsysTypeHandler g_fsysDepVxHandler = {0x8000, init_vx, fsysDep_DumpVX};

int32_t fsysDep_SetMediaStatusVXCore(FsysDrive* drive) { return cardglue_MediaCheck(drive); }

void fsysDep_DumpVX() {
    std::printf("\n$ %s {\n", "VXERRLOG");
    MediaMountLog_Dump(MML_AREA_VXDRVLOG);
    std::printf("$ %s }\n", "VXERRLOG");
}

int32_t fsysDep_OpenVX(const FsysDepDevice*, FsysDrive* d, uint32_t mount_value) {
    FsysDepDeviceState* st = d->state;
    d->h_get_bootinfo = fsysDep_GetBootInfo;
    d->h_set_bootinfo = fsysDep_SetBootInfo;
    d->h_backup_mark = fsysDep_SetBackupMark;
    d->h_status_check = check_status_vx;
    d->h_media_status = vx_media_status;
    st->power_save |= kOpened;
    // Kept before the count changes, because the timer decision at the end needs to know whether
    // this was the first reference.
    bool unreferenced = st->refcount == 0;
    int32_t r = 0;
    if (!unreferenced) {
        print_line("fsys warning - depend_vxcore(%d)\n", __LINE__);
        // A referenced card may be asleep, so it is woken before the close. Neither result is
        // checked; vx_open_block decides whether the open succeeds.
        wake(d);
        vx_close_block(d);
        r = vx_open_block(d);
    } else if (st->fd >= 0) {
        // The device is still open with no references, so its status block is reused and only the
        // card's presence is tested.
        if (cardglue_MediaCheck(d) == 0) r = FSYS_ERR_READ;
    } else {
        r = vx_open_block(d);
    }
    if (r != 0) return r;
    bool direct = g_fsys.direct_flag != 0;
    d->h_close = close_vx;
    d->h_fill = format_vx;
    // The rearming hooks are for a mount with direct transfer only. Other opens get the plain
    // ones, whose transfers do not touch the timer.
    if (direct && d->cur_op == FSYS_C_MOUNT) {
        d->h_read = read_vx_rearm;
        d->h_write = write_vx_rearm;
    } else {
        d->h_read = read_vx;
        d->h_write = write_vx;
    }
    (void)mount_value;
    if (unreferenced && direct) fsysDep_TimerStart(&st->timer, kSleepTicks, sleep_timer, d);
    // Counted only on success; a failed open returns earlier and must not be matched by a close.
    ++st->refcount;
    return 0;
}

int32_t fsysDep_GetFormatTimeVX(const FsysDepDevice* row, uint32_t out[3]) {
    int fd = row->state->fd;
    // A descriptor that is already open is borrowed and left open; one opened here is closed again
    // before the result is looked at.
    bool own = fd < 0;
    if (own) fd = posix::open(row->name, O_RDONLY);
    if (fd < 0) return FSYS_ERR_DEVICE;
    uint8_t info[kVxInfoSize];
    int32_t r = read_info(nullptr, fd, info);
    if (own) posix::close(fd);
    if (r != 0) return r;
    uint16_t type = type_of(ByteOrder_ReadLE32(info + 4));
    return cardglue_FormatTime(ByteOrder_ReadLE32(info + 8), rate_class(type, info[70]), 0x100, "[depend_vxcore]", out);
}

int32_t fsysDep_RemainSetVX(const FsysDepDevice*, const uint8_t* record) {
    if (s_remain_set) {
        std::printf("fsys warning - Invalid call : remainSet\n");
        return FSYS_ERR_ACCESS_MODE;
    }
    // A null record is refused before the latch is set, so a later call with a valid record still
    // succeeds.
    if (record == nullptr) return FSYS_ERR_PARAM;
    // The two values follow a two-byte prefix, at offsets 2 and 6, so they are read bytewise in
    // little-endian order and the record needs no alignment.
    s_remain[0] = ByteOrder_ReadLE32(record + 2);
    s_remain[1] = ByteOrder_ReadLE32(record + 6);
    s_remain_set = true;
    return 0;
}
