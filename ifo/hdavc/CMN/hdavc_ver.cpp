/*
 * Keeps one version and identity block per database file kind, beside values shared by all kinds,
 * and answers lookups by the kind's bit. Init fills the blocks from the parameters of the medium
 * type; setters then overwrite single values, and a later Init of the same kind replaces those
 * again. Setters reach a block through MutableBlock and leave the record alone for an unknown
 * kind. Readers go through Block, which needs a valid index for its reference and so falls back to
 * the first block.
 */
#include "ifo/hdavc/CMN/hdavc_ver.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_param.h"

// Takes one kind at a time: a combined set such as kIndex | kPlayList (5) matches no case and
// gives -1, though Init accepts such sets.
int hdAvcIfo_Ver::BlockIndex(UInt32 kind) {
    switch (kind) {
    case kIndex: return 0;
    case kMovieObject: return 1;
    case kPlayList: return 2;
    case kClipInfo: return 3;
    default: return -1;
    }
}

const hdAvcIfo_VerBlock& hdAvcIfo_Ver::Block(UInt32 kind) const {
    int i = BlockIndex(kind);
    return m_blocks[i < 0 ? 0 : i];
}

hdAvcIfo_VerBlock* hdAvcIfo_Ver::MutableBlock(UInt32 kind) {
    int i = BlockIndex(kind);
    return i < 0 ? nullptr : &m_blocks[i];
}

void hdAvcIfo_Ver::Init(UInt32 kindSet, UInt32 mediumType) {
    // The lock binds SetVersion alone; Init itself writes the version of a BD record below.
    mb_versionLocked = mediumType == hdAvcIfo_Param::kBd ? 1 : 0;
    char format[4], indexPriv[4], playListPriv[4], clipPriv[4];
    hdAvcIfo_Param::GetFormatVersion(mediumType, format);
    // Taken from the DVD parameters whatever the medium type is, so on a BD record it can differ
    // from the blocks' own version.
    hdAvcIfo_Param::GetFormatVersion(hdAvcIfo_Param::kDvd, m_altVersion);
    m_altVersion[4] = 0;
    UInt16 id1 = hdAvcIfo_Param::GetExtDataId1(mediumType);
    // Major in the high byte, minor in the low: major 2 and minor 1 give 0x0201, which
    // GetExtDataIdCode splits again.
    UInt16 id2 = static_cast<UInt16>(hdAvcIfo_Param::GetExtDataId2High(mediumType) << 8 |
                                     hdAvcIfo_Param::GetExtDataId2Low(mediumType));
    hdAvcIfo_Param::GetIndexPrivDataVersion(mediumType, indexPriv);
    hdAvcIfo_Param::GetPlayListPrivDataVersion(mediumType, playListPriv);
    hdAvcIfo_Param::GetClipPrivDataVersion(mediumType, clipPriv);
    UInt16 makerId = hdAvcIfo_Param::GetMakerId();
    UInt16 modelCode = hdAvcIfo_Param::GetMakerModelCode();
    m_caoDataVersion = hdAvcIfo_Param::GetCaoDataVersion();
    m_faceDataVersion = hdAvcIfo_Param::GetFaceDataVersion();
    m_gpsDataVersion = hdAvcIfo_Param::GetGpsDataVersion();
    m_altModelCode = kAltModelCode;
    // The movie object kind has no private version parameter of its own here and shares the index
    // file's.
    const struct {
        UInt32 kind;
        const char* priv;
    } kinds[] = {{kIndex, indexPriv}, {kMovieObject, indexPriv}, {kPlayList, playListPriv}, {kClipInfo, clipPriv}};
    for (const auto& k : kinds) {
        // Kinds outside the set keep their blocks, but the shared versions, the alternative model
        // code and the two texts are reset on every call.
        if ((kindSet & k.kind) == 0) continue;
        hdAvcIfo_VerBlock* block = MutableBlock(k.kind);
        std::memcpy(block->m_version, format, 4);
        block->m_version[4] = 0;
        std::memcpy(block->m_makersPrivVersion, k.priv, 4);
        block->m_makersPrivVersion[4] = 0;
        block->m_extId1 = id1;
        block->m_extId2 = id2;
        block->m_makerId = makerId;
        block->m_modelCode = modelCode;
    }
    std::memset(m_productName, 0, sizeof m_productName);
    std::memcpy(m_caoDataId, "CAO_DATA", kCaoDataIdLength);
    m_caoDataId[kCaoDataIdLength] = 0;
}

