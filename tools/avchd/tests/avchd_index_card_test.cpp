// The index reader and demultiplexer on a card whose AVCHD database holds several recorded
// contents: each thumbnail's entry point is found by the database's playback side from the
// content's chapter, read from its own stream file and reaches the decoder as that entry
// point's picture.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/utils/mpr_util_lock.h"
#include "tools/avchd/avchd_play_graph.h"
#include "tools/avchd/avchd_recording.h"
#include "tools/avchd/tests/ts_builder.h"

namespace avchd_index_card_test {

using avchd_ts::Bytes;
using avchd_ts::TsBuilder;

constexpr UInt32 kContents = 3;
constexpr UInt32 kEntryPoints = 4;
constexpr UInt32 kUnitPackets = 6;

// The picture of entry point n of content k: bytes no other picture has.
Bytes PictureOf(UInt32 k, UInt32 n) {
    Bytes b(120);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<UInt8>((k * 16 + n) * 13 + i * 5);
    return b;
}

// Content k's stream: each unit one video PES packet of its picture, then null packets.
Bytes StreamOf(UInt32 k) {
    TsBuilder ts;
    for (UInt32 n = 0; n < kEntryPoints; ++n) {
        const UInt64 pts = 900000 + n * 90000ULL;
        ts.Pes(0x1011, 0xE0, pts + 3003, pts, PictureOf(k, n));
        while (ts.Spn() < (n + 1) * kUnitPackets) ts.Packet(0x1FFF, false, Bytes(184, 0xFF));
    }
    return ts.bytes;
}

// Every content's entry points: a second apart from 10 s, one unit each.
std::vector<avchd::EntryPoint> PointsOf() {
    std::vector<avchd::EntryPoint> points;
    for (UInt32 n = 0; n < kEntryPoints; ++n) points.push_back({900000 + n * 90000ULL, n * kUnitPackets, 1});
    return points;
}

struct Pictures : avchdplay::Listener {
    void OnVideoBytes(const UInt8* b, UInt32 n) override { video.insert(video.end(), b, b + n); }
    void OnAudioBytes(const UInt8*, UInt32 n) override { audioBytes += n; }
    void OnVideo(const DecodeVideoInfo& info) override {
        records.push_back(info);
        if (info.infoType == 3) ended = true;
    }
    void OnAudio(const DecodeAudioInfo&) override {}
    void OnPi(const PiDemuxData&) override {}
    Bytes video;
    UInt32 audioBytes = 0;
    std::vector<DecodeVideoInfo> records;
    std::atomic<bool> ended{false};  // an end record came
};

// The picture-information side of the reader as a busy machine may run it: the reader's
// thread, handing on an entry point's record (after its demultiplex record, before it reports
// anything), is held there until the decoder has had the end record and the demultiplexer has
// stopped, and 20 ms more. The reader's read end then comes after the demultiplexer's end.
class LateHandOver {
public:
    LateHandOver(const Pictures* pictures, const BaseDemultiplexFilter* dmx) : mp_pictures(pictures), mp_dmx(dmx) {}
    PiReadDataInputPlug plug{&Slot, &Taken, this};
    bool Held() const { return mb_held.load(); }

private:
    static UInt32 Slot(BaseList* list, void* owner) {
        auto* self = static_cast<LateHandOver*>(owner);
        list->Clear();
        return list->Add(&self->m_slot, sizeof self->m_slot);
    }
    static UInt32 Taken(unsigned long n, void* owner) {
        auto* self = static_cast<LateHandOver*>(owner);
        if (n != 1 || self->mb_held) return 0;
        self->mb_held = true;
        for (int waited = 0; waited < 10000; ++waited) {
            if (self->mp_pictures->ended && self->mp_dmx->GetState() == BaseDemultiplexFilter::ST_STOP) break;
            MprUtil_SleepMs(1);
        }
        MprUtil_SleepMs(20);
        return 0;
    }
    const Pictures* mp_pictures;
    const BaseDemultiplexFilter* mp_dmx;
    PiReadData m_slot{};
    std::atomic<bool> mb_held{false};
};

class AvchdIndexCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("avchd-index", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});
        testing::internal::CaptureStdout();
        database = new hdAvcIfo_If(nullptr, 2);
        ASSERT_EQ(database->Load(dfs, 1, 2), 0u);
        ASSERT_NO_FATAL_FAILURE(Record());
    }
    void TearDown() override {
        delete graph;
        graph = nullptr;
        delete sink;
        sink = nullptr;
        delete database;
        database = nullptr;
        StreamCache::UnsetArea();
        // The console's lines, and with them the failures' messages, only for a failing case.
        const std::string printed = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(printed.c_str(), stdout);
        m_backup.Stop();
        CardTest::TearDown();
    }
    // The contents recorded as chapters 1-3 of title 1, each its own clip, written out.
    void Record() {
        hdAvcIfo* front = database->GetSequence()->GetLib()->GetHdAvcIfo();
        ASSERT_EQ(front->GetTools()->CreateBdmvDirs(), 0u);
        for (UInt32 k = 0; k < kContents; ++k) {
            const char* what = "";
            char clip[6] = {};
            const UInt32 rc = avchd::RecordClip(
                *front->GetDB(), 2, PointsOf(),
                [k](hdAvcIfo_File& file, const char* name, UInt64* length) {
                    const Bytes stream = StreamOf(k);
                    UInt32 r = file.Open(name, 2, 0);
                    if (r == 0) r = file.Write(stream.data(), static_cast<UInt32>(stream.size()));
                    const UInt32 closed = file.Close();
                    *length = stream.size();
                    return r != 0 ? r : closed;
                },
                false, clip, &what);
            ASSERT_EQ(rc, 0u) << what;
        }
        // The second content saw one face, 2.5 s in: its clip made again with a face table.
        hdAvcIfo_DB& db = *front->GetDB();
        char name[6] = {};
        std::memcpy(name, db.GetClipInfo(1)->GetName(), 5);
        ASSERT_EQ(db.ReleaseClipInfo(1), 0u);
        ClpiParam param = hdAvcIfo_Clpi::RecordingParam(2);
        param.makerPrivate[0] = 4;
        param.makerPrivate[19] = 0x0a;
        ASSERT_EQ(db.CreateClipInfo(1, name, &param), 0u);
        hdAvcIfo_Clpi& clip = *db.GetClipInfo(1);
        ASSERT_EQ(avchd::FillClip(clip, PointsOf(), kEntryPoints * kUnitPackets), 0u);
        const UInt8 engine[16] = {1};
        const FaceEntryBasic face{0, 450000 + 112500};
        const FaceEntryOptional area{0, 300, 60, 200, 190, 80, {}, 0, 1};
        ASSERT_EQ(clip.GetExtData()->GetMakerPriv()->AddFaceEntries(1, 45000, engine, &face, &area), 0u);
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(database->ChkAndUpdateFlash(), 0u);
    }
    void Build() {
        sink = new avchdplay::DecoderSink(&pictures);
        graph = new avchdplay::IndexGraph;
        ASSERT_EQ(graph->Build(dfs, &database, sink), 0u);
    }

    dfs_If* dfs = nullptr;
    hdAvcIfo_If* database = nullptr;
    Pictures pictures;
    avchdplay::DecoderSink* sink = nullptr;
    avchdplay::IndexGraph* graph = nullptr;
    std::unique_ptr<LateHandOver> late;  // goes after the graph

