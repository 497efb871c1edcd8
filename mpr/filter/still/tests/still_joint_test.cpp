// The still encoder interface and the joint over the simulated codec's still encoder, with
// the table, the indexes and the still buffer in the playback memory of the simulated RAM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/filter/still/still_encoder_if.h"
#include "mpr/filter/still/still_writer_filter.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/thumbnail/write/dcf_if.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/etc/pub_gps.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "platform/posix/posix.h"
#include "platform/hw/hw.h"
#include "sim/avcodec/avcodec.h"
#include "sim/boot/boot.h"
#include "sim/stillcodec/stillcodec.h"
#include "sim/testkit/testkit.h"

namespace still_joint_test {

// The mapping is laid out by hand: the still buffer takes offsets 0 to 0x7FFFF, the record table
// starts at 0x80000, the read index sits at 0x81000 and the write index at 0x81004. Growing the
// buffer past 512 KiB would run it into the table.
constexpr UInt32 kBytes = 1u << 20;
constexpr UInt32 kBufferBytes = 512u << 10;
// Four records of 88 bytes take 352 bytes, so the table ends at 0x80160, well below the indexes at
// 0x81000. A larger count has to keep that gap.
constexpr UInt32 kEntries = 4;
constexpr UInt32 kPayloadPhys = 0x16000000;  // the codec driver's "IPCM Payload"
constexpr UInt32 kPayloadSize = 4096;

// Builds the chain from simulated codec through encoder interface and joint to one consumer plug.
// Codec and test share one mapping, so a test can look at the table, indexes and picture bytes
// directly, while the records and the codec's configuration carry physical addresses.
class StillGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("still-graph");
        MemInfo::m_fixedArea[7] = MemAreaInfo{hw::ram_ptr(kPayloadPhys, kPayloadSize), kPayloadPhys, kPayloadSize, 0, 0};
        // The offset is logical minus physical, so it can only be filled in once the logical
        // address of the entry is known.
        MemInfo::m_fixedArea[7].offset =
            static_cast<Int64>(reinterpret_cast<uintptr_t>(MemInfo::m_fixedArea[7].logical)) - kPayloadPhys;
        CodecDrv::Open();
        ASSERT_EQ(CodecDrv::GetErrCd(), 0u);
        const sim::AreaLayout* area = sim::area_layout(3);  // the memory lent for playback
        ASSERT_NE(area, nullptr);
        // Takes the last 1 MiB of the playback area. The result is passed to mmap as a file
        // offset, so it has to stay page aligned.
        m_phys = area->start + area->size - kBytes;
        int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
        ASSERT_GE(fd, 0);
        void* p = posix::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, m_phys);
        // The mapping stays valid after its descriptor is closed, so the descriptor need not be
        // kept for the test's lifetime.
        posix::close(fd);
        ASSERT_NE(p, MAP_FAILED);
        // Set only after the mmap check. TearDown also runs when SetUp fails, and a null here is
        // what makes it skip the unmapping.
        mp_mem = static_cast<UInt8*>(p);
        // Virtual minus physical in unsigned arithmetic. Subtracting it from any address in the
        // mapping gives the physical one, even if the difference wrapped because the virtual
        // address is the lower of the two.
        uintptr_t offset = reinterpret_cast<uintptr_t>(mp_mem) - m_phys;
        mp_codec = new sim::StillCodec();
        mp_encoder = new StillEncoderIf();
        mp_encoder->SetCallback(5, &MovieWriterEvents::Receive, &m_events);
        StillEncoderIf::Param param{};
        param.w[StillEncoderIf::W_MODE] = 1;
        param.w[StillEncoderIf::W_TABLE] = reinterpret_cast<uintptr_t>(Table());
        param.w[StillEncoderIf::W_ENTRIES] = kEntries;
        // Table, buffer and both indexes each take an offset of their own; here they share one
        // value because they lie in the same mapping.
        param.w[StillEncoderIf::W_TABLE_OFFSET] = offset;
        param.w[StillEncoderIf::W_BUFFER] = reinterpret_cast<uintptr_t>(mp_mem);
        param.w[StillEncoderIf::W_BUFFER_SIZE] = kBufferBytes;
        param.w[StillEncoderIf::W_BUFFER_OFFSET] = offset;
        param.w[StillEncoderIf::W_READ_INDEX] = reinterpret_cast<uintptr_t>(ReadIndex());
        param.w[StillEncoderIf::W_READ_INDEX_OFFSET] = offset;
        param.w[StillEncoderIf::W_WRITE_INDEX] = reinterpret_cast<uintptr_t>(WriteIndex());
        param.w[StillEncoderIf::W_WRITE_INDEX_OFFSET] = offset;
        param.w[StillEncoderIf::W_FIFTH] = 4096;
        ASSERT_EQ(mp_encoder->SetParam(&param), 0u);
        ASSERT_EQ(mp_encoder->GetOutputPlug()->Connect(m_joint.GetInputPlug()), 0u);
        ASSERT_EQ(m_joint.ConnectOutputPlug(&m_consumer, 0), 0u);
    }
    // Goes backwards through SetUp: the plugs come apart first, then the encoder goes before the
    // codec and the driver, and the memory they were given addresses in is unmapped last. Slots
    // that are already free merely return an error, which is ignored here.
    void TearDown() override {
        for (UInt32 i = 0; i < StillJointFilter::kOutputs; ++i) m_joint.DisconnectOutputPlug(i);
        delete mp_encoder;
        delete mp_codec;
        CodecDrv::Close();
        MemInfo::m_fixedArea[7] = MemAreaInfo{};
        if (mp_mem != nullptr) posix::munmap(mp_mem, kBytes);
    }
    UInt8* Table() { return mp_mem + 0x80000; }
    UInt32* ReadIndex() { return reinterpret_cast<UInt32*>(mp_mem + 0x81000); }
    UInt32* WriteIndex() { return reinterpret_cast<UInt32*>(mp_mem + 0x81004); }
    // Reads through the consumer on joint slot 0, so the answer has passed through both the joint
    // and the encoder interface. Zero means records were listed, 0x69800003 that there were none.
    UInt32 Offered(BaseList* list) { return m_consumer.GetReadPointer(list); }

    sys::AttachThread m_attached;
    UInt32 m_phys = 0;
    UInt8* mp_mem = nullptr;
    sim::StillCodec* mp_codec = nullptr;
    StillEncoderIf* mp_encoder = nullptr;
    StillJointFilter m_joint;
    EncodeStillInfoInputPlug m_consumer;
    MovieWriterEvents m_events;
};

