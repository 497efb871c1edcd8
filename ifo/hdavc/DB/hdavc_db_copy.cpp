// The database tools' chapter copy: a chapter (or a part of it) of one playlist copied or
// moved before an entry mark of another, with the play items copied stream by stream and the
// chapter's mark taken along; the chapter write protection.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_effect_info.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/DB/hdavc_mpls_maker_priv.h"

namespace hdavc_db_copy {
constexpr const char* kCopySource = "./DB/hdAvcIfo_DBTools";
constexpr UInt32 kCopyNoObject = 0xa0100006;
constexpr UInt32 kCopyProtected = 0xa0620003;
constexpr UInt32 kCopyNotTitle = 0xa0800001;
constexpr UInt32 kCopyWrongFormat = 0xa0810007;
constexpr UInt32 kCopyItemsFull = 0xa051000e;
constexpr UInt32 kCopyEntryMarksFull = 0xa0510011;
constexpr UInt32 kCopyEpFull = 0xa0510024;
constexpr UInt32 kCopyClipInfoFull = 0xa0510014;
// Stands for "behind the last item" where an item index is expected. CopyPlayItem turns it into an
// append, and an insertion mark equal to the number of entry marks leaves CheckCopy and CopyLoop
// with this value.
constexpr UInt32 kCopyAppend = 0xffff;
// CheckCopy holds this limit and the two entry point limits against the source range and the whole
// destination together, each clip counted once. The entry point limits equal the capacities that
// CreateTailClipInfo gives a new clip: 180000 fine and 0x6000 = 24576 coarse.
constexpr UInt32 kMaxClipInfoBytes = 0x200000;
constexpr UInt32 kCopyMaxEpFine = 180000;
constexpr UInt32 kCopyMaxEpCoarse = 24576;

bool copy_prohibited(hdAvcIfo_Status* status) { return status->GetStatus() == hdAvcIfo_Status::kProhibitUpdate; }
}  // namespace hdavc_db_copy

// ---- play items and protection ----

UInt32 hdAvcIfo_DBTools::CopyPlayItem(UInt32 src, UInt32 i, UInt32 in, UInt32 out, UInt32 dst, UInt32* position,
                                      UInt8 move) {
    using namespace hdavc_db_copy;
    if (position == nullptr || !mp_db->IsPlayListExist(src) || !mp_db->IsPlayListExist(dst))
        return HDAVC_DB_LOGGED(kCopySource, hdavc_db::kBadArgument);
    // Both references may name the same playlist, so i and *position are corrected below after the
    // insertion and after the deletion.
    hdAvcIfo_Mpls& source = *mp_db->GetPlayList(src);
    hdAvcIfo_Mpls& destination = *mp_db->GetPlayList(dst);
    PlayItemDesc desc{};
    PlayItemDescExt ext{};
    UInt32 rc = HDAVC_DB_LOGGED(kCopySource, source.GetPlayItemGI(i, &desc, &ext));
    if (rc != 0) return rc;
    // The rest of the descriptor is taken over, but the new item has another neighbour in front of
    // it than the source item had, so it joins without seamlessness.
    desc.connectionCondition = 1;
    desc.inTime = in;
    desc.outTime = out;
    // An append passes the pointer itself: the stream entries below are added at *position, so the
    // append value must have given way to the new item's index by then.
    rc = *position == kCopyAppend ? destination.AddPlayItemGI(position, &desc, &ext)
                                  : destination.InsPlayItemGI(*position, &desc, &ext);
    if (rc != 0) return rc;
    // An insertion at or before item i of the same playlist pushes that item one place on. With i
    // = 4 and *position = 2 the source item is now item 5, and its streams are read from there.
    if (src == dst && i >= *position) ++i;
    const Int32 streams = source.GetNumOfStreams(i);
    if (streams < 0) return hdavc_db::kSearchInconsistent;
    for (Int32 j = 0; j < streams && rc == 0; ++j) {
        StreamInfo stream{};
        rc = HDAVC_DB_LOGGED(kCopySource, source.GetSTNEntry(i, 0, static_cast<UInt32>(j), &stream));
        if (rc == 0) rc = HDAVC_DB_LOGGED(kCopySource, destination.AddSTNEntry(*position, &stream));
    }
    if (rc == 0 && move != 0) {
        // A move deletes the whole source item, not just the part from in to out, so CopyLoop
        // splits the source at the range first. The deletion comes after the streams because they
        // are read from this item.
        rc = HDAVC_DB_LOGGED(kCopySource, source.DelPlayItem(i));
        // Removing an item in front of the copy moves the copy down. With the source at 2 and the
        // copy at 6, the copy ends at 5, the index the caller gets back.
        if (rc == 0 && src == dst && *position >= i) --*position;
    }
    return rc;
}

