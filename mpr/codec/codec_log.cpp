#include <cstdio>
#include <cstring>
#include <new>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"

CodecLog::CodecLog(UInt32 kind, UInt32 entryNum, UInt32 slotNum, UInt32 slotSize)
    : m_kind(kind), mp_entry(nullptr), mp_slot(nullptr), m_curEntry(0), m_curSlot(0), m_entryNum(0), m_slotNum(0),
      m_slotSize(0) {
    if (entryNum > 0) mp_entry = new (std::nothrow) Entry[entryNum];
    if (mp_entry != nullptr) {
        m_entryNum = entryNum;
        if (slotNum > 0 && slotSize > 0) {
            mp_slot = new (std::nothrow) Slot[slotNum];
            if (mp_slot != nullptr) {
                m_slotNum = slotNum;
                m_slotSize = slotSize;
                for (UInt32 i = 0; i < slotNum; ++i) mp_slot[i].data = new UInt8[slotSize];
            }
        }
    }
    // The indexes start on the last entry so that the first Put lands on entry 0.
    m_curEntry = m_entryNum > 0 ? m_entryNum - 1 : 0;
    m_curSlot = m_slotNum > 0 ? m_slotNum - 1 : 0;
    Clear();
    if (kind <= kReceive) CodecMonLib::SetCodecLog(kind, this);
}

CodecLog::~CodecLog() {
    if (m_kind <= kReceive && CodecMonLib::mp_codecLog[m_kind] == this) CodecMonLib::SetCodecLog(m_kind, nullptr);
    for (UInt32 i = 0; i < m_slotNum; ++i) delete[] mp_slot[i].data;
    delete[] mp_slot;
    delete[] mp_entry;
}

void CodecLog::Clear() {
    for (UInt32 i = 0; i < m_entryNum; ++i) mp_entry[i] = Entry{0, 0, 0, 0, 0, -1};
    for (UInt32 i = 0; i < m_slotNum; ++i) {
        mp_slot[i].owner = -1;
        mp_slot[i].length = 0;
    }
}

void CodecLog::Put(Int32 id, Int32 code, UInt32 length, const void* data) {
    if (mp_entry == nullptr) return;
    m_curEntry = (m_curEntry + 1) % m_entryNum;
    UInt32 hour = 0, minute = 0, second = 0, millisecond = 0;
    ClockLib::GetTimeOfDay(&hour, &minute, &second, &millisecond);
    Entry& e = mp_entry[m_curEntry];
    // An entry whose time is all zero reads as empty: a stamp at the full hour keeps a
    // millisecond so that it stays visible.
    e.minute = static_cast<UInt8>(minute);
    e.second = static_cast<UInt8>(second);
    e.millisecond = static_cast<UInt16>(minute == 0 && second == 0 && millisecond == 0 ? 1 : millisecond);
    e.id = id;
    e.code = code;
    e.dataSlot = -1;  // the entry's old copy, if any, is given up below
    for (UInt32 i = 0; i < m_slotNum; ++i) {
        if (mp_slot[i].owner == static_cast<Int32>(m_curEntry)) mp_slot[i].owner = -1;
    }
    e.dataSlot = PutData(static_cast<Int32>(m_curEntry), length, data);
}

Int32 CodecLog::PutData(Int32 entry, UInt32 length, const void* data) {
    if (mp_slot == nullptr || length == 0 || data == nullptr) return -1;
    m_curSlot = (m_curSlot + 1) % m_slotNum;
    Slot& s = mp_slot[m_curSlot];
    if (s.owner >= 0 && static_cast<UInt32>(s.owner) < m_entryNum) mp_entry[s.owner].dataSlot = -1;
    s.owner = entry;
    s.length = length < m_slotSize ? length : m_slotSize;
    std::memcpy(s.data, data, s.length);
    return static_cast<Int32>(m_curSlot);
}

void CodecLog::Print() const {
    MonLib::PutStr("*** Codec Log [ ");
    if (m_kind == kSend) {
        MonLib::PutStr("ipcm Send");
    } else if (m_kind == kReceive) {
        MonLib::PutStr("ipcm Receive");
    } else {
        MonLib::PutStr("Undefined");
        MonLib::PutHex(8, m_kind);
    }
    MonLib::PutStr(" ] ***\r\n");
    for (UInt32 n = 1; n <= m_entryNum; ++n) {
        const Entry& e = mp_entry[(m_curEntry + n) % m_entryNum];
        if (e.minute == 0 && e.second == 0 && e.millisecond == 0) continue;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%02u:%02u.%03u] ", e.minute, e.second, e.millisecond);
        MonLib::PutStr(stamp);
        MonLib::PutStr("ID / Code : ");
        MonLib::PutDec(static_cast<UInt32>(e.id));
        MonLib::PutStr(" / ");
        MonLib::PutDec(static_cast<UInt32>(e.code));
        MonLib::PutCrLf();
        if (e.dataSlot >= 0 && static_cast<UInt32>(e.dataSlot) < m_slotNum) {
            const Slot& s = mp_slot[e.dataSlot];
            // The monitor's hex dumper, addresses counted from the copy's start.
            CodecMonLib::DumpMemory(s.data, s.length, true, false);
        }
    }
}

CodecLog* CodecLog::GetLog(UInt32 index) { return index < 2 ? CodecMonLib::mp_codecLog[index] : nullptr; }
