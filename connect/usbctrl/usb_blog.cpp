/*
 * Writes fixed-size binary records to the connectivity log for two writers, each with its own
 * configuration and descriptor on the same device. A writer's first use reads two words from the
 * backup store, derives the switches from them and opens the device; a nesting count keeps it open
 * until the last user ends. Each put opens its writer if needed, filters by module and level, then
 * builds the record and writes it in one call. The second writer can also echo to stderr.
 */
#include "connect/usbctrl/usb_blog.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

UsbBlogConfig pb_dbg;

namespace {

constexpr uint8_t kMaxRecord = 32;
constexpr uint8_t kFieldBytes = 8;

struct Writer {
    UsbBlogConfig* config;
    int fd;
};

UsbBlogConfig s_usb_config;
Writer s_usb{&s_usb_config, -1};
Writer s_ptp{&pb_dbg, -1};
// Guards the first reading of a configuration and the descriptor's opening and closing;
// records themselves are single writes and take no lock.
sys::Mutex s_open_mutex;

void writer_init(Writer& w) {
    s_open_mutex.lock();
    if (w.config->nesting != 0) {
        ++w.config->nesting;
        s_open_mutex.unlock();
        return;
    }
    // These defaults stand for each word the store cannot deliver in full; the mask then lets all
    // modules through.
    uint32_t config = USB_BLOG_DEFAULT_CONFIG;
    uint32_t mask = 0xFFFFFFFF;
    if (Bkup_init() == 0) {
        uint32_t word = 0;
        if (Bkup_mread(USB_BLOG_ITEM_CONFIG, &word, 4) == 4) config = word;
        if (Bkup_mread(USB_BLOG_ITEM_MASK, &word, 4) == 4) mask = word;
        // The store is the whole machine's: it stays open for its other users.
    }
    *w.config = usb_blog_Derive(config, mask);
    // Set after the assignment above, which replaces the whole structure, the count included.
    w.config->nesting = 1;
    if (w.config->deviceOutput != 0 && w.fd < 0) w.fd = posix::open("/dev/blog_usb", O_WRONLY);
    s_open_mutex.unlock();
}

void writer_term(Writer& w) {
    s_open_mutex.lock();
    // Closes at the last user only; a call with the count already at 0 changes nothing.
    if (w.config->nesting == 1 && w.config->deviceOutput != 0 && w.fd >= 0) {
        posix::close(w.fd);
        w.fd = -1;
    }
    if (w.config->nesting > 0) --w.config->nesting;
    s_open_mutex.unlock();
}

bool allowed(const UsbBlogConfig& c, uint8_t module, uint8_t level) {
    // The mask has 32 bits, so the module number wraps: module 61 is ruled by bit 29.
    return c.enabled == 1 && level <= c.levelLimit && (c.moduleMask >> (module & 31) & 1) != 0;
}

void write_record(const Writer& w, uint8_t module, uint8_t kind, uint16_t code, uint32_t value) {
    uint8_t rec[kMaxRecord];
    uint32_t n = usb_blog_Build(*w.config, module, kind, code, value, rec);
    posix::write(w.fd, rec, n);
}

}  // namespace

// Example: 0x53 gives enabled 1, level limit 1, 16-byte records, no time stamp, device output on
// and text echo off.
UsbBlogConfig usb_blog_Derive(uint32_t config, uint32_t module_mask) {
    UsbBlogConfig c{};
    c.config = config;
    c.moduleMask = module_mask;
    c.enabled = config & 1;
    c.levelLimit = (config >> 1) & 3;
    // These bits are the size itself, a multiple of 8 from 0 to 56; 40 and above are cut to 32.
    uint32_t size = config & 0x38;
    c.recordSize = uint8_t(size > kMaxRecord ? kMaxRecord : size);
    c.timestamp = (config >> 9) & 1;
    // Stamp and fields need 12 bytes, so a record of 8 or fewer goes without the stamp.
    if (c.recordSize <= kFieldBytes) c.timestamp = 0;
    c.deviceOutput = (config >> 6) & 1;
    c.textEcho = (config >> 7) & 1;
    return c;
}

uint32_t usb_blog_Build(const UsbBlogConfig& config, uint8_t module, uint8_t kind, uint16_t code, uint32_t value,
                        uint8_t* out) {
    uint8_t rec[kMaxRecord + 4] = {};
    uint32_t at = 0;
    if (config.timestamp != 0) {
        int64_t ns = sys::realtime_ns();
        // The low 12 bits of the seconds lie above 20 bits of microseconds, so the stamp wraps
        // every 4096 s. 5.25 s gives 0x53D090.
        auto stamp = uint32_t((uint64_t(ns / 1000000000) << 20) + (uint64_t(ns / 1000 % 1000000) & 0xFFFFF));
        std::memcpy(rec, &stamp, 4);
        at = 4;
    }
    rec[at] = module;
    rec[at + 1] = kind;
    std::memcpy(rec + at + 2, &code, 2);
    std::memcpy(rec + at + 4, &value, 4);
    // The buffer starts zeroed, so bytes past the fields go out as 0; `out` must hold recordSize
    // bytes, at most 32.
    std::memcpy(out, rec, config.recordSize);
    return config.recordSize;
}

void usb_blog_init() { writer_init(s_usb); }
void usb_blog_term() { writer_term(s_usb); }

void usb_blog_put(uint8_t module, uint8_t level, uint8_t kind, uint16_t code, uint32_t value) {
    // A writer nobody opened yet reads its configuration now, so that early records of the
    // classes are not lost.
    if (s_usb_config.nesting == 0) usb_blog_init();
    if (!allowed(s_usb_config, module, level) || s_usb.fd < 0) return;
    write_record(s_usb, module, kind, code, value);
}

void pb_dbg_init() { writer_init(s_ptp); }
void pb_dbg_term() { writer_term(s_ptp); }

void pb_dbg_put(uint8_t module, uint8_t level, uint8_t kind, uint16_t code, uint32_t value) {
    if (pb_dbg.nesting == 0) pb_dbg_init();
    // This writer records the module's low five bits, whereas usb_blog_put keeps the full number.
    const uint8_t m = module & 0x1F;
    if (!allowed(pb_dbg, module, level)) return;
    if (pb_dbg.deviceOutput != 0 && s_ptp.fd >= 0) write_record(s_ptp, m, kind, code, value);
    if (pb_dbg.textEcho != 0) std::fprintf(stderr, "%02x%02x%04x%08x\n", m, kind, code, value);
}

// Drops both writers whatever their nesting count, so the next put or init reads the store again.
void usb_blog_Reset() {
    for (Writer* w : {&s_usb, &s_ptp}) {
        if (w->fd >= 0) posix::close(w->fd);
        w->fd = -1;
        *w->config = UsbBlogConfig{};
    }
}
