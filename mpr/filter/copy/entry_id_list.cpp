/*
 * Collects the group and content ids that a delete, copy, move or protect is to work on, then
 * hands them out one by one, adjusted for the shifts that earlier steps caused. The calls run in
 * order: StartAddEntryId, ExecAddEntryId for each entry, EndAddEntryId, then GetNextEntryInfo or
 * the look-ahead getters, with SetResultInfo after each step to move the cursor. Query picks the
 * rules of the operation and keeps the running offsets in a Correction; look-aheads work on a copy
 * of it. Pairs, path infos and path texts all lie in the caller's work area, which has to stay
 * valid as long as the list is used.
 */
#include "mpr/filter/copy/entry_id_list.h"

#include "mpr/filter/copy/entry_id_list_mcmd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

EntryIdList::EntryIdList(const EntryIdListParam& param)
    : mp_workArea(param.workArea), m_workAreaSize(param.workAreaSize), mp_entryIdList(nullptr),
      mp_pathInfoTbl(nullptr), mp_pathTbl(nullptr),
      m_operationType(param.operationType), m_imageType(param.imageType), m_startPos(param.startPos), m_category(0),
      m_dstEntryId{}, m_listNum(param.listNum), m_pathTblNum(param.pathTblNum), m_entryIdNum(0), m_pathNum(0), m_nextGetIdx(0),
      mb_result(false), mb_offset(false), mb_delGroupId(false), m_state{} {
    // The console commands get this object's address here, and the destructor withdraws it again.
    entryIdList_mcmd::Register(this);
}

EntryIdList::~EntryIdList() { entryIdList_mcmd::Unregister(this); }

UInt32 EntryIdList::StartAddEntryId() {
    m_monMsg.Log("StartAddEntryId ");
    if (m_listNum == 0 || m_operationType > OPERATION_PROTECT || m_imageType > IMAGE_STILL)
        return Refuse(ER_BADARG, __LINE__);
    m_entryIdNum = 0;
    m_pathNum = 0;
    m_nextGetIdx = 0;
    m_category = 0;
    // Begins as true because Query refuses a copy or move after a failed step, and the first entry
    // has no step before it.
    mb_result = true;
    mb_offset = false;
    mb_delGroupId = false;
    m_state = Correction{};
    // Each entry takes 8 bytes for its pair and, when paths are wanted, 12 more for its path info,
    // followed by the path slots. Ten entries with 4 paths need 80 + 120 + 4 * kPathBytes. The sum
    // is made in 64 bits so that large counts do not wrap.
    UInt64 need = 8ull * m_listNum;
    if (m_pathTblNum != 0) need += 12ull * m_listNum + UInt64(kPathBytes) * m_pathTblNum;
    // The table starts on the first word boundary of the area.
    uintptr_t at = reinterpret_cast<uintptr_t>(mp_workArea);
    // An address with remainder 1 skips 3 bytes; an aligned one gives (4 - 0) % 4 = 0.
    UInt32 skip = static_cast<UInt32>((4 - at % 4) % 4);
    // The skip is compared first, because the subtraction after it would wrap for an area smaller
    // than the skip.
    if (mp_workArea == nullptr || m_workAreaSize < skip || need > m_workAreaSize - skip)
        return Refuse(ER_WORK_AREA_INSUFFICIENT, __LINE__);
    UInt8* start = static_cast<UInt8*>(mp_workArea) + skip;
    mp_entryIdList = reinterpret_cast<Pair*>(start);
    if (m_pathTblNum != 0) {
        mp_pathInfoTbl = reinterpret_cast<PathInfo*>(start + 8ull * m_listNum);
        // 20 is the 8-byte pair plus the 12-byte path info of each entry.
        mp_pathTbl = reinterpret_cast<char*>(start + 20ull * m_listNum);
    } else {
        mp_pathInfoTbl = nullptr;
        mp_pathTbl = nullptr;
    }
    return 0;
}

