#include "ifo/hdavc/IF/hdavc_restore.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"

namespace {
constexpr const char* kRestoreSource = "./IF/hdAvcIfo_Restore";
constexpr UInt32 kRestoreNoObject = 0xa0100006;
constexpr UInt32 kRestoreNoEntry = 0xa0510002;
}  // namespace

hdAvcIfo_Restore::hdAvcIfo_Restore(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb,
                                   hdAvcIfo_DBTools* tools)
    : mp_common(common), mp_db(db), mp_dubDb(dubDb), mp_tools(tools), m_restoreState(kInit), m_recoveryFailed(0),
      m_writeOnceMedia(1) {}

UInt32 hdAvcIfo_Restore::LoadFromFlash(dfs_If* fileSystem) {
    mp_common->mp_file->SetDfsIf(fileSystem);
    UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->OpenDatabase());
    SetReadFromFiles(rc == 0);
    return rc;
}

void hdAvcIfo_Restore::SetReadFromFiles(bool read) {
    m_restoreState = read ? kStop : kInit;
    m_recoveryFailed = 0;
}

UInt32 hdAvcIfo_Restore::ReloadRealPlayList() {
    if (!mp_db->HasIndex()) return 0;
    UInt16 index = 0;
    char name[6] = {};
    UInt32 rc = mp_db->GetIndex()->GetExtData()->GetTable()->GetLatestType1Title(&index, name);
    if (rc == kRestoreNoEntry) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
    if (mp_db->IsPlayListExist(0) && std::memcmp(mp_db->GetPlayList(0)->GetName(), name, 5) == 0) return 0;
    rc = mp_tools->LoadPlayList(0, name);
    return rc == kRestoreNoEntry ? 0 : HDAVC_DB_LOGGED(kRestoreSource, rc);
}

bool hdAvcIfo_Restore::UnWrittenDataExist() const { return mp_db->IsAnyUpdated(); }

UInt32 hdAvcIfo_Restore::GetLastClpiLength(UInt64* fs, UInt64* ifo) {
    *fs = 0;
    *ifo = 0;
    if (!mp_db->HasIndex() || mp_db->GetIndex()->GetExtData()->GetTable()->TitleCount() == 0) return 0;
    if (!mp_db->IsPlayListExist(0)) return HDAVC_DB_LOGGED(kRestoreSource, kRestoreNoObject);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    if (pl.GetPlayItemCount() == 0) return 0;
    const UInt32 last = pl.GetPlayItemCount() - 1;
    char name[16] = {};
    UInt32 rc = pl.GetClipName(last, name);
    if (rc != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
    if (!mp_db->IsClipInfoExist(last)) return HDAVC_DB_LOGGED(kRestoreSource, kRestoreNoObject);
    hdAvcIfo_File& file = *mp_common->mp_file;
    mp_common->mp_file->AppendStreamExt(name);
    if ((rc = file.ChdirWithChk(file.GetStreamPath())) == 0) rc = file.GetFileLength(name, fs);
    if (rc != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
    *ifo = static_cast<UInt64>(mp_db->GetClipInfo(last)->GetNumberOfSourcePackets()) * 192;
    hdAvcIfo_Mon::ErrStr("GetLastClpiLength(fs:");
    hdAvcIfo_Mon::ErrDec(static_cast<UInt32>(*fs));
    hdAvcIfo_Mon::ErrStr("/ifo:");
    hdAvcIfo_Mon::ErrDec(static_cast<UInt32>(*ifo));
    hdAvcIfo_Mon::ErrStrLn(")");
    return 0;
}

UInt32 hdAvcIfo_Restore::IsNeedRecovery() {
    if (!mp_db->HasIndex() || mp_db->GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kInitial) return 0;
    if (m_restoreState != kStop) return 1;
    UInt64 fs = 0, ifo = 0;
    return GetLastClpiLength(&fs, &ifo) != 0 || fs != ifo ? 1 : 0;
}

UInt32 hdAvcIfo_Restore::Recovery() {
    mp_common->mp_backup->ClearSeamlessInfo();
    UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->FlushDB(false));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_db->LoadDB());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->SetLastClipInfoToBackup());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_common->mp_backup->ChangeSector());
    if (rc != 0) m_recoveryFailed = 1;
    return rc;
}

UInt32 hdAvcIfo_Restore::GetBuildInterruptPosition(UInt8* interrupted, DubbingPosition* position) {
    if (interrupted == nullptr || position == nullptr) return HDAVC_DB_LOGGED(kRestoreSource, hdavc_db::kBadArgument);
    *interrupted = 0;
    *position = DubbingPosition{};
    return 0;
}
