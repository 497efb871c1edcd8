// A repair's registration through the accessor on a card whose files the index lacks (put on
// the FAT32 image with mtools before it goes into the slot): a still registered with its GPS
// information, in the clock's zone, the flash information's counts refreshed, read back by the
// editor's GPS query after the repair; a movie registered with its GPS and additional
// information in the caller's zone, its five parts read back by the repairer and by the
// editor; an AVCHD clip of a play list the caller read, with both records too. fsck.fat
// passes the card, and the property file reads the same by avidx and by an independent
// reader. Each case mounts a card image on a machine of its own.
#include <cstdlib>

#include "avindex/acsr/tests/avi_repair_card_case.h"
#include "cmake/test_main.h"

namespace acsr_api_repair_register_card_test {

using namespace avi_repair_card;

// The GPS information of the tool's line "Q GPS 2 0 1": identifier 1, value 0x0102030405,
// text "GPSTEST", speed "N", track "T", direction "M"; a fix "A" at N 35 39 31.00, E 139 44
// 43.00, measure mode "3".
avi_RepairGpsInfo gps_information() {
    avi_RepairGpsInfo gps{};
    gps.identifier = 1;
    gps.value = 0x0102030405ull;
    std::memcpy(gps.text, "GPSTEST", 7);
    gps.speedUnit = 2;
    gps.trackRef = 0;
    gps.directionRef = 1;
    gps.value16 = 0;
    avi_GpsInfo& p = gps.position;
    p.stamp = 0x0102030405ull;
    p.latitudePresent = 1;
    const uint16_t latitude[6] = {35, 1, 39, 1, 3100, 100};
    std::memcpy(p.latitude, latitude, sizeof latitude);
    p.longitudePresent = 1;
    const uint16_t longitude[6] = {139, 1, 44, 1, 4300, 100};
    std::memcpy(p.longitude, longitude, sizeof longitude);
    p.measurePresent = 1;
    p.measureMode = 1;
    return gps;
}

class AviAcsrRepairRegisterCard : public AviRepairCardCase {
protected:
    AviAcsrRepairRegisterCard() : AviRepairCardCase("avi-acsr-repair-register-card") { m_flashIf = &m_flash; }
    void CardFiles() override {
        const std::string still = fsystest::media("DSC00001.JPG"), movie = fsystest::media("M2U00001.MPG");
        std::vector<uint8_t> jpeg(2048, 0x11);
        jpeg[0] = 0xFF, jpeg[1] = 0xD8, jpeg[2046] = 0xFF, jpeg[2047] = 0xD9;
        ASSERT_TRUE(Host(still, jpeg));
        ASSERT_TRUE(Host(movie, std::vector<uint8_t>(4096, 0x47)));
        Mtools("mmd x:/DCIM x:/DCIM/100MSDCF x:/MP_ROOT x:/MP_ROOT/100PNV01");
        Mtools("mcopy '" + still + "' x:/DCIM/100MSDCF/DSC00001.JPG");
        Mtools("mcopy '" + movie + "' x:/MP_ROOT/100PNV01/M2U00001.MPG");
        std::remove(still.c_str());
        std::remove(movie.c_str());
    }
    static bool Host(const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return false;
        const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && whole;
    }
    // The repair of the content type up to its registration's first file: its path.
    std::string Registering(uint32_t repairType, uint32_t contentType, const CS_AviDateTime& taken) {
        uint32_t indexed = 9, fresh = 9, count = 9;
        Compared(repairType, contentType, taken, &indexed, &fresh);
        EXPECT_EQ(indexed, 0u);
        EXPECT_EQ(fresh, 1u) << "the one file the index lacks";
        EXPECT_EQ(m_acsr->BeginInconsistencyRegRemove(contentType, &count), 0u);
        EXPECT_EQ(m_acsr->RunInconsistencyRegRemove(10, &count), 0u);
        EXPECT_EQ(m_acsr->EndInconsistencyRegRemove(), 0u);
        EXPECT_EQ(m_acsr->BeginInconsistencyRegister(contentType, &count), 0u);
        EXPECT_EQ(count, 1u);
        char path[128] = "";
        EXPECT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
        return path;
    }
    // The repair closed as the still-camera layer closes it, and the index read by an editor.
    void Closed() {
        ASSERT_EQ(m_acsr->EndInconsistencyRegister(), 0u);
        ASSERT_EQ(m_acsr->FlushAVIndexFile(), 0u);
        ASSERT_EQ(m_acsr->BackupAVIndexFile(), 0u);
        ASSERT_EQ(m_acsr->EndRepair(), 0u);
        uint32_t word = 0;
        ASSERT_EQ(m_acsr->ReadAVIndexFile(0, &word), 0u);
    }
    // The entry of the content at {1, 1} of the kind's date list, as the editor finds it.
    qmf_AviEntryId FirstContent(uint32_t kind) {
        avi_AVIndexEditor* editor = avi_sdk_GetEngines(m_acsr).editor;
        EXPECT_NE(editor, nullptr);
        qmf_AviEntryId entry = 0;
        uint32_t count = 0;
        const avi_ContentPosition first{1, 1};
        if (editor != nullptr) {
            EXPECT_EQ(avi_edit_GetContentAt(editor, kind, 0, &first, &entry, &count), 0u);
        }
        return entry;
    }
    // The GPS header of the entry, written for it as it is.
    avi_GpsHeader GpsHeader(qmf_AviEntryId entry) {
        uint8_t current = 9;
        avi_GpsHeader header{};
        EXPECT_EQ(m_acsr->GetContentGpsRepresentativeInfo(entry, 0, &current, nullptr,
                                                          reinterpret_cast<uint32_t*>(&header)),
                  0u);
        EXPECT_EQ(current, 1u) << "written for the content as it is";
        return header;
    }
    // The counts the flash information holds.
    avi_QueryInfo FlashCounts() {
        uint8_t present = 0;
        uint8_t grec[64] = {};
        avi_QueryInfo counts{};
        EXPECT_EQ(m_flash.GetGRecInfo(&present, grec), 0u);
        if (present != 0) {
            EXPECT_EQ(m_acsr->GRecToQueryInfo(grec, &counts), 0u);
        }
        return counts;
    }
    // The card passes fsck.fat, and its property file reads the same by avidx and by the
    // independent reader.
    void CardIsSound() {
        CardPassesFsck();
        const std::string copy = fsystest::media("AVIN0001.INP");
        Mtools("mcopy -n x:/AVF_INFO/AVIN0001.INP '" + copy + "'");
        std::string dump, reader;
        const std::string avidx = camera_test_built(AVIDX_PATH);
        EXPECT_EQ(fsystest::run(avidx + " dump '" + copy + "'", &dump), 0) << dump;
        EXPECT_EQ(fsystest::run("python3 " + camera_test_built(AVIDX_READER) + " '" + copy + "'", &reader), 0)
            << reader;
        EXPECT_EQ(dump, reader);
        EXPECT_NE(dump.find("kind=50"), std::string::npos) << "the content's extension entry\n" << dump;
        std::remove(copy.c_str());
    }
    CS_AviFlashIf m_flash;
};

// A still the index lacks, registered with its GPS information: the index lists it in the
// clock's zone, the flash information counts it as soon as it is registered, and the
// editor's GPS query gives back the fix.
TEST_F(AviAcsrRepairRegisterCard, AStillIsRegisteredWithItsGpsAndTheEditorGivesTheFixBack) {
    CS_AviDateTime now{};
    ASSERT_EQ(CS_AviTime::GetCurrentDateTime(&now), 0u);
    const int16_t callerZone = now.timeZone == -300 ? 60 : -300;
    const CS_AviDateTime taken{callerZone, 2026, 12, 19, 9, 30, 0}, modified{callerZone, 2026, 12, 19, 9, 31, 0};
    const std::string path = Registering(kRepairDcf, kDcf, taken);
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(path.find("DCIM/100MSDCF/DSC00001.JPG"), std::string::npos) << path;
    EXPECT_EQ(FlashCounts().words[2], 0u) << "no still before the registration";
    avi_RepairProfileInfo profile{};
    profile.visualSize = {1, 640u << 16 | 480};
    const avi_RepairGpsInfo gps = gps_information();
    // The new index's thumbnail file has no slot for the still.
    avi_AVIndexRepairer* repairer = avi_sdk_GetEngines(m_acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    uint32_t kind = 9, blocks = 9, slots = 9;
    ASSERT_EQ(avi_repair_CheckIndexFileGrowth(repairer, &kind, &blocks, &slots), 0u);
    EXPECT_EQ(kind, 1u) << "growth wanted, with room on the card";
    EXPECT_NE(slots, 0u);
    ASSERT_EQ(m_acsr->RunInconsistencyDcfRegister(path.c_str(), &taken, &modified, &profile, 0, 0, nullptr, 1, &gps),
              0u);
    EXPECT_EQ(RepairerState(), 43u) << "the registration goes on";
    EXPECT_EQ(FlashCounts().words[2], 1u) << "the flash information's counts refreshed";
    // The growth check followed the registration and the files were grown: none is wanted now.
    ASSERT_EQ(avi_repair_CheckIndexFileGrowth(repairer, &kind, &blocks, &slots), 0u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(blocks + slots, 0u);
    Closed();

    uint32_t count = 0;
    ASSERT_EQ(m_acsr->GetDateContentsCount(kDcf, 1, &count), 0u);
    EXPECT_EQ(count, 1u) << "the index lists the still";
    const qmf_AviEntryId entry = FirstContent(kDcf);
    ASSERT_NE(entry, 0u);
    // Its dates in the clock's zone.
    int16_t zone = 0;
    uint32_t created = 0, expected = 0;
    ASSERT_EQ(avi_sdk_GetEntryTimeZone(m_acsr, entry, &zone), 0u);
    EXPECT_EQ(zone, now.timeZone) << "the clock's zone, not the caller's " << callerZone;
    ASSERT_EQ(avi_sdk_GetContentCreationTime(m_acsr, entry, &created), 0u);
    const avi_DateTime local{now.timeZone, 2026, 12, 19, 9, 30, 0}, localModified{now.timeZone, 2026, 12, 19, 9, 31, 0};
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&local, &expected), 0u);
    EXPECT_EQ(created, expected) << "taken in the clock's zone";
    ASSERT_EQ(avi_sdk_GetContentModificationTime(m_acsr, entry, &created), 0u);
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&localModified, &expected), 0u);
    EXPECT_EQ(created, expected) << "modified in the clock's zone";

    const avi_GpsHeader header = GpsHeader(entry);
    EXPECT_EQ(header.value, 1u);
    EXPECT_EQ(header.stampHigh, 0x01u);
    EXPECT_EQ(header.stampLow, 0x02030405u);
    EXPECT_EQ(std::memcmp(header.text, "GPSTEST", 8), 0);
    EXPECT_EQ(header.speedRef, 2u) << "N";
    EXPECT_EQ(header.trackRef, 0u) << "T";
    EXPECT_EQ(header.directionRef, 1u) << "M";
    const avi_GpsInformation& fix = header.representative;
    EXPECT_EQ(fix.status, 0u) << "A";
    EXPECT_EQ(fix.latitudePresent, 1u);
    EXPECT_EQ(fix.latitudeRef, 0u) << "N";
    EXPECT_EQ(std::memcmp(fix.latitude, gps.position.latitude, sizeof fix.latitude), 0);
    EXPECT_EQ(fix.longitudePresent, 1u);
    EXPECT_EQ(fix.longitudeRef, 0u) << "E";
    EXPECT_EQ(std::memcmp(fix.longitude, gps.position.longitude, sizeof fix.longitude), 0);
    EXPECT_EQ(fix.measurePresent, 1u);
    EXPECT_EQ(fix.measureMode, 1u) << "3";
    ASSERT_EQ(m_acsr->CloseAVIndexFile(), 0u);
    CardIsSound();
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/DCIM/100MSDCF", &out), 0) << out;
    EXPECT_NE(out.find("DSC00001 JPG"), std::string::npos) << "the still stays\n" << out;
}

