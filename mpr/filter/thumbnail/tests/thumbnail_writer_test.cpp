// The thumbnail writer base: the packed index-thumbnail memory (length first), a thumbnail
// that does not fit the memory, a write without data, the access bracket and the states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/filter/thumbnail/write/base_thumbnail_writer_filter.h"
#include "mpr/filter/thumbnail/write/hdavc_thumbnail_writer_filter.h"
#include "mpr/filter/thumbnail/write/m2ps_thumbnail_writer_filter.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace thumbnail_writer_test {

// Succeeds on each write and keeps the pointer it was given, which shows whether the base called
// the derived write at all and with what memory.
class RecordingThumbWriter : public BaseThumbnailWriterFilter {
public:
    explicit RecordingThumbWriter(const InitParam* init) : BaseThumbnailWriterFilter(init, 44) {}
    ~RecordingThumbWriter() override { Terminate(); }
    // Filled while a write command is carried out; the tests look at it after the command's answer
    // has arrived.
    std::vector<void*> writes;

protected:
    UInt32 Write(void* memory) override {
        writes.push_back(memory);
        return 0;
    }
};

TEST(ThumbnailWriter, PacksLengthFirstRefusesWhatDoesNotFitAndBracketsTheAccess) {
    testkit::fresh_machine("thumbnail-writer");
    sys::AttachThread attached;
    // The filter is told of 20 bytes while 64 are there, filled with 0xEE: a write past the limit
    // would show up in the filler without leaving the vector.
    std::vector<UInt8> memory(64, 0xEE);
    BaseThumbnailWriterFilter::InitParam init{nullptr, memory.data(), 20};
    RecordingThumbWriter* w = new RecordingThumbWriter(&init);
    MovieWriterEvents events;
    w->SetCallback(0, &MovieWriterEvents::Receive, &events);
    auto run = [&](UInt32 command) {
        // The count before sending is the index of the coming answer, so answers to earlier
        // commands of the same number are passed over.
        UInt32 n = events.Count(command);
        EXPECT_EQ(w->Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(command, n + 1, 20000));
        return events.Get(command, n).word0;
    };
    DriveMonitor monitor;
    const UInt8 data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BaseThumbnailWriterFilter::WriteTargetParam target{&monitor, {1, 2, 3}, data, 16};
    ASSERT_EQ(w->SetWriteTarget(&target), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
    // The target can be changed in idle alone; ready already fixes it for the write.
    EXPECT_EQ(w->SetWriteTarget(&target), 0x64810001u) << "not while ready";
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0u);
    // The length word counts itself: 4 + 16 = 20, exactly the room there is. Its low byte comes
    // first, so the other three are 0.
    EXPECT_EQ(memory[0], 20u) << "16 bytes packed as 20, the length first";
    EXPECT_EQ(memory[1] | memory[2] | memory[3], 0);
    EXPECT_EQ(std::memcmp(memory.data() + 4, data, 16), 0);
    EXPECT_EQ(memory[20], 0xEE) << "nothing beyond";
    ASSERT_EQ(w->writes.size(), 1u);
    EXPECT_EQ(w->writes[0], memory.data());
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    // Back to idle, or the next SetWriteTarget would be refused.
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_STOP), 0u);
    // 17 bytes need 21: the memory holds 20.
    BaseThumbnailWriterFilter::WriteTargetParam big{&monitor, {1, 2, 3}, data, 17};
    ASSERT_EQ(w->SetWriteTarget(&big), 0u);
    // Ready accepts the target that is too big; the size is checked at the write.
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
    // Filled again to wipe the first thumbnail, so that even a length word written before the
    // refusal would be seen.
    std::memset(memory.data(), 0xEE, memory.size());
    EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0x64800003u);
    EXPECT_EQ(memory[0], 0xEE) << "nothing written";
    // Still the one call from before: the derived write is not reached when packing fails.
    EXPECT_EQ(w->writes.size(), 1u);
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_STOP), 0u);
    // No data: the derived write gets a null memory; a refused access start skips it.
    BaseThumbnailWriterFilter::WriteTargetParam none{&monitor, {1, 2, 3}, nullptr, 0};
    ASSERT_EQ(w->SetWriteTarget(&none), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0u);
    ASSERT_EQ(w->writes.size(), 2u);
    EXPECT_EQ(w->writes[1], nullptr);
    // The scripted code stays inside: the caller sees 0x64800004 in its place. No stop was sent
    // since the last write, and the answer is not the invalid-state code, so a write leaves the
    // filter ready for another, unlike a read in the reader family.
    monitor.ScriptFailure(DriveMonitor::OP_START_ACCESS, 0xD000099, 1);
    EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0x64800004u);
    EXPECT_EQ(w->writes.size(), 2u);
    // Control takes an unknown number and returns 0; the refusal comes with the event.
    EXPECT_EQ(run(9), 0x64800001u);
    delete w;  // terminate while ready: logged, the thread ends and is joined
}

