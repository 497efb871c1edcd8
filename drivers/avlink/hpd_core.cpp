// The hot-plug watch: each client's program reads 7242[6] on the register executor, counts
// readings that differ from the level last reported and reports a level that held for the
// required count; a timer cell spaces the readings by the client's cycle.
#include "drivers/avlink/hpd.h"

#include "drivers/avlink/hdmi_tx.h"
#include "platform/klib/amba.h"
#include "platform/klib/fs.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/list.h"
#include "platform/klib/module.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

// Polls one transmitter register bit for each client and hands a level to the client's callback
// once it has held long enough. hpd_core_run queues two cells and starts the executor; the check
// then queues the same two cells again on each round, so the program goes on until a stop, a
// release, a suspend or an error ends it. Program callbacks come on the executor's thread, while
// clients enter and leave the list under the interrupt lock. A client must be opened before it is
// started, and the module's init must have set up the list before that.
#define HPD_LEVEL_REGISTER 0x7242
#define HPD_LEVEL_BIT 0x40

// started records what the user asked for and running whether a program is on the executor: after
// a suspend a client can have started 1 and running 0. conn is embedded, so the connection has to
// be released before this memory is freed.
struct HpdClient {
    struct list_head link;
    hpd_core_callback callback;
    void* user;
    int last_level;
    // Readings in a row that differ from last_level; a single equal reading sets it back to 0.
    unsigned long differ;
    unsigned long cycle;
    unsigned long count;
    u8 started;
    u8 running;
    u8 suspending;  // the suspend handler works on it
    u8 release_pending;
    struct hdmi_tx_connection conn;
};

static struct {
    struct list_head clients;
    int suspended;
} hpd_core;

static int hpd_core_check(struct hdmi_tx_connection* conn);
static int hpd_core_wait(struct hdmi_tx_connection* conn);

// One reading and the wait after it; the check queues the next round.
static const struct hdmi_tx_cell hpd_core_check_cells[] = {
    {HDMI_TX_FUNCTION, NULL, HDMI_TX_NO_VALUE, hpd_core_check},
    {HDMI_TX_REPLACE, NULL, HDMI_TX_NO_VALUE, hpd_core_wait},
};

// Compares addresses and never reads through the argument, so a handle that was already released
// can be asked about. The callers hold the interrupt lock, which keeps the list still during the
// walk.
static bool hpd_core_listed(struct HpdClient* client) {
    struct HpdClient* pos;

    if (!client) return false;
    list_for_each_entry(pos, &hpd_core.clients, link) {
        if (pos == client) return true;
    }
    return false;
}

static int hpd_core_check(struct hdmi_tx_connection* conn) {
    struct HpdClient* client = (struct HpdClient*)conn->owner;
    u8 value = 0;
    int level;
    int rc;

    // A failed read counts as low.
    level = hdmi_tx_trans_register_read(0, HPD_LEVEL_REGISTER, &value, 1) == 0 && (value & HPD_LEVEL_BIT) ? 1 : 0;
    // With count 3 and last_level 0, the readings 1, 1, 0, 1, 1, 1 take differ through 1, 2, 0, 1,
    // 2, 3, and the sixth one reports level 1. A count of 0 acts like 1, as the first differing
    // reading already reaches it.
    if (level == client->last_level) {
        client->differ = 0;
    } else if (++client->differ >= client->count) {
        client->last_level = level;
        client->differ = 0;
        client->callback(client->user, 0, level, client->count);
    }
    // Queued while this array is still being run, so the executor finds another round after the
    // wait cell instead of an empty queue, which would end the program.
    rc = hdmi_tx_add_exec_cell_ptr(conn, hpd_core_check_cells, (int)ARRAY_SIZE(hpd_core_check_cells));
    if (rc) {
        client->callback(client->user, rc, client->last_level, 0);
        return rc;
    }
    return HDMI_TX_DONE;
}

// The cell table is constant and shared by all clients, so it cannot hold a period; this callback
// builds the timer cell from the client's own cycle.
static int hpd_core_wait(struct hdmi_tx_connection* conn) {
    struct HpdClient* client = (struct HpdClient*)conn->owner;
    struct hdmi_tx_cell timer;

    // Milliseconds become hundredths of a second, rounded down: 250 gives 25 and 19 gives 1.
    hdmi_tx_set_replace_data(&timer, HDMI_TX_TIMER, NULL, (s32)(client->cycle * 100 / 1000), NULL);
    hdmi_tx_set_replace_cell(conn, &timer);
    return HDMI_TX_DONE;
}

