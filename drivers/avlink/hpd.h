// The hot-plug watch of avlink_drv: clients that poll the transmitter's hot-plug level and
// report it once it has settled, and /dev/hpd, one client per open file.
#pragma once

#include "platform/klib/kernel.h"

struct HpdClient;
// A report on the executor's thread: result 0 a new level; otherwise the program failed
// (level the current one).
typedef void (*hpd_core_callback)(void* user, int result, int level, unsigned long count);

struct HpdClient* hpd_core_open(hpd_core_callback callback, void* user);
int hpd_core_start(struct HpdClient* client, unsigned long cycle_ms, unsigned long count);
int hpd_core_stop(struct HpdClient* client);
void hpd_core_release(struct HpdClient* client);

int hpd_core_init_module(void);
void hpd_core_exit_module(void);
int hpd_dev_init(void);
void hpd_dev_exit(void);

// /dev/hpd's records and ioctls.
struct hpd_start_record {
    u32 cycle_ms;  // not 0
    u32 count;     // consecutive equal readings before a new level is reported
};
struct hpd_read_record {
    u32 level;    // 0 low, 1 high
    u32 reports;  // since the previous read
};
static_assert(sizeof(struct hpd_start_record) == 8, "start record layout");
static_assert(sizeof(struct hpd_read_record) == 8, "read record layout");
#define HPD_IOC_START 0xC0084801u
#define HPD_IOC_STOP 0xC0044802u
#define HPD_MINOR 29