// Error lines go out on the family's "ERR" channel, which the console's "THMW" group
// switches; the answer is the same either way.
TEST(ThumbnailWriter, ErrorLinesFollowTheErrSwitch) {
    testkit::fresh_machine("thumbnail-writer-err");
    sys::AttachThread attached;
    std::vector<UInt8> memory(16, 0);
    BaseThumbnailWriterFilter::InitParam init{nullptr, memory.data(), 16};
    auto* w = new RecordingThumbWriter(&init);
    MovieWriterEvents events;
    w->SetCallback(0, &MovieWriterEvents::Receive, &events);
    // Sends an unknown command and returns what was printed. The capture spans the wait, because
    // the line is put out while the command is handled and not by the time Control returns. The
    // code is checked here, thus with the channel off as well as on.
    auto undefined = [&]() {
        UInt32 n = events.Count(9);
        testing::internal::CaptureStdout();
        EXPECT_EQ(w->Control(9), 0u);
        EXPECT_TRUE(events.WaitFor(9, n + 1, 20000));
        EXPECT_EQ(events.Get(9, n).word0, 0x64800001u);
        return testing::internal::GetCapturedStdout();
    };
    // The channel is static and shared by the whole process, so its switch is put back at the end
    // for the tests that follow.
    const bool was = ThumbnailWriterMcmd::m_err.GetEnable();
    ThumbnailWriterMcmd::m_err.SetEnable(false);
    EXPECT_EQ(undefined().find("[THMW][ERR]"), std::string::npos) << "switched off";
    ThumbnailWriterMcmd::m_err.SetEnable(true);
    EXPECT_NE(undefined().find("[THMW][ERR]Err Receive Cmd Undefined [64800001]"), std::string::npos);
    ThumbnailWriterMcmd::m_err.SetEnable(was);
    delete w;
}

// The MPEG-2 PS writer registers with the database its target names; a target set while a
// write is prepared is refused and the one before stays in force.
TEST(ThumbnailWriter, ThePsWriterRegistersThroughTheTargetInForce) {
    testkit::fresh_machine("thumbnail-writer-ps");
    sys::AttachThread attached;
    std::vector<UInt8> memory(64, 0xEE);
    BaseThumbnailWriterFilter::InitParam init{nullptr, memory.data(), 64};
    auto* w = new M2psThumbnailWriterFilter(&init, 44);
    MovieWriterEvents events;
    w->SetCallback(0, &MovieWriterEvents::Receive, &events);
    auto run = [&](UInt32 command) {
        UInt32 n = events.Count(command);
        EXPECT_EQ(w->Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(command, n + 1, 20000));
        return events.Get(command, n).word0;
    };
    DriveMonitor monitor;
    m2psIfo_If database;
    // The targets take the address of a database pointer, so these two variables have to outlive
    // the writes.
    m2psIfo_If* present = &database;
    m2psIfo_If* absent = nullptr;
    const UInt8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    M2psThumbnailWriterFilter::WriteTarget target{{&monitor, {1, 2, 3}, data, 8}, &present};
    M2psThumbnailWriterFilter::WriteTarget none{{&monitor, {1, 2, 4}, data, 8}, &absent};
    ASSERT_EQ(w->SetWriteTarget(&target), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
    EXPECT_EQ(w->SetWriteTarget(&none), 0x64810001u) << "not while a write is prepared";
    // Success shows that the refused target replaced nothing: with its null database the answer
    // would be 0x64800007, as further down.
    EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0u) << "the database of the target in force";
    // 8 bytes of data and the 4 of the length word.
    EXPECT_EQ(memory[0], 12u);
    EXPECT_EQ(std::memcmp(memory.data() + 4, data, 8), 0);
    EXPECT_EQ(monitor.GetAccessCount(), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_STOP), 0u);
    // A target without a database object: nothing to register with.
    ASSERT_EQ(w->SetWriteTarget(&none), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
    // The 12 bytes fit the 64, so this is the missing database and not the size check, which
    // answers 0x64800003.
    EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0x64800007u);
    EXPECT_EQ(monitor.GetAccessCount(), 0u) << "the access bracket closes all the same";
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_STOP), 0u);
    // The filter is idle here, so it is the null pointer that is refused, with the same code as a
    // target set at the wrong time.
    EXPECT_EQ(w->SetWriteTarget(nullptr), 0x64810001u);
    delete w;
}

// The AVCHD database of the AVCHD writer's case: RegisterContent keeps what it was given and
// answers as told.
struct Registrations {
    // The addresses as given, not copies: what they point to may have changed by the time of a
    // check. The lengths are read during the call.
    std::vector<const void*> areas;
    std::vector<UInt32> lengths;
    UInt32 answer = 0;
};
// Reaches the sequence this way because the factory passes it a type alone.
Registrations* g_registrations = nullptr;

