// The draw pipeline end to end inside the still-play server: its partners (the file
// server's image requests and the companion's decode) are doubles that record what they
// were asked and answer when the test says.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_defs.h"
#include "app/playsrv/play_still_local.h"
#include "fs/file_ctrl/file_img.h"
#include "sim/testkit/testkit.h"

namespace {

// What a test needs to answer a read later: the callback to call and the id the answer must carry.
// The fields are copied because the request belongs to the caller.
struct GetImageCall {
    uint32_t object;
    uint32_t parts;
    FileCtrlCallback callback;
    uint32_t id;
};
// The doubles' settings and their record of calls. The defaults describe a partner that accepts
// everything, and SetUp assigns a new Partners so that nothing recorded or changed by one test
// reaches the next.
struct Partners {
    // Handed out as the object's status. The tests rely on 2 being accepted; the scroll's open
    // refuses 0 and 3, and the panorama header read refuses 0.
    uint8_t status = 2;
    // Anything but 0 makes the read request itself fail: no read is recorded, no id is given out
    // and no callback will ever come. A read that starts and then fails is made with answer_read()
    // instead.
    int32_t get_image_result = 0;
    std::vector<GetImageCall> reads;
    std::vector<uint32_t> freed;
    std::vector<uint32_t> cancels;
    // These pointers usually name the same block again and again, and each decode writes its
    // parameters into that block. A test has to look at dec_param before it lets the next decode
    // start.
    std::vector<CacheHeader*> decodes;
    // Holds the callback of the latest decode and is not cleared once answered, which lets a test
    // send the same answer a second time.
    ExtifCallback decode_callback = nullptr;
    std::vector<CacheHeader*> histograms;
    ExtifCallback histogram_callback = nullptr;
    int32_t object_info_result = 0;
    uint16_t object_kinds = 0x01;  // a JPEG
    uint32_t next_id = 100;
};
Partners s_partners;

// A copy of what the tests look at, taken while the callback runs, so that no pointer into the
// server's slots is kept.
struct Event {
    uint32_t event;
    int32_t result;
    uint32_t own_camera;
};
std::vector<Event> s_events;

// An event without a slot is stored with result -1, which cannot be mistaken for the success value
// 0.
void client(const PlayClientEvent* e) {
    if (e->slot != nullptr) s_events.push_back({e->event, e->slot->result, e->slot->own_camera});
    else s_events.push_back({e->event, -1, 0});
}

}  // namespace

extern "C" {
// The linker's wrap option sends calls of a symbol to the same name with __wrap_ in front. What
// follows that prefix is the mangled C++ name, which encodes the parameter types, so a changed
// signature of the real function needs a new name here. The C linkage keeps the compiler from
// mangling the name once more.
int32_t __wrap__Z25FILE_CTRL_GetObjectStatusjPh(uint32_t, uint8_t* status) {
    *status = s_partners.status;
    return 0;
}
// A successful call just records the request and returns. The read stays open until the test calls
// answer_read(), which is what lets a test cancel, or answer a decode, while a read is under way.
int32_t __wrap__Z18FILE_CTRL_GetImagePK19FileCtrlGetImageReqPj(const FileCtrlGetImageReq* req, uint32_t* id) {
    if (s_partners.get_image_result != 0) return s_partners.get_image_result;
    *id = s_partners.next_id++;
    s_partners.reads.push_back({req->object, req->parts, req->callback, *id});
    return 0;
}
// Unlike a read, a release completes inside the call: the callback runs before this function
// returns, with the id that was just given out. Code that releases a block must cope with that
// order.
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
// Accepts the decode and leaves it open until answer_decode(). The histogram double below works
// the same way with its own callback.
int32_t __wrap__Z21EXTIF_PLAY_DecDrawYuvP13ExtifCacheReq(ExtifCacheReq* record) {
    s_partners.decodes.push_back(static_cast<CacheHeader*>(record->cache_header));
    s_partners.decode_callback = record->callback;
    return 0;
}
int32_t __wrap__Z27EXTIF_PLAY_GetHistogramDataP13ExtifCacheReq(ExtifCacheReq* record) {
    s_partners.histograms.push_back(static_cast<CacheHeader*>(record->cache_header));
    s_partners.histogram_callback = record->callback;
    return 0;
}
// With a result other than 0 the zoom gets no information about the object and has to read the
// thumbnail first to learn the picture's shape.
int32_t __wrap__Z28FILE_CTRL_GetImageObjectInfojP18FileCtrlObjectInfo(uint32_t, FileCtrlObjectInfo* info) {
    if (s_partners.object_info_result != 0) return s_partners.object_info_result;
    *info = FileCtrlObjectInfo{};
    info->kinds = s_partners.object_kinds;
    return 0;
}
}

namespace {

constexpr uint32_t kObject = 0x08190001;

class DrawPipeline : public ::testing::Test {
protected:
    // The server is set up on a fresh machine first; the limits, the doubles and the picture block
    // follow, so each test starts idle with one drawable image. The preview in the block stays 0 x
    // 0, and a test that needs one sets its size.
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
        // The server reports own_camera by comparing the picture's maker and model with its own.
        // Copying them from the pipe gives the 1 that the tests expect; it has to come after
        // play_still_Init().
        std::memcpy(block->parse_data.make, play_still_pipe.maker, 4);
        std::memcpy(block->parse_data.model, play_still_pipe.model, 9);
        // The first rectangle is the one for the panel, the second the one for the external
        // output.
        images[0] = PlayImageRect{{0, 0, 640, 480}, {0, 0, 640, 480}, kObject};
        // The request points at the fixture's images array, so a test can still change or add
        // entries after SetUp and then has to raise count alone.
        req = PlayDrawImagesReq{APP_VIEW, PLAY_DRAW_PRIMARY_FIRST, 0, 0, 0, client, 0, 640, 480, 1920, 1080, images, 1};
    }
    // Some tests end with a read still open, such as the one on message lengths; clearing the
    // pipeline keeps that from making the next test's request busy.
    void TearDown() override { play_still_ClearPipeline(); }

