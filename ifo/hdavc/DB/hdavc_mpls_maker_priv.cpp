/*
 * Keeps this maker's block of a playlist in memory and transfers it behind the header and entry
 * handling of hdAvcIfo_MakersPrivate. Setters change only members; Rw moves them through mp_file
 * in file order, the same code serving both directions. Reading ends in one of three ways: usable
 * data, kNotPresent, or a logged error. A CRC mismatch is not an error: Rw goes on, and IsValid
 * tells the caller.
 */
#include "ifo/hdavc/DB/hdavc_mpls_maker_priv.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_ver.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace {
constexpr const char* kMplsMakerPrivSource = "./DB/hdAvcIfo_MplsMakerPriv";
}  // namespace

hdAvcIfo_MplsMakerPriv::hdAvcIfo_MplsMakerPriv(hdAvcIfo_File* file, hdAvcIfo_Ver* ver)
    : hdAvcIfo_MakersPrivate(hdAvcIfo_Ver::kPlayList) {
    // Both pointers have to be in place before Reset, which asks mp_ver for the version.
    mp_file = file;
    mp_ver = ver;
    Reset();
}

UInt32 hdAvcIfo_MplsMakerPriv::SetFile(hdAvcIfo_File* file) {
    if (file == nullptr) return kBadArgument;
    mp_file = file;
    return 0;
}

UInt32 hdAvcIfo_MplsMakerPriv::Reset() {
    m_valid = true;
    m_length = 24;
    std::memset(m_version, 0, sizeof m_version);
    if (mp_ver != nullptr) std::memcpy(m_version, mp_ver->GetMakersPrivateVersion(hdAvcIfo_Ver::kPlayList), 4);
    std::memset(m_productName, 0, sizeof m_productName);
    m_flags[0] = m_flags[1] = 0;
    m_crc = 0;
    InitHeader();
    return 0;
}

UInt32 hdAvcIfo_MplsMakerPriv::SetProductName(const char* text) {
    if (text == nullptr) return kBadArgument;
    std::memset(m_productName, 0, sizeof m_productName);
    // A text of 16 or more characters fills the field with no terminator; a shorter one is
    // followed by the zeros set above.
    std::memcpy(m_productName, text, ::strnlen(text, sizeof m_productName));
    return 0;
}

UInt32 hdAvcIfo_MplsMakerPriv::SetHighlight(UInt32 kind) {
    m_flags[0] = static_cast<UInt8>(kind == kHighlight ? m_flags[0] | 0x80 : m_flags[0] & 0x7f);
    return 0;
}

UInt32 hdAvcIfo_MplsMakerPriv::GetFlags(UInt8* flags) const {
    if (flags == nullptr) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, kBadArgument);
    flags[0] = m_flags[0] & 0x7f;
    flags[1] = m_flags[1];
    return 0;
}

UInt32 hdAvcIfo_MplsMakerPriv::Rw(UInt32 mode) {
    UInt32 rc;
    if (mode == kWrite) {
        // 24 is version 4 + name 16 + flags 2 + CRC 2; the entry's length of 28 adds the length
        // field itself.
        m_length = 24;
        MakerEntry entry{};
        if ((rc = GetMakerEntry(0, &entry)) != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, rc);
        entry.length = GetDataSize();
        entry.modelCode = GetMakerModelCode();
        if ((rc = SetMakerEntry(0, &entry)) != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, rc);
    }
    rc = hdAvcIfo_MakersPrivate::Rw(mode);
    // Resetting keeps values of an earlier playlist from showing through when this one has no such
    // block.
    if (rc == kNoMakersData) {
        Reset();
        return kNotPresent;
    }
    if (rc != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, rc);
    if (mode == kRead && !IsOwnMaker()) {
        Reset();
        return kNotPresent;
    }
    if (mp_file == nullptr || mp_ver == nullptr) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, kBadArgument);
    hdAvcIfo_File& f = *mp_file;
    Transfer t{f, mode};
    if (t.d32(&m_length).rc != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, t.rc);
    UInt32 afterLength = f.GetStreamPosition();
    const char* own = mp_ver->GetMakersPrivateVersion(hdAvcIfo_Ver::kPlayList);
    if (mode == kWrite) std::memcpy(m_version, own, 4);
    if (t.bytes(m_version, 4).rc != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, t.rc);
    if (mode == kRead && std::memcmp(m_version, own, 4) != 0) return kNotPresent;
    if (t.bytes(m_productName, 16).bytes(m_flags, 2).rc != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, t.rc);
    UInt16 computed = 0;
    // The calculation ends before the CRC field moves, so the sum does not cover itself. Writing
    // stores the result, reading compares with it.
    if ((rc = f.EndCalcCrcValue(&computed)) != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, rc);
    if (mode == kWrite) m_crc = computed;
    if (t.d16(&m_crc).rc != 0) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, t.rc);
    if (mode == kRead) {
        if (m_crc == computed) {
            m_valid = true;
        } else {
            Reset();
            // Has to follow Reset, which sets m_valid to true.
            m_valid = false;
        }
    }
    UInt32 consumed = f.GetStreamPosition() - afterLength;
    // Keeps the unsigned difference below from wrapping; with 24 consumed of 24 the padding is 0.
    if (consumed > m_length) return HDAVC_DB_LOGGED(kMplsMakerPrivSource, kBehindPosition);
    return HDAVC_DB_LOGGED(kMplsMakerPrivSource, f.RwPadding(mode, m_length - consumed));
}
