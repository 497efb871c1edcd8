// Movies by list end to end: deleting every file of each listed MP4 movie and protecting
// or unprotecting its file, with the movies whose file stayed as it was in the answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fs/dfm/dfm.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "fs/file_ctrl/tests/file_srv_fixture.h"

using namespace filetest;

namespace {

using MovieDone = Done<FileCtrlMovieDone>;

// The movie flag sits on top of the still object's number: the console test below expects
// 0x44190001 for folder 100, file 1. The folder counts for more than the file number, so ascending
// order runs by folder first and by file within it.
uint32_t movie(uint16_t folder, uint16_t file) { return FILE_CTRL_OBJ_MOVIE | vx_object(folder, file); }
// An empty string, which the tests below read as no such file, also gives false. A false result
// alone therefore does not show that the file exists.
bool movie_read_only(const std::string& attrs) { return attrs.find('R') != std::string::npos; }

// The delete and the protect call have the same signature, so one helper posts either of them
// through a function pointer and every list test shares its checks.
class FileMovie : public FileSrvRig {
protected:
    using Post = int32_t (*)(const FileCtrlMovieListReq*, uint32_t*);
    // The counter is read before the post, because the completion may arrive before the post
    // returns. A bad list, count or setting is still accepted by the post, which returns 0, and
    // the refusal comes as the completion's result; tests of refusals can therefore use this
    // helper too. The checks are EXPECT because a function that returns a value cannot use ASSERT.
    // The record comes back as a copy, so the next request does not change a result already held.
    // The caller's list may come back reordered.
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
    // The cases rely on this layout: movie 1 has a thumbnail, movie 2 is read-only, movie 3 is
    // missing, movie 4 is a lone writable file, and there is no movie folder 101. The photo under
    // DCIM is there to show that movie requests leave it alone.
    void boot_movies(const std::string& name) {
        boot(name, CardKind::Vx,
             {{"DCIM/100VXDCF/DSC00001.JPG"}, {"MP_ROOT/100ANV01/MAH00001.MP4", 4096},
              {"MP_ROOT/100ANV01/MAH00001.THM", 512}, read_only({"MP_ROOT/100ANV01/MAH00002.MP4", 4096}),
              {"MP_ROOT/100ANV01/MAH00004.MP4", 4096}});
    }
};

// One list holds each kind of entry a deletion can meet: a removable movie with a thumbnail, a
// read-only one, a missing file and a missing folder.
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
    // Sorted, the list is 100/1, 100/2, 100/3, 101/1. The first is removed, the second is kept for
    // its read-only bit, and the last two have nothing to delete, so only 100/2 counts as left.
    FileCtrlMovieDone done = run(FILE_CTRL_DeleteMultiMovie, list, 4, out);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.out, out);
    // This has to stop the case on failure, as out[0] only means something when an entry was
    // listed.
    ASSERT_EQ(done.left, 1u);
    EXPECT_EQ(out[0], movie(100, 2)) << std::hex << out[0];
    EXPECT_EQ(list[0], movie(100, 1)) << "sorted in place";
    std::string files = listing();
    // The name is searched without its extension, so a leftover thumbnail would fail this as well
    // as a leftover movie.
    EXPECT_EQ(files.find("MAH00001"), std::string::npos) << files;
    EXPECT_NE(files.find("MAH00002.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("MAH00004.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("DSC00001.JPG"), std::string::npos) << files;
    uint32_t done_count = 0, total = 0;
    file_ctrl_GetProgressCounts(&done_count, &total);
    // Progress counts list entries and not removed files: the kept movie and the two missing ones
    // count as done, which gives 4 of 4 although one movie went.
    EXPECT_EQ(done_count, 4u);
    EXPECT_EQ(total, 4u);
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

// A movie that is gone is no movie left, wherever it stands in the sorted list; for the
// protection it is one whose file stayed as it was.
TEST_F(FileMovie, AMissingMovieAtTheHeadOfTheListIsNotLeftByADeletion) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-head");
    if (HasFatalFailure()) return;
    uint32_t out[2] = {};
    // Given as 4, 3 and sorted to 3, 4, so the missing movie is the first one handled.
    uint32_t protect[2] = {movie(100, 4), movie(100, 3)};
    FileCtrlMovieDone marked = run(FILE_CTRL_SetAttrMultiMovie, protect, 2, out, 1);
    EXPECT_EQ(marked.result, 0u);
    ASSERT_EQ(marked.left, 1u);
    EXPECT_EQ(out[0], movie(100, 3));
    EXPECT_TRUE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00004.MP4")));
    // The bit set above has to go first, or the deletion below would keep movie 4 and list it as
    // left.
    uint32_t clear[1] = {movie(100, 4)};
    EXPECT_EQ(run(FILE_CTRL_SetAttrMultiMovie, clear, 1, out, 0).left, 0u);

    // With the output cleared, the later check for zero shows that the deletion wrote no entry,
    // beyond reporting a count of 0.
    out[0] = out[1] = 0;
    uint32_t list[2] = {movie(100, 4), movie(100, 3)};
    FileCtrlMovieDone done = run(FILE_CTRL_DeleteMultiMovie, list, 2, out);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.left, 0u) << std::hex << out[0];
    EXPECT_EQ(out[0], 0u);
    EXPECT_TRUE(attributes("MP_ROOT/100ANV01/MAH00004.MP4").empty());
    // Here the missing folder is the whole list, so no other movie's success can hide an error
    // from it.
    uint32_t gone[1] = {movie(101, 1)};
    done = run(FILE_CTRL_DeleteMultiMovie, gone, 1, out);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.left, 0u) << "a movie whose folder is not there";
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

