// The accessor's registrations and its search for an AVCHD clip on a mounted card: stills filed by their time or into their
// day's last date folder, imported stills with a built or a caller's record, an MP4 movie of
// the set definition's profiles and an imported one, each file put on the card by mtools;
// thumbnail records set by position and by entry id; missing files and arguments refused
// before the index changes; an index the accessor creates and formats itself. The index is
// written to the card and read back by a fresh editor, and fsck.fat passes the card. Each
// case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/acsr/tests/avi_clock_at.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"

namespace acsr_api_register_card_test {

struct Registered {
    uint32_t entry = 0;
    uint32_t ids[2] = {};
    uint8_t created = 0;
};

class AviAcsrRegisterCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mmd", "mcopy");
        m_letter = fsystest::mount_card("avi-acsr-register-card", &m_image, [&] {
            Folders("mmd x:/DCIM x:/DCIM/100MSDCF x:/MP_ROOT x:/MP_ROOT/100ANV01");
            for (const char* still :
                 {"DSC00001", "DSC00002", "DSC00003", "DSC00004", "IMP00005", "IMP00006", "IMP00007"})
                Put(std::string(still) + ".JPG", 1000 + 10 * (still[7] - '0'), "x:/DCIM/100MSDCF/");
            Put("MAQ00001.MP4", 5000, "x:/MP_ROOT/100ANV01/");
            Put("IMP00002.MP4", 7000, "x:/MP_ROOT/100ANV01/");
            Put("MAH00001.MPG", 3000, "x:/MP_ROOT/100ANV01/");
            Put("MAH00002.MPG", 4000, "x:/MP_ROOT/100ANV01/");
        });
        ASSERT_NE(m_letter, 0);
        m_prefix = std::string(1, m_letter) + ":";
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(true));
        m_acsr = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::strcpy(p.prefix, m_prefix.c_str());
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(m_acsr->Init(&p), 0u);
        m_acsr->SetReadOnlyFlag(0);  // a writable card
    }
    void TearDown() override {
        if (m_acsr != nullptr) { EXPECT_EQ(m_acsr->DeleteEditor(), 0u); }
        delete m_acsr;
        m_mgr.Stop();
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path("/avi-acsr-register-card"), ec);
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    void Folders(const std::string& command) {
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + command, &out), 0) << command << "\n" << out;
    }
    // A file of the size put into the card's folder by mtools.
    void Put(const std::string& name, size_t size, const std::string& folder) {
        std::filesystem::create_directories(sys::host_path("/avi-acsr-register-card", true));
        const std::string file = sys::host_path("/avi-acsr-register-card/" + name, true);
        std::ofstream(file, std::ios::binary) << std::string(size, 'x');
        Folders("mcopy " + file + " " + folder + name);
    }
    avi_AVIndexEditor* Editor() { return avi_sdk_GetEngines(m_acsr).editor; }
    avi_AviFileManager* Manager() { return Editor()->head.pAviFileMan; }
    // The accessor's editor over a fresh index in the card's "AVF_INFO" with its thumbnail
    // picture file, as the agent's creation will make it.
    void NewIndex() {
        ASSERT_EQ(m_acsr->NewEditor(nullptr), 0u);
        ASSERT_EQ(avi_man_CreateAviInfoDir(m_acsr, Manager()), 0u);
        ASSERT_EQ(avi_man_CreateOrigPropFile(m_acsr, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateBkupPropFile(m_acsr, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateThumPictFile(m_acsr, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, Manager(), 1), 0u);
        ASSERT_EQ(avi_man_OpenThumPictFile(m_acsr, Manager(), 1), 0u);
        ASSERT_EQ(avi_sdk_CreateAVIndex(m_acsr, avi_edit_GetOrigPropHandle(Editor()), "AVIN0001.INP", &kFormat,
                                        0x7FFF, 32, 512, &kArea, 1, 0),
                  0u);
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        uint32_t thumbNo = 0;
        ASSERT_EQ(avi_sdk_CreateThumbPictFile(m_acsr, avi_man_GetThumPictHandle(Manager()), spec->thumbPictFileName,
                                              &spec->thumbnail, nullptr, 16, &kArea, 8, &thumbNo),
                  0u);
        Editor()->values.thumbFileNo = static_cast<uint16_t>(thumbNo);
        ASSERT_EQ(qmf_AviApi_SetIndexLabel(Editor()->head.aviHandle, spec->indexInfoCode, spec->indexInfoName), 0u);
        qmf_AviEntryId info = 0;
        ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(Editor()->head.aviHandle, 1, &info), 0u);
        Editor()->values.defaultValue = 90000;
        Editor()->values.defaultTzOffset = 540;
        avi_cache_SetProfileInfo(Editor()->values.pEntryCache, info);
    }
    // The index written to the card, and a fresh editor of the accessor reading it.
    void WriteAndReadBack() {
        ASSERT_EQ(avi_edit_WriteIndex(Editor(), 0x2000000), 0u);
        ASSERT_EQ(m_acsr->DeleteEditor(), 0u);
        ASSERT_EQ(m_acsr->NewEditor(nullptr), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, Manager(), 0), 0u);
        ASSERT_EQ(avi_sdk_ReadPropFile(m_acsr, avi_edit_GetOrigPropHandle(Editor()), 512, &kArea), 0u);
    }
    void ExpectCardClean() {
        ASSERT_EQ(m_acsr->DeleteEditor(), 0u);
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        m_letter = 0;
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }
    std::string Path(const char* below) const { return m_prefix + below; }
    // The content's name, kind and size as the index on the card records them.
    void ExpectContent(uint32_t entry, const char* name, uint32_t kind, uint64_t size) {
        uint32_t got = 99;
        ASSERT_EQ(avi_edit_GetContentKind(Editor(), entry, &got), 0u) << name;
        EXPECT_EQ(got, kind) << name;
        uint8_t id = 0, data21[22] = {};
        ASSERT_EQ(qmf_AviApi_GetContentStringData(Editor()->head.aviHandle, entry, &id, data21), 0u) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data21)), name);
        avi_NameRecord fileName{};
        avi_EntryAttributeRecord attribute{};
        ASSERT_EQ(avi_edit_GetEntryAttribute(Editor(), entry, &fileName, &attribute), 0u) << name;
        EXPECT_EQ(attribute.size, size) << name;
    }
    static avi_Profile Movie() {
        avi_Profile p{};
        p.video8[0] = 1;
        p.videoTag = AVI_CODEC_AVC;
        p.video[4] = 30000;
        p.video[6] = 1920u << 16 | 1080u;
        p.audioTag = 0x6D703461;  // 'mp4a'
        p.audio[4] = 48000;
        p.audio[5] = 2;
        return p;
    }
    static constexpr qmf_AviCreateParams kFormat{8192, 2, 266, 0x1234, 700000, 8000, 9};
    static constexpr qmf_AviAreaConfig kArea{64 * 1024, 4, 16};
    std::string m_image;
    char m_letter = 0;
    avitest::AcsrMgrScope m_mgr;
    std::string m_prefix;
    CS_AviAcsr* m_acsr = nullptr;
};

