// The still-camera API's user group table: its lists per category and type, their counts,
// look-ups and removal, the refusals that leave it as it was; and the routines of the
// implementation around it (the table loaded from the AV index, a user group added, the
// change lists of a content's groups, a content's groups, a burst-shot group's event record,
// the random number), over the accessor as it answers today.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"

namespace dsc_usrgrp_test {

using Api = avi_DscApi;
using Table = AviDscUsrGrpTblMgr;

// A table of capacity 6 with favourite groups {11, 12, 13 | 21, 22, 23 | 31, 32, 33} and
// share-mark groups {41, 42 | 51, 52 | 61, 62}; the index's counts as held.
void Fill(Table* t, uint32_t favorites = 3, uint32_t sharemarks = 2) {
    for (uint32_t type = 0; type < 3; ++type) {
        uint32_t fav[6], share[6];
        for (uint32_t i = 0; i < 6; ++i) {
            fav[i] = 11 + 10 * type + i;
            share[i] = 41 + 10 * type + i;
        }
        ASSERT_EQ(t->AppendEntryIndex(0, type, favorites, fav), 0u);
        ASSERT_EQ(t->AppendEntryIndex(1, type, sharemarks, share), 0u);
        ASSERT_EQ(t->SetAviCount(0, type, favorites), 0u);
        ASSERT_EQ(t->SetAviCount(1, type, sharemarks), 0u);
    }
}

uint32_t Count(Table* t, uint32_t category) {
    uint32_t n = 99;
    EXPECT_EQ(t->GetGroupCount(category, &n), 0u);
    return n;
}

TEST(DscUsrGrpObjects, TheTablesInitTakesSixGroupsAtMostAndAFailedOneRefusesEverything) {
    {
        Table t;
        EXPECT_EQ(t.Init(7, 2), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.GetState(), 2u);
        EXPECT_EQ(t.GetMaxEntryIndex(), 0u);
        uint32_t n = 5;
        EXPECT_EQ(t.GetGroupCount(0, &n), INT_ERCD_INTERNAL);
        EXPECT_EQ(n, 5u);
        EXPECT_EQ(t.Clear(), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.Init(1, 1), INT_ERCD_INTERNAL) << "once";
    }
    {
        // No groups: no lists, every list operation finds nothing.
        Table t;
        ASSERT_EQ(t.Init(0, 0), 0u);
        EXPECT_EQ(t.GetState(), 1u);
        EXPECT_EQ(t.GetMaxEntryIndex(), 0u);
        EXPECT_EQ(Count(&t, 0), 0u);
        uint32_t one = 7, got = 9, entry = 0;
        EXPECT_EQ(t.AppendEntryIndex(0, 0, 1, &one), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.GetEntryIndexList(0, 0, 1, &one, &got), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.FindEntryIndex(0, 1, 7, &entry), INT_ERCD_INTERNAL);
    }
    for (uint32_t failing = 1; failing <= 6; ++failing) {
        // The n-th of the six lists cannot be had: none is kept.
        Table t;
        CS_AviMem::FailNth(failing);
        EXPECT_EQ(t.Init(2, 6), INT_ERCD_MALLOC) << failing;
        CS_AviMem::FailNth(0);
        EXPECT_EQ(t.GetState(), 2u);
        uint32_t n = 0;
        EXPECT_EQ(t.GetAviCount(1, &n), INT_ERCD_INTERNAL);
    }
    Table t;
    ASSERT_EQ(t.Init(2, 6), 0u);
    EXPECT_EQ(t.GetMaxEntryIndex(), 6u);
    EXPECT_EQ(Count(&t, 0), 0u);
    EXPECT_EQ(Count(&t, 1), 0u);
}

TEST(DscUsrGrpObjects, ACategoryOrTypeOutsideTheTableIsRefusedAndChangesNothing) {
    Table t;
    ASSERT_EQ(t.Init(6, 6), 0u);
    Fill(&t);
    uint32_t entries[6] = {1, 2, 3, 4, 5, 6};
    uint32_t n = 0, got = 0, entry = 0;
    uint8_t held = 0;
    for (uint32_t category : {2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(t.SetAviCount(category, 0, 1), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.AddAviCount(category, 0, 1), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.GetAviCount(category, &n), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.GetGroupCount(category, &n), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.AppendEntryIndex(category, 0, 1, entries), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.GetEntryIndex(category, 0, 0, &held, &entry), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.GetEntryIndexList(category, 0, 1, entries, &got), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.FindEntryIndex(category, 0, 11, &entry), INT_ERCD_INTERNAL);
        EXPECT_EQ(t.RemoveEntryIndex(category, 11), INT_ERCD_INTERNAL);
    }
    // Each refusal is reported on the monitor's error channel.
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.SetAviCount(0, 3, 1), INT_ERCD_INTERNAL);
    std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("[AviDscUsrGrpTblMgr] Line = "), std::string::npos) << report;
    EXPECT_NE(report.find("Error = 0x0000020A"), std::string::npos) << report;
    EXPECT_EQ(t.AddAviCount(1, 3, 1), INT_ERCD_INTERNAL);
    EXPECT_EQ(t.AppendEntryIndex(0, 3, 1, entries), INT_ERCD_INTERNAL);
    EXPECT_EQ(t.GetEntryIndex(1, 3, 0, &held, &entry), INT_ERCD_INTERNAL);
    EXPECT_EQ(t.FindEntryIndex(0, 3, 11, &entry), INT_ERCD_INTERNAL);
    EXPECT_EQ(Count(&t, 0), 3u);
    EXPECT_EQ(Count(&t, 1), 2u);
    ASSERT_EQ(t.GetAviCount(0, &n), 0u);
    EXPECT_EQ(n, 3u);
}

