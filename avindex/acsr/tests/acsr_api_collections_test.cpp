// The accessor's collection-folder edits over an editor made as the accessor makes it and
// held by the accessor in EDITOR_MODE, M2PS movies of one day: the gate, the missing
// arguments refused with the editor as it was, folders made, re-timed, given item 5 and a
// tag record, a movie moved between them and an empty folder deleted, each read back through
// the accessor's own queries; the editor's refusals and failures converted.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace acsr_api_collections_test {

using Items = std::vector<qmf_AviEntryId>;

// Each case decides for itself when the accessor gets the editor: HoldEditorForCases(editor_)
// opens the gate, and HoldEditorForCases(nullptr) takes the editor away again. The helpers read
// through two routes, the accessor's queries for folder contents and the editor's own fields for
// its state and modification mark.
class AviAcsrCollectionsApi : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        // The four movies differ only in their second, 0 to 3, so the index in movies_ is also the
        // order by creation time. The member lists below are compared on that basis.
        for (uint8_t s = 0; s < 4; ++s) movies_.push_back(add(1, 5, s, "100ANV01/MAH00001.MPG"));
    }
    void TearDown() override {
        // The accessor lets go of the editor before the base fixture ends. The gate case has
        // already passed null by then, so a repeated release has to be harmless.
        owner_.HoldEditorForCases(nullptr);
        AviContentCase::TearDown();
    }
    // The name goes into the failure message, since the loops run many calls through one EXPECT
    // line.
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    // Every method of the family, with every pointer it takes given.
    std::vector<Call> calls() {
        // Group 1 and entry 5 name no folder that was made. That is enough here, because the gate
        // has to answer before an argument matters. The lambdas that capture this use the
        // fixture's own members as arguments and so must not outlive it.
        return {
            {"CreateCollectionFolder", [this](CS_AviAcsr& a) { return a.CreateCollectionFolder(1, &ten_, &ten_, &w_); }},
            {"DeleteCollectionFolder", [](CS_AviAcsr& a) { return a.DeleteCollectionFolder(1, 5); }},
            {"UpdateCollectionFolderTimes", [this](CS_AviAcsr& a) { return a.UpdateCollectionFolderTimes(1, 5, &ten_, &ten_); }},
            {"SetCollectionFolderItem5", [](CS_AviAcsr& a) { return a.SetCollectionFolderItem5(1, 5, 7); }},
            {"SetFolderTagRecord", [](CS_AviAcsr& a) { return a.SetFolderTagRecord(1, 5, 1, 0, 1, "x"); }},
            {"InsertCollectionItems", [this](CS_AviAcsr& a) { return a.InsertCollectionItems(5, 0, refs_, 0, refs_); }},
        };
    }
    // Success stays 0 and goes round the conversion; only a failure is mapped. AVI_ERR_RANGE, for
    // example, comes out as INT_ERCD_INVALID_PARAM.
    static uint32_t converted(uint32_t editorResult) { return editorResult == 0 ? 0 : CS_AviToIntErrCd(editorResult); }
    // The time zone and the day are fixed, so two values from here compare by hour and minute
    // alone: at(10) lies before at(11), and at(12, 30) after both.
    static CS_AviDateTime at(uint8_t hour, uint8_t minute = 0) { return CS_AviDateTime{540, 2009, 4, 1, hour, minute, 0}; }
    // The modification time is the same ten_ for every folder, so only the creation time can order
    // them. A failure is reported with EXPECT, as gtest's ASSERT cannot be used in a function that
    // returns a value, and the folder then stays 0 unless the call wrote it.
    qmf_AviEntryId make(uint32_t group, const CS_AviDateTime& created) {
        uint32_t folder = 0;
        EXPECT_EQ(owner_.CreateCollectionFolder(group, &created, &ten_, &folder), 0u) << group;
        return folder;
    }
    // The list's entry is the parent that children() needs. It reads 0 as long as the group has no
    // folder, which the refusal cases use to show that nothing was made.
    qmf_AviEntryId key(uint32_t group) { return avi_cache_GetListKey(editor_->values.pEntryCache, group); }
    // The count is asked first and sizes the buffer. With a count of 0 the list call is skipped,
    // since an empty vector's data() may be null. The order delivered is kept, so comparisons
    // check the order too.
    Items children(qmf_AviEntryId parent) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionFolderCount(&owner_, parent, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionFolderList(&owner_, parent, 0, n, got.data()), 0u); }
        return got;
    }
    // Works as children() does, but over the movies in one folder; an emptied folder gives an
    // empty vector.
    Items members(qmf_AviEntryId folder) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionItemEntryCount(&owner_, folder, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionItemEntryList(&owner_, folder, 0, n, got.data()), 0u); }
        return got;
    }
    uint32_t fileState() const { return editor_->head.pFileState->GetState(); }
    // The modification mark must be set to AVI_MODIFY_COMPLETE before the calls under test,
    // because an earlier successful edit leaves AVI_MODIFY_NEED_FLUSH there and the last check
    // would fail for the wrong reason.
    void unchanged(const std::string& what) {
        EXPECT_EQ(avi_edit_GetState(editor_), 0u) << what;
        EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NORMAL}) << what;
        EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE) << what << ": nothing recorded";
    }
    // Besides checking, this puts the editor state, the file state and the modification mark back
    // by hand. The failing calls run one after another on the same editor, and without the reset
    // the next would start from state 10 left by the one before.
    void broken(const std::string& what) {
        EXPECT_EQ(avi_edit_GetState(editor_), 10u) << what;
        EXPECT_EQ(fileState(), uint32_t{CS_AviFileState::NEED_ORIGINAL_RESTORE}) << what;
        avi_edit_SetState(editor_, 0);
        editor_->head.pFileState->SetState(CS_AviFileState::NORMAL);
        editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    }
    // The current date-time in seconds, as the editor records a modification.
    static uint32_t nowSeconds() {
        CS_AviDateTime now{};
        EXPECT_EQ(CS_AviTime::GetCurrentDateTime(&now), 0u);
        // The accessor's and the editor's date-time are different types, so the fields are copied
        // one by one before the editor's library turns them into seconds.
        const avi_DateTime asEditors{now.timeZone, now.year, now.month, now.day, now.hour, now.minute, now.second};
        uint32_t s = 0;
        EXPECT_EQ(avi_lib_LocalDateTimeToSec(&asEditors, &s), 0u);
        return s;
    }
    std::vector<qmf_AviEntryId> movies_;
    CS_AviDateTime ten_ = at(10);
    // Only receives the new folder's entry in calls whose result is not looked at; it must exist
    // because a null pointer there is refused.
    uint32_t w_ = 0;
    // Serves as a non-null pointer for lists passed with count 0, where no element is meant to be
    // used.
    avi_ListItemRef refs_[2] = {};
};

