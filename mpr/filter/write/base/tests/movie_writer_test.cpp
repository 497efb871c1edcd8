// The movie writer on a card: its command states, the recording pipeline with divisions, a
// pseudo-last content, the remaining-time reports, overflow, refusals, errors and the forced
// stop, each case checked on the card through DFS and fsck.fat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "mpr/dfs/fs_exclusive.h"
#include "mpr/filter/copy/dub_progress.h"
#include "mpr/filter/write/base/tests/movie_writer_fixture.h"
#include "mpr/utils/mpr_util_lock.h"
#include "sim/cardslot/cardslot.h"

using movwtest::kWait;
using W = BaseMovieWriterFilter;

// Adds the stream feeding and the locked view of the registrations that the cases below share.
class MovieWriter : public movwtest::WriterTest {
protected:
    // The assertion ends only this helper when a feed is refused; the test itself runs on with the
    // failure recorded.
    void Feed(const std::vector<UInt8>& data) { ASSERT_EQ(mp_writer->Feed(data.data(), static_cast<UInt32>(data.size())), 0u); }
    std::string Bytes(const std::vector<UInt8>& data) { return std::string(data.begin(), data.end()); }
    // Returns a copy taken under the lock, since the worker may add an entry while the test
    // compares.
    std::vector<std::string> Registered() {
        m_registeredLock.lock();
        std::vector<std::string> copy = m_registered;
        m_registeredLock.unlock();
        return copy;
    }
};

