#include "mprsrv/src/play/mprsrv_playlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/pbinfo/mprsrv_objno.h"
#include "mprsrv/src/play/mprsrv_playparam.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "main/mprindex/mprindex.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// 20260101 + n days as YYYYMMDD (n below 28 * 12 * 100), for media of many dates.
uint32_t nth_date(uint32_t n) { return (2000 + n / 336) * 10000 + (n / 28 % 12 + 1) * 100 + n % 28 + 1; }

class PlayList : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrv_playlist");
        CMN_CreateOsalObjects();
        ASSERT_EQ(0, Bkup_init());
        ASSERT_EQ(0, Bkup_start());
        mprscript::mprindex_clear();
        mprscript::mprindex_install();
        mprsrv_SetSupportedCodecSet(5);  // AVCHD and AVC MP4
        g_mprsrvMprCtrlParam.mmgrId = 0x77;
        mprsrv_PlayInit();
    }
    void TearDown() override { mprscript::mprindex_uninstall(); }
    // `count` contents of a date (AVC MP4 unless said).
    static void add_date(uint32_t date, uint32_t count, uint32_t typeCombi = 8) {
        for (uint32_t i = 0; i < count; ++i) add(date, typeCombi);
    }
    static uint32_t add(uint32_t date, uint32_t typeCombi) {
        return mprscript::mprindex_add(typeCombi, date, 1000000 + uint32_t(mprscript::mprindex_contents().size()) + 1);
    }
    // The ids by date (as the play lists order them) and the AVCHD ids in recording order.
    static std::vector<uint32_t> by_date() { return mprscript::mprindex_ids_by_date(); }
    static std::vector<uint32_t> rec_order() {
        std::vector<uint32_t> ids;
        for (const mprscript::MprIndexContent& c : mprscript::mprindex_contents()) {
            if (c.typeCombi == 16) ids.push_back(c.id);
        }
        return ids;
    }
    static void filter(uint32_t codecType) { g_mprsrvIntData.codecType = codecType; }
    static MprsrvCurrentInfo current() {
        MprsrvCurrentInfo info{};
        mprsrv_GetCurrentInfo(0, &info);
        return info;
    }
    // The current content's sequence number in media.
    static uint32_t position_in_media(uint32_t contentId) {
        MprsrvContentSeqInfo info{};
        EXPECT_EQ(0, MPRSRV_GetContentInfoSync(contentId, &info));
        return info.seqNoInMedia;
    }
    static uint32_t id_at_media_position(uint32_t position) {
        std::vector<uint32_t> ids = by_date();
        return position < ids.size() ? ids[position] : 0;
    }
};

TEST(MprsrvCodecConversions, TheTablesAndTheirUnknownValues) {
    struct Case {
        int32_t (*conv)(uint32_t, uint32_t*);
        uint32_t in, out;
        int32_t result;
    } cases[] = {
        {mprsrv_CodecType2typeCombi, 1, 16, 0},       {mprsrv_CodecType2typeCombi, 2, 8, 0},
        {mprsrv_CodecType2typeCombi, 3, 24, 0},       {mprsrv_CodecType2typeCombi, 4, 4, 0},
        {mprsrv_CodecType2typeCombi, 5, 99, 1},       {mprsrv_ConvMprCodecTypeToSrv, 4, 4, 0},
        {mprsrv_ConvMprCodecTypeToSrv, 8, 2, 0},      {mprsrv_ConvMprCodecTypeToSrv, 16, 1, 0},
        {mprsrv_ConvMprCodecTypeToSrv, 24, 3, 0},     {mprsrv_ConvMprCodecTypeToSrv, 1, 0, 1},
        {mprsrv_MprMovCodecType2codecType, 0, 2, 0},  {mprsrv_MprMovCodecType2codecType, 1, 4, 0},
        {mprsrv_MprMovCodecType2codecType, 2, 1, 0},  {mprsrv_MprMovCodecType2codecType, 3, 99, 1},
        {mprsrv_ConvMovCodec2AviType, 0, 8, 0},       {mprsrv_ConvMovCodec2AviType, 1, 4, 0},
        {mprsrv_ConvMovCodec2AviType, 2, 16, 0},      {mprsrv_ConvMovCodec2AviType, 7, 99, 1},
        {mprsrv_ConvFileSrvProtect2MprProtectInfo, 1, 0, 0}, {mprsrv_ConvFileSrvProtect2MprProtectInfo, 0, 1, 0},
        {mprsrv_ConvFileSrvProtect2MprProtectInfo, 2, 1, 0}, {mprsrv_ConvFileSrvProtect2MprProtectInfo, 3, 1, 1},
    };
    for (const Case& c : cases) {
        uint32_t out = 99;
        EXPECT_EQ(c.result, c.conv(c.in, &out)) << c.in;
        EXPECT_EQ(c.out, out) << c.in;
    }
    ContentTime time{0, 2009, 8, 15, 10, 20, 30};
    uint32_t date = 0;
    EXPECT_EQ(0, mprsrv_AviTLtm2Uint32(&time, &date));
    EXPECT_EQ(20090815u, date);
    EXPECT_EQ(0, mprsrv_ConvAviResult(0));
    EXPECT_EQ(5, mprsrv_ConvAviResult(4));
    EXPECT_EQ(1, mprsrv_ConvAviResult(9));
}