// At 9:00:<second> on the day, +9:00; the modification a minute later.
void Shot(CS_AviDateTime (&times)[2], uint8_t day, uint8_t second) {
    times[0] = {540, 2026, 12, day, 9, 0, second};
    times[1] = {540, 2026, 12, day, 9, 1, second};
}

TEST_F(AviAcsrRegisterCard, StillsAndMoviesRegisteredThroughTheAccessorAreOnTheCardForTheNextEditor) {
    NewIndex();
    CS_AviDateTime times[2];
    const uint32_t still[2] = {640, 480};
    Registered r[9];
    // The stills go into the date folder of the registration's day. By time: the later
    // still first, then the earlier ones placed before it by their times.
    Shot(times, 18, 20);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00002.JPG").c_str(), times,
                                                     &r[0].entry, r[0].ids, &r[0].created),
              0u);
    EXPECT_EQ(r[0].ids[0], 1u);
    EXPECT_EQ(r[0].ids[1], 1u);
    EXPECT_EQ(r[0].created, 1u);
    Shot(times, 18, 10);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00001.JPG").c_str(), times,
                                                     &r[1].entry, r[1].ids, &r[1].created),
              0u);
    EXPECT_EQ(r[1].ids[0], 1u);
    EXPECT_EQ(r[1].ids[1], 1u) << "placed by its time before the later still";
    EXPECT_EQ(r[1].created, 0u);
    Shot(times, 17, 30);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00004.JPG").c_str(), times,
                                                     &r[2].entry, r[2].ids, &r[2].created),
              0u);
    EXPECT_EQ(r[2].ids[0], 1u);
    EXPECT_EQ(r[2].ids[1], 1u) << "the day before: the first";
    // Into the last date folder of the day: appended after its contents whatever its time.
    Shot(times, 18, 5);
    ASSERT_EQ(m_acsr->RegisterDCFContent(still, Path("/DCIM/100MSDCF/DSC00003.JPG").c_str(), times, &r[3].entry,
                                         r[3].ids, &r[3].created),
              0u);
    EXPECT_EQ(r[3].ids[0], 1u);
    EXPECT_EQ(r[3].ids[1], 4u) << "after the folder's three stills";
    EXPECT_EQ(r[3].created, 0u);

    // Imports of stills: the built JPEG record by time and into the day's last folder, the
    // caller's record; the three share one profile of the index.
    Shot(times, 18, 50);
    ASSERT_EQ(m_acsr->RegisterImportDCFContent(Path("/DCIM/100MSDCF/IMP00005.JPG").c_str(), times, 1600, 1200,
                                               &r[4].entry, r[4].ids, &r[4].created),
              0u);
    EXPECT_EQ(r[4].ids[1], 5u) << "the latest";
    Shot(times, 18, 1);
    ASSERT_EQ(m_acsr->RegisterImportDCFContentNoFolder(Path("/DCIM/100MSDCF/IMP00006.JPG").c_str(), times, 1600,
                                                       1200, &r[5].entry, r[5].ids, &r[5].created),
              0u);
    EXPECT_EQ(r[5].ids[1], 6u) << "appended, though the earliest of its day";
    avi_Profile jpeg{};
    jpeg.videoTag = 0x4A504547;
    jpeg.video[6] = 1600u << 16 | 1200u;
    jpeg.video[7] = 0x00010001;
    Shot(times, 18, 0);
    ASSERT_EQ(m_acsr->RegisterImportDCFContentNoFolder(Path("/DCIM/100MSDCF/IMP00007.JPG").c_str(), times, &jpeg,
                                                       &r[6].entry, r[6].ids, &r[6].created),
              0u);
    EXPECT_EQ(r[6].ids[1], 7u);
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(r[i].ids[0], 1u) << i;
        EXPECT_EQ(r[i].created, 0u) << i;
    }
    uint16_t profiles = 0;
    const qmf_AviEntryId info = avi_cache_GetProfileInfo(Editor()->values.pEntryCache);
    ASSERT_EQ(avi_sdk_GetProfileDataCount(m_acsr, info, &profiles), 0u);
    const uint16_t stillProfiles = profiles;
    EXPECT_GE(stillProfiles, 1u);

    // An MP4 movie of the set definition's AVC row 15, and an imported AVC movie.
    const CS_AviProfDef* row = Editor()->head.setDef->GetProfDef(15);
    ASSERT_EQ(row->words[2], 1u) << "an AVC row";
    uint8_t mp4[48] = {};
    static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) std::memcpy(mp4 + 4 * i, &row->words[kRowWord[i]], 4);
    mp4[32] = static_cast<uint8_t>(row->words[10]);
    const uint32_t duration = 60000;
    std::memcpy(mp4 + 36, &duration, 4);
    mp4[44] = 1;
    Shot(times, 18, 40);
    ASSERT_EQ(m_acsr->RegisterMP4Content(mp4, Path("/MP_ROOT/100ANV01/MAQ00001.MP4").c_str(), times, &r[7].entry,
                                         r[7].ids, &r[7].created),
              0u);
    EXPECT_EQ(r[7].ids[0], 1u);
    EXPECT_EQ(r[7].ids[1], 1u);
    uint8_t movie[64] = {};
    const uint32_t imported = 90000;
    std::memcpy(movie, &imported, 4);
    Shot(times, 18, 45);
    std::memcpy(movie + 4, times, sizeof times);
    const avi_Profile profile = Movie();
    ASSERT_EQ(m_acsr->RegisterImportMP4Content(Path("/MP_ROOT/100ANV01/IMP00002.MP4").c_str(), movie, &profile,
                                               &r[8].entry, r[8].ids, &r[8].created),
              0u);
    EXPECT_EQ(r[8].ids[0], 1u);
    EXPECT_EQ(r[8].ids[1], 2u);
    ASSERT_EQ(avi_sdk_GetProfileDataCount(m_acsr, info, &profiles), 0u);
    EXPECT_EQ(profiles, stillProfiles + 2) << "the MP4 row's profile and the imported one";
    uint32_t count = 0;
    ASSERT_EQ(m_acsr->GetDateContentsCount(0, 1, &count), 0u);
    EXPECT_EQ(count, 7u);

    char path[64] = {};
    const CS_AviEntryPos last{1, 7};
    uint32_t words[4] = {};
    uint64_t size = 0;
    avi_ContentFileRecord file{};
    ASSERT_EQ(m_acsr->GetAccessPath(0, 0, &last, 0, sizeof path, 0, path, &words[0], &size, &words[1], &words[2],
                                    &file),
              0u);
    EXPECT_EQ(std::string(path), Path("/DCIM/100MSDCF/IMP00007.JPG"));

    WriteAndReadBack();
    const char* names[9] = {"100MSDCF/DSC00002.JPG", "100MSDCF/DSC00001.JPG", "100MSDCF/DSC00004.JPG",
                            "100MSDCF/DSC00003.JPG", "100MSDCF/IMP00005.JPG", "100MSDCF/IMP00006.JPG",
                            "100MSDCF/IMP00007.JPG", "100ANV01/MAQ00001.MP4", "100ANV01/IMP00002.MP4"};
    const uint64_t sizes[9] = {1020, 1010, 1040, 1030, 1050, 1060, 1070, 5000, 7000};
    const uint32_t kinds[9] = {0, 0, 0, 0, 0, 0, 0, 5, 5};
    for (int i = 0; i < 9; ++i) ExpectContent(r[i].entry, names[i], kinds[i], sizes[i]);
    uint32_t length = 0;
    EXPECT_EQ(qmf_AviApi_GetContentWord32(Editor()->head.aviHandle, r[7].entry, &length), 0u);
    EXPECT_EQ(length, 5400000u) << "the movie's minute in the index's units";
    EXPECT_EQ(qmf_AviApi_GetContentWord32(Editor()->head.aviHandle, r[8].entry, &length), 0u);
    EXPECT_EQ(length, 8100000u) << "the import's 90 seconds";
    ExpectCardClean();
}

