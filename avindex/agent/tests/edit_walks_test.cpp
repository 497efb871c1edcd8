// The editor's walks over a category's list, over contents registered through the editor
// with their files in a root folder of the sandbox: steps forwards and backwards past
// missing and changed files and through member files, the AVCHD clips' steps, the content at
// an offset, the nearest earlier content not listed and the last content.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "avindex/sdk/avi_sdk.h"

namespace edit_walks_test {

// The cases' names are short: the case's folder is named after its case, and the index
// file's path in it must stay within the file manager's 99 characters.
class AviEditWalks : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        std::strcpy(editor_->head.prefix, kMedium);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(kMedium), ec);
        AviContentCase::TearDown();
    }
    // The entry named "100MSDCF/<name>" under DCIM, of the size the index records; its file
    // on the medium of that size, of another, or missing.
    enum class File { Same, Other, Missing };
    void file(qmf_AviEntryId entry, const std::string& name, uint32_t size, File kind) {
        const std::string rel = "100MSDCF/" + name;
        uint8_t data21[21] = {};
        std::memcpy(data21, rel.c_str(), rel.size() < 21 ? rel.size() : 21);
        ASSERT_EQ(qmf_AviApi_SetContentStringData(index(), entry, 2, data21), 0u);
        ASSERT_EQ(qmf_AviApi_SetContentDuration(index(), entry, 0, size), 0u);
        if (kind == File::Missing) return;
        const std::string path = sys::host_path(std::string(kMedium) + "/DCIM/" + rel, true);
        std::ofstream(path).close();
        std::filesystem::resize_file(path, kind == File::Same ? size : size + 1);
    }
    qmf_AviEntryId still(uint8_t day, uint8_t second, uint32_t size, File kind = File::Same) {
        const std::string name = "S" + std::to_string(day) + "_" + std::to_string(second) + ".JPG";
        const qmf_AviEntryId content = add(0, day, second, ("100MSDCF/" + name).c_str(), 1000u * second);
        file(content, name, size, kind);
        return content;
    }
    struct Walk {
        uint32_t result;
        uint8_t found;
        std::string path;
        avi_ContentPosition position;
        uint32_t member, members, duration;
        avi_ContentFileRecord file;
    };
    Walk walk(bool back, uint32_t category, avi_ContentPosition from, uint32_t member, uint32_t steps,
              uint32_t listKind = 0) {
        Walk w{};
        char path[64];
        std::memset(path, 'x', sizeof path);
        w.found = 9;
        w.result = back ? avi_edit_GetPrevContent(editor_, category, listKind, &from, member, steps, sizeof path,
                                                  &w.found, path, &w.position, &w.member, &w.members, &w.duration,
                                                  &w.file)
                        : avi_edit_GetNextContent(editor_, category, listKind, &from, member, steps, sizeof path,
                                                  &w.found, path, &w.position, &w.member, &w.members, &w.duration,
                                                  &w.file);
        w.path.assign(path, strnlen(path, sizeof path));
        return w;
    }
    static constexpr const char* kMedium = "/aviwalks";
};

