// The database tools' editing operations, on which the chapter deletion and the chapter copy
// are built: play items split and removed, marks added and deleted, chapters of a playlist
// deleted without touching clips, the index summaries refreshed, the work playlist written.
#include <algorithm>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

namespace hdavc_db_edit {
constexpr const char* kDbEditSource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kEditNoTitle = 0xa0800001;
constexpr UInt32 kEditNoSummary = 0xa051001f;
constexpr UInt32 kEditNoMark = 0xa0510026;
constexpr UInt32 kEditNoIndex = 0xa0100006;
constexpr UInt32 kEditProtected = 0xa0620003;
constexpr UInt32 kDbEditNotFound = 0xa0810005;

bool edit_index_prohibited(hdAvcIfo_DB& db) {
    return db.HasIndex() && db.GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate;
}

void edit_set_updated(hdAvcIfo_DB& db, hdAvcIfo_Mpls& pl) {
    if (db.HasIndex()) db.GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
}
}  // namespace hdavc_db_edit

// ---- play items ----

UInt32 hdAvcIfo_DBTools::SplitPlayItem(UInt32 n, UInt32 i, UInt32 time) {
    using namespace hdavc_db_edit;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    UInt32 rc = pl.DivPlayItem(i, time);
    if (rc == 0) rc = pl.ChgPlayListMarkEnt(i, time, i + 1, time);
    if (rc == 0) rc = UpdatePlayListEntry(n);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDbEditSource, rc);
}

UInt32 hdAvcIfo_DBTools::SplitPlayItemRange(UInt32 n, PlayItemPosition* pos, UInt32* count) {
    using namespace hdavc_db_edit;
    if (pos == nullptr || count == nullptr) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    if (pos->time == pos->inTime) return 0;
    if (pos->time == pos->outTime) {
        if (pos->item + 1 >= pl.GetPlayItemCount()) return 0;
        UInt32 in = 0, out = 0;
        UInt32 rc = pl.GetPlayItemTimes(pos->item + 1, &in, &out);
        if (rc == 0) rc = pl.ChgPlayListMarkEnt(pos->item, pos->time, pos->item + 1, in);
        if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
        *pos = PlayItemPosition{pos->item + 1, in, in, out};
        return 0;
    }
    UInt32 rc = SplitPlayItem(n, pos->item, pos->time);
    if (rc != 0) return rc;
    ++*count;
    pos->item += 1;
    pos->inTime = pos->time;
    return 0;
}

UInt32 hdAvcIfo_DBTools::SplitPlayItemsAtRange(UInt32 n, PlayItemPosition* start, PlayItemPosition* end,
                                               UInt32* count) {
    using namespace hdavc_db_edit;
    if (start == nullptr || end == nullptr || count == nullptr)
        return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    UInt32 rc = SplitPlayItemRange(n, end, count);
    if (rc != 0) return rc;
    const UInt32 before = *count;
    if ((rc = SplitPlayItemRange(n, start, count)) != 0) return rc;
    if (*count != before) end->item += 1;
    return 0;
}

UInt32 hdAvcIfo_DBTools::RemoveEmptiedTitle(UInt32 n, bool removeFile) {
    using namespace hdavc_db_edit;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoTitle);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    const UInt16 title = ext.GetTable()->FindTitle(pl.GetName());
    if (title == 0xffff) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoTitle);
    UInt32 rc = 0;
    if (removeFile) {
        char name[16] = {};
        std::memcpy(name, pl.GetName(), 5);
        mp_db->GetFile()->AppendPlayListExt(name);
        rc = mp_db->RemovePlayListFile(name);
        if (rc == kDbEditNotFound) rc = 0;
    }
    if (rc == 0) rc = ext.RemoveTitlePlayList(title);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    return 0;
}

UInt32 hdAvcIfo_DBTools::RemovePlayItem(UInt32 n, UInt32 i, bool removeFile) {
    using namespace hdavc_db_edit;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    UInt32 rc = pl.DelPlayItem(i);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    if (pl.GetPlayItemCount() > 0) {
        if ((rc = UpdatePlayListEntry(n)) != 0) return rc;
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        return 0;
    }
    return RemoveEmptiedTitle(n, removeFile);
}

UInt32 hdAvcIfo_DBTools::RemoveClipFromPlayList(UInt32 n, const char* clipName, UInt8 stcId, UInt32 in, UInt32 out,
                                                bool removeFile) {
    using namespace hdavc_db_edit;
    if (clipName == nullptr) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    UInt32 rc = pl.DelPlayItemPart(clipName, stcId, in, out);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    if (pl.GetPlayItemCount() > 0) return 0;
    if ((rc = RemoveEmptiedTitle(n, removeFile)) != 0) return rc;
    return mp_db->ReleasePlayList(n);
}

