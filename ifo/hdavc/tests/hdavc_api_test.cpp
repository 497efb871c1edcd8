// The API object over the plain sequence, the library core and the front end: guard,
// traces, forced salvage reset, chapter-operation frame and the front end's queries.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/copy/dub_table.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

using pub_EntryId::EntryId;

// The instance list exists once per process, as the library's start makes it.
void hdavc_instance_list() {
    // The check makes the call repeatable. Every fixture test and the salvage case come through
    // here, and a list of this kind that already exists in the process is left alone.
    if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
}

// No step of this chain is checked for null, so call it on an object whose create succeeded. It
// lets a test read back from the front end what it has set through the API.
hdAvcIfo* front_end(hdAvcIfo_If& api) { return api.GetSequence()->GetLib()->GetHdAvcIfo(); }

// Tests that match "[IFO]Start" and "[IFO]End" lines run with the debug monitor on. The switch is
// static, so it is set before and cleared after each test. The other monitors are left to the
// tests that need them.
class HdavcApi : public ::testing::Test {
protected:
    void SetUp() override {
        hdavc_instance_list();
        hdAvcIfo_Mon::Dbg().SetEnable(true);
    }
    void TearDown() override { hdAvcIfo_Mon::Dbg().SetEnable(false); }
};

}  // namespace

TEST_F(HdavcApi, CreateRegistersKindAndGuardByDeviceType) {
    // Both tables are indexed by device type. Kinds and guards do not map one to one to types:
    // type 5 shares kind 0x30003 and guard 2 with type 2.
    const UInt32 kinds[] = {0x30001, 0x30002, 0x30003, 0x30004, 0x30005, 0x30003};
    const UInt32 guards[] = {3, 1, 2, 4, 5, 2};
    for (UInt32 type = 0; type < 6; ++type) {
        // Capture starts before the object exists and is read after the inner scope has closed, so
        // one string holds both the Create and the Destroy trace.
        testing::internal::CaptureStdout();
        {
            hdAvcIfo_If api(nullptr, type);
            EXPECT_EQ(InsList::GetInstanceKind(hdavc::kInsListKind, &api), kinds[type]);
            // Each pass has one object alive, so the current instance must be this one. An object
            // left behind by an earlier pass would show up here or in the check after the loop.
            EXPECT_EQ(InsList::GetCurrentInstance(hdavc::kInsListKind), &api);
            ASSERT_NE(api.GetSemaphore(), nullptr);
            EXPECT_EQ(api.GetSemaphore()->GetInstanceNo(), guards[type]);
            EXPECT_EQ(api.GetSemaphore()->GetLogType(), 3u);
            EXPECT_NE(api.GetSequence()->GetLib(), nullptr);
        }
        std::string out = testing::internal::GetCapturedStdout();
        // Start and End are matched as one piece of text, so a line printed in between by a nested
        // step would fail the test.
        EXPECT_NE(out.find("[IFO]Start hdAvcIfo_If::Create()\r\n[IFO]End  hdAvcIfo_If::Create() errcode = 00000000"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("[IFO]End  hdAvcIfo_If::Destroy() errcode = 00000000"), std::string::npos) << out;
    }
    EXPECT_EQ(InsList::GetCurrentInstance(hdavc::kInsListKind), nullptr) << "every object left the list";
}

TEST_F(HdavcApi, ASecondSequenceIsRefusedAndTheFirstStays) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    hdAvcIfo_dummySequence* first = api.GetSequence();
    // Both creators are tried against an object that got its sequence from its constructor.
    // Comparing the pointer afterwards shows that the refusal neither replaced nor dropped it.
    EXPECT_EQ(CreateSequence(2, &api), hdavc::kHasSequence);
    EXPECT_EQ(CreateAviSequence(nullptr, 2, &api), hdavc::kHasSequence);
    EXPECT_EQ(api.GetSequence(), first);
    EXPECT_EQ(api.GetSequence()->GetLib()->IsExistBDAVStructure(nullptr), 0u) << "no medium to ask";
    testing::internal::GetCapturedStdout();
}

