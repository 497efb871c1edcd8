// The finalization of a medium: its status in the journal step by step, the database's
// completion at its end (the menu's navigation and titles, the backup copies), its cancel
// and restart, its progress and the time estimates.
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_menu.h"

namespace {
constexpr const char* kMenuFinalizeSource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuFinalizeUnwritten = 0xa0100006;
constexpr UInt32 kMenuFinalizeCancelled = 0xa0f30001;
constexpr UInt32 kMenuFinalizeNotFound = 0xa0810005;
constexpr UInt32 kMenuFinalizeDone = 5;

// The per-unit times of the estimates, by device and media write type.
struct MenuFinalizeTimes {
    UInt32 page, bdmvCopy, indexWrite, playListCopy, clipCopy;
};

MenuFinalizeTimes menu_finalize_times(const hdAvcIfo_Config& config) {
    const UInt32 device = config.GetRecordingDevice(), type = config.GetWriteType();
    return {hdAvcIfo_Param::GetMenuCoefD(device, type), hdAvcIfo_Param::GetMenuCoefC(device, type),
            hdAvcIfo_Param::GetMenuCoefE(device, type), hdAvcIfo_Param::GetMenuCoefB(device, type),
            hdAvcIfo_Param::GetMenuCoefA(device, type)};
}
}  // namespace

UInt32 hdAvcIfo_Menu::BeginFinalize() {
    Backup& backup = *mp_common->mp_backup;
    if (mp_db->IsAnyUpdated()) return HDAVC_DB_LOGGED(kMenuFinalizeSource, kMenuFinalizeUnwritten);
    mp_db->GetTableOfPLMark()->Clear();
    Backup::FinalizeStatus status{};
    UInt32 rc = backup.GetFinalizeStatus(&status);
    if (rc == 0) return 0;  // one runs already: its restart goes on with it
    if (rc != Backup::kFinalizeNotValid) return HDAVC_DB_LOGGED(kMenuFinalizeSource, rc);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuFinalizeSource, kMenuFinalizeUnwritten);
    if (m_makeMenu != 0) {
        rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->ReleaseAll(false));
        if (rc == 0) rc = CreateMenuPlayList();
        if (rc == 0) rc = CreateMenuClipInfo();
        if (rc != 0) return rc;
    }
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    status.step = 1;
    status.makeMenu = m_makeMenu;
    status.menuType = m_menuType;
    status.totalPage = m_totalPages;
    status.totalFile =
        m_makeMenu != 0 ? ext.GetTable()->TitleCount() + ext.GetMakerPriv()->GetClipCount() + 3 : 0;
    return HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.WriteFinalizeStatus(status));
}

