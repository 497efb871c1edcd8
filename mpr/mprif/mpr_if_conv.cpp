/*
 * Translates enumeration values and result codes between the application's numbering and the
 * core's by linear search in constant tables. The enumerations and the movie result codes share
 * one flat array of pairs, cut into sub-tables by a first index and a count, while resolutions and
 * AVI result codes have tables of their own. Two search helpers walk a sub-table in either
 * direction, and two wrappers around them add the event-log record. A value without a row yields a
 * fallback number instead of a separate failure signal, so callers hand the result straight on.
 */
#include "mpr/mprif/mpr_if_conv.h"

#include <cstddef>

#include "mpr/mprif/cwrap_trace.h"

namespace {

struct ConvRow {
    UInt32 core;
    UInt32 app;
};

// The enumeration pairs, one array of sub-tables in this order.
const ConvRow kConvTable[] = {
    // utility command (3)
    {1, 0}, {2, 1}, {4, 2},
    // need-repair-AVI (4)
    {0, 0}, {1, 1}, {4, 2}, {255, 255},
    // need-salvage (3)
    {0, 0}, {1, 1}, {255, 255},
    // media type (8)
    {0, 0}, {0x0D, 1}, {0x0E, 2}, {0x0F, 3}, {0x10, 4}, {0x11, 5}, {0x12, 6}, {255, 255},
    // repair type (5)
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
    // playback speed (16)
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {0x12, 5}, {5, 6}, {6, 7}, {7, 8}, {0x13, 9}, {8, 10}, {9, 11},
    {0x0A, 12}, {0x0B, 13}, {0x0C, 14}, {0x0D, 15},
    // codec type (3)
    {3, 0}, {4, 1}, {1, 2},
    // manage type (3)
    {0, 0}, {2, 1}, {3, 2},
    // device type (2)
    {3, 0}, {6, 1},
    // self-check type (3)
    {0, 0}, {4, 1}, {5, 2},
    // result codes (51): 0-12, 0x1A-0x3D (minus 13), 0x46, 0x3F
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12},
    {0x1A, 13}, {0x1B, 14}, {0x1C, 15}, {0x1D, 16}, {0x1E, 17}, {0x1F, 18}, {0x20, 19}, {0x21, 20}, {0x22, 21},
    {0x23, 22}, {0x24, 23}, {0x25, 24}, {0x26, 25}, {0x27, 26}, {0x28, 27}, {0x29, 28}, {0x2A, 29}, {0x2B, 30},
    {0x2C, 31}, {0x2D, 32}, {0x2E, 33}, {0x2F, 34}, {0x30, 35}, {0x31, 36}, {0x32, 37}, {0x33, 38}, {0x34, 39},
    {0x35, 40}, {0x36, 41}, {0x37, 42}, {0x38, 43}, {0x39, 44}, {0x3A, 45}, {0x3B, 46}, {0x3C, 47}, {0x3D, 48},
    {0x46, 49}, {0x3F, 50},
};
// Only the total is checked here: a new row also needs the count of its sub-table raised and the
// first index of the sub-tables behind it moved.
static_assert(sizeof kConvTable / sizeof kConvTable[0] == 101, "enumeration pairs");

struct ConvSub {
    UInt32 first;
    UInt32 count;
};
// From the second range on, each first index is the previous first plus the previous count, as in
// 23 + 16 = 39 for the codec types. The last range ends at 50 + 51 = 101, the length of the array.
constexpr ConvSub kSubUtility = {0, 3};
constexpr ConvSub kSubNeedRepairAvi = {3, 4};
constexpr ConvSub kSubNeedSalvage = {7, 3};
constexpr ConvSub kSubMediaType = {10, 8};
constexpr ConvSub kSubRepairType = {18, 5};
constexpr ConvSub kSubPbSpeed = {23, 16};
constexpr ConvSub kSubCodecType = {39, 3};
constexpr ConvSub kSubManageType = {42, 3};
constexpr ConvSub kSubDeviceType = {45, 2};
constexpr ConvSub kSubSelfCheck = {47, 3};
constexpr ConvSub kSubResult = {50, 51};

// Video resolution {core, application, application of the content registration}.
const UInt32 kConvResolution[6][3] = {{3, 0, 0}, {4, 1, 1}, {5, 2, 2}, {6, 3, 3}, {7, 4, 4}, {8, 5, 5}};

// Rows follow the application codes 0 to 19, but the search goes by core code; no core code occurs
// twice, so row order does not affect the result.
const ConvRow kConvAviResult[] = {
    {0, 0}, {8, 1}, {9, 2}, {10, 3}, {5, 4}, {3, 5}, {1, 6}, {6, 7}, {0x1A, 8}, {0x1B, 9}, {0x1C, 10},
    {0x36, 11}, {0x27, 12}, {0x1002, 13}, {0x1011, 14}, {0x1D, 15}, {0x102, 16}, {0x104, 17}, {0x105, 18},
    {0x106, 19},
};

constexpr UInt32 kConvDefault = 255;

