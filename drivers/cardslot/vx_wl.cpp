// The wireless-transfer I/O function: its protocol layer (control commands, data programs,
// queries, the interrupt) and its media service (guards, the remembered selection and its
// recovery), with the channel layer's stubs.
#include "drivers/cardslot/vx_local.h"
#include "drivers/cardslot/vx_wl.h"
#include "platform/klib/dma.h"
#include "platform/klib/io.h"

#include <string.h>

// Runs the card's wireless-transfer function: it sends control commands, moves data by DMA and
// handles the function's interrupt. An operation goes from a vxd_ function through the guard to
// the protocol layer, which loads a sequencer program or talks to the card's registers and hands
// failures to wl_result. Mounting comes first, since it sets the flag that wl_handle tests and
// fills the index and attributes that later calls use. The service layer also remembers the mount
// and the last selection so that recovery can repeat them. Card interrupts take their own path,
// through vxproal_wl_dispatch to one registered handler.
#define WL_RD16(h, off) readw((const volatile u8*)(h)->regs + (off))
#define WL_WR16(h, off, v) writew((u16)(v), (volatile u8*)(h)->regs + (off))
#define WL_RD32(h, off) readl((const volatile u8*)(h)->regs + (off))
#define WL_WR32(h, off, v) writel((u32)(v), (volatile u8*)(h)->regs + (off))
#define WL_WR8(h, off, v) writeb((u8)(v), (volatile u8*)(h)->regs + (off))

// Error-record operation codes.
enum {
    // The codes count up from 257, so a name inserted in the middle shifts the number recorded for
    // the operations after it; WL_OP_STOP, for example, is 274.
    WL_OP_MOUNT = 257, WL_OP_ACCEPT_REQ, WL_OP_CONNECT_REQ, WL_OP_DISCONNECT, WL_OP_CONNECT_INFO, WL_OP_RECEIVE,
    WL_OP_SEND, WL_OP_WRITE_LBA, WL_OP_WRITE_SCSI, WL_OP_SELECT, WL_OP_INT_MASK, WL_OP_INT_TYPE, WL_OP_BREAK,
    WL_OP_SLEEP, WL_OP_WAKEUP, WL_OP_CHECK_INT, WL_OP_PROFID, WL_OP_STOP, WL_OP_POWER_CLASS, WL_OP_CONNECT_CONFIRM,
    WL_OP_ACCEPT_CONNECT, WL_OP_PROGRESS, WL_OP_UNIT, WL_OP_READ_SMALL,
};

// The 32-byte control command sits past the lists the storage path builds in the work buffer
// (both paths hold vxd_cmd_sem).
#define WL_COMMAND_AT 2816

// Only the pointer is kept, so the registered record must stay valid until it is unregistered or
// replaced. Interrupt context reads it.
static struct vx_wl_isr* vxproal_wl_isr;

// Gives NULL until a mount has succeeded, which is why vxproal_wl_mount takes the handle from
// vxproal_handle directly.
static struct vx_handle* wl_handle(void) {
    struct vx_handle* h = vxproal_handle();
    return h != NULL && (h->state_flags & VX_STATE_WL_MOUNTED) ? h : NULL;
}

static u32 wl_unit(const struct vx_handle* h) { return (h->media_flags & VX_MT_2K) ? 2048 : 512; }

// Ends whatever command the card still has open after a failure. Without the ready bit in the
// card's answer no stop is sent and the result is 0. An error answer to the stop itself also
// counts as stopped, while a refusal does not.
static int vxproal_drv_wl_stop(struct vx_handle* h) {
    u8 value = 0;
    int r = vxproal_tpc_read(h, VX_TPC_GET_INT, 1, &value);
    if (r || !(value & VX_INT_READY)) return r;
    u8 intreg = 0;
    r = vxproal_msif_set_cmd(h, VX_CMD_STOP, 2000, &intreg);
    if (r == VX_IERR_ERR) return 0;
    if (r == VX_IERR_CMDNK) return VX_ERR_REJECTED;
    return r < -100 ? VX_ERR_REJECTED : r;
}

// A failure leaves a record; one that talked to the card is followed by the stop.
static int wl_result(struct vx_handle* h, u32 op, int r, int talked) {
    // Positive results are answers, not failures, such as 3 for a transfer cut short or 100 for a
    // pending interrupt, and pass through with no record.
    if (r >= 0) return r;
    // Codes below -100 stay inside the driver; callers see the rejection instead.
    if (r < -100) r = VX_ERR_REJECTED;
    vxproal_write_error_info(h, op, r);
    // A card that is gone gets no stop command, since there is nothing left to answer it.
    if (talked && r != VX_ERR_GONE) {
        int s = vxproal_drv_wl_stop(h);
        if (s) {
            vxproal_write_error_info(h, WL_OP_STOP, s);
            // The stop's failure replaces the first error for the caller, though both are
            // recorded, the operation's own first.
            return s;
        }
    }
    return r;
}

