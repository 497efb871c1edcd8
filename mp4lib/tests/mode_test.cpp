// The mode machine: every cell of the check table, and what a handle admits when.
#include <gtest/gtest.h>

#include "mp4lib/testfile/mp4_test_util.h"

namespace {

// The check table as rows of ten cells: '-' refused, 'o' admitted without change, a digit
// admitted with that next mode.
const char* const kExpected[18] = {
    "----oooooo",  // 0
    "4---------",  // 1
    "----7-----",  // 2
    "-o--oooooo",  // 3
    "----6ooooo",  // 4
    "----5-----",  // 5
    "-----o----",  // 6
    "22--------",  // 7
    "88--------",  // 8
    "11--------",  // 9
    "11--------",  // 10
    "0000000000",  // 11
    "oooooooooo",  // 12
    "---o-----o",  // 13
    "--oo--oooo",  // 14
    "--o-------",  // 15
    "--ooooo-oo",  // 16
    "--------o-",  // 17
};

// The record starts in each of the ten modes for each of the 18 checks. The outcome of an admitted
// check is read after qmf_CommitMode: check 2 in mode 4 has the cell '7', so the current mode must
// then be 7.
TEST(ModeTable, EveryCellAdmitsAndMovesAsListed) {
    for (UInt32 check = 0; check < 18; ++check) {
        for (Int32 mode = 0; mode < 10; ++mode) {
            SCOPED_TRACE(testing::Message() << "check " << check << " mode " << mode);
            // 77 lies outside the modes 0 to 9, so a refused check that wrote to the pending mode
            // would show.
            qmf_ModeRecord record{mode, 77};
            char cell = kExpected[check][mode];
            UInt32 r = qmf_CheckMode(&record, check);
            if (cell == '-') {
                EXPECT_EQ(r, QMF_ERCD_MODE);
                EXPECT_EQ(record.m_pendingMode, 77);
                continue;
            }
            ASSERT_EQ(r, 0u);
            qmf_CommitMode(&record);
            // An 'o' cell must come out with the mode it went in with, so the starting 77 may not
            // reach the current mode.
            EXPECT_EQ(record.m_currentMode, cell == 'o' ? mode : cell - '0');
        }
    }
    EXPECT_EQ(std::vector<Int32>(qmf_transitModeByMoofTbl, qmf_transitModeByMoofTbl + 10),
              (std::vector<Int32>{-1, -1, 3, 3, 7, 7, 7, 7, 9, 9}));
}

// TearDown runs before the members are destroyed, so the handle is deleted while its file still
// exists. If SetUp fails, the test body is skipped but TearDown still runs.
class HandleModes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mp4_ApCm_NewMovie(&mp_handle), 0u);
        ASSERT_EQ(mp4_ApCm_SetFileDes(mp_handle, &m_file), 0u);
    }
    void TearDown() override { EXPECT_EQ(mp4_ApCm_DeleteMovie(mp_handle), 0u); }
    Int32 mode() const { return mp_handle->mp_readContext->mp_modeRecord->m_currentMode; }
    qmf_Handle* mp_handle = nullptr;
    Mp4TestFile m_file;
};

TEST_F(HandleModes, ANewHandleRefusesRecordingUntilAMovieIsCreated) {
    EXPECT_EQ(mode(), 0);
    qmf_Track* track = nullptr;
    EXPECT_EQ(mp4_ApRc_AddTrack(mp_handle, 30000, 0, 0, mp4test::kUnd, 5, 0, &track), QMF_ERCD_MODE);
    EXPECT_EQ(mp4_ApRc_WriteMovieRes(mp_handle, 0, 16, 24, 100, nullptr, nullptr), QMF_ERCD_MODE);
    EXPECT_EQ(mp4_ApRc_WriteMdatHeader(mp_handle, 0, 0, 8), QMF_ERCD_MODE);
    EXPECT_EQ(mp4_ApRc_WriteMoovAt(mp_handle, 0, 0, nullptr, nullptr), QMF_ERCD_MODE);
    EXPECT_EQ(mp4_ApRc_WriteMtsdHeader(mp_handle, 0, 0, 24), QMF_ERCD_MODE);
    // The refusals have to come before any output: a call that wrote first and checked later would
    // leave a count above zero.
    EXPECT_EQ(m_file.Calls(Mp4TestFile::kWrite), 0u);
}

