// Two threads on one database: a guarded call held inside the front end (by the log's
// stop-on-error latch) refuses the next guarded call at once, and the unguarded cancel
// still runs. On virtual time: the held thread polls the latch once a second.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/dfs_if.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

struct FlushArgs {
    hdAvcIfo_If* api;
    std::atomic<UInt32> tid{0};
    std::atomic<UInt32> result{1};
    std::atomic<bool> done{false};
};

void* hdavc_flush_thread(void* p) {
    auto* args = static_cast<FlushArgs*>(p);
    args->tid = IfoFramework_Semaphore::CurrentTid();
    args->result = args->api->Flush(0);
    args->done = true;
    return nullptr;
}

}  // namespace

TEST(HdavcGuard, AHeldCallRefusesTheNextAtOnceAndCancelStillRuns) {
    testkit::fresh_machine("hdavc-guard");
    sys::AttachThread attached;
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
    hdAvcIfo_Mon::Dbg().SetEnable(true);
    IfoFramework_MonLib::RegisterFilter();  // the framework's channels as the media core starts them
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    // A client with no medium: its load fails and leaves nothing bound; bound to the file
    // layer by hand, the flush through it fails inside that layer.
    dfs_If client("/dev/hdavc-guard", 4, 100);
    EXPECT_NE(api.Load(&client, 0, 2), 0u);
    api.GetSequence()->GetLib()->GetHdAvcIfo()->GetFile()->SetDfsIf(&client);
    // Bit 4 of the operation item: the log holds the call that logs an error.
    const UInt8 stopOnError = 0x10, clear = 0;
    ASSERT_EQ(BackupLib::SetEepData(0x101a800, 1, &stopOnError), 0u);
    EXPECT_TRUE(hdAvcIfo_Param::IsCommandErrorStop());
    FlushArgs args;
    args.api = &api;
    sys::ThreadHandle thread = nullptr;
    ASSERT_EQ(sys::thread_create(&thread, sys::ThreadAttr{}, hdavc_flush_thread, &args), 0);
    while (!hdAvcIfo_Log::IsCommandErrorStopped()) sys::sleep_ns(1000LL * 1000);
    EXPECT_FALSE(args.done.load()) << "the flush is held inside the guard";

    UInt32 refused = api.OpenPBFile();
    EXPECT_EQ(api.SetCancelFlag(), 0u) << "never refused";
    UInt32 table[17] = {};
    EXPECT_EQ(api.GetEnableFuncTbl(table), 0u) << "the enable table answers beside a running call";
    bool need = true;
    EXPECT_EQ(api.IsNeedSalvage(&need), hdavc::kBusy);
    EXPECT_FALSE(need) << "cleared before the guard";
    bool failed = true;
    EXPECT_EQ(api.IsBackupFailed(&failed), hdavc::kBusy);
    EXPECT_TRUE(failed) << "not cleared";
    // The repair and salvage queries and the demonstration content clear their answers
    // before the guard too: a refused caller reads no answer of an earlier call.
    bool repair = true, check = true, salvage = true, thumbnail = true;
    UInt32 state = 7;
    UInt8 demo = 1;
    EXPECT_EQ(api.IsNeedRepair(&repair), hdavc::kBusy);
    EXPECT_EQ(api.CheckRepairState(&check), hdavc::kBusy);
    EXPECT_EQ(api.GetRepairState(&state), hdavc::kBusy);
    EXPECT_EQ(api.GetSalvageInfo(&salvage, &thumbnail), hdavc::kBusy);
    EXPECT_EQ(api.GetDemoContentInfo(&demo), hdavc::kBusy);
    EXPECT_FALSE(repair);
    EXPECT_FALSE(check);
    EXPECT_EQ(state, 0u);
    EXPECT_FALSE(salvage);
    EXPECT_FALSE(thumbnail);
    EXPECT_EQ(demo, 0u);
    EXPECT_EQ(api.IsNeedRepair(nullptr), hdavc::kBadArgument);
    EXPECT_EQ(api.GetSalvageInfo(&salvage, nullptr), hdavc::kBadArgument);
    EXPECT_EQ(api.Destroy(), hdavc::kBusy) << "no teardown under a running call";
    EXPECT_NE(api.GetSequence(), nullptr);

    ASSERT_EQ(BackupLib::SetEepData(0x101a800, 1, &clear), 0u);
    hdAvcIfo_Log::ClearCommandErrorStop();
    sys::thread_join(thread);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(refused, hdavc::kBusy);
    EXPECT_NE(args.result.load(), 0u) << "the flush of a medium that is not there fails";
    std::string pid = std::to_string(IfoFramework_Semaphore::CurrentPid());
    EXPECT_NE(out.find(" ### REJECT PID = " + pid + " TID = " + std::to_string(IfoFramework_Semaphore::CurrentTid()) +
                       " CMD = 96\r\n ### ACTIVE PID = " + pid + " TID = " + std::to_string(args.tid.load()) +
                       " CMD = 7\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[IFO]End  hdAvcIfo_If::OpenPBFile() errcode = A0000001"), std::string::npos) << out;
    EXPECT_EQ(api.OpenPBFile(), 0u) << "free again";
    EXPECT_EQ(api.Destroy(), 0u);
    EXPECT_EQ(api.GetSequence(), nullptr);
    hdAvcIfo_Mon::Dbg().SetEnable(false);
}

