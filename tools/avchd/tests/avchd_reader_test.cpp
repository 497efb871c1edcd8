// The AVCHD stream reader in-process on a FAT card: the units the database describes read
// from a stream file into the stream cache and offered on the demultiplexer's plugs (taken
// here by the case), their records, the sizing of I-picture play, the read-time levels, the
// refusals, and the error records.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "flashbackup/backuplib/backup_lib.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/hdavc/hdavc_reader_mcmd.h"
#include "mpr/utils/mpr_util_lock.h"
#include "tools/avchd/avchd_play_graph.h"

namespace avchd_reader_test {

constexpr UInt32 kPacket = 192;
avchdplay::EpListSequence* s_sequence = nullptr;

// What the demultiplexer would take: the offered areas and records, by the case's hand.
struct DmxSide {
    HdAvcTsInputPlug ts;
    DMXInfoInputPlug info;
};

class HdAvcReader : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavcreader", 32, 64);
        dfs = MountedClient();
        // 100 source packets of a stream whose bytes tell where they lie.
        for (UInt32 i = 0; i < 100 * kPacket; ++i) file.push_back(static_cast<char>(i * 7 + i / 251));
        ASSERT_EQ(PutFile(dfs, "\\00000.MTS", file), 0u);
        ASSERT_EQ(dfs->Open("\\00000.MTS", 0x1, &handle), 0u);
        cache.assign(0x100000, 0);
        ASSERT_EQ(StreamCache::Init(), 0u);
    }
    void TearDown() override {
        delete reader;
        reader = nullptr;
        delete indexReader;
        indexReader = nullptr;
        if (database != nullptr) database->Destroy();
        delete database;
        database = nullptr;
        StreamCache::UnsetArea();
        if (handle != 0) dfs->Close(handle, 0);
        dfstest::CardTest::TearDown();
    }

    // The database over units from the given entry points, with a cache of `cacheBytes`; its
    // stream ends at `length` bytes (0: the file's end).
    void MakeDatabase(const std::vector<UInt32>& spns, UInt32 cacheBytes, UInt64 length = 0) {
        ASSERT_EQ(StreamCache::SetArea(cache.data(), cacheBytes), 0u);
        HdAvcDmxInfo m{};
        m.VideoPid = 0x1011;
        m.AudioPid = 0x1100;
        m.m_typeOfVideo = VIDEO_CODEC_AVC;
        m.m_typeOfAudio = AUDIO_CODEC_DOLBY_AC3;
        m.videoFrameDuration = 3003;
        s_sequence = new avchdplay::EpListSequence(spns, length != 0 ? length : file.size(), m, handle, "00000.MTS");
        sequence = s_sequence;
        hdAvcIfo_If::mp_makeSequence = [](UInt32) -> hdAvcIfo_dummySequence* { return s_sequence; };
        database = new hdAvcIfo_If(nullptr, 1);
        hdAvcIfo_If::mp_makeSequence = nullptr;
        ASSERT_EQ(database->GetCreateResult(), 0u);
    }
    // The reader over units from the given entry points, with a cache of `cacheBytes`.
    // `infoNum` records in the demultiplex information list, which suspends the reading when full.
    void Make(const std::vector<UInt32>& spns, UInt32 cacheBytes = 0x100000, UInt64 length = 0, UInt32 infoNum = 128) {
        ASSERT_NO_FATAL_FAILURE(MakeDatabase(spns, cacheBytes, length));
        HdAvcReaderInitParam p{{dfs, nullptr, 0}, nullptr, 0x80000, 0x40000, 0x500, infoNum, infoNum, infoNum / 2, database};
        reader = new HdAvcReaderFilter(&p, 38);
        filter = reader;
        reader->SetCallback(2, &OnEvent, this);
        ASSERT_EQ(reader->ConnectDMXInfoOutputPlug(&dmx.info), 0u);
        ASSERT_EQ(reader->ConnectHdAvcTsOutputPlug(&dmx.ts), 0u);
        ASSERT_EQ(reader->ConnectPiReadDataOutputPlug(&piRead), 0u);
    }
    static HdAvcReadAttributeEp Forward(UInt32 coding = 0, Int32 skip = 1) {
        HdAvcReadAttributeEp a{};
        a.entryId = HdAvcEntryId{0, 1, 1};
        a.skipFrame = skip;
        a.codingType = coding;
        a.b_lastFullFrame = 1;
        a.notifyReadPerformance = 1;
        a.endEp = 0xFFFFFFFF;
        if (skip < 0) a.startEp = 0xFFFFFFFF;
        return a;
    }
    static Int32 OnEvent(unsigned long, unsigned long event, void* param, unsigned long size, bool, void* context) {
        auto* self = static_cast<HdAvcReader*>(context);
        UInt32 code = 0;
        if (param != nullptr && size >= 4) std::memcpy(&code, param, 4);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_events.push_back({static_cast<UInt32>(event), code});
        return 1;
    }
    // The code of the event (a command's completion or a reader event) once it came; ~0 when
    // it did not within 5 s.
    UInt32 Wait(UInt32 event) {
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                for (auto& e : m_events)
                    if (e.first == event) {
                        const UInt32 code = e.second;
                        e.first = 0;
                        return code;
                    }
            }
            MprUtil_SleepMilli(1);
        }
        return 0xFFFFFFFF;
    }
    UInt32 Command(UInt32 command) {
        const UInt32 rc = filter->Control(command);
        return rc != 0 ? rc : Wait(command);
    }
    void Start(const HdAvcReadAttributeEp& a) {
        ASSERT_EQ(reader->SetReadAttribute(&a), 0u);
        ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
        ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    }
    // The records offered now.
    std::vector<HdAvcDmxInfo> Records() {
        BaseList list(256);
        EXPECT_EQ(dmx.info.GetReadPointer(&list), 0u);
        std::vector<HdAvcDmxInfo> out;
        for (UInt32 i = 0; i < list.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            list.Get(i, &p, &size);
            out.push_back(*static_cast<HdAvcDmxInfo*>(p));
        }
        return out;
    }
    // The stream bytes offered now, in order.
    std::string Offered() {
        BaseList list(0x500);
        EXPECT_EQ(dmx.ts.GetReadPointer(&list), 0u);
        std::string out;
        for (UInt32 i = 0; i < list.GetNum(); ++i) {
            void* p = nullptr;
            UInt32 size = 0;
            list.Get(i, &p, &size);
            out.append(static_cast<const char*>(p), size);
        }
        return out;
    }
    // Waits for the reader to stop reading (read end, suspension or error).
    void Settle() {
        for (int i = 0; i < 5000 && filter->GetMode() == BaseMovieReaderFilter::MODE_RUN; ++i) MprUtil_SleepMilli(1);
    }

    dfs_If* dfs = nullptr;
    std::string file;
    UInt32 handle = 0;
    std::vector<UInt8> cache;
    avchdplay::EpListSequence* sequence = nullptr;
    hdAvcIfo_If* database = nullptr;
    HdAvcReaderFilter* reader = nullptr;
    HdAvcIndexReaderFilter* indexReader = nullptr;
    BaseMovieReaderFilter* filter = nullptr;  // the one the commands go to
    DmxSide dmx;
    // The picture-information maker's side: one slot, every record kept.
    struct PiSide {
        PiReadData slot{};
        std::vector<PiReadData> got;
        std::atomic<bool> full{false};  // the maker offers no entry
    } pi;
    PiReadDataInputPlug piRead{&PiPointer, &PiSize, &pi};
    static UInt32 PiPointer(BaseList* list, void* owner) {
        auto* s = static_cast<PiSide*>(owner);
        list->Clear();
        return s->full ? 0 : list->Add(&s->slot, sizeof s->slot);
    }
    static UInt32 PiSize(unsigned long n, void* owner) {
        auto* s = static_cast<PiSide*>(owner);
        if (n == 1) s->got.push_back(s->slot);
        return 0;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<UInt32, UInt32>> m_events;
};

