// The quick function's slots and cursor: three settings (QUICKFUNCTION1-3) each name one
// shooting setting by its function code; the cursor is the slot the quick function opens on.
// Application task only.
#include <cstdint>

#include "app/core/app/app_status.h"
#include "app/core/app_log.h"
#include "app/stg/stg.h"
#include "app/ui/rec/rec.h"

namespace {

constexpr uint16_t kLog = APP_LOG_MODULE_REC;
constexpr int32_t kSlots = STG_QUICK_FUNCTION_SLOTS;
constexpr uint8_t kEmptySlot = 35;  // '#'
constexpr int32_t kAfMethodContrast = 2;
constexpr int32_t kKindDrive = 7;

// Function code -> the setting it edits, its target id and the settings screen it opens.
struct QuickFunction {
    uint8_t code;
    int32_t setting;
    int32_t target;
    int32_t kind;
};
constexpr QuickFunction kFunctions[] = {
    {21, STG_PARAM_ID_USER_ISO_NUMBER, 21, 8}, {22, STG_PARAM_ID_WB_MODE, 46, 3},
    {23, STG_PARAM_ID_T_LIFT, 23, 6},          {24, STG_PARAM_ID_PHASE_AF_AREA, 41, 5},
    {25, STG_PARAM_ID_METERING_MODE, 44, 4},  {26, STG_PARAM_ID_FLASH_COMPENS, 45, 11},
    {27, STG_PARAM_ID_FLASH_SETTING, 39, 1},  {28, STG_PARAM_ID_HUEFORM, 47, 10},
};
constexpr int32_t kSlotSettings[kSlots] = {STG_PARAM_ID_QUICKFUNCTION1, STG_PARAM_ID_QUICKFUNCTION2,
                                           STG_PARAM_ID_QUICKFUNCTION3};

// The slot under the cursor (quickcustom_current), kept for the whole run.
int32_t s_cursor = 0;

void info(const char* text, uint32_t value = 0) { APP_LogInf(kLog, 0, 0, value, text); }

const QuickFunction* function_of(uint8_t code) {
    for (const QuickFunction& f : kFunctions)
        if (f.code == code) return &f;
    return nullptr;
}

uint8_t slot_code(int32_t slot) {
    uint8_t code = kEmptySlot;
    if (evth_Stg_GetValue(static_cast<uint32_t>(kSlotSettings[slot]), &code) != 0) return kEmptySlot;
    return code;
}

int32_t step(int32_t slot, int32_t direction) { return ((slot + direction) % kSlots + kSlots) % kSlots; }

}  // namespace

int32_t appstg_GetQuickFunctionSettingId(uint8_t code) {
    const QuickFunction* f = function_of(code);
    if (f == nullptr) {
        info("param error", code);
        return 0;
    }
    // The AF-area function edits the contrast AF's area when that AF method is in use.
    if (code == 24) {
        uint8_t method = 0;
        if (evth_Stg_GetValue(STG_PARAM_ID_AF_METHOD, &method) == 0 && method == kAfMethodContrast)
            return STG_PARAM_ID_AF_AREA;
    }
    return f->setting;
}

int32_t evth_stgcmn_GetQuickFunctionTarget(uint8_t code) {
    const QuickFunction* f = function_of(code);
    if (f == nullptr) {
        info("param error", code);
        return 0;
    }
    return f->target;
}

int32_t appstg_AdjustQuickFunctionCursor(int32_t direction) {
    if (direction != 1 && direction != -1) {
        info("direction error", static_cast<uint32_t>(direction));
        return 0;
    }
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        static const char* const kTraces[kSlots] = {"custom1 = %d, enabled = %d\n", "custom2 = %d, enabled = %d\n",
                                                    "custom3 = %d, enabled = %d\n"};
        info(kTraces[slot], slot_code(slot));
    }
    int32_t start = s_cursor;
    do {
        uint8_t code = slot_code(s_cursor);
        if (code != kEmptySlot) {
            int32_t setting = appstg_GetQuickFunctionSettingId(code);
            if (setting != 0 && STG_IsEnabled(setting) == 1) {
                info("quickcustom_current = %d, current_custom = %d, stg_id = %d\n", static_cast<uint32_t>(s_cursor));
                return 1;
            }
        }
        int32_t last = s_cursor;
        s_cursor = step(s_cursor, direction);
        info("quickcustom_current = %d, quickcustom_last = %d\n", static_cast<uint32_t>(last));
    } while (s_cursor != start);
    s_cursor = step(s_cursor, direction);
    info("none of enabled quickcustom functions");
    return 0;
}

int32_t appstg_MoveQuickFunctionCursor(int32_t steps) {
    s_cursor = step(s_cursor, steps % kSlots);
    return appstg_AdjustQuickFunctionCursor(steps < 0 ? -1 : 1);
}

int32_t appstg_AdjustQuickFunctionCursorFwd() { return appstg_AdjustQuickFunctionCursor(1); }

int32_t appstg_GetQuickFunctionCursor() { return s_cursor; }
void appstg_ResetQuickFunctionCursor() { s_cursor = 0; }

int32_t appstg_QuickFunctionCode() {
    appstg_AdjustQuickFunctionCursorFwd();
    return evth_stgcmn_GetQuickFunctionTarget(slot_code(s_cursor));
}

int32_t appstg_GetCurrentQuickFunctionTransInfo() {
    appstg_AdjustQuickFunctionCursorFwd();
    const QuickFunction* f = function_of(slot_code(s_cursor));
    if (f == nullptr) {
        info("param error", slot_code(s_cursor));
        return kKindDrive;
    }
    return f->kind;
}

// The assignments changed (the menu's QUICKFUNCTION1-3 or the centre soft key): the quick
// function opens on its first slot again.
int32_t appStg_ClearQuickFuncState() {
    appstg_ResetQuickFunctionCursor();
    return 0;
}