// Numbers of the traced conversions.
enum : UInt32 {
    // These numbers are added to the base of the log's sub id, so playback speed towards the core
    // is recorded as 0xE000 + 5 = 0xE005.
    kConvNoSelfCheck = 0, kConvNoDevice = 1, kConvNoManage = 2, kConvNoCodec = 3, kConvNoResolution = 4,
    kConvNoPbSpeed = 5, kConvNoRepair = 6, kConvNoMedia = 7, kConvNoNeedSalvage = 8, kConvNoNeedRepairAvi = 9,
    kConvNoUtility = 10,
};

// The search must stay inside the sub-table because its neighbours reuse the same small numbers.
// Codec type 2 is found at index 41 and gives core value 1; codec type 3 has no row and gives the
// fallback.
UInt32 conv_to_core(ConvSub sub, UInt32 app, UInt32 fallback) {
    for (UInt32 i = sub.first; i < sub.first + sub.count; ++i) {
        if (kConvTable[i].app == app) return kConvTable[i].core;
    }
    return fallback;
}

// Media type 0x10 gives 4. Where a sub-table has the row {255, 255}, a known 255 and an unknown
// value look the same to the caller.
UInt32 conv_from_core(ConvSub sub, UInt32 core, UInt32 fallback) {
    for (UInt32 i = sub.first; i < sub.first + sub.count; ++i) {
        if (kConvTable[i].core == core) return kConvTable[i].app;
    }
    return fallback;
}

// Logging follows the search so that the record holds both the input and its result, including a
// 255 for an unknown value.
UInt32 conv_traced_to(ConvSub sub, UInt32 number, UInt32 app) {
    UInt32 result = conv_to_core(sub, app, kConvDefault);
    CWrapLogConv(0xE000 + number, app, result);
    return result;
}

UInt32 conv_traced_from(ConvSub sub, UInt32 number, UInt32 core) {
    UInt32 result = conv_from_core(sub, core, kConvDefault);
    CWrapLogConv(0xE200 + number, core, result);
    return result;
}

}  // namespace

// Comparing instead of casting matters for the narrower type: 256 cast to UInt8 would become 0,
// but gives 1 here.
UInt8 ConvToMprBool(UInt32 value) { return value != 0 ? 1 : 0; }
UInt32 ConvFromMprBool(UInt32 value) { return value != 0 ? 1 : 0; }

// Core code 0 must map to 0, since MprIfFrame::Convert takes 0 as success.
UInt32 ConvErrCdToMovEr(MPR::ErrCd code) { return conv_from_core(kSubResult, code, MPR_MOV_ER_INTERNAL); }

// The two families number the same failure differently: core code 5 gives 4 here and 5 in
// ConvErrCdToMovEr.
UInt32 ConvErrCdToAviEr(MPR::ErrCd code) {
    for (const ConvRow& row : kConvAviResult) {
        if (row.core == code) return row.app;
    }
    return MPR_AVI_ER_INTERNAL;
}

UInt32 ConvToMprUtilityCommand(UInt32 command) { return conv_traced_to(kSubUtility, kConvNoUtility, command); }
UInt32 ConvToMprPbSpeed(UInt32 speed) { return conv_traced_to(kSubPbSpeed, kConvNoPbSpeed, speed); }
MPR::RepairType ConvToMprRepairType(UInt32 type) { return conv_traced_to(kSubRepairType, kConvNoRepair, type); }
UInt32 ConvFromMprRepairType(MPR::RepairType type) { return conv_traced_from(kSubRepairType, kConvNoRepair, type); }
MPR::CodecType ConvToMprCodecType(UInt32 type) { return conv_to_core(kSubCodecType, type, kConvDefault); }

MPR::VResolution ConvToMprVResolution(UInt32 definition) {
    for (const auto& row : kConvResolution) {
        if (row[1] == definition) return row[0];
    }
    return kConvDefault;
}

// Matches the third column instead of the second. The break leaves only the loop, so the record is
// written for an unmatched definition too.
MPR::VResolution ConvToMprVResolutionForRegistry(UInt32 definition) {
    UInt32 result = kConvDefault;
    for (const auto& row : kConvResolution) {
        if (row[2] == definition) {
            result = row[0];
            break;
        }
    }
    CWrapLogConv(0xE100 + kConvNoResolution, definition, result);
    return result;
}

MPR::ManageType ConvToMprManageType(UInt32 type) { return conv_traced_to(kSubManageType, kConvNoManage, type); }
MPR::DeviceType ConvToMprDeviceType(UInt32 type) { return conv_traced_to(kSubDeviceType, kConvNoDevice, type); }
UInt32 ConvFromMprSelfCheckType(UInt32 type) { return conv_traced_from(kSubSelfCheck, kConvNoSelfCheck, type); }
UInt32 ConvFromMprMediaType(UInt32 type) { return conv_traced_from(kSubMediaType, kConvNoMedia, type); }
UInt32 ConvFromMprNeedSalvage(UInt32 value) { return conv_traced_from(kSubNeedSalvage, kConvNoNeedSalvage, value); }
UInt32 ConvFromMprNeedRepairAvi(UInt32 value) {
    return conv_traced_from(kSubNeedRepairAvi, kConvNoNeedRepairAvi, value);
}