static int vxproal_seq_wl_control_command(struct vx_handle* h, const u8* command) {
    static u16 program[46];
    u8* cmd = h->work + WL_COMMAND_AT;
    int r;
    // Zero is the no-op instruction, so words 0 to 43 do nothing and the last two carry the work.
    // The array is static, so two calls must not overlap.
    memset(program, 0, sizeof program);
    program[44] = VX_OP_CTRL_OUT;
    program[45] = VX_OP_END | 0;
    // The controller fetches the command by bus address, so it is moved from the caller's array
    // into the work buffer first.
    memcpy(cmd, command, 32);
    r = vxproal_icon_load(h, program, ARRAY_SIZE(program));
    if (r) return r;
    WL_WR16(h, VX_ICON_CTRL, 0xE0);
    WL_WR32(h, VX_ICON_UNIT, (WL_RD32(h, VX_ICON_UNIT) & ~0xFFFu) | 8);
    WL_WR32(h, VX_DMA1_ADRS, virt_to_bus(cmd));
    WL_WR32(h, VX_DMA1_NEXT, 0);
    // This is the valid bit with a count of 8 words: 8 times 4 bytes is the 32-byte command. There
    // is no next descriptor.
    WL_WR32(h, VX_DMA1_CTRL, 0x80000008u);
    r = vxproal_icon_execute(h, 0xE0);
    // Done after success and failure alike, so that the next program does not inherit this
    // descriptor or the count in the unit register.
    WL_WR32(h, VX_DMA1_CTRL, 0);
    WL_WR32(h, VX_ICON_UNIT, WL_RD32(h, VX_ICON_UNIT) & ~0xFFFu);
    return r;
}

static int wl_control(u32 op, const u8* command) {
    struct vx_handle* h = wl_handle();
    if (h == NULL) return VX_ERR_NO_HANDLE;
    return wl_result(h, op, vxproal_seq_wl_control_command(h, command), 1);
}

// ---- mount and selection ------------------------------------------------------------------------

int vxproal_wl_mount(u8* out13) {
    struct vx_handle* h = vxproal_handle();
    int r;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    if (!(h->media_flags & VX_MT_WIRELESS)) return wl_result(h, WL_OP_MOUNT, VX_ERR_UNSUPPORTED, 0);
    if (h->ifmode == 1) {
        // An I/O-only card that storage did not set up.
        r = vxproal_seq_pro_startup(h);
        if (r == 0) r = vxproal_msif_change_ifmode(h, 4);
        if (r == 0 && (h->media_flags & VX_MT_PAR8)) r = vxproal_msif_change_ifmode(h, 5);
        if (r) return wl_result(h, WL_OP_MOUNT, r, 1);
    }
    r = vxproal_read_to_work(h, VX_WL_CMD_READ_ATRB, 0, 1, 0);
    // An attribute area that cannot be read is reported as a card without a usable function, not
    // as a data read error.
    if (r == VX_ERR_READ) r = VX_ERR_NO_BOOT;
    if (r) return wl_result(h, WL_OP_MOUNT, r, 1);
    const u8* s = h->work;
    // wl_conn takes 13 bytes in three pieces: 0 to 7 from the start of the sector, 8 from the type
    // nibble found below, and 9 to 12 from offset 68.
    memcpy(h->wl_conn, s, 8);
    memcpy(h->wl_conn + 9, s + 68, 4);
    int found = -1;
    u32 address = 0;
    // Six 8-byte entries start at offset 8 and the first match wins. The address must lie past the
    // fields read here, which end at 72, and be at most 32704, so that its 64 bytes end within 32
    // KiB.
    for (int i = 0; i < 6 && found < 0; ++i) {
        const u8* e = s + 8 + 8 * i;
        address = (u32)e[2] << 8 | e[3];
        if (e[0] == 0x0D && e[1] == 0x30 && e[4] == 0 && e[5] == 0x40 && address >= 72 && address <= 32704) found = i;
    }
    if (found < 0) return wl_result(h, WL_OP_MOUNT, VX_ERR_NO_BOOT, 0);
    // Two entries share a type byte, the even one in the high nibble: entry 3 uses the low nibble
    // of byte 65. It is taken now because the second read below reuses the work buffer.
    u8 types = s[64 + found / 2];
    h->wl_conn[8] = (u8)(found % 2 == 0 ? types >> 4 : types & 0xF);
    h->wl_index = (u8)found;
    const u8* block = h->work + address;
    // A 64-byte block at 448 or below lies wholly in the sector already read. Beyond that two
    // sectors are read, since the block may cross a boundary: address 1000 is offset 488 of sector
    // 1 and runs 40 bytes into sector 2.
    if (address > 448) {
        r = vxproal_read_to_work(h, VX_WL_CMD_READ_ATRB, address / 512, 2, 0);
        if (r) return wl_result(h, WL_OP_MOUNT, r == VX_ERR_READ ? VX_ERR_NO_BOOT : r, 1);
        block = h->work + address % 512;
    }
    if (block[21] != 1) return wl_result(h, WL_OP_MOUNT, VX_ERR_UNSUPPORTED, 0);
    memcpy(h->wl_attr, block, 64);
    // The unit size goes to the card high byte first, so 2048 is sent as 8, 0.
    u8 zero = 0, unit[2] = {(u8)(wl_unit(h) >> 8), (u8)wl_unit(h)};
    r = vxproal_msif_write_reg(h, VX_WL_REG_TRANSPORT, 1, &zero);
    if (r == 0) r = vxproal_msif_write_reg(h, VX_WL_REG_UNIT, 2, unit);
    if (r) return wl_result(h, WL_OP_MOUNT, r, 1);
    // Set only after every step has succeeded, so a first mount that fails leaves wl_handle
    // returning NULL.
    h->state_flags |= VX_STATE_WL_MOUNTED;
    memcpy(out13, h->wl_conn, 13);
    return 0;
}

