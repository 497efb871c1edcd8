// Usage counters and the module activity monitor.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/measure/measure.h"
#include "app/evnt/measure/measure_local.h"
#include "app/stg/stg.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rtc.h"

namespace {

constexpr uint32_t kUsageBase = 0x2150000;
constexpr uint32_t kUsageStep = 0x400;
constexpr uint32_t kFormatMark0 = 0x10000;
constexpr uint32_t kFormatMark1 = 0x30001;
constexpr uint32_t kMonitorAddressOffset = 112;  // in the third Varsel RAM window

// Feature ids in index order; index n counts into item 0x2150000 + n * 0x400.
constexpr uint32_t kFeatures[MEASURE_USAGE_ROWS] = {
    0,   1,   16,  17,  18,  19,  20,  21,  22,  23,  48,  49,  50,  51,  52,  53,
    54,  55,  56,  57,  65,  66,  67,  68,  69,  70,  71,  72,  73,  80,  81,  82,
    83,  84,  85,  86,  87,  88,  89,  96,  97,  98,  99,  100, 101, 102, 103, 104,
    105, 112, 113, 114, 115, 116, 117, 118, 119, 120, 256, 257, 288, 289, 290, 320,
};

uint32_t usage_item(int32_t index) { return kUsageBase + static_cast<uint32_t>(index) * kUsageStep; }

void count_quality_size() {
    uint8_t quality = measure_Setting(STG_PARAM_ID_IMAGE_QUALITY);
    if (quality == 1 || quality == 2) {
        MEASURE_CountUpUsage(104);
        return;
    }
    if (quality == 3 || quality == 4) {
        MEASURE_CountUpUsage(105);
        return;
    }
    struct Size {
        uint8_t size;
        uint32_t feature;
    };
    static constexpr Size kSizes[] = {{21, 112}, {22, 113}, {23, 114}, {25, 115}, {26, 116}, {27, 117}};
    uint8_t size = measure_Setting(STG_PARAM_ID_IMAGE_SIZE);
    for (const Size& s : kSizes) {
        if (s.size == size) MEASURE_CountUpUsage(s.feature);
    }
}

// By scene number: {scene, feature} pairs ended by scene 0.
void count_scene(const uint8_t (*pairs)[2], size_t count) {
    uint8_t scene = measure_Setting(STG_PARAM_ID_ISCENE);
    for (size_t i = 0; i < count; ++i) {
        if (pairs[i][0] == scene) MEASURE_CountUpUsage(pairs[i][1]);
    }
}

MeasureMonitorRow s_monitor[MEASURE_MONITOR_SLOTS][2];

MeasureMonitorRow* monitor_row(uint16_t from, int32_t kind) { return &s_monitor[MEASURE_MonitorSlot(from)][kind & 1]; }

// Diagnostic counts from any thread: each field is one atomic access.
void add(int16_t* count, int16_t delta) { std::atomic_ref<int16_t>(*count).fetch_add(delta); }
void put16(uint16_t* field, uint16_t value) { std::atomic_ref<uint16_t>(*field).store(value); }
void put32(uint32_t* field, uint32_t value) { std::atomic_ref<uint32_t>(*field).store(value); }

}  // namespace

uint32_t measure_Now() {
    uint32_t counts = 0;
    sys_tc_get(&counts);
    return counts;
}

uint8_t measure_Setting(int32_t id) {
    uint8_t value = 0;
    STG_GetValue(0, id, &value);
    return value;
}

// ---- usage counters ----------------------------------------------------------------------------

void MEASURE_InitUsageArea() {
    CMN_BkupWrite(usage_item(0), kFormatMark0);
    CMN_BkupWrite(usage_item(1), kFormatMark1);
}

