// Memory pools of the media core: the abstract pool, a heap pool with an optional byte
// budget, and a distributer that carves a fixed range from both ends. The pools take no
// locks; their owners serialise.
#pragma once

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class Mem_Base {
public:
    static constexpr UInt32 kFreeError = 0x1500006;
    static constexpr UInt32 kNoTag = 0xFFFFFFFFu;

    virtual ~Mem_Base();
    virtual void* Alloc(UInt32 size, UInt32 mode, UInt32 tag) = 0;
    virtual UInt32 Free(void* block) = 0;
    virtual UInt32 GetFreeSize() = 0;
    virtual UInt32 GetUsedSize() = 0;
    // 1 when nothing is allocated; else prints the leak report and returns 0.
    virtual int CheckLeak() = 0;

    // The "MEM" filter group: "ERROR" and "WARNING" on, "INFO" off.
    static bool m_bError;
    static bool m_bWarning;
    static bool m_bInfo;
    static MonFltTbl m_fltTable[];
    static void RegisterFilterGroup();

    // "[MEM] " text " in " source " : " line "\r\n" when the flag is on.
    static void PrintError(bool flag, const char* text, const char* source, int line);
};

// A heap pool. Budgeted, it refuses what would exceed its byte budget and keeps its live
// blocks for leak reports; each block costs its size + 12 (untagged) or its padded size +
// 16 (tagged) bytes of the budget, as the camera's block headers do.
class Mem_Allocator : public Mem_Base {
public:
    Mem_Allocator(UInt32 size, bool budgeted);
    ~Mem_Allocator() override;

    void* Alloc(UInt32 size, UInt32 mode, UInt32 tag) override;
    UInt32 Free(void* block) override;
    UInt32 GetFreeSize() override;
    UInt32 GetUsedSize() override;
    int CheckLeak() override;

private:
    struct Block;
    void* (Mem_Allocator::*mp_alloc)(UInt32 size, UInt32 tag);
    UInt32 (Mem_Allocator::*mp_free)(void* block);
    void* BudgetAlloc(UInt32 size, UInt32 tag);
    UInt32 BudgetFree(void* block);
    void* HeapAlloc(UInt32 size, UInt32 tag);
    UInt32 HeapFree(void* block);

    bool mb_budgeted;
    Block* mp_head;
    Block* mp_tail;
    UInt32 m_count;
    Int64 m_remaining;  // -1 when unbudgeted
    Int64 m_initial;
};

// Carves [area, area + size) from both ends: front blocks upward, rear blocks downward.
// Each block has a header and a trailer word, both {bits 0-27 padded size, 28-29 kind,
// bit 30 front block, bit 31 freed}, so it costs its size rounded up to 4, + 8.
class Mem_Distributer : public Mem_Base {
public:
    static constexpr UInt32 kFront = 1;  // mode of a front allocation; others take the rear

    // A null area makes the distributer allocate (and own) size bytes.
    Mem_Distributer(UInt32 size, void* area);
    ~Mem_Distributer() override;

    void* Alloc(UInt32 size, UInt32 mode, UInt32 kind) override;
    UInt32 Free(void* block) override;
    UInt32 GetFreeSize() override;
    UInt32 GetUsedSize() override;
    int CheckLeak() override;

    UInt8* GetFront() const { return mp_front; }
    UInt8* GetRear() const { return mp_rear; }

private:
    void PrintBlocks(bool front);

    UInt8* mp_area;
    bool mb_owned;
    UInt8* mp_start;
    UInt8* mp_end;
    UInt8* mp_front;
    UInt8* mp_rear;
    UInt32 m_free;
    UInt32 m_initialFree;
};
