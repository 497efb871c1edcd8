// The general operations and the disc menu's model on a FAT card made by mkfs.fat, through
// the library's API and its front end: the rename of the AVCHD folder to its backup name
// and its time, the format, the media name and the unload; the menu's pages, their
// thumbnails and buttons, and a finalization without a menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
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
#include "mpr/playback/progress.h"
#include "cmake/test_main.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace {

class HdavcGeneralCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-general", 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        m_backup.Start({{16, 3}}, {{4, 3}});  // the journal's sector, as the camera's media manager makes it
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        api.reset();
        const std::string out = testing::internal::GetCapturedStdout();
        // The library's traces hide a failure's messages: each is shown with its start.
        for (size_t at = out.find(": Failure"); HasFailure() && at != std::string::npos; at = out.find(": Failure", at + 1))
            std::fprintf(stderr, "%s\n", out.substr(at > 80 ? at - 80 : 0, 500).c_str());
        m_backup.Stop();
        CardTest::TearDown();
    }
    void Open() {
        api.reset(new hdAvcIfo_If(nullptr, 2));
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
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

UInt32 hdavc_le32(const UInt8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<UInt32>(p[3]) << 24; }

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

    ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
    std::memset(name, 0, sizeof name);
    ASSERT_EQ(api->GetMediaName(&charSet, name), 0u);
    EXPECT_EQ(charSet, 3u);
    EXPECT_STREQ(name, "HOLIDAY 2026");
    EXPECT_EQ(api->Unload(0), 0u);
    EXPECT_TRUE(Clean());
}

namespace {

// A title of the index with `entries` chapters: kind 1 a movie title, 2 the highlight
// playlist, 3 the virtual playlist (the recorder's own video attributes).
void hdavc_add_title(hdAvcIfo& front, UInt32 kind, UInt32 entries) {
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    TitleRecord title{};
    ASSERT_EQ(ext.GetFreeNumber(title.name, 1), 0u);
    title.type = kind == 1 ? 1 : 2;
    UInt32 at = 0;
    ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u);
    ASSERT_EQ(ext.GetMakerPriv()->SetPlaylistSummary(at, 1, entries, 0, 0, 0, kind == 2 ? 2 : 1), 0u);
    if (kind == 3) {
        const hdAvcIfo_Config& config = *front.GetConfig();
        IndexVideoAttr key{0x1b, 4, static_cast<UInt8>(config.GetVirtualPLVideoReso()),
                           static_cast<UInt8>(config.GetRecFrameRateDB()), 3};
        ASSERT_EQ(ext.GetMakerPriv()->SetVideoAttr(at, &key), 0u);
    }
}

}  // namespace

// The pages of the three steps from the index's titles, six chapters a page up to each
// step's limit, the title numbers the two playlists will get, and each page's place.
TEST_F(HdavcGeneralCard, TheMenuPagesFollowTheChaptersOfTheThreeSteps) {
    const struct {
        std::vector<UInt32> movies;
        Int32 highlight, virtualEntries;  // -1: no such playlist
        UInt32 pages[3];
        Int32 last[3];
        Int32 highlightNo, virtualNo;
    } kCases[] = {
        {{1000, 250}, -1, -1, {200, 0, 0}, {6, 0, 0}, 3, 3},  // chapters past 1,200 get no thumbnail
        {{6}, -1, -1, {1, 0, 0}, {6, 0, 0}, 2, 2},
        {{6}, 7, -1, {1, 2, 0}, {6, 1, 0}, 2, 3},
        {{5, 8}, 3, 14, {3, 1, 3}, {1, 3, 2}, 3, 4},
        {{4}, -1, 9, {1, 0, 2}, {4, 0, 3}, 2, 2},
        {{}, 200, 200, {0, 30, 25}, {0, 6, 6}, 1, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.movies.size() << " movies, highlight " << c.highlight << ", virtual "
                                        << c.virtualEntries);
        api.reset(new hdAvcIfo_If(nullptr, 2));
        hdAvcIfo& front = *Front();
        for (UInt32 entries : c.movies) hdavc_add_title(front, 1, entries);
        if (c.highlight >= 0) hdavc_add_title(front, 2, static_cast<UInt32>(c.highlight));
        if (c.virtualEntries >= 0) hdavc_add_title(front, 3, static_cast<UInt32>(c.virtualEntries));
        const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 2};
        ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
        UInt32 pages[3] = {9, 9, 9};
        ASSERT_EQ(front.GetTotalPageCountCmd(&pages[0], &pages[1], &pages[2]), 0u);
        hdAvcIfo_Menu& menu = *front.GetMenu();
        for (UInt32 s = 0; s < 3; ++s) {
            EXPECT_EQ(pages[s], c.pages[s]) << "step " << s;
            EXPECT_EQ(menu.GetLastPageThumbnails(s), c.last[s]) << "step " << s;
        }
        EXPECT_EQ(menu.GetHighlightTitleNo(), c.highlightNo);
        EXPECT_EQ(menu.GetVirtualTitleNo(), c.virtualNo);
        const UInt32 total = c.pages[0] + c.pages[1] + c.pages[2];
        EXPECT_EQ(menu.GetPalette(), total < 2 ? hdAvcIfo_Menu::m_paletteForSinglePage : hdAvcIfo_Menu::m_paletteForMultiPage);
        // Every page in order: the steps one after the other, full pages but the last.
        UInt32 page = 1;
        for (UInt32 s = 0; s < 3; ++s) {
            for (UInt32 p = 1; p <= c.pages[s]; ++p, ++page) {
                hdAvcIfo_MenuPageInformation info{};
                ASSERT_EQ(api->GetMenuPageInformation(page, &info), 0u) << page;
                EXPECT_EQ(info.step, static_cast<Int32>(s)) << page;
                EXPECT_EQ(info.pageInStep, p) << page;
                EXPECT_EQ(info.thumbnailCount, p == c.pages[s] ? static_cast<UInt32>(c.last[s]) : 6u) << page;
                EXPECT_EQ(info.b_existStill, 0u);
            }
        }
        hdAvcIfo_MenuPageInformation beyond{};
        EXPECT_EQ(api->GetMenuPageInformation(total + 1, &beyond), 0xa0810001u);
        EXPECT_EQ(beyond.step, 2) << "still described";
        EXPECT_EQ(beyond.pageInStep, total + 1 - c.pages[0] - c.pages[1]);
        EXPECT_EQ(api->GetMenuPageInformation(0, &beyond), 0xa0810001u);
    }
}

