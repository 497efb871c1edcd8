/*
 * Calls the server's entry points directly and compares the records they leave in the mailbox
 * MPRSRV_MBF with the expected module, category, kind, id and parameter words. A record is read
 * back right after the call with a zero timeout, so the checks cover what was posted and not the
 * mode change it leads to. A test has to take the records it caused before it can show, with an
 * empty mailbox, that a later call posted nothing. The remaining cases need no mailbox: they check
 * the MP4 name makers, the held media notification, the contents count and the selection list
 * through return values and stored state.
 */
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"

#include <string>

#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_clist.h"

namespace {

// The name makers are pure: the cases share one process.
TEST(MprsrvMp4Names, NamesAndRefusals) {
    // The length is both the capacity handed to the maker and the index of the guard byte checked
    // afterwards. "MAQ00001" has 8 characters, so with its terminator it fills bytes 0 to 8 at
    // length 9, and byte 9 must stay untouched. The directory rows do not use sizeKind.
    struct Case {
        bool dir;
        uint32_t codec, sizeKind, number, length;
        int32_t result;
        const char* name;
    } cases[] = {
        {false, 2, 3, 1, 9, 0, "MAQ00001"},
        {false, 2, 1, 1, 9, 0, "MAH00001"},
        {false, 4, 3, 9999, 9, 0, "M4V09999"},
        {false, 4, 0, 42, 32, 0, "M4H00042"},
        {false, 2, 3, 1, 8, 1, nullptr},      // no room for the terminator
        {false, 3, 3, 1, 9, 1, nullptr},      // unknown codec
        {false, 2, 3, 10000, 9, 1, nullptr},  // five digits would overrun the name
        {true, 2, 0, 101, 9, 0, "101ANV01"},
        {true, 4, 0, 999, 9, 0, "999MNV01"},
        {true, 2, 0, 101, 8, 1, nullptr},
        {true, 1, 0, 101, 9, 1, nullptr},
        {true, 2, 0, 99, 9, 1, nullptr},
        {true, 2, 0, 1000, 9, 1, nullptr},
    };
    for (const Case& c : cases) {
        char buffer[40];
        // The fill makes an untouched byte recognisable. The buffer has to stay larger than the
        // largest length in the table, 32, because the guard byte is read at that index.
        std::memset(buffer, 'x', sizeof buffer);
        int32_t result = c.dir ? mprsrv_MakeMp4DirName(c.codec, c.number, buffer, c.length)
                               : mprsrv_MakeMp4FileName(c.codec, c.sizeKind, c.number, buffer, c.length);
        SCOPED_TRACE(std::to_string(c.codec) + "/" + std::to_string(c.number) + "/" + std::to_string(c.length));
        EXPECT_EQ(c.result, result);
        if (c.name != nullptr) {
            EXPECT_STREQ(c.name, buffer);
        } else {
            EXPECT_EQ('x', buffer[0]);  // nothing written
        }
        EXPECT_EQ('x', buffer[c.length]);  // never past the buffer
    }
    // A null buffer has its own result, 5, while a refused codec, number or length gives 1.
    EXPECT_EQ(5, mprsrv_MakeMp4FileName(2, 3, 1, nullptr, 9));
}

using ServerApi = ServerFixture;

// The zero timeout makes this a poll: the record must already be there when the entry point
// returns. An empty mailbox records a failure but does not stop the test, and the caller then
// compares a zeroed message.
MprsrvMessage take_posted() {
    MprsrvMessage posted{};
    EXPECT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    return posted;
}

// The index counts 4-byte words, so index 2 reads bytes 8 to 11 of the parameters. Copying the
// bytes avoids any demand on the alignment of param. There is no check against paramSize, so the
// caller picks an index inside the record.
uint32_t word_of(const MprsrvMessage& message, size_t index) {
    uint32_t value = 0;
    std::memcpy(&value, message.param + index * 4, 4);
    return value;
}

TEST_F(ServerApi, RequestsPostTheirFinalModeAndCallbackId) {
    // Only senders without arguments fit this table. The expected category follows the front of
    // the id: 0x7204... gives 3, 0x7404... gives 4 and 0x7804... gives 5. Several senders share an
    // id, such as 0x7804001 for callback ids 14, 26 and 30, so there only the callback id in word
    // 0 tells the requests apart.
    struct Case {
        int32_t (*send)();
        uint32_t id, category, cbId;
    } cases[] = {
        {MPRSRV_PLAY_Enter, 0x7404002, 4, 4},       {MPRSRV_PLAY_Exit, 0x7404001, 4, 5},
        {MPRSRV_PLAY_PbStop, 0x7404002, 4, 7},      {MPRSRV_PLAY_ReadyChapterChange, 0x7404009, 4, 9},
        {MPRSRV_EDIT_CancelDelete, 0x7404002, 4, 11}, {MPRSRV_EDIT_CancelProtect, 0x7404002, 4, 12},
        {MPRSRV_REC_Start, 0x7204004, 3, 1},        {MPRSRV_REC_Stop, 0x7204007, 3, 2},
        {MPRSRV_REC_Exit, 0x7204001, 3, 3},         {MPRSRV_OTHER_FormatEnd, 0x7804001, 5, 14},
        {MPRSRV_OTHER_Recovery, 0x780400A, 5, 20},  {MPRSRV_OTHER_Salvage, 0x780400B, 5, 21},
        {MPRSRV_OTHER_Restore, 0x7804008, 5, 22},   {MPRSRV_OTHER_Dispose, 0x7804009, 5, 23},
        {MPRSRV_OTHER_RepairReady, 0x7804006, 5, 24}, {MPRSRV_OTHER_RepairExec, 0x7804007, 5, 25},
        {MPRSRV_OTHER_Utility, 0x780400E, 5, 25},   {MPRSRV_OTHER_Exit26, 0x7804001, 5, 26},
        {MPRSRV_OTHER_Exit30, 0x7804001, 5, 30},   {mprsrv_SndOtherRequest0D, 0x780400D, 5, 18},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, c.send());
        MprsrvMessage posted = take_posted();
        SCOPED_TRACE(c.id);
        EXPECT_EQ(MPRSRV_MODULE_APP, posted.moduleId);
        EXPECT_EQ(c.category, posted.category);
        EXPECT_EQ(MPRSRV_KIND_REQUEST, posted.kind);
        EXPECT_EQ(c.id, posted.id);
        EXPECT_EQ(4u, posted.paramSize);
        EXPECT_EQ(c.cbId, word_of(posted, 0));
    }
    // The plain request sender (test commands, the format's end, the media information) posts
    // the same record; a request of no category is refused.
    const uint32_t word = 9;
    // The caller gives no category; 5 has to come from the id. The word 9 differs from the 18 that
    // mprsrv_SndOtherRequest0D puts under the same id, which shows that the caller's own record is
    // carried.
    ASSERT_EQ(0, MPRSRV_SendRequest(0x780400D, &word, sizeof word));
    MprsrvMessage posted = take_posted();
    EXPECT_EQ(MPRSRV_MODULE_APP, posted.moduleId);
    EXPECT_EQ(5u, posted.category);
    EXPECT_EQ(MPRSRV_KIND_REQUEST, posted.kind);
    EXPECT_EQ(0x780400Du, posted.id);
    EXPECT_EQ(4u, posted.paramSize);
    EXPECT_EQ(9u, word_of(posted, 0));
    EXPECT_NE(0, MPRSRV_SendRequest(0x7004001, nullptr, 0));
}

