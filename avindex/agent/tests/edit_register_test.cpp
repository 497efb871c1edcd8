// The editor's registration of contents on a sandbox index: category and date folders
// made or reused, the content entries with their times, sizes, profiles and file names as
// the index keeps them (read back from the written file), and the entry cache kept in step.
#include <cstring>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_register_test {

// Registers stills, movies and clips through the editor on a sandbox index and checks that the
// returned position, the index and the entry cache agree. The fixture builds the dates and times
// and passes them to the registration, and its lookup helpers walk from the root through the top
// folder and a category to the date folders and their contents. The tests share the editor, its
// cache and the last built times, so the order of registrations within a test decides the numbers
// expected. Mode 0 is used where contents arrive in order of time, mode 1 where they must be
// sorted into place. The later tests call the time searches directly and check what a refused
// registration leaves behind.
class AviEditRegister : public AviEditorCase {
protected:
    // A still of the day at the second given (local time, zone +9:00), file times an hour
    // before, through the profile and time builders.
    uint32_t still(uint8_t day, uint8_t second, const char* name, qmf_AviEntryId* content, avi_ContentPosition* id,
                   uint8_t* created, uint32_t seamless = 0) {
        // The size is past 32 bits so that both of its stored words are non-zero: 0x200000123 must
        // come back as high word 2 and low word 0x123.
        const avi_StillDescription d{640, 480, 0x200000123ull};
        avi_ContentRegInfo info{};
        uint32_t r = avi_edit_MakeStillRegInfo(editor_, &d, name, &info);
        if (r != 0) return r;
        info.seamless = seamless;
        return reg(info, day, second, 0, content, id, created);
    }
    // Returns the first failure. If the times cannot be built, the registration is not reached and
    // the caller's outputs keep the values they had, which is why the tests preset them. The month
    // comes last with a default, as only the test that crosses a month passes it.
    uint32_t reg(const avi_ContentRegInfo& info, uint8_t day, uint8_t second, uint32_t mode, qmf_AviEntryId* content,
                 avi_ContentPosition* id, uint8_t* created, uint8_t month = 3) {
        // The first field is the zone in minutes, so 540 is +9:00. This local date is used twice:
        // for the content's times and, passed on its own, as the date the content is registered
        // under.
        const avi_DateTime local{540, 2009, month, day, 12, 0, second};
        const avi_DateTime file{0, 2009, month, day, 2, 0, second};
        const avi_ContentDateTimes dates{local, file, file, local, local};
        uint32_t r = avi_edit_MakeContentTimes(editor_, &dates, &times_);
        if (r != 0) return r;
        return avi_edit_RegisterContent(editor_, &info, &local, &times_, mode, content, id, created);
    }
    std::vector<qmf_AviEntryId> folders(qmf_AviEntryId parent) {
        uint32_t n = 0;
        // The helpers that return a value use EXPECT, because the ASSERT macros contain a plain
        // return and do not compile in them. A failure here is recorded and the test runs on, so
        // callers must cope with an empty result.
        EXPECT_EQ(qmf_AviApi_GetChildFolderCount(index(), parent, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        // An empty vector may give a null data pointer, so the list is asked for only when there
        // is something to fetch.
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetChildFolderList(index(), parent, 0, n, ids.data()), 0u); }
        return ids;
    }
    // The flag chooses between two lists of the same folder by whether the contents carry a file
    // name, not by their kind: stills registered with a name are read through the movie calls, and
    // clips without one through the still calls.
    std::vector<qmf_AviEntryId> contents(qmf_AviEntryId folder, bool named) {
        uint32_t n = 0;
        auto count = named ? qmf_AviApi_GetMovieContentCount : qmf_AviApi_GetStillContentCount;
        auto list = named ? qmf_AviApi_GetMovieContentList : qmf_AviApi_GetStillContentList;
        EXPECT_EQ(count(index(), folder, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(list(index(), folder, 0, n, ids.data()), 0u); }
        return ids;
    }
    // The category folder of a folder code under the root's only folder.
    qmf_AviEntryId category(uint8_t code) {
        // Searches the index itself and not the cache, so that a test can compare the two. It
        // returns 0 when no folder has the code, and the first match otherwise; a second folder
        // with the same code would show only in a count of the folders.
        std::vector<qmf_AviEntryId> top = folders(root());
        EXPECT_EQ(top.size(), 1u) << "the root holds the top folder only";
        if (top.empty()) return 0;
        for (qmf_AviEntryId f : folders(top[0])) {
            uint8_t c = 0;
            EXPECT_EQ(qmf_AviApi_GetFolderCode(index(), f, &c), 0u);
            if (c == code) return f;
        }
        return 0;
    }
    qmf_AviEntryId root() {
        qmf_AviEntryId r = 0;
        EXPECT_EQ(avi_sdk_GetRootEntry(&owner_, &r), 0u);
        return r;
    }
    // Keeps the times of the last reg() call. The refusal test passes them again when it calls the
    // editor directly, so such a call needs a reg() before it.
    avi_ContentTimes times_{};
};

TEST_F(AviEditRegister, StillsOfOneDayShareTheirDateFolderAndALaterDayOpensTheNext) {
    // The content number starts again at 1 in a new date folder. The fourth row changes the
    // directory in the file name but not the day and still lands in folder 2, so the date alone
    // chooses the folder. The leading byte of a name is its root code; the literal is split after
    // it because a hex escape would otherwise take in the digits that follow.
    struct {
        uint8_t day, second;
        const char* name;
        uint32_t folderId, contentId;
        uint8_t created;
    } cases[] = {
        {5, 1, "\x02" "100MSDCF/DSC00001.JPG", 1, 1, 1},
        {5, 2, "\x02" "100MSDCF/DSC00002.JPG", 1, 2, 0},
        {6, 3, "\x02" "100MSDCF/DSC00003.JPG", 2, 1, 1},
        {6, 4, "\x02" "101MSDCF/DSC00004.JPG", 2, 2, 0},
    };
    qmf_AviEntryId made[4] = {};
    for (uint32_t i = 0; i < 4; ++i) {
        const auto& c = cases[i];
        // The outputs start at 9, a value no row expects, so an output left unwritten fails the
        // checks below.
        avi_ContentPosition id{9, 9};
        uint8_t created = 9;
        ASSERT_EQ(still(c.day, c.second, c.name, &made[i], &id, &created), 0u) << c.name;
        EXPECT_NE(made[i], 0u);
        EXPECT_EQ(id.dateNumber, c.folderId) << c.name;
        EXPECT_EQ(id.contentNumber, c.contentId) << c.name;
        EXPECT_EQ(created, c.created) << c.name;
        EXPECT_EQ(avi_cache_GetLastContent(editor_->values.pEntryCache, 0), made[i]);
        EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 0), i + 1);
    }
    avi_EntryCache* cache = editor_->values.pEntryCache;
    EXPECT_EQ(avi_cache_GetDateNum(cache, 0), 2u);
    // Midnight is compared with contents registered at noon: the cache's check goes by the date
    // and ignores the time of day.
    const avi_DateTime day6{540, 2009, 3, 6, 0, 0, 0};
    EXPECT_EQ(avi_cache_IsLastFolderDate(cache, 0, &day6), 1u);
    EXPECT_EQ(avi_cache_GetLastMovie(cache, 0), 0u) << "a still is no movie";
    const qmf_AviEntryId dcf = avi_cache_GetCategoryFolder(cache, 0);
    ASSERT_NE(dcf, 0u);

    // What the index keeps, read back from its file.
    reread();
    // The entry ids taken before the file was read back are compared with those found after it, so
    // ids must survive writing and reading.
    ASSERT_EQ(category(2), dcf) << "the DCF category has folder code 2";
    char name[253] = {};
    ASSERT_EQ(qmf_AviApi_GetIndexString(index(), 2, name), 0u);
    EXPECT_STREQ(name, "DCIM");
    uint32_t found = 0, count = 0;
    ASSERT_EQ(qmf_AviApi_GetFolderWordValue(index(), dcf, &found, &count), 0u);
    EXPECT_EQ(count, 4u) << "the category's content count";
    const std::vector<qmf_AviEntryId> dates = folders(dcf);
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[1], avi_cache_GetLastDateFolder(cache, 0));
    // The counter runs on across both date folders, so the entries must come back in the order of
    // registration: two from day 5, then two from day 6. The check against 4 inside the loop keeps
    // a surplus entry from indexing past the tables, and the one after the loop catches a missing
    // entry.
    uint32_t i = 0;
    for (qmf_AviEntryId date : dates) {
        uint16_t zone = 0;
        ASSERT_EQ(qmf_AviApi_GetEntryUserCode(index(), date, &zone), 0u);
        EXPECT_EQ(int16_t(zone), 540) << "the date folder keeps the date's zone";
        for (qmf_AviEntryId content : contents(date, true)) {
            ASSERT_LT(i, 4u);
            EXPECT_EQ(content, made[i]);
            uint8_t root = 0;
            // The relative name fills all 21 bytes (8 for the directory, the slash, 12 for the
            // file), which leaves no room for a terminator. The strings are therefore built with
            // an explicit length, and the expected one skips the root code in front.
            uint8_t rel[21] = {};
            ASSERT_EQ(qmf_AviApi_GetContentStringData(index(), content, &root, rel), 0u);
            EXPECT_EQ(root, 2u);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(rel), 21), std::string(cases[i].name + 1, 21));
            // The values expected to be 0 start at 9, so that a getter which writes nothing is
            // noticed.
            uint32_t created = 0, w46 = 0, w50 = 0, high = 0, low = 0, duration = 9;
            uint16_t profile = 0, nibble = 0, state = 9;
            ASSERT_EQ(qmf_AviApi_GetContentCreationTime(index(), content, &created), 0u);
            ASSERT_EQ(qmf_AviApi_GetContentWord46(index(), content, &w46), 0u);
            ASSERT_EQ(qmf_AviApi_GetContentWord50(index(), content, &w50), 0u);
            // In spite of its name this call gives the 64-bit data size in two words. The playing
            // time comes from the call for word 32, which is 0 for a still.
            ASSERT_EQ(qmf_AviApi_GetContentDuration(index(), content, &high, &low), 0u);
            ASSERT_EQ(qmf_AviApi_GetContentWord32(index(), content, &duration), 0u);
            ASSERT_EQ(qmf_AviApi_GetContentRecordNumber(index(), content, &profile), 0u);
            ASSERT_EQ(qmf_AviApi_GetContentFlagNibble(index(), content, &nibble), 0u);
            ASSERT_EQ(qmf_AviApi_GetContentFlagBits6(index(), content, &state), 0u);
            // local 12:00 at +9:00 is 03:00 UTC; the file times stand as given (02:00)
            EXPECT_EQ(w46 + 3600, created) << cases[i].name;
            EXPECT_EQ(w50, w46);
            EXPECT_EQ(high, 2u) << "the size's high word";
            EXPECT_EQ(low, 0x123u);
            EXPECT_EQ(duration, 0u);
            EXPECT_EQ(profile, 1u) << "the 640x480 row, registered by the first still";
            EXPECT_EQ(nibble, 2u) << "a still's class";
            EXPECT_EQ(state, 0u);
            ++i;
        }
    }
    EXPECT_EQ(i, 4u);
}

