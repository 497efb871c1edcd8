// The generated scenarios loaded into a fresh engine, with the helpers the display layer's
// scene tests share: the scenario roots, labels, visibility and recorded texts of objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "gui/engine/qv_internal.h"
#include "gui/engine/tests/engine_fixture.h"
#include "platform/bkup/bkup.h"

namespace osdtest {

inline constexpr const char* kNames[] = {"uud", "stg", "cwb", "repair", "play", "menu", "rhg",
                                  "rec", "usb", "hdmi", "dds", "dlg", "movie_rec"};
inline QvScenarioRow s_rows[] = {
    {"app_uud_snr.qvf", {}}, {"app_stg_snr.qvf", {}},  {"app_cwb_snr.qvf", {}},  {"app_repair_snr.qvf", {}},
    {"app_play_snr.qvf", {}}, {"app_menu_snr.qvf", {}}, {"app_rhg_snr.qvf", {}}, {"app_rec_snr.qvf", {}},
    {"app_usb_snr.qvf", {}}, {"app_hdmi_snr.qvf", {}}, {"app_dds_snr.qvf", {}}, {"app_dlg_snr.qvf", {}},
    {"app_movie_rec_snr.qvf", {}},
};
inline QvScenarioList s_table{0, 13, s_rows};

// The UTF-16 text the drawing layer last gave an object ("" for none or an 8-bit text).
inline std::u16string recorded_text(QvEngineObject* o) {
    QvPropertyEntry* e = o != nullptr ? QvPropertyList_find(o->properties, false, QV_PROP_TEXTS) : nullptr;
    auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
    if (head == nullptr || head->first == nullptr) return u"";
    auto* r = static_cast<const QvTextRecord*>(head->first->setting);
    if (r->text == nullptr || r->charset != 1000) return u"";
    return std::u16string(static_cast<const char16_t*>(r->text));
}

class OsdScene : public enginetest::Engine {
protected:
    void SetUp() override {
        Engine::SetUp();
        ASSERT_EQ(QvEngine_setResourceFile(&engine_, "/usr/data/scenarios/app_qvt_rsf.rsf"), 0);
        ASSERT_EQ(QvEngine_setScenarioDirectory(&engine_, "/usr/data/scenarios"), 0);
        ASSERT_EQ(QvEngine_setScenarioTable(&engine_, &s_table), 0);
        ASSERT_EQ(QvEngine_loadTopScenario(&engine_, "/usr/data/scenarios/app_top_snr.qvf"), 0);
        QvEngine_update();
        ASSERT_EQ(QvEngine_takeLastError(&engine_), 0);
        DRAW_OSD_BlinkClear();
    }
    // The histograms' bitmaps go with this case's engine and its heap.
    void TearDown() override {
        DRAW_OSD_DropHistogramBitmaps();
        Engine::TearDown();
    }
    QvEngineObject* root(const char* name) {
        QvScenario* s = QvEngine_findScenario(&engine_, name);
        return s != nullptr ? QvScenario_root(s) : nullptr;
    }
    // The scenario root below which a path's scene lives.
    QvEngineObject* holder(const std::string& path) {
        for (const char* n : kNames) {
            QvEngineObject* r = root(n);
            if (r != nullptr && QvEngineMovie_findObject(r, path.c_str()) != nullptr) return r;
        }
        return nullptr;
    }
    static void start_settings() {
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(STG_Init(), STG_OK);
    }
    static std::string label_of(QvEngineObject* o) {
        const char* l = QvEngineObjectEntity_currentLabel(o);
        return l != nullptr ? l : "";
    }
    static bool shown(QvEngineObject* o) {
        int32_t answer = 0;
        QvEngineObjectEntity_isShown(o, &answer);
        return answer == 1;
    }
    static std::u16string text_of(QvEngineObject* o) { return recorded_text(o); }
    // The static id of a path (0 when no row names it).
    static uint32_t id_of(const std::string& path) {
        for (uint32_t id = 1; id < DRAW_OSD_STATIC_IDS; ++id)
            if (path == DRAW_OSD_GetPath(id)) return id;
        return 0;
    }
};

}  // namespace osdtest