// Walks the writer through its states without recording: each command is tried where it is refused
// and where it is accepted, and even a refusal must be answered.
TEST_F(MovieWriter, CommandsRefusedOrAnsweredByState) {
    StartWriter("movw-commands", 64u << 10, 0);
    mp_writer->Control(W::CMD_NOTIFY_REC_REMAIN);
    EXPECT_EQ(Answer(W::CMD_NOTIFY_REC_REMAIN), 0x5600000cu) << "no capacity read yet";
    mp_writer->Control(W::CMD_STOP);
    EXPECT_EQ(Answer(W::CMD_STOP), 0u) << "a stop while stopped is answered at once";
    mp_writer->Control(W::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(m_events.Get(W::CMD_FORCE_STOP, 0).word0, 0u);
    EXPECT_EQ(m_events.Get(W::CMD_FORCE_STOP, 0).word1, 0u) << "nothing to close";
    // RUN needs a READY before it, so from MODE_STOP it is refused with the same code as the
    // second READY below.
    mp_writer->Control(W::CMD_RUN);
    EXPECT_EQ(Answer(W::CMD_RUN), 0x56000003u);
    mp_writer->Control(W::CMD_READY);
    EXPECT_EQ(Answer(W::CMD_READY), 0u);
    mp_writer->Control(W::CMD_READY);
    // Index 1, because the accepted READY above was answer 0.
    EXPECT_EQ(Answer(W::CMD_READY, 1), 0x56000003u);
    mp_writer->Control(W::CMD_CANCEL);
    EXPECT_EQ(Answer(W::CMD_CANCEL), 0u);
    EXPECT_EQ(mp_writer->GetState(), W::MODE_STOP);
    // A number the writer does not know is answered under that same number.
    mp_writer->Control(0x1999);
    EXPECT_EQ(Answer(0x1999), 0x56000001u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u) << "every access bracket closed";
    EXPECT_EQ(mp_writer->GetAccessCount(), 0u);
}

// 700000 bytes divided at 200000 give three full files and a last one of 100000. The three pieces
// are registered with type 2 and the last with type 1.
TEST_F(MovieWriter, RecordsDividesAndRegistersEveryContent) {
    const UInt32 unit = 48u << 10;
    const UInt64 divide = 200000;  // not a multiple of the unit or the alignment
    StartWriter("movw-record", unit, divide);
    Begin();
    ASSERT_TRUE(m_events.WaitFor(W::EVT_REC_REMAIN, 1, 150)) << "a report at the first timeout after the start";
    std::vector<UInt8> stream = Stream(700000, 7);
    // Two stops in a row: the first stays pending until the stream's last unit is reserved, while
    // the second is refused at once. The refusal is therefore answer 0 and the success answer 1.
    mp_writer->Control(W::CMD_STOP);
    mp_writer->Control(W::CMD_STOP);
    EXPECT_EQ(Answer(W::CMD_STOP), 0x56000003u) << "the second stop while recording";
    Feed(stream);
    ASSERT_EQ(mp_writer->EndStream(), 0u);
    EXPECT_EQ(Answer(W::CMD_STOP, 1), 0u) << "the first, once the last unit is reserved";
    // Both ends are awaited, because the registration and the last write are reported by separate
    // events and the checks below need both done.
    ASSERT_TRUE(m_events.WaitFor(W::EVT_REGIST_END_CONTENT_INFO, 1, kWait));
    ASSERT_TRUE(m_events.WaitFor(W::EVT_WRITE_END_LAST_RECORDING_UNIT, 1, kWait));
    EXPECT_EQ(m_events.Count(W::EVT_ERROR), 0u);
    EXPECT_EQ(m_events.Count(W::EVT_WRITE_START_FIRST_RECORDING_UNIT), 1u);
    EXPECT_EQ(Registered(), (std::vector<std::string>{"2 \\MOVIE\\REC00001.MTS", "2 \\MOVIE\\REC00002.MTS",
                                                       "2 \\MOVIE\\REC00003.MTS", "1 \\MOVIE\\REC00004.MTS"}));
    EXPECT_EQ(mp_writer->GetOpenFileCount(), 0u);
    EXPECT_EQ(dfstest::ReadCardFile(mp_dfs, "\\MOVIE\\REC00001.MTS").size(), divide);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print hundreds of kilobytes.
    EXPECT_TRUE(Concatenation() == Bytes(stream)) << "the files hold the stream, byte for byte";
    EXPECT_EQ(mp_writer->GetRecStartCount(), 0u);
    EXPECT_EQ(mp_writer->GetRecordingLine(), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_monitor.GetMovieRecCount(), 0u);
    EXPECT_EQ(FsExclusive::GetStatus(mp_dfs), 0u) << "no write-status bit left behind";
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

// With units of 32768 bytes, the first 65536 bytes fill two units and the mark falls on the third.
// File 1 thus ends at 98304, and the remaining 1696 bytes of the first stream open file 2, ahead
// of the second stream.
TEST_F(MovieWriter, PseudoLastContentGoesOnIntoASecondaryRecording) {
    StartWriter("movw-pseudo", 32u << 10, 0);
    Begin();
    std::vector<UInt8> first = Stream(100000, 1), second = Stream(90000, 2);
    Feed(std::vector<UInt8>(first.begin(), first.begin() + 65536));
    // Set between the two feeds so that the unit completed next, and not one already reserved,
    // becomes the pseudo-last.
    mp_writer->MarkPseudoLast();
    Feed(std::vector<UInt8>(first.begin() + 65536, first.end()));
    // Polled for up to 1000 sleeps of 5 ms, because a pseudo-last content sends no
    // EVT_REGIST_END_CONTENT_INFO to wait for.
    for (int i = 0; i < 1000 && Registered().empty(); ++i) MprUtil_SleepMs(5);
    ASSERT_EQ(Registered().size(), 1u) << "the pseudo-last content is registered";
    EXPECT_EQ(mp_writer->GetState(), W::MODE_RUN) << "and recording goes on";
    Feed(second);
    ASSERT_EQ(mp_writer->EndStream(), 0u);
    ASSERT_TRUE(m_events.WaitFor(W::EVT_REGIST_END_CONTENT_INFO, 1, kWait));
    EXPECT_EQ(Registered(), (std::vector<std::string>{"0 \\MOVIE\\REC00001.MTS", "1 \\MOVIE\\REC00002.MTS"}));
    EXPECT_EQ(m_events.Count(W::EVT_REGIST_END_CONTENT_INFO), 1u) << "the pseudo-last content ends no recording";
    EXPECT_EQ(m_events.Count(W::EVT_WRITE_START_FIRST_RECORDING_UNIT), 2u) << "the secondary recording's own first unit";
    std::string file1 = dfstest::ReadCardFile(mp_dfs, "\\MOVIE\\REC00001.MTS");
    EXPECT_EQ(file1.size(), 98304u) << "three units: the third was the pseudo-last";
    // The boundary between the files differs from the one between the streams, so only the joined
    // contents can be compared.
    EXPECT_TRUE(Concatenation() == Bytes(first) + Bytes(second));
    EXPECT_EQ(mp_writer->GetPseudoLastState(), 0u);
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

// The division due at 100000 is refused and the next one, at 200000, succeeds. The 250000 bytes
// therefore end in files of 200000 and 50000, and no registration exists for the refused one.
TEST_F(MovieWriter, RefusedDivisionQueuesNoContent) {
    StartWriter("movw-refused", 32u << 10, 100000);
    Begin();
    // Must come before the feed, which may reach the first division straight away.
    mp_writer->RefuseNextDivision();
    std::vector<UInt8> stream = Stream(250000, 3);
    Feed(stream);
    ASSERT_EQ(mp_writer->EndStream(), 0u);
    ASSERT_TRUE(m_events.WaitFor(W::EVT_REGIST_END_CONTENT_INFO, 1, kWait));
    EXPECT_EQ(m_events.Get(W::EVT_ERROR, 0).word0, 0x56000f01u) << "the refusal is reported, recording goes on";
    EXPECT_EQ(Registered(), (std::vector<std::string>{"2 \\MOVIE\\REC00001.MTS", "1 \\MOVIE\\REC00002.MTS"}));
    EXPECT_EQ(dfstest::ReadCardFile(mp_dfs, "\\MOVIE\\REC00001.MTS").size(), 200000u) << "the first division did not happen";
    EXPECT_TRUE(Concatenation() == Bytes(stream));
}

// A recording counts as unfinished until its content is registered, even when its file is fully
// written. Two of them are the limit at which READY is refused.
TEST_F(MovieWriter, TwoUnfinishedRecordingsRefuseReady) {
    StartWriter("movw-busy", 16u << 10, 0);
    mp_writer->HoldRegistrations(true);  // a slow content index: both recordings stay unfinished
    for (UInt32 rec = 0; rec < 2; ++rec) {
        Begin();
        Feed(Stream(40000, 4 + rec));
        // Here the stream ends before the stop, so the stop has no more data to wait for.
        ASSERT_EQ(mp_writer->EndStream(), 0u);
        mp_writer->Control(W::CMD_STOP);
        EXPECT_EQ(Answer(W::CMD_STOP, rec), 0u);
        // Waits for the end of writing and not of registration, which cannot come while
        // registrations are held.
        ASSERT_TRUE(m_events.WaitFor(W::EVT_WRITE_END_LAST_RECORDING_UNIT, rec + 1, kWait));
    }
    EXPECT_EQ(mp_writer->GetRecStartCount(), 2u);
    mp_writer->Control(W::CMD_READY);
    // Index 2, as the two Begin calls took READY answers 0 and 1. The refusal leaves the state at
    // MODE_STOP, so the same command can simply be posted again later.
    EXPECT_EQ(Answer(W::CMD_READY, 2), 0x56000005u) << "two recordings unfinished";
    EXPECT_EQ(mp_writer->GetState(), W::MODE_STOP);
    mp_writer->HoldRegistrations(false);
    // Both held registrations must finish, which brings the count of unfinished recordings down
    // and lets the next READY through.
    ASSERT_TRUE(m_events.WaitFor(W::EVT_REGIST_END_CONTENT_INFO, 2, kWait));
    EXPECT_EQ(Registered(), (std::vector<std::string>{"1 \\MOVIE\\REC00001.MTS", "1 \\MOVIE\\REC00002.MTS"}));
    mp_writer->Control(W::CMD_READY);
    EXPECT_EQ(Answer(W::CMD_READY, 3), 0u);
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

TEST_F(MovieWriter, EveryRecordingOfOneEnterStartsItsFileOnTheAlignment) {
    // Recordings that end off the write alignment: the next one's file still starts with its
    // first byte, as the unit writer reads a new file from an alignment boundary.
    StartWriter("movw-again", 16u << 10, 0);
    // Against the alignment of 4096, the lengths leave 3136, 1329 and 4095 bytes over, the last
    // being a stream shorter than one aligned block.
    std::vector<std::vector<UInt8>> streams = {Stream(40000, 11), Stream(30001, 12), Stream(4095, 13)};
    for (UInt32 rec = 0; rec < streams.size(); ++rec) {
        Begin();
        Feed(streams[rec]);
        ASSERT_EQ(mp_writer->EndStream(), 0u);
        mp_writer->Control(W::CMD_STOP);
        EXPECT_EQ(Answer(W::CMD_STOP, rec), 0u);
        // Waits for the registration as well, since a third READY would be refused with two
        // recordings still unfinished.
        ASSERT_TRUE(m_events.WaitFor(W::EVT_REGIST_END_CONTENT_INFO, rec + 1, kWait));
    }
    for (UInt32 rec = 0; rec < streams.size(); ++rec) {
        // One digit is appended to four zeros, so this path holds for up to nine recordings.
        std::string path = "\\MOVIE\\REC0000" + std::to_string(rec + 1) + ".MTS";
        EXPECT_TRUE(dfstest::ReadCardFile(mp_dfs, path.c_str()) == Bytes(streams[rec])) << path;
    }
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

// Makes the drive monitor refuse to open or to close an access bracket, first around READY, then
// RUN, then writes. Each refusal must leave the writer in MODE_INTERNAL_STOP, from which a forced
// stop brings it back to MODE_STOP with the counts at 0.
TEST_F(MovieWriter, RefusedAccessBracketsStopTheWriterAndLeaveNoAccessOpen) {
    StartWriter("movw-access", 16u << 10, 0);
    struct Row {
        const char* name;
        DriveMonitor::Op op;
        UInt32 command;
        UInt32 answer;
    };
    const Row rows[] = {
        {"READY, the bracket not opened", DriveMonitor::OP_START_ACCESS, W::CMD_READY, 0x56000403},
        {"READY, the bracket not closed", DriveMonitor::OP_STOP_ACCESS, W::CMD_READY, 0x56000404},
    };
    // Counts the rounds for both commands: Answer takes the index before the increment, and the
    // forced stop waits for the total after it. In the first round these are 0 and 1.
    UInt32 nth = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_monitor.ScriptFailure(row.op, 0xD000003, 1);
        mp_writer->Control(row.command);
        EXPECT_EQ(Answer(row.command, nth++), row.answer);
        EXPECT_EQ(mp_writer->GetState(), W::MODE_INTERNAL_STOP);
        // The script is taken back before the forced stop, which must be able to close what is
        // open.
        m_monitor.ScriptFailure(row.op, 0, 0);
        mp_writer->Control(W::CMD_FORCE_STOP);
        ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, nth, kWait));
        EXPECT_EQ(mp_writer->GetState(), W::MODE_STOP);
    }
    // RUN refused at its bracket: the writer stops, records nothing.
    mp_writer->Control(W::CMD_READY);
    // nth is 2 here: the two refused READY commands took answers 0 and 1.
    EXPECT_EQ(Answer(W::CMD_READY, nth), 0u);
    m_monitor.ScriptFailure(DriveMonitor::OP_START_ACCESS, 0xD000003, 1);
    mp_writer->Control(W::CMD_RUN);
    EXPECT_EQ(Answer(W::CMD_RUN), 0x56000403u);
    EXPECT_EQ(mp_writer->GetState(), W::MODE_INTERNAL_STOP);
    mp_writer->Control(W::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, nth + 1, kWait));
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(mp_writer->GetAccessCount(), 0u);

    // While recording: the write's bracket refused at the first unit, then, in a second
    // recording, refused to close once the reserved units are written.
    const std::pair<DriveMonitor::Op, UInt32> writes[] = {{DriveMonitor::OP_START_ACCESS, 0x56000403},
                                                          {DriveMonitor::OP_STOP_ACCESS, 0x56000404}};
    // Three forced stops lie behind at this point, two from the rows and one after RUN, so the
    // loop waits for the fourth and the fifth.
    UInt32 errors = 0, stops = nth + 1;
    for (const auto& w : writes) {
        SCOPED_TRACE(w.second);
        Begin();
        // Scripted after Begin, so that the failure meets a bracket of the recording and not the
        // one of READY.
        m_monitor.ScriptFailure(w.first, 0xD000003, 1);
        // RUN is answered before the writer opens its file: the refusal may come at the open's
        // bracket, and then the feed is refused too.
        std::vector<UInt8> unit = Stream(16u << 10, 30 + errors);
        // The result is dropped on purpose: whether this feed is accepted depends on how early the
        // refusal comes. The error event is what counts.
        static_cast<void>(mp_writer->Feed(unit.data(), static_cast<UInt32>(unit.size())));
        ASSERT_TRUE(m_events.WaitFor(W::EVT_ERROR, errors + 1, kWait));
        EXPECT_EQ(m_events.Get(W::EVT_ERROR, errors).word0, w.second);
        ++errors;
        EXPECT_EQ(mp_writer->GetState(), W::MODE_INTERNAL_STOP);
        m_monitor.ScriptFailure(w.first, 0, 0);
        mp_writer->Control(W::CMD_FORCE_STOP);
        ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, ++stops, kWait));
        // stops is a total and Get takes an index from 0, hence the subtraction.
        EXPECT_EQ(m_events.Get(W::CMD_FORCE_STOP, stops - 1).word0, 0u);
        EXPECT_EQ(mp_writer->GetOpenFileCount(), 0u);
        EXPECT_EQ(m_monitor.GetAccessCount(), 0u) << "every bracket closed by the forced stop";
        EXPECT_EQ(mp_writer->GetAccessCount(), 0u);
        EXPECT_EQ(mp_writer->GetState(), W::MODE_STOP);
    }
    EXPECT_EQ(FsExclusive::GetStatus(mp_dfs), 0u);
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