// The refused calls come first, while movie 1 is still writable, so the attribute check after them
// shows that they changed nothing.
TEST_F(FileMovie, ProtectingAListSetsTheMovieFilesBitAndListsAMovieWithoutFile) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-protect");
    if (HasFatalFailure()) return;
    uint32_t out[2] = {};
    uint32_t list[2] = {movie(100, 3), movie(100, 1)};
    EXPECT_EQ(run(FILE_CTRL_SetAttrMultiMovie, list, 2, out, 7).result, 3u) << "a setting other than 0 or 1";
    EXPECT_EQ(run(FILE_CTRL_SetAttrMultiMovie, list, 2, nullptr, 1).result, 3u) << "no output list";
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));

    // Movie 1 gets the bit and movie 3 has no file to change. Unlike a deletion, protection
    // reports a missing movie as left.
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
    // The count of 1 says the movie was reported; this shows that its file is really still on the
    // card.
    EXPECT_FALSE(attributes("MP_ROOT/100ANV01/MAH00001.MP4").empty());
    uint32_t two[1] = {movie(100, 1)};
    done = run(FILE_CTRL_SetAttrMultiMovie, two, 1, out, 0);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.left, 0u);
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));
    // The list from the refused deletion can be used again, since sorting a single entry cannot
    // change it.
    EXPECT_EQ(run(FILE_CTRL_DeleteMultiMovie, one, 1, out).left, 0u);
    EXPECT_TRUE(attributes("MP_ROOT/100ANV01/MAH00001.MP4").empty());
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}

// The media server names drive 0 in either slot: the movies are the mounted card's, in the SD
// slot (the file server's drive 1) as in the Vexa Card slot. Protected, a movie stays and is
// listed; the others go with every file of theirs, and the folder's table follows.
class FileMovieSlot : public FileMovie, public ::testing::WithParamInterface<CardKind> {};

