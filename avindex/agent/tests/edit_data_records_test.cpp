// The data blocks a content keeps in its attached data entry, as the editor writes and reads
// them: the info block, the time records, the GPS records and the marks with their headers, on a content
// registered in the case's index: the writers make the content's attached entry and keep
// the tables in it, the readers of a content without an attached entry find nothing. (A
// build whose SDK refuses the tables has every writer answer that refusal.)
#include <cstring>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"

namespace edit_data_records_test {

class AviEditDataRecords : public AviContentCase {
protected:
    void SetUp() override {
        AviContentCase::SetUp();
        content_ = add(0, 5, 0);
        ASSERT_NE(content_, 0u);
    }
    // Whether the index keeps the tables of a content's attached entry.
    bool tablesBuilt() {
        uint32_t exists = 0;
        uint8_t record[64] = {};
        return avi_sdk_GetSubEntryTableBInfo(&owner_, content_, &exists, record) != AVI_SDK_ERR_INTERNAL;
    }
    static std::vector<avi_TimeRecord> times(uint32_t n) {
        std::vector<avi_TimeRecord> records(n);
        for (uint32_t i = 0; i < n; ++i) records[i] = {0x80000000u + i * 90000, i % 3, i % 4, i % 256};
        return records;
    }
    static std::vector<avi_MarkRecord> marks(uint32_t n, uint32_t high) {
        std::vector<avi_MarkRecord> records(n);
        for (uint32_t i = 0; i < n; ++i)
            records[i] = {1000 + i, high, {i, 0x1234, 0xFFFF, 7}, 0xA0000000u + i, 0x55};
        return records;
    }
    // GPS information as a stored record decodes it: every part present, the stamp and the
    // latitude's first value after the number.
    avi_GpsInformation gps(uint32_t n) {
        avi_GpsInfo g{};
        g.stamp = 0x0100000000ull + n;
        g.latitudePresent = 1;
        for (uint16_t i = 0; i < 6; ++i) g.latitude[i] = uint16_t(n + i + 1);
        g.longitudePresent = 1;
        g.longitudeRef = 1;
        for (uint16_t i = 0; i < 6; ++i) g.longitude[i] = uint16_t(139 + i);
        g.datePresent = 1;
        g.year = 2009;
        g.month = 3;
        g.day = 5;
        g.measurePresent = 1;
        g.pairPresent[0] = 1;
        g.pair[0][0] = 1;
        g.pair[0][1] = uint16_t(n);
        avi_GpsRecord record{};
        EXPECT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
        avi_GpsInformation info{};
        EXPECT_EQ(avi_edit_DecodeGpsRecord(editor_, &record, &info), 0u);
        return info;
    }
    avi_GpsHeader gpsHeader(uint32_t value, uint16_t count) {
        avi_GpsHeader h{};
        h.value = value;
        h.stampLow = 0x11223344;
        h.stampHigh = 0x55;
        h.count = count;
        std::memcpy(h.text, "representative..", 16);
        h.speedRef = 2;
        h.trackRef = 1;
        h.directionRef = 0;
        h.value2 = 0xCAFE;
        h.representative = gps(value);
        return h;
    }
    qmf_AviEntryId content_ = 0;
    avi_GpsHeader gpsHeader_{};
    avi_GpsInformation gpsInfo_{};
    const uint8_t data_[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

TEST_F(AviEditDataRecords, NullEditorAndMissingOutputsAreRefused) {
    uint32_t value = 0, owner = 0, found = 0;
    uint16_t value16 = 0;
    uint8_t data[16] = {};
    avi_TimeRecordHeader header{};
    avi_TimeRecord record{};
    avi_MarkRecord mark{};
    avi_AttrExchange block{};
    struct Row {
        const char* what;
        uint32_t withoutEditor, withoutOutput;
    };
    const Row rows[] = {
        {"info block", avi_edit_SetInfoBlock(nullptr, content_, 0, 0, &block),
         avi_edit_SetInfoBlock(editor_, content_, 0, 0, nullptr)},
        {"time header", avi_edit_GetTimeRecordHeader(nullptr, content_, &owner, &header, &found),
         avi_edit_GetTimeRecordHeader(editor_, content_, &owner, nullptr, &found)},
        {"time records read", avi_edit_ReadTimeRecords(nullptr, content_, 1, 1, &record),
         avi_edit_ReadTimeRecords(editor_, content_, 1, 1, nullptr)},
        {"time records from 0", avi_edit_ReadTimeRecords(nullptr, content_, 0, 1, &record),
         avi_edit_ReadTimeRecords(editor_, content_, 0, 1, &record)},
        {"time list", avi_edit_SetTimeRecordList(nullptr, content_, 0, 0, &header, &record),
         avi_edit_SetTimeRecordList(editor_, content_, 0, 0, nullptr, &record)},
        {"mark header", avi_edit_GetMarkHeader(nullptr, content_, &value, &value16, &owner, &found, data),
         avi_edit_GetMarkHeader(editor_, content_, &value, &value16, &owner, &found, nullptr)},
        {"mark header short", avi_edit_GetMarkHeaderShort(nullptr, content_, &value, &value16, &owner, &found),
         avi_edit_GetMarkHeaderShort(editor_, content_, &value, nullptr, &owner, &found)},
        {"marks added", avi_edit_AddMarks(nullptr, content_, 0, 0, 0, data, 1, &mark),
         avi_edit_AddMarks(editor_, content_, 0, 0, 0, data, 1, nullptr)},
        {"marks set", avi_edit_SetMarks(nullptr, content_, 0, 0, 0, data, 1, 0, &mark),
         avi_edit_SetMarks(editor_, content_, 0, 0, 0, nullptr, 1, 0, &mark)},
        {"marks read", avi_edit_GetMarks(nullptr, content_, 1, 1, &mark),
         avi_edit_GetMarks(editor_, content_, 1, 1, nullptr)},
        {"GPS header written", avi_edit_WriteGpsHeader(nullptr, content_, 0, 0, &gpsHeader_),
         avi_edit_WriteGpsHeader(editor_, content_, 0, 0, nullptr)},
        {"GPS header read", avi_edit_GetGpsHeader(nullptr, content_, &owner, &gpsHeader_, &found),
         avi_edit_GetGpsHeader(editor_, content_, nullptr, &gpsHeader_, &found)},
        {"GPS records read", avi_edit_ReadGpsRecords(nullptr, content_, 1, 1, &gpsInfo_),
         avi_edit_ReadGpsRecords(editor_, content_, 1, 1, nullptr)},
        {"GPS records set", avi_edit_SetGpsRecords(nullptr, content_, 0, 0, &gpsHeader_, &gpsInfo_),
         avi_edit_SetGpsRecords(editor_, content_, 0, 0, nullptr, &gpsInfo_)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.withoutEditor, AVI_ERR_NULL_HANDLE) << row.what;
        EXPECT_EQ(row.withoutOutput, AVI_ERR_INTERNAL) << row.what;
    }
}

TEST_F(AviEditDataRecords, SevenHundredTimeRecordsAreWrittenAndReadBackAcrossTheChunks) {
    const std::vector<avi_TimeRecord> written = times(700);
    const avi_TimeRecordHeader header{7, 0x01020304, 0x05, 700};
    const uint32_t r = avi_edit_SetTimeRecordList(editor_, content_, 100, 11, &header, written.data());
    if (!tablesBuilt()) {
        EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL) << "the SDK's refusal answered";
        return;
    }
    ASSERT_EQ(r, 0u);
    uint32_t owner = 0, found = 0;
    avi_TimeRecordHeader stored{};
    ASSERT_EQ(avi_edit_GetTimeRecordHeader(editor_, content_, &owner, &stored, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(owner, 11u);
    EXPECT_EQ(stored.value, 7u);
    EXPECT_EQ(stored.baseLow, 0x01020304u);
    EXPECT_EQ(stored.baseHigh, 0x05u);
    EXPECT_EQ(stored.count, 700u);
    std::vector<avi_TimeRecord> read(700);
    ASSERT_EQ(avi_edit_ReadTimeRecords(editor_, content_, 1, 700, read.data()), 0u);
    for (uint32_t i = 0; i < 700; ++i) {
        EXPECT_EQ(read[i].timeLow, written[i].timeLow) << i;
        EXPECT_EQ(read[i].timeHigh, written[i].timeHigh) << i;
        EXPECT_EQ(read[i].flags, written[i].flags) << i;
        EXPECT_EQ(read[i].type, written[i].type) << i;
    }
    avi_TimeRecord around[3] = {};
    ASSERT_EQ(avi_edit_ReadTimeRecords(editor_, content_, 341, 3, around), 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(around[i].timeLow, written[340 + i].timeLow) << i;
}

TEST_F(AviEditDataRecords, TheTimeHeaderIsKeptForTheSameOwnerValueAndRewrittenForAnother) {
    struct Row {
        uint32_t owner, value;
        uint32_t storedValue;
    };
    const Row rows[] = {{1, 7, 7}, {1, 8, 7}, {2, 9, 9}};
    const avi_TimeRecord record{5, 0, 1, 2};
    for (const Row& row : rows) {
        const avi_TimeRecordHeader header{row.value, 0, 0, 1};
        const uint32_t r = avi_edit_SetTimeRecordList(editor_, content_, 100, row.owner, &header, &record);
        if (!tablesBuilt()) {
            EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL);
            continue;
        }
        ASSERT_EQ(r, 0u);
        uint32_t owner = 0, found = 0;
        avi_TimeRecordHeader stored{};
        ASSERT_EQ(avi_edit_GetTimeRecordHeader(editor_, content_, &owner, &stored, &found), 0u);
        EXPECT_EQ(owner, row.owner);
        EXPECT_EQ(stored.value, row.storedValue) << row.owner << " " << row.value;
    }
}

TEST_F(AviEditDataRecords, WithoutAnAttachedEntryTheReadersFindNothing) {
    uint32_t value = 9, owner = 9, found = 9;
    uint16_t value16 = 9;
    avi_TimeRecordHeader header{};
    avi_TimeRecord record{};
    avi_MarkRecord mark{};
    // No table is asked for: the content has no attached entry.
    ASSERT_EQ(avi_edit_GetTimeRecordHeader(editor_, content_, &owner, &header, &found), 0u);
    EXPECT_EQ(found, 0u);
    found = 9;
    EXPECT_EQ(avi_edit_GetMarkHeaderShort(editor_, content_, &value, &value16, &owner, &found), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(avi_edit_GetMarks(editor_, content_, 1, 0, &mark), 0u);
    EXPECT_EQ(avi_edit_GetMarks(editor_, content_, 1, 1, &mark), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_ReadTimeRecords(editor_, content_, 1, 1, &record), AVI_ERR_RANGE);
}

TEST_F(AviEditDataRecords, AMarkHeaderOfTheSameOwnerValueMustCarryTheSameValues) {
    uint8_t other[16] = {};
    std::memcpy(other, data_, sizeof other);
    other[15] = 99;
    struct Row {
        uint32_t owner;
        uint16_t value16;
        const uint8_t* data;
        uint32_t answer;
        uint16_t storedValue16;
    };
    const Row rows[] = {
        {1, 5, data_, 0, 5},    // the first: written
        {1, 5, data_, 0, 5},    // the same: kept
        {1, 6, data_, AVI_ERR_RANGE, 5},  // another 16-bit value
        {1, 5, other, AVI_ERR_RANGE, 5},  // other bytes
        {2, 6, other, 0, 6},    // another owner value: written again
    };
    const std::vector<avi_MarkRecord> records = marks(2, 0);
    for (const Row& row : rows) {
        const uint32_t r = avi_edit_AddMarks(editor_, content_, 100, row.owner, row.value16, row.data, 2, records.data());
        if (!tablesBuilt()) {
            EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL);
            continue;
        }
        EXPECT_EQ(r, row.answer) << row.owner << " " << row.value16;
        uint32_t value = 0, owner = 0, found = 0;
        uint16_t value16 = 0;
        uint8_t stored[16] = {};
        ASSERT_EQ(avi_edit_GetMarkHeader(editor_, content_, &value, &value16, &owner, &found, stored), 0u);
        EXPECT_EQ(found, 1u);
        EXPECT_EQ(value16, row.storedValue16);
        EXPECT_EQ(std::memcmp(stored, row.storedValue16 == 6 ? other : data_, 16), 0);
    }
}

TEST_F(AviEditDataRecords, MarksComeBackLessTheBaseTimeWrappingInSixtyFourBits) {
    const std::vector<avi_MarkRecord> written = marks(200, 0);
    const uint64_t base = 1100;  // past the first hundred records' times
    const uint32_t r = avi_edit_SetMarks(editor_, content_, 100, 3, 4, data_, 200, base, written.data());
    if (!tablesBuilt()) {
        EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL);
        return;
    }
    ASSERT_EQ(r, 0u);
    qmf_AviEntryId attached = 0;
    ASSERT_EQ(avi_sdk_GetSubEntryList(&owner_, content_, 0, 1, &attached), 0u);
    uint32_t exists = 0;
    avi_StoredMarkHeader header{};
    ASSERT_EQ(avi_sdk_GetSubEntryTableDInfo(&owner_, attached, &exists, &header), 0u);
    std::vector<avi_MarkRecord> read(200, avi_MarkRecord{9, 9, {9, 9, 9, 9}, 9, 9});
    ASSERT_EQ(avi_edit_GetMarks(editor_, content_, 1, 200, read.data()), 0u);
    for (uint32_t i = 0; i < 200; i += 33) {
        const uint64_t t = (uint64_t{written[i].timeHigh} << 32 | written[i].timeLow) - base;
        if ((header.flags & 0x01) != 0) {
            EXPECT_EQ(read[i].timeLow, static_cast<uint32_t>(t)) << i;
            EXPECT_EQ(read[i].timeHigh, static_cast<uint32_t>(t >> 32) & 0xFF) << i << " the time's 40 bits";
        } else {
            EXPECT_EQ(read[i].timeLow, 9u);
        }
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(read[i].values[k], (header.flags & 0x02) != 0 ? written[i].values[k] : 9u) << i;
        EXPECT_EQ(read[i].value32, (header.flags & 0x08) != 0 ? written[i].value32 : 9u) << i;
        EXPECT_EQ(read[i].value8, (header.flags2 & 0x02) != 0 ? written[i].value8 : 9u) << i;
    }
}

TEST_F(AviEditDataRecords, TheInfoBlockIsTheEntrysAttributeRecordForItsModificationTime) {
    uint32_t modified = 0;
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, content_, &modified), 0u);
    avi_AttrExchange block{};
    block.a = {1, 0x5};
    block.c = {1, 0x3};
    block.e = {1, 77};
    const uint32_t r = avi_edit_SetInfoBlock(editor_, content_, 100, modified, &block);
    if (!tablesBuilt()) {
        EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL);
        return;
    }
    ASSERT_EQ(r, 0u);
    avi_AttrExchange back{};
    const uint32_t g = avi_common_GetEntryAttr(&owner_, nullptr, content_, &back);
    if (g == AVI_SDK_ERR_INTERNAL) return;  // the attribute record's reader is not built
    ASSERT_EQ(g, 0u);
    EXPECT_EQ(back.a.present, 1u);
    EXPECT_EQ(back.a.value, 0x5u);
    EXPECT_EQ(back.c.value, 0x3u);
    EXPECT_EQ(back.e.value, 77u);
    EXPECT_EQ(back.b.present, 0u);
    EXPECT_EQ(back.d.present, 0u);
}

