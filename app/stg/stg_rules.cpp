// The dependency rules: which settings are available under the mode dial, the lens, the
// flash and the mode switches, and how the effective value of a dependent setting follows
// from them. All values are effective values (slot 0) unless a user value (slot 1) is named.
#include <initializer_list>

#include "app/core/cmn.h"
#include "app/stg/stg_local.h"
#include "app/stg/stg_rules.h"

namespace {

constexpr uint32_t kIsoAutoMaxItem = 0x01112200;
constexpr uint32_t kIsoAutoMinItem = 0x01112300;

// ---- terms ---------------------------------------------------------------------------------------

uint8_t V(int32_t id) { return stg_Value(id); }
// Slot 1 holds what the user chose and can differ from V(id) while a rule forces slot 0.
// STG_NO_VALUE (187) comes back for a setting without a user slot, so callers that need a usable
// value go through chosen().
uint8_t U(int32_t id) { return stg_UserValue(id); }
uint8_t dial() { return V(STG_PARAM_ID_MODE_DIAL); }
bool in(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
bool one_of(int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t s : set) {
        if (s == v) return true;
    }
    return false;
}

bool grin_on() { return V(STG_PARAM_ID_GRIN_TRIGGER) == 16; }
bool hdr_on() { return V(STG_PARAM_ID_T_LIFT) == 32; }
// HDR is tested first, so the answer is false under HDR even where DRIVE_MODE still reads 32, 48,
// 96 or 112, as it can before rf_DriveMode has forced it to 16.
bool continuous_drive() { return !hdr_on() && one_of(V(STG_PARAM_ID_DRIVE_MODE), {32, 48, 96, 112}); }
bool mf_display() { return V(STG_PARAM_ID_AF_MF_DISP) == 32; }
bool af_display_range() { return in(V(STG_PARAM_ID_AF_MF_DISP), 16, 19); }
bool zoom_active() { return V(STG_PARAM_ID_LV_ZOOM) != 16; }
bool lens_attached() { return V(STG_PARAM_ID_LENS_STATUS) == 16; }
uint8_t flash_value() {
    // The two settings can differ because rf_FlashSetting writes them separately. With EXT_FLASH
    // at 1, FLASH_STATUS at 1 and the dial at 2, FLASH_SETTING may hold 17 while FLASH_MODE is cut
    // to 1; the red-eye rules then go by the 17.
    return V(STG_PARAM_ID_EXT_FLASH) == 1 ? V(STG_PARAM_ID_FLASH_SETTING) : V(STG_PARAM_ID_FLASH_MODE);
}
bool flash_usable() { return V(STG_PARAM_ID_EXT_FLASH) == 3 || V(STG_PARAM_ID_FLASH_STATUS) != 1; }
bool boke_on() { return V(STG_PARAM_ID_BOKE_MODE) == 16; }
uint8_t scene() { return V(STG_PARAM_ID_ISCENE); }
bool boke_scene() { return boke_on() && (scene() == 3 || in(scene(), 5, 8)); }
bool bulb() { return V(STG_PARAM_ID_USER_SHUTTER_SPEED) == 0; }
bool variant_a() { return CMN_IsModelVariantA(); }
bool variant_b() { return CMN_IsModelVariantB(); }
uint8_t prev_dial() { return stg_prevModeDial; }
int32_t region_kind() { return CMN_BkupRead(STG_REGION_KIND_ITEM); }
// Availability and refresh of metering share this group with the style rules, so a dial position
// added here changes en_Metering, rf_Metering, oc_Hueform and rf_Hueform together. Dial 112 is not
// in it and is handled apart where it matters.
bool dial_exposure_group(uint8_t d) { return in(d, 1, 5) || one_of(d, {57, 80, 96}); }

// ---- rule state --------------------------------------------------------------------------------------

std::atomic<bool> s_flash_rule_flag{false};
// Set by the first EXT_FLASH refresh on variant A and cleared by stg_RulesReset, so
// rf_FlashSetting raises s_flash_rule_flag in advance at most once per reset.
std::atomic<bool> s_flash_first_ext_done{false};
// True after shutter_check has put 8 in place of a user value of 0. It is what entitles
// shutter_check to put 0 back on dial 4; oc_UserShutter drops it as soon as the effective value is
// something other than 8.
std::atomic<bool> s_shutter_latch{false};

struct Saved {
    int32_t id;
    uint8_t value;
};

// Taken when the dial changes, restored when it is at 112.
Saved s_style_snapshot[48];  // 57..104
Saved s_wb_snapshot[22];     // 28..49

// Positions matter: s_special_saved runs parallel to this list, and oc_SpecialSetting reads entry
// 1 as the drive mode and entry 6 as the flash control. The order is also the order of restoring,
// which puts DRIVE_MODE_CA after DRIVE_MODE and T_LIFT.
constexpr int32_t kSpecialIds[13] = {
    STG_PARAM_ID_WB_MODE,          STG_PARAM_ID_DRIVE_MODE,     STG_PARAM_ID_T_LIFT,
    STG_PARAM_ID_METERING_MODE,    STG_PARAM_ID_AF_AREA,        STG_PARAM_ID_EXPOSURE_COMP,
    STG_PARAM_ID_FLASH_CONTROL,    STG_PARAM_ID_LONG_EXP_NR,    STG_PARAM_ID_HIGH_ISO_NR,
    STG_PARAM_ID_SUPER_CALMFRAME,  STG_PARAM_ID_USER_ISO_NUMBER, STG_PARAM_ID_DRIVE_MODE_CA,
    STG_PARAM_ID_PHASE_AF_AREA,
};
uint8_t s_special_saved[13];
// 16 while s_special_saved holds values to give back, 1 otherwise. oc_SpecialSetting refuses a
// release in any state but 16.
std::atomic<uint8_t> s_special_state{1};

// Copies effective values, forced ones included, so it must run before the group reset and the
// refreshes of a dial change, which rewrite settings in these ranges.
void take_snapshots() {
    for (int32_t i = 0; i < 48; ++i) s_style_snapshot[i] = Saved{57 + i, V(57 + i)};
    for (int32_t i = 0; i < 22; ++i) s_wb_snapshot[i] = Saved{28 + i, V(28 + i)};
}

// Writes the saved ids directly, without going through set(). The list must have been filled by
// take_snapshots, because the ids come from the entries and not from the caller.
void restore(const Saved* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) stg_Write(STG_MODE_EFFECTIVE, list[i].id, list[i].value, 1);
}

// ---- writes ------------------------------------------------------------------------------------------

// A derived write. A forced set (mode 3) is never equal, so its consequences write both slots in
// mode 1 instead: they still stop where a value is already in place, and a rule that writes
// back into the setting that triggered it cannot run for ever.
int32_t set(int32_t mode, int32_t id, uint8_t value) {
    return stg_InternalSet(mode == STG_MODE_FORCE ? STG_MODE_USER : mode, id, value, 1);
}

// The refresh pattern: a forced value, or (187) the user value; a setting without a user
// slot then keeps what it has.
uint8_t chosen(int32_t id, uint8_t forced) {
    // With forced 16 the result is 16. With forced 187 and a user value of 3 it is 3, and with
    // forced 187 and no user slot it is the present effective value. 187 itself can therefore not
    // be forced.
    if (forced != STG_NO_VALUE) return forced;
    uint8_t user = U(id);
    return user != STG_NO_VALUE ? user : V(id);
}
// Only slot 0 is written, so a user's choice outlives the rule that overrides it and comes back at
// the first refresh in which nothing is forced.
int32_t derive(int32_t id, uint8_t forced) { return set(STG_MODE_EFFECTIVE, id, chosen(id, forced)); }

// The refreshes that end by running their own onChange whether or not the value changed.
int32_t derive_then_on_change(int32_t mode, int32_t id, uint8_t forced) {
    // set() stops at a value that is already in place and would leave the dependents alone. The
    // plain write followed by an explicit handler call refreshes them even when this value stays
    // the same but something else they read has changed.
    stg_Write(STG_MODE_EFFECTIVE, id, chosen(id, forced), 1);
    return stg_RunOnChange(mode, id, 1);
}

// Targets are refreshed in list order, so a target whose rule reads another target's effective
// value has to come after it. The first failure ends the walk with the earlier targets already
// refreshed, and its own code is replaced by STG_NG.
int32_t refresh_all(int32_t mode, int32_t source, std::initializer_list<int32_t> targets) {
    for (int32_t target : targets) {
        if (stg_Refresh(mode, source, target) != STG_OK) return STG_NG;
    }
    return STG_OK;
}

// Each link is refreshed with its predecessor as the source, which matters to rules such as
// rf_CopySource, rf_WbValue and rf_WbCurrent that read their input from the source. The start
// itself is not refreshed, and a start without a row counts as an empty chain. Every id linked
// behind it must have a row.
int32_t walk_chain(int32_t mode, int32_t from) {
    int32_t previous = from;
    const StgParamRow* row = stg_GetRow(from);
    int32_t next = row != nullptr ? row->nextInChain : STG_PARAM_ID_EVERYTHING;
    // The step limit ends the walk after STG_PARAM_ID_NUM links, so a chain that loops back on
    // itself cannot hang the caller.
    for (int32_t steps = 0; next != STG_PARAM_ID_EVERYTHING && steps < STG_PARAM_ID_NUM; ++steps) {
        int32_t rc = stg_Refresh(mode, previous, next);
        if (rc != STG_OK) return rc;
        previous = next;
        next = stg_GetRow(next)->nextInChain;
    }
    return STG_OK;
}

