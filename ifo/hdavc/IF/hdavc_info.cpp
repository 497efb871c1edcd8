/*
 * Answers questions about the titles and chapters of a loaded database: counts, playing times,
 * dates, stream attributes, protection, faces, GPS records and file sizes. Title questions are
 * read from the index's own records, while questions about a chapter's content first resolve it to
 * a title index and mark number and load that title's playlist into slot 0. Stream, face and GPS
 * queries go one step further, to the clip info slot that has the play item's number. Those slots
 * are shared state, so a later query can change what they hold. Most methods return a status, 0
 * for success, and answer through pointers; playing times are summed in 45 kHz ticks and doubled
 * to 90 kHz on the way out.
 */
#include "ifo/hdavc/IF/hdavc_info.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clip_ext_data.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_pl_mark.h"
#include "ifo/hdavc/DB/hdavc_plex.h"
#include "ifo/hdavc/hdavc_types.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "mpr/etc/pub_gps.h"

namespace {
constexpr const char* kInfoSource = "./IF/hdAvcIfo_Info";
constexpr UInt32 kInfoNotSupported = 0xa0100001;
// Given back when the database has no index; the helpers below dereference the index without
// asking, so public methods test HasIndex before using them.
constexpr UInt32 kInfoNoIndex = 0xa0100006;
// Used where two sources disagree: a playlist name that gives no number, or a clip slot that holds
// another clip's changes.
constexpr UInt32 kInfoInconsistent = 0xa0800001;
// With kInfoNoTime this is the end position of a title's last chapter. No play item index reaches
// it in practice, so the walk in GetChapterPbTime runs through to the last item.
constexpr UInt32 kInfoNoItem = 0xffff;
constexpr UInt32 kInfoNoTime = 0xffffffff;
constexpr UInt32 kInfoNoStream = 0xa0810005;  // the chapter's clip has no stream of the kind
constexpr UInt32 kInfoFacesPerRecording = 100;  // what a recording keeps of the faces it is given
}  // namespace

// The size code stands for the picture width and the format for its height, as the tables in
// GetChapterVideoAttr show. Class 0 is thus 1920x1080, 1 is 1440x1080, 2 is 1280x720, 3 is 720
// wide with 480 or 576 lines, and 4 takes titles with size code 0, whatever their format. A pair
// that fits no row belongs to no class, and an unknown class matches nothing.
bool hdAvcIfo_Info::IsVideoResoClass(const IndexVideoAttr& attr, UInt32 resoClass) {
    const UInt8 format = attr.videoFormat;
    switch (resoClass) {
    case 0: return attr.sizeCode == 1 && (format == 4 || format == 6);
    case 1: return attr.sizeCode == 2 && (format == 4 || format == 6);
    case 2: return attr.sizeCode == 3 && format == 5;
    case 3: return attr.sizeCode == 4 && (format == 1 || format == 2 || format == 3);
    case 4: return attr.sizeCode == 0;
    default: return false;
    }
}

// Here n counts from 1, unlike in TitleIndex. The result is an index into the title table, or
// 0xffff when there is no such title, which callers treat as the end of the list. Category 0 must
// not come here, as it would be looked up as if it were category 2.
UInt16 hdAvcIfo_Info::FindType2Title(UInt32 category, UInt32 n) {
    return category == 1 ? mp_tools->GetTitleNoByMakerKey(n) : mp_tools->GetTitleNoByType(n);
}

// Turns the n-th title of a category, counted from 0, into its index in the title table. For
// categories 1 and 2 the name is fetched merely because the lookup delivers it together with the
// index; a failed lookup becomes 0xffff.
UInt16 hdAvcIfo_Info::TitleIndex(UInt32 category, UInt32 n) {
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    if (category == 0) return ext.GetTable()->IndexOfType1(n);
    char name[6] = {};
    UInt16 index = 0xffff;
    return ext.GetType2TitleName(n, category, name, &index) == 0 ? index : 0xffff;
}

// Needs an index in the database. Together with TitleIndex it gives the loop 0 to TitleCount - 1
// over a category.
UInt32 hdAvcIfo_Info::TitleCount(UInt32 category) {
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    return category == 0 ? ext.GetTable()->CountType1() : ext.CountType2Titles(category);
}

// Takes a title table index, not a title number. GetEntryInfo fills five values at once, so the
// three that no caller here wants go into locals and are dropped. The duration is passed on
// undoubled.
UInt32 hdAvcIfo_Info::ReadTitle(UInt32 index, UInt32* chapters, UInt64* duration) {
    UInt32 items = 0, size = 0, highlight = 0;
    return HDAVC_DB_LOGGED(kInfoSource, mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetEntryInfo(
                                            index, &items, chapters, duration, &size, &highlight));
}

UInt32 hdAvcIfo_Info::ReadVideoAttr(UInt32 index, IndexVideoAttr* attr) {
    return HDAVC_DB_LOGGED(kInfoSource, mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetVideoAttr(index, attr));
}

// Goes from title index to playlist name to slot 0, each step running only if the one before
// succeeded. After a 0 result the caller may use mp_db->GetPlayList(0) as this title's playlist.
// The zeroed buffer keeps the five-character name terminated.
UInt32 hdAvcIfo_Info::LoadTitlePlayList(UInt32 index) {
    char name[6] = {};
    UInt8 type = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(index, name, &type));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->LoadPlayList(0, name));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->CheckPlayListStatus(0));
    return rc;
}

// The common first step of the chapter queries. The mark number it hands back belongs to the
// playlist now in slot 0, so both must be used together, before another title is loaded. If the
// chapter can't be resolved, nothing is loaded.
UInt32 hdAvcIfo_Info::LoadChapterPlayList(UInt32 category, UInt32 title, UInt32 chapter, UInt16* index,
                                          UInt32* markNo) {
    UInt32 rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->ResolveChapter(category, title, chapter, index, markNo));
    return rc == 0 ? LoadTitlePlayList(*index) : rc;
}