UInt32 EntryIdList::ExecAddEntryId(const EntryId& entry) {
    m_monMsg.Log("ExecAddEntryId ");
    if (mp_entryIdList == nullptr || m_entryIdNum >= m_listNum) return Refuse(ER_BADARG, __LINE__);
    if (entry.contentId == kAll) return Refuse(ER_NOT_SUPPORTED, __LINE__);
    if (entry.groupId == 0 || entry.contentId == 0) return Refuse(ER_BADARG, __LINE__);
    // Comparing with the entry before is enough to keep the whole list uniform: one category,
    // groups either all kAll or none, and for a move a single group. A refused entry leaves the
    // list as it was.
    if (m_entryIdNum > 0) {
        const Pair& previous = mp_entryIdList[m_entryIdNum - 1];
        if (entry.entryType != m_category) return Refuse(ER_NOT_SUPPORTED, __LINE__);
        if ((entry.groupId == kAll) != (previous.groupId == kAll)) return Refuse(ER_NOT_SUPPORTED, __LINE__);
        if (m_operationType == OPERATION_MOVE && entry.groupId != previous.groupId)
            return Refuse(ER_NOT_SUPPORTED, __LINE__);
    }
    m_category = entry.entryType;
    // An entry that never gets a status or a path reads as none.
    if (mp_pathInfoTbl != nullptr) mp_pathInfoTbl[m_entryIdNum] = PathInfo{0, 0, 0};
    mp_entryIdList[m_entryIdNum++] = Pair{entry.groupId, entry.contentId};
    return 0;
}

UInt32 EntryIdList::EndAddEntryId(const EntryId* destination) {
    m_monMsg.Log("EndAddEntryId ");
    if (mp_entryIdList == nullptr) return Refuse(ER_BADARG, __LINE__);
    if (m_operationType == OPERATION_COPY || m_operationType == OPERATION_MOVE) {
        if (destination == nullptr) return Refuse(ER_BADARG, __LINE__);
        m_dstEntryId = *destination;
        if (destination->groupId == 0 || destination->contentId == 0 || destination->contentId == kAll)
            return Refuse(ER_BADARG, __LINE__);
        // Within one category, source and destination have to agree on whether they name a real
        // group or kAll. The first entry speaks for all, as ExecAddEntryId kept them alike.
        if (m_entryIdNum > 0 && destination->entryType == m_category &&
            (destination->groupId == kAll) != (mp_entryIdList[0].groupId == kAll))
            return Refuse(ER_NOT_SUPPORTED, __LINE__);
    }
    // A backward list starts at its last entry, so with 5 entries the cursor begins at 4 and runs
    // down to -1.
    m_nextGetIdx = Forward() || m_entryIdNum == 0 ? 0 : static_cast<Int64>(m_entryIdNum) - 1;
    // Only the pairs are sorted; path infos stay at their index. The indexes given to AddPathData
    // therefore match the entries only once this sort is done.
    SortEntries();
    if (m_monDbg.GetEnable()) DispEntryIdList();
    return 0;
}

void EntryIdList::SortEntries() {
    // Orders by group, then content: (2,1), (1,5), (1,3) becomes (1,3), (1,5), (2,1). The
    // corrections rely on this, since they compare an entry with its direct neighbour and expect a
    // group's entries side by side.
    std::sort(mp_entryIdList, mp_entryIdList + m_entryIdNum, [](const Pair& a, const Pair& b) {
        return a.groupId != b.groupId ? a.groupId < b.groupId : a.contentId < b.contentId;
    });
}

// Counts the offset in the direction of work: from cursor 2, offset 1 is entry 3 forward and entry
// 1 backward. Past either end the answer is -1.
Int64 EntryIdList::IndexAt(UInt32 offset) const {
    Int64 index = Forward() ? m_nextGetIdx + offset : m_nextGetIdx - static_cast<Int64>(offset);
    return index >= 0 && index < static_cast<Int64>(m_entryIdNum) ? index : -1;
}

// ---- the corrections ----

