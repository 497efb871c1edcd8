// The AVCHD writer on a FAT32 card through the medium's database, the case playing the
// multiplexer at the writer's plugs: each entry point's date caption from the database goes
// into the room after its intra picture, cut at the room's end; a database without
// captions leaves the rooms as they are; a failed caption stops the recording with the
// writer's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/hdavc/tests/hdavc_db_card.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/base/register_avi_thumbnail/avchd/avchd_register_avi_thumbnail.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"
#include "mpr/filter/write/hdavc/tests/hdavc_writer_on_card.h"

namespace hdavc_writer_card_test {

constexpr UInt32 kPacket = 192;
constexpr UInt32 kRoomAt = 10;  // packets from a unit's start to its graphics room
constexpr int kWait = 20000;

struct PgScript {
    UInt32 answer = 0;
    UInt32 leastBuf = 0x2000;
    UInt32 room = 32;
    std::vector<UInt8> list;  // what GetPgStream puts into the writer's buffer
    std::vector<UInt32> numbers, times;
    // RegisterContent: its answer and what each call was given (content bytes, thumbnail).
    UInt32 registerAnswer = 0;
    std::vector<std::vector<UInt8>> registered;
    std::vector<const void*> thumbnails;
    // What GetContentRecorded gave the writer for its last content.
    std::vector<UInt8> recorded;
    // GetUnwrittenFileInfo: its answer and, when 0, the record it gives.
    UInt32 unwrittenAnswer = 0;
    hdAvcIfo_UnwrittenFileInfo unwritten{7, 0x31000, 2, 0x8000, 3};
};
PgScript* g_script = nullptr;

class PgSequence : public hdAvcIfo_Sequence {
public:
    explicit PgSequence(UInt32 type) : hdAvcIfo_Sequence(type) {}
    UInt32 GetRecInformation(hdAvcIfo_RecInformation* info) override {
        UInt32 rc = hdAvcIfo_Sequence::GetRecInformation(info);
        info->leastGraphicsBufSize = g_script->leastBuf;
        info->maxGraphicsPacketCnt = g_script->room;
        return rc;
    }
    UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32, const void*, void* out) override {
        g_script->numbers.push_back(number);
        g_script->times.push_back(timeLow);
        const size_t n = g_script->list.size() < g_script->leastBuf ? g_script->list.size() : g_script->leastBuf;
        if (g_script->answer == 0) std::memcpy(out, g_script->list.data(), n);
        return g_script->answer;
    }
    // The database's record of the content, with a play-list number that cannot be taken
    // for a cleared field.
    UInt32 GetContentRecorded(void* out, UInt32 back) override {
        UInt32 rc = hdAvcIfo_Sequence::GetContentRecorded(out, back);
        if (rc != 0) return rc;
        ContentRecorded record{};
        std::memcpy(&record, out, sizeof record);
        record.playListNo = 0x2A;
        record.markId = 0x13;
        std::memcpy(out, &record, sizeof record);
        const auto* bytes = static_cast<const UInt8*>(out);
        g_script->recorded.assign(bytes, bytes + sizeof record);
        return 0;
    }
    UInt32 GetUnwrittenFileInfo(void* info) override {
        if (g_script->unwrittenAnswer == 0) *static_cast<hdAvcIfo_UnwrittenFileInfo*>(info) = g_script->unwritten;
        return g_script->unwrittenAnswer;
    }
    UInt32 RegisterContent(const void* content, const void* thumbnail, UInt32, const void*, const void*, UInt32,
                           const void*, UInt32, const void*) override {
        const auto* bytes = static_cast<const UInt8*>(content);
        g_script->registered.emplace_back(bytes, bytes + BaseRegisterAviThumbnail::kContentInfoSize);
        g_script->thumbnails.push_back(thumbnail);
        return g_script->registerAnswer;
    }
};

hdAvcIfo_dummySequence* make_sequence(UInt32 type) { return new PgSequence(type); }

// A null source packet the multiplexer would have left: its arrival stamp is its number.
void null_packet(UInt8* p, UInt32 number) {
    std::memcpy(p, &number, 4);
    p[4] = 0x47;
    p[5] = 0x1F;
    p[6] = 0xFF;
    p[7] = 0x10;
    std::memset(p + 8, static_cast<int>(number & 0xFF), 184);
}

