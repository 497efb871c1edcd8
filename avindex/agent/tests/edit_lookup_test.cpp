// The editor's content lookup and navigation on a sandbox index: date folders, play lists
// and contents by number and id, the steps back and forward over a list with and without
// descending into a content's scenes, the first and last content, and the AVCHD contents
// (play-list entries, whose scenes are not walked).
#include <filesystem>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_lookup_test {

// The sandbox is filled with dated contents, scenes or play lists, and the lookups and steps are
// compared with tables of expected results. Positions are pairs of folder number and content
// number, both counted from 1, while day5_ and day6_ count from 0, so content 3 of folder 1 is
// day5_[2]. The four walks share one wrapper, so one table can mix them. Reaching the end of a
// list is a success with moved 0; a position that does not exist is a failure with 4119.
class AviEditLookup : public AviContentCase {
protected:
    // Three stills on the 5th (date folder 1), two on the 6th (date folder 2).
    void stills() {
        // The second rises with the loop, so the order in the vector is also the order by creation
        // time within the folder.
        for (uint8_t s = 0; s < 3; ++s) day5_.push_back(add(0, 5, s));
        for (uint8_t s = 0; s < 2; ++s) day6_.push_back(add(0, 6, s));
    }
    // One step from id and scene: the outputs, or the failure.
    struct Step {
        // Callers have to look at result and moved together: a step that finds no neighbour
        // returns 0 here as well, with the position and entry zeroed.
        uint32_t result;
        uint8_t moved;
        qmf_AviEntryId entry;
        avi_ContentPosition id;
        uint32_t scene, children, left;
    };
    enum Walk { kBack, kForward, kPrevScene, kNextScene };
    // The starting position is taken by value, so a test can write it in braces and the wrapper
    // still has an address to pass. descend reaches kBack and kForward alone; the scene walks take
    // no such argument and go by the scene they start from.
    Step step(Walk walk, uint32_t kind, uint32_t listKind, uint8_t descend, avi_ContentPosition from,
              uint32_t scene) {
        Step s{};
        // 9 is neither yes nor no, so a call that leaves the output unwritten does not pass for a
        // step that stayed in place.
        s.moved = 9;
        // A new walk needs a case of its own. Without one, result would keep its 0 and look like
        // success.
        switch (walk) {
        case kBack:
            s.result = avi_edit_StepBack(editor_, kind, listKind, descend, &from, scene, &s.moved, &s.entry, &s.id,
                                         &s.scene, &s.children, &s.left);
            break;
        case kForward:
            s.result = avi_edit_StepForward(editor_, kind, listKind, descend, &from, scene, &s.moved, &s.entry,
                                            &s.id, &s.scene, &s.children, &s.left);
            break;
        case kPrevScene:
            s.result = avi_edit_GetPrevScene(editor_, kind, listKind, &from, scene, &s.moved, &s.entry, &s.id,
                                             &s.scene, &s.children, &s.left);
            break;
        case kNextScene:
            s.result = avi_edit_GetNextScene(editor_, kind, listKind, &from, scene, &s.moved, &s.entry, &s.id,
                                             &s.scene, &s.children, &s.left);
            break;
        }
        return s;
    }
    std::vector<qmf_AviEntryId> day5_, day6_;
};

