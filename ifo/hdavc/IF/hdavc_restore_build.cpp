// The recovery of an interrupted disc build: the destination database of the dubbing
// database (dummy index, dummy playlist, dummy clip) cut back to what reached the medium, the
// leftovers of the build removed, and the chapter position where the build stopped kept, so
// that the build can be resumed from there.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"
#include "ifo/hdavc/IF/hdavc_restore.h"

namespace {
constexpr const char* kBuildSource = "./IF/hdAvcIfo_Restore";
constexpr UInt32 kBuildNoObject = 0xa0100006;
constexpr UInt32 kBuildInconsistent = 0xa0800001;
constexpr UInt32 kBuildNotFound = 0xa0810005;
constexpr UInt32 kBuildEndOfDirectory = 0xa0810004;
// Stands for no limit on the play items to keep. TruncateBuiltPlayList compares against it
// explicitly before it uses the count as an item number.
constexpr UInt32 kBuildAll = 0xffffffff;
// The slots of the name work area.
constexpr UInt32 kLastPlayList = 0, kFreePlayList = 1, kLastClip = 2, kFreeClip = 3;

// Passes the code through unchanged, so a return statement can log and return in one step; zero is
// not logged.
UInt32 build_logged(UInt32 line, UInt32 rc) {
    if (rc != 0) hdAvcIfo_Log::LogError(kBuildSource, line, rc);
    return rc;
}
// A macro, so that __LINE__ is the line of the failing call and not one inside build_logged.
#define BUILD_LOGGED(rc) build_logged(__LINE__, (rc))

void build_position(const char* title, const DubbingPosition& resume, const DubbingPosition& interrupt) {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    err.PutStrLn(title);
    auto line = [&](const char* flag, const char* offset, const char* time, const DubbingPosition& p) {
        err.PutStr(flag);
        err.PutStrLn(p.b_isValid != 0 ? "true" : "false");
        err.PutStr(offset);
        err.PutDecLn(p.PIOffset);
        err.PutStr(time);
        err.PutHexLn(8, p.time);
    };
    line(" isResume flg      : ", " resume PIOffset   : ", " resume time       : 0x", resume);
    line(" isInterrupt flg   : ", " interrupt PIOffset: ", " interrupt time    : 0x", interrupt);
}
}  // namespace

// ---- the destination's names and counts ----

char* hdAvcIfo_Restore::WorkName(UInt32 slot) { return m_nameWork[slot]; }

// Gives the name of the n-th type 1 title, where n counts type 1 titles alone; IndexOfType1 turns
// it into the position in the whole table. The name is zeroed first, so an n out of range leaves
// an empty name. An n of count - 1 taken from a count of zero wraps and is refused here too.
UInt32 hdAvcIfo_Restore::DstRealPlayListName(UInt32 n, char* name6) {
    hdAvcIfo_TableOfPLs& table = *mp_dubDb->GetDummyIndex()->GetExtData()->GetTable();
    std::memset(name6, 0, 6);
    if (n >= table.CountType1()) return BUILD_LOGGED(kBuildInconsistent);
    UInt8 type = 0;
    return BUILD_LOGGED(table.GetTitleEntry(table.IndexOfType1(n), name6, &type));
}

// Takes the five digits of a clip and needs no terminator on them. The result is returned unlogged
// because kBuildNotFound is an expected answer here: the callers read it as a stream that did not
// arrive. The call leaves the file layer in the stream directory.
UInt32 hdAvcIfo_Restore::DstStreamLength(const char* clip5, UInt64* length) {
    hdAvcIfo_File& file = *mp_dubDb->GetFile();
    char name[16] = {};
    std::memcpy(name, clip5, 5);
    file.AppendStreamExt(name);
    UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
    if (rc == 0) rc = file.GetFileLength(name, length);
    return rc;
}

// Reserves the two names for the spare copies of this attempt. A copy left by an earlier attempt
// can be found again under them only while the index still yields the same free numbers, which is
// one reason the index is written after the playlist and the clip.
UInt32 hdAvcIfo_Restore::TakeFreeNames() {
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    std::memset(WorkName(kFreeClip), 0, sizeof m_nameWork[0]);
    std::memset(WorkName(kFreePlayList), 0, sizeof m_nameWork[0]);
    UInt32 rc = ext.GetMakerPriv()->GetFreeClipNumber(WorkName(kFreeClip), 0);
    if (rc == 0) rc = ext.GetFreeNumber(WorkName(kFreePlayList), 0);
    return BUILD_LOGGED(rc);
}

