// The connectivity binary log on "/dev/blog_usb": the USB-side writer (USB connection
// control, print-connection control) and the PTP-side writer `pb_dbg` (the PTP responder,
// its support framework, the DPS client), which can also echo each record as text.
#pragma once

#include <cstdint>

// One writer's configuration, read once from the backup store by its first user.
struct UsbBlogConfig {
    uint32_t config;     // raw word; 0x53 when it cannot be read
    uint32_t moduleMask; // bit (module AND 31) lets a module's records through
    uint8_t enabled;
    uint8_t levelLimit;
    uint8_t recordSize;  // bytes written per record, at most 32
    uint8_t timestamp;
    uint8_t deviceOutput;
    uint8_t textEcho;
    uint8_t nesting;     // open users of the writer
};

constexpr uint32_t USB_BLOG_DEFAULT_CONFIG = 0x53;
constexpr uint32_t USB_BLOG_ITEM_CONFIG = 0x1020E00;
constexpr uint32_t USB_BLOG_ITEM_MASK = 0x1021200;

// Record kinds of the USB side.
enum : uint8_t {
    USB_BLOG_API = 0,
    USB_BLOG_FAIL = 1,
    USB_BLOG_INFO = 2,
    USB_BLOG_LOOP = 3,
    USB_BLOG_PRINT = 4,
    USB_BLOG_DETAIL = 6,
    USB_BLOG_NOTICE = 8,
    USB_BLOG_UNHANDLED = 9,
    USB_BLOG_TASK_START = 11,
};

void usb_blog_init();
void usb_blog_term();
void usb_blog_put(uint8_t module, uint8_t level, uint8_t kind, uint16_t code, uint32_t value);

extern UsbBlogConfig pb_dbg;
void pb_dbg_init();
void pb_dbg_term();
void pb_dbg_put(uint8_t module, uint8_t level, uint8_t kind, uint16_t code, uint32_t value);

// Derives the byte fields from a configuration word (tests read the result).
UsbBlogConfig usb_blog_Derive(uint32_t config, uint32_t module_mask);
// The record as the writer lays it out: `recordSize` bytes into `out` (32 at most).
uint32_t usb_blog_Build(const UsbBlogConfig& config, uint8_t module, uint8_t kind, uint16_t code, uint32_t value,
                        uint8_t* out);
// Forgets both writers' configurations and closes the device (a fresh machine in tests).
void usb_blog_Reset();