static void hpd_core_on_completed(struct hdmi_tx_connection* conn, int result) {
    struct HpdClient* client = (struct HpdClient*)conn->owner;

    // Cleared before the callback, so the client no longer counts as running when it hears of the
    // failure. A result of 0 ends without a report.
    client->running = 0;
    if (result) client->callback(client->user, result, client->last_level, 0);
}

static int hpd_core_run(struct HpdClient* client) {
    int rc;

    // Each run starts from low: a line that is low at the start gives no report until it has gone
    // high, and one that is still high after a resume is reported again.
    client->last_level = 0;
    client->differ = 0;
    rc = hdmi_tx_add_exec_cell_ptr(&client->conn, hpd_core_check_cells, (int)ARRAY_SIZE(hpd_core_check_cells));
    if (rc) return rc;
    // Set before the executor starts, because the completion clears it on the work thread and a
    // later store here could overwrite that.
    client->running = 1;
    rc = hdmi_tx_run_executor(&client->conn, hpd_core_on_completed);
    if (rc) client->running = 0;
    return rc;
}

struct HpdClient* hpd_core_open(hpd_core_callback callback, void* user) {
    struct HpdClient* client;
    unsigned long flags;

    if (!callback) return NULL;
    client = (struct HpdClient*)kzalloc(sizeof *client, GFP_KERNEL);
    if (!client) return NULL;
    if (hdmi_tx_init_connection(&client->conn)) {
        hdmi_tx_release_connection(&client->conn);
        kfree(client);
        return NULL;
    }
    // The cell callbacks and the completion find their client through owner, so it is set before
    // the client can be started.
    client->conn.owner = client;
    client->callback = callback;
    client->user = user;
    local_irq_save(flags);
    list_add_tail(&client->link, &hpd_core.clients);
    local_irq_restore(flags);
    return client;
}

int hpd_core_start(struct HpdClient* client, unsigned long cycle_ms, unsigned long count) {
    unsigned long flags;

    local_irq_save(flags);
    if (!hpd_core_listed(client) || cycle_ms == 0) {
        local_irq_restore(flags);
        return -EINVAL;
    }
    // cycle and count are read by the running program, so a second start is refused rather than
    // allowed to change them halfway. During a suspend the answer is the same -EBUSY.
    if (client->running || hpd_core.suspended) {
        local_irq_restore(flags);
        return -EBUSY;
    }
    client->cycle = cycle_ms;
    client->count = count;
    client->started = 1;
    local_irq_restore(flags);
    return hpd_core_run(client);
}

int hpd_core_stop(struct HpdClient* client) {
    unsigned long flags;

    local_irq_save(flags);
    if (!hpd_core_listed(client)) {
        local_irq_restore(flags);
        return -EINVAL;
    }
    // Cleared first, so that a resume does not bring the program back after this stop.
    client->started = 0;
    local_irq_restore(flags);
    hdmi_tx_stop_executor(&client->conn);
    client->running = 0;
    return 0;
}

void hpd_core_release(struct HpdClient* client) {
    unsigned long flags;
    bool keep;

    local_irq_save(flags);
    if (!hpd_core_listed(client)) {
        local_irq_restore(flags);
        return;
    }
    // Once unlinked, the handle is refused by start, stop and a second release.
    list_del(&client->link);
    // A client that the suspend loop has marked is left for that loop to free, told by
    // release_pending; otherwise it is freed below, after its connection is gone.
    keep = client->suspending;
    if (keep) client->release_pending = 1;
    local_irq_restore(flags);
    hdmi_tx_release_connection(&client->conn);
    if (!keep) kfree(client);
}

// ---- power management and /proc --------------------------------------------------------------------

static int hpd_core_suspend(void) {
    struct HpdClient* client;
    struct HpdClient* next;
    unsigned long flags;

    local_irq_save(flags);
    // Set before the walk, so that start refuses clients from here on.
    hpd_core.suspended = 1;
    local_irq_restore(flags);
    list_for_each_entry_safe(client, next, &hpd_core.clients, link) {
        if (!client->running) continue;
        client->suspending = 1;
        hdmi_tx_stop_executor(&client->conn);
        client->running = 0;
        client->suspending = 0;
        if (client->release_pending) kfree(client);
    }
    return 0;
}