// Switches the function's bit in the enable register and polls until the card shows the change.
// The bit comes from the entry found at mount, and the other functions' bits are written back as
// they were read.
static int vxproal_wl_io_control(struct vx_handle* h, int enable) {
    u8 bit = (u8)(1u << h->wl_index), value = 0;
    int r = vxproal_msif_read_reg(h, VX_WL_REG_ENABLE, 1, &value);
    if (r) return r;
    // Already in the wanted state: nothing is written, and the ready acknowledgement is not
    // repeated.
    if (enable ? (value & bit) != 0 : (value & bit) == 0) return 0;
    value = (u8)(enable ? value | bit : value & ~bit);
    r = vxproal_msif_write_reg(h, VX_WL_REG_ENABLE, 1, &value);
    if (r) return r;
    // The card takes time to follow the write. After 300 polls without the change the result is
    // VX_ERR_NO_BOOT.
    for (int i = 0; i < 300; ++i) {
        r = vxproal_msif_read_reg(h, VX_WL_REG_ENABLE, 1, &value);
        if (r) return r;
        if (enable && (value & bit)) return vxproal_msif_write_reg(h, VX_WL_REG_READY_ACK, 1, &bit);
        if (!enable && !(value & bit)) return 0;
        vxproal_user_wait_time(10);
    }
    return VX_ERR_NO_BOOT;
}

static int vxproal_wl_select(int a, int b, int c, int d, int enable) {
    struct vx_handle* h = wl_handle();
    if (h == NULL) return VX_ERR_NO_HANDLE;
    int r = vxproal_wl_io_control(h, enable);
    if (r == 0 && enable) {
        // The card takes scaled values, and the divisions drop remainders: a 2500, b 50 and c 1000
        // become 2, 5 and 10. Disabling sends no command and ignores all four values.
        u8 cmd[32] = {1, 0, (u8)((a - 1500) / 500), (u8)(b / 10), (u8)(c / 100), (u8)d};
        r = vxproal_seq_wl_control_command(h, cmd);
    }
    return wl_result(h, WL_OP_SELECT, r, 1);
}

static int vxproal_wl_control_power_class(int power_class) {
    struct vx_handle* h = wl_handle();
    u8 intreg = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // The seven bytes are the command, a 16-bit count and a 32-bit address, both high byte first;
    // the class with its top bit set travels in the count's low byte.
    u8 data[7] = {VX_CMD_CHG_POWER, 0, (u8)(power_class | 0x80), 0, 0, 0, 0};
    int r = vxproal_tpc_write(h, VX_TPC_EX_SET_CMD, 7, data);
    if (r == 0) r = vxproal_msif_get_int(h, 2000, &intreg);
    if (r == VX_IERR_CMDNK) r = VX_ERR_PARAM;
    return wl_result(h, WL_OP_POWER_CLASS, r, 1);
}

// ---- data -------------------------------------------------------------------------------------

static void wl_fifo(struct vx_handle* h, const u8* bytes, int n) {
    // The FIFO has a single 8-bit port, so the order of the bytes alone tells the controller what
    // each one means.
    for (int i = 0; i < n; ++i) WL_WR8(h, VX_ICON_PFIFO, bytes[i]);
}

// Loads the list's first descriptor into the channel registers by hand; the second word tells the
// controller where the list goes on. Callers check that the address can be mapped before coming
// here.
static void wl_channel2(struct vx_handle* h, u32 list_bus) {
    const u32* d = (const u32*)phys_to_virt(list_bus);
    WL_WR32(h, VX_DMA2_ADRS, d[0]);
    WL_WR32(h, VX_DMA2_NEXT, d[1]);
    WL_WR32(h, VX_DMA2_CTRL, d[2]);
}

