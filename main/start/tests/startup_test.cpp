#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "main/start/task_table.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/sched_clock.h"
#include "sim/testkit/testkit.h"

namespace {

const char* const kTaskMarks[] = {
    "tsk_sys_rl", "tsk_sys_error", "tsk_sys_varsel", "tsk_sys_timer_mgr", "tsk_sys_haif", "tsk_sys_ipcm",
    "tsk_sys_rtc", "tsk_stg", "tsk_sys_send", "tsk_evnt_mgr", "tsk_rec_cam", "tsk_mprsrv", "tsk_file",
    "tsk_usb_ctrl", "tsk_prt_ctrl", "tsk_measure", "tsk_mode", "tsk_rec_strg", "tsk_play", "tsk_app",
    "tsk_file_dfm", "tsk_file_mgr", "tsk_level", "tsk_gps", "drawsrv",
};

struct Mark {
    int64_t us;
    std::string text;
};

std::vector<Mark> read_marks() {
    std::ifstream in(testkit::root() + "/proc/sched_clock");
    std::vector<Mark> marks;
    std::string line;
    while (std::getline(in, line)) {
        size_t space = line.find(' ');
        marks.push_back({std::stoll(line.substr(0, space)), line.substr(space + 1)});
    }
    return marks;
}

void start_camera() {
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        CMN_Main();
        return nullptr;
    }, nullptr), 0);
}

void wait_for_all_tasks() {
    for (const char* mark : kTaskMarks) {
        ASSERT_GE(posix::sched_clock_wait(mark, 0, sys::monotonic_ns() + 30 * sys::kNsPerSec), 0) << mark;
    }
    // A task's mark can come before the entry thread has recorded its handle; once the
    // entry thread waits in its joins, virtual time moves on.
    sys::sleep_ns(100 * 1000000);
}

// Each case starts the camera and ends its machine, so the next case's start is a power-on.
class Startup : public ::testing::Test {
protected:
    void TearDown() override { testkit::end_machine(); }
};

TEST_F(Startup, FreshRootMarksTheStartThenTaskZeroThenEveryTask) {
    testkit::fresh_machine("startup");
    start_camera();
    wait_for_all_tasks();
    std::vector<Mark> marks = read_marks();
    ASSERT_GE(marks.size(), 27u);
    EXPECT_EQ(marks[0].text, "-> App Start.");
    EXPECT_EQ(marks[1].text, "tsk_sys_initial");
    std::set<std::string> seen;
    for (size_t i = 2; i < marks.size(); ++i) seen.insert(marks[i].text);
    for (const char* mark : kTaskMarks) EXPECT_EQ(seen.count(mark), 1u) << mark;

    // Task 0 took the Varsel windows of its area and the backup store runs.
    CmnCnfData varsel{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &varsel);
    EXPECT_EQ(pRam_VarselAddr_P_1, varsel.physical + 256);
    EXPECT_EQ(pRam_VarselAddr_L_2, varsel.logical + 512);
    EXPECT_EQ(Bkup_read(CMN_BKUP_READY_ITEM), 0);

    // Each task runs with its row's priority and is registered at its index.
    for (int32_t i = 1; i < CMN_TASK_NUM; ++i) {
        ASSERT_NE(cmn_threadidtbl[i], nullptr) << i;
        EXPECT_EQ(sys::thread_priority(cmn_threadidtbl[i]), CMN_ClampPriority(CMN_TaskRow(i)->priority)) << i;
        EXPECT_EQ(sys::thread_policy(cmn_threadidtbl[i]), sys::Policy::Fifo);
    }
    EXPECT_EQ(CMN_GetTid(), 0);  // a thread the table did not create
}

// A program that holds one machine after another (the host's tests): the second power-on's
// task 0 starts the backup store of its own machine, so its tasks start as the first's did.
TEST_F(Startup, TheNextMachinesTasksStartAfterItsOwnBackupStore) {
    for (const char* name : {"startup-first", "startup-next"}) {
        SCOPED_TRACE(name);
        testkit::fresh_machine(name);
        start_camera();
        wait_for_all_tasks();
        EXPECT_EQ(Bkup_read(CMN_BKUP_READY_ITEM), 0);
        EXPECT_GE(read_marks().size(), std::size(kTaskMarks) + 2);
        testkit::end_machine();
    }
}

TEST_F(Startup, TasksWaitForTheBackupStoreToReadZero) {
    testkit::fresh_machine("startup-wait");
    bkup_host_force_read(CMN_BKUP_READY_ITEM, 1, 3);
    start_camera();
    wait_for_all_tasks();
    std::vector<Mark> marks = read_marks();
    ASSERT_GE(marks.size(), 3u);
    ASSERT_EQ(marks[1].text, "tsk_sys_initial");
    int64_t waited_us = marks[2].us - marks[1].us;
    EXPECT_GE(waited_us, 3000000);
    EXPECT_LT(waited_us, 3500000);
}

// The runtime's calls up as a program start before the table's installs finds them, and as
// the case found them after it.
class TaskTable : public ::testing::Test {
protected:
    void SetUp() override { CMN_SetUpcalls(CmnUpcalls{}); }
    void TearDown() override { CMN_SetUpcalls(found_); }
    const CmnUpcalls found_ = CMN_Upcalls();
};

TEST_F(TaskTable, RowsPrioritiesAndMailboxes) {
    struct Row {
        int32_t index, priority, mbfid;
    } rows[] = {{0, 99, 0},  {1, 98, 13}, {3, 96, 0},  {4, 94, 0},  {7, 47, 17}, {8, 56, 10}, {9, 55, 18},
                {10, 54, 5}, {12, 50, 14}, {16, 37, 12}, {17, 36, 6}, {20, 30, 4}, {22, 26, 3}, {23, 31, 20},
                {24, 24, 19}, {25, 1, 0}};
    EXPECT_EQ(CMN_TaskRow(0), nullptr);  // the runtime knows no task before the program start installs them
    CMN_InstallUpcalls();
    for (const Row& r : rows) {
        ASSERT_NE(CMN_TaskRow(r.index), nullptr);
        EXPECT_EQ(CMN_TaskRow(r.index)->priority, r.priority) << r.index;
        EXPECT_EQ(CMN_TaskRow(r.index)->mbfid, r.mbfid) << r.index;
    }
    EXPECT_EQ(CMN_TaskRow(26), nullptr);
    EXPECT_EQ(CMN_ClampPriority(0), 1);
    EXPECT_EQ(CMN_ClampPriority(120), 99);
    EXPECT_EQ(CMN_ClampPriority(47), 47);
}

}  // namespace
