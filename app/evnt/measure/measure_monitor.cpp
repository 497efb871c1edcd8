// The module activity monitor: the requests outstanding between the application's modules,
// counted by the modules that send them (the settings store, capture storage) and read by a
// service host through the third Varsel window. It sits below the measure task's other work
// (the usage counters read the settings store, which counts its requests here).
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/measure/measure_monitor.h"
#include "app/evnt/measure/measure_local.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rtc.h"

namespace {

constexpr uint32_t kMonitorAddressOffset = 112;  // in the third Varsel RAM window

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