// Loads the playlist named in the kLastPlayList slot into dummy slot 0, so that slot must be
// filled first. The status after the load, not its return code, decides what follows. Without
// rename nothing is written, which lets the searching steps use it freely; with rename a spare
// copy reaches the medium before the playlist is changed.
UInt32 hdAvcIfo_Restore::SelectBuiltPlayList(bool rename) {
    hdAvcIfo_DubDB& dub = *mp_dubDb;
    UInt32 rc = dub.LoadDummyPlayList(0, WorkName(kLastPlayList));
    hdAvcIfo_Mpls* pl = dub.GetDummyPlayList(0);
    if (pl == nullptr) return BUILD_LOGGED(rc != 0 ? rc : kBuildNoObject);
    const Int32 status = pl->GetStatus()->GetStatus();
    if (status == hdAvcIfo_Status::kNotUpdated && rename) {
        // The copy that later steps change goes under the free name first, so that a second
        // interruption still finds one whole playlist.
        if ((rc = pl->SetName(WorkName(kFreePlayList))) != 0) return BUILD_LOGGED(rc);
        pl->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        rc = dub.FlushDummyPlayList();
        // The volume is flushed before returning, so the spare copy is on the medium before a
        // later step overwrites the playlist's own file.
        if (rc == 0) rc = dub.GetFile()->FlushVolume();
        return BUILD_LOGGED(rc);
    }
    if (status == hdAvcIfo_Status::kIllegalData) {
        // Damaged by the interruption: the copy an earlier attempt wrote, which goes back
        // under the playlist's own name when this attempt writes.
        rc = dub.LoadDummyPlayList(0, WorkName(kFreePlayList));
        // Marked as updated even if no later step changes it, because WriteRecoveredBuild writes
        // back what carries this mark and would otherwise leave the damaged file in place.
        if (rc == 0 && rename) dub.GetDummyPlayList(0)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        return BUILD_LOGGED(rc);
    }
    return status == hdAvcIfo_Status::kNotUpdated || status == hdAvcIfo_Status::kUpdated ? 0 : BUILD_LOGGED(rc);
}

// Does for the clip information what SelectBuiltPlayList does for the playlist, with the kLastClip
// and kFreeClip slots. The caller fills kLastClip first.
UInt32 hdAvcIfo_Restore::ReadBuiltClipInfo(bool rename) {
    hdAvcIfo_DubDB& dub = *mp_dubDb;
    UInt32 rc = dub.LoadDummyClipInfo(WorkName(kLastClip));
    hdAvcIfo_Clpi* clip = dub.GetDummyClipInfo();
    if (clip == nullptr) return BUILD_LOGGED(rc != 0 ? rc : kBuildNoObject);
    const Int32 status = clip->GetStatus()->GetStatus();
    if (status == hdAvcIfo_Status::kNotUpdated && rename) {
        if ((rc = clip->SetName(WorkName(kFreeClip))) != 0) return BUILD_LOGGED(rc);
        clip->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        rc = dub.FlushDummyClipInfo();
        if (rc == 0) rc = dub.GetFile()->FlushVolume();
        return BUILD_LOGGED(rc);
    }
    if (status == hdAvcIfo_Status::kIllegalData) {
        rc = dub.LoadDummyClipInfo(WorkName(kFreeClip));
        if (rc == 0 && rename) dub.GetDummyClipInfo()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        return BUILD_LOGGED(rc);
    }
    return status == hdAvcIfo_Status::kNotUpdated || status == hdAvcIfo_Status::kUpdated ? 0 : BUILD_LOGGED(rc);
}

// ---- what reached the medium ----

UInt32 hdAvcIfo_Restore::FindFirstMissingStream() {
    hdAvcIfo_TableOfPLs& table = *mp_dubDb->GetDummyIndex()->GetExtData()->GetTable();
    const UInt32 reals = table.CountType1();
    // Starts from keeping everything and lowers the count at the first playlist whose first stream
    // is absent. With 2 playlists from before the build, 5 now and the stream of number 3 absent,
    // the count becomes 3 and numbers 0 to 2 stay. Later playlists are not looked at, so this
    // relies on the streams having been copied in playlist order.
    m_dstKeepPlayLists = reals;
    for (UInt32 r = m_dstRealPlayLists; r < reals; ++r) {
        UInt32 rc = DstRealPlayListName(r, WorkName(kLastPlayList));
        if (rc == 0) rc = SelectBuiltPlayList(false);
        if (rc != 0) return rc;
        char clip[6] = {};
        hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
        UInt64 length = 0;
        // A playlist without play items is treated like one whose stream is absent, so the kept
        // range ends before it.
        rc = pl.GetPlayItemCount() != 0 ? pl.GetClipName(0, clip) : kBuildNotFound;
        if (rc == 0) rc = DstStreamLength(clip, &length);
        if (rc == kBuildNotFound) {
            m_dstKeepPlayLists = r;
            return 0;
        }
        if (rc != 0) return BUILD_LOGGED(rc);
    }
    return 0;
}

