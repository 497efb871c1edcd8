// The Vexa Card host controller (bus commands through the FIFO, sequencer programs with
// DMA) and the protocol layer over it: the card handle, identification, the error log and
// the newer generation's sequences.
#include "drivers/cardslot/vx_local.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/dma.h"
#include "platform/klib/io.h"
#include "platform/klib/spinlock.h"

#include <string.h>

// The base is cast to a byte pointer before the offset is added, so offsets are in bytes whatever
// type `regs` has. The write forms cut the value to the register's width, so callers may pass
// wider expressions.
#define RD16(h, off) readw((const volatile u8*)(h)->regs + (off))
#define WR16(h, off, v) writew((u16)(v), (volatile u8*)(h)->regs + (off))
#define RD32(h, off) readl((const volatile u8*)(h)->regs + (off))
#define WR32(h, off, v) writel((u32)(v), (volatile u8*)(h)->regs + (off))
#define WR8(h, off, v) writeb((u8)(v), (volatile u8*)(h)->regs + (off))


// The one current handle. vxproal_start sets it, vxproal_init and a successful vxproal_unmount
// clear it, and the public operations without a handle argument work on it.
static struct vx_handle* vxifhndl;
// Zero means that nothing has been mounted, and vxproal_mounted then refuses.
static int vxproal_mounted_table;  // the operation table chosen at mount: 1 newer generation, 2 older
#define VX_TABLE_V1 2
// The argument is not used: the choice belongs to the module, not to a handle.
#define VX_V1(h) (vxproal_mounted_table == VX_TABLE_V1)

// ---- the error log -------------------------------------------------------------------------

static struct {
    // Memory of the caller of vxproal_init; it is kept by pointer, so it has to outlive the
    // driver's use of the log.
    u8* area;
    // Records written since the last clear. It runs on past `capacity`; the slot is its remainder.
    u32 count;
    u32 capacity;
} vxproal_error;

// A log area of at least one whole record set; a smaller one would be read past by the
// 1024-byte log copy and gives no record count.
int vxproal_log_capacity(u32 size, u32* capacity) {
    // With 128-byte records an area of 1024 bytes passes and holds 8 records. Beyond that, bytes
    // that do not fill a record are left unused by the division.
    if (size < VX_ERRLOG_SIZE) return VX_ERR_PARAM;
    *capacity = size / VX_ERROR_RECORD_SIZE;
    return 0;
}

// The handle and the table are cleared before the log area is checked, so a refused area still
// leaves the driver without a card, while the log fields keep what they had.
int vxproal_init(void* log_area, u32 log_size) {
    u32 capacity = 0;
    vxifhndl = NULL;
    vxproal_mounted_table = 0;
    if (vxproal_log_capacity(log_size, &capacity) != 0 || log_area == NULL) return VX_ERR_PARAM;
    vxproal_error.area = (u8*)log_area;
    vxproal_error.capacity = capacity;
    // Must follow the two assignments above, since the clear works on the area and capacity stored
    // there.
    vxproal_clear_error_info();
    return 0;
}

// An empty log: every record zero, and the next one written is record 0 again.
void vxproal_clear_error_info(void) {
    // Clears whole records only, the same range the writer can reach.
    if (vxproal_error.area != NULL) memset(vxproal_error.area, 0, (size_t)vxproal_error.capacity * VX_ERROR_RECORD_SIZE);
    vxproal_error.count = 0;
}

// The error log's area and its number of 128-byte records.
void vxd_sys_get_error_info(u8** address, u32* count) {
    *address = vxproal_error.area;
    *count = vxproal_error.capacity;
}


// Appends one record for operation `op`, replacing the oldest when the log is full. It also
// changes the hardware: with mapped registers it resets the bus interface and sets its mode again,
// so callers must not expect a transaction to survive the call.
void vxproal_write_error_info(struct vx_handle* h, u32 op, int status) {
    if (vxproal_error.area == NULL || vxproal_error.capacity == 0) return;
    // With 8 records, a count of 9 selects record 1, at byte 128 of the area.
    u8* rec = vxproal_error.area + (size_t)(vxproal_error.count % vxproal_error.capacity) * VX_ERROR_RECORD_SIZE;
    // A reused record loses its old contents first, so one written without a handle shows zeros in
    // the register part.
    memset(rec, 0, VX_ERROR_RECORD_SIZE);
    ByteOrder_WriteLE32(rec, op);
    ByteOrder_WriteLE32(rec + 4, (u32)status);
    // The running number is stored too, so a reader can find the newest record after the log has
    // wrapped.
    ByteOrder_WriteLE32(rec + 8, vxproal_error.count);
    if (h != NULL && h->regs != NULL) {
        // The registers are copied before the reset below, which would change what the failure
        // left in them. Registers 0x00 to 0x1C go to record bytes 12 to 43.
        for (int i = 0; i < 8; ++i) ByteOrder_WriteLE32(rec + 12 + 4 * i, RD32(h, 4 * i));
        ByteOrder_WriteLE32(rec + 44, RD32(h, 0x2C));
        ByteOrder_WriteLE32(rec + 48, RD32(h, 0x30));
        for (int i = 0; i < 4; ++i) ByteOrder_WriteLE32(rec + 52 + 4 * i, RD32(h, 0x38 + 4 * i));
        // Ends at record byte 103; bytes 104 to 127 stay zero.
        for (int i = 0; i < 9; ++i) ByteOrder_WriteLE32(rec + 68 + 4 * i, RD32(h, 0x80 + 4 * i));
    }
    // Counted after the record is complete, since the slot and the stored number are both taken
    // from the old value.
    vxproal_error.count++;
    if (h != NULL && h->regs != NULL) {
        (void)vxproal_tpc_reset_host(h);
        int newer = (h->media_flags & (VX_MT_NEWER | VX_MT_EXTENDED)) != 0;
        // The handle stores 2 for 4-bit parallel in both generations, but the clock is chosen by
        // the host's own numbers, 4 for the newer and 3 for the older one. Modes 1 and 5 are the
        // same in both numberings.
        vxproal_tpc_change_ifmode(h, h->ifmode == 2 ? (newer ? 4 : 3) : h->ifmode);
    }
}

// ---- bus commands ---------------------------------------------------------------------------

// The controller's own reset waits: one millisecond on the software timer.
static int vxproal_wait_clear16(struct vx_handle* h, u32 offset, u16 bit) {
    int r = 0;
    vxproal_user_start_timer(1);
    // The bit is tested before the timer, so one that is already clear succeeds without any
    // waiting.
    while (RD16(h, offset) & bit) {
        if (vxproal_user_check_timer() != 0) {
            r = VX_ERR_TIMEOUT;
            break;
        }
        vxproal_user_wait_time(1);
    }
    // Reached on both ways out, so the timer is stopped after a time-out as well.
    vxproal_user_end_timer();
    return r;
}

// Sets the reset bit and waits for the hardware to drop it. On a time-out the register is left
// without the completion write below.
int vxproal_tpc_reset_host(struct vx_handle* h) {
    WR16(h, VX_TPC_SYS, RD16(h, VX_TPC_SYS) | VX_SYS_RESET);
    if (vxproal_wait_clear16(h, VX_TPC_SYS, VX_SYS_RESET) != 0) return VX_ERR_TIMEOUT;
    // The low three bits are the count that vxproal_tpc_set_bsycnt writes, and a reset puts them
    // to 5. A different count has to be set again after each reset.
    WR16(h, VX_TPC_SYS, ((RD16(h, VX_TPC_SYS) | VX_SYS_RESET_DONE) & 0xFFF8u) | 5u);
    return 0;
}

// Replaces just the three-bit count and keeps the rest of the register. Larger values are cut: 9
// is stored as 1.
void vxproal_tpc_set_bsycnt(struct vx_handle* h, int count) {
    WR16(h, VX_TPC_SYS, (RD16(h, VX_TPC_SYS) & 0xFFF8u) | ((u16)count & 7u));
}

// The card clock follows the interface mode.
void vxproal_user_change_clock(int mode) { vxd_sys_change_clock(mode); }

// Changes the host's side alone: the card is not told and the handle's `ifmode` is not updated.
// vxproal_msif_change_ifmode does all three.
void vxproal_tpc_change_ifmode(struct vx_handle* h, int mode) {
    // The old mode bits go first. Modes other than 1 and 5 then leave them clear, which is 4-bit
    // parallel.
    u16 sys = (u16)(RD16(h, VX_TPC_SYS) & ~VX_SYS_MODE_MASK);
    if (mode == 1) sys |= VX_SYS_SERIAL;
    else if (mode == 5) sys |= VX_SYS_PAR8;
    WR16(h, VX_TPC_SYS, sys);
    vxproal_user_change_clock(mode);
}

// The driver's command numbers: the bus code is the number's low four bits.
static int vxproal_tpc_size(int number, unsigned int size, u16* data_size) {
    switch (number) {
    // Page commands have a fixed length, and the caller's size is ignored, as it is for the other
    // fixed commands below.
    case VX_TPC_READ_PAGE:
    case VX_TPC_WRITE_PAGE: *data_size = 512; return 0;
    case VX_TPC_GET_INT:
    case VX_TPC_SET_CMD: *data_size = 1; return 0;
    case VX_TPC_SET_RW_REG_ADRS: *data_size = 4; return 0;
    case VX_TPC_EX_SET_CMD: *data_size = 7; return 0;
    case VX_TPC_READ_QUAD_LONG_DATA:
    // The length is handed on as 0, and vxproal_tpc_bytes turns it back into 2048 for the data
    // loop.
    case VX_TPC_WRITE_QUAD_LONG_DATA: *data_size = 0; return 0;  // 2048
    case VX_TPC_READ_REG:
    case VX_TPC_WRITE_REG:
    case VX_TPC_READ_SHORT_DATA:
    case VX_TPC_WRITE_SHORT_DATA:
    case VX_TPC_READ_IO_DATA:
    // Eleven bits are kept: 256 stays 256, while 2048 becomes 0 and is read back as 2048 by
    // vxproal_tpc_bytes. A size of 0 therefore also means 2048, so a caller with nothing to send
    // must not come here.
    case VX_TPC_WRITE_IO_DATA: *data_size = (u16)(size & 0x7FFu); return 0;
    default: return VX_ERR_PARAM;
    }
}

// Opens a bus transaction. The order matters: the old status is dropped, removal is checked, the
// old flags are cleared and the command register is written last, because an interrupt may follow
// that write at once.
int vxproal_tpc_set_tpc(struct vx_handle* h, int number, unsigned int size) {
    u16 data_size;
    if (vxproal_tpc_size(number, size, &data_size) != 0) return VX_ERR_PARAM;
    // The interrupt handlers collect bits here with OR, so without this the previous transaction's
    // errors would be read as this one's.
    h->int_status = 0;
    if (vxproal_user_check_flg(VX_FLAG_EXTRACT) == 0) {
        // The clear calls are given the complement of the bits to drop, which is the set that
        // stays.
        vxproal_user_clear_flg(~VX_FLAG_EXTRACT);
        return VX_ERR_GONE;
    }
    // The low sixteen bits are those vxproal_user_msif_int posts from the status register. Left
    // over, they would end the next wait before its own interrupt came.
    vxproal_user_clear_flg(~(0xFFFFu | 0x40000000u));
    // The code sits in the top four bits and the length below it: code 3 with 512 bytes gives
    // 0x3200.
    WR16(h, VX_TPC_CMD, (u16)((number & 0xF) << 12 | data_size));
    return 0;
}

