// The file manager's changes on a mounted card: "AVF_INFO" made in place of a file of that
// name, the check of the three files against folders of their names, the files removed,
// and the hidden and read-only attributes set and cleared, each read back with mtools.
// Each case mounts a card image on a machine of its own, so each runs in its own process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

// Runs the file manager against a FAT image mounted through the file system layer, then unmounts
// it and lets outside tools judge the result. SetUp builds the chain the manager needs: image,
// card, mount, heap, medium information, file state, and last the manager. Cases change files
// through the mount with Put() and the Fsys calls, and call Make() or Medium() when the manager
// must start afresh. Tool() ends the mounted phase for good, so manager calls and P() come before
// it, and Flags() and Fsck() after it.
class AviFileManCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mattrib");
        fsystest::machine("avi-file-man-card");
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        // The letter doubles as the mounted flag: 0 means nothing is mounted, which is what Tool()
        // and TearDown test.
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach();
        // Set right after the attach. Should a later assertion end SetUp early, TearDown still
        // runs and knows that the heap has to be checked and detached.
        m_heap = true;
        ASSERT_EQ(avi_medium_NewMediumInfo(&m_owner, &m_medium, nullptr, AVI_MEDIUM_WRITABLE), 0u);
        // The state is set before Make() because the manager is given a pointer to this object.
        m_state.SetState(CS_AviFileState::NORMAL);
        Make();
    }
    void TearDown() override {
        // The order matters: the manager goes before the medium it was made with, and the live
        // blocks are counted once both are gone but while the heap is still attached.
        if (m_heap) {
            EXPECT_EQ(avi_man_DeleteAviFileManager(&m_owner, &m_manager), 0u);
            avi_medium_DeleteMediumInfo(&m_owner, &m_medium);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        // Skipped when Tool() has unmounted the card already and cleared the letter.
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    void Make() {
        // The old manager is deleted first, since the new one is written to the same pointer. On
        // the first call the pointer is null and the delete returns 0.
        ASSERT_EQ(avi_man_DeleteAviFileManager(&m_owner, &m_manager), 0u);
        const std::string prefix(1, m_letter);
        // The prefix is the drive letter and a colon without a separator; the manager adds the '/'
        // itself, so the folder becomes the letter followed by ":/AVF_INFO".
        ASSERT_EQ(avi_man_NewAviFileManager(&m_owner, m_medium, &m_state, nullptr, (prefix + ":").c_str(), '/',
                                            "AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", &m_manager),
                  0u);
    }
    // The medium's state changed; the medium information then forgets its files' paths,
    // so the manager is made again, as a handle's creator sets the state first.
    void Medium(uint32_t state) {
        ASSERT_EQ(avi_medium_SetState(m_medium, state), 0u);
        Make();
    }
    // Usable only while the card is mounted, because the path starts with m_letter and Tool() sets
    // that to 0.
    std::string P(const std::string& rest) const { return std::string(1, m_letter) + ":" + rest; }
    void Put(const std::string& rest, size_t size) {
        ASSERT_EQ(fsystest::write_file(P(rest), fsystest::pattern(size, 3)), 0) << rest;
    }
    // The card read back by the independent tools, unmounted first.
    std::string Tool(const std::string& command) {
        // The unmount comes first so that the tools do not read the image while the file system
        // still has it mounted. Later calls find the letter at 0 and go straight to the command.
        if (m_letter != 0) {
            EXPECT_EQ(Fsys_Unmount(m_letter, 0), 0);
            m_letter = 0;
        }
        std::string out;
        int rc = fsystest::run(fsystest::mtools(m_image) + command, &out);
        EXPECT_EQ(rc, 0) << command << "\n" << out;
        return out;
    }
    // The attribute letters mattrib prints before the path.
    std::string Flags(const std::string& rest) {
        std::string out = Tool("mattrib x:" + rest);
        // The command names the drive "x:" but the output is searched for "X:". Cutting there
        // keeps letters of the path itself from being taken for attributes; if it is not found,
        // the whole output is returned.
        return out.substr(0, out.find("X:"));
    }
    void Fsck() {
        // Reads the image directly, so a Tool() or Flags() call must have unmounted the card
        // before.
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }
    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    CS_AviAcsr m_owner;
    avi_MediumInfo* m_medium = nullptr;
    CS_AviFileState m_state;
    avi_AviFileManager* m_manager = nullptr;
};

TEST_F(AviFileManCard, TheFolderTakesThePlaceOfAFileOfItsNameAndIsKeptWithItsFiles) {
    EXPECT_STREQ(avi_man_GetOrigPropPath(m_manager), P("/AVF_INFO/AVIN0001.INP").c_str());
    Put("/AVF_INFO", 5);
    uint32_t exists = 9;
    // A plain file of that name is an error of its own, 4112, and still reports exists as 0.
    EXPECT_EQ(avi_man_CheckAviInfoDir(&m_owner, m_manager, &exists), 4112u) << "a file of the folder's name";
    EXPECT_EQ(exists, 0u);
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, m_manager), 0u) << "the file makes way";
    EXPECT_EQ(avi_man_CheckAviInfoDir(&m_owner, m_manager, &exists), 0u);
    EXPECT_EQ(exists, 1u);
    Put("/AVF_INFO/AVIN0001.INP", 700);
    Put("/AVF_INFO/AVIN0001.BNP", 700);
    Put("/AVF_INFO/AVIN0001.INT", 12288);
    // The second create must succeed without emptying the folder; the check of all three files
    // after it would give 4103 if one had gone.
    EXPECT_EQ(avi_man_CreateAviInfoDir(&m_owner, m_manager), 0u) << "a folder there is kept";
    EXPECT_EQ(avi_man_CheckAviFiles(&m_owner, m_manager), 0u) << "with its files";
    uint64_t size = 0;
    EXPECT_EQ(avi_man_GetThumPictFileInfo(&m_owner, m_manager, &exists, &size, nullptr, nullptr), 0u);
    EXPECT_EQ(size, 12288u);
    avi_DateTime times[3];
    EXPECT_EQ(avi_man_GetModTimes(&m_owner, m_manager, &times[0], &times[1], &times[2]), 0u);
    std::string dir = Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(dir.find("12288"), std::string::npos) << dir;
    // The directory listing prints the base name and extension apart, so the search is for a space
    // and not a dot.
    EXPECT_NE(dir.find("AVIN0001 INP"), std::string::npos) << dir;
    Fsck();
}