TEST_F(StillGraphTest, AnEncodedStillIsOfferedOnceAndReleasedThroughTheJointInput) {
    ASSERT_EQ(mp_encoder->Control(StillEncoderIf::CMD_ENCODE), 0u);
    ASSERT_EQ(m_events.Count(StillEncoderIf::CMD_ENCODE), 1u);
    EXPECT_EQ(m_events.Get(StillEncoderIf::CMD_ENCODE, 0).word0, 0u);
    // The read index names the last record released, so it starts one before record 0. Unread
    // records are write minus read, modulo 4: with read 3 and write 0 that is one, and equal
    // indexes mean nothing is unread.
    EXPECT_EQ(*ReadIndex(), kEntries - 1);
    BaseList list(8);
    EXPECT_EQ(Offered(&list), 0x69800003u) << "nothing encoded yet";
    ASSERT_TRUE(mp_codec->Encode(0x1234));
    EXPECT_TRUE(m_events.WaitFor(StillEncoderIf::EVT_ENCODE_COMPLETE, 1, 20000)) << "factor 8 through the driver";
    EXPECT_EQ(*WriteIndex(), 0u);
    ASSERT_EQ(Offered(&list), 0u);
    ASSERT_EQ(list.GetNum(), 1u) << "C 4, R 3, W 0: record 0";
    void* p = nullptr;
    UInt32 s = 0;
    list.Get(0, &p, &s);
    // The list points straight into the shared table instead of at a copy, so the record's content
    // is valid only while the codec leaves that entry alone.
    EXPECT_EQ(p, Table());
    EXPECT_EQ(s, 88u);
    const StillInfoRecord* r = static_cast<const StillInfoRecord*>(p);
    EXPECT_EQ(r->captureId, 0x1234u);
    // The record holds a physical address; taking off the start of the mapping turns it into an
    // offset the test can read through.
    const UInt8* jpeg = mp_mem + (r->mainJpegArea.topAddress - m_phys);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // Consuming through a joint output does nothing; through the joint's input it releases.
    EXPECT_EQ(m_consumer.SetReadNum(1), 0u);
    EXPECT_EQ(mp_codec->Releases(), 0u);
    EXPECT_EQ(m_joint.GetInputPlug()->SetReadNum(1), 0u);
    // Releasing one record moves the read index from 3 round to 0, where it equals the write
    // index, so the next read finds nothing.
    EXPECT_EQ(*ReadIndex(), 0u);
    EXPECT_EQ(mp_codec->Releases(), 1u);
    EXPECT_EQ(mp_codec->LastReleasedIndex(), 0u);
    EXPECT_EQ(Offered(&list), 0x69800003u) << "then nothing";
    // Two encoded, consume three: two released and the warning.
    ASSERT_TRUE(mp_codec->Encode(1));
    ASSERT_TRUE(mp_codec->Encode(2));
    ASSERT_EQ(Offered(&list), 0u);
    EXPECT_EQ(list.GetNum(), 2u);
    // The count is cut to what is unread. With read 0 and write 2, asking for three releases
    // records 1 and 2, returns the warning code and leaves the read index at 2; with the earlier
    // release the codec has counted three.
    EXPECT_EQ(m_joint.GetInputPlug()->SetReadNum(3), 0x16004002u);
    EXPECT_EQ(mp_codec->Releases(), 3u);
    EXPECT_EQ(*ReadIndex(), 2u);
}