static int hpd_core_resume(void) {
    struct HpdClient* client;
    unsigned long flags;

    local_irq_save(flags);
    hpd_core.suspended = 0;
    local_irq_restore(flags);
    list_for_each_entry(client, &hpd_core.clients, link) {
        // started outlives the suspend, so the clients that ran before come back, while those
        // stopped by their user stay stopped.
        if (client->started && !client->running) hpd_core_run(client);
    }
    return 0;
}

static int hpd_amba_suspend(struct amba_device* dev, pm_message_t state) {
    (void)dev;
    (void)state;
    return hpd_core_suspend();
}

static int hpd_amba_resume(struct amba_device* dev) {
    (void)dev;
    return hpd_core_resume();
}

static int hpd_read_proc(char* page, char** start, off_t offset, int count, int* eof, void* data) {
    struct HpdClient* client;
    int len = 0;
    int n = 0;

    (void)start;
    (void)offset;
    (void)data;
    list_for_each_entry(client, &hpd_core.clients, link) {
        // A line is begun only with 96 bytes left; the clients that do not fit are left out. The
        // is_start column shows running, so a suspended client reads 0 there.
        if (len + 96 > count) break;
        len += snprintf(page + len, (size_t)(count - len), "hpd driver client : [%02d] is_start [%d] cycle [%lu] count [%lu]\n",
                        n++, client->running, client->cycle, client->count);
    }
    *eof = 1;
    return len;
}

static int hpd_write_proc(struct file* file, const char __user* buffer, unsigned long count, void* data) {
    char word[8] = {};
    unsigned long n = count < sizeof word ? count : sizeof word;

    (void)file;
    (void)data;
    // A few bytes in: the words are compared over the shorter length, and nothing for none.
    if (n == 0 || copy_from_user(word, buffer, n)) return (int)count;
    // Prefixes count too: "s" suspends and "res" resumes, and the line feed of "suspend\n" falls
    // outside the seven bytes compared.
    if (strncmp(word, "suspend", n < 7 ? n : 7) == 0) {
        hpd_core_suspend();
    } else if (strncmp(word, "resume", n < 6 ? n : 6) == 0) {
        hpd_core_resume();
    }
    return (int)count;
}

static struct amba_device hpd_device = {
    {"hpd_dev", NULL, NULL, NULL, NULL, NULL}, {0, 0, NULL, 0}, 0, 0x78000000, {NO_IRQ, NO_IRQ},
};

// The mask compares all 32 bits, so the driver binds to the device registered here, whose purpose
// is to bring in the suspend and resume calls.
static struct amba_id hpd_ids[] = {
    {0x78000000, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver hpd_driver = {
    {"hpd_drv", THIS_MODULE}, NULL, NULL, NULL, hpd_amba_suspend, hpd_amba_resume, hpd_ids,
};

int hpd_core_init_module(void) {
    struct proc_dir_entry* entry;
    int rc;

    // The list must be ready before the proc entry exists, since reading the entry walks it. The
    // failure paths below undo the earlier steps in reverse.
    INIT_LIST_HEAD(&hpd_core.clients);
    hpd_core.suspended = 0;
    entry = create_proc_entry("driver/hpd", 0644, NULL);
    if (!entry) return -EACCES;
    entry->read_proc = hpd_read_proc;
    entry->write_proc = hpd_write_proc;
    hpd_device.periphid = 0x78000000;
    rc = amba_device_register(&hpd_device, &iomem_resource);
    if (rc) {
        remove_proc_entry("driver/hpd", NULL);
        return rc;
    }
    rc = amba_driver_register(&hpd_driver);
    if (rc) {
        amba_device_unregister(&hpd_device);
        remove_proc_entry("driver/hpd", NULL);
        return rc;
    }
    return 0;
}

void hpd_core_exit_module(void) {
    remove_proc_entry("driver/hpd", NULL);
    amba_driver_unregister(&hpd_driver);
    amba_device_unregister(&hpd_device);
}