// Category 0 takes the count straight from the table. For the others the titles are looked up by
// number and the count is the last number reached without a gap.
UInt32 hdAvcIfo_Info::GetTitleCnt(UInt32 category, UInt32* count) {
    if (count == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    if (category == 0) {
        *count = TitleCount(0);
        return 0;
    }
    UInt32 found = 0;
    // The lookup stops at the first missing number: if 1, 2 and 4 exist, the count is 2.
    // TitleCount bounds the walk, so it ends even when no lookup fails.
    for (UInt32 n = 1; n <= TitleCount(category) && FindType2Title(category, n) != 0xffff; ++n) found = n;
    *count = found;
    return 0;
}

// Counts the titles of one resolution class from the attributes in the index, so no playlist is
// loaded. An unknown class gives 0 and no error.
UInt32 hdAvcIfo_Info::GetTitleCnt(UInt32 category, UInt32 resoClass, UInt32* count) {
    if (count == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    *count = 0;
    const UInt32 titles = TitleCount(category);
    for (UInt32 n = 0; n < titles; ++n) {
        IndexVideoAttr attr{};
        // A failed read ends the count at once; the caller then gets the error, and the titles
        // matched so far stay in the output.
        if (UInt32 rc = ReadVideoAttr(TitleIndex(category, n), &attr); rc != 0) return rc;
        if (IsVideoResoClass(attr, resoClass)) ++*count;
    }
    return 0;
}

// With kTitleSet the chapters of all titles in the category are added up, otherwise those of one
// title, numbered from 1. A title number that doesn't exist gives 0 chapters and success, so a
// caller can't tell it from an empty title by the status.
UInt32 hdAvcIfo_Info::GetChapterCnt(UInt32 category, UInt32 title, UInt32* count) {
    if (count == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    *count = 0;
    UInt32 chapters = 0;
    UInt64 duration = 0;
    if (category == 0) {
        for (UInt32 i = 0; i < TitleCount(0); ++i) {
            // The loop counts from 0 and titles from 1, so title 3 is handled at i == 2. A single
            // title overwrites the count and leaves the loop; the whole set adds to it.
            if (title != i + 1 && title != kTitleSet) continue;
            if (UInt32 rc = ReadTitle(TitleIndex(0, i), &chapters, &duration); rc != 0) return rc;
            if (title == i + 1) {
                *count = chapters;
                break;
            }
            *count += chapters;
        }
        return 0;
    }
    if (title != kTitleSet) {
        UInt16 index = FindType2Title(category, title);
        // No such title: the count set to 0 above is the answer.
        if (index == 0xffff) return 0;
        UInt32 rc = ReadTitle(index, &chapters, &duration);
        if (rc == 0) *count = chapters;
        return rc;
    }
    // The table's type 2 count is just an upper bound here, as it isn't split by category; the
    // first number without a title ends the sum.
    const UInt32 entries = mp_db->GetIndex()->GetExtData()->GetTable()->CountType2();
    for (UInt32 n = 1; n <= entries; ++n) {
        UInt16 index = FindType2Title(category, n);
        if (index == 0xffff) break;
        if (UInt32 rc = ReadTitle(index, &chapters, &duration); rc != 0) return rc;
        *count += chapters;
    }
    return 0;
}

// The sum over titles of one resolution class, for category 0 alone. The output is cleared before
// the category is refused, so an unsupported request still leaves a defined count.
UInt32 hdAvcIfo_Info::GetChapterCnt(UInt32 category, UInt32 resoClass, UInt32 title, UInt32* count) {
    if (count == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *count = 0;
    if (category != 0) return HDAVC_DB_LOGGED(kInfoSource, kInfoNotSupported);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    const UInt32 titles = TitleCount(0);
    UInt32 last = 0;
    for (UInt32 i = 0; i < titles; ++i) {
        if (title != kTitleSet && title != i + 1) continue;
        IndexVideoAttr attr{};
        last = ReadVideoAttr(TitleIndex(0, i), &attr);
        // A title whose attributes can't be read, or whose class differs, adds nothing and the
        // walk goes on to the next one.
        if (last != 0 || !IsVideoResoClass(attr, resoClass)) continue;
        UInt32 chapters = 0;
        UInt64 duration = 0;
        last = ReadTitle(TitleIndex(0, i), &chapters, &duration);
        if (last == 0) *count += chapters;
    }
    return last;
}

// For category 0, turns a chapter number that runs through all titles into a title and a chapter
// within it, all counted from 1. The lookup works from 0, hence the minus one going in and the
// increments coming out: overall number 5 is looked up as 4, and if that gives before 1 and rest
// 1, the answer is title 2, chapter 2.
UInt32 hdAvcIfo_Info::TitleSetToTitleChapterNo(UInt32 category, UInt32 overall, UInt32* title, UInt32* chapter) {
    if (title == nullptr || chapter == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    UInt32 rc = 0;
    if (category == 0) {
        if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
        UInt16 index = 0;
        UInt32 before = 0, rest = 0;
        rc = HDAVC_DB_LOGGED(kInfoSource,
                             mp_db->GetIndex()->GetExtData()->FindTitleByEntryNumber(overall - 1, &index, &before, &rest));
        if (rc == 0) {
            *title = before;
            *chapter = rest;
        }
    }
    ++*title;
    ++*chapter;
    return rc;
}

// Finds the playlist's number from its file name without loading it, so slot 0 stays as it was.
// The outputs are written after the last check, so a failure leaves them untouched.
UInt32 hdAvcIfo_Info::GetPlayListNo(UInt32 category, UInt32 title, UInt32 chapter, UInt32* playList, UInt32* mark) {
    if (playList == nullptr || mark == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    UInt16 index = 0;
    UInt32 markNo = 0;
    UInt32 rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->ResolveChapter(category, title, chapter, &index, &markNo));
    if (rc != 0) return rc;
    // Larger than the name buffers elsewhere because the extension is appended in place: five
    // characters of name, then six bytes for the extension and its terminator.
    char name[11] = {};
    UInt8 type = 0;
    rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->GetIndex()->GetExtData()->GetTable()->GetTitleEntry(index, name, &type));
    if (rc != 0) return rc;
    // Cuts the name at five characters, so that the extension is joined right behind them.
    name[5] = 0;
    mp_holder->mp_file->AppendPlayListExt(name);
    const Int32 number = mp_holder->mp_file->GetPlayListNumber(name);
    // A negative number means the name in the title table isn't that of a numbered playlist.
    if (number < 0) return HDAVC_DB_LOGGED(kInfoSource, kInfoInconsistent);
    *playList = static_cast<UInt32>(number);
    *mark = markNo;
    return 0;
}

// Title numbers start at 1. A title that doesn't exist gives time 0 with success; a failed read
// gives time 0 with its error. The stored duration is doubled on the way out, so 450000 becomes
// 900000, ten seconds at 90 kHz.
UInt32 hdAvcIfo_Info::GetTitlePbTime(UInt32 category, UInt32 title, UInt64* time) {
    if (time == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    *time = 0;
    UInt32 chapters = 0;
    UInt64 duration = 0;
    UInt32 rc = 0;
    if (category == 0) {
        // The range test comes first because title - 1 would wrap round to a huge index for title
        // 0.
        if (title >= 1 && title <= TitleCount(0)) rc = ReadTitle(TitleIndex(0, title - 1), &chapters, &duration);
    } else {
        UInt16 index = FindType2Title(category, title);
        if (index != 0xffff) rc = ReadTitle(index, &chapters, &duration);
    }
    *time = rc == 0 ? duration * 2 : 0;
    return rc;
}

// Category 0 adds up its titles; for the other categories the total is the duration of title 1
// alone, or 0 when there is none.
UInt32 hdAvcIfo_Info::GetTotalPbTime(UInt32 category, UInt64* time) {
    if (time == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    UInt64 sum = 0;
    UInt32 rc = 0;
    UInt32 chapters = 0;
    UInt64 duration = 0;
    if (category == 0) {
        // The first failing title stops the loop, and the sum up to it is still written beside the
        // error.
        for (UInt32 i = 0; i < TitleCount(0) && rc == 0; ++i)
            if ((rc = ReadTitle(TitleIndex(0, i), &chapters, &duration)) == 0) sum += duration;
    } else {
        UInt16 index = FindType2Title(category, 1);
        if (index != 0xffff && (rc = ReadTitle(index, &chapters, &duration)) == 0) sum = duration;
    }
    *time = sum * 2;
    return rc;
}

// Like the total above, limited to category 0 titles of one resolution class. The output is 0 when
// the request is refused.
UInt32 hdAvcIfo_Info::GetTotalPbTime(UInt32 category, UInt32 resoClass, UInt64* time) {
    if (time == nullptr || category > 2) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *time = 0;
    if (category != 0) return HDAVC_DB_LOGGED(kInfoSource, kInfoNotSupported);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    UInt64 sum = 0;
    UInt32 last = 0;
    for (UInt32 i = 0; i < TitleCount(0); ++i) {
        IndexVideoAttr attr{};
        last = ReadVideoAttr(TitleIndex(0, i), &attr);
        if (last != 0 || !IsVideoResoClass(attr, resoClass)) continue;
        UInt32 chapters = 0;
        UInt64 duration = 0;
        // Unlike an attribute that can't be read, which skips the title, a failed duration read
        // ends the walk and its error is returned.
        if ((last = ReadTitle(TitleIndex(0, i), &chapters, &duration)) != 0) break;
        sum += duration;
    }
    *time = sum * 2;
    return last;
}

// Measures the chapter's start and end as distances from the start of the playlist and subtracts
// them. Say two items each run from 0 to 450000, the chapter starts in item 0 at 90000 and the
// next mark is in item 1 at 45000: the start sum is 90000, the end sum 450000 + 45000 = 495000,
// and the answer (495000 - 90000) * 2 = 810000, nine seconds at 90 kHz.
UInt32 hdAvcIfo_Info::GetChapterPbTime(UInt32 category, UInt32 title, UInt32 chapter, UInt64* time) {
    if (time == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *time = 0;
    UInt16 index = 0;
    UInt32 markNo = 0;
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &markNo);
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    const UInt32 marks = pl.GetMarkCount();
    const UInt32 items = pl.GetPlayItemCount();
    PlayListMarkDesc mark{};
    if ((rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetPlayListMark(markNo, &mark))) != 0) return rc;
    // Copied out now because the same descriptor is filled again with the next mark below.
    const UInt32 startItem = mark.playItem, startTime = mark.timeStamp;
    UInt32 endItem = kInfoNoItem, endTime = kInfoNoTime;
    // The next mark closes the chapter. The last one has none and keeps the two sentinels, so it
    // runs to the end of the last play item.
    if (markNo + 1 < marks) {
        if ((rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetPlayListMark(markNo + 1, &mark))) != 0) return rc;
        endItem = mark.playItem;
        endTime = mark.timeStamp;
    }
    if (items == 0) return 0;
    hdAvcIfo_EffectInfo* effect = mp_db->GetEffectInfo();
    // The sums are unsigned, so when the end doesn't lie beyond the start the answer is set to 0
    // instead of letting the subtraction wrap. startFound records that the start position is
    // complete.
    UInt64 startSum = 0, endSum = 0;
    bool startFound = false;
    for (UInt32 i = 0; i < items; ++i) {
        PlayItemDesc item{};
        // A failed read ends the walk; the time is still worked out from what was summed, and the
        // error goes back with it.
        if ((rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetPlayItemGI(i, &item))) != 0) break;
        // Held in 64 bits because the still times added next could push a 32-bit tick count past
        // its limit.
        UInt64 end = item.outTime;
        // A timed still lengthens its item by its seconds in 45 kHz ticks: five seconds add
        // 225000.
        if (item.stillMode == 1) end += UInt64{item.stillTime} * 45000;
        if (item.stillMode == 2) end += 135000;  // an endless still counts three seconds
        // For category 2 an effect can hold the picture of an item longer. Its time is halved
        // since the final result is doubled, which keeps it in the same unit as the play item
        // times. An item without such a time adds nothing.
        if (category == 2 && effect->IsEnabled()) {
            UInt32 still = 0;
            if (effect->GetStillTime(i, &still) == 0) end += still / 2;
        }
        // The part of the item in front of a mark. A mark at or before the in time counts as 0,
        // which keeps the unsigned subtraction from wrapping.
        auto part = [&](UInt32 to) { return to > item.inTime ? UInt64{to} - item.inTime : 0; };
        if (i < startItem) {
            startSum += end - item.inTime;
        } else if (i == startItem) {
            startSum += part(startTime);
            startFound = true;
        }
        // Items before the end item count in full, their stills included, and the end item up to
        // the mark. With no next mark, every item passes through the first branch.
        if (i < endItem) {
            endSum += end - item.inTime;
        } else if (i == endItem) {
            endSum += part(endTime);
            // Both positions are known here, so later items can't change the result.
            if (startFound) break;
        }
    }
    *time = endSum > startSum ? (endSum - startSum) * 2 : 0;
    return rc;
}

// Reads the chapter's mark and leaves its playlist in slot 0, which GetChapterSeamlessInfo relies
// on when it goes on to read the play item.
UInt32 hdAvcIfo_Info::ReadChapterMark(UInt32 category, UInt32 title, UInt32 chapter, PlayListMarkDesc* mark) {
    UInt16 index = 0;
    UInt32 markNo = 0;
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &markNo);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->GetPlayList(0)->GetPlayListMark(markNo, mark));
    return rc;
}

// Both outputs are cleared before anything is read, so a chapter that can't be found leaves a zero
// date. The date needs room for seven bytes.
UInt32 hdAvcIfo_Info::GetChapterRecDateTime(UInt32 category, UInt32 title, UInt32 chapter, Int16* timeDifference,
                                            UInt8 date[7]) {
    if (timeDifference == nullptr || date == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *timeDifference = 0;
    std::memset(date, 0, 7);
    PlayListMarkDesc mark{};
    UInt32 rc = ReadChapterMark(category, title, chapter, &mark);
    if (rc != 0) return rc;
    const hdAvcIfo_Util::TimeZoneForm& zone = mark.timeZone;
    // An unknown zone leaves the difference at 0, which is also what a zone without offset gives.
    if (zone.hours != hdAvcIfo_Util::kUnknownHours) {
        // The zone is kept as sign, hours and a half-hour flag, and answered in signed minutes: 5
        // hours with the half hour gives 330, and 3 hours with it and the sign set gives -210.
        const Int32 minutes = zone.hours * 60 + (zone.halfHour != 0 ? 30 : 0);
        *timeDifference = static_cast<Int16>(zone.negative != 0 ? -minutes : minutes);
    }
    const hdAvcIfo_Util::DateValues& at = mark.dateTime;
    // The year takes two bytes, high byte first: 2009 is 0x07d9 and becomes 0x07, 0xd9. The other
    // five values take one byte each.
    date[0] = static_cast<UInt8>(at.year >> 8);
    date[1] = static_cast<UInt8>(at.year);
    date[2] = static_cast<UInt8>(at.month);
    date[3] = static_cast<UInt8>(at.day);
    date[4] = static_cast<UInt8>(at.hour);
    date[5] = static_cast<UInt8>(at.minute);
    date[6] = static_cast<UInt8>(at.second);
    return 0;
}

// Tells how the chapter joins the picture before it: 0 not at all, 1 by a clean break, 2
// continuously.
UInt32 hdAvcIfo_Info::GetChapterSeamlessInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32* seamless) {
    if (seamless == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *seamless = 0;
    PlayListMarkDesc mark{};
    UInt32 rc = ReadChapterMark(category, title, chapter, &mark);
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    UInt32 in = 0, out = 0;
    UInt8 condition = 0;
    // The mark names its play item, and both its in time and its connection condition are needed
    // below. The out time merely comes along with the in time.
    if ((rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetPlayItemTimes(mark.playItem, &in, &out))) != 0 ||
        (rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetConnectionCondition(mark.playItem, &condition))) != 0)
        return rc;
    // A chapter inside its play item goes on from the picture before it; at the item's start
    // the item's connection tells: 5 a clean break, 6 continuous, 1 none.
    if (mark.timeStamp != in) {
        *seamless = 2;
        return 0;
    }
    // Reached when the mark lies exactly on the item's in time. Any condition other than these
    // three is refused, with the output left at 0.
    switch (condition) {
    case 1: return 0;
    case 5: *seamless = 1; return 0;
    case 6: *seamless = 2; return 0;
    default: return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    }
}

