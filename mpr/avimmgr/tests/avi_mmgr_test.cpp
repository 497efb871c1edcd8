// The AV-index manager on a simulated card: set-up, mount through DFS on its command
// thread, a pulled card, refused requests and device types it cannot serve.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <algorithm>
#include <sstream>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/fsys.h"
#include "platform/sys/sys.h"
#include "ifo/hdavc/hdavc_content_info.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/port/avi_dsc_mon.h"
#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/avimmgr/avi_fea_mmgr.h"
#include "mp4lib/mp4lib.h"
#include "mp4lib/testfile/mp4_test_file.h"
#include "mp4lib/testfile/mp4_test_util.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/feature/fea_recovery.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/core/msm/msm_avi.h"
#include "mpr/core/remcap/dsc_mp4_remcap.h"
#include "mpr/core/remcap/hdd_dcf_remcap.h"
#include "mpr/core/remcap/remcap_mon_lib.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/mux/hdavc/mdv_if.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/thumbnail/read/hdavc_thumbnail_reader_filter.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mmgrcommon/mmgr_common_avchd.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/recorder/ari.h"
#include "mpr/recorder/avchd_mrec_flt_mgr.h"
#include "mpr/recorder/rec_media.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"

namespace avi_mmgr_test {

using namespace MMgrGlobal;

struct Done {
    UInt32 eventId = 0, errStat = 0xFFFFFFFF, length = 0;
    UInt32 words[128] = {};  // the whole record, errStat first
    MprUtil_Event event;
    UInt32 Wait() { return event.Wait(60000); }
};

UInt32 avi_test_done(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen, void* user) {
    Done* d = static_cast<Done*>(user);
    d->eventId = static_cast<UInt32>(eventId);
    d->length = static_cast<UInt32>(msgLen);
    d->errStat = 0xFFFFFFFF;
    if (msgLen >= 4) std::memcpy(&d->errStat, msg, 4);
    std::memset(d->words, 0, sizeof d->words);
    if (msg != nullptr) std::memcpy(d->words, msg, msgLen < sizeof d->words ? msgLen : sizeof d->words);
    d->event.Set(1);
    return 0;
}

// The slot's driver lets the pulled card go, as the media mount does.
void avi_test_release_slot() {
    int fd = posix::open("/dev/vx-char", O_RDWR);
    ASSERT_GE(fd, 0);
    UInt8 rec[72] = {};
    posix::ioctl(fd, sim::kVxUnmount, rec);
    posix::close(fd);
}

AviMMgr::InitParam avi_test_param(UInt32 deviceType, bool withIndex = true) {
    AviMMgr::InitParam p{};
    p.uniqueId = 1;
    p.DeviceType = deviceType;
    std::strcpy(p.prefix, "/mnt/vx");
    std::strcpy(p.device, "/dev/vx");
    p.MaxDcfFileCountForPb = 9999;
    p.MaxDcfFileCountForRec = 9999;
    p.queueThread = 1;
    p.createIndex = withIndex ? 1 : 0;
    return p;
}

class AviMMgrCard : public dfstest::CardTest {
protected:
    void SetUp() override { MMgrCtrlState::Init(); }
    void TearDown() override {
        delete mp_mmgr;
        mp_mmgr = nullptr;
        m_backup.Stop();
        CardTest::TearDown();
    }
    // The flash backup with the card's journal users registered (after StartCard).
    void StartBackup() { m_backup.Start({{0x10, 3}, {4, 3}, {0x21, 3}, {0x20, 3}}); }
    // Packs until the user's journal has grown past its base limit.
    void FillPastBase(UInt32 user) {
        static std::vector<UInt8> data(0x4F000, 0x3C);
        UInt8 over = 0;
        for (int i = 0; i < 4 && over == 0; ++i) {
            BackupPackHandle h;
            ASSERT_EQ(BackupMgr::WritePackBegin(user, 3, 1, static_cast<UInt32>(data.size()), &h, 0, 0), 0u);
            ASSERT_EQ(BackupMgr::WritePack(&h, data.data(), static_cast<UInt32>(data.size())), 0u);
            ASSERT_EQ(BackupMgr::WritePackEnd(&h), 0u);
            ASSERT_EQ(BackupMgr::GetBaseOverFlag(user, 3, &over), 0u);
        }
        ASSERT_EQ(over, 1);
    }
    // The card's AVCHD journal (made when there is none) takes a write that fails on the
    // flash: the file is unusable.
    void BreakAvcHdJournal() {
        if (BackupMgr::GetSectorStatus(0x10, 3) == BackupMgr::kNoSector) { ASSERT_EQ(BackupMgr::InitBackupData(4, 3), 0u); }
        DVDFlashBackup_Mcmd::m_fileTypeOfNextWriteCrash = 48;
        BackupPackHandle h;
        const UInt8 data[2] = {1, 2};
        ASSERT_EQ(BackupMgr::WritePackBegin(0x10, 3, 1, 2, &h, 0, 0), 0u);
        ASSERT_EQ(BackupMgr::WritePack(&h, data, 2), 0u);
        EXPECT_NE(BackupMgr::WritePackEnd(&h), 0u);
        DVDFlashBackup_Mcmd::m_nextWriteCrashFlag = false;
        ASSERT_EQ(BackupMgr::GetSectorStatus(0x10, 3), BackupMgr::kSectorState);
    }
    backuptest::ManagerOnFlash m_backup;
    // withIndex false: a manager of a medium without an AV index (no control object).
    AviMMgr* Made(UInt32 deviceType, bool withIndex = true) {
        mp_mmgr = new AviMMgr();
        AviMMgr::InitParam p = avi_test_param(deviceType, withIndex);
        mp_mmgr->Init(&p);
        mp_mmgr->SetCallbackFunc(&avi_test_done, 0, &m_done);
        // A case that scripts the AVCHD database takes the manager's control object as its
        // own: the database gets no AV index, whose sequence would stand in for the script.
        if (hdAvcIfo_If::mp_makeSequence != nullptr) mp_mmgr->GetAviAcsr()->SetAviCtrl(mp_mmgr->GetAviAcsr()->GetAviCtrl());
        return mp_mmgr;
    }
    UInt32 State() {
        UInt32 s = 0;
        mp_mmgr->GetState(&s);
        return s;
    }
    // A pulled card put back after the pull-out notice: the manager mounts it again.
    void MountTheCardBack(char* drive) {
        Fsys_Unmount(drive[0], 3);  // the media mount lets the pulled card's drive go
        avi_test_release_slot();
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        drive[0] = fsystest::mount("/dev/vx");
        ASSERT_EQ(mp_mmgr->Mount(drive), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.errStat, ER_OK);
        EXPECT_EQ(State(), MMgrState::Mount);
    }
    AviMMgr* mp_mmgr = nullptr;
    Done m_done;
};

// The record length of every event the manager sends, -1 for the ids between them.
TEST(AviMMgrEvents, EveryEventHasItsRecordLength) {
    struct Row {
        UInt32 id;
        Int32 length;
    };
    const Row rows[] = {
        {0x20004006, 4},  {0x20004007, 4},  {0x24000001, 4},  {0x24000005, 0},  {0x24000006, 7},
        {0x24000008, 16}, {0x24000009, 92}, {0x2400000a, 12}, {0x2400000b, 160}, {0x2400000c, -1},
        {0x2400000f, 8},  {0x24008001, 0},  {0x24008002, 4},  {0x2400f001, 4},  {0x2400f002, 8},
        {0x2400f005, -1}, {0x2400f00b, 8},  {0x2400f00d, 12}, {0x2400f00e, 12}, {0x2400f00f, 12},
        {0x2400f010, 12}, {0x2400f011, 12}, {0x2400f012, 12}, {0x2400f013, 12}, {0x2400f014, 12},
        {0x2400f015, 0},  {0x2400f016, 0},  {0x2400f017, 0},  {0x2400f018, -1}, {0x23000001, -1},
    };
    for (const Row& row : rows) EXPECT_EQ(AviMMgr::GetEventSize(row.id), row.length) << std::hex << row.id;
}

TEST_F(AviMMgrCard, MountsTheCardAndAPulledCardLeavesItUnmounted) {
    StartCard("avimmgr-mount", 32, 64);
    AviMMgr* m = Made(3);
    EXPECT_EQ(MMgrCtrlState::GetMMgrTableCount(), 1u);
    EXPECT_EQ(State(), MMgrState::Init);
    // The media mount has mounted the card in the file system; the manager takes its drive.
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CB_MOUNT);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Mount);
    // The medium's state manager holds what the mount found.
    MsmIf* msm = m->GetMsm();
    ASSERT_NE(msm, nullptr);
    EXPECT_EQ(msm->GetDeviceType(), MPR::DEVICE_VX);
    EXPECT_EQ(msm->GetMediaType(), MPR::MEDIA_VX);
    EXPECT_EQ(msm->GetFsMount(), 1u);
    EXPECT_EQ(msm->GetFsType(), 1u);
    EXPECT_EQ(msm->GetVxFlag(), 0u);
    dfs_If* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    EXPECT_EQ(PutFile(dfs, "\\M.TXT", "mounted"), 0u);
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\M.TXT"), "mounted");
    // A second mount while mounted completes with the sequence error.
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_SEQUENCE);

    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(m->NotifyPullOutMedia(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CBID_NOTIFY_PULLOUT_MEDIA);
    EXPECT_EQ(m_done.length, 0u);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_TRUE(m->IsPullOutMediaCalled());
    EXPECT_EQ(msm->GetFsMount(), 0u);
    EXPECT_EQ(msm->GetMediaType(), MPR::MEDIA_UNSUPPORTED);

    // The card back: the quick mount is skipped, the disc way mounts it.
    MountTheCardBack(drive);
    if (HasFatalFailure()) return;
    EXPECT_EQ(dfstest::ReadCardFile(dfs, "\\M.TXT"), "mounted");
    msm->SetSalvageReset(1);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CB_UNMOUNT);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_EQ(msm->GetFsMount(), 0u);
    EXPECT_EQ(msm->GetSalvageReset(), 0u) << "an unmount ends a pending salvage reset";
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    EXPECT_NE(Mtools("mdir -b X:/").find("M.TXT"), std::string::npos);
}

TEST_F(AviMMgrCard, BadBlocksPastTheReserveLeaveTheMediumWriteInhibited) {
    StartCard("avimmgr-badblocks", 32, 64);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    MsmIf* msm = m->GetMsm();
    constexpr UInt32 kBadBlockProtect = 0x20000;
    ASSERT_EQ(msm->GetWriteProtect() & kBadBlockProtect, 0u) << "a sound card";
    auto* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    UInt32 h = 0;
    ASSERT_EQ(dfs->Open("\\BB.BIN", 0x46, &h), 0u);
    sim::cardslot_badblocks_after(sim::CardKind::Vx, 0);
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0xFFFFFFFF, true, false);
    std::vector<UInt8> data(64 * 1024, 0x11);
    UInt32 done = 0;
    EXPECT_EQ(dfs->Write(h, data.data(), static_cast<UInt32>(data.size()), &done), 0xEF00010u);
    sim::cardslot_clear_faults(sim::CardKind::Vx);
    dfs->Close(h, 1);
    EXPECT_NE(msm->GetWriteProtect() & kBadBlockProtect, 0u) << std::hex << msm->GetWriteProtect();
    // The manager's own request sets the same mark; asked again, the mark stays.
    EXPECT_EQ(m->SetAlmostWriteInh(), ER_OK);
    EXPECT_NE(msm->GetWriteProtect() & kBadBlockProtect, 0u);
}

TEST_F(AviMMgrCard, BadDrivePathsAndAMissingCard) {
    StartCard("avimmgr-bad", 16, 32);
    AviMMgr* m = Made(3);
    EXPECT_EQ(m->Mount(nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->Mount("ABCD"), ER_INVALID_PARAM);  // refused, never cut to "ABC"
    EXPECT_FALSE(m->IsBusy());
    ASSERT_EQ(m->Mount(""), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_INVALID_PARAM);
    EXPECT_EQ(State(), MMgrState::Init);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_SEQUENCE);
    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(m->Mount("A:"), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_NE(m_done.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Unmount);
}

TEST_F(AviMMgrCard, LoadAndUnloadTakeAvcHdOnAMountedMediumOnly) {
    StartCard("avimmgr-load", 16, 32);
    AviMMgr* m = Made(3, false);  // no AV index: its loads answer ER_DISABLED
    auto run = [&](bool load, UInt32 type) {
        EXPECT_EQ(load ? m->Load(type) : m->Unload(type), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.eventId, load ? MMgrId::CB_LOAD : MMgrId::CB_UNLOAD);
        EXPECT_EQ(m_done.length, 4u);
        return m_done.errStat;
    };
    EXPECT_EQ(run(true, 2), ER_SEQUENCE) << "not mounted";
    EXPECT_EQ(run(false, 2), ER_SEQUENCE) << "not mounted";
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    MsmIf* msm = m->GetMsm();
    UInt32 support = MprCore::m_supportContents;
    MprCore::m_supportContents = 4;  // AVCHD content
    struct Case {
        bool load;
        UInt32 type;
        UInt8 managed;
        UInt32 support;
        ErrCd want;
    };
    const Case cases[] = {
        {true, 4, 1, 4, ER_INVALID_PARAM},  // STILL: only the controller loads it
        {true, 1, 1, 4, ER_INVALID_PARAM},
        {true, 9, 1, 4, ER_INVALID_PARAM},
        {false, 4, 1, 4, ER_INVALID_PARAM},
        {false, 2, 1, 4, ER_OK},         // nothing loaded: nothing to do
        {true, 2, 1, 4, ER_DISABLED},    // the AV index cannot be loaded yet, from flash or disc
        {true, 2, 0, 4, ER_INTERNAL},    // an unmanaged AV index passes; a plain card (media type 13)
                                         // has no class the AVCHD database loads
        {true, 2, 0, 0, ER_SEQUENCE},    // without AVCHD content support
    };
    for (const Case& c : cases) {
        msm->SetAviMovieManage(c.managed);
        MprCore::m_supportContents = c.support;
        EXPECT_EQ(run(c.load, c.type), c.want) << c.load << " " << c.type << " " << int(c.managed);
        EXPECT_EQ(State(), MMgrState::Mount);
        EXPECT_EQ(msm->GetAviLoad(), 0u);
        EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
        EXPECT_FALSE(m->IsBusy());
    }
    MprCore::m_supportContents = support;
    // The controller's loads: STILL too; types not loaded are skipped by the unload, and
    // unknown ones by both.
    const UInt32 still[] = {4}, avcHdStill[] = {2, 4}, unknown[] = {7};
    msm->SetAviMovieManage(1);
    EXPECT_EQ(m->LoadForMMgrControl(1, still), ER_DISABLED);  // the AV index cannot be loaded yet
    msm->SetAviMovieManage(0);
    EXPECT_EQ(m->LoadForMMgrControl(1, still), ER_OK);  // unmanaged: nothing to load
    EXPECT_EQ(m->LoadForMMgrControl(1, unknown), ER_OK);
    EXPECT_EQ(m->UnloadForMMgrControl(2, avcHdStill), ER_OK);
    EXPECT_EQ(m->LoadForMMgrControl(1, nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->LoadForMMgrControl(0, nullptr), ER_OK);
    msm->SetAviMovieManage(1);
    // The medium stays usable: unmounted cleanly afterwards.
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_EQ(msm->GetFsMount(), 0u);
    EXPECT_EQ(m->LoadForMMgrControl(1, still), ER_SEQUENCE);
    EXPECT_EQ(m->UnloadForMMgrControl(1, still), ER_SEQUENCE);
}

// A cancel of a load that is queued reaches the load: it ends cancelled where it looks
// (after the flash way failed), and the next load, which clears the cancel, runs again.
TEST_F(AviMMgrCard, ACancelledLoadEndsCancelledAndTheNextLoadRuns) {
    StartCard("avimmgr-cancelload", 16, 32);
    AviMMgr* m = Made(3, false);  // no AV index: both ways of its load fail
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    UInt32 support = MprCore::m_supportContents;
    MprCore::m_supportContents = 4;
    m->GetMsm()->SetAviMovieManage(1);
    EXPECT_EQ(m->CancelLoad(), ER_OK) << "nothing to cancel";
    m->ExecLock().lock();  // the load stays queued while it is cancelled
    ASSERT_EQ(m->Load(2), ER_OK);
    EXPECT_EQ(m->CancelLoad(), ER_OK);
    m->ExecLock().unlock();
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CB_LOAD);
    EXPECT_EQ(m_done.errStat, ER_CANCELED);
    ASSERT_EQ(m->Load(2), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_DISABLED);
    MprCore::m_supportContents = support;
}

// A device change while nothing is mounted moves the drive monitor and the file system;
// the same name changes nothing; a change the file system refuses puts the old device back;
// a mounted or busy manager refuses it.
TEST_F(AviMMgrCard, ADeviceChangeMovesTheMonitorAndTheFileSystemOrPutsTheOldBack) {
    StartCard("avimmgr-chdev", 16, 32);
    AviMMgr* m = Made(3);
    dfs_If* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    char* name = nullptr;
    ASSERT_EQ(m->GetDevicePath(&name), ER_OK);
    struct Bad {
        UInt32 type;
        const char* device;
        const char* prefix;
        ErrCd want;
    } bad[] = {
        {6, nullptr, "/mnt/fl", ER_INVALID_PARAM},
        {6, "/dev/fl", nullptr, ER_INVALID_PARAM},
        {2, "/dev/hd", "/mnt/hd", ER_INVALID_PARAM},
        {6, "/dev/a-device-name-too-long", "/mnt/fl", ER_INVALID_PARAM},
    };
    for (const Bad& b : bad) EXPECT_EQ(m->ChangeDevice(b.type, b.device, b.prefix), b.want) << b.type;
    EXPECT_STREQ(name, "/dev/vx");
    // The same name: nothing moves.
    PhysicalDriveMonitor* physical = m->GetDriveMonitor()->GetPhysicalDriveMonitor();
    EXPECT_EQ(m->ChangeDevice(3, "/dev/vx", "/mnt/other"), ER_OK);
    EXPECT_EQ(m->GetDriveMonitor()->GetPhysicalDriveMonitor(), physical);
    EXPECT_FALSE(m->IsBusy());
    // Another device: the monitor, the file system, the media state and the names follow.
    EXPECT_EQ(m->ChangeDevice(6, "/dev/fl", "/mnt/fl"), ER_OK);
    EXPECT_STREQ(name, "/dev/fl");
    EXPECT_STREQ(m->GetDriveMonitor()->GetDeviceName(), "/dev/fl");
    EXPECT_STREQ(dfs->GetDeviceName(), "/dev/fl");
    EXPECT_EQ(m->GetMsm()->GetDeviceType(), 6u);
    EXPECT_EQ(m->GetDeviceType(), 6u);
    EXPECT_FALSE(m->IsBusy());
    // A device another client holds: the file system refuses, the old device comes back.
    dfs_If other("/dev/held", dfs::kVX, 100);
    EXPECT_NE(m->ChangeDevice(3, "/dev/held", "/mnt/held"), ER_OK);
    EXPECT_STREQ(name, "/dev/fl");
    EXPECT_STREQ(m->GetDriveMonitor()->GetDeviceName(), "/dev/fl");
    EXPECT_STREQ(dfs->GetDeviceName(), "/dev/fl");
    EXPECT_EQ(m->GetMsm()->GetDeviceType(), 6u);
    EXPECT_FALSE(m->IsBusy());
    // Back on the card: it mounts; mounted, no change is taken.
    EXPECT_EQ(m->ChangeDevice(3, "/dev/vx", "/mnt/vx"), ER_OK);
    EXPECT_EQ(m->GetMsm()->GetDeviceType(), 3u);
    m->ExecLock().lock();
    ASSERT_EQ(m->GetInhInfo(), ER_OK);
    EXPECT_EQ(m->ChangeDevice(6, "/dev/fl", "/mnt/fl"), ER_CMD_CONFLICT);
    m->ExecLock().unlock();
    ASSERT_EQ(m_done.Wait(), 1u);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Mount);
    EXPECT_EQ(m->ChangeDevice(6, "/dev/fl", "/mnt/fl"), ER_SEQUENCE);
    EXPECT_STREQ(name, "/dev/vx");
}

TEST_F(AviMMgrCard, EachMediumHasItsDriveMonitorAndCalculatorsTillTheManagerGoes) {
    StartCard("avimmgr-parts", 16, 32);
    UInt32 calculatorsBefore = RemcapMonLib::m_remcapNum;
    UInt32 physicalBefore = LogicalDriveMonitor::m_physicalDriveMonitorPtrList.count;
    AviMMgr* m = Made(3);
    LogicalDriveMonitor* dm = m->GetDriveMonitor();
    ASSERT_NE(dm, nullptr);
    ASSERT_NE(dm->GetPhysicalDriveMonitor(), nullptr) << "opened on the device name";
    EXPECT_EQ(LogicalDriveMonitor::m_physicalDriveMonitorPtrList.count, physicalBefore + 1);
    EXPECT_EQ(dm->pf_movieRecReadyHandler, &AviMMgr::DriveMonitorCallBackFunc);
    EXPECT_EQ(dm->mp_movieRecReadyPointer, static_cast<void*>(m));
    EXPECT_EQ(dm->StopMovieRec(), DriveMonitor::ER_SEQ) << "a fresh monitor counts nothing";
    EXPECT_EQ(dm->StartAccess(), 0u);
    EXPECT_EQ(dm->StopAccess(), 0u);

    HddDcfRemcap* fat = m->GetDcfRemcap();
    DscMp4Remcap* mp4 = m->GetMp4Remcap();
    EXPECT_EQ(m->GetRemcap(), static_cast<BaseDcfRemcap*>(fat)) << "an AVCHD recording set-up";
    EXPECT_EQ(m->GetRemcapIfForWriter(), fat->GetRemcapIfForWriterInstance());
    ASSERT_NE(fat, nullptr);
    ASSERT_NE(mp4, nullptr);
    EXPECT_EQ(RemcapMonLib::m_remcapNum, calculatorsBefore + 2) << "both in the REMCAP registry";
    EXPECT_EQ(fat->GetRemcapIfForWriterInstance()->GetType(), static_cast<UInt32>(BaseDcfRemcap::HDD_DCF));
    EXPECT_EQ(mp4->GetRemcapIfForWriterInstance()->GetType(), static_cast<UInt32>(BaseDcfRemcap::DSC_MP4));

    // A monitor still counting at the teardown is closed without force, then deleted.
    EXPECT_EQ(dm->StartMoviePlay(), 0u);
    delete mp_mmgr;
    mp_mmgr = nullptr;
    EXPECT_EQ(RemcapMonLib::m_remcapNum, calculatorsBefore);
    EXPECT_EQ(LogicalDriveMonitor::m_physicalDriveMonitorPtrList.count, physicalBefore) << "its physical monitor went too";
}

TEST_F(AviMMgrCard, TheSalvageOrderKeepsThreeKindsAndTheLastOneToEndClosesTheSalvage) {
    StartCard("avimmgr-salvage", 16, 32);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    const AviMMgr::SalvageOrderInfo& order = m->GetSalvageOrder();
    EXPECT_EQ(order.validFlag, 0u);
    for (UInt32 t : {AviMMgr::CONTENT_AVCHD, AviMMgr::CONTENT_AVCHD, AviMMgr::CONTENT_STILL, AviMMgr::CONTENT_M2PS})
        EXPECT_EQ(m->SetSalvageOrderInfo(t), ER_OK);
    EXPECT_EQ(order.salvageContentsCount, 3u) << "a fourth kind is not taken";
    EXPECT_EQ(order.contentType[2], static_cast<UInt32>(AviMMgr::CONTENT_STILL));
    m->ClearSalvageOrderInfo(AviMMgr::CONTENT_AVCHD);
    EXPECT_EQ(order.salvageContentsCount, 1u);
    EXPECT_EQ(order.validFlag, 1u);
    EXPECT_EQ(order.contentType[0], static_cast<UInt32>(AviMMgr::CONTENT_STILL));
    EXPECT_EQ(order.contentType[1], 255u);
    EXPECT_EQ(order.contentType[2], 255u);

    MsmIf* msm = m->GetMsm();
    msm->SetSalvage(1);
    EXPECT_EQ(m->IsNeedSalvage(), ER_NEED_SALVAGE);
    msm->SetReconstruct(1);
    EXPECT_EQ(m->IsNeedSalvage(), ER_OK) << "a reconstruct comes first";
    msm->SetReconstruct(0);
    m->SetForcedSalvageReset(1);
    EXPECT_EQ(msm->GetSalvageReset(), 1u);

    m->SetSalvageResultInfo(AviMMgr::CONTENT_M2PS, 0);  // not in the order: the salvage goes on
    EXPECT_EQ(msm->GetSalvage(), 1u);
    m->SetSalvageResultInfo(AviMMgr::CONTENT_STILL, 1);
    EXPECT_EQ(order.salvageContentsCount, 0u);
    EXPECT_EQ(order.validFlag, 0u);
    EXPECT_EQ(msm->GetSalvage(), 0u) << "the last kind ends the salvage";
    EXPECT_EQ(m->IsNeedSalvage(), ER_OK);

    EXPECT_EQ(m->GetBackupMediaId(), 3u);
    AviMMgr::DubMediaParam dub;
    std::memset(&dub, 0xA5, sizeof dub);
    m->GetDubMediaParam(10, &dub);
    EXPECT_EQ(dub.enable, 1u);
    EXPECT_EQ(dub.value1 | dub.value2 | dub.value3 | dub.reserved, 0u);
    EXPECT_EQ(dub.limit, AviMMgr::kDubDefaultLimit) << "no parameter item stored";
}

TEST_F(AviMMgrCard, AReloadAfterARepairTouchesOnlyALoadedIndex) {
    StartCard("avimmgr-reload", 16, 32);
    AviMMgr* m = Made(3, false);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    MsmIf* msm = m->GetMsm();
    EXPECT_EQ(m->ReloadAVIndex(), ER_OK) << "nothing loaded, nothing to do";
    EXPECT_EQ(msm->GetAviLoad(), 0u);
    // Without an AV index control object the load again fails: the index counts as unloaded.
    msm->SetAviLoad(1);
    EXPECT_EQ(m->ReloadAVIndex(), ER_DISABLED);
    EXPECT_EQ(msm->GetAviLoad(), 0u);
}

TEST_F(AviMMgrCard, DeviceTypesWithoutRecordingStopTheSetUp) {
    StartCard("avimmgr-types", 16, 32);
    for (UInt32 type : {1u, 4u, 5u, 0u}) {
        AviMMgr* m = Made(type);
        EXPECT_EQ(MMgrCtrlState::GetMMgrTableCount(), 0u) << type;
        EXPECT_FALSE(m->IsThreadStarted()) << type;
        EXPECT_EQ(State(), MMgrState::Init);
        // A half-made manager takes no command: it would stay busy for ever.
        EXPECT_EQ(m->Mount("A:"), ER_CMD_CONFLICT) << type;
        EXPECT_FALSE(m->IsBusy());
        delete mp_mmgr;
        mp_mmgr = nullptr;
    }
}