TEST_F(AviFileManCard, TheCheckRefusesFoldersOfTheFilesNamesAndWantsAllThree) {
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, m_manager), 0u);
    // The steps build on one another in one folder: nothing, then only the backup, then the backup
    // with a folder in the original's place. The result changes from 4103 to 4113 only with the
    // last.
    struct {
        const char* file;  // put as a file, or as a folder when it ends in '/'
        uint32_t result;
    } steps[] = {
        {nullptr, 4103},
        {"/AVF_INFO/AVIN0001.BNP", 4103},  // the original missing
        {"/AVF_INFO/AVIN0001.INP/", 4113},  // a folder of the original's name
    };
    for (const auto& s : steps) {
        if (s.file != nullptr) {
            std::string name = s.file;
            // The trailing '/' is only a mark of this table and is cut off before the folder is
            // made.
            if (name.back() == '/')
                ASSERT_EQ(Fsys_Mkdir(P(name.substr(0, name.size() - 1)).c_str()), 0);
            else
                Put(name, 10);
        }
        Make();  // a fresh manager: nothing cached of the paths
        EXPECT_EQ(avi_man_CheckAviFiles(&m_owner, m_manager), s.result) << (s.file ? s.file : "none");
    }
    // The folder has to go before a file can take its name. With original and backup now in place,
    // the thumbnail file alone decides the next two results.
    ASSERT_EQ(Fsys_Rmdir(P("/AVF_INFO/AVIN0001.INP").c_str()), 0);
    Put("/AVF_INFO/AVIN0001.INP", 10);
    Make();
    EXPECT_EQ(avi_man_CheckAviFiles(&m_owner, m_manager), 4103u) << "the thumbnail file missing";
    ASSERT_EQ(Fsys_Mkdir(P("/AVF_INFO/AVIN0001.INT").c_str()), 0);
    Make();
    EXPECT_EQ(avi_man_CheckAviFiles(&m_owner, m_manager), 4113u) << "a folder of the thumbnail file's name";
}