// Fills two tallies, each with a file count and a byte size: what is still waiting to be written,
// and what a complete backup would take. Both include a reserve for photo movies yet to be made.
// Lengths of changed files come from the loaded objects, while the backup uses the sizes recorded
// in the index, so playlists and clips need not be loaded for it.
UInt32 hdAvcIfo_Info::GetUnwrittenFileInfo(UInt32 reservedPhotoMovies, hdAvcIfo_UnwrittenFileInfo* info) {
    if (info == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    info->unwrittenFileCount = info->unwrittenFileSize = info->backupFileCount = info->backupFileSize = 0;
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    hdAvcIfo_Index& index = *mp_db->GetIndex();
    // The reserve's playlists (255 clips each) and the two files every write adds, in
    // clusters of 32 KiB; the movie object's share rides on the index's 100 KiB.
    const UInt32 groups = (reservedPhotoMovies + 254) / 255;
    // The division above rounds up: 256 photo movies need (256 + 254) / 255 = 2 groups, which
    // gives 2 * 2 + 2 = 6 files and 3 * 32768 = 98304 bytes. With none reserved, the two extra
    // files and one cluster remain.
    const UInt32 reserveFiles = 2 * groups + 2;
    const UInt32 reserveBytes = (groups + 1) * 32768;
    const UInt32 indexBytes = index.GetFileLength() + 102400;
    // The index and the movie object are counted as a pair, so a changed index adds two files and
    // their joint size.
    if (index.GetStatus()->IsUpdated()) {
        info->unwrittenFileCount += 2;
        info->unwrittenFileSize += indexBytes;
    }
    // The table may have empty places, so existence is tested before a playlist is touched; the
    // same holds for the clips below.
    for (UInt32 n = 0; n < mp_db->GetPlayListTableSize(); ++n)
        if (mp_db->IsPlayListExist(n) && mp_db->GetPlayList(n)->GetStatus()->IsUpdated()) {
            ++info->unwrittenFileCount;
            info->unwrittenFileSize += mp_db->GetPlayList(n)->GetFileLength();
        }
    for (UInt32 n = 0; n < mp_db->GetClipInfoTableSize(); ++n)
        if (mp_db->IsClipInfoExist(n) && mp_db->GetClipInfo(n)->GetStatus()->IsUpdated()) {
            ++info->unwrittenFileCount;
            info->unwrittenFileSize += mp_db->GetClipInfo(n)->GetFileLength();
        }
    info->unwrittenFileCount += reserveFiles;
    info->unwrittenFileSize += reserveBytes;

    // A complete backup: the index and movie object, every title playlist and clip by the
    // sizes the index's summaries keep.
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    const hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    UInt32 rc = 0;
    info->backupFileCount = 2;
    info->backupFileSize = indexBytes;
    const UInt32 titles = ext.GetTable()->TitleCount();
    info->backupFileCount += titles;
    // The file counts are added whole before the sizes are read. If a read fails, both size loops
    // stop, leaving full counts beside a partial size, and the error is returned at the end.
    for (UInt32 j = 0; j < titles && rc == 0; ++j) {
        UInt32 items = 0, marks = 0, fileSize = 0, highlight = 0;
        UInt64 duration = 0;
        rc = HDAVC_DB_LOGGED(kInfoSource, priv.GetEntryInfo(j, &items, &marks, &duration, &fileSize, &highlight));
        if (rc == 0) info->backupFileSize += fileSize;
    }
    info->backupFileCount += priv.GetClipCount();
    for (UInt32 i = 0; i < priv.GetClipCount() && rc == 0; ++i) {
        IndexClipRecord clip{};
        rc = HDAVC_DB_LOGGED(kInfoSource, priv.GetClipEntry(i, &clip));
        if (rc == 0) info->backupFileSize += clip.fileSize;
    }
    info->backupFileCount += reserveFiles;
    info->backupFileSize += reserveBytes;

    // A disc menu of every real chapter, six buttons a page, at most 200 pages, and the
    // menu's own 55.
    const UInt32 chapters = ext.SumTitleEntryCounts();
    // Rounds up to whole pages: 13 chapters need (13 + 5) / 6 = 3 pages, which gives 58 with the
    // menu's own. From 1195 chapters on, the limit holds the answer at 255.
    const UInt32 pages = (chapters + 5) / 6;
    info->totalMenuPageCount = (pages < 200 ? pages : 200) + 55;
    return rc;
}

// Reads the first stream of a kind, 1 for video and 2 for audio, from the clip the chapter starts
// in. It also hands back the title index and the clip slot, so that callers can go on reading from
// both without resolving the chapter again.
UInt32 hdAvcIfo_Info::ReadChapterStream(UInt32 category, UInt32 title, UInt32 chapter, UInt32 kind,
                                        ProgramStream* stream, UInt16* titleIndex, UInt32* clipSlot) {
    UInt32 markNo = 0;
    UInt32 rc = LoadChapterPlayList(category, title, chapter, titleIndex, &markNo);
    PlayListMarkDesc mark{};
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->GetPlayList(0)->GetPlayListMark(markNo, &mark));
    if (rc != 0) return rc;
    // The clip slot of the play item takes its clip, unless it holds another clip's changes.
    char name[6] = {};
    if ((rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->GetPlayList(0)->GetClipName(mark.playItem, name))) != 0) return rc;
    if (mp_db->IsClipInfoExist(mark.playItem)) {
        hdAvcIfo_Clpi& held = *mp_db->GetClipInfo(mark.playItem);
        // The names are compared over their five characters. A slot that holds another clip may be
        // refilled as long as that clip has no pending changes; otherwise refilling would lose
        // them, so the query fails instead.
        if (std::memcmp(held.GetName(), name, 5) != 0 && held.GetStatus()->IsUpdated())
            return HDAVC_DB_LOGGED(kInfoSource, kInfoInconsistent);
    }
    if ((rc = HDAVC_DB_LOGGED(kInfoSource, mp_db->SetClipInfo(mark.playItem, name))) != 0) return rc;
    *clipSlot = mark.playItem;
    hdAvcIfo_ProgramInfo& program = *mp_db->GetClipInfo(mark.playItem)->GetProgramInfo();
    // Returned without logging, since a recording without sound is an ordinary case that
    // GetChapterAudioAttr turns into a success.
    if (kind == 2 && program.GetAudioCount() == 0) return kInfoNoStream;
    return HDAVC_DB_LOGGED(kInfoSource, program.GetStream(kind, 0, stream));
}