// The sound control's notice that the microphone's selection is done (the program start hands
// it these two): the flag first, then the completion a waiting recording entry hears.
TEST_F(ServerApi, TheAudioInputNoticeSetsTheFlagAndPostsItsCompletion) {
    // Cleared first, so that the 1 read below can only come from the notice.
    MPRSRV_SetAudioInReady(0);
    EXPECT_EQ(MPRSRV_GetAudioInReady(), 0u);
    MPRSRV_NotifyAudioInReady();
    EXPECT_EQ(MPRSRV_GetAudioInReady(), 1u);
    MprsrvMessage posted = take_posted();
    EXPECT_EQ(0x0E01u, posted.moduleId);
    EXPECT_EQ(MPRSRV_KIND_COMPLETION, posted.kind);
    EXPECT_EQ(0x50000001u, posted.id);
}

TEST_F(ServerApi, PlaySpeedsChooseTheFinalModeAndAnUnknownOnePlaysNormally) {
    // Speed 7 has no mode of its own and falls back to 0x7404005, the mode of speed 0. Only the
    // mode falls back: the record still carries the 7 that was asked for.
    const std::pair<uint32_t, uint32_t> speeds[] = {{0, 0x7404005}, {1, 0x7404008}, {2, 0x740400B},
                                                    {6, 0x740400A}, {10, 0x740400D}, {12, 0x740400C},
                                                    {7, 0x7404005}};
    for (const auto& [speed, id] : speeds) {
        // The 36 bytes are nine words. Word 0 is the callback id, 6, and the parameter's first
        // value stands at word 2, so the speed follows at word 3.
        MprsrvPlayMovieParam param{0x1234, speed, 5, 0, 1, 0, 0};
        ASSERT_EQ(0, MPRSRV_PLAY_PlayMovie(&param));
        MprsrvMessage posted = take_posted();
        EXPECT_EQ(id, posted.id) << speed;
        EXPECT_EQ(36u, posted.paramSize);
        EXPECT_EQ(6u, word_of(posted, 0));
        EXPECT_EQ(0x1234u, word_of(posted, 2));
        EXPECT_EQ(speed, word_of(posted, 3));
        // A speed change chooses its mode by the same rule as a new playback, but its shorter
        // record has the speed already at word 2.
        ASSERT_EQ(0, MPRSRV_PLAY_ChangePbSpeed(&speed));
        posted = take_posted();
        EXPECT_EQ(id, posted.id);
        EXPECT_EQ(speed, word_of(posted, 2));
    }
    // Null records post nothing.
    EXPECT_EQ(5, MPRSRV_PLAY_PlayMovie(nullptr));
    EXPECT_EQ(5, MPRSRV_EDIT_Delete(nullptr));
    EXPECT_EQ(5, MPRSRV_OTHER_Usb(nullptr));
    MprsrvMessage none{};
    // One poll answers for the three null calls above, because the loop has taken both records of
    // each round.
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &none, 0), 0);
}

