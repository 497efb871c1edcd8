// The module activity monitor (app_measure_monitor): the requests outstanding between the
// application's modules, counted by the modules that send them. The settings store and capture
// storage, below the measure task (measure.h), include this header alone.
#pragma once

#include <cstdint>

constexpr int32_t MEASURE_MONITOR_SLOTS = 25;
// One row (24 bytes): the asynchronous and synchronous request counts of a module pair with
// the hardware timer count of their last change.
struct MeasureMonitorRow {
    uint16_t from;
    uint16_t to;
    int16_t async_count;
    uint8_t pad0[2];
    uint32_t async_time;
    int16_t sync_count;
    uint8_t pad1[2];
    uint32_t sync_time;
    uint32_t original;
};
static_assert(sizeof(MeasureMonitorRow) == 24, "a monitor row is 24 bytes");

// Slot of a module id (0 for an unknown module); the row is bit 0 of `kind`.
int32_t MEASURE_MonitorSlot(uint16_t module_id);
void MEASURE_IncAsyncCount(uint16_t from, uint16_t to, int32_t kind);
void MEASURE_DecAsyncCount(uint16_t from, uint16_t to, int32_t kind);
void MEASURE_IncSyncCount(uint16_t from, int32_t kind);
void MEASURE_DecSyncCount(uint16_t from, int32_t kind);
void MEASURE_SetOriginal(uint16_t from, uint32_t value, int32_t kind);
void MEASURE_ClearMonitor();
// A copy of one row; false outside the 25 x 2 rows.
bool MEASURE_GetMonitorRow(int32_t slot, int32_t row, MeasureMonitorRow* out);
// Through the debug print hook: '0' every row, any other flag the rows with a count.
void MEASURE_DumpMonitor(int32_t flag);