TEST_F(AviEditWalks, StillSteps) {
    // The 5th: four stills, the fourth missing on the medium; the 6th: two, the second of
    // another size than the index records.
    still(5, 1, 101);
    still(5, 2, 102);
    still(5, 3, 103);
    still(5, 4, 104, File::Missing);
    still(6, 5, 105);
    still(6, 6, 106, File::Other);
    struct {
        bool back;
        avi_ContentPosition from;
        uint32_t steps;
        uint32_t result;
        uint8_t found;
        avi_ContentPosition to;
        uint8_t second;  // the target's name and size
    } cases[] = {
        {false, {1, 1}, 0, 0, 1, {1, 1}, 1}, {false, {1, 1}, 1, 0, 1, {1, 2}, 2},
        {false, {1, 1}, 3, 0, 1, {2, 1}, 5},  // the missing fourth takes no step
        {false, {1, 1}, 4, 0, 0, {0, 0}, 0},  // nor the changed last: past the end
        {true, {2, 1}, 1, 0, 1, {1, 3}, 3},   {true, {2, 1}, 3, 0, 1, {1, 1}, 1},
        {true, {2, 1}, 4, 0, 0, {0, 0}, 0},  // more steps than earlier contents
        {false, {1, 4}, 1, AVI_ERR_RANGE, 0, {0, 0}, 0},  // from the missing one
        {true, {2, 2}, 1, AVI_ERR_RANGE, 0, {0, 0}, 0},   // from the changed one
    };
    for (const auto& c : cases) {
        const Walk w = walk(c.back, 0, c.from, 0, c.steps);
        const std::string what = std::string(c.back ? "back " : "on ") + std::to_string(c.from.dateNumber) + "/" +
                                 std::to_string(c.from.contentNumber) + " by " + std::to_string(c.steps);
        EXPECT_EQ(w.result, c.result) << what;
        EXPECT_EQ(w.found, c.found) << what;
        EXPECT_EQ(w.position.dateNumber, c.to.dateNumber) << what;
        EXPECT_EQ(w.position.contentNumber, c.to.contentNumber) << what;
        EXPECT_EQ(w.member, 0u) << what;
        EXPECT_EQ(w.members, 0u) << what;
        if (c.found == 0) {
            EXPECT_TRUE(w.path.empty()) << what;
            continue;
        }
        const std::string name = "S" + std::to_string(c.to.dateNumber + 4) + "_" + std::to_string(c.second) + ".JPG";
        EXPECT_EQ(w.path, std::string(kMedium) + "/DCIM/100MSDCF/" + name) << what;
        EXPECT_EQ(w.duration, 1000u * c.second) << what;
        EXPECT_EQ(w.file.size, 100u + c.second) << what;
        EXPECT_EQ(w.file.readOnly, 0u) << what;
    }
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "no walk found the index damaged";
    // A judge that is not strict takes the changed file for consistent: it is a step and a start.
    editor_->strictJudge = 0;
    const Walk on = walk(false, 0, {1, 1}, 0, 4);
    EXPECT_EQ(on.result, 0u);
    EXPECT_EQ(on.found, 1u);
    EXPECT_EQ(on.position.dateNumber, 2u);
    EXPECT_EQ(on.position.contentNumber, 2u);
    EXPECT_EQ(on.file.size, 107u) << "the changed file's size on the medium";
    const Walk back = walk(true, 0, {2, 2}, 0, 1);
    EXPECT_EQ(back.result, 0u);
    EXPECT_EQ(back.position.contentNumber, 1u);
}