// Three kinds of wait: mode 2 is a plain delay, mode 1 waits for the end of a bus transaction, and
// mode 0 waits for the card's own interrupt after a command.
int vxproal_tpc_wait_int(struct vx_handle* h, unsigned int ms, int mode) {
    if (mode == 2) {
        vxproal_user_wait_time(ms);
        return 0;
    }
    if (mode == 1) {
        if (vxproal_user_wait_flg(0x80001300u, ms) != 0) return VX_ERR_TIMEOUT;
        // The flags are used for waking and then dropped; the verdict below is read from
        // `int_status`, which keeps its bits until the next transaction.
        vxproal_user_clear_flg(~0x80005300u);
        // Removal is tested before the data errors, since a card pulled out in mid-transfer can
        // leave those set too. The host is reset to leave the broken transaction; if that fails,
        // the time-out is reported instead.
        if (h->int_status & VX_FLAG_EXTRACT) return vxproal_tpc_reset_host(h) ? VX_ERR_TIMEOUT : VX_ERR_GONE;
        if (h->int_status & VX_STS_CRC) return VX_IERR_CRC;
        if (h->int_status & VX_STS_BUSY_TIMEOUT) return VX_IERR_BUSY;
        return 0;
    }
    if (mode == 0) {
        if (vxproal_user_wait_flg(0x80002000u, ms) != 0) return VX_ERR_TIMEOUT;
        vxproal_user_clear_flg(~0x800020FFu);
        // Unlike mode 1, removal does not reset the host here.
        return (h->int_status & VX_FLAG_EXTRACT) ? VX_ERR_GONE : 0;
    }
    return VX_ERR_PARAM;
}

// Waits for the FIFO's next 8-byte unit while the transaction timer runs.
static int vxproal_tpc_wait_fifo(struct vx_handle* h, int reading) {
    // The caller must have started the transaction timer, which is the limit on this loop.
    while (!(RD16(h, VX_TPC_STATUS) & VX_STS_FIFO_READY)) {
        if (reading) {
            // While reading, an error can be reported in place of further data, so it is looked
            // for here; otherwise the loop would run until the timer ended. The CRC code makes
            // vxproal_tpc_read try again.
            if (vxproal_user_check_flg(0x80000100u) == 0) {
                vxproal_user_clear_flg(~0x80001100u);
                if (!(h->int_status & VX_FLAG_EXTRACT)) return VX_IERR_CRC;
                return vxproal_tpc_reset_host(h) ? VX_ERR_TIMEOUT : VX_ERR_GONE;
            }
        } else if (vxproal_user_check_flg(VX_FLAG_EXTRACT) == 0) {
            // While writing, removal is the one event looked for; the other errors are collected
            // by vxproal_tpc_wait_int once the data has gone out.
            return vxproal_tpc_reset_host(h) ? VX_ERR_TIMEOUT : VX_ERR_GONE;
        }
        if (vxproal_user_check_timer() != 0) return VX_ERR_TIMEOUT;
        vxproal_user_wait_time(1);
    }
    return 0;
}

// Takes one 8-byte unit. Readiness covers the whole unit, so both words are read after a single
// wait.
int vxproal_tpc_read_fifo(struct vx_handle* h, u8* out8) {
    u32 w[2];
    int r = vxproal_tpc_wait_fifo(h, 1);
    if (r) return r;
    w[0] = RD32(h, VX_TPC_FIFO);
    w[1] = RD32(h, VX_TPC_FIFO);
    // Copied by bytes, so the caller's buffer needs no alignment.
    memcpy(out8, w, 8);
    return 0;
}

int vxproal_tpc_write_fifo(struct vx_handle* h, const u8* data8) {
    u32 w[2];
    int r = vxproal_tpc_wait_fifo(h, 0);
    if (r) return r;
    // The words are gathered in an aligned local first, so `data8` may have any alignment.
    memcpy(w, data8, 8);
    WR32(h, VX_TPC_FIFO, w[0]);
    WR32(h, VX_TPC_FIFO, w[1]);
    return 0;
}

// A last partial unit is cut when read and padded with zeros when written.
int vxproal_tpc_read_nfifo(struct vx_handle* h, unsigned int length, u8* out) {
    // A length of 13 takes two units, and 8 and then 5 bytes are stored. A length of 0 touches
    // nothing.
    for (unsigned int at = 0; at < length; at += 8) {
        u8 unit[8];
        int r = vxproal_tpc_read_fifo(h, unit);
        if (r) return r;
        // The shorter copy at the end keeps bytes of the padded unit from being written past the
        // caller's buffer.
        memcpy(out + at, unit, length - at < 8 ? length - at : 8);
    }
    return 0;
}

int vxproal_tpc_write_nfifo(struct vx_handle* h, unsigned int length, const u8* data) {
    for (unsigned int at = 0; at < length; at += 8) {
        // The zeros are the padding: the copy below overwrites just as many bytes as remain, and
        // reads no further in `data`.
        u8 unit[8] = {0};
        memcpy(unit, data + at, length - at < 8 ? length - at : 8);
        int r = vxproal_tpc_write_fifo(h, unit);
        if (r) return r;
    }
    return 0;
}

// Bytes the data loop has to move. An unknown number also comes out as 2048, but
// vxproal_tpc_set_tpc refuses it before any data moves.
static unsigned int vxproal_tpc_bytes(int number, unsigned int size) {
    u16 data_size = 0;
    (void)vxproal_tpc_size(number, size, &data_size);
    return data_size ? data_size : 2048;
}

// A read transaction: at most four attempts.
int vxproal_tpc_read(struct vx_handle* h, int number, unsigned int size, u8* out) {
    // Register and interrupt reads get a longer transaction timer, 1000 against 200, and are the
    // ones repeated when the card reports busy.
    int quick = number == VX_TPC_READ_REG || number == VX_TPC_GET_INT;
    unsigned int bytes = vxproal_tpc_bytes(number, size);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int r = vxproal_tpc_set_tpc(h, number, size);
        // A removed card or an unknown command is final, so it uses up no further attempts.
        if (r) return r;
        vxproal_user_start_timer(quick ? 1000 : 200);
        r = vxproal_tpc_read_nfifo(h, bytes, out);
        vxproal_user_end_timer();
        // A CRC failure during the data starts over with a new command, and `out` is filled again
        // from its beginning. Its contents count only when the call returns 0.
        if (r == VX_IERR_CRC) continue;
        if (r) return r;
        // The data being in does not end the transaction; its closing status can still report a
        // failure.
        r = vxproal_tpc_wait_int(h, 200, 1);
        if (r == 0) return 0;
        if (r != VX_IERR_BUSY) return r;
        // A busy page or data read goes back to the caller at once.
        if (!quick) return VX_ERR_REJECTED;
    }
    return VX_ERR_REJECTED;
}

// A write transaction: data errors are tried again, four attempts in all.
int vxproal_tpc_write(struct vx_handle* h, int number, unsigned int size, const u8* data) {
    unsigned int bytes = vxproal_tpc_bytes(number, size);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int r = vxproal_tpc_set_tpc(h, number, size);
        if (r) return r;
        vxproal_user_start_timer(200);
        r = vxproal_tpc_write_nfifo(h, bytes, data);
        vxproal_user_end_timer();
        // A failure while filling the FIFO is returned without another attempt; the repeat below
        // covers CRC errors found at the end.
        if (r) return r;
        r = vxproal_tpc_wait_int(h, number == VX_TPC_WRITE_REG ? 201 : 200, 1);
        // Success leaves here too, as does every result other than a CRC error.
        if (r != VX_IERR_CRC) return r;
    }
    return VX_ERR_REJECTED;
}

int vxproal_tpc_write_reg(struct vx_handle* h, unsigned int size, const u8* data) {
    return vxproal_tpc_write(h, VX_TPC_WRITE_REG, size, data);
}
int vxproal_tpc_write_short_data(struct vx_handle* h, unsigned int size, const u8* data) {
    return vxproal_tpc_write(h, VX_TPC_WRITE_SHORT_DATA, size, data);
}
int vxproal_tpc_write_page(struct vx_handle* h, const u8* data512) {
    return vxproal_tpc_write(h, VX_TPC_WRITE_PAGE, 512, data512);
}
int vxproal_tpc_write_quad_long_data(struct vx_handle* h, const u8* data2048) {
    return vxproal_tpc_write(h, VX_TPC_WRITE_QUAD_LONG_DATA, 2048, data2048);
}
int vxproal_tpc_write_io_data(struct vx_handle* h, unsigned int size, const u8* data) {
    return vxproal_tpc_write(h, VX_TPC_WRITE_IO_DATA, size, data);
}
// Sets the read and the write window together, so each call replaces both. The register reads and
// writes that follow act on the window set last.
int vxproal_tpc_set_rw_reg_adrs(struct vx_handle* h, u8 read_reg, u8 read_size, u8 write_reg, u8 write_size) {
    u8 window[4] = {read_reg, read_size, write_reg, write_size};
    return vxproal_tpc_write(h, VX_TPC_SET_RW_REG_ADRS, 4, window);
}
int vxproal_tpc_set_cmd(struct vx_handle* h, u8 command) { return vxproal_tpc_write(h, VX_TPC_SET_CMD, 1, &command); }
int vxproal_tpc_ex_set_cmd(struct vx_handle* h, u8 command, u32 address, u32 count) {
    // Big-endian, with the count before the address. The count has 16 bits: address 0x00012345
    // with count 8 is sent as the command, 00 08, then 00 01 23 45.
    u8 data[7] = {command, (u8)(count >> 8), (u8)count, (u8)(address >> 24), (u8)(address >> 16), (u8)(address >> 8),
                  (u8)address};
    return vxproal_tpc_write(h, VX_TPC_EX_SET_CMD, 7, data);
}
int vxproal_tpc_read_reg(struct vx_handle* h, unsigned int size, u8* out) {
    return vxproal_tpc_read(h, VX_TPC_READ_REG, size, out);
}
int vxproal_tpc_read_short_data(struct vx_handle* h, unsigned int size, u8* out) {
    return vxproal_tpc_read(h, VX_TPC_READ_SHORT_DATA, size, out);
}
int vxproal_tpc_read_page(struct vx_handle* h, u8* out512) { return vxproal_tpc_read(h, VX_TPC_READ_PAGE, 512, out512); }
int vxproal_tpc_read_quad_long_data(struct vx_handle* h, u8* out2048) {
    return vxproal_tpc_read(h, VX_TPC_READ_QUAD_LONG_DATA, 2048, out2048);
}
int vxproal_tpc_read_io_data(struct vx_handle* h, unsigned int size, u8* out) {
    return vxproal_tpc_read(h, VX_TPC_READ_IO_DATA, size, out);
}
int vxproal_tpc_get_int(struct vx_handle* h, u8* out) { return vxproal_tpc_read(h, VX_TPC_GET_INT, 1, out); }

