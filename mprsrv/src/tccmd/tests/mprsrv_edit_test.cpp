#include "mprsrv/src/tccmd/mprsrv_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/core/cmn.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "mprsrv/src/play/mprsrv_clist.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "main/mprindex/mprindex.h"
#include "sim/testkit/testkit.h"

namespace {

TEST(MprsrvEditBatches, ADateIsCutFromItsEnd) {
    struct Case {
        uint32_t remain, startPos, procNum;
    } cases[] = {{120, 100, 20}, {100, 50, 50}, {50, 0, 50}, {51, 50, 1}, {49, 0, 49}, {0, 0, 0}};
    for (const Case& c : cases) {
        uint32_t start = 99, num = 99;
        mprsrv_EditDateBatch(c.remain, &start, &num);
        EXPECT_EQ(c.startPos, start) << c.remain;
        EXPECT_EQ(c.procNum, num) << c.remain;
    }
}

// An AV index of one date: content id, typeCombi and dcfNumber in date order.
struct Content {
    uint32_t id, typeCombi, dcf;
};
std::vector<Content>& contents() {
    static std::vector<Content> list;
    return list;
}
const Content* find(uint32_t id) {
    for (const Content& c : contents()) {
        if (c.id == id) return &c;
    }
    return nullptr;
}
uint32_t test_attributes(uint32_t id, uint32_t* typeCombi, uint32_t* dcf) {
    const Content* c = find(id);
    if (c == nullptr) return 4;
    *typeCombi = c->typeCombi;
    *dcf = c->dcf;
    return 0;
}
uint32_t test_entry(uint32_t id, MprsrvEntryId* entry) {
    *entry = MprsrvEntryId{1, 2, id};
    return 0;
}
uint32_t test_count(uint32_t, uint32_t typeCombi, uint32_t* count) {
    *count = 0;
    for (const Content& c : contents()) *count += (c.typeCombi & typeCombi) != 0 ? 1 : 0;
    return 0;
}
uint32_t test_ids(uint32_t, uint32_t typeCombi, uint32_t start, uint32_t max, uint32_t* count, uint32_t* ids) {
    uint32_t position = 0;
    *count = 0;
    for (const Content& c : contents()) {
        if ((c.typeCombi & typeCombi) == 0) continue;
        if (position++ < start || *count >= max) continue;
        ids[(*count)++] = c.id;
    }
    return 0;
}
int32_t test_pack(uint32_t typeCombi, const void* number, uint32_t* objectNo) {
    return mprsrv_PackObjectNoForState(typeCombi, number, 0x8000, objectNo);
}
const MprsrvEditAvi kTestAvi = {test_attributes, test_entry, test_count, test_ids, test_pack};

class EditWorkLists : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrv_edit");
        CMN_CreateOsalObjects();
        contents().clear();
        mprsrv_SetCListEditBusy(false);
        mprsrv_InitCList();
        mprsrv_SetEditAvi(&kTestAvi);
    }
    void TearDown() override { mprsrv_SetEditAvi(nullptr); }
    static void add(uint32_t count, uint32_t typeCombi, bool select) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = uint32_t(contents().size()) + 1;
            contents().push_back(Content{id, typeCombi, 1000000 + id});
            if (select) mprsrv_AddCList(id, 1);
        }
    }
    static uint32_t progress() {
        uint32_t value = 0;
        MPRSRV_PB_INFO_GetProgress(&value);
        return value;
    }
};

