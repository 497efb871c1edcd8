/*
 * Turns a status value into a fixed string; the table's order must match the enum's values.
 */
#include "ifo/hdavc/DB/hdavc_status.h"

const char* hdAvcIfo_Status::GetStatusName(Int32 value) {
    static const char* const kNames[] = {"INITIAL",         "UPDATED",   "NOT_UPDATED",
                                         "PROHIBIT_UPDATE", "NOT_FOUND", "ILLEGAL_DATA"};
    return value >= 0 && value < 6 ? kNames[value] : "UNKNOWN_STATUS";
}