    static void picture(STL_ImgInfo& img, uint16_t w, uint16_t h) {
        img.width = w;
        img.height = h;
        img.orien = 1;
    }
    // Runs what the server posted to itself, as its task would.
    void pump() {
        uint8_t buffer[CMN_RELAY_MSG_SIZE];
        // The zero wait makes the loop end as soon as the queue is empty. Messages that a dispatch
        // posts itself are taken in the same loop, so after pump() the server has gone as far as
        // it can without an answer from a partner.
        for (int32_t n; (n = CMN_RcvMbfTmo(PLAY_STILL_MBF, buffer, 0)) > 0;) play_still_Dispatch(buffer, n);
    }
    // Completes read i with the id it was given, then lets the server act on it. A null header
    // with a result other than 0 stands for a failed read. A failed ASSERT in here leaves this
    // helper, not the test that called it.
    void answer_read(size_t i, CacheHeader* header, uint32_t result) {
        ASSERT_LT(i, s_partners.reads.size());
        FileCtrlImageDone done{header, s_partners.reads[i].id, result};
        s_partners.reads[i].callback(&done);
        pump();
    }
    // The first byte of the answer is the result, 0 for success. The callback itself returns 0
    // when it takes the answer, while an answer nobody waits for gets 10.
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
    // One entry more than the server has slots, so the request with too many images still points
    // at real entries.
    PlayImageRect images[PLAY_STILL_SLOTS + 1]{};
    PlayDrawImagesReq req{};
};

// The plain course of a draw, which the other tests vary: the request is posted, its message
// starts the read, the finished read fills the decode parameters and starts the decode, and the
// decode's answer brings the draw event, the release of the block and the end of the request.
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
    // The decode was already answered and the pipeline is idle, so the same callback called again
    // must be turned away rather than advance a later request.
    uint8_t late = 0;
    EXPECT_EQ(s_partners.decode_callback(&late, 0, nullptr), 10) << "a late decode answer is refused";
}

TEST_F(DrawPipeline, AThumbnailOf640x480IsDrawnFromThePrimary) {
    picture(block->parse_data.thm_img, 640, 480);
    // A drawable preview is present too, which shows that the second read goes to the primary by
    // rule and not for want of another picture.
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

// The neighbour of the test above: here the preview has the size 640 x 480 and the thumbnail stays
// 160 x 120. One read, the thumbnail selected and a source crop 160 wide show that the rule looks
// at the thumbnail's size alone.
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
    // The read request is refused on the spot, so no callback will move the pipeline on. The
    // server has to produce the failed cache and draw events and the end itself, or the client
    // would wait for good.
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
    // The second image is already being read while the first one's decode is open, so read and
    // draw progress separately. Read 1 therefore belongs to image 1, before the first decode has
    // been answered.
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
    // One draw result and one cache result per image, in the order of the request. The draw event
    // says just 1 for the failure, while the cache event carries its cause.
    EXPECT_EQ(draws, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(caches, (std::vector<uint32_t>{0, PLAY_ERR_MEDIA0, 0})) << "the media error reaches the client";
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_COMP);
}

// A file server that answers busy for good (it has no image memory) does not keep the drawing
// going: the image is read again a while, then fails, and the request ends.
TEST_F(DrawPipeline, AReadAnsweredBusyForGoodFailsTheImageAndTheRequestEnds) {
    images[1] = PlayImageRect{{320, 0, 320, 240}, {}, kObject + 1};
    req.count = 2;
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    pump();
    // An upper bound for the test itself: a server that repeated the read without end would fail
    // the check after the loop instead of hanging the run.
    constexpr size_t kAnswers = 200;
    // Goes on while each busy answer leads to exactly one new read of the first image. It stops
    // when the server gives up on that image, which shows as a read of another object or as no new
    // read.
    for (size_t i = 0; i < kAnswers && s_partners.reads.size() == i + 1 && s_partners.reads[i].object == kObject; ++i) {
        answer_read(i, nullptr, 16);
    }
    ASSERT_LT(s_partners.reads.size(), kAnswers) << "the busy image is read again for good";
    ASSERT_GE(s_partners.reads.size(), 2u);
    EXPECT_EQ(s_partners.reads.back().object, kObject + 1) << "the next image is read";
    answer_read(s_partners.reads.size() - 1, block.get(), 0);
    answer_decode(0);
    std::vector<uint32_t> draws;
    for (const Event& e : s_events) {
        if (e.event == PLAY_EVENT_COMP_DRAW) draws.push_back(static_cast<uint32_t>(e.result));
    }
    EXPECT_EQ(draws, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_COMP);
    EXPECT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK) << "the server is idle again";
    pump();
}

// A picture that was read but cannot be decoded is replaced by the next kind, here the primary
// after the thumbnail. The client is not told of the failed attempt: it hears one cache event and
// one draw event with result 0.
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
    // The cancel kind picks what is cancelled: 0 the plain draw, 1 the single fetch, 2 the
    // histogram variant and 3 the zoom.
    ASSERT_EQ(PLAY_STILL_ReqCancel(0), 0);
    pump();
    EXPECT_EQ(s_events.size(), 1u) << "nothing ends before the decode is in";
    // The companion still works on the block, so the request may not end before this answer. The
    // image is reported as drawn and the end comes as CANCEL_END in place of COMP.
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
    // Refused requests must leave no trace: a state taken before the checks would keep the server
    // busy with nothing to finish it.
    EXPECT_EQ(play_still_pipe.read_state, 0u);
    ASSERT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_OK);
    // The message of the first request has not been run yet. The server counts as busy from the
    // accepted request on, so two requests cannot be queued one behind the other.
    EXPECT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_ERR_BUSY);
    pump();
    answer_read(0, block.get(), 0);
    answer_decode(0);
    EXPECT_EQ(PLAY_STILL_ReqCancel(0), 0);
    pump();
    EXPECT_EQ(s_events.size(), 3u) << "a cancel while idle does nothing";
}

// The same bytes are sent twice with different lengths. With the right length the message starts a
// read, so the first call can have been dropped for its length alone.
TEST_F(DrawPipeline, AMessageOfAnotherLengthIsDropped) {
    uint8_t message[40] = {3};
    // The state is set by hand because no request was posted; the message needs a request and a
    // running read state to have an effect.
    play_still_pipe.req = req;
    play_still_pipe.read_state = 1;
    play_still_Dispatch(message, sizeof message);
    EXPECT_TRUE(s_partners.reads.empty());
    play_still_Dispatch(message, PLAY_STILL_MSG_SIZE);
    EXPECT_EQ(s_partners.reads.size(), 1u);
}

