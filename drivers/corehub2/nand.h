// The internal-flash stack of corehub2_drv: the NAND controller platform services
// ("emc"), the OneNAND Assist engine, the OneNAND device and its command engine and
// operations, and the block metadata routines the translation layer uses.
#pragma once

#include "drivers/corehub2/led.h"
#include "platform/klib/dma.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/module.h"
#include "platform/klib/wait.h"

// Exported to the modules loaded after this one, by their kernel names.
#define NAND_EXPORTED extern "C" __attribute__((visibility("default")))

// Message classes of the module parameter debug_flag.
#define NAND_DBG_ERROR 0x01
#define NAND_DBG_FAIL 0x02
#define NAND_DBG_TABLE 0x04
#define NAND_DBG_USERAREA 0x08
#define NAND_DBG_INFO 0x10
extern unsigned int debug_flag;
#define nand_dbg(bit, ...)                          \
    do {                                            \
        if (debug_flag & (bit)) printk(__VA_ARGS__); \
    } while (0)

// ---- NAND controller platform services (nand/platform/emc) ------------------------------------

struct onenand_lli {  // a DMA link item
    u32 src;
    u32 dst;
    u32 next;
    u32 control;
};

struct nand_platform_ops {
    void (*flushfifo)(void);
    void (*syncburst)(int on);
    void (*dmaclear)(void);
    void (*dmastart)(struct onenand_lli* item, int direction);
    void (*dmastop)(void);
    void (*dmasetup)(struct onenand_lli* item, u32 src, u32 dst, u32 next, u32 bytes, int interrupt);
    int (*dmastat)(void);
    int (*probeirq)(void);
    void (*clearirq)(void);
    int (*pollirq)(void);
    void (*maskirq)(int enable);
    int (*elapse_timer)(int n);
};

struct nand_platform_data {
    const struct nand_platform_ops* ops;
    u32 window_base;
    u32 window_size;
    void __iomem* window;
    unsigned int irq;
    unsigned int dma_irq;
    int assist;
    unsigned int assist_irq;
    u32 bootdata_base;
    u32 bootdata_size;
    void* bootdata;
};

extern const struct nand_platform_ops emc_ops;
extern struct nand_platform_data emc_platform_data;
#define EMC_DMA_CHANNEL 6
#define EMC_DMA_LLI_PHYS (0x78008000 + 0x100 + 0x20 * EMC_DMA_CHANNEL + 0x08)
#define EMC_TIMER_UNIT 2000  // counter ticks per timer unit

// The access lamp (the LED core's access LED; handle -1: none).
extern int nand_led_handle;
extern int nand_lamp_lit;
void acclamp(int on);

// ---- OneNAND device ------------------------------------------------------------------------------

#define ONENAND_MAGIC 0x4EC14EF0
#define ONENAND_MAX_SG 128
#define ONENAND_LLI_MAX 128

struct onenand_device;
struct onenand_cmd;
typedef void (*onenand_fill_fn)(struct onenand_device*, struct onenand_cmd*);

// Command types.
enum {
    ONENAND_LOAD = 0,
    ONENAND_PROGRAM = 1,
    ONENAND_LOAD_SPARE = 2,
    ONENAND_PROGRAM_SPARE = 3,
    ONENAND_PROGRAM_SPARE_FILL = 4,
    ONENAND_COPYBACK = 5,
    ONENAND_COPY_DATA = 6,
    ONENAND_ERASE = 7,
    ONENAND_UNLOCK = 8,
    ONENAND_LOCK = 9,
    ONENAND_RESET = 10,
    ONENAND_PROGRAM_MARKED = 11,
    ONENAND_CACHE_READ = 12,
    ONENAND_FINISH_CACHE = 13,
    ONENAND_LOAD_OVERWRITE = 14,
    ONENAND_OVERWRITE = 15,
    ONENAND_MULTI_ERASE = 16,
    ONENAND_ERASE_VERIFY = 17,
    ONENAND_TYPES
};

