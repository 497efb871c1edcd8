#include "app/extif/extif_conv.h"

#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rtc.h"
#include "platform/bytes/byte_order.h"

uint32_t extif_time_datas[EXTIF_TIME_DATA_SIZE / 4];
uint16_t extif_liveviewWidth;
uint16_t extif_liveviewHeight;

namespace {

constexpr int32_t kErrModule = 73;
constexpr int32_t kSharedArea = CNF_AV_DATAFLOW;

// Set when the last mute request went out with its mute field 0: its completion then
// sets boot-time mark 13 instead of 2.
bool s_mute_zero_pending;

void conv_report(int32_t code) { SYS_ErrReport(kErrModule, 1, 128, code); }

// Words of a shared record, by index.
uint32_t conv_word(const void* base, uint32_t index) { return ByteOrder_ReadLE32(static_cast<const uint8_t*>(base) + 4 * index); }
void set_word(void* base, uint32_t index, uint32_t v) { ByteOrder_WriteLE32(static_cast<uint8_t*>(base) + 4 * index, v); }

// A logical address as its 32-bit twin conv_word (the shared areas lie below 4 GiB).
uint32_t twin32(uintptr_t logical) { return logical <= 0xffffffffu ? static_cast<uint32_t>(logical) : 0; }

// The logical address of [physical, physical + length) in an area, or 0 when the range is
// not wholly inside it. Every address the companion supplies passes here before use.
uintptr_t shared_logical(int32_t area, uint32_t physical, size_t length) {
    if (area < 0 || area >= CNF_ID_NUM) return 0;
    CmnCnfData data{};
    CMN_GetConfData(area, &data);
    uint32_t given = physical & ~CMN_PHYS_FLAG;
    if (data.logical == nullptr || given < data.physical || given - data.physical >= data.size) return 0;
    uintptr_t logical = CMN_GetLogicalAddr(area, physical, "extif");
    return CMN_ConfRangeValid(area, logical, length) ? logical : 0;
}

// The physical address of [logical, logical + length) in an area, or 0 when not inside.
uint32_t shared_physical(int32_t area, uintptr_t logical, size_t length) {
    if (!CMN_ConfRangeValid(area, logical, length) || length == 0) return 0;
    return CMN_GetPhysicalAddr(area, logical, "extif");
}

int32_t area_of_logical(const void* p) { return CMN_GetConfIdByLogical(reinterpret_cast<uintptr_t>(p)); }

// The pair rules. Receive: logical = logical(physical), 0 for 0 (and for an address
// outside the area: the client must not be handed a wild pointer). Send: the reverse.
// Kept pairs leave the target as it was when the source is 0.
void pair_to_logical(void* rec, uint32_t phys_word, uint32_t logical_word, bool kept) {
    uint32_t physical = conv_word(rec, phys_word);
    if (physical == 0) {
        if (!kept) set_word(rec, logical_word, 0);
        return;
    }
    set_word(rec, logical_word, twin32(shared_logical(kSharedArea, physical, 1)));
}

void pair_to_physical(void* rec, uint32_t phys_word, uint32_t logical_word, bool kept) {
    uint32_t logical = conv_word(rec, logical_word);
    if (logical == 0) {
        if (!kept) set_word(rec, phys_word, 0);
        return;
    }
    set_word(rec, phys_word, shared_physical(kSharedArea, logical, 1));
}

constexpr size_t kSpoolBytes = EXTIF_SPOOL_HEADER_WORDS * 4;
constexpr size_t kMemInfoBytes = EXTIF_MEMINFO_WORDS * 4;

void cache_pairs(void* header, bool to_logical) {
    for (const ExtifAddrRun& run : EXTIF_CACHE_RUNS) {
        for (uint16_t i = 0; i < run.count; ++i) {
            if (to_logical) pair_to_logical(header, run.physical + i, run.logical + i, run.kept != 0);
            else pair_to_physical(header, run.physical + i, run.logical + i, run.kept != 0);
        }
    }
}

// ---- time stamps and boot-time marks ---------------------------------------------------------

enum StampDir : uint8_t { kBoth, kSentOnly, kReceivedOnly };
struct StampRow {
    uint32_t cmd_id;
    uint16_t offset;  // bytes into extif_time_datas
    bool single;
    StampDir dir;
};
// Triples: the application's requests {sent, completed} and the companion's requests
// {received, answered}; single stamps where only one side is timed.
const StampRow kStamps[] = {
    {0, 48, false, kBoth},   {2, 60, false, kBoth},   {60, 84, false, kBoth},  {61, 96, false, kBoth},
    {54, 120, false, kBoth}, {55, 168, false, kBoth}, {62, 192, false, kBoth}, {7, 204, false, kBoth},
    {66, 216, false, kBoth}, {58, 228, false, kBoth}, {4, 240, false, kBoth},  {5, 252, false, kBoth},
    {59, 276, false, kBoth}, {57, 288, false, kBoth}, {53, 384, false, kBoth}, {52, 396, false, kBoth},
    {164, 432, false, kBoth}, {8, 300, false, kBoth}, {9, 312, false, kBoth}, {10, 348, false, kBoth},
    {70, 408, false, kBoth}, {71, 420, false, kBoth}, {6, 72, true, kSentOnly},  {65, 108, true, kSentOnly},
    {63, 144, true, kSentOnly}, {64, 156, true, kSentOnly}, {50, 324, true, kReceivedOnly},
    {51, 336, true, kReceivedOnly}, {25, 360, true, kReceivedOnly}, {27, 372, true, kReceivedOnly},
};

uint32_t counter_now() {
    uint32_t now = 0;
    sys_tc_get(&now);
    return now;
}

// `opens`: this message starts the exchange (a request), else it ends it.
void stamp(uint32_t cmd_id, bool sent, bool opens) {
    for (const StampRow& row : kStamps) {
        if (row.cmd_id != cmd_id) continue;
        if ((row.dir == kSentOnly && !sent) || (row.dir == kReceivedOnly && sent)) return;
        uint32_t* triple = &extif_time_datas[row.offset / 4];
        uint32_t now = counter_now();
        if (row.single || opens) {
            triple[0] = now;
        } else {
            triple[1] = now;
            triple[2] = now - triple[0];  // modulo 2^32: a counter wrap still gives the time
        }
        return;
    }
}

// ---- master converters (payload -> record) ----------------------------------------------------

#define MASTER(name) int32_t name(void* record, const uint8_t* p)
#define OUT(type) auto* out = static_cast<type*>(record)

MASTER(m_nothing) {
    (void)record;
    (void)p;
    return 0;
}
MASTER(m_byte0) {
    *static_cast<uint8_t*>(record) = p[0];
    return 0;
}
MASTER(m_err16) {
    uint16_t v = p[0];
    std::memcpy(record, &v, sizeof v);
    return 0;
}
MASTER(m_word_byte0) {
    uint32_t v = p[0];
    std::memcpy(record, &v, sizeof v);
    return 0;
}
MASTER(m_check_traffic) {
    *static_cast<uint8_t*>(record) = p[0] == 0 ? 1 : 0;  // errCode 0: traffic open
    CMN_SchedClockMark("-> IPCM Open Comp.");
    sys_tc_boottime_mark(0);
    return 0;
}
MASTER(m_switch_mode) {
    OUT(ExtifSwitchModeCmp);
    out->mode = p[0];
    out->update_defect_info = p[1] != 0 ? 1 : 0;
    sys_tc_boottime_mark(1);
    return 0;
}
MASTER(m_mute) {
    m_err16(record, p);
    sys_tc_boottime_mark(s_mute_zero_pending ? 13 : 2);
    return 0;
}
MASTER(extif_sys_ipcm_convMasterDataReqStartCapt) {
    OUT(ExtifStartCaptReq);
    out->spoolAddr = extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp(ByteOrder_ReadLE32(p));
    out->smallMemoryBlockSize = ByteOrder_ReadLE32(p + 4);
    out->autoHdr2ndRelease = p[8];
    out->postDevelopment = p[9];
    out->option = p[10];
    return out->spoolAddr != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
MASTER(extif_sys_ipcm_convMasterDataReqWriteCaptFile) {
    OUT(ExtifWriteCaptFileReq);
    out->spoolAddr = extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp(ByteOrder_ReadLE32(p));
    out->smallMemoryBlockSize = ByteOrder_ReadLE32(p + 4);
    return out->spoolAddr != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
MASTER(extif_sys_ipcm_convMasterDataMemoryInfo) {
    OUT(ExtifMemoryInfo);
    out->pSmblk = extif_sys_ipcm_convMemoryInfoPhysicalToLogical(ByteOrder_ReadLE32(p));
    return out->pSmblk != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
MASTER(m_obj_entry_remove) {
    OUT(ExtifObjEntryRemove);
    for (int i = 0; i < 4; ++i) out->dcfobj_no[i] = ByteOrder_ReadLE32(p + 4 * i);
    return 0;
}
MASTER(m_copy16) {
    std::memcpy(record, p, IPCM_PAYLOAD_SIZE);
    return 0;
}
MASTER(m_liveview) {
    OUT(ExtifLiveviewCmp);
    out->errCode = p[0];
    out->main_lv_pixel_width = ByteOrder_ReadLE16(p + 2);
    out->main_lv_pixel_height = ByteOrder_ReadLE16(p + 4);
    extif_liveviewWidth = out->main_lv_pixel_width;
    extif_liveviewHeight = out->main_lv_pixel_height;
    return 0;
}
MASTER(extif_sys_ipcm_convMasterDataCmpGetHistogramData) {
    OUT(ExtifHistogramDataCmp);
    out->cacheAddr = extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp(ByteOrder_ReadLE32(p));
    out->errCode = p[8];
    return 0;
}
MASTER(extif_sys_ipcm_convMasterDataCmpGetPicture) {
    OUT(ExtifPictureCmp);
    out->errCode = p[8];
    out->cacheAddr = extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp(ByteOrder_ReadLE32(p));
    return 0;
}
MASTER(extif_sys_ipcm_convMasterDataCmpHistogramStart) {
    OUT(ExtifHistogramStartCmp);
    out->errCode = p[4];
    uint32_t physical = ByteOrder_ReadLE32(p);
    if (physical != 0) out->address = shared_logical(CMN_GetConfIdByPhysical(physical), physical, 1);
    return 0;
}
MASTER(m_zero16) {
    (void)p;
    uint16_t v = 0;
    std::memcpy(record, &v, sizeof v);
    return 0;
}
MASTER(m_af_fc_info) {
    OUT(ExtifAfInfoReq);
    uint32_t physical = ByteOrder_ReadLE32(p);
    out->size = ByteOrder_ReadLE32(p + 4);
    out->pVoid = physical != 0 ? shared_logical(kSharedArea, physical, out->size != 0 ? out->size : 1) : 0;
    return physical == 0 || out->pVoid != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
MASTER(m_dds_data) {
    OUT(ExtifDdsDataInfo);
    out->word0 = ByteOrder_ReadBE32(p);
    out->word1 = ByteOrder_ReadBE32(p + 4);
    out->count = 2;
    return 0;
}
MASTER(m_af_island_shift) {
    OUT(ExtifAfIslandShift);
    out->adj_shift_x = static_cast<int8_t>(p[0]);
    out->adj_shift_y = static_cast<int8_t>(p[1]);
    out->max_shift_x = p[2];
    out->max_shift_y = p[3];
    return 0;
}
MASTER(m_auto_hdr) {
    uint16_t judgement;
    switch (ByteOrder_ReadLE16(p)) {
        case 1: judgement = 0; break;
        case 2: judgement = 2; break;
        case 3: judgement = 1; break;
        default: return 0;  // the record stays as it was
    }
    std::memcpy(record, &judgement, sizeof judgement);
    return 0;
}
MASTER(extif_sys_ipcm_convMasterDataInfHistogram) {
    OUT(ExtifHistogramArea);
    uint32_t physical = ByteOrder_ReadLE32(p);
    out->histoDataAddr = physical != 0 ? shared_logical(CNF_HISTOGRAM_BUFFER, physical, 1) : 0;
    return 0;
}
MASTER(m_mfc_zoom) {
    OUT(ExtifMfcZoomCmp);
    out->value_a = ByteOrder_ReadLE16(p + 2);
    out->value_b = ByteOrder_ReadLE16(p + 4);
    out->value_c = p[6];
    out->error = p[0];
    return 0;
}
MASTER(m_haif_start) {
    (void)record;
    (void)p;
    CMN_SchedClockMark("->  HAIF Open Comp.");
    sys_tc_boottime_mark(3);
    return 0;
}
MASTER(m_media_check) {
    (void)record;
    (void)p;
    sys_tc_boottime_mark(4);
    return 0;
}
MASTER(m_lens_progress) {
    OUT(ExtifLensUpdateProgress);
    out->done = ByteOrder_ReadLE32(p);
    out->total = ByteOrder_ReadLE32(p + 4);
    return 0;
}
MASTER(m_bytes012) {
    std::memcpy(record, p, 3);
    return 0;
}
// The movie thumbnail the companion made: {result, its physical RAM address (flag cleared),
// bytes}, the record the media server's completion takes.
MASTER(m_mp4_thumbnail) {
    uint32_t out[3] = {ByteOrder_ReadLE32(p), ByteOrder_ReadLE32(p + 4) & ~CMN_PHYS_FLAG, ByteOrder_ReadLE32(p + 8)};
    std::memcpy(record, out, sizeof out);
    return 0;
}
MASTER(m_progress) {
    OUT(ExtifProgressNotify);
    out->word0 = ByteOrder_ReadLE32(p);
    out->word1 = ByteOrder_ReadLE32(p + 4);
    out->byte8 = p[8];
    return 0;
}
MASTER(m_boot_key) {
    (void)record;
    (void)p;
    CMN_SchedClockMark("->  BootKey Comp.");
    sys_tc_boottime_mark(5);
    return 0;
}
MASTER(m_scroll_open) {
    static constexpr uint8_t kFrom[12] = {0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15};
    auto* out = static_cast<uint8_t*>(record);
    for (int i = 0; i < 12; ++i) out[i] = p[kFrom[i]];
    return 0;
}
MASTER(m_scroll_display) {
    auto* out = static_cast<uint8_t*>(record);
    out[0] = p[0];
    out[1] = p[2];
    return 0;
}
MASTER(m_scroll_notify) {
    OUT(ExtifScrollDisplayNotify);
    out->byte0 = p[0];
    out->byte2 = p[2];
    for (int i = 0; i < 4; ++i) out->value[i] = ByteOrder_ReadLE16(p + 4 + 2 * i);
    return 0;
}
MASTER(m_lens_version) {
    auto* out = static_cast<uint8_t*>(record);
    out[0] = p[1];
    out[1] = p[0];
    std::memcpy(out + 2, p + 2, 9);
    return 0;
}

// ---- slave converters (record -> payload) ------------------------------------------------------

#define SLAVE(name) int32_t name(uint8_t* p, const void* record)
#define IN(type) const auto* in = static_cast<const type*>(record)
#define RAW const auto* in = static_cast<const uint8_t*>(record)

SLAVE(s_nothing) {
    (void)p;
    (void)record;
    return 0;
}
SLAVE(s_check_traffic) {
    (void)p;
    (void)record;
    sys_tc_boottime_mark(6);
    return 0;
}
SLAVE(s_notify_traffic) {
    (void)p;
    extif_ipcmTraffic.open = *static_cast<const uint8_t*>(record) == 1 ? 1 : 0;
    return 0;
}
SLAVE(s_switch_mode) {
    IN(ExtifModeReq);
    p[0] = in->body[0];
    p[1] = in->body[1];
    p[7] = in->body[2];
    p[8] = in->body[3];
    sys_tc_boottime_mark(7);
    return 0;
}
// Word 0 the header's physical address after its send conversion, conv_word 4 the request
// size, bytes 12-15 the header's identification, big-endian.
int32_t put_cache_header(uint8_t* p, void* header) {
    uint32_t physical = extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(header);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, EXTIF_CACHE_REQUEST_SIZE);
    if (physical == 0) return EXTIF_ERR_NOT_SUPPORTED;
    ByteOrder_WriteBE32(p + 12, conv_word(header, EXTIF_CACHE_HEADER_ID_WORD));
    return 0;
}
SLAVE(extif_sys_ipcm_convSlaveDataReqCacheHeader) {
    IN(ExtifCacheReq);
    return put_cache_header(p, in->cache_header);
}
SLAVE(extif_sys_ipcm_convSlaveDataReqPaintYuv) {
    IN(ExtifPaintYuvReq);
    uint32_t physical = extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(in->cache_header);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, EXTIF_CACHE_REQUEST_SIZE);
    return physical != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
SLAVE(extif_sys_ipcm_convSlaveDataReqDispOsd) {
    IN(ExtifDispOsdReq);
    uint32_t physical = shared_physical(area_of_logical(in->osd), reinterpret_cast<uintptr_t>(in->osd), 1);
    ByteOrder_WriteLE32(p + 4, physical);
    return physical != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
SLAVE(s_disp_yuv) {
    RAW;
    p[0] = in[12];
    p[1] = in[13];
    p[2] = in[14];
    p[4] = in[15];
    return 0;
}
SLAVE(extif_sys_ipcm_convSlaveDataCmpStartCapt) {
    IN(ExtifStartCaptCmp);
    // The header goes back as it came: only its address is converted.
    uint32_t physical = shared_physical(kSharedArea, reinterpret_cast<uintptr_t>(in->spool_header), kSpoolBytes);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, in->word1);
    p[8] = in->byte8;
    if (physical == 0) return EXTIF_ERR_NOT_SUPPORTED;
    ByteOrder_WriteBE32(p + 12, conv_word(in->spool_header, EXTIF_SPOOL_HEADER_ID_WORD));
    return 0;
}
SLAVE(extif_sys_ipcm_convSlaveDataCmpWriteCaptFile) {
    IN(ExtifWriteCaptFileCmp);
    uint32_t physical = extif_sys_ipcm_convSpoolHeaderLogicalToPhysicalTemp(in->spool_header);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, in->word1);
    if (physical == 0) return EXTIF_ERR_NOT_SUPPORTED;
    ByteOrder_WriteBE32(p + 12, conv_word(in->spool_header, EXTIF_SPOOL_HEADER_ID_WORD));
    return 0;
}
SLAVE(extif_sys_ipcm_convSlaveDataReqSettingInfo) {
    IN(ExtifSettingInfoReq);
    auto logical = reinterpret_cast<uintptr_t>(in->address);
    uint32_t physical = shared_physical(area_of_logical(in->address), logical, in->size != 0 ? in->size : 1);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, in->size);
    return physical != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
SLAVE(s_body0) {
    IN(ExtifBodyReq);
    p[0] = in->body[0];
    return 0;
}
SLAVE(s_panel_out) {
    IN(ExtifBodyReq);
    p[0] = in->body[0];
    p[1] = in->body[4];
    p[2] = in->body[5];
    return 0;
}
SLAVE(s_video_out) {
    IN(ExtifBodyReq);
    p[0] = in->body[0];
    p[1] = in->body[4];
    p[2] = in->body[8];
    return 0;
}
SLAVE(s_bw_caution) {
    IN(ExtifBodyReq);
    for (int i = 0; i < 7; ++i) p[i] = in->body[4 * i];  // low bytes of words 2..8
    return 0;
}
uint8_t backlight_level_code(uint32_t level) {
    switch (level) {
        case 1: case 2: case 3: case 6: case 10: case 11: return 3;
        case 4: return 1;
        case 5: return 2;
        case 7: return 4;
        case 8: return 5;
        case 9: return 6;
        default: return 0;
    }
}
SLAVE(s_backlight) {
    RAW;
    p[0] = in[17] == 1 ? 1 : 2;
    p[1] = backlight_level_code(ByteOrder_ReadLE32(in + 12) != 0 ? ByteOrder_ReadLE32(in + 8) : 0);
    p[2] = in[16] == 1 ? 1 : 0;
    return 0;
}
SLAVE(s_byte4) {
    RAW;
    p[0] = in[4];
    return 0;
}
SLAVE(s_mute) {
    IN(ExtifBodyReq);
    p[0] = in->body[0];
    p[1] = in->body[4];
    p[2] = in->body[8];
    p[3] = 0;
    p[4] = 128;
    p[5] = 128;
    s_mute_zero_pending = in->body[0] == 0;
    sys_tc_boottime_mark(s_mute_zero_pending ? 14 : 8);
    return 0;
}
SLAVE(s_af_fc_info) {
    IN(ExtifAfInfoCmp);
    uint32_t physical =
        shared_physical(kSharedArea, reinterpret_cast<uintptr_t>(in->data), in->size != 0 ? in->size : 1);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, in->size);
    return physical != 0 || in->data == nullptr ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
SLAVE(s_dds_control) {
    RAW;
    p[0] = in[0];
    p[1] = in[4];
    return 0;
}
SLAVE(s_zoom_rate) {
    IN(ExtifBodyReq);
    std::memcpy(p, in->body, 4);
    p[4] = in->body[4];
    return 0;
}
SLAVE(s_zoom_window) {
    IN(ExtifBodyReq);
    std::memcpy(p, in->body, 4);
    return 0;
}
SLAVE(s_yuv_cancel) {
    (void)record;
    p[3] = 1;
    return 0;
}
SLAVE(s_sound_play) {
    RAW;
    std::memcpy(p, in, 8);
    ByteOrder_WriteLE32(p + 8, ByteOrder_ReadLE32(in + 8) | CMN_PHYS_FLAG);
    ByteOrder_WriteLE32(p + 12, ByteOrder_ReadLE32(in + 12) | CMN_PHYS_FLAG);
    return 0;
}
SLAVE(s_bytes01) {
    RAW;
    p[0] = in[0];
    p[1] = in[1];
    return 0;
}
SLAVE(s_byte0) {
    RAW;
    p[0] = in[0];
    return 0;
}
SLAVE(s_byte1) {
    RAW;
    p[0] = in[1];
    return 0;
}
SLAVE(s_audio_outsel) {
    IN(ExtifModeReq);
    p[0] = in->body[0];
    p[1] = in->body[1];
    return 0;
}
SLAVE(s_haif_start) {
    (void)p;
    (void)record;
    sys_tc_boottime_mark(9);
    return 0;
}
SLAVE(s_media_check) {
    RAW;
    p[0] = in[0];
    sys_tc_boottime_mark(10);
    return 0;
}
SLAVE(s_boot_key) {
    (void)p;
    (void)record;
    sys_tc_boottime_mark(11);
    return 0;
}
SLAVE(extif_sys_ipcm_convSlaveDataReqLensUpdate) {
    IN(ExtifLensUpdateReq);
    auto logical = reinterpret_cast<uintptr_t>(in->image);
    uint32_t physical = shared_physical(area_of_logical(in->image), logical, in->size != 0 ? in->size : 1);
    ByteOrder_WriteLE32(p, physical);
    ByteOrder_WriteLE32(p + 4, in->size);
    return physical != 0 ? 0 : EXTIF_ERR_NOT_SUPPORTED;
}
SLAVE(s_set_time) {
    RAW;
    std::memcpy(p, in + 4, 6);
    return 0;
}
SLAVE(s_cipa) {
    RAW;
    p[0] = in[0];
    p[1] = in[1];
    return 0;
}
SLAVE(s_lens_version) {
    RAW;
    p[0] = in[1];
    p[1] = in[0];
    std::memcpy(p + 2, in + 2, 8);
    return 0;
}
SLAVE(s_peaking) {
    RAW;
    std::memcpy(p, in, 7);
    return 0;
}

#undef MASTER
#undef SLAVE
#undef OUT
#undef IN
#undef RAW

// Converters whose payload carries nothing still run: they stamp and mark. The rest read
// their record; a null record is refused there.
bool slave_reads_record(ExtifSlaveConv conv) {
    return conv != s_nothing && conv != s_check_traffic && conv != s_haif_start && conv != s_boot_key &&
           conv != s_yuv_cancel;
}

}  // namespace

// By command id. Ids without a converter have no route from the companion.
const ExtifMasterConv extif_masterConvTable[EXTIF_CMD_ID_NUM] = {
    /* 0 */ m_check_traffic, nullptr, m_switch_mode, nullptr, m_byte0, m_err16, nullptr, m_byte0,
    /* 8 */ extif_sys_ipcm_convMasterDataReqStartCapt, m_word_byte0, extif_sys_ipcm_convMasterDataReqWriteCaptFile,
    /* 11 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 22 */ nullptr, nullptr, nullptr, extif_sys_ipcm_convMasterDataMemoryInfo, nullptr, m_obj_entry_remove,
    /* 28 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 39 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 49 */ m_dds_data, m_nothing, m_nothing, m_copy16, m_liveview, m_err16, m_err16, nullptr,
    /* 57 */ extif_sys_ipcm_convMasterDataCmpGetHistogramData, m_err16, extif_sys_ipcm_convMasterDataCmpGetPicture,
    /* 60 */ extif_sys_ipcm_convMasterDataCmpHistogramStart, m_zero16, m_err16, nullptr, nullptr, nullptr, m_mute,
    /* 67 */ nullptr, m_word_byte0, nullptr, m_af_fc_info, m_af_fc_info, nullptr, nullptr, nullptr, nullptr,
    /* 76 */ m_byte0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 87 */ m_nothing, m_nothing, m_af_island_shift, nullptr, nullptr, nullptr, m_auto_hdr,
    /* 94 */ extif_sys_ipcm_convMasterDataInfHistogram, nullptr, m_mfc_zoom, m_mfc_zoom, nullptr, nullptr,
    /* 100 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, m_byte0, m_byte0, m_byte0,
    /* 110 */ nullptr, m_nothing, nullptr, nullptr, nullptr, nullptr, m_haif_start, m_byte0, m_mp4_thumbnail,
    /* 119 */ nullptr, nullptr, m_media_check, m_err16, m_lens_progress, m_err16, nullptr, m_bytes012,
    /* 127 */ m_progress, nullptr, m_nothing, nullptr, nullptr, m_boot_key, m_byte0, m_byte0, nullptr,
    /* 136 */ nullptr, nullptr, nullptr, nullptr, nullptr, m_byte0, nullptr, m_scroll_open, m_byte0,
    /* 145 */ m_scroll_display, nullptr, m_byte0, m_byte0, m_nothing, m_nothing, nullptr, nullptr,
    /* 153 */ m_scroll_notify, m_nothing, m_nothing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 162 */ m_lens_version, nullptr, m_err16, nullptr, nullptr,
};

const ExtifSlaveConv extif_slaveConvTable[EXTIF_CMD_ID_NUM] = {
    /* 0 */ s_check_traffic, s_notify_traffic, s_switch_mode, nullptr, extif_sys_ipcm_convSlaveDataReqCacheHeader,
    /* 5 */ extif_sys_ipcm_convSlaveDataReqPaintYuv, extif_sys_ipcm_convSlaveDataReqDispOsd, s_disp_yuv,
    /* 8 */ extif_sys_ipcm_convSlaveDataCmpStartCapt, s_nothing, extif_sys_ipcm_convSlaveDataCmpWriteCaptFile,
    /* 11 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 22 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 33 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 44 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s_nothing,
    /* 52 */ extif_sys_ipcm_convSlaveDataReqSettingInfo, s_body0, s_panel_out, s_video_out, nullptr,
    /* 57 */ extif_sys_ipcm_convSlaveDataReqCacheHeader, s_bw_caution, extif_sys_ipcm_convSlaveDataReqCacheHeader,
    /* 60 */ s_nothing, s_nothing, s_body0, s_backlight, s_byte4, s_byte4, s_mute, nullptr, nullptr, nullptr,
    /* 70 */ s_af_fc_info, s_af_fc_info, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 80 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s_dds_control, s_nothing, s_nothing, nullptr,
    /* 90 */ nullptr, nullptr, nullptr, s_nothing, nullptr, s_nothing, s_zoom_rate, s_zoom_window, s_nothing,
    /* 99 */ s_yuv_cancel, s_nothing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s_sound_play,
    /* 108 */ nullptr, nullptr, nullptr, s_bytes01, s_byte0, nullptr, s_byte0, s_byte1, s_haif_start,
    /* 117 */ s_audio_outsel, s_nothing, s_nothing, s_byte0, s_media_check,
    /* 122 */ extif_sys_ipcm_convSlaveDataReqLensUpdate, nullptr, nullptr, s_set_time, s_bytes01, nullptr,
    /* 128 */ s_nothing, s_cipa, s_byte0, s_byte0, s_boot_key, s_nothing, nullptr, nullptr, nullptr, nullptr,
    /* 138 */ nullptr, nullptr, s_byte0, s_byte0, nullptr, extif_sys_ipcm_convSlaveDataReqCacheHeader, s_nothing,
    /* 145 */ extif_sys_ipcm_convSlaveDataReqCacheHeader, nullptr, s_byte0, nullptr, s_nothing, s_nothing,
    /* 151 */ nullptr, nullptr, nullptr, s_nothing, nullptr, s_lens_version, s_bytes01, nullptr, s_byte0,
    /* 160 */ nullptr, nullptr, s_nothing, nullptr, s_peaking, nullptr, nullptr,
};

int32_t extif_sys_ipcm_ConvMaster(ExtifCmdDesc* desc, const uint8_t* payload) {
    if (desc == nullptr || payload == nullptr || desc->data == nullptr) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return EXTIF_ERR_NOT_SUPPORTED;
    }
    if (desc->cmd_id >= EXTIF_CMD_ID_NUM || extif_masterConvTable[desc->cmd_id] == nullptr) return EXTIF_ERR_NO_ROW;
    stamp(desc->cmd_id, false, desc->kind == EXTIF_KIND_REQ);
    return extif_masterConvTable[desc->cmd_id](desc->data, payload);
}

int32_t extif_sys_ipcm_ConvSlave(ExtifCmdDesc* desc, uint8_t* payload) {
    if (desc == nullptr || payload == nullptr) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return EXTIF_ERR_NOT_SUPPORTED;
    }
    if (desc->cmd_id >= EXTIF_CMD_ID_NUM || extif_slaveConvTable[desc->cmd_id] == nullptr) return EXTIF_ERR_NO_ROW;
    ExtifSlaveConv conv = extif_slaveConvTable[desc->cmd_id];
    if (desc->data == nullptr && slave_reads_record(conv)) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);  // the payload goes out as zeros
        return EXTIF_ERR_NOT_SUPPORTED;
    }
    stamp(desc->cmd_id, true, desc->kind == EXTIF_KIND_REQ);
    return conv(payload, desc->data);
}