TEST_F(AviAcsrCollectionsApi, OutsideTheEditorsModeEveryMethodIsRefusedByTheGate) {
    for (uint32_t mode : {CS_AviMainState::NOT_INIT, CS_AviMainState::IDLE}) {
        // The accessor starts uninitialised, and taking the editor away moves it to IDLE. NOT_INIT
        // must therefore come first in the list; the loop variable itself sets no mode.
        if (mode == CS_AviMainState::IDLE) owner_.HoldEditorForCases(nullptr);
        for (const Call& c : calls()) EXPECT_EQ(c.call(owner_), INT_ERCD_SEQUENCE) << c.name << " in mode " << mode;
    }
    EXPECT_EQ(key(1), 0u) << "nothing made";
}

TEST_F(AviAcsrCollectionsApi, AMissingArgumentIsRefusedBeforeTheEditorIsCalled) {
    owner_.HoldEditorForCases(editor_);
    // Gives unchanged() a known mark to compare with after the calls.
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    // One pointer is null in each entry and the others are given, so the refusal can only come
    // from that one. The two insert entries have counts of 0, which shows that a null list is
    // refused even when it would be empty.
    const Call missing[] = {
        {"Create creation", [this](CS_AviAcsr& a) { return a.CreateCollectionFolder(1, nullptr, &ten_, &w_); }},
        {"Create modification", [this](CS_AviAcsr& a) { return a.CreateCollectionFolder(1, &ten_, nullptr, &w_); }},
        {"Create entry", [this](CS_AviAcsr& a) { return a.CreateCollectionFolder(1, &ten_, &ten_, nullptr); }},
        {"Times creation", [this](CS_AviAcsr& a) { return a.UpdateCollectionFolderTimes(1, 5, nullptr, &ten_); }},
        {"Times modification", [this](CS_AviAcsr& a) { return a.UpdateCollectionFolderTimes(1, 5, &ten_, nullptr); }},
        {"Tag body", [](CS_AviAcsr& a) { return a.SetFolderTagRecord(1, 5, 1, 0, 1, nullptr); }},
        {"Insert leave", [this](CS_AviAcsr& a) { return a.InsertCollectionItems(5, 0, nullptr, 0, refs_); }},
        {"Insert join", [this](CS_AviAcsr& a) { return a.InsertCollectionItems(5, 0, refs_, 0, nullptr); }},
    };
    for (const Call& c : missing) EXPECT_EQ(c.call(owner_), INT_ERCD_INVALID_PARAM) << c.name;
    unchanged("refused");
    EXPECT_EQ(key(1), 0u) << "nothing made";
}

