// The accessor's information caches: defaults before any update, what an update stores,
// the file-information and difference-dubbing cases, refused arguments, the caches an idle
// mark carries across a restart and those an unmount clears, and the open-marks query.
#include <cstring>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace caches_test {

using fitest::FlashInfoMachine;

// Stores a distinct value in each cache of the flash accessor and reads it back: directly, after a
// restart and after an unmount. Opening, restarting and the accessor pointer come from the machine
// class the fixture derives from. The word caches run through one table of member pointers, so
// filling and checking walk the same rows and agree on the value for each. Getters hand back a
// flag beside the value: 0 means a default was returned, 1 a stored value. The later tests cover
// the caches without a flag, null arguments, and how the marks written so far decide the index
// file query.
class FlashCaches : public FlashInfoMachine {};

// A 32-bit cache: its updater, getter and default.
struct WordCache {
    // Printed in failure messages to tell which row of the table failed.
    const char* name;
    uint32_t (CS_FlashAcsr::*update)(uint32_t);
    // Takes the flag pointer first and the value pointer second; both must be non-null.
    uint32_t (CS_FlashAcsr::*get)(uint8_t*, uint32_t*);
    // Handed out while the flag is 0. None of the defaults is zero, so a getter that leaves its
    // output untouched cannot pass for one that wrote the default.
    uint32_t def;
};
// Row order sets the stored values: row 0 gets 0x40 and the last of the nine rows 0x48. Filling
// and checking both count rows, so a new row needs no other change.
const WordCache kWordCaches[] = {
    {"AvcHdState", &CS_FlashAcsr::UpdateAvcHdStateCache, &CS_FlashAcsr::GetAvcHdStateCache, 3},
    {"AvcHdTvSystem", &CS_FlashAcsr::UpdateAvcHdTvSystemInfoCache, &CS_FlashAcsr::GetAvcHdTvSystemInfoCache, 4},
    {"M2psTvSystem", &CS_FlashAcsr::UpdateM2psTvSystemInfoCache, &CS_FlashAcsr::GetM2psTvSystemInfoCache, 4},
    {"AvcHdLoad", &CS_FlashAcsr::UpdateAvcHdLoadInfoCache, &CS_FlashAcsr::GetAvcHdLoadInfoCache, 1},
    {"M2psLoad", &CS_FlashAcsr::UpdateM2psLoadInfoCache, &CS_FlashAcsr::GetM2psLoadInfoCache, 1},
    {"StillLoad", &CS_FlashAcsr::UpdateStillLoadInfoCache, &CS_FlashAcsr::GetStillLoadInfoCache, 1},
    {"Mp4Mpeg4Load", &CS_FlashAcsr::UpdateMp4Mpeg4LoadInfoCache, &CS_FlashAcsr::GetMp4Mpeg4LoadInfoCache, 1},
    {"Mp4AvcLoad", &CS_FlashAcsr::UpdateMp4AvcLoadInfoCache, &CS_FlashAcsr::GetMp4AvcLoadInfoCache, 1},
    {"LmodeLoad", &CS_FlashAcsr::UpdateLmodeLoadInfoCache, &CS_FlashAcsr::GetLmodeLoadInfoCache, 1},
};