// Gathers the attributes from three places: profile and level from the clip's extension data,
// rate, aspect and height from its stream entry, and width from the index. The values set first
// stand wherever the tables below have no match.
UInt32 hdAvcIfo_Info::GetChapterVideoAttr(UInt32 category, UInt32 title, UInt32 chapter,
                                          hdAvcIfo_ChapterVideoAttr* attr) {
    if (attr == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *attr = {2, 5, 0xff, 0, 0, 3, 0xff};
    ProgramStream video{};
    UInt16 index = 0;
    UInt32 slot = 0;
    UInt32 rc = ReadChapterStream(category, title, chapter, 1, &video, &index, &slot);
    if (rc != 0) return rc;
    // The AVC profile and level of the clip's video, when its extension names them; High
    // profile at level 4 when it does not.
    ProgramStreamExt avc{};
    hdAvcIfo_ProgramInfoExt* ext = mp_db->GetClipInfo(slot)->GetExtData()->GetProgramInfoExt();
    if (ext == nullptr || ext->GetStream(0, &avc) != 0) avc.profileIdc = 100, avc.levelIdc = 40;
    // Profile 100 is answered as 0, 77 as 1 and any other as 2.
    attr->codingProfile = avc.profileIdc == 100 ? 0 : avc.profileIdc == 77 ? 1 : 2;
    static const UInt8 kLevels[][2] = {{30, 0}, {31, 1}, {32, 2}, {40, 3}, {41, 4}};
    // Level 41 is answered as 4, for example; a level missing from the table leaves the value set
    // at the start.
    for (const auto& level : kLevels)
        if (avc.levelIdc == level[0]) attr->codingLevel = level[1];
    static const UInt8 kRates[] = {0xff, 0, 1, 2, 3, 0xff, 4, 5};  // by the stream's frame-rate code
    // The bound check keeps a code of 8 or more from reading past the table. Code 4 gives 3 and
    // code 6 gives 4; the codes 0 and 5 have no answer and give 0xff.
    attr->frameRate = video.frameRate < 8 ? kRates[video.frameRate] : 0xff;
    attr->aspectRatio = video.aspectRatio == 2 ? 0 : video.aspectRatio == 3 ? 1 : 3;
    // One format sets both height and picture type, and the same height occurs with either type:
    // 1080 comes from format 4 with type 0 and from format 6 with type 1.
    switch (video.videoFormat) {
        case 1: attr->vertical = 480, attr->pictureType = 0; break;
        case 2: attr->vertical = 576, attr->pictureType = 0; break;
        case 3: attr->vertical = 480, attr->pictureType = 1; break;
        case 4: attr->vertical = 1080, attr->pictureType = 0; break;
        case 5: attr->vertical = 720, attr->pictureType = 1; break;
        case 6: attr->vertical = 1080, attr->pictureType = 1; break;
        case 7: attr->vertical = 576, attr->pictureType = 1; break;
        default: break;
    }
    IndexVideoAttr sized{};
    // The stream's format fixes the height but not the width, as 1080 lines may be 1920 or 1440
    // wide, so the width is taken from the title's entry in the index. If that can't be read, the
    // default width stays and the query still succeeds.
    if (ReadVideoAttr(index, &sized) == 0) {
        static const UInt16 kWidths[] = {0, 1920, 1440, 1280, 720};
        attr->horizontal = sized.sizeCode < 5 ? kWidths[sized.sizeCode] : 0;
    }
    return 0;
}

// A chapter whose clip has no audio is a success with exists left at 0, so callers must look at
// that field before using the others.
UInt32 hdAvcIfo_Info::GetChapterAudioAttr(UInt32 category, UInt32 title, UInt32 chapter,
                                          hdAvcIfo_ChapterAudioAttr* attr) {
    if (attr == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *attr = {0, 0xff, 0, 3};
    ProgramStream audio{};
    UInt16 index = 0;
    UInt32 slot = 0;
    UInt32 rc = ReadChapterStream(category, title, chapter, 2, &audio, &index, &slot);
    if (rc == kInfoNoStream) return 0;  // a chapter without sound
    if (rc != 0) return rc;
    attr->exists = 1;
    attr->typeOfAudio = audio.codingType == 0x81 ? 0 : audio.codingType == 0x80 ? 1 : 0xff;
    // The rate is given in kHz, with 0 for a code not listed here.
    attr->samplingRate = audio.samplingFreq == 1 ? 48 : audio.samplingFreq == 4 ? 96 : audio.samplingFreq == 5 ? 192 : 0;
    const UInt8 kind = audio.audioPresentationType;
    // Presentation types 1, 3 and 6 become 0, 1 and 2; anything else becomes 3.
    attr->channels = kind == 1 ? 0 : kind == 3 ? 1 : kind == 6 ? 2 : 3;
    return 0;
}

// Updates the caller's byte in place, so it must hold a defined value on entry.
UInt32 hdAvcIfo_Info::GetChapterProperty(UInt32 category, UInt32 title, UInt32 chapter, UInt8* property) {
    if (property == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    // Bits 0 to 3 are the chapter's; the caller's other bits stay. The photo-movie bit is
    // never set, the three protect bits are written once every read succeeded.
    constexpr UInt8 kPhotoMovie = 1u << 3, kProtectBits = 0x07;
    *property = static_cast<UInt8>(*property & ~kPhotoMovie);
    UInt16 index = 0;
    UInt32 markNo = 0;
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &markNo);
    if (rc != 0) return rc;
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
    // The protect flags are kept by entry mark, so the playlist's mark number has to be translated
    // first. A negative result means that the mark isn't an entry mark and has no flag.
    const Int32 m = pl.GetEntryMarkIndex(markNo);
    if (m < 0) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    bool isProtected = false;
    if ((rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetExtData()->GetMarkExt()->GetWriteProtectFlag(
                                               static_cast<UInt32>(m), &isProtected))) != 0)
        return rc;
    // Bit 0 is the chapter's own protection, bit 1 that of its playlist and bit 2 that of the
    // index. If the caller passes 0xf8, the photo-movie bit goes first, leaving 0xf0; a protected
    // chapter in a playlist closed to updates then gives 0xf3.
    UInt8 bits = isProtected ? 1 : 0;
    if (pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate) bits |= 1u << 1;
    if (mp_db->GetIndex()->GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate) bits |= 1u << 2;
    *property = static_cast<UInt8>((*property & ~kProtectBits) | bits);
    return 0;
}

// The return value is the answer itself and not a status. With flags of 0 or 1, the 60 flag alone
// gives 2 and the 50 flag alone gives 1. A failure can't be returned as a code, so it is logged
// and answered as 3.
UInt32 hdAvcIfo_Info::GetMediaTvSystem() {
    UInt8 is60 = 0, is50 = 0;
    UInt32 rc = mp_db->HasIndex() ? mp_db->GetIndex()->GetExtData()->GetUIAppInfo()->GetFlags(&is60, &is50, nullptr)
                                  : kInfoNoIndex;
    if (rc != 0) {
        hdAvcIfo_Log::LogError(kInfoSource, __LINE__, rc);
        return 3;
    }
    return static_cast<UInt32>(is60) * 2 + is50;
}

// ---- faces and GPS records of a chapter ----

UInt32 hdAvcIfo_Info::ReadChapterFaces(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count,
                                       FaceTableInfo* info) {
    *count = 0;
    // Counts the faces between the chapter's start and end positions, taken from the playlist just
    // loaded. A caller that wants the face table's general data passes a place for it; null asks
    // for the count alone.
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    UInt16 index = 0;
    UInt32 mark = 0;
    ChapterRange range{};
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &mark);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->GetChapterRange(mark, &range));
    if (rc == 0)
        rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->CountFaceEntriesInRange(range.startItem, range.startTime,
                                                                           range.endItem, range.endTime,
                                                                           info != nullptr, count, info));
    // A count gathered before a failure is dropped, so a count above 0 implies success. Both forms
    // of GetFaceGeneralInfo build on this.
    if (rc != 0) *count = 0;
    hdAvcIfo_Mon::Dbg().PutStr(" face_count : ");
    hdAvcIfo_Mon::Dbg().PutDecLn(*count);
    return rc;
}

