// The inter-processor messaging core (IPCM) of corehub_drv: dispatch queues, message
// objects with payload blocks from the shared pool, routing, and the send/receive API.
// Exported to other kernel modules.
#pragma once

#include "drivers/corehub/ipcm_msg.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/list.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"

#define IPCM_SENDQ_COUNT 32

// ---- dispatch queues ---------------------------------------------------------------------------

struct msgq_entry {
    struct list_head link;
    int priority;  // lower first
    void (*destructor)(struct msgq_entry*);
};

struct msgq_handler {
    struct list_head link;
    // 1: the handler keeps the entry and calls msgq_release later.
    int (*dispatch)(struct msgq_handler*, struct msgq_entry*);
};

struct msgq {
    struct list_head pending;   // ascending priority, arrival order within one
    struct list_head active;    // the entry being dispatched or in flight (0 or 1)
    struct list_head handlers;
    struct tasklet_struct tasklet;
    atomic_t count;             // references on the active entry
    wait_queue_head_t wq;       // woken when an entry finishes
    struct task_struct* dispatcher;  // process-context dispatch in progress (loops, no nesting)
    int redispatch;
};

void msgq_init(struct msgq* queue);
void msgq_add(struct msgq_entry* entry, struct msgq* queue);
void msgq_add_tail(struct msgq_entry* entry, struct msgq* queue);
void msgq_register_handler(struct msgq_handler* handler, struct msgq* queue);
void msgq_unregister_handler(struct msgq_handler* handler);
void msgq_release(struct msgq* queue);
int msgq_flush(struct msgq* queue);
void __msgq_next(unsigned long queue);

// ---- messages -----------------------------------------------------------------------------------

struct ipcm_msg {
    void __iomem* payload;  // block of the shared pool (struct ipcm_payload layout)
    u32 src;                // source channel mask
    u32 dst;                // destination channel mask
    struct msgq_entry entry;
};

struct ipcm_handler {
    int (*func)(struct ipcm_msg*, void*);
    void* arg;
    struct msgq_handler handler;
};

struct ipcm_request_rec;
// Called in soft-interrupt context; data is valid only during the call.
typedef void (*ipcm_callback_t)(struct ipcm_request_rec*, const void* data, u32 length, void* arg);

struct ipcm_request_rec {
    struct ipcm_addr match;
    ipcm_callback_t callback;
    void* arg;
    struct ipcm_handler handler;
};

extern struct msgq ipcm_sendq[IPCM_SENDQ_COUNT];
extern struct msgq ipcm_recvq;

void ipcm_payload_init_mempool(void);
u32 ipcm_payload_phys_addr(void __iomem* block);
void ipcm_payload_cache_flush(void __iomem* block);
struct ipcm_msg* ipcm_msg_construct(int priority);
void ipcm_msg_destruct(struct ipcm_msg* message);
void ipcm_msgq_add(struct ipcm_msg* message, struct msgq* queue);
void ipcm_msgq_add_tail(struct ipcm_msg* message, struct msgq* queue);
void ipcm_msgq_register_handler(struct ipcm_handler* handler, struct msgq* queue);
void ipcm_msgq_unregister_handler(struct ipcm_handler* handler, struct msgq* queue);
int ipcm_routing_lookup(unsigned int source, unsigned int destination);

// Copies of a block's fields (the pool is device memory).
void ipcm_payload_read(void __iomem* block, struct ipcm_payload* out);

int ipcm_send(const struct ipcm_addr* address, const void* data, size_t length, int priority);
int ipcm_send_from_user(const struct ipcm_addr* address, const void __user* data, size_t length, int priority);
struct ipcm_request_rec* ipcm_request(const struct ipcm_addr* match, ipcm_callback_t callback, void* arg);
void ipcm_free(struct ipcm_request_rec* request);
int ipcm_flush_all(void);

// ---- module parts -------------------------------------------------------------------------------

int ipcm_init(void);
void ipcm_exit(void);
int pl320_init(void);
void pl320_exit(void);
int ipcmdev_init(void);
void ipcmdev_exit(void);
