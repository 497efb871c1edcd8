// The accessor's difference-dubbing methods and the content operations it logs, over an
// editor made as the accessor makes it and held by the accessor in EDITOR_MODE, with a
// flash-information object kept in memory: the gate of every method outside the editor's
// mode, the arguments each refuses (before the gate), the editor's answers handed back
// converted, the dubbing records read and kept, and the events and record dumps the methods
// write into the binary log.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "avindex/agent/tests/avi_editor_case.h"
#include "flashbackup/flashinfo/cs_flash_records.h"
#include "platform/posix/blog.h"
#include "platform/sys/sys.h"

namespace acsr_api_dubbing_test {

// Fixture for the accessor's dubbing methods. The accessor borrows flash_, and a case picks the
// mode through HoldEditorForCases: editor_ for the editor's mode, nullptr for idle. The data
// members are the arguments and outputs of the calls in calls(), so successive calls overwrite one
// another's results and a case that inspects outputs runs preset() first.
class AviAcsrDubbingApi : public AviEditorCase {
protected:
    void SetUp() override {
        AviEditorCase::SetUp();
        // Only the flash information is held here. The editor is left out on purpose: a case that
        // makes no hold call starts in NOT_INIT, which the first gate case relies on, and the
        // others hold editor_ themselves.
        owner_.HoldFlashIfForCases(&flash_);
    }
    void TearDown() override {
        // Both borrowed pointers are dropped before the base case is torn down. flash_ is a member
        // of this class and is destroyed ahead of the base's members, so the accessor must not
        // keep pointing at it.
        owner_.HoldFlashIfForCases(nullptr);
        owner_.HoldEditorForCases(nullptr);
        AviEditorCase::TearDown();
    }
    // The medium's original property file, so that the editor's reads open it.
    void original() {
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
        // The folders come first because ofstream creates none. The file is opened and closed at
        // once, so it exists with no bytes in it; that is enough for the editor to answer the key
        // request in the update case, which fails with AVI_ERR_INTERNAL where the file is absent.
        std::ofstream(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INP")).close();
    }
    // One accessor call with its arguments bound; the name only labels failure messages.
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // Every method of the family with every pointer it takes given and a kind of 2.
    std::vector<Call> calls() {
        // The order and the argument values are a contract with the editors table of the
        // conversion case, which pairs the two by index. A method added, moved or given another
        // value here needs the same change there. The lambdas capture this and write into the
        // fixture's members, so the vector must not outlive the fixture.
        return {
            {"GetDifferenceDubbingContent", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingContent(0, 2, &pos_, 7, &b1_, data_); }},
            {"CheckDifferenceDubbingInfo", [this](CS_AviAcsr& a) { return a.CheckDifferenceDubbingInfo(0, 2, &b1_, &b2_); }},
            {"UpdateDifferenceDubbingInfo", [](CS_AviAcsr& a) { return a.UpdateDifferenceDubbingInfo(0, 2); }},
            {"SetDifferenceDubbingInfo", [this](CS_AviAcsr& a) { return a.SetDifferenceDubbingInfo(0, 2, &pos_, 7, 3, 1, data_); }},
            {"WriteSubEntryTable184", [this](CS_AviAcsr& a) { return a.WriteSubEntryTable184(1, 2, 3, rec1_, rec2_, rec3_, 4, &w1_, &outPos_, &b1_); }},
            {"GetContentProfileInfo", [this](CS_AviAcsr& a) { return a.GetContentProfileInfo(&pos_, 0, rec1_, rec2_, rec3_); }},
            {"GetContentProfileRecords182", [this](CS_AviAcsr& a) { return a.GetContentProfileRecords182(5, &pos_, 7, rec1_, rec2_, rec3_, rec4_, 2); }},
            {"GetContentProfileRecords181", [this](CS_AviAcsr& a) { return a.GetContentProfileRecords181(5, &pos_, 7, rec1_, rec2_, rec3_, rec4_, 2); }},
            {"GetIndexFileCapacity180", [this](CS_AviAcsr& a) { return a.GetIndexFileCapacity180(1, &w1_, &w2_, &w3_); }},
            {"GetIndexFileCapacity179", [this](CS_AviAcsr& a) { return a.GetIndexFileCapacity179(1, 2, &w1_, &w2_, &w3_); }},
            {"GetIndexFileCapacity178", [this](CS_AviAcsr& a) { return a.GetIndexFileCapacity178(1, &w1_, &w2_, &w3_); }},
            {"GetContentAccessInfo177", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo177(&pos_, 1, sizeof text_, text_, &size_, rec1_, rec2_, &w1_, pair_, &b1_, &outPos_, &w2_, &w3_); }},
            {"GetContentReferences176", [this](CS_AviAcsr& a) { return a.GetContentReferences176(&pos_, &w1_, &b1_, &outPos_, &w2_); }},
            {"GetDifferenceDubbingList", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingList(0, 2, &b1_, &w1_, &outPos_, &w2_, &b2_, data_); }},
            {"GetContentAccessInfo174", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo174(&pos_, 1, sizeof text_, text_, &size_, rec1_, rec2_, &w1_, pair_); }},
            {"CheckContentFiles173", [this](CS_AviAcsr& a) { return a.CheckContentFiles173(&pos_, &w1_, &w2_); }},
            {"GetContentFilePath", [this](CS_AviAcsr& a) { return a.GetContentFilePath(&pos_, sizeof text_, text_, &w1_, &w2_); }},
            {"GetContentAccessInfo171", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo171(&pos_, 1, sizeof text_, text_, &size_, rec1_, rec2_, &w1_, pair_); }},
            {"CheckContentFiles170", [this](CS_AviAcsr& a) { return a.CheckContentFiles170(&pos_, &w1_, &w2_); }},
        };
    }
    // Fills the outputs with patterns that are neither zero nor a likely answer, so a later check
    // can tell untouched (0x5A, 0xA5A5A5A5) from cleared (0). The record buffers, text_, size_ and
    // pair_ are not reset, so no case may draw conclusions from them after a preset.
    void preset() {
        std::memset(data_, 0x5A, sizeof data_);
        w1_ = w2_ = w3_ = 0xA5A5A5A5;
        b1_ = b2_ = 0x5A;
        outPos_ = CS_AviEntryPos{0xA5A5A5A5, 0xA5A5A5A5};
    }
    // A slot's record with both halves valid and the caller's data in them.
    DifferenceDubbingInfo stored(uint8_t fill) {
        // Two calls with the same fill build equal records, which lets a case compare stored(0x77)
        // with what the slot holds afterwards instead of keeping a copy.
        DifferenceDubbingInfo info{};
        // The name bytes count up from 0x10, so their order is visible in the log: the first four
        // come out as the word 0x10111213.
        for (uint32_t i = 0; i < sizeof info.AviFileId; ++i) info.AviFileId[i] = static_cast<uint8_t>(0x10 + i);
        for (DifferenceInfo* h : {&info.avcHdDifferenceInfo, &info.m2psDifferenceInfo}) {
            h->executesDifferenceDubbing = 1;
            h->entryIndex = 0x123;
            // The high word is 7 and the low word 9; the editor's resume record takes them as two
            // separate values, which is why the cases below pass 7, 9.
            h->RecOrder = 0x0000000700000009ull;
            h->ContentCreateTime = T_LTM{540, 2026, 12, 19, 9, 30, 15, 0};
            h->duration = 4500;
            h->isDubbingDivided = 1;
            std::memset(h->DubbingStartPoint, fill, sizeof h->DubbingStartPoint);
        }
        return info;
    }
    // A failed read is reported with EXPECT, since a fatal ASSERT cannot be used in a function
    // that returns a value; the caller then gets a record of zeros.
    DifferenceDubbingInfo read(uint32_t slot) {
        DifferenceDubbingInfo info{};
        EXPECT_EQ(flash_.GetDifferenceDubbingInfo(slot, &info), 0u);
        return info;
    }
    // Compares member by member, not the whole structure at once, so that any padding between
    // members cannot make equal records differ. Index 0 of both arrays is the AVCHD half and index
    // 1 the M2PS half; a field added to DifferenceInfo has to be added to the condition too, or a
    // change in it goes unnoticed.
    static bool same(const DifferenceDubbingInfo& a, const DifferenceDubbingInfo& b) {
        if (std::memcmp(a.AviFileId, b.AviFileId, sizeof a.AviFileId) != 0) return false;
        const DifferenceInfo* x[2] = {&a.avcHdDifferenceInfo, &a.m2psDifferenceInfo};
        const DifferenceInfo* y[2] = {&b.avcHdDifferenceInfo, &b.m2psDifferenceInfo};
        for (int i = 0; i < 2; ++i) {
            const DifferenceInfo& p = *x[i];
            const DifferenceInfo& q = *y[i];
            if (p.executesDifferenceDubbing != q.executesDifferenceDubbing || p.entryIndex != q.entryIndex ||
                p.RecOrder != q.RecOrder || p.duration != q.duration || p.isDubbingDivided != q.isDubbingDivided ||
                std::memcmp(&p.ContentCreateTime, &q.ContentCreateTime, sizeof p.ContentCreateTime) != 0 ||
                std::memcmp(p.DubbingStartPoint, q.DubbingStartPoint, sizeof p.DubbingStartPoint) != 0)
                return false;
        }
        return true;
    }
    // Success stays 0 and is not passed through the error conversion; any other editor result is
    // mapped to the accessor's code. The cases build their expected values with it.
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }

    CS_AviFlashIf flash_;
    uint8_t data_[64] = {};
    uint8_t rec1_[128] = {}, rec2_[128] = {}, rec3_[128] = {}, rec4_[128] = {};
    char text_[64] = {};
    uint8_t b1_ = 0, b2_ = 0;
    uint32_t w1_ = 0, w2_ = 0, w3_ = 0;
    uint32_t pair_[2] = {};
    uint64_t size_ = 0;
    // List 1, content 2. The cases that ask the editor directly repeat this as an
    // avi_ContentPosition of {1, 2}, and the log cases expect the values 1, 2, so a change here
    // has to be followed there.
    CS_AviEntryPos pos_{1, 2};
    CS_AviEntryPos outPos_{};
};