// After GRIN_TRIGGER, T_LIFT and MODE_DIAL changes: bulb is left outside the manual dial.
int32_t shutter_check(int32_t mode) {
    if (dial() != 4 || hdr_on() || grin_on()) {
        // The user slot is tested because only the effective one is changed. With a user value of
        // 0, turning the dial from 4 to 1 sets the latch and makes the effective value 8; turning
        // back to 4 with HDR and GRIN off finds the latch and writes 0 again.
        if (U(STG_PARAM_ID_USER_SHUTTER_SPEED) == 0) {
            s_shutter_latch = true;
            set(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_SHUTTER_SPEED, 8);
        }
    } else if (s_shutter_latch) {
        set(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_SHUTTER_SPEED, 0);
    }
    // rf_SuperCalm depends on bulb(), so it has to run after the shutter value has been settled
    // above.
    return stg_Refresh(mode, STG_PARAM_ID_MODE_DIAL, STG_PARAM_ID_SUPER_CALMFRAME);
}

// Takes a candidate value; 187 passes wherever the dial allows anything at all. On dial 2, 17 is
// accepted and 16 refused; on dial 16, 16 is accepted and 19 refused. rf_FlashSetting replaces
// refused user values along the same lines.
int32_t flash_rule_a(uint8_t v) {
    uint8_t d = dial();
    if (in(d, 1, 5)) return v != 1 && v != 16;
    if (d == 16 || d == 18 || d == 49 || d == 51) return !in(v, 18, 20);
    if (d == 17 || one_of(d, {54, 55, 56, 57, 80, 112})) return 0;
    return v != 16 && !in(v, 18, 20);
}

// Drive mode 112 refuses all values on every path through this function, which agrees with
// rf_FlashSetting forcing 1 for that drive mode on variant B. Dial 18 refuses everything here,
// whereas flash_rule_a only refuses 18 to 20 there.
int32_t flash_rule_b(uint8_t v) {
    if (V(STG_PARAM_ID_FLASH_STATUS) == 1 && V(STG_PARAM_ID_EXT_FLASH) == 1) return 0;
    uint8_t d = dial();
    bool bracket = V(STG_PARAM_ID_DRIVE_MODE) == 112;
    auto as_dial_16 = [&]() { return !in(v, 18, 20) && !bracket; };
    if (in(d, 1, 5)) return v != 1 && v != 16 && !bracket;
    if (d == 16 || d == 49 || d == 51 || in(d, 128, 138)) return as_dial_16();
    if (d == 17 || d == 18 || in(d, 54, 57) || d == 80 || d == 96) return 0;
    if (d == 64) return v != 17 && as_dial_16();
    return v != 16 && as_dial_16();
}

// Shared by AF_AREA and PHASE_AF_AREA. The spot lens blocks the choice only together with a varsel
// detection of 16; either one alone does not.
int32_t af_area_rule() {
    return !grin_on() &&
           !(V(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT) == 16 && V(STG_PARAM_ID_AF_SPOT_LENS) == 16) && !zoom_active() &&
           !mf_display() && in(dial(), 1, 5);
}

// While the AF/MF display is in 16..19 peaking is unavailable, and rf_PeakingLevel forces the
// level to 1 in that same case. Otherwise one combination of lens, switch support and switch
// position also rules it out.
int32_t peaking_rule() {
    if (af_display_range()) return 0;
    return !(V(STG_PARAM_ID_LENS_DETECT) == 16 && V(STG_PARAM_ID_MF_LENS) == 1 &&
             V(STG_PARAM_ID_AF_MF_SW_SUPPORT) == 16 && V(STG_PARAM_ID_LENS_SW) != 32);
}

// The style slots start at 63 and are 6 apart, so the second parameter of each is 65, 71 and so on
// up to 101. Id 59 is the same parameter of the current style and lies outside that pattern.
bool saturation_id(int32_t id) { return id == 59 || (id >= 65 && id <= 101 && (id - 65) % 6 == 0); }

}  // namespace

// Leaves the snapshots and the special-setting values alone, so a special setting that is in force
// can still be released after a reset. stg_RulesEnd is the one that clears those as well.
void stg_RulesReset() {
    s_flash_rule_flag = false;
    s_flash_first_ext_done = false;
    s_shutter_latch = false;
}
void stg_RulesEnd() {
    stg_RulesReset();
    for (Saved& saved : s_style_snapshot) saved = Saved{};
    for (Saved& saved : s_wb_snapshot) saved = Saved{};
    for (uint8_t& saved : s_special_saved) saved = 0;
    // State 1 makes oc_SpecialSetting refuse a release, so the zeros just put in s_special_saved
    // are not written out as settings.
    s_special_state = 1;
}
// Afterwards shutter_check leaves the shutter value alone on dial 4 until it has replaced a 0
// again.
void stg_ClearShutterLatch() { s_shutter_latch = false; }
// State 16 lets the next release write back whatever s_special_saved holds, so it belongs only
// with values that were really saved.
void stg_SetSpecialState(uint8_t state) { s_special_state = state; }

// ---- availability -------------------------------------------------------------------------------------

int32_t en_ExposureComp(int32_t, uint8_t) {
    uint8_t d = dial();
    if (in(d, 1, 3) || one_of(d, {5, 57, 80, 96, 128}) || in(d, 129, 138)) return 1;
    // Dial 112 goes by the dial it was reached from: with 50 or 64 before it compensation is
    // unavailable, with 2 before it is available.
    if (d == 112) return !(in(prev_dial(), 49, 56) || prev_dial() == 64);
    return 0;
}

// HDR refuses every value, and GRIN leaves only 16, 192 and the general question 187. After that
// the dial decides which values are refused: dial 52 takes 32 but not 16, while the positions that
// fall through to the last line take 16 but not 32. rf_DriveMode has to substitute a value that
// passes here.
int32_t en_DriveMode(int32_t, uint8_t v) {
    if (hdr_on()) return 0;
    if (grin_on() && !one_of(v, {16, STG_NO_VALUE, 192})) return 0;
    uint8_t d = dial();
    if (one_of(d, {5, 56, 57, 80, 96})) return 0;
    if (in(d, 16, 18)) return v != 112 && v != 144;
    if (in(d, 1, 4)) return 1;
    if (d == 52) return !one_of(v, {16, 112, 144});
    if (d == 64 || in(d, 128, 138)) return v != 112;
    return !one_of(v, {32, 48, 112});
}

int32_t en_FlashSetting(int32_t, uint8_t v) {
    // Variant B is asked first, and rf_FlashSetting gives it the same precedence. On a model that
    // is neither variant every value is available.
    if (variant_b()) return flash_rule_b(v);
    if (variant_a()) return flash_rule_a(v);
    return 1;
}

// GRIN, drive modes 80, 96 and 192, and an AFC_COMPLIANT of 1 close the setting here, and the same
// conditions make rf_AfMode force 17. Change the two together.
int32_t en_AfMode(int32_t, uint8_t) {
    return af_display_range() && !grin_on() && lens_attached() && V(STG_PARAM_ID_AFC_COMPLIANT) != 1 &&
           !one_of(V(STG_PARAM_ID_DRIVE_MODE), {80, 96, 192}) && in(dial(), 1, 5);
}

int32_t en_AfArea(int32_t, uint8_t) { return af_area_rule(); }

int32_t en_FaceMode(int32_t, uint8_t v) {
    // With GRIN on only the value 1 is refused, and rf_FaceMode accordingly turns a user value of
    // 1 into 16.
    if (grin_on() && v == 1) return 0;
    uint8_t ovf = V(STG_PARAM_ID_LV_OVF_STATUS);
    if (region_kind() != 0 && (ovf == 16 || ovf == 33)) return 0;
    if (one_of(dial(), {5, 57, 80})) return 0;
    // Metering, AF method and AF area all have to be at particular values, so this answer is only
    // current once those settings have been refreshed.
    return V(STG_PARAM_ID_METERING_MODE) == 1 && V(STG_PARAM_ID_AF_METHOD) != 1 && V(STG_PARAM_ID_AF_AREA) == 1 &&
           !mf_display();
}

int32_t en_GrinTrigger(int32_t, uint8_t) {
    uint8_t ovf = V(STG_PARAM_ID_LV_OVF_STATUS);
    // Only region kind 2 closes the trigger for these two display states; en_FaceMode does so for
    // any nonzero kind.
    if (region_kind() == 2 && (ovf == 16 || ovf == 33)) return 0;
    return !mf_display() && V(STG_PARAM_ID_AF_SPOT_LENS) != 16 && !zoom_active() && lens_attached() &&
           V(STG_PARAM_ID_AF_METHOD) != 1 && !boke_scene() && !one_of(dial(), {5, 56, 57, 80, 96, 112});
}

int32_t en_GrinDetect(int32_t, uint8_t) {
    return !one_of(dial(), {56, 57, 80, 96}) && !mf_display() && V(STG_PARAM_ID_AF_SPOT_LENS) != 16 &&
           lens_attached() && V(STG_PARAM_ID_AF_METHOD) != 1;
}

// On dial 4 the value 0 alone is refused, and rf_UserIso puts 56 in place of a user value of 0
// there. Dials 1 to 3 accept 0 too.
int32_t en_UserIso(int32_t, uint8_t v) { return (v != 0 || dial() != 4) && in(dial(), 1, 4); }

int32_t en_Metering(int32_t, uint8_t) {
    if (!dial_exposure_group(dial())) return 0;
    return !variant_b() || (!zoom_active() && !grin_on());
}

int32_t en_FlashCompens(int32_t, uint8_t) {
    if (!(in(dial(), 1, 4) || dial() == 112)) return 0;
    return !variant_b() || (V(STG_PARAM_ID_EXT_FLASH) != 1 && V(STG_PARAM_ID_DRIVE_MODE) != 112);
}

int32_t en_WbMode(int32_t, uint8_t) {
    uint8_t d = dial();
    return in(d, 1, 5) || one_of(d, {57, 80, 96, 112, 128}) || in(d, 129, 138);
}