UInt32 hdAvcIfo_Menu::EndFinalize(void* buffer, UInt32 size) {
    Backup& backup = *mp_common->mp_backup;
    hdAvcIfo_File& file = *mp_common->mp_file;
    Backup::FinalizeStatus s{};
    UInt32 rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.GetFinalizeStatus(&s));
    if (rc == 0 && !mp_db->HasIndex()) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, kMenuFinalizeUnwritten);
    if (rc == 0 && s.makeMenu != 0) {
        UInt8* work = static_cast<UInt8*>(buffer);
        hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
        const UInt32 playLists = ext.GetTable()->TitleCount(), clips = ext.GetMakerPriv()->GetClipCount();
        const MenuFinalizeTimes t = menu_finalize_times(*mp_common->mp_config);
        const UInt32 current = static_cast<UInt32>(m_makeMenuTime);
        SetProgress(current, current + t.playListCopy * (playLists - s.compMpls + 1) +
                                 (1 - s.compBdmv) * (t.indexWrite + t.bdmvCopy) + t.clipCopy * (clips - s.compClpi + 1));
        if (s.compBdmv == 0) {
            // The menu's program replaces the movie object the set may still hold.
            if (mp_db->HasMovieObject()) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->ReleaseMovieObject());
            if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->CreateMovieObject());
            if (rc == 0) rc = MakeMovieObjects();
        }
        if (rc == 0) rc = MakeIndexTitles();
        if (rc == 0 && s.compBdmv == 1) {
            mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
        } else if (rc == 0) {
            rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_tools->WriteAllWithRetry());
            if (rc == 0) AddProgress(t.indexWrite);
        }
        if (rc == 0) rc = MakeBackupDirectories();
        if (rc == 0 && s.compBdmv == 0) {
            rc = CopyIndexAndMovieObject(work, size);
            if (rc == 0) {
                s.compBdmv = 1;
                AddProgress(t.bdmvCopy);
            }
        }
        if (rc == 0 && s.compMpls < playLists) rc = CopyPlayListFiles(work, size, &s.compMpls);
        if (rc == 0 && s.compClpi < clips) rc = CopyClipInfoFiles(work, size, &s.compClpi);
        if (rc == 0) rc = CopyMenuPlayListAndClip(work, size);
        if (rc == 0) {
            s.compMpls = playLists + 1;
            s.compClpi = clips + 1;
            backup.SetBackupFilesExist(true);
            mp_db->SetBackupFilesExist(1);
        }
        if (rc == kMenuFinalizeCancelled) {
            const UInt32 flushed = HDAVC_DB_LOGGED(kMenuFinalizeSource, file.FlushVolume());
            if (flushed != 0) rc = flushed;
        } else {
            const UInt32 flushed = HDAVC_DB_LOGGED(kMenuFinalizeSource, file.FlushVolume());
            if (rc == 0) rc = flushed;
        }
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->ReleaseAll(false));
        if (mp_db->HasMovieObject()) {
            const UInt32 released = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->ReleaseMovieObject());
            if (rc == 0) rc = released;
        }
    }
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->LoadDB());
    if (rc == 0) {
        s.step = kMenuFinalizeDone;
        rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.WriteFinalizeStatus(s));
    }
    if (rc == kMenuFinalizeCancelled) {
        // The counts reached are where the restart goes on.
        HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.WriteFinalizeStatus(s));
    } else if (rc == 0 && backup.IsSectorStatus() == 0) {
        backup.ClearFinalizeStatus();
    }
    return rc;
}

UInt32 hdAvcIfo_Menu::RestartFinalize() {
    Backup& backup = *mp_common->mp_backup;
    hdAvcIfo_File& file = *mp_common->mp_file;
    Backup::FinalizeStatus s{};
    UInt32 rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.GetFinalizeStatus(&s));
    if (rc != 0) return rc;
    if (s.cancel != 0) {
        s.cancel = 0;
        rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.WriteFinalizeStatus(s));
    } else if (s.compPage != 0 && mp_db->HasIndex()) {
        // The pages the stream file really holds: a cut write may have lost the last ones.
        char name[16] = {};
        rc = HDAVC_DB_LOGGED(kMenuFinalizeSource,
                             mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0));
        name[5] = 0;
        file.AppendStreamExt(name);
        UInt64 length = 0;
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, file.ChdirWithChk(file.GetStreamPath()));
        if (rc == 0) {
            rc = file.GetFileLength(name, &length);
            if (rc == kMenuFinalizeNotFound) {
                rc = 0;
                length = 0;
            }
            HDAVC_DB_LOGGED(kMenuFinalizeSource, rc);
        }
        const UInt64 pageBytes = 192ULL * hdAvcIfo_Param::GetPacketUnit();
        const UInt32 pages = static_cast<UInt32>(length / pageBytes);
        if (rc == 0 && pages < s.compPage) rc = TruncateMenuPages(pages);
        if (rc == 0) {
            if (pages < s.compPage) s.compPage = pages;
            rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.WriteFinalizeStatus(s));
        }
    }
    if (rc == 0 && s.step == kMenuFinalizeDone) {
        // Only a menu's titles are made again: a finalization without one has none.
        if (s.makeMenu != 0 && IsNeedRestructureMenu() == 0) {
            rc = MakeIndexTitles();
            if (rc == 0) {
                mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
                backup.SetBackupFilesExist(true);
                mp_db->SetBackupFilesExist(1);
                rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->ReleaseAll(false));
            }
        }
        const UInt32 loaded = HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->LoadDB());
        return rc != 0 ? rc : loaded;
    }
    if (rc != 0) return rc;
    UInt32 remain = 0;
    if (backup.GetRemain(&remain) == 0 && remain < hdAvcIfo_Param::GetReserveSpace())
        rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.ChangeSector());
    return rc;
}

UInt32 hdAvcIfo_Menu::CancelFinalize() {
    Backup& backup = *mp_common->mp_backup;
    Backup::FinalizeStatus s{};
    UInt32 rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.GetFinalizeStatus(&s));
    if (rc != 0) return rc;
    s.cancel = 1;
    return HDAVC_DB_LOGGED(kMenuFinalizeSource, backup.WriteFinalizeStatus(s));
}

