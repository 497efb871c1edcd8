// OS abstraction layer: message queues and counting semaphores addressed by number.
//
// The objects exist before the program's tasks run (created from the mailbox numbering at
// start); the product only uses them. Time-outs are in milliseconds: 0 polls, -1 waits
// without end. All blocking runs on the platform's wait queues, so virtual time holds. A
// poll that finds nothing first lets the ready tasks above the caller run, as the target's
// scheduler would have (sys::yield_to_higher).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t OSAL_E_OK = 0;
constexpr int32_t OSAL_E_PAR = -17;     // bad argument (null pointer, bad size)
constexpr int32_t OSAL_E_ID = -18;      // no object with that number
constexpr int32_t OSAL_E_OBJ = -41;     // object state (a message freed twice, a count overflow)
constexpr int32_t OSAL_E_NOMEM = -33;   // no message memory
constexpr int32_t OSAL_E_TMOUT = -1022; // the wait timed out (or a poll found nothing)

struct OSAL_T_RMSGQ {
    uint32_t msg_count;    // messages queued
    uint32_t wait_count;   // receivers waiting
    uint32_t msg_size;     // size of the queue's messages in bytes
};

struct OSAL_T_RSEM {
    int32_t count;         // current count
    int32_t max_count;
    uint32_t holder;       // thread that took it last (a small id; 0 none)
    uint32_t waiter;       // first waiting thread (0 none)
};

// Creation, used by the start-up configuration only. Creating an existing number again
// gives OSAL_E_OBJ.
int32_t osal_cre_msgq(uint32_t queue_no, uint32_t msg_size);
int32_t osal_cre_sem(uint32_t sem_no, int32_t initial, int32_t max_count);
// Removes every object (tests). A task waiting on one ends its wait with OSAL_E_ID.
void osal_reset();

// Allocates a message of `size` bytes (at most the queue's message size) for the queue.
int32_t osal_valloc_msg_wait(uint32_t queue_no, uint32_t size, void** msg);
int32_t osal_snd_msg(uint32_t queue_no, void* msg);
int32_t osal_rcv_msg_tmo(uint32_t queue_no, void** msg, int32_t timeout_ms);
int32_t osal_free_msg(uint32_t queue_no, void* msg);
int32_t osal_stat_msgq(uint32_t queue_no, OSAL_T_RMSGQ* status);

int32_t osal_wai_sem_tmo(uint32_t sem_no, int32_t timeout_ms);
int32_t osal_sig_sem(uint32_t sem_no);
int32_t osal_stat_sem(uint32_t sem_no, OSAL_T_RSEM* status);
