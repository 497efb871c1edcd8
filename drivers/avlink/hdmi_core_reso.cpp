// The resolution task: the shadows of a format's timing, aspect, pixel repetition, audio
// clock, colour and deinterlacer tables set first, then one pass of writes of them all.
#include "drivers/avlink/hdmi_core.h"
#include "drivers/avlink/hdmi_core_regs.h"
#include "drivers/avlink/hdmi_core_tables.h"
#include "drivers/avlink/hdmi_edid.h"

// Programs the transmitter for the stored video format. Format, system and aspect give an id, the
// id picks a record, and the record's bytes pick shadow tables by index; the task queues those
// first and then the table that writes the registers. Some tables set the same fields, so a later
// one overrides an earlier one and the queue order is part of the result. The format's code goes
// into its shadow last, just before the job is run. The audio clock choice can also be queued
// alone, for a new audio frequency at an unchanged resolution.
static const struct hdmi_field_op hdmi_core_resoHD_ops[] = {
    HDMI_OP_S(0x729D, 0, 0, 0), HDMI_OP_S(0x7298, 7, 7, 1), HDMI_OP_S(0x7298, 6, 4, 1), HDMI_OP_S(0x7218, 6, 5, 1),
    HDMI_OP_S(0x7218, 4, 0, 0xC), HDMI_OP_SB(0x7219, 0x45), HDMI_OP_S(0x721A, 4, 0, 0x7), HDMI_OP_SB(0x721B, 0xF7),
    HDMI_OP_S(0x721C, 4, 0, 0), HDMI_OP_SB(0x721D, 0), HDMI_OP_S(0x721E, 4, 0, 0x19), HDMI_OP_SB(0x721F, 0xE8),
    HDMI_OP_S(0x7220, 4, 0, 0x1C), HDMI_OP_SB(0x7221, 0x58), HDMI_OP_S(0x7222, 4, 0, 0x7), HDMI_OP_SB(0x7223, 0xF7),
    HDMI_OP_S(0x7224, 4, 0, 0x1E), HDMI_OP_SB(0x7225, 0x97), HDMI_OP_S(0x7226, 4, 0, 0x2), HDMI_OP_SB(0x7227, 0x90),
    HDMI_OP_S(0x7228, 4, 0, 0), HDMI_OP_SB(0x7229, 0), HDMI_OP_S(0x722A, 4, 0, 0x7), HDMI_OP_SB(0x722B, 0xF7),
    HDMI_OP_S(0x722C, 4, 0, 0xE), HDMI_OP_SB(0x722D, 0x78), HDMI_OP_S(0x722E, 4, 0, 0x18), HDMI_OP_SB(0x722F, 0xD0),
    HDMI_OP_S(0x7255, 3, 2, 0), HDMI_OP_S(0x7256, 7, 6, 2), HDMI_OP_S(0x7257, 6, 4, 0), HDMI_OP_S(0x7257, 3, 2, 0),
};
// Sets the same fields as the HD table, entry for entry, so a change between the two leaves no
// timing field from the former format behind. A field added to one table has to be added to the
// other.
static const struct hdmi_field_op hdmi_core_resoSD_ops[] = {
    HDMI_OP_S(0x729D, 0, 0, 1), HDMI_OP_S(0x7298, 7, 7, 0), HDMI_OP_S(0x7298, 6, 4, 0), HDMI_OP_S(0x7218, 6, 5, 1),
    HDMI_OP_S(0x7218, 4, 0, 0xA), HDMI_OP_SB(0x7219, 0xE6), HDMI_OP_S(0x721A, 4, 0, 0x7), HDMI_OP_SB(0x721B, 0xF3),
    HDMI_OP_S(0x721C, 4, 0, 0), HDMI_OP_SB(0x721D, 0), HDMI_OP_S(0x721E, 4, 0, 0x1A), HDMI_OP_SB(0x721F, 0x98),
    HDMI_OP_S(0x7220, 4, 0, 0x1A), HDMI_OP_SB(0x7221, 0x73), HDMI_OP_S(0x7222, 4, 0, 0x7), HDMI_OP_SB(0x7223, 0xF3),
    HDMI_OP_S(0x7224, 4, 0, 0x1D), HDMI_OP_SB(0x7225, 0x54), HDMI_OP_S(0x7226, 4, 0, 0x4), HDMI_OP_SB(0x7227, 0x28),
    HDMI_OP_S(0x7228, 4, 0, 0), HDMI_OP_SB(0x7229, 0), HDMI_OP_S(0x722A, 4, 0, 0x7), HDMI_OP_SB(0x722B, 0xF3),
    HDMI_OP_S(0x722C, 4, 0, 0xD), HDMI_OP_SB(0x722D, 0xC5), HDMI_OP_S(0x722E, 4, 0, 0x19), HDMI_OP_SB(0x722F, 0x28),
    HDMI_OP_S(0x7255, 3, 2, 0), HDMI_OP_S(0x7256, 7, 6, 1), HDMI_OP_S(0x7257, 6, 4, 0), HDMI_OP_S(0x7257, 3, 2, 0),
};
static const struct hdmi_field_op hdmi_core_resoNORMAL_ops[] = {HDMI_OP_S(0x7217, 1, 1, 0), HDMI_OP_S(0x7256, 5, 4, 1)};
static const struct hdmi_field_op hdmi_core_resoWIDE_ops[] = {HDMI_OP_S(0x7217, 1, 1, 1), HDMI_OP_S(0x7256, 5, 4, 2)};
static const struct hdmi_field_op hdmi_core_resoYCbCr_ops[] = {
    HDMI_OP_S(0x7216, 7, 6, 2), HDMI_OP_S(0x7218, 7, 7, 0), HDMI_OP_S(0x7255, 6, 5, 1), HDMI_OP_S(0x72AF, 1, 1, 1),
    HDMI_OP_S(0x72A4, 6, 6, 0), HDMI_OP_S(0x729D, 3, 2, 0), HDMI_OP_S(0x723B, 4, 3, 0),
};
static const struct hdmi_field_op hdmi_core_resoRGB_ops[] = {
    HDMI_OP_S(0x7216, 7, 6, 0), HDMI_OP_S(0x7218, 7, 7, 1), HDMI_OP_S(0x7255, 6, 5, 0), HDMI_OP_S(0x72AF, 1, 1, 1),
};
// Differs from the RGB table in one field: 0x72AF bit 1 is 0 here and 1 there.
static const struct hdmi_field_op hdmi_core_resoDVI_ops[] = {
    HDMI_OP_S(0x7216, 7, 6, 0), HDMI_OP_S(0x7218, 7, 7, 1), HDMI_OP_S(0x7255, 6, 5, 0), HDMI_OP_S(0x72AF, 1, 1, 0),
};
static const struct hdmi_field_op hdmi_core_resoPRx1_ops[] = {
    HDMI_OP_S(0x72A4, 6, 6, 0), HDMI_OP_S(0x729D, 3, 2, 0), HDMI_OP_S(0x723B, 4, 3, 0), HDMI_OP_S(0x723B, 2, 1, 0),
};
// Sets to 1 the same four fields that the x1 table sets to 0, so either one fully replaces the
// other.
static const struct hdmi_field_op hdmi_core_resoPRx2_ops[] = {
    HDMI_OP_S(0x72A4, 6, 6, 1), HDMI_OP_S(0x729D, 3, 2, 1), HDMI_OP_S(0x723B, 4, 3, 1), HDMI_OP_S(0x723B, 2, 1, 1),
};
// The N values in decimal: 0x016C0 is 5824, 0x02D80 is 11648, 0x01800 is 6144 and 0x01000 is 4096.
static const struct hdmi_field_op hdmi_core_reso14850NT_48KHz_ops[] = {HDMI_OP_N(0x016C0, 2)};
static const struct hdmi_field_op hdmi_core_reso7525NT_48KHz_ops[] = {HDMI_OP_N(0x02D80, 2)};
static const struct hdmi_field_op hdmi_core_reso2700NT_48KHz_ops[] = {HDMI_OP_N(0x01800, 2)};
static const struct hdmi_field_op hdmi_core_reso7525NT_32KHz_ops[] = {HDMI_OP_N(0x02D80, 3)};
static const struct hdmi_field_op hdmi_core_reso2700NT_32KHz_ops[] = {HDMI_OP_N(0x01000, 3)};
static const struct hdmi_field_op hdmi_core_resoDeInterlacer_not_use_ops[] = {HDMI_OP_S(0x721A, 5, 5, 0)};
// Sets a field that the YCbCr colour table sets to 0, which is why the task queues the
// deinterlacer table after the colour table.
static const struct hdmi_field_op hdmi_core_resoDeInterlacer_use_ops[] = {HDMI_OP_S(0x723B, 4, 3, 1)};
static const struct hdmi_field_op hdmi_core_resoYCbCr444_ops[] = {HDMI_OP_S(0x7216, 7, 6, 1), HDMI_OP_S(0x7255, 6, 5, 2)};
// The three gear tables override what the HD or SD table put in 0x729D bit 0 and in 0x7298. They
// differ only in 0x7298 bits 6:4, which become 0, 2 or 5.
static const struct hdmi_field_op hdmi_core_select_gear_2700_upper_ops[] = {
    HDMI_OP_S(0x729D, 0, 0, 1), HDMI_OP_S(0x7298, 7, 7, 1), HDMI_OP_S(0x7298, 6, 4, 0)};
