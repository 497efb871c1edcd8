// The table of a playlist's play item records: lengths from the stream tables, the stored
// bits that the decoded fields replace, the template of a new item and the cleared table.
#include <gtest/gtest.h>

#include <cstring>

#include "ifo/hdavc/DB/hdavc_playlist_block.h"

namespace hdavc_playitem_test {

TEST(HdavcPlayItemTable, RecordsTakeTheirFieldsAndDropTheStoredBits) {
    hdAvcIfo_PlayItemGI table(nullptr, 999);
    ASSERT_EQ(table.GetCapacity(), 999u);
    PlayItemRecord record{};
    ASSERT_EQ(table.SetLength(3, 16), 0u);
    ASSERT_EQ(table.GetItem(3, &record), 0u);
    EXPECT_EQ(record.length, 48u) << "the stream table and the 32 fixed bytes";

    // The stored connection_condition bits and the random access bit give way to the fields.
    PlayItemRecord given{};
    std::memcpy(given.Clip_Information_file_name, "00042", 5);
    given.field = 0x001F;
    given.connection_condition = 5;
    given.random_access_flag = 1;
    given.reserved_bits = 0xFF;
    given.IN_time = 45000;
    given.OUT_time = 90000;
    ASSERT_EQ(table.SetItem(7, &given), 0u);
    ASSERT_EQ(table.GetItem(7, &record), 0u);
    EXPECT_EQ(record.field, 0x0010u);
    EXPECT_EQ(record.reserved_bits, 0x7Fu);
    EXPECT_EQ(record.connection_condition, 5u);
    EXPECT_EQ(record.random_access_flag, 1u);
    EXPECT_EQ(std::memcmp(record.Clip_Information_file_name, "00042", 5), 0);
    EXPECT_EQ(record.OUT_time, 90000u);

    const UInt8 codec[5] = {'M', '2', 'T', 'S', 0x40};
    ASSERT_EQ(table.SetCodecId(7, codec), 0u);
    ASSERT_EQ(table.GetItem(7, &record), 0u);
    EXPECT_EQ(std::memcmp(record.Clip_codec_identifier, "M2TS", 4), 0);
    EXPECT_EQ(record.field, 0x4010u) << "the fifth byte is the first flag byte";

    PlayItemRecord fresh{};
    hdAvcIfo_PlayItemGI::InitItem(&record, &fresh);
    EXPECT_EQ(fresh.field, 0u);
    EXPECT_EQ(fresh.reserved_bits, 0u);
    EXPECT_EQ(fresh.IN_time, 45000u) << "the template's times stay";
    hdAvcIfo_PlayItemGI::InitItem(nullptr, &fresh);  // nothing to copy: nothing done

    // Past the table: refused, nothing copied.
    PlayItemRecord untouched{};
    untouched.length = 77;
    EXPECT_EQ(table.GetItem(999, &untouched), 0xa0810001u);
    EXPECT_EQ(untouched.length, 77u);
    EXPECT_EQ(table.SetItem(999, &given), 0xa0810001u);
    EXPECT_EQ(table.SetCodecId(999, codec), 0xa0810001u);
    EXPECT_EQ(table.SetLength(999, 16), 0xa0810001u);
    EXPECT_EQ(table.SetItem(0, nullptr), 0xa0810001u);

    table.Clear();
    for (UInt32 n : {0u, 3u, 7u, 998u}) {
        ASSERT_EQ(table.GetItem(n, &record), 0u);
        EXPECT_EQ(std::memcmp(record.Clip_codec_identifier, "M2TS", 4), 0) << n;
        EXPECT_EQ(record.length, 0u) << n;
        EXPECT_EQ(record.field, 0u) << n;
        EXPECT_EQ(record.random_access_flag, 0u) << n;
        EXPECT_EQ(record.OUT_time, 0u) << n;
    }
}

}  // namespace hdavc_playitem_test