UInt32 hdAvcIfo_Menu::GetCurrentFinalizeStep(UInt32* step, UInt32* cancelled) {
    if (step == nullptr || cancelled == nullptr) return HDAVC_DB_LOGGED(kMenuFinalizeSource, hdavc_db::kBadArgument);
    Backup::FinalizeStatus s{};
    if (mp_common->mp_backup->GetFinalizeStatus(&s) != 0) {
        *step = 0;
        *cancelled = 1;
        return 0;
    }
    *step = s.step;
    *cancelled = s.cancel != 0 ? 1 : 0;
    return 0;
}

UInt32 hdAvcIfo_Menu::GetMenuProgressInformation(hdAvcIfo_MenuProgressInformation* info) {
    if (info == nullptr) return HDAVC_DB_LOGGED(kMenuFinalizeSource, hdavc_db::kBadArgument);
    Backup::FinalizeStatus s{};
    *info = {};
    if (mp_common->mp_backup->GetFinalizeStatus(&s) == 0)
        *info = {s.makeMenu, s.menuType, s.compPage, s.totalPage};
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStrLn("***** Get Menu Progress Information *****");
    out.PutStr("  Make Menu      : ");
    out.PutDecLn(info->b_makeMenu);
    out.PutStr("  Menu Type      : ");
    out.PutDecLn(info->menuType);
    out.PutStr("  Complete Page  : ");
    out.PutDecLn(info->completedPages);
    out.PutStr("  Total Page     : ");
    out.PutDecLn(info->totalPages);
    return 0;
}

UInt32 hdAvcIfo_Menu::GetMakeMenuTime(UInt32* time) {
    if (time == nullptr) return HDAVC_DB_LOGGED(kMenuFinalizeSource, hdavc_db::kBadArgument);
    Backup::FinalizeStatus s{};
    const bool running = mp_common->mp_backup->GetFinalizeStatus(&s) == 0;
    const UInt32 pages = running ? s.totalPage - s.compPage : m_totalPages;
    m_makeMenuTime = static_cast<Int32>(pages * menu_finalize_times(*mp_common->mp_config).page);
    *time = static_cast<UInt32>(m_makeMenuTime) / 10;
    return 0;
}

UInt32 hdAvcIfo_Menu::GetFinalizeTime(UInt32* time) {
    if (time == nullptr) return HDAVC_DB_LOGGED(kMenuFinalizeSource, hdavc_db::kBadArgument);
    UInt32 playLists = 0, clips = 0;
    if (mp_db->HasIndex()) {
        hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
        playLists = ext.GetTable()->TitleCount();
        clips = ext.GetMakerPriv()->GetClipCount();
    }
    Backup::FinalizeStatus s{};
    UInt32 a = 0, b = 0, c = 0, d = 0;
    if (mp_common->mp_backup->GetFinalizeStatus(&s) != 0) {
        b = m_totalPages;
        if (m_makeMenu != 0) {
            a = 1;
            d = playLists + 1;
            c = clips + 1;
        }
    } else {
        b = s.totalPage - s.compPage;
        if (s.makeMenu != 0) {
            a = 1 - s.compBdmv;
            d = playLists - s.compMpls + 1;
            c = clips - s.compClpi + 1;
        }
    }
    const MenuFinalizeTimes t = menu_finalize_times(*mp_common->mp_config);
    *time = (a * t.bdmvCopy + d * t.playListCopy + a * t.indexWrite + b * t.page + c * t.clipCopy) / 10;
    return 0;
}

UInt32 hdAvcIfo_Menu::RemoveMenuStream() {
    if (m_makeMenu == 0 || !mp_db->HasIndex()) return 0;
    hdAvcIfo_File& file = *mp_common->mp_file;
    char name[16] = {};
    UInt32 rc =
        HDAVC_DB_LOGGED(kMenuFinalizeSource, mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0));
    name[5] = 0;
    file.AppendStreamExt(name);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuFinalizeSource, file.ChdirWithChk(file.GetStreamPath()));
    if (rc == 0) rc = file.Remove(name);
    return rc == kMenuFinalizeNotFound ? 0 : HDAVC_DB_LOGGED(kMenuFinalizeSource, rc);
}