// The date window: one block up to 1,000 dates; beyond, the target's block, with the earlier
// blocks' contents counted.
TEST_F(PlayList, TheDateWindowIsTheTargetsBlockOfAThousandDates) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    for (uint32_t n = 0; n < 1000; ++n) add_date(nth_date(n), n % 3 + 1);
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(kNone));
    EXPECT_EQ(0u, g_mprsrvMediaInfo.dateListingStartIndex);
    EXPECT_EQ(999u, g_mprsrvMediaInfo.dateListingEndIndex);
    EXPECT_EQ(0u, g_mprsrvMediaInfo.contNumPrevList);
    EXPECT_EQ(nth_date(999), g_mprsrvDateList.date[999]);
    EXPECT_EQ(1u, g_mprsrvDateList.contentsCountList[999]);

    uint32_t firstThousand = static_cast<uint32_t>(by_date().size());
    add_date(nth_date(1000), 2);
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(kNone));
    const MprsrvMediaInfo& m = g_mprsrvMediaInfo;
    EXPECT_EQ(1u, m.isValid);
    EXPECT_EQ(1001u, m.dateNum);
    EXPECT_EQ(1000u, m.dateListingStartIndex);
    EXPECT_EQ(1000u, m.dateListingEndIndex);
    EXPECT_EQ(firstThousand, m.contNumPrevList);
    EXPECT_EQ(firstThousand + 2, m.totalContentsCount);
    EXPECT_EQ(nth_date(1000), g_mprsrvDateList.date[0]);
    EXPECT_EQ(2u, g_mprsrvDateList.contentsCountList[0]);
    // A target in the first block gives it back.
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(5));
    EXPECT_EQ(0u, m.dateListingStartIndex);
    EXPECT_EQ(999u, m.dateListingEndIndex);
    // The contents window of the block-1 date counts every content before it.
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(1000));
    ASSERT_EQ(0, mprsrv_MakeContentsListAndSetInfo(1000, kNone));
    EXPECT_EQ(firstThousand, g_mprsrvDateInfo.contNumPrevDate);
    EXPECT_EQ(nth_date(1000), g_mprsrvDateInfo.targetDate);
}