UInt32 hdAvcIfo_DBTools::SetChapterProtect(UInt32 n, UInt32 a, UInt8 flag) {
    using namespace hdavc_db_copy;
    if (!mp_db->HasIndex() || copy_prohibited(mp_db->GetIndex()->GetStatus()))
        return HDAVC_DB_LOGGED(kCopySource, kCopyNoObject);
    if (!mp_db->IsPlayListExist(n)) return HDAVC_DB_LOGGED(kCopySource, kCopyNoObject);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    if (copy_prohibited(pl.GetStatus())) return HDAVC_DB_LOGGED(kCopySource, kCopyProtected);
    // The protection table goes by playlist mark index, while the caller counts entry marks. The
    // number has to be translated first, and a negative index means that there is no such entry
    // mark.
    const Int32 m = pl.GetEntryMarkIndex(a);
    if (m < 0) return HDAVC_DB_LOGGED(kCopySource, hdavc_db::kBadArgument);
    UInt32 rc = pl.GetExtData()->GetMarkExt()->SetWriteProtect(static_cast<UInt32>(m), flag);
    if (rc != 0) return HDAVC_DB_LOGGED(kCopySource, rc);
    // The flag lies in the playlist's extension data, and both the playlist and the index are set
    // to updated, but not before the flag was accepted.
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return 0;
}

// ---- the chapter and its sizes ----

UInt32 hdAvcIfo_DBTools::GetChapterBounds(UInt32 n, UInt32 mark, PlayItemPosition* begin, PlayItemPosition* end) {
    using namespace hdavc_db_copy;
    // The playlist is taken without a test, so callers check first that slot n holds one. A
    // chapter runs from its entry mark to the next one, or to the OUT time of the last item when
    // no mark follows.
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    const UInt32 marks = pl.GetMarks()->GetEntryMarkCount();
    UInt32 rc = pl.GetEntryMarkPosition(mark, &begin->item, &begin->time);
    if (rc == 0) rc = pl.GetPlayItemTimes(begin->item, &begin->inTime, &begin->outTime);
    if (rc == 0 && mark + 1 < marks) {
        // When the next chapter starts exactly at an item's IN time, end->time equals end->inTime
        // and that item gives nothing to the chapter. CheckCopy and CopyLoop both test for this
        // case.
        rc = pl.GetEntryMarkPosition(mark + 1, &end->item, &end->time);
    } else if (rc == 0) {
        end->item = pl.GetPlayItemCount() - 1;
        rc = pl.GetPlayItemTimes(end->item, &end->inTime, &end->time);
    }
    if (rc == 0) rc = pl.GetPlayItemTimes(end->item, &end->inTime, &end->outTime);
    return rc != 0 ? HDAVC_DB_LOGGED(kCopySource, rc) : 0;
}

