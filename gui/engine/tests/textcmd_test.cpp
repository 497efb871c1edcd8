/*
 * Runs text commands such as "menu.item.goto(2)" against a small loaded movie and checks their
 * result codes and effects. The fixture loads the scene, finds its two nested clips and halts
 * them, so a frame or play state changes only when a test asks for it. Commands go in directly or
 * through the fsCommand entry, which either runs them as text commands or hands its strings to the
 * listener. Their effects are read back from the clips, the engine's posting queue or the
 * listener's record.
 */
#include "gui/engine/tests/engine_fixture.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace textcmd_test {

namespace {

using enginetest::Engine;

// `menu` needs at least four frames and `item` at least two for the jumps the tests make.
const char* const kScene =
    "scenario t.qvf\nroot frames 1\n"
    "  clip menu frames 5\n"
    "    clip item frames 4\n    end\n"
    "  end\n"
    "end\n";

class TextCommands : public Engine {
protected:
    // The base fixture must be set up first, as the engine it owns is used right away. A failed
    // assertion here keeps the test body from running, so the tests may use the three objects
    // without null checks.
    void SetUp() override {
        Engine::SetUp();
        image_ = scene_bytes(kScene);
        QvEngine_setImmediateEvents(&engine_, 1);
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
        QvEngine_update();
        root_ = QvEngine_getLevelRoot(&engine_, 0);
        ASSERT_NE(root_, nullptr);
        menu_ = QvEngineMovie_findObject(root_, "menu");
        item_ = QvEngineMovie_findObject(root_, "menu.item");
        ASSERT_NE(menu_, nullptr);
        ASSERT_NE(item_, nullptr);
        // Both clips are halted so that playback cannot move the frames the tests compare.
        QvEngineObjectEntity_stop(menu_);
        QvEngineObjectEntity_stop(item_);
        QvEngineObjectEntity_gotoFrame(menu_, 1);
    }
    // The event ids waiting in the posting queue.
    std::vector<uint32_t> posted() const {
        std::vector<uint32_t> ids;
        // The queue pointer may be null, which counts as nothing posted.
        if (engine_.postingQueue != nullptr)
            for (uint16_t i = 0; i < engine_.postingQueue->count; ++i) ids.push_back(engine_.postingQueue->entry[i].id);
        return ids;
    }
    std::vector<uint8_t> image_;
    QvEngineObject* root_ = nullptr;
    QvEngineObject* menu_ = nullptr;
    QvEngineObject* item_ = nullptr;
};

// Spaces may follow the opening bracket but not precede the closing one, and text after the call
// is ignored only behind a semicolon. Frames count from 1, so goto(0) parses but is refused as a
// bad argument, unlike the malformed commands, which simply fail.
TEST_F(TextCommands, TheGrammarIsExact) {
    struct Case {
        const char* text;
        int32_t result;
        uint32_t frame;  // of menu afterwards
    };
    const Case cases[] = {
        {"goto(3);", 0, 3},      {"goto( 3)", 0, 3},        {"goto(4);anything", 0, 4},
        {"goto(3)x", QV_ERR_FAILED, 1}, {"goto(3 )", QV_ERR_FAILED, 1}, {"goto3)", QV_ERR_FAILED, 1},
        {"goto()", QV_ERR_FAILED, 1},   {"goto(x)", QV_ERR_FAILED, 1},  {"jump(3)", QV_ERR_FAILED, 1},
        {"goto(0)", QV_ERR_ARGUMENT, 1}, {"play(1)", QV_ERR_FAILED, 1}, {"", QV_ERR_FAILED, 1},
    };
    for (const Case& c : cases) {
        // Puts menu back to frame 1, or a failing case would show the frame left by the last
        // successful one.
        QvEngineObjectEntity_gotoFrame(menu_, 1);
        EXPECT_EQ(QvEngine_textCommand(&engine_, c.text, menu_), c.result) << c.text;
        EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), c.frame) << c.text;
    }
    EXPECT_EQ(QvEngine_textCommand(&engine_, "goto(2)", nullptr), QV_ERR_FAILED);  // no target
    EXPECT_EQ(QvEngine_textCommand(&engine_, "play()", nullptr), QV_ERR_FAILED);
}

TEST_F(TextCommands, PathsNameTheTargetAndEventsGoWhereTheyAreAimed) {
    EXPECT_EQ(QvEngine_textCommand(&engine_, "menu.item.goto(2)", root_), 0);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(item_), 2u);
    EXPECT_EQ(QvEngine_textCommand(&engine_, "menu.item.play()", root_), 0);
    EXPECT_EQ(QvEngineObjectEntity_isPlaying(item_), 1);
    EXPECT_EQ(QvEngine_textCommand(&engine_, "menu.item.stop()", root_), 0);
    EXPECT_EQ(QvEngineObjectEntity_isPlaying(item_), 0);
    EXPECT_EQ(QvEngine_textCommand(&engine_, "nowhere.play()", root_), QV_ERR_FAILED);

    // With immediate events off, posted events stay in the queue where they can be inspected.
    QvEngine_setImmediateEvents(&engine_, 0);
    EXPECT_EQ(QvEngine_textCommand(&engine_, "postSpecial(12)", menu_), 0);
    EXPECT_EQ(QvEngine_textCommand(&engine_, "menu.postSpecial(13)", root_), 0);
    ASSERT_EQ(posted(), (std::vector<uint32_t>{12, 13}));
    // Without a path the event has no target, even though the command was run on menu; a path in
    // the command aims it at the object named.
    EXPECT_EQ(engine_.postingQueue->entry[0].target, nullptr);
    EXPECT_EQ(engine_.postingQueue->entry[1].target, menu_);
    // This command accepts trailing text, where goto(3)x is refused.
    EXPECT_EQ(QvEngine_textCommand(&engine_, "forceUpdateFrame and more", menu_), 0);
}

TEST_F(TextCommands, FsCommandsReachTheTextCommandsOrTheListener) {
    // The leading "FSCommand:" is optional, and the name after it matches in either case.
    for (const char* c : {"FSCommand:tavrin:goto(3)", "tavrin:goto(3)", "TAVRIN:goto(3)"}) {
        QvEngineObjectEntity_gotoFrame(menu_, 1);
        heard_.records.clear();
        QvEngine_fsCommand(menu_, c, "");
        EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), 3u) << c;
        EXPECT_TRUE(heard_.records.empty()) << c;
    }
    QvEngineObjectEntity_gotoFrame(menu_, 1);
    // The records are already empty from the loop's last pass, so strings and records now share
    // indexes: 0 for this command, 1 for "quit".
    heard_.strings.clear();
    QvEngine_fsCommand(menu_, "fscommand:tavrin:goto(3)", "");  // the prefix is exact
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), 1u);
    ASSERT_EQ(heard_.strings.size(), 1u);
    EXPECT_EQ(heard_.strings[0], (std::vector<std::string>{"fscommand:tavrin:goto(3)", ""}));

    QvEngine_fsCommand(menu_, "quit", "1");
    ASSERT_EQ(heard_.strings.size(), 2u);
    EXPECT_EQ(heard_.strings[1], (std::vector<std::string>{"quit", "1"}));
    EXPECT_EQ(heard_.records[1], (std::vector<int32_t>{-1, -1}));  // two strings, no numbers
    QvEngine_fsCommand(menu_, "FSCommand:tavrin:nonsense(", "");   // dropped without a report
    EXPECT_EQ(heard_.strings.size(), 2u);
}

}  // namespace

}  // namespace textcmd_test