class HdAvcWriterCard : public hdavctest::DbCardTest {
protected:
    void SetUp() override {
        g_script = &m_script;
        StartDb("hdavc-writer-card", make_sequence);
        if (HasFatalFailure()) return;
        mp_ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRingBytes));
        mp_writer = hdavctest::make_writer(mp_ring, kRingBytes, mp_dfs, m_remcap.GetRemcapIfForWriterInstance(), &mp_api);
        mp_writer->SetCallback(0, &MovieWriterEvents::Receive, &m_events);
    }
    void TearDown() override {
        delete mp_writer;
        EndDb();
        std::free(mp_ring);
        g_script = nullptr;
        dfstest::CardTest::TearDown();
    }
    UInt32 Command(UInt32 command) {
        const UInt32 before = m_events.Count(command);
        mp_writer->Control(command);
        EXPECT_TRUE(m_events.WaitFor(command, before + 1, kWait)) << std::hex << command;
        return m_events.Get(command, before).word0;
    }
    // One recording of `units` entry-point units of `packets` source packets each, one
    // unit a recording unit; the stream file's bytes, or "" when it did not end.
    std::string Record(UInt32 units, UInt32 packets, bool toTheEnd = true) {
        HdAvcWriterFilter::WriteAttribute attribute{};
        attribute.recMode = 17;
        attribute.audioChannelNum = 2;
        attribute.aspectRatio = 1;
        attribute.pgType = 1;
        EXPECT_EQ(mp_writer->SetWriteAttribute(&attribute), 0u);
        EXPECT_EQ(Command(BaseMovieWriterFilter::CMD_READY), 0u);
        HdAvcWriterFilter::RecParam param{};
        EXPECT_EQ(mp_writer->GetRecParam(&param), 0u);
        EXPECT_EQ(param.pgPid, 0x1200u);
        EXPECT_EQ(Command(BaseMovieWriterFilter::CMD_RUN), 0u);
        const UInt32 ends = m_events.Count(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT);
        const UInt32 registered = m_events.Count(BaseMovieWriterFilter::EVT_REGIST_END_CONTENT_INFO);
        UInt32 number = 0;
        for (UInt32 u = 0; u < units; ++u) {
            pub_MuxDmx::RecEpInfo ep{};
            ep.firstRefEndAddressOffset = kRoomAt;
            ep.startPts31_0 = 90000 + 15015 * u;
            RuvTable::RuvInfo ruv{};
            ruv.firstRuv = u == 0;
            ruv.lastRuv = u + 1 == units;
            const UInt32 first = number;
            if (!hdavctest::feed_unit(
                    mp_writer, packets, [first](UInt8* p, UInt32 i) { null_packet(p, first + i); }, ep, ruv))
                return "";
            number += packets;
        }
        mp_writer->Control(BaseMovieWriterFilter::CMD_STOP);
        if (!toTheEnd) return "";
        const bool ended =
            m_events.WaitFor(BaseMovieWriterFilter::EVT_WRITE_END_LAST_RECORDING_UNIT, ends + 1, kWait) &&
            m_events.WaitFor(BaseMovieWriterFilter::EVT_REGIST_END_CONTENT_INFO, registered + 1, kWait);
        if (!ended) return "";
        std::string name = "\\AVCHD\\BDMV\\STREAM\\0000" + std::to_string(m_recordings++) + ".MTS";
        return dfstest::ReadCardFile(mp_dfs, name.c_str());
    }
    static const UInt8* Packet(const std::string& file, UInt32 n) {
        return reinterpret_cast<const UInt8*>(file.data()) + n * kPacket;
    }
    // The packet as the case wrote it: its stamp, sync byte and null payload.
    static bool Untouched(const std::string& file, UInt32 n) {
        UInt8 expected[kPacket];
        null_packet(expected, n);
        return file.size() >= (n + 1) * kPacket && std::memcmp(Packet(file, n), expected, kPacket) == 0;
    }

    static constexpr UInt32 kRingBytes = 1u << 20;
    PgScript m_script;
    UInt8* mp_ring = nullptr;
    DscMp4Remcap m_remcap;
    HdAvcWriterFilter* mp_writer = nullptr;
    MovieWriterEvents m_events;
    UInt32 m_recordings = 0;
};

