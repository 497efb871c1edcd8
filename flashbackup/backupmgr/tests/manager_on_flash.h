// The backup manager on the simulated flash for the cases of its users: the flash added to
// a machine another fixture made, the manager started, users registered whose base data
// is none of their own, and the base files of chosen operation modes written.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "flashbackup/backupmgr/backup_mgr.h"
#include "flashbackup/engine/tests/flash_machine.h"

namespace backuptest {

struct ManagerOnFlash {
    using Pair = std::pair<UInt32, UInt32>;
    static UInt32 NoBaseData(void*) { return 0; }

    // users: {user ID, media ID}; bases: {operation mode, media ID}.
    void Start(std::initializer_list<Pair> users, std::initializer_list<Pair> bases = {}) {
        flash.add();
        BackupMgr::ForcedClearAllSectors();
        BackupMgr::Init();
        for (const Pair& u : users) {
            ASSERT_EQ(BackupMgr::EntryWriteBaseDataFunction(u.first, &NoBaseData, nullptr, u.second), 0u);
            registered.push_back(u);
        }
        for (const Pair& b : bases) ASSERT_EQ(BackupMgr::InitBackupData(b.first, b.second), 0u) << b.first << " " << b.second;
    }
    // The flash as it stands at a power cut (what it holds when the power comes back).
    static sim::onenand::Snapshot& CutContents() {
        static sim::onenand::Snapshot contents;
        return contents;
    }
    static void CutFlash() { CutContents() = sim::onenand::snapshot(); }
    // Power off and on: the flash keeps what it holds (as CutFlash took it, when it did), its
    // driver and the manager start again on it and the users are registered again.
    void PowerCycle() {
        for (const Pair& u : registered) BackupMgr::DeleteWriteBaseDataFunction(u.first, u.second);
        FlashLib::Abandon();
        if (flash.loaded) { ASSERT_EQ(klib::rmmod("corehub2_drv"), 0); }
        flash.loaded = false;
        sim::onenand::clear_faults();
        if (CutContents()) sim::onenand::restore(CutContents());
        CutContents().reset();
        sim::onenand::power_cycle();
        ASSERT_EQ(fbtest::load_flash_driver(), 0);
        flash.loaded = true;
        ASSERT_EQ(FlashLib::Init(), 0u);
        BackupMgr::Init();
        for (const Pair& u : registered)
            ASSERT_EQ(BackupMgr::EntryWriteBaseDataFunction(u.first, &NoBaseData, nullptr, u.second), 0u);
    }
    // The manager ends with the flash: a later machine's case that starts no manager finds
    // none (no journal), as at a power-on.
    void Stop() {
        for (const Pair& u : registered) BackupMgr::DeleteWriteBaseDataFunction(u.first, u.second);
        registered.clear();
        flash.remove();
        BackupMgr::End();
    }

    fbtest::BackupFlash flash;
    std::vector<Pair> registered;
};

}  // namespace backuptest