// Sixteen different non-zero bytes, so a short or shifted copy cannot compare equal.
const uint8_t kFileId[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const LastTCUBInfo kLastAvcHd = {1, 0x01020304, 1, 0x12345678};
// Differs from the AVCHD record in both words, so two caches sharing storage by mistake would
// show.
const LastTCUBInfo kLastM2ps = {0, 0x0a0b0c0d, 1, 0x87654321};
const AviFileBaseInfoModTimeInfo kBaseTimes = {0x11111111, 0x22222222};

// Each word cache gets a value of its own (index + 0x40), the record caches the values above.
void FillAll(CS_FlashAcsr& a) {
    uint32_t i = 0;
    // A failed ASSERT in a void helper returns from the helper alone; the calling test still goes
    // on to its next statement.
    for (const WordCache& c : kWordCaches) ASSERT_EQ((a.*c.update)(0x40 + i++), 0u) << c.name;
    ASSERT_EQ(a.UpdateAvcHdLastTCUBInfoCache(&kLastAvcHd), 0u);
    ASSERT_EQ(a.UpdateM2psLastTCUBInfoCache(&kLastM2ps), 0u);
    ASSERT_EQ(a.UpdateAVIndexFileIdCache(kFileId), 0u);
    ASSERT_EQ(a.UpdateAVIndexFileBaseInfoModTimeInfoCache(&kBaseTimes), 0u);
}

// Every flagged cache: flag `has`, and the stored values (has) or the defaults (not).
void ExpectAll(CS_FlashAcsr& a, uint8_t has) {
    uint32_t i = 0;
    for (const WordCache& c : kWordCaches) {
        // Starts at 9, neither 0 nor 1, so a getter that does not write the flag fails.
        uint8_t flag = 9;
        uint32_t v = 0;
        ASSERT_EQ((a.*c.get)(&flag, &v), 0u) << c.name;
        EXPECT_EQ(flag, has) << c.name;
        // Row 3, AvcHdLoad, must read 0x43 once filled and 1 before that.
        EXPECT_EQ(v, has != 0 ? 0x40 + i : c.def) << c.name;
        ++i;
    }
    const LastTCUBInfo zero{};
    LastTCUBInfo t{};
    uint8_t flag = 9;
    ASSERT_EQ(a.GetAvcHdLastTCUBInfoCache(&flag, &t), 0u);
    EXPECT_EQ(flag, has);
    EXPECT_EQ(std::memcmp(&t, has != 0 ? &kLastAvcHd : &zero, sizeof t), 0);
    ASSERT_EQ(a.GetM2psLastTCUBInfoCache(&flag, &t), 0u);
    EXPECT_EQ(flag, has);
    EXPECT_EQ(t.lastFrameTC, has != 0 ? kLastM2ps.lastFrameTC : 0u);
    EXPECT_EQ(t.lastFrameUB, has != 0 ? kLastM2ps.lastFrameUB : 0u);
    uint8_t id[16];
    // Filled with a non-zero pattern because the unset case must actively write sixteen zero
    // bytes.
    std::memset(id, 0xee, sizeof id);
    const uint8_t noId[16] = {};
    ASSERT_EQ(a.GetAVIndexFileIdCache(&flag, id), 0u);
    EXPECT_EQ(flag, has);
    EXPECT_EQ(std::memcmp(id, has != 0 ? kFileId : noId, 16), 0);
    AviFileBaseInfoModTimeInfo b{9, 9};
    ASSERT_EQ(a.GetAVIndexFileBaseInfoModTimeInfoCache(&flag, &b), 0u);
    EXPECT_EQ(flag, has);
    EXPECT_EQ(b.orgPropFileModTime, has != 0 ? kBaseTimes.orgPropFileModTime : 0u);
    EXPECT_EQ(b.bckPropFileModTime, has != 0 ? kBaseTimes.bckPropFileModTime : 0u);
}

TEST_F(FlashCaches, DefaultsBeforeAnyUpdateAndTheStoredValuesAfter) {
    ASSERT_EQ(Open(0), 0u);
    ExpectAll(*m_acsr, 0);
    FillAll(*m_acsr);
    ExpectAll(*m_acsr, 1);
}

TEST_F(FlashCaches, AnIdleMarkCarriesTheCachesAcrossARestartAnUnmountClearsTheirFlags) {
    ASSERT_EQ(Open(0), 0u);
    FillAll(*m_acsr);
    FillGRec();
    // The order counts: the caches are filled, then the idle mark is written, and the restart must
    // bring back what was filled in before it.
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ExpectAll(*m_acsr, 1);
    DifferenceDubbingInfo d{};
    d.AviFileId[0] = 0x5a;
    // This slot is changed after the idle mark, so finding it again later cannot be that mark's
    // doing.
    ASSERT_EQ(m_acsr->UpdateDifferenceDubbingInfoCache(1, &d), 0u);
    ASSERT_EQ(m_acsr->MarkUnmount(), 0u);
    // Checked on the same accessor first: the unmount mark resets flags and values in memory at
    // once, with no restart needed.
    ExpectAll(*m_acsr, 0);
    ASSERT_EQ(Restart(0), 0u);
    // After the restart the older idle mark is still not allowed to bring its values back; the
    // later unmount mark decides.
    ExpectAll(*m_acsr, 0);
    DifferenceDubbingInfo back{};
    ASSERT_EQ(m_acsr->GetDifferenceDubbingInfoCache(1, &back), 0u);
    EXPECT_EQ(back.AviFileId[0], 0x5a) << "an unmount mark keeps the difference-dubbing slots";
}

TEST_F(FlashCaches, FileInformationSharesTheModificationTimesAndHandsBackZeroWords) {
    ASSERT_EQ(Open(0), 0u);
    AviFileInfo in{};
    in.modTimeInfo.orgPropFileModTime = fitest::kT1;
    in.modTimeInfo.thumbPictFileModTime = fitest::kT2;
    // Non-zero on the way in, to show that these three words are accepted but not stored.
    in.unkept[0] = in.unkept[1] = in.unkept[2] = 0xdeadbeef;
    ASSERT_EQ(m_acsr->UpdateAVIndexFileInfoCache(&in), 0u);
    AviFileInfo out{};
    // Preset to 7 so the getter has to overwrite it with zero.
    out.unkept[1] = 7;
    ASSERT_EQ(m_acsr->GetAVIndexFileInfo(&out), 0u);
    EXPECT_EQ(std::memcmp(&out.modTimeInfo, &in.modTimeInfo, sizeof out.modTimeInfo), 0);
    // The OR is zero only if all three words are.
    EXPECT_EQ(out.unkept[0] | out.unkept[1] | out.unkept[2], 0u);
    AviFileModTimeInfo later{fitest::kT2, fitest::kT2, fitest::kT1};
    // Goes in through a different updater but is read with the same getter as before, which shows
    // that both updaters write one shared set of times.
    ASSERT_EQ(m_acsr->UpdateAVIndexFileModTimeInfoCache(&later), 0u);
    ASSERT_EQ(m_acsr->GetAVIndexFileInfo(&out), 0u);
    EXPECT_EQ(std::memcmp(&out.modTimeInfo, &later, sizeof later), 0) << "the later update wins";
}

TEST_F(FlashCaches, ClearingADifferenceInfoTouchesOneMemberOfOneSlot) {
    ASSERT_EQ(Open(0), 0u);
    DifferenceDubbingInfo d{};
    d.AviFileId[3] = 3;
    d.avcHdDifferenceInfo.entryIndex = 11;
    d.m2psDifferenceInfo.entryIndex = 22;
    // The last byte of the array is set so that a clear which stops short is noticed.
    d.m2psDifferenceInfo.DubbingStartPoint[63] = 0x77;
    ASSERT_EQ(m_acsr->UpdateDifferenceDubbingInfoCache(0, &d), 0u);
    // Both slots hold the same record, so whatever differs afterwards was changed by the clear.
    ASSERT_EQ(m_acsr->UpdateDifferenceDubbingInfoCache(1, &d), 0u);
    // Slot and member are each 0 or 1. The first call has a bad member, the second a bad slot, and
    // both must leave the slots as they were.
    EXPECT_EQ(m_acsr->ClearDifferenceDubbingInfoCache(0, 2), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->ClearDifferenceDubbingInfoCache(2, 0), INT_ERCD_INVALID_PARAM);
    // Member 1 is the M2PS half: its entry index goes from 22 to 0, while the file id and the
    // AVCHD index 11 stay.
    ASSERT_EQ(m_acsr->ClearDifferenceDubbingInfoCache(0, 1), 0u);
    DifferenceDubbingInfo s0{}, s1{};
    ASSERT_EQ(m_acsr->GetDifferenceDubbingInfoCache(0, &s0), 0u);
    ASSERT_EQ(m_acsr->GetDifferenceDubbingInfoCache(1, &s1), 0u);
    EXPECT_EQ(s0.AviFileId[3], 3);
    EXPECT_EQ(s0.avcHdDifferenceInfo.entryIndex, 11u);
    EXPECT_EQ(s0.m2psDifferenceInfo.entryIndex, 0u);
    EXPECT_EQ(s0.m2psDifferenceInfo.DubbingStartPoint[63], 0);
    EXPECT_EQ(std::memcmp(&s1, &d, sizeof d), 0) << "the other slot is untouched";
    // The mirror case, slot 1 and member 0: now the AVCHD half is emptied and the M2PS index 22
    // stays.
    ASSERT_EQ(m_acsr->ClearDifferenceDubbingInfoCache(1, 0), 0u);
    ASSERT_EQ(m_acsr->GetDifferenceDubbingInfoCache(1, &s1), 0u);
    EXPECT_EQ(s1.avcHdDifferenceInfo.entryIndex, 0u);
    EXPECT_EQ(s1.m2psDifferenceInfo.entryIndex, 22u);
}

TEST_F(FlashCaches, NullArgumentsAreRefusedAndChangeNothing) {
    ASSERT_EQ(Open(0), 0u);
    uint8_t flag = 0;
    uint32_t v = 0;
    for (const WordCache& c : kWordCaches) {
        // Each pointer is tested alone with the other one valid, so both checks have to exist.
        EXPECT_EQ(((*m_acsr).*c.get)(nullptr, &v), INT_ERCD_INVALID_PARAM) << c.name;
        EXPECT_EQ(((*m_acsr).*c.get)(&flag, nullptr), INT_ERCD_INVALID_PARAM) << c.name;
    }
    EXPECT_EQ(m_acsr->UpdateAvcHdLastTCUBInfoCache(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->UpdateM2psLastTCUBInfoCache(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->UpdateAVIndexFileIdCache(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->UpdateAVIndexFileBaseInfoModTimeInfoCache(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->UpdateAVIndexFileInfoCache(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->GetAVIndexFileInfo(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->GetAVIndexFileIdCache(&flag, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(m_acsr->IsUpdatingAVIndexFile(nullptr), INT_ERCD_INVALID_PARAM);
    // Had a refused update set its flag before checking the pointer, this would read 1 somewhere.
    ExpectAll(*m_acsr, 0);
}

TEST_F(FlashCaches, WhetherTheOpenMarksUpdateTheIndexFile) {
    ASSERT_EQ(Open(0), 0u);
    uint8_t up = 9;
    ASSERT_EQ(m_acsr->IsUpdatingAVIndexFile(&up), 0u);
    EXPECT_EQ(up, 0) << "init unmount";
    FillGRec();
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->IsUpdatingAVIndexFile(&up), 0u);
    EXPECT_EQ(up, 0) << "normal idle";
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecStart(0, 1, 1, 1, 1, 2, 1, 1, 1, 0), 0u);
    ASSERT_EQ(m_acsr->IsUpdatingAVIndexFile(&up), 0u);
    EXPECT_EQ(up, 0) << "a recording start changes no index file yet";
    // Follows the recording start for the same content; this second mark is what turns the answer
    // from 0 to 1.
    ASSERT_EQ(m_acsr->MarkAvcHdContentRegisterStart(0, 1, 100, 0, &fitest::kT1, &fitest::kT2, 10, 900, 0,
                                                    &fitest::kTcub),
              0u);
    ASSERT_EQ(m_acsr->IsUpdatingAVIndexFile(&up), 0u);
    EXPECT_EQ(up, 1) << "a registration does";
}

TEST_F(FlashCaches, AFormatStartUpdatesTheIndexFile) {
    ASSERT_EQ(Open(0), 0u);
    FillGRec();
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    // No end mark is written, so the format is still open when the query runs and the answer is 1.
    ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u);
    uint8_t up = 9;
    ASSERT_EQ(m_acsr->IsUpdatingAVIndexFile(&up), 0u);
    EXPECT_EQ(up, 1);
}

}  // namespace caches_test