// An attribute while one is pending or in RUN is refused and changes nothing; READY without
// one is refused and leaves none.
TEST_F(HdAvcReader, AttributesAreRefusedWhilePendingOrRunning) {
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    EXPECT_EQ(Command(BaseMovieReaderFilter::CMD_READY), HdAvcReaderFilter::ER_NO_ATTRIBUTE);
    EXPECT_EQ(reader->ReadAttributeStatus(), 0u);
    HdAvcReadAttributeEp a = Forward();
    ASSERT_EQ(reader->SetReadAttribute(&a), 0u);
    HdAvcReadAttributeEp other = Forward(1, 15);
    EXPECT_EQ(reader->SetReadAttribute(&other), HdAvcReaderFilter::ER_REJECTED);
    HdAvcChgReadAttribute change{15, 0, 1, 0, 0, 1};
    EXPECT_EQ(reader->ChgReadAttribute(&change), HdAvcReaderFilter::ER_REJECTED);
    EXPECT_EQ(reader->EpAttribute().codingType, 0u) << "the first stays";
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(reader->SetReadAttribute(&other), HdAvcReaderFilter::ER_REJECTED);
    EXPECT_EQ(reader->ChgReadAttribute(&change), HdAvcReaderFilter::ER_REJECTED);
    EXPECT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), BaseMovieReaderFilter::ER_INVALID_MODE);
}

