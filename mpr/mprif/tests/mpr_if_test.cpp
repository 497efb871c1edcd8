// The flat API end to end: creation, the call trace on the console and in the event log,
// the callback registry and the dispatchers, and the functions' conversions, over the
// scriptable feature core and media managers.
#include "mprif_fixture.h"

#include <cstdio>

#include "mpr/if/dsc/fea_if.h"
#include "mpr/mprif/cwrap_trace.h"
#include "mpr/mprif/mpr_if_conv.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_if_state.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"

using mpriftest::Event;
using mpriftest::EventLog;
using mpriftest::MprIfTest;
using mpriftest::Word;

namespace {

// The console lines of a channel tagged "CWrap".
std::string cwrap(const std::string& text) { return "[CWrap]" + text + "\r\n"; }

}  // namespace

// The four empty classes exist for their names: each test below is reported under the suite it
// belongs to, while set-up, tear-down and the helpers come from MprIfTest alone.
class MprIfCreate : public MprIfTest {};
class MprIfTrace : public MprIfTest {};
class MprIfDispatch : public MprIfTest {};
class MprIfFunctions : public MprIfTest {};

// The instance check stands before the argument checks. Mount and NewDscAviMMgr get a null record
// here and still answer the sequence error 10, not the 5 that a bad argument earns once the
// instance exists.
TEST_F(MprIfCreate, NothingAnswersBeforeCreationAndNothingIsWritten) {
    UInt32 mark = LogMark();
    UInt32 out = 0;
    // The braced list runs its calls from first to last, so all of them are made before the first
    // comparison and one wrong answer does not keep the others from being tried.
    UInt32 movResults[] = {
        MprMov_Init(),
        MprMov_SetCallbackFunc(EventLog::Callback, 0, nullptr),
        MprMov_PreFetch(),
        MprMov_Salvage(1),
        MprMov_SetRecDefinition(3),
        MprMov_Mount(1, nullptr),
        MprMov_NewDscAviMMgr(nullptr, &out),
        MprMov_SetCallbackFuncForMMgr(1, EventLog::Callback, 0, nullptr),
        MprMov_DeleteMMgr(1),
    };
    for (UInt32 result : movResults) EXPECT_EQ(result, 10u);
    // The MprAvi functions number their errors apart from the MprMov ones: 3 is their answer
    // without an instance, where MprMov answers 10, and further down a bad argument is 4 instead
    // of 5.
    EXPECT_EQ(MprAvi_GetContentsCount(1, 0, 0, 0, 0, &out), 3u);
    EXPECT_EQ(MprAvi_GetContentIdFromEntryId(1, 1, nullptr, nullptr), 3u);
    EXPECT_EQ(LogMark(), mark) << "no record before the creation";
    EXPECT_EQ(Console(), "");
}

// Creation needs two settings made beforehand, the work area and the supported contents. The test
// adds them one at a time, so that each missing one is seen to give 10 with the same good record.
TEST_F(MprIfCreate, CreationChecksItsRecordAndHappensOnce) {
    MprMovCreateParam param = {"DSC-CAMERA", "VENDOR", 0};
    EXPECT_EQ(MprMov_Create(&param), 10u) << "neither work area nor supported contents";
    ASSERT_EQ(MprMov_SetCreateParam_WorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 0u);
    EXPECT_EQ(MprMov_Create(&param), 10u) << "no supported contents";
    ASSERT_EQ(MprMov_SetCreateParam_SupportContents(0x1C), 0u);

    // The mark serves twice: here to show that the null record leaves the log as it was, and after
    // the successful creation to collect the start-up records.
    UInt32 mark = LogMark();
    EXPECT_EQ(MprMov_Create(nullptr), 5u);
    EXPECT_EQ(LogMark(), mark) << "a null record is not traced";
    // Thirteen letters are one case of a text that is too long; the ten of "DSC-CAMERA" are
    // accepted further down. A missing second text is refused with the same 5.
    MprMovCreateParam thirteen = {"ABCDEFGHIJKLM", "VENDOR", 0};
    EXPECT_EQ(MprMov_Create(&thirteen), 5u);
    MprMovCreateParam noText = {"DSC", nullptr, 0};
    EXPECT_EQ(MprMov_Create(&noText), 5u);
    // A refused creation must leave no half-made instance behind, otherwise the good attempt that
    // follows would be answered as a second creation.
    EXPECT_FALSE(MprIf::mb_available);

    ASSERT_EQ(MprMov_Create(&param), 0u);
    EXPECT_TRUE(MprCore::mb_isInit);
    EXPECT_TRUE(MprIf::mb_available);
    auto records = LogSince(mark);
    EXPECT_TRUE(HasRecord(records, 243, 0)) << "the start-up records are in the LOG ring";
    EXPECT_TRUE(HasRecord(records, 243, 255));
    // Console() hands over the text gathered so far and empties it. This is its first call in the
    // test, so the check covers the refused creations above as well as the successful one.
    EXPECT_EQ(Console().find("CWrap"), std::string::npos) << "the interface prints nothing on success";

    // With an instance present a refused creation does print: the function's name, the reason,
    // then the code. The comparison is for equality, so a further line would fail it.
    EXPECT_EQ(MprMov_Create(&param), 10u);
    EXPECT_EQ(Console(), cwrap("MprMov_Create()") + cwrap("### Error ### MprIf instance is already exists") +
                             cwrap("### Error ### errCd = MPR_MOV_ER_SEQUENCE"));
    // The work area belongs to the time before creation; the call that answered 0 at the top of
    // the test is now out of sequence.
    EXPECT_EQ(MprMov_SetCreateParam_WorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 10u);

    // Init is a separate step after Create and, like it, can be done once. The second call answers
    // the sequence error.
    ASSERT_EQ(MprMov_Init(), 0u);
    EXPECT_EQ(MprMov_Init(), 10u) << "one FeaIf and one feature-core thread";
}

