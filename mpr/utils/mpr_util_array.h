// Small fixed-capacity arrays of strings or words. An index past the entries set gives
// null (strings) or -1 (words); nothing is ever written past the table or the buffer.
#pragma once

#include <cstdint>

#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_Array {
public:
    enum Type : UInt32 { kNone = 0, kStrings = 1, kWords = 2 };

    MprUtil_Array(UInt32 capacity, UInt32 bufferSize);
    virtual ~MprUtil_Array();
    MprUtil_Array(const MprUtil_Array&) = delete;
    MprUtil_Array& operator=(const MprUtil_Array&) = delete;

    // Packs the strings (each with its zero) into the buffer: 1, or 0 (type none) when
    // they are more than the capacity or do not fit.
    int SetStrings(const char* const* strings, UInt32 count);
    int SetWords(const UInt32* words, UInt32 count);
    const char* GetString(UInt32 index) const;
    UInt32 GetWord(UInt32 index) const;
    UInt32 GetNum() const { return m_num; }
    UInt32 GetType() const { return m_type; }
    void Clear() { m_num = 0; }

protected:
    uintptr_t* mp_table;  // string addresses or words
    char* mp_buffer;
    UInt32 m_capacity;
    UInt32 m_bufferSize;
    UInt32 m_num;
    UInt32 m_type;
};

class MprUtil_LockArray : public MprUtil_Array {
public:
    MprUtil_LockArray(UInt32 capacity, UInt32 bufferSize);

    int SetStrings(const char* const* strings, UInt32 count);
    int SetWords(const UInt32* words, UInt32 count);
    const char* GetString(UInt32 index);
    UInt32 GetWord(UInt32 index);
    UInt32 GetNum();
    UInt32 GetType();
    void Clear();
    // The table of string addresses and the count: 1 when strings are held, else 0.
    int GetStrings(const char* const** table, UInt32* count);
    // Appends one string behind the stored ones: 1, or 0 when no entry or room is left.
    int AddString(const char* text);

private:
    MprUtil_Lock m_lock;
};
