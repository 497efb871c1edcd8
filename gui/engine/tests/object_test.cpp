/*
 * Exercises the engine's object tree through its C functions, from path lookup to duplicating,
 * cloning, animating and dumping state. Tests built on the fixture start from one small scene that
 * has been loaded and updated once, then reach its objects by dotted paths. Much turns on whether
 * an object has an entity: with one, calls act on the live clip, and without one they are recorded
 * in its property list and replayed when the clip is placed. Several tests push a scenario record
 * before they duplicate, remove or copy, and pop it again afterwards. Some swap in a small arena
 * and compare its free bytes to show that nothing stays allocated.
 */
#include "gui/engine/tests/engine_fixture.h"
#include "platform/bytes/byte_order.h"

// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace object_test {

namespace {

using enginetest::Engine;

// The tree is root > menu > (item > leaf, late). "late" stands on menu's frames 2 and 3, so
// sending menu to frame 1 or 4 gives the tests an object that exists in the tree but has no
// entity.
const char* const kScene =
    "scenario o.qvf\nroot frames 1\n"
    "  clip menu frames 5\n"
    "    clip item frames 3\n"
    "      clip leaf frames 1\n      end\n"
    "    end\n"
    "    clip late frames 1 place 2 4\n    end\n"
    "  end\n"
    "end\n";

// Holds the loaded scene and two borrowed pointers into its tree; the tests delete neither of
// them. A failed ASSERT in SetUp keeps the test body from running, so the bodies may use root_ and
// menu_ without checking them.
class Objects : public Engine {
protected:
    void SetUp() override {
        Engine::SetUp();
        image_ = scene_bytes(kScene);
        QvEngine_setImmediateEvents(&engine_, 1);
        // The load receives a pointer into image_, which is a member so that the bytes outlive
        // this call and last as long as the test does.
        ASSERT_EQ(QvEngine_loadTopScenarioData(&engine_, image_.data(), static_cast<uint32_t>(image_.size())), 0);
        // One update passes before the tree is read. Tests such as the movie API one assert
        // straight away that menu_ has an entity.
        QvEngine_update();
        root_ = QvEngine_getLevelRoot(&engine_, 0);
        ASSERT_NE(root_, nullptr);
        menu_ = QvEngineMovie_findObject(root_, "menu");
        ASSERT_NE(menu_, nullptr);
    }
    std::vector<uint8_t> image_;
    QvEngineObject* root_ = nullptr;
    QvEngineObject* menu_ = nullptr;
};

// A path is read from its start object one segment at a time. "_qvroot" goes to the top of the
// tree whatever the start, "this" stays and "_parent" climbs one level.
TEST_F(Objects, TargetPathsResolveTheirKeywords) {
    QvEngineObject* item = QvEngineMovie_findObject(root_, "menu.item");
    ASSERT_NE(item, nullptr);
    QvEngineObject* leaf = QvEngineMovie_findObject(root_, "_qvroot.menu.item.leaf");
    ASSERT_NE(leaf, nullptr);
    struct Case {
        QvEngineObject* start;
        const char* path;
        QvEngineObject* expected;
    };
    // "menu.item._parent.item" goes down to menu and item, back up to menu and down to item again,
    // so it ends on item. "menu.this" fails because "this" counts only as the first segment, and
    // the root's "_parent" is null because nothing stands above it. An empty path gives null, not
    // the start object.
    const Case cases[] = {
        {leaf, "_qvroot", root_},        {item, "this", item},           {item, "_parent", menu_},
        {root_, "_parent", nullptr},     {root_, "menu.this", nullptr},  {root_, "menu._x", nullptr},
        {leaf, "_parent._parent", menu_}, {root_, "menu.item._parent.item", item}, {root_, "menu.nothing", nullptr},
        {root_, "this.menu", menu_},     {root_, "", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(QvEngineMovie_findObject(c.start, c.path), c.expected) << c.path;
    // The path comes back as a block that the caller owns and gives back with qvFree.
    char* path = QvEngineObject_path(leaf);
    EXPECT_STREQ(path, "_qvroot.menu.item.leaf");
    qvFree(path);
    // A variable holding an object reference stands for the object.
    EXPECT_EQ(QvEngineObjectEntity_setVariableObject(root_, "alias", leaf), 0);
    EXPECT_EQ(QvEngineMovie_findObject(root_, "alias"), leaf);
    // An integer variable can be found by name but names no object, so the lookup gives null
    // rather than the variable's value read as a pointer.
    EXPECT_EQ(QvEngineObjectEntity_setVariableInt32(root_, "n", 5), 0);
    EXPECT_EQ(QvEngineMovie_findObject(root_, "n"), nullptr);
    // 21 segments take their table from the arena.
    std::string longer = "menu";
    // One segment plus ten pairs makes 21. Each pair steps down to item and back up, so the walk
    // ends on menu, where it was after the first segment.
    for (int i = 0; i < 10; ++i) longer += ".item._parent";
    EXPECT_EQ(QvEngineMovie_findObject(root_, longer.c_str()), menu_);
}

// Only "_qvroot", "this" and "_parent" are keywords, and only in their places: other
// syntaxes, keywords elsewhere and names past 255 bytes name nothing.
TEST_F(Objects, PathsOfOtherSyntaxesAndOverlongNamesNameNothing) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    QvEngineObject* leaf = QvEngineMovie_findObject(item, "leaf");
    ASSERT_NE(leaf, nullptr);
    const std::string longest(255, 'n');
    ASSERT_EQ(QvEngineObjectEntity_setVariableObject(menu_, longest.c_str(), leaf), 0);
    // The 256-byte name is accepted as a variable. The null expected for it below therefore comes
    // from the limit on a path segment and not from a variable that was never set.
    ASSERT_EQ(QvEngineObjectEntity_setVariableObject(menu_, (longest + "n").c_str(), leaf), 0);
    struct Case {
        QvEngineObject* start;
        std::string path;
        QvEngineObject* expected;
    };
    // Empty segments fail wherever they stand: in front, in the middle or at the end. "thismenu"
    // shows that a keyword must fill its whole segment. "_parent" may be followed by ordinary
    // names, but "_qvroot" after any other segment names nothing. The 255-byte name still
    // resolves, through the variable set above.
    const Case cases[] = {
        {root_, "menu..item", nullptr},          {root_, "menu.", nullptr},
        {root_, ".menu", nullptr},               {root_, "_root.menu", nullptr},
        {root_, "_level0.menu", nullptr},        {root_, "menu/item", nullptr},
        {root_, "/menu", nullptr},               {root_, "../menu", nullptr},
        {leaf, "_qvroot._parent", nullptr},      {root_, "menu.item.leaf._qvroot", nullptr},
        {root_, "this.this", nullptr},           {root_, "thismenu", nullptr},
        {menu_, "_parent.menu.item", item},      {item, "_parent._parent._qvroot", nullptr},
        {root_, "menu." + longest, leaf},        {root_, "menu." + longest + "n", nullptr},
        {root_, "menu." + longest + ".x", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(QvEngineMovie_findObject(c.start, c.path.c_str()), c.expected) << c.path;
}

TEST_F(Objects, PathsOfObjectsAndPathChecksFollowTheNamedTree) {
    // An unnamed middle ancestor stands as "???" in the path of an object below it.
    static const uint8_t kTop[] = {3, 't', 'o', 'p'};
    // Names passed to create carry their length in the first byte, here 4 for the four letters
    // after it, and have no terminating zero.
    static const uint8_t kLeaf[] = {4, 'l', 'e', 'a', 'f'};
    // This tree is built by hand and never joined to the engine's scene. Its topmost object has no
    // name and still appears as "_qvroot" in paths, so the path code goes by position and not by
    // the loaded root.
    QvEngineObject* top = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* named = QvEngineObject_create(QV_KIND_CLIP, kTop);
    QvEngineObject* middle = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* leaf = QvEngineObject_create(QV_KIND_CLIP, kLeaf);
    ASSERT_EQ(QvEngineObject_appendChild(top, named), 0);
    ASSERT_EQ(QvEngineObject_appendChild(named, middle), 0);
    ASSERT_EQ(QvEngineObject_appendChild(middle, leaf), 0);
    for (auto [o, expected] : {std::pair{leaf, "_qvroot.top.???.leaf"}, std::pair{top, "_qvroot"}}) {
        char* path = QvEngineObject_path(o);
        EXPECT_STREQ(path, expected);
        qvFree(path);
    }
    EXPECT_EQ(QvEngineObject_path(nullptr), nullptr);
    // The search starts above the object: leaf is a clip itself, yet the answer is its parent. The
    // topmost object has nothing above it and gives null.
    EXPECT_EQ(QvEngineObject_nearestMovie(leaf), middle);
    EXPECT_EQ(QvEngineObject_nearestMovie(top), nullptr);
    // Names are bytes: those of 0x80 and above match as they are.
    static const uint8_t kHigh[] = {3, 0xC3, 0xA9, 0xFF};
    QvEngineObject* high = QvEngineObject_create(QV_KIND_CLIP, kHigh);
    ASSERT_EQ(QvEngineObject_appendChild(named, high), 0);
    EXPECT_EQ(QvEngineMovie_findObject(top, "top.\xC3\xA9\xFF"), high);
    // Two of the three bytes are not enough. The whole length has to match, so a prefix of a name
    // does not find the object.
    EXPECT_EQ(QvEngineMovie_findObject(top, "top.\xC3\xA9"), nullptr);
    // Deleting the top takes the attached children with it, which is why named, middle, leaf and
    // high are not deleted on their own.
    QvEngineObject_delete(top);
    // The check walks children from the current scenario's root; "_qvroot" is passed over
    // wherever it stands, and a variable names nothing here.
    ASSERT_EQ(QvEngineObjectEntity_setVariableObject(root_, "alias", menu_), 0);
    // The path check works on the current scenario, so one is pushed first and popped at the end
    // of the test.
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    // "_qvroot.menu._qvroot.item" is true here because both keywords are skipped and menu.item
    // remains, while the object lookup refuses a "_qvroot" in the middle. "_qvroot" alone is true
    // but an empty path is false. "alias" is false although the variable was set just above.
    const std::pair<const char*, bool> checks[] = {
        {"_qvroot", true},       {"menu.item.leaf", true}, {"_qvroot.menu._qvroot.item", true},
        {"menu.nothing", false}, {"", false},              {"menu..item", false},
        {"alias", false},        {"menu.item.leaf.x", false},
    };
    for (const auto& [path, expected] : checks) EXPECT_EQ(QvEngine_checkPath(&engine_, path), expected) << path;
    EXPECT_FALSE(QvEngine_checkPath(&engine_, nullptr));
    QvEngine_popScenario(&engine_);
}

// Counts the variables by walking the whole hash table. An object may have no property list, or a
// list without a variable table, and both count as zero. The lambda captures nothing so that it
// can be passed as a plain callback; the counter travels through the user pointer.
size_t variable_count(const QvEngineObject* o) {
    if (o->properties == nullptr || o->properties->variables == nullptr) return 0;
    size_t n = 0;
    QvHashTable_forEach(o->properties->variables, [](void* count, void*, const void*, void*) { ++*static_cast<size_t*>(count); }, &n,
                        nullptr);
    return n;
}

// A name that misses leaves one undefined variable of that name on the object where it
// missed, and no more however often it is looked up again.
TEST_F(Objects, LookupsThatMissLeaveOneUndefinedVariableForEachName) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    struct Lookup {
        QvEngineObject* start;
        std::string path;
    };
    std::vector<Lookup> lookups;
    // Each round adds two failing paths, so the list ends with 40 lookups: 20 names that miss on
    // menu and 20 that miss on item.
    for (int i = 0; i < 20; ++i) {
        // The walk stops at the segment that misses, so "gone3" is recorded on menu and "deeper"
        // nowhere.
        lookups.push_back({root_, "menu.gone" + std::to_string(i) + ".deeper"});  // misses on menu
        std::string longer = "item";  // 22 segments: the table comes from the arena
        for (int k = 0; k < 10; ++k) longer += ".leaf._parent";
        lookups.push_back({menu_, longer + ".far" + std::to_string(i)});  // misses on item
    }
    // The counts are taken before the lookups and compared as differences, so variables that were
    // already there do not matter.
    const size_t onMenu = variable_count(menu_), onItem = variable_count(item);
    for (const Lookup& l : lookups) EXPECT_EQ(QvEngineMovie_findObject(l.start, l.path.c_str()), nullptr) << l.path;
    EXPECT_EQ(variable_count(menu_), onMenu + 20);
    EXPECT_EQ(variable_count(item), onItem + 20);
    int32_t v = 0;
    // A name that was never looked up gives this same error, so this line alone does not show that
    // the variable exists; the two counts above do.
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "gone3", &v), QV_ERR_VAR_UNDEFINED);
    // Thousands of lookups more take nothing from the arena and add no variable.
    std::vector<uint64_t> block(512);
    QvArena arena{};
    // 512 words of eight bytes give an arena of 4096 bytes, and storage made of uint64_t keeps its
    // start aligned to eight.
    ASSERT_EQ(QvArena_init(&arena, block.data(), block.size() * sizeof(uint64_t)), 0);
    // From here on allocations come from the small arena. 100 rounds of 40 lookups make 4000
    // calls, half of them long enough to need a segment table, so even a small loss in each call
    // would show in the free bytes.
    QvArena* previous = QvArena_setCurrent(&arena);
    const int32_t start = QvArena_freeBytes(&arena);
    for (int round = 0; round < 100; ++round)
        for (const Lookup& l : lookups) QvEngineMovie_findObject(l.start, l.path.c_str());
    EXPECT_EQ(QvArena_freeBytes(&arena), start);
    // The earlier arena is made current again before this one is ended, so that later allocations
    // do not go to an arena that is gone.
    QvArena_setCurrent(previous);
    QvArena_term(&arena);
    EXPECT_EQ(variable_count(menu_), onMenu + 20);
    EXPECT_EQ(variable_count(item), onItem + 20);
}

// An action's target index names self (0) or the object at the indexed path, which stays on
// the engine's object stack (10 deep) until its instruction ends; a variable index names a
// variable of self or of the object at its path.
TEST_F(Objects, ActionTargetsAndVariablesResolveByTheirStringIndex) {
    // The index picks an entry of this table. Entry 0 is special and stands for self; the others
    // are read as paths from self.
    const char* strings[] = {"", "menu.item", "menu.nothing", "menu.item.count", "count", "nothing.count"};
    QvScenario scenario{};
    scenario.strings = strings;
    scenario.stringCount = 6;
    QvEngineObject* item = QvEngineMovie_findObject(root_, "menu.item");
    ASSERT_NE(item, nullptr);
    QvPtrStack* stack = engine_.objectStack;
    ASSERT_NE(stack, nullptr);
    // The depth is remembered because no instruction ends in this test, so nothing takes the
    // pushed objects off again; the count is put back by hand further down.
    const uint16_t depth = stack->count;
    // Index 2 is in the table but names no object. Index 6 is the first one past the six strings
    // and 99 is far past them; all three give null.
    struct Case {
        uint32_t index;
        QvEngineObject* expected;
    } cases[] = {{0, root_}, {1, item}, {2, nullptr}, {6, nullptr}, {99, nullptr}};
    for (const Case& c : cases) {
        uint16_t before = stack->count;
        EXPECT_EQ(QvAction_resolveTarget(&engine_, &scenario, root_, c.index), c.expected) << c.index;
        // A target that resolves adds exactly one entry to the stack, self included, and a target
        // that fails adds none.
        EXPECT_EQ(stack->count, before + (c.expected != nullptr ? 1 : 0)) << c.index;
        if (c.expected != nullptr) {
            EXPECT_EQ(stack->entry[stack->count - 1], c.expected);
        }
    }
    while (stack->count < stack->capacity) QvAction_resolveTarget(&engine_, &scenario, root_, 1);
    EXPECT_EQ(QvAction_resolveTarget(&engine_, &scenario, root_, 1), item) << "a full stack still resolves";
    // On a full stack the object is still returned but not pushed, so the count stops at the
    // capacity and nothing is written past the entries.
    EXPECT_EQ(stack->count, stack->capacity);
    stack->count = depth;

    ASSERT_EQ(QvEngineObjectEntity_setVariableInt32(item, "count", 7), 0);
    ASSERT_EQ(QvEngineObjectEntity_setVariableInt32(root_, "count", 3), 0);
    // "menu.item.count" from the root reaches item's variable, 7. Plain "count" depends on self: 7
    // on item and 3 on the root. "nothing.count" fails because its object is missing, and index 99
    // because it is past the table.
    struct Var {
        QvEngineObject* self;
        uint32_t index;
        int32_t value;  // -1: no variable
    } vars[] = {{root_, 3, 7}, {item, 4, 7}, {root_, 4, 3}, {root_, 5, -1}, {root_, 99, -1}};
    for (const Var& v : vars) {
        // Starts at 1 so that the check for 0 below proves the call wrote it.
        int32_t error = 1;
        QvVariable* found = QvAction_getVariable(&scenario, v.self, v.index, &error);
        if (v.value < 0) {
            EXPECT_EQ(found, nullptr) << v.index;
            continue;
        }
        ASSERT_NE(found, nullptr) << v.index;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(static_cast<int32_t>(found->value), v.value) << v.index;
    }
}

// Calls on a clip with an entity take effect at once or are refused with a code that tells why.
TEST_F(Objects, TheMovieApiActsOnLiveClips) {
    ASSERT_NE(menu_->entity, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 0), QV_ERR_ARGUMENT);
    // Frames count from 1. With five frames, 1 to 5 are valid, so 0 and 6 are the nearest values
    // on either side that must be refused.
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 6), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 3), 0);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), 3u);
    EXPECT_EQ(QvEngineObjectEntity_totalFrames(menu_), 5u);
    // The jump to frame 3 places "late" inside the gotoFrame call itself: no tick has run since,
    // and its entity is already there.
    QvEngineObject* late = QvEngineMovie_findObject(menu_, "late");
    ASSERT_NE(late, nullptr);
    EXPECT_NE(late->entity, nullptr);  // placed on frames [2, 4)
    EXPECT_EQ(QvEngineObjectEntity_stop(menu_), 0);
    EXPECT_EQ(QvEngineObjectEntity_isPlaying(menu_), 0);
    run(3);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), 3u);  // stopped clips stay
    EXPECT_EQ(QvEngineObjectEntity_play(menu_), 0);
    // The call brought the clip up to date for the frame to come, so it moves on at the
    // update after.
    run(1);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), 3u);
    run(1);
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(menu_), 4u);
    // The object outlives its entity. Leaving the stage clears the entity pointer but keeps the
    // object in the tree, so callers have to check the pointer after every frame change.
    EXPECT_EQ(late->entity, nullptr);  // left the stage at frame 4
    EXPECT_EQ(QvEngineObjectEntity_hide(menu_), 0);
    EXPECT_FALSE(QvRenderNode_isShown(menu_->entity->renderNode));
    EXPECT_EQ(QvEngineObjectEntity_show(menu_), 0);
    EXPECT_TRUE(QvRenderNode_isShown(menu_->entity->renderNode));
    // Clips have no labels and no 2-D position; texts need a text object.
    EXPECT_EQ(QvEngineObjectEntity_gotoLabel(menu_, "x"), QV_ERR_RESERVED);
    EXPECT_EQ(QvEngineObjectEntity_setPosition(menu_, 1 << 16, 2 << 16), QV_ERR_NOT_SUPPORTED);
    EXPECT_EQ(QvEngineObjectEntity_setTextString(menu_, nullptr, "a", 1001), QV_ERR_NO_PROPERTIES);
    // Translation in three dimensions works on the same clip that has just refused a 2-D position.
    EXPECT_EQ(QvEngineObjectEntity_setTranslation3D(menu_, 5, 6, 7), 0);
    int32_t x = 0, y = 0, z = 0;
    EXPECT_EQ(QvEngineObjectEntity_getTranslation3D(menu_, &x, &y, &z), 0);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(QvEngineObjectEntity_getType(root_), QV_KIND_ROOT);
    EXPECT_EQ(QvEngineObjectEntity_getType(menu_), QV_KIND_CLIP);
}

