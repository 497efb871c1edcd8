// A card in the VX slot with a mounted DFS client registered for the exclusive write lock,
// and a plain movie writer over a stream ring, with an owner that records its answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"

namespace movwtest {

// Stands between a client and its back end and notes the calls a writer makes: "W" a write,
// "F" a write-and-flush, "R" and "C" the dubbing flushes of a unit's and a chapter's end,
// "D" an append-data release (answered 0: a card keeps no append data). One at a time.
class DfsCallSpy {
public:
    explicit DfsCallSpy(dfs_If* dfs);
    ~DfsCallSpy();
    DfsCallSpy(const DfsCallSpy&) = delete;
    DfsCallSpy& operator=(const DfsCallSpy&) = delete;
    // The calls noted since the last Take.
    std::string Take();

private:
    static UInt32 Write(void* backEnd, UInt32 handle, UInt64 position, const void* data, UInt32 length, UInt32* out);
    static UInt32 WriteAndFlush(void* backEnd, UInt32 handle, UInt64 position, const void* data, UInt32 length,
                                UInt32* out);
    static UInt32 FlushForDubbing(void* backEnd, uintptr_t handle, uintptr_t mode, uintptr_t, uintptr_t, uintptr_t);
    static UInt32 DestroyAppendData(void* backEnd, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
    void Note(char c);

    dfs_Core* mp_core;
    const dfs_FTableRow* mp_original;
    dfs_FTableRow m_row;
    sys::Mutex m_lock;
    std::string m_calls;
};

constexpr int kWait = 20000;  // machine milliseconds

class WriterTest : public dfstest::CardTest {
protected:
    void StartWriter(const std::string& name, UInt32 unitBytes, UInt64 divideBytes, UInt32 ringBytes = 1u << 20,
                     UInt32 block = 64u << 10, UInt32 align = 4096, UInt32 execMode = 0);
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