// ---- clips and summaries ----

UInt32 hdAvcIfo_DBTools::RemoveClipOfPlayItem(UInt32 n, UInt32 i) {
    using namespace hdavc_db_edit;
    PlayItemDesc item{};
    UInt32 rc = mp_db->GetPlayList(n)->GetPlayItemGI(i, &item);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    if (mp_db->HasIndex()) {
        char clip[6] = {};
        std::memcpy(clip, item.clipName, 5);
        hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
        const UInt16 at = maker.FindClipEntry(clip);
        if (at != 0xffff && (rc = maker.RemoveClipEntry(at)) != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    }
    char name[16] = {};
    std::memcpy(name, item.clipName, 5);
    return mp_db->RemoveClipFiles(name);
}

UInt32 hdAvcIfo_DBTools::UpdatePlayListEntry(UInt32 n) {
    using namespace hdavc_db_edit;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoSummary);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    const UInt16 title = ext.GetTable()->FindTitle(pl.GetName());
    if (title == 0xffff) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoSummary);
    const UInt64 duration = pl.GetTotalDuration();
    const UInt32 highlight = pl.GetExtData()->GetMakerPriv()->GetHighlight();
    UInt32 rc = ext.GetMakerPriv()->SetPlaylistSummary(title, pl.GetPlayItemCount(), pl.GetMarks()->GetEntryMarkCount(),
                                                       static_cast<UInt32>(duration), 0, pl.GetFileLength(), highlight);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDbEditSource, rc);
}

UInt32 hdAvcIfo_DBTools::UpdateClipEntry(UInt32 c) {
    using namespace hdavc_db_edit;
    if (!mp_db->IsClipInfoExist(c) || !mp_db->HasIndex()) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(c);
    IndexClipRecord record{};
    UInt32 rc = clip.GetEpCount(&record.coarse, &record.fine);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    record.kind = clip.GetApplicationType();
    record.fileSize = clip.GetFileLength();
    std::memcpy(record.name, clip.GetName(), 5);
    char name[6] = {};
    std::memcpy(name, clip.GetName(), 5);
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    const UInt16 at = index.GetExtData()->GetMakerPriv()->FindClipEntry(name);
    rc = index.UpdateClipEntry(at == 0xffff ? -1 : static_cast<Int32>(at), &record);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDbEditSource, rc);
}

// ---- the work playlist ----

UInt32 hdAvcIfo_DBTools::FlushWorkPlayList() {
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(2);
    if (!mp_db->IsPlayListExist(2) || !pl.GetStatus()->IsUpdated()) return 0;
    UInt32 rc = UpdatePlayListEntry(2);
    if (rc != 0) return rc;
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    const UInt32 retries = hdAvcIfo_Param::GetWriteRetryCount();
    m_attempts = 0;
    for (UInt32 attempt = 0; attempt <= retries; ++attempt) {
        ++m_attempts;
        if ((rc = mp_db->WriteWithCopies([this] { return mp_db->FlushPlayList(2); })) == 0) break;
        pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);  // the next try writes it again
    }
    if (rc == 0) pl.GetStatus()->SetStatus(hdAvcIfo_Status::kNotUpdated);
    return rc;
}

UInt32 hdAvcIfo_DBTools::FlushWorkPlayListIfChanged(UInt64 duration) {
    if (!mp_db->IsPlayListExist(2)) return 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(2);
    const UInt64 now = pl.GetTotalDuration();
    if (!pl.GetStatus()->IsUpdated() && (now == duration || now == 0)) return 0;
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return FlushWorkPlayList();
}

// ---- marks and chapters ----

UInt32 hdAvcIfo_DBTools::DeleteMark(UInt32 n, UInt32 k) {
    using namespace hdavc_db_edit;
    if (edit_index_prohibited(*mp_db)) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoIndex);
    UInt32 rc = mp_db->CheckPlayListStatus(n);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    if (k >= pl.GetMarks()->GetEntryMarkCount()) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoMark);
    const Int32 index = pl.GetEntryMarkIndex(k);
    if (index < 0) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoMark);
    if ((rc = pl.DelPlayListMark(static_cast<UInt32>(index))) != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    rc = UpdatePlayListEntry(n);
    edit_set_updated(*mp_db, pl);
    return rc;
}

