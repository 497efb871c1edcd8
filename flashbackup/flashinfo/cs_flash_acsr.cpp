// The flash-info accessor: construction, the lock, the journal (transaction, process
// tables, iterator), start-up, caches and salvage information. The mark writers are in
// cs_flash_acsr_marks.cpp.
#include "flashbackup/flashinfo/cs_flash_acsr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "avindex/port/avi_port_services.h"
#include "flashbackup/flashinfo/cs_flash_mon.h"
#include "flashbackup/flashinfo/cs_print.h"

using csflash::kLvDetail;
using csflash::kLvError;
using csflash::kLvLife;
using csflash::kLvValues;
using csflash::trace;
using csmark::GetBE32;

// Keeps a journal of records on flash together with a decoded copy of its state in memory, so that
// an interrupted operation can be recognised at the next start. TransactionAcsr walks back from
// the newest record to the last base record and holds that base plus the operation records after
// it; MarkIterator walks the stream without stopping at base records. Init fills the caches, the
// process tables and m_salvageInfo from the transaction, and later writes have to keep them in
// step. Once the store is lost, the journal goes on in memory with m_salvageInfo at SLVG_CANNOT.
// Helpers such as FindSavedGRec share m_markBuf, so their callers must hold m_pLock.
const T_LTM CS_FlashAcsr::s_DEFAULT_T_LTM = {};
const GRecInfo CS_FlashAcsr::s_DEFAULT_GREC_INFO = {};
const LastTCUBInfo CS_FlashAcsr::s_DEFAULT_LAST_TCUB_INFO = {};
const AviFileBaseInfoModTimeInfo CS_FlashAcsr::s_DEFAULT_AVI_FILE_BASE_INFO_MOD_TIME = {};

namespace {

// Returns null when the allocation fails; the constructor of CS_FlashAcsr stores the result as it
// is and Init turns a null member into INT_ERCD_INTERNAL. Placement new builds the object in the
// storage that CS_AviMem hands out under the tag.
template <typename T>
T* counted_new(const char* tag) {
    void* p = CS_AviMem::New(sizeof(T), tag);
    return p == nullptr ? nullptr : new (p) T();
}
// Null is accepted because a failed counted_new leaves a null member. The destructor is called by
// hand, as the object was built by placement new.
template <typename T>
void counted_delete(T* p) {
    if (p == nullptr) return;
    p->~T();
    ::operator delete(p);
}

// A record ends in its own kind and length, four bytes each, so its start can be found from its
// end. In a 40-byte record the kind is at offset 32 and the length at 36. The caller must make
// sure that length covers a trailer, or the offsets wrap.
uint32_t kind_of(const uint8_t* record, uint32_t length) { return GetBE32(record + length - 8); }
// Gives the length that the record itself claims. AddMark compares it with the length it was
// passed; Rewrite steps back by it, since there only the end of a record is known.
uint32_t length_of(const uint8_t* record, uint32_t length) { return GetBE32(record + length - 4); }

// The process type a record names (rec and register starts, backup start, content-rec
// idle); kProcNone for the kinds that name none.
uint32_t proc_of_record(uint32_t kind, const uint8_t* r, uint32_t length, uint32_t* proc) {
    // Offset of the process type within the record. The fixed layouts give it directly: a
    // content-rec idle has it in bytes 97 to 100.
    uint32_t at = 0;
    switch (kind) {
    case MARK_AVCHD_CONTENT_REC_START:
    case MARK_M2PS_CONTENT_REC_START: at = 33; break;
    case MARK_DCF_CONTENT_REC_START: at = 26; break;
    case MARK_AVCHD_CONTENT_REGISTER_START: at = 68; break;
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_REGISTER_START:
    case MARK_BACKUP_START:
    case MARK_INCONSISTENCY_REPAIR_BACKUP_START:
    case MARK_AVINDEX_FILE_FORMAT_BACKUP_START: at = 0; break;
    case MARK_CONTENT_REC_IDLE: at = 97; break;
    case MARK_M2PS_AUTO_DIVIDE_CONTENT_RECORDED:
    case MARK_M2PS_CONTENT_REGISTER_START:
    case MARK_DCF_CONTENT_REGISTER_START: {
        // These kinds open with a variable part whose size n is in the first four bytes. With n =
        // 16 the process type is at 4 + 16 = 20 for a DCF register start and at 20 + 56 = 76 for
        // the two others. Bounding n by length first keeps the sum from overflowing before the
        // check below.
        if (length < 4) return INT_ERCD_DATA_BROKEN;
        uint32_t n = GetBE32(r);
        if (n > length) return INT_ERCD_DATA_BROKEN;
        at = 4 + n + (kind == MARK_DCF_CONTENT_REGISTER_START ? 0 : 56);
        break;
    }
    default: *proc = kProcNone; return INT_ERCD_OK;
    }
    // Behind the process type there must still be room for the closing kPlainRecord bytes, which
    // hold the file times and the trailer. A type that would overlap them means a broken record,
    // and proc is then left unset.
    if (at + 4 + csmark::kPlainRecord > length) return INT_ERCD_DATA_BROKEN;
    *proc = GetBE32(r + at);
    return INT_ERCD_OK;
}

}  // namespace

// ---- lock ----------------------------------------------------------------------------------

