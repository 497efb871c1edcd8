// The draw pipeline end to end inside the still-play server: its partners (the file
// server's image requests and the companion's decode) are doubles that record what they
// were asked and answer when the test says.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif_conv.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_img.h"
#include "sim/testkit/testkit.h"

namespace {

struct GetImageCall {
    uint32_t object;
    uint32_t parts;
    FileCtrlCallback callback;
    uint32_t id;
};
struct Partners {
    uint8_t status = 2;
    int32_t get_image_result = 0;
    std::vector<GetImageCall> reads;
    std::vector<uint32_t> freed;
    std::vector<uint32_t> cancels;
    std::vector<CacheHeader*> decodes;
    ExtifCallback decode_callback = nullptr;
    uint32_t next_id = 100;
};
Partners s_partners;

struct Event {
    uint32_t event;
    int32_t result;
    uint32_t own_camera;
};
std::vector<Event> s_events;

void client(const PlayClientEvent* e) {
    if (e->slot != nullptr) s_events.push_back({e->event, e->slot->result, e->slot->own_camera});
    else s_events.push_back({e->event, -1, 0});
}

}  // namespace

extern "C" {
int32_t __wrap__Z25FILE_CTRL_GetObjectStatusjPh(uint32_t, uint8_t* status) {
    *status = s_partners.status;
    return 0;
}
int32_t __wrap__Z18FILE_CTRL_GetImagePK19FileCtrlGetImageReqPj(const FileCtrlGetImageReq* req, uint32_t* id) {
    if (s_partners.get_image_result != 0) return s_partners.get_image_result;
    *id = s_partners.next_id++;
    s_partners.reads.push_back({req->object, req->parts, req->callback, *id});
    return 0;
}
int32_t __wrap__Z25FILE_CTRL_FreeImageMemoryPK20FileCtrlFreeImageReqPj(const FileCtrlFreeImageReq* req, uint32_t* id) {
    s_partners.freed.push_back(req->object);
    *id = s_partners.next_id++;
    if (req->callback != nullptr) {
        FileCtrlDone done{*id, 0};
        req->callback(&done);
    }
    return 0;
}
int32_t __wrap__Z23FILE_CTRL_CancelOperatej(uint32_t id) {
    s_partners.cancels.push_back(id);
    return 0;
}
int32_t __wrap__Z21EXTIF_PLAY_DecDrawYuvP13ExtifCacheReq(ExtifCacheReq* record) {
    s_partners.decodes.push_back(static_cast<CacheHeader*>(record->cache_header));
    s_partners.decode_callback = record->callback;
    return 0;
}
}

namespace {

constexpr uint32_t kObject = 0x08190001;

class DrawPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("play-pipeline");
        play_still_Init();
        play_still_ImageXMAX = 7360;
        play_still_ImageYMAX = 4912;
        s_partners = Partners{};
        s_events.clear();
        block = std::make_unique<CacheHeader>();
        picture(block->parse_data.pri_img, 4000, 3000);
        picture(block->parse_data.thm_img, 160, 120);
        std::memcpy(block->parse_data.make, play_still_pipe.maker, 4);
        std::memcpy(block->parse_data.model, play_still_pipe.model, 9);
        images[0] = PlayImageRect{{0, 0, 640, 480}, {0, 0, 640, 480}, kObject};
        req = PlayDrawImagesReq{APP_VIEW, PLAY_DRAW_PRIMARY_FIRST, 0, 0, 0, client, 0, 640, 480, 1920, 1080, images, 1};
    }
    void TearDown() override { play_still_ClearPipeline(); }

    static void picture(STL_ImgInfo& img, uint16_t w, uint16_t h) {
        img.width = w;
        img.height = h;
        img.orien = 1;
    }
    // Runs what the server posted to itself, as its task would.
    void pump() {
        uint8_t buffer[CMN_RELAY_MSG_SIZE];
        for (int32_t n; (n = CMN_RcvMbfTmo(PLAY_STILL_MBF, buffer, 0)) > 0;) play_still_Dispatch(buffer, n);
    }
    void answer_read(size_t i, CacheHeader* header, uint32_t result) {
        ASSERT_LT(i, s_partners.reads.size());
        FileCtrlImageDone done{header, s_partners.reads[i].id, result};
        s_partners.reads[i].callback(&done);
        pump();
    }
    void answer_decode(uint8_t result) {
        ASSERT_NE(s_partners.decode_callback, nullptr);
        EXPECT_EQ(s_partners.decode_callback(&result, 0, nullptr), 0);
        pump();
    }
    std::vector<uint32_t> event_ids() const {
        std::vector<uint32_t> ids;
        for (const Event& e : s_events) ids.push_back(e.event);
        return ids;
    }
    std::unique_ptr<CacheHeader> block;
    PlayImageRect images[PLAY_STILL_SLOTS + 1]{};
    PlayDrawImagesReq req{};
};

