// Movies by list end to end: deleting every file of each listed MP4 movie and protecting
// or unprotecting its file, with the movies whose file stayed as it was in the answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"

using namespace filetest;

namespace {

using MovieDone = Done<FileCtrlMovieDone>;

uint32_t movie(uint16_t folder, uint16_t file) { return FILE_CTRL_OBJ_MOVIE | vx_object(folder, file); }
bool movie_read_only(const std::string& attrs) { return attrs.find('R') != std::string::npos; }

class FileMovie : public FileSrvRig {
protected:
    using Post = int32_t (*)(const FileCtrlMovieListReq*, uint32_t*);
    FileCtrlMovieDone run(Post post, uint32_t* list, uint32_t count, uint32_t* out, uint8_t setting = 0) {
        int before = MovieDone::count.load();
        FileCtrlMovieListReq req{count, list, out, setting, {}, MovieDone::callback};
        uint32_t id = 0;
        EXPECT_EQ(post(&req, &id), 0);
        EXPECT_TRUE(wait_count(MovieDone::count, before + 1));
        EXPECT_EQ(MovieDone::record.id, id);
        EXPECT_TRUE(settled());
        return MovieDone::record;
    }
    void boot_movies(const std::string& name) {
        boot(name, CardKind::Vx,
             {{"DCIM/100VXDCF/DSC00001.JPG"}, {"MP_ROOT/100ANV01/MAH00001.MP4", 4096},
              {"MP_ROOT/100ANV01/MAH00001.THM", 512}, read_only({"MP_ROOT/100ANV01/MAH00002.MP4", 4096}),
              {"MP_ROOT/100ANV01/MAH00004.MP4", 4096}});
    }
};

TEST_F(FileMovie, DeletingAListRemovesEachMoviesFilesAndListsTheReadOnlyOne) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-delete");
    if (HasFatalFailure()) return;
    uint32_t out[4] = {};
    EXPECT_EQ(run(FILE_CTRL_DeleteMultiMovie, nullptr, 2, out).result, 3u) << "no list";
    uint32_t none[1] = {movie(100, 1)};
    EXPECT_EQ(run(FILE_CTRL_DeleteMultiMovie, none, 0, out).result, 3u) << "an empty list";
    EXPECT_FALSE(attributes("MP_ROOT/100ANV01/MAH00001.MP4").empty()) << "nothing removed";

    // Unsorted, with a movie missing from its folder and one whose folder is not there.
    uint32_t list[4] = {movie(101, 1), movie(100, 2), movie(100, 3), movie(100, 1)};
    FileCtrlMovieDone done = run(FILE_CTRL_DeleteMultiMovie, list, 4, out);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.out, out);
    ASSERT_EQ(done.left, 1u);
    EXPECT_EQ(out[0], movie(100, 2)) << std::hex << out[0];
    EXPECT_EQ(list[0], movie(100, 1)) << "sorted in place";
    std::string files = listing();
    EXPECT_EQ(files.find("MAH00001"), std::string::npos) << files;
    EXPECT_NE(files.find("MAH00002.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("MAH00004.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("DSC00001.JPG"), std::string::npos) << files;
    uint32_t done_count = 0, total = 0;
    file_ctrl_GetProgressCounts(&done_count, &total);
    EXPECT_EQ(done_count, 4u);
    EXPECT_EQ(total, 4u);
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

TEST_F(FileMovie, ProtectingAListSetsTheMovieFilesBitAndListsAMovieWithoutFile) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-protect");
    if (HasFatalFailure()) return;
    uint32_t out[2] = {};
    uint32_t list[2] = {movie(100, 3), movie(100, 1)};
    EXPECT_EQ(run(FILE_CTRL_SetAttrMultiMovie, list, 2, out, 7).result, 3u) << "a setting other than 0 or 1";
    EXPECT_EQ(run(FILE_CTRL_SetAttrMultiMovie, list, 2, nullptr, 1).result, 3u) << "no output list";
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));

    FileCtrlMovieDone done = run(FILE_CTRL_SetAttrMultiMovie, list, 2, out, 1);
    EXPECT_EQ(done.result, 0u);
    ASSERT_EQ(done.left, 1u);
    EXPECT_EQ(out[0], movie(100, 3));
    EXPECT_TRUE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.THM"))) << "only the movie's file";
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00004.MP4")));

    // Protected, it survives a deletion and is listed; unprotected, it goes.
    uint32_t one[1] = {movie(100, 1)};
    FileCtrlMovieDone kept = run(FILE_CTRL_DeleteMultiMovie, one, 1, out);
    EXPECT_EQ(kept.result, 0u);
    EXPECT_EQ(kept.left, 1u);
    EXPECT_FALSE(attributes("MP_ROOT/100ANV01/MAH00001.MP4").empty());
    uint32_t two[1] = {movie(100, 1)};
    done = run(FILE_CTRL_SetAttrMultiMovie, two, 1, out, 0);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.left, 0u);
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));
    EXPECT_EQ(run(FILE_CTRL_DeleteMultiMovie, one, 1, out).left, 0u);
    EXPECT_TRUE(attributes("MP_ROOT/100ANV01/MAH00001.MP4").empty());
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