// The object numbers are built the same way for both slots, and the numbers in the answer are
// compared in that same form. An SD card's movie must therefore be found, and also reported, under
// the drive 0 name.
TEST_P(FileMovieSlot, AMovieNamedOnDriveZeroIsTheMountedCards) {
    FILE_REQUIRE_MTOOLS();
    const CardKind kind = GetParam();
    boot(kind == CardKind::Sd ? "fm-slot-sd" : "fm-slot-vx", kind,
         {{"DCIM/100VXDCF/DSC00001.JPG"}, {"MP_ROOT/100ANV01/MAH00001.MP4", 4096},
          {"MP_ROOT/100ANV01/MAH00002.MP4", 4096}, {"MP_ROOT/100ANV01/MAH00002.THM", 512}});
    if (HasFatalFailure()) return;
    uint32_t out[2] = {};
    // Movie 1 is protected before the deletion so that the mixed list has one movie to keep and
    // one to remove.
    uint32_t protect[1] = {movie(100, 1)};
    FileCtrlMovieDone marked = run(FILE_CTRL_SetAttrMultiMovie, protect, 1, out, 1);
    EXPECT_EQ(marked.result, 0u);
    EXPECT_EQ(marked.left, 0u) << std::hex << out[0];
    EXPECT_TRUE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));

    uint32_t list[2] = {movie(100, 2), movie(100, 1)};
    FileCtrlMovieDone done = run(FILE_CTRL_DeleteMultiMovie, list, 2, out);
    EXPECT_EQ(done.result, 0u);
    ASSERT_EQ(done.left, 1u);
    EXPECT_EQ(out[0], movie(100, 1)) << std::hex << out[0];
    std::string files = listing();
    EXPECT_EQ(files.find("MAH00002"), std::string::npos) << files;
    EXPECT_NE(files.find("MAH00001.MP4"), std::string::npos) << files;
    EXPECT_NE(files.find("DSC00001.JPG"), std::string::npos) << files;
    // The listing shows only what is on the card, so the DCF manager is asked as well: its table
    // must have dropped movie 2. The drive comes from file_img_RecDfmDrive because the slot
    // changes with the parameter.
    EXPECT_EQ(DFM_MovIsObjectExist(file_img_RecDfmDrive(), 100, 2), 0u) << "the folder's table";

    uint32_t clear[1] = {movie(100, 1)};
    EXPECT_EQ(run(FILE_CTRL_SetAttrMultiMovie, clear, 1, out, 0).left, 0u);
    EXPECT_FALSE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00001.MP4")));
    uint32_t one[1] = {movie(100, 1)};
    EXPECT_EQ(run(FILE_CTRL_DeleteMultiMovie, one, 1, out).left, 0u);
    EXPECT_TRUE(attributes("MP_ROOT/100ANV01/MAH00001.MP4").empty());
    std::string fsck_out;
    EXPECT_EQ(fsck(&fsck_out), 0) << fsck_out;
}
INSTANTIATE_TEST_SUITE_P(Slots, FileMovieSlot, ::testing::Values(CardKind::Vx, CardKind::Sd),
                         [](const ::testing::TestParamInfo<CardKind>& info) {
                             // GoogleTest needs a unique name of letters and digits for each
                             // parameter; these two become part of the test names.
                             return std::string(info.param == CardKind::Sd ? "SdSlot" : "VexaCardSlot");
                         });