void EntryIdList::GetNextDelEntryInfo(UInt32 index, bool follows, bool rules, Correction* s, EntryIdInfo* info) const {
    const Pair& e = mp_entryIdList[index];
    // Removing an entry lowers the ids above it, so only forward work needs correcting; backward,
    // the ids still to come are lower and stay put.
    if (rules && Forward()) {
        if (e.groupId == s->lastGroupId) {
            // Deleting contents 2, 3 and 5 of one group forward hands out 2, then 3 - 1 = 2, then
            // 5 - 2 = 3. A step that failed removed nothing and adds no shift.
            if (mb_result && follows) --s->contentOffset;
        } else {
            s->contentOffset = 0;
            // The group just finished vanished with its last content, so the ids of the groups
            // after it drop by one.
            if (mb_delGroupId) --s->groupOffset;
        }
    }
    info->entryId = EntryId{m_category, e.groupId + static_cast<UInt32>(s->groupOffset),
                            e.contentId + static_cast<UInt32>(s->contentOffset)};
}

void EntryIdList::GetNextCopyEntryInfo(UInt32 index, bool follows, bool rules, Correction* s, EntryIdInfo* info) const {
    const Pair& e = mp_entryIdList[index];
    const EntryId& d = m_dstEntryId;
    // Counts the copies already inserted at the destination. The first entry comes with rules
    // false and keeps its ids unchanged.
    if (rules && (!Forward() || follows)) ++s->handledCount;
    if (rules && m_category == d.entryType) {
        if (e.groupId != s->lastGroupId) s->contentOffset = 0;
        // Copies push up what lay at or past the insertion point, and nothing below it. Copying
        // contents 2 and 5 to content 4 of the same group forward: 2 goes to 4, then the old 5 is
        // found at 6 and goes to 5.
        if (e.groupId == d.groupId) s->contentOffset = e.contentId >= d.contentId ? s->handledCount : 0;
    }
    info->entryId = EntryId{m_category, e.groupId, e.contentId + static_cast<UInt32>(s->contentOffset)};
    info->dstEntryId = EntryId{d.entryType, d.groupId,
                               Forward() ? d.contentId + static_cast<UInt32>(s->handledCount) : d.contentId};
}

void EntryIdList::GetNextMoveEntryInfo(UInt32 index, bool follows, bool rules, Correction* s, EntryIdInfo* info) const {
    const Pair& e = mp_entryIdList[index];
    const EntryId& d = m_dstEntryId;
    const bool forward = Forward();
    const bool sameCategory = m_category == d.entryType;
    // Reads the offsets when called, so it has to run after the branches below have settled them.
    auto out = [&] {
        info->entryId = EntryId{m_category, e.groupId + static_cast<UInt32>(s->groupOffset),
                                e.contentId + static_cast<UInt32>(s->contentOffset)};
        info->dstEntryId = EntryId{d.entryType, d.groupId + static_cast<UInt32>(s->dstGroupOffset),
                                   d.contentId + static_cast<UInt32>(s->dstContentOffset)};
    };
    if (!rules) {
        out();
        return;
    }
    if (!forward || follows) ++s->handledCount;
    if (e.groupId != s->lastGroupId) s->runOffset = 0;
    // The previous step emptied a group and the group went away. A destination group above it
    // moves down by one, for example from 5 to 4 when group 2 went. Source groups shift only in
    // forward work, where the ones to come lie above.
    if (mb_delGroupId) {
        if (!forward) {
            if (sameCategory && s->lastGroupId < d.groupId) --s->dstGroupOffset;
        } else if (follows) {
            --s->groupOffset;
            if (sameCategory && s->lastGroupId < d.groupId) --s->dstGroupOffset;
        }
    }
    // In backward work the entry at index + 1 was handled just before this one. If it was taken
    // from the destination group below the target, its removal drew the target down by one.
    auto nextInDstBelow = [&] {
        return index + 1 < m_entryIdNum && mp_entryIdList[index + 1].groupId == d.groupId &&
               mp_entryIdList[index + 1].contentId < d.contentId;
    };
    // The forward counterpart: index - 1 was handled just before, and the flag chooses which side
    // of the target it came from.
    auto previousInDst = [&](bool below) {
        if (index == 0) return false;
        const Pair& p = mp_entryIdList[index - 1];
        return p.groupId == d.groupId && (below ? p.contentId < d.contentId : p.contentId >= d.contentId);
    };
    if (!sameCategory) {
        if (!forward) {
            s->contentOffset = 0;
        } else {
            // Forward out of a group into another category, contents 2, 3, 5 to content 4: sources
            // 2, 2, 3 and targets 4, 5, 6. Each step removes one below the next source and adds
            // one at the target.
            if (e.groupId == s->lastGroupId && follows) --s->runOffset;
            s->contentOffset = s->runOffset;
            if (follows) ++s->dstContentOffset;
        }
    } else if (e.groupId != d.groupId) {
        if (!forward) {
            if (nextInDstBelow()) --s->dstContentOffset;
            s->contentOffset = 0;
        } else {
            if (e.groupId == s->lastGroupId && follows) --s->runOffset;
            if (!previousInDst(true) && follows) ++s->dstContentOffset;
            s->contentOffset = s->runOffset;
        }
    } else if (!forward) {
        if (e.contentId >= d.contentId) {
            // Each earlier move took an entry from higher up and put it at the target, pushing
            // this one up by one. Moving 5 and 6 to 4 backward: 6 goes to 4, then the old 5 is at
            // 6 and goes to 4.
            s->contentOffset = s->handledCount;
        } else {
            s->contentOffset = 0;
            // Moving 1 and 2 to 5 backward: 2 goes to 5, then 1 goes to 4, directly in front of
            // it.
            if (nextInDstBelow()) --s->dstContentOffset;
        }
    } else if (e.contentId >= d.contentId) {
        // Removal and insertion both happened below this entry and cancel out. Moving 5 and 6 to 4
        // forward: 5 goes to 4, then 6 is still at 6 and goes to 5.
        s->contentOffset = 0;
        if (previousInDst(false) && follows) ++s->dstContentOffset;
    } else {
        if (s->lastGroupId == d.groupId && follows) --s->runOffset;
        s->contentOffset = s->runOffset;
        // Moving 1 and 2 to 5 forward: 1 goes to 5, then the old 2 is at 1, and its target offset
        // is 1 - 1 = 0, so it goes to 5 as well and lands behind the first.
        s->dstContentOffset = s->handledCount + s->runOffset;
    }
    out();
}