TEST_F(PlayList, TheContentsWindowIsTheTargetsBlockOf4008Ids) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260101, 3);
    add_date(20260102, 4008);
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(kNone));
    ASSERT_EQ(0, mprsrv_MakeContentsListAndSetInfo(1, kNone));
    EXPECT_EQ(0u, g_mprsrvDateInfo.contentsListingStartIndex);
    EXPECT_EQ(4007u, g_mprsrvDateInfo.contentsListingEndIndex);
    EXPECT_EQ(3u, g_mprsrvDateInfo.contNumPrevDate);
    add_date(20260102, 1);
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(kNone));
    ASSERT_EQ(0, mprsrv_MakeContentsListAndSetInfo(1, kNone));
    const MprsrvDateInfo& d = g_mprsrvDateInfo;
    EXPECT_EQ(4009u, d.contNumInDate);
    EXPECT_EQ(4008u, d.contentsListingStartIndex);
    EXPECT_EQ(4008u, d.contentsListingEndIndex);
    EXPECT_EQ(by_date().back(), g_mprsrvContentsList[0]);
    EXPECT_EQ(0u, g_mprsrvContentsList[1]);
    // The content's position is found in the index when the window does not hold it.
    uint32_t seq = 0;
    uint32_t firstOfDate = by_date()[3];
    ASSERT_EQ(0, mprsrv_GetSeqNoFromContentId(0, 20260102, firstOfDate, MPRSRV_CODEC_TYPE_AVCMP4, &seq));
    EXPECT_EQ(0u, seq);
    EXPECT_EQ(0u, d.contentsListingStartIndex);
}

TEST_F(PlayList, DateLookUpsAndTheirFailures) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260105, 1);
    add_date(20260110, 2);
    add_date(20260120, 1);
    uint32_t seq = 0;
    EXPECT_EQ(0, mprsrv_GetDateSeqNoFromDate(0, 20260110, 2, &seq));
    EXPECT_EQ(1u, seq);
    EXPECT_EQ(0, mprsrv_GetDateSeqNoFromDate(0, 20260115, 2, &seq));  // the latest earlier date
    EXPECT_EQ(1u, seq);
    EXPECT_EQ(1, mprsrv_GetDateSeqNoFromDate(0, 20260101, 2, &seq));
    EXPECT_EQ(kNone, seq);
    uint32_t date = 0;
    EXPECT_EQ(0, mprsrv_GetDateFromDateSeqNoInAvi(0, 2, 2, &date));
    EXPECT_EQ(20260120u, date);
    EXPECT_EQ(1, mprsrv_GetDateFromDateSeqNoInAvi(0, 3, 2, &date));
    EXPECT_EQ(0, mprsrv_GetDateFromDateSeqNo(0, 0, 2, &date));
    EXPECT_EQ(20260105u, date);
    // The index's refusal of an argument is 5, any other failure 1; a bad filter asks nothing.
    mprscript::mprindex_fail(1, 4);
    EXPECT_EQ(5, mprsrv_GetDateSeqNoFromDate(0, 20260110, 2, &seq));
    mprscript::mprindex_fail(1, 7);
    EXPECT_EQ(1, mprsrv_MakeDateListAndSetInfo(kNone));
    EXPECT_EQ(0u, g_mprsrvMediaInfo.isValid);
    mprscript::mprindex_fail(1, 0);
    uint32_t calls = mprscript::mprindex_calls();
    filter(6);
    EXPECT_EQ(1, mprsrv_MakeDateListAndSetInfo(kNone));
    EXPECT_EQ(calls, mprscript::mprindex_calls());
}

// A window answers only for the filter it was built under.
TEST_F(PlayList, AFilterChangeMakesBothWindowsRebuild) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260101, 2);
    ASSERT_EQ(0, mprsrv_MakeDateListAndSetInfo(kNone));
    ASSERT_EQ(0, mprsrv_MakeContentsListAndSetInfo(0, kNone));
    EXPECT_EQ(0, mprsrv_CheckCacheDateList(0));
    EXPECT_EQ(0, mprsrv_CheckCacheContentsList(1, 20260101));
    EXPECT_EQ(1, mprsrv_CheckCacheContentsList(2, 20260101));
    EXPECT_EQ(1, mprsrv_CheckCacheContentsList(1, 20260102));
    filter(MPRSRV_CODEC_TYPE_MIX);
    EXPECT_EQ(1, mprsrv_CheckCacheDateList(0));
    EXPECT_EQ(1, mprsrv_CheckCacheContentsList(1, 20260101));
}