TEST_F(AviEditRegister, MoviesBecomeTheLastMovieButAParentAndItsPortionsKeepTheirPlaces) {
    avi_ContentRegInfo movie{};
    movie.kind = 1;
    movie.rootCode = 1;
    std::strcpy(movie.relName, "PRG001.MOD");
    movie.dataSize = 1000;
    movie.duration = 90000;
    // The flags say whether a registration moves the cache's last content, moves its last movie
    // and adds to its content count.
    struct {
        uint32_t regType;
        bool lastContent, lastMovie, counted;
    } cases[] = {
        {0, true, true, true},     // an ordinary movie
        {2, true, false, true},    // the parent of a multi-file recording
        {3, false, true, false},   // one of its parts
        {4, false, true, false},
        {0, true, true, true},
    };
    avi_EntryCache* cache = editor_->values.pEntryCache;
    uint32_t counted = 0;
    // Traced through the rows: the first movie becomes both last content and last movie, count 1.
    // The parent takes over last content only, count 2. The two parts move last movie in turn
    // while the parent stays last content, and the count stays 2. The final movie takes both
    // places, count 3.
    for (const auto& c : cases) {
        movie.regType = c.regType;
        // Read before the registration, since a row whose flag is false expects the old value to
        // be still there afterwards.
        const qmf_AviEntryId lastContent = avi_cache_GetLastContent(cache, 1), lastMovie = avi_cache_GetLastMovie(cache, 1);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        ASSERT_EQ(reg(movie, 7, 0, 0, &content, &id, &created), 0u) << c.regType;
        if (c.counted) ++counted;
        EXPECT_EQ(avi_cache_GetLastContent(cache, 1), c.lastContent ? content : lastContent) << c.regType;
        EXPECT_EQ(avi_cache_GetLastMovie(cache, 1), c.lastMovie ? content : lastMovie) << c.regType;
        EXPECT_EQ(avi_cache_GetContentNum(cache, 1), counted) << c.regType;
        EXPECT_EQ(id.dateNumber, 1u);
        uint8_t root = 9;
        uint8_t rel[21] = {};
        ASSERT_EQ(qmf_AviApi_GetContentStringData(index(), content, &root, rel), 0u);
        // The input's root code stays 1 for all the rows; the registration itself leaves the file
        // name out for type 2.
        EXPECT_EQ(root, c.regType == 2 ? 0u : 1u) << "the parent carries no file name";
        uint16_t nibble = 0;
        ASSERT_EQ(qmf_AviApi_GetContentFlagNibble(index(), content, &nibble), 0u);
        EXPECT_EQ(nibble, 3u) << "a movie's class";
    }
    char name[253] = {};
    ASSERT_EQ(qmf_AviApi_GetIndexString(index(), 1, name), 0u);
    EXPECT_STREQ(name, "MP_ROOT");
    const qmf_AviEntryId m2ps = category(1);
    ASSERT_EQ(m2ps, avi_cache_GetCategoryFolder(cache, 1));
    // Both start at 9, so the 0 in the first must have been written by the call. It says that
    // there is no count to read, and the second value is left unchecked.
    uint32_t found = 9, count = 9;
    ASSERT_EQ(qmf_AviApi_GetFolderWordValue(index(), m2ps, &found, &count), 0u);
    EXPECT_EQ(found, 0u) << "the M2PS category keeps no content count";
    // The folder lists all five entries, although the cache counted three: parts are real entries
    // of the date folder that the cache's content number passes over.
    EXPECT_EQ(contents(avi_cache_GetLastDateFolder(cache, 1), true).size(), 5u);
}