// One next-entry query at an index with the given correction state.
UInt32 EntryIdList::Query(Int64 index, bool lookAhead, Correction* s, EntryIdInfo* info) const {
    if (m_operationType == OPERATION_PROTECT) return ER_INTERNAL_ERROR;
    if (m_entryIdNum == 0) return ER_NOT_ENTRY;
    if (index < 0 || index >= static_cast<Int64>(m_entryIdNum)) return ER_INDEX_OUTSIDE;
    // A copy or move stops once a step has failed, as the offsets assume that each one took
    // effect. A delete goes on, because its rule looks at mb_result itself.
    if (m_operationType != OPERATION_DELETE && !mb_result) return ER_BADARG;
    std::memset(info, 0, sizeof *info);
    const UInt32 i = static_cast<UInt32>(index);
    const bool first = Forward() ? i == 0 : i + 1 == m_entryIdNum;
    // Running the rules twice for one entry would count its predecessor twice, so a repeated
    // question gets the stored answer. The first entry needs no such memory, as its state is
    // cleared below each time.
    if (!first && s->handedOut && s->lastIndex == static_cast<Int32>(i)) {
        *info = s->lastInfo;  // the entry handed out last, again: nothing changes
        return 0;
    }
    const bool follows = lookAhead || !(m_nextGetIdx == 0 && mb_offset);
    // Starting at the first entry drops all offsets, so nothing carries over from an earlier walk.
    if (first) *s = Correction{};
    switch (m_operationType) {
    case OPERATION_DELETE: GetNextDelEntryInfo(i, follows, !first, s, info); break;
    case OPERATION_COPY: GetNextCopyEntryInfo(i, follows, !first, s, info); break;
    default: GetNextMoveEntryInfo(i, follows, !first, s, info); break;
    }
    // The next query measures itself against these values: the last group tells whether the run
    // goes on, the last index whether the question is a repeat.
    s->handedOut = true;
    s->lastInfo = *info;
    s->lastGroupId = mp_entryIdList[i].groupId;
    s->lastContentId = mp_entryIdList[i].contentId;
    s->lastIndex = static_cast<Int32>(i);
    return 0;
}

