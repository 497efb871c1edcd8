// What the journal saved, read back after a restart: the restore decision of each base
// record, the newest saved content counters with and without a pending salvage, and the
// registrations of a recording process.
#include <cstring>
#include <string>

#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace saved_info_test {

using fitest::kT1;
using fitest::kT2;
using fitest::kTcub;

class SavedInfo : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        ASSERT_EQ(Open(0), 0u);
    }
    struct Restore {
        uint8_t initialized = 9;
        AviFileModTimeInfo times{};
        uint32_t info = 9, type = 9;
    };
    uint32_t GetRestore(Restore* r) {
        return m_acsr->GetUnmountRestoreInfo(&r->initialized, &r->times, &r->info, &r->type);
    }
    uint32_t Counters(uint32_t dcf) {
        GRecInfo g{};
        g.dcfContentCount = static_cast<int32_t>(dcf);
        return m_acsr->UpdateGRecInfoCache(&g);
    }
};

TEST_F(SavedInfo, TheRestoreDecisionFollowsTheBaseRecord) {
    Restore r;
    ASSERT_EQ(GetRestore(&r), 0u);
    EXPECT_EQ(r.initialized, 1) << "a fresh journal";
    EXPECT_EQ(r.info, static_cast<uint32_t>(AVIRSTR_INFO_NO_NEED));
    EXPECT_EQ(r.times.orgPropFileModTime.year, 0);
    AviFileModTimeInfo t{kT1, kT2, kT1};
    ASSERT_EQ(m_acsr->UpdateAVIndexFileModTimeInfoCache(&t), 0u);
    ASSERT_EQ(Counters(1), 0u);
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkAVIndexFileRescueStart(2), 0u);
    ASSERT_EQ(m_acsr->MarkUnmount(), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(GetRestore(&r), 0u);
    EXPECT_EQ(r.initialized, 0);
    EXPECT_EQ(r.info, static_cast<uint32_t>(AVIRSTR_INFO_NEED)) << "a backup rescue was under way";
    EXPECT_EQ(r.type, static_cast<uint32_t>(AVIRSTR_TYPE_BACKUP_RESTORE));
    EXPECT_EQ(std::memcmp(&r.times.bckPropFileModTime, &kT2, sizeof kT2), 0);
    ASSERT_EQ(Counters(1), 0u);
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkAVIndexFileFormatStart(), 0u);
    ASSERT_EQ(m_acsr->MarkUnmount(), 0u);
    ASSERT_EQ(GetRestore(&r), 0u);
    EXPECT_EQ(r.info, static_cast<uint32_t>(AVIRSTR_INFO_CANNOT));
    ASSERT_EQ(Counters(1), 0u);
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(GetRestore(&r), 0u);
    EXPECT_EQ(r.info, static_cast<uint32_t>(AVIRSTR_INFO_NO_NEED)) << "an idle base";
    EXPECT_EQ(r.type, static_cast<uint32_t>(AVIRSTR_TYPE_UNKNOWN));
}