// Command flags.
#define CMD_LAST_TRY 0x0001
#define CMD_IGNORE_SOFT_ECC 0x0002
#define CMD_IGNORE_ECC 0x0004
#define CMD_TOLERATE_FAIL 0x0008
#define CMD_CONTINUE 0x0100
#define CMD_OVERWRITE 0x0200
#define CMD_UNLOCK_BEFORE 0x1000
#define CMD_LOCK_AFTER 0x2000
#define CMD_ASSIST 0x4000

// Failure flags of a control block.
#define CB_FAILED 0x1
#define CB_ECC 0x2
#define CB_TOLERATED 0x4

struct onenand_cmd {
    struct onenand_cmd* next;
    int type;
    unsigned int flags;
    unsigned int block;  // types 16, 17: see list
    unsigned int sector;
    unsigned int nsect;
    onenand_fill_fn fill;  // type 4, 11
    unsigned int value1;   // logical block for fills, destination block for copies
    unsigned int value2;
    int tag;
    const void* data;  // types 16, 17: the u16 block list (nsect blocks); type 3: the spare bytes
};

struct onenand_cb {
    struct onenand_cmd* cur;
    wait_queue_head_t wq;
    int done;
    int tag;
    unsigned int failure;
    u16 status;
    u16 ecc;
};

// Where the data of the current transfer comes from or goes to.
struct onenand_engine {
    u16 code;
    unsigned int block, dst_block;
    unsigned int sector;   // next sector of the command's range to load or program
    unsigned int rest;     // sectors of the range not yet loaded or programmed
    unsigned int step;     // sectors of the step in progress on the chip
    unsigned int buffer;   // chip buffer of the step in progress (0 or 1)
    int chip_busy;
    int dma_busy;
    unsigned int dma_sectors;  // sectors of the DMA in progress
    unsigned int dma_buffer;
    int ready;                 // a step waits: loaded for DMA (reads) or filled for program (writes)
    unsigned int ready_sectors, ready_buffer, ready_sector;
    unsigned int dma_rest;     // sectors not yet moved by DMA
    unsigned int moved;        // sectors of the chain's transfer moved by DMA since its start
    unsigned int dma_sector;   // next sector of the range for DMA (writes)
    int sg_index;              // scatter-list cursor
    unsigned int sg_offset;
    int copy_phase;            // type 6: 0 load, 1 program
    unsigned int list_index;
    unsigned int overwrite_offset;  // type 15: first sector of the new data in the page
    int direction;             // 0 none, 1 chip to memory, 2 memory to chip
    int cache_read;            // a cache read (0x0E) was issued and not yet ended by 0x0C
};

struct ona_engine;
struct onenand_ops;
struct mms_onenand_ops;
struct mms_device;

struct onenand_device {
    u32 magic;
    struct module* owner;
    struct nand_platform_data* pdata;
    void __iomem* base;
    unsigned int nblocks;
    unsigned int block_size;
    unsigned int block_shift;
    unsigned int sector_mask;
    unsigned int sectors_per_block;
    unsigned int page_size;
    unsigned int spare_per_sector;
    unsigned int heads;
    unsigned int sectors_per_track;
    int cache_read;
    const struct onenand_ops* ops;
    u16 user_area;
    struct scatterlist sg[ONENAND_MAX_SG];
    int sg_count;
    const u8* attached_spare;
    const struct mms_onenand_ops* mms_ops;
    struct mms_device* mms;
    unsigned int sectors_per_page, page_mask, page_shift, buffer_toggle, spare_per_page;
    u16 sysconf1;
    struct onenand_cb cb;
    int chain_active;  // a chain was started and not yet waited for
    struct onenand_cmd cmds[4];
    struct onenand_engine eng;
    struct onenand_lli* lli;  // DMA link items (DMA zone)
    struct ona_engine* ona;
    struct tasklet_struct tasklet;
    unsigned long tasklet_scheduled;
};