// Each image takes one step more than in a plain draw: read, decode, histogram, then the draw
// event. The histogram is read from the same block, so the block must stay held until that answer
// is in.
TEST_F(DrawPipeline, TheHistogramVariantReadsEachHistogramBeforeTheClientHears) {
    images[1] = PlayImageRect{{320, 0, 320, 240}, {}, kObject + 1};
    req.count = 2;
    req.draw_kind = PLAY_DRAW_PRIMARY_FIRST;  // the variant starts from the thumbnail all the same
    ASSERT_EQ(PLAY_STILL_ReqDecodeHistogram(&req), PLAY_OK);
    // Both variants share one pipeline, so a plain draw is busy as well while the histogram
    // variant runs.
    EXPECT_EQ(PLAY_STILL_ReqDecode(&req), PLAY_ERR_BUSY);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_THM);
    answer_read(0, block.get(), 0);
    answer_decode(0);
    ASSERT_EQ(s_partners.histograms.size(), 1u) << "the histogram is asked after the decode";
    EXPECT_EQ(s_partners.histograms[0], block.get());
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE})) << "no draw event before the histogram";
    uint8_t ok = 0;
    EXPECT_EQ(s_partners.histogram_callback(&ok, 0, nullptr), 0);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 2u);
    answer_read(1, block.get(), 0);
    answer_decode(0);
    EXPECT_EQ(s_partners.histogram_callback(&ok, 0, nullptr), 0);
    pump();
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_GET_CACHE,
                                                  PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_EQ(s_events[1].result, 0);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
}

// The preview is the last picture to try: its failed decode ends the draw stage of the
// variant, and the images after it are not drawn.
TEST_F(DrawPipeline, AFailedHistogramDecodeOfThePreviewEndsTheDrawing) {
    // Steers the server to the preview in one go: a 640 x 480 thumbnail is not drawn, the 9000 x
    // 6000 primary exceeds 7360 x 4912, and so the second read already asks for the preview.
    picture(block->parse_data.thm_img, 640, 480);
    picture(block->parse_data.pri_img, 9000, 6000);  // beyond the limits
    picture(block->parse_data.scn_img, 1920, 1280);
    images[1] = PlayImageRect{{320, 0, 320, 240}, {}, kObject + 1};
    req.count = 2;
    ASSERT_EQ(PLAY_STILL_ReqDecodeHistogram(&req), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    ASSERT_EQ(s_partners.reads.size(), 2u);
    EXPECT_EQ(s_partners.reads[1].parts, FILE_IMG_SCN);
    answer_read(1, block.get(), 0);
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    EXPECT_EQ(block->dec_param.select, DEC_SELECT_PREVIEW);
    answer_decode(1);
    EXPECT_TRUE(s_partners.histograms.empty());
    // The next image is still read; its block goes back unused.
    for (size_t i = 2; i < s_partners.reads.size(); ++i) answer_read(i, block.get(), 0);
    std::vector<uint32_t> draws;
    for (const Event& e : s_events) {
        if (e.event == PLAY_EVENT_COMP_DRAW) draws.push_back(static_cast<uint32_t>(e.result));
    }
    // Two images were requested but one draw event arrives. A client of this variant has to take
    // the end event as the finish and cannot count draw events.
    EXPECT_EQ(draws, std::vector<uint32_t>{1});
    EXPECT_EQ(s_partners.decodes.size(), 1u) << "nothing after the failed image is drawn";
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_COMP);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
}

TEST_F(DrawPipeline, CancelKindTwoEndsTheHistogramVariant) {
    ASSERT_EQ(PLAY_STILL_ReqDecodeHistogram(&req), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    ASSERT_EQ(PLAY_STILL_ReqCancel(2), 0);
    pump();
    // As in the plain draw, the cancel waits for the open decode. After it the histogram step is
    // skipped and the request goes straight to its end.
    answer_decode(0);
    EXPECT_TRUE(s_partners.histograms.empty()) << "no histogram once cancelled";
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_CANCEL_END);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
    EXPECT_EQ(play_still_pipe.draw_state, 0u);
}

// Adds 100 so the tests can see both what went in and that it came back unchanged: 125 means that
// the server passed module 25 and returned the callback's answer. Without a callback the answer is
// 0.
int32_t mode_fn(int32_t module) { return module + 100; }

TEST_F(DrawPipeline, PowerStepsAnswerAtOnce) {
    EXPECT_EQ(PLAY_STILL_ReqPreoff(mode_fn), 125);
    EXPECT_EQ(PLAY_STILL_ReqPreoffCancel(mode_fn), 125);
    EXPECT_EQ(PLAY_STILL_ReqOff(mode_fn), 125);
    EXPECT_EQ(PLAY_STILL_ReqOff(nullptr), 0);
    const char* reqoff[] = {"reqoff"};
    EXPECT_EQ(PLAY_DbgMenu(1, reqoff), 0) << "the menu's pre-off commands answer through their callback";
    // The test draw of the menu asks for the object's primary over the whole panel.
    const char* decode[] = {"decode", "0x08190001"};
    EXPECT_EQ(PLAY_DbgMenu(2, decode), 0);
    // The second command comes before pump(), so the menu returns the server's own busy error; the
    // menu's draw passes through the same request check as a client's.
    EXPECT_EQ(PLAY_DbgMenu(2, decode), PLAY_ERR_BUSY);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].object, kObject);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_PRI);
    answer_read(0, block.get(), 0);
    answer_decode(0);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
    const char* unknown[] = {"nosuch"};
    EXPECT_EQ(PLAY_DbgMenu(1, unknown), 0);
    EXPECT_EQ(PLAY_DbgMenu(0, nullptr), 0);
}

}  // namespace

namespace {

std::vector<PlayGetImageResult> s_fetched;
std::vector<uint32_t> s_fetch_cancelled;

// Copies the result while the callback runs, because the block goes back to the file server right
// after it. The copied block pointer is good for comparing, not for reading.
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
    // The first test below ends with a second fetch still being read; clearing it lets the next
    // test start with an idle fetch.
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

// The cancel comes between the accepted request and the run of its message. No read may start
// then, yet the client still gets one answer, so it can count on a callback for each accepted
// fetch.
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
    // A failed read gave no block, so nothing may be released for it.
    EXPECT_TRUE(s_partners.freed.empty());
}

}  // namespace

