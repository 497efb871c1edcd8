// Shared between the sources of the mass-storage function; not an interface.
#pragma once

#include "drivers/usbg/usb_extcmd.h"
#include "drivers/usbg/platform_disk.h"
#include "drivers/usbg/usbdisk_gadget.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/cdrom.h"
#include "platform/klib/fs.h"
#include "platform/klib/timer.h"
#include "platform/klib/wait.h"

// ---- trace ----------------------------------------------------------------------------------------

#define STORAGE_TRACE_MODULE 41
enum storage_trace_file {
    STF_CTRL = 0,      // control node and gadget callbacks
    STF_MAINCNT = 1,
    STF_DRVCNT = 2,
    STF_SCSI = 3,
    STF_DVD = 4,
    STF_HARD = 5,      // platform disk commands
    STF_MBF = 6,
    STF_BDIO = 7,
};
#define STORAGE_TRACE_DEFAULT_SETTINGS 0x53u
#define STORAGE_TRACE_DEFAULT_MASK 0xFFFFFFFFu
#define STORAGE_TRACE_RECORD 32

void usbg_trace_init(u32 settings, u32 mask);
void usbg_trace_destroy(void);
void usbg_trace_set(u32 settings, u32 mask);
void usbg_trace_out(u8 module, int level, u8 kind, u16 file, u32 line);
void error_ep_request_put_message(int status);
#define STORAGE_ENTRY(file) usbg_trace_out(STORAGE_TRACE_MODULE, 3, 4, (file), __LINE__)
#define STORAGE_STEP(file) usbg_trace_out(STORAGE_TRACE_MODULE, 2, 3, (file), __LINE__)
#define STORAGE_FAIL(file) usbg_trace_out(STORAGE_TRACE_MODULE, 1, 2, (file), __LINE__)

// ---- message buffers --------------------------------------------------------------------------------

struct storage_mbf {
    u32 slot_size;
    u32 total;
    u32 free_bytes;
    u8* storage;
    u8* read_pos;
    u8* write_pos;
    u32 nonempty;
    wait_queue_head_t wq;
};
struct storage_mbf* cre_mbf(u32 slot_size, u32 slot_count);
void del_mbf(struct storage_mbf* mbf);
int snd_mbf(struct storage_mbf* mbf, const void* message, u32 length);  // 0 or -1
int rcv_mbf(struct storage_mbf* mbf, void* destination);                 // length or -1
#define STORAGE_MBF_SLOT 32
#define STORAGE_MBF_SLOTS 10

// A controller thread with its message buffer. The thread function reads `storage_thread`
// set before it starts; it completes `exited` as its last act.
struct completion;
struct storage_thread {
    struct storage_mbf* mbf;
    u32 exit_flag;
    struct completion* exited;
};
// Null when the buffer, the record or the thread cannot be made (nothing stays allocated).
struct storage_thread* storage_thread_create(int (*fn)(void*), struct storage_thread** slot);
// Waits until the thread has ended, then frees it.
void storage_thread_free(struct storage_thread** slot);

// ---- block I/O ---------------------------------------------------------------------------------------

#define STORAGE_CHUNK 65536u
int bdio_init(void);
void bdio_fin(void);
int bdio_read(struct file* file, void* buffer, u32 bytes, u64 offset);
int bdio_write(struct file* file, const void* buffer, u32 bytes, u64 offset);

// ---- units and commands --------------------------------------------------------------------------------

struct storage_drvcnt_cb;
struct storage_cmd;

struct storage_unit_desc {
    char* path;
    u32 kind;
    u32 inquiry_length;
    u8* inquiry;
    u32 eject_blocks;
    u8 block_length[3];
    u8 read_only;
    u8 removal_kind;
    u8 cache_flush;
    u8 prevent_allowed;
    u8 serial[12];
};

enum storage_media_state { MEDIA_NONE = 0, MEDIA_OPEN = 1, MEDIA_REMOVED = 2, MEDIA_UNUSABLE = 3 };
enum storage_eject_state { EJECT_RUNNING = 0, EJECT_STOPPED = 1, EJECT_EJECTED = 2 };

#define STORAGE_ATTR_PAGE 96

