// LED core, GPIO plug-in, LED configuration and /dev/led.
#include "drivers/corehub2/led.h"

#include "platform/klib/fs.h"
#include "platform/klib/gpio.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/module.h"
#include "platform/klib/miscdevice.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/wait.h"

#define LED_HANDLE_MAX 0x7FFFFFFF
#define LED_AMBA_ID 0xFF76E070
#define LED_PROC_NAME "driver/led"

static int Vopen(int index);
static int Vclose(int handle);
static int Vled_on(int handle);
static int Vled_off(int handle);
static int Vset_brightness(int handle, int level);
static int Vget_brightness(int handle, int* level);
static int Vset_blink_cycle(int handle, int ms);
static int Vget_blink_cycle(int handle, int* ms);
static int Vset_blink_count(int handle, int count);
static int Vget_blink_count(int handle, int* count);
static int Vstart_blink(int handle);
static int Vstop_blink(int handle);
static int Vget_status(int handle, int* status);
static int Vattach_plugin(int n, struct LedDesc* first);
static int Vdetach_plugin(struct LedDesc* first);
static int Vget_hndl(int index);
static int Vprobe(struct amba_device* dev, struct amba_id* id);
static int Vsuspend(struct amba_device* dev, pm_message_t state);
static int Vresume(struct amba_device* dev);

static const struct LedCoreOps led_core_ops = {
    Vopen,           Vclose,           Vled_on,         Vled_off,      Vset_brightness, Vget_brightness, Vset_blink_cycle,
    Vget_blink_cycle, Vset_blink_count, Vget_blink_count, Vstart_blink, Vstop_blink,     Vget_status,
};

static struct LedCore led_core = {
    "led-core", "01.02.012", &led_core_ops, 0, NULL, Vattach_plugin, Vdetach_plugin, Vget_hndl, Vprobe, Vsuspend, Vresume,
};

static struct semaphore led_open_sem;
static DEFINE_SPINLOCK(led_lock);

// ---- the core ---------------------------------------------------------------------------------

// The LED of a valid handle, else null (-EACCES for the caller).
static struct LedState* led_from_handle(int handle) {
    unsigned int index;
    struct LedState* led;

    if (handle < 0) return NULL;
    index = (unsigned int)(LED_HANDLE_MAX - handle);
    if (index >= led_core.count || !led_core.items) return NULL;
    led = &led_core.items[index];
    if (!led->desc || !led->desc->plugin || led->handle != handle || led->open_count == 0) return NULL;
    return led;
}

static const struct LedPluginOps* led_ops(struct LedState* led) { return led->desc->plugin->ops; }

static int led_set(struct LedState* led, int value) {
    const struct LedPluginOps* ops = led_ops(led);
    if (!ops || !ops->Vset_property) return -ENOEXEC;
    return ops->Vset_property(led->desc->addr1, led->desc->addr2, value);
}

static unsigned long led_phase_ticks(struct LedState* led) { return (unsigned long)led->blink_cycle * HZ / 1000; }

static void timer_handler(unsigned long data) {
    struct LedState* led;
    const struct LedPluginOps* ops;

    if (!led_core.items || data >= led_core.count) return;
    led = &led_core.items[data];
    if (led->blink_mode == 0) return;
    ops = led_ops(led);
    if (led->lit) {
        if (led->blink_count < 0) {
            mod_timer(&led->timer, jiffies + led_phase_ticks(led));
        } else if (led->blink_rest > 0) {
            led->blink_rest--;
            mod_timer(&led->timer, jiffies + led_phase_ticks(led));
        }
        if (!ops || !ops->Vset_property) return;
        ops->Vset_property(led->desc->addr1, led->desc->addr2, led->desc->off_value);
        led->lit = 0;
    } else {
        mod_timer(&led->timer, jiffies + led_phase_ticks(led));
        if (!ops || !ops->Vset_property) return;
        ops->Vset_property(led->desc->addr1, led->desc->addr2, led->desc->on_value);
        led->lit = 1;
    }
}