TEST_F(AviEditWalks, MemberSteps) {
    // A movie of three member files on the 5th, a plain one on the 6th; their files under
    // DCIM, whose root folder a still's registration names in the index.
    add(0, 4, 1);
    const qmf_AviEntryId movie = add(1, 5, 1, "MP_ROOT/MOV00001.MPG");
    const std::vector<qmf_AviEntryId> members = scenes(movie, 3);
    for (uint32_t i = 0; i < 3; ++i) file(members[i], "M" + std::to_string(i + 1) + ".MPG", 201 + i, File::Same);
    const qmf_AviEntryId plain = add(1, 6, 2, "MP_ROOT/MOV00002.MPG");
    file(plain, "P.MPG", 300, File::Same);
    struct {
        bool back;
        avi_ContentPosition from;
        uint32_t member, steps, result;
        avi_ContentPosition to;
        uint32_t toMember;
        const char* name;
        uint64_t size;
    } cases[] = {
        {false, {1, 1}, 1, 1, 0, {1, 1}, 2, "M2.MPG", 202}, {false, {1, 1}, 1, 2, 0, {1, 1}, 3, "M3.MPG", 203},
        {false, {1, 1}, 3, 1, 0, {2, 1}, 0, "P.MPG", 300},  // from the last member to the next content
        {true, {2, 1}, 0, 1, 0, {1, 1}, 3, "M3.MPG", 203},  // back onto the last member
        {true, {2, 1}, 0, 3, 0, {1, 1}, 1, "M1.MPG", 201},
        {false, {1, 1}, 0, 1, AVI_ERR_RANGE, {0, 0}, 0, "", 0},  // members are addressed by number
        {false, {1, 1}, 4, 1, AVI_ERR_RANGE, {0, 0}, 0, "", 0},
        {false, {2, 1}, 1, 1, AVI_ERR_RANGE, {0, 0}, 0, "", 0},  // no members
    };
    for (const auto& c : cases) {
        const Walk w = walk(c.back, 1, c.from, c.member, c.steps);
        const std::string what = std::string(c.back ? "back " : "on ") + std::to_string(c.from.dateNumber) + "/" +
                                 std::to_string(c.member) + " by " + std::to_string(c.steps);
        EXPECT_EQ(w.result, c.result) << what;
        EXPECT_EQ(w.found, c.result == 0 ? 1u : 0u) << what;
        EXPECT_EQ(w.position.dateNumber, c.to.dateNumber) << what;
        EXPECT_EQ(w.member, c.toMember) << what;
        EXPECT_EQ(w.members, c.toMember != 0 ? 3u : 0u) << what;
        if (c.result != 0) continue;
        EXPECT_EQ(w.path, std::string(kMedium) + "/DCIM/100MSDCF/" + c.name) << what;
        EXPECT_EQ(w.file.size, c.size) << what;
    }
    // One member missing: the whole movie is passed over.
    std::filesystem::remove(sys::host_path(std::string(kMedium) + "/DCIM/100MSDCF/M2.MPG"));
    const Walk w = walk(true, 1, {2, 1}, 0, 1);
    EXPECT_EQ(w.result, 0u);
    EXPECT_EQ(w.found, 0u);
}

TEST_F(AviEditWalks, DamagedAndRefused) {
    still(5, 1, 101);
    struct {
        uint32_t category, listKind, result;
    } refused[] = {{6, 0, AVI_ERR_RANGE}, {0, 1, AVI_ERR_RANGE}, {1, 2, AVI_ERR_INTERNAL}};
    for (const auto& c : refused) {
        EXPECT_EQ(walk(false, c.category, {1, 1}, 0, 1, c.listKind).result, c.result) << c.category;
        EXPECT_EQ(walk(true, c.category, {1, 1}, 0, 1, c.listKind).result, c.result) << c.category;
    }
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    // A position outside the index: nothing found, the index taken for damaged and the editor
    // broken.
    const Walk w = walk(false, 0, {9, 1}, 0, 1);
    EXPECT_EQ(w.result, 0u);
    EXPECT_EQ(w.found, 0u);
    EXPECT_EQ(avi_edit_GetState(editor_), 10u);
    EXPECT_EQ(editor_->head.pFileState->GetState(), CS_AviFileState::NEED_FORMAT) << "the accessor's file state";
    uint32_t count = 0;
    EXPECT_EQ(avi_edit_GetContentCount(editor_, 0, &count), AVI_ERR_STATE);
    EXPECT_EQ(walk(false, 0, {1, 1}, 0, 0).result, AVI_ERR_STATE);
    avi_edit_SetState(editor_, 0);
    editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
    EXPECT_EQ(avi_edit_GetNextContent(nullptr, 0, 0, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
              AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditWalks, AvchdSteps) {
    const qmf_AviEntryId clips[3] = {add(2, 5, 1, "", 1000), add(2, 5, 2, "", 2000), add(2, 6, 1, "", 3000)};
    const qmf_AviEntryId mpls = add(0, 7, 1);
    for (qmf_AviEntryId clip : clips) ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), mpls, clip), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, mpls, 1, 3), 0u);
    struct {
        bool back;
        avi_ContentPosition from;
        uint32_t steps;
        uint8_t found;
        avi_ContentPosition to;
        uint32_t mark, duration;
    } cases[] = {
        {false, {1, 1}, 0, 1, {1, 1}, 1, 1000}, {false, {1, 1}, 2, 1, {2, 1}, 3, 3000},
        {true, {2, 1}, 1, 1, {1, 2}, 2, 2000},  {false, {1, 1}, 3, 0, {0, 0}, 0, 0},
        {true, {1, 1}, 1, 0, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t found = 9;
        uint32_t mark = 9, duration = 9;
        avi_ContentPosition to{9, 9};
        EXPECT_EQ(c.back ? avi_edit_GetPrevAvchdContent(editor_, 0, &c.from, c.steps, &found, &mark, &to, &duration)
                         : avi_edit_GetNextAvchdContent(editor_, 0, &c.from, c.steps, &found, &mark, &to, &duration),
                  0u);
        EXPECT_EQ(found, c.found) << c.steps;
        EXPECT_EQ(mark, c.mark) << c.steps;
        EXPECT_EQ(to.dateNumber, c.to.dateNumber) << c.steps;
        EXPECT_EQ(to.contentNumber, c.to.contentNumber) << c.steps;
        EXPECT_EQ(duration, c.duration) << c.steps;
    }
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    uint8_t found = 0;
    uint32_t mark = 0, duration = 0;
    avi_ContentPosition to{};
    const avi_ContentPosition first{1, 1};
    EXPECT_EQ(avi_edit_GetNextAvchdContent(editor_, 2, &first, 1, &found, &mark, &to, &duration), AVI_ERR_INTERNAL);
}