// Normal speed: each unit read whole, in file order, one record each (the last one the
// demultiplexer's end), one maker record each, the read end; areas released as consumed.
TEST_F(HdAvcReader, UnitsReachThePlugsWithTheirRecordsAndAreReleasedAsConsumed) {
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    Start(Forward());
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 3u);
    const UInt32 sizes[3] = {10 * kPacket, 15 * kPacket, 75 * kPacket};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].InfoType, HdAvcDmxInfo::NORMAL);
        EXPECT_EQ(records[i].size, sizes[i]);
        EXPECT_EQ(records[i].VideoPid, 0x1011u);
        EXPECT_EQ(records[i].AudioPid, 0x1100u);
        EXPECT_EQ(records[i].videoFrameDuration, 3003u);
        EXPECT_TRUE(records[i].b_audioEnable);
        EXPECT_FALSE(records[i].b_onlyI);
        EXPECT_EQ(records[i].b_demuxEnd, i == 2);
    }
    ASSERT_EQ(pi.got.size(), 3u);
    EXPECT_EQ(pi.got[2].readError, 0u);
    EXPECT_EQ(Offered(), file) << "the whole file, in order";
    // Nothing consumed releases nothing; exactly the first area releases it.
    const UInt32 held = reader->HeldAreas();
    EXPECT_EQ(dmx.ts.SetReadSize(0), 0u);
    EXPECT_EQ(reader->HeldAreas(), held);
    BaseList list(0x500);
    ASSERT_EQ(dmx.ts.GetReadPointer(&list), 0u);
    void* p = nullptr;
    UInt32 first = 0;
    ASSERT_EQ(list.Get(0, &p, &first), 0u);
    EXPECT_EQ(dmx.ts.SetReadSize(first), 0u);
    EXPECT_EQ(reader->HeldAreas(), held - 1);
    EXPECT_EQ(reader->DmxReadSize(), 0u);
    // A part of the next is remembered; more than is held is refused.
    EXPECT_EQ(dmx.ts.SetReadSize(kPacket), 0u);
    EXPECT_EQ(reader->DmxReadSize(), kPacket);
    EXPECT_EQ(Offered(), file.substr(first + kPacket));
    EXPECT_EQ(dmx.ts.SetReadSize(cache.size() + 1), HdAvcReaderFilter::ER_TS_READ_SIZE) << "more than the cache holds";
    EXPECT_EQ(dmx.info.SetReadSize(4), HdAvcReaderFilter::ER_DMX_INFO_READ_SIZE);
    EXPECT_EQ(dmx.info.SetReadSize(3), 0u);
    EXPECT_TRUE(Records().empty());
}

// I-picture play: the I part alone, raised to whole packets and kept within the unit, the
// unit then an I-only record without audio; the last unit whole (I part, then the rest) as
// a full-frame unit with the end.
TEST_F(HdAvcReader, IPicturePlayReadsTheIPicturesAndTheLastUnitWhole) {
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    sequence->SetOnlyI(0, 100);              // one packet
    sequence->SetOnlyI(1, 40 * kPacket);     // beyond its unit
    sequence->SetOnlyI(2, 3 * kPacket + 1);  // four packets, then the rest
    Start(Forward(1, 15));
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    const std::vector<HdAvcDmxInfo> r = Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].size, kPacket);
    EXPECT_EQ(r[1].size, 15 * kPacket);
    EXPECT_EQ(r[2].size, 75 * kPacket);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(r[i].b_audioEnable) << i;
    EXPECT_TRUE(r[0].b_onlyI);
    EXPECT_TRUE(r[1].b_onlyI);
    EXPECT_FALSE(r[2].b_onlyI);
    EXPECT_TRUE(r[2].b_demuxEnd);
    EXPECT_EQ(Offered(), file.substr(0, kPacket) + file.substr(10 * kPacket, 15 * kPacket) + file.substr(25 * kPacket));
    ASSERT_EQ(pi.got.size(), 3u);
    EXPECT_EQ(pi.got[0].codingType, 1u) << "I pictures only";
    EXPECT_EQ(pi.got[2].codingType, 0u) << "the last unit is whole";
    EXPECT_EQ(pi.got[2].pbType, 1u);
}