TEST_F(HdavcApi, AFailedCreateAnswersEveryCallWithoutCrashing) {
    testing::internal::CaptureStdout();
    // Types 0 to 5 create successfully in the first test, so 6 is the first value past them. A
    // constructor cannot return a code, so the failure is read through GetCreateResult and each
    // later call answers kInternal.
    hdAvcIfo_If api(nullptr, 6);
    EXPECT_EQ(api.GetCreateResult(), hdavc::kInternal);
    EXPECT_EQ(InsList::GetInstanceKind(hdavc::kInsListKind, &api), 0u);
    EXPECT_EQ(api.GetSemaphore(), nullptr);
    EXPECT_EQ(api.Flush(0), hdavc::kInternal);
    EXPECT_EQ(api.OpenPBFile(), hdavc::kInternal);
    // These outputs just give the calls a valid address to write to. Their contents after a
    // refusal are not part of what is checked.
    bool answer = true;
    EXPECT_EQ(api.IsBackupFailed(&answer), hdavc::kInternal);
    UInt32 count = 9;
    EXPECT_EQ(api.GetTitleCnt(&count, 0), hdavc::kInternal);
    EXPECT_EQ(api.SetCancelFlag(), hdavc::kInternal) << "a sequence but no guard: the object is not to be used";
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[IFO]End  hdAvcIfo_If::Create() errcode = A0800001"), std::string::npos) << out;
}

TEST_F(HdavcApi, CallsReachTheFrontEndThroughSequenceAndCore) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    dfs_If client("/dev/hdavc-api", 4, 100);
    EXPECT_EQ(api.SetTvSystemOfDevice(1), 0u);
    EXPECT_EQ(api.SetProductName("CAMERA-X"), 0u);
    hdAvcIfo* front = front_end(api);
    // The value was set on the API object and is read from the front end's own config, which
    // proves that the call went through sequence and core to the same front end.
    EXPECT_EQ(front->GetConfig()->GetTvSystem(), 1);
    EXPECT_STREQ(front->GetCommon()->mp_ver->GetProductName(), "CAMERA-X");
    // Both start at 0, so the values below must have been written by the call.
    UInt32 duration = 0, rate = 0;
    EXPECT_EQ(api.GetRecFrameInfo(&duration, &rate), 0u);
    EXPECT_EQ(duration, 3600u);
    EXPECT_EQ(rate, 2u);
    // A medium class outside 0 and 1 is refused and leaves nothing loaded.
    EXPECT_EQ(api.Load(&client, 2, 2), hdavc::kBadArgument);
    EXPECT_FALSE(front->IsLoaded());
    // No journal of the medium: the flash load is refused, so that the files are read.
    EXPECT_EQ(api.Load(&client, 0, 2), 0xa0100003u);
    EXPECT_FALSE(front->IsLoaded());
    // A medium that cannot be read: the load fails and its discarding unload leaves nothing.
    EXPECT_EQ(api.Load(&client, 1, 2), 0xa0520005u);
    EXPECT_FALSE(front->IsLoaded());
    EXPECT_EQ(front->GetIndexStatus(), 0) << "no index read";
    UInt32 time = 0;
    EXPECT_EQ(api.GetFormatTime(&time), 0u);
    EXPECT_EQ(time, 1u);
    // Unload succeeds although nothing is loaded, so a caller may use it for cleanup after a
    // failed load.
    EXPECT_EQ(api.Unload(1), 0u);
    EXPECT_FALSE(front->IsLoaded());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[IFO]Start hdAvcIfo_If::Load()\r\n"), std::string::npos) << out;
    // Three loads ran and each failed with a different code. A0810001 belongs to the first one,
    // the refused medium class 2, because the other two returned A0100003 and A0520005.
    EXPECT_NE(out.find("[IFO]End  hdAvcIfo_If::Load() errcode = A0810001\r\n"), std::string::npos) << out;
    // The limit depends on the title type: 4000 for type 0, 999 for types 1 and 2. An unknown type
    // gives 0 and no error code, so a caller sees room for no chapters. The core's query below
    // gives the same 999 for type 1.
    EXPECT_EQ(front->GetMaxChapterCntCmd(0), 4000u);
    EXPECT_EQ(front->GetMaxChapterCntCmd(1), 999u);
    EXPECT_EQ(front->GetMaxChapterCntCmd(2), 999u);
    EXPECT_EQ(front->GetMaxChapterCntCmd(3), 0u);
    EXPECT_EQ(front->GetMaxChapterCntCmd(0xffffffff), 0u);
    EXPECT_EQ(api.GetSequence()->GetLib()->GetMaxChapterCnt(1), 999u);
}

