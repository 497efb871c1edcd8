// Lists, rings and plugs; the face queue and the writer's queues; the version bytes and the
// repair meter: objects each case makes and drops.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/filter/base_list.h"
#include "mpr/filter/base_plug.h"
#include "mpr/filter/face_info_queue.h"
#include "mpr/filter/repair_progress.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/filter/version.h"
#include "mpr/filter/write/base/base_movie_writer_queue.h"

namespace {

UInt8 s_buf[100];

UInt32 offset_of(void* p) { return static_cast<UInt32>(static_cast<UInt8*>(p) - s_buf); }

std::vector<std::pair<UInt32, UInt32>> areas(const BaseList& list) {
    std::vector<std::pair<UInt32, UInt32>> out;
    for (UInt32 i = 0; i < list.GetNum(); ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        list.Get(i, &p, &size);
        out.emplace_back(offset_of(p), size);
    }
    return out;
}

using Areas = std::vector<std::pair<UInt32, UInt32>>;

}  // namespace

TEST(BufferList, AFullListRefusesAndWrapsAfterADelete) {
    BaseList list(3);
    EXPECT_EQ(list.GetMaxNum(), 3u);
    void* p = nullptr;
    UInt32 size = 0;
    EXPECT_EQ(list.Get(0, &p, &size), 0x50000001u) << "an empty list has no area 0";
    for (UInt32 i = 0; i < 3; ++i) EXPECT_EQ(list.Add(s_buf + i, 10 + i), 0u);
    EXPECT_TRUE(list.IsFull());
    EXPECT_EQ(list.Add(s_buf + 3, 13), 0x50000001u);
    EXPECT_EQ(list.Del(1), 0u);
    EXPECT_EQ(list.Add(s_buf + 3, 13), 0u);
    EXPECT_EQ(areas(list), (Areas{{1, 11}, {2, 12}, {3, 13}})) << "the areas wrap around the slots in order";
    EXPECT_EQ(list.Del(4), 0x50000001u);
    EXPECT_EQ(list.GetNum(), 3u);
}

TEST(BufferList, DelByLenConsumesFromTheHead) {
    struct Row {
        UInt32 bytes;
        UInt32 result;
        Areas left;
    };
    const Row rows[] = {
        {10, 0, {{10, 20}, {30, 30}}},
        {15, 0, {{15, 15}, {30, 30}}},
        {30, 0, {{30, 30}}},
        {35, 0, {{35, 25}}},
        {61, 0x50000001, {}},
        {0, 0, {{0, 10}, {10, 20}, {30, 30}}},
    };
    for (const Row& row : rows) {
        BaseList list(4);
        list.Add(s_buf, 10);
        list.Add(s_buf + 10, 20);
        list.Add(s_buf + 30, 30);
        EXPECT_EQ(list.DelByLen(row.bytes), row.result) << row.bytes;
        EXPECT_EQ(areas(list), row.left) << row.bytes;
    }
}

TEST(BufferList, CopyToStopsAtTheDestinationsCapacity) {
    BaseList five(5), three(3);
    three.Add(s_buf + 99, 1);
    for (UInt32 i = 0; i < 5; ++i) five.Add(s_buf + i * 10, 10);
    EXPECT_EQ(five.CopyTo(&three), 0u);
    EXPECT_EQ(areas(three), (Areas{{0, 10}, {10, 10}, {20, 10}}));
    EXPECT_EQ(five.GetNum(), 5u);
}

TEST(BufferList, RingCutsUsedAndFreeBytesIntoAreas) {
    RingBuffer ring(s_buf, 100);
    EXPECT_EQ(ring.GetUsedSize(), 0u);
    EXPECT_EQ(ring.GetRemainSize(), 99u);
    BaseList list(2);
    struct Row {
        UInt32 read, write, used, free;
        Areas remain;
    };
    const Row rows[] = {
        {90, 10, 20, 79, {{10, 79}}},
        {10, 90, 80, 19, {{90, 10}, {0, 9}}},
        {0, 0, 0, 99, {{0, 99}}},
        {50, 49, 99, 0, {}},
    };
    for (const Row& row : rows) {
        ring.Clear();
        ring.SetWriteSize(row.read);
        ring.SetReadSize(row.read);
        ring.SetWriteSize((row.write + 100 - row.read) % 100);
        EXPECT_EQ(ring.GetUsedSize(), row.used) << row.read << "/" << row.write;
        EXPECT_EQ(ring.GetRemainSize(), row.free) << row.read << "/" << row.write;
        ring.GetRemainList(&list);
        EXPECT_EQ(areas(list), row.remain) << row.read << "/" << row.write;
    }
    ring.GetUsedList(s_buf + 90, 20, &list);
    EXPECT_EQ(areas(list), (Areas{{90, 10}, {0, 10}}));
    BaseList one(1);
    ring.GetUsedList(s_buf, 5, &one);
    EXPECT_EQ(one.GetNum(), 0u) << "a list of capacity 1 cannot describe a ring";
    // Bytes beyond a handed-on unit: write at 10, unit (90, 15) ends at 5.
    ring.Clear();
    ring.SetWriteSize(10);
    EXPECT_EQ(ring.GetUsedSizeFrom(s_buf + 90, 15), 5u);
    EXPECT_EQ(ring.GetUsedSizeFrom(nullptr, 0), 0u);
    EXPECT_EQ(ring.GetUsedSizeFrom(s_buf, 101), 0u);
}

