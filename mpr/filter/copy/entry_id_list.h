// The entry ids of a delete, copy, move or protect over many contents, kept in a work area
// of the caller's: sorted by group and content, handed out one by one with their ids
// corrected for the steps already done (a deleted content renumbers the later ones of its
// group, a deleted group the later groups, a copy or move into a group that group's
// contents from the insertion point on), with the destination of a copy or move.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_types.h"

class EntryIdList {
public:
    typedef MPR::EntryId EntryId;  // entryType is the category

    enum : UInt32 { OPERATION_DELETE = 0, OPERATION_COPY = 1, OPERATION_MOVE = 2, OPERATION_PROTECT = 3 };
    enum : UInt32 { IMAGE_MOVIE = 0, IMAGE_STILL = 1 };
    enum : UInt32 { START_POS_FORWARD = 0, START_POS_BACKWARD = 1 };

    static constexpr UInt32 ER_NOT_SUPPORTED = 0x44100001;
    static constexpr UInt32 ER_INTERNAL_ERROR = 0x44800001;
    static constexpr UInt32 ER_BADARG = 0x44810001;
    static constexpr UInt32 ER_OUT_OF_RANGE = 0x44810002;
    static constexpr UInt32 ER_WORK_AREA_INSUFFICIENT = 0x44810003;
    static constexpr UInt32 ER_PATH_NOT_SERIES = 0x44810004;
    static constexpr UInt32 ER_NOT_ENTRY = 0x44F00001;
    static constexpr UInt32 ER_INDEX_OUTSIDE = 0x44F20001;

    static constexpr UInt32 kAll = 0xffffffff;

    struct EntryIdListParam {
        UInt32 startPos;
        UInt32 operationType;
        UInt32 imageType;
        void* workArea;
        UInt32 workAreaSize;
        UInt32 listNum;     // entries at most
        UInt32 pathTblNum;  // 0: no path table
    };
    struct EntryIdInfo {
        EntryId entryId;     // the source, corrected
        EntryId dstEntryId;  // copy and move
    };
    // A run of paths in the path table: its first (-1 for none) and how many.
    struct PathTblInfo {
        UInt32 startIndex;
        UInt32 pathNum;
    };
    static constexpr UInt32 kPathBytes = 32;  // a path of 31 characters at most and its end

    // The list takes a slot of the "ELST" console while it lives.
    explicit EntryIdList(const EntryIdListParam& param);
    virtual ~EntryIdList();
    EntryIdList(const EntryIdList&) = delete;
    EntryIdList& operator=(const EntryIdList&) = delete;

    UInt32 StartAddEntryId();
    UInt32 ExecAddEntryId(const EntryId& entry);
    // Copy and move need the destination; it is ignored otherwise. Sorts the list.
    UInt32 EndAddEntryId(const EntryId* destination);

    UInt32 GetNextEntryInfo(EntryIdInfo* info);
    // Look-ahead to the entry offset places on, without changing the list's state.
    UInt32 GetDelEntryId(UInt32 offset, EntryIdInfo* info);
    UInt32 GetCopyEntryId(UInt32 offset, EntryIdInfo* info);
    UInt32 GetMoveEntryId(UInt32 offset, EntryIdInfo* info);
    // The outcome of the last step: entries handled, success, the group deleted with it.
    UInt32 SetResultInfo(UInt32 count, bool result, bool groupDeleted);
    void SetDelGroupID(bool flag) { mb_delGroupId = flag; }

    UInt32 GetEntryId(UInt32 index, EntryId* entry) const;
    UInt32 GetRemainEntryNum() const;
    // Non-zero: the sources' category; 0: the destination's (copy and move).
    UInt32 GetCategory(UInt32 source) const;
    int IsSequenceEntryId(UInt32 offset) const;

    // ---- paths and status (a list built with a path table) ----
    // Entry `index`'s status, and with hasPath one more path of its run: the first call
    // for an entry (first set) starts its run afresh. A path longer than 31 characters is
    // cut to 31.
    UInt32 AddPathData(UInt32 index, bool first, UInt32 stat, bool hasPath, const char* path);
    // The paths of `count` consecutive entries from the cursor (backward: up to it), or
    // from `index`; ER_PATH_NOT_SERIES when an entry's run does not follow the one before,
    // with the run so far in the answer.
    UInt32 GetPathIndex(UInt32 count, PathTblInfo* info) const;
    UInt32 GetPathIndex(UInt32 index, UInt32 count, PathTblInfo* info) const;
    // Path i, NUL-terminated, into a buffer of kPathBytes.
    UInt32 GetPathData(UInt32 pathIndex, char* buffer) const;
    UInt32 GetEntryStat(UInt32 offset, UInt32* stat) const;

    // The list on the ERR channel.
    void DispEntryIdList() const;
    // "ER_BADARG" and the others, null for a code without a name.
    static const char* ErrorName(UInt32 code);

    // The print channels of the lists and their console (group "ELST").
    static MonCtrl m_monErr, m_monMsg, m_monDbg;

    UInt32 GetEntryIdNum() const { return m_entryIdNum; }
    UInt32 GetOperationType() const { return m_operationType; }

private:
    struct Pair {
        UInt32 groupId;
        UInt32 contentId;
    };
    struct PathInfo {
        UInt32 pathNum;
        UInt32 pathTblIdx;  // the first path
        UInt32 stat;
    };
    // The running correction of the next-entry queries.
    struct Correction {
        bool handedOut;  // an entry was handed out since the first one
        EntryIdInfo lastInfo;
        Int32 lastIndex;
        UInt32 lastGroupId;
        UInt32 lastContentId;
        Int32 groupOffset;
        Int32 contentOffset;
        Int32 dstGroupOffset;
        Int32 handledCount;
        Int32 runOffset;
        Int32 dstContentOffset;
    };

    bool Forward() const { return m_startPos == START_POS_FORWARD; }
    // The index offset places from the cursor in the direction of travel; -1 outside.
    Int64 IndexAt(UInt32 offset) const;
    UInt32 Query(Int64 index, bool lookAhead, Correction* state, EntryIdInfo* info) const;
    // The rules move the state on from the entry handed out last; without them the ids
    // come from the state as it is (the first entry, whose state is reset).
    void GetNextDelEntryInfo(UInt32 index, bool follows, bool rules, Correction* s, EntryIdInfo* info) const;
    void GetNextCopyEntryInfo(UInt32 index, bool follows, bool rules, Correction* s, EntryIdInfo* info) const;
    void GetNextMoveEntryInfo(UInt32 index, bool follows, bool rules, Correction* s, EntryIdInfo* info) const;
    void SortEntries();
    // The error block of a refusal; the code.
    UInt32 Refuse(UInt32 code, UInt32 line) const;
    UInt32 PathRun(Int64 first, UInt32 count, PathTblInfo* info) const;

    void* mp_workArea;
    UInt32 m_workAreaSize;
    Pair* mp_entryIdList;
    PathInfo* mp_pathInfoTbl;
    char* mp_pathTbl;
    UInt32 m_operationType;
    UInt32 m_imageType;
    UInt32 m_startPos;
    UInt32 m_category;
    EntryId m_dstEntryId;
    UInt32 m_listNum;
    UInt32 m_pathTblNum;
    UInt32 m_entryIdNum;
    UInt32 m_pathNum;
    Int64 m_nextGetIdx;
    bool mb_result;
    bool mb_offset;
    bool mb_delGroupId;
    Correction m_state;
};