// ---- the sequencer ---------------------------------------------------------------------------

int vxproal_icon_reset_icon(struct vx_handle* h) {
    // Saved because the reset would lose the output register's value; it is written back once the
    // reset has ended.
    u32 pout = RD32(h, VX_POUT);
    WR16(h, VX_ICON_RESET, 1);
    if (vxproal_wait_clear16(h, VX_ICON_RESET, 1) != 0) return VX_ERR_TIMEOUT;
    WR32(h, VX_POUT, pout);
    WR16(h, VX_ICON_RESET, 4);
    return 0;
}

// Resets the sequencer and then the bus interface. If the first does not come out of reset, the
// second is not tried.
int vxproal_msif_reset_host(struct vx_handle* h) {
    int r = vxproal_icon_reset_icon(h);
    return r ? r : vxproal_tpc_reset_host(h);
}

// Bits set in `keep` stay as they are in the register, the others come from `value`: 0xAB with
// value 0x0C and keep 0xF0 becomes 0xAC.
void vxproal_icon_write_pout_reg(struct vx_handle* h, u32 value, u32 keep) {
    WR32(h, VX_POUT, (RD32(h, VX_POUT) & keep) | (value & ~keep));
}

int vxproal_icon_load_mc(struct vx_handle* h, int start, int count, const u16* words) {
    // The whole range must lie inside the program memory, and an empty program is refused as well.
    if (count <= 0 || start < 0 || start + count > VX_PROGRAM_WORDS) return VX_ERR_PARAM;
    // The address is written once; the words then all go through the same data register, one after
    // another.
    WR16(h, VX_ICON_ADRS, (u16)start);
    for (int i = 0; i < count; ++i) WR16(h, VX_ICON_DATA, words[i]);
    return 0;
}

int vxproal_icon_load(struct vx_handle* h, const u16* program, int words) {
    return vxproal_icon_load_mc(h, 0, words, program);
}

// Channel 1 (extra data) or 2 (sector data) takes the list's first descriptor.
int vxproal_icon_start_dma(struct vx_handle* h, u32 first_descriptor_bus, int channel) {
    // Zero stands for an unknown channel, which works because neither channel's registers start at
    // offset 0.
    u32 base = channel == 1 ? VX_DMA1_ADRS : channel == 2 ? VX_DMA2_ADRS : 0;
    const u32* d;
    if (base == 0) return VX_ERR_PARAM;
    // The CPU reads the first descriptor through its virtual address and puts its three words in
    // the channel's registers. Later descriptors are reached through the link in the second word.
    d = (const u32*)phys_to_virt(first_descriptor_bus);
    if (d == NULL) return VX_ERR_PARAM;
    WR32(h, base, d[0]);
    WR32(h, base + 4, d[1]);
    // The control word carries the valid bit, so it goes last, when the data address and the link
    // are in place.
    WR32(h, base + 8, d[2]);
    return 0;
}

// Disarms both channels. The run functions call it after success and failure alike, so that no
// channel still points at a caller's buffer once they return.
void vxproal_icon_end_dma(struct vx_handle* h) {
    WR32(h, VX_DMA1_CTRL, 0);
    WR32(h, VX_DMA2_CTRL, 0);
}

// Loads a program at address 0 and runs it with its parameters, the first descriptor of
// channel 2's list at `first_descriptor_bus` (0: no data).
int vxproal_icon_run(struct vx_handle* h, const u16* program, int words, u16 mode, u8 command, u32 count, u32 address,
                     int two_k, u32 first_descriptor_bus) {
    int r = vxproal_icon_load_mc(h, 0, words, program);
    if (r) return r;
    // Written before the start, because vxproal_icon_exec_mc reads the mode back from this
    // register and keeps it.
    WR16(h, VX_ICON_CTRL, mode);
    WR16(h, VX_ICON_COUNT, (u16)count);
    WR32(h, VX_ICON_UNIT, two_k ? VX_ICON_UNIT_2K : 0);
    // The parameters go in one byte at a time, in the order of the extended bus command: command,
    // count high, count low, then the address from its top byte. The count travels in 16 bits.
    WR8(h, VX_ICON_PFIFO, command);
    WR8(h, VX_ICON_PFIFO, (u8)(count >> 8));
    WR8(h, VX_ICON_PFIFO, (u8)count);
    for (int i = 3; i >= 0; --i) WR8(h, VX_ICON_PFIFO, (u8)(address >> (8 * i)));
    // The channel is armed before the program starts, so that it can serve the first data request.
    if (first_descriptor_bus != 0 && vxproal_icon_start_dma(h, first_descriptor_bus, 2) != 0) return VX_ERR_PARAM;
    r = vxproal_icon_exec_mc(h, 0);
    // Comes before the result is returned, so a failed program does not leave the channels armed.
    vxproal_icon_end_dma(h);
    return r;
}

int vxproal_icon_wait_int(struct vx_handle* h, unsigned int ms, int mode) {
    (void)h;
    // Waiting for the program's end is the one mode offered here.
    if (mode != 1) return VX_ERR_PARAM;
    // Either the end of the program or a removal ends this wait, and both return 0.
    // vxproal_icon_exec_mc tells them apart by `int_status`.
    if (vxproal_user_wait_flg(0xA0000000u, ms) != 0) return VX_ERR_TIMEOUT;
    vxproal_user_clear_flg(~0xA0000000u);
    return 0;
}

// Starts the loaded program at `start` and waits for its end: 0, the negated end code of
// the card's failure, or the host's status.
int vxproal_icon_exec_mc(struct vx_handle* h, int start) {
    u16 status;
    WR16(h, VX_ICON_ADRS, (u16)start);
    // Cleared before the start, so the bits found after the wait come from this run.
    h->int_status = 0;
    // A removal already posted is reported without starting the program.
    if (vxproal_user_check_flg(VX_FLAG_EXTRACT) == 0) {
        vxproal_user_clear_flg(~VX_FLAG_EXTRACT);
        return VX_ERR_GONE;
    }
    // An end flag left from an earlier run would finish the wait at once, so it is cleared before
    // the start bit is written.
    vxproal_user_clear_flg(~0x60000000u);
    // Bits 5 to 7, the mode, are carried over; the rest of the control register is replaced by the
    // start bit.
    WR16(h, VX_ICON_CTRL, (RD16(h, VX_ICON_CTRL) & 0xE0u) | VX_ICON_CTRL_START);
    if (vxproal_icon_wait_int(h, 20000, 1) != 0) {
        WR16(h, VX_ICON_CTRL, 0);  // stop the program that never ended
        return VX_ERR_TIMEOUT;
    }
    // Tested before the status register, since the result of a program cut short by removal means
    // nothing.
    if (h->int_status & VX_FLAG_EXTRACT) {
        // The stopped program still reports its end; an end that never comes is a time-out.
        if (!(h->int_status & VX_FLAG_ICON)) {
            if (vxproal_user_wait_flg(VX_FLAG_ICON, 20000) != 0) return VX_ERR_TIMEOUT;
            vxproal_user_clear_flg(~VX_FLAG_ICON);
        }
        return VX_ERR_GONE;
    }
    status = RD16(h, VX_ICON_STATUS);
    // The low four bits are the end code: 0 gives 0 for success, and 3 gives -3.
    if (status & VX_ICON_STATUS_ENDED) return -(int)(status & 0xF);
    if (status & VX_ICON_STATUS_BUSERR) {
        if ((RD16(h, VX_ICON_ADRS) & 0xFF) == 2) return -(int)RD16(h, VX_ICON_ERRCODE);
        // If the bus command itself had ended, the card did answer and the result is a rejection;
        // otherwise it counts as a time-out.
        return (RD16(h, VX_TPC_STATUS) & VX_STS_CMD_END) ? VX_ERR_REJECTED : VX_ERR_TIMEOUT;
    }
    return (status & VX_ICON_STATUS_ANSWERED) ? VX_ERR_REJECTED : VX_ERR_TIMEOUT;
}

// A program prepared by its caller (mode, count and parameters written) run from address 0.
int vxproal_icon_execute(struct vx_handle* h, u16 mode) {
    int r;
    WR16(h, VX_ICON_CTRL, mode);
    r = vxproal_icon_exec_mc(h, 0);
    vxproal_icon_end_dma(h);
    return r;
}

// Interrupt context: the sequencer's program end.
void vxproal_user_icon_int(struct vx_handle* h) {
    WR16(h, VX_ICON_CTRL, VX_ICON_CTRL_ACK);
    // Recorded before the flag is set, because the waiter reads `int_status` as soon as the flag
    // wakes it.
    h->int_status |= VX_FLAG_ICON;
    vxproal_user_set_flg(VX_FLAG_ICON);
}

// Interrupt context: the bus interface's status, cleared by writing it back.
void vxproal_user_msif_int(struct vx_handle* h) {
    u16 st = RD16(h, VX_TPC_STATUS);
    // Writes back exactly the bits that were read, so one that is raised in between is not cleared
    // unseen.
    WR16(h, VX_TPC_STATUS, st);
    // Added with OR: one transaction can raise several interrupts, and the waiter wants all their
    // bits. As above, this comes before the flag.
    h->int_status |= st;
    vxproal_user_set_flg(st);
    vxproal_wl_dispatch(h, st);
}

void vxproal_user_check_int(struct vx_handle* h) {
    // Covers an interrupt that arrives before vxproal_start has mapped the registers.
    if (h == NULL || h->regs == NULL) return;
    // One source is served per call, the sequencer first. A bus status pending at the same time
    // stays in its register.
    if (RD16(h, VX_ICON_CTRL) & VX_ICON_CTRL_DONE) vxproal_user_icon_int(h);
    else vxproal_user_msif_int(h);
}

// Announces a removal: it stops a running program, records the event and then wakes whoever is
// waiting. Without a handle the flag is still posted, so the next transaction finds it.
void vxproal_user_extract_int(struct vx_handle* h) {
    if (h != NULL && h->regs != NULL) WR16(h, VX_ICON_CTRL, RD16(h, VX_ICON_CTRL) & ~VX_ICON_CTRL_START);
    // The OR below is a read and a write, and the interrupt handlers change the same word; the
    // lock keeps either update from being lost.
    vxproal_user_lock(1);
    if (h != NULL) h->int_status |= VX_FLAG_EXTRACT;
    vxproal_user_lock(0);
    vxproal_user_set_flg(VX_FLAG_EXTRACT);
}

// ---- card registers ---------------------------------------------------------------------------

int vxproal_msif_read_reg(struct vx_handle* h, u8 reg, unsigned int size, u8* out) {
    int r;
    // The size travels in one byte, so 256 is sent as 0.
    if (size < 1 || size > 256) return VX_ERR_PARAM;
    // The window call has to name a write window as well, so a read moves it.
    // vxproal_msif_write_reg sets its own window each time and does not depend on what is left
    // here.
    r = vxproal_tpc_set_rw_reg_adrs(h, reg, (u8)size, 0x10, 15);
    return r ? r : vxproal_tpc_read_reg(h, size, out);
}

