// The device core's full-path cache, as an optical-disc back end uses it: the walk of a path
// through the cached directories, their reuse and release, and the guards of Remove and
// Rmdir. The back end is a table row of this file's own over a small tree in memory, whose
// handles are counted so that every case can see what it left open.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/dfs_global.h"

namespace dfs_fullpath_test {

// The tree: the root, directories A, A\B, A\C, C, files A\B\F.TXT and A\G.TXT, and a chain
// of ten directories D\D\...\D.
struct Node {
    std::string name;
    UInt32 kind;  // 1 directory, 2 file
    int parent;
};
std::vector<Node> make_tree() {
    std::vector<Node> tree = {
        {"", 1, -1}, {"A", 1, 0}, {"B", 1, 1}, {"C", 1, 1}, {"C", 1, 0}, {"F.TXT", 2, 2}, {"G.TXT", 2, 1},
    };
    int parent = 0;
    for (int i = 0; i < 10; ++i) {
        tree.push_back({"D", 1, parent});
        parent = static_cast<int>(tree.size()) - 1;
    }
    return tree;
}
const std::vector<Node> kTree = make_tree();

// Handles are given out per lookup (the root is handle 1 and never closed); a handle names
// its node.
struct Disc {
    std::map<UInt32, int> open;  // handle -> node
    UInt32 next = 100;
    std::vector<std::string> lookups;
    std::vector<std::string> closes;
    UInt32 failClose = 0;  // a close of this handle fails (force 0 only)
    int NodeOf(UInt32 handle) const {
        if (handle == 1) return 0;
        auto it = open.find(handle);
        return it == open.end() ? -1 : it->second;
    }
};
Disc g_disc;

UInt32 lookup(void*, UInt32 dir, const char* name, UInt32, UInt32* found, UInt32* kind) {
    const int parent = g_disc.NodeOf(dir);
    g_disc.lookups.push_back(name);
    for (size_t i = 0; i < kTree.size(); ++i) {
        if (kTree[i].parent == parent && kTree[i].name == name) {
            *found = g_disc.next++;
            *kind = kTree[i].kind;
            g_disc.open[*found] = static_cast<int>(i);
            return 0;
        }
    }
    return dfs::ER_NAME_NOT_FOUND;
}

UInt32 get_entry(void*, UInt32 handle, dfs_Global::DirEntry* entry) {
    const int node = g_disc.NodeOf(handle);
    if (node < 0) return dfs::ER_INVALID_HANDLE;
    std::strncpy(entry->name, kTree[node].name.c_str(), sizeof entry->name - 1);
    entry->kind = kTree[node].kind;
    return 0;
}

UInt32 close_handle(void*, UInt32 handle, UInt32 force) {
    if (handle == g_disc.failClose && force == 0) return dfs::ER_UNSUCCESSFUL;
    const int node = g_disc.NodeOf(handle);
    if (node < 0 || handle == 1) return dfs::ER_INVALID_HANDLE;
    g_disc.closes.push_back(kTree[node].name);
    g_disc.open.erase(handle);
    return 0;
}

dfs_FTableRow disc_row() {
    dfs_FTableRow row{.name = "ROW", .sectorIo = 1, .writeDataInfo = 1, .fullPath = 1, .zero = 0, .poolSize = 0,
                      .kindMask = 0x1};
    row.fpLookup = lookup;
    row.fpGetEntry = get_entry;
    row.fpClose = close_handle;
    return row;
}

class DfsFullPath : public ::testing::Test {
protected:
    void SetUp() override {
        g_disc = Disc{};
        m_row = disc_row();
        m_core = new dfs_Core("/dev/disc", dfs::kDVD, 100);
        m_core->m_mountState = 1;
        m_core->m_ftIndex = dfs_Core::kROW;
        m_core->mp_fTable = &m_row;
        m_core->m_dirStack[0] = 1;
        m_core->m_dirDepth = 0;
        m_core->ResetFullPath(1);
    }
    void TearDown() override {
        m_core->ReleaseFullPath(true);
        delete m_core;
        EXPECT_TRUE(g_disc.open.empty()) << "handles left open: " << g_disc.open.size();
    }
    // The walk of `path`: the directory's node name and the final component.
    std::string Walk(const char* path, UInt32* rc = nullptr) {
        UInt32 dir = 0;
        const char* name = nullptr;
        const UInt32 r = m_core->FullPathOpen(path, &dir, &name);
        if (rc != nullptr) *rc = r;
        if (r != 0) return "error";
        const int node = g_disc.NodeOf(dir);
        return (node < 0 ? std::string("?") : kTree[node].name) + "|" + name;
    }
    dfs_FTableRow m_row;
    dfs_Core* m_core = nullptr;
};

TEST_F(DfsFullPath, AWalkReusesTheCachedDirectoriesWhileTheirNamesMatch) {
    struct Step {
        const char* path;
        std::string result;
        std::vector<std::string> lookups;
        std::vector<std::string> closes;
        UInt32 depth;
    } steps[] = {
        {"\\A\\B\\F.TXT", "B|F.TXT", {"A", "B"}, {}, 2},
        {"\\A\\B\\X.TXT", "B|X.TXT", {}, {}, 2},          // both levels reused
        {"\\A\\G.TXT", "A|G.TXT", {}, {}, 2},             // a shorter path keeps the deeper level
        {"\\A\\C\\Y.TXT", "C|Y.TXT", {"C"}, {"B"}, 2},     // B released, C looked up
        {"\\C\\Z.TXT", "C|Z.TXT", {"C"}, {"C", "A"}, 1},   // the root's other C
        {"\\TOP.TXT", "|TOP.TXT", {}, {}, 1},             // the root itself
    };
    for (const Step& s : steps) {
        g_disc.lookups.clear();
        g_disc.closes.clear();
        EXPECT_EQ(Walk(s.path), s.result) << s.path;
        EXPECT_EQ(g_disc.lookups, s.lookups) << s.path;
        EXPECT_EQ(g_disc.closes, s.closes) << s.path;
        EXPECT_EQ(m_core->m_fpDepth, s.depth) << s.path;
    }
}

TEST_F(DfsFullPath, AFailedWalkReleasesTheWholeCache) {
    struct Case {
        std::string path;
        UInt32 rc;
    } cases[] = {
        {"\\A\\NONE\\F.TXT", dfs::ER_NAME_NOT_FOUND},
        {"\\A\\G.TXT\\F.TXT", dfs::ER_INVALID_PARAMETER_1},  // a file on the way
        {"\\A\\" + std::string(256, 'N') + "\\F.TXT", dfs::ER_INVALID_PARAMETER},
        {"\\A\\" + std::string(256, 'N'), dfs::ER_INVALID_PARAMETER},  // the name too
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Walk("\\A\\B\\F.TXT"), "B|F.TXT");
        UInt32 rc = 0;
        EXPECT_EQ(Walk(c.path.c_str(), &rc), "error") << c.path;
        EXPECT_EQ(rc, c.rc) << c.path;
        EXPECT_EQ(m_core->m_fpDepth, 0u) << c.path;
        EXPECT_TRUE(g_disc.open.empty()) << c.path;
    }
    // A cached level that will not close: the rest is forced and the whole cache goes.
    ASSERT_EQ(Walk("\\A\\B\\F.TXT"), "B|F.TXT");
    g_disc.failClose = m_core->m_fpStack[2];
    UInt32 rc = 0;
    EXPECT_EQ(Walk("\\A\\C\\Y.TXT", &rc), "error");
    EXPECT_EQ(rc, dfs::ER_UNSUCCESSFUL);
    EXPECT_EQ(m_core->m_fpDepth, 0u);
    EXPECT_TRUE(g_disc.open.empty());
}

TEST_F(DfsFullPath, TheCacheHoldsTheRootAndNineLevels) {
    struct Case {
        int levels;
        UInt32 rc;
        UInt32 depth;
    } cases[] = {{9, 0, 9}, {10, dfs::ER_INVALID_PARAMETER, 0}};
    for (const Case& c : cases) {
        std::string path;
        for (int i = 0; i < c.levels; ++i) path += "\\D";
        path += "\\F.TXT";
        UInt32 rc = 0;
        Walk(path.c_str(), &rc);
        EXPECT_EQ(rc, c.rc) << c.levels;
        EXPECT_EQ(m_core->m_fpDepth, c.depth) << c.levels;
    }
}

TEST_F(DfsFullPath, RemoveAndRmdirAreGuardedByTheFileOpenByFullPath) {
    // The file A\B\F.TXT open by full path, the current directory A\B.
    ASSERT_EQ(Walk("\\A\\B\\F.TXT"), "B|F.TXT");
    UInt32 file = 0, kind = 0;
    ASSERT_EQ(lookup(nullptr, m_core->m_fpStack[2], "F.TXT", 1, &file, &kind), 0u);
    m_core->SetFullPathHandle(file);
    UInt32 a = 0, b = 0;
    ASSERT_EQ(lookup(nullptr, 1, "A", 3, &a, &kind), 0u);
    ASSERT_EQ(lookup(nullptr, a, "B", 3, &b, &kind), 0u);
    m_core->m_dirStack[1] = a;
    m_core->m_dirStack[2] = b;
    m_core->m_dirDepth = 2;
    EXPECT_EQ(m_core->IsOpenedByFullPath("F.TXT"), dfs::ER_OPENED);
    EXPECT_EQ(m_core->IsOpenedByFullPath("X.TXT"), 0u) << "another name";
    m_core->m_dirDepth = 1;
    EXPECT_EQ(m_core->IsOpenedByFullPath("F.TXT"), 0u) << "another directory";

    // From A, Rmdir of B lets the cached B go; of C it keeps it.
    EXPECT_EQ(m_core->ReleaseFullPathUnder("C", false), 0u);
    EXPECT_EQ(m_core->m_fpDepth, 2u);
    EXPECT_EQ(m_core->ReleaseFullPathUnder("B", false), 0u);
    EXPECT_EQ(m_core->m_fpDepth, 1u);
    m_core->SetFullPathHandle(0);
    close_handle(nullptr, file, 1);
    close_handle(nullptr, b, 1);
    close_handle(nullptr, a, 1);
}

}  // namespace dfs_fullpath_test