// Between Create and Init there is no feature-core adapter: every call that needs it answers
// the sequence error instead of calling through nothing.
TEST_F(MprIfCreate, CallsBetweenCreateAndInitAnswerTheSequenceError) {
    ASSERT_EQ(MprMov_SetCreateParam_WorkArea(sim::kMediaWorkAreaPhys, sim::kMediaWorkAreaSize), 0u);
    ASSERT_EQ(MprMov_SetCreateParam_SupportContents(0x1C), 0u);
    MprMovCreateParam param = {"DSC-CAMERA", "VENDOR", 0};
    ASSERT_EQ(MprMov_Create(&param), 0u);
    UInt32 rate = 0;
    UInt64 limit = 0;
    UInt32 reset = 0;
    UInt32 mmgrId = 0;
    MprMovDscAviMMgrParam mmgr = {0, 0, "/dev/vx", "vx:", 40000, 1};
    PlayCtrl ctrl{};
    // The calls run while the array is being filled, in the order written, and the name is there
    // to tell which row failed. No manager exists yet, so handle 1 names nothing, but the answer
    // is still 10 and not 5: the adapter is checked before the handle.
    struct Call {
        const char* name;
        UInt32 result;
    } calls[] = {
        {"Salvage", MprMov_Salvage(1)},
        {"Restore", MprMov_Restore(1)},
        {"Format", MprMov_Format(1, "vx:")},
        {"Suspend", MprMov_Suspend()},
        {"CancelSuspend", MprMov_CancelSuspend()},
        {"Resume", MprMov_Resume()},
        {"EnterMovieRec", MprMov_EnterMovieRec(1)},
        {"ExitMovieRec", MprMov_ExitMovieRec()},
        {"GetRecLimitSize", MprMov_GetRecLimitSize(2, 3, 1, 1, &limit)},
        {"GetRecAverageRate", MprMov_GetRecAverageRate(2, 3, 1, 1, &rate)},
        {"SetRecQuality", MprMov_SetRecQuality(1)},
        {"SetRecAccessPath", MprMov_SetRecAccessPath("vx:/MP_ROOT/101ANV01/MAH00001.MP4")},
        {"RecStart", MprMov_RecStart()},
        {"CancelRecStart", MprMov_CancelRecStart()},
        {"RecStop", MprMov_RecStop()},
        {"EnterMoviePb", MprMov_EnterMoviePb(1)},
        {"ExitMoviePb", MprMov_ExitMoviePb()},
        {"PlayMp4Movie", MprMov_PlayMp4Movie("vx:/MP_ROOT/101ANV01/MAH00001.MP4", 0, 0, 0)},
        {"PlayAvcHdMovie", MprMov_PlayAvcHdMovie(0, 1, 1, &ctrl)},
        {"PbStop", MprMov_PbStop()},
        {"ChangePbSpeed", MprMov_ChangePbSpeed(2)},
        {"CancelDelete", MprMov_CancelDelete()},
        {"BeginAviRepair", MprMov_BeginAviRepair(1, 1)},
        {"EndAviRepair", MprMov_EndAviRepair()},
        {"RepairAvi", MprMov_RepairAvi(1, 1)},
        {"ExecMprUtility", MprMov_ExecMprUtility(1, nullptr)},
        {"NewDscAviMMgr", MprMov_NewDscAviMMgr(&mmgr, &mmgrId)},
        {"IsNeedSalvageReset", MprMov_IsNeedSalvageReset(1, &reset)},
        {"Unmount", MprMov_Unmount(1)},
        {"Load", MprMov_Load(1)},
        {"GetMediaInfo", MprMov_GetMediaInfo(1)},
        {"GetMovieAttributeInfo", MprMov_GetMovieAttributeInfo(1, 0, 1, 1)},
        {"GetRepairInfo", MprMov_GetRepairInfo(1, 1)},
    };
    for (const Call& call : calls) EXPECT_EQ(call.result, 10u) << call.name;
    EXPECT_NE(Console().find("MPR_MOV_ER_SEQUENCE"), std::string::npos);
    // None of the refused calls may change the state on its way out. An Init that succeeds after
    // the whole row shows that the interface is still waiting for it.
    EXPECT_EQ(MprMov_Init(), 0u) << "Init still follows";
}

TEST_F(MprIfTrace, RefusedRegistrationPrintsExactlyItsTwoLines) {
    // With false the fixture leaves the core callback to the test, which needs to make that
    // registration itself.
    Create(false);
    UInt32 mark = LogMark();
    EXPECT_EQ(MprMov_SetCallbackFunc(nullptr, 1, nullptr), 5u);
    EXPECT_EQ(Console(), cwrap("MprMov_SetCallbackFunc()") + cwrap("### Error ### errCd = MPR_MOV_ER_INVALID_PARAM"));
    auto records = LogSince(mark);
    // One call leaves several records under the same low byte, here 06. The sub ids 0x0006, 0x0106
    // and 0x0206 count through the call's steps, and 0x1006 is its return, which carries the
    // result in d1.
    for (UInt32 sub : {0x0006u, 0x0106u, 0x0206u, 0x1006u}) EXPECT_TRUE(HasRecord(records, 246, sub)) << sub;
    auto ret = FindRecord(records, 246, 0x1006);
    ASSERT_TRUE(ret.has_value());
    EXPECT_EQ(ret->d1, 5u);

    EXPECT_EQ(MprMov_SetCallbackFunc(EventLog::Callback, 1, nullptr), 0u);
    EXPECT_EQ(Console(), "") << "a successful call prints nothing with the debug channel off";
}

// A sub id is put together from a base for the kind of call, the second argument shifted into the
// third hex digit from the right, and the low byte of the function id. The synchronous call
// 0x20000003 with 4 has the base 0x6000, so it gives 0x6000 + 0x400 + 0x03 = 0x6403. The base
// differs with the top byte of the id and with call or return.
TEST_F(MprIfTrace, RecordSubIdsByFamily) {
    UInt32 mark = LogMark();
    CWrapLogSyncCall(0x3000001A, 0);
    CWrapLogAsyncCall(0x41000001, 1);
    CWrapLogSyncCall(0x20000003, 4, 1);
    CWrapLogAsyncReturn(0x40000010, 9);
    CWrapLogError(4, 0);
    auto records = LogSince(mark);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].sub, 0xC01Au);
    EXPECT_EQ(records[1].sub, 0x8101u);
    EXPECT_EQ(records[2].sub, 0x6403u);
    // The optional third argument of a call travels in d2, whereas a return puts its result in d1.
    EXPECT_EQ(records[2].d2, 1u);
    EXPECT_EQ(records[3].sub, 0x3010u);
    EXPECT_EQ(records[3].d1, 9u);
    EXPECT_EQ(records[4].sub, 0xF004u);
    for (const auto& r : records) EXPECT_EQ(r.main, 246u);
}

TEST_F(MprIfTrace, ConsoleSwitchesChannelsAndFullLists) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf* mmgr = ScriptMMgrIf::Of(mmgrId);
    ASSERT_NE(mmgr, nullptr);
    // Five contents in an array with room for eight keep the two numbers apart: the trace must end
    // at the count returned, index 4, and not at the capacity, index 7.
    for (UInt32 id = 1; id <= 5; ++id) {
        ScriptMMgrIf::Content content = {};
        content.contentId = id;
        content.typeCombi = 8;
        mmgr->AddContent(content);
    }
    // Parameter lists are printed on the debug channel, so it has to be switched on before any of
    // the list checks below can find a line.
    EXPECT_NE(Run("FLT CWRAP DBG ON").find("MON>"), std::string::npos);
    EXPECT_TRUE(CWrapFlt::m_dbg.GetEnable());
    UInt32 count = 0;
    UInt32 ids[8] = {};
    // Reading and dropping the text here removes what the switch command printed, so that the next
    // read holds the trace of one call.
    Console();
    ASSERT_EQ(MprAvi_GetContentsCountAndId(mmgrId, 0, 0, 8, 0, 0, 8, &count, ids), 0u);
    EXPECT_EQ(count, 5u);
    std::string brief = Console();
    EXPECT_NE(brief.find(cwrap("MprAvi_GetContentsCountAndId()")), std::string::npos) << brief;
    EXPECT_NE(brief.find(cwrap("OutParam")), std::string::npos);
    EXPECT_NE(brief.find(cwrap(" *pContentsCount = 5")), std::string::npos) << brief;
    EXPECT_NE(brief.find(cwrap(" pContentIdList[0] = 0x00000001")), std::string::npos) << brief;
    EXPECT_NE(brief.find(cwrap(" pContentIdList[4] = 0x00000005")), std::string::npos) << brief;
    // With the list switch off a list is shortened to its first and last element: of the five ids
    // 0 and 4 are printed, and index 1 stands for those left out.
    EXPECT_EQ(brief.find("pContentIdList[1]"), std::string::npos) << brief;

    // The two refusals answer with different usage lines. A command without its arguments shows
    // the DispList form, and an unknown list name such as AVX shows the DispListAll form. Code or
    // scripts that look for these texts must expect both.
    EXPECT_NE(Run("mpr debug DispList").find(" ex) mpr debug DispList [MOV/AVI/ALL] [on/off]"), std::string::npos);
    EXPECT_NE(Run("mpr debug DispList AVX on").find(" ex) mpr debug DispListAll [MOV/AVI/ALL] [on/off]"),
              std::string::npos);
    EXPECT_NE(Run("mpr debug DispList AVI on").find("mpr debug DispList Done.."), std::string::npos);
    Console();
    ASSERT_EQ(MprAvi_GetContentsCountAndId(mmgrId, 0, 0, 8, 0, 0, 8, &count, ids), 0u);
    std::string full = Console();
    for (int i = 0; i < 5; ++i) {
        // The number is built by gluing one digit to seven zeros, which matches the eight-digit
        // hex output as long as the ids stay below 10.
        std::string line = cwrap(" pContentIdList[" + std::to_string(i) + "] = 0x0000000" + std::to_string(i + 1));
        EXPECT_NE(full.find(line), std::string::npos) << line << full;
    }

    Run("FLT CWRAP ERR OFF");
    EXPECT_FALSE(CWrapFlt::m_err.GetEnable());
    Run("FLT CWRAP DBG OFF");
    Console();
    // The result and the console are independent: the refused registration still answers 5 with
    // both channels off, and just its two lines disappear.
    EXPECT_EQ(MprMov_SetCallbackFunc(nullptr, 0, nullptr), 5u);
    EXPECT_EQ(Console(), "") << "both channels off";
    // The channel switches are static members and outlive the test. The error channel must go back
    // on, since other tests compare the error lines it prints.
    Run("FLT CWRAP ERR ON");
}

