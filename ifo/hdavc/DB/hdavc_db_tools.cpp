#include "ifo/hdavc/DB/hdavc_db_tools.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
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

UInt32 hdAvcIfo_DBTools::FlushDB() {
    hdAvcIfo_Log::LogEvent(136, 0, 0, 0);
    if (!mp_db->IsAnyUpdated()) return 0;
    UInt32 rc = mp_db->CreateMovieObject();
    if (rc == 0) rc = RebuildMovieObject();
    if (rc == 0) {
        mp_db->GetIndex()->RebuildTitles();
        rc = WriteAllWithRetry();
    }
    if (mp_db->HasMovieObject()) mp_db->ReleaseMovieObject();
    return HDAVC_DB_LOGGED(kToolsSource, rc);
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
    UInt32 retries = hdAvcIfo_Param::GetWriteRetryCount();
    UInt32 first = 0;
    for (UInt32 attempt = 0; attempt <= retries; ++attempt) {
        ++m_attempts;
        UInt32 rc = WriteAll();
        if (rc == 0) {
            mp_db->ResetAllUpdated();
            return 0;
        }
        if (first == 0) first = rc;
    }
    return HDAVC_DB_LOGGED(kToolsSource, first);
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
    return 0;
}