static const struct hdmi_field_op hdmi_core_select_gear_7425_upper_ops[] = {
    HDMI_OP_S(0x729D, 0, 0, 1), HDMI_OP_S(0x7298, 7, 7, 1), HDMI_OP_S(0x7298, 6, 4, 2)};
static const struct hdmi_field_op hdmi_core_select_gear_14850_upper_ops[] = {
    HDMI_OP_S(0x729D, 0, 0, 1), HDMI_OP_S(0x7298, 7, 7, 1), HDMI_OP_S(0x7298, 6, 4, 5)};
static const struct hdmi_field_op hdmi_core_pre_deinterlace_ops[] = {
    HDMI_OP_W(0x7247, 7, 7, 0), HDMI_OP_W(0x721A, 5, 5, 1), HDMI_OP_W(0x7C20, 6, 6, 1)};
// Turns back what the pre table wrote: 0x7247 bit 7 to 1, 0x721A bit 5 and 0x7C20 bit 6 to 0. The
// two tables bracket the resolution writes and belong together in that order.
static const struct hdmi_field_op hdmi_core_set_deinterlace_ops[] = {
    HDMI_OP_W(0x7C1E, 7, 5, 1), HDMI_OP_W(0x7247, 7, 7, 1), HDMI_OP_W(0x721A, 5, 5, 0), HDMI_OP_W(0x7C20, 6, 6, 0)};