TEST_F(AviAcsrDubbingApi, OutsideTheEditorsModeEveryMethodIsRefusedByTheGateWithNothingTouched) {
    // NOT_INIT has to be the first pass: it is the mode before any hold call. The second pass then
    // holds a null editor, which moves the accessor to IDLE.
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        ASSERT_EQ(owner_.GetMainState(nullptr), mode);
        const DifferenceDubbingInfo first = stored(0x77);
        // A valid record is put into slot 0 so that an update or set slipping past the gate would
        // show as a difference from stored(0x77).
        ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(0, &first), 0u);
        for (const Call& c : calls()) {
            // Repeated for each method because they share the output members; otherwise one
            // method's write would be blamed on the next.
            preset();
            EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
            EXPECT_EQ(data_[0], 0x5A) << c.name << ": the data untouched";
            EXPECT_EQ(w1_, 0xA5A5A5A5u) << c.name;
            EXPECT_EQ(b1_, 0x5A) << c.name;
            EXPECT_EQ(outPos_.listNo, 0xA5A5A5A5u) << c.name;
        }
        EXPECT_TRUE(same(stored(0x77), read(0))) << "the record is left as it was";
    }
}

// Every method but the update checks its arguments before the gate: a missing one is refused
// while idle as in the editor's mode, and the editor is never asked.
TEST_F(AviAcsrDubbingApi, AMissingArgumentOrAKindOtherThanOneOrTwoIsRefusedBeforeTheGate) {
    // Each entry spoils a single argument and leaves the others valid, so the refusal can only
    // come from that one. The number in front of a name is the method's code, the same one the
    // call and error events carry in the log, for example 193 for GetDifferenceDubbingContent.
    const Call refused[] = {
        {"193 kind 3", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingContent(0, 3, &pos_, 7, &b1_, data_); }},
        {"193 kind 0", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingContent(0, 0, &pos_, 7, &b1_, data_); }},
        {"193 found flag", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingContent(0, 2, &pos_, 7, nullptr, data_); }},
        {"193 position", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingContent(0, 1, nullptr, 7, &b1_, data_); }},
        {"193 data", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingContent(0, 1, &pos_, 7, &b1_, nullptr); }},
        {"192 first flag", [this](CS_AviAcsr& a) { return a.CheckDifferenceDubbingInfo(0, 2, nullptr, &b2_); }},
        {"192 second flag", [this](CS_AviAcsr& a) { return a.CheckDifferenceDubbingInfo(0, 2, &b1_, nullptr); }},
        {"189 data", [this](CS_AviAcsr& a) { return a.SetDifferenceDubbingInfo(0, 2, &pos_, 7, 3, 1, nullptr); }},
        {"189 position", [this](CS_AviAcsr& a) { return a.SetDifferenceDubbingInfo(0, 2, nullptr, 7, 3, 0, data_); }},
        {"184 first record", [this](CS_AviAcsr& a) { return a.WriteSubEntryTable184(1, 2, 3, nullptr, rec2_, rec3_, 4, &w1_, &outPos_, &b1_); }},
        {"184 third record", [this](CS_AviAcsr& a) { return a.WriteSubEntryTable184(1, 2, 3, rec1_, rec2_, nullptr, 4, &w1_, &outPos_, &b1_); }},
        {"184 value 0", [this](CS_AviAcsr& a) { return a.WriteSubEntryTable184(1, 2, 3, rec1_, rec2_, rec3_, 0, &w1_, &outPos_, &b1_); }},
        {"184 position", [this](CS_AviAcsr& a) { return a.WriteSubEntryTable184(1, 2, 3, rec1_, rec2_, rec3_, 4, &w1_, nullptr, &b1_); }},
        {"183 position", [this](CS_AviAcsr& a) { return a.GetContentProfileInfo(nullptr, 0, rec1_, rec2_, rec3_); }},
        {"183 streams", [this](CS_AviAcsr& a) { return a.GetContentProfileInfo(&pos_, 0, rec1_, rec2_, nullptr); }},
        {"182 count 0", [this](CS_AviAcsr& a) { return a.GetContentProfileRecords182(5, &pos_, 7, rec1_, rec2_, rec3_, rec4_, 0); }},
        {"182 files", [this](CS_AviAcsr& a) { return a.GetContentProfileRecords182(5, &pos_, 7, rec1_, rec2_, rec3_, nullptr, 2); }},
        {"181 position", [this](CS_AviAcsr& a) { return a.GetContentProfileRecords181(5, nullptr, 7, rec1_, rec2_, rec3_, rec4_, 2); }},
        {"180 third", [this](CS_AviAcsr& a) { return a.GetIndexFileCapacity180(1, &w1_, &w2_, nullptr); }},
        {"179 first", [this](CS_AviAcsr& a) { return a.GetIndexFileCapacity179(1, 2, nullptr, &w2_, &w3_); }},
        {"178 second", [this](CS_AviAcsr& a) { return a.GetIndexFileCapacity178(1, &w1_, nullptr, &w3_); }},
        {"177 path", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo177(&pos_, 1, 64, nullptr, &size_, rec1_, rec2_, &w1_, pair_, &b1_, &outPos_, &w2_, &w3_); }},
        {"177 next scene", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo177(&pos_, 1, 64, text_, &size_, rec1_, rec2_, &w1_, pair_, &b1_, &outPos_, &w2_, nullptr); }},
        {"176 reference", [this](CS_AviAcsr& a) { return a.GetContentReferences176(&pos_, &w1_, &b1_, nullptr, &w2_); }},
        {"175 kind 3", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingList(0, 3, &b1_, &w1_, &outPos_, &w2_, &b2_, data_); }},
        {"175 data", [this](CS_AviAcsr& a) { return a.GetDifferenceDubbingList(0, 2, &b1_, &w1_, &outPos_, &w2_, &b2_, nullptr); }},
        {"174 stream", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo174(&pos_, 1, 64, text_, &size_, rec1_, nullptr, &w1_, pair_); }},
        {"173 second", [this](CS_AviAcsr& a) { return a.CheckContentFiles173(&pos_, &w1_, nullptr); }},
        {"172 text", [this](CS_AviAcsr& a) { return a.GetContentFilePath(&pos_, 64, nullptr, &w1_, &w2_); }},
        {"171 size", [this](CS_AviAcsr& a) { return a.GetContentAccessInfo171(&pos_, 1, 64, text_, nullptr, rec1_, rec2_, &w1_, pair_); }},
        {"170 position", [this](CS_AviAcsr& a) { return a.CheckContentFiles170(nullptr, &w1_, &w2_); }},
    };
    // The null pass leaves the accessor idle and the other puts it in the editor's mode. The casts
    // give both elements the type void*, without which the braced list has no common type to
    // deduce.
    for (void* editor : {static_cast<void*>(nullptr), static_cast<void*>(editor_)}) {
        owner_.HoldEditorForCases(editor);
        // 5 is a marker planted in the editor's state. It is set straight on editor_, which also
        // exists while the accessor does not hold it, and must still read 5 after each refused
        // call.
        avi_edit_SetState(editor_, 5);
        for (const Call& c : refused) {
            preset();
            EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name << (editor ? " while editing" : " while idle");
            EXPECT_EQ(data_[0], 0x5A) << c.name << ": nothing cleared";
            EXPECT_EQ(w1_, 0xA5A5A5A5u) << c.name;
            EXPECT_EQ(avi_edit_GetState(editor_), 5u) << c.name;
        }
    }
    // The check of the dubbing information tests its kind after the gate.
    owner_.HoldEditorForCases(nullptr);
    EXPECT_EQ(owner_.CheckDifferenceDubbingInfo(0, 3, &b1_, &b2_), INT_ERCD_SEQUENCE);
    owner_.HoldEditorForCases(editor_);
    EXPECT_EQ(owner_.CheckDifferenceDubbingInfo(0, 3, &b1_, &b2_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.CheckDifferenceDubbingInfo(0, 0, &b1_, &b2_), INT_ERCD_INVALID_PARAM);
}