// Setters on an object without an entity write to its property list, and the getters answer from
// that list until the object is placed.
TEST_F(Objects, OperationsWithoutAnEntityAreRecordedAndReplayedAtBind) {
    QvEngineObjectEntity_gotoFrame(menu_, 1);
    // Stopping menu on frame 1 keeps "late" off the stage through the tick below. Were menu still
    // playing, it could reach frame 2 and place it, and the calls would no longer be recorded.
    QvEngineObjectEntity_stop(menu_);
    run(1);
    QvEngineObject* late = QvEngineMovie_findObject(menu_, "late");
    ASSERT_EQ(late->entity, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_setPosition(late, 1, 2), 0);
    // A property is recorded once. Setting it again overwrites the value and reports QV_REPLACED
    // instead of 0, so a nonzero result is not always an error.
    EXPECT_EQ(QvEngineObjectEntity_setPosition(late, 3, 4), QV_REPLACED);
    int32_t x = 0, y = 0;
    EXPECT_EQ(QvEngineObjectEntity_getPosition(late, &x, &y), 0);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // Frame 0 can be refused without knowing the clip. A frame past its end cannot, because the
    // length is not compared until the clip is placed.
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(late, 0), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(late, 1), 0);
    EXPECT_EQ(QvEngineObjectEntity_gotoLabel(late, "x"), 0);  // replaces the recorded frame
    // A recorded frame and a recorded label exclude each other. While the label is recorded the
    // frame reads as 0, and recording a frame again makes the label read as null.
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(late), 0u);
    EXPECT_STREQ(QvEngineObjectEntity_currentLabel(late), "x");
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(late, 1), 0);
    EXPECT_EQ(QvEngineObjectEntity_currentLabel(late), nullptr);
    EXPECT_EQ(QvEngineObjectEntity_stop(late), 0);
    EXPECT_EQ(QvEngineObjectEntity_hide(late), 0);
    EXPECT_EQ(QvEngineObjectEntity_isPlaying(late), 0);
    EXPECT_EQ(QvEngineObjectEntity_setRotation(late, 45 << 16), 0);
    int32_t angle = 0;
    EXPECT_EQ(QvEngineObjectEntity_getRotation(late, &angle), 0);
    EXPECT_EQ(angle, 45 << 16);
    // Placed at frame 2: the recorded stop and hide are applied to the new entity.
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 2), 0);
    // The jump of menu to frame 2 has already given "late" its entity, with the recorded state
    // applied, and no tick is needed in between.
    ASSERT_NE(late->entity, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_isPlaying(late), 0);
    EXPECT_FALSE(QvRenderNode_isShown(late->entity->renderNode));
    // The one-shot gotos are used up; the position stays recorded.
    EXPECT_EQ(QvPropertyList_find(late->properties, false, QV_PROP_GOTO_FRAME), nullptr);
    EXPECT_NE(QvPropertyList_find(late->properties, false, QV_PROP_POSITION), nullptr);
}

