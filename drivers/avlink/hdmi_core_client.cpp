// The HDMI core's clients: settings checked and stored, requests handed to the state chart
// on the shared work queue, and notifications {kind, result, value} to the requester and,
// when the value changed, to every client subscribed to the kind.
#include <cstring>

#include "drivers/avlink/hdmi_core_status.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

struct hdmi_core_client {
    struct list_head link;
    hdmi_core_notify notify;
    void* context;
    u32 connect;
    struct work_struct release;
    int gone;
};

// Releases sleep here until their work has dropped the client (one queue for all: the
// client may be freed as soon as its sleeper sees it gone).
static wait_queue_head_t hdmi_core_released;

struct hdmi_core_post {
    struct work_struct work;
    int code;
    struct hdmi_core_request* request;
};

// Which calls the chart accepts, by final state: monitor status, power, TMDS, resolution,
// audio, xvYCC, source device, content, 3D mode.
#define HDMI_COL_MONITOR 0
#define HDMI_COL_POWER 1
#define HDMI_COL_TMDS 2
#define HDMI_COL_RESO 3
#define HDMI_COL_AUDIO 4
#define HDMI_COL_XVYCC 5
#define HDMI_COL_SRCDEV 6
#define HDMI_COL_CONTENT 7
#define HDMI_COL_DIMENSION 8
static const u8 hdmi_core_request_table[HDMI_STATES][9] = {
    {0, 1, 0, 0, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 1, 1, 1, 1}, {0, 1, 0, 0, 1, 1, 1, 1, 1},
    {1, 1, 0, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1, 1, 1},
};

static int hdmi_core_final_state(void) {
    struct hdmi_core_chart chart;
    hdmi_core_get_state_chart_data(&chart);
    return chart.final_state;
}

static bool hdmi_core_accepted(int column) { return hdmi_core_request_table[hdmi_core_final_state()][column] != 0; }

static bool hdmi_core_listed(struct hdmi_core_client* handle) {
    struct hdmi_core_client* pos;
    unsigned long flags;
    bool found = false;

    if (!handle) return false;
    local_irq_save(flags);
    list_for_each_entry(pos, &Ghdmi_data.clients, link) {
        if (pos == handle) {
            found = true;
            break;
        }
    }
    local_irq_restore(flags);
    return found;
}

// ---- notifications -------------------------------------------------------------------------------------

/* The requester alone, while it is still a client; called with interrupts off. */
static void hdmi_core_notify_requester(struct Shdmi_read_data* record, struct hdmi_core_client* requester) {
    struct hdmi_core_client* pos;

    if (!requester) return;
    list_for_each_entry(pos, &Ghdmi_data.clients, link) {
        if (pos == requester) {
            pos->notify(record, (int)sizeof *record, pos->context);
            break;
        }
    }
}

void hdmi_core_on_changed(int kind, int result, int value, struct hdmi_core_client* requester) {
    struct Shdmi_read_data record = {kind, result, value};
    struct hdmi_core_client* pos;
    unsigned long flags;

    local_irq_save(flags);
    hdmi_core_notify_requester(&record, requester);
    if (kind >= 0 && kind < HDMI_NOTIFY_KINDS && Ghdmi_data.last[kind] != value) {
        Ghdmi_data.last[kind] = value;
        list_for_each_entry(pos, &Ghdmi_data.clients, link) {
            if (pos != requester && (pos->connect & (1u << kind))) pos->notify(&record, (int)sizeof record, pos->context);
        }
    }
    local_irq_restore(flags);
}

void hdmi_core_change_edge(int kind, int value) {
    unsigned long flags;

    if (kind < 0 || kind >= HDMI_NOTIFY_KINDS) return;
    local_irq_save(flags);
    Ghdmi_data.last[kind] = value;
    local_irq_restore(flags);
}

void hdmi_core_request_on_completed(struct hdmi_core_request* request, int result) {
    if (!request) return;
    hdmi_core_on_changed(request->kind, result, request->value, request->client);
    kfree(request);
}

void hdmi_core_request_overtaken(struct hdmi_core_request* request, int result) {
    struct Shdmi_read_data record;
    unsigned long flags;

    if (!request) return;
    record = {request->kind, result, request->value};
    local_irq_save(flags);
    hdmi_core_notify_requester(&record, request->client);
    local_irq_restore(flags);
    kfree(request);
}

// ---- open and release ----------------------------------------------------------------------------------

struct hdmi_core_client* hdmi_core_open(hdmi_core_notify notify, void* context) {
    struct hdmi_core_client* client;
    unsigned long flags;

    if (!notify) return NULL;
    client = (struct hdmi_core_client*)kzalloc(sizeof *client, GFP_KERNEL);
    if (!client) return NULL;
    // Opens and the last release are ordered by the work queue: a release still queued
    // finishes before a new first open initialises the chart.
    flush_scheduled_work();
    if (list_empty(&Ghdmi_data.clients) && hdmi_core_status_initialize(&Ghdmi_data) != 0) {
        hdmi_core_status_finalize();
        kfree(client);
        return NULL;
    }
    client->notify = notify;
    client->context = context;
    local_irq_save(flags);
    list_add_tail(&client->link, &Ghdmi_data.clients);
    local_irq_restore(flags);
    return client;
}