// ---- shared-memory headers ----------------------------------------------------------------------

uintptr_t extif_sys_ipcm_convSpoolHeaderPhysicalToLogicalTemp(uint32_t physical) {
    uintptr_t logical = shared_logical(kSharedArea, physical, kSpoolBytes);
    if (logical == 0) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return 0;
    }
    auto* header = reinterpret_cast<void*>(logical);
    for (const ExtifAddrPair& pair : EXTIF_SPOOL_PAIRS) pair_to_logical(header, pair.physical, pair.logical, false);
    return logical;
}

uint32_t extif_sys_ipcm_convSpoolHeaderLogicalToPhysicalTemp(void* header) {
    uint32_t physical = shared_physical(kSharedArea, reinterpret_cast<uintptr_t>(header), kSpoolBytes);
    if (physical == 0) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return 0;
    }
    for (int32_t i = 0; i < EXTIF_SPOOL_PAIR_SENT; ++i) {
        pair_to_physical(header, EXTIF_SPOOL_PAIRS[i].physical, EXTIF_SPOOL_PAIRS[i].logical, false);
    }
    return physical;
}

uintptr_t extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp(uint32_t physical) {
    uintptr_t logical = shared_logical(CMN_GetConfIdByPhysical(physical), physical, EXTIF_CACHE_HEADER_SIZE);
    if (logical == 0) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return 0;
    }
    cache_pairs(reinterpret_cast<void*>(logical), true);
    return logical;
}

