// The database tools' real-chapter deletion and its division primitives: where a deleted
// range starts and ends in its clips, the check that it may go, the stream files cut at
// aligned entry points (each step tolerating files already gone, so that a deletion run
// again after an interruption completes), the play items split and removed, the clip
// information truncated or rebuilt for the part after the cut, and the other playlists
// corrected.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

namespace hdavc_db_delete {
constexpr const char* kDeleteSource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kDeleteNotUpdatable = 0xa0620003;
constexpr UInt32 kIndexProhibited = 0xa0100006;
constexpr UInt32 kStartInLastInterval = 0xa0f20016;
constexpr UInt32 kNothingRemoved = 0xa0f2000b;
constexpr UInt32 kItemsFull = 0xa051000e;
constexpr UInt32 kInvalidListFull = 0xa0510007;
constexpr UInt32 kNotPossible = 0xa0800001;
constexpr UInt32 kDeleteNotFound = hdAvcIfo_File::kNotFound;
// Marks a cut point whose packet is not found yet. GetDividePoints goes on to the neighbouring
// entry point as long as this value stands.
constexpr UInt32 kSpnUnknown = 0xffffffff;
// Packet numbers times this size give byte offsets in the stream file. The default alignment unit
// of 32 packets makes 6144 bytes, the figure shown in the dump.
constexpr UInt32 kDeleteSourcePacketBytes = 192;
// Lies above the slots that play items use, since a playlist is kept to 999 items.
// CreateTailClipInfo builds or parks a clip here while the item slots are being changed.
constexpr UInt32 kSpareClipSlot = 1001;
// ForEachOtherType2Title loads one playlist after another into this slot. Whatever is in it gets
// released, so nothing may be kept there across such a walk.
constexpr UInt32 kWorkPlayList = 2;
constexpr UInt32 kUpdatableSlots = 999;

// Says on which side of a cut something of the clip is left. A new name is drawn for kInside
// alone. The journal takes these numbers and the replay gets them back as plain integers, so their
// values must stay as they are.
enum Position : UInt32 { kAtStart = 0, kInside = 1, kAtEnd = 2, kNoEntryPoint = 3, kNotUpdatableClip = 255 };

UInt16 pair_of(const char* name, UInt32 at) {
    // Packs two characters of a name into one log word: "12" becomes 0x3132. The casts to UInt8
    // keep a character above 0x7f from spreading its sign into the upper byte.
    return static_cast<UInt16>(static_cast<UInt8>(name[at]) << 8 | static_cast<UInt8>(name[at + 1]));
}

// Compares the five characters of the clip name, so a name with a file extension matches the bare
// name in a play item.
bool same_clip(const char* a, const char* b) { return std::memcmp(a, b, 5) == 0; }

void dump_point(const char* side, const DividePoint& p, bool withSpn) {
    auto label = [side](const char* what) {
        hdAvcIfo_Mon::DbgStr("  ");
        hdAvcIfo_Mon::DbgStr(side);
        hdAvcIfo_Mon::DbgStr(what);
    };
    label("-playItem        : ");
    hdAvcIfo_Mon::DbgDecLn(p.playItem);
    label("-STC ID          : ");
    hdAvcIfo_Mon::DbgDecLn(p.stcId);
    label("-divTime(IN-OUT) : ");
    hdAvcIfo_Mon::DbgHex(8, p.divisionTime);
    hdAvcIfo_Mon::DbgStr("(");
    hdAvcIfo_Mon::DbgHex(8, p.inTime);
    hdAvcIfo_Mon::DbgStr("-");
    hdAvcIfo_Mon::DbgHex(8, p.outTime);
    hdAvcIfo_Mon::DbgStrLn(")");
    // The replay dumps without packet numbers, because it takes its points from the marks and
    // never looks up entry points.
    if (withSpn) {
        label("-divSPN(@6144)   : ");
        hdAvcIfo_Mon::DbgHex(8, p.divisionSpn);
        hdAvcIfo_Mon::DbgStr("(");
        hdAvcIfo_Mon::DbgHex(8, p.alignedSpn);
        hdAvcIfo_Mon::DbgStrLn(")");
        label("-divEP/total     : ");
        hdAvcIfo_Mon::DbgDec(p.epIndex);
        hdAvcIfo_Mon::DbgStr("/");
        hdAvcIfo_Mon::DbgDecLn(p.epTotal);
    }
    label("-clpi Org name   : ");
    hdAvcIfo_Mon::DbgStrLn(p.oldName);
    label("-clpi New name   : ");
    hdAvcIfo_Mon::DbgStrLn(p.newName);
    label("-Divide Position : ");
    hdAvcIfo_Mon::DbgDecLn(p.position);
}

void dump_points(UInt32 items, const DividePoint& s, const DividePoint& e, bool withSpn) {
    hdAvcIfo_Mon::DbgStr("  Num Of PlayItem       : ");
    hdAvcIfo_Mon::DbgDecLn(items);
    dump_point("Start", s, withSpn);
    dump_point("End  ", e, withSpn);
}
}  // namespace hdavc_db_delete

// ---- divide points ----

UInt32 hdAvcIfo_DBTools::ReadPointItem(UInt32 real, UInt32 item, UInt32 time, DividePoint* p) {
    using namespace hdavc_db_delete;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    // Clears the whole point first, so that packet numbers and entry indexes are 0 unless
    // LocatePoint fills them in. The clip information is not touched here, which lets the replay
    // use this method with all clip slots empty.
    std::memset(p, 0, sizeof *p);
    p->playItem = item;
    p->divisionTime = time;
    UInt8 stc = 0;
    UInt32 rc = pl.GetPlayItemTimes(item, &p->inTime, &p->outTime);
    if (rc == 0) rc = pl.GetRefToStcId(item, &stc);
    p->stcId = stc;
    char name[6] = {};
    if (rc == 0) rc = pl.GetClipName(item, name);
    // The name is stored with the stream extension, ready as a file name. Code that needs the bare
    // clip name copies the first five characters back out.
    std::memcpy(p->oldName, name, 5);
    mp_db->GetFile()->AppendStreamExt(p->oldName);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, rc);
}

UInt32 hdAvcIfo_DBTools::NewPointName(DividePoint* p, UInt32 fresh) {
    using namespace hdavc_db_delete;
    std::memset(p->newName, 0, sizeof p->newName);
    // A clip not cut in its middle keeps its name. CutoffStreamFile then skips its rename, and
    // TruncateClipInfo writes the information under the old name.
    if (p->position != kInside) {
        std::memcpy(p->newName, p->oldName, sizeof p->oldName);
        return 0;
    }
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kDeleteSource, kIndexProhibited);
    char name[6] = {};
    // The argument fresh chooses among the free clip numbers. The end asks with 1 and the start
    // with 0, so one clip cut at both points gets two different names.
    const UInt32 rc = mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, fresh);
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    std::memcpy(p->newName, name, 5);
    mp_db->GetFile()->AppendStreamExt(p->newName);
    return 0;
}

UInt32 hdAvcIfo_DBTools::LocatePoint(UInt32 real, UInt32 item, UInt32 time, DividePoint* p, EntryPointInfo* ep) {
    using namespace hdavc_db_delete;
    UInt32 rc = ReadPointItem(real, item, time, p);
    if (rc != 0) return rc;
    // A clip that may not be updated is no error here: the point is marked as such and its packet
    // fields stay 0. CheckDeleteRealChapter then finds nothing it could remove and refuses.
    if (mp_db->CheckClipUpdatable(item) != 0) {
        p->position = kNotUpdatableClip;
        return 0;
    }
    // The clip slots run in step with the play items of the real playlist, so the item index is
    // also the slot of its clip.
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(item);
    UInt32 coarse = 0;
    p->divisionSpn = kSpnUnknown;
    // kInside is a first assumption. GetDividePoints changes it when the time turns out to be at
    // an edge of the clip or has no entry point beyond it.
    p->position = kInside;
    rc = clip.GetEpCount(&coarse, &p->epTotal);
    if (rc == 0) rc = clip.SearchEntryByStcTime(p->stcId, time, &p->epIndex);
    if (rc == 0) rc = clip.GetEntryPointInfo(p->epIndex, ep);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, rc);
}