// The operation table (interrupt and polling forms).
struct onenand_ops {
    int (*read_sg)(struct onenand_device*, unsigned int block, unsigned int sector, unsigned int count, unsigned int* done);
    int (*write_sg)(struct onenand_device*, unsigned int block, unsigned int sector, unsigned int count);
    int (*read_sectors)(struct onenand_device*, unsigned int block, unsigned int sector, void* buffer, unsigned int count,
                        unsigned int* done);
    int (*write_sectors)(struct onenand_device*, unsigned int block, unsigned int sector, const void* buffer,
                         unsigned int count);
    int (*copy_sectors)(struct onenand_device*, unsigned int source, unsigned int sector, unsigned int count,
                        unsigned int destination, int with_spare);
    int (*read_extra)(struct onenand_device*, unsigned int block, unsigned int sector, void* buffer, unsigned int count);
    int (*write_extra)(struct onenand_device*, unsigned int block, unsigned int sector, const void* buffer,
                       unsigned int count);
    int (*erase_block)(struct onenand_device*, unsigned int block);
    int (*erase_multi_block)(struct onenand_device*, const u16* list, int n);
    int (*is_badblock)(struct onenand_device*, unsigned int block);
    int (*reset)(struct onenand_device*);
    int (*lock)(struct onenand_device*);
    int (*unlock)(struct onenand_device*);
    int (*lock1)(struct onenand_device*, unsigned int block, int lock);
    int (*set_poll)(struct onenand_device*, int mode);
    int (*suspend)(struct onenand_device*);
    int (*resume)(struct onenand_device*);
};

extern const struct onenand_ops onenand_intr_ops;
extern const struct onenand_ops onenand_poll_ops;

NAND_EXPORTED struct onenand_device* onenand_register(struct nand_platform_data* pdata);
NAND_EXPORTED int onenand_unregister(struct onenand_device* dev);
int set_poll(struct onenand_device* dev, int mode);
void onenand_exec_cmd(struct onenand_device* dev, struct onenand_cb* cb);
int sleep_until_done(struct onenand_device* dev);
void onenand_dump_regs(struct onenand_device* dev, unsigned int bit);
// Polled single-block lock or unlock; 0 or -1.
int onenand_lock1_core(struct onenand_device* dev, unsigned int block, int lock);
// Fills the device's scatter list from a request's or a buffer's segments.
void onenand_set_buffer(struct onenand_device* dev, dma_addr_t address, unsigned int length);

// OneNAND registers (byte offsets in the window; 16 bits wide).
#define ONENAND_DATARAM 0x00400
#define ONENAND_SPARERAM 0x10020
#define ONENAND_REG_MANUFACTURER 0x1E000
#define ONENAND_REG_DEVICE_ID 0x1E002
#define ONENAND_REG_VERSION 0x1E004
#define ONENAND_REG_BUFFER_SIZE 0x1E006
#define ONENAND_REG_SA1 0x1E200
#define ONENAND_REG_SA3 0x1E204
#define ONENAND_REG_SA4 0x1E206
#define ONENAND_REG_SA8 0x1E20E
#define ONENAND_REG_START_BUFFER 0x1E400
#define ONENAND_REG_COMMAND 0x1E440
#define ONENAND_REG_SYSCONF1 0x1E442
#define ONENAND_REG_STATUS 0x1E480
#define ONENAND_REG_INTERRUPT 0x1E482
#define ONENAND_REG_START_BLOCK 0x1E498
#define ONENAND_REG_WP_STATUS 0x1E49C
#define ONENAND_REG_ECC_STATUS 0x1FE00

#define ONENAND_STATUS_ERROR 0x0400
#define ONENAND_LOAD_ERROR(status) (((status) & 0xFE80) == 0x2400)
#define ONENAND_INT_DONE 0x8000
#define ONENAND_SYSCONF1_INT 0x0020

