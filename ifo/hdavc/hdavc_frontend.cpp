/*
 * Takes the numbered commands of the AVCHD layer and hands each to the worker object that does it:
 * load and format, playback, recording, restore, menus, dubbing and queries. The workers share one
 * set of file access, journal, configuration and database objects, built first and deleted last.
 * Most commands open a log frame, write their arguments, call a worker and return its code through
 * the frame. A medium must be loaded before most commands have a database to work on, and an
 * unload ends any open recording and playback. Playback keeps its own state here: an attribute is
 * set, the playback file opened, then entries are read one by one from the database or from the
 * last recording.
 */
#include "ifo/hdavc/hdavc_frontend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/hdavc_cmd_frame.h"
#include "mpr/dfs/dfs_if.h"

// The position is the device type, so type 5 is MMC and 3 is INTERNAL, the same numbers that
// hdavc_path_style and MoveRootDirectoryCmd test. A label inserted in the middle would shift every
// later type, and a count larger than the list would leave null pointers at its end.
const char* const hdavc::kDeviceLabels[hdavc::kDeviceTypeCount] = {"DVD", "HDD", "VX", "INTERNAL", "BD", "MMC"};

namespace {

constexpr const char* kHdavcFrontSource = "./hdAvcIfo";
constexpr UInt32 kIndexMissing = 0xa0510002;  // the index file's read where BDMV is
// The texts begin with a slash because the callers append them to a hexadecimal address already in
// their buffer. They are string literals, so the returned pointer stays valid. Any type beyond 2
// reads as unknown and is not refused here.
const char* hdavc_media_type_text(UInt32 type) {
    switch (type) {
    case 0: return "/READ ONLY";
    case 1: return "/WRITE ONCE";
    case 2: return "/REWRITABLE";
    default: return "/UNKNOWN";
    }
}

// The path style of a device type on a file access object made for a root-directory look.
void hdavc_path_style(hdAvcIfo_File* file, UInt32 deviceType) {
    // Types 1 to 3 share one format, 0 and 4 another, and 5 has its own. An unknown type leaves
    // the object with whatever format its constructor gave it.
    switch (deviceType) {
    case 1:
    case 2:
    case 3: file->SetFileNameFormat(false, false); break;
    case 5: file->SetFileNameFormat(false, true); break;
    case 0:
    case 4: file->SetFileNameFormat(true, false); break;
    default: break;
    }
}

}  // namespace

// C++ initialises members in the order the class declares them, not in the order written here. The
// journal object and the configuration take mp_file as an argument, so mp_file must stay declared
// before both or they would be given an unset pointer.
hdAvcIfo_Common::hdAvcIfo_Common(UInt32 deviceType)
    : m_compatible(0), mp_ver(new hdAvcIfo_Ver(deviceType)), mp_file(new hdAvcIfo_File(deviceType)), mp_backup(new Backup(mp_file)),
      mp_config(new hdAvcIfo_Config(mp_file, deviceType)) {}

// The configuration and the journal object were given mp_file, so both go before it. Deleting the
// file object earlier would leave them holding a dead pointer during their own destruction.
hdAvcIfo_Common::~hdAvcIfo_Common() {
    delete mp_config;
    mp_config = nullptr;
    delete mp_backup;
    mp_backup = nullptr;
    delete mp_file;
    mp_file = nullptr;
    delete mp_ver;
    mp_ver = nullptr;
}

// Every worker pointer starts as null and is filled in the body, where the order is the order of
// need. Only mp_common is made in the initialiser list, since everything in the body draws on it.
hdAvcIfo::hdAvcIfo(UInt32 deviceType)
    : mp_general(nullptr), mp_info(nullptr), mp_play(nullptr), mp_restore(nullptr), mp_menu(nullptr),
      mp_dubbing(nullptr), mp_edit(nullptr), mp_rec(nullptr), mp_common(new hdAvcIfo_Common(deviceType)), mp_db(nullptr),
      mp_dubDb(nullptr), mp_tools(nullptr), m_reservedPhotoMovieResource(0), m_play{}, m_pbOpen(false), m_pbIndex(0),
      m_pbAddress(0) {
    // The database takes its file, configuration and version objects from mp_common; the tools
    // then take both databases and the journal object; the workers take the tools. Moving a line
    // above one it depends on would pass a null pointer, because the pointers are still null until
    // assigned here.
    mp_db = new hdAvcIfo_DB(mp_common->mp_file, mp_common->mp_config, mp_common->mp_ver, 3, 1002);
    mp_dubDb = new hdAvcIfo_DubDB();
    mp_tools = new hdAvcIfo_DBTools(mp_db, mp_dubDb, mp_common->mp_backup);
    mp_general = new hdAvcIfo_General(mp_common, mp_db, mp_tools);
    mp_info = new hdAvcIfo_Info(mp_common, mp_db, mp_dubDb, mp_tools);
    mp_play = new hdAvcIfo_Play(mp_common, mp_db, mp_tools);
    mp_menu = new hdAvcIfo_Menu(mp_common, mp_db, mp_tools);
    mp_restore = new hdAvcIfo_Restore(mp_common, mp_db, mp_dubDb, mp_tools);
    mp_dubbing = new hdAvcIfo_Dubbing(mp_common, mp_db, mp_dubDb, mp_tools);
    // The dubbing object gets the query object after its construction, so mp_info has to exist by
    // this line.
    mp_dubbing->SetInfo(mp_info);
    mp_edit = new hdAvcIfo_Edit(mp_common, mp_db, mp_tools);
    mp_rec = new hdAvcIfo_Rec(mp_common, mp_db, mp_tools);
}

hdAvcIfo::~hdAvcIfo() {
    // The recorder goes first because closing an open recording may still need the tools, the
    // database and the shared objects, all deleted further down. The workers go before the tools,
    // the tools before the databases they were given, and mp_common last.
    delete mp_rec;  // a recording left open is closed as it stands
    mp_rec = nullptr;
    delete mp_edit;
    mp_edit = nullptr;
    delete mp_menu;
    mp_menu = nullptr;
    delete mp_play;
    mp_play = nullptr;
    delete mp_info;
    mp_info = nullptr;
    delete mp_general;
    mp_general = nullptr;
    delete mp_dubbing;
    mp_dubbing = nullptr;
    delete mp_restore;
    mp_restore = nullptr;
    delete mp_tools;
    mp_tools = nullptr;
    delete mp_db;
    mp_db = nullptr;
    delete mp_dubDb;
    mp_dubDb = nullptr;
    delete mp_common;
    mp_common = nullptr;
}

// Without an index the answer is kInitial, the same value an index not yet read can give. A caller
// that must tell the two apart has to ask HasIndex as well, as CheckSalvageStatusCmd does.
UInt32 hdAvcIfo::GetIndexStatus() const {
    return mp_db->HasIndex() ? static_cast<UInt32>(mp_db->GetIndex()->GetStatus()->GetStatus()) : kInitial;
}

// The steps run from the users of the medium down to the medium itself: recording, playback,
// database, and last the file system pointer. Clearing that pointer earlier would take the medium
// from the steps that may still close files on it. Only the code of the database unload is
// returned; the result of abandoning the recording is dropped.
UInt32 hdAvcIfo::GeneralUnload(UInt32 keepFiles) {
    mp_rec->AbandonRecFile();  // a recording left open ends with the medium
    m_pbOpen = false;
    m_pbFromDb = false;
    mp_play->ClosePBFile();  // and a playback file left open, and its attributes
    mp_play->ForgetAttribute();
    UInt32 rc = mp_general->Unload(keepFiles);
    // From here the shared file object has no file system, which FlushCmd tests before it flushes
    // a volume. The pointer is cleared even when the unload above failed.
    GetFile()->SetDfs(nullptr);
    return rc;
}

// Loads from flash for class 0 and from disc for class 1, without cleaning up after a failure:
// LoadCmd and CheckSalvageStatusCmd both call GeneralUnload for that. The write type and the
// restore flags are set before the arguments are checked, so they change even when the call is
// refused.
UInt32 hdAvcIfo::LoadMedium(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) {
    // Only media type 2 counts as rewritable. Types 0 and 1 and any unknown number are treated as
    // write once, which is the cautious choice for a medium whose type is not known.
    mp_restore->SetWriteOnceMedia(mediaType != 2 ? 1 : 0);
    // CloseRecFileCmd sets this mark when a recording's close fails. It belongs to the medium that
    // was in use then, so a new load starts without it.
    mp_restore->MarkCloseFailed(false);
    GetConfig()->SetWriteType(mediaType);
    if (fileSystem == nullptr) return hdavc::kBadArgument;
    if (mediumClass != 0 && mediumClass != 1) return hdavc::kBadArgument;
    UInt32 rc = 0;
    if (mediumClass == 0) {
        rc = mp_restore->LoadFromFlash(fileSystem);
    } else {
        rc = mp_general->LoadDisc(fileSystem);
        // The restore object is told whether the set in memory came from the medium's own files.
        // The flash path above does not pass through here, and a failed disc load sets it to
        // false.
        mp_restore->SetReadFromFiles(rc == 0);
        // A last clip longer than its stream is trimmed to it and written; a medium that
        // refuses the write keeps the trimmed set in memory, written with the next flush.
        if (rc == 0 && mediaType == 2 && GetBackup()->GetLengthMismatch())
            hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, mp_restore->TrimLastClipToStream());
        // Both conditions are needed: the read must have failed for want of the index file, and
        // the index in memory must have been marked illegal by that load. Any other failure goes
        // straight to the end and is returned as it is.
        if (rc == kIndexMissing && GetIndexStatus() == kIllegal) {
            // The index file is gone while BDMV is there (a first recording whose close wrote
            // no more than the copies of its play list and clip, which the load undid): with a
            // stream nothing names, the set begins from an index made anew, as on a new medium,
            // and the load gives the stream its database.
            const UInt32 failed = rc;
            // The copies' marker of a write of its own tells the medium the camera's, and so does
            // a set of streams alone, no file of a database beside them: what the camera's first
            // recording leaves when the flash refused its journal and its close never reached
            // the medium (its stream and the folders its open made).
            const bool own = mp_db->FoundInterruptedWrite() || mp_restore->MediumHoldsStreamsAlone();
            // The result overwrites rc, which is why the first failure was put aside above. The
            // two marks that follow are set only when the new database opened, since a stream can
            // be noted only against a set that exists.
            rc = mp_tools->OpenDatabaseAnew();
            mp_restore->SetReadFromFiles(rc == hdavc::kOk);
            if (rc == hdavc::kOk) mp_restore->NoteUnjournalledStream(own);
            // Returning here keeps the mark made with own. Falling through to the end of the
            // method would note the stream a second time by a narrower test, which leaves out the
            // case of a medium that holds streams alone.
            if (rc == hdavc::kOk && mp_restore->HasUnjournalledStream()) return rc;
            // A new index with no stream to put in it is no use, so the read mark is taken back
            // and the caller gets the original missing index code. A medium without recordings
            // therefore still reports its missing index and does not pass as loaded.
            mp_restore->SetReadFromFiles(false);
            return failed;
        }
    }
    // A stream no clip names is given its database by the load (LoadCmd).
    if (rc == hdavc::kOk) mp_restore->NoteUnjournalledStream(mediumClass == 0 || mp_db->FoundInterruptedWrite());
    // For a medium loaded from flash the stream is always noted as the camera's own; for a disc
    // only when the load found an interrupted write. The code returned is still that of the load.
    return rc;
}