// Reverse I-picture play reaching the first unit goes on in full frames from there, its
// units no longer I-only and none the end.
TEST_F(HdAvcReader, ReverseIPicturePlayAtTheTopSwitchesToFullFrames) {
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    Start(Forward(1, -15));
    Settle();
    EXPECT_TRUE(reader->IsTopFullFrameMode());
    const std::vector<HdAvcDmxInfo> r = Records();
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0].size, 75 * kPacket) << "the last unit first";
    EXPECT_TRUE(r[0].b_onlyI);
    EXPECT_TRUE(r[1].b_onlyI);
    // The first unit is not sent as an I part: the reading starts over at the top in full
    // frames.
    EXPECT_EQ(r[2].size, 10 * kPacket);
    EXPECT_FALSE(r[2].b_onlyI);
    EXPECT_FALSE(r[2].b_demuxEnd);
    EXPECT_EQ(r[3].size, 15 * kPacket);
    EXPECT_FALSE(r[3].b_onlyI);
}

// The read-time level: 32 reads of 240 ms to begin with (7680 ms); reads of 400 ms raise
// it past 8000, 10000 and 12000.
TEST_F(HdAvcReader, ReadTimesOf400MsClimbThroughTheLevels) {
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    EXPECT_EQ(reader->NumOfEpuForReadTime(), 32u);
    EXPECT_EQ(reader->TotalReadEpuTime(), 7680u);
    HdAvcReadAttributeEp a = Forward();
    ASSERT_EQ(reader->SetReadAttribute(&a), 0u);
    std::vector<Int32> levels;
    for (int i = 0; i < 32; ++i) levels.push_back(reader->SetReadStreamTime(400));
    EXPECT_EQ(levels[0], 0);
    EXPECT_EQ(levels[1], 1) << "8000";
    EXPECT_EQ(levels[13], 1);
    EXPECT_EQ(levels[14], 2) << "10080";
    EXPECT_EQ(levels[25], 2);
    EXPECT_EQ(levels[26], 3) << "12000";
    EXPECT_EQ(reader->TotalReadEpuTime(), 32u * 400);
}

// A cache smaller than one unit fails the first read.
TEST_F(HdAvcReader, ACacheSmallerThanAUnitFailsTheFirstRead) {
    ASSERT_NO_FATAL_FAILURE(Make({0}, 0x3000));
    UInt32 remain = 0, total = 0;
    ASSERT_EQ(StreamCache::GetRemainSize(&remain, &total), 0u);
    ASSERT_LT(total, 100 * kPacket);
    Start(Forward());
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_ERROR), HdAvcReaderFilter::ER_UNIT_TOO_LARGE);
}

// A failed read ends the stream with error records: two at normal speed (video and audio),
// one in trick play, and one maker record with its error flag.
TEST_F(HdAvcReader, AReadErrorSendsTwoErrorRecordsAtNormalSpeedAndOneInTrickPlay) {
    struct Case {
        UInt32 coding;
        Int32 skip;
        size_t records;
    };
    for (const Case c : {Case{0, 1, 2}, Case{1, 15, 1}}) {
        SCOPED_TRACE(c.coding);
        if (reader != nullptr) {
            EXPECT_EQ(reader->DisconnectDMXInfoOutputPlug(), 0u);
            EXPECT_EQ(reader->DisconnectHdAvcTsOutputPlug(), 0u);
            EXPECT_EQ(reader->DisconnectPiReadDataOutputPlug(), 0u);
            EXPECT_FALSE(dmx.info.IsConnected());
            EXPECT_FALSE(dmx.ts.IsConnected());
        }
        delete reader;
        reader = nullptr;
        if (database != nullptr) database->Destroy();
        delete database;
        database = nullptr;
        pi.got.clear();
        ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
        sequence->SetFailure(0xA0800001);
        Start(Forward(c.coding, c.skip));
        EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_ERROR), 0x51000204u) << "the database's code, mapped";
        const std::vector<HdAvcDmxInfo> r = Records();
        ASSERT_EQ(r.size(), c.records);
        for (const HdAvcDmxInfo& d : r) EXPECT_EQ(d.InfoType, HdAvcDmxInfo::ERROR);
        EXPECT_EQ(r[0].b_audioEnable, c.coding == 0);
        if (c.records == 2) { EXPECT_TRUE(r[1].b_audioEnable); }
        ASSERT_EQ(pi.got.size(), 1u);
        EXPECT_EQ(pi.got[0].readError, 1u);
        EXPECT_EQ(pi.got[0].codingType, c.coding);
    }
}

