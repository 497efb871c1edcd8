// The shared/exclusive lock's console print, apart from the lock so that users of the
// lock alone do not link the console.
#include <cstdint>
#include <cstdio>

#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"

// Holds m_mutex from the first field read to the end of the holder list, so the whole print shows
// one moment. Whoever needs m_mutex meanwhile waits for the console.
void MprUtil_RwLock::Dump() {
    static const char* const kAttributes[] = {"FAST      ", "RECURSIVE ", "ERRORCHECK"};
    static const char* const kStates[] = {"NON      ", "SHARED   ", "EXCLUSIVE"};
    m_mutex.lock();
    std::fputs("ATTRIBUTE = ", stdout);
    // Flushed so that the label does not stay in the stdio buffer while MonLib prints the value
    // that belongs behind it.
    std::fflush(stdout);
    // An attribute outside 0-2 falls back to entry 0, so "FAST" can also stand for an unexpected
    // value.
    MonLib::PutStr(kAttributes[m_attribute >= 0 && m_attribute <= 2 ? m_attribute : 0]);
    MonLib::PutStr(" STAT = ");
    MonLib::PutStr(kStates[m_state >= 0 && m_state <= 2 ? m_state : 0]);
    MonLib::PutStr("\r\nShLock = ");
    MonLib::PutDec(m_sharedHolders);
    MonLib::PutStr(" WaitShLock = ");
    MonLib::PutDec(m_waitShared);
    MonLib::PutStr(" WaitExLock = ");
    MonLib::PutDec(m_waitExclusive);
    MonLib::PutCrLf();
    if (m_attribute != kFast) {
        MonLib::PutStr("ExOwnTID= ");
        // Only the low 32 bits of the handle are printed: 0x7F0012345678 shows as 12345678.
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_owner)));
        MonLib::PutStr(" RecursiveLockNum = ");
        MonLib::PutDec(m_recursion);
        MonLib::PutCrLf();
        MonLib::PutStr("Shared Lock Thread IDs\r\n");
        for (const Holder* h = mp_holders; h != nullptr; h = h->mp_next) {
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(h->m_thread)));
            MonLib::PutSpace();
        }
        MonLib::PutCrLf();
    }
    m_mutex.unlock();
}
