// Pointer and key input through the render context to buttons, key handlers and modal levels.
#include "gui/engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

// Two buttons in a panel clip, a dialog clip with its own button, and a key handler.
constexpr const char* kScene =
    "scenario input.qvf\n"
    "root frames 1\n"
    "  clip panel frames 1\n"
    "    button ok 80 40 at 100 100\n"
    "      on release\n"
    "        param 77\n"
    "        fire\n"
    "      end\n"
    "    end\n"
    "    button cancel 80 40 at 300 100\n"
    "      on release\n"
    "        param 78\n"
    "        fire\n"
    "      end\n"
    "    end\n"
    "    on key 13\n"
    "      param 13\n"
    "      fire\n"
    "    end\n"
    "  end\n"
    "  clip dialog frames 1\n"
    "    button yes 40 40 at 500 300\n"
    "      on release\n"
    "        param 79\n"
    "        fire\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

class Input : public Engine {
protected:
    void SetUp() override {
        Engine::SetUp();
        image_ = scene_bytes(kScene);
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
        run(3);
        ASSERT_NE(engine_.renderContext, nullptr);
        heard_.records.clear();
    }

    void click(int32_t x, int32_t y) {
        QvEngine_pointerButton(0, 0, x, y);
        QvEngine_pointerButton(0, 1, x, y);
        run(1);
    }
    std::vector<std::vector<int32_t>> fired() { return heard_.records; }
    QvEngineObject* find(const char* path) { return QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 0), path); }
    uint8_t button_state(const char* path) {
        QvEngineObject* o = find(path);
        return o != nullptr && o->entity != nullptr ? reinterpret_cast<QvButtonEntity*>(o->entity)->state : 0xFF;
    }

    std::vector<uint8_t> image_;
};

TEST_F(Input, APressAndReleaseOnAButtonRunsItsReleaseHandler) {
    QvEngine_pointerButton(0, 0, 120, 110);
    EXPECT_EQ(button_state("panel.ok"), 2);  // shown pressed
    EXPECT_TRUE(fired().empty());
    QvEngine_pointerButton(0, 1, 120, 110);
    run(1);
    EXPECT_EQ(button_state("panel.ok"), 0);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{77}}));
    // The rectangle's right and bottom edges are outside.
    heard_.records.clear();
    click(180, 110);
    click(120, 140);
    EXPECT_TRUE(fired().empty());
    click(179, 139);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{77}}));
}

TEST_F(Input, AReleaseElsewhereRunsNoHandler) {
    QvEngine_pointerButton(0, 0, 120, 110);
    QvEngine_pointerDrag(200, 300);  // off the button: shown up
    EXPECT_EQ(button_state("panel.ok"), 0);
    QvEngine_pointerDrag(130, 120);  // back on it: pressed again
    EXPECT_EQ(button_state("panel.ok"), 2);
    QvEngine_pointerDrag(200, 300);
    QvEngine_pointerButton(0, 1, 200, 300);  // nothing hit: nothing happens
    run(1);
    EXPECT_TRUE(fired().empty());
    // Releasing on the other button un-presses the first and runs neither.
    QvEngine_pointerButton(0, 1, 320, 110);
    run(1);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(engine_.pressedButton, nullptr);
    EXPECT_EQ(button_state("panel.ok"), 0);
}

TEST_F(Input, WhileAModalLevelHoldsTheDialogOnlyItsButtonsAnswer) {
    QvEngineObject* dialog = find("dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(QvEngine_pushModal(&engine_, dialog), 0);
    click(120, 110);
    EXPECT_TRUE(fired().empty());
    click(510, 310);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{79}}));
    ASSERT_EQ(QvEngine_popModal(&engine_), 0);
    heard_.records.clear();
    click(120, 110);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{77}}));
    // Five levels at most.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(QvEngine_pushModal(&engine_, dialog), 0);
    EXPECT_EQ(QvEngine_pushModal(&engine_, dialog), QV_ERR_FAILED);
}

TEST_F(Input, AHiddenClipsButtonsNeverReceivePresses) {
    ASSERT_EQ(QvEngineObjectEntity_hide(find("panel")), 0);
    run(1);
    click(120, 110);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(engine_.pressedButton, nullptr);
}

TEST_F(Input, AKeyRunsTheKeyHandlersOfTheMovieClips) {
    ASSERT_EQ(QvEngine_keyPress(13), 0);
    run(1);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{13}}));
    heard_.records.clear();
    QvEngine_keyPress(14);
    run(1);
    EXPECT_TRUE(fired().empty());
}

// A scenario unloaded while its clip holds a modal level takes that level with it, and its
// objects leave the levels of others: input goes on to what is left, never to a gone object.
TEST_F(Input, AnUnloadedScenarioLeavesNoObjectInTheModalLevels) {
    std::vector<uint8_t> layer = scene_bytes("scenario layer.qvf\nroot frames 1\n  clip menu frames 1\n  end\nend\n");
    ASSERT_EQ(QvEngine_loadScenarioData(&engine_, layer.data(), static_cast<uint32_t>(layer.size()), 1), 0);
    run(1);
    QvEngineObject* menu = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 1), "menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(QvEngine_pushModal(&engine_, find("dialog")), 0);
    ASSERT_EQ(QvEngine_addModalObject(&engine_, menu), 0);
    ASSERT_EQ(QvEngine_pushModal(&engine_, menu), 0);
    ASSERT_EQ(QvEngine_unloadLevel(&engine_, 1), 0);
    heard_.records.clear();
    // The dialog's level is the top one again and holds the dialog alone.
    click(510, 310);
    ASSERT_EQ(QvEngine_keyPress(13), 0);
    run(1);
    click(120, 110);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{79}}));
    ASSERT_EQ(QvEngine_popModal(&engine_), 0);
    EXPECT_EQ(QvEngine_popModal(&engine_), QV_ERR_FAILED);
    heard_.records.clear();
    click(120, 110);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{77}}));
}

// A copy removed while it holds a modal level and has an event queued takes the level with it,
// and its event is dropped.
TEST_F(Input, ARemovedCopyLeavesNoModalLevelAndNoQueuedEvent) {
    QvEngineObject* copy = nullptr;
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    ASSERT_EQ(QvEngineObjectEntity_duplicateInPlace(find("dialog"), "dialog2", &copy), 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(QvEngine_pushModal(&engine_, copy), 0);
    ASSERT_EQ(QvEngine_postObjectEvent(&engine_, 9, copy), 0);
    ASSERT_EQ(QvEngineObjectEntity_removeDuplicate(copy), 0);
    QvEngine_popScenario(&engine_);
    run(1);
    click(120, 110);
    EXPECT_EQ(fired(), (std::vector<std::vector<int32_t>>{{77}}));
    EXPECT_EQ(QvEngine_popModal(&engine_), QV_ERR_FAILED);
}

}  // namespace
}  // namespace enginetest