// The zoom draw on the pipeline: the magnified window, the edges it reached, the navigator's
// box, and the picture that is not zoomed.
namespace {

std::vector<PlayZoomResult> s_zoom_results;

// Passes each event on to client() first, so s_events is filled as for a plain draw. The zoom
// result is copied from the event that ends the request, whether it completed or was cancelled.
void zoom_client(const PlayClientEvent* e) {
    client(e);
    if ((e->event == PLAY_EVENT_COMP || e->event == PLAY_EVENT_CANCEL_END) && e->data != nullptr)
        s_zoom_results.push_back(*static_cast<const PlayZoomResult*>(e->data));
}

class ZoomDraw : public DrawPipeline {
protected:
    void SetUp() override {
        DrawPipeline::SetUp();
        s_zoom_results.clear();
        // With PLAY_ZOOM_POS_NEW the server chooses position and step itself; with
        // PLAY_ZOOM_POS_CLIENT it takes them from pos. The request holds a pointer to pos, so a
        // test may fill it after SetUp.
        zreq = PlayZoomReq{APP_VIEW, 2, 0, PLAY_ZOOM_POS_NEW, 0, 0, zoom_client, 0, 640, 480, 1920, 1080,
                           images, &pos, 1};
    }
    // One image read and decoded; the decode parameters stay in the block.
    void run_one() {
        ASSERT_EQ(PLAY_STILL_ReqZoomDecode(&zreq), PLAY_OK);
        pump();
        ASSERT_EQ(s_partners.reads.size(), 1u);
        EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_PRI);
        answer_read(0, block.get(), 0);
        ASSERT_EQ(s_partners.decodes.size(), 1u);
        answer_decode(0);
        ASSERT_EQ(s_zoom_results.size(), 1u);
    }
    static std::vector<uint16_t> rect(const uint16_t r[4]) { return {r[0], r[1], r[2], r[3]}; }
    PlayZoomPos pos{};
    PlayZoomReq zreq{};
};

TEST_F(ZoomDraw, ANewViewShowsTheMiddleOfThePictureOneToOne) {
    run_one();
    const DecParamArea& p = block->dec_param;
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.select, DEC_SELECT_PRIMARY);
    EXPECT_EQ(p.dest, DEC_DEST_PANEL);
    // 4000 / 640 = 6.25 first reached by 6.648: a window of 608 x 456 around the middle.
    EXPECT_EQ(rect(p.panel_crop), (std::vector<uint16_t>{1696, 1272, 608, 456}));
    EXPECT_EQ(rect(p.panel_dst), (std::vector<uint16_t>{0, 0, 640, 480}));
    EXPECT_EQ(p.tone[2], 0);
    const PlayZoomResult& r = s_zoom_results[0];
    EXPECT_EQ(r.step, 19u);
    // The magnification in tenths, rounded up: 6.648 becomes 67.
    EXPECT_EQ(r.shown, 67);
    EXPECT_EQ(r.edges, 0u);
    // The middle of the 7360 x 4912 range in which positions are given, whatever the size of the
    // picture: 7360 / 2 and 4912 / 2.
    EXPECT_EQ(r.x, 3680u);
    EXPECT_EQ(r.y, 2456u);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_GET_CACHE, PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_EQ(s_events[1].result, 0);
    EXPECT_EQ(s_partners.freed, std::vector<uint32_t>{kObject});
}

// One position of the view and what it must lead to. x, y and the edges are meant as seen on the
// screen, the crop in the stored picture, so the two differ once the picture is turned.
struct EdgeCase {
    const char* what;
    uint16_t orientation;
    uint32_t x, y, step;
    uint32_t edges;
    uint16_t crop_x, crop_y;
};

class ZoomEdges : public ZoomDraw, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ZoomEdges, TheViewStaysInsideThePictureAndTellsTheEdges) {
    const EdgeCase& c = GetParam();
    block->parse_data.pri_img.orien = c.orientation;
    // Without this flag the orientation is ignored and the turned case would behave like an
    // upright one.
    zreq.rotate = 1;
    zreq.pos_mode = PLAY_ZOOM_POS_CLIENT;
    pos = PlayZoomPos{c.x, c.y, c.step};
    run_one();
    EXPECT_EQ(s_zoom_results[0].edges, c.edges);
    if (c.crop_x != 0xffff) {
        EXPECT_EQ(block->dec_param.panel_crop[0], c.crop_x);
    }
    if (c.crop_y != 0xffff) {
        EXPECT_EQ(block->dec_param.panel_crop[1], c.crop_y);
    }
    EXPECT_EQ(block->dec_param.panel_rotation, c.orientation == 6 ? DEC_ROT_90 : DEC_ROT_NONE);
}

constexpr uint16_t kAny = 0xffff;
// The last argument makes the test names from what, so each entry needs a unique one of letters
// and digits. At step 19 the window is 608 x 456, so the bottom right view starts at 3392, 2544.
// In the turned case the screen position is far right, and the crop reaches the picture's top row,
// y 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomEdges,
    ::testing::Values(EdgeCase{"TopLeft", 1, 0, 0, 19, PLAY_ZOOM_EDGE_TOP | PLAY_ZOOM_EDGE_LEFT, 0, 0},
                      EdgeCase{"BottomRight", 1, 7360, 4912, 19, PLAY_ZOOM_EDGE_BOTTOM | PLAY_ZOOM_EDGE_RIGHT,
                               4000 - 608, 3000 - 456},
                      EdgeCase{"Middle", 1, 3680, 2456, 10, 0, kAny, kAny},
                      // Turned 90 degrees clockwise, the picture's top is on the screen's right.
                      EdgeCase{"TurnedTopIsRight", 6, 7360, 2456, 19, PLAY_ZOOM_EDGE_RIGHT, kAny, 0}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.what); });

TEST_F(ZoomDraw, AStepBeyondTheTableIsTheLastStep) {
    // A small target keeps the magnification limit out of the way: 2 x 4000 / 160 = 50 lies above
    // the last step's 35.0, so step 40 is cut to 36 by the length of the table.
    images[0] = PlayImageRect{{0, 0, 160, 120}, {}, kObject};
    zreq.pos_mode = PLAY_ZOOM_POS_CLIENT;
    pos = PlayZoomPos{3680, 2456, 40};
    run_one();
    EXPECT_EQ(s_zoom_results[0].step, 36u);
    EXPECT_EQ(s_zoom_results[0].shown, 350);
}

TEST_F(ZoomDraw, TheMagnificationIsCappedAtTwiceThePictureOverTheTarget) {
    zreq.pos_mode = PLAY_ZOOM_POS_CLIENT;
    // Asks for the last step of the table on a 640 wide target, where the limit on the
    // magnification takes effect before the table ends.
    pos = PlayZoomPos{3680, 2456, 36};
    run_one();
    // 2 x 4000 / 640 = 12.5, first reached by 12.946.
    EXPECT_EQ(s_zoom_results[0].step, 26u);
    EXPECT_EQ(s_zoom_results[0].shown, 130);
    EXPECT_EQ(block->dec_param.panel_crop[2], 320);  // 4000 / 12.946 = 308, up to 16
}

