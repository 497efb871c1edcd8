/*
 * Writes the database set to the medium, creates and checks its directories, and resolves titles,
 * chapters and positions. The write methods share one retry loop, to which they hand a step that
 * writes and flushes the volume and a reset that clears the updated marks after success. A full
 * flush first derives the movie object from the table of playlists, while RebuildTableOfPLs goes
 * the opposite way. Look-ups by time keep the clip of play item i in clip slot i. Findings about
 * the medium go to the backup object when there is one.
 */
#include "ifo/hdavc/DB/hdavc_db_tools.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_db_tools {
constexpr const char* kToolsSource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kToolsOutOfStep = 0xa0800001;
constexpr UInt32 kToolsNotFound = 0xa0810005;
// Bytes per packet in a stream file: a 188-byte transport packet behind a four-byte header. Packet
// numbers are multiplied by this to get file positions.
constexpr UInt32 kToolsSourcePacket = 192;
}  // namespace hdavc_db_tools

using namespace hdavc_db_tools;

// The backup and dub database may be null and are tested where they are used, but db is used
// without a test and must exist. The buffers are allocated once and shared by the methods that
// walk directories or read streams, so two such operations must not overlap on one object.
hdAvcIfo_DBTools::hdAvcIfo_DBTools(hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, Backup* backup)
    : mp_db(db), mp_dubDb(dubDb), mp_backup(backup), m_streamBuffer(new UInt8[kStreamBufferSize]), m_nameBuffer(kNameBufferSize),
      m_videoAttrTable(kVideoAttrEntries * 5) {}

// Lets the checks report their findings without testing for a backup each time; with none, the
// finding is dropped.
void hdAvcIfo_DBTools::SetFlag(void (Backup::*set)(bool), bool on) {
    if (mp_backup != nullptr) (mp_backup->*set)(on);
}

