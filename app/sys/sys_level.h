// Level gauge (task 23 tsk_level, mailbox 20): the acceleration sensor's settings (range,
// sampling period, averaging count) and two calibration sets in the backup store, changed by
// a service host through the Varsel channel; and its part in the mode sequences.
#pragma once

#include <cstdint>

constexpr int32_t LEVEL_MODULE = 43;  // the module number its completions report

// Varsel rows of section 0, page 0x21: 0x8400-0x841F the settings, 0x8420-0x845F the calibration.
int32_t LEVEL_VarselSet(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t* memory);
int32_t LEVEL_VarselCalib(uint8_t sect, uint8_t page, uint16_t addr, uint32_t size, uint8_t data, uint8_t* memory);
void LEVEL_SetRange(uint8_t code);
// Store the averaged acceleration and the angle of the reference values; 0, or -1 when a
// backup write fails.
int32_t LEVEL_StoreCalib1();
int32_t LEVEL_StoreCalib2();

// The mode sequences' steps: each completes at once, calling back with 43.
using LevelDoneCallback = int32_t (*)(int32_t module);
int32_t LEVEL_ReqPreOff(LevelDoneCallback callback);
int32_t LEVEL_ReqPreOffCancel(LevelDoneCallback callback);
int32_t LEVEL_ReqOff(LevelDoneCallback callback);
int32_t LEVEL_ReqResume(LevelDoneCallback callback);

// The settings as the task uses them.
struct LevelSettings {
    uint32_t period_us;  // 0 until a host sets it
    uint8_t average;
    uint8_t range;
};
LevelSettings LEVEL_GetSettings();
// The averaged acceleration the calibration stores (no code here measures it: 0).
void LEVEL_SetAverage(int16_t x, int16_t y, int16_t z);
void LEVEL_ResetSettings();