// The file detail of a movie: whether its file is read-only, as the media server asks it.
TEST_F(FileMovie, TheFileDetailSaysWhetherAMoviesFileIsProtected) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-detail");
    if (HasFatalFailure()) return;
    using DetailDone = Done<FileCtrlFileDetailDone>;
    // Waits for the server to settle before returning, so that each query in the table below
    // starts with no earlier one still running.
    auto detail = [&](uint32_t object) {
        int before = DetailDone::count.load();
        FileCtrlFileDetailReq req{object, DetailDone::callback};
        uint32_t id = 0;
        EXPECT_EQ(FILE_CTRL_GetFileDetail(&req, &id), 0);
        EXPECT_TRUE(wait_count(DetailDone::count, before + 1));
        EXPECT_EQ(DetailDone::record.id, id);
        EXPECT_TRUE(settled());
        return DetailDone::record;
    };
    // A protect value of 2 goes with every failed lookup, so it cannot be mistaken for an
    // unprotected 0. The result then tells the failures apart: 2 for a missing file in an existing
    // folder, 3 when the folder or the file number cannot be selected.
    struct Case {
        uint32_t object;
        uint32_t protect, result;
    } cases[] = {
        {movie(100, 2), 1, 0},  // read-only on the card
        {movie(100, 1), 0, 0},
        {movie(100, 4), 0, 0},
        {movie(100, 3), 2, 2},  // no such movie
        {movie(101, 1), 2, 3},  // no such folder: the DCF manager refuses its selection
        {movie(100, 0), 2, 3},  // a folder, not a movie
    };
    for (const Case& c : cases) {
        FileCtrlFileDetailDone d = detail(c.object);
        EXPECT_EQ(d.protect, c.protect) << std::hex << c.object;
        EXPECT_EQ(d.result, c.result) << std::hex << c.object;
    }
    // Protected through the server, the detail follows.
    uint32_t out[1] = {};
    uint32_t list[1] = {movie(100, 4)};
    // Movie 4 read 0 in the table above, so the 1 expected next can only come from this request.
    ASSERT_EQ(run(FILE_CTRL_SetAttrMultiMovie, list, 1, out, 1).result, 0u);
    EXPECT_EQ(detail(movie(100, 4)).protect, 1u);
    // A null request is refused by the call itself, so there is no completion to wait for.
    EXPECT_EQ(FILE_CTRL_GetFileDetail(nullptr, nullptr), 3);
    // Folder 100, file 2 is the movie that is read-only from the start, hence the protect:1 in the
    // expected text.
    const char* argv[] = {"getdetail", "100", "2"};
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    // The text is collected as soon as the menu returns, so the case counts on the command having
    // waited for its callback to print.
    FILE_CTRL_DbgMenu(3, argv);
    std::fflush(stdout);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[FileSrv Debug]****CALL BACK***** DebugGetObjectDetail \n protect:1  operationID:"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find(" result:0 \n"), std::string::npos) << printed;
}

TEST_F(FileMovie, TheConsolesMovieCommandsProtectAndDeleteTheDefaultList) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-console");
    if (HasFatalFailure()) return;
    // Flushing before and after the command keeps earlier buffered text out of the capture and
    // brings the command's own text into it.
    auto menu = [](const char* command) {
        const char* argv[] = {command};
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        FILE_CTRL_DbgMenu(1, argv);
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    };
    // The default list also names movies 3 and 5, so 2 are left; movies 1, 2 and 4 now carry the
    // read-only bit.
    std::string out = menu("chmodmov");
    EXPECT_NE(out.find("Call FILE_CTRL_SetAttrMultiMovie Default"), std::string::npos) << out;
    EXPECT_NE(out.find("left = 2"), std::string::npos) << out;  // movies 3 and 5 have no file
    EXPECT_TRUE(movie_read_only(attributes("MP_ROOT/100ANV01/MAH00004.MP4")));
    // Runs on the state the protection left. The three protected movies are listed and the two
    // missing ones are not, so the count changes from 2 to 3.
    out = menu("deletemov");
    EXPECT_NE(out.find("Call FILE_CTRL_DeleteMultiMovie Default"), std::string::npos) << out;
    EXPECT_NE(out.find("left = 3"), std::string::npos) << out;  // every movie with a file is read-only now
    EXPECT_NE(out.find("[0] 0x44190001"), std::string::npos) << out;
    EXPECT_FALSE(attributes("MP_ROOT/100ANV01/MAH00004.MP4").empty());
    // The read-only bit holds back only the file that carries it: movie 1 stays while its writable
    // thumbnail is deleted.
    EXPECT_TRUE(attributes("MP_ROOT/100ANV01/MAH00001.THM").empty()) << "the thumbnail is not protected";
}