// In the editor's mode each method is the editor's: its answer comes back converted.
TEST_F(AviAcsrDubbingApi, InTheEditorsModeTheEditorsAnswerComesBackConverted) {
    owner_.HoldEditorForCases(editor_);
    const DifferenceDubbingInfo first = stored(0x77);
    ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(0, &first), 0u);
    avi_AVIndexEditor* e = editor_;
    // The same place as pos_, in the editor's own position type; the direct calls and the
    // accessor's calls must ask about one position for their answers to be comparable.
    const avi_ContentPosition at{1, 2};
    avi_ContentPosition to{};
    avi_DateTime when{};
    avi_ResumeKey key{};
    avi_ResumePosition where{};
    const avi_DateTime created{540, 2026, 12, 19, 9, 30, 15};
    // This is the record the accessor should build from the AVCHD half, since the calls use kind
    // 2: the index name, the divided flag 1, entry 0x123, the order words 7 and 9, the creation
    // time, the duration 4500 and the valid flag 1. It points into first and at created, so both
    // must outlive the calls.
    const avi_ResumeRecord resume{reinterpret_cast<const char*>(first.AviFileId), 1, 0x123, 7, 9, &created, 4500, 1};
    // The direct calls write into these locals and not into the fixture's members, which are left
    // to the accessor's calls.
    uint8_t o1 = 0;
    uint32_t v1 = 0, v2 = 0, v3 = 0, seamless[2] = {};
    uint64_t size = 0;
    avi_ClipDescription clip{};
    avi_Profile profile{};
    avi_MarkTable marks{};
    avi_ContentAttribute attribute{};
    avi_ProfileRecord profileRecord{};
    avi_ThumbnailInfo thumbnail{};
    avi_MarkHeaderInfo markHeader{};
    avi_ProfileSummary summary{};
    avi_StreamAttr stream{};
    uint8_t own[3][128] = {};
    char path[64] = {};
    // Entry i is the editor call expected behind calls()[i]. Several accessor methods share one
    // editor function and differ only in a leading 1 or 0: 182 and 181 for the attributes, 174 and
    // 171 for the streams, 173 and 170 for the part count. Swapping such a pair still compiles, so
    // keep the order with care.
    const std::function<uint32_t()> editors[] = {
        [&] { return avi_edit_IsSameResumeContent(e, 2, &at, 7, &resume, &o1); },
        [&] { return avi_edit_HasResumeContents(e, 2, &resume, &o1); },
        [&] { return avi_edit_GetLastResumeKey(e, 2, &key); },
        [&] { return avi_edit_GetResumeKeyAt(e, 2, &at, 7, 3, &key); },
        [&] { return avi_edit_RegisterImportAVCHDContent(e, 1, 2, 3, &when, &clip, &profile, &marks, &v1, &to, &o1); },
        [&] { return avi_edit_GetContentProfileInfo(e, 0, &at, reinterpret_cast<avi_ContentHead*>(own[0]), reinterpret_cast<avi_ProfileRecord*>(own[1]), reinterpret_cast<avi_StreamSummary*>(own[2])); },
        [&] { return avi_edit_GetContentAttribute(e, 1, 5, &at, 7, nullptr, &attribute, &profileRecord, &thumbnail, &markHeader); },
        [&] { return avi_edit_GetContentAttribute(e, 0, 5, &at, 7, nullptr, &attribute, &profileRecord, &thumbnail, &markHeader); },
        [&] { return avi_edit_GetFileGrowth(e, 1, &v1, &v2, &v3); },
        [&] { return avi_edit_GetFileGrowthFor(e, 1, 2, &v1, &v2, &v3); },
        [&] { return avi_edit_GetFileGrowthAlt(e, 1, &v1, &v2, &v3); },
        [&] { return avi_edit_GetStreamAttributesAndNext(e, &at, 1, sizeof path, path, &size, &summary, &stream, &v1, seamless, &o1, &to, &v2, &v3); },
        [&] { return avi_edit_GetNextAvchdContent(e, &at, &v1, &o1, &to, &v2); },
        [&] { return avi_edit_GetResumePosition(e, 2, &resume, &where); },
        [&] { return avi_edit_GetStreamAttributes(e, 1, &at, 1, sizeof path, path, &size, &summary, &stream, &v1, seamless); },
        [&] { return avi_edit_GetM2psPartCount(e, 1, &at, &v1, &v2); },
        [&] { return avi_edit_GetDcfContentPath(e, &at, sizeof path, path, &v1, &o1); },
        [&] { return avi_edit_GetStreamAttributes(e, 0, &at, 1, sizeof path, path, &size, &summary, &stream, &v1, seamless); },
        [&] { return avi_edit_GetM2psPartCount(e, 0, &at, &v1, &v2); },
    };
    const std::vector<Call> all = calls();
    // Stops the case before the loop could index past the shorter table. It compares lengths only;
    // a wrong order passes here.
    ASSERT_EQ(all.size(), std::size(editors));
    for (size_t i = 0; i < all.size(); ++i) {
        // The state is put back to 0 before the direct call and again before the accessor's, so
        // both start alike and the first answer cannot influence the second.
        avi_edit_SetState(editor_, 0);
        // The expectation is taken from the editor at run time, not written as a constant, so the
        // case checks the hand-over and conversion of the answer, whatever that answer is.
        const uint32_t expected = converted(editors[i]());
        avi_edit_SetState(editor_, 0);
        preset();
        EXPECT_EQ(all[i].call(owner_), expected) << all[i].name;
    }
}

