#include "ifo/hdavc/IF/hdavc_dubbing.h"

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

namespace {
constexpr const char* kDubbingSource = "./IF/hdAvcIfo_Dubbing";
}  // namespace

UInt32 hdAvcIfo_Dubbing::GetBuildDisableInfo(UInt32* flags) {
    if (flags == nullptr) return HDAVC_DB_LOGGED(kDubbingSource, hdavc_db::kBadArgument);
    UInt32 bits = 0;
    Backup& backup = *mp_common->mp_backup;
    if (mp_common->mp_file->HasDfsIf() == 0 || !mp_db->HasIndex()) {
        bits |= 1u << 1;
    } else {
        hdAvcIfo_Index& index = *mp_db->GetIndex();
        hdAvcIfo_IndexExtData& ext = *index.GetExtData();
        UInt8 is60 = 0, is50 = 0;
        if (ext.GetUIAppInfo()->GetFlags(&is60, &is50, nullptr) == 0 &&
            (mp_common->mp_config->Is50Hz() ? is60 : is50) != 0)
            bits |= 1u << 0;
        if (ext.GetTable()->FirstCount() != 0 || ext.GetTable()->TopCount() != 0) bits |= 1u << 2;
        if (index.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate) bits |= 1u << 4;
    }
    if (backup.IsBackupFilesExist() || (!mp_common->mp_config->IsEcmaFileName() && backup.IsBackupDirExist()))
        bits |= 1u << 3;
    if (backup.IsBdavStructureExist()) bits |= 1u << 5;
    *flags = bits;
    return 0;
}