TEST_F(AviEditRegister, ContentsWithoutFileNamesGoIntoFoldersOfTheirOwnAndAvchdCountsThem) {
    // No root code or relative name is set, and this is what sends the entry to the folder's list
    // of unnamed contents.
    avi_ContentRegInfo clip{};
    clip.kind = 2;
    clip.regType = 1;
    clip.duration = 1234;
    for (uint32_t n = 1; n <= 3; ++n) {
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        ASSERT_EQ(reg(clip, 8, uint8_t(n), 0, &content, &id, &created), 0u);
        EXPECT_EQ(id.dateNumber, 1u);
        EXPECT_EQ(id.contentNumber, n) << "AVCHD counts the folder's play-list entries";
        uint32_t duration = 0;
        ASSERT_EQ(qmf_AviApi_GetContentWord32(index(), content, &duration), 0u);
        EXPECT_EQ(duration, 1234u);
    }
    const qmf_AviEntryId date = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 2);
    EXPECT_EQ(contents(date, false).size(), 3u);
    EXPECT_EQ(contents(date, true).size(), 0u);
    EXPECT_NE(category(3), 0u) << "the AVCHD category has folder code 3";
    char name[253] = {};
    ASSERT_EQ(qmf_AviApi_GetIndexString(index(), 1, name), 0u);
    EXPECT_STREQ(name, "") << "AVCHD writes no root folder name";
    uint32_t count = 0;
    ASSERT_EQ(avi_edit_GetFolderContentCount(editor_, 2, date, &count), 0u);
    EXPECT_EQ(count, 3u);
    // Kinds end at 5 here as well, so 6 is refused although the folder itself is valid.
    EXPECT_EQ(avi_edit_GetFolderContentCount(editor_, 6, date, &count), AVI_ERR_RANGE);
}