// The half of the kind is handed to the editor; an editor that found nothing (or failed)
// leaves the caller no data, and a record the editor gave no key for is not written.
TEST_F(AviAcsrDubbingApi, TheDubbingRecordIsReadForTheEditorAndKeptWhenTheEditorGivesNoKey) {
    owner_.HoldEditorForCases(editor_);
    const DifferenceDubbingInfo first = stored(0x77);
    ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(1, &first), 0u);
    for (uint32_t kind : {1u, 2u}) {
        preset();
        const uint32_t r = owner_.GetDifferenceDubbingContent(1, kind, &pos_, 7, &b1_, data_);
        // original() is not called in this case, so the editor has no property file to read and
        // fails; the flash record itself was read without trouble. Both kinds run the same path
        // with a different half.
        EXPECT_EQ(r, converted(AVI_ERR_INTERNAL)) << kind;
        // preset() had put 0x5A here, so a 0 proves that the method clears the flag itself when
        // the editor fails; the 64 data bytes are checked the same way.
        EXPECT_EQ(b1_, 0u) << "not found";
        EXPECT_TRUE(std::all_of(std::begin(data_), std::end(data_), [](uint8_t b) { return b == 0; }))
            << "no data without a content found";
        preset();
        EXPECT_EQ(owner_.GetDifferenceDubbingList(1, kind, &b1_, &w1_, &outPos_, &w2_, &b2_, data_),
                  converted(AVI_ERR_INTERNAL));
        EXPECT_EQ(b2_, 0u);
        EXPECT_EQ(data_[63], 0u);
        // The list clears its flag and data on failure but leaves the position alone. A caller
        // must therefore look at the return value before using the position.
        EXPECT_EQ(outPos_.listNo, 0xA5A5A5A5u) << "a position only from an answer";
        EXPECT_EQ(owner_.UpdateDifferenceDubbingInfo(1, kind), converted(AVI_ERR_INTERNAL));
        EXPECT_EQ(owner_.SetDifferenceDubbingInfo(1, kind, &pos_, 7, 3, 0, data_), converted(AVI_ERR_INTERNAL));
    }
    EXPECT_TRUE(same(stored(0x77), read(1))) << "nothing written without the editor's key";
    // A slot the flash information does not keep: its refusal recorded and returned.
    EXPECT_EQ(owner_.GetDifferenceDubbingContent(2, 2, &pos_, 7, &b1_, data_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.GetDifferenceDubbingList(2, 1, &b1_, &w1_, &outPos_, &w2_, &b2_, data_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.CheckDifferenceDubbingInfo(2, 1, &b1_, &b2_), INT_ERCD_INVALID_PARAM);
    // Without the flash information there is no record to read.
    owner_.HoldFlashIfForCases(nullptr);
    EXPECT_EQ(owner_.GetDifferenceDubbingContent(0, 2, &pos_, 7, &b1_, data_), INT_ERCD_INTERNAL);
    owner_.HoldFlashIfForCases(&flash_);
}

// The editor's key of the kind's newest content (none here: the index's name alone) becomes the
// kind's valid half, its data cleared; the record was another index's, so the other half
// loses its validity and keeps the rest.
TEST_F(AviAcsrDubbingApi, AnUpdateForAnotherIndexMarksTheOtherHalfInvalidToo) {
    owner_.HoldEditorForCases(editor_);
    // Has to come before the first request to the editor; without the file the key request fails
    // and there would be no key to compare with.
    original();
    const DifferenceDubbingInfo first = stored(0x77);
    ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(1, &first), 0u);
    avi_ResumeKey key{};
    // The key is asked for directly first, to serve as the expected content of the half the
    // accessor writes. The state is reset afterwards so that the accessor's own request starts as
    // this one did.
    const uint32_t asked = avi_edit_GetLastResumeKey(editor_, 2, &key);
    avi_edit_SetState(editor_, 0);
    ASSERT_EQ(owner_.UpdateDifferenceDubbingInfo(1, 2), converted(asked));
    ASSERT_EQ(asked, 0u) << "the editor reads the index's key";
    const DifferenceDubbingInfo now = read(1);
    EXPECT_EQ(std::memcmp(now.AviFileId, key.name, sizeof key.name), 0) << "the index's key";
    const DifferenceInfo& avchd = now.avcHdDifferenceInfo;
    EXPECT_EQ(avchd.executesDifferenceDubbing, 1);
    EXPECT_EQ(avchd.entryIndex, key.entry);
    // The high word is widened to 64 bits before the shift; shifting a 32-bit value by 32 is
    // undefined. With words 7 and 9 the result would be 0x0000000700000009.
    EXPECT_EQ(avchd.RecOrder, uint64_t{key.keyHigh} << 32 | key.keyLow);
    EXPECT_EQ(avchd.duration, key.duration);
    // The stored record had this flag at 1 and its data filled with 0x77, so the zeros here and
    // below show that an update discards the data of the content it replaces.
    EXPECT_EQ(avchd.isDubbingDivided, 0);
    EXPECT_TRUE(std::all_of(std::begin(avchd.DubbingStartPoint), std::end(avchd.DubbingStartPoint),
                            [](uint8_t b) { return b == 0; }));
    const DifferenceInfo& m2ps = now.m2psDifferenceInfo;
    EXPECT_EQ(m2ps.executesDifferenceDubbing, 0) << "another index's half";
    EXPECT_EQ(m2ps.entryIndex, 0x123u) << "the rest kept";
    EXPECT_EQ(m2ps.DubbingStartPoint[0], 0x77);
    // The same index again: the other half keeps what it has.
    DifferenceDubbingInfo again = now;
    // Starts from the record just written, whose name is now this index's, and makes the M2PS half
    // valid again. The second update finds matching names and must leave that half valid, where
    // the first one, finding another name, did not.
    again.m2psDifferenceInfo.executesDifferenceDubbing = 1;
    ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(1, &again), 0u);
    avi_edit_SetState(editor_, 0);
    ASSERT_EQ(owner_.UpdateDifferenceDubbingInfo(1, 2), 0u);
    EXPECT_EQ(read(1).m2psDifferenceInfo.executesDifferenceDubbing, 1);
    // A kind the flash information keeps no half of: refused after the editor's answer.
    avi_edit_SetState(editor_, 0);
    const uint32_t third = avi_edit_GetLastResumeKey(editor_, 3, &key);
    avi_edit_SetState(editor_, 0);
    // Two layers can refuse kind 3, and the editor is asked first: if it fails, its converted
    // error is returned; if it answers 0, the missing half gives INT_ERCD_INTERNAL. The
    // expectation follows whichever applies.
    EXPECT_EQ(owner_.UpdateDifferenceDubbingInfo(1, 3), third == 0 ? INT_ERCD_INTERNAL : converted(third));
    // The editor's reads in this case open files through the manager. This fixture's TearDown has
    // no closing step, unlike the one of AviAcsrDubbingContent below, so the case does it itself.
    avi_man_CloseAviFiles(editor_->head.pAviFileMan);
}