// Each variable remembers the type it was set with, and that type decides how an integer read
// widens the value or whether it is refused.
TEST_F(Objects, VariablesKeepTheirTypes) {
    int32_t v = 0;
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "missing", &v), QV_ERR_VAR_UNDEFINED);
    EXPECT_EQ(QvEngineObjectEntity_setVariableShort(menu_, "s", -2), 0);
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "s", &v), 0);
    EXPECT_EQ(v, -2);
    // 0xFFFE has the same sixteen bits as the -2 stored above. The short is read back with its
    // sign as -2 and the unsigned short without one as 65534.
    EXPECT_EQ(QvEngineObjectEntity_setVariableUShort(menu_, "u", 0xFFFE), 0);
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "u", &v), 0);
    EXPECT_EQ(v, 0xFFFE);
    EXPECT_EQ(QvEngineObjectEntity_setVariableString(menu_, "t", "abc"), 0);
    // A string is not converted to a number: reading it as an integer is a type error, which
    // callers can tell apart from an undefined variable.
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "t", &v), QV_ERR_PARAM_TYPE);
    const char* text = nullptr;
    EXPECT_EQ(QvEngineObjectEntity_getVariableString(menu_, "t", &text), 0);
    EXPECT_STREQ(text, "abc");
    // Names that differ only after the tenth character share a bucket but stay apart.
    EXPECT_EQ(QvEngineObjectEntity_setVariableInt32(menu_, "abcdefghij1", 1), 0);
    EXPECT_EQ(QvEngineObjectEntity_setVariableInt32(menu_, "abcdefghij2", 2), 0);
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "abcdefghij1", &v), 0);
    EXPECT_EQ(v, 1);
    // A string variable needs a string; with a null value the set fails.
    EXPECT_EQ(QvPropertyList_setVariable(menu_->properties, "t", QV_VALUE_STRING, 0), QV_ERR_FAILED);
}