TEST_F(ServerApi, EditAndInformationRequestsCarryTheirRecords) {
    // The record is four words: the callback id 12, then the three values in their order. The
    // middle value differs from its neighbours, so a shifted copy would show at word 2.
    MprsrvEditProtectParam protect{1, 20261216, 1};
    ASSERT_EQ(0, MPRSRV_EDIT_Protect(&protect));
    MprsrvMessage posted = take_posted();
    EXPECT_EQ(0x740400Fu, posted.id);
    EXPECT_EQ(16u, posted.paramSize);
    EXPECT_EQ(12u, word_of(posted, 0));
    EXPECT_EQ(20261216u, word_of(posted, 2));
    EXPECT_EQ(1u, word_of(posted, 3));
    uint32_t content = 77;
    ASSERT_EQ(0, MPRSRV_GetContentInfo(&content));
    posted = take_posted();
    EXPECT_EQ(0x7404010u, posted.id);
    EXPECT_EQ(77u, word_of(posted, 1));
    // An id of no category and an oversized record are not posted.
    uint8_t big[101] = {};
    // The two refusals have different causes. The first id belongs to no category although it
    // carries nothing; the second id is a valid one, that of MPRSRV_PLAY_Exit, but its record of
    // 101 bytes is too long.
    EXPECT_EQ(1, mprsrv_SndFinalUpdate(0x7304001, nullptr, 0));
    EXPECT_EQ(1, mprsrv_SndFinalUpdate(0x7404001, big, sizeof big));
    MprsrvMessage none{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &none, 0), 0);
}

namespace start_stop {
// Kept outside the test because the callback is a plain function pointer and cannot capture
// locals. The test resets both values before its first request.
int completions = 0;
uint32_t last_flag = 99;
int32_t done(uint32_t flag) {
    ++completions;
    last_flag = flag;
    return 0;
}
// The saved USB request's callback, as the USB transitions' last step calls it.
void end_transition() {
    // The callback is fetched from the saved request, so this works only after a USB request was
    // stored. It is not `done` itself: calling it a second time leaves the count unchanged, which
    // a direct call of `done` could not do.
    MprsrvOtherUsbReq saved{};
    MPRSRV_OTHER_GetSavedUsb(&saved);
    ASSERT_NE(saved.callback, nullptr);
    saved.callback(0);
}
}  // namespace start_stop