// ---- over an index with a movie --------------------------------------------------------------

class AviAcsrDubbingContent : public AviContentCase {
protected:
    // The movie and the index's name are in place before the accessor gets the editor. The movie
    // is the only content added, so it sits at list 1, content 1, the position the case uses, and
    // {1, 2} lies just past the end.
    void SetUp() override {
        AviContentCase::SetUp();
        movie_ = add(1, 5, 0, "100ANV01/MAH00001.MPG", 90000);
        // The literal holds 11 characters and four written zeros; with its terminating zero that
        // makes 16 bytes.
        ASSERT_EQ(qmf_AviApi_SetIndexUniqueId(index(), reinterpret_cast<const uint8_t*>("MAH00001MPG\0\0\0\0")), 0u);
        owner_.HoldEditorForCases(editor_);
        owner_.HoldFlashIfForCases(&flash_);
    }
    // The accessor lets go first, then the files the editor opened are closed. The modify state is
    // set back to complete so that the base case is torn down over an editor with no change marked
    // as pending.
    void TearDown() override {
        owner_.HoldFlashIfForCases(nullptr);
        owner_.HoldEditorForCases(nullptr);
        avi_man_CloseAviFiles(editor_->head.pAviFileMan);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
        AviContentCase::TearDown();
    }
    DifferenceDubbingInfo read(uint32_t slot) {
        DifferenceDubbingInfo info{};
        EXPECT_EQ(flash_.GetDifferenceDubbingInfo(slot, &info), 0u);
        return info;
    }
    CS_AviFlashIf flash_;
    qmf_AviEntryId movie_ = 0;
};