// ---- media and database ----

UInt32 hdAvcIfo::LoadCmd(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) {
    HdavcCmdFrame frame("LoadCmd", 0);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), static_cast<UInt16>(mediumClass));
    char text[64];
    // The address takes eight characters, so the longest text here is 8 for the address, 6 for the
    // class and 11 for the media type, 25 in all and well within the buffer. Any class other than
    // 1 is written as flash, including one that LoadMedium will refuse.
    hdavc_hex8(text, fileSystem);
    std::strcat(text, mediumClass == 1 ? "/DISC" : "/FLASH");
    std::strcat(text, hdavc_media_type_text(mediaType));
    frame.StartLine(text);
    UInt32 result = LoadMedium(fileSystem, mediumClass, mediaType);
    // A recording neither the journal nor the medium's database holds is given its database
    // as the medium loads: the salvage's question comes before the medium's files can be read,
    // so it never sees such a stream.
    if (result == hdavc::kOk && mp_restore->HasUnjournalledStream())
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, mp_restore->RecoverUnjournalledStreams());
    // The database of an unnamed stream was recovered above, and a failure of that is logged
    // without failing the load. This line looks at the load's own code alone, and the result of
    // the unload is dropped so that the caller sees why the load failed.
    if (result != hdavc::kOk) GeneralUnload(1);  // a failed load leaves nothing loaded
    return frame.End(result);
}

// Mode 0 reloads the real play list before unloading, mode 1 drops straight to the unload and mode
// 2 first removes the menu stream. A number above 2 is logged as XXXXXX and still unloads, with
// the number passed on as it came.
UInt32 hdAvcIfo::UnloadCmd(UInt32 mode) {
    HdavcCmdFrame frame("UnloadCmd", 1);
    frame.StartRecord(static_cast<UInt16>(mode), 0, 0);
    static const char* const kModes[] = {"NORMAL", "DISCARD", "FINALIZE"};
    frame.StartLine(mode < 3 ? kModes[mode] : "XXXXXX");
    if (mode == 0) {
        // The reload's failure is logged only. The medium is leaving, so the unload goes on
        // regardless.
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, mp_restore->ReloadRealPlayList());
    } else if (mode == 2) {
        UInt32 removed = mp_menu->RemoveMenuStream();
        // When the menu stream cannot be removed the method returns before the unload, so the
        // medium stays loaded and the command can be given again.
        if (removed != hdavc::kOk) return frame.End(removed);
    }
    return frame.End(GeneralUnload(mode));
}

UInt32 hdAvcIfo::FormatCmd(dfs_If* fileSystem) {
    HdavcCmdFrame frame("FormatCmd", 2);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), 0);
    char text[16];
    hdavc_hex8(text, fileSystem);
    frame.StartLine(text);
    // The null check comes before the seamless record is cleared, so a refused format leaves the
    // journal object as it was.
    if (fileSystem == nullptr) return frame.End(hdavc::kBadArgument);
    GetBackup()->ClearSeamlessInfo();
    return frame.End(mp_general->Format(fileSystem));
}

// A recording left open is closed as it stands (nothing flushed), then the restore layer
// repairs what an interruption left.
UInt32 hdAvcIfo::RecoverMedium() {
    // Serves RecoveryCmd and SalvageCmd alike. The restore layer works on files at rest, so an
    // open recording has to be ended first; if that fails, its code is returned and the recovery
    // is not tried.
    UInt32 rc = hdavc::kOk;
    if (mp_rec->IsRecFileOpen()) {
        rc = mp_rec->AbandonRecFile();
        // The journal is told of the close even when abandoning the file failed. Without this
        // record the journal would still show a stream being written, and the failure mark below
        // has to come after it to stand as the last word.
        GetBackup()->CloseStreamFile(0, 0);
        // The close journalled balances the recording's records: a recording whose medium
        // went keeps its salvage by the failure journalled after it.
        if (rc != hdavc::kOk) mp_restore->MarkRecoveryFailed();
    }
    return rc != hdavc::kOk ? rc : mp_restore->Recovery();
}

UInt32 hdAvcIfo::RecoveryCmd() {
    HdavcCmdFrame frame("RecoveryCmd", 3);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(RecoverMedium());
}

// Does the same work as RecoveryCmd. Only the name and number written to the log differ, so a
// change to RecoverMedium reaches both commands.
UInt32 hdAvcIfo::SalvageCmd() {
    HdavcCmdFrame frame("SalvageCmd", 4);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(RecoverMedium());
}

UInt32 hdAvcIfo::RestructureCmd() {
    HdavcCmdFrame frame("RestructureCmd", 5);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_menu->Restructure());
}

UInt32 hdAvcIfo::PowerOffCmd() {
    HdavcCmdFrame frame("PowerOffCmd", 6);
    frame.StartRecordNoParams();
    frame.StartLine();
    UInt32 rc = mp_restore->ReloadRealPlayList();
    hdAvcIfo_Log::LogError(kHdavcFrontSource, 521, rc);
    // A failed reload skips the salvage question and the journal's sector change, but not the
    // flush check at the end.
    if (rc == hdavc::kOk) {
        // While a salvage is pending the method stops with kNotPossible, before the journal moves
        // to another sector and before any flush, so what the salvage will read is left in place.
        if (mp_restore->IsNeedSalvage() != 0) {
            hdAvcIfo_Log::LogError(kHdavcFrontSource, 532, hdavc::kNotPossible);
            return frame.End(hdavc::kNotPossible);
        }
        // The sector changes only when the journal has something in it: entry points counted or a
        // recording noted. An empty journal is left where it is.
        if (GetBackup()->GetEpCount() != 0 || mp_restore->HasJournalledRecording())
            hdAvcIfo_Log::LogError(kHdavcFrontSource, 543, GetBackup()->ChangeSector());
    }
    // A journal that works can bring back unwritten changes at the next start, so the files are
    // written here only when it has failed. This test comes after the sector change, so a failure
    // marked by that change is seen too.
    return frame.End(GetBackup()->IsBackupFailed() != 0 ? mp_tools->FlushDB(true) : hdavc::kOk);
}

UInt32 hdAvcIfo::FlushCmd(UInt32 value) {
    HdavcCmdFrame frame("FlushCmd", 7);
    frame.StartRecord(static_cast<UInt16>(value), 0, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    frame.StartLine(text);
    // Without a file system, as after an unload, there is nothing to flush and the command
    // succeeds. The value argument goes only into the log and does not change what is flushed.
    UInt32 result = GetFile()->GetDfs() != nullptr ? GetFile()->FlushVolume() : hdavc::kOk;
    return frame.End(result);
}

// Writes the database to the medium, reads it back, and sets up the journal again from what was
// read. The order matters: loading before the flush would replace changes held only in memory, and
// the last clip's data for the journal must come from the freshly loaded set.
UInt32 hdAvcIfo::ChkAndUpdateFlashCmd() {
    HdavcCmdFrame frame("ChkAndUpdateFlashCmd", 8);
    frame.StartRecordNoParams();
    frame.StartLine();
    UInt32 rc = mp_tools->FlushDB(true);
    hdAvcIfo_Log::LogError(kHdavcFrontSource, 747, rc);
    // The assignment to rc sits inside the argument of the log call, so each step both runs and is
    // recorded in one line. The first failure keeps its code in rc, and the later steps are
    // skipped.
    if (rc == hdavc::kOk) hdAvcIfo_Log::LogError(kHdavcFrontSource, 755, rc = mp_db->LoadDB());
    if (rc == hdavc::kOk) hdAvcIfo_Log::LogError(kHdavcFrontSource, 763, rc = mp_tools->SetLastClipInfoToBackup());
    if (rc == hdavc::kOk) hdAvcIfo_Log::LogError(kHdavcFrontSource, 771, rc = GetBackup()->ChangeSector());
    return frame.End(rc);
}

// The flag is raised in four objects because any of them may be the one busy with a long task. A
// new worker that can be cancelled has to be added here and in ClrCancelFlagCmd together, or its
// flag would stay set.
UInt32 hdAvcIfo::SetCancelFlagCmd() {
    HdavcCmdFrame frame("SetCancelFlagCmd", 9);
    frame.StartRecordNoParams();
    frame.StartLine();
    mp_general->SetCancelFlag();
    mp_menu->SetCancelFlag();
    mp_dubbing->SetCancelFlag();
    mp_tools->SetCancelFlag();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::ClrCancelFlagCmd() {
    HdavcCmdFrame frame("ClrCancelFlagCmd", 10);
    frame.StartRecordNoParams();
    frame.StartLine();
    mp_general->ClrCancelFlag();
    mp_menu->ClrCancelFlag();
    mp_dubbing->ClrCancelFlag();
    mp_tools->ClrCancelFlag();
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::RenameDirectoryCmd(dfs_If* fileSystem) {
    HdavcCmdFrame frame("RenameDirectoryCmd", 11);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), 0);
    frame.StartLine();
    return frame.End(mp_general->RenameDirectory(fileSystem));
}

UInt32 hdAvcIfo::GetRenameDirTimeCmd(dfs_If* fileSystem, UInt32* time) {
    HdavcCmdFrame frame("GetRenameDirTimeCmd", 73);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), 0);
    char text[16];
    hdavc_hex8(text, fileSystem);
    frame.StartLine(text);
    return frame.End(mp_general->GetRenameDirTime(fileSystem, time));
}

UInt32 hdAvcIfo::ChangeSectorCmd() {
    HdavcCmdFrame frame("ChangeSectorCmd", 12);
    frame.StartRecord(0, 0, 0);
    frame.StartLine();
    hdAvcIfo_Log::LogError(kHdavcFrontSource, 861, mp_restore->ReloadRealPlayList());
    // Taken before the flush, so that the decision rests on what the journal held when the command
    // came. Asked afterwards, the flush might already have changed the count and the sector would
    // not be turned over.
    const bool due = GetBackup()->GetEpCount() != 0 || mp_restore->HasJournalledRecording();
    UInt32 rc = mp_tools->FlushDB(true);
    hdAvcIfo_Log::LogError(kHdavcFrontSource, 882, rc);
    // The journal moves on only after the database is on the medium. If the flush failed, the old
    // sector may be the only record of the changes and is kept. A failed sector change is logged
    // but not returned.
    if (rc == hdavc::kOk && due) hdAvcIfo_Log::LogError(kHdavcFrontSource, 891, GetBackup()->ChangeSector());
    return frame.End(rc);
}