TEST_F(AviEditRegister, TheCategoryFoldersAndTheMplsFolderAreMadeOnceUnderOneTopFolder) {
    const avi_ContentTimes t{100, 0, 0, 0, 0, 0};
    // Kinds 0 to 5 pair with the folder codes of their categories, and the order of the codes does
    // not follow that of the kinds. Kind 8 is the MPLS folder, which the cache keeps in a place of
    // its own and not among the categories.
    struct {
        uint32_t kind;
        uint8_t code;
    } cases[] = {{0, 2}, {1, 1}, {2, 3}, {3, 5}, {4, 7}, {5, 6}, {8, 129}};
    for (const auto& c : cases) {
        ASSERT_EQ(avi_edit_PrepareCategoryFolder(editor_, c.kind, &t), 0u) << c.kind;
        // The second call must succeed and make nothing; the total of seven folders at the end
        // would show a duplicate.
        ASSERT_EQ(avi_edit_PrepareCategoryFolder(editor_, c.kind, &t), 0u) << c.kind;
        const qmf_AviEntryId cached = c.kind == 8 ? avi_cache_GetMplsFolder(editor_->values.pEntryCache)
                                                  : avi_cache_GetCategoryFolder(editor_->values.pEntryCache, c.kind);
        EXPECT_EQ(category(c.code), cached) << c.kind;
        // A category holds date folders; the MPLS folder its entries with their file records.
        uint32_t found = 9;
        uint8_t list = 0;
        ASSERT_EQ(qmf_AviApi_GetContentListCode(index(), cached, &found, &list), 0u);
        // The list code counts only when the call reports one as found; otherwise 0 stands in for
        // it. Only the MPLS folder is expected to have one.
        EXPECT_EQ(found != 0 ? list : 0, c.kind == 8 ? 17u : 0u) << c.kind;
    }
    // Preparing a folder for kind 6 succeeds without effect, while registering a content of kind 6
    // is refused with a range error. Success here does not mean that a folder exists.
    EXPECT_EQ(avi_edit_PrepareCategoryFolder(editor_, 6, &t), 0u) << "a kind without a category: nothing";
    EXPECT_EQ(avi_edit_PrepareCategoryFolder(editor_, 9, &t), 0u);
    const std::vector<qmf_AviEntryId> top = folders(root());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(folders(top[0]).size(), 7u) << "one folder each, none twice";
    uint16_t zone = 0;
    ASSERT_EQ(qmf_AviApi_GetEntryUserCode(index(), top[0], &zone), 0u);
    EXPECT_EQ(int16_t(zone), 540) << "the index's default zone";
}