// Needs no card or server, since the list is built in local memory with room for four entries.
TEST(FileList, NumbersAroundAnObjectComeInKeyOrder) {
    DfmListHeader list{};
    DfmListNode pool[4];
    uint8_t data[4];
    DfmListParam p{&list, pool, 4, 1, data};
    ASSERT_EQ(DFM_ListCreate(&p), DFM_ERR_OK);
    uint8_t on = 1;
    // Added out of order on purpose; by key they stand as 100/2, 100/7, 101/1.
    for (uint32_t object : {vx_object(100, 7), vx_object(100, 2), vx_object(101, 1)}) {
        ASSERT_EQ(DFM_ListAdd(&list, object, &on), DFM_ERR_OK);
    }
    uint32_t out[4] = {};
    // Starts at a value the call cannot produce here, so an output that was never written would
    // show.
    uint16_t got = 9;
    // The starting object is not part of the answer. Four numbers are asked for but only two
    // follow 100/2, so the count comes back as 2, and the search runs on into folder 101.
    EXPECT_EQ(FILE_CTRL_GetListNum(&list, vx_object(100, 2), 1, 4, out, &got), 0);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(out[0], vx_object(100, 7));
    EXPECT_EQ(out[1], vx_object(101, 1));
    // A null output, a null list and a request for zero numbers are each refused with 3.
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
    // The words pointer is handed to the request, so the array must stay alive until the
    // completion; waiting here ensures that for callers.
    auto bitmap = [](uint16_t folder, uint32_t* words, uint32_t count) {
        int before = BitmapDone::count.load();
        FileCtrlMovieBitmapReq req{0, 0, folder, count, words, BitmapDone::callback};
        uint32_t id = 0;
        EXPECT_EQ(FILE_CTRL_GetMovieBitmap(&req, &id), 0);
        EXPECT_TRUE(wait_count(BitmapDone::count, before + 1));
        EXPECT_EQ(BitmapDone::record.id, id);
        return BitmapDone::record;
    };
    // All bits start set, so words without movies pass only if the server clears them.
    uint32_t words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    FileCtrlMovieBitmapDone done = bitmap(100, words, 3);
    EXPECT_EQ(done.result, 0u);
    EXPECT_EQ(done.folder, 100u);
    EXPECT_EQ(done.words, 3u);
    // Movie n is bit n % 32 of word n / 32. Movies 1 and 2 give 2 + 4 = 6 in word 0, and movie 33
    // gives bit 1 of word 1, which is 2. Bit 0 of word 0 would be number 0, which no movie has
    // here.
    EXPECT_EQ(words[0], 6u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(words[2], 0u);
    // A folder that is not on the card: all clear, and no words at all: 3.
    words[0] = 0xFFFFFFFF;
    EXPECT_EQ(bitmap(105, words, 3).result, 0u);
    EXPECT_EQ(words[0], 0u);
    // A request for no words is accepted by the post and fails in its completion, unlike the one
    // below, which the call refuses directly.
    EXPECT_EQ(bitmap(100, words, 0).result, 3u);
    FileCtrlMovieBitmapReq bad{2, 0, 100, 3, words, BitmapDone::callback};
    EXPECT_EQ(FILE_CTRL_GetMovieBitmap(&bad, nullptr), 3);

    char path[FILE_CTRL_PATH_SIZE];
    ASSERT_EQ(FILE_CTRL_GetMovieFilePath(0, 100, 33, path), 0);
    // The comparison starts after the drive letter, so the case does not depend on which letter
    // the server uses.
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

namespace {

// A failed open leaves the stream not good, so it gives -1 as well. The file is closed on return,
// before a caller runs a tool on it, and an older file of that name is replaced.
int write_host_file(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return out.good() ? 0 : -1;
}

// A small JPEG from cjpeg, with the three Exif dates of 2001 when `dated`.
std::vector<uint8_t> thumbnail_jpeg(bool dated) {
    // Both variants use the same two host files, so each call overwrites the last one's. The bytes
    // are read back before returning, which keeps earlier results valid.
    const std::string ppm = sys::root() + "/thm.ppm", jpg = sys::root() + "/thm.jpg";
    std::vector<uint8_t> image;
    // A binary PPM header for 16 by 12 pixels with a maximum of 255, so exactly 16 * 12 * 3 = 576
    // colour bytes must follow.
    const std::string head = "P6 16 12 255\n";
    image.assign(head.begin(), head.end());
    for (int i = 0; i < 16 * 12 * 3; ++i) image.push_back(uint8_t(i * 7));
    // Any failed step gives an empty vector, which the caller has to check before using the
    // picture.
    if (write_host_file(ppm, image) != 0 || fsystest::run("cjpeg -quality 75 " + ppm + " > " + jpg) != 0) return {};
    if (dated && fsystest::run("exiftool -q -overwrite_original -DateTimeOriginal='2001:01:01 00:00:00' "
                               "-CreateDate='2001:01:01 00:00:00' -ModifyDate='2001:01:01 00:00:00' " + jpg) != 0) {
        return {};
    }
    return fsystest::host_file(jpg);
}

}  // namespace

// Request 48: a recorded MP4 movie's thumbnail carries the recording date in its three Exif
// dates, every other byte as given; one without Exif dates is written unchanged, over the
// old file; a record without data is refused at once.
TEST_F(FileMovie, AMovieThumbnailIsWrittenWithTheRecordingDateInItsExifDates) {
    FILE_REQUIRE_MTOOLS();
    FSYS_REQUIRE_TOOLS("cjpeg", "exiftool");
    boot_movies("fm-thm");
    if (HasFatalFailure()) return;
    std::vector<uint8_t> dated = thumbnail_jpeg(true), plain = thumbnail_jpeg(false);
    ASSERT_FALSE(dated.empty());
    ASSERT_FALSE(plain.empty());
    // The request keeps only a pointer to the picture, so the vector must outlive the completion
    // and must not be resized before it.
    auto record = [](const char* path, std::vector<uint8_t>* data) {
        FileCtrlMp4ThmReq req{};
        std::snprintf(req.path, sizeof req.path, "%s", path);
        req.data = data->data();
        req.size = uint32_t(data->size());
        req.date = FileCtrlRecDate{2008, 7, 15, 10, 20, 30, 0};
        req.callback = Done<FileCtrlDone>::callback;
        return req;
    };
    auto write = [](const FileCtrlMp4ThmReq& req) {
        int before = Done<FileCtrlDone>::count.load();
        uint32_t id = 0;
        EXPECT_EQ(FILE_CTRL_RecMp4Thm(&req, &id), 0);
        EXPECT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
        EXPECT_EQ(Done<FileCtrlDone>::record.id, id);
        return Done<FileCtrlDone>::record.result;
    };
    // The request gets a writable pointer to this picture, so the comparison below uses a copy
    // taken beforehand.
    std::vector<uint8_t> given = dated;
    EXPECT_EQ(write(record("A:/MP_ROOT/100ANV01/MAH00004.THM", &dated)), 0u);
    std::vector<uint8_t> written = card_file("MP_ROOT/100ANV01/MAH00004.THM");
    // Equal sizes are required before the loop, which indexes both vectors by the same position.
    ASSERT_EQ(written.size(), given.size());
    size_t changed = 0;
    for (size_t i = 0; i < given.size(); ++i) changed += written[i] != given[i];
    EXPECT_GT(changed, 0u);
    // An Exif date has 19 characters, so three dates allow at most 57 changes. From 2001:01:01
    // 00:00:00 to 2008:07:15 10:20:30, 7 characters differ in each, 21 in all.
    EXPECT_LE(changed, 3u * 19u) << "only the three dates' characters";
    const std::string copy = sys::root() + "/written.thm";
    ASSERT_EQ(write_host_file(copy, written), 0);
    std::string dates;
    // Read back by an independent tool, which shows that the changed bytes are in the right
    // fields. With -s3 it prints bare values, one to a line.
    ASSERT_EQ(fsystest::run("exiftool -s3 -d '%Y:%m:%d %H:%M:%S' -ModifyDate -DateTimeOriginal -CreateDate " + copy,
                            &dates), 0);
    EXPECT_EQ(dates, "2008:07:15 10:20:30\n2008:07:15 10:20:30\n2008:07:15 10:20:30\n");

    std::vector<uint8_t> unchanged = plain;
    // This thumbnail already exists with 512 bytes, so an exact match also shows that nothing of
    // the old file remains. Movie 4 above had none, which covers creating one.
    EXPECT_EQ(write(record("A:/MP_ROOT/100ANV01/MAH00001.THM", &plain)), 0u);
    EXPECT_EQ(card_file("MP_ROOT/100ANV01/MAH00001.THM"), unchanged) << "no Exif dates, written as given";

    FileCtrlMp4ThmReq empty = record("A:/MP_ROOT/100ANV01/MAH00002.THM", &plain);
    empty.data = nullptr;
    uint32_t id = 0;
    EXPECT_EQ(FILE_CTRL_RecMp4Thm(&empty, &id), 3);
    std::string out;
    EXPECT_EQ(fsck(&out), 0) << out;
}

// The next MP4 recording's numbers: the card's folder is not today's, so the recording takes
// a new folder's first number; a look takes nothing. Once the MP4 folders are made and the
// recording hands its numbers back, the next one follows. Bad drives clear the outputs.
TEST_F(FileMovie, TheNextRecordingsNumbersFollowTheMadeFolderAndTheLastRecording) {
    FILE_REQUIRE_MTOOLS();
    boot_movies("fm-numbers");
    if (HasFatalFailure()) return;
    uint32_t valid = 9, folder = 9, file = 9;
    // The second round must give the same numbers as the first, which shows that asking reserves
    // nothing. Folder 100 has files up to 4, yet the answer is 101 and 1, not 100 and 5.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(FILE_CTRL_GetFolderNoInfo(0, &valid, &folder, &file), 0);
        EXPECT_EQ(valid, 1u);
        EXPECT_EQ(folder, 101u);
        EXPECT_EQ(file, 1u);
    }
    FileCtrlDriveReq req{0, Done<FileCtrlDone>::callback};
    int before = Done<FileCtrlDone>::count.load();
    uint32_t id = 0;
    ASSERT_EQ(FILE_CTRL_MakeFolders(&req, &id), 0);
    ASSERT_TRUE(wait_count(Done<FileCtrlDone>::count, before + 1));
    EXPECT_EQ(Done<FileCtrlDone>::record.result, 0u);
    ASSERT_TRUE(settled());
    // Making the folder uses up no file number, so the answer is still file 1 in folder 101.
    ASSERT_EQ(FILE_CTRL_GetFolderNoInfo(0, &valid, &folder, &file), 0);
    EXPECT_EQ(folder, 101u);
    EXPECT_EQ(file, 1u);
    uint32_t room = 0;
    ASSERT_EQ(FILE_CTRL_GetMovieRemain(0, &room), 0);
    EXPECT_GT(room, 0u);
    // Reports file 1 of folder 101 as recorded, although no such file was written; the next answer
    // therefore moves to 2 on the strength of this call.
    ASSERT_EQ(FILE_CTRL_SetRecNumbers(0, 101, 1), 0);
    ASSERT_EQ(FILE_CTRL_GetFolderNoInfo(0, &valid, &folder, &file), 0);
    EXPECT_EQ(folder, 101u);
    EXPECT_EQ(file, 2u);
    valid = folder = file = 9;
    EXPECT_EQ(FILE_CTRL_GetFolderNoInfo(2, &valid, &folder, &file), 3);
    // The three values are unsigned and were set to 9, so a sum of 0 shows that the refused call
    // cleared each of them.
    EXPECT_EQ(valid + folder + file, 0u);
    EXPECT_EQ(FILE_CTRL_GetFolderNoInfo(0, nullptr, &folder, &file), 3);
    EXPECT_EQ(FILE_CTRL_SetRecNumbers(2, 101, 7), 3);
}