int32_t en_TLift(int32_t, uint8_t v) {
    // Only the candidate 32 is barred by GRIN or by an image quality of 1 to 4, in step with
    // rf_TLift, which falls back from a user value of 32 to 16. An ISO number of 254 closes the
    // whole setting.
    if (v == 32 && (grin_on() || in(V(STG_PARAM_ID_IMAGE_QUALITY), 1, 4))) return 0;
    uint8_t d = dial();
    return (in(d, 1, 4) || (d == 5 && v != 32)) && V(STG_PARAM_ID_USER_ISO_NUMBER) != 254;
}

int32_t en_DRangeTlr(int32_t, uint8_t) { return V(STG_PARAM_ID_T_LIFT) == 16 && in(dial(), 1, 4); }

int32_t en_TLiftHdr(int32_t, uint8_t) {
    uint8_t quality = V(STG_PARAM_ID_IMAGE_QUALITY);
    return hdr_on() && dial() != 5 && !grin_on() && (quality == 0 || quality > 2);
}

int32_t en_Hueform(int32_t id, uint8_t) {
    uint8_t d = dial();
    if (!(in(d, 1, 5) || one_of(d, {57, 80, 96, 112}))) return 0;
    // Serves several ids, and the style in force decides which are open. Under style 96 id 71 is
    // refused, since (71 - 65) % 6 is 0, while the colour filter is open; under any other style it
    // is the other way round.
    if (V(STG_PARAM_ID_HUEFORM) == 96) return !saturation_id(id);
    return id != STG_PARAM_ID_BLACKWHITE_COLOR_FILTER;
}

int32_t en_ImageSize(int32_t, uint8_t) {
    uint8_t zoom = V(STG_PARAM_ID_LV_ZOOM);
    return !one_of(dial(), {57, 80}) && !in(V(STG_PARAM_ID_IMAGE_QUALITY), 1, 4) && zoom != 20 && zoom != 32;
}

int32_t en_NotDial57Or80(int32_t, uint8_t) { return !one_of(dial(), {57, 80}); }

int32_t en_ImageQuality(int32_t, uint8_t v) {
    uint8_t d = dial();
    // Qualities 1 to 4 are refused on these dials, and rf_ImageQuality replaces such a user value
    // with 6. A query with 187 still passes, so the setting as a whole stays available.
    if (d == 56 || d == 96 || in(d, 128, 138)) return !in(v, 1, 4);
    if (d == 57 || d == 80) return 0;
    return 1;
}

int32_t en_SuperCalm(int32_t, uint8_t) {
    if (one_of(dial(), {56, 96})) return 0;
    if (variant_b() && (!lens_attached() || V(STG_PARAM_ID_CALMFRAME_LENS) == 1)) return 0;
    return !bulb();
}

int32_t en_LongExpNr(int32_t, uint8_t) { return !continuous_drive() && in(dial(), 1, 4); }

int32_t en_HighIsoNr(int32_t, uint8_t) {
    if (in(V(STG_PARAM_ID_IMAGE_QUALITY), 1, 2)) return 0;
    return variant_b() ? !one_of(dial(), {57, 80}) : in(dial(), 1, 4);
}

// The conditions are those under which rf_RedEye forces 1. If the two differ, a setting could be
// offered whose effective value is pinned.
int32_t en_RedEye(int32_t, uint8_t) {
    if (one_of(dial(), {56, 57, 80, 96, 112})) return 0;
    if (variant_b() && !flash_usable()) return 0;
    if (one_of(flash_value(), {1, 19, 20})) return 0;
    if (V(STG_PARAM_ID_EXT_FLASH) == 3 && V(STG_PARAM_ID_FLASH_INFO) == 1) return 0;
    return !(variant_b() && grin_on());
}

int32_t en_Language(int32_t, uint8_t v) { return stg_LanguageAllowed(v) ? 1 : 0; }

int32_t en_FocusMode(int32_t, uint8_t) {
    return !grin_on() && lens_attached() && V(STG_PARAM_ID_MF_LENS) != 16 &&
           !(V(STG_PARAM_ID_LENS_DETECT) == 16 && V(STG_PARAM_ID_AF_MF_SW_SUPPORT) == 16);
}

int32_t en_LvZoom(int32_t, uint8_t) {
    return V(STG_PARAM_ID_LENS_KIND) == 2 && lens_attached() && !in(V(STG_PARAM_ID_IMAGE_QUALITY), 1, 4) &&
           !one_of(dial(), {56, 57, 80, 96}) && !grin_on() && !hdr_on();
}

int32_t en_Panorama(int32_t, uint8_t) { return dial() == 80; }

// The value limits apply to a candidate value; 187 asks about the setting as a whole.
int32_t en_MovieSize(int32_t, uint8_t v) {
    uint8_t type = V(STG_PARAM_ID_MOVIE_TYPE);
    // Type 1 answers 0 to everything, its own size included, which is why oc_MovieSize compares
    // that size itself. Size 3 fits both type 2 and type 3, size 5 only type 3.
    if (type == 1) return 0;
    if (v == STG_NO_VALUE) return 1;
    if (type == 3) return in(v, 3, 5);
    if (type == 2) return in(v, 2, 3);
    return 1;
}

int32_t en_PlayDisp(int32_t, uint8_t v) { return v != 17 || V(STG_PARAM_ID_PLAYMODE) != 2; }
int32_t en_AutoAdvBurst(int32_t, uint8_t) { return dial() == 18 && !continuous_drive(); }
int32_t en_AutoAdvSelect(int32_t, uint8_t) { return dial() == 18; }
int32_t en_S3(int32_t, uint8_t) { return dial() == 57; }
int32_t en_QuickFunction(int32_t, uint8_t) {
    return in(dial(), 1, 4) && V(STG_PARAM_ID_SKCENTER_CUSTOMFUNCTION) != 16;
}
int32_t en_CustomFunction(int32_t, uint8_t) { return in(dial(), 1, 4); }
int32_t en_PeakingLevel(int32_t, uint8_t) { return peaking_rule(); }
int32_t en_PeakingColor(int32_t, uint8_t) { return peaking_rule() && V(STG_PARAM_ID_PEAKING_MF_LEVEL) != 1; }

int32_t en_PhaseAfArea(int32_t, uint8_t) {
    // Adds the phase conditions to the shared rule. Since varsel detection must be 16 here, the
    // spot lens does block this setting through af_area_rule.
    return V(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT) == 16 && V(STG_PARAM_ID_MA_DETECT) != 18 && af_area_rule();
}

int32_t en_AfAdjustNum(int32_t, uint8_t) {
    return V(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT) == 16 && V(STG_PARAM_ID_AF_ADJUST_SET) != 1 &&
           V(STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE) == 16;
}

// ---- after a change ---------------------------------------------------------------------------------------

int32_t oc_None(int32_t, int32_t, uint8_t, int32_t) { return STG_OK; }

int32_t oc_UserShutter(int32_t, int32_t, uint8_t v, int32_t) {
    if (v == 0 && (hdr_on() || grin_on()) && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_SHUTTER_SPEED, 8) != STG_OK) {
        return STG_NG;
    }
    // Reads the setting again because the write above may have replaced v. A 0 chosen under HDR
    // ends as 8 and keeps the latch; a 0 that is allowed to stand, or any other speed, clears it.
    if (V(STG_PARAM_ID_USER_SHUTTER_SPEED) != 8) s_shutter_latch = false;
    return STG_OK;
}

int32_t oc_DriveMode(int32_t mode, int32_t id, uint8_t, int32_t) {
    return refresh_all(mode, id, {121, 122, 17, 16, 235, 26, 4, 253});
}

// The drive-mode detail setting of a drive mode (its high nibble); 0 for none.
static int32_t drive_detail_id(uint8_t drive_mode) {
    // For example 49 is 0x31 and gives DRIVE_MODE_FAST_CONT. STG_NO_VALUE, 187 or 0xBB, falls
    // under nibble 11 and gives 0, so callers that test for 0 reject it too.
    switch (drive_mode >> 4) {
        case 1: return STG_PARAM_ID_DRIVE_MODE_SINGLE;
        case 2: return STG_PARAM_ID_DRIVE_MODE_CONT;
        case 3: return STG_PARAM_ID_DRIVE_MODE_FAST_CONT;
        case 5: return STG_PARAM_ID_DRIVE_MODE_SELF_TIMER;
        case 6: return STG_PARAM_ID_DRIVE_MODE_SELF_CONT;
        case 7: return STG_PARAM_ID_DRIVE_MODE_BRK_CONT;
        case 8: return STG_PARAM_ID_DRIVE_MODE_BRK_SINGLE;
        case 9: return STG_PARAM_ID_DRIVE_MODE_WB_BRK;
        case 10: return STG_PARAM_ID_DRIVE_MODE_TLR_BRK;
        case 12: return STG_PARAM_ID_DRIVE_MODE_REMOTE;
        default: return 0;
    }
}

int32_t oc_DriveModeDetail(int32_t mode, int32_t, uint8_t v, int32_t) {
    // set() turns a forced mode into STG_MODE_USER, so detail writes made by the rules stop here.
    // Without this test the write in oc_DriveModeSub would come back into the drive mode.
    if (mode != STG_MODE_FORCE) return STG_OK;
    // A forced 49 spreads out as drive mode 48, DRIVE_MODE_FAST_CONT 49 and DRIVE_MODE_CA 49. The
    // drive mode goes first because its own handler refreshes dependents; the exact value is
    // written last so that it stands.
    if (set(STG_MODE_USER, STG_PARAM_ID_DRIVE_MODE, v & 0xF0) != STG_OK) return STG_NG;
    int32_t detail = drive_detail_id(v);
    if (detail == 0) return STG_ERR_INVALID_OPERATION;
    if (set(STG_MODE_USER, detail, v) != STG_OK) return STG_NG;
    return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_DRIVE_MODE_CA, v) == STG_OK ? STG_OK : STG_NG;
}