TEST_F(StillGraphTest, ConsumingTwoWithOneUnreadReleasesOne) {
    ASSERT_EQ(mp_encoder->Control(StillEncoderIf::CMD_ENCODE), 0u);
    ASSERT_TRUE(mp_codec->Encode(9));
    // Same cut across the wrap: read 3 and write 0 leave one unread record, so the index stops at
    // 0 instead of running on to 1 past the write index.
    EXPECT_EQ(m_joint.GetInputPlug()->SetReadNum(2), 0x16004002u);
    EXPECT_EQ(mp_codec->Releases(), 1u);
    EXPECT_EQ(*ReadIndex(), 0u);
}

TEST_F(StillGraphTest, BadIndexesFactorsAndJointSlots) {
    ASSERT_EQ(mp_encoder->Control(StillEncoderIf::CMD_ENCODE), 0u);
    EXPECT_EQ(mp_encoder->Control(7), 0x1600EEFEu);
    ASSERT_TRUE(mp_codec->Encode(1, sim::StillCodec::Fault::Factor7));
    ASSERT_TRUE(mp_codec->Encode(2, sim::StillCodec::Fault::WriteIndexPastTable));
    // The factor 7 encode was issued first, so waiting for the completion of the second one gives
    // a wrongly reported first one time to show up in the count below.
    EXPECT_TRUE(m_events.WaitFor(StillEncoderIf::EVT_ENCODE_COMPLETE, 1, 20000));
    EXPECT_EQ(m_events.Count(StillEncoderIf::EVT_ENCODE_COMPLETE), 1u) << "factor 7 is not this interface's";
    BaseList list(8);
    EXPECT_EQ(Offered(&list), 0x69800003u) << "a write index past the table offers nothing";
    EXPECT_EQ(list.GetNum(), 0u);
    // Slot 0 already belongs to the fixture's consumer, so the loop fills slots 1 to 3. Element 0
    // is kept for the connections that must be refused.
    EncodeStillInfoInputPlug more[4];
    for (UInt32 i = 1; i < 4; ++i) EXPECT_EQ(m_joint.ConnectOutputPlug(&more[i], i), 0u) << i;
    EXPECT_EQ(m_joint.ConnectOutputPlug(&more[0], 4), 0x69800002u) << "a fifth consumer";
    EXPECT_EQ(m_joint.ConnectOutputPlug(&more[0], 2), 0x69800002u) << "a slot in use";
    EXPECT_EQ(m_joint.DisconnectOutputPlug(2), 0u);
    EXPECT_EQ(m_joint.DisconnectOutputPlug(2), 0x69800002u) << "a free slot";
    EXPECT_EQ(m_joint.DisconnectOutputPlug(4), 0x69800002u);
    // These plugs are local while the joint lives on in the fixture, so each has to be off the
    // joint before the test body ends. Slot 2 was freed above.
    EXPECT_EQ(m_joint.DisconnectOutputPlug(1), 0u);
    EXPECT_EQ(m_joint.DisconnectOutputPlug(3), 0u);
    // The configuration block as the codec received it, by field name: the codec's write
    // index at 40, the host's read index at 44.
    std::vector<sim::AvcodecCommand> commands = sim::avcodec_commands();
    const sim::AvcodecCommand* config = nullptr;
    // Keeps the last matching command, and the pointer refers into the local vector, which must
    // therefore stay unchanged until the checks are done.
    for (const sim::AvcodecCommand& c : commands)
        if (c.request == avcodec::kStillBufConfig) config = &c;
    ASSERT_NE(config, nullptr);
    // Has to stop the test on a mismatch, since the copies below read up to byte 47 of the block.
    ASSERT_EQ(config->block.size(), 52u);
    EXPECT_EQ(std::memcmp(config->block.data(), "0200", 4), 0);
    UInt32 at40 = 0, at44 = 0;
    std::memcpy(&at40, config->block.data() + 40, 4);
    std::memcpy(&at44, config->block.data() + 44, 4);
    // The codec gets physical addresses: the virtual index address minus the offset given in SetUp
    // comes out as the mapping's physical start plus 0x81004.
    EXPECT_EQ(at40, m_phys + 0x81004) << "the write index";
    EXPECT_EQ(at44, m_phys + 0x81000) << "the read index";
    EXPECT_EQ(config->bufferKind, 1u);
}