int vxproal_msif_write_reg(struct vx_handle* h, u8 reg, unsigned int size, const u8* data) {
    int r;
    if (size < 1 || size > 256) return VX_ERR_PARAM;
    r = vxproal_tpc_set_rw_reg_adrs(h, 2, 1, reg, (u8)size);
    return r ? r : vxproal_tpc_write_reg(h, size, data);
}

// Waits for the card's interrupt and judges the interrupt register. No interrupt in time gives
// VX_ERR_REJECTED; VX_ERR_TIMEOUT means that one came with none of the expected bits set. Callers
// tell the two apart.
int vxproal_msif_get_int(struct vx_handle* h, unsigned int ms, u8* out) {
    u8 value;
    int r = vxproal_tpc_wait_int(h, ms, 0);
    if (r == VX_ERR_TIMEOUT) return VX_ERR_REJECTED;
    if (r) return r;
    // In serial mode the register has to be fetched with a bus command; in the parallel modes its
    // bits already came with the status collected by the interrupt handler.
    if (h->ifmode == 1) {
        r = vxproal_tpc_get_int(h, &value);
        if (r) return r;
    } else {
        value = (u8)(h->int_status & VX_STS_INTREG);
    }
    *out = value;
    // `out` is filled before this test, so the caller sees the bits on these errors too. A command
    // that was not acknowledged takes precedence over a plain error.
    if (value & (VX_INT_ERR | VX_INT_CMDNK)) return (value & VX_INT_CMDNK) ? VX_IERR_CMDNK : VX_IERR_ERR;
    if (value & (VX_INT_CED | VX_INT_BREQ | VX_INT_READY)) return 0;
    return VX_ERR_TIMEOUT;
}

int vxproal_msif_set_cmd(struct vx_handle* h, u8 command, unsigned int ms, u8* intreg) {
    int r = vxproal_tpc_set_cmd(h, command);
    // No interrupt is waited for after a reset command, and `intreg` is then left unset.
    if (r || command == VX_CMD_RESET) return r;
    return vxproal_msif_get_int(h, ms, intreg);
}

// Same course as vxproal_msif_set_cmd, with the address and count sent along in one transaction.
int vxproal_msif_ex_set_cmd(struct vx_handle* h, u8 command, u32 address, u32 count, unsigned int ms, u8* intreg) {
    int r = vxproal_tpc_ex_set_cmd(h, command, address, count);
    return r ? r : vxproal_msif_get_int(h, ms, intreg);
}

int vxproal_msif_change_ifmode(struct vx_handle* h, int mode) {
    u8 value = mode == 1 ? 0x80 : mode == 3 ? 0x88 : mode == 4 ? 0x00 : 0x40;
    // The card is told first, while both sides still use the old mode. If this write fails, the
    // host and the handle stay in that mode too.
    int r = vxproal_msif_write_reg(h, VX_REG_SYSPARAM, 1, &value);
    if (r) return r;
    vxproal_tpc_change_ifmode(h, mode);
    // Host modes 3 and 4 are both stored as 2. vxproal_write_error_info and vxproal_control_ifmode
    // turn it back by the card's generation.
    h->ifmode = mode == 1 ? 1 : mode == 5 ? 5 : 2;
    return 0;
}

// ---- identification ------------------------------------------------------------------------------

static u32 vxproal_identify_flags(const u8* r, u8 x, int h8) {
    // A pure decoding of the identity registers. The class `k` becomes one of the low four bits,
    // `h8` takes away 0x4000, and `x` equal to 0x10 adds 0x80. Type 1, category 0, subtype 7 and
    // class 0 with `x` 0x10 and no `h8` give 1 + 0xE8A0 = 0xE8A1.
    u32 t = r[VX_REG_TYPE], s = r[VX_REG_SUBTYPE], c = r[VX_REG_CATEGORY], k = r[VX_REG_CLASS];
    // The two values differ in 0x4000 alone, which is left out when the host reports that it has
    // no 8-bit bus.
    if (t == 1 && c == 0x10 && s == 7) return h8 ? 0xA880u : 0xE880u;
    if (t == 1 && c == 0x10 && s == 0) return 0x2080u;
    if (t == 1 && c == 0 && k <= 3 && s == 0) return (1u << k) + (x == 0x10 ? 0x20A0u : 0x2020u);
    if (t == 1 && c == 0 && k <= 3 && s == 7) {
        if (h8) return (1u << k) + (x == 0x10 ? 0xA8A0u : 0xA820u);
        return (1u << k) + (x == 0x10 ? 0xE8A0u : 0xE820u);
    }
    if ((t == 0 || t == 0xFF) && c != t) return (c >= 1 && c <= 0x7F) ? 0x40u : 0;
    if ((t == 0 || t == 0xFF) && c == t && (k == c || (k >= 1 && k <= 3))) {
        u32 flags;
        // 0xFF is handled apart because a shift by it is not defined; the other classes that get
        // here are 0 to 3. Category 0 and class 2, for instance, give 4 + 0x2010 = 0x2014.
        if (k == 0xFF) flags = c != 0 ? 0x11u : 0x2011u;
        else flags = (1u << k) + (c != 0 ? 0x10u : 0x2010u);
        return flags + (x == 0x10 ? 0x80u : 0);
    }
    // No flags means an unknown card; vxproal_mount answers it with VX_ERR_UNSUPPORTED.
    return 0;
}

// The card's registers read into its media-type flags; `keep` leaves the handle's
// write-protect fields as they are.
static int vxproal_media_identification(struct vx_handle* h, u32* flags, int keep = 0) {
    u8 regs[8];
    u8 x = 0;
    int r = vxproal_msif_read_reg(h, 0, 8, regs);
    if (r) return r;
    // The protection is only ever added here. vxproal_start gives the writable defaults
    // beforehand.
    if ((regs[VX_REG_STATUS0] & 1) && !keep) {
        h->wp_switch = 1;
        h->write_enable = 0;
    }
    r = vxproal_msif_read_reg(h, VX_REG_FUNCTION, 1, &x);
    if (r) return r;
    *flags = vxproal_identify_flags(regs, x, (RD16(h, VX_TPC_STATUS) & VX_STS_NO_8BIT) != 0);
    return 0;
}

// Brings the host to a known serial state and identifies the card, but does not mount it:
// `state_flags` stays 0, so the data operations still refuse. A handle that failed here remains
// the current one.
int vxproal_start(struct vx_handle* h) {
    int r;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // Mapped once and kept in the handle, so starting the same handle again reuses the mapping.
    if (h->regs == NULL) h->regs = ioremap(VX_HOST_PHYS, VX_HOST_SIZE);
    vxifhndl = h;
    // The defaults must precede the identification, which clears `write_enable` for a protected
    // card.
    h->write_enable = 1;
    h->wp_switch = 0;
    h->ifmode = 1;
    h->power_class = 0;
    h->state_flags = 0;
    h->int_status = 0;
    h->partition_start = 0;
    h->media_flags = 0;
    // An empty set of bits to keep drops every flag, including a removal left from the previous
    // card.
    vxproal_user_clear_flg(0);
    vxproal_tpc_change_ifmode(h, 1);
    // Each step runs only if the one before succeeded, so the first failure is the one that is
    // logged and returned.
    r = vxproal_tpc_reset_host(h);
    if (r == 0) r = vxproal_icon_reset_icon(h);
    if (r == 0) r = vxproal_media_identification(h, &h->media_flags);
    if (r) vxproal_write_error_info(h, 1, r);
    return r;
}

// NULL before a start and after a successful unmount.
struct vx_handle* vxproal_handle(void) { return vxifhndl; }

// ---- the newer generation's programs -----------------------------------------------------------

#define VX_PROGRAM(name, words, ...)                                   \
    static const u16 name##_body[] = {__VA_ARGS__};                    \
    static u16 name[words];                                            \
    static const int name##_words = words;

// Each use makes three things: the short body, an array of the full length that is filled at run
// time, and that length as a constant.
VX_PROGRAM(vxproal_mc_seq_pro_startup, 36, VX_OP_STARTUP, VX_OP_WAIT_READY, VX_OP_END | 0)
#define VX_READ_BODY VX_OP_ISSUE, VX_OP_WAIT_READY, VX_OP_DATA_IN, VX_OP_END | 0
#define VX_WRITE_BODY VX_OP_ISSUE, VX_OP_WAIT_READY, VX_OP_DATA_OUT, VX_OP_END | 0
VX_PROGRAM(vxproal_mc_seq_pro_s_read_data, 65, VX_READ_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_p_read_data, 59, VX_READ_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_s_read_2k_data, 65, VX_READ_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_p_read_2k_data, 59, VX_READ_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_s_read_atrb, 65, VX_READ_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_p_read_atrb, 59, VX_READ_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_s_write_data, 56, VX_WRITE_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_p_write_data, 52, VX_WRITE_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_s_write_2k_data, 56, VX_WRITE_BODY)
VX_PROGRAM(vxproal_mc_seq_pro_p_write_2k_data, 52, VX_WRITE_BODY)
#undef VX_PROGRAM
#undef VX_READ_BODY
#undef VX_WRITE_BODY

