// The DFS memory instances: the table's limit, binding, the local budget, the counters,
// and blocks that go back under the binding they were taken with.
#include <gtest/gtest.h>

#include <vector>

#include "mpr/dfs/dfs_global.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/memlib/mem_base.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace dfs_mem_test {

// Keeps a list of the instances a test makes and destroys whatever is left, because the manager's
// table is shared and leftovers would use up places for the next test.
class DfsMem : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("dfs-mem"); }
    void TearDown() override {
        for (Mem_Allocator* m : m_made) dfs_MemManager::DestroyInstance(m);
    }
    Mem_Allocator* Make(UInt32 size) {
        Mem_Allocator* m = dfs_MemManager::CreateInstance(size);
        // A refused creation is not recorded, so TearDown never passes null to DestroyInstance.
        if (m != nullptr) m_made.push_back(m);
        return m;
    }
    void Drop(Mem_Allocator* m) {
        EXPECT_EQ(dfs_MemManager::DestroyInstance(m), 0u);
        // Taken off the list so that TearDown does not destroy it a second time. m is a copy, so
        // Drop(m_made[3]) stays valid while the list shifts.
        std::erase(m_made, m);
    }
    sys::AttachThread m_attached;
    std::vector<Mem_Allocator*> m_made;
};

TEST_F(DfsMem, TenInstancesAtMostAndBindingRules) {
    UInt32 before = dfs_MemManager::GetInstanceNum();
    // The count to ten below holds only from an empty table.
    ASSERT_EQ(before, 0u);
    for (int i = 0; i < 10; ++i) ASSERT_NE(Make(4096), nullptr) << i;
    EXPECT_EQ(Make(4096), nullptr) << "the eleventh";
    Drop(m_made[3]);
    Mem_Allocator* again = Make(4096);
    ASSERT_NE(again, nullptr) << "a freed place is taken again";
    EXPECT_EQ(dfs_MemManager::GetInstanceNum(), 10u);

    Mem_Allocator* m = m_made[0];
    dfs_MemManager::ThreadId self = dfs_MemManager::SelfId();
    EXPECT_EQ(dfs_MemManager::UnbindInstance(m), 0xE100006u) << "not bound";
    EXPECT_EQ(dfs_MemManager::BindInstance(self, m), 0u);
    // A second bind is refused even for the same thread and instance, and a single unbind is
    // enough afterwards.
    EXPECT_EQ(dfs_MemManager::BindInstance(self, m), 0xE100006u) << "bound already";
    EXPECT_EQ(dfs_MemManager::UnbindInstance(m), 0u);
    // Built directly and not by CreateInstance, so it is not in the table. Each call answers
    // 0xE810001 for it, unlike the 0xE100006 given for a known instance in the wrong state.
    Mem_Allocator stranger(16, true);
    EXPECT_EQ(dfs_MemManager::BindInstance(self, &stranger), 0xE810001u);
    EXPECT_EQ(dfs_MemManager::UnbindInstance(&stranger), 0xE810001u);
    EXPECT_EQ(dfs_MemManager::DestroyInstance(&stranger), 0xE810001u);
    EXPECT_EQ(dfs_MemManager::BindInstance(self, nullptr), 0xE810001u);
}

TEST_F(DfsMem, TheLocalBudgetAndTheBoundInstance) {
    // 1,024 bytes with a 12-byte header a block.
    void* most = dfs_MemManager::Alloc(1012);
    // 1012 + 12 is exactly 1024, so nothing is left even for one byte, which would need 13.
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(dfs_MemManager::Alloc(1), nullptr) << "the local budget is spent";
    EXPECT_EQ(dfs_MemManager::Free(most), 0u);
    // The budget is free again, but 1013 + 12 = 1025 is one too many.
    EXPECT_EQ(dfs_MemManager::Alloc(1013), nullptr);

    // A baseline, since the total spans all instances; the checks below look at the difference
    // from it.
    Int32 whole = dfs_MemManager::GetWholeAllocSize();
    Mem_Allocator* device = Make(785408);
    ASSERT_EQ(dfs_MemManager::BindInstance(dfs_MemManager::SelfId(), device), 0u);
    EXPECT_EQ(dfs_MemManager::GetFreeSize(), 785408u - 16) << "less the pool's own header";
    void* big = dfs_MemManager::Alloc(100000);
    ASSERT_NE(big, nullptr) << "from the device's budget";
    EXPECT_EQ(dfs_MemManager::GetWholeAllocSize(), whole + 100012);
    // 0 while a block is still out, 1 once everything has been returned.
    EXPECT_EQ(dfs_MemManager::CheckLeak(), 0);
    ASSERT_EQ(dfs_MemManager::UnbindInstance(device), 0u);
    EXPECT_NE(dfs_MemManager::Free(big), 0u) << "the local instance refuses the device's block";
    // The refused free left the block intact, so binding its own instance again lets it go back.
    ASSERT_EQ(dfs_MemManager::BindInstance(dfs_MemManager::SelfId(), device), 0u);
    EXPECT_EQ(dfs_MemManager::Free(big), 0u);
    EXPECT_EQ(dfs_MemManager::CheckLeak(), 1);
    EXPECT_EQ(dfs_MemManager::UnbindInstance(device), 0u);
    EXPECT_EQ(dfs_MemManager::GetWholeAllocSize(), whole);

    dfs_Delete(nullptr);
    void* object = dfs_NewNoThrow(64);
    ASSERT_NE(object, nullptr);
    dfs_Delete(object);
    // With no device bound, 2000 bytes exceed the local 1024: this form returns null where dfs_New
    // throws.
    EXPECT_EQ(dfs_NewNoThrow(2000), nullptr);
    EXPECT_THROW(dfs_New(2000), std::bad_alloc);
}

}  // namespace dfs_mem_test