TEST_F(PlayList, TheFirstCurrentContentIsTheNewestAndNoneOnAnEmptyMedium) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    EXPECT_EQ(1, mprsrv_InitializeCurrent(0));
    MprsrvCurrentInfo none = current();
    EXPECT_EQ(0u, none.ContentID);
    EXPECT_EQ(kNone, none.dateSeqNumInMedia);
    EXPECT_EQ(6, mprsrv_GetCurrentInfo(0, &none));

    add_date(20260101, 2);
    add_date(20260102, 3);
    ASSERT_EQ(0, mprsrv_InitializeCurrent(0));
    MprsrvCurrentInfo cur = current();
    EXPECT_EQ(20260102u, cur.Date);
    EXPECT_EQ(by_date().back(), cur.ContentID);
    EXPECT_EQ(MPRSRV_CODEC_TYPE_AVCMP4, cur.CodecType);
    EXPECT_EQ(1u, cur.dateSeqNumInMedia);
    EXPECT_EQ(2u, cur.contSeqNoInDate);
    // The store is mirrored into the backup items.
    EXPECT_EQ(20260102, CMN_BkupRead(MPRSRV_BKUP_CURRENT_DATE));
    EXPECT_EQ(int32_t(cur.ContentID), CMN_BkupRead(MPRSRV_BKUP_CURRENT_CONTENTID));
    EXPECT_EQ(2, CMN_BkupRead(MPRSRV_BKUP_CURRENT_CODECTYPE));
    uint32_t id = 0;
    EXPECT_EQ(0, MPRSRV_GetCurrentContent(&id));
    EXPECT_EQ(cur.ContentID, id);
    uint32_t count = 0;
    EXPECT_EQ(0, MPRSRV_GetContentsCount(&count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(0, MPRSRV_GetDateCount(&count));
    EXPECT_EQ(2u, count);
}

// Ten contents over three dates: offsets wrap at both ends of the medium.
TEST_F(PlayList, OffsetsFromTheCurrentContentWrapAroundTheMedium) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260101, 3);
    add_date(20260102, 4);
    add_date(20260103, 3);
    struct Case {
        uint32_t from;
        int32_t offset;
        uint32_t to;
    } cases[] = {{8, 3, 1}, {1, -3, 8}, {8, 10, 8}, {8, 23, 1}, {3, -1, 2}, {2, 1, 3}, {0, -1, 9},
                 {9, 1, 0}, {4, -13, 1}, {5, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.offset));
        ASSERT_EQ(0, mprsrv_SetCurrent(id_at_media_position(c.from)));
        uint32_t id = 0;
        ASSERT_EQ(0, MPRSRV_GetContentId(c.offset, &id));
        EXPECT_EQ(id_at_media_position(c.to), id);
        EXPECT_EQ(c.to, position_in_media(id));
        // Asking moves nothing; setting moves the current content there.
        EXPECT_EQ(id_at_media_position(c.from), current().ContentID);
        ASSERT_EQ(0, MPRSRV_SetCurrentContent(c.offset));
        EXPECT_EQ(id, current().ContentID);
        EXPECT_EQ(1u, current().isValidContSeqNo);
    }
}

// Navigation over more contents than one window: the windows follow the target.
TEST_F(PlayList, NavigationCrossesWindowBlocks) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260101, 4010);
    add_date(20260102, 2);
    ASSERT_EQ(0, mprsrv_InitializeCurrent(0));
    uint32_t id = 0;
    ASSERT_EQ(0, MPRSRV_GetContentId(-3, &id));
    EXPECT_EQ(by_date()[4008], id);
    ASSERT_EQ(0, MPRSRV_GetContentId(-3000, &id));
    EXPECT_EQ(by_date()[4012 - 1 - 3000], id);
    ASSERT_EQ(0, MPRSRV_SetCurrentContent(-4011));
    EXPECT_EQ(by_date()[0], current().ContentID);
    ASSERT_EQ(0, MPRSRV_GetContentId(4009, &id));
    EXPECT_EQ(by_date()[4009], id);
}

