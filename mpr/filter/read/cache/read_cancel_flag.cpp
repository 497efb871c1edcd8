/*
 * Keeps a fixed pool of cells that move between a free list and a cancel list, so setting or
 * clearing a flag allocates nothing. Init builds the pool with all cells free; Set moves one to
 * the cancel list with the handle in it, IsSet scans that list, and Clear moves the cell back.
 * Init, Set, Clear, IsSet and Print each take the object's own lock, and the list helpers rely on
 * it being held.
 */
#include "mpr/filter/read/cache/read_cancel_flag.h"

#include "mpr/filter/read/cache/stream_cache_mon.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

// Holds the lock for the enclosing scope, so the early returns inside the loops below release it
// too.
class RcfGuard {
public:
    explicit RcfGuard(MprUtil_Lock* lock) : mp_lock(lock) { mp_lock->m_mutex.lock(); }
    ~RcfGuard() { mp_lock->m_mutex.unlock(); }
    RcfGuard(const RcfGuard&) = delete;
    RcfGuard& operator=(const RcfGuard&) = delete;

private:
    MprUtil_Lock* mp_lock;
};

}  // namespace

ReadCancelFlag::ReadCancelFlag(UInt32 cells, UInt32 threshold)
    : mp_lock(nullptr), mp_cells(nullptr), m_cellNum(0), m_threshold(0), m_free(), m_cancel() {
    Init(cells, threshold);
}

ReadCancelFlag::~ReadCancelFlag() {
    delete[] mp_cells;
    delete mp_lock;
}

// Head and tail are sentinels inside the list object and hold no handle; an empty list is just
// these two linked together. A linked cell therefore has two non-null neighbours, which lets
// Append and Unlink go without special cases for the ends.
void ReadCancelFlag::Reset(List* list) {
    list->head.prev = nullptr;
    list->head.next = &list->tail;
    list->tail.prev = &list->head;
    list->tail.next = nullptr;
}

void ReadCancelFlag::Append(List* list, Cell* cell) {
    cell->prev = list->tail.prev;
    cell->next = &list->tail;
    list->tail.prev->next = cell;
    list->tail.prev = cell;
}

void ReadCancelFlag::Unlink(Cell* cell) {
    cell->prev->next = cell->next;
    cell->next->prev = cell->prev;
    cell->prev = cell->next = nullptr;
}

UInt32 ReadCancelFlag::Count(const List* list) {
    UInt32 n = 0;
    for (const Cell* c = list->head.next; c != &list->tail; c = c->next) ++n;
    return n;
}

// Also serves as a reset that drops all flags set earlier. The lock is made once and kept, the
// table is replaced only when the cell count changes, and the lists are rebuilt each time because
// their links point into the table.
void ReadCancelFlag::Init(UInt32 cells, UInt32 threshold) {
    if (mp_lock == nullptr) mp_lock = new MprUtil_Lock();
    RcfGuard guard(mp_lock);
    if (cells != m_cellNum) {
        delete[] mp_cells;
        mp_cells = cells != 0 ? new Cell[cells] : nullptr;
        m_cellNum = cells;
    }
    Reset(&m_free);
    Reset(&m_cancel);
    for (UInt32 i = 0; i < m_cellNum; ++i) {
        mp_cells[i].handle = 0;
        Append(&m_free, &mp_cells[i]);
    }
    m_threshold = threshold;
}

// Does not look for an existing entry: a handle set twice takes two cells and needs two Clear
// calls before IsSet turns false.
UInt32 ReadCancelFlag::Set(UInt32 handle) {
    RcfGuard guard(mp_lock);
    Cell* cell = m_free.head.next;
    if (cell == &m_free.tail) {
        StreamCacheMon::Tag(StreamCacheMon::CH_ERR);
        StreamCacheMon::StrLn(StreamCacheMon::CH_ERR, "ReadCancel Cell MAX");
        log::Put(0x10, 16, 193, 0xF012, 9 << 8, handle);
        return E_CELL_MAX;
    }
    Unlink(cell);
    cell->handle = handle;
    Append(&m_cancel, cell);
    // Above the threshold the whole cancel list is logged on each Set. With a threshold of 2, the
    // third flag held at once logs three handles; the Set itself still succeeds.
    if (Count(&m_cancel) > m_threshold)
        for (const Cell* c = m_cancel.head.next; c != &m_cancel.tail; c = c->next)
            log::Put(0x10, 16, 193, 0xF013, 9 << 8, c->handle);
    return 0;
}