// The reset is one-way for the process: a case of its own process.
TEST(HdavcSalvageReset, ForcedSalvageResetRefusesEveryRecoveryQuery) {
    // This case does not use the fixture, so it makes the instance list and switches the monitors
    // on and off itself. Msg is needed as well as Dbg, since the front end's command trace is
    // searched below.
    hdavc_instance_list();
    hdAvcIfo_Mon::Dbg().SetEnable(true);
    hdAvcIfo_Mon::Msg().SetEnable(true);
    testing::internal::CaptureStdout();
    // Two objects of different device types live side by side to show that the static reset acts
    // on both and is not tied to one object.
    hdAvcIfo_If a(nullptr, 2), b(nullptr, 1);
    // Preset to true so that the false below is known to come from the call.
    bool need = true;
    EXPECT_EQ(a.IsNeedRecovery(&need), 0u);
    EXPECT_FALSE(need);
    hdAvcIfo_If::SetForceSalvageReset();
    for (hdAvcIfo_If* api : {&a, &b}) {
        // Set again for each object, because the refused query also has to write false.
        need = true;
        EXPECT_EQ(api->IsNeedRecovery(&need), hdavc::kForcedSalvageReset);
        EXPECT_FALSE(need);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[IFO]hdAvcIfo_If::SetForceSalvageReset()"), std::string::npos);
    EXPECT_NE(out.find("Start IsNeedRecoveryCmd"), std::string::npos) << out;
    // First and last match being at the same place means the text occurs exactly once. It comes
    // from the query made before the reset; the two after it were refused earlier on the path.
    EXPECT_EQ(out.find("Start IsNeedRecoveryCmd"), out.rfind("Start IsNeedRecoveryCmd")) << "only the first reached the front end";
    hdAvcIfo_Mon::Dbg().SetEnable(false);
    hdAvcIfo_Mon::Msg().SetEnable(false);
    // End is static and runs while both objects still exist. The query after it must answer false.
    hdAvcIfo_If::End();  // the forced reset holds until the power goes
    EXPECT_FALSE(hdAvcIfo_If::IsForceSalvageReset());
}

TEST_F(HdavcApi, ChapterOperationsCheckTheirCountBeforeTheFrontEnd) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    EntryId source{0, 0xffffffff, 1}, destination{1, 1, 1};
    // This is the smallest work memory accepted: 8 bytes for each of kEntryListCapacity entries.
    // The full capacity is required even for one source, which is why size - 1 is refused below
    // with a count of 1.
    std::vector<UInt8> memory(8 * hdAvcIfo_CommonSequence::kEntryListCapacity);
    UInt8* work = memory.data();
    const UInt32 size = static_cast<UInt32>(memory.size());
    EXPECT_EQ(api.CopyChapter(&source, &destination, 0, work, size), hdavc::kBadArgument);
    EXPECT_EQ(api.DeleteChapter(&source, 0, work, size), hdavc::kBadArgument);
    EXPECT_EQ(api.ProtectChapter(&source, 0, work, size, 1), hdavc::kBadArgument);
    EXPECT_EQ(api.MoveChapter(&source, &destination, 1, work, size), hdavc::kBadArgument)
        << "a move takes playlist entries";
    EXPECT_EQ(api.CopyChapter(&source, &destination, 1, work, size - 1), hdavc::kBadArgument)
        << "a work memory too small for the list";
    std::string checks = testing::internal::GetCapturedStdout();
    EXPECT_EQ(checks.find("Start BeginCopyChapterCmd"), std::string::npos) << checks;
    // Reading the first capture ended it, so a new one is started. The second string holds just
    // the calls that follow.
    testing::internal::CaptureStdout();
    // Nothing loaded: the front end's Begin step refuses, the End step still runs.
    EXPECT_EQ(api.CopyChapter(&source, &destination, 1, work, size), 0xa0100003u);
    // The cast is unchecked and relies on a type 2 object being built over the common sequence. A
    // device type with another sequence class must not be used here.
    auto* sequence = static_cast<hdAvcIfo_CommonSequence*>(api.GetSequence());
    EXPECT_EQ(sequence->GetEntryIdList(), nullptr) << "the End step dropped the list";
    // Count and work memory are the same as in the accepted copy call, which leaves the type 5 as
    // the reason for the refusal.
    EntryId other{5, 1, 1};
    EXPECT_EQ(api.DeleteChapter(&other, 1, work, size), hdavc::kBadArgument) << "not a title type";
    UInt32 count = 7;
    EXPECT_EQ(api.GetChapterCnt(4, 0, &count), hdavc::kBadArgument);
    // With nothing loaded, a valid type is counted as 0 and is no error, unlike type 4 above. The
    // preset 7 shows that the count was written.
    EXPECT_EQ(api.GetChapterCnt(0, 0xffffffff, &count), 0u);
    EXPECT_EQ(count, 0u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[IFO|Seq]Start BeginCopyChapter "), std::string::npos) << out;
    EXPECT_NE(out.find("[IFO]End  hdAvcIfo_If::CopyChapter() errcode = A0100003"), std::string::npos) << out;
}

TEST_F(HdavcApi, ContentRecordedOfAnEmptyDatabaseIsNoEntry) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    hdAvcIfo_CommonSequence::ContentRecorded record{};
    EXPECT_EQ(api.GetContentRecorded(&record), hdavc::kNoEntry);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[IFO|Com]Not Exist Entry."), std::string::npos) << out;
    EXPECT_NE(out.find("[IFO]End  hdAvcIfo_If::GetContentRecorded() errcode = A0810004"), std::string::npos) << out;
}