static int Vopen(int index) {
    struct LedState* led;
    const struct LedPluginOps* ops;
    int state = 0;
    int rc;

    if (index < 0 || (u32)index >= led_core.count || !led_core.items) return -ENODEV;
    led = &led_core.items[index];
    if (!led->desc || !led->desc->plugin) return -ENODEV;
    down(&led_open_sem);
    if (led->open_count > 0) {
        led->open_count++;
        up(&led_open_sem);
        return led->handle;
    }
    ops = led_ops(led);
    if (!ops || !ops->Vopen) {
        up(&led_open_sem);
        return -ENOEXEC;
    }
    // The GPIO plug-in reports no state: the LED counts as dark until switched.
    state = led->desc->off_value;
    rc = ops->Vopen(led->desc->addr1, led->desc->addr2, &state);
    if (rc) {
        up(&led_open_sem);
        return rc;
    }
    if (state == led->desc->off_value) {
        led->lit = 0;
    } else if (state == led->desc->on_value) {
        led->lit = 1;
    } else if (led->desc->type == 1) {
        led->blink_mode = state;
        led->blink_cycle = state == 2 ? 1 : 0;
    }
    led->on_count = 0;
    setup_timer(&led->timer, timer_handler, (unsigned long)index);
    led->open_count = 1;
    up(&led_open_sem);
    led->handle = LED_HANDLE_MAX - index;
    return led->handle;
}

static int Vclose(int handle) {
    struct LedState* led = led_from_handle(handle);
    const struct LedPluginOps* ops;
    unsigned long flags;
    int rc;

    if (!led) return -EACCES;
    spin_lock_irqsave(&led_lock, flags);
    led->open_count--;
    if (led->open_count) {
        spin_unlock_irqrestore(&led_lock, flags);
        return 0;
    }
    spin_unlock_irqrestore(&led_lock, flags);
    del_timer_sync(&led->timer);
    ops = led_ops(led);
    rc = ops && ops->Vclose ? ops->Vclose(led->desc->addr1, led->desc->addr2) : -ENOEXEC;
    led->handle = 0;
    return rc;
}

static int Vled_on(int handle) {
    struct LedState* led = led_from_handle(handle);
    unsigned long flags;
    int rc;

    if (!led) return -EACCES;
    rc = led_set(led, led->desc->on_value);
    if (rc) return rc;
    led->blink_mode = 0;
    led->lit = 1;
    if (led->desc->counted) {
        spin_lock_irqsave(&led_lock, flags);
        led->on_count++;
        spin_unlock_irqrestore(&led_lock, flags);
    }
    return 0;
}

static int Vled_off(int handle) {
    struct LedState* led = led_from_handle(handle);
    unsigned long flags;
    int rc;

    if (!led) return -EACCES;
    if (led->desc->counted) {
        spin_lock_irqsave(&led_lock, flags);
        if (led->on_count && --led->on_count) {
            spin_unlock_irqrestore(&led_lock, flags);
            return 0;
        }
        spin_unlock_irqrestore(&led_lock, flags);
    }
    rc = led_set(led, led->desc->off_value);
    if (rc) return rc;
    led->blink_mode = 0;
    led->lit = 0;
    return 0;
}

static const int led_level_codes[] = {0, 1, 4, 5, 7};

static int Vset_brightness(int handle, int level) {
    struct LedState* led = led_from_handle(handle);

    if (!led) return -EACCES;
    if (led->desc->type != 2 || level < 0 || level >= (int)ARRAY_SIZE(led_level_codes)) return -EINVAL;
    led->desc->on_value = led_level_codes[level];
    return 0;
}

static int Vget_brightness(int handle, int* level) {
    struct LedState* led = led_from_handle(handle);
    int i;

    if (!led) return -EACCES;
    if (led->desc->type != 2 || !level) return -EINVAL;
    for (i = 0; i < (int)ARRAY_SIZE(led_level_codes); i++) {
        if (led_level_codes[i] == led->desc->on_value) {
            *level = i;
            return 0;
        }
    }
    return -EINVAL;
}