// A fixed figure: the database isn't consulted, so the answer doesn't fall as faces are added.
UInt32 hdAvcIfo_Info::GetRemainFaceCount(UInt32* count) {
    if (count == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    *count = kInfoFacesPerRecording;
    return 0;
}

UInt32 hdAvcIfo_Info::GetDetectedFaceCount(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count) {
    return GetFaceGeneralInfo(category, title, chapter, count, nullptr, nullptr);
}

// A chapter without faces is a success here, with count 0 and the other two outputs untouched.
// Either of those may be null if it isn't wanted.
UInt32 hdAvcIfo_Info::GetFaceGeneralInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count,
                                         UInt32* timeScale, UInt8* engineInfo) {
    if (count == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    FaceTableInfo info{};
    // The table's general data is requested just when the time scale or engine text is wanted, so
    // a plain count leaves it out.
    const bool general = timeScale != nullptr || engineInfo != nullptr;
    const UInt32 rc = ReadChapterFaces(category, title, chapter, count, general ? &info : nullptr);
    if (rc != 0 || *count == 0) return rc;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    // A constant will do because ReadDetectedFace recomputes the offset of a face whose table uses
    // another scale.
    if (timeScale != nullptr) {
        *timeScale = 90000;
        dbg.PutStr(" time_scale : ");
        dbg.PutDecWidthLn(5, *timeScale);
    }
    if (engineInfo != nullptr) {
        // The caller's buffer must hold the whole engine field, as its size isn't passed in. The
        // local copy has one byte more than the sixteen copied, so the printed text is terminated.
        std::memcpy(engineInfo, info.engineInfo, sizeof info.engineInfo);
        char text[17] = {};
        std::memcpy(text, info.engineInfo, 16);
        dbg.PutStr(" face_detect_eng_info : ");
        dbg.PutStrLn(text);
    }
    return 0;
}

// Answers with one packed record. Unlike the form above, a chapter without faces is an error here,
// and so is any failed read, since that also leaves the count at 0; the specific code is then
// replaced by this one. With a null record the call merely tells whether there are faces.
UInt32 hdAvcIfo_Info::GetFaceGeneralInfo(UInt32 category, UInt32 title, UInt32 chapter, void* record) {
    UInt32 count = 0;
    FaceTableInfo info{};
    const UInt32 rc = ReadChapterFaces(category, title, chapter, &count, &info);
    if (count == 0) return HDAVC_DB_LOGGED(kInfoSource, 0xa0f2001e);
    if (record != nullptr) {
        // 15 reserved bytes, the flags (a time offset always answered), the 90 kHz time
        // scale, the chapter's face count and the engine text.
        hdAvcIfo_FaceGeneralInfo answer{};
        // Bit 0 is set whatever the table says, because an offset can be computed from the
        // playlist when none is stored.
        answer.flags = static_cast<UInt8>(info.flags[15] | 0x01);
        answer.timeScale = 90000;
        answer.numOfFaces = static_cast<UInt16>(count);
        std::memcpy(answer.engineInfo, info.engineInfo, sizeof answer.engineInfo);
        // Copied as bytes, so the caller's memory needs the size of the record but no particular
        // alignment.
        std::memcpy(record, &answer, sizeof answer);
    }
    return rc;
}

// Shared by both face queries. Faces count from 1 within the chapter; the lookup turns that number
// into a play item and an entry in the face table of the clip in the slot of the same number.
UInt32 hdAvcIfo_Info::ReadDetectedFace(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, UInt64* offset,
                                       FaceEntryOptional* optional) {
    if (face == 0) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    UInt16 index = 0;
    UInt32 mark = 0, entry = 0, item = 0;
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &mark);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->GetFaceEntryIndex(mark, face, &entry, &item));
    // Printed before the result is checked, which is why both numbers start at 0: a failed lookup
    // still prints defined values.
    hdAvcIfo_Mon::Dbg().PutStr(" play_item : ");
    hdAvcIfo_Mon::Dbg().PutDecWidthLn(4, item);
    hdAvcIfo_Mon::Dbg().PutStr(" face_id :");
    hdAvcIfo_Mon::Dbg().PutDecWidthLn(4, entry);
    if (rc != 0) return rc;
    const hdAvcIfo_ClpiMakerPriv& maker = *mp_db->GetClipInfo(item)->GetExtData()->GetMakerPriv();
    FaceEntryBasic basic{};
    FaceTableInfo table{};
    rc = HDAVC_DB_LOGGED(kInfoSource, maker.GetFaceEntries(entry, 1, &basic, optional));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, maker.GetFaceTableInfo(&table));
    if (rc != 0) return rc;
    *offset = optional->tOffset;
    // The stored offset is used as it is when the table runs at 90 kHz and one of the low six bits
    // of its last flag byte is set. In any other case the offset is worked out from the playlist.
    if (table.timescale != 90000 || (table.flags[15] & 0x3f) == 0) {
        // From the chapter's start to the face through the play items between.
        ChapterRange range{};
        if ((rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->GetChapterRange(mark, &range))) != 0) return rc;
        hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
        UInt64 sum = 0;
        // The first item counts from the chapter's start, the face's own item up to the face, and
        // those between in full. If the chapter starts in item 0 at 90000, that item ends at
        // 450000, and the face is in item 1 at 45000 with in time 0, the sum is 360000 + 45000 =
        // 405000 and the offset 810000.
        for (UInt32 i = range.startItem; i <= item && item >= range.startItem; ++i) {
            UInt32 in = 0, out = 0;
            if ((rc = HDAVC_DB_LOGGED(kInfoSource, pl.GetPlayItemTimes(i, &in, &out))) != 0) return rc;
            const UInt32 begin = i == range.startItem ? range.startTime : in;
            const UInt32 end = i == item ? basic.pts : out;
            // A span that would run backwards adds 0, so the unsigned subtraction can't wrap.
            sum += end > begin ? end - begin : 0;
        }
        *offset = sum * 2;
    }
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr(" time_offset : ");
    dbg.PutHex(8, static_cast<UInt32>(*offset >> 32));
    dbg.PutHexLn(8, static_cast<UInt32>(*offset));
    dbg.PutStr(" fbasic_info | x : ");
    dbg.PutDecWidth(4, optional->x);
    dbg.PutStr(" y : ");
    dbg.PutDecWidth(4, optional->y);
    dbg.PutStr(" width : ");
    dbg.PutDecWidth(4, optional->width);
    dbg.PutStr(" height :");
    dbg.PutDecWidthLn(4, optional->height);
    return 0;
}

