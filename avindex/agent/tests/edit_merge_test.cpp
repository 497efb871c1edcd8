// The editor's merge of several categories' date lists in shooting order, and the earliest
// date folder of a day, over contents registered through the editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "avindex/agent/tests/avi_content_case.h"
#include "avindex/sdk/avi_sdk.h"

namespace edit_merge_test {

bool same(const avi_DateTime& a, const avi_DateTime& b) {
    return a.td == b.td && a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// The cases' names are short: the case's folder is named after its case, and the index
// file's path in it must stay within the file manager's 99 characters.
class AviEditMerge : public AviContentCase {
protected:
    struct Got {
        qmf_AviEntryId content;
        uint32_t category, date, number;
        std::string name;
        avi_DateTime local;
        uint32_t seconds;
    };
    // Begin over the lanes, next until a batch delivers nothing (each batch's size kept),
    // end; the records in the order delivered.
    std::vector<Got> merge(const std::vector<uint32_t>& categories, const std::vector<avi_ContentPosition>& starts,
                           uint32_t batch, uint32_t limit, std::vector<uint32_t>* batches = nullptr) {
        std::vector<avi_MergeRecord> records(batch == 0 ? 1 : batch);
        std::vector<std::vector<char>> names(records.size(), std::vector<char>(50, 'x'));
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].nameBufferLength = 50;
            records[i].nameBuffer = names[i].data();
        }
        std::vector<Got> got;
        EXPECT_EQ(avi_edit_BeginMergedContents(editor_, batch, limit, categories.data(), starts.data(),
                                               static_cast<uint32_t>(categories.size()), records.data()),
                  0u);
        EXPECT_EQ(avi_edit_GetState(editor_), 16u);
        for (int guard = 0; guard < 100; ++guard) {
            uint32_t count = 99;
            EXPECT_EQ(avi_edit_GetNextMergedContents(editor_, &count), 0u);
            if (batches != nullptr) batches->push_back(count);
            for (uint32_t i = 0; i < count; ++i) {
                const avi_MergeRecord& m = records[i];
                got.push_back({m.content, m.category, m.dateNumber, m.contentNumber, std::string(m.nameBuffer),
                               m.localCreation, m.localCreationSeconds});
            }
            if (count == 0) break;
        }
        EXPECT_EQ(avi_edit_ResetState(editor_), 0u);
        EXPECT_EQ(avi_edit_GetState(editor_), 0u);
        return got;
    }
    uint64_t id(qmf_AviEntryId content) {
        uint32_t high = 0, low = 0;
        EXPECT_EQ(avi_sdk_GetContentId(&owner_, content, &high, &low), 0u);
        return uint64_t{high} << 32 | low;
    }
};