TEST_F(AviEditWalks, OffsetUnlistedAndLast) {
    // The 5th three stills, the 6th two, the 7th one.
    std::vector<qmf_AviEntryId> s = {still(5, 1, 1), still(5, 2, 1), still(5, 3, 1),
                                     still(6, 4, 1), still(6, 5, 1), still(7, 6, 1)};
    struct {
        avi_ContentPosition start;
        uint32_t offset;
        avi_ContentPosition to;
        int index;  // into s, -1 none
    } offsets[] = {
        {{1, 2}, 1, {1, 3}, 2}, {{1, 2}, 2, {2, 1}, 3}, {{1, 2}, 4, {3, 1}, 5},
        {{1, 2}, 5, {0, 0}, -1},  // past the last content
        {{2, 1}, 0, {2, 1}, 3}, {{1, 1}, 0xFFFFFFFF, {0, 0}, -1},
    };
    for (const auto& c : offsets) {
        qmf_AviEntryId entry = 9;
        avi_ContentPosition to{9, 9};
        avi_DateTime when{};
        EXPECT_EQ(avi_edit_GetContentAtOffset(editor_, 0, &c.start, c.offset, &entry, &to, &when), 0u) << c.offset;
        EXPECT_EQ(entry, c.index < 0 ? 0 : s[c.index]) << c.offset;
        EXPECT_EQ(to.dateNumber, c.to.dateNumber) << c.offset;
        EXPECT_EQ(to.contentNumber, c.to.contentNumber) << c.offset;
        if (c.index >= 0) {
            EXPECT_EQ(when.td, 540);
            EXPECT_EQ(when.second, c.index + 1) << c.offset;
        }
    }
    qmf_AviEntryId entry = 9;
    avi_ContentPosition to{};
    avi_DateTime when{};
    const avi_ContentPosition first{1, 1};
    EXPECT_EQ(avi_edit_GetContentAtOffset(editor_, 4, &first, 0, &entry, &to, &when), 0u) << "no MP4 contents";
    EXPECT_EQ(entry, 0u);
    // Back from the 6th's first past the listed ones.
    const avi_ContentPosition from{2, 1};
    const qmf_AviEntryId listed[2] = {s[3], s[2]};
    EXPECT_EQ(avi_edit_FindPrevUnlistedContent(editor_, 0, &from, 2, listed, &entry, &when), 0u);
    EXPECT_EQ(entry, s[1]);
    EXPECT_EQ(when.second, 2u);
    EXPECT_EQ(avi_edit_FindPrevUnlistedContent(editor_, 0, &from, 0, nullptr, &entry, &when), 0u);
    EXPECT_EQ(entry, s[3]) << "nothing listed: the content itself";
    EXPECT_EQ(avi_edit_FindPrevUnlistedContent(editor_, 0, &from, 6, s.data(), &entry, &when), 0u);
    EXPECT_EQ(entry, 0u) << "every earlier one listed";
    EXPECT_EQ(when.year, 0u);
    // The last content: a still, then a movie's last member file.
    uint8_t found = 9;
    uint32_t members = 9;
    EXPECT_EQ(avi_edit_GetLastContent(editor_, 0, &found, &entry, &to, &members, &when), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(entry, s[5]);
    EXPECT_EQ(to.dateNumber, 3u);
    EXPECT_EQ(to.contentNumber, 1u);
    EXPECT_EQ(members, 0u);
    EXPECT_EQ(when.day, 7u);
    EXPECT_EQ(avi_edit_GetLastContent(editor_, 1, &found, &entry, &to, &members, &when), 0u);
    EXPECT_EQ(found, 0u) << "no movies yet";
    const qmf_AviEntryId movie = add(1, 5, 9, "MP_ROOT/MOV00001.MPG");
    const std::vector<qmf_AviEntryId> parts = scenes(movie, 2);
    EXPECT_EQ(avi_edit_GetLastContent(editor_, 1, &found, &entry, &to, &members, &when), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(entry, parts[1]);
    EXPECT_EQ(members, 2u);
    EXPECT_EQ(avi_edit_GetLastContent(editor_, 6, &found, &entry, &to, &members, &when), AVI_ERR_RANGE);
}

}  // namespace edit_walks_test

namespace edit_walks_test {

TEST_F(AviEditWalks, AvchdByReference) {
    // Two MPLS entries: the first's marks the clips of the 5th, the second's the 6th's.
    const qmf_AviEntryId clips[3] = {add(2, 5, 1, "", 90000), add(2, 5, 2, "", 180000), add(2, 6, 3, "", 270000)};
    const qmf_AviEntryId first = add(0, 7, 1), second = add(0, 7, 2);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, clips[0]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, clips[1]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), second, clips[2]), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, first, 1, 2), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, second, 2, 1), 0u);
    uint32_t durations[3] = {};
    for (int i = 0; i < 3; ++i) {
        uint8_t overflow = 0;
        ASSERT_EQ(avi_edit_GetContentDuration(editor_, clips[i], &durations[i], &overflow), 0u);
    }
    ASSERT_NE(durations[0], durations[1]);
    struct {
        uint32_t mpls, place;
        int clip;  // whose duration and date-time are asked for
        uint8_t day, second;
        uint32_t maximum;
        uint8_t found;
        avi_ContentPosition at;
    } cases[] = {
        {1, 0, 2, 6, 3, 0, 1, {2, 1}}, {0, 1, 1, 5, 2, 0, 1, {1, 2}}, {0, 0, 0, 5, 1, 0, 1, {1, 1}},
        {0, 0, 0, 5, 1, 2, 0, {0, 0}},  // two steps reach only the newest two
        {0, 0, 1, 5, 1, 0, 0, {0, 0}},  // another duration
        {0, 0, 0, 5, 9, 0, 0, {0, 0}},  // another time
        {0, 1, 0, 5, 1, 0, 0, {0, 0}},  // another mark
        {5, 0, 0, 5, 1, 0, 0, {0, 0}},  // no such MPLS entry
    };
    for (const auto& c : cases) {
        const avi_DateTime when{540, 2009, 3, c.day, 12, 0, c.second};
        uint8_t found = 9;
        avi_ContentPosition at{9, 9};
        EXPECT_EQ(avi_edit_FindAvchdContentByReference(editor_, c.mpls, c.place, durations[c.clip], &when, c.maximum,
                                                       &found, &at),
                  0u)
            << c.mpls << " " << c.place << " " << c.clip;
        EXPECT_EQ(found, c.found) << c.mpls << " " << c.place << " " << c.clip;
        EXPECT_EQ(at.dateNumber, c.at.dateNumber) << c.mpls << " " << c.place << " " << c.clip;
        EXPECT_EQ(at.contentNumber, c.at.contentNumber) << c.mpls << " " << c.place << " " << c.clip;
    }
    // A clip on the way referenced by two MPLS entries: not the index the editor expects.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), second, clips[1]), 0u);
    const avi_DateTime when{540, 2009, 3, 5, 12, 0, 1};
    uint8_t found = 9;
    avi_ContentPosition at{};
    EXPECT_EQ(avi_edit_FindAvchdContentByReference(editor_, 0, 0, durations[0], &when, 0, &found, &at),
              AVI_ERR_UNEXPECTED);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(avi_edit_FindAvchdContentByReference(editor_, 0, 0, durations[0], nullptr, 0, &found, &at),
              AVI_ERR_RANGE);
}

}  // namespace edit_walks_test