// The programs padded to their lengths with no-operations, built once.
static void vxproal_build_programs(void) {
    static int built;
    // Callers may ask before every run; all but the first call return here.
    if (built) return;
// The body goes to the end of its array and the zero words, which are the no-operations, come
// before it. The startup program has 36 words and a body of 3, so words 0 to 32 are padding and 33
// to 35 the body.
#define VX_FILL(name)                                                     \
    memset(name, 0, sizeof name);                                         \
    memcpy(name + name##_words - ARRAY_SIZE(name##_body), name##_body, sizeof name##_body);
    VX_FILL(vxproal_mc_seq_pro_startup)
    VX_FILL(vxproal_mc_seq_pro_s_read_data)
    VX_FILL(vxproal_mc_seq_pro_p_read_data)
    VX_FILL(vxproal_mc_seq_pro_s_read_2k_data)
    VX_FILL(vxproal_mc_seq_pro_p_read_2k_data)
    VX_FILL(vxproal_mc_seq_pro_s_read_atrb)
    VX_FILL(vxproal_mc_seq_pro_p_read_atrb)
    VX_FILL(vxproal_mc_seq_pro_s_write_data)
    VX_FILL(vxproal_mc_seq_pro_p_write_data)
    VX_FILL(vxproal_mc_seq_pro_s_write_2k_data)
    VX_FILL(vxproal_mc_seq_pro_p_write_2k_data)
#undef VX_FILL
    built = 1;
}

int vxproal_seq_pro_startup(struct vx_handle* h) {
    int r;
    vxproal_build_programs();
    // The startup-off bit is cleared just for this program. It is set again below before the
    // result is looked at, so a failed startup restores it too.
    WR16(h, VX_TPC_SYS, RD16(h, VX_TPC_SYS) & ~VX_SYS_STARTUP_OFF);
    r = vxproal_icon_run(h, vxproal_mc_seq_pro_startup, vxproal_mc_seq_pro_startup_words, VX_ICON_MODE_STARTUP, 0, 0,
                         0, 0, 0);
    WR16(h, VX_TPC_SYS, RD16(h, VX_TPC_SYS) | VX_SYS_STARTUP_OFF);
    // Read after a successful startup only. Any value other than 1 in the low byte makes the card
    // read-only, and a 1 does not lift a protection found earlier.
    if (r == 0 && (RD32(h, VX_ICON_WRITABLE) & 0xFF) != 1) h->write_enable = 0;
    return r;
}

// One sector sequence over the list at `list_bus`, with the program of its command for the
// interface mode (serial or parallel).
static int vxproal_seq_pro_sectors(struct vx_handle* h, u8 command, u32 sector, u32 count, u32 list_bus) {
    int write = command == VX_CMD_WRITE_DATA || command == VX_CMD_WRITE_2K;
    int two_k = command == VX_CMD_READ_2K || command == VX_CMD_WRITE_2K;
    int serial = h->ifmode == 1;
    const u16* program;
    int words, r;
    // Refuses 0 and, through the signed view, counts of 0x80000000 and more.
    if ((int)count <= 0) return VX_ERR_PARAM;
    vxproal_build_programs();
// Picks the program and its length together, so the two cannot get out of step.
#define VX_PICK(s_name, p_name)                              \
    do {                                                     \
        program = serial ? s_name : p_name;                  \
        words = serial ? s_name##_words : p_name##_words;    \
    } while (0)
    switch (command) {
    case VX_CMD_READ_DATA: VX_PICK(vxproal_mc_seq_pro_s_read_data, vxproal_mc_seq_pro_p_read_data); break;
    case VX_CMD_READ_2K: VX_PICK(vxproal_mc_seq_pro_s_read_2k_data, vxproal_mc_seq_pro_p_read_2k_data); break;
    case VX_CMD_READ_ATRB: VX_PICK(vxproal_mc_seq_pro_s_read_atrb, vxproal_mc_seq_pro_p_read_atrb); break;
    case VX_CMD_WRITE_DATA: VX_PICK(vxproal_mc_seq_pro_s_write_data, vxproal_mc_seq_pro_p_write_data); break;
    case VX_CMD_WRITE_2K: VX_PICK(vxproal_mc_seq_pro_s_write_2k_data, vxproal_mc_seq_pro_p_write_2k_data); break;
    default: VX_PICK(vxproal_mc_seq_pro_s_read_data, vxproal_mc_seq_pro_p_read_data); break;  // the I/O function's reads
    }
#undef VX_PICK
    r = vxproal_icon_run(h, program, words, write ? VX_ICON_MODE_WRITE : VX_ICON_MODE_READ, command, count, sector,
                         two_k, list_bus);
    // A card that fails a write is treated as read-only from here on: later writes stop at the
    // check in vxproal_write_op, until vxproal_start sets the flag again.
    if (write && r == VX_ERR_WRITE) h->write_enable = 0;
    return r;
}

int vxproal_seq_pro_read_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    return vxproal_seq_pro_sectors(h, VX_CMD_READ_DATA, sector, count, list_bus);
}
int vxproal_seq_pro_read_2k_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    return vxproal_seq_pro_sectors(h, VX_CMD_READ_2K, sector, count, list_bus);
}
int vxproal_seq_pro_read_atrb(struct vx_handle* h, u32 first, u32 count, u32 list_bus) {
    return vxproal_seq_pro_sectors(h, VX_CMD_READ_ATRB, first, count, list_bus);
}
int vxproal_seq_pro_write_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    return vxproal_seq_pro_sectors(h, VX_CMD_WRITE_DATA, sector, count, list_bus);
}
int vxproal_seq_pro_write_2k_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    return vxproal_seq_pro_sectors(h, VX_CMD_WRITE_2K, sector, count, list_bus);
}

// A read of `count` sectors of the card into the handle's work buffer at `offset`.
int vxproal_read_to_work(struct vx_handle* h, u8 command, u32 sector, u32 count, u32 offset) {
    // The descriptor takes the last 12 bytes of the work buffer, so `offset` plus `count` times
    // 512 must end before them. No list from the caller is needed.
    u32* d = (u32*)(h->work + VX_WORK_SIZE - 12);
    d[0] = virt_to_bus(h->work + offset);
    d[1] = 0;
    // The length is in 32-bit words: 2 sectors are 256 words. There is no chain bit, so the list
    // ends with this descriptor.
    d[2] = VX_LL_VALID | (7u << VX_LL_BURST_SHIFT) | (count * 512 / 4);
    return vxproal_seq_pro_sectors(h, command, sector, count, virt_to_bus(d));
}

// Cuts a transfer so that the 2K commands get whole groups of four sectors on a four-sector
// boundary. Returns the number of pieces, 0 to 3, in ascending order and without gaps.
int vxproal_split_transfer(u32 media_flags, u32 sector, u32 count, struct vx_piece pieces[3]) {
    int n = 0;
    if (count == 0) return 0;
    // Cards without 2K commands, and transfers that are already aligned, go out in one piece.
    if (!(media_flags & VX_MT_2K) || (sector % 4 == 0 && count % 4 == 0)) {
        pieces[0].sector = sector;
        pieces[0].count = count;
        pieces[0].two_k = (media_flags & VX_MT_2K) != 0;
        return 1;
    }
    // Sector 5 with count 10 gives a head of 3 (5 to 7), a middle of 4 (8 to 11) and a tail of 3
    // (12 to 14). The middle alone uses the 2K command.
    u32 head = 4 - sector % 4;
    if (sector % 4 == 0) head = 0;
    // A short transfer can end before the boundary: sector 5 with count 2 is a head of 2 and
    // nothing else.
    if (head > count) head = count;
    if (head) pieces[n++] = (struct vx_piece){sector, head, 0};
    u32 middle = (count - head) / 4 * 4;
    if (middle) pieces[n++] = (struct vx_piece){sector + head, middle, 1};
    u32 tail = count - head - middle;
    if (tail) pieces[n++] = (struct vx_piece){sector + head + middle, tail, 0};
    return n;
}

// A word count of 0 stands for the longest descriptor, not for an empty one.
u32 vx_ll_bytes(u32 control) {
    u32 words = control & VX_LL_WORDS_MASK;
    return words ? words * 4 : VX_LL_MAX_BYTES;
}

// Loads the first descriptor into the cursor. The caller's list is only read, here and in
// vx_ll_cut, so it is unchanged after the transfer.
int vx_ll_start(struct vx_ll_cursor* c, u32 list_bus) {
    const u32* first = (const u32*)phys_to_virt(list_bus);
    if (first == NULL) return VX_ERR_PARAM;
    c->data = first[0];
    c->next = first[1];
    c->control = first[2];
    c->left = vx_ll_bytes(first[2]);
    return 0;
}

static int vxproal_cut_list(struct vx_handle* h, struct vx_ll_cursor* c, u32 bytes, u32* list_bus) {
    // The cut list is built at the start of the work buffer, 12 bytes per descriptor, and
    // overwrites what was there. The next cut reuses the same place, so a piece must have finished
    // before the next one is prepared.
    return vx_ll_cut(c, bytes, (u32*)h->work, VX_WORK_SIZE / 12, list_bus);
}

// The caller's list cut to one piece: descriptors are copied while they fit, the one that
// crosses the piece's end is split and its remainder starts the next piece. `out` holds
// `max` descriptors.
int vx_ll_cut(struct vx_ll_cursor* c, u32 bytes, u32* out, int max, u32* list_bus) {
    int n = 0;
    while (bytes > 0) {
        // The next descriptor is fetched when bytes are still wanted, not when the last one runs
        // out, so a list that ends exactly with the final piece is not taken for too short.
        if (c->left == 0) {
            const u32* d;
            // The list ended before the transfer did.
            if (!(c->control & VX_LL_CHAIN) || c->next == 0) return VX_ERR_PARAM;
            d = (const u32*)phys_to_virt(c->next);
            if (d == NULL) return VX_ERR_PARAM;
            c->data = d[0];
            c->next = d[1];
            c->control = d[2];
            c->left = vx_ll_bytes(c->control);
        }
        if (n >= max) return VX_ERR_PARAM;
        // For a list of 1024 and 4096 bytes and a first piece of 1536, this takes all 1024 and
        // then 512. The second piece begins 512 bytes into the second descriptor, with 3584 left.
        u32 take = c->left < bytes ? c->left : bytes;
        u32* d = out + 3 * n;
        d[0] = c->data;
        // Each descriptor is linked to the slot after it, before it is known whether that slot
        // will be used; the last link is undone after the loop.
        d[1] = virt_to_bus(out + 3 * (n + 1));
        // The burst setting is carried over from the caller's descriptor; the length is the part
        // taken, in words.
        d[2] = VX_LL_VALID | VX_LL_CHAIN | (c->control & (7u << VX_LL_BURST_SHIFT)) | ((take / 4) & VX_LL_WORDS_MASK);
        c->data += take;
        c->left -= take;
        bytes -= take;
        ++n;
    }
    // Asking for zero bytes is refused, which also keeps the index n - 1 below from going
    // negative.
    if (n == 0) return VX_ERR_PARAM;
    out[3 * (n - 1) + 1] = 0;
    out[3 * (n - 1) + 2] &= ~VX_LL_CHAIN;
    *list_bus = virt_to_bus(out);
    return 0;
}

static int vxproal_drv_pro_transfer(struct vx_handle* h, int write, u32 sector, u32 count, u32 list_bus) {
    struct vx_piece pieces[3];
    int n = vxproal_split_transfer(h->media_flags, sector, count, pieces);
    struct vx_ll_cursor cursor;
    // An empty transfer succeeds without touching the card.
    if (n == 0) return 0;
    // A single piece covers the whole request, so the caller's list is used as it is and nothing
    // is copied.
    if (n == 1)
        return vxproal_seq_pro_sectors(h, write ? (pieces[0].two_k ? VX_CMD_WRITE_2K : VX_CMD_WRITE_DATA)
                                                : (pieces[0].two_k ? VX_CMD_READ_2K : VX_CMD_READ_DATA),
                                       sector, count, list_bus);
    if (vx_ll_start(&cursor, list_bus) != 0) return VX_ERR_PARAM;
    for (int i = 0; i < n; ++i) {
        u32 piece_list;
        int r = vxproal_cut_list(h, &cursor, pieces[i].count * 512, &piece_list);
        if (r) return r;
        u8 command = write ? (pieces[i].two_k ? VX_CMD_WRITE_2K : VX_CMD_WRITE_DATA)
                           : (pieces[i].two_k ? VX_CMD_READ_2K : VX_CMD_READ_DATA);
        r = vxproal_seq_pro_sectors(h, command, pieces[i].sector, pieces[i].count, piece_list);
        // The first failure ends the transfer. The pieces before it have already been carried out,
        // so after an error part of the data may have been moved.
        if (r) return r;
    }
    return 0;
}

int vxproal_drv_pro_read_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    return vxproal_drv_pro_transfer(h, 0, sector, count, list_bus);
}
int vxproal_drv_pro_write_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    return vxproal_drv_pro_transfer(h, 1, sector, count, list_bus);
}

// ---- mount, partition check, format ------------------------------------------------------------------