// The console's list switches: each names the flag it sets and leaves the other as it was.
TEST_F(MprIfTrace, EachListSwitchSetsOnlyItsOwnFlag) {
    Create();
    // The expected flags build on one another, because no row resets them. After MOV on and AVI on
    // both are 1, and MOV off then leaves 0 and 1. Moving or removing a row changes what the later
    // ones must expect.
    struct Row {
        const char* line;
        UInt32 mov, avi;
    };
    const Row rows[] = {
        {"mpr debug DispList MOV on", 1, 0}, {"mpr debug DispList AVI on", 1, 1}, {"mpr debug DispList MOV off", 0, 1},
        {"mpr debug DispList MOV maybe", 0, 1},  // refused: nothing changes
        {"mpr debug DispList ALL on", 1, 1},     {"mpr debug DispList AVI off", 1, 0}, {"mpr debug DispList ALL off", 0, 0},
    };
    // Both flags are cleared first, since the state is global and may hold what an earlier test
    // left. The last row, ALL off, returns them to 0 for the tests after this one.
    g_mprIfState.dispListMov = g_mprIfState.dispListAvi = 0;
    for (const Row& r : rows) {
        Run(r.line);
        EXPECT_EQ(g_mprIfState.dispListMov, r.mov) << r.line;
        EXPECT_EQ(g_mprIfState.dispListAvi, r.avi) << r.line;
    }
}

// The DCF numbers a lookup returns are traced like every other list: the first and the
// last group of the input count, or every group with the AV index's switch on.
TEST_F(MprIfTrace, DcfNumberListFollowsTheListRule) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf* mmgr = ScriptMMgrIf::Of(mmgrId);
    for (UInt32 id = 1; id <= 3; ++id) {
        ScriptMMgrIf::Content content = {};
        content.contentId = id;
        content.typeCombi = 1;
        // Each number differs from its neighbours in the last digit alone, so a group printed
        // under the wrong index is noticed. Content 1 gets 1000001, which the trace shows as
        // 0x000F4241.
        content.attrib.dcfNumberInfo = {1, 1000000 + id};
        mmgr->AddContent(content);
    }
    Run("FLT CWRAP DBG ON");
    g_mprIfState.dispListAvi = 0;
    const UInt32 ids[3] = {1, 2, 3};
    DcfNumberInfo numbers[3] = {};
    Console();
    ASSERT_EQ(MprAvi_GetDcfNumberFromContentId(mmgrId, 3, ids, numbers), 0u);
    EXPECT_EQ(numbers[2].dcfNumber, 1000003u);
    std::string brief = Console();
    // The helper builds the three lines of one group, the index line followed by type and number.
    // Joining groups into a single search text also demands that they follow each other with
    // nothing in between.
    auto group = [](int i, UInt32 number) {
        char value[16];
        std::snprintf(value, sizeof value, "%08X", number);
        return cwrap(" pDcfNumberInfoList[" + std::to_string(i) + "].") + cwrap("  type      = 0x00000001") +
               cwrap(std::string("  dcfNumber = 0x") + value);
    };
    // Group 2 must come directly after group 0. That is the shortened form of a list of three,
    // first and last, with the middle one skipped.
    EXPECT_NE(brief.find(cwrap("OutParam") + group(0, 1000001) + group(2, 1000003)), std::string::npos) << brief;
    EXPECT_EQ(brief.find("pDcfNumberInfoList[1]"), std::string::npos) << brief;

    g_mprIfState.dispListAvi = 1;
    ASSERT_EQ(MprAvi_GetDcfNumberFromContentId(mmgrId, 3, ids, numbers), 0u);
    std::string full = Console();
    EXPECT_NE(full.find(group(0, 1000001) + group(1, 1000002) + group(2, 1000003)), std::string::npos) << full;
    // The list flag and the debug channel are shared by the whole process, so both are put back
    // before the test ends.
    g_mprIfState.dispListAvi = 0;
    Run("FLT CWRAP DBG OFF");
}

// A content's attributes are traced whole on the way in and on the way out.
TEST_F(MprIfTrace, AttributeRecordsAreTracedFieldByField) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf::Content content = {};
    content.contentId = 42;
    content.typeCombi = 1;
    ScriptMMgrIf::Of(mmgrId)->AddContent(content);
    Run("FLT CWRAP DBG ON");
    const UInt32 id = 42;
    DscContentAttrib attrib = {};
    attrib.dcfNumberInfo = {3, 1000061};
    attrib.contentCreationTime = {0x24, 2026, 12, 16, 3, 4, 5};
    // The flag is deliberately 0x100, whose low byte is 0. The trace on the way in must show the
    // application's own value and call it true, which a test of the low byte alone would miss.
    attrib.burstShotInfo = {9, 0x100};
    // The number 1000061 is 0x000F427D in hex. The date is printed with four, two and two digits,
    // and the hour, minute and second are padded with a blank to two places, hence " 3: 4: 5".
    const std::string lines = cwrap(" pDscContentAttribList[0].") + cwrap("  type             = 0x00000003") +
                              cwrap("  dcfNumber        = 0x000F427D") +
                              cwrap("  contentCreationTime = 0x00000024 2026/12/16  3: 4: 5") +
                              cwrap("  burstShotGrpId   = 0x00000009") +
                              cwrap("  isRepresentative = true (0x00000100)");
    Console();
    ASSERT_EQ(MprAvi_SetContentsAttributeList(mmgrId, 1, &id, &attrib), 0u);
    std::string in = Console();
    EXPECT_NE(in.find(lines), std::string::npos) << in;

    DscContentAttrib back = {};
    ASSERT_EQ(MprAvi_GetContentsAttributeList(mmgrId, 1, &id, &back), 0u);
    // The flag comes back as 1 and not as the 0x100 that went in: the core's side keeps true or
    // false and not the number.
    EXPECT_EQ(back.burstShotInfo.isRepresentative, 1u);
    std::string out = Console();
    std::string outLines = lines;
    // Both strings have ten characters. The flag's value is the one part of the record expected to
    // differ between the way in and the way out.
    outLines.replace(outLines.find("0x00000100"), 10, "0x00000001");
    EXPECT_NE(out.find(cwrap("OutParam") + outLines), std::string::npos) << out;
    Run("FLT CWRAP DBG OFF");
}