// The start record has room for three 16-bit words, so it carries the character set and the first
// five bytes of the name. With character set 1 and the name ABCDE the words are 0x0141, 0x4243 and
// 0x4445.
UInt32 hdAvcIfo::SetMediaNameCmd(UInt8 charSet, const char* name) {
    HdavcCmdFrame frame("SetMediaNameCmd", 50);
    UInt8 bytes[5] = {};
    // The loop stops at the end of the name, and the bytes after it stay 0. A null name gives five
    // zeros and an empty text in the log, and is passed on to the worker as null.
    for (int i = 0; name != nullptr && i < 5 && name[i] != 0; ++i) bytes[i] = static_cast<UInt8>(name[i]);
    hdAvcIfo_Log::LogCommandStart(50, static_cast<UInt16>(charSet << 8 | bytes[0]),
                                  static_cast<UInt16>(bytes[1] << 8 | bytes[2]), static_cast<UInt16>(bytes[3] << 8 | bytes[4]));
    char text[300];
    // A longer name is cut in the log line by snprintf; the worker below still gets the whole
    // string.
    std::snprintf(text, sizeof text, "%u|%s", charSet, name != nullptr ? name : "");
    frame.StartLine(text);
    return frame.End(mp_general->SetMediaName(charSet, name));
}

UInt32 hdAvcIfo::GetMediaNameCmd(char* name, UInt8* charSet) {
    HdavcCmdFrame frame("GetMediaNameCmd", 51);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_general->GetMediaName(charSet, name));
}

// Builds the flag byte from three separate questions: 0x1 for an index with prohibit status, 0x2
// for a menu that needs restructuring, 0x8 for a missing root directory. A prohibited medium whose
// root is gone and whose menu is in order gives 0x9.
UInt32 hdAvcIfo::GetMediaStatusCmd(hdAvcIfo_MediaStatus* status) {
    HdavcCmdFrame frame("GetMediaStatusCmd", 53);
    if (status == nullptr) return hdavc::kBadArgument;
    status->tvSystem = mp_info->GetMediaTvSystem();
    UInt8 flags = 0;
    if (GetIndexStatus() == kProhibit) flags |= 0x1;
    if (mp_menu->IsNeedRestructureMenu() != 0) flags |= 0x2;
    // Both start as true, so the missing root flag is raised only when the lookup itself says the
    // directory is not there.
    bool exists = true, isDirectory = true;
    GetBackup()->GetRootObject(&exists, &isDirectory);
    if (!exists) flags |= 0x8;
    status->flags = flags;
    frame.TimeLine();
    return hdavc::kOk;
}

// Loads the medium from flash, asks the restore layer three questions and unloads again, so
// nothing stays loaded. The three answers are cleared first and remain false whenever the load
// fails.
UInt32 hdAvcIfo::CheckSalvageStatusCmd(dfs_If* fileSystem, UInt32 mediaType, bool* needSalvage,
                                       bool* needRestartRestructure, bool* needReload) {
    HdavcCmdFrame frame("CheckSalvageStatusCmd", 78);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), static_cast<UInt16>(mediaType));
    char text[48];
    hdavc_hex8(text, fileSystem);
    std::strcat(text, hdavc_media_type_text(mediaType));
    frame.StartLine(text);
    if (needSalvage == nullptr || needRestartRestructure == nullptr || needReload == nullptr)
        return frame.End(hdavc::kBadArgument);
    *needSalvage = *needRestartRestructure = *needReload = false;
    // Only a look at a medium not yet read: a loaded database stays as it is.
    if (!mp_db->HasIndex() || GetIndexStatus() != kInitial) return frame.End(hdavc::kNotPossible);
    // Class 0 takes the flash path. LoadMedium is called directly and not LoadCmd, so an
    // unjournalled stream is noted but its database is not written by what is meant as a look.
    UInt32 rc = LoadMedium(fileSystem, 0, mediaType);
    if (rc == hdavc::kOk) {
        *needSalvage = mp_restore->IsNeedSalvage() != 0;
        *needRestartRestructure = mp_restore->IsDeleteMenuState();
        *needReload = mp_restore->IsBuildReadyState();
        // The answers above are read before this unload, while the restore layer still has the
        // loaded state. Here the unload's code becomes the result, whereas after a failed load it
        // is dropped and the load's own code is kept.
        rc = GeneralUnload(1);
    } else {
        GeneralUnload(1);
    }
    // A look may leave a dummy index in the dubbing database, which must not outlive the command.
    // Its removal runs after success and failure alike, and its code is returned only when nothing
    // failed earlier.
    if (mp_dubDb->IsDummyIndex() != 0) {
        UInt32 deleted = mp_dubDb->DeleteDummyIndex();
        if (rc == hdavc::kOk) rc = deleted;
    }
    return frame.End(rc);
}

UInt32 hdAvcIfo::SetTvSystemOfDeviceCmd(UInt32 system) {
    HdavcCmdFrame frame("SetTvSystemOfDeviceCmd", 48);
    frame.StartRecord(static_cast<UInt16>(system), 0, 0);
    frame.StartLine(system != 0 ? "PAL" : "NTSC");
    GetConfig()->SetTvSystem(static_cast<UInt8>(system));
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetProductNameCmd(const char* name) {
    HdavcCmdFrame frame("SetProductNameCmd", 49);
    UInt8 bytes[6] = {};
    // Six bytes fill the record's three words, so the log shows the start of the name and zeros
    // after a shorter one. The version object gets the full name.
    for (int i = 0; name != nullptr && i < 6 && name[i] != 0; ++i) bytes[i] = static_cast<UInt8>(name[i]);
    hdAvcIfo_Log::LogCommandStartBytes(49, bytes);
    frame.StartLine(name != nullptr ? name : "");
    mp_common->mp_ver->SetProductName(name);
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::GetFormatTimeCmd(UInt32* time) {
    // The parameter table's figure for the recording device is divided by ten in whole numbers, so
    // 125 would be returned as 12.
    if (time == nullptr) return hdavc::kBadArgument;
    *time = hdAvcIfo_Param::GetFormatTime(GetConfig()->GetRecordingDevice()) / 10;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::GetRecFrameInfoCmd(UInt32* duration, UInt32* rate) {
    HdavcCmdFrame frame("GetRecFrameInfoCmd", 59);
    frame.StartLine();
    if (duration == nullptr || rate == nullptr) return hdavc::kBadArgument;
    *duration = GetConfig()->GetRecFrameDuration();
    *rate = GetConfig()->GetRecFrameRateIF();
    frame.TimeLine();
    return hdavc::kOk;
}

UInt32 hdAvcIfo::GetRestructureTimeCmd(UInt32* time) {
    HdavcCmdFrame frame("GetRestructureTimeCmd", 72);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_menu->GetRestructureTime(time));
}

UInt32 hdAvcIfo::SetVirtualVideoResolutionCmd(UInt32 resolution) {
    HdavcCmdFrame frame("SetVirtualVideoResolutionCmd", 77);
    frame.StartRecord(static_cast<UInt16>(resolution), 0, 0);
    // The text is for the log only. A value other than 0 and 1 is written as UNKNOWN and still
    // goes to the configuration.
    frame.StartLine(resolution == 0 ? "1920_1080" : resolution == 1 ? "1440_1080" : "UNKNOWN");
    GetConfig()->SetVirtualPLVideoReso(resolution);
    return frame.End(hdavc::kOk);
}

UInt32 hdAvcIfo::SetHighlightVideoResolutionCmd(UInt32 resolution) {
    HdavcCmdFrame frame("SetHighlightVideoResolutionCmd", 87);
    frame.StartRecord(static_cast<UInt16>(resolution), 0, 0);
    frame.StartLine(resolution == 0 ? "1920_1080" : resolution == 1 ? "1440_1080" : "UNKNOWN");
    GetConfig()->SetHighlightPLVideoReso(resolution);
    return frame.End(hdavc::kOk);
}

// Tells whether switching off would have to write the database: the journal has failed and the
// index has been changed. Both must hold, because a working journal keeps the changes and an
// unchanged index has none to keep. This follows the choice PowerOffCmd makes at its end.
UInt32 hdAvcIfo::GetPoweroffInfoCmd(bool* writeNeeded) {
    if (writeNeeded == nullptr) return hdavc::kBadArgument;
    *writeNeeded = false;
    // The answer is already false when a pending salvage refuses the question, so a caller that
    // looks only at the flag sees no write requested.
    if (mp_restore->IsNeedSalvage() != 0) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, 4062, hdavc::kNotPossible);
        hdAvcIfo_Log::LogCommandEnd(84, hdavc::kNotPossible);
        return hdavc::kNotPossible;
    }
    *writeNeeded = GetBackup()->IsBackupFailed() != 0 && GetIndexStatus() == kUpdated;
    return hdavc::kOk;
}

// A thumbnail or face attribute opens the one entry point of its chapter, which the playback
// object finds in the set; any other playback is of the last recording file, described by the
// entry points reported for it.
UInt32 hdAvcIfo::OpenPBFileCmd() {
    HdavcCmdFrame frame("OpenPBFileCmd", 96);
    frame.StartRecordNoParams();
    frame.StartLine();
    UInt32 rc = hdavc::kOk;
    // A reference to the attribute that the last Set command stored, so that command must come
    // before this one. The type stored there decides which of the paths below is taken.
    const PlayAttribute& a = m_play;
    // The chapter's title is read into the work playlist slot, the recording's while one runs.
    if ((a.pbType == kThumbnailPlay || a.pbType == kFacePlay) && mp_rec->IsRecFileOpen()) rc = hdavc::kNotPossible;
    else if (a.pbType == kThumbnailPlay)
        rc = mp_play->FindThumbnailEntry(a.category, a.title, a.chapter, a.startTimeOffset);
    else if (a.pbType == kFacePlay) rc = mp_play->FindFaceEntry(a.category, a.title, a.chapter, a.face);
    else mp_play->ClosePBFile();
    // A chapter of a loaded medium plays through the playback object's file.
    m_pbFromDb = false;
    // Both marks are cleared before the result is known, so a failed open cannot leave the reader
    // on an earlier file or at an earlier end.
    m_pbEnded = false;
    // The playback object's file is used for ordinary playback when a medium is loaded, an
    // attribute was accepted and no recording is running. When one of these is missing the open
    // still succeeds with m_pbFromDb false, and GetReadInfoCmd then serves the entry points of the
    // last recording.
    if (rc == hdavc::kOk && a.pbType != kThumbnailPlay && a.pbType != kFacePlay && IsLoaded() &&
        mp_play->HasAttribute() && !mp_rec->IsRecFileOpen()) {
        rc = mp_play->OpenPBFile();
        m_pbFromDb = rc == hdavc::kOk;
    }
    // The index and the byte address start together at 0 for the recorder's entries. They always
    // move together in GetReadInfoCmd, since the address is the sum of the sizes of the entries
    // already given.
    m_pbOpen = rc == hdavc::kOk;
    m_pbIndex = 0;
    m_pbAddress = 0;
    return frame.End(rc);
}

