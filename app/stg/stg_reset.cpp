// Resets (default, initial and the mode dial's group resets) and the service host's
// writes of setting items.
#include "app/core/cmn.h"
#include "app/evnt/measure/measure_monitor.h"
#include "app/stg/stg_local.h"
#include "app/stg/stg_rules.h"
#include "app/sys/sys_dbg.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint16_t kAppModule = 0x101;
constexpr uint32_t kLcdProtectItem = 0x01139000;  // 0: the LCD brightness survives resets
constexpr uint8_t kHostPageRam = 0x26;
constexpr uint16_t kHostResetAddress = 0x80FF;
constexpr uint32_t kResetDoneByte = 0xFF;  // of the first Varsel RAM window
constexpr int32_t kCallResetAsync = 11;
constexpr int32_t kCallReset = 12;

StgPeers s_peers{};
std::atomic<bool> s_reset_pending{false};
std::atomic<StgResultCallback> s_reset_callback{nullptr};

bool region_protected(int32_t id) {
    int32_t kind = CMN_BkupRead(STG_REGION_KIND_ITEM) & 0xFF;
    return (kind == 1 || kind == 2) &&
           (id == STG_PARAM_ID_AF_MF_STATUS || id == STG_PARAM_ID_MODE_DIAL || id == STG_PARAM_ID_FOCUS_MODE);
}

bool lcd_protected(int32_t id) { return id == STG_PARAM_ID_LCD_BRIGHTNESS && CMN_BkupRead(kLcdProtectItem) == 0; }

int32_t capture_done(void*) { return 0; }

int32_t default_reset() {
    stg_suppress = true;
    int32_t result = STG_OK;
    for (const StgParamRow& row : stg_ParamTable) {
        if ((row.resetMask & STG_RESET_DEFAULT) == 0 || region_protected(row.id) || lcd_protected(row.id)) continue;
        if (stg_PassUserExposure(row.id, row.defaultValue) != STG_OK) result = STG_NG;
        STG_SetValue(STG_MODE_USER, row.id, row.defaultValue);
    }
    stg_ApplyMovieTypeRule();
    stg_suppress = false;
    stg_AfterReset();
    return result;
}

int32_t initial_reset() {
    int32_t result = STG_OK;
    for (const StgParamRow& row : stg_ParamTable) {
        if ((row.resetMask & STG_RESET_INITIAL) == 0 || lcd_protected(row.id)) continue;
        if (stg_PassUserExposure(row.id, row.defaultValue) != STG_OK) result = STG_NG;
        for (int32_t slot = 0; slot < 2; ++slot) {
            if (row.item[slot] != 0) stg_ItemWrite(&row, slot, row.defaultValue);
        }
    }
    if (s_peers.reset_connect_items != nullptr) s_peers.reset_connect_items();
    stg_AfterReset();
    return result;
}

// The setting a service host addresses: on the RAM page by the byte's place in the second
// Varsel window, else by its item code in the page's category.
int32_t host_setting(uint8_t page, const uint8_t* location) {
    if (page == kHostPageRam) {
        if (pRam_VarselAddr_L_1 == nullptr || location < pRam_VarselAddr_L_1 || location >= pRam_VarselAddr_L_1 + 256) {
            return -1;
        }
        auto offset = static_cast<uint8_t>(location - pRam_VarselAddr_L_1);
        for (const StgRamItem& r : stg_RamItemMap) {
            if (r.offset != offset) continue;
            for (const StgParamRow& row : stg_ParamTable) {
                if (row.item[0] == r.item || row.item[1] == r.item) return row.id;
            }
        }
        return -1;
    }
    auto code = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(location));
    for (const StgHostCode& h : stg_HostCodeMap) {
        if (h.id == STG_PARAM_ID_EVERYTHING) break;
        if (h.category == page && (h.code[0] == code || (h.code[1] != 0 && h.code[1] == code))) return h.id;
    }
    return -1;
}

}  // namespace

void STG_SetPeers(const StgPeers& peers) { s_peers = peers; }
void stg_ForgetPeers() { s_peers = StgPeers{}; }

int32_t stg_PassUserExposure(int32_t id, uint8_t value) {
    if (id != STG_PARAM_ID_USER_SHUTTER_SPEED && id != STG_PARAM_ID_USER_APERTURE) return STG_OK;
    if (s_peers.user_exposure == nullptr) return STG_OK;
    if (s_peers.user_exposure(capture_done, id, value) != 0) {
        SYS_ErrReport(STG_MODULE, 1, 3, id);
        return STG_NG;
    }
    return STG_OK;
}

void stg_ApplyMovieTypeRule() {
    if (CMN_BkupRead(STG_MOVIE_TYPE_RULE_ITEM) != 4) return;
    StgLock lock;
    if (lock.ok()) stg_Write(STG_MODE_USER, STG_PARAM_ID_MOVIE_TYPE, 3, 0);
}

void stg_AfterReset() {
    stg_ClearShutterLatch();
    StgLock lock;
    if (lock.ok()) oc_ModeDial(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, stg_Value(STG_PARAM_ID_MODE_DIAL), 0);
}