TEST_F(MprIfDispatch, SelfCheckCodesReachTheApplicationConverted) {
    Create(false);
    // Both codes are issued while no callback is registered. They have to be kept and handed over
    // by the registration itself, in the order of issue, with the target id and pointer given
    // there.
    MprCore::IssueSelfCheckCode(0);
    MprCore::IssueSelfCheckCode(5);
    ASSERT_EQ(MprMov_SetCallbackFunc(EventLog::Callback, 7, &m_owner), 0u);  // delivers the codes issued before
    auto late = EventLog::Get().Take();
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].id, 0x40008001u);
    EXPECT_EQ(Word(late[0], 0), 0u);
    EXPECT_EQ(Word(late[1], 0), 2u) << "kind 5 is the application's self-check type 2";
    EXPECT_EQ(late[0].tgtId, 7u);
    EXPECT_EQ(late[0].p_this, &m_owner);

    UInt32 mark = LogMark();
    // A code is an on or off state and not a counter. Issuing 4 twice gives one event and clearing
    // it twice gives one more, so four calls make two events. Kind 4 reaches the application as
    // type 1.
    MprCore::IssueSelfCheckCode(4);
    MprCore::IssueSelfCheckCode(4);
    MprCore::ClearSelfCheckCode(4);
    MprCore::ClearSelfCheckCode(4);
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 0x40008001u);
    EXPECT_EQ(Word(events[0], 0), 1u);
    EXPECT_EQ(events[1].id, 0x40008002u);
    EXPECT_EQ(events[1].size, 4u);
    auto records = LogSince(mark);
    // An event's record uses the base 0x5000 plus the low byte of its id, so 0x40008001 is found
    // as 0x5001.
    EXPECT_TRUE(HasRecord(records, 246, 0x5001)) << "the event record of the issue";
    std::string printed = Console();
    EXPECT_NE(printed.find(cwrap("Callback Evt_IssueSelfCheckCode")), std::string::npos) << printed;
    EXPECT_NE(printed.find(cwrap(" selfCheckType = 0x00000001")), std::string::npos) << printed;
}

// The registry for manager callbacks has two slots. The test fills both, registers one manager
// again, is refused for a third, and then frees a slot by deleting its manager. Three managers can
// exist at once; it is their callbacks that compete for places.
TEST_F(MprIfDispatch, ManagerSlotsAreReusedFilledAndFreed) {
    Create();
    MprMovDscAviMMgrParam param = {0, 0, "/dev/vx", "vx:", 40000, 1};
    UInt32 a = 0, b = 0, c = 0;
    ASSERT_EQ(MprMov_NewDscAviMMgr(&param, &a), 0u);
    ASSERT_EQ(MprMov_NewDscAviMMgr(&param, &b), 0u);
    ASSERT_EQ(MprMov_NewDscAviMMgr(&param, &c), 0u);
    ASSERT_EQ(MprMov_SetCallbackFuncForMMgr(a, EventLog::Callback, 1, nullptr), 0u);
    ASSERT_EQ(MprMov_SetCallbackFuncForMMgr(b, EventLog::Callback, 2, nullptr), 0u);
    ASSERT_EQ(MprMov_SetCallbackFuncForMMgr(a, EventLog::Callback, 3, nullptr), 0u) << "the same slot again";
    Console();
    // The third manager is a valid one, and the refusal comes from the full registry alone. The
    // same call succeeds below once a slot is free.
    EXPECT_EQ(MprMov_SetCallbackFuncForMMgr(c, EventLog::Callback, 4, nullptr), 5u);
    std::string refused = Console();
    EXPECT_NE(refused.find(cwrap("### Error ###  Not Regist Callback")), std::string::npos) << refused;
    EXPECT_EQ(MprMov_SetCallbackFuncForMMgr(0, EventLog::Callback, 4, nullptr), 5u);

    ASSERT_EQ(MprMov_Load(a), 0u);
    auto loaded = EventLog::Get().Take();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].id, 0x41000003u);
    EXPECT_EQ(loaded[0].tgtId, 3u) << "the registration that replaced the first";

    // Deleting the manager must also empty its callback slot. If the slot stayed filled, the late
    // event below would reach the application for a manager that is gone.
    ASSERT_EQ(MprMov_DeleteMMgr(b), 0u);
    EXPECT_EQ(MprMov_Load(b), 5u) << "a deleted manager's handle names nothing";
    UInt32 mark = LogMark();
    Console();
    UInt32 ok = 0;
    // The first argument is the slot's index counted from 0, so 1 is the slot that b held. The
    // event is dropped and logged as 0xF004, with the slot in d1 and the empty handle 0 in d2.
    MMgrIfCallbackfunc(1, 0x41000001, &ok, sizeof ok, nullptr);  // the deleted manager's late event
    EXPECT_TRUE(EventLog::Get().Take().empty());
    auto dropped = FindRecord(LogSince(mark), 246, 0xF004);
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->d1, 1u);
    EXPECT_EQ(dropped->d2, 0u);
    EXPECT_NE(Console().find("MMgrIf Callback FunkAddr Null or MMgrId 0"), std::string::npos);

    ASSERT_EQ(MprMov_SetCallbackFuncForMMgr(c, EventLog::Callback, 5, nullptr), 0u) << "the freed slot";
    mark = LogMark();
    // Index 2 lies just past the last of the two slots. It must be stopped before the table is
    // read and has its own error record, 0xF003.
    MMgrIfCallbackfunc(2, 0x41000001, &ok, sizeof ok, nullptr);
    EXPECT_TRUE(HasRecord(LogSince(mark), 246, 0xF003));
    EXPECT_EQ(MprMov_Mount(0x4D00FF01, nullptr), 5u);
    // A good mount record is passed this time, so the unknown handle is the one thing left that
    // can cause the 5.
    MprMovMountParam mount = {"B:"};
    EXPECT_EQ(MprMov_Mount(0x12345678, &mount), 5u) << "a handle never given out";
}

TEST_F(MprIfDispatch, UnknownAndShortEventsAreDropped) {
    Create();
    UInt32 mark = LogMark();
    // RaiseEvent hands the event to the core's thread. Each check therefore waits for the core
    // first, since reading the event log at once could find it empty too early and pass for the
    // wrong reason.
    Core().RaiseEvent(0x40008014, nullptr, 0);
    ASSERT_TRUE(WaitCore());
    EXPECT_TRUE(EventLog::Get().Take().empty());
    std::string printed = Console();
    EXPECT_NE(printed.find(cwrap("### Error ### MprIf Callback Unknown")), std::string::npos) << printed;
    EXPECT_NE(printed.find(cwrap(" eventId = 0x40008014")), std::string::npos) << printed;
    auto unknown = FindRecord(LogSince(mark), 246, 0xF000);
    ASSERT_TRUE(unknown.has_value());
    // The record has no single field for the whole id, so it is split: 0x40008014 becomes 0x4000
    // in d1 and 0x8014 in d2.
    EXPECT_EQ(unknown->d1, 0x4000u);
    EXPECT_EQ(unknown->d2, 0x8014u);

    UInt32 two = 0;
    // Four bytes arrive where the converter reads twelve. The size must be compared before the
    // conversion, otherwise the remaining words would be read from beyond the sender's variable.
    Core().RaiseEvent(0x4000800A, &two, sizeof two);  // Evt_PbTime holds three words
    ASSERT_TRUE(WaitCore());
    EXPECT_TRUE(EventLog::Get().Take().empty());

    UInt32 words[3] = {8, 3, 10};  // Evt_ContentDeleted: result MPR::ER_INTERNAL, current, total
    Core().RaiseEvent(0x40008011, words, sizeof words);
    // No data is not the same as too little data. This event is defined without a record, so it is
    // delivered with a null pointer and size 0 instead of being dropped.
    Core().RaiseEvent(0x40008009, nullptr, 0);
    ASSERT_TRUE(WaitCore());
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].size, 12u);
    EXPECT_EQ(Word(events[0], 0), 8u);
    EXPECT_EQ(Word(events[0], 2), 10u);
    EXPECT_TRUE(events[1].nullData) << "Evt_PbPresentationStart carries no record";
    EXPECT_EQ(events[1].size, 0u);
    EXPECT_NE(Console().find(cwrap("### Error ### errCd = MPR_MOV_ER_INTERNAL")), std::string::npos);
}