// Items in a running store: a stored 0 is a value for the retry count only, and the
// disc kinds read their own item in place of the listed ones.
TEST(HdavcParamStore, StoredValuesScaleByMediumAndZeroFallsBack) {
    testkit::fresh_machine("hdavc-param");
    sys::AttachThread attached;
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    // The items set here go with the case: the store is left as the next case finds a machine.
    struct StoreForgotten {
        ~StoreForgotten() { bkup_host_reload(); }
    } forgotten;
    const UInt8 zero = 0, two = 2, three = 3, bit1 = 0x02;
    ASSERT_EQ(BackupLib::SetEepData(0x1019e00, 1, &zero), 0u);
    EXPECT_EQ(hdAvcIfo_Param::GetWriteRetryCount(), 0u) << "a stored 0 is no retry";
    ASSERT_EQ(BackupLib::SetEepData(0x1019c00, 1, &zero), 0u);
    ASSERT_EQ(BackupLib::SetEepData(0x1019d00, 1, &zero), 0u);
    EXPECT_EQ(hdAvcIfo_Param::GetMaxClipNum(), 4000) << "0 is the default";
    ASSERT_EQ(BackupLib::SetEepData(0x101bd00, 1, &zero), 0u);
    ASSERT_EQ(BackupLib::SetEepData(0x101be00, 1, &two), 0u);
    EXPECT_EQ(hdAvcIfo_Param::GetRecInfoSizeMargin(2), 2u * 1024) << "scaled on a card";
    ASSERT_EQ(BackupLib::SetEepData(hdAvcIfo_Param::kDiscItem, 1, &three), 0u);
    EXPECT_EQ(hdAvcIfo_Param::GetRecInfoSizeMargin(0), 0x0303u) << "a DVD reads the disc item, unscaled";
    EXPECT_EQ(hdAvcIfo_Param::GetRecInfoSizeMargin(4), 0x0303u * 1024);
    ASSERT_EQ(BackupLib::SetEepData(0x1016600, 1, &bit1), 0u);
    EXPECT_FALSE(hdAvcIfo_Param::GetMonFlagBit0()) << "read: ERR follows its bit";
    EXPECT_TRUE(hdAvcIfo_Param::GetMonFlagBit1());
    const char letters[4] = {'0', '2', 0, '9'};
    for (UInt32 i = 0; i < 4; ++i) ASSERT_EQ(BackupLib::SetEepData(0x1018000 + i * 0x100, 1, &letters[i]), 0u);
    char version[4];
    hdAvcIfo_Param::GetFormatVersion(2, version);
    EXPECT_EQ(std::string(version, 4), "0100") << "a zero character: the whole default";
}
