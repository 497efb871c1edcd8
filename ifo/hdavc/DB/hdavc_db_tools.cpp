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