TEST_F(HdavcApi, OperationsOfTheAvIndexSequenceAreNotSupportedHere) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    UInt32 times = 0;
    // One variable serves for all three outputs, which is harmless because the call is refused and
    // the value is not looked at.
    EXPECT_EQ(api.GetDubbingTime(&times, &times, &times), hdavc::kNotSupported);
    EXPECT_EQ(api.LoadSecondaryMedia(nullptr, 2, 0, nullptr), hdavc::kNotSupported);
    EXPECT_EQ(api.BeginBuildAvchd(), hdavc::kNotSupported);
    UInt32 result = 9, dubbed = 9, skipped = 9;
    EXPECT_EQ(api.GetDubbingResultInfo(&result, &dubbed, &skipped), 0u);
    // Untouched presets would add up to 27, so a sum of 0 shows that the call wrote the outputs.
    // Unlike the three calls above, this query is supported by the plain sequence and reports that
    // nothing was dubbed.
    EXPECT_EQ(result + dubbed + skipped, 0u);
    EXPECT_EQ(api.GetSequence()->GetAviApi(), nullptr);
    testing::internal::GetCapturedStdout();
}

// The face count and the chapter's picture size are the plain sequence's own queries, which
// without a loaded medium have no set to answer from.
TEST_F(HdavcApi, TheFaceCountAndTheResolutionNeedAMediumAndTheEnableFlagsMoveUp) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    const EntryId chapter{0, 0xffffffff, 1};
    UInt32 faces = 9;
    UInt16 width = 0, height = 0;
    // Results are kept in variables and checked after the capture has ended, so that a failing
    // check prints to the real output and is not swallowed by the buffer.
    const UInt32 faceCount = api.GetDetectedFaceCount(&chapter, &faces);
    const UInt32 resolution = api.GetChapterVideoResolution(&chapter, &width, &height);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(faceCount, 0u);
    EXPECT_NE(faceCount, hdavc::kNotSupported) << "the plain sequence's own query";
    EXPECT_EQ(faces, 0u) << "a failed count is 0";
    EXPECT_NE(resolution, 0u);
    EXPECT_NE(resolution, hdavc::kNotSupported) << "the plain sequence's own query";
    EXPECT_EQ(width + height, 0) << "untouched";
    // Reasons 1 to 8 stay, 9 to 12 and 13 to 16 move up by 8 and 12 bits, 17 and 18 to 28 and 31.
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0xff), 0xffu);
    // Reason n sits in bit n - 1 of the input. Reason 9 is bit 8 and moves to bit 16, so 0x100
    // becomes 0x10000; reason 13 is bit 12 and moves to bit 24, so 0x1000 becomes 0x1000000. The
    // tests take the first and last bit of each group, where a wrong mask would show.
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0x100), 0x10000u);
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0x800), 0x80000u);
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0x1000), 0x1000000u);
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0x8000), 0x8000000u);
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0x10000), 0x10000000u);
    // Reason 17 still moves by 12 bits, from bit 16 to bit 28, but reason 18 moves by 14, from bit
    // 17 to bit 31. It therefore cannot be folded into the shift of the group before it.
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0x20000), 0x80000000u);
    EXPECT_EQ(hdAvcIfo_CommonSequence::ConvertFuncFlags(0xfffc0000), 0u) << "nothing else";
}