UInt32 ReadCancelFlag::Clear(UInt32 handle) {
    RcfGuard guard(mp_lock);
    for (Cell* c = m_cancel.head.next; c != &m_cancel.tail; c = c->next) {
        // The oldest match is released and the search ends, so a further entry for the same handle
        // stays in force.
        if (c->handle == handle) {
            Unlink(c);
            c->handle = 0;
            Append(&m_free, c);
            return 0;
        }
    }
    StreamCacheMon::Tag(StreamCacheMon::CH_DEBUG);
    StreamCacheMon::StrLn(StreamCacheMon::CH_DEBUG, "Not Found Clear Cell");
    log::Put(0x10, 16, 193, 0xF014, 9 << 8, handle);
    return E_NOT_FOUND;
}

bool ReadCancelFlag::IsSet(UInt32 handle) {
    RcfGuard guard(mp_lock);
    for (const Cell* c = m_cancel.head.next; c != &m_cancel.tail; c = c->next)
        if (c->handle == handle) return true;
    return false;
}

// Takes no lock itself, because Print already holds it around both lists.
void ReadCancelFlag::PrintList(const char* title, const List* list) {
    constexpr UInt32 E = StreamCacheMon::CH_ERR;
    StreamCacheMon::StrLn(E, title);
    StreamCacheMon::Str(E, " LIST SIZE = ");
    StreamCacheMon::Hex(E, 8, Count(list));
    StreamCacheMon::CrLf(E);
    StreamCacheMon::StrLn(E, "[TOP]");
    for (const Cell* c = list->head.next; c != &list->tail; c = c->next) {
        StreamCacheMon::Str(E, " + ");
        StreamCacheMon::Hex(E, 8, c->handle);
        StreamCacheMon::CrLf(E);
    }
    StreamCacheMon::StrLn(E, "[BOTTOM]");
}

void ReadCancelFlag::Print() {
    constexpr UInt32 E = StreamCacheMon::CH_ERR;
    StreamCacheMon::StrLn(E, "----- READ CANCEL FLAG -----");
    RcfGuard guard(mp_lock);
    PrintList("----- FREE LIST -----", &m_free);
    PrintList("----- CANCEL LIST -----", &m_cancel);
    StreamCacheMon::StrLn(E, "----- CELL TABLE -----");
    StreamCacheMon::StrLn(E, " no.  prv nxt file_handle");
    // A link names a list end ("frT"/"caT" the heads, "frB"/"caB" the tails) or a cell.
    auto link = [this](const Cell* c) {
        if (c == &m_free.head) {
            StreamCacheMon::Str(E, "frT");
        } else if (c == &m_cancel.head) {
            StreamCacheMon::Str(E, "caT");
        } else if (c == &m_free.tail) {
            StreamCacheMon::Str(E, "frB");
        } else if (c == &m_cancel.tail) {
            StreamCacheMon::Str(E, "caB");
        } else {
            // The pointer difference gives the cell's index in the table. This needs no null case,
            // since Init, Set and Clear leave each cell on one of the two lists.
            StreamCacheMon::Hex(E, 3, static_cast<UInt32>(c - mp_cells));
        }
    };
    for (UInt32 i = 0; i < m_cellNum; ++i) {
        StreamCacheMon::Str(E, "[");
        StreamCacheMon::Hex(E, 3, i);
        StreamCacheMon::Str(E, "] ");
        link(mp_cells[i].prev);
        StreamCacheMon::Str(E, " ");
        link(mp_cells[i].next);
        StreamCacheMon::Str(E, " ");
        StreamCacheMon::Hex(E, 8, mp_cells[i].handle);
        StreamCacheMon::CrLf(E);
    }
}
