// Entry times with their time-zone correction, and the time-ordered searches over a
// folder's lists: where a content goes among a folder's contents, where a folder goes among
// a parent's folders, and the folder of a given calendar day.
#include "avindex/lib/avi_lib.h"

namespace {

constexpr uint8_t kSrchFolderKind = 2;
constexpr uint8_t kSrchMemberFolderKind = 3;
constexpr uint32_t kSrchDay = 86400;
// The content list a folder holds, by its code.
constexpr uint8_t kSrchContents = 16, kSrchMovies = 17, kSrchStills = 18;

struct SrchList {
    qmf_AviEntryCountFunction count;
    qmf_AviEntryListFunction list;
    bool folders;  // the elements are folders, else contents
};

// The time an entry carries, corrected by its own offset when it has one.
uint32_t srch_entry_time(qmf_AviIndex* index, qmf_AviEntryId entry, bool folder, uint32_t* seconds) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (seconds == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    uint32_t t = 0, has = 0;
    uint16_t code = 0;
    uint32_t r = folder ? qmf_AviApi_GetFolderCreationTime(index, entry, &t)
                        : qmf_AviApi_GetContentCreationTime(index, entry, &t);
    if (r == 0) r = qmf_AviApi_HasEntryUserCode(index, entry, &has);
    if (r == 0 && has != 0) r = qmf_AviApi_GetEntryUserCode(index, entry, &code);
    if (r != 0) return r;
    return qmf_AviApi_ApplyTimeZone(index, t, static_cast<int16_t>(has != 0 ? code : 0), seconds);
}

uint32_t srch_kind(qmf_AviIndex* index, qmf_AviEntryId entry, uint8_t* kind) {
    uint32_t valid = 0;
    uint32_t r = qmf_AviApi_CheckEntry(index, entry, &valid, kind);
    return r != 0 ? r : valid == 0 ? QMF_AVI_ERR_ENTRY_TYPE : 0;
}

// The folders of a folder or of a member folder.
uint32_t srch_folder_list(qmf_AviIndex* index, qmf_AviEntryId parent, SrchList* list) {
    uint8_t kind = 0;
    uint32_t r = srch_kind(index, parent, &kind);
    if (r != 0) return r;
    if (kind == kSrchFolderKind)
        *list = {qmf_AviApi_GetChildFolderCount, qmf_AviApi_GetChildFolderList, true};
    else if (kind == kSrchMemberFolderKind)
        *list = {qmf_AviApi_GetChildMemberFolderCount, qmf_AviApi_GetChildMemberFolderList, true};
    else
        return QMF_AVI_ERR_ENTRY_TYPE;
    return 0;
}

// The contents of a folder, by the list it holds.
uint32_t srch_content_list(qmf_AviIndex* index, qmf_AviEntryId folder, SrchList* list) {
    uint8_t kind = 0, code = 0;
    uint32_t found = 0;
    uint32_t r = srch_kind(index, folder, &kind);
    if (r == 0 && kind != kSrchFolderKind) r = QMF_AVI_ERR_ENTRY_TYPE;
    if (r == 0) r = qmf_AviApi_GetContentListCode(index, folder, &found, &code);
    if (r != 0) return r;
    if (found != 0 && code == kSrchMovies)
        *list = {qmf_AviApi_GetMovieContentCount, qmf_AviApi_GetMovieContentList, false};
    else if (found != 0 && code == kSrchStills)
        *list = {qmf_AviApi_GetStillContentCount, qmf_AviApi_GetStillContentList, false};
    else if (found != 0 && code == kSrchContents)
        *list = {qmf_AviApi_GetContentCount, qmf_AviApi_GetContentList, false};
    else
        return QMF_AVI_ERR_ENTRY_TYPE;  // a folder of folders
    return 0;
}

uint32_t srch_time_at(qmf_AviIndex* index, qmf_AviEntryId parent, const SrchList& list, uint32_t i,
                      uint32_t* seconds) {
    qmf_AviEntryId id = 0;
    uint32_t r = list.list(index, parent, i, 1, &id);
    return r != 0 ? r : srch_entry_time(index, id, list.folders, seconds);
}

// The upper bound of t: after the last element of the same time.
uint32_t srch_upper_bound(qmf_AviIndex* index, qmf_AviEntryId parent, const SrchList& list, uint32_t t,
                          uint32_t* position) {
    uint32_t n = 0, e = 0;
    uint32_t r = list.count(index, parent, &n);
    if (r != 0) return r;
    if (n == 0) {
        *position = 0;
        return 0;
    }
    if ((r = srch_time_at(index, parent, list, n - 1, &e)) != 0) return r;
    if (t >= e) {
        *position = n;
        return 0;
    }
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if ((r = srch_time_at(index, parent, list, mid, &e)) != 0) return r;
        if (t == e) {
            uint32_t p = mid + 1;
            for (; p < n; ++p) {
                if ((r = srch_time_at(index, parent, list, p, &e)) != 0) return r;
                if (e != t) break;
            }
            *position = p;
            return 0;
        }
        if (t > e)
            lo = mid + 1;
        else
            hi = mid;
    }
    *position = hi;
    return 0;
}

// The upper bound in the list the entry holds, of the corrected time.
uint32_t srch_position(qmf_AviIndex* index, qmf_AviEntryId entry,
                       uint32_t (*pick)(qmf_AviIndex*, qmf_AviEntryId, SrchList*), uint32_t seconds, int16_t offset,
                       uint32_t* position) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    SrchList list{};
    uint32_t t = 0;
    uint32_t r = pick(index, entry, &list);
    if (r == 0) r = qmf_AviApi_ApplyTimeZone(index, seconds, offset, &t);
    return r != 0 ? r : srch_upper_bound(index, entry, list, t, position);
}

}  // namespace

uint32_t qmf_AviApi_GetFolderEntryTime(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t* seconds) {
    return srch_entry_time(index, folder, true, seconds);
}

uint32_t qmf_AviApi_GetContentEntryTime(qmf_AviIndex* index, qmf_AviEntryId content, uint32_t* seconds) {
    return srch_entry_time(index, content, false, seconds);
}

uint32_t qmf_AviApi_FindContentPosition(qmf_AviIndex* index, qmf_AviEntryId folder, uint32_t seconds,
                                        int16_t offset, uint32_t* position) {
    return srch_position(index, folder, srch_content_list, seconds, offset, position);
}

uint32_t qmf_AviApi_FindFolderPosition(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t seconds,
                                       int16_t offset, uint32_t* position) {
    return srch_position(index, parent, srch_folder_list, seconds, offset, position);
}

uint32_t qmf_AviApi_FindSameDayFolder(qmf_AviIndex* index, qmf_AviEntryId parent, uint32_t seconds,
                                      int16_t offset, uint32_t* found, uint32_t* position) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (found == nullptr || position == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    SrchList list{};
    uint32_t t = 0, n = 0, e = 0;
    uint32_t r = srch_folder_list(index, parent, &list);
    if (r == 0) r = qmf_AviApi_ApplyTimeZone(index, seconds, offset, &t);
    if (r != 0) return r;
    *found = 0;
    if ((r = list.count(index, parent, &n)) != 0 || n == 0) return r;
    if ((r = srch_time_at(index, parent, list, n - 1, &e)) != 0) return r;
    if (e / kSrchDay == t / kSrchDay) {
        *found = 1;
        *position = n - 1;
        return 0;
    }
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if ((r = srch_time_at(index, parent, list, mid, &e)) != 0) return r;
        if (e / kSrchDay == t / kSrchDay) {
            *found = 1;
            *position = mid;
            return 0;
        }
        if (t >= e)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}