TEST(DscUsrGrpObjects, TheListsAppendLookUpPageAndRemoveAGroupFromAllThree) {
    Table t;
    ASSERT_EQ(t.Init(6, 2), 0u);
    Fill(&t);
    // A list of capacity 6 holding 3 takes 3 more, not 4; nothing of a refused append stays.
    const uint32_t four[4] = {91, 92, 93, 94};
    EXPECT_EQ(t.AppendEntryIndex(0, 1, 4, four), INT_ERCD_INTERNAL);
    EXPECT_EQ(t.AppendEntryIndex(0, 1, 2, nullptr), INT_ERCD_INTERNAL);
    EXPECT_EQ(t.AppendEntryIndex(0, 1, 0, four), 0u);
    uint8_t held = 9;
    uint32_t entry = 9;
    ASSERT_EQ(t.GetEntryIndex(0, 1, 3, &held, &entry), 0u);
    EXPECT_EQ(held, 0u) << "still three";
    EXPECT_EQ(entry, 0u);
    // The group count is the shortest list: 3, 2 and 3 entries give 2.
    Table u;
    ASSERT_EQ(u.Init(6, 6), 0u);
    const uint32_t e[3] = {1, 2, 3};
    ASSERT_EQ(u.AppendEntryIndex(1, 0, 3, e), 0u);
    ASSERT_EQ(u.AppendEntryIndex(1, 1, 2, e), 0u);
    ASSERT_EQ(u.AppendEntryIndex(1, 2, 3, e), 0u);
    EXPECT_EQ(Count(&u, 1), 2u);
    ASSERT_EQ(u.SetAviCount(1, 0, 4), 0u);
    ASSERT_EQ(u.SetAviCount(1, 1, 5), 0u);
    ASSERT_EQ(u.SetAviCount(1, 2, 2), 0u);
    ASSERT_EQ(u.AddAviCount(1, 2, 2), 0u);
    uint32_t n = 0;
    ASSERT_EQ(u.GetAviCount(1, &n), 0u);
    EXPECT_EQ(n, 4u);

    struct {
        uint32_t category, type, position;
        uint32_t result;
        uint8_t held;
        uint32_t entry;
    } rows[] = {
        {0, 0, 0, 0, 1, 11}, {0, 2, 2, 0, 1, 33}, {1, 1, 1, 0, 1, 52}, {1, 1, 2, 0, 0, 0},
        {0, 0, 5, 0, 0, 0},  {0, 0, 6, INT_ERCD_INTERNAL, 7, 7},
    };
    for (const auto& r : rows) {
        held = 7;
        entry = 7;
        EXPECT_EQ(t.GetEntryIndex(r.category, r.type, r.position, &held, &entry), r.result) << r.position;
        EXPECT_EQ(held, r.held);
        EXPECT_EQ(entry, r.entry);
    }
    // Pages of the type-0 entries.
    uint32_t page[4] = {7, 7, 7, 7}, got = 9;
    ASSERT_EQ(t.GetEntryIndexList(0, 1, 4, page, &got), 0u);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(page[0], 12u);
    EXPECT_EQ(page[1], 13u);
    EXPECT_EQ(page[2], 0u) << "the rest of the page is cleared";
    std::memset(page, 7, sizeof page);
    EXPECT_EQ(t.GetEntryIndexList(0, 3, 2, page, &got), INT_ERCD_INTERNAL) << "past the held ones";
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(page[0], 0u);
    EXPECT_EQ(t.GetEntryIndexList(0, 6, 2, page, &got), INT_ERCD_INTERNAL) << "past the capacity";
    // The same group in another type.
    ASSERT_EQ(t.FindEntryIndex(0, 2, 12, &entry), 0u);
    EXPECT_EQ(entry, 32u);
    ASSERT_EQ(t.FindEntryIndex(1, 1, 42, &entry), 0u);
    EXPECT_EQ(entry, 52u);
    EXPECT_EQ(t.FindEntryIndex(0, 1, 22, &entry), INT_ERCD_INTERNAL) << "not a type-0 entry";

    // Group 2 of 3 goes: group 3 takes its place in all three lists, the last slot is cleared.
    ASSERT_EQ(t.RemoveEntryIndex(0, 12), 0u);
    EXPECT_EQ(Count(&t, 0), 2u);
    ASSERT_EQ(t.GetAviCount(0, &n), 0u);
    EXPECT_EQ(n, 2u);
    for (uint32_t type = 0; type < 3; ++type) {
        ASSERT_EQ(t.GetEntryIndex(0, type, 1, &held, &entry), 0u);
        EXPECT_EQ(entry, 13 + 10 * type) << type;
        ASSERT_EQ(t.GetEntryIndex(0, type, 2, &held, &entry), 0u);
        EXPECT_EQ(held, 0u);
    }
    EXPECT_EQ(t.RemoveEntryIndex(0, 12), INT_ERCD_INTERNAL) << "gone already";
    ASSERT_EQ(t.Clear(), 0u);
    EXPECT_EQ(Count(&t, 0), 0u);
    EXPECT_EQ(Count(&t, 1), 0u);
    ASSERT_EQ(t.GetAviCount(1, &n), 0u);
    EXPECT_EQ(n, 0u);
}

