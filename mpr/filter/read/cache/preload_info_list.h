// The list of still-image files to preload, in the order they will be needed: a preloader
// takes them one by one; an item's 1-based position is its preload priority.
#pragma once

#include "mpr/utils/mpr_types.h"

class dfs_If;

class PreloadInfoList {
public:
    enum Result : UInt32 { E_FULL = 0xC1002011, E_SEQUENCE = 0xC1002012, E_NO_PRIORITY = 0xC1002013 };
    enum Type : UInt32 { TYPE_MAIN = 0, TYPE_THUMBNAIL = 1 };

    struct Item {
        dfs_If* dfs;
        char dirName[9];
        char fileName[17];
        UInt32 type;
    };

    explicit PreloadInfoList(UInt32 capacity);
    virtual ~PreloadInfoList();
    PreloadInfoList(const PreloadInfoList&) = delete;
    PreloadInfoList& operator=(const PreloadInfoList&) = delete;

    UInt32 Start();
    UInt32 Add(const Item* item);
    UInt32 GetNext(Item* item);
    UInt32 GetReadPriority(UInt32* priority) const;
    UInt32 GetWritePriority(UInt32* priority) const;
    // Ends a preload: the entries go (0).
    UInt32 End();
    UInt32 Clear();
    void Print() const;
    bool IsStarted() const { return mp_items != nullptr; }

private:
    UInt32 m_capacity;
    Item* mp_items;
    UInt32 m_count;
    UInt32 m_readIndex;
};
