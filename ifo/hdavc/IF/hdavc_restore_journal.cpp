// The journal replay of the restore operations: each record of the medium's sector applied
// to the database set as the operation that wrote it changed the set, with the counts and
// positions the recovery needs; and the base data that opens a new sector.
#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr const char* kJournalSource = "./IF/hdAvcIfo_Restore";
constexpr UInt32 kJournalDisabled = 0xa0100001;
constexpr UInt32 kJournalPackWrite = 0xa0100002;
constexpr UInt32 kJournalSectorInvalid = 0xa0100003;
constexpr UInt32 kJournalNoObject = 0xa0100006;
constexpr UInt32 kJournalInconsistent = 0xa0800001;
constexpr UInt32 kJournalNoEntry = 0xa0510002;
constexpr UInt32 kJournalBadRecord = 0xa051001b;
constexpr UInt32 kNgClipTableBytes = 128;

// A record's name field: five characters, terminated.
void journal_name(const UInt8* at, char* name6) {
    std::memcpy(name6, at, 5);
    name6[5] = 0;
}

UInt32 journal_number(const char* name5) {
    UInt32 n = 0;
    for (int i = 0; i < 5; ++i) n = n * 10 + static_cast<UInt32>(name5[i] >= '0' && name5[i] <= '9' ? name5[i] - '0' : 0);
    return n;
}

DubbingPosition journal_position(const UInt8* at) {
    DubbingPosition p{};
    p.b_isValid = at[0];
    p.PIOffset = static_cast<UInt16>(at[2] | at[3] << 8);
    p.time = ByteOrder_ReadLE32(at + 4);
    return p;
}

}  // namespace

// ---- state ----

void hdAvcIfo_Restore::ClearJournalState() {
    m_restoreState = kInit;
    m_fileOpenCnt = m_fileCloseCnt = m_chapStartCnt = m_chapEndCnt = 0;
    m_recoveryFailed = 0;
    m_deleteChapId = m_deleteCount = m_startPosition = m_endPosition = 0;
    std::memset(m_clipEntryUpdate, 0, sizeof m_clipEntryUpdate);
    std::memset(m_ngClipTable, 0, sizeof m_ngClipTable);
    m_build_last_ep_index = m_build_num_of_spn = 0;
}

