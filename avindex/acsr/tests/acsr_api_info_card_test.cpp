// The accessor's marker files and owner question on a mounted card: the model configuration
// and disc-burn files that were there go, the new configuration lands in the index folder of
// the memory card or in the root of the internal flash, read back by mtools, and fsck.fat
// passes the card; the index the accessor's editor made on the card is its own owner's or
// another's as its header says. Each case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"

namespace acsr_api_info_card_test {

constexpr const char* kScratch = "/avi-acsr-info-card";

class AviAcsrInfoCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mmd", "mcopy");
        m_letter = fsystest::mount_card("avi-acsr-info-card", &m_image, [&] {
            // Markers of an earlier camera in both places.
            Mtools("mmd x:/AVF_INFO");
            Put("MODELCFG.IND", "OLD-ROOT", "x:/");
            Put("OTDISCBN.IND", "", "x:/");
            Put("MODELCFG.IND", "OLD-AVF", "x:/AVF_INFO/");
            Put("OTDISCBN.IND", "", "x:/AVF_INFO/");
        });
        ASSERT_NE(m_letter, 0);
        m_prefix = std::string(1, m_letter) + ":";
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(true));
    }
    void TearDown() override {
        if (m_acsr != nullptr) { EXPECT_EQ(m_acsr->DeleteEditor(), 0u); }
        delete m_acsr;
        m_mgr.Stop();
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(kScratch), ec);
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    void Make(uint32_t deviceType) {
        m_acsr = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::strcpy(p.prefix, m_prefix.c_str());
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = deviceType;
        p.editEntryCount = 64;
        ASSERT_EQ(m_acsr->Init(&p), 0u);
        m_acsr->SetReadOnlyFlag(0);  // a writable medium
    }
    void Mtools(const std::string& command, std::string* out = nullptr) {
        std::string local;
        ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + command, out ? out : &local), 0)
            << command << "\n" << (out ? *out : local);
    }
    void Put(const std::string& name, const std::string& bytes, const std::string& folder) {
        std::filesystem::create_directories(sys::host_path(kScratch, true));
        const std::string file = sys::host_path(std::string(kScratch) + "/" + name, true);
        std::ofstream(file, std::ios::binary) << bytes;
        Mtools("mcopy -o " + file + " " + folder + name);
    }
    // The card unmounted and checked.
    void Unmount() {
        if (m_acsr != nullptr) { ASSERT_EQ(m_acsr->DeleteEditor(), 0u); }
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        m_letter = 0;
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }
    // The file's bytes on the card, or "<none>".
    std::string Card(const std::string& path) {
        const std::string host = sys::host_path(std::string(kScratch) + "/read.bin", true);
        std::filesystem::create_directories(sys::host_path(kScratch, true));
        std::filesystem::remove(host);
        std::string out;
        if (fsystest::run(fsystest::mtools(m_image) + "mcopy -n " + path + " " + host, &out) != 0) return "<none>";
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The markers written with the flag by an accessor of the device type: the new
    // configuration in its place, none in the other, the empty disc-burn file in the index
    // folder only.
    void ExpectMarkers(uint32_t deviceType, const char* where, const char* elsewhere) {
        const std::string data = "MODEL-A1:2026";
        Make(deviceType);
        ASSERT_EQ(m_acsr->WriteModelConfigFile(1, data.data(), data.size()), 0u);
        Unmount();
        EXPECT_EQ(Card(where), data);
        EXPECT_EQ(Card(elsewhere), "<none>");
        EXPECT_EQ(Card("x:/OTDISCBN.IND"), "<none>");
        EXPECT_EQ(Card("x:/AVF_INFO/OTDISCBN.IND"), "");
    }

    std::string m_image;
    std::string m_prefix;
    char m_letter = 0;
    avitest::AcsrMgrScope m_mgr;
    CS_AviAcsr* m_acsr = nullptr;
    static constexpr qmf_AviCreateParams kFormat{8192, 2, 266, 0x1234, 700000, 8000, 9};
    static constexpr qmf_AviAreaConfig kArea{64 * 1024, 4, 16};
};

TEST_F(AviAcsrInfoCard, OnTheMemoryCardTheOldMarkersGoAndTheConfigurationLandsInTheIndexFolder) {
    ExpectMarkers(3, "x:/AVF_INFO/MODELCFG.IND", "x:/MODELCFG.IND");
}

TEST_F(AviAcsrInfoCard, OnTheInternalFlashTheOldMarkersGoAndTheConfigurationLandsInTheRoot) {
    ExpectMarkers(5, "x:/MODELCFG.IND", "x:/AVF_INFO/MODELCFG.IND");
}

TEST_F(AviAcsrInfoCard, NoDataAndNoFlagLeaveTheCardWithoutMarkers) {
    Make(3);
    const std::string longest(255, 'y');
    ASSERT_EQ(m_acsr->WriteModelConfigFile(1, longest.data(), longest.size()), 0u);
    ASSERT_EQ(m_acsr->WriteModelConfigFile(0, nullptr, 0), 0u);
    Unmount();
    for (const char* path : {"x:/MODELCFG.IND", "x:/OTDISCBN.IND", "x:/AVF_INFO/MODELCFG.IND", "x:/AVF_INFO/OTDISCBN.IND"})
        EXPECT_EQ(Card(path), "<none>") << path;
}

TEST_F(AviAcsrInfoCard, TheLongestConfigurationIsKeptWhole) {
    Make(3);
    const std::string longest(255, 'y');
    ASSERT_EQ(m_acsr->WriteModelConfigFile(0, longest.data(), longest.size()), 0u);
    Unmount();
    EXPECT_EQ(Card("x:/AVF_INFO/MODELCFG.IND"), longest);
    EXPECT_EQ(Card("x:/AVF_INFO/OTDISCBN.IND"), "<none>") << "no flag: the old one gone, no new one";
}

TEST_F(AviAcsrInfoCard, AnIndexWithAnotherOwnerInItsHeaderIsForeign) {
    Make(3);
    ASSERT_EQ(m_acsr->NewEditor(nullptr), 0u);
    avi_AVIndexEditor* editor = avi_sdk_GetEngines(m_acsr).editor;
    avi_AviFileManager* manager = editor->head.pAviFileMan;
    ASSERT_EQ(avi_man_CreateOrigPropFile(m_acsr, manager, 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, manager, 1), 0u);
    ASSERT_EQ(avi_sdk_CreateAVIndex(m_acsr, avi_edit_GetOrigPropHandle(editor), "AVIN0001.INP", &kFormat, 0x7FFF, 32,
                                    512, &kArea, 1, 0),
              0u);
    uint8_t flag = 9;
    ASSERT_EQ(m_acsr->IsForeignOwner(&flag), 0u);
    EXPECT_EQ(flag, 1) << "made by owner 0x1234";
    ASSERT_EQ(avi_sdk_SetHeaderWord2(m_acsr, 0x0613), 0u);
    ASSERT_EQ(m_acsr->IsForeignOwner(&flag), 0u);
    EXPECT_EQ(flag, 0) << "the accessor's own owner id";
    ASSERT_EQ(avi_edit_WriteIndex(editor, 0x2000000), 0u);
    Unmount();
}

}  // namespace acsr_api_info_card_test