UInt32 hdAvcIfo::ClosePBFileCmd() {
    HdavcCmdFrame frame("ClosePBFileCmd", 97);
    frame.StartRecordNoParams();
    frame.StartLine();
    m_pbOpen = false;
    m_pbFromDb = false;
    mp_play->ClosePBFile();
    return frame.End(hdavc::kOk);
}

// High-rate: an end record only for a failure.
UInt32 hdAvcIfo::GetReadInfoCmd(hdAvcIfo_ReadInfo* info) {
    // The chain below picks the source in order of precedence: a single thumbnail or face entry,
    // then the database's file, then the recorder's entries. The recorder is refused while it
    // still writes or when it has no file number, and past its last entry the answer is kNoEntry.
    UInt32 rc = hdavc::kOk;
    // A chapter the database opened reads from its clip whatever the recorder has open or
    // made since the start; the recorder's own stream only while no chapter is open.
    if (info == nullptr) rc = hdavc::kBadArgument;
    else if (m_pbOpen && mp_play->HasEntry()) rc = mp_play->GetEntryReadInfo(info);
    else if (m_pbOpen && m_pbFromDb) rc = m_pbEnded ? hdavc::kNoEntry : GetPlaybackReadInfo(info);
    else if (!m_pbOpen || mp_rec->IsRecFileOpen() || mp_rec->GetRecFileNumber() < 0) rc = hdavc::kNotPossible;
    else if (m_pbIndex >= mp_rec->GetRecEps().size()) rc = hdavc::kNoEntry;
    if (rc != 0) {
        hdAvcIfo_Log::LogCommandEnd(105, rc);
        return rc;
    }
    // The two database paths have already filled the caller's record. What follows is for the
    // recorder's own stream and would overwrite it.
    if (mp_play->HasEntry() || m_pbFromDb) return rc;
    // A stream of the recorder is described by these fixed values, since no clip database is read
    // on this path. They must match what the recorder writes.
    constexpr UInt32 kPmtPid = 0x0100, kVideoPid = 0x1011, kAudioPid = 0x1100;
    constexpr UInt32 kVideoAvc = 3, kAudioAc3 = 0;
    const std::vector<hdAvcIfo_EpRecord>& eps = mp_rec->GetRecEps();
    const hdAvcIfo_EpRecord& ep = eps[m_pbIndex];
    char name[16] = {};
    // The name is cleared first, so it ends properly after its five digits; file number 12 gives
    // 00012. The stream is opened by this bare name, and the extension is added afterwards for the
    // description alone.
    hdAvcIfo_Util::NumToDigits(static_cast<UInt32>(mp_rec->GetRecFileNumber()), name, 5);
    // The recording's stream file, opened for the reader at the first description.
    UInt32 handle = 0;
    // A failed open returns before the index and address move on, so the next call tries the same
    // entry again. The caller's record has not been touched yet.
    if ((rc = mp_play->OpenStream(name, &handle)) != 0) {
        hdAvcIfo_Log::LogCommandEnd(105, rc);
        return rc;
    }
    std::memset(info, 0, sizeof *info);
    info->fileHandle = handle;
    GetFile()->AppendStreamExt(name);
    // The copy stops at the size of the field and takes no terminating zero with it. The record
    // was cleared just above, so a shorter name is followed by zeros.
    std::memcpy(info->fileName, name, std::min(std::strlen(name), sizeof info->fileName));
    std::memcpy(info->dirName, "STREAM", 6);
    // The 64-bit address is split with the low half first: 0x100000010 gives 0x10 and 1.
    info->epAddress[0] = static_cast<UInt32>(m_pbAddress);
    info->epAddress[1] = static_cast<UInt32>(m_pbAddress >> 32);
    info->sizeOfFullFrame = ep.size;
    info->sizeOfOnlyI = std::min(ep.iPictureEnd, ep.size);
    info->pmtPid = kPmtPid;
    info->videoPid = kVideoPid;
    info->audioPid = kAudioPid;
    std::memcpy(info->video, &kVideoAvc, 4);
    std::memcpy(info->audio, &kAudioAc3, 4);
    // This byte tells the reader that another entry follows. With two entries it is 1 for the
    // first and 0 for the second.
    info->ep[51] = m_pbIndex + 1 < eps.size() ? 1 : 0;
    // One frame is two fields, counted at 90 kHz: 90000 / 25 is 3600, and 90000 x 1001 / 30000 is
    // 3003.
    const UInt32 frame = GetConfig()->GetTvSystem() != 0 ? 3600 : 3003;  // 50 or 59.94 fields a second
    std::memcpy(info->ptm + 12, &frame, 4);
    // The step is made last, when nothing more can fail. Entries of 1000 and 500 bytes are given
    // at addresses 0 and 1000, and a third call finds the index at the end.
    m_pbAddress += ep.size;
    ++m_pbIndex;
    return hdavc::kOk;
}

// The current entry point where to read it and how to present it, and the step to the next.
UInt32 hdAvcIfo::GetPlaybackReadInfo(hdAvcIfo_ReadInfo* info) {
    // The position is read first and the presentation made second, and the caller's record is
    // filled only when both succeeded. A failure leaves that record as it was.
    hdAvcIfo_Play::ReadRecord read{};
    UInt32 rc = mp_play->GetReadInfo(&read);
    if (rc == 0) rc = PresentEntry();
    if (rc != 0) return rc;
    // Clearing the whole record gives 0 to the gaps between the fields written below, such as
    // bytes 20 to 23 of the time block.
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->fileName, read.fileName, sizeof info->fileName);
    std::memcpy(info->dirName, read.dirName, 6);
    info->fileHandle = read.handle;
    info->epAddress[0] = static_cast<UInt32>(read.address);
    info->epAddress[1] = static_cast<UInt32>(read.address >> 32);
    info->sizeOfFullFrame = read.sizeFull;
    info->sizeOfOnlyI = read.sizeOnlyI;
    const hdAvcIfo_Play::StreamPids& pids = mp_play->GetStreamInfo();
    info->pmtPid = pids.pmtPid;
    info->videoPid = pids.videoPid;
    info->audioPid = pids.audioPid;
    // The blocks of the caller's record are plain bytes with values at fixed offsets, and some
    // 64-bit values do not fall on their natural boundary. Copying with memcpy avoids an unaligned
    // access and keeps the processor's byte order. The offsets are the layout the reader expects
    // and may not shift.
    auto put32 = [](UInt8* at, UInt32 v) { std::memcpy(at, &v, 4); };
    auto put64 = [](UInt8* at, UInt64 v) { std::memcpy(at, &v, 8); };
    const hdAvcIfo_Play::VideoRecord& video = mp_play->GetVideoInfo();
    put32(info->video, video.videoType);
    put32(info->video + 4, video.frameRate);
    std::memcpy(info->video + 8, &video.resolutionH, 2);
    std::memcpy(info->video + 10, &video.resolutionV, 2);
    put32(info->video + 12, video.progressive);
    put32(info->video + 16, video.aspect);
    info->video[20] = static_cast<UInt8>(video.line21);
    put32(info->audio, mp_play->GetAudioInfo().audioType);
    put32(info->audio + 4, mp_play->GetAudioInfo().channels);
    const hdAvcIfo_Play::EpRecord& ep = mp_play->GetEPInfo();
    put32(info->ep, ep.epPosition);
    // The resume record is laid over the block at its own offsets, but its first four bytes give
    // way to the entry position written above. Byte 4 of the record is thus byte 4 of the block.
    // The four flags from byte 48 on are written afterwards.
    std::memcpy(info->ep + 4, reinterpret_cast<const UInt8*>(&ep.resume) + 4, sizeof ep.resume - 4);
    info->ep[48] = ep.protect;
    info->ep[49] = ep.isPLMarkMax;
    info->ep[50] = ep.photoMovie;
    info->ep[51] = ep.nextEp;
    const hdAvcIfo_Play::PtmRecord& ptm = mp_play->GetPTMInfo();
    put32(info->ptm, ptm.inTime);
    put32(info->ptm + 4, ptm.outTime);
    put32(info->ptm + 8, ptm.iPts);
    put32(info->ptm + 12, ptm.frame);
    put32(info->ptm + 16, ptm.ep);
    put64(info->ptm + 24, ptm.chapterTotal);
    put64(info->ptm + 32, ptm.chapterCurrent);
    put64(info->ptm + 40, ptm.chapterOffset);
    info->ptm[48] = ptm.stcDiscontinuity;
    // The two discontinuity bytes follow directly on the last 64-bit value, which takes bytes 40
    // to 47.
    info->ptm[49] = ptm.bufferDiscontinuity;
    // Each effect: ON, its 90 kHz time, duration, type and parameters.
    auto putEffect = [&](UInt8* at, const hdAvcIfo_Play::EffectRecord& e, UInt32 timeAt) {
        // The on value always stands at 0, and the rest follows from timeAt. With 4 the time is at
        // 4, duration at 12, type at 16 and parameters at 20; with 8 they are at 8, 16, 20 and 24.
        put32(at, e.on);
        put64(at + timeAt, e.pts);
        put32(at + timeAt + 8, e.duration);
        put32(at + timeAt + 12, e.type);
        std::memcpy(at + timeAt + 16, e.params, sizeof e.params);
    };
    // The two effect blocks differ in layout: the start effect has its time directly after the on
    // value, the end effect leaves four bytes between them, which stay 0.
    putEffect(info->effect1, mp_play->GetStartEffect(), 4);
    putEffect(info->effect2, mp_play->GetEndEffect(), 8);
    return 0;
}

// Makes the presentation records for the current entry and notes whether it was the last. The mark
// takes effect at the next call, so the last entry is still delivered and only the one after it
// gets kNoEntry. A failure leaves the mark unchanged.
UInt32 hdAvcIfo::PresentEntry() {
    const UInt32 rc = mp_play->MakePresentationInfo();
    if (rc == 0) m_pbEnded = mp_play->GetEPInfo().nextEp == 0;
    return rc;
}

// High-rate, as the read description: an end record only for a failure.
UInt32 hdAvcIfo::MakePresentationInfoCmd() {
    UInt32 rc = hdavc::kOk;
    // Works for a chapter played through the database only; the recorder's stream and a single
    // thumbnail or face entry have m_pbFromDb false. The end is tested before presenting, because
    // PresentEntry itself does not check the mark.
    if (!m_pbOpen || !m_pbFromDb) rc = hdavc::kNotPossible;
    else if (m_pbEnded) rc = hdavc::kNoEntry;
    else rc = PresentEntry();
    if (rc != 0) hdAvcIfo_Log::LogCommandEnd(106, rc);
    return rc;
}