// Writes 20 bytes: the offset in eight, the face's box in eight and the score in four. The record
// is written after all reads have succeeded, so an error leaves it unchanged.
UInt32 hdAvcIfo_Info::GetDetectedFaceInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face,
                                          void* record) {
    if (record == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    UInt64 offset = 0;
    FaceEntryOptional optional{};
    const UInt32 rc = ReadDetectedFace(category, title, chapter, face, &offset, &optional);
    if (rc != 0) return rc;
    UInt8 bytes[20] = {};
    // The offset is split into two 32-bit words with the high one first, whatever order the
    // machine uses for a 64-bit value.
    const UInt32 words[2] = {static_cast<UInt32>(offset >> 32), static_cast<UInt32>(offset)};
    // The record puts y before x and height before width.
    const UInt16 box[4] = {optional.y, optional.x, optional.height, optional.width};
    std::memcpy(bytes, words, sizeof words);
    std::memcpy(bytes + 8, box, sizeof box);
    std::memcpy(bytes + 16, &optional.score, 4);
    std::memcpy(record, bytes, sizeof bytes);
    return 0;
}

// The same offset, box and score as GetDetectedFaceInfo, followed by thumbnail reference,
// expression and priority. Nothing is written to the record unless the face could be read.
UInt32 hdAvcIfo_Info::GetDetectedFaceInfoEx(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face,
                                            hdAvcIfo_DetectedFaceInfoEx* record) {
    if (record == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    UInt64 offset = 0;
    FaceEntryOptional optional{};
    const UInt32 rc = ReadDetectedFace(category, title, chapter, face, &offset, &optional);
    if (rc != 0) return rc;
    record->timeOffset[0] = static_cast<UInt32>(offset >> 32);
    record->timeOffset[1] = static_cast<UInt32>(offset);
    record->y = optional.y;
    record->x = optional.x;
    record->height = optional.height;
    record->width = optional.width;
    record->thumbnailRef = optional.thumbRef;
    record->score = static_cast<Int32>(optional.score);
    // The four expression bytes are split: the first is the smile value and the other three go to
    // the reserved field unchanged.
    record->smileAttribute = optional.expression[0];
    std::memcpy(record->reserved, optional.expression + 1, 3);
    record->priority = optional.priority;
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr(" face_thmb_ref :");
    dbg.PutHexLn(4, record->thumbnailRef);
    dbg.PutStr(" face_score :");
    dbg.PutHexLn(8, optional.score);
    dbg.PutStr(" face_priority :");
    dbg.PutHexLn(2, record->priority);
    dbg.PutStr(" fexpression_info_1.smile_attribute :");
    dbg.PutHexLn(2, record->smileAttribute);
    dbg.PutStr(" fexpression_info_1.reserved :");
    for (UInt8 b : record->reserved) dbg.PutHexSp(2, b);
    dbg.PutCrLf();
    return 0;
}

// Counts the clips with a GPS record inside the chapter's range. GetGpsInfo takes the numbers from
// 1 upwards.
UInt32 hdAvcIfo_Info::GetGpsCount(UInt32 category, UInt32 title, UInt32 chapter, UInt32* count) {
    if (count == nullptr) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    UInt16 index = 0;
    UInt32 mark = 0;
    ChapterRange range{};
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &mark);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->GetChapterRange(mark, &range));
    if (rc == 0)
        rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->CountGpsClips(range.startItem, range.startTime, range.endItem,
                                                                 range.endTime, count));
    hdAvcIfo_Mon::Dbg().PutStr(" gps count : ");
    // Prints 0 after a failure, when the caller's count may not have been set.
    hdAvcIfo_Mon::Dbg().PutDecWidthLn(3, rc == 0 ? *count : 0);
    return rc;
}

