// The busy guard and the instance lists, on threads of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "ifo/framework/ifo_framework.h"
#include "platform/sys/sys.h"

namespace {

// result starts at 1, so a thread that never got to TryAcquire can't pass for a successful take,
// which is 0.
struct HolderArgs {
    IfoFramework_Semaphore* guard;
    std::atomic<UInt32> tid{0};
    UInt32 result = 1;
};

void* ifo_take_guard(void* p) {
    auto* args = static_cast<HolderArgs*>(p);
    args->tid = IfoFramework_Semaphore::CurrentTid();
    args->result = args->guard->TryAcquire(96, true);
    return nullptr;
}

}  // namespace

TEST(IfoFramework, AGuardTakenOnOneThreadRefusesAnotherAndNamesBoth) {
    // The filter is shared by all tests in the process, so this one starts from a known setting
    // and puts it back at its end.
    IfoFramework_MonLib::ApplyDefaultFilter();
    IfoFramework_Semaphore guard(3, 2);
    // Kind 3 gives 161, which is 0xa1 at index 3 of the table in the next test.
    EXPECT_EQ(guard.TraceMainId(), 161u);
    HolderArgs args;
    args.guard = &guard;
    sys::ThreadHandle thread = nullptr;
    ASSERT_EQ(sys::thread_create(&thread, sys::ThreadAttr{}, ifo_take_guard, &args), 0);
    // After the join args can be read without a race. The guard stays taken although the thread
    // that took it has ended.
    sys::thread_join(thread);
    ASSERT_EQ(args.result, 0u);
    EXPECT_FALSE(guard.IsFree());
    EXPECT_EQ(guard.GetHolderCommand(), 96u);

    testing::internal::CaptureStdout();
    // The refused command is 7 and the holding one is 96; the output has to show both, each with
    // the thread it came from.
    EXPECT_EQ(guard.TryAcquire(7, true), IfoFramework_Semaphore::kBusy);
    std::string out = testing::internal::GetCapturedStdout();
    std::string pid = std::to_string(IfoFramework_Semaphore::CurrentPid());
    EXPECT_NE(out.find("ER_FAILED_ACQUIRE_SEMAPHORE"), std::string::npos) << out;
    EXPECT_NE(out.find(" ### REJECT PID = " + pid + " TID = " + std::to_string(IfoFramework_Semaphore::CurrentTid()) +
                       " CMD = 7\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" ### ACTIVE PID = " + pid + " TID = " + std::to_string(args.tid.load()) + " CMD = 96\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(guard.GetHolderCommand(), 96u) << "the refusal leaves the holder";
    // Not re-entrant, and given back whoever holds it.
    EXPECT_EQ(guard.Release(true), 0u);
    EXPECT_TRUE(guard.IsFree());
    // This thread now holds the guard itself, so the refusal a few steps below shows that even the
    // holder can't take it twice.
    EXPECT_EQ(guard.TryAcquire(17, false), 0u);
    // With ERR switched off the refusal is still refused, silently.
    IfoFramework_MonLib::m_monErr.SetEnable(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(guard.TryAcquire(17, false), IfoFramework_Semaphore::kBusy);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    guard.Release(false);
    IfoFramework_MonLib::ApplyDefaultFilter();
}

TEST(IfoFramework, TraceKindsChooseTheirMainIds) {
    // Indexed by kind; 0 and 5 lie on either side of the four kinds that have an id.
    const UInt32 expected[] = {0, 0xa3, 0xa2, 0xa1, 0xa4, 0};
    for (UInt32 kind = 0; kind < 6; ++kind) EXPECT_EQ(IfoFramework_Semaphore(kind, 1).TraceMainId(), expected[kind]);
}

TEST(IfoFramework, InstanceListsKeepTheirCurrentInstance) {
    // Kinds of this case's own, new at every run (the lists live as long as the process).
    static UInt32 s_runs = 0;
    // The step of 2 leaves kKind + 1 unregistered in every run (0x7e01, then 0x7e03), and the last
    // check below relies on that missing list.
    const UInt32 kKind = 0x7e01 + 2 * s_runs++;
    int a = 0, b = 0, c = 0;
    testing::internal::CaptureStdout();
    // Adding before the list exists prints an error and stores nothing, so the list doesn't come
    // into being by itself.
    InsList::AddInstance(kKind, &a, 1, "a");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[InstList]### ERROR ### AddInstance()"), std::string::npos);
    EXPECT_EQ(InsList::GetCurrentInstance(kKind), nullptr);
    InsList::AddInstanceList(kKind);
    EXPECT_TRUE(InsList::HasInstanceList(kKind));
    testing::internal::CaptureStdout();
    // The second creation must be refused; the next additions go into the first list.
    InsList::AddInstanceList(kKind);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("AddInstanceList()"), std::string::npos);
    InsList::AddInstance(kKind, &a, 0x30003, "card-a-name-too-long");
    InsList::AddInstance(kKind, &b, 0x30002, nullptr);
    InsList::AddInstance(kKind, &c, 0x30001, nullptr);
    EXPECT_EQ(InsList::GetCurrentInstance(kKind), &c) << "the newest is current";
    EXPECT_EQ(InsList::GetInstanceKind(kKind, &a), 0x30003u);
    char ls[] = "LS", two[] = "2";
    // argv[1] is "2", which picks b, the second entry registered, and takes the mark from c.
    char* argv[] = {ls, two};
    testing::internal::CaptureStdout();
    EXPECT_EQ(InsList::LsCommand(kKind, 2, argv), 1);
    std::string listed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(InsList::GetCurrentInstance(kKind), &b) << "entries count from 1: " << listed;
    EXPECT_NE(listed.find("card-a-nam\r\n"), std::string::npos) << "names keep 10 characters: " << listed;
    EXPECT_NE(listed.find(">>>  2 : 0x"), std::string::npos) << "the mark and a blank before 1-9: " << listed;
    EXPECT_NE(listed.find(",  VX / card-a-nam"), std::string::npos) << listed;
    EXPECT_NE(listed.find("    - end -"), std::string::npos) << listed;
    EXPECT_STREQ(InsList::GetCurrentInstanceKindName(kKind), "HDD");
    // Three entries exist, so "4" is past the end, "0" is below the first number and "x" is no
    // number.
    for (const char* word : {"4", "0", "x"}) {
        char arg[4] = {};
        // At most 3 characters go into a zeroed array of 4, so the word stays terminated.
        std::strncpy(arg, word, 3);
        char* words[] = {ls, arg};
        testing::internal::CaptureStdout();
        InsList::LsCommand(kKind, 2, words);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(InsList::GetCurrentInstance(kKind), &b) << word << " only prints";
    }
    char all[] = "ALL";
    char* allArgs[] = {ls, all};
    testing::internal::CaptureStdout();
    InsList::LsCommand(kKind, 2, allArgs);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("## Print All Instance List ##"), std::string::npos);
    // b is still current, and 0x7777 is not in the table of kind names.
    InsList::SetInstanceKind(kKind, &b, 0x7777, "b");
    EXPECT_STREQ(InsList::GetCurrentInstanceKindName(kKind), "Unknown instance");
    // The console's use of the current instance runs under the registry's lock.
    int* used = nullptr;
    // The lambda captures nothing, as it must to convert to a plain function pointer; the address
    // of used travels as the context.
    EXPECT_TRUE(InsList::UseCurrentInstance(
        kKind, [](void* instance, void* out) { *static_cast<int**>(out) = static_cast<int*>(instance); }, &used));
    EXPECT_EQ(used, &b);
    InsList::DeleteInstance(kKind, &b);
    EXPECT_EQ(InsList::GetCurrentInstance(kKind), &a) << "the head becomes current";
    // a is current and goes, which passes the mark to c; deleting c then empties the list.
    InsList::DeleteInstance(kKind, &a);
    InsList::DeleteInstance(kKind, &c);
    EXPECT_EQ(InsList::GetCurrentInstance(kKind), nullptr);
    EXPECT_EQ(InsList::GetInstanceCount(kKind), 0u);
    EXPECT_STREQ(InsList::GetCurrentInstanceKindName(kKind), "not exist instance.");
    EXPECT_FALSE(InsList::UseCurrentInstance(kKind, [](void*, void*) {}, nullptr));
    testing::internal::CaptureStdout();
    // With argc at 1 the "2" in argv is not read, and the command ends at the missing list.
    InsList::LsCommand(kKind + 1, 1, argv);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not exist instance list."), std::string::npos);
}

TEST(IfoFramework, AListIsWalkedInRegistrationOrderWithoutMovingItsMark) {
    static UInt32 s_runs = 0;
    // The step of 2 again keeps kKind + 1 free for the check on another list.
    const UInt32 kKind = 0x7f01 + 2 * s_runs++;
    int a = 0, b = 0, c = 0, stranger = 0;
    EXPECT_EQ(InsList::GetFirst(kKind), nullptr) << "no list";
    InsList::AddInstanceList(kKind);
    EXPECT_EQ(InsList::GetFirst(kKind), nullptr) << "an empty list";
    EXPECT_EQ(InsList::GetLast(kKind), nullptr);
    InsList::AddInstance(kKind, &a, 0x30002, "a");
    InsList::AddInstance(kKind, &b, 0x30005, "b");
    InsList::AddInstance(kKind, &c, 0x7777, "c");
    // Marks the middle entry, so a walk that moved the mark to either neighbour would be noticed.
    InsList::SelectByNumber(kKind, 2);
    struct Row {
        const void* from;
        void* prev;
        void* next;
        const char* kind;
    };
    // The last two rows cover an address that was never registered and a null start. Null must
    // give no neighbour, although the head and the tail are what GetFirst and GetLast find.
    const Row rows[] = {
        {&a, nullptr, &b, "HDD"},
        {&b, &a, &c, "BD"},
        {&c, &b, nullptr, "Unknown instance"},
        {&stranger, nullptr, nullptr, "Unknown instance"},
        {nullptr, nullptr, nullptr, "Unknown instance"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(InsList::GetPrev(kKind, r.from), r.prev) << r.kind;
        EXPECT_EQ(InsList::GetNext(kKind, r.from), r.next) << r.kind;
        EXPECT_STREQ(InsList::GetInstanceKindName(kKind, r.from), r.kind);
    }
    EXPECT_EQ(InsList::GetFirst(kKind), &a);
    EXPECT_EQ(InsList::GetLast(kKind), &c);
    EXPECT_EQ(InsList::GetCurrentInstance(kKind), &b) << "the walk leaves the mark";
    EXPECT_STREQ(InsList::GetInstanceKindName(kKind + 1, &a), "Unknown instance") << "another list";
    // The mark sits on b at index 1 and has to follow it to 0, where b is now the head without a
    // predecessor.
    InsList::DeleteInstance(kKind, &a);
    EXPECT_EQ(InsList::GetFirst(kKind), &b);
    EXPECT_EQ(InsList::GetPrev(kKind, &b), nullptr);
    // b is the current entry here, so c takes the mark before it goes too.
    InsList::DeleteInstance(kKind, &b);
    InsList::DeleteInstance(kKind, &c);
    EXPECT_EQ(InsList::GetLast(kKind), nullptr);
}
