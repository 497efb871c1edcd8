// The editor's file information of registered contents whose files lie on a mounted card:
// the card is laid out with mtools first (a read-only still, a writable one), the index
// sits in a sandbox file, and the content's path is the card's drive, the root folder and
// the relative name. Each case mounts a card image on a machine of its own, so each runs in
// its own process.
#include <gtest/gtest.h>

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

class AviEditInfoCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "mmd", "mcopy", "mattrib");
        m_letter = fsystest::mount_card("avi-edit-info-card", &m_image, [&] {
            // the card's files, written by the independent tools before the camera sees it
            const std::string host = sys::host_path("/avi-edit-info-card/DSC.JPG", true);
            {
                std::ofstream out(host, std::ios::binary);
                const std::vector<uint8_t> bytes = fsystest::pattern(5000, 7);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            for (const std::string& c : {std::string("mmd x:/DCIM x:/DCIM/100MSDCF"),
                                         "mcopy " + host + " x:/DCIM/100MSDCF/DSC00001.JPG",
                                         "mcopy " + host + " x:/DCIM/100MSDCF/DSC00002.JPG",
                                         std::string("mattrib +r x:/DCIM/100MSDCF/DSC00001.JPG")}) {
                std::string out;
                ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + c, &out), 0) << c << "\n" << out;
            }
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
        std::filesystem::remove_all(sys::host_path("/avi-edit-info-card"), ec);
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    qmf_AviEntryId Still(const char* name, uint8_t second) {
        const avi_StillDescription d{640, 480, 5000};
        avi_ContentRegInfo info{};
        EXPECT_EQ(avi_edit_MakeStillRegInfo(&m_editor, &d, name, &info), 0u);
        const avi_DateTime local{540, 2009, 3, 5, 12, 0, second};
        const avi_ContentDateTimes dates{local, local, local, local, local};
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
    const std::string m_indexPath = "/avi-edit-info-card/AVIN0001.INP";
    CS_AviAcsr m_owner;
    CS_VxAviDscDef m_setDef;
    avi_AVIndexRepairer m_repairer;
    avi_AVIndexEditor m_editor;
    qmf_AviFile m_file{};
};

TEST_F(AviEditInfoCard, TheCardsFilesGiveTheirSizeAndReadOnlyFlag) {
    struct {
        const char* name;
        uint8_t readOnly;
        uint64_t size;
    } cases[] = {
        {"\x02" "100MSDCF/DSC00001.JPG", 1, 5000},
        {"\x02" "100MSDCF/DSC00002.JPG", 0, 5000},
        {"\x02" "100MSDCF/DSC00003.JPG", 0, 0},  // not on the card
    };
    uint8_t second = 0;
    for (const auto& c : cases) {
        const qmf_AviEntryId content = Still(c.name, second++);
        avi_ContentFileName name{};
        ASSERT_EQ(avi_edit_GetContentFileName(&m_editor, content, &name), 0u);
        char path[100];
        ASSERT_EQ(avi_edit_MakeContentPath(&m_editor, &name, sizeof path, path), 0u);
        EXPECT_EQ(std::string(path), std::string(1, m_letter) + ":\\DCIM\\100MSDCF\\" + std::string(c.name + 10));
        avi_ContentFileInfo info{9, 0x1234, 9};
        ASSERT_EQ(avi_edit_GetContentFileInfo(&m_editor, content, &info), 0u) << c.name + 1;
        EXPECT_EQ(info.attributeFlag, c.readOnly) << c.name + 1;
        EXPECT_EQ(info.fileSize, c.size) << c.name + 1;
        EXPECT_EQ(info.callerWord, 0x1234u);
    }
}

}  // namespace
