// The USB extension-command device "/dev/usb/usb_extcmd" (misc "usb_extcmd", minor 161):
// the rendezvous between the mass-storage function, which hands vendor commands over, and
// a user-space server bound to one command (operation code and 16-bit sub-code).
//
// Records keep their field order; pointers are host-size. Server calls come from user
// space; kernel calls pass kernel pointers and report their outcome in the sense result.
#pragma once

#include "platform/klib/kernel.h"

#define EXTCMD_MINOR 161

#define EXTCMD_IOC_REGISTER 0xC004EB00u
#define EXTCMD_IOC_REMOVE 0xC002EB01u
#define EXTCMD_IOC_TAKE 0xC014EB02u    // host-write data to the server
#define EXTCMD_IOC_SUPPLY 0xC014EB03u  // host-read data from the server
#define EXTCMD_IOC_CANCEL 0xC004EB04u
#define EXTCMD_IOC_CHECK 0xC010EB05u
#define EXTCMD_IOC_HOST_READ 0xC024EB06u
#define EXTCMD_IOC_HOST_WRITE 0xC024EB07u
#define EXTCMD_IOC_DISCONNECT 0xC002EB08u

// Direction mask of a check: what the server must be waiting for.
#define EXTCMD_WAIT_SUPPLY 1u  // to supply host-read data
#define EXTCMD_WAIT_TAKE 2u    // to take host-write data

struct extcmd_bind {
    u8 opcode;
    u8 reserved;
    u16 subcode;  // CDB byte 1 + 256 × byte 2
};

struct extcmd_server_xfer {
    u8* buffer;
    u32 size;       // in: buffer size (not 0); out: bytes moved by this call
    u32 remaining;  // out: bytes of the whole transfer still to come
    u32 timeout_ms; // 0: no limit
    u32 reserved;
};

// Sense result: key, reserved, then additional sense code (high byte) and qualifier.
struct extcmd_sense {
    u8 key;
    u8 reserved;
    u16 code;
};

struct extcmd_check {
    u32 cdb_length;
    const u8* cdb;
    u16 mask;
    u16 reserved;
    struct extcmd_sense* sense;
};

struct extcmd_xfer {
    u32 cdb_length;
    const u8* cdb;
    u32 total;    // whole transfer
    u32 chunk;    // bytes in the buffer
    u8* buffer;
    u32 moved;    // out
    u32 timeout_ms;
    u16 reserved;
    struct extcmd_sense* sense;
};

// Module rows (corehub_drv row 9).
int init_usb_extcmd(void);
void exit_usb_extcmd(void);