TEST_F(MprIfDispatch, CoreRecordsAreWidenedFlagByFlag) {
    Create();
    MPR::EvtGpsInfoRec core = {};
    // The core's flags are single bytes and the application's are 32-bit words. A non-zero byte
    // becomes exactly 1, so application code may compare with 1 even though the core sends 2.
    core.bDataValid = 2;
    core.gpsInfo.bLatitudeValid = 2;
    core.gpsInfo.latitude[2] = {59, 100};
    core.gpsInfo.bMapDatumValid = 1;
    std::memcpy(core.gpsInfo.mapDatum, "WGS-84XYZ", 9);
    Core().RaiseEvent(0x40008010, &core, sizeof core);
    ASSERT_TRUE(WaitCore());
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size, 164u);
    EXPECT_EQ(Word(events[0], 0), 1u) << "a core flag byte of 2 reaches the application as 1";
    GpsInfo gps;
    // The GPS block starts four bytes in, behind the widened validity word, and fills the other
    // 160 of the 164 bytes. Copying it out avoids reading the byte buffer through a pointer of
    // another type.
    std::memcpy(&gps, events[0].data.data() + 4, sizeof gps);
    EXPECT_EQ(gps.bLatitudeValid, 1u);
    EXPECT_EQ(gps.latitude[2].numer, 59);
    EXPECT_EQ(gps.latitude[2].denom, 100);
    EXPECT_EQ(std::string(gps.mapDatum, 9), "WGS-84XYZ") << "nine characters, no terminator";

    // The core's record has ten words and the application's four. Words 0 to 2 and word 9 are
    // kept; the six nines in between are there to be noticed if the wrong word is picked as the
    // protect information.
    MPR::EvtChgEntryIdRec entry = {{1, 2, 3}, {9, 9, 9, 9, 9, 9}, 0x55};
    Core().RaiseEvent(0x4000800B, &entry, sizeof entry);
    ASSERT_TRUE(WaitCore());
    events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size, 16u);
    EXPECT_EQ(Word(events[0], 2), 3u);
    EXPECT_EQ(Word(events[0], 3), 0x55u) << "the protect information of the tenth word";
}

TEST_F(MprIfFunctions, RecordingDefinitionSetsTheHighDefinitionFlag) {
    Create();
    UInt32 mmgrId = NewCardManager();
    // Recording settings are refused with 10 outside the recording mode, so the mode is entered
    // first, and state 3 is asserted before the settings are tried.
    ASSERT_EQ(MprMov_EnterMovieRec(mmgrId), 0u);
    ASSERT_TRUE(WaitCore());
    auto entered = EventLog::Get().Take();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].id, 0x40000006u);
    EXPECT_EQ(Core().GetEnterRecArg(), mmgrId);
    ASSERT_EQ(Core().GetState(), 3u);

    // One application value sets two things in the core, the definition and a flag stored as
    // aspect. Here 2 becomes definition 5 with flag 1, and 0 becomes definition 3 with flag 0.
    ASSERT_EQ(MprMov_SetRecDefinition(2), 0u);
    EXPECT_EQ(Core().GetRecSettings().definition, 5u);
    EXPECT_EQ(Core().GetRecSettings().aspect, 1u);
    ASSERT_EQ(MprMov_SetRecDefinition(0), 0u);
    EXPECT_EQ(Core().GetRecSettings().definition, 3u);
    EXPECT_EQ(Core().GetRecSettings().aspect, 0u);

    EXPECT_EQ(MprMov_SetRecDefinition(3), 5u) << "the core refuses the resolution of 3 (its 6)";
    EXPECT_EQ(MprMov_SetRecDefinition(7), 5u);
    // The flag has to wait until the core has accepted the definition. Had it been stored first,
    // the refused 3 could leave the new flag beside the old definition.
    EXPECT_EQ(Core().GetRecSettings().definition, 3u) << "a refused definition keeps the one before";
    EXPECT_EQ(Core().GetRecSettings().aspect, 0u);
    // The console's switch keeps the flag (not the definition) from being stored.
    MprIfMcmd::mb_isRecParamDisableOn = true;
    // The call starts from definition 3 and flag 0. Afterwards the definition has moved to 5 and
    // the flag has not, which shows that the switch reaches one of the two setters and not the
    // other.
    EXPECT_EQ(MprMov_SetRecDefinition(2), 0u);
    EXPECT_EQ(Core().GetRecSettings().definition, 5u);
    EXPECT_EQ(Core().GetRecSettings().aspect, 0u) << "the flag setter answers 0 without storing";
    MprIfMcmd::mb_isRecParamDisableOn = false;
    EXPECT_EQ(MprMov_SetRecDefinition(2), 0u);
    EXPECT_EQ(Core().GetRecSettings().aspect, 1u);
    // The flag's range cannot be tried through the flat function, which derives the flag itself,
    // so the test calls the adapter. The refused 2 and 255 leave the 1 stored above in place, and
    // 0 then replaces it.
    FeaIf* feaIf = MprIfMcmd::mp_mprIf->GetFeaIf();
    ASSERT_NE(feaIf, nullptr);
    EXPECT_EQ(feaIf->SetRecDefinitionFlag(2), 5u) << "the flag is 0 or 1";
    EXPECT_EQ(feaIf->SetRecDefinitionFlag(255), 5u);
    EXPECT_EQ(Core().GetRecSettings().aspect, 1u);
    EXPECT_EQ(feaIf->SetRecDefinitionFlag(0), 0u);
    EXPECT_EQ(Core().GetRecSettings().aspect, 0u);

    UInt32 rate = 0;
    EXPECT_EQ(MprMov_GetRecAverageRate(0, 2, 1, 1, nullptr), 5u);
    // The variable is preset to 7 so that the 0 written on refusal can be seen. A caller must not
    // expect its old value to survive a refused query of this function.
    rate = 7;
    EXPECT_EQ(MprMov_GetRecAverageRate(0, 2, 1, 1, &rate), 5u) << "not a combination the camera records";
    EXPECT_EQ(rate, 0u);
}