TEST_F(AviEditRegister, PlacedByTimeAnEarlierDayGoesBeforeTheNewerFoldersAndAContentBeforeLaterOnes) {
    avi_ContentRegInfo info{};
    info.kind = 0;
    info.rootCode = 2;
    // All six contents share this file name, so their places can come only from their times, and a
    // repeated name is no ground for refusal.
    std::strcpy(info.relName, "100MSDCF/DSC00001.JPG");
    // The numbers are positions at the moment of registration and shift later. Day 6 starts as
    // folder 1, becomes folder 2 when day 4 is put before it, and keeps that number when day 8 is
    // added behind. Its contents then stand at seconds 5 and 10, so the one at second 7 becomes
    // number 2.
    struct {
        uint8_t day, second;
        uint32_t folderId, contentId;
        uint8_t created;
        uint8_t lastDay;  // the cache's last folder date afterwards
    } cases[] = {
        {6, 10, 1, 1, 1, 6},  // the first folder
        {6, 5, 1, 1, 0, 6},   // the cached day: before the later content
        {4, 0, 1, 1, 1, 6},   // an earlier day: a folder before the newer one
        {4, 20, 1, 2, 0, 6},  // found by its day, after the earlier content
        {8, 0, 3, 1, 1, 8},   // a later day: the last folder
        {6, 7, 2, 2, 0, 8},   // found by its day between the two
    };
    for (const auto& c : cases) {
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 9;
        ASSERT_EQ(reg(info, c.day, c.second, 1, &content, &id, &created), 0u) << int(c.day) << ":" << int(c.second);
        EXPECT_EQ(id.dateNumber, c.folderId) << int(c.day) << ":" << int(c.second);
        EXPECT_EQ(id.contentNumber, c.contentId) << int(c.day) << ":" << int(c.second);
        EXPECT_EQ(created, c.created) << int(c.day) << ":" << int(c.second);
        // Inserting day 4 must not move the cached last date back from 6; only day 8 moves it on.
        const avi_DateTime last{540, 2009, 3, c.lastDay, 0, 0, 0};
        EXPECT_EQ(avi_cache_IsLastFolderDate(editor_->values.pEntryCache, 0, &last), 1u) << int(c.day);
        // The content is where its id says.
        const std::vector<qmf_AviEntryId> dates = folders(avi_cache_GetCategoryFolder(editor_->values.pEntryCache, 0));
        // Position numbers start at 1 and the lists at 0, hence the subtraction below. The size is
        // asserted first so that a wrong number ends the test and does not read past the list.
        ASSERT_GE(dates.size(), id.dateNumber);
        const std::vector<qmf_AviEntryId> list = contents(dates[id.dateNumber - 1], true);
        ASSERT_GE(list.size(), id.contentNumber);
        EXPECT_EQ(list[id.contentNumber - 1], content) << int(c.day) << ":" << int(c.second);
    }
    EXPECT_EQ(avi_cache_GetDateNum(editor_->values.pEntryCache, 0), 3u);
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 0), 6u);
    // Days 4, 6, 8 in order, their contents by time.
    const std::vector<qmf_AviEntryId> dates = folders(avi_cache_GetCategoryFolder(editor_->values.pEntryCache, 0));
    ASSERT_EQ(dates.size(), 3u);
    // Day 4 holds seconds 0 and 20, day 6 holds 5, 7 and 10, and day 8 holds 0.
    const uint32_t perDay[3] = {2, 3, 1};
    for (uint32_t d = 0; d < 3; ++d) {
        const std::vector<qmf_AviEntryId> list = contents(dates[d], true);
        ASSERT_EQ(list.size(), perDay[d]) << d;
        uint32_t previous = 0;
        for (qmf_AviEntryId e : list) {
            uint32_t t = 0;
            ASSERT_EQ(qmf_AviApi_GetContentEntryTime(index(), e, &t), 0u);
            EXPECT_GE(t, previous) << "day " << d;
            // The folder index gives the day, 4, 6 or 8 for 0, 1 or 2. Dividing both times by
            // 86400 drops the time of day and leaves day numbers to compare.
            const avi_DateTime midnight{0, 2009, 3, uint8_t(4 + 2 * d), 0, 0, 0};
            uint32_t day = 0;
            ASSERT_EQ(avi_lib_DateTimeToSec(&midnight, &day, nullptr), 0u);
            EXPECT_EQ(t / 86400, day / 86400) << "the local day of folder " << d;
            previous = t;
        }
    }
}

