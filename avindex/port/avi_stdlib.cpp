// The accessor's managed memory: a block table and a heap laid over the region the manager
// hands in, allocated as a stack; the string routines of the accessor; and the two
// stopwatches of the console.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dsc_mon.h"

namespace {

void avi_stdlib_error(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviStdlib][%s]:Error:%s\n", function, text);
}

void avi_stdlib_error_value(const char* function, const char* text, unsigned long value) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviStdlib][%s]:Error:%s = 0x%lX\n", function, text, value);
}

void avi_stdlib_report(const char* text, unsigned long value) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[CS_AviStdlib][%s]:%s = 0x%lX\n", "ResetManagedMemory", text, value);
}

// The log's message record of the memory port (event 0x1070).
void avi_stdlib_log(uint32_t line, const char* text) {
    // The first word is the line, the other four hold up to 16 characters of text. Shorter text is
    // padded with zeros, as "memory full" is with five; text of 16 or more is cut and has no
    // terminator.
    uint32_t values[5] = {line};
    std::memcpy(&values[1], text, std::min<size_t>(std::strlen(text), 16));
    CS_AviLog::WriteValues(0x1070, 200, 0, 5, values);
}

}  // namespace

// Splits the region into blockCount records of 8 bytes and, behind them, the heap. A region of
// 65536 bytes with 256 blocks has a 2048-byte table and a heap of 63488. The region remains the
// caller's and must outlive every block. Rejected parameters leave the previous setup in force.
void CS_AviStdlib::ResetManagedMemory(uint32_t regionSize, void* regionAddress, uint32_t blockCount) {
    // The limit of 0x20000000 is tested before the product, because from there on 8 * blockCount
    // no longer fits in 32 bits and would pass as a small number.
    if (regionAddress == nullptr || blockCount == 0 || blockCount >= 0x20000000u || 8u * blockCount >= regionSize) {
        avi_stdlib_error("ResetManagedMemory", "invalid parameter.");
        return;
    }
    // Records are still in use from the last setup. They are dumped while the old fields are in
    // place, then abandoned; this does not stop the reset.
    if (m_pTableTop != m_pBlockTable) {
        avi_stdlib_error("ResetManagedMemory", ".......");
        DumpMemoryBlock();
    }
    m_blockNum = blockCount;
    m_pBlockTable = m_pTableTop = static_cast<Block*>(regionAddress);
    // A record of size 0 means unused, so the table has to start zeroed.
    std::memset(regionAddress, 0, 8u * blockCount);
    uint32_t heapSize = regionSize - 8u * blockCount;
    // The low-water mark is carried across resets and only ever goes down here.
    if (heapSize < m_minRemainSize) m_minRemainSize = heapSize;
    m_pHeap = static_cast<uint8_t*>(regionAddress) + 8u * blockCount;
    m_heapSize = m_remainSize = heapSize;
    // Malloc, Free and the size queries refuse to work until this is 1.
    m_state = 1;
    m_error = 0;
    avi_stdlib_report("Address", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pHeap)));
    avi_stdlib_report("Size", m_remainSize);
    avi_stdlib_report("End Address", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pHeap) + m_remainSize - 1));
    avi_stdlib_report("BlockNum", m_blockNum);
}

// Takes memory only from the top of the stack. Holes left by Free are not reused until the blocks
// above them are released.
void* CS_AviStdlib::Malloc(uint32_t size) {
    if (m_state != 1) {
        avi_stdlib_error("Malloc", "invalid state.");
        return nullptr;
    }
    // Rounds up to a multiple of 4, so 10 takes 12. In 32 bits a size of 0xFFFFFFFF would wrap
    // round to 0 and be granted, hence the 64-bit sum.
    uint64_t rounded = (uint64_t(size) + 3) & ~uint64_t(3);
    // A request for 0 bytes is refused in the same way as one that does not fit.
    if (size == 0 || rounded > m_remainSize) {
        avi_stdlib_error("Malloc", "memory full.");
        avi_stdlib_log(__LINE__, "memory full");
        DumpMemoryBlock();
        return nullptr;
    }
    // Records can run out while heap remains, since each block and each hole below the top
    // occupies one.
    if (m_pTableTop == m_pBlockTable + m_blockNum) {
        avi_stdlib_error("Malloc", "table full.");
        avi_stdlib_log(__LINE__, "table full");
        DumpMemoryBlock();
        return nullptr;
    }
    // The bytes already taken are the offset of the new block, so this must be read before
    // m_remainSize is reduced.
    uint32_t offset = m_heapSize - m_remainSize;
    *m_pTableTop++ = Block{offset, static_cast<uint32_t>(rounded)};
    m_remainSize -= static_cast<uint32_t>(rounded);
    if (m_remainSize < m_minRemainSize) m_minRemainSize = m_remainSize;
    return m_pHeap + offset;
}

// Clears the requested size only; padding bytes added by the rounding keep their old content.
void* CS_AviStdlib::Calloc(uint32_t size) {
    void* block = Malloc(size);
    if (block != nullptr) std::memset(block, 0, size);
    return block;
}