// Valid numbers, the first numbers past each end, and kinds or lists without folders are tried. A
// refused lookup must also zero its outputs, which therefore start at 9.
TEST_F(AviEditLookup, ByNumberAndIdWithIdsOutOfRangeRefused) {
    stills();
    // date folders by number
    qmf_AviEntryId folder = 9;
    uint32_t count = 9;
    ASSERT_EQ(avi_edit_GetDateFolderAt(editor_, 0, 0, 2, &folder, &count), 0u);
    EXPECT_EQ(folder, avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0)) << "the newest folder is the cached one";
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(avi_edit_GetDateFolderAt(editor_, 0, 0, 1, &folder, &count), 0u);
    EXPECT_EQ(count, 3u);
    qmf_AviEntryId listed[4] = {9, 9, 9, 9};
    // The start counts from 0, unlike the folder and content numbers: start 1 with count 2 gives
    // the second and the third still. folder holds the entry of folder 1 from the call above.
    ASSERT_EQ(avi_edit_GetFolderContents(editor_, 0, 0, folder, 1, 2, listed), 0u);
    EXPECT_EQ(listed[0], day5_[1]);
    EXPECT_EQ(listed[1], day5_[2]);
    EXPECT_EQ(listed[2], 9u) << "only count words written";

    // Refused rows expect content 0 and count 0. Folder 1 holds three contents and folder 2 holds
    // two, so {1, 4} and {3, 1} are the first positions past the ends.
    struct {
        uint32_t kind, listKind, folderId, contentId;
        uint32_t result;
        qmf_AviEntryId content;
        uint32_t count;
    } cases[] = {
        {0, 0, 1, 1, 0, day5_[0], 3},  {0, 0, 1, 3, 0, day5_[2], 3}, {0, 0, 2, 1, 0, day6_[0], 2},
        {0, 0, 2, 2, 0, day6_[1], 2},  {0, 0, 1, 4, 4119, 0, 0},      // past the folder's contents
        {0, 0, 3, 1, 4119, 0, 0},      // past the kind's folders
        {0, 0, 0, 1, 4119, 0, 0},      {0, 0, 1, 0, 4119, 0, 0},       // numbers count from 1
        {1, 0, 1, 1, 4119, 0, 0},      // a kind without folders
        {6, 0, 1, 1, 4119, 0, 0},      {0, 1, 1, 1, 4119, 0, 0},       // no play lists
        {0, 2, 1, 1, 4119, 0, 0},
    };
    for (const auto& c : cases) {
        const avi_ContentPosition id{c.folderId, c.contentId};
        qmf_AviEntryId content = 9;
        uint32_t n = 9;
        EXPECT_EQ(avi_edit_GetContentAt(editor_, c.kind, c.listKind, &id, &content, &n), c.result)
            << c.kind << " " << c.listKind << " {" << c.folderId << ", " << c.contentId << "}";
        EXPECT_EQ(content, c.content) << c.folderId << ", " << c.contentId;
        EXPECT_EQ(n, c.count) << c.folderId << ", " << c.contentId;
        // the same through the property file opened for reading
        content = 9;
        EXPECT_EQ(avi_edit_GetContent(editor_, c.kind, c.listKind, &id, &content), c.result);
        EXPECT_EQ(content, c.content);
    }
    // The lookups leave the file open after they return.
    EXPECT_NE(avi_file_IsOpen(avi_man_GetOrigPropFile(editor_->head.pAviFileMan)), 0u) << "opened for reading";

    struct {
        uint32_t kind, listKind, number, result, count;
    } folders[] = {{0, 0, 1, 0, 3}, {0, 0, 2, 0, 2}, {0, 0, 3, 4119, 0}, {0, 0, 0, 4119, 0},
                   {6, 0, 1, 4119, 0}, {0, 1, 1, 4119, 0}, {0, 2, 1, 4119, 0}};
    for (const auto& f : folders) {
        count = 9;
        EXPECT_EQ(avi_edit_GetFolderAt(editor_, f.kind, f.listKind, f.number, &count), f.result) << f.number;
        EXPECT_EQ(count, f.count) << f.number;
    }
    EXPECT_EQ(avi_edit_GetFolderContents(editor_, 6, 0, folder, 0, 1, listed), 4119u);
    // The place still held day5_[1] from the earlier listing, so the 0 was written by the refused
    // call itself.
    EXPECT_EQ(listed[0], 0u) << "the output zeroed first";
    EXPECT_EQ(avi_edit_GetFolderContents(editor_, 0, 2, folder, 0, 1, listed), 4119u);
    EXPECT_EQ(avi_edit_GetDateFolderAt(editor_, 0, 0, 0, &folder, &count), 4119u);
    EXPECT_EQ(folder, 0u);
}

TEST_F(AviEditLookup, WithoutThePropertyFileNothingIsFound) {
    stills();
    // The file is removed behind the editor's back, after the stills were added. Both lookups must
    // then fail, which shows that they go to the file, and their outputs must not keep the 9 they
    // started with.
    ASSERT_TRUE(std::filesystem::remove(sys::host_path(folder_ + "/AVF_INFO/AVIN0001.INP")));
    uint32_t count = 9;
    EXPECT_NE(avi_edit_GetFolderAt(editor_, 0, 0, 1, &count), 0u);
    EXPECT_EQ(count, 0u);
    const avi_ContentPosition id{1, 1};
    qmf_AviEntryId content = 9;
    EXPECT_NE(avi_edit_GetContent(editor_, 0, 0, &id, &content), 0u);
    EXPECT_EQ(content, 0u);
}