// A duplicate is linked as the next sibling of its source, gets an entity at once when the source
// is on stage, and brings copies of the source's children.
TEST_F(Objects, DuplicatesGoRightAfterTheirSourceAndCanBeRemoved) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    QvEngineObject* copy = nullptr;
    // The name of a copy is kept by the current scenario, so one has to be pushed before
    // duplicating. The pop further down balances it before any more ticks run.
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    EXPECT_EQ(QvEngineObjectEntity_duplicateInPlace(item, "item2", &copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(item->next, copy);
    EXPECT_NE(copy->flags & QV_OBJ_DUPLICATED, 0);
    EXPECT_EQ(QvEngineMovie_findObject(menu_, "item2"), copy);
    EXPECT_NE(QvEngineMovie_findObject(copy, "leaf"), nullptr);
    EXPECT_NE(copy->entity, nullptr);
    // Removal is allowed for objects that carry the duplicated flag. Item came with the scene, so
    // the call fails and item stays.
    EXPECT_EQ(QvEngineObjectEntity_removeDuplicate(item), QV_ERR_FAILED);
    // Bound this tick, the copy is among the objects the tick touched; removed, it is not
    // (the end of the tick reads the touched objects' entities).
    auto touched = [&](const QvEngineObject* o) {
        for (uint16_t i = 0; i < engine_.scenarios->touchedCount; ++i)
            if (engine_.scenarios->touched[i] == o) return true;
        return false;
    };
    EXPECT_TRUE(touched(copy));
    EXPECT_EQ(QvEngineObjectEntity_removeDuplicate(copy), 0);
    EXPECT_FALSE(touched(copy));
    EXPECT_EQ(QvEngineMovie_findObject(menu_, "item2"), nullptr);
    QvEngine_popScenario(&engine_);
    // Ticks run after the removal so that the pass over the touched objects really happens with
    // the copy gone.
    run(2);
}

TEST_F(Objects, ACopyWithoutANameOfItsOwnSharesItsSourcesNameUntilBothAreRemoved) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    // Either of the two that carry the name may go first; the other keeps it.
    for (bool firstGoes : {true, false}) {
        ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
        QvEngineObject* named = nullptr;
        QvEngineObject* unnamed = nullptr;
        ASSERT_EQ(QvEngineObjectEntity_duplicateInPlace(item, "item2", &named), 0);
        // Without a name the copy takes its source's pointer. The comparison below is of pointers
        // and not of text: both objects use the same stored string, which has to last until the
        // second of them is removed.
        ASSERT_EQ(QvEngineObjectEntity_duplicateInPlace(named, nullptr, &unnamed), 0);
        EXPECT_EQ(unnamed->name, named->name);
        QvEngineObject* gone = firstGoes ? named : unnamed;
        QvEngineObject* kept = firstGoes ? unnamed : named;
        EXPECT_EQ(QvEngineObjectEntity_removeDuplicate(gone), 0);
        // With two objects of one name, removing either must leave the name resolving to the
        // other, and its path must still be readable.
        EXPECT_EQ(QvEngineMovie_findObject(menu_, "item2"), kept) << firstGoes;
        char* path = QvEngineObject_path(kept);
        EXPECT_STREQ(path, "_qvroot.menu.item2");
        qvFree(path);
        EXPECT_EQ(QvEngineObjectEntity_removeDuplicate(kept), 0);
        EXPECT_EQ(QvEngineMovie_findObject(menu_, "item2"), nullptr);
        QvEngine_popScenario(&engine_);
        run(1);
    }
}

// Removing an object also undoes the variables that point to it or to anything below it, so a
// lookup cannot return a pointer to a deleted object.
TEST_F(Objects, AVariableThatNamedARemovedObjectIsUndefined) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    QvEngineObject* copy = nullptr;
    ASSERT_EQ(QvEngineObjectEntity_duplicateInPlace(item, "item2", &copy), 0);
    QvEngineObject* leafCopy = QvEngineMovie_findObject(copy, "leaf");
    ASSERT_NE(leafCopy, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_setVariableObject(root_, "alias", copy), 0);
    // "inner" sits on menu and points to the copy's child, not to the copy itself. It shows that
    // the cleanup covers the whole removed subtree and variables on other objects than the root.
    ASSERT_EQ(QvEngineObjectEntity_setVariableObject(menu_, "inner", leafCopy), 0);
    ASSERT_EQ(QvEngineObjectEntity_setVariableObject(menu_, "kept", item), 0);
    EXPECT_EQ(QvEngineObjectEntity_removeDuplicate(copy), 0);
    QvEngine_popScenario(&engine_);
    QvEngineObject* out = nullptr;
    EXPECT_EQ(QvEngineObjectEntity_getVariableObject(root_, "alias", &out), QV_ERR_VAR_UNDEFINED);
    EXPECT_EQ(QvEngineObjectEntity_getVariableObject(menu_, "inner", &out), QV_ERR_VAR_UNDEFINED);
    EXPECT_EQ(QvEngineMovie_findObject(root_, "alias"), nullptr);
    // The variable that points to the source is left alone, so the cleanup goes by object and does
    // not clear every object variable.
    ASSERT_EQ(QvEngineObjectEntity_getVariableObject(menu_, "kept", &out), 0);
    EXPECT_EQ(out, item);
    // The variable binds afresh.
    EXPECT_EQ(QvEngineObjectEntity_bindObject(root_, "alias", menu_), 0);
    EXPECT_EQ(QvEngineMovie_findObject(root_, "alias"), menu_);
    run(2);
}

