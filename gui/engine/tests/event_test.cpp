#include <list>
#include <thread>

#include "gui/engine/tests/engine_fixture.h"
#include "platform/bytes/byte_order.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace event_test {

namespace {

using enginetest::Engine;

QvScenarioRow s_rows[] = {{"app_dlg_snr.qvf", {}}};
QvScenarioList s_table{0, 1, s_rows};

class Events : public Engine {
protected:
    void load(const std::string& text) {
        image_ = scene_bytes(text);
        QvEngine_setImmediateEvents(&engine_, 1);
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
        QvEngine_update();
    }
    std::vector<uint8_t> image_;
    std::vector<uint8_t> layer_;
};

TEST_F(Events, PostingIntoTheDialogScenarioDeliversItsStateEntry) {
    QvEngine_setScenarioDirectory(&engine_, "/usr/data/scenarios");
    QvEngine_setScenarioTable(&engine_, &s_table);
    load("scenario top.qvf\nroot frames 1\n on frame 1\n  load 0 dlg\n end\nend\n");
    ASSERT_NE(QvEngine_findScenario(&engine_, "dlg"), nullptr);
    EXPECT_EQ(QvEngine_postEvent(&engine_, 11201), 0);
    EXPECT_TRUE(heard_.records.empty());  // delivered in the next update
    QvEngine_update();
    ASSERT_EQ(heard_.records.size(), 1u);
    EXPECT_EQ(heard_.records[0], (std::vector<int32_t>{4001, 911}));
    QvEngine_sendEvent(&engine_, 4143);
    ASSERT_EQ(heard_.records.size(), 2u);
    EXPECT_EQ(heard_.records[1], (std::vector<int32_t>{4143}));
    EXPECT_EQ(QvEngine_sendEvent(&engine_, 4999), 0);  // nobody handles it
    EXPECT_EQ(heard_.records.size(), 2u);
}

// The recording scenario answers a request with the state of the family that runs: the
// normal and expanded display starts of the live view and of the direct live view, the
// direct live view's display types after each, its mode changes after the idle and after the
// exposure update, the waits of an interrupted AF check after the check and after its way
// back, and its magnified display's start and end.
TEST_F(Events, TheRecordingScenarioAnswersEachFamilysRequestsWithItsOwnStates) {
    static QvScenarioRow rows[] = {{"app_rec_snr.qvf", {}}};
    static QvScenarioList table{0, 1, rows};
    QvEngine_setScenarioDirectory(&engine_, "/usr/data/scenarios");
    QvEngine_setScenarioTable(&engine_, &table);
    load("scenario top.qvf\nroot frames 1\n on frame 1\n  load 0 rec\n end\nend\n");
    ASSERT_NE(QvEngine_findScenario(&engine_, "rec"), nullptr);
    auto answer = [this](uint32_t request) {
        heard_.records.clear();
        EXPECT_EQ(QvEngine_postEvent(&engine_, request), 0);
        QvEngine_update();
        std::vector<int32_t> states;
        for (const std::vector<int32_t>& r : heard_.records)
            if (r.size() == 2 && r[0] == 4001) states.push_back(r[1]);
        return states;
    };
    using States = std::vector<int32_t>;
    struct Step {
        uint32_t request;
        States states;
    } steps[] = {
        {7104, {302}}, {7201, {351}}, {7301, {353, 371}}, {7202, {361}}, {7301, {362, 371}},
        {7105, {401}}, {7301, {403, 421}}, {7202, {411}}, {7301, {412, 421}}, {7303, {413, 421}},
        {7201, {401}}, {7303, {404, 421}},
        {7401, {422}}, {7420, {437}}, {7419, {436}}, {7420, {438}},
        {7415, {433}}, {7430, {449}}, {7414, {434}}, {7430, {449}}, {7416, {435}}, {7430, {450}},
        {7439, {395}}, {7426, {445}}, {7440, {396}}, {7413, {425}}, {7428, {448}}, {7404, {424}},
    };
    for (const Step& step : steps) EXPECT_EQ(answer(step.request), step.states) << step.request;
}

TEST_F(Events, QueueGrowsByTenAndKeepsTheOrder) {
    load("scenario e.qvf\nroot frames 1\n on event 7\n  param 7\n  fire\n end\nend\n");
    for (int i = 0; i < 20; ++i) QvEngine_postEvent(&engine_, 7);
    EXPECT_EQ(engine_.postingQueue->capacity, 20);
    QvEngine_postEvent(&engine_, 7);
    EXPECT_EQ(engine_.postingQueue->capacity, 30);
    EXPECT_EQ(QvEngine_getActivity(&engine_), 1);
    QvEngine_update();
    EXPECT_EQ(heard_.records.size(), 21u);
}

// The events waiting for their delivery: counted from the post to the update that delivers
// them, whether a handler takes them or none does (the scenario drops it).
TEST_F(Events, TheQueuedEventsAreCountedUntilTheUpdateDeliversThem) {
    EXPECT_EQ(QvEngine_getQueuedEvents(nullptr), 0);
    load("scenario e.qvf\nroot frames 1\n on event 7\n  param 7\n  fire\n end\nend\n");
    EXPECT_EQ(QvEngine_getQueuedEvents(&engine_), 0);
    QvEngine_postEvent(&engine_, 7);
    QvEngine_postEvent(&engine_, 4302);  // no handler
    EXPECT_EQ(QvEngine_getQueuedEvents(&engine_), 2);
    QvEngine_update();
    EXPECT_EQ(QvEngine_getQueuedEvents(&engine_), 0);
    ASSERT_EQ(heard_.records.size(), 1u);
    EXPECT_EQ(heard_.records[0], (std::vector<int32_t>{7}));
}

TEST_F(Events, PostsFromTwoThreadsAllArrive) {
    load("scenario e.qvf\nroot frames 1\n on event 1\n  param 1\n  fire\n end\n on event 2\n  param 2\n  fire\n end\nend\n");
    auto poster = [this](uint32_t id) {
        for (int i = 0; i < 500; ++i) QvEngine_postEvent(&engine_, id);
    };
    std::thread a(poster, 1);
    std::thread b(poster, 2);
    a.join();
    b.join();
    QvEngine_update();
    EXPECT_EQ(heard_.records.size(), 1000u);
}

TEST_F(Events, FsCommandsReachTheListenerAsTwoStrings) {
    load("scenario e.qvf\nroot frames 1\n on event 9\n  fscommand quit 1\n  param \"hello\"\n  fire\n end\nend\n");
    QvEngine_sendEvent(&engine_, 9);
    ASSERT_EQ(heard_.strings.size(), 2u);
    EXPECT_EQ(heard_.strings[0], (std::vector<std::string>{"quit", "1"}));
    EXPECT_EQ(heard_.strings[1], (std::vector<std::string>{"hello"}));
}

// An event posted to an object of a scenario that is unloaded before the queue is processed
// is dropped: nothing of the gone object is read, and the events around it are delivered.
TEST_F(Events, AnEventForAnObjectOfAnUnloadedScenarioIsDropped) {
    load("scenario top.qvf\nroot frames 1\n on event 9\n  param 9\n  fire\n end\nend\n");
    std::vector<uint8_t> layer = scene_bytes("scenario layer.qvf\nroot frames 1\n  clip menu frames 1\n  end\nend\n");
    ASSERT_EQ(QvEngine_loadScenarioData(&engine_, layer.data(), static_cast<uint32_t>(layer.size()), 1), 0);
    QvEngineObject* menu = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 1), "menu");
    ASSERT_NE(menu, nullptr);
    heard_.records.clear();
    ASSERT_EQ(QvEngine_postEvent(&engine_, 9), 0);
    ASSERT_EQ(QvEngine_postObjectEvent(&engine_, 9, menu), 0);
    ASSERT_EQ(QvEngine_postEvent(&engine_, 9), 0);
    ASSERT_EQ(QvEngine_unloadLevel(&engine_, 1), 0);
    EXPECT_EQ(QvEngine_getLevelRoot(&engine_, 1), nullptr);
    QvEngine_update();
    EXPECT_EQ(heard_.records, (std::vector<std::vector<int32_t>>{{9}, {9}}));
}

