#include "ifo/hdavc/DB/hdavc_db_tools.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/CMN/hdavc_navcmd.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace hdavc_db_tools {
constexpr const char* kToolsSource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kOutOfStep = 0xa0800001;
constexpr UInt32 kNotFound = 0xa0810005;
}  // namespace hdavc_db_tools

using namespace hdavc_db_tools;

hdAvcIfo_DBTools::hdAvcIfo_DBTools(hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, Backup* backup)
    : mp_db(db), mp_dubDb(dubDb), mp_backup(backup), m_streamBuffer(kStreamBufferSize), m_nameBuffer(kNameBufferSize),
      m_videoAttrTable(kVideoAttrEntries * 5) {}

void hdAvcIfo_DBTools::SetFlag(void (Backup::*set)(bool), bool on) {
    if (mp_backup != nullptr) (mp_backup->*set)(on);
}

UInt32 hdAvcIfo_DBTools::FlushDB(bool backupMarks) {
    hdAvcIfo_Log::LogEvent(136, backupMarks ? 1 : 0, 0, 0);
    if (!mp_db->IsAnyUpdated()) return 0;
    const bool marks = backupMarks && mp_backup != nullptr;
    if (marks) mp_backup->WriteAllFilesStart();
    UInt32 rc = mp_db->CreateMovieObject();
    if (rc == 0) rc = RebuildMovieObject();
    if (rc == 0) {
        mp_db->GetIndex()->RebuildTitles();
        rc = WriteAllWithRetry();
    }
    if (mp_db->HasMovieObject()) mp_db->ReleaseMovieObject();
    hdAvcIfo_Config* config = mp_db->GetConfig();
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
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    mp_db->GetMovieObject()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = mp_db->FlushAllPlayLists();
    if (rc == 0) rc = mp_db->FlushAllClipInfo();
    if (rc == 0) rc = f.FlushVolume();
    if (rc == 0) rc = mp_db->FlushMovieObject();
    if (rc == 0) rc = mp_db->FlushIndex();
    if (rc == 0) rc = f.FlushVolume();
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

UInt32 hdAvcIfo_DBTools::WriteAllWithRetry() {
    m_attempts = 0;
    if (!mp_db->IsAnyUpdated()) return 0;
    return WithRetry([this] { return WriteAll(); }, [this] { mp_db->ResetAllUpdated(); });
}

UInt32 hdAvcIfo_DBTools::WriteClipInfosWithRetry() {
    return WithRetry(
        [this] {
            UInt32 rc = mp_db->FlushAllClipInfo();
            return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
        },
        [this] { mp_db->ResetClipInfoUpdated(); });
}

UInt32 hdAvcIfo_DBTools::WritePlayListWithRetry(UInt32 n) {
    return WithRetry(
        [this, n] {
            UInt32 rc = mp_db->FlushPlayList(n);
            return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
        },
        [this, n] {
            if (!mp_db->IsPlayListExist(n)) return;
            hdAvcIfo_Status& status = *mp_db->GetPlayList(n)->GetStatus();
            if (status.GetStatus() == hdAvcIfo_Status::kUpdated) status.SetStatus(hdAvcIfo_Status::kNotUpdated);
        });
}

UInt32 hdAvcIfo_DBTools::WritePlayListsWithRetry() {
    return WithRetry(
        [this] {
            UInt32 rc = mp_db->FlushAllPlayLists();
            return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
        },
        [this] { mp_db->ResetPlayListUpdated(); });
}

UInt32 hdAvcIfo_DBTools::WriteIndexAndMovieObjectWithRetry() {
    return WithRetry(
        [this] {
            if (!mp_db->HasIndex() || !mp_db->HasMovieObject()) return 0xa0100006u;
            mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            mp_db->GetMovieObject()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            UInt32 rc = mp_db->FlushMovieObject();
            if (rc == 0) rc = mp_db->FlushIndex();
            return rc != 0 ? rc : mp_db->GetFile()->FlushVolume();
        },
        [this] { mp_db->ResetIndexUpdated(); });
}

UInt32 hdAvcIfo_DBTools::RebuildMovieObject() {
    hdAvcIfo_MovieObject* mobj = mp_db->GetMovieObject();
    if (mobj == nullptr || !mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    hdAvcIfo_TableOfPLs& table = *mp_db->GetIndex()->GetExtData()->GetTable();
    const UInt32 titles = table.TitleCount();
    using Nav = hdAvcIfo_NavCmd;
    UInt32 object = 0, command = 0, rc = 0;
    auto add = [&](const NavCommand& c) { return rc == 0 ? (rc = mobj->AddCommand(object, &command, c)) : rc; };
    auto jump = [&](UInt32 title) { return Nav::Make(Nav::kJumpTitle, NavOperand{0, title}); };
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
            mp_db->GetFile()->AppendPlayListExt(name);
            Int32 number = mp_db->GetFile()->GetPlayListNumber(name);
            if (number < 0) {
                rc = kOutOfStep;
                break;
            }
            add(Nav::Make(Nav::kPlayPL, NavOperand{0, static_cast<UInt32>(number)}));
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

UInt32 hdAvcIfo_DBTools::CreateBdmvDirs() {
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetBdmvPath());
    if (rc != kNotFound) return HDAVC_DB_LOGGED(kToolsSource, rc);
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

UInt32 hdAvcIfo_DBTools::CreateBdRe30Dirs() {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config == nullptr || config->GetRecordingDevice() != 4) return 0;
    hdAvcIfo_File& f = *mp_db->GetFile();
    for (const char* path : {f.GetCertificatePath(), f.GetCertificateBackupPath(), f.GetAuxDataPath(), f.GetMetaPath(),
                             f.GetMetaDlPath(), f.GetMetaEsPath(), f.GetMetaTnPath(), f.GetBdjoPath(), f.GetJarPath()})
        if (UInt32 rc = f.MkdirWithChk(path); rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    return 0;
}

UInt32 hdAvcIfo_DBTools::CheckStreamDir() {
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetStreamPath());
    SetFlag(&Backup::SetStreamDirExist, rc == 0);
    return rc == 0 || rc == kNotFound ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
}

UInt32 hdAvcIfo_DBTools::CheckBackupDir() {
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 count = 0;
    UInt32 rc = f.ChdirWithChk(f.GetBackupPath());
    if (rc == 0) rc = f.GetDirEntryCount(&count);
    if (rc == kNotFound) {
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

UInt32 hdAvcIfo_DBTools::CheckBdavStructure() {
    hdAvcIfo_Config* config = mp_db->GetConfig();
    if (config == nullptr || config->GetRecordingDevice() != 4) {
        SetFlag(&Backup::SetBdavStructureExist, false);
        return 0;
    }
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetBdavPath());
    SetFlag(&Backup::SetBdavStructureExist, rc != kNotFound);
    return rc == 0 || rc == kNotFound ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
}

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
        if (rc == 0 && (path == f.GetMetaDlPath() || path == f.GetMetaEsPath() || path == f.GetMetaTnPath())) {
            UInt32 count = 0;
            rc = f.GetDirEntryCount(&count);
            if (count > 0) metaFiles = true;
        }
        if (rc != 0) {
            SetFlag(&Backup::SetBDRE30DirExist, false);
            return rc == kNotFound ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
        }
    }
    SetFlag(&Backup::SetBDRE30DirExist, true);
    SetFlag(&Backup::SetBDRE30MetaFilesExist, metaFiles);
    return 0;
}

UInt32 hdAvcIfo_DBTools::CheckRootObject() {
    if (mp_db->HasIndex() && mp_db->GetIndex()->GetStatus()->GetStatus() != hdAvcIfo_Status::kNotFound) {
        if (mp_backup != nullptr) mp_backup->SetRootObject(true, true);
        return 0;
    }
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 status[2] = {};
    UInt32 rc = f.GetFileEntryStatus(f.GetAvchdPath(), status);
    if (rc == kNotFound) {
        if (mp_backup != nullptr) mp_backup->SetRootObject(false, false);
        return 0;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    if (mp_backup != nullptr) mp_backup->SetRootObject(true, status[0] == 0);
    return 0;
}

UInt32 hdAvcIfo_DBTools::SetLastClipInfoToBackup() {
    if (!mp_db->IsPlayListExist(0) || mp_db->CheckPlayListStatus(0) != 0 || mp_backup == nullptr) return 0;
    UInt32 items = mp_db->GetPlayList(0)->GetPlayItemCount();
    Backup::SeamlessInfo record{};
    bool valid = false;
    if (items > 0 && mp_db->IsClipInfoExist(items - 1) && mp_db->CheckClipUpdatable(items - 1) == 0) {
        SeamlessInfo clip{};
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

UInt32 hdAvcIfo_DBTools::RemoveListedClipInfoFiles() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    hdAvcIfo_File& f = *mp_db->GetFile();
    UInt32 rc = f.ChdirWithChk(f.GetClipInfPath());
    if (rc == kNotFound) return 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    const UInt32 position = mp_backup != nullptr ? mp_backup->GetInvalidClip() : 0;
    while (position < maker.GetInvalidClipCount()) {
        UInt32 kind = 0;
        char name[16] = {};
        if ((rc = maker.GetInvalidClip(position, &kind, name)) != 0) break;
        char fileName[16] = {};
        std::memcpy(fileName, name, 5);
        f.AppendClipInfoExt(fileName);
        rc = kind == 1 ? f.Remove(fileName) : kOutOfStep;
        if (rc == kNotFound) rc = 0;
        if (rc != 0) break;
        if ((rc = maker.RemoveInvalidClip(name)) != 0) break;
    }
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

// ---- the table of playlists from the movie object ----

UInt32 hdAvcIfo_DBTools::ScanObject(UInt32 object, UInt32 title, UInt32 list) {
    hdAvcIfo_MovieObject& mobj = *mp_db->GetMovieObject();
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    UInt32 commands = 0;
    UInt32 rc = mobj.GetNumOfCommands(object, &commands);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    if (list == 0 && commands > 32) commands = 32;
    for (UInt32 i = 0; i < commands; ++i) {
        NavCommand c{};
        if ((rc = mobj.GetDecodedCommand(object, i, &c)) != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
        if (c.kind < hdAvcIfo_NavCmd::kPlayPL || c.kind > hdAvcIfo_NavCmd::kPlayPLatMK || c.destination.kind != 0)
            continue;
        const UInt32 p = c.destination.value;
        char name[6] = {};
        hdAvcIfo_Util::NumToDigits(p, name, 5);
        UInt32 position = 0;
        if (list == 0) {
            if (p >= 1200) continue;
            TitleRecord record{};
            std::memcpy(record.name, name, 5);
            record.type = p < 1000 ? 1 : 2;
            record.number = static_cast<UInt16>(title);
            rc = ext.AddTitlePlayList(&position, &record);
            return rc == 0xa051000c ? 0 : HDAVC_DB_LOGGED(kToolsSource, rc);
        }
        if (p < 1200 || p >= 2000) continue;
        rc = list == 1 ? ext.AddFirstPlaybackPlayList(&position, name) : ext.AddTopMenuPlayList(&position, name);
        if (rc != 0 && rc != 0xa051000c) return HDAVC_DB_LOGGED(kToolsSource, rc);
    }
    return 0;
}

UInt32 hdAvcIfo_DBTools::RebuildTableOfPLs() {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, 0xa0100006);
    UInt32 rc = mp_db->ReadMovieObject();
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    for (UInt32 c = 0; rc == 0 && c < index.GetTitleCount(); ++c) {
        IndexEntry entry{};
        if ((rc = index.GetTitle(c, &entry)) == 0 && entry.id <= 1000) rc = ScanObject(entry.id, c, 0);
    }
    IndexEntry entry{};
    if (rc == 0 && (rc = index.GetFirstPlayback(&entry)) == 0 && entry.id <= 1000) rc = ScanObject(entry.id, 0, 1);
    if (rc == 0 && (rc = index.GetTopMenu(&entry)) == 0 && entry.id <= 1000) rc = ScanObject(entry.id, 0, 2);
    if (mp_db->HasMovieObject()) {
        UInt32 released = mp_db->ReleaseMovieObject();
        if (rc == 0) rc = released;
    }
    return HDAVC_DB_LOGGED(kToolsSource, rc);
}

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

UInt32 hdAvcIfo_DBTools::CountItemsAfterCut(const PlayItemPosition& begin, const PlayItemPosition& end, UInt32* count) {
    if (count == nullptr) return kBadArgument;
    if (begin.item == end.item && begin.time == end.time) return HDAVC_DB_LOGGED(kToolsSource, 0xa0f2000b);
    auto splits = [](const PlayItemPosition& p) { return p.time != p.inTime && p.time != p.outTime ? 1u : 0u; };
    *count = *count - 1 + splits(begin) + splits(end) + begin.item - end.item;
    if (*count >= 1000) return HDAVC_DB_LOGGED(kToolsSource, 0xa051000e);
    return 0;
}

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

UInt32 hdAvcIfo_DBTools::RegisterTitle(UInt32 n, UInt32 kind, const IndexVideoAttr* attr, UInt32* title) {
    if (title == nullptr || attr == nullptr || !mp_db->HasIndex()) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    TitleRecord record{};
    if (kind > 2) return HDAVC_DB_LOGGED(kToolsSource, kBadArgument);
    std::memcpy(record.name, mp_db->GetPlayList(n)->GetName(), 5);
    record.type = kind == 0 ? 1 : 2;
    record.number = 0xffff;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    UInt32 rc = ext.AddTitlePlayList(title, &record);
    if (rc != 0) return HDAVC_DB_LOGGED(kToolsSource, rc);
    return HDAVC_DB_LOGGED(kToolsSource, ext.GetMakerPriv()->SetVideoAttr(*title, attr));
}