static void hdmi_core_release_work(struct work_struct* work) {
    struct hdmi_core_client* client = container_of(work, struct hdmi_core_client, release);
    unsigned long flags;
    bool last;

    local_irq_save(flags);
    list_del_init(&client->link);
    last = list_empty(&Ghdmi_data.clients);
    local_irq_restore(flags);
    if (last) hdmi_core_status_finalize();
    local_irq_save(flags);
    client->gone = 1;
    local_irq_restore(flags);
    wake_up(&hdmi_core_released);
}

int hdmi_core_release(struct hdmi_core_client* handle) {
    if (!hdmi_core_listed(handle)) return 0;
    INIT_WORK(&handle->release, hdmi_core_release_work);
    schedule_work(&handle->release);
    wait_event(hdmi_core_released, handle->gone != 0);
    kfree(handle);
    return 0;
}

// ---- posting requests --------------------------------------------------------------------------------

static void hdmi_core_post_work(struct work_struct* work) {
    struct hdmi_core_post* post = container_of(work, struct hdmi_core_post, work);
    int code = post->code;
    struct hdmi_core_request* request = post->request;
    int rc;

    kfree(post);
    rc = hdmi_core_run_request(code, request);
    if (rc) hdmi_core_on_changed(HDMI_KIND_ERROR, rc, rc, NULL);
}

static int hdmi_core_request_state_chart(int code, struct hdmi_core_request* request) {
    struct hdmi_core_post* post = (struct hdmi_core_post*)kzalloc(sizeof *post, GFP_ATOMIC);

    if (!post) return -ENOMEM;
    post->code = code;
    post->request = request;
    INIT_WORK(&post->work, hdmi_core_post_work);
    schedule_work(&post->work);
    return 0;
}

static struct hdmi_core_request* hdmi_core_new_request(struct hdmi_core_client* handle, int kind, int value) {
    struct hdmi_core_request* request = (struct hdmi_core_request*)kzalloc(sizeof *request, GFP_ATOMIC);

    if (!request) return NULL;
    request->client = handle;
    request->kind = kind;
    request->value = value;
    return request;
}

// Stores the setting (under the interrupt lock, so the tasks never see half of it) and
// posts the request.
template <typename Store>
static int hdmi_core_post(struct hdmi_core_client* handle, int kind, int value, int code, Store store) {
    struct hdmi_core_request* request = hdmi_core_new_request(handle, kind, value);
    unsigned long flags;
    int rc;

    if (!request) return -ENOMEM;
    local_irq_save(flags);
    store();
    local_irq_restore(flags);
    rc = hdmi_core_request_state_chart(code, request);
    if (rc) kfree(request);
    return rc;
}

// ---- the operations ------------------------------------------------------------------------------------

int hdmi_core_set_connect(struct hdmi_core_client* handle, const u32* mask) {
    unsigned long flags;

    if (!hdmi_core_listed(handle) || !mask) return -EINVAL;
    local_irq_save(flags);
    handle->connect = *mask;
    local_irq_restore(flags);
    return 0;
}

int hdmi_core_get_monitor_status(struct hdmi_core_client* handle, struct hdmi_monitor_status* record) {
    if (!hdmi_core_listed(handle) || !record) return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_MONITOR)) return -EAGAIN;
    return hdmi_core_edid_get_status(record);
}

int hdmi_core_set_power(struct hdmi_core_client* handle, int value) {
    if (!hdmi_core_listed(handle) || (value != 0 && value != 1)) return -EINVAL;
    return hdmi_core_post(handle, HDMI_KIND_POWER, value, value ? HDMI_REQ_POWER_ON : HDMI_REQ_POWER_OFF,
                          [&] { Ghdmi_data.power = value; });
}

int hdmi_core_set_tmds(struct hdmi_core_client* handle, int value) {
    if (!hdmi_core_listed(handle) || (value != 0 && value != 1)) return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_TMDS)) {
        if (value != Ghdmi_data.last[HDMI_KIND_TMDS]) return -EIO;
        struct Shdmi_read_data record = {HDMI_KIND_TMDS, 0, value};
        unsigned long flags;
        local_irq_save(flags);
        handle->notify(&record, (int)sizeof record, handle->context);
        local_irq_restore(flags);
        return 0;
    }
    return hdmi_core_post(handle, HDMI_KIND_TMDS, value, value ? HDMI_REQ_TMDS_ON : HDMI_REQ_TMDS_OFF,
                          [&] { Ghdmi_data.tmds = value; });
}