// The same spreading, started from one of the per-mode settings: the high nibble gives the drive
// mode, the whole value the detail. DRIVE_MODE_CA is written only in the effective slot, as it is
// derived and not a choice.
int32_t oc_DriveModeSub(int32_t mode, int32_t, uint8_t v, int32_t) {
    if (set(mode, STG_PARAM_ID_DRIVE_MODE, v & 0xF0) != STG_OK) return STG_NG;
    if (set(mode, STG_PARAM_ID_DRIVE_MODE_DETAIL, v) != STG_OK) return STG_NG;
    return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_DRIVE_MODE_CA, v) == STG_OK ? STG_OK : STG_NG;
}

int32_t oc_FlashMode(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {121, 122, 137, 26}); }
int32_t oc_FlashSetting(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {16, 137}); }

int32_t oc_AfArea(int32_t mode, int32_t, uint8_t v, int32_t) {
    // AF_AREA_FOR_AVCON follows AF_AREA under method 2 and PHASE_AF_AREA under any other, so
    // exactly one of this handler and oc_PhaseAfArea passes its value on. rf_AfMethod rewrites the
    // copy when the method changes.
    if (V(STG_PARAM_ID_AF_METHOD) != 2) return STG_OK;
    return set(mode, STG_PARAM_ID_AF_AREA_FOR_AVCON, v) == STG_OK ? STG_OK : STG_NG;
}

int32_t oc_PhaseAfArea(int32_t mode, int32_t, uint8_t v, int32_t) {
    if (V(STG_PARAM_ID_AF_METHOD) == 2) return STG_OK;
    return set(mode, STG_PARAM_ID_AF_AREA_FOR_AVCON, v) == STG_OK ? STG_OK : STG_NG;
}

int32_t oc_GrinTrigger(int32_t mode, int32_t id, uint8_t, int32_t) {
    if (refresh_all(mode, id, {17, 20, 283, 21, 137, 3, 50}) != STG_OK) return STG_NG;
    if (shutter_check(mode) != STG_OK) return STG_NG;
    return refresh_all(mode, id, {188, 182});
}

int32_t oc_UserIso(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {246, 114, 115, 50, 253}); }
int32_t oc_LvZoom(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {106, 20, 283, 25, 21}); }
int32_t oc_FlashStatus(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {16, 113}); }
int32_t oc_ExtFlash(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {16, 113, 137, 26}); }
int32_t oc_FlashInfo(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {137}); }
int32_t oc_TemporaryAfS(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {18}); }
int32_t oc_FocusMode(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {17, 18}); }
int32_t oc_LensDetect(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {192, 182, 111}); }
int32_t oc_ImageQuality(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {188, 50}); }
int32_t oc_LcdBrightness(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {156}); }
int32_t oc_MultiFrameNr(int32_t mode, int32_t id, uint8_t, int32_t) { return refresh_all(mode, id, {114, 115}); }
int32_t oc_PhaseAfDetect(int32_t, int32_t id, uint8_t, int32_t) {
    // The caller's mode is not passed on: a lens being detected changes effective values, not what
    // the user chose.
    return refresh_all(STG_MODE_EFFECTIVE, id, {245, 22, 21});
}

// The image size keeps the aspect ratio in its bits 2-3: each of its slots takes the new ratio.
int32_t oc_AspectRatio(int32_t, int32_t, uint8_t v, int32_t) {
    const StgParamRow* size = stg_GetRow(STG_PARAM_ID_IMAGE_SIZE);
    // With size 0x0D and ratio 8 the result is (0x0D & 0xF3) | 8 = 0x09. The ratio value may only
    // use bits 2-3, since it is or-ed in unmasked. A row whose item[1] is 0 has no stored user
    // value to update.
    if (size->item[1] != 0) stg_ItemWrite(size, 1, static_cast<uint8_t>((stg_ItemRead(size, 1) & 0xF3) | v));
    uint8_t effective = static_cast<uint8_t>((V(STG_PARAM_ID_IMAGE_SIZE) & 0xF3) | v);
    return stg_Write(STG_MODE_EFFECTIVE, STG_PARAM_ID_IMAGE_SIZE, effective, 1) == STG_OK ? STG_OK : STG_NG;
}

// The style slots HUEFORM_1..7 (63, 69, ... 99), each followed by its five parameters.
int32_t oc_Hueform(int32_t mode, int32_t, uint8_t v, int32_t) {
    // Outside this group rf_Hueform sets the parameters itself, and walking the chains would
    // overwrite what it wrote.
    if (!dial_exposure_group(dial())) return STG_OK;
    for (int32_t style = STG_PARAM_ID_HUEFORM_1; style <= STG_PARAM_ID_HUEFORM_7; style += 6) {
        // The first slot that holds the style wins. If slot 69 holds it, the chains starting at 70
        // to 74 are walked, which carries the five stored parameters on to the settings in force.
        // A style found in no slot gives STG_ERR_ILLEGAL_DATA.
        if (V(style) != v) continue;
        for (int32_t p = 1; p <= 5; ++p) {
            if (walk_chain(mode, style + p) != STG_OK) return STG_NG;
        }
        return STG_OK;
    }
    return STG_ERR_ILLEGAL_DATA;
}

int32_t oc_HueformParam(int32_t mode, int32_t id, uint8_t v, int32_t) {
    // The integer division rounds down to the start of the slot. For id 72, (72 - 63) / 6 * 6 is
    // 6, so the style is 69 and the parameter is 72 - 69 - 1 = 2.
    int32_t style = STG_PARAM_ID_HUEFORM_1 + (id - STG_PARAM_ID_HUEFORM_1) / 6 * 6;
    int32_t parameter = id - style - 1;  // 0 contrast .. 4 zone
    // Changing a parameter also selects its style. The parameter is still written separately
    // afterwards, because set() does nothing further when that style is already in force.
    if (set(mode, STG_PARAM_ID_HUEFORM, V(style)) != STG_OK) return STG_NG;
    return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_HUEFORM_CONTRAST + parameter, v) == STG_OK ? STG_OK : STG_NG;
}

int32_t oc_WbFine(int32_t mode, int32_t id, uint8_t, int32_t) {
    uint8_t kind;
    if (id >= STG_PARAM_ID_WB_AUTO && id <= STG_PARAM_ID_WB_COLOR_FILTER) {
        // A setting's distance from WB_AUTO gives its mode: WB_AUTO gives 16, the next id 32, and
        // so on in steps of 16. rf_WbValue does the reverse, so the ids have to stay consecutive.
        kind = static_cast<uint8_t>((id - STG_PARAM_ID_WB_AUTO + 1) * 16);
    } else if (id == STG_PARAM_ID_WB_CUSTOM_1_TEMP || id == STG_PARAM_ID_WB_CUSTOM_1_FILTER) {
        kind = 160;
    } else {
        return STG_ERR_INVALID_OPERATION;
    }
    return set(mode, STG_PARAM_ID_WB_MODE, kind) == STG_OK ? STG_OK : STG_NG;
}

int32_t oc_DRangeTlr(int32_t mode, int32_t id, uint8_t v, int32_t) {
    // When oc_TLift calls this handler T_LIFT is already 16, so this write stops there and the two
    // do not call each other endlessly.
    if (set(mode, STG_PARAM_ID_T_LIFT, 16) != STG_OK) return STG_NG;
    // The value 16 gives TLR 0x10 and leaves the level alone. Any other value gives 0x11 and is
    // also stored as the level, except 187, which switches to 0x11 and keeps the former level.
    if (set(mode, STG_PARAM_ID_TLR, v != 16 ? 0x11 : 0x10) != STG_OK) return STG_NG;
    if (v != 16 && v != STG_NO_VALUE && set(mode, STG_PARAM_ID_TLR_LEVEL, v) != STG_OK) return STG_NG;
    return refresh_all(STG_MODE_EFFECTIVE, id, {253});
}

int32_t oc_TLiftHdr(int32_t mode, int32_t id, uint8_t v, int32_t) {
    if (set(mode, STG_PARAM_ID_T_LIFT, 32) != STG_OK) return STG_NG;
    // Mirrors oc_DRangeTlr with 32 in the part of 16: 32 itself gives 0x10, anything else 0x11
    // plus a level, and 187 keeps the level that was there.
    if (set(mode, STG_PARAM_ID_AUTO_HDR, v != 32 ? 0x11 : 0x10) != STG_OK) return STG_NG;
    if (v != 32 && v != STG_NO_VALUE && set(mode, STG_PARAM_ID_AUTO_HDR_LEVEL, v) != STG_OK) return STG_NG;
    return refresh_all(STG_MODE_EFFECTIVE, id, {253});
}

int32_t oc_TLift(int32_t mode, int32_t id, uint8_t v, int32_t flag) {
    int32_t rc;
    if (v == 1) {
        // AUTO_HDR and TLR exclude each other, so each branch first sets the one it does not use
        // to 1. The value 1 does this to both.
        rc = set(mode, STG_PARAM_ID_AUTO_HDR, 1);
        if (rc == STG_OK) rc = set(mode, STG_PARAM_ID_TLR, 1);
    } else if (v == 16) {
        rc = set(mode, STG_PARAM_ID_AUTO_HDR, 1);
        // Called directly and not by writing the setting, because D_RANGE_TLR itself has not
        // changed and a write of the same value would leave TLR unset.
        if (rc == STG_OK) rc = oc_DRangeTlr(mode, STG_PARAM_ID_D_RANGE_TLR, V(STG_PARAM_ID_D_RANGE_TLR), flag);
    } else if (v == 32) {
        rc = set(mode, STG_PARAM_ID_TLR, 1);
        if (rc == STG_OK) rc = oc_TLiftHdr(mode, STG_PARAM_ID_T_LIFT_HDR, V(STG_PARAM_ID_T_LIFT_HDR), flag);
    } else {
        return STG_NG;
    }
    if (rc != STG_OK) return STG_NG;
    if (refresh_all(STG_MODE_EFFECTIVE, id, {3, 121, 122}) != STG_OK) return STG_NG;
    // hdr_on() reads the new T_LIFT by now, so turning HDR on replaces bulb here and turning it
    // off on dial 4 can bring it back.
    if (shutter_check(STG_MODE_EFFECTIVE) != STG_OK) return STG_NG;
    return refresh_all(STG_MODE_EFFECTIVE, id, {253});
}