// A page's graphics stream leaves out the label objects of its own step and those of a step
// without pages; the index header lists the segments it made, in slot order.
TEST_F(HdavcGeneralCard, APagesGraphicsStreamLeavesOutItsOwnLabelsAndThoseOfEmptySteps) {
    const struct {
        Int32 highlight, virtualEntries;  // -1: no such playlist
        UInt32 page;                      // the first page of the step asked
        std::vector<UInt32> absent, present;
    } kCases[] = {
        {-1, -1, 1, {3, 4, 5, 9, 10, 11, 15, 16, 17}, {0, 1, 2, 6, 7, 8, 12, 13, 14, 18, 19, 20}},
        {7, 9, 1, {3, 9, 15}, {4, 5, 10, 11, 16, 17}},  // ORIGINAL of three steps
        {7, 9, 2, {4, 10, 16}, {3, 5, 9, 11, 15, 17}},  // HIGHLIGHT
        {7, 9, 4, {5, 11, 17}, {3, 4, 9, 10, 15, 16}},  // VIRTUAL
        {-1, 9, 2, {4, 5, 10, 11, 16, 17}, {3, 9, 15}},  // VIRTUAL without a highlight playlist
    };
    std::vector<UInt8> graphics(1 << 20);
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "highlight " << c.highlight << ", virtual " << c.virtualEntries << ", page "
                                        << c.page);
        api.reset(new hdAvcIfo_If(nullptr, 2));
        hdAvcIfo& front = *Front();
        hdavc_add_title(front, 1, 6);
        if (c.highlight >= 0) hdavc_add_title(front, 2, static_cast<UInt32>(c.highlight));
        if (c.virtualEntries >= 0) hdavc_add_title(front, 3, static_cast<UInt32>(c.virtualEntries));
        const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 2};
        ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
        ASSERT_EQ(api->GetMenuGraphicsStream(c.page, graphics.data()), 0u);
        hdAvcIfo_Menu& menu = *front.GetMenu();
        for (UInt32 slot : c.absent) EXPECT_EQ(menu.GetSegmentSize(slot), 0) << slot;
        UInt32 made = 0;
        for (UInt32 slot = 0; slot < hdAvcIfo_Menu::kSegmentSlots; ++slot) made += menu.GetSegmentSize(slot) != 0 ? 1 : 0;
        for (UInt32 slot : c.present) EXPECT_GT(menu.GetSegmentSize(slot), 0) << slot;
        EXPECT_EQ(made, hdAvcIfo_Menu::kSegmentSlots - c.absent.size()) << "every other slot is made";
        EXPECT_EQ(hdavc_le32(&graphics[16]), made);
    }
}