TEST_F(MprIfFunctions, Mp4SeekIsLoggedUnderItsOwnIdAndPostedAsPlay) {
    Create();
    Core().SetAcceptable(false);
    UInt32 mark = LogMark();
    // The path is one that fits, so the 9 can come from nothing but the core's refusal to accept.
    // The log's sub id is 0x2000 plus the low byte of the seek's id 0x4000000D.
    EXPECT_EQ(MprMov_SeekPlayMp4Movie("/MP_ROOT/101ANV01/MAH00001.MP4", 5, 1200), 9u);
    auto refused = FindRecord(LogSince(mark), 243, 0x200D);
    ASSERT_TRUE(refused.has_value()) << "mpr_LogApiError(0x4000000D, 9)";
    EXPECT_EQ(refused->d1, 9u);
    EXPECT_TRUE(Core().TakePosted().empty());

    Core().SetAcceptable(true);
    // The drive prefix makes the difference: 33 characters with "vx:" and 30 without. This call
    // stores the path as given, and 30 characters plus the terminator fit the 32 bytes.
    EXPECT_EQ(MprMov_SeekPlayMp4Movie("vx:/MP_ROOT/101ANV01/MAH00001.MP4", 5, 1200), 5u)
        << "33 characters do not fit the command's 32 bytes";
    ASSERT_EQ(MprMov_SeekPlayMp4Movie("/MP_ROOT/101ANV01/MAH00001.MP4", 5, 1200), 0u);
    ASSERT_TRUE(WaitCore());
    auto posted = Core().TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    // Play and seek share the command 0x4000000C and are told apart by the record's seek field.
    // That field must be set, or the answer could not come back under 0x4000000D.
    EXPECT_EQ(posted[0].cmd, 0x4000000Cu);
    MPR::FeaCmdPlayMp4Movie record;
    std::memcpy(&record, posted[0].param.data(), sizeof record);
    EXPECT_EQ(record.seek, 1);
    EXPECT_EQ(record.ctrl.pbSpeed, 0x12u) << "speed 5 in the core's numbering";
    EXPECT_EQ(record.ctrl.startOffset, 1200u);
    EXPECT_STREQ(record.path, "/MP_ROOT/101ANV01/MAH00001.MP4");
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 0x4000000Du) << "answered under the seek's own id";

    EXPECT_EQ(MprMov_PlayMp4Movie(nullptr, 0, 0, 0), 5u);
}

TEST_F(MprIfFunctions, ARefusedRequestLeavesTwoRecordsAndARepairPostsItsRecordAndType) {
    Create();
    Core().SetAcceptable(false);
    UInt32 mark = LogMark();
    EXPECT_EQ(MprMov_RecStop(), 9u);
    size_t refusals = 0;
    // The same refusal is written on two levels under the same main id, sub id and result, so the
    // test counts the matches. A search for the first one would not notice a missing second.
    for (const mpriftest::LogRecord& r : LogSince(mark)) refusals += r.main == 243 && r.sub == 0x2009 && r.d1 == 9 ? 1 : 0;
    EXPECT_EQ(refusals, 2u) << "the core's acceptance test and the entry";
    ASSERT_TRUE(WaitCore());
    EXPECT_TRUE(Core().TakePosted().empty());

    Core().SetAcceptable(true);
    // The test makes no manager of its own, yet the handle 7 is accepted and copied into the
    // record unchanged. The type goes through the converter, and the expectation calls that same
    // function.
    ASSERT_EQ(MprMov_BeginAviRepair(7, 2), 0u);
    ASSERT_TRUE(WaitCore());
    auto posted = Core().TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].cmd, 0x40000014u);
    MPR::FeaCmdBeginAviRepair record;
    std::memcpy(&record, posted[0].param.data(), sizeof record);
    EXPECT_EQ(record.mmgrId, 7u);
    EXPECT_EQ(record.repairType, ConvToMprRepairType(2));
}

TEST_F(MprIfFunctions, ListsBeyondACommandRecordAreRefused) {
    Create();
    UInt32 mmgrId = NewCardManager();
    // The list has one entry more than a command record can hold. The same array then serves the
    // full hundred and the empty case, so the count alone decides between them.
    std::vector<pub_EntryId::EntryId> list(101, pub_EntryId::EntryId{1, 2, 3});
    EXPECT_EQ(MprMov_Protect(mmgrId, list.data(), 101, 1), 5u);
    EXPECT_EQ(MprMov_Delete(mmgrId, list.data(), 101), 5u);
    ASSERT_TRUE(WaitCore());
    EXPECT_TRUE(Core().TakePosted().empty());
    ASSERT_EQ(MprMov_Protect(mmgrId, list.data(), 100, 1), 0u);
    ASSERT_TRUE(WaitCore());  // the core takes one command at a time
    ASSERT_EQ(MprMov_Delete(mmgrId, list.data(), 0), 0u) << "an empty list reaches the core";
    ASSERT_TRUE(WaitCore());
    auto posted = Core().TakePosted();
    ASSERT_EQ(posted.size(), 2u);
    MPR::FeaCmdProtect protect;
    std::memcpy(&protect, posted[0].param.data(), sizeof protect);
    EXPECT_EQ(protect.count, 100u);
    EXPECT_EQ(protect.listValid, 1);
    EXPECT_EQ(protect.protect, 1);
    // The last place is checked to show that the copy reaches the end of the record; 3 is the
    // third number given to every entry.
    EXPECT_EQ(protect.list[99].contentId, 3u);
    MPR::FeaCmdDelete del;
    std::memcpy(&del, posted[1].param.data(), sizeof del);
    // The pointer passed is not null; it is the count of 0 that marks the list as not valid in the
    // record.
    EXPECT_EQ(del.listValid, 0);
    EXPECT_EQ(del.count, 0u);
}

TEST_F(MprIfFunctions, ContentIdQueryChecksItsCountFirst) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf* mmgr = ScriptMMgrIf::Of(mmgrId);
    ScriptMMgrIf::Content content = {};
    content.contentId = 42;
    content.entryId = {8, 0x101, 7};
    content.typeCombi = 8;
    mmgr->AddContent(content);
    // The number of requests is kept so that an unchanged count proves the refused calls stopped
    // before the manager.
    size_t before = mmgr->Requests().size();
    pub_EntryId::EntryId entries[2] = {{8, 0x101, 7}, {8, 0x101, 8}};
    UInt32 ids[2] = {};
    // Each of the two entries could be looked up alone. It is the count of 2 that is refused,
    // because this query takes exactly one, and the null list in the next call gets the same 4.
    EXPECT_EQ(MprAvi_GetContentIdFromEntryId(mmgrId, 2, entries, ids), 4u);
    EXPECT_EQ(MprAvi_GetContentIdFromEntryId(mmgrId, 1, nullptr, ids), 4u);
    EXPECT_EQ(mmgr->Requests().size(), before) << "nothing is called";
    ASSERT_EQ(MprAvi_GetContentIdFromEntryId(mmgrId, 1, entries, ids), 0u);
    EXPECT_EQ(ids[0], 42u);
    // The second entry differs from the stored one in its last number alone, so all three parts
    // have to match. Not found is 1, distinct from the 4 of a bad argument.
    EXPECT_EQ(MprAvi_GetContentIdFromEntryId(mmgrId, 1, &entries[1], ids), 1u) << "not found: internal";
    EXPECT_EQ(MprAvi_GetContentIdFromEntryId(0x12345678, 1, entries, ids), 4u) << "no such manager";

    pub_EntryId::EntryId back = {};
    UInt32 id = 42;
    ASSERT_EQ(MprAvi_GetEntryIdFromContentId(mmgrId, 1, &id, &back), 0u);
    EXPECT_EQ(back.groupId, 0x101u);
    // The preset shows whether the failing call touched the output. Unlike the average rate, which
    // is set to 0 on refusal, this value stays. The scripted ER_DISC_CORRUPT arrives as 13.
    UInt32 status = 0xAAAA;
    mmgr->SetResult(MprAviId::kGetAVIndexStatus, MPR::ER_DISC_CORRUPT);
    EXPECT_EQ(MprAvi_GetAVIndexStatus(mmgrId, &status), 13u);
    EXPECT_EQ(status, 0xAAAAu) << "written only on success";
}