const char* hdAvcIfo_Restore::StateName(UInt32 state) {
    static const char* const kNames[] = {"INIT",          "STOP",
                                         "MOV_REC",       "WRITE_ALL",
                                         "EDIT",          "FINALIZE",
                                         "DELETE_MENU",   "DELETE_REAL",
                                         "DELETE_TRASH",  "STATE_BUILD_READY",
                                         "STATE_BUILD_DB_FILES", "STATE_BUILD_STREAM_FILES",
                                         "COPY_HIGHLIGHT"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "UNKNWON";
}

void hdAvcIfo_Restore::GetRecordingCounts(UInt32 counts[4]) const {
    counts[0] = m_fileOpenCnt;
    counts[1] = m_fileCloseCnt;
    counts[2] = m_chapStartCnt;
    counts[3] = m_chapEndCnt;
}

void hdAvcIfo_Restore::DumpState() const {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    auto dec = [&](const char* label, UInt32 value) {
        err.PutStr(label);
        err.PutDecLn(value);
    };
    auto position = [&](const char* flag, const char* offset, const char* time, const DubbingPosition& p) {
        err.PutStr(flag);
        err.PutStrLn(p.b_isValid != 0 ? "true" : "false");
        dec(offset, p.PIOffset);
        err.PutStr(time);
        err.PutHexLn(8, p.time);
    };
    err.PutStrLn("<Restore State>");
    err.PutStr("  Restore State   : ");
    err.PutStrLn(StateName(m_restoreState));
    dec("  File Open Cnt   : ", m_fileOpenCnt);
    dec("  File Close Cnt  : ", m_fileCloseCnt);
    dec("  Chap Start Cnt  : ", m_chapStartCnt);
    dec("  Chap End Cnt    : ", m_chapEndCnt);
    dec("  Delete Chap ID  : ", m_deleteChapId);
    dec("  Delete Count    : ", m_deleteCount);
    dec("  Start Position  : ", m_startPosition);
    dec("  End Position    : ", m_endPosition);
    err.PutStrLn("BuildAvchd Info");
    position(" isResume flg      : ", " resume PIOffset   : ", " resume time       : 0x", m_buildResume);
    position(" isInterrupt flg   : ", " interrupt PIOffset: ", " interrupt time    : 0x", m_buildInterrupt);
    err.PutStrLn("Divide Salvage Info");
    dec(" Update Status     : ", m_divideUpdateStatus);
    position(" isResume flg      : ", " resume PIOffset   : ", " resume time       : 0x", m_divideResume);
}

// ---- reading records ----

hdAvcIfo_File& hdAvcIfo_Restore::JournalFile() const { return *mp_common->mp_backup->GetFile(); }

UInt32 hdAvcIfo_Restore::ReadRecord(bool first, UInt8* id, UInt32* length, const UInt8** payload) {
    Backup& backup = *mp_common->mp_backup;
    if (!backup.IsEnable()) return HDAVC_DB_LOGGED(kJournalSource, kJournalDisabled);
    hdAvcIfo_File& file = JournalFile();
    UInt32 rc = first ? file.ReadPackBegin(id, length, payload) : file.ReadPackNext(id, length, payload);
    if (rc == kEndOfJournal) return rc;
    if (rc == 0) {
        Backup::RecordLine(false, *id, false, *length);
        // The base records' images follow their header words.
        UInt32 skip = 0;
        if (*id == Backup::ID_BASE_INDEX_FILE || *id == Backup::ID_BASE_MOVIE_OBJECT_FILE ||
            *id == Backup::ID_BASE_DST_INDEX_FILE || *id == Backup::ID_EXEC_BUILD_AVCHD_END)
            skip = 4;
        else if (*id == Backup::ID_BASE_PLAYLIST_FILE || *id == Backup::ID_BASE_CLIPINFO_FILE)
            skip = 8;
        if (skip != 0) rc = *length > skip ? file.SkipImage(static_cast<Int32>(skip)) : hdavc_db::kBadArgument;
    }
    return HDAVC_DB_LOGGED(kJournalSource, rc);
}

UInt32 hdAvcIfo_Restore::ReadFirstRecord(UInt8* id, UInt32* length, const UInt8** payload) {
    return ReadRecord(true, id, length, payload);
}

UInt32 hdAvcIfo_Restore::ReadNextRecord(UInt8* id, UInt32* length, const UInt8** payload) {
    return ReadRecord(false, id, length, payload);
}

UInt32 hdAvcIfo_Restore::FreeRecord() {
    if (!mp_common->mp_backup->IsEnable()) return HDAVC_DB_LOGGED(kJournalSource, kJournalDisabled);
    return HDAVC_DB_LOGGED(kJournalSource, JournalFile().ReadPackEnd());
}

// ---- the replay ----

UInt32 hdAvcIfo_Restore::ReplayJournal() {
    ClearJournalState();
    mp_common->mp_backup->ClearSeamlessInfo();
    m_buildLoaded = 0;
    m_divideUpdateStatus = 0;
    UInt8 id = 0;
    UInt32 length = 0;
    const UInt8* payload = nullptr;
    UInt32 rc = ReadFirstRecord(&id, &length, &payload);
    while (rc == 0) {
        hdAvcIfo_Util::StopWatch watch{};
        hdAvcIfo_Util::StartTime(&watch);
        m_readFailed = false;
        rc = ApplyRecord(id, length, payload);
        if (rc == 0 && m_readFailed) rc = HDAVC_DB_LOGGED(kJournalSource, kJournalBadRecord);
        hdAvcIfo_Util::StopTime(&watch);
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        if (dbg.GetEnable()) {
            dbg.PutStr("Restore Cmd : ");
            dbg.PutHex(2, id);
            dbg.PutStrLn(hdAvcIfo_Util::GetTimeString("", &watch));
        }
        if (rc != 0) break;
        rc = ReadNextRecord(&id, &length, &payload);
    }
    // The records are read through one buffer, released once the reading ends.
    if (rc == kEndOfJournal && m_restoreState != kInit) rc = 0;
    const UInt32 freed = FreeRecord();
    if (rc == 0) rc = freed;
    if (rc == 0) {
        const UInt32 journalled = mp_common->mp_backup->GetRecordingDevice();
        const UInt32 configured = mp_common->mp_config->GetRecordingDevice();
        if (journalled != configured) {
            hdAvcIfo_Log::LogError(kJournalSource, __LINE__, kDeviceMismatch);
            MonCtrl& err = hdAvcIfo_Mon::Err();
            err.PutStr(" Backup :");
            err.PutHexLn(8, journalled);
            err.PutStr(" Config : ");
            err.PutHexLn(8, configured);
            return kDeviceMismatch;
        }
    }
    return rc;
}

bool hdAvcIfo_Restore::JournalHasBaseData() {
    if (!mp_common->mp_backup->IsEnable()) return false;
    hdAvcIfo_File& file = JournalFile();
    UInt8 id = 0;
    const bool based = file.ReadPackBegin(&id, nullptr, nullptr) == 0 && id == Backup::ID_BASE_INDEX_FILE;
    file.ReadPackEnd();
    return based;
}

UInt32 hdAvcIfo_Restore::FlashReload() {
    if (!mp_common->mp_backup->IsSectorStatus()) return HDAVC_DB_LOGGED(kJournalSource, kJournalSectorInvalid);
    if (!JournalHasBaseData()) {
        // A journal without the index's image cannot rebuild the set: it is read again from
        // the medium's files.
        UInt32 rc = mp_db->ReleaseAll(false);
        if (rc == 0 && mp_db->HasIndex()) {
            mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kInitial);
            rc = mp_db->LoadDB();
        }
        return rc == kJournalNoEntry ? 0 : HDAVC_DB_LOGGED(kJournalSource, rc);
    }
    UInt32 rc = HDAVC_DB_LOGGED(kJournalSource, mp_db->ReleaseAll(true));
    const UInt32 created = HDAVC_DB_LOGGED(kJournalSource, mp_db->CreateIndex());
    if (rc == 0) rc = created;
    const UInt32 replayed = HDAVC_DB_LOGGED(kJournalSource, ReplayJournal());
    return rc != 0 ? rc : replayed;
}

