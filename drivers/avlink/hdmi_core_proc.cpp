// /proc/driver/hdmi: a keyword written selects what the next read shows ("reg" the
// transmitter's register pages, "data" the core's chart, settings and sink, "edid" a fresh
// decode of the sink's EDID, "edidreg" its raw blocks); a read builds the whole text once
// and serves it in slices.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "drivers/avlink/hdmi_core_status.h"
#include "platform/klib/fs.h"
#include "platform/klib/proc_fs.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"

#define HDMI_PROC_BUFFER 10240
// These numbers are the positions of the keywords in hdmi_write_proc, so both lists must change
// together. Mode 0 has no case in hdmi_proc_generate and shows the default line.
#define HDMI_MODE_MEM 0
#define HDMI_MODE_REG 1
#define HDMI_MODE_DATA 2
#define HDMI_MODE_EDID 3
#define HDMI_MODE_EDIDREG 4

// Carries the text from one read call to the next. buffer is non-null only between the first slice
// and the last, and hdmi_read_proc uses that to tell whether a read is under way.
struct hdmi_proc_holder {
    int size;
    // Total length of the text; it is not counted down as slices are served.
    int remaining;
    char* buffer;
};

static int hdmi_proc_mode = HDMI_MODE_REG;
static struct proc_dir_entry* hdmi_proc_entry;

// Indexed by the last requested resolution; hdmi_proc_data checks against 15, so a new name needs
// that bound raised too.
static const char* const hdmi_proc_reso_names[15] = {
    "UNSET",           "720x480i 60hz",   "720x576i 50hz",   "720x480iwide 60hz", "720x576i wide 50hz",
    "720x480p 60hz",   "720x576p 50hz",   "720x480p wide 60hz", "720x576p wide 50hz", "1920x1080i 60hz",
    "1920x1080i 50hz", "1280x720p 60hz",  "1280x720p 50hz",  "1920x1080p 60hz",   "1920x1080p 50hz",
};
static const char* const hdmi_proc_content_names[5] = {"UNSET", "GRAPHICS", "PHOTO", "CINEMA", "GAME"};

// Appends to the text, cut at the buffer's end.
struct hdmi_proc_text {
    char* buffer;
    int size;
    int length;
};