TEST_F(FileMovie, TheConsolesMovieCommandsProtectAndDeleteTheDefaultList) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-console");
    if (HasFatalFailure()) return;
    auto menu = [](const char* command) {
        const char* argv[] = {command};
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        FILE_CTRL_DbgMenu(1, argv);
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    };
    std::string out = menu("chmodmov");
    EXPECT_NE(out.find("Call FILE_CTRL_SetAttrMultiMovie Default"), std::string::npos) << out;
    EXPECT_NE(out.find("left = 2"), std::string::npos) << out;  // movies 3 and 5 have no file
    EXPECT_TRUE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00004.MP4")));
    out = menu("deletemov");
    EXPECT_NE(out.find("Call FILE_CTRL_DeleteMultiMovie Default"), std::string::npos) << out;
    EXPECT_NE(out.find("left = 3"), std::string::npos) << out;  // every movie with a file is read-only now
    EXPECT_NE(out.find("[0] 0x44190001"), std::string::npos) << out;
    EXPECT_FALSE(attributes("MP_ROOT/100ANV01/MAH00004.MP4").empty());
    EXPECT_TRUE(attributes("MP_ROOT/100ANV01/MAH00001.THM").empty()) << "the thumbnail is not protected";
}

TEST(FileList, NumbersAroundAnObjectComeInKeyOrder) {
    DfmListHeader list{};
    DfmListNode pool[4];
    uint8_t data[4];
    DfmListParam p{&list, pool, 4, 1, data};
    ASSERT_EQ(DFM_ListCreate(&p), DFM_ERR_OK);
    uint8_t on = 1;
    for (uint32_t object : {vx_object(100, 7), vx_object(100, 2), vx_object(101, 1)}) {
        ASSERT_EQ(DFM_ListAdd(&list, object, &on), DFM_ERR_OK);
    }
    uint32_t out[4] = {};
    uint16_t got = 9;
    EXPECT_EQ(FILE_CTRL_GetListNum(&list, vx_object(100, 2), 1, 4, out, &got), 0);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(out[0], vx_object(100, 7));
    EXPECT_EQ(out[1], vx_object(101, 1));
    EXPECT_EQ(FILE_CTRL_GetListNum(&list, vx_object(100, 2), 0, 4, nullptr, &got), 3);
    EXPECT_EQ(FILE_CTRL_GetListNum(nullptr, vx_object(100, 2), 0, 4, out, &got), 3);
    EXPECT_EQ(FILE_CTRL_GetListNum(&list, vx_object(100, 2), 0, 0, out, &got), 3);
}

TEST_F(FileMovie, TheBitmapMarksTheMoviesOfAFolderAndThePathNamesOne) {
    FILE_REQUIRE_MTOOLS();
    boot("fm-bitmap", CardKind::Vx,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"MP_ROOT/100ANV01/MAH00001.MP4", 4096},
          {"MP_ROOT/100ANV01/MAH00002.MP4", 4096}, {"MP_ROOT/100ANV01/MAH00033.MP4", 4096}});
    if (HasFatalFailure()) return;
    using BitmapDone = Done<FileCtrlMovieBitmapDone>;
    auto bitmap = [](uint16_t folder, uint32_t* words, uint32_t count) {
        int before = BitmapDone::count.load();
        FileCtrlMovieBitmapReq req{0, 0, folder, count, words, BitmapDone::callback};
        uint32_t id = 0;
        EXPECT_EQ(FILE_CTRL_GetMovieBitmap(&req, &id), 0);
        EXPECT_TRUE(wait_count(BitmapDone::count, before + 1));
        EXPECT_EQ(BitmapDone::record.id, id);
        return BitmapDone::record;
    };
    uint32_t words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    FileCtrlMovieBitmapDone done = bitmap(100, words, 3);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.folder, 100u);
    EXPECT_EQ(done.words, 3u);
    EXPECT_EQ(words[0], 6u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[2], 0u);
    // A folder that is not on the card: all clear, and no words at all: 3.
    words[0] = 0xFFFFFFFF;
    EXPECT_EQ(bitmap(105, words, 3).result, 0u);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(bitmap(100, words, 0).result, 3u);
    FileCtrlMovieBitmapReq bad{2, 0, 100, 3, words, BitmapDone::callback};
    EXPECT_EQ(FILE_CTRL_GetMovieBitmap(&bad, nullptr), 3);

    char path[FILE_CTRL_PATH_SIZE];
    ASSERT_EQ(FILE_CTRL_GetMovieFilePath(0, 100, 33, path), 0);
    EXPECT_STREQ(path + 1, ":/MP_ROOT/100ANV01/MAH00033.MP4");
    EXPECT_NE(FILE_CTRL_GetMovieFilePath(0, 100, 3, path), 0) << "no such movie";
    EXPECT_EQ(FILE_CTRL_GetMovieFilePath(2, 100, 1, path), 3);

    // The console's rows print the same.
    auto menu = [](std::vector<const char*> argv) {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        FILE_CTRL_DbgMenu(int32_t(argv.size()), argv.data());
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    };
    std::string out = menu({"moviebitmap"});
    EXPECT_NE(out.find("## FILE_CTRL_GetMovieBitmap() OK !!"), std::string::npos) << out;
    EXPECT_NE(out.find("[  0] 0x00000006"), std::string::npos) << out;
    EXPECT_NE(out.find("[  1] 0x00000002"), std::string::npos) << out;
    out = menu({"getmovfilepath", "100", "2"});
    EXPECT_NE(out.find(":/MP_ROOT/100ANV01/MAH00002.MP4"), std::string::npos) << out;
    EXPECT_NE(menu({"getmovfilepath", "100", "5"}).find("Err! = 0x"), std::string::npos);
}

}  // namespace