TEST_F(AviAcsrCollectionsApi, EditsAreReadBackThroughTheAccessorsQueries) {
    owner_.HoldEditorForCases(editor_);
    // dated folders of group 7 in time order, a plain one of group 1
    const qmf_AviEntryId eleven = make(7, at(11)), ten = make(7, at(10)), plain = make(1, at(12));
    // Without a list entry the queries below would have no parent to ask about, so the case stops
    // here.
    ASSERT_NE(key(7), 0u);
    // The folder of 11:00 was made first, yet the one of 10:00 is listed first: the place comes
    // from the creation time, not from the order of the calls.
    EXPECT_EQ(children(key(7)), (Items{ten, eleven}));
    EXPECT_EQ(children(key(1)), Items{plain});
    // the times: the dated folder moves into order
    const CS_AviDateTime noon = at(12, 30), later{540, 2009, 4, 3, 9, 0, 0};
    ASSERT_EQ(owner_.UpdateCollectionFolderTimes(7, ten, &noon, &later), 0u);
    // The folder made for 10:00 now has 12:30 and so falls behind the one of 11:00.
    EXPECT_EQ(children(key(7)), (Items{eleven, ten}));
    CS_AviDateTime read{};
    ASSERT_EQ(owner_.GetCollectionFolderTime(7, ten, &read), 0u);
    // The modification time given was 9:00 two days later, so 12:30 shows that the query returns
    // the creation time.
    EXPECT_EQ(read.hour, 12u);
    EXPECT_EQ(read.minute, 30u);
    // item 5 and the tag record of each code class
    ASSERT_EQ(owner_.SetCollectionFolderItem5(1, plain, 77), 0u);
    avi_Item5Record item5{};
    ASSERT_EQ(owner_.GetCollectionFolderItem5(1, plain, &item5), 0u);
    EXPECT_EQ(item5.value, 77u);
    // Each round overwrites the record of the same folder. What stays is the last one, class 2
    // with flag 1 and the six bytes "trip 2", and the name query further down relies on that.
    for (uint32_t codeClass = 0; codeClass < 3; ++codeClass) {
        const std::string text = "trip " + std::to_string(codeClass);
        const uint8_t flag = codeClass == 2 ? 1 : 0;
        ASSERT_EQ(owner_.SetFolderTagRecord(7, eleven, codeClass, flag, uint16_t(text.size()), text.data()), 0u);
        // The 9s are values that no round writes, so an output left untouched fails the
        // comparison.
        uint32_t readClass = 9;
        uint8_t readFlag = 9;
        uint16_t length = 0;
        char body[32] = {};
        ASSERT_EQ(owner_.GetFolderTagRecord(7, eleven, sizeof body, &readClass, &readFlag, &length, body), 0u);
        EXPECT_EQ(readClass, codeClass);
        EXPECT_EQ(readFlag, flag);
        // The body is compared by its length; the record was written without a terminating zero.
        EXPECT_EQ(std::string(body, length), text);
    }
    // the name as the still-camera API reads it: the whole 128-byte field cleared, the name's
    // bytes with its length, character-set code and flag; a folder without a name leaves the
    // field clear
    char name[128];
    std::memset(name, 0x5A, sizeof name);
    uint32_t charset = 9, length = 0;
    uint8_t nameFlag = 9;
    ASSERT_EQ(owner_.GetFolderName(7, eleven, sizeof name, &charset, &nameFlag, &length, name), 0u);
    EXPECT_EQ(std::string(name, length), "trip 2");
    EXPECT_EQ(charset, 2u);
    EXPECT_EQ(nameFlag, 1u);
    // With a name of 6 bytes, bytes 6 to 127 must be zero although the buffer was filled with
    // 0x5A.
    EXPECT_TRUE(std::all_of(name + length, name + sizeof name, [](char c) { return c == 0; })) << "zero-filled";
    // Filled again because the first query left zeros behind, which would hide a field that was
    // not cleared.
    std::memset(name, 0x5A, sizeof name);
    ASSERT_EQ(owner_.GetFolderName(7, ten, sizeof name, &charset, &nameFlag, &length, name), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(std::all_of(name, name + sizeof name, [](char c) { return c == 0; })) << "no name";
    EXPECT_EQ(owner_.GetFolderName(7, eleven, sizeof name, nullptr, &nameFlag, &length, name), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(owner_.GetFolderName(7, eleven, sizeof name, &charset, &nameFlag, &length, nullptr),
              INT_ERCD_INVALID_PARAM);
    // The folder exists, but in group 7; asking for it under group 1 has to fail.
    EXPECT_NE(owner_.GetFolderName(1, eleven, sizeof name, &charset, &nameFlag, &length, name), 0u)
        << "not a folder of that kind";
    // a movie into two folders at its place by creation time, then out of one; stamped now
    const avi_ListItemRef none[1] = {}, both[2] = {{7, ten}, {1, plain}}, intoEleven[1] = {{7, eleven}};
    // Movies 2 and 0 go into the folder first, with a join count of 1 that takes only the first
    // element of both. Movie 1 follows, so it has to be put between them and cannot simply be
    // appended.
    for (uint32_t n : {2u, 0u}) ASSERT_EQ(owner_.InsertCollectionItems(movies_[n], 0, none, 1, both), 0u) << n;
    ASSERT_EQ(owner_.InsertCollectionItems(movies_[1], 0, none, 2, both), 0u);
    EXPECT_EQ(members(ten), (Items{movies_[0], movies_[1], movies_[2]}));
    EXPECT_EQ(members(plain), Items{movies_[1]});
    // The inserts above have already marked a modification. Resetting the mark makes the check
    // below speak for the move alone.
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    // One call does both halves: a leave count of 1 starting at both[1], the plain folder, and a
    // join count of 1 for the folder of 11:00.
    ASSERT_EQ(owner_.InsertCollectionItems(movies_[1], 1, &both[1], 1, intoEleven), 0u);
    EXPECT_EQ(members(plain), Items{});
    EXPECT_EQ(members(eleven), Items{movies_[1]});
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    // The subtraction is unsigned, so a stamp later than now would wrap to a huge number and fail
    // as well. The one second allows for the clock moving on between the edit and this line.
    EXPECT_LE(nowSeconds() - editor_->values.modifyTime, 1u) << "stamped with the current date-time";
    uint32_t count = 0;
    ASSERT_EQ(owner_.GetContentCollectionCount(movies_[1], &count), 0u);
    // The movie is still in the folder first made for 10:00 and has moved from the plain one to
    // that of 11:00, which makes two.
    EXPECT_EQ(count, 2u);
    // the empty folder deleted; one with a movie stays, the editor broken by the attempt
    ASSERT_EQ(owner_.DeleteCollectionFolder(1, plain), 0u);
    EXPECT_EQ(children(key(1)), Items{});
    EXPECT_NE(owner_.DeleteCollectionFolder(7, eleven), 0u);
    broken("not empty");
    // Though the attempt broke the editor's state, both folders must still be listed in their
    // order.
    EXPECT_EQ(children(key(7)), (Items{eleven, ten}));
}

TEST_F(AviAcsrCollectionsApi, TheEditorsRefusalsAndFailuresComeBackConverted) {
    owner_.HoldEditorForCases(editor_);
    const qmf_AviEntryId a = make(2, at(10)), b = make(3, at(10));
    // Making the two folders marked a modification, which unchanged() would otherwise report.
    editor_->values.modifyState = AVI_MODIFY_COMPLETE;
    // The folder is real and only its group is wrong, so the refusal must come from the group
    // number.
    const avi_ListItemRef ninth[1] = {{9, a}}, none[1] = {};
    // Each entry has one value out of range: group 9, code class 3 where 0 to 2 were accepted
    // above, or flag 2 where 0 and 1 were.
    const Call refused[] = {
        {"Create of group 9", [this](CS_AviAcsr& o) { return o.CreateCollectionFolder(9, &ten_, &ten_, &w_); }},
        {"Times of group 9", [&](CS_AviAcsr& o) { return o.UpdateCollectionFolderTimes(9, a, &ten_, &ten_); }},
        {"Item 5 of group 9", [&](CS_AviAcsr& o) { return o.SetCollectionFolderItem5(9, a, 1); }},
        {"Tag of code class 3", [&](CS_AviAcsr& o) { return o.SetFolderTagRecord(2, a, 3, 0, 1, "x"); }},
        {"Tag of flag 2", [&](CS_AviAcsr& o) { return o.SetFolderTagRecord(2, a, 1, 2, 1, "x"); }},
        {"Delete of group 9", [&](CS_AviAcsr& o) { return o.DeleteCollectionFolder(9, a); }},
        {"Insert into group 9", [&](CS_AviAcsr& o) { return o.InsertCollectionItems(movies_[0], 0, none, 1, ninth); }},
    };
    for (const Call& c : refused) {
        EXPECT_EQ(c.call(owner_), converted(AVI_ERR_RANGE)) << c.name;
        // Checked after every call, so a change is reported under the name of the call that made
        // it.
        unchanged(c.name);
    }
    // Pins the converted code itself; the loop above would pass with whatever the conversion
    // returned. A value out of range thus looks to the caller like a missing argument.
    EXPECT_EQ(converted(AVI_ERR_RANGE), INT_ERCD_INVALID_PARAM);
    // a folder not of the group's list breaks the editor, the index to be restored
    const Call failing[] = {
        {"Item 5 of another group's folder", [&](CS_AviAcsr& o) { return o.SetCollectionFolderItem5(2, b, 1); }},
        {"Delete of another group's folder", [&](CS_AviAcsr& o) { return o.DeleteCollectionFolder(3, a); }},
        {"Leave a folder the movie is not in", [&](CS_AviAcsr& o) {
             const avi_ListItemRef leave[1] = {{2, a}};
             return o.InsertCollectionItems(movies_[0], 1, leave, 0, none);
         }},
    };
    for (const Call& c : failing) {
        EXPECT_EQ(c.call(owner_), converted(AVI_ERR_INTERNAL)) << c.name;
        // Also resets the editor for the next entry.
        broken(c.name);
    }
    // The failed deletion through group 3 must not have taken the folder out of group 2's list.
    EXPECT_EQ(children(key(2)), Items{a});
    EXPECT_EQ(children(key(3)), Items{b});
}

}  // namespace acsr_api_collections_test