namespace {

// A getter of the playback object's last description: the record copied out.
template <typename Record>
UInt32 CopyPlayRecord(UInt32 command, Record* out, const Record& record) {
    // The command number is used for the failure record alone, so each getter passes its own.
    // Nothing is computed here: the getters copy what the playback object holds, which
    // GetReadInfoCmd or MakePresentationInfoCmd last brought up to date.
    if (out == nullptr) {
        hdAvcIfo_Log::LogCommandEnd(command, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    *out = record;
    return hdavc::kOk;
}

}  // namespace

UInt32 hdAvcIfo::GetStreamInfoCmd(hdAvcIfo_Play::StreamPids* info) {
    return CopyPlayRecord(107, info, mp_play->GetStreamInfo());
}

UInt32 hdAvcIfo::GetVideoInfoCmd(hdAvcIfo_Play::VideoRecord* info) {
    return CopyPlayRecord(108, info, mp_play->GetVideoInfo());
}

UInt32 hdAvcIfo::GetAudioInfoCmd(hdAvcIfo_Play::AudioRecord* info) {
    return CopyPlayRecord(109, info, mp_play->GetAudioInfo());
}

UInt32 hdAvcIfo::GetEPInfoCmd(hdAvcIfo_Play::EpRecord* info) { return CopyPlayRecord(110, info, mp_play->GetEPInfo()); }

UInt32 hdAvcIfo::GetPTMInfoCmd(hdAvcIfo_Play::PtmRecord* info) {
    return CopyPlayRecord(111, info, mp_play->GetPTMInfo());
}

UInt32 hdAvcIfo::GetEffectInfoCmd(hdAvcIfo_Play::EffectRecord* start, hdAvcIfo_Play::EffectRecord* end) {
    // Both pointers are checked before either record is written, so a refused call does not leave
    // one effect filled and the other not.
    if (start == nullptr || end == nullptr) {
        hdAvcIfo_Log::LogCommandEnd(128, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    *start = mp_play->GetStartEffect();
    *end = mp_play->GetEndEffect();
    return hdavc::kOk;
}

UInt32 hdAvcIfo::FlushFileInfoCmd() {
    HdavcCmdFrame frame("FlushFileInfoCmd", 103);
    frame.StartRecordNoParams();
    frame.StartLine();
    // The finalization writes the menu files: no file entries flushed in between.
    UInt32 step = 0, cancelled = 0;
    // Step 0 means that no finalization is under way. In any other step, or with no medium loaded,
    // nothing is flushed and the code of this question is returned, which is success unless the
    // question itself failed.
    UInt32 rc = mp_menu->GetCurrentFinalizeStep(&step, &cancelled);
    if (rc == hdavc::kOk && step == 0 && IsLoaded()) rc = mp_play->FlushFileInfo();
    return frame.End(rc);
}

UInt32 hdAvcIfo::SetRecAttributeCmd(const hdAvcIfo_RecAttribute* attribute) {
    HdavcCmdFrame frame("SetRecAttributeCmd", 144);
    // The check stands before the start record, because that record already reads the attribute's
    // fields.
    if (attribute == nullptr) {
        frame.StartRecordNoParams();
        return frame.End(hdavc::kBadArgument);
    }
    // Two values share a word, the first in the high byte: recording mode 17 with picture type 0
    // is logged as 0x1100. The second is cut to eight bits so that it cannot run into the first.
    frame.StartRecord(static_cast<UInt16>(attribute->recMode << 8 | (attribute->pictureType & 0xff)),
                      static_cast<UInt16>(attribute->audioType << 8 | (attribute->audioChannels & 0xff)),
                      static_cast<UInt16>(attribute->aspect));
    frame.StartLine();
    static const char* const kModes[] = {"HQ", "SP", "LP", "HQ+", "XP"};
    static const char* const kPgTypes[] = {"NONE", "Year/Month/Day", "Day/Month/Year", "Month(Num)/Day/Year",
                                           "Month(Str)/Day/Year"};
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Rec Mode    : ");
    // The modes begin at 16, so 16 is HQ and 20 is XP. The range is tested before 16 is
    // subtracted, which keeps a smaller number from wrapping round to a huge index.
    msg.PutStrLn(attribute->recMode >= 16 && attribute->recMode <= 20 ? kModes[attribute->recMode - 16] : "UNKNOWN");
    msg.PutStr("  Pic Type    : ");
    msg.PutStrLn(attribute->pictureType == 0 ? "INTERLACE" : "PROGRESSIVE");
    msg.PutStr("  Audio Type  : ");
    msg.PutStrLn(attribute->audioType == 0 ? "AC3" : attribute->audioType == 1 ? "L-PCM" : "UNKNOWN");
    msg.PutStr("  Audio Ch    : ");
    msg.PutDecLn(attribute->audioChannels);
    msg.PutStr("  Aspect      : ");
    msg.PutStrLn(attribute->aspect == 0 ? "4:3" : attribute->aspect == 1 ? "16:9" : "UNKNOWN");
    msg.PutStr("  PG Type     : ");
    msg.PutStrLn(attribute->pgType < 5 ? kPgTypes[attribute->pgType] : "UNKNOWN");
    // The texts above only describe the values. One shown as UNKNOWN is still passed on, and the
    // recorder decides whether to take it.
    return frame.End(mp_rec->SetRecAttribute(attribute));
}

// The recording file of the next recording: STREAM\NNNNN with the medium's stream
// extension, the first free clip number that names no file.
UInt32 hdAvcIfo::OpenRecFileCmd(UInt32 flag, UInt32* handle) {
    (void)flag;
    HdavcCmdFrame frame("OpenRecFileCmd", 147);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_rec->OpenRecFile(handle));
}

// The recording goes on in the next file: the open one becomes its clip and the next free
// number is opened.
UInt32 hdAvcIfo::ChangeRecFileCmd(UInt32* handle) {
    HdavcCmdFrame frame("ChangeRecFileCmd", 154);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_rec->ChangeRecFile(handle));
}

UInt32 hdAvcIfo::CloseRecFileCmd(UInt32 flushClipInfo, UInt32 flushDb) {
    HdavcCmdFrame frame("CloseRecFileCmd", 148);
    frame.StartRecord(static_cast<UInt16>(flushClipInfo), static_cast<UInt16>(flushDb), 0);
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStrLn(flushClipInfo != 0 ? "Start CloseRecFileCmd(FlushClipInfo:ON)" : "Start CloseRecFileCmd(FlushClipInfo:OFF)");
    msg.PutStrLn(flushDb != 0 ? "FlushDB:ON)" : "FlushDB:OFF)");
    // Remembered before the close, which ends the open state. It is needed below to tell a failed
    // close of a real recording from a close given when nothing was open.
    const bool open = mp_rec->IsRecFileOpen();
    UInt32 rc = mp_rec->CloseRecFile(flushClipInfo, flushDb);
    // Without a journal of the change the files themselves must hold it.
    if (GetBackup()->IsBackupFailed() != 0) {
        // The flush runs even when the close failed, but its code is returned only if the close
        // succeeded, so the first failure is the one reported.
        UInt32 flushed = mp_tools->FlushDB(true);
        if (rc == 0) rc = flushed;
    }
    // The close journalled balances the recording's records whether or not the medium took its
    // stream and database files: a close it refused is told to the restore layer, so that the
    // recovery the writer's failure brings runs, and journals for the salvage when it fails.
    if (rc != hdavc::kOk && open) mp_restore->MarkCloseFailed(true);
    return frame.End(rc);
}

// High-rate: no start record, an end record only for a failure.
UInt32 hdAvcIfo::AddEPInfoCmd(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                              const hdAvcIfo_SeamlessRecord* seamless, UInt8 seamlessEnable) {
    // The writer's record in the journal's form; bits of the time stamps beyond 0..3 mean nothing.
    Backup::SeamlessInfo kept{};
    if (seamless != nullptr)
        kept = {seamless->videoBuffer, seamless->audioBuffer, seamless->targetVbrBuffer, seamless->guaranteedVbrBuffer,
                seamless->videoEndPts, seamless->audioEndPts, seamless->videoEndDts, seamless->scrBase,
                seamless->scrExtension, static_cast<UInt32>(seamless->timeBit32 & 0x0f)};
    // The converted record is a local one, so its pointer is good only during this call. A null
    // pointer tells the recorder that no seamless data came, which differs from a record full of
    // zeros. Of the time bits only the low four are passed on: 0xF5 becomes 5.
    UInt32 rc = mp_rec->AddEPInfo(ep, count, last, dateTime, seamless != nullptr ? &kept : nullptr, seamlessEnable);
    if (rc != 0) hdAvcIfo_Log::LogCommandEnd(150, rc);
    return rc;
}

UInt32 hdAvcIfo::MovieRecReadyCmd() {
    HdavcCmdFrame frame("MovieRecReadyCmd", 146);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_rec->MovieRecReady());
}

UInt32 hdAvcIfo::WriteDatabaseFilesCmd() {
    HdavcCmdFrame frame("WriteDatabaseFilesCmd", 229);
    frame.StartRecordNoParams();
    frame.StartLine();
    mp_restore->ReloadRealPlayList();
    return frame.End(mp_tools->FlushDB(true));
}

// ---- queries ----

bool hdAvcIfo::IsNeedRestructureCmd() {
    if (mp_menu->IsNeedRestructureMenu() != 0 || GetBackup()->IsBDRE30MetaFilesExist()) return true;
    return mp_general->IsExistDBStructure() == 0;
}
bool hdAvcIfo::IsNeedRestartRestructureCmd() { return mp_restore->IsDeleteMenuState(); }
bool hdAvcIfo::IsBackupFailedCmd() { return GetBackup()->IsBackupFailed() != 0; }
bool hdAvcIfo::IsExistDBStructureCmd() { return mp_general->IsExistDBStructure() != 0; }
bool hdAvcIfo::UnWrittenDataExistCmd() { return mp_restore->UnWrittenDataExist(); }
bool hdAvcIfo::IsNeedReloadMediaCmd() {
    // The frame is a temporary object and ends with this statement, so it writes the start line
    // and does not span the question below it. The two queries that follow do the same.
    HdavcCmdFrame("IsNeedReloadMediaCmd", 85).StartLine();
    return mp_restore->IsBuildReadyState();
}

UInt32 hdAvcIfo::IsNeedSalvageCmd(bool* need) {
    HdavcCmdFrame("IsNeedSalvageCmd", 64).StartLine();
    if (need == nullptr) return hdavc::kBadArgument;
    *need = mp_restore->IsNeedSalvage() != 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::IsNeedRecoveryCmd(bool* need) {
    HdavcCmdFrame("IsNeedRecoveryCmd", 63).StartLine();
    if (need == nullptr) return hdavc::kBadArgument;
    *need = mp_restore->IsNeedRecovery() != 0;
    return hdavc::kOk;
}

UInt32 hdAvcIfo::IsExistBDAVStructureCmd(dfs_If* fileSystem) { return mp_general->IsExistBDAVStructure(fileSystem); }

UInt32 hdAvcIfo::WritePaddingPacketCmd(UInt8* address, UInt32 count) {
    HdavcCmdFrame frame("WritePaddingPacketCmd", 167);
    // The record's word holds 16 bits, so a larger count is shown as 0xFFFF and not cut to a
    // misleading small number. The text line has it in full: 70000 packets appear as FFFF in the
    // record and 00011170 in the line.
    frame.StartRecord(hdavc_high(address), hdavc_low(address), static_cast<UInt16>(count > 0xffff ? 0xffff : count));
    char arguments[48];
    char hex[9];
    hdavc_hex8(hex, address);
    std::snprintf(arguments, sizeof arguments, "ADDR:%s/COUNT:%08X", hex, static_cast<unsigned>(count));
    frame.StartLine(arguments);
    // A null address is refused here and never reaches the packet routine. A count of 0 is passed
    // on.
    UInt32 rc = address == nullptr ? hdavc::kBadArgument : hdAvcIfo_PacketLib::NullUnknownPidPackets(count, address);
    if (rc != hdavc::kOk) hdAvcIfo_Log::LogError("./hdAvcIfo", 6660, rc);
    return frame.End(rc);
}

UInt32 hdAvcIfo::GetMaxChapterCntCmd(UInt32 kind) {
    // Kind 0 is bounded by the number of clips the parameters allow, kinds 1 and 2 by a fixed 999.
    // An unknown kind gives 0, which a caller can read as no chapters possible.
    if (kind == 0) return hdAvcIfo_Param::GetMaxClipNum();
    if (kind == 1 || kind == 2) return 999;
    return 0;
}

UInt32 hdAvcIfo::GetTitleCntCmd(UInt32 titleType, UInt32* count) {
    HdavcCmdFrame frame("GetTitleCntCmd", 55);
    UInt32 rc = mp_info->GetTitleCnt(titleType, count);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetTitleCntCmd(UInt32 titleType, UInt32 resoClass, UInt32* count) {
    HdavcCmdFrame frame("GetTitleCntCmd", 55);
    UInt32 rc = mp_info->GetTitleCnt(titleType, resoClass, count);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetChapterCntCmd(UInt32 titleType, UInt32 playList, UInt32* count) {
    HdavcCmdFrame frame("GetChapterCntCmd", 56);
    UInt32 rc = mp_info->GetChapterCnt(titleType, playList, count);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetChapterCntCmd(ChapterCountOf of, UInt32 titleType, UInt32 playList, UInt32* count) {
    HdavcCmdFrame frame("GetChapterCntCmd", 56);
    // The dubbing object and the query object each have their own count of a title's chapters, and
    // the caller names the one it wants. Any value other than kDubbing goes to the query object.
    UInt32 rc = of == ChapterCountOf::kDubbing ? mp_dubbing->GetChapterCnt(titleType, playList, count)
                                               : mp_info->GetChapterCnt(titleType, playList, count);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetChapterCntCmd(UInt32 titleType, UInt32 resoClass, UInt32 playList, UInt32* count) {
    HdavcCmdFrame frame("GetChapterCntCmd", 56);
    UInt32 rc = mp_info->GetChapterCnt(titleType, resoClass, playList, count);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetChapterVideoAttrCmd(UInt32 category, UInt32 title, UInt32 chapter,
                                        hdAvcIfo_ChapterVideoAttr* attr) {
    return mp_info->GetChapterVideoAttr(category, title, chapter, attr);
}

UInt32 hdAvcIfo::GetChapterAudioAttrCmd(UInt32 category, UInt32 title, UInt32 chapter,
                                        hdAvcIfo_ChapterAudioAttr* attr) {
    return mp_info->GetChapterAudioAttr(category, title, chapter, attr);
}

UInt32 hdAvcIfo::GetChapterPropertyCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt8* property) {
    static const char* const kCategories[] = {"REAL/", "VIRTUAL/", "HIGHLIGHT/"};
    char text[48];
    // A title number equal to kTitleSet stands for the whole title set, so words are written in
    // its place. Category 1 with title 3 and chapter 2 gives VIRTUAL/3/2; a category above 2 gets
    // no prefix but is still passed on.
    if (title == hdAvcIfo_Info::kTitleSet)
        std::snprintf(text, sizeof text, "%sTITLE SET/%u", category < 3 ? kCategories[category] : "",
                      static_cast<unsigned>(chapter));
    else
        std::snprintf(text, sizeof text, "%s%u/%u", category < 3 ? kCategories[category] : "",
                      static_cast<unsigned>(title), static_cast<unsigned>(chapter));
    HdavcCmdFrame frame("GetChapterPropertyCmd", 0);
    frame.StartLine(text);
    UInt32 rc = mp_info->GetChapterProperty(category, title, chapter, property);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::TitleSetToTitleChapterNoCmd(UInt32 titleSet, UInt32 index, UInt32* title, UInt32* chapter) {
    return mp_info->TitleSetToTitleChapterNo(titleSet, index, title, chapter);
}

UInt32 hdAvcIfo::GetPlayListNoCmd(UInt32 titleType, UInt32 title, UInt32 chapter, UInt32* playList, UInt32* mark) {
    return mp_info->GetPlayListNo(titleType, title, chapter, playList, mark);
}

UInt32 hdAvcIfo::GetTotalPbTimeCmd(UInt32 titleType, UInt64* time) { return mp_info->GetTotalPbTime(titleType, time); }

UInt32 hdAvcIfo::GetTotalPbTimeCmd(UInt32 titleType, UInt32 resoClass, UInt64* time) {
    return mp_info->GetTotalPbTime(titleType, resoClass, time);
}

UInt32 hdAvcIfo::GetChapterRecDateTimeCmd(UInt32 titleType, UInt32 playList, UInt32 index, Int16* timeDef, UInt8 date[7]) {
    return mp_info->GetChapterRecDateTime(titleType, playList, index, timeDef, date);
}

UInt32 hdAvcIfo::GetChapterPbTimeCmd(UInt32 titleType, UInt32 playList, UInt32 index, UInt64* time) {
    return mp_info->GetChapterPbTime(titleType, playList, index, time);
}

UInt32 hdAvcIfo::GetTitlePbTimeCmd(UInt32 titleType, UInt32 title, UInt64* time) {
    return mp_info->GetTitlePbTime(titleType, title, time);
}

UInt32 hdAvcIfo::GetChapterSeamlessInfoCmd(UInt32 titleType, UInt32 playList, UInt32 index, UInt32* seamless) {
    return mp_info->GetChapterSeamlessInfo(titleType, playList, index, seamless);
}

// ---- root directory ----

UInt32 hdAvcIfo::IsExistRootDirectoryCmd(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory) {
    HdavcCmdFrame frame("IsExistRootDirectoryCmd", 94);
    frame.StartRecord(hdavc_high(fileSystem), hdavc_low(fileSystem), static_cast<UInt16>(deviceType));
    char text[32];
    hdavc_hex8(text, fileSystem);
    std::strcat(text, "/");
    std::strcat(text, hdavc::DeviceLabel(deviceType));
    frame.StartLine(text);
    if (fileSystem == nullptr || exists == nullptr || isDirectory == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, hdavc::kBadArgument);
        return frame.End(hdavc::kBadArgument);
    }
    *exists = true;
    *isDirectory = true;
    // A file object of its own is used, with the path format of the type asked about. The shared
    // one keeps its file system and format, so the command can be given while another medium is
    // loaded.
    hdAvcIfo_File file(deviceType);
    file.SetDfs(fileSystem);
    hdavc_path_style(&file, deviceType);
    UInt32 kind = 0;
    UInt32 result = file.GetPathKind(file.GetPath(hdAvcIfo_File::kRoot), &kind);
    // A root that is not there is an answer and not a failure, so the code is turned into success
    // with both flags false. On any other error the flags keep the true they were given above, so
    // the caller must look at the code before trusting them.
    if (result == hdavc::kNotFound) {
        *exists = false;
        *isDirectory = false;
        result = hdavc::kOk;
    } else if (result != hdavc::kOk) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
    } else {
        *isDirectory = kind == 1;
    }
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr(" -> ERR : 0x");
    msg.PutHex(8, result);
    msg.PutStr(*exists ? "/Exist" : "/NotExist");
    msg.PutStrLn(*isDirectory ? "/Directory)" : "/NotDirectory)");
    return frame.End(result);
}

// Renames the root directory of one device type to that of another on the same file system. Two
// file objects are used because each type has its own root path and name format; the move takes
// its two paths from them.
UInt32 hdAvcIfo::MoveRootDirectoryCmd(dfs_If* fileSystem, UInt32 fromType, UInt32 toType) {
    HdavcCmdFrame frame("MoveRootDirectoryCmd", 14);
    frame.StartRecord(hdavc_low(fileSystem), static_cast<UInt16>(fromType), static_cast<UInt16>(toType));
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    char text[16];
    hdavc_hex8(text, fileSystem);
    msg.PutStr("Start MoveRootDirectory(");
    msg.PutStr(text);
    msg.PutStr("/");
    msg.PutStr(hdavc::DeviceLabel(fromType));
    msg.PutStrLn("->");
    msg.PutStr(hdavc::DeviceLabel(toType));
    msg.PutStrLn(")");
    if (fileSystem == nullptr) {
        hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, hdavc::kBadArgument);
        return hdavc::kBadArgument;
    }
    hdAvcIfo_File source(fromType);
    hdAvcIfo_File destination(toType);
    source.SetDfs(fileSystem);
    destination.SetDfs(fileSystem);
    hdavc_path_style(&source, fromType);
    hdavc_path_style(&destination, toType);
    UInt32 result = destination.Chdir("\\");
    hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
    if (result == hdavc::kOk) {
        UInt32 kind = 0;
        UInt32 look = destination.GetPathKind(destination.GetPath(hdAvcIfo_File::kRoot), &kind);
        // Only a clear not found lets the move go on. A root already there, and also a lookup that
        // failed for another reason, ends in kNotPossible, so an existing database is never moved
        // over.
        if (look != hdavc::kNotFound) {
            result = hdavc::kNotPossible;
            hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
        } else if (toType != 5) {
            result = source.Move(source.GetPath(hdAvcIfo_File::kRoot), destination.GetPath(hdAvcIfo_File::kRoot));
        } else {
            // For type 5 the \PRIVATE directory must be there before the root can be moved, so it
            // is made when missing. A lookup that fails in any other way stops the command before
            // anything is moved.
            UInt32 privateLook = destination.GetPathKind("\\PRIVATE", &kind);
            if (privateLook == hdavc::kNotFound) {
                result = destination.MkdirWithChk("\\PRIVATE");
                hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
            } else if (privateLook != hdavc::kOk) {
                result = hdavc::kNotPossible;
                hdAvcIfo_Log::LogError(kHdavcFrontSource, __LINE__, result);
            }
            // Reached with result still good when \PRIVATE was found or has just been made. If
            // making it failed, the source stays where it is.
            if (result == hdavc::kOk)
                result = source.Move(source.GetPath(hdAvcIfo_File::kRoot), destination.GetPath(hdAvcIfo_File::kRoot));
        }
    }
    return frame.End(result);
}

// ---- recording: attributes, faces, GPS, reservation ----

UInt32 hdAvcIfo::GetRecInformationCmd(hdAvcIfo_RecInformation* info) {
    HdavcCmdFrame frame("GetRecInformationCmd", 145);
    frame.StartRecordNoParams();
    frame.StartLine();
    return frame.End(mp_rec->GetRecInformation(info));
}

UInt32 hdAvcIfo::GetRecInformationCmd(UInt32* tvSystem, hdAvcIfo_RecAttribute* attribute, UInt16* width,
                                      UInt16* height) {
    HdavcCmdFrame frame("GetRecAttributeCmd", 145);
    hdAvcIfo_Mon::Msg().PutStrLn("Start GetRecInformationCmd()");
    UInt32 rc = mp_rec->GetRecAttribute(tvSystem, attribute, width, height);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::CheckHRecEnableCmd(UInt8* enable) {
    HdavcCmdFrame frame("CheckHRecEnableCmd", 149);
    frame.StartRecordNoParams();
    frame.StartLine();
    if (enable == nullptr) return frame.End(hdavc::kBadArgument);
    *enable = 0;
    // The answer was set to 0 above, so without a loaded medium the command succeeds and reports
    // the feature as not enabled.
    return frame.End(IsLoaded() ? mp_rec->CheckHRecEnable(enable) : hdavc::kOk);
}

UInt32 hdAvcIfo::GetRemainFaceCountCmd(UInt32* count) {
    HdavcCmdFrame frame("GetRemainFaceCount", 156);
    hdAvcIfo_Mon::Msg().PutStrLn("Start GetRemainFaceCount()");
    return frame.End(mp_info->GetRemainFaceCount(count));
}

UInt32 hdAvcIfo::AddDetectedFaceInfoCmd(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records) {
    HdavcCmdFrame frame("AddDetectedFaceInfoCmd", 155);
    frame.StartRecord(static_cast<UInt16>(count), 0, 0);
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("Start AddDetectedFaceInfoCmd( face_count : ");
    msg.PutDec(count);
    msg.PutStr(" eng_info : ");
    msg.PutStr(engine != nullptr ? engine : "");
    msg.PutStrLn(" )");
    // A count of 0 with a null pointer is allowed and passed on to the recorder. The check has to
    // stand before the loop, which reads the records for the log.
    if (count != 0 && records == nullptr) return frame.End(hdavc::kBadArgument);
    for (UInt32 i = 0; i < count; ++i) {
        const hdAvcIfo_FaceRecord& r = records[i];
        msg.PutDecWidth(4, i);
        msg.PutStr(" | time_offset : ");
        // The 64-bit offset is written as two halves of eight digits, high half first, so they
        // read together as one number.
        msg.PutHex(8, static_cast<UInt32>(r.timeOffset >> 32));
        msg.PutHex(8, static_cast<UInt32>(r.timeOffset));
        msg.PutStr(" | x : ");
        msg.PutDecWidth(4, r.x);
        msg.PutStr(" | y : ");
        msg.PutDecWidth(4, r.y);
        msg.PutStr(" | w : ");
        msg.PutDecWidth(4, r.width);
        msg.PutStr(" | h : ");
        msg.PutDecWidth(4, r.height);
        msg.PutStr(" | score : ");
        msg.PutDecWidthLn(8, r.score);
    }
    return frame.End(mp_rec->AddDetectedFaceInfo(count, engine, records));
}

UInt32 hdAvcIfo::AddGpsInfoCmd(UInt32 count, const hdAvcIfo_GpsRecord* records) {
    HdavcCmdFrame frame("AddGpsInfoCmd", 157);
    frame.StartRecord(static_cast<UInt16>(count), 0, 0);
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("Start AddGpsInfoCmd( gps_count : ");
    msg.PutDecLn(count);
    if (count != 0 && records == nullptr) return frame.End(hdavc::kBadArgument);
    if (count != 0) msg.PutStrLn("#    time(90kHz)");
    for (UInt32 i = 0; i < count; ++i) {
        msg.PutDecWidth(4, i);
        msg.PutStr(" 0x");
        msg.PutHex(8, static_cast<UInt32>(records[i].time >> 32));
        msg.PutHexLn(8, static_cast<UInt32>(records[i].time));
    }
    msg.PutStrLn(" )");
    return frame.End(mp_rec->AddGpsInfo(count, records));
}

UInt32 hdAvcIfo::GetPgStreamCmd(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const char* text, void* out) {
    HdavcCmdFrame frame("GetPgStreamCmd", 153);
    frame.StartRecord(static_cast<UInt16>(number), static_cast<UInt16>(timeLow >> 16), static_cast<UInt16>(timeLow));
    return frame.End(mp_rec->GetPgStream(number, timeLow, timeBit32, text, out));
}

UInt32 hdAvcIfo::GetPgStreamCmd(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const hdAvcIfo_RecDateTime* date,
                                void* out) {
    HdavcCmdFrame frame("GetPgStreamCmd", 153);
    frame.StartRecord(static_cast<UInt16>(number), static_cast<UInt16>(timeLow >> 16), static_cast<UInt16>(timeLow));
    return frame.End(mp_rec->GetPgStream(number, timeLow, timeBit32, date, out));
}

UInt32 hdAvcIfo::ReservePhotoMovieResourceCmd(UInt32 amount) {
    HdavcCmdFrame frame("ReservePhotoMovieResourceCmd", 61);
    // Enters the content-full rule of the enable table and the edit object's room checks.
    m_reservedPhotoMovieResource = amount;
    // The amount is kept here before the recorder has agreed to it, and the edit object is told
    // only when it has. The three places must get the same amount, since each takes part in a
    // different check of the room left.
    UInt32 rc = mp_rec->ReservePhotoMovieResource(amount);
    if (rc == hdavc::kOk) rc = mp_edit->SetReservedPhotoMovieCount(amount);
    frame.TimeLine();
    return rc;
}

UInt32 hdAvcIfo::GetReservedPhotoMovieResourceCmd(UInt32* amount, UInt32* second) {
    return mp_rec->GetReservedPhotoMovieResource(amount, second);
}

UInt32 hdAvcIfo::GetUnwrittenFileInfoCmd(void* info) {
    if (info == nullptr) return hdavc::kBadArgument;
    UInt32 amount = 0, second = 0;
    // The reserved amount comes from the recorder and is passed to the query object, which works
    // out the figures. The second value is fetched because the call needs a place for it, and is
    // not used. The caller's pointer must be to an hdAvcIfo_UnwrittenFileInfo.
    UInt32 rc = mp_rec->GetReservedPhotoMovieResource(&amount, &second);
    if (rc == hdavc::kOk) rc = mp_info->GetUnwrittenFileInfo(amount, static_cast<hdAvcIfo_UnwrittenFileInfo*>(info));
    return rc;
}

// ---- playback attributes ----

namespace {
const char* hdavc_pb_type(UInt32 type) {
    // Only SetPBAttributeCmd and SetRsmAttributeCmd use these texts. Type 2, which
    // SetTimeOffsetPBAttributeCmd stores, is not named here and would be shown as unknown.
    switch (type) {
    case 0: return "SINGLE";
    case 1: return "CONTINUOUS";
    case 3: return "<<<PROHIBITED>>> THUMBNAIL";
    default: return "UNKNOWN";
    }
}

}  // namespace

UInt32 hdAvcIfo::SetPBAttributeCmd(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                   UInt32 category, UInt32 startTitle, UInt32 startChapter, Int32 startPoint,
                                   UInt32 endPointValid, UInt32 endTitle, UInt32 endChapter, Int32 endPoint) {
    HdavcCmdFrame frame("SetPBAttributeCmd", 98);
    frame.StartRecord(static_cast<UInt16>(skipFrame), static_cast<UInt16>(startTitle), static_cast<UInt16>(startChapter));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  PB type     : ");
    msg.PutStrLn(hdavc_pb_type(pbType));
    msg.PutStr("  Coding type : ");
    msg.PutDecLn(codingType);
    hdavc_signed_line(msg, "  Skip Frame  : ", skipFrame);
    msg.PutStr("  NO Skip EP  : ");
    msg.PutDecLn(noSkipEp & 0xff);
    msg.PutStr("  Category    : ");
    msg.PutDecLn(category);
    hdavc_title_line(msg, "  StartTitleNo: ", startTitle);
    msg.PutStr("  StartChap No: ");
    msg.PutDecLn(startChapter);
    msg.PutStr("  StartPoint  : ");
    if (startPoint == -1) msg.PutStrLn("CHAPTER END");
    else hdavc_signed_line(msg, "", startPoint);
    // Only the low byte counts, so 1 is true and 0x100 is false. When it is false the end position
    // is left out of the log.
    bool valid = (endPointValid & 0xff) != 0;
    msg.PutStr("  EndPointValid ");
    msg.PutStrLn(valid ? " true " : " false ");
    if (valid) {
        hdavc_title_line(msg, "  End  TitleNo: ", endTitle);
        msg.PutStr("  End  Chap No: ");
        msg.PutDecLn(endChapter);
        msg.PutStr("  End  Point  : ");
        if (endPoint == -1) msg.PutStrLn("CHAPTER END");
        else hdavc_signed_line(msg, "", endPoint);
    }
    // The values go in by position: after the start point come the time offset and the face
    // number, both 0 here, then the end position. The attribute is kept even with no medium
    // loaded, since OpenPBFileCmd needs its type to choose between the database and the last
    // recording.
    m_play = PlayAttribute{pbType, codingType, skipFrame, noSkipEp, category, startTitle, startChapter, startPoint,
                           0, 0, valid, endTitle, endChapter, endPoint};
    // The playback object's resume record of a loaded medium's chapter.
    if (!IsLoaded()) return frame.End(hdavc::kOk);
    return frame.End(mp_play->SetPBAttribute(pbType, codingType, skipFrame, noSkipEp, category, startTitle,
                                             startChapter, startPoint, endPointValid, endTitle, endChapter, endPoint));
}

UInt32 hdAvcIfo::SetRsmAttributeCmd(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                    const hdAvcIfo_ResumeInfo* resume, Int32 epOffset) {
    HdavcCmdFrame frame("SetRsmAttributeCmd", 99);
    // The start record below reads the resume data, so a null pointer is refused first, with a
    // start record that has no parameters.
    if (resume == nullptr) {
        frame.StartRecordNoParams();
        return frame.End(hdavc::kBadArgument);
    }
    frame.StartRecord(static_cast<UInt16>(resume->category), resume->playItemId, static_cast<UInt16>(resume->epIndex));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  PB type       : ");
    msg.PutStrLn(hdavc_pb_type(pbType));
    msg.PutStr("  Coding type   : ");
    msg.PutDecLn(codingType);
    hdavc_signed_line(msg, "  Skip Frame    : ", skipFrame);
    msg.PutStr("  NO Skip EP    : ");
    msg.PutDecLn(noSkipEp & 0xff);
    hdavc_signed_line(msg, "  EP Offset     : ", epOffset);
    hdavc_resume_lines(msg, *resume);
    // Title, chapter and entry index are taken out of the resume data, so the kept attribute does
    // not depend on the caller's record afterwards. There is no end position, hence false and
    // three zeros.
    m_play = PlayAttribute{pbType, codingType, skipFrame, noSkipEp, resume->category, resume->titleNo,
                           resume->chapterNo, resume->epIndex, 0, 0, false, 0, 0, 0};
    if (!IsLoaded()) return frame.End(hdavc::kOk);
    return frame.End(mp_play->SetRsmAttribute(pbType, codingType, skipFrame, noSkipEp, resume,
                                              static_cast<UInt32>(epOffset)));
}

UInt32 hdAvcIfo::SetThumbnailPBAttributeCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt64 startTimeOffset) {
    HdavcCmdFrame frame("SetThumbnailPBAttributeCmd", 100);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(startTimeOffset));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Category    : ");
    msg.PutDecLn(category);
    hdavc_title_line(msg, "  Title No    : ", title);
    msg.PutStr("  Chapter No  : ");
    msg.PutDecLn(chapter);
    msg.PutStr("  Start Time Offset  : ");
    msg.PutHex(8, static_cast<UInt32>(startTimeOffset >> 32));
    msg.PutHexLn(8, static_cast<UInt32>(startTimeOffset));
    // The type kThumbnailPlay makes OpenPBFileCmd look up the single entry at this time offset and
    // not open a file for continuous play. Coding type and skip values are 0 because one entry has
    // no sequence to step through.
    m_play = PlayAttribute{kThumbnailPlay, 0, 0, 0, category, title, chapter, 0, startTimeOffset, 0, false, 0, 0, 0};
    if (!IsLoaded()) return frame.End(hdavc::kOk);
    return frame.End(mp_play->SetThumbnailPBAttribute(category, title, chapter, startTimeOffset));
}

UInt32 hdAvcIfo::SetFacePBAttributeCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face) {
    HdavcCmdFrame frame("SetFacePBAttributeCmd", 101);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(face));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Category    : ");
    msg.PutDecLn(category);
    hdavc_title_line(msg, "  Title No    : ", title);
    msg.PutStr("  Chapter No  : ");
    msg.PutDecLn(chapter);
    msg.PutStr("  Face No     : ");
    msg.PutDecLn(face);
    // The face number takes the place after the time offset, which is 0 here. OpenPBFileCmd uses
    // it with the chapter to find the one entry that shows the face.
    m_play = PlayAttribute{kFacePlay, 0, 0, 0, category, title, chapter, 0, 0, face, false, 0, 0, 0};
    if (!IsLoaded()) return frame.End(hdavc::kOk);
    return frame.End(mp_play->SetFacePBAttribute(category, title, chapter, face));
}

UInt32 hdAvcIfo::GetDetectedFaceCountCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count) {
    HdavcCmdFrame frame("GetDetectedFaceCountCmd", 80);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), 0);
    frame.StartLine();
    return frame.End(mp_info->GetDetectedFaceCount(category, title, chapter, count));
}