TEST_F(HdAvcWriterCard, EachEntryPointsCaptionFillsTheRoomAfterItsIntraPictureAndStopsAtItsEnd) {
    // Entries of 184, 183 and 100 bytes: no adaptation field, one of length 0, one of 83
    // with 82 stuffing bytes.
    m_script.list = hdavctest::pes_list({184, 183, 100});
    // With the writer's messages on: its records and the captions' lists are printed too.
    const bool messages = HdAvcWriterMcmd::m_monFlagMsg;
    HdAvcWriterMcmd::m_monFlagMsg = true;
    const std::string file = Record(2, 60);
    HdAvcWriterMcmd::m_monFlagMsg = messages;
    ASSERT_EQ(file.size(), 2u * 60 * kPacket);
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    ASSERT_EQ(m_script.numbers, (std::vector<UInt32>{0, 1})) << "one caption an entry point, numbered on";
    EXPECT_EQ(m_script.times, (std::vector<UInt32>{90000, 105015}));
    for (UInt32 unit = 0; unit < 2; ++unit) {
        SCOPED_TRACE(unit);
        const UInt32 room = unit * 60 + kRoomAt;
        for (UInt32 n = unit * 60; n < room; ++n) EXPECT_TRUE(Untouched(file, n)) << n;
        for (UInt32 k = 0; k < 3; ++k) {
            const UInt8* p = Packet(file, room + k);
            UInt32 stamp = 0;
            std::memcpy(&stamp, p, 4);
            EXPECT_EQ(stamp, room + k) << "the arrival stamp stays the multiplexer's";
            EXPECT_EQ(p[4], 0x47);
            EXPECT_EQ(p[5], 0x40 | 0x12) << "the entry's first packet starts its unit";
            EXPECT_EQ(p[6], 0x00);
            const UInt8 cc = static_cast<UInt8>((unit * 3 + k) & 0x0F);
            EXPECT_EQ(p[7], (k == 0 ? 0x10 : 0x30) | cc) << "the counter runs on across units";
        }
        const UInt8* p = Packet(file, room);
        EXPECT_EQ(p[8], 1);
        EXPECT_EQ(p[8 + 183], 184);
        p = Packet(file, room + 1);
        EXPECT_EQ(p[8], 0) << "183 bytes: adaptation_field_length 0";
        EXPECT_EQ(p[9], 1);
        p = Packet(file, room + 2);
        EXPECT_EQ(p[8], 83);
        EXPECT_EQ(p[9], 0);
        for (int i = 10; i < 10 + 82; ++i) EXPECT_EQ(p[i], 0xFF) << i;
        EXPECT_EQ(p[92], 1);
        EXPECT_EQ(p[191], 100);
        for (UInt32 n = room + 3; n < unit * 60 + 60; ++n) EXPECT_TRUE(Untouched(file, n)) << n;
    }

    // A caption longer than the room of 4 packets is cut there; the stream after the room
    // and the recording are kept.
    m_script.room = 4;
    m_script.list = hdavctest::pes_list({184 * 10});
    const std::string cut = Record(1, 40);
    ASSERT_EQ(cut.size(), 40u * kPacket);
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    for (UInt32 k = 0; k < 4; ++k) {
        EXPECT_EQ(Packet(cut, kRoomAt + k)[5] & 0x1F, 0x12) << k;
        EXPECT_EQ(Packet(cut, kRoomAt + k)[7], 0x10 | k) << "a new recording counts from 0";
    }
    for (UInt32 n = kRoomAt + 4; n < 40; ++n) EXPECT_TRUE(Untouched(cut, n)) << n;
}