UInt32 hdAvcIfo_Restore::ApplyRecord(UInt8 id, UInt32 length, const UInt8* payload) {
    Backup& backup = *mp_common->mp_backup;
    auto indexUpdated = [&] {
        if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    };
    switch (id) {
    case Backup::ID_BASE_INDEX_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayBaseIndex(length, payload));
    case Backup::ID_BASE_MOVIE_OBJECT_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayBaseMovieObject(length, payload));
    case Backup::ID_BASE_PLAYLIST_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayBasePlayList(length, payload));
    case Backup::ID_BASE_CLIPINFO_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayBaseClipInfo(length, payload));
    case Backup::ID_CREATE_MOVIE_OBJECT:
        mp_db->ReleaseMovieObject();
        return HDAVC_DB_LOGGED(kJournalSource, mp_db->CreateMovieObject());
    case Backup::ID_CREATE_PLAYLIST:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayCreatePlayList(length, payload));
    case Backup::ID_CREATE_CLIPINFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayCreateClipInfo(length, payload));
    case Backup::ID_INIT_INDEX:
        m_restoreState = kStop;
        return HDAVC_DB_LOGGED(kJournalSource, mp_db->HasIndex() ? mp_db->ResetIndex() : mp_db->CreateIndex());
    case Backup::ID_CREATE_REC_CLIPINFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayCreateRecClipInfo(length, payload));
    case Backup::ID_WRITE_PLAYLIST_START:
        return 0;
    case Backup::ID_WRITE_PLAYLIST_END: {
        if (length < 4) break;
        const UInt32 slot = ByteOrder_ReadLE32(payload);
        if (mp_db->IsPlayListExist(slot))
            mp_db->GetPlayList(slot)->GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
        return 0;
    }
    case Backup::ID_WRITE_ALL_FILES_START:
        if (m_restoreState < kDeleteReal || m_restoreState > kBuildStreamFiles) m_restoreState = kWriteAll;
        return 0;
    case Backup::ID_WRITE_ALL_FILES_END:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayWriteAllEnd());
    case Backup::ID_DELETE_MENU_FILES_START:
        m_restoreState = kDeleteMenu;
        indexUpdated();
        return 0;
    case Backup::ID_DELETE_MENU_FILES_END:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayDeleteMenuEnd());
    case Backup::ID_CREATE_STREAM_FILE:
        ++m_fileOpenCnt;
        indexUpdated();
        m_restoreState = kMovRec;
        return 0;
    case Backup::ID_OPEN_STREAM_FILE:
        ++m_fileOpenCnt;
        m_restoreState = kMovRec;
        return 0;
    case Backup::ID_CHAPTER_START:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayChapterStart(length, payload));
    case Backup::ID_ADD_EP_INFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayAddEpInfo(length, payload));
    case Backup::ID_CHAPTER_END:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayChapterEnd(length, payload));
    case Backup::ID_CLOSE_STREAM_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayCloseStream(length, payload));
    case Backup::ID_ADD_INVALID_STREAM_FILE: {
        if (length < 5 || !mp_db->HasIndex()) break;
        char name[6];
        journal_name(payload, name);
        const UInt32 rc = mp_db->GetIndex()->GetExtData()->GetMakerPriv()->SetInvalidClip(2, name);
        indexUpdated();
        return HDAVC_DB_LOGGED(kJournalSource, rc);
    }
    case Backup::ID_CHANGE_REC_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayChangeRecFile(length, payload));
    case Backup::ID_ADD_FACE_INFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayAddFaceInfo(length, payload));
    case Backup::ID_ADD_GPS_INFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayAddGpsInfo(length, payload));
    case Backup::ID_CREATE_MENU_CLIPINFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayCreateMenuClipInfo(length, payload));
    case Backup::ID_BASE_DST_INDEX_FILE:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayDstIndex(length, payload, true));
    case Backup::ID_EXEC_BUILD_AVCHD_END:
        m_restoreState = kBuildStreamFiles;
        return HDAVC_DB_LOGGED(kJournalSource, ReplayDstIndex(length, payload, false));
    case Backup::ID_COPY_CHAPTER:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayCopyChapter(length, payload));
    case Backup::ID_DIVIDE_CHAPTER:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayDivideChapter(length, payload));
    case Backup::ID_DELETE_REAL_CHAPTER:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayDeleteRealChapter(length, payload));
    case Backup::ID_DELETE_VIRTUAL_CHAPTER:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayDeleteVirtualChapter(length, payload));
    case Backup::ID_SET_MEDIA_NAME:
        return HDAVC_DB_LOGGED(kJournalSource, ReplaySetMediaName(length, payload));
    case Backup::ID_DELETE_TRASH_CLIP:
        m_restoreState = kDeleteTrash;
        return 0;
    case Backup::ID_UPDATE_CLIP_INFO_ENTRY:
        std::memcpy(m_clipEntryUpdate, payload, length < 76 ? length : 76);
        if (length < 76) break;
        return 0;
    case Backup::ID_NG_CLIP_TABLE:
        if (length < 4 + kNgClipTableBytes || ByteOrder_ReadLE32(payload) != kNgClipTableBytes)
            return HDAVC_DB_LOGGED(kJournalSource, kJournalInconsistent);
        std::memcpy(m_ngClipTable, payload + 4, kNgClipTableBytes);
        return 0;
    case Backup::ID_PROTECT_CHAPTER:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayProtectChapter(length, payload));
    case Backup::ID_EXEC_BUILD_AVCHD_START:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayBuildStart(length, payload));
    case Backup::ID_END_BUILD_AVCHD:
        m_restoreState = kBuildReady;
        return 0;
    case Backup::ID_GET_DUBBING_BREAK_POINT: {
        if (length < 8) break;
        m_build_last_ep_index = ByteOrder_ReadLE32(payload);
        m_build_num_of_spn = ByteOrder_ReadLE32(payload + 4);
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        dbg.PutStrLn("GetDubbingBreakPoint");
        dbg.PutStr(" m_build_last_ep_index : ");
        dbg.PutDecLn(m_build_last_ep_index);
        dbg.PutStr(" m_build_num_of_spn    : ");
        dbg.PutDecLn(m_build_num_of_spn);
        return 0;
    }
    case Backup::ID_FINALIZE_STATUS:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayFinalizeStatus(length, payload));
    case Backup::ID_ADD_MENU_PAGE_INFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayAddMenuPageInfo(length, payload));
    case Backup::ID_SEAMLESS_INFO:
        return HDAVC_DB_LOGGED(kJournalSource, ReplaySeamlessInfo(length, payload));
    case Backup::ID_HDAVC_STATUS:
        return HDAVC_DB_LOGGED(kJournalSource, ReplayHdAvcStatus(length, payload));
    default:
        // Moves and combinations are not journalled for replay, and no other ID is known.
        return HDAVC_DB_LOGGED(kJournalSource, kJournalBadRecord);
    }
    (void)backup;
    // A payload shorter than its record's fields.
    m_readFailed = true;
    return 0;
}