TEST_F(HdavcApi, TheDubListsAreCarvedFromThePoolAndEmptiedAsAWhole) {
    testing::internal::CaptureStdout();
    hdAvcIfo_Mon::Err().SetEnable(true);
    hdAvcIfo_If api(nullptr, 2);
    auto* sequence = static_cast<hdAvcIfo_CommonSequence*>(api.GetSequence());
    EXPECT_EQ(api.DeleteDubbingContent(0), 0u) << "no lists yet: nothing to do";
    // The pool is a vector of 32-bit words, which gives it word alignment, while the size handed
    // over is in bytes.
    std::vector<UInt32> pool(0x300000 / 4);
    ASSERT_EQ(api.CreateDubbingInfoList(pool.data(), 0x300000), 0u);
    AvchdDubChapterList* chapters = sequence->GetDubChapterList();
    ASSERT_NE(chapters, nullptr);
    EXPECT_EQ(chapters->GetMaxEntryCount(), 4000u);
    EXPECT_EQ(sequence->GetDubFileList()->GetMaxEntryCount(), 4000u);
    // The numbers differ so that a swapped column would show in the printed row: 1 appears as
    // PLAYLIST, 2 to 8 as decimal columns and the last two as 16 hex digits each.
    AvchdDubChapterEntry chapter{1, 2, 3, 4, 0, 5, 6, 7, 8, 0x123456789ull, 0xabcull};
    ASSERT_EQ(chapters->Add(&chapter), 1);
    // The printed row does not follow the field order. The third field, 1, comes first, then 100
    // and 200, then 3/4, and after them the fourth field, 2, and the last, 5.
    AvchdDubFileEntry file{100, 200, 1, 2, 3, 4, 5};
    ASSERT_EQ(sequence->GetDubFileList()->Add(&file), 1);
    // Both lists are printed while they hold an entry, since the delete further down empties them.
    sequence->PrintDubChapterList();
    sequence->PrintDubFileList();
    // The same argument succeeded before the lists existed. Now it is refused, and the entry count
    // below shows that the refusal removed nothing.
    EXPECT_EQ(api.DeleteDubbingContent(0), hdavc::kBadArgument) << "a single content only out of a selection";
    EXPECT_EQ(chapters->GetEntryCount(), 1u);
    EXPECT_EQ(api.DeleteDubbingContent(hdAvcIfo_CommonSequence::kDeleteAll), 0u);
    EXPECT_EQ(chapters->GetEntryCount(), 0u);
    EXPECT_EQ(sequence->GetDubbingMode(), 0u);
    // A pool too small for the chapter list's order array: the lists exist and hold nothing.
    ASSERT_EQ(api.CreateDubbingInfoList(pool.data(), 4000 * 48 + 500), 0u);
    // The list is fetched from the sequence again, because the pointer in chapters dates from the
    // first CreateDubbingInfoList.
    EXPECT_EQ(sequence->GetDubChapterList()->Add(&chapter), 0);
    EXPECT_EQ(sequence->GetDubFileList()->Add(&file), 0);
    // The pool is declared after api and is therefore freed before it. Destroying the lists here
    // keeps the sequence from holding lists in freed memory.
    ASSERT_EQ(api.DestroyDubbingInfoList(), 0u);
    EXPECT_EQ(sequence->GetDubChapterList(), nullptr);
    sequence->PrintDubChapterList();  // nothing without a list
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("# DubChapterListEntry = 1\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[0000] PLAYLIST  0002 0003   0004    0000  0005    0006  0007    0008  0x0000000123456789 "
                       "0x0000000000000ABC"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[0000]   00001    00000100 00000200   00000003/00000004     00002     00005"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[IFO|Com]position = ALL"), std::string::npos) << out;
    // An empty list would print this header with a count of 0. Its absence confirms that the print
    // call after the destroy returned without output.
    EXPECT_EQ(out.find("# DubChapterListEntry = 0"), std::string::npos) << out;
}

