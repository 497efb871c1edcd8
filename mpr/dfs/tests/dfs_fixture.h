// A fresh machine with a card image from mkfs in the VX slot, Fsys started, and the DFS
// package initialised, for the client tests that reach a real FAT volume.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/dfs/dfs_if.h"
#include "platform/sys/sys.h"

namespace dfstest {

// A whole file read through the client, or "<missing>".
std::string ReadCardFile(dfs_If* dfs, const char* path);

class CardTest : public ::testing::Test {
protected:
    // FAT type (12, 16, 32) or 0 for exFAT; size in MiB.
    void StartCard(const std::string& name, int fat, uint64_t mib);
    void TearDown() override;
    // A mounted client of "/dev/vx" (kind 4, busy timeout 100 ms).
    dfs_If* MountedClient();
    // Writes a whole file through the client; 0 or the first error.
    UInt32 PutFile(dfs_If* dfs, const char* path, const std::string& content);
    // mtools' view of the image: "mdir"-like listing of a directory, or a file's bytes.
    std::string Mtools(const std::string& command);

    std::string m_image;
    dfs_If* mp_client = nullptr;
    sys::AttachThread m_attached;
};

}  // namespace dfstest