// ---- base records ----

UInt32 hdAvcIfo_Restore::ReplayBaseIndex(UInt32 length, const UInt8* payload) {
    if (length < 4) return kJournalBadRecord;
    if (!mp_db->HasIndex()) {
        UInt32 rc = mp_db->CreateIndex();
        if (rc != 0) return rc;
    }
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    index.Initialize();
    UInt32 rc = index.Read();
    index.GetStatus()->SetStatus(static_cast<Int32>(ByteOrder_ReadLE32(payload)));
    m_restoreState = kStop;
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayBaseMovieObject(UInt32 length, const UInt8* payload) {
    if (length < 4) return kJournalBadRecord;
    if (!mp_db->HasMovieObject()) {
        UInt32 rc = mp_db->CreateMovieObject();
        if (rc != 0) return rc;
    }
    hdAvcIfo_MovieObject& movieObject = *mp_db->GetMovieObject();
    movieObject.Initialize();
    UInt32 rc = movieObject.Read();
    movieObject.GetStatus()->SetStatus(static_cast<Int32>(ByteOrder_ReadLE32(payload)));
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayBasePlayList(UInt32 length, const UInt8* payload) {
    if (length < 8) return kJournalBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    if (!mp_db->IsPlayListExist(slot)) return kJournalNoObject;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
    char name[6] = {};
    std::memcpy(name, pl.GetName(), 5);
    pl.Initialize(name);
    UInt32 rc = pl.Read();
    pl.GetStatus()->SetStatus(static_cast<Int32>(ByteOrder_ReadLE32(payload + 4)));
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayBaseClipInfo(UInt32 length, const UInt8* payload) {
    if (length < 8) return kJournalBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    if (!mp_db->IsClipInfoExist(slot)) return kJournalNoObject;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    char name[6] = {};
    std::memcpy(name, clip.GetName(), 5);
    clip.Initialize(name);
    UInt32 rc = clip.Read();
    clip.GetStatus()->SetStatus(static_cast<Int32>(ByteOrder_ReadLE32(payload + 4)));
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayCreatePlayList(UInt32 length, const UInt8* payload) {
    if (length < 9) return kJournalBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    char name[6];
    journal_name(payload + 4, name);
    if (mp_db->IsPlayListExist(slot)) {
        UInt32 rc = mp_db->ReleasePlayList(slot);
        if (rc != 0) return rc;
    }
    UInt32 rc = mp_db->CreatePlayList(slot, name);
    if (rc == 0) mp_common->mp_backup->SetPlayListFileName(slot, name);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayCreateClipInfo(UInt32 length, const UInt8* payload) {
    if (length < 9) return kJournalBadRecord;
    const UInt32 slot = ByteOrder_ReadLE32(payload);
    char name[6];
    journal_name(payload + 4, name);
    if (mp_db->IsClipInfoExist(slot)) {
        UInt32 rc = mp_db->ReleaseClipInfo(slot);
        if (rc != 0) return rc;
    }
    return mp_db->CreateClipInfo(slot, name);
}

// ---- the writing marks and the recording path ----

UInt32 hdAvcIfo_Restore::ReplayWriteAllEnd() {
    UInt32 rc = 0;
    if (m_restoreState == kDeleteTrash) {
        rc = CompletePendingDeletion();
        m_deleteChapId = m_deleteCount = m_startPosition = m_endPosition = 0;
    }
    m_restoreState = kStop;
    mp_db->ResetAllUpdated();
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayDeleteMenuEnd() {
    m_restoreState = kStop;
    if (!mp_db->HasIndex()) return 0;
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    hdAvcIfo_TableOfPLs& table = *index.GetExtData()->GetTable();
    UInt32 rc = 0;
    while (rc == 0 && table.FirstCount() > 0) {
        char name[6] = {};
        if (table.GetFirstPlaybackName(0, name) == 0) index.GetExtData()->SetNumberUsed(journal_number(name), false);
        rc = table.RemoveFirstPlayback(0);
    }
    while (rc == 0 && table.TopCount() > 0) {
        char name[6] = {};
        if (table.GetTopMenuName(0, name) == 0) index.GetExtData()->SetNumberUsed(journal_number(name), false);
        rc = table.RemoveTopMenu(0);
    }
    mp_common->mp_backup->SetBackupFilesExist(false);
    mp_db->SetBackupFilesExist(0);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayAddEpInfo(UInt32 length, const UInt8* payload) {
    if (length < 20) return kJournalBadRecord;
    const UInt32 playList = ByteOrder_ReadLE32(payload);
    const UInt32 slot = ByteOrder_ReadLE32(payload + 4);
    const UInt32 n = ByteOrder_ReadLE32(payload + 8);
    if (length < 20 + 8 * static_cast<UInt64>(n)) return kJournalBadRecord;
    // The entry points of the play item being recorded, the playlist's last.
    if (!mp_db->IsClipInfoExist(slot) || !mp_db->IsPlayListExist(playList) ||
        slot + 1 != mp_db->GetPlayList(playList)->GetPlayItemCount())
        return kJournalNoObject;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    const UInt32 endTime = ByteOrder_ReadLE32(payload + 16);
    std::vector<EpEntryRecord> entries(n);
    if (n != 0) std::memcpy(entries.data(), payload + 20, 8 * static_cast<size_t>(n));
    // The entries follow on from the source packet of the first of them.
    clip.SetNumberOfSourcePackets(ByteOrder_ReadLE32(payload + 12));
    UInt32 rc = n != 0 ? clip.AddEntryPoints(entries.data(), n) : 0;
    if (rc == 0) rc = mp_db->GetPlayList(playList)->SetOutTime(slot, endTime);
    if (rc == 0) rc = clip.SetStcEndTime(endTime, 0);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

UInt32 hdAvcIfo_Restore::ReplayCloseStream(UInt32 length, const UInt8* payload) {
    if (length < 2) return kJournalBadRecord;
    if (payload[0] != 0) mp_db->ResetClipInfoUpdated();
    if (payload[1] != 0) mp_db->ResetAllUpdated();
    ++m_fileCloseCnt;
    m_restoreState = kStop;
    return 0;
}

UInt32 hdAvcIfo_Restore::ReplayHdAvcStatus(UInt32 length, const UInt8* payload) {
    if (length < 22) return kJournalBadRecord;
    Backup& backup = *mp_common->mp_backup;
    backup.SetBackupDirExist(payload[0] != 0);
    backup.SetBackupFilesExist(payload[1] != 0);
    mp_db->SetBackupFilesExist(payload[1]);
    backup.SetLengthMismatch(payload[2] != 0);
    backup.SetStreamDirExist(payload[3] != 0);
    backup.SetInvalidClip(ByteOrder_ReadLE32(payload + 4));
    backup.SetBDRE30DirExist(payload[8] != 0);
    backup.SetBdavStructureExist(payload[9] != 0);
    backup.SetBDRE30MetaFilesExist(payload[10] != 0);
    backup.SetRootObject(payload[11] != 0, payload[12] != 0);
    backup.SetRecoveryFailed(payload[13] != 0);
    if (payload[13] != 0) m_recoveryFailed = 1;
    const UInt32 cluster = ByteOrder_ReadLE32(payload + 14);
    backup.SetClusterSize(cluster);
    backup.SetRecordingDevice(ByteOrder_ReadLE32(payload + 18));
    mp_common->mp_config->SetAlignmentInfo(cluster);
    return 0;
}

UInt32 hdAvcIfo_Restore::ReplayFinalizeStatus(UInt32 length, const UInt8* payload) {
    Backup::FinalizeStatus status{};
    if (length < sizeof status) return kJournalBadRecord;
    std::memcpy(&status, payload, sizeof status);
    mp_common->mp_backup->SetFinalizeStatus(status);
    m_restoreState = kFinalize;
    return 0;
}

UInt32 hdAvcIfo_Restore::ReplaySeamlessInfo(UInt32 length, const UInt8* payload) {
    Backup::SeamlessInfo info{};
    if (length < sizeof info + 1) return kJournalBadRecord;
    std::memcpy(&info, payload, sizeof info);
    mp_common->mp_backup->SetSeamlessInfo(info, payload[sizeof info] != 0);
    return 0;
}

UInt32 hdAvcIfo_Restore::ReplayAddMenuPageInfo(UInt32 length, const UInt8* payload) {
    if (length < 12) return kJournalBadRecord;
    const UInt32 first = ByteOrder_ReadLE32(payload);
    const UInt32 n = ByteOrder_ReadLE32(payload + 4);
    const UInt32 total = ByteOrder_ReadLE32(payload + 8);
    if (length < 12 + 4 * static_cast<UInt64>(n)) return kJournalBadRecord;
    std::vector<UInt32> sizes(n);
    for (UInt32 i = 0; i < n; ++i) sizes[i] = ByteOrder_ReadLE32(payload + 12 + 4 * i);
    return mp_tools->AddMenuPages(sizes.data(), first, n, total);
}

UInt32 hdAvcIfo_Restore::ReplayBuildStart(UInt32 length, const UInt8* payload) {
    if (length < 20) return kJournalBadRecord;
    m_buildResume = journal_position(payload + 4);
    m_buildInterrupt = journal_position(payload + 12);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("ExecBuildAvchdStart");
    dbg.PutStr(" contents_count    : ");
    dbg.PutDecLn(ByteOrder_ReadLE32(payload));
    auto position = [&](const char* flag, const char* offset, const char* time, const DubbingPosition& p) {
        dbg.PutStr(flag);
        dbg.PutStrLn(p.b_isValid != 0 ? "true" : "false");
        dbg.PutStr(offset);
        dbg.PutDecLn(p.PIOffset);
        dbg.PutStr(time);
        dbg.PutHexLn(8, p.time);
    };
    position(" isResume flg      : ", " resume PIOffset   : ", " resume time       : 0x", m_buildResume);
    position(" isInterrupt flg   : ", " interrupt PIOffset: ", " interrupt time    : 0x", m_buildInterrupt);
    m_restoreState = kBuildDbFiles;
    return 0;
}

UInt32 hdAvcIfo_Restore::ReplayDstJournal() {
    // The destination's records of a build only; the others are read past.
    UInt8 id = 0;
    UInt32 length = 0;
    const UInt8* payload = nullptr;
    UInt32 rc = ReadFirstRecord(&id, &length, &payload);
    while (rc == 0) {
        hdAvcIfo_Util::StopWatch watch{};
        hdAvcIfo_Util::StartTime(&watch);
        m_readFailed = false;
        if (id >= Backup::ID_BASE_DST_INDEX_FILE && id <= Backup::ID_GET_DUBBING_BREAK_POINT) {
            rc = ApplyRecord(id, length, payload);
            if (rc == 0 && m_readFailed) rc = HDAVC_DB_LOGGED(kJournalSource, kJournalBadRecord);
        }
        hdAvcIfo_Util::StopTime(&watch);
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        if (dbg.GetEnable()) {
            dbg.PutStr("RestoreDst Cmd : ");
            dbg.PutHex(2, id);
            dbg.PutStrLn(hdAvcIfo_Util::GetTimeString("", &watch));
        }
        if (rc != 0) break;
        rc = ReadNextRecord(&id, &length, &payload);
    }
    if (rc == kEndOfJournal) rc = 0;
    const UInt32 freed = FreeRecord();
    return rc != 0 ? rc : freed;
}

UInt32 hdAvcIfo_Restore::ReplaySetMediaName(UInt32 length, const UInt8* payload) {
    if (length < 1 + Backup::kMediaNameBytes) return kJournalBadRecord;
    if (!mp_db->HasIndex()) return kJournalNoObject;
    char name[Backup::kMediaNameBytes + 1] = {};
    std::memcpy(name, payload + 1, Backup::kMediaNameBytes);
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    UInt32 rc = index.GetExtData()->GetUIAppInfo()->SetHdavcName(payload[0], name);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

// ---- the base data of a new sector ----

template <class T>
UInt32 hdAvcIfo_Restore::WriteBaseFile(T& object, UInt8 id, UInt32 slot) {
    Backup& backup = *mp_common->mp_backup;
    const UInt32 n = object.GetFileLength();
    const UInt32 status = static_cast<UInt32>(object.GetStatus()->GetStatus());
    UInt32 rc = id == Backup::ID_BASE_INDEX_FILE      ? backup.BeginIndexFile(n, status)
                : id == Backup::ID_BASE_PLAYLIST_FILE ? backup.BeginPlayListFile(slot, n, status)
                                                      : backup.BeginClipInfoFile(slot, n, status);
    if (rc != 0) return HDAVC_DB_LOGGED(kJournalSource, rc);
    rc = object.Write();
    if (rc != 0) {
        if (rc != kJournalPackWrite) HDAVC_DB_LOGGED(kJournalSource, JournalFile().WritePackCancel());
        return HDAVC_DB_LOGGED(kJournalSource, rc);
    }
    return HDAVC_DB_LOGGED(kJournalSource, id == Backup::ID_BASE_INDEX_FILE      ? backup.EndIndexFile(n)
                                           : id == Backup::ID_BASE_PLAYLIST_FILE ? backup.EndPlayListFile(n)
                                                                                 : backup.EndClipInfoFile(n));
}

UInt32 hdAvcIfo_Restore::InitBackupData() {
    ClearJournalState();
    m_restoreState = kStop;
    Backup& backup = *mp_common->mp_backup;
    if (!backup.IsEnable()) return HDAVC_DB_LOGGED(kJournalSource, kJournalDisabled);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kJournalSource, kJournalNoObject);
    backup.SetError(false);
    UInt32 rc = WriteBaseFile(*mp_db->GetIndex(), Backup::ID_BASE_INDEX_FILE, 0);
    for (UInt32 slot = 0; rc == 0 && slot < mp_db->GetPlayListTableSize(); ++slot) {
        if (!mp_db->IsPlayListExist(slot)) continue;
        hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
        if (pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kIllegalData) continue;
        char name[6] = {};
        std::memcpy(name, pl.GetName(), 5);
        backup.CreatePlayList(slot, name);
        if (backup.GetError()) rc = HDAVC_DB_LOGGED(kJournalSource, kJournalPackWrite);
        if (rc == 0) rc = WriteBaseFile(pl, Backup::ID_BASE_PLAYLIST_FILE, slot);
    }
    // The changed clips, and the last recorded one, which the recovery compares with its stream.
    UInt32 last = 0xffffffff;
    if (mp_db->IsPlayListExist(0) && mp_db->GetPlayList(0)->GetPlayItemCount() > 0)
        last = mp_db->GetPlayList(0)->GetPlayItemCount() - 1;
    for (UInt32 slot = 0; rc == 0 && slot < mp_db->GetClipInfoTableSize(); ++slot) {
        if (!mp_db->IsClipInfoExist(slot)) continue;
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
        const Int32 status = clip.GetStatus()->GetStatus();
        if (status != hdAvcIfo_Status::kUpdated && !(slot == last && status == hdAvcIfo_Status::kNotUpdated)) continue;
        char name[6] = {};
        std::memcpy(name, clip.GetName(), 5);
        backup.CreateClipInfo(slot, name);
        if (backup.GetError()) rc = HDAVC_DB_LOGGED(kJournalSource, kJournalPackWrite);
        if (rc == 0) rc = WriteBaseFile(clip, Backup::ID_BASE_CLIPINFO_FILE, slot);
    }
    if (rc == 0 && backup.GetSeamlessInfo(nullptr)) backup.WriteSeamlessInfo();
    Backup::FinalizeStatus finalize{};
    if (rc == 0 && backup.GetFinalizeStatus(&finalize) == 0) {
        if (finalize.step == 5) backup.ClearFinalizeStatus();
        else backup.WriteFinalizeStatus();
    }
    if (rc == 0) backup.WriteHdAvcStatus();
    if (rc == 0 && backup.GetError()) rc = HDAVC_DB_LOGGED(kJournalSource, kJournalPackWrite);
    if (rc != 0) backup.SetError(true);
    return rc;
}

UInt32 hdAvcIfo_Restore::InitBackupDataDst() {
    Backup& backup = *mp_common->mp_backup;
    if (!backup.IsEnable()) return HDAVC_DB_LOGGED(kJournalSource, kJournalDisabled);
    if (mp_dubDb == nullptr || mp_dubDb->IsDummyIndex() == 0) return HDAVC_DB_LOGGED(kJournalSource, kJournalNoObject);
    backup.SetError(false);
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    const UInt32 n = index.GetFileLength();
    UInt32 rc = backup.BeginDstIndexFile(n, static_cast<UInt32>(index.GetStatus()->GetStatus()));
    if (rc == 0) {
        rc = index.Write();
        if (rc != 0 && rc != kJournalPackWrite) HDAVC_DB_LOGGED(kJournalSource, JournalFile().WritePackCancel());
    }
    if (rc == 0) rc = backup.EndDstIndexFile(n);
    if (rc != 0) backup.SetError(true);
    return HDAVC_DB_LOGGED(kJournalSource, rc);
}

UInt32 hdAvcIfo_Restore::EntryWriteBaseDataFunction(hdAvcIfo_File* file, bool destination) {
    if (file == nullptr) return HDAVC_DB_LOGGED(kJournalSource, hdavc_db::kBadArgument);
    UInt32 rc = file->EntryWriteBaseDataFunction(destination ? WrapInitBackupDataDst : WrapInitBackupData, this);
    if (rc != 0) mp_common->mp_backup->SetError(true);
    else RememberRegistration(file);
    return HDAVC_DB_LOGGED(kJournalSource, rc);
}

UInt32 hdAvcIfo_Restore::WrapInitBackupData(void* self) { return static_cast<hdAvcIfo_Restore*>(self)->InitBackupData(); }

UInt32 hdAvcIfo_Restore::WrapInitBackupDataDst(void* self) {
    return static_cast<hdAvcIfo_Restore*>(self)->InitBackupDataDst();
}

UInt32 hdAvcIfo_Restore::WrapEntryWriteBaseDataFunction(void* self, hdAvcIfo_File* file, bool destination) {
    return static_cast<hdAvcIfo_Restore*>(self)->EntryWriteBaseDataFunction(file, destination);
}

UInt32 hdAvcIfo_Restore::WrapFlashReload(void* self) { return static_cast<hdAvcIfo_Restore*>(self)->FlashReload(); }

UInt32 hdAvcIfo_Restore::WrapFlashReloadDstMedia(void* self) {
    return static_cast<hdAvcIfo_Restore*>(self)->FlashReloadDstMedia();
}

UInt32 hdAvcIfo_Restore::FlashReloadDstMedia() {
    if (!mp_common->mp_backup->IsSectorStatus()) return HDAVC_DB_LOGGED(kJournalSource, kJournalSectorInvalid);
    return HDAVC_DB_LOGGED(kJournalSource, ReplayDstJournal());
}

// kJournalNoEntry is the table searches' "none".
static_assert(kJournalNoEntry == hdavc_db::kNoEntry, "one code for a search that finds nothing");