UInt32 hdAvcIfo_DBTools::AddMark(UInt32 n, UInt32 item, UInt32 time) {
    using namespace hdavc_db_edit;
    if (edit_index_prohibited(*mp_db)) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoIndex);
    UInt32 rc = mp_db->CheckPlayListStatus(n);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    UInt32 in = 0, out = 0;
    rc = pl.GetPlayItemTimes(item, &in, &out);
    if (rc == 0) {
        const UInt32 at = std::clamp(time, in, std::max(in, out));
        PlayListMarkDesc mark{};
        mark.timeStamp = at;
        mark.playItem = item;
        mark.markType = 1;
        UInt32 dated = pl.GetRecordDateTime(item, at, &mark.timeZone, &mark.dateTime);
        if (dated == hdavc_db::kNoEntry) mark.timeZone = {}, mark.dateTime = {};
        else rc = dated;
        UInt32 index = 0;
        if (rc == 0) rc = pl.AddPlayListMarkInOrder(&index, &mark);
        if (rc == 0) rc = UpdatePlayListEntry(n);
    }
    edit_set_updated(*mp_db, pl);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDbEditSource, rc);
}

UInt32 hdAvcIfo_DBTools::DeleteVirtualChapter(UInt32 n, UInt32 k, UInt32 count, UInt32 mode) {
    using namespace hdavc_db_edit;
    if (!mp_db->IsPlayListExist(n)) return 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    hdAvcIfo_PlayListMark& marks = *pl.GetMarks();
    PlayListMarkEntry mark{};
    UInt32 rc = marks.GetEntryMark(k, &mark);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    PlayItemPosition start{mark.ref_to_PlayItem_id, mark.mark_time_stamp, 0, 0}, end{};
    if ((rc = pl.GetPlayItemTimes(start.item, &start.inTime, &start.outTime)) != 0)
        return HDAVC_DB_LOGGED(kDbEditSource, rc);
    UInt32 items = pl.GetPlayItemCount();
    if (items == 0) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    if (k + count < marks.GetEntryMarkCount()) {
        if ((rc = marks.GetEntryMark(k + count, &mark)) != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
        end.item = mark.ref_to_PlayItem_id;
        end.time = mark.mark_time_stamp;
    } else {
        end.item = items - 1;
        UInt32 in = 0;
        if ((rc = pl.GetPlayItemTimes(end.item, &in, &end.time)) != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    }
    if ((rc = pl.GetPlayItemTimes(end.item, &end.inTime, &end.outTime)) != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    UInt32 after = items;
    if ((rc = CountItemsAfterCut(start, end, &after)) != 0) return rc;
    if (edit_index_prohibited(*mp_db)) return HDAVC_DB_LOGGED(kDbEditSource, kEditNoIndex);
    if (pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
        return HDAVC_DB_LOGGED(kDbEditSource, kEditProtected);
    for (UInt32 c = 0; c < count && k + c < marks.GetEntryMarkCount(); ++c) {
        const Int32 index = pl.GetEntryMarkIndex(k + c);
        bool isProtected = false;
        if (index >= 0) pl.GetExtData()->GetMarkExt()->GetWriteProtectFlag(static_cast<UInt32>(index), &isProtected);
        if (isProtected) return HDAVC_DB_LOGGED(kDbEditSource, kEditProtected);
    }
    if ((rc = SplitPlayItemsAtRange(n, &start, &end, &items)) != 0) return rc;
    // The items of the range as the splits leave them: from the start item up to the end
    // item, and the end item too when the range ends at its OUT time.
    UInt32 remove = end.item - start.item + (end.time == end.outTime ? 1 : 0);
    const bool removeFile = mode == 0;
    for (UInt32 r = 0; r < remove && rc == 0; ++r) rc = RemovePlayItem(n, start.item, removeFile);
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}

// ---- look-ups ----

UInt32 hdAvcIfo_DBTools::CountGpsClips(UInt32 first, UInt32 firstTime, UInt32 last, UInt32 lastTime,
                                       UInt32* count) {
    using namespace hdavc_db_edit;
    if (count == nullptr) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    *count = 0;
    if (last < first) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    UInt32 rc = BindClips(first, last);
    if (last == first && lastTime < firstTime) return HDAVC_DB_LOGGED(kDbEditSource, hdavc_db::kBadArgument);
    if (rc != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 found = 0;
    for (UInt32 i = first; i <= last; ++i) {
        if (i == last) {
            UInt32 in = 0, out = 0;
            if ((rc = pl.GetPlayItemTimes(i, &in, &out)) != 0) return HDAVC_DB_LOGGED(kDbEditSource, rc);
            if (in >= lastTime) break;
        }
        if (mp_db->GetClipInfo(i)->GetExtData()->GetMakerPriv()->GetGpsInfo(nullptr) != 0) ++found;
    }
    *count = found;
    return 0;
}
