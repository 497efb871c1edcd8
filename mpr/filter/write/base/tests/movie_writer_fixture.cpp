/*
 * Sets up a card, a mounted DFS client, a ring and a plain movie writer for the tests, and takes
 * them down in the reverse order of use. Answers and registrations arrive on other threads and are
 * collected for the test to wait on or copy. The spy swaps the client's function table for a copy
 * whose chosen entries note a letter per call, which shows the order of the writer's file calls.
 */
#include "mpr/filter/write/base/tests/movie_writer_fixture.h"

#include <cstdlib>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/dfs/fs_exclusive.h"

namespace movwtest {

namespace {
// The table entries are static functions that receive the back end and not the spy, so they find
// it here. This is why only one spy may exist at a time.
DfsCallSpy* s_spy = nullptr;
}  // namespace

// The row starts as a full copy of the original, so entries not replaced below go straight to the
// back end.
DfsCallSpy::DfsCallSpy(dfs_If* dfs) : mp_core(dfs->GetCore()), mp_original(mp_core->mp_fTable), m_row(*mp_original) {
    m_row.fpWrite = &DfsCallSpy::Write;
    m_row.fpWriteAndFlush = &DfsCallSpy::WriteAndFlush;
    m_row.fpFlushFileForDubbing = &DfsCallSpy::FlushForDubbing;
    m_row.fpDestroyAppendData = &DfsCallSpy::DestroyAppendData;
    // Set before the table is swapped: from the swap on, another thread may enter a replaced
    // function and use s_spy.
    s_spy = this;
    mp_core->mp_fTable = &m_row;
}

DfsCallSpy::~DfsCallSpy() {
    // The reverse of the constructor: the original table comes back first, then the pointer is
    // cleared.
    mp_core->mp_fTable = mp_original;
    s_spy = nullptr;
}

std::string DfsCallSpy::Take() {
    m_lock.lock();
    std::string calls;
    calls.swap(m_calls);
    m_lock.unlock();
    return calls;
}

void DfsCallSpy::Note(char c) {
    m_lock.lock();
    m_calls += c;
    m_lock.unlock();
}

// The letter is noted before the call is passed on, so the string gives the order in which calls
// began, whatever they return.
UInt32 DfsCallSpy::Write(void* backEnd, UInt32 handle, UInt64 position, const void* data, UInt32 length, UInt32* out) {
    s_spy->Note('W');
    return s_spy->mp_original->fpWrite(backEnd, handle, position, data, length, out);
}

UInt32 DfsCallSpy::WriteAndFlush(void* backEnd, UInt32 handle, UInt64 position, const void* data, UInt32 length,
                                 UInt32* out) {
    s_spy->Note('F');
    return s_spy->mp_original->fpWriteAndFlush(backEnd, handle, position, data, length, out);
}

UInt32 DfsCallSpy::FlushForDubbing(void* backEnd, uintptr_t handle, uintptr_t mode, uintptr_t c, uintptr_t d,
                                   uintptr_t e) {
    // Mode 0 is a unit's end; any other mode counts as a chapter's end.
    s_spy->Note(mode == 0 ? 'R' : 'C');
    return s_spy->mp_original->fpFlushFileForDubbing(backEnd, handle, mode, c, d, e);
}

UInt32 DfsCallSpy::DestroyAppendData(void*, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
    s_spy->Note('D');
    return 0;
}

namespace {
// (lock, list) of the case that runs: registrations arrive on the worker's thread.
std::pair<sys::Mutex*, std::vector<std::string>*> s_sink;

// Called on the registration worker's thread, hence the lock that the reading test takes as well.
void record_registration(UInt32 type, const char* path, void* user) {
    auto* sink = static_cast<std::pair<sys::Mutex*, std::vector<std::string>*>*>(user);
    sink->first->lock();
    sink->second->push_back(std::to_string(type) + " " + path);
    sink->first->unlock();
}
}  // namespace

// ringBytes must be a multiple of align, for aligned_alloc and for the writer's ring alike. The
// defaults give 256 blocks of 4096.
void WriterTest::StartWriter(const std::string& name, UInt32 unitBytes, UInt64 divideBytes, UInt32 ringBytes,
                             UInt32 block, UInt32 align, UInt32 execMode) {
    StartCard(name, 32, 64);
    mp_dfs = MountedClient();
    ASSERT_EQ(FsExclusive::SetDfsInstance(mp_dfs), 0u);
    mp_ring = static_cast<UInt8*>(std::aligned_alloc(align, ringBytes));
    BaseMovieWriterFilter::BaseMovieWriterInitParam init{};
    init.streamBufferTopAddress = mp_ring;
    init.streamBufferSize = ringBytes;
    init.streamBufferAlignmentSize = align;
    init.blockSizeOfWriting = block;
    init.alignmentSizeOfWriting = align;
    init.b_enableUnderAlignmentSize = true;
    init.intervalWriteAndFlush = 4;
    init.execMode = execMode;
    init.p_dfs = mp_dfs;
    init.p_driveMonitor = &m_monitor;
    init.p_remcap = m_remcap.GetRemcapIfForWriterInstance();
    init.b_openFileForHddRec = true;
    init.inhibitWriteStillBufSize = ringBytes;
    PlainMovieWriterFilter::Config config{unitBytes, divideBytes, 1};
    mp_writer = new PlainMovieWriterFilter(&init, config);
    mp_writer->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
    // Filled in before the report function is set, and static, so that the address handed over
    // stays valid for as long as the writer runs.
    s_sink = {&m_registeredLock, &m_registered};
    mp_writer->SetRegisterReport(&record_registration, &s_sink);
}

// The writer goes first, as its threads use the client, the monitor and the ring. The null checks
// and null-tolerant calls let this run after a StartWriter that stopped early.
void WriterTest::TearDown() {
    delete mp_writer;
    mp_writer = nullptr;
    if (mp_dfs != nullptr) FsExclusive::ClearDfsInstance(mp_dfs);
    std::free(mp_ring);
    mp_ring = nullptr;
    dfstest::CardTest::TearDown();
}

void WriterTest::Begin() {
    // Earlier answers are counted before the commands are posted. Counted afterwards, a quick
    // answer would be included and the wait would be for one that never comes.
    UInt32 ready = m_events.Count(BaseMovieWriterFilter::CMD_READY);
    UInt32 run = m_events.Count(BaseMovieWriterFilter::CMD_RUN);
    mp_writer->Control(BaseMovieWriterFilter::CMD_READY);
    ASSERT_EQ(Answer(BaseMovieWriterFilter::CMD_READY, ready), 0u);
    mp_writer->Control(BaseMovieWriterFilter::CMD_RUN);
    ASSERT_EQ(Answer(BaseMovieWriterFilter::CMD_RUN, run), 0u);
}

// nth counts from 0 over all answers to that command in the test: nth 1 waits until two have
// arrived and reads the second.
UInt32 WriterTest::Answer(UInt32 command, UInt32 nth) {
    EXPECT_TRUE(m_events.WaitFor(command, nth + 1, kWait)) << std::hex << command;
    return m_events.Get(command, nth).word0;
}

std::vector<UInt8> WriterTest::Stream(size_t bytes, UInt32 seed) const { return fsystest::pattern(bytes, seed); }

std::string WriterTest::Concatenation() {
    std::string all;
    for (const std::string& path : mp_writer->GetFilePaths()) all += dfstest::ReadCardFile(mp_dfs, path.c_str());
    return all;
}

int WriterTest::Fsck(std::string* out) { return fsystest::fsck(m_image, false, out); }

}  // namespace movwtest