// The accessor creates the index on the freshly formatted card by itself: its agent writes
// the three files, its editor reads them and files a still and an MP4 movie, flushes and
// backs them up, and the files are closed; a fresh read finds both by their access paths. A format from the
// still set's template then leaves an empty index, and fsck.fat passes the card.
TEST_F(AviAcsrRegisterCard, AnIndexTheAccessorCreatesHoldsAStillAndAMovieAcrossAReopen) {
    const AviClockAt clock(1797553800, 540);  // 2026-12-18 9:30 at +9:00
    const uint8_t tail[4] = {1, 2, 3, 4};
    ASSERT_EQ(m_acsr->CreateAVIndex(tail), 0u);
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE) << "the agent gone again";
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE);
    for (uint32_t category : {0u, 5u}) {
        uint32_t count = 99;
        EXPECT_EQ(m_acsr->GetContentCount(category, &count), 0u) << category;
        EXPECT_EQ(count, 0u) << category << ": a new index is empty";
    }

    CS_AviDateTime times[2];
    const uint32_t still[2] = {640, 480};
    Registered r[2];
    Shot(times, 18, 10);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00001.JPG").c_str(), times,
                                                     &r[0].entry, r[0].ids, &r[0].created),
              0u);
    EXPECT_EQ(r[0].ids[0], 1u);
    EXPECT_EQ(r[0].ids[1], 1u);
    EXPECT_EQ(r[0].created, 1u) << "the day's date folder made";
    const CS_AviProfDef* row = Editor()->head.setDef->GetProfDef(15);
    ASSERT_EQ(row->words[2], 1u) << "an AVC row";
    uint8_t mp4[48] = {};
    static constexpr uint32_t kRowWord[8] = {1, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 8; ++i) std::memcpy(mp4 + 4 * i, &row->words[kRowWord[i]], 4);
    mp4[32] = static_cast<uint8_t>(row->words[10]);
    const uint32_t duration = 60000;
    std::memcpy(mp4 + 36, &duration, 4);
    mp4[44] = 1;
    Shot(times, 18, 40);
    ASSERT_EQ(m_acsr->RegisterMP4Content(mp4, Path("/MP_ROOT/100ANV01/MAQ00001.MP4").c_str(), times, &r[1].entry,
                                         r[1].ids, &r[1].created),
              0u);
    EXPECT_EQ(r[1].ids[0], 1u);
    EXPECT_EQ(r[1].ids[1], 1u);
    ASSERT_EQ(m_acsr->FlushAVIndexFile(), 0u);
    ASSERT_EQ(m_acsr->BackupAVIndexFile(), 0u);
    ASSERT_EQ(m_acsr->DeleteEditor(), 0u);
    ASSERT_EQ(m_acsr->CloseAVIndexFile(), 0u) << "the agent's close: hidden and read-only";

    // Read again from the card: the still and the movie at their places, with their files.
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    for (uint32_t category : {0u, 5u}) {
        uint32_t count = 0;
        EXPECT_EQ(m_acsr->GetContentCount(category, &count), 0u) << category;
        EXPECT_EQ(count, 1u) << category;
        ASSERT_EQ(m_acsr->GetDateContentsCount(category, 1, &count), 0u) << category;
        EXPECT_EQ(count, 1u) << category << ": in the day's date folder";
    }
    char path[64] = {};
    const CS_AviEntryPos first{1, 1};
    uint32_t words[4] = {};
    uint64_t size = 0;
    avi_ContentFileRecord file{};
    ASSERT_EQ(m_acsr->GetAccessPath(0, 0, &first, 0, sizeof path, 0, path, &words[0], &size, &words[1], &words[2],
                                    &file),
              0u);
    EXPECT_EQ(std::string(path), Path("/DCIM/100MSDCF/DSC00001.JPG"));
    ExpectContent(r[0].entry, "100MSDCF/DSC00001.JPG", 0, 1010);
    ExpectContent(r[1].entry, "100ANV01/MAQ00001.MP4", 5, 5000);
    ASSERT_EQ(m_acsr->DeleteEditor(), 0u);

    // A format mode naming no template is refused and costs no content.
    EXPECT_NE(m_acsr->FormatAVIndex(tail, 2), 0u);
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE);
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    uint32_t kept = 0;
    EXPECT_EQ(m_acsr->GetContentCount(0, &kept), 0u);
    EXPECT_EQ(kept, 1u) << "the still still there";
    ASSERT_EQ(m_acsr->DeleteEditor(), 0u);

    // Formatted from the still set's template: the files made anew, the index empty.
    ASSERT_EQ(m_acsr->FormatAVIndex(tail, 1), 0u);
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    uint32_t count = 99;
    EXPECT_EQ(m_acsr->GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 0u) << "the still gone with the old index";
    EXPECT_EQ(m_acsr->FormatAVIndex(tail, 1), INT_ERCD_SEQUENCE) << "only outside the editor's mode";
    ExpectCardClean();
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    for (const char* name : {"AVIN0001 INP", "AVIN0001 BNP", "AVIN0001 INT"}) EXPECT_NE(out.find(name), std::string::npos) << out;
}

