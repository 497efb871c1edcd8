// The library's memory and pending errors found by the calling thread's registrations:
// the accessor's memory manager serves its locked threads, two accessors' threads run side
// by side on their own memory, an error without a stream waits in the registration
// between calls, and a write to a stream with a backup cache is registered there first.
#include <cstring>
#include <thread>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace registration_test {

// Both tables are the process's: each case leaves them finished.
class AviPortRegistration : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        ASSERT_EQ(qmf_avi_stdio_Init(4), 0u);
        ASSERT_EQ(qmf_avi_stdlib_Init(4), 0u);
        for (int i = 0; i < 2; ++i) {
            region_[i].assign(64 * 1024, 0);
            manager_[i].ResetManagedMemory(static_cast<uint32_t>(region_[i].size()), region_[i].data(), 64);
            full_[i] = manager_[i].GetRemainMemorySize();
            qmf_avi_stdio_Regist(&accessor_[i]);
            qmf_avi_stdlib_Regist(&accessor_[i], &manager_[i]);
        }
    }
    void TearDown() override {
        qmf_avi_SetBackupWriter(nullptr);
        qmf_avi_stdio_Fin();
        qmf_avi_stdlib_Fin();
        AviFolderCase::TearDown();
    }
    // The SDK's bracket around a call into the library.
    void lock(int i) {
        qmf_avi_stdio_Lock(&accessor_[i], qmf_avi_GetThreadId());
        qmf_avi_stdlib_Lock(&accessor_[i], qmf_avi_GetThreadId());
    }
    void unlock(int i) {
        qmf_avi_stdio_Unlock(&accessor_[i]);
        qmf_avi_stdlib_Unlock(&accessor_[i]);
    }
    bool in_region(int i, const void* p) const {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return b >= region_[i].data() && b < region_[i].data() + region_[i].size();
    }

    int accessor_[2] = {};
    CS_AviStdlib manager_[2];
    std::vector<uint8_t> region_[2];
    uint32_t full_[2] = {};
};

TEST_F(AviPortRegistration, ALockedThreadTakesItsAccessorsMemoryAndAnUnlockedOneItsOwn) {
    lock(0);
    uint32_t before = qmf_avi_GetRemainMemorySize();
    EXPECT_EQ(before, manager_[0].GetRemainMemorySize());
    void* a = qmf_avi_Calloc(100);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(in_region(0, a));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u) << "on an 8-byte bound for the 64-bit words it holds";
    EXPECT_EQ(before - qmf_avi_GetRemainMemorySize(), 108u) << "the block and its bound's 8 bytes";
    void* odd = qmf_avi_Malloc(6);
    void* next = qmf_avi_Malloc(1);
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % 8, 0u) << "after a block of an odd size too";
    qmf_avi_Free(next);
    qmf_avi_Free(odd);
    qmf_avi_Free(nullptr);
    qmf_avi_SetMemoryError(0x77);
    EXPECT_EQ(manager_[0].TakeError(), 0x77u) << "the manager's error word";
    qmf_avi_SetMemoryError(0x78);
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0x78u);
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0u);
    qmf_avi_Free(a);
    EXPECT_EQ(qmf_avi_GetRemainMemorySize(), before);
    unlock(0);
    // Unlocked, the thread is back on the heap the case gave it.
    void* b = qmf_avi_Malloc(10);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(in_region(0, b));
    qmf_avi_Free(b);
    // A lock of an accessor that never registered gives no registration.
    int stranger = 0;
    qmf_avi_HostHeap_Detach();
    qmf_avi_stdio_Lock(&stranger, qmf_avi_GetThreadId());
    qmf_avi_stdlib_Lock(&stranger, qmf_avi_GetThreadId());
    EXPECT_EQ(qmf_avi_Malloc(10), nullptr);
    EXPECT_EQ(qmf_avi_PopMemoryError(), QMF_AVI_ERR_INTERNAL);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), QMF_AVI_IO_ERR_NO_REGISTRATION);
    qmf_avi_HostHeap_Attach();
}

