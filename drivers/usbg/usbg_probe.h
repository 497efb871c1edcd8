// What user space hands every USB function of the camera when it registers one: the probe
// information record and the register request.
#pragma once

#include "platform/klib/kernel.h"

// Probe information (user-space ABI; the two pointers are host-size here, the field order
// is kept). The register request of every function copies it in.
struct usbg_probe_info {
    u32 owner;            // second identifier of every notification of the function
    u8 words[32];         // for the gadget core and the function
    u16* ids;             // 16-bit entries (kernel copy once copied in)
    u8 id_count;
    u8 reserved[3];
    u32* notify;          // notification codes by number (kernel copy), or null
    u32 notify_length;    // bytes
};
#define USBG_IOCTL_REGISTER 0x4034E000u