TEST_F(AviMMgrCard, SuspendKeepsTheStateForResumeAndAnswersTheControlCallback) {
    StartCard("avimmgr-suspend", 32, 64);
    AviMMgr* m = Made(3);
    Done ctrl;
    m->SetCtrlCallbackFunc(&avi_test_done, 0, &ctrl);
    const UInt32 avchd[] = {2, 1, 4, 2};
    EXPECT_EQ(m->Suspend(avchd, 4), ER_INVALID_PARAM);  // the record holds three
    const UInt32 odd[] = {3};
    ASSERT_EQ(m->Suspend(odd, 1), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(ctrl.eventId, MMgrId::CB_SUSPEND_DONE);
    EXPECT_EQ(ctrl.errStat, ER_INVALID_PARAM);
    EXPECT_EQ(State(), MMgrState::Init);

    ASSERT_EQ(m->Suspend(avchd, 1), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(ctrl.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Suspend);
    EXPECT_EQ(m->CancelSuspend(), ER_OK);  // nothing running: nothing to cancel
    // Suspended, the medium is not mounted; a second suspend is out of sequence.
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_SEQUENCE);
    ASSERT_EQ(m->Suspend(avchd, 1), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(ctrl.errStat, ER_SEQUENCE);

    ASSERT_EQ(m->Resume(true), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(ctrl.eventId, MMgrId::CB_RESUME_DONE);
    EXPECT_EQ(ctrl.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Init);
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    // A resume outside a suspend changes nothing.
    ASSERT_EQ(m->Resume(false), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(State(), MMgrState::Mount);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    Fsys_Unmount(drive[0], 3);
}

TEST_F(AviMMgrCard, TheControllerSuspendsAndResumesAManager) {
    StartCard("avimmgr-ctrl", 32, 64);
    MMgrCtrl::Init();
    Done answer;
    MMgrCtrl::SetCallbackFunc(&avi_test_done, 0, &answer);
    Made(3);
    ASSERT_EQ(MMgrCtrl::Suspend(), ER_OK);
    ASSERT_EQ(answer.Wait(), 1u);
    EXPECT_EQ(answer.eventId, MMgrCtrl::CB_SUSPEND);
    EXPECT_EQ(answer.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Suspend);
    ASSERT_EQ(MMgrCtrl::Resume(true), ER_OK);
    ASSERT_EQ(answer.Wait(), 1u);
    EXPECT_EQ(answer.eventId, MMgrCtrl::CB_RESUME);
    EXPECT_EQ(answer.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Init);
}

// The plain database, except that its flash-backed copy cannot be used: every load goes
// the disc way.
class NoFlashCopySequence : public hdAvcIfo_Sequence {
public:
    explicit NoFlashCopySequence(UInt32 deviceType) : hdAvcIfo_Sequence(deviceType) {}
    UInt32 Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) override {
        if (mediumClass == 0) return 0xa0100006;
        return hdAvcIfo_Sequence::Load(fileSystem, mediumClass, mediaType);
    }
};
hdAvcIfo_dummySequence* avi_test_no_flash_copy(UInt32 deviceType) { return new NoFlashCopySequence(deviceType); }

TEST_F(AviMMgrCard, AProCardLoadsItsAvcHdDatabaseFromTheOtherFamilysRootAndMovesIt) {
    StartCard("avimmgr-avchd", 16, 32);
    Mtools("mmd X:/PRIVATE");
    Mtools("mmd X:/PRIVATE/AVCHD");
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_no_flash_copy;
    StartBackup();
    UInt32 support = MprCore::m_supportContents;
    MprCore::m_supportContents = 4;
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    MsmIf* msm = m->GetMsm();
    // The database loads the rewritable classes only: the card as a PRO card classifies.
    EXPECT_EQ(msm->GetMediaType(), 13u);
    msm->SetMediaType(14);
    msm->SetAviMovieManage(0);
    UInt32 id = static_cast<UInt32>(m->GetMMgrId());
    auto run = [&](bool load) {
        EXPECT_EQ(load ? m->Load(2) : m->Unload(2), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        return m_done.errStat;
    };
    // The disc way finds only the other family's root: loaded from there, the move asked for.
    ASSERT_EQ(run(true), ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 1u);
    EXPECT_EQ(msm->GetReconstruct(), 1u) << "a root without its database is to be rebuilt";
    EXPECT_NE(m->GetCommonAvcHd(), nullptr);
    EXPECT_NE(m->GetAvcHdIfo(), nullptr);
    EXPECT_EQ(msm->GetMediaAgreement(), 0u);
    EXPECT_EQ(msm->GetAvcHdDirMove(), 1u);
    EXPECT_EQ(MMgrCtrlState::GetMMgrLoadInfo(id) & MMgrCtrlState::kLoadAvcHd, MMgrCtrlState::kLoadAvcHd);
    // The disc load wrote the AVCHD journal anew.
    UInt8 over = 1;
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(0x10, 3, &over), 0u);
    EXPECT_FALSE(m->IsBackupBaseOver(AviMMgr::CONTENT_AVCHD));
    FillPastBase(0x10);
    EXPECT_TRUE(m->IsBackupBaseOver(AviMMgr::CONTENT_AVCHD));
    // Unloaded by the command: the flag, the mask bit and the glue go.
    ASSERT_EQ(run(false), ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    EXPECT_EQ(MMgrCtrlState::GetMMgrLoadInfo(id) & MMgrCtrlState::kLoadAvcHd, 0u);
    // The move: the database closed, the root under the card's own family's place.
    ASSERT_EQ(run(true), ER_OK);
    EXPECT_EQ(m->MoveAvcHdDirectory(), ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    EXPECT_EQ(msm->GetAvcHdDirMove(), 0u);
    EXPECT_EQ(m->MoveAvcHdDirectory(), ER_OK);  // nothing more to move
    // Loaded again from its new place, then closed by the unmount.
    ASSERT_EQ(run(true), ER_OK);
    EXPECT_EQ(msm->GetMediaAgreement(), 1u);
    EXPECT_EQ(msm->GetAvcHdDirMove(), 0u);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    MprCore::m_supportContents = support;
    hdAvcIfo_If::mp_makeSequence = nullptr;
    std::string root = Mtools("mdir -b X:/");
    EXPECT_NE(root.find("AVCHD"), std::string::npos) << root;
    EXPECT_EQ(Mtools("mdir -b X:/PRIVATE").find("AVCHD"), std::string::npos);
    EXPECT_EQ(fsystest::run("fsck.fat -n " + m_image + " >/dev/null 2>&1"), 0);
}

TEST_F(AviMMgrCard, TheBackupJournalsFollowTheMediumsMediaId) {
    StartCard("avimmgr-backup", 16, 32);
    StartBackup();
    AviMMgr* m = Made(3);
    EXPECT_EQ(m->GetBackupMediaId(), 3u);
    EXPECT_FALSE(m->IsBackupBaseOver(AviMMgr::CONTENT_M2PS)) << "no journal yet";
    EXPECT_EQ(m->InitBackupData(AviMMgr::CONTENT_M2PS), ER_OK);
    EXPECT_EQ(m->InitBackupData(AviMMgr::CONTENT_STILL), ER_OK);
    EXPECT_FALSE(m->IsBackupBaseOver(AviMMgr::CONTENT_M2PS));
    // The M2PS database's packs share the application's file.
    FillPastBase(0x21);
    EXPECT_TRUE(m->IsBackupBaseOver(AviMMgr::CONTENT_M2PS));
    FillPastBase(0x20);
    EXPECT_TRUE(m->IsBackupBaseOver(AviMMgr::CONTENT_STILL));
    EXPECT_FALSE(m->IsBackupBaseOver(9));
    // Dropping a kind leaves the others; dropping all leaves no base.
    EXPECT_EQ(m->DestroyBackupData(AviMMgr::CONTENT_STILL), ER_OK);
    EXPECT_FALSE(m->IsBackupBaseOver(AviMMgr::CONTENT_STILL));
    EXPECT_TRUE(m->IsBackupBaseOver(AviMMgr::CONTENT_M2PS));
    EXPECT_EQ(m->DestroyAllBackupData(), ER_OK);
    UInt8 flag = 0;
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(0x21, 3, &flag), BackupMgr::kNoBase);
    EXPECT_EQ(m->InitBackupData(AviMMgr::CONTENT_M2PS), ER_OK);
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(0x21, 3, &flag), 0u);
    // An unusable AVCHD journal is cleared once.
    EXPECT_FALSE(m->FlashBackupCheckAndDestroy());
    EXPECT_EQ(m->InitBackupData(AviMMgr::CONTENT_AVCHD), ER_OK);
    EXPECT_FALSE(m->FlashBackupCheckAndDestroy());
    BreakAvcHdJournal();
    EXPECT_TRUE(m->FlashBackupCheckAndDestroy());
    EXPECT_FALSE(m->FlashBackupCheckAndDestroy());
    // No AVCHD database: no power-off information; the repair status by the rules' order.
    bool powerOff = true;
    EXPECT_EQ(m->GetPowerOffInfo(&powerOff), ER_OK);
    EXPECT_FALSE(powerOff);
    MsmIf* msm = m->GetMsm();
    msm->SetAviStillManage(0);
    EXPECT_EQ(m->GetRepairContentStatus(AviMMgr::CONTENT_STILL), 255u);
    EXPECT_EQ(m->GetRepairContentStatus(AviMMgr::CONTENT_AVCHD), 4u);  // no AV index loaded
    msm->SetAviLoad(1);
    EXPECT_EQ(m->GetRepairContentStatus(AviMMgr::CONTENT_M2PS), 255u);
    EXPECT_EQ(m->GetRepairContentStatus(AviMMgr::CONTENT_AVCHD), 0u);
    msm->SetSalvage(1);
    EXPECT_EQ(m->GetRepairContentStatus(AviMMgr::CONTENT_AVCHD), 255u);
    msm->SetSalvage(0);
    msm->SetAviLoad(0);
    // The AV index's salvage order: none without its control object.
    UInt32 list[3] = {9, 9, 9}, count = 7;
    EXPECT_EQ(m->GetSalvageOrderInfo(list, &count), ER_OK);
    EXPECT_EQ(count, 0u);
    // The recording application type of the next recording.
    EXPECT_EQ(m->SetMovieRec(AviMMgr::APP_AVC_MP4), ER_OK);
    EXPECT_EQ(m->GetRecAppType(), static_cast<UInt32>(AviMMgr::APP_AVC_MP4));
}

// The journals of a medium live from its mount to its unmount: an unmount drops them, so
// that the next quick mount replays nothing onto a card changed in between; a pulled card
// keeps them for its salvage.
TEST_F(AviMMgrCard, AnUnmountDropsTheMediumsJournalsAndAPulledCardKeepsThem) {
    StartCard("avimmgr-journals", 16, 32);
    StartBackup();
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    UInt8 flag = 0;
    auto mountWithJournal = [&] {
        ASSERT_EQ(m->Mount(drive), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        ASSERT_EQ(m_done.errStat, ER_OK);
        ASSERT_EQ(m->InitBackupData(AviMMgr::CONTENT_STILL), ER_OK);
        ASSERT_EQ(BackupMgr::GetBaseOverFlag(0x20, 3, &flag), 0u);
    };
    mountWithJournal();
    if (HasFatalFailure()) return;
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(0x20, 3, &flag), BackupMgr::kNoBase) << "unmounted";

    mountWithJournal();
    if (HasFatalFailure()) return;
    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(m->NotifyPullOutMedia(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(0x20, 3, &flag), 0u) << "pulled";
    MountTheCardBack(drive);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// The database's salvage answers as a case seeds them (salvage, restart, second salvage).
bool g_dbSalvage[3] = {false, false, false};
// The recording device whose layout the database's journal was written for (0: any): a
// database made for another answers the device mismatch and nothing else.
UInt32 g_dbJournalDevice = 0;
class SalvageSequence : public hdAvcIfo_Sequence {
public:
    explicit SalvageSequence(UInt32 deviceType) : hdAvcIfo_Sequence(deviceType), m_device(deviceType) {}
    UInt32 CheckSalvageStatus(dfs_If*, UInt32, bool* a, bool* b, bool* c) override {
        const bool other = g_dbJournalDevice != 0 && g_dbJournalDevice != m_device;
        *a = !other && g_dbSalvage[0];
        *b = !other && g_dbSalvage[1];
        *c = !other && g_dbSalvage[2];
        return other ? 0xa0810008u : 0u;
    }

private:
    UInt32 m_device;
};
hdAvcIfo_dummySequence* avi_test_salvage_sequence(UInt32 deviceType) { return new SalvageSequence(deviceType); }

TEST_F(AviMMgrCard, TheMountsSalvageDecisionFollowsTheAvcHdDatabaseAndTheCardsId) {
    StartCard("avimmgr-salvage", 16, 32);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_salvage_sequence;
    StartBackup();
    AviMMgr* m = Made(3);
    MsmIf* msm = m->GetMsm();
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    auto mount = [&]() {
        EXPECT_EQ(m->Mount(drive), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        return m_done.errStat;
    };
    auto unmount = [&]() {
        EXPECT_EQ(m->Unmount(), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.errStat, ER_OK);
    };
    // The database asks for a salvage: mounted with the salvage pending and AVCHD in the
    // order (the backed-up id, zeros here, compares equal to the card's blank one).
    const UInt8 blankId[16] = {};
    ASSERT_EQ(FlashLib::SetCustomData(4, blankId), 0u);
    g_dbSalvage[0] = true;
    ASSERT_EQ(mount(), ER_OK);
    EXPECT_EQ(State(), MMgrState::Mount);
    EXPECT_EQ(msm->GetSalvage(), 1u);
    EXPECT_EQ(m->GetSalvageOrder().salvageContentsCount, 1u);
    EXPECT_EQ(m->GetSalvageOrder().contentType[0], static_cast<UInt32>(AviMMgr::CONTENT_AVCHD));
    EXPECT_EQ(m->IsNeedSalvage(), ER_NEED_SALVAGE);
    unmount();
    // The same journal written for the card's other family's layout (an SD card's recording):
    // the look made for the Vexa Card's layout gets the device mismatch, and asked again for
    // the other layout it finds the salvage. Before, the mismatch was taken for no salvage.
    g_dbJournalDevice = 5;
    ASSERT_EQ(mount(), ER_OK);
    EXPECT_EQ(msm->GetSalvage(), 1u);
    EXPECT_EQ(m->GetSalvageOrder().salvageContentsCount, 1u);
    EXPECT_EQ(m->GetSalvageOrder().contentType[0], static_cast<UInt32>(AviMMgr::CONTENT_AVCHD));
    unmount();
    g_dbJournalDevice = 0;
    // Only a second salvage, which the AV index does not ask for: the journal goes instead.
    g_dbSalvage[0] = false;
    g_dbSalvage[2] = true;
    // Unmounted, the database has no set to write as base data: a writer of none instead.
    ASSERT_EQ(BackupMgr::EntryWriteBaseDataFunction(0x10, &backuptest::ManagerOnFlash::NoBaseData, nullptr, 3), 0u);
    m->InitBackupData(AviMMgr::CONTENT_AVCHD);
    UInt8 flag = 0;
    ASSERT_EQ(BackupMgr::GetBaseOverFlag(0x10, 3, &flag), 0u);
    ASSERT_EQ(mount(), ER_OK);
    EXPECT_EQ(msm->GetSalvage(), 0u);
    EXPECT_EQ(m->GetSalvageOrder().salvageContentsCount, 0u);
    EXPECT_EQ(BackupMgr::GetBaseOverFlag(0x10, 3, &flag), BackupMgr::kNoBase);
    unmount();
    g_dbSalvage[2] = false;
    hdAvcIfo_If::mp_makeSequence = nullptr;
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

TEST_F(AviMMgrCard, MovieReadersAndWritersAndTheMp4RecordersFigures) {
    StartCard("avimmgr-movie", 16, 16);
    // Clusters of one 512-byte sector: the allocation unit the MP4 threshold rounds to.
    ASSERT_EQ(fsystest::run("mkfs.fat -F 16 -s 1 " + m_image + " >/dev/null"), 0);
    AviMMgr* m = Made(3);
    EXPECT_EQ(m->MovieWriteStart(), ER_SEQUENCE) << "not mounted";
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    // Writers run together; a reader waits for them; the ends count down to a refusal.
    EXPECT_EQ(m->MovieWriteStart(), ER_OK);
    EXPECT_EQ(m->MovieWriteStart(), ER_OK);
    EXPECT_EQ(State(), MMgrState::WriteRun);
    EXPECT_FALSE(m->CheckState(0x4));
    EXPECT_EQ(m->MovieReadStart(), ER_SEQUENCE);
    EXPECT_EQ(m->MovieReadEnd(), ER_SEQUENCE);
    EXPECT_EQ(m->MovieWriteEnd(), ER_OK);
    EXPECT_EQ(m->MovieWriteEnd(), ER_OK);
    EXPECT_EQ(m->MovieWriteEnd(), ER_SEQUENCE);
    EXPECT_EQ(m->MovieReadStart(), ER_OK);
    EXPECT_TRUE(m->CheckState(0x20));
    EXPECT_FALSE(m->CheckState(0x4));
    EXPECT_EQ(m->MovieReadStart(), ER_SEQUENCE);
    EXPECT_EQ(m->MovieWriteStart(), ER_SEQUENCE);
    EXPECT_EQ(m->SetPbMovie(3), ER_SEQUENCE) << "not idle";
    EXPECT_EQ(m->MovieReadEnd(), ER_OK);
    EXPECT_EQ(State(), MMgrState::Mount);
    // The application types.
    struct Codec {
        UInt32 codec, app;
    } codecs[] = {{1, AviMMgr::APP_AVCHD}, {3, AviMMgr::APP_AVC_MP4}, {2, AviMMgr::APP_MPEG4_MP4}};
    for (const Codec& c : codecs) {
        EXPECT_EQ(m->SetMovieRec(c.codec), ER_OK);
        EXPECT_EQ(m->GetRecAppType(), c.app);
        EXPECT_EQ(m->SetPbMovie(c.codec), ER_OK);
        EXPECT_EQ(m->GetPbAppType(), c.app);
    }
    EXPECT_EQ(m->GetPbMode(), 0u);
    EXPECT_EQ(m->GetThumAppType(), 255u) << "none stored yet";
    EXPECT_EQ(m->SetThumAppType(0), ER_INVALID_PARAM);
    EXPECT_EQ(m->SetThumAppType(255), ER_INVALID_PARAM);
    EXPECT_EQ(m->SetThumAppType(3), ER_OK);
    EXPECT_EQ(m->GetThumAppType(), 3u);
    // The index object is the one the AV-index control holds.
    AviCtrl* ctrl = m->GetAviAcsr()->GetAviCtrl();
    EXPECT_EQ(m->GetAviIndex(), ctrl != nullptr ? ctrl->GetApi() : nullptr);
    // The rate and limit table; the AVC rows of the limit follow the table.
    struct Rate {
        UInt32 codec, resolution, quality, audio;
        ErrCd rc;
        UInt32 rate;
        UInt64 limit;
    } rates[] = {
        {4, 4, 1, 5, ER_OK, 9100000, 7591172},          {3, 3, 0, 6, ER_OK, 3200000, 2028672},
        {3, 4, 0, 6, ER_OK, 6200000, 3903672},          {3, 7, 1, 6, ER_OK, 12200000, 7653672},
        {3, 3, 0, 5, ER_INVALID_PARAM, 0, 0},           {4, 5, 0, 6, ER_INVALID_PARAM, 0, 0},
    };
    for (const Rate& r : rates) {
        UInt32 rate = 1;
        UInt64 limit = 1;
        EXPECT_EQ(m->GetRecAverageRate(r.codec, r.resolution, r.quality, r.audio, &rate), r.rc);
        EXPECT_EQ(rate, r.rate);
        EXPECT_EQ(m->GetRecLimitSize(r.codec, r.resolution, r.quality, r.audio, &limit), r.rc);
        EXPECT_EQ(limit, r.limit);
    }
    // The MP4 threshold on 512-byte sectors; with AVC at resolution 5 only quality 0 matches.
    ASSERT_EQ(m->SetMp4RemcapMode(3, 3, 0, 6), ER_OK);
    EXPECT_EQ(m->GetMp4Remcap()->GetMovieThresHold(), 3831296u);
    ASSERT_EQ(m->SetMp4RemcapMode(3, 5, 1, 6), ER_OK);
    EXPECT_EQ(m->GetMp4Remcap()->GetMovieThresHold(), 7653888u + 524288u + 524288u + 737280u + 16384u);
    UInt32 perBlock = 0, perSector = 0;
    EXPECT_EQ(m->GetDfsSecterInfo(&perBlock, &perSector), ER_OK);
    EXPECT_EQ(perSector, 512u);
    UInt32 alignment = 0;
    bool valid = false;
    m->GetWriteAlignmentSize(&alignment, &valid);
    EXPECT_TRUE(valid);
    EXPECT_GE(alignment, 1024u);
    // The recording mode is counted: only the first enters, only the last leaves.
    EXPECT_EQ(m->SetMovieRecMode(), ER_OK);
    EXPECT_EQ(m->SetMovieRecMode(), ER_OK);
    EXPECT_EQ(m->ClearMovieRecMode(), ER_OK);
    EXPECT_EQ(m->ClearMovieRecMode(), ER_OK);
    // A file result on a card that is there is kept.
    EXPECT_EQ(m->ErrorConvByCheckVxExist(1, ER_OK), ER_OK);
    EXPECT_EQ(m->ErrorConvByCheckVxExist(1, ER_NO_MEDIUM), ER_NO_MEDIUM);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// The plain database whose inhibit table is all zero.
class NoInhibitSequence : public hdAvcIfo_Sequence {
public:
    explicit NoInhibitSequence(UInt32 deviceType) : hdAvcIfo_Sequence(deviceType) {}
    UInt32 GetEnableFuncTbl(UInt32* table) override {
        std::memset(table, 0, 17 * sizeof(UInt32));
        return 0;
    }
};
hdAvcIfo_dummySequence* avi_test_no_inhibit(UInt32 deviceType) { return new NoInhibitSequence(deviceType); }

// A player and a recorder that start at the same moment: one of them runs, never both (a
// reader and a writer together would leave counts that no end takes back). Each round runs
// under a schedule of its own that switches between them at their locks (an exploring seed),
// so the rounds try 300 interleavings of the two starts, the same ones on every run.
TEST_F(AviMMgrCard, AReaderAndAWriterStartingTogetherNeverBothRun) {
    StartCard("avimmgr-race", 16, 32);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    struct Race {
        AviMMgr* m = nullptr;
        std::atomic<int> ready{0};
        std::atomic<int> go{0};
        ErrCd read = ER_INTERNAL, write = ER_INTERNAL;
    };
    int both = 0;
    for (int round = 0; round < 300 && both == 0; ++round) {
        Race race;
        race.m = m;
        MprUtil_Thread reader(
            [](void* p) -> int {
                auto* r = static_cast<Race*>(p);
                r->ready.fetch_add(1);
                while (r->go.load() == 0) sys::yield();
                r->read = r->m->MovieReadStart();
                return 0;
            },
            &race);
        MprUtil_Thread writer(
            [](void* p) -> int {
                auto* r = static_cast<Race*>(p);
                r->ready.fetch_add(1);
                while (r->go.load() == 0) sys::yield();
                r->write = r->m->MovieWriteStart();
                return 0;
            },
            &race);
        struct Kept {  // the schedule of the case's start, again however the round ends
            sys::Schedule schedule = sys::schedule();
            ~Kept() { sys::set_schedule(schedule); }
        } kept;
        sys::set_schedule(sys::Schedule{sys::SchedulePick::Explore, static_cast<uint64_t>(round + 1)});
        ASSERT_EQ(reader.Start(), 0);
        ASSERT_EQ(writer.Start(), 0);
        while (race.ready.load() < 2) sys::yield();
        race.go.store(1);
        reader.Join();
        writer.Join();
        if (race.read == ER_OK && race.write == ER_OK) ++both;
        EXPECT_TRUE(race.read == ER_OK || race.write == ER_OK) << round;
        if (race.read == ER_OK) { EXPECT_EQ(m->MovieReadEnd(), ER_OK); }
        if (race.write == ER_OK) { EXPECT_EQ(m->MovieWriteEnd(), ER_OK); }
    }
    EXPECT_EQ(both, 0);
    EXPECT_EQ(State(), MMgrState::Mount);
}

TEST_F(AviMMgrCard, MovieInhibitsAndRemainingTimesFollowTheMediumAndItsAvcHdDatabase) {
    StartCard("avimmgr-inh", 16, 32);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_no_inhibit;
    UInt32 support = MprCore::m_supportContents;
    MprCore::m_supportContents = 4;
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    MsmIf* msm = m->GetMsm();
    auto ask = [&](const std::function<ErrCd()>& query, UInt32 event) {
        EXPECT_EQ(query(), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.eventId, event);
        return m_done.errStat;
    };
    // No database, protected by the switch and by bad blocks.
    msm->SetWriteProtect(0x60000);
    ASSERT_EQ(ask([&] { return m->GetMovieInhInfo(); }, 0x2400000Bu), ER_OK);
    EXPECT_EQ(m_done.length, 160u);
    for (UInt32 i = 0; i < 39; ++i) {
        bool discOnly = (i >= 29 && i <= 33) || i == 35;
        EXPECT_EQ(m_done.words[1 + i], i == 20 || discOnly ? 0x40u : 0x60040u) << i;
    }
    // The medium's own inhibits: no write-protection bit in the repair word.
    ASSERT_EQ(ask([&] { return m->GetInhInfo(); }, 0x2400000Au), ER_OK);
    EXPECT_EQ(m_done.length, 12u);
    EXPECT_EQ(m_done.words[2] & 0x1u, 0u);
    // Without AVCHD support every word but 38 carries the impossible type.
    msm->SetWriteProtect(0);
    MprCore::m_supportContents = 0;
    ASSERT_EQ(ask([&] { return m->GetMovieInhInfo(); }, 0x2400000Bu), ER_OK);
    for (UInt32 i = 0; i < 39; ++i) {
        bool discOnly = (i >= 29 && i <= 33);
        EXPECT_EQ(m_done.words[1 + i] & 0x200000u, i == 38 || discOnly ? 0u : 0x200000u) << i;
    }
    MprCore::m_supportContents = 4;
    // Remaining times need the database and the AV index.
    ASSERT_EQ(ask([&] { return m->GetMovieRemain(); }, 0x24000009u), ER_DISABLED);
    EXPECT_EQ(m_done.length, 92u);
    // A PRO card as the database classifies it, an unmanaged AV index: the database loads.
    msm->SetMediaType(14);
    msm->SetAviMovieManage(0);
    ASSERT_EQ(ask([&] { return m->Load(2); }, MMgrId::CB_LOAD), ER_OK);
    EXPECT_EQ(msm->GetReconstruct(), 0u) << "a card without an AVCHD root is empty, not to be rebuilt";
    msm->SetAviLoad(1);
    ASSERT_EQ(ask([&] { return m->GetMovieInhInfo(); }, 0x2400000Bu), ER_OK);
    UInt32 inh[40];
    std::memcpy(inh, m_done.words, sizeof inh);
    for (UInt32 i : {3u, 4u, 5u, 8u, 9u, 13u, 29u, 30u, 33u}) EXPECT_EQ(inh[1 + i] & 0x40u, 0x40u) << i;
    EXPECT_EQ(inh[1 + 36] & 0x10u, 0x10u);
    ASSERT_EQ(ask([&] { return m->GetMovieRemain(); }, 0x24000009u), ER_OK);
    // A quality with no time left is inhibited, one with time is not (for lack of time).
    for (UInt32 i : {0u, 1u, 2u, 6u, 7u, 10u, 11u, 12u, 16u, 17u}) {
        EXPECT_EQ((inh[1 + i] & 0x1000u) != 0, m_done.words[1 + i] == 0) << i;
    }
    // A pending salvage refuses the remaining times (unless a reconstruction is pending too).
    msm->SetSalvage(1);
    msm->SetReconstruct(1);
    ASSERT_EQ(ask([&] { return m->GetMovieRemain(); }, 0x24000009u), ER_OK);
    msm->SetReconstruct(0);
    ASSERT_EQ(ask([&] { return m->GetMovieRemain(); }, 0x24000009u), ER_NEED_SALVAGE);
    msm->SetSalvage(0);
    msm->SetAviLoad(0);
    MprCore::m_supportContents = support;
    hdAvcIfo_If::mp_makeSequence = nullptr;
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// The feature callback's events in order: id and the first three words.
struct FeaEvents {
    std::vector<std::vector<UInt32>> events;
    MprUtil_Event done;
};
UInt32 avi_test_fea(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen, void* user) {
    FeaEvents* f = static_cast<FeaEvents*>(user);
    std::vector<UInt32> e = {static_cast<UInt32>(eventId), 0, 0, 0};
    if (msg != nullptr) std::memcpy(e.data() + 1, msg, msgLen < 12 ? msgLen : 12);
    f->events.push_back(e);
    if (eventId == MMgrId::CB_FORMAT) f->done.Set(1);
    return 0;
}

// The creation record of the card's index in these cases.
DscInitParam avi_test_card_index() {
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "/dev/vx");
    p.separator = '/';
    p.deviceType = 3;
    p.maxContCount = 100;
    p.scanMedium = 1;  // as the media manager makes its control object
    return p;
}

// A control object with its API whose loads fail (a medium whose index cannot be read).
class UnloadableAviCtrl : public AviCtrl {
public:
    UnloadableAviCtrl() {
        DscInitParam p = avi_test_card_index();
        Create(&p);
    }
    UInt32 DiskLoad() override { return avi_DscApi::ER_FAILED; }
    UInt32 FlashLoad() override { return avi_DscApi::ER_FAILED; }
};

// The movie readers' cache keeps released data by client and file name: once the medium's
// file system goes, the same names could stand for other bytes, so its cells go with it.
TEST_F(AviMMgrCard, AnUnmountAFormatAndAResumeDropTheMediumsCachedData) {
    StartCard("avimmgr-cache", 32, 64);
    AviMMgr* m = Made(3);
    Done ctrl;
    m->SetCtrlCallbackFunc(&avi_test_done, 0, &ctrl);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    dfs_If* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    ASSERT_EQ(PutFile(dfs, "\\C.BIN", std::string(20000, 'c')), 0u);
    std::vector<UInt8> area(256 * 1024);
    ASSERT_EQ(StreamCache::Init(), 0u);
    ASSERT_EQ(StreamCache::SetArea(area.data(), static_cast<UInt32>(area.size())), 0u);
    CacheDB* db = StreamCache::GetCacheDB();
    auto cells_of = [&](const dfs_If* client) {
        UInt32 n = 0;
        for (UInt32 i = 0; T_CELL_INFO* c = db->QueueAt(CacheDB::Q_REUSE, i); ++i) n += c->dfs == client ? 1 : 0;
        return n;
    };
    auto read_and_release = [&]() {
        UInt32 handle = 0;
        ASSERT_EQ(dfs->Open("\\C.BIN", 1, &handle), 0u);
        StreamCache::FileRef ref{handle, "ROOT", "C.BIN", 0};
        BaseList list(2);
        UInt32 got = 0;
        ASSERT_EQ(StreamCache::Read(dfs, &ref, 16384, 1, 1, 0, &list, &got), 0u);
        ASSERT_EQ(StreamCache::Free(&list), 0u);
        ASSERT_EQ(dfs->Close(handle, 0), 0u);
        ASSERT_EQ(cells_of(dfs), 1u);
    };
    // Another medium's released data, which none of this manager's steps may touch.
    int otherMedium = 0;
    const dfs_If* other = reinterpret_cast<const dfs_If*>(&otherMedium);
    void* top = nullptr;
    UInt32 size = 0;
    ASSERT_EQ(StreamCache::GetArea(&top, &size), 0u);
    StreamCache::FileRef otherRef{1, "ROOT", "C.BIN", 0};
    StreamCache::Cache(const_cast<dfs_If*>(other), &otherRef, static_cast<UInt8*>(top) + size - 16384, 16384, 16384,
                       nullptr, 0);
    ASSERT_EQ(cells_of(other), 1u);

    read_and_release();
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(cells_of(dfs), 0u) << "unmount";
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    read_and_release();
    FeaEvents fea;
    m->SetFeaCallbackFunc(&avi_test_fea, 0, &fea);
    const UInt8 id[4] = {1, 2, 3, 4};
    ASSERT_EQ(m->Format(m->GetMountedDrive(), id), ER_OK);
    ASSERT_EQ(fea.done.Wait(60000), 1u);
    EXPECT_EQ(cells_of(dfs), 0u) << "format";
    ASSERT_EQ(PutFile(dfs, "\\C.BIN", std::string(20000, 'c')), 0u);
    read_and_release();
    ASSERT_EQ(m->Resume(true), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(cells_of(dfs), 0u) << "resume";
    EXPECT_EQ(cells_of(other), 1u) << "the other medium's data stays";
    EXPECT_TRUE(StreamCache::IsSetArea()) << "the players' area stays";
    EXPECT_EQ(db->CheckSizes(), 0u);
    StreamCache::UnsetArea();
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    Fsys_Unmount(drive[0], 3);
}

TEST_F(AviMMgrCard, AFormatTellsItsProgressAndMountsTheCardAgainAsARemountDoes) {
    StartCard("avimmgr-format", 16, 32);
    AviMMgr* m = Made(3);
    FeaEvents fea;
    m->SetFeaCallbackFunc(&avi_test_fea, 0, &fea);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    // No drive to format (as the request's mode form posts it): refused before anything else.
    ASSERT_EQ(m->Format("", nullptr), ER_OK);
    ASSERT_EQ(fea.done.Wait(60000), 1u);
    ASSERT_EQ(fea.events.size(), 1u);
    EXPECT_EQ(fea.events[0][1], ER_INVALID_PARAM);
    EXPECT_EQ(m->Format("ABCD", nullptr), ER_INVALID_PARAM);
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    fea.events.clear();
    const UInt8 id[4] = {1, 2, 3, 4};
    ASSERT_EQ(m->Format(m->GetMountedDrive(), id), ER_OK);
    ASSERT_EQ(fea.done.Wait(60000), 1u);
    const std::vector<std::vector<UInt32>> want = {{MMgrId::EVT_FORMAT_PROGRESS, 0, 0, 0},
                                                   {MMgrId::EVT_FORMAT_PROGRESS, 100, 100, 10},
                                                   {MMgrId::EVT_FORMAT_PROGRESS, 100, 100, 80},
                                                   {MMgrId::EVT_FORMAT_PROGRESS, 100, 100, 100}};
    ASSERT_GE(fea.events.size(), 5u);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(fea.events[i], want[i]) << i;
    EXPECT_EQ(fea.events.back()[0], MMgrId::CB_FORMAT);
    EXPECT_EQ(fea.events.back()[1], ER_OK);
    EXPECT_EQ(State(), MMgrState::Mount);
    EXPECT_EQ(m->GetMsm()->GetFsMount(), 1u);
    // The format time of a card: stages 0, 1 and 1 with the new index's own time on the
    // last; a mode above quick is refused.
    ASSERT_EQ(m->GetFormatTime(0), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, 0x24000008u);
    EXPECT_EQ(m_done.length, 16u);
    EXPECT_EQ(m_done.words[0], ER_OK);
    EXPECT_EQ(m_done.words[1], 0u);
    EXPECT_EQ(m_done.words[2], 1u);
    EXPECT_EQ(m_done.words[3], 1u + m->GetAviAcsr()->GetAviCtrl()->GetFormatTime());
    ASSERT_EQ(m->GetFormatTime(2), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_INVALID_PARAM);
    // The format left a new, empty AV index in use, its status file on the card.
    EXPECT_EQ(m->GetAviAcsr()->GetAviCtrl()->GetAviState(), 1u);
    FsysStat st{};
    EXPECT_EQ(Fsys_Stat((std::string(1, drive[0]) + ":/AVF_INFO/STAT0000.BIN").c_str(), &st), 0);
    EXPECT_EQ(st.size, 20u);
    // A remount that cannot load the AV index again ends unmounted, and answers ER_OK.
    m->GetAviAcsr()->SetAviCtrl(new avi_mmgr_test::UnloadableAviCtrl());
    EXPECT_EQ(m->Remount(), ER_OK);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_EQ(m->GetMsm()->GetFsMount(), 0u);
    // With nothing for the AV index to manage it mounts the disc way and is Mount again.
    m->GetMsm()->SetAviMovieManage(0);
    m->GetMsm()->SetAviStillManage(0);
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m->Remount(), ER_OK);
    EXPECT_EQ(State(), MMgrState::Mount);
    m->GetMsm()->SetSalvageReset(1);
    EXPECT_EQ(m->Remount(), ER_NEED_SALVAGE);
    m->GetMsm()->SetSalvageReset(0);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m->Remount(), ER_SEQUENCE);
    EXPECT_EQ(fsystest::run("fsck.fat -n " + m_image + " >/dev/null 2>&1"), 0);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

TEST_F(AviMMgrCard, ASuspendKeepsTheAvcHdDatabaseOnlyWhenItsListNamesIt) {
    StartCard("avimmgr-suspend-avchd", 16, 32);
    hdAvcIfo_If::Init();
    StartBackup();
    UInt32 support = MprCore::m_supportContents;
    MprCore::m_supportContents = 4;
    AviMMgr* m = Made(3);
    Done ctrl;
    m->SetCtrlCallbackFunc(&avi_test_done, 0, &ctrl);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    MsmIf* msm = m->GetMsm();
    msm->SetMediaType(14);  // the database loads the rewritable classes only
    msm->SetAviMovieManage(0);
    auto suspendResume = [&](const UInt32* list, UInt32 count) {
        msm->SetMediaType(14);  // the suspend's refresh reads the plain card again
        EXPECT_EQ(m->Suspend(list, count), ER_OK);
        EXPECT_EQ(ctrl.Wait(), 1u);
        UInt32 rc = ctrl.errStat;
        EXPECT_EQ(m->Resume(false), ER_OK);
        EXPECT_EQ(ctrl.Wait(), 1u);
        EXPECT_EQ(State(), MMgrState::Mount);
        return rc;
    };
    // Listed: loaded for the suspend (the flash way) and kept.
    const UInt32 avchd[] = {2};
    EXPECT_EQ(suspendResume(avchd, 1), ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 1u);
    EXPECT_NE(m->GetCommonAvcHd(), nullptr);
    // Not listed: unloaded.
    const UInt32 still[] = {4};
    EXPECT_EQ(suspendResume(still, 1), ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    // An unusable AVCHD journal is dropped and fails the suspend, which unloads the database.
    EXPECT_EQ(suspendResume(avchd, 1), ER_OK);
    BreakAvcHdJournal();
    msm->SetMediaType(14);
    EXPECT_EQ(m->Suspend(avchd, 1), ER_OK);
    EXPECT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(ctrl.errStat, ER_FAILED);
    EXPECT_EQ(State(), MMgrState::Mount);
    EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
    MprCore::m_supportContents = support;
}


}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// Every event of a manager's callbacks until the awaited completion.
struct Events {
    std::vector<std::vector<UInt32>> events;  // id, then the record's words
    UInt32 awaited = 0;
    MprUtil_Event done;
    const std::vector<UInt32>* Last() const { return events.empty() ? nullptr : &events.back(); }
};
UInt32 avi_test_events(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen, void* user) {
    Events* e = static_cast<Events*>(user);
    std::vector<UInt32> rec(1 + (msgLen + 3) / 4, 0);
    rec[0] = static_cast<UInt32>(eventId);
    if (msg != nullptr) std::memcpy(rec.data() + 1, msg, msgLen);
    e->events.push_back(rec);
    if (eventId == e->awaited) e->done.Set(1);
    return 0;
}

// The database's answers for salvage, protect and delete, as a case seeds them.
struct DbScript {
    bool needSalvage = false;
    UInt32 salvageCode = 0;
    UInt32 deletes = 0, protects = 0;
    // The entry's play thumbnail: the answer, the content information, what was asked.
    UInt32 thumbnailCode = 0;
    hdAvcIfo_ContentInfo content = {};
    UInt32 thumbnailCalls = 0;
    HdAvcThumbnailReaderFilter::ThumbnailRequest asked = {};
    pub_EntryId::EntryId askedEntry = {};
    // An interrupted recording the database recovers (once), or fails to recover (its
    // recovery's code), or leaves to the salvage (the need query's code).
    bool needRecovery = false;
    UInt32 recoveries = 0;
    UInt32 recoveryCode = 0;
    UInt32 needRecoveryCode = 0;
    UInt32 salvages = 0;
    UInt32 sequencesMade = 0;
} g_db;
class ScriptedSequence : public hdAvcIfo_Sequence {
public:
    explicit ScriptedSequence(UInt32 deviceType) : hdAvcIfo_Sequence(deviceType) { ++g_db.sequencesMade; }
    UInt32 GetEnableFuncTbl(UInt32* table) override {
        std::memset(table, 0, 17 * sizeof(UInt32));
        return 0;
    }
    UInt32 IsNeedSalvage(bool* need) override {
        *need = g_db.needSalvage;
        return 0;
    }
    UInt32 Salvage() override {
        ++g_db.salvages;
        return g_db.salvageCode;
    }
    UInt32 IsNeedRecovery(bool* need) override {
        *need = g_db.needRecovery;
        return g_db.needRecoveryCode;
    }
    UInt32 Recovery() override {
        ++g_db.recoveries;
        if (g_db.recoveryCode != 0) return g_db.recoveryCode;
        g_db.needRecovery = false;
        return 0;
    }
    UInt32 GetPlayThumbnailInfo(const pub_EntryId::EntryId* entry, void* info) override {
        ++g_db.thumbnailCalls;
        auto* q = static_cast<HdAvcThumbnailReaderFilter::ThumbnailRequest*>(info);
        g_db.asked = *q;
        g_db.askedEntry = *entry;
        if (g_db.thumbnailCode == 0) std::memcpy(q->contentInfo, &g_db.content, sizeof g_db.content);
        return g_db.thumbnailCode;
    }
    // The chapters' work as the database reports it: one progress step per entry.
    UInt32 DeleteChapter(const pub_EntryId::EntryId*, UInt32 n, void*, UInt32) override {
        ++g_db.deletes;
        return Steps(n);
    }
    UInt32 ProtectChapter(const pub_EntryId::EntryId*, UInt32 n, void*, UInt32, UInt8) override {
        ++g_db.protects;
        return Steps(n);
    }
    UInt32 Steps(UInt32 n) {
        for (UInt32 i = 1; i <= n; ++i) {
            UInt32 progress[3] = {0, i, n};
            m_callback(m_callbackUserData, 0x1001, progress, sizeof progress, m_callbackContext);
        }
        return 0;
    }
};
hdAvcIfo_dummySequence* avi_test_scripted(UInt32 deviceType) { return new ScriptedSequence(deviceType); }

class AviMMgrMedium : public AviMMgrCard {
protected:
    void TearDown() override {
        hdAvcIfo_If::mp_makeSequence = nullptr;
        g_db = DbScript();
        MprCore::m_supportContents = m_support;  // a case's AVCHD support ends with it
        AviMMgrCard::TearDown();
    }
    UInt32 m_support = MprCore::m_supportContents;
    AviMMgr* Mounted(bool withIndex = true) {
        AviMMgr* m = Made(3, withIndex);
        m->SetFeaCallbackFunc(&avi_test_events, 0, &m_fea);
        char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
        EXPECT_EQ(m->Mount(drive), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.errStat, ER_OK);
        return m;
    }
    // A command whose completion goes to the Fea callback: its record (id first).
    std::vector<UInt32> Fea(const std::function<ErrCd()>& request, UInt32 completion) {
        m_fea.events.clear();
        m_fea.awaited = completion;
        EXPECT_EQ(request(), ER_OK);
        EXPECT_EQ(m_fea.done.Wait(60000), 1u);
        const std::vector<UInt32>* last = m_fea.Last();
        return last != nullptr ? *last : std::vector<UInt32>{};
    }
    UInt32 Ask(const std::function<ErrCd()>& request, UInt32 completion) {
        EXPECT_EQ(request(), ER_OK);
        EXPECT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.eventId, completion);
        return m_done.errStat;
    }
    MPR::MediaInfoRec Media() {
        MPR::MediaInfoRec r = {};
        Ask([&] { return mp_mmgr->GetMediaInfo(); }, MMgrId::CB_GET_MEDIA_INFO);
        EXPECT_EQ(m_done.length, sizeof r);
        std::memcpy(&r, m_done.words, sizeof r);
        return r;
    }
    // A card mounted with AVCHD support, its database the scripted one, loaded.
    AviMMgr* MountedWithScriptedAvcHd(const char* card) {
        StartCard(card, 16, 32);
        hdAvcIfo_If::Init();
        hdAvcIfo_If::mp_makeSequence = avi_test_scripted;
        MprCore::m_supportContents = 4;
        AviMMgr* m = Mounted();
        LoadAvcHd();
        return m;
    }
    // The AVCHD database loaded from the card and the AV index taken as loaded.
    void LoadAvcHd() {
        MsmIf* msm = mp_mmgr->GetMsm();
        msm->SetMediaType(14);
        msm->SetAviMovieManage(0);
        ASSERT_EQ(Ask([&] { return mp_mmgr->Load(2); }, MMgrId::CB_LOAD), ER_OK);
        ASSERT_EQ(msm->GetAvcHdLoad(), 1u);
        msm->SetAviLoad(1);
        msm->SetHDTvSystem(0);  // an NTSC database on an NTSC camera
        msm->SetHdAviRepair(0);
        msm->SetReconstruct(0);
        ASSERT_EQ(msm->GetProtectMovieInh(20), 0u);
    }
    Events m_fea;
};

TEST_F(AviMMgrMedium, TheMediaInformationFollowsTheStateAndTheSalvageFound) {
    StartCard("avimmgr-media", 16, 32);
    AviMMgr* m = Made(3);
    // Before a mount: the initial record, nothing traced.
    MPR::MediaInfoRec r = Media();
    EXPECT_EQ(r.result, ER_OK);
    EXPECT_EQ(r.isMounted, 0);
    EXPECT_EQ(r.mediaType, 0u);
    EXPECT_EQ(r.accessType, 0u);
    EXPECT_EQ(r.needSalvage, 255u);
    EXPECT_EQ(r.needRestore, 255u);
    EXPECT_EQ(r.needRepairAvi, 255u);
    EXPECT_EQ(r.protectType, 0u);
    delete mp_mmgr;
    mp_mmgr = nullptr;

    m = Mounted();
    MsmIf* msm = m->GetMsm();
    r = Media();
    EXPECT_EQ(r.result, ER_OK);
    EXPECT_EQ(r.isMounted, 1);
    EXPECT_EQ(r.mediaType, 13u);
    EXPECT_EQ(r.isAVIndexLoaded, 1);  // the card's index, built at the mount
    EXPECT_EQ(r.accessType, 0u);
    EXPECT_EQ(r.needSalvage, 0u);
    EXPECT_EQ(r.needRestore, 0u);
    EXPECT_EQ(r.needRepairAvi, 0u);
    EXPECT_EQ(r.protectType, 0u);
    // The card's switch on a read/write card: protected.
    msm->SetWriteProtect(0x40000);
    EXPECT_EQ(Media().protectType, 1u);
    msm->SetWriteProtect(0);
    // A salvage pending: asked; once found for a restore, the restore is asked instead.
    msm->SetSalvage(1);
    r = Media();
    EXPECT_EQ(r.needSalvage, 1u);
    ASSERT_EQ(Ask([&] { return m->Unmount(); }, MMgrId::CB_UNMOUNT), ER_OK);
    msm->SetSalvage(0);
    Events status;
    status.awaited = MMgrId::CB_GET_RESTORE_STATUS;
    m->SetCallbackFunc(&avi_test_events, 0, &status);
    MprCore::m_supportContents = 4;
    ASSERT_EQ(m->GetVexaCardRestoreStatus(), ER_OK);
    ASSERT_EQ(status.done.Wait(60000), 1u);
    ASSERT_NE(status.Last(), nullptr);
    EXPECT_EQ((*status.Last())[1], ER_OK);
    EXPECT_EQ((*status.Last())[2] & 0xFF, 0u) << "no kind to restore on a sound card";
    m->SetCallbackFunc(&avi_test_done, 0, &m_done);
    // The movie side without its database: not loaded, nothing to tell of its TV system.
    ASSERT_EQ(Ask([&] { return m->GetMovieMediaInfo(); }, MMgrId::CB_GET_MOVIE_MEDIA_INFO), ER_OK);
    MPR::MovieMediaInfoRec movie;
    std::memcpy(&movie, m_done.words, sizeof movie);
    EXPECT_EQ(movie.isContentLoaded, 0);
    EXPECT_EQ(movie.tvSystem, 255u);
}

TEST_F(AviMMgrMedium, SalvageAndRestoreOfASoundCardAndOfAPendingAvcHdSalvage) {
    StartCard("avimmgr-salvage2", 16, 32);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_scripted;
    MprCore::m_supportContents = 4;
    AviMMgr* m = Mounted();
    EXPECT_EQ(m->FormatForMprUtility(1, nullptr), ER_OK) << "a card is left alone";
    std::vector<UInt32> done = Fea([&] { return m->Salvage(); }, MMgrId::CB_SALVAGE);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[1], ER_OK);
    EXPECT_EQ(done[2], static_cast<UInt32>(AviMMgr::CONTENT_NONE)) << "nothing in the order";
    done = Fea([&] { return m->Restore(); }, MMgrId::CB_RESTORE);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[1], ER_OK);
    EXPECT_EQ(m->IsNeedSalvageReset(), false);

    // A restructure needs the database; with nothing asked of it, it is done at once.
    done = Fea([&] { return m->ReconstructionExec(); }, MMgrId::CB_RECONSTRUCTION);
    EXPECT_EQ(done[1], ER_SEQUENCE);

    // The AVCHD database asks for its salvage: the order's first kind is worked on.
    LoadAvcHd();
    done = Fea([&] { return m->ReconstructionExec(); }, MMgrId::CB_RECONSTRUCTION);
    EXPECT_EQ(done[1], ER_OK);
    EXPECT_EQ(m->CancelFormat(), ER_OK) << "no format to cancel";
    EXPECT_EQ(m->FormatForMprUtility(0, nullptr), ER_SEQUENCE) << "the database is loaded";
    ASSERT_EQ(m->SetSalvageOrderInfo(AviMMgr::CONTENT_AVCHD), ER_OK);
    g_db.needSalvage = true;
    done = Fea([&] { return m->Salvage(); }, MMgrId::CB_SALVAGE);
    EXPECT_EQ(done[1], ER_OK);
    EXPECT_EQ(done[2], static_cast<UInt32>(AviMMgr::CONTENT_AVCHD));
    // A salvage that ends asking for thumbnails keeps its database and says so.
    g_db.salvageCode = 0xA0F20021;
    done = Fea([&] { return m->Restore(); }, MMgrId::CB_RESTORE);
    EXPECT_EQ(done[1], ER_NEED_THUMBNAIL);
    EXPECT_EQ(m->GetMsm()->GetAvcHdLoad(), 1u);
    // Recovery: too small a list is refused without notices.
    MMgr::RecoveredInfo info[3] = {};
    UInt32 filled = 9;
    EXPECT_EQ(m->Recovery(false, 2, info, &filled, true), ER_INVALID_PARAM);
    info[0].contentsType = 7;
    EXPECT_EQ(m->RecoveryMovie(1, &info[0]), ER_OK);
    EXPECT_EQ(info[0].recoveryStatus, 2u);
    EXPECT_EQ(info[0].contentsType, 7u) << "another kind is left as it was";
    ASSERT_EQ(m->Recovery(false, 3, info, &filled, false), ER_OK);
    EXPECT_EQ(filled, 1u);
    EXPECT_EQ(info[0].contentsType, 2u);
    EXPECT_EQ(info[0].recoveryStatus, 2u) << "the database needs no recovery";
    // The card gone: the salvage says so.
    g_db.salvageCode = 0x12345678;
    sim::cardslot_remove(sim::CardKind::Vx);
    Fsys_Unmount(Fsys_GetDriveLetter("/dev/vx"), 3);  // the media mount lets the pulled card's drive go
    avi_test_release_slot();
    done = Fea([&] { return m->Salvage(); }, MMgrId::CB_SALVAGE);
    EXPECT_EQ(done[1], ER_NO_MEDIUM);
    EXPECT_EQ(m->Recovery(false, 3, info, &filled, false), ER_FAILED);
}

// A recovery that leaves the interrupted recording to the salvage (the database asks for it,
// or its recovery fails) puts the AVCHD database in the salvage order, once: the salvage asked
// for next salvages the database, as after a mount that found the recording open.
TEST_F(AviMMgrMedium, ARecoveryLeftToTheSalvageGivesTheSalvageTheAvcHdDatabase) {
    AviMMgr* m = MountedWithScriptedAvcHd("avimmgr-recovery-salvage");
    if (HasFatalFailure()) return;
    MsmIf* msm = m->GetMsm();
    struct Case {
        const char* what;
        UInt32 needCode;      // the need query's answer
        UInt32 recoveryCode;  // the recovery's, when it runs
    };
    const Case cases[] = {
        {"the database asks for the salvage", 0xA0800003, 0},
        {"the database's recovery fails", 0, 0x12345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m->GetSalvageOrder().salvageContentsCount, 0u);
        ASSERT_EQ(msm->GetSalvage(), 0u);
        g_db.needRecovery = true;
        g_db.needRecoveryCode = c.needCode;
        g_db.recoveryCode = c.recoveryCode;
        MMgr::RecoveredInfo info[3] = {};
        UInt32 filled = 0;
        EXPECT_NE(m->Recovery(false, 3, info, &filled, false), ER_OK);
        EXPECT_EQ(info[0].recoveryStatus, 1u) << "left to the salvage";
        EXPECT_EQ(msm->GetSalvage(), 1u);
        EXPECT_EQ(m->IsNeedSalvageReset(), true);
        // Asked again, the order still names the database once.
        EXPECT_NE(m->RecoveryMovie(AviMMgr::CONTENT_AVCHD, &info[1]), ER_OK);
        const AviMMgr::SalvageOrderInfo& order = m->GetSalvageOrder();
        ASSERT_EQ(order.salvageContentsCount, 1u);
        EXPECT_EQ(order.contentType[0], static_cast<UInt32>(AviMMgr::CONTENT_AVCHD));
        g_db.needRecovery = false;
        g_db.needSalvage = true;
        const UInt32 salvaged = g_db.salvages;
        std::vector<UInt32> done = Fea([&] { return m->Salvage(); }, MMgrId::CB_SALVAGE);
        ASSERT_EQ(done.size(), 3u);
        EXPECT_EQ(done[1], ER_OK);
        EXPECT_EQ(done[2], static_cast<UInt32>(AviMMgr::CONTENT_AVCHD));
        EXPECT_EQ(g_db.salvages, salvaged + 1) << "the database was salvaged";
        // The client closes the order's entry; nothing is pending after it.
        ASSERT_EQ(m->SetSalvageResultInfo(AviMMgr::CONTENT_AVCHD, 1), ER_OK);
        EXPECT_EQ(msm->GetSalvage(), 0u);
        g_db.needSalvage = false;
        msm->SetSalvageReset(0);
        if (msm->GetAvcHdLoad() == 0) LoadAvcHd();
    }
}

// The feature core's recovery of a card whose AVCHD database got an interrupted recording
// back: the medium is remounted through the managers' own controller, with no control
// attached by hand: its database unloaded, the card mounted again and the database loaded
// anew (which this simulated card's kind then refuses: the fixture sets an AVCHD kind by
// hand, the remount asks the card again).
TEST_F(AviMMgrMedium, AnInstantRecoveryRemountsTheCardWhoseRecordingCameBack) {
    AviMMgr* m = MountedWithScriptedAvcHd("avimmgr-recovery");
    if (HasFatalFailure()) return;
    constexpr UInt32 kCardId = 0x00030001;
    FeaMediaAcsr acsr;
    FeaMediaAcsr::AttachMMgr(kCardId, m->GetFeaMMgr());
    g_db.needRecovery = true;
    const UInt32 made = g_db.sequencesMade;
    testing::internal::CaptureStdout();
    const UInt32 started = FeaRecovery::ExecInstantRecovery(1, &kCardId);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_EQ(started, 0u);
    FeaMediaAcsr::AttachMMgr(kCardId, nullptr);
    EXPECT_EQ(g_db.recoveries, 1u);
    UInt32 n = 0;
    const UInt32* visited = FeaRecovery::GetVisited(&n);
    EXPECT_NE(std::find(visited, visited + n, 5u), visited + n) << "the remount step was taken";
    EXPECT_NE(said.find("UnLoadForMMgrControl : Completed"), std::string::npos) << said;
    EXPECT_NE(said.find("Remount : Completed"), std::string::npos) << said;
    EXPECT_GT(g_db.sequencesMade, made) << "the database was loaded anew";
    EXPECT_TRUE(m->CheckState(MMgrState::Mount));
}

TEST_F(AviMMgrMedium, ProtectAndDeleteNeedTheDatabaseAndFollowTheInhibitsAndTheCancel) {
    StartCard("avimmgr-delete", 16, 32);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_scripted;
    MprCore::m_supportContents = 4;
    AviMMgr* m = Mounted();
    const pub_EntryId::EntryId playLists[2] = {{1, 1, 1}, {1, 1, 2}};
    const pub_EntryId::EntryId mixed[2] = {{1, 1, 1}, {0, 1, 3}};
    UInt8 work[256];
    auto del = [&](const pub_EntryId::EntryId* ids, UInt32 n) {
        return Fea([&] { return m->Delete(ids, n, work, sizeof work); }, MMgrId::CB_DELETE)[1];
    };
    auto protect = [&](bool on) {
        return Fea([&] { return m->Protect(playLists, 2, on, work, sizeof work); }, MMgrId::CB_PROTECT)[1];
    };
    EXPECT_EQ(del(playLists, 2), ER_DISABLED) << "no database";
    EXPECT_EQ(m->OnlyAvcHdFormat(), ER_INTERNAL) << "no AVCHD glue";
    EXPECT_EQ(protect(true), ER_DISABLED);
    EXPECT_EQ(m->Delete(nullptr, 2, work, sizeof work), ER_INVALID_PARAM);
    LoadAvcHd();
    m->GetMsm()->SetAviLoad(0);
    EXPECT_EQ(protect(true), ER_DISABLED) << "the AV index is not loaded";
    m->GetMsm()->SetAviLoad(1);
    EXPECT_EQ(protect(true), ER_OK);
    EXPECT_EQ(g_db.protects, 1u);
    ASSERT_EQ(m_fea.events.size(), 3u) << "two steps, then the completion";
    EXPECT_EQ(m_fea.events[1][0], MMgrId::EVT_PROTECT_PROGRESS);
    EXPECT_EQ(m_fea.events[1][2], 2u);
    EXPECT_EQ(m_fea.events[1][3], 2u);
    EXPECT_EQ(del(mixed, 2), ER_OK);
    EXPECT_EQ(g_db.deletes, 1u);
    // Write-protected: the edit inhibits refuse a list with an entry of either kind, before
    // the database hears of it; an empty list is not checked.
    m->GetMsm()->SetWriteProtect(0x40000);
    EXPECT_EQ(del(mixed, 2), ER_DISABLED);
    EXPECT_EQ(del(playLists, 2), ER_DISABLED);
    EXPECT_EQ(protect(false), ER_DISABLED);
    EXPECT_EQ(g_db.deletes, 1u);
    EXPECT_EQ(g_db.protects, 1u);
    EXPECT_EQ(del(playLists, 0), ER_OK) << "an empty list goes to the database";
    m->GetMsm()->SetWriteProtect(0);
    // A cancel that reaches the queued command: canceled, the database not called.
    m_fea.events.clear();
    m_fea.awaited = MMgrId::CB_DELETE;
    m->ExecLock().lock();
    ASSERT_EQ(m->Delete(playLists, 2, work, sizeof work), ER_OK);
    EXPECT_EQ(m->CancelProtect(), ER_OK) << "another command's cancel";
    EXPECT_EQ(m->CancelDelete(), ER_OK);
    m->ExecLock().unlock();
    ASSERT_EQ(m_fea.done.Wait(60000), 1u);
    EXPECT_EQ((*m_fea.Last())[1], ER_CANCELED);
    EXPECT_EQ(g_db.deletes, 2u) << "the empty list went to the database, the canceled one not";
    // A pending salvage refuses both.
    ASSERT_EQ(m->SetSalvageOrderInfo(AviMMgr::CONTENT_AVCHD), ER_OK);
    m->GetMsm()->SetSalvage(1);
    EXPECT_EQ(del(playLists, 2), ER_NEED_SALVAGE);
    // The repair's rename of the AVCHD root lets the database go first.
    m->OnlyAvcHdFormat();  // the rename answers as the database model does
    EXPECT_EQ(m->GetMsm()->GetAvcHdLoad(), 0u);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// A movie in the camera's own form: its brands, its profile words (the recording's
// bit rate and frame rate), one video track of `frames` samples of `tick` units.
struct CameraMovie {
    bool avc;
    UInt32 width, height, averageBitrate, scale, tick, frames, maxFrameRate;
    bool selfRecorded = true;  // else the camera's brand with a minor version of another device
    bool profile = true;       // the file's profile box written
};
std::string avi_test_camera_mp4(const CameraMovie& c) {
    Mp4TestFile file;
    qmf_Handle* h = nullptr;
    qmf_Track* track = nullptr;
    qmf_DataRefEntry* ref = nullptr;
    qmf_SampleEntry* entry = nullptr;
    const UInt32 codec = c.avc ? qmf_Fourcc("avc1") : qmf_Fourcc("mp4v");
    UInt32 r = mp4_ApCm_NewMovie(&h);
    if (r == 0) r = mp4_ApCm_SetFileDes(h, &file);
    if (r == 0) {
        const UInt32 minor = !c.selfRecorded ? 0x00010000u : c.avc ? 0x012B0058u : 0x012B0059u;
        r = mp4_ApRc_CreateMovieRes(h, minor, qmf_Fourcc("VXNV"), 3, qmf_Fourcc("VXNV"),
                                    qmf_Fourcc("mp42"), qmf_Fourcc("isom"), c.scale);
    }
    if (r == 0 && c.profile) r = mp4_ApRc_SetFileProfileInfo(h, 0);
    if (r == 0) r = mp4_ApRc_AddTrack(h, c.scale, 0, 0, 0x55C4, 5, 0, &track);
    if (r == 0) r = mp4_ApRc_SetVideoTrack(track, c.width << 16, c.height << 16, 5);
    if (r == 0) r = mp4_ApRc_AddDataRef(track, nullptr, &ref);
    qmf_VideoSampleDesParam video{codec, ref, static_cast<UInt16>(c.width), static_cast<UInt16>(c.height),
                                  0x00480000, 0x00480000, 5};
    if (r == 0) r = mp4_ApRc_AddVideoSampleDes(track, &video, &entry);
    const UInt32 words[10] = {1, codec, 0x014D0028, 0, c.averageBitrate, 16000, c.maxFrameRate, c.maxFrameRate,
                              (c.width << 16) | c.height, 0};
    if (r == 0 && c.profile) r = mp4_ApRc_SetVideoProfileInfo(h, 1, words);
    UInt64 moov = 0, media = 0;
    const UInt32 sampleSize = 64;
    if (r == 0) r = mp4_ApRc_GetAtomPosition(h, 1, UInt64{sampleSize} * c.frames, &moov, &media);
    if (r == 0) r = mp4_ApRc_AddSampleEx(track, c.frames, c.tick, media + 8, sampleSize, 0, 0);
    if (r == 0) r = mp4_ApRc_CloseChunk(track);
    const qmf_DateTime creation = {30, 20, 10, 17, 12, 2026}, modification = {45, 21, 10, 17, 12, 2026};
    if (r == 0) r = mp4_ApRc_WriteMovieRes(h, 0, moov, media, UInt64{sampleSize} * c.frames, &creation, &modification);
    mp4_ApCm_DeleteMovie(h);
    EXPECT_EQ(r, 0u);
    std::vector<UInt8> bytes = file.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The two AVCHD content answers ask the database for the entry's play thumbnail and its
// content information, inside the drive access, once the database is loaded and no salvage
// is pending; the detail maps the database's codes and keeps its GPS values.
TEST_F(AviMMgrMedium, TheAvcHdContentAnswersComeFromTheDatabasesContentInformation) {
    StartCard("avimmgr-avchd-info", 16, 32);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_scripted;
    MprCore::m_supportContents = 4;
    AviMMgr* m = Mounted();
    const pub_EntryId::EntryId entry = {1, 2, 5};
    auto attribute = [&] {
        AviMMgr::MovieAttributeInfoRec r = {};
        Ask([&] { return m->GetMovieAttributeInfo(&entry); }, MMgrId::CB_GET_MOVIE_ATTRIBUTE_INFO);
        EXPECT_EQ(m_done.length, sizeof r);
        std::memcpy(&r, m_done.words, sizeof r);
        return r;
    };
    auto detail = [&] {
        MPR::AvcHdContentDetailInfoRec r = {};
        Ask([&] { return m->GetAvcHdContentDetailInfo(&entry); }, MMgrId::CB_GET_AVCHD_CONTENT_DETAIL_INFO);
        EXPECT_EQ(m_done.length, sizeof r);
        std::memcpy(&r, m_done.words, sizeof r);
        return r;
    };
    auto initial = [](const MPR::AvcHdContentDetailInfoRec& r) {
        EXPECT_EQ(r.bIsContentInfoValid, 0);
        EXPECT_EQ(r.mainSizeX, 0u);
        EXPECT_EQ(r.contAspect, 1u);
        EXPECT_EQ(r.protectInfo, 0u);
        EXPECT_EQ(r.audioType, 255u);
        EXPECT_EQ(r.quality, 255u);
        EXPECT_EQ(r.durationOfContent, 0u);
    };
    EXPECT_EQ(m->GetMovieAttributeInfo(nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->GetAvcHdContentDetailInfo(nullptr), ER_INVALID_PARAM);
    // No database: refused, the records initial.
    AviMMgr::MovieAttributeInfoRec a = attribute();
    EXPECT_EQ(a.result, ER_SEQUENCE);
    EXPECT_EQ(a.protectInfo, 1u);
    MPR::AvcHdContentDetailInfoRec d = detail();
    EXPECT_EQ(d.result, ER_SEQUENCE);
    initial(d);
    LoadAvcHd();
    // A pending salvage comes first.
    m->GetMsm()->SetSalvage(1);
    EXPECT_EQ(attribute().result, ER_NEED_SALVAGE);
    EXPECT_EQ(detail().result, ER_NEED_SALVAGE);
    m->GetMsm()->SetSalvage(0);
    EXPECT_EQ(g_db.thumbnailCalls, 0u) << "nothing asked of the database yet";

    // The attribute: read only only when the database answers and says so.
    g_db.content.protect = 0;
    a = attribute();
    EXPECT_EQ(a.result, ER_OK);
    EXPECT_EQ(a.protectInfo, 0u);
    EXPECT_EQ(g_db.thumbnailCalls, 1u);
    EXPECT_EQ(g_db.askedEntry.contentId, 5u);
    EXPECT_EQ(g_db.askedEntry.groupId, 2u);
    EXPECT_EQ(g_db.asked.mode, 4u);
    EXPECT_EQ(g_db.asked.textLength, 33u);
    EXPECT_EQ(g_db.asked.kind, 3u);
    EXPECT_EQ(g_db.asked.size, 0u);
    EXPECT_EQ(g_db.asked.width + g_db.asked.height + g_db.asked.aspect, 0u);
    g_db.content.protect = 7;
    EXPECT_EQ(attribute().protectInfo, 1u);
    g_db.content.protect = 0;
    g_db.thumbnailCode = 0x12F1002A;
    a = attribute();
    EXPECT_EQ(a.result, ER_NEED_THUMBNAIL) << "the database's code, converted";
    EXPECT_EQ(a.protectInfo, 1u);
    g_db.thumbnailCode = 0x12F1002B;
    d = detail();
    EXPECT_EQ(d.result, ER_NEED_REPAIR);
    initial(d);
    g_db.thumbnailCode = 0;

    // The detail: sizes, dates, channels and duration as they are; the codes mapped.
    hdAvcIfo_ContentInfo& c = g_db.content;
    c.bValid = 1;
    c.mainSizeX = 1920;
    c.mainSizeY = 1080;
    c.protect = 1;
    c.creation = {0x8000, 2026, 12, 17, 9, 30, 5};
    c.modification = {0x8000, 2026, 12, 18, 10, 31, 6};
    c.audioChannels = 2;
    c.duration = 123456;
    c.bGpsValid = 1;
    c.gps.bLatitudeValid = 1;
    c.gps.latitudeRef = 2;  // no meaning: dropped, the latitude kept
    c.gps.latitude[0] = {35, 1};
    c.gps.longitudeRef = 1;
    c.gps.speedRef = 2;
    c.gps.trackRef = 5;
    c.gps.bMapDatumValid = 1;
    std::memcpy(c.gps.mapDatum, "WGS-84", 7);
    struct Row {
        UInt32 aspect, audio;
        UInt8 qualityValid;
        UInt32 quality;
        UInt32 contAspect, audioType, recQuality;
    };
    for (const Row& row : {Row{0, 0, 1, 0x10, 0, 0, 2}, Row{1, 1, 1, 0x12, 1, 3, 0}, Row{4, 2, 1, 0x17, 3, 4, 7},
                           Row{7, 3, 1, 0xFF00, 1, 4, 255}, Row{2, 254, 0, 0x10, 3, 255, 255},
                           Row{3, 9, 1, 0x99, 3, 255, 255}}) {
        SCOPED_TRACE(testing::Message() << "aspect " << row.aspect << " audio " << row.audio << " quality "
                                        << row.quality);
        c.aspect = row.aspect;
        c.audio = row.audio;
        c.bQualityValid = row.qualityValid;
        c.quality = row.quality;
        d = detail();
        EXPECT_EQ(d.result, ER_OK);
        EXPECT_EQ(d.contAspect, row.contAspect);
        EXPECT_EQ(d.audioType, row.audioType);
        EXPECT_EQ(d.quality, row.recQuality);
    }
    EXPECT_EQ(d.bIsContentInfoValid, 1);
    EXPECT_EQ(d.mainSizeX, 1920u);
    EXPECT_EQ(d.mainSizeY, 1080u);
    EXPECT_EQ(d.protectInfo, 1u);
    EXPECT_EQ(d.aviContentCreDate.day, 17);
    EXPECT_EQ(d.aviContentModDate.minute, 31);
    EXPECT_EQ(d.aviContentModDate.td, 0x8000);
    EXPECT_EQ(d.audioCh, 2u);
    EXPECT_EQ(d.durationOfContent, 123456u);
    EXPECT_EQ(d.bIsGpsDataValid, 1);
    EXPECT_EQ(d.gpsInfo.bLatitudeValid, 1);
    EXPECT_EQ(d.gpsInfo.latitudeRef, 0u);
    EXPECT_EQ(d.gpsInfo.latitude[0].numer, 35);
    EXPECT_EQ(d.gpsInfo.longitudeRef, 1u);
    EXPECT_EQ(d.gpsInfo.speedRef, 2u);
    EXPECT_EQ(d.gpsInfo.trackRef, 0u);
    EXPECT_STREQ(d.gpsInfo.mapDatum, "WGS-84");
    EXPECT_FALSE(m->IsBusy());
}

// The feature core reaches the card's manager through its door: the manager's own answers
// (recording type, client, state word, the salvage's completion on the feature core's
// callback); the recorder console's manager of index 0 is that door, set to record AVC MP4;
// a deleted manager leaves the feature core's accessor.
struct FeaHeard {
    std::vector<std::vector<UInt32>> events;
    MprUtil_Event done;
};
UInt32 avi_test_fea_heard(UInt32 value, UInt32 eventId, void* data, UInt32 size, void* user) {
    auto* h = static_cast<FeaHeard*>(user);
    std::vector<UInt32> rec(2 + (size + 3) / 4, 0);
    rec[0] = value;
    rec[1] = eventId;
    if (data != nullptr) std::memcpy(rec.data() + 2, data, size);
    h->events.push_back(rec);
    h->done.Set(1);
    return 0;
}

TEST_F(AviMMgrMedium, TheFeatureCoreAndTheRecorderConsoleReachTheCardsOwnManager) {
    StartCard("avimmgr-fea-door", 16, 32);
    EXPECT_EQ(AviFeaMMgr::ConsoleLookup(0), nullptr) << "no manager for the card yet";
    AviMMgr* m = Mounted();
    EXPECT_EQ(AviFeaMMgr::ConsoleLookup(1), nullptr);
    EXPECT_EQ(m->GetRecAppType(), static_cast<UInt32>(AviMMgr::APP_AVCHD));
    FeaMMgr* f = AviFeaMMgr::ConsoleLookup(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, m->GetFeaMMgr());
    EXPECT_EQ(AviFeaMMgr::ConsoleLookup(0), f) << "the same door at each ask";
    UInt32 codec = 0, state = 0, kind = 0;
    EXPECT_EQ(f->GetRecCodecType(&codec), ER_OK);
    EXPECT_EQ(codec, 3u) << "the console records AVC MP4";
    EXPECT_EQ(f->GetMMgrType(), 2u);
    EXPECT_EQ(f->GetMediaKind(&kind), ER_OK);
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(f->GetDeviceType(), 3u);
    ASSERT_EQ(f->GetDfsClient(), m->GetDfsIf());
    EXPECT_EQ(f->GetDfsClient()->Mkdir("\\MOVREC"), 0u) << "the card is written through the manager's client";
    EXPECT_EQ(f->SetMovieRec(static_cast<MPR::CodecType>(4)), ER_OK);
    EXPECT_EQ(m->GetRecAppType(), static_cast<UInt32>(AviMMgr::APP_MPEG4_MP4));
    EXPECT_EQ(f->MovieWriteStart(), ER_OK);
    EXPECT_EQ(f->GetAccessState(&state), ER_OK);
    EXPECT_EQ(state, FeaMMgr::kAccessWritingAlt) << "the manager's own state word";
    EXPECT_EQ(f->MovieWriteEnd(), ER_OK);
    EXPECT_EQ(f->MovieWriteEnd(), ER_SEQUENCE) << "one end for one start";

    // The manager's completions for the feature core come to the callback it registered.
    FeaHeard heard;
    EXPECT_EQ(f->SetFeaCallbackFunc(&avi_test_fea_heard, 0x1060, &heard), ER_OK);
    EXPECT_EQ(f->Salvage(), ER_OK);
    ASSERT_EQ(heard.done.Wait(60000), 1u);
    ASSERT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(heard.events[0][0], 0x1060u);
    EXPECT_EQ(heard.events[0][1], MMgrId::CB_SALVAGE);
    EXPECT_EQ(heard.events[0][2], ER_OK);
    // A repair request and the recovery reach the manager itself, not a refusal of the door.
    heard.events.clear();
    const UInt8 uniqueId[4] = {1, 2, 3, 4};
    EXPECT_EQ(f->Repair(4, const_cast<UInt8*>(uniqueId)), ER_OK);
    ASSERT_EQ(heard.done.Wait(60000), 1u);
    ASSERT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(heard.events[0][1], MMgrId::CB_REPAIR);
    EXPECT_NE(heard.events[0][2], ER_OK) << "no repair was begun";
    FeaMMgr::RecoveredInfo recovered[3] = {};
    UInt32 recoveredCount = 9;
    EXPECT_EQ(f->Recovery(true, recovered, 3, &recoveredCount), ER_OK);
    EXPECT_LE(recoveredCount, 1u);

    FeaMediaAcsr acsr;
    FeaMediaAcsr::AttachMMgr(0x10, f);
    FeaMMgr* found = nullptr;
    EXPECT_EQ(acsr.GetMMgr(0x10, &found), ER_OK);
    EXPECT_EQ(found, f);
    delete mp_mmgr;
    mp_mmgr = nullptr;
    EXPECT_NE(acsr.GetMMgr(0x10, &found), ER_OK) << "the deleted manager is reached no more";
    EXPECT_EQ(AviFeaMMgr::ConsoleLookup(0), nullptr);
    std::string root = Mtools("mdir -b X:/");
    EXPECT_NE(root.find("MOVREC"), std::string::npos) << root;
}

// A recorder area of the machine's memory, cleared.
MemAreaInfo avi_test_area(UInt32 phys, UInt32 size) {
    void* p = hw::ram_ptr(phys, size);
    std::memset(p, 0, size);
    return MemAreaInfo{p, phys, size, 0, static_cast<Int64>(reinterpret_cast<uintptr_t>(p)) - phys};
}

// An AVCHD recording of the card gets what it writes through from the card's own manager:
// the additional recording information and the MDV builder the manager made (the builder
// only with AVCHD support), the calculator of its recording type, and the database object
// the manager loaded, found through the manager's reference while the AVCHD glue is there.
// The recorder's graph builds on them and refuses once the database is unloaded.
TEST_F(AviMMgrMedium, AnAvcHdRecordingGraphBuildsOnWhatTheCardsManagerGives) {
    StartCard("avimmgr-avrec", 32, 64);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_no_flash_copy;
    StartBackup();
    MprCore::m_supportContents = 0;
    FeaMMgr* f = Made(3)->GetFeaMMgr();
    EXPECT_NE(f->GetAri(), nullptr);
    EXPECT_EQ(f->GetMdv(), nullptr) << "no AVCHD support, no MDV builder";
    delete mp_mmgr;
    mp_mmgr = nullptr;

    MprCore::m_supportContents = 4;
    AviMMgr* m = Mounted();
    f = m->GetFeaMMgr();
    ASSERT_NE(f->GetAri(), nullptr);
    EXPECT_EQ(f->GetAri(), m->GetAri());
    ASSERT_NE(f->GetMdv(), nullptr);
    EXPECT_EQ(f->GetMdv(), m->GetMdvIf());
    ASSERT_NE(f->GetRemcapIfForWriter(), nullptr);
    EXPECT_EQ(f->GetRemcapIfForWriter(), m->GetDcfRemcap()->GetRemcapIfForWriterInstance()) << "AVCHD recording";
    EXPECT_EQ(f->GetHdAvcIfoRef(), nullptr) << "no database loaded yet";
    LoadAvcHd();
    hdAvcIfo_If** ref = f->GetHdAvcIfoRef();
    ASSERT_NE(ref, nullptr);
    ASSERT_NE(*ref, nullptr);
    EXPECT_EQ(*ref, m->GetAvcHdIfo());
    EXPECT_EQ(*ref, m->GetCommonAvcHd()->GetAvcHd());

    // The filter manager's areas: video ES, audio ES, the DMA link list, the stream ring.
    MemAreaInfo table[16] = {};
    table[0] = avi_test_area(0x16300000, 8u << 20);
    table[1] = avi_test_area(0x16B00000, 512u << 10);
    table[5] = avi_test_area(0x16100000, 0x100400);
    table[10] = avi_test_area(0x16C00000, 16u << 20);
    MovieEncoderIf encoder;
    MovieRecParam param{};
    std::unique_ptr<MRecFltMgr> made(MRecFltMgr::Create(f, table, nullptr, 0));
    auto* graph = dynamic_cast<AvchdMRecFltMgr*>(made.get());
    ASSERT_NE(graph, nullptr) << "the card's manager records AVCHD";
    graph->Setup(&param, &encoder);
    ASSERT_TRUE(graph->CreateFilters());
    ASSERT_NE(graph->GetHdAvcWriter(), nullptr);
    made.reset();

    ASSERT_EQ(Ask([&] { return m->Unload(2); }, MMgrId::CB_UNLOAD), ER_OK);
    EXPECT_EQ(f->GetHdAvcIfoRef(), nullptr);
    made.reset(MRecFltMgr::Create(f, table, nullptr, 0));
    ASSERT_NE(made, nullptr);
    made->Setup(&param, &encoder);
    EXPECT_FALSE(made->CreateFilters()) << "no database to record into";
}

// The recorder's events, by id and first word.
struct RecHeard {
    sys::Mutex lock;
    std::vector<std::pair<UInt32, UInt32>> events;
    static UInt32 Callback(UInt32, UInt32 event, void* data, UInt32 size, void* self) {
        UInt32 word = 0;
        if (data != nullptr && size >= 4) std::memcpy(&word, data, 4);
        auto* h = static_cast<RecHeard*>(self);
        std::lock_guard<sys::Mutex> guard(h->lock);
        h->events.emplace_back(event, word);
        return 0;
    }
    // The first word of the event's first arrival not yet taken, within 30 machine seconds.
    bool Wait(UInt32 event, UInt32* word) {
        for (int i = 0; i < 6000; ++i) {
            {
                std::lock_guard<sys::Mutex> guard(lock);
                for (auto& e : events) {
                    if (e.first == event) {
                        *word = e.second;
                        e.first = 0xFFFFFFFF;
                        return true;
                    }
                }
            }
            sys::sleep_ns(5 * 1000000);
        }
        return false;
    }
};

// A short AVCHD movie recorded through the card's own manager, from enter to exit: the
// stream lands in the loaded database's STREAM folder, ffprobe reads its H.264 and AC-3, and
// the card stays consistent.
TEST_F(AviMMgrMedium, AMovieRecordedThroughTheCardsManagerIsAStreamOtherProgramsRead) {
    if (!mp4test::have("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    StartCard("avimmgr-avrec2", 32, 64);
    hdAvcIfo_If::Init();
    hdAvcIfo_If::mp_makeSequence = avi_test_no_flash_copy;
    StartBackup();
    MprCore::m_supportContents = 4;
    AviMMgr* m = Mounted();
    LoadAvcHd();
    // Before a recording the camera asks the remaining time, which also brings the medium's
    // calculator up to the card's free space.
    ASSERT_EQ(Ask([&] { return m->GetMovieRemain(); }, 0x24000009u), ER_OK);
    FeaMMgr* f = m->GetFeaMMgr();
    MemAreaInfo saved = MemInfo::m_fixedArea[7];
    MemInfo::m_fixedArea[7] = avi_test_area(0x16000000, 4096);
    CodecDrv::Open();
    MovieEncoderIf::SetMdvRecording(&AvchdMRecFltMgr::RecordMdv);
    MemAreaInfo table[34] = {};  // by the media core's numbering
    table[7] = avi_test_area(0x16300000, 8u << 20);
    table[9] = avi_test_area(0x16B00000, 512u << 10);
    table[8] = avi_test_area(0x16010000, 0x2000);
    table[10] = avi_test_area(0x16012000, 0x1000);
    table[16] = avi_test_area(0x16013000, 0x1000);
    table[17] = avi_test_area(0x16014000, 0x1000);
    table[14] = avi_test_area(0x16100000, 0x100400);
    table[11] = avi_test_area(0x16C00000, 16u << 20);
    // The thumbnail's still stream, status words and information table.
    table[30] = avi_test_area(0x16016000, 0x8000);
    table[31] = avi_test_area(0x1601E000, 0x400);
    table[32] = avi_test_area(0x1601E400, 0x400);
    table[33] = avi_test_area(0x1601F000, 0x2000);
    RecHeard heard;
    UInt32 word = 0xFFFFFFFF;
    {
        MovieRecorderIf recorder;
        ASSERT_EQ(recorder.SetCallback(MovieRecorderIf::kUserValue, &RecHeard::Callback, &heard), 0u);
        ASSERT_EQ(recorder.SetMMgrInfo(f, 0), 0u);
        ASSERT_EQ(recorder.SetMemoryTable(table), 0u);
        MovieRecRequest request{};
        request.quality = 1;  // SP
        request.aspect = 1;
        ASSERT_EQ(recorder.SetMovieRecParam(&request), 0u);
        const UInt8 date[10] = {0, 0, 0xEA, 0x07, 12, 17, 14, 0, 0, 0};
        ASSERT_EQ(recorder.SetRecDateInfo(1, date), 0u);
        ASSERT_EQ(recorder.Enter(0), 0u);
        ASSERT_TRUE(heard.Wait(MovieRecorderIf::kEvtEnter, &word));
        EXPECT_EQ(word, 0u);
        ASSERT_EQ(recorder.RecStart(), 0u);
        ASSERT_TRUE(heard.Wait(2, &word));
        EXPECT_EQ(word, 0u) << "the recording starts";
        sys::sleep_ns(sys::kNsPerSec);
        ASSERT_EQ(recorder.RecStop(), 0u);
        ASSERT_TRUE(heard.Wait(MovieRecorderIf::kEvtRecStop, &word));
        EXPECT_EQ(word, 0u);
        ASSERT_TRUE(heard.Wait(6, &word)) << "the last unit written";
        EXPECT_EQ(word, 0u);
        ASSERT_EQ(recorder.Exit(), 0u);
        ASSERT_TRUE(heard.Wait(MovieRecorderIf::kEvtExit, &word));
        EXPECT_EQ(word, 0u);
    }
    for (const auto& e : heard.events) EXPECT_NE(e.first, 5u) << "an internal stop: 0x" << std::hex << e.second;
    MovieEncoderIf::SetMdvRecording(nullptr);
    CodecDrv::Close();
    MemInfo::m_fixedArea[7] = saved;

    // The stream file, where the medium's database keeps its streams.
    std::string listing = Mtools("mdir -/ -b X:/");
    std::string found;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find("/STREAM/");
        if (at != std::string::npos && at + 8 < line.size()) found = line;
    }
    ASSERT_EQ(found, "X:/AVCHD/BDMV/STREAM/00000.MTS") << listing;
    const std::string stream = mp4test::scratch() + "/avrec.m2ts";
    Mtools("mcopy -o " + found + " " + stream);
    std::string streams = mp4test::run("ffprobe -v error -show_entries stream=codec_name,width,height,channels "
                                       "-of csv=p=0 " + stream).m_text;
    EXPECT_NE(streams.find("h264,1440,1080"), std::string::npos) << streams;
    EXPECT_NE(streams.find("ac3,2"), std::string::npos) << streams;
    std::string frames = mp4test::run("ffprobe -v error -select_streams v -count_packets -show_entries "
                                      "stream=nb_read_packets -of csv=p=0 " + stream).m_text;
    EXPECT_GE(std::atoi(frames.c_str()), 25) << "about a second at 29.97 pictures a second";
    std::remove(stream.c_str());
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

MPR::Mp4ContentInfoRec avi_test_mp4_info(const Done& d) {
    MPR::Mp4ContentInfoRec r;
    std::memcpy(&r, d.words, sizeof r);
    return r;
}

TEST_F(AviMMgrMedium, Mp4InformationComesFromTheFileItself) {
    FSYS_REQUIRE_TOOLS("ffprobe");
    StartCard("avimmgr-mp4", 16, 32);
    AviMMgr* m = Mounted();
    dfs_If* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    // 300 pictures at 29.97 and 251 at 25 per second.
    const std::string avc = avi_test_camera_mp4({true, 1440, 1080, 12000, 90000, 3003, 300, 0x001DF853});
    const std::string mpeg4 = avi_test_camera_mp4({false, 640, 480, 3000, 30000, 1200, 251, 25u << 16});
    ASSERT_EQ(PutFile(dfs, "\\MOV00001.MP4", avc), 0u);
    ASSERT_EQ(PutFile(dfs, "\\MOV00002.MP4", mpeg4), 0u);

    struct Row {
        const char* path;
        const std::string* bytes;
        UInt32 tvSystem, recQuality, videoType, aspectInfo, x, y, milliseconds;
        bool probe;  // ffprobe reads it (the AVC test movie has no decoder configuration)
    };
    for (const Row& row : {Row{"\\MOV00001.MP4", &avc, 0, 2, 2, 1, 1440, 1080, 10010, false},
                           Row{"\\MOV00002.MP4", &mpeg4, 1, 1, 0, 0, 640, 480, 10040, true}}) {
        SCOPED_TRACE(row.path);
        ASSERT_EQ(Ask([&] { return m->GetMp4ContentInfo(row.path); }, MMgrId::CB_GET_MP4_CONTENT_INFO), ER_OK);
        EXPECT_EQ(m_done.length, sizeof(MPR::Mp4ContentInfoRec));
        MPR::Mp4ContentInfoRec r = avi_test_mp4_info(m_done);
        EXPECT_EQ(r.tvSystem, row.tvSystem);
        EXPECT_EQ(r.recQuality, row.recQuality);
        EXPECT_EQ(r.videoType, row.videoType);
        EXPECT_EQ(r.aspectInfo, row.aspectInfo);
        EXPECT_EQ(r.xSize, row.x);
        EXPECT_EQ(r.ySize, row.y);
        EXPECT_EQ(r.scanMode, 1u);
        EXPECT_EQ(r.audioType, 255u) << "no sound";
        EXPECT_EQ(r.bIsModTimeValid, 1);
        EXPECT_EQ(r.modificationTime.year, 2026);
        EXPECT_EQ(r.modificationTime.minute, 21);
        EXPECT_EQ(r.modificationTime.second, 45);
        // The duration is the one other readers see, in whole milliseconds.
        EXPECT_EQ(r.duration, row.milliseconds);
        std::string host = m_image + ".mp4";
        {
            FILE* f = std::fopen(host.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(row.bytes->data(), 1, row.bytes->size(), f);
            std::fclose(f);
        }
        std::string probed;
        fsystest::run("ffprobe -v quiet -show_entries format=duration -of csv=p=0 " + host + " 2>/dev/null", &probed);
        std::remove(host.c_str());
        if (row.probe) {
            double seconds = std::atof(probed.c_str());
            EXPECT_EQ(r.duration, static_cast<UInt32>(seconds * 1000.0 + 1e-6)) << probed;
        }

        ASSERT_EQ(Ask([&] { return m->GetMp4ContentDetailInfo(row.path); }, MMgrId::CB_GET_MP4_CONTENT_DETAIL_INFO),
                  ER_OK);
        MPR::Mp4ContentDetailInfoRec d;
        std::memcpy(&d, m_done.words, sizeof d);
        EXPECT_EQ(d.info.bValid, 1);
        EXPECT_EQ(d.info.bIsCompatibleBrand, 1);
        EXPECT_EQ(d.info.bIsSelfRecord, 1);
        EXPECT_EQ(d.info.videoProfileInfo.codecType, row.videoType == 2 ? qmf_Fourcc("avc1") : qmf_Fourcc("mp4v"));
        EXPECT_EQ(d.info.videoProfileInfo.visualSize, (row.x << 16) | row.y);
        EXPECT_EQ(d.info.durationTime, r.duration);
        EXPECT_EQ(d.info.bIsTimeValid, 1);
        EXPECT_EQ(d.info.contentTimeInfo.contentModificationTime.td, 0x8000);
        EXPECT_EQ(d.info.contentTimeInfo.contentCreationTime.minute, 20);
    }

    // Another device's file of the camera's brand: only the duration and the time; the
    // detail has the profile words all the same.
    CameraMovie other{true, 1440, 1080, 12000, 90000, 3003, 300, 0x001DF853};
    other.selfRecorded = false;
    ASSERT_EQ(PutFile(dfs, "\\OTHER.MP4", avi_test_camera_mp4(other)), 0u);
    ASSERT_EQ(Ask([&] { return m->GetMp4ContentInfo("\\OTHER.MP4"); }, MMgrId::CB_GET_MP4_CONTENT_INFO), ER_OK);
    MPR::Mp4ContentInfoRec o = avi_test_mp4_info(m_done);
    EXPECT_EQ(o.duration, 10010u);
    EXPECT_EQ(o.bIsModTimeValid, 1);
    EXPECT_EQ(o.modificationTime.minute, 21);
    EXPECT_EQ(o.tvSystem, 255u);
    EXPECT_EQ(o.xSize, 0u);
    EXPECT_EQ(o.recQuality, 255u);
    EXPECT_EQ(o.videoType, 255u);
    EXPECT_EQ(o.aspectInfo, 255u);
    ASSERT_EQ(Ask([&] { return m->GetMp4ContentDetailInfo("\\OTHER.MP4"); }, MMgrId::CB_GET_MP4_CONTENT_DETAIL_INFO),
              ER_OK);
    MPR::Mp4ContentDetailInfoRec od;
    std::memcpy(&od, m_done.words, sizeof od);
    EXPECT_EQ(od.info.bValid, 1);
    EXPECT_EQ(od.info.bIsCompatibleBrand, 1);
    EXPECT_EQ(od.info.bIsSelfRecord, 0);
    EXPECT_EQ(od.info.videoProfileInfo.averageBitrate, 12000u);
    EXPECT_EQ(od.info.durationTime, 10010u);

    // A file that is not there, and one that is no movie: answered, every field initial.
    ASSERT_EQ(PutFile(dfs, "\\JUNK.MP4", std::string(3000, 'x')), 0u);
    // Cut inside the media data (no movie box) and inside the movie box.
    ASSERT_EQ(PutFile(dfs, "\\CUT1.MP4", avc.substr(0, avc.size() / 2)), 0u);
    ASSERT_EQ(PutFile(dfs, "\\CUT2.MP4", avc.substr(0, avc.size() - 40)), 0u);
    for (const char* path : {"\\NONE.MP4", "\\JUNK.MP4", "\\CUT1.MP4", "\\CUT2.MP4"}) {
        ASSERT_EQ(Ask([&] { return m->GetMp4ContentInfo(path); }, MMgrId::CB_GET_MP4_CONTENT_INFO), ER_OK) << path;
        MPR::Mp4ContentInfoRec r = avi_test_mp4_info(m_done);
        EXPECT_EQ(r.tvSystem, 255u);
        EXPECT_EQ(r.xSize, 0u);
        EXPECT_EQ(r.duration, 0u);
        EXPECT_EQ(r.bIsModTimeValid, 0);
    }
    // A path longer than the record is refused, never cut.
    std::string longPath = "\\" + std::string(260, 'A');
    EXPECT_EQ(m->GetMp4ContentInfo(longPath.c_str()), ER_INVALID_PARAM);
    EXPECT_EQ(m->GetMp4ContentInfo(nullptr), ER_INVALID_PARAM);
    EXPECT_FALSE(m->IsBusy());
}

// The manager's records in the event log, pointed at a table of the case's own while it
// lives (static: a manager thread may still write after the capture ends).
class AviTestLogCapture {
public:
    AviTestLogCapture()
        : m_info(log_template::m_pLogMngInfo), m_buffer(log_template::m_pBuffer), m_num(log_template::m_tableNum),
          m_mask(log::m_mask) {
        s_info = LogMngInfo{};
        std::memset(s_records, 0, sizeof s_records);
        log_template::m_pLogMngInfo = &s_info;
        log_template::m_pBuffer = s_records;
        log_template::m_tableNum = kNum;
        log::m_mask = 255;
    }
    ~AviTestLogCapture() {
        log_template::m_pLogMngInfo = m_info;
        log_template::m_pBuffer = m_buffer;
        log_template::m_tableNum = m_num;
        log::m_mask = m_mask;
    }
    AviTestLogCapture(const AviTestLogCapture&) = delete;
    AviTestLogCapture& operator=(const AviTestLogCapture&) = delete;
    // The function ids of the managers' error records (main record of kind 0x700).
    std::vector<UInt32> ErrorFunctions() const {
        std::vector<UInt32> out;
        for (UInt32 i = 0; i < s_info.index && i < kNum; ++i) {
            const UInt8* r = s_records + i * 16;
            UInt32 sub = r[6] | r[7] << 8, d1 = r[8] | r[9] << 8, d2 = r[10] | r[11] << 8;
            if (r[5] == MMgr_Log::kMain && sub == 0x1001 && (d2 & 0xF00) == 0x700) out.push_back(d1 & 0xFFF);
        }
        return out;
    }
    // The records that follow the manager's main record of `function` and `kind`, up to the
    // next main record: {sub id, data word 1, 2, 3} each; empty when there is no such main
    // record.
    std::vector<std::vector<UInt32>> After(UInt32 function, UInt32 kind, bool* found) const {
        std::vector<std::vector<UInt32>> out;
        *found = false;
        for (UInt32 i = 0; i < s_info.index && i < kNum; ++i) {
            const UInt8* r = s_records + i * 16;
            if (r[5] != MMgr_Log::kMain) continue;
            const UInt32 sub = r[6] | r[7] << 8, d1 = r[8] | r[9] << 8, d2 = r[10] | r[11] << 8, d3 = r[12] | r[13] << 8;
            if (sub == 0x1001) {
                if (*found) break;
                *found = (d1 & 0xFFF) == function && (d2 & 0xF00) == kind;
            } else if (*found) {
                out.push_back({sub, d1, d2, d3});
            }
        }
        return out;
    }

private:
    static constexpr UInt32 kNum = 256;
    static inline LogMngInfo s_info = {};
    static inline UInt8 s_records[kNum * 16] = {};
    LogMngInfo* m_info;
    UInt8* m_buffer;
    UInt32 m_num;
    UInt8 m_mask;
};

// The inhibit answers are traced in the manager's log with the words the log keeps of them:
// the movie inhibits (117) with seven of their words, the medium's inhibits (116) with both.
TEST_F(AviMMgrMedium, TheInhibitAnswersAreTracedWithTheirFields) {
    StartCard("avimmgr-inh-log", 16, 32);
    AviMMgr* m = Mounted();
    MsmIf* msm = m->GetMsm();
    msm->SetWriteProtect(0x60000);
    struct Row {
        UInt32 function, completion;
        std::vector<std::pair<UInt32, UInt32>> fields;  // {tag, answer word}, in log order
    } const kRows[] = {
        {117, 0x2400000B, {{3, 1}, {4, 11}, {6, 21}, {7, 22}, {21, 35}, {1, 38}, {24, 39}}},
        {116, 0x2400000A, {{0, 1}, {1, 2}}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.function);
        AviTestLogCapture capture;
        ASSERT_EQ(Ask([&] { return row.function == 117 ? m->GetMovieInhInfo() : m->GetInhInfo(); }, row.completion),
                  ER_OK);
        bool found = false;
        const std::vector<std::vector<UInt32>> records = capture.After(row.function, 0xA00, &found);
        ASSERT_TRUE(found) << "the answer is traced";
        std::vector<std::vector<UInt32>> expected;
        for (const auto& f : row.fields) {
            const UInt32 word = m_done.words[f.second];
            if (word != 0) expected.push_back({0x1005, f.first, word >> 16, word & 0xFFFF});
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(records, expected);
    }
}

// A movie without its profile: the profile query fails, the rest is read, and each command
// reports the failure under its own number.
TEST_F(AviMMgrMedium, AnMp4QueryThatFailsIsReportedUnderTheAskingCommand) {
    StartCard("avimmgr-mp4-noprofile", 16, 32);
    AviMMgr* m = Mounted();
    dfs_If* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    CameraMovie bare{true, 1440, 1080, 12000, 90000, 3003, 300, 0x001DF853};
    bare.profile = false;
    ASSERT_EQ(PutFile(dfs, "\\BARE.MP4", avi_test_camera_mp4(bare)), 0u);
    struct Row {
        UInt32 command, completion, number;
    } const kRows[] = {{0, MMgrId::CB_GET_MP4_CONTENT_INFO, 144}, {1, MMgrId::CB_GET_MP4_CONTENT_DETAIL_INFO, 3625}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.number);
        AviTestLogCapture capture;
        ASSERT_EQ(Ask([&] { return row.command == 0 ? m->GetMp4ContentInfo("\\BARE.MP4")
                                                    : m->GetMp4ContentDetailInfo("\\BARE.MP4"); },
                      row.completion),
                  ER_OK);
        if (row.command == 0) {
            MPR::Mp4ContentInfoRec r = avi_test_mp4_info(m_done);
            EXPECT_EQ(r.xSize, 0u);
            EXPECT_EQ(r.duration, 10010u);
        } else {
            MPR::Mp4ContentDetailInfoRec d;
            std::memcpy(&d, m_done.words, sizeof d);
            EXPECT_EQ(d.info.bValid, 0);
            EXPECT_EQ(d.info.videoProfileInfo.codecType, 0u);
            EXPECT_EQ(d.info.durationTime, 10010u);
        }
        std::vector<UInt32> failed = capture.ErrorFunctions();
        ASSERT_FALSE(failed.empty());
        for (UInt32 id : failed) EXPECT_EQ(id, row.number);
    }
}


// The card's AV index, made with the manager: at the mount it holds the card's movies and
// stills, the content services count and list them, a registration adds one and a removal
// takes it out, the flush writes the private index; the card stays sound.
TEST_F(AviMMgrMedium, TheCardsIndexHoldsItsMoviesAndStillsForTheContentServices) {
    StartCard("avimmgr-index", 16, 32);
    AviMMgr* m = Made(3);
    m->SetFeaCallbackFunc(&avi_test_events, 0, &m_fea);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    const std::string root(drive);
    for (const char* f : {"/DCIM", "/DCIM/100VXDCF", "/MP_ROOT", "/MP_ROOT/100ANV01"})
        ASSERT_GE(Fsys_Mkdir((root + f).c_str()), 0) << f;
    const std::string avc = avi_test_camera_mp4({true, 1440, 1080, 12000, 90000, 3003, 30, 0x001DF853});
    const std::string mpeg4 = avi_test_camera_mp4({false, 640, 480, 3000, 30000, 1200, 25, 25u << 16});
    ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAH00001.MP4", std::vector<uint8_t>(avc.begin(), avc.end())), 0);
    ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAQ00002.MP4",
                                   std::vector<uint8_t>(mpeg4.begin(), mpeg4.end())), 0);
    ASSERT_EQ(fsystest::write_file(root + "/DCIM/100VXDCF/DSC00003.JPG", fsystest::pattern(2000, 3)), 0);
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(m->GetMsm()->GetAviLoad(), 1u);

    UInt32 status = 9, n = 0;
    ASSERT_EQ(m->GetAVIndexStatus(&status), MPR::ER_OK);
    EXPECT_EQ(status, 0u) << "usable";
    ASSERT_EQ(m->GetContentsCountByType(0x08, &n), MPR::ER_OK);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(m->GetContentsCountByType(0x0C, &n), MPR::ER_OK);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(m->GetContentsCountByType(0x1F, &n), MPR::ER_OK);
    EXPECT_EQ(n, 3u);
    UInt32 dates[4] = {}, nDates = 0;
    ASSERT_EQ(m->GetDateCountAndId(0x0C, 0, 0, 0, 4, &nDates, dates), MPR::ER_OK);
    ASSERT_EQ(nDates, 1u);
    UInt32 ids[4] = {}, nIds = 0;
    ASSERT_EQ(m->GetContentsCountAndId(0, dates[0], 0x0C, 0, 0, 4, &nIds, ids), MPR::ER_OK);
    ASSERT_EQ(nIds, 2u);
    MPR::DcfNumberInfo number{};
    ASSERT_EQ(m->GetDcfNumberFromContentId(1, &ids[0], &number), MPR::ER_OK);
    EXPECT_TRUE(number.dcfNumber == 1000001 || number.dcfNumber == 1000002) << number.dcfNumber;
    MPR::DscContentAttrib attrib{};
    ASSERT_EQ(m->GetContentsAttributeList(1, &ids[0], &attrib), MPR::ER_OK);
    EXPECT_EQ(attrib.dcfNumberInfo.dcfNumber, number.dcfNumber);
    EXPECT_EQ(attrib.dcfNumberInfo.type, number.type);
    UInt32 byNumber = 0;
    ASSERT_EQ(m->GetContentIdFromDcfNumber(0x08, 1000001, &byNumber), MPR::ER_OK);
    EXPECT_EQ(m->GetContentIdFromDcfNumber(0x01, 1000001, &byNumber), MPR::ER_INVALID_PARAM) << "a movie there";
    // The group categories: the one DCF folder number of the three contents, the AVCHD group.
    UInt32 groups[4] = {}, nGroups = 0;
    ASSERT_EQ(m->GetGrpCategoryCountAndId(1, 0, 0, 4, &nGroups, groups), MPR::ER_OK);
    ASSERT_EQ(nGroups, 1u);
    EXPECT_EQ(groups[0], 100u);
    ASSERT_EQ(m->GetGrpCategoryCount(5, 0, &nGroups), MPR::ER_OK);
    EXPECT_EQ(nGroups, 1u);

    // A movie recorded later is registered through its access path, and removed again.
    ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAH00004.MP4", std::vector<uint8_t>(avc.begin(), avc.end())), 0);
    // The movie recorder's own record of a 1080 AVC movie (the index takes a movie of the
    // profiles its set holds).
    MPR::MP4ContentRegistryInfo info{0, 5, 1, 6, 2, 1, 1000};
    MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 16, 9, 0, 0}, {0, 2026, 12, 16, 9, 0, 1}};
    UInt32 id = 0;
    ASSERT_EQ(m->RegisterMP4Content(&info, "/mnt/vx/MP_ROOT/100ANV01/MAH00004.MP4", &times, &id), MPR::ER_OK);
    ASSERT_EQ(m->GetContentsCountByType(0x08, &n), MPR::ER_OK);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(m->GetDateCount(0x08, 0, 0, 0, &n), MPR::ER_OK);
    EXPECT_EQ(n, 2u) << "the new movie's recording date";
    UInt8 done = 0;
    for (int i = 0; i < 10 && done == 0; ++i) ASSERT_EQ(m->FlushAVIndexFile(&done), MPR::ER_OK);
    EXPECT_EQ(done, 1u);
    UInt32 result = 9;
    ASSERT_EQ(m->RemoveRegisteredContents(1, &id, &result), MPR::ER_OK);
    ASSERT_EQ(m->GetContentsCountByType(0x08, &n), MPR::ER_OK);
    EXPECT_EQ(n, 1u);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(m->FlushAVIndexFile(&done), MPR::ER_OK);
        if (done != 0) break;
    }
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    Fsys_Unmount(drive[0], 0);
    EXPECT_NE(Mtools("mdir -a x:/AVF_INFO").find("PRV00001"), std::string::npos);
    EXPECT_EQ(fsystest::run("fsck.fat -n " + m_image + " >/dev/null 2>&1"), 0);
}

// The AV index is read-only while the medium is protected by bad blocks over the limit, by
// the medium itself or by a full root directory; the other protection bits leave it writable.
TEST(AviMMgrAviAcsr, TheReadOnlyFlagFollowsTheMediumsProtectionBits) {
    struct FlagAviCtrl : AviCtrl {
        int calls = 0;
        bool readOnly = false;
        UInt32 SetAviReadOnlyFlag(bool flag) override {
            ++calls;
            readOnly = flag;
            return ER_OK;
        }
    };
    MsmAvi msm;
    MMgrAviAcsr acsr(&msm);
    acsr.UpdateReadOnlyFlag();  // no control object: nothing to tell
    auto* ctrl = new FlagAviCtrl();
    acsr.SetAviCtrl(ctrl);
    const struct {
        UInt32 bits;
        bool readOnly;
    } kRows[] = {{0, false}, {0x1, false}, {0x800, false}, {0x20000, true}, {0x40000, true},
                 {0x80000, true}, {0x1 | 0x40000, true}, {0x60000, true}};
    for (const auto& row : kRows) {
        msm.SetWriteProtect(row.bits);
        const int before = ctrl->calls;
        ctrl->readOnly = !row.readOnly;
        acsr.UpdateReadOnlyFlag();
        EXPECT_EQ(ctrl->calls, before + 1) << std::hex << row.bits;
        EXPECT_EQ(ctrl->readOnly, row.readOnly) << std::hex << row.bits;
    }
}

// An index loaded from the medium's files tells the index its mount information (the
// journal's idle record: left at the unmount record of a card pulled before the camera was
// switched off, the journal refused the next change of the index), its answer only printed; a
// load from the journal, or a load that failed, tells nothing.
TEST(AviMMgrAviAcsr, ALoadFromTheMediumsFilesTellsTheIndexItsMountInformation) {
    struct LoadAviCtrl : AviCtrl {
        UInt32 loaded = 0, notified = 0;
        std::vector<std::string> calls;
        LoadAviCtrl() {
            DscInitParam p = avi_test_card_index();
            Create(&p);
        }
        UInt32 DiskLoad() override {
            calls.push_back("DiskLoad");
            return loaded;
        }
        UInt32 FlashLoad() override {
            calls.push_back("FlashLoad");
            return loaded;
        }
        UInt32 NotifyFlashMountInfoUpdate() override {
            calls.push_back("NotifyFlashMountInfoUpdate");
            return notified;
        }
    };
    const struct {
        bool disk;
        UInt32 loaded, notified;
        std::vector<std::string> calls;
    } kRows[] = {
        {true, 0, 0, {"DiskLoad", "NotifyFlashMountInfoUpdate"}},
        {true, 0, avi_DscApi::ER_FAILED, {"DiskLoad", "NotifyFlashMountInfoUpdate"}},
        {true, avi_DscApi::ER_FAILED, 0, {"DiskLoad"}},
        {false, 0, 0, {"FlashLoad"}},
        {false, avi_DscApi::ER_FAILED, 0, {"FlashLoad"}},
    };
    for (const auto& row : kRows) {
        MsmAvi msm;
        MMgrAviAcsr acsr(&msm);
        auto* ctrl = new LoadAviCtrl();
        ctrl->loaded = row.loaded;
        ctrl->notified = row.notified;
        acsr.SetAviCtrl(ctrl);
        EXPECT_EQ(static_cast<UInt32>(acsr.LoadAvi(row.disk)), row.loaded) << row.disk << " " << row.notified;
        EXPECT_EQ(ctrl->calls, row.calls) << row.disk << " " << row.loaded << " " << row.notified;
    }
}

// The control object forwards every operation the API offers the media manager (also the
// salvage's and the dubbing's, whose answers are the API's); over a register of the medium's
// folders the burst-shot groups, GPS changes, thumbnails and attribute changes are not
// offered; a copy's bracket closes with nothing to do.
TEST(AviMMgrAviAcsr, TheControlObjectForwardsTheApisOperations) {
    // A machine of the case's own, with no medium: the one an earlier case left keeps its card
    // mounted as "A:", whose index would answer.
    testkit::fresh_machine("avi-ctrl-forward");
    auto param = [](uint8_t scanMedium) {
        DscInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "A:");
        p.separator = '\\';
        p.deviceType = 3;
        p.maxContCount = 40000;
        p.scanMedium = scanMedium;
        return p;
    };
    AviCtrl none;
    EXPECT_EQ(none.BreakupBurstShotGrp(1), AviCtrl::ER_NOT_SUPPORTED) << "no API";
    EXPECT_EQ(none.DubbingContentComplete(1, 0), AviCtrl::ER_OK);
    // A medium on its index files, nothing loaded: its API answers every operation with its
    // own refusal.
    AviCtrl index;
    const DscInitParam p = param(0);
    index.Create(&p);
    ASSERT_NE(index.GetApi(), nullptr);
    UInt32 count = 0, ids[4] = {}, types[4] = {}, type = 0, id = 0;
    UInt8 flag = 0, other = 0, bytes[16] = {};
    MPR::Avi_ContentTimeInfo times{};
    MPR::GpsCommonInfo common{};
    MPR::GpsInfoWithTime entry{};
    MPR::DscContentAttrib attrib{};
    const struct {
        const char* name;
        std::function<UInt32(AviCtrl&)> call;
    } kRows[] = {
        {"BreakupBurstShotGrp", [&](AviCtrl& c) { return c.BreakupBurstShotGrp(1); }},
        {"AddBurstShotGrp", [&](AviCtrl& c) { return c.AddBurstShotGrp(&times, &id); }},
        {"GetBurstShotGrpContentsCountAndId",
         [&](AviCtrl& c) { return c.GetBurstShotGrpContentsCountAndId(1, 0, 4, &count, ids); }},
        {"GetBurstShotGrpContentsCount", [&](AviCtrl& c) { return c.GetBurstShotGrpContentsCount(1, &count); }},
        {"GetBurstShotGrpCountAndId", [&](AviCtrl& c) { return c.GetBurstShotGrpCountAndId(0, 4, &count, ids); }},
        {"GetBurstShotGrpCount", [&](AviCtrl& c) { return c.GetBurstShotGrpCount(&count); }},
        {"GetContentThumbnailData",
         [&](AviCtrl& c) { return c.GetContentThumbnailData(1, 16, bytes, &flag, &count, &id, &type); }},
        {"SetContentGpsRepresentativeInfo",
         [&](AviCtrl& c) { return c.SetContentGpsRepresentativeInfo(1, &common, 1, &entry); }},
        {"SetContentsAttributeList", [&](AviCtrl& c) { return c.SetContentsAttributeList(1, ids, &attrib); }},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        const UInt32 r = row.call(index);
        EXPECT_NE(r, AviCtrl::ER_NOT_SUPPORTED) << "forwarded";
        EXPECT_NE(r, AviCtrl::ER_OK);
    }
    for (auto call : std::initializer_list<std::function<UInt32()>>{
             [&] { return index.BeginSalvage(); }, [&] { return index.EndSalvage(); },
             [&] { return index.GetSalvageType(3, &type, &flag, &other); }, [&] { return index.SalvageRescue(); },
             [&] { return index.DetachForSalvage(); },
             [&] { return index.GetSalvageOrderInfo(4, &count, types); },
             [&] { return index.SetAvcHdTvSystem(0); }}) {
        EXPECT_NE(call(), AviCtrl::ER_NOT_SUPPORTED) << "forwarded";
    }
    EXPECT_EQ(index.DubbingContentRegisterStart(0, 0), AviCtrl::ER_NOT_SUPPORTED) << "the API's answer";
    // A register of the medium's folders keeps none of the rows above.
    AviCtrl scan;
    const DscInitParam q = param(1);
    EXPECT_EQ(scan.Create(&q), AviCtrl::ER_OK);
    for (const auto& row : kRows) EXPECT_EQ(row.call(scan), AviCtrl::ER_NOT_SUPPORTED) << row.name;
    // The camcorder's rows: nothing on this medium.
    avi_DscApi* api = scan.GetApi();
    EXPECT_EQ(api->GetFaceCount(2, 1, 0), avi_DscApi::ER_NOT_SUPPORTED);
    EXPECT_EQ(api->BeginCopyChapter(2), avi_DscApi::ER_NOT_SUPPORTED);
    EXPECT_EQ(api->GetCamRescueInfo(&type), avi_DscApi::ER_NOT_SUPPORTED);
    EXPECT_EQ(api->GetAviState(), 0u);
}

// The "AVI" console's list holds the control objects: Create registers one whatever its
// API's Init answers, the destructor takes it out and the second moves up; a third stays
// out. Change selects the position the test commands work on.
TEST(AviMMgrAviAcsr, TheConsolesListHoldsTheControlObjectsAndTheSecondMovesUp) {
    auto run = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        testing::internal::CaptureStdout();
        AviDscMon::SetCmd(static_cast<long>(argv.size()), argv.data());
        return testing::internal::GetCapturedStdout();
    };
    auto hex = [](const void* p) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
        return std::string(text);
    };
    DscInitParam p{};
    std::snprintf(p.prefix, sizeof p.prefix, "A:");
    p.separator = '\\';
    p.deviceType = 3;
    p.maxContCount = 40000;
    p.maxFavCount = 7;  // no favourites on a still camera: Init refuses, the object is registered all the same
    AviDscMon::Init();
    const uint32_t before = AviDscMon::GetRegistCount();
    ASSERT_EQ(before, 0u) << "no control object left by an earlier case";
    ASSERT_EQ(MonLib::SetFilterFlag("AVI", "MSG", 1), 0);
    AviCtrl second;
    {
        AviCtrl first, third;
        ASSERT_EQ(first.Create(&p), AviCtrl::ER_INTERNAL);
        ASSERT_EQ(second.Create(&p), AviCtrl::ER_INTERNAL);
        ASSERT_EQ(third.Create(&p), AviCtrl::ER_INTERNAL);
        ASSERT_EQ(AviDscMon::GetRegistCount(), 2u) << "a third stays out";
        EXPECT_EQ(AviDscMon::GetInstance(0), &first);
        EXPECT_EQ(AviDscMon::GetInstance(1), &second);
        EXPECT_EQ(run({"AVI", "List"}), "---------------------------\r\nRegist AviAcsrDsc List\r\n"
                                         "---------------------------\r\n[AVI]  s_registCount=[2]\n"
                                         "[AVI]  s_aviCtrlId[0]=[" + hex(&first) + "]\n[AVI]  s_aviCtrlId[1]=[" +
                                             hex(&second) + "]\n");
        EXPECT_EQ(run({"AVI", "Change", "2"}), "2 : INVALID PARAM\r\n");
        EXPECT_NE(run({"AVI", "Change", "1"}).find("Instance Change OK : 1\r\n"), std::string::npos);
        MPR::DCFContentRegistryInfo still{640, 480};
        MPR::Avi_ContentTimeInfo times{};
        UInt32 id = 0;
        ASSERT_EQ(second.RegisterDCFContent(&still, "A:\\DCIM\\100TEST0\\DSC00001.JPG", &times, &id),
                  AviCtrl::ER_INTERNAL);
        ASSERT_EQ(second.GetAviState(), 3u);
        ASSERT_EQ(first.GetAviState(), 0u);
        EXPECT_NE(run({"AVI", "CAM", "GetAviState"}).find("aviState = [3]\r\nresult : ER_OK\r\n"), std::string::npos)
            << "the test commands work on the one selected";
    }
    EXPECT_EQ(AviDscMon::GetRegistCount(), 1u);
    EXPECT_EQ(AviDscMon::GetInstance(0), &second);
    EXPECT_EQ(run({"AVI", "CAM", "GetAviState"}), "result : ER_INTERNAL\r\n") << "no control object at position 1";
    EXPECT_EQ(run({"AVI", "Change", "1"}), "1 : INVALID PARAM\r\n");
    EXPECT_NE(run({"AVI", "Change", "0"}).find("Instance Change OK : 0"), std::string::npos);
    EXPECT_NE(run({"AVI", "CAM", "GetAviState"}).find("aviState = [3]"), std::string::npos);
    MonLib::SetFilterFlag("AVI", "MSG", 0);
}

// Every test command of the "AVI" console: its usage is its help text; a line with its
// arguments right and no control object at the console's position prints ER_INTERNAL; one
// argument more shows the usage and calls nothing.
TEST(AviMMgrAviAcsr, EveryTestCommandReadsItsArgumentsAndNeedsAControlObject) {
    auto run = [](const std::string& line) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        testing::internal::CaptureStdout();
        AviDscMon::SetCmd(static_cast<long>(argv.size()), argv.data());
        return testing::internal::GetCapturedStdout();
    };
    AviCtrl::InstallMonitor();
    ASSERT_EQ(AviDscMon::GetRegistCount(), 0u);
    const struct {
        const char* table;
        const char* args;  // the command and arguments it takes
        const char* help;
    } kRows[] = {
        {"CAM", "UnloadForFormat", "UnloadForFormat"},
        {"CAM", "Format", "Format"},
        {"CAM", "FlashLoad", "FlashLoad"},
        {"CAM", "DiskLoad", "DiskLoad"},
        {"CAM", "RecStartAvcHdContent NTSC 1920 1080 I FH AC3 2 16_9 TRUE",
         "RecStartAvcHdContent [NTSC/PAL] [width] [height] [P/I] [FH/HQ/SP/LP] [AC3] [Ch(2)] [4_3/16_9] "
         "[xvYCC(TRUE/FALSE)]"},
        {"CAM", "RegisterAvcHdContent 0 0 0 2026 1 2 3 4 5 100 100 TRUE 100",
         "RegisterAvcHdContent [playlistNo(0-)] [markId(0-)] [td] [year] [month] [day] [hour] [minute] [second] "
         "[durationPTS] [mplsDurationPTS] [seamless(TRUE/FALSE)] [GPS Count(0-100)]"},
        {"CAM", "DeleteStartAvcHdContent 1 1 1",
         "DeleteStartAvcHdContent [category(1)=ORIGINAL] [groupId(1-n)] [contentId(1-n)]"},
        {"CAM", "DeleteAvcHdContent 100", "DeleteAvcHdContent [mplsDurationPTS]"},
        {"CAM", "GetAviState", "GetAviState [none]"},
        {"CAM", "GetFormatRescueTime", "GetFormatRescueTime [none]"},
        {"CAM", "FormatRescue", "FormatRescue [none]"},
        {"CAM", "SetAvcHdState 1", "SetAvcHdState [AvcHdState(0:CONSISTENCY/1:NOT_CONSISTENCY/2:INVALID)]"},
        {"CAM", "GetAvcHdState", "GetAvcHdState [none]"},
        {"CAM", "BeginRepair 0", "BeginRepair [RepairType(0:AVINDEX/1:AVCHD_NEW/2:AVCHD)]"},
        {"CAM", "EndRepair", "EndRepair [ none ]"},
        {"CAM", "GetAvcHdContentCountForRepair", "GetAvcHdContentCountForRepair [none]"},
        {"CAM", "GetAvcHdRemoveTime", "GetAvcHdRemoveTime [ none ]"},
        {"CAM", "BeginAviContentInfoLoad 2", "BeginAviContentInfoLoad [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
        {"CAM", "RunAviContentInfoLoad 10", "RunAviContentInfoLoad [MaxCount(1-)]"},
        {"CAM", "EndAviContentInfoLoad", "EndAviContentInfoLoad [none]"},
        {"CAM", "BeginRealMplsFileInfoLoad 1", "BeginRealMplsFileInfoLoad [AvcHdPlFileCount(1-)]"},
        {"CAM", "RunRealMplsFileInfoLoad 1", "RunRealMplsFileInfoLoad [MaxCount(1-)]"},
        {"CAM", "EndRealMplsFileInfoLoad", "EndRealMplsFileInfoLoad [none]"},
        {"CAM", "GetAviConsistencyTime 2", "GetAviConsistencyTime [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
        {"CAM", "NotifyDeleteAvcHdContentForRepair", "NotifyDeleteAvcHdContentForRepair [none]"},
        {"CAM", "CancelNotifyDeleteAvcHdContentForRepair", "CancelNotifyDeleteAvcHdContentForRepair [none]"},
        {"CAM", "BeginDeleteAvcHdContentForRepair", "BeginDeleteAvcHdContentForRepair [none]"},
        {"CAM", "ExecDeleteAvcHdContentForRepair 1", "ExecDeleteAvcHdContentForRepair [RemoveTargetCount(1-)]"},
        {"CAM", "EndDeleteAvcHdContentForRepair", "EndDeleteAvcHdContentForRepair [none]"},
        {"CAM", "BeginSalvage", "BeginSalvage [none]"},
        {"CAM", "EndSalvage", "EndSalvage [none]"},
        {"CAM", "GetSalvageType 2", "GetSalvageType [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
        {"CAM", "GetAvcHdContentCountForSalvage", "GetAvcHdContentCountForSalvage [none]"},
        {"CAM", "PrepareDeleteAvcHdContent", "PrepareDeleteAvcHdContent [none]"},
        {"CAM", "SalvageRescue", "SalvageRescue [none]"},
        {"CAM", "GetRecoveryType 2", "GetRecoveryType [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
        {"CAM", "RecoveryRescue", "RecoveryRescue [none]"},
        {"DSC", "FlushAVIndexFile", "FlushAVIndexFile "},
        {"DSC", "RegisterDCFContent 640 480 vx:/DCIM/101VXDCF/DSC00001.JPG 2026 1 2 3 4 5",
         "RegisterDCFContent [width] [height] [path(vx:/DCIM/101VXDCF/DSC00001.JPG)] [year] [month] [day] [hour] "
         "[minute] [second]"},
        {"DSC", "RegisterMP4Content pal 1080p q_2 aac_2 mpeg4 4_3 10 vx:/MP_ROOT/101ANV01/MAH00001.MP4 2026 1 2 3 4 5",
         "RegisterMP4Content [NTSC/PAL] [VGA/720P/1080P] [Q_1/Q_2] [AAC_1/AAC_2] [MPEG4/AVC] [4_3/16_9] [duration] "
         "[path(vx:/MP_ROOT/101ANV01/MAH00001.MP4)] [year] [month] [day] [hour] [minute] [second]"},
        {"DSC", "RegisterImportMP4Content 1 0 1 0 AVC 2026 1 2 3 4 5 10 vx:/MP_ROOT/101ANV01/MAH00001.MP4",
         "RegisterImportMP4Content [validF(0/1)] [compatibleBlandF(0/1)] [selfRecordF(0/1)] [timeValidF(0/1)] "
         "[MPEG4/AVC] [year] [month] [day] [hour] [minute] [second] [duration] "
         "[path(vx:/MP_ROOT/101ANV01/MAH00001.MP4)]"},
        {"DSC", "SetContentGpsRepresentativeInfo 1aF 90000",
         "SetContentGpsRepresentativeInfo [contentId(Hex)] [timescale(0/90000)]"},
        {"DSC", "SetStatusFileNo 3", "SetStatusFileNo [state(0/1/2/3)]"},
        {"DSC", "GetStatusFileNo", "GetStatusFileNo [none]"},
    };
    size_t cam = 0, dsc = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.args);
        const std::string line = std::string("AVI ") + row.table + " " + row.args;
        const std::string usage = std::string(": Few argument(s).\r\n") + row.help + "\r\n";
        EXPECT_EQ(run(line), "result : ER_INTERNAL\r\n");
        EXPECT_EQ(run(line + " 1"), usage);
        (std::string(row.table) == "CAM" ? cam : dsc) += 1;
    }
    EXPECT_EQ(cam + 1, 38u) << "with Init";
    EXPECT_EQ(dsc, 7u);
    EXPECT_EQ(run("AVI CAM Init A: \\ VX 10 0 0 NTSC 1"),
              ": Few argument(s).\r\nInit [prefix(vxm:)] [separator(/)] [deviceType(VX)] [maxContCount] [maxFavCount] "
              "[maxShareCount] [mainTvSystem(NTSC/PAL)]\r\n");
    EXPECT_EQ(AviDscMon::GetRegistCount(), 0u) << "nothing made";
    // The flash medium by the help text's word and by its own, in any case; the control
    // object the console makes is registered and selected.
    for (const char* device : {"FALSH", "flash"}) {
        SCOPED_TRACE(device);
        const std::string made = run(std::string("AVI CAM Init A: \\ ") + device + " 10 0 0 pal");
        ASSERT_EQ(AviDscMon::GetRegistCount(), 1u) << made;
        AviCtrl* ctrl = AviDscMon::GetInstance(0);
        ASSERT_NE(ctrl->GetApi(), nullptr);
        EXPECT_EQ(AviDscMon::GetCurrentInstance(), ctrl);
        EXPECT_NE(run("AVI cam getavistate"), "result : ER_INTERNAL\r\n");
        delete ctrl;
        EXPECT_EQ(AviDscMon::GetRegistCount(), 0u);
    }
}

// A write-protected card: the mount tells the AV index, which reads the card's index and
// refuses a change it could not write; the card is never written.
class AviMMgrProtected : public AviMMgrMedium {
protected:
    void TearDown() override {
        sim::cardslot_set_write_protect(sim::CardKind::Vx, false);
        AviMMgrMedium::TearDown();
    }
};

TEST_F(AviMMgrProtected, AWriteProtectedCardsIndexIsReadAndNeverWritten) {
    StartCard("avimmgr-protected", 16, 32);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    const std::string root(drive);
    const std::string avc = avi_test_camera_mp4({true, 1440, 1080, 12000, 90000, 3003, 30, 0x001DF853});
    const std::vector<uint8_t> movie(avc.begin(), avc.end());
    for (const char* f : {"/MP_ROOT", "/MP_ROOT/100ANV01"}) ASSERT_GE(Fsys_Mkdir((root + f).c_str()), 0) << f;
    ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAH00001.MP4", movie), 0);
    // A writable session makes the card's index from the movie on it and registers the one
    // recorded then (the recorder's own record of a 1080 AVC movie).
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAH00002.MP4", movie), 0);
    MPR::MP4ContentRegistryInfo info{0, 5, 1, 6, 2, 1, 1000};
    MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 16, 9, 0, 0}, {0, 2026, 12, 16, 9, 0, 1}};
    UInt32 id = 0;
    ASSERT_EQ(m->RegisterMP4Content(&info, "/mnt/vx/MP_ROOT/100ANV01/MAH00002.MP4", &times, &id), MPR::ER_OK);
    UInt8 written = 0;
    for (int i = 0; i < 10 && written == 0; ++i) ASSERT_EQ(m->FlushAVIndexFile(&written), MPR::ER_OK);
    ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAH00003.MP4", movie), 0);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    Fsys_Unmount(drive[0], 0);

    sim::cardslot_set_write_protect(sim::CardKind::Vx, true);
    drive[0] = fsystest::mount("/dev/vx");
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(m->GetMsm()->GetWriteProtect() & 0x40000u, 0x40000u);
    EXPECT_EQ(m->GetMsm()->GetAviLoad(), 1u);
    UInt32 n = 0;
    ASSERT_EQ(m->GetContentsCountByType(0x08, &n), MPR::ER_OK);
    EXPECT_EQ(n, 2u) << "the card's movies are read";
    const std::vector<uint8_t> before = fsystest::host_file(m_image);
    EXPECT_EQ(m->RegisterMP4Content(&info, "/mnt/vx/MP_ROOT/100ANV01/MAH00003.MP4", &times, &id), MPR::ER_SEQUENCE)
        << "the index refuses a change it could not write";
    EXPECT_EQ(m->GetAviAcsr()->GetAviCtrl()->GetAviState(), 1u) << "and stays in use";
    ASSERT_EQ(m->GetContentsCountByType(0x08, &n), MPR::ER_OK);
    EXPECT_EQ(n, 2u);
    UInt8 done = 0;
    EXPECT_EQ(m->FlushAVIndexFile(&done), MPR::ER_OK);
    EXPECT_EQ(done, 1u) << "nothing to write";
    EXPECT_TRUE(fsystest::host_file(m_image) == before) << "the card is not written";
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    Fsys_Unmount(drive[0], 0);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// An AV index control object that answers as a case scripts it and counts its calls.
class ScriptAviCtrl : public AviCtrl {
public:
    UInt32 state = 1, calls = 0, code = 0, accessDuringCall = 0;
    DriveMonitor* monitor = nullptr;
    MPR::MP4ContentRegistryInfo registered = {};
    std::string path;
    UInt32 GetAviState() override { return state; }
    UInt32 GetDateCount(UInt32, UInt32, UInt8, UInt32, UInt32, UInt32* count) override {
        ++calls;
        if (monitor != nullptr) accessDuringCall = monitor->GetAccessCount();
        *count = 7;
        return code;
    }
    UInt32 GetEntryIdFromContentId(UInt32, const UInt32*, MPR::EntryId* out) override {
        ++calls;
        *out = {9, 99, 999};  // written even when the call fails
        return code;
    }
    UInt32 GetContentsAttributeList(UInt32, const UInt32*, MPR::DscContentAttrib*) override {
        ++calls;
        return code;
    }
    UInt32 FlushAVIndexFile(UInt8* done) override {
        ++calls;
        *done = 1;
        return code;
    }
    UInt32 RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* at, const MPR::Avi_ContentTimeInfo*,
                              UInt32* id) override {
        ++calls;
        registered = *info;
        path = at;
        *id = 41;
        return code;
    }
};

TEST_F(AviMMgrMedium, ContentServicesCheckTheirArgumentsTheStateAndTheBusyMark) {
    StartCard("avimmgr-content", 16, 32);
    AviMMgr* m = Mounted(false);
    UInt32 value = 0;
    // A medium without the AV index control object refuses every service and stays usable.
    EXPECT_EQ(m->GetAVIndexStatus(&value), MPR::ER_SEQUENCE);
    EXPECT_EQ(m->GetDateCount(1, 0, 0, 0, &value), MPR::ER_SEQUENCE);
    EXPECT_FALSE(m->IsBusy());
    ScriptAviCtrl* ctrl = new ScriptAviCtrl();
    ctrl->monitor = m->GetDriveMonitor();
    m->GetAviAcsr()->SetAviCtrl(ctrl);

    struct StateRow {
        UInt32 state, status;
    };
    for (StateRow row : {StateRow{1, 0}, StateRow{8, 1}, StateRow{7, 2}, StateRow{3, 255}}) {
        ctrl->state = row.state;
        EXPECT_EQ(m->GetAVIndexStatus(&value), MPR::ER_OK);
        EXPECT_EQ(value, row.status) << row.state;
    }
    // A query reaches the index inside the drive access; the access ends with it.
    ctrl->state = 1;
    UInt32 before = m->GetDriveMonitor()->GetAccessCount();
    EXPECT_EQ(m->GetDateCount(1, 0, 0, 0, &value), MPR::ER_OK);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(ctrl->accessDuringCall, before + 1);
    EXPECT_EQ(m->GetDriveMonitor()->GetAccessCount(), before);
    // Counts past one: refused before the index hears of them.
    UInt32 calls = ctrl->calls;
    UInt32 ids[2] = {1, 2};
    MPR::EntryId entries[2] = {};
    MPR::DscContentAttrib attribs[2] = {};
    EXPECT_EQ(m->GetEntryIdFromContentId(2, ids, entries), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(m->GetContentIdFromEntryId(2, entries, ids), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(m->GetContentsAttributeList(2, ids, attribs), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(m->SetContentsAttributeList(2, ids, attribs), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(ctrl->calls, calls);
    // A failed conversion leaves the caller's record as it was; a good one converts it.
    ctrl->code = 0x32000002;
    MPR::EntryId entry = {1, 2, 3};
    EXPECT_EQ(m->GetEntryIdFromContentId(1, ids, &entry), MPR::ER_INTERNAL);
    EXPECT_EQ(entry.groupId, 2u);
    ctrl->code = 0;
    EXPECT_EQ(m->GetEntryIdFromContentId(1, ids, &entry), MPR::ER_OK);
    EXPECT_EQ(entry.entryType, 0u) << "type 9 comes back as 0";
    EXPECT_EQ(entry.contentId, 999u);

    // Registrations: the path must lie under the manager's prefix; the values converted.
    const MPR::Avi_ContentTimeInfo time = {};
    MPR::MP4ContentRegistryInfo info = {0, 9, 2, 1, 2, 1, 10010};
    UInt32 id = 0;
    calls = ctrl->calls;
    EXPECT_EQ(m->RegisterMP4Content(&info, "/mnt/other/MOV00001.MP4", &time, &id), MPR::ER_INVALID_PARAM);
    EXPECT_EQ(m->GetDriveMonitor()->GetAccessCount(), before);
    EXPECT_EQ(ctrl->calls, calls);
    EXPECT_EQ(m->RegisterMP4Content(&info, "/mnt/vx/DCIM/100VXCAM/MOV00001.MP4", &time, &id), MPR::ER_OK);
    EXPECT_EQ(id, 41u);
    EXPECT_EQ(ctrl->registered.videoType, 1u);
    EXPECT_EQ(ctrl->registered.definitionInfo, 0u);
    EXPECT_EQ(ctrl->registered.durationTime, 10010u);
    EXPECT_EQ(ctrl->path, "/mnt/vx/DCIM/100VXCAM/MOV00001.MP4");
    std::string longPath = "/mnt/vx/" + std::string(60, 'D');
    EXPECT_EQ(m->RegisterMP4Content(&info, longPath.c_str(), &time, &id), MPR::ER_INVALID_PARAM);

    // A flush of an index that is not usable: done, nothing written.
    ctrl->state = 3;
    UInt8 done = 0;
    calls = ctrl->calls;
    EXPECT_EQ(m->FlushAVIndexFile(&done), MPR::ER_OK);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ctrl->calls, calls);
    ctrl->state = 1;
    done = 0;
    EXPECT_EQ(m->FlushAVIndexFile(&done), MPR::ER_OK);
    EXPECT_EQ(ctrl->calls, calls + 1);

    // While a posted command holds the manager: refused at once; updates need no movie read.
    m->ExecLock().lock();
    ASSERT_EQ(m->GetInhInfo(), ER_OK);
    EXPECT_EQ(m->GetDateCount(1, 0, 0, 0, &value), MPR::ER_CANNOT_ACCEPT);
    m->ExecLock().unlock();
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m->MovieReadStart(), ER_OK);
    EXPECT_EQ(m->GetDateCount(1, 0, 0, 0, &value), MPR::ER_OK);
    EXPECT_EQ(m->RegisterMP4Content(&info, "/mnt/vx/M.MP4", &time, &id), MPR::ER_SEQUENCE);
    EXPECT_EQ(m->MovieReadEnd(), ER_OK);
}

// The AV index's repair status by its state, as the media information tells it: asked only
// of a loaded index, and not at all while a salvage is pending.
TEST_F(AviMMgrMedium, TheAvIndexsRepairStatusFollowsItsState) {
    StartCard("avimmgr-repstat", 16, 32);
    AviMMgr* m = Mounted(false);
    ScriptAviCtrl* ctrl = new ScriptAviCtrl();
    m->GetAviAcsr()->SetAviCtrl(ctrl);
    MsmIf* msm = m->GetMsm();
    msm->SetAviLoad(1);
    struct Row {
        UInt32 state, status;
    };
    const Row rows[] = {{0, 1}, {1, 0}, {2, 255}, {3, 1}, {4, 1}, {5, 1}, {6, 4}, {7, 0}, {8, 0}, {9, 255}};
    for (const Row& row : rows) {
        ctrl->state = row.state;
        EXPECT_EQ(m->GetAviAcsr()->GetRepairAviStatus(), row.status) << row.state;
    }
    ctrl->state = 6;
    EXPECT_EQ(Media().needRepairAvi, 4u);
    msm->SetSalvage(1);
    ctrl->state = 1;
    EXPECT_EQ(m->GetAviAcsr()->GetRepairAviStatus(), 255u);
    msm->SetSalvage(0);
    msm->SetAviLoad(0);
    ctrl->state = 3;
    EXPECT_EQ(m->GetAviAcsr()->GetRepairAviStatus(), 0u) << "not loaded";
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// A FAT16 card whose root directory holds 509 of its 512 entries: a remount finds three or
// fewer free and marks the card write-protected (root directory full); with 500 files it
// does not.
TEST_F(AviMMgrCard, ARemountOfACardWithAFullRootMarksItWriteProtected) {
    StartCard("avimmgr-root", 16, 32);
    ASSERT_EQ(fsystest::run("mkfs.fat -F 16 -r 512 " + m_image + " >/dev/null"), 0);
    auto add = [&](int first, int last) {
        const std::string dir = m_image + ".root";
        ASSERT_EQ(fsystest::run("mkdir -p " + dir + " && cd " + dir + " && for i in $(seq " + std::to_string(first) +
                                " " + std::to_string(last) + "); do : > F$i.TXT; done"),
                  0);
        Mtools("mcopy " + dir + "/* x:/");
        fsystest::run("rm -rf " + dir);
    };
    add(1, 500);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    for (const bool full : {false, true}) {
        ASSERT_EQ(m->Mount(drive), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        ASSERT_EQ(m_done.errStat, ER_OK);
        UInt32 empty = 0;
        ASSERT_EQ(static_cast<dfs_If*>(m->GetDfsIf())->GetEmptyEntries(&empty), 0u);
        EXPECT_EQ(empty <= 3, full) << empty << " free";
        EXPECT_EQ(m->GetMsm()->GetWriteProtect() & 0x80000u, 0u) << "the mount itself does not look";
        EXPECT_EQ(m->Remount(), ER_OK);
        EXPECT_EQ(State(), MMgrState::Mount);
        EXPECT_EQ((m->GetMsm()->GetWriteProtect() & 0x80000u) != 0, full) << empty << " free";
        ASSERT_EQ(m->Unmount(), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        if (full) break;
        // Nine more, written by another program while the card is out of the camera's use.
        ASSERT_EQ(Fsys_Unmount(drive[0], 0), 0);
        add(501, 509);
        drive[0] = fsystest::mount("/dev/vx");
    }
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The file access of the media core's file layer, through the manager: a search over a
// folder of 2,000 files lists what mdir lists; bad modes, origins and null outputs are
// refused; a missing file is not found; a file operation waits while a movie unit is being
// written and goes on when the writer lets the card go.
TEST_F(AviMMgrCard, TheFileAccessListsWhatMdirListsAndWaitsForAMovieWrite) {
    StartCard("avimmgr-files", 32, 64);
    const std::string dir = m_image + ".many";
    ASSERT_EQ(fsystest::run("mkdir -p " + dir + " && cd " + dir +
                            " && for i in $(seq -w 1 2000); do echo $i > M$i.TXT; done"),
              0);
    Mtools("mmd x:/MANY");
    Mtools("mcopy " + dir + "/* x:/MANY/");
    fsystest::run("rm -rf " + dir);
    std::vector<std::string> listed;
    {
        std::istringstream in(Mtools("mdir -b x:/MANY"));
        for (std::string line; std::getline(in, line);) {
            const size_t slash = line.rfind('/');
            if (!line.empty()) listed.push_back(line.substr(slash == std::string::npos ? 0 : slash + 1));
        }
    }
    ASSERT_EQ(listed.size(), 2000u);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);

    auto* info = new MPR::_FindInfo{};
    std::vector<std::string> found;
    for (ErrCd rc = m->FindFirst("/mnt/vx/MANY/*.*", info); rc == ER_OK; rc = m->FindNext(info)) {
        if (!info->isDirectory) found.push_back(info->name);
    }
    std::sort(found.begin(), found.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(found, listed);
    EXPECT_EQ(m->FindFirst("/mnt/vx/MANY/*.*", nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->FindNext(nullptr), ER_INVALID_PARAM);
    delete info;

    UInt32 h = 0;
    EXPECT_EQ(m->Open("/mnt/vx/MANY/M0001.TXT", MPR::OpenMode(7), &h), ER_INVALID_PARAM) << "mode 7";
    ASSERT_EQ(m->Open("/mnt/vx/MANY/M0001.TXT", MPR::OpenMode(0), &h), ER_OK);
    UInt64 at = 0;
    EXPECT_EQ(m->Seek(h, 0, MPR::FileSeek(3), &at), ER_INVALID_PARAM) << "origin 3";
    EXPECT_EQ(m->Seek(h, 0, MPR::FileSeek(0), nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->GetFileSize(h, nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->Fstat(h, nullptr), ER_INVALID_PARAM);
    char bytes[8] = {};
    EXPECT_EQ(m->Read(h, bytes, sizeof bytes, nullptr), ER_INVALID_PARAM);
    UInt32 done = 0;
    ASSERT_EQ(m->Read(h, bytes, sizeof bytes, &done), ER_OK);
    EXPECT_EQ(std::string(bytes, done), "0001\n");
    EXPECT_EQ(m->Close(h, false), ER_OK);
    MPR::Stat st{};
    EXPECT_EQ(m->Stat("/mnt/vx/MANY/NONE.TXT", &st), ER_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(m->Stat("/mnt/vx/MANY/M0001.TXT", nullptr), ER_INVALID_PARAM);

    // A movie unit is being written: the status of a file waits for the writer's unlock.
    dfs_If* dfs = static_cast<dfs_If*>(m->GetDfsIf());
    ASSERT_EQ(FsExclusive::WriteLock(dfs, FsExclusive::WRITE_MOVIE), 0u);
    std::atomic<bool> answered{false};
    ErrCd statResult = ER_INTERNAL;
    struct Job {
        AviMMgr* m;
        MPR::Stat* st;
        ErrCd* result;
        std::atomic<bool>* answered;
    } job{m, &st, &statResult, &answered};
    MprUtil_Thread reader(
        [](void* p) -> int {
            auto* j = static_cast<Job*>(p);
            *j->result = j->m->Stat("/mnt/vx/MANY/M2000.TXT", j->st);
            j->answered->store(true);
            return 0;
        },
        &job);
    ASSERT_EQ(reader.Start(), 0);
    MprUtil_SleepMs(500);
    EXPECT_FALSE(answered.load()) << "the file operation waits while the movie unit is written";
    ASSERT_EQ(FsExclusive::WriteUnLock(dfs, FsExclusive::WRITE_MOVIE), 0u);
    reader.Join();
    EXPECT_TRUE(answered.load());
    EXPECT_EQ(statResult, ER_OK);
    EXPECT_EQ(st.size, 5u);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
}

// The card pulled while it is being formatted (here while its AV index is written): the
// format ends with the converted error, never a hang; the media mount's notice of the pull
// leaves the manager unmounted, and the card back in mounts again.
TEST_F(AviMMgrCard, ACardPulledDuringAFormatEndsItWithAnError) {
    StartCard("avimmgr-pulled", 16, 32);
    AviMMgr* m = Made(3);
    FeaEvents fea;
    m->SetFeaCallbackFunc(&avi_test_fea, 0, &fea);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    fea.events.clear();
    const UInt8 id[4] = {1, 2, 3, 4};
    sim::cardslot_remove_after(sim::CardKind::Vx, 20);
    ASSERT_EQ(m->Format(m->GetMountedDrive(), id), ER_OK);
    ASSERT_EQ(fea.done.Wait(60000), 1u) << "the format ends";
    ASSERT_FALSE(fea.events.empty());
    EXPECT_EQ(fea.events.back()[0], MMgrId::CB_FORMAT);
    EXPECT_EQ(fea.events.back()[1], ER_INTERNAL) << "the AV index's failed write, converted";
    EXPECT_FALSE(sim::cardslot_present(sim::CardKind::Vx));
    ASSERT_EQ(m->NotifyPullOutMedia(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CBID_NOTIFY_PULLOUT_MEDIA);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_EQ(m->GetMsm()->GetFsMount(), 0u);
    MountTheCardBack(drive);
}

// A card pulled while a movie is written: the pull-out waits for the writer to end, then
// lets the medium go, so that the card put back mounts again.
TEST_F(AviMMgrCard, ACardPulledDuringAMovieWriteWaitsForTheWriterAndUnmounts) {
    StartCard("avimmgr-pulled-writing", 16, 32);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    ASSERT_EQ(m->MovieWriteStart(), ER_OK);
    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(m->NotifyPullOutMedia(), ER_OK);
    EXPECT_EQ(m_done.event.Wait(300), 0u) << "completed while the movie was still written";
    ASSERT_EQ(m->MovieWriteEnd(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CBID_NOTIFY_PULLOUT_MEDIA);
    EXPECT_EQ(State(), MMgrState::Unmount);
    EXPECT_EQ(m->GetMsm()->GetFsMount(), 0u);
    MountTheCardBack(drive);
}

// The offer to check a medium lasts only while that medium is in use: a load that read it,
// an unmount and a pulled card withdraw it.
TEST_F(AviMMgrCard, ALoadAnUnmountAndAPulledCardWithdrawTheCardsSelfCheck) {
    StartCard("avimmgr-selfcheck", 16, 32);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    auto mount = [&] {
        ASSERT_EQ(m->Mount(drive), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        ASSERT_EQ(m_done.errStat, ER_OK);
    };
    const UInt32 kCardKind = 0;
    MprCore::ClearAllSelfCheckCodes();
    mount();
    if (HasFatalFailure()) return;
    struct Step {
        const char* what;
        std::function<ErrCd()> post;
        UInt32 event;
    };
    const Step steps[] = {
        {"load", [&] { return m->Load(2); }, MMgrId::CB_LOAD},
        {"unmount", [&] { return m->Unmount(); }, MMgrId::CB_UNMOUNT},
    };
    // The controller's reload after a remount, on its own thread.
    MprCore::IssueSelfCheckCode(kCardKind);
    const UInt32 avchd[] = {2};
    EXPECT_NE(m->LoadForMMgrControl(1, avchd), ER_MEDIUM);
    EXPECT_FALSE(MprCore::IsSelfCheckIssued(kCardKind)) << "controller load";
    for (const Step& step : steps) {
        MprCore::IssueSelfCheckCode(kCardKind);
        ASSERT_TRUE(MprCore::IsSelfCheckIssued(kCardKind));
        ASSERT_EQ(step.post(), ER_OK) << step.what;
        ASSERT_EQ(m_done.Wait(), 1u) << step.what;
        EXPECT_EQ(m_done.eventId, step.event) << step.what;
        EXPECT_NE(m_done.errStat, ER_MEDIUM) << step.what;
        EXPECT_FALSE(MprCore::IsSelfCheckIssued(kCardKind)) << step.what;
    }
    mount();
    if (HasFatalFailure()) return;
    MprCore::IssueSelfCheckCode(kCardKind);
    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(m->NotifyPullOutMedia(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_FALSE(MprCore::IsSelfCheckIssued(kCardKind)) << "pulled card";
    MprCore::ClearAllSelfCheckCodes();
    MountTheCardBack(drive);
}

TEST_F(AviMMgrCard, ACardPulledWhileSuspendedIsUnmountedAfterTheResume) {
    StartCard("avimmgr-pulled-suspended", 16, 32);
    AviMMgr* m = Made(3);
    Done ctrl;
    m->SetCtrlCallbackFunc(&avi_test_done, 0, &ctrl);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(State(), MMgrState::Mount);
    const UInt32 avchd[] = {2};
    ASSERT_EQ(m->Suspend(avchd, 1), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    ASSERT_EQ(ctrl.errStat, ER_OK);
    ASSERT_EQ(State(), MMgrState::Suspend);

    sim::cardslot_remove(sim::CardKind::Vx);
    ASSERT_EQ(m->NotifyPullOutMedia(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, MMgrId::CBID_NOTIFY_PULLOUT_MEDIA);
    EXPECT_EQ(State(), MMgrState::Suspend) << "the suspend stays till the resume";
    ASSERT_EQ(m->Resume(false), ER_OK);
    ASSERT_EQ(ctrl.Wait(), 1u);
    EXPECT_EQ(ctrl.errStat, ER_OK);
    EXPECT_EQ(State(), MMgrState::Unmount) << "the card that was mounted is gone";
    EXPECT_EQ(m->GetMsm()->GetFsMount(), 0u);
    MountTheCardBack(drive);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// A control object with its API whose index is in a state of its own and which keeps its
// repair calls: the begin's mode, the rescue formats and ends, as a test seeds them.
class RepairAviCtrl : public AviCtrl {
public:
    RepairAviCtrl() {
        DscInitParam p = avi_test_card_index();
        Create(&p);
    }
    UInt32 state = 3, rescueCode = 0, begins = 0, ends = 0, rescues = 0, lastMode = 9;
    UInt32 GetAviState() override { return state; }
    UInt32 BeginRepair(UInt32 mode) override {
        ++begins;
        lastMode = mode;
        return 0;
    }
    UInt32 EndRepair() override {
        ++ends;
        return 0;
    }
    UInt32 FormatRescue() override {
        ++rescues;
        return rescueCode;
    }
    UInt32 GetFormatRescueTime(UInt32* time) override {
        if (gated) {
            entered.Set(1);
            release.Wait(60000);
        }
        *time = 42;
        return 0;
    }
    // With the gate, an estimate says it runs and waits for its release.
    bool gated = false;
    MprUtil_Event entered, release;
};

// The long operations' completions and progress as the Fea callback hears them.
struct RepairEvents {
    std::vector<std::vector<UInt32>> events;
    MprUtil_Event done;
};
UInt32 avi_test_repair_fea(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen, void* user) {
    RepairEvents* f = static_cast<RepairEvents*>(user);
    std::vector<UInt32> e = {static_cast<UInt32>(eventId), 0, 0, 0};
    if (msg != nullptr) std::memcpy(e.data() + 1, msg, msgLen < 12 ? msgLen : 12);
    f->events.push_back(e);
    if (eventId >= MMgrId::CB_BEGIN_REPAIR && eventId <= MMgrId::CB_END_REPAIR) f->done.Set(1);
    return 0;
}


// A manager of a mounted card for the repair cases: the Fea completions it delivers, one
// posted step at a time; with a database maker the card supports AVCHD, is of a kind the
// database loads on and its index manages no movies.
class AviMMgrRepair : public AviMMgrCard {
protected:
    void TearDown() override {
        MprCore::m_supportContents = m_support;
        hdAvcIfo_If::mp_makeSequence = nullptr;
        AviMMgrCard::TearDown();
    }
    void MountForRepair(const char* image, hdAvcIfo_If::SequenceMaker maker) {
        StartCard(image, 16, 32);
        if (maker != nullptr) {
            hdAvcIfo_If::Init();
            hdAvcIfo_If::mp_makeSequence = maker;
            MprCore::m_supportContents = 4;
        }
        AviMMgr* m = Made(3);
        m->SetFeaCallbackFunc(&avi_test_repair_fea, 0, &m_fea);
        char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
        ASSERT_EQ(m->Mount(drive), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        ASSERT_EQ(m_done.errStat, ER_OK);
        if (maker != nullptr) {
            m->GetMsm()->SetMediaType(14);
            m->GetMsm()->SetAviMovieManage(0);
        }
    }
    // One posted repair step: its Fea completion {event, errStat, word 2}.
    std::vector<UInt32> Step(const std::function<ErrCd()>& post) {
        m_fea.events.clear();
        EXPECT_EQ(post(), ER_OK);
        EXPECT_EQ(m_fea.done.Wait(60000), 1u);
        EXPECT_EQ(m_fea.events.size(), 1u);
        return m_fea.events.empty() ? std::vector<UInt32>{0, 0xFFFFFFFF, 0, 0} : m_fea.events.back();
    }
    RepairEvents m_fea;
    UInt32 m_support = MprCore::m_supportContents;
};

TEST_F(AviMMgrRepair, TheAvIndexRepairBeginsRescuesAndEndsThroughItsControlObject) {
    ASSERT_NO_FATAL_FAILURE(MountForRepair("avimmgr-repair", nullptr));
    AviMMgr* m = mp_mmgr;
    RepairAviCtrl* ctrl = new RepairAviCtrl();
    m->GetAviAcsr()->SetAviCtrl(ctrl);
    auto step = [&](const std::function<ErrCd()>& post) { return Step(post); };
    const UInt8 id[4] = {1, 2, 3, 4};
    // The index in a rescue state: begin (mode 0), the estimate, the rescue format, the end.
    std::vector<UInt32> e = step([&] { return m->BeginRepair(0, nullptr, 0); });
    EXPECT_EQ(e[0], static_cast<UInt32>(MMgrId::CB_BEGIN_REPAIR));
    EXPECT_EQ(e[1], ER_OK);
    EXPECT_EQ(ctrl->lastMode, 0u);
    UInt32 check = 9, remove = 9, add = 9;
    EXPECT_EQ(m->GetRepairTime(1, &check, &remove, &add), ER_OK);
    EXPECT_EQ(check, 42u);
    EXPECT_EQ(remove, 0u);
    EXPECT_EQ(add, 0u);
    e = step([&] { return m->Repair(0, id); });
    EXPECT_EQ(e[0], static_cast<UInt32>(MMgrId::CB_REPAIR));
    EXPECT_EQ(e[1], ER_OK);
    EXPECT_EQ(e[2], static_cast<UInt32>(AviMMgr::CONTENT_AVCHD));
    EXPECT_EQ(ctrl->rescues, 1u);
    e = step([&] { return m->EndRepair(0); });
    EXPECT_EQ(e[0], static_cast<UInt32>(MMgrId::CB_END_REPAIR));
    EXPECT_EQ(e[1], ER_OK);
    EXPECT_EQ(ctrl->ends, 1u);
    // The trial run: begin, estimate, end, and the sum on the client's callback.
    ASSERT_EQ(m->GetRepairInfo(1), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.eventId, static_cast<UInt32>(MMgrId::CB_GET_REPAIR_INFO));
    EXPECT_EQ(m_done.length, 8u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(m_done.words[1], 42u);
    EXPECT_EQ(ctrl->begins, 2u);
    EXPECT_EQ(ctrl->ends, 2u);
    // A failing rescue is the repair's result; a cancel set before it stops it untried.
    ctrl->rescueCode = AviCtrl::ER_INTERNAL;
    e = step([&] { return m->Repair(1, id); });
    EXPECT_NE(e[1], ER_OK);
    EXPECT_EQ(ctrl->rescues, 2u);
    ctrl->rescueCode = 0;
    EXPECT_EQ(m->SetCancel(0x1B01), ER_OK);
    e = step([&] { return m->Repair(0, id); });
    EXPECT_EQ(e[1], ER_CANCELED);
    EXPECT_EQ(ctrl->rescues, 2u);
    m->ClearCancel();
    // An index that needs no repair refuses types 0 and 1; a type past the table, an end
    // of type 7 or a count of type 5 is refused before the drive is touched.
    ctrl->state = 1;
    e = step([&] { return m->BeginRepair(0, nullptr, 0); });
    EXPECT_EQ(e[1], ER_SEQUENCE);
    EXPECT_EQ(m->GetRepairTime(0, &check, &remove, &add), ER_SEQUENCE);
    EXPECT_EQ(m->GetRepairTime(0, nullptr, &remove, &add), ER_INVALID_PARAM);
    UInt32 before = m->GetDriveMonitor()->GetAccessCount();
    struct RefusedRow {
        UInt32 type;
        ErrCd begin, end;
    };
    // Types 2 and 3 need AVCHD support, 4 a loaded database.
    for (RefusedRow row : {RefusedRow{5, ER_INVALID_PARAM, ER_INVALID_PARAM}, RefusedRow{7, ER_INVALID_PARAM, ER_INVALID_PARAM},
                           RefusedRow{2, ER_DISABLED, ER_DISABLED}, RefusedRow{4, ER_DISABLED, ER_DISABLED}}) {
        e = step([&] { return m->BeginRepair(row.type, nullptr, 0); });
        EXPECT_EQ(e[1], row.begin) << row.type;
        e = step([&] { return m->EndRepair(row.type); });
        EXPECT_EQ(e[1], row.end) << row.type;
    }
    EXPECT_EQ(m->GetDriveMonitor()->GetAccessCount(), before);
    UInt32 count = 9;
    EXPECT_EQ(m->GetNeedRegisterCount(5, &count), ER_INVALID_PARAM);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m->GetNeedRegisterCount(0, &count), ER_OK);
    EXPECT_EQ(m->GetNeedRegisterCount(0, nullptr), ER_INVALID_PARAM);
    pub_EntryId::EntryId entry = {};
    EXPECT_EQ(m->GetNextRepairContent(AviMMgr::CONTENT_AVCHD, nullptr), ER_INVALID_PARAM);
    EXPECT_EQ(m->GetNextRepairContent(AviMMgr::CONTENT_STILL, &entry), ER_INVALID_PARAM);
    EXPECT_EQ(m->GetNextRepairContent(AviMMgr::CONTENT_AVCHD, &entry), ER_DISABLED);
    EXPECT_EQ(m->RegisterRepairContent(entry, nullptr, 0), ER_DISABLED);
    EXPECT_EQ(m->GetDriveMonitor()->GetAccessCount(), before);
    EXPECT_FALSE(m->IsBusy());
    // Unmounted: every step is out of sequence.
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    e = step([&] { return m->EndRepair(0); });
    EXPECT_EQ(e[1], ER_SEQUENCE);
    EXPECT_EQ(m->GetNeedRegisterCount(4, &count), ER_SEQUENCE);
}

// The database's repair answers as a case seeds it: contents to register, its estimate,
// and whether it still needs a repair after the end.
UInt32 g_repairNext = 0;
bool g_repairStillNeeded = false;
// With it, the repair's run answers that contents wait for their registration, and its end
// leaves the database in step with the index once every one of them was registered.
bool g_repairRegisters = false;
class RepairSequence : public hdAvcIfo_Sequence {
public:
    explicit RepairSequence(UInt32 deviceType) : hdAvcIfo_Sequence(deviceType) {}
    UInt32 BeginRepair(UInt32, UInt32*) override { return 0; }
    UInt32 GetRepairTime(UInt32, UInt32* time, UInt32* second) override {
        *time = 5;
        *second = 7;
        return 0;
    }
    UInt32 ExecRepair() override { return g_repairRegisters ? 0xA0F20021 : 0; }
    UInt32 SetThumbnailPBAttribute(const pub_EntryId::EntryId* entry, UInt64) override {
        g_positioned.push_back(entry->contentId);
        return 0;
    }
    UInt32 GetNeedRegisterCount(UInt32* count) override {
        *count = g_repairNext;
        return 0;
    }
    UInt32 GetNextRegisterContent(pub_EntryId::EntryId* entry) override {
        if (g_repairNext == 0) return 0xA0F20024;  // no further content
        *entry = {2, 1, g_repairNext--};
        return 0;
    }
    UInt32 EndRepair() override {
        if (g_repairRegisters && g_repairNext == 0) g_repairStillNeeded = false;
        return 0;
    }
    UInt32 IsNeedRepair(bool* need) override {
        *need = g_repairStillNeeded;
        return 0;
    }
    static std::vector<UInt32> g_positioned;
    // Each registration's thumbnail record as the database received it (empty: none).
    UInt32 RegisterContent(const void* thumbnail) override {
        std::vector<UInt8> record;
        if (thumbnail != nullptr) {
            UInt32 length = 0;
            std::memcpy(&length, thumbnail, sizeof length);
            const UInt8* bytes = static_cast<const UInt8*>(thumbnail);
            record.assign(bytes, bytes + length);
        }
        g_registered.push_back(record);
        return g_registerResult;
    }
    using hdAvcIfo_Sequence::RegisterContent;
    static std::vector<std::vector<UInt8>> g_registered;
    static UInt32 g_registerResult;
};
std::vector<std::vector<UInt8>> RepairSequence::g_registered;
std::vector<UInt32> RepairSequence::g_positioned;
UInt32 RepairSequence::g_registerResult = 0;
hdAvcIfo_dummySequence* avi_test_repair_sequence(UInt32 deviceType) { return new RepairSequence(deviceType); }

TEST_F(AviMMgrRepair, TheAvcHdDatabasesRepairListsTheContentsThatNeedThumbnails) {
    ASSERT_NO_FATAL_FAILURE(MountForRepair("avimmgr-repair4", avi_test_repair_sequence));
    AviMMgr* m = mp_mmgr;
    MsmIf* msm = m->GetMsm();
    ASSERT_EQ(m->Load(2), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(m_done.errStat, ER_OK);
    msm->SetAviLoad(1);
    ASSERT_EQ(msm->GetAvcHdLoad(), 1u);
    auto step = [&](const std::function<ErrCd()>& post) { return Step(post)[1]; };
    g_repairNext = 2;
    msm->SetHdAviRepair(1);
    msm->SetReconstruct(0);
    EXPECT_EQ(step([&] { return m->BeginRepair(4, nullptr, 0); }), ER_OK);
    UInt32 check = 9, remove = 9, add = 9;
    EXPECT_EQ(m->GetRepairTime(4, &check, &remove, &add), ER_OK);
    EXPECT_EQ(check, 0u);
    EXPECT_EQ(remove, 5u);
    EXPECT_EQ(add, 7u);
    // A restructure still pending adds one to the check.
    msm->SetReconstruct(1);
    EXPECT_EQ(m->GetRepairTime(4, &check, &remove, &add), ER_OK);
    EXPECT_EQ(check, 1u);
    msm->SetReconstruct(0);
    const UInt8 id[4] = {};
    EXPECT_EQ(step([&] { return m->Repair(4, id); }), ER_OK);
    UInt32 count = 0;
    EXPECT_EQ(m->GetNeedRegisterCount(4, &count), ER_OK);
    EXPECT_EQ(count, 2u);
    pub_EntryId::EntryId entry = {};
    std::vector<UInt32> listed;
    ErrCd rc = ER_OK;
    for (int i = 0; i < 5 && (rc = m->GetNextRepairContent(AviMMgr::CONTENT_AVCHD, &entry)) == ER_OK; ++i) {
        listed.push_back(entry.contentId);
    }
    EXPECT_EQ(rc, ER_NEXT_NOT_FOUND);
    EXPECT_EQ(listed, (std::vector<UInt32>{2, 1}));
    // Each listed content is registered with the thumbnail made for it, handed to the database
    // as the index's record (its length word first), or without one; a database refusal is
    // converted, and a size without data refused before the database is asked.
    RepairSequence::g_registered.clear();
    const UInt8 jpeg[5] = {0xFF, 0xD8, 0x01, 0xFF, 0xD9};
    const UInt32 accesses = m->GetDriveMonitor()->GetAccessCount();
    EXPECT_EQ(m->RegisterRepairContent(entry, jpeg, sizeof jpeg), ER_OK);
    EXPECT_EQ(m->RegisterRepairContent(entry, nullptr, 0), ER_OK);
    EXPECT_EQ(m->RegisterRepairContent(entry, nullptr, 5), ER_INVALID_PARAM);
    RepairSequence::g_registerResult = 0xA0100006;
    EXPECT_NE(m->RegisterRepairContent(entry, jpeg, sizeof jpeg), ER_OK);
    RepairSequence::g_registerResult = 0;
    ASSERT_EQ(RepairSequence::g_registered.size(), 3u);
    const std::vector<UInt8> record = {9, 0, 0, 0, 0xFF, 0xD8, 0x01, 0xFF, 0xD9};
    EXPECT_EQ(RepairSequence::g_registered[0], record);
    EXPECT_TRUE(RepairSequence::g_registered[1].empty());
    EXPECT_EQ(m->GetDriveMonitor()->GetAccessCount(), accesses) << "each access bracket closed";
    // The end clears the repair flag once the database needs no repair any more.
    g_repairStillNeeded = true;
    EXPECT_EQ(step([&] { return m->EndRepair(4); }), ER_OK);
    EXPECT_EQ(msm->GetHdAviRepair(), 1u);
    g_repairStillNeeded = false;
    EXPECT_EQ(step([&] { return m->EndRepair(4); }), ER_OK);
    EXPECT_EQ(msm->GetHdAviRepair(), 0u);
    // The trial run of type 4 sums the database's estimate.
    ASSERT_EQ(m->GetRepairInfo(4), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(m_done.words[1], 12u);
    // The database's progress: file check and repair events reach the Fea callback; any
    // other library event sends nothing.
    m_fea.events.clear();
    UInt32 progress[3] = {0, 3, 10};
    AviMMgr::RepairProgress(0, 0x2004, progress, 0, m);
    progress[0] = 1;
    AviMMgr::RepairProgress(0, 0x3005, progress, 0, m);
    AviMMgr::RepairProgress(0, 0x2006, progress, 0, m);
    ASSERT_EQ(m_fea.events.size(), 2u);
    EXPECT_EQ(m_fea.events[0], (std::vector<UInt32>{MMgrId::EVT_REPAIR_CHECK_PROGRESS, ER_OK, 3, 10}));
    EXPECT_EQ(m_fea.events[1], (std::vector<UInt32>{MMgrId::EVT_REPAIR_PROGRESS, ER_FAILED, 3, 10}));
    msm->SetAviLoad(0);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
}

// A database that disagrees with the card's index, loaded on a medium that takes writes, is
// brought in step by the load itself: the database's repair runs and each content it lists is
// positioned and registered (without a thumbnail), after which the repair flag is down; on a
// medium that takes no writes, or with a salvage pending, the load leaves the repair to its
// screen and the flag up.
TEST_F(AviMMgrRepair, TheLoadRepairsAnIndexTheAvcHdDatabaseDisagreesWith) {
    ASSERT_NO_FATAL_FAILURE(MountForRepair("avimmgr-repair-load", avi_test_repair_sequence));
    AviMMgr* m = mp_mmgr;
    MsmIf* msm = m->GetMsm();
    // The card's index in use (AV state 1).
    RepairAviCtrl* ctrl = new RepairAviCtrl();
    ctrl->state = 1;
    m->GetAviAcsr()->SetAviCtrl(ctrl);
    // The script back as the other cases take it, however this one ends.
    struct Restore {
        ~Restore() {
            g_repairNext = 0;
            g_repairStillNeeded = false;
            g_repairRegisters = false;
            RepairSequence::g_registered.clear();
            RepairSequence::g_positioned.clear();
        }
    } restore;
    struct Row {
        const char* what;
        UInt32 writeProtect, salvage;
        size_t registered;
        UInt32 flag;
    };
    const Row rows[] = {
        {"takes writes", 0, 0, 2, 0},
        {"spare blocks used up", 0x20000, 0, 0, 1},
        {"salvage pending", 0, 1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_repairNext = 2;
        g_repairStillNeeded = true;
        g_repairRegisters = true;
        RepairSequence::g_registered.clear();
        RepairSequence::g_positioned.clear();
        msm->SetWriteProtect(row.writeProtect);
        msm->SetSalvage(row.salvage);
        msm->SetAvcHdLoad(0);
        ASSERT_EQ(m->Load(2), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.errStat, ER_OK);
        EXPECT_EQ(RepairSequence::g_registered.size(), row.registered);
        for (const auto& record : RepairSequence::g_registered) EXPECT_TRUE(record.empty()) << "no thumbnail";
        if (row.registered != 0) {
            EXPECT_EQ(RepairSequence::g_positioned, (std::vector<UInt32>{2, 1}));
        }
        EXPECT_EQ(msm->GetHdAviRepair(), row.flag);
        ASSERT_EQ(m->Unload(2), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
    }
    msm->SetWriteProtect(0);
    msm->SetSalvage(0);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// A database whose directory renames go well and whose rename estimate is 11 (the case
// counts from nothing each time it runs).
UInt32 g_renames = 0, g_lastRenameMode = 9;
class RenameSequence : public hdAvcIfo_Sequence {
public:
    explicit RenameSequence(UInt32 deviceType) : hdAvcIfo_Sequence(deviceType) {}
    UInt32 RenameDirectory(dfs_If*, UInt32) override {
        ++g_renames;
        return 0;
    }
    UInt32 GetRenameDirTime(dfs_If*, UInt32 mode, UInt32* time) override {
        g_lastRenameMode = mode;
        *time = 11;
        return 0;
    }
};
hdAvcIfo_dummySequence* avi_test_rename_sequence(UInt32 deviceType) { return new RenameSequence(deviceType); }

TEST_F(AviMMgrRepair, TheAvcHdDirectorysRenewalMakesItsDatabaseAndTheBackupRepairLetsItGoAgain) {
    g_renames = 0;
    g_lastRenameMode = 9;
    ASSERT_NO_FATAL_FAILURE(MountForRepair("avimmgr-repair2", avi_test_rename_sequence));
    AviMMgr* m = mp_mmgr;
    MsmIf* msm = m->GetMsm();
    RepairAviCtrl* ctrl = new RepairAviCtrl();
    m->GetAviAcsr()->SetAviCtrl(ctrl);
    ASSERT_EQ(m->GetCommonAvcHd(), nullptr);
    auto step = [&](const std::function<ErrCd()>& post) { return Step(post)[1]; };
    // The trial run makes the glue for its estimate and lets it go again.
    msm->SetMediaAgreement(1);
    ASSERT_EQ(m->GetRepairInfo(2), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.errStat, ER_OK);
    EXPECT_EQ(m_done.words[1], 11u);
    EXPECT_EQ(g_lastRenameMode, 1u);  // the card agrees: rename with re-format
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    EXPECT_EQ(m->GetAvcHdIfo(), nullptr);
    // A directory that must move to the card kind's place is estimated at 1, unasked.
    msm->SetMediaAgreement(0);
    msm->SetAvcHdDirMove(1);
    g_lastRenameMode = 9;
    ASSERT_EQ(m->GetRepairInfo(3), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    EXPECT_EQ(m_done.words[1], 1u);
    EXPECT_EQ(g_lastRenameMode, 9u);
    msm->SetAvcHdDirMove(0);
    // Begin (mode 1 of the index) makes the glue and its database; the repair renames; the
    // end of type 2 loads the database and keeps it.
    EXPECT_EQ(step([&] { return m->BeginRepair(2, nullptr, 0); }), ER_OK);
    EXPECT_EQ(ctrl->lastMode, 1u);
    EXPECT_NE(m->GetCommonAvcHd(), nullptr);
    EXPECT_NE(m->GetAvcHdIfo(), nullptr);
    const UInt8 id[4] = {};
    EXPECT_EQ(step([&] { return m->Repair(2, id); }), ER_OK);
    EXPECT_EQ(g_renames, 1u);
    EXPECT_EQ(msm->GetMediaAgreement(), 1u);  // settled by the renewal
    EXPECT_NE(m->GetCommonAvcHd(), nullptr);
    EXPECT_EQ(step([&] { return m->EndRepair(2); }), ER_OK);
    EXPECT_EQ(msm->GetAvcHdLoad(), 1u);
    EXPECT_NE(m->GetCommonAvcHd(), nullptr);
    // The backup repair: the same renewal, and the end lets the database go.
    EXPECT_EQ(step([&] { return m->BeginRepair(3, nullptr, 0); }), ER_OK);
    EXPECT_EQ(step([&] { return m->Repair(3, id); }), ER_OK);
    EXPECT_EQ(g_renames, 2u);
    EXPECT_EQ(step([&] { return m->EndRepair(3); }), ER_OK);
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    EXPECT_EQ(m->GetAvcHdIfo(), nullptr);
    EXPECT_EQ(msm->GetAvcHdLoad(), 0u);
    // Without AVCHD support the two types are refused.
    MprCore::m_supportContents = 0;
    EXPECT_EQ(step([&] { return m->BeginRepair(3, nullptr, 0); }), ER_DISABLED);
    EXPECT_EQ(m->GetCommonAvcHd(), nullptr);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// The card's own index, left to be rescued by a registration that failed, is repaired by the
// manager through the control object the mount made: the estimate is the card's rescue time,
// the rescue brings the index back into use and the end reloads it.
TEST_F(AviMMgrRepair, TheCardsIndexLeftToBeRescuedIsRepairedThroughItsOwnControlObject) {
    ASSERT_NO_FATAL_FAILURE(MountForRepair("avimmgr-rescue", nullptr));
    AviMMgr* m = mp_mmgr;
    AviCtrl* ctrl = m->GetAviAcsr()->GetAviCtrl();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(ctrl->GetAviState(), 1u);
    const MPR::DCFContentRegistryInfo still{640, 480};
    const MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 15, 9, 0, 0}, {0, 2026, 12, 15, 9, 0, 0}};
    UInt32 id = 0;
    EXPECT_NE(ctrl->RegisterDCFContent(&still, "vx:/DCIM/100TEST0/DSC00009.JPG", &times, &id), 0u);
    ASSERT_EQ(ctrl->GetAviState(), 3u);
    const UInt8 unique[4] = {1, 2, 3, 4};
    EXPECT_EQ(Step([&] { return m->BeginRepair(0, nullptr, 0); })[1], ER_OK);
    UInt32 check = 9, remove = 9, add = 9;
    EXPECT_EQ(m->GetRepairTime(0, &check, &remove, &add), ER_OK);
    EXPECT_EQ(check, 15u);
    EXPECT_EQ(Step([&] { return m->Repair(0, unique); })[1], ER_OK);
    EXPECT_EQ(ctrl->GetAviState(), 1u);
    EXPECT_EQ(Step([&] { return m->EndRepair(0); })[1], ER_OK);
    EXPECT_EQ(ctrl->GetAviState(), 1u);
    // In use again: nothing to repair.
    EXPECT_EQ(Step([&] { return m->BeginRepair(0, nullptr, 0); })[1], ER_SEQUENCE);
}

// An index rescued to its copy lacks what was registered after the copy was written (a still
// and an MP4 movie whose registrations the card refused): the stills and the MP4 movies the
// card holds are registered again once the repair screen's rescue of the index ends, and at the
// load of the next mount, which rescues an index it finds so. Before, only that load registered
// the stills, and an MP4 movie stayed out of the index for good.
class AviMMgrRescue : public AviMMgrRepair {
protected:
    // The card's index left to be rescued, then rescued by the mount after (or by the screen's
    // repair): the stills and the movie the card holds are in it.
    void RescueAndCount(bool byMount) {
        StartCard(byMount ? "avimmgr-rescue-mount" : "avimmgr-rescue-screen", 16, 32);
        AviMMgr* m = Made(3);
        m->SetFeaCallbackFunc(&avi_test_repair_fea, 0, &m_fea);
        char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
        const std::string root(drive);
        for (const char* f : {"/DCIM", "/DCIM/100VXDCF", "/MP_ROOT", "/MP_ROOT/100ANV01"})
            ASSERT_GE(Fsys_Mkdir((root + f).c_str()), 0) << f;
        ASSERT_EQ(fsystest::write_file(root + "/DCIM/100VXDCF/DSC00001.JPG", fsystest::pattern(2000, 3)), 0);
        ASSERT_EQ(m->Mount(drive), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        ASSERT_EQ(m_done.errStat, ER_OK);
        UInt32 n = 0;
        ASSERT_EQ(m->GetContentsCountByType(0x01, &n), MPR::ER_OK);
        ASSERT_EQ(n, 1u) << "the index made anew at the mount";
        // A movie and a still written after the index's copy, then a registration the index
        // refuses, which leaves it to be rescued.
        const std::string avc = avi_test_camera_mp4({true, 1440, 1080, 12000, 90000, 3003, 30, 0x001DF853});
        ASSERT_EQ(fsystest::write_file(root + "/MP_ROOT/100ANV01/MAH00002.MP4",
                                       std::vector<uint8_t>(avc.begin(), avc.end())), 0);
        ASSERT_EQ(fsystest::write_file(root + "/DCIM/100VXDCF/DSC00003.JPG", fsystest::pattern(2000, 4)), 0);
        AviCtrl* ctrl = m->GetAviAcsr()->GetAviCtrl();
        ASSERT_NE(ctrl, nullptr);
        const MPR::DCFContentRegistryInfo still{640, 480};
        const MPR::Avi_ContentTimeInfo times{{0, 2026, 12, 15, 9, 0, 0}, {0, 2026, 12, 15, 9, 0, 0}};
        UInt32 id = 0;
        EXPECT_NE(ctrl->RegisterDCFContent(&still, "vx:/DCIM/100VXDCF/DSC00009.JPG", &times, &id), 0u);
        ASSERT_EQ(ctrl->GetAviState(), 3u);
        if (byMount) {
            ASSERT_EQ(m->Unmount(), ER_OK);
            ASSERT_EQ(m_done.Wait(), 1u);
            Fsys_Unmount(drive[0], 0);
            drive[0] = fsystest::mount("/dev/vx");
            ASSERT_EQ(m->Mount(drive), ER_OK);
            ASSERT_EQ(m_done.Wait(), 1u);
            ASSERT_EQ(m_done.errStat, ER_OK);
            ctrl = m->GetAviAcsr()->GetAviCtrl();
            ASSERT_NE(ctrl, nullptr);
        } else {
            const UInt8 unique[4] = {1, 2, 3, 4};
            EXPECT_EQ(Step([&] { return m->BeginRepair(0, nullptr, 0); })[1], ER_OK);
            EXPECT_EQ(Step([&] { return m->Repair(0, unique); })[1], ER_OK);
            EXPECT_EQ(Step([&] { return m->EndRepair(0); })[1], ER_OK);
        }
        EXPECT_EQ(ctrl->GetAviState(), 1u);
        ASSERT_EQ(m->GetContentsCountByType(0x01, &n), MPR::ER_OK);
        EXPECT_EQ(n, 2u) << "both stills";
        ASSERT_EQ(m->GetContentsCountByType(0x0C, &n), MPR::ER_OK);
        EXPECT_EQ(n, 1u) << "the movie";
        ASSERT_EQ(m->Unmount(), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        Fsys_Unmount(drive[0], 0);
        EXPECT_EQ(fsystest::run("fsck.fat -n " + m_image + " >/dev/null 2>&1"), 0);
    }
};

TEST_F(AviMMgrRescue, TheScreensRepairOfTheIndexRegistersTheStillsAndMoviesTheCardHoldsBeyondItsCopy) {
    RescueAndCount(false);
}

TEST_F(AviMMgrRescue, TheMountsRescueOfTheIndexRegistersTheStillsAndMoviesTheCardHoldsBeyondItsCopy) {
    RescueAndCount(true);
}

// An index whose format takes a known time.
class FormatTimeAviCtrl : public RepairAviCtrl {
public:
    UInt32 GetFormatTime() override { return 7; }
};

TEST_F(AviMMgrRepair, TheFormatTimeAddsWhatTheAvIndexsFormatTakes) {
    MountForRepair("avimmgr-format-time", nullptr);
    if (HasFatalFailure()) return;
    mp_mmgr->GetAviAcsr()->SetAviCtrl(new FormatTimeAviCtrl());
    struct Case {
        UInt32 mode, stage1, stage2, stage3;
    };
    // A card: stages 0, 1 and 1, the index's 7 on the last; the quick mode has no first.
    const Case cases[] = {{0, 0, 1, 1 + 7}, {1, 0, 1, 1 + 7}};
    for (const Case& c : cases) {
        ASSERT_EQ(mp_mmgr->GetFormatTime(c.mode), ER_OK);
        ASSERT_EQ(m_done.Wait(), 1u);
        EXPECT_EQ(m_done.eventId, MMgrId::CB_GET_FORMAT_TIME);
        EXPECT_EQ(m_done.words[0], ER_OK) << c.mode;
        EXPECT_EQ(m_done.words[1], c.stage1) << c.mode;
        EXPECT_EQ(m_done.words[2], c.stage2) << c.mode;
        EXPECT_EQ(m_done.words[3], c.stage3) << c.mode;
    }
}

TEST_F(AviMMgrRepair, ACancelReachesAnEstimateThatRunsInAnotherThread) {
    ASSERT_NO_FATAL_FAILURE(MountForRepair("avimmgr-repaircancel", nullptr));
    AviMMgr* m = mp_mmgr;
    RepairAviCtrl* ctrl = new RepairAviCtrl();
    m->GetAviAcsr()->SetAviCtrl(ctrl);
    const UInt8 id[4] = {};
    // Nothing to cancel: the cancel sets nothing and the repair runs.
    EXPECT_EQ(m->CancelRepair(), ER_OK);
    EXPECT_EQ(Step([&] { return m->Repair(0, id); })[1], ER_OK);
    EXPECT_EQ(ctrl->rescues, 1u);
    // An estimate on another thread is cancelled: the repair after it is refused untried.
    ctrl->gated = true;
    struct Job {
        AviMMgr* m;
        ErrCd result;
    } job{m, ER_INTERNAL};
    MprUtil_Thread estimator(
        [](void* p) -> int {
            auto* j = static_cast<Job*>(p);
            UInt32 check = 0, remove = 0, add = 0;
            j->result = j->m->GetRepairTime(0, &check, &remove, &add);
            return 0;
        },
        &job);
    ASSERT_EQ(estimator.Start(), 0);
    ASSERT_EQ(ctrl->entered.Wait(60000), 1u);
    EXPECT_EQ(m->CancelRepair(), ER_OK);
    ctrl->release.Set(1);
    estimator.Join();
    EXPECT_EQ(job.result, ER_OK);
    EXPECT_EQ(Step([&] { return m->Repair(0, id); })[1], ER_CANCELED);
    EXPECT_EQ(ctrl->rescues, 1u);
    m->ClearCancel();
    EXPECT_EQ(Step([&] { return m->Repair(0, id); })[1], ER_OK);
    EXPECT_EQ(ctrl->rescues, 2u);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// The events of a command that interrupts a still pre-load, in the order they arrive; the
// pre-load yields when told to end.
struct PreLoadHeard {
    AviMMgr* mmgr = nullptr;
    sys::Mutex mutex;
    std::vector<UInt32> events;
    UInt32 breakIdInCompletion = 0;
    MprUtil_Event restart, completion;
    void Add(UInt32 id) {
        std::lock_guard<sys::Mutex> guard(mutex);
        events.push_back(id);
    }
};
UInt32 avi_test_preload_fea(unsigned long, unsigned long eventId, void*, unsigned long msgLen, void* user) {
    PreLoadHeard* h = static_cast<PreLoadHeard*>(user);
    h->Add(static_cast<UInt32>(eventId));
    EXPECT_EQ(msgLen, 0u);
    if (eventId == MMgrId::EVT_PRE_LOAD_STILL_END) h->mmgr->ClearPreLoadStill();
    if (eventId == MMgrId::EVT_PRE_LOAD_STILL_RESTART_ENABLE || eventId == MMgrId::EVT_PRE_LOAD_STILL_RESTART_DISABLE)
        h->restart.Set(1);
    return 0;
}
UInt32 avi_test_preload_general(unsigned long, unsigned long eventId, void*, unsigned long, void* user) {
    PreLoadHeard* h = static_cast<PreLoadHeard*>(user);
    h->Add(static_cast<UInt32>(eventId));
    h->breakIdInCompletion = h->mmgr->GetPreLoadBreakCmdId();
    h->completion.Set(1);
    return 0;
}

TEST_F(AviMMgrCard, ACommandInterruptsAStillPreLoadAndTellsWhetherItMayStartAgain) {
    StartCard("avimmgr-preload", 16, 32);
    AviMMgr* m = Made(3);
    char drive[3] = {fsystest::mount("/dev/vx"), ':', '\0'};
    ASSERT_EQ(m->Mount(drive), ER_OK);
    ASSERT_EQ(m_done.Wait(), 1u);
    ASSERT_EQ(State(), MMgrState::Mount);
    MsmIf* msm = m->GetMsm();
    PreLoadHeard heard;
    heard.mmgr = m;
    m->SetFeaCallbackFunc(&avi_test_preload_fea, 0, &heard);
    m->SetCallbackFunc(&avi_test_preload_general, 0, &heard);

    const UInt32 kEnable = MMgrId::EVT_PRE_LOAD_STILL_RESTART_ENABLE, kDisable = MMgrId::EVT_PRE_LOAD_STILL_RESTART_DISABLE;
    struct Case {
        const char* what;
        UInt32 dcfLoad, stillManage, aviLoad, reads;
        UInt32 restart;
    } const kCases[] = {
        {"DCF loaded, stills not in the AV index", 1, 0, 0, 0, kEnable},
        {"a read running", 1, 0, 0, 1, kEnable},
        {"stills in a loaded AV index", 1, 1, 1, 0, kEnable},
        {"stills in an AV index not loaded", 1, 1, 0, 0, kDisable},
        {"DCF not loaded", 0, 0, 0, 0, kDisable},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        msm->SetDcfLoad(c.dcfLoad);
        msm->SetAviStillManage(c.stillManage);
        msm->SetAviLoad(c.aviLoad);
        m->AddRunCounts(static_cast<int>(c.reads), 0);
        heard.events.clear();
        m->SetPreLoadStill();
        ASSERT_EQ(m->GetInhInfo(), ER_OK);
        ASSERT_EQ(heard.restart.Wait(60000), 1u);
        std::vector<UInt32> want = {MMgrId::EVT_PRE_LOAD_STILL_END, MMgrId::CB_GET_INH_INFO, c.restart};
        EXPECT_EQ(heard.events, want);
        EXPECT_EQ(heard.breakIdInCompletion, MMgrId::CMD_GET_INH_INFO);
        // Cleared once the command has ended, right after the restart event.
        for (int i = 0; i < 1000 && m->GetPreLoadBreakCmdId() != 0; ++i) MprUtil_SleepMilli(1);
        EXPECT_EQ(m->GetPreLoadBreakCmdId(), 0u);
        m->AddRunCounts(-static_cast<int>(c.reads), 0);
    }

    // Without a pre-load a command sends none of the three events (the second command runs
    // only after the first one's handler has ended).
    heard.completion.Wait(0);
    heard.events.clear();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(m->GetInhInfo(), ER_OK);
        ASSERT_EQ(heard.completion.Wait(60000), 1u);
        while (m->IsBusy()) MprUtil_SleepMilli(10);
    }
    EXPECT_EQ(heard.events, (std::vector<UInt32>{MMgrId::CB_GET_INH_INFO, MMgrId::CB_GET_INH_INFO}));

    // On a medium no longer mounted the pre-load may not start again.
    msm->SetDcfLoad(1);
    msm->SetAviStillManage(0);
    ASSERT_EQ(m->Unmount(), ER_OK);
    ASSERT_EQ(heard.completion.Wait(60000), 1u);
    while (m->IsBusy()) MprUtil_SleepMilli(10);
    heard.events.clear();
    m->SetPreLoadStill();
    ASSERT_EQ(m->GetInhInfo(), ER_OK);
    ASSERT_EQ(heard.restart.Wait(60000), 1u);
    std::vector<UInt32> want = {MMgrId::EVT_PRE_LOAD_STILL_END, MMgrId::CB_GET_INH_INFO, kDisable};
    EXPECT_EQ(heard.events, want);
}

}  // namespace avi_mmgr_test

namespace avi_mmgr_test {

// The accessor's state questions follow the index's state; without a control object every
// answer is no, and destroying the control leaves the accessor without one.
TEST(AviMMgrAviAcsr, TheIndexStatesAnswerUsableOrRepairAndDestroyLetsTheControlGo) {
    struct StateAviCtrl : AviCtrl {
        UInt32 state = 0;
        StateAviCtrl() {
            DscInitParam p = avi_test_card_index();
            Create(&p);
        }
        UInt32 GetAviState() override { return state; }
    };
    MsmAvi msm;
    MMgrAviAcsr acsr(&msm);
    EXPECT_FALSE(acsr.IsAviUsableState());
    EXPECT_FALSE(acsr.HasSalvageMovieContent());
    EXPECT_EQ(acsr.DestroyAvIndex(), ER_OK) << "nothing to destroy";
    auto* ctrl = new StateAviCtrl();
    acsr.SetAviCtrl(ctrl);
    const struct {
        UInt32 state;
        bool usable, repair;
    } kRows[] = {{0, false, true}, {1, true, false}, {2, false, false}, {3, false, true}, {6, false, true},
                 {7, true, false}, {8, true, false}, {9, false, false}};
    for (const auto& row : kRows) {
        ctrl->state = row.state;
        EXPECT_EQ(acsr.IsAviUsableState(), row.usable) << row.state;
        EXPECT_EQ(acsr.IsAviRepairState(), row.repair) << row.state;
    }
    EXPECT_FALSE(acsr.HasSalvageMovieContent()) << "an index without a salvage order";
    EXPECT_EQ(acsr.DestroyAvIndex(), ER_OK);
    EXPECT_EQ(acsr.GetAviCtrl(), nullptr);
    EXPECT_FALSE(acsr.IsAviUsableState());
}

// A movie's length in its time scale becomes milliseconds rounded down, in 64 bits; a time
// scale of 0 (or a result beyond 32 bits) converts nothing.
TEST(AviMMgrMovieTime, TheTimeScaleConversionRoundsDownAndRefusesAZeroScale) {
    const struct {
        UInt32 value, scale, multiplier, rc, out;
    } kRows[] = {{90000, 90000, 1000, 0, 1000},         {89999, 90000, 1000, 0, 999},
                 {0xFFFFFFFF, 90000, 1000, 0, 47721858}, {100, 0, 1000, 1, 7},
                 {0xFFFFFFFF, 1, 1000, 1, 7}};
    for (const auto& row : kRows) {
        UInt32 out = 7;
        EXPECT_EQ(Mp4libIf::ScaleTime(row.value, row.scale, row.multiplier, &out), row.rc) << row.value;
        EXPECT_EQ(out, row.out) << row.value << " / " << row.scale;
    }
}

}  // namespace avi_mmgr_test