TEST_F(EditWorkLists, ASelectionFillsOneBatchAtATime) {
    add(60, MPRSRV_TYPECOMBI_AVCHD, true);
    add(10, MPRSRV_TYPECOMBI_AVCMP4, true);
    g_mprsrvEditRequest = MprsrvEditRequest{0, 0, 1, MPRSRV_EDIT_MODE_DELETE, 7};
    ASSERT_EQ(0, mprsrv_SetEdit());
    uint32_t isEnd = 9;
    ASSERT_EQ(0, mprsrv_MakeWorkCListBySelect(&isEnd));
    EXPECT_EQ(0u, isEnd);
    EXPECT_EQ(50u, g_pMprsrvWorkCListParam->avchdProcNum);
    EXPECT_EQ(0u, g_pMprsrvWorkCListParam->mp4ProcNum);
    ASSERT_EQ(0, mprsrv_MakeWorkCListBySelect(&isEnd));
    EXPECT_EQ(0u, isEnd);
    EXPECT_EQ(10u, g_pMprsrvWorkCListParam->avchdProcNum);
    EXPECT_EQ(10u, g_pMprsrvWorkCListParam->mp4ProcNum);
    EXPECT_EQ(50u, g_pMprsrvWorkCListParam->avchdStartPos);
    // The MP4 files go to the file server as object numbers of the card.
    const uint32_t* objects = nullptr;
    uint32_t num = 0;
    ASSERT_EQ(0, mprsrv_GetMp4WorkList(&objects, &num));
    ASSERT_EQ(10u, num);
    EXPECT_EQ(0x44000000u | (100u << 14) | 61u, objects[0]);  // dcfNumber 1000061
    ASSERT_EQ(0, mprsrv_MakeWorkCListBySelect(&isEnd));
    EXPECT_EQ(1u, isEnd);
}

TEST_F(EditWorkLists, ADateIsDeletedFromItsEndAndItsProgressAdvances) {
    add(120, MPRSRV_TYPECOMBI_AVCHD, false);
    g_mprsrvEditRequest = MprsrvEditRequest{1, 20261216, 0, MPRSRV_EDIT_MODE_DELETE, 1};
    ASSERT_EQ(0, mprsrv_SetEdit());
    std::vector<std::pair<uint32_t, uint32_t>> batches;
    uint32_t isEnd = 0;
    for (int guard = 0; guard < 5; ++guard) {
        ASSERT_EQ(0, mprsrv_MakeWorkCListByDate(20261216, &isEnd));
        if (isEnd != 0) break;
        const MprsrvWorkCListParam& w = *g_pMprsrvWorkCListParam;
        batches.emplace_back(w.avchdStartPos, w.avchdStartPos + w.avchdProcNum - 1);
        EXPECT_EQ(w.avchdStartPos + 1, w.avchdEntries[0].contentId);
        MPRSRV_PB_INFO_SetAvchdProgress(w.avchdProcNum, w.avchdProcNum);
    }
    EXPECT_EQ(1u, isEnd);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{100, 119}, {50, 99}, {0, 49}}), batches);
    EXPECT_EQ(100u, progress());
}

TEST_F(EditWorkLists, AProtectTakesTheKindAndResultsMarkOnlyBatchFiles) {
    add(3, MPRSRV_TYPECOMBI_MPEG4MP4, false);
    g_mprsrvEditRequest = MprsrvEditRequest{1, 1, 1, MPRSRV_EDIT_MODE_PROTECT, 4};
    ASSERT_EQ(0, mprsrv_SetEdit());
    uint32_t isEnd = 0;
    ASSERT_EQ(0, mprsrv_MakeWorkCListByDate(1, &isEnd));
    const MprsrvWorkCListParam& w = *g_pMprsrvWorkCListParam;
    ASSERT_EQ(3u, w.mp4ProcNum);
    EXPECT_EQ(1u, w.mp4Operations[2]);
    const uint32_t results[4] = {w.mp4ObjectNos[1], 0, 0, 0};
    EXPECT_EQ(5, mprsrv_SetResultForMp4WorkList(4, results));
    EXPECT_EQ(5, mprsrv_SetResultForMp4WorkList(1, nullptr));
    // A unit this server cannot walk and a missing content are refused.
    g_mprsrvEditRequest.unit = 2;
    EXPECT_EQ(1, mprsrv_SetEdit());
    g_mprsrvEditRequest = MprsrvEditRequest{0, 0, 1, MPRSRV_EDIT_MODE_DELETE, 7};
    mprsrv_AddCList(999, 1);
    EXPECT_EQ(5, mprsrv_SetEdit());
}

