// Opening a medium's database: the set loaded, the index metadata (table of playlists, clip
// and playlist summaries, invalid clip and playlist lists) checked and, where the medium
// allows, rebuilt from the clip information, stream and playlist files present; then the
// structure checks and the alignment unit from the medium's sector size.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/DB/hdavc_mpls_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_plex.h"

namespace hdavc_db_open {
constexpr const char* kOpenSource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kOpenNotRepairable = 0xa0510021;
constexpr UInt32 kOpenCancelled = 0xa0f30001;
constexpr UInt32 kOpenNoMoreEntry = 0xa0810004;
constexpr UInt32 kOpenNotFound = 0xa0810005;
constexpr UInt32 kOpenNoIndex = 0xa0100006;
// Ceiling for valid and invalid clip entries taken together; the clip and stream walks also stop
// quietly once they have handled this many files.
constexpr UInt32 kOpenMaxFiles = 4000;
// Playlist numbers run from 0 to 1999, so this bounds both the titles in the table and the
// playlist files handled in one walk.
constexpr UInt32 kOpenMaxPlayLists = 2000;
constexpr UInt32 kOpenBdDevice = 4;

// A directory of the set: missing is no error (1 returned for it), another failure is.
UInt32 open_enter(hdAvcIfo_File& file, const char* path, bool* missing) {
    // Only the not-found code becomes success with missing set, and the walks then treat the
    // directory as an empty one. Another failure comes back unchanged, with missing false.
    UInt32 rc = file.ChdirWithChk(path);
    *missing = rc == kOpenNotFound;
    return *missing ? 0 : rc;
}
}  // namespace hdavc_db_open

// Picks the index that the metadata check and rebuild work on: the dub database's dummy index
// while m_useDubDb is set, the main index otherwise. CheckIndexMetadata sets that switch and
// clears it at its end. A null result means there is no index to work on.
hdAvcIfo_Index* hdAvcIfo_DBTools::MetadataIndex() {
    if (m_useDubDb != 0) return mp_dubDb != nullptr ? mp_dubDb->GetDummyIndex() : nullptr;
    return mp_db->HasIndex() ? mp_db->GetIndex() : nullptr;
}

// Slot 0 is the working playlist in either database. Null is an expected answer:
// CheckIndexMetadata then skips its test of the playlist's maker part, and RegisterPlayListFile
// lists the file as invalid.
hdAvcIfo_Mpls* hdAvcIfo_DBTools::MetadataPlayList() {
    if (m_useDubDb != 0) return mp_dubDb != nullptr ? mp_dubDb->GetDummyPlayList(0) : nullptr;
    return mp_db->IsPlayListExist(0) ? mp_db->GetPlayList(0) : nullptr;
}

// Binds the named playlist to slot 0 of the chosen database. The playlist walk does this for one
// file after another, so code that runs after a rebuild must not assume that slot 0 still holds
// the playlist it held before.
UInt32 hdAvcIfo_DBTools::BindMetadataPlayList(const char* name) {
    if (m_useDubDb != 0)
        return mp_dubDb != nullptr ? mp_dubDb->LoadDummyPlayList(0, name) : hdavc_db_open::kOpenNoIndex;
    return mp_db->SetPlayList(0, name);
}

// Success promises a non-null clip, so callers need to test only the result. With a null dub
// database the method leaves before clip is written.
UInt32 hdAvcIfo_DBTools::BindMetadataClip(const char* name, hdAvcIfo_Clpi** clip) {
    UInt32 rc = 0;
    if (m_useDubDb != 0) {
        if (mp_dubDb == nullptr) return hdavc_db_open::kOpenNoIndex;
        rc = mp_dubDb->SetDummyClipInfo(name);
        *clip = mp_dubDb->GetDummyClipInfo();
    } else {
        rc = mp_db->SetClipInfo(0, name);
        *clip = mp_db->GetClipInfo(0);
    }
    // A load that reports success but yields no object is turned into an error here;
    // RegisterClipInfoFile uses the pointer without a test of its own.
    if (rc == 0 && *clip == nullptr) rc = hdavc_db_open::kOpenNoIndex;
    return rc;
}

// ---- opening ----

