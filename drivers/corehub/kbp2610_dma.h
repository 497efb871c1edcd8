// The eight-channel system DMA controller: channels handed out to kernel code, loaded
// with a transfer (or the first item of a linked list) and started, completion reported
// through a per-channel callback from a tasklet; user space reaches the same operations
// through /dev/dma.
#pragma once

#include "platform/klib/kernel.h"

#define KBP2610_DMA_CHANNELS 8

// Handed to the callback: what the interrupt found.
struct kbp2610_dma_status {
    int tc;     // terminal count reached
    int error;  // the channel stopped on an error
    u32 src;    // the channel's source and destination registers at the interrupt
    u32 dst;
};

typedef void (*kbp2610_dma_callback)(int channel, struct kbp2610_dma_status* status, unsigned long data);

// The controller's linked-list item, also the first four words of the /dev/dma record.
struct kbp2610_dma_item {
    u32 src;
    u32 dst;
    u32 next;  // physical address of the next item, 0 on the last
    u32 control;
};

// The 24-byte record of /dev/dma.
struct kbp2610_dma_record {
    struct kbp2610_dma_item item;
    u32 config;  // ORed with 0xC001 into the channel's configuration word
    u32 channel;
};

#define KBP2610_DMA_IOC_REQUEST 0x40046720
#define KBP2610_DMA_IOC_ENABLE 0x40046721
#define KBP2610_DMA_IOC_FREE 0x40046722
#define KBP2610_DMA_IOC_DISABLE 0x40046723
#define KBP2610_DMA_IOC_ACTIVE 0x40046724
#define KBP2610_DMA_IOC_ENABLE_SYNC 0x40046725
#define KBP2610_DMA_IOC_WAIT4REQUEST 0x40046726
#define KBP2610_DMA_IOC_SET_SG 0x40046727

int kbp2610_request_dma(unsigned int channel, kbp2610_dma_callback callback, unsigned long data);
int kbp2610_wait4request_dma(unsigned int channel, kbp2610_dma_callback callback, unsigned long data);
int kbp2610_free_dma(unsigned int channel);
void kbp2610_set_dma_sg(unsigned int channel, const struct kbp2610_dma_item* item);
void kbp2610_set_dma_mode(unsigned int channel, u32 mode);
int kbp2610_enable_dma(unsigned int channel);
void kbp2610_disable_dma(unsigned int channel);
int kbp2610_dma_channel_active(unsigned int channel);

// Module row.
int kbp2610_dmac_init(void);
void kbp2610_dmac_exit(void);
