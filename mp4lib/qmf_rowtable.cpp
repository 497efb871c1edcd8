// Row tables: chains of blocks of fixed-width rows with 32- or 64-bit cells, and the
// constant-size list of sample sizes on top of them.
#include <cstring>

#include "mp4lib/qmf.h"

namespace {

bool is_wide(const qmf_RowBlock* block) { return block->mp_cells64 != nullptr; }

void release_block(qmf_RowBlock* block) {
    qmf_Free(block->mp_cells32);
    qmf_Free(block->mp_cells64);
    qmf_Free(block);
}

// The first block's tail link; a block made by another path than this file's (none today)
// would leave it empty, so the walk from the head stays the fallback.
qmf_RowBlock* last_block(qmf_RowBlock* first) {
    qmf_RowBlock* block = first->mp_last != nullptr ? first->mp_last : first;
    while (block->mp_next != nullptr) block = block->mp_next;
    first->mp_last = block;
    return block;
}

// Gives a header its cell array: 1 on failure.
UInt32 give_cells(qmf_RowBlock* block, UInt32 capacity, UInt32 width, bool wide) {
    size_t cells = size_t{capacity} * width;
    if (wide) block->mp_cells64 = static_cast<UInt64*>(qmf_Malloc(cells * sizeof(UInt64)));
    else block->mp_cells32 = static_cast<UInt32*>(qmf_Malloc(cells * sizeof(UInt32)));
    if (block->mp_cells32 == nullptr && block->mp_cells64 == nullptr) return QMF_ERCD_MALLOC;
    block->m_rowCapacity = capacity;
    block->m_width = width;
    block->m_rowCount = 0;
    return 0;
}

template <class Cell>
Cell* cells_of(qmf_RowBlock* block);
template <>
UInt32* cells_of<UInt32>(qmf_RowBlock* block) {
    return block->mp_cells32;
}
template <>
UInt64* cells_of<UInt64>(qmf_RowBlock* block) {
    return block->mp_cells64;
}

template <class Cell>
UInt32 rowtable_append_row(qmf_RowTable* table, UInt32 cellCount, const Cell* cells, UInt32 rowCapacity) {
    constexpr bool wide = sizeof(Cell) == 8;
    bool madeFirst = false;
    if (*table == nullptr) {
        *table = static_cast<qmf_RowBlock*>(qmf_Calloc(sizeof(qmf_RowBlock)));
        if (*table == nullptr) return QMF_ERCD_MALLOC;
        madeFirst = true;
    }
    qmf_RowBlock* first = *table;
    if (first->mp_cells32 == nullptr && first->mp_cells64 == nullptr) {
        if (give_cells(first, rowCapacity == 0 ? 1 : rowCapacity, cellCount, wide) != 0) {
            if (madeFirst) {
                qmf_Free(first);
                *table = nullptr;
            }
            return QMF_ERCD_MALLOC;
        }
    }
    if (first->m_width < cellCount || is_wide(first) != wide) return QMF_ICD_FAIL;
    qmf_RowBlock* block = last_block(first);
    if (block->m_rowCount == block->m_rowCapacity) {
        auto* next = static_cast<qmf_RowBlock*>(qmf_Calloc(sizeof(qmf_RowBlock)));
        if (next == nullptr) return QMF_ERCD_MALLOC;
        if (give_cells(next, block->m_rowCapacity, block->m_width, wide) != 0) {
            qmf_Free(next);
            return QMF_ERCD_MALLOC;
        }
        block->mp_next = next;
        first->mp_last = next;
        block = next;
    }
    Cell* row = cells_of<Cell>(block) + size_t{block->m_rowCount} * block->m_width;
    for (UInt32 c = 0; c < block->m_width; ++c) row[c] = c < cellCount ? cells[c] : 0;
    ++block->m_rowCount;
    return 0;
}

template <class Cell>
UInt32 delete_rows(qmf_RowTable* table, UInt32 firstRow, UInt32 lastRow) {
    if (lastRow < firstRow) return QMF_ICD_FAIL;
    UInt32 firstRel = firstRow, lastRel = lastRow;
    qmf_RowBlock* a = qmf_RowTable_FindBlock(*table, &firstRel);
    qmf_RowBlock* b = qmf_RowTable_FindBlock(*table, &lastRel);
    if (a == nullptr || b == nullptr || cells_of<Cell>(a) == nullptr) return QMF_ICD_FAIL;
    if (a == b) {
        Cell* cells = cells_of<Cell>(a);
        UInt32 w = a->m_width;
        std::memmove(cells + size_t{firstRel} * w, cells + size_t{lastRel + 1} * w,
                     size_t{a->m_rowCount - lastRel - 1} * w * sizeof(Cell));
        a->m_rowCount -= lastRel - firstRel + 1;
    } else {
        qmf_RowBlock* between = a->mp_next;
        while (between != b) {
            qmf_RowBlock* next = between->mp_next;
            release_block(between);
            between = next;
        }
        a->mp_next = b;
        a->m_rowCount = firstRel;
        Cell* cells = cells_of<Cell>(b);
        UInt32 w = b->m_width;
        std::memmove(cells, cells + size_t{lastRel + 1} * w, size_t{b->m_rowCount - lastRel - 1} * w * sizeof(Cell));
        b->m_rowCount -= lastRel + 1;
    }
    *table = qmf_RowTable_Compact(*table);
    return 0;
}

}  // namespace

