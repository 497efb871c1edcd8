// A booted application with the settings module's listener: the scene stand-in hands every
// posted event back, so a test enters the states the settings scenario would answer with.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/core/app/tests/app_fixture.h"
#include "app/stg/stg.h"
#include "app/ui/rec/rec.h"
#include "app/ui/stg/stg_cmn.h"

namespace stgtest {

class StgMachine : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        evth_SetListener(evth_StgListener);
        APP_DbgEventHistoryClear();
    }
    static uint8_t value(uint32_t id) {
        uint8_t v = 0;
        EXPECT_EQ(STG_GetValue(0, static_cast<int32_t>(id), &v), STG_OK) << id;
        return v;
    }
    // As the user sets it: the effective value and the user's choice, or the effective value
    // alone for a setting whose choice the store keeps by its own rules.
    static void set(uint32_t id, uint8_t v) {
        if (STG_SetValue(STG_MODE_USER, static_cast<int32_t>(id), v) == STG_OK) return;
        ASSERT_EQ(evth_Stg_SetValue(id, v), 0) << id;
    }
    // The settings requests a step posted (12000-12999 and the live-view change), in order.
    static std::vector<uint32_t> requests() {
        std::vector<uint32_t> out;
        for (uint32_t e : history())
            if ((e >= 12000 && e < 13000) || e == QVT_CHG_LV_OVF) out.push_back(e);
        return out;
    }
    std::vector<uint32_t> entering(uint32_t state) {
        APP_DbgEventHistoryClear();
        enter(state);
        pump();
        return requests();
    }
    std::vector<uint32_t> on(uint32_t event) {
        APP_DbgEventHistoryClear();
        scene({event});
        pump();
        return requests();
    }
    static int32_t now() { return evth_GetNowState(APP_TYPE_STG); }
};

using Requests = std::vector<uint32_t>;

}  // namespace stgtest