// The cache keeps its last folder date for a later day of the same month only: after a
// folder of the next month, the cached folder is no longer the newest, and its contents
// are numbered by its place.
TEST_F(AviEditRegister, PlacedByTimeTheCachedFolderIsNumberedByItsPlaceWhenANewerOneFollows) {
    avi_ContentRegInfo info{};
    info.kind = 0;
    info.rootCode = 2;
    std::strcpy(info.relName, "100MSDCF/DSC00001.JPG");
    // Registrations alternate between the two months. The third goes back to March after April's
    // folder exists: it must be number 2 in folder 1, and the cache must stay on April. The fourth
    // then continues April's folder as its number 2.
    struct {
        uint8_t month, day, second;
        uint32_t folderId, contentId;
    } cases[] = {{3, 6, 0, 1, 1}, {4, 1, 0, 2, 1}, {3, 6, 30, 1, 2}, {4, 1, 9, 2, 2}};
    for (const auto& c : cases) {
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        ASSERT_EQ(reg(info, c.day, c.second, 1, &content, &id, &created, c.month), 0u);
        EXPECT_EQ(id.dateNumber, c.folderId) << int(c.month) << "-" << int(c.day) << ":" << int(c.second);
        EXPECT_EQ(id.contentNumber, c.contentId) << int(c.month) << "-" << int(c.day) << ":" << int(c.second);
        // The cache keeps the newest folder, April's once it exists, although April 1st is
        // not after March 6th day by day.
        const avi_DateTime march6{540, 2009, 3, 6, 0, 0, 0}, april1{540, 2009, 4, 1, 0, 0, 0};
        // The loop variable is a reference, so its address identifies the row: this is true from
        // the second row on, when April's folder has been made.
        const bool aprilSeen = &c != &cases[0];
        EXPECT_EQ(avi_cache_IsLastFolderDate(editor_->values.pEntryCache, 0, aprilSeen ? &april1 : &march6), 1u)
            << int(c.month) << "-" << int(c.day) << ":" << int(c.second);
        // The answer is 0 even in the first row, where March 6 is the cached date. A 0 here
        // therefore does not prove that a date of another month is older than the cached one.
        EXPECT_EQ(avi_cache_IsAfterLastFolderDate(editor_->values.pEntryCache, 0, &april1), 0u);
        const std::vector<qmf_AviEntryId> dates = folders(avi_cache_GetCategoryFolder(editor_->values.pEntryCache, 0));
        EXPECT_EQ(avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0), dates.back());
        ASSERT_GE(dates.size(), id.dateNumber);
        const std::vector<qmf_AviEntryId> list = contents(dates[id.dateNumber - 1], true);
        ASSERT_GE(list.size(), id.contentNumber);
        EXPECT_EQ(list[id.contentNumber - 1], content);
        // ... and the editor's lookups find it at its id.
        qmf_AviEntryId found = 0;
        uint32_t count = 0;
        // The position returned by the registration is fed back into the lookup, which ties the
        // numbering on writing to the numbering on reading.
        ASSERT_EQ(avi_edit_GetContentAt(editor_, 0, 0, &id, &found, &count), 0u);
        EXPECT_EQ(found, content) << int(c.month) << "-" << int(c.day) << ":" << int(c.second);
    }
}

