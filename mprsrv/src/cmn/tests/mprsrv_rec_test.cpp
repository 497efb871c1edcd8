#include <map>

#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace {

std::map<int32_t, uint8_t>& settings() {
    static std::map<int32_t, uint8_t> values;
    return values;
}
uint8_t read_setting(int32_t id) { return settings()[id]; }

class RecDefaults : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        settings().clear();
        mprsrv_SetRecSettingReader(read_setting);
    }
    void TearDown() override {
        mprsrv_SetRecSettingReader(nullptr);
        ServerFixture::TearDown();
    }
};

TEST_F(RecDefaults, TheRecordingEntryTakesItsParametersFromTheSettings) {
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
        mprsrv_RecTcStartHook(1);
        SCOPED_TRACE(testing::Message() << c.codecSet << "/" << int(c.avchd) << "/" << int(c.mp4Size));
        EXPECT_EQ(c.expected.codecType, g_stRecParam.codecType);
        EXPECT_EQ(c.expected.definition, g_stRecParam.definition);
        EXPECT_EQ(c.expected.quality, g_stRecParam.quality);
        EXPECT_EQ(c.expected.audioType, g_stRecParam.audioType);
    }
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
        send(request(MPRSRV_MODULE_APP, 0x7204001, 3));
        EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    }
}

TEST(MprsrvCodecSet, TheBackupItemNamesTheSupportedCodecs) {
    struct Case {
        uint32_t item, set;
    } cases[] = {{0, 5}, {1, 4}, {2, 1}, {3, 5}, {4, 2}, {6, 3}, {7, 7}, {8, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.set, mprsrv_CodecSetOfItem(c.item)) << c.item;
}

}  // namespace
