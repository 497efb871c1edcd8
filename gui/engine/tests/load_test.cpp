/*
 * Loads a top scenario and the thirteen it brings in, then checks their names, levels, unpacking,
 * removal and release. Most tests begin with load_top(), which only queues the work; the next
 * QvEngine_update() does the loading, so scenarios can be looked up only after it. The fixture's
 * recorder counts the render contexts made and destroyed. The last test loads nothing and only
 * probes file headers, two of them written by the test itself.
 */
#include "gui/engine/tests/engine_fixture.h"
#include "platform/bytes/byte_order.h"

namespace {

using enginetest::Engine;

// Kept in the same order as s_rows, because the position also gives the expected level, 126 - i:
// "menu" at index 5 sits at 121 and "rec" at index 7 at 119.
constexpr const char* kNames[] = {"uud", "stg", "cwb", "repair", "play", "menu", "rhg",
                                  "rec", "usb", "hdmi", "dds", "dlg", "movie_rec"};

QvScenarioRow s_rows[] = {
    {"app_uud_snr.qvf", {}}, {"app_stg_snr.qvf", {}},  {"app_cwb_snr.qvf", {}},  {"app_repair_snr.qvf", {}},
    {"app_play_snr.qvf", {}}, {"app_menu_snr.qvf", {}}, {"app_rhg_snr.qvf", {}}, {"app_rec_snr.qvf", {}},
    {"app_usb_snr.qvf", {}}, {"app_hdmi_snr.qvf", {}}, {"app_dds_snr.qvf", {}}, {"app_dlg_snr.qvf", {}},
    {"app_movie_rec_snr.qvf", {}},
};
// The 13 is written by hand and has to follow the number of rows in s_rows.
QvScenarioList s_table{0, 13, s_rows};

class Load : public Engine {
protected:
    // The directory has to be set before the load, as the engine refuses to change it once a
    // scenario is present. A failed ASSERT leaves only this helper, and the calling test carries
    // on.
    void load_top() {
        ASSERT_EQ(QvEngine_setImmediateEvents(&engine_, 1), 0);
        ASSERT_EQ(QvEngine_setResourceFile(&engine_, "/usr/data/scenarios/app_qvt_rsf.rsf"), 0);
        ASSERT_EQ(QvEngine_setScenarioDirectory(&engine_, "/usr/data/scenarios"), 0);
        ASSERT_EQ(QvEngine_setScenarioTable(&engine_, &s_table), 0);
        ASSERT_EQ(QvEngine_loadTopScenario(&engine_, "/usr/data/scenarios/app_top_snr.qvf"), 0);
    }
};

TEST_F(Load, TheTopScenarioLoadsDuringTheFirstUpdateAndLoadsTheThirteenByName) {
    load_top();
    EXPECT_EQ(engine_.scenarios, nullptr);  // queued, not yet loaded
    EXPECT_EQ(QvEngine_update(), QV_UPDATE_RENDER);
    EXPECT_EQ(QvEngine_takeLastError(&engine_), 0);
    ASSERT_EQ(recorder_.sizes.size(), 1u);  // only the top scenario makes its screen
    EXPECT_EQ(recorder_.sizes[0], std::make_pair(640, 480));
    std::vector<std::pair<std::string, int>> loaded;
    // The top scenario has no name, and a std::string must not be built from a null pointer, so it
    // is recorded as "".
    for (QvScenario* s = engine_.scenarios; s != nullptr; s = s->next)
        loaded.emplace_back(s->name != nullptr ? s->name : "", s->level);
    ASSERT_EQ(loaded.size(), 14u);
    // Level code 256 puts each below the lowest level above 10: 126, 125, ...
    for (int i = 0; i < 13; ++i) {
        QvScenario* s = QvEngine_findScenario(&engine_, kNames[i]);
        ASSERT_NE(s, nullptr) << kNames[i];
        EXPECT_EQ(s->level, 126 - i) << kNames[i];
    }
    // The top scenario ends the list, behind the thirteen it loaded.
    EXPECT_EQ(loaded.back(), std::make_pair(std::string(""), 127));
    EXPECT_STREQ(QvEngine_getCurrentName(&engine_), nullptr);
    EXPECT_EQ(QvEngine_pushScenario(&engine_, "menu"), 0);
    EXPECT_STREQ(QvEngine_getCurrentName(&engine_), "menu");
    EXPECT_NE(QvEngineMovie_findObject(QvEngine_getCurrentRoot(&engine_), "page.item1"), nullptr);
    EXPECT_EQ(QvEngine_popScenario(&engine_), 0);
    // A name already used is refused; so is a level code that resolves to the top.
    EXPECT_EQ(QvEngine_loadFromTable(&engine_, &s_table, 256, 0, "uud"), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngine_loadScenario(&engine_, "/usr/data/scenarios/app_rhg_snr.qvf", 0), QV_ERR_ARGUMENT);
}

TEST_F(Load, CompressedAndPackedScenariosUnpackThroughTheDecompressor) {
    load_top();
    QvEngine_update();
    QvScenario* menu = QvEngine_findScenario(&engine_, "menu");
    QvScenario* uud = QvEngine_findScenario(&engine_, "uud");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(uud, nullptr);
    EXPECT_EQ(menu->minor, 14);
    EXPECT_NE(menu->flags & QV_SCN_OWNS_IMAGE, 0u);
    EXPECT_NE(uud->flags & QV_SCN_PACKED, 0u);
    // The packed scenario's event handlers run from its unpacked action code.
    QvEngineObject* progress = QvEngineMovie_findObject(uud->root, "progress");
    ASSERT_NE(progress, nullptr);
    // Hidden first, so that finding it shown afterwards can only be the work of the handler for
    // event 9501.
    QvEngineObjectEntity_hide(progress);
    EXPECT_EQ(QvEngine_postEvent(&engine_, 9501), 0);
    run(1);
    int32_t shown = 0;
    QvEngineObjectEntity_isShown(progress, &shown);
    EXPECT_EQ(shown, 1);
}

TEST_F(Load, LevelCodesResolveAsTheTableSays) {
    load_top();
    QvEngine_update();
    // A plain code counts down from the top level: 5 gives 127 - 5 = 122, although a scenario
    // already holds it, and -128 gives 127 + 128 = 255. Code 0 would be the top itself and is
    // refused. From 768 the level is the code less 768, so 778 gives 10. Code 256 takes the level
    // below the lowest layered one, 114 - 1 = 113, and 512 the one above the top, 128.
    struct Case {
        int32_t code;
        int32_t level;
    };
    // 13 layered scenarios hold 126..114.
    const Case cases[] = {{5, 122}, {0, QV_ERR_ARGUMENT}, {768, 0}, {778, 10}, {300, QV_ERR_ARGUMENT},
                          {256, 113}, {512, 128}, {-128, 255}, {120, QV_ERR_ARGUMENT}};
    for (const Case& c : cases) EXPECT_EQ(QvEngine_resolveLevel(&engine_, c.code), c.level) << c.code;
}

TEST_F(Load, UnloadingByNameRemovesTheScenarioAndItsLayers) {
    load_top();
    QvEngine_update();
    EXPECT_EQ(QvEngine_unloadNamed(&engine_, "rec"), 0);
    EXPECT_EQ(QvEngine_findScenario(&engine_, "rec"), nullptr);
    EXPECT_EQ(QvEngine_unloadNamed(&engine_, "rec"), QV_ERR_ARGUMENT);
    // A layer's key carries the level in its high byte. "rec" was at 126 - 7 = 119, so its layer
    // must be gone, while that of "usb" at 118 has to remain.
    EXPECT_EQ(QvRenderContext_findLayer(engine_.renderContext, static_cast<uint16_t>((119 << 8) | 1)), nullptr);
    EXPECT_NE(QvRenderContext_findLayer(engine_.renderContext, static_cast<uint16_t>((118 << 8) | 1)), nullptr);
    EXPECT_EQ(QvEngine_unloadLevel(&engine_, 0), QV_ERR_ARGUMENT);
    // The argument is a level code, not a level: 127 - 119 = 8 resolves to 119, which is now
    // empty. That gives QV_ERR_FAILED, whereas code 0, the top, is an argument error.
    EXPECT_EQ(QvEngine_unloadLevel(&engine_, 127 - 119), QV_ERR_FAILED);
}

TEST_F(Load, TermReleasesEveryContextTheFactoryMade) {
    load_top();
    QvEngine_update();
    QvEngine_term(&engine_);
    EXPECT_EQ(recorder_.destroyed, 1);
    EXPECT_EQ(QvEngine_firstContext(), nullptr);
    // Initialised again so that engine_ is in use, as after SetUp(), when the fixture tears down.
    ASSERT_EQ(QvEngine_initWithRenderer(&engine_, 0, enginetest::record_create, enginetest::record_destroy, nullptr,
                                        &recorder_, nullptr, 1), 0);
}

TEST_F(Load, ProbeReadsTheHeaderWithoutLoading) {
    QvScenarioInfo info{};
    EXPECT_EQ(QvEngine_probeScenario("/usr/data/scenarios/app_dlg_snr.qvf", &info, 1, 0), 0);
    EXPECT_EQ(info.frameRate, 30);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    // Same file and same arguments but for the 2 in place of 1, so that value alone causes the
    // failure.
    EXPECT_EQ(QvEngine_probeScenario("/usr/data/scenarios/app_dlg_snr.qvf", &info, 2, 0), QV_ERR_FAILED);
    // A minor-11 file has no copies in its header: the walk finds the scene chunk, and a
    // chunk of length 0 ends the walk instead of holding it for ever.
    std::vector<uint8_t> old = scene_bytes("scenario o.qvf minor 11\nscreen 320 240\nrate 15\nroot frames 1\nend\n");
    // Writes through sys::host_path(), so the file lands where the engine's own path for it leads.
    auto write = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(sys::host_path(path, true).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    write("/usr/data/scenarios/old.qvf", old);
    EXPECT_EQ(QvEngine_probeScenario("/usr/data/scenarios/old.qvf", &info, 1, 0), 0);
    // 15 and 320 differ from the 30 and 640 of the first probe, so values left over in info could
    // not pass.
    EXPECT_EQ(info.frameRate, 15);
    EXPECT_EQ(info.width, 320);
    std::vector<uint8_t> stuck = old;
    // The rest of the image equals the one that was just probed with success, so the zero length
    // is what makes this probe fail.
    ByteOrder_WriteLE32(stuck.data() + 20 + 4, 0);  // the first chunk's length
    write("/usr/data/scenarios/stuck.qvf", stuck);
    EXPECT_EQ(QvEngine_probeScenario("/usr/data/scenarios/stuck.qvf", &info, 1, 0), QV_ERR_FAILED);
}

}  // namespace