static int vxproal_wl_write(u32 length, u32 list_bus, u8 value1, u8 value2, u32* sent) {
    static u16 program[71];
    struct vx_handle* h = wl_handle();
    *sent = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // An empty transfer succeeds without touching the card, and the arithmetic below relies on
    // length being at least 1.
    if (length == 0) return 0;
    if (phys_to_virt(list_bus) == NULL) return VX_ERR_PARAM;
    int two_k = (h->media_flags & VX_MT_2K) != 0;
    u32 unit = wl_unit(h), units = (length + unit - 1) / unit, sectors = units * (two_k ? 4 : 1);
    // Bytes used in the final unit, from 1 to a full unit. With 2048-byte units, 5000 bytes make 3
    // units, 12 sectors and a last unit of 904; 4096 bytes make 2 units and a last unit of 2048,
    // not 0.
    u32 last = (length - 1) % unit + 1;
    memset(program, 0, sizeof program);
    program[69] = VX_OP_IO_OUT;
    program[70] = VX_OP_END | 0;
    int r = vxproal_icon_load(h, program, ARRAY_SIZE(program));
    if (r) return wl_result(h, WL_OP_SEND, r, 1);
    // The count is in 512-byte sectors even for 2 KiB units, while the FIFO below carries the
    // number of units.
    WL_WR16(h, VX_ICON_COUNT, sectors);
    WL_WR16(h, VX_ICON_CTRL, 0x90);
    WL_WR32(h, VX_ICON_UNIT, two_k ? VX_ICON_UNIT_2K : 0);
    u8 fifo[11] = {value1, value2, (u8)(last >> 8), (u8)last, VX_WL_CMD_SEND, (u8)(units >> 8), (u8)units, 0, 0, 0, 0};
    wl_fifo(h, fifo, 11);
    wl_channel2(h, list_bus);
    r = vxproal_icon_execute(h, 0x90);
    if (r == 0) {
        *sent = length;
        return 0;
    }
    // The register now holds the sectors not sent. It is capped at the total so the subtraction
    // cannot wrap: 12 sectors with 4 left report 4096 bytes.
    u32 left = WL_RD16(h, VX_ICON_COUNT);
    *sent = (sectors - (left < sectors ? left : sectors)) * 512;
    if (r == -13) return 3;  // cut short by the card
    return wl_result(h, WL_OP_SEND, r, 1);
}

// A receive program over `sectors` sectors; the status bytes and what came.
static int wl_receive(struct vx_handle* h, u16* program, int words, u32 sectors, u32 units, u32 list_bus,
                      u8* out1, u8* out2, u32* received, u32 op) {
    int two_k = (h->media_flags & VX_MT_2K) != 0;
    memset(program, 0, (size_t)words * 2);
    // Callers pass programs of different lengths, but the two working instructions are always the
    // last two words.
    program[words - 2] = VX_OP_IO_IN;
    program[words - 1] = VX_OP_END | 0;
    int r = vxproal_icon_load(h, program, words);
    if (r) return wl_result(h, op, r, 1);
    WL_WR16(h, VX_ICON_COUNT, sectors);
    WL_WR16(h, VX_ICON_CTRL, 0xE0);
    WL_WR32(h, VX_ICON_UNIT, two_k ? VX_ICON_UNIT_2K : 0);
    u8 fifo[7] = {VX_WL_CMD_RECEIVE, (u8)(units >> 8), (u8)units, 0, 0, 0, 0};
    wl_fifo(h, fifo, 7);
    wl_channel2(h, list_bus);
    r = vxproal_icon_execute(h, 0xE0);
    // The status bytes are read before the result is tested, so a caller gets them after a failed
    // or shortened transfer too. Either pointer may be NULL.
    if (out1) *out1 = (u8)(WL_RD16(h, VX_ICON_PARAM2) >> 8);
    if (out2) *out2 = (u8)WL_RD16(h, VX_ICON_EXTRA_LO);
    u32 left = WL_RD16(h, VX_ICON_COUNT);
    // Sectors filled, from which the byte count follows. On success the register gives the bytes
    // past the last group of 8 sectors: 10 sectors filled and 700 in the register make 8 times 512
    // plus 700, or 4796. After an error only whole sectors are counted.
    u32 done = sectors - (left < sectors ? left : sectors);
    if (r) {
        *received = done * 512;
        if (r == -13) return 3;
        return wl_result(h, op, r, 1);
    }
    // Nothing came: nothing received (the count below would wrap).
    *received = done == 0 ? 0 : WL_RD16(h, VX_ICON_EXTRA_HI) + 512 * ((done - 1) & ~7u);
    // The program ended well but with sectors unfilled, so the sequencer is reset before its next
    // use. The received count is already stored, even if the reset fails.
    if (left != 0 && vxproal_icon_reset_icon(h) != 0) return wl_result(h, op, VX_ERR_TIMEOUT, 1);
    return 0;
}

static int vxproal_wl_read(u32 length, u32 list_bus, u8* out1, u8* out2, u32* received) {
    static u16 program[108];
    struct vx_handle* h = wl_handle();
    *received = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    if (length == 0) return 0;
    if (phys_to_virt(list_bus) == NULL) return VX_ERR_PARAM;
    int two_k = (h->media_flags & VX_MT_2K) != 0;
    // The request is rounded up to whole units: 3000 bytes ask for 6 sectors with 512-byte units,
    // but for 2 units, or 8 sectors, with 2 KiB ones.
    u32 unit = wl_unit(h), units = (length + unit - 1) / unit;
    return wl_receive(h, program, ARRAY_SIZE(program), units * (two_k ? 4 : 1), units, list_bus, out1, out2,
                      received, WL_OP_RECEIVE);
}

