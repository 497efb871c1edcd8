// The media's set definitions (the content categories each manages and its owner ids with
// their AV index file ids) and the marker files of a medium.
#include <cstring>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/dscapi/avi_dsc_mon.h"

namespace {

// Every owner id's AV index file id; an owner id has the same one in every table.
constexpr CS_AviSetRow kAviSetRows[] = {
    {0x0608, {0x93, 0x37, 0x08, 0x7A, 0x48, 0x5B, 0x4D, 0x69, 0xAD, 0x56, 0x5C, 0xBD}},
    {0x0609, {0x81, 0x62, 0x73, 0x33, 0xF6, 0x9F, 0x4E, 0xC6, 0xBE, 0xDA, 0x3F, 0x49}},
    {0x060D, {0x5C, 0x82, 0xC4, 0xD9, 0x08, 0x27, 0x48, 0x6E, 0xA1, 0xF7, 0x30, 0x0A}},
    {0x060E, {0x8A, 0xE0, 0x9B, 0x82, 0x53, 0x20, 0x45, 0x5B, 0x95, 0x3E, 0x9F, 0x2B}},
    {0x060F, {0x2C, 0xAD, 0x74, 0xC9, 0xF9, 0x19, 0x43, 0x72, 0x97, 0x7A, 0x08, 0x64}},
    {0x0610, {0xFD, 0x20, 0xE5, 0x66, 0x93, 0x90, 0x4F, 0x88, 0x84, 0x59, 0xCF, 0x63}},
    {0x0611, {0x79, 0x78, 0xAB, 0xB4, 0x34, 0xA7, 0x4D, 0x1F, 0xB1, 0xFC, 0x26, 0x8C}},
    {0x0613, {0x0B, 0x3B, 0xB6, 0x2F, 0x2B, 0xA8, 0x43, 0x00, 0x86, 0x81, 0x12, 0x9F}},
    {0x0615, {0x13, 0x30, 0xBF, 0xD2, 0xD2, 0x3E, 0x41, 0xD7, 0x8F, 0x9D, 0x72, 0x18}},
    {0x0618, {0x43, 0x00, 0x2D, 0x59, 0xBB, 0x0E, 0x49, 0x86, 0xB4, 0x7E, 0xDC, 0x01}},
    {0x0619, {0x11, 0x48, 0xC2, 0x6B, 0xC2, 0x33, 0x43, 0x91, 0x82, 0x39, 0x9D, 0x22}},
    {0x061A, {0xF6, 0x2C, 0x61, 0xCA, 0x32, 0x7E, 0x4B, 0xEA, 0x9B, 0xD0, 0xBF, 0x55}},
    {0x061B, {0x28, 0xDF, 0x4F, 0xA6, 0xE1, 0x8A, 0x42, 0x82, 0x98, 0xAA, 0x37, 0x2E}},
    {0x061C, {0xAF, 0x31, 0x22, 0x6E, 0xEA, 0x08, 0x4E, 0x95, 0x83, 0x99, 0x93, 0x07}},
    {0x061F, {0x5E, 0x47, 0xD3, 0x8F, 0x31, 0x8C, 0x46, 0x22, 0x85, 0x70, 0x8F, 0xDE}},
    {0x0620, {0x99, 0x7B, 0x66, 0x29, 0xE7, 0x2E, 0x42, 0x48, 0xB9, 0x02, 0x78, 0xDE}},
    {0x0621, {0x4A, 0x0A, 0x08, 0xA4, 0x75, 0xBB, 0x46, 0x67, 0xB1, 0xAE, 0x52, 0x00}},
    {0x0623, {0xD4, 0xAC, 0x78, 0x1E, 0x58, 0x3C, 0x41, 0x10, 0xB4, 0xA7, 0x30, 0xCA}},
    {0x0624, {0xB9, 0xF3, 0x4E, 0x6C, 0x1A, 0xAF, 0x4E, 0x6E, 0x95, 0x4F, 0xD7, 0xD2}},
    {0x0625, {0x1C, 0xB0, 0x51, 0xBD, 0x15, 0x01, 0x42, 0x2A, 0xBB, 0x85, 0x32, 0xC9}},
    {0x0626, {0x8A, 0x88, 0x0B, 0x2E, 0x43, 0xFD, 0x44, 0xF2, 0x9D, 0xF6, 0xC3, 0x5F}},
    {0x0627, {0x74, 0x64, 0x8C, 0x8A, 0xA5, 0x3B, 0x45, 0x5A, 0xB5, 0xC1, 0xC0, 0x6F}},
    {0x0628, {0xC1, 0xD7, 0x69, 0x43, 0x38, 0x66, 0x41, 0x95, 0xBD, 0x5F, 0x02, 0x68}},
};

constexpr CS_AviSetRow avi_row(uint16_t ownerId) {
    for (const CS_AviSetRow& row : kAviSetRows) {
        if (row.ownerId == ownerId) return row;
    }
    return CS_AviSetRow{0xFFFF, {}};
}

template <uint16_t... Ids>
struct AviSetTable {
    static constexpr CS_AviSetRow rows[sizeof...(Ids)] = {avi_row(Ids)...};
};

using FlashDscTable = AviSetTable<0x0613, 0x061F>;
using VxDscTable = AviSetTable<0x0613, 0x061F, 0x0623, 0x0624>;
using FlashSetTable = AviSetTable<0x0608, 0x060D, 0x060E, 0x0618, 0x061B, 0x061C, 0x0620, 0x0627, 0x0628>;
using VxSetTable = AviSetTable<0x0609, 0x060D, 0x060E, 0x060F, 0x0610, 0x0611, 0x0615, 0x0618, 0x0619, 0x061A, 0x061B,
                               0x061C, 0x0620, 0x0621, 0x0625, 0x0626, 0x0627, 0x0628>;
using HddSetTable = AviSetTable<0x0608, 0x060F, 0x0610, 0x0619, 0x061A, 0x0625, 0x0626>;
using SsdSetTable = AviSetTable<0x0608, 0x060F, 0x0610, 0x0619, 0x061A, 0x0621, 0x0625, 0x0626>;

uint32_t avi_managed(const char* format, uint32_t flags) {
    if ((AviDscMon::GetMonLevel() & 0x10) != 0) {
        AviDscMon::Print(1, 0, format, "GetManagedContCateFlags", "s_managedContCateFlags", static_cast<unsigned long>(flags));
    }
    return flags;
}

}  // namespace

