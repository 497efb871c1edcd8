// Power and TMDS tasks: the transmitter brought up from power save with its device
// generation's settings and the InfoFrame defaults, the link switched on and off, and the
// transmitter left unplugged at power off.
#include <cstring>
#include <initializer_list>
#include <utility>

#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/hdmi_core_regs.h"

// hdmi_core_task_power_on and hdmi_core_task_tmds_on fall back to it when given no core pointer.
struct hdmi_core_data Ghdmi_data;
u8 hdmi_core_device_id;

#define HDMI_PRODUCT_BYTES 16  // 700C..701B

// Several field descriptors can name bits of one register beside its byte descriptor. The tables
// set fields in the shadow and then send the byte descriptor, so neighbouring bits reach the chip
// in one write.
#define HDMI_FIELD(name, address, high, low) static const struct hdmi_reg_desc name = HDMI_REG_BITS(address, high, low)
#define HDMI_BYTE(name, address) static const struct hdmi_reg_desc name = HDMI_REG_BYTE(address)

HDMI_BYTE(addr_7298, 0x7298);
HDMI_BYTE(addr_729C, 0x729C);
HDMI_BYTE(addr_729D, 0x729D);
HDMI_BYTE(addr_72A2, 0x72A2);
HDMI_BYTE(addr_72A3, 0x72A3);
HDMI_BYTE(addr_72BA, 0x72BA);
HDMI_BYTE(addr_72DE, 0x72DE);
HDMI_BYTE(addr_72E4, 0x72E4);
HDMI_FIELD(addr_72E4_7_3, 0x72E4, 7, 3);
HDMI_BYTE(addr_72E6, 0x72E6);
HDMI_BYTE(addr_72EB, 0x72EB);
HDMI_BYTE(addr_72FA, 0x72FA);
HDMI_BYTE(addr_720A, 0x720A);
HDMI_FIELD(addr_720A_2, 0x720A, 2, 2);
HDMI_FIELD(addr_720A_1_0, 0x720A, 1, 0);
HDMI_BYTE(addr_720C, 0x720C);
HDMI_FIELD(addr_720C_7, 0x720C, 7, 7);
HDMI_FIELD(addr_720C_6, 0x720C, 6, 6);
HDMI_FIELD(addr_720C_2, 0x720C, 2, 2);
HDMI_FIELD(addr_720C_1_0, 0x720C, 1, 0);
HDMI_FIELD(addr_7215_3_1, 0x7215, 3, 1);
HDMI_BYTE(addr_7216, 0x7216);
HDMI_FIELD(addr_7216_5_4, 0x7216, 5, 4);
HDMI_FIELD(addr_7216_0, 0x7216, 0, 0);
HDMI_FIELD(addr_723B_6_5, 0x723B, 6, 5);
HDMI_BYTE(addr_7255, 0x7255);
HDMI_FIELD(addr_7255_4, 0x7255, 4, 4);
HDMI_FIELD(addr_7255_1_0, 0x7255, 1, 0);
HDMI_FIELD(addr_7256_3_0, 0x7256, 3, 0);
HDMI_FIELD(addr_7273_2_0, 0x7273, 2, 0);
HDMI_FIELD(addr_72D6_7, 0x72D6, 7, 7);
HDMI_BYTE(addr_724B, 0x724B);
HDMI_FIELD(addr_724B_7, 0x724B, 7, 7);
HDMI_FIELD(addr_724B_6, 0x724B, 6, 6);
#undef HDMI_FIELD
#undef HDMI_BYTE

// The SPD InfoFrame's bytes 7000..701C, one descriptor each.
#define HDMI_SPD(n) HDMI_REG_BYTE(0x7000 + (n))
static const struct hdmi_reg_desc hdmi_core_spd[29] = {
    HDMI_SPD(0),  HDMI_SPD(1),  HDMI_SPD(2),  HDMI_SPD(3),  HDMI_SPD(4),  HDMI_SPD(5),  HDMI_SPD(6),  HDMI_SPD(7),
    HDMI_SPD(8),  HDMI_SPD(9),  HDMI_SPD(10), HDMI_SPD(11), HDMI_SPD(12), HDMI_SPD(13), HDMI_SPD(14), HDMI_SPD(15),
    HDMI_SPD(16), HDMI_SPD(17), HDMI_SPD(18), HDMI_SPD(19), HDMI_SPD(20), HDMI_SPD(21), HDMI_SPD(22), HDMI_SPD(23),
    HDMI_SPD(24), HDMI_SPD(25), HDMI_SPD(26), HDMI_SPD(27), HDMI_SPD(28),
};
#undef HDMI_SPD