namespace {
// Keeps every reported value in order, so the test can check that the percentage only grows.
void note_percent(UInt32 percent, void* user) { static_cast<std::vector<UInt32>*>(user)->push_back(percent); }
}  // namespace

// Records with exec mode 1 and watches the file calls through the spy: once for a recording that
// ends normally, once for one cut off by a forced stop.
TEST_F(MovieWriter, DubbingCountsProgressFlushesForDubbingAndReleasesAppendData) {
    StartWriter("movw-dubbing", 32u << 10, 0, 1u << 20, 64u << 10, 4096, 1);
    ASSERT_EQ(mp_dfs->SetDubbingStatus(1, 0), 0u);
    std::vector<UInt32> percents;
    // The total is twice the stream fed below, so the 200000 bytes written must end at exactly 50
    // percent.
    DubProgress::Start(400000, &note_percent, &percents);
    // Created once the writer is idle and the client exists. As a local it puts the original table
    // back before TearDown deletes the writer.
    movwtest::DfsCallSpy spy(mp_dfs);
    Begin();
    std::vector<UInt8> stream = Stream(200000, 21);
    Feed(stream);
    ASSERT_EQ(mp_writer->EndStream(), 0u);
    ASSERT_TRUE(m_events.WaitFor(W::EVT_REGIST_END_CONTENT_INFO, 1, kWait));
    EXPECT_EQ(DubProgress::GetWrittenBytes(), 200000u) << "every written unit counts";
    EXPECT_EQ(DubProgress::GetPercent(), 50u);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 50u);
    for (size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]) << "only growth is reported";
    std::string calls = spy.Take();
    // The first C being the last character proves two things at once: there is just one, and no
    // noted call follows it.
    EXPECT_EQ(calls.find('C'), calls.size() - 1) << calls << ": the chapter ends with the last unit only";
    // 200000 bytes make six full units of 32768 and a rest of 3392, seven units in all, each with
    // at least one flush at its end.
    EXPECT_GE(std::count(calls.begin(), calls.end(), 'R'), 7) << calls << ": a unit end after each command";
    EXPECT_EQ(calls.find('D'), std::string::npos) << "a finished file keeps its append data";
    EXPECT_TRUE(dfstest::ReadCardFile(mp_dfs, "\\MOVIE\\REC00001.MTS") == Bytes(stream));

    // A forced stop with the file still open releases the file's append data before the close.
    ASSERT_EQ(FsExclusive::WriteLock(mp_dfs, FsExclusive::WRITE_FILE), 0u);
    Begin();
    Feed(Stream(40000, 22));
    mp_writer->Control(W::CMD_FORCE_STOP);
    ASSERT_EQ(FsExclusive::WriteUnLock(mp_dfs, FsExclusive::WRITE_FILE), 0u);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(m_events.Get(W::CMD_FORCE_STOP, 0).word1, 1u) << "a file was closed";
    // Take emptied the string after the first recording, so these calls belong to the second
    // alone.
    calls = spy.Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'D'), 1) << calls;
    EXPECT_EQ(mp_writer->GetOpenFileCount(), 0u);
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