private:
    backuptest::ManagerOnFlash m_backup;
};

// One graph shows the contents one after another: each thumbnail is the picture of its
// chapter's entry point at the time offset (the last at or before it), one picture record
// and the end record each, no audio.
TEST_F(AvchdIndexCard, EachThumbnailIsItsContentsEntryPointAtItsTime) {
    ASSERT_NO_FATAL_FAILURE(Build());
    struct Case {
        UInt32 content;  // from 1
        UInt64 offset;   // 90 kHz
        UInt32 ep;
    };
    const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 90000 + 1000, 1}, {3, 90000 * 2, 2}, {1, 90000 * 9, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("content " + std::to_string(c.content) + " offset " + std::to_string(c.offset));
        pictures.video.clear();
        pictures.records.clear();
        ASSERT_EQ(graph->Show({0, 1, c.content}, c.offset, false, 0, 10000), 0u);
        EXPECT_EQ(pictures.video, PictureOf(c.content - 1, c.ep));
        ASSERT_EQ(pictures.records.size(), 2u);
        EXPECT_EQ(pictures.records[0].infoType, 0);
        EXPECT_EQ(pictures.records[0].auNum, 1);
        EXPECT_EQ(pictures.records[0].pts31_0, 900000 + c.ep * 90000 + 3003);
        EXPECT_EQ(pictures.records[1].infoType, 3);
    }
    EXPECT_EQ(pictures.audioBytes, 0u);
}