#define HDMI_W(desc, value) {HDMI_TX_WRITE_ASYNC, &(desc), (value), NULL}
// HDMI_S changes only the shadow and HDMI_WS sends it, so a group of HDMI_S cells has no effect on
// the chip until its HDMI_WS.
#define HDMI_WS(desc) {HDMI_TX_WRITE_ASYNC, &(desc), HDMI_TX_SHADOW_AS_IS, NULL}
#define HDMI_S(desc, value) {HDMI_TX_SET_SHADOW, &(desc), (value), NULL}
#define HDMI_T(ticks) {HDMI_TX_TIMER, NULL, (ticks), NULL}

// The 72A1 bits change between raising and lowering 72D5_4 and 72D6_3, the same bracket the on
// table uses. Two ticks later the packet bits in 7244 and 7240 are cleared, with one write per
// register.
const struct hdmi_tx_cell hdmi_core_tmds_off_cells[HDMI_TMDS_OFF_CELLS] = {
    {HDMI_TX_WRITE_ASYNC, &addr_72D5_4, 1, NULL},   {HDMI_TX_WRITE_ASYNC, &addr_72D6_3, 1, NULL},
    {HDMI_TX_SET_SHADOW, &addr_72A1_5, 1, NULL},    {HDMI_TX_SET_SHADOW, &addr_72A1_4, 1, NULL},
    {HDMI_TX_SET_SHADOW, &addr_72A1_3, 1, NULL},    {HDMI_TX_SET_SHADOW, &addr_72A1_2, 1, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_72A1, HDMI_TX_SHADOW_AS_IS, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_72D5_4, 0, NULL},   {HDMI_TX_WRITE_ASYNC, &addr_72D6_3, 0, NULL},
    {HDMI_TX_TIMER, NULL, 2, NULL},
    {HDMI_TX_SET_SHADOW, &addr_7244_5, 0, NULL},    {HDMI_TX_SET_SHADOW, &addr_7244_6, 0, NULL},
    {HDMI_TX_SET_SHADOW, &addr_7244_4, 0, NULL},    {HDMI_TX_SET_SHADOW, &addr_7244_3, 0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7244, HDMI_TX_SHADOW_AS_IS, NULL},
    {HDMI_TX_SET_SHADOW, &addr_7240_7, 0, NULL},    {HDMI_TX_SET_SHADOW, &addr_7240_6, 0, NULL},
    {HDMI_TX_SET_SHADOW, &addr_7240_2, 0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7240, HDMI_TX_SHADOW_AS_IS, NULL},
};

// Queued after the link-off table. 72D6_0 and 72A1_6 come last; hdmi_core_unset_powersave_cells
// sets them back to 0 in the same order.
const struct hdmi_tx_cell hdmi_core_un_plug_cells[HDMI_UN_PLUG_CELLS] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7294, 0, NULL},     {HDMI_TX_WRITE_ASYNC, &addr_7296, 0x7F, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_7241_6, 1, NULL},   {HDMI_TX_WRITE_ASYNC, &addr_72A4_6, 0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_729D_3_2, 1, NULL}, {HDMI_TX_WRITE_ASYNC, &addr_723B_4_3, 0, NULL},
    {HDMI_TX_WRITE_ASYNC, &addr_72D6_0, 1, NULL},   {HDMI_TX_WRITE_ASYNC, &addr_72A1_6, 1, NULL},
};

// 72A1_5 to 72A1_2 are set to 1, as with the link off, before 72A1_6 drops to 0, so leaving power
// save does not switch the link on; hdmi_core_tmds_on_cells clears them.
static const struct hdmi_tx_cell hdmi_core_unset_powersave_cells[] = {
    HDMI_S(addr_72A1_5, 1), HDMI_S(addr_72A1_4, 1), HDMI_S(addr_72A1_3, 1), HDMI_S(addr_72A1_2, 1), HDMI_WS(addr_72A1), HDMI_W(addr_72D6_0, 0), HDMI_W(addr_72A1_6, 0),
};