TEST_F(HdAvcWriterCard, ASmallGraphicsBufferOrADatabaseWithoutCaptionsLeavesTheRoomsAndAFailureStops) {
    m_script.list = hdavctest::pes_list({100});
    m_script.leastBuf = 27;
    const std::string small = Record(1, 30);
    ASSERT_EQ(small.size(), 30u * kPacket);
    EXPECT_TRUE(m_script.numbers.empty()) << "a buffer under 28 bytes asks for no caption";
    for (UInt32 n = 0; n < 30; ++n) EXPECT_TRUE(Untouched(small, n)) << n;

    m_script.leastBuf = 28;
    m_script.list = hdavctest::pes_list({0});  // 28 bytes: one entry, empty
    const std::string least = Record(1, 30);
    ASSERT_EQ(least.size(), 30u * kPacket);
    EXPECT_EQ(m_script.numbers.size(), 1u) << "28 bytes ask";

    // Not carried out by the database: asked once a recording, the rooms stay.
    m_script.numbers.clear();
    m_script.leastBuf = 0x2000;
    m_script.answer = 0xa0100001;
    const std::string none = Record(3, 30);
    ASSERT_EQ(none.size(), 90u * kPacket);
    EXPECT_EQ(m_script.numbers.size(), 1u);
    for (UInt32 n = 0; n < 90; ++n) EXPECT_TRUE(Untouched(none, n)) << n;
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);

    // A failing caption stops the recording with the writer's code for the database's.
    m_script.answer = 0xa0400001;
    const UInt32 errors = m_events.Count(BaseMovieWriterFilter::EVT_ERROR);
    const UInt32 before = m_events.Count(BaseMovieWriterFilter::CMD_FORCE_STOP);
    Record(1, 30, false);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_ERROR, errors + 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMovieWriterFilter::EVT_ERROR, errors).word0, 0x56000602u);
    mp_writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, before + 1, kWait));
    EXPECT_EQ(mp_writer->GetState(), BaseMovieWriterFilter::MODE_STOP);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

// The registration worker on its own: what each register type and database answer become.
TEST_F(HdAvcWriterCard, TheRegistrationWorkerRegistersOnlyFinishedContentsAndConvertsTheDatabasesCodes) {
    struct Row {
        UInt32 type, answer, result;
        bool asked;
    } const rows[] = {
        {0, 0xA0400002, 0, false}, {2, 0, 0, false}, {1, 0, 0, true},
        {1, 0xA0400002, 0x5600310E, true}, {1, 0xA0100006, 0x56003109, true}, {1, 0xA0200001, 0x56003107, true},
        {1, 0xA0400001, 0x56003108, true}, {1, 0xA0800001, 0x5600310A, true}, {1, 0x12345678, 0x56003203, true},
    };
    AvchdRegisterAviThumbnail worker(&mp_api, 61);
    MovieWriterEvents answers;
    worker.SetCallback(1, &MovieWriterEvents::Receive, &answers);
    UInt8 thumbnail[16] = {};
    UInt32 n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type << " answer 0x" << std::hex << row.answer);
        m_script.registerAnswer = row.answer;
        const size_t calls = m_script.registered.size();
        BaseRegisterAviThumbnail::REGISTER_PARAM param{};
        param.registerType = row.type;
        param.contentInfo[0] = static_cast<UInt8>(0xA0 + n);
        param.thumbnail = thumbnail;
        ASSERT_EQ(worker.SetRegisterParam(&param), 0u);
        ASSERT_EQ(worker.Control(BaseRegisterAviThumbnail::CMD_REGISTER), 0u);
        ASSERT_TRUE(answers.WaitFor(BaseRegisterAviThumbnail::CMD_REGISTER, ++n, kWait));
        EXPECT_EQ(answers.Get(BaseRegisterAviThumbnail::CMD_REGISTER, n - 1).word0, row.result);
        ASSERT_EQ(m_script.registered.size(), calls + (row.asked ? 1 : 0));
        if (row.asked) {
            EXPECT_EQ(m_script.registered.back()[0], 0xA0 + n - 1) << "the content's bytes";
            EXPECT_EQ(m_script.thumbnails.back(), thumbnail);
        }
    }
    // A medium whose database object is gone.
    hdAvcIfo_If* none = nullptr;
    AvchdRegisterAviThumbnail orphan(&none, 61);
    MovieWriterEvents lost;
    orphan.SetCallback(1, &MovieWriterEvents::Receive, &lost);
    BaseRegisterAviThumbnail::REGISTER_PARAM param{};
    param.registerType = 1;
    ASSERT_EQ(orphan.SetRegisterParam(&param), 0u);
    ASSERT_EQ(orphan.Control(BaseRegisterAviThumbnail::CMD_REGISTER), 0u);
    ASSERT_TRUE(lost.WaitFor(BaseRegisterAviThumbnail::CMD_REGISTER, 1, kWait));
    EXPECT_EQ(lost.Get(BaseRegisterAviThumbnail::CMD_REGISTER, 0).word0, 0x5600310Au);
}