// The plain byte entries send the shadow, so a field set by the shadow tables takes effect in this
// pass only if its register is listed here. 0x7201 to 0x7203, 0x7215, 0x720A, 0x720B and 0x7273
// are also written by the audio task.
static const struct hdmi_field_op hdmi_core_reso_ops[] = {
    HDMI_OP_WB(0x729D), HDMI_OP_WB(0x7298), HDMI_OP_W(0x7247, 7, 7, 0), HDMI_OP_W(0x720D, 4, 0, 0x10),
    HDMI_OP_W(0x7212, 5, 5, 1), HDMI_OP_S(0x7214, 7, 4, 1), HDMI_OP_S(0x7214, 3, 0, 2), HDMI_OP_WB(0x7214),
    HDMI_OP_WB(0x7218), HDMI_OP_WB(0x7219), HDMI_OP_WB(0x721A), HDMI_OP_WB(0x721B), HDMI_OP_WB(0x721C), HDMI_OP_WB(0x721D),
    HDMI_OP_WB(0x721E), HDMI_OP_WB(0x721F), HDMI_OP_WB(0x7220), HDMI_OP_WB(0x7221), HDMI_OP_WB(0x7222), HDMI_OP_WB(0x7223),
    HDMI_OP_WB(0x7224), HDMI_OP_WB(0x7225), HDMI_OP_WB(0x7226), HDMI_OP_WB(0x7227), HDMI_OP_WB(0x7228), HDMI_OP_WB(0x7229),
    HDMI_OP_WB(0x722A), HDMI_OP_WB(0x722B), HDMI_OP_WB(0x722C), HDMI_OP_WB(0x722D), HDMI_OP_WB(0x722E), HDMI_OP_WB(0x722F),
    HDMI_OP_WB(0x723C), HDMI_OP_WB(0x7217), HDMI_OP_WB(0x7218), HDMI_OP_WB(0x7255), HDMI_OP_WB(0x7256), HDMI_OP_WB(0x7257),
    HDMI_OP_WB(0x7216), HDMI_OP_WB(0x723B), HDMI_OP_WB(0x720C), HDMI_OP_WB(0x7201), HDMI_OP_WB(0x7202), HDMI_OP_WB(0x7203),
    HDMI_OP_WB(0x7215), HDMI_OP_WB(0x720A), HDMI_OP_WB(0x720B), HDMI_OP_WB(0x7273), HDMI_OP_W(0x72BA, 7, 5, 3),
    HDMI_OP_WB(0x72A4), HDMI_OP_WB(0x72AF), HDMI_OP_T(40),
};
// Counts every entry, the closing T step included, so adding or dropping a register stops the
// build until the number is changed with it.
static_assert(ARRAY_SIZE(hdmi_core_reso_ops) == 52, "resolution writes");

