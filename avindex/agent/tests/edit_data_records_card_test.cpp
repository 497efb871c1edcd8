// A movie's data blocks on a mounted card: the editor writes the info block, time records
// across the work buffer's chunks, GPS records with their header and marks with theirs into
// the movie's attached data entry, the index is written to the card, and the next editor
// reads every block back as written; fsck.fat passes the card. The case mounts a card image
// on a machine of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/agent/tests/avi_editor_card_case.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviEditDataRecordsCard : public AviEditorCardCase {
protected:
    AviEditDataRecordsCard() : AviEditorCardCase("avi-edit-data-records-card", {"mdir"}) {}
    // GPS information as a stored record decodes it, numbered by its latitude and stamp.
    avi_GpsInformation Gps(uint32_t n) {
        avi_GpsInfo g{};
        g.stamp = 0x0200000000ull + n;
        g.latitudePresent = 1;
        for (uint16_t i = 0; i < 6; ++i) g.latitude[i] = uint16_t(n + i + 1);
        g.longitudePresent = 1;
        for (uint16_t i = 0; i < 6; ++i) g.longitude[i] = uint16_t(135 + i);
        g.datePresent = 1;
        g.year = 2026;
        g.month = 12;
        g.day = 19;
        g.measurePresent = 1;
        avi_GpsRecord record{};
        EXPECT_EQ(avi_common_EncodeGpsInfo(nullptr, &g, &record), 0u);
        avi_GpsInformation info{};
        EXPECT_EQ(avi_edit_DecodeGpsRecord(m_editor, &record, &info), 0u);
        return info;
    }
};

TEST_F(AviEditDataRecordsCard, AMoviesDataBlocksWrittenToTheCardAreReadBackByTheNextEditor) {
    Make();
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, avi_edit_GetOrigPropHandle(m_editor), "AVIN0001.INP", &format, 0x7FFF,
                                    32, 512, &area, 1, 0),
              0u);
    qmf_AviEntryId root = 0, top = 0, movies = 0, movie = 0;
    ASSERT_EQ(avi_sdk_GetRootEntry(&m_owner, &root), 0u);
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&m_owner, root, 100, 17, 1, 0x7FFF, 1, &top), 0u);
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&m_owner, top, 110, 33, 2, 0x7FFF, 1, &movies), 0u);
    const qmf_AviMovieInfo name{300, 300, 0, {}};
    ASSERT_EQ(avi_sdk_AppendType11Entry(&m_owner, movies, 300, 3, 300, 300, 0, 4096, 10, 0, &name, 0x7FFF, 1, &movie),
              0u);

    std::vector<avi_TimeRecord> times(400);
    for (uint32_t i = 0; i < times.size(); ++i) times[i] = {0x10000000u + i * 3003, i % 2, i % 4, i % 200};
    const avi_TimeRecordHeader timeHeader{5, 0x0A0B0C0D, 0x0E, static_cast<uint32_t>(times.size())};
    ASSERT_EQ(avi_edit_SetTimeRecordList(m_editor, movie, 310, 41, &timeHeader, times.data()), 0u);
    std::vector<avi_MarkRecord> marks(120);
    for (uint32_t i = 0; i < marks.size(); ++i) marks[i] = {5000 + i, 0, {i, 2, 3, 4}, 0xC0000000u + i, i % 256};
    const uint8_t data[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(avi_edit_AddMarks(m_editor, movie, 310, 41, 0x0C0D, data, static_cast<uint32_t>(marks.size()),
                                marks.data()),
              0u);
    std::vector<avi_GpsInformation> gps;
    for (uint32_t i = 0; i < 60; ++i) gps.push_back(Gps(i));
    avi_GpsHeader gpsHeader{};
    gpsHeader.value = 3;
    gpsHeader.stampLow = 0x01020304;
    gpsHeader.count = static_cast<uint16_t>(gps.size());
    std::memcpy(gpsHeader.text, "card header text", 16);
    gpsHeader.speedRef = 1;
    gpsHeader.value2 = 0x4242;
    gpsHeader.representative = Gps(77);
    ASSERT_EQ(avi_edit_SetGpsRecords(m_editor, movie, 310, 41, &gpsHeader, gps.data()), 0u);
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads what the first wrote.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &area), 0u);
    uint32_t owner = 0, found = 0;
    avi_TimeRecordHeader storedTimes{};
    ASSERT_EQ(avi_edit_GetTimeRecordHeader(m_editor, movie, &owner, &storedTimes, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(owner, 41u);
    EXPECT_EQ(storedTimes.value, 5u);
    EXPECT_EQ(storedTimes.baseLow, 0x0A0B0C0Du);
    EXPECT_EQ(storedTimes.baseHigh, 0x0Eu);
    EXPECT_EQ(storedTimes.count, times.size());
    std::vector<avi_TimeRecord> readTimes(times.size());
    ASSERT_EQ(avi_edit_ReadTimeRecords(m_editor, movie, 1, static_cast<uint32_t>(times.size()), readTimes.data()), 0u);
    for (uint32_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(readTimes[i].timeLow, times[i].timeLow) << i;
        EXPECT_EQ(readTimes[i].flags, times[i].flags) << i;
        EXPECT_EQ(readTimes[i].type, times[i].type) << i;
    }
    uint32_t value = 0;
    uint16_t value16 = 0;
    uint8_t storedData[16] = {};
    ASSERT_EQ(avi_edit_GetMarkHeader(m_editor, movie, &value, &value16, &owner, &found, storedData), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(value, marks.size()) << "the marks kept";
    EXPECT_EQ(value16, 0x0C0Du);
    EXPECT_EQ(std::memcmp(storedData, data, 16), 0);
    std::vector<avi_MarkRecord> readMarks(marks.size());
    ASSERT_EQ(avi_edit_GetMarks(m_editor, movie, 1, static_cast<uint32_t>(marks.size()), readMarks.data()), 0u);
    for (uint32_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(readMarks[i].timeLow, marks[i].timeLow) << i;
        EXPECT_EQ(readMarks[i].values[0], marks[i].values[0]) << i;
        EXPECT_EQ(readMarks[i].value32, marks[i].value32) << i;
        EXPECT_EQ(readMarks[i].value8, marks[i].value8) << i;
    }
    avi_GpsHeader storedGps{};
    ASSERT_EQ(avi_edit_GetGpsHeader(m_editor, movie, &owner, &storedGps, &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(storedGps.count, gps.size());
    EXPECT_EQ(storedGps.value2, 0x4242u);
    EXPECT_EQ(std::memcmp(&storedGps.representative, &gpsHeader.representative, sizeof gpsHeader.representative), 0);
    std::vector<avi_GpsInformation> readGps(gps.size());
    ASSERT_EQ(avi_edit_ReadGpsRecords(m_editor, movie, 1, static_cast<uint32_t>(gps.size()), readGps.data()), 0u);
    for (uint32_t i = 0; i < gps.size(); ++i) EXPECT_EQ(std::memcmp(&readGps[i], &gps[i], sizeof gps[i]), 0) << i;
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
}

}  // namespace