// Hiding a tree reaches all its levels, while preparing a leaf shows that leaf and leaves its
// hidden parent as it is.
TEST_F(Objects, APreparedLeafOfAHiddenTreeIsHiddenAgainWithTheTree) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    QvEngineObject* leaf = QvEngineMovie_findObject(item, "leaf");
    // The answer starts at -1 so that a call that writes nothing matches neither 0 nor 1. EXPECT
    // is used because ASSERT returns without a value and cannot stand in a function that returns
    // one.
    auto shown = [](QvEngineObject* o) {
        int32_t answer = -1;
        EXPECT_EQ(QvEngineObjectEntity_isShown(o, &answer), 0);
        return answer;
    };
    ASSERT_EQ(QvEngineObjectEntity_hideTree(menu_), 0);
    EXPECT_EQ(shown(item), 0);
    EXPECT_EQ(shown(leaf), 0);
    ASSERT_EQ(QvEngineObjectEntity_prepareTree(leaf), 0);
    EXPECT_EQ(shown(leaf), 1);
    EXPECT_EQ(shown(item), 0);
    // Item is still hidden at this point and leaf is shown. The second call therefore has to go
    // down through objects that are hidden already; stopping at the first of them would leave leaf
    // visible.
    ASSERT_EQ(QvEngineObjectEntity_hideTree(menu_), 0);
    EXPECT_EQ(shown(leaf), 0);
    run(1);
}

// A property list takes over the blocks given to it. The free bytes of a private arena show that
// the replaced block and the last one both come back, for every pairing of the six list types and
// three keys.
TEST_F(Objects, RecordedLabelsAndBlocksGoBackWithTheirEntriesInListsOfEveryType) {
    std::vector<uint64_t> block(512);
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block.data(), block.size() * sizeof(uint64_t)), 0);
    QvArena* previous = QvArena_setCurrent(&arena);
    const int32_t start = QvArena_freeBytes(&arena);
    for (uint32_t type : {2u, 4u, 5u, 8u, 12u, 96u}) {
        for (uint32_t key : {QV_PROP_GOTO_LABEL, QV_PROP_GOTO_SEEK, QV_PROP_DISPLAY}) {
            QvPropertyList* list = QvPropertyList_create(type);
            ASSERT_NE(list, nullptr);
            // The same key is set twice. The first set returns 0; the second returns QV_REPLACED
            // and has to release the first block, since the test keeps no pointer to it.
            for (int32_t expected : {0, static_cast<int32_t>(QV_REPLACED)}) {
                void* value = qvMalloc(8);
                ASSERT_NE(value, nullptr);
                // The release function goes in with the value, so the list knows how to give the
                // block back when it is replaced or when the list is destroyed.
                EXPECT_EQ(QvPropertyList_set(list, false, key, reinterpret_cast<uintptr_t>(value), qvReleaseBlock), expected);
            }
            QvPropertyList_destroy(list);
            EXPECT_EQ(QvArena_freeBytes(&arena), start) << type << " " << key;
        }
    }
    QvArena_setCurrent(previous);
    QvArena_term(&arena);
}

// Command handlers count their calls in a variable of the object that ran the command; the
// first consumes it, the second passes it on.
template <int32_t Answer>
int32_t count_call(void*, QvEngineContext*, int32_t, const QvEvent*, void* object) {
    // The answer decides both the name and the effect: 0 ends the search for a handler, and 1 lets
    // the next one be asked.
    const char* name = Answer == 0 ? "consumed" : "passed";
    // On the first call the variable does not exist yet and counting starts from 0, so one call
    // leaves 1.
    int32_t n = 0;
    QvEngineObjectEntity_getVariableInt(static_cast<QvEngineObject*>(object), name, &n);
    QvEngineObjectEntity_setVariableInt32(static_cast<QvEngineObject*>(object), name, n + 1);
    return Answer;
}
constexpr QvEngineListener count_and_consume = count_call<0>;
constexpr QvEngineListener count_and_pass = count_call<1>;

TEST_F(Objects, ACommandHandlerPushedOnAClipIsAskedBeforeTheOthersAndTheListener) {
    ASSERT_NE(menu_->entity, nullptr);
    EXPECT_EQ(QvEntity_pushHandler(menu_->entity, nullptr), QV_ERR_FAILED);
    // A missing handler and a missing entity are told apart by their codes, QV_ERR_FAILED and
    // QV_ERR_ARGUMENT.
    EXPECT_EQ(QvEntity_pushHandler(nullptr, count_and_pass), QV_ERR_ARGUMENT);
    QvEngine_fsCommand(menu_, "quit", "1");
    ASSERT_EQ(heard_.strings.size(), 1u);  // no handler yet: the listener hears it
    ASSERT_EQ(QvEntity_pushHandler(menu_->entity, count_and_consume), 0);
    // The order of the pushes matters. The handler pushed last is asked first, so the one that
    // passes runs and then the one that consumes. Asked the other way round, the consuming handler
    // would end the command and "passed" would stay undefined.
    ASSERT_EQ(QvEntity_pushHandler(menu_->entity, count_and_pass), 0);
    QvEngine_fsCommand(menu_, "quit", "1");
    int32_t passed = 0, consumed = 0;
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "passed", &passed), 0);
    EXPECT_EQ(QvEngineObjectEntity_getVariableInt(menu_, "consumed", &consumed), 0);
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(heard_.strings.size(), 1u);  // consumed before the listener
    run(1);
}

// Dropping takes the value out of the list, so a later read fails instead of giving an old or zero
// value.
TEST_F(Objects, ADroppedRecordedValueIsGoneFromTheObject) {
    QvEngineObject* late = QvEngineMovie_findObject(menu_, "late");
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 1), 0);  // before the item is placed
    ASSERT_EQ(QvEngineObjectEntity_stop(menu_), 0);
    ASSERT_EQ(late->entity, nullptr);
    using Drop = int32_t (*)(QvEngineObject*);
    EXPECT_EQ(QvEngineObjectEntity_setPosition(late, 1 << 16, 2 << 16), 0);
    EXPECT_EQ(QvEngineObjectEntity_setRotation(late, 45 << 16), 0);
    EXPECT_EQ(QvEngineObjectEntity_setScale(late, 2 << 16, 1 << 15), 0);
    // The three functions share one contract: 0 when a value was there, QV_ERR_FAILED once it is
    // gone and QV_ERR_ARGUMENT for a null object. The second call in each round proves that the
    // first one removed something.
    for (Drop drop : {QvEngineObjectEntity_dropRecordedPosition, QvEngineObjectEntity_dropRecordedRotation,
                      QvEngineObjectEntity_dropRecordedScale}) {
        EXPECT_EQ(drop(late), 0);
        EXPECT_EQ(drop(late), QV_ERR_FAILED);
        EXPECT_EQ(drop(nullptr), QV_ERR_ARGUMENT);
    }
    // No colour transform was recorded on this object, so there is nothing to drop and the call
    // fails just as a repeated drop does.
    EXPECT_EQ(QvEngineObjectEntity_dropRecordedColorTransform(late), QV_ERR_FAILED);
    int32_t a = 0, b = 0;
    EXPECT_EQ(QvEngineObjectEntity_getPosition(late, &a, &b), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineObjectEntity_getRotation(late, &a), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineObjectEntity_getScale(late, &a, &b), QV_ERR_FAILED);
    // pendingKeys keeps a bit for each recorded property. The bits must be cleared together with
    // the values, or the mask would announce values that are no longer in the list.
    EXPECT_EQ(late->properties->pendingKeys & (QV_PROP_POSITION | QV_PROP_ROTATION | QV_PROP_SCALE), 0u);
    EXPECT_EQ(late->entity, nullptr);
}