// Both writers of a new index give it the medium's identifier, the set's 12-byte file id (a
// zero in its eighth byte) and the caller's 4 bytes, whole: it is the index's key, which the
// difference-dubbing records compare, and an index formatted with other 4 bytes has another.
TEST_F(AviAcsrRegisterCard, EveryFormatGivesTheIndexTheMediumsIdentifierWholeAsItsKey) {
    const AviClockAt clock(1797553800, 540);
    const uint8_t tail[4] = {1, 2, 3, 4};
    const uint8_t identifier[16] = {0x0B, 0x3B, 0xB6, 0x2F, 0x2B, 0xA8, 0x43, 0x00, 0x86, 0x81, 0x12, 0x9F, 1, 2, 3, 4};
    auto key = [this] {
        char name[16] = {};
        CS_AviDateTime when{};
        EXPECT_EQ(m_acsr->GetLastMovieFileInfo(name, &when), 0u);
        return std::string(name, sizeof name);
    };
    ASSERT_EQ(m_acsr->CreateAVIndex(tail), 0u);
    const std::string created = key();
    EXPECT_EQ(created, std::string(reinterpret_cast<const char*>(identifier), 16)) << "the agent's own writer";
    for (uint32_t mode : {0u, 1u}) {
        ASSERT_EQ(m_acsr->FormatAVIndex(tail, mode), 0u) << mode;
        EXPECT_EQ(key(), created) << "the template of mode " << mode;
    }
    const uint8_t other[4] = {5, 6, 7, 8};
    ASSERT_EQ(m_acsr->FormatAVIndex(other, 1), 0u);
    const std::string reformatted = key();
    EXPECT_EQ(reformatted.substr(0, 12), created.substr(0, 12));
    EXPECT_EQ(reformatted.substr(12), std::string(reinterpret_cast<const char*>(other), 4));
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u) << "the formatted index is read";
    ExpectCardClean();
}