// The still writer on a tap that reads the encoder's records and counts what the writer
// consumes; the still buffer lies inside the stream cache's area.
class StillWriterTest : public StillGraphTest {
protected:
    void SetUp() override {
        StillGraphTest::SetUp();
        // A failed ASSERT returns only from the base SetUp, not from this one. Without this check
        // the code below would go on with a null encoder or unmapped memory.
        if (HasFatalFailure()) return;
        ASSERT_EQ(StreamCache::Init(), 0u);
        ASSERT_EQ(StreamCache::SetArea(mp_mem, kBufferBytes), 0u);
        mp_writer = new StillWriterFilter(50);
        // Its own recorder: the encoder's completion (4) shares its number with READY.
        mp_writer->SetCallback(7, &MovieWriterEvents::Receive, &m_writerEvents);
        // The writer is fed by the tap, not by the joint, so the test sees each consume call
        // itself.
        ASSERT_EQ(m_tap.Connect(mp_writer->GetInputPlug()), 0u);
        ASSERT_EQ(mp_encoder->Control(StillEncoderIf::CMD_ENCODE), 0u);
    }
    static UInt32 TapRead(BaseList* list, void* owner) {
        return StillEncoderIf::GetStillInfoReadPointer(list, static_cast<StillWriterTest*>(owner)->mp_encoder);
    }
    // Only counts and does not pass the release on to the encoder. The read index stays put, so
    // the same record is offered again and one encoded still can serve several writes.
    static UInt32 TapConsumed(unsigned long n, void* owner) {
        static_cast<StillWriterTest*>(owner)->m_consumed += static_cast<UInt32>(n);
        return 0;
    }
    // The tap lets go of the writer's plug before the writer is deleted, and the writer is gone
    // before the base deletes the encoder and unmaps the buffer its target points into.
    void TearDown() override {
        m_tap.Disconnect();
        delete mp_writer;
        StreamCache::UnsetArea();
        StillGraphTest::TearDown();
    }
    StillWriterFilter::WriteTarget Target(Int32 type, const char* name) {
        // Filled by position, so the order must follow the fields of WriteTarget; a field added in
        // the middle there would silently shift the values after it wherever the types still
        // convert.
        return StillWriterFilter::WriteTarget{&m_dcf, 0, name, type, reinterpret_cast<uintptr_t>(mp_mem), kBufferBytes,
                                              0, 0, static_cast<intptr_t>(reinterpret_cast<uintptr_t>(mp_mem) - m_phys),
                                              0, &m_monitor, 0, 0};
    }
    UInt32 Do(UInt32 command) {
        // Control only queues the command; the result arrives later as an event from the writer's
        // thread. Counting earlier answers first picks out the new one: for a second READY n is 1,
        // so it waits for two events and reads index 1. CMD_TERMINATE is not answered and cannot
        // be sent this way.
        UInt32 n = m_writerEvents.Count(command);
        EXPECT_EQ(mp_writer->Control(command), 0u);
        EXPECT_TRUE(m_writerEvents.WaitFor(command, n + 1, 20000));
        return m_writerEvents.Get(command, n).word0;
    }
    // Holds only for tests that encode one still and consume it at most once; a second consume
    // would wrap the unsigned result to 0xFFFFFFFF.
    UInt32 Unread() const { return 1 - m_consumed; }
    EncodeStillInfoOutputPlug m_tap{&StillWriterTest::TapRead, &StillWriterTest::TapConsumed, this};
    UInt32 m_consumed = 0;
    MovieWriterEvents m_writerEvents;
    dcf_If m_dcf;
    DriveMonitor m_monitor;
    StillWriterFilter* mp_writer = nullptr;
};

