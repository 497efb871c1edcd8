// The mass-storage trace: 32-byte binary records to "/dev/blog_usb"; the function prints
// nothing.
#include <sys/time.h>

#include "drivers/usbg/storage.h"
#include "platform/klib/spinlock.h"
#include "platform/posix/posix.h"

namespace {

constexpr u32 kTraceEnabled = 0x01;
constexpr u32 kTraceLogDevice = 0x40;
constexpr u32 kTraceTimeStamp = 0x200;

struct TraceState {
    u32 settings = STORAGE_TRACE_DEFAULT_SETTINGS;
    u32 mask = STORAGE_TRACE_DEFAULT_MASK;
    u8 users = 0;
    struct file* log = nullptr;
};
TraceState s_trace;

u32 trace_highest_level(u32 settings) { return (settings >> 1) & 3; }
u32 trace_size_class(u32 settings) {
    u32 size = settings & 0x38;
    return size > 32 ? 32 : size;
}

}  // namespace

void usbg_trace_set(u32 settings, u32 mask) {
    s_trace.settings = settings;
    s_trace.mask = mask;
}

void usbg_trace_init(u32 settings, u32 mask) {
    if (s_trace.users++ != 0) return;
    usbg_trace_set(settings, mask);
    if ((s_trace.settings & kTraceLogDevice) != 0 && s_trace.log == nullptr) {
        struct file* f = filp_open("/dev/blog_usb", O_WRONLY, 0);
        s_trace.log = IS_ERR(f) ? nullptr : f;
    }
}

void usbg_trace_destroy(void) {
    if (s_trace.users == 0) return;
    if (--s_trace.users == 0 && s_trace.log != nullptr) {
        (void)filp_close(s_trace.log, nullptr);
        s_trace.log = nullptr;
    }
}

void usbg_trace_out(u8 module, int level, u8 kind, u16 file, u32 line) {
    u32 settings = s_trace.settings;
    if ((settings & kTraceEnabled) == 0 || u32(level) > trace_highest_level(settings)) return;
    if ((s_trace.mask & (1u << (module % 32))) == 0 || (settings & kTraceLogDevice) == 0) return;
    struct file* log = s_trace.log;
    if (log == nullptr) return;
    u8 record[STORAGE_TRACE_RECORD] = {};
    unsigned at = 0;
    if ((settings & kTraceTimeStamp) != 0 && trace_size_class(settings) > 8) {
        timeval now{};
        (void)posix::gettimeofday(&now);
        u32 stamp = u32(now.tv_sec) * (1u << 20) + u32(now.tv_usec % (1 << 20));
        std::memcpy(record, &stamp, 4);
        at = 4;
    }
    record[at] = module;
    record[at + 1] = kind;
    std::memcpy(record + at + 2, &file, 2);
    std::memcpy(record + at + 4, &line, 4);
    mm_segment_t old = get_fs();
    set_fs(KERNEL_DS);
    (void)log->f_op->write(log, reinterpret_cast<const char*>(record), sizeof record, &log->f_pos);
    set_fs(old);
}

void error_ep_request_put_message(int status) {
    switch (status) {
    case -ESHUTDOWN: STORAGE_FAIL(STF_MAINCNT); break;
    case -EINVAL: STORAGE_FAIL(STF_MAINCNT); break;
    case -EPROTO: STORAGE_FAIL(STF_MAINCNT); break;
    case -ECONNRESET: STORAGE_FAIL(STF_MAINCNT); break;
    case -EOVERFLOW: STORAGE_FAIL(STF_MAINCNT); break;
    case -ECOMM: STORAGE_FAIL(STF_MAINCNT); break;
    default: STORAGE_FAIL(STF_MAINCNT); break;
    }
}