static const struct hdmi_tx_cell hdmi_core_device_init_cells[] = {
    HDMI_W(addr_7298, 0x3), HDMI_W(addr_729C, 0x38), HDMI_W(addr_729D, 0x61), HDMI_W(addr_72A2, 0x94), HDMI_W(addr_72A3, 0x94),
    HDMI_W(addr_72BA, 0x10), HDMI_W(addr_72DE, 0x88), HDMI_W(addr_72E4, 0x60), HDMI_W(addr_72FA, 0x3D),
};

// Used for HDMI_DEVICE_UPPER instead of the table above, not in addition. 72E4 is written as a
// field here: 0xD in bits 7 to 3 is 0x68, and the low three bits keep their shadow value, whereas
// the other table writes the whole byte as 0x60.
static const struct hdmi_tx_cell hdmi_core_device_init_upper_compatible_cells[] = {
    HDMI_W(addr_7298, 0x3), HDMI_W(addr_729C, 0x38), HDMI_W(addr_729D, 0x61), HDMI_W(addr_72A2, 0xB0), HDMI_W(addr_72A3, 0xB0),
    HDMI_W(addr_72DE, 0x82), HDMI_W(addr_72E6, 0xFD), HDMI_W(addr_72E4_7_3, 0xD), HDMI_W(addr_72EB, 0x46), HDMI_W(addr_72FA, 0x3D),
};

// Fields are gathered per register: the four 720C fields add up to 0x80 + 0x40 + 0x04 + 0x01 =
// 0xC5 beside the untouched bits. The SPD length 0x19 is 25 bytes, entries 4 to 28: 8 of vendor
// name, 16 of product and 1 of source device. Changing that layout means changing the length.
static const struct hdmi_tx_cell hdmi_core_init_cells[] = {
    HDMI_S(addr_720C_7, 1), HDMI_S(addr_720C_6, 1), HDMI_S(addr_720C_2, 1), HDMI_S(addr_720C_1_0, 1), HDMI_WS(addr_720C),
    HDMI_W(addr_7215_3_1, 1), HDMI_S(addr_7216_5_4, 3), HDMI_S(addr_7216_0, 1), HDMI_WS(addr_7216), HDMI_W(addr_723B_6_5, 2),
    HDMI_S(addr_7255_4, 1), HDMI_S(addr_7255_1_0, 0), HDMI_WS(addr_7255), HDMI_W(addr_7256_3_0, 8), HDMI_W(addr_7273_2_0, 1),
    HDMI_S(addr_720A_2, 0), HDMI_S(addr_720A_1_0, 1), HDMI_WS(addr_720A), HDMI_W(addr_72D6_7, 1),
    HDMI_W(hdmi_core_spd[0], 0x83), HDMI_W(hdmi_core_spd[1], 0x1), HDMI_W(hdmi_core_spd[2], 0x19),
    HDMI_W(hdmi_core_spd[4], 0x51), HDMI_W(hdmi_core_spd[5], 0x69), HDMI_W(hdmi_core_spd[6], 0x72), HDMI_W(hdmi_core_spd[7], 0x75),
    HDMI_W(hdmi_core_spd[8], 0), HDMI_W(hdmi_core_spd[9], 0), HDMI_W(hdmi_core_spd[10], 0), HDMI_W(hdmi_core_spd[11], 0),
    // The product description and the source device, as the power-on task prepared them.
    HDMI_WS(hdmi_core_spd[12]), HDMI_WS(hdmi_core_spd[13]), HDMI_WS(hdmi_core_spd[14]), HDMI_WS(hdmi_core_spd[15]),
    HDMI_WS(hdmi_core_spd[16]), HDMI_WS(hdmi_core_spd[17]), HDMI_WS(hdmi_core_spd[18]), HDMI_WS(hdmi_core_spd[19]),
    HDMI_WS(hdmi_core_spd[20]), HDMI_WS(hdmi_core_spd[21]), HDMI_WS(hdmi_core_spd[22]), HDMI_WS(hdmi_core_spd[23]),
    HDMI_WS(hdmi_core_spd[24]), HDMI_WS(hdmi_core_spd[25]), HDMI_WS(hdmi_core_spd[26]), HDMI_WS(hdmi_core_spd[27]),
    HDMI_WS(hdmi_core_spd[28]),
};