// Accepts only the exact address that Malloc returned. Null lies outside the heap, so unlike the C
// library's free it produces an error line.
void CS_AviStdlib::Free(void* block) {
    if (m_state != 1) {
        avi_stdlib_error("Free", "invalid state.");
        return;
    }
    const uint8_t* at = static_cast<const uint8_t*>(block);
    if (at < m_pHeap || at >= m_pHeap + m_heapSize) {
        avi_stdlib_error_value("Free", "out of heap space", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
        DumpMemoryBlock();
        return;
    }
    if (m_pTableTop == m_pBlockTable) return;
    const uint32_t offset = static_cast<uint32_t>(at - m_pHeap);
    Block* found = nullptr;
    for (Block* e = m_pTableTop; e-- != m_pBlockTable;) {
        // The size test skips holes. They are stored as offset 0 and size 0, and would otherwise
        // be mistaken for the block at the start of the heap.
        if (e->size != 0 && e->offset == offset) {
            found = e;
            break;
        }
    }
    if (found == nullptr) {
        avi_stdlib_error("Free", "heap is not found");
        avi_stdlib_error_value("Free", "Address", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)));
        avi_stdlib_error_value("Free", "reach BlockNum", 0);
        DumpMemoryBlock();
        return;
    }
    *found = Block{0, 0};
    // With blocks of 12, 8 and 4 bytes in a heap of 100, freeing the second leaves 76 bytes
    // available. Freeing the third then drops both records and 88 are available.
    if (found != m_pTableTop - 1) return;  // a hole, until the blocks above it go
    while (m_pTableTop != m_pBlockTable && m_pTableTop[-1].size == 0) --m_pTableTop;
    // Recomputed from the last remaining record, which also recovers the space of the holes just
    // dropped.
    if (m_pTableTop == m_pBlockTable) m_remainSize = m_heapSize;
    else m_remainSize = m_heapSize - (m_pTableTop[-1].offset + m_pTableTop[-1].size);
}

// The figure is the contiguous space above the top block; holes are not counted.
uint32_t CS_AviStdlib::GetRemainMemorySize() {
    if (m_state != 1) {
        avi_stdlib_error("GetRemainMemorySize", "invalid state.");
        return 0;
    }
    return m_remainSize;
}

uint32_t CS_AviStdlib::GetMinRemainMemorySize() { return m_state == 1 ? m_minRemainSize : 0; }

// Goes through the whole table, not just up to the top, and skips unused records and holes. The
// null test covers a call before the first reset.
void CS_AviStdlib::DumpMemoryBlock() {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) == 0) return;
    for (uint32_t i = 0; i < m_blockNum && m_pBlockTable != nullptr; ++i) {
        const Block& e = m_pBlockTable[i];
        if (e.size == 0 && e.offset == 0) continue;
        char line[128];
        std::snprintf(line, sizeof line, "[CS_AviStdlib][%s]:m_pBlockTable[%4ld] : pAddr=0x%08lX : size=0x%08lX\n",
                      "DumpMemoryBlock", static_cast<long>(i),
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pHeap) + e.offset),
                      static_cast<unsigned long>(e.size));
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "%s", line);
    }
}

void CS_AviStdlib::SetError(uint32_t errorWord) { m_error = errorWord; }
// Reading the error word also clears it, so a second call returns 0 unless SetError came between.
uint32_t CS_AviStdlib::TakeError() {
    uint32_t e = m_error;
    m_error = 0;
    return e;
}
void CS_AviStdlib::ClearError() { m_error = 0; }
void CS_AviStdlib::MemoryCheckPoint(const char*) {}
// Covers exactly length characters and does not stop at a terminating zero. Null text is left
// alone, and length is returned in every case.
int32_t CS_AviStdlib::ReplaceCharToSlash(int32_t length, char* text, char character) {
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        if (text[i] == character) text[i] = '/';
    return length;
}
int32_t CS_AviStdlib::ReplaceSlashToChar(int32_t length, char* text, char character) {
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        if (text[i] == '/') text[i] = character;
    return length;
}
int32_t CS_AviStdlib::ToUpper(int32_t character) {
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}
int32_t CS_AviStdlib::HexCharToValue(int32_t character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return -1;
}
// Equality ignores the case of ASCII letters, but the result is the difference of the original
// bytes: 'a' against 'B' gives 31. Use it to test for equality rather than to sort. Neither
// pointer may be null.
int32_t CS_AviStdlib::StrCmpNoCase(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        if (*x == 0 || *y == 0 || ToUpper(*x) != ToUpper(*y)) return static_cast<int32_t>(*x) - static_cast<int32_t>(*y);
    }
}
// Stops at the first character that is not a hex digit, so "1F;" gives 31 and "0x10" gives 0.
// Beyond eight digits only the last eight count.
uint32_t CS_AviStdlib::HexStrToValue(const char* text) {
    uint32_t v = 0;
    for (int32_t d; text != nullptr && (d = HexCharToValue(*text)) >= 0; ++text) v = v * 16 + static_cast<uint32_t>(d);
    return v;
}
uint32_t CS_AviStdlib::DecStrToValue(const char* text) {
    uint32_t v = 0;
    for (int32_t d; text != nullptr && (d = HexCharToValue(*text)) >= 0; ++text) v = v * 10 + static_cast<uint32_t>(d);
    return v;
}
// Digits come out lowest first and are then reversed. The loop runs at least once, so 0 gives "0".
// The buffer needs 11 bytes for 4294967295 and its terminator.
char* CS_AviStdlib::ValueToDecStr(uint32_t value, char* buffer) {
    char digits[11];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
    buffer[n] = 0;
    return buffer;
}
char* CS_AviStdlib::StrCpy(char* destination, const char* source) { return std::strcpy(destination, source); }
char* CS_AviStdlib::StrCat(char* destination, const char* source) { return std::strcat(destination, source); }


