#include "mpr/utils/mpr_util_array.h"

#include <cstring>

MprUtil_Array::MprUtil_Array(UInt32 capacity, UInt32 bufferSize)
    : mp_table(new uintptr_t[capacity]()), mp_buffer(new char[bufferSize]()), m_capacity(capacity),
      m_bufferSize(bufferSize), m_num(0), m_type(kNone) {}

MprUtil_Array::~MprUtil_Array() {
    delete[] mp_table;
    delete[] mp_buffer;
}

int MprUtil_Array::SetStrings(const char* const* strings, UInt32 count) {
    m_type = kNone;
    if (count > m_capacity) return 0;
    size_t used = 0;
    for (UInt32 i = 0; i < count; ++i) {
        size_t n = std::strlen(strings[i]) + 1;
        if (n > m_bufferSize - used) return 0;
        std::memcpy(mp_buffer + used, strings[i], n);
        mp_table[i] = reinterpret_cast<uintptr_t>(mp_buffer + used);
        used += n;
    }
    m_num = count;
    m_type = kStrings;
    return 1;
}

int MprUtil_Array::SetWords(const UInt32* words, UInt32 count) {
    m_type = kNone;
    if (count > m_capacity) return 0;
    for (UInt32 i = 0; i < count; ++i) mp_table[i] = words[i];
    m_num = count;
    m_type = kWords;
    return 1;
}

const char* MprUtil_Array::GetString(UInt32 index) const {
    return m_type == kStrings && index < m_num ? reinterpret_cast<const char*>(mp_table[index]) : nullptr;
}

UInt32 MprUtil_Array::GetWord(UInt32 index) const {
    return m_type == kWords && index < m_num ? static_cast<UInt32>(mp_table[index]) : 0xFFFFFFFFu;
}

MprUtil_LockArray::MprUtil_LockArray(UInt32 capacity, UInt32 bufferSize) : MprUtil_Array(capacity, bufferSize) {}

namespace {
// Holds the lock for one operation.
class Hold {
public:
    explicit Hold(MprUtil_Lock& lock) : m_lock(lock) { m_lock.m_mutex.lock(); }
    ~Hold() { m_lock.m_mutex.unlock(); }

private:
    MprUtil_Lock& m_lock;
};
}  // namespace

int MprUtil_LockArray::SetStrings(const char* const* strings, UInt32 count) {
    Hold hold(m_lock);
    return MprUtil_Array::SetStrings(strings, count);
}
int MprUtil_LockArray::SetWords(const UInt32* words, UInt32 count) {
    Hold hold(m_lock);
    return MprUtil_Array::SetWords(words, count);
}
const char* MprUtil_LockArray::GetString(UInt32 index) {
    Hold hold(m_lock);
    return MprUtil_Array::GetString(index);
}
UInt32 MprUtil_LockArray::GetWord(UInt32 index) {
    Hold hold(m_lock);
    return MprUtil_Array::GetWord(index);
}
UInt32 MprUtil_LockArray::GetNum() {
    Hold hold(m_lock);
    return m_num;
}
UInt32 MprUtil_LockArray::GetType() {
    Hold hold(m_lock);
    return m_type;
}
void MprUtil_LockArray::Clear() {
    Hold hold(m_lock);
    m_num = 0;
}

int MprUtil_LockArray::GetStrings(const char* const** table, UInt32* count) {
    Hold hold(m_lock);
    if (m_type != kStrings || table == nullptr || count == nullptr) return 0;
    *table = reinterpret_cast<const char* const*>(mp_table);
    *count = m_num;
    return 1;
}

int MprUtil_LockArray::AddString(const char* text) {
    Hold hold(m_lock);
    if ((m_type != kNone && m_type != kStrings) || text == nullptr) return 0;
    if (m_type == kNone) m_num = 0;
    if (m_num + 1 > m_capacity) return 0;
    size_t used = 0;
    for (UInt32 i = 0; i < m_num; ++i) used += std::strlen(reinterpret_cast<const char*>(mp_table[i])) + 1;
    size_t n = std::strlen(text) + 1;
    if (n > m_bufferSize - used) return 0;
    std::memcpy(mp_buffer + used, text, n);
    mp_table[m_num++] = reinterpret_cast<uintptr_t>(mp_buffer + used);
    m_type = kStrings;
    return 1;
}
