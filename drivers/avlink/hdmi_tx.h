// The register executor of avlink_drv: register jobs as arrays of cells, run one cell
// after the other on the work thread "hdmi_workqueue", with a shadow byte for every
// register the module touches.
#pragma once

#include "drivers/avlink/hdmi_host.h"
#include "platform/klib/list.h"
#include "platform/klib/timer.h"

// ---- register shadow ----------------------------------------------------------------------------

// The transmitter's I2C device pages (8-bit addresses): packet buffers, main registers, the
// CEC controller, deinterlacer control and the DDC buffer.
#define HDMI_PAGE_PACKET 0x70
#define HDMI_PAGE_MAIN 0x72
#define HDMI_PAGE_CEC 0x78
#define HDMI_PAGE_DEINT 0x7C
#define HDMI_PAGE_DDC 0x7E
#define HDMI_SHADOW_PAGES 5

// Shadow bytes by page and offset, at their power-on defaults after hdmi_tx_init_module.
extern u8 hdmi_ad_shadow[HDMI_SHADOW_PAGES][256];
u8* hdmi_tx_shadow_byte(u16 address);  // null for an address off the pages

// One field of one register: bits (mask) at shift of the byte at address.
struct hdmi_reg_desc {
    u16 address;
    u8 mask;
    u8 shift;
    u8* shadow;
};

#define HDMI_SHADOW_INDEX(address)                                                     \
    (((address) >> 8) == HDMI_PAGE_PACKET ? 0                                          \
     : ((address) >> 8) == HDMI_PAGE_MAIN ? 1                                          \
     : ((address) >> 8) == HDMI_PAGE_CEC  ? 2                                          \
     : ((address) >> 8) == HDMI_PAGE_DEINT ? 3                                         \
                                           : 4)
// Descriptors: addr_<register>_<high bit>_<low bit>, addr_<register>_<bit>, addr_<register>.
#define HDMI_REG_BITS(address, high, low)                                                          \
    {(address), (u8)(((0xFFu << (low)) & (0xFFu >> (7 - (high)))) & 0xFF), (low),                  \
     &hdmi_ad_shadow[HDMI_SHADOW_INDEX(address)][(address) & 0xFF]}
#define HDMI_REG_BIT(address, bit) HDMI_REG_BITS(address, bit, bit)
#define HDMI_REG_BYTE(address) HDMI_REG_BITS(address, 7, 0)

void hdmi_tx_set_shadow_value(const struct hdmi_reg_desc* desc, int value);
u8 hdmi_tx_get_shadow_value(const struct hdmi_reg_desc* desc);
u16 hdmi_tx_get_shadow_addr(const struct hdmi_reg_desc* desc);
void hdmi_tx_init_shadow_access(void);

// ---- cells ------------------------------------------------------------------------------------------

enum hdmi_tx_cell_kind {
    HDMI_TX_WRITE_ASYNC = 0,
    HDMI_TX_WRITE_ASYNC_BURST = 1,
    HDMI_TX_WRITE_SYNC = 2,
    HDMI_TX_WRITE_SYNC_BURST = 3,
    HDMI_TX_READ_ASYNC = 4,
    HDMI_TX_READ_ASYNC_BURST = 5,
    HDMI_TX_READ_SYNC = 6,
    HDMI_TX_READ_SYNC_BURST = 7,
    HDMI_TX_TIMER = 8,
    HDMI_TX_SLEEP = 9,
    HDMI_TX_FUNCTION = 10,
    HDMI_TX_REPLACE = 11,
    HDMI_TX_SET_SHADOW = 12,
};

#define HDMI_TX_SHADOW_AS_IS (-1)             // a write cell's value: the shadow byte unchanged
#define HDMI_TX_NO_VALUE ((s32)0xEEEEEEEE)    // cells that take no value

