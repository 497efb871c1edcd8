// A card in the VX slot with a mounted DFS client registered for the exclusive write lock,
// and a plain movie writer over a stream ring, with an owner that records its answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mpr/core/feature/drive_monitor.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"

namespace movwtest {

constexpr int kWait = 20000;  // machine milliseconds

class WriterTest : public dfstest::CardTest {
protected:
    void StartWriter(const std::string& name, UInt32 unitBytes, UInt64 divideBytes, UInt32 ringBytes = 1u << 20,
                     UInt32 block = 64u << 10, UInt32 align = 4096);
    void TearDown() override;
    // READY and RUN, each answered 0.
    void Begin();
    std::vector<UInt8> Stream(size_t bytes, UInt32 seed) const;
    // The files' bytes, in the order they were opened.
    std::string Concatenation();
    int Fsck(std::string* out = nullptr);
    // Waits for the answer to a command and gives its first word.
    UInt32 Answer(UInt32 command, UInt32 nth = 0);

    dfs_If* mp_dfs = nullptr;
    DriveMonitor m_monitor;
    DscMp4Remcap m_remcap;
    UInt8* mp_ring = nullptr;
    PlainMovieWriterFilter* mp_writer = nullptr;
    MovieWriterEvents m_events;
    std::vector<std::string> m_registered;  // "type path"
    sys::Mutex m_registeredLock;
};

}  // namespace movwtest