TEST_F(AviEditLookup, StepsCrossDateFoldersAndStopAtTheEnds) {
    stills();
    struct {
        Walk walk;
        avi_ContentPosition from;
        uint8_t moved;
        avi_ContentPosition to;
        qmf_AviEntryId entry;
    } cases[] = {
        {kBack, {2, 1}, 1, {1, 3}, day5_[2]},     // the last content of the folder before
        {kBack, {1, 3}, 1, {1, 2}, day5_[1]},
        {kBack, {1, 1}, 0, {0, 0}, 0},            // the first content does not move
        {kForward, {1, 3}, 1, {2, 1}, day6_[0]},  // the first content of the next folder
        {kForward, {1, 1}, 1, {1, 2}, day5_[1]},
        {kForward, {2, 2}, 0, {0, 0}, 0},         // the last content does not move
    };
    for (const auto& c : cases) {
        // Both settings must give the same result, because a still has no scenes to descend into.
        for (uint8_t descend = 0; descend < 2; ++descend) {
            const Step s = step(c.walk, 0, 0, descend, c.from, 0);
            EXPECT_EQ(s.result, 0u);
            // Standing at an end is told by moved, not by result, which was 0 in the check above.
            EXPECT_EQ(s.moved, c.moved) << c.from.dateNumber << "," << c.from.contentNumber;
            EXPECT_EQ(s.id.dateNumber, c.to.dateNumber);
            EXPECT_EQ(s.id.contentNumber, c.to.contentNumber);
            EXPECT_EQ(s.entry, c.entry);
            EXPECT_EQ(s.scene, 0u) << "stills have no scenes";
            EXPECT_EQ(s.children, 0u);
            EXPECT_EQ(s.left, 0u);
        }
    }
    // There are two date folders, so folder 3 does not exist. This is an error with 4119, unlike
    // the step from {2, 2}, which merely finds nothing further.
    const Step bad = step(kBack, 0, 0, 0, {3, 1}, 0);
    EXPECT_EQ(bad.result, 4119u) << "a starting id out of range";
    EXPECT_EQ(bad.moved, 0u);
}