// Step codes of cells and callbacks; a negative errno fails the job, any other positive
// value ends it without error.
#define HDMI_TX_NEXT 0
#define HDMI_TX_WAIT 1
#define HDMI_TX_DONE 2
#define HDMI_TX_RETRY 3
#define HDMI_TX_RETRY_LIMIT 20
#define HDMI_TX_RETRY_TICKS 2

struct hdmi_tx_connection;
typedef int (*hdmi_tx_callback)(struct hdmi_tx_connection* conn);

struct hdmi_tx_cell {
    u32 kind;
    const struct hdmi_reg_desc* desc;
    s32 value;
    hdmi_tx_callback callback;
};

struct hdmi_tx_work {
    struct list_head link;  // on the thread's pending list, or empty
    void (*function)(void*);
    void* argument;
};

struct hdmi_tx_connection {
    u8 running;
    u8 closed;  // released: no run opens a host connection for it any more
    int index;
    int result;
    int retries;
    const struct hdmi_tx_cell* cell;
    struct list_head arrays;
    struct hdmi_tx_cell replace;
    struct timer_list timer;
    struct hdmi_host_connection* host;
    int length;  // of the transfer buffer, 1..16
    int slot;
    u8 buffer[HDMI_HOST_WRITE_MAX];
    void (*completion)(struct hdmi_tx_connection* conn, int result);
    void* owner;
    struct hdmi_tx_work work;
};

int hdmi_tx_init_module(void);
void hdmi_tx_exit_module(void);

int hdmi_tx_init_connection(struct hdmi_tx_connection* conn);
void hdmi_tx_release_connection(struct hdmi_tx_connection* conn);
int hdmi_tx_add_exec_cell_ptr(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cells, int count);
// 0, -EBUSY (running), -EINVAL (no completion), -ENODEV (released) or -ENOMEM (no host
// connection could be opened; the queued cells are dropped then, as for a failed queueing).
int hdmi_tx_run_executor(struct hdmi_tx_connection* conn, void (*completion)(struct hdmi_tx_connection*, int));
void hdmi_tx_stop_executor(struct hdmi_tx_connection* conn);

int hdmi_tx_get_read_buffer(struct hdmi_tx_connection* conn, u8* destination, int size);
int hdmi_tx_set_write_buffer(struct hdmi_tx_connection* conn, const u8* source, int length);
int hdmi_tx_set_read_size(struct hdmi_tx_connection* conn, int size);
void hdmi_tx_set_replace_cell(struct hdmi_tx_connection* conn, const struct hdmi_tx_cell* cell);
void hdmi_tx_set_replace_data(struct hdmi_tx_cell* cell, u32 kind, const struct hdmi_reg_desc* desc, s32 value,
                              hdmi_tx_callback callback);

int hdmi_tx_trans_register_write(int slot, u32 address, const u8* data, int count);
int hdmi_tx_trans_register_read(int slot, u32 address, u8* data, int count);
int hdmi_tx_set_transfer_mode(struct hdmi_tx_connection* conn, int slot);

// The work thread's queue: function(argument) runs on the thread. remove_work waits while
// the thread runs the item, then unlinks it if pending and calls function(argument), both
// under the interrupt lock: the thread cannot have taken the item up again in between.
void hdmi_tx_schedule_work(struct hdmi_tx_work* item, void (*function)(void*), void* argument);
void hdmi_tx_remove_work(struct hdmi_tx_work* item, void (*function)(void*), void* argument);

// The hardware power pin's reference mask and the module's status word.
int hdmi_tx_set_hw_power(u32 bits, int on);
int hdmi_tx_get_hw_power(u32 bits, int* out);
struct hdmi_tx_status_field {
    u16 mask;
    u8 shift;
};
int hdmi_tx_set_status_flags(struct hdmi_tx_status_field field, u16 value);
int hdmi_tx_get_status_flags(struct hdmi_tx_status_field field);
void hdmi_tx_executor_lock(void);
void hdmi_tx_executor_unlock(void);