// A movie the index lacks, registered with its additional information, its GPS information
// and extension information that says more items than it gives: the repairer's attribute
// query (function 95) and, after the repair, the editor's give back the five parts with
// their presence bytes; the part absent on input stays absent. The movie keeps the caller's
// zone.
TEST_F(AviAcsrRepairRegisterCard, AMoviesAdditionalInformationIsReadBackByTheRepairerAndTheEditor) {
    const CS_AviDateTime taken{-300, 2026, 12, 19, 9, 30, 0}, modified{-300, 2026, 12, 19, 9, 40, 0};
    const std::string path = Registering(kRepairM2ps, kM2ps, taken);
    ASSERT_FALSE(HasFailure());
    avi_RepairProfileInfo profile{};
    for (avi_RepairByteFlag& f : profile.videoFlags) f = {1, 0};
    profile.visualSize = {1, 720u << 16 | 480};
    profile.aspectValid = 1;
    profile.aspect = 1;
    avi_AttrExchange additional{};
    additional.a = {1, 0x80000199};
    additional.b = {1, 0x87654321};
    additional.c = {0, 0};
    additional.d = {1, 0x0000F00F};
    additional.e = {1, 0xDEADBEEF};
    const avi_RepairGpsInfo gps = gps_information();
    // Extension information that counts 150 items where the caller gives 100 (on the heap at
    // their size): 100 are read and registered.
    avi_M2psRegisterExtension extension{};
    extension.blockA[14] = 0x03, extension.blockA[15] = 0xFF;  // all ten of an item's fields kept
    extension.itemCount = 150;
    std::vector<avi_M2psRegisterItem> items(100);
    for (uint32_t i = 0; i < items.size(); ++i) items[i].value = 0xA0000000u + i;
    ASSERT_EQ(m_acsr->RunInconsistencyM2psRegister(path.c_str(), &taken, &modified, 600000, &profile, 0, 0, nullptr, 1,
                                                   &extension, items.data(), 1, &gps, 1, &additional),
              0u);
    EXPECT_EQ(RepairerState(), 30u);
    EXPECT_EQ(FlashCounts().words[1], 1u) << "one M2PS content";
    avi_AVIndexRepairer* repairer = avi_sdk_GetEngines(m_acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    qmf_AviEntryId ext = 0;
    uint32_t found = 0;
    qmf_AviExt201Header items201{};
    ASSERT_EQ(qmf_AviApi_GetExtensionEntryList(repairer->index, avi_cache_GetLastContent(repairer->entryCache, kM2ps),
                                               0, 1, &ext),
              0u);
    ASSERT_EQ(qmf_AviApi_GetExtData201Header(repairer->index, ext, &found, &items201), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(items201.recordCount, 100u) << "the items given, not the count said";
    auto same = [&](const uint8_t* record, const char* who) {
        avi_AttrExchange back{};
        std::memcpy(&back, record, sizeof back);
        const avi_AttrPart* want[5] = {&additional.a, &additional.b, &additional.c, &additional.d, &additional.e};
        const avi_AttrPart* got[5] = {&back.a, &back.b, &back.c, &back.d, &back.e};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i]->present, want[i]->present) << who << ", part " << "ABCDE"[i];
            EXPECT_EQ(got[i]->value, want[i]->value) << who << ", part " << "ABCDE"[i];
        }
    };
    const CS_AviEntryPos first{1, 1};
    uint8_t record[64] = {};
    ASSERT_EQ(m_acsr->GetContentChildInfo(kM2ps, 0, &first, 0, record), 0u);
    same(record, "the repairer");
    Closed();
    std::memset(record, 0xAB, sizeof record);
    ASSERT_EQ(m_acsr->GetContentChildInfo(kM2ps, 0, &first, 0, record), 0u);
    same(record, "the editor");
    const qmf_AviEntryId entry = FirstContent(kM2ps);
    ASSERT_NE(entry, 0u);
    int16_t zone = 0;
    ASSERT_EQ(avi_sdk_GetEntryTimeZone(m_acsr, entry, &zone), 0u);
    EXPECT_EQ(zone, -300) << "the caller's zone";
    uint32_t seconds = 0, expected = 0;
    const avi_DateTime local{-300, 2026, 12, 19, 9, 40, 0};
    ASSERT_EQ(avi_sdk_GetContentModificationTime(m_acsr, entry, &seconds), 0u);
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&local, &expected), 0u);
    EXPECT_EQ(seconds, expected) << "modified in the caller's zone";
    const avi_GpsHeader header = GpsHeader(entry);
    EXPECT_EQ(header.speedRef, 2u);
    EXPECT_EQ(header.representative.latitudePresent, 1u);
    ASSERT_EQ(m_acsr->CloseAVIndexFile(), 0u);
    CardIsSound();
}