#define CS_AVI_SET_DEF(name, table, flags)                                                                    \
    const uint32_t name::s_managedContCateFlags = flags;                                                     \
    uint32_t name::GetManagedContCateFlags() { return avi_managed("[" #name "][%s]:%s = 0x%lX\n", flags); } \
    uint32_t name::GetSetCount() { return sizeof table::rows / sizeof table::rows[0]; }                     \
    const CS_AviSetRow* name::GetSet(uint32_t index) { return &table::rows[index]; }
CS_AVI_SET_DEF(CS_FlashAviDscDef, FlashDscTable, 0xC0000000u)
CS_AVI_SET_DEF(CS_VxAviDscDef, VxDscTable, 0xC0000000u)
CS_AVI_SET_DEF(CS_FlashAviSetDef, FlashSetTable, 0xE0000000u)
CS_AVI_SET_DEF(CS_VxAviSetDef, VxSetTable, 0xC0000000u)
CS_AVI_SET_DEF(CS_HddAviSetDef, HddSetTable, 0xE0000000u)
CS_AVI_SET_DEF(CS_SsdAviSetDef, SsdSetTable, 0xE0000000u)
CS_AVI_SET_DEF(CS_UsbStorageAviSetDef, VxSetTable, 0xC0000000u)
#undef CS_AVI_SET_DEF

void CS_AviSetDef::Init(uint32_t ownerId) {
    m_aviProfDefCount = 45;
    m_ownerId = ownerId;
    const uint32_t count = GetSetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const CS_AviSetRow* row = GetSet(i);
        if (row->ownerId != ownerId) continue;
        std::memcpy(m_avIndexFileId12B, row->avIndexFileId, sizeof m_avIndexFileId12B);
        if ((AviDscMon::GetMonLevel() & 0x10) != 0) {
            AviDscMon::Print(1, 0, "[CS_AviSetDef][%s]:%s = 0x%lX\n", "Init", "m_ownerId", static_cast<unsigned long>(ownerId));
        }
        return;
    }
}

uint32_t CS_AviSetDef::GetOwnerId() { return m_ownerId; }
uint32_t CS_AviSetDef::GetProfDefCount() { return m_aviProfDefCount; }

namespace {

constexpr size_t kAviPathMax = 99;

// root, then each part behind a separator; refused when root + reserve passes 99.
uint32_t avi_build_path(const char* root, char separator, char* buffer, size_t reserve,
                        std::initializer_list<const char*> parts) {
    if (root == nullptr || buffer == nullptr) return INT_ERCD_INTERNAL;
    if (std::strlen(root) + reserve > kAviPathMax) return INT_ERCD_INTERNAL;
    std::string path(root);
    for (const char* part : parts) {
        path += separator;
        path += part;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

uint32_t avi_converted(uint32_t code) { return CS_AviToIntErrCd(code); }

}  // namespace

uint32_t CS_AviMakeAvfInfoDirPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO"});
}
uint32_t CS_AviMakeAvfModelCfgPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO", "MODELCFG.IND"});
}
uint32_t CS_AviMakeAvfDiscBurnPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 22, {"AVF_INFO", "OTDISCBN.IND"});
}
uint32_t CS_AviMakeRootModelCfgPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 13, {"MODELCFG.IND"});
}
uint32_t CS_AviMakeRootDiscBurnPath(const char* root, char separator, char* buffer) {
    return avi_build_path(root, separator, buffer, 13, {"OTDISCBN.IND"});
}