UInt32 hdAvcIfo_DBTools::GetDividePoints(UInt32 real, UInt32 markId, UInt32 deleteNum, DividePoint* start,
                                         DividePoint* end) {
    using namespace hdavc_db_delete;
    if (start == nullptr || end == nullptr || !mp_db->IsPlayListExist(real) || deleteNum == 0)
        return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    const UInt32 items = pl.GetPlayItemCount();
    const UInt32 marks = pl.GetMarks()->GetEntryMarkCount();
    if (items == 0 || markId >= marks)
        return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);

    // 1. The start at entry mark markId.
    UInt32 item = 0, time = 0;
    UInt32 startResult = pl.GetEntryMarkPosition(markId, &item, &time);
    EntryPointInfo ep{};
    if (startResult == 0) startResult = LocatePoint(real, item, time, start, &ep);
    if (startResult == 0 && start->position == kInside) {
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(item);
        const UInt32 packets = clip.GetNumberOfSourcePackets();
        const UInt32 stcCount = clip.GetStcCount();
        {
            UInt8 inside = 0;
            // A start at the beginning of a later sequence cuts at that sequence's first packet.
            // The entry search with the packet before it yields the last entry point that stays.
            if (time == ep.stcStart) {
                if (start->stcId != 0) {
                    StcRecord stc{};
                    startResult = clip.GetStcInfo(start->stcId, &stc);
                    start->divisionSpn = stc.spnStcStart;
                    if (startResult == 0 && stc.spnStcStart > 0)
                        startResult = clip.SearchEntryBySpn(stc.spnStcStart - 1, &start->epIndex);
                } else {
                    // At the start of the first sequence nothing of the clip stays in front of the
                    // cut, so its file can be deleted or lose its head without a new front part.
                    start->position = kAtStart;
                    start->divisionSpn = 0;
                }
            } else if (start->stcId + 1 == stcCount && time == ep.stcEnd) {
                // At the end of the last sequence the cut lies behind the last packet, so this
                // clip loses nothing at its end.
                start->divisionSpn = packets;
                start->position = kAtEnd;
            } else if ((time & ~0xffu) == (ep.pts & ~0xffu)) {
            } else if ((startResult = clip.IsTimeInsideStc(start->stcId, time, &inside)) == 0 && inside != 0) {
                // A time in the same step of 256 ticks as the entry point, such as 0x12345 and
                // 0x12380, leaves the index alone. Any other time inside the sequence keeps one
                // entry point more, so that the pictures up to the start remain whole.
                ++start->epIndex;
            }
        }
        if (startResult == 0 && start->divisionSpn == kSpnUnknown) {
            // The front part keeps the entry points up to epIndex and ends where the next one
            // begins. If that one belongs to another sequence, the part ends at that sequence's
            // first packet instead.
            if (start->epIndex + 1 < start->epTotal) {
                EntryPointInfo next{};
                startResult = clip.GetEntryPointInfo(start->epIndex + 1, &next);
                if (startResult == 0 && next.stcIndex == ep.stcIndex) {
                    start->divisionSpn = next.spn;
                } else if (startResult == 0) {
                    StcRecord stc{};
                    startResult = clip.GetStcInfo(next.stcIndex, &stc);
                    start->divisionSpn = stc.spnStcStart;
                }
            } else {
                // Without a further entry point the whole clip would have to stay. The position
                // records this, and the check answers with kStartInLastInterval.
                start->divisionSpn = packets;
                start->position = kNoEntryPoint;
            }
        }
    }

    // 2. The end at entry mark markId + deleteNum, or the last item's OUT time.
    UInt32 endResult = 0;
    if (markId + deleteNum < marks) {
        endResult = pl.GetEntryMarkPosition(markId + deleteNum, &item, &time);
    } else {
        // Fewer marks than asked for is no error: the range then runs to the OUT time of the last
        // item.
        item = items - 1;
        UInt32 in = 0;
        endResult = pl.GetPlayItemTimes(item, &in, &time);
    }
    if (endResult == 0) endResult = LocatePoint(real, item, time, end, &ep);
    if (endResult == 0 && end->position == kInside) {
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(item);
        const UInt32 stcCount = clip.GetStcCount();
        {
            if (end->stcId == 0 && time == ep.stcStart) {
                // The end lies at the very beginning of its clip, so this clip stays whole and the
                // range ends with what comes before it.
                end->position = kAtStart;
                end->divisionSpn = 0;
            } else if (time == ep.stcEnd) {
                // An end at the close of the last sequence takes the rest of the clip with it. At
                // the close of an earlier sequence the deletion is refused.
                if (end->stcId + 1 == stcCount) {
                    end->divisionSpn = clip.GetNumberOfSourcePackets();
                    end->position = kAtEnd;
                } else {
                    endResult = HDAVC_DB_LOGGED(kDeleteSource, kDeleteNotUpdatable);
                }
            }
        }
        if (endResult == 0 && end->divisionSpn == kSpnUnknown) {
            // The part after the cut begins at the entry point found for the end time. If that is
            // the clip's first one, nothing in front of it can go, and the check answers with
            // kNothingRemoved.
            if (end->epIndex == 0) {
                end->divisionSpn = 0;
                end->position = kNoEntryPoint;
            } else {
                end->divisionSpn = ep.spn;
            }
        }
    }

    // 3. Alignment: the start rounds up, the end down.
    hdAvcIfo_Config* config = mp_db->GetConfig();
    // Files are cut at multiples of this unit. A missing configuration or a setting of 0 gives 32
    // packets, which also keeps the remainders below from dividing by zero.
    const UInt32 unit = config != nullptr && config->GetAlignmentPacket() != 0 ? config->GetAlignmentPacket() : 32;
    // Both roundings shrink the removed range, so no packet that must stay is lost. With a unit of
    // 32 a start at 100 goes up to 128 and an end at 200 goes down to 192; 96 would stay 96.
    if (start->divisionSpn != kSpnUnknown)
        start->alignedSpn = start->divisionSpn % unit == 0 ? start->divisionSpn
                                                           : start->divisionSpn - start->divisionSpn % unit + unit;
    if (end->position == kAtEnd) {
        // Nothing follows the clip's last packet, so this end is not rounded, and the padding at
        // the end point comes to 0 packets.
        end->alignedSpn = end->divisionSpn;
    } else if (end->divisionSpn != kSpnUnknown) {
        end->alignedSpn = end->divisionSpn - end->divisionSpn % unit;
    }
    // A start past the clip's last packet (the last interval rounded up) keeps the clip whole.
    if (start->position != kNotUpdatableClip && mp_db->IsClipInfoExist(start->playItem)) {
        const UInt32 packets = mp_db->GetClipInfo(start->playItem)->GetNumberOfSourcePackets();
        if (start->alignedSpn > packets) start->alignedSpn = packets;
    }

    // 4. The names after the cut.
    UInt32 named = NewPointName(end, 1);
    if (startResult == 0) startResult = NewPointName(start, 0);
    if (startResult != 0) return HDAVC_DB_LOGGED(kDeleteSource, startResult);
    if (endResult != 0) return HDAVC_DB_LOGGED(kDeleteSource, endResult);
    return named;
}

// ---- the check ----