TEST_F(SavedInfo, TheSavedCountersAreHandedOutOnlyWithoutAPendingSalvage) {
    uint8_t has = 9;
    GRecInfo g{};
    ASSERT_EQ(m_acsr->GetLastGRecInfo(&has, &g), 0u);
    EXPECT_EQ(has, 0) << "an unmount base holds none";
    ASSERT_EQ(Counters(7), 0u);
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(Counters(8), 0u);
    ASSERT_EQ(m_acsr->GetGRecInfo(&has, &g), 0u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(g.dcfContentCount, 7) << "what was saved, not the cache";
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    ASSERT_EQ(Restart(0), 0u);
    ASSERT_EQ(Salvage(), SLVG_NEED);
    ASSERT_EQ(m_acsr->GetGRecInfo(&has, &g), 0u);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(g.dcfContentCount, 0);
    ASSERT_EQ(m_acsr->HasGRecInfo(&has), 0u);
    EXPECT_EQ(has, 0);
    ASSERT_EQ(m_acsr->GetLastGRecInfo(&has, &g), 0u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(g.dcfContentCount, 7);
}

TEST_F(SavedInfo, AnM2psRegistrationIsReadWithItsPathCut) {
    ASSERT_EQ(Counters(1), 0u);
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    ASSERT_EQ(m_acsr->MarkM2psContentRegisterStart(0, "/X", &kT1, &kT2, 55, 0x100000002ull, 3, &kTcub), 0u);
    ASSERT_EQ(Restart(0), 0u);
    uint32_t length = 0, duration = 0;
    uint64_t pts = 0;
    uint8_t seamless = 0;
    T_LTM cre{}, mod{};
    char path[256];
    ASSERT_EQ(m_acsr->GetM2psContentRegisterStartMarkInfo(0, sizeof path, &length, path, &cre, &mod, &duration, &pts,
                                                          &seamless),
              0u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(path), "/X");
    EXPECT_EQ(duration, 55u);
    EXPECT_EQ(pts, 0x100000002ull);
    EXPECT_EQ(seamless, 1);
    EXPECT_EQ(cre.second, kT1.second);
    ASSERT_EQ(m_acsr->GetM2psContentRegisterStartMarkInfo(0, 2, &length, path, &cre, &mod, &duration, &pts,
                                                          &seamless),
              0u);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::string(path), "/");
    EXPECT_EQ(m_acsr->GetM2psContentRegisterStartMarkInfo(1, 2, &length, path, &cre, &mod, &duration, &pts,
                                                          &seamless),
              INT_ERCD_SEQUENCE);
    EXPECT_EQ(m_acsr->GetM2psContentRegisterStartMarkInfo(2, 2, &length, path, &cre, &mod, &duration, &pts,
                                                          &seamless),
              INT_ERCD_INVALID_PARAM);
}

TEST_F(SavedInfo, RecordedSectionsAndAnAvcHdRegistration) {
    ASSERT_EQ(Counters(1), 0u);
    ASSERT_EQ(m_acsr->MarkFlashMountInfoUpdate(), 0u);
    ASSERT_EQ(m_acsr->MarkM2psContentRecStart(1, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRecorded(1, "/P1", &kT1, &kT2, 10, 1, 0, &kTcub), 0u);
    ASSERT_EQ(m_acsr->MarkM2psAutoDivideContentRecorded(1, "/P22", &kT1, &kT2, 20, 2, 0, &kTcub), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRecStart(0, 1, 2, 3, 4, 5, 6, 7, 8, 0), 0u);
    ASSERT_EQ(m_acsr->MarkAvcHdContentRegisterStart(0, 4, 400, 2, &kT1, &kT2, 40, 4, 1, &kTcub), 0u);
    ASSERT_EQ(Restart(0), 0u);
    uint32_t length = 0, duration = 0;
    uint64_t pts = 0;
    uint8_t seamless = 0;
    T_LTM cre{}, mod{};
    char path[32];
    EXPECT_EQ(m_acsr->GetM2psContentRegisterStartMarkInfo(1, sizeof path, &length, path, &cre, &mod, &duration, &pts,
                                                          &seamless),
              INT_ERCD_SEQUENCE)
        << "recorded parts are no registration";
    ASSERT_EQ(m_acsr->GetM2psAutoDivideContentRecordedMarkInfo(1, 1, sizeof path, &length, path, &cre, &mod, &duration,
                                                               &pts, &seamless),
              0u);
    EXPECT_EQ(std::string(path), "/P22");
    EXPECT_EQ(duration, 20u);
    EXPECT_EQ(m_acsr->GetM2psAutoDivideContentRecordedMarkInfo(1, 2, sizeof path, &length, path, &cre, &mod,
                                                               &duration, &pts, &seamless),
              INT_ERCD_INTERNAL);
    uint32_t no = 0, plDur = 0, markId = 0;
    ASSERT_EQ(m_acsr->GetAvcHdContentRegisterStartMarkInfo(0, &no, &plDur, &markId, &cre, &mod, &duration, &pts,
                                                           &seamless),
              0u);
    EXPECT_EQ(no, 4u);
    EXPECT_EQ(plDur, 400u);
    EXPECT_EQ(markId, 2u);
    EXPECT_EQ(duration, 40u);
    EXPECT_EQ(pts, 4u);
    EXPECT_EQ(seamless, 1);
    EXPECT_EQ(m_acsr->GetAvcHdContentRegisterStartMarkInfo(1, &no, &plDur, &markId, &cre, &mod, &duration, &pts,
                                                           &seamless),
              INT_ERCD_SEQUENCE);
}

}  // namespace saved_info_test
