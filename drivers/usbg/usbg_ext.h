// Shared between the two sources of the extension-command device; not an interface.
#pragma once

#include "drivers/usbg/usb_extcmd.h"
#include "platform/klib/list.h"
#include "platform/klib/wait.h"

// Event bits of a node.
#define EXT_EV_HOST_READ_POSTED 0x01u
#define EXT_EV_HOST_WRITE_POSTED 0x02u
#define EXT_EV_READ_DONE 0x04u
#define EXT_EV_WRITE_DONE 0x08u
#define EXT_EV_DISCONNECT 0x10u
#define EXT_EV_CANCEL_SERVER 0x20u
#define EXT_EV_CANCEL_KERNEL 0x40u
// Request bits.
#define EXT_REQ_HOST_READ 0x01u
#define EXT_REQ_HOST_WRITE 0x02u
#define EXT_REQ_SERVER_TAKE 0x04u
#define EXT_REQ_SERVER_SUPPLY 0x08u

#define EXT_SIDE_KERNEL 0
#define EXT_SIDE_SERVER 1

struct extcmd_node {
    struct list_head link;
    u8 opcode;
    u16 subcode;
    u32 waiting;  // EXTCMD_WAIT_*
    u32 events;   // under the interrupt lock
    struct mutex lock;  // the descriptors and totals
    wait_queue_head_t* wq;
    struct extcmd_xfer* write_desc;
    struct extcmd_xfer* read_desc;
    u32 read_total;
    u32 write_total;
    u32 req;      // under the interrupt lock
    // Lifetime: callers that looked the node up hold it; a removed node goes with its
    // last holder. `sleepers` counts the waits on its queue.
    int holders;
    int sleepers;
    int removed;
};

struct extcmd_file {
    u32 bound;
    u8 opcode;
    u16 subcode;
    u32 read_offset;
    u32 write_offset;
};

struct extcmd_state {
    struct list_head* nodes;
    struct mutex kernel_lock;  // kernel transfers, node removal
    struct mutex list_lock;
};

extern struct extcmd_state* extcmd_dev;

void* extcmd_mem_alloc(size_t bytes);
void extcmd_mem_free(void* p);
long extcmd_mem_current(void);
void extcmd_error_line(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
#define EXTCMD_ERR(...) extcmd_error_line(__FILE__, __LINE__, __VA_ARGS__)

int list_init(void);
void list_finalize(void);
int list_append_node(struct extcmd_node* node);  // -EALREADY for a key present
// Unlinks the node and drops the list's hold.
void list_delete_node(struct extcmd_node* node);
// The node of a key, held by the caller (node_put), or null.
struct extcmd_node* list_get_node(u8 opcode, u16 subcode);
void node_put(struct extcmd_node* node);
struct extcmd_node* node_create(u8 opcode, u16 subcode);
int get_inquiry_state(u8 opcode, u16 subcode, u32 mask);  // 0 no node, 1 not waiting so, 2 waiting so
void cancel_disable(struct extcmd_node* node);
// 1 when `test` was set, 2 when it was clear (then `set` is set).
int test_and_set_bit_req_flag_user(struct extcmd_node* node, u32 test, u32 set);
// `set` is set in any case.
int test_and_set_bit_req_flag_kernel(struct extcmd_node* node, u32 test, u32 set);
void clear_bit_req_flag(struct extcmd_node* node, u32 bits);
void set_waiting_state(struct extcmd_node* node, u32 value);
// 0, -EPIPE, -ECANCELED, -ETIME or -EPERM.
int synchronize_wait_event(int side, struct extcmd_node* node, u32 event, u32 timeout_ms);
void synchronize_wake_up_event(struct extcmd_node* node, u32 event);
void synchronize_wake_up_cancel_event(struct extcmd_node* node, int server_too);
void synchronize_wake_up_event_all_node(void);