TEST_F(AviEditRegister, TheTimeOrderedSearchesGiveUpperBoundsAndTheFolderOfTheLocalDay) {
    const avi_ContentTimes t{0, 0, 0, 0, 0, 0};
    ASSERT_EQ(avi_edit_PrepareCategoryFolder(editor_, 1, &t), 0u);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(editor_->values.pEntryCache, 1);
    // Folders at the end of day 10 and the start of day 12, in UTC.
    qmf_AviEntryId day10 = 0, day12 = 0, other = 0;
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, category, 86400 * 10 + 86399, 33, 0, 0, 4, &day10), 0u);
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, category, 86400 * 12, 33, 0, 0, 4, &day12), 0u);
    // Contents at 100, 200, 300, 300 and 400 in the first.
    for (uint32_t when : {100u, 200u, 300u, 300u, 400u})
        ASSERT_EQ(avi_sdk_AppendType11Entry(&owner_, day10, 0, 3, when, when, 0, 0, 0, 0, nullptr, 0, 1, &other), 0u);
    // The result is the number of contents not later than the time after the zone, in minutes, is
    // added. 190 with zone 1 becomes 250, which has 2 before it, where 190 alone would have 1; 900
    // with zone -10 becomes 300 and passes both entries at 300, giving 4. A zone of -32768 shifts
    // nothing, so 240 gives 2.
    struct {
        uint32_t time;
        int16_t zone;
        uint32_t position;
    } contentCases[] = {{300, 0, 4}, {50, 0, 0}, {400, 0, 5}, {250, 0, 2}, {500, 0, 5}, {240, -32768, 2},
                        {190, 1, 2}, {900, -10, 4}};
    for (const auto& c : contentCases) {
        uint32_t position = 99;
        ASSERT_EQ(avi_sdk_GetContentPositionA(&owner_, day10, c.time, c.zone, &position), 0u) << c.time;
        EXPECT_EQ(position, c.position) << c.time << " at " << c.zone;
    }
    // One unit of the zone is a minute: 60 seconds before day 11 with zone 1 falls exactly on day
    // 11, which has no folder, though unshifted it would match day 10. Likewise -1440 takes the
    // start of day 13 back to the start of day 12.
    struct {
        uint32_t time;
        int16_t zone;
        uint8_t found;
        uint32_t position;  // of the same day, or where a new folder goes
    } dayCases[] = {
        {86400 * 10, 0, 1, 0},          // 00:00:00 of the day of 23:59:59
        {86400 * 11, 0, 0, 1},          // the next day: none, between the two
        {86400 * 11 - 60, 1, 0, 1},     // an hour east: already the next day
        {86400 * 12 + 5, 0, 1, 1},      // the last folder's day
        {86400 * 9, 0, 0, 0},           // before both
        {86400 * 13, -1440, 1, 1},      // a day west: day 12
    };
    for (const auto& c : dayCases) {
        uint8_t found = 9;
        uint32_t position = 99, insert = 99;
        // This search takes the zone unsigned, unlike the other two. The cast keeps the bits of a
        // negative zone, and the row with -1440 shows that it is read as signed again.
        ASSERT_EQ(avi_sdk_GetContentPositionC(&owner_, category, c.time, static_cast<uint16_t>(c.zone), &found,
                                              &position),
                  0u);
        EXPECT_EQ(found, c.found) << c.time << " at " << c.zone;
        if (found != 0) { EXPECT_EQ(position, c.position) << c.time; }
        // The insert position is asked for in all the rows but compared only where no folder of
        // the day was found; where one was, its own position is checked instead.
        ASSERT_EQ(avi_sdk_GetContentPositionB(&owner_, category, c.time, c.zone, &insert), 0u);
        if (found == 0) { EXPECT_EQ(insert, c.position) << c.time; }
    }
    // A folder of folders has no content list; a content is no folder.
    uint32_t position = 0;
    EXPECT_EQ(avi_sdk_GetContentPositionA(&owner_, category, 0, 0, &position), 0x8014u) << "the wrong kind of entry";
    uint8_t found = 0;
    EXPECT_NE(avi_sdk_GetContentPositionC(&owner_, other, 0, 0, &found, &position), 0u);
    EXPECT_EQ(qmf_AviApi_FindContentPosition(nullptr, day10, 0, 0, &position), QMF_AVI_ERR_NULL_OBJECT);
    EXPECT_EQ(qmf_AviApi_FindContentPosition(index(), day10, 0, 0, nullptr), QMF_AVI_ERR_BAD_ARGUMENT);
}

