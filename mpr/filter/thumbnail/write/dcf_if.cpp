/*
 * Keeps a caller's buffer by pointer and length, then copies it behind a length word into memory
 * the caller supplies. SetData comes first, and its buffer must remain valid until
 * MakeIndexThmMemory has read it.
 */
#include "mpr/filter/thumbnail/write/dcf_if.h"

#include <cstring>

dcf_If::dcf_If() : mp_data(nullptr), m_length(0) {}
dcf_If::~dcf_If() = default;

void dcf_If::SetData(const void* data, UInt32 length) {
    mp_data = data;
    m_length = data != nullptr ? length : 0;
}

UInt32 dcf_If::MakeIndexThmMemory(void* destination, UInt32 destinationSize) const {
    // The middle test stops the sum from wrapping: a length of 0xFFFFFFFE plus 4 would become 2
    // and seem to fit.
    if (destination == nullptr || m_length > 0xFFFFFFFFu - 4 || m_length + 4 > destinationSize) return ER_DOES_NOT_FIT;
    UInt32 total = m_length + 4;
    UInt8* out = static_cast<UInt8*>(destination);
    // The stored length counts its own four bytes: 1000 data bytes give 1004, written as EC 03 00
    // 00.
    out[0] = static_cast<UInt8>(total);
    out[1] = static_cast<UInt8>(total >> 8);
    out[2] = static_cast<UInt8>(total >> 16);
    out[3] = static_cast<UInt8>(total >> 24);
    if (m_length != 0) std::memcpy(out + 4, mp_data, m_length);
    return 0;
}

UInt32 dcf_If::RegisterContent(UInt32) { return 0; }
UInt32 dcf_If::WriteDcfFile(const char*, const UInt32*, bool, UInt8, UInt32, UInt32, UInt8, UInt32) { return 0; }
UInt32 dcf_If::WriteDirect(UInt32, UInt32) { return 0; }
UInt32 dcf_If::SetGpsInfo(bool, const void*) { return 0; }
UInt32 dcf_If::SetDateTime(const void*) { return 0; }
UInt32 dcf_If::SetUniqueId(const void*) { return 0; }
UInt32 dcf_If::SetPixelSize(UInt32, UInt32) { return 0; }
UInt32 dcf_If::SetCamInfo(const UInt8*) { return 0; }
