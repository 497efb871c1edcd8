// The set of file handles whose running reads are to be cancelled: the stream cache asks
// it before every block it reads. A table of cells on two lists (FREE and CANCEL) under a
// lock of its own, so that a reader's check needs no cache lock.
#pragma once

#include "mpr/utils/mpr_types.h"

class MprUtil_Lock;

class ReadCancelFlag {
public:
    enum Result : UInt32 { E_CELL_MAX = 0xC1001001, E_NOT_FOUND = 0xC1001002 };

    ReadCancelFlag(UInt32 cells, UInt32 threshold);
    ~ReadCancelFlag();
    ReadCancelFlag(const ReadCancelFlag&) = delete;
    ReadCancelFlag& operator=(const ReadCancelFlag&) = delete;

    void Init(UInt32 cells, UInt32 threshold);
    UInt32 Set(UInt32 handle);
    UInt32 Clear(UInt32 handle);
    bool IsSet(UInt32 handle);
    void Print();

private:
    struct Cell {
        Cell* prev;
        Cell* next;
        UInt32 handle;
    };
    struct List {
        Cell head;
        Cell tail;
    };
    static void Reset(List* list);
    static void Append(List* list, Cell* cell);
    static void Unlink(Cell* cell);
    static UInt32 Count(const List* list);
    void PrintList(const char* title, const List* list);

    MprUtil_Lock* mp_lock;
    Cell* mp_cells;
    UInt32 m_cellNum;
    UInt32 m_threshold;
    List m_free;
    List m_cancel;
};
