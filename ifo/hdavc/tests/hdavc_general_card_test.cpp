// The general operations and the disc menu's model on a FAT card made by mkfs.fat, through
// the library's API and its front end: the rename of the AVCHD folder to its backup name
// and its time, the format, the media name and the unload; the menu's pages, their
// thumbnails and buttons, and a finalization without a menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/IF/hdavc_general.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace {

class HdavcGeneralCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-general", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        api.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        // The library's traces hide a failure's message: its last lines are shown.
        if (HasFailure()) std::fputs(out.substr(out.size() > 6000 ? out.size() - 6000 : 0).c_str(), stderr);
        m_backup.Stop();
        CardTest::TearDown();
    }
    void Open() {
        api.reset(new hdAvcIfo_If(nullptr, 2));
        ASSERT_EQ(api->Load(dfs, 0, 2), 0u);
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    std::string Listing(const char* dir) { return Mtools(std::string("mdir -/ -b x:") + dir); }
    bool Clean() {
        std::string out;
        bool clean = fsystest::fsck(m_image, false, &out) == 0;
        EXPECT_TRUE(clean) << out;
        return clean;
    }
    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::unique_ptr<hdAvcIfo_If> api;
};

bool hdavc_has(const std::string& listing, const std::string& path) {
    std::string upper = listing;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return upper.find(path) != std::string::npos;
}

}  // namespace

// No AVCHD folder: nothing to rename and the time of an absent backup tree; then a
// read-only file in the backup's place is made writable, removed and the formatted tree
// takes its name, whose entries the next estimate counts.
TEST_F(HdavcGeneralCard, TheRenameMovesTheTreeAsideOverAReadOnlyBackupFile) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    UInt32 time = 99;
    EXPECT_EQ(api->GetRenameDirTime(dfs, 0, &time), 0u);
    EXPECT_EQ(time, 1u) << "no backup tree: the base alone";
    EXPECT_EQ(api->RenameDirectory(dfs, 0), 0u) << "no AVCHD folder is no failure";
    EXPECT_FALSE(hdavc_has(Listing("/"), "X:/AVCHD_BK"));

    ASSERT_EQ(api->Format(dfs), 0u);
    ASSERT_EQ(PutFile(dfs, "\\AVCHD_BK", "old"), 0u);
    hdAvcIfo_File& file = *Front()->GetFile();
    ASSERT_EQ(dfs->Chmod("\\AVCHD_BK", 1), 0u);
    UInt32 status[2] = {};
    ASSERT_EQ(file.GetFileEntryStatus(file.GetAvchdBkPath(), status), 0u);
    ASSERT_EQ(status[0], 1u);
    ASSERT_EQ(status[1], 0u) << "read-only";
    EXPECT_EQ(api->GetRenameDirTime(dfs, 0, &time), 0u);
    EXPECT_EQ(time, 1u) << "one file to delete";

    EXPECT_EQ(api->RenameDirectory(dfs, 0), 0u);
    const std::string root = Listing("/");
    EXPECT_FALSE(hdavc_has(root, "X:/AVCHD/")) << root;
    const std::string tree = Mtools("mdir -/ -b x:/AVCHD_BK");
    for (const char* path : {"X:/AVCHD_BK/BDMV/INDEX.BDM", "X:/AVCHD_BK/BDMV/MOVIEOBJ.BDM", "X:/AVCHD_BK/BDMV/PLAYLIST/",
                             "X:/AVCHD_BK/BDMV/CLIPINF/", "X:/AVCHD_BK/BDMV/STREAM/"})
        EXPECT_TRUE(hdavc_has(tree, path)) << path << " in\n" << tree;
    UInt32 entries = 0;
    ASSERT_EQ(file.ChdirWithChk(file.GetAvchdBkBdmvPath()), 0u);
    ASSERT_EQ(file.GetDirEntryCount(&entries), 0u);
    const UInt32 count = entries + 2 + 3;  // the three empty folders count 1 each
    const UInt32 perEntry = hdAvcIfo_Param::GetMenuFactor(2);
    EXPECT_EQ(api->GetRenameDirTime(dfs, 0, &time), 0u);
    EXPECT_EQ(time, (count * perEntry + 10) / 10);
    EXPECT_TRUE(Clean());
}

// The format's empty database, a name kept in the index through the unload and the next
// load, a refused character set that still marks the index, and the structure queries.
TEST_F(HdavcGeneralCard, TheFormatsEmptyDatabaseKeepsTheMediaNameThroughAnUnload) {
    Open();
    hdAvcIfo_General& general = *Front()->GetGeneral();
    EXPECT_EQ(general.IsExistDBStructure(), 0u) << "an empty card";
    EXPECT_EQ(general.IsExistBDAVStructure(dfs), 0u) << "a memory card";
    ASSERT_EQ(api->Format(dfs), 0u);
    EXPECT_EQ(general.IsExistDBStructure(), 1u);
    EXPECT_FALSE(Front()->GetDB()->HasMovieObject()) << "the movie object is written and dropped";
    EXPECT_TRUE(Front()->GetBackup()->IsStreamDirExist());
    const std::string bdmv = Mtools("mdir -/ -b x:/AVCHD");
    for (const char* path : {"X:/AVCHD/BDMV/INDEX.BDM", "X:/AVCHD/BDMV/MOVIEOBJ.BDM", "X:/AVCHD/BDMV/PLAYLIST/",
                             "X:/AVCHD/BDMV/CLIPINF/", "X:/AVCHD/BDMV/STREAM/"})
        EXPECT_TRUE(hdavc_has(bdmv, path)) << path << " in\n" << bdmv;

    ASSERT_EQ(api->SetMediaName(3, "HOLIDAY 2026"), 0u);
    hdAvcIfo_Index& index = *Front()->GetDB()->GetIndex();
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    EXPECT_EQ(api->SetMediaName(8, "REFUSED"), 0xa0810001u);
    EXPECT_EQ(index.GetStatus()->GetStatus(), hdAvcIfo_Status::kUpdated) << "marked whatever the name's fate";
    UInt8 charSet = 0;
    char name[256] = {};
    ASSERT_EQ(api->GetMediaName(&charSet, name), 0u);
    EXPECT_EQ(charSet, 3u);
    EXPECT_STREQ(name, "HOLIDAY 2026");
    EXPECT_EQ(api->Unload(0), 0u);
    EXPECT_EQ(Front()->GetDB()->GetIndex()->GetStatus()->GetStatus(), hdAvcIfo_Status::kInitial) << "a fresh empty index";

    ASSERT_EQ(api->Load(dfs, 0, 2), 0u);
    std::memset(name, 0, sizeof name);
    ASSERT_EQ(api->GetMediaName(&charSet, name), 0u);
    EXPECT_EQ(charSet, 3u);
    EXPECT_STREQ(name, "HOLIDAY 2026");
    EXPECT_EQ(api->Unload(0), 0u);
    EXPECT_TRUE(Clean());
}