static int vxproal_wl_read_small(u32 list_bus, u8* out1, u32* received) {
    static u16 program[112];
    struct vx_handle* h = wl_handle();
    *received = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    if (phys_to_virt(list_bus) == NULL) return VX_ERR_PARAM;
    u32 got = 0;
    // Always asks for one sector. Unlike vxproal_wl_read, a transfer cut short reports 0 bytes
    // here, not the part that arrived.
    int r = wl_receive(h, program, ARRAY_SIZE(program), 1, 1, list_bus, out1, NULL, &got, WL_OP_READ_SMALL);
    *received = r == 0 ? got : 0;
    return r;
}

static int vxproal_wl_connect_info(u8* out512) {
    struct vx_handle* h = wl_handle();
    u8 one = 1, zero = 0, intreg = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // The transport register is 1 while the connection information is read and goes back to 0 once
    // the data has arrived.
    int r = vxproal_msif_write_reg(h, VX_WL_REG_TRANSPORT, 1, &one);
    if (r) return wl_result(h, WL_OP_CONNECT_INFO, r, 1);
    // The count field is 0x0200, the 512 bytes taken by the page read below, and the address is
    // 16.
    u8 data[7] = {VX_WL_CMD_RECEIVE, 0x02, 0x00, 0, 0, 0, 16};
    r = vxproal_tpc_write(h, VX_TPC_EX_SET_CMD, 7, data);
    if (r == 0) r = vxproal_msif_get_int(h, 2000, &intreg);
    if (r == VX_IERR_CMDNK) return wl_result(h, WL_OP_CONNECT_INFO, VX_ERR_PARAM, 0);
    if (r == VX_IERR_ERR) {
        // With the command-end bit set the card has already finished the command, so no stop is
        // needed. Otherwise the stop is sent here, and its outcome decides between a read error
        // and a rejection; wl_result is told not to send another.
        if (intreg & VX_INT_CED) return wl_result(h, WL_OP_CONNECT_INFO, VX_ERR_READ, 0);
        r = vxproal_msif_set_cmd(h, VX_CMD_STOP, 2000, &intreg);
        return wl_result(h, WL_OP_CONNECT_INFO, r == 0 ? VX_ERR_READ : VX_ERR_REJECTED, 0);
    }
    if (r == 0) r = vxproal_tpc_read(h, VX_TPC_READ_PAGE, 512, out512);
    // The first wait is for the data to be ready, this one for the card's answer after the page
    // has been taken.
    if (r == 0) r = vxproal_msif_get_int(h, 2000, &intreg);
    if (r == 0) r = vxproal_msif_write_reg(h, VX_WL_REG_TRANSPORT, 1, &zero);
    return wl_result(h, WL_OP_CONNECT_INFO, r, 1);
}

// A query program's answer in register 0x10.
static int wl_query(struct vx_handle* h, int words, int which, u32* out) {
    // Shared by all queries, so words may be at most 44. Shorter programs use only the front of
    // the array.
    static u16 program[44];
    memset(program, 0, sizeof program);
    program[words - 2] = (u16)(VX_OP_QUERY | (u32)which);
    program[words - 1] = VX_OP_END | 0;
    int r = vxproal_icon_load(h, program, words);
    if (r) return r;
    WL_WR16(h, VX_ICON_CTRL, 0x60);
    r = vxproal_icon_execute(h, 0x60);
    if (r == 0) *out = WL_RD16(h, VX_ICON_COUNT);
    return r;
}

static int vxproal_wl_get_int_type(u32* out) {
    struct vx_handle* h = wl_handle();
    u32 a = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    u16 sys = WL_RD16(h, VX_TPC_SYS);
    // Clears VX_SYS_STARTUP_OFF for the query; the value from before the change goes into
    // VX_ICON_PARAM2 ahead of the program's start.
    WL_WR16(h, VX_TPC_SYS, sys & ~0x2000u);
    WL_WR16(h, VX_ICON_PARAM2, sys);
    int r = wl_query(h, 44, VX_WL_QUERY_INT_TYPE, &a);
    if (r) return wl_result(h, WL_OP_INT_TYPE, r, 1);
    u32 low = a & 0xFF, second = (a >> 8) & 0xFF, flags = 0;
    // Some bits of the answer are moved to flag positions and removed from their old place. An
    // answer of 0x2418 with type 11 loses 0x0400 for flag 4, 0x2000 for flag 0x4000 and 0x18 for
    // flag 0x8000, giving 0xC004. Type 8 drops the 0x18 bits without a flag.
    if (a & 0x400) {
        second &= ~0x04u;
        flags |= 4;
    }
    if (a & 0x3000) {
        second &= ~0x30u;
        flags |= 0x4000;
    }
    u32 type = (WL_RD16(h, VX_ICON_PARAM1) >> 8) & 0xF;
    if ((low & 0x18) && (type == 8 || type == 11)) {
        low &= ~0x18u;
        if (type == 11) flags |= 0x8000;
    }
    *out = low | second << 8 | flags;
    return 0;
}

// ---- the interrupt ---------------------------------------------------------------------------

