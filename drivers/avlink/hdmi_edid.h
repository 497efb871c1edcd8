// The sink's E-EDID as avlink_drv reads it: blocks of 128 bytes gathered 16 bytes at a time
// from the transmitter's DDC buffer, parsed into one information record, and the 48-byte
// monitor status that /dev/hdmi hands to user space.
#pragma once

#include <cstddef>

#include "platform/klib/kernel.h"

// Format bits of the 60 Hz and 50 Hz masks and the order of the 3D masks.
#define HDMI_FMT_480I 0  // 720(1440)x480i / 576i
#define HDMI_FMT_480P 1  // 720x480p / 576p
#define HDMI_FMT_1080I 2
#define HDMI_FMT_720P 3
#define HDMI_FMT_1080P 4
#define HDMI_FORMATS 5

#define HDMI_EDID_BLOCK 128
#define HDMI_EDID_CODES 16

// 3D-structure mask bits: 0..6 the 3D_Structure values 0..6, 8 side-by-side (half).
#define HDMI_3D_MASK_BITS 0x017F

struct hdmi_edid_code {
    u16 structures;  // 3D structure mask
    u8 detail;       // 3D_Detail of side-by-side (half)
    u8 code;         // video identification code
};

struct hdmi_core_edid_info {
    u8 raw[2 * HDMI_EDID_BLOCK];  // two halves; the half selector names the current one
    u32 fill;                     // bytes of the current block received
    u32 next_block;
    u32 half;
    u32 extensions;
    u32 second_map;
    u32 vendor_seen;
    u32 formats60;
    u32 formats50;
    u16 mask3d60[HDMI_FORMATS];
    u16 mask3d50[HDMI_FORMATS];
    u8 xvycc601;
    u8 xvycc709;
    u8 sycc601;
    u8 adobe_ycc601;
    u8 adobe_rgb;
    u8 ycbcr;
    u8 hdmi;
    u8 dvi;
    u8 maker;
    u8 present3d;
    u8 ac3;
    u8 code_count;
    struct hdmi_edid_code codes[HDMI_EDID_CODES];
    u16 physical_address;
    u8 ycbcr422;
    u8 ycbcr444;
    u32 content_types;
};

// The record /dev/hdmi's monitor-status ioctl copies out.
struct hdmi_monitor_status {
    u32 formats60;
    u32 formats50;
    u8 dvi;
    u8 xvycc601;
    u8 xvycc709;
    u8 sycc601;
    u8 adobe_ycc601;
    u8 adobe_rgb;
    u8 maker;
    u8 present3d;
    u8 ac3;
    u8 colour_space;  // 1 YCbCr, 2 RGB
    u8 sink_kind;     // 1 HDMI, 2 DVI
    u8 pad0;
    u16 physical_address;  // A.B.C.D as one number; 0xFFFF none
    u16 pad1;
    u32 content_types;
    u16 mask3d60[HDMI_FORMATS];
    u16 mask3d50[HDMI_FORMATS];
};
static_assert(sizeof(struct hdmi_monitor_status) == 48, "monitor status layout");
static_assert(offsetof(struct hdmi_monitor_status, dvi) == 8, "monitor status layout");
static_assert(offsetof(struct hdmi_monitor_status, colour_space) == 17, "monitor status layout");
static_assert(offsetof(struct hdmi_monitor_status, physical_address) == 20, "monitor status layout");
static_assert(offsetof(struct hdmi_monitor_status, content_types) == 24, "monitor status layout");
static_assert(offsetof(struct hdmi_monitor_status, mask3d60) == 28, "monitor status layout");
static_assert(offsetof(struct hdmi_monitor_status, mask3d50) == 38, "monitor status layout");

// The defaults of a sink whose EDID cannot be read: HDMI, YCbCr, no physical address.
void hdmi_core_edid_data_init(void);
// Appends received bytes to the current block: the fill while below 128, else 128.
u8 hdmi_core_copyFIFO(const u8* bytes, int length);
// Parses the complete block in the current half: 0 done, -EAGAIN read the block
// hdmi_core_edid_next_block() names next, -EINVAL checksum or header error, -1 a mapped
// block that is not a CEA extension.
int hdmi_core_edid_parser(void);
u32 hdmi_core_edid_next_block(void);
u32 hdmi_core_edid_fill(void);  // bytes of the current block received
u32 hdmi_core_edid_half(void);
int hdmi_core_edid_get_status(struct hdmi_monitor_status* record);
int hdmi_core_edid_get_data(struct hdmi_core_edid_info* buffer);

int hdmi_core_chkSUM(int half);
int hdmi_core_decEdid13(void);
int hdmi_core_decTE(void);
void hdmi_core_decDT(int offset, int in_extension);