// The server task rebuilds the date window (a chart command) while a screen asks for the
// date around the current content: the lock gives each query the whole window, never one the
// rebuild has emptied and not yet filled.
TEST_F(PlayList, AScreensQueryNeverSeesTheWindowHalfRebuilt) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    for (uint32_t d = 0; d < 40; ++d) add_date(nth_date(d), 2);
    ASSERT_EQ(0, mprsrv_SetCurrent(by_date()[0]));
    std::atomic<bool> stop{false};
    std::atomic<int> rebuilt{0};
    std::thread server([&] {
        sys::AttachThread attached;
        while (!stop.load()) {
            if (mprsrv_MakeDateListAndSetInfo(0xFFFFFFFF) == 0) rebuilt.fetch_add(1);
        }
    });
    // The rebuilds run before the queries start (the host schedules the thread).
    for (long spin = 0; spin < 100000000 && rebuilt.load() == 0; ++spin) std::this_thread::yield();
    int failed = 0, wrong = 0;
    const int before = rebuilt.load();
    for (int i = 0; i < 20000 && (i < 500 || rebuilt.load() < before + 200); ++i) {
        uint32_t count = 0, seq = 0;
        if (MPRSRV_GetDateInfo(0, &count, &seq) != 0) {
            ++failed;
        } else if (count != 2 || seq != 0) {
            ++wrong;
        }
    }
    stop.store(true);
    server.join();
    EXPECT_EQ(0, failed);
    EXPECT_EQ(0, wrong);
    EXPECT_GT(rebuilt.load(), 0);
}

// The object numbers of a run of contents: a run longer than 25 is cut to 25, the most the
// query's buffers hold (the index is asked for no more; nothing is written past them).
TEST_F(PlayList, AnObjectNumberRunIsCutToTwentyFive) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260101, 30);
    ASSERT_EQ(0, mprsrv_SetCurrent(by_date()[0]));
    uint32_t objects[30];
    for (uint32_t& word : objects) word = 0xA5A5A5A5;
    uint32_t found = 99;
    ASSERT_EQ(0, mprsrv_GetObjectNoList(by_date()[0], 30, 0, &found, objects));
    EXPECT_LE(found, MPRSRV_OBJNO_LIST_MAX);
    for (uint32_t i = MPRSRV_OBJNO_LIST_MAX; i < 30; ++i) EXPECT_EQ(0xA5A5A5A5u, objects[i]) << i;
    EXPECT_NE(0, mprsrv_GetObjectNoList(by_date()[0], 30, 0, nullptr, objects));
}

TEST_F(PlayList, DateMovesWrapAroundTheDates) {
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    add_date(20260101, 2);
    add_date(20260102, 3);
    add_date(20260103, 1);
    ASSERT_EQ(0, mprsrv_SetCurrent(by_date()[1]));  // the oldest date
    ASSERT_EQ(0, MPRSRV_SetCurrentDate(-1));
    MprsrvCurrentInfo cur = current();
    EXPECT_EQ(20260103u, cur.Date);
    EXPECT_EQ(by_date()[5], cur.ContentID);
    EXPECT_EQ(2u, cur.dateSeqNumInMedia);
    EXPECT_EQ(0u, cur.contSeqNoInDate);
    uint32_t date = 0;
    EXPECT_EQ(0, MPRSRV_GetCurrentDate(&date));
    EXPECT_EQ(20260103u, date);
    ASSERT_EQ(0, MPRSRV_SetCurrentDate(4));  // 4 on 3 dates: one on, past the end
    EXPECT_EQ(20260101u, current().Date);
    EXPECT_EQ(by_date()[0], current().ContentID);
    uint32_t count = 0;
    uint32_t seq = 0;
    ASSERT_EQ(0, MPRSRV_GetDateInfo(1, &count, &seq));
    EXPECT_EQ(1u, seq);
    EXPECT_EQ(3u, count);
    ASSERT_EQ(0, MPRSRV_GetDateInfo(-1, &count, &seq));
    EXPECT_EQ(2u, seq);
    EXPECT_EQ(1u, count);
    EXPECT_EQ(20260101u, current().Date);
}