// No menu: no pages whatever the index holds; an attribute the menu cannot take is refused
// after the pages are counted; the layout's buttons and the dump.
TEST_F(HdavcGeneralCard, TheMenuAttributeIsCheckedAfterThePagesAndTheButtonsKeepTheirPlaces) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    hdAvcIfo& front = *Front();
    hdavc_add_title(front, 1, 13);
    hdAvcIfo_Menu& menu = *front.GetMenu();
    const hdAvcIfo_MenuRecAttribute none{0, 1, 0, 0};
    ASSERT_EQ(api->SetMenuRecAttribute(&none), 0u);
    EXPECT_EQ(menu.GetTotalPages(), 0u);
    EXPECT_EQ(menu.GetStepChapters(0), 0u);
    const hdAvcIfo_MenuRecAttribute narrow{0, 0, 1, 0};
    EXPECT_EQ(api->SetMenuRecAttribute(&narrow), 0xa0810001u);
    EXPECT_EQ(menu.GetStepPages(0), 3u) << "counted before the refusal";
    EXPECT_EQ(menu.GetStepChapters(0), 13u);
    const hdAvcIfo_MenuRecAttribute progressive{1, 1, 1, 0};
    EXPECT_EQ(api->SetMenuRecAttribute(&progressive), 0xa0810001u);

    const struct {
        UInt32 id;
        MenuButtonDesc want;
    } kButtons[] = {
        {0, {0, 288, 272, 0, 9, 3, 7, 0, 6, 12}},
        {1, {0, 1520, 922, 11, 1, 1, 2, 4, 10, 16}},
        {2, {0, 1674, 922, 11, 2, 1, 2, 5, 11, 17}},
        {3, {0x80, 262, 549, 3, 3, 3, 3, 0xffff, 0xffff, 0xffff}},
        {4, {0x80, 1660, 549, 4, 4, 4, 4, 0xffff, 0xffff, 0xffff}},
        {6, {0, 549, 924, 10, 6, 5, 1, 0xffff, 0xffff, 0xffff}},
        {11, {0, 1248, 578, 8, 1, 10, 4, 0, 6, 12}},
    };
    for (const auto& b : kButtons) {
        MenuButtonDesc got{};
        ASSERT_EQ(menu.GetMenuButtonInfo(b.id, &got), 0u);
        EXPECT_EQ(std::memcmp(&got, &b.want, sizeof got), 0) << "button " << b.id;
    }
    MenuButtonDesc got{};
    EXPECT_EQ(menu.GetMenuButtonInfo(12, &got), 0xa0800001u);
    EXPECT_EQ(hdAvcIfo_Menu::m_paletteForMultiPage[5].y, 0xD5u);
    EXPECT_EQ(hdAvcIfo_Menu::m_paletteForSinglePage[5].y, 0x38u);

    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    menu.DumpMenuRecAttribute();
    const std::string dump = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    for (const char* line : {"  Video Type    : AVC", "  Aspect Ratio  : 16:9", "  Picture Type  : PROGRESSIVE",
                             "  Resolution    : 1440x1080", "  Original      : 3 page / 13 chap / 1 cnt"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << " in\n" << dump;
}

namespace {

// A formatted card whose index lists `playLists` playlists and `clips` clips, each file
// holding its own name repeated to a length of its own.
class HdavcMenuCopyCard : public HdavcGeneralCard {
protected:
    void Fill(UInt32 playLists, UInt32 clips) {
        Open();
        ASSERT_EQ(api->Format(dfs), 0u);
        hdAvcIfo& front = *Front();
        hdAvcIfo_File& file = *front.GetFile();
        hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
        for (UInt32 n = 0; n < playLists; ++n) {
            TitleRecord title{};
            ASSERT_EQ(ext.GetFreeNumber(title.name, 1), 0u);
            title.type = 1;
            UInt32 at = 0;
            ASSERT_EQ(ext.AddTitlePlayList(&at, &title), 0u);
            char name[12] = {};
            std::memcpy(name, title.name, 5);
            file.AppendPlayListExt(name);
            Put(file.GetPlayListPath(), name, 100 + 37 * n);
            m_playLists.push_back(name);
        }
        for (UInt32 n = 0; n < clips; ++n) {
            IndexClipRecord clip{};
            char digits[11] = {};  // any 32-bit number
            std::snprintf(digits, sizeof digits, "%05u", n + 1);
            std::memcpy(clip.name, digits, 5);
            UInt32 at = 0;
            ASSERT_EQ(ext.GetMakerPriv()->AddClipEntry(&at, &clip), 0u);
            char name[12] = {};
            std::memcpy(name, clip.name, 5);
            file.AppendClipInfoExt(name);
            Put(file.GetClipInfPath(), name, 300 + 1200 * n);
            m_clips.push_back(name);
        }
    }
    void Put(const char* dir, const std::string& name, UInt32 length) {
        std::string content;
        while (content.size() < length) content += name;
        content.resize(length);
        const std::string path = std::string(dir) + "\\" + name;
        ASSERT_EQ(PutFile(dfs, path.c_str(), content), 0u) << path;
        m_contents[path] = content;
    }
    // bdcheck's reading of a file of the card as one line of `summary` (Python over d).
    std::string Check(const char* path, const char* reader, const char* summary) {
        if (std::system("command -v mcopy >/dev/null && command -v python3 >/dev/null") != 0) return "skip";
        char scratch[] = "/tmp/hdavc-general-XXXXXX";
        if (::mkdtemp(scratch) == nullptr) return "no scratch";
        const std::string dir = scratch, rc = dir + "/rc", copy = dir + "/copy", out = dir + "/out";
        std::ofstream(rc) << "drive x: file=\"" << m_image << "\"\nmtools_skip_check=1\n";
        const std::string cmd = "MTOOLSRC='" + rc + "' mcopy -o 'x:" + path + "' '" + copy + "' && python3 '" +
                                camera_test_built(HDAVC_BDCHECK) + "' " + reader + " '" + copy +
                                "' | python3 -c \"import json,sys; d=json.load(sys.stdin); print(*(" + summary +
                                "))\" > '" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::string line;
        {
            std::ifstream in(out);
            std::getline(in, line);
        }
        std::system(("rm -rf '" + dir + "'").c_str());
        return status == 0 ? line : "failed: " + line;
    }
    std::string Card(const char* dir, const std::string& name) {
        return dfstest::ReadCardFile(dfs, (std::string(dir) + "\\" + name).c_str());
    }
    std::vector<std::string> m_playLists, m_clips;
    std::map<std::string, std::string> m_contents;
};

UInt32 hdavc_cancel_at(UInt32, const UInt32* data, UInt32, void* user) {
    auto* at = static_cast<std::pair<hdAvcIfo_Menu*, UInt32>*>(user);
    if (data[3] < at->second) return 0;
    at->first->SetCancelFlag();
    at->second = 101;  // once
    return 0;
}

}  // namespace

// The index and movie object, then 250 playlists in batches of 120, 120 and 10 and the
// clips, each copy the file's bytes; an old backup index is overwritten.
TEST_F(HdavcMenuCopyCard, TheDatabaseFilesAreCopiedIntoTheBackupFolderInBatches) {
    Fill(250, 12);
    hdAvcIfo& front = *Front();
    hdAvcIfo_File& file = *front.GetFile();
    hdAvcIfo_Menu& menu = *front.GetMenu();
    EXPECT_EQ(menu.GetCopyBatchFiles(), 120u);
    ASSERT_EQ(menu.MakeBackupDirectories(), 0u);
    ASSERT_EQ(menu.MakeBackupDirectories(), 0u) << "made once";
    ASSERT_EQ(PutFile(dfs, (std::string(file.GetBackupPath()) + "\\INDEX.BDM").c_str(), std::string(5000, 'x')), 0u);
    std::vector<UInt8> buffer(64 * 1024);
    ASSERT_EQ(menu.CopyIndexAndMovieObject(buffer.data(), static_cast<UInt32>(buffer.size())), 0u);
    for (const char* name : {"INDEX.BDM", "MOVIEOBJ.BDM"}) {
        const std::string original = Card(file.GetBdmvPath(), name);
        ASSERT_NE(original, "<missing>");
        EXPECT_EQ(Card(file.GetBackupPath(), name), original) << name;
    }
    menu.SetProgress(0, 1000000);
    UInt32 copied = 0;
    ASSERT_EQ(menu.CopyPlayListFiles(buffer.data(), static_cast<UInt32>(buffer.size()), &copied), 0u);
    EXPECT_EQ(copied, 250u);
    EXPECT_EQ(menu.GetProgressCurrent(), 250 * hdAvcIfo_Param::GetMenuCoefB(2, front.GetConfig()->GetWriteType()));
    for (const std::string& name : m_playLists) {
        EXPECT_EQ(Card(file.GetBackupPlayListPath(), name), m_contents[std::string(file.GetPlayListPath()) + "\\" + name])
            << name;
    }
    copied = 0;
    // The clips' files pass 2 KiB and more: a 16 KiB buffer takes a few at a time.
    ASSERT_EQ(menu.CopyClipInfoFiles(buffer.data(), 16 * 1024, &copied), 0u);
    EXPECT_EQ(copied, 12u);
    for (const std::string& name : m_clips)
        EXPECT_EQ(Card(file.GetBackupClipInfPath(), name), m_contents[std::string(file.GetClipInfPath()) + "\\" + name])
            << name;
    EXPECT_EQ(menu.CopyMenuPlayListAndClip(buffer.data(), static_cast<UInt32>(buffer.size())), 0u) << "no menu: nothing";
    EXPECT_TRUE(Clean());
}

// A file larger than the whole buffer stops the copy before anything is written; a cancel
// between files keeps the count of the written ones and the restart goes on from there.
TEST_F(HdavcMenuCopyCard, ACancelKeepsTheCopiedCountAndAFileLargerThanTheBufferStopsTheCopy) {
    Fill(250, 2);
    hdAvcIfo& front = *Front();
    hdAvcIfo_File& file = *front.GetFile();
    hdAvcIfo_Menu& menu = *front.GetMenu();
    ASSERT_EQ(menu.MakeBackupDirectories(), 0u);
    std::vector<UInt8> buffer(64 * 1024);
    UInt32 copied = 0;
    EXPECT_EQ(menu.CopyClipInfoFiles(buffer.data(), 200, &copied), 0xa010000au) << "the first clip's 300 bytes";
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(Card(file.GetBackupClipInfPath(), m_clips[0]), "<missing>") << "nothing written";

    // Cancelled once the progress passes 52 % of 250 files: in the second batch.
    const UInt32 perFile = hdAvcIfo_Param::GetMenuCoefB(2, front.GetConfig()->GetWriteType());
    copied = 0;
    std::pair<hdAvcIfo_Menu*, UInt32> at{&menu, 52};
    ASSERT_EQ(Progress::SetCallBackFunc(Progress::kFinalize, hdavc_cancel_at, &at), 0u);
    menu.SetProgress(0, 250 * perFile);
    EXPECT_EQ(menu.CopyPlayListFiles(buffer.data(), static_cast<UInt32>(buffer.size()), &copied), 0xa0f30001u);
    EXPECT_EQ(copied, 130u) << "the file whose progress passed 52 % is the last written";
    EXPECT_NE(Card(file.GetBackupPlayListPath(), m_playLists[129]), "<missing>");
    EXPECT_EQ(Card(file.GetBackupPlayListPath(), m_playLists[130]), "<missing>");
    EXPECT_EQ(menu.CopyPlayListFiles(buffer.data(), static_cast<UInt32>(buffer.size()), &copied), 0xa0f30001u)
        << "still cancelled";
    EXPECT_EQ(copied, 130u);
    menu.ClrCancelFlag();
    EXPECT_EQ(menu.CopyPlayListFiles(buffer.data(), static_cast<UInt32>(buffer.size()), &copied), 0u);
    EXPECT_EQ(copied, 250u);
    EXPECT_EQ(Progress::ClearCallBackFunc(Progress::kFinalize), 0u);
    for (const std::string& name : m_playLists)
        EXPECT_EQ(Card(file.GetBackupPlayListPath(), name), m_contents[std::string(file.GetPlayListPath()) + "\\" + name])
            << name;
    EXPECT_TRUE(Clean());
}

namespace {

// Recordings of `units` one-second units each on the loaded medium: one title of as many
// chapters.
void hdavc_record(hdAvcIfo_If& api, dfs_If* dfs, const std::vector<UInt32>& units) {
    auto write = [dfs](UInt32 handle, UInt32 packets) {
        std::string bytes(192 * packets, static_cast<char>(0xff));
        for (UInt32 p = 0; p < packets; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        return dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written);
    };
    for (UInt32 count : units) {
        ASSERT_EQ(api.MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        ASSERT_EQ(write(handle, 50 * count), 0u);
        std::vector<hdAvcIfo_EpRecord> eps;
        for (UInt32 k = 0; k < count; ++k) eps.push_back({45000 * (k + 1), 45000 * (k + 2), 45000 * (k + 1), 50, 10});
        ASSERT_EQ(api.AddEPInfo(eps.data(), count, 1, nullptr, nullptr, 0), 0u);
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
    }
}

}  // namespace

// A finalization with a menu over three recordings: the navigation program (a return
// object, the title objects, the menu object), the index's titles and the menu playlist
// in its special lists, the copies in BACKUP; the status at each step.
TEST_F(HdavcMenuCopyCard, AFinalizationWithAMenuWritesItsProgramTitlesAndBackupCopies) {
    Open();
    ASSERT_EQ(api->Format(dfs), 0u);
    hdavc_record(*api, dfs, {2, 3, 1});
    ASSERT_EQ(api->Flush(1), 0u);
    hdAvcIfo& front = *Front();
    const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 1};
    ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
    hdAvcIfo_Menu& menu = *front.GetMenu();
    const UInt32 chapters = menu.GetStepChapters(0);
    EXPECT_GE(chapters, 3u);
    UInt32 step = 9, cancelled = 9;
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 0u);
    EXPECT_EQ(cancelled, 1u);
    ASSERT_EQ(api->BeginFinalize(), 0u);
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 1u);
    EXPECT_EQ(cancelled, 0u);
    hdAvcIfo_MenuProgressInformation progress{};
    ASSERT_EQ(api->GetMenuProgressInformation(&progress), 0u);
    EXPECT_EQ(progress.b_makeMenu, 1u);
    EXPECT_EQ(progress.menuType, 1u);
    EXPECT_EQ(progress.totalPages, menu.GetTotalPages());
    std::vector<UInt8> work(256 * 1024);
    ASSERT_EQ(api->EndFinalize(work.data(), static_cast<UInt32>(work.size())), 0u);
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 5u) << "the database completed, in the journal's status until the medium goes";
    EXPECT_TRUE(front.GetBackup()->IsBackupFilesExist());
    EXPECT_EQ(chapters, 3u) << "one title, a chapter a recording";
    // The program bdcheck reads: the return object, the title (its last one returns), the
    // menu object with a key test for each chapter.
    EXPECT_EQ(Check("/AVCHD/BDMV/MOVIEOBJ.BDM", "mobj",
                    "len(d['objects']), ','.join(c['op'] + ':' + str(c['dst']) for c in d['objects'][0]['commands']), "
                    "','.join(c['op'] + ':' + str(c['dst']) for c in d['objects'][1]['commands'][4:5]), "
                    "len(d['objects'][2]['commands']), d['objects'][2]['commands'][10]['op'], "
                    "d['objects'][2]['commands'][19]['op'], d['objects'][2]['commands'][19]['src']"),
              "3 Move:0,Move:1,Move:2,Move:3,JumpTitle:0,Break:0 PlayPLatMK:0 38 SetButtonPage NE 65537");
    // First playback the return object, the top menu the menu object, one title.
    EXPECT_EQ(Check("/AVCHD/BDMV/INDEX.BDM", "index", "d['first_playback']['id'], d['top_menu']['id'], len(d['titles'])"),
              "0 2 1");
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    EXPECT_EQ(ext.GetTable()->FirstCount(), 1u);
    EXPECT_EQ(ext.GetTable()->TopCount(), 1u);
    EXPECT_EQ(menu.IsNeedRestructureMenu(), 1u);
    hdAvcIfo_File& file = *front.GetFile();
    for (const char* name : {"INDEX.BDM", "MOVIEOBJ.BDM"})
        EXPECT_EQ(Card(file.GetBackupPath(), name), Card(file.GetBdmvPath(), name)) << name;
    EXPECT_TRUE(Clean());
}