UInt32 hdAvcIfo_Restore::FindLastCopiedPlayItem(UInt32* kept) {
    *kept = 0;
    // The caller makes sure that m_dstKeepPlayLists is above m_dstRealPlayLists, so it is at least
    // 1 and the subtraction cannot wrap.
    const UInt32 r = m_dstKeepPlayLists - 1;
    UInt32 rc = DstRealPlayListName(r, WorkName(kLastPlayList));
    if (rc == 0) rc = SelectBuiltPlayList(false);
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    const UInt32 items = pl.GetPlayItemCount();
    // In the playlist the build continued, the first m_dstPlayItems items were there before, so
    // the search skips them. With 4 old items, 9 in total and streams present for items 4 to 6,
    // the loop stops at 7 and item 6 is the one examined below.
    const UInt32 first = r == m_dstRealPlayLists ? m_dstPlayItems : 0;
    UInt32 stop = first;
    UInt64 length = 0;
    for (; stop < items; ++stop) {
        char clip[6] = {};
        if ((rc = pl.GetClipName(stop, clip)) != 0) return BUILD_LOGGED(rc);
        rc = DstStreamLength(clip, &length);
        if (rc == kBuildNotFound) break;
        if (rc != 0) return BUILD_LOGGED(rc);
    }
    if (stop == 0) return 0;  // not even the first play item's stream arrived
    // The play item before the stop (when the stop is the first new one, the item the
    // destination ended with) and the length of its stream.
    const UInt32 last = stop - 1;
    char clip[6] = {};
    if ((rc = pl.GetClipName(last, clip)) != 0) return BUILD_LOGGED(rc);
    UInt64 lastLength = 0;
    if ((rc = DstStreamLength(clip, &lastLength)) != 0) return BUILD_LOGGED(rc);
    hdAvcIfo_IndexMakerPriv& maker = *mp_dubDb->GetDummyIndex()->GetExtData()->GetMakerPriv();
    const UInt16 entry = maker.FindClipEntry(clip);
    if (entry == hdAvcIfo_IndexMakerPriv::kNone) return BUILD_LOGGED(kBuildInconsistent);
    // The position of the clip's entry serves as the number of entries in front of it. For
    // position 6, entries 0 to 5 stay; the branches that keep the clip itself raise the count to
    // 7.
    m_dstKeepClipEntries = entry;
    std::memset(WorkName(kLastClip), 0, sizeof m_nameWork[0]);
    std::memcpy(WorkName(kLastClip), clip, 5);
    if ((rc = ReadBuiltClipInfo(false)) != 0) return rc;
    // A source packet is 192 bytes. The count is widened before the multiplication, since a 32-bit
    // product would overflow from 22,369,622 packets on, at about 4 GiB.
    const UInt64 declared = static_cast<UInt64>(mp_dubDb->GetDummyClipInfo()->GetNumberOfSourcePackets()) * 192;
    if (lastLength == declared) {
        // Copied whole.
        m_build_last_ep_index = m_build_num_of_spn = 0;
        ++m_dstKeepClipEntries;
        *kept = last + 1;
    } else if (m_build_num_of_spn != 0 && lastLength == static_cast<UInt64>(m_build_num_of_spn) * 192) {
        // Copied up to the break point: kept and cut there.
        ++m_dstKeepClipEntries;
        *kept = last + 1;
    } else {
        // The length fits neither the whole clip nor the break point, so there is no known place
        // to cut. The stream is deleted here, its clip entry stays outside the kept count so that
        // RemoveBuildLeftovers takes the clip information, and the play item is not kept. A stream
        // that is already gone is no error.
        hdAvcIfo_File& file = *mp_dubDb->GetFile();
        char name[16] = {};
        std::memcpy(name, clip, 5);
        file.AppendStreamExt(name);
        rc = file.ChdirWithChk(file.GetStreamPath());
        if (rc == 0) rc = file.Remove(name);
        if (rc != 0 && rc != kBuildNotFound) return BUILD_LOGGED(rc);
        // Clearing both values tells TruncateBuiltPlayList that no clip has to be cut; the stop
        // now lies between two play items.
        m_build_last_ep_index = m_build_num_of_spn = 0;
        *kept = last;
    }
    return 0;
}