// The accessor's close after a plain read closes the files, marks them hidden and read-only
// and leaves the editor's mode; the next editor reads and writes them again.
TEST_F(AviAcsrRegisterCard, TheCloseAfterAPlainReadClosesAndProtectsTheFiles) {
    const AviClockAt clock(1797553800, 540);
    const uint8_t tail[4] = {1, 2, 3, 4};
    ASSERT_EQ(m_acsr->CreateAVIndex(tail), 0u);
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    EXPECT_EQ(m_acsr->CloseAVIndexFile(), 0u) << "nothing changed since the read";
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE) << "the editor deleted";

    // The protected files are written again by the next editor and closed the same way.
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    CS_AviDateTime times[2];
    const uint32_t still[2] = {640, 480};
    Registered r;
    Shot(times, 18, 10);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00001.JPG").c_str(), times,
                                                     &r.entry, r.ids, &r.created),
              0u);
    ASSERT_EQ(m_acsr->FlushAVIndexFile(), 0u);
    ASSERT_EQ(m_acsr->BackupAVIndexFile(), 0u);
    EXPECT_EQ(m_acsr->CloseAVIndexFile(), 0u) << "the still written and backed up";
    ASSERT_EQ(m_acsr->ReadAVIndexFile(1, nullptr), 0u);
    uint32_t count = 0;
    EXPECT_EQ(m_acsr->GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 1u) << "the still kept";
    EXPECT_EQ(m_acsr->CloseAVIndexFile(), 0u);
    ExpectCardClean();
    for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT"}) {
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mattrib x:/AVF_INFO/" + name, &out), 0) << out;
        const std::string flags = out.substr(0, out.find(':'));
        EXPECT_NE(flags.find('R'), std::string::npos) << out;
        EXPECT_NE(flags.find('H'), std::string::npos) << out;
    }
}

