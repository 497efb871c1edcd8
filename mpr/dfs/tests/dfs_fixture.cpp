/*
 * Puts a formatted card image into the simulated slot, starts the file system and the DFS package
 * over it, and hands tests one mounted client. StartCard has to run before MountedClient, and
 * TearDown deletes the client. Files are written and read back through that client, while Mtools
 * looks at the image directly.
 */
#include "mpr/dfs/tests/dfs_fixture.h"

#include <vector>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/fs_exclusive.h"
#include "sim/cardslot/cardslot.h"

namespace dfstest {

void CardTest::StartCard(const std::string& name, int fat, uint64_t mib) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mkfs.exfat", "mtype");
    fsystest::machine(name);
    m_image = fat == 0 ? fsystest::exfat_image("vx.img", mib) : fsystest::fat_image("vx.img", fat, mib);
    fsystest::insert(sim::CardKind::Vx, "vx.img");
    fsystest::init_fsys();
    static char noFsysInit[] = "";
    dfs_If::InitPackage(noFsysInit);
    FsExclusive::Init();  // as the media core's start
    // The flag is static and would otherwise carry over from an earlier test.
    dfs_Debug::m_bError = false;
}

void CardTest::TearDown() {
    delete mp_client;
    mp_client = nullptr;
}

dfs_If* CardTest::MountedClient() {
    // One client serves the whole test; a second call mounts the same one again.
    if (mp_client == nullptr) mp_client = new dfs_If("/dev/vx", dfs::kVX, 100);
    EXPECT_EQ(mp_client->Mount(dfs_If::kAnyBackEnd, nullptr), 0u);
    return mp_client;
}

UInt32 CardTest::PutFile(dfs_If* dfs, const char* path, const std::string& content) {
    UInt32 h = 0;
    UInt32 rc = dfs->Open(path, 0x46, &h);
    if (rc != 0) return rc;
    UInt32 done = 0;
    rc = dfs->Write(h, content.data(), static_cast<UInt32>(content.size()), &done);
    UInt32 closed = dfs->Close(h, 0);
    // The handle is closed even after a failed write, and the write's error wins over the close's.
    return rc != 0 ? rc : closed;
}

std::string ReadCardFile(dfs_If* dfs, const char* path) {
    UInt32 h = 0;
    if (dfs->Open(path, 1, &h) != 0) return "<missing>";
    std::string out;
    char buffer[4096];
    UInt32 done = 0;
    while (dfs->Read(h, buffer, sizeof buffer, &done) == 0 && done > 0) out.append(buffer, done);
    dfs->Close(h, 0);
    return out;
}

std::string CardTest::Mtools(const std::string& command) {
    std::string out;
    fsystest::run(fsystest::mtools(m_image) + command, &out);
    return out;
}

}  // namespace dfstest