TEST_F(StillWriterTest, AGoodStillIsWrittenAndConsumedItsUsedAreaMarked) {
    ASSERT_TRUE(mp_codec->Encode(5));
    // A REUSE cell over the used area is dropped by the write.
    StreamCache::FileRef ref{1, "D", "F", 0};
    StillWriterFilter::WriteTarget t = Target(StillWriterFilter::TYPE_MAIN, nullptr);
    ASSERT_EQ(mp_writer->SetWriteTarget(&t), 0u);
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    StreamCache::Cache(reinterpret_cast<dfs_If*>(0x10), &ref, mp_mem + 64, 100, 100, nullptr, 0);
    // Without this check the zero after the write would prove nothing, as it would also hold if
    // the cell had never been queued.
    ASSERT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 1u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 0u);
    // Back at zero, so the drive access opened for the write was closed again.
    EXPECT_EQ(m_monitor.GetAccessCount(), 0u);
    EXPECT_EQ(m_consumed, 1u) << "consumed";
    // The refusal comes as the command's answer, while Control itself still returns 0. It also
    // shows that a write leaves the writer in the ready state.
    EXPECT_EQ(Do(StillWriterFilter::CMD_READY), 0x64810001u) << "ready in ready";
    ASSERT_EQ(Do(StillWriterFilter::CMD_STOP), 0u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_STOP), 0x64810001u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0x64810001u);
}

TEST_F(StillWriterTest, BadTargetsAndAreasLeaveTheRecordUnconsumed) {
    ASSERT_TRUE(mp_codec->Encode(6, sim::StillCodec::Fault::ThumbnailPastBuffer));
    StillWriterFilter::WriteTarget t = Target(StillWriterFilter::TYPE_THUMBNAIL_FILE, nullptr);
    ASSERT_EQ(mp_writer->SetWriteTarget(&t), 0u);
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    // The same record also has a thumbnail running past the buffer, yet the answer is the missing
    // name.
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0x64810004u) << "a thumbnail file without a name";
    EXPECT_EQ(Unread(), 1u);
    ASSERT_EQ(Do(StillWriterFilter::CMD_STOP), 0u);
    t = Target(StillWriterFilter::TYPE_MAIN, nullptr);
    ASSERT_EQ(mp_writer->SetWriteTarget(&t), 0u);
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0x64800009u) << "the thumbnail ends one byte past the buffer";
    EXPECT_EQ(Unread(), 1u) << "not consumed";
    ASSERT_EQ(Do(StillWriterFilter::CMD_STOP), 0u);
    // A huge area whose end wraps in 32 bits is outside too.
    std::string name(300, 'A');
    t = Target(StillWriterFilter::TYPE_MAIN, name.c_str());
    // The writer's name field holds 256 characters including the terminator. No other target is
    // set after this refusal, so the writes below depend on the earlier TYPE_MAIN target staying
    // in force.
    EXPECT_EQ(mp_writer->SetWriteTarget(&t), 0x64810003u) << "300 characters";
    // Edits the record in the shared table itself. This reaches the next write because the tap has
    // not released the record and the list points at the table.
    auto* record = reinterpret_cast<StillInfoRecord*>(Table());
    record->thumbnailJpegArea.topAddress = m_phys + 16;
    // Start plus size is the buffer's start plus 16 plus 0xFFFFFFF0, which in 32 bits is the
    // buffer's start again. A check that compared only this wrapped end with the buffer's end
    // would let the area through.
    record->thumbnailJpegArea.size = 0xFFFFFFF0u;
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0x64800009u);
    // A used area that wraps at the buffer end is marked as two ranges.
    record->thumbnailJpegArea = {m_phys + 16, 100};
    // Starts 1000 bytes before the end and is 3000 long, so it covers offsets 523288 to 524287 and
    // then 0 to 1999. Unlike the thumbnail area, the used area may run over the end.
    record->usedArea = {m_phys + kBufferBytes - 1000, 3000};
    StreamCache::FileRef ref{1, "D", "F", 0};
    StreamCache::Cache(reinterpret_cast<dfs_If*>(0x10), &ref, mp_mem + 1000, 100, 100, nullptr, 0);
    // This cell spans offsets 516096 to 516195, below the used area's start at 523288, and is
    // still expected to go. Dropping therefore does not follow exact bytes, and the cell meant to
    // survive is placed far off at 65536.
    StreamCache::Cache(reinterpret_cast<dfs_If*>(0x10), &ref, mp_mem + kBufferBytes - 8192, 100, 100, nullptr, 0);
    StreamCache::Cache(reinterpret_cast<dfs_If*>(0x10), &ref, mp_mem + 64 * 1024, 100, 100, nullptr, 0);
    ASSERT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 3u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0u);
    EXPECT_EQ(StreamCache::GetCacheDB()->QueueCount(CacheDB::Q_REUSE), 1u) << "both ends dropped, the middle kept";
    EXPECT_EQ(Unread(), 0u);
}