int32_t oc_SceneSelect(int32_t, int32_t, uint8_t v, int32_t flag) {
    if (!in(dial(), 49, 56)) return STG_OK;
    // Must be stored before the dial is overwritten: rules run by oc_ModeDial, such as
    // rf_ExposureComp and rf_Hueform, ask where the dial came from.
    stg_prevModeDial = dial();
    if (stg_Write(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, v, 1) != STG_OK) return STG_NG;
    // The dial was written with stg_Write, so its handler is run by hand, with the value read back
    // from the setting.
    return oc_ModeDial(STG_MODE_EFFECTIVE, STG_PARAM_ID_MODE_DIAL, V(STG_PARAM_ID_MODE_DIAL), flag);
}

int32_t oc_ModeDial(int32_t mode, int32_t id, uint8_t v, int32_t) {
    // The snapshot comes first because the reset and the refreshes below replace the values that
    // dial 112 is to take over. The release of SPECIAL_SETTING that follows is refused by
    // oc_SpecialSetting when none is in force, and its result is not checked.
    take_snapshots();
    set(STG_MODE_USER, STG_PARAM_ID_SPECIAL_SETTING, 1);
    // Dials 1 to 4 get the user's settings back, 16 and 17 the automatic set, and every other
    // position, 5 and 112 among them, the scene set.
    int32_t kind = in(v, 1, 4) ? STG_RESET_RESTORE : (v == 16 || v == 17) ? STG_RESET_AUTO : STG_RESET_SCENE;
    if (stg_GroupReset(kind, STG_PARAM_ID_EVERYTHING) != STG_OK) return STG_NG;
    constexpr int32_t d = STG_PARAM_ID_MODE_DIAL;
    if (refresh_all(mode, d, {3, 16, 192, 24, 113, 2, 25, 17, 20, 283, 28}) != STG_OK) return STG_NG;
    // WB_MODE is named as the source here and not the dial, since a rule like rf_WbValue picks its
    // input by the source and rejects one it does not know.
    if (refresh_all(mode, STG_PARAM_ID_WB_MODE, {29}) != STG_OK) return STG_NG;
    if (refresh_all(mode, d, {57, 106, 50, 121, 122, 137, 23, 28, 26, 188, 108, 205, 201, 156, 182, 107}) != STG_OK) {
        return STG_NG;
    }
    if (refresh_all(mode, id, {253}) != STG_OK) return STG_NG;
    if (refresh_all(mode, d, {235, 236, 215, 22, 21}) != STG_OK) return STG_NG;
    if (refresh_all(mode, id, {281}) != STG_OK) return STG_NG;
    // Comes last because it needs the dial, HDR and GRIN in their final state.
    return shutter_check(mode);
}

// MOVIE_SIZE is what the screens name; the media server records by the chosen type's own size
// (230, 243 or 244), from which MOVIE_SIZE is derived. A size chosen as MOVIE_SIZE is therefore
// written as the type's own size, whose chain derives MOVIE_SIZE again; a size the type has
// not, and the derived writes themselves, leave the type's own size as it is.
int32_t oc_MovieSize(int32_t mode, int32_t id, uint8_t v, int32_t flag) {
    // Stops the circle: rf_MovieSize writes in effective mode and ends here. A nonzero flag, which
    // the derived writers pass as their last argument, ends here as well, so only a direct choice
    // gets further.
    if (flag != 0 || mode == STG_MODE_EFFECTIVE) return STG_OK;
    int32_t own = STG_PARAM_ID_EVERYTHING;
    switch (V(STG_PARAM_ID_MOVIE_TYPE)) {
        case 1: own = STG_PARAM_ID_MOVIE_SIZE_AVCHD; break;
        case 2: own = STG_PARAM_ID_MOVIE_SIZE_MP4; break;
        case 3: own = STG_PARAM_ID_MOVIE_SIZE_MP4_MP4; break;
        default: return STG_OK;
    }
    const bool the_types = own == STG_PARAM_ID_MOVIE_SIZE_AVCHD ? v == 1 : en_MovieSize(id, v) != 0;
    // With type 2 a choice of 3 is written to MOVIE_SIZE_MP4. A choice of 5 is not one of its
    // sizes, so rf_MovieSize puts the effective value back to what MOVIE_SIZE_MP4 holds.
    return the_types ? set(mode, own, v) : rf_MovieSize(mode, id, id);
}

int32_t oc_BokeMode(int32_t mode, int32_t id, uint8_t, int32_t) {
    return refresh_all(mode, id, {3, 16, 22, 21, 20, 283, 17, 28, 50, 25, 24, 2, 57, 26, 121, 122});
}

int32_t oc_SpecialSetting(int32_t, int32_t, uint8_t v, int32_t) {
    if (v == 16) {
        // GRIN is turned off before anything is saved, because it forces other settings such as
        // the drive mode and AF area. The saved values are then those that hold without it.
        if (set(STG_MODE_USER, STG_PARAM_ID_GRIN_TRIGGER, 1) != STG_OK) return STG_NG;
        for (int32_t i = 0; i < 13; ++i) s_special_saved[i] = V(kSpecialIds[i]);
        struct Forced {
            int32_t id;
            uint8_t value;
        };
        static constexpr Forced kForced[] = {{STG_PARAM_ID_WB_MODE, 160},      {STG_PARAM_ID_METERING_MODE, 3},
                                             {STG_PARAM_ID_AF_AREA, 2},        {STG_PARAM_ID_PHASE_AF_AREA, 2},
                                             {STG_PARAM_ID_EXPOSURE_COMP, 140}};
        // Only effective slots are written here, so the user's choices stay in slot 1 throughout.
        for (const Forced& f : kForced) {
            if (set(STG_MODE_EFFECTIVE, f.id, f.value) != STG_OK) return STG_NG;
        }
        bool ok = true;
        // These steps depend on the former value: flash control changes only from 1, the ISO
        // number only from 0, and drive mode 192 is kept. After the first failure ok stops the
        // remaining writes.
        if (s_special_saved[6] == 1) ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_CONTROL, 2) == STG_OK;
        if (V(STG_PARAM_ID_USER_ISO_NUMBER) == 0) ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_ISO_NUMBER, 64) == STG_OK;
        ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_T_LIFT, 1) == STG_OK;
        if (s_special_saved[1] != 192) ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_DRIVE_MODE, 16) == STG_OK;
        ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_LONG_EXP_NR, 1) == STG_OK;
        ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_HIGH_ISO_NR, 16) == STG_OK;
        ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_SUPER_CALMFRAME, 1) == STG_OK;
        ok = ok && set(STG_MODE_EFFECTIVE, STG_PARAM_ID_DRIVE_MODE_CA, 16) == STG_OK;
        if (!ok) return STG_NG;
    } else if (v == 1) {
        // Without this check a release that follows no activation would write stale or zeroed
        // values into all 13 settings.
        if (s_special_state != 16) return STG_ERR_INVALID_OPERATION;
        for (int32_t i = 0; i < 13; ++i) {
            if (set(STG_MODE_EFFECTIVE, kSpecialIds[i], s_special_saved[i]) != STG_OK) return STG_NG;
        }
    }
    // Reached only when every step succeeded, so a failed activation or release leaves the former
    // state. A value other than 16 or 1 is just recorded.
    s_special_state = v;
    return STG_OK;
}

int32_t oc_LocalizedCode(int32_t, int32_t id, uint8_t v, int32_t) {
    // The refreshes run in user mode because the region sets the stored choices too: rf_Region
    // then writes LANGUAGE in both slots.
    if (v >= STG_REGION_ROWS) return STG_NG;
    return refresh_all(STG_MODE_USER, id, {164, 165, 162});
}

// ---- refreshes ---------------------------------------------------------------------------------------------

int32_t rf_None(int32_t, int32_t, int32_t) { return STG_OK; }

int32_t rf_CopySource(int32_t, int32_t source, int32_t id) { return set(STG_MODE_EFFECTIVE, id, V(source)); }

int32_t rf_ExposureComp(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t forced = 128;  // no compensation
    if (in(d, 1, 3) || one_of(d, {5, 57, 80, 96, 128}) || in(d, 129, 138)) forced = STG_NO_VALUE;
    // Replaces the result above for dial 112. Coming from dial 4, 50 or 64 gives 128; coming from
    // dial 2 gives the user's value.
    if (d == 112) forced = (prev_dial() == 4 || in(prev_dial(), 49, 56) || prev_dial() == 64) ? 128 : STG_NO_VALUE;
    return derive(id, forced);
}