static int Vset_blink_cycle(int handle, int ms) {
    struct LedState* led = led_from_handle(handle);

    if (!led) return -EACCES;
    led->blink_cycle = ms;
    if (led->desc->type == 1 && led->blink_mode) (void)Vstart_blink(handle);
    return 0;
}

static int Vget_blink_cycle(int handle, int* ms) {
    struct LedState* led = led_from_handle(handle);

    if (!led) return -EACCES;
    if (!ms) return -EINVAL;
    *ms = led->blink_cycle;
    return 0;
}

static int Vset_blink_count(int handle, int count) {
    struct LedState* led = led_from_handle(handle);

    if (!led) return -EACCES;
    led->blink_count = count;
    led->blink_rest = count > 0 ? count - 1 : count;
    return 0;
}

static int Vget_blink_count(int handle, int* count) {
    struct LedState* led = led_from_handle(handle);

    if (!led) return -EACCES;
    if (!count) return -EINVAL;
    *count = led->blink_count;
    return 0;
}

static int Vstart_blink(int handle) {
    struct LedState* led = led_from_handle(handle);
    int pattern;
    int rc;

    if (!led) return -EACCES;
    if (led->desc->type == 1) {
        pattern = led->blink_cycle ? 2 : 3;
        rc = led_set(led, pattern);
        if (rc) return rc;
        led->blink_count = 0;
        led->blink_mode = pattern;
        return 0;
    }
    led->blink_rest = led->blink_count > 0 ? led->blink_count - 1 : led->blink_count;
    led->timer.data = (unsigned long)(led - led_core.items);
    led->timer.function = timer_handler;
    rc = led_set(led, led->desc->on_value);
    if (rc) return rc;
    led->lit = 1;
    led->blink_mode = 1;
    mod_timer(&led->timer, jiffies + led_phase_ticks(led));
    return 0;
}

static int Vstop_blink(int handle) {
    struct LedState* led = led_from_handle(handle);
    int rc;

    if (!led) return -EACCES;
    if (led->desc->type == 1) {
        rc = led_set(led, led->desc->off_value);
        if (rc) return rc;
    }
    led->blink_mode = 0;
    return 0;
}

static int Vget_status(int handle, int* status) {
    struct LedState* led = led_from_handle(handle);
    const struct LedPluginOps* ops;
    int value = 0;
    int rc;

    if (!led) return -EACCES;
    if (!status) return -EINVAL;
    ops = led_ops(led);
    if (!ops || !ops->Vget_property) return -ENOEXEC;
    rc = ops->Vget_property(led->desc->addr1, led->desc->addr2, &value);
    if (value == led->desc->off_value) *status = 0;
    else if (value == led->desc->on_value) *status = 1;
    else *status = value;
    return rc;
}

static int Vattach_plugin(int n, struct LedDesc* first) {
    struct LedState* items;
    int i;

    if (n <= 0 || !first) return -EINVAL;
    if (led_core.items) return -EBUSY;  // one configuration at a time: detach the one attached first
    items = (struct LedState*)kzalloc(sizeof(*items) * (size_t)n, GFP_KERNEL);
    if (!items) return -ENOSPC;
    for (i = 0; i < n; i++) {
        items[i].desc = &first[i];
        init_timer(&items[i].timer);
    }
    led_core.items = items;
    led_core.count = (u32)n;
    return 0;
}

static int Vdetach_plugin(struct LedDesc* first) {
    u32 i;

    if (!led_core.items) return 0;
    if (led_core.items[0].desc != first) return -EINVAL;
    for (i = 0; i < led_core.count; i++) {
        struct LedState* led = &led_core.items[i];
        const struct LedPluginOps* ops = led->desc->plugin ? led_ops(led) : NULL;

        led->blink_mode = 0;
        del_timer_sync(&led->timer);
        // An LED its users left open goes dark and gives its plug-in's resources back, so
        // that a configuration attached later can open it again.
        if (led->open_count && ops) {
            if (ops->Vset_property) (void)ops->Vset_property(led->desc->addr1, led->desc->addr2, led->desc->off_value);
            if (ops->Vclose) (void)ops->Vclose(led->desc->addr1, led->desc->addr2);
        }
    }
    kfree(led_core.items);
    led_core.items = NULL;
    led_core.count = 0;
    return 0;
}

