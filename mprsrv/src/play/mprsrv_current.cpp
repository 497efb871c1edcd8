// The current content and the moves from it: the first current content of a medium, the
// content at an offset with wrap-around at both ends, the nearest content of a codec type,
// and the recording-order list of AVCHD movies.
#include <cstdlib>
#include <initializer_list>

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_mprctrl.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playlist_lock.h"

namespace {

// Stands for an unknown sequence number, in a current record as well as in calls to the list
// builders.
constexpr uint32_t kNone = 0xFFFFFFFF;
// The grouping argument of the index queries: by date the next argument is the date, in recording
// order it is 0.
constexpr uint32_t kGrpByDate = 0;
constexpr uint32_t kGrpRecOrder = 5;
constexpr uint32_t kAvchdTypeCombi = 16;
// Ids read per query in seq_in_date; the page buffer lies on the stack, so a larger value costs
// stack.
constexpr uint32_t kPage = 200;


// A server codec mask as the index's type combination, bit by bit (the supported-codec mask
// may name all three codecs at once).
uint32_t mask_typecombi(uint32_t mask) {
    // Each bit is mapped by itself, so a mask of all three codecs gives 16 + 8 + 4 = 28.
    return ((mask & MPRSRV_CODEC_TYPE_AVCHD) != 0 ? 16u : 0u) | ((mask & MPRSRV_CODEC_TYPE_AVCMP4) != 0 ? 8u : 0u) |
           ((mask & MPRSRV_CODEC_TYPE_MPEG4MP4) != 0 ? 4u : 0u);
}

// Zero date, id and codec make has_content false, and both sequence numbers are marked invalid.
const MprsrvCurrentInfo kNoCurrent = {0, 0, 0, 0, kNone, 0, kNone};

MprsrvCurrentInfo current_copy() {
    MprsrvCurrentInfo info{};
    mprsrv_GetCurrentInfo(mprsrv_pl::mmgr(), &info);
    return info;
}
bool has_content(const MprsrvCurrentInfo& info) { return info.Date != 0 && info.ContentID != 0 && info.CodecType != 0; }
// Writes back the copy that mprsrv_CheckAndMakeCacheList was given, with flags 0 instead of the
// MPRSRV_CURRENT_ALL that goes with a new content.
void store_seq_numbers(const MprsrvCurrentInfo& info) { mprsrv_SetCurrentInfo(mprsrv_pl::mmgr(), &info, 0); }

// The server codec type of one content from its attributes.
int32_t codec_of(uint32_t contentId, uint32_t* codecType, DscContentAttrib* attrib = nullptr) {
    DscContentAttrib local{};
    // Callers that also need the creation time pass their own record; for the others the local one
    // is enough.
    DscContentAttrib& a = attrib != nullptr ? *attrib : local;
    uint32_t result = mprsrv_pl::avi().getContentsAttributeList(mprsrv_pl::mmgr(), 1, &contentId, &a);
    if (result != 0) return mprsrv_pl::avi_fail("mprsrv_GetContentsAttribute", result, __LINE__);
    return mprsrv_ConvMprCodecTypeToSrv(a.dcfNumberInfo.type, codecType);
}

// The date window made to hold date sequence number a (rebuilt when it does not).
int32_t hold_date(uint32_t a) {
    // After a rebuild the window is checked again, because a successful build need not cover `a`.
    // That case becomes MPRSRV_PL_ERR, so a caller may index the window whenever the result is 0.
    if (mprsrv_CheckCacheDateList(a) == 0) return 0;
    if (int32_t r = mprsrv_MakeDateListAndSetInfo(a); r != 0) return r;
    return mprsrv_CheckCacheDateList(a) == 0 ? 0 : MPRSRV_PL_ERR;
}
// Only valid after hold_date(a) returned 0. The index is relative to the window: with a start
// index of 40, date 45 is in slot 5, and an `a` below the start would wrap around.
uint32_t cached_date(uint32_t a) { return g_mprsrvDateList.date[a - g_mprsrvMediaInfo.dateListingStartIndex]; }
uint32_t cached_count(uint32_t a) {
    return g_mprsrvDateList.contentsCountList[a - g_mprsrvMediaInfo.dateListingStartIndex];
}

// The content at position pos of date sequence number a (which the date window holds).
int32_t content_at(uint32_t a, uint32_t pos, MprsrvContentKey* key) {
    // Fetched first, since the contents window is identified by its date as well as by the
    // position. That window is rebuilt around `pos` at most once, and `key` is written only when
    // the codec was read too.
    const uint32_t date = cached_date(a);
    if (mprsrv_CheckCacheContentsList(pos, date) != 0) {
        if (int32_t r = mprsrv_MakeContentsListAndSetInfo(a, pos); r != 0) return r;
        if (mprsrv_CheckCacheContentsList(pos, date) != 0) return MPRSRV_PL_ERR;
    }
    uint32_t id = g_mprsrvContentsList[pos - g_mprsrvDateInfo.contentsListingStartIndex];
    uint32_t codec = 0;
    if (int32_t r = codec_of(id, &codec); r != 0) return r;
    *key = MprsrvContentKey{date, id, codec};
    return 0;
}

// ---- index look-ups over a type combination ------------------------------------------------------

uint32_t count_in_date(uint32_t date, uint32_t typeCombi, uint32_t* count) {
    *count = 0;
    // Returns the index's own code, so callers must convert it before handing it on as a play list
    // result.
    return mprsrv_pl::avi().getContentsCount(mprsrv_pl::mmgr(), kGrpByDate, date, typeCombi, 0, count);
}

int32_t date_seq_of(uint32_t typeCombi, uint32_t date, uint32_t* seq) {
    uint32_t n = 0;
    // The count runs up to and including `date`, so a count of 3 means sequence number 2. A count
    // of 0 has no such number and is refused before the subtraction.
    uint32_t result = mprsrv_pl::avi().getDateCount(mprsrv_pl::mmgr(), typeCombi, 0, 0, date, &n);
    if (result != 0) return mprsrv_ConvAviResult(result);
    if (n == 0) return MPRSRV_PL_ERR;
    *seq = n - 1;
    return 0;
}

int32_t date_at(uint32_t typeCombi, uint32_t seq, uint32_t* date) {
    uint32_t n = 0;
    uint32_t result = mprsrv_pl::avi().getDateCount(mprsrv_pl::mmgr(), typeCombi, 0, 0, 0, &n);
    if (result != 0) return mprsrv_ConvAviResult(result);
    // A number past the last date is refused here; mprsrv_SearchRearContentByCodecType relies on
    // that to notice the end of the medium.
    if (seq >= n) return MPRSRV_PL_ERR;
    uint32_t pair[2] = {0, 0};
    uint32_t startDate = 0;
    // Walks the dates one by one: each query returns the date at startDate and its successor, and
    // the successor starts the next query. For seq 2 it takes three queries, after which pair[0]
    // is the third date. The second slot may go unfilled on the last date, where it is no longer
    // needed.
    for (uint32_t i = 0; i <= seq; ++i) {
        uint32_t got = 0;
        result = mprsrv_pl::avi().getDateCountAndId(mprsrv_pl::mmgr(), typeCombi, 0, startDate, 0, 2, &got, pair);
        if (result != 0) return mprsrv_ConvAviResult(result);
        if (got == 0) return MPRSRV_PL_ERR;
        startDate = pair[1];
    }
    *date = pair[0];
    return 0;
}

int32_t seq_in_date(uint32_t typeCombi, uint32_t date, uint32_t contentId, uint32_t* seq) {
    uint32_t count = 0;
    uint32_t result = count_in_date(date, typeCombi, &count);
    if (result != 0) return mprsrv_ConvAviResult(result);
    uint32_t page[kPage];
    // Scans the date page by page, so the cost grows with the position. A hit in slot 5 of the
    // second page is position 205.
    for (uint32_t start = 0; start < count; start += kPage) {
        uint32_t got = 0;
        result = mprsrv_pl::avi().getContentsCountAndId(mprsrv_pl::mmgr(), kGrpByDate, date, typeCombi, 0, start, kPage, &got, page);
        if (result != 0) return mprsrv_ConvAviResult(result);
        uint32_t n = mprsrv_pl::written(got, kPage);
        for (uint32_t i = 0; i < n; ++i) {
            if (page[i] == contentId) {
                *seq = start + i;
                return 0;
            }
        }
        // An empty page ends the scan even if the count promised more; the content then counts as
        // missing.
        if (n == 0) break;
    }
    return MPRSRV_PL_ERR;
}

// The id at position pos of a date, over a type combination.
int32_t id_at(uint32_t date, uint32_t typeCombi, uint32_t pos, uint32_t* id) {
    uint32_t got = 0;
    uint32_t result = mprsrv_pl::avi().getContentsCountAndId(mprsrv_pl::mmgr(), kGrpByDate, date, typeCombi, 0, pos, 1, &got, id);
    // The index can succeed and still return no id, so `got` decides whether there is a content at
    // this position.
    if (result != 0) return mprsrv_ConvAviResult(result);
    return got == 0 ? MPRSRV_PL_ERR : 0;
}

}  // namespace