// A copy's handler that moves its parent to a frame without the copy removes the copy that
// runs it: the runner answers without reading the gone copy, and the scenario goes on taking
// events.
TEST_F(Events, AHandlerWhoseGotoRemovesItsOwnCopyEndsCleanly) {
    load("scenario top.qvf\nroot frames 2\n on frame 1\n  stop\n end\n on event 9\n  param 9\n  fire\n end\n"
         " clip menu frames 1 place 1 2\n  on event 5\n   param 5\n   fire\n   goto 2 _parent\n  end\n end\nend\n");
    QvEngineObject* menu = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 0), "menu");
    ASSERT_NE(menu, nullptr);
    heard_.records.clear();
    ASSERT_EQ(QvEngine_postObjectEvent(&engine_, 5, menu), 0);
    ASSERT_EQ(QvEngine_postEvent(&engine_, 9), 0);
    QvEngine_update();
    EXPECT_EQ(heard_.records, (std::vector<std::vector<int32_t>>{{5}, {9}}));
    EXPECT_EQ(engine_.heldCount, 0u);
    EXPECT_GE(QvEngine_sendEvent(&engine_, 9), 0);
    EXPECT_EQ(heard_.records.size(), 3u);
}

// A handler that unloads its own scenario: the scenario goes once the handler is done, and
// the events after it are delivered.
TEST_F(Events, AHandlerThatUnloadsItsOwnScenarioEndsCleanly) {
    load("scenario top.qvf\nroot frames 1\n on event 9\n  param 9\n  fire\n end\nend\n");
    layer_ = scene_bytes(
        "scenario layer.qvf\nroot frames 1\n clip menu frames 1\n  on event 5\n   unload layer\n   param 5\n   fire\n  end\n end\nend\n");
    ASSERT_EQ(QvEngine_loadNamedScenarioData(&engine_, layer_.data(), static_cast<uint32_t>(layer_.size()), 1, "layer",
                                             nullptr, 0),
              0);
    QvEngine_update();
    QvEngineObject* menu = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 1), "menu");
    ASSERT_NE(menu, nullptr);
    heard_.records.clear();
    ASSERT_EQ(QvEngine_postObjectEvent(&engine_, 5, menu), 0);
    ASSERT_EQ(QvEngine_postEvent(&engine_, 9), 0);
    QvEngine_update();
    EXPECT_EQ(QvEngine_getLevelRoot(&engine_, 1), nullptr);
    EXPECT_EQ(heard_.records.back(), (std::vector<int32_t>{9}));
    EXPECT_EQ(engine_.heldCount, 0u);
}