UInt32 EntryIdList::GetNextEntryInfo(EntryIdInfo* info) {
    m_monMsg.Log("GetNextEntryInfo ");
    if (info == nullptr) return ER_BADARG;
    // Reads at the cursor without moving it; the same entry comes back until SetResultInfo steps
    // on.
    UInt32 rc = Query(m_nextGetIdx, false, &m_state, info);
    if (rc == 0 && m_monDbg.GetEnable()) {
        const Pair& e = mp_entryIdList[m_nextGetIdx];
        m_monDbg.PutTag();
        m_monDbg.PutStr(" mp_entryIdList[nextGetIdx].groupId = [");
        m_monDbg.PutDec(e.groupId);
        m_monDbg.PutStr("] mp_entryIdList[nextGetIdx].contentId = [");
        m_monDbg.PutDec(e.contentId);
        m_monDbg.PutStr("]");
        m_monDbg.PutCrLf();
    }
    // Tells SetResultInfo that m_state already includes the entry at the cursor.
    mb_offset = false;
    return rc;
}

UInt32 EntryIdList::GetDelEntryId(UInt32 offset, EntryIdInfo* info) {
    if (m_operationType != OPERATION_DELETE) return ER_BADARG;
    return GetCopyEntryId(offset, info);
}

UInt32 EntryIdList::GetCopyEntryId(UInt32 offset, EntryIdInfo* info) {
    m_monMsg.Log("GetCopyEntryId ");
    if (info == nullptr) return ER_BADARG;
    Int64 target = IndexAt(offset);
    if (target < 0) return Refuse(ER_OUT_OF_RANGE, __LINE__);
    // Walk from the cursor to the entry on a copy of the state: the list stays unchanged.
    Correction scratch = m_state;
    UInt32 rc = 0;
    // Each entry's offsets build on those of the entries before it, so offset 2 takes three
    // queries: the cursor's entry, the next and the one after.
    for (UInt32 k = 0; rc == 0 && k <= offset; ++k) rc = Query(IndexAt(k), k > 0, &scratch, info);
    // The walk left m_state alone, so SetResultInfo has to run the queries for the finished
    // entries itself.
    mb_offset = true;
    return rc;
}

UInt32 EntryIdList::GetMoveEntryId(UInt32 offset, EntryIdInfo* info) { return GetCopyEntryId(offset, info); }

UInt32 EntryIdList::SetResultInfo(UInt32 count, bool result, bool groupDeleted) {
    m_monMsg.Log("SetResultInfo ");
    // Asking for more than remain changes nothing. A count of 0 passes and still stores the result
    // and the group flag, with the cursor left in place.
    if (count > GetRemainEntryNum()) return ER_OUT_OF_RANGE;
    UInt32 remaining = count;
    auto step = [this] { m_nextGetIdx += Forward() ? 1 : -1; };
    // After GetNextEntryInfo the current entry is already in m_state, so the cursor only steps
    // over it. With count 3 from entry 0, entries 1 and 2 are then queried for their effect on the
    // offsets, and the cursor ends at 3.
    if (!mb_offset && remaining > 0) {
        step();
        --remaining;
    }
    mb_result = result;
    for (; remaining > 0; --remaining) {
        mb_delGroupId = false;
        if (m_operationType != OPERATION_PROTECT) {
            EntryIdInfo scratch{};
            Query(m_nextGetIdx, false, &m_state, &scratch);
        }
        step();
    }
    mb_offset = false;
    // Stored after the loop, so the next query applies it rather than the entries just passed.
    mb_delGroupId = groupDeleted;
    return 0;
}

// Gives the ids as sorted, without corrections; the index counts from the start of the table, not
// from the cursor.
UInt32 EntryIdList::GetEntryId(UInt32 index, EntryId* entry) const {
    m_monMsg.Log("GetEntryId ");
    if (entry == nullptr || mp_entryIdList == nullptr || index >= m_entryIdNum) return Refuse(ER_OUT_OF_RANGE, __LINE__);
    *entry = EntryId{m_category, mp_entryIdList[index].groupId, mp_entryIdList[index].contentId};
    return 0;
}