// The resolution shadow tables, and g_hdmi_reso_cells_table by index 0..15.
static struct hdmi_built_table hdmi_core_resoHD_Cells = HDMI_BUILT(hdmi_core_resoHD_ops);
static struct hdmi_built_table hdmi_core_resoSD_Cells = HDMI_BUILT(hdmi_core_resoSD_ops);
static struct hdmi_built_table hdmi_core_resoNORMAL_Cells = HDMI_BUILT(hdmi_core_resoNORMAL_ops);
static struct hdmi_built_table hdmi_core_resoWIDE_Cells = HDMI_BUILT(hdmi_core_resoWIDE_ops);
static struct hdmi_built_table hdmi_core_resoYCbCr_Cells = HDMI_BUILT(hdmi_core_resoYCbCr_ops);
static struct hdmi_built_table hdmi_core_resoRGB_Cells = HDMI_BUILT(hdmi_core_resoRGB_ops);
static struct hdmi_built_table hdmi_core_resoDVI_Cells = HDMI_BUILT(hdmi_core_resoDVI_ops);
static struct hdmi_built_table hdmi_core_resoPRx1_Cells = HDMI_BUILT(hdmi_core_resoPRx1_ops);
static struct hdmi_built_table hdmi_core_resoPRx2_Cells = HDMI_BUILT(hdmi_core_resoPRx2_ops);
static struct hdmi_built_table hdmi_core_reso14850NT_48KHz_cells = HDMI_BUILT(hdmi_core_reso14850NT_48KHz_ops);
static struct hdmi_built_table hdmi_core_reso7525NT_48KHz_cells = HDMI_BUILT(hdmi_core_reso7525NT_48KHz_ops);
static struct hdmi_built_table hdmi_core_reso2700NT_48KHz_cells = HDMI_BUILT(hdmi_core_reso2700NT_48KHz_ops);
static struct hdmi_built_table hdmi_core_reso7525NT_32KHz_cells = HDMI_BUILT(hdmi_core_reso7525NT_32KHz_ops);
static struct hdmi_built_table hdmi_core_reso2700NT_32KHz_cells = HDMI_BUILT(hdmi_core_reso2700NT_32KHz_ops);
static struct hdmi_built_table hdmi_core_resoDeInterlacer_not_use_cells = HDMI_BUILT(hdmi_core_resoDeInterlacer_not_use_ops);
static struct hdmi_built_table hdmi_core_resoDeInterlacer_use_cells = HDMI_BUILT(hdmi_core_resoDeInterlacer_use_ops);
// The position is the meaning, since the records store these indices as bare numbers: 0 and 1
// timing, 2 and 3 aspect, 4 to 6 colour, 7 and 8 repetition, 9 to 13 audio clock, 14 and 15
// deinterlacer. An entry inserted in the middle would shift all the indices after it.
static struct hdmi_built_table* const g_hdmi_reso_cells_table[] = {
    &hdmi_core_resoHD_Cells, &hdmi_core_resoSD_Cells,
    &hdmi_core_resoNORMAL_Cells, &hdmi_core_resoWIDE_Cells,
    &hdmi_core_resoYCbCr_Cells, &hdmi_core_resoRGB_Cells,
    &hdmi_core_resoDVI_Cells, &hdmi_core_resoPRx1_Cells,
    &hdmi_core_resoPRx2_Cells, &hdmi_core_reso14850NT_48KHz_cells,
    &hdmi_core_reso7525NT_48KHz_cells, &hdmi_core_reso2700NT_48KHz_cells,
    &hdmi_core_reso7525NT_32KHz_cells, &hdmi_core_reso2700NT_32KHz_cells,
    &hdmi_core_resoDeInterlacer_not_use_cells, &hdmi_core_resoDeInterlacer_use_cells,
};
static struct hdmi_built_table hdmi_core_select_gear_2700_upper_cells = HDMI_BUILT(hdmi_core_select_gear_2700_upper_ops);
static struct hdmi_built_table hdmi_core_select_gear_7425_upper_cells = HDMI_BUILT(hdmi_core_select_gear_7425_upper_ops);
static struct hdmi_built_table hdmi_core_select_gear_14850_upper_cells = HDMI_BUILT(hdmi_core_select_gear_14850_upper_ops);
// Indexed by a record's gear, 0 to 2.
static struct hdmi_built_table* const g_hdmi_gear_cells_table[] = {
    &hdmi_core_select_gear_2700_upper_cells, &hdmi_core_select_gear_7425_upper_cells, &hdmi_core_select_gear_14850_upper_cells,
};
static struct hdmi_built_table hdmi_core_resoYCbCr444_cells = HDMI_BUILT(hdmi_core_resoYCbCr444_ops);
static struct hdmi_built_table hdmi_core_pre_deinterlace_cells = HDMI_BUILT(hdmi_core_pre_deinterlace_ops);
static struct hdmi_built_table hdmi_core_set_deinterlace_cells = HDMI_BUILT(hdmi_core_set_deinterlace_ops);
static struct hdmi_built_table hdmi_core_reso_cells = HDMI_BUILT(hdmi_core_reso_ops);