TEST_F(HdavcApi, PlaybackAttributeCommandsPrintTheirArgumentsAndKeepThem) {
    // The log counters are static and outlive a test. They are cleared so that the search at the
    // end looks at records made from here on.
    hdAvcIfo_Log::m_logCnt = 0;
    hdAvcIfo_Log::m_logErrCnt = 0;
    testing::internal::CaptureStdout();
    hdAvcIfo_Mon::Msg().SetEnable(true);
    hdAvcIfo_If api(nullptr, 2);
    hdAvcIfo* front = front_end(api);
    // Each field has its own value so that it can be followed: the first, 1, is the category
    // printed as VIRTUAL, the fifth and sixth become titleNo 5 and chapterNo 6, the seventh is the
    // epIndex -2 and 0x1234 is printed as ptsEPStart.
    hdAvcIfo_ResumeInfo resume{1, 2, 3, 4, 5, 6, -2, 0x1234, 0x10, 0x20};
    EXPECT_EQ(front->ChgPBAttributeCmd(0, -3, 0x101, &resume, 7), 0u);
    EXPECT_EQ(front->GetPlayAttribute().skipFrame, -3);
    EXPECT_EQ(front->ChgPBAttributeCmd(1, 0, 0, nullptr, 0), hdavc::kBadArgument);
    // The offset is in 90 kHz ticks: 900000 / 90000 is 10 seconds. The dump shows it in hex as
    // DBBA0, and the log record searched for at the end carries the 10.
    EXPECT_EQ(front->SetTimeOffsetPBAttributeCmd(1, 2, 0, 0, 0xffff, 3, 900000), 0u);
    EXPECT_EQ(front->GetPlayAttribute().pbType, 2u);
    EXPECT_EQ(front->GetPlayAttribute().startTimeOffset, 900000u);
    // The flag 0x100 has a low byte of 0, so the end point is invalid and the three 9s are not
    // printed. The start point -1 is shown as CHAPTER END.
    EXPECT_EQ(front->SetPBAttributeCmd(1, 0, 1, 0, 0, 1, 2, -1, 0x100, 9, 9, 9), 0u);
    EXPECT_FALSE(front->GetPlayAttribute().endPointValid) << "only the low byte of the flag counts";
    EXPECT_EQ(front->SetPBAttributeCmd(0, 0, 1, 0, 0, 1, 2, 5, 1, 3, 4, -1), 0u);
    EXPECT_TRUE(front->GetPlayAttribute().endPointValid);
    EXPECT_EQ(front->SetRsmAttributeCmd(3, 0, 1, 0, &resume, -1), 0u);
    EXPECT_EQ(front->SetRsmAttributeCmd(3, 0, 1, 0, nullptr, -1), hdavc::kBadArgument);
    EXPECT_EQ(front->SetFacePBAttributeCmd(0, 1, 2, 3), 0u);
    EXPECT_EQ(front->GetPlayAttribute().face, 3u);
    // The offset does not fit in 32 bits. A cut anywhere on the way would print 5 in place of
    // 0000000100000005.
    EXPECT_EQ(front->SetThumbnailPBAttributeCmd(0, 1, 2, 0x100000005ull), 0u);
    hdAvcIfo_PlayPosition position{};
    EXPECT_EQ(front->ResumeInfoToPlayPositionCmd(&resume, &position), 0u);
    EXPECT_EQ(position.category, 1u);
    EXPECT_EQ(position.titleNo, 5u);
    EXPECT_EQ(position.chapterNo, 6u);
    EXPECT_EQ(front->ResumeInfoToPlayPositionCmd(nullptr, &position), hdavc::kBadArgument);
    // Recording commands without an open recording file.
    UInt32 handle = 0;
    EXPECT_EQ(front->ChangeRecFileCmd(&handle), hdavc::kNotPossible);
    EXPECT_EQ(api.AddGpsInfo(0, nullptr), 0u) << "the fixes are kept for the recording's clips, none here";
    // A null pointer is accepted with a count of 0 but refused as soon as records are announced.
    EXPECT_EQ(api.AddGpsInfo(2, nullptr), hdavc::kBadArgument);
    EXPECT_EQ(api.ReservePhotoMovieResource(77), 0u);
    UInt32 amount = 0, second = 9;
    EXPECT_EQ(api.GetReservedPhotoMovieResource(&amount, &second), 0u);
    EXPECT_EQ(amount, 77u);
    EXPECT_EQ(second, 998u * 255) << "a medium without playlists";
    // The call reports an error and stores the amount all the same, so a caller must not take the
    // error as a sign that the earlier reserve of 77 still holds. The second value stays at 998 *
    // 255 = 254490 whatever is reserved.
    EXPECT_EQ(api.ReservePhotoMovieResource(255000), 0xa051000eu) << "beyond the total";
    EXPECT_EQ(api.GetReservedPhotoMovieResource(&amount, &second), 0u);
    EXPECT_EQ(amount, 255000u) << "the reserve is kept";
    EXPECT_EQ(second, 254490u);
    hdAvcIfo_RecInformation info{};
    EXPECT_EQ(api.GetRecInformation(&info), 0u);
    EXPECT_EQ(info.resolutionH, 1440u) << "SP until set";
    EXPECT_EQ(info.pgPid, 0x1200u) << "the date shown until set";
    EXPECT_EQ(info.videoPid, 0x1011u);
    EXPECT_EQ(info.videoStartDts31_0, 90000u);
    UInt8 enable = 9;
    EXPECT_EQ(api.CheckHRecEnable(&enable), 0u);
    EXPECT_EQ(enable, 0) << "nothing loaded";
    hdAvcIfo_Mon::Msg().SetEnable(false);
    std::string out = testing::internal::GetCapturedStdout();
    // Each fragment may stand anywhere in the output, so the order of the commands is not checked.
    // Within a fragment of several lines the order is fixed.
    for (const char* line :
         {"  Coding type : FULL FRAME\r\n  Skip Frame  : -3\r\n  NO Skip EP  : 1\r\n  Offset      : 7\r\n  p_resume_info\r\n",
          "   + category   : VIRTUAL\r\n", "   + epIndex    : -2\r\n", "   + ptsEPStart : 00001234\r\n",
          "  Title No       : TITLE SET\r\n", "start_time_offset: 00000000000DBBA0\r\n",
          "  StartPoint  : CHAPTER END\r\n  EndPointValid  false \r\n",
          "  EndPointValid  true \r\n  End  TitleNo: 3\r\n  End  Chap No: 4\r\n  End  Point  : CHAPTER END\r\n",
          "  PB type       : <<<PROHIBITED>>> THUMBNAIL\r\n", "  Face No     : 3\r\n",
          "  Start Time Offset  : 0000000100000005\r\n", "Start AddGpsInfoCmd( gps_count : 0\r\n )\r\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    EXPECT_EQ(out.find("#    time(90kHz)"), std::string::npos) << "no header for no records";
    // The start record of the time-offset command carries the offset in whole seconds.
    bool seconds = false;
    for (UInt32 i = 0; i < hdAvcIfo_Log::GetLogCount(); ++i) {
        // Cleared for each record, so that bytes of the previous one cannot produce a match. Bytes
        // 5 and 6 pick out the record and byte 7 is compared with the 10 seconds.
        UInt8 record[hdAvcIfo_Log::kRecordSize] = {};
        hdAvcIfo_Log::GetLog(i, record);
        if (record[5] == 158 && record[6] == 0 && record[7] == 10) seconds = true;
    }
    EXPECT_TRUE(seconds);
}

namespace {
// Collects what the progress callback receives; events and executed grow together, one element per
// call. With api left null no cancel is requested, otherwise the callback sets the cancel flag
// once the executed count equals cancelAt.
struct HdavcProgress {
    std::vector<UInt32> events;
    std::vector<UInt32> executed;
    hdAvcIfo_If* api = nullptr;
    UInt32 cancelAt = 0;
};
// The recorder's address arrives as an unsigned long, which must be wide enough for a pointer.
void hdavc_progress(unsigned long userData, unsigned long eventId, void* param, unsigned long size, void*) {
    auto* progress = reinterpret_cast<HdavcProgress*>(userData);
    // The parameter block must be three 32-bit words, of which the second is read as the executed
    // count. A failed ASSERT returns from the callback at once, so a block of another size is not
    // read.
    ASSERT_EQ(size, 12u);
    const UInt32* record = static_cast<const UInt32*>(param);
    progress->events.push_back(static_cast<UInt32>(eventId));
    progress->executed.push_back(record[1]);
    if (progress->api != nullptr && record[1] == progress->cancelAt) progress->api->SetCancelFlag();
}
}  // namespace

TEST_F(HdavcApi, ChapterOperationsRefuseBadListsAndReportNothingWithoutAMedium) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    HdavcProgress progress;
    ASSERT_EQ(api.SetCallback(hdavc_progress, reinterpret_cast<unsigned long>(&progress), nullptr), 0u);
    // The work pointer is moved one byte off the word boundary, so the list starts 3 bytes further
    // on. Of the 8 * capacity + 3 bytes announced, exactly 8 * capacity remain, which just
    // suffices.
    std::vector<UInt8> memory(8 * hdAvcIfo_CommonSequence::kEntryListCapacity + 4);
    UInt8* work = memory.data() + 1;  // the list takes the first word boundary
    const UInt32 size = static_cast<UInt32>(memory.size() - 1);
    // Unsorted chapters of one category form a valid list. The error that follows is thus the
    // front end's refusal for want of a medium and not an argument check.
    const EntryId sources[3] = {{0, 0xffffffff, 9}, {0, 0xffffffff, 2}, {0, 0xffffffff, 5}};
    EXPECT_EQ(api.DeleteChapter(sources, 3, work, size), 0xa0100003u);
    EXPECT_TRUE(progress.events.empty()) << "no chapter reached";
    auto* sequence = static_cast<hdAvcIfo_CommonSequence*>(api.GetSequence());
    EXPECT_EQ(sequence->GetEntryIdList(), nullptr) << "the End step dropped the list";
    const EntryId playlist[3] = {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}};
    // The target is also the first source. The move still passes the argument checks and ends with
    // the same code as the delete.
    const EntryId target{1, 1, 1};
    EXPECT_EQ(api.MoveChapter(playlist, &target, 3, work, size), 0xa0100003u);
    EXPECT_EQ(api.ProtectChapter(playlist, 2, work, size, 1), 0xa0100003u);
    EXPECT_TRUE(progress.events.empty());
    // All chapters of a group as one source only; the list is still dropped.
    const EntryId all[2] = {{0, 0xffffffff, 0xffffffff}, {0, 0xffffffff, 0xffffffff}};
    EXPECT_EQ(api.DeleteChapter(all, 2, work, size), hdavc::kBadArgument);
    EXPECT_EQ(sequence->GetEntryIdList(), nullptr);
    const EntryId mixed[2] = {{1, 1, 1}, {0, 0xffffffff, 2}};
    EXPECT_EQ(api.CopyChapter(mixed, &target, 2, work, size), hdavc::kBadArgument) << "two categories";
    // Each entry breaks a different rule. The first names all chapters of a playlist where one is
    // needed; the second names a single chapter, but in category 0.
    const EntryId whole{1, 1, 0xffffffff}, group{0, 0xffffffff, 2};
    EXPECT_EQ(api.CombineChapter(&whole), hdavc::kBadArgument);
    EXPECT_EQ(api.CombineChapter(&group), hdavc::kBadArgument);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Start CombineChapterCmd"), std::string::npos) << "refused before the front end";
}