UInt32 hdAvcIfo::GetFaceGeneralInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, void* info) {
    HdavcCmdFrame frame("GetFaceGeneralInfoCmd", 82);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), 0);
    frame.StartLine();
    return frame.End(mp_info->GetFaceGeneralInfo(category, title, chapter, info));
}

UInt32 hdAvcIfo::GetGpsCountCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count) {
    HdavcCmdFrame frame("GetGpsCountCmd", 129);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), 0);
    frame.StartLine();
    return frame.End(mp_info->GetGpsCount(category, title, chapter, count));
}

UInt32 hdAvcIfo::GetGpsInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32 number, void* info) {
    HdavcCmdFrame frame("GetGpsInfoCmd", 127);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(number));
    frame.StartLine();
    return frame.End(mp_info->GetGpsInfo(category, title, chapter, number, info));
}

UInt32 hdAvcIfo::GetDetectedFaceInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, void* info) {
    HdavcCmdFrame frame("GetDetectedFaceInfoCmd", 81);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(face));
    frame.StartLine();
    return frame.End(mp_info->GetDetectedFaceInfo(category, title, chapter, face, info));
}

UInt32 hdAvcIfo::GetDetectedFaceInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face,
                                        hdAvcIfo_DetectedFaceInfoEx* info) {
    HdavcCmdFrame frame("GetDetectedFaceInfoCmd", 81);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), static_cast<UInt16>(face));
    frame.StartLine();
    return frame.End(mp_info->GetDetectedFaceInfoEx(category, title, chapter, face, info));
}