UInt32 hdAvcIfo_DBTools::OpenDatabase(hdAvcIfo_File* file, hdAvcIfo_Ver* ver, hdAvcIfo_Config* config) {
    using namespace hdavc_db_open;
    // Null arguments keep what the database already holds. The test further down demands that a
    // file layer and a configuration are set by one way or the other.
    if (file != nullptr) mp_db->SetFile(file);
    if (ver != nullptr) mp_db->SetVer(ver);
    if (config != nullptr) mp_db->SetConfig(config);
    hdAvcIfo_File* theFile = mp_db->GetFile();
    hdAvcIfo_Config* theConfig = mp_db->GetConfig();
    if (theFile == nullptr || theConfig == nullptr) return HDAVC_DB_LOGGED(kOpenSource, hdavc_db::kBadArgument);
    // Both flags start as true and are corrected by CheckBackupDir once the directory has been
    // looked at.
    SetFlag(&Backup::SetBackupDirExist, true);
    SetFlag(&Backup::SetBackupFilesExist, true);
    UInt8 mismatch = 0;
    UInt32 rc = mp_db->LoadDB(&mismatch);
    if (rc != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    // Must follow LoadDB, because it judges the index and playlist 0 held by the database.
    if ((rc = CheckIndexMetadata(theFile, theConfig, false)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    // The last clip's buffer values reach the backup only when LoadDB reported no mismatch. With a
    // mismatch the opening still goes on, and the flag below records it.
    if (mismatch == 0 && (rc = SetLastClipInfoToBackup()) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    SetFlag(&Backup::SetLengthMismatch, mismatch != 0);
    return CheckMediumStructure();
}

// Starts again from a released set and a newly created index, so no loaded metadata is checked or
// rebuilt and no mismatch is reported. The file layer and configuration must have been set
// earlier, since this way of opening takes no arguments.
UInt32 hdAvcIfo_DBTools::OpenDatabaseAnew() {
    using namespace hdavc_db_open;
    hdAvcIfo_File* theFile = mp_db->GetFile();
    if (theFile == nullptr || mp_db->GetConfig() == nullptr) return HDAVC_DB_LOGGED(kOpenSource, hdavc_db::kBadArgument);
    UInt32 rc = mp_db->ReleaseAll(true);
    if (rc == 0) rc = mp_db->CreateIndex();
    if (rc != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    SetFlag(&Backup::SetLengthMismatch, false);
    return CheckMediumStructure();
}

// Last stage of both ways of opening. The first failing check ends the chain, but a directory that
// is merely absent counts as success and is recorded in the backup's flags, so an error here means
// the medium could not be queried.
UInt32 hdAvcIfo_DBTools::CheckMediumStructure() {
    using namespace hdavc_db_open;
    hdAvcIfo_File* theFile = mp_db->GetFile();
    hdAvcIfo_Config* theConfig = mp_db->GetConfig();
    UInt32 rc = 0;
    if ((rc = CheckBackupDir()) != 0 || (rc = CheckStreamDir()) != 0 || (rc = CheckBdavStructure()) != 0 ||
        (rc = CheckBdRe30Dirs()) != 0 || (rc = CheckRootObject()) != 0)
        return HDAVC_DB_LOGGED(kOpenSource, rc);
    // The number of invalid clips at opening is where RemoveListedClipInfoFiles later starts. With
    // 3 at opening and 5 at removal, the entries at positions 3 and 4 are handled and the first
    // three stay listed.
    if (mp_backup != nullptr && mp_db->HasIndex())
        mp_backup->SetInvalidClip(mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetInvalidClipCount());
    hdAvcIfo_File::DiscSizeInfo size{};
    if ((rc = theFile->GetDiscSizeInfo(&size)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    theConfig->SetAlignmentInfo(size.bytesPerSector);
    if (mp_backup != nullptr) {
        mp_backup->SetClusterSize(size.bytesPerSector);
        mp_backup->SetRecordingDevice(theConfig->GetRecordingDevice());
    }
    return 0;
}

// Sorts the index by the state of its extension data: complete is accepted, state 3 has its maker
// lists rebuilt, states 0 and 1 need the table of playlists rebuilt first, and another state is
// refused. m_report keeps the states seen and the steps taken.
UInt32 hdAvcIfo_DBTools::CheckIndexMetadata(hdAvcIfo_File* file, hdAvcIfo_Config* config, bool useDubDb) {
    using namespace hdavc_db_open;
    // Saved and put back at the end, because the directory walks reach the file layer through
    // mp_currentFile. From here on a failure is kept in rc and not returned at once; an early
    // return would leave the pointer and m_useDubDb set for later calls.
    hdAvcIfo_File* previous = mp_currentFile;
    mp_currentFile = file != nullptr ? file : mp_db->GetFile();
    m_useDubDb = useDubDb ? 1 : 0;
    m_report = MetadataReport{};
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("***** CheckIndexMetadata *****");
    dbg.PutStr("  use DB           : ");
    dbg.PutStrLn(useDubDb ? "DubDB" : "DB");
    UInt32 rc = 0;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) {
        rc = HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    } else {
        hdAvcIfo_IndexExtData& ext = *index->GetExtData();
        // A complete state stands only if CheckMaker accepts the index. Otherwise the maker part
        // is dropped, and the state read next reflects that.
        if (ext.GetState() == hdAvcIfo_IndexExtData::kComplete && index->CheckMaker() != 0) {
            ext.ClearMakerPrivate();
            m_report.makerCleared = 1;
        }
        m_report.before = ext.GetState();
        dbg.PutStr("  BeforeLoadStatus : 0x");
        dbg.PutHexLn(8, m_report.before);
        hdAvcIfo_Mpls* first = MetadataPlayList();
        // An invalid maker part in playlist 0 costs the index its own maker part as well, whatever
        // its state said. The state is therefore read a second time, and that later reading
        // decides the case.
        if (first != nullptr && !first->GetExtData()->GetMakerPriv()->IsValid()) {
            ext.ClearMakerPrivate();
            m_report.makerCleared = 1;
        }
        m_report.after = ext.GetState();
        dbg.PutStr("  AfterLoadStatus  : 0x");
        dbg.PutHexLn(8, m_report.after);
        // A null configuration counts as device 0, so states 0 and 1 are then refused as not
        // repairable.
        const UInt32 device = config != nullptr ? config->GetRecordingDevice() : 0;
        switch (m_report.after) {
        case hdAvcIfo_IndexExtData::kComplete: break;
        // In this state the table of playlists is kept as loaded, and just the clip, stream and
        // playlist information is gathered again.
        case 3:
            m_report.rebuilt = 1;
            rc = RebuildIndexMetadata();
            break;
        case 0:
        case 1:
            if (device != kOpenBdDevice) {
                rc = HDAVC_DB_LOGGED(kOpenSource, kOpenNotRepairable);
                break;
            }
            m_report.tableRebuilt = 1;
            m_report.rebuilt = 1;
            // The table has to come first: the playlist walk makes one summary per title, and a
            // playlist found neither among the titles nor among the menus is listed as invalid.
            if ((rc = RebuildTableOfPLs()) == 0) rc = RebuildIndexMetadata();
            break;
        default: rc = HDAVC_DB_LOGGED(kOpenSource, kOpenNotRepairable); break;
        }
        // Marks the index as changed, since FlushDB returns early when nothing is updated. An
        // index accepted as it was keeps its status.
        if (rc == 0 && m_report.rebuilt != 0) index->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    }
    m_useDubDb = 0;
    mp_currentFile = previous;
    return rc;
}

// The order matters. Streams are compared with the clip entries, so the clips come first;
// playlists need both the clip entries and the video attribute rows that the clip walk fills.
UInt32 hdAvcIfo_DBTools::RebuildIndexMetadata() {
    using namespace hdavc_db_open;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    UInt32 rc = RegisterClipInfoFiles(m_videoAttrTable.data());
    if (rc == 0) rc = RegisterStreamFiles();
    if (rc == 0) rc = RegisterPlayListFiles(m_videoAttrTable.data());
    // Comes after the playlist walk because it takes clips out of the index; done earlier, the
    // positions of the clip entries could stop matching the rows of m_videoAttrTable.
    if (rc == 0) rc = RemoveMenuPlayListClips();
    if (rc != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    (void)PurgeTableOfPlayLists();
    // Reached only when the four steps above succeeded; the result of the purge is deliberately
    // not looked at.
    index->GetExtData()->Complete();
    return 0;
}

// ---- the directory walks ----

UInt32 hdAvcIfo_DBTools::RegisterClipInfoFiles(UInt8* videoAttrTable) {
    using namespace hdavc_db_open;
    // Outside CheckIndexMetadata, with no current file set, the walk falls back on the database's
    // own file layer.
    hdAvcIfo_File& file = mp_currentFile != nullptr ? *mp_currentFile : *mp_db->GetFile();
    bool missing = false;
    UInt32 rc = open_enter(file, file.GetClipInfPath(), &missing);
    if (rc != 0 || missing) return rc;
    char* name = m_nameBuffer.data();
    UInt64 size = 0;
    UInt32 registered = 0;
    bool first = true;
    for (rc = file.FindFirst(name, &size); rc == 0 && registered < kOpenMaxFiles; rc = file.FindNext(name, &size)) {
        // Names that the file layer does not read as clip information give a negative number and
        // are passed over without error.
        if (file.GetClipInfoNumber(name) >= 0) {
            UInt8 isRegistered = 0;
            char entryName[hdAvcIfo_File::kNameBufferSize];
            std::snprintf(entryName, sizeof entryName, "%s", name);
            // The walk goes on in CLIPINF after each clip: the entry index is kept by the layer.
            if ((rc = RegisterClipInfoFile(entryName, size, &isRegistered, videoAttrTable + 5 * registered)) != 0)
                return rc;
            // Advances only for a clip that was entered, so a rejected clip's row is overwritten
            // by the next one. Starting from an empty clip list, row n thus belongs to clip entry
            // n.
            if (isRegistered != 0) ++registered;
        }
        // A cancel is seen once an entry is done, from the second entry on (the last one too).
        if (!first && m_cancel != 0) return HDAVC_DB_LOGGED(kOpenSource, kOpenCancelled);
        first = false;
    }
    // Running out of entries is the normal end. Stopping at the limit leaves rc at 0 and so counts
    // as success too.
    return rc == kOpenNoMoreEntry ? 0 : rc;
}

// Enters one clip in the index, or lists it as invalid when it can't be loaded or has no video
// summary. Either outcome returns 0 if the entry could be made, and registered tells them apart.
// The summary row is five bytes long and is supplied by the caller.
UInt32 hdAvcIfo_DBTools::RegisterClipInfoFile(const char* name, UInt64 size, UInt8* registered, UInt8* summary) {
    using namespace hdavc_db_open;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    hdAvcIfo_IndexExtData& ext = *index->GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    *registered = 1;
    if (maker.GetClipCount() + maker.GetInvalidClipCount() >= kOpenMaxFiles)
        return HDAVC_DB_LOGGED(kOpenSource, hdavc_db::kOverCapacity);
    char name5[6] = {};
    // The first five characters are the clip's number, for example 00012 from 00012.CPI, and the
    // sixth byte stays zero as the terminator. The name must be at least five characters long.
    std::memcpy(name5, name, 5);
    hdAvcIfo_Clpi* clip = nullptr;
    UInt32 rc = BindMetadataClip(name5, &clip);
    if (rc != 0) {
        HDAVC_DB_LOG(kOpenSource, rc);
        *registered = 0;
        // One unreadable clip doesn't stop the walk: it is listed with kind 1, and the result is
        // that of the listing alone.
        return HDAVC_DB_LOGGED(kOpenSource, ext.SetClipKind(1, name5));
    }
    hdAvcIfo_File& file = mp_currentFile != nullptr ? *mp_currentFile : *mp_db->GetFile();
    if ((rc = file.ChdirWithChk(file.GetClipInfPath())) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    IndexClipRecord record{};
    if ((rc = clip->GetEpCount(&record.coarse, &record.fine)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    // Read before the entry is added, so that a clip without a usable video summary leaves no clip
    // record behind.
    if (clip->GetVideoSummary(summary) != 0) {
        *registered = 0;
        return HDAVC_DB_LOGGED(kOpenSource, ext.SetClipKind(1, name5));
    }
    record.kind = clip->GetApplicationType();
    record.fileSize = static_cast<UInt32>(size);
    std::memcpy(record.name, name5, 5);
    UInt32 position = 0;
    if ((rc = ext.AddClipEntry(&position, &record)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    UInt8 flag60 = 0, flag50 = 0, flag3 = 0;
    hdAvcIfo_UIAppInfo& ui = *ext.GetUIAppInfo();
    // The flags are read first and written back, so they add up over the clips: one clip of each
    // rate leaves both flag50 and flag60 set. flag3 passes through unchanged.
    if ((rc = ui.GetFlags(&flag60, &flag50, &flag3)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    // The fourth summary byte is the frame rate code that GetFrameDuration also takes: 3 and 6 are
    // 25 and 50 frames a second, 4 and 7 are 29.97 and 59.94. Other codes leave the flags as they
    // were.
    switch (summary[3]) {
    case 3:
    case 6:
        flag50 = 1;
        dbg.PutStrLn("Is50");
        break;
    case 4:
    case 7:
        flag60 = 1;
        dbg.PutStrLn("Is60");
        break;
    default: dbg.PutStrLn("Is24"); break;
    }
    return HDAVC_DB_LOGGED(kOpenSource, ui.SetFlags(flag60, flag50, flag3));
}

// Looks for streams that have no clip entry, so it depends on the clip walk having run. A missing
// stream directory is success.
UInt32 hdAvcIfo_DBTools::RegisterStreamFiles() {
    using namespace hdavc_db_open;
    hdAvcIfo_File& file = mp_currentFile != nullptr ? *mp_currentFile : *mp_db->GetFile();
    bool missing = false;
    UInt32 rc = open_enter(file, file.GetStreamPath(), &missing);
    if (rc != 0 || missing) return rc;
    char* name = m_nameBuffer.data();
    UInt64 size = 0;
    UInt32 registered = 0;
    for (rc = file.FindFirst(name, &size); rc == 0; rc = file.FindNext(name, &size)) {
        // Tested before each entry, so a cancel that is already pending ends the walk ahead of its
        // first file.
        if (m_cancel != 0) return HDAVC_DB_LOGGED(kOpenSource, kOpenCancelled);
        if (file.GetStreamNumber(name) < 0) continue;
        if ((rc = RegisterStreamFile(name)) != 0) return rc;
        if (++registered >= kOpenMaxFiles) return 0;
    }
    return rc == kOpenNoMoreEntry ? 0 : rc;
}

UInt32 hdAvcIfo_DBTools::RegisterStreamFile(const char* name) {
    using namespace hdavc_db_open;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    hdAvcIfo_IndexExtData& ext = *index->GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    char name5[6] = {};
    std::memcpy(name5, name, 5);
    // A stream whose clip was entered needs nothing more. The rest, including those whose clip
    // information was rejected, go to SetClipKind with kind 2.
    if (maker.FindClipEntry(name5) != hdAvcIfo_IndexMakerPriv::kNone) return 0;
    if (maker.GetClipCount() + maker.GetInvalidClipCount() >= kOpenMaxFiles)
        return HDAVC_DB_LOGGED(kOpenSource, hdavc_db::kOverCapacity);
    return HDAVC_DB_LOGGED(kOpenSource, ext.SetClipKind(2, name5));
}

UInt32 hdAvcIfo_DBTools::RegisterPlayListFiles(const UInt8* videoAttrTable) {
    using namespace hdavc_db_open;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    hdAvcIfo_File& file = mp_currentFile != nullptr ? *mp_currentFile : *mp_db->GetFile();
    bool missing = false;
    UInt32 rc = open_enter(file, file.GetPlayListPath(), &missing);
    if (rc != 0 || missing) return rc;
    hdAvcIfo_IndexExtData& ext = *index->GetExtData();
    const UInt32 titles = ext.GetTable()->TitleCount();
    if (titles > kOpenMaxPlayLists) return HDAVC_DB_LOGGED(kOpenSource, hdavc_db::kBadArgument);
    // One summary per title of the table, each written by its playlist's registration.
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    // Summaries are addressed by title index, so there must be one for each title before the first
    // SetPlaylistSummary, whatever order the directory returns the files in.
    while (maker.GetPlaylistCount() < titles)
        if ((rc = maker.AddPlaylistSummary()) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    char* name = m_nameBuffer.data();
    UInt64 size = 0;
    UInt32 count = 0;
    for (rc = file.FindFirst(name, &size); rc == 0; rc = file.FindNext(name, &size)) {
        if (m_cancel != 0) return HDAVC_DB_LOGGED(kOpenSource, kOpenCancelled);
        const Int32 number = file.GetPlayListNumber(name);
        // Drops names that are not playlists and numbers outside 0 to 1999.
        if (number < 0 || number > 1999) continue;
        char entryName[hdAvcIfo_File::kNameBufferSize];
        std::snprintf(entryName, sizeof entryName, "%s", name);
        if ((rc = RegisterPlayListFile(count, entryName, size, videoAttrTable)) != 0) return rc;
        if (++count >= kOpenMaxPlayLists) return 0;
    }
    return rc == kOpenNoMoreEntry ? 0 : rc;
}

// A playlist without a title is still in order if it serves as first playback or top menu, and it
// is then left unlisted with result 0. The caller must have made sure that an index exists.
UInt32 hdAvcIfo_DBTools::ListInvalidPlayList(const char* name5) {
    hdAvcIfo_IndexExtData& ext = *MetadataIndex()->GetExtData();
    const hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    if (table.FindFirstPlayback(name5) != hdAvcIfo_TableOfPLs::kNone ||
        table.FindTopMenu(name5) != hdAvcIfo_TableOfPLs::kNone)
        return 0;
    UInt32 rc = ext.GetMakerPriv()->AddInvalidPlaylist(name5);
    // Keeps the number reserved although the playlist is invalid. The text is read in base 10, so
    // 00042 reserves 42 in spite of its leading zeros.
    if (rc == 0) ext.SetNumberUsed(static_cast<UInt32>(std::strtoul(std::string(name5, 5).c_str(), nullptr, 10)), true);
    return rc;
}

// Fills the summary of the title that the playlist belongs to, then copies the video attributes of
// its first clip. A playlist that can't be bound or has no title goes to ListInvalidPlayList, and
// the walk carries on.
UInt32 hdAvcIfo_DBTools::RegisterPlayListFile(UInt32 count, const char* name, UInt64 size,
                                              const UInt8* videoAttrTable) {
    using namespace hdavc_db_open;
    (void)count;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    char name5[6] = {};
    std::memcpy(name5, name, 5);
    UInt32 rc = BindMetadataPlayList(name5);
    hdAvcIfo_Mpls* pl = MetadataPlayList();
    if (rc != 0 || pl == nullptr) return HDAVC_DB_LOGGED(kOpenSource, ListInvalidPlayList(name5));
    hdAvcIfo_File& file = mp_currentFile != nullptr ? *mp_currentFile : *mp_db->GetFile();
    if ((rc = file.ChdirWithChk(file.GetPlayListPath())) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    hdAvcIfo_IndexExtData& ext = *index->GetExtData();
    const UInt16 title = ext.GetTable()->FindTitle(name5);
    if (title == hdAvcIfo_TableOfPLs::kNone) return HDAVC_DB_LOGGED(kOpenSource, ListInvalidPlayList(name5));
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    const UInt64 duration = pl->GetTotalDuration();
    rc = maker.SetPlaylistSummary(title, pl->GetPlayItemCount(), pl->GetMarks()->GetEntryMarkCount(),
                                  static_cast<UInt32>(duration), 0, static_cast<UInt32>(size),
                                  pl->GetExtData()->GetMakerPriv()->GetHighlight());
    if (rc != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    char clip[6] = {};
    // With no play item, or no readable first clip name, the summary stands without video
    // attributes, and that is no error.
    if (pl->GetPlayItemCount() == 0 || pl->GetClipName(0, clip) != 0) return 0;
    // The position of the matching clip entry is also its row in the table filled by the clip
    // walk: entry 3 uses bytes 15 to 19. Names are compared without regard to case.
    for (UInt32 i = 0; i < maker.GetClipCount(); ++i) {
        IndexClipRecord record{};
        if ((rc = maker.GetClipEntry(i, &record)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
        if (strncasecmp(record.name, clip, 5) != 0) continue;
        IndexVideoAttr attr{};
        // An entry beyond the table's rows gets zeroed attributes in place of a read past its end.
        if (i < kVideoAttrEntries) std::memcpy(&attr, videoAttrTable + 5 * i, sizeof attr);
        return HDAVC_DB_LOGGED(kOpenSource, maker.SetVideoAttr(title, &attr));
    }
    return 0;
}

// Works in two passes: the first adds unusable titles to the invalid list, the second removes from
// the title table whatever that list names. It thus also catches playlists listed as invalid
// before this call.
UInt32 hdAvcIfo_DBTools::PurgeTableOfPlayLists() {
    using namespace hdavc_db_open;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    hdAvcIfo_IndexExtData& ext = *index->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    UInt32 rc = 0;
    for (UInt32 i = 0; i < table.TitleCount() && i < maker.GetPlaylistCount(); ++i) {
        UInt32 item = 0, mark = 0, fileSize = 0, highlight = 0;
        UInt64 duration = 0;
        if ((rc = maker.GetEntryInfo(i, &item, &mark, &duration, &fileSize, &highlight)) != 0)
            return HDAVC_DB_LOGGED(kOpenSource, rc);
        // A title is usable only with at least one play item and one entry mark.
        if (item != 0 && mark != 0) continue;
        char name5[6] = {};
        UInt8 type = 0;
        if ((rc = table.GetTitleEntry(i, name5, &type)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
        if (maker.FindInvalidPlaylist(name5) == hdAvcIfo_IndexMakerPriv::kNone &&
            (rc = maker.AddInvalidPlaylist(name5)) != 0)
            return HDAVC_DB_LOGGED(kOpenSource, rc);
    }
    for (UInt32 k = 0; k < maker.GetInvalidPlaylistCount(); ++k) {
        char name5[6] = {};
        // Restores the five-digit form used in the table, so 123 becomes 00123. The remainder
        // keeps the text within the six-byte buffer.
        std::snprintf(name5, sizeof name5, "%05u", static_cast<unsigned>(maker.GetInvalidPlaylistNumber(k) % 100000));
        // Looked up afresh for each name, so no title index is carried over from one removal to
        // the next.
        const UInt16 title = table.FindTitle(name5);
        if (title == hdAvcIfo_TableOfPLs::kNone) continue;
        if ((rc = ext.RemoveTitlePlayList(title)) != 0) return HDAVC_DB_LOGGED(kOpenSource, rc);
    }
    return 0;
}

// Binds the first playback and top menu playlists in turn and takes their clips out of the index,
// so that menu clips are not kept among the recorded ones.
UInt32 hdAvcIfo_DBTools::RemoveMenuPlayListClips() {
    using namespace hdavc_db_open;
    hdAvcIfo_Index* index = MetadataIndex();
    if (index == nullptr) return HDAVC_DB_LOGGED(kOpenSource, kOpenNoIndex);
    const hdAvcIfo_TableOfPLs& table = *index->GetExtData()->GetTable();
    char previous[6] = {};
    auto take = [&](bool top, UInt32 i) -> UInt32 {
        char name5[6] = {};
        UInt32 rc = top ? table.GetTopMenuName(i, name5) : table.GetFirstPlaybackName(i, name5);
        if (rc != 0) HDAVC_DB_LOG(kOpenSource, rc);
        // Skips a name equal to the one just before, as when the last first playback entry and the
        // first top menu entry are the same. Only one name is remembered, so 01200, 01201, 01200
        // handles 01200 twice.
        if (std::memcmp(name5, previous, 5) == 0) return 0;
        std::memcpy(previous, name5, 5);
        if (rc != 0) return rc;
        if ((rc = BindMetadataPlayList(name5)) != 0) return rc;
        return m_useDubDb != 0 ? mp_dubDb->RemoveDummyPlayListClipsFromIndex() : mp_db->RemovePlayListClipsFromIndex(0);
    };
    UInt32 rc = 0;
    for (UInt32 i = 0; rc == 0 && i < table.FirstCount(); ++i) rc = take(false, i);
    for (UInt32 i = 0; rc == 0 && i < table.TopCount(); ++i) rc = take(true, i);
    return rc;
}