// Chooses the last content of the last date. If any step fails the current becomes empty, so the
// previous one does not survive a failed call.
int32_t mprsrv_InitializeCurrent(uint32_t mmgrId) {
    static const char* const kFn = "mprsrv_InitializeCurrent";
    MprsrvPlayListLock hold;
    int32_t r = mprsrv_MakeDateListAndSetInfo(kNone);
    const uint32_t dates = g_mprsrvMediaInfo.dateNum;
    // Must come before dates - 1 is used, which would wrap around for an empty medium.
    if (r == 0 && dates == 0) r = MPRSRV_PL_ERR;
    if (r == 0) r = mprsrv_MakeContentsListAndSetInfo(dates - 1, kNone);
    if (r == 0) {
        const MprsrvDateInfo& d = g_mprsrvDateInfo;
        // The position counts within the whole date, while the list holds only a window of it;
        // hence the start index is subtracted on the next line.
        uint32_t last = d.contNumInDate - 1;
        uint32_t id = g_mprsrvContentsList[last - d.contentsListingStartIndex];
        uint32_t codec = 0;
        r = codec_of(id, &codec);
        if (r == 0) {
            // Both sequence numbers are known at this point and are stored as valid.
            const MprsrvCurrentInfo info = {d.targetDate, id, codec, 1, dates - 1, 1, last};
            mprsrv_SetCurrentInfo(mmgrId, &info, MPRSRV_CURRENT_ALL);
            return 0;
        }
    }
    mprsrv_SetCurrentInfo(mmgrId, &kNoCurrent, MPRSRV_CURRENT_ALL);
    return mprsrv_pl::fail(kFn, r, __LINE__);
}