namespace edit_walks_test {

TEST_F(AviEditWalks, SearchesByName) {
    // Stills: DSC00001 on the 5th, DSC00002 on the 5th and 6th; movies MOV00001 (5th) and
    // MOV00002 (6th). Each is recorded with size 0x100000200 and its file's modification
    // time at 10:00 of its day.
    add(0, 5, 1, "100MSDCF/DSC00001.JPG");
    add(0, 5, 2, "100MSDCF/DSC00002.JPG");
    add(0, 6, 1, "100MSDCF/DSC00002.JPG");
    const qmf_AviEntryId m1 = add(1, 5, 1, "MP_ROOT/MOV00001.MPG", 90000);
    add(1, 6, 1, "MP_ROOT/MOV00002.MPG", 180000);
    uint32_t length = 0;
    uint8_t overflow = 0;
    ASSERT_EQ(avi_edit_GetContentDuration(editor_, m1, &length, &overflow), 0u);
    const uint32_t right[2] = {0x200, 1}, wrong[2] = {0x200, 0};
    struct {
        uint8_t root;
        const char* name;
        const uint32_t* size;
        uint8_t day, second;  // the caller's time stamp at 10:00
        uint32_t maximum;
        uint8_t found;
        avi_ContentPosition at;
    } stills[] = {
        {2, "100MSDCF/DSC00002.JPG", right, 6, 1, 0, 1, {2, 1}},  // both match: the newer
        {2, "100MSDCF/DSC00002.JPG", right, 9, 9, 0, 1, {2, 1}},  // the size alone suffices
        {2, "100MSDCF/DSC00002.JPG", wrong, 5, 2, 0, 1, {1, 2}},  // the older one's time, another size
        {2, "100MSDCF/DSC00002.JPG", wrong, 9, 9, 0, 0, {0, 0}},  // neither
        {2, "100MSDCF/DSC00001.JPG", right, 5, 1, 0, 1, {1, 1}},
        {2, "100MSDCF/DSC00001.JPG", right, 5, 1, 2, 0, {0, 0}},  // two steps reach only the newest two
        {2, "100MSDCF/DSC00001.JPG", right, 5, 1, 3, 1, {1, 1}},
        {1, "100MSDCF/DSC00001.JPG", right, 5, 1, 0, 0, {0, 0}},  // another root
        {2, "100MSDCF/DSC00003.JPG", right, 5, 1, 0, 0, {0, 0}},
    };
    for (const auto& c : stills) {
        avi_NameRecord name{};
        name.rootKind = c.root;
        std::strncpy(name.relativeName, c.name, sizeof name.relativeName - 1);
        const avi_DateTime stamp{0, 2009, 3, c.day, 10, 0, c.second};
        uint8_t found = 9;
        avi_ContentPosition at{9, 9};
        EXPECT_EQ(avi_edit_FindContentByName(editor_, &name, c.size, &stamp, c.maximum, &found, &at), 0u)
            << c.name << " " << int(c.day) << " " << c.maximum;
        EXPECT_EQ(found, c.found) << c.name << " " << int(c.day) << " " << c.maximum;
        EXPECT_EQ(at.dateNumber, c.at.dateNumber) << c.name << " " << int(c.day) << " " << c.maximum;
        EXPECT_EQ(at.contentNumber, c.at.contentNumber) << c.name << " " << int(c.day) << " " << c.maximum;
    }
    // An M2PS content also by its duration and creation time; its size must agree.
    struct {
        const char* name;
        uint32_t duration;
        uint8_t second;
        const uint32_t* size;
        uint8_t found;
    } movies[] = {
        {"MP_ROOT/MOV00001.MPG", length, 1, right, 1},
        {"MP_ROOT/MOV00001.MPG", length, 1, wrong, 0},
        {"MP_ROOT/MOV00001.MPG", length + 1, 1, right, 0},  // another duration
        {"MP_ROOT/MOV00001.MPG", length, 2, right, 0},      // another creation time
        {"MP_ROOT/MOV00003.MPG", length, 1, right, 0},
    };
    for (const auto& c : movies) {
        avi_NameRecord name{};
        name.rootKind = 1;
        std::strncpy(name.relativeName, c.name, sizeof name.relativeName - 1);
        const avi_DateTime creation{540, 2009, 3, 5, 12, 0, c.second};
        const avi_DateTime stamp{0, 2009, 3, 5, 10, 0, 1};
        uint8_t found = 9;
        avi_ContentPosition at{9, 9};
        uint32_t members = 9;
        EXPECT_EQ(avi_edit_FindM2psContentByName(editor_, &name, c.duration, &creation, c.size, &stamp, 0, &found, &at,
                                                 &members),
                  0u)
            << c.name << " " << c.duration << " " << int(c.second);
        EXPECT_EQ(found, c.found) << c.name << " " << c.duration << " " << int(c.second);
        EXPECT_EQ(at.dateNumber, c.found) << c.name;
        EXPECT_EQ(at.contentNumber, c.found) << c.name;
        EXPECT_EQ(members, 0u) << c.name;
    }
    const avi_DateTime stamp{};
    avi_NameRecord name{};
    uint8_t found = 9;
    avi_ContentPosition at{};
    EXPECT_EQ(avi_edit_FindContentByName(editor_, nullptr, right, &stamp, 0, &found, &at), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_FindContentByName(editor_, &name, nullptr, &stamp, 0, &found, &at), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_FindM2psContentByName(editor_, &name, 0, nullptr, right, &stamp, 0, &found, &at, nullptr),
              AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_FindContentByName(nullptr, &name, right, &stamp, 0, &found, &at), AVI_ERR_NULL_HANDLE);
    avi_edit_SetState(editor_, 5);
    EXPECT_EQ(avi_edit_FindContentByName(editor_, &name, right, &stamp, 0, &found, &at), AVI_ERR_STATE);
    avi_edit_SetState(editor_, 0);
}

TEST_F(AviEditWalks, SearchWithoutContents) {
    avi_NameRecord name{};
    name.rootKind = 2;
    const uint32_t size[2] = {};
    const avi_DateTime stamp{};
    uint8_t found = 9;
    avi_ContentPosition at{9, 9};
    uint32_t members = 9;
    EXPECT_EQ(avi_edit_FindContentByName(editor_, &name, size, &stamp, 0, &found, &at), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(avi_edit_FindM2psContentByName(editor_, &name, 0, &stamp, size, &stamp, 0, &found, &at, &members), 0u);
    EXPECT_EQ(found + members + at.dateNumber, 0u);
}

}  // namespace edit_walks_test
