// A repair through the accessor's methods on a mounted card: a machine of its own, a FAT32
// card image with the files a case puts on it first (mtools), mounted in the simulated VX
// slot, an empty index of the movie set laid out by a repairer of its own (the backup a copy
// of the original), and a writable accessor of the memory card over it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace avi_repair_card {

constexpr uint32_t kDcf = 0, kM2ps = 1, kAvchd = 2;
constexpr uint32_t kRepairAvchd = 2, kRepairM2ps = 3, kRepairDcf = 4;

class AviRepairCardCase : public ::testing::Test {
protected:
    explicit AviRepairCardCase(const char* machine) : m_machine(machine) {}
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mcopy", "mmd");
        m_letter = fsystest::mount_card(m_machine, &m_image, [&] { CardFiles(); });
        if (HasFatalFailure()) return;
        ASSERT_NE(m_letter, 0);
        m_prefix = std::string(1, m_letter) + ":";
        CS_AviFileIf::Init();
        MakeIndex();
        // A heap larger than the camera's 0x16E000 bytes: the movie repair's reconstructor
        // does not fit beside the repairer's objects in that one yet.
        CS_AviAcsrMgrInitParam mgr = avitest::kCameraAcsrMgr;
        mgr.heapSize = 0x400000;
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(false, mgr));
        MakeAccessor();
    }
    // The writable accessor of the memory card on the card's root, with the case's flash
    // information when it has one.
    void MakeAccessor() {
        m_acsr = new CS_AviAcsr;
        if (m_flashIf != nullptr) m_acsr->HoldFlashIfForCases(m_flashIf);
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%s", m_prefix.c_str());
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(m_acsr->Init(&p), 0u);
        m_acsr->SetReadOnlyFlag(0);  // a card the repair writes on
    }
    void TearDown() override {
        if (m_acsr != nullptr && m_flashIf != nullptr) m_acsr->HoldFlashIfForCases(nullptr);
        delete m_acsr;
        m_mgr.Stop();
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    // The files of the card before it goes into the slot.
    virtual void CardFiles() {}
    // mtools on the card image (its drive x:); the command's output on failure.
    void Mtools(const std::string& command) {
        std::string out;
        ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + command, &out), 0) << command << "\n" << out;
    }
    // An empty index of the movie set on the card, its files laid out by a repairer of its
    // own, the backup a copy of the original.
    void MakeIndex() {
        qmf_avi_HostHeap_Attach(4u << 20);
        CS_AviAcsr owner;
        CS_AviLog log;
        CS_VxAviDscDef setDef;
        setDef.Init(0x0101);
        CS_AviFileState state;
        state.SetState(CS_AviFileState::NORMAL);
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        avi_AVIndexRepairer* maker = nullptr;
        ASSERT_EQ(avi_NewAVIndexRepairer(&owner, &state, &setDef, AVI_MEDIUM_WRITABLE, support, m_prefix.c_str(), '/',
                                         &log, &maker),
                  0u);
        avi_AviFileManager* manager = maker->fileManager;
        EXPECT_EQ(avi_man_CreateAviInfoDir(&owner, manager), 0u);
        EXPECT_EQ(avi_man_CreateOrigPropFile(&owner, manager, 0, 0), 0u);
        EXPECT_EQ(avi_man_CreateThumPictFile(&owner, manager, 0, 0), 0u);
        EXPECT_EQ(avi_man_SetOrigPropFileOpen(&owner, manager, 1), 0u);
        EXPECT_EQ(avi_man_OpenThumPictFile(&owner, manager, 1), 0u);
        EXPECT_EQ(avi_sdk_NewAVIndex(&owner), 0u);
        const qmf_AviDefaultParams* params = nullptr;
        EXPECT_EQ(qmf_AviApi_GetDefaultParams(maker->index, 1, &params), 0u);
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        const avi_DateTime made{540, 2026, 12, 1, 9, 0, 0};
        uint32_t seconds = 0;
        EXPECT_EQ(avi_lib_LocalDateTimeToSec(&made, &seconds), 0u);
        EXPECT_EQ(qmf_AviApi_InitIndex(maker->index, avi_man_GetOrigPropHandle(manager),
                                       avi_man_GetThumPictHandle(manager), seconds, 540, 540, setDef.GetOwnerId(),
                                       reinterpret_cast<const char*>(spec->indexInfoName), 0, params),
                  0u);
        EXPECT_EQ(avi_sdk_Flush(&owner), 0u);
        EXPECT_EQ(avi_sdk_DeleteAVIndex(&owner), 0u);
        maker->index = nullptr;
        EXPECT_EQ(avi_man_CloseAviFiles(manager), 0u);
        EXPECT_EQ(avi_DeleteAVIndexRepairer(&owner, &maker), 0u);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
        qmf_avi_HostHeap_Detach();
        const std::string info = m_prefix + "/AVF_INFO/";
        Copy(info + spec->origPropFileName, info + spec->bkupPropFileName);
    }
    void Copy(const std::string& from, const std::string& to) {
        void* in = nullptr;
        void* out = nullptr;
        ASSERT_EQ(CS_AviFileIf::Open(from.c_str(), 0, &in), 0u);
        ASSERT_EQ(CS_AviFileIf::Open(to.c_str(), 3, &out), 0u);
        uint64_t size = 0;
        EXPECT_EQ(CS_AviFileIf::GetFileSize(in, &size), 0u);
        std::vector<uint8_t> block(64 * 1024);
        for (uint64_t done = 0; done < size;) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(block.size(), size - done));
            uint32_t got = 0, put = 0;
            EXPECT_EQ(CS_AviFileIf::Read(in, block.data(), n, &got), 0u);
            EXPECT_EQ(CS_AviFileIf::Write(out, block.data(), got, &put), 0u);
            if (got != n || put != got) break;
            done += n;
        }
        EXPECT_EQ(CS_AviFileIf::Close(in, 0), 0u);
        EXPECT_EQ(CS_AviFileIf::Close(out, 0), 0u);
    }
    // A file of the card in "/MP_ROOT/100PNV01" with `size` bytes, the folders made.
    void Movie(const std::string& name, uint32_t size) {
        Fsys_Mkdir((m_prefix + "/MP_ROOT").c_str());
        Fsys_Mkdir((m_prefix + "/MP_ROOT/100PNV01").c_str());
        const std::string at = m_prefix + "/MP_ROOT/100PNV01";
        void* h = nullptr;
        ASSERT_EQ(CS_AviFileIf::Open((at + "/" + name).c_str(), 3, &h), 0u);
        const std::vector<uint8_t> data(size, 0x47);
        uint32_t count = 0;
        ASSERT_EQ(CS_AviFileIf::Write(h, data.data(), size, &count), 0u);
        ASSERT_EQ(CS_AviFileIf::Close(h, 0), 0u);
    }
    // A repair of the type up to the comparison's end, each file the index lacks compared at
    // `taken`: the index's and the card's contents of the content type loaded (the index
    // from its original), the files compared.
    void Compared(uint32_t repairType, uint32_t contentType, const CS_AviDateTime& taken, uint32_t* indexed,
                  uint32_t* fresh) {
        ASSERT_EQ(m_acsr->BeginRepair(repairType), 0u);
        // Selector 1: the file state NORMAL, the index read from the original.
        ASSERT_EQ(m_acsr->SetRepairFileState(1, 0), 0u);
        uint32_t count = 0;
        ASSERT_EQ(m_acsr->BeginAviContentInfoLoad(contentType, indexed), 0u);
        ASSERT_EQ(m_acsr->RunAviContentInfoLoad(10, &count), 0u);
        ASSERT_EQ(m_acsr->EndAviContentInfoLoad(), 0u);
        ASSERT_EQ(m_acsr->BeginRealContentInfoLoad(contentType), 0u);
        ASSERT_EQ(m_acsr->RunRealContentInfoLoad(10, &count), 0u);
        ASSERT_EQ(m_acsr->EndRealContentInfoLoad(), 0u);
        ASSERT_EQ(m_acsr->BeginInconsistencyRealContentInfoLoad(contentType, fresh), 0u);
        for (uint32_t i = 0; i < *fresh; ++i) {
            char path[128] = "x";
            ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
            ASSERT_EQ(m_acsr->RunInconsistencyRealContentInfoLoad(1, &taken), 0u);
        }
        ASSERT_EQ(m_acsr->EndInconsistencyRealContentInfoLoad(), 0u);
    }
    uint32_t RepairerState() {
        uint8_t exists = 0;
        uint32_t state = 0;
        m_acsr->GetRepairerState(&exists, &state);
        return exists != 0 ? state : ~0u;
    }
    void CardPassesFsck() {
        if (m_acsr != nullptr && m_flashIf != nullptr) m_acsr->HoldFlashIfForCases(nullptr);
        delete m_acsr;
        m_acsr = nullptr;
        ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
        m_letter = 0;
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }
    const char* m_machine;
    std::string m_image;
    char m_letter = 0;
    std::string m_prefix;
    CS_AviAcsr* m_acsr = nullptr;
    CS_AviFlashIf* m_flashIf = nullptr;  // the case's flash information, set before SetUp
    avitest::AcsrMgrScope m_mgr;
};

}  // namespace avi_repair_card