// A memory card finalized with a menu goes back to the recording layout: the menu
// playlist leaves both special lists, BACKUP goes, the three folders stay; the time of
// the restructure counts BACKUP's entries. Whether a menu can be made: 3,999 clips yes,
// 4,000 no.
TEST_F(HdavcMenuCopyCard, ARestructureTakesTheMenuAndTheBackupCopiesAway) {
    Open();
    ASSERT_EQ(api->Format(dfs), 0u);
    hdavc_record(*api, dfs, {2, 1});
    ASSERT_EQ(api->Flush(1), 0u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Menu& menu = *front.GetMenu();
    UInt32 time = 0;
    ASSERT_EQ(api->GetRestructureTime(&time), 0u);
    const UInt32 device = front.GetConfig()->GetRecordingDevice();
    EXPECT_EQ(time, hdAvcIfo_Param::GetMenuBase(device) / 10) << "no BACKUP tree: the base time alone";
    EXPECT_EQ(menu.CanMakeMenu(), 1u);
    const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 0};
    ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
    ASSERT_EQ(api->BeginFinalize(), 0u);
    std::vector<UInt8> work(64 * 1024);
    ASSERT_EQ(api->EndFinalize(work.data(), static_cast<UInt32>(work.size())), 0u);
    EXPECT_TRUE(front.IsNeedRestructureCmd());
    hdAvcIfo_File& file = *front.GetFile();
    UInt32 entries = 0, count = 0;
    for (const char* dir : {file.GetBackupPath(), file.GetBackupPlayListPath(), file.GetBackupClipInfPath()}) {
        ASSERT_EQ(file.ChdirWithChk(dir), 0u) << dir;
        ASSERT_EQ(file.GetDirEntryCount(&entries), 0u);
        count += entries;
    }
    ASSERT_EQ(api->GetRestructureTime(&time), 0u);
    EXPECT_EQ(time, (count * hdAvcIfo_Param::GetMenuFactor(device) + hdAvcIfo_Param::GetMenuBase(device)) / 10);

    ASSERT_EQ(api->Restructure(), 0u);
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    EXPECT_EQ(ext.GetTable()->FirstCount(), 0u);
    EXPECT_EQ(ext.GetTable()->TopCount(), 0u);
    Backup& backup = *front.GetBackup();
    EXPECT_FALSE(backup.IsBackupFilesExist());
    EXPECT_FALSE(backup.IsBackupDirExist());
    EXPECT_TRUE(backup.IsStreamDirExist());
    EXPECT_TRUE(backup.IsBDRE30DirExist()) << "set although a memory card gets no BD folders";
    EXPECT_EQ(menu.IsNeedRestructureMenu(), 0u);
    EXPECT_FALSE(front.IsNeedRestructureCmd());
    ASSERT_EQ(api->Flush(1), 0u);
    const std::string tree = Mtools("mdir -/ -b x:/AVCHD");
    EXPECT_FALSE(hdavc_has(tree, "X:/AVCHD/BDMV/BACKUP")) << tree;
    for (const char* path : {"X:/AVCHD/BDMV/PLAYLIST/00000.MPL", "X:/AVCHD/BDMV/CLIPINF/", "X:/AVCHD/BDMV/STREAM/00001.MTS"})
        EXPECT_TRUE(hdavc_has(tree, path)) << path << " in\n" << tree;
    EXPECT_FALSE(hdavc_has(tree, "01200.MPL")) << tree;
    ASSERT_EQ(api->GetRestructureTime(&time), 0u);
    EXPECT_EQ(time, 20u);

    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    for (UInt32 n = maker.GetClipCount() + maker.GetInvalidClipCount(); n < 3999; ++n) {
        IndexClipRecord clip{};
        char digits[8] = {};
        std::snprintf(digits, sizeof digits, "%05u", n + 10);
        std::memcpy(clip.name, digits, 5);
        UInt32 at = 0;
        ASSERT_EQ(maker.AddClipEntry(&at, &clip), 0u) << n;
    }
    EXPECT_EQ(menu.CanMakeMenu(), 1u) << "3,999 clips";
    IndexClipRecord last{};
    std::memcpy(last.name, "09000", 5);
    UInt32 at = 0;
    ASSERT_EQ(maker.AddClipEntry(&at, &last), 0u);
    EXPECT_EQ(menu.CanMakeMenu(), 0u) << "4,000 clips";
    EXPECT_TRUE(Clean());
}


