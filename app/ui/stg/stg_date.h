// The date and time screen's model: the working date record the keys edit, and the save that
// writes the date format, the summer-time flag and the clock. tsk_app only.
#pragma once

#include <cstdint>

#include "app/sys/sys_rtc.h"

// Field kinds of the columns.
constexpr int32_t STG_DATE_FIELD_YEAR = 0, STG_DATE_FIELD_MONTH = 1, STG_DATE_FIELD_DAY = 2, STG_DATE_FIELD_HOUR = 3,
                  STG_DATE_FIELD_MINUTE = 4, STG_DATE_FIELD_SUMMER = 5, STG_DATE_FIELD_FORMAT = 6;
constexpr int32_t STG_DATE_COLUMNS = 7;
constexpr uint16_t STG_DATE_YEAR_FIRST = 2010, STG_DATE_YEAR_LAST = 2037;

struct StgDateRecord {
    uint16_t year;
    uint8_t month, day, hour, minute;
    int32_t format;  // 0 Y-M-D, 1 M-D-Y, 2 D-M-Y
    uint8_t summer;  // 0 off, 1 on
    const int32_t* order;  // the column-to-field list of the format
    int32_t column;        // 0 .. 6
};

// Days of a month of a year (0 for a month outside 1..12).
int32_t appStg_DateMdl_DaysOf(uint16_t year, uint8_t month);
// The record as the screen starts: format and summer time from the settings, the date from
// the clock (at the first start the clock's initial date); 1 when the clock cannot be read.
int32_t appStg_DateMdl_Load(StgDateRecord* record, bool first_start);
// The field under the cursor column.
int32_t appStg_DateMdl_Field(const StgDateRecord* record);
// One step of the field under the cursor (+1 up, -1 down); 1 when the summer-time move of the
// clock failed.
int32_t appStg_DateMdl_Step(StgDateRecord* record, int32_t delta);
// One column to the right (+1) or left (-1), wrapping over the seven.
void appStg_DateMdl_Column(StgDateRecord* record, int32_t delta);
// Writes DATETIME_FORMAT, SUMMERTIME and the clock (seconds 0); 1 when the format cannot be
// written or the clock refuses the date.
int32_t appStg_DateMdl_SaveTmpRtcData(const StgDateRecord* record);
// The record being edited.
StgDateRecord* appStg_DateMdl_Get();