// A duplicate that fails must undo its own steps: no child under the parent, no pointer in the
// output and no name left in the scenario's list.
TEST_F(Objects, ACopyThatCannotBeMadeKeepsNoName) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    QvEngineObject* late = QvEngineMovie_findObject(menu_, "late");
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 1), 0);  // the new parent is not placed
    ASSERT_EQ(QvEngineObjectEntity_stop(menu_), 0);
    ASSERT_NE(item->entity, nullptr);
    ASSERT_EQ(late->entity, nullptr);
    // Counts the strings the scenario owns by walking their linked list, so a name left behind
    // shows up as one more.
    auto names = [&] {
        int n = 0;
        for (QvOwnedString* s = engine_.scenarios->ownedStrings; s != nullptr; s = s->next) ++n;
        return n;
    };
    const int before = names();
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    QvEngineObject* copy = nullptr;
    // Item has an entity and the new parent has none, and that is enough to refuse the copy.
    // "item2" must not remain in the list of owned strings afterwards.
    EXPECT_EQ(QvEngineObjectEntity_duplicate(item, late, "item2", &copy), QV_ERR_FAILED);
    QvEngine_popScenario(&engine_);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_firstChild(late), nullptr);
    EXPECT_EQ(names(), before);
}

TEST_F(Objects, AClipIsNotDuplicatedIntoItselfOrItsOwnSubtree) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    QvEngineObject* leaf = QvEngineMovie_findObject(item, "leaf");
    ASSERT_NE(item->entity, nullptr);
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    // Both the clip itself and a child of it are tried as the new parent, because a check of the
    // direct parent alone would miss the second.
    for (QvEngineObject* parent : {item, leaf}) {
        QvEngineObject* copy = nullptr;
        EXPECT_EQ(QvEngineObjectEntity_duplicate(item, parent, "again", &copy), QV_ERR_FAILED);
        EXPECT_EQ(copy, nullptr);
    }
    QvEngine_popScenario(&engine_);
    EXPECT_EQ(QvEngineMovie_findObject(root_, "menu.item.again"), nullptr);
    EXPECT_EQ(QvEngineMovie_findObject(root_, "menu.item.leaf.again"), nullptr);
    // Neither a sibling nor a child may have been linked in before the refusal.
    EXPECT_EQ(leaf->next, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_firstChild(leaf), nullptr);
    run(1);
}

// A recorded frame cannot be compared with the clip's length until the clip is placed. The record
// call therefore succeeds and the error comes later, through the engine's last error.
TEST_F(Objects, ARecordedFrameBeyondTheClipIsRefusedAndReportedWhenTheClipIsPlaced) {
    QvEngineObject* late = QvEngineMovie_findObject(menu_, "late");
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 1), 0);  // before the item is placed
    ASSERT_EQ(QvEngineObjectEntity_stop(menu_), 0);
    ASSERT_EQ(late->entity, nullptr);
    EXPECT_EQ(QvEngineObjectEntity_gotoFrame(late, 5), 0);  // the clip has one frame
    // Taking the last error clears it, so the error read below can come only from the placement
    // that follows.
    QvEngine_takeLastError(&engine_);
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 2), 0);
    ASSERT_NE(late->entity, nullptr);
    // The jump of menu itself returned 0. The bad record belongs to "late" and does not make the
    // parent's call fail, so the last error is the place to find it.
    EXPECT_EQ(QvEngine_takeLastError(&engine_), static_cast<int32_t>(QV_ERR_ARGUMENT));
    EXPECT_EQ(QvEngineObjectEntity_currentFrame(late), 1u);
}

// Completion callback for the moves: the user pointer is the test's counter, so the count tells
// how many moves reached their end.
void count_done(void* user, void*) { ++*static_cast<int*>(user); }

// A move is stepped by the ticks, ends exactly on its target, calls the completion callback once
// and then removes itself from the object.
TEST_F(Objects, AnAnimatorMovesAnObjectToItsEndAndReportsIt) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    ASSERT_NE(item, nullptr);
    const int32_t from[3] = {0, 0, 0};
    const int32_t to[3] = {100 << 16, 50 << 16, 0};
    int done = 0;
    QvAnimatorParams params{0, 0, 200, 0, 0, count_done, &done, nullptr};
    // Bad parameters are refused before anything runs.
    struct Bad {
        uint32_t kind;
        int32_t segment, amplitude;
    };
    // One field is wrong in each case. Kinds 0 and 1 are used in these tests and 2 is refused; the
    // two ratios may not exceed 0x10000, so 0x10001 is the first value too large.
    for (const Bad& b : {Bad{2, 0, 0}, Bad{1, 0x10001, 0}, Bad{1, 0, 0x10001}}) {
        QvAnimatorParams p = params;
        p.kind = b.kind, p.segment = b.segment, p.amplitude = b.amplitude;
        EXPECT_EQ(QvEngineObjectEntity_setAnimator(item, from, to, &p), QV_ERR_ARGUMENT) << b.kind;
    }
    EXPECT_EQ(QvEngineObjectEntity_setAnimator(nullptr, from, to, &params), QV_ERR_ARGUMENT);
    // Nothing is running yet, so there is nothing to remove. This also shows that the refused
    // calls above attached no move.
    EXPECT_EQ(QvEngineObjectEntity_removeAnimator(item), QV_ERR_FAILED);
    ASSERT_EQ(QvEngineObjectEntity_setAnimator(item, from, to, &params), 0);
    run(3);  // about half way
    int32_t x = 0, y = 0, z = 0;
    ASSERT_EQ(QvEngineObjectEntity_getTranslation3D(item, &x, &y, &z), 0);
    // The middle of the move is checked as a range and not as an exact value, since it depends on
    // how far each tick advances. The end is checked exactly.
    EXPECT_GT(x, 0);
    EXPECT_LT(x, to[0]);
    EXPECT_EQ(done, 0);
    run(5);
    ASSERT_EQ(QvEngineObjectEntity_getTranslation3D(item, &x, &y, &z), 0);
    EXPECT_EQ(x, to[0]);
    EXPECT_EQ(y, to[1]);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(QvEngineObjectEntity_removeAnimator(item), QV_ERR_FAILED);  // it ended with the move
    // A move removed before its end does not report.
    ASSERT_EQ(QvEngineObjectEntity_setAnimator(item, to, from, &params), 0);
    EXPECT_EQ(QvEngineObjectEntity_removeAnimator(item), 0);
    // Eight ticks are as many as the first move was given to finish (3 and 5), so a move that was
    // still running would have ended and counted by now.
    run(8);
    EXPECT_EQ(done, 1);
    ASSERT_EQ(QvEngineObjectEntity_getTranslation3D(item, &x, &y, &z), 0);
    // The removed move was to run from the end back to the start. It was removed before a tick
    // ran, so the object still stands at the old end, 100 << 16.
    EXPECT_EQ(x, to[0]);
}

// A move of the second kind goes by segments and an amplitude. Without a segment ratio the whole
// length is a single segment.
TEST_F(Objects, AStepsMoveMadeWithoutASegmentRatioRunsAsOneSegment) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    const int32_t from[3] = {0, 0, 0};
    const int32_t to[3] = {80 << 16, 0, 0};
    // Alone, and in place of a running move of the other kind (which is made afresh).
    for (bool replacesPlain : {false, true}) {
        if (replacesPlain) {
            // The plain move is ten times as long as the one that follows, so it is still running
            // after two ticks when the other kind takes its place. No removal is needed in
            // between.
            QvAnimatorParams plain{0, 0, 2000, 0, 0, nullptr, nullptr, nullptr};
            ASSERT_EQ(QvEngineObjectEntity_setAnimator(item, from, to, &plain), 0);
            run(2);
        }
        QvAnimatorParams params{1, 0, 200, 0, 0x8000, nullptr, nullptr, nullptr};
        ASSERT_EQ(QvEngineObjectEntity_setAnimator(item, from, to, &params), 0);
        run(8);
        int32_t x = 0, y = 0, z = 0;
        ASSERT_EQ(QvEngineObjectEntity_getTranslation3D(item, &x, &y, &z), 0);
        // An amplitude of 0x8000 is half of 0x10000, so the object stops at half the distance: 80
        // << 16 becomes 40 << 16, not the full target.
        EXPECT_EQ(x, 40 << 16) << replacesPlain;  // one segment of half the amplitude
        EXPECT_EQ(QvEngineObjectEntity_removeAnimator(item), QV_ERR_FAILED);
    }
}