TEST_F(DrawPipeline, OneImageIsReadDecodedAndReleased) {
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].object, kObject);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_PRI);
    answer_read(0, block.get(), 0);
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    EXPECT_EQ(s_partners.decodes[0], block.get());
    EXPECT_EQ(block->dec_param.select, DEC_SELECT_PRIMARY);
    EXPECT_EQ(block->dec_param.panel_dst[2], 640);
    answer_decode(0);
    ASSERT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_EQ(s_events[0].own_camera, 1u);
    EXPECT_EQ(s_events[1].result, 0);
    EXPECT_EQ(s_partners.freed, std::vector<uint32_t>{kObject});
    EXPECT_EQ(play_still_pipe.read_state, 0u);
    EXPECT_EQ(play_still_pipe.draw_state, 0u);
    uint8_t late = 0;
    EXPECT_EQ(s_partners.decode_callback(&late, 0, nullptr), 10) << "a late decode answer is refused";
}

TEST_F(DrawPipeline, AThumbnailOf640x480IsDrawnFromThePrimary) {
    picture(block->parse_data.thm_img, 640, 480);
    picture(block->parse_data.scn_img, 1920, 1440);
    req.draw_kind = PLAY_DRAW_THUMB_FIRST;
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_THM);
    answer_read(0, block.get(), 0);
    ASSERT_EQ(s_partners.reads.size(), 2u) << "read again";
    EXPECT_EQ(s_partners.reads[1].parts, FILE_IMG_PRI);
    EXPECT_EQ(s_partners.freed.size(), 1u) << "the thumbnail's block went back";
    answer_read(1, block.get(), 0);
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    EXPECT_EQ(block->dec_param.select, DEC_SELECT_PRIMARY);
    answer_decode(0);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
}

TEST_F(DrawPipeline, AScreennailOf640x480DoesNotTripTheThumbnailRule) {
    picture(block->parse_data.scn_img, 640, 480);
    req.draw_kind = PLAY_DRAW_THUMB_FIRST;
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    EXPECT_EQ(s_partners.reads.size(), 1u);
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    EXPECT_EQ(block->dec_param.select, DEC_SELECT_THUMBNAIL);
    EXPECT_EQ(block->dec_param.src_crop[2], 160);
    answer_decode(0);
}

TEST_F(DrawPipeline, AnImageThatCannotBeReadEndsTheRequestAllTheSame) {
    s_partners.get_image_result = 2;
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    ASSERT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_NE(s_events[0].result, 0);
    EXPECT_NE(s_events[1].result, 0);
    EXPECT_TRUE(s_partners.decodes.empty());
    EXPECT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK) << "the server is idle again";
    pump();
}

TEST_F(DrawPipeline, AFailedReadOfTheNextImageDoesNotStopTheOthers) {
    images[1] = PlayImageRect{{0, 0, 320, 240}, {}, kObject + 1};
    images[2] = PlayImageRect{{320, 0, 320, 240}, {}, kObject + 2};
    req.count = 3;
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    ASSERT_EQ(s_partners.reads.size(), 2u);
    answer_read(1, nullptr, 0x10000007);  // a media error of drive 0
    // A failed primary is read again from the preview, which fails as well.
    ASSERT_EQ(s_partners.reads.size(), 3u);
    EXPECT_EQ(s_partners.reads[2].parts, FILE_IMG_SCN);
    answer_read(2, nullptr, 0x10000007);
    answer_decode(0);
    ASSERT_GE(s_partners.reads.size(), 4u);
    answer_read(3, block.get(), 0);
    answer_decode(0);
    std::vector<uint32_t> draws, caches;
    for (const Event& e : s_events) {
        if (e.event == PLAY_EVENT_COMP_DRAW) draws.push_back(static_cast<uint32_t>(e.result));
        if (e.event == PLAY_EVENT_GET_CACHE) caches.push_back(static_cast<uint32_t>(e.result));
    }
    EXPECT_EQ(draws, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(caches, (std::vector<uint32_t>{0, PLAY_ERR_MEDIA0, 0})) << "the media error reaches the client";
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_COMP);
}

TEST_F(DrawPipeline, ADecodeFailureRetriesFromTheNextPicture) {
    req.draw_kind = PLAY_DRAW_THUMB_FIRST;
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    answer_decode(1);
    ASSERT_EQ(s_partners.reads.size(), 2u);
    EXPECT_EQ(s_partners.reads[1].parts, FILE_IMG_PRI);
    answer_read(1, block.get(), 0);
    answer_decode(0);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_EQ(s_events[1].result, 0);
}

TEST_F(DrawPipeline, ACancelDuringTheDecodeEndsAfterIt) {
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    ASSERT_EQ(PLAY_STILL_ReqCancel(0), 0);
    pump();
    EXPECT_EQ(s_events.size(), 1u) << "nothing ends before the decode is in";
    answer_decode(0);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_CANCEL_END}));
    EXPECT_EQ(play_still_pipe.read_state, 0u);
}

