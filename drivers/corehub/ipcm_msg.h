// Inter-processor messages as both processors see them: the connect record of /dev/ipcm,
// its ioctl numbers, the 32-byte payload block in shared memory and the shared areas.
// Included by the driver, the camera application and the simulated companion processor.
#pragma once

#include <cstddef>
#include <cstdint>

// Endpoints are the mailbox channel numbers: endpoint n is channel bit 1 << n.
#define IPCM_EP_AP 0         // this (application) processor
#define IPCM_EP_COMPANION 1  // the companion AV processor
#define IPCM_EP_MAX 3

#define IPCM_DATA_MAX 20  // bytes of data in one message

// Connect record, the send address and the receive match.
struct ipcm_addr {
    uint32_t local;  // sender of a send, receiver of a match
    uint32_t peer;   // receiver of a send, sender of a match
    uint32_t id;     // message id
};
static_assert(sizeof(struct ipcm_addr) == 12, "connect record");

// /dev/ipcm requests.
#define IPCMIOC_CONNECT 0x400C4901u    // write: struct ipcm_addr
#define IPCMIOC_QUEUED 0x80044902u     // read: uint32_t messages waiting
#define IPCMIOC_FLUSH_ALL 0x00004903u  // no argument

// Payload block in shared, uncached memory (little-endian).
struct ipcm_payload {
    uint32_t reserved0;  // zero when built here; the free-block link while in the pool
    uint16_t priority;   // the sender's queue priority
    uint8_t reserved6;
    uint8_t length;      // data bytes, 0..IPCM_DATA_MAX
    uint32_t id;
    uint8_t data[IPCM_DATA_MAX];
};
static_assert(sizeof(struct ipcm_payload) == 32, "payload block");
static_assert(offsetof(struct ipcm_payload, priority) == 4, "payload layout");
static_assert(offsetof(struct ipcm_payload, length) == 7, "payload layout");
static_assert(offsetof(struct ipcm_payload, id) == 8, "payload layout");
static_assert(offsetof(struct ipcm_payload, data) == 12, "payload layout");
#define IPCM_PAYLOAD_HEADER 12  // bytes before the data

// Shared memory: the companion processor's outgoing blocks, then this processor's pool.
#define IPCM_RX_WINDOW_PHYS 0xFFF00000u  // blocks the companion sends from, 8 KiB
#define IPCM_RX_WINDOW_SIZE 0x2000u
#define IPCM_POOL_PHYS 0xFFF02000u       // blocks this processor sends from, 8 KiB
#define IPCM_POOL_SIZE 0x2000u
#define IPCM_POOL_BLOCKS 256