UInt32 hdAvcIfo::GetFaceGeneralInfoCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count,
                                       UInt32* timeScale, UInt8* engineInfo) {
    HdavcCmdFrame frame("GetFaceGeneralInfoCmd", 82);
    frame.StartRecord(static_cast<UInt16>(title), static_cast<UInt16>(chapter), 0);
    frame.StartLine();
    return frame.End(mp_info->GetFaceGeneralInfo(category, title, chapter, count, timeScale, engineInfo));
}

UInt32 hdAvcIfo::GetChapterVideoResolutionCmd(UInt32 category, UInt32 title, UInt32 chapter, UInt16* width,
                                              UInt16* height) {
    HdavcCmdFrame frame("GetChapterVideoResolutionCmd", 120);
    frame.StartRecord(static_cast<UInt16>(category), static_cast<UInt16>(title), static_cast<UInt16>(chapter));
    frame.StartLine();
    return frame.End(mp_play->GetChapterResolution(category, title, chapter, width, height));
}

UInt32 hdAvcIfo::ChgPBAttributeCmd(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                                   const hdAvcIfo_ResumeInfo* resume, Int32 offset) {
    HdavcCmdFrame frame("ChgPBAttributeCmd", 102);
    frame.StartRecord(static_cast<UInt16>(codingType), static_cast<UInt16>(skipFrame), static_cast<UInt16>(offset));
    frame.StartLine();
    if (resume == nullptr) return frame.End(hdavc::kBadArgument);
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Coding type : ");
    msg.PutStrLn(codingType != 0 ? "ONLY I" : "FULL FRAME");
    hdavc_signed_line(msg, "  Skip Frame  : ", skipFrame);
    msg.PutStr("  NO Skip EP  : ");
    msg.PutDecLn(noSkipEp & 0xff);
    hdavc_signed_line(msg, "  Offset      : ", offset);
    msg.PutStrLn("  p_resume_info");
    hdavc_resume_lines(msg, *resume);
    // Only how the entries are stepped through changes in the kept attribute. Its type, title and
    // chapter stay those of the open playback.
    m_play.codingType = codingType;
    m_play.skipFrame = skipFrame;
    m_play.noSkipEp = noSkipEp;
    // A chapter's playback goes on from the new position.
    if (!m_pbOpen || !m_pbFromDb) return frame.End(hdavc::kOk);
    // The new position may lie before the end that was reached, so the end mark is cleared. If it
    // stayed set, GetReadInfoCmd would go on answering kNoEntry after a jump back from the last
    // entry.
    m_pbEnded = false;
    // The playback object takes an unsigned offset, so a negative one is given as 0: 5 stays 5 and
    // -5 becomes 0. A plain cast would turn -5 into a very large number.
    return frame.End(mp_play->ChgPBAttribute(codingType, skipFrame, noSkipEp, resume,
                                             offset > 0 ? static_cast<UInt32>(offset) : 0));
}