TEST_F(AviEditMerge, ThreeCategoriesInShootingOrder) {
    // Stills on the 5th (seconds 10 and 30) and the 6th (20); movies on the 5th (20) and
    // the 7th (5); AVCHD clips on the 5th (40) and the 6th (10).
    const qmf_AviEntryId s1 = add(0, 5, 10, "100MSDCF/DSC00001.JPG");
    const qmf_AviEntryId s2 = add(0, 5, 30, "100MSDCF/DSC00002.JPG");
    const qmf_AviEntryId s3 = add(0, 6, 20, "100MSDCF/DSC00003.JPG");
    const qmf_AviEntryId m1 = add(1, 5, 20, "MP_ROOT/MOV00001.MPG");
    const qmf_AviEntryId m2 = add(1, 7, 5, "MP_ROOT/MOV00002.MPG");
    const qmf_AviEntryId a1 = add(2, 5, 40);
    const qmf_AviEntryId a2 = add(2, 6, 10);
    const std::vector<Got> got = merge({0, 1, 2}, {{1, 1}, {1, 1}, {1, 1}}, 1, 100);
    struct {
        qmf_AviEntryId content;
        uint32_t category, date, number;
        const char* name;
        uint8_t day, second;
    } expected[] = {
        {s1, 0, 1, 1, "100MSDCF/DSC00001.JPG", 5, 10}, {m1, 1, 1, 1, "MP_ROOT/MOV00001.MPG", 5, 20},
        {s2, 0, 1, 2, "100MSDCF/DSC00002.JPG", 5, 30}, {a1, 2, 1, 1, "", 5, 40},
        {a2, 2, 2, 1, "", 6, 10},                       {s3, 0, 2, 1, "100MSDCF/DSC00003.JPG", 6, 20},
        {m2, 1, 2, 1, "MP_ROOT/MOV00002.MPG", 7, 5},
    };
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(got[i].content, e.content) << i;
        EXPECT_EQ(got[i].category, e.category) << i;
        EXPECT_EQ(got[i].date, e.date) << i;
        EXPECT_EQ(got[i].number, e.number) << i;
        EXPECT_EQ(got[i].name, e.name) << i << ": an AVCHD clip has no file name";
        const avi_DateTime want{540, 2009, 3, e.day, 12, 0, e.second};
        EXPECT_TRUE(same(got[i].local, want)) << i;
        uint32_t seconds = 0, outOfRange = 0;
        ASSERT_EQ(avi_lib_DateTimeToSec(&want, &seconds, &outOfRange), 0u);
        EXPECT_EQ(got[i].seconds, seconds) << i << ": the local seconds of the same instant";
    }
}

TEST_F(AviEditMerge, BatchesAndLateStarts) {
    for (uint8_t second = 1; second <= 4; ++second) add(0, 5, second);
    for (uint8_t second = 11; second <= 13; ++second) add(4, 6, second);
    // Batch size 3, total limit 5: three, two, none.
    std::vector<uint32_t> batches;
    std::vector<Got> got = merge({0, 4}, {{1, 1}, {1, 1}}, 3, 5, &batches);
    EXPECT_EQ(batches, (std::vector<uint32_t>{3, 2, 0}));
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[4].category, 4u) << "the MP4 lane follows the stills of the day before";
    // Starts within a date and past it, a start date past the category's dates, a category
    // with no contents at all.
    struct {
        avi_ContentPosition stillStart, movieStart;
        uint32_t emptyCategory;
        size_t delivered;
        uint32_t firstSecond;
    } cases[] = {
        {{1, 3}, {1, 1}, 5, 5, 3},  // the stills from their third content
        {{1, 5}, {1, 1}, 5, 3, 11},  // past the date's contents: the stills' lane is out
        {{2, 1}, {1, 2}, 3, 2, 12},  // past the stills' dates; the MP4 lane from its second
    };
    for (const auto& c : cases) {
        got = merge({0, 4, c.emptyCategory}, {c.stillStart, c.movieStart, {1, 1}}, 10, 100);
        ASSERT_EQ(got.size(), c.delivered);
        EXPECT_EQ(got[0].local.second, c.firstSecond);
    }
    // No lanes: begun, nothing delivered, ended.
    EXPECT_TRUE(merge({}, {}, 5, 5).empty());
}

TEST_F(AviEditMerge, TiesByIdThenLane) {
    const qmf_AviEntryId still = add(0, 5, 10);
    const qmf_AviEntryId movie = add(3, 5, 10, "MP_ROOT/MOV00001.MP4");
    ASSERT_NE(id(still), id(movie));
    const qmf_AviEntryId older = id(still) < id(movie) ? still : movie;
    // The lane with the larger content id is listed first: the smaller id still comes first.
    const uint32_t first = older == still ? 3 : 0, second = older == still ? 0 : 3;
    std::vector<Got> got = merge({first, second}, {{1, 1}, {1, 1}}, 4, 4);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].content, older);
    // The same category in two lanes: the same content twice, the lower lane's first.
    got = merge({0, 0}, {{1, 1}, {1, 1}}, 4, 4);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].content, still);
    EXPECT_EQ(got[1].content, still);
}