UInt32 hdAvcIfo_DBTools::SumPlayListInfo(UInt32 n, UInt32 first, UInt32 count, bool fresh, UInt32 totals[3]) {
    using namespace hdavc_db_copy;
    totals[0] = totals[1] = totals[2] = 0;
    // The map has one bit for each index clip entry already added. A caller that passes fresh as
    // false goes on with the map of the call before, so a clip that both ranges show counts once
    // over the two calls.
    if (fresh) std::memset(m_clipSumMap, 0, sizeof m_clipSumMap);
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(n);
    const hdAvcIfo_IndexMakerPriv& maker = *mp_db->GetIndex()->GetExtData()->GetMakerPriv();
    UInt32 rc = 0;
    for (UInt32 i = first; i < first + count && rc == 0; ++i) {
        char name[6] = {};
        if ((rc = pl.GetClipName(i, name)) != 0) break;
        const UInt16 at = maker.FindClipEntry(name);
        // An entry number past the end of the bit map is refused like an unknown clip, as its bit
        // would lie outside the array.
        if (at == 0xffff || at >= 8 * sizeof m_clipSumMap) {
            rc = hdavc_db::kSearchInconsistent;
            break;
        }
        // Entry 13, for example, is bit 5 of byte 1. A clip shown by several items adds its size
        // and its entry points to the totals once.
        if ((m_clipSumMap[at / 8] & 1u << (at % 8)) != 0) continue;
        IndexClipRecord record{};
        if ((rc = maker.GetClipEntry(at, &record)) != 0) break;
        totals[0] += record.fileSize;
        totals[1] += record.fine;
        totals[2] += record.coarse;
        m_clipSumMap[at / 8] = static_cast<UInt8>(m_clipSumMap[at / 8] | 1u << (at % 8));
    }
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStrLn("***** Total Count Of PL Info *****");
    const char* labels[3] = {"  File Size  : ", "  EP fine    : ", "  EP coarse  : "};
    for (UInt32 k = 0; k < 3; ++k) {
        dbg.PutStr(labels[k]);
        dbg.PutDec(totals[k]);
        dbg.PutCrLf();
    }
    return rc != 0 ? HDAVC_DB_LOGGED(kCopySource, rc) : 0;
}

UInt32 hdAvcIfo_DBTools::GetPlayListTotals(UInt32 n, UInt32 totals[3]) {
    return SumPlayListInfo(n, 0, mp_db->GetPlayList(n)->GetPlayItemCount(), true, totals);
}

// ---- the check ----