static inline u16 onenand_read(struct onenand_device* dev, unsigned int reg) {
    return readw((u8 __iomem*)dev->base + reg);
}
static inline void onenand_write(struct onenand_device* dev, unsigned int reg, u16 value) {
    writew(value, (u8 __iomem*)dev->base + reg);
}
static inline u16 onenand_sa8(struct onenand_device* dev, unsigned int sector) {
    return (u16)((sector & dev->page_mask) | ((sector & ~dev->page_mask) << dev->page_shift));
}
static inline unsigned int onenand_buffer_offset(struct onenand_device* dev, unsigned int buffer) {
    return buffer ? (ONENAND_DATARAM ^ dev->buffer_toggle) : ONENAND_DATARAM;
}
static inline unsigned int onenand_spare_offset(struct onenand_device* dev, unsigned int buffer) {
    return ONENAND_SPARERAM + buffer * dev->spare_per_page;
}

// ---- OneNAND Assist ---------------------------------------------------------------------------------

struct ona_engine {
    int (*init)(struct ona_engine*);
    int (*start)(struct onenand_device*, struct ona_engine*, struct onenand_cmd*);
    irqreturn_t (*irq)(int irq, void* dev_id);
    void (*dumpreg)(void);
    const u32* firm;
    void __iomem* sram;
    struct onenand_lli* lli;  // 2 KiB of link items (DMA zone)
};

// The checks every flash interrupt handler makes first: a device, its magic and the line
// it was registered for, each refusal logged with the handler's own text. 1 when it may go on.
struct nand_irq_texts {
    const char* no_device;
    const char* wrong_magic;  // %x: the magic found
    const char* wrong_irq;    // %d: the line
};
enum nand_irq_line { NAND_IRQ_COMMAND, NAND_IRQ_DMA, NAND_IRQ_ASSIST };
int nand_irq_ok(struct onenand_device* dev, int irq, enum nand_irq_line which, const struct nand_irq_texts* texts);

struct ona_engine* ona_register(struct onenand_device* dev);
void ona_unregister(struct onenand_device* dev);
int ona_init(struct ona_engine* ona);
void ona_irq(struct onenand_device* dev, int enable);
void ona_stop(struct onenand_device* dev);
// Continues the command chain after a descriptor finished (interrupt context).
void onenand_next_cmd(struct onenand_device* dev);

// ---- block metadata (mms_onenand_ops) -----------------------------------------------------------------

struct mms_tables;
struct mms_onenand_ops {
    int (*load_meta)(struct onenand_device*, struct mms_tables*, u8* sector_buffer);
    int (*read_lbn)(struct onenand_device*, unsigned int block, u16* lbn);
    int (*is_badblock)(struct onenand_device*, unsigned int block);
    int (*mark_badblock)(struct onenand_device*, unsigned int block);
    int (*assign_block)(struct onenand_device*, unsigned int block, unsigned int logical, unsigned int origin, int phase);
    void (*set_extra)(struct onenand_device*, u8* spare, u16 word, u8 byte);
    int (*rewrite)(struct onenand_device*, unsigned int fresh, unsigned int sector, unsigned int count, unsigned int old,
                   unsigned int logical, int last);
    int (*write_sectors)(struct onenand_device*, unsigned int block, unsigned int sector, const void* buffer,
                         unsigned int count, int mode);
    int (*copy_sectors)(struct onenand_device*, unsigned int source, unsigned int sector, unsigned int count,
                        unsigned int destination);
    int (*is_dirty)(struct onenand_device*, unsigned int block, unsigned int sector);
};

// The tables the boot data fill.
struct mms_tables {
    u16* lpt;
    u16* free_table;
    u16* bad_table;
    u16 free_count;
    u16 bad_count;
};

extern const struct mms_onenand_ops mms_onenand_ops;
#define MMS_NO_BLOCK 0xFFFF