// The mode task's mass-storage entry and exit run the server's USB transitions and complete
// at their end; an exit without an entry completes at once and posts nothing.
TEST_F(ServerApi, TheMassStorageEntryAndExitCompleteAtTheirTransitionsEnd) {
    using namespace start_stop;
    completions = 0;
    last_flag = 99;
    MprsrvStartStopReq stop{0, done};
    ASSERT_EQ(0, MPRSRV_StartStop(&stop));
    EXPECT_EQ(1, completions);
    MprsrvMessage none{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &none, 0), 0);

    // The entry posts the same id as MPRSRV_OTHER_Usb with on set to 1. The count stays at 1 until
    // the transition's callback runs, so the caller is not told of an entry that is still under
    // way.
    MprsrvStartStopReq start{1, done};
    ASSERT_EQ(0, MPRSRV_StartStop(&start));
    EXPECT_EQ(0x7804005u, take_posted().id);
    EXPECT_EQ(1, completions) << "the entry waits for its transition";
    end_transition();
    EXPECT_EQ(2, completions);
    EXPECT_EQ(0u, last_flag);

    // The same stop request that completed at once above now posts a transition, because an entry
    // came before it.
    ASSERT_EQ(0, MPRSRV_StartStop(&stop));
    EXPECT_EQ(0x7804001u, take_posted().id);
    EXPECT_EQ(2, completions) << "the exit waits for its transition";
    end_transition();
    EXPECT_EQ(3, completions);
    // A second end of a transition completes nothing more.
    end_transition();
    EXPECT_EQ(3, completions);
    // A null request gives 1 here, not the 5 of the other entry points that take a record.
    EXPECT_EQ(1, MPRSRV_StartStop(nullptr));
}

TEST_F(ServerApi, UsbAndFormatRequestsAreKeptForTheirSteps) {
    MprsrvOtherUsbReq usb{1, nullptr};
    ASSERT_EQ(0, MPRSRV_OTHER_Usb(&usb));
    EXPECT_EQ(0x7804005u, take_posted().id);
    usb.on = 0;
    ASSERT_EQ(0, MPRSRV_OTHER_Usb(&usb));
    // Leaving USB shares its id with MPRSRV_OTHER_Exit26 but carries no callback word, hence a
    // parameter size of 0.
    MprsrvMessage posted = take_posted();
    EXPECT_EQ(0x7804001u, posted.id);
    EXPECT_EQ(0u, posted.paramSize);
    // The 9 is a value no request stored, so reading 0 proves that the record was overwritten by
    // the latest request and not left from the first one.
    MprsrvOtherUsbReq saved_usb{9, nullptr};
    MPRSRV_OTHER_GetSavedUsb(&saved_usb);
    EXPECT_EQ(0u, saved_usb.on);

    // The format event starts a format whose completion is the server's own entry.
    MPRSRV_OTHER_EventEntry(0x8091, 1);
    posted = take_posted();
    EXPECT_EQ(0x7804003u, posted.id);
    EXPECT_EQ(13u, word_of(posted, 0));
    MprsrvOtherFormatReq saved{};
    MPRSRV_OTHER_GetSavedFormat(&saved);
    EXPECT_EQ(0u, saved.word);
    ASSERT_EQ(&MPRSRV_FormatCb, saved.callback);
    // The second word, 0x0502, is what has to arrive as word 0 of the completion; the leading 0 is
    // not passed in that place.
    const uint32_t record[2] = {0, 0x0502};
    saved.callback(record);
    posted = take_posted();
    EXPECT_EQ(MPRSRV_MODULE_FILESRV, posted.moduleId);
    EXPECT_EQ(5u, posted.category);
    EXPECT_EQ(MPRSRV_KIND_COMPLETION, posted.kind);
    EXPECT_EQ(0x704Cu, posted.id);
    EXPECT_EQ(0x0502u, word_of(posted, 0));
    MPRSRV_OTHER_EventEntry(0x8091, 2);
    EXPECT_EQ(0x7804001u, take_posted().id);
    MPRSRV_OTHER_EventEntry(0x8090, 1);
    EXPECT_EQ(0x780400Eu, take_posted().id);
    MPRSRV_OTHER_EventEntry(0x8092, 1);
    // A null record posts nothing, and neither does the event 0x8092 before it; the single poll
    // below covers both.
    MPRSRV_FormatCb(nullptr);
    MprsrvMessage none{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &none, 0), 0);
}