void MEASURE_CountUpUsage(uint32_t feature) {
    for (int32_t index = 0; index < MEASURE_USAGE_ROWS; ++index) {
        if (kFeatures[index] != feature) continue;
        int32_t value = CMN_BkupRead(usage_item(index));
        if (value != -1) CMN_BkupWrite(usage_item(index), static_cast<uint32_t>(value) + 1);
        return;
    }
}

int32_t MEASURE_GetUsage(int32_t index) {
    if (index < 0 || index >= MEASURE_USAGE_ROWS) return 0;
    return CMN_BkupRead(usage_item(index));
}

void MEASURE_CountUpShotUsage() {
    uint8_t overflow = measure_Setting(STG_PARAM_ID_LV_OVF_MODE);
    if (overflow == 16) MEASURE_CountUpUsage(120);
    else if (overflow == 32) MEASURE_CountUpUsage(49);

    static constexpr uint8_t kAutoScenes[][2] = {{2, 89}, {3, 98}, {4, 96}, {5, 99}, {6, 100}, {7, 97}, {9, 87}, {10, 101}};
    static constexpr uint8_t kSceneScenes[][2] = {{2, 85}, {3, 82}, {4, 86}, {5, 80}, {6, 81}, {7, 83}, {8, 84}, {9, 87}};
    static constexpr uint32_t kSceneDials[8] = {67, 70, 69, 68, 71, 72, 73, 56};  // dials 49..56
    uint8_t dial = measure_Setting(STG_PARAM_ID_MODE_DIAL);
    switch (dial) {
        case 1:
        case 2:
        case 3:
        case 4: {
            static constexpr uint32_t kManual[4] = {52, 118, 119, 53};
            MEASURE_CountUpUsage(kManual[dial - 1]);
            count_quality_size();
            if (measure_Setting(STG_PARAM_ID_T_LIFT) == 32) MEASURE_CountUpUsage(65);
            if (measure_Setting(STG_PARAM_ID_USER_ISO_NUMBER) == 254) MEASURE_CountUpUsage(102);
            break;
        }
        case 18:
            MEASURE_CountUpUsage(51);
            count_scene(kAutoScenes, std::size(kAutoScenes));
            count_quality_size();
            break;
        case 64:
            MEASURE_CountUpUsage(50);
            count_scene(kSceneScenes, std::size(kSceneScenes));
            count_quality_size();
            break;
        case 57: MEASURE_CountUpUsage(103); break;
        case 80: MEASURE_CountUpUsage(55); break;
        case 96:
            MEASURE_CountUpUsage(57);
            count_quality_size();
            break;
        default:
            if (dial >= 49 && dial <= 56) {
                MEASURE_CountUpUsage(kSceneDials[dial - 49]);
                MEASURE_CountUpUsage(54);
                count_quality_size();
            }
            break;
    }
    if (measure_Setting(STG_PARAM_ID_GPS_POWER) == 16) MEASURE_CountUpUsage(320);
}

// ---- activity monitor ----------------------------------------------------------------------------

int32_t MEASURE_MonitorSlot(uint16_t id) {
    struct Range {
        uint16_t first;
        uint16_t last;
        int32_t slot;
    };
    static constexpr Range kRanges[] = {
        {0x0101, 0x0102, 1},  {0x0201, 0x0202, 2},  {0x0301, 0x0303, 3},  {0x0401, 0x0403, 4},  {0x0501, 0x0504, 5},
        {0x0601, 0x0602, 6},  {0x0701, 0x0703, 7},  {0x0801, 0x0804, 8},  {0x0901, 0x0901, 9},  {0x0A01, 0x0A01, 10},
        {0x0B01, 0x0B03, 11}, {0x0C01, 0x0C01, 12}, {0x0D01, 0x0D01, 13}, {0x0D03, 0x0D03, 13}, {0x1001, 0x1003, 14},
        {0x1101, 0x1101, 15}, {0x1201, 0x1201, 16}, {0x1301, 0x1301, 17}, {0x1401, 0x1401, 18}, {0x1501, 0x1501, 19},
        {0x1601, 0x1601, 20}, {0x1701, 0x1702, 21}, {0x1801, 0x1801, 22}, {0x1901, 0x1901, 23}, {0x1A01, 0x1A01, 24},
    };
    for (const Range& r : kRanges) {
        if (id >= r.first && id <= r.last) return r.slot;
    }
    return 0;
}

