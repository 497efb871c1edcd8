// Usage counters.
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

}  // namespace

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