static int vxproal_drv_pro_attribute_confirmation(struct vx_handle* h) {
    u8* sector0 = h->work;
    const u8* si = NULL;
    int r = vxproal_read_to_work(h, VX_CMD_READ_ATRB, 0, 1, 0);
    // A card whose attribute area cannot be read is reported as having no boot information; other
    // failures keep their own code.
    if (r == VX_ERR_READ) return VX_ERR_NO_BOOT;
    if (r) return r;
    if (sector0[0] != VX_ATRB_SIGNATURE0 || sector0[1] != VX_ATRB_SIGNATURE1 || sector0[4] < 1 || sector0[4] > 12)
        return VX_ERR_NO_BOOT;
    // Kept before the entries are followed, because reading the system information below
    // overwrites the work buffer.
    memcpy(h->card_info, sector0, 416);
    u8 id = 0;
    for (int i = 0; i < sector0[4]; ++i) {
        // Entries are 12 bytes long after a 16-byte header: entry 2 starts at byte 40. Address and
        // size come first, big-endian, with the kind in byte 8.
        const u8* e = h->card_info + 16 + 12 * i;
        u32 address = ByteOrder_ReadBE32(e), size = ByteOrder_ReadBE32(e + 4);
        if (e[8] != VX_ATRB_ID_SYSINFO && e[8] != VX_ATRB_ID_SYSINFO_X) continue;
        // The lower bound keeps the block out of the 416 bytes already copied, the upper one
        // limits how far into the attribute area it may start.
        if (size != VX_SYSINFO_SIZE || address < 416 || address > 32672) return VX_ERR_NO_BOOT;
        if (address != 416) {
            // Two sectors are read because the block may cross a sector boundary: address 1000 is
            // sector 1, offset 488.
            r = vxproal_read_to_work(h, VX_CMD_READ_ATRB, address / 512, 2, 0);
            if (r) return VX_ERR_NO_BOOT;
            si = h->work + address % 512;
        } else {
            // At address 416 the block lies in the sector already read.
            si = sector0 + 416;
        }
        id = e[8];
        break;
    }
    if (si == NULL) return VX_ERR_NO_BOOT;
    // The block's first byte has to agree with the kind of its entry.
    if (si[0] != (id == VX_ATRB_ID_SYSINFO ? 2 : 3)) return VX_ERR_NO_BOOT;
    // The extended kind replaces the newer flag, and vxproal_drv_pro_mount picks the volume check
    // by that afterwards.
    if (id == VX_ATRB_ID_SYSINFO_X) h->media_flags = (h->media_flags & ~VX_MT_NEWER) | VX_MT_EXTENDED;
    u32 d = si[56];
    // What the registers gave during identification is now compared with the type in the system
    // information. Contradictions clear all media flags, so a later mount is refused until the
    // card has been started again.
    u32 cls = h->media_flags & 0xF;
    if (d > 3) {
        h->media_flags = 0;
        return VX_ERR_UNSUPPORTED;
    }
    if (!(cls & 1)) {
        if (cls & 2) {
            // Identified as class 1: types 1 and 3 are accepted.
            if (d == 0 || d == 2) {
                h->media_flags = 0;
                return VX_ERR_UNSUPPORTED;
            }
        } else {
            if (d == 0) {
                h->media_flags = 0;
                return VX_ERR_UNSUPPORTED;
            }
            // With none of the lower three class bits set, a nonzero type counts as 3 whatever its
            // value.
            if (!(cls & 4)) d = 3;
        }
    }
    // The class bit is replaced by the settled type: class bits 2 with type 3 become 8.
    h->media_flags = (h->media_flags & ~0xFu) | (1u << d);
    // Every type other than 0 is mounted read-only.
    if (d != 0) h->write_enable = 0;
    if (si[46] >= 64) return -9;
    // Bits 3 and 4 of the byte become flag bits 9 and 10, the highest power class that
    // vxproal_control_power_class allows: 16 gives 2, stored as 0x400.
    h->media_flags = (h->media_flags & ~0x600u) | ((u32)(si[46] >> 3) & 3u) << 9;
    // Stored behind the copied header part once all checks have passed; the other functions find
    // it at `card_info` + 416.
    memcpy(h->card_info + 416, si, VX_SYSINFO_SIZE);
    return 0;
}

static int vxproal_drv_pro_check_mpbr(struct vx_handle* h) {
    // The sector is read to the second 512 bytes of the work buffer, leaving the first alone.
    const u8* s = h->work + 512;
    u32 start = 0;
    int r = vxproal_read_to_work(h, VX_CMD_READ_DATA, 0, 1, 512);
    if (r == VX_ERR_READ) return VX_ERR_NO_PARTITION;
    if (r) return r;
    // A partition table with an active first entry of nonzero type, start and size leads to the
    // partition's own sector. Anything else is tested below as a volume that begins at sector 0.
    if (s[446] == 0x80 && s[510] == 0x55 && s[511] == 0xAA && s[450] != 0 && ByteOrder_ReadLE32(s + 454) != 0 &&
        ByteOrder_ReadLE32(s + 458) != 0) {
        // Taken out of the buffer before the next read overwrites it.
        start = ByteOrder_ReadLE32(s + 454);
        r = vxproal_read_to_work(h, VX_CMD_READ_DATA, start, 1, 512);
        if (r == VX_ERR_READ) return VX_ERR_NO_PARTITION;
        if (r) return r;
    }
    // A boot sector begins with an x86 jump, 0xEB or 0xE9, and ends with 55 AA.
    if ((s[0] != 0xEB && s[0] != 0xE9) || s[510] != 0x55 || s[511] != 0xAA) return VX_ERR_NO_PARTITION;
    h->partition_start = start;
    return 0;
}

// The extended variant's volume: an exFAT partition of type 7 inside the card.
static int vxproal_drv_pro_check_mbsr(struct vx_handle* h) {
    const u8* s = h->work + 512;
    const u8* si = h->card_info + 416;
    int r = vxproal_read_to_work(h, VX_CMD_READ_DATA, 0, 1, 512);
    if (r == VX_ERR_READ) return VX_ERR_NO_PARTITION;
    if (r) return r;
    if ((s[446] != 0x80 && s[446] != 0x00) || s[510] != 0x55 || s[511] != 0xAA || s[450] != 7)
        return VX_ERR_NO_PARTITION;
    // Held in 64 bits, so that start + size cannot wrap and slip past the capacity check.
    u64 start = ByteOrder_ReadLE32(s + 454), size = ByteOrder_ReadLE32(s + 458);
    // Byte 44 is the high byte of the big-endian sector size, and half of it is the size in
    // 512-byte units: 512 is 0x0200 and gives 1, 2048 is 0x0800 and gives 4.
    u64 capacity = (u64)(si[44] / 2) * ByteOrder_ReadBE32(si + 32) * ByteOrder_ReadBE32(si + 6);
    if (capacity < start + size) return VX_ERR_NO_PARTITION;
    r = vxproal_read_to_work(h, VX_CMD_READ_DATA, (u32)start, 1, 512);
    if (r == VX_ERR_READ) return VX_ERR_NO_PARTITION;
    if (r) return r;
    if ((s[0] == 0 && s[1] == 0 && s[2] == 0) || s[510] != 0x55 || s[511] != 0xAA || memcmp(s + 3, "EXFAT   ", 8) != 0)
        return VX_ERR_NO_PARTITION;
    // exFAT requires these 53 bytes to be zero. They lie where a FAT volume keeps its parameters,
    // so an older format is not mistaken for it.
    for (int i = 11; i < 64; ++i)
        if (s[i] != 0) return VX_ERR_NO_PARTITION;
    h->partition_start = (u32)start;
    return 0;
}

static int vxproal_drv_pro_mount(struct vx_handle* h) {
    // The startup comes first, while the host is still in serial mode; the mode changes after it
    // rely on a card that is ready.
    int r = vxproal_seq_pro_startup(h);
    if (r) return r;
    r = vxproal_msif_change_ifmode(h, 4);
    // The 8-bit mode is reached by way of the 4-bit one, not directly from serial.
    if (r == 0 && (h->media_flags & VX_MT_PAR8)) r = vxproal_msif_change_ifmode(h, 5);
    if (r) return r;
    r = vxproal_drv_pro_attribute_confirmation(h);
    if (r) return r;
    // Decided after the attributes have been read, because they can turn a newer card into an
    // extended one.
    if (h->media_flags & VX_MT_EXTENDED) return vxproal_drv_pro_check_mbsr(h);
    return vxproal_drv_pro_check_mpbr(h);
}

int vxproal_mount(void) {
    struct vx_handle* h = vxifhndl;
    int r;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    if (h->media_flags & (VX_MT_NEWER | VX_MT_EXTENDED)) {
        // Set before the mount runs, and it stays after a failure. The card still does not count
        // as mounted then, since that also needs bit 0 of `state_flags`.
        vxproal_mounted_table = 1;
        r = vxproal_drv_pro_mount(h);
    } else if (h->media_flags & VX_MT_OLDER) {
        vxproal_mounted_table = VX_TABLE_V1;
        r = vxproal_drv_v1_mount(h);
    } else {
        r = VX_ERR_UNSUPPORTED;
        vxproal_write_error_info(h, 2, r);
        return r;
    }
    // A card without a usable partition counts as mounted, so it can be formatted and its raw
    // sectors can be read. Its result is still returned to the caller.
    if (r == 0 || r == 1 || r == VX_ERR_NO_PARTITION) h->state_flags |= 1;
    else vxproal_write_error_info(h, 2, r);
    return r;
}

int vxproal_unmount(void) {
    struct vx_handle* h = vxifhndl;
    int r;
    // Unmounting with no handle succeeds, so a second call does no harm.
    if (h == NULL) return 0;
    vxproal_tpc_change_ifmode(h, 1);
    r = vxproal_tpc_reset_host(h);
    // The handle is given up only after a good reset; after a time-out it stays, and the call can
    // be repeated. The register mapping remains in the handle.
    if (r == 0) {
        h->state_flags = 0;
        vxifhndl = NULL;
        vxproal_mounted_table = 0;
    }
    return r;
}

// Needs all three: a handle, a mount that went through, and a chosen table. The operations ask
// this before they use the handle.
static int vxproal_mounted(void) { return vxifhndl != NULL && (vxifhndl->state_flags & 1) && vxproal_mounted_table; }

static int vxproal_drv_pro_stop(struct vx_handle* h) {
    u8 intreg = 0;
    int r = vxproal_msif_get_int(h, 200, &intreg);
    // The stop is sent only to a card still asking for data. One that stays silent has nothing to
    // stop, and that is a success.
    if (r || !(intreg & VX_INT_BREQ)) return r == VX_ERR_REJECTED || r == VX_ERR_TIMEOUT ? 0 : r;
    r = vxproal_msif_set_cmd(h, VX_CMD_STOP, 3000, &intreg);
    // An error bit in answer to the stop is accepted, because it still shows that the card took
    // the command.
    if (r == VX_IERR_ERR) return 0;
    if (r == VX_IERR_CMDNK) return VX_ERR_REJECTED;
    return r;
}