// Writes the whole set if anything in it changed. The movie object is not kept in memory: it is
// created here from the table of playlists, written and released again, on failure too.
UInt32 hdAvcIfo_DBTools::FlushDB(bool backupMarks) {
    hdAvcIfo_Log::LogEvent(136, backupMarks ? 1 : 0, 0, 0);
    if (!mp_db->IsAnyUpdated()) return 0;
    const bool marks = backupMarks && mp_backup != nullptr;
    // The start mark precedes the work and the end mark is set only after everything succeeded, so
    // a failed or interrupted flush leaves a start without an end.
    if (marks) mp_backup->WriteAllFilesStart();
    UInt32 rc = mp_db->CreateMovieObject();
    if (rc == 0) rc = RebuildMovieObject();
    if (rc == 0) {
        // The index's title entries are rebuilt after the movie object, because they point at the
        // objects numbered there.
        mp_db->GetIndex()->RebuildTitles();
        rc = WriteAllWithRetry();
    }
    if (mp_db->HasMovieObject()) mp_db->ReleaseMovieObject();
    hdAvcIfo_Config* config = mp_db->GetConfig();
    // The backup directory is made late and only where it is both wanted and absent. Its flag is
    // raised once the directory was created, and the backup's status is written after that so it
    // includes the change.
    if (rc == 0 && config != nullptr && config->IsEcmaFileName() && mp_backup != nullptr &&
        !mp_backup->IsBackupDirExist()) {
        hdAvcIfo_File& f = *mp_db->GetFile();
        if ((rc = f.MkdirWithChk(f.GetBackupPath())) == 0) {
            mp_backup->SetBackupDirExist(true);
            if (marks) mp_backup->WriteHdAvcStatus();
        }
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    if (marks) mp_backup->WriteAllFilesEnd();
    return 0;
}

// Runs step once plus the configured number of retries and calls reset only after a success, so a
// failed write keeps its updated marks and can be tried again later. With two retries and the
// errors A, B, B, three attempts are made and A is returned, since the first error is the one
// kept.
template <class Step, class Reset>
UInt32 hdAvcIfo_DBTools::WithRetry(Step step, Reset reset) {
    m_attempts = 0;
    UInt32 retries = hdAvcIfo_Param::GetWriteRetryCount();
    UInt32 first = 0;
    for (UInt32 attempt = 0; attempt <= retries; ++attempt) {
        ++m_attempts;
        UInt32 rc = step();
        if (rc == 0) {
            reset();
            return 0;
        }
        if (first == 0) first = rc;
    }
    return HDAVC_DB_LOGGED(kToolsSource, first);
}

UInt32 hdAvcIfo_DBTools::WriteAll() {
    if (!mp_db->HasIndex() || !mp_db->HasMovieObject()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    // Both are marked as updated on each attempt, so they are written even if only a playlist or a
    // clip changed.
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    mp_db->GetMovieObject()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    hdAvcIfo_File& f = *mp_db->GetFile();
    // Playlists and clip information go out and the volume is flushed before the movie object and
    // index that refer to them are written. An interruption between the two flushes then doesn't
    // leave a new index pointing at files that were never stored.
    UInt32 rc = mp_db->WriteWithCopies([&] {
        UInt32 r = mp_db->FlushAllPlayLists();
        if (r == 0) r = mp_db->FlushAllClipInfo();
        if (r == 0) r = f.FlushVolume();
        if (r == 0) r = mp_db->FlushMovieObject();
        if (r == 0) r = mp_db->FlushIndex();
        if (r == 0) r = f.FlushVolume();
        return r;
    });
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

UInt32 hdAvcIfo_DBTools::WriteAllWithRetry() {
    // Cleared before the early return, so a call with nothing to write reports no attempts and not
    // the count of an earlier run.
    m_attempts = 0;
    if (!mp_db->IsAnyUpdated()) return 0;
    return WithRetry([this] { return WriteAll(); }, [this] { mp_db->ResetAllUpdated(); });
}

// The volume flush is part of the step, so a failing flush makes the files be written again too.
UInt32 hdAvcIfo_DBTools::WriteClipInfosWithRetry() {
    return WithRetry(
        [this] {
            return mp_db->WriteWithCopies([this] {
                UInt32 rc = mp_db->FlushAllClipInfo();
                return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
            });
        },
        [this] { mp_db->ResetClipInfoUpdated(); });
}

// Writes a single playlist and, on success, clears the updated mark of that playlist alone.
UInt32 hdAvcIfo_DBTools::WritePlayListWithRetry(UInt32 n) {
    return WithRetry(
        [this, n] {
            return mp_db->WriteWithCopies([this, n] {
                UInt32 rc = mp_db->FlushPlayList(n);
                return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
            });
        },
        [this, n] {
            if (!mp_db->IsPlayListExist(n)) return;
            hdAvcIfo_Status& status = *mp_db->GetPlayList(n)->GetStatus();
            // Only an updated status is reset; a playlist in another state keeps it.
            if (status.GetStatus() == hdAvcIfo_Status::kUpdated) status.SetStatus(hdAvcIfo_Status::kNotUpdated);
        });
}

UInt32 hdAvcIfo_DBTools::WritePlayListsWithRetry() {
    return WithRetry(
        [this] {
            return mp_db->WriteWithCopies([this] {
                UInt32 rc = mp_db->FlushAllPlayLists();
                return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
            });
        },
        [this] { mp_db->ResetPlayListUpdated(); });
}

// Needs the index and the movie object in memory already, since it creates neither. Use it when
// playlists and clips are unchanged or absent.
UInt32 hdAvcIfo_DBTools::WriteIndexAndMovieObjectWithRetry() {
    return WithRetry(
        [this] {
            if (!mp_db->HasIndex() || !mp_db->HasMovieObject()) return 0xa0100006u;
            mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            mp_db->GetMovieObject()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            return mp_db->WriteWithCopies([this] {
                UInt32 rc = mp_db->FlushMovieObject();
                if (rc == 0) rc = mp_db->FlushIndex();
                return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
            });
        },
        [this] { mp_db->ResetIndexUpdated(); });
}

UInt32 hdAvcIfo_DBTools::RebuildMovieObject() {
    hdAvcIfo_MovieObject* mobj = mp_db->GetMovieObject();
    if (mobj == nullptr || !mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    return HDAVC_DB_LOGGED(kToolsSource,
                           FillMovieObject(*mobj, *mp_db->GetIndex()->GetExtData()->GetTable(), *mp_db->GetFile()));
}

// Builds an opening object that jumps to title 1, one object per title, and a closing object that
// jumps to title 1 again. Each title plays its playlist and, unless it is the last, jumps to the
// next. Two titles thus give four objects: jump 1; play, jump 2; play; jump 1.
UInt32 hdAvcIfo_DBTools::FillMovieObject(hdAvcIfo_MovieObject& movieObject, const hdAvcIfo_TableOfPLs& table,
                                         hdAvcIfo_File& file) {
    hdAvcIfo_MovieObject* mobj = &movieObject;
    const UInt32 titles = table.TitleCount();
    using Nav = hdAvcIfo_NavCmd;
    UInt32 object = 0, command = 0, rc = 0;
    // Does nothing once rc holds an error, so several commands can be added in a row and the
    // result tested later.
    auto add = [&](const NavCommand& c) { return rc == 0 ? (rc = mobj->AddCommand(object, &command, c)) : rc; };
    auto jump = [&](UInt32 title) { return Nav::Make(Nav::kJumpTitle, NavOperand{0, title}); };
    // With no titles the movie object is left as it was, without even the opening and closing
    // objects.
    if (titles == 0) return 0;
    if ((rc = mobj->AddObject(&object)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    add(jump(1));
    add(Nav::Make(Nav::kBreak));
    // Titles in the order the index numbers them: type 1, then type 2, then any other, so
    // that every title entry and the top menu point at an object that exists.
    UInt32 made = 0;
    for (UInt32 pass = 0; pass < 3 && rc == 0; ++pass) {
        for (UInt32 i = 0; i < titles && rc == 0; ++i) {
            char name[16] = {};
            UInt8 type = 0;
            if ((rc = table.GetTitleEntry(i, name, &type)) != 0) break;
            if ((pass == 0 && type != 1) || (pass == 1 && type != 2) || (pass == 2 && (type == 1 || type == 2)))
                continue;
            if ((rc = mobj->AddObject(&object)) != 0) break;
            ++made;
            // GetPlayListNumber works on file names, so the extension is added to the five digits
            // first. A name that still gives no number means the table can't be trusted to match
            // playlist files, and the build stops.
            file.AppendPlayListExt(name);
            Int32 number = file.GetPlayListNumber(name);
            if (number < 0) {
                rc = kToolsOutOfStep;
                break;
            }
            add(Nav::Make(Nav::kPlayPL, NavOperand{0, static_cast<UInt32>(number)}));
            // made counts from 1 and is this title's own number, so made + 1 is the next title.
            // The last title gets no jump, as there is nothing to follow it.
            if (made != titles) add(jump(made + 1));
            add(Nav::Make(Nav::kBreak));
        }
    }
    if (rc == 0 && (rc = mobj->AddObject(&object)) == 0) {
        add(jump(1));
        add(Nav::Make(Nav::kBreak));
    }
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

// Creates the tree only if the main directory is absent. If it exists the method returns at once
// and does not add missing subdirectories.
UInt32 hdAvcIfo_DBTools::CreateBdmvDirs() {
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetBdmvPath());
    if (rc != kToolsNotFound) return HDAVC_DB_LOGGED(kToolsSource, rc);
    // Parent before children: the later directories lie inside the first one.
    for (const char* path : {f.GetBdmvPath(), f.GetPlayListPath(), f.GetClipInfPath(), f.GetStreamPath()})
        if ((rc = f.MkdirWithChk(path)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    SetFlag(&Backup::SetStreamDirExist, true);
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config != nullptr && config->IsEcmaFileName()) {
        if ((rc = f.MkdirWithChk(f.GetBackupPath())) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        SetFlag(&Backup::SetBackupDirExist, true);
    }
    return mp_backup != nullptr ? HDAVC_DB_LOGGED(kToolsSource, mp_backup->WriteHdAvcStatus()) : 0;
}

// Applies to recording device 4 only; elsewhere it succeeds without creating anything.
// CheckBdRe30Dirs walks the same list of directories, so the two must be changed together.
UInt32 hdAvcIfo_DBTools::CreateBdRe30Dirs() {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config == nullptr || config->GetRecordingDevice() != 4) return 0;
    hdAvcIfo_File& f = *mp_db->GetFile();
    for (const char* path : {f.GetCertificatePath(), f.GetCertificateBackupPath(), f.GetAuxDataPath(), f.GetMetaPath(),
                             f.GetMetaDlPath(), f.GetMetaEsPath(), f.GetMetaTnPath(), f.GetBdjoPath(), f.GetJarPath()})
        if (UInt32 rc = f.MkdirWithChk(path); rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    return 0;
}

// An absent stream directory is a finding and not a failure: the flag goes to false and the result
// is 0.
UInt32 hdAvcIfo_DBTools::CheckStreamDir() {
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetStreamPath());
    SetFlag(&Backup::SetStreamDirExist, rc == 0);
    return rc == 0 || rc == kToolsNotFound ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
}

// Tells three cases apart: no directory, an empty directory, and one with entries. An empty one
// counts as existing without backup files.
UInt32 hdAvcIfo_DBTools::CheckBackupDir() {
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 count = 0;
    UInt32 rc = f.ChdirWithChk(f.GetBackupPath());
    if (rc == 0) rc = f.GetDirEntryCount(&count);
    // Covers not-found from the directory change as well as from the count of entries. The
    // database gets the same answer as the backup, so both agree on whether copies can be read.
    if (rc == kToolsNotFound) {
        SetFlag(&Backup::SetBackupDirExist, false);
        SetFlag(&Backup::SetBackupFilesExist, false);
        mp_db->SetBackupFilesExist(0);
        return 0;
    }
    if (rc != 0) {
        SetFlag(&Backup::SetBackupDirExist, false);
        return HDAVC_DB_LOGGED(kToolsSource, rc);
    }
    SetFlag(&Backup::SetBackupDirExist, true);
    SetFlag(&Backup::SetBackupFilesExist, count > 0);
    mp_db->SetBackupFilesExist(count > 0 ? 1 : 0);
    return 0;
}

// Only recording device 4 is examined. On other devices the structure is reported as absent
// without touching the medium.
UInt32 hdAvcIfo_DBTools::CheckBdavStructure() {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config == nullptr || config->GetRecordingDevice() != 4) {
        SetFlag(&Backup::SetBdavStructureExist, false);
        return 0;
    }
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetBdavPath());
    SetFlag(&Backup::SetBdavStructureExist, rc != kToolsNotFound);
    return rc == 0 || rc == kToolsNotFound ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
}

// On devices other than 4 the directories are reported as present, because nothing there has to be
// created, and the metadata files as absent.
UInt32 hdAvcIfo_DBTools::CheckBdRe30Dirs() {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config == nullptr || config->GetRecordingDevice() != 4) {
        SetFlag(&Backup::SetBDRE30DirExist, true);
        SetFlag(&Backup::SetBDRE30MetaFilesExist, false);
        return 0;
    }
    hdAvcIfo_File& f = *mp_db->GetFile();
    bool metaFiles = false;
    for (const char* path : {f.GetCertificatePath(), f.GetCertificateBackupPath(), f.GetAuxDataPath(), f.GetMetaPath(),
                             f.GetMetaDlPath(), f.GetMetaEsPath(), f.GetMetaTnPath(), f.GetBdjoPath(), f.GetJarPath()}) {
        UInt32 rc = f.ChdirWithChk(path);
        // Compares pointers and not text, which relies on the file layer's getters returning the
        // same pointer on each call. Only these three directories are searched for entries.
        if (rc == 0 && (path == f.GetMetaDlPath() || path == f.GetMetaEsPath() || path == f.GetMetaTnPath())) {
            UInt32 count = 0;
            rc = f.GetDirEntryCount(&count);
            if (count > 0) metaFiles = true;
        }
        // The first directory that can't be entered settles the answer. If it is just absent, the
        // result is still 0.
        if (rc != 0) {
            SetFlag(&Backup::SetBDRE30DirExist, false);
            return rc == kToolsNotFound ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
        }
    }
    SetFlag(&Backup::SetBDRE30DirExist, true);
    SetFlag(&Backup::SetBDRE30MetaFilesExist, metaFiles);
    return 0;
}

UInt32 hdAvcIfo_DBTools::CheckRootObject() {
    // An index that was found on the medium proves that the root object exists, so the medium is
    // not asked again.
    if (mp_db->HasIndex() && mp_db->GetIndex()->GetStatus()->GetStatus() != hdAvcIfo_Status::kNotFound) {
        if (mp_backup != nullptr) mp_backup->SetRootObject(true, true);
        return 0;
    }
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 status[2] = {};
    UInt32 rc = f.GetFileEntryStatus(f.GetAvchdPath(), status);
    if (rc == kToolsNotFound) {
        if (mp_backup != nullptr) mp_backup->SetRootObject(false, false);
        return 0;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    // The second argument is true only when the first status word is 0.
    if (mp_backup != nullptr) mp_backup->SetRootObject(true, status[0] == 0);
    return 0;
}

// Passes the buffer values at the end of the last recorded clip to the backup. When playlist 0 or
// the backup is absent nothing is passed; otherwise a record goes out in each case, zeroed and
// marked invalid if the clip has none.
UInt32 hdAvcIfo_DBTools::SetLastClipInfoToBackup() {
    if (!mp_db->IsPlayListExist(0) || mp_db->CheckPlayListStatus(0) != 0 || mp_backup == nullptr) return 0;
    UInt32 items = mp_db->GetPlayList(0)->GetPlayItemCount();
    Backup::SeamlessInfo record{};
    bool valid = false;
    // Clip slots follow play items, so the last item's clip is in slot items - 1.
    if (items > 0 && mp_db->IsClipInfoExist(items - 1) && mp_db->CheckClipUpdatable(items - 1) == 0) {
        SeamlessInfo clip{};
        // Nonzero means that the values exist here, the reverse of the result codes used
        // elsewhere.
        if (mp_db->GetClipInfo(items - 1)->GetSeamlessInfo(&clip) != 0) {
            valid = true;
            record = {clip.vInputBufValue, clip.aInputBufValue, clip.targetVbrBuffer, clip.guarVbrBuffer,
                      clip.vEndPts31_0,    clip.unused[0],      clip.unused[1],        clip.endScrBase31_0,
                      clip.endScrExtension, clip.flags};
        }
    }
    mp_backup->SetSeamlessInfo(record, valid);
    return 0;
}

// Deletes the clip information files of clips listed as invalid since the opening, then their list
// entries. Entries at positions below the backup's count are left alone; without a backup it
// starts at 0.
UInt32 hdAvcIfo_DBTools::RemoveListedClipInfoFiles() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetClipInfPath());
    if (rc == kToolsNotFound) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    const UInt32 position = mp_backup != nullptr ? mp_backup->GetInvalidClip() : 0;
    // The position stays fixed while the list shrinks, since each round removes the entry at it. A
    // round that removed nothing would repeat forever, which is why each failure breaks out.
    while (position < maker.GetInvalidClipCount()) {
        UInt32 kind = 0;
        char name[16] = {};
        if ((rc = maker.GetInvalidClip(position, &kind, name)) != 0) break;
        char fileName[16] = {};
        std::memcpy(fileName, name, 5);
        f.AppendClipInfoExt(fileName);
        // Only kind 1 stands for a clip information file that can be deleted. Another kind ends
        // the loop with an error, and a file that is already gone counts as deleted.
        rc = kind == 1 ? f.Remove(fileName) : kToolsOutOfStep;
        if (rc == kToolsNotFound) rc = 0;
        if (rc != 0) break;
        if ((rc = maker.RemoveInvalidClip(name)) != 0) break;
    }
    // Set after a failure as well, because earlier rounds may already have changed the list.
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

// ---- the table of playlists from the movie object ----

UInt32 hdAvcIfo_DBTools::ScanObject(UInt32 object, UInt32 title, UInt32 list) {
    // Searches one movie object for commands that play a playlist and enters their numbers in the
    // table chosen by list: 0 for titles, 1 for first playback, 2 for top menu. A title yields at
    // most one playlist, while the other two collect each matching one.
    hdAvcIfo_MovieObject& mobj = *mp_db->GetMovieObject();
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    UInt32 commands = 0;
    UInt32 rc = mobj.GetNumOfCommands(object, &commands);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    // For a title only the first 32 commands are searched; first playback and top menu objects are
    // read to their end.
    if (list == 0 && commands > 32) commands = 32;
    for (UInt32 i = 0; i < commands; ++i) {
        NavCommand c{};
        if ((rc = mobj.GetDecodedCommand(object, i, &c)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        // Only destinations of kind 0 are used, the kind FillMovieObject gives to playlist numbers
        // written directly in the command.
        if (c.kind < hdAvcIfo_NavCmd::kPlayPL || c.kind > hdAvcIfo_NavCmd::kPlayPLatMK || c.destination.kind != 0)
            continue;
        const UInt32 p = c.destination.value;
        char name[6] = {};
        hdAvcIfo_Util::NumToDigits(p, name, 5);
        UInt32 position = 0;
        if (list == 0) {
            // Numbers select the list: 0 to 999 is a type 1 title, 1000 to 1199 type 2, and 1200
            // to 1999 belongs to menus. So 42 is entered as 00042 of type 1, 1005 as type 2, and
            // 1203 is skipped in a title.
            if (p >= 1200) continue;
            TitleRecord record{};
            std::memcpy(record.name, name, 5);
            record.type = p < 1000 ? 1 : 2;
            record.number = static_cast<UInt16>(title);
            rc = ext.AddTitlePlayList(&position, &record);
            // This one code is tolerated and taken as done, here and in the menu branch below;
            // other errors stop the scan.
            return rc == 0xa051000c ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
        }
        if (p < 1200 || p >= 2000) continue;
        rc = list == 1 ? ext.AddFirstPlaybackPlayList(&position, name) : ext.AddTopMenuPlayList(&position, name);
        if (rc != 0 && rc != 0xa051000c) return HDAVC_DB_LOGGED(kToolsSource, rc);
    }
    return 0;
}

// Recovers the table by following the index: each title entry names a movie object, whose commands
// name the playlist. Titles go first, then first playback, then top menu.
UInt32 hdAvcIfo_DBTools::RebuildTableOfPLs() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    UInt32 rc = mp_db->ReadMovieObject();
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    for (UInt32 c = 0; rc == 0 && c < index.GetTitleCount(); ++c) {
        IndexEntry entry{};
        // Entries with an id above 1000 are passed over. The entry's position c is stored as the
        // title's number in the record.
        if ((rc = index.GetTitle(c, &entry)) == 0 && entry.id <= 1000) rc = ScanObject(entry.id, c, 0);
    }
    IndexEntry entry{};
    if (rc == 0 && (rc = index.GetFirstPlayback(&entry)) == 0 && entry.id <= 1000) rc = ScanObject(entry.id, 0, 1);
    if (rc == 0 && (rc = index.GetTopMenu(&entry)) == 0 && entry.id <= 1000) rc = ScanObject(entry.id, 0, 2);
    // The movie object was read for the scan only and is released on failure too. An error of the
    // release counts only if nothing failed before it.
    if (mp_db->HasMovieObject()) {
        UInt32 released = mp_db->ReleaseMovieObject();
        if (rc == 0) rc = released;
    }
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

// Gives the length of one frame in 90 kHz ticks, cut to a whole number: code 3 is 90000 / 25 =
// 3600, and code 7 is 1501 for 1501.5. Code 5 and other values are refused, and ticks stays
// untouched.
UInt32 hdAvcIfo_DBTools::GetFrameDuration(UInt32 code, UInt32* ticks) {
    if (ticks == nullptr) return kBadArgument;
    switch (code) {
    case 1: *ticks = 3753; return 0;
    case 2: *ticks = 3750; return 0;
    case 3: *ticks = 3600; return 0;
    case 4: *ticks = 3003; return 0;
    case 6: *ticks = 1800; return 0;
    case 7: *ticks = 1501; return 0;
    default: return HDAVC_DB_LOGGED(kToolsSource, kBadEntry);
    }
}

// Works out how many play items remain after the stretch from begin to end is cut out. count holds
// the number before the cut on entry and the number after it on return. An empty stretch is
// refused.
UInt32 hdAvcIfo_DBTools::CountItemsAfterCut(const PlayItemPosition& begin, const PlayItemPosition& end, UInt32* count) {
    if (count == nullptr) return kBadArgument;
    if (begin.item == end.item && begin.time == end.time) return HDAVC_DB_LOGGED(kToolsSource, 0xa0f2000b);
    // A cut edge strictly inside an item leaves a piece of it behind, which adds one. With 5 items
    // and a cut from inside item 1 to inside item 3, 5 - 1 + 1 + 1 + 1 - 3 gives 4: items 0 and 4
    // and two pieces. A cut within a single item gives 6.
    auto splits = [](const PlayItemPosition& p) { return p.time != p.inTime && p.time != p.outTime ? 1u : 0u; };
    *count = *count - 1 + splits(begin) + splits(end) + begin.item - end.item;
    // At most 999 play items are accepted. count has already been changed when this is reported.
    if (*count >= 1000) return HDAVC_DB_LOGGED(kToolsSource, 0xa051000e);
    return 0;
}

// Chapter a of playlist 0 runs from entry mark a to the next entry mark, or to the out time of the
// last play item when there is none. Only then is last set to 1. The playlist must already be
// bound.
UInt32 hdAvcIfo_DBTools::GetChapterRange(UInt32 a, ChapterRange* range) {
    if (range == nullptr) return kBadArgument;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    hdAvcIfo_PlayListMark& marks = *pl.GetMarks();
    range->last = 0;
    PlayListMarkEntry mark{};
    UInt32 rc = marks.GetEntryMark(a, &mark);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    range->startItem = mark.ref_to_PlayItem_id;
    range->startTime = mark.mark_time_stamp;
    if (a + 1 < marks.GetEntryMarkCount()) {
        if ((rc = marks.GetEntryMark(a + 1, &mark)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        range->endItem = mark.ref_to_PlayItem_id;
        range->endTime = mark.mark_time_stamp;
        return 0;
    }
    UInt32 items = pl.GetPlayItemCount(), in = 0;
    if (items == 0) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    range->endItem = items - 1;
    if ((rc = pl.GetPlayItemTimes(items - 1, &in, &range->endTime)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    range->last = 1;
    return 0;
}

// Adds the playlist in slot n to the title table and stores its video attributes at the index it
// received. Kind 0 becomes a type 1 title, kinds 1 and 2 both become type 2. The playlist must be
// bound, since its name is read without a test.
UInt32 hdAvcIfo_DBTools::RegisterTitle(UInt32 n, UInt32 kind, const IndexVideoAttr* attr, UInt32* title) {
    if (title == nullptr || attr == nullptr || !mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    TitleRecord record{};
    if (kind > 2) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    std::memcpy(record.name, mp_db->GetPlayList(n)->GetName(), 5);
    record.type = kind == 0 ? 1 : 2;
    // No title number is given at this point, unlike in ScanObject, which knows the index entry it
    // came from.
    record.number = 0xffff;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    UInt32 rc = ext.AddTitlePlayList(title, &record);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    return HDAVC_DB_LOGGED(kToolsSource, ext.GetMakerPriv()->SetVideoAttr(*title, attr));
}

// ---- titles by key ----

UInt32 hdAvcIfo_DBTools::RegisterTitleWithReso(UInt32 n, UInt32 kind, UInt8 sizeCode, UInt32* title) {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    // The fixed values must stay equal to those in GetTitleNoByMakerKey and ResolveChapter,
    // because titles are found again by comparing such attributes. Without a configuration the
    // frame rate code is 4.
    IndexVideoAttr attr{0x1b, 4, sizeCode, static_cast<UInt8>(config != nullptr ? config->GetRecFrameRateDB() : 4), 3};
    return RegisterTitle(n, kind, &attr, title);
}

// Finds the nth title, counted from 1, whose attributes match the configured size and frame rate.
// 0xffff stands for none.
UInt16 hdAvcIfo_DBTools::GetTitleNoByMakerKey(UInt32 n) {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (n == 0 || config == nullptr || !mp_db->HasIndex()) return 0xffff;
    IndexVideoAttr key{0x1b, 4, static_cast<UInt8>(config->GetVirtualPLVideoReso()),
                       static_cast<UInt8>(config->GetRecFrameRateDB()), 3};
    Int32 index = -1, ordinal = -1;
    UInt32 rc = mp_db->GetIndex()->GetExtData()->FindType2TitleByKey(n - 1, &key, 1, &index, &ordinal);
    if (rc != 0) {
        // Having no such title is an ordinary answer and is not logged; other errors are.
        if (rc != kNoEntry) hdAvcIfo_Log::LogError(kToolsSource, __LINE__, rc);
        return 0xffff;
    }
    return static_cast<UInt16>(index);
}

// Counts among the type 2 titles from 1 without comparing the size and frame rate from the
// configuration. No configuration is needed.
UInt16 hdAvcIfo_DBTools::GetTitleNoByType(UInt32 n) {
    if (n == 0 || !mp_db->HasIndex()) return 0xffff;
    char name[6] = {};
    UInt16 index = 0xffff;
    UInt32 rc = mp_db->GetIndex()->GetExtData()->GetType2TitleName(n - 1, 2, name, &index);
    if (rc != 0) {
        if (rc != kNoEntry) hdAvcIfo_Log::LogError(kToolsSource, __LINE__, rc);
        return 0xffff;
    }
    return index;
}

// Turns a chapter number, counted from 1, into a title index and an entry mark within it. Category
// 0 covers type 1 titles, 1 and 2 type 2 titles matched by attributes. A title of 0xffff means
// that the chapter is counted across the titles of the category.
UInt32 hdAvcIfo_DBTools::ResolveChapter(UInt32 category, UInt32 title, UInt32 chapter, UInt16* index, UInt32* mark) {
    if (index == nullptr || mark == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    if (category > 2) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    const UInt32 c = chapter - 1;
    if (category == 0) {
        if (title == 0xffff) {
            UInt32 before = 0;
            return HDAVC_DB_LOGGED(kToolsSource, ext.FindTitleByEntryNumber(c, index, &before, mark));
        }
        // Title numbers start at 1, so 0 is mapped straight to the value for not found.
        UInt16 at = title == 0 ? 0xffff : ext.GetTable()->IndexOfType1(title - 1);
        if (at == 0xffff) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
        *index = at;
        *mark = c;
        return 0;
    }
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    const UInt32 reso = category == 1 ? config->GetVirtualPLVideoReso() : config->GetHighlightPLVideoReso();
    const IndexVideoAttr key{0x1b, 4, static_cast<UInt8>(reso), static_cast<UInt8>(config->GetRecFrameRateDB()), 3};
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    Int32 at = -1, ordinal = -1;
    if (title != 0xffff) {
        if (title == 0 || ext.FindType2TitleByKey(title - 1, &key, category, &at, &ordinal) != 0 || at < 0)
            return HDAVC_DB_LOGGED(kToolsSource, kToolsOutOfStep);
        *index = static_cast<UInt16>(at);
        *mark = c;
        return 0;
    }
    UInt32 sum = 0;
    // Subtracts whole titles until the chapter falls inside one. With titles of 3 and 4 marks,
    // chapter 5 gives c = 4: not below 3, but below 7, so it is mark 1 of the second title.
    for (UInt32 n = 0; ext.FindType2TitleByKey(n, &key, category, &at, &ordinal) == 0 && at >= 0; ++n) {
        UInt32 item = 0, marks = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        if (UInt32 rc = maker.GetEntryInfo(static_cast<UInt32>(at), &item, &marks, &duration, &size, &highlight); rc != 0)
            return HDAVC_DB_LOGGED(kToolsSource, rc);
        if (c < sum + marks) {
            *index = static_cast<UInt16>(at);
            *mark = c - sum;
            return 0;
        }
        sum += marks;
    }
    return HDAVC_DB_LOGGED(kToolsSource, kToolsOutOfStep);
}

// Binds a playlist to slot n. If the slot doesn't hold it yet but the backup has that very name
// recorded for the slot, FlashReload runs first. stopOnFailedReplay decides whether a failed
// reload ends the call or the playlist is bound regardless.
UInt32 hdAvcIfo_DBTools::BindPlayListByName(UInt32 n, const char* name, bool stopOnFailedReplay) {
    if (name == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    // Only the five digits are compared, so name may carry an extension.
    const bool held = mp_db->IsPlayListExist(n) && std::memcmp(mp_db->GetPlayList(n)->GetName(), name, 5) == 0;
    if (mp_backup != nullptr && !held) {
        const char* journalled = mp_backup->GetPlayListFileName(n);
        if (journalled != nullptr && std::memcmp(journalled, name, 5) == 0) {
            const UInt32 rc = mp_backup->FlashReload();
            if (rc != 0 && stopOnFailedReplay) return HDAVC_DB_LOGGED(kToolsSource, rc);
        }
    }
    return HDAVC_DB_LOGGED(kToolsSource, mp_db->SetPlayList(n, name));
}

UInt32 hdAvcIfo_DBTools::LoadPlayList(UInt32 n, const char* name) { return BindPlayListByName(n, name, false); }

// Binds a playlist just as LoadPlayList does, but a failed reload from the backup is returned and
// the binding is not attempted.
UInt32 hdAvcIfo_DBTools::FindClipByName(UInt32 n, const char* name) { return BindPlayListByName(n, name, true); }

// Writes just the index and the movie object, which must both be in memory beforehand.
UInt32 hdAvcIfo_DBTools::FormatDatabase() { return HDAVC_DB_LOGGED(kToolsSource, WriteIndexAndMovieObjectWithRetry()); }

// ---- positions ----

UInt32 hdAvcIfo_DBTools::GetFullBitPtsEpStart(hdAvcIfo_File* file, const char* name, UInt32 spn, UInt32* pts45,
                                              UInt64* pts64) {
    if (file == nullptr || name == nullptr || pts45 == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    hdAvcIfo_Mon::DbgStr("GetFullBitPtsEpStart(");
    hdAvcIfo_Mon::DbgStr(name);
    hdAvcIfo_Mon::DbgStr(" : spn ");
    hdAvcIfo_Mon::DbgDec(spn);
    hdAvcIfo_Mon::DbgStrLn(" ) ");
    UInt32 handle = 0;
    bool opened = false;
    UInt64 pts = 0, dts = 0;
    UInt32 rc = file->ChdirWithChk(file->GetStreamPath());
    // Remembered separately from rc so that the stream is closed after a later failure, and not
    // closed if it was never opened.
    if (rc == 0) opened = (rc = file->OpenStreamFile(name, 0, &handle)) == 0;
    UInt64 position = 0;
    if (rc == 0) rc = file->Seek(handle, 0, static_cast<Int64>(spn) * kToolsSourcePacket, &position);
    UInt32 size = kToolsSourcePacket;
    if (rc == 0) rc = file->ReadStreamFile(handle, m_streamBuffer.get(), &size);
    // A read that ends inside the packet can't be parsed and counts as an error.
    if (rc == 0 && size < kToolsSourcePacket) rc = 0xa0610001;
    if (rc == 0) rc = hdAvcIfo_PacketLib::GetPtsDts(m_streamBuffer.get(), &pts, &dts);
    if (opened) {
        UInt32 closed = file->CloseStreamFile(handle);
        if (rc == 0) rc = closed;
    }
    // A failure yields time 0 in both outputs, so nothing read from a damaged packet gets out.
    if (rc != 0) pts = 0;
    *pts45 = static_cast<UInt32>(pts >> 1);
    if (pts64 != nullptr) *pts64 = pts;
    hdAvcIfo_Mon::DbgStr("PTS =");
    hdAvcIfo_Mon::DbgDecLn(*pts45);
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

// Looks in play item i for the first entry point after in + offset and before out. If there is
// one, snapped is 1, pts64 its 90 kHz time and shift its distance from the requested time. If
// there is none, snapped stays 0 and shift normally covers the rest of the item, which WalkForward
// adds to its position.
UInt32 hdAvcIfo_DBTools::SnapToEntryPoint(UInt32 slot, UInt32 i, UInt32 in, UInt32 out, UInt64 offset,
                                          UInt8* snapped, UInt64* pts64, UInt32* shift) {
    if (snapped == nullptr || pts64 == nullptr || shift == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    *shift = 0;
    *snapped = 0;
    const UInt64 target = in + offset;
    const UInt32 low = static_cast<UInt32>(target), lowOffset = static_cast<UInt32>(offset);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
    char name[16] = {};
    UInt8 stc = 0, cc = 0;
    UInt32 rc = pl.GetClipName(i, name);
    // The clip is bound to the slot with the play item's own number, the pairing that the other
    // look-ups rely on.
    if (rc == 0) rc = mp_db->SetClipInfo(i, name);
    if (rc == 0) rc = mp_db->CheckClipUpdatable(i);
    if (rc == 0) rc = pl.GetRefToStcId(i, &stc);
    if (rc == 0) rc = pl.GetConnectionCondition(i, &cc);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(i);
    StcRecord sequence{};
    UInt32 first = 0, e1 = 0, e2 = 0;
    EntryPointInfo ep{};
    if ((rc = clip.GetStcInfo(stc, &sequence)) != 0 ||
        (rc = clip.SearchEntryByStcTime(stc, sequence.presentationStartTime, &first)) != 0 ||
        (rc = clip.SearchEntryByStcTime(stc, low, &e1)) != 0 || (rc = clip.GetEntryPointInfo(e1, &ep)) != 0)
        return HDAVC_DB_LOGGED(kToolsSource, rc);
    // Times are compared with their low eight bits cleared, so 1000 counts as 768. An entry at or
    // before the target is passed over for the next one. The shift set here applies if none
    // follows: with in 1000, out 5000 and offset 600 it is 3400, which leads exactly to out.
    if (ep.pts <= (low & ~0xffu)) {
        ++e1;
        *shift = out - in - lowOffset;
    }
    UInt32 coarse = 0, fine = 0;
    if ((rc = clip.SearchEntryByStcTime(stc, out, &e2)) != 0 || (rc = clip.GetEntryPointInfo(e2, &ep)) != 0 ||
        (rc = clip.GetEpCount(&coarse, &fine)) != 0)
        return HDAVC_DB_LOGGED(kToolsSource, rc);
    // Makes e2 an exclusive end, so that the entry found for out still counts when it lies before
    // out.
    if ((out & ~0xffu) > ep.pts) ++e2;
    // No entry point is left in the range. This is a normal result, and the walk goes on with the
    // next play item.
    if (e1 >= e2) return 0;
    if ((rc = clip.GetEntryPointInfo(e1, &ep)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    // An untouched start of a clip is kept as it is, although its first entry point lies a little
    // later; snapping would cut off the material before that entry. Connection condition 6 is
    // excluded from this.
    if (e1 == first && offset == 0 && cc != 6 && in == ep.stcStart && in < ep.pts) {
        *snapped = 1;
        *pts64 = target * 2;
        *shift = 0;
        return 0;
    }
    // The extension is added only now, because the clip was bound by its bare name above.
    mp_db->GetFile()->AppendStreamExt(name);
    UInt32 pts45 = 0;
    // The index holds entry times too coarsely for an exact cut, so the true time is read from the
    // stream. With in 1000, offset 600 and an entry at 2100, shift becomes 500.
    if ((rc = GetFullBitPtsEpStart(mp_db->GetFile(), name, ep.spn, &pts45, pts64)) != 0)
        return HDAVC_DB_LOGGED(kToolsSource, rc);
    *shift = pts45 - in - lowOffset;
    *snapped = 1;
    return 0;
}

// Moves offset ticks forward from begin across the play items up to end. pos gets the item and
// time reached, and found tells whether the position lay before end. With snap the position is
// moved on to the next entry point, if need be in a later item, and accumulated sums the added
// ticks.
UInt32 hdAvcIfo_DBTools::WalkForward(UInt32 slot, const PlayItemPosition& begin, const PlayItemPosition& end,
                                     UInt64 offset, bool snap, PlayItemPosition* pos, UInt8* found, UInt64* pts64,
                                     UInt32* shift, UInt32* accumulated) {
    if (pos == nullptr || found == nullptr || pts64 == nullptr || shift == nullptr || accumulated == nullptr)
        return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    *found = 0;
    // Without snap these outputs are not written, so the caller must not read them.
    if (snap) *shift = 0, *pts64 = 0, *accumulated = 0;
    if (end.item < begin.item) return 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(slot);
    for (UInt32 i = begin.item; i <= end.item; ++i) {
        UInt32 in = 0, out = 0;
        UInt32 rc = pl.GetPlayItemTimes(i, &in, &out);
        if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        // Only the first and last items are shortened to the given times; those in between count
        // in full.
        const UInt32 localIn = i == begin.item ? begin.time : in;
        const UInt32 localOut = i == end.item ? end.time : out;
        *pos = {i, localIn + static_cast<UInt32>(offset), in, out};
        const UInt32 span = localOut - localIn;
        // An offset equal to the span belongs to the next item. With spans of 100 and 200, an
        // offset of 100 gives the start of the second item and 150 gives 50 ticks into it.
        if (offset < span) {
            if (!snap) {
                *found = 1;
                return 0;
            }
            UInt8 snapped = 0;
            if ((rc = SnapToEntryPoint(slot, i, localIn, localOut, offset, &snapped, pts64, shift)) != 0)
                return HDAVC_DB_LOGGED(kToolsSource, rc);
            pos->time += *shift;
            *accumulated += *shift;
            if (snapped != 0) {
                *found = 1;
                return 0;
            }
            *pts64 = static_cast<UInt64>(localOut) * 2;
            // No entry point followed in this item, so the search goes on from the very start of
            // the next one.
            offset = 0;
            continue;
        }
        // An empty last item adds nothing, and returning here keeps pts64 at the end of the item
        // before it.
        if (i == end.item && span == 0) return 0;
        if (snap) *pts64 = static_cast<UInt64>(localOut) * 2;
        offset -= span;
    }
    return 0;
}

// Narrows begin and end to the stretch that starts offset ticks after begin and is length ticks
// long. The second walk starts from the new begin, so length is measured from the position after
// snapping.
UInt32 hdAvcIfo_DBTools::FindRange(UInt32 slot, PlayItemPosition* begin, PlayItemPosition* end, UInt64 offset,
                                   UInt32 length, bool snap, UInt64* pts64Begin, UInt64* pts64End,
                                   UInt32* accumulatedBegin, UInt32* newLength) {
    if (begin == nullptr || end == nullptr || pts64Begin == nullptr || pts64End == nullptr ||
        accumulatedBegin == nullptr || newLength == nullptr)
        return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    PlayItemPosition pos{};
    UInt8 found = 0;
    UInt32 shift = 0;
    UInt32 rc = WalkForward(slot, *begin, *end, offset, snap, &pos, &found, pts64Begin, &shift, accumulatedBegin);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    // There must be a start inside the range, so an offset at or past the end is an error here.
    if (found == 0) return HDAVC_DB_LOGGED(kToolsSource, kNoEntry);
    *begin = pos;
    if (pos.item == end->item && pos.time >= end->time) return HDAVC_DB_LOGGED(kToolsSource, kNoEntry);
    PlayItemPosition pos2{};
    UInt32 accumulated2 = 0;
    if ((rc = WalkForward(slot, *begin, *end, length, snap, &pos2, &found, pts64End, &shift, &accumulated2)) != 0)
        return HDAVC_DB_LOGGED(kToolsSource, rc);
    // A length that reaches beyond the range is no error: end simply stays where it was.
    if (found != 0) *end = pos2;
    // The end was moved to an entry point too, so the real length is longer by the ticks that this
    // added. Without snap newLength is not written.
    if (snap) *newLength = length + accumulated2;
    return 0;
}

// ---- GPS and face look-ups ----

UInt32 hdAvcIfo_DBTools::BindClips(UInt32 first, UInt32 last) {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 result = 0;
    for (UInt32 i = first; i <= last; ++i) {
        char name[6] = {};
        UInt32 rc = pl.GetClipName(i, name);
        if (rc == 0) rc = mp_db->SetClipInfo(i, name);
        if (rc != 0 && result == 0) result = rc;
    }
    return result;
}

// Finds the nth play item of chapter a, counted from 1, whose clip carries GPS information.
// Running out of items gives kNoEntry.
UInt32 hdAvcIfo_DBTools::GetGpsIndex(UInt32 a, UInt32 n, UInt32* item) {
    if (item == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    ChapterRange range{};
    UInt32 rc = GetChapterRange(a, &range);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    if ((rc = BindClips(range.startItem, range.endItem)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 k = 0;
    for (UInt32 i = range.startItem; i <= range.endItem; ++i) {
        UInt32 in = 0, out = 0;
        rc = pl.GetPlayItemTimes(i, &in, &out);
        if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, i == range.endItem ? kNoEntry : rc);
        // A chapter may end exactly where its last item starts. That item then contributes nothing
        // and must not be counted.
        if (i == range.endItem && in >= range.endTime) return HDAVC_DB_LOGGED(kToolsSource, kNoEntry);
        // Called with null just to ask whether the information exists; nonzero means it does.
        if (mp_db->GetClipInfo(i)->GetExtData()->GetMakerPriv()->GetGpsInfo(nullptr) != 0 && ++k == n) {
            *item = i;
            return 0;
        }
    }
    return HDAVC_DB_LOGGED(kToolsSource, kNoEntry);
}

// Counts the face entries of play item i between two times as the distance between the table
// positions found for them. The item's clip must already be bound.
UInt32 hdAvcIfo_DBTools::CountFaceEntries(UInt32 i, UInt32 from, UInt32 to, UInt32* count) {
    if (count == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    UInt32 rc = mp_db->CheckClipUpdatable(i);
    if (rc != 0) return rc;
    UInt8 stc = 0;
    if ((rc = mp_db->GetPlayList(0)->GetRefToStcId(i, &stc)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    hdAvcIfo_ClpiMakerPriv& maker = *mp_db->GetClipInfo(i)->GetExtData()->GetMakerPriv();
    // 0xffff means no entry was found. With 10 entries, positions 4 and 7 give 3, position 4 and
    // none gives the remaining 6, and none for from gives 0.
    UInt16 f = 0xffff, t = 0xffff;
    if ((rc = maker.FindFaceEntry(stc, from, &f)) != 0 || (rc = maker.FindFaceEntry(stc, to, &t)) != 0)
        return HDAVC_DB_LOGGED(kToolsSource, rc);
    *count = f == 0xffff ? 0 : t == 0xffff ? maker.GetFaceCount() - f : static_cast<UInt32>(t - f);
    return 0;
}

// Adds up the face entries from time st in item s to time et in item e, with whole items in
// between. count is 0 whenever an error is returned. With header set, info is filled from the
// first clip that has entries in the range and left alone if there is none.
UInt32 hdAvcIfo_DBTools::CountFaceEntriesInRange(UInt32 s, UInt32 st, UInt32 e, UInt32 et, bool header,
                                                 UInt32* count, FaceTableInfo* info) {
    if (count == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    *count = 0;
    if (e < s) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    UInt32 result = 0;
    if (s == e && et < st) result = HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    // The clips are bound even when the times were found reversed, and the earlier error is still
    // the one returned.
    if (UInt32 rc = BindClips(s, e); rc != 0 && result == 0) result = rc;
    if (result != 0) return result;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 sum = 0;
    bool filled = false;
    for (UInt32 i = s; i <= e; ++i) {
        UInt32 in = 0, out = 0, c = 0;
        UInt32 rc = pl.GetPlayItemTimes(i, &in, &out);
        if (rc == 0) rc = CountFaceEntries(i, i == s ? st : in, i == e ? et : out, &c);
        if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        if (header && info != nullptr && !filled && c != 0) {
            if ((rc = mp_db->GetClipInfo(i)->GetExtData()->GetMakerPriv()->GetFaceTableInfo(info)) != 0)
                return HDAVC_DB_LOGGED(kToolsSource, rc);
            filled = true;
        }
        sum += c;
    }
    *count = sum;
    return 0;
}

// Finds the nth face entry of chapter a, counted from 1, and returns its play item and its
// position in that clip's table.
UInt32 hdAvcIfo_DBTools::GetFaceEntryIndex(UInt32 a, UInt32 n, UInt32* index, UInt32* item) {
    if (index == nullptr || item == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    ChapterRange range{};
    UInt32 rc = GetChapterRange(a, &range);
    if (rc == 0) rc = BindClips(range.startItem, range.endItem);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    for (UInt32 i = range.startItem; i <= range.endItem; ++i) {
        UInt32 in = 0, out = 0, c = 0;
        if ((rc = pl.GetPlayItemTimes(i, &in, &out)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        const UInt32 from = i == range.startItem ? range.startTime : in;
        const UInt32 to = i == range.endItem ? range.endTime : out;
        if ((rc = CountFaceEntries(i, from, to, &c)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        // Whole items are skipped by reducing n. With 3 entries in the first item and n = 4, n
        // becomes 1; if the second item's entries start at position 2, index is 1 + 2 - 1 = 2.
        if (c < n) {
            n -= c;
            continue;
        }
        UInt8 stc = 0;
        UInt16 f = 0xffff;
        if ((rc = pl.GetRefToStcId(i, &stc)) != 0 ||
            (rc = mp_db->GetClipInfo(i)->GetExtData()->GetMakerPriv()->FindFaceEntry(stc, from, &f)) != 0)
            return HDAVC_DB_LOGGED(kToolsSource, rc);
        // The count above promised an entry, so finding none now means that the table and the
        // count disagree.
        if (f == 0xffff) return HDAVC_DB_LOGGED(kToolsSource, kToolsOutOfStep);
        *index = n + f - 1;
        *item = i;
        return 0;
    }
    return kNoEntry;
}

// ---- blanking an alignment area ----

UInt32 hdAvcIfo_DBTools::PaddingAlignmentArea(const char* name, UInt32 s, UInt32 n) {
    if (n == 0) return 0;
    if (name == nullptr) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    hdAvcIfo_Config* config = mp_db->GetConfig();
    // The medium's alignment unit; before it is known, that of sectors up to 2048 bytes.
    const bool known = config != nullptr && config->GetAlignmentPacket() != 0;
    const UInt32 unitPackets = known ? config->GetAlignmentPacket() : 32;
    const UInt32 unitBytes = known ? config->GetAlignmentByte() : 6144;
    UInt32 result = 0;
    // The error is only noted here: the trace below is still printed, but the stream is not opened
    // and the loop does not run.
    if (n > unitPackets) result = HDAVC_DB_LOGGED(kToolsSource, kToolsOutOfStep);
    hdAvcIfo_Mon::DbgStr("#### PaddingAlignmentArea (");
    hdAvcIfo_Mon::DbgStr(name);
    hdAvcIfo_Mon::DbgStr(":");
    hdAvcIfo_Mon::DbgDec(s);
    hdAvcIfo_Mon::DbgStr("[");
    hdAvcIfo_Mon::DbgDec(n);
    hdAvcIfo_Mon::DbgStrLn("])");
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 handle = 0;
    bool opened = false;
    if (result == 0) {
        UInt32 rc = f.OpenStreamFile(name, 3, &handle);
        if (rc == kToolsNotFound) {
            hdAvcIfo_Log::LogError(kToolsSource, __LINE__, rc);
            return 0;
        }
        if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        opened = true;
    }
    const UInt64 byte = static_cast<UInt64>(s) * kToolsSourcePacket;
    // Moves the start back to a unit boundary and remembers the distance. Packet 40 lies at byte
    // 7680; with units of 6144 the offset is 1536, or 8 packets, and the reading starts at byte
    // 6144.
    UInt32 off = unitBytes != 0 ? static_cast<UInt32>(byte % unitBytes) : 0;
    if (off > kStreamBufferSize) off %= kStreamBufferSize;
    UInt64 point = byte - off;
    hdAvcIfo_Mon::DbgStr("Start modify_point : 0x");
    hdAvcIfo_Mon::DbgHex(8, static_cast<UInt32>(point >> 32));
    hdAvcIfo_Mon::DbgHexLn(8, static_cast<UInt32>(point));
    hdAvcIfo_Mon::DbgStr("Start offset : ");
    hdAvcIfo_Mon::DbgDecLn(off);
    while (opened && n > 0 && result == 0) {
        // The packets this round: the rest of the buffer from the offset, at most n.
        UInt32 k = (kStreamBufferSize - off) / kToolsSourcePacket;
        if (k > n) k = n;
        hdAvcIfo_Mon::DbgStr("modify_packet_count : ");
        hdAvcIfo_Mon::DbgDecLn(k);
        hdAvcIfo_Mon::DbgStr("remain_padding_count : ");
        hdAvcIfo_Mon::DbgDecLn(n);
        UInt64 at = 0;
        UInt32 size = kStreamBufferSize;
        UInt32 rc = f.Seek(handle, 0, static_cast<Int64>(point), &at);
        if (rc == 0) rc = f.ReadStreamFile(handle, m_streamBuffer.get(), &size);
        // Only whole packets that were read are blanked.
        if (rc == 0 && size < off + k * kToolsSourcePacket) k = size > off ? (size - off) / kToolsSourcePacket : 0;
        // Without this a read that yields no whole packet would leave n unchanged and the loop
        // would not end.
        if (rc == 0 && k == 0) rc = 0xa0610001;
        if (rc == 0) rc = hdAvcIfo_PacketLib::NullUnknownPidPackets(k, m_streamBuffer.get() + off);
        if (rc == 0) rc = f.Seek(handle, 0, static_cast<Int64>(point), &at);
        // Writes back just the bytes that were read, from the same position, so the file does not
        // grow and the packets ahead of the offset return unchanged.
        if (rc == 0) rc = f.WriteStreamFile(handle, m_streamBuffer.get(), size);
        if (rc == 0) {
            point += size;
            n -= k;
            // Only the first round starts inside a unit; later rounds begin at the front of the
            // buffer.
            off = 0;
        }
        hdAvcIfo_Mon::DbgStr("modify_point : ");
        hdAvcIfo_Mon::DbgDecLn(static_cast<UInt32>(point));
        hdAvcIfo_Mon::DbgStr("modify_size : ");
        hdAvcIfo_Mon::DbgDecLn(size);
        if (rc != 0) result = HDAVC_DB_LOGGED(kToolsSource, rc);
    }
    if (opened) {
        // An error from closing matters only if the blanking itself succeeded.
        UInt32 closed = f.CloseStreamFile(handle);
        if (result == 0) result = HDAVC_DB_LOGGED(kToolsSource, closed);
    }
    return result;
}