// The whole finalization with a menu as the menu-stream writer drives it: per page the
// picture's stamps and the graphics stream (the PES packets of the produced slots behind
// their index header), the page written and reported; the finished card read by bdcheck,
// by fsck.fat and, its tree copied off under the long names, by bd_info with its menu.
TEST_F(HdavcMenuCopyCard, TheMenuStreamPagesAndTheFinishedMenuAreReadBack) {
    Open();
    ASSERT_EQ(api->Format(dfs), 0u);
    hdavc_record(*api, dfs, {2, 3, 1, 2, 1, 1, 2});  // seven chapters: two pages
    ASSERT_EQ(api->Flush(1), 0u);
    hdAvcIfo& front = *Front();
    hdAvcIfo_Menu& menu = *front.GetMenu();
    const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 1};
    ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
    ASSERT_EQ(menu.GetTotalPages(), 2u);
    hdAvcIfo_MenuRecInformation info{};
    ASSERT_EQ(api->GetMenuRecInformation(&info), 0u);
    EXPECT_EQ(info.pmtPid, 0x100u);
    EXPECT_EQ(info.videoPid, 0x1011u);
    EXPECT_EQ(info.igPid, 0x1400u);
    EXPECT_EQ(info.resolutionH, 1440u);
    EXPECT_EQ(info.frameRate, 3u) << "29.97";
    const UInt32 unit = info.maxEpPacketCnt;
    EXPECT_EQ(unit, 1024u);
    UInt32 handle = 0;
    EXPECT_EQ(api->OpenMenuRecFile(&handle), 0xa0510002u) << "no finalization yet";
    ASSERT_EQ(api->BeginFinalize(), 0u);
    ASSERT_EQ(api->OpenMenuRecFile(&handle), 0u);
    EXPECT_EQ(api->OpenMenuRecFile(&handle), 0xa051001bu) << "open already";
    UInt32 step = 0, cancelled = 0;
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 2u);
    std::vector<UInt8> graphics(1 << 20);
    for (UInt32 page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        hdAvcIfo_MenuPictureTime time{};
        ASSERT_EQ(api->GetMenuRecPictureTime(page, &time), 0u);
        EXPECT_EQ(time.videoDts, 72000u);
        EXPECT_EQ(time.videoPts, 75003u);
        EXPECT_EQ(time.arrivalTime, (page - 1) * 2256 * unit);
        ASSERT_EQ(api->GetMenuGraphicsStream(page, graphics.data()), 0u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(graphics.data()), 8), "PESI0100");
        const UInt32 n = hdavc_le32(&graphics[16]);
        // Only ORIGINAL pages: the composition, the palette, the frame, the page buttons'
        // objects in their three states, the end; no step label.
        EXPECT_EQ(n, 12u);
        UInt32 offset = 188;
        for (UInt32 e = 0; e < n; ++e) {
            EXPECT_EQ(hdavc_le32(&graphics[20 + 8 * e]), offset) << e;
            const UInt32 length = hdavc_le32(&graphics[24 + 8 * e]);
            const UInt8* pes = &graphics[offset];
            EXPECT_EQ(pes[0] << 16 | pes[1] << 8 | pes[2], 1) << "a start code";
            EXPECT_EQ(pes[3], 0xbdu);
            EXPECT_EQ(static_cast<UInt32>(pes[4] << 8 | pes[5]) + 6, length) << e;
            offset += length;
        }
        EXPECT_EQ(graphics[188 + 19], 0x18u) << "the composition segment first";
        EXPECT_LE(offset, 0x8000u) << "the console's buffer holds a page";
        // The page's packets as the writer would write them, and their report.
        std::string packets(192 * unit, static_cast<char>(0xff));
        for (UInt32 p = 0; p < unit; ++p) packets[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        ASSERT_EQ(dfs->Write(handle, packets.data(), static_cast<UInt32>(packets.size()), &written), 0u);
        const hdAvcIfo_MenuPageReport report{time.videoPts / 2, time.videoPts / 2 + 1501, time.videoPts / 2, unit, 300, 0,
                                             {}};
        ASSERT_EQ(api->AddMenuPageInfo(&report, 1), 0u);
    }
    const hdAvcIfo_MenuPageReport odd{0, 0, 0, unit - 1, 0, 0, {}};
    EXPECT_EQ(api->AddMenuPageInfo(&odd, 1), 0xa051001bu) << "not one packet unit";
    hdAvcIfo_MenuProgressInformation progress{};
    ASSERT_EQ(api->GetMenuProgressInformation(&progress), 0u);
    EXPECT_EQ(progress.completedPages, 2u);
    EXPECT_EQ(progress.totalPages, 2u);
    ASSERT_EQ(api->CloseMenuRecFile(0), 0u);
    EXPECT_EQ(api->CloseMenuRecFile(0), 0xa0100006u) << "closed already";
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 4u);
    std::vector<UInt8> work(256 * 1024);
    ASSERT_EQ(api->EndFinalize(work.data(), static_cast<UInt32>(work.size())), 0u);
    ASSERT_EQ(api->Flush(1), 0u);

    EXPECT_EQ(Check("/AVCHD/BDMV/PLAYLIST/01200.MPL", "mpls", "len(d['play_list']['play_items']), len(d['marks'])"),
              "2 1");
    hdAvcIfo_File& file = *front.GetFile();
    for (const char* name : {"01200.MPL", "00000.MPL"})
        EXPECT_EQ(Card(file.GetBackupPlayListPath(), name), Card(file.GetPlayListPath(), name)) << name;
    EXPECT_EQ(Card(file.GetBackupClipInfPath(), "00007.CPI"), Card(file.GetClipInfPath(), "00007.CPI"));
    EXPECT_EQ(Card(file.GetStreamPath(), "00007.MTS").size(), 2u * 192 * unit);
    EXPECT_TRUE(Clean());
    if (std::system("command -v bd_info >/dev/null && command -v mcopy >/dev/null") != 0)
        GTEST_SKIP() << "bd_info or mtools missing";
    char scratch[] = "/tmp/hdavc-bdinfo-XXXXXX";
    ASSERT_NE(::mkdtemp(scratch), nullptr);
    const std::string dir = scratch, rc = dir + "/rc", out = dir + "/out";
    std::ofstream(rc) << "drive x: file=\"" << m_image << "\"\nmtools_skip_check=1\n";
    // The long names a disc reader looks for.
    const std::string cmd =
        "cd '" + dir + "' && MTOOLSRC='" + rc + "' mcopy -s -n x:/AVCHD/BDMV . && cd BDMV && mv INDEX.BDM index.bdmv && "
        "mv MOVIEOBJ.BDM MovieObject.bdmv && for f in PLAYLIST/*.MPL; do mv \"$f\" \"${f%.MPL}.mpls\"; done && "
        "for f in CLIPINF/*.CPI; do mv \"$f\" \"${f%.CPI}.clpi\"; done && "
        "for f in STREAM/*.MTS; do mv \"$f\" \"${f%.MTS}.m2ts\"; done && bd_info '" + dir + "' > '" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::string text;
    {
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_EQ(status, 0) << text;
    EXPECT_TRUE(hdavc_has(text, "TOP MENU SUPPORTED  : YES")) << text;
    EXPECT_TRUE(hdavc_has(text, "FIRST PLAY SUPPORTED: YES")) << text;
    EXPECT_TRUE(hdavc_has(text, "HDMV TITLES         : 1")) << text;
}