TEST_F(ZoomDraw, ASmallPictureIsNotZoomed) {
    // The limit for a zoom is the picture itself, not a failed read: both reads are answered with
    // success and still no decode starts.
    picture(block->parse_data.pri_img, 1600, 1200);
    ASSERT_EQ(PLAY_STILL_ReqZoomDecode(&zreq), PLAY_OK);
    pump();
    // Not drawn from the primary: the preview is tried, which the zoom does not draw either.
    for (size_t i = 0; i < s_partners.reads.size() && i < 4; ++i) answer_read(i, block.get(), 0);
    EXPECT_TRUE(s_partners.decodes.empty());
    ASSERT_FALSE(s_events.empty());
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_COMP);
    bool failed_draw = false;
    // The failure is reported as a draw event with result 1, after which the request ends in the
    // normal way.
    for (const Event& e : s_events) failed_draw |= e.event == PLAY_EVENT_COMP_DRAW && e.result == 1;
    EXPECT_TRUE(failed_draw);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
}

TEST_F(ZoomDraw, TheNavigatorShowsTheWholePictureWithTheBox) {
    // In a zoom request the first image is the magnified view and the second the navigator, a
    // small view of the whole picture. Both name the same object and, in this test, share one
    // block.
    images[1] = PlayImageRect{{480, 360, 160, 120}, {}, kObject};
    zreq.count = 2;
    ASSERT_EQ(PLAY_STILL_ReqZoomDecode(&zreq), PLAY_OK);
    pump();
    answer_read(0, block.get(), 0);
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    ASSERT_EQ(s_partners.reads.size(), 2u);
    answer_read(1, block.get(), 0);
    answer_decode(0);
    ASSERT_EQ(s_partners.decodes.size(), 2u);
    // The block now holds the parameters of the navigator's decode; those of the magnified view
    // were overwritten when it started.
    const DecParamArea& p = block->dec_param;
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(rect(p.panel_crop), (std::vector<uint16_t>{0, 0, 4000, 3000}));
    EXPECT_EQ(rect(p.panel_dst), (std::vector<uint16_t>{480, 360, 160, 120}));
    // The frame lies around the 160 x 120 view: the outer edge is 4 pixels out on each side, so
    // 160 + 8 = 168 wide, and the inner edge 2 pixels out, so 164.
    EXPECT_EQ(rect(p.panel_frame_outer), (std::vector<uint16_t>{476, 356, 168, 128}));
    EXPECT_EQ(rect(p.panel_frame_inner), (std::vector<uint16_t>{478, 358, 164, 124}));
    EXPECT_EQ(p.tone[2], 1);
    EXPECT_EQ(p.tone[6], 1);
    answer_decode(0);
    // The box is the window scaled to the navigator and cut to whole pixels: 1696 x 160 / 4000 =
    // 67.8 gives 67, 1272 x 120 / 3000 = 50.9 gives 50, and the size 24.3 x 18.2 gives 24 x 18.
    ASSERT_EQ(s_zoom_results.size(), 1u);
    // The window {1696, 1272, 608, 456} of 4000 x 3000 on 160 x 120 at (480, 360).
    EXPECT_EQ(std::vector<uint32_t>(s_zoom_results[0].box, s_zoom_results[0].box + 4),
              (std::vector<uint32_t>{480 + 67, 360 + 50, 24, 18}));
}

// Without the object's information the thumbnail is read first for its shape; a wide one
// makes the view keep to the picture's 16:9 band.
TEST_F(ZoomDraw, AWideThumbnailKeepsTheViewInsideTheBand) {
    s_partners.object_info_result = 2;
    picture(block->parse_data.thm_img, 320, 180);
    zreq.pos_mode = PLAY_ZOOM_POS_CLIENT;
    // Asks for the top left corner. Without the band the crop would start at row 0; with it the
    // view stops at the band's first row and reports that as the top edge.
    pos = PlayZoomPos{0, 0, 19};
    ASSERT_EQ(PLAY_STILL_ReqZoomDecode(&zreq), PLAY_OK);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_THM) << "the thumbnail for its size";
    answer_read(0, block.get(), 0);
    // The block of the size read goes back before the draw's own read begins, so the request does
    // not hold two blocks of the object.
    EXPECT_EQ(s_partners.freed, std::vector<uint32_t>{kObject});
    ASSERT_EQ(s_partners.reads.size(), 2u);
    EXPECT_EQ(s_partners.reads[1].parts, FILE_IMG_PRI);
    EXPECT_TRUE(s_events.empty()) << "the size read is not the client's";
    answer_read(1, block.get(), 0);
    answer_decode(0);
    // Band 180 / 320 x 4000 = 2250 high, starting (3000 - 2250) / 2 = 375 down.
    EXPECT_EQ(block->dec_param.panel_crop[1], 375);
    EXPECT_EQ(s_zoom_results[0].edges, PLAY_ZOOM_EDGE_TOP | PLAY_ZOOM_EDGE_LEFT);
}

TEST_F(ZoomDraw, CancelKindThreeEndsTheZoomAfterItsDecode) {
    ASSERT_EQ(PLAY_STILL_ReqZoomDecode(&zreq), PLAY_OK);
    EXPECT_EQ(PLAY_STILL_ReqZoomDecode(&zreq), PLAY_ERR_BUSY);
    pump();
    answer_read(0, block.get(), 0);
    ASSERT_EQ(PLAY_STILL_ReqCancel(3), 0);
    pump();
    answer_decode(0);
    EXPECT_EQ(s_events.back().event, PLAY_EVENT_CANCEL_END);
    EXPECT_EQ(s_zoom_results.size(), 1u) << "the result comes with the cancel's end too";
    EXPECT_EQ(play_still_pipe.read_state, 0u);
}

TEST_F(ZoomDraw, ZoomRequestsAreChecked) {
    PlayZoomReq bad = zreq;
    bad.pos = nullptr;
    EXPECT_EQ(PLAY_STILL_ReqZoomDecode(&bad), PLAY_ERR_PARAM);
    bad = zreq;
    // One view and one navigator are the most a zoom request can hold.
    bad.count = 3;
    EXPECT_EQ(PLAY_STILL_ReqZoomDecode(&bad), PLAY_ERR_PARAM);
    bad = zreq;
    bad.client = nullptr;
    EXPECT_EQ(PLAY_STILL_ReqZoomDecode(&bad), PLAY_ERR_PARAM);
    EXPECT_EQ(PLAY_STILL_ReqZoomDecode(nullptr), PLAY_ERR_PARAM);
    EXPECT_EQ(play_still_pipe.read_state, 0u);
}

