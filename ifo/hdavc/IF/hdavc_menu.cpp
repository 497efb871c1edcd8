/*
 * Takes menu playlists, backup files and their folders off a medium, estimates the time for it,
 * and answers whether it is due or whether a menu can be made. Restructure runs as a chain of
 * result codes in which a failure skips the steps after it, and it changes an exist flag of the
 * backup object only once the matching folder work has succeeded. The structure queries read those
 * same flags together with the index tables, so their answers follow what Restructure has
 * achieved.
 */
#include "ifo/hdavc/IF/hdavc_menu.h"

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"

namespace {
constexpr const char* kMenuSource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuNotFound = 0xa0810005;
constexpr UInt32 kMenuBdDevice = 4;
constexpr UInt32 kMenuMaxClips = 4000;
}  // namespace

// The mask clears the bits below the alignment, which needs a nonzero power of two: with 2048,
// 0xffffffff % 2048 is 2047 and the mask is 0xfffff800. It is computed from m_copyAlignment, so
// that member must stay declared before the mask.
hdAvcIfo_Menu::hdAvcIfo_Menu(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
    : mp_common(common),
      mp_db(db),
      mp_tools(tools),
      m_copyAlignment(hdAvcIfo_Param::GetMenuSectorSize()),
      m_copyAlignmentMask(~(0xffffffffu % m_copyAlignment)),
      m_copyBatchFiles(hdAvcIfo_Param::GetMenuPageLimit()),
      mp_segments(new hdAvcIfo_MenuSegments) {}

hdAvcIfo_Menu::~hdAvcIfo_Menu() = default;

UInt32 hdAvcIfo_Menu::Restructure() {
    Backup& backup = *mp_common->mp_backup;
    hdAvcIfo_File& file = *mp_common->mp_file;
    hdAvcIfo_Config& config = *mp_common->mp_config;
    UInt32 rc = HDAVC_DB_LOGGED(kMenuSource, backup.DeleteMenuFilesStart());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuSource, mp_db->DeleteFirstPlaybackPlayLists());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuSource, mp_db->DeleteTopMenuPlayLists());
    // Removes a directory below BDMV; not there counts as removed.
    auto remove = [&](const char* path, bool recursive) {
        // Entering the BDMV folder first makes a removal independent of the folder the previous
        // step left current.
        UInt32 r = file.ChdirWithChk(file.GetBdmvPath());
        if (r == 0) r = file.RmDir(path, recursive);
        return r == kMenuNotFound ? 0 : HDAVC_DB_LOGGED(kMenuSource, r);
    };
    // The recursive removal takes the folder along with its files, so both flags are cleared and
    // the left-over folder branch below finds nothing to do.
    if (rc == 0 && backup.IsBackupFilesExist() && (rc = remove(file.GetBackupPath(), true)) == 0) {
        backup.SetBackupDirExist(false);
        backup.SetBackupFilesExist(false);
        mp_db->SetBackupFilesExist(0);
    }
    if (rc == 0 && config.IsEcmaFileName()) {
        if ((rc = HDAVC_DB_LOGGED(kMenuSource, file.MkdirWithChk(file.GetBackupPath()))) == 0)
            backup.SetBackupDirExist(true);
    } else if (rc == 0 && backup.IsBackupDirExist()) {
        if ((rc = remove(file.GetBackupPath(), false)) == 0) backup.SetBackupDirExist(false);
    }
    // Clearing the directory flag here is what makes the block further down create the BD-RE
    // directories again.
    if (rc == 0 && config.GetRecordingDevice() == kMenuBdDevice && (rc = remove(file.GetMetaPath(), true)) == 0) {
        backup.SetBDRE30MetaFilesExist(false);
        backup.SetBDRE30DirExist(false);
    }
    for (const char* path : {file.GetPlayListPath(), file.GetClipInfPath(), file.GetStreamPath()})
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuSource, file.MkdirWithChk(path));
    if (rc == 0) backup.SetStreamDirExist(true);
    // Entered even after an earlier failure: nothing is created then, but the index is still
    // marked updated before the code is returned.
    if (!backup.IsBDRE30DirExist()) {
        if (rc == 0 && (rc = HDAVC_DB_LOGGED(kMenuSource, mp_tools->CreateBdRe30Dirs())) == 0)
            backup.SetBDRE30DirExist(true);
        if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        if (rc != 0) return rc;
    }
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuSource, backup.WriteHdAvcStatus());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuSource, backup.DeleteMenuFilesEnd());
    return rc;
}

UInt32 hdAvcIfo_Menu::GetRestructureTime(UInt32* time) {
    if (time == nullptr) return HDAVC_DB_LOGGED(kMenuSource, hdavc_db::kBadArgument);
    hdAvcIfo_File& file = *mp_common->mp_file;
    UInt32 count = 0, rc = 0;
    for (const char* path : {file.GetBackupPath(), file.GetBackupPlayListPath(), file.GetBackupClipInfPath()}) {
        // Without this interface nothing is counted and the estimate is the base alone.
        if (file.HasDfsIf() == 0) break;
        UInt32 entries = 0;
        rc = file.ChdirWithChk(path);
        if (rc == kMenuNotFound) {
            rc = 0;
            continue;
        }
        if (rc == 0) rc = file.GetDirEntryCount(&entries);
        if (rc != 0) return HDAVC_DB_LOGGED(kMenuSource, rc);
        count += entries;
    }
    // With 24 entries, a factor of 5 and a base of 100, the result is (120 + 100) / 10 = 22; the
    // division rounds down.
    const UInt32 device = mp_common->mp_config->GetRecordingDevice();
    *time = (count * hdAvcIfo_Param::GetMenuFactor(device) + hdAvcIfo_Param::GetMenuBase(device)) / 10;
    return 0;
}

UInt32 hdAvcIfo_Menu::IsNeedRestructureMenu() {
    Backup& backup = *mp_common->mp_backup;
    if (mp_db->HasIndex()) {
        hdAvcIfo_TableOfPLs& table = *mp_db->GetIndex()->GetExtData()->GetTable();
        if (table.FirstCount() != 0 || table.TopCount() != 0) return 1;
    }
    if (backup.IsBackupFilesExist()) return 1;
    // Restructure keeps a backup folder under ECMA file names, so the folder alone calls for a
    // restructure only without them.
    return !mp_common->mp_config->IsEcmaFileName() && backup.IsBackupDirExist() ? 1 : 0;
}

UInt32 hdAvcIfo_Menu::IsStructureChangeNeeded() {
    Backup& backup = *mp_common->mp_backup;
    if (!backup.IsBDRE30DirExist() || backup.IsBDRE30MetaFilesExist()) return 1;
    return IsNeedRestructureMenu();
}

UInt32 hdAvcIfo_Menu::CanMakeMenu() {
    if (!mp_db->HasIndex()) return 0;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    const hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    // Valid and invalid clips count together: a sum of 3999 still allows a menu, 4000 does not.
    return ext.GetRemainNumberCount(3) != 0 && maker.GetClipCount() + maker.GetInvalidClipCount() < kMenuMaxClips ? 1 : 0;
}

UInt32 hdAvcIfo_Menu::NotBuilt(UInt32 line) const {
    hdAvcIfo_Log::LogError(kMenuSource, line, hdavc::kNotSupported);
    return hdavc::kNotSupported;
}