namespace {

// A button of a page's composition as the graphics stream carries it.
struct HdavcButton {
    UInt32 id, autoAction, x, y, upper, lower, left, right, normal, selected, activated;
    std::vector<NavCommand> commands;
    // The value a command group moves into register r (-1: none).
    Int64 Gpr(UInt32 r) const {
        for (const NavCommand& c : commands)
            if (c.kind == hdAvcIfo_NavCmd::kMove && c.destination.kind == 1 && c.destination.value == r)
                return c.source.value;
        return -1;
    }
};

UInt32 hdavc_be16(const UInt8* p) { return static_cast<UInt32>(p[0] << 8 | p[1]); }

// The buttons of page `page`'s composition, read from its graphics stream's first packet.
std::vector<HdavcButton> hdavc_page_buttons(hdAvcIfo_If& api, UInt32 page) {
    std::vector<UInt8> graphics(1 << 20);
    std::vector<HdavcButton> out;
    EXPECT_EQ(api.GetMenuGraphicsStream(page, graphics.data()), 0u);
    const UInt32 n = hdavc_le32(&graphics[16]);
    EXPECT_LE(hdavc_le32(&graphics[20 + 8 * (n - 1)]) + hdavc_le32(&graphics[24 + 8 * (n - 1)]), 0x8000u)
        << "the console's buffer holds the page";
    const UInt8* ics = graphics.data() + 188 + 19;  // after the PES header with both stamps
    EXPECT_EQ(ics[0], 0x18u);
    const UInt8* p = ics + 30 + 21;  // the composition's fixed part, the page's header
    const UInt32 count = ics[30 + 20];
    for (UInt32 b = 0; b < count; ++b) {
        HdavcButton button{hdavc_be16(p),      p[7],
                           hdavc_be16(p + 8),  hdavc_be16(p + 10),
                           hdavc_be16(p + 12), hdavc_be16(p + 14),
                           hdavc_be16(p + 16), hdavc_be16(p + 18),
                           hdavc_be16(p + 20), hdavc_be16(p + 26),
                           hdavc_be16(p + 32), {}};
        const UInt32 commands = hdavc_be16(p + 36);
        for (UInt32 c = 0; c < commands; ++c) {
            NavCommand decoded{};
            EXPECT_EQ(hdAvcIfo_NavCmd::DecodeCommand(p + 38 + 12 * c, &decoded), 0u);
            button.commands.push_back(decoded);
        }
        out.push_back(button);
        p += 38 + 12 * commands;
    }
    return out;
}

}  // namespace