static int hdmi_core_non_support_resolution(struct hdmi_tx_connection* conn) {
    (void)conn;
    // Runs as a function cell behind the write of 0x7241 bit 6, so the job of an unsupported
    // format carries an error of its own.
    return -EINVAL;
}

static const struct hdmi_tx_cell hdmi_core_non_support_resolution_cells[] = {
    {HDMI_TX_WRITE_ASYNC, &addr_7241_6, 1, NULL},
    {HDMI_TX_FUNCTION, NULL, HDMI_TX_NO_VALUE, hdmi_core_non_support_resolution},
};

// The per-resolution record, by id 1..14.
static const struct {
    // Goes into 0x723C bits 5:0, so it has to stay below 64; the largest here is 31.
    u8 code;
    // From here to audio32 the bytes index g_hdmi_reso_cells_table. Record 13, {16, 0, 3, 7, 15,
    // 9, 12, 2}, reads as HD timing, wide aspect, repetition x1, deinterlacer in use, audio clock
    // table 9 or 12, and gear 2.
    u8 timing;
    u8 aspect;
    u8 repetition;
    u8 deinterlacer;
    // Serves every frequency value other than 1; audio32 is for 1.
    u8 audio48;
    u8 audio32;
    u8 gear;
} hdmi_core_resolutions[15] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {6, 1, 2, 8, 14, 11, 13, 0},  {21, 1, 2, 8, 14, 11, 13, 0}, {7, 1, 3, 8, 14, 11, 13, 0},  {22, 1, 3, 8, 14, 11, 13, 0},
    {2, 1, 2, 7, 14, 11, 13, 0},  {17, 1, 2, 7, 14, 11, 13, 0}, {3, 1, 3, 7, 14, 11, 13, 0},  {18, 1, 3, 7, 14, 11, 13, 0},
    {5, 0, 3, 7, 14, 10, 12, 1},  {20, 0, 3, 7, 14, 11, 13, 1}, {4, 0, 3, 7, 14, 10, 12, 1},  {19, 0, 3, 7, 14, 11, 13, 1},
    {16, 0, 3, 7, 15, 9, 12, 2},  {31, 0, 3, 7, 15, 11, 13, 2},
};

