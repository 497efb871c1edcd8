// The AMBA bus: PrimeCell devices and their drivers.
//
// amba_device_register reads the peripheral id from the device's identification
// registers when the record leaves it 0 (no hardware there: -ENODEV). A driver binds to
// every registered device whose id matches an entry of its table; probe, remove, suspend
// and resume are called as the kernel would.
#pragma once

#include "platform/klib/kernel.h"

struct module;

#define IORESOURCE_MEM 0x00000200

struct resource {
    resource_size_t start;
    resource_size_t end;
    const char* name;
    unsigned long flags;
};

extern struct resource iomem_resource;

struct device_driver {
    const char* name;
    struct module* owner;
};

struct device {
    char bus_id[20];
    struct device* parent;
    struct device_driver* driver;
    void* driver_data;
    void (*release)(struct device*);
    void* platform_data;  // the board's description of the device
};

static inline void* dev_get_drvdata(struct device* dev) { return dev->driver_data; }
static inline void dev_set_drvdata(struct device* dev, void* data) { dev->driver_data = data; }

typedef struct pm_message {
    int event;
} pm_message_t;
#define PM_EVENT_ON 0
#define PM_EVENT_FREEZE 1
#define PM_EVENT_SUSPEND 2

#define AMBA_NR_IRQS 2

struct amba_id {
    unsigned int id;
    unsigned int mask;
    void* data;
};

struct amba_device {
    struct device dev;
    struct resource res;
    u64 dma_mask;
    unsigned int periphid;
    unsigned int irq[AMBA_NR_IRQS];
};

struct amba_driver {
    struct device_driver drv;
    int (*probe)(struct amba_device*, struct amba_id*);
    int (*remove)(struct amba_device*);
    void (*shutdown)(struct amba_device*);
    int (*suspend)(struct amba_device*, pm_message_t);
    int (*resume)(struct amba_device*);
    struct amba_id* id_table;  // ends with an entry whose mask is 0
};

#define amba_get_drvdata(d) dev_get_drvdata(&(d)->dev)
#define amba_set_drvdata(d, p) dev_set_drvdata(&(d)->dev, p)

int amba_device_register(struct amba_device* dev, struct resource* parent);
void amba_device_unregister(struct amba_device* dev);
int amba_driver_register(struct amba_driver* drv);
void amba_driver_unregister(struct amba_driver* drv);