TEST_F(ServerApi, OnlyTheFirstMediaNotificationBeforeReadinessIsHeld) {
    MPRSRV_HoldMediaNotify(0x8005);
    MPRSRV_HoldMediaNotify(0x8006);
    // Holding reports nothing by itself. The release then delivers 0x8005, the first one held, and
    // 0x8006 is dropped, not queued behind it.
    EXPECT_TRUE(app_reports().empty());
    MPRSRV_ReleaseMediaNotify();
    ASSERT_EQ(1u, app_reports().size());
    EXPECT_EQ(0x8005, app_reports()[0].id);
    EXPECT_EQ(0u, app_reports()[0].word(0));
    // Once the application is ready nothing more is held.
    MPRSRV_HoldMediaNotify(0x8007);
    MPRSRV_ReleaseMediaNotify();
    EXPECT_EQ(1u, app_reports().size());
}

TEST_F(ServerApi, AnUnsupportedCodecCountsNoContents) {
    mprsrv_SetSupportedCodecSet(2);  // MPEG-4 MP4 alone
    // The 99 shows that the count is really written: an unsupported codec is a success with 0
    // contents, not an error that leaves the output alone.
    uint32_t count = 99;
    EXPECT_EQ(0, MPRSRV_GetContentsCountByCodecType(3, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(5, MPRSRV_GetContentsCountByCodecType(3, nullptr));
    mprsrv_SetSupportedCodecSet(5);  // AVCHD and AVC MP4
    count = 99;
    EXPECT_EQ(0, MPRSRV_GetContentsCountByCodecType(4, &count));
    EXPECT_EQ(0u, count);
}

TEST_F(ServerApi, SelectionListKeepsOrderAndRefusesChangesDuringAnEdit) {
    ASSERT_EQ(0, MPRSRV_InitCList());
    // The list is empty here, and the two calls answer differently: changing gives 1 and removing
    // gives 4. An id missing from a filled list gives 2 for both.
    EXPECT_EQ(1, MPRSRV_ModifyCList(1, 1));
    EXPECT_EQ(4, MPRSRV_RemoveCList(1));
    // Odd ids get operation 1 and even ids 0. The list is then full, so one more id is refused
    // with 3.
    for (uint32_t id = 1; id <= MPRSRV_CLIST_MAX; ++id) ASSERT_EQ(0, MPRSRV_AddCList(id, id % 2));
    EXPECT_EQ(3, MPRSRV_AddCList(101, 0));
    uint32_t total = 0, used = 0;
    ASSERT_EQ(0, MPRSRV_GetCListItemNum(&total, &used));
    EXPECT_EQ(100u, total);
    EXPECT_EQ(100u, used);
    // A middle entry goes and the rest move down; the last entry is cleared.
    ASSERT_EQ(0, MPRSRV_RemoveCList(50));
    // Id 50 stood at index 49. After its removal id 51 is at index 49 and id 100 at index 98, and
    // index 99 is zeroed so that no second copy of id 100 remains.
    EXPECT_EQ(51u, g_mprsrvMixedCList.entries[49].contentId);
    EXPECT_EQ(100u, g_mprsrvMixedCList.entries[98].contentId);
    EXPECT_EQ(0u, g_mprsrvMixedCList.entries[99].contentId);
    EXPECT_EQ(2, MPRSRV_RemoveCList(50));
    EXPECT_EQ(2, MPRSRV_ModifyCList(50, 1));
    // Id 51 was added with operation 1, so the 0 read from its new place shows that the change
    // followed the moved entry.
    ASSERT_EQ(0, MPRSRV_ModifyCList(51, 0));
    EXPECT_EQ(0u, g_mprsrvMixedCList.entries[49].operation);
    uint32_t exists = 9;
    ASSERT_EQ(0, MPRSRV_SearchCList(51, &exists));
    EXPECT_EQ(1u, exists);
    ASSERT_EQ(0, MPRSRV_SearchCList(50, &exists));
    EXPECT_EQ(0u, exists);

    // Each of these calls would otherwise find what it needs: one place is free for id 200 and id
    // 51 is in the list. The result 6 therefore comes from the busy flag alone. Reading the counts
    // stays allowed and shows that nothing changed.
    mprsrv_SetCListEditBusy(true);
    EXPECT_EQ(6, MPRSRV_AddCList(200, 1));
    EXPECT_EQ(6, MPRSRV_RemoveCList(51));
    EXPECT_EQ(6, MPRSRV_ModifyCList(51, 1));
    EXPECT_EQ(6, MPRSRV_InitCList());
    ASSERT_EQ(0, MPRSRV_GetCListItemNum(&total, &used));
    EXPECT_EQ(99u, used);
    mprsrv_SetCListEditBusy(false);
    EXPECT_EQ(0, MPRSRV_InitCList());
}

}  // namespace