uint32_t CS_AviRemoveFileIfExist(const char* path) {
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(path, &info);
    if (r == INT_ERCD_NO_MORE_FILES) return 0;
    if (r != 0) return avi_converted(r);
    r = CS_AviFileIf::Chmod(path, 0);
    if (r == 0) r = CS_AviFileIf::Remove(path);
    return avi_converted(r);
}

uint32_t CS_AviRemoveAvfModelCfgFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveAvfDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveRootModelCfgFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}
uint32_t CS_AviRemoveRootDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviRemoveFileIfExist(buffer);
}

uint32_t CS_AviMakeAvfInfoDir(const char* buffer) {
    CS_AviFindInfo info;
    std::memset(&info, 0, sizeof info);
    uint32_t r = CS_AviFileIf::FindFirst(buffer, &info);
    if (r == 0 && info.kind == CS_AVI_ENTRY_FOLDER) return 0;
    if (r == 0) {
        r = CS_AviRemoveFileIfExist(buffer);
        if (r != 0) return r;
    } else if (r != INT_ERCD_NO_MORE_FILES) {
        return avi_converted(r);
    }
    return avi_converted(CS_AviFileIf::Mkdir(buffer));
}

uint32_t CS_AviWriteWholeFile(const char* path, const void* data, uint8_t size) {
    void* handle = nullptr;
    uint32_t r = CS_AviFileIf::Open(path, 3, &handle);
    if (r == 0 && data != nullptr && size != 0) {
        uint32_t written = 0;
        r = CS_AviFileIf::Write(handle, data, size, &written);
    }
    if (r == 0) {
        uint32_t c = CS_AviFileIf::Close(handle, 0);
        if (c != 0) {
            CS_AviFileIf::Close(handle, 1);
            return avi_converted(c);
        }
        return avi_converted(CS_AviFileIf::Chmod(path, 6));
    }
    if (handle != nullptr && CS_AviFileIf::Close(handle, 0) != 0) CS_AviFileIf::Close(handle, 1);
    return avi_converted(r);
}

uint32_t CS_AviWriteAvfModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size) {
    uint32_t r = CS_AviMakeAvfInfoDirPath(root, separator, buffer);
    if (r == 0) r = CS_AviMakeAvfInfoDir(buffer);
    if (r == 0) r = CS_AviMakeAvfModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, data, size);
}
uint32_t CS_AviWriteAvfDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeAvfInfoDirPath(root, separator, buffer);
    if (r == 0) r = CS_AviMakeAvfInfoDir(buffer);
    if (r == 0) r = CS_AviMakeAvfDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, nullptr, 0);
}
uint32_t CS_AviWriteRootModelCfgFile(char* buffer, const char* root, char separator, const void* data, uint8_t size) {
    uint32_t r = CS_AviMakeRootModelCfgPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, data, size);
}
uint32_t CS_AviWriteRootDiscBurnFile(char* buffer, const char* root, char separator) {
    uint32_t r = CS_AviMakeRootDiscBurnPath(root, separator, buffer);
    return r != 0 ? r : CS_AviWriteWholeFile(buffer, nullptr, 0);
}
