// The setting tasks: audio, xvYCC with its gamut packet, source device, content type and
// 3D mode, each from the stored setting; while TMDS is off only what the next TMDS on
// sends is prepared.
#include <cstring>

#include "drivers/avlink/hdmi_core_tables.h"

// Applies one stored setting at a time. A task reads the core data, prepares shadows or picks
// tables, queues them in the order the transmitter is to see them, and runs the job, whose end
// goes to the executor's callback. What it queues depends on the last recorded TMDS and resolution
// values, so packet enables and the audio unmute are not written while the link is down. The first
// queue error ends the task before its job runs, and the caller gets that code in place of a
// completion.
static const struct hdmi_field_op hdmi_core_audio_mute_on_ops[] = {
    HDMI_OP_S(0x7244, 6, 6, 0), HDMI_OP_S(0x7244, 5, 5, 0), HDMI_OP_S(0x7244, 3, 3, 0), HDMI_OP_WB(0x7244)};
static const struct hdmi_field_op hdmi_core_audio_mode_lpcm_ops[] = {
    HDMI_OP_W(0x720A, 4, 4, 0), HDMI_OP_W(0x720B, 7, 7, 0), HDMI_OP_W(0x7273, 2, 0, 1)};
static const struct hdmi_field_op hdmi_core_audio_mode_ac3_ops[] = {
    HDMI_OP_W(0x720A, 4, 4, 1), HDMI_OP_W(0x720B, 7, 7, 1), HDMI_OP_W(0x7273, 2, 0, 0)};
static const struct hdmi_field_op hdmi_core_audio_freq_ops[] = {
    HDMI_OP_WB(0x7201), HDMI_OP_WB(0x7202), HDMI_OP_WB(0x7203), HDMI_OP_WB(0x7215)};
// Bits 6 and 3 rise together in one byte write, and bit 5 follows by itself after the T(10) step.
// The mute table drops all three in a single write.
static const struct hdmi_field_op hdmi_core_audio_mute_off_ops[] = {
    HDMI_OP_S(0x7244, 6, 6, 1), HDMI_OP_S(0x7244, 3, 3, 1), HDMI_OP_WB(0x7244), HDMI_OP_T(10), HDMI_OP_W(0x7244, 5, 5, 1)};
// Puts back the values the resolution task's HD table gives these fields, 2 and 0, and clears the
// gamut packet's enable. The SD table does the same with 1 and 0.
static const struct hdmi_field_op hdmi_core_xvycc_hd_off_ops[] = {
    HDMI_OP_W(0x7256, 7, 6, 2), HDMI_OP_W(0x7257, 6, 4, 0), HDMI_OP_W(0x7240, 2, 2, 0)};
static const struct hdmi_field_op hdmi_core_xvycc_sd_off_ops[] = {
    HDMI_OP_W(0x7256, 7, 6, 1), HDMI_OP_W(0x7257, 6, 4, 0), HDMI_OP_W(0x7240, 2, 2, 0)};
// The enable in 0x7240 bit 2 is set in the shadow only. On a live link the task has queued the
// real write before this table; otherwise the bit waits for a later write of that byte.
static const struct hdmi_field_op hdmi_core_xvycc_hd_on_ops[] = {
    HDMI_OP_W(0x7256, 7, 6, 3), HDMI_OP_W(0x7257, 6, 4, 1), HDMI_OP_S(0x7240, 2, 2, 1)};
static const struct hdmi_field_op hdmi_core_xvycc_sd_on_ops[] = {
    HDMI_OP_W(0x7256, 7, 6, 3), HDMI_OP_W(0x7257, 6, 4, 0), HDMI_OP_S(0x7240, 2, 2, 1)};