TEST_F(MprIfFunctions, GpsRecordsNarrowTowardsTheCore) {
    Create();
    UInt32 mmgrId = NewCardManager();
    GpsCommonInfo common = {1000};
    GpsInfoWithTime gps = {};
    gps.time = 0x100000002ull;
    // The word is non-zero but its low byte is 0. Narrowing by a plain cast would turn a set flag
    // into a cleared one, so it has to be compared with 0 first.
    gps.gpsInfo.bMapDatumValid = 0x100;
    std::memcpy(gps.gpsInfo.mapDatum, "TOKYO-DAT", 9);
    ASSERT_EQ(MprAvi_SetContentGpsRepresentativeInfo(mmgrId, 42, &common, &gps), 0u);
    const ScriptMMgrIf::Request& request = ScriptMMgrIf::Of(mmgrId)->Requests().back();
    EXPECT_EQ(request.id, MprAviId::kSetContentGpsRepresentativeInfo);
    EXPECT_EQ(request.args[1], 1u) << "an application flag of 0x100 reaches the core as 1";
    EXPECT_EQ(request.text, "TOKYO-DAT");
    EXPECT_EQ(MprAvi_SetContentGpsRepresentativeInfo(mmgrId, 42, nullptr, &gps), 4u);
}

TEST_F(MprIfFunctions, Mp4ContentInformationIsCorrectedAndItsPathConverted) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf* mmgr = ScriptMMgrIf::Of(mmgrId);
    MPR::Mp4ContentInfoRec info = {};
    info.videoType = 2;
    info.xSize = 1440;
    info.ySize = 1080;
    info.recQuality = 2;
    info.duration = 3000;
    info.bIsModTimeValid = 1;
    info.modificationTime = {0, 2026, 12, 16, 2, 30, 0};
    // The script is loaded before the request, because the completion is already in the event log
    // when the call has returned and no wait is needed.
    mmgr->SetCompletion(MprId::kGetMp4ContentInfo, &info, sizeof info);
    ASSERT_EQ(MprMov_GetMp4ContentInfo(mmgrId, "vx:/MP_ROOT/101ANV01/MAH00001.MP4"), 0u);
    // The manager gets the path without its drive prefix and with backslashes. The 33 characters
    // given become 30, which is why the path that the seek call refuses is accepted here.
    EXPECT_EQ(mmgr->Requests().back().text, "\\MP_ROOT\\101ANV01\\MAH00001.MP4");
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size, 64u);
    MprEvtMp4ContentInfo app;
    std::memcpy(&app, events[0].data.data(), sizeof app);
    // The core reported quality 2, and the application gets 1 for this combination of size and
    // video type. The other fields checked here keep their values.
    EXPECT_EQ(app.recQuality, 1u) << "1440 x 1080 of video type 2 at quality 2";
    EXPECT_EQ(app.duration, 3000u);
    EXPECT_EQ(app.bIsModTimeValid, 1u);
    EXPECT_EQ(app.modificationTime.year, 2026) << "the time moved behind the widened flags";
    EXPECT_EQ(app.modificationTime.minute, 30);
    EXPECT_EQ(events[0].tgtId, 9u);

    Console();
    // Without the prefix the path still has 48 characters, so dropping "vx:" does not help. The
    // refusal arises below the flat function, and the adapter adds an error line of its own.
    EXPECT_EQ(MprMov_GetMp4ContentInfo(mmgrId, "vx:/MP_ROOT/101ANV01/A_NAME_FAR_TOO_LONG_FOR_32.MP4"), 5u)
        << "a path that does not fit is the manager's invalid argument, converted";
    EXPECT_NE(Console().find("[MprIf] ## ERROR ## [31000001] if/dsc/FeaIfMedia("), std::string::npos);
    EXPECT_EQ(MprMov_GetMp4ContentInfo(mmgrId, nullptr), 5u);
}

TEST_F(MprIfFunctions, MediaInformationEventIsConvertedFieldByField) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf* mmgr = ScriptMMgrIf::Of(mmgrId);
    MPR::MediaInfoRec info = {};
    // The values chosen are ones whose numbering changes on the way: result 0x3F becomes 50, media
    // type 0x0E becomes 2 and need-repair 4 becomes 2. A copy without conversion would fail all
    // three.
    info.result = 0x3F;
    info.isMounted = 1;
    info.mediaType = 0x0E;
    info.needRepairAvi = 4;
    mmgr->SetCompletion(MprId::kGetMediaInfo, &info, sizeof info);
    ASSERT_EQ(MprMov_GetMediaInfo(mmgrId), 0u) << "the answer comes later, as the event";
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size, 36u);
    EXPECT_EQ(Word(events[0], 0), 50u) << "MPR::ER_NEED_SALVAGE";
    EXPECT_EQ(Word(events[0], 1), 1u);
    EXPECT_EQ(Word(events[0], 2), 2u) << "media type 0x0E";
    EXPECT_EQ(Word(events[0], 7), 2u) << "need-repair 4";

    // A result set by the script is answered by the call itself. The caller learns of the refusal
    // from the 9 and must not wait for an event.
    mmgr->SetResult(MprId::kUnmount, MPR::ER_CANNOT_ACCEPT);
    EXPECT_EQ(MprMov_Unmount(mmgrId), 9u);
    EXPECT_TRUE(EventLog::Get().Take().empty()) << "a refused request completes nothing";
    ASSERT_EQ(MprMov_NotifyPullOutMedia(mmgrId), 0u);
    events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].nullData);
}

TEST_F(MprIfFunctions, SuspendAndResumeCompleteThroughTheStaticPoint) {
    Create();
    // The controller runs them on its own thread: with no manager the suspend answers
    // {ER_OK, no manager}, and a resume while it is queued is refused.
    ASSERT_EQ(MprMov_Suspend(), 0u);
    // WaitCore does not help here, as the answer comes from the controller's thread. The test
    // waits up to 5000 for one event, and must do so before Resume, which would be refused while
    // the suspend is still queued.
    auto events = EventLog::Get().TakeWhenHeard(1, 5000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 0x40000004u);
    EXPECT_EQ(Word(events[0], 0), 0u);
    EXPECT_EQ(events[0].tgtId, 7u) << "the application's core callback";
    ASSERT_EQ(MprMov_Resume(), 0u);
    events = EventLog::Get().TakeWhenHeard(1, 5000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 0x40000005u);
    EXPECT_EQ(MprMov_CancelSuspend(), 0u);
}

TEST_F(MprIfFunctions, SystemSettingsReachTheirOwners) {
    Create();
    // The area is trimmed inwards to 4096-byte borders. The start 0x16001001 goes up to
    // 0x16002000, the end 0x16021001 goes down to 0x16021000, and 0x1F000 bytes remain of the
    // 0x20000 given.
    EXPECT_EQ(MprMov_SetShareArea(0x16001001, 0x20000), 0u);
    EXPECT_EQ(FeaMemInfo::m_stream.addr, 0x16002000u);
    EXPECT_EQ(FeaMemInfo::m_stream.size, 0x1F000u);
    EXPECT_EQ(MprMov_SetShareArea(0, 0x20000), 5u);
    EXPECT_EQ(MprMov_ClearShareArea(), 0u);
    EXPECT_EQ(FeaMemInfo::m_stream.size, 0u);
    // The second argument is taken as true or false, so 7 switches summer time on just as 1 would.
    EXPECT_EQ(MprMov_SetTimeZone(540, 7), 0u);
    EXPECT_EQ(ClockLib::GetTimeDifference(), 540u);
    EXPECT_TRUE(ClockLib::GetSummerTime());
    EXPECT_EQ(MprMov_PreFetch(), 8u) << "no library file to read ahead: MPR::ER_INTERNAL";
    EXPECT_EQ(MprMov_SetRecQuality(3), 10u) << "recording settings wait for the recording mode";
}