// An AVCHD clip of a play list the index lacks, registered with its GPS and additional
// information: the editor gives both back after the repair.
TEST_F(AviAcsrRepairRegisterCard, AnAvchdClipIsRegisteredWithItsGpsAndAdditionalInformation) {
    ASSERT_EQ(m_acsr->BeginRepair(kRepairAvchd), 0u);
    ASSERT_EQ(m_acsr->SetRepairFileState(kAvchd, 3), 0u);  // NORMAL
    uint32_t total = 9, n = 9;
    ASSERT_EQ(m_acsr->BeginAviContentInfoLoad(kAvchd, &total), 0u);
    ASSERT_EQ(m_acsr->RunAviContentInfoLoad(10, &n), 0u);
    ASSERT_EQ(m_acsr->EndAviContentInfoLoad(), 0u);
    // The card's one play list as the caller read it: {number, clip count, duration}.
    void* records = nullptr;
    ASSERT_EQ(m_acsr->BeginRealMplsFileInfoLoad(1, &records), 0u);
    ASSERT_NE(records, nullptr);
    uint32_t* record = static_cast<uint32_t*>(records);
    record[0] = 0, record[1] = 1, record[2] = 10;
    ASSERT_EQ(m_acsr->RunRealMplsFileInfoLoad(1, &n), 0u);
    ASSERT_EQ(m_acsr->EndRealMplsFileInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyAviAvcHdContentInfoLoad(&total), 0u);
    ASSERT_EQ(m_acsr->RunInconsistencyAviAvcHdContentInfoLoad(10, &n), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyAviAvcHdContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRealAvcHdContentInfoLoad(&total), 0u);
    ASSERT_EQ(total, 1u) << "the play list's clip";
    const CS_AviDateTime dates[2] = {{-300, 2026, 12, 19, 9, 30, 0}, {-300, 2026, 12, 19, 9, 40, 0}};
    avi_RepairProfileInfo profile{};
    for (avi_RepairByteFlag& f : profile.videoFlags) f = {1, 0};
    profile.visualSize = {1, 1920u << 16 | 1080};
    uint32_t ordinal = 9, clip = 9, running = 9;
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegAvcHdContentId(&ordinal, &clip, &running), 0u);
    ASSERT_EQ(m_acsr->RunInconsistencyRealAvcHdContentInfoLoad(nullptr, dates, 1000, &profile), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRealAvcHdContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegRemove(kAvchd, &n), 0u);
    ASSERT_EQ(m_acsr->RunInconsistencyRegRemove(10, &n), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRegRemove(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegister(kAvchd, &n), 0u);
    ASSERT_EQ(n, 1u);
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegAvcHdContentId(&ordinal, &clip, &running), 0u);
    avi_AttrExchange additional{};
    additional.b = {1, 0x12345678};
    additional.e = {1, 7};
    const avi_RepairGpsInfo gps = gps_information();
    const char content = 1;  // the clip's file reference as the caller has it
    ASSERT_EQ(m_acsr->RunInconsistencyAvcHdRegister(&content, &dates[0], &dates[1], 1000, &profile, 0, 0, nullptr, 0,
                                                    nullptr, nullptr, 1, &gps, 1, &additional),
              0u);
    EXPECT_EQ(RepairerState(), 17u) << "the registration goes on";
    Closed();
    const qmf_AviEntryId entry = FirstContent(kAvchd);
    ASSERT_NE(entry, 0u);
    const avi_GpsHeader header = GpsHeader(entry);
    EXPECT_EQ(header.speedRef, 2u);
    EXPECT_EQ(header.representative.status, 0u);
    EXPECT_EQ(header.representative.longitudePresent, 1u);
    const CS_AviEntryPos first{1, 1};
    uint8_t back[64] = {};
    ASSERT_EQ(m_acsr->GetContentChildInfo(kAvchd, 0, &first, 0, back), 0u);
    avi_AttrExchange parts{};
    std::memcpy(&parts, back, sizeof parts);
    EXPECT_EQ(parts.a.present, 0u);
    EXPECT_EQ(parts.b.present, 1u);
    EXPECT_EQ(parts.b.value, 0x12345678u);
    EXPECT_EQ(parts.e.value, 7u);
    ASSERT_EQ(m_acsr->CloseAVIndexFile(), 0u);
    CardIsSound();
}

}  // namespace acsr_api_repair_register_card_test