int vxproal_wl_int_mask(int mask) {
    struct vx_handle* h = wl_handle();
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // Masking stops dispatch before the card is told, so an interrupt arriving during the writes
    // no longer reaches the handler.
    if (mask) h->state_flags &= ~VX_STATE_WL_DISPATCH;
    else h->state_flags |= VX_STATE_WL_DISPATCH;
    // The last two bytes aim the register write that follows at one byte, the function's interrupt
    // mask.
    u8 window[4] = {0, 8, VX_WL_REG_INT_MASK, 1};
    // A set bit masks. Unmasking clears only this function's bit, so index 2 gives 0xFB.
    u8 value = mask ? 0xFF : (u8)~(1u << h->wl_index);
    if (!mask) h->state_flags |= VX_STATE_WL_SKIP_ONE;  // before the writes: their interrupts may come at once
    int r = vxproal_tpc_write(h, VX_TPC_SET_RW_REG_ADRS, 4, window);
    if (r == 0) r = vxproal_tpc_write(h, VX_TPC_WRITE_REG, 1, &value);
    return wl_result(h, WL_OP_INT_MASK, r, 1);
}

// Interrupt context: a card interrupt while the function's interrupt is unmasked goes to the
// registered handler, except the one the unmasking itself raises.
void vxproal_wl_dispatch(struct vx_handle* h, u32 status) {
    if (h == NULL || !(h->state_flags & VX_STATE_WL_DISPATCH)) return;
    // The first dispatch after unmasking uses up the flag whatever its status says, because this
    // test comes before the card-interrupt test.
    if (h->state_flags & VX_STATE_WL_SKIP_ONE) {
        h->state_flags &= ~VX_STATE_WL_SKIP_ONE;
        return;
    }
    if (!(status & VX_STS_CARD_INT)) return;
    // One local copy serves both the test and the call, so unregistering in between cannot turn
    // the call into one through NULL. The handler runs in interrupt context and must not sleep.
    struct vx_wl_isr* isr = vxproal_wl_isr;
    if (isr != NULL && isr->handler != NULL) isr->handler();
}

static int vxproal_wl_check_int(int ms) {
    struct vx_handle* h = wl_handle();
    u8 value = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // The cast below would turn a negative time into a very long wait.
    if (ms < 0) return VX_ERR_PARAM;
    // A wait that ends with any nonzero result, a timeout included, is answered as no interrupt
    // and not as an error.
    if (vxproal_user_wait_flg(0x80002000u, (unsigned int)ms) != 0) return 0;
    vxproal_user_clear_flg(~(0x800020FFu));
    if (h->int_status & VX_FLAG_EXTRACT) return wl_result(h, WL_OP_CHECK_INT, VX_ERR_GONE, 0);
    if (h->ifmode == 1) {
        int r = vxproal_tpc_read(h, VX_TPC_GET_INT, 1, &value);
        if (r) return wl_result(h, WL_OP_CHECK_INT, r, 1);
        if (!(value & 0x08)) return 0;
    } else {
        // The saved status is taken and cleared so that one interrupt is not counted twice. Both
        // bits of 0xA0 must be set; 0x80 alone gives 0.
        u32 st = h->int_status;
        h->int_status = 0;
        if ((st & 0xA0) != 0xA0) return 0;
    }
    int r = vxproal_msif_read_reg(h, VX_WL_REG_INT_REASON, 1, &value);
    if (r) return wl_result(h, WL_OP_CHECK_INT, r, 1);
    u8 bit = (u8)(1u << h->wl_index);
    // The interrupt may belong to another function of the card; that also answers 0 and its reason
    // bit is left alone.
    if (!(value & bit)) return 0;
    // Writes back only this function's bit as the acknowledgement; 100 is returned only once that
    // has worked.
    r = vxproal_msif_write_reg(h, VX_WL_REG_INT_REASON, 1, &bit);
    if (r) return wl_result(h, WL_OP_CHECK_INT, r, 1);
    return 100;
}

static int vxproal_wl_lba_break(void) {
    struct vx_handle* h = wl_handle();
    u8 intreg = 0;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    int r = vxproal_msif_set_cmd(h, VX_WL_CMD_BREAK, 2000, &intreg);
    if (r == VX_IERR_CMDNK || r == VX_IERR_ERR) r = VX_ERR_REJECTED;
    return wl_result(h, WL_OP_BREAK, r, 1);
}

// ---- the media service -----------------------------------------------------------------------

u8 vxd_wl_mnt_state, vxd_wl_selected;
// The values of the last selection the card accepted, meaningful only while vxd_wl_selected is 1.
static struct {
    int a, b, c, flag;
} vxd_wl_selection;

// The start of every operation: -12 for a card gone; a sleeping card's clock again.
static int wl_guard(void) {
    if (vxd_media_state == 0) return VX_ERR_GONE;
    if (vxd_sleep_state) {
        vxd_cmn_ctrl_clock(13);
        vxd_sleep_state = 0;
    }
    return 0;
}

// Returns from the enclosing function, so it has to be the last statement. The call is an
// expression evaluated only when the guard gives 0, which keeps a missing card from being
// addressed.
#define WL_GUARDED(call)            \
    do {                            \
        int wl_g = wl_guard();      \
        return wl_g ? wl_g : (call); \
    } while (0)

int vxd_wl_mount(u8* out13) {
    int r = wl_guard();
    if (r) return r;
    r = vxproal_wl_mount(out13);
    if (r == 0) vxd_wl_mnt_state = 1;
    return r;
}

