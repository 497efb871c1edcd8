// An accessor on a mounted card: its editor made through the accessor, the index files made
// in the card's "AVF_INFO" and an index created in the original property file (by hand, as
// the agent's creation will), a still and a movie whose files mtools put on the card
// registered through the editor's registration core (in place of the editor's registrations
// from an access path, not built yet), listed and named through the accessor's queries with
// their files checked on the card, the index written and read back by the next editor, and
// the card checked by fsck.fat and listed by mtools.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"

namespace {

class AviAcsrCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mmd", "mcopy");
        m_letter = fsystest::mount_card("avi-acsr-card", &m_image, [&] {
            Put("DSC.JPG", 1000, "mmd x:/DCIM x:/DCIM/100MSDCF", "x:/DCIM/100MSDCF/DSC00001.JPG");
            Put("MAH.MP4", 5000, "mmd x:/MP_ROOT x:/MP_ROOT/100ANV01", "x:/MP_ROOT/100ANV01/MAH00001.MP4");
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
        std::filesystem::remove_all(sys::host_path("/avi-acsr-card"), ec);
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    // A file of the size put on the card by mtools, its folders made first.
    void Put(const std::string& host, size_t size, const std::string& folders, const std::string& to) {
        const std::string file = sys::host_path("/avi-acsr-card/" + host, true);
        std::ofstream(file, std::ios::binary) << std::string(size, 'x');
        for (const std::string& c : {folders, "mcopy " + file + " " + to}) {
            std::string out;
            ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + c, &out), 0) << c << "\n" << out;
        }
    }
    avi_AVIndexEditor* Editor() { return avi_sdk_GetEngines(m_acsr).editor; }
    avi_AviFileManager* Manager() { return Editor()->head.pAviFileMan; }
    // A content registered at the access path through the registration core, on the day.
    void Register(uint32_t kind, const std::string& path, uint64_t size, uint32_t duration, uint8_t second) {
        uint8_t fileId[23] = {};
        ASSERT_EQ(m_acsr->AccessPathToFileId(path.c_str(), fileId), 0u) << path;
        avi_ContentRegInfo info{};
        info.kind = kind;
        info.rootCode = fileId[0];
        std::memcpy(info.relName, fileId + 1, sizeof info.relName);
        info.dataSize = size;
        info.duration = duration;
        const avi_DateTime local{540, 2026, 12, 18, 9, 0, second};
        const avi_DateTime utc{0, 2026, 12, 18, 0, 0, second};
        const avi_ContentDateTimes dates{local, utc, utc, local, local};
        avi_ContentTimes times{};
        ASSERT_EQ(avi_edit_MakeContentTimes(Editor(), &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        ASSERT_EQ(avi_edit_RegisterContent(Editor(), &info, &local, &times, 0, &content, &id, &created), 0u);
        m_contents.push_back(content);
    }
    std::string m_image;
    char m_letter = 0;
    avitest::AcsrMgrScope m_mgr;
    std::string m_prefix;
    CS_AviAcsr* m_acsr = nullptr;
    std::vector<qmf_AviEntryId> m_contents;
};

TEST_F(AviAcsrCard, AStillAndAMovieRegisteredOnTheCardAreListedAndNamedThroughTheAccessor) {
    ASSERT_EQ(m_acsr->NewEditor(nullptr), 0u);
    ASSERT_NE(Editor(), nullptr);
    const std::string still = m_prefix + "/DCIM/100MSDCF/DSC00001.JPG";
    const std::string movie = m_prefix + "/MP_ROOT/100ANV01/MAH00001.MP4";

    // the index files and the index, as the agent's creation makes them
    ASSERT_EQ(avi_man_CreateAviInfoDir(m_acsr, Manager()), 0u);
    ASSERT_EQ(avi_man_CreateOrigPropFile(m_acsr, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(m_acsr, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(m_acsr, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, Manager(), 1), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(m_acsr, avi_edit_GetOrigPropHandle(Editor()), "AVIN0001.INP", &format, 0x7FFF, 32,
                                    512, &area, 1, 0),
              0u);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    ASSERT_EQ(qmf_AviApi_SetIndexLabel(Editor()->head.aviHandle, spec->indexInfoCode, spec->indexInfoName), 0u);
    qmf_AviEntryId info = 0;
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(Editor()->head.aviHandle, 1, &info), 0u);
    Editor()->values.defaultValue = 90000;
    Editor()->values.defaultTzOffset = 540;
    avi_cache_SetProfileInfo(Editor()->values.pEntryCache, info);

    Register(0, still, 1000, 90000, 1);
    Register(1, movie, 5000, 135000, 2);

    // listed and named through the accessor, the files found on the card
    uint32_t count = 0;
    ASSERT_EQ(m_acsr->GetDateContentsCount(0, 1, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(m_acsr->GetDateContentsCount(1, 1, &count), 0u);
    EXPECT_EQ(count, 1u);
    char storage[2][64] = {};
    char* paths[2] = {storage[0], storage[1]};
    uint32_t sizes[2] = {}, delivered = 0, run = 0;
    ASSERT_EQ(m_acsr->GetDateAccessPaths(0, 1, 1, 2, 64, paths, &delivered, &run, &count), 0u);
    ASSERT_EQ(delivered, 1u) << "the still's file is on the card with its size";
    EXPECT_EQ(std::string(paths[0]), still);
    ASSERT_EQ(m_acsr->GetDateFileSizes(0, 1, 1, 2, sizes, &delivered, &run, &count), 0u);
    EXPECT_EQ(sizes[0], 1000u);
    char path[64];
    uint32_t duration = 0, members = 0, state = 9;
    uint64_t length = 0;
    avi_ContentFileRecord file{};
    const CS_AviEntryPos first{1, 1};
    ASSERT_EQ(m_acsr->GetAccessPath(1, 0, &first, 0, sizeof path, 1, path, &duration, &length, &members, &state, &file),
              0u);
    EXPECT_EQ(std::string(path), movie);
    EXPECT_EQ(duration, 1500u);
    EXPECT_EQ(state, 0u) << "on the card with the size the index records";
    EXPECT_EQ(file.size, 5000u);
    uint8_t record[56] = {};
    ASSERT_EQ(m_acsr->GetEntryAttribute(m_contents[1], sizeof path, path, record), 0u);
    EXPECT_EQ(std::string(path), movie);
    uint32_t category = 9;
    std::memcpy(&category, record, sizeof category);
    EXPECT_EQ(category, 1u);

    // written, and read back by the next editor
    ASSERT_EQ(avi_edit_WriteIndex(Editor(), 0x2000000), 0u);
    ASSERT_EQ(m_acsr->DeleteEditor(), 0u);
    EXPECT_EQ(m_acsr->GetMainState(nullptr), CS_AviMainState::IDLE);
    ASSERT_EQ(m_acsr->NewEditor(nullptr), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(m_acsr, avi_edit_GetOrigPropHandle(Editor()), 512, &area), 0u);
    uint32_t time = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(Editor()->head.aviHandle, &time), 0u);
    EXPECT_EQ(time, 0x2000000u);
    for (qmf_AviEntryId content : m_contents) {
        avi_NameRecord name{};
        avi_EntryAttributeRecord attribute{};
        ASSERT_EQ(avi_edit_GetEntryAttribute(Editor(), content, &name, &attribute), 0u);
        EXPECT_EQ(attribute.category, content == m_contents[0] ? 0u : 1u);
        EXPECT_EQ(attribute.size, content == m_contents[0] ? 1000u : 5000u);
    }
    ASSERT_EQ(m_acsr->DeleteEditor(), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
    EXPECT_NE(out.find("AVIN0001 BNP"), std::string::npos) << out;
    EXPECT_NE(out.find("AVIN0001 INT"), std::string::npos) << out;
}

}  // namespace