TEST_F(DrawPipeline, RequestsAreCheckedBeforeTheyArePosted) {
    PlayDrawImagesReq bad = req;
    bad.client = nullptr;
    EXPECT_EQ(PLAY_STILL_ReqDecode(&bad), PLAY_ERR_PARAM);
    bad = req;
    bad.count = 0;
    EXPECT_EQ(PLAY_STILL_ReqDecode(&bad), PLAY_ERR_PARAM);
    bad.count = PLAY_STILL_SLOTS + 1;
    EXPECT_EQ(PLAY_STILL_ReqDecode(&bad), PLAY_ERR_PARAM);
    EXPECT_EQ(PLAY_STILL_ReqDecode(nullptr), PLAY_ERR_PARAM);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    EXPECT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_ERR_BUSY);
    pump();
    answer_read(0, block.get(), 0);
    answer_decode(0);
    EXPECT_EQ(PLAY_STILL_ReqCancel(0), 0);
    pump();
    EXPECT_EQ(s_events.size(), 3u) << "a cancel while idle does nothing";
}

TEST_F(DrawPipeline, AMessageOfAnotherLengthIsDropped) {
    uint8_t message[40] = {3};
    play_still_pipe.req = req;
    play_still_pipe.read_state = 1;
    play_still_Dispatch(message, sizeof message);
    EXPECT_TRUE(s_partners.reads.empty());
    play_still_Dispatch(message, PLAY_STILL_MSG_SIZE);
    EXPECT_EQ(s_partners.reads.size(), 1u);
}

int32_t mode_fn(int32_t module) { return module + 100; }

TEST_F(DrawPipeline, PowerStepsAnswerAtOnce) {
    EXPECT_EQ(PLAY_STILL_ReqPreoff(mode_fn), 125);
    EXPECT_EQ(PLAY_STILL_ReqPreoffCancel(mode_fn), 125);
    EXPECT_EQ(PLAY_STILL_ReqOff(mode_fn), 125);
    EXPECT_EQ(PLAY_STILL_ReqOff(nullptr), 0);
    const char* reqoff[] = {"reqoff"};
    EXPECT_EQ(PLAY_DbgMenu(1, reqoff), 0) << "the menu's pre-off commands answer through their callback";
    const char* unknown[] = {"nosuch"};
    EXPECT_EQ(PLAY_DbgMenu(1, unknown), 0);
    EXPECT_EQ(PLAY_DbgMenu(0, nullptr), 0);
}

}  // namespace

namespace {

std::vector<PlayGetImageResult> s_fetched;
std::vector<uint32_t> s_fetch_cancelled;

void fetch_client(const PlayGetImageEvent* e) {
    s_fetched.push_back(*e->result);
    s_fetch_cancelled.push_back(e->cancelled);
}

class SingleFetch : public DrawPipeline {
protected:
    void SetUp() override {
        DrawPipeline::SetUp();
        s_fetched.clear();
        s_fetch_cancelled.clear();
    }
    void TearDown() override { play_still_ClearFetch(); }
};

TEST_F(SingleFetch, ThePreviewDataIsHandedOverAndGivenBack) {
    PlayGetImageReq fetch{APP_VIEW, fetch_client, kObject};
    ASSERT_EQ(PLAY_STILL_ReqGetImage(&fetch), PLAY_OK);
    EXPECT_EQ(PLAY_STILL_ReqGetImage(&fetch), PLAY_ERR_BUSY);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_SCN);
    EXPECT_TRUE(s_fetched.empty());
    answer_read(0, block.get(), 0);
    ASSERT_EQ(s_fetched.size(), 1u);
    EXPECT_EQ(s_fetched[0].result, 0);
    EXPECT_EQ(s_fetched[0].block, block.get());
    EXPECT_EQ(s_fetched[0].own_camera, 1u);
    EXPECT_EQ(s_fetch_cancelled[0], 0u);
    EXPECT_EQ(s_partners.freed, std::vector<uint32_t>{kObject}) << "given back after the client";
    EXPECT_EQ(PLAY_STILL_ReqGetImage(&fetch), PLAY_OK) << "idle again";
    pump();
}

TEST_F(SingleFetch, AFetchCancelledBeforeItRunsReportsTheCancel) {
    PlayGetImageReq fetch{APP_VIEW, fetch_client, kObject};
    EXPECT_EQ(PLAY_STILL_ReqGetImage(nullptr), PLAY_ERR_PARAM);
    ASSERT_EQ(PLAY_STILL_ReqGetImage(&fetch), PLAY_OK);
    play_still_Cancel(1);  // as command 11 would, before command 8 runs
    pump();
    ASSERT_EQ(s_fetched.size(), 1u);
    EXPECT_EQ(s_fetched[0].result, PLAY_ERR_CANCEL);
    EXPECT_EQ(s_fetch_cancelled[0], 1u);
    EXPECT_TRUE(s_partners.reads.empty());
}

TEST_F(SingleFetch, AFailedReadReachesTheClientWithoutABlock) {
    PlayGetImageReq fetch{APP_VIEW, fetch_client, kObject};
    ASSERT_EQ(PLAY_STILL_ReqGetImage(&fetch), PLAY_OK);
    pump();
    answer_read(0, nullptr, 0x2000000a);
    ASSERT_EQ(s_fetched.size(), 1u);
    EXPECT_EQ(s_fetched[0].result, PLAY_ERR_MEDIA1);
    EXPECT_EQ(s_fetched[0].block, nullptr);
    EXPECT_TRUE(s_partners.freed.empty());
}

}  // namespace
