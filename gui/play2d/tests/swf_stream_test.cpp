/*
 * Feeds hand-written byte arrays to SwfReader and checks how record headers, integers, bits,
 * strings, matrices and colour transforms come out, mostly where data runs short or terms are
 * absent. Each case builds its own reader, since position and error carry over from one read to
 * the next.
 */
#include <gtest/gtest.h>

#include "gui/play2d/swf_stream.h"

namespace {

TEST(SwfStream, RecordHeadersFindTheEndAndReportTruncation) {
    const uint8_t shortLong[] = {0x3F, 0x03, 0x10, 0x00};  // long form, 2 of 4 length bytes
    SwfReader r(shortLong, sizeof shortLong);
    uint16_t code = 0;
    uint32_t length = 0;
    EXPECT_EQ(r.ReadRecordHeader(&code, &length), SWF_ERR_TRUNCATED);
    // A header that fails halfway leaves the position at its start, although its first two bytes
    // were readable.
    EXPECT_EQ(r.Position(), 0u);
    const uint8_t one[] = {0x40};
    SwfReader r1(one, 1);
    EXPECT_EQ(r1.ReadRecordHeader(&code, &length), SWF_ERR_TRUNCATED);
    SwfReader r0(one, 0);
    EXPECT_EQ(r0.ReadRecordHeader(&code, &length), SWF_ERR_END);
    const uint8_t tag[] = {0x45, 0x00, 0xAA};  // code 1, length 5
    SwfReader rt(tag, sizeof tag);
    // Only one of the five body bytes is present: the header read does not check the body's
    // extent.
    EXPECT_EQ(rt.ReadRecordHeader(&code, &length), 0);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(rt.Position(), 2u);
}

TEST(SwfStream, ReadsPastTheDataGiveZerosAndTheTruncationCode) {
    const uint8_t data[] = {0x12, 0x34, 0x56};
    SwfReader r(data, sizeof data);
    EXPECT_EQ(r.ReadU16(), 0x3412);
    // One byte, 0x56, is left, and it is not returned as a partial value.
    EXPECT_EQ(r.ReadU32(), 0u);
    EXPECT_EQ(r.error, SWF_ERR_TRUNCATED);
    SwfReader b(data, 1);
    EXPECT_EQ(b.ReadBits(8), 0x12u);
    EXPECT_EQ(b.ReadBits(1), 0u);
    EXPECT_TRUE(b.Failed());
    const char text[] = {'a', 'b'};
    SwfReader s(text, sizeof text);
    EXPECT_STREQ(s.ReadString(), "");  // no terminator inside the data
    EXPECT_TRUE(s.Failed());
}

// MATRIX with scale terms 65209 (0.995) and 524 (0.008), 17 bits each, no rotation, no
// translation.
TEST(SwfStream, MatrixTermsSnapToOneAndZero) {
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;
    int have = 0;
    // Appends the low n bits of v, highest bit first, as SWF bit fields are packed.
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = acc << 1 | ((v >> i) & 1);
            if (++have == 8) {
                bytes.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                have = 0;
            }
        }
    };
    put(1, 1);
    put(18, 5);
    // 65209 fills 16 bits, so a signed field needs a further zero bit above it to stay positive.
    put(65209, 18);
    put(524, 18);
    put(0, 1);
    put(0, 5);
    while (have != 0) put(0, 1);
    SwfReader r(bytes.data(), bytes.size());
    SwfMatrix m = swfIdentityMatrix;
    r.ReadMatrix(&m);
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(m.a, 0x10000);
    EXPECT_EQ(m.d, 0);
}

TEST(SwfStream, ColourTransformsWithoutTermsKeepTheIdentity) {
    const uint8_t none[] = {0x00};
    SwfReader r(none, 1);
    SwfColorTransform cx = swfIdentityCXForm;
    EXPECT_EQ(r.ReadColorTransform(&cx, true), SWF_ERR_NO_TERMS);
    EXPECT_TRUE(ColorTransformEquals(&cx, &swfIdentityCXForm));
    EXPECT_FALSE(ColorTransformEquals(nullptr, &swfIdentityCXForm));
    // A null matrix counts as the identity, whereas a null colour transform does not equal its
    // identity.
    EXPECT_TRUE(MatrixEquals(nullptr, &swfIdentityMatrix));
}

}  // namespace