// ---- the stopwatches -----------------------------------------------------------------------

namespace {

// lap is nonzero while the watch runs. msg is the label for Stop, and comment belongs to the
// separate start and end messages.
struct AviStopWatch {
    uint8_t lap = 0;
    char comment[128] = {};
    char msg[128] = {};
    uint32_t time = 0;
};
// One watch per unit for the whole program, so nested measurements in the same unit share a start
// time.
AviStopWatch s_aviMilliWatch, s_aviMicroWatch;

uint32_t avi_tick(bool micro, uint32_t* now) {
    return micro ? CS_AviTime::GetMicroSecond(now) : CS_AviTime::GetMilliSecond(now);
}

void avi_watch_start(AviStopWatch& w, bool micro, const char* label) {
    std::memset(w.msg, 0, sizeof w.msg);
    if (label != nullptr) {
        const char* suffix = micro ? " time(microS)" : " time(mS)";
        // Shortens the label rather than the unit: 118 characters fit before the millisecond
        // suffix and 114 before the other. The last byte stays zero as terminator.
        size_t room = sizeof w.msg - 1 - std::strlen(suffix);
        size_t n = strnlen(label, room);
        std::memcpy(w.msg, label, n);
        std::memcpy(w.msg + n, suffix, std::strlen(suffix));
    }
    // Starting a running watch replaces its label but keeps the original start time.
    if (w.lap != 0) return;
    if (avi_tick(micro, &w.time) != 0) {
        CS_AviMon::PrintBracket(w.msg, "FAILED_GETTIME");
        w.time = 0;
        return;
    }
    w.lap = 1;
}

uint32_t avi_watch_stop(AviStopWatch& w, bool micro) {
    if (w.lap == 0) return 0;
    // Cleared first, so the watch is stopped on every path below, even when the clock cannot be
    // read.
    w.lap = 0;
    // Without a label nothing is measured or printed, and the result is 0.
    if (w.msg[0] == 0) return 0;
    uint32_t now = 0;
    if (avi_tick(micro, &now) != 0) {
        CS_AviMon::PrintBracket(w.msg, "FAILED_GETTIME");
        return 0;
    }
    // Unsigned subtraction survives one wrap of the counter: from 0xFFFFFFF0 to 0x10 is 32.
    uint32_t elapsed = now - w.time;
    CS_AviMon::PrintDecimal(w.msg, elapsed);
    return elapsed;
}

// The text is cut to 127 characters and kept, so that avi_watch_end_comment can print it again.
// The running time is not affected.
void avi_watch_comment(AviStopWatch& w, const char* text) {
    std::memset(w.comment, 0, sizeof w.comment);
    if (text != nullptr) std::memcpy(w.comment, text, strnlen(text, sizeof w.comment - 1));
    CS_AviMon::PrintMsg(w.comment, 0, 0);
    CS_AviMon::PrintMsg(" start", 0, 0);
}

void avi_watch_end_comment(AviStopWatch& w) {
    CS_AviMon::PrintMsg(w.comment, 0, 0);
    CS_AviMon::PrintMsg(" end", 0, 0);
}

}  // namespace

void CS_AviMilliStopWatch::Start(const char* label) { avi_watch_start(s_aviMilliWatch, false, label); }
uint32_t CS_AviMilliStopWatch::Stop() { return avi_watch_stop(s_aviMilliWatch, false); }
void CS_AviMilliStopWatch::StartComment(const char* text) { avi_watch_comment(s_aviMilliWatch, text); }
void CS_AviMilliStopWatch::EndComment() { avi_watch_end_comment(s_aviMilliWatch); }
// Stays readable after Stop. It is 0 before the first start and after a start whose clock reading
// failed.
uint32_t CS_AviMilliStopWatch::GetStartTime() { return s_aviMilliWatch.time; }
void CS_AviMicroStopWatch::Start(const char* label) { avi_watch_start(s_aviMicroWatch, true, label); }
uint32_t CS_AviMicroStopWatch::Stop() { return avi_watch_stop(s_aviMicroWatch, true); }
void CS_AviMicroStopWatch::StartComment(const char* text) { avi_watch_comment(s_aviMicroWatch, text); }
void CS_AviMicroStopWatch::EndComment() { avi_watch_end_comment(s_aviMicroWatch); }
uint32_t CS_AviMicroStopWatch::GetStartTime() { return s_aviMicroWatch.time; }
