// avlink_drv's lowest layer: the transmitter's registers over corehub_drv's I2C controller,
// and the platform GPIO service for a power pin.
#pragma once

#include "platform/klib/kernel.h"

// A register address: the high byte the transmitter's 8-bit I2C device address, the low
// byte the register offset (0x7296: device 0x39, offset 0x96).
static inline u8 hdmi_host_device(u32 address) { return (u8)((address >> 9) & 0x7F); }
static inline u8 hdmi_host_offset(u32 address) { return (u8)(address & 0xFF); }

#define HDMI_HOST_WRITE_MAX 16  // data bytes of one write after the offset byte

struct hdmi_host_connection;
// An asynchronous transfer's end: 0 or a negative errno, on the I2C controller's thread.
typedef void (*hdmi_host_callback)(void* arg, int status);

struct hdmi_host_operations {
    struct hdmi_host_connection* (*open)(void);
    int (*release)(struct hdmi_host_connection* conn);
    int (*write_sync)(struct hdmi_host_connection* conn, u32 address, int count, const u8* data);
    int (*write_async)(struct hdmi_host_connection* conn, u32 address, int count, const u8* data,
                       hdmi_host_callback callback, void* arg);
    int (*read_sync)(struct hdmi_host_connection* conn, u32 address, int count, u8* destination);
    int (*read_async)(struct hdmi_host_connection* conn, u32 address, int count, u8* destination,
                      hdmi_host_callback callback, void* arg);
};

struct hdmi_gpio_pin {
    int port;
    u8 bit;
    int mode;
};

struct hdmi_gpio_operations {
    int (*open)(struct hdmi_gpio_pin* descriptor, const struct hdmi_gpio_pin* pin);
    int (*release)(struct hdmi_gpio_pin* descriptor);
    int (*read)(struct hdmi_gpio_pin* descriptor, u8* out);
    int (*write)(struct hdmi_gpio_pin* descriptor, int value);
};

void hdmi_host_get_tx_operations(struct hdmi_host_operations* ops);
void hdmi_host_get_apb_operations(struct hdmi_host_operations* ops);
void hdmi_host_get_gpio_operations(struct hdmi_gpio_operations* ops);

int hdmi_host_init_module(void);
void hdmi_host_exit_module(void);