static int Vget_hndl(int index) {
    if (index < 0 || (u32)index >= led_core.count || !led_core.items) return -ENODEV;
    if (!led_core.items[index].desc || !led_core.items[index].desc->plugin) return -ENODEV;
    return LED_HANDLE_MAX - index;
}

static int Vprobe(struct amba_device* dev, struct amba_id* id) {
    (void)id;
    return strcmp(dev->dev.bus_id, "led") == 0 ? 0 : 1;
}

static int Vsuspend(struct amba_device* dev, pm_message_t state) {
    u32 i;
    int rc;

    for (i = 0; i < led_core.count; i++) {
        struct LedState* led = &led_core.items[i];
        const struct LedPluginOps* ops;

        if (!led_core.items) break;
        if (led->open_count) {
            del_timer_sync(&led->timer);
            led->blink_mode = 0;
            led->lit = 0;
            led->on_count = 0;
        }
        ops = led->desc && led->desc->plugin ? led_ops(led) : NULL;
        if (ops && ops->Vsuspend) {
            rc = ops->Vsuspend((int)i, led->desc->addr2, dev, state);
            if (rc) return rc;
        }
    }
    return 0;
}

static int Vresume(struct amba_device* dev) {
    u32 i;
    int rc;

    for (i = 0; led_core.items && i < led_core.count; i++) {
        struct LedState* led = &led_core.items[i];
        const struct LedPluginOps* ops = led->desc && led->desc->plugin ? led_ops(led) : NULL;

        if (ops && ops->Vresume) {
            rc = ops->Vresume((int)i, led->desc->addr2, dev);
            if (rc) return rc;
        }
        if (led->open_count && led->blink_mode &&
            (led->blink_count < 0 || (led->blink_count > 0 && led->blink_rest != 0)) && !timer_pending(&led->timer)) {
            add_timer(&led->timer);
        }
    }
    return 0;
}

struct LedCore* pLedCore = &led_core;
EXPORT_SYMBOL(pLedCore);

static struct amba_device led_device = {
    {"led", NULL, NULL, NULL, NULL, NULL},
    {0, 0, NULL, IORESOURCE_MEM},
    0,
    LED_AMBA_ID,
    {NO_IRQ, NO_IRQ},
};