static const struct hdmi_field_op hdmi_core_xvycc_update_enable_ops[] = {HDMI_OP_W(0x724A, 6, 6, 1)};
static const struct hdmi_field_op hdmi_core_xvycc_update_disable_ops[] = {HDMI_OP_W(0x724A, 6, 6, 0)};
// With n from 0 to 27 this covers 0x70A3 to 0x70BE, right behind the three registers that get
// fixed values.
#define HDMI_GMP(n) HDMI_OP_WB(0x70A3 + (n))
static const struct hdmi_field_op hdmi_core_gmp_ops[] = {
    HDMI_OP_W(0x70A0, 7, 0, 0x0A), HDMI_OP_W(0x70A1, 7, 0, 0x81), HDMI_OP_W(0x70A2, 7, 0, 0x31),
    HDMI_GMP(0),  HDMI_GMP(1),  HDMI_GMP(2),  HDMI_GMP(3),  HDMI_GMP(4),  HDMI_GMP(5),  HDMI_GMP(6),
    HDMI_GMP(7),  HDMI_GMP(8),  HDMI_GMP(9),  HDMI_GMP(10), HDMI_GMP(11), HDMI_GMP(12), HDMI_GMP(13),
    HDMI_GMP(14), HDMI_GMP(15), HDMI_GMP(16), HDMI_GMP(17), HDMI_GMP(18), HDMI_GMP(19), HDMI_GMP(20),
    HDMI_GMP(21), HDMI_GMP(22), HDMI_GMP(23), HDMI_GMP(24), HDMI_GMP(25), HDMI_GMP(26), HDMI_GMP(27),
};
#undef HDMI_GMP
static const struct hdmi_field_op hdmi_core_packet_enable_gmp_ops[] = {HDMI_OP_W(0x7240, 2, 2, 1)};
// Takes the enable bit down before 0x701C changes; the task raises it again only on a live link.
static const struct hdmi_field_op hdmi_core_source_device_ops[] = {HDMI_OP_W(0x7240, 6, 6, 0), HDMI_OP_WB(0x701C)};
static const struct hdmi_field_op hdmi_core_packet_enable_spdinfo_ops[] = {HDMI_OP_W(0x7240, 6, 6, 1)};
static const struct hdmi_field_op hdmi_core_content_bit_set_ops[] = {HDMI_OP_W(0x7257, 7, 7, 0), HDMI_OP_WB(0x7259)};
static const struct hdmi_field_op hdmi_core_content_bit_enable_ops[] = {HDMI_OP_W(0x7257, 7, 7, 1)};
// Direct writes of fixed values, so the packet can be loaded with the link up or down and needs no
// shadow prepared.
static const struct hdmi_field_op hdmi_core_dimension_3d_sbs_ops[] = {
    HDMI_OP_W(0x70C0, 7, 0, 0x81), HDMI_OP_W(0x70C1, 7, 0, 0x01), HDMI_OP_W(0x70C2, 7, 0, 0x06), HDMI_OP_W(0x70C3, 7, 0, 0xA9),
    HDMI_OP_W(0x70C4, 7, 0, 0x03), HDMI_OP_W(0x70C5, 7, 0, 0x0C), HDMI_OP_W(0x70C6, 7, 0, 0x00), HDMI_OP_W(0x70C7, 7, 0, 0x40),
    HDMI_OP_W(0x70C8, 7, 0, 0x80), HDMI_OP_W(0x70C9, 7, 0, 0x00),
};
static const struct hdmi_field_op hdmi_core_dimension_3d_enable_ops[] = {HDMI_OP_W(0x7240, 0, 0, 1)};
static const struct hdmi_field_op hdmi_core_dimension_3d_disable_ops[] = {HDMI_OP_W(0x7240, 0, 0, 0)};