// Each page's buttons as the graphics stream carries them: neighbours fitted to the
// thumbnails, page turns that wrap within the step, step switches with their labels.
TEST_F(HdavcGeneralCard, APagesButtonsFitItsThumbnailsAndTurnWithinTheStep) {
    api.reset(new hdAvcIfo_If(nullptr, 2));
    const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 0};
    {
        // One page of three thumbnails and no other step.
        hdavc_add_title(*Front(), 1, 3);
        ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
        const std::vector<HdavcButton> b = hdavc_page_buttons(*api, 1);
        ASSERT_EQ(b.size(), 9u) << "ids 0-6, then thumbnails 2 and 3";
        for (UInt32 k = 0; k < b.size(); ++k) EXPECT_EQ(b[k].id, k);
        EXPECT_EQ(b[0].left, 8u) << "wraps to the last thumbnail";
        EXPECT_EQ(b[0].lower, 1u);
        EXPECT_EQ(b[8].right, 0u);
        EXPECT_EQ(b[8].lower, 1u);
        EXPECT_TRUE(b[1].commands.empty());
        EXPECT_TRUE(b[2].commands.empty());
        EXPECT_EQ(b[3].autoAction, 0x80u);
        EXPECT_EQ(b[3].Gpr(2), 0) << "the same page again";
        EXPECT_EQ(b[4].Gpr(2), 0);
        EXPECT_EQ(b[5].normal, 0xffffu) << "no other step: no label";
        EXPECT_TRUE(b[5].commands.empty());
        EXPECT_EQ(b[0].Gpr(0), 1) << "title 1";
        EXPECT_EQ(b[0].commands.back().kind, hdAvcIfo_NavCmd::kJumpTitle);
    }
    {
        // Fourteen chapters (three pages, the last with two), a highlight and a virtual step.
        api.reset(new hdAvcIfo_If(nullptr, 2));
        hdavc_add_title(*Front(), 1, 14);
        hdavc_add_title(*Front(), 2, 7);
        hdavc_add_title(*Front(), 3, 1);
        ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
        const UInt32 o = 3, h = 2;
        std::vector<HdavcButton> b = hdavc_page_buttons(*api, 1);
        ASSERT_EQ(b.size(), 12u);
        EXPECT_EQ(b[5].normal, 2u) << "the HIGHLIGHT label";
        EXPECT_EQ(b[5].Gpr(2), o);
        EXPECT_EQ(b[6].normal, 3u) << "the VIRTUAL label";
        EXPECT_EQ(b[6].Gpr(2), o + h);
        EXPECT_EQ(b[1].left, 6u);
        EXPECT_EQ(b[3].Gpr(2), 2) << "back from the first page: the step's last";
        EXPECT_EQ(b[3].Gpr(3), 7) << "selecting the last page's last thumbnail";
        EXPECT_EQ(b[1].Gpr(2), 2);
        EXPECT_EQ(b[2].Gpr(2), 1);
        b = hdavc_page_buttons(*api, 3);
        ASSERT_EQ(b.size(), 8u);
        EXPECT_EQ(b[2].Gpr(2), 0) << "on from the last page: the step's first";
        EXPECT_EQ(b[4].Gpr(2), 0);
        EXPECT_EQ(b[7].right, 4u) << "the last thumbnail leads to the page turner";
        b = hdavc_page_buttons(*api, o + 1);  // the first HIGHLIGHT page
        EXPECT_EQ(b[5].normal, 1u) << "back to ORIGINAL";
        EXPECT_EQ(b[5].Gpr(2), 0);
        EXPECT_EQ(b[6].normal, 3u);
        EXPECT_EQ(b[0].Gpr(0), 2) << "the highlight title's number";
        EXPECT_EQ(b[0].Gpr(1), 0xffff) << "no mark yet";
        b = hdavc_page_buttons(*api, o + h + 1);  // the VIRTUAL page
        ASSERT_EQ(b.size(), 7u);
        EXPECT_EQ(b[0].Gpr(0), 3);
        EXPECT_EQ(b[6].normal, 2u) << "the HIGHLIGHT label";
    }
}

