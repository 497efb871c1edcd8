// The data blocks of a content as the editor reads them: stored GPS records, made by the
// common routines' encoder or laid out byte by byte, decoded part by part, with the letters
// and values the format does not know leaving their parts absent.
#include <cstring>
#include <string>

#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_data_blocks_test {

class AviEditDataBlocks : public AviEditorCase {
protected:
    // A receiver's information with every part present.
    static avi_GpsInfo full() {
        avi_GpsInfo g{};
        g.stamp = 0x12345678ABull;
        g.status = 0;
        g.latitudePresent = 1;
        g.latitudeRef = 1;
        for (uint16_t i = 0; i < 6; ++i) g.latitude[i] = uint16_t(35 + i);
        g.longitudePresent = 1;
        g.longitudeRef = 0;
        for (uint16_t i = 0; i < 6; ++i) g.longitude[i] = uint16_t(139 + i);
        g.thirdPresent = 1;
        for (uint16_t i = 0; i < 6; ++i) g.third[i] = uint16_t(0x100 + i);
        g.datePresent = 1;
        g.year = 2009;
        g.month = 3;
        g.day = 5;
        g.measurePresent = 1;
        g.measureMode = 1;
        for (uint16_t i = 0; i < 5; ++i) {
            g.pairPresent[i] = 1;
            g.pair[i][0] = uint16_t(0x1000 + i);
            g.pair[i][1] = uint16_t(0x2000 + i);
        }
        g.flag68 = 1;
        return g;
    }
    avi_GpsInformation decode(const avi_GpsRecord& record) {
        avi_GpsInformation info;
        std::memset(&info, 0xA5, sizeof info);
        EXPECT_EQ(avi_edit_DecodeGpsRecord(editor_, &record, &info), 0u);
        return info;
    }
    static void put_char(avi_GpsRecord& r, uint32_t at, char c) {
        r.bytes[at] = 0;
        r.bytes[at + 1] = static_cast<uint8_t>(c);
    }
};

TEST_F(AviEditDataBlocks, AnEncodedRecordDecodesToItsFields) {
    avi_GpsInfo g = full();
    avi_GpsRecord record{};
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
    const avi_GpsInformation info = decode(record);
    EXPECT_EQ(info.stampHigh, 0x12u);
    EXPECT_EQ(info.stampLow, 0x345678ABu);
    EXPECT_EQ(info.status, 0u);
    EXPECT_EQ(info.latitudePresent, 1u);
    EXPECT_EQ(info.latitudeRef, 1u);
    EXPECT_EQ(info.longitudePresent, 1u);
    EXPECT_EQ(info.longitudeRef, 0u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(info.latitude[i], 35 + i);
        EXPECT_EQ(info.longitude[i], 139 + i);
        EXPECT_EQ(info.third[i], 0x100 + i);
    }
    EXPECT_EQ(info.thirdPresent, 1u);
    EXPECT_EQ(info.datePresent, 1u);
    EXPECT_EQ(info.year, 2009u);
    EXPECT_EQ(info.month, 3u);
    EXPECT_EQ(info.day, 5u);
    EXPECT_EQ(info.measurePresent, 1u);
    EXPECT_EQ(info.measureMode, 1u);
    EXPECT_EQ(info.flag68Present, 1u);
    EXPECT_EQ(info.flag68, 1u);
    EXPECT_EQ(info.pair72[0], 0x1001u);
    EXPECT_EQ(info.pair72[1], 0x2001u);
    const int storedAt[4] = {0, 2, 3, 4};  // the encoder's pairs at 64, 76, 80 and 84
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.pairs[i].present, 1u) << i;
        EXPECT_EQ(info.pairs[i].high, 0x1000 + storedAt[i]) << i;
        EXPECT_EQ(info.pairs[i].low, 0x2000 + storedAt[i]) << i;
    }
    // the parts left out by the receiver are absent again
    g = avi_GpsInfo{};
    g.status = 1;
    g.measurePresent = 0;
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
    const avi_GpsInformation none = decode(record);
    EXPECT_EQ(none.status, 1u);
    EXPECT_EQ(none.latitudePresent + none.longitudePresent + none.thirdPresent + none.datePresent +
                  none.flag68Present,
              0u);
    EXPECT_EQ(none.measurePresent, 1u) << "an absent mode is stored as \"2\"";
    EXPECT_EQ(none.measureMode, 0u);
    for (const avi_GpsHalves& p : none.pairs) EXPECT_EQ(p.present, 0u);
}