// Mirror of the first part of hdmi_core_tmds_off_cells: the same four 72A1 bits go to 0 in one
// write inside the same bracket.
static const struct hdmi_tx_cell hdmi_core_tmds_on_cells[] = {
    HDMI_W(addr_72D5_4, 1), HDMI_W(addr_72D6_3, 1), HDMI_S(addr_72A1_5, 0), HDMI_S(addr_72A1_4, 0), HDMI_S(addr_72A1_3, 0), HDMI_S(addr_72A1_2, 0),
    HDMI_WS(addr_72A1), HDMI_W(addr_72D5_4, 0), HDMI_W(addr_72D6_3, 0),
};

// 7244_5 is held back for 10 ticks after the other packet bits are sent. 7240_7 is left to the
// avmute table.
static const struct hdmi_tx_cell hdmi_core_packet_enable_cells[] = {
    HDMI_S(addr_7240_6, 1), HDMI_WS(addr_7240), HDMI_S(addr_7244_6, 1), HDMI_S(addr_7244_4, 1), HDMI_S(addr_7244_3, 1), HDMI_WS(addr_7244),
    HDMI_T(10), HDMI_W(addr_7244_5, 1), HDMI_W(addr_7296, 0x7F),
};

// For muted audio: 7244_6, 7244_3 and 7244_5 are not touched, and there is no wait.
static const struct hdmi_tx_cell hdmi_core_packet_enable_without_audio_cells[] = {
    HDMI_W(addr_7240_6, 1), HDMI_W(addr_7244_4, 1), HDMI_W(addr_7296, 0x7F),
};

// Queued last when the link comes up. 724B gets its two bits in one write before 7240_7 is set, so
// it already holds the new state when 7240_7 goes on.
static const struct hdmi_tx_cell hdmi_core_avmute_unset_cells[] = {
    HDMI_S(addr_724B_7, 1), HDMI_S(addr_724B_6, 0), HDMI_WS(addr_724B), HDMI_W(addr_7240_7, 1),
};

static_assert(ARRAY_SIZE(hdmi_core_tmds_off_cells) == HDMI_TMDS_OFF_CELLS, "tmds off table");
static_assert(ARRAY_SIZE(hdmi_core_un_plug_cells) == HDMI_UN_PLUG_CELLS, "un plug table");
// These two arrays take their length from their cells, so adding or removing one stops the build
// until the number here is changed too.
static_assert(ARRAY_SIZE(hdmi_core_device_init_cells) == 9, "device init table");
static_assert(ARRAY_SIZE(hdmi_core_device_init_upper_compatible_cells) == 10, "device init table");

#undef HDMI_W
#undef HDMI_WS
#undef HDMI_S
#undef HDMI_T

int hdmi_core_register_read(u32 address, u8* buffer, int count) { return hdmi_tx_trans_register_read(0, address, buffer, count); }

int hdmi_core_register_write(u32 address, const u8* buffer, int count) {
    return hdmi_tx_trans_register_write(0, address, buffer, count);
}

int hdmi_core_set_register_sync(const struct hdmi_reg_desc* desc, int value) {
    if (!desc || !desc->shadow) return -EINVAL;
    hdmi_tx_set_shadow_value(desc, value);
    // Sends the whole shadow byte, so the register's other fields go out with their last known
    // values. The shadow keeps the new value even when the write fails.
    return hdmi_core_register_write(desc->address, desc->shadow, 1);
}

// Queues the tables in order and runs them with the complete completion; 0 or the error.
static int hdmi_core_queue_and_complete(struct hdmi_tx_connection* conn,
                                        std::initializer_list<std::pair<const struct hdmi_tx_cell*, int>> tables) {
    // If one table cannot be queued, the executor is not started.
    for (const auto& t : tables) {
        int rc = hdmi_tx_add_exec_cell_ptr(conn, t.first, t.second);
        if (rc) return rc;
    }
    return hdmi_tx_run_executor(conn, hdmi_core_executor_on_completed);
}

// Takes the length while the name is still an array, so it must be given a table itself and not a
// pointer to one.
#define HDMI_TABLE(table) std::pair<const struct hdmi_tx_cell*, int>(table, (int)ARRAY_SIZE(table))

