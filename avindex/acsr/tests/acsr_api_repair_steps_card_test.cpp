// A movie repair through the accessor's methods on a mounted card with an empty index of
// the movie set: the removal between the comparison and the registration finds nothing to
// remove, and the card's movie, read by the caller, is filed in the index with its
// profile; a registration without profile information ends the repair; a movie filed and
// written into the index whose file then goes is removed by the next repair, the slot
// that watched it reporting it found; the repair of the content deletion deletes the newest
// AVCHD clips and moves the slot that watched one to the clip in front of them. fsck.fat
// passes the card. Each case mounts a card image on a machine of its own.
#include "avindex/acsr/tests/avi_repair_card_case.h"
#include "flashbackup/flashinfo/cs_flash_records.h"

namespace acsr_api_repair_steps_card_test {

using namespace avi_repair_card;

class AviAcsrRepairStepsCard : public AviRepairCardCase {
protected:
    AviAcsrRepairStepsCard() : AviRepairCardCase("avi-acsr-repair-steps-card") {}
    void Compared(const CS_AviDateTime& taken, uint32_t* indexed, uint32_t* fresh) {
        AviRepairCardCase::Compared(kRepairM2ps, kM2ps, taken, indexed, fresh);
    }
};

TEST_F(AviAcsrRepairStepsCard, TheMovieRepairRemovesNothingAndRegistersTheCardsMovie) {
    Movie("M2U00001.MPG", 4096);
    ASSERT_EQ(m_acsr->BeginRepair(kRepairM2ps), 0u);
    ASSERT_EQ(m_acsr->SetRepairFileState(kM2ps, 0), 0u);
    uint32_t total = 9, listed = 9, count = 9;
    ASSERT_EQ(m_acsr->BeginAviContentInfoLoad(kM2ps, &total), 0u);
    ASSERT_EQ(m_acsr->RunAviContentInfoLoad(10, &listed), 0u);
    ASSERT_EQ(m_acsr->EndAviContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginRealContentInfoLoad(kM2ps), 0u);
    ASSERT_EQ(m_acsr->RunRealContentInfoLoad(10, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(m_acsr->EndRealContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRealContentInfoLoad(kM2ps, &count), 0u);
    ASSERT_EQ(count, 1u);
    char path[128] = "x";
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
    const CS_AviDateTime taken{540, 2026, 12, 19, 9, 30, 0};
    ASSERT_EQ(m_acsr->RunInconsistencyRealContentInfoLoad(1, &taken), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRealContentInfoLoad(), 0u);
    EXPECT_EQ(RepairerState(), 27u);

    // The removal: every indexed content still has its file.
    EXPECT_EQ(m_acsr->RunInconsistencyRegRemove(10, &count), INT_ERCD_SEQUENCE) << "not begun";
    uint32_t removable = 9;
    ASSERT_EQ(m_acsr->BeginInconsistencyRegRemove(kM2ps, &removable), 0u);
    EXPECT_EQ(removable, 0u);
    EXPECT_EQ(RepairerState(), 28u);
    uint32_t removed = 9;
    ASSERT_EQ(m_acsr->RunInconsistencyRegRemove(10, &removed), 0u);
    EXPECT_EQ(removed, 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRegRemove(), 0u);
    EXPECT_EQ(RepairerState(), 29u);

    // The registration of the movie as the caller read it.
    ASSERT_EQ(m_acsr->BeginInconsistencyRegister(kM2ps, &count), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
    avi_RepairProfileInfo profile{};
    for (avi_RepairByteFlag& f : profile.videoFlags) f = {1, 0};
    profile.visualSize = {1, 720u << 16 | 480};
    profile.aspectValid = 1;
    profile.aspect = 1;
    profile.averageFrameRate = {1, 3};
    profile.averageBitRate = {1, 9000};
    const CS_AviDateTime modified{540, 2026, 12, 19, 9, 40, 0};
    EXPECT_EQ(m_acsr->RunInconsistencyM2psRegister(path, &taken, &modified, 600000, nullptr, 0, 0, nullptr, 0,
                                                   nullptr, nullptr, 0, nullptr, 0, nullptr),
              INT_ERCD_INTERNAL)
        << "no profile information";
    EXPECT_EQ(RepairerState(), 0u) << "the failed registration ends the repair";
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    CardPassesFsck();
}

TEST_F(AviAcsrRepairStepsCard, TheRegisteredMovieIsFiledWithItsProfileAndTheFilesGrown) {
    Movie("M2U00001.MPG", 4096);
    ASSERT_EQ(m_acsr->BeginRepair(kRepairM2ps), 0u);
    ASSERT_EQ(m_acsr->SetRepairFileState(kM2ps, 0), 0u);
    uint32_t total = 9, count = 9;
    ASSERT_EQ(m_acsr->BeginAviContentInfoLoad(kM2ps, &total), 0u);
    ASSERT_EQ(m_acsr->RunAviContentInfoLoad(10, &count), 0u);
    ASSERT_EQ(m_acsr->EndAviContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginRealContentInfoLoad(kM2ps), 0u);
    ASSERT_EQ(m_acsr->RunRealContentInfoLoad(10, &count), 0u);
    ASSERT_EQ(m_acsr->EndRealContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRealContentInfoLoad(kM2ps, &count), 0u);
    char path[128] = "x";
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
    const CS_AviDateTime taken{540, 2026, 12, 19, 9, 30, 0};
    ASSERT_EQ(m_acsr->RunInconsistencyRealContentInfoLoad(1, &taken), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRealContentInfoLoad(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegRemove(kM2ps, &count), 0u);
    ASSERT_EQ(m_acsr->RunInconsistencyRegRemove(10, &count), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRegRemove(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegister(kM2ps, &count), 0u);
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
    avi_RepairProfileInfo profile{};
    for (avi_RepairByteFlag& f : profile.videoFlags) f = {1, 0};
    profile.visualSize = {1, 720u << 16 | 480};
    profile.aspectValid = 1;
    profile.aspect = 1;
    const CS_AviDateTime modified{540, 2026, 12, 19, 9, 40, 0};
    // The movie is filed in the index and the index files grown for it; the registration
    // goes on (its state kept) for the next file.
    EXPECT_EQ(m_acsr->RunInconsistencyM2psRegister(path, &taken, &modified, 600000, &profile, 0, 0, nullptr, 0,
                                                   nullptr, nullptr, 0, nullptr, 0, nullptr),
              0u);
    EXPECT_EQ(RepairerState(), 30u);
    avi_AVIndexRepairer* repairer = avi_sdk_GetEngines(m_acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    avi_QueryInfo counts{};
    ASSERT_EQ(avi_repair_GetQueryInfo(repairer, &counts), 0u);
    EXPECT_EQ(counts.words[1], 1u) << "one M2PS content";
    EXPECT_EQ(counts.words[7], 1u) << "in one date folder";
    EXPECT_EQ(counts.words[2], 0u) << "no still";
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    CardPassesFsck();
}


// A movie filed by a repair and written into the index, whose file then goes: the next
// repair's removal takes it off; the slot that watched it reports it found, with no content
// before it to stand in.
TEST_F(AviAcsrRepairStepsCard, AWatchedMovieWhoseFileWentIsRemovedAndReportedFound) {
    Movie("M2U00001.MPG", 4096);
    const CS_AviDateTime taken{540, 2026, 12, 19, 9, 30, 0};
    uint32_t indexed = 9, fresh = 9, count = 9;
    Compared(taken, &indexed, &fresh);
    ASSERT_EQ(fresh, 1u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegRemove(kM2ps, &count), 0u);
    ASSERT_EQ(m_acsr->RunInconsistencyRegRemove(10, &count), 0u);
    ASSERT_EQ(m_acsr->EndInconsistencyRegRemove(), 0u);
    ASSERT_EQ(m_acsr->BeginInconsistencyRegister(kM2ps, &count), 0u);
    char path[128] = "x";
    ASSERT_EQ(m_acsr->GetNextInconsistencyRegFilePath(sizeof path, path), 0u);
    avi_RepairProfileInfo profile{};
    m_acsr->RunInconsistencyM2psRegister(path, &taken, &taken, 600000, &profile, 0, 0, nullptr, 0, nullptr, nullptr, 0,
                                         nullptr, 0, nullptr);
    // The filed movie written into the original, by the repairer's own flush.
    avi_AVIndexRepairer* repairer = avi_sdk_GetEngines(m_acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    ASSERT_EQ(avi_cache_GetContentNum(repairer->entryCache, kM2ps), 1u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, repairer->fileManager, 1), 0u);
    ASSERT_EQ(avi_repair_FlushIndex(repairer, 1000000), 0u);
    ASSERT_EQ(avi_repair_CloseIndex(repairer), 0u);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    const std::string movie = m_prefix + "/MP_ROOT/100PNV01/M2U00001.MPG";
    ASSERT_EQ(CS_AviFileIf::Remove(movie.c_str()), 0u);

    Compared(taken, &indexed, &fresh);
    EXPECT_EQ(indexed, 1u) << "the index lists the movie";
    EXPECT_EQ(fresh, 0u);
    repairer = avi_sdk_GetEngines(m_acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    const qmf_AviEntryId entry = avi_cache_GetLastContent(repairer->entryCache, kM2ps);
    ASSERT_NE(entry, 0u);
    uint8_t name[16] = {};
    ASSERT_EQ(avi_sdk_GetLastMovieFileName(m_acsr, name), 0u);
    avi_RepairContentTimes times{};
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, repairer->fileManager, 0), 0u);
    ASSERT_EQ(avi_repair_GetContentTimes(repairer, entry, &times), 0u);
    avi_DateTime created{};
    avi_lib_SecToDateTime(times.creationTime, 540, &created);
    avi_WatchedContent watched{name, 1, entry, times.contentIdHigh, times.contentIdLow, &created, times.duration};
    avi_WatchedContent other = watched;
    other.duration += 1;  // not this movie
    const void* slots[2] = {&watched, &other};
    uint32_t removable = 0;
    ASSERT_EQ(avi_repair_BeginRemove(repairer, kM2ps, slots, &removable), 0u);
    EXPECT_EQ(removable, 1u) << "the movie without its file";
    EXPECT_EQ(repairer->watchedSlotEntry[0], entry);
    EXPECT_EQ(repairer->watchedSlotEntry[1], 0u) << "another content is not watched";
    uint32_t removed = 0;
    ASSERT_EQ(m_acsr->RunInconsistencyRegRemove(10, &removed), 0u);
    EXPECT_EQ(removed, 1u);
    EXPECT_EQ(repairer->watchedSlotFlag[0], 1);
    EXPECT_EQ(repairer->watchedSlotEntry[0], 0u) << "no content before it";
    EXPECT_EQ(avi_cache_GetContentNum(repairer->entryCache, kM2ps), 0u);
    // The accessor's end writes the slot's new place into the difference-dubbing record.
    ASSERT_EQ(m_acsr->EndInconsistencyRegRemove(), 0u);
    EXPECT_EQ(RepairerState(), 29u);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
    CardPassesFsck();
}

// The repair of the content deletion: the accessor deletes AVCHD clips from the newest end
// and the slot that watched one of them is given the clip in front of those deleted, its
// cut-short mark and data cleared; the slot that watched nothing is not written.
TEST_F(AviAcsrRepairStepsCard, TheNewestClipsAreDeletedAndTheWatchingSlotMovesToTheOneInFront) {
    // An accessor whose difference-dubbing records the case keeps.
    CS_AviFlashIf flash;
    delete m_acsr;
    m_flashIf = &flash;
    struct Release {
        CS_AviAcsr*& acsr;
        CS_AviFlashIf*& flashIf;
        ~Release() {
            if (acsr != nullptr) acsr->HoldFlashIfForCases(nullptr);
            flashIf = nullptr;
        }
    } release{m_acsr, m_flashIf};
    MakeAccessor();
    ASSERT_FALSE(HasFatalFailure());
    uint32_t deleted = 9;
    EXPECT_EQ(m_acsr->DeleteAVCHDContentForRepair(1, 1, &deleted), INT_ERCD_SEQUENCE) << "the repairer's only";
    EXPECT_EQ(deleted, 9u);
    ASSERT_EQ(m_acsr->BeginRepair(1), 0u);
    EXPECT_EQ(m_acsr->DeleteAVCHDContentForRepair(1, 1, nullptr), INT_ERCD_INVALID_PARAM);
    // The index files found sound, as the check before a repair finds them.
    avi_AVIndexRepairer* repairer = avi_sdk_GetEngines(m_acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    repairer->fileState->SetState(CS_AviFileState::NORMAL);
    ASSERT_EQ(m_acsr->DeleteAVCHDContentForRepair(1, 0, &deleted), 0u) << "the index opened, nothing deleted";
    EXPECT_EQ(deleted, 0u);
    EXPECT_EQ(RepairerState(), 3u);
    // Three clips of a day.
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(m_acsr, repairer->fileManager, 1), 0u);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(repairer->entryCache, kAvchd);
    ASSERT_NE(category, 0u);
    const avi_DateTime day{540, 2026, 12, 10, 9, 0, 0};
    uint32_t t = 0;
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&day, &t), 0u);
    qmf_AviEntryId folder = 0;
    ASSERT_EQ(avi_sdk_CreateFolderEntry(m_acsr, category, t, 34, 0, 540, 4, &folder), 0u);
    qmf_AviEntryId clips[3] = {};
    for (uint32_t k = 0; k < 3; ++k)
        ASSERT_EQ(avi_sdk_AppendType12Entry(m_acsr, folder, t, 3, t + k, t + k, 90000 * (k + 1), 0, 540, 4, &clips[k]),
                  0u);
    ASSERT_EQ(avi_repair_UpdateLastDateCache(repairer, kAvchd), 0u);
    avi_cache_SetContentNum(repairer->entryCache, kAvchd, 3);
    // Slot 0 watches the newest clip.
    DifferenceDubbingInfo info{};
    ASSERT_EQ(avi_sdk_GetLastMovieFileName(m_acsr, info.AviFileId), 0u);
    DifferenceInfo& h = info.avcHdDifferenceInfo;
    uint32_t high = 0, low = 0, created = 0, duration = 0;
    ASSERT_EQ(avi_sdk_GetContentId(m_acsr, clips[2], &high, &low), 0u);
    ASSERT_EQ(avi_sdk_GetContentCreationTime(m_acsr, clips[2], &created), 0u);
    ASSERT_EQ(avi_sdk_GetContentDuration(m_acsr, clips[2], &duration), 0u);
    h.executesDifferenceDubbing = 1;
    h.entryIndex = clips[2];
    h.RecOrder = uint64_t{high} << 32 | low;
    avi_DateTime d{};
    avi_lib_SecToDateTime(created, 0, &d);
    std::memcpy(&h.ContentCreateTime, &d, sizeof d);
    h.duration = duration;
    h.isDubbingDivided = 1;  // cut short: watched
    std::memset(h.DubbingStartPoint, 0x11, sizeof h.DubbingStartPoint);
    ASSERT_EQ(flash.UpdateDifferenceDubbingInfo(0, &info), 0u);
    ASSERT_EQ(m_acsr->DeleteAVCHDContentForRepair(1, 2, &deleted), 0u);
    EXPECT_EQ(deleted, 2u);
    EXPECT_EQ(avi_cache_GetContentNum(repairer->entryCache, kAvchd), 1u);
    DifferenceDubbingInfo slot0{}, slot1{};
    ASSERT_EQ(flash.GetDifferenceDubbingInfo(0, &slot0), 0u);
    ASSERT_EQ(flash.GetDifferenceDubbingInfo(1, &slot1), 0u);
    EXPECT_EQ(slot0.avcHdDifferenceInfo.entryIndex, clips[0]) << "the clip in front of those deleted";
    EXPECT_EQ(slot0.avcHdDifferenceInfo.duration, 90000u);
    EXPECT_EQ(slot0.avcHdDifferenceInfo.isDubbingDivided, 0u);
    EXPECT_EQ(slot0.avcHdDifferenceInfo.DubbingStartPoint[0], 0u) << "its data cleared";
    EXPECT_EQ(slot0.avcHdDifferenceInfo.executesDifferenceDubbing, 1u) << "still valid";
    EXPECT_EQ(slot1.avcHdDifferenceInfo.entryIndex, 0u) << "the other slot watched nothing";
    ASSERT_EQ(avi_repair_CloseIndex(repairer), 0u);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
}

// In the repair of the content deletion, the index opened and two days of AVCHD clips in
// it: two, then one.
void ClipsInRepair(CS_AviAcsr* acsr, std::vector<qmf_AviEntryId>* clips, avi_AVIndexRepairer** engine) {
    ASSERT_EQ(acsr->BeginRepair(1), 0u);
    avi_AVIndexRepairer* repairer = avi_sdk_GetEngines(acsr).repairer;
    ASSERT_NE(repairer, nullptr);
    *engine = repairer;
    repairer->fileState->SetState(CS_AviFileState::NORMAL);
    uint32_t deleted = 9;
    ASSERT_EQ(acsr->DeleteAVCHDContentForRepair(1, 0, &deleted), 0u) << "the index opened";
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(acsr, repairer->fileManager, 1), 0u);
    const qmf_AviEntryId category = avi_cache_GetCategoryFolder(repairer->entryCache, kAvchd);
    ASSERT_NE(category, 0u);
    const avi_DateTime day{540, 2026, 12, 10, 9, 0, 0};
    uint32_t t = 0;
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&day, &t), 0u);
    for (uint32_t d = 0; d < 2; ++d) {
        qmf_AviEntryId folder = 0;
        ASSERT_EQ(avi_sdk_CreateFolderEntry(acsr, category, t + d * 86400, 34, 0, 540, 4, &folder), 0u);
        for (uint32_t k = 0; k < 2 - d; ++k) {
            qmf_AviEntryId clip = 0;
            const uint32_t at = t + d * 86400 + k * 60;
            ASSERT_EQ(avi_sdk_AppendType12Entry(acsr, folder, at, 3, at, at, 90000, 0, 540, 4, &clip), 0u);
            clips->push_back(clip);
        }
    }
    ASSERT_EQ(avi_repair_UpdateLastDateCache(repairer, kAvchd), 0u);
    avi_cache_SetContentNum(repairer->entryCache, kAvchd, 3);
    avi_cache_SetDateNum(repairer->entryCache, kAvchd, 2);
}

// In the repair the walk over the AVCHD clips is the repairer's: begun at a position, one clip
// a step in date-folder order, past the last nothing found; a walk it did not hand out refused.
TEST_F(AviAcsrRepairStepsCard, InTheRepairTheClipsAreWalkedByDateFolder) {
    std::vector<qmf_AviEntryId> clips;
    avi_AVIndexRepairer* repairer = nullptr;
    ClipsInRepair(m_acsr, &clips, &repairer);
    if (HasFatalFailure()) return;
    const CS_AviEntryPos start{1, 2};
    void* walk = nullptr;
    uint8_t found = 9;
    avi_AvchdClipRecord record{};
    ASSERT_EQ(m_acsr->CountType12Entries(&start, &walk, &found, &record), 0u);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(record.content, clips[1]);
    EXPECT_EQ(record.folderNumber, 1u);
    EXPECT_EQ(record.contentNumber, 2u);
    EXPECT_EQ(record.creation.day, 10u);
    EXPECT_EQ(record.creation.minute, 1u) << "in the clip's own zone";
    ASSERT_EQ(m_acsr->GetIndexItem231(walk, &found, &record), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(record.content, clips[2]);
    EXPECT_EQ(record.folderNumber, 2u);
    EXPECT_EQ(record.contentNumber, 1u);
    EXPECT_EQ(record.creation.day, 11u);
    ASSERT_EQ(m_acsr->GetIndexItem231(walk, &found, &record), 0u);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(record.content, 0u);
    int other = 0;
    EXPECT_EQ(m_acsr->GetIndexItem231(&other, &found, &record), INT_ERCD_INVALID_PARAM);
    ASSERT_EQ(avi_repair_CloseIndex(repairer), 0u);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
}

// In the repair a clip's attribute record is the repairer's reading; a part the clip does not
// have is refused with the record cleared.
TEST_F(AviAcsrRepairStepsCard, InTheRepairAClipsAttributeRecordIsRead) {
    std::vector<qmf_AviEntryId> clips;
    avi_AVIndexRepairer* repairer = nullptr;
    ClipsInRepair(m_acsr, &clips, &repairer);
    if (HasFatalFailure()) return;
    avi_AttrExchange own{};
    CS_AviLog log;
    ASSERT_EQ(avi_common_GetEntryAttr(m_acsr, &log, clips[2], &own), 0u);
    const CS_AviEntryPos at{2, 1};
    uint8_t record[64];
    std::memset(record, 0xAB, sizeof record);
    ASSERT_EQ(m_acsr->GetContentChildInfo(kAvchd, 0, &at, 0, record), 0u);
    EXPECT_EQ(std::memcmp(record, &own, sizeof own), 0);
    EXPECT_EQ(m_acsr->GetContentChildInfo(kAvchd, 0, &at, 1, record), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(record[0], 0u);
    ASSERT_EQ(avi_repair_CloseIndex(repairer), 0u);
    ASSERT_EQ(m_acsr->EndRepair(), 0u);
}

}  // namespace acsr_api_repair_steps_card_test