UInt32 EntryIdList::GetRemainEntryNum() const {
    // With 5 entries and the cursor at 2, three remain either way: 2, 3, 4 forward or 2, 1, 0
    // backward.
    if (Forward()) return m_nextGetIdx >= m_entryIdNum ? 0 : m_entryIdNum - static_cast<UInt32>(m_nextGetIdx);
    return m_nextGetIdx < 0 || m_entryIdNum == 0 ? 0 : static_cast<UInt32>(m_nextGetIdx) + 1;
}

UInt32 EntryIdList::GetCategory(UInt32 source) const {
    if (source != 0) return m_category;
    if (m_operationType == OPERATION_COPY || m_operationType == OPERATION_MOVE) return m_dstEntryId.entryType;
    // A delete or protect has no destination: the error is printed, yet the sources' category is
    // still returned.
    Refuse(ER_BADARG, __LINE__);
    return m_category;
}

int EntryIdList::IsSequenceEntryId(UInt32 offset) const {
    Int64 index = IndexAt(offset);
    if (index < 0) return 0;
    Int64 other = Forward() ? index + 1 : index - 1;
    if (other < 0 || other >= static_cast<Int64>(m_entryIdNum)) return 0;
    // Puts the lower index in a whichever way the work runs, so (1,3) and (1,4) count as
    // consecutive in both directions. The last entry to be handled has no neighbour and gives 0.
    const Pair& a = mp_entryIdList[Forward() ? index : other];
    const Pair& b = mp_entryIdList[Forward() ? other : index];
    return a.groupId == b.groupId && b.contentId == a.contentId + 1 ? 1 : 0;
}

// ---- paths and status ----

UInt32 EntryIdList::AddPathData(UInt32 index, bool first, UInt32 stat, bool hasPath, const char* path) {
    m_monMsg.Log("AddPathData ");
    if (mp_pathInfoTbl == nullptr || (hasPath && path == nullptr)) return Refuse(ER_BADARG, __LINE__);
    if (index >= m_entryIdNum) return Refuse(ER_OUT_OF_RANGE, __LINE__);
    if (hasPath && m_pathNum + 1 > m_pathTblNum) return Refuse(ER_OUT_OF_RANGE, __LINE__);
    PathInfo& info = mp_pathInfoTbl[index];
    // An entry's run is {first, count} in the path table: a path only extends it when the
    // run ends where the table does. After another entry's paths it would claim theirs.
    if (hasPath && !first && info.pathNum != 0 && info.pathTblIdx + info.pathNum != m_pathNum)
        return Refuse(ER_PATH_NOT_SERIES, __LINE__);
    // Starts the entry's run afresh and is the one place where stat is stored; later calls for the
    // same entry ignore theirs. Path slots it used before are not given back.
    if (first) info = PathInfo{0, 0, stat};
    if (!hasPath) return 0;
    // The first path fixes where the run begins. If entry 0 adds two paths and entry 1 one, the
    // runs are {0, 2} and {2, 1}; a further path for entry 0 is refused because 0 + 2 is not 3.
    if (info.pathNum == 0) info.pathTblIdx = m_pathNum;
    ++info.pathNum;
    char* slot = mp_pathTbl + static_cast<size_t>(m_pathNum) * kPathBytes;
    // Longer paths are cut to kPathBytes - 1 characters. Shorter ones are filled up with zeros, so
    // GetPathData can copy the whole slot without leftovers from an earlier use.
    std::strncpy(slot, path, kPathBytes - 1);
    slot[kPathBytes - 1] = '\0';
    ++m_pathNum;
    return 0;
}