// A thumbnail-only write with no DCF side (a movie recording's thumbnail) leaves the picture in
// the direct buffer behind the block's whole length; a buffer too small for it is refused and
// says it holds none; with no stream cache set up there is nothing to mark, which is no error.
TEST_F(StillWriterTest, AThumbnailOnlyWriteFillsTheDirectBufferBehindItsLength) {
    ASSERT_TRUE(mp_codec->Encode(8));
    StillWriterFilter::WriteTarget t = Target(StillWriterFilter::TYPE_NO_AREAS, nullptr);
    t.p_dcf = nullptr;
    ASSERT_EQ(mp_writer->SetWriteTarget(&t), 0u);
    // Filled with 0xFF so that the zero length found afterwards must have been written by the
    // refused write.
    std::vector<UInt8> small(100, 0xFF);
    // The writer keeps just the pointer and size, so the vector must not be resized or destroyed
    // while a write can still use it.
    mp_writer->SetDirectBuffer(small.data(), static_cast<UInt32>(small.size()));
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0x64800009u) << "the picture does not fit";
    UInt32 word = 99;
    std::memcpy(&word, small.data(), sizeof word);
    EXPECT_EQ(word, 0u) << "no thumbnail";
    // Differs from a thumbnail area outside the still buffer, which answers with the same code but
    // leaves the record unconsumed.
    EXPECT_EQ(m_consumed, 1u) << "the picture given back all the same";
    ASSERT_EQ(Do(StillWriterFilter::CMD_STOP), 0u);

    StreamCache::UnsetArea();
    const auto* record = reinterpret_cast<const StillInfoRecord*>(Table());  // offered again (the tap keeps it)
    const UInt32 size = record->thumbnailJpegArea.size;
    // Makes sure the first half tested what it meant to: a picture of over 100 bytes cannot fit a
    // 100-byte buffer that also holds the length word.
    ASSERT_GT(size, 100u);
    const UInt8* picture = mp_mem + (record->thumbnailJpegArea.topAddress - m_phys);
    std::vector<UInt8> buffer(12288, 0xFF);
    mp_writer->SetDirectBuffer(buffer.data(), static_cast<UInt32>(buffer.size()));
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0u);
    std::memcpy(&word, buffer.data(), sizeof word);
    // The length counts its own four bytes, so a picture of 5000 bytes would be stored under 5004.
    EXPECT_EQ(word, size + 4) << "the block's whole length";
    EXPECT_EQ(std::memcmp(buffer.data() + 4, picture, size), 0) << "the picture behind it";
    EXPECT_EQ(buffer[4 + size], 0xFF) << "nothing past it";
    EXPECT_EQ(picture[0], 0xFF);
    EXPECT_EQ(picture[1], 0xD8) << "a JPEG";
    EXPECT_EQ(m_consumed, 2u);
    ASSERT_EQ(Do(StillWriterFilter::CMD_STOP), 0u);
    // Puts the area back so that TearDown finds the cache as SetUp left it.
    ASSERT_EQ(StreamCache::SetArea(mp_mem, kBufferBytes), 0u);
}