TEST_F(AviEditDataBlocks, WhatTheFormatDoesNotKnowLeavesItsBlockAbsent) {
    avi_GpsInfo g = full();
    avi_GpsRecord base{};
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &base), 0u);
    // a change of the stored bytes, the part it leaves absent, and how many of the five
    // parts latitude, longitude, date, mode and third group stay present
    struct {
        const char* what;
        void (*change)(avi_GpsRecord&);
        bool (*absent)(const avi_GpsInformation&);
        uint32_t mainLeft;
    } cases[] = {
        {"latitude letter", [](avi_GpsRecord& r) { put_char(r, 8, 'X'); },
         [](const avi_GpsInformation& i) { return i.latitudePresent == 0 && i.latitude[0] == 0; }, 4},
        {"latitude zeros", [](avi_GpsRecord& r) { std::memset(r.bytes + 10, 0, 12); },
         [](const avi_GpsInformation& i) { return i.latitudePresent == 0; }, 4},
        {"longitude letter", [](avi_GpsRecord& r) { put_char(r, 22, 'N'); },
         [](const avi_GpsInformation& i) { return i.longitudePresent == 0 && i.longitude[5] == 0; }, 4},
        {"byte 68 of 2", [](avi_GpsRecord& r) { r.bytes[68] = 2; },
         [](const avi_GpsInformation& i) { return i.flag68Present == 0; }, 5},
        {"pair 72 zero", [](avi_GpsRecord& r) { std::memset(r.bytes + 72, 0, 4); },
         [](const avi_GpsInformation& i) { return i.flag68Present == 0; }, 5},
        {"one-digit month", [](avi_GpsRecord& r) { std::memcpy(r.bytes + 48, "2009:3:05\0\0", 11); },
         [](const avi_GpsInformation& i) { return i.datePresent == 0 && i.year == 0; }, 4},
        {"no terminator", [](avi_GpsRecord& r) { r.bytes[58] = '1'; },
         [](const avi_GpsInformation& i) { return i.datePresent == 0; }, 4},
        {"letters for digits", [](avi_GpsRecord& r) { std::memcpy(r.bytes + 48, "20A9:03:05", 10); },
         [](const avi_GpsInformation& i) { return i.datePresent == 0; }, 4},
        {"third zeros", [](avi_GpsRecord& r) { std::memset(r.bytes + 36, 0, 12); },
         [](const avi_GpsInformation& i) { return i.thirdPresent == 0; }, 4},
        {"measure mode 4", [](avi_GpsRecord& r) { put_char(r, 60, '4'); },
         [](const avi_GpsInformation& i) { return i.measurePresent == 0; }, 4},
        {"pair 80 zero", [](avi_GpsRecord& r) { std::memset(r.bytes + 80, 0, 4); },
         [](const avi_GpsInformation& i) { return i.pairs[2].present == 0 && i.pairs[3].present == 1; }, 5},
    };
    for (const auto& c : cases) {
        avi_GpsRecord record = base;
        c.change(record);
        const avi_GpsInformation info = decode(record);
        EXPECT_TRUE(c.absent(info)) << c.what;
        EXPECT_EQ(info.status, 0u) << c.what << ": the rest stays";
        EXPECT_EQ(info.longitudePresent + info.latitudePresent + info.datePresent + info.measurePresent +
                      info.thirdPresent,
                  c.mainLeft)
            << c.what;
    }
}

TEST_F(AviEditDataBlocks, AStatusOtherThanAOrVLeavesEveryBlockAbsent) {
    avi_GpsInfo g = full();
    avi_GpsRecord record{};
    ASSERT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
    for (char status : {'Q', '\0'}) {
        put_char(record, 6, status);
        const avi_GpsInformation info = decode(record);
        EXPECT_EQ(info.status, 1u) << int(status);
        EXPECT_EQ(info.stampLow, 0x345678ABu) << "the value is read first";
        EXPECT_EQ(info.latitudePresent + info.longitudePresent + info.thirdPresent + info.datePresent +
                      info.flag68Present + info.measurePresent,
                  0u);
        for (const avi_GpsHalves& p : info.pairs) EXPECT_EQ(p.present, 0u);
    }
    // "V" with every other byte zero: status 1, nothing present but the stored mode's absence
    avi_GpsRecord v{};
    put_char(v, 6, 'V');
    const avi_GpsInformation info = decode(v);
    EXPECT_EQ(info.status, 1u);
    EXPECT_EQ(info.latitudePresent + info.longitudePresent + info.thirdPresent + info.datePresent +
                  info.flag68Present + info.measurePresent,
              0u);
    EXPECT_EQ(avi_edit_DecodeGpsRecord(editor_, nullptr, nullptr), 4114u);
    EXPECT_EQ(avi_edit_DecodeGpsRecord(nullptr, &v, nullptr), 4105u);
}

}  // namespace edit_data_blocks_test