DscInitParam Param(uint32_t favorites, uint32_t sharemarks) {
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "%s", "A:");
    p.separator = '\\';
    p.deviceType = 3;
    p.maxContCount = 100;
    p.maxFavCount = favorites;
    p.maxShareCount = sharemarks;
    const uint8_t flags[5] = {1, 0, 1, 1, 1};
    std::memcpy(p.contentFlags, flags, 5);
    return p;
}

// After Init the table is empty, whatever the index holds: the group look-ups find nothing
// until it is loaded; a medium that goes empties it again.
TEST(DscUsrGrpObjects, TheImplementationsTableStartsEmptyAndEmptiesWhenTheMediumGoes) {
    Api api;
    DscInitParam p = Param(4, 2);
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    avi_DscAcsr* impl = api.GetImpl();
    Table* t = impl->GetUsrGrpTbl();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetMaxEntryIndex(), 4u);
    EXPECT_EQ(Count(t, 0), 0u);
    uint32_t n = 9, page[2] = {}, entry = 0;
    ASSERT_EQ(t->GetAviCount(1, &n), 0u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(t->GetEntryIndexList(0, 0, 2, page, &n), INT_ERCD_INTERNAL);
    EXPECT_EQ(t->FindEntryIndex(0, 1, 11, &entry), INT_ERCD_INTERNAL);
    EXPECT_EQ(impl->GetAllCopyFlag(), 0u);
    Fill(t);
    EXPECT_EQ(api.NotifyUnmount(), Api::ER_OK);
    EXPECT_EQ(Count(t, 0), 0u);
    Fill(t);
    EXPECT_EQ(api.UnloadForFormat(0), Api::ER_OK);
    EXPECT_EQ(Count(t, 1), 0u);
}