TEST_F(AviEditLookup, DescendingStepsLandOnScenes) {
    // The content with scenes stands between two without, so one set of movies covers entering it
    // from either side and leaving it at either end.
    const qmf_AviEntryId first = add(1, 5, 0, "PRG001.MOD"), parent = add(1, 5, 1, "PRG002.MOD"),
                         last = add(1, 5, 2, "PRG003.MOD");
    // inner[0] is scene 1 and inner[2] is scene 3.
    const std::vector<qmf_AviEntryId> inner = scenes(parent, 3);
    struct {
        Walk walk;
        uint8_t descend;
        avi_ContentPosition from;
        uint32_t scene;
        avi_ContentPosition to;
        qmf_AviEntryId entry;
        // children is the scene count of a content newly stepped onto, and 0 for a step within the
        // same content. left equals children when the step stops on the content itself, and is 0
        // once it has gone down to a scene: landing on scene 3 gives 3 and 0, landing on the
        // parent gives 3 and 3.
        uint32_t newScene, children, left;
    } cases[] = {
        // onto the content with three scenes: its last (back) or first (forward) scene
        {kBack, 1, {1, 3}, 0, {1, 2}, inner[2], 3, 3, 0},
        {kForward, 1, {1, 1}, 0, {1, 2}, inner[0], 1, 3, 0},
        // without descending: the content itself with its scene count
        {kBack, 0, {1, 3}, 0, {1, 2}, parent, 0, 3, 3},
        {kForward, 0, {1, 1}, 0, {1, 2}, parent, 0, 3, 3},
        // within the content, scene by scene
        {kBack, 1, {1, 2}, 3, {1, 2}, inner[1], 2, 0, 0},
        {kBack, 0, {1, 2}, 2, {1, 2}, inner[0], 1, 0, 0},
        {kForward, 1, {1, 2}, 1, {1, 2}, inner[1], 2, 0, 0},
        {kForward, 0, {1, 2}, 2, {1, 2}, inner[2], 3, 0, 0},
        // out of it at its first and last scene
        {kBack, 1, {1, 2}, 1, {1, 1}, first, 0, 0, 0},
        {kForward, 1, {1, 2}, 3, {1, 3}, last, 0, 0, 0},
        // the scene walks descend when they start from a scene; a content without scenes is
        // scene 1 then
        {kPrevScene, 0, {1, 3}, 1, {1, 2}, inner[2], 3, 3, 0},
        {kPrevScene, 0, {1, 3}, 0, {1, 2}, parent, 0, 3, 3},
        {kNextScene, 0, {1, 1}, 1, {1, 2}, inner[0], 1, 3, 0},
        {kNextScene, 0, {1, 2}, 3, {1, 3}, last, 1, 0, 0},
        {kNextScene, 0, {1, 2}, 2, {1, 2}, inner[2], 3, 0, 0},
        {kPrevScene, 0, {1, 2}, 1, {1, 1}, first, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const Step s = step(c.walk, 1, 0, c.descend, c.from, c.scene);
        // The three contents share one date folder, so the content number is enough to tell the
        // rows apart in a failure message.
        const std::string where = std::to_string(c.walk) + " " + std::to_string(c.descend) + " {" +
                                  std::to_string(c.from.contentNumber) + "} scene " + std::to_string(c.scene);
        EXPECT_EQ(s.result, 0u) << where;
        EXPECT_EQ(s.moved, 1u) << where;
        EXPECT_EQ(s.id.contentNumber, c.to.contentNumber) << where;
        EXPECT_EQ(s.entry, c.entry) << where;
        EXPECT_EQ(s.scene, c.newScene) << where;
        EXPECT_EQ(s.children, c.children) << where;
        EXPECT_EQ(s.left, c.left) << where;
    }

    // the first and the last content of the list
    uint8_t found = 9;
    qmf_AviEntryId entry = 9;
    avi_ContentPosition id{9, 9};
    uint32_t children = 9;
    ASSERT_EQ(avi_edit_GetFirstContent(editor_, 1, 0, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(entry, first);
    EXPECT_EQ(id.dateNumber, 1u);
    EXPECT_EQ(id.contentNumber, 1u);
    // The steps above report 0 children for the same kind of content, so the two results must not
    // be compared directly.
    EXPECT_EQ(children, 1u) << "a content without scenes counts one";
    // Added after the table has run, because its rows expect the last movie to have no scenes.
    const std::vector<qmf_AviEntryId> lastScenes = scenes(last, 2);
    ASSERT_EQ(avi_edit_GetLastPosition(editor_, 1, 0, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 1u);
    // The position still names the content, {1, 3}, although the entry returned is that of its
    // second scene.
    EXPECT_EQ(id.contentNumber, 3u);
    EXPECT_EQ(children, 2u);
    EXPECT_EQ(entry, lastScenes[1]) << "its last scene";
    // A valid kind without contents succeeds with found 0, whereas kind 6 below is refused with
    // 4119.
    ASSERT_EQ(avi_edit_GetLastPosition(editor_, 0, 0, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 0u) << "no stills";
    EXPECT_EQ(entry, 0u);
    ASSERT_EQ(avi_edit_GetFirstContent(editor_, 0, 1, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 0u) << "no play lists";
    EXPECT_EQ(avi_edit_GetFirstContent(editor_, 6, 0, &found, &entry, &id, &children), 4119u);
}

TEST_F(AviEditLookup, AvchdContentsAreNotWalkedIntoScenes) {
    // a and b are of kind 2 and count as contents 1 and 2 of their own folder; the movie of kind 1
    // serves as the counterexample for the flag.
    const qmf_AviEntryId a = add(2, 5, 0), b = add(2, 5, 1), movie = add(1, 5, 2, "PRG001.MOD");
    uint8_t flag = 9;
    ASSERT_EQ(avi_edit_IsPlayListEntry(editor_, a, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(avi_edit_IsPlayListEntry(editor_, movie, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    EXPECT_NE(avi_edit_IsPlayListEntry(editor_, 0xFFFFFF, &flag), 0u) << "no such entry";
    EXPECT_EQ(flag, 0u);

    // descend is 1, yet the step lands on the content itself, since a play-list entry is not
    // opened into scenes.
    const Step back = step(kBack, 2, 0, 1, {1, 2}, 0);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.moved, 1u);
    EXPECT_EQ(back.entry, a);
    EXPECT_EQ(back.children, 0u) << "a play-list entry reports no scenes in the steps";
    // Starting from scene 1 makes this walk descend, and still the next whole content is returned.
    const Step forward = step(kNextScene, 2, 0, 0, {1, 1}, 1);
    EXPECT_EQ(forward.entry, b);
    EXPECT_EQ(forward.children, 0u);
    uint8_t found = 0;
    qmf_AviEntryId entry = 0;
    avi_ContentPosition id{};
    uint32_t children = 0;
    ASSERT_EQ(avi_edit_GetLastPosition(editor_, 2, 0, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(entry, b);
    EXPECT_EQ(children, 1u) << "and one at the ends";
}

TEST_F(AviEditLookup, PlayListsStepForwardInsideTheirList) {
    stills();
    // Lists of two, one and no contents. In a position the play list's number takes the place of
    // the date folder's, so {1, 2} is the second content of the first list, day6_[1].
    const std::vector<qmf_AviEntryId> lists = playLists(0, {{day5_[0], day6_[1]}, {day5_[2]}, {}});
    qmf_AviEntryId folder = 0;
    uint32_t count = 9;
    struct {
        uint32_t number;
        qmf_AviEntryId folder;
        uint32_t count;
    } numbers[] = {{1, lists[0], 2}, {2, lists[1], 1}, {3, lists[2], 0}};
    for (const auto& n : numbers) {
        ASSERT_EQ(avi_edit_GetDateFolderAt(editor_, 0, 1, n.number, &folder, &count), 0u) << n.number;
        EXPECT_EQ(folder, n.folder) << n.number;
        EXPECT_EQ(count, n.count) << n.number;
    }
    // the common routines find the same play lists
    for (const auto& n : numbers) {
        // The common routine takes the owner, the cache and the log in place of the editor, and
        // has to agree with the editor's own lookup on entry and count, also for the empty list.
        ASSERT_EQ(avi_common_GetFolderAt(&owner_, editor_->values.pEntryCache, &log_, 0, 1, n.number, &folder, &count), 0u)
            << n.number;
        EXPECT_EQ(folder, n.folder) << n.number;
        EXPECT_EQ(count, n.count) << n.number;
    }
    const avi_ContentPosition second{2, 1};
    qmf_AviEntryId common = 0;
    ASSERT_EQ(avi_common_GetContentAt(&owner_, editor_->values.pEntryCache, &log_, 0, 1, &second, &common, &count), 0u);
    EXPECT_EQ(common, day5_[2]);
    const avi_ContentPosition item{1, 2};
    qmf_AviEntryId content = 0;
    ASSERT_EQ(avi_edit_GetContent(editor_, 0, 1, &item, &content), 0u);
    EXPECT_EQ(content, day6_[1]);

    // {1, 2} is the end of the first list. Between date folders a forward step would go on;
    // between play lists it stays.
    const Step forward = step(kForward, 0, 1, 0, {1, 2}, 0);
    EXPECT_EQ(forward.result, 0u);
    EXPECT_EQ(forward.moved, 0u) << "not on to play list 2";
    // The backward step does cross over: from the start of list 2 it reaches the last content of
    // list 1. The two directions differ here, so a change to one must not be copied blindly to the
    // other.
    const Step back = step(kBack, 0, 1, 0, {2, 1}, 0);
    EXPECT_EQ(back.moved, 1u);
    EXPECT_EQ(back.id.dateNumber, 1u);
    EXPECT_EQ(back.id.contentNumber, 2u);
    EXPECT_EQ(back.entry, day6_[1]);

    // the last play list is empty: no last item
    uint8_t found = 9;
    qmf_AviEntryId entry = 9;
    avi_ContentPosition id{9, 9};
    uint32_t children = 9;
    // The lookup takes the last list as it is and does not fall back to list 2, which has a
    // content.
    ASSERT_EQ(avi_edit_GetLastPosition(editor_, 0, 1, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(entry, 0u);
    ASSERT_EQ(avi_edit_GetFirstContent(editor_, 0, 1, &found, &entry, &id, &children), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(entry, day5_[0]);
}

TEST_F(AviEditLookup, FirstContentOfTheNewestDateFolder) {
    uint8_t flag = 9;
    ASSERT_EQ(avi_edit_IsFirstOfLastDateFolder(editor_, 0, 1, &flag), 0u);
    EXPECT_EQ(flag, 0u) << "no date folder";
    stills();
    struct {
        // day5_[0] is the first of its folder too, but that folder is not the newest, so both
        // conditions have to hold.
        qmf_AviEntryId entry;
        uint8_t flag;
    } cases[] = {{day6_[0], 1}, {day6_[1], 0}, {day5_[0], 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(avi_edit_IsFirstOfLastDateFolder(editor_, 0, c.entry, &flag), 0u);
        EXPECT_EQ(flag, c.flag) << c.entry;
    }
    // a newest folder without contents is not as the index should be
    qmf_AviEntryId empty = 0;
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index(), avi_cache_GetCategoryFolder(editor_->values.pEntryCache, 0), 5,
                                           kQmfAviHoldsMovies, 0, kQmfAviZoneDefault, 4, &empty),
              0u);
    // The newest folder is taken from the cache, so the empty folder has to be entered there by
    // hand; appending it to the index is not enough for this check.
    avi_cache_SetLastDateFolder(editor_->values.pEntryCache, 0, empty);
    // An empty newest folder gives 4104, apart from the 4119 for kind 6, whose number is refused
    // as an argument.
    EXPECT_EQ(avi_edit_IsFirstOfLastDateFolder(editor_, 0, day6_[0], &flag), 4104u);
    EXPECT_EQ(avi_edit_IsFirstOfLastDateFolder(editor_, 6, day6_[0], &flag), 4119u);
}

TEST_F(AviEditLookup, NullArgumentsGiveTheInternalFailure) {
    qmf_AviEntryId entry = 0;
    uint32_t n = 0;
    uint8_t flag = 0;
    // No contents are added in this test, so a lookup of {1, 1} would end in 4119. Getting 4114
    // shows that the null argument is noticed before any search.
    const avi_ContentPosition id{1, 1};
    avi_ContentPosition to{};
    EXPECT_EQ(avi_edit_IsPlayListEntry(nullptr, 1, &flag), 4114u);
    EXPECT_EQ(avi_edit_GetFolderContents(nullptr, 0, 0, 1, 0, 1, &entry), 4114u);
    EXPECT_EQ(avi_edit_GetDateFolderAt(nullptr, 0, 0, 1, &entry, &n), 4114u);
    EXPECT_EQ(avi_edit_GetFolderAt(nullptr, 0, 0, 1, &n), 4114u);
    EXPECT_EQ(avi_edit_GetContentAt(editor_, 0, 0, nullptr, &entry, &n), 4114u);
    EXPECT_EQ(avi_edit_GetContent(nullptr, 0, 0, &id, &entry), 4114u);
    EXPECT_EQ(avi_edit_IsFirstOfLastDateFolder(editor_, 0, 1, nullptr), 4114u);
    // Here the missing argument is an output and not the editor or the position; both sorts give
    // the same code.
    EXPECT_EQ(avi_edit_StepBack(editor_, 0, 0, 0, &id, 0, nullptr, &entry, &to, &n, &n, &n), 4114u);
    EXPECT_EQ(avi_edit_StepForward(nullptr, 0, 0, 0, &id, 0, &flag, &entry, &to, &n, &n, &n), 4114u);
    EXPECT_EQ(avi_edit_GetPrevScene(editor_, 0, 0, nullptr, 0, &flag, &entry, &to, &n, &n, &n), 4114u);
    EXPECT_EQ(avi_edit_GetNextScene(editor_, 0, 0, &id, 0, &flag, nullptr, &to, &n, &n, &n), 4114u);
    EXPECT_EQ(avi_edit_GetLastPosition(nullptr, 0, 0, &flag, &entry, &to, &n), 4114u);
    EXPECT_EQ(avi_edit_GetFirstContent(editor_, 0, 0, &flag, &entry, nullptr, &n), 4114u);
}

}  // namespace edit_lookup_test