int32_t rf_DriveMode(int32_t, int32_t, int32_t) {
    // The decision rests on the user value, not the effective one. A mode forced on one dial is
    // therefore not mistaken for a choice on the next.
    uint8_t u = U(STG_PARAM_ID_DRIVE_MODE);
    uint8_t d = dial();
    uint8_t forced = STG_NO_VALUE;
    if (in(d, 1, 4)) {
    } else if (in(d, 16, 18)) {
        if (u == 112 || u == 144) forced = 16;
    } else if (d == 52) {
        if (one_of(u, {16, 112, 144})) forced = 32;
    } else if (d == 5) {
        forced = 32;
    } else if (one_of(d, {56, 57, 80, 96})) {
        forced = variant_b() ? 48 : 16;
    } else if (d == 64 || in(d, 128, 138)) {
        if (u == 112) forced = 16;
    } else if (d == 112) {
        if (u != 192) forced = 16;
    } else if (one_of(u, {32, 48, 112, 144})) {
        forced = 16;
    }
    // The order sets the precedence: GRIN leaves a user value of 192 alone, while HDR below forces
    // 16 over everything.
    if (grin_on() && u != 192) forced = 16;
    if (hdr_on()) forced = 16;
    uint8_t drive = u;
    uint8_t detail = U(STG_PARAM_ID_DRIVE_MODE_DETAIL);
    // Mode and detail have to agree in the high nibble, so a forced mode brings the user's detail
    // for that mode. On dial 5 with a user mode of 16 the result is 32 with the value of
    // DRIVE_MODE_CONT. Without a forced mode both come from the user slots.
    if (forced == 16 || forced == 32 || forced == 48) {
        drive = forced;
        detail = U(drive_detail_id(forced));
    }
    if (set(STG_MODE_EFFECTIVE, STG_PARAM_ID_DRIVE_MODE, drive) != STG_OK) return STG_NG;
    return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_DRIVE_MODE_DETAIL, detail);
}

int32_t rf_DriveModeDetail(int32_t, int32_t, int32_t id) {
    uint8_t drive = V(STG_PARAM_ID_DRIVE_MODE);
    // Drive modes are multiples of 16; a low nibble would mean that a detail value had got into
    // DRIVE_MODE.
    if ((drive & 0x0F) != 0) return STG_ERR_INVALID_OPERATION;
    int32_t detail = drive_detail_id(drive);
    if (detail == 0) return STG_ERR_INVALID_OPERATION;
    return set(STG_MODE_EFFECTIVE, id, V(detail));
}

int32_t rf_DriveModeCa(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t value;
    // With a continuous drive this test fails and dial 18 falls to the branch below, which gives
    // 48. The scene is therefore looked at only without one, and only when the drive mode is not
    // 80 or 192.
    if (d == 18 && !continuous_drive()) {
        uint8_t drive = V(STG_PARAM_ID_DRIVE_MODE);
        if (drive == 80 || drive == 192) {
            value = V(STG_PARAM_ID_DRIVE_MODE_DETAIL);
        } else {
            uint8_t s = scene();
            if (in(s, 1, 3) || s == 5 || in(s, 7, 9)) {
                // 49 needs all three: a REQUEST_CONT of 16, GRIN off and an AUTOADV_BURST of 16.
                // Any one missing gives 17.
                value = (V(STG_PARAM_ID_REQUEST_CONT) == 16 && !grin_on() && V(STG_PARAM_ID_AUTOADV_BURST) == 16) ? 49 : 17;
            } else if (s == 10) {
                value = 211;
            } else if (s == 11) {
                value = 209;
            } else {
                value = 17;
            }
        }
    } else if (d == 18 || d == 5) {
        value = 48;
    } else if (d == 56) {
        value = 211;
    } else if (d == 57) {
        value = 214;
    } else if (d == 80) {
        value = 213;
    } else if (d == 96) {
        value = 212;
    } else if (V(STG_PARAM_ID_AUTO_HDR) != 1) {
        value = 209;
    } else if (V(STG_PARAM_ID_USER_ISO_NUMBER) == 254) {
        value = 210;
    } else {
        value = V(STG_PARAM_ID_DRIVE_MODE_DETAIL);
    }
    return set(STG_MODE_EFFECTIVE, id, value);
}

int32_t rf_FlashSetting(int32_t mode, int32_t source, int32_t) {
    const bool a = variant_a();
    const bool b = variant_b();
    if (a || b) {
        uint8_t u = U(STG_PARAM_ID_FLASH_SETTING);
        uint8_t d = dial();
        uint8_t ext = V(STG_PARAM_ID_EXT_FLASH);
        // exchange() runs before ext is compared, so the first refresh from EXT_FLASH uses up the
        // chance even if ext is not 3.
        if (a && !b && source == STG_PARAM_ID_EXT_FLASH && !s_flash_first_ext_done.exchange(true) && ext == 3) {
            s_flash_rule_flag = true;
        }
        // f becomes FLASH_SETTING, the value by the dial rules; g starts as a copy and becomes
        // FLASH_MODE after the flash hardware has been considered. On dial 2 with a user value of
        // 16 and ext at 2, the setting becomes 17 and the mode 1.
        uint8_t f = STG_NO_VALUE;
        if (b) {
            if (in(d, 1, 5)) {
                if (u == 1 || u == 16) f = 17;
            } else if (d == 16 || d == 49 || d == 51 || in(d, 128, 138)) {
                if (in(u, 18, 20)) f = 16;
            } else if (d == 18) {
                f = 16;
            } else if (d == 55) {
                f = 18;
            } else if (d == 64) {
                if (in(u, 17, 20)) f = 16;
            } else if (one_of(d, {17, 54, 56, 57, 80, 96, 112})) {
                f = 1;
            } else if (u == 16 || in(u, 18, 20)) {
                f = 1;
            }
            if (V(STG_PARAM_ID_DRIVE_MODE) == 112) f = 1;
        } else {
            if (in(d, 1, 5)) {
                if (u == 1 || u == 16) f = 17;
            } else if (one_of(d, {16, 18, 49, 51}) || in(d, 128, 138)) {
                if (in(u, 18, 20)) f = 16;
            } else if (d == 55) {
                f = 16;
            } else if (one_of(d, {17, 54, 56, 57, 80, 112})) {
                f = 1;
            } else if (u == 16 || in(u, 18, 20)) {
                f = 1;
            }
            if (V(STG_PARAM_ID_USER_ISO_NUMBER) == 254) f = 1;
        }
        if (f == STG_NO_VALUE) f = u;
        uint8_t g = f;
        if (ext == 2) g = 1;
        if (in(d, 1, 4) && ext == 1 && V(STG_PARAM_ID_FLASH_STATUS) == 1) g = 1;
        // Needs the flag as the previous refresh left it, or as raised by the first EXT_FLASH
        // refresh above, so it must stay ahead of the update below.
        if (a && !b && !in(d, 1, 4) && d != 17 && source == STG_PARAM_ID_EXT_FLASH && ext == 3 && f == 1 &&
            s_flash_rule_flag) {
            g = 17;
        }
        if (source != STG_PARAM_ID_FLASH_SETTING && source != STG_PARAM_ID_MODE_DIAL && ext == 2) {
            g = 1;
            s_flash_rule_flag = true;
        } else {
            s_flash_rule_flag = ext != 1;
        }
        if (set(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_SETTING, f) != STG_OK) return STG_NG;
        if (set(STG_MODE_EFFECTIVE, STG_PARAM_ID_FLASH_MODE, g) != STG_OK) return STG_NG;
    }
    // Runs on every model, including one that is neither variant and whose two flash settings were
    // left untouched.
    return stg_Refresh(mode, source, STG_PARAM_ID_AVCON_STROBE);
}

int32_t rf_AfMode(int32_t mode, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t f = STG_NO_VALUE;
    if (one_of(d, {51, 57, 80})) f = 17;
    else if (d == 52) f = 18;
    else if (d == 5) f = V(id) == 19 ? 18 : STG_NO_VALUE;
    else if (d == 112) f = V(STG_PARAM_ID_AF_METHOD) == 1 ? 18 : 17;
    else if (!in(d, 1, 4)) f = variant_a() ? 19 : 17;
    // Placed after the dial cases so that 17 wins over whatever the dial asked for.
    if (grin_on() || V(STG_PARAM_ID_FOCUS_MODE) == 48 || one_of(V(STG_PARAM_ID_DRIVE_MODE), {80, 96, 192}) ||
        V(STG_PARAM_ID_AFC_COMPLIANT) == 1) {
        f = 17;
    }
    if (derive(id, f) != STG_OK) return STG_NG;
    return stg_Refresh(mode, id, STG_PARAM_ID_AF_MF_STATUS);
}

int32_t rf_AfMfStatus(int32_t mode, int32_t, int32_t id) {
    uint8_t focus = V(STG_PARAM_ID_FOCUS_MODE);
    uint8_t af = V(STG_PARAM_ID_AF_MODE);
    uint8_t s = focus == 16 ? af : focus;
    // If the lens has a supported switch and the switch has priority, or the model is variant B,
    // its position replaces the body setting: 32 gives 32, anything else the AF mode.
    if (V(STG_PARAM_ID_LENS_DETECT) == 16 && V(STG_PARAM_ID_AF_MF_SW_SUPPORT) == 16 &&
        (V(STG_PARAM_ID_LENS_SW_PRIORITY) == 16 || variant_b())) {
        s = V(STG_PARAM_ID_LENS_SW) == 32 ? 32 : af;
    }
    uint8_t result;
    // With no lens detected the result is 32. Otherwise a button value of 16 turns an AF result
    // such as 18 into 17, but leaves 32 and 48 as they are.
    if (V(STG_PARAM_ID_LENS_DETECT) == 1) result = 32;
    else if (V(STG_PARAM_ID_AF_MF_BUTTON) != 16 || s == 32 || s == 48) result = s;
    else result = 17;
    if (set(STG_MODE_EFFECTIVE, id, result) != STG_OK) return STG_NG;
    // An MF lens shows 32 whatever the status says. Many rules test this display value, so it is
    // written before the refreshes that read it.
    uint8_t display = V(STG_PARAM_ID_MF_LENS) == 16 ? 32 : result;
    if (set(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_MF_DISP, display) != STG_OK) return STG_NG;
    return refresh_all(mode, id, {21, 279});
}