// Touches no hardware and so needs no guard. Afterwards vxd_wl_recovery returns 0 at once until
// the next successful mount.
void vxd_wl_forget(void) {
    vxd_wl_mnt_state = 0;
    vxd_wl_selected = 0;
}

int vxd_wl_select(int a, int b, int c, int d, int enable) {
    int r = wl_guard();
    if (r) return r;
    r = vxproal_wl_select(a, b, c, d, enable);
    if (r) return r;
    if (!enable) {
        vxd_wl_selected = 0;
        return 0;
    }
    // Stored as soon as the card accepts the selection, so an error from the steps below still
    // leaves it for recovery to repeat.
    vxd_wl_selection.a = a;
    vxd_wl_selection.b = b;
    vxd_wl_selection.c = c;
    vxd_wl_selection.flag = d;
    vxd_wl_selected = 1;
    int mode = 0;
    r = vxproal_get_ifmode(&mode);
    if (r) return r;
    return vxproal_wl_control_power_class(1);
}

int vxd_wl_recovery(void) {
    u8 conn[13];
    int mode = 0;
    if (!vxd_wl_mnt_state) return 0;
    // Read before the mount, which can itself change the interface mode; the earlier mode is put
    // back afterwards if it was known.
    int have_mode = vxproal_get_ifmode(&mode) == 0;
    int r = vxproal_wl_mount(conn);
    if (r) {
        // A failed mount ends recovery for good: later calls do nothing until vxd_wl_mount
        // succeeds again.
        vxd_wl_mnt_state = 0;
        return r;
    }
    if (have_mode) (void)vxproal_control_ifmode(mode);
    if (!vxd_wl_selected) return 0;
    r = vxproal_wl_select(vxd_wl_selection.a, vxd_wl_selection.b, vxd_wl_selection.c, vxd_wl_selection.flag, 1);
    if (r) {
        vxd_wl_selected = 0;
        return r;
    }
    // The power class is set again only for a selection whose fourth value was nonzero.
    return vxd_wl_selection.flag ? vxproal_wl_control_power_class(1) : 0;
}

// ---- the operations the entry functions reach ------------------------------------------------

int vxd_wl_connect_req(const u8* record20) {
    // Control commands share one layout: the command number in byte 0, its data from byte 2 and
    // zeros in whatever is not set. A 20-byte record fills bytes 2 to 21.
    u8 cmd[32] = {2};
    memcpy(cmd + 2, record20, 20);
    WL_GUARDED(wl_control(WL_OP_CONNECT_REQ, cmd));
}
int vxd_wl_connect_confirm(void) {
    u8 cmd[32] = {4};
    WL_GUARDED(wl_control(WL_OP_CONNECT_CONFIRM, cmd));
}
int vxd_wl_accept_req(int a, int b, int third) {
    // The flag is inverted: 1 is sent as 0, anything else as 1. The other two are scaled down, so
    // 100 and 1500 become 20 and 15.
    u8 cmd[32] = {3, 0, (u8)(third == 1 ? 0 : 1), (u8)(a / 5), (u8)(b / 100)};
    WL_GUARDED(wl_control(WL_OP_ACCEPT_REQ, cmd));
}
int vxd_wl_accept_connect(const u8* record20) {
    u8 cmd[32] = {5};
    memcpy(cmd + 2, record20, 20);
    WL_GUARDED(wl_control(WL_OP_ACCEPT_CONNECT, cmd));
}
int vxd_wl_disconnect(const u8* record20) {
    u8 cmd[32] = {6};
    memcpy(cmd + 2, record20, 20);
    WL_GUARDED(wl_control(WL_OP_DISCONNECT, cmd));
}
int vxd_wl_sleep(int a, int b, int c) {
    u8 cmd[32] = {0x20, 0, (u8)(a / 5), (u8)(b / 100), (u8)(c / 100)};
    WL_GUARDED(wl_control(WL_OP_SLEEP, cmd));
}
int vxd_wl_wakeup(void) {
    u8 cmd[32] = {0x21};
    WL_GUARDED(wl_control(WL_OP_WAKEUP, cmd));
}

// Register 0x44 first gets its two parameter bytes, then the command goes.
static int wl_params_then(u32 op, const u8 params[2], const u8* cmd) {
    struct vx_handle* h = wl_handle();
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // The card must hold the parameters before the command that uses them arrives, so a failed
    // write sends no command.
    int r = vxproal_msif_write_reg(h, VX_WL_REG_PARAMS, 2, params);
    if (r) return wl_result(h, op, r, 1);
    return wl_control(op, cmd);
}