TEST_F(AviFileManCard, TheFilesAreRemovedWhereTheyExistAndAReadOnlyMediumKeepsThem) {
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, m_manager), 0u);
    Put("/AVF_INFO/AVIN0001.INP", 100);
    Put("/AVF_INFO/AVIN0001.INT", 100);
    Put("/AVF_INFO/OTHER.BIN", 100);
    // The files are put before the switch, so that the refusal meets files that are really there.
    Medium(AVI_MEDIUM_READ_ONLY);
    EXPECT_EQ(avi_man_DeleteAviFiles(&m_owner, m_manager), 4102u) << "a read-only medium refuses";
    EXPECT_EQ(avi_man_CheckAviFiles(&m_owner, m_manager), 4103u) << "the backup missing";
    Medium(AVI_MEDIUM_WRITABLE);
    ASSERT_EQ(Fsys_Chmod(P("/AVF_INFO/AVIN0001.INP").c_str(), ATTR_RDONLY), 0);
    EXPECT_EQ(avi_man_DeleteAviFiles(&m_owner, m_manager), 0u) << "an absent backup is no failure";
    std::string dir = Tool("mdir -a x:/AVF_INFO");
    EXPECT_EQ(dir.find("AVIN0001"), std::string::npos) << "a read-only one goes as well:\n" << dir;
    // The unrelated file shows that the delete goes by the three names and does not empty the
    // folder.
    EXPECT_NE(dir.find("OTHER"), std::string::npos) << dir;
    Fsck();
}

TEST_F(AviFileManCard, AttributesAreSetOnTheFilesThatExistAndTheFolderAndClearedOnTheFiles) {
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, m_manager), 0u);
    Put("/AVF_INFO/AVIN0001.INP", 100);
    Put("/AVF_INFO/AVIN0001.BNP", 100);
    Medium(AVI_MEDIUM_READ_ONLY);
    EXPECT_EQ(avi_man_SetHidden(&m_owner, m_manager), 0u) << "skipped on a read-only medium";
    EXPECT_EQ(avi_man_SetReadOnly(&m_owner, m_manager), 0u);
    // Both calls return 0 on a read-only medium, where DeleteAviFiles gives 4102, so the
    // attributes must be read to show that nothing was done.
    FsysStat st{};
    ASSERT_EQ(Fsys_Stat(P("/AVF_INFO/AVIN0001.INP").c_str(), &st), 0);
    EXPECT_EQ(st.attr & (ATTR_HIDDEN | ATTR_RDONLY), 0) << "unchanged";
    Medium(AVI_MEDIUM_WRITABLE);
    EXPECT_EQ(avi_man_ClearReadOnly(&m_owner, m_manager), 0u) << "none carries it";
    EXPECT_EQ(avi_man_SetHidden(&m_owner, m_manager), 0u);
    EXPECT_EQ(avi_man_SetReadOnly(&m_owner, m_manager), 0u);
    EXPECT_EQ(avi_man_SetReadOnly(&m_owner, m_manager), 0u) << "again: nothing left to change";
    EXPECT_EQ(avi_man_ClearReadOnly(&m_owner, m_manager), 0u);
    EXPECT_EQ(avi_man_CheckAviFiles(&m_owner, m_manager), 4103u) << "no thumbnail file was made";
    // The files: hidden, no longer read-only; the folder: hidden and read-only.
    for (const char* name : {"/AVF_INFO/AVIN0001.INP", "/AVF_INFO/AVIN0001.BNP"}) {
        // The first Flags() call unmounts the card, so every manager call had to come before this
        // loop.
        std::string flags = Flags(name);
        EXPECT_NE(flags.find('H'), std::string::npos) << name << ": " << flags;
        EXPECT_EQ(flags.find('R'), std::string::npos) << name << ": " << flags;
    }
    std::string flags = Flags("/AVF_INFO");
    EXPECT_NE(flags.find('H'), std::string::npos) << flags;
    // The folder keeps the read-only attribute from SetReadOnly, because ClearReadOnly works on
    // the files and leaves the folder alone.
    EXPECT_NE(flags.find('R'), std::string::npos) << flags;
    Fsck();
}

}  // namespace