// Holds the medium's write lock so that a write is under way when the forced stop arrives, and
// checks that the answer waits for it.
TEST_F(MovieWriter, ForcedStopWaitsForTheWriteAndClosesTheFiles) {
    StartWriter("movw-fstop", 16u << 10, 0);
    // A file operation holds the medium: the write unit waits for it.
    ASSERT_EQ(FsExclusive::WriteLock(mp_dfs, FsExclusive::WRITE_FILE), 0u);
    // Works with the lock held, because RUN is answered before the writer opens its file.
    Begin();
    std::vector<UInt8> stream = Stream(40000, 4);
    Feed(stream);
    mp_writer->Control(W::CMD_FORCE_STOP);
    // Gives a wrongly early answer time to show up before the count is checked.
    MprUtil_SleepMs(200);
    EXPECT_EQ(m_events.Count(W::CMD_FORCE_STOP), 0u) << "answered only after the write in progress";
    ASSERT_EQ(FsExclusive::WriteUnLock(mp_dfs, FsExclusive::WRITE_FILE), 0u);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(m_events.Get(W::CMD_FORCE_STOP, 0).word0, 0u);
    EXPECT_EQ(m_events.Get(W::CMD_FORCE_STOP, 0).word1, 1u) << "files were closed";
    EXPECT_EQ(mp_writer->GetOpenFileCount(), 0u);
    EXPECT_EQ(mp_writer->GetState(), W::MODE_STOP);
    EXPECT_EQ(FsExclusive::GetStatus(mp_dfs), 0u);
    // Of the 40000 bytes, two units of 16384 were complete and reserved, which gives 32768. The
    // other 7232 never filled a unit and are not in the file.
    EXPECT_TRUE(dfstest::ReadCardFile(mp_dfs, "\\MOVIE\\REC00001.MTS") == Bytes(stream).substr(0, 32768))
        << "the reserved units were written before the close";
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
    Begin();  // the writer records again after a forced stop
}