static struct amba_id led_ids[] = {
    {LED_AMBA_ID, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static int led_amba_probe(struct amba_device* dev, struct amba_id* id) { return led_core.Vprobe(dev, id); }
static int led_amba_suspend(struct amba_device* dev, pm_message_t state) { return led_core.Vsuspend(dev, state); }
static int led_amba_resume(struct amba_device* dev) { return led_core.Vresume(dev); }

static struct amba_driver led_driver = {
    {"led", THIS_MODULE}, led_amba_probe, NULL, NULL, led_amba_suspend, led_amba_resume, led_ids,
};

int led_core_init(void) {
    int rc;

    sema_init(&led_open_sem, 1);
    rc = amba_device_register(&led_device, &iomem_resource);
    if (rc) return rc;
    rc = amba_driver_register(&led_driver);
    if (rc) {
        amba_device_unregister(&led_device);
        return rc;
    }
    return 0;
}

void led_core_exit(void) {
    amba_driver_unregister(&led_driver);
    amba_device_unregister(&led_device);
}

// ---- GPIO plug-in ----------------------------------------------------------------------------------

#define LED_GPIO_MODE_LIT 0x11
#define LED_GPIO_MODE_DARK 0x09
#define LED_GPIO_MODE_THIRD 0x05

static int gpio_plugin_open(int port, int bit, int* state) {
    if (!state) return -EINVAL;
    return gpio_register_bit(port, (u8)bit);
}

static int gpio_plugin_close(int port, int bit) { return gpio_unregister_bit(port, (u8)bit); }

static int gpio_plugin_set(int port, int bit, int value) {
    static const int modes[] = {LED_GPIO_MODE_LIT, LED_GPIO_MODE_DARK, LED_GPIO_MODE_THIRD};

    if ((unsigned int)value > 2) return -EINVAL;
    return gpio_set_mode_bit(port, (u8)bit, modes[value]);
}

static int gpio_plugin_get(int port, int bit, int* value) {
    int mode = 0;
    u8 level = 0;
    int rc;

    if (!value) return -EINVAL;
    rc = gpio_get_mode_bit(port, (u8)bit, &mode);
    if (rc < 0) return rc;
    if (mode & 0x04) {
        *value = 2;
        return 0;
    }
    rc = gpio_get_data_bit(port, (u8)bit, &level);
    if (rc < 0) return rc;
    *value = level;
    return 0;
}

static int gpio_plugin_suspend(int index, int addr2, struct amba_device* dev, pm_message_t state) {
    (void)index;
    (void)addr2;
    (void)dev;
    (void)state;
    return 0;
}

static int gpio_plugin_resume(int index, int addr2, struct amba_device* dev) {
    (void)index;
    (void)addr2;
    (void)dev;
    return 0;
}

static const struct LedPluginOps led_gpio_ops = {
    gpio_plugin_open, gpio_plugin_close, gpio_plugin_set, gpio_plugin_get, gpio_plugin_suspend, gpio_plugin_resume,
};

static struct LedPlugin led_gpio_plugin = {"led-plugin-gpio", "01.02.012", &led_gpio_ops};
struct LedPlugin* pLedPlugin_gpio = &led_gpio_plugin;
EXPORT_SYMBOL(pLedPlugin_gpio);

int led_gpio_init(void) { return 0; }
void led_gpio_exit(void) {}

// ---- this product's configuration ----------------------------------------------------------------

// One counted access LED on GPIO port 0 bit 4, lit in mode 0x11.
static struct LedDesc led_config_kbp2620[] = {
    {0, 0, 4, 0, 1, 1, NULL},
};
static long led_selected = -1;
static struct proc_dir_entry* led_proc;

static int led_config_kbp2620_read_proc(char* page, char** start, off_t offset, int count, int* eof, void* data) {
    int len = 0;
    int handle;
    int status;
    struct LedState* led;

    (void)data;
    if (led_selected == 0 && led_core.items && led_core.count > 0) {
        led = &led_core.items[0];
        len += snprintf(page + len, PAGE_SIZE - len, "ID   :%ld\n", led_selected);
        if (len < (int)PAGE_SIZE) len += snprintf(page + len, PAGE_SIZE - len, "TIME :%d\n", led->blink_cycle);
        if (len < (int)PAGE_SIZE) len += snprintf(page + len, PAGE_SIZE - len, "COUNT:%d\n", led->blink_count);
        if (len < (int)PAGE_SIZE) len += snprintf(page + len, PAGE_SIZE - len, "REST :%d\n", led->blink_rest);
        handle = Vopen(0);
        if (handle >= 0) {
            if (Vget_status(handle, &status) == 0 && len < (int)PAGE_SIZE) {
                len += snprintf(page + len, PAGE_SIZE - len, "STAT :%d\n", status);
            }
            Vclose(handle);
        }
        if (len < (int)PAGE_SIZE) len += snprintf(page + len, PAGE_SIZE - len, "ONOFF:%d\n", led->on_count);
        if (len > (int)PAGE_SIZE) len = (int)PAGE_SIZE;
    }
    if (offset >= len) {
        *eof = 1;
        return 0;
    }
    *start = page + offset;
    len -= (int)offset;
    if (len > count) return count;
    *eof = 1;
    return len;
}

// The text is bounded by a small buffer: a longer write is still taken whole, only its
// start is parsed.
#define LED_PROC_TEXT 32

static int led_config_kbp2620_write_proc(struct file* file, const char __user* buffer, unsigned long count,
                                         void* data) {
    char text[LED_PROC_TEXT + 1];
    unsigned long n = count < LED_PROC_TEXT ? count : LED_PROC_TEXT;
    char* end;
    long value;

    (void)file;
    (void)data;
    if (copy_from_user(text, buffer, n)) return -EFAULT;
    text[n] = '\0';
    value = strtol(text, &end, 10);
    if (end != text && (end[-1] >= '0' && end[-1] <= '9') && *end == '\n') led_selected = value;
    return (int)count;
}

int led_config_kbp2620_init(void) {
    if (led_config_kbp2620[0].type == 0) led_config_kbp2620[0].plugin = pLedPlugin_gpio;
    (void)led_core.Vattach_plugin((int)ARRAY_SIZE(led_config_kbp2620), led_config_kbp2620);
    led_proc = create_proc_entry(LED_PROC_NAME, 0644, NULL);
    if (!led_proc) {
        led_core.Vdetach_plugin(led_config_kbp2620);
        return -EACCES;
    }
    led_proc->read_proc = led_config_kbp2620_read_proc;
    led_proc->write_proc = led_config_kbp2620_write_proc;
    return 0;
}

void led_config_kbp2620_exit(void) {
    remove_proc_entry(LED_PROC_NAME, NULL);
    led_core.Vdetach_plugin(led_config_kbp2620);
}

// ---- /dev/led ------------------------------------------------------------------------------------------

static int led_dev_open(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static int led_dev_release(struct inode* inode, struct file* file) {
    (void)inode;
    (void)file;
    return 0;
}

static int led_dev_ioctl(struct inode* inode, struct file* file, unsigned int cmd, unsigned long arg) {
    struct led_dev_arg record;
    const struct LedCoreOps* ops = led_core.ops;
    int handle;
    int rc;

    (void)inode;
    (void)file;
    if (!arg) return -EINVAL;
    if (copy_from_user(&record, (void __user*)arg, sizeof record)) return -EFAULT;
    if (cmd > 12) return -ENOEXEC;
    if (cmd == 0) {
        rc = ops->Vopen(record.index);
    } else {
        handle = led_core.Vget_hndl(record.index);
        switch (cmd) {
        case 1: rc = ops->Vclose(handle); break;
        case 2: rc = ops->Vled_on(handle); break;
        case 3: rc = ops->Vled_off(handle); break;
        case 4: rc = ops->Vset_brightness(handle, record.level); break;
        case 5: rc = ops->Vget_brightness(handle, &record.level); break;
        case 6: rc = ops->Vset_blink_cycle(handle, record.cycle); break;
        case 7: rc = ops->Vget_blink_cycle(handle, &record.cycle); break;
        case 8: rc = ops->Vset_blink_count(handle, record.count); break;
        case 9: rc = ops->Vget_blink_count(handle, &record.count); break;
        case 10: rc = ops->Vstart_blink(handle); break;
        case 11: rc = ops->Vstop_blink(handle); break;
        default: rc = ops->Vget_status(handle, &record.status); break;
        }
    }
    record.result = rc;
    if (copy_to_user((void __user*)arg, &record, sizeof record)) return -EFAULT;
    return rc < 0 ? rc : 0;
}

static const struct file_operations led_dev_fops = {
    THIS_MODULE, NULL, NULL, NULL, NULL, led_dev_ioctl, NULL, led_dev_open, led_dev_release,
};

static struct qirumisc_dev led_dev_misc = {QIRUMISC_CHAR, LED_DEV_MINOR, "led-dev", &led_dev_fops, NULL};

int led_dev_init(void) { return qirumisc_register(&led_dev_misc); }
void led_dev_exit(void) { qirumisc_deregister(&led_dev_misc); }
