// What both card halves share: the medium check over the status words, the format
// percentage and the format-time estimates, and the table of the two device classes.
#include "fs/fsys/cardglue_common.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#include "fs/mediamount/mediamount.h"
#include "platform/posix/posix.h"

// The null entry marks the end of the table, so a further class goes before it.
const FsysTypeHandler* const g_fsysTypeHandlers[] = {&g_fsysDepVxHandler, &g_fsysDepMmcpHandler, nullptr};

int32_t cardglue_MediaCheck(FsysDrive* drive) {
    std::atomic<uint16_t>* words = drive->state ? drive->state->card_record : nullptr;
    // A drive without a card record counts as having its medium.
    if (words == nullptr) return 1;
    uint16_t snapshot = words[1].load();
    if (snapshot == 0 && drive->status) drive->status->flags |= FSYS_STAT_NOM;
    return snapshot;
}

// Word 0 is the live status and word 1 the snapshot. cardglue_MediaCheck() reads word 1, so a
// change in word 0 goes unnoticed there until the next snapshot.
void cardglue_TakeSnapshot(FsysDepDeviceState* state) {
    if (state->card_record) state->card_record[1].store(state->card_record[0].load());
}

void cardglue_ClearSnapshot(FsysDepDeviceState* state) {
    if (state->card_record) state->card_record[1].store(0);
}

int32_t cardglue_FormatPercent(uint32_t total, uint32_t done) {
    if (total == 0) return 0;
    // Small totals multiply first, in 64 bits, to keep precision: 50 of 200 is 5000 / 200 = 25.
    // From 10000 up, total / 100 is at least 100, so it cannot be a zero divisor. The cap at 99
    // means that 100 is never reported.
    uint32_t percent = total < 10000 ? uint32_t(uint64_t(done) * 100 / total) : done / (total / 100);
    return int32_t(percent > 99 ? 99 : percent);
}

int32_t cardglue_FormatTime(uint32_t total, uint32_t rate, uint32_t trace_bit, const char* tag, uint32_t out[3]) {
    FsysPartition p{};
    fsys_FatGeometry(0, total, &p);
    uint32_t fat = 2 * p.fat_size + (p.fat_type == 32 ? p.spc : 32);
    // Rate 10 gives 10000000 / 4096 = 2441 sectors per unit of time. The product needs 64 bits, as
    // it passes 32 from rate 4295 on; a zero result is raised to 1 because it divides below.
    uint32_t g = uint32_t(uint64_t(rate) * 1000000u / 4096u);
    if (g == 0) g = 1;
    // Both divisions round up: 1000000 sectors at 2441 give 410, not 409.
    uint32_t quick = (fat + g - 1) / g, full = uint32_t((uint64_t(total) + g - 1) / g);
    if (quick < 1) quick = 1;
    if (full < 1) full = 1;
    out[0] = quick;
    out[1] = full;
    // The mount estimate is half the quick format's, rounded up: 5 gives 3 and 1 stays 1.
    out[2] = (quick + 1) / 2;
    if (g_fsys.dep_switch & trace_bit) {
        fsys_TraceTag(tag, "TotalSector %d, FatSector %d, TransRate %d\n", int(total), int(fat), int(rate));
        fsys_TraceTag(tag, "QFormat %d, FFormat %d, Mount %d\n", int(out[0]), int(out[1]), int(out[2]));
    }
    return 0;
}

int32_t cardglue_PowerCycle(FsysDrive* d, uint32_t lead_ms, const char* failure) {
    int fd = posix::open("/dev/gpio", O_RDWR);
    if (fd < 0) {
        std::printf(failure, __LINE__);
        return FSYS_ERR_DEVICE;
    }
    int32_t port = d->state->power_port;
    uint8_t pin = uint8_t(d->state->power_pin);
    // From here each step runs just while r is 0, so the first failure skips the rest but still
    // reaches the close. A lead of 0 skips this wait.
    int32_t r = lead_ms && fsysDep_DeviceWait(d, lead_ms) != 0 ? FSYS_ERR_READ : 0;
    if (r == 0 && MediaGpio_SetPinMode(fd, port, pin, MEDIA_GPIO_MODE_LOW) != 0) {
        std::printf(failure, __LINE__);
        r = FSYS_ERR_DEVICE;
    }
    if (r == 0 && fsysDep_DeviceWait(d, 1000) != 0) r = FSYS_ERR_READ;
    if (r == 0 && MediaGpio_SetPinMode(fd, port, pin, MEDIA_GPIO_MODE_HIGH) != 0) {
        std::printf(failure, __LINE__);
        r = FSYS_ERR_DEVICE;
    }
    if (r == 0 && fsysDep_DeviceWait(d, 500) != 0) r = FSYS_ERR_READ;
    posix::close(fd);
    return r;
}

int32_t cardglue_CloseBlock(FsysDrive* d, const char* failure, bool history) {
    FsysDepDeviceState* st = d->state;
    if (st->fd < 0) return 0;
    int fd = st->fd;
    // Cleared before the close, so that a second call returns 0 and never closes the same number
    // again, even if this close fails.
    st->fd = -1;
    st->cur_sector = -1;
    if (posix::close(fd) == 0) return 0;
    // Saved at once, since the recording and printing below may change errno.
    int err = errno;
    uint32_t v[1] = {uint32_t(err)};
    fsysDep_DeviceErrorRecord(d, 1, v, 1);
    if (history && d->row) fsysDep_DeviceErrorLog(d->row->name, 4, uint16_t(err), 0, 0);
    std::printf(failure, __LINE__);
    return FSYS_ERR_DEVICE;
}