UInt32 hdAvcIfo::SetTimeOffsetPBAttributeCmd(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt32 category,
                                             UInt32 title, UInt32 chapter, UInt64 startTimeOffset) {
    HdavcCmdFrame frame("SetTimeOffsetPBAttributeCmd", 158);
    // The offset counts at 90 kHz, and the division gives whole seconds so that it fits the 16-bit
    // word better: 5400000 is logged as 60. The full value follows in the text lines.
    frame.StartRecord(static_cast<UInt16>(startTimeOffset / 90000), static_cast<UInt16>(title),
                      static_cast<UInt16>(chapter));
    frame.StartLine();
    MonCtrl& msg = hdAvcIfo_Mon::Msg();
    msg.PutStr("  Coding type    : ");
    msg.PutDecLn(codingType);
    hdavc_signed_line(msg, "  Skip Frame     : ", skipFrame);
    msg.PutStr("  NO Skip EP     : ");
    msg.PutDecLn(noSkipEp & 0xff);
    msg.PutStr("  Category       : ");
    msg.PutDecLn(category);
    hdavc_title_line(msg, "  Title No       : ", title);
    msg.PutStr("  Chapter No     : ");
    msg.PutDecLn(chapter);
    msg.PutStr("start_time_offset: ");
    msg.PutHex(8, static_cast<UInt32>(startTimeOffset >> 32));
    msg.PutHexLn(8, static_cast<UInt32>(startTimeOffset));
    // Type 2 is neither the thumbnail nor the face type, so OpenPBFileCmd takes the ordinary path
    // and plays on from the offset.
    m_play = PlayAttribute{2, codingType, skipFrame, noSkipEp, category, title, chapter, 0, startTimeOffset, 0,
                           false, 0, 0, 0};
    if (!IsLoaded()) return frame.End(hdavc::kOk);
    return frame.End(
        mp_play->SetTimeOffsetPBAttribute(codingType, skipFrame, noSkipEp, category, title, chapter, startTimeOffset));
}

UInt32 hdAvcIfo::ResumeInfoToPlayPositionCmd(const hdAvcIfo_ResumeInfo* resume, hdAvcIfo_PlayPosition* position) {
    // Needs no loaded medium, since the three numbers are already in the resume data. They are
    // copied as they stand and not checked against the database.
    if (resume == nullptr || position == nullptr) return hdavc::kBadArgument;
    position->category = resume->category;
    position->titleNo = resume->titleNo;
    position->chapterNo = resume->chapterNo;
    return hdavc::kOk;
}

bool hdAvcIfo::GetDispEpInfo(UInt32 type) const { return mp_play->GetDispEpInfo(type) != 0; }

// The playback object keeps the switch as a number, so true is stored as 1 and GetDispEpInfo reads
// any value other than 0 as true.
void hdAvcIfo::SetDispEpInfo(UInt32 type, bool value) { mp_play->SetDispEpInfo(type, value ? 1 : 0); }