// The common wrapper: a failure leaves an error record and, unless the card has gone, the
// stop sequence.
static int vxproal_wrap(u32 op, int r) {
    // The operation has already run by the time this is called; `r` is its result. Success returns
    // without touching the hardware.
    struct vx_handle* h = vxifhndl;
    if (r == 0 || h == NULL) return r;
    if (r < -100) r = VX_ERR_REJECTED;
    // Logged before the stop, so the record holds the registers as the failure left them. The
    // logging also resets the bus interface, which the stop commands then use afresh.
    vxproal_write_error_info(h, op, r);
    if (r != VX_ERR_GONE) {
        int s = VX_V1(h) ? vxproal_drv_v1_stop(h) : vxproal_drv_pro_stop(h);
        if (s) {
            vxproal_write_error_info(h, 13, s);
            // A failed stop gets its own record, as operation 13, and its status replaces the
            // first one.
            return s;
        }
    }
    return r;
}

static int vxproal_read_op(u32 op, u32 sector, u32 count, u32 list_bus) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    if (VX_V1(vxifhndl)) return vxproal_wrap(op, vxproal_trans_read_lba(vxifhndl, sector, count, list_bus));
    return vxproal_wrap(op, vxproal_drv_pro_read_data(vxifhndl, sector, count, list_bus));
}

static int vxproal_write_op(u32 op, u32 sector, u32 count, u32 list_bus) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    // Checked before any card access, and returned without a log record or stop sequence.
    if (!vxifhndl->write_enable) return VX_ERR_NOT_WRITABLE;
    if (VX_V1(vxifhndl)) return vxproal_wrap(op, vxproal_trans_write_lba(vxifhndl, sector, count, list_bus));
    return vxproal_wrap(op, vxproal_drv_pro_write_data(vxifhndl, sector, count, list_bus));
}

// Absolute sectors of the card. The operation numbers differ from those of the partition-relative
// calls, 3 and 4, so the log shows which way a failure came in.
int vxproal_read_lba(u32 sector, u32 count, u32 list_bus) { return vxproal_read_op(11, sector, count, list_bus); }
int vxproal_write_lba(u32 sector, u32 count, u32 list_bus) { return vxproal_write_op(12, sector, count, list_bus); }

// Sectors counted from the partition's start (a sector past the card's addresses: -1).
static int vxproal_sect(u32 sector, u32* lba) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    *lba = sector + vxifhndl->partition_start;
    // The sum wrapped if it is smaller than what went in: sector 0xFFFFFFFF with a partition start
    // of 1 gives 0.
    return *lba < sector ? VX_ERR_PARAM : 0;
}

int vxproal_read_sect(u32 sector, u32 count, u32 list_bus) {
    u32 lba;
    int r = vxproal_sect(sector, &lba);
    return r ? r : vxproal_read_op(3, lba, count, list_bus);
}

int vxproal_write_sect(u32 sector, u32 count, u32 list_bus) {
    u32 lba;
    int r = vxproal_sect(sector, &lba);
    return r ? r : vxproal_write_op(4, lba, count, list_bus);
}

// The card that answers now identified again: its media-type flags, the handle unchanged.
int vxproal_check_media(u32* flags) {
    struct vx_handle* h = vxifhndl;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // Needs a started handle but no mount. The write protection of the answering card is
    // deliberately not taken over.
    int r = vxproal_media_identification(h, flags, 1);
    if (r < -100) r = VX_ERR_REJECTED;
    if (r) vxproal_write_error_info(h, 18, r);
    return r;
}

int vxproal_read_atrb_info(u32 first, u32 count, u32 list_bus) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    if (VX_V1(vxifhndl)) return vxproal_wrap(20, vxproal_drv_v1_read_atrb_info(vxifhndl, first, count, list_bus));
    return vxproal_wrap(20, vxproal_seq_pro_read_atrb(vxifhndl, first, count, list_bus));
}

static int vxproal_seq_pro_change_power(struct vx_handle* h, int power_class) {
    u8 intreg;
    // The class travels in the count field of the extended command; the address is not used.
    int r = vxproal_msif_ex_set_cmd(h, VX_CMD_CHG_POWER, 0, (u32)power_class, 1000, &intreg);
    if (r == VX_IERR_CMDNK) return VX_ERR_PARAM;
    if (r < -100) return VX_ERR_REJECTED;
    // Remembered only once the card has accepted it, since vxproal_drv_pro_recovery sends this
    // value again after a power cycle.
    if (r == 0) h->power_class = power_class;
    return r;
}

// Whether the card that answers is the one mounted: its attribute information, with the
// system information and its serial number, as the mount read it. The handle keeps the
// mounted card's. A card changed while the slot was not watched (taken out and another put in
// between two looks at the detect line) is gone: nothing of the mounted card may reach it.
static int vxproal_drv_pro_same_card(struct vx_handle* h) {
    static u8 mounted[sizeof h->card_info];  // under the driver's guard, as the work area
    // The check below changes both of these as well as `card_info`, so they are saved with it.
    u32 media_flags = h->media_flags;
    int write_enable = h->write_enable;
    memcpy(mounted, h->card_info, sizeof mounted);
    int r = vxproal_drv_pro_attribute_confirmation(h);
    int same = r == 0 && memcmp(mounted, h->card_info, sizeof mounted) == 0;
    // Put back whatever the outcome, so a different card leaves no trace in the handle.
    memcpy(h->card_info, mounted, sizeof mounted);
    h->media_flags = media_flags;
    h->write_enable = write_enable;
    // Failures of the transfer itself are passed on. No boot information, or an unsupported type,
    // means that a card did answer but is another one, so these fall through to VX_ERR_GONE.
    if (r != 0 && r != VX_ERR_NO_BOOT && r != VX_ERR_UNSUPPORTED) return r;
    return same ? 0 : VX_ERR_GONE;
}

// The card started again from power-up: power cycle, both halves of the host reset, the
// serial clock and the startup program; then its interface mode and power class again, and
// the check that it is still the mounted card.
static int vxproal_drv_pro_recovery(struct vx_handle* h) {
    // Remembered here because the handle is set to serial for the restart.
    int mode = h->ifmode, r;
    vxproal_user_ctrl_mspower(0);
    // The host is reset while the card has no power, and power comes back even if that reset
    // failed.
    r = vxproal_msif_reset_host(h);
    vxproal_user_ctrl_mspower(1);
    if (r) return r;
    // After a power-up the card speaks serial again, so host and handle have to follow before the
    // startup program runs.
    vxproal_tpc_change_ifmode(h, 1);
    h->ifmode = 1;
    r = vxproal_seq_pro_startup(h);
    if (r) return r;
    // Both parallel modes go through 4-bit first, as in the mount.
    if (mode == 2 || mode == 5) r = vxproal_msif_change_ifmode(h, 4);
    if (r == 0 && mode == 5) r = vxproal_msif_change_ifmode(h, 5);
    if (r == 0 && mode != 1 && mode != 2 && mode != 5) r = VX_ERR_TIMEOUT;
    // The power cycle lost the class, so it is sent again unless it was 0.
    if (r == 0 && h->power_class != 0) r = vxproal_seq_pro_change_power(h, h->power_class);
    // Comes last, since reading the attributes needs the card started and in its working mode.
    if (r == 0) r = vxproal_drv_pro_same_card(h);
    return r;
}

// The progress counters the card reports while it formats: total and done, big-endian, at
// the start of the handle's work area.
static int vxproal_seq_pro_format(struct vx_handle* h, int mode) {
    u8 zero = 0, intreg = 0;
    int r = vxproal_msif_write_reg(h, VX_REG_FORMAT_CTRL, 1, &zero);
    if (r) return r;
    r = vxproal_msif_ex_set_cmd(h, VX_CMD_FORMAT, 0, mode ? 1 : 0, 3000, &intreg);
    if (r == VX_IERR_CMDNK || r == VX_IERR_ERR) return VX_ERR_REJECTED;
    if (r) return r;
    // The card keeps asking for data while it works. Each round puts 32 new bytes of counters
    // where vxproal_get_progress reads them.
    while (intreg & VX_INT_BREQ) {
        r = vxproal_tpc_read_short_data(h, 32, h->work);
        if (r) return r;
        r = vxproal_msif_get_int(h, 3000, &intreg);
        // No answer, no bus error, and a total equal to the amount done: the work is finished
        // although the last interrupt is missing.
        if (r == VX_ERR_REJECTED && !(h->int_status & (VX_STS_CRC | VX_STS_BUSY_TIMEOUT)) &&
            ByteOrder_ReadBE32(h->work) == ByteOrder_ReadBE32(h->work + 4)) {
            // All done but the last answer never came: the card is started again.
            r = vxproal_drv_pro_recovery(h);
            if (r) return r;
            break;
        }
        if (r == VX_IERR_ERR) return VX_ERR_REJECTED;
        if (r) return r;
    }
    // The format may have moved the partition, so its start is read again. The sector goes to
    // offset 512 and leaves the counters at the start of the work area.
    r = vxproal_read_to_work(h, VX_CMD_READ_DATA, 0, 1, 512);
    if (r == VX_ERR_READ) return VX_ERR_NO_PARTITION;
    if (r) return r;
    h->partition_start = ByteOrder_ReadLE32(h->work + 512 + 454);
    return 0;
}

// Erase of `count` sectors from `address`: the card asks for its progress reads until done.
int vxproal_seq_pro_erase(struct vx_handle* h, u32 address, u32 count) {
    u8 zero = 0, intreg = 0;
    int r;
    if ((int)count < 1) return VX_ERR_PARAM;
    r = vxproal_msif_write_reg(h, VX_REG_FORMAT_CTRL, 1, &zero);
    if (r) return r;
    r = vxproal_msif_ex_set_cmd(h, VX_CMD_ERASE, address, count, 1000, &intreg);
    // Ends when the card stops asking, or at the first failure, which is translated below.
    while (r == 0 && (intreg & VX_INT_BREQ)) {
        r = vxproal_tpc_read_short_data(h, 32, h->work);
        if (r == 0) r = vxproal_msif_get_int(h, 1000, &intreg);
    }
    // A refused erase is blamed on its arguments, while the format reports the same answer as
    // VX_ERR_REJECTED.
    if (r == VX_IERR_CMDNK) return VX_ERR_PARAM;
    if (r == VX_IERR_ERR) return VX_ERR_REJECTED;
    return r;
}

int vxproal_format(int mode) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    if (!vxifhndl->write_enable) return VX_ERR_NOT_WRITABLE;
    if (VX_V1(vxifhndl)) return vxproal_wrap(5, vxproal_trans_format(vxifhndl, mode));
    return vxproal_wrap(5, vxproal_seq_pro_format(vxifhndl, mode));
}

static int vxproal_seq_pro_sleep(struct vx_handle* h) {
    u8 intreg;
    int r = vxproal_msif_set_cmd(h, VX_CMD_SLEEP, 1000, &intreg);
    return r == VX_IERR_CMDNK || r == VX_IERR_ERR ? VX_ERR_REJECTED : r;
}

