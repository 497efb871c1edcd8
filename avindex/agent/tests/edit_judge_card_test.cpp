// The editor's consistency judgement of stills whose files lie on a mounted card: the card
// is laid out with mtools first (each file's size and modification time chosen, one of them
// read-only), the index sits in a sandbox file, and each still is registered with the size
// and modification time it should have. The card's times are what the file system's
// directory entries say, on their two-second steps. The case mounts a card image on a
// machine of its own, so it runs in its own process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"

namespace {

class AviEditJudgeCard : public ::testing::Test {
protected:
    // A file of the size on the card, modified at 10:00:second UTC on 5 March 2009.
    void cardFile(const std::string& name, size_t size, uint8_t second, bool readOnly = false) {
        const std::string host = sys::host_path("/avi-edit-judge-card/" + name, true);
        {
            std::ofstream out(host, std::ios::binary);
            const std::vector<uint8_t> bytes = fsystest::pattern(size, 7);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        std::tm tm{};
        tm.tm_year = 2009 - 1900;
        tm.tm_mon = 2;
        tm.tm_mday = 5;
        tm.tm_hour = 10;
        tm.tm_sec = second;
        const time_t t = timegm(&tm);
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
        std::string c = "TZ=UTC " + fsystest::mtools(m_image) + "mcopy -m " + host + " x:/DCIM/100MSDCF/" + name;
        std::string out;
        ASSERT_EQ(fsystest::run(c, &out), 0) << c << "\n" << out;
        if (readOnly) {
            c = fsystest::mtools(m_image) + "mattrib +r x:/DCIM/100MSDCF/" + name;
            ASSERT_EQ(fsystest::run(c, &out), 0) << c << "\n" << out;
        }
    }
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "mmd", "mcopy", "mattrib");
        m_letter = fsystest::mount_card("avi-edit-judge-card", &m_image, [&] {
            std::string out;
            ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mmd x:/DCIM x:/DCIM/100MSDCF", &out), 0) << out;
            cardFile("DSC00001.JPG", 5000, 0);
            cardFile("DSC00002.JPG", 5000, 4);
            cardFile("DSC00003.JPG", 5000, 8);
            cardFile("DSC00004.JPG", 5000, 12, true);
        });
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach();
        m_heap = true;