UInt32 hdAvcIfo_DBTools::CheckCopy(UInt32 source, UInt32 mark, UInt64 offset, UInt32 length, UInt32 destination,
                                   UInt32 insertMark, UInt32* offsetResult, UInt64* start, UInt64* end, UInt8 adjust,
                                   UInt8 move) {
    using namespace hdavc_db_copy;
    (void)adjust;
    // CopyLoop runs this check before it changes a playlist. The tests in a block overwrite rc one
    // after the other, so with several reasons for refusal the last one is reported: a length of 0
    // wins over a bad slot number.
    UInt32 rc = 0;
    if (source > 1 || destination > 1) rc = hdavc_db::kBadArgument;
    // A move takes a chapter whole: offset 0 and length 0xffffffff, the value for "to the end of
    // the chapter".
    if (move != 0 && (offset != 0 || length != 0xffffffff)) rc = hdavc_db::kNotSupported;
    if (length == 0) rc = hdavc_db::kBadArgument;
    if (rc != 0) return HDAVC_DB_LOGGED(kCopySource, rc);
    if (!mp_db->HasIndex() || !mp_db->IsPlayListExist(source) || !mp_db->IsPlayListExist(destination))
        return HDAVC_DB_LOGGED(kCopySource, kCopyNoObject);
    hdAvcIfo_Mpls& src = *mp_db->GetPlayList(source);
    hdAvcIfo_Mpls& dst = *mp_db->GetPlayList(destination);
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    // A highlight destination is let through without the index status test and without the title
    // and video format tests below. The status tests of the playlists themselves still hold for
    // it.
    const bool highlight = dst.GetExtData()->GetMakerPriv()->GetHighlight() == hdAvcIfo_MplsMakerPriv::kHighlight;
    if (!highlight && copy_prohibited(mp_db->GetIndex()->GetStatus())) rc = kCopyNoObject;
    if (copy_prohibited(dst.GetStatus())) rc = kCopyProtected;
    if (move != 0 && copy_prohibited(src.GetStatus())) rc = kCopyProtected;
    if (rc == 0 && !highlight) {
        const UInt16 title = ext.GetTable()->FindTitle(src.GetName());
        IndexVideoAttr attr{};
        // Without a configuration there is nothing to compare the video format with, and the
        // source just has to be a title whose attributes can be read.
        hdAvcIfo_Config* config = mp_db->GetConfig();
        if (title == 0xffff) {
            rc = kCopyNotTitle;
        } else if ((rc = ext.GetMakerPriv()->GetVideoAttr(title, &attr)) == 0 && config != nullptr &&
                   !(attr.codingType == 0x1b && attr.videoFormat == 4 && attr.sizeCode == config->GetVirtualPLVideoReso() &&
                     attr.frameRate == config->GetRecFrameRateDB() && attr.aspectRatio == 3)) {
            rc = kCopyWrongFormat;
        }
    }
    if (rc == 0 && move != 0) {
        bool isProtected = false;
        // Protection stops a move, since that takes the chapter away from the source. A copy of a
        // protected chapter is allowed, and CopyLoop clears the flag on the new mark.
        const Int32 at = src.GetEntryMarkIndex(mark);
        if (at < 0) rc = hdavc_db::kBadArgument;
        else if ((rc = src.GetExtData()->GetMarkExt()->GetWriteProtectFlag(static_cast<UInt32>(at), &isProtected)) == 0 &&
                 isProtected)
            rc = kCopyProtected;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kCopySource, rc);

    PlayItemPosition begin{}, last{};
    if ((rc = GetChapterBounds(source, mark, &begin, &last)) != 0) return rc;
    if (offset == 0 && length == 0xffffffff) {
        *start = static_cast<UInt64>(begin.time) * 2;
        // Results are given at twice the playlist time, 45000 becoming 90000. A chapter that ends
        // at the IN time of item 3 really ends with item 2, so the OUT time of item 2 is reported.
        UInt32 endTime = last.time;
        if (last.time == last.inTime && last.item > 0) {
            UInt32 in = 0;
            src.GetPlayItemTimes(last.item - 1, &in, &endTime);
        }
        *end = static_cast<UInt64>(endTime) * 2;
    } else {
        UInt32 accumulated = 0, newLength = 0;
        // FindRange gets pointers to both ends and can narrow them to the wanted part, so the item
        // counts below use the moved ends. The accumulated value goes back through offsetResult,
        // which CopyLoop may add to its offset.
        rc = FindRange(source, &begin, &last, offset, length, true, start, end, &accumulated, &newLength);
        if (rc != 0) return rc;
        if (offsetResult != nullptr) *offsetResult = accumulated;
    }
    const UInt32 dstEntryMarks = dst.GetMarks()->GetEntryMarkCount();
    const UInt32 dstMarks = dst.GetMarkCount();
    const UInt32 dstItems = dst.GetPlayItemCount();
    PlayItemPosition insert{kCopyAppend, 0, 0, 0};
    if (insertMark != dstEntryMarks) {
        if ((rc = dst.GetEntryMarkPosition(insertMark, &insert.item, &insert.time)) == 0)
            rc = dst.GetPlayItemTimes(insert.item, &insert.inTime, &insert.outTime);
        if (rc != 0) return HDAVC_DB_LOGGED(kCopySource, rc);
    }
    // From here on base is the number of play items the destination would have afterwards. A move
    // inside one playlist starts from the count left when the range is cut out.
    UInt32 base = dstItems;
    if (move != 0) {
        UInt32 count = src.GetPlayItemCount();
        if ((rc = CountItemsAfterCut(begin, last, &count)) != 0) return rc;
        if (source == destination) base = count;
    }
    if (insert.item != kCopyAppend && insert.time > insert.inTime && insert.time < insert.outTime) ++base;
    // A range from item 2 into the middle of item 4 adds 4 - 2 + 1 = 3 items; one that ends at the
    // IN time of item 4 adds 2. An insertion point strictly inside an item has added one more for
    // the split.
    base += last.item - begin.item + (last.time == last.inTime ? 0 : 1);
    if (base > 999) return HDAVC_DB_LOGGED(kCopySource, kCopyItemsFull);
    // Moving within a playlist leaves its number of marks and its set of clips as they are, so the
    // remaining limits cannot be passed.
    if (move != 0 && source == destination) return 0;
    if (dstMarks + 1 > 999) return HDAVC_DB_LOGGED(kCopySource, hdavc_db::kMarksFull);
    if (dstEntryMarks + 1 > 999) return HDAVC_DB_LOGGED(kCopySource, kCopyEntryMarksFull);
    // A copy within one playlist brings in no clip that it does not already show, which makes the
    // clip sums needless.
    if (source == destination) return 0;
    UInt32 sums[3] = {}, more[3] = {};
    const UInt32 first = begin.item + (begin.time == begin.outTime ? 1 : 0);
    const UInt32 count = last.item >= first ? last.item - first + 1 : 0;
    if ((rc = SumPlayListInfo(source, first, count, true, sums)) != 0) return rc;
    // The destination is summed on the same bit map, so clips it shares with the source range are
    // not added a second time.
    if ((rc = SumPlayListInfo(destination, 0, dstItems, false, more)) != 0) return rc;
    rc = 0;
    if (sums[0] + more[0] > kMaxClipInfoBytes) rc = kCopyClipInfoFull;
    if (sums[1] + more[1] > kCopyMaxEpFine || sums[2] + more[2] > kCopyMaxEpCoarse) rc = kCopyEpFull;
    return rc != 0 ? HDAVC_DB_LOGGED(kCopySource, rc) : 0;
}