struct storage_unit {
    struct storage_drvcnt_cb* cb;
    u8* send_buf;
    u8* recv_buf;
    u8* read_buf1;
    u8* read_buf2;
    struct storage_unit_desc desc;
    struct file* filp;
    u32 last_lba;
    u32 block_size;
    u32 block_count;
    u32 write_protected;
    u32 medium_type;
    u32 media_state;
    u32 eject_state;
    u32 medium_changed;
    u8* attr_page;
    u8 capacity[8];
    u8 sense[3];
    u8 dvd_sense[64];
    u8 sense_from_current;
    u8* cur_read_buf;
    u64 window_start;
    u64 window_end;
    int (*cont)(struct storage_cmd* cmd);
    u64 pos;
    u32 remaining;
    u32 dvd_blocks;
    u32 moved;
    u8 extcmd_busy;
    u8 accessed;
    u8 removal_prevented;
    u8 drive_reset;
    u8 dvd_cdb[16];  // the CDB of a chunked DVD transfer
};

enum storage_dir { DIR_NONE = 0, DIR_IN = 1, DIR_OUT = 2 };
enum storage_status { ST_PASSED = 0, ST_FAILED = 1, ST_PHASE = 2, ST_MORE = 3 };

struct storage_cmd {
    struct storage_unit* unit;
    const u8* cbw;
    const u8* cdb;
    u8 cdb_length;
    u32 dir;
    u32 host_length;
    u8* data;
    u8 status;
    u32 moved;
    void (*read_ahead)(struct storage_unit* unit);
    struct storage_unit* read_ahead_arg;
};

struct storage_drvcnt_cb {
    u32 highest_lun;
    struct storage_unit* units[STORAGE_MAX_UNITS];
    struct storage_cmd* cmd;
    u32 ext_count;
    u8 ext_opcode;
    struct file* extcmd;
};
extern struct storage_drvcnt_cb* storage_drvcnt;

// Sense helpers.
void storage_set_sense(struct storage_unit* unit, u8 key, u8 code, u8 qualifier);
#define SENSE(unit, k, c, q) storage_set_sense((unit), (k), (c), (q))

// Drive commands (ATA, platform disk, DVD).
int flushCache_ata_cmn(struct storage_unit* unit);
int idleImmediate_ata_cmn(struct storage_unit* unit);
int standbyImmediate_ata_cmn(struct storage_unit* unit);
int storage_read_hard(struct file* file, void* buffer, u32 bytes, u64 offset);
int storage_write_hard(struct file* file, const void* buffer, u32 bytes, u64 offset);
int storage_hard_open_check(struct file* file);
int storage_hard_capacity(struct file* file, u32* last);
int atapi_dvd_reset(struct storage_unit* unit);
int atapi_dvd_set_dma(struct storage_unit* unit);
int atapi_dvd_set_write_protect(struct storage_unit* unit, int flag);
int atapi_dvd_synchronize_cache(struct storage_unit* unit);
void execPacketCmd_dvd(struct storage_cmd* cmd);
void storage_dvd_passthrough(struct storage_cmd* cmd);

#define ATA_CMD_FLUSH_CACHE 0xE7
#define ATA_CMD_IDLE_IMMEDIATE 0xE1
#define ATA_CMD_STANDBY_IMMEDIATE 0xE0

// Medium reads and writes: bytes moved, or a value that is not `bytes`.
int storage_read_cmn(struct storage_unit* unit, struct file* file, void* buffer, u32 bytes, u64 offset);
int storage_write_cmn(struct storage_unit* unit, struct file* file, const void* buffer, u32 bytes, u64 offset);
int storage_file_ioctl(struct file* file, unsigned int cmd, void* arg);

// Extension commands.
void storage_drvcnt_extcmdOpen(void);
void storage_drvcnt_extcmdClose(void);
void storage_drvcnt_extcmdCancel(void);
void extCmd_std(struct storage_cmd* cmd);
void extCmd_ata(struct storage_cmd* cmd);

// SCSI command tables by kind.
void storage_exec_card(struct storage_cmd* cmd);
void storage_exec_disk(struct storage_cmd* cmd);
void requestSense_std(struct storage_cmd* cmd);