// Shrinks the index to m_dstKeepClipEntries clips and m_dstKeepPlayLists type 1 titles, deleting
// the files along with the entries. It works from the end, so the positions of the entries that
// stay do not move. Streams are not deleted here.
UInt32 hdAvcIfo_Restore::RemoveBuildLeftovers() {
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    UInt32 rc = 0;
    while (rc == 0 && maker.GetClipCount() > m_dstKeepClipEntries) {
        IndexClipRecord record{};
        const UInt32 at = maker.GetClipCount() - 1;
        if ((rc = maker.GetClipEntry(at, &record)) != 0) break;
        char name[16] = {};
        std::memcpy(name, record.name, 5);
        mp_dubDb->GetFile()->AppendClipInfoExt(name);
        // The file goes before its entry: if the removal fails, the index still names the file.
        if ((rc = mp_dubDb->RemoveClipInfoFile(name)) == 0) rc = maker.RemoveClipEntry(at);
    }
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    while (rc == 0 && table.CountType1() > m_dstKeepPlayLists) {
        // The last type 1 title need not be the last in the table, so its table position is looked
        // up again on each round. Titles of other types stay.
        const UInt16 at = table.IndexOfType1(table.CountType1() - 1);
        char name[16] = {};
        UInt8 type = 0;
        if ((rc = table.GetTitleEntry(at, name, &type)) != 0) break;
        mp_dubDb->GetFile()->AppendPlayListExt(name);
        if ((rc = mp_dubDb->RemovePlayListFile(name)) == 0) rc = ext.RemoveTitlePlayList(at);
    }
    // Changes the mark in memory; the index reaches the medium in WriteRecoveredBuild.
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return BUILD_LOGGED(rc);
}