// The work lists over the scripted AV index of the play lists: contents by date.
uint32_t index_attributes(uint32_t id, uint32_t* typeCombi, uint32_t* dcf) {
    for (const mprscript::MprIndexContent& c : mprscript::mprindex_contents()) {
        if (c.id != id) continue;
        *typeCombi = c.typeCombi;
        *dcf = c.dcfNumber;
        return 0;
    }
    return 4;
}
uint32_t index_count(uint32_t date, uint32_t typeCombi, uint32_t* count) {
    *count = 0;
    for (const mprscript::MprIndexContent& c : mprscript::mprindex_contents()) {
        *count += c.date == date && (c.typeCombi & typeCombi) != 0 ? 1 : 0;
    }
    return 0;
}
uint32_t index_ids(uint32_t date, uint32_t typeCombi, uint32_t start, uint32_t max, uint32_t* count, uint32_t* ids) {
    uint32_t position = 0;
    *count = 0;
    for (const mprscript::MprIndexContent& c : mprscript::mprindex_contents()) {
        if (c.date != date || (c.typeCombi & typeCombi) == 0) continue;
        if (position++ < start || *count >= max) continue;
        ids[(*count)++] = c.id;
    }
    return 0;
}
const MprsrvEditAvi kIndexAvi = {index_attributes, test_entry, index_count, index_ids, test_pack};

// Deleting every content: the dates from the newest to the oldest, each cut into batches from
// its end as a date delete is; the medium's totals (the play lists' AV index) give the progress
// base. A medium without dates is refused.
TEST_F(EditWorkLists, EveryContentIsDeletedDateByDateFromTheNewest) {
    struct Installed {
        uint32_t codecType = g_mprsrvIntData.codecType;
        Installed() { mprscript::mprindex_install(); }
        ~Installed() {
            mprscript::mprindex_uninstall();
            g_mprsrvIntData.codecType = codecType;
            mprsrv_ClearCacheList();
        }
    } installed;
    mprscript::mprindex_clear();
    mprsrv_ClearCacheList();
    g_mprsrvIntData.codecType = MPRSRV_CODEC_TYPE_MIX;  // the play lists on AVCHD and AVC MP4
    g_mprsrvEditRequest = MprsrvEditRequest{MPRSRV_EDIT_UNIT_ALL, 0, 0, MPRSRV_EDIT_MODE_DELETE, 7};
    EXPECT_EQ(1, mprsrv_SetEdit()) << "no dates";
    for (int i = 0; i < 2; ++i) mprscript::mprindex_add(MPRSRV_TYPECOMBI_AVCMP4, 20261201, 1000001 + i);
    for (int i = 0; i < 60; ++i) mprscript::mprindex_add(MPRSRV_TYPECOMBI_AVCHD, 20261205, 10000 + i);
    mprscript::mprindex_add(MPRSRV_TYPECOMBI_AVCHD, 20261210, 20001);
    mprscript::mprindex_add(MPRSRV_TYPECOMBI_AVCMP4, 20261210, 1000003);
    mprsrv_SetEditAvi(&kIndexAvi);
    mprsrv_ClearCacheList();  // the medium's contents changed, as after a load
    ASSERT_EQ(0, mprsrv_SetEdit());
    EXPECT_EQ(64u, g_pMprsrvWorkCListParam->total);
    EXPECT_EQ(3u, g_pMprsrvWorkCListParam->dateCounter);
    // {date, AVCHD first..last, MP4 first..last} of each batch.
    struct Batch {
        uint32_t date, avchdStart, avchdNum, mp4Start, mp4Num;
        bool operator==(const Batch&) const = default;
    };
    std::vector<Batch> batches;
    uint32_t isEnd = 0;
    for (int dates = 0; dates < 5; ++dates) {
        ASSERT_EQ(0, mprsrv_SetWorkDate(&isEnd));
        if (isEnd != 0) break;
        const uint32_t date = g_mprsrvEditRequest.date;
        for (int guard = 0; guard < 5; ++guard) {
            ASSERT_EQ(0, mprsrv_MakeWorkCListByDate(date, &isEnd));
            if (isEnd != 0) break;
            const MprsrvWorkCListParam& w = *g_pMprsrvWorkCListParam;
            batches.push_back(Batch{date, w.avchdStartPos, w.avchdProcNum, w.mp4StartPos, w.mp4ProcNum});
        }
    }
    EXPECT_EQ(1u, isEnd);
    const std::vector<Batch> expected = {{20261210, 0, 1, 0, 1},
                                         {20261205, 50, 10, 0, 0},
                                         {20261205, 0, 50, 0, 0},
                                         {20261201, 0, 0, 0, 2}};
    EXPECT_EQ(expected.size(), batches.size());
    for (size_t i = 0; i < batches.size() && i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].date, batches[i].date);
        EXPECT_EQ(expected[i].avchdStart, batches[i].avchdStart);
        EXPECT_EQ(expected[i].avchdNum, batches[i].avchdNum);
        EXPECT_EQ(expected[i].mp4Start, batches[i].mp4Start);
        EXPECT_EQ(expected[i].mp4Num, batches[i].mp4Num);
    }
}