UInt32 hdAvcIfo_DBTools::CheckDeleteRealChapter(UInt32 real, UInt32 virtualSlot, const DividePoint& start,
                                                const DividePoint& end) {
    using namespace hdavc_db_delete;
    UInt32 rc = 0;
    bool possible = false;
    UInt32 items = 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    // 1. The index and the real playlist.
    if (mp_db->HasIndex() && mp_db->GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
        rc = HDAVC_DB_LOGGED(kDeleteSource, kIndexProhibited);
    else if (pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
        rc = HDAVC_DB_LOGGED(kDeleteSource, kDeleteNotUpdatable);
    // 2. Every clip of the affected items.
    if (rc == 0) {
        // A point on an item's edge leaves that item out. With the start at the OUT time of item 2
        // and the end at the IN time of item 5, the clips of items 3 and 4 are tested.
        const UInt32 first = start.divisionTime == start.outTime ? start.playItem + 1 : start.playItem;
        const bool endAtIn = end.divisionTime == end.inTime;
        // Signed, because an end at the IN time of item 0 gives -1 and the loop must then not run.
        const Int32 last = endAtIn ? static_cast<Int32>(end.playItem) - 1 : static_cast<Int32>(end.playItem);
        for (Int32 i = static_cast<Int32>(first); rc == 0 && i <= last; ++i)
            if (mp_db->IsClipInfoExist(static_cast<UInt32>(i)) &&
                mp_db->GetClipInfo(static_cast<UInt32>(i))->GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
                rc = HDAVC_DB_LOGGED(kDeleteSource, kDeleteNotUpdatable);
    }
    // 3. A clip joined to the range seamlessly.
    if (rc == 0) {
        // With the start at the beginning of its clip, the clip that may lead seamlessly into the
        // range is that of the item before. DeleteRealChapter rewrites such a clip to drop the
        // join, so it must be updatable too.
        const UInt32 joined = start.position == kAtStart ? start.playItem - 1 : start.playItem;
        if ((start.position != kAtStart || start.playItem > 0) && mp_db->IsClipInfoExist(joined)) {
            hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(joined);
            if (clip.IsCC5() != 0 && clip.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
                rc = HDAVC_DB_LOGGED(kDeleteSource, kDeleteNotUpdatable);
        }
    }
    // 4. Entry points on the far side.
    if (rc == 0 && start.position == kNoEntryPoint) rc = HDAVC_DB_LOGGED(kDeleteSource, kStartInLastInterval);
    if (rc == 0 && end.position == kNoEntryPoint) rc = HDAVC_DB_LOGGED(kDeleteSource, kNothingRemoved);
    if (rc == 0) items = pl.GetPlayItemCount();
    // 5. Something is removed.
    if (rc == 0 && start.position != kNotUpdatableClip && end.position != kNotUpdatableClip) {
        if (same_clip(start.oldName, end.oldName)) {
            // Within one clip at least one aligned unit has to go. A start at 100 and an end at
            // 150 both come to 128, so nothing would be cut and the deletion is refused.
            if (end.alignedSpn > start.alignedSpn) possible = true;
        } else {
            // With different clips at the two points, a further clip between them is removed
            // whole, which is enough to make the deletion worthwhile even if neither point's own
            // clip can lose anything.
            bool third = false;
            for (UInt32 i = start.playItem + 1; i < end.playItem && !third; ++i) {
                char name[6] = {};
                if (pl.GetClipName(i, name) == 0 && !same_clip(name, start.oldName) && !same_clip(name, end.oldName))
                    third = true;
            }
            possible = start.position == kAtStart || start.epIndex + 1 < start.epTotal || end.epIndex != 0 ||
                       end.position == kAtEnd || third;
        }
        if (!possible) rc = HDAVC_DB_LOGGED(kDeleteSource, kNothingRemoved);
    }
    // 6. Room for the item split in two.
    if (rc == 0 && start.playItem == end.playItem && start.divisionTime != start.inTime &&
        end.divisionTime != end.outTime && items >= 999)
        rc = HDAVC_DB_LOGGED(kDeleteSource, kItemsFull), possible = false;
    // 7. The playlists that show the range keep fewer than 1000 items.
    if (rc == 0 && mp_db->IsPlayListExist(virtualSlot) && virtualSlot != real) {
        // Taking a stretch out of the middle of an item leaves two items behind. A playlist that
        // shows the range can therefore grow, and it is tested here while nothing has been cut
        // yet.
        UInt8 touched = 0;
        rc = CheckItemCountAfterDelete(real, start, end, virtualSlot, &touched);
        if (rc != 0) possible = false;
    }
    if (rc == 0) {
        // The same test for the other titles of type 2, each loaded into the work slot for its
        // turn.
        const UInt32 walked = ForEachOtherType2Title(virtualSlot, [&](UInt32) {
            UInt8 touched = 0;
            return CheckItemCountAfterDelete(real, start, end, kWorkPlayList, &touched);
        });
        if (walked != 0) rc = walked, possible = false;
    }
    // 8. Room in the invalid clip list for the names the cut retires.
    if (mp_db->HasIndex() && mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetInvalidClipCount() + 2 >= 8001)
        rc = HDAVC_DB_LOGGED(kDeleteSource, kInvalidListFull), possible = false;
    // 9. Removed material shown elsewhere in the real playlist.
    if (rc == 0 && possible) {
        // An item outside the range may show the same stretch of a clip. The cut takes that
        // stretch out of the stream file, so the item would point at material that is gone.
        UInt8 shared = 0;
        rc = CheckClipSharing(real, start, end, &shared);
        if (rc == 0 && shared != 0) rc = HDAVC_DB_LOGGED(kDeleteSource, kDeleteNotUpdatable);
        if (rc != 0) possible = false;
    }
    // 10. The stream folder.
    hdAvcIfo_File& f = *mp_db->GetFile();
    const UInt32 cd = f.ChdirWithChk(f.GetStreamPath());
    if (rc == 0 && cd != 0) rc = HDAVC_DB_LOGGED(kDeleteSource, cd), possible = false;
    // Catches what passed every test without being found possible. A point in a clip that may not
    // be updated ends here, because step 5 is left out for it.
    if (rc == 0 && !possible) rc = HDAVC_DB_LOGGED(kDeleteSource, kNotPossible);

    hdAvcIfo_Mon::DbgStrLn("***** Check Delete Real Chapter *****");
    hdAvcIfo_Mon::DbgStr("  Delete Possible       : ");
    hdAvcIfo_Mon::DbgDecLn(possible ? 1 : 0);
    dump_points(items, start, end, true);
    return rc;
}

// Loads each title of type 2 from the index table into the work slot and calls step on it, leaving
// out the playlist already held in virtualSlot. A step finds its playlist in the work slot and can
// return an error to end the walk.
template <class Step>
UInt32 hdAvcIfo_DBTools::ForEachOtherType2Title(UInt32 virtualSlot, Step step) {
    using namespace hdavc_db_delete;
    if (!mp_db->HasIndex()) return 0;
    hdAvcIfo_TableOfPLs& table = *mp_db->GetIndex()->GetExtData()->GetTable();
    // Stays empty when virtualSlot holds no playlist, and then no title is left out.
    char own[6] = {};
    if (mp_db->IsPlayListExist(virtualSlot)) std::memcpy(own, mp_db->GetPlayList(virtualSlot)->GetName(), 5);
    UInt32 rc = 0;
    for (UInt32 t = 0; rc == 0 && t < table.TitleCount(); ++t) {
        char name[6] = {};
        UInt8 type = 0;
        if (table.GetTitleEntry(t, name, &type) != 0 || type != 2 || (own[0] != 0 && same_clip(name, own))) continue;
        mp_db->ReleasePlayList(kWorkPlayList);
        if ((rc = mp_db->SetPlayList(kWorkPlayList, name)) != 0) break;
        // The step may empty the playlist and so take its title out of the table. Going back one
        // place works at t = 0 as well: the unsigned index wraps round and the loop's increment
        // brings it back to 0.
        rc = step(t);
        // An emptied playlist left the table: the later entries moved down one place.
        if (rc == 0 && table.FindTitle(name) == hdAvcIfo_TableOfPLs::kNone) --t;
    }
    // The work slot is emptied after errors too. The result of the release counts just when the
    // walk itself succeeded.
    const UInt32 released = mp_db->IsPlayListExist(kWorkPlayList) ? mp_db->ReleasePlayList(kWorkPlayList) : 0;
    return rc != 0 ? HDAVC_DB_LOGGED(kDeleteSource, rc) : released;
}

// ---- play items ----

UInt32 hdAvcIfo_DBTools::SplitPlayItemAtPoint(UInt32 n, DividePoint* point, UInt32* count) {
    using namespace hdavc_db_delete;
    if (point == nullptr || count == nullptr) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    // A point at the IN time is already a border between items, so there is nothing to split.
    if (point->divisionTime == point->inTime) return 0;
    if (point->divisionTime == point->outTime) {
        if (point->playItem + 1 >= pl.GetPlayItemCount()) return 0;
        // A point at the OUT time is a border too, but a mark there still belongs to the item in
        // front. It is handed to the IN time of the next item, where the material after the point
        // begins.
        UInt32 in = 0, out = 0;
        UInt32 rc = pl.GetPlayItemTimes(point->playItem + 1, &in, &out);
        if (rc == 0) rc = pl.ChgPlayListMarkEnt(point->playItem, point->divisionTime, point->playItem + 1, in);
        return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, rc);
    }
    // The split gives the playlist one item more, so the clip slots behind it move up as well,
    // from the top down so that none is overwritten before it was passed on. With 5 items and a
    // split in item 2: 4 to 5, 3 to 4, 2 to 3.
    UInt32 rc = SplitPlayItem(n, point->playItem, point->divisionTime);
    if (rc != 0) return rc;
    // The clip slots follow the items: the new second item shares the item's clip.
    for (Int32 s = static_cast<Int32>(*count) - 1; s >= static_cast<Int32>(point->playItem); --s)
        if (mp_db->IsClipInfoExist(static_cast<UInt32>(s)) &&
            (rc = mp_db->ShareClipInfo(static_cast<UInt32>(s), static_cast<UInt32>(s) + 1)) != 0)
            return HDAVC_DB_LOGGED(kDeleteSource, rc);
    // SplitAtPoints compares this count before and after to learn whether a split took place.
    ++*count;
    // The point stays with the first half, which now ends at the division time. This equality
    // later tells that the range begins with the next item.
    point->outTime = point->divisionTime;
    return 0;
}

// ---- stream files ----

UInt32 hdAvcIfo_DBTools::RetireStreamName(const char* name) {
    using namespace hdavc_db_delete;
    if (!mp_db->HasIndex()) return 0;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    hdAvcIfo_IndexMakerPriv& maker = *ext.GetMakerPriv();
    char clip[6] = {};
    std::memcpy(clip, name, 5);
    // A clip that has already left the summaries is passed over, so retiring a name again after an
    // interruption does no harm to the sequence. The name is then put on the list of invalid
    // clips.
    const UInt16 at = maker.FindClipEntry(clip);
    UInt32 rc = at != 0xffff ? maker.RemoveClipEntry(at) : 0;
    if (rc == 0) rc = ext.SetClipKind(1, clip);
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, rc);
}

UInt32 hdAvcIfo_DBTools::DeleteStreamFile(const char* name) {
    using namespace hdavc_db_delete;
    if (name == nullptr) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Log::LogEvent(133, pair_of(name, 0), pair_of(name, 2), static_cast<UInt16>(name[4] << 8));
    UInt32 rc = mp_db->GetFile()->Remove(name);
    // A file that is already gone counts as deleted, so that a repeated run still goes on to
    // retire the name.
    if (rc == kDeleteNotFound) rc = 0;
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    return RetireStreamName(name);
}

UInt32 hdAvcIfo_DBTools::DivideStreamFile(const char* oldFile, const char* head, const char* tail, UInt64 tailStart,
                                          UInt64 headSize) {
    using namespace hdavc_db_delete;
    if (oldFile == nullptr || head == nullptr || tail == nullptr)
        return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Log::LogEvent(131, pair_of(oldFile, 3), pair_of(head, 3), pair_of(tail, 3));
    // The offset is logged in units of 2048 bytes, split into a high and a low word: 0x18000000
    // gives 3 and 0.
    hdAvcIfo_Log::LogEvent(132, static_cast<UInt16>(tailStart >> 27), static_cast<UInt16>(tailStart >> 11),
                           static_cast<UInt16>(headSize >> 11));
    hdAvcIfo_File& f = *mp_db->GetFile();
    const char* divided = oldFile;
    UInt64 length = 0;
    UInt32 rc = f.GetFileLength(oldFile, &length);
    if (rc == kDeleteNotFound) {
        // Divided before an interruption: the head took the old file's place.
        divided = head;
        // The head's length is looked up because it tells whether the division still has to be
        // done.
        rc = f.GetFileLength(head, &length);
    }
    if (rc == kDeleteNotFound) {
        // Neither name is there, so nothing is left to divide, and the old name is still retired
        // below.
        rc = 0;
    } else if (rc != 0) {
        return HDAVC_DB_LOGGED(kDeleteSource, rc);
    } else if (tailStart < length) {
        // A file no longer than tailStart is a head already cut, and is not divided again. With a
        // head of 24576 bytes and a tail from 36864 on, the 12288 bytes between them end up in
        // neither part.
        rc = f.Divide(divided, head, tail, tailStart, headSize);
        if (rc == kDeleteNotFound) rc = 0;
        if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    }
    return RetireStreamName(oldFile);
}

UInt32 hdAvcIfo_DBTools::CutoffStreamFile(const char* oldFile, const char* newName, UInt64 offset, UInt64 length,
                                          UInt64 keptSize) {
    using namespace hdavc_db_delete;
    if (oldFile == nullptr || newName == nullptr) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Log::LogEvent(128, pair_of(oldFile, 3), pair_of(newName, 3), static_cast<UInt16>(keptSize >> 11));
    hdAvcIfo_Log::LogEvent(129, static_cast<UInt16>(offset >> 27), static_cast<UInt16>(offset >> 11),
                           static_cast<UInt16>(length >> 11));
    hdAvcIfo_File& f = *mp_db->GetFile();
    hdAvcIfo_Config* config = mp_db->GetConfig();
    const bool pseudo = config != nullptr && config->IsPseudoCutoff();
    UInt32 rc = 0;
    if (std::strcmp(oldFile, newName) != 0) {
        // The rename comes first, so the cut works on the new name. If the old file is not found,
        // an earlier run got this far, and the length test below decides what remains to be done.
        rc = f.Rename(oldFile, newName);
        if (rc == kDeleteNotFound) rc = 0;
        if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    }
    // The emulated cut: the file divided into the two temporary names at the cut.
    char first[16] = {}, second[16] = {};
    // Asks for free numbers 2 and 3, apart from 0 and 1, which the two cut points use. A repeated
    // run asks for the same ones and so looks for the parts the interrupted run left.
    auto temporary = [&](char* name, UInt32 n) {
        UInt32 got = mp_db->HasIndex() ? mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, n)
                                       : kIndexProhibited;
        if (got == 0) f.AppendStreamExt(name);
        return got;
    };
    // Kept apart from the division, so that a repeated run can do this part alone. The unwanted
    // part goes first, then the kept one takes the final name.
    auto finish = [&]() -> UInt32 {
        // A head cut keeps the second part, a tail cut the first.
        const char* dropped = offset != 0 ? second : first;
        const char* kept = offset != 0 ? first : second;
        UInt32 r = f.Remove(dropped);
        if (r == kDeleteNotFound) r = 0;
        if (r == 0) r = f.Rename(kept, newName);
        return r == kDeleteNotFound ? 0 : r;
    };
    UInt64 present = 0;
    rc = f.GetFileLength(newName, &present);
    // The length tells whether the cut was made. A file of 192000 bytes that is to keep 24576 is
    // cut; when the step runs again it finds 24576 and leaves the file alone.
    if (rc == 0 && keptSize < present) {
        rc = f.Cutoff(newName, offset, length);
        // The file layer cannot cut in place, and the configuration allows the emulation. Both
        // parts meet at the cut, so nothing is lost between them until finish drops one.
        if (rc == hdavc_db::kNotSupported && pseudo) {
            const UInt64 p = offset != 0 ? offset : length;
            rc = temporary(first, 2);
            if (rc == 0) rc = temporary(second, 3);
            if (rc == 0) rc = f.Divide(newName, first, second, p, p);
            if (rc == 0) rc = finish();
        }
    } else if (rc == kDeleteNotFound && pseudo) {
        // The final name does not exist although the rename is done: an emulated cut was stopped
        // between dividing and renaming. What is left of it is finished here.
        rc = temporary(first, 2);
        if (rc == 0) rc = temporary(second, 3);
        if (rc == 0) rc = finish();
    } else if (rc == kDeleteNotFound) {
        rc = 0;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    return RetireStreamName(oldFile);
}

// ---- clip information ----

UInt32 hdAvcIfo_DBTools::TruncateClipInfo(const DividePoint& start) {
    using namespace hdavc_db_delete;
    // At the other positions no shortened front part is left: the clip goes altogether or stays as
    // it is.
    if (start.position != kInside && start.position != kNoEntryPoint) return 0;
    if (!mp_db->IsClipInfoExist(start.playItem)) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(start.playItem);
    // The entry points 0 to epIndex stay, which makes epIndex + 1 of them.
    UInt32 rc = clip.TruncateAtEntry(start.epIndex + 1, start.divisionTime);
    if (rc != 0) {
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        return HDAVC_DB_LOGGED(kDeleteSource, rc);
    }
    // The packet count includes the padding that CutStreamFiles writes between the division and
    // the aligned end, so it agrees with the length of the file.
    clip.SetNumberOfSourcePackets(start.alignedSpn);
    // The clip that used to follow seamlessly no longer continues this one, whose end has been cut
    // off.
    clip.ClearCC5();
    clip.Compact();
    char name[6] = {};
    std::memcpy(name, start.newName, 5);
    if ((rc = mp_db->RenameClipInfo(start.playItem, name)) != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return UpdateClipEntry(start.playItem);
}

UInt32 hdAvcIfo_DBTools::CopyGpsInfo(hdAvcIfo_Clpi& from, hdAvcIfo_Clpi& to) {
    using namespace hdavc_db_delete;
    ClipGpsRecord gps{};
    // A result of 0 means that the source has no GPS data, and then there is nothing to copy.
    if (from.GetExtData()->GetMakerPriv()->GetGpsInfo(&gps) == 0) return 0;
    const UInt32 rc = to.GetExtData()->GetMakerPriv()->SetGpsInfo(&gps, 1);
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, rc);
}

UInt32 hdAvcIfo_DBTools::CreateTailClipInfo(UInt32 slot, const DividePoint& end) {
    using namespace hdavc_db_delete;
    if (end.position != kInside && end.position != kNoEntryPoint) return 0;
    // There are two ways to call this. With the spare slot, the end item's own clip is the source
    // and the new clip is built in the spare slot. With any other slot, that slot holds the source
    // and the new clip is built directly in the end item's slot.
    const UInt32 target = slot == kSpareClipSlot ? kSpareClipSlot : end.playItem;
    const UInt32 sourceSlot = slot == kSpareClipSlot ? end.playItem : slot;
    if (!mp_db->IsClipInfoExist(sourceSlot)) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Clpi* source = mp_db->GetClipInfo(sourceSlot);
    // The source stays alive while its slot is released: another slot shares it, or the
    // spare slot holds it meanwhile.
    bool parked = false;
    if (target != kSpareClipSlot) {
        bool shared = false;
        // Looks for another slot with the very same clip object. If one is found, releasing the
        // target slot cannot end the source's life.
        for (UInt32 s = 0; s < mp_db->GetClipInfoTableSize() && !shared; ++s)
            shared = s != target && mp_db->IsClipInfoExist(s) && mp_db->GetClipInfo(s) == source;
        if (!shared) {
            UInt32 rc = mp_db->ShareClipInfo(target, kSpareClipSlot);
            if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
            parked = true;
        }
        mp_db->ReleaseClipInfo(target);
    }
    // 1. The source's seamless information.
    SeamlessInfo seamless{};
    const UInt32 seamlessValid = source->GetSeamlessInfo(&seamless);
    // 2. The new clip.
    char name[6] = {};
    std::memcpy(name, end.newName, 5);
    // The new clip is created with room for the largest case, since it is not yet known how much
    // the tail holds. Compact gives back what was not needed once everything is in.
    ClpiParam param = hdAvcIfo_Clpi::DefaultParam();
    param.stcCapacity = 255;
    param.streamMax[0] = 1;
    param.streamMax[1] = 4;
    param.streamMax[2] = 2;
    param.streamMax[3] = 2;
    param.epCoarseCapacity = 0x6000;
    param.epFineCapacity = 180000;
    // A source with faces: a face table of 100 entries (more when the source holds more),
    // with the source's flags, so that the tail's faces fit.
    FaceTableInfo sourceFaces{};
    if (source->GetExtData()->GetMakerPriv()->GetFaceTableInfo(&sourceFaces) == 0 && sourceFaces.numOfFaces > 0) {
        const UInt32 faceCapacity = sourceFaces.numOfFaces > 100 ? sourceFaces.numOfFaces : 100;
        // The first four bytes of the private area carry the face capacity, the 16 bytes after
        // them the flags. A source with 30 faces gives a table of 100, one with 250 a table of
        // 250.
        std::memcpy(param.makerPrivate, &faceCapacity, 4);
        std::memcpy(param.makerPrivate + 4, sourceFaces.flags, 16);
    }
    UInt32 built = target;
    if (target == kSpareClipSlot && parked) built = kSpareClipSlot;
    UInt32 rc = 0;
    // A clip left in the spare slot by an earlier call has to go before a new one is created
    // there.
    if (target == kSpareClipSlot && mp_db->IsClipInfoExist(kSpareClipSlot)) rc = mp_db->ReleaseClipInfo(kSpareClipSlot);
    if (rc == 0) rc = mp_db->CreateClipInfo(built, name, &param);
    if (rc != 0) {
        if (parked) mp_db->ReleaseClipInfo(kSpareClipSlot);
        return HDAVC_DB_LOGGED(kDeleteSource, rc);
    }
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(built);
    // 3. Application type, recording rate, the seamless join.
    clip.SetApplicationType(source->GetApplicationType());
    clip.SetTsRecordingRate(source->GetTsRecordingRate());
    // The tail contains the old clip's end, so it also takes over the seamless join to the clip
    // that follows. The front part gives the join up in TruncateClipInfo.
    if (source->IsCC5() != 0) rc = clip.SetCC5(source->GetFollowingClipName());
    // 4. The STC sequences from the end's on, their starts moved by the cut.
    for (UInt32 s = end.stcId; rc == 0 && s < source->GetStcCount(); ++s) {
        StcRecord stc{};
        UInt32 index = 0;
        rc = source->GetStcInfo(s, &stc);
        if (rc == 0) {
            // Packet numbers count from the tail's first packet. With the cut at 192 a sequence
            // that began at packet 1000 now begins at 808, and the one that contains the end
            // begins at 0.
            stc.spnStcStart = s == end.stcId || stc.spnStcStart <= end.alignedSpn ? 0 : stc.spnStcStart - end.alignedSpn;
            rc = clip.AddSTCInfo(&index, stc);
        }
    }
    // 5. The program's streams.
    for (UInt32 kind = 1; rc == 0 && kind <= 4; ++kind) {
        ProgramStream stream{};
        UInt32 index = 0;
        // The number of streams is not asked for: the first index that GetStream refuses ends the
        // list of this kind.
        for (UInt32 k = 0; rc == 0 && source->GetStream(kind, k, &stream) == 0; ++k)
            rc = clip.AddStream(kind, &index, stream);
    }
    if (rc == 0) {
        hdAvcIfo_ProgramInfoExt& ext = *source->GetExtData()->GetProgramInfoExt();
        ProgramStreamExt video{};
        if (ext.GetStreamAt(1, 0, &video) == 0) rc = clip.SetStreamCodingInfo(video);
    }
    // 6. The entry points from the end's on: each advances the packet count.
    if (rc == 0) clip.SetNumberOfSourcePackets(end.divisionSpn - end.alignedSpn);
    for (UInt32 e = end.epIndex; rc == 0 && e < end.epTotal; ++e) {
        EpEntryRecord record{};
        rc = source->GetEntryRecord(e, &record);
        if (rc == 0) rc = clip.AddEntryPoints(&record, 1);
    }
    // 8. A cut after the sequence's first entry point starts the sequence at the end time.
    if (rc == 0 && end.epIndex > 0) {
        EntryPointInfo before{};
        // If the entry point before belongs to an earlier sequence, the tail holds this sequence
        // from its beginning and its start time stays.
        if (source->GetEntryPointInfo(end.epIndex - 1, &before) == 0 && before.stcIndex == end.stcId)
            rc = clip.SetStcStartTime(end.divisionTime, 0);
    }
    // 9. Header bytes, GPS, seamless information, the reserved area.
    if (rc == 0) {
        UInt8 reserved[hdAvcIfo_Clpi::kReservedAreaSize] = {};
        UInt8 header[12] = {};
        if (source->GetHeaderReserved(header) == 0) clip.SetHeaderReserved(header);
        rc = CopyGpsInfo(*source, clip);
        // The face entries from the one at the end point on.
        FaceTableInfo faces{};
        UInt16 from = 0;
        hdAvcIfo_ClpiMakerPriv& sourceData = *source->GetExtData()->GetMakerPriv();
        if (rc == 0 && sourceData.GetFaceTableInfo(&faces) == 0 && faces.numOfFaces > 0 &&
            sourceData.FindFaceEntry(static_cast<UInt8>(end.stcId), end.divisionTime, &from) == 0 &&
            from < faces.numOfFaces)
            rc = CopyFaceEntries(*source, clip, faces, from, faces.numOfFaces - from);
        if (rc == 0 && seamlessValid != 0) rc = clip.SetSeamlessInfo(&seamless, seamlessValid);
        if (rc == 0 && source->GetReservedArea(reserved) == 0) rc = clip.SetReservedArea(reserved);
        clip.Compact();
    }
    // 10. UPDATED even after an error; the new clip into the end item's slot.
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    // The source may live on through the spare slot alone, so it must not be used after this
    // release.
    if (parked) mp_db->ReleaseClipInfo(kSpareClipSlot);
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    if (built == kSpareClipSlot) {
        // The old clip stayed in the end item's slot until the tail was complete. Now the tail
        // takes its place, and the spare slot becomes free again.
        if ((rc = mp_db->ShareClipInfo(kSpareClipSlot, end.playItem)) != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
        mp_db->ReleaseClipInfo(kSpareClipSlot);
    }
    return UpdateClipEntry(end.playItem);
}

UInt32 hdAvcIfo_DBTools::DivideClipInfos(const DividePoint& start, const DividePoint& end) {
    using namespace hdavc_db_delete;
    if (start.playItem == end.playItem) {
        // The range covers the item from the clip's beginning. If it also reaches the clip's end,
        // no clip information is left to build.
        if (start.position == kAtStart) return end.position == kAtEnd ? 0 : CreateTailClipInfo(kSpareClipSlot, end);
        return TruncateClipInfo(start);
    }
    // The tail is made first, because it reads the entry points and sequences that the truncation
    // then removes from the same clip.
    UInt32 rc = CreateTailClipInfo(start.playItem, end);
    if (rc == 0) rc = TruncateClipInfo(start);
    return rc;
}

// ---- steps the deletion and its replay share ----

UInt32 hdAvcIfo_DBTools::DeleteRangeMarks(UInt32 real, UInt32 markId, UInt32 deleteNum) {
    using namespace hdavc_db_delete;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    for (UInt32 k = 0; k < deleteNum; ++k) {
        // The same number is used in each round, as the later marks move down after a deletion.
        // With markId 2 and three chapters, the marks that were 2, 3 and 4 go.
        const Int32 at = pl.GetEntryMarkIndex(markId);
        if (at < 0) break;
        if (UInt32 rc = pl.DelPlayListMark(static_cast<UInt32>(at)); rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    }
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return 0;
}

UInt32 hdAvcIfo_DBTools::SplitAtPoints(UInt32 real, DividePoint* s, DividePoint* e, UInt32* items) {
    using namespace hdavc_db_delete;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    const UInt32 before = *items;
    UInt32 rc = SplitPlayItemAtPoint(real, s, items);
    if (rc != 0) return rc;
    // A split at the start puts one more item in front of the end point, even when both points lay
    // in the same item. With both in item 3, the start stays in 3 and the end is now in 4.
    if (*items != before && (rc = pl.GetPlayItemTimes(++e->playItem, &e->inTime, &e->outTime)) != 0)
        return HDAVC_DB_LOGGED(kDeleteSource, rc);
    const UInt32 beforeEnd = *items;
    // Continuing that case, the split at the end moves the end point to item 5, so the range is
    // exactly item 4: the start lies at its item's OUT time and the end at its item's IN time.
    if ((rc = SplitPlayItemAtPoint(real, e, items)) != 0) return rc;
    if (*items != beforeEnd) {
        // The end's item is now the second part, which begins at the end time.
        ++e->playItem;
        e->inTime = e->divisionTime;
        pl.GetPlayItemTimes(e->playItem, &e->inTime, &e->outTime);
    }
    return 0;
}

UInt32 hdAvcIfo_DBTools::JoinAfterRange(UInt32 real, UInt32 after, UInt32 items) {
    using namespace hdavc_db_delete;
    // The range reached the end of the playlist, so no item follows it. Both after and items count
    // the range's own items, so this has to run before they are removed.
    if (after >= items) return 0;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    PlayItemDesc desc{};
    PlayItemDescExt ext{};
    UInt32 rc = pl.GetPlayItemGI(after, &desc, &ext);
    if (rc == 0) {
        desc.connectionCondition = 1;
        rc = pl.SetPlayItemGI(after, &desc, &ext);
    }
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, rc);
}

// ---- the deletion ----

UInt32 hdAvcIfo_DBTools::CutStreamFiles(const DividePoint& s, const DividePoint& e) {
    using namespace hdavc_db_delete;
    hdAvcIfo_File& f = *mp_db->GetFile();
    // The steps below use bare file names, so the stream folder has to be the current one.
    UInt32 rc = f.ChdirWithChk(f.GetStreamPath());
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    // The packet counts come from the clip information in its old state. The files are therefore
    // cut before TruncateClipInfo and CreateTailClipInfo change it.
    auto packets = [&](UInt32 item) {
        return mp_db->IsClipInfoExist(item) ? mp_db->GetClipInfo(item)->GetNumberOfSourcePackets() : 0;
    };
    // Widened before the multiplication: 30000000 packets make 5760000000 bytes, which no longer
    // fits in 32 bits.
    auto bytes = [](UInt32 n) { return static_cast<UInt64>(n) * kDeleteSourcePacketBytes; };
    // Each stream-file step counted, for the test seam that stops the work after some.
    UInt32 steps = 0;
    auto step = [&](auto run) -> UInt32 {
        // With a limit of 2 the second step still runs and then reports the stop, and a limit of 0
        // stops before the first one. A step that fails returns its own error instead.
        if (m_streamStepLimit != kNoStreamStepLimit && steps >= m_streamStepLimit) return kStreamStepsStopped;
        const UInt32 r = run();
        ++steps;
        return r == 0 && steps == m_streamStepLimit ? kStreamStepsStopped : r;
    };
    auto padStart = [&] {
        // Fills the end of the front file from the last wanted packet up to the aligned cut: 28
        // packets from 100 on when 100 was rounded up to 128.
        return step([&] { return PaddingAlignmentArea(s.newName, s.divisionSpn, s.alignedSpn - s.divisionSpn); });
    };
    // Fills the beginning of the tail file, where rounding down left packets of the removed range:
    // 8 packets when 200 was rounded down to 192.
    auto padEnd = [&] { return step([&] { return PaddingAlignmentArea(e.newName, 0, e.divisionSpn - e.alignedSpn); }); };
    auto deleteFile = [&](const char* name) { return step([&] { return DeleteStreamFile(name); }); };
    auto headCut = [&](const DividePoint& p, UInt32 n) {
        // Cuts the first alignedSpn packets off the file. The last argument is the size that must
        // remain, by which CutoffStreamFile tells whether the work is already done.
        return step([&] { return CutoffStreamFile(p.oldName, p.newName, 0, bytes(p.alignedSpn), bytes(n - p.alignedSpn)); });
    };
    auto tailCut = [&](const DividePoint& p, UInt32 n) {
        return step([&] {
            return CutoffStreamFile(p.oldName, p.newName, bytes(p.alignedSpn), bytes(n - p.alignedSpn),
                                    bytes(p.alignedSpn));
        });
    };
    if (s.position == kNotUpdatableClip || e.position == kNotUpdatableClip) return 0;
    if (same_clip(s.oldName, e.oldName)) {
        const UInt32 n = packets(s.playItem);
        // Both points lie in one clip. Depending on which ends of it are reached, the file is
        // deleted, loses its head, loses its tail, or is divided into two files with the middle
        // left out.
        if (s.position == kAtStart && e.position == kAtEnd) return deleteFile(s.oldName);
        if (s.position == kAtStart) {
            rc = headCut(e, n);
            return rc != 0 ? rc : padEnd();
        }
        if (e.position == kAtEnd) {
            rc = tailCut(s, n);
            return rc != 0 ? rc : padStart();
        }
        rc = step([&] { return DivideStreamFile(s.oldName, s.newName, e.newName, bytes(e.alignedSpn), bytes(s.alignedSpn)); });
        if (rc == 0) rc = padStart();
        if (rc == 0) rc = padEnd();
        return rc;
    }
    const UInt32 n = packets(s.playItem);
    // The points lie in different clips, so the start's file keeps its front and the end's file
    // keeps its back. At the position kAtEnd the start's file is not touched.
    if (s.position == kAtStart) rc = deleteFile(s.oldName);
    else if (s.position == kInside || s.position == kNoEntryPoint) rc = tailCut(s, n);
    // Where nothing was cut, the division and the aligned packet are equal and the length passed
    // here is 0.
    if (rc == 0) rc = padStart();
    if (rc != 0) return rc;
    const UInt32 m = packets(e.playItem);
    // The range covers this clip up to its end, so the whole file goes. At kAtStart the clip lies
    // behind the range and keeps its file.
    if (e.position == kAtEnd) rc = deleteFile(e.oldName);
    else if (e.position == kInside || e.position == kNoEntryPoint) rc = headCut(e, m);
    if (rc == 0) rc = padEnd();
    return rc;
}

// Steps 1 to 3 work out the range and can still refuse. From the journal entry on, each return
// goes through done(), and the order matters: marks, stream files, play items, clip information,
// then the other playlists and the index.
UInt32 hdAvcIfo_DBTools::DeleteRealChapter(UInt32 real, UInt32 virtualSlot, UInt32 markId, UInt32 deleteNum,
                                           UInt8 journal) {
    using namespace hdavc_db_delete;
    // 1.
    hdAvcIfo_Log::LogEvent(130, static_cast<UInt16>(((virtualSlot << 8 | real << 12) & 0xff00) | journal),
                           static_cast<UInt16>(markId), static_cast<UInt16>(deleteNum));
    if (!mp_db->IsPlayListExist(real)) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    UInt32 items = pl.GetPlayItemCount();
    const bool hasVirtual = mp_db->IsPlayListExist(virtualSlot) && virtualSlot != real;
    // Kept for the last step, which updates the virtual playlist's index entry if its duration has
    // changed by then.
    const UInt64 virtualDuration = hasVirtual ? mp_db->GetPlayList(virtualSlot)->GetTotalDuration() : 0;
    const bool journalOn = journal != 0 && mp_backup != nullptr;
    // 2.
    DividePoint s{}, e{};
    // The points are taken from the marks, so this has to come before step 5 deletes them.
    UInt32 rc = GetDividePoints(real, markId, deleteNum, &s, &e);
    if (rc == 0) rc = CheckDeleteRealChapter(real, virtualSlot, s, e);
    if (rc != 0) return rc;
    // 3. No write-protected chapter.
    for (UInt32 k = 0; k < deleteNum; ++k) {
        // The marks are all still there, so the number goes up with k, unlike in DeleteRangeMarks.
        const Int32 at = pl.GetEntryMarkIndex(markId + k);
        bool isProtected = false;
        if (at >= 0) pl.GetExtData()->GetMarkExt()->GetWriteProtectFlag(static_cast<UInt32>(at), &isProtected);
        if (isProtected) return HDAVC_DB_LOGGED(kDeleteSource, kDeleteNotUpdatable);
    }
    // 4.
    if (journalOn) {
        // The replay cannot work out the positions again, because it does not read the clip
        // information. It depends on what is recorded here before the first change.
        const UInt32 words[2] = {e.position, mp_db->GetConfig()->GetVirtualPLVideoReso()};
        mp_backup->DeleteRealChapter(markId, deleteNum, s.position, words);
    }
    auto done = [&](UInt32 result) {
        // A step that fails may have changed something already, so the index is set to updated
        // after errors as well.
        if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        return result;
    };
    // 5. The chapters' marks.
    if ((rc = DeleteRangeMarks(real, markId, deleteNum)) != 0) return done(rc);
    // 6-7. The stream files.
    if ((rc = CutStreamFiles(s, e)) != 0) return done(rc);
    // 8. The play items split at both points.
    if ((rc = SplitAtPoints(real, &s, &e, &items)) != 0) return done(rc);
    // 9.
    hdAvcIfo_Mon::DbgStrLn("***** Delete Real Chapter *****");
    dump_points(items, s, e, true);
    // 10. Clip information.
    rc = same_clip(s.oldName, e.oldName) ? DivideClipInfos(s, e) : TruncateClipInfo(s);
    if (rc == 0 && !same_clip(s.oldName, e.oldName)) rc = CreateTailClipInfo(kSpareClipSlot, e);
    if (rc != 0) return done(rc);
    // 11. Two temporary names for the clips joined to the range.
    ClipRenameRecord renames[2] = {};
    hdAvcIfo_IndexMakerPriv* maker = mp_db->HasIndex() ? mp_db->GetIndex()->GetExtData()->GetMakerPriv() : nullptr;
    // Free numbers 2 and 3 are asked for, so the two records never share a name.
    for (UInt32 k = 0; k < 2 && maker != nullptr; ++k)
        if ((rc = maker->GetFreeClipNumber(renames[k].tempName, 2 + k)) != 0) return done(HDAVC_DB_LOGGED(kDeleteSource, rc));
    // 12. A clip joined seamlessly to the range: written under a temporary name first (a
    // damaged one is replaced by a fresh clip information), its own name given back below.
    auto unjoin = [&](UInt32 slot, ClipRenameRecord& record, const char* following) -> UInt32 {
        if (!mp_db->IsClipInfoExist(slot) || maker == nullptr) return 0;
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
        // A damaged clip is dealt with before the join is looked at. One without a seamless join
        // needs no rewriting and keeps its name, and its record stays unused.
        if (clip.GetStatus()->GetStatus() == hdAvcIfo_Status::kIllegalData) return BindClipToTempName(slot, &record);
        if (clip.IsCC5() == 0) return 0;
        UInt32 r = 0;
        // With a name given the clip stays joined, but to that clip; without one it loses the
        // join.
        if (following != nullptr) r = clip.SetCC5(following);
        else clip.ClearCC5();
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        RenameClipToTempName(slot, &record);
        return r == 0 ? 0 : HDAVC_DB_LOGGED(kDeleteSource, r);
    };
    if (s.position != kAtStart || s.playItem > 0)
        rc = unjoin(s.position == kAtStart ? s.playItem - 1 : s.playItem, renames[0], nullptr);
    if (rc == 0 && s.position == kInside) {
        // The start's clip now has a new name, and the clip in front of it may still name the old
        // one as its successor. The walk goes back to the nearest slot with a different clip and
        // passes that one the new name.
        for (Int32 slot = static_cast<Int32>(s.playItem) - 1; slot >= 0; --slot) {
            if (!mp_db->IsClipInfoExist(static_cast<UInt32>(slot))) continue;
            const char* name = mp_db->GetClipInfo(static_cast<UInt32>(slot))->GetName();
            if (same_clip(name, s.oldName) || same_clip(name, s.newName) || same_clip(name, renames[0].tempName)) continue;
            char head[6] = {};
            std::memcpy(head, s.newName, 5);
            rc = unjoin(static_cast<UInt32>(slot), renames[1], head);
            break;
        }
    }
    if (rc != 0) return done(rc);
    // 13.
    if ((rc = WriteClipInfosWithRetry()) != 0) return done(rc);
    // The clip information written under the temporary names goes out to the volume before the
    // clips get their own names back.
    mp_db->GetFile()->FlushVolume();
    // 14. The joined clips take their own names again.
    for (UInt32 k = 0; k < 2; ++k) {
        if (renames[k].inUse == 0) continue;
        char name[6] = {};
        std::memcpy(name, renames[k].oldName, 5);
        if ((rc = mp_db->RenameClipInfo(renames[k].slot, name)) != 0) return done(HDAVC_DB_LOGGED(kDeleteSource, rc));
        // Updated again, so that the second write below stores the clip under its own name.
        mp_db->GetClipInfo(renames[k].slot)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        if (k == 0 && (rc = UpdateClipEntry(renames[k].slot)) != 0) return done(rc);
    }
    // 15. The item after the range joins without seamlessness.
    const bool endAtIn = e.divisionTime == e.inTime;
    // After the split the end usually lies at its item's IN time, and that item is the first to
    // stay. If no split took place at the end, the item after it is the first.
    const UInt32 after = endAtIn ? e.playItem : e.playItem + 1;
    if ((rc = JoinAfterRange(real, after, items)) != 0) return done(rc);
    // 16. The clips that may not be updated.
    UInt32 ngClips[32] = {};
    // One bit for each slot: slot 37 is bit 5 of word 1. The state is recorded before the loop
    // below releases slots, and the journal keeps the same 128 bytes for the replay.
    for (UInt32 c = 0; c < kUpdatableSlots; ++c)
        if (mp_db->CheckClipUpdatable(c) != 0) ngClips[c / 32] |= 1u << (c % 32);
    if (journalOn) {
        UInt8 table[128];
        std::memcpy(table, ngClips, sizeof table);
        mp_backup->NgClipTable(sizeof table, table);
    }
    // 17. The play items of the range go, with what only they showed.
    const UInt32 first = s.divisionTime == s.outTime ? s.playItem + 1 : s.playItem;
    const Int32 last = endAtIn ? static_cast<Int32>(e.playItem) - 1 : static_cast<Int32>(e.playItem);
    for (Int32 round = 0; rc == 0 && static_cast<Int32>(first) + round <= last; ++round) {
        // Each removal moves the next item down to first, but the clip slots stay in place until
        // step 18. In round 2 with first = 4 the item is number 4 and its clip is in slot 6.
        const UInt32 slot = first + static_cast<UInt32>(round);
        PlayItemDesc desc{};
        if ((rc = pl.GetPlayItemGI(first, &desc)) != 0) break;
        // The files of the clips at the two points were already cut in step 7. Any other clip of
        // the range loses its files here, unless its bit says that it may not be updated.
        if (!same_clip(desc.clipName, s.oldName) && !same_clip(desc.clipName, e.oldName)) {
            if (slot >= 32 * 32 || (ngClips[slot / 32] >> (slot % 32) & 1) == 0) {
                rc = RemoveClipOfPlayItem(real, first);
                // The file may have gone in an earlier, interrupted run, and the loop then goes
                // on.
                if (rc == kDeleteNotFound) rc = 0;
                if (rc != 0) break;
            }
            if (mp_db->IsClipInfoExist(slot)) mp_db->ReleaseClipInfo(slot);
        }
        char name[6] = {};
        std::memcpy(name, desc.clipName, 5);
        // Playlists that show the range are corrected by clip name, sequence and times, so the
        // stretch is taken out wherever they show it.
        if (hasVirtual && (rc = RemoveClipFromPlayList(virtualSlot, name, desc.refToStcId, desc.inTime, desc.outTime,
                                                       true)) != 0)
            break;
        rc = ForEachOtherType2Title(virtualSlot, [&](UInt32) {
            const UInt64 duration = mp_db->GetPlayList(kWorkPlayList)->GetTotalDuration();
            UInt32 r = RemoveClipFromPlayList(kWorkPlayList, name, desc.refToStcId, desc.inTime, desc.outTime, true);
            // The removal can leave the work slot without a playlist, so there may be nothing left
            // to write. Otherwise the earlier duration tells whether the playlist was changed.
            if (r == 0 && mp_db->IsPlayListExist(kWorkPlayList)) r = FlushWorkPlayListIfChanged(duration);
            return r;
        });
        if (rc == 0) rc = RemovePlayItem(real, first, true);
    }
    if (rc != 0) return done(rc);
    // 18. The clip slots follow the items again.
    const UInt32 count = pl.GetPlayItemCount();
    const UInt32 removed = last >= static_cast<Int32>(first) ? static_cast<UInt32>(last) - first + 1 : 0;
    // With first = 4, two items removed and 8 left, slot 6 goes to 4, 7 to 5, 8 to 6 and 9 to 7.
    // Going upwards, each slot is read before it is overwritten.
    for (UInt32 l = first; l < count; ++l)
        if (mp_db->IsClipInfoExist(l + removed) && (rc = mp_db->ShareClipInfo(l + removed, l)) != 0)
            return done(HDAVC_DB_LOGGED(kDeleteSource, rc));
    // The slots behind the last item still hold clips that were moved down, and these are released
    // here.
    for (UInt32 c = count; c < mp_db->GetClipInfoTableSize(); ++c)
        if (mp_db->IsClipInfoExist(c)) mp_db->ReleaseClipInfo(c);
    // 19-20. The references to the divided clips.
    if ((rc = RenameDividedClipRefs(real, s, e)) != 0) return done(rc);
    if (hasVirtual && (rc = RenameDividedClipRefs(virtualSlot, s, e)) != 0) return done(rc);
    rc = ForEachOtherType2Title(virtualSlot, [&](UInt32) {
        // The removed stretch is out of the playlist by now. What still names a divided clip lies
        // before or after the cut and has to refer to the front part or the tail.
        UInt32 r = RenameDividedClipRefs(kWorkPlayList, s, e);
        return r != 0 ? r : FlushWorkPlayList();
    });
    if (rc == 0) rc = WriteClipInfosWithRetry();
    if (rc != 0) return done(rc);
    // The temporary clip information files are removed right after this. The files with the final
    // names must be on the volume by then, or an interruption could leave neither.
    mp_db->GetFile()->FlushVolume();
    // 21. The temporary names' clip information files.
    for (UInt32 k = 0; k < 2 && maker != nullptr; ++k) {
        char file[16] = {};
        std::memcpy(file, renames[k].tempName, 5);
        mp_db->GetFile()->AppendClipInfoExt(file);
        const UInt32 removed = mp_db->RemoveClipInfoFile(file);
        // A temporary name that was not needed has no file, so "not found" is accepted.
        if (removed != 0 && removed != kDeleteNotFound) return done(HDAVC_DB_LOGGED(kDeleteSource, removed));
    }
    // 22-23. The summaries of the new names, the retired clip information files.
    IndexClipRecord entries[2] = {};
    for (int side = 0; side < 2; ++side) {
        const DividePoint& p = side == 0 ? s : e;
        // A position other than kInside brought no new name, so its record stays zero in the
        // journal.
        if (p.position != kInside) continue;
        char name[6] = {};
        std::memcpy(name, p.newName, 5);
        const UInt16 at = maker != nullptr ? maker->FindClipEntry(name) : 0xffff;
        // TruncateClipInfo and CreateTailClipInfo entered the new names in the index, so a name
        // not found here means that the index does not fit the clips, and the deletion stops.
        if (at == 0xffff) return done(HDAVC_DB_LOGGED(kDeleteSource, kNotPossible));
        maker->GetClipEntry(at, &entries[side]);
    }
    if (journalOn) {
        mp_backup->UpdateClipInfoEntry(s.position, s.oldName, s.newName, &entries[0], e.position, e.oldName, e.newName,
                                       &entries[1]);
    }
    if (mp_backup != nullptr) mp_backup->DeleteTrashClip();
    if ((rc = RemoveListedClipInfoFiles()) != 0) return done(rc);
    // 24.
    if (hasVirtual) {
        const UInt64 now = mp_db->GetPlayList(virtualSlot)->GetTotalDuration();
        // A duration of 0 means that the deletion emptied the playlist, and its entry is then not
        // updated.
        if (now != virtualDuration && now != 0) {
            if ((rc = UpdatePlayListEntry(virtualSlot)) != 0) return done(rc);
            mp_db->GetPlayList(virtualSlot)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
    }
    return done(0);
}

// ---- the replay on memory ----

UInt32 hdAvcIfo_DBTools::DeleteRealChapterOnMemory(UInt32 real, UInt32 virtualSlot, UInt32 markId, UInt32 deleteNum,
                                                   UInt32 divStart, UInt32 divEnd, const UInt8* clipBitmap) {
    using namespace hdavc_db_delete;
    // 1.
    hdAvcIfo_Mon::DbgStr("#### DeleteRealChapterOnMemory (real:");
    hdAvcIfo_Mon::DbgDec(real);
    hdAvcIfo_Mon::DbgStr("/virtual:");
    hdAvcIfo_Mon::DbgDec(virtualSlot);
    hdAvcIfo_Mon::DbgStr("/mark_id:");
    hdAvcIfo_Mon::DbgDec(markId);
    hdAvcIfo_Mon::DbgStr("/delete_num:");
    hdAvcIfo_Mon::DbgDec(deleteNum);
    hdAvcIfo_Mon::DbgStr("/div_start:");
    hdAvcIfo_Mon::DbgDec(divStart);
    hdAvcIfo_Mon::DbgStr("/div_end:");
    hdAvcIfo_Mon::DbgDec(divEnd);
    hdAvcIfo_Mon::DbgStr(")\r\n");
    hdAvcIfo_Log::LogEvent(134, static_cast<UInt16>(divStart << 8 | divEnd), static_cast<UInt16>(markId),
                           static_cast<UInt16>(deleteNum));
    // 2.
    if (clipBitmap == nullptr) return HDAVC_DB_LOGGED(kDeleteSource, kNotPossible);
    UInt32 ngClips[32] = {};
    // Takes 128 bytes, the layout that the deletion put into the journal: one bit for each clip
    // slot.
    std::memcpy(ngClips, clipBitmap, sizeof ngClips);
    // The replay changes playlists and the index without clip information, as the files may be in
    // any state between old and new. What it would need from the clips comes in through divStart,
    // divEnd and the bitmap.
    mp_db->ReleaseAllClipInfo();
    if (!mp_db->IsPlayListExist(real) || deleteNum == 0) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(real);
    UInt32 items = pl.GetPlayItemCount();
    const UInt32 marks = pl.GetMarks()->GetEntryMarkCount();
    if (items == 0 || markId >= marks) return HDAVC_DB_LOGGED(kDeleteSource, hdavc_db::kBadArgument);
    const bool hasVirtual = mp_db->IsPlayListExist(virtualSlot) && virtualSlot != real;
    const UInt64 virtualDuration = hasVirtual ? mp_db->GetPlayList(virtualSlot)->GetTotalDuration() : 0;
    // 3. The points from the marks, with the positions the journal kept.
    DividePoint s{}, e{};
    UInt32 item = 0, time = 0;
    UInt32 rc = pl.GetEntryMarkPosition(markId, &item, &time);
    // ReadPointItem fills in times and names but no packet numbers, which the steps below do not
    // need.
    if (rc == 0) rc = ReadPointItem(real, item, time, &s);
    if (rc == 0 && markId + deleteNum < marks) {
        rc = pl.GetEntryMarkPosition(markId + deleteNum, &item, &time);
    } else if (rc == 0) {
        UInt32 in = 0;
        item = items - 1;
        rc = pl.GetPlayItemTimes(item, &in, &time);
    }
    if (rc == 0) rc = ReadPointItem(real, item, time, &e);
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    // Set before the names are drawn, because NewPointName takes a new number just for kInside.
    s.position = divStart;
    e.position = divEnd;
    // Drawn with the same arguments as in GetDividePoints, so that with the index in the same
    // state the playlists get the names that the files were given.
    if ((rc = NewPointName(&e, 1)) != 0 || (rc = NewPointName(&s, 0)) != 0) return rc;
    // 4. The marks, the split items.
    if ((rc = DeleteRangeMarks(real, markId, deleteNum)) != 0) return rc;
    if ((rc = SplitAtPoints(real, &s, &e, &items)) != 0) return rc;
    hdAvcIfo_Mon::DbgStrLn("***** Delete Real Chapter *****");
    dump_points(items, s, e, false);
    // 5.
    const bool endAtIn = e.divisionTime == e.inTime;
    const UInt32 after = endAtIn ? e.playItem : e.playItem + 1;
    if ((rc = JoinAfterRange(real, after, items)) != 0) return rc;
    // 6. The range's items: only summaries, no files.
    const UInt32 first = s.divisionTime == s.outTime ? s.playItem + 1 : s.playItem;
    const Int32 last = endAtIn ? static_cast<Int32>(e.playItem) - 1 : static_cast<Int32>(e.playItem);
    for (Int32 round = 0; rc == 0 && static_cast<Int32>(first) + round <= last; ++round) {
        // As in the deletion, the item index stays at first while the bitmap goes by the slot from
        // before the removals.
        const UInt32 slot = first + static_cast<UInt32>(round);
        PlayItemDesc desc{};
        if ((rc = pl.GetPlayItemGI(first, &desc)) != 0) break;
        char name[6] = {};
        std::memcpy(name, desc.clipName, 5);
        if (!same_clip(desc.clipName, s.oldName) && !same_clip(desc.clipName, e.oldName) &&
            (slot >= 32 * 32 || (ngClips[slot / 32] >> (slot % 32) & 1) == 0) && mp_db->HasIndex()) {
            hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
            const UInt16 at = maker.FindClipEntry(name);
            // A clip without a summary entry is passed over, since it may have left the index
            // before the interruption.
            if (at != 0xffff && (rc = maker.RemoveClipEntry(at)) != 0) break;
        }
        // The last argument is false here, and also for RemovePlayItem below, where the deletion
        // passes true.
        if (hasVirtual &&
            (rc = RemoveClipFromPlayList(virtualSlot, name, desc.refToStcId, desc.inTime, desc.outTime, false)) != 0)
            break;
        rc = RemovePlayItem(real, first, false);
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kDeleteSource, rc);
    // 7.
    if ((rc = RenameDividedClipRefs(real, s, e)) != 0) return rc;
    if (hasVirtual && (rc = RenameDividedClipRefs(virtualSlot, s, e)) != 0) return rc;
    if (mp_db->HasIndex()) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    if (hasVirtual) {
        const UInt64 now = mp_db->GetPlayList(virtualSlot)->GetTotalDuration();
        if (now != virtualDuration && now != 0) {
            if ((rc = UpdatePlayListEntry(virtualSlot)) != 0) return rc;
            mp_db->GetPlayList(virtualSlot)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
    }
    return 0;
}