int32_t mprsrv_GetContInfoForCurrent(uint32_t contentId, MprsrvContentKey* key) {
    static const char* const kFn = "mprsrv_GetContInfoForCurrent";
    DscContentAttrib attrib{};
    uint32_t codec = 0;
    // Asks for the full attributes because the date is derived from the creation time; `key` stays
    // untouched on failure.
    if (int32_t r = codec_of(contentId, &codec, &attrib); r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    uint32_t date = 0;
    mprsrv_AviTLtm2Uint32(&attrib.contentCreationTime, &date);
    *key = MprsrvContentKey{date, contentId, codec};
    return 0;
}

int32_t mprsrv_SetCurrent(uint32_t contentId) {
    MprsrvPlayListLock hold;
    MprsrvContentKey key{};
    int32_t r = mprsrv_GetContInfoForCurrent(contentId, &key);
    // Only the content itself is known, so both sequence numbers are stored as invalid and have to
    // be worked out by a later look-up.
    const MprsrvCurrentInfo info = {key.date, key.contentId, key.codecType, 0, kNone, 0, kNone};
    mprsrv_SetCurrentInfo(mprsrv_pl::mmgr(), &info, r == 0 ? MPRSRV_CURRENT_ALL : 0);
    // The cached windows were built around another content. They are dropped on failure as well,
    // so the next move rebuilds them.
    mprsrv_ClearCacheMediaInfo();
    mprsrv_ClearCacheDateInfo();
    if (r != 0) mprsrv_Log(0, "  !!!mprsrv_SetCurrent Err : 0x%x!!!", static_cast<uint32_t>(r));
    return r;
}

// Edge 0 is the last content of the date and edge 1 the first. The mask may name several codecs;
// the key carries the codec of the content actually found.
int32_t mprsrv_GetContentEdgeOfDate(uint32_t edge, uint32_t date, uint32_t codecMask, MprsrvContentKey* key) {
    static const char* const kFn = "mprsrv_GetContentEdgeOfDate";
    if (edge > 1) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    const uint32_t typeCombi = mask_typecombi(codecMask);
    uint32_t count = 0;
    uint32_t result = count_in_date(date, typeCombi, &count);
    if (result != 0) return mprsrv_pl::avi_fail(kFn, result, __LINE__);
    // Also keeps count - 1 below from wrapping around.
    if (count == 0) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    uint32_t id = 0;
    if (int32_t r = id_at(date, typeCombi, edge == 0 ? count - 1 : 0, &id); r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    uint32_t codec = 0;
    if (int32_t r = codec_of(id, &codec); r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    *key = MprsrvContentKey{date, id, codec};
    return 0;
}

// Steps towards smaller positions and earlier dates from position b of date a. Only the size of
// `offset` counts, its sign is ignored. Unlike mprsrv_GetTargetContentId it does not jump from the
// first content to the last date.
int32_t mprsrv_SearchForwardContent(uint32_t a, uint32_t b, int32_t offset, MprsrvContentKey* key) {
    MprsrvPlayListLock hold;
    // Widened to 64 bits first, so that even the smallest int32_t has an absolute value.
    int64_t d = std::llabs(int64_t(offset));
    int32_t r = hold_date(a);
    int32_t remembered = 0;
    while (r == 0) {
        if (int64_t(b) - d >= 0) {
            if (cached_count(a) == 0) {
                r = MPRSRV_PL_ERR;
                break;
            }
            r = content_at(a, static_cast<uint32_t>(int64_t(b) - d), key);
            break;
        }
        // Uses up the b contents before the start plus the step into the earlier date. From b = 2
        // with d = 5, d becomes 2; if the earlier date has 10 contents, b is then 9 and the target
        // is position 7.
        d = d - b - 1;
        if (a > 0) --a;
        if (int32_t built = hold_date(a); built != 0) {
            mprsrv_Log(0, "  !!!mprsrv_SearchForwardContent date list Err : 0x%x!!!", static_cast<uint32_t>(built));
            remembered = built;
            r = built;
            break;
        }
        // Read only after hold_date, since moving to another date may have replaced the window.
        uint32_t count = cached_count(a);
        if (count == 0) {
            r = MPRSRV_PL_ERR;
            break;
        }
        b = count - 1;
    }
    if (r == 0 && remembered != 0) r = remembered;
    if (r != 0) {
        mprsrv_Log(0, "  !!!mprsrv_SearchForwardContent Err : 0x%x!!!", static_cast<uint32_t>(r));
        return mprsrv_pl::fail("mprsrv_SearchForwardContent", r, __LINE__);
    }
    return 0;
}

// The counterpart towards larger positions and later dates, again ignoring the sign of `offset`.
// There is no wrap-around: the loop ends with an error when hold_date cannot supply the next date.
int32_t mprsrv_SearchRearContent(uint32_t a, uint32_t b, int32_t offset, MprsrvContentKey* key) {
    MprsrvPlayListLock hold;
    int64_t d = std::llabs(int64_t(offset));
    int32_t r = hold_date(a);
    while (r == 0) {
        uint32_t count = cached_count(a);
        if (count == 0) {
            r = MPRSRV_PL_ERR;
            break;
        }
        if (int64_t(b) + d < count) {
            r = content_at(a, static_cast<uint32_t>(int64_t(b) + d), key);
            break;
        }
        // Takes off the rest of this date. From b = 7 with d = 5 in a date of 10, d becomes 2 and
        // the search goes on at position 0 of the next date, so the target is position 2 there.
        d = d + b - count;
        b = 0;
        ++a;
        r = hold_date(a);
    }
    if (r != 0) {
        mprsrv_Log(0, "  !!!mprsrv_SearchRearContent Err : 0x%x!!!", static_cast<uint32_t>(r));
        return mprsrv_pl::fail("mprsrv_SearchRearContent", r, __LINE__);
    }
    return 0;
}

// Turns the offset into a position over all dates, resolves the wrap-around there, and lets one of
// the two searches walk to the content. The current itself does not move; only its sequence
// numbers may be refreshed.
int32_t mprsrv_GetTargetContentId(int32_t offset, uint32_t* contentId) {
    static const char* const kFn = "mprsrv_GetTargetContentId";
    // The searches called below take this lock again, so it has to allow nested holding by the
    // same task.
    MprsrvPlayListLock hold;
    MprsrvCurrentInfo cur = current_copy();
    int32_t r = mprsrv_CheckAndMakeCacheList(&cur);
    if (r == 0) store_seq_numbers(cur);
    // Read after mprsrv_CheckAndMakeCacheList, which may have rebuilt the media information.
    const uint32_t total = g_mprsrvMediaInfo.totalContentsCount;
    const uint32_t dates = g_mprsrvMediaInfo.dateNum;
    mprsrv_Log(2, "    totalContCount = %d", static_cast<int32_t>(total));
    mprsrv_Log(2, "    dateCount = %d", static_cast<int32_t>(dates));
    if (r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    // Beyond having nothing to return, a total of 0 would keep the reduction loop below from
    // ending.
    if (total == 0 || dates == 0) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    // Reduced to at most one full turn: with 10 contents, 25 becomes 5 and -23 becomes -3, while
    // 20 becomes 10 and leads back to the same content.
    int64_t off = offset;
    while (std::llabs(off) > int64_t(total)) off += off < 0 ? int64_t(total) : -int64_t(total);
    mprsrv_Log(2, "    offset = %d", static_cast<int32_t>(off));
    uint32_t seq = 0;
    r = mprsrv_GetSeqNoFromContentId(mprsrv_pl::mmgr(), cur.Date, cur.ContentID, g_mprsrvIntData.codecType, &seq);
    if (r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    uint32_t prev = 0;
    mprsrv_GetContNumPrevDate(&prev);
    // The contents of all earlier dates plus the position in this one. With the reduced offset the
    // sum lies between -total and 2 * total - 1, so one wrap is enough.
    const int64_t pos = int64_t(prev) + seq + off;
    MprsrvContentKey key{};
    if (pos >= int64_t(total)) {
        // Past the end, counting restarts at the very first content: position 12 of 10 is 2 steps
        // after it.
        r = mprsrv_SearchRearContent(0, 0, static_cast<int32_t>(pos - total), &key);
    } else if (pos < 0) {
        // The last date must be in the window before cached_count can read it. The step from the
        // first to the last content is already made by starting there, hence pos + 1: position -1
        // is the last content itself, -3 the one two before it.
        r = hold_date(dates - 1);
        if (r == 0) r = mprsrv_SearchForwardContent(dates - 1, cached_count(dates - 1) - 1, static_cast<int32_t>(pos + 1), &key);
    } else if (off < 0) {
        r = mprsrv_SearchForwardContent(cur.dateSeqNumInMedia, seq, static_cast<int32_t>(off), &key);
    } else {
        r = mprsrv_SearchRearContent(cur.dateSeqNumInMedia, seq, static_cast<int32_t>(off), &key);
    }
    if (r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    *contentId = key.contentId;
    return 0;
}

// Looks for the first content of one codec at or after `pos`, going on through later dates.
// MPRSRV_PL_NOT_FOUND means the end was reached, which callers must tell apart from a real error.
int32_t mprsrv_SearchRearContentByCodecType(uint32_t date, uint32_t pos, uint32_t codecType, MprsrvContentKey* key) {
    MprsrvPlayListLock hold;
    // Positions are counted over all supported codecs, not just the wanted one, so `pos` must come
    // from the same numbering. The codec is then read for each content in turn.
    const uint32_t typeCombi = mask_typecombi(mprsrv_SupportedCodecMask());
    int32_t r = 0;
    for (;;) {
        uint32_t n = 0;
        uint32_t result = count_in_date(date, typeCombi, &n);
        if (result != 0 || n == 0) {
            r = result != 0 ? mprsrv_ConvAviResult(result) : MPRSRV_PL_ERR;
            break;
        }
        bool found = false;
        for (uint32_t p = pos; p < n && r == 0; ++p) {
            uint32_t id = 0;
            uint32_t codec = 0;
            r = id_at(date, typeCombi, p, &id);
            if (r == 0) r = codec_of(id, &codec);
            if (r == 0 && codec == codecType) {
                *key = MprsrvContentKey{date, id, codec};
                found = true;
                break;
            }
        }
        if (found || r != 0) break;
        uint32_t seq = 0;
        r = date_seq_of(typeCombi, date, &seq);
        if (r != 0) break;
        // Any failure to get a following date counts as the end of the medium; `date` is replaced
        // only when there is one.
        if (date_at(typeCombi, seq + 1, &date) != 0) {
            r = MPRSRV_PL_NOT_FOUND;
            break;
        }
        pos = 0;
    }
    if (r != 0) {
        mprsrv_Log(0, "  !!!mprsrv_SearchRearContentByCodecType Err : 0x%x!!!", static_cast<uint32_t>(r));
        mprsrv_Log(0, "  0x2(NOT_FOUND) is Not error.");
    }
    return r;
}

// The same search at or before `pos`, through earlier dates. The position is signed so that the
// loop can count down past 0 and stop; a negative `pos` goes straight to the previous date.
int32_t mprsrv_SearchForwardContentByCodecType(uint32_t date, int32_t pos, uint32_t codecType, MprsrvContentKey* key) {
    MprsrvPlayListLock hold;
    const uint32_t typeCombi = mask_typecombi(mprsrv_SupportedCodecMask());
    int32_t r = 0;
    for (;;) {
        bool found = false;
        for (int32_t p = pos; p >= 0 && r == 0; --p) {
            uint32_t id = 0;
            uint32_t codec = 0;
            r = id_at(date, typeCombi, static_cast<uint32_t>(p), &id);
            if (r == 0) r = codec_of(id, &codec);
            if (r == 0 && codec == codecType) {
                *key = MprsrvContentKey{date, id, codec};
                found = true;
                break;
            }
        }
        if (found || r != 0) break;
        uint32_t seq = 0;
        r = date_seq_of(typeCombi, date, &seq);
        if (r != 0) break;
        if (seq == 0) {
            r = MPRSRV_PL_NOT_FOUND;
            break;
        }
        // Since seq is above 0 an earlier date must exist, so a failure here is passed on as an
        // error and not as MPRSRV_PL_NOT_FOUND.
        r = date_at(typeCombi, seq - 1, &date);
        if (r != 0) break;
        uint32_t n = 0;
        uint32_t result = count_in_date(date, typeCombi, &n);
        if (result != 0 || n == 0) {
            r = result != 0 ? mprsrv_ConvAviResult(result) : MPRSRV_PL_ERR;
            break;
        }
        // An earlier date is entered at its last content, the one nearest to the start.
        pos = static_cast<int32_t>(n - 1);
    }
    if (r != 0) mprsrv_Log(0, "  !!!mprsrv_SearchForwardContentByCodecType Err : 0x%x!!!", static_cast<uint32_t>(r));
    return r;
}

// Changes the codec filter of the play lists and keeps the current as close as possible. A current
// that fits stays, a missing one is initialized, and otherwise the nearest later content of the
// codec is taken, then the nearest earlier one.
int32_t mprsrv_ResetCurrentByCodecType(uint32_t codecType) {
    static const char* const kFn = "mprsrv_ResetCurrentByCodecType";
    MprsrvPlayListLock hold;
    MprsrvCurrentInfo cur = current_copy();
    mprsrv_Log(2, "    codecType = 0x%X", codecType);
    if ((cur.CodecType & codecType) != 0) {
        mprsrv_Log(2, "  No need ResetCurrent. LINE:%d", __LINE__);
        // The content fits, but its sequence numbers and the windows were counted under the old
        // filter, so they must be dropped when the filter changes.
        if (codecType != g_mprsrvIntData.codecType) {
            mprsrv_ClearCacheMediaInfo();
            mprsrv_ClearCacheDateInfo();
            mprsrv_InvalidateCurrentSeqNo();
        }
    } else if (!has_content(cur)) {
        // The new filter is stored before mprsrv_InitializeCurrent builds its lists; the
        // assignment further down is not reached on this path.
        g_mprsrvIntData.codecType = codecType;
        return mprsrv_InitializeCurrent(mprsrv_pl::mmgr());
    } else {
        const uint32_t typeCombi = mask_typecombi(mprsrv_SupportedCodecMask());
        uint32_t pos = 0;
        MprsrvContentKey key{};
        // Uses the supported-codec numbering that both searches below expect.
        int32_t r = seq_in_date(typeCombi, cur.Date, cur.ContentID, &pos);
        if (r == 0) r = mprsrv_SearchRearContentByCodecType(cur.Date, pos, codecType, &key);
        // Only an exhausted search turns round. Any other error skips the earlier dates and leaves
        // an empty current.
        if (r == MPRSRV_PL_NOT_FOUND) {
            r = mprsrv_SearchForwardContentByCodecType(cur.Date, static_cast<int32_t>(pos), codecType, &key);
        }
        const MprsrvCurrentInfo next = r == 0 ? MprsrvCurrentInfo{key.date, key.contentId, key.codecType, 0, kNone, 0, kNone}
                                              : kNoCurrent;
        mprsrv_SetCurrentInfo(mprsrv_pl::mmgr(), &next, MPRSRV_CURRENT_ALL);
    }
    g_mprsrvIntData.codecType = codecType;
    // Read again, because the record may have been replaced or its sequence numbers invalidated
    // above.
    cur = current_copy();
    if (!has_content(cur)) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    int32_t r = mprsrv_CheckAndMakeCacheList(&cur);
    if (r == 0) store_seq_numbers(cur);
    return r;
}

// ---- recording order ---------------------------------------------------------------------------

int32_t mprsrv_GetRecOrderSeqNo(uint32_t contentId, uint32_t* seqNo) {
    static const char* const kFn = "mprsrv_GetRecOrderSeqNo";
    MprsrvPlayListLock hold;
    // Works on the list already held in g_mprsrvContentsList and builds nothing, so a valid
    // recording-order list must have been made before.
    const uint32_t count = g_mprsrvDateInfo.contNumInDate;
    if (g_mprsrvDateInfo.isValid == 0 || count == 0) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    const MprsrvCurrentInfo cur = current_copy();
    if (cur.isValidContSeqNo != 0 && cur.contSeqNoInDate < count) {
        // Tries the neighbours first, as a step by one is then found without a scan. Both wrap
        // around: in a list of 5 with the current at 4, next is 0 and prev is 3.
        uint32_t s = cur.contSeqNoInDate;
        uint32_t next = s + 1 < count ? s + 1 : 0;
        uint32_t prev = s > 0 ? s - 1 : count - 1;
        for (uint32_t candidate : {next, prev}) {
            if (g_mprsrvContentsList[candidate] == contentId) {
                *seqNo = candidate;
                return 0;
            }
        }
    }
    for (uint32_t i = 0; i < count && i < MPRSRV_CONTENTS_LIST_MAX; ++i) {
        if (g_mprsrvContentsList[i] == contentId) {
            *seqNo = i;
            return 0;
        }
    }
    return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
}

// Both look-ups come before the store, so a failure leaves the current as it was.
int32_t mprsrv_SetCurrentRecOrder(uint32_t contentId) {
    static const char* const kFn = "mprsrv_SetCurrentRecOrder";
    MprsrvPlayListLock hold;
    MprsrvContentKey key{};
    if (int32_t r = mprsrv_GetContInfoForCurrent(contentId, &key); r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    uint32_t seq = 0;
    if (int32_t r = mprsrv_GetRecOrderSeqNo(contentId, &seq); r != 0) return mprsrv_pl::fail(kFn, r, __LINE__);
    // Only the position in the recording-order list is valid; the date sequence number has no
    // meaning there and is marked invalid.
    const MprsrvCurrentInfo info = {key.date, key.contentId, key.codecType, 0, kNone, 1, seq};
    mprsrv_SetCurrentInfo(mprsrv_pl::mmgr(), &info, MPRSRV_CURRENT_ALL);
    return 0;
}

int32_t mprsrv_GetTargetContentIdRecOrder(int32_t offset, uint32_t* contentId) {
    static const char* const kFn = "mprsrv_GetTargetContentIdRecOrder";
    MprsrvPlayListLock hold;
    const int64_t count = g_mprsrvDateInfo.contNumInDate;
    // The list is indexed directly from 0, without a window start, so a count larger than the
    // array is refused.
    if (g_mprsrvDateInfo.isValid == 0 || count == 0 || count > MPRSRV_CONTENTS_LIST_MAX) {
        return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    }
    const MprsrvCurrentInfo cur = current_copy();
    int64_t s = 0;
    // The stored position is used if it is still within the list; otherwise the current content is
    // searched for by its id.
    if (cur.isValidContSeqNo != 0 && cur.contSeqNoInDate < count) {
        s = cur.contSeqNoInDate;
    } else {
        mprsrv_Log(2, "  Make SeqNo.");
        int64_t found = -1;
        for (int64_t i = 0; i < count; ++i) {
            if (g_mprsrvContentsList[i] == cur.ContentID) {
                found = i;
                break;
            }
        }
        if (found < 0) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
        s = found;
    }
    int64_t off = offset;
    while (std::llabs(off) > count) off += off < 0 ? count : -count;
    mprsrv_Log(2, "  offset\t: %d", static_cast<int32_t>(off));
    s += off;
    // The offset is at most one full turn, so one correction brings s back into range. With 5
    // contents, 3 + 4 = 7 becomes 2 and 1 - 3 = -2 becomes 3.
    if (s > count - 1) {
        s -= count;
        mprsrv_Log(2, "  Over The End.");
    } else if (s < 0) {
        s += count;
        mprsrv_Log(2, "  Over The Top.");
    }
    *contentId = g_mprsrvContentsList[s];
    return 0;
}

// Asks the index directly, so it depends neither on the cached lists nor on the current content.
int32_t mprsrv_GetLastRecAvchd(uint32_t* contentId) {
    static const char* const kFn = "mprsrv_GetLastRecAvchd";
    uint32_t n = 0;
    uint32_t result = mprsrv_pl::avi().getContentsCountByType(mprsrv_pl::mmgr(), kAvchdTypeCombi, &n);
    if (result != 0) return mprsrv_pl::avi_fail(kFn, result, __LINE__);
    if (n == 0) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    uint32_t got = 0;
    uint32_t id = 0;
    // The latest recording is the last position in recording order. The check for n == 0 above
    // keeps n - 1 from wrapping around.
    result = mprsrv_pl::avi().getContentsCountAndId(mprsrv_pl::mmgr(), kGrpRecOrder, 0, kAvchdTypeCombi, 0, n - 1, 1, &got, &id);
    if (result != 0) return mprsrv_pl::avi_fail(kFn, result, __LINE__);
    if (got == 0) return mprsrv_pl::fail(kFn, MPRSRV_PL_ERR, __LINE__);
    *contentId = id;
    return 0;
}