__attribute__((format(printf, 2, 3))) static void hdmi_proc_add(struct hdmi_proc_text* t, const char* format, ...) {
    va_list args;
    int room = t->size - t->length;
    // One byte left can hold only the terminator, so the text is full.
    if (room <= 1) return;
    va_start(args, format);
    int n = vsnprintf(t->buffer + t->length, (size_t)room, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length it wanted, not what it stored. With room for 10 and 25 wanted,
    // 9 characters went in, so 9 is added; room is then 1 and later calls do nothing.
    t->length += n < room ? n : room - 1;
}

// Used with 128 or 256 bytes. Each row opens with its own newline, so the last row needs the one
// after the loop.
static void hdmi_proc_hex_page(struct hdmi_proc_text* t, const u8* bytes, int count) {
    hdmi_proc_add(t, "   | 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    hdmi_proc_add(t, "---+--------------------------------------------------");
    for (int i = 0; i < count; i++) {
        if (i % 16 == 0) hdmi_proc_add(t, "\n %02X|", i);
        hdmi_proc_add(t, " %02X", bytes[i]);
    }
    hdmi_proc_add(t, "\n");
}

static void hdmi_proc_read_page(u8 device, u8* page) {
    // Reading stops at the first burst that fails; the part of the page not yet reached then shows
    // as 00.
    memset(page, 0, 256);
    for (int offset = 0; offset < 256; offset += 16)
        if (hdmi_tx_trans_register_read(0, (u32)device << 8 | (u32)offset, page + offset, 16) != 0) break;
}

static void hdmi_proc_reg(struct hdmi_proc_text* t) {
    static const u8 devices[] = {0x72, 0x70, 0x7E, 0x7C};
    u8 page[256];

    for (u8 device : devices) {
        u8 byte;
        // Only the packet page needs the hold. If 7244 cannot be read there is no value to put
        // back, so the page is then read plainly.
        if (device == 0x70 && hdmi_tx_trans_register_read(0, 0x7244, &byte, 1) == 0) {
            // The packet buffers read back only while their update is held.
            byte &= (u8)~0x01;
            hdmi_tx_trans_register_write(0, 0x7244, &byte, 1);
            hdmi_proc_read_page(device, page);
            byte |= 0x01;
            hdmi_tx_trans_register_write(0, 0x7244, &byte, 1);
            // Both registers are then written from the driver's shadows, so the chip ends up with
            // what the tasks last set and not with the value read above.
            hdmi_tx_trans_register_write(0, 0x7240, hdmi_tx_shadow_byte(0x7240), 1);
            hdmi_tx_trans_register_write(0, 0x7244, hdmi_tx_shadow_byte(0x7244), 1);
        } else {
            hdmi_proc_read_page(device, page);
        }
        hdmi_proc_add(t, "\nDevice Address [0x%02X]\n", device);
        hdmi_proc_hex_page(t, page, 256);
    }
}

static const char* on_off(int on) { return on ? "ON" : "OFF"; }
static const char* support(int on) { return on ? "SUPPORT" : "not support"; }

static void hdmi_proc_data(struct hdmi_proc_text* t) {
    struct hdmi_core_chart chart;
    struct hdmi_monitor_status m;
    const struct hdmi_core_data* d = &Ghdmi_data;

    hdmi_core_get_state_chart_data(&chart);
    hdmi_core_edid_get_status(&m);
    hdmi_proc_add(t, "\n********** State Chart Information ***********\n");
    hdmi_proc_add(t, " current status  [%s]\n", hdmi_core_state_names[chart.current]);
    hdmi_proc_add(t, " final   status  [%s]\n", hdmi_core_state_names[chart.final_state]);
    if (chart.transing) {
        hdmi_proc_add(t, "\n transing to [%s]\n", hdmi_core_state_names[chart.transing_to]);
        hdmi_proc_add(t, " trans sequence number [%d]\n", chart.step);
    }
    hdmi_proc_add(t, "\n********** Request Entry Information ***********\n");
    for (int slot = 0; slot < HDMI_SLOTS; slot++)
        if (chart.slots[slot]) hdmi_proc_add(t, " request entry [%s]\n", hdmi_core_slot_names[slot]);
    hdmi_proc_add(t, "\n********** Execute Task Information ***********\n");
    for (int category = 0; category < HDMI_CATEGORIES; category++) {
        int id = chart.task_id[category];
        // The closing bracket sits inside the strings, padded to eight characters each, so the
        // columns line up. An id outside the table shows the name of task 0.
        hdmi_proc_add(t, " task category [%s task [%s]", category == HDMI_CAT_DETECT ? "DETECT] " : "REQUEST]",
                      hdmi_core_task_names[id >= 0 && id < HDMI_TASK_IDS ? id : 0]);
        if (id) hdmi_proc_add(t, " state[%s]", chart.stop[category] ? "CANCEL" : "EXECUTE");
        hdmi_proc_add(t, "\n");
    }
    hdmi_proc_add(t, "\n********** Edid Data Information ***********\n");
    hdmi_proc_add(t, " Kind             = %s\n", m.sink_kind == 2 ? "DVI" : "HDMI");
    hdmi_proc_add(t, " Color Space      = %s\n", m.colour_space == 1 ? "Ycbcr" : "RGB");
    // Bits 0 to 4 become d1 to d5: a value of 0x05 prints d1:1 d2:0 d3:1 d4:0 d5:0.
    hdmi_proc_add(t, " montype60HZ      = d1:%d d2:%d d3:%d d4:%d d5:%d\n", m.formats60 & 1, (m.formats60 >> 1) & 1,
                  (m.formats60 >> 2) & 1, (m.formats60 >> 3) & 1, (m.formats60 >> 4) & 1);
    hdmi_proc_add(t, " montype50HZ      = d1:%d d2:%d d3:%d d4:%d d5:%d\n", m.formats50 & 1, (m.formats50 >> 1) & 1,
                  (m.formats50 >> 2) & 1, (m.formats50 >> 3) & 1, (m.formats50 >> 4) & 1);
    hdmi_proc_add(t, " xvYCC itu709     = 0x%04X\n", m.xvycc709);
    hdmi_proc_add(t, " xvYCC itu601     = 0x%04X\n", m.xvycc601);
    hdmi_proc_add(t, " sRGB             = 0x%04X\n", m.sycc601);
    hdmi_proc_add(t, " Adobe YCC601     = 0x%04X\n", m.adobe_ycc601);
    hdmi_proc_add(t, " Adobe RGB        = 0x%04X\n", m.adobe_rgb);
    hdmi_proc_add(t, " Manufacture      = %s\n", m.maker ? "QIRU" : "NOT QIRU");
    hdmi_proc_add(t, " Support 3D       = %s\n", m.present3d ? "Support" : "NOT Support");
    hdmi_proc_add(t, " Content Type :\n");
    hdmi_proc_add(t, "               Graphics = %s\n", support(m.content_types & 1));
    hdmi_proc_add(t, "               Photo    = %s\n", support(m.content_types & 2));
    hdmi_proc_add(t, "               Cinema   = %s\n", support(m.content_types & 4));
    hdmi_proc_add(t, "               Game     = %s\n", support(m.content_types & 8));
    hdmi_proc_add(t, " AudioMode        = %s\n", m.ac3 ? "LPCM/AC3" : "LPCM");

    int reso = d->last[HDMI_KIND_RESO];
    int content = d->last[HDMI_KIND_CONTENT];
    hdmi_proc_add(t, "\n*********** Set Data Information ***********\n");
    // Checked at both ends before indexing, since the value is a signed int that need not be a
    // valid choice.
    hdmi_proc_add(t, " RESO             = %s\n", reso >= 0 && reso < 15 ? hdmi_proc_reso_names[reso] : "UNSET");
    hdmi_proc_add(t, " TMDS             = %s\n", on_off(d->last[HDMI_KIND_TMDS]));
    hdmi_proc_add(t, " xvYCC            = %s\n", on_off(d->xvycc.on));
    hdmi_proc_add(t, " Device Power     = %s\n", on_off(d->last[HDMI_KIND_POWER]));
    hdmi_proc_add(t, " AC3              = %s\n", on_off((int)d->audio.ac3));
    hdmi_proc_add(t, " Audio            = %s\n", d->audio.mute ? "MUTE" : "UNMUTE");
    hdmi_proc_add(t, " Audio Freq       = %s\n", d->audio.frequency ? "32K" : "48K");
    hdmi_proc_add(t, " Content Type     = %s\n", content >= 0 && content < 5 ? hdmi_proc_content_names[content] : "UNSET");
    hdmi_proc_add(t, " 3D mode          = %s", d->dimension == HDMI_3D_OFF             ? "2D\n"
                                               : d->dimension == HDMI_3D_SIDE_BY_SIDE ? "3D Side By Side Half\n"
                                                                                       : "Not Setting\n");
    // Byte 0 of device_status is the source device, so the name starts at byte 1. It may fill the
    // rest with no terminator, which is why a copy one byte longer is closed with 0.
    char name[HDMI_DEVICE_STATUS];
    memcpy(name, d->device_status + 1, HDMI_DEVICE_STATUS - 1);
    name[HDMI_DEVICE_STATUS - 1] = 0;
    hdmi_proc_add(t, "\n********** Other Data Information **********\n");
    hdmi_proc_add(t, " Error            = %04X\n", (unsigned)d->last[HDMI_KIND_ERROR]);
    hdmi_proc_add(t, " Product name     = %s\n", name);
    hdmi_proc_add(t, " SrcDevice        = 0x%04X\n", (unsigned)d->last[HDMI_KIND_SRCDEV]);
    hdmi_proc_add(t, "\n********* Moniter Data Information *********\n");
    // -1 stands for no hot plug; any other value is the sink's physical address, printed two lines
    // below.
    hdmi_proc_add(t, " HPD              = %s\n", d->last[HDMI_KIND_MONITOR] != -1 ? "HPD_ENABLE" : "HPD_DISABLE");
    hdmi_proc_add(t, " RSEN             = %s\n", d->last[HDMI_KIND_RSEN] ? "RSEN_ENABLE" : "RSEN_DISABLE");
    hdmi_proc_add(t, " PhysicalAddr     = 0x%04X\n", (unsigned)d->last[HDMI_KIND_MONITOR]);
}

static void hdmi_proc_edid(struct hdmi_proc_text* t, bool raw);

static void hdmi_proc_generate(struct hdmi_proc_text* t) {
    switch (hdmi_proc_mode) {
        case HDMI_MODE_REG: hdmi_proc_reg(t); break;
        case HDMI_MODE_DATA: hdmi_proc_data(t); break;
        case HDMI_MODE_EDID: hdmi_proc_edid(t, false); break;
        case HDMI_MODE_EDIDREG: hdmi_proc_edid(t, true); break;
        default: hdmi_proc_add(t, "deprecated\n"); break;
    }
}

// A long text takes several calls with a growing offset. Offset 0 builds it, later calls copy from
// the same buffer so that the slices belong to one text, and the call that reaches the end frees
// it.
static int hdmi_read_proc(char* page, char** start, off_t offset, int count, int* eof, void* data) {
    struct hdmi_proc_holder* holder = (struct hdmi_proc_holder*)Ghdmi_data.proc_holder;
    int length, served;

    (void)data;
    // Allocated once and kept until hdmi_core_proc_remove; kzalloc leaves buffer null, meaning no
    // read under way.
    if (!holder) {
        holder = (struct hdmi_proc_holder*)kzalloc(sizeof *holder, GFP_KERNEL);
        if (!holder) return -ENOMEM;
        holder->size = HDMI_PROC_BUFFER;
        Ghdmi_data.proc_holder = holder;
    }
    // True for the two states that do not fit: offset 0 with a buffer still there, left by a
    // reader that stopped early, and a later offset with none, which is the extra read after the
    // last slice. Both drop the buffer and report the end.
    if ((offset == 0) == (holder->buffer != NULL)) {
        kfree(holder->buffer);
        holder->buffer = NULL;
        *eof = 1;
        return 0;
    }
    if (offset == 0) {
        holder->buffer = (char*)kzalloc((size_t)holder->size, GFP_KERNEL);
        if (!holder->buffer) return -ENOMEM;
        struct hdmi_proc_text t = {holder->buffer, holder->size, 0};
        hdmi_proc_generate(&t);
        holder->remaining = t.length;
    }
    length = holder->remaining;
    if (offset >= length) {
        served = 0;
    } else {
        // For 7000 characters read 3072 at a time the slices are 3072, 3072 and 7000 - 6144 = 856.
        served = length - (int)offset < count ? length - (int)offset : count;
        memcpy(page, holder->buffer + offset, (size_t)served);
        *start = page;  // the slice from offset, at the page's start
    }
    // Tested with the requested count: in that example 6144 + 3072 passes 7000, so the third call
    // both serves the tail and frees the text.
    if (offset + count >= length) {
        *eof = 1;
        kfree(holder->buffer);
        holder->buffer = NULL;
    }
    return served;
}

// The first count - 1 characters (the newline excluded) against the keywords in order; a
// few bytes are copied in, enough for the longest keyword.
static int hdmi_write_proc(struct file* file, const char __user* buffer, unsigned long count, void* data) {
    // A prefix is enough, and the first match wins: "edid" must stand before "edidreg", or "edid"
    // would select the raw dump. The index found becomes the mode.
    static const char* const modes[] = {"mem", "reg", "data", "edid", "edidreg"};
    char text[17];
    unsigned long n, compared;

    (void)file;
    (void)data;
    if (count == 0) return 0;
    memset(text, 0, sizeof text);
    // At most 16 bytes are taken, so text[16] stays 0 as the terminator.
    n = count < sizeof text - 1 ? count : sizeof text - 1;
    if (copy_from_user(text, buffer, n)) return -EFAULT;
    // One less than count drops the newline: "edidreg" with its newline is 8 bytes, and 7 are
    // compared. The r then differs from the end of "edid", so the search goes on to the right
    // entry.
    compared = count - 1 < n ? count - 1 : n;
    for (int i = 0; i < (int)ARRAY_SIZE(modes); i++) {
        if (strncmp(text, modes[i], compared) == 0) {
            hdmi_proc_mode = i;
            break;
        }
    }
    // The whole count is reported as taken even if no keyword matched; the mode then stays as it
    // was.
    return (int)count;
}

// ---- the sink's EDID read directly -----------------------------------------------------------

#define HDMI_PROC_DDC_POLLS 6  // 500 ms apart: a sink that has not answered in 3 s is not there
// Four segments of two blocks. Caps the count the sink reports and sizes the 1 KiB array in
// hdmi_proc_edid.
#define HDMI_PROC_EDID_BLOCKS 8

static int hdmi_proc_wr(u32 address, u8 value) { return hdmi_tx_trans_register_write(0, address, &value, 1); }

// Polls the same 0x04 flag as the EDID task, but sleeps in place, so it must run where sleeping is
// allowed. A failed read counts as no answer yet.
static bool hdmi_proc_ddc_wait(void) {
    for (int i = 0; i < HDMI_PROC_DDC_POLLS; i++) {
        u8 status = 0;
        if (hdmi_tx_trans_register_read(0, 0x7296, &status, 1) == 0 && (status & 0x04)) return true;
        msleep(500);
    }
    return false;
}

// offset picks the half of the selected segment, 0 or 128. The first failing burst ends it with
// the block only partly filled, so the caller must not count that block.
static int hdmi_proc_read_block(int offset, u8* block) {
    for (int i = 0; i < HDMI_EDID_BLOCK; i += 16) {
        int rc = hdmi_tx_trans_register_read(0, 0x7E00u | (u32)(offset + i), block + i, 16);
        if (rc) return rc;
    }
    return 0;
}

// Blocks read: 0 none (no sink or no answer). The reads do not go through the chart.
static int hdmi_proc_read_edid(u8 (*blocks)[HDMI_EDID_BLOCK]) {
    u8 value = 0;
    int count = 0;

    // Read first so that only bit 0x40 changes; if the read fails the register is left alone.
    if (hdmi_tx_trans_register_read(0, 0x7241, &value, 1) == 0) hdmi_proc_wr(0x7241, value | 0x40);
    hdmi_proc_wr(0x7296, 0x04);
    // Segment 0xFF now and 0x00 half a second later make the second write a change even if segment
    // 0 was already selected.
    hdmi_proc_wr(0x72C4, 0xFF);
    hdmi_proc_wr(0x7294, 0xC4);
    msleep(500);
    // The flag is written again just before segment 0 is requested, so the wait below looks for
    // the answer to this request.
    hdmi_proc_wr(0x7296, 0x04);
    hdmi_proc_wr(0x72C4, 0x00);
    // Without block 0 there is no extension count and nothing to decode, so no answer and a failed
    // read both give 0.
    if (!hdmi_proc_ddc_wait() || hdmi_proc_read_block(0, blocks[0]) != 0) {
        hdmi_proc_wr(0x7296, 0x04);
        return 0;
    }
    count = 1;
    hdmi_proc_wr(0x7296, 0x04);
    // This byte can claim up to 255 extensions; the loop also stops at the size of the array.
    int extensions = blocks[0][0x7E];
    for (int i = 1; i <= extensions && i < HDMI_PROC_EDID_BLOCKS; i++) {
        // Block 1 shares segment 0 with the base block. Block 2 selects segment 1 and waits; block
        // 3 is then read from offset 128 of it with no new request.
        if (i % 2 == 0) {
            hdmi_proc_wr(0x72C4, (u8)(i / 2));
            if (!hdmi_proc_ddc_wait()) break;
        }
        // A failure keeps the whole blocks read so far, since count goes up only after a complete
        // read.
        if (hdmi_proc_read_block(i % 2 ? HDMI_EDID_BLOCK : 0, blocks[i]) != 0) break;
        hdmi_proc_wr(0x7296, 0x04);
        count++;
    }
    hdmi_proc_wr(0x7296, 0x04);
    return count;
}

// The last byte is chosen so that all 128 add up to 0 modulo 256: if the first 127 sum to 0xF0, it
// is 0x10.
static bool hdmi_proc_sum_ok(const u8* block) {
    u8 sum = 0;
    for (int i = 0; i < HDMI_EDID_BLOCK; i++) sum = (u8)(sum + block[i]);
    return sum == 0;
}

static const char* hdmi_proc_yes_no(int on) { return on ? "Yes" : "No"; }

// A ten-bit chromaticity coordinate in thousandths, rounded.
static unsigned long hdmi_proc_chroma(unsigned long value) { return (value * 1000 + 512) / 1024 > 999 ? 999 : (value * 1000 + 512) / 1024; }

static void hdmi_proc_standard(struct hdmi_proc_text* t, int number, const u8* st) {
    // Two 0x01 bytes are the EDID filler for an unused entry; a zero first byte is treated alike.
    if ((st[0] == 0x01 && st[1] == 0x01) || st[0] == 0) {
        hdmi_proc_add(t, " No.%02d   No use this Timing\n", number);
        return;
    }
    // Bytes 0x81 0x80 give 129 * 8 + 248 = 1280 wide and aspect index 2, so 1280 * 4 / 5 = 1024
    // lines, at 0 + 60 Hz.
    int width = st[0] * 8 + 248;
    static const int num[4] = {10, 3, 4, 9}, den[4] = {16, 4, 5, 16};
    int a = st[1] >> 6;
    hdmi_proc_add(t, " No.%02d   %04d * %04d  %02d:%02d   %02d[Hz]\n", number, width, width * num[a] / den[a], den[a], num[a],
                  (st[1] & 0x3F) + 60);
}

// The CEA-861-D video identification codes 1 to 59: active size (frame lines), scan, field
// rate and picture aspect.
static const struct {
    // The index is the code itself, so entry 0 is an empty placeholder that hdmi_proc_vic_line
    // turns away.
    u16 h, v;
    u8 interlaced, rate;
    const char* aspect;
} hdmi_proc_vics[60] = {
    {0, 0, 0, 0, ""},
    {640, 480, 0, 60, "4:3"},     {720, 480, 0, 60, "4:3"},     {720, 480, 0, 60, "16:9"},    {1280, 720, 0, 60, "16:9"},
    {1920, 1080, 1, 60, "16:9"},  {1440, 480, 1, 60, "4:3"},    {1440, 480, 1, 60, "16:9"},   {1440, 240, 0, 60, "4:3"},
    {1440, 240, 0, 60, "16:9"},   {2880, 480, 1, 60, "4:3"},    {2880, 480, 1, 60, "16:9"},   {2880, 240, 0, 60, "4:3"},
    {2880, 240, 0, 60, "16:9"},   {1440, 480, 0, 60, "4:3"},    {1440, 480, 0, 60, "16:9"},   {1920, 1080, 0, 60, "16:9"},
    {720, 576, 0, 50, "4:3"},     {720, 576, 0, 50, "16:9"},    {1280, 720, 0, 50, "16:9"},   {1920, 1080, 1, 50, "16:9"},
    {1440, 576, 1, 50, "4:3"},    {1440, 576, 1, 50, "16:9"},   {1440, 288, 0, 50, "4:3"},    {1440, 288, 0, 50, "16:9"},
    {2880, 576, 1, 50, "4:3"},    {2880, 576, 1, 50, "16:9"},   {2880, 288, 0, 50, "4:3"},    {2880, 288, 0, 50, "16:9"},
    {1440, 576, 0, 50, "4:3"},    {1440, 576, 0, 50, "16:9"},   {1920, 1080, 0, 50, "16:9"},  {1920, 1080, 0, 24, "16:9"},
    {1920, 1080, 0, 25, "16:9"},  {1920, 1080, 0, 30, "16:9"},  {2880, 480, 0, 60, "4:3"},    {2880, 480, 0, 60, "16:9"},
    {2880, 576, 0, 50, "4:3"},    {2880, 576, 0, 50, "16:9"},   {1920, 1080, 1, 50, "16:9"},  {1920, 1080, 1, 100, "16:9"},
    {1280, 720, 0, 100, "16:9"},  {720, 576, 0, 100, "4:3"},    {720, 576, 0, 100, "16:9"},   {1440, 576, 1, 100, "4:3"},
    {1440, 576, 1, 100, "16:9"},  {1920, 1080, 1, 120, "16:9"}, {1280, 720, 0, 120, "16:9"},  {720, 480, 0, 120, "4:3"},
    {720, 480, 0, 120, "16:9"},   {1440, 480, 1, 120, "4:3"},   {1440, 480, 1, 120, "16:9"},  {720, 576, 0, 200, "4:3"},
    {720, 576, 0, 200, "16:9"},   {1440, 576, 1, 200, "4:3"},   {1440, 576, 1, 200, "16:9"},  {720, 480, 0, 240, "4:3"},
    {720, 480, 0, 240, "16:9"},   {1440, 480, 1, 240, "4:3"},   {1440, 480, 1, 240, "16:9"},
};

// One short video descriptor as a line of the video data block (`number` counts from 0).
static void hdmi_proc_vic_line(struct hdmi_proc_text* t, int number, u8 descriptor) {
    // Bit 7 marks a native format of the sink: 0x90 is code 16, 1920*1080p at 60 Hz, native.
    int code = descriptor & 0x7F;
    if (code == 0 || code >= 60) {
        hdmi_proc_add(t, "No%d Reserved for the Future\n", number);
        return;
    }
    hdmi_proc_add(t, "No%2d  %4d*%4d%c %2dHz %s %s\n", number, hdmi_proc_vics[code].h, hdmi_proc_vics[code].v,
                  hdmi_proc_vics[code].interlaced ? 'i' : 'p', hdmi_proc_vics[code].rate, hdmi_proc_vics[code].aspect,
                  descriptor & 0x80 ? "Native" : "");
}

// Handles both uses of an 18-byte entry: a zero pixel clock marks a monitor descriptor, with its
// type in d[3]; anything else is a timing.
static void hdmi_proc_detailed(struct hdmi_proc_text* t, const u8* d) {
    // Low byte first, in units of 10 kHz: 0x02 0x3A is 14850, printed as 148.50 MHz.
    unsigned long clock = (unsigned long)(d[0] | d[1] << 8);
    if (clock == 0) {
        hdmi_proc_add(t, "\n******** Monitor Descriptor ********\n");
        char text[14];
        // The text field is 13 bytes and ends at a newline if shorter, so newlines become
        // terminators below. Masking to seven bits keeps it ASCII.
        for (int i = 0; i < 13; i++) text[i] = (char)(d[5 + i] & 0x7F);
        text[13] = 0;
        for (int i = 0; i < 13; i++)
            if (text[i] == '\n') text[i] = 0;
        switch (d[3]) {
            case 0xFF: hdmi_proc_add(t, "Monitor Serial Number : %s\n", text); break;
            case 0xFE: hdmi_proc_add(t, "ASCII Data String : %s\n", text); break;
            case 0xFC: hdmi_proc_add(t, "Monitor name : %s\n", text); break;
            case 0xFD:
                hdmi_proc_add(t, "----- Monitor range limits -----\n");
                hdmi_proc_add(t, "Min fV    [Hz]: = %u\n", d[5]);
                hdmi_proc_add(t, "Max fV    [Hz]: = %u\n", d[6]);
                hdmi_proc_add(t, "Min fH    [Hz]: = %u\n", d[7]);
                hdmi_proc_add(t, "Max fH    [Hz]: = %u\n", d[8]);
                hdmi_proc_add(t, "Max Clock [Hz]: = %u\n", d[9] * 10u);
                break;
            case 0xFB:
                // Two points of five bytes, from d[5] and d[10]; index 0 marks an unused one.
                for (int w = 0; w < 2; w++) {
                    const u8* point = d + 5 + 5 * w;
                    if (point[0] == 0) continue;
                    // Ten-bit values: the high eight bits have their own byte, the low two share
                    // point[1], x in bits 3 and 2, y in bits 1 and 0.
                    unsigned long x = (unsigned long)(point[2] << 2 | ((point[1] >> 2) & 3));
                    unsigned long y = (unsigned long)(point[3] << 2 | (point[1] & 3));
                    // Gamma is stored as 100 times the value less 100: 120 gives 220, printed
                    // 2.20.
                    hdmi_proc_add(t, "White point index %u : X = 0.%03lu  Y = 0.%03lu  Gamma = %d.%02d\n", point[0],
                                  hdmi_proc_chroma(x), hdmi_proc_chroma(y), (point[4] + 100) / 100, (point[4] + 100) % 100);
                }
                break;
            case 0xFA:
                // Six more standard timings, numbered 9 to 14 to follow the eight of the base
                // block.
                for (int k = 0; k < 6; k++) hdmi_proc_standard(t, 9 + k, d + 5 + 2 * k);
                break;
            case 0x10: break;
            default:
                if (d[3] <= 0x0F) {
                    hdmi_proc_add(t, "Manufacturer Specified(%02Xh)\n", d[3]);
                } else {
                    hdmi_proc_add(t, "Currently undefined(%02Xhz)\n", d[3]);
                }
                break;
        }
        return;
    }
    // Twelve-bit sizes with the top four bits in a shared byte: d[2] = 0x80, d[3] = 0x18 and d[4]
    // = 0x71 give 0x780 = 1920 active and 0x118 = 280 blank.
    unsigned h_active = (unsigned)(d[2] | (d[4] & 0xF0) << 4), h_blank = (unsigned)(d[3] | (d[4] & 0x0F) << 8);
    unsigned v_active = (unsigned)(d[5] | (d[7] & 0xF0) << 4), v_blank = (unsigned)(d[6] | (d[7] & 0x0F) << 8);
    bool interlaced = d[17] & 0x80;
    unsigned long total = (unsigned long)(h_active + h_blank) * (v_active + v_blank);
    // For a progressive 14850 clock with 2200 dots by 1125 lines: 148500000 / 2475000 = 60. The
    // product fits 32 bits, as the clock is at most 65535, and a zero total is caught before the
    // division.
    unsigned long fv = total ? clock * 10000UL / total * (interlaced ? 2 : 1) : 0;
    hdmi_proc_add(t, "\n********** Detailed Timing Description *********\n");
    hdmi_proc_add(t, " Pixcel clock [MHz]: = %lu.%02lu\n", clock / 100, clock % 100);
    hdmi_proc_add(t, " H.Active     [Dot]: = %hu\n", (unsigned short)h_active);
    hdmi_proc_add(t, " H.Blank      [Dot]: = %hu\n", (unsigned short)h_blank);
    hdmi_proc_add(t, " V.Active    [Line]: = %hu\n", (unsigned short)v_active);
    hdmi_proc_add(t, " V.Blank     [Line]: = %hu\n", (unsigned short)v_blank);
    hdmi_proc_add(t, " FV           [ Hz]: = %lu\n", fv);
    hdmi_proc_add(t, " Flags               = %s\n", interlaced ? "Interlace" : "Progressive");
}

static void hdmi_proc_base(struct hdmi_proc_text* t, const u8* b) {
    static const u8 header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // High byte first, three letters of five bits with 1 for A: 0x0443 splits into 1, 2, 3 and
    // prints ABC.
    unsigned maker = (unsigned)(b[8] << 8 | b[9]);

    hdmi_proc_add(t, "\n##### Basic Block Information #####\n");
    hdmi_proc_add(t, "Header                 = %s\n", memcmp(b, header, 8) == 0 ? "Valid" : "Invalid");
    hdmi_proc_add(t, "Manufacture Name       = %c%c%c\n", '@' + ((maker >> 10) & 0x1F), '@' + ((maker >> 5) & 0x1F),
                  '@' + (maker & 0x1F));
    // Product and serial are low byte first, unlike the maker.
    hdmi_proc_add(t, "Product ID_No          = %04hXh\n", (unsigned short)(b[10] | b[11] << 8));
    hdmi_proc_add(t, "Serial No.             = %08lXh\n",
                  (unsigned long)b[12] | (unsigned long)b[13] << 8 | (unsigned long)b[14] << 16 | (unsigned long)b[15] << 24);
    hdmi_proc_add(t, "Manufacture Year       = %hu'\n", (unsigned short)(b[17] + 1990));
    hdmi_proc_add(t, "Manufacture Week       = %dth week\n", b[16]);
    hdmi_proc_add(t, "EDID Version           = Ver %u.%u\n", b[18], b[19]);
    hdmi_proc_add(t, "Check-sum              : %s\n", hdmi_proc_sum_ok(b) ? "OK" : "NG");
    hdmi_proc_add(t, "\n----- Video input -----\n");
    // Bit 7 decides how the remaining bits of byte 20 are read, so each branch decodes them in its
    // own way.
    if (b[20] & 0x80) {
        hdmi_proc_add(t, "Signal Type             = Digital\n");
        hdmi_proc_add(t, "DFP                     = %s\n", b[20] & 1 ? "compatible" : "other");
    } else {
        static const char* const levels[4][2] = {{"0.700v", "0.300"}, {"0.714v", "0.286"}, {"1.000v", "0.400"}, {"0.700v", "0.000"}};
        int l = (b[20] >> 5) & 3;
        hdmi_proc_add(t, "Signal Type             = Analog\n");
        hdmi_proc_add(t, "Video/Sync level       = %s(signal) %s(sync)\n", levels[l][0], levels[l][1]);
        hdmi_proc_add(t, "Setup                  = %s\n", hdmi_proc_yes_no(b[20] & 0x10));
        hdmi_proc_add(t, "Separate Sync          = %s\n", hdmi_proc_yes_no(b[20] & 0x08));
        hdmi_proc_add(t, "Composite Sync         = %s\n", hdmi_proc_yes_no(b[20] & 0x04));
        hdmi_proc_add(t, "Sync on Green          = %s\n", hdmi_proc_yes_no(b[20] & 0x02));
        hdmi_proc_add(t, "Serration Vsync        = %s\n", hdmi_proc_yes_no(b[20] & 0x01));
    }
    hdmi_proc_add(t, "Max H Size              = %d\n", b[21]);
    hdmi_proc_add(t, "Max V Size              = %d\n", b[22]);
    hdmi_proc_add(t, "Gamma                   = %d.%02d\n", (b[23] + 100) / 100, (b[23] + 100) % 100);
    static const char* const types[4] = {"Monochrome", "RGB", "Non RGB color", "Undefined"};
    hdmi_proc_add(t, "\n--- Feature Support ---\n");
    hdmi_proc_add(t, "Stand by Mode          = %s\n", hdmi_proc_yes_no(b[24] & 0x80));
    hdmi_proc_add(t, "Suspend Mode           = %s\n", hdmi_proc_yes_no(b[24] & 0x40));
    hdmi_proc_add(t, "Active off mode        = %s\n", hdmi_proc_yes_no(b[24] & 0x20));
    hdmi_proc_add(t, "Type                   = %s\n", types[(b[24] >> 3) & 3]);
    hdmi_proc_add(t, "Preferred              = %s\n", hdmi_proc_yes_no(b[24] & 0x02));
    hdmi_proc_add(t, "GTF Support            = %s\n", hdmi_proc_yes_no(b[24] & 0x01));
    // Chromaticity: ten bits each, the two low bits packed into bytes 25 and 26.
    static const char* const colours[4] = {"Red  ", "Green", "Blue ", "White"};
    hdmi_proc_add(t, "\n--- Color Characteristics ---\n");
    // Byte 25 holds the low bits of red and green, byte 26 those of blue and white. Even entries
    // use the upper nibble (shift 6), odd ones the lower (shift 2), with x above y.
    for (int c = 0; c < 4; c++) {
        u8 low = b[25 + c / 2];
        int shift = (c % 2) ? 2 : 6;
        // With 0xA3 and low bits 3 this is 655, which hdmi_proc_chroma turns into 640, printed
        // 0.640.
        unsigned long x = (unsigned long)(b[27 + 2 * c] << 2 | ((low >> shift) & 3));
        unsigned long y = (unsigned long)(b[28 + 2 * c] << 2 | ((low >> (shift - 2)) & 3));
        hdmi_proc_add(t, "%s   X = 0.%03lu  Y = 0.%03lu\n", colours[c], hdmi_proc_chroma(x), hdmi_proc_chroma(y));
    }
    // Each string is itself used as a format, so it must hold exactly one %s. The order follows
    // the bits from byte 35, bit 7, downwards.
    static const char* const established[17] = {
        " 720*400  @70Hz (VGA)   : %s\n", " 720*400  @88Hz (XGA2)  : %s\n", " 640*480  @60Hz (VGA)   : %s\n",
        " 640*480  @67Hz (MAC2)  : %s\n", " 640*480  @72Hz (VESA)  : %s\n", " 640*480  @75Hz (VESA)  : %s\n",
        " 800*600  @56Hz (VESA)  : %s\n", " 800*600  @60Hz (VESA)  : %s\n", " 800*600  @72Hz (VESA)  : %s\n",
        " 800*600  @75Hz (VESA)  : %s\n", " 832*624  @75Hz (MAC2)  : %s\n", "1024*768i @87Hz (8514A) : %s\n",
        "1024*768  @60Hz (VESA)  : %s\n", "1024*768  @70Hz (VESA)  : %s\n", "1024*768  @75Hz (VESA)  : %s\n",
        "1280*1024 @75Hz (VESA)  : %s\n", "1152*870  @75Hz (MAC2)  : %s\n",
    };
    hdmi_proc_add(t, "\n********** Establish Timings *********\n");
    // Entry 9 tests bit 6 of byte 36; the last, 16, reaches bit 7 of byte 37.
    for (int i = 0; i < 17; i++) hdmi_proc_add(t, established[i], on_off((b[35 + i / 8] >> (7 - i % 8)) & 1));
    hdmi_proc_add(t, "     Reserved        \n");
    hdmi_proc_add(t, "\n********** Standard Timings *********\n");
    for (int i = 0; i < 8; i++) hdmi_proc_standard(t, i + 1, b + 38 + 2 * i);
    // The standard timings fill bytes 38 to 53 and the four 18-byte entries 54 to 125, right up to
    // the extension count at 126.
    for (int i = 0; i < 4; i++) hdmi_proc_detailed(t, b + 54 + 18 * i);
    hdmi_proc_add(t, "Extension Flag         : %02X\n", b[126]);
    hdmi_proc_add(t, "Check-sum              : %s\n", hdmi_proc_sum_ok(b) ? "OK" : "NG");
}

// Takes the first two bytes of a three-byte descriptor: 0x09 0x07 is format 1 (LPCM), 2 channels,
// at 32, 44.1 and 48 kHz.
static void hdmi_proc_audio(struct hdmi_proc_text* t, const u8* sad) {
    static const char* const formats[16] = {
        "Researved", "LPCM", "AC-3", "MPEG1 (Layers 1 & 2)", "MP3 (MPEG1 Layer 3)", "MPEG2 (multichannel)", "AAC", "DTS",
        "ATRAC", "One Bit Audio", "Dolby Digital +", "DTS-HD", "MAT (MLP)", "DST", "WMA Pro", "Reserved",
    };
    static const char* const channels[8] = {"Refer to Stream Header", "2ch", "3ch", "4ch", "5ch", "6ch", "7ch", "8ch"};
    static const char* const rates[7] = {"32kHz", "44.1KHz(CD)", "48KHz", "88.2KHz", "96KHz", "176.4KHz", "192KHz"};
    hdmi_proc_add(t, "---------------------------------\n");
    hdmi_proc_add(t, "Audio Coding Type    : %s\n", formats[(sad[0] >> 3) & 0x0F]);
    hdmi_proc_add(t, "Audio Channel Count  : %s\n", channels[sad[0] & 7]);
    if ((sad[1] & 0x7F) == 0) hdmi_proc_add(t, "Sampling Frequency   : %s\n", "Refer to Stream Header");
    for (int r = 0; r < 7; r++)
        if (sad[1] & (1u << r)) hdmi_proc_add(t, "Sampling Frequency   : %s\n", rates[r]);
}

// Indexed by structure number, which is both the bit position in the common mask and the low
// nibble of a single entry.
static const char* const hdmi_proc_3d_names[16] = {
    "Frame packing",           "Field alternative",       "Line alternative",
    "Side-by-Side (Full)",     "L + depth",               "L + depth + graphics + graphics-depth",
    "Top-and-Bottom",          "Reserved for future use.", "Side-by-Side (Half)",
    "Reserved for future use.", "Reserved for future use.", "Reserved for future use.",
    "Reserved for future use.", "Reserved for future use.", "Reserved for future use.",
    "Reserved for future use.",
};
static const char* const hdmi_proc_3d_details[16] = {
    "Support all eight combination of sub sampling position",
    "Horizontal sub-sampling\n        Odd/Left picture, Odd/Right picture",
    "Horizontal sub-sampling\n        Odd/Left picture, Even/Right picture",
    "Horizontal sub-sampling\n        Even/Left picture, Odd/Right picture",
    "Horizontal sub-sampling\n        Even/Left picture, Even/Right picture",
    "Horizontal sub-sampling\n        All four combinations",
    "Quincunx matrix\n        Odd/Left picture, Odd/Right picture",
    "Quincunx matrix\n        Odd/Left picture, Even/Right picture",
    "Quincunx matrix\n        Even/Left picture, Odd/Right picture",
    "Quincunx matrix\n        Even/Left picture, Even/Right picture",
    "Quincunx matrix\n        All four combinations",
    "Reserved", "Reserved", "Reserved", "Reserved", "Reserved",
};

// The 3D structures of one video code: the code's line, then a line per structure (with the
// sub-sampling detail for side-by-side half).
static void hdmi_proc_3d_code(struct hdmi_proc_text* t, int order, const u8* vics, int vic_count, u16 structures, int detail) {
    // order is a position in the video data block's code list, not a code; one past the list has
    // no format to name.
    if (order < vic_count) hdmi_proc_vic_line(t, order, vics[order]);
    else hdmi_proc_add(t, "No%d Reserved for the Future\n", order);
    for (int s = 0; s < 16; s++) {
        if (!(structures & (1u << s))) continue;
        hdmi_proc_add(t, "    - %s", hdmi_proc_3d_names[s]);
        // Only structure 8 has its detail printed; -1 means the entry came without one.
        if (s == 8 && detail >= 0) hdmi_proc_add(t, ": %s\n", hdmi_proc_3d_details[detail & 0x0F]);
        else hdmi_proc_add(t, "\n");
    }
}

// The vendor block v[0..length] (v[0] its tag byte): every field read only inside the block.
static void hdmi_proc_vendor(struct hdmi_proc_text* t, const u8* v, int length, const u8* vics, int vic_count) {
    hdmi_proc_add(t, "\n----- Vender Specific Data Block -----\n");
    // length counts the bytes after the tag, so v[length] is the last valid one; the physical
    // address ends at v[5].
    if (length < 5) {
        hdmi_proc_add(t, "Not Found\n");
        return;
    }
    hdmi_proc_add(t, "IEEE Registration Identifier = %02X%02X%02X\n", v[3], v[2], v[1]);
    hdmi_proc_add(t, "Source Physical Address(A.B.C.D) = %d.%d.%d.%d\n", v[4] >> 4, v[4] & 0x0F, v[5] >> 4, v[5] & 0x0F);
    if (length < 8) return;
    hdmi_proc_add(t, "Content Type : Graphics = %c\n", v[8] & 1 ? 'Y' : 'N');
    hdmi_proc_add(t, "Content Type : Photo    = %c\n", v[8] & 2 ? 'Y' : 'N');
    hdmi_proc_add(t, "Content Type : Cinema   = %c\n", v[8] & 4 ? 'Y' : 'N');
    hdmi_proc_add(t, "Content Type : Game     = %c\n", v[8] & 8 ? 'Y' : 'N');
    // Optional latency bytes come before the video fields, two for bit 7 and two more only if bit
    // 6 is set with it: v[8] = 0x20 gives p = 9, 0xA0 gives 11, 0xE0 gives 13.
    int p = 9 + ((v[8] & 0x80) ? 2 : 0) + ((v[8] & 0xC0) == 0xC0 ? 2 : 0);
    bool video = (v[8] & 0x20) != 0 && p + 1 <= length;
    hdmi_proc_add(t, "3D Present : %s\n", hdmi_proc_yes_no(video && (v[p] & 0x80)));
    if (!video) return;
    // The second byte packs two lengths: 0x25 means one code and five bytes of 3D data.
    int multi = (v[p] >> 5) & 3, vic_len = v[p + 1] >> 5, len3d = v[p + 1] & 0x1F;
    bool present = (v[p] & 0x80) != 0;
    p += 2;
    hdmi_proc_add(t, "\n---- VIC in Vendor Specific Data Block ----\n");
    static const char* const hdmi_vics[5] = {"", "3840*2160p 30Hz", "3840*2160p 25Hz", "3840*2160p 24Hz", "4096*2160p 24Hz"};
    // Stops at the block's end even if the count promises more; otherwise p is left at the first
    // 3D byte.
    for (int k = 0; k < vic_len && p <= length; k++, p++) {
        if (v[p] >= 1 && v[p] <= 4) hdmi_proc_add(t, "No%2d  %s\n", k, hdmi_vics[v[p]]);
        else hdmi_proc_add(t, "No%d Reserved for the Future\n", k);
    }
    if (!present) return;
    // Last 3D byte, inclusive. A length of 0 puts it before p, so neither a mask nor an entry is
    // read below.
    int end = p + len3d - 1;
    if (end > length) end = length;
    hdmi_proc_add(t, "\n---- 3D Structure Format ----\n");
    // Form 1 applies the structure mask to the first 16 codes; form 2 adds a second mask picking
    // among them, where 0x0005 means positions 0 and 2.
    if ((multi == 1 || multi == 2) && p + 1 <= end) {
        u16 all = (u16)(v[p] << 8 | v[p + 1]);
        u16 mask = 0xFFFF;
        p += 2;
        if (multi == 2 && p + 1 <= end) {
            mask = (u16)(v[p] << 8 | v[p + 1]);
            p += 2;
        }
        for (int k = 0; k < 16 && k < vic_count; k++)
            if (mask & (1u << k)) hdmi_proc_3d_code(t, k, vics, vic_count, all, -1);
    }
    // The remaining entries name one code each: 0x26 is position 2, top-and-bottom; 0x08 0x10 is
    // position 0, side-by-side half with detail 1. Structures 8 and up take a second byte, and an
    // entry cut off before it ends the loop.
    while (p <= end) {
        int order = v[p] >> 4, structure = v[p] & 0x0F, detail = -1;
        if (structure >= 8) {
            if (p + 1 > end) break;
            detail = v[p + 1] >> 4;
            p += 2;
        } else {
            p += 1;
        }
        // The single structure becomes a one-bit mask so the same printer serves both forms.
        hdmi_proc_3d_code(t, order, vics, vic_count, (u16)(1u << structure), structure == 8 ? detail : -1);
    }
}

// A CEA extension: its header, data blocks and detailed timings, each held to the block.
static void hdmi_proc_cea(struct hdmi_proc_text* t, const u8* e) {
    // Offset of the first detailed timing, which is also where the data blocks stop.
    int end = e[2];
    if (e[0] != 0x02 || e[1] < 2) return;
    // An offset outside 4 to 127 leaves no data blocks: both data block loops start at 4 and so
    // end at once.
    if (end < 4 || end > HDMI_EDID_BLOCK - 1) end = 4;
    hdmi_proc_add(t, "\n********** CEA Extension Header **********\n");
    hdmi_proc_add(t, "Revision No.= %d\n", e[1]);
    hdmi_proc_add(t, "UnderScan   = %s\n", hdmi_proc_yes_no(e[3] & 0x80));
    hdmi_proc_add(t, "Audio       = %s\n", hdmi_proc_yes_no(e[3] & 0x40));
    hdmi_proc_add(t, "YCbCr 4:4:4 = %s\n", hdmi_proc_yes_no(e[3] & 0x20));
    hdmi_proc_add(t, "YCbCr 4:2:2 = %s\n", hdmi_proc_yes_no(e[3] & 0x10));
    // The video codes first: the vendor block's 3D entries name them by their order.
    u8 vics[32];
    int vic_count = 0;
    // Collected in a pass of its own, as the video block may follow the vendor block. Each step is
    // at least 1, so a zero length cannot stall the loop.
    for (int i = 4; i < end; i += 1 + (e[i] & 0x1F)) {
        if (e[i] >> 5 != 2) continue;
        // Held to the data area and to the 32 entries of vics, also when several video blocks add
        // up to more.
        for (int k = 0; k < (e[i] & 0x1F) && i + 1 + k < end && vic_count < 32; k++) vics[vic_count++] = e[i + 1 + k];
    }
    for (int i = 4; i < end;) {
        int tag = e[i] >> 5, length = e[i] & 0x1F;
        const u8* p = e + i + 1;
        if (i + 1 + length > end) length = end - i - 1;  // a block past the data area is cut
        switch (tag) {
            case 2:
                hdmi_proc_add(t, "\n----- Video Data Block -----\n");
                if (length == 0) hdmi_proc_add(t, "No Video Code Avaliable\n");
                for (int k = 0; k < length; k++) hdmi_proc_vic_line(t, k, p[k]);
                break;
            case 1:
                hdmi_proc_add(t, "\n----- Audio Data Block -----\n");
                // A trailing group of fewer than three bytes is skipped.
                for (int k = 0; k + 2 < length; k += 3) hdmi_proc_audio(t, p + k);
                break;
            case 3: hdmi_proc_vendor(t, e + i, length, vics, vic_count); break;
            case 7:
                // Tag 7 carries its real type in p[0]: 5 for colorimetry, 0 for video capability.
                // The length tests make sure p[2] or p[1] is there before it is read.
                if (length >= 1 && p[0] == 5 && length >= 3) {
                    hdmi_proc_add(t, "\n----- Colorimetry Data Block -----\n");
                    if (p[1] & 1) {
                        hdmi_proc_add(t, "Colorimetry Support Flags : xvYCC601 (Standard Definition)\n");
                        for (int md = 0; md < 3; md++) hdmi_proc_add(t, "                            MD%d = %d\n", md, (p[2] >> md) & 1);
                    }
                    if (p[1] & 2) {
                        hdmi_proc_add(t, "Colorimetry Support Flags : xvYCC709 (High Definition)\n");
                        for (int md = 0; md < 3; md++) hdmi_proc_add(t, "                            MD%d = %d\n", md, (p[2] >> md) & 1);
                    }
                } else if (length >= 2 && p[0] == 0) {
                    hdmi_proc_add(t, "\n----- Video Capability Data Block -----\n");
                    hdmi_proc_add(t, "Quantization Range : %s\n", p[1] & 0x40 ? "Full Range" : "Limited Range");
                }
                break;
            default: break;
        }
        // Steps by the length in the header, not the cut one, so a block past the area takes i
        // beyond end and stops the loop.
        i += 1 + (e[i] & 0x1F);
    }
    // Stays below byte 127, the checksum. A zero clock is taken as the padding after the last
    // timing.
    for (int d = end; d + 18 <= HDMI_EDID_BLOCK - 1; d += 18) {
        if (e[d] == 0 && e[d + 1] == 0) break;
        hdmi_proc_detailed(t, e + d);
    }
}

static void hdmi_proc_edid(struct hdmi_proc_text* t, bool raw) {
    // Only the first count blocks are filled; the rest is uninitialised and must not be read.
    u8 blocks[HDMI_PROC_EDID_BLOCKS][HDMI_EDID_BLOCK];
    int count = hdmi_proc_read_edid(blocks);

    if (raw) {
        // Two blocks make one 256-byte page, read across the row boundary because the array is
        // contiguous: three blocks give a full page and one of 128 bytes.
        for (int i = 0; i < count; i += 2) hdmi_proc_hex_page(t, blocks[i], i + 1 < count ? 2 * HDMI_EDID_BLOCK : HDMI_EDID_BLOCK);
        return;
    }
    hdmi_proc_add(t, "\n********** Monitor Information **********\n");
    hdmi_proc_add(t, "Number of Extension Blocks = %lu\n", (unsigned long)(count ? blocks[0][0x7E] : 0));
    if (count == 0) return;
    hdmi_proc_base(t, blocks[0]);
    for (int i = 1; i < count; i++) {
        hdmi_proc_add(t, "\n##### Extension Block %d Information #####\n", i);
        hdmi_proc_cea(t, blocks[i]);
    }
}

int hdmi_core_proc_create(void) {
    hdmi_proc_mode = HDMI_MODE_REG;
    hdmi_proc_entry = create_proc_entry("driver/hdmi", 0644, NULL);
    if (!hdmi_proc_entry) return -EACCES;
    hdmi_proc_entry->read_proc = hdmi_read_proc;
    hdmi_proc_entry->write_proc = hdmi_write_proc;
    // The read and write handlers ignore this pointer; hdmi_read_proc reaches the holder through
    // Ghdmi_data.
    hdmi_proc_entry->data = &Ghdmi_data.proc_holder;
    return 0;
}

void hdmi_core_proc_remove(void) {
    struct hdmi_proc_holder* holder = (struct hdmi_proc_holder*)Ghdmi_data.proc_holder;

    if (holder) {
        // The buffer goes before the holder that points to it; it is null unless a read was left
        // half way, and kfree accepts null.
        kfree(holder->buffer);
        kfree(holder);
        Ghdmi_data.proc_holder = NULL;
    }
    remove_proc_entry("driver/hdmi", NULL);
    hdmi_proc_entry = NULL;
}
