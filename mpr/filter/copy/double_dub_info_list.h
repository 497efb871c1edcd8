// A two-level dubbing list in one work area: every entry owns a run of consecutive
// "option" entries in an option list of its own. Each entry slot begins with an 8-byte
// header {first option, number of options} before the caller's bytes; the runs of
// different entries lie in the option list in no particular order. As in BaseDubInfoList,
// entries never move inside their table and every operation answers 1 done, 0 refused.
#pragma once

#include "mpr/filter/copy/dub_table.h"
#include "mpr/utils/mpr_types.h"

class BaseDoubleDubInfoList {
public:
    BaseDoubleDubInfoList(DubWorkArea* area, UInt32 entrySize, UInt32 entryCount, UInt32 optionSize,
                          UInt32 optionCount);
    virtual ~BaseDoubleDubInfoList();
    BaseDoubleDubInfoList(const BaseDoubleDubInfoList&) = delete;
    BaseDoubleDubInfoList& operator=(const BaseDoubleDubInfoList&) = delete;

    // ---- entries (the caller's bytes after each slot's header) ----
    UInt32 GetEntryCount() const { return m_entryCount; }
    UInt32 GetMaxEntryCount() const { return m_maxEntryCount; }
    UInt32 GetEntrySize() const;
    void* GetItem(UInt32 index) const;
    int Add(const void* entry);
    int Insert(UInt32 index, const void* entry);
    int Get(UInt32 index, void* out) const;
    int Set(UInt32 index, const void* entry);
    // The entry with its options; when an option cannot be deleted the entry stays with
    // the rest of them and 0 is the answer.
    int Delete(UInt32 index);
    int Clear();

    // ---- the options of entry i ----
    UInt32 GetOptionCount(UInt32 index) const;
    UInt32 GetTotalOptionCount() const;
    UInt32 GetOptionSize() const;
    void* GetOption(UInt32 index, UInt32 option) const;
    int GetOptionData(UInt32 index, UInt32 option, void* out) const;
    int SetOptionData(UInt32 index, UInt32 option, const void* data);
    int AddOption(UInt32 index, const void* data);
    int InsertOption(UInt32 index, UInt32 option, const void* data);
    int DeleteOption(UInt32 index, UInt32 option);

    // The entry list's and the option list's fields and tables on the monitor console.
    void Dump() const;

private:
    struct Header {
        UInt32 first;
        UInt32 count;
    };
    bool Usable() const { return mp_table != nullptr && mp_order != nullptr && mp_optionList != nullptr; }
    Header* HeaderOf(UInt32 index) const;
    // Moves the first option of every entry with options whose first is at or past `from`.
    void ShiftFirsts(UInt32 from, UInt32 by, bool up);
    // The first option of a run of none at the end of the option list.
    int AppendFirst(Header* h, const void* data);

    UInt32 m_maxEntryCount;
    UInt32 m_entryCount;
    UInt32* mp_order;  // slot numbers in list order
    DubTable* mp_table;
    BaseDubInfoList* mp_optionList;
};
