// The LED core of corehub2_drv: LED descriptors driven by plug-ins, the thirteen LED
// operations behind pLedCore (shared with the card and SD/MMC drivers), the GPIO plug-in,
// this product's LED configuration with /proc/driver/led, and "/dev/led".
#pragma once

#include "platform/klib/amba.h"
#include "platform/klib/kernel.h"
#include "platform/klib/timer.h"

// Exported to the modules loaded after this one.
#define LED_EXPORTED extern "C" __attribute__((visibility("default")))

struct LedPluginOps {
    int (*Vopen)(int addr1, int addr2, int* state);
    int (*Vclose)(int addr1, int addr2);
    int (*Vset_property)(int addr1, int addr2, int value);
    int (*Vget_property)(int addr1, int addr2, int* value);
    int (*Vsuspend)(int index, int addr2, struct amba_device* dev, pm_message_t state);
    int (*Vresume)(int index, int addr2, struct amba_device* dev);
};

struct LedPlugin {
    const char* name;
    const char* version;
    const struct LedPluginOps* ops;
};

struct LedDesc {
    int type;  // 0 on/off, 1 hardware blink, 2 brightness levels
    int addr1;
    int addr2;
    int on_value;
    int off_value;
    int counted;
    struct LedPlugin* plugin;
};

struct LedState {
    int open_count;
    int handle;
    int blink_mode;  // 0 none, 1 software, 2/3 hardware pattern
    int lit;
    int blink_cycle;  // milliseconds per phase
    int on_count;
    int blink_count;
    int blink_rest;
    struct timer_list timer;
    struct LedDesc* desc;
};

struct LedCoreOps {
    int (*Vopen)(int index);
    int (*Vclose)(int handle);
    int (*Vled_on)(int handle);
    int (*Vled_off)(int handle);
    int (*Vset_brightness)(int handle, int level);
    int (*Vget_brightness)(int handle, int* level);
    int (*Vset_blink_cycle)(int handle, int ms);
    int (*Vget_blink_cycle)(int handle, int* ms);
    int (*Vset_blink_count)(int handle, int count);
    int (*Vget_blink_count)(int handle, int* count);
    int (*Vstart_blink)(int handle);
    int (*Vstop_blink)(int handle);
    int (*Vget_status)(int handle, int* status);
};

struct LedCore {
    const char* name;
    const char* version;
    const struct LedCoreOps* ops;
    u32 count;
    struct LedState* items;
    int (*Vattach_plugin)(int n, struct LedDesc* first);
    int (*Vdetach_plugin)(struct LedDesc* first);
    int (*Vget_hndl)(int index);
    int (*Vprobe)(struct amba_device* dev, struct amba_id* id);
    int (*Vsuspend)(struct amba_device* dev, pm_message_t state);
    int (*Vresume)(struct amba_device* dev);
};

LED_EXPORTED struct LedCore* pLedCore;
LED_EXPORTED struct LedPlugin* pLedPlugin_gpio;

// The /dev/led argument record (24 bytes, the same for every command).
struct led_dev_arg {
    s32 index;
    s32 result;
    s32 level;
    s32 count;
    s32 cycle;
    s32 status;
};
#define LED_DEV_MINOR 3

// Module rows (load order: core, GPIO plug-in, configuration, device).
int led_core_init(void);
void led_core_exit(void);
int led_gpio_init(void);
void led_gpio_exit(void);
int led_config_kbp2620_init(void);
void led_config_kbp2620_exit(void);
int led_dev_init(void);
void led_dev_exit(void);