// A content the card does not hold fails the reader's run with the database's refusal mapped;
// the next content is shown by the same graph.
TEST_F(AvchdIndexCard, AContentTheCardDoesNotHoldIsRefusedAndTheNextIsShown) {
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(graph->Show({0, 1, kContents + 1}, 0, false, 0, 10000), HdAvcIndexReaderFilter::ER_OPEN_PB_FILE);
    EXPECT_TRUE(pictures.video.empty());
    ASSERT_EQ(graph->Command(BaseMovieReaderFilter::CMD_STOP, 5000), 0u);
    ASSERT_EQ(graph->Show({0, 1, 2}, 0, false, 0, 10000), 0u);
    EXPECT_EQ(pictures.video, PictureOf(1, 0));
}

// The reader reports its read end after it has handed the last entry point on, and the
// demultiplexer may finish that entry point first: the show still ends with it, without
// waiting for an entry point that does not come.
TEST_F(AvchdIndexCard, AReadEndThatComesAfterTheLastEntryPointIsDemultiplexedEndsTheShow) {
    ASSERT_NO_FATAL_FAILURE(Build());
    late = std::make_unique<LateHandOver>(&pictures, graph->mp_dmx);
    ASSERT_EQ(graph->mp_reader->DisconnectPiReadDataOutputPlug(), 0u);
    ASSERT_EQ(graph->mp_reader->ConnectPiReadDataOutputPlug(&late->plug), 0u);
    ASSERT_EQ(graph->Show({0, 1, 2}, 0, false, 0, 10000), 0u);
    EXPECT_TRUE(late->Held());
    EXPECT_EQ(pictures.video, PictureOf(1, 0));
    ASSERT_EQ(pictures.records.size(), 2u) << "one picture and the end";
}

// A face attribute shows the entry point at or before the face, and the reader keeps the face
// and the chapter's picture size for the player.
TEST_F(AvchdIndexCard, AFaceShowsItsEntryPointAndItsInformation) {
    ASSERT_NO_FATAL_FAILURE(Build());
    // The face information is the READY's (the stop clears it).
    ASSERT_EQ(graph->mp_reader->SetReadAttribute({0, 1, 2}, UInt32{1}), 0u);
    ASSERT_EQ(graph->Command(BaseMovieReaderFilter::CMD_READY, 5000), 0u);
    HdAvcIndexFaceInfo face{};
    ASSERT_EQ(graph->mp_reader->GetFaceInfo(&face), 0u);
    EXPECT_EQ(face.y, 60);
    EXPECT_EQ(face.x, 300);
    EXPECT_EQ(face.height, 190);
    EXPECT_EQ(face.width, 200);
    EXPECT_EQ(face.word4, 80u) << "its score";
    EXPECT_EQ(face.resolutionH, 1440);
    EXPECT_EQ(face.resolutionV, 1080);
    ASSERT_EQ(graph->Command(BaseMovieReaderFilter::CMD_STOP, 5000), 0u);
    ASSERT_EQ(graph->Show({0, 1, 2}, 0, true, 1, 10000), 0u);
    EXPECT_EQ(pictures.video, PictureOf(1, 2)) << "the entry point at 2 s, the last before the face";
    pictures.video.clear();
    EXPECT_NE(graph->Show({0, 1, 1}, 0, true, 1, 10000), 0u) << "the first content saw no face";
    EXPECT_TRUE(pictures.video.empty());
}

}  // namespace avchd_index_card_test