// ---- the copy ----

UInt32 hdAvcIfo_DBTools::CopyLoop(UInt32 source, UInt32 mark, const CopyRequest& request) {
    using namespace hdavc_db_copy;
    // Moving chapter 3 in front of mark 3 or mark 4 would leave it where it is, so the call
    // succeeds at once and leaves the request's result fields untouched.
    if (request.move != 0 && source == request.destination &&
        (request.insertMark == mark || request.insertMark == mark + 1))
        return 0;
    EffectInfoEntry effect{};
    UInt64 offset = request.offset;
    UInt64 start = 0, endOut = 0;
    UInt32 offsetResult = 0;
    UInt32 rc = CheckCopy(source, mark, offset, request.length, request.destination, request.insertMark, &offsetResult,
                          &start, &endOut, request.adjust, request.move);
    if (request.offsetResult != nullptr) *request.offsetResult = offsetResult;
    const UInt32 dstSlot = request.destination;
    const bool same = source == dstSlot;
    bool highlight = false;
    UInt32 total = 0;
    if (rc == 0) {
        hdAvcIfo_Mpls& src = *mp_db->GetPlayList(source);
        hdAvcIfo_Mpls& dst = *mp_db->GetPlayList(dstSlot);
        highlight = dst.GetExtData()->GetMakerPriv()->GetHighlight() == hdAvcIfo_MplsMakerPriv::kHighlight;
        // The correction is signed: an offsetResult of 0xfffffff0 is taken as -16 and turns an
        // offset of 1000 into 984.
        if (request.adjust != 0 && request.length != 0xffffffff)
            offset += static_cast<UInt64>(static_cast<Int64>(static_cast<Int32>(offsetResult)));
        PlayItemPosition begin{}, last{};
        rc = GetChapterBounds(source, mark, &begin, &last);
        if (rc == 0 && (offset != 0 || request.length != 0xffffffff)) {
            UInt64 pts1 = 0, pts2 = 0;
            UInt32 accumulated = 0, newLength = 0;
            rc = FindRange(source, &begin, &last, offset, request.length, false, &pts1, &pts2, &accumulated, &newLength);
        }
        UInt32 items = src.GetPlayItemCount();
        // CopyPlayItem deletes whole source items on a move. The split at both ends makes the
        // range consist of whole items, so that material outside it stays.
        if (rc == 0 && request.move != 0) rc = SplitPlayItemsAtRange(source, &begin, &last, &items);
        // The insertion point, the destination split there.
        PlayItemPosition insert{kCopyAppend, 0, 0, 0};
        if (rc == 0 && request.insertMark != dst.GetMarks()->GetEntryMarkCount()) {
            // The insertion point is read after the source was split, because within one playlist
            // that split can change item indexes.
            rc = dst.GetEntryMarkPosition(request.insertMark, &insert.item, &insert.time);
            if (rc == 0) rc = dst.GetPlayItemTimes(insert.item, &insert.inTime, &insert.outTime);
            UInt32 dstItems = dst.GetPlayItemCount();
            const UInt32 before = dstItems;
            if (rc == 0) rc = SplitPlayItemRange(dstSlot, &insert, &dstItems);
            if (rc == 0 && dstItems == before && insert.time != insert.outTime) {
                // No split took place, so the item at the insertion point is an existing one that
                // will follow the copied material. Its old join to the item before it no longer
                // holds.
                PlayItemDesc gi{};
                PlayItemDescExt gx{};
                rc = dst.GetPlayItemGI(insert.item, &gi, &gx);
                gi.connectionCondition = 1;
                if (rc == 0) rc = dst.SetPlayItemGI(insert.item, &gi, &gx);
            }
            if (rc == 0 && dstItems != before && same && insert.item - 1 <= begin.item) {
                // A destination split in front of the range in the same playlist pushes the range
                // one item on: items 5 to 7 become 6 to 8, and their times are read again.
                ++begin.item;
                ++last.item;
                rc = src.GetPlayItemTimes(begin.item, &begin.inTime, &begin.outTime);
                if (rc == 0) rc = src.GetPlayItemTimes(last.item, &last.inTime, &last.outTime);
            }
            if (rc == 0 && insert.time == insert.outTime) insert = PlayItemPosition{kCopyAppend, 0, 0, 0};
        }
        // The chapter's mark goes along.
        PlayListMarkDesc markDesc{};
        PlayListMarkDescExt markExt{};
        const Int32 markIndex = src.GetEntryMarkIndex(mark);
        if (rc == 0) rc = markIndex < 0 ? hdavc_db::kBadArgument : src.GetPlayListMark(static_cast<UInt32>(markIndex),
                                                                                       &markDesc, &markExt);
        if (rc == 0) {
            // The mark's data was read just above, so the mark can go now and be added again at
            // the new place. A plain copy starts without write protection.
            if (request.move != 0) rc = src.DelPlayListMark(static_cast<UInt32>(markIndex));
            else markExt.ext.mark_write_protect_flag = 0;
            if (!same) markExt.ext.ref_to_mark_thumbnail_index = 0xffff;
            if (rc == 0 && (offset != 0 || request.length != 0xffffffff)) {
                // A partial copy starts later than the chapter's own mark, so the mark gets the
                // start of the range and the recording time that belongs to it.
                markDesc.timeStamp = begin.time;
                rc = src.GetRecordDateTime(begin.item, begin.time, &markDesc.timeZone, &markDesc.dateTime);
            }
        }
        // The sections from the last to the first, each in front of the one after it.
        UInt32 at = insert.item;
        UInt32 sections = 0;
        PlayItemPosition cur = last;
        MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
        while (rc == 0 && (cur.item != begin.item || cur.time != begin.time)) {
            dbg.PutStr("#### CopyLoop <ins:");
            dbg.PutDec(source);
            dbg.PutStr("/item:");
            dbg.PutDec(begin.item);
            dbg.PutStr("/time:");
            dbg.PutHex(8, begin.time);
            dbg.PutStr(">-(ins:");
            dbg.PutDec(source);
            dbg.PutStr("/item:");
            dbg.PutDec(cur.item);
            dbg.PutStr("/time:");
            dbg.PutHex(8, cur.time);
            dbg.PutStr(")-<ins:");
            dbg.PutDec(dstSlot);
            dbg.PutStr("/item:");
            dbg.PutDec(at);
            dbg.PutStr("/time:");
            dbg.PutHex(8, insert.time);
            dbg.PutStr(">");
            dbg.PutCrLf();
            // At an item's IN time nothing of that item is left, so the walk steps to the OUT time
            // of the item before. For a range from inside item 2 to inside item 4 the sections are
            // the first part of 4, all of 3, then the rest of 2.
            if (cur.time == cur.inTime) {
                if (cur.item == 0) break;
                --cur.item;
                rc = src.GetPlayItemTimes(cur.item, &cur.inTime, &cur.outTime);
                cur.time = cur.outTime;
                continue;
            }
            if (cur.item == begin.item) {
                rc = CopyPlayItem(source, begin.item, begin.time, cur.time, dstSlot, &at, request.move);
                if (rc == 0) {
                    total += cur.time - begin.time;
                    ++sections;
                }
                break;
            }
            rc = CopyPlayItem(source, cur.item, cur.inTime, cur.time, dstSlot, &at, request.move);
            if (rc != 0) break;
            total += cur.time - cur.inTime;
            ++sections;
            // The section went in front of the source range of the same playlist, which moved the
            // range up by one. Without this the next round would read the wrong item.
            if (same && at <= begin.item) {
                ++begin.item;
                ++cur.item;
            }
            cur.time = cur.inTime;
        }
        UInt32 markAt = 0;
        if (rc == 0 && sections > 0) {
            // The last section inserted is the first one played, so at is the item where the new
            // chapter begins.
            markDesc.playItem = at;
            rc = dst.AddPlayListMarkInOrder(&markAt, &markDesc, &markExt);
        }
        if (rc == 0 && request.move != 0) rc = UpdatePlayListEntry(source);
        if (rc == 0) rc = UpdatePlayListEntry(dstSlot);
        hdAvcIfo_EffectInfo& effects = *mp_db->GetEffectInfo();
        if (rc == 0 && highlight && effects.IsEnabled() && sections > 0) {
            effect.startPresent = 1;
            effect.startPI = at;
            effect.endPresent = 1;
            // With the chapter at item 5 and three sections, the last item is 5 + 3 - 1 = 7.
            effect.endPI = at + sections - 1;
            effect.sceneDur = static_cast<UInt64>(total) * 2;
            if (request.length != 0xffffffff && request.length > total) {
                // A request longer than the material is filled up with a still: 900 asked and 600
                // copied give a still of 600 and a scene of 1800 in doubled time, and a reported
                // total of 900.
                effect.still = (request.length - total) * 2;
                total = request.length;
                effect.sceneDur = static_cast<UInt64>(request.length) * 2;
            }
            rc = effects.InsertEntry(markAt, &effect);
        }
    }
    if (request.total != nullptr) *request.total = total;
    if (!highlight && mp_db->HasIndex()) {
        mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        if (request.move != 0 && mp_db->IsPlayListExist(source))
            mp_db->GetPlayList(source)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        if (mp_db->IsPlayListExist(dstSlot)) mp_db->GetPlayList(dstSlot)->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    }
    return rc != 0 ? HDAVC_DB_LOGGED(kCopySource, rc) : 0;
}