TEST_F(PlayList, TheRecordingOrderListWrapsAtItsEnds) {
    add(20260105, 16);
    add(20260101, 16);
    add(20260103, 16);
    add(20260102, 16);
    uint32_t last = add(20260104, 16);
    ASSERT_EQ(0, mprsrv_MakeCacheListRecOrder());
    EXPECT_EQ(MPRSRV_DATE_RECORDER, g_mprsrvDateInfo.targetDate);
    EXPECT_EQ(5u, g_mprsrvDateInfo.contNumInDate);
    EXPECT_EQ(1u, g_mprsrvMediaInfo.dateNum);
    EXPECT_EQ(0u, g_mprsrvMediaInfo.dateListingEndIndex);
    ASSERT_EQ(0, mprsrv_SetCurrentRecOrder(last));
    EXPECT_EQ(4u, current().contSeqNoInDate);
    uint32_t id = 0;
    ASSERT_EQ(0, mprsrv_GetTargetContentIdRecOrder(1, &id));
    EXPECT_EQ(rec_order()[0], id);  // over the end
    ASSERT_EQ(0, mprsrv_GetTargetContentIdRecOrder(-6, &id));
    EXPECT_EQ(rec_order()[3], id);
    ASSERT_EQ(0, mprsrv_SetCurrentRecOrder(rec_order()[0]));
    ASSERT_EQ(0, mprsrv_GetTargetContentIdRecOrder(-1, &id));
    EXPECT_EQ(last, id);  // over the top
    EXPECT_EQ(0, mprsrv_GetLastRecAvchd(&id));
    EXPECT_EQ(last, id);
    // Through the API: only AVCHD has a recording order.
    EXPECT_EQ(5, MPRSRV_SetCodecTypeRecOrder(MPRSRV_CODEC_TYPE_AVCMP4));
    ASSERT_EQ(0, MPRSRV_SetCodecTypeRecOrder(MPRSRV_CODEC_TYPE_AVCHD));
    ASSERT_EQ(0, MPRSRV_SetCurrentContentRecOrder(2));
    EXPECT_EQ(rec_order()[2], current().ContentID);
    EXPECT_EQ(2u, current().contSeqNoInDate);
    ASSERT_EQ(0, MPRSRV_RelCodecTypeRecOrder());
    EXPECT_EQ(0u, g_mprsrvMediaInfo.isValid);
    EXPECT_EQ(0u, current().isValidContSeqNo);
    mprscript::mprindex_clear();
    EXPECT_EQ(1, mprsrv_MakeCacheListRecOrder());
}

// A new filter moves the current content onto the nearest content of that type: later first,
// then earlier; none left empties it.
TEST_F(PlayList, AFilterChangeMovesTheCurrentContentToItsType) {
    filter(MPRSRV_CODEC_TYPE_MIX);
    add(20260101, 16);
    uint32_t mp4Early = add(20260101, 8);
    uint32_t avchd = add(20260102, 16);
    uint32_t mp4Late = add(20260103, 8);
    ASSERT_EQ(0, mprsrv_SetCurrent(avchd));
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_AVCMP4));
    EXPECT_EQ(mp4Late, current().ContentID);
    EXPECT_EQ(MPRSRV_CODEC_TYPE_AVCMP4, g_mprsrvIntData.codecType);
    EXPECT_EQ(1u, current().isValidDateSeqNo);
    EXPECT_EQ(1u, current().dateSeqNumInMedia);  // the second date with an AVC MP4 movie
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_MIX));  // the current one is of the type
    EXPECT_EQ(mp4Late, current().ContentID);
    mprscript::mprindex_remove(mp4Late);
    ASSERT_EQ(0, mprsrv_SetCurrent(avchd));
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_AVCMP4));
    EXPECT_EQ(mp4Early, current().ContentID);
    EXPECT_EQ(1, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_MPEG4MP4));
    EXPECT_EQ(0u, current().ContentID);
    EXPECT_EQ(1, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_MPEG4MP4));  // no current, none of the type
    MprsrvContentKey key{};
    EXPECT_EQ(1, mprsrv_GetContentEdgeOfDate(2, 20260101, 3, &key));
    ASSERT_EQ(0, mprsrv_GetContentEdgeOfDate(0, 20260101, 3, &key));
    EXPECT_EQ(mp4Early, key.contentId);
    ASSERT_EQ(0, mprsrv_GetContentEdgeOfDate(1, 20260101, 3, &key));
    EXPECT_EQ(mp4Early - 1, key.contentId);
    EXPECT_EQ(MPRSRV_CODEC_TYPE_AVCHD, key.codecType);
}