// A move belongs to its object. Removing the object must end the move without a report, while the
// same move on another object goes on.
TEST_F(Objects, AMovingObjectThatIsRemovedTakesItsMoveWithIt) {
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    QvEngineObject* copy = nullptr;
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    ASSERT_EQ(QvEngineObjectEntity_duplicateInPlace(item, "item2", &copy), 0);
    QvEngine_popScenario(&engine_);
    const int32_t from[3] = {0, 0, 0};
    const int32_t to[3] = {10 << 16, 0, 0};
    int done = 0;
    // Both moves use the same counter, so the final value tells how many of the two ended by
    // themselves.
    QvAnimatorParams params{0, 0, 400, 0, 0, count_done, &done, nullptr};
    ASSERT_EQ(QvEngineObjectEntity_setAnimator(copy, from, to, &params), 0);
    ASSERT_EQ(QvEngineObjectEntity_setAnimator(item, from, to, &params), 0);
    run(1);
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    ASSERT_EQ(QvEngineObjectEntity_removeDuplicate(copy), 0);
    QvEngine_popScenario(&engine_);
    run(14);  // the move of the removed copy is not stepped (the sanitiser would see it)
    EXPECT_EQ(done, 1);  // only the source's move ended
    int32_t x = 0, y = 0, z = 0;
    ASSERT_EQ(QvEngineObjectEntity_getTranslation3D(item, &x, &y, &z), 0);
    EXPECT_EQ(x, to[0]);
}

// The names of a tree as name(child,child...), "?" for an unnamed object; every child's
// parent link must lead back to the object above it.
std::string tree_of(const QvEngineObject* o) {
    // The text is built by recursion: for menu it is the name, an opening bracket, "item(leaf)", a
    // comma because a sibling follows, "late" and the closing bracket. An object without children
    // is just its name.
    std::string text = o->name != nullptr ? QvEngineObject_nameText(o) : "?";
    if (o->firstChild == nullptr) return text;
    text += "(";
    for (const QvEngineObject* c = o->firstChild; c != nullptr; c = c->next) {
        // A wrong parent link puts "<loose>" into the text, so a comparison with the expected tree
        // fails even when the names and their order are right.
        if (c->parent != o) return text + "<loose>";
        text += tree_of(c) + (c->next != nullptr ? "," : "");
    }
    return text + ")";
}

