/*
 * Runs the whole-database operations by directing the database object, its tools and the file and
 * backup objects held by the common object. The constructor makes an index, and Format and Unload
 * drop the set and make a new one, so the other methods have one to work on between discs. Results
 * travel as return codes: most multi-step methods guard each step with rc == 0, so the first
 * failure skips the steps that depend on it and is the one returned. A file system passed to a
 * method is set on the shared file object, and Unload later relies on the one already set there.
 */
#include "ifo/hdavc/IF/hdavc_general.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"

namespace {
constexpr const char* kGeneralSource = "./IF/hdAvcIfo_General";
constexpr UInt32 kGeneralNotFound = 0xa0810005;
constexpr UInt32 kGeneralNoIndex = 0xa0100006;
constexpr UInt32 kGeneralBdDevice = 4;

// Entries of a directory of the backup tree, `extra` added; a directory that is not there
// adds nothing.
UInt32 general_count_entries(hdAvcIfo_File& file, const char* path, UInt32 extra, UInt32* count) {
    // Adds to the caller's running total only on success, so a failure leaves it as it was. The
    // file object's current directory is changed as a side effect.
    UInt32 rc = file.ChdirWithChk(path);
    if (rc == kGeneralNotFound) return 0;
    UInt32 entries = 0;
    if (rc == 0) rc = file.GetDirEntryCount(&entries);
    if (rc == 0) *count += entries + extra;
    return rc;
}
}  // namespace

hdAvcIfo_General::hdAvcIfo_General(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
    : mp_common(common), mp_db(db), mp_tools(tools), m_cancel(0) {
    // A constructor cannot return the code, so a failure is only logged; the name methods
    // therefore test HasIndex first.
    HDAVC_DB_LOGGED(kGeneralSource, mp_db->CreateIndex());
}

hdAvcIfo_General::~hdAvcIfo_General() { HDAVC_DB_LOGGED(kGeneralSource, mp_db->ReleaseIndex()); }

UInt32 hdAvcIfo_General::GetMediaName(UInt8* charSet, char* name) {
    if (charSet == nullptr || name == nullptr) return HDAVC_DB_LOGGED(kGeneralSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kGeneralSource, kGeneralNoIndex);
    // Byte 0 holds the character set, byte 1 the length and the text starts at byte 2; 2 + 255
    // bytes fit the longest name.
    UInt8 record[257] = {};
    UInt32 rc = mp_db->GetIndex()->GetExtData()->GetUIAppInfo()->GetHdavcName(record);
    if (rc != 0) return HDAVC_DB_LOGGED(kGeneralSource, rc);
    *charSet = record[0];
    std::memcpy(name, record + 2, record[1]);
    // The caller's buffer needs room for 256 bytes: a length of 255 puts this zero at name[255].
    name[record[1]] = 0;
    return 0;
}

UInt32 hdAvcIfo_General::SetMediaName(UInt8 charSet, const char* name) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kGeneralSource, kGeneralNoIndex);
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    UInt32 rc = HDAVC_DB_LOGGED(kGeneralSource, index.GetExtData()->GetUIAppInfo()->SetHdavcName(charSet, name));
    // Runs only once the index has taken the name; if this step fails, the index still keeps the
    // new name.
    if (rc == 0) rc = HDAVC_DB_LOGGED(kGeneralSource, mp_common->mp_backup->SetMediaName(charSet, name));
    // The next flush writes the index whatever the name's fate.
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_General::RenameDirectory(dfs_If* fileSystem) {
    hdAvcIfo_File& file = *mp_common->mp_file;
    file.SetDfsIf(fileSystem);
    UInt32 rc = HDAVC_DB_LOGGED(kGeneralSource, file.ChdirWithChk("\\"));
    UInt32 status[2] = {};
    if (rc == 0) rc = file.GetFileEntryStatus(file.GetAvchdPath(), status);
    if (rc == 0) {
        // Reuses the status words, since the first lookup only had to show that the source exists.
        // Word 0 is nonzero for a plain file, which picks Remove over RmDir below.
        rc = file.GetFileEntryStatus(file.GetAvchdBkPath(), status);
        if (rc == 0) {
            // An old backup goes first, a read-only one made writable.
            if (status[1] == 0) rc = HDAVC_DB_LOGGED(kGeneralSource, file.Chmod(file.GetAvchdBkPath(), false));
            if (rc == 0)
                rc = status[0] != 0 ? file.Remove(file.GetAvchdBkPath()) : file.RmDir(file.GetAvchdBkPath(), true);
            HDAVC_DB_LOGGED(kGeneralSource, rc);
        } else if (rc == kGeneralNotFound) {
            // No old backup is the normal case; without this reset the rename would be skipped.
            rc = 0;
        }
        // The file system renames within a folder: the new name is the backup's last part.
        const char* bkPath = file.GetAvchdBkPath();
        // For a path such as "\\X\\Y" this finds the last backslash and the name passed on is "Y";
        // a path without one is used whole.
        const char* bkName = std::strrchr(bkPath, '\\');
        if (rc == 0)
            rc = HDAVC_DB_LOGGED(kGeneralSource, file.Rename(file.GetAvchdPath(), bkName != nullptr ? bkName + 1 : bkPath));
    }
    return rc == kGeneralNotFound ? 0 : HDAVC_DB_LOGGED(kGeneralSource, rc);
}

UInt32 hdAvcIfo_General::GetRenameDirTime(dfs_If* fileSystem, UInt32* time) {
    if (time == nullptr) return HDAVC_DB_LOGGED(kGeneralSource, hdavc_db::kBadArgument);
    hdAvcIfo_File& file = *mp_common->mp_file;
    file.SetDfsIf(fileSystem);
    UInt32 rc = HDAVC_DB_LOGGED(kGeneralSource, file.ChdirWithChk("\\"));
    UInt32 count = 0;
    UInt32 status[2] = {};
    // Kept apart from rc so that a missing backup is not taken for a failure.
    UInt32 look = rc == 0 ? file.GetFileEntryStatus(file.GetAvchdBkPath(), status) : rc;
    if (rc == 0 && look == 0 && status[0] != 0) {
        count = 1;  // a file in the backup's place
    } else if (rc == 0 && (look == 0 || look == kGeneralNotFound)) {
        // The extras are 2 here and 1 for each folder below. With 10, 3, 4 and 5 entries the count
        // is 12 + 4 + 5 + 6 = 27.
        rc = general_count_entries(file, file.GetAvchdBkBdmvPath(), 2, &count);
        for (const char* path : {file.GetAvchdBkPlayListPath(), file.GetAvchdBkClipInfPath(), file.GetAvchdBkStreamPath()})
            if (rc == 0) rc = general_count_entries(file, path, 1, &count);
        HDAVC_DB_LOGGED(kGeneralSource, rc);
    } else if (rc == 0) {
        rc = HDAVC_DB_LOGGED(kGeneralSource, look);
    }
    if (rc != 0) return rc;
    // The result is a tenth of the product, rounded down, plus one: 27 entries at a factor of 4
    // give 118 / 10 = 11, and no entries give 1.
    const UInt32 perEntry = hdAvcIfo_Param::GetMenuFactor(mp_common->mp_config->GetRecordingDevice());
    *time = (count * perEntry + 10) / 10;
    return 0;
}

UInt32 hdAvcIfo_General::Format(dfs_If* fileSystem) {
    hdAvcIfo_File& file = *mp_common->mp_file;
    file.SetDfsIf(fileSystem);
    // The old set must go before the new index and movie object are made, as both are filled in
    // before FormatDatabase runs.
    UInt32 rc = HDAVC_DB_LOGGED(kGeneralSource, mp_db->ReleaseAll(true));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kGeneralSource, mp_db->CreateIndex());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kGeneralSource, mp_db->CreateMovieObject());
    if (rc == 0) mp_db->GetIndex()->RebuildTitles();
    if (rc == 0) rc = HDAVC_DB_LOGGED(kGeneralSource, mp_tools->FormatDatabase());
    // Done after a failure too, so the movie object does not outlive the format; its own error
    // counts only when nothing failed earlier.
    if (mp_db->HasMovieObject()) {
        UInt32 released = HDAVC_DB_LOGGED(kGeneralSource, mp_db->ReleaseMovieObject());
        if (rc == 0) rc = released;
    }
    if (rc == 0 && !mp_common->mp_config->IsEcmaFileName()) {
        for (const char* path : {file.GetPlayListPath(), file.GetClipInfPath(), file.GetStreamPath()})
            if (rc == 0) rc = HDAVC_DB_LOGGED(kGeneralSource, file.MkdirWithChk(path));
        // Set only when all three folders were made.
        if (rc == 0) mp_common->mp_backup->SetStreamDirExist(true);
    }
    return rc;
}

UInt32 hdAvcIfo_General::LoadDisc(dfs_If* fileSystem) {
    mp_common->mp_file->SetDfsIf(fileSystem);
    return HDAVC_DB_LOGGED(kGeneralSource, mp_tools->OpenDatabase());
}

UInt32 hdAvcIfo_General::Unload(UInt32 keepFiles) {
    UInt32 rc = 0;
    if (keepFiles == 0) {
        rc = HDAVC_DB_LOGGED(kGeneralSource, mp_tools->FlushDB(true));
        hdAvcIfo_File& file = *mp_common->mp_file;
        if (rc == 0 && file.HasDfsIf() != 0) rc = HDAVC_DB_LOGGED(kGeneralSource, file.ChdirWithChk("\\"));
    }
    // Runs even when the flush failed, so changes not yet written are then lost from memory.
    UInt32 dropped = HDAVC_DB_LOGGED(kGeneralSource, mp_db->ReleaseAll(true));
    if (rc == 0) rc = dropped;
    UInt32 created = HDAVC_DB_LOGGED(kGeneralSource, mp_db->CreateIndex());
    if (rc == 0) rc = created;
    // Reached on every path, so the backup object's state does not carry over to the next disc.
    mp_common->mp_backup->Reset();
    return rc;
}

UInt32 hdAvcIfo_General::IsExistBDAVStructure(dfs_If* fileSystem) {
    // Once the index has left its initial state the answer comes from the backup object, and the
    // file system argument is ignored.
    if (mp_db->HasIndex() && mp_db->GetIndex()->GetStatus()->GetStatus() != hdAvcIfo_Status::kInitial)
        return mp_common->mp_backup->IsBdavStructureExist() ? 1 : 0;
    if (mp_common->mp_config->GetRecordingDevice() != kGeneralBdDevice) return 0;
    hdAvcIfo_File& file = *mp_common->mp_file;
    if (fileSystem != nullptr) file.SetDfsIf(fileSystem);
    // Only the not-found code gives 0; any other result of the directory change counts as present.
    return file.ChdirWithChk(file.GetBdavPath()) == kGeneralNotFound ? 0 : 1;
}

UInt32 hdAvcIfo_General::IsExistDBStructure() {
    // Having no index at all also gives 1; only an index marked not found gives 0.
    return mp_db->HasIndex() && mp_db->GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kNotFound ? 0 : 1;
}