// With the medium locked nothing is written, so reserved units pile up until there is no place for
// one more.
TEST_F(MovieWriter, The257thReservedUnitOverflows) {
    StartWriter("movw-overflow", 1024, 0, 1u << 20, 4096, 1024);
    ASSERT_EQ(FsExclusive::WriteLock(mp_dfs, FsExclusive::WRITE_FILE), 0u);
    Begin();
    // 257 units of 1024 bytes come to 263168, well inside the 1 MiB ring, so the limit met is the
    // number of units and not the space.
    Feed(Stream(257 * 1024, 5));
    ASSERT_TRUE(m_events.WaitFor(W::EVT_ERROR, 1, kWait));
    EXPECT_EQ(m_events.Get(W::EVT_ERROR, 0).word0, 0x56000104u);
    EXPECT_EQ(mp_writer->GetState(), W::MODE_INTERNAL_STOP);
    EXPECT_NE(mp_writer->Feed("x", 1), 0u) << "the producer is refused, not left waiting";
    // Posted before the lock is released, so the writer finds the forced stop waiting when its
    // blocked write goes on.
    mp_writer->Control(W::CMD_FORCE_STOP);
    ASSERT_EQ(FsExclusive::WriteUnLock(mp_dfs, FsExclusive::WRITE_FILE), 0u);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(mp_writer->GetOpenFileCount(), 0u);
    // 256 units of 1024 bytes, 262144 in all: the unit that overflowed is missing.
    EXPECT_EQ(dfstest::ReadCardFile(mp_dfs, "\\MOVIE\\REC00001.MTS").size(), 256u * 1024)
        << "the reserved units were written out before the files closed";
    std::string out;
    EXPECT_EQ(Fsck(&out), 0) << out;
}