int hdmi_core_task_power_off(struct hdmi_tx_connection* conn, void* core) {
    (void)core;
    return hdmi_core_queue_and_complete(conn, {HDMI_TABLE(hdmi_core_tmds_off_cells), HDMI_TABLE(hdmi_core_un_plug_cells)});
}

// device_status holds the source device in byte 0 and the product name after it; both go into the
// SPD shadows first, since hdmi_core_init_cells sends those as they are. The chip id is then read
// directly, because it decides which tables are queued.
int hdmi_core_task_power_on(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = core ? (struct hdmi_core_data*)core : &Ghdmi_data;
    const u8* name = data->device_status + 1;
    size_t n = strnlen((const char*)name, HDMI_DEVICE_STATUS - 1);
    u8 id = 0;
    int rc;

    // A short name is padded with zeros: for "AB" n is 2, so i = 0 and 1 copy the letters, 2 the
    // terminator, and 3 to 15 give 0. The zeros also overwrite what a longer, earlier name left. A
    // name of 16 or more characters is cut at 16, with no terminator.
    for (size_t i = 0; i < HDMI_PRODUCT_BYTES; i++) hdmi_tx_set_shadow_value(&hdmi_core_spd[12 + i], i <= n ? name[i] : 0);
    hdmi_tx_set_shadow_value(&hdmi_core_spd[28], data->device_status[0]);
    rc = hdmi_core_register_read(0x7200, &id, 1);
    if (rc < 0) return rc;
    // Id 0x81 is folded into HDMI_DEVICE_UPPER, so one comparison selects the upper table; other
    // ids are kept as read.
    hdmi_core_device_id = id == 0x81 ? HDMI_DEVICE_UPPER : id;
    if (hdmi_core_device_id == HDMI_DEVICE_UPPER) {
        return hdmi_core_queue_and_complete(conn, {HDMI_TABLE(hdmi_core_unset_powersave_cells),
                                                   HDMI_TABLE(hdmi_core_device_init_upper_compatible_cells),
                                                   HDMI_TABLE(hdmi_core_init_cells)});
    }
    return hdmi_core_queue_and_complete(conn, {HDMI_TABLE(hdmi_core_unset_powersave_cells), HDMI_TABLE(hdmi_core_device_init_cells),
                                               HDMI_TABLE(hdmi_core_init_cells)});
}

int hdmi_core_task_tmds_off(struct hdmi_tx_connection* conn, void* core) {
    (void)core;
    // Unlike power off, the un-plug table is not queued, so the chip is not put back into power
    // save.
    return hdmi_core_queue_and_complete(conn, {HDMI_TABLE(hdmi_core_tmds_off_cells)});
}

int hdmi_core_task_tmds_on(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = core ? (struct hdmi_core_data*)core : &Ghdmi_data;

    // Only the value 1 takes the path without audio; the link and avmute tables are the same on
    // both.
    if (data->audio.mute == 1) {
        return hdmi_core_queue_and_complete(conn, {HDMI_TABLE(hdmi_core_tmds_on_cells),
                                                   HDMI_TABLE(hdmi_core_packet_enable_without_audio_cells),
                                                   HDMI_TABLE(hdmi_core_avmute_unset_cells)});
    }
    return hdmi_core_queue_and_complete(conn, {HDMI_TABLE(hdmi_core_tmds_on_cells), HDMI_TABLE(hdmi_core_packet_enable_cells),
                                               HDMI_TABLE(hdmi_core_avmute_unset_cells)});
}
#undef HDMI_TABLE

// Indexed by task id, so the order must follow the HDMI_TASK_ ids. Entry 0, no task, has no body
// to call.
const hdmi_core_task_body add_exec_list[HDMI_TASK_IDS] = {
    NULL,
    hdmi_core_task_power_off,
    hdmi_core_task_power_on,
    hdmi_core_task_edid_init,
    hdmi_core_task_tmds_off,
    hdmi_core_task_tmds_on,
    hdmi_core_task_reso,
    hdmi_core_task_audio,
    hdmi_core_task_xvycc,
    hdmi_core_task_srcdev,
    hdmi_core_task_content,
    hdmi_core_task_dimension,
    hdmi_core_task_detect_hpd,
    hdmi_core_task_observe_hpd,
    hdmi_core_task_detect_rsen,
    hdmi_core_task_observe_rsen,
};