// Resolution id by format × 4 + system × 2 + aspect.
static const u8 hdmi_core_resolution_ids[20] = {1, 3, 2, 4, 5, 7, 6, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

static const struct hdmi_reg_desc addr_723C_5_0 = HDMI_REG_BITS(0x723C, 5, 0);

// Formats 0 and 1 have a separate id for each aspect, while formats 2 to 4 give the same id for
// both. Format 1, system 0, aspect 1 is entry 4 + 0 + 1 = 5, which holds id 7, whose code is 3.
int hdmi_core_resolution_id(const struct hdmi_reso_data* reso) {
    // Each value is checked by itself because a bad one could still land inside the table: format
    // 0 with system 2 would read entry 4, which belongs to format 1.
    if (reso->format < 0 || reso->format > 4 || reso->system < 0 || reso->system > 1 || reso->aspect < 0 || reso->aspect > 1)
        return -EINVAL;
    return hdmi_core_resolution_ids[reso->format * 4 + reso->system * 2 + reso->aspect];
}

// Queues only the N table; sending the registers and running the job are left to the caller.
int hdmi_core_queue_audio_clock(struct hdmi_tx_connection* conn, int id, u32 frequency) {
    // Record 0 is a zero filler and no resolution. Used here, its audio index 0 would queue the HD
    // timing table.
    if (id < 1 || id > 14) return -EINVAL;
    const auto& r = hdmi_core_resolutions[id];
    return hdmi_core_queue_built(conn, g_hdmi_reso_cells_table[frequency == 1 ? r.audio32 : r.audio48]);
}

// Builds the whole job before running it. A queue error returns at once, with the job not run and
// the format's code not yet in its shadow.
int hdmi_core_task_reso(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = core ? (struct hdmi_core_data*)core : &Ghdmi_data;
    int id = hdmi_core_resolution_id(&data->reso);
    int colour;
    int rc;

    if (id < 0) return id;
    const auto& r = hdmi_core_resolutions[id];
    // Sink kind 2 takes the DVI table whatever the colour space says; after that colour space 2
    // means RGB, and anything else YCbCr.
    colour = data->reso.sink_kind == 2 ? 6 : data->reso.colour_space == 2 ? 5 : 4;
    int audio = data->audio.frequency == 1 ? r.audio32 : r.audio48;
    // The order matters where tables overlap. For format 4 in YCbCr the colour table sets 0x723B
    // bits 4:3 to 0 and the deinterlacer table, coming last, sets them to 1.
    const int order[] = {r.timing, r.aspect, r.repetition, audio, colour, r.deinterlacer};
    for (int index : order) {
        rc = hdmi_core_queue_built(conn, g_hdmi_reso_cells_table[index]);
        if (rc) return rc;
    }
    if (hdmi_core_device_id == HDMI_DEVICE_UPPER) {
        // Has to follow the timing table, whose 0x7298 bits it replaces: for a gear 1 format, HD
        // timing puts 1 in bits 6:4 and the gear table changes that to 2.
        rc = hdmi_core_queue_built(conn, g_hdmi_gear_cells_table[r.gear]);
        if (rc == 0 && data->reso.format == 4) {
            struct hdmi_core_edid_info info;
            hdmi_core_edid_get_data(&info);
            // Applies only on top of the YCbCr table, changing 0x7216 bits 7:6 from 2 to 1 and
            // 0x7255 bits 6:5 from 1 to 2. It must come before the resolution table, which sends
            // both bytes.
            if (colour == 4 && info.ycbcr444) rc = hdmi_core_queue_built(conn, &hdmi_core_resoYCbCr444_cells);
            if (rc == 0) rc = hdmi_core_queue_built(conn, &hdmi_core_pre_deinterlace_cells);
            if (rc == 0) rc = hdmi_core_queue_built(conn, &hdmi_core_reso_cells);
            if (rc == 0) rc = hdmi_core_queue_built(conn, &hdmi_core_set_deinterlace_cells);
        } else if (rc == 0) {
            rc = hdmi_core_queue_built(conn, &hdmi_core_reso_cells);
        }
    } else if (data->reso.format == 4) {
        // On other devices format 4 is refused inside the job instead of by a return here, so the
        // task starts like any other and the resolution writes are left out.
        rc = hdmi_tx_add_exec_cell_ptr(conn, HDMI_CELLS(hdmi_core_non_support_resolution_cells));
    } else {
        rc = hdmi_core_queue_built(conn, &hdmi_core_reso_cells);
    }
    if (rc) return rc;
    // Must be in the shadow before the job runs, since the resolution table sends 0x723C from
    // there.
    hdmi_tx_set_shadow_value(&addr_723C_5_0, r.code);
    return hdmi_tx_run_executor(conn, hdmi_core_executor_on_completed);
}