uint32_t CS_FlashAcsr::ReadWriteLock::Init() {
    // Until this has run, Lock and Unlock refuse with INT_ERCD_KERNEL and leave the mutex alone.
    m_made = true;
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::ReadWriteLock::Lock() {
    if (!m_made) return INT_ERCD_KERNEL;
    m_mutex.lock();
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::ReadWriteLock::Unlock() {
    if (!m_made) return INT_ERCD_KERNEL;
    m_mutex.unlock();
    return INT_ERCD_OK;
}

// ---- transaction -----------------------------------------------------------------------------

uint32_t CS_FlashAcsr::TransactionAcsr::ConvertResult(uint32_t code) {
    // Four outcomes are passed on as they are; another code, such as INT_ERCD_MALLOC from
    // RewriteRetained, becomes INT_ERCD_INTERNAL.
    if (code == INT_ERCD_OK || code == INT_ERCD_FATAL || code == INT_ERCD_DATA_BROKEN || code == INT_ERCD_EMPTY_SECTOR) {
        return code;
    }
    return INT_ERCD_INTERNAL;
}
// With these codes the stored stream can no longer be relied on: AddMark and Rewrite then clear
// the store and stop using it for this run. Other errors leave the store in use.
bool CS_FlashAcsr::TransactionAcsr::StoreLost(uint32_t code) const {
    return code == INT_ERCD_FATAL || code == INT_ERCD_DATA_BROKEN || code == INT_ERCD_EMPTY_SECTOR;
}

// Restores the transaction by reading backwards to the last base record; what lies before that
// base is not read. ReadData counts its position from the stream's end, so with d bytes already
// passed, a record's kind and length are read at d + 8 and its first byte is at d + l. Setting
// pIsEmpty to 1 asks the caller to write a first base record.
uint32_t CS_FlashAcsr::TransactionAcsr::Init(CS_FlashDataAcsr* store, uint32_t backUpType, uint8_t* pIsEmpty) {
    trace(0x04, false,
          "[CS_FLSH] TransactionAcsr::Init([I] pFlashDataAcsr = %p, [I] backUpType = 0x%x, [O] pIsEmpty = %p)\n",
          static_cast<void*>(store), backUpType, static_cast<void*>(pIsEmpty));
    if (store == nullptr || pIsEmpty == nullptr || backUpType > 2) return INT_ERCD_INVALID_PARAM;
    m_pFlashDataAcsr = store;
    m_contentIdleMarkType = 0;
    m_contentIdleMarkLength = 0;
    uint32_t size = 0;
    uint32_t rc = store->Init(128 + backUpType);
    if (rc == 0) rc = store->GetTotalDataSize(&size);
    // An empty store is a normal first start: there is no base yet and nothing to decode.
    if (rc == 0 && size == 0) {
        m_isAccessible = 1;
        m_baseMarkType = m_baseMarkLength = m_totalLength = m_markCount = 0;
        *pIsEmpty = 1;
    } else if (rc == 0 && size < csmark::kTrailer) {
        rc = INT_ERCD_DATA_BROKEN;
    } else if (rc == 0) {
        uint32_t d = 0;
        bool done = false;
        // The walk meets the newest record first and the number of operation records is unknown
        // until the base turns up, so the slots are filled from the last one down. This leaves the
        // records oldest first without a reversal.
        for (uint32_t slot = kListSlots; slot-- > 0 && rc == 0;) {
            uint8_t trailer[8];
            rc = store->ReadData(d + 8, 8, trailer);
            if (rc != 0) break;
            uint32_t k = GetBE32(trailer), l = GetBE32(trailer + 4);
            // A length shorter than a trailer could keep the walk from advancing, and one longer
            // than the remaining size - d bytes would point before the stream's start.
            if (l < csmark::kTrailer || l > size - d) {
                rc = INT_ERCD_DATA_BROKEN;
                break;
            }
            // The offset is the distance from the record's first byte to the stream's end, which
            // is what ReadData takes to read from that byte.
            m_markList[slot] = Entry{k, l, d + l};
            if (IsBaseMark(k)) {
                if (l > csmark::kMaxBaseRecord) {
                    rc = INT_ERCD_DATA_BROKEN;
                    break;
                }
                rc = store->ReadData(d + l, l, m_baseMark);
                if (rc != 0) break;
                m_baseMarkType = k;
                m_baseMarkLength = l;
                m_totalLength = d + l;
                // The base's own slot is dropped and the operation records move to the front. With
                // two of them the base was met in slot kListSlots - 3, so the count is kListSlots
                // - 1 - (kListSlots - 3) = 2 and they land in entries 0 and 1. The ranges can
                // overlap, hence memmove.
                m_markCount = kListSlots - 1 - slot;
                std::memmove(m_markList, m_markList + slot + 1, m_markCount * sizeof(Entry));
                m_isAccessible = 1;
                *pIsEmpty = 0;
                done = true;
                break;
            }
            // The walk goes back in time, so the first content-idle record met is the newest, and
            // older ones are passed over once a kind is held. Its bytes stay in memory, so the
            // counters and states can be decoded later without another read.
            if (IsContentIdleMark(k) && m_contentIdleMarkType == 0 && l <= sizeof m_contentIdleMark) {
                rc = store->ReadData(d + l, l, m_contentIdleMark);
                if (rc != 0) break;
                m_contentIdleMarkType = k;
                m_contentIdleMarkLength = l;
            }
            // The list is full and no base record has turned up, so the records do not form a
            // usable transaction.
            if (slot == 0) {
                rc = INT_ERCD_DATA_BROKEN;
                break;
            }
            d += l;
            // The walk can end well only on a base record, so there must be room for another
            // trailer. Arriving at the stream's start, with size - d at 0, is therefore broken
            // data too.
            if (size - d < csmark::kTrailer) {
                rc = INT_ERCD_DATA_BROKEN;
                break;
            }
        }
        if (rc == 0 && !done) rc = INT_ERCD_DATA_BROKEN;
    }
    if (rc != 0) {
        trace(kLvError, true, "[CS_FLSH] TransactionAcsr ERROR = 0x%x\n", rc);
        // Whatever was gathered before the error is dropped, so that a half-read transaction is
        // not taken for a real one.
        m_baseMarkType = m_baseMarkLength = m_totalLength = m_markCount = 0;
        m_contentIdleMarkType = m_contentIdleMarkLength = 0;
        m_isAccessible = 1;
        // Broken data is answered with an empty journal instead of an error: the store is cleared
        // and the caller begins again with a first base record. If the first clear fails, a second
        // one is tried and the store is not used in this run.
        if (rc == INT_ERCD_DATA_BROKEN) {
            uint32_t clear = store->ClearData();
            if (clear != 0) {
                trace(kLvError, true, "[CS_FLSH] TransactionAcsr ERROR = 0x%x\n", clear);
                store->ClearData();
                m_isAccessible = 0;
            }
            *pIsEmpty = 1;
            rc = INT_ERCD_OK;
        } else if (rc == INT_ERCD_FATAL) {
            // After a fatal error the store is not used again, yet the call succeeds with pIsEmpty
            // at 1. The caller's base record then goes into memory, and the accessor can run
            // without flash.
            store->ClearData();
            m_isAccessible = 0;
            *pIsEmpty = 1;
            rc = INT_ERCD_OK;
        }
    }
    trace(kLvLife, false,
          "[CS_FLSH] TransactionAcsr::Init() OUT:\n[CS_FLSH]   [R] errCd = %s : 0x%x\n[CS_FLSH]   [O] *pIsEmpty = %d\n",
          IntErCdToStr(rc), rc, *pIsEmpty);
    return rc;
}

// Records skipped past the stream's end (a write cut by a power loss, or one that failed
// part way) would end up inside the stream behind the next append, where the next start
// could no longer read past them: the retained stream is first rewritten into a fresh copy.
uint32_t CS_FlashAcsr::TransactionAcsr::RewriteRetained() {
    if (m_pFlashDataAcsr->IsRewriteNeeded() == 0) return INT_ERCD_OK;
    trace(kLvError, true, "[CS_FLSH] TransactionAcsr rewrites the retained journal (%u bytes)\n", m_totalLength);
    // With nothing retained there is nothing to copy, and clearing the store is enough to get rid
    // of the skipped records.
    if (m_totalLength == 0) return m_pFlashDataAcsr->ClearData();
    uint8_t* copy = new (std::nothrow) uint8_t[m_totalLength];
    if (copy == nullptr) return INT_ERCD_MALLOC;
    // Reading m_totalLength bytes from that same distance before the end takes the base record and
    // the operations after it; older records are left behind.
    uint32_t rc = m_pFlashDataAcsr->ReadData(m_totalLength, m_totalLength, copy);
    // The first argument is 1 when the data is a base record alone and 0 when operation records
    // follow it, the same rule as in Rewrite.
    if (rc == 0) rc = m_pFlashDataAcsr->MovingWriteData(m_markCount == 0 ? 1 : 0, m_totalLength, copy);
    delete[] copy;
    return rc;
}

// Writes to flash first and changes the transaction in memory afterwards, so a plain write error
// leaves the transaction unchanged. If the store is lost, the record is still taken into memory
// and the call returns INT_ERCD_OK; a caller learns of the loss through IsAccessible, as
// AppendMark does.
uint32_t CS_FlashAcsr::TransactionAcsr::AddMark(uint32_t length, const uint8_t* record) {
    if (record == nullptr || length < csmark::kTrailer) return INT_ERCD_INVALID_PARAM;
    uint32_t k = kind_of(record, length);
    // The length in the trailer must agree with the one passed, because the next start steps back
    // through the stream by the stored value.
    if (length_of(record, length) != length) return INT_ERCD_INVALID_PARAM;
    bool base = IsBaseMark(k);
    if ((base && length > csmark::kMaxBaseRecord) || (!base && length > csmark::kMaxOperationRecord)) {
        return INT_ERCD_INVALID_PARAM;
    }
    // A base record is accepted even when the list is full, since it empties the list.
    if (!base && m_markCount >= kMaxOperationMarks) return INT_ERCD_SEQUENCE;
    if (m_isAccessible != 0) {
        uint32_t rc = RewriteRetained();
        if (rc == 0) rc = m_pFlashDataAcsr->WriteData(base ? 1 : 0, length, record);
        if (StoreLost(rc)) {
            m_pFlashDataAcsr->ClearData();
            m_isAccessible = 0;
        } else if (rc != 0) {
            return ConvertResult(rc);
        }
    }
    if (base) {
        // A base record opens a new transaction: the total restarts at its length, and the earlier
        // operations and the content-idle copy no longer count, even though their bytes may still
        // precede it in the store.
        m_baseMarkType = k;
        m_baseMarkLength = length;
        m_totalLength = length;
        std::memcpy(m_baseMark, record, length);
        m_contentIdleMarkType = m_contentIdleMarkLength = 0;
        m_markCount = 0;
        return INT_ERCD_OK;
    }
    // Keeps the copy equal to what Init would find on its backward walk, the newest content-idle
    // record that fits.
    if (IsContentIdleMark(k) && length <= sizeof m_contentIdleMark) {
        m_contentIdleMarkType = k;
        m_contentIdleMarkLength = length;
        std::memcpy(m_contentIdleMark, record, length);
    }
    m_totalLength += length;
    // Offsets count from the stream's end, which has just moved by length. With operations of 48
    // and then 60 bytes, the first goes from offset 48 to 108 and the second is entered at 60.
    for (uint32_t i = 0; i < m_markCount; ++i) m_markList[i].offset += length;
    m_markList[m_markCount++] = Entry{k, length, length};
    return INT_ERCD_OK;
}

// Replaces the whole transaction by a buffer holding a base record followed by opsCount operation
// records. The buffer is checked and parsed into a local list before the store is touched, and the
// members describing the records change only after the write has succeeded. With an inaccessible
// store the replacement happens in memory alone.
uint32_t CS_FlashAcsr::TransactionAcsr::Rewrite(uint32_t baseLength, uint32_t opsLength, uint32_t opsCount,
                                                const uint8_t* buffer, bool moving) {
    if (buffer == nullptr || (opsLength != 0 && opsCount == 0)) return INT_ERCD_INVALID_PARAM;
    if (baseLength < csmark::kTrailer || baseLength > csmark::kMaxBaseRecord ||
        length_of(buffer, baseLength) != baseLength || !IsBaseMark(kind_of(buffer, baseLength))) {
        return INT_ERCD_INVALID_PARAM;
    }
    // A rewrite takes at most 50 operation records (the open marks of the processes).
    if (opsCount > kMaxProcMarks) return INT_ERCD_INVALID_PARAM;
    Entry list[kMaxProcMarks];
    uint32_t end = baseLength + opsLength, sum = 0;
    // The records are parsed from the end, where their trailers are. With a base of 100 bytes and
    // operations of 40 and 60, end starts at 200: the second gets length 60 and offset 60, end
    // drops to 140, the first gets length 40 and offset 100, and end arrives at 100.
    for (uint32_t i = opsCount; i-- > 0;) {
        if (end - baseLength < csmark::kTrailer) return INT_ERCD_INVALID_PARAM;
        uint32_t l = length_of(buffer, end);
        if (l > csmark::kMaxOperationRecord || l < csmark::kTrailer || l > end - baseLength) {
            return INT_ERCD_INVALID_PARAM;
        }
        sum += l;
        list[i] = Entry{kind_of(buffer, end), l, sum};
        end -= l;
    }
    // Bytes left between the base and the first parsed record mean that opsCount and opsLength do
    // not agree.
    if (end != baseLength) return INT_ERCD_INVALID_PARAM;
    if (m_isAccessible != 0) {
        uint32_t rc = moving ? m_pFlashDataAcsr->MovingWriteData(opsCount == 0 ? 1 : 0, baseLength + opsLength, buffer)
                             : m_pFlashDataAcsr->WriteData(opsCount == 0 ? 1 : 0, baseLength + opsLength, buffer);
        if (StoreLost(rc)) {
            // Given up as after an append: cleared, and not written again in this run. The
            // rewrite still fails, and the transaction in memory stays as it was.
            m_pFlashDataAcsr->ClearData();
            m_isAccessible = 0;
        }
        if (rc != 0) return rc;
    }
    std::memcpy(m_markList, list, opsCount * sizeof(Entry));
    m_markCount = opsCount;
    m_baseMarkType = kind_of(buffer, baseLength);
    m_baseMarkLength = baseLength;
    m_totalLength = baseLength + opsLength;
    std::memcpy(m_baseMark, buffer, baseLength);
    m_contentIdleMarkType = m_contentIdleMarkLength = 0;
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::TransactionAcsr::IsAccessible(uint8_t* flag) const {
    if (flag == nullptr) return INT_ERCD_INVALID_PARAM;
    *flag = m_isAccessible;
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::TransactionAcsr::GetMarkCount(uint32_t* count) const {
    if (count == nullptr) return INT_ERCD_INVALID_PARAM;
    *count = m_markCount;
    return INT_ERCD_OK;
}
// With no operation record since the base, the base itself is the newest mark. CS_FlashAcsr::Init
// relies on this to tell a finished state from an interrupted one.
uint32_t CS_FlashAcsr::TransactionAcsr::GetLatestMarkType(uint32_t* kind) const {
    if (kind == nullptr) return INT_ERCD_INVALID_PARAM;
    *kind = m_markCount == 0 ? m_baseMarkType : m_markList[m_markCount - 1].kind;
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::TransactionAcsr::GetBaseMark(uint32_t* kind, uint32_t* length) const {
    if (kind == nullptr || length == nullptr) return INT_ERCD_INVALID_PARAM;
    *kind = m_baseMarkType;
    *length = m_baseMarkLength;
    return INT_ERCD_OK;
}
// Index 0 is the oldest operation after the base. The base has no index here; it is reached
// through GetBaseMark and ReadBaseMark.
uint32_t CS_FlashAcsr::TransactionAcsr::GetMark(uint32_t index, uint32_t* kind, uint32_t* length) const {
    if (kind == nullptr || length == nullptr || index >= m_markCount) return INT_ERCD_INVALID_PARAM;
    *kind = m_markList[index].kind;
    *length = m_markList[index].length;
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::TransactionAcsr::HasContentIdleMark(uint8_t* flag) const {
    if (flag == nullptr) return INT_ERCD_INVALID_PARAM;
    *flag = m_contentIdleMarkType != 0 ? 1 : 0;
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::TransactionAcsr::GetContentIdleMark(uint32_t* kind, uint32_t* length) const {
    if (kind == nullptr || length == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_contentIdleMarkType == 0) return INT_ERCD_INTERNAL;
    *kind = m_contentIdleMarkType;
    *length = m_contentIdleMarkLength;
    return INT_ERCD_OK;
}
// Served from the copy in memory, so it still works after the store has been given up. The range
// is tested by subtraction: position 4 and size 0xffffffff would wrap to 3 if added, and pass.
uint32_t CS_FlashAcsr::TransactionAcsr::ReadBaseMark(uint32_t position, uint32_t size, uint8_t* buffer) const {
    if (buffer == nullptr || position > m_baseMarkLength || size > m_baseMarkLength - position) {
        return INT_ERCD_INVALID_PARAM;
    }
    std::memcpy(buffer, m_baseMark + position, size);
    return INT_ERCD_OK;
}
// A missing record gives INT_ERCD_INTERNAL and a range outside it INT_ERCD_INVALID_PARAM;
// HasContentIdleMark tells beforehand whether there is one.
uint32_t CS_FlashAcsr::TransactionAcsr::ReadContentIdleMark(uint32_t position, uint32_t size, uint8_t* buffer) const {
    if (buffer == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_contentIdleMarkType == 0) return INT_ERCD_INTERNAL;
    if (position > m_contentIdleMarkLength || size > m_contentIdleMarkLength - position) return INT_ERCD_INVALID_PARAM;
    std::memcpy(buffer, m_contentIdleMark + position, size);
    return INT_ERCD_OK;
}
// Just the kind, length and offset of an operation are kept in the list, so its bytes come from
// flash. The record begins e.offset bytes before the stream's end: position 10 of a record with
// offset 108 is read from 98 bytes before it.
uint32_t CS_FlashAcsr::TransactionAcsr::ReadMarkData(uint32_t index, uint32_t position, uint32_t size,
                                                     uint8_t* pIsAccessible, uint8_t* buffer) {
    if (pIsAccessible == nullptr || buffer == nullptr || index >= m_markCount) return INT_ERCD_INVALID_PARAM;
    const Entry& e = m_markList[index];
    if (position > e.length || size > e.length - position) return INT_ERCD_INVALID_PARAM;
    uint32_t rc = INT_ERCD_OK;
    // When the store has been given up, the buffer stays untouched and the result is still
    // INT_ERCD_OK. It is pIsAccessible that says nothing was read, and ReadMark turns that into
    // INT_ERCD_FATAL.
    if (m_isAccessible != 0) {
        rc = m_pFlashDataAcsr->ReadData(e.offset - position, size, buffer);
        if (rc == INT_ERCD_FATAL || rc == INT_ERCD_DATA_BROKEN) {
            m_pFlashDataAcsr->ClearData();
            m_isAccessible = 0;
        }
    }
    *pIsAccessible = m_isAccessible;
    return ConvertResult(rc);
}
uint32_t CS_FlashAcsr::TransactionAcsr::GetFileMoveInfo(uint8_t* move) {
    if (move == nullptr) return INT_ERCD_INVALID_PARAM;
    *move = 0;
    // Answering 0 without a usable store sends WriteBaseMark to the plain append, which then works
    // in memory.
    if (m_isAccessible == 0) return INT_ERCD_OK;
    return ConvertResult(m_pFlashDataAcsr->GetFileMoveInfo(move));
}

// ---- process tables --------------------------------------------------------------------------

uint32_t CS_FlashAcsr::ProcessMgr::Init(uint32_t procType) {
    trace(kLvLife, false, "[CS_FLSH] ProcessMgr::Init([I] procType = 0x%x)\n", procType);
    if (procType > 2) {
        trace(kLvError, true, "[CS_FLSH] ProcessMgr ERROR = 0x%x\n", INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    m_procType = procType;
    return INT_ERCD_OK;
}
// An empty table counts as ready, so its count can be asked at once and gives 0.
void CS_FlashAcsr::ProcessMgr::InitProcData() {
    m_procCount = 0;
    std::memset(m_openIndex, 0, sizeof m_openIndex);
    m_isReady = 1;
}
// With addFlag 1 an index is appended behind the others, in journal order. With addFlag 0, used by
// RebuildProcessData, the newest mark comes first: entries go in from the last slot down, and the
// table is not ready until ReadyProcData has run. With 50 slots, indexes found as 7, 4, 2 go to
// slots 49, 48 and 47.
uint32_t CS_FlashAcsr::ProcessMgr::AddProcData(uint8_t addFlag, uint32_t openIndex) {
    if (m_procCount >= kMaxProcMarks) {
        trace(kLvError, true, "[CS_FLSH] ProcessMgr ERROR = 0x%x\n", INT_ERCD_SEQUENCE);
        return INT_ERCD_SEQUENCE;
    }
    m_openIndex[addFlag != 0 ? m_procCount : kMaxProcMarks - 1 - m_procCount] = openIndex;
    ++m_procCount;
    m_isReady = addFlag != 0 ? 1 : 0;
    return INT_ERCD_OK;
}
// Moves back-filled entries to the front, oldest first: slots 47 to 49 holding 2, 4, 7 become
// entries 0 to 2. The ranges overlap once the table is more than half full, so the copy must
// ascend to read each source before it is overwritten. On a partly filled table built with addFlag
// 1, this would replace the entries by unused slots.
void CS_FlashAcsr::ProcessMgr::ReadyProcData() {
    for (uint32_t i = 0; i < m_procCount; ++i) m_openIndex[i] = m_openIndex[kMaxProcMarks - m_procCount + i];
    m_isReady = 1;
}
uint32_t CS_FlashAcsr::ProcessMgr::GetProcCount(uint32_t* count) const {
    if (count == nullptr) return INT_ERCD_INVALID_PARAM;
    // While a back-filled table waits for ReadyProcData its entries are not yet at the front, so
    // the request is refused.
    if (m_isReady == 0) return INT_ERCD_SEQUENCE;
    *count = m_procCount;
    return INT_ERCD_OK;
}
uint32_t CS_FlashAcsr::ProcessMgr::GetProcData(uint32_t procIndex, uint32_t* openIndex) const {
    if (openIndex == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_isReady == 0) return INT_ERCD_SEQUENCE;
    if (procIndex >= m_procCount) return INT_ERCD_INVALID_PARAM;
    *openIndex = m_openIndex[procIndex];
    return INT_ERCD_OK;
}

// ---- iterator --------------------------------------------------------------------------------

uint32_t CS_FlashAcsr::MarkIterator::ConvertResult(uint32_t code) {
    // INT_ERCD_SEQUENCE passes through here, unlike in TransactionAcsr's conversion, and
    // INT_ERCD_EMPTY_SECTOR does not.
    if (code == INT_ERCD_OK || code == INT_ERCD_SEQUENCE || code == INT_ERCD_FATAL || code == INT_ERCD_DATA_BROKEN) {
        return code;
    }
    return INT_ERCD_INTERNAL;
}
uint32_t CS_FlashAcsr::MarkIterator::Init(CS_FlashDataAcsr* store) {
    if (store == nullptr) return INT_ERCD_INVALID_PARAM;
    m_pFlashDataAcsr = store;
    Reset();
    return INT_ERCD_OK;
}
void CS_FlashAcsr::MarkIterator::Reset() {
    m_count = 0;
    m_pCur = 0;
}
// Notes the positions of the newest records, going back from the stream's end, for GetNext to hand
// out oldest first. With five records stored and maxCount 3, GetNext yields the third, fourth and
// fifth. A failure leaves count at 0 and m_pCur at 0, so GetNext then reports the end.
uint32_t CS_FlashAcsr::MarkIterator::Load(uint32_t maxCount, uint32_t* count) {
    if (count == nullptr) return INT_ERCD_INVALID_PARAM;
    Reset();
    uint32_t size = m_pFlashDataAcsr->TotalSize();
    uint32_t n = maxCount < kListSlots ? maxCount : kListSlots;
    *count = 0;
    if (n == 0 || size == 0) return INT_ERCD_OK;
    if (size < csmark::kTrailer) return INT_ERCD_DATA_BROKEN;
    uint32_t d = 0;
    while (m_count < n) {
        uint8_t trailer[8];
        uint32_t rc = m_pFlashDataAcsr->ReadData(d + 8, 8, trailer);
        if (rc != 0) return ConvertResult(rc);
        uint32_t l = GetBE32(trailer + 4);
        if (l < csmark::kTrailer || l > size - d) return INT_ERCD_DATA_BROKEN;
        // Unlike the transaction's offsets, this is the distance from the record's end to the
        // stream's end; GetNext adds the length to reach its start.
        m_offsetList[m_count++] = d;
        d += l;
        // The walk is complete when it lands exactly on the stream's start; a remainder too short
        // for a trailer is broken data.
        if (d == size) break;
        if (size - d < csmark::kTrailer) return INT_ERCD_DATA_BROKEN;
    }
    m_pCur = m_count;
    *count = m_count;
    return INT_ERCD_OK;
}
// Yields one record per call from the list made by Load, whose distances hold only as long as
// nothing is appended or rewritten in between. The end of the list is reported as kind 0 and
// length 0 with INT_ERCD_OK.
uint32_t CS_FlashAcsr::MarkIterator::GetNext(uint32_t* kind, uint32_t* length, uint8_t* buffer, uint32_t capacity) {
    if (kind == nullptr || length == nullptr || buffer == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pCur == 0) {
        *kind = 0;
        *length = 0;
        return INT_ERCD_OK;
    }
    uint32_t d = m_offsetList[--m_pCur];
    uint8_t trailer[8];
    uint32_t rc = m_pFlashDataAcsr->ReadData(d + 8, 8, trailer);
    if (rc != 0) return ConvertResult(rc);
    uint32_t l = GetBE32(trailer + 4);
    // The stored length is tested against the caller's buffer before the record is copied into it.
    if (l > capacity || l < csmark::kTrailer) return INT_ERCD_DATA_BROKEN;
    rc = m_pFlashDataAcsr->ReadData(d + l, l, buffer);
    if (rc != 0) return ConvertResult(rc);
    *kind = GetBE32(trailer);
    *length = l;
    return INT_ERCD_OK;
}
// Walks the stream on its own without the list of Load, so the count is not limited to kListSlots
// and an iteration is not disturbed. The result is stored only on success.
uint32_t CS_FlashAcsr::MarkIterator::CountMarks(uint32_t* count) {
    if (count == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t size = m_pFlashDataAcsr->TotalSize();
    uint32_t n = 0, d = 0;
    if (size != 0 && size < csmark::kTrailer) return INT_ERCD_DATA_BROKEN;
    while (d < size) {
        if (size - d < csmark::kTrailer) return INT_ERCD_DATA_BROKEN;
        uint8_t trailer[8];
        uint32_t rc = m_pFlashDataAcsr->ReadData(d + 8, 8, trailer);
        if (rc != 0) return ConvertResult(rc);
        uint32_t l = GetBE32(trailer + 4);
        if (l < csmark::kTrailer) return INT_ERCD_DATA_BROKEN;  // a length that would not advance
        ++n;
        d += l;
    }
    *count = n;
    return INT_ERCD_OK;
}

// ---- the accessor ----------------------------------------------------------------------------

CS_FlashAcsr::CS_FlashAcsr() {
    trace(kLvLife, false, " CS_FlashAcsr::CS_FlashAcsr\n");
    // A failed allocation is left as a null member; Init tests these members and refuses to start.
    m_pFlashDataAcsr = counted_new<CS_FlashDataAcsr>("CS_FlashDataAcsr object");
    m_pLock = counted_new<ReadWriteLock>("CS_FlashAcsr::ReadWriteLock object");
    m_pTransactionAcsr = counted_new<TransactionAcsr>("CS_FlashAcsr::TransactionAcsr object");
    m_pMarkIterator = counted_new<MarkIterator>("CS_FlashAcsr::MarkIterator object");
    for (ProcessMgr*& p : m_pProcessMgr) p = counted_new<ProcessMgr>("CS_FlashAcsr::ProcessMgr object");
}

CS_FlashAcsr::~CS_FlashAcsr() {
    trace(kLvLife, false, " CS_FlashAcsr::~CS_FlashAcsr\n");
    // The registration is withdrawn only while the slot still points to this object. If another
    // accessor has since been registered for the same type, clearing the slot would remove that
    // one.
    if (m_registered && CS_FlashMon::m_pFlashAcsr[m_backUpType] == this) CS_FlashMon::ClearFlashAcsr(m_backUpType);
    counted_delete(m_pFlashDataAcsr);
    counted_delete(m_pLock);
    counted_delete(m_pTransactionAcsr);
    counted_delete(m_pMarkIterator);
    for (ProcessMgr* p : m_pProcessMgr) counted_delete(p);
}

// Does nothing for INT_ERCD_OK, so callers can pass their result without testing it.
void CS_FlashAcsr::PrintError(uint32_t code) {
    if (code == INT_ERCD_OK) return;
    trace(kLvError, true, " CS_FlashAcsr ERROR = %s : 0x%x\n", IntErCdToStr(code), code);
    CS_FlashMon::ErrorPoint(400, 5, 0, static_cast<int32_t>(code));
}

// Success, a wrong order of calls and a fatal store keep their codes; a broken record, for
// instance, comes out as INT_ERCD_INTERNAL. Parameter errors found before locking are returned
// directly and do not pass through here.
uint32_t CS_FlashAcsr::ConvertResult(uint32_t code) {
    if (code == INT_ERCD_OK || code == INT_ERCD_SEQUENCE || code == INT_ERCD_FATAL) return code;
    return INT_ERCD_INTERNAL;
}

// Frame steps 6-7 for an operation under the lock.
uint32_t CS_FlashAcsr::Finish(uint32_t code) {
    // The original code is logged before the conversion hides it. An unlock error is reported only
    // when the operation itself succeeded. Methods that took ReadLock end here too, so WriteUnlock
    // has to be able to release either kind of lock.
    PrintError(code);
    uint32_t result = ConvertResult(code);
    uint32_t un = m_pLock->WriteUnlock();
    return result == INT_ERCD_OK ? un : result;
}

// Registers the accessor, restores the transaction, writes a first base record if there is none,
// and fills the caches from what was found. A base as the newest mark means that nothing was under
// way; an operation record means it was interrupted, which gives SLVG_NEED if the store is
// accessible.
uint32_t CS_FlashAcsr::Init(uint32_t backUpType) {
    trace(kLvLife, false, " CS_FlashAcsr::Init([I] backUpType = 0x%x) IN\n", backUpType);
    static const char* const prefixes[] = {"[CS_FLSH][1]", "[CS_FLSH][2]", "[CS_FLSH][3]"};
    if (backUpType > 2) {
        trace(kLvError, true, " CS_FlashAcsr BackUpType ERROR = %s : 0x%x\n", IntErCdToStr(INT_ERCD_INVALID_PARAM),
              INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pFlashDataAcsr == nullptr || m_pLock == nullptr || m_pTransactionAcsr == nullptr ||
        m_pMarkIterator == nullptr || m_pProcessMgr[0] == nullptr || m_pProcessMgr[1] == nullptr ||
        m_pProcessMgr[2] == nullptr) {
        PrintError(INT_ERCD_MALLOC);
        return INT_ERCD_INTERNAL;
    }
    m_pLogPrefix = prefixes[backUpType];
    m_backUpType = backUpType;
    CS_FlashMon::SetFlashAcsr(this, backUpType);
    m_registered = true;
    uint32_t rc = m_pLock->Init();
    if (rc == 0) rc = m_pMarkIterator->Init(m_pFlashDataAcsr);
    uint8_t isEmpty = 0;
    if (rc == 0) rc = m_pTransactionAcsr->Init(m_pFlashDataAcsr, backUpType, &isEmpty);
    uint8_t accessible = 0;
    // Set before the first base record is written, because WriteInitUnmountMark and the helpers
    // under it read and change m_salvageInfo.
    if (rc == 0) {
        m_pTransactionAcsr->IsAccessible(&accessible);
        m_salvageInfo = accessible != 0 ? SLVG_NO_NEED : SLVG_CANNOT;
    }
    if (rc == 0 && isEmpty != 0) rc = WriteInitUnmountMark();
    // This sets the type alone, so tables emptied by WriteInitUnmountMark stay as they are.
    for (uint32_t i = 0; i < 3 && rc == 0; ++i) rc = m_pProcessMgr[i]->Init(i);
    uint32_t latest = MARK_NULL;
    if (rc == 0) {
        // Asked again, since writing the first base record may have lost the store.
        m_pTransactionAcsr->IsAccessible(&accessible);
        m_pTransactionAcsr->GetLatestMarkType(&latest);
        if (IsBaseMark(latest)) {
            rc = LoadCachesFromBaseMark();
            m_salvageInfo = accessible != 0 ? SLVG_NO_NEED : SLVG_CANNOT;
        } else {
            m_salvageInfo = accessible != 0 ? SLVG_NEED : SLVG_CANNOT;
            uint8_t hasIdle = 0;
            m_pTransactionAcsr->HasContentIdleMark(&hasIdle);
            // The states come from the newest full snapshot: the content-idle record if the
            // transaction has one, else the base. A later backup start then overrides the dubbing
            // information, and the newest mark supplies the file times last, so these loads have
            // to stay in this order.
            uint32_t early = hasIdle != 0 ? LoadCachesFromContentIdleMark() : LoadCachesFromBaseMark();
            uint8_t found = 0;
            if (early == 0) early = LoadBackupStartInfo(&found);
            if (early != 0) return early;
            rc = LoadMarkTimes();
            if (rc == 0) rc = RebuildProcessData();
        }
        m_curMarkType = latest;
    }
    PrintError(rc);
    rc = ConvertResult(rc);
    trace(kLvLife, false, " CS_FlashAcsr::Init() OUT:\n   [R] errCd = %s : 0x%x\n", IntErCdToStr(rc), rc);
    return rc;
}

uint32_t CS_FlashAcsr::HasFlashInfo(uint8_t* pHasInfo) {
    if (pHasInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    *pHasInfo = 0;
    // No lock is taken here, since HasGRecInfo takes it.
    return HasGRecInfo(pHasInfo);
}

uint32_t CS_FlashAcsr::HasGRecInfo(uint8_t* pHasInfo) {
    trace(kLvLife, false, "%s CS_FlashAcsr::HasGRecInfo([O] pHasInfo = %p) IN\n", m_pLogPrefix,
          static_cast<void*>(pHasInfo));
    if (pHasInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    // FindSavedGRec writes the counters as well as the flag; here they go into a local and are
    // dropped.
    GRecInfo own{};
    *pHasInfo = 0;
    return Finish(m_salvageInfo == SLVG_NO_NEED ? FindSavedGRec(pHasInfo, &own) : INT_ERCD_OK);
}

// The newest content counters on flash: those of the kept content-idle record, else of an
// idle base record; an unmount base holds none.
uint32_t CS_FlashAcsr::FindSavedGRec(uint8_t* pHasInfo, GRecInfo* pGrecInfo) {
    uint8_t hasIdle = 0;
    m_pTransactionAcsr->HasContentIdleMark(&hasIdle);
    uint32_t kind = 0, length = 0, rc = 0;
    bool withProc = false;
    if (hasIdle != 0) {
        rc = m_pTransactionAcsr->GetContentIdleMark(&kind, &length);
        // A content-rec idle carries a process type that a plain idle record lacks, and so has a
        // length of its own. The exact length check makes sure that the decoder gets the layout it
        // is told to expect.
        withProc = kind == MARK_CONTENT_REC_IDLE;
        if (rc == 0 && length != (withProc ? csmark::kContentRecIdleRecord : csmark::kIdleRecord)) {
            rc = INT_ERCD_DATA_BROKEN;
        }
        if (rc == 0) rc = m_pTransactionAcsr->ReadContentIdleMark(0, length, m_markBuf);
    } else {
        m_pTransactionAcsr->GetBaseMark(&kind, &length);
        if (!IsIdleMark(kind)) {
            *pHasInfo = 0;
            *pGrecInfo = s_DEFAULT_GREC_INFO;
            return INT_ERCD_OK;
        }
        if (length != csmark::kIdleRecord) return INT_ERCD_DATA_BROKEN;
        rc = m_pTransactionAcsr->ReadBaseMark(0, length, m_markBuf);
    }
    if (rc != 0) return rc;
    // Decoding works on the shared m_markBuf, so the lock must be held. The outputs are written
    // only after the reader has confirmed the whole block; a broken record leaves them untouched.
    csmark::Reader r(m_markBuf, length);
    uint32_t proc = 0;
    IdleBlock b = r.Idle(withProc, &proc);
    if (!r.Ok()) return INT_ERCD_DATA_BROKEN;
    *pHasInfo = 1;
    *pGrecInfo = b.gRecInfo;
    return INT_ERCD_OK;
}

// Looks up the saved counters whatever the salvage state is, where GetGRecInfo reports none unless
// the state is SLVG_NO_NEED. After an interrupted run this call can therefore still yield the
// counters of the last idle record.
uint32_t CS_FlashAcsr::GetLastGRecInfo(uint8_t* pHasInfo, GRecInfo* pGrecInfo) {
    trace(kLvLife, false, "%s CS_FlashAcsr::GetLastGRecInfo([O] pHasInfo = %p, [O] pGrecInfo = %p)\n", m_pLogPrefix,
          static_cast<void*>(pHasInfo), static_cast<void*>(pGrecInfo));
    if (pHasInfo == nullptr || pGrecInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    return Finish(FindSavedGRec(pHasInfo, pGrecInfo));
}

uint32_t CS_FlashAcsr::GetGRecInfo(uint8_t* pHasInfo, GRecInfo* pGrecInfo) {
    trace(kLvLife, false, "%s CS_FlashAcsr::GetGRecInfo([O] pHasInfo = %p, [O] pGrecInfo = %p) IN\n", m_pLogPrefix,
          static_cast<void*>(pHasInfo), static_cast<void*>(pGrecInfo));
    if (pHasInfo == nullptr || pGrecInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    if (m_salvageInfo != SLVG_NO_NEED) {
        *pHasInfo = 0;
        *pGrecInfo = s_DEFAULT_GREC_INFO;
        return Finish(INT_ERCD_OK);
    }
    return Finish(FindSavedGRec(pHasInfo, pGrecInfo));
}

// Whether the medium's property files must be restored, and from which copy, as the base
// record found at the load tells.
uint32_t CS_FlashAcsr::GetUnmountRestoreInfo(uint8_t* pIsInitialized, AviFileModTimeInfo* pAviFileModTimeInfo,
                                             uint32_t* pRestoreInfo, uint32_t* pRestoreType) {
    trace(kLvLife, false,
          "%s CS_FlashAcsr::GetUnmountRestoreInfo([O] pIsInitialized = %p, [O] pAviFileModTimeInfo = %p, [O] "
          "pRestoreInfo = %p, [O] pRestoreType = %p)\n",
          m_pLogPrefix, static_cast<void*>(pIsInitialized), static_cast<void*>(pAviFileModTimeInfo),
          static_cast<void*>(pRestoreInfo), static_cast<void*>(pRestoreType));
    if (pIsInitialized == nullptr || pAviFileModTimeInfo == nullptr || pRestoreInfo == nullptr ||
        pRestoreType == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t kind = 0, length = 0;
    m_pTransactionAcsr->GetBaseMark(&kind, &length);
    *pIsInitialized = kind == MARK_INIT_UNMOUNT ? 1 : 0;
    // For the initial base record the default times are handed out, neither those stored in it nor
    // the cached ones.
    if (kind == MARK_INIT_UNMOUNT) {
        *pAviFileModTimeInfo = AviFileModTimeInfo{s_DEFAULT_T_LTM, s_DEFAULT_T_LTM, s_DEFAULT_T_LTM};
        *pRestoreInfo = AVIRSTR_INFO_NO_NEED;
        *pRestoreType = AVIRSTR_TYPE_UNKNOWN;
        return Finish(INT_ERCD_OK);
    }
    // A base that is not an unmount record asks for no restore, and the times come from the cache.
    if (!IsUnmountMark(kind)) {
        *pAviFileModTimeInfo = m_aviFileModTimeInfo;
        *pRestoreInfo = AVIRSTR_INFO_NO_NEED;
        *pRestoreType = AVIRSTR_TYPE_UNKNOWN;
        return Finish(INT_ERCD_OK);
    }
    bool restore = kind == MARK_AVINDEX_FILE_RESTORE_UNMOUNT;
    // The restore form has one more value in front and therefore a different length. That value is
    // the mark kind judged below; the two dubbing blocks are decoded merely to reach the times
    // behind them.
    if (length != (restore ? csmark::kBackupRecord : csmark::kUnmountRecord)) return Finish(INT_ERCD_DATA_BROKEN);
    uint32_t rc = m_pTransactionAcsr->ReadBaseMark(0, length, m_markBuf);
    if (rc != 0) return Finish(rc);
    csmark::Reader r(m_markBuf, length);
    uint32_t last = restore ? r.U32() : 0;
    r.Diff();
    r.Diff();
    AviFileModTimeInfo times = r.Times();
    if (!r.Ok()) return Finish(INT_ERCD_DATA_BROKEN);
    *pAviFileModTimeInfo = times;
    *pRestoreType = AVIRSTR_TYPE_UNKNOWN;
    *pRestoreInfo = kind == MARK_AVINDEX_FILE_FORMAT_UNMOUNT ? AVIRSTR_INFO_CANNOT
                    : restore                                ? AVIRSTR_INFO_NEED
                                                             : AVIRSTR_INFO_NO_NEED;
    if (restore) {
        uint8_t org = 0, bck = 0;
        // The stored kind alone is judged, without the open marks. Level 1 gives org 0 and bck 1,
        // hence the backup restore type; level 2 gives org 1 and bck 0, hence the original one.
        // Levels 0 and 3 give equal flags, from which no type can be chosen, and end in
        // INT_ERCD_INTERNAL.
        rc = JudgeAVIndexFileUpdating(0, last, &org, &bck);
        if (rc != 0) return Finish(rc);
        if (org == bck) return Finish(INT_ERCD_INTERNAL);
        *pRestoreType = org != 0 ? AVIRSTR_TYPE_ORIGINAL_RESTORE : AVIRSTR_TYPE_BACKUP_RESTORE;
    }
    return Finish(INT_ERCD_OK);
}

uint32_t CS_FlashAcsr::PrintMarkInfoCount(uint32_t* pCount) {
    csflash::console("\n CS_FlashAcsr::PrintMarkInfoCount\n");
    if (pCount == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    static const char kStars[] = " ****************************************************************";
    // With an inaccessible store the call prints a notice and leaves pCount as the caller set it.
    if (m_salvageInfo == SLVG_CANNOT) {
        csflash::console("%s\n CANNOT ACCESS FLASH.\n", kStars);
    } else {
        uint32_t n = 0;
        uint32_t rc = m_pMarkIterator->CountMarks(&n);
        if (rc != 0) {
            m_pLock->ReadUnlock();
            return rc;
        }
        csflash::console("%s\n MARK INFO COUNT = %ld\n", kStars, static_cast<long>(n));
        *pCount = n;
    }
    csflash::console("%s\n", kStars);
    return m_pLock->ReadUnlock();
}

// Hands over up to maxCount of the newest records, the oldest of them first, including records
// from before the last base. The record pointer is m_markBuf, which the next record overwrites, so
// a callback has to copy what it wants to keep. The first error ends the listing and takes
// precedence over an unlock error.
uint32_t CS_FlashAcsr::ReadAllMarks(uint32_t maxCount,
                                    void (*each)(void* context, uint32_t kind, uint32_t length, const uint8_t* record),
                                    void* context) {
    if (each == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t n = 0;
    uint32_t rc = m_salvageInfo == SLVG_CANNOT ? INT_ERCD_FATAL : m_pMarkIterator->Load(maxCount, &n);
    for (uint32_t i = 0; i < n && rc == 0; ++i) {
        uint32_t kind = 0, length = 0;
        rc = m_pMarkIterator->GetNext(&kind, &length, m_markBuf, sizeof m_markBuf);
        if (rc == 0) each(context, kind, length, m_markBuf);
    }
    m_pMarkIterator->Reset();
    uint32_t un = m_pLock->ReadUnlock();
    return rc != 0 ? rc : un;
}

// Covers the current transaction, unlike ReadAllMarks: the base from its copy in memory, then the
// operations from flash, oldest first. Under SLVG_CANNOT the base is still delivered, and the
// first operation then fails with INT_ERCD_FATAL.
uint32_t CS_FlashAcsr::ReadTransaction(void (*each)(void* context, uint32_t kind, uint32_t length,
                                                    const uint8_t* record),
                                       void* context) {
    if (each == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t kind = 0, length = 0, n = 0;
    m_pTransactionAcsr->GetBaseMark(&kind, &length);
    uint32_t rc = m_pTransactionAcsr->ReadBaseMark(0, length, m_markBuf);
    if (rc == 0) each(context, kind, length, m_markBuf);
    m_pTransactionAcsr->GetMarkCount(&n);
    for (uint32_t i = 0; i < n && rc == 0; ++i) {
        rc = m_pTransactionAcsr->GetMark(i, &kind, &length);
        if (rc == 0) rc = length <= kMarkBufSize ? ReadMark(i, 0, length, m_markBuf) : INT_ERCD_DATA_BROKEN;
        if (rc == 0) each(context, kind, length, m_markBuf);
    }
    uint32_t un = m_pLock->ReadUnlock();
    return rc != 0 ? rc : un;
}

// ---- journal operations -----------------------------------------------------------------------

uint32_t CS_FlashAcsr::AppendMark(uint32_t length, const uint8_t* record) {
    // AddMark succeeds even when it has just lost the store, so the loss is looked up here and
    // noted; ReadMark then stops without trying flash. The process tables are not touched, so a
    // mark that concerns them needs UpdateProcessByMark afterwards.
    uint32_t rc = m_pTransactionAcsr->AddMark(length, record);
    if (rc == 0) {
        uint8_t accessible = 0;
        m_pTransactionAcsr->IsAccessible(&accessible);
        if (accessible == 0) m_salvageInfo = SLVG_CANNOT;
    }
    return rc;
}

// Writes the base record prepared in m_markBuf. When the store asks to be moved, the record goes
// out as a moving rewrite with no operations: a base ends the transaction, so nothing else has to
// be carried over.
uint32_t CS_FlashAcsr::WriteBaseMark(uint32_t length) {
    uint8_t move = 0;
    uint32_t rc = m_pTransactionAcsr->GetFileMoveInfo(&move);
    if (rc != 0) return rc;
    if (move != 0) return RewriteMarks(length, 0, 0, m_markBuf, true);
    return AppendMark(length, m_markBuf);
}

// The base record copied to the start of `to` (a base record is at most 572 bytes: a
// longer one is broken).
uint32_t CS_FlashAcsr::CopyBaseMark(uint8_t* to, uint32_t* kind, uint32_t* length) {
    m_pTransactionAcsr->GetBaseMark(kind, length);
    if (*length > csmark::kMaxBaseRecord) return INT_ERCD_DATA_BROKEN;
    return m_pTransactionAcsr->ReadBaseMark(0, *length, to);
}

// The journal moved to a fresh area of its file: the base record, already at the start of
// the relocation buffer (baseLength bytes), then the transaction's records at `indexes`
// in the order given, read back from the journal after it.
uint32_t CS_FlashAcsr::MoveJournal(uint32_t baseLength, const uint32_t* indexes, uint32_t count) {
    // The records must be read back before the rewrite, since the indexes and offsets describe the
    // journal as it is now. With a base of 200 bytes and records of 60 and 80, used goes from 200
    // to 260 to 340, and the rewrite gets 140 operation bytes in 2 records.
    uint32_t used = baseLength;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0, length = 0;
        uint32_t rc = m_pTransactionAcsr->GetMark(indexes[i], &kind, &length);
        if (rc == 0 && length > sizeof m_moveBuf - used) rc = INT_ERCD_INTERNAL;
        if (rc == 0) rc = ReadMark(indexes[i], 0, length, m_moveBuf + used);
        if (rc != 0) return rc;
        used += length;
    }
    return RewriteMarks(baseLength, used - baseLength, count, m_moveBuf, true);
}

// The process tables hold indexes into the mark list, which a rewrite renumbers, so they are
// rebuilt from the new journal. That reads records into m_markBuf and overwrites what it held. The
// access check runs after a failure too, because the failing rewrite may be the one that lost the
// store.
uint32_t CS_FlashAcsr::RewriteMarks(uint32_t baseLength, uint32_t opsLength, uint32_t opsCount, const uint8_t* buffer,
                                    bool moving) {
    uint32_t rc = m_pTransactionAcsr->Rewrite(baseLength, opsLength, opsCount, buffer, moving);
    if (rc == 0) rc = RebuildProcessData();
    uint8_t accessible = 0;
    m_pTransactionAcsr->IsAccessible(&accessible);
    if (accessible == 0) m_salvageInfo = SLVG_CANNOT;
    return rc;
}

// Brings the tables up to date after a mark has been appended. A base empties all of them, a
// content-rec idle empties that of its own process, and a start or backup start is added as an
// open mark.
uint32_t CS_FlashAcsr::UpdateProcessByMark(uint32_t kind, uint32_t procType) {
    if (procType != kProcNone && procType > 2) return INT_ERCD_INVALID_PARAM;
    if (IsBaseMark(kind)) {
        for (ProcessMgr* p : m_pProcessMgr) p->InitProcData();
        return INT_ERCD_OK;
    }
    if (IsRecOrRegisterStartMark(kind) || kind == MARK_BACKUP_START) {
        if (procType == kProcNone) return INT_ERCD_OK;
        uint32_t n = 0;
        // The mark just written is the newest, so its index is count - 1. Called before
        // AppendMark, this would enter the preceding mark instead.
        m_pTransactionAcsr->GetMarkCount(&n);
        if (n == 0) return INT_ERCD_INTERNAL;
        return m_pProcessMgr[procType]->AddProcData(1, n - 1);
    }
    if (kind == MARK_CONTENT_REC_IDLE) {
        // kProcNone passes the check at the top but has no table, so it is refused before it is
        // used as an index.
        if (procType > 2) return INT_ERCD_INVALID_PARAM;
        m_pProcessMgr[procType]->InitProcData();
    }
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::ProcCount(uint32_t procType, uint32_t* count) {
    return m_pProcessMgr[procType]->GetProcCount(count);
}

uint32_t CS_FlashAcsr::GetProcCount(uint32_t procType, uint32_t* pCount) {
    if (procType > 2 || pCount == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    return Finish(ProcCount(procType, pCount));
}

uint32_t CS_FlashAcsr::GetProcLastMark(uint32_t procType, uint32_t procIndex, uint32_t* pMarkType) {
    if (procType > 2 || pMarkType == nullptr) return INT_ERCD_INVALID_PARAM;
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    uint32_t length = 0;
    return Finish(ReadProcMark(procType, procIndex, pMarkType, &length, nullptr));
}

// Takes no lock, so the caller must hold it. The loop goes on after a hit, which means that a
// table that is not ready is still reported as an error.
uint32_t CS_FlashAcsr::HasOtherProcess(uint32_t procType, uint8_t* pHas) {
    if (procType > 2 || pHas == nullptr) return INT_ERCD_INVALID_PARAM;
    *pHas = 0;
    for (uint32_t t = 0; t < 3; ++t) {
        if (t == procType) continue;
        uint32_t n = 0;
        uint32_t rc = ProcCount(t, &n);
        if (rc != 0) return rc;
        if (n != 0) *pHas = 1;
    }
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::ReadMark(uint32_t index, uint32_t position, uint32_t size, uint8_t* buffer) {
    if (m_salvageInfo == SLVG_CANNOT) return INT_ERCD_FATAL;
    // Starts at 1 because ReadMarkData returns without setting it on a bad index or range; such a
    // call must not be taken for a lost store.
    uint8_t accessible = 1;
    uint32_t rc = m_pTransactionAcsr->ReadMarkData(index, position, size, &accessible, buffer);
    if (accessible == 0) {
        m_salvageInfo = SLVG_CANNOT;
        return INT_ERCD_FATAL;
    }
    return rc;
}

// procIndex counts from the oldest open mark, and 0xffff asks for the newest. On an empty table
// 0xffff gives MARK_CONTENT_REC_IDLE with pLength and buffer untouched, while a plain index fails
// with INT_ERCD_INVALID_PARAM. Without a buffer, the kind and length come from memory and flash is
// not read.
uint32_t CS_FlashAcsr::ReadProcMark(uint32_t procType, uint32_t procIndex, uint32_t* pKind, uint32_t* pLength,
                                    uint8_t* buffer) {
    if (procType > 2 || pKind == nullptr || pLength == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t n = 0;
    uint32_t rc = ProcCount(procType, &n);
    if (rc != 0) return rc;
    if (procIndex == 0xffff) {
        if (n == 0) {
            *pKind = MARK_CONTENT_REC_IDLE;
            return INT_ERCD_OK;
        }
        procIndex = n - 1;
    }
    uint32_t index = 0;
    rc = m_pProcessMgr[procType]->GetProcData(procIndex, &index);
    if (rc == 0) rc = m_pTransactionAcsr->GetMark(index, pKind, pLength);
    if (rc == 0 && buffer != nullptr) {
        if (*pLength > kMarkBufSize) return INT_ERCD_DATA_BROKEN;
        rc = ReadMark(index, 0, *pLength, buffer);
    }
    return rc;
}

// Starts the journal afresh with one base record. The state returns to SLVG_NO_NEED unless the
// store is lost, in which case the record exists in memory alone. The file times go into the
// record and are kept, as is the dubbing information.
uint32_t CS_FlashAcsr::WriteInitUnmountMark() {
    csmark::Builder b(m_markBuf, sizeof m_markBuf);
    uint32_t length = b.Finish(MARK_INIT_UNMOUNT, m_aviFileModTimeInfo);
    uint32_t rc = WriteBaseMark(length);
    if (rc != 0) return rc;
    m_curMarkType = MARK_INIT_UNMOUNT;
    if (m_salvageInfo != SLVG_CANNOT) m_salvageInfo = SLVG_NO_NEED;
    ResetInfoCaches();
    return UpdateProcessByMark(MARK_INIT_UNMOUNT, kProcNone);
}

// Goes back from the newest mark and collects the open marks of each process until a content-rec
// idle ends the search for it. Take start(0), start(1), idle(0), start(0) at indexes 0 to 3, with
// the process type in brackets: table 0 gets index 3, table 1 gets index 1, and index 0 is passed
// over.
uint32_t CS_FlashAcsr::RebuildProcessData() {
    bool collecting[3] = {true, true, true};
    for (ProcessMgr* p : m_pProcessMgr) p->InitProcData();
    uint32_t n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    if (n > kListSlots) return INT_ERCD_INTERNAL;
    uint32_t rc = INT_ERCD_OK;
    for (uint32_t index = n; index-- > 0 && rc == 0;) {
        uint32_t kind = 0, length = 0;
        rc = m_pTransactionAcsr->GetMark(index, &kind, &length);
        if (rc != 0) break;
        // Other kinds do not affect the tables, so their records need not be read from flash.
        if (!IsRecOrRegisterStartMark(kind) && kind != MARK_BACKUP_START && kind != MARK_CONTENT_REC_IDLE) continue;
        if (length > kMarkBufSize || length < csmark::kPlainRecord) {
            rc = INT_ERCD_DATA_BROKEN;
            break;
        }
        rc = ReadMark(index, 0, length, m_markBuf);
        uint32_t proc = kProcNone;
        if (rc == 0) rc = proc_of_record(kind, m_markBuf, length, &proc);
        if (rc != 0) break;
        if (kind == MARK_CONTENT_REC_IDLE) {
            if (proc > 2) {
                rc = INT_ERCD_INTERNAL;
                break;
            }
            collecting[proc] = false;
        } else if (proc <= 2 && collecting[proc]) {
            rc = m_pProcessMgr[proc]->AddProcData(0, index);
        }
    }
    // Runs after an error as well, since a back-filled table answers INT_ERCD_SEQUENCE until it
    // has been made ready.
    for (ProcessMgr* p : m_pProcessMgr) p->ReadyProcData();
    return rc;
}

// Looks for a backup start newer than the last content-idle record. An older one is ignored,
// because the idle block holds more recent dubbing information. Finding none is a success with
// pFound at 0.
uint32_t CS_FlashAcsr::LoadBackupStartInfo(uint8_t* pFound) {
    *pFound = 0;
    uint32_t n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    for (uint32_t index = n; index-- > 0;) {
        uint32_t kind = 0, length = 0;
        uint32_t rc = m_pTransactionAcsr->GetMark(index, &kind, &length);
        if (rc != 0) return rc;
        if (IsContentIdleMark(kind)) return INT_ERCD_OK;
        if (kind != MARK_INCONSISTENCY_REPAIR_BACKUP_START && kind != MARK_BACKUP_START &&
            kind != MARK_AVINDEX_FILE_FORMAT_BACKUP_START) {
            continue;
        }
        if (length != csmark::kBackupRecord) return INT_ERCD_DATA_BROKEN;
        rc = ReadMark(index, 0, length, m_markBuf);
        if (rc != 0) return rc;
        csmark::Reader r(m_markBuf, length);
        // The first value is consumed only to bring the reader to the dubbing blocks. The results
        // stay in locals until the whole record has been decoded, so a broken one does not leave
        // the caches half changed.
        r.U32();
        DifferenceDubbingInfo d0 = r.Diff(), d1 = r.Diff();
        AviFileModTimeInfo t = r.Times();
        if (!r.Ok()) return INT_ERCD_DATA_BROKEN;
        m_diffDubbingInfo[0] = d0;
        m_diffDubbingInfo[1] = d1;
        m_aviFileModTimeInfo = t;
        *pFound = 1;
        return INT_ERCD_OK;
    }
    return INT_ERCD_OK;
}

// The times are at the start of a record's last kPlainRecord bytes, so the newest mark can be read
// without knowing the rest of its layout. There must be at least one operation record.
uint32_t CS_FlashAcsr::LoadMarkTimes() {
    uint32_t n = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    if (n == 0) return INT_ERCD_INTERNAL;
    uint32_t kind = 0, length = 0;
    m_pTransactionAcsr->GetMark(n - 1, &kind, &length);
    if (length < csmark::kPlainRecord) return INT_ERCD_DATA_BROKEN;
    uint8_t t[csmark::kTimeTriple];
    uint32_t rc = ReadMark(n - 1, length - csmark::kPlainRecord, csmark::kTimeTriple, t);
    if (rc != 0) return rc;
    csmark::Reader r(t, sizeof t);
    m_aviFileModTimeInfo = r.Times();
    return INT_ERCD_OK;
}

// Gathers from the caches what an idle record stores. The states are taken without looking at
// their flags, so the defaults set by ResetInfoCaches go out for values that were not reported.
IdleBlock CS_FlashAcsr::CurrentIdleBlock() const {
    IdleBlock b{};
    b.gRecInfo = m_hasGRecInfo != 0 ? m_gRecInfo : s_DEFAULT_GREC_INFO;
    // Filled by position: the load states are AVCHD, M2PS, still, MP4 MPEG-4, MP4 AVC and Lmode
    // for indexes 0 to 5. ApplyIdleBlock and the load cache methods use the same order, and
    // changing one without the others would mix up the media.
    b.states = MediaStates{m_avcHdState,  m_avcHdTvSystem, m_m2psTvSystem, m_loadState[0], m_loadState[1],
                           m_loadState[2], m_loadState[3],  m_loadState[4], m_loadState[5]};
    b.diff[0] = m_diffDubbingInfo[0];
    b.diff[1] = m_diffDubbingInfo[1];
    b.avcHdLast = m_avcHdLastTCUBInfo;
    b.m2psLast = m_m2psLastTCUBInfo;
    std::memcpy(b.relayFileId, m_aviFileId, 16);
    b.baseInfoModTime = m_aviFileBaseInfoModTime;
    return b;
}

// The inverse of CurrentIdleBlock. The flags are raised even for values that were stored as
// defaults, since the block does not tell which ones had been set.
void CS_FlashAcsr::ApplyIdleBlock(const IdleBlock& b) {
    m_gRecInfo = b.gRecInfo;
    m_avcHdState = b.states.avcHdState;
    m_avcHdTvSystem = b.states.avcHdTvSystem;
    m_m2psTvSystem = b.states.m2psTvSystem;
    const uint32_t loads[6] = {b.states.avcHdLoadState,    b.states.m2psLoadState,   b.states.stillLoadState,
                               b.states.mp4Mpeg4LoadState, b.states.mp4AvcLoadState, b.states.lmodeLoadState};
    for (int i = 0; i < 6; ++i) {
        m_loadState[i] = loads[i];
        m_hasLoad[i] = 1;
    }
    m_diffDubbingInfo[0] = b.diff[0];
    m_diffDubbingInfo[1] = b.diff[1];
    m_avcHdLastTCUBInfo = b.avcHdLast;
    m_m2psLastTCUBInfo = b.m2psLast;
    std::memcpy(m_aviFileId, b.relayFileId, 16);
    m_aviFileBaseInfoModTime = b.baseInfoModTime;
    m_hasGRecInfo = m_hasAvcHdState = m_hasAvcHdTvSystem = m_hasM2psTvSystem = 1;
    m_hasAvcHdLastTCUBInfo = m_hasM2psLastTCUBInfo = m_hasAviFileId = m_hasAviFileBaseInfoModTime = 1;
}

// The defaults are 3 for the AVCHD state, 4 for the TV systems and 1 for the load states. They
// must match what the getters return for a clear flag. The dubbing information and the file times
// have no flag and stay as they are.
void CS_FlashAcsr::ResetInfoCaches() {
    m_hasGRecInfo = 0;
    m_gRecInfo = s_DEFAULT_GREC_INFO;
    m_hasAvcHdState = 0;
    m_avcHdState = 3;
    m_hasAvcHdTvSystem = m_hasM2psTvSystem = 0;
    m_avcHdTvSystem = m_m2psTvSystem = 4;
    m_hasAvcHdLastTCUBInfo = m_hasM2psLastTCUBInfo = 0;
    m_avcHdLastTCUBInfo = m_m2psLastTCUBInfo = s_DEFAULT_LAST_TCUB_INFO;
    m_hasAviFileId = 0;
    std::memset(m_aviFileId, 0, sizeof m_aviFileId);
    m_hasAviFileBaseInfoModTime = 0;
    m_aviFileBaseInfoModTime = s_DEFAULT_AVI_FILE_BASE_INFO_MOD_TIME;
    for (int i = 0; i < 6; ++i) {
        m_hasLoad[i] = 0;
        m_loadState[i] = 1;
    }
}

uint32_t CS_FlashAcsr::LoadCachesFromBaseMark() {
    uint32_t kind = 0, length = 0;
    m_pTransactionAcsr->GetBaseMark(&kind, &length);
    // Having no base at all, MARK_NULL, is not an error and leaves the caches alone; a base of
    // another kind must at least hold the times and a trailer.
    if (length < csmark::kPlainRecord) return kind == MARK_NULL ? INT_ERCD_OK : INT_ERCD_DATA_BROKEN;
    uint8_t* base = m_markBuf;
    uint32_t rc = m_pTransactionAcsr->ReadBaseMark(0, length, base);
    if (rc != 0) return rc;
    csmark::Reader r(base, length);
    if (IsIdleMark(kind)) {
        if (length != csmark::kIdleRecord) return INT_ERCD_DATA_BROKEN;
        IdleBlock b = r.Idle(false, nullptr);
        AviFileModTimeInfo t = r.Times();
        if (!r.Ok()) return INT_ERCD_DATA_BROKEN;
        // ApplyIdleBlock replaces the flagged caches completely, so this path needs no reset. The
        // other base kinds carry no states and are loaded after ResetInfoCaches.
        ApplyIdleBlock(b);
        m_aviFileModTimeInfo = t;
        return INT_ERCD_OK;
    }
    ResetInfoCaches();
    if (kind == MARK_INIT_UNMOUNT) {
        if (length != csmark::kPlainRecord) return INT_ERCD_DATA_BROKEN;
        m_aviFileModTimeInfo = r.Times();
        return INT_ERCD_OK;
    }
    // Unmount records hold two dubbing blocks and the times. The restore form has a 32-bit value
    // in front, which must be consumed, or the blocks would be read four bytes too early.
    uint32_t expect = kind == MARK_AVINDEX_FILE_RESTORE_UNMOUNT ? csmark::kBackupRecord : csmark::kUnmountRecord;
    if (length != expect) return INT_ERCD_DATA_BROKEN;
    if (kind == MARK_AVINDEX_FILE_RESTORE_UNMOUNT) r.U32();
    DifferenceDubbingInfo d0 = r.Diff(), d1 = r.Diff();
    AviFileModTimeInfo t = r.Times();
    if (!r.Ok()) return INT_ERCD_DATA_BROKEN;
    m_diffDubbingInfo[0] = d0;
    m_diffDubbingInfo[1] = d1;
    m_aviFileModTimeInfo = t;
    return INT_ERCD_OK;
}

// Decodes like an idle base, except that a content-rec idle has a process type inside. It is read
// to keep the reader aligned and then dropped. The caches change only once the block and the times
// have both been decoded.
uint32_t CS_FlashAcsr::LoadCachesFromContentIdleMark() {
    uint32_t kind = 0, length = 0;
    uint32_t rc = m_pTransactionAcsr->GetContentIdleMark(&kind, &length);
    if (rc != 0) return rc;
    bool withProc = kind == MARK_CONTENT_REC_IDLE;
    if (length != (withProc ? csmark::kContentRecIdleRecord : csmark::kIdleRecord)) return INT_ERCD_DATA_BROKEN;
    rc = m_pTransactionAcsr->ReadContentIdleMark(0, length, m_markBuf);
    if (rc != 0) return rc;
    csmark::Reader r(m_markBuf, length);
    uint32_t proc = 0;
    IdleBlock b = r.Idle(withProc, &proc);
    AviFileModTimeInfo t = r.Times();
    if (!r.Ok()) return INT_ERCD_DATA_BROKEN;
    ApplyIdleBlock(b);
    m_aviFileModTimeInfo = t;
    return INT_ERCD_OK;
}

// ---- salvage information ------------------------------------------------------------------------

uint32_t CS_FlashAcsr::GetSalvageInfo(uint32_t* pSalvageInfo, uint32_t* pMarkType) {
    if (pSalvageInfo == nullptr || pMarkType == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    *pSalvageInfo = m_salvageInfo;
    *pMarkType = m_curMarkType;
    return Finish(INT_ERCD_OK);
}

// Raises the state to SLVG_NEED while an operation is pending. With a base as the current mark
// nothing is pending, so the call is refused with INT_ERCD_SEQUENCE; SLVG_CANNOT is kept, since it
// is the stronger statement.
uint32_t CS_FlashAcsr::NotifyNeedSalvage() {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    uint32_t rc = INT_ERCD_OK;
    if (IsBaseMark(m_curMarkType)) {
        rc = INT_ERCD_SEQUENCE;
    } else if (m_salvageInfo != SLVG_CANNOT) {
        m_salvageInfo = SLVG_NEED;
    }
    return Finish(rc);
}

// The operation a table's newest open mark belongs to: for a backup start, the mark before it.
uint32_t CS_FlashAcsr::OperationKindOf(uint32_t procType, uint32_t count, uint32_t newest, uint32_t* kind) {
    *kind = newest;
    // In a table with a register start followed by a backup start, count is 2 and the mark at
    // index 0 names the operation. A backup start without a predecessor stands for itself.
    if (!IsBackupStartMark(newest) || count < 2) return INT_ERCD_OK;
    uint32_t length = 0;
    return ReadProcMark(procType, count - 2, kind, &length, nullptr);
}

// Gives one entry for each process with open marks, up to two, or a single entry for the current
// mark when no process is open. firstOnly does not shorten the list; it empties it unless the
// state is SLVG_NEED. An empty list is a success. The caller holds the lock and has checked that
// there is room for one entry.
uint32_t CS_FlashAcsr::SalvageList(bool firstOnly, uint32_t maxGetListCount, uint32_t* pSalvageInfo,
                                   uint32_t* pOutputListCount, MarkTypeInfo* pList) {
    *pSalvageInfo = m_salvageInfo;
    if (m_salvageInfo == SLVG_CANNOT || (firstOnly && m_salvageInfo != SLVG_NEED) || IsBaseMark(m_curMarkType)) {
        *pOutputListCount = 0;
        return INT_ERCD_OK;
    }
    uint32_t types[2], counts[2], noted = 0;
    for (uint32_t t = 0; t < 3 && noted < 2; ++t) {
        uint32_t n = 0;
        uint32_t rc = ProcCount(t, &n);
        if (rc != 0) return rc;
        if (n != 0) {
            types[noted] = t;
            counts[noted++] = n;
        }
    }
    // PROC_STILL is reported as kProcNone, the same mapping as in GetBackupStartMarkInfo.
    auto rec_proc = [](uint32_t t) { return t == PROC_STILL ? kProcNone : t; };
    uint32_t length = 0;
    if (noted == 0) {
        uint32_t n = 0, op = m_curMarkType;
        m_pTransactionAcsr->GetMarkCount(&n);
        uint32_t rc = INT_ERCD_OK;
        // No table holds the operation here, so it is found by its place in the journal: the mark
        // before a backup start, or two marks before a dubbing idle. With n = 4 these are indexes
        // 2 and 1. If there are too few marks, op stays the current kind.
        if (IsBackupStartMark(m_curMarkType) && n >= 2) rc = m_pTransactionAcsr->GetMark(n - 2, &op, &length);
        if (m_curMarkType == MARK_CONTENT_DUBBING_IDLE && n >= 3) rc = m_pTransactionAcsr->GetMark(n - 3, &op, &length);
        if (rc != 0) return rc;
        pList[0] = MarkTypeInfo{m_curMarkType, ContentTypeOfMark(op), kProcNone};
        *pOutputListCount = 1;
        return INT_ERCD_OK;
    }
    uint32_t order[2] = {0, 1};
    uint32_t newest[2] = {};
    if (noted == 2) {
        if (maxGetListCount < 2) return INT_ERCD_INVALID_PARAM;
        uint32_t first[2] = {};
        bool avi[2] = {};
        for (uint32_t i = 0; i < 2; ++i) {
            uint32_t rc = ReadProcMark(types[i], 0xffff, &newest[i], &length, nullptr);
            if (rc == 0) rc = m_pProcessMgr[types[i]]->GetProcData(0, &first[i]);
            if (rc != 0) return rc;
            avi[i] = IsAVIndexRegisterMark(newest[i]) || IsBackupStartMark(newest[i]);
        }
        // If just one process has an index registration or a backup as its newest mark, that
        // process goes first. Otherwise the one whose oldest open mark is earlier does: first =
        // {6, 2} gives 2 < 6 and swaps the order.
        bool swap = avi[0] == avi[1] ? first[1] < first[0] : avi[1];
        if (swap) {
            order[0] = 1;
            order[1] = 0;
        }
    } else {
        uint32_t rc = ReadProcMark(types[0], counts[0] - 1, &newest[0], &length, nullptr);
        if (rc != 0) return rc;
    }
    for (uint32_t i = 0; i < noted; ++i) {
        uint32_t j = order[i];
        uint32_t op = 0;
        uint32_t rc = OperationKindOf(types[j], counts[j], newest[j], &op);
        if (rc != 0) return rc;
        pList[i] = MarkTypeInfo{newest[j], ContentTypeOfMark(op), rec_proc(types[j])};
    }
    *pOutputListCount = noted;
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::GetSalvageInfoList(uint32_t maxGetListCount, uint32_t* pSalvageInfo,
                                          uint32_t* pOutputListCount, MarkTypeInfo* pMarkTypeInfoList) {
    if (pSalvageInfo == nullptr || pOutputListCount == nullptr || pMarkTypeInfoList == nullptr ||
        maxGetListCount == 0) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(SalvageList(false, maxGetListCount, pSalvageInfo, pOutputListCount, pMarkTypeInfoList));
}

// Passes firstOnly, so entries are given only while the state is SLVG_NEED; otherwise the call
// succeeds with a count of 0.
uint32_t CS_FlashAcsr::GetFirstSalvageInfoList(uint32_t maxGetListCount, uint32_t* pSalvageInfo,
                                               uint32_t* pOutputListCount, MarkTypeInfo* pMarkTypeInfoList) {
    if (pSalvageInfo == nullptr || pOutputListCount == nullptr || pMarkTypeInfoList == nullptr ||
        maxGetListCount == 0) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    return Finish(SalvageList(true, maxGetListCount, pSalvageInfo, pOutputListCount, pMarkTypeInfoList));
}

// kinds needs room for three entries, one per table. With no open process the current mark takes
// their place, so a successful call yields at least one kind.
uint32_t CS_FlashAcsr::CollectJudgedKinds(uint32_t* kinds, uint32_t* count) {
    *count = 0;
    for (uint32_t t = 0; t < 3; ++t) {
        uint32_t n = 0, length = 0;
        uint32_t rc = ProcCount(t, &n);
        if (rc != 0) return rc;
        if (n == 0) continue;
        rc = ReadProcMark(t, 0xffff, &kinds[*count], &length, nullptr);
        if (rc != 0) return rc;
        ++*count;
    }
    if (*count == 0) kinds[(*count)++] = m_curMarkType;
    return INT_ERCD_OK;
}

// Ranks the kinds and lets the highest rank decide: 0 sets neither flag, 1 the backup flag, 2 the
// original flag and 3 both. Kinds ranked 0 and 1 together give 1, so only pIsUpdatingBck is set.
// With useOpenMarks 0 just the given kind counts; otherwise the kinds collected from the tables
// replace it, and the lock must be held.
uint32_t CS_FlashAcsr::JudgeAVIndexFileUpdating(uint8_t useOpenMarks, uint32_t kind, uint8_t* pIsUpdatingOrg,
                                                uint8_t* pIsUpdatingBck) {
    if (pIsUpdatingOrg == nullptr || pIsUpdatingBck == nullptr) return INT_ERCD_INVALID_PARAM;
    uint32_t kinds[3] = {kind}, n = 1;
    if (useOpenMarks != 0) {
        uint32_t rc = CollectJudgedKinds(kinds, &n);
        if (rc != 0) return rc;
    }
    uint32_t level = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // A kind that none of the lists below names keeps rank 3 and counts as updating both
        // files, so a new kind has to be entered here to get a milder answer.
        uint32_t k = kinds[i], l = 3;
        if (k == MARK_NORMAL_IDLE || k == MARK_WRONG_IDLE || k == MARK_NORMAL_UNMOUNT || k == MARK_INIT_UNMOUNT ||
            k == MARK_UNCONFORMED_UNMOUNT || IsContentOperationMark(k) || k == MARK_FORMAT_AVINDEX_START ||
            k == MARK_FORMAT_AVCHD_START || k == MARK_CONTENT_DUBBING_IDLE) {
            l = 0;
        } else if (IsBackupStartMark(k) || k == MARK_AVINDEX_FILE_FORMAT_BACKUP_START ||
                   k == MARK_AVINDEX_FILE_BCK_RESCUE_START || k == MARK_AVINDEX_FILE_RESCUE_BACKUP_START) {
            l = 1;
        } else if (IsAVIndexRegisterMark(k) || k == MARK_AVINDEX_FILE_AVCHD_FORMAT_START ||
                   k == MARK_AVINDEX_FILE_ORG_RESCUE_START || k == MARK_AVINDEX_FILE_SIZE_FULL_RESCUE_START ||
                   k == MARK_AVINDEX_FILE_TOUCH_START) {
            l = 2;
        }
        if (l > level) level = l;
    }
    *pIsUpdatingOrg = level >= 2 ? 1 : 0;
    *pIsUpdatingBck = level == 1 || level == 3 ? 1 : 0;
    return INT_ERCD_OK;
}

uint32_t CS_FlashAcsr::GetAVIndexFileUpdateInfo(uint8_t* pIsUpdatingOrg, uint8_t* pIsUpdatingBck) {
    if (pIsUpdatingOrg == nullptr || pIsUpdatingBck == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    return Finish(JudgeAVIndexFileUpdating(1, m_curMarkType, pIsUpdatingOrg, pIsUpdatingBck));
}

// Succeeds only when MARK_BACKUP_START is the newest open mark of a process, or the current mark
// while no process is open. The content type is taken from the mark before it, since a backup
// start does not name the operation it followed.
uint32_t CS_FlashAcsr::GetBackupStartMarkInfo(uint8_t* pRecFlag, uint32_t* pContType, uint32_t* pRecProcType) {
    if (pRecFlag == nullptr || pContType == nullptr || pRecProcType == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    if (m_salvageInfo == SLVG_CANNOT) return Finish(INT_ERCD_SEQUENCE);
    uint32_t types[2], counts[2], noted = 0, length = 0;
    for (uint32_t t = 0; t < 3 && noted < 2; ++t) {
        uint32_t n = 0;
        uint32_t rc = ProcCount(t, &n);
        if (rc != 0) return Finish(rc);
        if (n != 0) {
            types[noted] = t;
            counts[noted++] = n;
        }
    }
    for (uint32_t i = 0; i < noted; ++i) {
        uint32_t k = 0;
        uint32_t rc = ReadProcMark(types[i], 0xffff, &k, &length, nullptr);
        if (rc != 0) return Finish(rc);
        if (k != MARK_BACKUP_START) continue;
        *pRecFlag = 1;
        // The operation is the entry before the backup start in the same table, index 0 when there
        // are two, so a lone backup start cannot be answered.
        if (counts[i] < 2) return Finish(INT_ERCD_INVALID_PARAM);
        rc = ReadProcMark(types[i], counts[i] - 2, &k, &length, nullptr);
        if (rc != 0) return Finish(rc);
        *pContType = ContentTypeOfMark(k);
        *pRecProcType = types[i] == PROC_STILL ? kProcNone : types[i];
        return Finish(INT_ERCD_OK);
    }
    // Open processes without a backup start at their end, or a different current mark, mean that
    // no backup is under way, which makes this a call out of order.
    if (noted != 0 || m_curMarkType != MARK_BACKUP_START) return Finish(INT_ERCD_SEQUENCE);
    uint32_t n = 0, k = 0;
    m_pTransactionAcsr->GetMarkCount(&n);
    *pRecFlag = 0;
    uint32_t rc = n < 2 ? INT_ERCD_INVALID_PARAM : m_pTransactionAcsr->GetMark(n - 2, &k, &length);
    if (rc != 0) return Finish(rc);
    *pContType = ContentTypeOfMark(k);
    *pRecProcType = kProcNone;
    return Finish(INT_ERCD_OK);
}

// ---- caches ------------------------------------------------------------------------------------

uint32_t CS_FlashAcsr::UpdateGRecInfoCache(const GRecInfo* pGrecInfo) {
    if (pGrecInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // This changes memory only; CurrentIdleBlock picks the value up for the next idle block.
    m_gRecInfo = *pGrecInfo;
    m_hasGRecInfo = 1;
    return Finish(INT_ERCD_OK);
}
// pGrecInfo is filled in either case; pHasInfo tells whether it holds cached counters or the
// default.
uint32_t CS_FlashAcsr::GetGRecInfoCache(uint8_t* pHasInfo, GRecInfo* pGrecInfo) {
    if (pHasInfo == nullptr || pGrecInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    *pHasInfo = m_hasGRecInfo;
    *pGrecInfo = m_hasGRecInfo != 0 ? m_gRecInfo : s_DEFAULT_GREC_INFO;
    return Finish(INT_ERCD_OK);
}
uint32_t CS_FlashAcsr::UpdateAvcHdStateCache(uint32_t state) {
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    m_avcHdState = state;
    m_hasAvcHdState = 1;
    return Finish(INT_ERCD_OK);
}
uint32_t CS_FlashAcsr::GetAvcHdStateCache(uint8_t* pHasCache, uint32_t* pState) {
    if (pHasCache == nullptr || pState == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    *pHasCache = m_hasAvcHdState;
    *pState = m_hasAvcHdState != 0 ? m_avcHdState : 3;
    return Finish(INT_ERCD_OK);
}
// The file times have no flag: a getter returns whatever was loaded or stored last.
uint32_t CS_FlashAcsr::UpdateAVIndexFileModTimeInfoCache(const AviFileModTimeInfo* pInfo) {
    if (pInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    m_aviFileModTimeInfo = *pInfo;
    return Finish(INT_ERCD_OK);
}
uint32_t CS_FlashAcsr::GetAVIndexFileModTimeInfo(AviFileModTimeInfo* pInfo) {
    if (pInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    *pInfo = m_aviFileModTimeInfo;
    return Finish(INT_ERCD_OK);
}
// slot picks one of the two dubbing blocks, 0 and 1 in the order in which the records store them.
uint32_t CS_FlashAcsr::UpdateDifferenceDubbingInfoCache(uint32_t slot, const DifferenceDubbingInfo* pDiffInfo) {
    if (pDiffInfo == nullptr || slot > 1) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    m_diffDubbingInfo[slot] = *pDiffInfo;
    return Finish(INT_ERCD_OK);
}
uint32_t CS_FlashAcsr::GetDifferenceDubbingInfoCache(uint32_t slot, DifferenceDubbingInfo* pDiffInfo) {
    if (pDiffInfo == nullptr || slot > 1) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    *pDiffInfo = m_diffDubbingInfo[slot];
    return Finish(INT_ERCD_OK);
}

// Common body of the cache setters. The value and its flag change under one lock, so a reader does
// not see one without the other. size must fit both the member and the caller's data. A null pFlag
// stores the value alone, as for the file times.
uint32_t CS_FlashAcsr::StoreCache(const char* name, void* dst, const void* src, size_t size, uint8_t* pFlag) {
    trace(kLvLife, false, "%s CS_FlashAcsr::%s() IN\n", m_pLogPrefix, name);
    if (src == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    std::memcpy(dst, src, size);
    if (pFlag != nullptr) *pFlag = 1;
    uint32_t rc = Finish(INT_ERCD_OK);
    trace(kLvLife, false, "%s CS_FlashAcsr::%s() OUT:\n%s   [R] errCd = %s : 0x%x\n", m_pLogPrefix, name, m_pLogPrefix,
          IntErCdToStr(rc), rc);
    return rc;
}

// Common body of the cache getters. The flag and the value are passed by pointer so that they are
// read after the lock has been taken. def must be as large as value, because size bytes are copied
// from whichever is chosen.
uint32_t CS_FlashAcsr::LoadCache(const char* name, const uint8_t* pFlag, const void* value, const void* def,
                                 size_t size, uint8_t* pHas, void* out) {
    trace(kLvDetail, false, "%s CS_FlashAcsr::%s() IN\n", m_pLogPrefix, name);
    if (pHas == nullptr || out == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    *pHas = *pFlag;
    std::memcpy(out, *pFlag != 0 ? value : def, size);
    uint32_t rc = Finish(INT_ERCD_OK);
    trace(kLvDetail, false, "%s CS_FlashAcsr::%s() OUT:\n%s   [R] errCd = %s : 0x%x\n%s   [O] *pHasCache   = %d\n",
          m_pLogPrefix, name, m_pLogPrefix, IntErCdToStr(rc), rc, m_pLogPrefix, *pHas);
    return rc;
}

namespace {
// Returned while the matching flag is clear; these must equal what ResetInfoCaches puts into the
// members.
const uint32_t kDefaultTvSystem = 4;
const uint32_t kDefaultLoadState = 1;
const uint8_t kNoFileId[16] = {};
}  // namespace

uint32_t CS_FlashAcsr::UpdateAvcHdTvSystemInfoCache(uint32_t avcHdTvSystem) {
    return StoreCache("UpdateAvcHdTvSystemInfoCache", &m_avcHdTvSystem, &avcHdTvSystem, sizeof avcHdTvSystem,
                      &m_hasAvcHdTvSystem);
}
uint32_t CS_FlashAcsr::GetAvcHdTvSystemInfoCache(uint8_t* pHasCache, uint32_t* pAvcHdTvSystem) {
    return LoadCache("GetAvcHdTvSystemInfoCache", &m_hasAvcHdTvSystem, &m_avcHdTvSystem, &kDefaultTvSystem,
                     sizeof(uint32_t), pHasCache, pAvcHdTvSystem);
}
uint32_t CS_FlashAcsr::UpdateM2psTvSystemInfoCache(uint32_t m2psTvSystem) {
    return StoreCache("UpdateM2psTvSystemInfoCache", &m_m2psTvSystem, &m2psTvSystem, sizeof m2psTvSystem,
                      &m_hasM2psTvSystem);
}
uint32_t CS_FlashAcsr::GetM2psTvSystemInfoCache(uint8_t* pHasCache, uint32_t* pM2psTvSystem) {
    return LoadCache("GetM2psTvSystemInfoCache", &m_hasM2psTvSystem, &m_m2psTvSystem, &kDefaultTvSystem,
                     sizeof(uint32_t), pHasCache, pM2psTvSystem);
}
uint32_t CS_FlashAcsr::UpdateAvcHdLastTCUBInfoCache(const LastTCUBInfo* pLastTCUBInfo) {
    return StoreCache("UpdateAvcHdLastTCUBInfoCache", &m_avcHdLastTCUBInfo, pLastTCUBInfo, sizeof(LastTCUBInfo),
                      &m_hasAvcHdLastTCUBInfo);
}
uint32_t CS_FlashAcsr::GetAvcHdLastTCUBInfoCache(uint8_t* pHasCache, LastTCUBInfo* pLastTCUBInfo) {
    return LoadCache("GetAvcHdLastTCUBInfoCache", &m_hasAvcHdLastTCUBInfo, &m_avcHdLastTCUBInfo,
                     &s_DEFAULT_LAST_TCUB_INFO, sizeof(LastTCUBInfo), pHasCache, pLastTCUBInfo);
}
uint32_t CS_FlashAcsr::UpdateM2psLastTCUBInfoCache(const LastTCUBInfo* pLastTCUBInfo) {
    return StoreCache("UpdateM2psLastTCUBInfoCache", &m_m2psLastTCUBInfo, pLastTCUBInfo, sizeof(LastTCUBInfo),
                      &m_hasM2psLastTCUBInfo);
}
uint32_t CS_FlashAcsr::GetM2psLastTCUBInfoCache(uint8_t* pHasCache, LastTCUBInfo* pLastTCUBInfo) {
    return LoadCache("GetM2psLastTCUBInfoCache", &m_hasM2psLastTCUBInfo, &m_m2psLastTCUBInfo,
                     &s_DEFAULT_LAST_TCUB_INFO, sizeof(LastTCUBInfo), pHasCache, pLastTCUBInfo);
}
// aviFileId must point to as many bytes as m_aviFileId has, since no size is passed in.
uint32_t CS_FlashAcsr::UpdateAVIndexFileIdCache(const uint8_t* aviFileId) {
    return StoreCache("UpdateAVIndexFileIdCache", m_aviFileId, aviFileId, sizeof m_aviFileId, &m_hasAviFileId);
}
uint32_t CS_FlashAcsr::GetAVIndexFileIdCache(uint8_t* pHasCache, uint8_t* aviFileId) {
    return LoadCache("GetAVIndexFileIdCache", &m_hasAviFileId, m_aviFileId, kNoFileId, sizeof m_aviFileId, pHasCache,
                     aviFileId);
}
uint32_t CS_FlashAcsr::UpdateAVIndexFileBaseInfoModTimeInfoCache(
    const AviFileBaseInfoModTimeInfo* pAviFileBaseInfoModTimeInfo) {
    return StoreCache("UpdateAVIndexFileBaseInfoModTimeInfoCache", &m_aviFileBaseInfoModTime,
                      pAviFileBaseInfoModTimeInfo, sizeof(AviFileBaseInfoModTimeInfo), &m_hasAviFileBaseInfoModTime);
}
uint32_t CS_FlashAcsr::GetAVIndexFileBaseInfoModTimeInfoCache(
    uint8_t* pHasCache, AviFileBaseInfoModTimeInfo* pAviFileBaseInfoModTimeInfo) {
    return LoadCache("GetAVIndexFileBaseInfoModTimeInfoCache", &m_hasAviFileBaseInfoModTime, &m_aviFileBaseInfoModTime,
                     &s_DEFAULT_AVI_FILE_BASE_INFO_MOD_TIME, sizeof(AviFileBaseInfoModTimeInfo), pHasCache,
                     pAviFileBaseInfoModTimeInfo);
}

// family must be 0 to 5, the order that CurrentIdleBlock uses; the wrappers below pass it as a
// constant together with the name for the trace.
uint32_t CS_FlashAcsr::UpdateLoad(const char* name, uint32_t family, uint32_t state) {
    return StoreCache(name, &m_loadState[family], &state, sizeof state, &m_hasLoad[family]);
}
uint32_t CS_FlashAcsr::GetLoad(const char* name, uint32_t family, uint8_t* pHasLoad, uint32_t* pState) {
    return LoadCache(name, &m_hasLoad[family], &m_loadState[family], &kDefaultLoadState, sizeof(uint32_t), pHasLoad,
                     pState);
}
uint32_t CS_FlashAcsr::UpdateAvcHdLoadInfoCache(uint32_t s) { return UpdateLoad("UpdateAvcHdLoadInfoCache", 0, s); }
uint32_t CS_FlashAcsr::UpdateM2psLoadInfoCache(uint32_t s) { return UpdateLoad("UpdateM2psLoadInfoCache", 1, s); }
uint32_t CS_FlashAcsr::UpdateStillLoadInfoCache(uint32_t s) { return UpdateLoad("UpdateStillLoadInfoCache", 2, s); }
uint32_t CS_FlashAcsr::UpdateMp4Mpeg4LoadInfoCache(uint32_t s) {
    return UpdateLoad("UpdateMp4Mpeg4LoadInfoCache", 3, s);
}
uint32_t CS_FlashAcsr::UpdateMp4AvcLoadInfoCache(uint32_t s) { return UpdateLoad("UpdateMp4AvcLoadInfoCache", 4, s); }
uint32_t CS_FlashAcsr::UpdateLmodeLoadInfoCache(uint32_t s) { return UpdateLoad("UpdateLmodeLoadInfoCache", 5, s); }
uint32_t CS_FlashAcsr::GetAvcHdLoadInfoCache(uint8_t* h, uint32_t* s) { return GetLoad("GetAvcHdLoadInfoCache", 0, h, s); }
uint32_t CS_FlashAcsr::GetM2psLoadInfoCache(uint8_t* h, uint32_t* s) { return GetLoad("GetM2psLoadInfoCache", 1, h, s); }
uint32_t CS_FlashAcsr::GetStillLoadInfoCache(uint8_t* h, uint32_t* s) { return GetLoad("GetStillLoadInfoCache", 2, h, s); }
uint32_t CS_FlashAcsr::GetMp4Mpeg4LoadInfoCache(uint8_t* h, uint32_t* s) {
    return GetLoad("GetMp4Mpeg4LoadInfoCache", 3, h, s);
}
uint32_t CS_FlashAcsr::GetMp4AvcLoadInfoCache(uint8_t* h, uint32_t* s) {
    return GetLoad("GetMp4AvcLoadInfoCache", 4, h, s);
}
uint32_t CS_FlashAcsr::GetLmodeLoadInfoCache(uint8_t* h, uint32_t* s) { return GetLoad("GetLmodeLoadInfoCache", 5, h, s); }

// A null argument is handed on as a null source for StoreCache to refuse, instead of forming a
// member's address from it. There is no flag to raise for the file times.
uint32_t CS_FlashAcsr::UpdateAVIndexFileInfoCache(const AviFileInfo* pAviFileInfo) {
    return StoreCache("UpdateAVIndexFileInfoCache", &m_aviFileModTimeInfo,
                      pAviFileInfo == nullptr ? nullptr : &pAviFileInfo->modTimeInfo, sizeof(AviFileModTimeInfo),
                      nullptr);
}
uint32_t CS_FlashAcsr::GetAVIndexFileInfo(AviFileInfo* pAviFileInfo) {
    trace(kLvLife, false, "%s CS_FlashAcsr::GetAVIndexFileInfo() IN\n", m_pLogPrefix);
    if (pAviFileInfo == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    pAviFileInfo->modTimeInfo = m_aviFileModTimeInfo;
    // The accessor holds no values for these words, so they are cleared and not left as the caller
    // passed them.
    for (uint32_t& w : pAviFileInfo->unkept) w = 0;
    return Finish(INT_ERCD_OK);
}

uint32_t CS_FlashAcsr::ClearDifferenceDubbingInfoCache(uint32_t slot, uint32_t type) {
    trace(kLvLife, false, "%s CS_FlashAcsr::ClearDifferenceDubbingInfoCache([I] slot = %u, [I] type = 0x%x) IN\n",
          m_pLogPrefix, slot, type);
    if (slot > 1 || type > 1) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->WriteLock() != 0) return INT_ERCD_KERNEL;
    // Type 0 selects the AVCHD part and type 1 the M2PS part; the other part of the slot keeps its
    // value.
    DifferenceInfo& d =
        type == 0 ? m_diffDubbingInfo[slot].avcHdDifferenceInfo : m_diffDubbingInfo[slot].m2psDifferenceInfo;
    d = DifferenceInfo{};
    return Finish(INT_ERCD_OK);
}

uint32_t CS_FlashAcsr::IsUpdatingAVIndexFile(uint8_t* pIsUpdating) {
    trace(kLvLife, false, "%s CS_FlashAcsr::IsUpdatingAVIndexFile() IN\n", m_pLogPrefix);
    if (pIsUpdating == nullptr) {
        PrintError(INT_ERCD_INVALID_PARAM);
        return INT_ERCD_INVALID_PARAM;
    }
    if (m_pLock->ReadLock() != 0) return INT_ERCD_KERNEL;
    // The same kinds are judged as for the update flags: the newest open mark of each process, or
    // the current mark when none is open. If they cannot be collected, pIsUpdating is not written.
    uint32_t kinds[3] = {}, n = 0;
    uint32_t rc = CollectJudgedKinds(kinds, &n);
    if (rc != 0) return Finish(rc);
    uint8_t updating = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t k = kinds[i];
        // These kinds leave the index file alone. A kind missing from the list counts as an
        // update, and one such kind is enough to set the flag.
        bool ignored = IsIdleMark(k) || k == MARK_CONTENT_DUBBING_IDLE || k == MARK_NORMAL_UNMOUNT ||
                       k == MARK_INIT_UNMOUNT || k == MARK_UNCONFORMED_UNMOUNT || IsContentOperationMark(k) ||
                       k == MARK_FORMAT_AVCHD_START;
        if (!ignored) updating = 1;
    }
    *pIsUpdating = updating;
    return Finish(INT_ERCD_OK);
}