TEST_F(PlayList, ContentCountsByCodecType) {
    add_date(20260101, 3, 8);
    add_date(20260101, 2, 16);
    uint32_t count = 99;
    ASSERT_EQ(0, MPRSRV_GetContentsCountByCodecType(MPRSRV_CODEC_TYPE_AVCMP4, &count));
    EXPECT_EQ(3u, count);
    ASSERT_EQ(0, MPRSRV_GetContentsCountByCodecType(MPRSRV_CODEC_TYPE_MIX, &count));
    EXPECT_EQ(5u, count);
    // A codec type the camera does not record counts 0 without a query.
    uint32_t calls = mprscript::mprindex_calls();
    ASSERT_EQ(0, MPRSRV_GetContentsCountByCodecType(MPRSRV_CODEC_TYPE_MPEG4MP4, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(calls, mprscript::mprindex_calls());
    mprscript::mprindex_fail(5, 4);
    EXPECT_EQ(5, MPRSRV_GetContentsCountByCodecType(MPRSRV_CODEC_TYPE_AVCMP4, &count));
    EXPECT_EQ(5, MPRSRV_GetContentsCountByCodecType(MPRSRV_CODEC_TYPE_AVCMP4, nullptr));
}

// Without an index (before the program start installs one) every look-up fails, none hangs.
TEST_F(PlayList, WithoutAnIndexEveryLookUpFails) {
    mprsrv_SetPlayListAvi(nullptr);
    filter(MPRSRV_CODEC_TYPE_AVCMP4);
    EXPECT_EQ(1, mprsrv_InitializeCurrent(0));
    uint32_t id = 0;
    EXPECT_EQ(1, MPRSRV_GetContentId(1, &id));
    EXPECT_EQ(1, MPRSRV_SetCurrentDate(1));
    EXPECT_EQ(1, mprsrv_GetLastRecAvchd(&id));
}

// A continuous AVCHD playback going on to the next entry: it becomes current in recording
// order and the application hears its position and protect state (0x8009); without the
// continuous flag nothing changes.
TEST_F(PlayList, TheNextEntryOfAContinuousPlayBecomesCurrent) {
    for (uint32_t n = 0; n < 3; ++n) add(20260101 + n, 16);
    ASSERT_EQ(0, mprsrv_MakeCacheListRecOrder());
    static std::vector<std::vector<uint32_t>> s_heard;
    s_heard.clear();
    MPRSRV_SetCallbackFunc([](const MprsrvAppMsg* record) -> int32_t {
        if (record->event_id == 0x8009) {
            const uint32_t* words = static_cast<const uint32_t*>(record->payload);
            s_heard.push_back({words[0], words[1]});
        }
        return 0;
    });
    mprscript::MprIndexContent second = mprscript::mprindex_contents()[1];
    uint32_t event[4] = {1, second.groupId, second.contentId, 1};
    MPRSRV_MprCallback(0, 0x4000800B, event, sizeof event);
    EXPECT_TRUE(s_heard.empty());
    g_mprsrvPlaySeqParam.bContinuousFlag = 1;
    MPRSRV_MprCallback(0, 0x4000800B, event, sizeof event);
    ASSERT_EQ(1u, s_heard.size());
    EXPECT_EQ((std::vector<uint32_t>{1, 1}), s_heard[0]);
    EXPECT_EQ(second.id, current().ContentID);
    // An entry the index does not know changes nothing.
    uint32_t unknown[4] = {1, 999, 999, 0};
    MPRSRV_MprCallback(0, 0x4000800B, unknown, sizeof unknown);
    EXPECT_EQ(1u, s_heard.size());
    MPRSRV_SetCallbackFunc(nullptr);
}

}  // namespace