namespace {
struct Server {
    UInt32 lists = 0;
    unsigned long counted = 0;
    static UInt32 GetWritePointer(BaseList* list, void* owner) {
        static_cast<Server*>(owner)->lists++;
        list->Clear();
        return list->Add(s_buf, 7);
    }
    static UInt32 SetWriteSize(unsigned long n, void* owner) {
        static_cast<Server*>(owner)->counted += n;
        return 0;
    }
};
}  // namespace

TEST(BufferList, PlugsRunThePeersCallbacksAndConnectInPairs) {
    Server server;
    VideoEsInputPlug served(&Server::GetWritePointer, &Server::SetWriteSize, &server);
    VideoEsOutputPlug producer;
    BaseList list(2);
    EXPECT_EQ(producer.GetWritePointer(&list), 0x50000004u) << "not connected";
    EXPECT_EQ(producer.Connect(&served), 0u);
    EXPECT_TRUE(served.IsConnected());
    VideoEsOutputPlug other;
    EXPECT_EQ(other.Connect(&served), 0x50000003u);
    EXPECT_FALSE(other.IsConnected());
    EXPECT_EQ(producer.GetWritePointer(&list), 0u);
    EXPECT_EQ(producer.SetWriteSize(5), 0u);
    EXPECT_EQ(server.lists, 1u);
    EXPECT_EQ(server.counted, 5u);
    EXPECT_EQ(areas(list), (Areas{{0, 7}}));
    EXPECT_EQ(served.GetReadPointer(&list), 0x50000008u) << "the producer's end is a placeholder";
    EXPECT_EQ(served.Disconnect(), 0u);
    EXPECT_FALSE(producer.IsConnected());
    EXPECT_EQ(producer.Disconnect(), 0x50000004u);
    // A push onto an input built with the placeholders.
    FaceInfoInputPlug placeholder;
    FaceInfoOutputPlug pusher;
    ASSERT_EQ(pusher.Connect(&placeholder), 0u);
    EXPECT_EQ(pusher.GetWritePointer(&list), 0x50000008u);
    EXPECT_EQ(pusher.SetWriteNum(1), 0x50000008u);
}

TEST(BufferList, FaceQueueKeepsCopiesOfTheFaces) {
    FaceInfoQueue queue(2, 111);
    std::vector<FaceEntry> faces(112);
    for (size_t i = 0; i < faces.size(); ++i) std::memset(faces[i].bytes, static_cast<int>(i + 1), sizeof faces[i].bytes);
    FaceInfoRecord record{};
    std::memcpy(record.status.faceVersion, "V1", 2);
    record.status.totalFaceNum = 112;
    record.status.totalFaceNumMax = 112;
    record.faceData = faces.data();
    EXPECT_EQ(queue.Enqueue(&record), 0u);
    FaceInfoRecord none{};
    EXPECT_EQ(queue.Enqueue(&none), 0u) << "a record without faces is queued with its status only";
    EXPECT_EQ(queue.Enqueue(&record), 0x56002001u);
    EXPECT_EQ(queue.GetNum(), 2u);
    for (FaceEntry& f : faces) std::memset(f.bytes, 0xEE, sizeof f.bytes);
    FaceInfoRecord got{};
    ASSERT_EQ(queue.GetData(&got), 0u);
    EXPECT_EQ(std::string(got.status.faceVersion), "V1");
    EXPECT_EQ(got.status.totalFaceNum, 111u) << "no more than a slot holds";
    EXPECT_NE(got.faceData, faces.data());
    EXPECT_EQ(got.faceData[0].bytes[0], 1u);
    EXPECT_EQ(got.faceData[110].bytes[19], 111u);
    EXPECT_EQ(queue.Dequeue(), 0u);
    EXPECT_EQ(queue.Dequeue(), 0u);
    EXPECT_EQ(queue.Dequeue(), 0x56002002u);
    EXPECT_EQ(queue.GetData(&got), 0x56002002u);
    EXPECT_EQ(queue.GetNum(), 0u);
}