TEST_F(StillWriterTest, DumpsGoOutOnTheDispSwitchOnly) {
    ASSERT_TRUE(mp_codec->Encode(7));
    StillWriterFilter::WriteTarget t = Target(StillWriterFilter::TYPE_MAIN, nullptr);
    ASSERT_EQ(mp_writer->SetWriteTarget(&t), 0u);
    ASSERT_EQ(Do(StillWriterFilter::CMD_READY), 0u);
    PubGps::GpsInfo gps{};
    // Only the fields flagged here are printed with values; longitude is left unflagged and is
    // expected as NONE.
    gps.bVersionIdValid = gps.bLatitudeValid = gps.bMapDatumValid = gps.bDateStampValid = true;
    const UInt8 version[4] = {2, 2, 0, 0};
    std::memcpy(gps.bVersionId, version, 4);
    gps.latitudeRef = PubGps::LATITUDE_REF_S;
    gps.latitude[0] = {35, 1};
    gps.latitude[1] = {41, 1};
    // Each pair is numerator and denominator: 2250 over 100 is 22.5 seconds. The dump prints the
    // pair as given, without reducing it.
    gps.latitude[2] = {2250, 100};
    // Seven bytes take the terminating null along with the six characters.
    std::memcpy(gps.mapDatum, "WGS-84", 7);
    gps.dateStamp = {2026, 12, 16};
    MPR::CamInfo cam{};
    cam.bFNumberValid = 1;
    cam.FNumberNumer = 28;
    cam.FNumberDenom = 10;
    cam.bISOSpeedRatingsValid = 1;
    cam.ISOSpeedRatings = 400;

    // The switch is static and outlives a single test, so it is set here explicitly and turned off
    // again once the output is captured.
    StillWriterMcmd::m_DispFlg = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(mp_writer->SetGpsInfo(true, &gps), 0u);
    EXPECT_EQ(mp_writer->SetCamInfo(true, &cam), 0u);
    std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(quiet.find("[STLWRT]"), std::string::npos) << "the switch is off: " << quiet;

    StillWriterMcmd::m_DispFlg = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(mp_writer->SetGpsInfo(true, &gps), 0u);
    EXPECT_EQ(mp_writer->SetCamInfo(true, &cam), 0u);
    // The write runs on the writer's thread. Waiting for its answer puts everything printed before
    // that answer into the capture.
    EXPECT_EQ(Do(StillWriterFilter::CMD_WRITE), 0u);
    StillWriterFilter::WrittenStillInfo written{};
    EXPECT_EQ(mp_writer->GetWrittenStillInfo(&written), 0u);
    EXPECT_EQ(mp_writer->SetCamInfo(false, nullptr), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    StillWriterMcmd::m_DispFlg = false;
    // Each text is searched for on its own, so the order of the lines is not checked. For the
    // buffer address only the tail is matched, since the mapped address can differ from run to
    // run.
    const char* lines[] = {
        "[STLWRT]GPS INFO===================================\r\n",
        "[STLWRT]versionId [2.2.0.0]\r\n",
        "[STLWRT]latitudeRef [1]\r\n",
        "[STLWRT]latitude [35/1 41/1 2250/100]\r\n",
        "[STLWRT]longitude [NONE]\r\n",
        "[STLWRT]mapDatum [WGS-84]\r\n",
        "[STLWRT]dateStamp [2026:12:16]\r\n",
        "[STLWRT]CamInfo is Exist\r\n[STLWRT]CAM INFO==================================\r\n",
        "[STLWRT]FNumber [28/10]\r\n",
        "[STLWRT]exposureTime [NONE]\r\n",
        "[STLWRT]ISOSpeedRatings [400]\r\n",
        "[STLWRT]STILL INFO=================================\r\n",
        "[STLWRT]captureId [0x00000007]\r\n",
        "](PhysToVirt)\r\n",
        "[STLWRT]stillBuffSize [0x00080000]\r\n",
        "[STLWRT]Written Still Info=========================\r\n",
        "[STLWRT]capture_id [0x00000007]\r\n",
        "[STLWRT]file_name []\r\n",
        "[STLWRT]===========================================\r\n",
        "[STLWRT]CamInfo is Invalid\r\n",
    };
    for (const char* line : lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // First and last match are the same position, so the write did not print the GPS block again.
    EXPECT_EQ(out.find("[STLWRT]GPS INFO"), out.rfind("[STLWRT]GPS INFO")) << "one GPS dump";
}

}  // namespace still_joint_test