static struct hdmi_built_table hdmi_core_audio_mute_on_cells = HDMI_BUILT(hdmi_core_audio_mute_on_ops);
static struct hdmi_built_table hdmi_core_audio_mode_lpcm_cells = HDMI_BUILT(hdmi_core_audio_mode_lpcm_ops);
static struct hdmi_built_table hdmi_core_audio_mode_ac3_cells = HDMI_BUILT(hdmi_core_audio_mode_ac3_ops);
static struct hdmi_built_table hdmi_core_audio_freq_cells = HDMI_BUILT(hdmi_core_audio_freq_ops);
static struct hdmi_built_table hdmi_core_audio_mute_off_cells = HDMI_BUILT(hdmi_core_audio_mute_off_ops);
static struct hdmi_built_table hdmi_core_xvycc_hd_off_cells = HDMI_BUILT(hdmi_core_xvycc_hd_off_ops);
static struct hdmi_built_table hdmi_core_xvycc_sd_off_cells = HDMI_BUILT(hdmi_core_xvycc_sd_off_ops);
static struct hdmi_built_table hdmi_core_xvycc_hd_on_cells = HDMI_BUILT(hdmi_core_xvycc_hd_on_ops);
static struct hdmi_built_table hdmi_core_xvycc_sd_on_cells = HDMI_BUILT(hdmi_core_xvycc_sd_on_ops);
static struct hdmi_built_table hdmi_core_xvycc_update_enable_cells = HDMI_BUILT(hdmi_core_xvycc_update_enable_ops);
static struct hdmi_built_table hdmi_core_xvycc_update_disable_cells = HDMI_BUILT(hdmi_core_xvycc_update_disable_ops);
static struct hdmi_built_table hdmi_core_gmp_cells = HDMI_BUILT(hdmi_core_gmp_ops);
static struct hdmi_built_table hdmi_core_packet_enable_gmp_cells = HDMI_BUILT(hdmi_core_packet_enable_gmp_ops);
static struct hdmi_built_table hdmi_core_source_device_cells = HDMI_BUILT(hdmi_core_source_device_ops);
static struct hdmi_built_table hdmi_core_packet_enable_spdinfo_cells = HDMI_BUILT(hdmi_core_packet_enable_spdinfo_ops);
static struct hdmi_built_table hdmi_core_content_bit_set_cells = HDMI_BUILT(hdmi_core_content_bit_set_ops);
static struct hdmi_built_table hdmi_core_content_bit_enable_cells = HDMI_BUILT(hdmi_core_content_bit_enable_ops);
static struct hdmi_built_table hdmi_core_dimension_3d_sbs_cells = HDMI_BUILT(hdmi_core_dimension_3d_sbs_ops);
static struct hdmi_built_table hdmi_core_dimension_3d_enable_cells = HDMI_BUILT(hdmi_core_dimension_3d_enable_ops);
static struct hdmi_built_table hdmi_core_dimension_3d_disable_cells = HDMI_BUILT(hdmi_core_dimension_3d_disable_ops);

static const struct hdmi_reg_desc addr_701C = HDMI_REG_BYTE(0x701C);
static const struct hdmi_reg_desc addr_7259 = HDMI_REG_BYTE(0x7259);
static const struct hdmi_reg_desc addr_7240_0 = HDMI_REG_BIT(0x7240, 0);

// CN of the AVI InfoFrame by content value 0..4 (none, graphics, photo, cinema, game).
static const u8 hdmi_core_content_cn[5] = {0, 0, 1, 2, 3};

// A null core stands for the global Ghdmi_data.
static struct hdmi_core_data* hdmi_core_data_of(void* core) { return core ? (struct hdmi_core_data*)core : &Ghdmi_data; }

static bool hdmi_core_tmds_on(const struct hdmi_core_data* data) { return data->last[HDMI_KIND_TMDS] == 1; }

// Tells whether a change has to be bracketed by 0x724A bit 6, raised before it and lowered after
// it. Tasks ask once to open and once to close, both while building the job, so the answers agree
// as long as the recorded TMDS value stays the same in between.
static bool hdmi_core_update_window(const struct hdmi_core_data* data) {
    return hdmi_core_tmds_on(data) && hdmi_core_device_id == HDMI_DEVICE_UPPER;
}

// Queues the tables in order, stopping at the first failure; 0 or the error.
static int hdmi_core_queue_tables(struct hdmi_tx_connection* conn, std::initializer_list<struct hdmi_built_table*> tables) {
    for (struct hdmi_built_table* t : tables) {
        int rc = hdmi_core_queue_built(conn, t);
        if (rc) return rc;
    }
    return 0;
}

