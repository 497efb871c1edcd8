// The factor table and the status-word conversion.
#include <gtest/gtest.h>

#include "mpr/codec/codec_mon_lib.h"
#include "mpr/codec/codec_result.h"

namespace codec_result_test {

// Zero stays zero. In the rows that convert, the word's top and bottom bytes join under 0x1600, so
// 0xF1000004 becomes 0x1600F104. One step further, 0xF1000005 falls back to 0x50000002, as does
// the unrelated 0x12345678.
TEST(CodecResult, RawWordsConvert) {
    const UInt32 table[][2] = {{0, 0},
                               {0xF0000000, 0x1600F000},
                               {0xF1000001, 0x1600F101},
                               {0xF1000004, 0x1600F104},
                               {0xF1000005, 0x50000002},
                               {0xF2000001, 0x1600F201},
                               {0xF3000001, 0x1600F301},
                               {0x12345678, 0x50000002}};
    for (const auto& row : table) EXPECT_EQ(codec::ConvertRawResult(row[0]), row[1]) << std::hex << row[0];
    EXPECT_STREQ(codec::GetResultName(0x1600EEFD), "ER_INVALID_PARAM");
    EXPECT_STREQ(codec::GetResultName(0x5000000C), "E_DRV_IOCTL_FAILED");
    // A code without a name yields null, not an empty string, so a caller must check before
    // printing it.
    EXPECT_EQ(codec::GetResultName(0x1600EEEE), nullptr);
}

TEST(CodecResult, FactorsFallIntoTheirGroups) {
    using G = codec::FactorGroup;
    for (UInt32 f : {0u, 6u, 34u, 44u, 45u}) EXPECT_EQ(codec::GetFactorInfo(f).group, G::kMovieEncoder) << f;
    for (UInt32 f : {9u, 19u, 39u, 51u, 53u, 55u, 57u}) EXPECT_EQ(codec::GetFactorInfo(f).group, G::kMovieDecoder) << f;
    // Illegal factors lie between the legal ones too, so a range check cannot replace the lookup;
    // 1000 shows that a far larger factor still gets an answer.
    for (UInt32 f : {20u, 29u, 35u, 40u, 46u, 54u, 59u, 1000u}) EXPECT_EQ(codec::GetFactorInfo(f).group, G::kIllegal) << f;
    EXPECT_EQ(codec::GetFactorInfo(58).group, G::kNotice);
    EXPECT_EQ(codec::GetFactorInfo(30).logId, 0xF001);
    EXPECT_EQ(codec::GetFactorInfo(57).logId, 0x8004);
    EXPECT_STREQ(codec::GetFactorInfo(14).dummyText, "dec next frame complete");
    EXPECT_EQ(codec::GetFactorInfo(5).fetchRequest, 0);
    EXPECT_FALSE(codec::GetFactorInfo(17).recorded);
}

}  // namespace codec_result_test

namespace codec_result_test {

TEST(CodecMonPrint, SignedValuesBeyond32BitsOverflow) {
    testing::internal::CaptureStdout();
    CodecMonLib::PutSigned64(-4096);
    MonLib::PutStr("|");
    // The limit is on magnitude, not the signed 32-bit range: 4294967295 still prints in full.
    CodecMonLib::PutSigned64(0xFFFFFFFFLL);
    MonLib::PutStr("|");
    CodecMonLib::PutSigned64(Int64{1} << 33);
    MonLib::PutStr("|");
    // Negative 2^32 needs 33 bits of magnitude, so the overflow text replaces the whole number,
    // sign included.
    CodecMonLib::PutSigned64(-(Int64{1} << 32));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-4096|4294967295|Over Flow 32 bits|Over Flow 32 bits");
}

}  // namespace codec_result_test
