/*
 * Checks how recording parameters, the companion's movie format, the date code and the elapsed and
 * remaining time reports follow from the supported codec set and the stored settings. The cases
 * put numbered settings into a map that the server reads through an installed reader function,
 * then call a hook, send requests or raise stream callbacks, and look at the resulting globals and
 * application reports. The map, the query counter and the query's answer are shared by the whole
 * program, so a case sets them before it relies on them.
 */
#include <map>

#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace {

std::map<int32_t, uint8_t>& settings() {
    static std::map<int32_t, uint8_t> values;
    return values;
}
// The subscript operator inserts a missing key, so a setting that a case has not written reads as
// 0.
uint8_t read_setting(int32_t id) { return settings()[id]; }

class RecDefaults : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        settings().clear();
        mprsrv_SetRecSettingReader(read_setting);
    }
    void TearDown() override {
        // The reader goes before the base class is torn down, so the server no longer reads this
        // map once the case is over.
        mprsrv_SetRecSettingReader(nullptr);
        ServerFixture::TearDown();
    }
};

TEST_F(RecDefaults, TheRecordingEntryTakesItsParametersFromTheSettings) {
    // With set 2 the AVCHD setting of 1 has no effect and definition and quality follow setting
    // 244: 3 gives 0/0, 5 gives 1/0 and 1 gives 1/1. With sets 5 and 4 and the AVCHD setting at 0,
    // setting 243 decides instead.
    struct Case {
        uint32_t codecSet;
        uint8_t avchd, mp4Size, mp4Only;
        MprsrvRecParam expected;
    } cases[] = {
        {5, 1, 0, 0, {MPRSRV_REC_CODEC_AVCHD, 5, 6, 1, 0}},
        {5, 0, 3, 0, {MPRSRV_REC_CODEC_AVCMP4, 0, 0, 6, 0}},
        {4, 0, 1, 0, {MPRSRV_REC_CODEC_AVCMP4, 2, 1, 6, 0}},
        {2, 1, 0, 3, {MPRSRV_REC_CODEC_MPEG4MP4, 0, 0, 6, 0}},
        {2, 1, 0, 5, {MPRSRV_REC_CODEC_MPEG4MP4, 1, 0, 6, 0}},
        {2, 1, 0, 1, {MPRSRV_REC_CODEC_MPEG4MP4, 1, 1, 6, 0}},
    };
    for (const Case& c : cases) {
        mprsrv_SetSupportedCodecSet(c.codecSet);
        settings()[200] = c.avchd;
        settings()[243] = c.mp4Size;
        settings()[244] = c.mp4Only;
        // The hook is called directly, so the parameters are filled without a chart having to run.
        mprsrv_RecTcStartHook(1);
        SCOPED_TRACE(testing::Message() << c.codecSet << "/" << int(c.avchd) << "/" << int(c.mp4Size));
        EXPECT_EQ(c.expected.codecType, g_stRecParam.codecType);
        EXPECT_EQ(c.expected.definition, g_stRecParam.definition);
        EXPECT_EQ(c.expected.quality, g_stRecParam.quality);
        EXPECT_EQ(c.expected.audioType, g_stRecParam.audioType);
    }
}

TEST_F(RecDefaults, TheCompanionsMovieFormatFollowsTheCodecSetAndSettings) {
    // Set 2 follows setting 244 (3 gives 80, 5 gives 97). Set 5 gives 145 while setting 200 is 1,
    // and with 2 there it falls to setting 243, where 3 gives 80 and 1 gives 129.
    struct Case {
        uint32_t codecSet;
        uint8_t avchd, mp4Size, mp4Only, mode;
    } cases[] = {
        {2, 1, 3, 3, 80}, {2, 1, 3, 5, 97}, {5, 1, 3, 3, 145}, {5, 2, 3, 0, 80}, {5, 2, 1, 3, 129}, {4, 0, 0, 0, 129},
    };
    for (const Case& c : cases) {
        mprsrv_SetSupportedCodecSet(c.codecSet);
        settings()[200] = c.avchd;
        settings()[243] = c.mp4Size;
        settings()[244] = c.mp4Only;
        SCOPED_TRACE(testing::Message() << c.codecSet << "/" << int(c.avchd) << "/" << int(c.mp4Size) << "/"
                                        << int(c.mp4Only));
        EXPECT_EQ(c.mode, mprsrv_MovieFormatMode());
    }
    // The last row leaves set 4 behind; this puts back 5, the set that item 0 stands for.
    mprsrv_SetSupportedCodecSet(5);
}