// The routines over an accessor with no index loaded: its group queries are refused by its
// state gate and the group operations not built yet answer the internal failure, which the
// routines log and return, leaving the table as it was.
TEST(DscUsrGrpObjects, TheLoadAndTheNewGroupReturnTheAccessorsAnswer) {
    Api api;
    DscInitParam p = Param(3, 2);
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    avi_DscAcsr* impl = api.GetImpl();
    Table* t = impl->GetUsrGrpTbl();
    uint8_t missing = 0;
    EXPECT_EQ(impl->LoadUsrGrpTbl(&missing), INT_ERCD_SEQUENCE) << "no editor: the gate refuses the query";
    EXPECT_EQ(missing, 1u) << "no group of the three favourites";
    EXPECT_EQ(Count(t, 0), 0u);
    EXPECT_EQ(impl->LoadUsrGrpTbl(nullptr), INT_ERCD_INVALID_PARAM);

    MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 18, 9, 0, 0}, {0, 2026, 12, 18, 9, 0, 1}};
    uint32_t entry = 77;
    for (uint32_t category : {0u, 1u, 4u}) EXPECT_EQ(impl->AddUsrGrp(category, &times, &entry), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(impl->AddUsrGrp(2, nullptr, &entry), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(impl->AddUsrGrp(3, &times, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(impl->AddUsrGrp(2, &times, &entry), INT_ERCD_SEQUENCE) << "no editor: the gate refuses the folder";
    EXPECT_EQ(Count(t, 0), 0u);
    uint32_t n = 9;
    ASSERT_EQ(t->GetAviCount(0, &n), 0u);
    EXPECT_EQ(n, 0u);
    // The next group's type-0 entry held already (a group cut short): it is brought up to the
    // times, which the gate refuses as well.
    const uint32_t e = 5;
    ASSERT_EQ(t->AppendEntryIndex(1, 0, 1, &e), 0u);
    EXPECT_EQ(impl->AddUsrGrp(3, &times, &entry), INT_ERCD_SEQUENCE);
    uint8_t held = 0;
    uint32_t at = 0;
    ASSERT_EQ(t->GetEntryIndex(1, 1, 0, &held, &at), 0u);
    EXPECT_EQ(held, 0u) << "the failure ends the routine before the next type";
    // A full category: no room for one more.
    t->Clear();
    Fill(t, 3, 3);
    uint32_t more[1] = {1};
    EXPECT_EQ(t->AppendEntryIndex(1, 0, 1, more), INT_ERCD_INTERNAL) << "capacity 3";
    EXPECT_EQ(impl->AddUsrGrp(3, &times, &entry), INT_ERCD_INTERNAL);
    EXPECT_EQ(Count(t, 1), 3u);

    uint32_t count = 9, burst = 9;
    AviDscGrpRecord records[13] = {};
    EXPECT_EQ(impl->GetContentGrpList(1, &count, records, &burst), INT_ERCD_SEQUENCE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(burst, 0u);
}

TEST(DscUsrGrpObjects, TheChangeListsLeaveAndJoinWhatDiffersFromTheContentsGroups) {
    Api api;
    DscInitParam p = Param(4, 2);
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    avi_DscAcsr* impl = api.GetImpl();
    Fill(impl->GetUsrGrpTbl(), 3, 2);
    // The content is in favourite 1, share mark 2 and burst-shot group 900.
    const AviDscGrpRecord current[3] = {{1, 1, 1, 21}, {4, 1, 2, 52}, {7, 0, 0, 900}};
    struct Row {
        const char* what;
        AviDscGrpRequest request;
        uint32_t result;
        std::vector<AviDscGrpRecord> leave, join;
    };
    const Row rows[] = {
        {"an MP4 MPEG-4 movie into favourites 2 and 3, out of its burst group",
         {0x04, 0x6, 0x2, 0},
         0,
         {{1, 1, 1, 21}, {7, 0, 0, 900}},
         {{1, 1, 2, 22}, {1, 1, 3, 23}}},
        {"an AVC movie into share mark 1 and another burst group",
         {0x08, 0x1, 0x3, 901},
         0,
         {{8, 0, 0, 900}},
         {{3 + 2, 1, 1, 61}, {8, 0, 0, 901}}},
        {"a still: its kinds are those of any content", {0x01, 0x0, 0x0, 900}, 0, {{0, 1, 1, 11}, {3, 1, 2, 42}}, {}},
        {"nothing changes", {0x02, 0x1, 0x2, 900}, 0, {}, {}},
        {"favourite 4 has no group yet", {0x04, 0x9, 0x2, 900}, INT_ERCD_INVALID_PARAM, {}, {}},
        {"a type no user group takes", {0x10, 0x1, 0x2, 900}, INT_ERCD_INVALID_PARAM, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        uint32_t nLeave = 99, nJoin = 99;
        AviDscGrpRecord leave[13] = {}, join[13] = {};
        EXPECT_EQ(impl->MakeGrpChangeList(row.request, 3, current, &nLeave, leave, &nJoin, join), row.result);
        ASSERT_EQ(nLeave, row.leave.size());
        ASSERT_EQ(nJoin, row.join.size());
        for (size_t i = 0; i < row.leave.size(); ++i) {
            EXPECT_EQ(leave[i].kind, row.leave[i].kind) << i;
            EXPECT_EQ(leave[i].userGroup, row.leave[i].userGroup) << i;
            EXPECT_EQ(leave[i].number, row.leave[i].number) << i;
            EXPECT_EQ(leave[i].entryIndex, row.leave[i].entryIndex) << i;
        }
        for (size_t i = 0; i < row.join.size(); ++i) {
            EXPECT_EQ(join[i].kind, row.join[i].kind) << i;
            EXPECT_EQ(join[i].userGroup, row.join[i].userGroup) << i;
            EXPECT_EQ(join[i].number, row.join[i].number) << i;
            EXPECT_EQ(join[i].entryIndex, row.join[i].entryIndex) << i;
        }
    }
    // A favourite asked beyond the groups after a change found: the counts reached come back.
    uint32_t nLeave = 0, nJoin = 0;
    AviDscGrpRecord leave[13] = {}, join[13] = {};
    EXPECT_EQ(impl->MakeGrpChangeList({0x01, 0x2 | 0x8, 0, 900}, 3, current, &nLeave, leave, &nJoin, join),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(nLeave, 1u);
    EXPECT_EQ(nJoin, 1u);
    // A membership of no known kind ends the routine with nothing in either list.
    const AviDscGrpRecord odd[2] = {{0, 1, 1, 11}, {9, 1, 1, 5}};
    EXPECT_EQ(impl->MakeGrpChangeList({0x01, 0x2, 0, 0}, 2, odd, &nLeave, leave, &nJoin, join), INT_ERCD_INTERNAL);
    EXPECT_EQ(nLeave, 0u);
    EXPECT_EQ(nJoin, 0u);
    // A membership of a group number past the table's counts is not taken as held.
    const AviDscGrpRecord far[1] = {{0, 1, 5, 15}};
    ASSERT_EQ(impl->MakeGrpChangeList({0x01, 0x0, 0, 0}, 1, far, &nLeave, leave, &nJoin, join), 0u);
    EXPECT_EQ(nLeave, 0u);
}

TEST(DscUsrGrpObjects, TheEventRecordAndTheRandomNumber) {
    Api api;
    DscInitParam p = Param(0, 0);
    ASSERT_EQ(api.Init(&p), Api::ER_OK);
    avi_DscAcsr* impl = api.GetImpl();
    uint32_t time = 5, entries[3] = {1, 2, 3};
    uint8_t found = 1;
    EXPECT_EQ(impl->FindEventRecord(7, 2, &time, entries, &found), INT_ERCD_INTERNAL);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(impl->FindEventRecord(7, 3, &time, entries, &found), INT_ERCD_SEQUENCE) << "no medium loaded";
    EXPECT_EQ(entries[0] + entries[1] + entries[2], 0u);
    EXPECT_EQ(impl->FindEventRecord(7, 3, nullptr, entries, &found), INT_ERCD_INVALID_PARAM);

    uint32_t a = 0, b = 0;
    ASSERT_EQ(impl->MakeRandomNumber(&a), 0u);
    ASSERT_EQ(impl->MakeRandomNumber(&b), 0u);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(impl->MakeRandomNumber(nullptr), INT_ERCD_INVALID_PARAM);
}

}  // namespace dsc_usrgrp_test