// Cuts the last remaining type 1 playlist to keep play items, shortens the clip at a break point
// and works out m_buildInterrupt. RemoveBuildLeftovers has to run first, because the playlist and
// the clip worked on here are simply the last ones the index still holds.
UInt32 hdAvcIfo_Restore::TruncateBuiltPlayList(UInt32 keep) {
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    m_buildInterrupt = {};
    const UInt32 reals = table.CountType1();
    if (reals == 0) return 0;
    UInt32 rc = DstRealPlayListName(reals - 1, WorkName(kLastPlayList));
    if (rc == 0) rc = SelectBuiltPlayList(true);
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_dubDb->GetDummyPlayList(0);
    const UInt32 items = pl.GetPlayItemCount();
    const bool breakPoint = m_build_num_of_spn != 0 && m_build_last_ep_index != 0;
    // With a break point the last kept item must itself be shortened, so an item count equal to
    // keep still needs work. For keep 5 and 5 items the limit is 4 and the method goes on; without
    // a break point it is 5 and an otherwise unchanged destination returns here.
    const UInt32 limit = breakPoint && keep != kBuildAll ? keep - 1 : keep;
    if (items <= limit && reals == m_dstRealPlayLists) return 0;
    // The clip at the break: cut to the entry point where the copy stopped.
    UInt32 pointTime = 0;
    // Besides a break point, a changed clip count leads in here: leftovers were removed, so the
    // clip that is now last may still describe a join to one that has gone.
    if ((breakPoint || maker.GetClipCount() != m_dstClipEntriesNow) && maker.GetClipCount() != 0) {
        IndexClipRecord record{};
        if ((rc = maker.GetClipEntry(maker.GetClipCount() - 1, &record)) != 0) return BUILD_LOGGED(rc);
        std::memset(WorkName(kLastClip), 0, sizeof m_nameWork[0]);
        std::memcpy(WorkName(kLastClip), record.name, 5);
        if ((rc = ReadBuiltClipInfo(true)) != 0) return rc;
        hdAvcIfo_Clpi& clip = *mp_dubDb->GetDummyClipInfo();
        if (breakPoint) {
            EntryPointInfo ep{};
            // The index is used as a count, so 12 reads entry 11. This is why breakPoint demands a
            // value other than zero, which would wrap here.
            if ((rc = clip.GetEntryPointInfo(m_build_last_ep_index - 1, &ep)) != 0) return BUILD_LOGGED(rc);
            UInt64 full = 0;
            char stream[16] = {};
            std::memcpy(stream, WorkName(kLastClip), 5);
            mp_dubDb->GetFile()->AppendStreamExt(stream);
            // The time is taken from the stream at the entry's packet. The same value then cuts
            // the clip, places the stop among the chapters and ends the play item, so the three
            // agree.
            rc = mp_tools->GetFullBitPtsEpStart(mp_dubDb->GetFile(), stream, ep.spn, &pointTime, &full);
            if (rc != 0) return BUILD_LOGGED(rc);
            // A clip that an earlier attempt already cut has no more packets than the break point
            // and is not cut a second time; pointTime is still needed below.
            if (clip.GetNumberOfSourcePackets() > m_build_num_of_spn) {
                if ((rc = clip.TruncateAtEntry(m_build_last_ep_index, pointTime)) != 0) return BUILD_LOGGED(rc);
                clip.SetNumberOfSourcePackets(m_build_num_of_spn);
                clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            }
        }
        if (clip.IsCC5() != 0) {
            clip.ClearCC5();
            clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
            IndexClipRecord entry{};
            const UInt16 at = maker.FindClipEntry(record.name);
            if (at != hdAvcIfo_IndexMakerPriv::kNone && maker.GetClipEntry(at, &entry) == 0) {
                // Clearing the flag can change the length of the clip information file, so the
                // index entry takes the new length along with it.
                entry.fileSize = clip.GetFileLength();
                maker.SetClipEntry(at, &entry);
            }
        }
    }
    // The point where the build stopped and the chapter it lies in.
    bool havePoint = false;
    // The play item in which the build stopped. With a break point it is the last kept item, cut
    // in its middle; otherwise it is the first item to be dropped, and the stop is that item's
    // start.
    UInt32 pointItem = 0;
    if (breakPoint && keep != kBuildAll && keep >= 1) {
        pointItem = keep - 1;
        havePoint = true;
    } else if (keep != kBuildAll && keep < items) {
        UInt32 out = 0;
        pointItem = keep;
        // The start time has to be read now, since this item is deleted further down.
        if ((rc = pl.GetPlayItemTimes(keep, &pointTime, &out)) != 0) return BUILD_LOGGED(rc);
        havePoint = true;
    }
    if (havePoint) {
        Int32 markAt = -1;
        PlayListMarkDesc mark{};
        // Looks for the last type 1 mark at or before the stop; the early break relies on the
        // marks being in play order. With marks in items 0, 3 and 6 and a stop in item 5, the one
        // in item 3 is found. If none is found, m_buildInterrupt stays invalid.
        for (UInt32 m = 0; m < pl.GetMarkCount(); ++m) {
            PlayListMarkDesc d{};
            if (pl.GetPlayListMark(m, &d) != 0 || d.markType != 1) continue;
            if (d.playItem > pointItem || (d.playItem == pointItem && d.timeStamp > pointTime)) break;
            markAt = static_cast<Int32>(m);
            mark = d;
        }
        if (markAt >= 0 && mark.playItem == pointItem && mark.timeStamp == pointTime) {
            // The build stopped on a chapter's start: nothing to resume inside a chapter.
            if ((rc = pl.DelPlayListMark(static_cast<UInt32>(markAt))) != 0) return BUILD_LOGGED(rc);
        } else if (markAt >= 0) {
            m_buildInterrupt.b_isValid = 1;
            m_buildInterrupt.time = pointTime;
            // True when the build was adding to a playlist that existed before it.
            // RecoveryForBuild lowered m_dstRealPlayLists in that case, so the value is the number
            // of that playlist.
            const bool startPlayList = reals - 1 == m_dstRealPlayLists && m_dstPlayItems != 0;
            // A mark among the first m_dstMarks means that the chapter was begun before this
            // build, so its offset goes on from the resume position instead of from the mark. With
            // 4 old items, a resume offset of 2 and a stop in item 5, the result is 5 + 2 - 4 = 3.
            // For a chapter begun by this build, a mark in item 3 and a stop in item 5 give 2.
            if (startPlayList && static_cast<UInt32>(markAt) + 1 <= m_dstMarks)
                m_buildInterrupt.PIOffset = static_cast<UInt16>(
                    pointItem + (m_buildResume.b_isValid != 0 ? m_buildResume.PIOffset : 0) - m_dstPlayItems);
            else
                m_buildInterrupt.PIOffset = static_cast<UInt16>(pointItem - mark.playItem);
        }
    }
    // The play items beyond what is kept, and with a break point the marks behind it.
    while (keep != kBuildAll && pl.GetPlayItemCount() > keep && rc == 0) rc = pl.DelPlayItem(pl.GetPlayItemCount() - 1);
    if (rc != 0) return BUILD_LOGGED(rc);
    if (breakPoint && havePoint) {
        // Runs backwards so that a deletion does not shift the marks still to be visited.
        for (UInt32 m = pl.GetMarkCount(); m-- > 0;) {
            PlayListMarkDesc d{};
            if (pl.GetPlayListMark(m, &d) != 0) continue;
            // A mark exactly at the stop goes as well, unlike in the search above: the play item
            // ends at that time, so a chapter starting there would have nothing to show.
            if (d.playItem > pointItem || (d.playItem == pointItem && d.timeStamp >= pointTime))
                if ((rc = pl.DelPlayListMark(m)) != 0) return BUILD_LOGGED(rc);
        }
        // The items behind have been deleted by now, so pointItem is the last one and its new end
        // is the end of the playlist.
        if ((rc = pl.SetOutTime(pointItem, pointTime)) != 0) return BUILD_LOGGED(rc);
    }
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // The title's counts in the index's maker data.
    const UInt16 title = table.IndexOfType1(reals - 1);
    UInt32 oldItems = 0, oldMarks = 0, size = 0, highlight = 0;
    UInt64 duration = 0;
    // Read for the sake of highlight, which is handed back unchanged; the counts, the duration and
    // the size are taken anew from the shortened playlist.
    maker.GetEntryInfo(title, &oldItems, &oldMarks, &duration, &size, &highlight);
    duration = pl.GetTotalDuration();
    // The 64-bit duration is passed as its low and high halves: 0x100000002 goes as 2 and 1.
    rc = maker.SetPlaylistSummary(title, pl.GetPlayItemCount(), pl.GetMarks()->GetEntryMarkCount(),
                                  static_cast<UInt32>(duration), static_cast<UInt32>(duration >> 32),
                                  pl.GetFileLength(), highlight);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return BUILD_LOGGED(rc);
}

