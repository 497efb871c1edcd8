// The application over a top scenario that loads the real dialog and menu scenes on their
// levels and hands every other scene event the application posts straight back to the
// listener. The menu's listener is the test's: it dispatches into the layer states and the
// models' states; the menu view is a stand-in that counts its draws.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/menu/menu_listener.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "tools/scenegen/osdgen.h"

namespace menutest {

constexpr uint32_t kEntry = 10000000;  // the event history's mark of a state entry

inline int32_t g_draws = 0;
inline int32_t count_draw(void*) {
    ++g_draws;
    return 0;
}

// The menu's states: its layers and its models.
inline const EvthStateRow* menu_states() {
    static std::vector<EvthStateRow> rows = [] {
        std::vector<EvthStateRow> all;
        for (const EvthStateRow* r = appTabMenu_StateTbl; r->state != 0; ++r) all.push_back(*r);
        for (const EvthStateRow* r = appTabMenu_MdlStateTbl; r->state != 0; ++r) all.push_back(*r);
        all.push_back({0, nullptr});
        return all;
    }();
    return rows.data();
}

inline int32_t menu_listener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, menu_states(), APP_TYPE_MENU, 0);
}

inline void copy_scenario(const std::string& file) {
    std::ifstream in(camera_test_built(CAMERA_SCENARIOS_DIR) + "/" + file, std::ios::binary);
    ASSERT_TRUE(in.good()) << file;
    std::ofstream out(sys::host_path("/usr/data/scenarios/" + file, true), std::ios::binary);
    out << in.rdbuf();
}

// The menu scene as the build makes it, stored uncompressed: this machine has no
// decompressor device.
inline void write_menu_scenario() { apptest::write_screen_scenario(CAMERA_SOURCE_DIR, "app_menu_snr"); }

class MenuModels : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        apptest::run_task(tsk_mprsrv);
        apptest::run_task(tsk_stg);
        run();
        boot();
        MENU_TMenu_Initialize();
        appTabMenu_ResetListener();
        view_SetExecutor(MENU_VIEW_KIND, count_draw);
        g_draws = 0;
        evth_SetListener(menu_listener);
    }
    void TearDown() override {
        evth_SetListener(nullptr);
        MENU_TMenu_Initialize();
        MENU_TMenuItem_DeleteAllDynamicItems();
        AppMachine::TearDown();
        // The case's tasks (the media server's, the settings server's, a card case's file
        // server's) end with its machine: none of them serves the next case.
        testkit::end_machine();
    }
    void install_scenarios() override {
        scenegen::Program load;
        load.kind = 1;
        load.frames = {1};
        load.actions = {{"load", {"11", "dlg"}}, {"load", {"5", "menu"}}, {"stop", {}}};
        apptest::install_echo_scenario({load}, [](uint32_t id) {
            return id == 4141 || id == 4142 || id == 4143 || id == 4144 || id == 4650 || (id >= 11201 && id <= 11231) ||
                   (id >= 9000 && id <= 9299);
        });
        copy_scenario("app_dlg_snr.qvf");
        copy_scenario("app_qvt_rsf.rsf");
        write_menu_scenario();
    }

    // Lets the application and the scenes answer each other until they are quiet.
    static void run() {
        for (int i = 0; i < 8; ++i) pump();
    }
    static void clear() { APP_DbgEventHistoryClear(); }
    // An event as the menu's listener receives it in the current state.
    static int32_t dispatch(std::vector<uint32_t> params) {
        apptest::SceneRecord record(params);
        return menu_listener(nullptr, APP_GetCurrentContext(), record.params(), record.event(), nullptr);
    }
    static uint16_t shown_dialog() { return dlg_GetShownDialog()->dlg_id; }

    // The MENU key's start: state 501 through layer 0.
    void open_menu() {
        clear();
        ASSERT_EQ(enter(501), 0);
        run();
        ASSERT_TRUE(saw(kEntry + 556));
    }
    // Layer 1 of the setup tab with the cursor on an item.
    void open_setup_item(int32_t item) {
        APP_SetTransInfoMenu(MENU_TRANS_REC);
        open_menu();
        ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(5), 1);
        ASSERT_EQ(dispatch({3133}), 0);
        run();
        ASSERT_TRUE(saw(kEntry + 502));
        int32_t p = -1;
        for (int32_t i = 0; i < MENU_TMenu_Layer1_GetItemCount(); ++i)
            if (MENU_TMenu_Layer1_GetItem(i) == item) p = i;
        ASSERT_GE(p, 0);
        ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(p), 1);
        clear();
    }
    // The confirmation's accepting key (SK2); the dialog answers 4141 to the menu.
    void accept_dialog() {
        ASSERT_EQ(dlg_GetLayerState(), DLG_LAYER_TAKES_EVENTS);
        scene({3103});
        run();
        ASSERT_TRUE(saw(4141));
    }
};

}  // namespace menutest