UInt32 EntryIdList::PathRun(Int64 first, UInt32 count, PathTblInfo* info) const {
    m_monMsg.Log("GetPathIndex ");
    if (info == nullptr || mp_pathInfoTbl == nullptr) return Refuse(ER_BADARG, __LINE__);
    if (count == 0 || first < 0 || first + count > static_cast<Int64>(m_entryIdNum))
        return Refuse(ER_OUT_OF_RANGE, __LINE__);
    // Stays kAll with a count of 0 when none of the entries has a path, and the call still
    // succeeds.
    info->startIndex = kAll;
    info->pathNum = 0;
    for (Int64 e = first; e < first + count; ++e) {
        const PathInfo& p = mp_pathInfoTbl[e];
        if (p.pathNum == 0) continue;
        if (info->startIndex == kAll) {
            // Entries without paths are skipped; the others have to follow each other in the
            // table. Runs {4, 2}, none, {6, 1} join to start 4, count 3.
            info->startIndex = p.pathTblIdx;
        } else if (p.pathTblIdx != info->startIndex + info->pathNum) {
            return Refuse(ER_PATH_NOT_SERIES, __LINE__);
        }
        info->pathNum += p.pathNum;
    }
    return 0;
}

// Covers count entries from the cursor in the direction of work. Backward from cursor 5, count 3
// means entries 3 to 5, and PathRun still walks them upwards.
UInt32 EntryIdList::GetPathIndex(UInt32 count, PathTblInfo* info) const {
    return PathRun(Forward() ? m_nextGetIdx : m_nextGetIdx - static_cast<Int64>(count) + 1, count, info);
}

UInt32 EntryIdList::GetPathIndex(UInt32 index, UInt32 count, PathTblInfo* info) const {
    return PathRun(Forward() ? Int64(index) : Int64(index) - static_cast<Int64>(count) + 1, count, info);
}

UInt32 EntryIdList::GetPathData(UInt32 pathIndex, char* buffer) const {
    m_monMsg.Log("GetPathData ");
    if (buffer == nullptr || mp_pathTbl == nullptr) return Refuse(ER_BADARG, __LINE__);
    if (pathIndex >= m_pathNum) return Refuse(ER_OUT_OF_RANGE, __LINE__);
    // Copies the full slot whatever the text's length, so the buffer has to hold kPathBytes bytes.
    std::memcpy(buffer, mp_pathTbl + static_cast<size_t>(pathIndex) * kPathBytes, kPathBytes);
    return 0;
}

UInt32 EntryIdList::GetEntryStat(UInt32 offset, UInt32* stat) const {
    m_monMsg.Log("GetEntryStat ");
    if (stat == nullptr || mp_pathInfoTbl == nullptr) return Refuse(ER_BADARG, __LINE__);
    const Int64 index = IndexAt(offset);
    if (index < 0) return Refuse(ER_OUT_OF_RANGE, __LINE__);
    *stat = mp_pathInfoTbl[index].stat;
    return 0;
}

// ---- the console's print channels ----

MonCtrl EntryIdList::m_monErr("ELST][ERR", true);
MonCtrl EntryIdList::m_monMsg("ELST][MSG", false);
MonCtrl EntryIdList::m_monDbg("ELST][DBG", false);

const char* EntryIdList::ErrorName(UInt32 code) {
    switch (code) {
        case ER_NOT_SUPPORTED: return "ER_NOT_SUPPORTED";
        case ER_INTERNAL_ERROR: return "ER_INTERNAL_ERROR";
        case ER_BADARG: return "ER_BADARG";
        case ER_OUT_OF_RANGE: return "ER_OUT_OF_RANGE";
        case ER_WORK_AREA_INSUFFICIENT: return "ER_WORK_AREA_INSUFFICIENT";
        case ER_PATH_NOT_SERIES: return "ER_PATH_NOT_SERIES";
        case ER_NOT_ENTRY: return "ER_NOT_ENTRY";
        default: return nullptr;
    }
}

// Prints the code and the caller's line, then hands the code back so that a check can refuse in
// one return statement. It changes nothing in the list.
UInt32 EntryIdList::Refuse(UInt32 code, UInt32 line) const {
    const MonCtrl& err = m_monErr;
    err.Log(" ********** ELST ERROR!! **********");
    err.PutTag();
    err.PutStr(" ec = [");
    // Codes without a name above are printed in hexadecimal.
    if (const char* name = ErrorName(code)) {
        err.PutStr(name);
    } else {
        err.PutHex0x(code);
    }
    err.PutStr("]");
    err.PutCrLf();
    err.PutTag();
    err.PutStr(" LINE = [");
    err.PutDec(line);
    err.PutStr("]");
    err.PutCrLf();
    err.Log(" **********************************");
    return code;
}