// Writes the clip information and the playlist back under their own names, then the movie object,
// and the index after them. An interruption before the index is written therefore leaves the
// former index in place, from which the recovery can start again. The callers come here only when
// the earlier steps succeeded.
UInt32 hdAvcIfo_Restore::WriteRecoveredBuild() {
    hdAvcIfo_DubDB& dub = *mp_dubDb;
    hdAvcIfo_File& file = *dub.GetFile();
    UInt32 rc = 0;
    if (dub.IsDummyClipInfo() != 0 && dub.GetDummyClipInfo()->GetStatus()->IsUpdated()) {
        // The clip under its own name again; the safety copy goes.
        rc = dub.GetDummyClipInfo()->SetName(WorkName(kLastClip));
        if (rc == 0) rc = dub.FlushDummyClipInfo();
        if (rc == 0) rc = file.FlushVolume();
        char name[16] = {};
        std::memcpy(name, WorkName(kFreeClip), 5);
        file.AppendClipInfoExt(name);
        // The spare copy is removed after the clip has been written under its own name and the
        // volume flushed, so a whole copy exists throughout.
        if (rc == 0) rc = dub.RemoveClipInfoFile(name);
    }
    if (rc == 0 && dub.IsDummyPlayList(0) != 0 && dub.GetDummyPlayList(0)->GetStatus()->IsUpdated()) {
        rc = dub.GetDummyPlayList(0)->SetName(WorkName(kLastPlayList));
        if (rc == 0) rc = dub.FlushDummyPlayList();
        char name[16] = {};
        std::memcpy(name, WorkName(kFreePlayList), 5);
        file.AppendPlayListExt(name);
        if (rc == 0) rc = dub.RemovePlayListFile(name);
    }
    if (rc != 0) return BUILD_LOGGED(rc);
    // The index's titles and movie object from its table of playlists.
    hdAvcIfo_Index& index = *dub.GetDummyIndex();
    // The movie object is rebuilt after the titles, and an index without one gets a new one first.
    index.RebuildTitles();
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (dub.HasDummyMovieObject() == 0) rc = dub.CreateDummyMovieObject();
    if (rc == 0) rc = dub.RebuildDummyMovieObject();
    if (rc == 0) rc = dub.FlushDummyMovieObject();
    // Released on failure too, so that no half-built object stays behind in the dubbing database.
    dub.ReleaseDummyMovieObject();
    if (rc == 0) rc = dub.FlushDummyIndex();
    if (rc == 0) rc = file.FlushVolume();
    return BUILD_LOGGED(rc);
}