uint32_t extif_sys_ipcm_convCacheHeaderLogicalToPhysicalTemp(void* header) {
    auto logical = reinterpret_cast<uintptr_t>(header);
    uint32_t physical = shared_physical(CMN_GetConfIdByLogical(logical), logical, EXTIF_CACHE_HEADER_SIZE);
    if (physical == 0) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return 0;
    }
    cache_pairs(header, false);
    return physical;
}

uintptr_t extif_sys_ipcm_convMemoryInfoPhysicalToLogical(uint32_t physical) {
    uintptr_t logical = shared_logical(kSharedArea, physical, kMemInfoBytes);
    if (logical == 0) {
        conv_report(EXTIF_ERR_NOT_SUPPORTED);
        return 0;
    }
    auto* block = reinterpret_cast<void*>(logical);
    uint32_t first = EXTIF_MEMINFO_ARRAY_START[0];
    for (uint32_t i = 0; i < EXTIF_MEMINFO_ENTRIES; ++i) {
        uint32_t header = conv_word(block, first + i);
        uintptr_t header_logical = header != 0 ? extif_sys_ipcm_convCacheHeaderPhysicalToLogicalTemp(header) : 0;
        set_word(block, first + EXTIF_MEMINFO_ENTRIES + i, twin32(header_logical));
    }
    for (uint32_t a = 1; a < EXTIF_MEMINFO_ARRAYS; ++a) {
        uint32_t start = EXTIF_MEMINFO_ARRAY_START[a];
        for (uint32_t i = 0; i < EXTIF_MEMINFO_ENTRIES; ++i) {
            pair_to_logical(block, start + i, start + EXTIF_MEMINFO_ENTRIES + i, false);
        }
    }
    return logical;
}

void extif_conv_Init() {
    std::memset(extif_time_datas, 0, sizeof extif_time_datas);
    extif_liveviewWidth = 0;
    extif_liveviewHeight = 0;
    s_mute_zero_pending = false;
}

void extif_conv_ClearMutePending() { s_mute_zero_pending = false; }
