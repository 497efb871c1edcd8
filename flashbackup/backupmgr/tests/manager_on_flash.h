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
    void Stop() {
        for (const Pair& u : registered) BackupMgr::DeleteWriteBaseDataFunction(u.first, u.second);
        registered.clear();
        flash.remove();
    }

    fbtest::BackupFlash flash;
    std::vector<Pair> registered;
};

}  // namespace backuptest