void MEASURE_IncAsyncCount(uint16_t from, uint16_t to, int32_t kind) {
    MeasureMonitorRow* row = monitor_row(from, kind);
    put16(&row->from, from);
    put16(&row->to, to);
    put32(&row->async_time, measure_Now());
    add(&row->async_count, 1);
}

void MEASURE_DecAsyncCount(uint16_t from, uint16_t to, int32_t kind) {
    MeasureMonitorRow* row = monitor_row(from, kind);
    put16(&row->from, from);
    put16(&row->to, to);
    put32(&row->async_time, measure_Now());
    add(&row->async_count, -1);
}

void MEASURE_IncSyncCount(uint16_t from, int32_t kind) {
    MeasureMonitorRow* row = monitor_row(from, kind);
    put32(&row->sync_time, measure_Now());
    add(&row->sync_count, 1);
}

void MEASURE_DecSyncCount(uint16_t from, int32_t kind) {
    MeasureMonitorRow* row = monitor_row(from, kind);
    put32(&row->sync_time, measure_Now());
    add(&row->sync_count, -1);
}

void MEASURE_SetOriginal(uint16_t from, uint32_t value, int32_t kind) { put32(&monitor_row(from, kind)->original, value); }

void MEASURE_ClearMonitor() {
    std::memset(s_monitor, 0, sizeof s_monitor);
    // A service host reads the monitor at this address; the window keeps a 32-bit word, which
    // holds the low half of the host address here.
    if (pRam_VarselAddr_L_2 != nullptr) {
        auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s_monitor));
        std::memcpy(pRam_VarselAddr_L_2 + kMonitorAddressOffset, &address, sizeof address);
    }
}

bool MEASURE_GetMonitorRow(int32_t slot, int32_t row, MeasureMonitorRow* out) {
    if (out == nullptr || slot < 0 || slot >= MEASURE_MONITOR_SLOTS || row < 0 || row > 1) return false;
    const MeasureMonitorRow& r = s_monitor[slot][row];
    out->from = std::atomic_ref<const uint16_t>(r.from).load();
    out->to = std::atomic_ref<const uint16_t>(r.to).load();
    out->async_count = std::atomic_ref<const int16_t>(r.async_count).load();
    out->async_time = std::atomic_ref<const uint32_t>(r.async_time).load();
    out->sync_count = std::atomic_ref<const int16_t>(r.sync_count).load();
    out->sync_time = std::atomic_ref<const uint32_t>(r.sync_time).load();
    out->original = std::atomic_ref<const uint32_t>(r.original).load();
    return true;
}

void MEASURE_DumpMonitor(int32_t flag) {
    char line[160];
    std::snprintf(line, sizeof line, "moduleID fromID   ToID  async     timer    sync      timer   original%s", "\n");
    SYS_DbgPrint(line);
    for (int32_t slot = 0; slot < MEASURE_MONITOR_SLOTS; ++slot) {
        for (int32_t r = 0; r < 2; ++r) {
            MeasureMonitorRow row{};
            MEASURE_GetMonitorRow(slot, r, &row);
            if (flag != '0' && row.async_count == 0 && row.sync_count == 0) continue;
            std::snprintf(line, sizeof line, "  0x%04x 0x%04x 0x%04x 0x%04x 0x%08x 0x%04x 0x%08x 0x%08x\n",
                          static_cast<unsigned>(slot), row.from, row.to, static_cast<uint16_t>(row.async_count),
                          row.async_time, static_cast<uint16_t>(row.sync_count), row.sync_time, row.original);
            SYS_DbgPrint(line);
        }
    }
}