// A reader suspended because the picture-information maker had no room looks again half a
// second later (whatever the readers' setting, here a second): room made there reaches it
// as no news.
TEST_F(HdAvcReader, ASuspendedReaderLooksForRoomAgainAfterHalfASecond) {
    const UInt8 second = 100;  // tens of milliseconds
    ASSERT_EQ(BackupLib::SetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, &second), 0u);
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    const UInt8 none = 0;
    ASSERT_EQ(BackupLib::SetEepData(BaseMovieReaderFilter::kCommandWaitItem, 1, &none), 0u);
    pi.full = true;
    Start(Forward());
    for (int i = 0; i < 5000 && reader->GetMode() != BaseMovieReaderFilter::MODE_SUSPEND; ++i) MprUtil_SleepMilli(1);
    ASSERT_EQ(reader->GetMode(), BaseMovieReaderFilter::MODE_SUSPEND);
    ASSERT_TRUE(Records().empty());
    const Int64 start = sys::monotonic_ns();
    pi.full = false;
    for (int i = 0; i < 5000 && Records().empty(); ++i) MprUtil_SleepMilli(1);
    ASSERT_FALSE(Records().empty());
    EXPECT_LT((sys::monotonic_ns() - start) / 1000000, 750);
}

// With message printing on, each suspend and resume check shows its answer and figures, each
// description read and each record handed on is shown.
TEST_F(HdAvcReader, MessagePrintingShowsTheChecksTheDescriptionsAndTheRecords) {
    ASSERT_NO_FATAL_FAILURE(Make({0, 10, 25}));
    const bool msg = HdAvcReaderMcmd::m_msg.GetEnable();
    HdAvcReaderMcmd::m_msg.SetEnable(true);
    ::testing::internal::CaptureStdout();
    pi.full = true;
    Start(Forward());
    for (int i = 0; i < 5000 && reader->GetMode() != BaseMovieReaderFilter::MODE_SUSPEND; ++i) MprUtil_SleepMilli(1);
    pi.full = false;
    const UInt32 end = Wait(BaseMovieReaderFilter::EVT_READ_END);
    Settle();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    HdAvcReaderMcmd::m_msg.SetEnable(msg);
    EXPECT_EQ(end, 0u);
    for (const char* line :
         {"-- CheckNeedToSuspend ", "needSuspent : true\r\n", "needSuspent : false\r\n", "cacheFull   : false\r\n",
          "buffer      : ", "dmxInfo     : ", "pireadData  : 0\r\n", "streamList  : ", "errCd       : 0x00000000\r\n",
          "-- CheckNeedToResume ", "needResume  : true\r\n", "-- Read Stream Info ----- 3\r\n", " [READ_INFO]\r\n",
          "  fileName        : 00000.MTS\r\n", " [STREAM_INFO]\r\n", " [EP_INFO]\r\n", "  b_nextEP : false\r\n",
          "-- HdAvcDmxInfo ", "  size                  : 0x00003840\r\n", "  b_demuxEnd            : true\r\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
}

// A read error with one record short of a full list: the first error record fills it and
// the second is refused; the stretch before them, not yet taken, keeps its record.
TEST_F(HdAvcReader, AnErrorRecordFindingTheListFullLeavesTheRecordsBeforeIt) {
    // The second unit begins past the end of the file.
    ASSERT_NO_FATAL_FAILURE(Make({0, 110}, 0x100000, 120 * kPacket, 2));
    Start(Forward());
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_ERROR), HdAvcReaderFilter::ER_CACHE_READ) << "the read's own code";
    const std::vector<HdAvcDmxInfo> r = Records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].InfoType, HdAvcDmxInfo::NORMAL);
    EXPECT_EQ(r[0].size, 100 * kPacket) << "the first unit, cut by the file's end";
    EXPECT_EQ(r[1].InfoType, HdAvcDmxInfo::ERROR);
    EXPECT_FALSE(r[1].b_onlyI);
    EXPECT_EQ(Offered(), file) << "the first unit's bytes stay offered";
}