TEST_F(HandleModes, CreateMovesToRecordingOnceAndAFailedTrackKeepsTheMode) {
    ASSERT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, 0, mp4test::kVxnv, 0, 0, 0, 0, 90000), 0u);
    EXPECT_EQ(mode(), 4);
    EXPECT_EQ(mp4_ApRc_CreateMovieRes(mp_handle, 0, mp4test::kVxnv, 0, 0, 0, 0, 90000), QMF_ERCD_MODE);
    UInt32 status = 0;
    EXPECT_EQ(mp4_ApPs_ReadMovieRes(mp_handle, &status, 3), QMF_ERCD_MODE);
    qmf_Track* track = nullptr;
    // The mode may move only once a track has been added. These calls fail on a zero time scale,
    // on 4 in place of 5 and on 2 in place of 0, and must leave mode 4, so that the good call can
    // still move it to 6.
    EXPECT_EQ(mp4_ApRc_AddTrack(mp_handle, 0, 0, 0, mp4test::kUnd, 5, 0, &track), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mode(), 4);
    EXPECT_EQ(mp4_ApRc_AddTrack(mp_handle, 30000, 0, 0, mp4test::kUnd, 4, 0, &track), QMF_ERCD_FORMATTYPE);
    EXPECT_EQ(mp4_ApRc_AddTrack(mp_handle, 30000, 0, 0, mp4test::kUnd, 5, 2, &track), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(mode(), 4);
    ASSERT_EQ(mp4_ApRc_AddTrack(mp_handle, 30000, 0, 0, mp4test::kUnd, 5, 0, &track), 0u);
    EXPECT_EQ(mode(), 6);
}

TEST_F(HandleModes, ReadsMoveFromInformationOnwards) {
    // A lone file type box: its big-endian size of 16 covers the size, the type, the brand and a
    // zero minor version, with no compatible brands.
    const UInt8 ftyp[] = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'V', 'X', 'N', 'V', 0, 0, 0, 0};
    m_file.Assign(ftyp, sizeof ftyp);
    UInt32 status = 0;
    ASSERT_EQ(mp4_ApPs_ReadFileHeader(mp_handle, &status), 0u);
    EXPECT_EQ(mode(), 1);
    // The file holds no movie box, yet the read returns 0 and moves the mode on to 2, from which
    // both movie reads are refused.
    ASSERT_EQ(mp4_ApPs_ReadMovieRes(mp_handle, &status, 1), 0u);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(mp4_ApPs_ReadMovieRes(mp_handle, &status, 1), QMF_ERCD_MODE);
    EXPECT_EQ(mp4_ApPs_ReadMovieResForEdit(mp_handle, &status, 1), QMF_ERCD_MODE);
}

TEST(HandleApi, NullObjectsAndConversion) {
    EXPECT_EQ(mp4_ApCm_DeleteMovie(nullptr), QMF_ERCD_HANDLE);
    EXPECT_EQ(mp4_ApCm_SetFileDes(nullptr, nullptr), QMF_ERCD_HANDLE);
    EXPECT_EQ(mp4_ApPs_ReadFileHeader(nullptr, nullptr), QMF_ERCD_HANDLE);
    EXPECT_EQ(mp4_ApRc_AddSample(nullptr, 1, 1, 0, 1, 0, 0), QMF_ERCD_HANDLE);
    qmf_Handle* handle = nullptr;
    ASSERT_EQ(mp4_ApCm_NewMovie(&handle), 0u);
    EXPECT_EQ(mp4_ApCm_SetReadOption(handle, 1, 1), QMF_ERCD_INVALID_PARAM);
    UInt32 status = 0;
    EXPECT_EQ(mp4_ApPs_ReadMovieResForEdit(handle, &status, 1), QMF_ERCD_FILE);  // no file attached
    mp4_ApCm_DeleteMovie(handle);
    UInt32 value = 77;
    // 1001 ticks at 30000 a second are 1001 * 90000 / 30000 = 3003 ticks at 90000. The next call
    // gives 1 * 1 / 3, which is cut down to 0.
    EXPECT_EQ(mp4_ApCm_ConvertTimeScale(1001, 30000, 90000, &value), 0u);
    EXPECT_EQ(value, 3003u);
    EXPECT_EQ(mp4_ApCm_ConvertTimeScale(1, 3, 1, &value), 0u);
    EXPECT_EQ(value, 0u);
    value = 77;
    EXPECT_EQ(mp4_ApCm_ConvertTimeScale(5, 0, 1, &value), QMF_ERCD_INVALID_PARAM);
    EXPECT_EQ(value, 77u);
}

}  // namespace