// Sums and differences of numbers in the action code wrap as 32-bit words: an add and a
// subtract (the sets of v turned into them by their opcodes) at the ends of the range run on.
TEST_F(Events, ActionArithmeticWrapsInsteadOfOverflowing) {
    std::vector<uint8_t> f = scene_bytes(
        "scenario e.qvf\nroot frames 1\n on event 9\n  set v 1\n  set w 1\n  param 1\n  fire\n end\nend\n");
    size_t code = 0;
    for (size_t at = 28; at + 8 <= f.size() && ByteOrder_ReadLE32(&f[at + 4]) >= 8; at += ByteOrder_ReadLE32(&f[at + 4]))
        if (ByteOrder_ReadLE16(&f[at]) == 10) code = at;
    ASSERT_NE(code, 0u);
    std::vector<size_t> sets;
    for (size_t at = code + 8; at + 8 <= code + ByteOrder_ReadLE32(&f[code + 4]); at += 4)
        if (ByteOrder_ReadLE16(&f[at]) == 20 && f[at + 4] == 3) sets.push_back(at);
    ASSERT_EQ(sets.size(), 2u);
    ByteOrder_WriteLE16(&f[sets[0]], 21);  // v + 1
    ByteOrder_WriteLE16(&f[sets[1]], 22);  // w - 1
    image_ = f;
    QvEngine_setImmediateEvents(&engine_, 1);
    ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
    QvEngine_update();
    QvEngineObject* root = QvEngine_getLevelRoot(&engine_, 0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_setVariableInt32(root, "v", INT32_MAX), 0);
    ASSERT_EQ(QvEngineObjectEntity_setVariableInt32(root, "w", INT32_MIN), 0);
    heard_.records.clear();
    QvEngine_sendEvent(&engine_, 9);
    EXPECT_EQ(heard_.records, (std::vector<std::vector<int32_t>>{{1}}));
}

// The targets an action program resolves stand on the engine's object stack only while their
// instruction runs: after the program the stack is as deep as before.
TEST_F(Events, AnActionsTargetsLeaveTheObjectStackWithTheirInstruction) {
    image_ = scene_bytes(
        "scenario e.qvf\nroot frames 1\n  clip item frames 2\n  end\n on event 9\n  hide item\n  show item\n"
        "  play item\n  stop item\n  hide this\n end\nend\n");
    QvEngine_setImmediateEvents(&engine_, 1);
    ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
    QvEngine_update();
    ASSERT_NE(engine_.objectStack, nullptr);
    const uint16_t depth = engine_.objectStack->count;
    for (int i = 0; i < 20; ++i) QvEngine_sendEvent(&engine_, 9);
    EXPECT_EQ(engine_.objectStack->count, depth);
}