// The common end of the tasks. On an error the job is not started and the code goes back to the
// caller, which has no completion to wait for; hdmi_core_start_task relies on this when it takes
// its record back.
static int hdmi_core_complete_with(struct hdmi_tx_connection* conn, int rc) {
    return rc ? rc : hdmi_tx_run_executor(conn, hdmi_core_executor_on_completed);
}

// Queues without running, like the two functions after it, so that the cells can be part of a
// larger job.
int hdmi_core_add_cells_audio_mode(struct hdmi_tx_connection* conn, const struct hdmi_core_data* data) {
    return hdmi_core_queue_built(conn, data->audio.ac3 ? &hdmi_core_audio_mode_ac3_cells : &hdmi_core_audio_mode_lpcm_cells);
}

// The N table goes first, because the frequency table then sends 0x7201 to 0x7203 and 0x7215 from
// the shadows. A stored resolution without an id returns its error with nothing queued.
int hdmi_core_add_cells_audio_freq(struct hdmi_tx_connection* conn, const struct hdmi_core_data* data) {
    int id = hdmi_core_resolution_id(&data->reso);
    int rc = id < 0 ? id : hdmi_core_queue_audio_clock(conn, id, data->audio.frequency);
    return rc ? rc : hdmi_core_queue_built(conn, &hdmi_core_audio_freq_cells);
}

int hdmi_core_add_cells_audio_mute_off(struct hdmi_tx_connection* conn) {
    return hdmi_core_queue_built(conn, &hdmi_core_audio_mute_off_cells);
}

// Mutes first whatever the new setting is, so mode and clock change in silence. A stored mute ends
// the job there. With a resolution set but TMDS off, the job is mute, mode, N and the clock
// registers, with no unmute.
int hdmi_core_task_audio(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = hdmi_core_data_of(core);
    int rc = hdmi_core_queue_built(conn, &hdmi_core_audio_mute_on_cells);

    if (rc == 0 && !data->audio.mute) {
        rc = hdmi_core_add_cells_audio_mode(conn, data);
        // The clock follows a resolution only: without one there is no pixel clock to set N for.
        if (rc == 0 && data->last[HDMI_KIND_RESO] != 0) rc = hdmi_core_add_cells_audio_freq(conn, data);
        if (rc == 0 && hdmi_core_tmds_on(data)) rc = hdmi_core_add_cells_audio_mute_off(conn);
    }
    return hdmi_core_complete_with(conn, rc);
}

int hdmi_core_task_xvycc(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = hdmi_core_data_of(core);
    bool sd = data->xvycc.colorimetry == 1;
    int rc = 0;

    if (hdmi_core_update_window(data)) rc = hdmi_core_queue_built(conn, &hdmi_core_xvycc_update_enable_cells);
    // Turning xvYCC on takes a resolution, the setting itself, a colour space other than 2 (RGB)
    // and a sink kind other than 2 (DVI). If one is lacking, the off tables are queued even though
    // the stored setting says on.
    if (rc == 0 && data->last[HDMI_KIND_RESO] != 0 && data->xvycc.on && data->reso.colour_space != 2 && data->reso.sink_kind != 2) {
        // One byte for each shadow entry of the gamut table, so the 28 here and that table's
        // length have to change together.
        for (int i = 0; i < 28; i++) *hdmi_tx_shadow_byte((u16)(0x70A3 + i)) = data->xvycc.gamut[i];
        rc = hdmi_core_queue_built(conn, &hdmi_core_gmp_cells);
        // The enable is queued behind the payload, so a packet switched on here already has its
        // bytes.
        if (rc == 0 && hdmi_core_tmds_on(data)) rc = hdmi_core_queue_built(conn, &hdmi_core_packet_enable_gmp_cells);
        if (rc == 0) rc = hdmi_core_queue_built(conn, sd ? &hdmi_core_xvycc_sd_on_cells : &hdmi_core_xvycc_hd_on_cells);
    } else if (rc == 0) {
        rc = hdmi_core_queue_built(conn, sd ? &hdmi_core_xvycc_sd_off_cells : &hdmi_core_xvycc_hd_off_cells);
    }
    // Closes the bracket. A failure in between skips this, but then the job holding the opening
    // write is not run either.
    if (rc == 0 && hdmi_core_update_window(data)) rc = hdmi_core_queue_built(conn, &hdmi_core_xvycc_update_disable_cells);
    return hdmi_core_complete_with(conn, rc);
}