TEST_F(AviPortRegistration, TwoAccessorsThreadsAllocateSideBySideEachFromItsOwnRegion) {
    bool inOwn[2] = {false, false};
    uint32_t pending[2] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            lock(i);
            bool all = true;
            std::vector<void*> blocks;
            for (int n = 0; n < 40; ++n) {
                blocks.push_back(qmf_avi_Malloc(64));
                all = all && blocks.back() != nullptr && in_region(i, blocks.back());
            }
            qmf_avi_PushAviIOError(nullptr, 0x2100u + static_cast<uint32_t>(i));
            for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) qmf_avi_Free(*it);
            inOwn[i] = all;
            unlock(i);
            // The error waits in the registration for the next call of that accessor.
            lock(i);
            pending[i] = qmf_avi_PopAviIOError(nullptr);
            unlock(i);
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(inOwn[i]) << i;
        EXPECT_EQ(pending[i], 0x2100u + static_cast<uint32_t>(i)) << i;
        EXPECT_EQ(manager_[i].GetRemainMemorySize(), full_[i]) << "every block given back to its own region " << i;
    }
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u) << "the case's own heap kept none";
}

// The first error since the last pop wins in the registration as on a stream; a path
// operation leaves its failure there.
TEST_F(AviPortRegistration, APathOperationsFailureWaitsInTheLockedRegistration) {
    lock(1);
    qmf_avi_InitAviIOError();
    uint32_t exists = 9, dir = 9;
    EXPECT_EQ(qmf_avi_IsExistPath(nullptr, &exists, &dir), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_Mkdir(nullptr), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_GetAviIOError(nullptr), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_PushAviIOError(nullptr, 5), 0u);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u);
    qmf_avi_SetAviIOError(nullptr, 9);
    unlock(1);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u) << "the thread's own heap holds nothing";
    lock(1);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 9u);
    unlock(1);
}

struct Registered {
    uint64_t position;
    uint32_t length;
    uint8_t first;
};
std::vector<Registered> g_registered;
uint32_t g_refuse = 0;
uint32_t record_write(qmf_AviFile*, uint64_t position, uint32_t length, const void* data) {
    if (g_refuse != 0) return g_refuse;
    g_registered.push_back({position, length, *static_cast<const uint8_t*>(data)});
    return 0;
}

TEST_F(AviPortRegistration, AWriteWithTheBackupSwitchOnIsRegisteredAtItsPositionFirst) {
    g_registered.clear();
    g_refuse = 0;
    qmf_AviFile* f = open_new("backup");
    int backupCache = 0;
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    f->backupSwitch = 1;
    EXPECT_EQ(qmf_avi_FWrite(data, 8, f), 8u) << "no backup cache: written without registration";
    f->backupCache = &backupCache;
    EXPECT_EQ(qmf_avi_FWrite(data, 8, f), 0u) << "nobody to register it";
    EXPECT_EQ(qmf_avi_PopAviIOError(f), QMF_AVI_ERR_INTERNAL);
    qmf_avi_SetBackupWriter(record_write);
    EXPECT_EQ(qmf_avi_FSeek(f, 4, QMF_AVI_SEEK_SET), 0u);
    EXPECT_EQ(qmf_avi_FWrite(data + 2, 6, f), 6u);
    ASSERT_EQ(g_registered.size(), 1u);
    EXPECT_EQ(g_registered[0].position, 4u);
    EXPECT_EQ(g_registered[0].length, 6u);
    EXPECT_EQ(g_registered[0].first, 3);
    g_refuse = 0x2104;
    EXPECT_EQ(qmf_avi_FWrite(data, 8, f), 0u);
    EXPECT_EQ(qmf_avi_PopAviIOError(f), 0x2104u);
    EXPECT_EQ(qmf_avi_FGetFileSize(f), 10u) << "the refused write wrote nothing";
    f->backupSwitch = 0;
    EXPECT_EQ(qmf_avi_FWrite(data, 8, f), 8u);
    EXPECT_EQ(g_registered.size(), 1u) << "switch off: not registered";
}

}  // namespace registration_test