int vxproal_sleep(void) {
    int r;
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    r = VX_V1(vxifhndl) ? vxproal_seq_v1_sleep(vxifhndl) : vxproal_seq_pro_sleep(vxifhndl);
    // Logged directly and not through vxproal_wrap, so no stop command follows that would disturb
    // a sleeping card.
    if (r) vxproal_write_error_info(vxifhndl, 8, r);
    return r;
}

// A card that does not acknowledge the stop was awake already.
static int vxproal_drv_pro_wakeup(struct vx_handle* h) {
    u8 intreg, status;
    int r = vxproal_msif_set_cmd(h, VX_CMD_STOP, 3500, &intreg);
    if (r == VX_IERR_CMDNK) return 0;
    if (r == 0) {
        r = vxproal_msif_read_reg(h, VX_REG_STATUS0, 1, &status);
        // The stop was accepted, but bit 1 of the status register is still set, so the wake-up did
        // not take effect.
        if (r == 0 && (status & 2)) r = VX_ERR_REJECTED;
    }
    return r < -100 ? VX_ERR_REJECTED : r;
}

int vxproal_wakeup(void) {
    int r;
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    r = VX_V1(vxifhndl) ? vxproal_drv_v1_wakeup(vxifhndl) : vxproal_drv_pro_wakeup(vxifhndl);
    if (r) vxproal_write_error_info(vxifhndl, 7, r);
    return r;
}


int vxproal_recovery(void) {
    struct vx_handle* h = vxifhndl;
    int r;
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    r = VX_V1(h) ? vxproal_drv_v1_recovery(h) : vxproal_drv_pro_recovery(h);
    if (r) vxproal_write_error_info(h, 6, r);
    return r;
}

int vxproal_control_power_class(int power_class) {
    int r;
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    // The class already in force returns at once, with no card access.
    if (power_class == vxifhndl->power_class) return 0;
    // Flag bits 9 and 10 hold the highest class allowed: flags with 0x400 permit 0, 1 and 2.
    if (power_class < 0 || (u32)power_class > ((vxifhndl->media_flags >> 9) & 3u)) return VX_ERR_PARAM;
    r = VX_V1(vxifhndl) ? vxproal_drv_v1_change_power(vxifhndl, power_class)
                        : vxproal_seq_pro_change_power(vxifhndl, power_class);
    if (r) vxproal_write_error_info(vxifhndl, 22, r);
    return r;
}

int vxproal_control_ifmode(int mode) {
    struct vx_handle* h = vxifhndl;
    int r;
    if (h == NULL || !(h->state_flags & 5)) return VX_ERR_NO_HANDLE;
    if (mode == h->ifmode) return 0;
    if (mode == 2) {
        if (!(h->media_flags & VX_MT_PAR4)) return VX_ERR_PARAM;
        // The caller's 2 is turned into the host's own number for the card's generation.
        r = vxproal_msif_change_ifmode(h, (h->media_flags & (VX_MT_NEWER | VX_MT_EXTENDED)) ? 4 : 3);
    } else if (mode == 5) {
        if (!(h->media_flags & VX_MT_PAR8)) return VX_ERR_PARAM;
        // From serial the card is taken to 4-bit first; if it is in 4-bit already, that step falls
        // away.
        r = h->ifmode == 1 ? vxproal_msif_change_ifmode(h, 4) : 0;
        if (r == 0) r = vxproal_msif_change_ifmode(h, 5);
    } else if (mode == 1) {
        r = vxproal_msif_change_ifmode(h, 1);
    } else {
        return VX_ERR_PARAM;
    }
    if (r < -100) r = VX_ERR_REJECTED;
    if (r) vxproal_write_error_info(h, 9, r);
    return r;
}

// The interface the card answers in: the handle's while the card answers its interrupt
// register there (0); when it gives no answer there the host alone tries 8-bit, 4-bit and then serial, and the
// first mode the card answers in is the handle's and reported (2); -4 when none.
int vxproal_msif_get_ifmode(struct vx_handle* h, int* mode) {
    u8 intreg = 0;
    int r = vxproal_tpc_get_int(h, &intreg);
    if (r != VX_ERR_REJECTED && r != VX_ERR_TIMEOUT) {  // an answer, or a card that is gone
        *mode = h->ifmode;
        return r;
    }
    // The generation decides the host number for the 4-bit attempt, just as in
    // vxproal_control_ifmode.
    int newer = (h->media_flags & (VX_MT_NEWER | VX_MT_EXTENDED)) != 0;
    const struct {
        u32 flag;
        int host, reported;
    } tries[] = {{VX_MT_PAR8, 5, 5}, {VX_MT_PAR4, newer ? 4 : 3, 2}, {0, 1, 1}};
    for (const auto& t : tries) {
        if (t.flag && !(h->media_flags & t.flag)) continue;
        (void)vxproal_tpc_reset_host(h);  // out of the transaction the card left unanswered
        // Only the host is switched. The card could not take a mode command while the two sides
        // disagree.
        vxproal_tpc_change_ifmode(h, t.host);
        if (vxproal_tpc_get_int(h, &intreg) == 0) {
            h->ifmode = t.reported;
            *mode = t.reported;
            return 2;
        }
    }
    return VX_ERR_TIMEOUT;
}

int vxproal_get_ifmode(int* mode) {
    struct vx_handle* h = vxifhndl;
    if (h == NULL || !(h->state_flags & 5)) return VX_ERR_NO_HANDLE;
    return vxproal_msif_get_ifmode(h, mode);
}

int vxproal_get_info(u8* rec) {
    struct vx_handle* h = vxifhndl;
    const u8* si;
    u32 capacity, per_block;
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    si = h->card_info + 416;
    // Sector size in 512-byte units: 2048 bytes give 4. All results below are therefore in
    // 512-byte sectors.
    u32 unit = ByteOrder_ReadBE16(si + 44) / 512;
    if (VX_V1(h)) {
        (void)vxproal_drv_v1_get_info(h, &capacity, &per_block);
    } else if (h->media_flags & VX_MT_EXTENDED) {
        // The extended variant keeps these two factors in 32-bit fields; the other newer cards use
        // 16-bit ones, partly at other offsets.
        capacity = unit * ByteOrder_ReadBE32(si + 6) * ByteOrder_ReadBE32(si + 32);
        per_block = unit * ByteOrder_ReadBE32(si + 32);
    } else {
        capacity = unit * ByteOrder_ReadBE16(si + 6) * ByteOrder_ReadBE16(si + 2);
        per_block = unit * ByteOrder_ReadBE16(si + 2);
    }
    // The record is 20 bytes, little-endian: media flags, capacity twice, sectors per block and
    // the write-protect switch.
    memset(rec, 0, 20);
    ByteOrder_WriteLE32(rec, h->media_flags);
    ByteOrder_WriteLE32(rec + 4, capacity);
    ByteOrder_WriteLE32(rec + 8, capacity);
    ByteOrder_WriteLE32(rec + 12, per_block);
    ByteOrder_WriteLE32(rec + 16, (u32)h->wp_switch);
    return 0;
}

int vxproal_get_system_info(u8* out96) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    // The copy the mount made, so the card is not accessed. `out96` must hold VX_SYSINFO_SIZE
    // bytes.
    memcpy(out96, vxifhndl->card_info + 416, VX_SYSINFO_SIZE);
    return 0;
}

// The model name from the card's own attribute entry, or composed from its format, variant
// and capacity: a name of words padded to 24 bytes, a space, "(NNNNxB)", spaces, a zero.
static int vxproal_drv_pro_get_model_name(struct vx_handle* h, u8* out) {
    static const char* const units = "MGT";
    const u8* info = h->card_info;
    // The bound of 12 matches the largest entry count the mount accepts.
    for (int i = 0; i < info[4] && i < 12; ++i) {
        const u8* e = info + 16 + 12 * i;
        if (e[8] != VX_ATRB_ID_MODEL) continue;
        u32 address = ByteOrder_ReadBE32(e);
        // Two sectors, since the 48-byte name may cross a sector boundary.
        int r = vxproal_read_to_work(h, VX_CMD_READ_ATRB, address / 512, 2, 0);
        if (r == 0) memcpy(out, h->work + address % 512, 48);
        return r;
    }
    const u8* si = info + 416;
    u64 sectors = (u64)(si[44] / 2) * ByteOrder_ReadBE16(si + 6) * ByteOrder_ReadBE16(si + 2);
    if (h->media_flags & VX_MT_EXTENDED) sectors = (u64)(si[44] / 2) * ByteOrder_ReadBE32(si + 6) * ByteOrder_ReadBE32(si + 32);
    // Capacity in MB rounded to the power of two at or above it: 32M for the smallest.
    u64 mb = 32;
    while (mb * 2048 <= sectors && mb < 2u * 1024 * 1024) mb *= 2;
    int unit = 0;
    u64 shown = mb;
    // A card of 7,800,000 sectors has been rounded to 4096 MB; one division makes it 4 with unit
    // G, so the name shows "(   4GB)". The limit on `unit` keeps the index inside the three
    // letters.
    while (shown >= 1024 && unit < 2) {
        shown /= 1024;
        ++unit;
    }
    // HS needs both bits of 0x8800. The class bits 0x4 and 0x2 are looked at only when it does not
    // apply.
    const char* variant = (h->media_flags & 0x8800u) == 0x8800u ? " HS"
                          : (h->media_flags & 0x4u)            ? " ROM"
                          : (h->media_flags & 0x2u)            ? " RO"
                                                               : "";
    char words[25], name[49];
    snprintf(words, sizeof words, "VX Card %s%s", (h->media_flags & VX_MT_EXTENDED) ? "XC" : "PRO", variant);
    // 24 + 1 + 8 + 14 characters make 47. With the closing zero the result is 48 bytes, as long as
    // a name read from the card.
    snprintf(name, sizeof name, "%-24s (%4u%cB)%14s", words, (unsigned)shown, units[unit], "");
    memcpy(out, name, 47);
    out[47] = 0;
    return 0;
}

int vxproal_get_model_name(u8* out) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    if (VX_V1(vxifhndl)) return vxproal_wrap(19, vxproal_drv_v1_get_model_name(vxifhndl, out));
    return vxproal_wrap(19, vxproal_drv_pro_get_model_name(vxifhndl, out));
}

int vxproal_get_progress(int* percent) {
    struct vx_handle* h = vxifhndl;
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    u32 total = ByteOrder_ReadBE32(h->work), done = ByteOrder_ReadBE32(h->work + 4);
    // Older cards do not use the work area for this; their counters are kept in the handle.
    if (VX_V1(h)) {
        total = h->v1_progress[0];
        done = h->v1_progress[1];
    }
    // A total of 0 means that there are no counters to judge by, and it would divide by zero.
    if (total == 0) return VX_ERR_PARAM;
    u64 p = (u64)done * 100 / total;  // wide: done x 100 overflows 32 bits on large cards
    *percent = (int)(p > 100 ? 100 : p);
    return 0;
}

int vxproal_check_write_status(void) {
    if (!vxproal_mounted()) return VX_ERR_NO_HANDLE;
    // Tells a read-only card without touching it. The code is VX_ERR_WRITE here, while a refused
    // write returns VX_ERR_NOT_WRITABLE.
    return vxifhndl->write_enable ? 0 : VX_ERR_WRITE;
}
