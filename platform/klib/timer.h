// Kernel timers, on the jiffies of the platform clock. Their functions run in soft-
// interrupt context on the interrupt thread.
#pragma once

#include "platform/klib/kernel.h"
#include "platform/klib/list.h"

struct timer_list {
    struct list_head entry;
    unsigned long expires;  // jiffies
    void (*function)(unsigned long);
    unsigned long data;
};

void init_timer(struct timer_list* timer);
static inline void setup_timer(struct timer_list* timer, void (*function)(unsigned long), unsigned long data) {
    init_timer(timer);
    timer->function = function;
    timer->data = data;
}
void add_timer(struct timer_list* timer);
int mod_timer(struct timer_list* timer, unsigned long expires);  // 1 when it was pending
int del_timer(struct timer_list* timer);                         // 1 when it was pending
int del_timer_sync(struct timer_list* timer);
int timer_pending(const struct timer_list* timer);

// The wall clock (the platform's settable time of day) and its calendar fields in UTC.
struct rtc_time {
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};
unsigned long get_seconds(void);  // seconds since 1970
void rtc_time_to_tm(unsigned long time, struct rtc_time* tm);