// ---- the index reader ----

class HdAvcIndexReader : public HdAvcReader {
protected:
    void MakeIndex(const std::vector<UInt32>& spns, UInt32 cacheBytes = 0x100000, UInt64 length = 0) {
        ASSERT_NO_FATAL_FAILURE(MakeDatabase(spns, cacheBytes, length));
        const HdAvcIndexReaderFilter::HdAvcReaderInitParam p{{dfs, nullptr, 0}, 0x500, 128, &database};
        indexReader = new HdAvcIndexReaderFilter(&p, 39);
        filter = indexReader;
        indexReader->SetCallback(1, &OnEvent, this);
        ASSERT_EQ(indexReader->ConnectDMXInfoOutputPlug(&dmx.info), 0u);
        ASSERT_EQ(indexReader->ConnectHdAvcTsOutputPlug(&dmx.ts), 0u);
        ASSERT_EQ(indexReader->ConnectPiReadDataOutputPlug(&piRead), 0u);
    }
    static constexpr HdAvcIndexEntryId kEntry{0, 1, 1};
};

// READY without an attribute fails and a second attribute before READY is refused, the
// first kept: its one entry point (the last at or before the time offset) is read, its I
// part alone, as the stream's only unit, without audio; no attribute is taken while reading.
TEST_F(HdAvcIndexReader, OneAttributeAtATimeGivesTheEntryPointAtItsTime) {
    ASSERT_NO_FATAL_FAILURE(MakeIndex({0, 10, 25}));
    EXPECT_EQ(Command(BaseMovieReaderFilter::CMD_READY), HdAvcIndexReaderFilter::ER_NO_ATTRIBUTE);
    sequence->SetOnlyI(1, 7 * kPacket);
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{3003}), 0u);
    EXPECT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{0}), HdAvcIndexReaderFilter::ER_REJECTED);
    EXPECT_EQ(indexReader->SetReadAttribute(kEntry, UInt32{1}), HdAvcIndexReaderFilter::ER_REJECTED);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    Settle();
    EXPECT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{0}), HdAvcIndexReaderFilter::ER_REJECTED) << "not stopped";
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].InfoType, HdAvcDmxInfo::NORMAL);
    EXPECT_EQ(records[0].size, 7 * kPacket);
    EXPECT_TRUE(records[0].b_demuxEnd);
    EXPECT_TRUE(records[0].b_onlyI);
    EXPECT_FALSE(records[0].b_audioEnable);
    EXPECT_EQ(records[0].m_typeOfVideo, VIDEO_CODEC_AVC);
    EXPECT_EQ(Offered().substr(0, 7 * kPacket), file.substr(10 * kPacket, 7 * kPacket)) << "the second unit's I part";
    ASSERT_EQ(pi.got.size(), 1u);
    EXPECT_EQ(pi.got[0].codingType, 1u);
    EXPECT_EQ(pi.got[0].pbType, 1u);
    EXPECT_EQ(pi.got[0].readError, 0u);
    EXPECT_EQ(sequence->Given(), 1u);
}

// An I picture of one byte is read as one source packet, which its record covers.
TEST_F(HdAvcIndexReader, AOneByteIPictureIsReadAsOneSourcePacket) {
    ASSERT_NO_FATAL_FAILURE(MakeIndex({0, 10, 25}));
    sequence->SetOnlyI(0, 1);
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{0}), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size, kPacket);
    const std::string offered = Offered();
    EXPECT_EQ(offered.size(), records[0].size);
    EXPECT_EQ(offered.substr(0, kPacket), file.substr(0, kPacket));
}

// A database whose last entry point runs past the end of a cut stream file: the record covers
// the bytes read, so that the demultiplexer does not wait for bytes that never come.
TEST_F(HdAvcIndexReader, AnIPictureCutByTheFilesEndIsDescribedAsFarAsItWasRead) {
    ASSERT_NO_FATAL_FAILURE(MakeIndex({0, 10, 25}, 0x100000, 120 * kPacket));
    sequence->SetOnlyI(2, 90 * kPacket);
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{2 * 3003}), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].InfoType, HdAvcDmxInfo::NORMAL);
    const std::string offered = Offered();
    EXPECT_EQ(offered.size(), 75 * kPacket);
    EXPECT_EQ(records[0].size, offered.size());
    EXPECT_EQ(offered, file.substr(25 * kPacket));
}