int hdmi_core_set_reso(struct hdmi_core_client* handle, const struct hdmi_reso_data* record) {
    struct hdmi_reso_data reso;
    struct hdmi_monitor_status status;

    if (!hdmi_core_listed(handle) || !record) return -EINVAL;
    reso = *record;
    if (reso.format < 0 || reso.format > 4 || reso.aspect < 0 || reso.aspect > 1 || reso.system < 0 || reso.system > 1 ||
        reso.colour_space < 0 || reso.colour_space > 2 || reso.sink_kind < 0 || reso.sink_kind > 2)
        return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_RESO)) return -EIO;
    hdmi_core_edid_get_status(&status);
    if (reso.colour_space == 0) reso.colour_space = status.colour_space;
    if (reso.sink_kind == 0) reso.sink_kind = status.sink_kind;
    int id = hdmi_core_resolution_id(&reso);
    return hdmi_core_post(handle, HDMI_KIND_RESO, id, HDMI_REQ_RESO, [&] { Ghdmi_data.reso = reso; });
}

int hdmi_core_set_audio(struct hdmi_core_client* handle, const struct Shdmi_audio_data* record) {
    if (!hdmi_core_listed(handle) || !record || record->mute > 1 || record->ac3 > 1 || record->frequency > 1) return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_AUDIO)) return -EIO;
    struct Shdmi_audio_data audio = *record;
    int value = audio.mute ? 0 : (int)(1 + audio.frequency + 2 * audio.ac3);
    return hdmi_core_post(handle, HDMI_KIND_AUDIO, value, HDMI_REQ_AUDIO, [&] { Ghdmi_data.audio = audio; });
}

int hdmi_core_set_xvycc(struct hdmi_core_client* handle, const struct Shdmi_xvycc_data* record) {
    if (!hdmi_core_listed(handle) || !record || record->on < 0 || record->on > 1 || record->colorimetry < 0 ||
        record->colorimetry > 1)
        return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_XVYCC)) return -EIO;
    struct Shdmi_xvycc_data xvycc = *record;
    return hdmi_core_post(handle, HDMI_KIND_XVYCC, xvycc.on, HDMI_REQ_XVYCC, [&] { Ghdmi_data.xvycc = xvycc; });
}

int hdmi_core_set_srcdev(struct hdmi_core_client* handle, int value) {
    if (!hdmi_core_listed(handle)) return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_SRCDEV)) return -EIO;
    u8 code = (u8)(value & 0xFF);
    return hdmi_core_post(handle, HDMI_KIND_SRCDEV, code, HDMI_REQ_SRCDEV, [&] { Ghdmi_data.device_status[0] = code; });
}

int hdmi_core_set_content(struct hdmi_core_client* handle, int value) {
    // The AVI InfoFrame's CN field encodes five content values; others have no meaning.
    if (!hdmi_core_listed(handle) || value < HDMI_CONTENT_NONE || value > HDMI_CONTENT_GAME) return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_CONTENT)) return -EIO;
    return hdmi_core_post(handle, HDMI_KIND_CONTENT, value, HDMI_REQ_CONTENT, [&] { Ghdmi_data.content = value; });
}

int hdmi_core_set_dimension(struct hdmi_core_client* handle, int value) {
    if (!hdmi_core_listed(handle)) return -EINVAL;
    if (!hdmi_core_accepted(HDMI_COL_DIMENSION)) return -EIO;
    return hdmi_core_post(handle, HDMI_KIND_DIMENSION, value, HDMI_REQ_DIMENSION, [&] { Ghdmi_data.dimension = value; });
}

int hdmi_core_set_device_status(struct hdmi_core_client* handle, const u8* bytes) {
    unsigned long flags;

    if (!hdmi_core_listed(handle) || !bytes) return -EINVAL;
    local_irq_save(flags);
    memcpy(Ghdmi_data.device_status, bytes, HDMI_DEVICE_STATUS);
    Ghdmi_data.device_status[HDMI_DEVICE_STATUS - 1] = 0;
    local_irq_restore(flags);
    return 0;
}

int hdmi_core_set_register(struct hdmi_core_client* handle, struct hdmi_register_access* record) {
    if (!hdmi_core_listed(handle) || !record || record->count < 1 || record->count > 16) return -EINVAL;
    switch (record->direction) {
        case 0: return hdmi_core_register_write(record->address, record->data, (int)record->count);
        case 1: return hdmi_core_register_read(record->address, record->data, (int)record->count);
        default: return -EINVAL;
    }
}

int hdmi_core_set_ctmode(struct hdmi_core_client* handle, int value) {
    if (!hdmi_core_listed(handle) || (value != 0 && value != 1)) return -EINVAL;
    Ghdmi_data.ctmode = value;
    return 0;
}

// ---- module -------------------------------------------------------------------------------------------

int hdmi_core_proc_create(void);
void hdmi_core_proc_remove(void);

int hdmi_core_init_module(void) {
    memset(&Ghdmi_data, 0, sizeof Ghdmi_data);
    INIT_LIST_HEAD(&Ghdmi_data.clients);
    Ghdmi_data.dimension = HDMI_3D_OFF;
    init_waitqueue_head(&hdmi_core_released);
    return hdmi_core_proc_create();
}

void hdmi_core_exit_module(void) { hdmi_core_proc_remove(); }