TEST_F(AviEditMerge, HoldsTheEditor) {
    add(0, 5, 10);
    avi_MergeRecord record{};
    const uint32_t categories[7] = {0, 0, 0, 0, 0, 0, 0};
    const avi_ContentPosition starts[7] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
    uint32_t count = 9;
    // Not begun: the next step is refused, its count cleared.
    EXPECT_EQ(avi_edit_GetNextMergedContents(editor_, &count), AVI_ERR_STATE);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(avi_edit_BeginMergedContents(editor_, 1, 1, categories, starts, 7, &record), AVI_ERR_RANGE)
        << "six lanes at most";
    EXPECT_EQ(avi_edit_BeginMergedContents(editor_, 1, 1, nullptr, starts, 1, &record), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetState(editor_), 0u) << "a refused begin leaves the editor idle";
    ASSERT_EQ(avi_edit_BeginMergedContents(editor_, 1, 5, categories, starts, 1, &record), 0u);
    // While it runs: the query info and a date's count still answer, the
    // other queries and another begin are refused.
    avi_QueryInfo info{};
    EXPECT_EQ(avi_edit_GetQueryInfo(editor_, &info), 0u);
    EXPECT_NE(avi_edit_GetDateContentsCount(editor_, 0, 0, 1, &count), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetContentCount(editor_, 0, &count), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_BeginMergedContents(editor_, 1, 1, categories, starts, 1, &record), AVI_ERR_STATE);
    avi_DateTime when{};
    const avi_Date day{2009, 3, 5};
    EXPECT_EQ(avi_edit_GetDateFolderTimes(editor_, &day, &when), AVI_ERR_STATE);
    EXPECT_EQ(avi_edit_GetNextMergedContents(editor_, nullptr), AVI_ERR_RANGE);
    EXPECT_EQ(avi_edit_GetNextMergedContents(editor_, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_edit_GetNextMergedContents(editor_, &count), 0u);
    EXPECT_EQ(count, 0u) << "the lane's last content was its last";
    // A broken editor ends nothing; the end from the merge's state makes the editor idle.
    avi_edit_SetState(editor_, 10);
    EXPECT_EQ(avi_edit_ResetState(editor_), AVI_ERR_STATE);
    avi_edit_SetState(editor_, 16);
    EXPECT_EQ(avi_edit_ResetState(editor_), 0u);
    EXPECT_EQ(avi_edit_GetContentCount(editor_, 0, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_edit_GetNextMergedContents(editor_, &count), AVI_ERR_STATE);
    // No editor.
    EXPECT_EQ(avi_edit_BeginMergedContents(nullptr, 1, 1, categories, starts, 1, &record), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetNextMergedContents(nullptr, &count), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_ResetState(nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetDateFolderTimes(nullptr, &day, &when), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditMerge, DaysEarliestFolder) {
    // Movies (M2PS) of the 5th are not asked; the 6th has only a movie.
    add(1, 5, 1, "MP_ROOT/MOV00001.MPG");
    add(1, 6, 1, "MP_ROOT/MOV00002.MPG");
    add(0, 5, 30);
    add(5, 5, 20, "MP_ROOT/MOV00003.MP4");
    add(3, 7, 40, "MP_ROOT/MOV00004.MP4");
    // The expected answer: the earliest of the asked categories' folders of the day, read
    // folder by folder.
    auto folderTime = [&](uint32_t category, uint8_t d, uint32_t* seconds) {
        qmf_AviEntryId folder = 0;
        const avi_DateTime day{0, 2009, 3, d, 0, 0, 0};
        EXPECT_EQ(avi_edit_FindDateFolder(editor_, category, &day, &folder), 0u);
        uint32_t utc = 0;
        int16_t zone = 0;
        EXPECT_EQ(avi_sdk_GetFolderCreationTime(&owner_, folder, &utc), 0u);
        EXPECT_EQ(avi_edit_GetEntryTimeZone(editor_, folder, &zone), 0u);
        avi_DateTime local{};
        avi_lib_UtcSecToLocalDateTime(utc, zone, 540, &local, seconds);
        return local;
    };
    uint32_t still = 0, mp4 = 0, lmode = 0;
    const avi_DateTime stillLocal = folderTime(0, 5, &still);
    const avi_DateTime mp4Local = folderTime(5, 5, &mp4);
    const avi_DateTime lmodeLocal = folderTime(3, 7, &lmode);
    avi_DateTime when{};
    const avi_Date fifth{2009, 3, 5}, sixth{2009, 3, 6}, seventh{2009, 3, 7};
    ASSERT_EQ(avi_edit_GetDateFolderTimes(editor_, &fifth, &when), 0u);
    const avi_DateTime& earliest = mp4 < still ? mp4Local : stillLocal;
    EXPECT_TRUE(same(when, earliest));
    EXPECT_EQ(when.td, 540);
    EXPECT_EQ(when.day, 5u);
    ASSERT_EQ(avi_edit_GetDateFolderTimes(editor_, &seventh, &when), 0u);
    EXPECT_TRUE(same(when, lmodeLocal));
    when.year = 1;
    EXPECT_EQ(avi_edit_GetDateFolderTimes(editor_, &sixth, &when), AVI_ERR_RANGE) << "no folder of the day";
    EXPECT_EQ(when.year, 0u) << "cleared";
    EXPECT_EQ(avi_edit_GetDateFolderTimes(editor_, nullptr, &when), AVI_ERR_RANGE);
}

}  // namespace edit_merge_test

namespace edit_merge_test {

TEST_F(AviEditMerge, ADaysContents) {
    // The 5th: stills at 10 and 30 seconds, an MP4-AVC movie at 20, an LMODE one at 30; the
    // 6th: a still and an M2PS movie. The stills' folder of the 5th is their first.
    const qmf_AviEntryId s10 = add(0, 5, 10), s30 = add(0, 5, 30);
    const qmf_AviEntryId avc = add(5, 5, 20, "MP_ROOT/MOV00001.MP4"), lmode = add(3, 5, 30, "MP_ROOT/MOV00002.MP4");
    add(0, 6, 1);
    add(1, 6, 2, "MP_ROOT/MOV00003.MPG");
    const qmf_AviEntryId tied[2] = {id(s30) < id(lmode) ? s30 : lmode, id(s30) < id(lmode) ? lmode : s30};
    auto lanes = [](std::vector<uint32_t> categories, uint32_t dateNumber = 0, uint32_t limit = 0) {
        std::vector<avi_LaneRecord> records;
        for (uint32_t c : categories) records.push_back(avi_LaneRecord{{c, 0, 0, 0, dateNumber, limit}});
        return records;
    };
    const avi_Date fifth{2009, 3, 5};
    struct {
        std::vector<avi_LaneRecord> lanes;
        uint32_t skip, maximum;
        bool list;
        uint32_t result;
        std::vector<qmf_AviEntryId> expected;
        uint32_t count;
    } cases[] = {
        {lanes({0, 5, 3, 1}), 0, 10, true, 0, {s10, avc, tied[0], tied[1]}, 4},
        {lanes({0, 5, 3, 1}), 1, 2, true, 0, {avc, tied[0]}, 2},  // skip one, at most two
        {lanes({0, 5, 3, 1}), 0, 0, false, 0, {}, 4},             // only counted
        {lanes({0}, 1, 1), 0, 10, true, 0, {s10}, 1},     // the stills' first folder cut to one
        {lanes({0}, 2, 1), 0, 10, true, 0, {s10, s30}, 2},  // another folder's limit
        {lanes({1, 4}), 0, 10, true, AVI_ERR_RANGE, {}, 0},  // no folder of the day in any lane
    };
    for (const auto& c : cases) {
        std::vector<qmf_AviEntryId> ids(10, 9);
        uint32_t count = 9;
        EXPECT_EQ(avi_edit_GetDateContentsAcrossCategories(editor_, &fifth, c.lanes.data(),
                                                           static_cast<uint32_t>(c.lanes.size()), nullptr, 0, c.skip,
                                                           c.maximum, 0, &count, c.list ? ids.data() : nullptr),
                  c.result)
            << c.skip << " " << c.maximum;
        EXPECT_EQ(count, c.count) << c.skip << " " << c.maximum;
        for (size_t i = 0; c.list && i < c.maximum; ++i)
            EXPECT_EQ(ids[i], i < c.expected.size() ? c.expected[i] : 0u) << c.skip << " " << i;
    }
    // Seven lanes; a filter of slot 1, which no content's group fills: none passes.
    const std::vector<avi_LaneRecord> seven = lanes({0, 0, 0, 0, 0, 0, 0}), one = lanes({0});
    uint32_t count = 9;
    const uint32_t formats[1] = {1};
    EXPECT_EQ(avi_edit_GetDateContentsAcrossCategories(editor_, &fifth, seven.data(), 7, nullptr, 0, 0, 0, 0, &count,
                                                       nullptr),
              AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_GetDateContentsAcrossCategories(editor_, &fifth, one.data(), 1, formats, 1, 0, 0, 0, &count,
                                                       nullptr),
              0u);
    EXPECT_EQ(count, 0u);
}

}  // namespace edit_merge_test

namespace edit_merge_test {

TEST_F(AviEditMerge, DateListAcross) {
    // Stills on the 5th, 6th and 8th; MP4-AVC movies on the 6th and 7th.
    add(0, 5, 1);
    add(0, 6, 1);
    add(0, 8, 1);
    add(5, 6, 2, "MP_ROOT/MOV00001.MP4");
    add(5, 7, 2, "MP_ROOT/MOV00002.MP4");
    auto lanes = [](uint32_t stillLimit) {
        return std::vector<avi_LaneRecord>{avi_LaneRecord{{0, 0, 0, 0, stillLimit, 0}},
                                           avi_LaneRecord{{5, 0, 0, 0, 100, 0}}};
    };
    struct {
        uint8_t from, to;
        uint32_t stillLimit, maximum;
        std::vector<uint8_t> days;
    } cases[] = {
        {5, 7, 100, 10, {5, 6, 7}},  // the 6th once; the 8th past the range ends the list
        {6, 10, 100, 10, {6, 7, 8}}, {5, 10, 100, 2, {5, 6}},
        {5, 10, 1, 10, {5, 6, 7}},  // the stills' lane stops before its second folder
        {9, 10, 100, 10, {}},
    };
    for (const auto& c : cases) {
        const std::vector<avi_LaneRecord> l = lanes(c.stillLimit);
        const avi_Date from{2009, 3, c.from}, to{2009, 3, c.to};
        avi_Date dates[10];
        uint32_t count = 9;
        EXPECT_EQ(avi_edit_GetDateListAcrossCategories(editor_, l.data(), 2, nullptr, 0, &from, &to, c.maximum, 0,
                                                       &count, dates),
                  0u)
            << int(c.from) << "-" << int(c.to);
        ASSERT_EQ(count, c.days.size()) << int(c.from) << "-" << int(c.to);
        for (size_t i = 0; i < c.days.size(); ++i) {
            EXPECT_EQ(dates[i].year, 2009u) << i;
            EXPECT_EQ(dates[i].month, 3u) << i;
            EXPECT_EQ(dates[i].day, c.days[i]) << int(c.from) << "-" << int(c.to) << " " << i;
        }
    }
    const std::vector<avi_LaneRecord> l = lanes(100);
    const avi_Date from{2009, 3, 5};
    const uint32_t formats[1] = {1};
    avi_Date dates[2];
    uint32_t count = 9;
    EXPECT_EQ(avi_edit_GetDateListAcrossCategories(editor_, l.data(), 2, formats, 1, &from, &from, 2, 0, &count, dates),
              0u);
    EXPECT_EQ(count, 0u) << "no content in a group of slot 1: no date";
    EXPECT_EQ(avi_edit_GetDateListAcrossCategories(editor_, l.data(), 2, nullptr, 0, nullptr, &from, 2, 0, &count,
                                                   dates),
              AVI_ERR_RANGE);
}

}  // namespace edit_merge_test