qmf_RowBlock* qmf_RowTable_FindBlock(qmf_RowBlock* first, UInt32* row) {
    for (qmf_RowBlock* block = first; block != nullptr; block = block->mp_next) {
        if (*row < block->m_rowCount) return block;
        *row -= block->m_rowCount;
    }
    return nullptr;
}

UInt32 qmf_RowTable_GetCell(qmf_RowTable table, UInt32 row, UInt32 column, UInt32* value) {
    qmf_RowBlock* block = qmf_RowTable_FindBlock(table, &row);
    if (block == nullptr || column >= block->m_width) return QMF_ICD_FAIL;
    if (block->mp_cells32 != nullptr) *value = block->mp_cells32[size_t{row} * block->m_width + column];
    else *value = static_cast<UInt32>(block->mp_cells64[size_t{row} * block->m_width + column]);
    return 0;
}

UInt32 qmf_RowTable_GetCell64(qmf_RowTable table, UInt32 row, UInt32 column, UInt64* value) {
    qmf_RowBlock* block = qmf_RowTable_FindBlock(table, &row);
    if (block == nullptr || column >= block->m_width) return QMF_ICD_FAIL;
    if (block->mp_cells64 != nullptr) *value = block->mp_cells64[size_t{row} * block->m_width + column];
    else *value = block->mp_cells32[size_t{row} * block->m_width + column];
    return 0;
}

UInt32 qmf_RowTable_GetRow(qmf_RowTable table, UInt32 row, UInt32* cells) {
    qmf_RowBlock* block = qmf_RowTable_FindBlock(table, &row);
    if (block == nullptr || block->mp_cells32 == nullptr) return QMF_ICD_FAIL;
    std::memcpy(cells, block->mp_cells32 + size_t{row} * block->m_width, block->m_width * sizeof(UInt32));
    return 0;
}

UInt32 qmf_RowTable_SetCell(qmf_RowTable table, UInt32 row, UInt32 expectedWidth, UInt32 column, UInt32 value) {
    qmf_RowBlock* block = qmf_RowTable_FindBlock(table, &row);
    if (block == nullptr || column >= expectedWidth || expectedWidth > block->m_width) return QMF_ICD_FAIL;
    if (block->mp_cells32 != nullptr) block->mp_cells32[size_t{row} * block->m_width + column] = value;
    else block->mp_cells64[size_t{row} * block->m_width + column] = value;
    return 0;
}

UInt32 qmf_RowTable_SetCell64(qmf_RowTable table, UInt32 row, UInt32 expectedWidth, UInt32 column, UInt64 value) {
    qmf_RowBlock* block = qmf_RowTable_FindBlock(table, &row);
    if (block == nullptr || column >= expectedWidth || expectedWidth > block->m_width || block->mp_cells64 == nullptr)
        return QMF_ICD_FAIL;
    block->mp_cells64[size_t{row} * block->m_width + column] = value;
    return 0;
}

UInt32 qmf_RowTable_AppendRow(qmf_RowTable* table, UInt32 cellCount, const UInt32* cells, UInt32 rowCapacity) {
    return rowtable_append_row<UInt32>(table, cellCount, cells, rowCapacity);
}

UInt32 qmf_RowTable_AppendRow64(qmf_RowTable* table, UInt32 cellCount, const UInt64* cells, UInt32 rowCapacity) {
    return rowtable_append_row<UInt64>(table, cellCount, cells, rowCapacity);
}

UInt32 qmf_RowTable_AppendBlock(qmf_RowTable* table, UInt32 width, UInt32 rows, bool wide, qmf_RowBlock** block) {
    auto* created = static_cast<qmf_RowBlock*>(qmf_Calloc(sizeof(qmf_RowBlock)));
    if (created == nullptr) return QMF_ERCD_MALLOC;
    if (give_cells(created, rows, width, wide) != 0) {
        qmf_Free(created);
        return QMF_ERCD_MALLOC;
    }
    if (*table == nullptr) {
        *table = created;
    } else {
        last_block(*table)->mp_next = created;
        (*table)->mp_last = created;
    }
    *block = created;
    return 0;
}