// The movie's key set as the M2PS half with the caller's data only when the flag says so; the
// movie is then the dubbed content, and its data come back. (The case's folder is named by
// the case, within the file manager's path length.)
TEST_F(AviAcsrDubbingContent, ASetHalfKeepsTheDataWithItsFlag) {
    const CS_AviEntryPos first{1, 1};
    const avi_ContentPosition at{1, 1};
    avi_ResumeKey key{};
    // Asked with the same position and zeros that the set call below passes, so this key is what
    // the accessor should store. The check on key.entry makes sure the position really leads to
    // the movie before anything is concluded from it.
    ASSERT_EQ(avi_edit_GetResumeKeyAt(editor_, 1, &at, 0, 0, &key), 0u);
    ASSERT_EQ(key.entry, movie_);
    uint8_t data[64];
    std::memset(data, 0xAB, sizeof data);
    // The buffer is full of 0xAB while the flag is 0, so any data copied regardless of the flag
    // would be seen in the record.
    ASSERT_EQ(owner_.SetDifferenceDubbingInfo(0, 1, &first, 0, 0, 0, data), 0u);
    DifferenceDubbingInfo now = read(0);
    EXPECT_EQ(std::memcmp(now.AviFileId, key.name, sizeof key.name), 0);
    EXPECT_EQ(now.m2psDifferenceInfo.executesDifferenceDubbing, 1);
    EXPECT_EQ(now.m2psDifferenceInfo.entryIndex, movie_);
    EXPECT_EQ(now.m2psDifferenceInfo.RecOrder, uint64_t{key.keyHigh} << 32 | key.keyLow);
    EXPECT_EQ(now.m2psDifferenceInfo.duration, key.duration);
    EXPECT_EQ(now.m2psDifferenceInfo.isDubbingDivided, 0);
    EXPECT_TRUE(std::all_of(std::begin(now.m2psDifferenceInfo.DubbingStartPoint),
                            std::end(now.m2psDifferenceInfo.DubbingStartPoint), [](uint8_t b) { return b == 0; }))
        << "no data without the flag, whatever the buffer holds";
    // 9 and 0x5A are neither valid answers nor zero, so the 0 values checked below were written by
    // the call.
    uint8_t found = 9, out[64];
    std::memset(out, 0x5A, sizeof out);
    // Finding no data is not an error: the call returns 0, and the found flag alone tells the
    // caller. The half is valid and names this very movie, yet found stays 0 because its divided
    // flag is 0.
    EXPECT_EQ(owner_.GetDifferenceDubbingContent(0, 1, &first, 0, &found, out), 0u);
    EXPECT_EQ(found, 0) << "the half remembers no data";
    EXPECT_EQ(out[0], 0);

    // The same call with the flag at 1, the only difference from the set above, so the changed
    // outcome below is due to the flag.
    ASSERT_EQ(owner_.SetDifferenceDubbingInfo(0, 1, &first, 0, 0, 1, data), 0u);
    now = read(0);
    EXPECT_EQ(now.m2psDifferenceInfo.isDubbingDivided, 1);
    EXPECT_EQ(std::memcmp(now.m2psDifferenceInfo.DubbingStartPoint, data, sizeof data), 0);
    EXPECT_EQ(owner_.GetDifferenceDubbingContent(0, 1, &first, 0, &found, out), 0u);
    EXPECT_EQ(found, 1) << "the movie is the dubbed content";
    EXPECT_EQ(std::memcmp(out, data, sizeof out), 0);
    // The list resumes at the movie itself, its data with it.
    uint8_t nameMatch = 9, exact = 9;
    uint32_t remaining = 0, part = 9;
    CS_AviEntryPos where{};
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(owner_.GetDifferenceDubbingList(0, 1, &nameMatch, &remaining, &where, &part, &exact, out), 0u);
    EXPECT_EQ(nameMatch, 1);
    EXPECT_EQ(exact, 1);
    EXPECT_EQ(where.listNo, 1u);
    EXPECT_EQ(where.contentNo, 1u);
    EXPECT_EQ(std::memcmp(out, data, sizeof out), 0);
    // A position past the movies has no key: refused by the editor and the record kept.
    const CS_AviEntryPos past{1, 2};
    // Only a failure is required, not a particular code.
    EXPECT_NE(owner_.SetDifferenceDubbingInfo(0, 1, &past, 0, 0, 0, data), 0u);
    // The refused call carried flag 0, so had it been written the record would now read 0 instead
    // of the 1 set earlier.
    EXPECT_EQ(read(0).m2psDifferenceInfo.isDubbingDivided, 1);
}

// ---- the binary log ------------------------------------------------------------------------

class AviAcsrDubbingApiLog : public AviAcsrDubbingApi {
protected:
    // The device folder must exist before the log is opened. Any log still open is closed before
    // its file is removed, so that a case reads records from a new file only, and the level is set
    // before opening so that it applies from the first record.
    void SetUp() override {
        AviAcsrDubbingApi::SetUp();
        std::filesystem::create_directories(sys::host_path("/dev", true));
        posix::blog_install();
        CS_AviLog::Close();
        // With an error code passed in, a failing removal does not throw; the result is
        // deliberately not looked at, since there may be no file yet.
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        CS_AviLog::SetLevel(7);
        CS_AviLog::Open(nullptr);
    }
    // The log is closed before its file is removed, and the level is put back to 2 because it is
    // set through a static function and would otherwise carry over into later cases.
    void TearDown() override {
        CS_AviLog::Close();
        CS_AviLog::SetLevel(2);
        std::error_code ec;
        std::filesystem::remove(sys::host_path("/dev/blog_avi", true), ec);
        AviAcsrDubbingApi::TearDown();
    }
    // One event: its code and its values gathered from its records.
    struct Event {
        uint16_t code;
        std::vector<uint32_t> values;
    };
    // The events written since the last look (an event of more than five values spans
    // records whose continuation counts run down to 1).
    std::vector<Event> events() {
        // Reads the whole file again on each call, joins records into events and returns those
        // beyond seen_. A call whose result is dropped, as the cases often make, therefore
        // discards everything logged so far.
        std::vector<Event> all;
        // How many more records the current event still expects. An event of nine values takes two
        // records with counts 2 and 1: the first opens the event and leaves 1 pending, the second
        // is appended and leaves 0.
        uint32_t pending = 0;
        for (const posix::BlogRecord& r : posix::blog_read_file(sys::host_path("/dev/blog_avi", true))) {
            // Only records of the fixed layout are decoded: the code in bytes 0 and 1, low byte
            // first, the continuation count in the low two bits of byte 3, and five 32-bit values
            // from byte 4 on.
            if (r.bytes.size() != 24) continue;
            const uint16_t code = static_cast<uint16_t>(r.bytes[0] | r.bytes[1] << 8);
            const uint32_t continuation = r.bytes[3] & 3;
            uint32_t v[5];
            std::memcpy(v, r.bytes.data() + 4, 20);
            // With nothing pending a new event begins even if the code repeats; this keeps two
            // date-time events in a row apart. A different code also begins one, though a
            // continuation was expected.
            if (pending == 0 || all.empty() || all.back().code != code) all.push_back(Event{code, {}});
            // Five values are taken from each record, so an event's length is a multiple of five
            // and unused places follow the real values. Comparisons of longer events therefore
            // cover only the expected values.
            all.back().values.insert(all.back().values.end(), v, v + 5);
            pending = continuation > 1 ? continuation - 1 : 0;
        }
        // The minimum keeps the start within the vector should the file hold fewer events than
        // were seen before.
        std::vector<Event> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }
    static std::vector<uint16_t> codes(const std::vector<Event>& e) {
        std::vector<uint16_t> c;
        for (const Event& x : e) c.push_back(x.code);
        return c;
    }
    static uint32_t low(const void* p) { return sys::address_word(p); }  // as the log names it
    // Counted in events, not records. GoogleTest builds a new fixture for each case and SetUp
    // removes the file, so both start at nothing together.
    size_t seen_ = 0;
};