// The panorama's header data stays the client's until it gives it back.
std::vector<CacheHeader*> s_mag_blocks;
// A null block means that the read failed.
void mag_client(CacheHeader* block) { s_mag_blocks.push_back(block); }

TEST_F(DrawPipeline, ThePanoramaHeaderDataIsHeldUntilFreed) {
    // This list is not part of the fixture's reset, so the test empties it itself.
    s_mag_blocks.clear();
    EXPECT_EQ(PLAY_PANORAMA_FreeMagCache(0), 0);
    EXPECT_TRUE(s_partners.freed.empty()) << "object 0 sends nothing";
    ASSERT_EQ(PLAY_PANORAMA_GetMagCache(kObject, mag_client), 0);
    // The read is there without a pump(): this call asks the file server directly instead of
    // posting a message to the server's own queue.
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_SCN);
    answer_read(0, block.get(), 0);
    EXPECT_EQ(s_mag_blocks, std::vector<CacheHeader*>{block.get()});
    EXPECT_TRUE(s_partners.freed.empty());
    EXPECT_EQ(PLAY_PANORAMA_FreeMagCache(kObject), 0);
    EXPECT_EQ(s_partners.freed, std::vector<uint32_t>{kObject});
    s_partners.status = 0;
    // The two failures have codes of their own: 1 for an object whose status does not allow the
    // read, 5 for a read request that was refused.
    EXPECT_EQ(PLAY_PANORAMA_GetMagCache(kObject, mag_client), 1);
    s_partners.status = 2;
    s_partners.get_image_result = 2;
    EXPECT_EQ(PLAY_PANORAMA_GetMagCache(kObject, mag_client), 5);
    EXPECT_EQ(s_mag_blocks.back(), nullptr) << "a failed read tells the client at once";
}

}  // namespace

namespace {

// The companion's side of the scroll: the open and display requests and their completions.
struct ScrollPartner {
    std::vector<CacheHeader*> opens, displays;
    ExtifCallback open_callback = nullptr, display_callback = nullptr;
};
ScrollPartner s_scroll;
std::vector<PlayPanoramaNotice> s_notices;
// Copies the notice, so its data can still be compared after the callback has returned.
void scroll_client(const PlayPanoramaNotice* notice) { s_notices.push_back(*notice); }

}  // namespace

extern "C" {
int32_t __wrap__Z21EXTIF_PLAY_ScrollOpenP13ExtifCacheReq(ExtifCacheReq* record) {
    s_scroll.opens.push_back(static_cast<CacheHeader*>(record->cache_header));
    s_scroll.open_callback = record->callback;
    return 0;
}
int32_t __wrap__Z24EXTIF_PLAY_ScrollDisplayP13ExtifCacheReq(ExtifCacheReq* record) {
    s_scroll.displays.push_back(static_cast<CacheHeader*>(record->cache_header));
    s_scroll.display_callback = record->callback;
    return 0;
}
}

namespace {

// The panorama scroll with the companion's answers in the test's hand: what the client
// hears of each step, the run ids of the companion's notices, and failures reported rather
// than left waiting.
class PanoramaScroll : public DrawPipeline {
protected:
    void SetUp() override {
        DrawPipeline::SetUp();
        s_scroll = ScrollPartner{};
        s_notices.clear();
        ASSERT_EQ(PLAY_STILL_SetScrollCallback(scroll_client), 0);
        // The data block's header as the companion reads it, scroll records included.
        panorama.assign(EXTIF_CACHE_HEADER_SIZE / 8, 0);
    }
    // The block is kept as 64-bit words so that it is aligned for CacheHeader, and it has the full
    // header size because the scroll records lie in the same memory.
    CacheHeader* header() { return reinterpret_cast<CacheHeader*>(panorama.data()); }
    // Opens the scroll on image 0, read from the file.
    void open() {
        // The last value is the shown width. It sits at byte 10 of the record and is looked for at
        // byte 3138 of the block, so the record begins at byte 3128 there.
        const uint16_t head[6] = {1, 8, 0, 1, 1, 1920};
        std::memcpy(open_record, head, sizeof head);
        const void* record = open_record;
        ASSERT_EQ(PLAY_STILL_ReqScrollOpen(&record, &req), 0);
        // The open request starts the read within the call, so it can be answered without a pump()
        // before it. Index 0 also means that open() needs an empty list of reads, once per test.
        answer_read(0, header(), 0);
        ASSERT_EQ(s_scroll.opens.size(), 1u);
        uint8_t answer[12] = {0};
        s_scroll.open_callback(answer, 0, nullptr);
        pump();
    }
    // Mode 0 starts playing and mode 1 stops it. The companion answers with the result and the id
    // of the run; later notices are checked against that id.
    void display(uint32_t mode, uint8_t result, uint8_t run) {
        PlayScrollDisplayReq display{display_record, mode};
        ASSERT_EQ(PLAY_STILL_ReqScrollDisplay(&display), 0);
        pump();
        ASSERT_NE(s_scroll.display_callback, nullptr);
        uint8_t answer[2] = {result, run};
        s_scroll.display_callback(answer, 0, nullptr);
        pump();
    }
    // Plays a notice that the companion sends by itself. The return value is the server's verdict,
    // 0 for taken and 1 for refused, and a refused notice reaches no client.
    int32_t notice(uint8_t kind, uint8_t run) {
        ExtifScrollDisplayNotify n{kind, run, {}};
        int32_t r = PLAY_STILL_ScrollDispNotifyCb(&n, 0, nullptr);
        pump();
        return r;
    }
    uint16_t last() const { return s_notices.empty() ? 0 : s_notices.back().event; }
    std::vector<uint64_t> panorama;
    uint8_t open_record[PLAY_SCROLL_OPEN_BYTES] = {};
    uint8_t display_record[PLAY_SCROLL_DISPLAY_BYTES] = {};
};

TEST_F(PanoramaScroll, TheRunIdsOfTheNoticesDecideTheirEvents) {
    // A null callback is refused and the one from SetUp stays in place, as the notices below show.
    EXPECT_EQ(PLAY_STILL_SetScrollCallback(nullptr), 2);
    open();
    ASSERT_EQ(last(), PLAY_PANORAMA_OPEN_FINISH);
    EXPECT_EQ(s_notices.back().data[0], 0);
    uint16_t width = 0;
    std::memcpy(&width, reinterpret_cast<uint8_t*>(header()) + 3138, sizeof width);
    EXPECT_EQ(width, 1920) << "the open record in the block";
    display_record[0] = 0x38;
    display(0, 0, 254);
    ASSERT_EQ(last(), PLAY_PANORAMA_PLAY_FINISH);
    EXPECT_EQ(s_notices.back().data[1], 254);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(header())[3244], 0x38) << "the display record in the block";
    size_t heard = s_notices.size();
    // The run in progress is 254. A notice with another id belongs to a run that is over or
    // unknown, and passing it on would mix two runs for the client.
    EXPECT_EQ(notice(0, 7), 1) << "a step of another run";
    EXPECT_EQ(notice(3, 254), 1) << "another kind";
    EXPECT_EQ(s_notices.size(), heard);
    EXPECT_EQ(notice(0, 254), 0);
    EXPECT_EQ(last(), PLAY_PANORAMA_DISP_NOTIFY);
    // The companion's stop of run 254 comes with the next id, 0 (modulo 255).
    EXPECT_EQ(notice(1, 0), 0);
    EXPECT_EQ(last(), PLAY_PANORAMA_STOP_NOTIFY);
    EXPECT_EQ(play_still_ScrollRunId(), 0);
    EXPECT_EQ(notice(6, 0), 0);
    EXPECT_EQ(last(), PLAY_PANORAMA_PLAY_END);
    display(1, 0, 0);
    EXPECT_EQ(last(), PLAY_PANORAMA_STOP_FINISH);
    // Closing gives the panorama's block back first.
    ASSERT_EQ(PLAY_STILL_ReqScrollClose(), 0);
    EXPECT_EQ(s_partners.freed, std::vector<uint32_t>{kObject});
}