namespace {
// The label brings the opening bracket and this adds the closing one.
void elst_value(const MonCtrl& out, const char* label, UInt32 value) {
    out.PutStr(label);
    out.PutDec(value);
    out.PutStr("]");
}
void elst_line(const MonCtrl& out, const char* label, UInt32 value) {
    out.PutTag();
    elst_value(out, label, value);
    out.PutCrLf();
}
}  // namespace

void EntryIdList::DispEntryIdList() const {
    // The listing goes out on the error channel, so it does not depend on the debug channel;
    // EndAddEntryId tests that one before calling.
    const MonCtrl& out = m_monErr;
    out.Log("DispEntryIdList");
    if (mp_entryIdList == nullptr) {
        out.Log(" mp_entryIdList is NULL!!");
        return;
    }
    static const char* const kOperations[] = {" m_operationType is = OPERATION_DELETE!!",
                                              " m_operationType is = OPERATION_COPY!!",
                                              " m_operationType is = OPERATION_MOVE!!",
                                              " m_operationType is = OPERATION_PROTECT!!"};
    // The operation type is the index into the names, so their order has to follow the OPERATION
    // values.
    out.Log(m_operationType <= OPERATION_PROTECT ? kOperations[m_operationType] : " m_operationType is = UNKNOUN!!");
    out.Log(m_imageType == IMAGE_MOVIE   ? " m_imageType is = IMAGE_MOVIE!!"
            : m_imageType == IMAGE_STILL ? " m_imageType is = IMAGE_STILL!!"
                                         : " m_imageType is = UNKNOUN!!");
    out.Log(m_startPos == START_POS_FORWARD    ? " m_startPos is = START_POS_FORWARD!!"
            : m_startPos == START_POS_BACKWARD ? " m_startPos is = START_POS_BACKWARD!!"
                                               : " m_startPos is = UN KNOWN!!");
    elst_line(out, " m_category = [", m_category);
    elst_line(out, " m_entryIdNum = [", m_entryIdNum);
    for (UInt32 i = 0; i < m_entryIdNum; ++i) {
        out.PutTag();
        elst_value(out, " Index = [", i);
        elst_value(out, " groupId = [", mp_entryIdList[i].groupId);
        elst_value(out, " contentId = [", mp_entryIdList[i].contentId);
        if (mp_pathInfoTbl != nullptr) {
            elst_value(out, " pathNum = [", mp_pathInfoTbl[i].pathNum);
            elst_value(out, " pathTblIdx = [", mp_pathInfoTbl[i].pathTblIdx);
            elst_value(out, " stat = [", mp_pathInfoTbl[i].stat);
        }
        out.PutCrLf();
    }
    if (m_operationType == OPERATION_COPY || m_operationType == OPERATION_MOVE) {
        elst_line(out, " DstCategory = [", m_dstEntryId.entryType);
        elst_line(out, " DstGroupId = [", m_dstEntryId.groupId);
        elst_line(out, " DstContentId = [", m_dstEntryId.contentId);
    }
    // A backward list that is finished has its cursor at -1, which shows here as 4294967295.
    elst_line(out, " m_nextGetIdx = [", static_cast<UInt32>(m_nextGetIdx));
    elst_line(out, " m_pathTblNum = [", m_pathTblNum);
    if (mp_pathTbl == nullptr) return;
    out.Log("\n\rPathTable!");
    elst_line(out, " m_pathNum = [", m_pathNum);
    for (UInt32 i = 0; i < m_pathNum; ++i) {
        out.PutTag();
        elst_value(out, " Idx = [", i);
        out.PutStr(" Path = [");
        out.PutStr(mp_pathTbl + static_cast<size_t>(i) * kPathBytes);
        out.PutStr("]");
        out.PutCrLf();
    }
}