TEST_F(AviEditDataRecords, AGpsReferenceOutOfItsLettersIsRefusedBeforeAnythingIsWritten) {
    struct Row {
        uint32_t speed, track, direction;
        bool accepted;
    };
    const Row rows[] = {
        {0, 0, 0, true}, {1, 1, 1, true}, {2, 0, 1, true},
        {3, 0, 0, false}, {0, 2, 0, false}, {0, 0, 2, false}, {0xFFFFFFFF, 0, 0, false},
    };
    for (const Row& row : rows) {
        avi_GpsHeader header = gpsHeader(1, 0);
        header.speedRef = row.speed;
        header.trackRef = row.track;
        header.directionRef = row.direction;
        const uint32_t r = avi_edit_WriteGpsHeader(editor_, content_, 100, 1, &header);
        if (!row.accepted)
            EXPECT_EQ(r, AVI_ERR_RANGE) << row.speed << " " << row.track << " " << row.direction;
        else
            EXPECT_NE(r, AVI_ERR_RANGE) << row.speed << " " << row.track << " " << row.direction;
    }
}

TEST_F(AviEditDataRecords, AHundredGpsRecordsAreWrittenAndReadBackAcrossTheChunks) {
    std::vector<avi_GpsInformation> written;
    for (uint32_t i = 0; i < 100; ++i) written.push_back(gps(i));
    const avi_GpsHeader header = gpsHeader(7, 100);
    const uint32_t r = avi_edit_SetGpsRecords(editor_, content_, 100, 11, &header, written.data());
    if (!tablesBuilt()) {
        EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL);
        return;
    }
    ASSERT_EQ(r, 0u);
    uint32_t owner = 0, found = 0;
    avi_GpsHeader stored{};
    ASSERT_EQ(avi_edit_GetGpsHeader(editor_, content_, &owner, &stored, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(owner, 11u);
    EXPECT_EQ(stored.value, 7u);
    EXPECT_EQ(stored.stampLow, 0x11223344u);
    EXPECT_EQ(stored.stampHigh, 0x55u);
    EXPECT_EQ(std::memcmp(stored.text, header.text, 16), 0);
    EXPECT_EQ(stored.speedRef, 2u);
    EXPECT_EQ(stored.trackRef, 1u);
    EXPECT_EQ(stored.directionRef, 0u);
    EXPECT_EQ(stored.value2, 0xCAFEu);
    EXPECT_EQ(std::memcmp(&stored.representative, &header.representative, sizeof header.representative), 0);
    std::vector<avi_GpsInformation> read(100);
    ASSERT_EQ(avi_edit_ReadGpsRecords(editor_, content_, 1, 100, read.data()), 0u);
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_EQ(std::memcmp(&read[i], &written[i], sizeof read[i]), 0) << i;
}

TEST_F(AviEditDataRecords, GpsRecordsOfTheSameOwnerValueReplaceOnlyTheRepresentativeRecord) {
    const avi_GpsInformation one = gps(1);
    const avi_GpsHeader first = gpsHeader(7, 1);
    avi_GpsHeader second = gpsHeader(8, 1);
    second.value2 = 0xBEEF;
    struct Row {
        const avi_GpsHeader* header;
        uint32_t owner;
        uint32_t storedValue, storedValue2;
        const avi_GpsHeader* representativeOf;
    };
    const Row rows[] = {
        {&first, 1, 7, 0xCAFE, &first},
        {&second, 1, 7, 0xCAFE, &second},  // the same owner value: the header kept, its record replaced
        {&second, 2, 8, 0xBEEF, &second},  // another: written again
    };
    for (const Row& row : rows) {
        const uint32_t r = avi_edit_SetGpsRecords(editor_, content_, 100, row.owner, row.header, &one);
        if (!tablesBuilt()) {
            EXPECT_EQ(r, AVI_SDK_ERR_INTERNAL);
            continue;
        }
        ASSERT_EQ(r, 0u);
        uint32_t owner = 0, found = 0;
        avi_GpsHeader stored{};
        ASSERT_EQ(avi_edit_GetGpsHeader(editor_, content_, &owner, &stored, &found), 0u);
        EXPECT_EQ(owner, row.owner);
        EXPECT_EQ(stored.value, row.storedValue) << row.owner;
        EXPECT_EQ(stored.value2, row.storedValue2) << row.owner;
        EXPECT_EQ(std::memcmp(&stored.representative, &row.representativeOf->representative,
                              sizeof stored.representative), 0)
            << row.owner;
    }
}

}  // namespace edit_data_records_test