namespace {
// A reference of the clip's GPS record: its code among `letters` (either case), or -1.
Int32 info_gps_ref(const char (&ref)[2], const char* letters) {
    // Subtracting 32 turns a small ASCII letter into its capital, so 's' is found in "NS" at
    // position 1. Digits pass unchanged, which lets the measure mode use the same lookup. An empty
    // reference gives -1.
    const char c = static_cast<char>(ref[0] >= 'a' && ref[0] <= 'z' ? ref[0] - 32 : ref[0]);
    for (Int32 i = 0; c != 0 && letters[i] != 0; ++i)
        if (letters[i] == c) return i;
    return -1;
}

// The record keeps each fraction as two neighbouring values, numerator then denominator, so n
// fractions take 2 * n values.
void info_gps_rationals(PubGps::Rational* to, const UInt16* from, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i) to[i] = {from[2 * i], from[2 * i + 1]};
}

// One zero denominator rules out the whole group, so a position is not answered with a part that
// can't be divided out.
bool info_gps_denominators(const UInt16* values, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i)
        if (values[2 * i + 1] == 0) return false;
    return true;
}
}  // namespace

// Copies a clip's GPS record into the public form. Each group of values has its own valid flag,
// set when the group passes its checks; the answer starts out zeroed, so a group that fails stays
// zero with its flag off and doesn't fail the query.
UInt32 hdAvcIfo_Info::GetGpsInfo(UInt32 category, UInt32 title, UInt32 chapter, UInt32 number, void* record) {
    if (record == nullptr || number == 0) return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kBadArgument);
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kInfoSource, kInfoNoIndex);
    UInt16 index = 0;
    UInt32 mark = 0, item = 0;
    UInt32 rc = LoadChapterPlayList(category, title, chapter, &index, &mark);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kInfoSource, mp_tools->GetGpsIndex(mark, number, &item));
    hdAvcIfo_Mon::Dbg().PutStrLn(" ## hdAvcIfo_Info::GetGpsInfo call hdAvcIfo_DBTools::GetGpsIndex ## ");
    hdAvcIfo_Mon::Dbg().PutStr(" play_item : ");
    hdAvcIfo_Mon::Dbg().PutDecWidthLn(4, item);
    if (rc != 0) return rc;
    ClipGpsRecord gps{};
    // A result of 0 means there is no record, the reverse of the status codes used elsewhere, and
    // a validFlag other than 0 marks a record that isn't to be used.
    if (mp_db->GetClipInfo(item)->GetExtData()->GetMakerPriv()->GetGpsInfo(&gps) == 0 || gps.validFlag != 0)
        return HDAVC_DB_LOGGED(kInfoSource, hdavc_db::kNoEntry);
    PubGps::GpsInfoWithTime answer{};
    PubGps::GpsInfo& g = answer.info;
    std::memcpy(g.bVersionId, gps.versionId, 4);
    // A version of four zero bytes counts as not given.
    g.bVersionIdValid = (gps.versionId[0] | gps.versionId[1] | gps.versionId[2] | gps.versionId[3]) != 0;
    Int32 ref = info_gps_ref(gps.latitudeRef, "NS");
    // Latitude needs three usable fractions and a known hemisphere; a position without its
    // reference would be ambiguous. Longitude below follows the same rule.
    if (info_gps_denominators(gps.latitude, 3) && ref >= 0) {
        info_gps_rationals(g.latitude, gps.latitude, 3);
        g.latitudeRef = static_cast<UInt32>(ref);
        g.bLatitudeValid = true;
    }
    ref = info_gps_ref(gps.longitudeRef, "EW");
    if (info_gps_denominators(gps.longitude, 3) && ref >= 0) {
        info_gps_rationals(g.longitude, gps.longitude, 3);
        g.longitudeRef = static_cast<UInt32>(ref);
        g.bLongitudeValid = true;
    }
    // The altitude reference is a number rather than a letter, so it is checked by range: 0 and 1
    // are accepted.
    if (gps.altitude[1] != 0 && gps.altitudeRef <= 1) {
        info_gps_rationals(&g.altitude, gps.altitude, 1);
        g.altitudeRef = gps.altitudeRef;
        g.bAltitudeValid = true;
    }
    if (info_gps_denominators(gps.timeStamp, 3)) {
        info_gps_rationals(g.timeStamp, gps.timeStamp, 3);
        g.bTimeStampValid = true;
    }
    // The code answered is the letter's position in the list: 'A' gives 0 and 'V' gives 1.
    if ((ref = info_gps_ref(gps.status, "AV")) >= 0) {
        g.status = static_cast<UInt32>(ref);
        g.bStatusValid = true;
    }
    if ((ref = info_gps_ref(gps.measureMode, "23")) >= 0) {
        g.measureMode = static_cast<UInt32>(ref);
        g.bMeasureModeValid = true;
    }
    if (gps.dop[1] != 0) {
        info_gps_rationals(&g.dop, gps.dop, 1);
        g.bDopValid = true;
    }
    // The denominator is tested first, so ref is looked up just for a usable speed. The units K, M
    // and N become 0, 1 and 2; track and image direction work the same way with T and M.
    if (gps.speed[1] != 0 && (ref = info_gps_ref(gps.speedRef, "KMN")) >= 0) {
        info_gps_rationals(&g.speed, gps.speed, 1);
        g.speed_ref = static_cast<UInt32>(ref);
        g.bSpeedValid = true;
    }
    if (gps.track[1] != 0 && (ref = info_gps_ref(gps.trackRef, "TM")) >= 0) {
        info_gps_rationals(&g.track, gps.track, 1);
        g.track_ref = static_cast<UInt32>(ref);
        g.bTrackValid = true;
    }
    if (gps.imgDir[1] != 0 && (ref = info_gps_ref(gps.imgDirRef, "TM")) >= 0) {
        info_gps_rationals(&g.imgDirection, gps.imgDir, 1);
        g.imgDirectionRef = static_cast<UInt32>(ref);
        g.bImgDirectionValid = true;
    }
    // A first byte of 0 means that no datum was given. Otherwise all eight bytes are copied as
    // they are.
    if (gps.mapDatum[0] != 0) {
        std::memcpy(g.mapDatum, gps.mapDatum, 8);
        g.bMapDatumValid = true;
    }
    // The time is answered as 0 for every record, which is why the debug lines below print two
    // zero words.
    answer.time = 0;
    std::memcpy(record, &answer, sizeof answer);
    hdAvcIfo_Mon::Dbg().PutStr(" time_offset : 0x");
    hdAvcIfo_Mon::Dbg().PutHex(8, 0);
    hdAvcIfo_Mon::Dbg().PutHexLn(8, 0);
    return 0;
}