// Feeds until the failing card stops the recording, then expects a forced stop to clean up
// although writes can still fail.
TEST_F(MovieWriter, WriteErrorEndsInAnErrorAndAForcedStopClosesEveryFile) {
    StartWriter("movw-error", 64u << 10, 1u << 20);
    // Writes past the first few megabytes of the volume fail from now on.
    sim::cardslot_fail(sim::CardKind::Vx, true, 12000, 200000, false, false);
    Begin();
    std::vector<UInt8> stream = Stream(8u << 20, 6);
    // The producer goes on in steps of 64 KiB until a feed is refused or all 8 MiB are in; either
    // way the error event must follow.
    UInt32 fed = 0;
    while (fed < stream.size() && mp_writer->Feed(stream.data() + fed, 65536) == 0) fed += 65536;
    ASSERT_TRUE(m_events.WaitFor(W::EVT_ERROR, 1, kWait));
    UInt32 code = m_events.Get(W::EVT_ERROR, 0).word0;
    // Several codes are accepted, because which file operation meets the failing range first is
    // not fixed.
    EXPECT_TRUE((code >= 0x56000601 && code <= 0x56000604) || (code >= 0x56000701 && code <= 0x56000705) ||
                code == 0x56000309)
        << std::hex << code;
    mp_writer->Control(W::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, 1, kWait));
    EXPECT_EQ(mp_writer->GetOpenFileCount(), 0u);
    EXPECT_EQ(mp_writer->GetState(), W::MODE_STOP);
    EXPECT_EQ(FsExclusive::GetStatus(mp_dfs), 0u) << "no write-status bit left behind";
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    // Switched off again before TearDown works with the card.
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0, false, false);
}