// Drive controller.
typedef void (*storage_result_cb)(int result, u32 flag);
typedef void (*storage_stop_cb)(int result);
typedef void (*storage_step_cb)(int result, u32 residue, u8 status, u8* data);
struct storage_cmd_record {
    u32 host_length;
    const u8* cbw;
    const u8* cdb;
    u8 cdb_length;
    u8 lun;
    u32 dir;
};
struct storage_buffer_area {
    u8* send_buf;
    u8* recv_buf;
    u32 ext_count;
    u8 ext_opcode;
};
struct storage_unit_buffers {
    u8* read_buf1;
    u8* read_buf2;
    const struct storage_unit_record* record;  // kernel copy, path and INQUIRY copied too
};
int storage_drvcnt_setInitInfo(u32 highest, const struct storage_buffer_area* area,
                               const struct storage_unit_buffers* units);
void storage_drvcnt_clearInitInfo(void);
int storage_drvcnt_allocThread(void);
void storage_drvcnt_freeThread(void);
u8* storage_drvcnt_getReceiveBufP(u32 lun);
void storage_drvcnt_setMediaAccess(struct storage_unit* unit);
void storage_drvcnt_checkMediaAccess(u8* out);
void storage_drvcnt_reqStopThread(storage_stop_cb cb);
void storage_drvcnt_startDrvCnt(storage_result_cb cb);
void storage_drvcnt_stopDrvCnt(storage_stop_cb cb);
void storage_drvcnt_reqSetMediaStatus(storage_result_cb cb, u32 lun, u32 status);
// 0 when the step request was queued, -1 when it was lost (the callback never comes).
int storage_drvcnt_sndCmdPacket(storage_step_cb cb, const struct storage_cmd_record* record);
int storage_drvcnt_sndCmdContinue(storage_step_cb cb);

// Main controller.
struct storage_ep_ctx {
    struct usb_request* req;
};
int storage_maincnt_setInitInfo(u32 highest);
void storage_maincnt_clearInitInfo(void);
int storage_maincnt_allocThread(void);
void storage_maincnt_freeThread(void);
// Ends a main thread that has no drive controller to stop, and frees it.
void storage_maincnt_abortThread(void);
void storage_maincnt_setEp(struct usb_ep* ep, u32 slot);
struct usb_ep* storage_maincnt_getEp(u32 slot);
void storage_maincnt_clearEp(void);
void storage_set_waitResetRecovery(void);
void storage_probeMassStorage(void);
void storage_reqRemoveMassStorage(void);
void storage_maincnt_reqStart(void);
void storage_maincnt_reqStop(void);
void storage_maincnt_reqSetMediaStatus(u32 lun, u32 status);
void storage_maincnt_compMassStorageReset(void);
void storage_maincnt_compResetRecovery(void);
void storage_maincnt_epClearHalt(u32 slot);
u32 storage_maincnt_highest(void);

// Gadget callbacks.
void storage_start(struct usb_gadgetcore_driver* drv, u8 param, u8 count, struct usb_ep** eps);
void storage_stop(struct usb_gadgetcore_driver* drv);
void storage_ep_set_halt(struct usb_gadgetcore_driver* drv, struct usb_ep* ep);
void storage_ep_clear_halt(struct usb_gadgetcore_driver* drv, struct usb_ep* ep);
int storage_class(struct usb_gadgetcore_driver* drv, const u8* setup, struct usb_ep* ep0);
extern u8 storage_wait_reset;
extern u8 storage_bulk_in_halt_pending;
extern u8 storage_bulk_out_halt_pending;
// Counts the Bulk-Only resets outside recovery; read and written with interrupts disabled.
extern u32 storage_reset_count;

// Control node: the opener's function and notifications.
struct storage_ctrl {
    u32 highest_lun;
    u32 removed;
    wait_queue_head_t wq;
    struct usbg_function* fn;
};
extern struct storage_ctrl* storage_ctrl_rec;
void storage_notify(u32 number, u32 length, const void* data);
void storage_exec_remove(void);
void storage_storageIn(void);
void storage_storageOut(void);
void storage_comp_setMediaStatus(int result);