TEST(BufferList, WriterQueueCountsAcrossTheWrap) {
    BaseMovieWriterQueue<UInt32> queue(2);
    UInt32 v = 1;
    EXPECT_EQ(queue.Enqueue(&v), 0u);
    v = 2;
    EXPECT_EQ(queue.Enqueue(&v), 0u);
    v = 3;
    EXPECT_EQ(queue.Enqueue(&v), 0x56002001u);
    queue.Init();
    EXPECT_TRUE(queue.IsEmpty());
    for (UInt32 i = 10; i < 15; ++i) {
        EXPECT_EQ(queue.Enqueue(&i), 0u);
        if (i != 14) queue.Dequeue(&v);
    }
    v = 20;
    queue.Enqueue(&v);
    EXPECT_EQ(queue.GetSize(), 2u);
    EXPECT_EQ(queue.GetDataByIndex(1, &v), 0u);
    EXPECT_EQ(v, 20u) << "the newest";
    EXPECT_EQ(queue.GetDataByIndex(2, &v), 0x56002003u);
    EXPECT_EQ(queue.GetData(&v), 0u);
    EXPECT_EQ(v, 14u);
}

TEST(BufferList, VersionBytes) {
    const UInt8 expected[16] = {0x01, 0x01, 0x04, 0x00, 0, 0, 0, 0, 0, 0x11, 0x03, 0x10, 0x0D, 0x02, 0x00, 0xF2};
    for (UInt32 t = 0; t < 16; ++t) EXPECT_EQ(Version::GetVersion(t), expected[t]) << t;
    EXPECT_EQ(Version::GetVersion(16), 0u);
    UInt8 record[6];
    Version::GetVersionRecord(record);
    EXPECT_EQ(std::vector<UInt8>(record, record + 6), (std::vector<UInt8>{0x06, 0, 0x01, 0x01, 0x04, 0x00}));
    EXPECT_EQ(Version::MajorPart("123.4"), 0u);
    EXPECT_EQ(Version::MinorPart("4"), 0u);
    EXPECT_EQ(Version::MonthBcd("Dec"), 0x12u);
    EXPECT_EQ(Version::MonthBcd("dec"), 0u);
    EXPECT_NE(std::strstr(Version::ver, "ver.1.01/4.00"), nullptr);
}

namespace {
std::vector<unsigned long> s_progress;
void progress_seen(unsigned long p, void*) { s_progress.push_back(p); }
void progress_other(unsigned long, void*) {}
}  // namespace

TEST(BufferList, RepairMeterNeverGoesBack) {
    s_progress.clear();
    RepairProgress::Reset();
    RepairProgress::SetCallback(&progress_seen, nullptr);
    RepairProgress::SetCallBack(&progress_other, nullptr);  // kept: the first stays
    RepairProgress::SetRate(1, 1, 2);
    EXPECT_EQ(RepairProgress::m_rate1, 25u);
    EXPECT_EQ(RepairProgress::m_rate2, 75u);
    RepairProgress::Update(2, 3, 1);
    EXPECT_EQ(RepairProgress::GetProgress(), 50u);
    RepairProgress::Update(1, 1, 1);  // stage 1 reported late: lower, ignored
    RepairProgress::Update(2, 10, 7);  // 25 + 52 = 77
    RepairProgress::Update(2, 100, 80);  // 25 + 60 = 85... above: taken
    EXPECT_EQ(RepairProgress::GetProgress(), 85u);
    RepairProgress::Init();
    RepairProgress::SetCallBack(&progress_seen, nullptr);
    RepairProgress::SetRate(1, 1, 2);
    RepairProgress::Update(2, 75, 55);  // 55 * 75 / 75 + 25 = 80
    EXPECT_EQ(RepairProgress::GetProgress(), 80u);
    RepairProgress::StartStage3();
    EXPECT_EQ(RepairProgress::m_rate3, 20u);
    RepairProgress::Update(3, 10, 5);
    EXPECT_EQ(RepairProgress::GetProgress(), 90u);
    RepairProgress::Update(3, 10, 10);
    EXPECT_EQ(RepairProgress::GetProgress(), 99u);
    RepairProgress::Complete();
    EXPECT_EQ(RepairProgress::GetProgress(), 100u);
    EXPECT_EQ(s_progress, (std::vector<unsigned long>{50, 77, 85, 80, 90, 99, 100}));
    // Stage counts of a large card: the 32-bit products would wrap and stall the meter.
    RepairProgress::Init();
    RepairProgress::SetRate(1, 1, 2);
    RepairProgress::Update(1, 4000000000u, 2000000000u);
    EXPECT_EQ(RepairProgress::GetProgress(), 12u);
    RepairProgress::SetRate(4000000000u, 4000000000u, 0);
    EXPECT_EQ(RepairProgress::m_rate1, 50u);
    RepairProgress::ClearCallBack();
}