int hdmi_core_task_srcdev(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = hdmi_core_data_of(core);
    int rc;

    // The shadow has to be set before the job runs, as the table sends 0x701C from it.
    hdmi_tx_set_shadow_value(&addr_701C, data->device_status[0]);
    rc = hdmi_core_queue_built(conn, &hdmi_core_source_device_cells);
    if (rc == 0 && hdmi_core_tmds_on(data)) rc = hdmi_core_queue_built(conn, &hdmi_core_packet_enable_spdinfo_cells);
    return hdmi_core_complete_with(conn, rc);
}

int hdmi_core_task_content(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = hdmi_core_data_of(core);
    int c = data->content;
    int rc = 0;

    // The CN table has five entries: anything else is no content type.
    if (c < HDMI_CONTENT_NONE || c > HDMI_CONTENT_GAME) return -EINVAL;
    if (hdmi_core_update_window(data)) rc = hdmi_core_queue_built(conn, &hdmi_core_xvycc_update_enable_cells);
    // Replaces bits 5:4 and keeps the rest. With 0x1A in the shadow and game (CN 3), 0x1A & 0xCF
    // is 0x0A, and adding 0x30 gives 0x3A.
    hdmi_tx_set_shadow_value(&addr_7259, (hdmi_tx_get_shadow_value(&addr_7259) & 0xCF) | (hdmi_core_content_cn[c] << 4));
    if (rc == 0) rc = hdmi_core_queue_built(conn, &hdmi_core_content_bit_set_cells);
    // None and graphics both have CN 0; this bit, 0x7257 bit 7, is what tells them apart.
    if (rc == 0 && c != 0) rc = hdmi_core_queue_built(conn, &hdmi_core_content_bit_enable_cells);
    if (rc == 0 && hdmi_core_update_window(data)) rc = hdmi_core_queue_built(conn, &hdmi_core_xvycc_update_disable_cells);
    return hdmi_core_complete_with(conn, rc);
}

int hdmi_core_task_dimension(struct hdmi_tx_connection* conn, void* core) {
    struct hdmi_core_data* data = hdmi_core_data_of(core);
    int d = data->dimension;
    int rc;

    // Refused before a cell is queued or a shadow touched, so another mode changes nothing.
    if (d != HDMI_3D_OFF && d != HDMI_3D_SIDE_BY_SIDE) return -EINVAL;
    if (hdmi_core_tmds_on(data)) {
        // The packet's bytes go out before its enable. Switching off only drops the enable and
        // leaves the bytes in place.
        rc = d == HDMI_3D_SIDE_BY_SIDE
                 ? hdmi_core_queue_tables(conn, {&hdmi_core_dimension_3d_sbs_cells, &hdmi_core_dimension_3d_enable_cells})
                 : hdmi_core_queue_built(conn, &hdmi_core_dimension_3d_disable_cells);
        return hdmi_core_complete_with(conn, rc);
    }
    // TMDS off: the enable bit waits in the shadow for the next packet enable, and the
    // vendor packet it enables is written now, so that it is not sent empty.
    hdmi_tx_set_shadow_value(&addr_7240_0, d == HDMI_3D_SIDE_BY_SIDE ? 1 : 0);
    rc = d == HDMI_3D_SIDE_BY_SIDE ? hdmi_core_queue_built(conn, &hdmi_core_dimension_3d_sbs_cells) : 0;
    return hdmi_core_complete_with(conn, rc);  // a job of no cells completes at once
}