TEST_F(PanoramaScroll, FailedStepsAreReportedAsFailures) {
    const void* record = open_record;
    for (uint8_t status : {uint8_t(0), uint8_t(3)}) {
        s_partners.status = status;
        s_notices.clear();
        // The caller gets an error and the client a notice with 1 as its first byte. The notice is
        // posted, so it arrives with the pump() and not during the call.
        EXPECT_NE(PLAY_STILL_ReqScrollOpen(&record, &req), 0) << int(status);
        pump();
        ASSERT_EQ(s_notices.size(), 1u) << int(status);
        EXPECT_EQ(s_notices[0].event, PLAY_PANORAMA_OPEN_FINISH);
        EXPECT_EQ(s_notices[0].data[0], 1) << "a status of neither source";
    }
    s_partners.status = 2;
    PlayDrawImagesReq empty{};
    EXPECT_NE(PLAY_STILL_ReqScrollOpen(&record, &empty), 0);
    pump();
    EXPECT_EQ(last(), PLAY_PANORAMA_OPEN_FINISH) << "a request without images";
    // The refused opens left the scroll closed and started no read, so a normal open still works
    // here and finds its read at index 0.
    open();
    display(0, 1, 0);
    EXPECT_EQ(last(), PLAY_PANORAMA_PLAY_FINISH);
    EXPECT_EQ(s_notices.back().data[0], 1) << "a failed display step";
}

}  // namespace

namespace {

// The 3D panorama: both pictures read into one block, decoded side by side into the scroll
// buffer; one 3D scroll at a time; the companion's notices are its own while it is open.
TEST_F(PanoramaScroll, A3DPanoramaReadsBothPicturesAndDecodesTheHalvesSideBySide) {
    // The 3D scroll has a client callback of its own; the tests give both the same function.
    ASSERT_EQ(PLAY_STILL_SetS3DScrollCallback(scroll_client), 0);
    STL_ImgInfo picture{0, 0, 4912, 1080, 0, 1, 0};
    header()->parse_data.pri_img = picture;
    // The right picture where the file server's parse of a two-picture file puts it.
    header()->parse_data.pri_img_mp[0] = picture;
    header()->parse_data.mp_view_count = 2;
    const uint16_t head[6] = {1, 8, 0, 1, 1, 4912};
    std::memcpy(open_record, head, sizeof head);
    const void* record = open_record;
    ASSERT_EQ(PLAY_STILL_ReqS3DScrollOpen(&record, &req), 0);
    // Notices from the companion go to whatever callback is registered in this slot. The 3D scroll
    // puts its own there while open and has to hand it back at the close, or the plain scroll
    // would hear nothing.
    const uint32_t notices_slot = extif_eventKindTable[97];
    EXPECT_EQ(extif_GetCallback(notices_slot), &PLAY_STILL_S3DScrollNotifyCb) << "the notices are the 3D scroll's";
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_PRI) << "the left picture first";
    answer_read(0, header(), 0);
    ASSERT_EQ(s_partners.reads.size(), 2u);
    EXPECT_EQ(s_partners.reads[1].parts, FILE_IMG_PRI_R) << "then the right one";
    answer_read(1, header(), 0);
    ASSERT_EQ(s_scroll.opens.size(), 1u);
    uint16_t width = 0;
    std::memcpy(&width, reinterpret_cast<uint8_t*>(header()) + 3138, sizeof width);
    // 4912 / 2 = 2456: both pictures share the buffer's width.
    EXPECT_EQ(width, 2456) << "each half of the buffer is half the shown width";
    uint8_t answer[12] = {0};
    s_scroll.open_callback(answer, 0, nullptr);
    pump();
    ASSERT_EQ(last(), PLAY_PANORAMA_OPEN_FINISH);
    // A second open while this one is open is refused and changes nothing.
    EXPECT_NE(PLAY_STILL_ReqS3DScrollOpen(&record, &req), 0);
    pump();
    EXPECT_EQ(last(), PLAY_PANORAMA_OPEN_FINISH);
    EXPECT_EQ(s_notices.back().data[0], 1);
    EXPECT_EQ(s_partners.reads.size(), 2u);
    // The decode record fits the picture at x 100, 800 wide: the halves are 400 wide, the
    // right one at x 100 / 2 + 1920 / 2.
    uint8_t decode[PLAY_SCROLL_DECODE_BYTES] = {};
    const uint16_t source_w = 1920, x = 100, w = 800, h = 450;
    std::memcpy(decode + 12, &source_w, 2);
    std::memcpy(decode + 84, &x, 2);
    std::memcpy(decode + 88, &w, 2);
    std::memcpy(decode + 90, &h, 2);
    PlayScrollDecodeReq dec{decode, 0};
    // Taken before the decode so that the check between the halves can show that the client was
    // not told of a half-finished picture.
    size_t heard = s_notices.size();
    ASSERT_EQ(PLAY_STILL_ReqS3DScrollDecode(&dec), 0);
    pump();
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    const DecParamArea& p = header()->dec_param;
    EXPECT_EQ(p.select, 0);
    // Left half: x 100 / 2 = 50, width 800 / 2 = 400. The right half below is the same plus half
    // the plane, 50 + 960 = 1010.
    EXPECT_EQ(p.ext_dst[0], 50);
    EXPECT_EQ(p.ext_dst[2], 400);
    answer_decode(0);
    EXPECT_EQ(s_notices.size(), heard) << "no report between the halves";
    // The answer for the left half starts the right one. p refers to the same block, whose
    // parameters have now been rewritten for the right picture, so select changes from 0 to 3.
    ASSERT_EQ(s_partners.decodes.size(), 2u);
    EXPECT_EQ(p.select, 3);
    EXPECT_EQ(p.ext_dst[0], 1010);
    EXPECT_EQ(p.ext_dst[2], 400);
    answer_decode(0);
    EXPECT_EQ(last(), PLAY_PANORAMA_DEC_FINISH);
    EXPECT_EQ(s_notices.back().data[0], 0);
    // Closing gives back a picture per read, then the notices return to the panorama scroll.
    ASSERT_EQ(PLAY_STILL_ReqS3DScrollClose(), 0);
    // The object appears twice because both reads were made for the same one; each read needs its
    // own release, although both filled the same block.
    EXPECT_EQ(s_partners.freed, (std::vector<uint32_t>{kObject, kObject}));
    pump();
    EXPECT_EQ(extif_GetCallback(notices_slot), &PLAY_STILL_ScrollDispNotifyCb);
}

}  // namespace

