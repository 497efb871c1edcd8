// The mark records' encodings and the texts of codes and kinds.
#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace records_test {

using Bytes = std::vector<uint8_t>;

TEST(FlashMarkRecords, TimesTimeCodesAndUserBitsAreStoredAsDefined) {
    uint8_t b[9];
    csmark::EncodeTLtm(fitest::kT1, b);
    EXPECT_EQ(Bytes(b, b + 9), (Bytes{0x00, 0x00, 0x07, 0xD9, 0x03, 0x0E, 0x0A, 0x14, 0x1E}));
    T_LTM back{};
    EXPECT_EQ(csmark::DecodeTLtm(9, b, &back), 0u);
    EXPECT_TRUE(csmark::IsSameTLtm(back, fitest::kT1));
    EXPECT_EQ(csmark::DecodeTLtm(10, b, &back), INT_ERCD_DATA_BROKEN);
    uint32_t tc = 0x25252525;
    EXPECT_EQ(csmark::EncodeTimeCode(&tc, 4, b), 0u);
    EXPECT_EQ(Bytes(b, b + 4), (Bytes{0x92, 0xA2, 0xA2, 0x92}));
    TimeCode tcBack = 0;
    EXPECT_EQ(csmark::DecodeTimeCode(4, b, &tcBack), 0u);
    EXPECT_EQ(tcBack, tc);
    EXPECT_EQ(csmark::EncodeTimeCode(&tc, 3, b), INT_ERCD_INVALID_PARAM);
    uint32_t ub = 0x1F;
    EXPECT_EQ(csmark::EncodeUserBits(&ub, 4, b), 0u);
    EXPECT_EQ(b[0], 0xF1);
    uint8_t buf[16];
    csmark::Builder w(buf, sizeof buf);
    w.U64((uint64_t{1} << 32) + 2);
    EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 2}));
    csmark::Builder small(buf, 4);
    EXPECT_EQ(small.U32(1).U8(2).Finish(MARK_NULL, AviFileModTimeInfo{}), 0u) << "a record that does not fit";
}

TEST(FlashMarkRecords, CodeAndKindTexts) {
    EXPECT_STREQ(IntErCdToStr(0x2203), "INT_ERCD_EMPTY_SECTOR");
    EXPECT_STREQ(IntErCdToStr(0x20a), "INT_ERCD_INTERNAL");
    EXPECT_STREQ(IntErCdToStr(0x20c), "Unknown Error Code(intErrCd)");
    EXPECT_STREQ(IntErCdToStr(0x60a), "Unknown Error Code(intErrCd)");
    EXPECT_STREQ(IntErCdToStr(0x201f), "INT_ERCD_TIME_MAX");
    EXPECT_STREQ(SalvageInfoToStr(3), "Unknown SalvageInfo");
    EXPECT_STREQ(ContentTypeToStr(3), "CONTENT_TYPE_UNKNOWN");
    EXPECT_STREQ(ContentTypeToStr(4), "Unknown Content Type");
    EXPECT_STREQ(BoolToStr(2), "true");
    EXPECT_STREQ(MarkTypeToStr(0x2465), "MARK_M2PS_AUTO_DIVIDE_CONTENT_REG_DIVIDE_RELEASE_START");
    EXPECT_STREQ(MarkTypeToStr(0x2466), "Unknown MarkType");
    EXPECT_STREQ(ProcTypeToStr(0xffff), "PROC_OTHER");
    EXPECT_STREQ(CS_FlashMon::GetErrorCodeName(0x2204), "Bat Error Code");
    EXPECT_EQ(ContentTypeOfMark(MARK_FORMAT_AVCHD_START), CONTENT_TYPE_HD);
    EXPECT_EQ(ContentTypeOfMark(MARK_DCF_CONTENT_DELETE_START), CONTENT_TYPE_STILL);
    EXPECT_TRUE(IsBaseMark(MARK_UNCONFORMED_UNMOUNT));
    EXPECT_FALSE(IsBaseMark(MARK_CONTENT_REC_IDLE));
}

TEST(FlashMarkRecords, TheCommonBaseKeepsItsValueAndTellsItsLifeOnTheErrorChannel) {
    AviDscMon::Init();
    const uint32_t level = AviDscMon::GetMonLevel();
    AviDscMon::SetMonLevel(AviDscMon::kLevelError);
    testing::internal::CaptureStdout();
    {
        CS_Common common;
        EXPECT_EQ(common.Value(), 0u);
        EXPECT_EQ(common.Init(0x12345678), INT_ERCD_OK);
        EXPECT_EQ(common.Value(), 0x12345678u);
    }
    std::string out = testing::internal::GetCapturedStdout();
    AviDscMon::SetMonLevel(level);
    size_t init = out.find("CS_Common::Init\n"), gone = out.find("----> CS_Common::~CS_Common IN\n");
    ASSERT_NE(init, std::string::npos) << out;
    ASSERT_NE(gone, std::string::npos) << out;
    EXPECT_LT(init, gone);
}

TEST(FlashMarkRecords, MonitorSlotsFollowRegistration) {
    auto* a = reinterpret_cast<CS_FlashAcsr*>(0x10);
    CS_FlashMon::SetFlashAcsr(nullptr, 2);
    CS_FlashMon::m_pFlashAcsr[2] = a;
    CS_FlashMon::m_curFlashId = 2;
    CS_FlashMon::m_pFlashAcsr[1] = a;
    CS_FlashMon::m_curFlashId = 1;
    CS_FlashMon::m_pFlashAcsr[0] = a;
    CS_FlashMon::ClearFlashAcsr(0);
    EXPECT_EQ(CS_FlashMon::m_curFlashId, 1);
    CS_FlashMon::ClearFlashAcsr(1);
    EXPECT_EQ(CS_FlashMon::m_curFlashId, 2);
    CS_FlashMon::ClearFlashAcsr(2);
    EXPECT_EQ(CS_FlashMon::m_curFlashId, 0);
    EXPECT_EQ(CS_FlashMon::m_pFlashAcsr[2], nullptr);
}

class Records : public fitest::FlashInfoMachine {};

TEST_F(Records, APlainMarkIsItsTimesKindAndLength) {
    ASSERT_EQ(Open(0), 0u);
    ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u);
    std::vector<fitest::Record> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    Bytes want(27, 0);
    Bytes tail{0, 0, 0x32, 0, 0, 0, 0, 0x23};
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(marks[1].bytes, want);
    // A still recording start: width, height, two times, process 2; then its path.
    ASSERT_EQ(m_acsr->MarkFormatEnd(), INT_ERCD_SEQUENCE) << "no GRec information yet";
}

}  // namespace records_test