UInt32 qmf_RowTable_UpperIndex(qmf_RowTable table, UInt32 value, UInt32 column, UInt32* row) {
    UInt32 base = 0;
    bool found = false;
    UInt32 result = 0;
    for (qmf_RowBlock* block = table; block != nullptr; base += block->m_rowCount, block = block->mp_next) {
        if (column >= block->m_width) return QMF_ICD_FAIL;
        for (UInt32 r = 0; r < block->m_rowCount; ++r) {
            UInt64 cell = block->mp_cells32 != nullptr ? block->mp_cells32[size_t{r} * block->m_width + column]
                                                       : block->mp_cells64[size_t{r} * block->m_width + column];
            if (cell > value) {
                if (!found) return QMF_ICD_FAIL;
                *row = result;
                return 0;
            }
            found = true;
            result = base + r;
        }
    }
    if (!found) return QMF_ICD_FAIL;
    *row = result;
    return 0;
}

UInt32 qmf_RowTable_FindBySum(qmf_RowTable table, UInt32* amount, UInt32 column, UInt32* row) {
    UInt32 base = 0;
    for (qmf_RowBlock* block = table; block != nullptr; base += block->m_rowCount, block = block->mp_next) {
        if (column >= block->m_width || block->mp_cells32 == nullptr) return QMF_ICD_FAIL;
        for (UInt32 r = 0; r < block->m_rowCount; ++r) {
            UInt32 cell = block->mp_cells32[size_t{r} * block->m_width + column];
            if (cell >= *amount) {
                *row = base + r;
                return 0;
            }
            *amount -= cell;
        }
    }
    return QMF_ICD_FAIL;
}

UInt32 qmf_RowTable_SumColumn(qmf_RowTable table, UInt32 firstRow, UInt32 lastRow, UInt32 column, UInt32* sum) {
    *sum = 0;
    if (lastRow < firstRow) return 0;
    UInt32 row = firstRow;
    qmf_RowBlock* block = qmf_RowTable_FindBlock(table, &row);
    UInt64 total = 0;
    UInt32 left = lastRow - firstRow + 1;
    for (; block != nullptr && left > 0; block = block->mp_next, row = 0) {
        if (column >= block->m_width || block->mp_cells32 == nullptr) return QMF_ICD_FAIL;
        for (; row < block->m_rowCount && left > 0; ++row, --left) {
            total += block->mp_cells32[size_t{row} * block->m_width + column];
        }
    }
    if (left > 0) return QMF_ICD_FAIL;
    if (total > 0xFFFFFFFFull) return QMF_ERCD_FORMAT;
    *sum = static_cast<UInt32>(total);
    return 0;
}

UInt32 qmf_RowTable_DeleteRows(qmf_RowTable* table, UInt32 firstRow, UInt32 lastRow, UInt32 /*width*/) {
    return delete_rows<UInt32>(table, firstRow, lastRow);
}

UInt32 qmf_RowTable_DeleteRows64(qmf_RowTable* table, UInt32 firstRow, UInt32 lastRow, UInt32 /*width*/) {
    return delete_rows<UInt64>(table, firstRow, lastRow);
}

qmf_RowBlock* qmf_RowTable_Compact(qmf_RowBlock* first) {
    while (first != nullptr && first->m_rowCount == 0) {
        qmf_RowBlock* next = first->mp_next;
        release_block(first);
        first = next;
    }
    if (first == nullptr) return nullptr;
    qmf_RowBlock* keep = first;
    while (keep->mp_next != nullptr) {
        qmf_RowBlock* next = keep->mp_next;
        if (next->m_rowCount == 0) {
            keep->mp_next = next->mp_next;
            release_block(next);
        } else {
            keep = next;
        }
    }
    first->mp_last = keep;
    return first;
}

UInt32 qmf_RowTable_SetWidth(qmf_RowTable* table, UInt32 newWidth) {
    for (qmf_RowBlock* block = *table; block != nullptr; block = block->mp_next) {
        bool wide = is_wide(block);
        qmf_RowBlock rebuilt{};
        if (give_cells(&rebuilt, block->m_rowCapacity, newWidth, wide) != 0) return QMF_ERCD_MALLOC;
        UInt32 keep = newWidth < block->m_width ? newWidth : block->m_width;
        for (UInt32 r = 0; r < block->m_rowCount; ++r) {
            for (UInt32 c = 0; c < newWidth; ++c) {
                size_t to = size_t{r} * newWidth + c, from = size_t{r} * block->m_width + c;
                if (wide) rebuilt.mp_cells64[to] = c < keep ? block->mp_cells64[from] : 0;
                else rebuilt.mp_cells32[to] = c < keep ? block->mp_cells32[from] : 0;
            }
        }
        qmf_Free(block->mp_cells32);
        qmf_Free(block->mp_cells64);
        block->mp_cells32 = rebuilt.mp_cells32;
        block->mp_cells64 = rebuilt.mp_cells64;
        block->m_width = newWidth;
    }
    return 0;
}

void qmf_RowTable_Release(qmf_RowBlock* first) {
    while (first != nullptr) {
        qmf_RowBlock* next = first->mp_next;
        release_block(first);
        first = next;
    }
}