int vxd_wl_write_lba(u32 address, u32 count, u8 value1, u8 value2) {
    // Count and address go high byte first: count 8 at 0x12345 gives 0, 8, 0, 1, 0x23, 0x45. The
    // command has room for a 16-bit count.
    u8 cmd[32] = {0x10, 0, (u8)(count >> 8), (u8)count, (u8)(address >> 24), (u8)(address >> 16), (u8)(address >> 8),
                  (u8)address};
    u8 params[2] = {value1, value2};
    WL_GUARDED(wl_params_then(WL_OP_WRITE_LBA, params, cmd));
}
int vxd_wl_write_scsi(u32 address, u32 count, const u8* bytes16, const u8* bytes8, u8 value) {
    u8 cmd[32] = {0x11, 0, (u8)(count >> 8), (u8)count, (u8)(address >> 24), (u8)(address >> 16), (u8)(address >> 8),
                  (u8)address};
    // With the 8 bytes above, these 16 and 8 fill the 32-byte command exactly, leaving no room for
    // more.
    memcpy(cmd + 8, bytes16, 16);
    memcpy(cmd + 24, bytes8, 8);
    u8 params[2] = {value, 0};
    WL_GUARDED(wl_params_then(WL_OP_WRITE_SCSI, params, cmd));
}
int vxd_wl_write(u32 length, u32 list_bus, u8 value1, u8 value2, u32* sent) {
    WL_GUARDED(vxproal_wl_write(length, list_bus, value1, value2, sent));
}
int vxd_wl_read(u32 length, u32 list_bus, u8* out1, u8* out2, u32* received) {
    WL_GUARDED(vxproal_wl_read(length, list_bus, out1, out2, received));
}
int vxd_wl_read_small(u32 list_bus, u8* out1, u32* received) {
    WL_GUARDED(vxproal_wl_read_small(list_bus, out1, received));
}
int vxd_wl_connect_info(u8* out512) { WL_GUARDED(vxproal_wl_connect_info(out512)); }

static int wl_query_op(u32 op, int words, int which, u32* out) {
    struct vx_handle* h = wl_handle();
    if (h == NULL) return VX_ERR_NO_HANDLE;
    return wl_result(h, op, wl_query(h, words, which, out), 1);
}
int vxd_wl_get_progress(u32* out) { WL_GUARDED(wl_query_op(WL_OP_PROGRESS, 30, VX_WL_QUERY_PROGRESS, out)); }
int vxd_wl_get_profid(u8* out) {
    u32 v = 0;
    int r = wl_guard();
    if (r == 0) r = wl_query_op(WL_OP_PROFID, 10, VX_WL_QUERY_PROFID, &v);
    // The id is in the answer's high byte, so 0x1200 gives 0x12. A failure leaves the caller's
    // byte unchanged.
    if (r == 0) *out = (u8)(v >> 8);
    return r;
}
int vxd_wl_get_csdu_size(u32* out) { WL_GUARDED(wl_query_op(WL_OP_UNIT, 10, VX_WL_QUERY_UNIT, out)); }
int vxd_wl_get_int_type(u32* out) { WL_GUARDED(vxproal_wl_get_int_type(out)); }
int vxd_wl_int_mask(int mask) { WL_GUARDED(vxproal_wl_int_mask(mask)); }
int vxd_wl_check_int(int ms) { WL_GUARDED(vxproal_wl_check_int(ms)); }
int vxd_wl_lba_break(void) { WL_GUARDED(vxproal_wl_lba_break()); }
int vxd_wl_control_power_class(int power_class) { WL_GUARDED(vxproal_wl_control_power_class(power_class)); }
int vxd_wl_read_atrb(u8* out, u32 size) {
    struct vx_handle* h = wl_handle();
    int r = wl_guard();
    if (r) return r;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    // Served from the copy made at mount, with no transfer from the card. At most 64 bytes are
    // written, and the rest of a larger buffer stays as it was.
    memcpy(out, h->wl_attr, size > 64 ? 64 : size);
    return 0;
}
int vxd_wl_register_isr(struct vx_wl_isr* record) {
    if (record == NULL) return VX_ERR_PARAM;
    // There is one slot: a second registration silently replaces the first.
    vxproal_wl_isr = record;
    return 0;
}
int vxd_wl_unregister_isr(void) {
    // The card's interrupt mask is not changed here; dispatch may still run, but finds no handler
    // to call.
    vxproal_wl_isr = NULL;
    return 0;
}

// ---- the channel layer (not carried) ---------------------------------------------------------

int wisp_cnl_init(void) { return 0; }
void wisp_cnl_close(void) {}
int wisp_cnl_connect_req(void) { return 0; }
int wisp_cnl_connect_confirm(void) { return 0; }
int wisp_cnl_accept_connect(void) { return 0; }
int wisp_cnl_release(void) { return 0; }
int wisp_cnl_send_data(void) { return 0; }
int wisp_cnl_receive_data(void) { return 0; }
int wisp_cnl_register_recvd_callback(void) { return 0; }
int wisp_cnl_unregister_recvd_callback(void) { return 0; }
int wisp_cnl_get_state(void) { return 0; }
int wisp_alw_register_transrate_callback(void) { return 0; }
int wisp_alw_get_transfer_rate(void) { return 0; }
int wisp_alw_check_empty_status(void) { return 0; }
int wisp_alw_setlogarea(u32 address, u32 size) {
    (void)address;
    (void)size;
    return 0;
}
int test_wisp_cnl_connect_info(void) { return 0; }
int wisp_alw_pre_read_throw_away(void) { return 0; }
void wisp_alw_pre_read_completed(void) {}
int wisp_setlogarea(void) { return 0; }