// Later tests override earlier ones: GRIN's 1 beats the zoom's 2, a dial outside the group gives 1
// in any case, and for the phase area the spot lens has the last word with 2.
static uint8_t area_forced(bool phase) {
    uint8_t f = STG_NO_VALUE;
    if (zoom_active()) f = 2;
    if (grin_on()) f = 1;
    uint8_t d = dial();
    if (!(in(d, 1, 5) || (d == 112 && region_kind() != 0))) f = 1;
    if (phase) {
        if (V(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT) == 16 && V(STG_PARAM_ID_MA_DETECT) == 18) f = 1;
        if (V(STG_PARAM_ID_AF_SPOT_LENS) == 16) f = 2;
    }
    return f;
}

int32_t rf_AfArea(int32_t, int32_t, int32_t id) {
    if (derive(id, area_forced(false)) != STG_OK) return STG_NG;
    // Reads the setting back because derive() may have taken the user value, and copies it only
    // under the method that uses this area.
    if (V(STG_PARAM_ID_AF_METHOD) == 2) return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_AREA_FOR_AVCON, V(id));
    return STG_OK;
}

int32_t rf_PhaseAfArea(int32_t, int32_t, int32_t id) {
    if (derive(id, area_forced(true)) != STG_OK) return STG_NG;
    if (V(STG_PARAM_ID_AF_METHOD) != 2) return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_AREA_FOR_AVCON, V(id));
    return STG_OK;
}

int32_t rf_Metering(int32_t, int32_t, int32_t id) {
    uint8_t f = 1;
    if (dial_exposure_group(dial())) f = (variant_b() && (zoom_active() || grin_on())) ? 1 : STG_NO_VALUE;
    return derive(id, f);
}

int32_t rf_FaceMode(int32_t, int32_t source, int32_t id) {
    uint8_t d = dial();
    uint8_t current = V(id);
    uint8_t f = STG_NO_VALUE;
    if (d == 64 && variant_b() && source == STG_PARAM_ID_MODE_DIAL && prev_dial() != 112 && current == 1) f = 16;
    if (one_of(d, {5, 57, 80, 112})) f = 1;
    if (boke_on()) {
        if (scene() == 3 || in(scene(), 5, 8)) f = 1;
        else if (current == 1) f = 16;
    }
    if (grin_on()) {
        uint8_t u = U(id);
        f = u == 1 ? 16 : u;
    }
    // Last, so it overrides even GRIN. A user value of 1 with GRIN on becomes 16 above, but a
    // metering mode of 3 still brings it back to 1.
    if (V(STG_PARAM_ID_METERING_MODE) != 1 || V(STG_PARAM_ID_AF_METHOD) == 1 || V(STG_PARAM_ID_AF_AREA) != 1 ||
        mf_display()) {
        f = 1;
    }
    return derive(id, f);
}

int32_t rf_GrinTrigger(int32_t mode, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    if (one_of(dial(), {5, 56, 57, 80, 96, 112}) || boke_scene() || !lens_attached() || mf_display() ||
        V(STG_PARAM_ID_AF_METHOD) == 1) {
        f = 1;
    }
    return derive_then_on_change(mode, id, f);
}

int32_t rf_GrinDetect(int32_t, int32_t, int32_t id) {
    return derive(id, one_of(dial(), {56, 57, 80, 96, 112}) ? 18 : STG_NO_VALUE);
}

int32_t rf_UserIso(int32_t mode, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t f = 0;
    if (in(d, 1, 3)) f = STG_NO_VALUE;
    else if (d == 4) f = U(id) == 0 ? 56 : STG_NO_VALUE;
    return derive_then_on_change(mode, id, f);
}

int32_t rf_FlashCompens(int32_t, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    if (!in(dial(), 1, 5)) f = 128;
    else if (variant_b() && (V(STG_PARAM_ID_EXT_FLASH) == 1 || V(STG_PARAM_ID_DRIVE_MODE) == 112)) f = 128;
    return derive(id, f);
}

int32_t rf_WbMode(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    if (in(d, 1, 5) || one_of(d, {57, 80, 96, 128}) || in(d, 129, 138)) return derive(id, STG_NO_VALUE);
    if (d == 112) {
        // The block holds the mode together with its dependent values, so restoring it whole needs
        // no derivation. The snapshot dates from the start of this dial change and carries over
        // the white balance that was in effect before it.
        restore(s_wb_snapshot, 22);
        return STG_OK;
    }
    return derive(id, 16);
}

int32_t rf_WbValue(int32_t mode, int32_t source, int32_t id) {
    uint8_t kind;
    int32_t fine_id;
    if (source == STG_PARAM_ID_WB_MODE) {
        // A change of mode and a change of one fine value both end here. Modes 128, 144 and 240,
        // and the custom mode 160, have no fine value of this kind; they go by temperature and
        // filter and are passed on to settings 48 and 49.
        kind = V(STG_PARAM_ID_WB_MODE);
        if ((kind & 0x0F) != 0) return STG_ERR_INVALID_OPERATION;
        if (kind == 128 || kind == 144 || kind == 240) {
            return refresh_all(mode, STG_PARAM_ID_WB_COLOR_TEMP, {48}) == STG_OK &&
                           refresh_all(mode, STG_PARAM_ID_WB_COLOR_FILTER, {49}) == STG_OK
                       ? STG_OK
                       : STG_NG;
        }
        if (kind == 160) {
            return refresh_all(mode, STG_PARAM_ID_WB_CUSTOM_1_TEMP, {48}) == STG_OK &&
                           refresh_all(mode, STG_PARAM_ID_WB_CUSTOM_1_FILTER, {49}) == STG_OK
                       ? STG_OK
                       : STG_NG;
        }
        if (!in(kind, 16, 112)) return STG_ERR_INVALID_OPERATION;
        fine_id = STG_PARAM_ID_WB_AUTO + kind / 16 - 1;
    } else if (source >= STG_PARAM_ID_WB_AUTO && source <= STG_PARAM_ID_WB_FLASH) {
        fine_id = source;
        kind = static_cast<uint8_t>((source - STG_PARAM_ID_WB_AUTO + 1) * 16);
    } else {
        return STG_ERR_INVALID_OPERATION;
    }
    int32_t fine = static_cast<int8_t>(V(fine_id));
    // The low nibble holds the fine value shifted by 3, so that small negative steps fit. Mode 48
    // with a fine value of -1 gives 48 | 2 = 50, and a fine value of 0 gives a low nibble of 3.
    return set(STG_MODE_EFFECTIVE, id, static_cast<uint8_t>(kind | ((fine + 3) & 0x0F)));
}

int32_t rf_WbCurrent(int32_t, int32_t source, int32_t id) {
    bool custom = source == STG_PARAM_ID_WB_CUSTOM_1_TEMP || source == STG_PARAM_ID_WB_CUSTOM_1_FILTER;
    // The codes follow the layout of rf_WbValue: A or F in the high nibble for the mode, and 3 in
    // the low one for a fine value of 0.
    if (set(STG_MODE_EFFECTIVE, STG_PARAM_ID_WB_VALUE, custom ? 0xA3 : 0xF3) != STG_OK) return STG_NG;
    return set(STG_MODE_EFFECTIVE, id, V(source));
}

int32_t rf_TLift(int32_t mode, int32_t, int32_t id) {
    uint8_t u = U(id);
    uint8_t d = dial();
    uint8_t f = STG_NO_VALUE;
    if (in(d, 53, 57) || one_of(d, {80, 96, 112})) {
        f = 1;
    } else if (d == 5) {
        if (u == 32) f = 16;
    } else if (!in(d, 1, 4)) {
        // D_RANGE_TLR is set to 16 before the handler runs below, because oc_TLift reads it and
        // then sets TLR to 0x10.
        f = 16;
        set(STG_MODE_EFFECTIVE, STG_PARAM_ID_D_RANGE_TLR, 16);
    }
    if (V(STG_PARAM_ID_USER_ISO_NUMBER) == 254) f = 1;
    if (f == STG_NO_VALUE) {
        // Examined only when nothing is forced: a user value of 32 that GRIN or an image quality
        // of 1 to 4 does not permit falls back to 16, while slot 1 keeps the 32.
        f = u;
        if (f == 32 && (grin_on() || in(V(STG_PARAM_ID_IMAGE_QUALITY), 1, 4))) f = 16;
    }
    return derive_then_on_change(mode, id, f);
}

int32_t rf_Hueform(int32_t mode, int32_t, int32_t id) {
    uint8_t d = dial();
    if (dial_exposure_group(d)) {
        stg_Write(STG_MODE_EFFECTIVE, id, chosen(id, STG_NO_VALUE), 1);
    } else if (d == 112) {
        // Dial 112 takes over the style and all its parameters from the snapshot. The handler run
        // at the end does nothing for that dial, so the restored parameters stay.
        restore(s_style_snapshot, 48);
    } else {
        // Coming from dial 112 the parameters are left as they are; from any other position they
        // go to 0 along with style 16.
        if (prev_dial() != 112) {
            for (int32_t p = STG_PARAM_ID_HUEFORM_CONTRAST; p <= STG_PARAM_ID_HUEFORM_ZONE; ++p) {
                set(STG_MODE_EFFECTIVE, p, 0);
            }
        }
        stg_Write(STG_MODE_EFFECTIVE, id, 16, 1);
    }
    return stg_RunOnChange(mode, id, 1);
}

int32_t rf_ImageSize(int32_t, int32_t, int32_t id) {
    uint8_t quality = V(STG_PARAM_ID_IMAGE_QUALITY);
    // Qualities 3 and 4 fix the low two bits at 01, starting from the effective size. An effective
    // 0x06 becomes 0x05, and with ratio 8 the next line makes it 0x09. The ratio is merged in last
    // because the stored size may carry an old one.
    uint8_t size = (quality == 3 || quality == 4) ? static_cast<uint8_t>((V(id) & 0xFC) | 0x01) : chosen(id, STG_NO_VALUE);
    size = static_cast<uint8_t>((size & 0xF3) | V(STG_PARAM_ID_ASPECT_RATIO));
    return set(STG_MODE_EFFECTIVE, id, size);
}