TEST_F(RecDefaults, AnAvchdStartTakesItsDateCode) {
    settings()[200] = 1;
    struct Case {
        uint8_t form;
        uint32_t code;
    } cases[] = {{2, 4}, {3, 2}, {0, 1}, {1, 1}};
    for (const Case& c : cases) {
        settings()[163] = c.form;
        send(request(MPRSRV_MODULE_APP, 0x7204004, 1));  // entry and start charts
        EXPECT_EQ(c.code, g_stRecParam.dateCode) << int(c.form);
        // Going back to mode 1 releases the category, so the next row's request binds it again and
        // the entry and start charts run afresh with the new form.
        send(request(MPRSRV_MODULE_APP, 0x7204001, 3));
        EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    }
}

TEST(MprsrvCodecSet, TheBackupItemNamesTheSupportedCodecs) {
    // Item 0 stands for set 5. Otherwise the rows agree with a mapping bit by bit: 1 to 4, 2 to 1
    // and 4 to 2, so item 6 gives 1 + 2 = 3, and 8, outside these bits, gives 0.
    struct Case {
        uint32_t item, set;
    } cases[] = {{0, 5}, {1, 4}, {2, 1}, {3, 5}, {4, 2}, {6, 3}, {7, 7}, {8, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.set, mprsrv_CodecSetOfItem(c.item)) << c.item;
}

int& remain_queries() {
    static int count = 0;
    return count;
}
int32_t remain_query_answer = 0;
int32_t count_remain_query() {
    ++remain_queries();
    return remain_query_answer;
}

// The reports of one application callback id, by their first word.
std::vector<uint32_t> reports_of(uint16_t id) {
    std::vector<uint32_t> words;
    for (const AppReport& report : app_reports()) {
        if (report.id == id) words.push_back(report.word(0));
    }
    return words;
}

// Raises the stream's time callback. The seconds told are frames * 100 / framePerSecX100, rounded
// down: 299700 frames at 2997 give 10000. A rate of 0 is told as 0 seconds.
void rec_time(uint32_t framePerSecX100, uint32_t frames) {
    const uint32_t record[2] = {framePerSecX100, frames};
    MPRSRV_MprCallback(0, 0x40008005, const_cast<uint32_t*>(record), sizeof record);
}

TEST_F(RecDefaults, TheRecordingTimeReachesTheApplicationAndAnMp4RecordingAsksForTheRoomLeft) {
    remain_queries() = 0;
    remain_query_answer = 0;
    mprsrv_SetRemainQuery(count_remain_query);

    // AVCHD: every report is told, in seconds, and nothing is asked of the file server.
    settings()[200] = 1;
    rec_time(2997, 299700);
    rec_time(0, 10);
    rec_time(2997, 299700 + 29);  // 10,000.96 s
    EXPECT_EQ((std::vector<uint32_t>{10000, 0, 10000}), reports_of(0x8003));
    EXPECT_EQ(0, remain_queries());

    // MP4: one query at a time; the reports while it is out are not told.
    settings()[200] = 0;
    app_reports().clear();
    rec_time(3000, 30);
    rec_time(3000, 60);
    EXPECT_EQ((std::vector<uint32_t>{1}), reports_of(0x8003));
    EXPECT_EQ(1, remain_queries());
    EXPECT_TRUE(mprsrv_RemainQueryPending());

    // Its answer tells the remaining time when it changed, and frees the next query.
    mprsrv_RemainQueryDone(true, 120);
    EXPECT_FALSE(mprsrv_RemainQueryPending());
    rec_time(3000, 90);
    // The room is still 120, so nothing is told, but the query counts as answered and the next
    // time report may ask again.
    mprsrv_RemainQueryDone(true, 120);
    rec_time(3000, 120);
    mprsrv_RemainQueryDone(false, 0);  // the file server failed: nothing told
    rec_time(3000, 150);
    mprsrv_RemainQueryDone(true, 0x100000064ull);  // its first word
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 4, 5}), reports_of(0x8003));
    EXPECT_EQ((std::vector<uint32_t>{120, 100}), reports_of(0x8004));

    // The stream's end frees a query left out; a query the file server refuses is asked again.
    rec_time(3000, 180);
    ASSERT_TRUE(mprsrv_RemainQueryPending());
    const uint32_t written = 0;
    MPRSRV_MprCallback(0, 0x40008008, const_cast<uint32_t*>(&written), sizeof written);
    EXPECT_FALSE(mprsrv_RemainQueryPending());
    MprsrvMessage posted{};
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);  // the stop's completion
    remain_query_answer = 2;
    rec_time(3000, 210);
    EXPECT_FALSE(mprsrv_RemainQueryPending());
    rec_time(3000, 240);
    // Eight time reports have come since the switch to MP4, and the one at 60 frames found a query
    // still out, so seven asked.
    EXPECT_EQ(7, remain_queries());
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8}), reports_of(0x8003));

    // Without a query installed the report is still told.
    mprsrv_SetRemainQuery(nullptr);
    rec_time(3000, 270);
    EXPECT_FALSE(mprsrv_RemainQueryPending());
    EXPECT_EQ(9u, reports_of(0x8003).back());
    mprsrv_RemainQueryInit();
}

}  // namespace