// The bytes the file still owes beyond its stream (an MP4 movie resource) leave the
// capacity reported while recording by as much.
TEST_F(MovieWriter, TheReservedMetadataComesOffTheReportedCapacity) {
    StartWriter("movw-reserve", 64u << 10, 0);
    Begin();
    // The command makes the writer renew the capacity, so its answer is awaited before the value
    // is read. nth is the index of that answer.
    auto reported = [this](UInt32 nth) {
        mp_writer->Control(W::CMD_NOTIFY_REC_REMAIN);
        EXPECT_EQ(Answer(W::CMD_NOTIFY_REC_REMAIN, nth), 0u);
        RemainCapacityInfo cap{};
        m_remcap.GetRemcapIfForWriterInstance()->GetRemCap(&cap, 1);
        return cap.remainCapacityAll;
    };
    const UInt64 before = reported(0);
    // More than 4 MiB must be free, so that taking off 3 MiB cannot run into zero and blur the
    // difference.
    ASSERT_GT(before, UInt64{4} << 20);
    mp_writer->SetReservedMetaSize(3u << 20);
    const UInt64 reserved = reported(1);
    mp_writer->SetReservedMetaSize(0);
    // The difference can be exact because nothing is fed between the two readings.
    EXPECT_EQ(before - reserved, UInt64{3} << 20);
    EXPECT_EQ(reported(2), before) << "given back once the file no longer owes it";
    mp_writer->Control(W::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(W::CMD_FORCE_STOP, 1, kWait));
}

// Checks the pace of the remaining-time reports first, then ends the thread in the middle of a
// recording without a stop.
TEST_F(MovieWriter, TerminateWhileRecordingEndsTheThread) {
    StartWriter("movw-terminate", 64u << 10, 0);
    Begin();
    EXPECT_TRUE(m_events.WaitFor(W::EVT_REC_REMAIN, 1, 150)) << "at the first timeout after the start";
    // No second report within 2700 ms, but one within the 600 after that: 30 passes take about
    // 3000 ms, or 100 each.
    EXPECT_FALSE(m_events.WaitFor(W::EVT_REC_REMAIN, 2, 2700)) << "then every 30 passes";
    EXPECT_TRUE(m_events.WaitFor(W::EVT_REC_REMAIN, 2, 600));
    mp_writer->Control(W::CMD_NOTIFY_REC_REMAIN);
    EXPECT_EQ(Answer(W::CMD_NOTIFY_REC_REMAIN), 0u);
    // Two timed reports and the one that the command itself brought.
    EXPECT_EQ(m_events.Count(W::EVT_REC_REMAIN), 3u);
    mp_writer->Terminate();
    EXPECT_TRUE(mp_writer->IsThreadEnded());
    // MODE_TERMINATE is final, and the thread reaches it from MODE_RUN without a forced stop
    // first.
    EXPECT_EQ(mp_writer->GetState(), W::MODE_TERMINATE);
    mp_writer->Terminate();  // only joins
}