// In the call and error events the value at index 1 is the method's code; in the error event the
// value at index 2 is the code returned to the caller.
constexpr uint16_t kFuncCall = 4101, kAcsrError = 4099, kDateTime = 4177;

TEST_F(AviAcsrDubbingApiLog, TheEventsBeforeTheCheckAreWrittenWhenTheArgumentsAreRefused) {
    // Drops whatever was logged during SetUp, so the exact lists of codes below hold only what the
    // call under test wrote.
    events();
    // A kind of 3: only the call record and the refusal.
    EXPECT_EQ(owner_.GetDifferenceDubbingContent(0, 3, &pos_, 7, &b1_, data_), INT_ERCD_INVALID_PARAM);
    std::vector<Event> e = events();
    ASSERT_EQ(codes(e), (std::vector<uint16_t>{kFuncCall, kAcsrError}));
    EXPECT_EQ(e[0].values[1], 193u);
    EXPECT_EQ(e[1].values[1], 193u);
    EXPECT_EQ(e[1].values[2], INT_ERCD_INVALID_PARAM);

    // A count of 0: event 4132 with its nine values, then the refusal.
    EXPECT_EQ(owner_.GetContentProfileRecords182(5, &pos_, 7, rec1_, rec2_, rec3_, rec4_, 0), INT_ERCD_INVALID_PARAM);
    e = events();
    ASSERT_EQ(codes(e), (std::vector<uint16_t>{kFuncCall, 4132, kAcsrError}));
    // The nine values are the first argument, the position's two numbers, the 7, four buffer
    // addresses and the count. They fill two records, so the event read back has ten values and
    // the tenth is not compared.
    const std::vector<uint32_t> v4132{5, 1, 2, 7, low(rec1_), low(rec2_), low(rec3_), low(rec4_), 0};
    EXPECT_TRUE(std::equal(v4132.begin(), v4132.end(), e[1].values.begin()));
    EXPECT_EQ(e[2].values[1], 182u);

    // A missing position is logged as the null pointer and all ones.
    EXPECT_EQ(owner_.SetDifferenceDubbingInfo(1, 2, nullptr, 7, 3, 0, data_), INT_ERCD_INVALID_PARAM);
    e = events();
    ASSERT_EQ(codes(e), (std::vector<uint16_t>{kFuncCall, 4138, kAcsrError}));
    // The value 2 is the kind; the next two stand for the missing position, 7 and 3 are passed
    // through, and the data buffer's address closes the list.
    const std::vector<uint32_t> v4138{2, 0, 0xFFFFFFFF, 7, 3, low(data_)};
    EXPECT_TRUE(std::equal(v4138.begin(), v4138.end(), e[1].values.begin()));

    // The list's refusal: its three events with all ones in place of the record's values.
    EXPECT_EQ(owner_.GetDifferenceDubbingList(0, 0, &b1_, &w1_, &outPos_, &w2_, &b2_, data_), INT_ERCD_INVALID_PARAM);
    e = events();
    ASSERT_EQ(codes(e), (std::vector<uint16_t>{kFuncCall, 4115, 4116, 4117, kAcsrError}));
    // The first four places belong to the record's name, which was not read because the kind was
    // refused. The last one is the kind as passed, here 0; in the list case further down it is 1.
    EXPECT_EQ(e[1].values, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
    EXPECT_EQ(e[2].values, std::vector<uint32_t>(5, 0xFFFFFFFF));
    // Two places for the record's duration and valid flag, then the addresses of the five outputs.
    // The data buffer is not among the values compared.
    const std::vector<uint32_t> v4117{0xFFFFFFFF, 0xFFFFFFFF, low(&b1_), low(&w1_), low(&outPos_), low(&w2_), low(&b2_)};
    EXPECT_TRUE(std::equal(v4117.begin(), v4117.end(), e[3].values.begin()));
}

// The sub-entry table's records are dumped before the gate: while idle the gate refuses
// after them, and nothing follows.
TEST_F(AviAcsrDubbingApiLog, TheSubEntryTablesRecordsAreDumpedBeforeTheGate) {
    owner_.HoldEditorForCases(nullptr);
    events();
    EXPECT_EQ(owner_.WriteSubEntryTable184(1, 2, 3, rec1_, rec2_, rec3_, 4, &w1_, &outPos_, &b1_), INT_ERCD_SEQUENCE);
    const std::vector<Event> e = events();
    // The clip's two date-times and the profile.
    ASSERT_EQ(codes(e), (std::vector<uint16_t>{kFuncCall, 4134, kDateTime, kDateTime, 4180, 4181}));
    const std::vector<uint32_t> v4134{1, 2, 3, low(rec1_), low(rec2_), low(rec3_), 4, low(&outPos_)};
    EXPECT_TRUE(std::equal(v4134.begin(), v4134.end(), e[1].values.begin()));
}

// After the editor's call the outputs are logged, and the records dumped, whatever it answered.
TEST_F(AviAcsrDubbingApiLog, TheOutputsAndRecordsAreLoggedAfterTheEditorsCallAndItsFailureRecorded) {
    owner_.HoldEditorForCases(editor_);
    events();
    // Different start values make it possible to see in the log which output is which.
    w1_ = 11, w2_ = 12, w3_ = 13;
    uint32_t g1 = 0, g2 = 0, g3 = 0;
    const uint32_t growth = converted(avi_edit_GetFileGrowthFor(editor_, 1, 2, &g1, &g2, &g3));
    // The direct request may have logged events of its own; they are dropped so that the next look
    // begins with the accessor's call event.
    events();
    ASSERT_NE(growth, 0u) << "the index files are not open here";
    EXPECT_EQ(owner_.GetIndexFileCapacity179(1, 2, &w1_, &w2_, &w3_), growth);
    std::vector<Event> e = events();
    ASSERT_EQ(codes(e).front(), kFuncCall);
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[1].code, 4126);
    EXPECT_EQ(e[1].values, (std::vector<uint32_t>{1, 2, low(&w1_), low(&w2_), low(&w3_)}));
    // Counted from the end, because the editor may log events of its own between the one before
    // its call and the one after it. Only the front and the tail of the list have fixed places.
    const Event& after = e[e.size() - 2];
    EXPECT_EQ(after.code, 4127);
    EXPECT_EQ(after.values, (std::vector<uint32_t>{w1_, w2_, w3_, 0, 0})) << "the outputs as the editor left them";
    EXPECT_EQ(e.back().code, kAcsrError);
    EXPECT_EQ(e.back().values[1], 179u);
    EXPECT_EQ(e.back().values[2], growth);

    // The code 180 logs no events of its own.
    EXPECT_EQ(owner_.GetIndexFileCapacity180(1, &w1_, &w2_, &w3_), converted(avi_edit_GetFileGrowth(editor_, 1, &g1, &g2, &g3)));
    e = events();
    for (const Event& x : e) EXPECT_TRUE(x.code == kFuncCall || x.code == kAcsrError || x.code < 4100) << x.code;

    // The references: the position and output pointers before, the outputs after.
    w1_ = 21, w2_ = 22, b1_ = 3;
    // 4 and 5 are planted to be found again in the event after the call, as the editor gives no
    // position here.
    outPos_ = CS_AviEntryPos{4, 5};
    const avi_ContentPosition at{1, 2};
    avi_ContentPosition to{};
    // b2_ takes the direct call's flag so that b1_ keeps the 3 given above; g1, g2 and to are
    // likewise not the members handed to the accessor.
    const uint32_t references = converted(avi_edit_GetNextAvchdContent(editor_, &at, &g1, &b2_, &to, &g2));
    events();
    ASSERT_NE(references, 0u) << "no clip at the position";
    EXPECT_EQ(owner_.GetContentReferences176(&pos_, &w1_, &b1_, &outPos_, &w2_), references);
    e = events();
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[1].code, 4119);
    const std::vector<uint32_t> v4119{1, 2, low(&w1_), low(&b1_), low(&outPos_), low(&w2_)};
    EXPECT_TRUE(std::equal(v4119.begin(), v4119.end(), e[1].values.begin()));
    EXPECT_EQ(e[e.size() - 2].code, 4120);
    EXPECT_EQ(e[e.size() - 2].values, (std::vector<uint32_t>{w1_, b1_, 4, 5, w2_})) << "no position without an answer";
    EXPECT_EQ(e.back().code, kAcsrError);

    // The profile records of 181: its events around the call and its four records dumped.
    EXPECT_NE(owner_.GetContentProfileRecords181(1, &pos_, 0, rec1_, rec2_, rec3_, rec4_, 2), 0u);
    const std::vector<uint16_t> c = codes(events());
    const std::vector<uint16_t> tail{4131, kDateTime, kDateTime, 4180, 4181, kAcsrError};
    // The two extra places are the call event and 4130 at the front, so the tail compared below
    // cannot overlap them.
    ASSERT_GE(c.size(), tail.size() + 2);
    EXPECT_EQ(c[1], 4130);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), c.end() - static_cast<std::ptrdiff_t>(tail.size())));
}