        // the editor over a new index in a sandbox file, as the editor cases make it
        m_setDef.Init(0x0101);
        std::memset(&m_repairer, 0, sizeof m_repairer);
        m_repairer.owner = &m_owner;
        avi_SdkEngines e;
        e.repairer = &m_repairer;
        ASSERT_EQ(avi_sdk_SetEngines(&m_owner, &e), 0u);
        sys::host_path(m_indexPath, true);
        ASSERT_EQ(qmf_avi_FOpen(m_indexPath.c_str(), &m_file, QMF_AVI_OPEN_CREATE), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&m_owner), 0u);
        const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
        const qmf_AviAreaConfig area{64 * 1024, 4, 16};
        ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, &m_file, "AVIN0001.INP", &format, 0x7FFF, 32, 512, &area, 1, 0), 0u);
        qmf_AviEntryId info = 0;
        ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(m_repairer.index, 1, &info), 0u);
        std::memset(&m_editor, 0, sizeof m_editor);
        m_editor.head.owner = &m_owner;
        m_editor.head.setDef = &m_setDef;
        m_editor.values.defaultValue = 90000;
        m_editor.values.defaultTzOffset = 540;
        m_editor.head.prefix[0] = m_letter;
        m_editor.head.prefix[1] = ':';
        m_editor.head.separator = '\\';
        m_editor.strictJudge = 1;
        ASSERT_EQ(avi_cache_NewEntryCache(&m_owner, &m_editor.values.pEntryCache, nullptr, nullptr, CS_AviSetDef::GetSizeSpec()),
                  0u);
        avi_cache_SetProfileInfo(m_editor.values.pEntryCache, info);
    }
    void TearDown() override {
        if (m_heap) {
            avi_cache_DeleteEntryCache(&m_owner, &m_editor.values.pEntryCache);
            avi_sdk_DeleteAVIndex(&m_owner);
            if (m_file.handle != nullptr) qmf_avi_FClose(&m_file);
            avi_sdk_SetEngines(&m_owner, nullptr);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path("/avi-edit-judge-card"), ec);
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    // A still registered with the size and the file modification time (10:00:second UTC)
    // its file should have.
    qmf_AviEntryId Still(const char* name, uint32_t size, uint8_t second) {
        const avi_StillDescription d{640, 480, size};
        avi_ContentRegInfo info{};
        EXPECT_EQ(avi_edit_MakeStillRegInfo(&m_editor, &d, name, &info), 0u);
        const avi_DateTime local{540, 2009, 3, 5, 19, 0, second};
        const avi_DateTime modified{0, 2009, 3, 5, 10, 0, second};
        const avi_ContentDateTimes dates{local, modified, modified, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(&m_editor, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(&m_editor, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }

    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    const std::string m_indexPath = "/avi-edit-judge-card/AVIN0001.INP";
    CS_AviAcsr m_owner;
    CS_VxAviDscDef m_setDef;
    avi_AVIndexRepairer m_repairer;
    avi_AVIndexEditor m_editor;
    qmf_AviFile m_file{};
};

TEST_F(AviEditJudgeCard, TheCardsFilesAreJudgedByTheirSizesAndTimes) {
    // the registered size and second, the states in modes 0 and 1, the read-only flag
    struct {
        const char* name;
        uint32_t size;
        uint8_t second;
        uint32_t mode0, mode1;
        uint8_t readOnly;
    } cases[] = {
        {"\x02" "100MSDCF/DSC00001.JPG", 5000, 0, 0, 0, 0},  // as registered
        {"\x02" "100MSDCF/DSC00002.JPG", 6000, 4, 0, 1, 0},  // another size, the same time
        {"\x02" "100MSDCF/DSC00003.JPG", 6000, 6, 1, 1, 0},  // another size and time
        {"\x02" "100MSDCF/DSC00003.JPG", 5000, 6, 0, 0, 0},  // another time, the same size
        {"\x02" "100MSDCF/DSC00004.JPG", 5000, 12, 0, 0, 1},
        {"\x02" "100MSDCF/DSC00005.JPG", 5000, 0, 2, 2, 0},  // not on the card
    };
    for (const auto& c : cases) {
        const qmf_AviEntryId content = Still(c.name, c.size, c.second);
        const uint32_t modes[2] = {c.mode0, c.mode1};
        for (uint32_t mode = 0; mode < 2; ++mode) {
            uint32_t state = 9;
            uint8_t readOnly = 9;
            uint64_t size = 9;
            ASSERT_EQ(avi_edit_JudgeContent(&m_editor, mode, content, &state, &readOnly, &size, nullptr), 0u)
                << c.name + 1;
            EXPECT_EQ(state, modes[mode]) << c.name + 1 << " mode " << mode;
            EXPECT_EQ(readOnly, c.readOnly) << c.name + 1;
            EXPECT_EQ(size, modes[mode] == 2 ? 0u : 5000u) << c.name + 1;
        }
    }
    // what the card's directory entry says of a file's times, as the existence query finds it
    const std::string path = std::string(1, m_letter) + ":\\DCIM\\100MSDCF\\DSC00002.JPG";
    uint8_t exists = 0;
    avi_DateTime created{}, modified{};
    uint64_t size = 0;
    ASSERT_EQ(avi_edit_CheckFileExists(&m_owner, path.c_str(), &exists, &created, &modified, &size), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(modified.year, 2009u);
    EXPECT_EQ(modified.month, 3u);
    EXPECT_EQ(modified.day, 5u);
    EXPECT_EQ(modified.hour, 10u);
    EXPECT_EQ(modified.minute, 0u);
    EXPECT_EQ(modified.second, 4u);
}

}  // namespace