// A clone is a separate tree without parent or entity. The child objects are new but the name
// pointer is shared with the source, and the caller deletes the clone.
TEST_F(Objects, AClipIsClonedWithItsClipsInOrder) {
    QvEngineObject* clone = nullptr;
    ASSERT_EQ(QvEngineObject_clone(menu_, &clone), 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(tree_of(clone), "menu(item(leaf),late)");
    EXPECT_EQ(clone->kind, QV_KIND_CLIP);
    EXPECT_EQ(clone->name, menu_->name);
    EXPECT_EQ(clone->parent, nullptr);
    EXPECT_EQ(clone->entity, nullptr);
    EXPECT_NE(clone->firstChild, menu_->firstChild);
    EXPECT_EQ(QvEngineMovie_findObject(clone, "item.leaf")->parent->parent, clone);
    EXPECT_EQ(tree_of(menu_), "menu(item(leaf),late)");  // the source is as it was
    QvEngineObject_delete(clone);
    EXPECT_EQ(QvEngineObject_clone(nullptr, &clone), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObject_clone(menu_, nullptr), QV_ERR_ARGUMENT);
}

// Cloning is all or nothing: whether it meets a kind it cannot clone or runs out of memory, the
// arena must end with the free bytes it had before the call.
TEST_F(Objects, ACloneThatCannotBeMadeLeavesNothing) {
    std::vector<uint64_t> block(1024);
    QvArena arena{};
    ASSERT_EQ(QvArena_init(&arena, block.data(), block.size() * sizeof(uint64_t)), 0);
    QvArena* previous = QvArena_setCurrent(&arena);
    // Measured before any object exists, so the last check can show that deleting the source gives
    // back its whole tree.
    const int32_t empty = QvArena_freeBytes(&arena);
    // A clip whose clips hold a button at the second level.
    QvEngineObject* source = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* first = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* second = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* button = QvEngineObject_create(QV_KIND_BUTTON, nullptr);
    ASSERT_EQ(QvEngineObject_appendChild(source, first), 0);
    ASSERT_EQ(QvEngineObject_appendChild(source, second), 0);
    ASSERT_EQ(QvEngineObject_appendChild(first, QvEngineObject_create(QV_KIND_CLIP, nullptr)), 0);
    // The button sits under the second child. The first child and its own child come before it in
    // order, so a failure here can leave part of a clone that has to be released.
    ASSERT_EQ(QvEngineObject_appendChild(second, button), 0);
    const int32_t start = QvArena_freeBytes(&arena);
    QvEngineObject* clone = nullptr;
    EXPECT_EQ(QvEngineObject_clone(source, &clone), QV_ERR_FAILED);
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(QvArena_freeBytes(&arena), start);
    // Without the button every budget either clones the whole tree or runs out leaving the
    // arena as it was.
    ASSERT_EQ(QvEngineObject_removeChild(second, button), 0);
    // An object taken out of the tree is no longer deleted with it, so the button has to be
    // deleted on its own.
    QvEngineObject_delete(button);
    const int32_t full = QvArena_freeBytes(&arena);
    bool cloned = false;
    // Each round leaves eight bytes more than the one before, until the clone succeeds. This makes
    // the allocation fail at many different points of the work.
    for (int32_t spare = 0; !cloned && spare < full; spare += 8) {
        std::vector<void*> taken;
        // Fills the arena until no free block is larger than the spare size. With 1000 bytes free
        // and 100 to spare the excess is 900 and a block of 884 is taken; once the excess is 64 or
        // less, blocks of 8 approach the limit in small steps.
        while (QvArena_largestFree(&arena) > spare) {
            int32_t chunk = QvArena_largestFree(&arena) - spare;
            void* p = qvMalloc(static_cast<size_t>(chunk > 64 ? chunk - 16 : 8));
            if (p == nullptr) break;
            taken.push_back(p);
        }
        const int32_t before = QvArena_freeBytes(&arena);
        int32_t rc = QvEngineObject_clone(source, &clone);
        if (rc == 0) {
            cloned = true;
            EXPECT_EQ(tree_of(clone), "?(?(?),?)");
            QvEngineObject_delete(clone);
        } else {
            // Running out is the one failure expected now that the button is gone, so any other
            // code would point to a different cause.
            EXPECT_EQ(rc, QV_ERR_MEMORY) << spare;
        }
        EXPECT_EQ(QvArena_freeBytes(&arena), before) << spare;
        // Everything taken goes back, so the next round starts from the same arena.
        for (void* p : taken) qvFree(p);
    }
    // The loop also ends when the spare size reaches the full arena. Without this check it could
    // pass without a single successful clone.
    EXPECT_TRUE(cloned);
    QvEngineObject_delete(source);
    EXPECT_EQ(QvArena_freeBytes(&arena), empty);
    QvArena_setCurrent(previous);
    QvArena_term(&arena);
}

// Copies one record over another: kind, recorded values and shown state come from the source, the
// name is copied into a string of its own, and the destination's tree links are not examined here.
TEST_F(Objects, AnObjectRecordIsCopiedWithANameOfItsOwn) {
    QvEngineObject* late = QvEngineMovie_findObject(menu_, "late");
    ASSERT_EQ(QvEngineObjectEntity_gotoFrame(menu_, 1), 0);  // before the item is placed
    ASSERT_EQ(QvEngineObjectEntity_stop(menu_), 0);
    ASSERT_EQ(late->entity, nullptr);
    ASSERT_EQ(QvEngineObjectEntity_setPosition(late, 3 << 16, 4 << 16), 0);
    ASSERT_EQ(QvEngineObjectEntity_hide(late), 0);
    auto names = [&] {
        int n = 0;
        for (QvOwnedString* s = engine_.scenarios->ownedStrings; s != nullptr; s = s->next) ++n;
        return n;
    };
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    const int before = names();
    QvEngineObject* copy = QvEngineObject_create(QV_KIND_BITMAP, nullptr);
    ASSERT_NE(copy, nullptr);
    // The destination starts with values that differ from the source's, so the checks below can
    // tell a replaced value from one that was kept.
    ASSERT_EQ(QvEngineObjectEntity_setPosition(copy, 1 << 16, 1 << 16), 0);  // replaced by the copy
    ASSERT_EQ(QvEngineObjectEntity_show(copy), 0);
    copy->flags |= QV_OBJ_BITMAP;
    EXPECT_EQ(QvEngineObject_copyRecord(copy, late), 0);
    EXPECT_EQ(copy->kind, QV_KIND_CLIP);
    ASSERT_NE(copy->name, nullptr);
    // The pointers must differ while the text is equal. That separates this from a duplicate
    // without a name, which shares its source's string.
    EXPECT_NE(copy->name, late->name);
    EXPECT_STREQ(QvEngineObject_nameText(copy), "late");
    EXPECT_EQ(names(), before + 1);
    // The destination was shown and the source hidden, so hidden replaces shown. The bitmap flag
    // was set by hand on the destination and survives, although the kind is now clip.
    EXPECT_EQ(copy->flags & (QV_OBJ_SHOWN | QV_OBJ_HIDDEN | QV_OBJ_BITMAP), QV_OBJ_HIDDEN | QV_OBJ_BITMAP);
    EXPECT_NE(copy->properties, late->properties);
    int32_t x = 0, y = 0;
    ASSERT_EQ(QvEngineObjectEntity_getPosition(copy, &x, &y), 0);
    EXPECT_EQ(x, 3 << 16);
    EXPECT_EQ(y, 4 << 16);
    // The copy's list is its own: the source keeps its values when the copy goes.
    QvEngineObject_delete(copy);
    ASSERT_EQ(QvEngineObjectEntity_getPosition(late, &x, &y), 0);
    EXPECT_EQ(x, 3 << 16);
    // A recorded label does not copy into another clip's list: the destination stays as it was
    // and the name copied for it goes.
    QvEngine_popScenario(&engine_);
    ASSERT_EQ(QvEngineObjectEntity_gotoLabel(late, "b"), 0);
    ASSERT_EQ(QvEngine_pushScenarioRecord(&engine_, engine_.scenarios), 0);
    copy = QvEngineObject_create(QV_KIND_BITMAP, nullptr);
    const int middle = names();
    EXPECT_EQ(QvEngineObject_copyRecord(copy, late), QV_ERR_MEMORY);
    EXPECT_EQ(names(), middle);
    // After the refusal the kind, name and list are those of a fresh record, so the copy must not
    // touch the destination until nothing can fail any more.
    EXPECT_EQ(copy->kind, QV_KIND_BITMAP);
    EXPECT_EQ(copy->name, nullptr);
    EXPECT_EQ(copy->properties, nullptr);
    EXPECT_EQ(QvEngineObject_copyRecord(copy, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObject_copyRecord(nullptr, late), QV_ERR_ARGUMENT);
    QvEngineObject_delete(copy);
    // Another kind is not copied into a record whose entity it would not match.
    QvEngineObject* button = QvEngineObject_create(QV_KIND_BUTTON, nullptr);
    ASSERT_NE(menu_->entity, nullptr);
    // menu_ has an entity made for a clip. Changing its kind to button would leave the two at
    // odds, so the record is refused and keeps its kind and name.
    EXPECT_EQ(QvEngineObject_copyRecord(menu_, button), QV_ERR_FAILED);
    EXPECT_EQ(menu_->kind, QV_KIND_CLIP);
    EXPECT_STREQ(QvEngineObject_nameText(menu_), "menu");
    QvEngineObject_delete(button);
    QvEngine_popScenario(&engine_);
    // Without a current scenario a named record has nowhere to keep its name.
    copy = QvEngineObject_create(QV_KIND_BITMAP, nullptr);
    EXPECT_EQ(QvEngineObject_copyRecord(copy, menu_), QV_ERR_FAILED);
    EXPECT_EQ(copy->name, nullptr);
    QvEngineObject_delete(copy);
    run(1);
}

// Linking and unlinking check the relation first, and a refused call leaves both the tree and the
// loose object unchanged.
TEST_F(Objects, TreeLinksRefuseWhatIsNotThere) {
    QvEngineObject* loose = QvEngineObject_create(QV_KIND_CLIP, nullptr);
    QvEngineObject* item = QvEngineMovie_findObject(menu_, "item");
    EXPECT_EQ(QvEngineObject_appendChild(menu_, nullptr), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObject_appendChild(nullptr, loose), QV_ERR_ARGUMENT);
    EXPECT_EQ(QvEngineObject_insertChild(menu_, nullptr, nullptr), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineObject_insertChild(nullptr, loose, nullptr), QV_ERR_FAILED);
    EXPECT_EQ(QvEngineObject_insertChild(root_, loose, item), QV_ERR_FAILED);  // not the root's child
    // The loose object's parent is null and so is the parent given here. Comparing the two alone
    // would accept the call, so a null parent has to be refused by itself.
    EXPECT_EQ(QvEngineObject_removeChild(nullptr, loose), QV_ERR_FAILED);  // a loose object has no parent
    // Item is below the root but its parent is menu. Removal works on direct children and does not
    // search the subtree.
    EXPECT_EQ(QvEngineObject_removeChild(root_, item), QV_ERR_FAILED);
    EXPECT_EQ(loose->parent, nullptr);
    EXPECT_EQ(tree_of(menu_), "menu(item(leaf),late)");
    QvEngineObject_delete(loose);
}

// The dump is a header followed by entries, with its numbers stored in little-endian order.
TEST_F(Objects, TheStateDumpBeginsWithItsMark) {
    uint8_t dump[4096];
    uint32_t used = 0;
    ASSERT_EQ(QvEngine_saveState(&engine_, dump, sizeof dump, &used), 0);
    // memcmp over four bytes is used because the mark is not followed by a terminating zero: the
    // byte after it is the 1 checked next.
    EXPECT_EQ(std::memcmp(dump, "SMIf", 4), 0);
    EXPECT_EQ(dump[4], 1);
    // The header holds the total size as well, and it must agree with the size the call reports.
    EXPECT_EQ(ByteOrder_ReadLE32(dump + 12), used);
    EXPECT_EQ(ByteOrder_ReadLE32(dump + 16), 1u);
    // One entry: its size, an empty name, then the root's record.
    EXPECT_EQ(dump[24], 0);
    // The record starts at byte 25, right after the one-byte empty name. That is not a multiple of
    // four, so the number is read through the byte-order helper and not through a cast pointer.
    EXPECT_EQ(ByteOrder_ReadLE32(dump + 25), 1u);  // the root clip at frame 1
    // A buffer too small for the whole dump makes the call fail instead of returning a shortened
    // dump as a success.
    EXPECT_EQ(QvEngine_saveState(&engine_, dump, 30, &used), QV_ERR_FAILED);
}

}  // namespace

}  // namespace object_test