// What a string-pair listener heard: (command, arguments) of each call.
std::vector<std::pair<std::string, std::string>> s_pairs;
int32_t pair_listener(void*, QvEngineContext*, const char* command, const char* arguments, void*) {
    s_pairs.emplace_back(command != nullptr ? command : "(null)", arguments != nullptr ? arguments : "(null)");
    return 0;
}

// A listener in the string-pair form hears the FSCommands of action programs and of movies
// as (command, argument), and records fired by actions do not reach it.
TEST_F(Events, AStringPairListenerHearsFsCommandsAsTwoStrings) {
    s_pairs.clear();
    ASSERT_EQ(QvEngine_setStringListener(&engine_, pair_listener, nullptr, &engine_), 0);
    EXPECT_EQ(engine_.listenerMode, 1u);
    load("scenario e.qvf\nroot frames 1\n  clip menu frames 1\n  end\n"
         " on event 9\n  fscommand quit 1\n  param \"hello\"\n  fire\n end\nend\n");
    QvEngine_sendEvent(&engine_, 9);
    QvEngineObject* menu = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 0), "menu");
    ASSERT_NE(menu, nullptr);
    QvEngine_fsCommand(menu, "FSCommand:open", "page 2");
    QvEngine_fsCommand(menu, "tavrin:stop()", "");  // a text command, not the listener's
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(s_pairs, (Pairs{{"quit", "1"}, {"open", "page 2"}}));
    EXPECT_TRUE(heard_.records.empty());
}