// Records what it is asked to register. The using declaration keeps the base's other overloads of
// RegisterContent visible, which the override would hide.
class RegisteringSequence : public hdAvcIfo_Sequence {
public:
    explicit RegisteringSequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    using hdAvcIfo_Sequence::RegisterContent;
    UInt32 RegisterContent(const void* thumbnail) override {
        UInt32 length = 0;
        // The area is an untyped pointer, so the length word is copied out and no alignment is
        // assumed.
        std::memcpy(&length, thumbnail, 4);
        g_registrations->areas.push_back(thumbnail);
        g_registrations->lengths.push_back(length);
        // Recorded before the answer is given, so failed registrations count as well.
        return g_registrations->answer;
    }
};
hdAvcIfo_dummySequence* make_registering(UInt32 type) { return new RegisteringSequence(type); }

TEST(ThumbnailWriter, TheAvchdWriterRegistersTheWorkAreaWithTheDatabaseAndMapsItsFailures) {
    testkit::fresh_machine("thumbnail-writer-avchd");
    sys::AttachThread attached;
    Registrations registrations;
    g_registrations = &registrations;
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = make_registering;
    hdAvcIfo_If* database = new hdAvcIfo_If(nullptr, 2);
    // Cleared between the two constructions: the first database registers through the recording
    // sequence, the second gets the default one.
    hdAvcIfo_If::mp_makeSequence = nullptr;
    hdAvcIfo_If* plain = new hdAvcIfo_If(nullptr, 2);  // the default class: not supported
    std::vector<UInt8> memory(64, 0xEE);
    BaseThumbnailWriterFilter::InitParam init{nullptr, memory.data(), 64};
    auto* w = new HdAvcThumbnailWriterFilter(&init, 67);
    MovieWriterEvents events;
    w->SetCallback(0, &MovieWriterEvents::Receive, &events);
    auto run = [&](UInt32 command) {
        UInt32 n = events.Count(command);
        EXPECT_EQ(w->Control(command), 0u);
        EXPECT_TRUE(events.WaitFor(command, n + 1, 20000));
        return events.Get(command, n).word0;
    };
    DriveMonitor monitor;
    hdAvcIfo_If* absent = nullptr;
    const UInt8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HdAvcThumbnailWriterFilter::WriteTarget target{{&monitor, {1, 2, 3}, data, 8}, &database};
    HdAvcThumbnailWriterFilter::WriteTarget other{{&monitor, {1, 2, 4}, data, 8}, &plain};
    HdAvcThumbnailWriterFilter::WriteTarget none{{&monitor, {1, 2, 5}, data, 8}, &absent};
    // Takes one target from idle through ready and write and back to idle, so calls can follow one
    // another; the write's code is kept across the stop.
    auto write = [&](const HdAvcThumbnailWriterFilter::WriteTarget& t) {
        EXPECT_EQ(w->SetWriteTarget(&t), 0u);
        EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
        const UInt32 rc = run(BaseThumbnailWriterFilter::CMD_WRITE);
        EXPECT_EQ(monitor.GetAccessCount(), 0u) << "the access bracket closes whatever the answer";
        EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_STOP), 0u);
        return rc;
    };
    ASSERT_EQ(w->SetWriteTarget(&target), 0u);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_READY), 0u);
    // The write after this registers once with the recording database, which the refused target
    // does not name.
    EXPECT_EQ(w->SetWriteTarget(&none), 0x64810001u) << "not while a write is prepared";
    EXPECT_EQ(run(BaseThumbnailWriterFilter::CMD_WRITE), 0u);
    ASSERT_EQ(registrations.areas.size(), 1u);
    EXPECT_EQ(registrations.areas[0], memory.data()) << "the work area, its length word first";
    EXPECT_EQ(registrations.lengths[0], 12u);
    EXPECT_EQ(std::memcmp(memory.data() + 4, data, 8), 0);
    ASSERT_EQ(run(BaseThumbnailWriterFilter::CMD_STOP), 0u);
    // Stays in force until changed, so each scripted answer is set just before the write it is
    // for.
    registrations.answer = 0xa0400001;  // a write error of the card
    EXPECT_EQ(write(target), 0x64400002u);
    registrations.answer = 0xa0800001;  // unmapped
    EXPECT_EQ(write(target), 0x64800007u);
    // One success and two failures, each of which reached the sequence.
    EXPECT_EQ(registrations.areas.size(), 3u);
    // The scripted answer plays no part here: this database has another sequence, and the count
    // below stays at 3.
    EXPECT_EQ(write(other), 0x64800007u) << "a database without the operation";
    // An unmapped failure, an unsupported operation and a missing database all come out as
    // 0x64800007; the caller cannot tell them apart by the code.
    EXPECT_EQ(write(none), 0x64800007u) << "no database object";
    EXPECT_EQ(registrations.areas.size(), 3u);
    // The writer goes before the databases its targets named, and the record is let go after the
    // sequence that writes to it.
    delete w;
    plain->Destroy();
    delete plain;
    database->Destroy();
    delete database;
    g_registrations = nullptr;
}

}  // namespace thumbnail_writer_test