// The objects go first and the file layer is detached last. Both recoveries check for the index
// and the file at their start, so another one needs them to be set up again.
void hdAvcIfo_Restore::FreeBuildObjects() {
    hdAvcIfo_DubDB& dub = *mp_dubDb;
    dub.DeleteDummyIndex();
    dub.ReleaseDummyPlayList(0);
    dub.ReleaseDummyClipInfo();
    dub.SetFileObjects(nullptr, nullptr, nullptr);
}

// ---- the two recoveries ----

UInt32 hdAvcIfo_Restore::RecoveryForRestructBuild() {
    if (mp_dubDb == nullptr || mp_dubDb->IsDummyIndex() == 0 || mp_dubDb->GetFile() == nullptr) {
        m_restoreState = kStop;
        return BUILD_LOGGED(kBuildNoObject);
    }
    hdAvcIfo_Index& index = *mp_dubDb->GetDummyIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    hdAvcIfo_File& file = *mp_dubDb->GetFile();
    std::memset(m_nameWork, 0, sizeof m_nameWork);
    // The counts are taken before the scan below adds names, and this is what marks the additions
    // as leftovers. With 3 playlists in the index and 2 more files found, the table grows to 5 and
    // RemoveBuildLeftovers brings it back to 3.
    m_dstKeepClipEntries = maker.GetClipCount();
    m_dstKeepPlayLists = table.CountType1();
    UInt32 rc = TakeFreeNames();
    UInt32 items = 0;
    if (rc == 0 && m_dstKeepPlayLists != 0) {
        rc = DstRealPlayListName(m_dstKeepPlayLists - 1, WorkName(kLastPlayList));
        UInt32 marks = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        if (rc == 0)
            rc = BUILD_LOGGED(maker.GetEntryInfo(table.IndexOfType1(m_dstKeepPlayLists - 1), &items, &marks,
                                                 &duration, &size, &highlight));
        // Loaded before the scan, which needs the name of the playlist actually in use; items
        // holds the play item count the index recorded for it and becomes the keep value later on.
        if (rc == 0) rc = SelectBuiltPlayList(false);
    }
    // The files the build wrote before its index: known to the index from now on, so that the
    // leftovers' removal takes them.
    auto scan = [&](const char* path, bool playLists) -> UInt32 {
        UInt32 r = file.ChdirWithChk(path);
        // A directory that does not exist holds no leftovers and is no error.
        if (r == kBuildNotFound) return 0;
        char entry[hdAvcIfo_File::kNameBufferSize] = {};
        UInt64 entrySize = 0;
        for (r = file.FindFirst(entry, &entrySize); r == 0; r = file.FindNext(entry, &entrySize)) {
            if (std::strlen(entry) < 5) continue;
            char name[6] = {};
            std::memcpy(name, entry, 5);
            bool digits = true;
            for (int i = 0; i < 5; ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
            if (!digits) continue;
            if (playLists) {
                const UInt32 number = hdAvcIfo_Util::DigitsToNum(name);
                // If the playlist was damaged, the one loaded is the spare copy, whose name the
                // index does not know. Without this test the scan would register that file and the
                // removal would delete the copy the recovery depends on.
                const bool dummy = mp_dubDb->IsDummyPlayList(0) != 0 &&
                                   std::memcmp(mp_dubDb->GetDummyPlayList(0)->GetName(), name, 5) == 0;
                // Numbers from 2000 on are left alone: an unknown 01999 is registered and so
                // removed, 02000 stays.
                if (number < 2000 && !dummy && table.FindTitle(name) == hdAvcIfo_TableOfPLs::kNone) {
                    TitleRecord record{};
                    std::memcpy(record.name, name, 5);
                    record.type = 1;
                    UInt32 at = 0;
                    if ((r = ext.AddTitlePlayList(&at, &record)) != 0) break;
                }
            } else if (maker.FindClipEntry(name) == hdAvcIfo_IndexMakerPriv::kNone) {
                IndexClipRecord record{};
                std::memcpy(record.name, name, 5);
                UInt32 at = 0;
                if ((r = ext.AddClipEntry(&at, &record)) != 0) break;
            }
        }
        // Both codes mean that the listing has ended; other failures, including one from adding an
        // entry, stop the recovery.
        return r == kBuildEndOfDirectory || r == kBuildNotFound ? 0 : BUILD_LOGGED(r);
    };
    if (rc == 0) rc = scan(file.GetPlayListPath(), true);
    if (rc == 0) rc = scan(file.GetClipInfPath(), false);
    if (rc == 0) rc = RemoveBuildLeftovers();
    if (rc == 0 && m_dstKeepPlayLists != 0) {
        rc = SelectBuiltPlayList(true);
        // Play items that the playlist holds beyond the count recorded in the index are cut off.
        if (rc == 0) rc = TruncateBuiltPlayList(items);
        if (rc == 0) rc = WriteRecoveredBuild();
    } else if (rc == 0) {
        // TruncateBuiltPlayList, which otherwise resets this, is not called when no playlist
        // remains, so an old position has to be cleared here.
        m_buildInterrupt = {};
        rc = WriteRecoveredBuild();
    }
    build_position("RecoveryForRestructBuild Info", m_buildResume, m_buildInterrupt);
    FreeBuildObjects();
    if (rc == 0) {
        // The loaded database no longer matches the medium and is released; m_buildLoaded is set
        // once that has succeeded.
        rc = BUILD_LOGGED(mp_db->ReleaseAll(true));
        if (rc == 0) m_buildLoaded = 1;
    }
    m_restoreState = kStop;
    return rc;
}

UInt32 hdAvcIfo_Restore::RecoveryForBuild() {
    if (mp_dubDb == nullptr || mp_dubDb->IsDummyIndex() == 0 || mp_dubDb->GetFile() == nullptr) {
        m_restoreState = kStop;
        return BUILD_LOGGED(kBuildNoObject);
    }
    hdAvcIfo_Util::StopWatch watch{};
    hdAvcIfo_Util::StartTime(&watch);
    hdAvcIfo_IndexExtData& ext = *mp_dubDb->GetDummyIndex()->GetExtData();
    hdAvcIfo_TableOfPLs& table = *ext.GetTable();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    std::memset(m_nameWork, 0, sizeof m_nameWork);
    // Taken before the removal; TruncateBuiltPlayList compares against it to see whether clips
    // have gone.
    m_dstClipEntriesNow = maker.GetClipCount();
    UInt32 rc = 0;
    if (m_dstRealPlayLists != 0) {
        // The destination's last playlist of before the build: untouched while it has as many
        // play items as then, else the build went on in it.
        UInt32 items = 0, marks = 0, size = 0, highlight = 0;
        UInt64 duration = 0;
        rc = BUILD_LOGGED(
            maker.GetEntryInfo(table.IndexOfType1(m_dstRealPlayLists - 1), &items, &marks, &duration, &size, &highlight));
        // With 3 playlists before the build, the last holding 4 items: if it still has 4, the old
        // counts are zeroed and the search starts at playlist 3, item 0. If it now has 9,
        // m_dstRealPlayLists drops to 2 and the search starts at playlist 2, item 4.
        if (rc == 0 && items == m_dstPlayItems) m_dstPlayItems = m_dstMarks = 0;
        else if (rc == 0) --m_dstRealPlayLists;
    }
    if (rc == 0) rc = TakeFreeNames();
    if (rc == 0) rc = FindFirstMissingStream();
    UInt32 keep = kBuildAll;
    if (rc == 0 && m_dstKeepPlayLists > m_dstRealPlayLists) {
        rc = FindLastCopiedPlayItem(&keep);
        // The playlist in front of the dropped one is complete, so no limit on its items applies
        // any more.
        if (rc == 0 && keep == 0) {
            // Nothing of the last playlist arrived: it goes as a whole.
            --m_dstKeepPlayLists;
            keep = kBuildAll;
        }
    } else if (rc == 0) {
        // Nothing new arrived in the form of a playlist, so the clip entries go back to their
        // number at the start of the build.
        m_dstKeepClipEntries = m_dstClipEntriesAtStart;
    }
    // The order matters: truncation works on the last title and clip left by the removal, and the
    // writing needs the names and changes both have set up.
    if (rc == 0) rc = RemoveBuildLeftovers();
    if (rc == 0) rc = TruncateBuiltPlayList(keep);
    if (rc == 0) rc = WriteRecoveredBuild();
    build_position("RecoveryForBuild Info", m_buildResume, m_buildInterrupt);
    // Reached after a failure as well, so the dubbing objects are let go and the state returns to
    // kStop whatever the outcome.
    FreeBuildObjects();
    if (rc == 0) {
        rc = BUILD_LOGGED(mp_db->ReleaseAll(true));
        if (rc == 0) m_buildLoaded = 1;
    }
    m_restoreState = kStop;
    hdAvcIfo_Util::StopTime(&watch);
    hdAvcIfo_Mon::ErrStrLn(hdAvcIfo_Util::GetTimeString("End RecoveryForBuild : ", &watch));
    return rc;
}
