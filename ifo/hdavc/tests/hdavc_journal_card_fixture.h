// The journalled card the journal, restore and recording-journal cases share: a FAT card in
// a fresh machine, the database's instance list, the backup store on the simulated flash
// (its journal sectors), the front end made afresh by each load, and the console's output
// kept and shown when a case fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace hdavctest {

class JournalledCardTest : public dfstest::CardTest {
protected:
    explicit JournalledCardTest(const char* machine) : m_machine(machine) {}
    void SetUp() override { Start(); }
    void TearDown() override {
        Stop();
        if (HasFailure()) std::fputs(m_output.c_str(), stderr);
    }
    void Start() {
        StartCard(m_machine, 32, 64);
        dfs = MountedClient();
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
        if (m_journal)
            m_backup.Start({{16, 3}}, {{4, 3}});
        else
            m_backup.Start({});
        testing::internal::CaptureStdout();
    }
    void Stop() {
        api.reset();
        m_output += testing::internal::GetCapturedStdout();
        m_backup.Stop();
        CardTest::TearDown();
    }
    // The medium loaded by a new front end, a camera of the 50 Hz system or not (the virtual
    // video resolution of the recordings these cases make set with it).
    void LoadAs(bool pal, bool virtualResolution) {
        api.reset();
        api.reset(new hdAvcIfo_If(nullptr, 2));
        if (pal) { ASSERT_EQ(api->SetTvSystemOfDevice(1), 0u); }
        if (virtualResolution) { ASSERT_EQ(api->SetVirtualVideoResolution(1), 0u); }
        // As the media manager loads a medium: from the journal, else from the card's files,
        // whose base data then starts the journal.
        if (api->Load(dfs, 0, 2) == 0) return;
        ASSERT_EQ(api->Load(dfs, 1, 2), 0u);
        if (m_journal) { ASSERT_EQ(BackupMgr::InitBackupData(BackupMgr::kModeAvcHd, 3), 0u); }
    }
    hdAvcIfo* Front() { return api->GetSequence()->GetLib()->GetHdAvcIfo(); }
    // The camera started again after a power cut: its front end and the card's client gone
    // (nothing more reaches the card), the card taken out as the cut left it and put in
    // again; the flash (and its journal) as the cut left it.
    void RestartAfterPowerCut() {
        api.reset();
        m_backup.PowerCycle();
        if (mp_client != nullptr) mp_client->Unmount(1);
        delete mp_client;
        mp_client = nullptr;
        fsystest::eject(sim::CardKind::Vx);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        dfs = MountedClient();
    }
    // The card passes fsck.fat.
    void Clean() {
        std::string out;
        EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    }

    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
    std::unique_ptr<hdAvcIfo_If> api;
    std::string m_output;
    bool m_journal = true;  // the database's journal on the flash (the backup store's user 16)

private:
    const char* m_machine;
};

}  // namespace hdavctest