namespace {

// The 3D still draw of one image on the external plane: a left thumbnail of 640 x 480 is read
// again as the primary, the right preview serves; each half gets half the fitted width, the
// right one behind the plane's middle.
TEST_F(DrawPipeline, A3DStillDrawsItsPicturesIntoTheHalvesOfItsRectangle) {
    std::vector<uint64_t> memory(EXTIF_CACHE_HEADER_SIZE / 8, 0);
    auto* h = reinterpret_cast<CacheHeader*>(memory.data());
    picture(h->parse_data.thm_img, 640, 480);
    picture(h->parse_data.pri_img, 800, 450);
    STL_ImgInfo right{0, 0, 800, 450, 0, 1, 0};
    h->parse_data.pri_img_mp[0] = right;
    h->parse_data.scn_img_mp[0] = right;
    h->parse_data.mp_view_count = 2;
    // The two rectangles differ on purpose: 800 x 450 fits the external one at its full width of
    // 800, so the expected 50 and 400 can come from that rectangle alone.
    images[0] = PlayImageRect{{0, 0, 640, 480}, {100, 0, 800, 1080}, kObject};
    req.output = PLAY_OUTPUT_EXTERNAL;
    ASSERT_EQ(PLAY_STILL_DrawS3DImage(&req), 0);
    EXPECT_EQ(PLAY_STILL_DrawS3DImage(&req), 6) << "one at a time";
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    EXPECT_EQ(s_partners.reads[0].parts, FILE_IMG_THM);
    answer_read(0, h, 0);
    ASSERT_EQ(s_partners.reads.size(), 2u);
    EXPECT_EQ(s_partners.reads[1].parts, FILE_IMG_PRI) << "a 640 x 480 thumbnail is read again as the primary";
    answer_read(1, h, 0);
    ASSERT_EQ(s_partners.reads.size(), 3u);
    EXPECT_EQ(s_partners.reads[2].parts, FILE_IMG_SCN_R) << "then the right picture's preview";
    answer_read(2, h, 0);
    ASSERT_EQ(s_partners.decodes.size(), 1u);
    EXPECT_EQ(h->dec_param.select, 0) << "the left primary";
    EXPECT_EQ(h->dec_param.dest, DEC_DEST_EXTERNAL);
    EXPECT_EQ(h->dec_param.ext_dst[0], 50);
    EXPECT_EQ(h->dec_param.ext_dst[2], 400);
    answer_decode(0);
    ASSERT_EQ(s_partners.decodes.size(), 2u);
    EXPECT_EQ(h->dec_param.select, 4) << "the right preview";
    EXPECT_EQ(h->dec_param.ext_dst[0], 1010);
    EXPECT_EQ(h->dec_param.ext_dst[2], 400);
    answer_decode(0);
    EXPECT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_EQ(s_events[0].result, 0);
    // One release each for the thumbnail, the primary that replaced it and the right preview; the
    // pictures that were not drawn count too.
    EXPECT_EQ(s_partners.freed.size(), 3u) << "a picture back per read";
    // On the panel nothing can be drawn side by side: the image fails.
    s_events.clear();
    // Emptied so that answer_read() can count from 0 again for the next request.
    s_partners.reads.clear();
    req.output = 0;
    ASSERT_EQ(PLAY_STILL_DrawS3DImage(&req), 0);
    pump();
    answer_read(0, h, 0);
    answer_read(1, h, 0);
    answer_read(2, h, 0);
    // The side-by-side draw needs the external plane. All pictures are still read, then the image
    // fails and the request ends with its usual two events.
    ASSERT_EQ(s_events.size(), 2u);
    EXPECT_NE(s_events[0].result, 0);
    // A file of one picture (an MPO without its second view) fails its image after the read;
    // nothing is decoded.
    s_events.clear();
    s_partners.reads.clear();
    s_partners.decodes.clear();
    // Says that the file holds one view. The server can tell after the first read, so it must not
    // ask for a right picture that does not exist.
    h->parse_data.mp_view_count = 1;
    req.output = PLAY_OUTPUT_EXTERNAL;
    ASSERT_EQ(PLAY_STILL_DrawS3DImage(&req), 0);
    pump();
    ASSERT_EQ(s_partners.reads.size(), 1u);
    answer_read(0, h, 0);
    EXPECT_TRUE(s_partners.decodes.empty());
    ASSERT_EQ(event_ids(), (std::vector<uint32_t>{PLAY_EVENT_COMP_DRAW, PLAY_EVENT_COMP}));
    EXPECT_NE(s_events[0].result, 0);
}

}  // namespace