// The list logs the slot's record it hands the editor: the index key as four words, the
// half's values and its date-time; and the content's answer with the found flag.
TEST_F(AviAcsrDubbingApiLog, TheDubbingListLogsTheHalfItHandsTheEditor) {
    owner_.HoldEditorForCases(editor_);
    DifferenceDubbingInfo info = stored(0x77);
    // The M2PS half is made to differ from the AVCHD half (0x456, 900 and 0 against 0x123, 4500
    // and 1), so that logging or handing over the wrong half would be noticed.
    info.m2psDifferenceInfo.entryIndex = 0x456;
    info.m2psDifferenceInfo.duration = 900;
    info.m2psDifferenceInfo.isDubbingDivided = 0;
    ASSERT_EQ(flash_.UpdateDifferenceDubbingInfo(0, &info), 0u);
    const avi_DateTime created{540, 2026, 12, 19, 9, 30, 15};
    // The record expected for kind 1: the divided flag is 0 and the valid flag 1. It points at
    // info's name and at created, which must stay alive for the call.
    const avi_ResumeRecord resume{reinterpret_cast<const char*>(info.AviFileId), 0, 0x456, 7, 9, &created, 900, 1};
    avi_ResumePosition where{};
    const uint32_t asked = converted(avi_edit_GetResumePosition(editor_, 1, &resume, &where));
    ASSERT_NE(asked, 0u) << "the property file is not open here";
    events();
    preset();
    EXPECT_EQ(owner_.GetDifferenceDubbingList(0, 1, &b1_, &w1_, &outPos_, &w2_, &b2_, data_), asked);
    std::vector<Event> e = events();
    ASSERT_GE(e.size(), 6u);
    EXPECT_EQ(e[1].code, 4115);
    // The name's bytes are packed with the first one highest, so 0x10, 0x11, 0x12, 0x13 give
    // 0x10111213; the value after the four words is the kind.
    EXPECT_EQ(e[1].values, (std::vector<uint32_t>{0x10111213, 0x14151617, 0x18191A1B, 0x1C1D1E1F, 1}));
    EXPECT_EQ(e[2].code, 4116);
    // After the flag and the entry come the order's high and low words, 7 and 9; the last 0 is an
    // unused place.
    EXPECT_EQ(e[2].values, (std::vector<uint32_t>{0, 0x456, 7, 9, 0})) << "the data-present flag and the content";
    EXPECT_EQ(e[3].code, 4117);
    EXPECT_EQ(e[3].values[0], 900u) << "the duration";
    EXPECT_EQ(e[3].values[1], 1u) << "the valid flag";
    EXPECT_EQ(e[4].code, kDateTime);
    // The date comes first and the 540 last, although the structure holds it first. Seven values
    // need two records, hence the three zeros at the end.
    EXPECT_EQ(e[4].values, (std::vector<uint32_t>{2026, 12, 19, 9, 30, 15, 540, 0, 0, 0}));
    // Searched by its code and not by a place, because events of the editor may stand in front of
    // it.
    const auto last = std::find_if(e.begin(), e.end(), [](const Event& x) { return x.code == 4118; });
    ASSERT_NE(last, e.end());
    // Index 5 is the first value of the event's second record. b2_ was preset to 0x5A, so the 0
    // shows the flag was cleared before it was logged.
    EXPECT_EQ(last->values[5], 0u) << "not found";
    EXPECT_EQ(e.back().code, kAcsrError);
    EXPECT_EQ(e.back().values[1], 175u);

    // The content of the AVCHD half: event 4142 after the editor's failure is recorded.
    EXPECT_NE(owner_.GetDifferenceDubbingContent(0, 2, &pos_, 7, &b1_, data_), 0u);
    e = events();
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e[e.size() - 2].code, kAcsrError);
    EXPECT_EQ(e.back().code, 4142);
    // The kind, the position 1 and 2, the 7 passed in and the found flag 0. Here the error event
    // comes before the closing event, while the list above ends with its error event.
    EXPECT_EQ(e.back().values, (std::vector<uint32_t>{2, 1, 2, 7, 0}));
}

}  // namespace acsr_api_dubbing_test