// A clip hears an event only while it is on stage: placed on frames 2 and 3 of its parent
// (itself inside a clip of one frame), it answers there, not on its parent's other frames,
// and again each time it comes back.
TEST_F(Events, AClipAnswersOnlyWhileOnStage) {
    load("scenario e.qvf\nroot frames 1\n"
         "  clip holder frames 1\n"
         "    clip menu frames 5\n"
         "      clip first frames 1 place 1 2\n      end\n"
         "      clip late frames 1 place 2 4\n"
         "        on event 5\n         param 5\n         fire\n        end\n"
         "      end\n"
         "    end\n"
         "  end\n"
         "end\n");
    QvEngineObject* menu = QvEngineMovie_findObject(QvEngine_getLevelRoot(&engine_, 0), "holder.menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_stop(menu), 0);
    struct Step {
        uint32_t frame;
        size_t heard;
    };
    const Step steps[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {1, 2}, {3, 3}, {1, 3}, {2, 4}};
    for (const Step& step : steps) {
        ASSERT_EQ(QvEngineObjectEntity_gotoFrame(menu, step.frame), 0);
        QvEngine_update();
        QvEngine_sendEvent(&engine_, 5);
        EXPECT_EQ(heard_.records.size(), step.heard) << "frame " << step.frame;
    }
}

TEST_F(Events, RecordAccessorsCheckIndexTypeAndSize) {
    QvScenario s{};
    QvEvent* r = QvRecord_open(&s);
    int32_t v = 0;
    EXPECT_EQ(QvEvent_getParam(r, 0, &v), QV_ERR_ARGUMENT);  // count 1: no parameters
    r = QvRecord_append(&s, r, QV_VALUE_S16, 0xFFFF);
    r = QvRecord_append(&s, r, QV_VALUE_STRING, reinterpret_cast<uintptr_t>("ninechars"));
    EXPECT_EQ(QvEvent_getParam(r, 0, &v), 0);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(QvEvent_getParam(r, 1, &v), QV_ERR_PARAM_TYPE);
    char nine[9], ten[10];
    EXPECT_EQ(QvEvent_getString(r, 1, nine, sizeof nine), QV_ERR_FAILED);
    EXPECT_EQ(QvEvent_getString(r, 1, ten, sizeof ten), 0);
    EXPECT_STREQ(ten, "ninechars");
    int32_t kind = 5;
    EXPECT_EQ(QvEvent_getParamKind(r, 1, &kind), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(QvEvent_getParamKind(r, 2, &kind), QV_ERR_ARGUMENT);
    QvRecord_release(&s, r);
}

TEST_F(Events, TheFilterHoldsFiveIds) {
    for (uint32_t id = 1; id <= 5; ++id) EXPECT_EQ(QvEngine_addEventFilter(&engine_, id), 0);
    EXPECT_EQ(QvEngine_addEventFilter(&engine_, 3), 0);
    EXPECT_EQ(QvEngine_addEventFilter(&engine_, 6), QV_ERR_FAILED);
    EXPECT_EQ(QvEngine_removeEventFilter(&engine_, 2), 0);
    EXPECT_EQ(QvEngine_isEventFiltered(&engine_, 2), 0);
    EXPECT_EQ(QvEngine_isEventFiltered(&engine_, 5), 1);
    QvEngine_clearEventFilter(&engine_);
    EXPECT_EQ(QvEngine_removeEventFilter(&engine_, 1), QV_ERR_FAILED);
}

TEST_F(Events, TimersPostTheirEventOnceDue) {
    load("scenario e.qvf\nroot frames 1\n on frame 1\n  timer 30 1\n end\n on event 30\n  param 30\n  fire\n end\nend\n");
    QvScenario* s = engine_.scenarios;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(QvScenario_addTimer(s, 30, 1), QV_ERR_FAILED);  // one timer an event id
    run(20, 34);
    EXPECT_TRUE(heard_.records.empty());
    run(20, 34);
    EXPECT_EQ(heard_.records.size(), 1u);
}

TEST_F(Events, RunawayProgramsStopWithinTheirBudget) {
    // A self-sending handler recurses: the guard refuses the 101st nested send.
    load("scenario e.qvf\nroot frames 1\n on event 50\n  sendall 50\n end\nend\n");
    int32_t rc = QvEngine_sendEvent(&engine_, 50);
    EXPECT_LT(rc, 0) << std::hex << rc;
}

}  // namespace

namespace {

using enginetest::Engine;

// Action programs whose jumps would never end, or land outside their code, stop with
// 0x80000000; the next event still runs.
class Programs : public Engine {
protected:
    int32_t run_patched(const std::vector<uint32_t>& words) {
        images_.push_back(scene_bytes("scenario j.qvf\nroot frames 1\n on event 7\n  clear\n  clear\n  clear\n end\n"
                                      " on event 8\n  param 8\n  fire\n end\nend\n"));
        std::vector<uint8_t>& f = images_.back();
        size_t at = 28;
        while (ByteOrder_ReadLE16(&f[at]) != 10) at += ByteOrder_ReadLE32(&f[at + 4]);
        for (size_t i = 0; i < words.size(); ++i) ByteOrder_WriteLE32(&f[at + 8 + 4 * i], words[i]);
        QvEngine_term(&engine_);
        QvEngine_initWithRenderer(&engine_, 0, enginetest::record_create, enginetest::record_destroy, nullptr, &recorder_,
                                  nullptr, 1);
        QvEngine_setListener(&engine_, enginetest::record_listener, &heard_, &engine_);
        if (QvEngine_loadTopScenarioData(&engine_, f.data(), static_cast<uint32_t>(f.size())) != 0) return 1;
        QvEngine_update();
        return QvEngine_sendEvent(&engine_, 7);
    }
    std::list<std::vector<uint8_t>> images_;
};

TEST_F(Programs, JumpsAreCheckedAndLoopsHaveABudget) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        int32_t result;
    };
    const Case cases[] = {
        {"plain", {16, 16, 16}, QV_WALK_SKIP | QV_HANDLED_KIND5},
        {"jump of 0", {29, 0, 16}, QV_ERR_FAILED},
        {"jump before the code", {29, static_cast<uint32_t>(-64), 16}, QV_ERR_FAILED},
        {"jump past the code", {29, 0x10000, 16}, QV_ERR_FAILED},
        {"jump off the grid", {29, 2, 16}, QV_ERR_FAILED},
        {"endless loop", {16, 29, static_cast<uint32_t>(-4)}, QV_ERR_FAILED},
    };
    for (const Case& c : cases) {
        heard_ = {};
        EXPECT_EQ(run_patched(c.words), c.result) << c.what;
        QvEngine_sendEvent(&engine_, 8);
        EXPECT_EQ(heard_.records.size(), 1u) << c.what;
    }
}

}  // namespace

}  // namespace event_test
