// The index object made, created, flushed and read back through the SDK on a mounted card
// by an accessor the manager registered: every block of the library comes from the
// accessor's own region (the thread has no other heap), the property file's writes gather
// in its access cache, and the card holds the file mtools and fsck.fat then read. Each
// case mounts a card image on a machine of its own, so each runs in its own process.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "sim/testkit/testkit.h"

namespace {

// Mounts a card image, starts the accessor manager and runs index and file work through one
// accessor on that card. The cases share the accessor, the drive letter and the free size noted at
// the end of the setup. Each case makes its objects, gives them back, unmounts the card itself and
// then inspects the image with outside tools. The steps depend on their order: card, manager,
// accessor, engine, and the reverse on the way down.
class AviSdkCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        fsystest::machine("avi-sdk-card");
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_NE(m_letter, 0);
        // A fatal check inside a helper leaves only that helper. The wrapper makes SetUp stop as
        // well, before it builds an accessor on a manager that did not start.
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(false));
        // Made once the manager is up, so that the manager registers it.
        m_owner = std::make_unique<CS_AviAcsr>();
        CS_AviAcsrInitParam p{};
        // Drive letter and colon form the same start that P() puts before each path.
        p.prefix[0] = m_letter;
        p.prefix[1] = ':';
        p.separator = '\\';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(m_owner->Init(&p), 0u);
        ASSERT_EQ(CS_AviMem::SetEditorMemory(m_owner.get(), 2048), 0u);
        // Noted after the editor memory is set, so whatever that call takes is not counted against
        // a case. The first case compares with this number at its end to find a block that was not
        // given back.
        m_full = m_owner->GetStdlib()->GetRemainMemorySize();
        // The repairer is a member without an initializer, so it is cleared first. The owner is
        // filled in after the clear, which would otherwise wipe it.
        std::memset(&m_repairer, 0, sizeof m_repairer);
        m_repairer.owner = m_owner.get();
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        avi_repair_Init(&m_repairer, nullptr, support, P("").c_str(), '\\', nullptr);
        avi_SdkEngines e;
        e.repairer = &m_repairer;
        ASSERT_EQ(avi_sdk_SetEngines(m_owner.get(), &e), 0u);
    }
    // TearDown also runs after a fatal failure in SetUp, hence the checks for an accessor and a
    // letter that may never have been set. The accessor is destroyed while the manager is still
    // running, and the card goes last.
    void TearDown() override {
        if (m_owner != nullptr) avi_sdk_SetEngines(m_owner.get(), nullptr);
        m_owner.reset();
        m_mgr.Stop();
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    std::string P(const std::string& rest) const { return std::string(1, m_letter) + ":" + rest; }

    std::string m_image;
    char m_letter = 0;
    std::unique_ptr<CS_AviAcsr> m_owner;
    avi_AVIndexRepairer m_repairer;
    uint32_t m_full = 0;
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviSdkCard, AnIndexIsCreatedOnTheCardInTheAccessorsOwnMemory) {
    ASSERT_EQ(qmf_avi_HostHeap_AllocationCount(), 0u) << "the thread has no heap of its own";
    ASSERT_EQ(avi_io_Mkdir(m_owner.get(), P("\\AVF_INFO").c_str()), 0u);
    avi_MediumInfo* medium = nullptr;
    ASSERT_EQ(avi_medium_NewMediumInfo(m_owner.get(), &medium, nullptr, AVI_MEDIUM_WRITABLE), 0u);
    avi_FileObject* file = nullptr;
    ASSERT_EQ(avi_file_NewFileManager(m_owner.get(), medium, nullptr, &file), 0u);
    ASSERT_EQ(avi_file_SetFilePath(file, P("\\AVF_INFO\\AVIN0001.INP").c_str()), 0u);
    FileAccCache* cache = nullptr;
    ASSERT_EQ(avi_cache_New(m_owner.get(), 0x80000, 1, m_owner->GetLog(), &cache), 0u);
    uint32_t unit = 0;
    FileAccBufParam region{0, ~0ull, nullptr, 0x80000, 0, &unit};
    FileAccCacheParam layout{1, &region};
    ASSERT_EQ(avi_cache_Init(m_owner.get(), cache, &layout), 0u);
    // The cache was asked for with 0x80000, which is 524288 bytes. The free space must fall by
    // more than that, since the medium, the file object and the cache's own records take room too.
    EXPECT_LT(m_owner->GetStdlib()->GetRemainMemorySize(), m_full - 0x80000) << "the cache lies in the region";
    // The cache is attached before the file is created and opened, so the index's writes meet it
    // from the start.
    avi_file_GetHandle(file)->accessCache = cache;
    ASSERT_EQ(avi_file_Create(m_owner.get(), file, 0, 0), 0u);
    ASSERT_EQ(avi_file_OpenWritable(m_owner.get(), file), 0u);

    // Counting starts after the create and the open, which keeps any writes of theirs out of the
    // differences below.
    uint32_t writes = qmf_avi_HostFile_WriteCount();
    ASSERT_EQ(avi_sdk_NewAVIndex(m_owner.get()), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 1000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(m_owner.get(), avi_file_GetHandle(file), "AVIN0001.INP", &format, 0x7FFF, 32, 512,
                                    &area, 1, 0),
              0u);
    ASSERT_EQ(avi_sdk_Flush(m_owner.get()), 0u);
    const uint32_t flushed = qmf_avi_HostFile_WriteCount() - writes;
    EXPECT_EQ(flushed, 0u) << "everything waits in the cache";
    // Read while the content is still waiting in the cache. The same number is looked for in the
    // card's directory listing at the end.
    const uint32_t size = qmf_avi_FGetFileSize(avi_file_GetHandle(file));
    EXPECT_GT(size, 0u);
    EXPECT_EQ(avi_sdk_DeleteAVIndex(m_owner.get()), 0u);
    // The index it pointed to has just been deleted, and another is made further down.
    m_repairer.index = nullptr;
    EXPECT_EQ(avi_file_Close(file), 0u);
    // Still measured from the first count, so 1 means that creating, flushing and closing together
    // cost a single write.
    EXPECT_EQ(qmf_avi_HostFile_WriteCount() - writes, 1u) << "one write to the card at the close";

    // Read back from the card without a cache.
    avi_file_GetHandle(file)->accessCache = nullptr;
    ASSERT_EQ(avi_file_Open(m_owner.get(), file), 0u);
    ASSERT_EQ(avi_sdk_NewAVIndex(m_owner.get()), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(m_owner.get(), avi_file_GetHandle(file), 512, &area), 0u);
    uint16_t version = 0;
    EXPECT_EQ(avi_sdk_GetFormatVersion(m_owner.get(), &version), 0u);
    EXPECT_EQ(version, 2u);
    EXPECT_EQ(avi_sdk_DeleteAVIndex(m_owner.get()), 0u);
    m_repairer.index = nullptr;
    EXPECT_EQ(avi_file_Close(file), 0u);

    // The handle let go of the cache before the file was opened again, so nothing uses it now. The
    // file object goes before the medium it was made with.
    EXPECT_EQ(avi_cache_Delete(m_owner.get(), cache), 0u);
    EXPECT_EQ(avi_file_DeleteFileManager(m_owner.get(), &file), 0u);
    EXPECT_EQ(avi_medium_DeleteMediumInfo(m_owner.get(), &medium), 0u);
    EXPECT_EQ(m_owner->GetStdlib()->GetRemainMemorySize(), m_full) << "every block given back to the region";
    EXPECT_EQ(qmf_avi_HostHeap_AllocationCount(), 0u);

    // The card is unmounted before the tools read the image, so that they see its final state.
    // Setting the letter to 0 keeps TearDown from unmounting it again.
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find(std::to_string(size)), std::string::npos) << out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(AviSdkCard, AFileMadeAtItsSizeOnTheCardHasThatManyZeroBytes) {
    ASSERT_EQ(avi_io_Mkdir(m_owner.get(), P("\\AVF_INFO").c_str()), 0u);
    avi_MediumInfo* medium = nullptr;
    ASSERT_EQ(avi_medium_NewMediumInfo(m_owner.get(), &medium, nullptr, AVI_MEDIUM_WRITABLE), 0u);
    avi_FileObject* file = nullptr;
    ASSERT_EQ(avi_file_NewFileManager(m_owner.get(), medium, nullptr, &file), 0u);
    ASSERT_EQ(avi_file_SetFilePath(file, P("\\AVF_INFO\\AVIN0001.BNP").c_str()), 0u);
    // 3 * 12288 is 36864, the number searched for in the listing. The case writes no data itself.
    ASSERT_EQ(avi_file_Create(m_owner.get(), file, 3 * 12288, 0), 0u);
    EXPECT_EQ(avi_file_DeleteFileManager(m_owner.get(), &file), 0u);
    EXPECT_EQ(avi_medium_DeleteMediumInfo(m_owner.get(), &medium), 0u);
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("36864"), std::string::npos) << out;
    // The pipe drops the zero bytes and counts what is left, so 0 means there is nothing else. An
    // empty file would also give 0, which is why the size is checked first.
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mtype x:/AVF_INFO/AVIN0001.BNP | tr -d '\\0' | wc -c", &out), 0);
    EXPECT_EQ(std::stoi(out), 0) << "only zero bytes";
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace
