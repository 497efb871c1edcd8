#include "ifo/hdavc/IF/hdavc_restore.h"

#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/IF/hdavc_rec.h"
#include "platform/bytes/byte_order.h"

static_assert(sizeof(ProgramStream) == 14, "a stream coding record of the journal is a program stream");
static_assert(sizeof(ClipGpsRecord) == 86, "a GPS record of the journal is the clip's record");
static_assert(sizeof(FaceRecord) == 16, "a face entry of the journal is the recorder's record");

namespace {
constexpr const char* kRestoreSource = "./IF/hdAvcIfo_Restore";
constexpr UInt32 kRestoreSectorInvalid = 0xa0100003;
constexpr UInt32 kRestoreNoObject = 0xa0100006;
constexpr UInt32 kRestoreNoEntry = 0xa0510002;
constexpr UInt32 kRestoreBadRecord = 0xa051001b;
constexpr UInt32 kRestoreInconsistent = 0xa0800001;
constexpr UInt32 kRestoreNotFound = 0xa0810005;

// The object whose base-data writer the backup service holds for a media id: a registration
// replaces the one before it, so only the last one's owner takes it back.
struct RestoreRegistration {
    UInt32 mediaId;
    const void* owner;
};
RestoreRegistration g_restoreRegistrations[8] = {};

void restore_registered(UInt32 mediaId, const void* owner) {
    RestoreRegistration* free = nullptr;
    for (RestoreRegistration& r : g_restoreRegistrations) {
        if (r.owner != nullptr && r.mediaId == mediaId) {
            r.owner = owner;
            return;
        }
        if (r.owner == nullptr && free == nullptr) free = &r;
    }
    if (free != nullptr) *free = {mediaId, owner};
}

// Whether `owner` still holds the registration of the media id; it is forgotten.
bool restore_unregistered(UInt32 mediaId, const void* owner) {
    for (RestoreRegistration& r : g_restoreRegistrations) {
        if (r.owner == owner && r.mediaId == mediaId) {
            r.owner = nullptr;
            return true;
        }
    }
    return false;
}
}  // namespace

hdAvcIfo_Restore::hdAvcIfo_Restore(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb,
                                   hdAvcIfo_DBTools* tools)
    : mp_common(common), mp_db(db), mp_tools(tools), mp_dubDb(dubDb), mp_registeredFile(nullptr),
      m_restoreState(kInit), m_fileOpenCnt(0), m_fileCloseCnt(0), m_chapStartCnt(0), m_chapEndCnt(0),
      m_recoveryFailed(0), m_closeFailed(0), m_deleteChapId(0), m_deleteCount(0), m_startPosition(0), m_endPosition(0),
      m_clipEntryUpdate{}, m_ngClipTable{}, m_buildLoaded(0), m_dstRealPlayLists(0), m_dstPlayItems(0), m_dstMarks(0),
      m_dstClipEntriesAtStart(0), m_dstClipEntriesNow(0), m_dstKeepClipEntries(0), m_dstKeepPlayLists(0),
      m_nameWork{}, m_build_last_ep_index(0), m_build_num_of_spn(0),
      m_buildResume{}, m_buildInterrupt{}, m_divideUpdateStatus(0), m_divideResume{}, m_writeOnceMedia(1),
      m_readFailed(false) {
    ClearJournalState();
    Backup& backup = *mp_common->mp_backup;
    backup.ClearSeamlessInfo();
    backup.SetFlashReloadCallback(WrapFlashReload, this);
    backup.SetFlashReloadDstMediaCallback(WrapFlashReloadDstMedia, this);
    backup.SetWriteBaseDataCallback(WrapEntryWriteBaseDataFunction, this);
    mp_registeredFile = mp_common->mp_file;
    if (mp_registeredFile->EntryWriteBaseDataFunction(WrapInitBackupData, this) != 0) backup.SetError(true);
    else RememberRegistration(mp_registeredFile);
}

hdAvcIfo_Restore::~hdAvcIfo_Restore() {
    Backup& backup = *mp_common->mp_backup;
    backup.SetFlashReloadCallback(nullptr, nullptr);
    backup.SetFlashReloadDstMediaCallback(nullptr, nullptr);
    backup.SetWriteBaseDataCallback(nullptr, nullptr);
    // A newer object of the same medium keeps its writer.
    if (mp_registeredFile != nullptr && restore_unregistered(mp_registeredFile->GetBackupMediaId(), this))
        mp_registeredFile->ClearWriteBaseDataFunction();
}

void hdAvcIfo_Restore::RememberRegistration(hdAvcIfo_File* file) { restore_registered(file->GetBackupMediaId(), this); }

UInt32 hdAvcIfo_Restore::LoadFromFlash(dfs_If* fileSystem) {
    mp_common->mp_file->SetDfsIf(fileSystem);
    // The flash load only replays a journal. A sector that does not begin with the base data
    // (none written for this medium yet, or no sector at all) cannot rebuild the set: the
    // load is refused, so that the media manager loads the medium from its files and writes
    // the base data that starts its journal.
    if (!JournalHasBaseData()) return HDAVC_DB_LOGGED(kRestoreSource, kRestoreSectorInvalid);
    // A database write a power cut ended leaves the files as they were or as they were meant
    // to be, as a load from the files would, before the journal rebuilds the set over them.
    HDAVC_DB_LOGGED(kRestoreSource, mp_db->CompleteInterruptedWrite());
    UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, ReplayJournal());
    if (rc == 0) return 0;
    // A journal written for the other recording device (the card's other layout) is refused as
    // it is: its caller loads the medium again for that device. Its files read in its place
    // would answer for a layout the journal does not describe, and before the medium's mount
    // there are none to read.
    if (rc == kDeviceMismatch) return rc;
    // A journal the replay cannot take to its end (records of a recording it cannot
    // rebuild): the medium's files, as last written, are read instead, and the recovery is
    // asked for.
    hdAvcIfo_Mon::ErrStr("LoadFromFlash: replay failed, the files are read: ");
    hdAvcIfo_Mon::ErrHexLn(8, rc);
    HDAVC_DB_LOGGED(kRestoreSource, mp_db->ReleaseAll(false));
    rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->OpenDatabase());
    const UInt32 state = m_restoreState;
    SetReadFromFiles(rc == 0);
    if (rc == 0 && state != kStop) m_restoreState = state;
    return rc;
}

void hdAvcIfo_Restore::SetReadFromFiles(bool read) {
    ClearJournalState();
    m_restoreState = read ? kStop : kInit;
}

UInt32 hdAvcIfo_Restore::ReloadRealPlayList() {
    if (!mp_db->HasIndex()) return 0;
    UInt16 index = 0;
    char name[6] = {};
    UInt32 rc = mp_db->GetIndex()->GetExtData()->GetTable()->GetLatestType1Title(&index, name);
    if (rc == kRestoreNoEntry) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
    if (mp_db->IsPlayListExist(0) && std::memcmp(mp_db->GetPlayList(0)->GetName(), name, 5) == 0) return 0;
    // A journal without base data: the slot is taken from the medium's files.
    rc = JournalHasBaseData() ? FlashReload() : mp_tools->LoadPlayList(0, name);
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
    // A slot the journal did not carry is bound from the medium.
    if (!mp_db->IsClipInfoExist(last) && mp_db->SetClipInfo(last, name) != 0)
        return HDAVC_DB_LOGGED(kRestoreSource, kRestoreNoObject);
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

namespace {
UInt16 restore_counter_pair(UInt32 a, UInt32 b) { return static_cast<UInt16>((a & 0xff) << 8 | (b & 0xff)); }
}  // namespace

bool hdAvcIfo_Restore::IsWorkState() const {
    switch (m_restoreState) {
    case kStop:
    case kFinalize:
    case kDeleteMenu:
        return false;
    default:
        return true;
    }
}

bool hdAvcIfo_Restore::IsBaseOver() {
    // A stopped recording whose records went past the base data.
    if (m_restoreState != kStop) return false;
    if (mp_common->mp_backup->GetEpCount() == 0 && !HasJournalledRecording()) return false;
    UInt8 flag = 0;
    return mp_common->mp_backup->GetBaseOverFlag(&flag) == 0 && flag != 0;
}

void hdAvcIfo_Restore::LogAnswer(UInt32 event, UInt32 answer) const {
    hdAvcIfo_Log::LogRestoreEvent(event, static_cast<UInt16>((answer & 0xff) << 8 | (m_restoreState & 0xff)),
                                  restore_counter_pair(m_fileOpenCnt, m_fileCloseCnt),
                                  restore_counter_pair(m_chapStartCnt, m_chapEndCnt));
}

UInt32 hdAvcIfo_Restore::IsNeedRecovery() {
    UInt32 answer = 0;
    if (!mp_db->HasIndex() || mp_db->GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kInitial) {
        answer = 0;
    } else if ((mp_common->mp_backup->IsSectorStatus() != 0 && FlashReload() != 0) || IsWorkState() ||
               m_closeFailed != 0) {
        // Without a valid sector there is nothing to replay: the state already held decides.
        answer = 1;
    } else if (m_fileOpenCnt != m_fileCloseCnt || m_fileOpenCnt != m_chapStartCnt || m_chapStartCnt != m_chapEndCnt) {
        answer = 1;
    } else {
        UInt64 fs = 0, ifo = 0;
        answer = GetLastClpiLength(&fs, &ifo) != 0 || fs != ifo ? 1 : 0;
    }
    if (answer == 0 && IsBaseOver()) answer = 1;
    LogAnswer(10, answer);
    return answer;
}

UInt32 hdAvcIfo_Restore::IsNeedSalvage() {
    UInt32 answer = 0;
    if (mp_common->mp_backup->IsSectorStatus() == 0) {
        answer = 0;
    } else if (IsWorkState()) {
        answer = 1;
    } else if (m_fileOpenCnt != m_fileCloseCnt || m_fileOpenCnt != m_chapStartCnt || m_chapStartCnt != m_chapEndCnt) {
        answer = 1;
    } else {
        answer = m_recoveryFailed;
        if (answer == 0 && IsBaseOver()) answer = 1;
    }
    LogAnswer(11, answer);
    return answer;
}

UInt32 hdAvcIfo_Restore::RecoverEdit() {
    // An edit's working playlist left without play items: its file goes.
    if (!mp_db->IsPlayListExist(1) || mp_db->GetPlayList(1)->GetPlayItemCount() != 0) return 0;
    char name[16] = {};
    std::memcpy(name, mp_db->GetPlayList(1)->GetName(), 5);
    mp_common->mp_file->AppendPlayListExt(name);
    const UInt32 rc = mp_db->RemovePlayListFile(name);
    return rc == 0xa0810005 ? 0 : rc;
}

UInt32 hdAvcIfo_Restore::RecoverDeleteMenu() {
    // The menu's playlists with their clips and streams go, each entry as it is done.
    m_restoreState = kStop;
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kRestoreSource, kRestoreNoObject);
    UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, mp_db->DeleteFirstPlaybackPlayLists());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_db->DeleteTopMenuPlayLists());
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::RecoverDeleteReal() {
    // The deletion stopped in its file work: run again on the medium from the playlists of
    // before it (each file step takes a file already cut or gone). The sector is changed at
    // the end of the recovery, so this run journals nothing of its own.
    HDAVC_DB_LOGGED(kRestoreSource, mp_db->BindPlayListClips(0));
    const UInt32 rc =
        HDAVC_DB_LOGGED(kRestoreSource, mp_tools->DeleteRealChapter(0, 1, m_deleteChapId, m_deleteCount, 0));
    if (rc == 0) ClearPendingDeletion();
    m_restoreState = kStop;
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::RecoverDeleteTrash() {
    // The files were done; the playlists, the clip table and the trash list follow them.
    UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->DeleteRealChapterOnMemory(0, 1, m_deleteChapId, m_deleteCount,
                                                                                     m_startPosition, m_endPosition,
                                                                                     m_ngClipTable));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, ApplyClipEntryUpdate(1));
    if (rc == 0) {
        ClearPendingDeletion();
        rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->RemoveListedClipInfoFiles());
    }
    m_restoreState = kStop;
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

void hdAvcIfo_Restore::ClearPendingDeletion() { m_deleteChapId = m_deleteCount = m_startPosition = m_endPosition = 0; }

UInt32 hdAvcIfo_Restore::ApplyClipEntryUpdate(UInt8 list) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kRestoreSource, kRestoreNoObject);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    // The record: for each side its kind, its old name, its new name and the new name's entry.
    const UInt8* u = m_clipEntryUpdate;
    const UInt32 kindA = ByteOrder_ReadLE32(u), kindB = ByteOrder_ReadLE32(u + 38);
    char nameA[6] = {}, nameB[6] = {};
    std::memcpy(nameA, u + 4, 5);
    std::memcpy(nameB, u + 42, 5);
    IndexClipRecord entryA{}, entryB{};
    std::memcpy(&entryA, u + 14, sizeof entryA);
    std::memcpy(&entryB, u + 52, sizeof entryB);
    auto remove = [&](const char* name) -> UInt32 {
        const UInt16 at = maker.FindClipEntry(name);
        return at == hdAvcIfo_IndexMakerPriv::kNone ? kRestoreInconsistent : maker.RemoveClipEntry(at);
    };
    // A removed name's clip information file is listed for removal.
    auto trash = [&](const char* name) { return maker.SetInvalidClip(1, name); };
    UInt32 rc = 0;
    bool addA = true;
    if (std::memcmp(nameA, nameB, 5) != 0) {
        if (kindA != 2 && kindA != 255) {
            rc = remove(nameA);
            if (list != 0 && rc == 0) rc = trash(nameA);
        }
        if (kindB >= 1 && kindB <= 254) {
            // Found or not, name B is deleted only when name A went without an error.
            const UInt16 at = maker.FindClipEntry(nameB);
            if (rc == 0) rc = at == hdAvcIfo_IndexMakerPriv::kNone ? kRestoreInconsistent : maker.RemoveClipEntry(at);
            if (list != 0) {
                if (rc != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
                rc = trash(nameB);
            }
        }
    } else if (kindA == 255) {
        addA = false;
    } else if (kindB != 255) {
        rc = remove(nameA);
        if (list != 0 && rc == 0) rc = trash(nameA);
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
    UInt32 at = 0;
    if (addA && kindA == 1 && (rc = ext.AddClipEntry(&at, &entryA)) != 0) return HDAVC_DB_LOGGED(kRestoreSource, rc);
    if (kindB == 1) rc = ext.AddClipEntry(&at, &entryB);
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return HDAVC_DB_LOGGED(kRestoreSource, rc);
}

UInt32 hdAvcIfo_Restore::RebuildPlayListTitles() {
    // The changed playlists are written first, so that each title is read back from its file.
    for (UInt32 slot = 0; slot < mp_db->GetPlayListTableSize(); ++slot) {
        if (!mp_db->IsPlayListExist(slot)) continue;
        hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
        if (pl.GetPlayItemCount() == 0 || pl.GetStatus()->GetStatus() != hdAvcIfo_Status::kUpdated) continue;
        const UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->WritePlayListWithRetry(slot));
        if (rc != 0) return rc;
    }
    if (!mp_db->HasIndex()) return 0;
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    for (UInt32 i = 0; i < table.TitleCount();) {
        char name[6] = {};
        UInt8 type = 0;
        UInt32 rc = table.GetTitleEntry(i, name, &type);
        if (rc == 0) rc = mp_db->SetPlayList(0, name);
        if (rc == kRestoreNotFound) {
            // A title whose playlist file is gone loses its entry; the next one moves up.
            if ((rc = HDAVC_DB_LOGGED(kRestoreSource, ext.RemoveTitlePlayList(i))) != 0) return rc;
            index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            continue;
        }
        if (rc != 0) {
            hdAvcIfo_Log::LogError(kRestoreSource, __LINE__, rc);
            ++i;
            continue;
        }
        if ((rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->UpdatePlayListEntry(0))) != 0) return rc;
        ++i;
    }
    return 0;
}

UInt32 hdAvcIfo_Restore::RecoverByState() {
    switch (m_restoreState) {
    case kWriteAll:
    case kFinalize:
        return 0;
    case kEdit: {
        const UInt32 rc = RecoverEdit();
        if (rc == 0) m_restoreState = kStop;
        return rc;
    }
    case kDeleteMenu:
        return RecoverDeleteMenu();
    case kDeleteReal: {
        const UInt32 rc = RecoverDeleteReal();
        return rc != 0 ? rc : RebuildPlayListTitles();
    }
    case kDeleteTrash: {
        const UInt32 rc = RecoverDeleteTrash();
        return rc != 0 ? rc : RebuildPlayListTitles();
    }
    case kBuildDbFiles:
        return RecoveryForRestructBuild();
    case kBuildStreamFiles:
        return RecoveryForBuild();
    case kBuildReady: {
        const UInt32 rc = mp_db->ReleaseAll(true);
        const UInt32 destroyed = mp_dubDb != nullptr && mp_dubDb->IsDummyIndex() ? mp_dubDb->DeleteDummyIndex() : 0;
        return rc != 0 ? rc : destroyed;
    }
    case kCopyHighlight:
        return mp_db->ReleaseAll(true);
    default: {
        UInt32 rc = 0;
        while ((rc = RecoveryForMovRec()) == 0xa0f20011) {
        }
        // Then the recordings the journal never held whose streams are on the medium.
        return rc != 0 ? rc : RestoreUnjournalledStreams(!JournalHasBaseData());
    }
    }
}

UInt32 hdAvcIfo_Restore::Recovery() {
    HDAVC_DB_LOGGED(kRestoreSource, FlashReload());
    LogAnswer(12, 0);
    Backup& backup = *mp_common->mp_backup;
    backup.ClearSeamlessInfo();
    // The new sector's status starts without the failure of a recovery before this one.
    backup.SetRecoveryFailed(false);
    // A close the medium refused is this recovery's to repair; should it fail too, the
    // failure journalled asks for the salvage.
    m_closeFailed = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kRestoreSource, RecoverByState());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->FlushDB(false));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_db->LoadDB());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, mp_tools->SetLastClipInfoToBackup());
    if (rc == 0) rc = HDAVC_DB_LOGGED(kRestoreSource, backup.ChangeSector());
    if (rc != 0) MarkRecoveryFailed();
    return rc;
}

void hdAvcIfo_Restore::MarkRecoveryFailed() {
    m_recoveryFailed = 1;
    // Journalled, the failure outlives the process: the next load's replay, whose close
    // record balances the counters, asks for the salvage again (the database never reached
    // the medium, and the stream would stay without it).
    Backup& backup = *mp_common->mp_backup;
    backup.SetRecoveryFailed(true);
    HDAVC_DB_LOGGED(kRestoreSource, backup.WriteHdAvcStatus());
}

UInt32 hdAvcIfo_Restore::GetBuildInterruptPosition(UInt8* interrupted, DubbingPosition* position) {
    if (interrupted == nullptr || position == nullptr) return HDAVC_DB_LOGGED(kRestoreSource, hdavc_db::kBadArgument);
    // Known only once a build's recovery has cut the destination back.
    if (m_buildLoaded == 0) return HDAVC_DB_LOGGED(kRestoreSource, 0xa0100006);
    *interrupted = m_buildInterrupt.b_isValid;
    *position = m_buildInterrupt;
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr("hdAvcIfo_Restore::GetBuildInterruptPosition(");
    err.PutStr(" pb_is_interrupt :");
    err.PutStr(*interrupted != 0 ? "true / " : "false/ ");
    err.PutStr(" PIOffset : ");
    err.PutDec(position->PIOffset);
    err.PutStr(" / time : 0x");
    err.PutHex(8, position->time);
    err.PutStrLn(")");
    return 0;
}

UInt32 hdAvcIfo_Restore::GetBuildInterruptPosition(UInt32* updateStatus, DubbingPosition* position) {
    if (updateStatus == nullptr || position == nullptr) return HDAVC_DB_LOGGED(kRestoreSource, hdavc_db::kBadArgument);
    // The divide the journal last had.
    *updateStatus = m_divideUpdateStatus;
    *position = m_divideResume;
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStr("hdAvcIfo_Restore::GetBuildInterruptPosition(");
    err.PutStr(" p_update_status :");
    err.PutDec(*updateStatus);
    err.PutStr(" / pb_is_interrupt :");
    err.PutStr(position->b_isValid != 0 ? "true / " : "false/ ");
    err.PutStr(" PIOffset : ");
    err.PutDec(position->PIOffset);
    err.PutStr(" / time : 0x");
    err.PutHex(8, position->time);
    err.PutStrLn(")");
    return 0;
}

// ---- the replay of the recording and edit records ----

void hdAvcIfo_Restore::MarkUpdated(UInt32 playList, UInt32 clip) {
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (mp_db->IsPlayListExist(playList))
        mp_db->GetPlayList(playList)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (mp_db->IsClipInfoExist(clip)) mp_db->GetClipInfo(clip)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
}