// A finalization cut after three of five pages were reported, its stream holding two and
// a half: the restart cuts the menu clip and playlist back to two pages; the estimates of
// the menu's and the finalization's time.
TEST_F(HdavcMenuCopyCard, ARestartCutsTheMenuBackToThePagesItsStreamHolds) {
    Open();
    ASSERT_EQ(api->Format(dfs), 0u);
    hdavc_record(*api, dfs, std::vector<UInt32>(30, 1));  // thirty chapters: five pages
    ASSERT_EQ(api->Flush(1), 0u);
    hdAvcIfo& front = *Front();
    const hdAvcIfo_MenuRecAttribute attribute{0, 1, 1, 0};
    ASSERT_EQ(api->SetMenuRecAttribute(&attribute), 0u);
    ASSERT_EQ(front.GetMenu()->GetTotalPages(), 5u);
    const UInt32 device = front.GetConfig()->GetRecordingDevice(), type = front.GetConfig()->GetWriteType();
    const UInt32 pageTime = hdAvcIfo_Param::GetMenuCoefD(device, type);
    UInt32 time = 0;
    ASSERT_EQ(api->GetMakeMenuTime(&time), 0u);
    EXPECT_EQ(time, 5 * pageTime / 10);
    hdAvcIfo_IndexExtData& ext = *front.GetDB()->GetIndex()->GetExtData();
    const UInt32 playLists = ext.GetTable()->TitleCount(), clips = ext.GetMakerPriv()->GetClipCount();
    ASSERT_EQ(api->GetFinalizeTime(&time), 0u);
    EXPECT_EQ(time, (hdAvcIfo_Param::GetMenuCoefC(device, type) + (playLists + 1) * hdAvcIfo_Param::GetMenuCoefB(device, type) +
                     hdAvcIfo_Param::GetMenuCoefE(device, type) + 5 * pageTime +
                     (clips + 1) * hdAvcIfo_Param::GetMenuCoefA(device, type)) /
                        10);

    ASSERT_EQ(api->BeginFinalize(), 0u);
    UInt32 handle = 0;
    ASSERT_EQ(api->OpenMenuRecFile(&handle), 0u);
    const UInt32 unit = hdAvcIfo_Param::GetPacketUnit();
    std::string packets(192 * unit * 5 / 2, static_cast<char>(0xff));
    UInt32 written = 0;
    ASSERT_EQ(dfs->Write(handle, packets.data(), static_cast<UInt32>(packets.size()), &written), 0u);
    std::vector<hdAvcIfo_MenuPageReport> reports(3, hdAvcIfo_MenuPageReport{37501, 39002, 37501, unit, 300, 0, {}});
    ASSERT_EQ(api->AddMenuPageInfo(reports.data(), 3), 0u);
    ASSERT_EQ(api->GetMakeMenuTime(&time), 0u);
    EXPECT_EQ(time, 2 * pageTime / 10) << "two pages still to make";
    ASSERT_EQ(api->CloseMenuRecFile(1), 0u);  // the power goes: the step stays
    UInt32 step = 0, cancelled = 0;
    ASSERT_EQ(api->GetCurrentFinalizeStep(&step, &cancelled), 0u);
    EXPECT_EQ(step, 3u);
    EXPECT_EQ(cancelled, 0u);

    ASSERT_EQ(api->RestartFinalize(), 0u);
    hdAvcIfo_MenuProgressInformation progress{};
    ASSERT_EQ(api->GetMenuProgressInformation(&progress), 0u);
    EXPECT_EQ(progress.completedPages, 2u);
    hdAvcIfo_DB& db = *front.GetDB();
    EXPECT_EQ(db.GetPlayList(2)->GetPlayItemCount(), 2u);
    UInt32 coarse = 0, fine = 0;
    ASSERT_EQ(db.GetClipInfo(1001)->GetEpCount(&coarse, &fine), 0u);
    EXPECT_EQ(fine, 2u);
    EXPECT_TRUE(Clean());
}