UInt16 hdAvcIfo_Ver::GetExtId(UInt32 kind, UInt32 which) const {
    if (BlockIndex(kind) < 0) return 0;
    return which == 0 ? Block(kind).m_extId1 : Block(kind).m_extId2;
}

UInt16 hdAvcIfo_Ver::GetExtDataIdCode(UInt32 kind, UInt32 part) const {
    if (BlockIndex(kind) < 0) return 0;
    const hdAvcIfo_VerBlock& block = Block(kind);
    switch (part) {
    case 0: return block.m_extId1;
    case 1: return static_cast<UInt16>(block.m_extId2 >> 8);
    case 2: return static_cast<UInt16>(block.m_extId2 & 0xff);
    default: return block.m_extId2;
    }
}

UInt16 hdAvcIfo_Ver::GetMakerCode(UInt32 kind, UInt32 which) const {
    if (BlockIndex(kind) < 0) return 0;
    return which == 0 ? Block(kind).m_makerId : Block(kind).m_modelCode;
}

const char* hdAvcIfo_Ver::GetCaoDataId(char* destination) const {
    // Copies eight bytes without a terminator, while the returned pointer leads to the terminated
    // member.
    if (destination != nullptr) std::memcpy(destination, m_caoDataId, kCaoDataIdLength);
    return m_caoDataId;
}

const char* hdAvcIfo_Ver::GetProductName(char* destination) const {
    if (destination != nullptr) std::memcpy(destination, m_productName, sizeof m_productName);
    return m_productName;
}

bool hdAvcIfo_Ver::IsFourDigits(const char* text) {
    if (text == nullptr) return false;
    // Stops at the first character that is no digit, so a shorter string is not read past its
    // terminator. Text after the fourth digit is not looked at: "0200x" passes.
    for (int i = 0; i < 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

UInt32 hdAvcIfo_Ver::SetVersion(UInt32 kind, const char* text) {
    hdAvcIfo_VerBlock* block = MutableBlock(kind);
    if (block == nullptr || !IsFourDigits(text)) return 0;
    // On a locked record valid text still returns 1, so 1 means the text was acceptable, not that
    // it was stored.
    if (mb_versionLocked == 0) std::memcpy(block->m_version, text, 4);
    return 1;
}

UInt32 hdAvcIfo_Ver::SetMakersPrivDataVersion(UInt32 kind, const char* text) {
    hdAvcIfo_VerBlock* block = MutableBlock(kind);
    if (block == nullptr || !IsFourDigits(text)) return 0;
    // Four bytes only: the terminator that Init put in the fifth stays. The version lock is not
    // consulted here.
    std::memcpy(block->m_makersPrivVersion, text, 4);
    return 1;
}

void hdAvcIfo_Ver::SetExtID(UInt32 kind, UInt16 id1, UInt16 id2) {
    hdAvcIfo_VerBlock* block = MutableBlock(kind);
    if (block == nullptr) return;
    block->m_extId1 = id1;
    block->m_extId2 = id2;
}

void hdAvcIfo_Ver::SetExtDataInfo(UInt32 kind, UInt16 id1, UInt8 major, UInt8 minor) {
    SetExtID(kind, id1, static_cast<UInt16>(major << 8 | minor));
}

void hdAvcIfo_Ver::SetMakerInfo(UInt32 kind, UInt16 makerId, UInt16 modelCode) {
    hdAvcIfo_VerBlock* block = MutableBlock(kind);
    if (block == nullptr) return;
    block->m_makerId = makerId;
    block->m_modelCode = modelCode;
}

void hdAvcIfo_Ver::SetCaoDataId(const char* text) {
    if (text == nullptr) return;
    // strncpy adds no terminator when the text has eight characters or more; clearing the whole
    // array first leaves one in the ninth byte.
    std::memset(m_caoDataId, 0, sizeof m_caoDataId);
    std::strncpy(m_caoDataId, text, kCaoDataIdLength);
}

void hdAvcIfo_Ver::SetProductName(const char* name) {
    if (name == nullptr) return;
    std::memset(m_productName, 0, sizeof m_productName);
    std::strncpy(m_productName, name, kProductNameLength);
}