// A face attribute reads the face and the chapter's resolution at READY (none before), and
// shows the face's entry point.
TEST_F(HdAvcIndexReader, AFaceAttributeReadsItsFaceInformation) {
    ASSERT_NO_FATAL_FAILURE(MakeIndex({0, 10, 25}));
    HdAvcIndexFaceInfo face{};
    EXPECT_EQ(indexReader->GetFaceInfo(&face), HdAvcIndexReaderFilter::ER_SEQUENCE);
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt32{2}), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(indexReader->GetFaceInfo(&face), 0u);
    EXPECT_EQ(face.resolutionH, 1920);
    EXPECT_EQ(face.resolutionV, 1080);
    EXPECT_EQ(face.height, 1080 * 3 / 16);
    EXPECT_EQ(face.width, 1920 * 3 / 16);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Offered().substr(0, kPacket), file.substr(25 * kPacket, kPacket));
    EXPECT_EQ(Command(BaseMovieReaderFilter::CMD_STOP), 0u);
    EXPECT_EQ(indexReader->GetFaceInfo(&face), HdAvcIndexReaderFilter::ER_SEQUENCE) << "cleared by the stop";
}

// A description the database cannot give fails the read with its code mapped, one error
// record and one maker record with the error flag.
TEST_F(HdAvcIndexReader, ADatabaseFailureSendsOneErrorRecord) {
    ASSERT_NO_FATAL_FAILURE(MakeIndex({0, 10, 25}));
    sequence->SetFailure(0xA0800001);
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{0}), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_ERROR), 0x51000204u);
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].InfoType, HdAvcDmxInfo::ERROR);
    EXPECT_TRUE(records[0].b_onlyI);
    ASSERT_EQ(pi.got.size(), 1u);
    EXPECT_EQ(pi.got[0].readError, 1u);
    EXPECT_EQ(pi.got[0].codingType, 1u);
}

// The next content while the last one's picture still fills the cache: the pause takes the
// new attribute, its read finds the cache full and suspends; once the demultiplexer consumed
// the first picture the same entry point is read without asking the database again.
TEST_F(HdAvcIndexReader, AFullCacheSuspendsAndTheSameEntryPointIsReadAfterTheResume) {
    // Units of two thirds of what the cache holds: one fits, two do not.
    ASSERT_EQ(StreamCache::SetArea(cache.data(), 0x3000), 0u);
    UInt32 remain = 0, total = 0;
    ASSERT_EQ(StreamCache::GetRemainSize(&remain, &total), 0u);
    ASSERT_EQ(StreamCache::UnsetArea(), 0u);
    const UInt32 k = total / kPacket * 2 / 3;
    ASSERT_GT(k, 0u);
    ASSERT_LE(3 * k, 100u);
    ASSERT_NO_FATAL_FAILURE(MakeIndex({0, k, 2 * k}, 0x3000));
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{0}), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_READY), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_RUN), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    Settle();
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_PAUSE), 0u);
    ASSERT_EQ(indexReader->SetReadAttribute(kEntry, UInt64{3003}), 0u);
    ASSERT_EQ(Command(BaseMovieReaderFilter::CMD_PAUSE_RELEASE), 0u);
    for (int i = 0; i < 2000 && sequence->Given() < 2; ++i) MprUtil_SleepMilli(1);
    Settle();
    EXPECT_EQ(sequence->Given(), 2u);
    ASSERT_EQ(Records().size(), 1u) << "the second waits for room";
    const std::string first = Offered();
    ASSERT_GE(first.size(), k * kPacket);
    EXPECT_EQ(first.substr(0, k * kPacket), file.substr(0, k * kPacket));
    ASSERT_EQ(dmx.ts.SetReadSize(first.size()), 0u);
    ASSERT_EQ(dmx.info.SetReadSize(1), 0u);
    EXPECT_EQ(Wait(BaseMovieReaderFilter::EVT_READ_END), 0u);
    const std::vector<HdAvcDmxInfo> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_GE(records[0].size, k * kPacket);
    EXPECT_EQ(Offered().substr(0, k * kPacket), file.substr(k * kPacket, k * kPacket));
    EXPECT_EQ(sequence->Given(), 2u) << "no second description for the same entry point";
}

}  // namespace avchd_reader_test