void stg_ForgetResetCallback() {
    s_reset_callback = nullptr;
    s_reset_pending = false;
}
bool stg_ResetPending() { return s_reset_pending; }

int32_t stg_GroupReset(int32_t kind, int32_t target) {
    if (!stg_initialised) return STG_ERR_INVALID_OPERATION;
    auto selected = [target](const StgParamRow& row) { return target == STG_PARAM_ID_EVERYTHING || row.id == target; };
    for (const StgParamRow& row : stg_ParamTable) {
        if (!selected(row) || row.item[1] == 0) continue;
        switch (row.id) {
            case STG_PARAM_ID_FLASH_MODE:
            case STG_PARAM_ID_MODE_DIAL:
            case STG_PARAM_ID_LV_ZOOM:
            case STG_PARAM_ID_AF_METHOD:
            case STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM: continue;
            default: break;
        }
        stg_InternalSet(STG_MODE_EFFECTIVE, row.id, stg_ItemRead(&row, 1), 1);
    }
    stg_ApplyMovieTypeRule();
    if (kind == STG_RESET_RESTORE) return STG_OK;
    if (kind != STG_RESET_AUTO && kind != STG_RESET_SCENE) return STG_ERR_PARAMETER;
    for (const StgParamRow& row : stg_ParamTable) {
        if (selected(row) && (row.resetMask & kind) != 0) {
            stg_InternalSet(STG_MODE_EFFECTIVE, row.id, row.defaultValue, 1);
        }
    }
    return STG_OK;
}

int32_t stg_RunReset(int32_t kind) {
    stg_SetReleaseLock();
    stg_SetAvLink(false);
    int32_t result;
    if (!stg_initialised) result = STG_ERR_INVALID_OPERATION;
    else if (kind == STG_RESET_DEFAULT) result = default_reset();
    else if (kind == STG_RESET_INITIAL) result = initial_reset();
    else result = STG_NG;
    if (result == STG_OK) {
        if (s_peers.reset_play_settings != nullptr) s_peers.reset_play_settings();
        result = stg_SyncWholePage();
        if (result == STG_OK && pRam_VarselAddr_L_0 != nullptr) pRam_VarselAddr_L_0[kResetDoneByte] = 0;
    }
    if (result != STG_OK) {
        SYS_ErrReport(STG_MODULE, 1, 5, kind);
        result = STG_NG;
    }
    if (s_reset_pending) {
        StgResultCallback callback = s_reset_callback.exchange(nullptr);
        if (callback != nullptr) callback(result);
        MEASURE_DecAsyncCount(kAppModule, SRV_STG_PARAM, 0);
        s_reset_pending = false;
    }
    return result;
}

int32_t STG_Reset(int32_t kind) {
    uint8_t data[7] = {static_cast<uint8_t>(kind), 0, 0, 0, 0, 0, 0};
    stg_Blog(0x8A000005, data);
    stg_MarkEnter(kCallReset);
    int32_t result = stg_RunReset(kind);
    stg_MarkLeave(kCallReset);
    return result;
}

int32_t STG_ResetAsync(int32_t kind, StgResultCallback callback) {
    const uint32_t address = sys::address_word(reinterpret_cast<const void*>(callback));
    uint8_t data[7] = {static_cast<uint8_t>(kind),        static_cast<uint8_t>(address >> 24),
                       static_cast<uint8_t>(address >> 16), static_cast<uint8_t>(address >> 8),
                       static_cast<uint8_t>(address),       0, 0};
    stg_Blog(0x8A000004, data);
    stg_MarkEnter(kCallResetAsync);
    bool idle = false;
    int32_t result = STG_OK;
    if (!s_reset_pending.compare_exchange_strong(idle, true)) {
        if (callback != nullptr) callback(STG_ERR_INVALID_OPERATION);
        result = STG_ERR_INVALID_OPERATION;
    } else {
        s_reset_callback = callback;
        MEASURE_IncAsyncCount(kAppModule, SRV_STG_PARAM, 0);
        result = stg_PostReset(kind);
        if (result != STG_OK) {
            stg_ForgetResetCallback();
            if (callback != nullptr) callback(result);
        }
    }
    stg_MarkLeave(kCallResetAsync);
    return result;
}

// ---- service host ---------------------------------------------------------------------------------

int32_t STG_VarselItemWrite(uint8_t, uint8_t page, uint16_t, uint32_t, uint8_t data, uint8_t* location) {
    if (location == nullptr) return STG_NG;
    int32_t id = host_setting(page, location);
    if (id < 0) return STG_NG;
    // What the host writes is checked like every other set before anything is passed on.
    int32_t refused = stg_CheckValue(stg_GetRow(id), data);
    if (refused != STG_OK) return refused;
    if (stg_PassUserExposure(id, data) != STG_OK) return STG_NG;
    STG_SetValue(STG_MODE_FORCE, id, data);
    return STG_OK;
}

int32_t STG_VarselReset(uint8_t, uint8_t, uint16_t addr, uint32_t, uint8_t data, uint8_t*) {
    if (addr != kHostResetAddress) return data;
    if (data != 1) return STG_NG;
    return stg_PostReset(STG_RESET_INITIAL);
}