UInt32 hdAvcIfo_Restore::ReplayCreateRecClipInfo(UInt32 length, const UInt8* payload) {
    if (length < 66) return kRestoreBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    char name[6] = {};
    std::memcpy(name, payload + 4, 5);
    if (mp_db->IsClipInfoExist(slot)) {
        UInt32 rc = mp_db->ReleaseClipInfo(slot);
        if (rc != 0) return rc;
    }
    hdAvcIfo_Config& config = *mp_common->mp_config;
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(config.GetRecordingDevice());
    // One video, one audio and one subtitle stream; the subtitle's room is needed whenever
    // the record names a subtitle stream.
    param.streamMax[0] = param.streamMax[1] = param.streamMax[2] = 1;
    param.streamMax[3] = 0;
    // A face table of the recorder's entries: 100 faces of the face area and the score.
    const UInt32 faces = 100;
    std::memcpy(param.makerPrivate, &faces, 4);
    param.makerPrivate[19] = 0x0a;
    const bool hasGraphics = ByteOrder_ReadLE32(payload + 10) != 0;
    if (hasGraphics && param.streamMax[2] == 0) param.streamMax[2] = 1;
    UInt32 rc = mp_db->CreateClipInfo(slot, name, &param);
    if (rc != 0) return rc;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    clip.SetApplicationType(1);
    if (config.GetRecordingDevice() == 4) clip.SetTsRecordingRate(2250000);
    // The stream coding records as the recording handed them over.
    ProgramStream video{}, audio{}, graphics{};
    std::memcpy(&video, payload + 14, sizeof video);
    std::memcpy(&audio, payload + 28, sizeof audio);
    std::memcpy(&graphics, payload + 42, sizeof graphics);
    UInt32 at = 0;
    rc = clip.AddStream(1, &at, video);
    if (rc == 0) rc = clip.AddStream(2, &at, audio);
    if (rc == 0 && hasGraphics) rc = clip.AddStream(3, &at, graphics);
    // The video's coding extension as the recording handed it over: PID, coding type, picture
    // width, profile, level. A record without one takes the clip's before it or the defaults.
    const UInt8* ext = payload + 56;
    const ProgramStreamExt extension{static_cast<UInt16>(ext[0] | ext[1] << 8), ext[2], ext[3], ext[4], ext[5], ext[9],
                                     {}};
    if (rc == 0) rc = extension.pid != 0 ? clip.SetStreamCodingInfo(extension) : SetVideoCodingExt(clip, slot, video);
    if (rc == 0) rc = SetClipProductName(clip);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::SetVideoCodingExt(hdAvcIfo_Clpi& clip, UInt32 slot, const ProgramStream& video) {
    // The record carries the video stream's coding but not its extension (picture size,
    // profile and level), without which the clip cannot be written: the clip before it in the
    // playlist gives it, else the recorder's own defaults for the picture.
    ProgramStreamExt ext = hdAvcIfo_Rec::DefaultStreams(video.frameRate).videoExt;
    ProgramStreamExt previous{};
    if (slot > 0 && mp_db->IsClipInfoExist(slot - 1) &&
        mp_db->GetClipInfo(slot - 1)->GetExtData()->GetProgramInfoExt()->GetStreamAt(1, 0, &previous) == 0)
        ext = previous;
    ext.pid = video.pid;
    ext.codingType = video.codingType;
    return clip.SetStreamCodingInfo(ext);
}

UInt32 hdAvcIfo_Restore::SetClipProductName(hdAvcIfo_Clpi& clip) {
    // The model name with the configuration's device suffix, as the recorder stamps its clips.
    char product[16] = {};
    hdAvcIfo_DB::ProductNameFor(mp_common->mp_config, product);
    return clip.GetExtData()->SetProductName(product);
}

UInt32 hdAvcIfo_Restore::ReplayChapterStart(UInt32 length, const UInt8* payload) {
    ++m_chapStartCnt;
    if (length < 42) return kRestoreBadRecord;
    const UInt32 playList = ByteOrder_ReadLE32(payload);
    const UInt32 item = ByteOrder_ReadLE32(payload + 4);
    const UInt32 in = ByteOrder_ReadLE32(payload + 8);
    Backup& backup = *mp_common->mp_backup;
    UInt32 rc = 0;
    if (!mp_db->IsPlayListExist(playList) || !mp_db->IsClipInfoExist(item)) rc = kRestoreNoObject;
    hdAvcIfo_Mpls* pl = rc == 0 ? mp_db->GetPlayList(playList) : nullptr;
    hdAvcIfo_Clpi* clip = rc == 0 ? mp_db->GetClipInfo(item) : nullptr;
    if (rc == 0 && payload[41] != 0) {
        // A new play item: the clip's streams, joined seamlessly where the one before allows.
        ProgramStream video{}, audio{}, graphics{};
        const bool hasGraphics = clip->GetProgramInfo()->GetPgCount() != 0;
        rc = clip->GetStream(1, 0, &video);
        if (rc == 0) rc = clip->GetStream(2, 0, &audio);
        if (rc == 0 && hasGraphics) rc = clip->GetStream(3, 0, &graphics);
        bool seamless = rc == 0 && backup.GetSeamlessInfo(nullptr);
        if (seamless && item > 0) {
            AudioAttributes attributes{audio.codingType, 0, audio.audioPresentationType, audio.samplingFreq, {}};
            std::memcpy(attributes.language, audio.language, 3);
            UInt8 connectable = 0;
            rc = pl->IsConnectable(item, &attributes, hasGraphics ? 1 : 0, &connectable);
            if (rc != 0 || connectable == 0) seamless = false;
            if (!mp_db->IsClipInfoExist(item - 1)) {
                hdAvcIfo_Log::LogError(kRestoreSource, __LINE__, 0xa0800001);
                seamless = false;
            } else {
                hdAvcIfo_Clpi& previous = *mp_db->GetClipInfo(item - 1);
                if (previous.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate ||
                    previous.GetTsRecordingRate() != clip->GetTsRecordingRate())
                    seamless = false;
            }
        } else if (item == 0) {
            seamless = false;
        }
        if (rc == 0 && seamless) {
            MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
            dbg.PutStrLn("***** Clean Break Seamless *****");
            dbg.PutStr("  PlayItem #");
            dbg.PutDec(item - 1);
            dbg.PutStr(" -> #");
            dbg.PutDec(item);
            dbg.PutStr(" [");
            char name[6] = {};
            std::memcpy(name, clip->GetName(), 5);
            dbg.PutStr(name);
            dbg.PutStrLn("]");
            hdAvcIfo_Clpi& previous = *mp_db->GetClipInfo(item - 1);
            rc = previous.SetCC5(name);
            previous.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            if (rc == 0) rc = mp_tools->UpdateClipEntry(item - 1);
        }
        PlayItemDesc desc{};
        std::memcpy(desc.clipName, clip->GetName(), 5);
        desc.connectionCondition = seamless ? 5 : 1;
        desc.inTime = desc.outTime = in;
        UInt32 at = 0;
        if (rc == 0) rc = pl->AddPlayItemGI(&at, &desc);
        auto entry = [&](UInt16 pid, const ProgramStream& s, bool isVideo) {
            StreamInfo stream{};
            stream.record.entryType = 1;
            stream.record.pid = pid;
            stream.record.stream_coding_type = s.codingType;
            stream.format = isVideo ? s.videoFormat : s.audioPresentationType;
            stream.rate = isVideo ? s.frameRate : s.samplingFreq;
            // An audio stream's language follows its format byte, a caption's comes first.
            if (!isVideo) std::memcpy(stream.record.attr + (s.codingType == 0x90 ? 0 : 1), s.language, 3);
            return pl->AddSTNEntry(at, &stream);
        };
        if (rc == 0) rc = entry(0x1011, video, true);
        if (rc == 0) rc = entry(0x1100, audio, false);
        if (rc == 0 && hasGraphics) rc = entry(0x1200, graphics, false);
    }
    if (rc == 0) {
        // The chapter's entry mark at the IN time.
        PlayListMarkDesc mark{};
        mark.timeStamp = in;
        mark.playItem = item;
        mark.markType = 1;
        // The mark's time zone and date as the recording gave them.
        std::memcpy(&mark.timeZone, payload + 12, 4);
        UInt32 date[6] = {};
        std::memcpy(date, payload + 16, sizeof date);
        mark.dateTime = {date[0], date[1], date[2], date[3], date[4], date[5]};
        UInt32 at = 0;
        rc = pl->AddPlayListMark(&at, &mark);
        if (rc == 0 && payload[41] != 0) rc = clip->SetStcStartTime(in, 0);
        if (rc == 0 && mp_db->HasIndex())
            mp_db->GetIndex()->GetExtData()->GetUIAppInfo()->SetTvSystemFlags(mp_common->mp_config->GetTvSystem(), 1);
    }
    backup.ClearSeamlessInfo();
    MarkUpdated(playList, item);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayChapterEnd(UInt32 length, const UInt8* payload) {
    ++m_chapEndCnt;
    if (length < 50) return kRestoreBadRecord;
    const UInt32 playList = ByteOrder_ReadLE32(payload);
    const UInt32 slot = ByteOrder_ReadLE32(payload + 4);
    Backup::SeamlessInfo seamless{};
    std::memcpy(&seamless, payload + 8, sizeof seamless);
    mp_common->mp_backup->SetSeamlessInfo(seamless, payload[49] != 0);
    UInt32 rc = mp_db->IsClipInfoExist(slot) && mp_db->IsPlayListExist(playList) ? 0 : kRestoreNoObject;
    if (rc == 0) {
        // The clip keeps the seamless record in its own form.
        SeamlessInfo own{seamless.vBuf, seamless.aBuf, seamless.tgtVbr, seamless.grtVbr, seamless.vEndPts, {},
                         seamless.scrBase, seamless.scrExt, static_cast<UInt8>(seamless.validBits)};
        rc = mp_db->GetClipInfo(slot)->SetSeamlessInfo(&own, payload[49]);
    }
    if (rc == 0) rc = mp_tools->UpdateClipEntry(slot);
    if (rc == 0 && payload[48] != 0) {
        // A real title of the clip's picture.
        UInt8 summary[5] = {};
        rc = mp_db->GetClipInfo(slot)->GetVideoSummary(summary);
        const IndexVideoAttr attr{summary[0], summary[1], summary[2], summary[3], summary[4]};
        UInt32 title = 0;
        if (rc == 0) rc = mp_tools->RegisterTitle(playList, 0, &attr, &title);
    }
    if (rc == 0) rc = mp_tools->UpdatePlayListEntry(playList);
    if (rc == 0) mp_db->GetClipInfo(slot)->Compact();
    MarkUpdated(playList, slot);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayCopyChapter(UInt32 length, const UInt8* payload) {
    if (length < 48) return kRestoreBadRecord;
    const UInt32 source = ByteOrder_ReadLE32(payload);
    const UInt32 sourceChapter = ByteOrder_ReadLE32(payload + 4);
    const UInt32 destination = ByteOrder_ReadLE32(payload + 8);
    const UInt32 dstChapter = ByteOrder_ReadLE32(payload + 12);
    UInt64 offset = 0;
    for (int i = 7; i >= 0; --i) offset = offset << 8 | payload[16 + i];
    const UInt32 duration = ByteOrder_ReadLE32(payload + 24);
    const UInt32 code = ByteOrder_ReadLE32(payload + 28);
    char dstName[6] = {};
    std::memcpy(dstName, payload + 37, 5);
    const UInt8 move = payload[42];
    const UInt32 category = ByteOrder_ReadLE32(payload + 44);
    hdAvcIfo_Config& config = *mp_common->mp_config;
    // The record keeps the stored resolution code (1 to 4, 0 for the last setting).
    const UInt32 input = code >= 1 && code <= 4 ? code - 1 : 4;
    if (category == 2) config.SetHighlightPLVideoReso(input);
    else config.SetVirtualPLVideoReso(input);
    UInt32 rc = 0;
    if (!mp_db->IsPlayListExist(destination)) {
        if ((rc = mp_db->CreatePlayList(destination, dstName)) != 0) return rc;
        mp_db->GetPlayList(destination)->GetExtData()->GetMakerPriv()->SetHighlight(category == 2 ? 2 : 1);
    }
    if (!mp_db->HasIndex()) return kRestoreNoObject;
    if (mp_db->GetIndex()->GetExtData()->GetTable()->FindTitle(dstName) == hdAvcIfo_TableOfPLs::kNone) {
        UInt32 title = 0;
        const UInt8 reso = static_cast<UInt8>(category == 2 ? config.GetHighlightPLVideoReso()
                                                            : config.GetVirtualPLVideoReso());
        if ((rc = mp_tools->RegisterTitleWithReso(destination, 1, reso, &title)) != 0) return rc;
    }
    UInt32 r1 = 0, r2 = 0;
    hdAvcIfo_DBTools::CopyRequest request{offset, duration, &r1, &r2, destination, dstChapter, 0, move};
    rc = mp_tools->CopyLoop(source, sourceChapter, request);
    m_restoreState = category == 2 && move == 0 ? kCopyHighlight : kEdit;
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayDivideChapter(UInt32 length, const UInt8* payload) {
    if (length < 32) return kRestoreBadRecord;
    if (!mp_db->HasIndex()) return kRestoreNoObject;
    const UInt32 playListId = ByteOrder_ReadLE32(payload);
    const UInt32 time = ByteOrder_ReadLE32(payload + 8);
    const UInt32 item = ByteOrder_ReadLE32(payload + 12);
    char name[6] = {};
    UInt8 type = 0;
    UInt32 rc = mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(playListId, name, &type);
    if (rc != 0) return rc;
    rc = mp_tools->AddMark(type == 1 ? 0 : 1, item, time);
    if (rc == 0) {
        m_divideUpdateStatus = ByteOrder_ReadLE32(payload + 20);
        m_divideResume.b_isValid = payload[24];
        m_divideResume.PIOffset = static_cast<UInt16>(payload[26] | payload[27] << 8);
        m_divideResume.time = ByteOrder_ReadLE32(payload + 28);
    }
    m_restoreState = kEdit;
    return rc;
}

UInt32 hdAvcIfo_Restore::CompletePendingDeletion() {
    if (m_deleteCount == 0) return 0;
    const UInt32 rc = mp_tools->DeleteRealChapterOnMemory(0, 1, m_deleteChapId, m_deleteCount, m_startPosition,
                                                          m_endPosition, m_ngClipTable);
    // The files of the renamed clips are on the medium already: nothing is listed.
    return rc != 0 ? rc : ApplyClipEntryUpdate(0);
}

UInt32 hdAvcIfo_Restore::ReplayDeleteRealChapter(UInt32 length, const UInt8* payload) {
    if (length < 20) return kRestoreBadRecord;
    const UInt32 code = ByteOrder_ReadLE32(payload + 16);
    mp_common->mp_config->SetVirtualPLVideoReso(code >= 1 && code <= 4 ? code - 1 : 4);
    UInt32 rc = CompletePendingDeletion();
    if (rc != 0) return rc;
    m_deleteChapId = ByteOrder_ReadLE32(payload);
    m_deleteCount = ByteOrder_ReadLE32(payload + 4);
    m_startPosition = ByteOrder_ReadLE32(payload + 8);
    m_endPosition = ByteOrder_ReadLE32(payload + 12);
    m_restoreState = kDeleteReal;
    return 0;
}

UInt32 hdAvcIfo_Restore::ReplayProtectChapter(UInt32 length, const UInt8* payload) {
    if (length < 9) return kRestoreBadRecord;
    m_restoreState = kEdit;
    return mp_tools->SetChapterProtect(ByteOrder_ReadLE32(payload), ByteOrder_ReadLE32(payload + 4), payload[8]);
}

UInt32 hdAvcIfo_Restore::ReplayDeleteVirtualChapter(UInt32 length, const UInt8* payload) {
    if (length < 8) return kRestoreBadRecord;
    m_restoreState = kEdit;
    return mp_tools->DeleteVirtualChapter(1, ByteOrder_ReadLE32(payload), ByteOrder_ReadLE32(payload + 4), 0);
}

UInt32 hdAvcIfo_Restore::FreeClipName(char* name6) {
    // The index's first free number that no clip of the set holds yet.
    hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    for (UInt32 n = 0;; ++n) {
        std::memset(name6, 0, 6);
        const UInt32 rc = maker.GetFreeClipNumber(name6, n);
        if (rc != 0) return rc;
        UInt32 number = 0;
        for (int i = 0; i < 5; ++i) number = number * 10 + static_cast<UInt32>(name6[i] - '0');
        if (!mp_db->IsClipNumberHeld(number)) return 0;
    }
}

UInt32 hdAvcIfo_Restore::ReplayChangeRecFile(UInt32 length, const UInt8* payload) {
    ++m_fileOpenCnt;
    ++m_chapStartCnt;
    m_restoreState = kMovRec;
    if (length < 4) return kRestoreBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    if (slot == 0 || !mp_db->HasIndex() || !mp_db->IsClipInfoExist(slot - 1) || !mp_db->IsPlayListExist(0))
        return kRestoreNoObject;
    // The recording goes on in a new clip of the previous one's streams, joined to it.
    char name[6] = {};
    UInt32 rc = FreeClipName(name);
    if (rc != 0) return rc;
    if (mp_db->IsClipInfoExist(slot) && (rc = mp_db->ReleaseClipInfo(slot)) != 0) return rc;
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(mp_common->mp_config->GetRecordingDevice());
    hdAvcIfo_Clpi& previous = *mp_db->GetClipInfo(slot - 1);
    // The previous clip's face table and graphics stream room.
    const UInt32 faces = 100;
    std::memcpy(param.makerPrivate, &faces, 4);
    param.makerPrivate[19] = 0x0a;
    if (previous.GetProgramInfo()->GetPgCount() != 0 && param.streamMax[2] == 0) param.streamMax[2] = 1;
    if ((rc = mp_db->CreateClipInfo(slot, name, &param)) != 0) return rc;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    clip.SetApplicationType(previous.GetApplicationType());
    clip.SetTsRecordingRate(previous.GetTsRecordingRate());
    for (UInt32 kind = 1; rc == 0 && kind <= 3; ++kind) {
        ProgramStream stream{};
        UInt32 at = 0;
        if (previous.GetStream(kind, 0, &stream) == 0) rc = clip.AddStream(kind, &at, stream);
    }
    ProgramStreamExt extension{};
    ProgramStream video{};
    if (rc == 0 && previous.GetExtData()->GetProgramInfoExt()->GetStream(0, &extension) == 0)
        rc = clip.SetStreamCodingInfo(extension);
    else if (rc == 0 && previous.GetStream(1, 0, &video) == 0)
        rc = SetVideoCodingExt(clip, slot, video);
    if (rc == 0) rc = SetClipProductName(clip);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 in = 0, out = 0;
    if (rc == 0 && slot >= 1) rc = pl.GetPlayItemTimes(slot - 1, &in, &out);
    PlayItemDesc desc{};
    std::memcpy(desc.clipName, name, 5);
    desc.connectionCondition = 6;
    desc.inTime = desc.outTime = out;
    UInt32 at = 0;
    if (rc == 0) rc = pl.AddPlayItemGI(&at, &desc);
    for (UInt32 kind = 1; rc == 0 && kind <= 3; ++kind) {
        StreamInfo stream{};
        if (pl.GetSTNEntry(slot - 1, kind, 0, &stream) == 0) rc = pl.AddSTNEntry(at, &stream);
    }
    if (rc == 0) rc = clip.SetStcStartTime(out, 0);
    MarkUpdated(0, slot);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayAddFaceInfo(UInt32 length, const UInt8* payload) {
    if (length < 28) return kRestoreBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    const UInt32 count = ByteOrder_ReadLE32(payload + 4);
    const UInt32 timeScale = ByteOrder_ReadLE32(payload + 8);
    if (length < 28 + 16 * static_cast<UInt64>(count)) return kRestoreBadRecord;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("AddFaceInfo(slot:");
    dbg.PutDec(slot);
    dbg.PutStr(" count:");
    dbg.PutDec(count);
    dbg.PutStr(" scale:");
    dbg.PutDec(timeScale);
    dbg.PutStrLn(")");
    if (!mp_db->IsClipInfoExist(slot)) return kRestoreNoObject;
    std::vector<FaceRecord> faces(count);
    if (count != 0) std::memcpy(faces.data(), payload + 28, 16 * static_cast<size_t>(count));
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    const UInt32 rc = count != 0 ? clip.GetExtData()->AddFaceRecords(count, timeScale, payload + 12, faces.data()) : 0;
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayAddGpsInfo(UInt32 length, const UInt8* payload) {
    if (length < 4 + sizeof(ClipGpsRecord)) return kRestoreBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("AddGpsInfo(slot:");
    dbg.PutDec(slot);
    dbg.PutStr(")");
    for (UInt32 i = 0; i < sizeof(ClipGpsRecord); ++i) dbg.PutHex(2, payload[4 + i]);
    dbg.PutStrLn("");
    if (!mp_db->IsClipInfoExist(slot)) return kRestoreNoObject;
    ClipGpsRecord record{};
    std::memcpy(&record, payload + 4, sizeof record);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    const UInt32 rc = clip.GetExtData()->GetMakerPriv()->SetGpsInfo(&record, 1);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayCreateMenuClipInfo(UInt32 length, const UInt8* payload) {
    if (length < 38) return kRestoreBadRecord;
    if (!mp_db->HasIndex()) return kRestoreNoObject;
    constexpr UInt32 kMenuSlot = 1001;
    char name[6] = {};
    UInt32 rc = FreeClipName(name);
    if (rc != 0) return rc;
    if (mp_db->IsClipInfoExist(kMenuSlot) && (rc = mp_db->ReleaseClipInfo(kMenuSlot)) != 0) return rc;
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(mp_common->mp_config->GetRecordingDevice());
    if ((rc = mp_db->CreateClipInfo(kMenuSlot, name, &param)) != 0) return rc;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(kMenuSlot);
    // The menu's clip is of application type 2 where the library's parameter asks for it.
    clip.SetApplicationType(hdAvcIfo_Param::IsMenuAppType2() ? 2 : 1);
    ProgramStream video{}, second{};
    std::memcpy(&video, payload, sizeof video);
    std::memcpy(&second, payload + 14, sizeof second);
    UInt32 at = 0;
    rc = clip.AddStream(1, &at, video);
    if (rc == 0) rc = clip.AddStream(hdAvcIfo_ProgramInfo::KindOf(second.codingType), &at, second);
    if (rc == 0) rc = SetClipProductName(clip);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayDstIndex(UInt32 length, const UInt8* payload, bool atStart) {
    if (length < 4) return kRestoreBadRecord;
    // Without a dubbing database the image has nothing to go into.
    if (mp_dubDb == nullptr) return 0;
    UInt32 rc = 0;
    // A dubbing database let go by its last session reads the image through the medium's
    // file object.
    if (mp_dubDb->GetFile() == nullptr) mp_dubDb->SetFileObjects(&JournalFile(), mp_common->mp_config, mp_common->mp_ver);
    if (mp_dubDb->IsDummyIndex() != 0) mp_dubDb->GetDummyIndex()->Initialize();
    else if ((rc = mp_dubDb->CreateDummyIndex()) != 0) return rc;
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    rc = index.Read();
    index.GetStatus()->SetStatus(static_cast<Int32>(ByteOrder_ReadLE32(payload)));
    if (rc != 0 || !atStart) return rc;
    // What the destination held when the build began: its real playlists, the play items and
    // marks of the last of them, and its clip table's entries.
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    m_dstRealPlayLists = table.CountType1();
    m_dstClipEntriesAtStart = ext.GetMakerPriv()->GetClipCount();
    m_dstPlayItems = m_dstMarks = 0;
    if (m_dstRealPlayLists != 0) {
        const UInt16 last = table.IndexOfType1(m_dstRealPlayLists - 1);
        UInt64 duration = 0;
        UInt32 size = 0, highlight = 0;
        if (ext.GetMakerPriv()->GetEntryInfo(last, &m_dstPlayItems, &m_dstMarks, &duration, &size, &highlight) != 0)
            m_dstPlayItems = m_dstMarks = 0;
    }
    m_restoreState = kBuildReady;
    return 0;
}