class EditCharts : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        contents().clear();
        mprsrv_SetCListEditBusy(false);
        mprsrv_InitCList();
        mprsrv_SetEditAvi(&kTestAvi);
        mprsrv_TccmdInit();
        for (uint32_t i = 1; i <= 3; ++i) {
            contents().push_back(Content{i, i == 1 ? MPRSRV_TYPECOMBI_AVCHD : MPRSRV_TYPECOMBI_AVCMP4, 1000000 + i});
            mprsrv_AddCList(i, 0);
        }
        send(request(MPRSRV_MODULE_APP, 0x7404002, 4));  // the play standby
        ASSERT_EQ(2u, g_mprsrvTc.currentMode);
    }
    void TearDown() override {
        for (uint32_t& word : g_mprsrvWrapperStub) word = 0;
        mprsrv_ClearTcCmds();
        mprsrv_SetEditAvi(nullptr);
        ServerFixture::TearDown();
    }
    static void delete_selection() {
        MprsrvMessage message = request(MPRSRV_MODULE_APP, 0x740400E, 11);
        const uint32_t words[3] = {11, MPRSRV_EDIT_UNIT_SELECT, 0};
        std::memcpy(message.param, words, sizeof words);
        message.paramSize = sizeof words;
        ASSERT_EQ(0, mprsrv_ProcMsg(&message));
    }
    static bool ran(const std::string& command) {
        for (const std::string& line : mprsrv_StepTrace()) {
            if (line.find(command) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(EditCharts, ACancelPendingAtTheFileDeleteEndsTheBatchAsCancelled) {
    // The chart is held before its batches until the cancel comes.
    MprsrvStepScript hold{};
    hold.waits = true;
    mprsrv_ScriptStep(MPRSRV_CTG_PLAY, 9, 9, hold);
    delete_selection();
    pump();
    ASSERT_EQ(9u, g_mprsrvTc.tcStat);
    // The list is read by the batches: it takes no changes now.
    EXPECT_EQ(6, MPRSRV_AddCList(9, 0));
    send(request(MPRSRV_MODULE_APP, 0x7404002, 11));  // cancel the delete
    send(completion(0x10000009));                      // the held step ends
    EXPECT_TRUE(ran("_FS_DELETEMULTI"));
    EXPECT_FALSE(ran("_MPR_DELETE"));
    // The application learns of the cancelled delete through its request's callback.
    ASSERT_FALSE(app_reports().empty());
    EXPECT_EQ(11, app_reports().back().id);
    EXPECT_EQ(7u, app_reports().back().word(0));
    EXPECT_FALSE(mprsrv_IsCListEditBusy());
    EXPECT_EQ(0, MPRSRV_AddCList(9, 0));
}

// A selection of one AVCHD entry and two MP4 files: the file server deletes the batch's MP4
// files (it keeps a read-only one) and the AV-index entries of the deleted ones go.
TEST_F(EditCharts, TheFileServerDeletesTheBatchsMp4FilesAndKeepsTheReadOnlyOne) {
    for (uint32_t n : {77u, 92u, 60u, 61u}) g_mprsrvWrapperStub[n] = 1;
    delete_selection();
    pump();
    ASSERT_TRUE(ran("_FS_DELETEMULTI"));
    ASSERT_EQ(0x10000003u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);
    const MprsrvWorkCListParam& w = *g_pMprsrvWorkCListParam;
    ASSERT_EQ(2u, w.mp4ProcNum);
    uint32_t kept[1] = {w.mp4ObjectNos[1]};
    FileCtrlMovieDone done{1, kept, 5, 0};
    MPRSRV_FileCbDelete(&done);
    pump();
    EXPECT_EQ(0u, w.mp4Operations[0]);
    EXPECT_EQ(1u, w.mp4Operations[1]);
    EXPECT_TRUE(ran("_MPR_REMOVEREGISTEREDCONTENTS"));
    EXPECT_TRUE(ran("_MPR_FLUSHAVINDEXFILE"));
}

// A batch whose MP4 files the file server kept, every one: no AV-index entry goes, so the
// removal asks the AV index nothing (it does not run here: a call would fail the step) and
// the chart goes on to the flush.
TEST_F(EditCharts, ABatchTheFileServerKeptWhollyAsksTheAvIndexNothing) {
    for (uint32_t n : {60u, 61u}) g_mprsrvWrapperStub[n] = 1;
    delete_selection();
    pump();
    ASSERT_EQ(0x10000003u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);
    const MprsrvWorkCListParam& w = *g_pMprsrvWorkCListParam;
    ASSERT_EQ(2u, w.mp4ProcNum);
    uint32_t kept[2] = {w.mp4ObjectNos[0], w.mp4ObjectNos[1]};
    FileCtrlMovieDone done{2, kept, 5, 0};
    MPRSRV_FileCbDelete(&done);
    pump();
    EXPECT_EQ(1u, w.mp4Operations[0]);
    EXPECT_EQ(1u, w.mp4Operations[1]);
    EXPECT_TRUE(ran("_MPR_REMOVEREGISTEREDCONTENTS"));
    EXPECT_TRUE(ran("_MPR_FLUSHAVINDEXFILE")) << "the removal succeeded without the AV index";
}

// A failed file-server delete takes the chart's failure path and reports the code.
TEST_F(EditCharts, AFailedFileDeleteEndsTheDeleteWithItsCode) {
    for (uint32_t n : {60u, 61u}) g_mprsrvWrapperStub[n] = 1;
    delete_selection();
    pump();
    ASSERT_EQ(0x10000003u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);
    FileCtrlMovieDone done{0, nullptr, 5, 3};
    MPRSRV_FileCbDelete(&done);
    pump();
    EXPECT_FALSE(ran("_MPR_DELETE"));
    ASSERT_FALSE(app_reports().empty());
    EXPECT_EQ(11, app_reports().back().id);
    EXPECT_NE(0u, app_reports().back().word(0));
}

// A protect request over the selection, whose items were all marked for release: the file
// server releases its MP4 files, then the AVCHD entry goes to the media core's release (the
// protect half finds none of its kind), and the chart waits for the core's completion.
TEST_F(EditCharts, TheSelectionsAvchdEntryIsReleasedByTheCoreAfterItsFiles) {
    for (uint32_t n : {60u, 61u}) g_mprsrvWrapperStub[n] = 1;
    MprsrvMessage message = request(MPRSRV_MODULE_APP, 0x740400F, 12);
    const uint32_t words[4] = {12, MPRSRV_EDIT_UNIT_SELECT, 0, 1};
    std::memcpy(message.param, words, sizeof words);
    message.paramSize = sizeof words;
    auto files_done = [this] {
        for (int i = 0; i < 3 && g_mprsrvTc.ctrlParam.tcCmdWaitEvent == 0x10000004; ++i) {
            FileCtrlMovieDone done{0, nullptr, 5, 0};
            MPRSRV_FileCbSetAttr(&done);
            pump();
        }
    };
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        mprsrv_ClearStepTrace();
        app_reports().clear();
        g_mprsrvWrapperStub[34] = taken ? 1 : 0;  // the core takes the call (it does not run here)
        ASSERT_EQ(0, mprsrv_ProcMsg(&message));
        pump();
        files_done();
        ASSERT_TRUE(ran("_FS_RELPROTECT"));
        ASSERT_TRUE(ran("_MPR_SETPROTECT"));
        ASSERT_TRUE(ran("_MPR_RELPROTECT"));
        if (taken) {
            EXPECT_EQ(0x40000013u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent) << "waits for the core's completion";
            EXPECT_EQ(15u, g_mprsrvTc.currentMode);
            const uint32_t done = 0;
            MPRSRV_MprCallback(0, 0x40000013, const_cast<uint32_t*>(&done), sizeof done);
            pump();
            EXPECT_NE(0x40000013u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent) << "the batch went on";
        } else {
            // A core that refuses the call ends the protect with its code.
            bool reported = false;
            for (const AppReport& report : app_reports()) reported |= report.id == 12 && report.word(0) != 0;
            EXPECT_TRUE(reported);
        }
        send(request(MPRSRV_MODULE_APP, 0x7404002, 4));  // back to the play standby
    }
}

}  // namespace