// Thumbnail records set through the accessor by position and by entry id, the size in their
// first four bytes (least significant byte first afterwards), written into the card's
// thumbnail picture file and read back by a fresh editor; a record shorter than 4 bytes or
// a missing argument is refused before the editor.
TEST_F(AviAcsrRegisterCard, AThumbnailRecordSetByPositionOrEntryIdIsReadBackFromTheCard) {
    NewIndex();
    CS_AviDateTime times[2];
    const uint32_t still[2] = {640, 480};
    Registered a, b;
    Shot(times, 18, 10);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00001.JPG").c_str(), times,
                                                     &a.entry, a.ids, &a.created),
              0u);
    Shot(times, 18, 20);
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00002.JPG").c_str(), times,
                                                     &b.entry, b.ids, &b.created),
              0u);
    std::vector<uint8_t> record(600), least(4, 0x22);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::vector<uint8_t> picture(record.begin() + 4, record.end());
    const CS_AviEntryPos at{1, 1};
    ASSERT_EQ(m_acsr->SetBasicThumbnailData(0, &at, static_cast<uint32_t>(record.size()), record.data()), 0u);
    EXPECT_EQ((std::vector<uint8_t>(record.begin(), record.begin() + 4)), (std::vector<uint8_t>{0x58, 0x02, 0, 0}))
        << "the size least significant byte first afterwards";
    ASSERT_EQ(m_acsr->SetBasicThumbnailData(b.entry, 4, least.data()), 0u);
    EXPECT_EQ(least, (std::vector<uint8_t>{4, 0, 0, 0})) << "the least record";
    std::vector<uint8_t> tooShort{9, 9, 9};
    EXPECT_EQ(m_acsr->SetBasicThumbnailData(b.entry, 3, tooShort.data()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->SetBasicThumbnailData(0, &at, 0, tooShort.data()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(tooShort, (std::vector<uint8_t>{9, 9, 9})) << "untouched";
    EXPECT_EQ(m_acsr->SetBasicThumbnailData(0, nullptr, 600, record.data()), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->SetBasicThumbnailData(0, &at, 600, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->SetBasicThumbnailData(b.entry, 600, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(avi_edit_GetState(Editor()), 0u) << "the refusals left the editor alone";

    WriteAndReadBack();
    uint32_t slots[2] = {9, 9};
    ASSERT_EQ(avi_sdk_GetEntryUsedBlockCount(m_acsr, a.entry, &slots[0]), 0u);
    ASSERT_EQ(avi_sdk_GetEntryUsedBlockCount(m_acsr, b.entry, &slots[1]), 0u);
    EXPECT_EQ(slots[0], 1u) << "the record in one slot";
    EXPECT_EQ(slots[1], 1u);
    ExpectCardClean();
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INT"), std::string::npos) << out;
    // The card's thumbnail picture file holds the record, its size most significant byte
    // first.
    const std::string host = sys::host_path("/avi-acsr-register-card/AVIN0001.INT", true);
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mcopy -n x:/AVF_INFO/AVIN0001.INT " + host, &out), 0) << out;
    std::ifstream in(host, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> stored{0, 0, 0x02, 0x58};
    stored.insert(stored.end(), picture.begin(), picture.end());
    EXPECT_NE(std::search(file.begin(), file.end(), stored.begin(), stored.end()), file.end()) << file.size();
}

// Files the card lacks and missing arguments: refused with their reasons, the outputs
// cleared where the registration got so far, and the index left as it was. The imports
// refuse a missing argument before the gate; outside the editor's mode the gate refuses.
TEST_F(AviAcsrRegisterCard, MissingFilesAndArgumentsAreRefusedAndLeaveTheIndexAlone) {
    CS_AviDateTime times[2];
    Shot(times, 18, 10);
    const std::string still = Path("/DCIM/100MSDCF/DSC00001.JPG");
    const std::string missing = Path("/DCIM/100MSDCF/NONE0001.JPG");
    const std::string movie = Path("/MP_ROOT/100ANV01/MAQ00001.MP4");
    const uint8_t mp4[48] = {};
    const avi_Profile profile = Movie();
    uint8_t movieRecord[64] = {};
    std::memcpy(movieRecord + 4, times, sizeof times);
    Registered r;
    // Outside the editor's mode: the gate's refusal; a missing argument of an import first.
    ASSERT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE);
    EXPECT_EQ(m_acsr->RegisterImportDCFContent(still.c_str(), nullptr, 1, 1, &r.entry, r.ids, &r.created),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->RegisterImportMP4Content(movie.c_str(), movieRecord, nullptr, &r.entry, r.ids, &r.created),
              INT_ERCD_INVALID_PARAM);
    struct Gated {
        const char* what;
        uint32_t result;
    };
    const Gated gated[] = {
        {"MP4", m_acsr->RegisterMP4Content(nullptr, movie.c_str(), times, &r.entry, r.ids, &r.created)},
        {"import", m_acsr->RegisterImportDCFContent(still.c_str(), times, 1, 1, &r.entry, r.ids, &r.created)},
        {"import to the last folder",
         m_acsr->RegisterImportDCFContentNoFolder(still.c_str(), times, &profile, &r.entry, r.ids, &r.created)},
        {"import MP4",
         m_acsr->RegisterImportMP4Content(movie.c_str(), movieRecord, &profile, &r.entry, r.ids, &r.created)},
        {"thumbnail", m_acsr->SetBasicThumbnailData(1, 4, movieRecord)},
    };
    for (const Gated& g : gated) {
        EXPECT_NE(g.result, 0u) << g.what;
        EXPECT_NE(g.result, INT_ERCD_INVALID_PARAM) << g.what << ": the gate first";
        EXPECT_NE(g.result, INT_ERCD_INTERNAL) << g.what << ": the editor is never reached";
    }

    NewIndex();
    struct Refused {
        const char* what;
        uint32_t result;
        uint32_t expected;
    };
    auto dirty = [&r]() -> Registered& {
        r.entry = 0xAAAA;
        r.ids[0] = r.ids[1] = 0xBBBB;
        r.created = 9;
        return r;
    };
    const Refused refused[] = {
        {"MP4 without its record",
         m_acsr->RegisterMP4Content(nullptr, movie.c_str(), times, &r.entry, r.ids, &r.created),
         INT_ERCD_INVALID_PARAM},
        {"MP4 without its outputs", m_acsr->RegisterMP4Content(mp4, movie.c_str(), times, nullptr, r.ids, &r.created),
         INT_ERCD_INVALID_PARAM},
        {"import without a path", m_acsr->RegisterImportDCFContent(nullptr, times, 1, 1, &r.entry, r.ids, &r.created),
         INT_ERCD_INVALID_PARAM},
        {"import without its record",
         m_acsr->RegisterImportDCFContentNoFolder(still.c_str(), times, nullptr, &r.entry, r.ids, &r.created),
         INT_ERCD_INVALID_PARAM},
        {"import to the last folder without its flag",
         m_acsr->RegisterImportDCFContentNoFolder(still.c_str(), times, 1, 1, &r.entry, r.ids, nullptr),
         INT_ERCD_INVALID_PARAM},
        {"import MP4 without its record",
         m_acsr->RegisterImportMP4Content(movie.c_str(), nullptr, &profile, &r.entry, r.ids, &r.created),
         INT_ERCD_INVALID_PARAM},
        {"MP4 of a missing file",
         m_acsr->RegisterMP4Content(mp4, Path("/MP_ROOT/100ANV01/NONE0001.MP4").c_str(), times, &dirty().entry,
                                    r.ids, &r.created),
         INT_ERCD_REG_INVALID_FILE},
        {"import of a missing file",
         m_acsr->RegisterImportDCFContent(missing.c_str(), times, 1, 1, &dirty().entry, r.ids, &r.created),
         INT_ERCD_REG_INVALID_FILE},
        {"import to the last folder of a missing file",
         m_acsr->RegisterImportDCFContentNoFolder(missing.c_str(), times, &profile, &dirty().entry, r.ids, &r.created),
         INT_ERCD_REG_INVALID_FILE},
        {"import MP4 of a missing file",
         m_acsr->RegisterImportMP4Content(Path("/MP_ROOT/100ANV01/NONE0001.MP4").c_str(), movieRecord, &profile,
                                          &dirty().entry, r.ids, &r.created),
         INT_ERCD_REG_INVALID_FILE},
    };
    for (const Refused& c : refused) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(r.entry, 0u) << "cleared";
    EXPECT_EQ(r.ids[0], 0u);
    EXPECT_EQ(r.ids[1], 0u);
    EXPECT_EQ(r.created, 0u);
    // An MP4 record of no profile of the set definition: the editor's refusal comes back
    // converted and the editor goes on.
    EXPECT_NE(m_acsr->RegisterMP4Content(mp4, movie.c_str(), times, &r.entry, r.ids, &r.created), 0u);
    EXPECT_EQ(avi_edit_GetState(Editor()), 0u);
    uint32_t count = 9;
    ASSERT_EQ(m_acsr->GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(m_acsr->GetContentCount(5, &count), 0u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(m_acsr->RegisterImportDCFContent(still.c_str(), times, 1600, 1200, &r.entry, r.ids, &r.created), 0u);
    ASSERT_EQ(m_acsr->GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 1u) << "the one registered";

    WriteAndReadBack();
    ExpectContent(r.entry, "100MSDCF/DSC00001.JPG", 0, 1010);
    ExpectCardClean();
}

// AVCHD clips of two days, made through the registration core, marks of two MPLS entries
// (stand-ins of the entries: two stills the clips are referenced from, as the cache lists
// them): the accessor finds a clip by its MPLS entry, its mark, its duration and its creation
// date-time; another duration, time or mark finds none; a missing argument is refused, and
// outside the editor's mode the gate refuses.
TEST_F(AviAcsrRegisterCard, AnAvchdClipIsFoundByItsMplsEntryMarkDurationAndTime) {
    const CS_AviDateTime when{540, 2026, 12, 18, 9, 0, 1};
    uint8_t found = 9;
    CS_AviEntryPos at{9, 9};
    const uint32_t idle = m_acsr->FindAVCHDContentByReference(0, 0, 1000, &when, &found, &at);
    EXPECT_NE(idle, 0u);
    EXPECT_NE(idle, INT_ERCD_INVALID_PARAM) << "the gate first";
    NewIndex();
    auto add = [&](uint32_t kind, uint8_t day, uint8_t second, uint32_t duration) {
        avi_ContentRegInfo info{};
        info.kind = kind;
        info.regType = kind == 2 ? 1 : 0;  // a clip has no file record
        if (kind == 0) {
            info.rootCode = 2;
            std::snprintf(info.relName, sizeof info.relName, "%s", "100MSDCF/DSC00001.JPG");
        }
        info.dataSize = 1010;
        info.duration = duration;
        const avi_DateTime local{540, 2026, 12, day, 9, 0, second};
        const avi_DateTime file{0, 2026, 12, day, 0, 0, second};
        const avi_ContentDateTimes dates{local, file, file, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(Editor(), &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(Editor(), &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    };
    const qmf_AviEntryId clips[3] = {add(2, 18, 1, 90000), add(2, 18, 2, 180000), add(2, 19, 3, 270000)};
    const qmf_AviEntryId first = add(0, 20, 1, 0), second = add(0, 20, 2, 0);
    qmf_AviIndex* index = Editor()->head.aviHandle;
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index, first, clips[0]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index, first, clips[1]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index, second, clips[2]), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(Editor()->values.pEntryCache, first, 1, 2), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(Editor()->values.pEntryCache, second, 2, 1), 0u);
    uint32_t durations[3] = {};
    for (int i = 0; i < 3; ++i) {
        uint8_t overflow = 0;
        ASSERT_EQ(avi_edit_GetContentDuration(Editor(), clips[i], &durations[i], &overflow), 0u);
    }
    ASSERT_NE(durations[0], durations[1]);
    struct {
        const char* what;
        uint32_t mpls, place;
        int clip;  // whose duration is asked for
        uint8_t day, second;
        uint8_t found;
        CS_AviEntryPos at;
    } cases[] = {
        {"the second entry's clip", 1, 0, 2, 19, 3, 1, {2, 1}},
        {"the first entry's second mark", 0, 1, 1, 18, 2, 1, {1, 2}},
        {"the first entry's first mark", 0, 0, 0, 18, 1, 1, {1, 1}},
        {"another duration", 0, 0, 1, 18, 1, 0, {0, 0}},
        {"another time", 0, 0, 0, 18, 9, 0, {0, 0}},
        {"another mark", 0, 1, 0, 18, 1, 0, {0, 0}},
        {"no such MPLS entry", 5, 0, 0, 18, 1, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        const CS_AviDateTime created{540, 2026, 12, c.day, 9, 0, c.second};
        found = 9;
        at = CS_AviEntryPos{9, 9};
        ASSERT_EQ(m_acsr->FindAVCHDContentByReference(c.mpls, c.place, durations[c.clip], &created, &found, &at), 0u)
            << c.what;
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(at.listNo, c.at.listNo) << c.what;
        EXPECT_EQ(at.contentNo, c.at.contentNo) << c.what;
    }
    EXPECT_EQ(m_acsr->FindAVCHDContentByReference(0, 0, durations[0], nullptr, &found, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->FindAVCHDContentByReference(0, 0, durations[0], &when, nullptr, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->FindAVCHDContentByReference(0, 0, durations[0], &when, &found, nullptr), INT_ERCD_INVALID_PARAM);
    // A clip on the way referenced by two MPLS entries: the editor's refusal, converted.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index, second, clips[1]), 0u);
    found = 9;
    const uint32_t r = m_acsr->FindAVCHDContentByReference(0, 0, durations[0], &when, &found, &at);
    EXPECT_NE(r, 0u);
    EXPECT_NE(r, INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(found, 0u);
    ExpectCardClean();
}

// An imported M2PS recording of two files: the first makes the recording's content with its
// first part and its mark, the second (the last) is appended; the content carries both
// files' sizes. A file the card lacks is refused before the index changes.
TEST_F(AviAcsrRegisterCard, AnImportedRecordingOfTwoFilesIsOneContentOverBothFiles) {
    NewIndex();
    CS_AviDateTime times[2];
    Shot(times, 18, 50);
    uint8_t movie[64] = {};
    const uint32_t duration = 60000, markCount = 1;
    std::memcpy(movie, &duration, 4);
    std::memcpy(movie + 4, times, sizeof times);
    std::memcpy(movie + 40, &markCount, 4);
    const avi_Profile profile = Movie();
    const uint8_t thumbnail[96] = {};
    const avi_MarkRecord mark{500, 0, {1, 2, 3, 4}, 5, 6};
    const avi_MarkTable marks{0x10, {}, &mark};
    Registered first, second, missing;
    ASSERT_EQ(m_acsr->RegisterImportM2PSContent(Path("/MP_ROOT/100ANV01/MAH00001.MPG").c_str(), 0, movie, &profile,
                                                thumbnail, &marks, &first.entry, first.ids, &first.created),
              0u);
    EXPECT_EQ(first.ids[0], 1u);
    EXPECT_EQ(first.ids[1], 1u);
    EXPECT_EQ(first.created, 1u);
    movie[36] = 1;  // the last file
    std::memset(movie + 40, 0, 4);
    ASSERT_EQ(m_acsr->RegisterImportM2PSContent(Path("/MP_ROOT/100ANV01/MAH00002.MPG").c_str(), 0, movie, &profile,
                                                thumbnail, &marks, &second.entry, second.ids, &second.created),
              0u);
    EXPECT_EQ(second.entry, first.entry) << "the recording's content";
    EXPECT_EQ(second.created, 0u);
    uint32_t parts = 0, high = 0, low = 0;
    ASSERT_EQ(avi_sdk_GetChildEntryCount(m_acsr, first.entry, &parts), 0u);
    EXPECT_EQ(parts, 2u);
    ASSERT_EQ(avi_sdk_GetContentValuePair24(m_acsr, first.entry, &high, &low), 0u);
    EXPECT_EQ(uint64_t{high} << 32 | low, 7000u);
    avi_MarkRecord read{};
    ASSERT_EQ(avi_edit_GetMarks(Editor(), first.entry, 1, 1, &read), 0u);
    EXPECT_EQ(read.timeLow, 500u);
    EXPECT_EQ(m_acsr->RegisterImportM2PSContent(Path("/MP_ROOT/100ANV01/MAH00009.MPG").c_str(), 0, movie, &profile,
                                                thumbnail, &marks, &missing.entry, missing.ids, &missing.created),
              INT_ERCD_REG_INVALID_FILE);
    EXPECT_EQ(m_acsr->RegisterImportM2PSContent(Path("/MP_ROOT/100ANV01/MAH00001.MPG").c_str(), 0, movie, &profile,
                                                nullptr, &marks, &missing.entry, missing.ids, &missing.created),
              INT_ERCD_INVALID_PARAM);
    ExpectCardClean();
}

}  // namespace acsr_api_register_card_test

namespace acsr_api_register_card_test {

// Paths of a hundred characters or more, from the caller or the file system, are refused
// with the accessor's codes; nothing is written past a buffer and the index keeps its
// contents.
TEST_F(AviAcsrRegisterCard, PathsOfAHundredCharactersOrMoreAreRefusedWithTheirCodes) {
    NewIndex();
    CS_AviDateTime times[2];
    Shot(times, 18, 0);
    const uint32_t still[2] = {640, 480};
    Registered r;
    for (size_t length : {99u, 100u, 150u, 400u}) {
        SCOPED_TRACE(length);
        std::string path = Path("/DCIM/100MSDCF/");
        path += std::string(length - path.size() - 4, 'A') + ".JPG";
        ASSERT_EQ(path.size(), length);
        EXPECT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, path.c_str(), times, &r.entry, r.ids, &r.created),
                  INT_ERCD_REG_INVALID_FILE);
        EXPECT_EQ(m_acsr->RegisterDCFContent(still, path.c_str(), times, &r.entry, r.ids, &r.created),
                  INT_ERCD_REG_INVALID_FILE);
        uint8_t exists = 9;
        uint8_t information[sizeof(CS_AviFileInformation)] = {};
        EXPECT_EQ(m_acsr->GetFileInfo(path.c_str(), &exists, information), 0u) << "no such file";
        EXPECT_EQ(exists, 0u);
        // The split copies the fixed places of a DCF path and nothing past them.
        char split[8 + 12 + 2] = {};
        std::memset(split, 0x5A, sizeof split);
        const std::string dcf = "/100MSDCF/" + std::string(length - 10, 'A');
        EXPECT_EQ(m_acsr->SplitDcfPath(dcf.c_str(), split, split + 9), 0u);
        EXPECT_EQ(std::string(split, 8), "100MSDCF");
        EXPECT_EQ(static_cast<uint8_t>(split[8]), 0x5Au);
        EXPECT_EQ(std::string(split + 9, 12), "AAAAAAAAAAAA");
        EXPECT_EQ(static_cast<uint8_t>(split[21]), 0x5Au);
        uint8_t isFile = 9;
        EXPECT_EQ(m_acsr->IsExistAVIndexDirectory(path.c_str(), '/', &exists, &isFile), 0u);
        EXPECT_EQ(exists, 0u);
    }
    uint32_t count = 9;
    ASSERT_EQ(m_acsr->GetContentCount(0, &count), 0u);
    EXPECT_EQ(count, 0u);
    ExpectCardClean();
}

// A card pulled while a registration is written: the write fails, and the index's files
// are left for the restore.
TEST_F(AviAcsrRegisterCard, ACardPulledDuringARegistrationLeavesTheFileStateAskingForTheRestore) {
    NewIndex();
    CS_AviDateTime times[2];
    Shot(times, 18, 0);
    const uint32_t still[2] = {640, 480};
    Registered r;
    ASSERT_EQ(m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00001.JPG").c_str(), times,
                                                     &r.entry, r.ids, &r.created),
              0u);
    ASSERT_EQ(m_acsr->FlushAVIndexFile(), 0u);
    ASSERT_EQ(m_acsr->BackupAVIndexFile(1), 0u);
    uint32_t state = 9;
    m_acsr->GetFileState(&state);
    EXPECT_NE(state, CS_AviFileState::NEED_ORIGINAL_RESTORE);
    EXPECT_NE(state, CS_AviFileState::NEED_BACKUP_RESTORE);
    Shot(times, 18, 10);
    sim::cardslot_remove_after(sim::CardKind::Vx, 2);
    const uint32_t registered =
        m_acsr->RegisterDCFContentInDateFolder(still, Path("/DCIM/100MSDCF/DSC00002.JPG").c_str(), times, &r.entry,
                                               r.ids, &r.created);
    const uint32_t flushed = registered == 0 ? m_acsr->FlushAVIndexFile() : registered;
    EXPECT_NE(flushed, 0u) << "the card went";
    EXPECT_EQ(m_acsr->GetFileState(&state), state);
    EXPECT_TRUE(state == CS_AviFileState::NEED_ORIGINAL_RESTORE || state == CS_AviFileState::NEED_BACKUP_RESTORE)
        << state;
    m_acsr->DeleteEditor();
    Fsys_Unmount(m_letter, 3);
    m_letter = 0;
}

}  // namespace acsr_api_register_card_test