int32_t rf_AspectRatio(int32_t, int32_t, int32_t id) { return derive(id, one_of(dial(), {57, 80}) ? 8 : STG_NO_VALUE); }

int32_t rf_ImageQuality(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t f = STG_NO_VALUE;
    if (d == 57 || d == 80) f = 6;
    else if ((d == 56 || d == 96 || in(d, 128, 138)) && in(U(id), 1, 4)) f = 6;
    return derive(id, f);
}

int32_t rf_SuperCalm(int32_t, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    // Weakest first: a bulb exposure or, on variant B, a lens that is absent or reports 1 turns
    // the 16 of these dials into 1.
    if (one_of(dial(), {56, 96})) f = 16;
    if (bulb()) f = 1;
    if (variant_b() && (!lens_attached() || V(STG_PARAM_ID_CALMFRAME_LENS) == 1)) f = 1;
    return derive(id, f);
}

static uint8_t iso_auto_limit(uint32_t item, bool dial_case) {
    uint8_t iso = V(STG_PARAM_ID_USER_ISO_NUMBER);
    if (dial_case && (dial() == 56 || dial() == 96) && iso == 0) return 96;
    // The ISO number picks the limit: 0 reads the stored limit, 254 takes the multi-frame number
    // unless that is 0, and any other number is its own limit. A fixed 64 therefore gives 64 for
    // both maximum and minimum. Only the low byte of the stored item is kept.
    if (iso == 0) return static_cast<uint8_t>(CMN_BkupRead(item));
    if (iso == 254) {
        uint8_t frames = V(STG_PARAM_ID_MULTI_FRAME_NR);
        return frames != 0 ? frames : static_cast<uint8_t>(CMN_BkupRead(item));
    }
    return iso;
}

int32_t rf_IsoAutoMax(int32_t, int32_t, int32_t id) { return set(STG_MODE_EFFECTIVE, id, iso_auto_limit(kIsoAutoMaxItem, true)); }
int32_t rf_IsoAutoMin(int32_t, int32_t, int32_t id) { return set(STG_MODE_EFFECTIVE, id, iso_auto_limit(kIsoAutoMinItem, false)); }

int32_t rf_LongExpNr(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t f = STG_NO_VALUE;
    // A dial on this list or a continuous drive gives 1. The remaining dials outside 1 to 4 give
    // 16, and only 1 to 4 without a continuous drive leave the user's choice.
    if (one_of(d, {5, 56, 57, 80, 96, 112}) || continuous_drive()) f = 1;
    else if (!in(d, 1, 4)) f = 16;
    return derive(id, f);
}

int32_t rf_HighIsoNr(int32_t, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    if (variant_b() ? one_of(dial(), {57, 80}) : !in(dial(), 1, 4)) f = 16;
    return derive(id, f);
}

int32_t rf_RedEye(int32_t, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    if (one_of(dial(), {56, 57, 80, 96, 112})) f = 1;
    if (variant_b() && !flash_usable()) f = 1;
    if (one_of(flash_value(), {1, 19, 20})) f = 1;
    if (V(STG_PARAM_ID_EXT_FLASH) == 3 && V(STG_PARAM_ID_FLASH_INFO) == 1) f = 1;
    if (variant_b() && grin_on()) f = 1;
    return derive(id, f);
}

int32_t rf_LcdLevel(int32_t, int32_t, int32_t id) { return derive(id, V(STG_PARAM_ID_LCD_BRIGHTNESS) == 3 ? 3 : STG_NO_VALUE); }

int32_t rf_LvZoom(int32_t mode, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    if (!(V(STG_PARAM_ID_LENS_KIND) == 2 && lens_attached())) f = 16;
    if (in(V(STG_PARAM_ID_IMAGE_QUALITY), 1, 4) || grin_on() || hdr_on() || one_of(dial(), {56, 57, 80, 96})) f = 16;
    return derive_then_on_change(mode, id, f);
}

int32_t rf_FocusMode(int32_t mode, int32_t, int32_t id) {
    uint8_t f = STG_NO_VALUE;
    if (grin_on()) f = 16;
    // A switch that counts decides the mode even against GRIN, whose 16 is replaced by 32 when the
    // switch stands at 32. An attached MF lens then forces 32 unless LENS_SW_PRIORITY is 1.
    if (V(STG_PARAM_ID_LENS_DETECT) == 16 && V(STG_PARAM_ID_AF_MF_SW_SUPPORT) == 16 &&
        (V(STG_PARAM_ID_LENS_SW_PRIORITY) == 16 || variant_b())) {
        f = V(STG_PARAM_ID_LENS_SW) == 32 ? 32 : 16;
    }
    if (V(STG_PARAM_ID_MF_LENS) == 16 && lens_attached() && V(STG_PARAM_ID_LENS_SW_PRIORITY) != 1) f = 32;
    if (derive(id, f) != STG_OK) return STG_NG;
    return stg_Refresh(mode, id, STG_PARAM_ID_AF_MF_STATUS);
}

int32_t rf_MovieSize(int32_t, int32_t, int32_t id) {
    // Written in effective mode, so oc_MovieSize returns at once and does not send the value back
    // to the type's own setting.
    switch (V(STG_PARAM_ID_MOVIE_TYPE)) {
        case 1: return set(STG_MODE_EFFECTIVE, id, V(STG_PARAM_ID_MOVIE_SIZE_AVCHD));
        case 2: return set(STG_MODE_EFFECTIVE, id, V(STG_PARAM_ID_MOVIE_SIZE_MP4));
        case 3: return set(STG_MODE_EFFECTIVE, id, V(STG_PARAM_ID_MOVIE_SIZE_MP4_MP4));
        default: return STG_OK;
    }
}

int32_t rf_Histgram(int32_t, int32_t, int32_t id) { return derive(id, one_of(dial(), {57, 80}) ? 1 : STG_NO_VALUE); }

int32_t rf_PlayDisp(int32_t, int32_t, int32_t id) {
    return derive(id, V(STG_PARAM_ID_PLAYMODE) == 2 && U(id) == 17 ? 16 : STG_NO_VALUE);
}

int32_t rf_LensStatus(int32_t, int32_t, int32_t id) {
    uint8_t detect = V(STG_PARAM_ID_LENS_DETECT);
    // Both detection values count as attached, but a lens error overrides them. lens_attached()
    // reads this result, so rules that ask for a lens see a change only after this refresh.
    bool attached = (detect == 16 || detect == 17) && V(STG_PARAM_ID_LENS_ERROR) != 16;
    return set(STG_MODE_EFFECTIVE, id, attached ? 16 : 1);
}

int32_t rf_AutoAdvBurst(int32_t, int32_t, int32_t id) {
    return derive(id, dial() != 18 || continuous_drive() ? 1 : STG_NO_VALUE);
}
int32_t rf_AutoAdvSelect(int32_t, int32_t, int32_t id) { return derive(id, dial() != 18 ? 1 : STG_NO_VALUE); }

int32_t rf_AfMethod(int32_t, int32_t, int32_t id) {
    bool phase = V(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT) == 16;
    if (set(STG_MODE_EFFECTIVE, id, phase ? 1 : 2) != STG_OK) return STG_NG;
    // The area that counts changes with the method, so the copy for AVCON is taken afresh here;
    // the area handlers write it only when an area changes.
    uint8_t area = phase ? V(STG_PARAM_ID_PHASE_AF_AREA) : V(STG_PARAM_ID_AF_AREA);
    return set(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_AREA_FOR_AVCON, area);
}

int32_t rf_AvconStrobe(int32_t, int32_t, int32_t id) {
    uint8_t value = 1;
    if (one_of(dial(), {17, 54, 56, 57, 80, 96, 112}) || V(STG_PARAM_ID_DRIVE_MODE) == 112) value = 2;
    return set(STG_MODE_EFFECTIVE, id, value);
}

int32_t rf_PeakingLevel(int32_t, int32_t, int32_t id) { return derive(id, af_display_range() ? 1 : STG_NO_VALUE); }

int32_t rf_PicEffectMovie(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    // Dial 112 keeps the effect that was in force. Dials 128 to 138 are stored as they are, so 130
    // gives 130, and every other position gives 1.
    if (d == 112) return STG_OK;
    return set(STG_MODE_EFFECTIVE, id, in(d, 128, 138) ? d : 1);
}

int32_t rf_MultiFrameNr(int32_t, int32_t, int32_t id) {
    uint8_t d = dial();
    uint8_t f = 0;
    if (in(d, 1, 3)) f = STG_NO_VALUE;
    else if (d == 4) f = V(id) == 0 ? 48 : STG_NO_VALUE;
    return derive(id, f);
}

// VIDEO_FRAME_RATE, LANG_GROUP and LANGUAGE from the region of LOCALIZED_CODE.
int32_t rf_Region(int32_t mode, int32_t, int32_t id) {
    uint8_t code = V(STG_PARAM_ID_LOCALIZED_CODE);
    const StgRegion* region = nullptr;
    for (const StgRegion& r : stg_RegionTable) {
        // The search does not stop at a match, so of several rows with the same code the last one
        // counts.
        if (r.code == code) region = &r;
    }
    uint8_t value = STG_NO_VALUE;
    if (id == STG_PARAM_ID_VIDEO_FRAME_RATE && region != nullptr) value = region->frame_rate;
    if (id == STG_PARAM_ID_LANG_GROUP && region != nullptr) value = region->group;
    if (id == STG_PARAM_ID_LANGUAGE) {
        if (region != nullptr) value = static_cast<uint8_t>(region->language);
        // LANGUAGE keeps the caller's mode, so an effective refresh leaves the user's language
        // alone, while the other two ids are written in user mode. A code without a row passes
        // STG_NO_VALUE on.
        return set(mode, id, value);
    }
    return set(STG_MODE_USER, id, value);
}