TEST_F(AviEditRegister, BadKindsModesAndTheSeamlessFlagOnAStillAreRefused) {
    // The outputs start at 7 to show that a refused kind clears them to 0 and does not leave them
    // as they were.
    qmf_AviEntryId content = 7;
    avi_ContentPosition id{7, 7};
    uint8_t created = 7;
    avi_ContentRegInfo info{};
    info.kind = 6;
    EXPECT_EQ(reg(info, 5, 0, 0, &content, &id, &created), AVI_ERR_RANGE);
    EXPECT_EQ(content, 0u);
    EXPECT_EQ(id.dateNumber, 0u);
    EXPECT_EQ(created, 0u);
    info.kind = 0;
    EXPECT_EQ(reg(info, 5, 0, 2, &content, &id, &created), AVI_ERR_RANGE) << "mode 2";
    // Must stand before the first registration that gets as far as making an entry. It shows that
    // the kind and the mode are checked before even the top folder is created.
    EXPECT_EQ(folders(root()).size(), 0u) << "nothing was made";
    EXPECT_EQ(avi_edit_RegisterContent(editor_, &info, nullptr, &times_, 0, &content, &id, &created),
              AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_RegisterContent(nullptr, &info, nullptr, &times_, 0, &content, &id, &created),
              AVI_ERR_INTERNAL);

    // The seamless flag on a still fails after the still's entry was made and counted in
    // its folder, without the cache's updates.
    ASSERT_EQ(still(5, 1, "\x02" "100MSDCF/DSC00001.JPG", &content, &id, &created, 1), AVI_ERR_RANGE);
    const qmf_AviEntryId date = avi_cache_GetLastDateFolder(editor_->values.pEntryCache, 0);
    ASSERT_NE(date, 0u) << "the date folder stays";
    EXPECT_EQ(avi_cache_GetDateNum(editor_->values.pEntryCache, 0), 1u);
    EXPECT_EQ(contents(date, true).size(), 1u) << "the content stays in the index";
    // After this failure the index and the cache differ: the folder lists one content, while the
    // cache knows the date folder but has no last content and a count of 0. An error from the
    // registration therefore does not mean that the index is unchanged.
    EXPECT_EQ(avi_cache_GetLastContent(editor_->values.pEntryCache, 0), 0u);
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 0), 0u);

    // The content entry on its own: a kind past 5 is refused before anything is made.
    qmf_AviEntryId made = 0;
    uint32_t number = 0;
    info.kind = 7;
    const avi_DateTime day{540, 2009, 3, 5, 0, 0, 0};
    EXPECT_EQ(avi_edit_NewContentEntry(editor_, &info, &day, &times_, 0, date, 0, &made, &number), AVI_ERR_RANGE);
    // The single content is the still left by the failed call above, so an unchanged count shows
    // that the refused entry added nothing.
    EXPECT_EQ(contents(date, true).size(), 1u);
}

}  // namespace edit_register_test