TEST_F(MprIfFunctions, FeaIfStaysWhileTheCoreRecords) {
    Create();
    UInt32 mmgrId = NewCardManager();
    ASSERT_EQ(MprMov_EnterMovieRec(mmgrId), 0u);
    ASSERT_TRUE(WaitCore());
    FeaIf* feaIf = MprIfMcmd::mp_mprIf->GetFeaIf();
    ASSERT_NE(feaIf, nullptr);
    // The adapter must not go away under a core that is in the recording mode, so deletion answers
    // the sequence error and mb_available stays set. A null pointer is a bad argument instead, 5.
    EXPECT_EQ(FeaIf::DeleteInstance(feaIf), 10u);
    EXPECT_TRUE(FeaIf::mb_available);
    EXPECT_EQ(FeaIf::DeleteInstance(nullptr), 5u);
    EXPECT_EQ(MprMov_SetRecAudioType(3), 5u);
    MprIfMcmd::mb_isRecParamDisableOn = true;
    // The switch makes the setter answer 0 and keep 6, the value from before. The same call with
    // the switch off then stores 5, so the value itself was acceptable all along.
    EXPECT_EQ(MprMov_SetRecAudioType(5), 0u);
    EXPECT_EQ(Core().GetRecSettings().audioType, 6u) << "the console switch keeps the setter from storing";
    MprIfMcmd::mb_isRecParamDisableOn = false;
    EXPECT_EQ(MprMov_SetRecAudioType(5), 0u);
    EXPECT_EQ(Core().GetRecSettings().audioType, 5u);
}

TEST_F(MprIfDispatch, CompletionsAreTracedByTheirResult) {
    Create();
    UInt32 mmgrId = NewCardManager();
    Run("FLT CWRAP DBG ON");
    Console();
    // The core's 0x1F, which is 31, becomes the application's 18. A completion with a non-zero
    // result is traced as the callback's name with the error line directly behind it.
    MPR::ErrCd full = 0x1F;  // MPR::ER_MEDIA_FULL
    Core().SetCompletion(MprId::kFormat, &full, sizeof full);
    ASSERT_EQ(MprMov_Format(mmgrId, "B:"), 0u);
    ASSERT_TRUE(WaitCore());
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Word(events[0], 0), 18u) << "MPR_MOV_ER_MEDIA_FULL";
    std::string printed = Console();
    EXPECT_NE(printed.find(cwrap("Callback Format") + cwrap("### Error ### errCd = MPR_MOV_ER_MEDIA_FULL")),
              std::string::npos)
        << printed;
    auto posted = Core().TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    MPR::FeaCmdFormat format;
    std::memcpy(&format, posted[0].param.data(), sizeof format);
    EXPECT_EQ(format.mmgrId, mmgrId);
    // The length is given on both sides because a string built from a plain pointer would stop at
    // the first zero. The two zeros behind "B:" are part of what is checked.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(format.driveLetter), 4), std::string("B:\0\0", 4));

    ASSERT_EQ(MprMov_Format(mmgrId, "ABCDEF"), 0u);
    ASSERT_TRUE(WaitCore());
    posted = Core().TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    std::memcpy(&format, posted[0].param.data(), sizeof format);
    // A longer name is cut to the field's four bytes, leaving no room for a terminator. The field
    // must always be read with its length, as here.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(format.driveLetter), 4), "ABCD") << "four characters, no end";
    // The second format also completes with an event, which is dropped here so that it does not
    // lie in the log for the checks that follow.
    EventLog::Get().Take();

    MprMovMountParam mount = {"B:"};
    Console();
    ASSERT_EQ(MprMov_Mount(mmgrId, &mount), 0u);
    EXPECT_EQ(ScriptMMgrIf::Of(mmgrId)->Requests().back().text, "B:");
    printed = Console();
    EXPECT_NE(printed.find(cwrap("Callback Mount")), std::string::npos) << printed;
    EXPECT_EQ(printed.find("### Error ###"), std::string::npos) << "a zero result is traced on the debug channel";
    Run("FLT CWRAP DBG OFF");
}

TEST_F(MprIfDispatch, ContentEventsKeepTheirLayouts) {
    Create();
    UInt32 created[6] = {};
    MPR::ContentTime times[2] = {{0x24, 2026, 12, 16, 3, 4, 5}, {0x24, 2026, 12, 16, 3, 9, 59}};
    std::memcpy(created, times, sizeof times);
    created[5] = 0xABCD;
    // Three events are raised in a row and waited for once. They are expected back in the order of
    // raising, which lets the checks below go by index.
    Core().RaiseEvent(MprId::kEvtRecCreateContent, created, sizeof created);
    MPR::EvtXvyccInfoRec xvycc = {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    Core().RaiseEvent(MprId::kEvtXvyccInfo, &xvycc, sizeof xvycc);
    UInt32 progress[2] = {55, 4};
    Core().RaiseEvent(MprId::kEvtRepairAviProgress, progress, sizeof progress);
    ASSERT_TRUE(WaitCore());
    auto events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(events[0].size, 24u);
    EXPECT_EQ(std::memcmp(events[0].data.data(), created, 24), 0) << "passed on whole, the third word too";
    ASSERT_EQ(events[1].size, 16u);
    // The flag 3 is widened to a word holding 1, and the ten bytes follow from offset 4 to 13. The
    // record is rounded up to 16 bytes.
    EXPECT_EQ(Word(events[1], 0), 1u);
    EXPECT_EQ(events[1].data[4], 1);
    EXPECT_EQ(events[1].data[13], 10);
    ASSERT_EQ(events[2].size, 8u);
    EXPECT_EQ(Word(events[2], 0), 55u);
    EXPECT_EQ(Word(events[2], 1), 4u);

    UInt32 mmgrId = NewCardManager();
    ScriptMMgrIf* mmgr = ScriptMMgrIf::Of(mmgrId);
    MPR::AvcHdContentDetailInfoRec detail = {};
    // The flag 5 must arrive as 1 while the sizes and the duration pass unchanged. The GPS block
    // nested in this record is widened by the same rule as the one in the recording event.
    detail.bIsContentInfoValid = 5;
    detail.mainSizeX = 1920;
    detail.durationOfContent = 600;
    detail.bIsGpsDataValid = 1;
    detail.gpsInfo.bAltitudeValid = 1;
    detail.gpsInfo.altitude = {120, 1};
    mmgr->SetCompletion(MprId::kGetAvcHdContentDetailInfo, &detail, sizeof detail);
    ASSERT_EQ(MprMov_GetAvcHdContentDetailInfo(mmgrId, 16, 1, 2), 0u);
    events = EventLog::Get().Take();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].size, 224u);
    MprEvtAvcHdContentDetailInfo app;
    std::memcpy(&app, events[0].data.data(), sizeof app);
    EXPECT_EQ(app.bIsContentInfoValid, 1u);
    EXPECT_EQ(app.mainSizeX, 1920u);
    EXPECT_EQ(app.durationOfContent, 600u);
    EXPECT_EQ(app.bIsGpsDataValid, 1u);
    EXPECT_EQ(app.gpsInfo.bAltitudeValid, 1u);
    EXPECT_EQ(app.gpsInfo.altitude.numer, 120);

    // The request itself is accepted and answers 0; it is the four-byte completion that cannot be
    // converted. The application gets no event then, and the console line is the trace left of it.
    UInt32 shortRecord = 0;
    mmgr->SetCompletion(MprId::kGetMediaInfo, &shortRecord, sizeof shortRecord);
    ASSERT_EQ(MprMov_GetMediaInfo(mmgrId), 0u);
    EXPECT_TRUE(EventLog::Get().Take().empty()) << "a record shorter than its converter reads is dropped";
    EXPECT_NE(Console().find("MMgrIf Callback Unknown"), std::string::npos);
}
