// The record queues (wrapping, full and empty rings, the newest record's flag) and the
// recording content controller (its two slots, the created-content queue, duplicates).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flashbackup/content/cs_rec_controller.h"
#include "flashbackup/flashinfo/cs_result.h"

namespace {

TEST(RecordQueues, ARingWrapsRefusesWhenFullAndTellsTheNewestRecord) {
    uint32_t storage[30] = {};
    CS_Queue* q = nullptr;
    EXPECT_EQ(CS_Queue::Create(storage, 0, 30, &q), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(CS_Queue::Create(storage, 4, 30, &q), 0u);
    uint32_t v = 0, out = 0;
    EXPECT_EQ(q->Dequeue(&out), INT_ERCD_NO_EXIST);
    EXPECT_EQ(q->GetData(0, &out), INT_ERCD_INVALID_PARAM);
    for (v = 0; v < 30; ++v) ASSERT_EQ(q->Enqueue(&v), 0u) << v;
    EXPECT_EQ(q->Enqueue(&v), INT_ERCD_OVER_MAX) << "the 31st";
    EXPECT_EQ(q->Count(), 30u);
    EXPECT_EQ(q->ReadPoint(), q->WritePoint());
    ASSERT_EQ(q->GetLast(&out), 0u);
    EXPECT_EQ(out, 29u);
    // Three records at write point 28 fill slots 28, 29 and 0.
    q->Clear();
    ASSERT_EQ(q->DropFirst(1), INT_ERCD_NO_EXIST);
    const uint32_t filler[28] = {};
    ASSERT_EQ(q->EnqueueRecords(filler, 28), 0u);
    ASSERT_EQ(q->DropFirst(28), 0u);
    const uint32_t three[3] = {7, 8, 9};
    ASSERT_EQ(q->EnqueueRecords(three, 3), 0u);
    EXPECT_EQ(storage[28], 7u);
    EXPECT_EQ(storage[29], 8u);
    EXPECT_EQ(storage[0], 9u);
    EXPECT_EQ(q->WritePoint(), 1u);
    ASSERT_EQ(q->GetData(2, &out), 0u);
    EXPECT_EQ(out, 9u);
    void* at = nullptr;
    EXPECT_EQ(q->GetRecordAddress(31, &at), INT_ERCD_OVER_MAX);
    ASSERT_EQ(q->DropLast(2), 0u);
    ASSERT_EQ(q->DropLast(1), 0u);
    EXPECT_EQ(q->Count(), 0u) << "emptied from the back";
    EXPECT_EQ(CS_Queue::Delete(q), 0u);
    EXPECT_EQ(CS_Queue::Delete(nullptr), INT_ERCD_INVALID_PARAM);

    uint32_t ring[30] = {};
    CS_RecContInfoQueue* r = nullptr;
    EXPECT_EQ(CS_RecContInfoQueue::Create(ring, 4, 1, &r), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(CS_RecContInfoQueue::Create(ring, 4, 31, &r), INT_ERCD_INVALID_PARAM) << "more slots than flags";
    ASSERT_EQ(CS_RecContInfoQueue::Create(ring, 4, 30, &r), 0u);
    const uint32_t a = 0xA, b = 0xB;
    ASSERT_EQ(r->Enqueue(&a), 0u);
    ASSERT_EQ(r->Enqueue(&b), 0u);
    uint8_t last = 9;
    ASSERT_EQ(r->Dequeue(&out, &last), 0u);
    EXPECT_EQ(out, 0xAu);
    EXPECT_EQ(last, 0);
    ASSERT_EQ(r->Dequeue(&out, &last), 0u);
    EXPECT_EQ(out, 0xBu);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(r->Dequeue(&out, &last), INT_ERCD_NO_EXIST);
    delete r;
}

MovieRecData movie(uint32_t codec) { return MovieRecData{codec, 2, 3, 4, 5, 6, 7, 8, true}; }

CreatedContentInfo content(uint32_t playList, char* path) {
    CreatedContentInfo c{};
    c.playListNo = playList;
    c.markId = 3;
    c.pAccessPath = path;
    c.recStartDate = CS_AviDateTime{540, 2009, 3, 14, 10, 20, 30};
    c.durationTime = 1000;
    c.durationTimePTS = 0x123456789ULL;
    c.mplsDuration = 999;
    c.bSeamless = true;
    c.movie = MovieRecSlot{movie(1), 2};
    return c;
}

TEST(RecController, TwoSlotsAlternateAndTheQueueKeepsTheCreatedContents) {
    CS_RecController* rc = nullptr;
    ASSERT_EQ(CS_RecController::Create(&rc), 0u);
    ASSERT_EQ(rc->Init(), 0u);
    EXPECT_EQ(rc->GetPreProcId(), 1u);
    EXPECT_EQ(rc->GetPostProcId(), 0u);
    EXPECT_EQ(rc->CancelStartPreProc(), INT_ERCD_SEQUENCE);
    char path[64] = "/DCIM/100TEST/MOV00001.MP4";
    CreatedContentInfo c = content(1, path);
    EXPECT_EQ(rc->EnqueueCreatedContentInfo(&c), INT_ERCD_SEQUENCE) << "no recording started";
    EXPECT_EQ(rc->StartPreProc(nullptr, 0), INT_ERCD_INVALID_PARAM);
    const MovieRecData first = movie(11), second = movie(22);
    ASSERT_EQ(rc->StartPreProc(&first, 1), 0u);
    EXPECT_EQ(rc->GetPreProcId(), 0u);
    MovieRecData got{};
    uint32_t tv = 0;
    ASSERT_EQ(rc->GetMovieRecData(&got, &tv), 0u);
    EXPECT_EQ(got.codecType, 11u);
    EXPECT_EQ(tv, 1u);
    // A second start during the first's registration fills the other slot.
    ASSERT_EQ(rc->StartPreProc(&second, 2), 0u);
    EXPECT_EQ(rc->GetPreProcId(), 1u);
    EXPECT_EQ(rc->GetCodecTypePost(), 11u);
    EXPECT_EQ(rc->GetCodecTypePre(), 22u);
    ASSERT_EQ(rc->CancelStartPreProc(), 0u);
    EXPECT_EQ(rc->GetPreProcId(), 0u);
    ASSERT_EQ(rc->StartPreProc(&second, 2), 0u);

    // The queue: duplicates, the path's part in them, the newest record's flag.
    ASSERT_EQ(rc->EnqueueCreatedContentInfo(&c), 0u);
    EXPECT_EQ(rc->TryEnqueueCreatedContentInfo(&c), 0u);
    EXPECT_EQ(rc->GetQueueCount(), 1u) << "the same content once";
    CreatedContentInfo noPath = content(1, nullptr);
    EXPECT_EQ(rc->TryEnqueueCreatedContentInfo(&noPath), 0u);
    EXPECT_EQ(rc->GetQueueCount(), 1u) << "without a path: the same";
    char otherPath[64] = "/DCIM/100TEST/MOV00002.MP4";
    CreatedContentInfo other = content(1, otherPath);
    EXPECT_EQ(rc->TryEnqueueCreatedContentInfo(&other), 0u);
    EXPECT_EQ(rc->GetQueueCount(), 2u) << "another path: another content";
    char back[64] = {};
    CreatedContentInfo out{};
    out.pAccessPath = back;
    ASSERT_EQ(rc->GetLastCreatedContentInfo(&out), 0u);
    EXPECT_STREQ(back, otherPath);
    uint8_t last = 9;
    EXPECT_EQ(rc->DequeueCreatedContentInfo(&out, nullptr), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(rc->DequeueCreatedContentInfo(&out, &last), 0u);
    EXPECT_STREQ(back, path);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(out.durationTimePTS, 0x123456789ULL);
    EXPECT_EQ(out.recStartDate.timeZone, 540);
    EXPECT_EQ(out.recStartDate.second, 30);
    EXPECT_EQ(out.movie.data.aspectInfo, 8u);
    EXPECT_TRUE(out.bSeamless);
    ASSERT_EQ(rc->DequeueCreatedContentInfo(&out, &last), 0u);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(rc->DequeueCreatedContentInfo(&out, &last), INT_ERCD_NO_EXIST);
    for (uint32_t i = 0; i < 30; ++i) {
        CreatedContentInfo n = content(100 + i, nullptr);
        ASSERT_EQ(rc->EnqueueCreatedContentInfo(&n), 0u) << i;
    }
    CreatedContentInfo n = content(200, nullptr);
    EXPECT_EQ(rc->EnqueueCreatedContentInfo(&n), INT_ERCD_OVER_MAX) << "the 31st";

    ASSERT_EQ(rc->NotifyPostProcComp(), 0u);
    EXPECT_EQ(rc->GetPostProcId(), 1u);
    EXPECT_EQ(rc->GetQueueCount(), 0u);
    ASSERT_EQ(rc->EnqueueCreatedContentInfo(&c), 0u);
    ASSERT_EQ(rc->NotifyClearProc(), 0u);
    EXPECT_EQ(rc->GetQueueCount(), 0u);
    EXPECT_EQ(rc->GetPreProcId(), 1u);
    EXPECT_EQ(rc->GetPostProcId(), 0u);
    EXPECT_EQ(rc->NotifyPostProcComp(), INT_ERCD_SEQUENCE);
    delete rc;
}

}  // namespace