// The writer registers each recording once it is written; a database that refuses the
// registration stops the writer with its medium code.
TEST_F(HdAvcWriterCard, EachRecordingIsRegisteredInTheDatabaseAndARefusalStopsTheWriter) {
    m_script.answer = 0xa0100001;  // no captions
    const std::string first = Record(2, 30);
    ASSERT_EQ(first.size(), 60u * kPacket);
    ASSERT_EQ(m_script.registered.size(), 1u) << "one registration a recording";
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    ASSERT_FALSE(m_script.recorded.empty()) << "the writer asked the database for the content";
    const std::vector<UInt8>& content = m_script.registered[0];
    EXPECT_TRUE(std::equal(m_script.recorded.begin(), m_script.recorded.end(), content.begin()))
        << "the database's own record is registered, field for field";

    m_script.registerAnswer = 0xA0400002;
    const UInt32 errors = m_events.Count(BaseMovieWriterFilter::EVT_ERROR);
    Record(1, 30, false);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_ERROR, errors + 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMovieWriterFilter::EVT_ERROR, errors).word0, 0x56000704u)
        << "the worker's 0x5600310E as the writer's medium code";
    EXPECT_EQ(m_script.registered.size(), 2u);
    const UInt32 before = m_events.Count(BaseMovieWriterFilter::CMD_FORCE_STOP);
    mp_writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, before + 1, kWait));
    EXPECT_EQ(mp_writer->GetState(), BaseMovieWriterFilter::MODE_STOP);
    std::string fsck;
    EXPECT_EQ(fsystest::fsck(m_image, false, &fsck), 0) << fsck;
}

// The end of a recording hands the capacity figures the recording's chapters and what the
// database would still write; a database that cannot tell stops the writer with its code.
TEST_F(HdAvcWriterCard, TheLastUnitGivesTheCapacityFiguresTheUnwrittenFilesAndAFailureStops) {
    UInt32 info[6] = {};
    EXPECT_FALSE(mp_writer->GetRemainCalcInfo(info)) << "nothing before a recording ends";
    m_script.answer = 0xa0100001;  // no captions
    ASSERT_EQ(Record(2, 30).size(), 60u * kPacket);
    EXPECT_EQ(m_events.Count(BaseMovieWriterFilter::EVT_ERROR), 0u);
    UInt32 chapters = 0;
    ASSERT_EQ(mp_api->GetChapterCnt(0, 0xFFFFFFFFu, &chapters), 0u);
    ASSERT_TRUE(mp_writer->GetRemainCalcInfo(info));
    EXPECT_EQ(std::vector<UInt32>(info, info + 6), (std::vector<UInt32>{chapters, 7, 0x31000, 2, 0x8000, 3}));

    m_script.unwrittenAnswer = 0xa0810001;
    const UInt32 errors = m_events.Count(BaseMovieWriterFilter::EVT_ERROR);
    Record(1, 30, false);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::EVT_ERROR, errors + 1, kWait));
    EXPECT_EQ(m_events.Get(BaseMovieWriterFilter::EVT_ERROR, errors).word0, 0x5a000110u);
    const UInt32 before = m_events.Count(BaseMovieWriterFilter::CMD_FORCE_STOP);
    mp_writer->Control(BaseMovieWriterFilter::CMD_FORCE_STOP);
    ASSERT_TRUE(m_events.WaitFor(BaseMovieWriterFilter::CMD_FORCE_STOP, before + 1, kWait));
    EXPECT_EQ(mp_writer->GetState(), BaseMovieWriterFilter::MODE_STOP);
}

}  // namespace hdavc_writer_card_test
